// The window's Connect command: the button beside Open Log, its menu entries and shortcut, the
// dialog's settings saved in their own section of Corvane.ini, and connections asked for from
// outside (--connect, a second start).
#include "WindowHarness.h"

#include "ConnectSettings.h"
#include "LiveLink.h"

#include <QDialog>
#include <QSignalSpy>

using namespace corvane::ui;

// Lets a ConnectSettings travel inside a QVariant, which is how QSignalSpy keeps the arguments of
// a signal and how settingsOf() takes them out again. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(corvane::ui::ConnectSettings)

namespace {

// Stops the whole program when the link is missing: QVERIFY leaves a function with a bare return,
// which one that must return a pointer cannot use, and a null link would crash the tests further
// on.
LiveLink* liveLink(const TfrmCorvaneMain& w)
{
    auto* link = w.findChild<LiveLink*>();
    if (!link)
        qFatal("The window has no live link");
    return link;
}

// Reads the first argument of the signal's emission number index. The index must be below
// spy.size(), so the tests compare the spy's size before they call this.
ConnectSettings settingsOf(const QSignalSpy& spy, int index = 0)
{
    return spy.at(index).front().value<ConnectSettings>();
}

// The port is not there: the session could not start and says so in one error box, naming it.
void expectNoSuchPort(WindowHarness& h, const QString& port)
{
    // One test connects twice and calls this after each attempt, expecting a single error both
    // times, so takeErrors() has to leave the list empty for the next attempt.
    const QStringList errors = h.takeErrors();
    QCOMPARE(errors.size(), 1);
    // The message is searched for the port with the system's own separators. A name such as COM12
    // has none and is compared as it is.
    QVERIFY2(errors.front().contains(QDir::toNativeSeparators(port)), qPrintable(errors.front()));
}

} // namespace

// Each test starts a window of its own from its own WindowHarness. Where the Connect dialog would
// open, a function given to setConnectChooser() answers in its place, and a spy on
// LiveLink::connectRequested shows what the window asked for, so no real port is needed.
class ConnectCommandTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test, so the type is registered by the time a spy
    // has to copy a signal's argument of that type.
    void initTestCase() { qRegisterMetaType<ConnectSettings>(); }
    void buttonMovesNothing();
    void buttonMenuAndShortcutOpenTheDialog();
    void chosenSettingsSavedInTheirOwnSection();
    void cancelSavesAndConnectsNothing();
    void connectToPortUsesSavedSettings_data();
    void connectToPortUsesSavedSettings();
    void handedPortWaitsForModalDialog();
    void openLogWhileConnectedAsksFirst();
};

void ConnectCommandTest::buttonMovesNothing()
{
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    QVERIFY(h.showAt(TfrmCorvaneMain::minimumOuterSize + QSize(200, 0)));
    auto* connectButton = part<QPushButton>(w, "btnConnect");
    // Open Log covers x from 15 to 99 and Connect starts at 105, which leaves a gap of five
    // pixels. Close is measured from the panel's right edge instead, so it moves with the width
    // while the other two stay.
    QCOMPARE(btnOpen(w)->geometry(), QRect(15, 5, 85, 25));
    QCOMPARE(connectButton->geometry(), QRect(105, 5, 85, 25));
    QCOMPARE(btnClose(w)->x(), pnlBottom(w)->width() - 90);
    QVERIFY(!connectButton->geometry().intersects(btnClose(w)->geometry()));
    QCOMPARE(connectButton->parentWidget(), pnlBottom(w));
    QCOMPARE(connectButton->text(), QStringLiteral("Co&nnect..."));
    // At the smallest width too.
    w.resize(TfrmCorvaneMain::minimumOuterSize);
    // The panel may take its new width only when the resize events are handled, so the check is
    // repeated until it holds or times out.
    QTRY_VERIFY(!connectButton->geometry().intersects(btnClose(w)->geometry()));
}

void ConnectCommandTest::buttonMenuAndShortcutOpenTheDialog()
{
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    QVERIFY(h.showAt(TfrmCorvaneMain::minimumOuterSize));
    int asked = 0;
    // An empty optional stands for a cancelled dialog. The window therefore connects to nothing,
    // and the error list can be expected to be empty at the end.
    w.setConnectChooser([&asked](QWidget*, const ConnectSettings&) {
        ++asked;
        return std::optional<ConnectSettings>();
    });
    QTest::mouseClick(part<QPushButton>(w, "btnConnect"), Qt::LeftButton);
    QCOMPARE(asked, 1);
    // A window's shortcut works only while that window is active, so it is made active before
    // Ctrl+K is sent.
    w.activateWindow();
    QTest::keyClick(&w, Qt::Key_K, Qt::ControlModifier);
    QCOMPARE(asked, 2);
    // The pages' context menu and the capture view's offer it too.
    auto* action = part<QAction>(w, "mniConnect");
    // The menu must hold the very same action object, so triggering the action stands for choosing
    // the entry and no menu has to be opened.
    QVERIFY(part<QMenu>(w, "mnuHelpAbout")->actions().contains(action));
    action->trigger();
    QCOMPARE(asked, 3);
    QVERIFY(h.errors.isEmpty());
}

