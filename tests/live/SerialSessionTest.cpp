#include "SerialSession.h"
#include "../gui/ReadOnlyFolder.h"
#include "../gui/SmallFileSystem.h"
#include "CaptureReader.h"
#include "CaptureText.h"
#include "PluggedPort.h"
#include "PseudoTerminal.h"
#include "SessionLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

using namespace corvane;
using namespace corvane::live;

namespace {

const QByteArray header =
    "waf#  slot#     min     mid    max    low    mid    high    thickness   status";

// The prober's session in the pieces it prints, with the places the test looks at the results.
struct Piece
{
    QByteArray bytes;
    bool pauseAfter = false; // the port goes quiet after it
};

// The pauses are longer than the quiet time, but none follows a whole row: a CR LF split
// between two reads, and rows broken anywhere, leave the table arriving.
const QList<Piece> firstTable = {
    {"A14 debug monitor v2.3\r\n> map\r\nOptical Offset (to slot 1) 50\r\n", true},
    {header + "\r\n   1     1      900    1000   1100  ", true},
    {"  950   1050   1150     25.0     ok\r"},
    {"\n   2     2     1900    2000   2100   1950   2050   2150     25.0     ok\r\n   3    1",
     true},
    {"3    12900   13000  13100  12920  13020  13120     25.4     ok\r\n"},
};
const QByteArray firstTableEnd = "> status\r\n";
const QList<Piece> secondTable = {
    {"axis Z ok\rhome ok\nOptical Offset (to slot 1) 75\r\n" + header + "\r\n"},
    {"   1     1      900    1000   1100    910   1010   1110     25.2     ok\r\n"},
    {"   2    13    12900   13000  13100  12920  13020  13120     25.4     ok\r", true},
};

const ReaderState carried{-12, 0};

// Short for a quick test, long enough that a busy machine's stalls between two writes of the
// test do not pass for the prober's pauses.
constexpr int quietMs = 200;
constexpr int pauseMs = quietMs + 50;

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What Open Log makes of the log as it is on the disk now.
LoadResult readLog(const QString& path)
{
    const QByteArray bytes = fileBytes(path);
    return loadCapture(CaptureText::fromBytes(std::string_view(bytes.constData(), bytes.size())),
                       carried);
}

bool sameResult(const LoadResult& a, const LoadResult& b)
{
    if (a.outcome != b.outcome || a.headerLine != b.headerLine ||
        a.opticalOffset != b.opticalOffset || a.rows.size() != b.rows.size())
        return false;
    for (std::size_t i = 0; i < a.rows.size(); ++i) {
        if (a.rows[i].slot != b.rows[i].slot || a.rows[i].calc != b.rows[i].calc ||
            a.rows[i].meas != b.rows[i].meas || a.rows[i].thick != b.rows[i].thick)
            return false;
    }
    return true;
}

std::vector<std::int32_t> slotsOf(const LoadResult& result)
{
    std::vector<std::int32_t> numbers;
    for (const SlotRecord& row : result.rows)
        numbers.push_back(row.slot);
    return numbers;
}

// The files in a folder.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files);
}

} // namespace

class SerialSessionTest : public QObject
{
    Q_OBJECT

private:
    // A session on a fresh pseudo-terminal, connected, with a short quiet time.
    struct Connected
    {
        PseudoTerminal pty;
        QTemporaryDir logs;
        SerialSession session;
        QSignalSpy tables{&session, &SerialSession::tableChanged};
        QSignalSpy ended{&session, &SerialSession::ended};
        QSignalSpy received{&session, &SerialSession::received};
        QByteArray sent; // what the prober printed so far

