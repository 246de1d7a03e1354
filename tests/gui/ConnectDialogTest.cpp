// The Connect dialog and what it remembers: the port list as the system gives it, typed port
// names, the adapter found again by its serial number, and the "Live" section of Corvane.ini.
#include "ConnectDialog.h"
#include "ConnectSettings.h"
#include "IniFile.h"
#include "PortNames.h"
#include "WindowHarness.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTreeWidget>

using namespace corvane::ui;

namespace {

// A port as this system lists it: COM3 on Windows, /dev/COM3 elsewhere (the name matters
// only in how it opens).
ListedPort listed(const char* name, const char* description, const char* maker, const char* serial)
{
    const QString port = QString::fromLatin1(name);
    // The braces fill the fields by position: listed name, name to open, description, maker,
    // serial number. They are all strings, so two that change places would still compile.
    return {port, normalizedPortName(port), QString::fromLatin1(description),
            QString::fromLatin1(maker), QString::fromLatin1(serial)};
}

// Gives the expected values the form this system opens, so the dialog's tests compare the same way
// on Windows and elsewhere.
QString opened(const char* name)
{
    return normalizedPortName(QString::fromLatin1(name));
}

// The folders a name is typed in, for the typed names' table.
const QString linuxFolder = QStringLiteral("/home/eng/captures");
// Fixed folders keep the expected paths the same wherever the tests run. They need not exist, as
// the names are only worked out as text.
const QString windowsFolder = QStringLiteral("C:/Users/eng/captures");

// The two adapters share description and maker and differ only in port and serial number, which is
// the case where a user needs the serial number to tell them apart.
const ListedPort ftdiA = listed("COM3", "USB Serial Port", "FTDI", "A50285BI");
const ListedPort ftdiB = listed("COM4", "USB Serial Port", "FTDI", "B71109XZ");
// A port without maker and serial number, as opposed to the USB adapters: choosing it has to leave
// the remembered serial number empty.
const ListedPort onboard = listed("COM1", "Communications Port", "", "");

// Picks the entry of a combo box by its text, as a user does with the keyboard.
void pick(QComboBox* combo, const QString& text)
{
    const int index = combo->findText(text);
    // A missing text gives -1, an index the arrow keys do not reach, so the loop below would not
    // end without this check.
    QVERIFY2(index >= 0, qPrintable(text));
    combo->setFocus();
    // The direction is worked out anew before each key press. From entry 0 to entry 3, for
    // example, Key_Down is sent three times.
    while (combo->currentIndex() != index)
        QTest::keyClick(combo, combo->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
}

// A file's text with its line breaks as "\n" (a Windows profile file's are CR LF).
QString fileText(const QString& path)
{
    // A file that cannot be opened reads as empty text, so the checks on its content fail. Latin-1
    // turns each byte into one character, so no byte is lost on the way.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).remove(u'\r')
                                          : QString();
}

} // namespace

// The first tests call the functions for names and settings directly. The later ones build a
// ConnectDialog with a function that returns the list of ports and another that picks the log
// folder, so neither real ports nor a system dialog are needed. An empty {} is passed where the
// folder is not changed.
class ConnectDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void typedPortNames_data();
    void typedPortNames();
    void adapterFoundBySerialNumber_data();
    void adapterFoundBySerialNumber();

    void settingsDefaults();
    void logFolderDefault_data();
    void logFolderDefault();
    void settingsRoundTripKeepsOtherSections();
    void garbledSettingsReadAsDefaults();
    void describesPortSettings();

    void listShowsAdaptersApart();
    void rowOrTypedNameChoosesPort();
    void typedPathIsTheCurrentFolders();
    void listFollowsThePortsWhileOpen();
    void everyChoiceComesBack();
    void serialNumberRememberedWithThePort();
    void emptyPortCannotConnect();
    void logFolderChangedAndShownAbsolute();
    void cancelGivesNothing();
};

