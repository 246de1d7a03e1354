// Opening a capture from outside the window: the command line (`corvane [FILE]`, --help,
// --version, usage errors) and a second start that hands its file to the running copy.
// Real processes of the calculator, as a terminal or a file manager starts them.
#include "ProgramCopy.h"
#include "WindowHarness.h"

#include "CommandLine.h"
#include "SingleInstance.h"

#include <QDialog>
#include <QLabel>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QTableView>

#include <sys/stat.h>

using namespace corvane::ui;

namespace {

// The defaults double as the failure value: no row expects exit code -1, so a run that timed out
// or crashed fails the first comparison of the test that called runCopy.
struct Finished
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the copy with `args` in `workDir` and waits for it to end.
Finished runCopy(const ProgramCopy& program, const QStringList& args, const QString& workDir,
                 const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setWorkingDirectory(workDir);
    process.setProcessEnvironment(environment);
    process.start(program.path, args);
    // This wait blocks without running the test's own event loop, so a SingleInstance held by the
    // caller cannot answer the copy meanwhile. It also returns false when the program could not be
    // started at all, which ends in the same empty result.
    if (!process.waitForFinished(30000)) {
        stop(process);
        return {};
    }
    // After a crash the exit code has no meaning, so the default result is returned instead of a
    // number that could match by chance.
    if (process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// Needs a window that already has its grdResults table with a model set, because neither pointer
// is checked.
int rows(TfrmCorvaneMain& w)
{
    return w.findChild<QTableView*>(QStringLiteral("grdResults"))->model()->rowCount();
}

// Whether process `pid` has an inotify watch on the file with `inode`: the window starts
// following a capture only once it has read it, so this tells from outside that it opened
// the file.
bool watchesInode(qint64 pid, quint64 inode)
{
    const QString fdinfo = QStringLiteral("/proc/%1/fdinfo").arg(pid);
    // The kernel writes the inode in lower-case hex as one field of each inotify line. The blanks
    // on both sides make the whole field match: inode 255 gives " ino:ff ", which is not found in
    // " ino:1ff ".
    const QByteArray needle = " ino:" + QByteArray::number(inode, 16) + ' ';
    // There is one entry per open descriptor. One that closes between the listing and the open
    // just fails to open and is skipped; a process that has ended gives an empty list and so
    // false.
    for (const QString& entry : QDir(fdinfo).entryList(QDir::Files)) {
        QFile file(fdinfo + u'/' + entry);
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle))
            return true;
    }
    return false;
}

// Just the first line of the help text. Tests compare it as a beginning and look for one option
// name further on, so the option list can be reworded without touching them.
QByteArray usage()
{
    return QByteArrayLiteral("Usage: corvane [FILE]\n");
}

} // namespace

// The tests work at three levels. Some run the program alone and read its exit code and output;
// some hold the lock in the test process, so that a real second start talks to a SingleInstance
// whose signals can be watched; the rest call the parser or the window directly. Each test that
// starts the program makes its own copy in a temporary folder and takes the lock name from that
// copy.
class OpenFromOutsideTest : public QObject
{
    Q_OBJECT

    PrivateRuntimeFolder m_runtime;

private slots:
    void commandLineAnswersWithoutWindow_data();
    void commandLineAnswersWithoutWindow();
    void nonUtf8NameIsRefused();
    void secondStartHandsOverAbsolutePath_data();
    void secondStartHandsOverAbsolutePath();
    void secondStartWithFileSaysWhenFirstDoesNotAnswer();
    void handedFileOpensInRunningWindow();
    void handedFileWaitsForModalDialog();
    void fileArgumentOpensAtStart();
    void fileOpensAsOpenLog();
    void connectOptions_data();
    void connectOptions();
    void secondStartHandsOverPort_data();
    void secondStartHandsOverPort();
};

