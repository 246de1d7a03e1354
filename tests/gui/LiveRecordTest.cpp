// Save Record during a live session on a pseudo-terminal: the record names the session log and
// the bytes of it that the table shown was read from, with their SHA-256, so that it can be
// checked against the log later; before the first complete table there is nothing to save.
// Linux only.
#include "LiveHarness.h"
#include "RecordKeys.h"

#include <QAction>
#include <QLabel>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>

using namespace corvane::ui;

namespace {

const QByteArray chatter =
    "A14 debug monitor V2.3\r\n> map\r\nOptical Offset (to slot 1) 120\r\n\r\n";

// The words of a PDF's text, through pdftotext.
QString pdfWords(const QString& pdf)
{
    return pdfPages(pdf)
        .join(u' ')
        .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)
        .join(u' ');
}

QString hashedLine(qsizetype bytes)
{
    return QStringLiteral("Bytes hashed: the first %1 bytes of the session log (bytes 0 to %2), "
                          "which the table and the optical offset shown were read from")
        .arg(bytes)
        .arg(bytes - 1);
}

// The first `bytes` bytes of a log opened as a file in a window of its own: its new value, or
// what went wrong.
QString newValueOfFirstBytes(const QByteArray& log, qsizetype bytes)
{
    const OpenedAsFile file = openedAsFile(log.left(bytes));
    return file.errors.isEmpty() ? file.newValue : file.errors.join(u'\n');
}

// A capture without an "Optical" line opened now keeps the optical offset 120: the strip and a
// record saved of it both say it is carried over from `source`.
void expectOffsetCarriedOverFrom(LiveHarness& l, const QString& source)
{
    l.h.openLog(WindowHarness::fixture("no_optical.log"));
    QCOMPARE(lblOptOffset(*l.w)->text(), QStringLiteral("120"));
    const QString carried =
        QStringLiteral("carried over from %1").arg(QDir::toNativeSeparators(source));
    QVERIFY2(l.strip().contains(QStringLiteral("the optical offset 120 is ") + carried),
             qPrintable(l.strip()));
    const QString text = l.h.folder.filePath(QStringLiteral("record.txt"));
    saveWithKeys(l.h, {text, RecordFormat::Text});
    const QStringList lines = recordText(text).split(u'\n');
    QVERIFY2(lines.contains(QStringLiteral("Optical Offset (to slot 1): 120 (%1)").arg(carried)),
             qPrintable(lines.join(u'\n')));
    QVERIFY(l.h.errors.isEmpty());
}

} // namespace

class LiveRecordTest : public QObject
{
    Q_OBJECT

private slots:
    void recordNamesTheLogAndTheBytesHashed();
    void recordAfterTheSessionEnds_data();
    void recordAfterTheSessionEnds();
    void tableArrivingWhileTheDialogIsOpen();
    void nothingToSaveBeforeATable();
    void offsetCarriedFromASessionNamesItsLog_data();
    void offsetCarriedFromASessionNamesItsLog();
    void sessionEndedOnAFailedTableSavesNothing();
    void sessionWithoutATableKeepsTheOffsetsSource();
    void sessionEndedInsideAnOpticalLineNamesTheLineRead();
    void nextRunsOpticalLineNeverReachesTheTableShown();
    void heldOpticalLineIsNotAmongTheBytesNamed();
    void provisionalTableIsMarkedOnScreenAndInTheRecord();
};

