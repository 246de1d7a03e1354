// One copy per user session, checked with real processes of the calculator.
#include "SingleInstance.h"
#include "ProgramCopy.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#ifdef Q_OS_LINUX
#include <sys/stat.h>
#include <unistd.h>
#endif

class SingleInstanceTest : public QObject
{
    Q_OBJECT

    PrivateRuntimeFolder m_runtime;

private slots:
    void lockNameFromExecutable_data();
    void lockNameFromExecutable();
    void namesLieInThePrivateFolder();
    void privateFolderIsTheUsersAlone_data();
    void privateFolderIsTheUsersAlone();
    void secondStartActivatesFirstAndEnds();
    void secondProcessEndsWhileFirstRuns();
    void secondStartSaysWhenFirstDoesNotAnswer();
    void lockOfKilledProcessIsTakenOver();
    void lockThatCannotBeMadeDoesNotStopTheStart();
    void foreignLockThatStaysDoesNotStopTheStart();
    void plantedLockAndListenerAreRefused_data();
    void plantedLockAndListenerAreRefused();
    void secondStartTalksOnlyToItsOwnUser();
    void leftoverLockIsTakenOver_data();
    void leftoverLockIsTakenOver();
    void heldLockIsNeverRemoved();
};

void SingleInstanceTest::lockNameFromExecutable_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::newRow("linux") << "/opt/corvane/corvane"
                           << "PREVINST:corvane";
    QTest::newRow("windows") << "C:/Program Files/Corvane/Corvane.exe"
                             << "PREVINST:Corvane";
    QTest::newRow("upper case") << "C:/Tools/CORVANE.EXE"
                                << "PREVINST:Corvane";
    QTest::newRow("two dots") << "/usr/bin/Corvane.old.exe"
                              << "PREVINST:Corvane";
}

void SingleInstanceTest::lockNameFromExecutable()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QCOMPARE(corvane::SingleInstance::lockNameFor(path), name);
}

void SingleInstanceTest::namesLieInThePrivateFolder()
{
    const QString lock = corvane::SingleInstance::lockFilePath(QStringLiteral("PREVINST:Corvane"));
    const QString server = corvane::SingleInstance::serverName(QStringLiteral("PREVINST:Corvane"));
    QVERIFY(!QFileInfo(lock).fileName().contains(u':'));
#ifdef Q_OS_WIN
    // The user's own temporary folder; pipe names are the whole machine's, so they carry the
    // user's name.
    QCOMPARE(QFileInfo(lock).path(), QDir::tempPath());
    QVERIFY(server.startsWith(QStringLiteral("PREVINST_Corvane-")));
    QVERIFY(server.size() > QStringLiteral("PREVINST_Corvane-").size());
    QVERIFY(QFileInfo(lock).fileName().startsWith(server));
#else
    QCOMPARE(lock, m_runtime.path() + QStringLiteral("/PREVINST_Corvane.lock"));
    QCOMPARE(server, m_runtime.path() + QStringLiteral("/PREVINST_Corvane"));
#endif
}

void SingleInstanceTest::privateFolderIsTheUsersAlone_data()
{
    QTest::addColumn<int>("runtimeMode"); // 0: XDG_RUNTIME_DIR not set
    QTest::addColumn<bool>("runtimeOfNobody");
    QTest::addColumn<QString>("homeFolder"); // of .cache/corvane-calculator: "none", or a mode
    QTest::addColumn<QString>("expected");   // "runtime", "home", or the reason there is none
    QTest::newRow("runtime folder") << 0700 << false << "none"
                                    << "runtime";
    QTest::newRow("runtime folder open to others") << 0755 << false << "none"
                                                   << "home";
    QTest::newRow("runtime folder of another user") << 0700 << true << "none"
                                                    << "home";
    QTest::newRow("no runtime folder: one made") << 0 << false << "none"
                                                 << "home";
    QTest::newRow("kept folder") << 0 << false << "0700"
                                 << "home";
    QTest::newRow("kept folder open to others")
        << 0 << false << "0750"
        << "HOME/.cache/corvane-calculator can be entered by other users (mode 0750, not 0700)";
    QTest::newRow("kept folder of another user")
        << 0 << false << "nobody"
        << "HOME/.cache/corvane-calculator belongs to another user";
    QTest::newRow("a link") << 0 << false << "link"
                            << "HOME/.cache/corvane-calculator is not a folder";
    QTest::newRow("home is a file") << 0 << false << "file"
                                    << "HOME/.cache cannot be made: Not a directory";
}