// Answers that were asked for go to standard output with exit code 0; usage errors go to standard
// error with exit code 2 and are followed by the usage text. The other stream is expected to stay
// empty.
void OpenFromOutsideTest::commandLineAnswersWithoutWindow_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::newRow("help") << QStringList{"--help"} << 0 << usage() << QByteArray();
    // Help wins even when a file name comes before it.
    QTest::newRow("help with a file")
        << QStringList{"capture.log", "-h"} << 0 << usage() << QByteArray();
    QTest::newRow("version") << QStringList{"--version"} << 0
                             << QByteArray("Corvane Calculator 1.00\n") << QByteArray();
    QTest::newRow("unknown option")
        << QStringList{"--bogus"} << 2 << QByteArray() << "Unknown option: --bogus\n" + usage();
    // Options that Qt would normally take for itself are refused like unknown ones, and the
    // message names the option, not the value after it.
    QTest::newRow("Qt's own option") << QStringList{"-style", "fusion"} << 2 << QByteArray()
                                     << "Unknown option: -style\n" + usage();
    // The message names the second file, the one that is too many.
    QTest::newRow("two files") << QStringList{"a.log", "b.log"} << 2 << QByteArray()
                               << "Only one file can be opened: b.log\n" + usage();
    QTest::newRow("empty name") << QStringList{""} << 2 << QByteArray()
                                << "The file name is empty\n" + usage();
    QTest::newRow("connect without a port")
        << QStringList{"--connect"} << 2 << QByteArray() << "--connect needs a value\n" + usage();
    QTest::newRow("baud without connect") << QStringList{"--baud", "9600"} << 2 << QByteArray()
                                          << "--baud needs --connect\n" + usage();
    QTest::newRow("baud not a number") << QStringList{"--connect", "COM3", "--baud", "fast"} << 2
                                       << QByteArray() << "Not a baud rate: fast\n" + usage();
    QTest::newRow("file and port") << QStringList{"a.log", "--connect", "COM3"} << 2 << QByteArray()
                                   << "Open a file or connect to a port, not both\n" + usage();
}

void OpenFromOutsideTest::commandLineAnswersWithoutWindow()
{
#ifdef Q_OS_WIN
    QSKIP("the answers are message boxes there, which no test process can close");
#endif
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QTemporaryDir folder;
    const ProgramCopy program(folder);
    // No display at all: a window, or even the application object, would fail to start.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // This replaces an inherited platform such as "offscreen", under which a window could start
    // without any display and the test would prove nothing.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    const Finished run = runCopy(program, args, folder.path(), environment);
    QCOMPARE(run.exitCode, exitCode);
    // Rows that expect the usage text check its beginning and one option from the rest. The other
    // rows compare exactly, so an empty `out` also proves that nothing was printed there.
    if (out == usage())
        QVERIFY2(run.out.startsWith(usage()) && run.out.contains("--version"), run.out);
    else
        QCOMPARE(run.out, out);
    if (err.endsWith(usage()))
        QVERIFY2(run.err.startsWith(err) && run.err.contains("--help"), run.err);
    else
        QCOMPARE(run.err, err);
    // Answering on the command line must not leave a settings file behind.
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("Corvane.ini"))));
}

void OpenFromOutsideTest::nonUtf8NameIsRefused()
{
#ifdef Q_OS_WIN
    QSKIP("file names are UTF-16 there: every name converts");
#endif
    // Such a name can neither be shown nor handed to the running copy as UTF-8: refused with
    // a clear message rather than opened under a name with replacement characters.
    QTemporaryDir folder;
    const ProgramCopy program(folder);
    // In `sh -c`, the first argument after the script is $0, here the program's path. printf turns
    // \377 into the byte 0xFF, which cannot occur in UTF-8. `exec` replaces the shell, so the exit
    // code and the error output read below are the program's own.
    QProcess process;
    process.setWorkingDirectory(folder.path());
    // QProcess encodes arguments as UTF-8; a shell passes the raw byte.
    process.start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$(printf 'a\\377.log')\""),
                   program.path});
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 2);
    QVERIFY(process.readAllStandardError().startsWith(
        "The file name is not valid UTF-8; rename the file or open it with Open Log\n"));
}

void OpenFromOutsideTest::secondStartHandsOverAbsolutePath_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("name"); // in the second start's working folder
    QTest::newRow("relative") << QStringList{"capture.log"} << "capture.log";
    QTest::newRow("line break and accents") << QStringList{QStringLiteral("Mapping Über\nlauf.log")}
                                            << QStringLiteral("Mapping Über\nlauf.log");
    // "--" ends the options, so the name after it may begin with a dash; "--" itself is not part
    // of what is handed over.
    QTest::newRow("dash after --") << QStringList{"--", "-capture.log"} << "-capture.log";
    // Percent-decoding anywhere on the way would turn this name into "50%.log"; it has to arrive
    // as typed.
    QTest::newRow("percent sign") << QStringList{"50%25.log"} << "50%25.log";
}