        bool start()
        {
            session.setQuietTime(quietMs);
            return pty.ready() && session.start({pty.slavePath()}, logs.path(), carried);
        }
        void print(const QByteArray& bytes)
        {
            QVERIFY(pty.write(bytes));
            sent += bytes;
            QTRY_COMPARE(session.bytesReceived(), sent.size());
        }
        LiveUpdate lastUpdate() const { return tables.last().first().value<LiveUpdate>(); }
    };

private slots:
    void aScriptedSessionThroughThePort()
    {
        Connected c;
        QSignalSpy connected(&c.session, &SerialSession::connected);
        QVERIFY(c.start());
        QCOMPARE(connected.count(), 1);
        const QString log = c.session.logPath();
        QVERIFY(QFileInfo(log).fileName().contains(
            QRegularExpression(QStringLiteral("^capture-\\d{8}-\\d{6}\\.log$"))));

        // Nothing is sent on connect.
        QCOMPARE(c.pty.readSent(200), QByteArray());

        for (const Piece& piece : firstTable) {
            c.print(piece.bytes);
            if (piece.pauseAfter)
                QTest::qWait(pauseMs);
            QCOMPARE(c.tables.count(), 0);
            QCOMPARE(c.session.capture()->tableState(), &piece == &firstTable.front()
                                                            ? LiveTableState::NoTable
                                                            : LiveTableState::Arriving);
        }
        c.print(firstTableEnd);
        QTRY_COMPARE(c.tables.count(), 1);
        QCOMPARE(c.lastUpdate().change, TableChange::NewTable);
        QVERIFY(sameResult(*c.lastUpdate().result, readLog(log)));
        QCOMPARE(slotsOf(*c.session.capture()->lastComplete()),
                 (std::vector<std::int32_t>{1, 2, 13}));

        // The second table ends with a pause after its last row: it counts for now, and the
        // results are those of the log so far. Its "Optical" line, printed with its header,
        // never reaches the first table.
        for (const Piece& piece : secondTable) {
            c.print(piece.bytes);
            if (!piece.pauseAfter)
                QCOMPARE(c.session.capture()->lastComplete()->opticalOffset, 50);
        }
        QTRY_COMPARE(c.tables.count(), 2);
        QCOMPARE(c.lastUpdate().change, TableChange::NewTable);
        QCOMPARE(c.lastUpdate().result->opticalOffset, 75);
        QVERIFY(c.session.capture()->provisional());
        QVERIFY(sameResult(*c.lastUpdate().result, readLog(log)));
        // A third row under the same header extends it.
        c.print("\n   3    25    24900   25000  25100  24870  24970  25070     25.6     ok\r\n");
        QTRY_COMPARE(c.tables.count(), 3);
        QCOMPARE(c.lastUpdate().change, TableChange::ExtendedTable);
        QVERIFY(sameResult(*c.lastUpdate().result, readLog(log)));
        QCOMPARE(slotsOf(*c.lastUpdate().result), (std::vector<std::int32_t>{1, 13, 25}));

        // Chatter after it changes nothing.
        c.print("A14> ");
        QTest::qWait(pauseMs);
        QCOMPARE(c.tables.count(), 3);

        // Only what the user types is sent, exactly.
        QCOMPARE(c.pty.readSent(100), QByteArray());
        QCOMPARE(c.session.send("map\r"), 4);
        QCOMPARE(c.pty.readSent(1000), QByteArray("map\r"));

        c.session.stop();
        QCOMPARE(c.ended.count(), 1);
        QCOMPARE(c.ended.first().first().value<SerialSession::End>(),
                 SerialSession::End::Disconnected);
        QVERIFY(!c.session.isActive());
        QCOMPARE(fileBytes(log), c.sent);
        bool closed = false;
        c.pty.readSent(1000, &closed);
        QVERIFY(closed);
        // The results stay after the end.
        QCOMPARE(c.session.capture()->lastComplete()->rows.size(), std::size_t{3});
    }

    // An "Optical" line after the table, with no header after it: the end of the session makes
    // it the table's, as the log read as a file has it, and says so before it says the end.
    void theEndCountsAHeldOpticalLineForTheTable()
    {
        Connected c;
        QVERIFY(c.start());
        c.session.setQuietTime(60000); // no pause comes first
        QStringList order;
        connect(&c.session, &SerialSession::tableChanged, &c.session,
                [&order](const LiveUpdate& update) {
                    order << QString::number(update.result->opticalOffset);
                });
        connect(&c.session, &SerialSession::ended, &c.session,
                [&order] { order << QStringLiteral("ended"); });
        for (const Piece& piece : firstTable)
            c.print(piece.bytes);
        c.print(firstTableEnd + "Optical Offset (to slot 1) 80\r\n");
        QTRY_COMPARE(order, QStringList{QStringLiteral("50")});
        QCOMPARE(c.session.capture()->heldOptical()->value, 80);
        c.session.stop();
        QCOMPARE(order, (QStringList{QStringLiteral("50"), QStringLiteral("80"),
                                     QStringLiteral("ended")}));
        QCOMPARE(c.lastUpdate().change, TableChange::OpticalOffset);
        QVERIFY(sameResult(*c.session.capture()->lastComplete(), readLog(c.session.logPath())));
    }

