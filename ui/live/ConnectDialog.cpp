/*
 * Lets the user edit the connection settings beside a live list of serial ports and hands the
 * result back to the caller. The constructor builds the controls, fills the list and then shows
 * the settings, in that order, because picking the preferred port needs the list; a timer rereads
 * the list afterwards. List and field follow each other: picking a row writes the field, and
 * typing marks the matching row with the list's signals blocked, so neither sets off the other in
 * a loop. Row i of the list stands for FPorts[i].
 */
#include "ConnectDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace corvane::ui {

namespace {

// Column numbers in the order of the header labels. PortColumns stays last: counting from 0, its
// value 4 is the number of columns.
enum PortColumn
{
    PortNameColumn,
    DescriptionColumn,
    MakerColumn,
    SerialColumn,
    PortColumns
};

// Stores each value as its item's data, so choose and chosen work by value and the order and
// wording of the items can change freely. The first item is shown until choose picks another.
QComboBox* makeChoice(QWidget* parent, const char* name,
                      std::initializer_list<std::pair<QString, int>> items)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    for (const auto& [text, value] : items)
        combo->addItem(text, value);
    return combo;
}

// A value that no item carries leaves the present choice standing; passing -1 on would blank the
// box.
void choose(QComboBox* combo, int value)
{
    const int index = combo->findData(value);
    if (index >= 0)
        combo->setCurrentIndex(index);
}

int chosen(const QComboBox* combo)
{
    return combo->currentData().toInt();
}

QString chooseFolderWithQt(QWidget* parent, const QString& start)
{
    return QFileDialog::getExistingDirectory(parent, QStringLiteral("Folder for the Session Log"),
                                             start);
}

} // namespace

ConnectDialog::ConnectDialog(const ConnectSettings& settings, PortLister lister,
                             FolderChooser chooseFolder, QWidget* parent)
    : QDialog(parent), FLister(std::move(lister)), FChooseFolder(std::move(chooseFolder)),
      FStart(settings)
{
    setObjectName(QStringLiteral("dlgConnect"));
    setWindowTitle(QStringLiteral("Connect to the Prober"));
    buildControls();
    refreshPorts();
    showSettings(settings);
    // As a child of the dialog the timer is deleted with it, so it cannot call refreshPorts on a
    // dialog that is gone.
    FRefresh = new QTimer(this);
    FRefresh->setInterval(refreshMs);
    connect(FRefresh, &QTimer::timeout, this, &ConnectDialog::refreshPorts);
    FRefresh->start();
}

