#pragma once

#include "ConnectSettings.h"
#include "PortNames.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidget;

namespace corvane::ui {

// Asks for a folder, starting in `start`; an empty result means cancelled.
using FolderChooser = std::function<QString(QWidget* parent, const QString& start)>;

// The "Connect..." dialog: which port, how it talks, and where the session log goes. The port
// list follows what the system lists while the dialog is open; a name or device path can be
// typed as well.
class ConnectDialog : public QDialog
{
    Q_OBJECT

public:
    ConnectDialog(const ConnectSettings& settings, PortLister lister, FolderChooser chooseFolder,
                  QWidget* parent = nullptr);

    // The settings as the dialog shows them now.
    ConnectSettings settings() const;

    // Reads the system's port list again (a timer does it every refreshMs while open).
    void refreshPorts();
    static constexpr int refreshMs = 1000;

private:
    void buildControls();
    void showSettings(const ConnectSettings& settings);
    void portRowChosen();
    void portTyped();
    void enableConnect();
    // The port in the field, as it is opened.
    QString chosenPort() const;
    void changeLogFolder();

    QTreeWidget* lstPorts = nullptr;
    QLineEdit* edtPort = nullptr;
    QComboBox* cmbBaud = nullptr;
    QComboBox* cmbDataBits = nullptr;
    QComboBox* cmbParity = nullptr;
    QComboBox* cmbStopBits = nullptr;
    QComboBox* cmbFlow = nullptr;
    QComboBox* cmbEnter = nullptr;
    QCheckBox* chkEcho = nullptr;
    QComboBox* cmbBackspace = nullptr;
    QLineEdit* edtLogFolder = nullptr;
    QPushButton* btnLogFolder = nullptr;
    QDialogButtonBox* btnsDialog = nullptr;
    QTimer* FRefresh = nullptr;

    PortLister FLister;
    FolderChooser FChooseFolder;
    QList<ListedPort> FPorts; // as the list shows them
    ConnectSettings FStart;   // what the dialog opened with
    QString FLogFolder;       // absolute, with '/' separators
};

// Runs the dialog; the settings chosen, or nothing when the user cancels. The window takes one
// of these so tests can answer it.
using ConnectChooser =
    std::function<std::optional<ConnectSettings>(QWidget* parent, const ConnectSettings& current)>;

// The real dialog, with the system's ports and Qt's folder dialog.
std::optional<ConnectSettings> askConnectSettings(QWidget* parent, const ConnectSettings& current);

} // namespace corvane::ui