// The lock and the socket go where no other user can reach them: the session's runtime folder
// when it is this user's alone, else a folder of this user's alone in the home folder, made
// so when missing; without either, the reason.
void SingleInstanceTest::privateFolderIsTheUsersAlone()
{
#ifdef Q_OS_WIN
    QSKIP("Windows takes the user's own temporary folder");
#else
    QFETCH(int, runtimeMode);
    QFETCH(bool, runtimeOfNobody);
    QFETCH(QString, homeFolder);
    QFETCH(QString, expected);
    if (runtimeOfNobody && geteuid() != 0)
        QSKIP("only root can give a folder to another user");
    QTemporaryDir root;
    const QString runtime = root.filePath(QStringLiteral("runtime"));
    if (runtimeMode != 0) {
        QVERIFY(QDir().mkdir(runtime));
        QCOMPARE(chmod(QFile::encodeName(runtime).constData(), mode_t(runtimeMode)), 0);
        if (runtimeOfNobody)
            QCOMPARE(chown(QFile::encodeName(runtime).constData(), 65534, 65534), 0);
    }
    QString home = root.filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkdir(home));
    const QString kept = home + QStringLiteral("/.cache/corvane-calculator");
    if (homeFolder == QLatin1String("file")) {
        QFile file(home + QStringLiteral("/file"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        home = file.fileName();
    } else if (homeFolder == QLatin1String("link")) {
        QVERIFY(QDir().mkpath(home + QStringLiteral("/.cache/elsewhere")));
        QCOMPARE(chmod(QFile::encodeName(home + "/.cache/elsewhere").constData(), 0700), 0);
        QVERIFY(QFile::link(home + QStringLiteral("/.cache/elsewhere"), kept));
    } else if (homeFolder != QLatin1String("none")) {
        QVERIFY(QDir().mkpath(kept));
        const QByteArray path = QFile::encodeName(kept);
        if (homeFolder == QLatin1String("nobody")) {
            if (geteuid() != 0)
                QSKIP("only root can give a folder to another user");
            QCOMPARE(chmod(path.constData(), 0700), 0);
            QCOMPARE(chown(path.constData(), 65534, 65534), 0);
        } else {
            QCOMPARE(chmod(path.constData(), mode_t(homeFolder.toInt(nullptr, 8))), 0);
        }
    }

    const corvane::PrivateFolder folder =
        corvane::privateFolder(runtimeMode != 0 ? runtime : QString(), home);
    if (expected == QLatin1String("runtime")) {
        QCOMPARE(folder.path, runtime);
        QVERIFY(!folder.sharedByMachines);
    } else if (expected == QLatin1String("home")) {
        QCOMPARE(folder.path, kept);
        QVERIFY(folder.sharedByMachines);
        struct stat status = {};
        QCOMPARE(lstat(QFile::encodeName(kept).constData(), &status), 0);
        QVERIFY(S_ISDIR(status.st_mode));
        QCOMPARE(status.st_mode & 0777, mode_t(0700));
        QCOMPARE(status.st_uid, geteuid());
    } else {
        QVERIFY(folder.path.isEmpty());
        QCOMPARE(folder.whyNone, QString(expected).replace(QStringLiteral("HOME"), home));
    }
#endif
}

void SingleInstanceTest::secondStartActivatesFirstAndEnds()
{
    QTemporaryDir folder;
    const ProgramCopy program(folder);
    // This test is the first instance.
    corvane::SingleInstance first(program.lockName());
    QVERIFY(first.claim());
    QSignalSpy activations(&first, &corvane::SingleInstance::activationRequested);

    QProcess second;
    QSignalSpy finished(&second, &QProcess::finished);
    second.start(program.path, {});
    QVERIFY(finished.wait(20000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(activations.size(), 1);
    // It made no window: a window writes its settings when it closes.
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("Corvane.ini"))));
}

