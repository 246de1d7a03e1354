// The window when the port of a session goes away and comes back: the strip says so and waits,
// the table shown stays until the next one completes, nothing joins bytes across the gap, the
// logs are parts of one session, and nothing is sent to the port. Linux only: a pseudo-terminal
// behind a link stands in for the adapter pulled and plugged in again.
#include "LiveHarness.h"
#include "RecordKeys.h"

#include "../live/PluggedPort.h"

#include <QDir>

using namespace corvane::ui;
using corvane::live::PluggedPort;

namespace {

const QByteArray firstRun = "Optical Offset (to slot 1) 120\r\n" + basicTable() + "> \r\n";
const QByteArray secondRun = "\r\nOptical Offset (to slot 1) 100\r\n" + basicTable() + "> ";

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A session in a window on a port that the test pulls and plugs in again.
struct Replugged
{
    LiveHarness l;
    QTemporaryDir links;
    PluggedPort port{links.filePath(QStringLiteral("ttyProber"))};

    bool connect()
    {
        ConnectSettings s = l.settings();
        s.portName = port.path();
        if (!port.plugged() || !port.pty().ready() || !l.connect(s))
            return false;
        l.session()->setRetryInterval(50);
        return true;
    }
    // The session's logs in the order of their names (the first, "-2", "-3"...).
    QStringList logs() const
    {
        QStringList names = QDir(l.logs.path()).entryList({QStringLiteral("capture-*")});
        std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
            return a.size() != b.size() ? a.size() < b.size() : a < b;
        });
        return names;
    }
    QByteArray logBytes(int index) const
    {
        return fileBytes(QDir(l.logs.path()).filePath(logs().value(index)));
    }
    QPushButton* stopWaiting() const { return part<QPushButton>(*l.w, "btnStopWaiting"); }
    // Pulls the port and waits until the window says it waits for it.
    bool pull()
    {
        port.pull();
        return QTest::qWaitFor([this] { return l.session()->isWaiting(); }, 5000) &&
               QTest::qWaitFor([this] { return l.strip().contains(QStringLiteral("Waiting")); });
    }
};

} // namespace

class LiveReconnectTest : public QObject
{
    Q_OBJECT

private slots:
    void theNextTableAfterTheGapIsShown_data();
    void theNextTableAfterTheGapIsShown();
    void waitingEnds_data();
    void waitingEnds();
    void windowClosedWhileWaiting();
    void connectToAnotherPortWhileWaiting();
    void recordAfterTheEndNamesTheLogBeforeTheGap();
};

void LiveReconnectTest::theNextTableAfterTheGapIsShown_data()
{
    QTest::addColumn<QByteArray>("cut"); // what arrived of a table when the port was lost
    QTest::newRow("between two tables") << QByteArray();
    QTest::newRow("inside a row") << basicTable().left(150);
}