// The named files are not created, so a second start has to hand over a path without looking for
// the file; opening it is up to the receiver.
void OpenFromOutsideTest::secondStartHandsOverAbsolutePath()
{
    QFETCH(QStringList, args);
    QFETCH(QString, name);
    QTemporaryDir folder;
    const ProgramCopy program(folder);
    QTemporaryDir workDir;
    // This test is the first instance.
    corvane::SingleInstance first(program.lockName());
    // The lock must be held before the program starts, otherwise that start would become the first
    // instance and open a window instead of handing over.
    QVERIFY(first.claim());
    QSignalSpy opens(&first, &corvane::SingleInstance::openRequested);
    QSignalSpy activations(&first, &corvane::SingleInstance::activationRequested);

    QProcess second;
    // Set up before start() so that a quick exit is not missed. Waiting on the spy runs the event
    // loop, which `first` needs to receive the request and answer it; QProcess::waitForFinished
    // would block that.
    QSignalSpy finished(&second, &QProcess::finished);
    second.setWorkingDirectory(workDir.path());
    second.start(program.path, args);
    QVERIFY(finished.wait(20000));
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(opens.size(), 1);
    // The path is joined to the second start's folder: "capture.log" started in /tmp/w arrives as
    // /tmp/w/capture.log.
    QCOMPARE(opens.front().front().toString(), QDir(workDir.path()).filePath(name));
    // A start with a file sends one open request and no separate activation.
    QCOMPARE(activations.size(), 0);
}

void OpenFromOutsideTest::secondStartWithFileSaysWhenFirstDoesNotAnswer()
{
#ifdef Q_OS_WIN
    QSKIP("the second copy says it in a message box there, which no test process can answer");
#endif
    QTemporaryDir folder;
    const ProgramCopy program(folder);
    // Holds the lock and listens, but runs no event loop while the second start waits.
    corvane::SingleInstance first(program.lockName());
    QVERIFY(first.claim());
    // The second start has to give up by itself within runCopy's 30 seconds; a longer wait there
    // would come back as exit code -1.
    const Finished run = runCopy(program, {QStringLiteral("capture.log")}, folder.path());
    // 1 means that the running copy could not be reached, as opposed to 2 for a wrong command
    // line.
    QCOMPARE(run.exitCode, 1);
    // The message gives the full path although the argument was relative, so it has been made
    // absolute before the hand-over is tried.
    const QString said =
        QStringLiteral("Corvane Calculator is already running but does not answer. %1 was not "
                       "opened. Close it (or end its process) and start the calculator again.\n")
            .arg(folder.filePath(QStringLiteral("capture.log")));
    // Compared at the end, so that lines printed earlier on standard error do not matter.
    QVERIFY2(QString::fromUtf8(run.err).endsWith(said), run.err.constData());
}

void OpenFromOutsideTest::handedFileOpensInRunningWindow()
{
    QTemporaryDir folder;
    const ProgramCopy program(folder);
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    corvane::SingleInstance first(program.lockName());
    QVERIFY(first.claim());
    // The test joins the signal to the window itself, as both live in the test process here.
    QObject::connect(&first, &corvane::SingleInstance::openRequested, &w,
                     &TfrmCorvaneMain::openFromOtherInstance);
    // A capture is loaded first, so that going from 3 rows to 25 shows the handed file replacing
    // an open one, not just filling an empty window.
    h.openLog(WindowHarness::fixture("basic.log"));
    QCOMPARE(rows(w), 3);

    QProcess second;
    QSignalSpy finished(&second, &QProcess::finished);
    second.start(program.path, {WindowHarness::fixture("full_cassette.log")});
    QVERIFY(finished.wait(20000));
    QCOMPARE(second.exitCode(), 0);
    // The second start may exit before the window has finished reading, so the row count is
    // polled.
    QTRY_COMPARE(rows(w), 25);
    QCOMPARE(w.captureFile(),
             QDir::toNativeSeparators(WindowHarness::fixture("full_cassette.log")));
    QVERIFY(h.errors.isEmpty());
}

void OpenFromOutsideTest::handedFileWaitsForModalDialog()
{
    QTemporaryDir folder;
    const ProgramCopy program(folder);
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    QVERIFY(h.show());
    corvane::SingleInstance first(program.lockName());
    QVERIFY(first.claim());
    QObject::connect(&first, &corvane::SingleInstance::openRequested, &w,
                     &TfrmCorvaneMain::openFromOtherInstance);

    // A dialog of the window is open (the About box, an error box, the Open Log chooser).
    QDialog dialog(&w);
    // The dialog must be modal and on screen before the second start, so that the request is sure
    // to arrive while it is open.
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    QProcess second;
    QSignalSpy finished(&second, &QProcess::finished);
    second.start(program.path, {WindowHarness::fixture("basic.log")});
    QVERIFY(finished.wait(20000));
    QCOMPARE(second.exitCode(), 0); // answered while the dialog is open
    // A fixed wait, because polling for 0 rows would succeed at once. It gives the window's event
    // loop time to open the file too early, which the next two checks would catch.
    QTest::qWait(500);
    QCOMPARE(rows(w), 0);
    QVERIFY(w.captureFile().isEmpty());

    // Closing the dialog is all that is needed: the request kept since then is carried out without
    // a further start.
    dialog.close();
    QTRY_COMPARE(rows(w), 3);
    QCOMPARE(w.findChild<QLabel*>(QStringLiteral("lblThru"))->text(), QStringLiteral("123"));
}