    void thePortGoingAwayMidTableInterruptsTheSession()
    {
        Connected c;
        QSignalSpy interrupted(&c.session, &SerialSession::interrupted);
        QVERIFY(c.start());
        for (const Piece& piece : firstTable)
            c.print(piece.bytes);
        c.print(firstTableEnd);
        QTRY_COMPARE(c.tables.count(), 1);
        // The second table's header, a row and half of the next.
        c.print(secondTable.at(0).bytes + secondTable.at(1).bytes +
                secondTable.at(2).bytes.left(30));
        QTest::qWait(pauseMs);         // a pause does not complete a table while a row arrives
        QCOMPARE(c.tables.count(), 1); // and the "Optical" line before its header is its own

        c.pty.closeMaster();
        QTRY_COMPARE(interrupted.count(), 1);
        const QString message = interrupted.first().at(0).toString();
        QVERIFY2(message.contains(c.pty.slavePath()), qPrintable(message));
        QVERIFY(c.session.isActive());
        QVERIFY(c.session.isWaiting());
        QCOMPARE(c.session.send("x"), -1); // nothing goes anywhere while waiting
        QTest::qWait(pauseMs);
        QCOMPARE(interrupted.count(), 1); // once, however often the port reported its error
        QCOMPARE(c.ended.count(), 0);
        QCOMPARE(fileBytes(c.session.logPath()), c.sent);
        // The last complete table stays: the first, with its own offset; the "Optical" line
        // after it belongs to the table the port was lost in.
        QCOMPARE(c.session.capture()->tableState(), LiveTableState::Arriving);
        QCOMPARE(slotsOf(*c.session.capture()->lastComplete()),
                 (std::vector<std::int32_t>{1, 2, 13}));
        QCOMPARE(c.session.capture()->lastComplete()->opticalOffset, 50);
        // Waiting ends with Disconnect.
        c.session.stop();
        QCOMPARE(c.ended.count(), 1);
        QCOMPARE(c.ended.first().first().value<SerialSession::End>(),
                 SerialSession::End::Disconnected);
        QVERIFY(!c.session.isActive());
        QCOMPARE(fileBytes(c.session.logPath()), c.sent);
    }

