// The owner of what the window shows, fed as the window and the session feed it: where the
// optical offset comes from across captures and sessions, the state of the table shown, the
// bytes a record names after a session, and one change signal per change.
#include "ShownCapture.h"

#include "CaptureText.h"
#include "Data.h"
#include "GrowingCaptureText.h"

#include <QSignalSpy>
#include <QTest>

using corvane::LoadOutcome;
using corvane::LoadResult;
using corvane::OpticalSource;
using corvane::SessionView;
using corvane::ShownCapture;
using corvane::ShownSource;
using corvane::ShownState;

namespace {

// The reader's result for a table on line 4 (none for NoData), its offset read from line 2
// of the capture, or carried over.
LoadResult table(LoadOutcome outcome, bool opticalLine)
{
    LoadResult r;
    r.outcome = outcome;
    r.headerLine = outcome == LoadOutcome::NoData ? 0 : 4;
    if (opticalLine) {
        r.opticalSource = OpticalSource::ThisCapture;
        r.opticalLine = 2;
        r.opticalOffset = 120;
    }
    if (outcome == LoadOutcome::Failed) {
        r.error = corvane::UserFacingError("'2O05' is not a valid integer value");
        if (!opticalLine)
            r.headerLine = 0; // the "Optical" line failed first
    }
    return r;
}

ShownSource file(const QString& name)
{
    return ShownSource::file(name, std::make_shared<const corvane::CaptureText>(), std::nullopt);
}

struct Session
{
    std::shared_ptr<corvane::GrowingCaptureText> text =
        std::make_shared<corvane::GrowingCaptureText>(4096);
    QString log = QStringLiteral("/logs/capture-1.log");

    SessionView view(std::optional<LoadResult> shown = std::nullopt, std::size_t bytes = 0) const
    {
        SessionView v;
        v.logPath = log;
        v.text = text;
        v.table = std::move(shown);
        v.shownBytes = bytes;
        return v;
    }
};

} // namespace

class ShownCaptureTest : public QObject
{
    Q_OBJECT

private slots:
    void opticalOffsetSourceFollowsTheCaptures();
    void opticalOffsetSourceFollowsASession();
    void stateOfTheTableShown();
    void endedSessionNamesTheBytesOfItsTable_data();
    void endedSessionNamesTheBytesOfItsTable();
    void oneSignalPerChange();
};

// A table without an "Optical" line keeps the offset and its source; a capture without mapping
// data makes it the 0 of no source; an "Optical" line that fails leaves it.
void ShownCaptureTest::opticalOffsetSourceFollowsTheCaptures()
{
    corvane::TdtmData data;
    ShownCapture shown(data.tblData);
    QCOMPARE(shown.opticalFrom(), QString());
    shown.captureRead(file(QStringLiteral("a.log")), table(LoadOutcome::Loaded, true));
    QCOMPARE(shown.opticalFrom(), QStringLiteral("a.log"));
    shown.captureRead(file(QStringLiteral("b.log")), table(LoadOutcome::Loaded, false));
    QCOMPARE(shown.opticalFrom(), QStringLiteral("a.log"));
    shown.captureRead(file(QStringLiteral("c.log")), table(LoadOutcome::Failed, false));
    QCOMPARE(shown.opticalFrom(), QStringLiteral("a.log"));
    shown.captureRead(file(QStringLiteral("d.log")), table(LoadOutcome::Failed, true));
    QCOMPARE(shown.opticalFrom(), QStringLiteral("d.log")); // read before the row failed
    shown.captureRead(file(QStringLiteral("e.log")), table(LoadOutcome::NoData, true));
    QCOMPARE(shown.opticalFrom(), QString());
    shown.captureRead(file(QStringLiteral("f.log")), table(LoadOutcome::Loaded, false));
    QCOMPARE(shown.opticalFrom(), QString());
    shown.captureRead(file(QStringLiteral("g.log")), table(LoadOutcome::Loaded, true));
    shown.captureRead(file(QStringLiteral("h.log")), table(LoadOutcome::NoLines, false));
    QCOMPARE(shown.opticalFrom(), QString());
}

// A session's table without an "Optical" line before it carries the offset the session started
// with, even after a line of the session counted for a while; a read that failed leaves it.
void ShownCaptureTest::opticalOffsetSourceFollowsASession()
{
    corvane::TdtmData data;
    ShownCapture shown(data.tblData);
    shown.captureRead(file(QStringLiteral("a.log")), table(LoadOutcome::Loaded, true));
    Session session;
    shown.sessionShowed(session.view());
    QVERIFY(!shown.table());
    QCOMPARE(shown.opticalFrom(), QStringLiteral("a.log"));
    shown.sessionShowed(session.view(table(LoadOutcome::Loaded, true), 100));
    QCOMPARE(shown.opticalFrom(), session.log);
    shown.sessionShowed(session.view(table(LoadOutcome::Loaded, false), 200));
    QCOMPARE(shown.opticalFrom(), QStringLiteral("a.log"));
    shown.sessionShowed(session.view(table(LoadOutcome::Loaded, true), 300));
    shown.sessionShowed(session.view(table(LoadOutcome::Failed, false), 320));
    QCOMPARE(shown.opticalFrom(), session.log);

    // The next session starts from where the last offset came from.
    Session next;
    next.log = QStringLiteral("/logs/capture-2.log");
    shown.sessionShowed(next.view());
    shown.sessionShowed(next.view(table(LoadOutcome::Loaded, false), 50));
    QCOMPARE(shown.opticalFrom(), session.log);
    QCOMPARE(shown.source().path, next.log);
}