void OpenFromOutsideTest::fileArgumentOpensAtStart()
{
#ifdef Q_OS_WIN
    QSKIP("the test reads the running copy's file watches from /proc, which is Linux's");
#endif
    QTemporaryDir folder;
    const ProgramCopy program(folder);
    QTemporaryDir workDir;
    const QString capture = QDir(workDir.path()).filePath(QStringLiteral("capture.log"));
    // A fresh copy has an inode of its own, so a watch on it can be told from one on the shared
    // fixture.
    QVERIFY(QFile::copy(WindowHarness::fixture("basic.log"), capture));
    struct stat status = {};
    QCOMPARE(::stat(QFile::encodeName(capture).constData(), &status), 0);

    QProcess first;
    first.setWorkingDirectory(workDir.path());
    first.start(program.path, {QStringLiteral("capture.log")}); // relative to its folder
    QVERIFY(first.waitForStarted());
    // Polled because the program needs time to start, show its window and read the file.
    QTRY_VERIFY_WITH_TIMEOUT(watchesInode(first.processId(), status.st_ino), 20000);
    // With no other copy holding this lock, the program stays open as the first instance instead
    // of exiting after a hand-over.
    QCOMPARE(first.state(), QProcess::Running);
    stop(first);
}

void OpenFromOutsideTest::fileOpensAsOpenLog()
{
    // What a file on the command line and a handed-over file do once the window runs.
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    w.openFile(WindowHarness::fixture("basic.log"));
    QCOMPARE(rows(w), 3);
    QVERIFY(!w.helpShown());
    // Opening a file by name also moves the remembered folder to that file's folder.
    QCOMPARE(w.lastDir(), QDir::toNativeSeparators(QStringLiteral(CORVANE_FIXTURES)));

    // A file that cannot be opened: the error box, and nothing changes.
    const QString missing = h.folder.filePath(QStringLiteral("missing.log"));
    w.openFile(missing);
    QCOMPARE(h.takeErrors(), QStringList{QStringLiteral("Cannot open file ") +
                                         QDir::toNativeSeparators(missing) + u'.'});
    // The earlier capture stays loaded under its own name after the failed open.
    QCOMPARE(rows(w), 3);
    QCOMPARE(w.captureFile(), QDir::toNativeSeparators(WindowHarness::fixture("basic.log")));
}

// A rate of 0 stands for none given, which is why "0" typed as a rate is refused. Rows with an
// error expect an empty port, even where a valid one such as COM3 came before the mistake.
void OpenFromOutsideTest::connectOptions_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("baud");
    QTest::addColumn<QString>("error");
    QTest::newRow("port") << QStringList{"--connect", "COM3"} << "COM3" << 0 << "";
    QTest::newRow("port and rate")
        << QStringList{"--connect", "ttyUSB0", "--baud", "115200"} << "ttyUSB0" << 115200 << "";
    QTest::newRow("rate first") << QStringList{"--baud", "19200", "--connect", "/dev/ttyS1"}
                                << "/dev/ttyS1" << 19200 << "";
    // --connect takes the next argument as its value whatever it begins with.
    QTest::newRow("port that looks like an option")
        << QStringList{"--connect", "-x"} << "-x" << 0 << "";
    QTest::newRow("zero rate") << QStringList{"--connect", "COM3", "--baud", "0"} << "" << 0
                               << "Not a baud rate: 0";
    QTest::newRow("negative rate") << QStringList{"--connect", "COM3", "--baud", "-9600"} << "" << 0
                                   << "Not a baud rate: -9600";
    // The number is larger than an int can hold (2147483647) and must be refused, not cut down to
    // some other rate.
    QTest::newRow("huge rate") << QStringList{"--connect", "COM3", "--baud", "999999999999"} << ""
                               << 0 << "Not a baud rate: 999999999999";
    // A path stays as typed here: the program makes it absolute in its own folder.
    QTest::newRow("path") << QStringList{"--connect", "./relA"} << "./relA" << 0 << "";
    QTest::newRow("empty port") << QStringList{"--connect", ""} << "" << 0 << "Not a port name: ";
    QTest::newRow("blank port") << QStringList{"--connect", " \t"} << "" << 0
                                << "Not a port name:  \t";
    QTest::newRow("two ports") << QStringList{"--connect", "COM3", "--connect", "COM4"} << "" << 0
                               << "Only one port can be connected: COM4";
}