void ConnectCommandTest::chosenSettingsSavedInTheirOwnSection()
{
    WindowHarness h;
    const QByteArray main = "[Main]\nLeft=50\nTop=60\nHeight=500\nWidth=700\nDir=" +
                            QFile::encodeName(QDir::toNativeSeparators(h.folder.path())) + "\n";
    h.writeIni(main);
    TfrmCorvaneMain& w = h.start();
    ConnectSettings offered;
    ConnectSettings chosen;
    chosen.portName = QStringLiteral("COM12");
    chosen.baudRate = 115200;
    chosen.enter = LineEnding::CrLf;
    chosen.logFolder = h.folder.path();
    // Both variables are captured by reference and the function stays in place for the second
    // click, so offered then holds what the dialog was given that time.
    w.setConnectChooser([&](QWidget*, const ConnectSettings& current) {
        offered = current;
        return std::optional<ConnectSettings>(chosen);
    });
    // A spy records only what is emitted after it is made, so it comes before the click.
    QSignalSpy connects(liveLink(w), &LiveLink::connectRequested);
    QTest::mouseClick(part<QPushButton>(w, "btnConnect"), Qt::LeftButton);
    // The dialog opened with the defaults, the log folder the last capture's folder.
    QCOMPARE(offered.baudRate, 9600);
    QCOMPARE(offered.logFolder, QDir::cleanPath(h.folder.path()));
    // The click runs the chooser, the saving and the request before it returns, so the results are
    // compared without waiting.
    QCOMPARE(connects.size(), 1);
    QCOMPARE(settingsOf(connects), chosen);
    expectNoSuchPort(h, chosen.portName);
    // Saved at once, in [Live]; [Main] as it was.
    const QByteArray ini = h.readIni().replace("\r\n", "\n");
    // The old section must still stand at the start, byte for byte apart from line breaks, so
    // [Live] may only be added after it.
    QVERIFY2(ini.startsWith(main), ini);
    QVERIFY(ini.contains("[Live]"));
    QCOMPARE(liveLink(w)->savedSettings(), chosen);
    // The next time the dialog opens with them.
    QTest::mouseClick(part<QPushButton>(w, "btnConnect"), Qt::LeftButton);
    // The first attempt failed to open its port, yet its settings are offered again: they are kept
    // whether or not the connection succeeds.
    QCOMPARE(offered, chosen);
    expectNoSuchPort(h, chosen.portName);
}

void ConnectCommandTest::cancelSavesAndConnectsNothing()
{
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    w.setConnectChooser([](QWidget*, const ConnectSettings&) { return std::nullopt; });
    QSignalSpy connects(liveLink(w), &LiveLink::connectRequested);
    QTest::mouseClick(part<QPushButton>(w, "btnConnect"), Qt::LeftButton);
    QCOMPARE(connects.size(), 0);
    // Not even a section with default values may be written after a cancel.
    QVERIFY(!h.readIni().contains("[Live]"));
}

void ConnectCommandTest::connectToPortUsesSavedSettings_data()
{
    // A baud of 0 means that no rate was given, so the saved 19200 applies. The saved serial
    // number belongs to the saved port: "com3" becomes COM3, matches and keeps A50285BI, while
    // "com12" is another port and gets an empty one.
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("baud");
    QTest::addColumn<QString>("expectedPort");
    QTest::addColumn<int>("expectedBaud");
    QTest::addColumn<QString>("expectedSerial");
#ifdef Q_OS_WIN
    QTest::newRow("saved port, saved rate") << "com3" << 0 << "COM3" << 19200 << "A50285BI";
    QTest::newRow("another port, own rate") << "com12" << 115200 << "COM12" << 115200 << "";
#else
    QTest::newRow("saved port, saved rate")
        << "ttyUSB0" << 0 << "/dev/ttyUSB0" << 19200 << "A50285BI";
    QTest::newRow("another port, own rate")
        << "/dev/pts/9" << 115200 << "/dev/pts/9" << 115200 << "";
    // A path is the program's current folder's (a second start makes it absolute in its own).
    QTest::newRow("path from here")
        << "./relA" << 0 << QDir::current().filePath(QStringLiteral("relA")) << 19200 << "";
#endif
}