// A table, chatter after it and a second table half arrived: the record describes the bytes up
// to the first table's last row, which opened as a file give the numbers on screen.
void LiveRecordTest::recordNamesTheLogAndTheBytesHashed()
{
    LiveHarness l;
    QVERIFY(l.connect(l.settings()));
    const QByteArray shown = chatter + basicTable();
    const QByteArray session = shown + "> \r\n> idle\r\n" + basicTable().left(150);
    QVERIFY(l.pty.write(session));
    QTRY_COMPARE(l.rows(), 3);
    QTRY_COMPARE(l.log(), session);
    QVERIFY(setTicked(*l.w, 2));
    QTRY_COMPARE(l.newValue(), QStringLiteral("119"));
    const QString log = QDir::toNativeSeparators(l.session()->logPath());

    const QString text = l.h.folder.filePath(QStringLiteral("record.txt"));
    QString suggested;
    saveWithKeys(l.h, {text, RecordFormat::Text}, &suggested);
    QVERIFY2(l.h.errors.isEmpty(), qPrintable(l.h.errors.join(u'\n')));
    // Beside the log, named after it.
    QCOMPARE(QFileInfo(suggested).absolutePath(), QFileInfo(log).absolutePath());
    QVERIFY(QFileInfo(suggested).fileName().startsWith(QFileInfo(log).completeBaseName()));
    const QStringList lines = recordText(text).split(u'\n');
    const QStringList expected = {
        QStringLiteral("Capture file: ") + log,
        hashedLine(shown.size()),
        QStringLiteral("Capture SHA-256: ") + sha256(session.left(shown.size())),
        QStringLiteral("On disk: a session log: %1 bytes had been received when this record was "
                       "saved")
            .arg(session.size()),
        QStringLiteral("Mapping header: line 5"),
        QStringLiteral("Optical Offset (to slot 1): 120 (from this capture, line 3)"),
        QStringLiteral("Ticked slots: 1, 3 (2 of 3)"),
        QStringLiteral("New Value for \"ThruBeamOffset\": 119 (0x0077)"),
    };
    for (const QString& line : expected)
        QVERIFY2(lines.contains(line), qPrintable(line + u'\n' + lines.join(u'\n')));
    // A file's size and time do not describe a log still growing.
    QVERIFY(!lines.join(u'\n').contains(QStringLiteral("\nSize: ")));
    // The bytes named, opened as a file, give the table on screen (the one ticked slot).
    QCOMPARE(newValueOfFirstBytes(fileBytes(log), shown.size()), QStringLiteral("123"));

    const QString pdf = l.h.folder.filePath(QStringLiteral("record.pdf"));
    saveWithKeys(l.h, {pdf, RecordFormat::Pdf});
    QVERIFY2(l.h.errors.isEmpty(), qPrintable(l.h.errors.join(u'\n')));
    // Label and value stand apart on the page, a long value in several lines.
    if (hasPoppler()) {
        const QString words = pdfWords(pdf);
        for (QString line : expected.mid(0, 3)) {
            line.replace(line.indexOf(QStringLiteral(": ")), 2, u' ');
            QVERIFY2(words.contains(line), qPrintable(line + u'\n' + words));
        }
    }
}

void LiveRecordTest::recordAfterTheSessionEnds_data()
{
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<bool>("wholeLog");
    QTest::newRow("chatter after the table") << QByteArray("> \r\n> idle\r\n> ") << true;
    // Its first row, read as a file, gives another new value.
    QTest::newRow("a second table half arrived")
        << QByteArray("> \r\n> idle\r\n") +
               QByteArray(basicTable()).replace("1103", "1107").left(150)
        << false;
    QTest::newRow("an \"Optical\" line cut short")
        << QByteArray("> \r\nOptical Offset (to slot 1) 13") << false;
}

// Once the session has ended, the record is a file's (the whole log, its size and hash) when
// the whole log opened as a file gives the numbers on screen; when its end would give others,
// the record keeps to the bytes those numbers came from, as during the session.
void LiveRecordTest::recordAfterTheSessionEnds()
{
    QFETCH(QByteArray, after);
    QFETCH(bool, wholeLog);
    LiveHarness l;
    QVERIFY(l.connect(l.settings()));
    const QByteArray shown = chatter + basicTable();
    const QByteArray session = shown + after;
    QVERIFY(l.pty.write(session));
    QTRY_COMPARE(l.rows(), 3);
    QTRY_COMPARE(l.log(), session);
    QVERIFY(l.endSession());
    QCOMPARE(l.newValue(), QStringLiteral("123"));
    const QString log = QDir::toNativeSeparators(l.session()->logPath());
    // Whether the whole log, opened as a file, gives the number on screen.
    QCOMPARE(newValueOfFirstBytes(fileBytes(log), session.size()) == l.newValue(), wholeLog);

    const QString text = l.h.folder.filePath(QStringLiteral("record.txt"));
    saveWithKeys(l.h, {text, RecordFormat::Text});
    QVERIFY2(l.h.errors.isEmpty(), qPrintable(l.h.errors.join(u'\n')));
    const QString record = recordText(text);
    const QStringList lines = record.split(u'\n');
    QVERIFY(lines.contains(QStringLiteral("Capture file: ") + log));
    QVERIFY(lines.contains(QStringLiteral("New Value for \"ThruBeamOffset\": 123 (0x007B)")));
    QVERIFY(lines.contains(QStringLiteral("Optical Offset (to slot 1): 120 (from this capture, "
                                          "line 3)")));
    if (wholeLog) {
        QVERIFY(lines.contains(QStringLiteral("Size: %1 bytes").arg(session.size())));
        QVERIFY(lines.contains(QStringLiteral("Capture SHA-256: ") + sha256(session)));
        QVERIFY(!record.contains(QStringLiteral("Bytes hashed")));
    } else {
        QVERIFY2(lines.contains(hashedLine(shown.size())), qPrintable(record));
        QVERIFY(lines.contains(QStringLiteral("Capture SHA-256: ") + sha256(shown)));
        QVERIFY(!record.contains(QStringLiteral("\nSize: ")));
        // The bytes named, opened as a file, give the number on screen.
        QCOMPARE(newValueOfFirstBytes(fileBytes(log), shown.size()), l.newValue());
    }
}