void OpenFromOutsideTest::connectOptions()
{
    QFETCH(QStringList, args);
    QFETCH(QString, port);
    QFETCH(int, baud);
    QFETCH(QString, error);
    std::vector<std::string> arguments;
    for (const QString& arg : args)
        arguments.push_back(arg.toStdString());
    const corvane::CommandLine line = corvane::parseCommandLine(arguments);
    QCOMPARE(QString::fromStdString(line.error), error);
    QCOMPARE(line.action, error.isEmpty() ? corvane::CommandLine::Action::Run
                                          : corvane::CommandLine::Action::Usage);
    QCOMPARE(QString::fromStdString(line.connectPort), port);
    // The rate is compared just for accepted lines; the 0 in the error rows is a filler and
    // promises nothing about baudRate after an error.
    if (error.isEmpty())
        QCOMPARE(line.baudRate, baud);
    QVERIFY(line.file.empty());
}

void OpenFromOutsideTest::secondStartHandsOverPort_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("handed"); // relative to the second start's working folder
    QTest::addColumn<bool>("inWorkDir");
    // A path is the second start's, whose folder the running copy does not share; a device
    // name is handed over as the port it names.
    QTest::newRow("path from here") << "./relA"
                                    << "relA" << true;
    // A slash inside the name is enough to make it a path, even without a leading "./".
    QTest::newRow("path into a folder") << "ports/relA"
                                        << "ports/relA" << true;
    QTest::newRow("path out of the folder") << "../relA"
                                            << "../relA" << true;
#ifdef Q_OS_WIN
    QTest::newRow("path with backslashes") << R"(.\ports\relA)"
                                           << "ports/relA" << true;
    // A bare COM name is handed over in capitals; the odd name below does not have that form and
    // stays as typed.
    QTest::newRow("bare name") << "com12"
                               << "COM12" << false;
    QTest::newRow("device name") << R"(\\.\COM12)"
                                 << R"(\\.\COM12)" << false;
    QTest::newRow("odd name") << "com 12%"
                              << "com 12%" << false;
#else
    // A name without a slash is taken as a device and gets /dev/ in front, also when it contains
    // blanks or a percent sign.
    QTest::newRow("bare name") << "ttyUSB0"
                               << "/dev/ttyUSB0" << false;
    QTest::newRow("odd name") << "com 12%"
                              << "/dev/com 12%" << false;
#endif
}

void OpenFromOutsideTest::secondStartHandsOverPort()
{
    QFETCH(QString, port);
    QFETCH(QString, handed);
    QFETCH(bool, inWorkDir);
    QTemporaryDir folder;
    const ProgramCopy program(folder);
    QTemporaryDir workDir;
    corvane::SingleInstance first(program.lockName());
    QVERIFY(first.claim());
    QSignalSpy connects(&first, &corvane::SingleInstance::connectRequested);
    QSignalSpy opens(&first, &corvane::SingleInstance::openRequested);

    QProcess second;
    QSignalSpy finished(&second, &QProcess::finished);
    second.setWorkingDirectory(workDir.path());
    // The running copy takes the port's own settings from its saved ones.
    second.start(program.path, {QStringLiteral("--connect"), port, QStringLiteral("--baud"),
                                QStringLiteral("57600")});
    QVERIFY(finished.wait(20000));
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(connects.size(), 1);
    // Example with the work folder /tmp/w: "relA" becomes /tmp/w/relA, and "../relA" is cleaned to
    // /tmp/relA. Device names are compared as they stand in the row, since they do not depend on
    // any folder.
    const QString expected =
        inWorkDir ? QDir::toNativeSeparators(QDir::cleanPath(QDir(workDir.path()).filePath(handed)))
                  : handed;
    // The signal carries the port first and the rate second; the rate typed for the second start
    // goes along with the port.
    QCOMPARE(connects.front().at(0).toString(), expected);
    QCOMPARE(connects.front().at(1).toInt(), 57600);
    QCOMPARE(opens.size(), 0);
}

// Supplies main() with a QApplication, which the tests that build a window in this process need.
// The moc file has to be included after it because the Q_OBJECT class is declared in this source
// file.
QTEST_MAIN(OpenFromOutsideTest)
#include "OpenFromOutsideTest.moc"
