// The window during a live session on a pseudo-terminal standing in for the prober's port:
// the capture view grows and follows its end, the grid and the results show the last complete
// table only, keys typed into the capture view reach the port, and the end of the session
// keeps the table and switches the view to the session log. Linux only.
#include "LiveHarness.h"

#include "LiveLink.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalSpy>

using namespace corvane::ui;
using corvane::live::PseudoTerminal;
using corvane::live::SerialSession;

namespace {

// What the session sent, once `size` bytes came or a few seconds passed.
QByteArray sent(PseudoTerminal& pty, qsizetype size)
{
    QByteArray got;
    QElapsedTimer waited;
    waited.start();
    while (got.size() < size && waited.elapsed() < 5000) {
        got += pty.readSent(50);
        QCoreApplication::processEvents();
    }
    return got;
}

// Types characters that QTest's key tables lack, as a keyboard layout delivers them.
void typeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// The slots ticked in the window's table.
QList<int> dtmDataTicks(const LiveHarness& l)
{
    QList<int> ticked;
    SlotTableModel* model = dtsData(*l.w);
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->record(row).select)
            ticked << model->record(row).slot;
    }
    return ticked;
}

} // namespace

class LiveWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void sessionShowsLastCompleteTableOnly();
    void newTableTicksFirstSlotAndOffersSameTicks();
    void typedKeysReachThePort();
    void localEchoShowsTypedTextInTheStrip();
    void pasteOfManyLinesAsksFirst();
    void viewFollowsTheEndUnlessScrolledAway();
    void disconnectKeepsTableAndShowsTheLog();
    void portLostMidTable();
    void startFailuresSayWhy_data();
    void startFailuresSayWhy();
    void openLogWhileConnectedAsksFirst();
    void readFailingAfterTheTableShowsNoNumber_data();
    void readFailingAfterTheTableShowsNoNumber();
    void readableOpticalLineAfterAFailedOneShowsTheTable();
    void tableWithoutRowsSaysNoSlotIsAveraged_data();
    void tableWithoutRowsSaysNoSlotIsAveraged();
    void sameTicksOfferOutlivesAPause_data();
    void sameTicksOfferOutlivesAPause();
    void followingTheEndOutlivesPagesAndResizing();
    void altGrCharactersReachThePort();
    void heldOpticalLineCountsOnceThePortIsQuiet();
    void heldOpticalLineCountsAtTheEnd_data();
    void heldOpticalLineCountsAtTheEnd();
    void closingDuringASessionAsksFirst_data();
    void closingDuringASessionAsksFirst();
    void handedOverPortNamesBothPortsAndIsRemembered();
};

void LiveWindowTest::sessionShowsLastCompleteTableOnly()
{
    LiveHarness l;
    QVERIFY(l.pty.ready());
    QVERIFY(l.connect(l.settings()));
    QVERIFY2(
        l.strip().contains(QStringLiteral("Connected to %1 at 9600 8N1").arg(l.pty.slavePath())),
        qPrintable(l.strip()));
    QVERIFY(l.strip().contains(QStringLiteral("No mapping table yet")));
    QVERIFY(!l.w->helpShown());
    QCOMPARE(stkInput(*l.w)->currentWidget(), mmoOrig(*l.w));

    QVERIFY(
        l.pty.write("A14 debug monitor V2.3\r\n> map\r\nOptical Offset (to slot 1) 120\r\n\r\n"));
    QByteArray table = basicTable();
    // The table in uneven pieces: the header and one row and a half.
    QVERIFY(l.pty.write(table.left(120)));
    QTRY_VERIFY(l.strip().contains(QStringLiteral("A mapping table is arriving")));
    QVERIFY(l.pty.write(table.mid(120, 90)));
    QTest::qWait(3 * quietMs);
    QCOMPARE(l.rows(), 0); // no numbers from a table still arriving
    QVERIFY(l.newValue().isEmpty());
    QVERIFY(l.pty.write(table.mid(210)));
    QVERIFY(l.pty.write("> "));
    // A line that is not a row ends it... once that line has settled; or the quiet time does.
    QTRY_COMPARE(l.rows(), 3);
    QCOMPARE(l.newValue(), QStringLiteral("123"));
    QCOMPARE(lblOptOffset(*l.w)->text(), QStringLiteral("120"));
    QVERIFY(!l.strip().contains(QStringLiteral("arriving")));
    QVERIFY(!l.strip().contains(QStringLiteral("No mapping table yet")));
    // Chatter after the table changes nothing in the grid.
    QSignalSpy resets(dtsData(*l.w), &QAbstractItemModel::modelReset);
    QVERIFY(l.pty.write("\r\n> idle\r\n> idle\r\n"));
    QTRY_VERIFY(l.strip().contains(QStringLiteral("bytes received")));
    QTest::qWait(3 * quietMs);
    QCOMPARE(resets.size(), 0);
    QCOMPARE(l.newValue(), QStringLiteral("123"));
    // The same numbers as Open Log of the session log, once the session has ended (a log
    // still being written is not opened).
    QVERIFY(l.endSession());
    const OpenedAsFile file = l.logAsFile();
    QVERIFY2(file.errors.isEmpty(), qPrintable(file.errors.join(u'\n')));
    QCOMPARE(file.newValue, l.newValue());
    QCOMPARE(file.averageDelta, lblAvgDelta(*l.w)->text());
    QVERIFY(l.h.errors.isEmpty());
}