void LiveReconnectTest::theNextTableAfterTheGapIsShown()
{
    QFETCH(QByteArray, cut);
    Replugged r;
    QVERIFY(r.connect());
    QVERIFY(r.port.pty().write(firstRun + cut));
    QTRY_COMPARE(r.l.newValue(), QStringLiteral("123"));
    QTRY_COMPARE(r.l.log(), firstRun + cut);

    QVERIFY(r.pull());
    const QString strip = r.l.strip();
    QVERIFY2(strip.contains(QStringLiteral("The port %1 was lost").arg(r.port.path())),
             qPrintable(strip));
    QVERIFY2(strip.contains(QStringLiteral("Keys typed now are not sent")), qPrintable(strip));
    QCOMPARE(strip.contains(QStringLiteral("cut by the loss")), !cut.isEmpty());
    QVERIFY(!strip.contains(QStringLiteral("is arriving")));
    QVERIFY(!r.stopWaiting()->isHidden());
    QCOMPARE(part<QPushButton>(*r.l.w, "btnConnect")->text(), QStringLiteral("Disco&nnect"));
    // Keys typed while waiting go nowhere, not even later.
    CaptureView* view = mmoOrig(*r.l.w);
    view->setFocus();
    QTest::keyClicks(view, QStringLiteral("map"));
    QTest::keyClick(view, Qt::Key_Return);
    QTest::qWait(5 * quietMs); // no pause completes a cut table while the port is away
    QCOMPARE(r.l.newValue(), QStringLiteral("123"));
    QCOMPARE(r.l.rows(), 3);

    QVERIFY(r.port.plugIn());
    QTRY_VERIFY_WITH_TIMEOUT(r.l.strip().contains(QStringLiteral("The session was interrupted at")),
                             5000);
    QVERIFY(r.stopWaiting()->isHidden());
    QCOMPARE(r.port.pty().readSent(200), QByteArray()); // nothing is sent on reconnect
    // The rest of the cut table: no row of it, and no number from it.
    const QByteArray rest = cut.isEmpty() ? QByteArray() : basicTable().mid(cut.size()) + "> ";
    QVERIFY(r.port.pty().write(rest));
    QTest::qWait(5 * quietMs);
    QCOMPARE(r.l.newValue(), QStringLiteral("123"));
    // The next table shows with no key pressed.
    QVERIFY(r.port.pty().write(secondRun));
    QTRY_COMPARE(r.l.newValue(), QStringLiteral("103"));
    QCOMPARE(lblOptOffset(*r.l.w)->text(), QStringLiteral("100"));
    QCOMPARE(r.port.pty().readSent(200), QByteArray());

    // The record names the log the table came from, the second part.
    QCOMPARE(r.logs().size(), 2);
    const QString second = QDir::toNativeSeparators(QDir(r.l.logs.path()).filePath(r.logs()[1]));
    QCOMPARE(QFileInfo(second).fileName(),
             QFileInfo(r.logs()[0]).completeBaseName() + QStringLiteral("-2.log"));
    const QString record = r.l.h.folder.filePath(QStringLiteral("record.txt"));
    saveWithKeys(r.l.h, {record, RecordFormat::Text});
    const QStringList lines = recordText(record).split(u'\n');
    QVERIFY2(lines.contains(QStringLiteral("Capture file: ") + second),
             qPrintable(lines.join(u'\n')));

    // Together the logs hold every byte received, in order, each its own side of the gap.
    QVERIFY(r.l.endSession());
    QCOMPARE(r.logBytes(0), firstRun + cut);
    QCOMPARE(r.logBytes(1), rest + secondRun);
    QCOMPARE(r.l.newValue(), QStringLiteral("103"));
    QVERIFY(r.l.h.errors.isEmpty());
}

void LiveReconnectTest::waitingEnds_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("Stop waiting") << "btnStopWaiting";
    QTest::newRow("Disconnect") << "btnConnect";
}

// Disconnect (or the strip's button) while waiting ends the session: the table stays, and the
// port that comes back later is left alone.
void LiveReconnectTest::waitingEnds()
{
    QFETCH(QString, button);
    Replugged r;
    QVERIFY(r.connect());
    QVERIFY(r.port.pty().write(firstRun));
    QTRY_COMPARE(r.l.newValue(), QStringLiteral("123"));
    QVERIFY(r.pull());
    QTest::mouseClick(part<QPushButton>(*r.l.w, qPrintable(button)), Qt::LeftButton);
    QVERIFY(!r.l.session()->isActive());
    QVERIFY2(r.l.strip().contains(QStringLiteral("The session has ended")),
             qPrintable(r.l.strip()));
    QVERIFY(r.stopWaiting()->isHidden());
    QCOMPARE(part<QPushButton>(*r.l.w, "btnConnect")->text(), QStringLiteral("Co&nnect..."));
    QCOMPARE(r.l.newValue(), QStringLiteral("123"));

    QVERIFY(r.port.plugIn());
    QVERIFY(r.port.pty().write(secondRun));
    QTest::qWait(300);
    QVERIFY(!r.l.session()->isActive());
    QCOMPARE(r.l.newValue(), QStringLiteral("123"));
    QCOMPARE(r.logs().size(), 1);
    QCOMPARE(r.logBytes(0), firstRun);
    QVERIFY(r.l.h.errors.isEmpty());
}