// The save dialog lets the session go on: a second table that completes meanwhile is the one
// on screen when the record is written, and the record describes its bytes, not the first's.
void LiveRecordTest::tableArrivingWhileTheDialogIsOpen()
{
    LiveHarness l;
    const QByteArray first = chatter + basicTable() + "> \r\n";
    QVERIFY(l.connectAndShow(first));
    const QByteArray second = "Optical Offset (to slot 1) 100\r\n" + basicTable();
    const QString text = l.h.folder.filePath(QStringLiteral("record.txt"));
    const auto hashed = static_cast<std::size_t>(first.size() + second.size());
    l.w->setRecordChooser([&](QWidget*, const QString&) {
        if (l.pty.write(second + "> "))
            // Checked below, once the record is written.
            (void)QTest::qWaitFor([&] { return l.session()->capture()->shownBytes() == hashed; });
        return RecordTarget{text, RecordFormat::Text};
    });
    l.w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(l.w));
    QTest::keyClick(l.w, Qt::Key_S, Qt::ControlModifier);
    QVERIFY2(l.h.errors.isEmpty(), qPrintable(l.h.errors.join(u'\n')));
    QCOMPARE(lblOptOffset(*l.w)->text(), QStringLiteral("100"));
    const QStringList lines = recordText(text).split(u'\n');
    QCOMPARE(l.session()->capture()->shownBytes(), hashed);
    QVERIFY2(lines.contains(hashedLine(qsizetype(hashed))), qPrintable(lines.join(u'\n')));
    QVERIFY(lines.contains(QStringLiteral("Capture SHA-256: ") +
                           sha256(l.log().left(qsizetype(hashed)))));
    QVERIFY(lines.contains(QStringLiteral("Optical Offset (to slot 1): 100 (from this capture, "
                                          "line 10)")));
    QVERIFY(lines.contains(QStringLiteral("New Value for \"ThruBeamOffset\": 103 (0x0067)")));
}

// Before a table has arrived whole, Save Record does what it does on a capture without mapping
// data: it is disabled, and Ctrl+S says why in the strip and writes nothing.
void LiveRecordTest::nothingToSaveBeforeATable()
{
    LiveHarness l;
    QVERIFY(l.connect(l.settings()));
    auto* save = l.w->findChild<QAction*>(QStringLiteral("mniSaveRecord"));
    QVERIFY(!save->isEnabled());
    const QByteArray session = chatter + basicTable().left(150);
    QVERIFY(l.pty.write(session));
    QTRY_COMPARE(l.log(), session);
    QTRY_VERIFY(l.strip().contains(QStringLiteral("A mapping table is arriving")));
    bool asked = false;
    l.w->setRecordChooser([&](QWidget*, const QString&) {
        asked = true;
        return RecordTarget{l.h.folder.filePath(QStringLiteral("record.txt")), RecordFormat::Text};
    });
    l.w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(l.w));
    QTest::keyClick(l.w, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!asked);
    QVERIFY(!save->isEnabled());
    QVERIFY(!QFile::exists(l.h.folder.filePath(QStringLiteral("record.txt"))));
    QVERIFY2(l.strip().contains(QStringLiteral("Nothing to save yet: no complete cassette mapping "
                                               "table has arrived in this session.")),
             qPrintable(l.strip()));
    QVERIFY(l.h.errors.isEmpty());
    // The note goes once a table is shown, and the record can be saved.
    QVERIFY(l.pty.write(basicTable().mid(150) + "> "));
    QTRY_COMPARE(l.rows(), 3);
    QVERIFY(save->isEnabled());
    QVERIFY(!l.strip().contains(QStringLiteral("Nothing to save")));
}