void LiveWindowTest::newTableTicksFirstSlotAndOffersSameTicks()
{
    LiveHarness l;
    QVERIFY(l.connectAndShow("Optical Offset (to slot 1) 120\r\n" + basicTable() + "> "));
    // The engineer ticks slots 1 and 3.
    QVERIFY(setTicked(*l.w, 2));
    QTRY_COMPARE(dtmDataTicks(l), QList<int>({1, 3}));
    auto* same = part<QPushButton>(*l.w, "btnSameTicks");
    QVERIFY(same->isHidden());

    // A second table with its own "Optical" line: slot 1 only, and the offer.
    QVERIFY(l.pty.write("\r\n> remap\r\nOptical Offset (to slot 1) 100\r\n" + basicTable() + "> "));
    QTRY_COMPARE(lblOptOffset(*l.w)->text(), QStringLiteral("100"));
    QCOMPARE(dtmDataTicks(l), QList<int>({1}));
    QVERIFY(!same->isHidden());
    QTest::mouseClick(same, Qt::LeftButton);
    QCOMPARE(dtmDataTicks(l), QList<int>({1, 3}));
    QVERIFY(same->isHidden());
    // Slots 1 and 3 of the second table, as Open Log of the ended session's log gives them.
    QVERIFY(l.endSession());
    const OpenedAsFile file = l.logAsFile({2});
    QVERIFY2(file.errors.isEmpty(), qPrintable(file.errors.join(u'\n')));
    QCOMPARE(file.newValue, l.newValue());
}

void LiveWindowTest::typedKeysReachThePort()
{
    LiveHarness l;
    ConnectSettings s = l.settings();
    s.enter = LineEnding::CrLf;
    s.backspace = BackspaceKey::Del;
    QVERIFY(l.connect(s));
    // Nothing is sent that the user did not type: no probe, no line ending on connect.
    QCOMPARE(l.pty.readSent(200), QByteArray());
    CaptureView* view = mmoOrig(*l.w);
    view->setFocus();
    QTest::keyClicks(view, QStringLiteral("map 1"));
    QTest::keyClick(view, Qt::Key_Backspace);
    QTest::keyClick(view, Qt::Key_Return);
    typeText(view, QStringLiteral("é€"));
    QCOMPARE(sent(l.pty, sizeof "map 1\x7f\r\n\xe9\x80" - 1), QByteArray("map 1\x7f\r\n\xe9\x80"));
    // A character the prober's code page lacks is refused, not sent changed.
    typeText(view, QStringLiteral("\u0141"));
    QCOMPARE(l.pty.readSent(200), QByteArray());
    // Ctrl+C copies; ETX and Esc go only by their buttons.
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_Escape);
    QCOMPARE(l.pty.readSent(200), QByteArray());
    QTest::mouseClick(part<QPushButton>(*l.w, "btnSendEtx"), Qt::LeftButton);
    QTest::mouseClick(part<QPushButton>(*l.w, "btnSendEsc"), Qt::LeftButton);
    QCOMPARE(sent(l.pty, sizeof "\x03\x1b" - 1), QByteArray("\x03\x1b"));
    // The window's own keys stay the window's: Ctrl+F opens Find and sends nothing.
    QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(l.pty.readSent(200), QByteArray());
    // The log holds what the prober sent, never what was typed.
    QCOMPARE(l.log(), QByteArray());
    // Without local echo the prober's own echo is all the user sees.
    QVERIFY2(!l.strip().contains(QStringLiteral("Typed")), qPrintable(l.strip()));
}

void LiveWindowTest::localEchoShowsTypedTextInTheStrip()
{
    LiveHarness l;
    ConnectSettings s = l.settings();
    s.localEcho = true;
    QVERIFY(l.connect(s));
    CaptureView* view = mmoOrig(*l.w);
    view->setFocus();
    QTest::keyClicks(view, QStringLiteral("map 1"));
    QCOMPARE(sent(l.pty, 5), QByteArray("map 1"));
    QTRY_VERIFY2(l.strip().contains(QStringLiteral("Typed: map 1")), qPrintable(l.strip()));
    // The echo is the window's: neither the capture nor the log holds it.
    QCOMPARE(l.log(), QByteArray());
    QCOMPARE(view->lineCount(), 0);
}