void ConnectDialogTest::typedPortNames_data()
{
    QTest::addColumn<QString>("typed");
    // The naming rules are chosen by this column and not by the system, so both sets are tested on
    // either platform.
    QTest::addColumn<bool>("windows");
    QTest::addColumn<QString>("expected");
    QTest::newRow("com12 on Windows") << "com12" << true << "COM12";
    QTest::newRow("Com3 with blanks") << "  Com3 " << true << "COM3";
    QTest::newRow("COM1 as it is") << "COM1" << true << "COM1";
    // A name that starts as a device path is already complete. It is neither joined to the folder
    // nor has its separators changed, as the next row shows with slashes.
    QTest::newRow("device path on Windows") << R"(\\.\COM12)" << true << R"(\\.\COM12)";
    QTest::newRow("device path with slashes") << "//./COM12" << true << "//./COM12";
    // Only COM followed by a number is put in capitals; any other bare name stays as typed.
    QTest::newRow("not a COM name") << "comx" << true << "comx";
    // A separator makes the name a path. It is joined to C:/Users/eng/captures, the "." is dropped
    // and the result gets backslashes. In the next row ".." takes away "captures" and leaves
    // C:\Users\eng\relA.
    QTest::newRow("relative path on Windows")
        << R"(.\ports\relA)" << true << R"(C:\Users\eng\captures\ports\relA)";
    QTest::newRow("relative path with slashes on Windows")
        << "../relA" << true << R"(C:\Users\eng\relA)";
    QTest::newRow("absolute path on Windows") << R"(D:\ports\relA)" << true << R"(D:\ports\relA)";
    // On Linux a bare name is taken as a device and gets /dev/ in front.
    QTest::newRow("ttyUSB0 on Linux") << "ttyUSB0" << false << "/dev/ttyUSB0";
    QTest::newRow("path on Linux") << "/dev/pts/7" << false << "/dev/pts/7";
    QTest::newRow("blanks on Linux") << " ttyS0\t" << false << "/dev/ttyS0";
    QTest::newRow("relative path on Linux") << "./relA" << false << "/home/eng/captures/relA";
    // One slash is enough to make it a path, so "ports/relA" goes below the typing folder and not
    // below /dev.
    QTest::newRow("path into a folder") << "ports/relA" << false << "/home/eng/captures/ports/relA";
    QTest::newRow("path out of the folder") << " ../relA " << false << "/home/eng/relA";
    // A backslash is part of a Linux file name.
    QTest::newRow("backslash on Linux") << R"(a\b)" << false << R"(/dev/a\b)";
    // Blanks are trimmed first, and what is then empty stays empty. It must not become "/dev/", as
    // an empty name means that no port is chosen.
    QTest::newRow("empty") << "  " << false << "";
}

void ConnectDialogTest::typedPortNames()
{
    QFETCH(QString, typed);
    QFETCH(bool, windows);
    QFETCH(QString, expected);
    // The naming and the folder are passed together, since a relative name has to be resolved
    // against a folder written in the same system's style.
    QCOMPARE(normalizedPortName(typed, windows ? PortNaming::Windows : PortNaming::Unix,
                                windows ? windowsFolder : linuxFolder),
             expected);
}

void ConnectDialogTest::adapterFoundBySerialNumber_data()
{
    QTest::addColumn<QList<ListedPort>>("ports");
    QTest::addColumn<QString>("savedPort");
    QTest::addColumn<QString>("savedSerial");
    QTest::addColumn<QString>("expected");
    // The same adapter in another socket: its serial number is unchanged, while both its listed
    // name and the name to open become COM7's.
    ListedPort moved = ftdiA;
    moved.name = QStringLiteral("COM7");
    moved.openName = opened("COM7");
    QTest::newRow("same socket") << QList{onboard, ftdiA, ftdiB} << opened("COM3") << "A50285BI"
                                 << opened("COM3");
    // The serial number counts for more than the saved name: COM3 was saved, but A50285BI is now
    // at COM7, so COM7 is the answer.
    QTest::newRow("another socket")
        << QList{onboard, moved, ftdiB} << opened("COM3") << "A50285BI" << opened("COM7");
    // With no port of that serial number in the list, the saved name comes back although the list
    // lacks it too. The user's port is kept until the adapter returns.
    QTest::newRow("adapter unplugged")
        << QList{onboard, ftdiB} << opened("COM3") << "A50285BI" << opened("COM3");
    // An empty serial number must not be looked up, or it would match the onboard port, whose
    // serial number is empty as well, and give COM1.
    QTest::newRow("no serial saved")
        << QList{onboard, moved} << opened("COM3") << "" << opened("COM3");
    // When two adapters carry one serial number, the saved name decides between them. Taking the
    // first match would give COM3 here instead of the saved COM4.
    ListedPort twin = ftdiB;
    twin.serialNumber = ftdiA.serialNumber;
    QTest::newRow("two adapters, one serial")
        << QList{ftdiA, twin} << opened("COM4") << "A50285BI" << opened("COM4");
}