    // The adapter pulled and plugged in again under the same name: the session opens it again
    // by itself, sends nothing, and writes what arrives into the next part's log. A row cut by
    // the loss never joins the bytes after it.
    void aLostPortIsOpenedAgainUnderItsName()
    {
        QTemporaryDir links;
        QTemporaryDir logs;
        PluggedPort port(links.filePath(QStringLiteral("ttyProber")));
        QVERIFY(port.pty().ready());
        SerialSession session;
        session.setQuietTime(quietMs);
        session.setRetryInterval(50);
        QSignalSpy interrupted(&session, &SerialSession::interrupted);
        QSignalSpy resumed(&session, &SerialSession::resumed);
        QSignalSpy tables(&session, &SerialSession::tableChanged);
        QVERIFY(session.start({port.path()}, logs.path(), carried));
        QByteArray before;
        for (const Piece& piece : firstTable)
            before += piece.bytes;
        before += firstTableEnd + header + "\r\n   1     1      900    1000";
        QVERIFY(port.pty().write(before));
        QTRY_COMPARE(session.bytesReceived(), before.size());
        QCOMPARE(tables.count(), 1);
        const QString firstLog = session.logPath();

        port.pull();
        QTRY_COMPARE(interrupted.count(), 1);
        QTest::qWait(4 * quietMs); // no pause completes the cut table while the port is away
        QVERIFY(port.plugIn());
        QTRY_COMPARE(resumed.count(), 1);
        QVERIFY(!session.isWaiting());
        const QString secondLog = session.logPath();
        QCOMPARE(QFileInfo(secondLog).fileName(),
                 QFileInfo(firstLog).completeBaseName() + QStringLiteral("-2.log"));
        QCOMPARE(resumed.first().at(0).toString(), secondLog);
        QCOMPARE(session.logPath(0), firstLog);
        QCOMPARE(session.logPath(1), secondLog);
        QCOMPARE(port.pty().readSent(200), QByteArray()); // nothing is sent on reconnect

        // The rest of the cut row and a prompt: nothing joins the row before the gap.
        const QByteArray rest =
            "    950   1050   1150     25.0     ok\r\n   2     2     1900    2000   2100   1950   "
            "2050   2150     25.0     ok\r\n> ";
        QVERIFY(port.pty().write(rest));
        QTRY_COMPARE(session.bytesReceived(), before.size() + rest.size());
        QTest::qWait(pauseMs);
        QCOMPARE(tables.count(), 1);
        QCOMPARE(slotsOf(*session.capture()->lastComplete()),
                 (std::vector<std::int32_t>{1, 2, 13}));
        // A table of the new part: shown with no key pressed, read from the new log.
        const QByteArray after = "\r\nOptical Offset (to slot 1) 75\r\n" + header +
                                 "\r\n   1     1      900    1000   1100    910   1010   1110     "
                                 "25.2     ok\r\n> ";
        QVERIFY(port.pty().write(after));
        QTRY_COMPARE(tables.count(), 2);
        QCOMPARE(session.capture()->lastComplete()->opticalOffset, 75);
        QCOMPARE(session.capture()->shownPart(), 1u);
        QVERIFY(sameResult(*session.capture()->lastComplete(), readLog(secondLog)));
        session.stop();
        QCOMPARE(fileBytes(firstLog), before);
        QCOMPARE(fileBytes(secondLog), rest + after);
        QCOMPARE(filesIn(logs.path()).size(), 2);
    }

    // Two adapters: the session opens the one it lost, found by its serial number under
    // another name, never the other one that now has the old name.
    void theSameAdapterIsFoundByItsSerialNumber()
    {
        QTemporaryDir links;
        QTemporaryDir logs;
        const QString oldName = links.filePath(QStringLiteral("ttyUSB0"));
        const QString newName = links.filePath(QStringLiteral("ttyUSB1"));
        auto lost = std::make_unique<PluggedPort>(oldName);
        QVERIFY(lost->pty().ready());
        QList<PortIdentity> listed = {{oldName, QStringLiteral("A1")}};
        SerialSession session;
        session.setPortList([&listed] { return listed; });
        session.setRetryInterval(50);
        QSignalSpy interrupted(&session, &SerialSession::interrupted);
        QSignalSpy resumed(&session, &SerialSession::resumed);
        QVERIFY(session.start({oldName}, logs.path(), carried));
        QCOMPARE(session.adapterSerialNumber(), QStringLiteral("A1"));
        lost.reset(); // pulled
        listed.clear();
        QTRY_COMPARE(interrupted.count(), 1);

        // Another adapter comes up under the old name: it is not opened.
        PluggedPort other(oldName);
        QVERIFY(other.pty().ready());
        listed = {{oldName, QStringLiteral("B2")}};
        QVERIFY(other.pty().write("not ours\r\n"));
        QTest::qWait(300);
        QVERIFY(session.isWaiting());
        QCOMPARE(session.bytesReceived(), 0);

        // The lost one under another name: opened, with the same settings.
        PluggedPort back(newName);
        QVERIFY(back.pty().ready());
        listed = {{oldName, QStringLiteral("B2")}, {newName, QStringLiteral("A1")}};
        QTRY_COMPARE(resumed.count(), 1);
        QCOMPARE(session.settings().portName, newName);
        QCOMPARE(session.settings().baudRate, 9600);
        QVERIFY(back.pty().write("ours\r\n"));
        QTRY_COMPARE(session.bytesReceived(), 6);
        QCOMPARE(back.pty().readSent(100), QByteArray());
        session.stop();
        QCOMPARE(fileBytes(session.logPath()), QByteArray("ours\r\n"));
    }