void LiveWindowTest::pasteOfManyLinesAsksFirst()
{
    LiveHarness l;
    QVERIFY(l.connect(l.settings()));
    CaptureView* view = mmoOrig(*l.w);
    view->setFocus();
    QApplication::clipboard()->setText(QStringLiteral("one"));
    QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(sent(l.pty, sizeof "one" - 1), QByteArray("one"));
    QVERIFY(l.questions.isEmpty());
    QApplication::clipboard()->setText(QStringLiteral("a\nb\r\nc"));
    l.answer = false;
    QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(l.questions.size(), 1);
    QCOMPARE(l.pty.readSent(200), QByteArray());
    l.answer = true;
    QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(sent(l.pty, sizeof "a\rb\rc" - 1), QByteArray("a\rb\rc"));
}

void LiveWindowTest::viewFollowsTheEndUnlessScrolledAway()
{
    LiveHarness l;
    QVERIFY(l.connect(l.settings()));
    CaptureView* view = mmoOrig(*l.w);
    QVERIFY(l.pty.write(WindowHarness::chatter(200)));
    QTRY_COMPARE(view->lineCount(), 200);
    QTRY_VERIFY(view->topLine() > 100); // the scroll range catches up a moment later
    QVERIFY(view->showsEnd());
    auto* toEnd = part<QPushButton>(*l.w, "btnToEnd");
    QVERIFY(toEnd->isHidden());
    view->setTopLine(10); // the engineer scrolls up to read
    QVERIFY(!toEnd->isHidden());
    QVERIFY(l.pty.write(WindowHarness::chatter(50)));
    QTRY_COMPARE(view->lineCount(), 250);
    QCOMPARE(view->topLine(), 10);
    QTest::mouseClick(toEnd, Qt::LeftButton);
    QVERIFY(view->showsEnd());
    QVERIFY(toEnd->isHidden());
    QVERIFY(l.pty.write(WindowHarness::chatter(50)));
    QTRY_COMPARE(view->lineCount(), 300);
    QTRY_VERIFY(view->showsEnd());
}

void LiveWindowTest::disconnectKeepsTableAndShowsTheLog()
{
    LiveHarness l;
    const QByteArray session = "Optical Offset (to slot 1) 120\r\n" + basicTable() + "> ";
    QVERIFY(l.connectAndShow(session));
    QTRY_COMPARE(l.log(), session);
    const QString log = l.session()->logPath();
    QVERIFY(l.endSession());
    QCOMPARE(part<QPushButton>(*l.w, "btnConnect")->text(), QStringLiteral("Co&nnect..."));
    QCOMPARE(l.rows(), 3);
    QCOMPARE(l.newValue(), QStringLiteral("123"));
    QCOMPARE(l.w->captureFile(), QDir::toNativeSeparators(log));
    QCOMPARE(mmoOrig(*l.w)->lineCount(), 6);
    QVERIFY2(l.strip().contains(QStringLiteral("The session has ended")), qPrintable(l.strip()));
    QVERIFY(l.strip().contains(QStringLiteral("in the middle of a line")));
    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), session);
    QVERIFY(l.h.errors.isEmpty());
}

void LiveWindowTest::portLostMidTable()
{
    LiveHarness l;
    QVERIFY(l.connect(l.settings()));
    const QByteArray first = "Optical Offset (to slot 1) 120\r\n" + basicTable() + "> \r\n";
    const QByteArray cut = basicTable().left(150);
    QVERIFY(l.pty.write(first + cut));
    QTRY_COMPARE(l.rows(), 3);
    QTRY_COMPARE(l.log(), first + cut);
    l.pty.closeMaster(); // the adapter is pulled: the session waits for it
    QTRY_VERIFY_WITH_TIMEOUT(l.session()->isWaiting(), 5000);
    QCOMPARE(l.rows(), 3);
    QCOMPARE(l.newValue(), QStringLiteral("123"));
    QVERIFY(l.endSession()); // Disconnect while waiting
    QTRY_VERIFY(l.strip().contains(QStringLiteral("The session has ended")));
    QVERIFY2(l.strip().contains(QStringLiteral("ends inside a mapping table")),
             qPrintable(l.strip()));
    QCOMPARE(l.rows(), 3);
    QCOMPARE(l.newValue(), QStringLiteral("123"));
    QVERIFY(l.w->isVisible());
    QFile file(l.session()->logPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), first + cut);
}