void ConnectDialogTest::adapterFoundBySerialNumber()
{
    QFETCH(QList<ListedPort>, ports);
    QFETCH(QString, savedPort);
    QFETCH(QString, savedSerial);
    QFETCH(QString, expected);
    QCOMPARE(preferredPort(ports, savedPort, savedSerial), expected);
}

void ConnectDialogTest::settingsDefaults()
{
    QTemporaryDir dir;
    // The file is not created, so this is the state of a first start: a missing file gives the
    // defaults and no error.
    const corvane::IniFile ini(dir.filePath(QStringLiteral("Corvane.ini")));
    const ConnectSettings settings = readConnectSettings(ini, dir.path());
    QCOMPARE(settings.baudRate, 9600);
    QCOMPARE(settings.dataBits, QSerialPort::Data8);
    QCOMPARE(settings.parity, QSerialPort::NoParity);
    QCOMPARE(settings.stopBits, QSerialPort::OneStop);
    QCOMPARE(settings.flowControl, QSerialPort::NoFlowControl);
    QCOMPARE(settings.enter, LineEnding::Cr);
    QCOMPARE(settings.localEcho, false);
    QCOMPARE(settings.backspace, BackspaceKey::Bs);
    QCOMPARE(settings.portName, QString());
    QCOMPARE(settings.quietMs, 1000);
}

void ConnectDialogTest::logFolderDefault_data()
{
    QTest::addColumn<QString>("lastDir");
    QTest::addColumn<bool>("lastDirIsDefault");
    // <temp> is a placeholder, because the temporary folder is made only when the test runs. The
    // last folder is used only if it is absolute and exists as a folder; the other rows each break
    // one of these conditions.
    QTest::newRow("absolute folder") << "<temp>" << true;
    QTest::newRow("the start's dot") << "." << false;
    QTest::newRow("relative folder") << "logs" << false;
    QTest::newRow("folder that is gone") << "<temp>/gone" << false;
    QTest::newRow("a file") << "<temp>/Corvane.ini" << false;
}

void ConnectDialogTest::logFolderDefault()
{
    QFETCH(QString, lastDir);
    QFETCH(bool, lastDirIsDefault);
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Corvane.ini"));
    // Creates the empty file and closes it at once, as the QFile is a temporary object. Without it
    // the row "a file" would name something that does not exist and repeat the row before it.
    QFile(ini).open(QIODevice::WriteOnly);
    lastDir.replace(QStringLiteral("<temp>"), dir.path());
    const ConnectSettings settings = readConnectSettings(corvane::IniFile(ini), lastDir);
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QFileInfo(documents).isDir()) // a bare account: the home folder
        documents = QDir::homePath();
    // What is not usable falls back to the documents folder. It is not resolved against the
    // program's current folder, which may be anywhere.
    QCOMPARE(settings.logFolder, lastDirIsDefault ? QDir::cleanPath(dir.path()) : documents);
}

