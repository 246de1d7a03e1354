#pragma once

#include "ConnectDialog.h"
#include "ConnectSettings.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QAction;
class QPushButton;
class QWidget;

namespace corvane {
class SettingsFile;
struct SettingsWrite;
} // namespace corvane

namespace corvane::ui {

// Asks a yes-or-no question; true for yes. The window takes one so tests can answer it.
using LiveQuestion = std::function<bool(QWidget* parent, const QString& question)>;

// The window's Connect command: the "Connect..." button beside Open Log (Disconnect while a
// session runs), its menu entry and shortcut, the Connect dialog with the settings it
// remembers in Corvane.ini, and a connection asked for from outside (--connect, a second
// start).
class LiveLink : public QObject
{
    Q_OBJECT

public:
    // `buttonPanel` gets the button; `lastDir` is read when it is needed. `settings` is the
    // window's settings file and outlives the link.
    LiveLink(QWidget* window, QWidget* buttonPanel, corvane::SettingsFile& settings,
             std::function<QString()> lastDir);

    QPushButton* button() const { return m_button; }
    QAction* action() const { return m_action; }

    void setChooser(ConnectChooser chooser) { m_chooser = std::move(chooser); }
    void setQuestion(LiveQuestion question) { m_question = std::move(question); }

    // The saved settings, as the dialog opens with them: those the settings file holds, or
    // those kept for this run when it could not take the last ones chosen.
    ConnectSettings savedSettings() const;
    // Saves `settings` as the ones to offer next, within the rules for the settings file; when
    // the file cannot take them (it is not the settings file, or writing it failed) they are
    // kept until the program ends. The outcome says which, for the caller to tell the user;
    // nothing is thrown.
    corvane::SettingsWrite remember(const ConnectSettings& settings);

    // The button, the menu entry and the shortcut: the dialog, then the session; Disconnect
    // while one runs.
    void connectOrDisconnect();
    // The saved settings for `port` (`baudRate` instead of the saved rate when it is not 0).
    ConnectSettings settingsFor(const QString& port, int baudRate) const;
    // Connects with settingsFor(port, baudRate), without the dialog; they are remembered as the
    // dialog's are.
    void connectTo(const QString& port, int baudRate);

    // Whether a session runs.
    bool connected() const { return m_connected; }
    // Called by the session: the button and the menu entry say Connect or Disconnect.
    void setConnected(bool connected);

    // Before something would replace the session's capture (Open Log, a handed-over file or
    // port): true when no session runs, or the user agreed to end it (then it has ended).
    bool endSessionFirst(const QString& why);
    // Asks the user a question through the window's question (a test answers it).
    bool ask(const QString& question) { return m_question(m_window, question); }

signals:
    // The user chose these settings (already saved when they came from the dialog).
    void connectRequested(const corvane::ui::ConnectSettings& settings);
    // The user ended the session.
    void disconnectRequested();
    // The settings file turned out not to be one, and the user has not been told in this run:
    // `fact` says so, for the window's strip.
    void settingsFileNotOurs(const QString& fact);
    // A port connected to without the dialog could not be remembered in the settings file:
    // `note` says why, for the window's strip.
    void settingsNotRemembered(const QString& note);

private:
    QWidget* m_window;
    corvane::SettingsFile& m_settings;
    std::optional<ConnectSettings> m_kept; // chosen, but not in the settings file
    std::function<QString()> m_lastDir;
    QPushButton* m_button;
    QAction* m_action;
    ConnectChooser m_chooser;
    LiveQuestion m_question;
    bool m_connected = false;
};

} // namespace corvane::ui