void SingleInstanceTest::secondProcessEndsWhileFirstRuns()
{
    QTemporaryDir folder;
    const ProgramCopy program(folder);
    QProcess first;
    first.start(program.path, {});
    QVERIFY(first.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(program.answering(), 20000);

    QProcess second;
    second.start(program.path, {});
    QVERIFY(second.waitForFinished(20000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(first.state(), QProcess::Running);
    stop(first);
    // Neither closed a window: the first was killed, the second never had one.
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("Corvane.ini"))));
}

void SingleInstanceTest::secondStartSaysWhenFirstDoesNotAnswer()
{
#ifdef Q_OS_WIN
    QSKIP("the second copy says it in a message box there, which no test process can answer");
#endif
    QTemporaryDir folder;
    const ProgramCopy program(folder);
    // This test holds the lock and listens, but runs no event loop while the second start
    // waits: a first copy that is stopped or hung.
    corvane::SingleInstance first(program.lockName());
    QVERIFY(first.claim());

    QProcess second;
    second.start(program.path, {});
    QVERIFY(second.waitForFinished(30000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 1);
    QVERIFY(QString::fromLocal8Bit(second.readAllStandardError())
                .contains(QStringLiteral(
                    "Corvane Calculator is already running but does not answer. Close "
                    "it (or end its process) and start the calculator again.")));
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("Corvane.ini"))));
}