void ConnectDialogTest::settingsRoundTripKeepsOtherSections()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Corvane.ini"));
    // This section belongs to the window and not to these settings. Its text, order included, must
    // come through the saving unchanged.
    const QByteArray main = "[Main]\nLeft=10\nTop=20\nHeight=500\nWidth=700\nDir=C:\\Logs\n";
    {
        // The block closes the file, so its bytes are on disk before IniFile reads it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(main);
    }
    ConnectSettings settings;
    // The values set here differ from the defaults, so one that is left out in writing or in
    // reading shows up as a difference at the end.
    settings.portName = QStringLiteral("COM12");
    settings.portSerialNumber = QStringLiteral("A50285BI");
    settings.baudRate = 115200;
    settings.dataBits = QSerialPort::Data7;
    settings.parity = QSerialPort::EvenParity;
    settings.stopBits = QSerialPort::TwoStop;
    settings.flowControl = QSerialPort::HardwareControl;
    settings.enter = LineEnding::CrLf;
    settings.localEcho = true;
    settings.backspace = BackspaceKey::Del;
    settings.logFolder = dir.path();
    settings.quietMs = 40;
    {
        corvane::IniFile ini(path);
        writeConnectSettings(ini, settings);
        // writeConnectSettings() is followed by an explicit save() before the test looks at the
        // file on disk.
        ini.save();
    }
    QVERIFY2(fileText(path).startsWith(QString::fromLatin1(main)), qPrintable(fileText(path)));
    QVERIFY(fileText(path).contains(QStringLiteral("[Live]")));
    // A new IniFile reads the saved file afresh. The last folder is given as empty, so the log
    // folder can only come from the [Live] section.
    QCOMPARE(readConnectSettings(corvane::IniFile(path), QString()), settings);
}

void ConnectDialogTest::garbledSettingsReadAsDefaults()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Corvane.ini"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The values are of two kinds: text that has no meaning for its key, such as "fast" for a
        // rate, and numbers outside what is allowed, such as 9 data bits or a quiet time of -5.
        // Both are replaced by the default.
        file.write("[Live]\nBaud=fast\nDataBits=9\nParity=maybe\nStopBits=3\nFlowControl=x\n"
                   "Enter=NL\nBackspace=^H\nQuietMs=-5\n");
    }
    const ConnectSettings settings = readConnectSettings(corvane::IniFile(path), dir.path());
    // Comparing with a newly made ConnectSettings also ties the defaults of the reader to the
    // initial values of the type; the two have to be changed together. Only the log folder comes
    // from the argument.
    ConnectSettings expected;
    expected.logFolder = QDir::cleanPath(dir.path());
    QCOMPARE(settings, expected);
}

void ConnectDialogTest::describesPortSettings()
{
    ConnectSettings settings;
    // Rate, then data bits, the parity's letter and stop bits without blanks. Flow control is
    // added only when there is some: 7 bits, odd parity and 2 stop bits with software control give
    // "7O2 XON/XOFF".
    QCOMPARE(describePortSettings(settings), QStringLiteral("9600 8N1"));
    settings.baudRate = 115200;
    settings.dataBits = QSerialPort::Data7;
    settings.parity = QSerialPort::OddParity;
    settings.stopBits = QSerialPort::TwoStop;
    settings.flowControl = QSerialPort::SoftwareControl;
    QCOMPARE(describePortSettings(settings), QStringLiteral("115200 7O2 XON/XOFF"));
}

void ConnectDialogTest::listShowsAdaptersApart()
{
    // The list is filled while the dialog is being built, so its rows can be read without showing
    // it.
    ConnectDialog dialog(ConnectSettings{}, [] { return QList{onboard, ftdiA, ftdiB}; }, {});
    auto* list = part<QTreeWidget>(dialog, "lstPorts");
    QCOMPARE(list->topLevelItemCount(), 3);
    // Rows keep the order of the list given: 0 is the onboard port, 1 is COM3, 2 is COM4. The
    // columns are name, description, maker and serial number.
    const QTreeWidgetItem* second = list->topLevelItem(1);
    QCOMPARE(second->text(0), QStringLiteral("COM3"));
    QCOMPARE(second->text(1), QStringLiteral("USB Serial Port"));
    QCOMPARE(second->text(2), QStringLiteral("FTDI"));
    QCOMPARE(second->text(3), QStringLiteral("A50285BI"));
    QCOMPARE(list->topLevelItem(2)->text(3), QStringLiteral("B71109XZ"));
}