    // The port is back but refuses access (another program holds it, its permissions are not
    // set yet): the session tries again until it opens.
    void aPortBackThatRefusesAccessIsTriedAgain()
    {
        QTemporaryDir links;
        QTemporaryDir logs;
        PluggedPort port(links.filePath(QStringLiteral("ttyProber")));
        SerialSession session;
        session.setRetryInterval(50);
        QSignalSpy interrupted(&session, &SerialSession::interrupted);
        QSignalSpy retried(&session, &SerialSession::retryFailed);
        QSignalSpy resumed(&session, &SerialSession::resumed);
        QVERIFY(session.start({port.path()}, logs.path(), carried));
        port.pull();
        QTRY_COMPARE(interrupted.count(), 1);
        QVERIFY(port.plugIn());
        // Another program has it first.
        auto holder = std::make_unique<SerialSession>();
        QTemporaryDir holderLogs;
        QVERIFY(holder->start({port.path()}, holderLogs.path(), carried));
        QTRY_COMPARE(session.retryFault(), PortFault::InUse);
        const qsizetype said = retried.count();
        QTest::qWait(200);
        QVERIFY(session.isWaiting());
        QCOMPARE(retried.count(), said); // said once, tried again and again
        holder.reset();
        QTRY_COMPARE(resumed.count(), 1);
        QCOMPARE(session.retryFault(), PortFault::None);
        QVERIFY(port.pty().write("back\r\n"));
        QTRY_COMPARE(fileBytes(session.logPath()), QByteArray("back\r\n"));
    }

    // An adapter for which the system reported no serial number is known by its port's name
    // alone: an adapter that reports one under that name is another.
    void withoutASerialNumberOnlyTheNameTells()
    {
        const QList<PortIdentity> ports = {{QStringLiteral("ttyUSB0"), QStringLiteral("B2")},
                                           {QStringLiteral("ttyUSB1"), QString()}};
        QCOMPARE(findSameAdapter(ports, QStringLiteral("/dev/ttyUSB1"), QString()),
                 std::optional<QString>(QStringLiteral("/dev/ttyUSB1")));
        QCOMPARE(findSameAdapter(ports, QStringLiteral("/dev/ttyUSB0"), QString()), std::nullopt);
        QCOMPARE(findSameAdapter(ports, QStringLiteral("ttyUSB0"), QStringLiteral("A1")),
                 std::nullopt);
        QCOMPARE(findSameAdapter(ports, QStringLiteral("ttyUSB9"), QStringLiteral("B2")),
                 std::optional<QString>(QStringLiteral("ttyUSB0")));
    }

    // The log's folder is gone when the port comes back: the session cannot go on without its
    // log and ends, saying so, without reading the port.
    void aFolderGoneWhenThePortComesBackEndsTheSession()
    {
        QTemporaryDir links;
        QTemporaryDir base;
        const QString logs = base.filePath(QStringLiteral("logs"));
        QVERIFY(QDir().mkpath(logs));
        PluggedPort port(links.filePath(QStringLiteral("ttyProber")));
        SerialSession session;
        session.setRetryInterval(50);
        QSignalSpy interrupted(&session, &SerialSession::interrupted);
        QSignalSpy ended(&session, &SerialSession::ended);
        QVERIFY(session.start({port.path()}, logs, carried));
        port.pull();
        QTRY_COMPARE(interrupted.count(), 1);
        QVERIFY(QDir(logs).removeRecursively());
        QVERIFY(port.plugIn());
        QTRY_COMPARE(ended.count(), 1);
        QCOMPARE(ended.first().first().value<SerialSession::End>(), SerialSession::End::LogFailed);
        const QString message = ended.first().at(1).toString();
        QVERIFY2(message.contains(QStringLiteral("Cannot create a session log in the folder")) &&
                     message.contains(QStringLiteral("choose another folder in Connect")),
                 qPrintable(message));
        QVERIFY(!session.isActive());
        QCOMPARE(port.pty().readSent(100), QByteArray());
    }

