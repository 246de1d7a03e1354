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

class SingleInstanceTest : public QObject
{
    Q_OBJECT

private slots:
    void lockNameFromExecutable_data();
    void lockNameFromExecutable();
    void namesCarryTheUser();
    void secondStartActivatesFirstAndEnds();
    void secondProcessEndsWhileFirstRuns();
    void secondStartSaysWhenFirstDoesNotAnswer();
    void lockOfKilledProcessIsTakenOver();
    void lockThatCannotBeMadeDoesNotStopTheStart();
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

void SingleInstanceTest::namesCarryTheUser()
{
    const QString lock = corvane::SingleInstance::lockFilePath(QStringLiteral("PREVINST:Corvane"));
    const QString server = corvane::SingleInstance::serverName(QStringLiteral("PREVINST:Corvane"));
    QVERIFY(lock.startsWith(QDir::tempPath() + u'/'));
    QVERIFY(!QFileInfo(lock).fileName().contains(u':'));
    QVERIFY(server.startsWith(QStringLiteral("PREVINST_Corvane-")));
    QVERIFY(server.size() > QStringLiteral("PREVINST_Corvane-").size());
    QVERIFY(QFileInfo(lock).fileName().startsWith(server));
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

void SingleInstanceTest::lockThatCannotBeMadeDoesNotStopTheStart()
{
    // A temporary folder that is a file: the lock file cannot be created there.
    QTemporaryFile notAFolder;
    QVERIFY(notAFolder.open());
    // The variables the system's temporary folder comes from (Windows reads TMP, then TEMP).
#ifdef Q_OS_WIN
    const QList<const char*> variables = {"TMP", "TEMP"};
#else
    const QList<const char*> variables = {"TMPDIR"};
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

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Cannot create the lock file"));
    QVERIFY(instance.claim()); // the calculator starts rather than waiting for a copy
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