void LiveWindowTest::startFailuresSayWhy_data()
{
    QTest::addColumn<bool>("missingPort");
    QTest::addColumn<QString>("said");
    QTest::newRow("a port that does not exist") << true << "/dev/ttyNoSuchPort";
    QTest::newRow("a log folder that takes no file") << false << "not-a-folder";
}

void LiveWindowTest::startFailuresSayWhy()
{
    QFETCH(bool, missingPort);
    QFETCH(QString, said);
    LiveHarness l;
    ConnectSettings s = l.settings();
    if (missingPort) {
        s.portName = QStringLiteral("/dev/ttyNoSuchPort");
    } else {
        s.logFolder = l.logs.filePath(QStringLiteral("not-a-folder"));
        QFile file(s.logFolder);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QVERIFY(!l.connect(s));
    const QStringList errors = l.h.takeErrors();
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.front().contains(said), qPrintable(errors.front()));
    QCOMPARE(part<QPushButton>(*l.w, "btnConnect")->text(), QStringLiteral("Co&nnect..."));
    QVERIFY(QDir(l.logs.path()).entryList({QStringLiteral("capture-*")}).isEmpty());
}

// Open Log asks only once a file is chosen: a cancelled dialog ends nothing, and the session
// logs on.
void LiveWindowTest::openLogWhileConnectedAsksFirst()
{
    LiveHarness l;
    const QByteArray first = "Optical Offset (to slot 1) 120\r\n" + basicTable() + "> ";
    QVERIFY(l.connectAndShow(first));
    l.h.openLog(QString());
    QVERIFY(l.questions.isEmpty());
    QVERIFY(l.session()->isActive());
    const QByteArray later = "\r\n> idle\r\n";
    QVERIFY(l.pty.write(later));
    QTRY_COMPARE(l.log(), first + later);

    const QString file = WindowHarness::fixture("two_tables.log");
    l.answer = false;
    l.h.openLog(file);
    QCOMPARE(l.questions.size(), 1);
    QVERIFY2(l.questions.front().startsWith(QDir::toNativeSeparators(file) +
                                            QStringLiteral(" is to be opened.")),
             qPrintable(l.questions.front()));
    QVERIFY(l.session()->isActive());
    QCOMPARE(l.newValue(), QStringLiteral("123"));
    QVERIFY(l.pty.write(later));
    QTRY_COMPARE(l.log(), first + later + later);

    l.answer = true;
    l.h.openLog(file);
    QCOMPARE(l.questions.size(), 2);
    QVERIFY(!l.session()->isActive());
    QCOMPARE(l.w->captureFile(), QDir::toNativeSeparators(file));
    QCOMPARE(dtsData(*l.w)->index(2, SlotTableModel::Slot).data().toString(), QStringLiteral("25"));
    QCOMPARE(l.log(), first + later + later);
    QVERIFY(l.h.errors.isEmpty());
}

void LiveWindowTest::readFailingAfterTheTableShowsNoNumber_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QByteArray>("later");
    QByteArray badRow = basicTable();
    badRow.replace("2105", "21O5");
    QTest::newRow("an unreadable \"Optical\" line after the table")
        << basicTable() << QByteArray("Optical Offset (to slot 1) x12\r\n> ");
    QTest::newRow("a new \"Optical\" line after a table with a bad row")
        << badRow << QByteArray("Optical Offset (to slot 1) 100\r\n> ");
}

// The window shows what Open Log of the session log shows: a read that fails leaves no
// number, whether the table or a later "Optical" line fails.
void LiveWindowTest::readFailingAfterTheTableShowsNoNumber()
{
    QFETCH(QByteArray, table);
    QFETCH(QByteArray, later);
    LiveHarness l;
    QVERIFY(l.connect(l.settings()));
    const QByteArray first = "Optical Offset (to slot 1) 120\r\n" + table + "> \r\n";
    QVERIFY(l.pty.write(first));
    QTRY_VERIFY(l.rows() > 0);
    QVERIFY(l.pty.write(later));
    QTRY_COMPARE(l.log(), first + later);
    QVERIFY(l.endSession());

    const OpenedAsFile file = l.logAsFile();
    QCOMPARE(file.errors.size(), 1); // the reader's error, in the error box
    QVERIFY2(l.strip().contains(file.errors.front().chopped(1)), qPrintable(l.strip()));
    QCOMPARE(l.newValue(), QString());
    QCOMPARE(lblAvgDelta(*l.w)->text(), QString());
    QCOMPARE(lblOptOffset(*l.w)->text(), QString());
    QCOMPARE(l.rows(), file.rows);
    QCOMPARE(file.newValue, QString());
    QVERIFY(l.h.errors.isEmpty());
}