void ConnectDialogTest::rowOrTypedNameChoosesPort()
{
    ConnectDialog dialog(ConnectSettings{}, [] { return QList{onboard, ftdiA, ftdiB}; }, {});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* list = part<QTreeWidget>(dialog, "lstPorts");
    auto* port = part<QLineEdit>(dialog, "edtPort");
    const QRect row = list->visualItemRect(list->topLevelItem(2));
    // visualItemRect() gives the row in the viewport's coordinates, so the click goes to the
    // viewport and not to the list widget around it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    // The field takes the name to open and not the one listed, so outside Windows a click on COM4
    // gives /dev/COM4.
    QCOMPARE(port->text(), opened("COM4"));
    QCOMPARE(dialog.settings().portName, opened("COM4"));

    port->selectAll();
    QTest::keyClicks(port, QStringLiteral("ttyUSB9"));
    // Row and field follow each other. A name that is not in the list clears the selection, and
    // with it goes the serial number of the row chosen before.
    QVERIFY(list->selectedItems().isEmpty());
    QCOMPARE(dialog.settings().portName,
             normalizedPortName(QStringLiteral("ttyUSB9"), systemPortNaming()));
    QCOMPARE(dialog.settings().portSerialNumber, QString());

    port->selectAll();
    QTest::keyClicks(port, QStringLiteral("COM3"));
    // The other direction: a typed name that matches a port selects its row. On Linux the short
    // "COM3" is enough, as it is completed to /dev/COM3.
    QCOMPARE(list->selectedItems().size(), 1);
    QCOMPARE(list->selectedItems().front()->text(3), QStringLiteral("A50285BI"));
}

// A port typed as a relative path (a pseudo-terminal's link beside the captures) is the
// program's current folder's, and is remembered as such.
void ConnectDialogTest::typedPathIsTheCurrentFolders()
{
    QTemporaryDir folder;
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder.path()));
    // Puts the old folder back even when a failed check leaves the test early. Declared after the
    // temporary folder, the guard runs before that folder is deleted, so the program does not
    // stand in it at that moment.
    const auto restore = qScopeGuard([&before] { QDir::setCurrent(before); });
    // Taken from the current folder after the change and not from folder.path(), since the two can
    // spell the same place differently when the temporary path contains a link.
    const QString relA = QDir::toNativeSeparators(QDir::current().filePath(QStringLiteral("relA")));

    ConnectDialog dialog(ConnectSettings{}, [] { return QList<ListedPort>{}; }, {});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* port = part<QLineEdit>(dialog, "edtPort");
    port->selectAll();
    QTest::keyClicks(port, QStringLiteral("./relA"));
    QCOMPARE(dialog.settings().portName, relA);
    // Return in the field presses the dialog's default button. The settings are read again
    // afterwards, as callers read them once the dialog has closed.
    QTest::keyClick(port, Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.settings().portName, relA);
}

void ConnectDialogTest::listFollowsThePortsWhileOpen()
{
    QList<ListedPort> ports{onboard};
    // The function captures the list by reference, so each time the dialog asks for the ports it
    // sees what the test has changed since.
    ConnectDialog dialog(ConnectSettings{}, [&ports] { return ports; }, {});
    dialog.show();
    auto* list = part<QTreeWidget>(dialog, "lstPorts");
    QCOMPARE(list->topLevelItemCount(), 1);
    ports.append(ftdiA); // the adapter is plugged in
    // Three refresh periods leave room for a slow machine, while one should be enough for the new
    // port to appear.
    QTRY_COMPARE_WITH_TIMEOUT(list->topLevelItemCount(), 2, 3 * ConnectDialog::refreshMs);
    QCOMPARE(list->topLevelItem(1)->text(3), QStringLiteral("A50285BI"));
    // Takes away the onboard port, so the remaining row must be the adapter's. A removed port has
    // to leave the list just as a new one has to enter it.
    ports.removeFirst();
    QTRY_COMPARE_WITH_TIMEOUT(list->topLevelItemCount(), 1, 3 * ConnectDialog::refreshMs);
}