void ShownCaptureTest::stateOfTheTableShown()
{
    corvane::TdtmData data;
    ShownCapture shown(data.tblData);
    QCOMPARE(shown.state(), ShownState::Nothing);
    QCOMPARE(shown.source().kind, ShownSource::Kind::None);
    shown.captureRead(file(QStringLiteral("a.log")), table(LoadOutcome::Loaded, true));
    QCOMPARE(shown.state(), ShownState::Complete);
    shown.captureRead(file(QStringLiteral("a.log")), table(LoadOutcome::NoData, true));
    QCOMPARE(shown.state(), ShownState::NoData);
    shown.captureRead(file(QStringLiteral("a.log")), table(LoadOutcome::NoLines, false));
    QCOMPARE(shown.state(), ShownState::NoData);
    shown.captureRead(file(QStringLiteral("a.log")), table(LoadOutcome::Failed, true));
    QCOMPARE(shown.state(), ShownState::Failed);
    QVERIFY(!shown.session());

    Session session;
    SessionView view = session.view();
    shown.sessionShowed(view);
    QCOMPARE(shown.state(), ShownState::Nothing); // a new capture: no table yet
    QCOMPARE(shown.source().kind, ShownSource::Kind::Session);
    QVERIFY(shown.sessionRunning());
    view = session.view(table(LoadOutcome::Loaded, true), 100);
    view.facts.provisional = true;
    shown.sessionShowed(view);
    QCOMPARE(shown.state(), ShownState::Provisional);
    QCOMPARE(shown.source().firstBytes, std::size_t(100));
    view = session.view();
    view.shownBytes = 100;
    view.facts.ended = true;
    view.facts.provisional = true; // nothing more arrives: complete after all
    shown.sessionShowed(view);
    QCOMPARE(shown.state(), ShownState::Complete);
    QVERIFY(!shown.sessionRunning());
}

void ShownCaptureTest::endedSessionNamesTheBytesOfItsTable_data()
{
    QTest::addColumn<bool>("table");
    QTest::addColumn<bool>("wholeLogAgrees");
    QTest::addColumn<std::size_t>("firstBytes");
    QTest::addColumn<bool>("firstBytesOnly");
    QTest::newRow("the whole log gives the table") << true << true << std::size_t(100) << false;
    QTest::newRow("its end gives other numbers") << true << false << std::size_t(100) << true;
    QTest::newRow("no table shown") << false << false << std::size_t(0) << false;
}

// Once the session's log is read back, the record describes the file, or only the first bytes
// the table came from when the rest would give other numbers; nothing of that session changes
// it afterwards.
void ShownCaptureTest::endedSessionNamesTheBytesOfItsTable()
{
    QFETCH(bool, table);
    QFETCH(bool, wholeLogAgrees);
    QFETCH(std::size_t, firstBytes);
    QFETCH(bool, firstBytesOnly);
    corvane::TdtmData data;
    ShownCapture shown(data.tblData);
    Session session;
    shown.sessionShowed(session.view());
    if (table)
        shown.sessionShowed(session.view(::table(LoadOutcome::Loaded, true), 100));
    SessionView ended = session.view();
    ended.facts.ended = true;
    ended.shownBytes = table ? 100 : 0;
    ended.logReadBack = std::make_shared<const corvane::CaptureText>();
    ended.wholeLogAgrees = wholeLogAgrees;
    shown.sessionShowed(ended);
    QCOMPARE(shown.source().kind, ShownSource::Kind::File);
    QCOMPARE(shown.source().path, session.log);
    QCOMPARE(shown.source().firstBytes, firstBytes);
    QCOMPARE(shown.source().firstBytesOnly, firstBytesOnly);
    QCOMPARE(shown.state(), table ? ShownState::Complete : ShownState::Nothing);

    QSignalSpy changes(&shown, &ShownCapture::changed);
    shown.sessionShowed(session.view(::table(LoadOutcome::Loaded, false), 300));
    QCOMPARE(changes.size(), 0);
    QCOMPARE(shown.source().kind, ShownSource::Kind::File);
}

// Whoever reads the owner hears of each change once, and of nothing else.
void ShownCaptureTest::oneSignalPerChange()
{
    corvane::TdtmData data;
    ShownCapture shown(data.tblData);
    QSignalSpy changes(&shown, &ShownCapture::changed);
    shown.captureRead(file(QStringLiteral("a.log")), table(LoadOutcome::Loaded, true));
    QCOMPARE(changes.size(), 1);
    Session session;
    shown.sessionShowed(session.view());
    QCOMPARE(changes.size(), 2);
    shown.sessionShowed(session.view()); // bytes that change nothing shown
    QCOMPARE(changes.size(), 2);
    SessionView arriving = session.view();
    arriving.facts.tableState = corvane::LiveTableState::Arriving;
    shown.sessionShowed(arriving);
    QCOMPARE(changes.size(), 3);
    arriving.table = table(LoadOutcome::Loaded, true);
    arriving.shownBytes = 100;
    shown.sessionShowed(arriving);
    QCOMPARE(changes.size(), 4);
    arriving.table.reset();
    shown.sessionShowed(arriving);
    QCOMPARE(changes.size(), 4);
}

QTEST_GUILESS_MAIN(ShownCaptureTest)
#include "ShownCaptureTest.moc"