// After an unreadable "Optical" line that came to count for the table (the port went quiet
// with no header after it), a readable one shows the table again with the new offset, its
// first slot ticked, as Open Log of the log does.
void LiveWindowTest::readableOpticalLineAfterAFailedOneShowsTheTable()
{
    LiveHarness l;
    const QByteArray first = "Optical Offset (to slot 1) 120\r\n" + basicTable() + "> \r\n";
    QVERIFY(l.connectAndShow(first));
    const QByteArray bad = "Optical Offset (to slot 1) x12\r\n";
    QVERIFY(l.pty.write(bad));
    QTRY_COMPARE(l.log(), first + bad);
    QTRY_VERIFY(l.newValue().isEmpty());
    QVERIFY2(l.strip().contains(QStringLiteral("'x12' is not a valid integer value")),
             qPrintable(l.strip()));
    const QByteArray good = "Optical Offset (to slot 1) 100\r\n> ";
    QVERIFY(l.pty.write(good));
    QTRY_COMPARE(l.log(), first + bad + good);
    QTRY_COMPARE(l.newValue(), QStringLiteral("103"));
    QCOMPARE(lblOptOffset(*l.w)->text(), QStringLiteral("100"));
    QCOMPARE(dtmDataTicks(l), QList<int>({1}));
    QVERIFY2(!l.strip().contains(QStringLiteral("x12")), qPrintable(l.strip()));

    QVERIFY(l.endSession());
    const OpenedAsFile file = l.logAsFile();
    QVERIFY2(file.errors.isEmpty(), qPrintable(file.errors.join(u'\n')));
    QCOMPARE(l.newValue(), file.newValue);
    QCOMPARE(l.rows(), file.rows);
    QVERIFY(l.h.errors.isEmpty());
}

void LiveWindowTest::tableWithoutRowsSaysNoSlotIsAveraged_data()
{
    QTest::addColumn<QByteArray>("session");
    QTest::addColumn<QString>("note");
    QTest::newRow("a header without rows")
        << QByteArray("Optical Offset (to slot 1) 120\r\n" + basicTable().left(80) + "> ")
        << QStringLiteral("The mapping table has no rows: no slot is averaged.");
    QByteArray lfCr = "Optical Offset (to slot 1) 120\r\n" + basicTable() + "> ";
    lfCr.replace("\r\n", "\n\r");
    QTest::newRow("line ends sent as LF CR")
        << lfCr
        << QStringLiteral("The capture seems to have doubled line ends (CR CR LF or LF CR): no "
                          "row of the mapping table could be read, so no slot is averaged.");
}

// The optical offset alone is no new value: the strip says that no slot is averaged, as it does
// for the session log opened as a file.
void LiveWindowTest::tableWithoutRowsSaysNoSlotIsAveraged()
{
    QFETCH(QByteArray, session);
    QFETCH(QString, note);
    LiveHarness l;
    QVERIFY(l.connect(l.settings()));
    QVERIFY(l.pty.write(session));
    QTRY_COMPARE(l.newValue(), QStringLiteral("120"));
    QCOMPARE(l.rows(), 0);
    // The doubled line ends show only once the row after the empty line has arrived, when the
    // table is already shown: the session says the plainer half.
    QVERIFY2(l.strip().contains(QStringLiteral("no slot is averaged.")), qPrintable(l.strip()));

    QVERIFY(l.endSession());
    const OpenedAsFile file = l.logAsFile();
    QVERIFY2(file.errors.isEmpty(), qPrintable(file.errors.join(u'\n')));
    QCOMPARE(file.newValue, l.newValue());
    QVERIFY2(file.strip.contains(note), qPrintable(file.strip));
    QVERIFY(l.h.errors.isEmpty());
}

void LiveWindowTest::sameTicksOfferOutlivesAPause_data()
{
    QTest::addColumn<bool>("takenBeforeTheRest");
    QTest::newRow("offer taken after the whole table") << false;
    QTest::newRow("offer taken while the table was cut by a pause") << true;
}