    void aLogFolderThatTakesNoFileStopsTheStart_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing folder") << "missing";
        QTest::newRow("a file, not a folder") << "file";
        QTest::newRow("read-only folder") << "read-only";
    }
    void aLogFolderThatTakesNoFileStopsTheStart()
    {
        QFETCH(QString, kind);
        PseudoTerminal pty;
        QVERIFY(pty.ready());
        QTemporaryDir temporary;
        corvane::ui::ReadOnlyFolder readOnly;
        QString folder = temporary.filePath(QStringLiteral("no-such-folder"));
        if (kind == QLatin1String("file")) {
            folder = temporary.filePath(QStringLiteral("a-file"));
            QFile file(folder);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (kind == QLatin1String("read-only")) {
            if (!readOnly.whyNone().isEmpty())
                QSKIP(qPrintable(readOnly.whyNone()));
            folder = readOnly.path();
        }
        SerialSession session;
        QSignalSpy connected(&session, &SerialSession::connected);
        QVERIFY(!session.start({pty.slavePath()}, folder, carried));
        QVERIFY(session.failure().logFolder);
        QVERIFY2(session.failure().message.contains(QDir::toNativeSeparators(folder)),
                 qPrintable(session.failure().message));
        QVERIFY(!session.isActive());
        QCOMPARE(connected.count(), 0);
    }

    void aPortThatDoesNotExist()
    {
        QTemporaryDir logs;
        SerialSession session;
        QVERIFY(!session.start({QStringLiteral("/dev/ttyCorvaneNone")}, logs.path(), carried));
        QCOMPARE(session.failure().portFault, PortFault::Missing);
        QVERIFY(!session.failure().logFolder);
        QVERIFY(session.failure().message.contains(QStringLiteral("/dev/ttyCorvaneNone")));
        // No empty log is left behind.
        QCOMPARE(filesIn(logs.path()), QStringList());
    }

    void aPortInUseByAnotherProgram()
    {
        Connected first;
        QVERIFY(first.start());
        QTemporaryDir logs;
        SerialSession second;
        QVERIFY(!second.start({first.pty.slavePath()}, logs.path(), carried));
        QCOMPARE(second.failure().portFault, PortFault::InUse);
        QCOMPARE(second.failure().message,
                 first.pty.slavePath() +
                     QStringLiteral(" is in use by another program. Close it there first."));
        QCOMPARE(filesIn(logs.path()), QStringList());
        QVERIFY(first.session.isActive());
    }

    // What the permissions of the device call for: the group to join only when joining it
    // would let the user in. The pseudo-terminal's group is whatever the system gives it.
    void aPortWithoutPermission_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("ownedByNobody");
        QTest::addColumn<QString>("advice");
        QTest::newRow("a group nobody lacks") << 0660 << false << "Join that group";
        QTest::newRow("mode 000") << 0000 << false << "let no one read and write it";
        QTest::newRow("its owner only")
            << 0600 << false << "let neither you nor its group read and write it";
        QTest::newRow("nobody's own, mode 000") << 0000 << true << "chmod u+rw";
    }

    void aPortWithoutPermission()
    {
        QFETCH(int, mode);
        QFETCH(bool, ownedByNobody);
        QFETCH(QString, advice);
        // Root may open any device: the attempt runs in a copy of this program as "nobody".
        if (::geteuid() != 0)
            QSKIP("needs root to become nobody");
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody)
            QSKIP("no user nobody");
        const uid_t uid = nobody->pw_uid;
        const gid_t gid = nobody->pw_gid;
        PseudoTerminal pty;
        QVERIFY(pty.ready());
        const QByteArray device = QFile::encodeName(pty.slavePath());
        QCOMPARE(::chmod(device.constData(), static_cast<mode_t>(mode)), 0);
        if (ownedByNobody)
            QCOMPARE(::chown(device.constData(), uid, static_cast<gid_t>(-1)), 0);
        QTemporaryDir logs;
        QVERIFY(QFile::setPermissions(logs.path(), QFileDevice::Permissions(0x7777)));

        QProcess child;
        child.setChildProcessModifier([uid, gid] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                ::_exit(99);
        });
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--open-port"), pty.slavePath(), logs.path()});
        QVERIFY(child.waitForFinished(20000));
        QCOMPARE(child.exitCode(), 0);
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        QVERIFY2(out.startsWith(QStringLiteral("NoPermission You may not open ") + pty.slavePath() +
                                u':'),
                 qPrintable(out));
        QVERIFY2(out.contains(advice), qPrintable(out));
        const QString group =
            QString::fromLocal8Bit(::getgrgid(QFileInfo(pty.slavePath()).groupId())->gr_name);
        QVERIFY2(out.contains(QStringLiteral("\"%1\"").arg(group)) || ownedByNobody,
                 qPrintable(out));
        QCOMPARE(out.contains(QStringLiteral("usermod")),
                 advice == QLatin1String("Join that group"));
        QCOMPARE(filesIn(logs.path()), QStringList());
    }

    void aFullDiskClosesThePortAndKeepsTheLog()
    {
        Connected c;
        QVERIFY(c.start());
        c.print(firstTable.at(0).bytes);
        // Files may grow no further than 20 more bytes: the next write fails as on a full disk.
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        ::getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        small.rlim_cur = static_cast<rlim_t>(c.sent.size() + 20);
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        QVERIFY(c.pty.write(firstTable.at(1).bytes));
        QTRY_COMPARE(c.ended.count(), 1);
        ::setrlimit(RLIMIT_FSIZE, &old);
        ::signal(SIGXFSZ, SIG_DFL);

        QCOMPARE(c.ended.first().first().value<SerialSession::End>(),
                 SerialSession::End::LogFailed);
        QVERIFY(!c.session.isActive());
        const QByteArray kept = c.sent + firstTable.at(1).bytes.left(20);
        QCOMPARE(fileBytes(c.session.logPath()), kept);
        // The capture holds what the log holds, no more.
        QCOMPARE(c.session.capture()->text().size(), std::size_t(kept.size()));
    }

    void aLogDeletedDuringTheSessionIsSaid()
    {
        Connected c;
        QVERIFY(c.start());
        c.print(firstTable.at(0).bytes);
        const QString log = c.session.logPath();
        // Someone removes the log folder: the system still takes writes into the deleted file,
        // but none of them will be on the disk.
        QVERIFY(QDir(c.logs.path()).removeRecursively());
        QVERIFY(c.pty.write(firstTable.at(1).bytes));
        QTRY_COMPARE_WITH_TIMEOUT(c.ended.count(), 1, 5000);
        QCOMPARE(c.ended.first().first().value<SerialSession::End>(),
                 SerialSession::End::LogFailed);
        const QString message = c.ended.first().at(1).toString();
        QVERIFY2(message.contains(QDir::toNativeSeparators(log)), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("deleted")), qPrintable(message));
        QVERIFY(!c.session.isActive());
    }

    void aLogThatCannotReachTheDiskWhenThePortGoesIsSaid()
    {
        // The log on a file system whose disk fills up under it: what is written waits in the
        // system's cache, and only putting it on the disk fails, as on a stick pulled out.
        // That disk is a file on a small tmpfs, mounted through a loop device.
        const QStringList sbin = {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")};
        const QString mkfs = QStandardPaths::findExecutable(QStringLiteral("mkfs.ext4"), sbin);
        if (mkfs.isEmpty())
            QSKIP("no mkfs.ext4");
        QTemporaryDir temporary;
        const QString back = temporary.filePath(QStringLiteral("disk"));
        const QString logs = temporary.filePath(QStringLiteral("logs"));
        QVERIFY(QDir().mkpath(back) && QDir().mkpath(logs));
        corvane::ui::SmallFileSystem disk(back, 8 << 20, 16);
        if (!disk.whyNone().isEmpty())
            QSKIP(qPrintable(disk.whyNone()));
        const QString image = back + QStringLiteral("/disk.img");
        QFile sparse(image);
        QVERIFY(sparse.open(QIODevice::WriteOnly) && sparse.resize(32 << 20));
        sparse.close();
        QCOMPARE(QProcess::execute(mkfs, {QStringLiteral("-q"), QStringLiteral("-O"),
                                          QStringLiteral("^has_journal"), image}),
                 0);
        if (QProcess::execute(QStringLiteral("mount"),
                              {QStringLiteral("-o"), QStringLiteral("loop"), image, logs}) != 0)
            QSKIP("cannot mount a disk image through a loop device");
        const auto unmount =
            qScopeGuard([&logs] { ::umount2(QFile::encodeName(logs).constData(), MNT_DETACH); });

        PseudoTerminal pty;
        QVERIFY(pty.ready());
        SerialSession session;
        QSignalSpy ended(&session, &SerialSession::ended);
        session.setQuietTime(quietMs);
        QVERIFY(session.start({pty.slavePath()}, logs, carried));
        const QByteArray sent = firstTable.at(0).bytes + firstTable.at(1).bytes;
        QVERIFY(pty.write(sent));
        QTRY_COMPARE(session.bytesReceived(), sent.size());
        QVERIFY(disk.fillSpace());
        pty.closeMaster(); // the adapter goes with the disk
        QTRY_COMPARE(ended.count(), 1);
        const QString message = ended.first().at(1).toString();
        QVERIFY2(message.contains(QStringLiteral("Cannot write the session log")),
                 qPrintable(message));
        QVERIFY2(!message.contains(QStringLiteral("keeps every byte")), qPrintable(message));
    }

    void aSecondLogInTheSameSecondGetsANameOfItsOwn()
    {
        QTemporaryDir logs;
        const QDateTime start(QDate(2026, 3, 4), QTime(5, 6, 7));
        QFile existing(QDir(logs.path()).filePath(QStringLiteral("capture-20260304-050607.log")));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("someone else's");
        existing.close();

        SessionLog first;
        SessionLog second;
        QVERIFY(first.create(logs.path(), start));
        QVERIFY(second.create(logs.path(), start));
        QCOMPARE(QFileInfo(first.path()).fileName(),
                 QStringLiteral("capture-20260304-050607-2.log"));
        QCOMPARE(QFileInfo(second.path()).fileName(),
                 QStringLiteral("capture-20260304-050607-3.log"));
        QCOMPARE(fileBytes(existing.fileName()), QByteArray("someone else's"));
    }

    // The parts of a session after its port came back are named after its first log, in
    // order; a name taken by another file is skipped, never written to.
    void thePartsOfASessionAreNamedAfterItsFirstLog()
    {
        QTemporaryDir logs;
        SessionLog first;
        QVERIFY(first.create(logs.path(), QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7))));
        QFile taken(QDir(logs.path()).filePath(QStringLiteral("capture-20260304-050607-3.log")));
        QVERIFY(taken.open(QIODevice::WriteOnly));
        taken.close();
        SessionLog part;
        QCOMPARE(part.createPart(first.path(), 2), 2);
        QCOMPARE(QFileInfo(part.path()).fileName(),
                 QStringLiteral("capture-20260304-050607-2.log"));
        QCOMPARE(part.createPart(first.path(), 3), 4);
        QCOMPARE(QFileInfo(part.path()).fileName(),
                 QStringLiteral("capture-20260304-050607-4.log"));
        QCOMPARE(part.createPart(logs.filePath(QStringLiteral("gone/capture-x.log")), 2), 0);
        QVERIFY2(part.errorText().contains(QStringLiteral("Cannot create a session log")),
                 qPrintable(part.errorText()));
    }
};

// The attempt of aPortWithoutPermission, run as another user: prints the fault and message.
static int openPortOnce(const QString& port, const QString& folder)
{
    SerialSession session;
    if (session.start({port}, folder, carried)) {
        std::puts("opened");
        return 0;
    }
    const char* fault =
        session.failure().portFault == PortFault::NoPermission ? "NoPermission" : "Other";
    std::printf("%s %s\n", fault, qPrintable(session.failure().message));
    return 0;
}

int main(int argc, char** argv)
{
    const bool openPort = argc == 4 && qstrcmp(argv[1], "--open-port") == 0;
    if (!openPort)
        corvane::ui::enterPrivateMounts(); // before any thread starts
    QCoreApplication app(argc, argv);
    if (openPort)
        return openPortOnce(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    SerialSessionTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "SerialSessionTest.moc"