void ConnectDialogTest::everyChoiceComesBack()
{
    QTemporaryDir dir;
    ConnectSettings start;
    start.portName = opened("COM3");
    start.logFolder = dir.path();
    ConnectDialog dialog(start, [] { return QList<ListedPort>{}; }, {});
    dialog.show();
    QCOMPARE(part<QComboBox>(dialog, "cmbBaud")->currentText(), QStringLiteral("9600"));
    QCOMPARE(part<QComboBox>(dialog, "cmbEnter")->currentText(), QStringLiteral("CR"));
    // Nothing has been touched yet, so the dialog must give back exactly what it was given,
    // including a port that the empty list does not show.
    QCOMPARE(dialog.settings(), start);

    // The entries picked here differ from the defaults, so a box whose choice does not reach
    // settings() is noticed.
    pick(part<QComboBox>(dialog, "cmbBaud"), QStringLiteral("115200"));
    pick(part<QComboBox>(dialog, "cmbDataBits"), QStringLiteral("7"));
    pick(part<QComboBox>(dialog, "cmbParity"), QStringLiteral("Mark"));
    pick(part<QComboBox>(dialog, "cmbStopBits"), QStringLiteral("2"));
    pick(part<QComboBox>(dialog, "cmbFlow"), QStringLiteral("Hardware (RTS/CTS)"));
    pick(part<QComboBox>(dialog, "cmbEnter"), QStringLiteral("CR LF"));
    pick(part<QComboBox>(dialog, "cmbBackspace"), QStringLiteral("DEL"));
    QTest::mouseClick(part<QCheckBox>(dialog, "chkEcho"), Qt::LeftButton);

    const ConnectSettings chosen = dialog.settings();
    QCOMPARE(chosen.baudRate, 115200);
    QCOMPARE(chosen.dataBits, QSerialPort::Data7);
    QCOMPARE(chosen.parity, QSerialPort::MarkParity);
    QCOMPARE(chosen.stopBits, QSerialPort::TwoStop);
    QCOMPARE(chosen.flowControl, QSerialPort::HardwareControl);
    QCOMPARE(chosen.enter, LineEnding::CrLf);
    QCOMPARE(chosen.backspace, BackspaceKey::Del);
    QCOMPARE(chosen.localEcho, true);

    // A rate the list lacks (given with --baud) is shown and kept.
    start.baudRate = 250000;
    ConnectDialog odd(start, [] { return QList<ListedPort>{}; }, {});
    // The rate must be the box's current entry from the start; otherwise opening and accepting the
    // dialog would silently change it to one from the list.
    QCOMPARE(part<QComboBox>(odd, "cmbBaud")->currentText(), QStringLiteral("250000"));
    QCOMPARE(odd.settings().baudRate, 250000);
}

void ConnectDialogTest::serialNumberRememberedWithThePort()
{
    ConnectSettings start;
    start.portName = opened("COM3");
    start.portSerialNumber = QStringLiteral("A50285BI");
    ListedPort moved = ftdiA;
    moved.name = QStringLiteral("COM9");
    moved.openName = opened("COM9");
    // The adapter came back in another socket: the dialog offers it under its new name.
    ConnectDialog dialog(start, [moved] { return QList{onboard, moved}; }, {});
    // COM3 was saved, but A50285BI is now listed at COM9, so the field starts with COM9. The
    // serial number stays as it was, ready for the next move.
    QCOMPARE(part<QLineEdit>(dialog, "edtPort")->text(), opened("COM9"));
    QCOMPARE(dialog.settings().portName, opened("COM9"));
    QCOMPARE(dialog.settings().portSerialNumber, QStringLiteral("A50285BI"));

    // Unplugged: the saved name stays, and so does its serial number.
    ConnectDialog unplugged(start, [] { return QList{onboard}; }, {});
    QCOMPARE(unplugged.settings().portName, opened("COM3"));
    // The serial number is kept although no row shows it. Were it lost here, the adapter could not
    // be found again after coming back in another socket.
    QCOMPARE(unplugged.settings().portSerialNumber, QStringLiteral("A50285BI"));

    // Another port chosen: a port without a serial number forgets it.
    auto* port = part<QLineEdit>(unplugged, "edtPort");
    port->selectAll();
    QTest::keyClicks(port, QStringLiteral("COM1"));
    // COM1 is in the list with an empty serial number. Keeping A50285BI would make the next start
    // look for the adapter instead of the port chosen.
    QCOMPARE(unplugged.settings().portSerialNumber, QString());
}