// A new table that a pause completed for a while, then the rest of its rows: "Tick the same
// slots as before" ticks slots 1 and 3 of the whole table, whenever it is clicked.
void LiveWindowTest::sameTicksOfferOutlivesAPause()
{
    QFETCH(bool, takenBeforeTheRest);
    LiveHarness l;
    QVERIFY(l.connectAndShow("Optical Offset (to slot 1) 120\r\n" + basicTable() + "> "));
    QVERIFY(setTicked(*l.w, 2));
    QTRY_COMPARE(dtmDataTicks(l), QList<int>({1, 3}));

    // The second table: its header and two rows, a pause, then its third row.
    const QByteArray table = basicTable();
    const qsizetype twoRows = table.indexOf("   3     3");
    QVERIFY(l.pty.write("\r\n> remap\r\n" + table.left(twoRows)));
    QTRY_COMPARE(l.rows(), 2);
    auto* same = part<QPushButton>(*l.w, "btnSameTicks");
    QVERIFY(!same->isHidden());
    QCOMPARE(dtmDataTicks(l), QList<int>({1}));
    if (takenBeforeTheRest) {
        QTest::mouseClick(same, Qt::LeftButton);
        QCOMPARE(dtmDataTicks(l), QList<int>({1})); // slot 3 has not arrived yet
    }
    QVERIFY(l.pty.write(table.mid(twoRows) + "> "));
    QTRY_COMPARE(l.rows(), 3);
    if (!takenBeforeTheRest) {
        QVERIFY2(!same->isHidden(), "the offer went with the third row");
        QTest::mouseClick(same, Qt::LeftButton);
    }
    QCOMPARE(dtmDataTicks(l), QList<int>({1, 3}));
    QVERIFY(same->isHidden());
    QCOMPARE(l.newValue(), QStringLiteral("119")); // slots 1 and 3: deltas 3 and -6, average -1
    QVERIFY(l.h.errors.isEmpty());
}

// The Input page of a file scrolls to its mapping table when it is shown or resized; during a
// session it goes on following the end, or stays where the user scrolled to.
void LiveWindowTest::followingTheEndOutlivesPagesAndResizing()
{
    LiveHarness l;
    QVERIFY(l.connect(l.settings()));
    CaptureView* view = mmoOrig(*l.w);
    auto* toEnd = part<QPushButton>(*l.w, "btnToEnd");
    QVERIFY(l.pty.write(WindowHarness::chatter(100) + "Optical Offset (to slot 1) 120\r\n" +
                        basicTable() + "> \r\n" + WindowHarness::chatter(100)));
    QTRY_COMPARE(l.rows(), 3);
    QTRY_COMPARE(view->lineCount(), 206);
    QTRY_VERIFY(view->showsEnd());

    pgeMain(*l.w)->setCurrentWidget(tabOutput(*l.w));
    pgeMain(*l.w)->setCurrentWidget(tabInput(*l.w));
    QVERIFY2(view->showsEnd(), qPrintable(QString::number(view->topLine())));
    l.w->resize(l.w->size() + QSize(40, 60));
    QTRY_COMPARE(view->height(), mmoOrig(*l.w)->height()); // laid out
    QVERIFY2(view->showsEnd(), qPrintable(QString::number(view->topLine())));
    QVERIFY(toEnd->isHidden());

    view->setTopLine(50); // the engineer scrolls up to read
    pgeMain(*l.w)->setCurrentWidget(tabOutput(*l.w));
    pgeMain(*l.w)->setCurrentWidget(tabInput(*l.w));
    QCOMPARE(view->topLine(), 50);
    QVERIFY(!toEnd->isHidden());
    QVERIFY(l.h.errors.isEmpty());
}

// Windows hands a character typed with AltGr (German and other keyboards: @ \ { } [ ] | ~ €)
// to the program with Ctrl and Alt held, as Qt's own text fields take it; a Ctrl+Alt key that
// gives no character stays unsent.
void LiveWindowTest::altGrCharactersReachThePort()
{
    LiveHarness l;
    QVERIFY(l.connect(l.settings()));
    CaptureView* view = mmoOrig(*l.w);
    view->setFocus();
    const Qt::KeyboardModifiers altGr = Qt::ControlModifier | Qt::AltModifier;
    const QList<std::pair<int, QString>> keys = {{Qt::Key_Q, QStringLiteral("@")},
                                                 {Qt::Key_ssharp, QStringLiteral("\\")},
                                                 {Qt::Key_E, QStringLiteral("€")},
                                                 {Qt::Key_A, QStringLiteral("\x01")}};
    for (const auto& [key, text] : keys) {
        QKeyEvent press(QEvent::KeyPress, key, altGr, text);
        QApplication::sendEvent(view, &press);
        QKeyEvent release(QEvent::KeyRelease, key, altGr, text);
        QApplication::sendEvent(view, &release);
    }
    QCOMPARE(sent(l.pty, 3), QByteArray("@\\\x80"));
    QCOMPARE(l.pty.readSent(200), QByteArray());
}

namespace {

// What the strip says of "Optical" line 7 (the line after the table of a session that begins
// with an "Optical" line, the table and a prompt) while it is held.
QString heldNote(int newValue)
{
    return QStringLiteral("\"Optical\" line 7 arrived after the table shown: with its optical "
                          "offset 500 the New Value would be %1. It belongs to the next table if "
                          "a mapping header follows it, else to this one once the port goes "
                          "quiet.")
        .arg(newValue);
}

QString appliedNote(const QString& why)
{
    return QStringLiteral("The optical offset changed to 500: \"Optical\" line 7 came after the "
                          "table, and %1 before any mapping header followed it.")
        .arg(why);
}

} // namespace