// Connects the signals last, so filling the boxes runs no slot. refreshPorts and showSettings use
// the controls without null checks and must come after this.
void ConnectDialog::buildControls()
{
    auto* layout = new QVBoxLayout(this);

    auto* portsLabel = new QLabel(QStringLiteral("&Ports this computer lists:"), this);
    lstPorts = new QTreeWidget(this);
    lstPorts->setObjectName(QStringLiteral("lstPorts"));
    lstPorts->setRootIsDecorated(false);
    lstPorts->setColumnCount(PortColumns);
    lstPorts->setHeaderLabels({QStringLiteral("Port"), QStringLiteral("Description"),
                               QStringLiteral("Maker"), QStringLiteral("Serial number")});
    lstPorts->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Follows the font: a font height of 16 gives 112 pixels.
    lstPorts->setMinimumHeight(fontMetrics().height() * 7);
    portsLabel->setBuddy(lstPorts);
    layout->addWidget(portsLabel);
    layout->addWidget(lstPorts);

    auto* form = new QFormLayout;
    edtPort = new QLineEdit(this);
    edtPort->setObjectName(QStringLiteral("edtPort"));
#ifdef Q_OS_WIN
    edtPort->setPlaceholderText(QStringLiteral("a port such as COM3"));
#else
    edtPort->setPlaceholderText(QStringLiteral("a port such as ttyUSB0 or /dev/ttyS0"));
#endif
    form->addRow(QStringLiteral("Po&rt:"), edtPort);

    cmbBaud = new QComboBox(this);
    cmbBaud->setObjectName(QStringLiteral("cmbBaud"));
    for (const qint32 rate : commonBaudRates())
        cmbBaud->addItem(QString::number(rate), rate);
    form->addRow(QStringLiteral("&Baud rate:"), cmbBaud);

    cmbDataBits = makeChoice(this, "cmbDataBits",
                             {{QStringLiteral("8"), QSerialPort::Data8},
                              {QStringLiteral("7"), QSerialPort::Data7},
                              {QStringLiteral("6"), QSerialPort::Data6},
                              {QStringLiteral("5"), QSerialPort::Data5}});
    form->addRow(QStringLiteral("&Data bits:"), cmbDataBits);
    cmbParity = makeChoice(this, "cmbParity",
                           {{QStringLiteral("None"), QSerialPort::NoParity},
                            {QStringLiteral("Even"), QSerialPort::EvenParity},
                            {QStringLiteral("Odd"), QSerialPort::OddParity},
                            {QStringLiteral("Mark"), QSerialPort::MarkParity},
                            {QStringLiteral("Space"), QSerialPort::SpaceParity}});
    form->addRow(QStringLiteral("P&arity:"), cmbParity);
    cmbStopBits = makeChoice(this, "cmbStopBits",
                             {{QStringLiteral("1"), QSerialPort::OneStop},
                              {QStringLiteral("1.5"), QSerialPort::OneAndHalfStop},
                              {QStringLiteral("2"), QSerialPort::TwoStop}});
    form->addRow(QStringLiteral("&Stop bits:"), cmbStopBits);
    cmbFlow = makeChoice(this, "cmbFlow",
                         {{QStringLiteral("None"), QSerialPort::NoFlowControl},
                          {QStringLiteral("Hardware (RTS/CTS)"), QSerialPort::HardwareControl},
                          {QStringLiteral("Software (XON/XOFF)"), QSerialPort::SoftwareControl}});
    form->addRow(QStringLiteral("&Flow control:"), cmbFlow);
    cmbEnter = makeChoice(this, "cmbEnter",
                          {{QStringLiteral("CR"), static_cast<int>(LineEnding::Cr)},
                           {QStringLiteral("LF"), static_cast<int>(LineEnding::Lf)},
                           {QStringLiteral("CR LF"), static_cast<int>(LineEnding::CrLf)}});
    form->addRow(QStringLiteral("&Enter sends:"), cmbEnter);
    cmbBackspace = makeChoice(this, "cmbBackspace",
                              {{QStringLiteral("BS (Ctrl+H)"), static_cast<int>(BackspaceKey::Bs)},
                               {QStringLiteral("DEL"), static_cast<int>(BackspaceKey::Del)}});
    form->addRow(QStringLiteral("Back&space sends:"), cmbBackspace);
    chkEcho =
        new QCheckBox(QStringLiteral("Show what I type (&local echo; the prober echoes)"), this);
    chkEcho->setObjectName(QStringLiteral("chkEcho"));
    form->addRow(QString(), chkEcho);

    auto* folderRow = new QHBoxLayout;
    edtLogFolder = new QLineEdit(this);
    edtLogFolder->setObjectName(QStringLiteral("edtLogFolder"));
    edtLogFolder->setReadOnly(true);
    btnLogFolder = new QPushButton(QStringLiteral("C&hange..."), this);
    btnLogFolder->setObjectName(QStringLiteral("btnLogFolder"));
    folderRow->addWidget(edtLogFolder, 1);
    folderRow->addWidget(btnLogFolder);
    // QFormLayout gives no buddy to a row whose field is a layout, so the label is made by hand
    // for its shortcut to reach the folder field.
    auto* folderLabel = new QLabel(QStringLiteral("Session log &in:"), this);
    folderLabel->setBuddy(edtLogFolder);
    form->addRow(folderLabel, folderRow);
    layout->addLayout(form);

    btnsDialog = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    btnsDialog->setObjectName(QStringLiteral("btnsDialog"));
    btnsDialog->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Connect"));
    btnsDialog->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOk"));
    btnsDialog->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    layout->addWidget(btnsDialog);

    connect(btnsDialog, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(btnsDialog, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(lstPorts, &QTreeWidget::itemSelectionChanged, this, &ConnectDialog::portRowChosen);
    // textEdited comes from typing alone, textChanged from setText as well. Picking a row
    // therefore updates the Connect button without running portTyped.
    connect(edtPort, &QLineEdit::textEdited, this, &ConnectDialog::portTyped);
    connect(edtPort, &QLineEdit::textChanged, this, &ConnectDialog::enableConnect);
    connect(btnLogFolder, &QPushButton::clicked, this, &ConnectDialog::changeLogFolder);
}

void ConnectDialog::showSettings(const ConnectSettings& settings)
{
    edtPort->setText(preferredPort(FPorts, settings.portName, settings.portSerialNumber));
    // setText emits no textEdited, so the row is marked by hand. enableConnect is called too,
    // because putting an empty port into the empty field emits no textChanged and would leave
    // Connect enabled.
    portTyped();
    enableConnect();
    // A saved rate outside the common ones is added at the end: 250000 is then shown and returned,
    // where the box would otherwise stay on its first rate, 1200.
    if (cmbBaud->findData(settings.baudRate) < 0)
        cmbBaud->addItem(QString::number(settings.baudRate), settings.baudRate);
    choose(cmbBaud, settings.baudRate);
    choose(cmbDataBits, settings.dataBits);
    choose(cmbParity, settings.parity);
    choose(cmbStopBits, settings.stopBits);
    choose(cmbFlow, settings.flowControl);
    choose(cmbEnter, static_cast<int>(settings.enter));
    choose(cmbBackspace, static_cast<int>(settings.backspace));
    chkEcho->setChecked(settings.localEcho);
    // Kept absolute and clean: "/data/x/../logs" becomes "/data/logs", and a relative folder is
    // resolved against the current directory.
    FLogFolder = QDir::cleanPath(QDir(settings.logFolder).absolutePath());
    edtLogFolder->setText(QDir::toNativeSeparators(FLogFolder));
}

ConnectSettings ConnectDialog::settings() const
{
    // Starting from what the dialog opened with carries through values that have no control here,
    // such as quietMs.
    ConnectSettings settings = FStart;
    settings.portName = chosenPort();
    // The serial number of the adapter behind the port when it is listed now; a port not
    // listed now (unplugged while the dialog is open) keeps the one saved with its name.
    if (settings.portName != FStart.portName)
        settings.portSerialNumber.clear();
    for (const ListedPort& port : FPorts) {
        if (port.openName == settings.portName)
            settings.portSerialNumber = port.serialNumber;
    }
    settings.baudRate = cmbBaud->currentData().toInt();
    settings.dataBits = static_cast<QSerialPort::DataBits>(chosen(cmbDataBits));
    settings.parity = static_cast<QSerialPort::Parity>(chosen(cmbParity));
    settings.stopBits = static_cast<QSerialPort::StopBits>(chosen(cmbStopBits));
    settings.flowControl = static_cast<QSerialPort::FlowControl>(chosen(cmbFlow));
    settings.enter = static_cast<LineEnding>(chosen(cmbEnter));
    settings.backspace = static_cast<BackspaceKey>(chosen(cmbBackspace));
    settings.localEcho = chkEcho->isChecked();
    settings.logFolder = FLogFolder;
    return settings;
}

void ConnectDialog::refreshPorts()
{
    const QList<ListedPort> ports = FLister ? FLister() : QList<ListedPort>();
    // An unchanged list is left alone; rebuilding it every second would lose the user's scroll
    // position.
    if (ports == FPorts && lstPorts->topLevelItemCount() == ports.size())
        return;
    FPorts = ports;
    // Keeps the rebuild from reaching portRowChosen, which could overwrite text being typed.
    // portTyped sets a blocker of its own, which on leaving restores the blocked state found here.
    const QSignalBlocker quiet(lstPorts);
    lstPorts->clear();
    for (const ListedPort& port : FPorts) {
        auto* item = new QTreeWidgetItem(lstPorts);
        item->setText(PortNameColumn, port.name);
        item->setText(DescriptionColumn, port.description);
        item->setText(MakerColumn, port.manufacturer);
        item->setText(SerialColumn, port.serialNumber);
        item->setToolTip(PortNameColumn, QDir::toNativeSeparators(port.openName));
    }
    portTyped(); // the row of the port in the field, when it is listed
}

// Writes the picked row's openName into the field. With nothing selected the field keeps its text,
// and the range check guards the index into FPorts.
void ConnectDialog::portRowChosen()
{
    const int row = lstPorts->indexOfTopLevelItem(lstPorts->currentItem());
    const QList<QTreeWidgetItem*> selected = lstPorts->selectedItems();
    if (selected.isEmpty() || row < 0 || row >= FPorts.size())
        return;
    edtPort->setText(QDir::toNativeSeparators(FPorts[row].openName));
}

// Marks the row of the port in the field, comparing openName, so a listed port's short name and
// its full name lead to the same row. Clearing first leaves no row selected for a port that is not
// listed.
void ConnectDialog::portTyped()
{
    const QString port = chosenPort();
    const QSignalBlocker quiet(lstPorts);
    lstPorts->clearSelection();
    for (int row = 0; row < FPorts.size(); ++row) {
        if (FPorts[row].openName == port) {
            lstPorts->setCurrentItem(lstPorts->topLevelItem(row));
            return;
        }
    }
}

// Blanks alone do not count as a port. Whether the port is listed is not checked, so an unplugged
// one can still be chosen.
void ConnectDialog::enableConnect()
{
    btnsDialog->button(QDialogButtonBox::Ok)->setEnabled(!edtPort->text().trimmed().isEmpty());
}

QString ConnectDialog::chosenPort() const
{
    // A listed port's short name ("ttyUSB0", "com3") is that port.
    const QString typed = edtPort->text().trimmed();
    for (const ListedPort& port : FPorts) {
        if (port.name.compare(typed, Qt::CaseInsensitive) == 0)
            return port.openName;
    }
    // Text matching no listed name, such as a full device path, ends up here, so the result for a
    // short name can depend on the list at that moment.
    return normalizedPortName(typed);
}

void ConnectDialog::changeLogFolder()
{
    const QString folder = FChooseFolder ? FChooseFolder(this, FLogFolder) : QString();
    // A cancelled choice and a missing chooser both give an empty folder and keep the current one.
    if (folder.isEmpty())
        return;
    FLogFolder = QDir::cleanPath(QDir(folder).absolutePath());
    edtLogFolder->setText(QDir::toNativeSeparators(FLogFolder));
}

// Runs the dialog modally and reads its settings before it is destroyed on return.
std::optional<ConnectSettings> askConnectSettings(QWidget* parent, const ConnectSettings& current)
{
    ConnectDialog dialog(current, &systemPorts, &chooseFolderWithQt, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.settings();
}

} // namespace corvane::ui