void LiveRecordTest::offsetCarriedFromASessionNamesItsLog_data()
{
    QTest::addColumn<QByteArray>("later");
    QTest::newRow("the session's \"Optical\" line") << QByteArray();
    // Read as a file, such a log fails at that line and leaves the offset read before.
    QTest::newRow("and an unreadable one after the table")
        << QByteArray("\r\nOptical Offset (to slot 1) x12\r\n> ");
}

// A capture without an "Optical" line keeps the offset the session read: the strip and the
// record both say it came from the session log.
void LiveRecordTest::offsetCarriedFromASessionNamesItsLog()
{
    QFETCH(QByteArray, later);
    LiveHarness l;
    const QByteArray first = chatter + basicTable() + "> ";
    QVERIFY(l.connectAndShow(first));
    QVERIFY(l.pty.write(later));
    QTRY_COMPARE(l.log(), first + later);
    QVERIFY(l.endSession());
    expectOffsetCarriedOverFrom(l, l.session()->logPath());
}

// A session whose last table has a row that cannot be read ends as a capture file that fails:
// no results on screen, and no record that would give a new value.
void LiveRecordTest::sessionEndedOnAFailedTableSavesNothing()
{
    LiveHarness l;
    QVERIFY(l.connect(l.settings()));
    QByteArray table = basicTable();
    table.replace("2105", "21O5");
    const QByteArray session = chatter + table + "> ";
    QVERIFY(l.pty.write(session));
    QTRY_COMPARE(l.rows(), 1);
    QTRY_COMPARE(l.log(), session);
    QVERIFY(l.endSession());
    QCOMPARE(l.newValue(), QString());

    const QString text = l.h.folder.filePath(QStringLiteral("record.txt"));
    saveWithKeys(l.h, {text, RecordFormat::Text});
    QVERIFY2(!QFile::exists(text), qPrintable(recordText(text)));
    QVERIFY(!l.w->findChild<QAction*>(QStringLiteral("mniSaveRecord"))->isEnabled());
    QVERIFY2(l.strip().contains(QStringLiteral("Nothing to save: the capture could not be read.")),
             qPrintable(l.strip()));
    QVERIFY(l.h.errors.isEmpty());
}

// A session that ended before any table was shown leaves the optical offset as it was, and
// with it where it came from: a capture without an "Optical" line opened next carries it over
// from the capture before the session, in the strip and in the record alike.
void LiveRecordTest::sessionWithoutATableKeepsTheOffsetsSource()
{
    LiveHarness l;
    QVERIFY(l.connect(l.settings()));
    QVERIFY(l.endSession());
    const QString basic = WindowHarness::fixture("basic.log");
    l.h.openLog(basic);
    QCOMPARE(lblOptOffset(*l.w)->text(), QStringLiteral("120"));
    QTest::mouseClick(part<QPushButton>(*l.w, "btnConnect"), Qt::LeftButton);
    QVERIFY(l.session()->isActive());
    QVERIFY(l.pty.write("A14 debug monitor V2.3\r\n> "));
    QTRY_VERIFY(l.log().endsWith("> "));
    QVERIFY(l.endSession());
    expectOffsetCarriedOverFrom(l, basic);
}

// A session that ends inside an "Optical" line (no line end yet) shows the offset of the line
// before; the record saved after it names that line, not the one cut short.
void LiveRecordTest::sessionEndedInsideAnOpticalLineNamesTheLineRead()
{
    LiveHarness l;
    const QByteArray session = chatter + basicTable() + "> \r\nOptical Offset (to slot 1) 13";
    QVERIFY(l.connectAndShow(session));
    QTRY_COMPARE(l.log(), session);
    QVERIFY(l.endSession());
    QCOMPARE(lblOptOffset(*l.w)->text(), QStringLiteral("120"));

    const QString text = l.h.folder.filePath(QStringLiteral("record.txt"));
    saveWithKeys(l.h, {text, RecordFormat::Text});
    const QStringList lines = recordText(text).split(u'\n');
    QVERIFY2(lines.contains(QStringLiteral("Optical Offset (to slot 1): 120 (from this capture, "
                                           "line 3)")),
             qPrintable(lines.join(u'\n')));
    QVERIFY(l.h.errors.isEmpty());
}

namespace {

// The strip's one note that begins with `start` stands in the record too, as a note below the
// results.
void expectNotedAlike(const LiveHarness& l, const QStringList& record, const QString& start)
{
    const QStringList said = l.strip().split(u'\n').filter(
        QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(start)));
    QCOMPARE(said.size(), 1);
    QVERIFY2(record.contains(QStringLiteral("Note: ") + said.front()),
             qPrintable(said.front() + u'\n' + record.join(u'\n')));
}