void SingleInstanceTest::lockOfKilledProcessIsTakenOver()
{
    QTemporaryDir folder;
    const ProgramCopy program(folder);
    QProcess killed;
    killed.start(program.path, {});
    QVERIFY(killed.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(program.listening(), 20000);
    stop(killed);
    QVERIFY(QFile::exists(corvane::SingleInstance::lockFilePath(program.lockName())));

    QProcess next;
    next.start(program.path, {});
    QVERIFY(next.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(program.listening(), 20000);
    QCOMPARE(next.state(), QProcess::Running);
    stop(next);
}

// Without a folder of the user's alone (here: none on Linux, a temporary folder that is a file
// on Windows) the calculator starts all the same and says why it cannot check.
void SingleInstanceTest::lockThatCannotBeMadeDoesNotStopTheStart()
{
    QTemporaryFile notAFolder;
    QVERIFY(notAFolder.open());
    // The variables the folder comes from (Windows reads TMP, then TEMP).
#ifdef Q_OS_WIN
    const QList<const char*> variables = {"TMP", "TEMP"};
#else
    const QList<const char*> variables = {"XDG_RUNTIME_DIR", "HOME"};
    const QString why = QStringLiteral("%1 cannot be made: Not a directory");
#endif
    QList<QByteArray> saved;
    for (const char* variable : variables) {
        saved << qgetenv(variable);
        qputenv(variable, QFile::encodeName(notAFolder.fileName()));
    }
    corvane::SingleInstance instance(QStringLiteral("PREVINST:Corvane-no-lock-test"));
    for (qsizetype i = 0; i < variables.size(); ++i) {
        if (saved[i].isNull())
            qunsetenv(variables[i]);
        else
            qputenv(variables[i], saved[i]);
    }

    QVERIFY(instance.claim()); // the calculator starts rather than waiting for a copy
#ifdef Q_OS_WIN
    const QString lockPath = QDir::toNativeSeparators(
        notAFolder.fileName() + QStringLiteral("/PREVINST_Corvane-no-lock-test-"));
    QVERIFY2(instance.uncheckedNote().contains(QStringLiteral("(the lock file ") + lockPath),
             qPrintable(instance.uncheckedNote()));
#else
    QCOMPARE(instance.uncheckedNote(),
             QStringLiteral("The calculator cannot check for another copy of itself (%1): "
                            "starting it again opens another window.")
                 .arg(why.arg(notAFolder.fileName() + QStringLiteral("/.cache"))));
#endif
}

// A lock in the private folder that is not the user's own file is never taken for a running
// copy; one that cannot even be removed (here a folder in its place) leaves the calculator
// starting without the check.
void SingleInstanceTest::foreignLockThatStaysDoesNotStopTheStart()
{
#ifdef Q_OS_WIN
    QSKIP("the user's own temporary folder holds only the user's files");
#else
    const QString lockName =
        QStringLiteral("PREVINST:Foreign-%1").arg(QCoreApplication::applicationPid());
    const QString lockPath = corvane::SingleInstance::lockFilePath(lockName);
    QVERIFY(QDir().mkpath(lockPath + QStringLiteral("/inside")));
    const auto removeFolder = qScopeGuard([&lockPath] { QDir(lockPath).removeRecursively(); });
    corvane::SingleInstance instance(lockName);
    QVERIFY(instance.claim());
    QVERIFY2(instance.uncheckedNote().startsWith(
                 QStringLiteral("The calculator cannot check for another copy of itself (the "
                                "lock file %1 is none of its own and cannot be removed: ")
                     .arg(lockPath)),
             qPrintable(instance.uncheckedNote()));
#endif
}

#ifdef Q_OS_LINUX
namespace {

// Another user's lock file and listener (corvane-planted-copy run as nobody) at the paths
// given; ready once both stand.
class PlantedCopy
{
public:
    PlantedCopy(const QString& lock, const QString& server)
    {
        m_process.start(QStringLiteral(CORVANE_AS_NOBODY),
                        {QStringLiteral(CORVANE_PLANTED_COPY), lock, server});
        m_ready = m_process.waitForReadyRead(20000) && m_process.readLine() == "ready\n";
    }
    ~PlantedCopy() { stop(m_process); }

    bool ready() const { return m_ready; }
    // Why it is not ready.
    QByteArray error() { return m_process.readAllStandardError(); }
    // The requests it received so far, one a line.
    QByteArray received()
    {
        m_process.waitForReadyRead(200);
        return m_process.readAllStandardOutput();
    }

private:
    QProcess m_process;
    bool m_ready = false;
};

void setMode(const QString& path, mode_t mode)
{
    QCOMPARE(chmod(QFile::encodeName(path).constData(), mode), 0);
}

} // namespace
#endif

void SingleInstanceTest::plantedLockAndListenerAreRefused_data()
{
    QTest::addColumn<bool>("inPrivateFolder");
    // Where the names were: in the temporary folder every user can write.
    QTest::newRow("shared temporary folder") << false;
    // In the private folder itself, open to others for a while.
    QTest::newRow("private folder") << true;
}

// Another user who leaves a lock and a listener where the calculator looks for its own neither
// keeps it from starting nor hears of the file it is asked to open.
void SingleInstanceTest::plantedLockAndListenerAreRefused()
{
#ifndef Q_OS_LINUX
    QSKIP("another user is played by nobody on Linux");
#else
    if (geteuid() != 0)
        QSKIP("only root can run a process as another user");
    QFETCH(bool, inPrivateFolder);
    QTemporaryDir folder;
    const ProgramCopy program(folder);
    const QString capture = folder.filePath(QStringLiteral("capture.log"));
    QVERIFY(QFile::copy(QStringLiteral(CORVANE_FIXTURES "/basic.log"), capture));
    // A temporary folder as /tmp is: anyone may make files in it.
    QTemporaryDir shared;
    setMode(shared.path(), 01777);
    const QString sharedName =
        shared.filePath(program.lockName().replace(u':', u'_') + QStringLiteral("-root"));
    const QString lock = inPrivateFolder ? corvane::SingleInstance::lockFilePath(program.lockName())
                                         : sharedName + QStringLiteral(".lock");
    const QString server =
        inPrivateFolder ? corvane::SingleInstance::serverName(program.lockName()) : sharedName;
    // Left by the row before, whose calculator was killed.
    QFile::remove(lock);
    QFile::remove(server);
    if (inPrivateFolder)
        setMode(m_runtime.path(), 0777);
    PlantedCopy planted(lock, server);
    setMode(m_runtime.path(), 0700);
    QVERIFY2(planted.ready(), planted.error().constData());

    QProcess calculator;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), shared.path());
    calculator.setProcessEnvironment(environment);
    calculator.start(program.path, {capture});
    QVERIFY(calculator.waitForStarted());
    // It runs as the first copy: it answers a later start itself.
    QTRY_VERIFY_WITH_TIMEOUT(program.answering() || calculator.state() != QProcess::Running, 20000);
    QCOMPARE(calculator.state(), QProcess::Running);
    QCOMPARE(planted.received(), QByteArray());
    stop(calculator);
#endif
}