// The window closed while waiting: the log keeps what came, and nothing waits on.
void LiveReconnectTest::windowClosedWhileWaiting()
{
    Replugged r;
    QVERIFY(r.connect());
    QVERIFY(r.port.pty().write(firstRun));
    QTRY_COMPARE(r.l.log(), firstRun);
    QVERIFY(r.pull());
    r.l.h.exit();
    QVERIFY(r.port.plugIn());
    QVERIFY(r.port.pty().write(secondRun));
    QTest::qWait(300);
    QCOMPARE(r.logs().size(), 1);
    QCOMPARE(r.logBytes(0), firstRun);
    QCOMPARE(r.port.pty().readSent(100), QByteArray());
    QVERIFY(r.l.h.errors.isEmpty());
}

// Connect to another port (from the command line) while waiting: the session ends first, as
// the user agrees, and the lost port coming back later is left alone.
void LiveReconnectTest::connectToAnotherPortWhileWaiting()
{
    Replugged r;
    QVERIFY(r.connect());
    QVERIFY(r.port.pty().write(firstRun));
    QTRY_COMPARE(r.l.newValue(), QStringLiteral("123"));
    QVERIFY(r.pull());
    corvane::live::PseudoTerminal another;
    QVERIFY(another.ready());
    r.l.w->connectToPort(another.slavePath(), 0);
    QCOMPARE(r.l.questions.size(), 1);
    QVERIFY(r.l.session()->isActive());
    QVERIFY(!r.l.session()->isWaiting());
    QCOMPARE(r.l.session()->settings().portName, another.slavePath());
    QVERIFY(r.port.plugIn());
    QVERIFY(another.write("other\r\n"));
    QTRY_COMPARE(r.l.session()->bytesReceived(), 7);
    QCOMPARE(r.l.session()->settings().portName, another.slavePath());
    QVERIFY(r.l.endSession());
    QCOMPARE(r.logs().size(), 2); // the lost session's log, and the new session's
    QCOMPARE(r.logBytes(0) + r.logBytes(1), firstRun + "other\r\n");
    QVERIFY(r.l.h.errors.isEmpty());
}

// The session ends after the gap with no table in its last part: a record still names the log
// the table shown came from, the one before the gap, and the window shows the last log.
void LiveReconnectTest::recordAfterTheEndNamesTheLogBeforeTheGap()
{
    Replugged r;
    QVERIFY(r.connect());
    QVERIFY(r.port.pty().write(firstRun));
    QTRY_COMPARE(r.l.newValue(), QStringLiteral("123"));
    QVERIFY(r.pull());
    QVERIFY(r.port.plugIn());
    QTRY_VERIFY_WITH_TIMEOUT(!r.l.session()->isWaiting(), 5000);
    QVERIFY(r.port.pty().write("> idle\r\n"));
    QTRY_COMPARE(r.l.session()->bytesReceived(), firstRun.size() + 8);
    QVERIFY(r.l.endSession());
    QCOMPARE(r.l.newValue(), QStringLiteral("123"));
    QCOMPARE(r.logs().size(), 2);
    QCOMPARE(r.logBytes(1), QByteArray("> idle\r\n"));
    const QString first = QDir::toNativeSeparators(QDir(r.l.logs.path()).filePath(r.logs()[0]));
    const QString record = r.l.h.folder.filePath(QStringLiteral("record.txt"));
    saveWithKeys(r.l.h, {record, RecordFormat::Text});
    const QStringList lines = recordText(record).split(u'\n');
    QVERIFY2(lines.contains(QStringLiteral("Capture file: ") + first),
             qPrintable(lines.join(u'\n')));
    QVERIFY(r.l.h.errors.isEmpty());
}

QTEST_MAIN(LiveReconnectTest)
#include "LiveReconnectTest.moc"