// The lines of a text record saved now.
QStringList savedRecord(LiveHarness& l, const QString& name)
{
    const QString text = l.h.folder.filePath(name);
    saveWithKeys(l.h, {text, RecordFormat::Text});
    return recordText(text).split(u'\n');
}

} // namespace

// The audit's session: a run's "Optical" line, its table (New Value 13) and a prompt; then the
// next run's "Optical" line, its header and half a row, and the cable pulled inside that table
// (then Disconnect while waiting). The window shows 13 throughout; records saved while the next
// table arrives and after the end name the same bytes, whose SHA-256 and numbers they state
// alike.
void LiveRecordTest::nextRunsOpticalLineNeverReachesTheTableShown()
{
    LiveHarness l;
    QVERIFY(l.connect(l.settings()));
    QSet<QString> shownValues; // every New Value the window showed, sampled as the session goes
    QTimer sampler;
    sampler.setInterval(1);
    QObject::connect(&sampler, &QTimer::timeout, &sampler, [&] { shownValues << l.newValue(); });
    sampler.start();

    const QByteArray first = "Optical Offset (to slot 1) 10\r\n" + basicTable() + "> ";
    QVERIFY(l.pty.write(first));
    QTRY_COMPARE(l.newValue(), QStringLiteral("13"));
    const QByteArray next = "\r\nOptical Offset (to slot 1) 500\r\n" + basicTable().left(110);
    QVERIFY(l.pty.write(next));
    QTRY_COMPARE(l.log(), first + next);
    QTest::qWait(5 * quietMs); // the port goes quiet inside the new table
    QCOMPARE(l.newValue(), QStringLiteral("13"));
    QVERIFY2(l.strip().contains(QStringLiteral(
                 "\"Optical\" line 7 came before the next mapping header: it belongs to the "
                 "table arriving, not to the table shown.")),
             qPrintable(l.strip()));

    const qsizetype tableBytes = first.size() - 2; // up to the end of its last row
    const QStringList expected = {
        hashedLine(tableBytes),
        QStringLiteral("Capture SHA-256: ") + sha256(first.left(tableBytes)),
        QStringLiteral("Optical Offset (to slot 1): 10 (from this capture, line 1)"),
        QStringLiteral("New Value for \"ThruBeamOffset\": 13 (0x000D)"),
    };
    const QStringList during = savedRecord(l, QStringLiteral("during.txt"));
    for (const QString& line : expected)
        QVERIFY2(during.contains(line), qPrintable(line + u'\n' + during.join(u'\n')));
    QCOMPARE(newValueOfFirstBytes(l.log(), tableBytes), QStringLiteral("13"));

    l.pty.closeMaster(); // the cable is pulled
    QTRY_VERIFY_WITH_TIMEOUT(l.session()->isWaiting(), 5000);
    QCOMPARE(l.newValue(), QStringLiteral("13"));
    QVERIFY(l.endSession()); // Disconnect while waiting
    QTRY_VERIFY(l.strip().contains(QStringLiteral("The session has ended")));
    QCOMPARE(l.newValue(), QStringLiteral("13"));
    QCOMPARE(lblOptOffset(*l.w)->text(), QStringLiteral("10"));
    const QStringList after = savedRecord(l, QStringLiteral("after.txt"));
    for (const QString& line : expected)
        QVERIFY2(after.contains(line), qPrintable(line + u'\n' + after.join(u'\n')));
    sampler.stop();
    shownValues.remove(QString()); // before the first table
    QCOMPARE(shownValues, QSet<QString>{QStringLiteral("13")});
    QVERIFY(l.h.errors.isEmpty());
}