// A later start hands its file only to a listener of the same user: one of anyone else's in
// the first copy's place is not told, and the start says the first copy does not answer.
void SingleInstanceTest::secondStartTalksOnlyToItsOwnUser()
{
#ifndef Q_OS_LINUX
    QSKIP("another user is played by nobody on Linux");
#else
    if (geteuid() != 0)
        QSKIP("only root can run a process as another user");
    const QString lockName =
        QStringLiteral("PREVINST:Talks-%1").arg(QCoreApplication::applicationPid());
    // This test holds the lock as a first copy would; another user listens in its place.
    QLockFile held(corvane::SingleInstance::lockFilePath(lockName));
    QVERIFY(held.tryLock(0));
    const QString server = corvane::SingleInstance::serverName(lockName);
    setMode(m_runtime.path(), 0777);
    PlantedCopy planted(m_runtime.path() + QStringLiteral("/planted.lock"), server);
    setMode(m_runtime.path(), 0700);
    QVERIFY2(planted.ready(), planted.error().constData());

    corvane::SingleInstance second(lockName);
    QVERIFY(!second.claim());
    QVERIFY(!second.openInFirst(QStringLiteral("/secret/capture.log"), 1000));
    QVERIFY(!second.activateFirst(500));
    QCOMPARE(planted.received(), QByteArray());
    QFile::remove(server);
#endif
}

namespace {

// The lock file as this process writes it when it holds the lock.
QByteArray lockOfThisProcess()
{
    QTemporaryDir folder;
    QLockFile lock(folder.filePath(QStringLiteral("probe.lock")));
    if (!lock.tryLock(0))
        return {};
    QFile file(lock.fileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void SingleInstanceTest::leftoverLockIsTakenOver_data()
{
    QTest::addColumn<QByteArray>("content");
    // A copy stopped between making its lock file and writing it, or a system stopped before
    // the file's bytes reached the disk.
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("unreadable") << QByteArray(8, '\0');
    // A killed copy's id, which the system gave to this start: seen under Wine after its
    // server was stopped, where the ids of a fresh server come in the same order every time.
    const QByteArray own = lockOfThisProcess();
    QVERIFY(own.startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\n'));
    QTest::newRow("this process's id") << own;
}

void SingleInstanceTest::leftoverLockIsTakenOver()
{
    QFETCH(QByteArray, content);
    const QString lockName =
        QStringLiteral("PREVINST:Leftover-%1").arg(QCoreApplication::applicationPid());
    QFile leftover(corvane::SingleInstance::lockFilePath(lockName));
    const auto removeLeftover = qScopeGuard([&leftover] { leftover.remove(); });
    QVERIFY(leftover.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(leftover.write(content), content.size());
    leftover.close();
    {
        corvane::SingleInstance instance(lockName);
        QVERIFY(instance.claim());
    }
    QVERIFY(!leftover.exists());
}

// What the takeover relies on: a lock file whose holder still runs (here one just made) cannot
// be removed, so a copy that finds the lock of another one starting is never taken for gone.
void SingleInstanceTest::heldLockIsNeverRemoved()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("held.lock"));
    QLockFile holder(path);
    QVERIFY(holder.tryLock(0));
    QLockFile other(path);
    QVERIFY(!other.removeStaleLockFile());
    QVERIFY(QFile::exists(path));
    QVERIFY(!other.tryLock(0));
}

QTEST_MAIN(SingleInstanceTest)
#include "SingleInstanceTest.moc"