void ConnectCommandTest::connectToPortUsesSavedSettings()
{
    QFETCH(QString, port);
    QFETCH(int, baud);
    QFETCH(QString, expectedPort);
    QFETCH(int, expectedBaud);
    QFETCH(QString, expectedSerial);
    WindowHarness h;
#ifdef Q_OS_WIN
    h.writeIni("[Live]\nPort=COM3\nPortSerialNumber=A50285BI\nBaud=19200\nEnter=LF\n");
#else
    h.writeIni("[Live]\nPort=/dev/ttyUSB0\nPortSerialNumber=A50285BI\nBaud=19200\nEnter=LF\n");
#endif
    TfrmCorvaneMain& w = h.start();
    int asked = 0;
    w.setConnectChooser([&asked](QWidget*, const ConnectSettings&) {
        ++asked;
        return std::nullopt;
    });
    QSignalSpy connects(liveLink(w), &LiveLink::connectRequested);
    w.connectToPort(port, baud);
    // If a dialog had opened, the chooser would have counted it and cancelled.
    QCOMPARE(asked, 0); // no dialog
    QCOMPARE(connects.size(), 1);
    const ConnectSettings settings = settingsOf(connects);
    QCOMPARE(settings.portName, expectedPort);
    QCOMPARE(settings.baudRate, expectedBaud);
    QCOMPARE(settings.portSerialNumber, expectedSerial);
    // LF comes from the file, as the default is CR. What the call does not give is taken from the
    // saved settings, for another port too.
    QCOMPARE(settings.enter, LineEnding::Lf);
    // The port is not there: the session says so, naming it.
    expectNoSuchPort(h, expectedPort);
}

void ConnectCommandTest::handedPortWaitsForModalDialog()
{
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    QVERIFY(h.showAt(TfrmCorvaneMain::minimumOuterSize));
    QSignalSpy connects(liveLink(w), &LiveLink::connectRequested);
    QDialog dialog(&w);
    // The dialog is shown with show() and not exec(), so it blocks the window while the test
    // itself goes on.
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    w.connectFromOtherInstance(QStringLiteral("COM7"), 38400);
    // Runs the event loop for a while, so that a connection made too early would be seen by the
    // next check.
    QTest::qWait(300);
    QCOMPARE(connects.size(), 0);
    dialog.close();
    // The request is held back and not dropped: it follows once the dialog is closed, with the
    // rate it was handed over with.
    QTRY_COMPARE(connects.size(), 1);
    QCOMPARE(settingsOf(connects).baudRate, 38400);
    expectNoSuchPort(h, QStringLiteral("COM7"));
}

void ConnectCommandTest::openLogWhileConnectedAsksFirst()
{
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    LiveLink* link = liveLink(w);
    // No session runs here. The flag alone makes the window behave as connected, beginning with
    // the button's text.
    link->setConnected(true);
    QCOMPARE(part<QPushButton>(w, "btnConnect")->text(), QStringLiteral("Disco&nnect"));
    bool answer = false;
    QStringList questions;
    // The function reads answer each time it is called, so setting the variable to true further
    // down turns the reply into "yes".
    w.setLiveQuestion([&](QWidget*, const QString& question) {
        questions << question;
        return answer;
    });
    // The session ends when asked to (the session's owner does it and says so).
    QObject::connect(link, &LiveLink::disconnectRequested, link,
                     [link] { link->setConnected(false); });

    // Asked once a file is chosen; a cancelled dialog asks nothing.
    h.openLog(QString());
    QVERIFY(questions.isEmpty());
    QVERIFY(link->connected());
    h.openLog(WindowHarness::fixture("basic.log"));
    QCOMPARE(questions.size(), 1);
    // Two file choosers so far, the cancelled one and this one, but a single question: the
    // question follows the choice of a file.
    QCOMPARE(h.chooserStarts.size(), 2);
    QVERIFY(link->connected()); // "no"
    QVERIFY(w.captureFile().isEmpty());

    answer = true;
    h.openLog(WindowHarness::fixture("basic.log"));
    QCOMPARE(questions.size(), 2);
    // "Yes" makes the window ask for the disconnect, the handler above clears the flag, and the
    // chosen file is then opened with its three rows.
    QVERIFY(!link->connected());
    QCOMPARE(h.chooserStarts.size(), 3);
    QCOMPARE(dtsData(w)->rowCount(), 3);
    QCOMPARE(part<QPushButton>(w, "btnConnect")->text(), QStringLiteral("Co&nnect..."));

    // Without a session nothing is asked.
    h.openLog(WindowHarness::fixture("basic.log"));
    QCOMPARE(questions.size(), 2);
}

// Supplies main() with a QApplication. The moc file is included below because the class with
// Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(ConnectCommandTest)
#include "ConnectCommandTest.moc"