void ConnectDialogTest::emptyPortCannotConnect()
{
    ConnectDialog dialog(ConnectSettings{}, [] { return QList<ListedPort>{}; }, {});
    auto* connectButton = part<QPushButton>(dialog, "btnOk");
    // Without a saved port the field starts empty, so the button has to be disabled from the
    // beginning and not only after a first change.
    QVERIFY(!connectButton->isEnabled());
    QTest::keyClicks(part<QLineEdit>(dialog, "edtPort"), QStringLiteral("COM3"));
    QVERIFY(connectButton->isEnabled());
    QTest::keyClicks(part<QLineEdit>(dialog, "edtPort"), QString());
    // clear() changes the text without a key press, so the button has to follow the field's text
    // and not the typing.
    part<QLineEdit>(dialog, "edtPort")->clear();
    QVERIFY(!connectButton->isEnabled());
}

void ConnectDialogTest::logFolderChangedAndShownAbsolute()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sessions")));
    ConnectSettings start;
    start.logFolder = dir.path();
    QString offered;
    // A detour through ".." shows that the answer is tidied: "sessions/../sessions" has to become
    // plain "sessions" before it is shown or kept.
    QString answer = dir.filePath(QStringLiteral("sessions/../sessions"));
    ConnectDialog dialog(
        start, [] { return QList<ListedPort>{}; },
        [&](QWidget*, const QString& from) {
            offered = from;
            return answer;
        });
    auto* folder = part<QLineEdit>(dialog, "edtLogFolder");
    // The field shows the system's separators, while settings() and the folder chooser work with
    // forward slashes. The two forms differ only on Windows.
    QCOMPARE(folder->text(), QDir::toNativeSeparators(QDir::cleanPath(dir.path())));
    QVERIFY(folder->isReadOnly());
    QTest::mouseClick(part<QPushButton>(dialog, "btnLogFolder"), Qt::LeftButton);
    // The chooser starts in the folder currently set, not in a fixed place.
    QCOMPARE(offered, QDir::cleanPath(dir.path()));
    const QString sessions = QDir::cleanPath(dir.filePath(QStringLiteral("sessions")));
    QCOMPARE(folder->text(), QDir::toNativeSeparators(sessions));
    QCOMPARE(dialog.settings().logFolder, sessions);
    answer.clear(); // cancelled: the folder stays
    QTest::mouseClick(part<QPushButton>(dialog, "btnLogFolder"), Qt::LeftButton);
    QCOMPARE(dialog.settings().logFolder, sessions);
}

void ConnectDialogTest::cancelGivesNothing()
{
    ConnectSettings start;
    start.portName = opened("COM3");
    ConnectDialog dialog(start, [] { return QList{ftdiA}; }, {});
    // exec() does not return until the dialog closes, so the click is queued beforehand and runs
    // once the dialog's own event loop has started.
    QTimer::singleShot(0, &dialog, [&dialog] {
        QTest::mouseClick(part<QPushButton>(dialog, "btnCancel"), Qt::LeftButton);
    });
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    // The same dialog is run a second time: a cancel must leave it usable, with the port still in
    // place so that the button is enabled.
    QTimer::singleShot(0, &dialog, [&dialog] {
        QTest::mouseClick(part<QPushButton>(dialog, "btnOk"), Qt::LeftButton);
    });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(dialog.settings().portName, opened("COM3"));
}

// Supplies main() with a QApplication, which the dialog's widgets need before they can be made.
QTEST_MAIN(ConnectDialogTest)
#include "ConnectDialogTest.moc"