// A record names the bytes the numbers shown come from: a held "Optical" line lies after them,
// one that came to count for the table (the port went quiet) among them.
void LiveRecordTest::heldOpticalLineIsNotAmongTheBytesNamed()
{
    LiveHarness l;
    ConnectSettings s = l.settings();
    s.quietMs = 5000; // long enough to save a record while the line is held
    QVERIFY(l.connect(s));
    const QByteArray table = "Optical Offset (to slot 1) 10\r\n" + basicTable();
    const QByteArray held = "> \r\nOptical Offset (to slot 1) 500\r\n";
    QVERIFY(l.pty.write(table + held));
    QTRY_VERIFY2(l.strip().contains(QStringLiteral("\"Optical\" line 7 arrived")),
                 qPrintable(l.strip()));
    QStringList lines = savedRecord(l, QStringLiteral("held.txt"));
    QVERIFY2(lines.contains(hashedLine(table.size())), qPrintable(lines.join(u'\n')));
    // What the strip says of the line, the record says in the same words.
    expectNotedAlike(l, lines, QStringLiteral("\"Optical\" line 7 arrived"));
    QVERIFY(lines.contains(
        QStringLiteral("Optical Offset (to slot 1): 10 (from this capture, line 1)")));
    QVERIFY(lines.contains(QStringLiteral("New Value for \"ThruBeamOffset\": 13 (0x000D)")));

    QTRY_COMPARE_WITH_TIMEOUT(l.newValue(), QStringLiteral("503"), 20000);
    lines = savedRecord(l, QStringLiteral("applied.txt"));
    expectNotedAlike(l, lines, QStringLiteral("The optical offset changed to 500"));
    const qsizetype bytes = table.size() + held.size();
    QVERIFY2(lines.contains(hashedLine(bytes)), qPrintable(lines.join(u'\n')));
    QVERIFY(lines.contains(QStringLiteral("Capture SHA-256: ") + sha256(table + held)));
    QVERIFY(lines.contains(
        QStringLiteral("Optical Offset (to slot 1): 500 (from this capture, line 7)")));
    QVERIFY(lines.contains(QStringLiteral("New Value for \"ThruBeamOffset\": 503 (0x01F7)")));
    QCOMPARE(newValueOfFirstBytes(l.log(), bytes), QStringLiteral("503"));
    QVERIFY(l.h.errors.isEmpty());
}

// A table completed only by the quiet time says so: in the strip, beside the New Value, and in
// a record saved then. Its last row makes it complete for good, and the marks go.
void LiveRecordTest::provisionalTableIsMarkedOnScreenAndInTheRecord()
{
    LiveHarness l;
    QVERIFY(l.connect(l.settings()));
    const QByteArray table = basicTable();
    const qsizetype twoRows = table.indexOf("   3     3");
    QVERIFY(l.pty.write(chatter + table.left(twoRows)));
    QTRY_COMPARE(l.rows(), 2);
    const QString note =
        QStringLiteral("Complete for now: the port went quiet; more rows may follow.");
    QTRY_VERIFY2(l.strip().contains(note), qPrintable(l.strip()));
    auto* mark = part<QLabel>(*l.w, "lblProvisional");
    pgeMain(*l.w)->setCurrentWidget(tabOutput(*l.w));
    QVERIFY(mark->isVisible());
    // Beside the New Value, on its line, within the results panel of the smallest window.
    QCOMPARE(mark->parentWidget(), pnlResults(*l.w));
    QCOMPARE(mark->y(), lblThru(*l.w)->y());
    QVERIFY(mark->x() > lblThru(*l.w)->geometry().right());
    QTRY_VERIFY(pnlResults(*l.w)->width() > 400); // laid out
    QVERIFY(mark->geometry().right() < pnlResults(*l.w)->width());
    const QString provisional =
        QStringLiteral("Mapping table: PROVISIONAL, complete for now: the port went quiet; more "
                       "rows may follow");
    QStringList lines = savedRecord(l, QStringLiteral("for-now.txt"));
    QVERIFY2(lines.contains(provisional), qPrintable(lines.join(u'\n')));

    // The third row on its way: the numbers shown are still those of the two.
    QVERIFY(l.pty.write(table.mid(twoRows, 20)));
    QTRY_VERIFY(l.strip().contains(QStringLiteral("A mapping table is arriving")));
    QVERIFY2(l.strip().contains(note), qPrintable(l.strip()));
    QVERIFY(!mark->isHidden());

    QVERIFY(l.pty.write(table.mid(twoRows + 20) + "> "));
    QTRY_COMPARE(l.rows(), 3);
    QTRY_VERIFY(mark->isHidden());
    QVERIFY2(!l.strip().contains(note), qPrintable(l.strip()));
    lines = savedRecord(l, QStringLiteral("complete.txt"));
    QVERIFY2(!lines.join(u'\n').contains(QStringLiteral("Mapping table:")),
             qPrintable(lines.join(u'\n')));
    QVERIFY(l.h.errors.isEmpty());
}

QTEST_MAIN(LiveRecordTest)
#include "LiveRecordTest.moc"