// An "Optical" line after the table shown is held: the strip says what the New Value would be
// with it, and the numbers stay, until the port goes quiet with no header after it. Then it
// counts for the table, as in the log read as a file, until the next run's header follows it:
// then it belongs to that table, and the table shown is back to its own offset.
void LiveWindowTest::heldOpticalLineCountsOnceThePortIsQuiet()
{
    LiveHarness l;
    ConnectSettings s = l.settings();
    s.quietMs = 5000; // long enough to look at the line held
    QVERIFY(l.connect(s));
    QVERIFY(l.pty.write("Optical Offset (to slot 1) 10\r\n" + basicTable() + "> "));
    QTRY_COMPARE(l.newValue(), QStringLiteral("13"));
    QVERIFY(setTicked(*l.w, 2));
    QCOMPARE(l.newValue(), QStringLiteral("9")); // slots 1 and 3: deltas 3 and -6

    QVERIFY(l.pty.write("\r\nOptical Offset (to slot 1) 500\r\n"));
    QTRY_VERIFY2(l.strip().contains(heldNote(499)), qPrintable(l.strip()));
    QCOMPARE(l.newValue(), QStringLiteral("9"));
    QCOMPARE(lblOptOffset(*l.w)->text(), QStringLiteral("10"));
    // What it would give follows the ticks.
    QVERIFY(setTicked(*l.w, 2, false));
    QVERIFY2(l.strip().contains(heldNote(503)), qPrintable(l.strip()));
    QCOMPARE(l.newValue(), QStringLiteral("13"));

    QTRY_COMPARE_WITH_TIMEOUT(l.newValue(), QStringLiteral("503"), 20000);
    QCOMPARE(lblOptOffset(*l.w)->text(), QStringLiteral("500"));
    QVERIFY2(l.strip().contains(appliedNote(QStringLiteral("the port went quiet"))),
             qPrintable(l.strip()));
    QVERIFY(!l.strip().contains(QStringLiteral("arrived after the table shown")));
    QCOMPARE(dtmDataTicks(l), QList<int>({1})); // the same rows, the same ticks

    // The next run's header.
    const QByteArray table = basicTable();
    const qsizetype headerBytes = table.indexOf('\n') + 1;
    QVERIFY(l.pty.write(table.left(headerBytes)));
    QTRY_COMPARE(l.newValue(), QStringLiteral("13"));
    QCOMPARE(lblOptOffset(*l.w)->text(), QStringLiteral("10"));
    QVERIFY2(l.strip().contains(QStringLiteral(
                 "A mapping header followed \"Optical\" line 7: that line belongs to the table "
                 "arriving, and the table shown is back to its own optical offset 10.")),
             qPrintable(l.strip()));
    QVERIFY(!l.strip().contains(QStringLiteral("changed to 500")));
    // Its table, complete, takes it.
    QVERIFY(l.pty.write(table.mid(headerBytes) + "> "));
    QTRY_COMPARE(lblOptOffset(*l.w)->text(), QStringLiteral("500"));
    QCOMPARE(l.newValue(), QStringLiteral("503"));
    QVERIFY2(!l.strip().contains(QStringLiteral("\"Optical\" line 7")), qPrintable(l.strip()));
    QVERIFY(l.endSession());
    const OpenedAsFile file = l.logAsFile();
    QVERIFY2(file.errors.isEmpty(), qPrintable(file.errors.join(u'\n')));
    QCOMPARE(file.newValue, l.newValue());
    QVERIFY(l.h.errors.isEmpty());
}

void LiveWindowTest::heldOpticalLineCountsAtTheEnd_data()
{
    QTest::addColumn<bool>("portLost");
    QTest::addColumn<QString>("why");
    QTest::newRow("Disconnect") << false << "the session ended";
    // The port lost: nothing more comes before it is back, as when it goes quiet.
    QTest::newRow("the port lost, then Disconnect") << true << "the port went quiet";
}

// A session that ends while an "Optical" line is held after the table: nothing more arrives,
// so it counts for the table, as in the log read as a file, and the strip says so.
void LiveWindowTest::heldOpticalLineCountsAtTheEnd()
{
    QFETCH(bool, portLost);
    QFETCH(QString, why);
    LiveHarness l;
    ConnectSettings s = l.settings();
    s.quietMs = 60000; // the port never goes quiet first
    QVERIFY(l.connect(s));
    QVERIFY(l.pty.write("Optical Offset (to slot 1) 10\r\n" + basicTable() +
                        "> \r\nOptical Offset (to slot 1) 500\r\n"));
    QTRY_VERIFY2(l.strip().contains(heldNote(503)), qPrintable(l.strip()));
    QCOMPARE(l.newValue(), QStringLiteral("13"));
    if (portLost) {
        l.pty.closeMaster();
        QTRY_VERIFY_WITH_TIMEOUT(l.session()->isWaiting(), 5000);
        QCOMPARE(l.newValue(), QStringLiteral("503"));
    }
    QVERIFY(l.endSession());
    QTRY_VERIFY(l.strip().contains(QStringLiteral("The session has ended")));
    QCOMPARE(l.newValue(), QStringLiteral("503"));
    QCOMPARE(lblOptOffset(*l.w)->text(), QStringLiteral("500"));
    QVERIFY2(l.strip().contains(appliedNote(why)), qPrintable(l.strip()));
    const OpenedAsFile file = l.logAsFile();
    QVERIFY2(file.errors.isEmpty(), qPrintable(file.errors.join(u'\n')));
    QCOMPARE(file.newValue, l.newValue());
    QVERIFY(l.h.errors.isEmpty());
}

void LiveWindowTest::closingDuringASessionAsksFirst_data()
{
    QTest::addColumn<bool>("endIt");
    QTest::newRow("No: the window and the session stay") << false;
    QTest::newRow("Yes: the session ends, its log whole, and the window closes") << true;
}

void LiveWindowTest::closingDuringASessionAsksFirst()
{
    QFETCH(bool, endIt);
    LiveHarness l;
    const QByteArray first = "Optical Offset (to slot 1) 120\r\n" + basicTable() + "> ";
    QVERIFY(l.connectAndShow(first));
    QTRY_COMPARE(l.log(), first);
    l.answer = endIt;
    QTest::mouseClick(btnClose(*l.w), Qt::LeftButton);
    QCOMPARE(l.questions,
             QStringList{QStringLiteral("A session with the prober on %1 is running. End it and "
                                        "close?")
                             .arg(QDir::toNativeSeparators(l.pty.slavePath()))});
    QCOMPARE(l.w->isVisible(), !endIt);
    QCOMPARE(l.session()->isActive(), !endIt);
    // Bytes sent after the question are logged while the session lives.
    const QByteArray later = "\r\n> idle\r\n";
    QVERIFY(l.pty.write(later));
    if (endIt) {
        QTest::qWait(3 * quietMs);
        QCOMPARE(l.log(), first);
    } else {
        QTRY_COMPARE(l.log(), first + later);
        QCOMPARE(l.rows(), 3);
        QCOMPARE(l.newValue(), QStringLiteral("123"));
        // Without a session the window closes without a word.
        QVERIFY(l.endSession());
        QTest::mouseClick(btnClose(*l.w), Qt::LeftButton);
        QCOMPARE(l.questions.size(), 1);
        QVERIFY(!l.w->isVisible());
    }
    QVERIFY(l.h.errors.isEmpty());
}

// A port handed over during a session: the question names both ports with their rates; the
// port taken is offered by Connect afterwards, as one chosen in the dialog is.
void LiveWindowTest::handedOverPortNamesBothPortsAndIsRemembered()
{
    LiveHarness l;
    QVERIFY(l.connectAndShow("Optical Offset (to slot 1) 120\r\n" + basicTable() + "> "));
    PseudoTerminal other;
    QVERIFY(other.ready());
    const QString question =
        QStringLiteral("A session with the prober on %1 at 9600 baud is running; %2 at 115200 "
                       "baud is to be connected.\n\nEnd the session with the prober first? Its "
                       "log keeps every byte received.")
            .arg(QDir::toNativeSeparators(l.pty.slavePath()),
                 QDir::toNativeSeparators(other.slavePath()));
    l.answer = false;
    l.w->connectFromOtherInstance(other.slavePath(), 115200);
    QTRY_COMPARE(l.questions.size(), 1);
    QCOMPARE(l.questions.front(), question);
    QVERIFY(l.session()->isActive());
    QVERIFY(l.strip().contains(QStringLiteral("Connected to %1 at 9600").arg(l.pty.slavePath())));

    l.answer = true;
    l.w->connectFromOtherInstance(other.slavePath(), 115200);
    QTRY_COMPARE(l.questions.size(), 2);
    QCOMPARE(l.questions.back(), question);
    QTRY_VERIFY2(
        l.strip().contains(QStringLiteral("Connected to %1 at 115200").arg(other.slavePath())),
        qPrintable(l.strip()));
    QVERIFY(l.endSession());
    const std::optional<ConnectSettings> offered = l.offeredByConnect();
    QVERIFY(offered);
    QCOMPARE(offered->portName, other.slavePath());
    QCOMPARE(offered->baudRate, 115200);
    QCOMPARE(offered->logFolder, l.logs.path());
    QVERIFY(l.h.errors.isEmpty());
}

QTEST_MAIN(LiveWindowTest)
#include "LiveWindowTest.moc"
