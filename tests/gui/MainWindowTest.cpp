// The main window through its real widgets: Open Log with its results, failures and mends,
// drag and drop, the Help command, the window's controls and size rules.
#include "WindowHarness.h"

#include "CaptureText.h"
#include "CaptureView.h"
#include "FileChooser.h"
#include "Fonts.h"
#include "MessageArea.h"
#include "ResultsGrid.h"
#include "SlotTableModel.h"

#include <QFileDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QStackedLayout>
#include <QStyle>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

using namespace corvane::ui;

namespace {

// How many pixels of `widget` as drawn now are plainly red (the no-data report).
int redPixels(QWidget& widget)
{
    // grab() renders the widget together with its children. Strong red counts and paler blends do
    // not: pure red (255, 0, 0) passes all three tests, while the same red half blended into
    // white, about (255, 128, 128), fails on green and blue.
    const QImage image = widget.grab().toImage();
    int red = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qRed(pixel) > 180 && qGreen(pixel) < 90 && qBlue(pixel) < 90)
                ++red;
        }
    }
    return red;
}

// The five texts of the results panel, kept as strings and not as numbers, because the tests tell
// an empty label (no result) from one that shows "0".
struct Results
{
    QString optical, average, averageHex, thru, thruHex;
};

Results shownResults(const TfrmCorvaneMain& w)
{
    // The values go into the struct by position. All members are QString, so two swapped labels
    // would still compile and would only show as wrong expectations; keep this order equal to the
    // declaration above.
    return {lblOptOffset(w)->text(), lblAvgDelta(w)->text(), lblAvgDeltaHex(w)->text(),
            lblThru(w)->text(), lblThruHex(w)->text()};
}

// Results has no comparison of its own. As a list it can go to QCOMPARE, which names the first
// index that differs; the order here is the one the expected lists in the tests use, for example
// 120, 3, 0x0003, 123, 0x007B.
QStringList asList(const Results& r)
{
    return {r.optical, r.average, r.averageHex, r.thru, r.thruHex};
}

int selectedRows(const TfrmCorvaneMain& w)
{
    int count = 0;
    // Each row's tick is read through the model's edit role as a bool, which adds 1 when set and 0
    // when not.
    for (int row = 0; row < dtsData(w)->rowCount(); ++row)
        count += dtsData(w)->index(row, SlotTableModel::Select).data(Qt::EditRole).toBool();
    return count;
}

// The window keeps and reports its paths with the platform's separators, while Qt and the fixtures
// folder use "/". Expected paths pass through here so that they also match on Windows; elsewhere
// the path comes back unchanged.
QString nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

// Qt Test runs each private slot as a test of its own and pairs a test with the slot of the same
// name plus "_data", whose rows it runs one by one. Tests of the main window make their own
// harness each time, so no capture, offset or note passes from one to the next.
class MainWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void startsWithHelpViewAndEmptyResults();
    void openLogShowsSlotsAndResults_data();
    void openLogShowsSlotsAndResults();
    void opticalOffsetCarriesOverToFileWithoutOne();
    void loadNotesBelowThePages_data();
    void loadNotesBelowThePages();
    void loadNotesStayUntilTheNextLoad();
    void noDataNoteShowsOnEveryPage();
    void wrappedNumbersAreNamed();
    void manyWrappedSlotsAreCounted();
    void noMappingDataShowsReport_data();
    void noMappingDataShowsReport();
    void readerFailureEmptiesResults_data();
    void readerFailureEmptiesResults();
    void captureUnderAnyNameOpens_data();
    void captureUnderAnyNameOpens();
    void fileThatCannotBeOpenedChangesNothing_data();
    void fileThatCannotBeOpenedChangesNothing();
    void cancelledChooserChangesNothing();
    void secondFileReplacesAllRows();
    void loadFocusesThePageShown_data();
    void loadFocusesThePageShown();
    void droppedFileOpensLikeOpenLog();
    void outputPageMenuHoldsHelpAndAbout();
    void controlsAtTheirFixedPlaces_data();
    void controlsAtTheirFixedPlaces();
    void noLabelClipsItsText();
    void windowsFacesMapToInstalledFaces();
    void facesFallBackToTheirKind_data();
    void facesFallBackToTheirKind();
    void minimumOuterSizeAndCloseButton();
    void activationRestoresMinimisedWindow();
    void openLogDialogShowsInstruction();
    void openLogDialogStartsInNearestExistingFolder_data();
    void openLogDialogStartsInNearestExistingFolder();
    void errorBoxShowsMessageUnderApplicationTitle();
};

void MainWindowTest::startsWithHelpViewAndEmptyResults()
{
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    QCOMPARE(w.windowTitle(), QStringLiteral("Corvane Calculator"));
    QCOMPARE(w.version(), QStringLiteral("version 1.00"));
    QCOMPARE(pgeMain(w)->currentWidget(), tabInput(w));
    QCOMPARE(stkInput(w)->currentWidget(), webHelp(w));
    // helpShown() is state apart from the page on top of the stack: after a cancelled Open Log it
    // is false although the help view is still in front. Both are therefore checked.
    QVERIFY(w.helpShown());
    // QStringList(5) is a list of five empty strings, not a list holding a 5. Before the first
    // capture the labels have to be blank, not zero.
    QCOMPARE(asList(shownResults(w)), QStringList(5));
    QCOMPARE(dtsData(w)->rowCount(), 0);
    QCOMPARE(w.iniPath(), h.iniPath());
    QCOMPARE(w.helpPath(), h.folder.filePath(QStringLiteral("Corvane.htm")));
    QVERIFY(h.errors.isEmpty());
}

void MainWindowTest::openLogShowsSlotsAndResults_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("scrollLines");
    QTest::addColumn<QStringList>("results");
    QTest::addColumn<QStringList>("firstRow");

    // The first row gives the whole result, as it alone is ticked after a load: Delta is 1103 -
    // 1100 = 3, so the average is 3 and the new value is 120 + 3 = 123, which is 0x007B.
    QTest::newRow("basic") << "basic.log" << 3 << 2
                           << QStringList{"120", "3", "0x0003", "123", "0x007B"}
                           << QStringList{"1", "1100", "1103", "25.1", "3", "0003"};
    // The rows of the second table and the last "Optical" line, which follows it.
    QTest::newRow("two tables") << "two_tables.log" << 3 << 5
                                << QStringList{"-40", "10", "0x000A", "-30", "0xFFE2"}
                                << QStringList{"1", "1000", "1010", "25.2", "10", "000A"};
    // The last place a header is missed is the first line; on the second it is found. The numbers
    // are Delta 1003 - 1000 = 3 and new value 10 + 3 = 13, or 0x000D.
    QTest::newRow("header on second line")
        << "header_second_line.log" << 2 << -1 << QStringList{"10", "3", "0x0003", "13", "0x000D"}
        << QStringList{"1", "1000", "1003", "25.0", "3", "0003"};
    // With no offset from this file or an earlier one the sum starts from 0, so the new value
    // equals the average, 4.
    QTest::newRow("no optical line after start")
        << "no_optical.log" << 2 << -1 << QStringList{"0", "4", "0x0004", "4", "0x0004"}
        << QStringList{"1", "1000", "1004", "25.0", "4", "0004"};
}

void MainWindowTest::openLogShowsSlotsAndResults()
{
    QFETCH(QString, file);
    QFETCH(int, rows);
    QFETCH(int, scrollLines);
    QFETCH(QStringList, results);
    QFETCH(QStringList, firstRow);

    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    h.openLog(WindowHarness::fixture(file));

    QVERIFY2(h.errors.isEmpty(), qPrintable(h.errors.join(u'\n')));
    QCOMPARE(dtsData(w)->rowCount(), rows);
    QCOMPARE(asList(shownResults(w)), results);
    // A load ticks exactly one row, the first. The count and the row are both checked, since one
    // ticked row elsewhere would give another average.
    QCOMPARE(selectedRows(w), 1);
    QVERIFY(dtsData(w)->index(0, SlotTableModel::Select).data(Qt::EditRole).toBool());
    QStringList cells;
    // Starting at Slot leaves the tick column out. These are the display texts, so the formatting
    // is checked too: Delta 3 is followed by its hex form 0003 without a prefix, unlike the 0x0003
    // of the label.
    for (int column = SlotTableModel::Slot; column < SlotTableModel::ColumnCount; ++column)
        cells << dtsData(w)->index(0, column).data().toString();
    QCOMPARE(cells, firstRow);
    QCOMPARE(grdResults(w)->currentIndex().row(), 0);

    QCOMPARE(w.scrollLines(), scrollLines);
    QCOMPARE(w.captureFile(), nativePath(WindowHarness::fixture(file)));
    QCOMPARE(w.lastDir(), nativePath(QStringLiteral(CORVANE_FIXTURES)));
    // The view shows the capture text that the reader read, not a copy of it.
    QCOMPARE(stkInput(w)->currentWidget(), mmoOrig(w));
    QVERIFY(!w.helpShown());
    // The view and the capture count lines in different integer types, and QCOMPARE takes two
    // values of one type only, hence the cast.
    QCOMPARE(mmoOrig(w)->lineCount(), static_cast<qint64>(w.captureLines()->lineCount()));
    QCOMPARE(mmoOrig(w)->textColor(), w.palette().color(QPalette::Text));
    QCOMPARE(pgeMain(w)->currentWidget(), tabInput(w)); // Open Log keeps the active page
}

void MainWindowTest::opticalOffsetCarriesOverToFileWithoutOne()
{
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    h.openLog(WindowHarness::fixture("basic.log"));
    // This file has no offset and an average of 4. The 120 of the file before stays in force, so
    // the new value is 120 + 4 = 124, or 0x007C.
    h.openLog(WindowHarness::fixture("no_optical.log"));
    QCOMPARE(asList(shownResults(w)), (QStringList{"120", "4", "0x0004", "124", "0x007C"}));
    // A file without mapping data sets the offset to 0, which the next file keeps.
    h.openLog(WindowHarness::fixture("no_data.log"));
    h.openLog(WindowHarness::fixture("no_optical.log"));
    QCOMPARE(asList(shownResults(w)), (QStringList{"0", "4", "0x0004", "4", "0x0004"}));
    QVERIFY(h.errors.isEmpty());
}

void MainWindowTest::loadNotesBelowThePages_data()
{
    // Captures opened one after the other; the notes shown after the last. "{dir}" stands for
    // the fixtures folder.
    QTest::addColumn<QStringList>("files");
    // The list holds every expected note in order, and an empty list means that the strip is
    // hidden. Extra notes fail the row just as missing ones do.
    QTest::addColumn<QStringList>("notes");

    const QString noOpticalAfterStart =
        QStringLiteral("The capture has no \"Optical\" line: the optical offset is taken as 0.");
    QTest::newRow("complete capture") << QStringList{"basic.log"} << QStringList();
    QTest::newRow("no optical line after start")
        << QStringList{"no_optical.log"} << QStringList{noOpticalAfterStart};
    QTest::newRow("no optical line after a capture with one")
        << QStringList{"basic.log", "no_optical.log"}
        << QStringList{"The capture has no \"Optical\" line: the optical offset 120 is carried "
                       "over from {dir}basic.log."};
    // The capture without mapping data has put the offset back to 0. The note must therefore read
    // as it does after a start, and must not name basic.log as the source of an offset that is no
    // longer used.
    QTest::newRow("no optical line after a capture without mapping data")
        << QStringList{"basic.log", "no_data.log", "no_optical.log"}
        << QStringList{noOpticalAfterStart};
    QTest::newRow("no optical line after an empty capture")
        << QStringList{"basic.log", "empty.log", "no_optical.log"}
        << QStringList{noOpticalAfterStart};
    QTest::newRow("mapping table without rows")
        << QStringList{"header_without_rows.log"}
        << QStringList{"The mapping table has no rows: no slot is averaged."};
    // Every line break written twice: the rows on screen are not read, and the note says why.
    QTest::newRow("doubled line ends")
        << QStringList{"doubled_line_ends.log"}
        << QStringList{"The capture seems to have doubled line ends (CR CR LF or LF CR): no row "
                       "of the mapping table could be read, so no slot is averaged."};
    QTest::newRow("row that fails to read")
        << QStringList{"bad_row.log"}
        << QStringList{"The mapping table was read only up to line 5, whose row could not be "
                       "read: the rows above it are shown."};
    QTest::newRow("first row fails to read")
        << QStringList{"bad_first_row.log"}
        << QStringList{"The mapping table was read only up to line 4, whose row could not be "
                       "read: no row could be shown."};
    // Each of the first three captures leaves a note of its own. The empty result shows that a
    // load replaces the notes and does not add to them.
    QTest::newRow("gone with the next complete capture")
        << QStringList{"bad_row.log", "no_optical.log", "header_without_rows.log", "basic.log"}
        << QStringList();
    // The results panel's zeros are no value, on whatever page the engineer reads them.
    const QString noData =
        QStringLiteral("No cassette mapping data in this capture: no new value.");
    // Just one note is expected: where no table was found, the missing mapping data is reported
    // alone, without a second note about the offset.
    QTest::newRow("no mapping data")
        << QStringList{"no_optical.log", "no_data.log"} << QStringList{noData};
    QTest::newRow("header on the first line")
        << QStringList{"header_first_line.log"} << QStringList{noData};
    QTest::newRow("empty capture") << QStringList{"basic.log", "empty.log"} << QStringList{noData};
    QTest::newRow("no mapping data, then a complete capture")
        << QStringList{"no_data.log", "basic.log"} << QStringList();
}

void MainWindowTest::loadNotesBelowThePages()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, notes);
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    // The window has to be shown before the checks below, because isVisible() is false for any
    // child of a hidden window, whatever the strip's own state.
    QVERIFY(h.show());
    for (const QString& file : files)
        h.openLog(WindowHarness::fixture(file));

    auto* area = w.findChild<MessageArea*>(QStringLiteral("pnlMessage"));
    QVERIFY(area);
    // The slash is added before the conversion, so the folder ends in the platform's separator and
    // "{dir}basic.log" becomes a complete native path.
    const QString dir = nativePath(QStringLiteral(CORVANE_FIXTURES) + u'/');
    notes.replaceInStrings(QStringLiteral("{dir}"), dir);
    QCOMPARE(area->messages(), notes);
    QCOMPARE(area->isVisible(), !notes.isEmpty());
    auto* label = area->findChild<QLabel*>(QStringLiteral("lblMessage"));
    QVERIFY(label);
    QCOMPARE(label->text(), notes.join(u'\n'));
    // The page tabs stay right below the instructions, where the user may be aiming; the
    // notes sit between the pages and the bottom panel, across the window.
    auto* pages = w.findChild<QTabWidget*>(QStringLiteral("pgeMain"));
    auto* instructions = w.findChild<QFrame*>(QStringLiteral("pnlText"));
    // QRect::bottom() is the last row inside the rectangle, top + height - 1. One more is the
    // first row below it, so equality means that the two widgets touch with neither gap nor
    // overlap.
    QCOMPARE(pages->y(), instructions->geometry().bottom() + 1);
    if (!notes.isEmpty()) {
        QCOMPARE(area->y(), pages->geometry().bottom() + 1);
        QCOMPARE(pnlBottom(w)->y(), area->geometry().bottom() + 1);
        QCOMPARE(area->width(), w.width());
    }
    // No box asks for a click, except the one for the row that could not be read.
    const bool rowFails = files.contains(QStringLiteral("bad_row.log")) ||
                          files.contains(QStringLiteral("bad_first_row.log"));
    // takeErrors() hands over the collected messages and leaves the list empty. In the rows with
    // several captures this is the count over all of them, not just for the last file.
    QCOMPARE(h.takeErrors().size(), rowFails ? 1 : 0);
}

// The numbers stay as calculated; the strip names each one that wrapped around 32 bits, and a
// new value the 16-bit hex word cannot hold, as long as the ticks make it so.
void MainWindowTest::wrappedNumbersAreNamed()
{
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    QVERIFY(h.show());
    h.openLog(WindowHarness::fixture("wide_values.log"));
    auto* area = w.findChild<MessageArea*>(QStringLiteral("pnlMessage"));
    auto* table = w.findChild<SlotTableModel*>(QStringLiteral("dtsData"));
    QVERIFY(area && table);
    const QString slotWraps =
        QStringLiteral("Meas - Calc lies beyond 32 bits in slot 2: its Delta has wrapped around.");
    // Delta keeps the low 32 bits of the difference. A true result of 4294967297, for instance, is
    // 2^32 + 1 and leaves 1, which looks like a good value; only the note tells the user
    // otherwise.
    QCOMPARE(table->index(1, SlotTableModel::Delta).data().toString(), QStringLiteral("1"));
    // The offset -2000000000 plus the average -147483648 is exactly -2147483648, the lowest 32-bit
    // number. The sum itself has not wrapped, so it gets the note on the hex word and none on
    // wrapping. Its low 16 bits are all zero, hence 0x0000.
    QCOMPARE(lblThru(w)->text(), QStringLiteral("-2147483648"));
    QCOMPARE(lblThruHex(w)->text(), QStringLiteral("0x0000"));
    QCOMPARE(area->resultMessages(),
             QStringList({slotWraps, "The new value -2147483648 lies outside -32768 to 65535: the "
                                     "hex word shows only its low 16 bits."}));
    QVERIFY(area->isVisible());
    QVERIFY(area->text().contains(slotWraps));
    // The notes follow the ticks: slot 3 (-6) instead of slot 1 gives another new value, which
    // the optical offset of -2000000000 still keeps beyond a word.
    QVERIFY(setTicked(w, 0, false));
    QVERIFY(setTicked(w, 2));
    QCOMPARE(lblThru(w)->text(), QStringLiteral("-2000000006"));
    // value(1) gives an empty string when there is no second note, so a missing note fails the
    // comparison and does not stop the program. Reading at index 1 also means that another note
    // still has to stand before this one.
    QCOMPARE(area->resultMessages().value(1),
             QStringLiteral("The new value -2000000006 lies outside -32768 to 65535: the hex word "
                            "shows only its low 16 bits."));
    h.openLog(WindowHarness::fixture("basic.log"));
    QVERIFY(area->resultMessages().isEmpty());
    QVERIFY(!area->isVisible());
}

void MainWindowTest::loadNotesStayUntilTheNextLoad()
{
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    h.openLog(WindowHarness::fixture("bad_row.log"));
    // The token has the letter O where a digit belongs. Taking the message here also empties the
    // harness's list, so the count after the missing file below starts from none.
    QCOMPARE(h.takeErrors(), QStringList{QStringLiteral("'2O05' is not a valid integer value.")});
    auto* area = w.findChild<MessageArea*>(QStringLiteral("pnlMessage"));
    auto* table = w.findChild<SlotTableModel*>(QStringLiteral("dtsData"));
    auto* thru = w.findChild<QLabel*>(QStringLiteral("lblThru"));
    QVERIFY(area && table && thru);
    const QStringList notes = area->messages();
    QCOMPARE(notes.size(), 1);
    // The row read stays and can be ticked; the note stays with it.
    QCOMPARE(table->rowCount(), 1);
    // A load that fails in a row leaves the labels blank and no result for the row it kept.
    // Ticking that row is what makes the window calculate again, from the offset and the one
    // Delta.
    QVERIFY(setTicked(w, 0));
    QCOMPARE(thru->text(), QStringLiteral("123"));
    QCOMPARE(area->messages(), notes);
    h.openLog(QString()); // cancelled
    QCOMPARE(area->messages(), notes);
    h.openLog(h.folder.filePath(QStringLiteral("missing.log"))); // cannot be opened
    QCOMPARE(h.takeErrors().size(), 1);
    QCOMPARE(area->messages(), notes);
    // Only a capture that is really loaded replaces the notes. This one is complete, so it leaves
    // none behind.
    h.openLog(WindowHarness::fixture("two_tables.log"));
    QCOMPARE(area->messages(), QStringList());
}

void MainWindowTest::noDataNoteShowsOnEveryPage()
{
    // Open Log keeps the page: an engineer on the Output page sees the zeros, and the strip
    // says why, whichever page is shown, until the next capture loads; every page shows the
    // red report too, the grid where its rows would be.
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    // The size is set and the window made active before any load, because the Ctrl+Tab presses
    // below go to the active window and the red pixels are counted at this size.
    QVERIFY(h.showAt(QSize(700, 500)));
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    h.openLog(WindowHarness::fixture("basic.log"));
    pgeMain(w)->setCurrentWidget(tabOutput(w));
    // A page with rows has no red at all. Without this zero the count further down could come from
    // some other red part of the page and not from the report.
    QCOMPARE(redPixels(*tabOutput(w)), 0);
    h.openLog(WindowHarness::fixture("no_data.log"));
    QCOMPARE(pgeMain(w)->currentWidget(), tabOutput(w));
    QCOMPARE(lblThru(w)->text(), QStringLiteral("0"));
    // The grid's message is a list of lines, of which the second carries the report's text.
    // value() makes an empty message fail the comparison without stopping the program.
    QCOMPARE(grdResults(w)->message().value(1),
             QStringLiteral("NO CASSETTE MAPPING DATA FOUND IN FILE"));
    auto* area = part<MessageArea>(w, "pnlMessage");
    auto* label = part<QLabel>(*area, "lblMessage");
    for (int page = 0; page < pgeMain(w)->count(); ++page) {
        // The first pass checks the page already in front, Output. Each later pass moves on by one
        // page, and the tab widget goes from the last to the first, so count() passes see every
        // page once.
        if (page > 0)
            QTest::keyClick(&w, Qt::Key_Tab, Qt::ControlModifier);
        QVERIFY(area->isVisible());
        QVERIFY(label->isVisible());
        QCOMPARE(label->text(),
                 QStringLiteral("No cassette mapping data in this capture: no new value."));
        // How many pixels a text colours depends on the font and its smoothing. The test therefore
        // asks for a floor well above stray dots and not for an exact count, and names the page
        // that fails.
        QVERIFY2(redPixels(*pgeMain(w)->currentWidget()) > 100,
                 qPrintable(pgeMain(w)->tabText(pgeMain(w)->currentIndex())));
    }
    h.openLog(WindowHarness::fixture("basic.log"));
    QVERIFY(!area->isVisible());
    QVERIFY(grdResults(w)->message().isEmpty());
    QCOMPARE(redPixels(*tabOutput(w)), 0);
    QVERIFY(h.errors.isEmpty());
}

// A table whose every Delta wrapped: the strip names the first ten slots and counts the rest,
// a line of a few words rather than one of every slot, which the label laid out for seconds.
void MainWindowTest::manyWrappedSlotsAreCounted()
{
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    QVERIFY(h.show());
    const QString capture = h.folder.filePath(QStringLiteral("wrapped.log"));
    QFile file(capture);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The "Optical" line comes first on purpose: it moves the header to the second line. A header
    // on the very first line counts as no mapping data, and then no row would be read.
    file.write(
        "Optical Offset (to slot 1) 120\r\n"
        "waf#  slot#     min     mid    max    low    mid    high    thickness   status\r\n");
    for (int slot = 1; slot <= 20000; ++slot)
        file.write(QStringLiteral("   %1  %1  0  -2000000000  0  0  2000000000  0  25.0  ok\r\n")
                       .arg(slot)
                       .toLatin1());
    // Closing writes out what is still buffered, and it has to come before the load: a capture
    // that is still open for writing is refused.
    file.close();
    h.openLog(capture);
    auto* area = w.findChild<MessageArea*>(QStringLiteral("pnlMessage"));
    QVERIFY(area);
    // Ten slots are named out of 20000, which leaves 19990 to be counted.
    QCOMPARE(area->resultMessages().value(0),
             QStringLiteral("Meas - Calc lies beyond 32 bits in slot 1, 2, 3, 4, 5, 6, 7, 8, 9, "
                            "10 and 19990 more: its Delta has wrapped around."));
    QVERIFY(area->isVisible());
    QVERIFY(h.errors.isEmpty());
}

void MainWindowTest::noMappingDataShowsReport_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("no header") << "no_data.log";
    QTest::newRow("header on first line") << "header_first_line.log";
    // An empty file shows the report too, so the earlier file's numbers do not stay.
    QTest::newRow("empty file") << "empty.log";
}

void MainWindowTest::noMappingDataShowsReport()
{
    QFETCH(QString, file);
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    // A good capture goes first so that there are rows, results and an offset of 120 to clear. On
    // a fresh window some of the checks below would hold without anything being done.
    h.openLog(WindowHarness::fixture("basic.log"));
    const int scrollBefore = w.scrollLines();

    h.openLog(WindowHarness::fixture(file));
    QVERIFY(h.errors.isEmpty());
    QCOMPARE(dtsData(w)->rowCount(), 0);
    // Here the labels show zeros, while a reader failure leaves them blank. The two outcomes
    // differ on screen and have to stay apart.
    QCOMPARE(asList(shownResults(w)), (QStringList{"0", "0", "0x0000", "0", "0x0000"}));
    QCOMPARE(w.opticalOffset(), 0);
    // The four lines are the report put into the view. The capture itself is dropped, so
    // captureLines() has none, even for a file that had text; elsewhere the two counts agree.
    QCOMPARE(mmoOrig(w)->lineCount(), 4);
    QCOMPARE(mmoOrig(w)->textColor(), QColor(Qt::red));
    QCOMPARE(w.captureLines()->lineCount(), std::size_t(0));
    // A load without mapping data leaves the scroll position of the earlier capture as it was.
    QCOMPARE(w.scrollLines(), scrollBefore);
    QCOMPARE(stkInput(w)->currentWidget(), mmoOrig(w));

    // The next capture is shown in the window-text colour again.
    h.openLog(WindowHarness::fixture("basic.log"));
    QCOMPARE(mmoOrig(w)->textColor(), w.palette().color(QPalette::Text));
}

void MainWindowTest::readerFailureEmptiesResults_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    // How many rows stay in the table after the failure. Rows read before the bad one are kept, so
    // the table can hold data while the results are blank.
    QTest::addColumn<int>("rows");
    QTest::newRow("bad integer in a row") << "bad_row.log"
                                          << "'2O05' is not a valid integer value." << 1;
    QTest::newRow("bad optical value") << "bad_optical.log"
                                       << "'twelve' is not a valid integer value." << 0;
    // No full stop after ")": it sorts below ".".
    QTest::newRow("tabs between values") << "tab_row.log"
                                         << "List index out of bounds (1)" << 1;
    // The whole token past its NUL; tab, NUL and ESC as the capture view shows control
    // characters (a tab too: as a blank it would hide what is wrong).
    QTest::newRow("control bytes in a token")
        << "control_bytes_in_row.log"
        << QStringLiteral("'5\u25A1\u25A1\u25A1[31m\u00E9' is not a valid integer value.") << 0;
}

void MainWindowTest::readerFailureEmptiesResults()
{
    QFETCH(QString, file);
    QFETCH(QString, message);
    QFETCH(int, rows);
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    h.openLog(WindowHarness::fixture("basic.log"));
    // Makes sure there is a result to lose. Without it the blank labels below could simply be
    // those of a fresh window.
    QCOMPARE(lblThru(w)->text(), QStringLiteral("123"));

    h.openLog(WindowHarness::fixture(file));
    QCOMPARE(h.takeErrors(), QStringList{message});
    QCOMPARE(dtsData(w)->rowCount(), rows);
    QCOMPARE(asList(shownResults(w)), QStringList(5));
    // The file counts as opened although its reading failed: its name is the current one and its
    // text is in the view, so the user can look for the bad line. A file that cannot be opened
    // leaves the earlier name in place.
    QCOMPARE(w.captureFile(), nativePath(WindowHarness::fixture(file)));
    QCOMPARE(mmoOrig(w)->lineCount(), static_cast<qint64>(w.captureLines()->lineCount()));

    // The window goes on: the next file loads.
    h.openLog(WindowHarness::fixture("basic.log"));
    QVERIFY(h.errors.isEmpty());
    QCOMPARE(lblThru(w)->text(), QStringLiteral("123"));
}

// Names the system's 8-bit code page cannot hold, blanks, a name that looks like an option, a
// read-only capture: opened by their own names, with the numbers the report gives for them.
void MainWindowTest::captureUnderAnyNameOpens_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("accents and blanks") << QStringLiteral("Mesures été/relevé 1.log") << false;
    QTest::newRow("beyond one code page")
        << QStringLiteral("Ζυγός Калибровка/测量 \u2603.log") << false;
    QTest::newRow("dash and dots") << QStringLiteral("-a.b/-capture..log") << false;
    QTest::newRow("read-only") << QStringLiteral("kept/capture.log") << true;
}

void MainWindowTest::captureUnderAnyNameOpens()
{
    QFETCH(QString, name);
    QFETCH(bool, readOnly);
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    const QString path = h.folder.filePath(name);
    // Each name has a folder in front, and QFile::copy() creates no folders, so the path is made
    // first.
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QVERIFY(QFile::copy(WindowHarness::fixture("basic.log"), path));
    if (readOnly)
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadUser));
    h.openLog(path);
    QVERIFY2(h.errors.isEmpty(), qPrintable(h.errors.join(u'\n')));
    QCOMPARE(asList(shownResults(w)), (QStringList{"120", "3", "0x0003", "123", "0x007B"}));
    QCOMPARE(w.captureFile(), nativePath(path));
    // Write permission comes back before the harness goes, because Windows refuses to delete a
    // read-only file.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void MainWindowTest::fileThatCannotBeOpenedChangesNothing_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("missing file") << "missing";
    QTest::newRow("folder") << "folder";
    QTest::newRow("being written") << "being written";
}

void MainWindowTest::fileThatCannotBeOpenedChangesNothing()
{
    QFETCH(QString, what);
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    h.openLog(WindowHarness::fixture("basic.log"));
    // With the help view in front, a failed open that switched to the capture view would be
    // noticed at the end of the test. With the capture in front it would not.
    mniHelp(w)->trigger(); // the help view over the capture
    const Results before = shownResults(w);
    const qint64 linesBefore = mmoOrig(w)->lineCount();
    // Kept to compare the capture itself later, not just its text: reading basic.log again would
    // give equal lines but another object.
    const auto captureBefore = w.captureLines();

    QString path =
        what == u"folder" ? h.folder.path() : h.folder.filePath(QStringLiteral("missing.log"));
    // A capture the terminal program still writes, its last line cut mid-number.
    QFile writer(h.folder.filePath(QStringLiteral("being-written.log")));
    if (what == u"being written") {
        path = writer.fileName();
        QVERIFY(writer.open(QIODevice::WriteOnly));
        // The text would load if it were let through: the header is on the second line, one row
        // has Delta 1103 - 1100 = 3, and the cut offset reads as 1. That gives a believable but
        // wrong new value of 4, which is why such a file must be refused.
        writer.write("x\r\nwaf#\r\n 1 1 0 1100 0 0 1103 0 25.1 ok\r\nOptical Offset (to slot 1) 1");
        // Brings the bytes to the file while it stays open, so the refusal cannot be put down to a
        // file that is still empty.
        QVERIFY(writer.flush());
    }
    h.openLog(path);
    QCOMPARE(h.takeErrors(),
             QStringList{QStringLiteral("Cannot open file ") + nativePath(path) + u'.'});
    QCOMPARE(dtsData(w)->rowCount(), 3);
    QCOMPARE(asList(shownResults(w)), asList(before));
    // Rows, results, capture, path and folder are checked one by one, since a load that stopped
    // half way could have changed only some of them.
    QCOMPARE(w.captureLines(), captureBefore);
    QCOMPARE(mmoOrig(w)->lineCount(), linesBefore);
    QCOMPARE(w.captureFile(), nativePath(WindowHarness::fixture("basic.log")));
    QCOMPARE(w.lastDir(), nativePath(QStringLiteral(CORVANE_FIXTURES)));
    QCOMPARE(stkInput(w)->currentWidget(), webHelp(w));
}

void MainWindowTest::cancelledChooserChangesNothing()
{
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    // The chooser starts where the settings say: "." at the first start.
    h.openLog(QString());
    // The harness notes the start folder of each chooser call, so this one entry also proves that
    // the chooser was asked exactly once.
    QCOMPARE(h.chooserStarts, QStringList{QStringLiteral(".")});
    QCOMPARE(stkInput(w)->currentWidget(), webHelp(w));
    QVERIFY(!w.helpShown()); // cleared before the dialog, as Open Log does

    h.openLog(WindowHarness::fixture("basic.log"));
    const Results before = shownResults(w);
    h.openLog(QString());
    // The second chooser starts in the folder of the capture loaded in between, no longer in ".".
    QCOMPARE(h.chooserStarts.last(), nativePath(QStringLiteral(CORVANE_FIXTURES)));
    QCOMPARE(dtsData(w)->rowCount(), 3);
    QCOMPARE(asList(shownResults(w)), asList(before));
    QCOMPARE(w.captureFile(), nativePath(WindowHarness::fixture("basic.log")));
    QVERIFY(h.errors.isEmpty());
}

void MainWindowTest::secondFileReplacesAllRows()
{
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    // The larger table goes first: going from 25 rows to 3 shows any row left behind, which a
    // growing table would cover up.
    h.openLog(WindowHarness::fixture("full_cassette.log"));
    QCOMPARE(dtsData(w)->rowCount(), 25);
    h.openLog(WindowHarness::fixture("two_tables.log"));
    QCOMPARE(dtsData(w)->rowCount(), 3);
    QStringList slotNumbers;
    for (int row = 0; row < 3; ++row)
        slotNumbers << dtsData(w)->index(row, SlotTableModel::Slot).data().toString();
    // The slot numbers come from the capture and are not counted from the rows: row 1 is slot 13
    // and row 2 is slot 25.
    QCOMPARE(slotNumbers, (QStringList{"1", "13", "25"}));
}

void MainWindowTest::loadFocusesThePageShown_data()
{
    QTest::addColumn<int>("page"); // 0 Input, 1 Output, 2 Chart
    QTest::addColumn<bool>("reload");
    const QStringList pages{"Input", "Output", "Chart"};
    for (const bool reload : {false, true}) {
        for (int page = 0; page < 3; ++page)
            QTest::newRow(qPrintable(pages[page] + (reload ? ", F5" : ", Ctrl+O")))
                << page << reload;
    }
}

// After a load the keys go on in the page shown: Page Down reads the capture, Down and Space
// tick a slot in the grid. The chart takes no focus: there they stay where they were.
void MainWindowTest::loadFocusesThePageShown()
{
    QFETCH(int, page);
    QFETCH(bool, reload);
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    QVERIFY(h.showAt(QSize(700, 500)));
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // The lines around the table make the capture longer than the view, so Page Down has somewhere
    // to go whatever line the load scrolled to. The harness returns an empty path when it fails.
    const QString path = h.openCapture(WindowHarness::chatter(300) +
                                       WindowHarness::fixtureBytes("full_cassette.log") +
                                       WindowHarness::chatter(300));
    QVERIFY(!path.isEmpty());
    pgeMain(w)->setCurrentIndex(page);
    // Focus starts on a button outside the pages. On Input and Output the load has to take it from
    // there, and on Chart it has to leave it there.
    btnOpen(w)->setFocus();
    QTRY_VERIFY(btnOpen(w)->hasFocus());
    if (reload) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::Append));
        // The file grows after its load, which is what makes the reload button appear. The file is
        // closed before the wait, so nothing holds it open when F5 reads it again.
        file.write("> \r\n");
        file.close();
        // The window notices the change on its own time, so the test waits up to five seconds.
        // Pressing F5 earlier would test a reload that is not on offer yet.
        QTRY_VERIFY_WITH_TIMEOUT(part<QPushButton>(w, "btnReload")->isVisible(), 5000);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    } else {
        h.choice = path;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier);
    }
    // The first chooser call is the one that opened the capture. Ctrl+O adds a second, while F5
    // reads the known path again without asking.
    QCOMPARE(h.chooserStarts.size(), reload ? 1 : 2);
    QVERIFY(part<QPushButton>(w, "btnReload")->isHidden());
    QCOMPARE(dtsData(w)->rowCount(), 25);
    QWidget* focused = QApplication::focusWidget();
    if (page == 0) {
        QCOMPARE(focused, static_cast<QWidget*>(mmoOrig(w)));
        const qint64 top = mmoOrig(w)->topLine();
        QTest::keyClick(focused, Qt::Key_PageDown);
        QVERIFY(mmoOrig(w)->topLine() > top);
    } else if (page == 1) {
        // A table may give the focus to a widget inside it, so a descendant of the grid is
        // accepted as well.
        QVERIFY(focused == grdResults(w) || grdResults(w)->isAncestorOf(focused));
        QTest::keyClick(focused, Qt::Key_Down);
        // The focus widget is asked for again, since the Down key may have moved the focus within
        // the grid. Down goes from row 0 to row 1, and Space ticks row 1.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(dtsData(w)->record(1).select);
    } else {
        QCOMPARE(focused, static_cast<QWidget*>(btnOpen(w)));
    }
    // Only the Output case moved the current row. In the others it is still the first, where the
    // load put it.
    QCOMPARE(grdResults(w)->currentIndex().row(), page == 1 ? 1 : 0);
    QVERIFY(h.errors.isEmpty());
}

void MainWindowTest::droppedFileOpensLikeOpenLog()
{
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    QVERIFY(h.show());

    QMimeData two;
    two.setUrls({QUrl::fromLocalFile(WindowHarness::fixture("basic.log")),
                 QUrl::fromLocalFile(WindowHarness::fixture("two_tables.log"))});
    // The events are made by hand and sent straight to the window, so no real drag is needed. An
    // event only points to its mime data, which must therefore outlive it.
    QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &two, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &refused);
    // Two files at once are refused on entering, before any drop, although either of them would
    // load alone.
    QVERIFY(!refused.isAccepted());

    QMimeData one;
    one.setUrls({QUrl::fromLocalFile(WindowHarness::fixture("basic.log"))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &one, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &one, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &drop);

    QCOMPARE(dtsData(w)->rowCount(), 3);
    QCOMPARE(lblThru(w)->text(), QStringLiteral("123"));
    QCOMPARE(stkInput(w)->currentWidget(), mmoOrig(w));
    QCOMPARE(w.lastDir(), nativePath(QStringLiteral(CORVANE_FIXTURES)));
    // The path comes from the drop, so no chooser may have been asked on the way.
    QVERIFY(h.chooserStarts.isEmpty());
}

// What the Help command shows is in HelpAboutWindowTest.
void MainWindowTest::outputPageMenuHoldsHelpAndAbout()
{
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    // Save Record follows them (RecordTest).
    QCOMPARE(mnuHelpAbout(w)->actions().mid(0, 3),
             (QList<QAction*>{mniHelp(w), N1(w), mniAbout(w)}));
    QCOMPARE(mniHelp(w)->text(), QStringLiteral("&Help"));
    QVERIFY(N1(w)->isSeparator());
    QCOMPARE(mniAbout(w)->text(), QStringLiteral("&About"));
    // With this policy the page does not open a menu by itself but sends a signal with the
    // position, and the window decides what to show.
    QCOMPARE(tabOutput(w)->contextMenuPolicy(), Qt::CustomContextMenu);
}

void MainWindowTest::controlsAtTheirFixedPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    // Position and least size of the label in its parent. The rows with an empty text are the
    // result labels, which are blank until a capture loads.
    QTest::addColumn<QRect>("fixedRect");

    QTest::newRow("lblInstruct1")
        << "lblInstruct1"
        << "Processes capture file from the A14 pcb containing cassette mapping data."
        << QRect(4, 4, 352, 13);
    QTest::newRow("lblInstruct2")
        << "lblInstruct2"
        << "For best results, cassette should have wafers in at least slots 1, 13, and 25."
        << QRect(4, 20, 352, 13);
    QTest::newRow("lblOffset") << "lblOffset"
                               << "Optical Offset (to slot 1)" << QRect(122, 7, 135, 16);
    QTest::newRow("lblAvg") << "lblAvg"
                            << "Average Delta" << QRect(337, 7, 87, 16);
    QTest::newRow("lblMhDat") << "lblMhDat"
                              << "New Value for \"ThruBeamOffset\"" << QRect(202, 49, 193, 16);
    QTest::newRow("lblOptOffset") << "lblOptOffset"
                                  << "" << QRect(164, 24, 50, 16);
    QTest::newRow("lblAvgDeltaHex") << "lblAvgDeltaHex"
                                    << "" << QRect(323, 24, 62, 16);
    QTest::newRow("lblAvgDelta") << "lblAvgDelta"
                                 << "" << QRect(390, 24, 50, 16);
    QTest::newRow("lblThruHex") << "lblThruHex"
                                << "" << QRect(226, 68, 62, 16);
    QTest::newRow("lblThru") << "lblThru"
                             << "" << QRect(315, 68, 50, 16);
}

void MainWindowTest::controlsAtTheirFixedPlaces()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QRect, fixedRect);
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    auto* label = w.findChild<QLabel*>(name);
    QVERIFY(label);
    QCOMPARE(label->text(), text);
    // Placed at its fixed place; wider only where the face needs it, about the same
    // anchor (left edge, right edge or centre, as the label is aligned).
    QCOMPARE(label->y(), fixedRect.y());
    QVERIFY(label->width() >= fixedRect.width());
    // The edge the text is aligned to must not move. A right-aligned label placed at x 164 with
    // width 50 ends at 213; if its font needs 60 pixels it starts at 154 and still ends at 213. A
    // centre may be off by one, because halving an odd sum rounds.
    if (label->alignment() & Qt::AlignRight)
        QCOMPARE(label->geometry().right(), fixedRect.right());
    else if (label->alignment() & Qt::AlignHCenter)
        QVERIFY(qAbs(label->geometry().center().x() - fixedRect.center().x()) <= 1);
    else
        QCOMPARE(label->x(), fixedRect.x());
}

void MainWindowTest::noLabelClipsItsText()
{
    if (QFontDatabase::families().isEmpty())
        QSKIP("this platform lists no fonts (offscreen under Wine): text widths mean nothing");
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    // Results as wide as a 32-bit number gets.
    h.openLog(WindowHarness::fixture("wide_values.log"));
    // The offset and the new value have eleven characters each with their sign, as long as a
    // 32-bit number can be. The hex texts show the low 16 bits: -147483648 ends in 0x9400.
    QCOMPARE(asList(shownResults(w)),
             (QStringList{"-2000000000", "-147483648", "0x9400", "-2147483648", "0x0000"}));
    const auto labels = w.findChildren<QLabel*>();
    // Guards the loop below: if the search found no labels, the loop would run over nothing and
    // the test would pass.
    QVERIFY(labels.size() >= 10);
    for (QLabel* label : labels) {
        // A label that wraps its lines (the notes' strip) gets taller instead.
        QVERIFY2(label->wordWrap() || label->width() >= label->sizeHint().width(),
                 qPrintable(label->objectName()));
        QVERIFY2(label->wordWrap() || label->height() >= label->sizeHint().height(),
                 qPrintable(label->objectName()));
    }
    // Shown, the strip is as tall as its wrapped notes.
    QVERIFY(h.show());
    // A hidden window need not have been laid out yet, so the strip's height is read only after
    // showing. heightForWidth() gives the height that the wrapped text needs at the present width.
    auto* notes = part<QLabel>(w, "lblMessage");
    QVERIFY(notes->isVisible());
    QVERIFY(notes->height() >= notes->heightForWidth(notes->width()));

    QCOMPARE(btnOpen(w)->geometry(), QRect(15, 5, 85, 25));
    for (const QPushButton* button : {btnOpen(w), btnClose(w)}) {
        // The picture, the caption and the style's margins fit (the style's own preferred
        // width has a floor of its own).
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        const int content =
            button->iconSize().width() + 4 +
            button->fontMetrics().horizontalAdvance(QString(button->text()).remove(u'&'));
        QVERIFY2(content + 2 * margin <= button->width(), qPrintable(button->objectName()));
    }
    QCOMPARE(btnOpen(w)->text(), QStringLiteral("&Open Log"));
    QCOMPARE(btnOpen(w)->toolTip(), QStringLiteral("Open A14 data capture file"));
    QCOMPARE(btnClose(w)->text(), QStringLiteral("&Close"));
    QVERIFY(!btnOpen(w)->icon().isNull());
    QVERIFY(!btnClose(w)->icon().isNull());
    QCOMPARE(pnlText(w)->height(), 40);
    QCOMPARE(pnlBottom(w)->height(), 35);
    QCOMPARE(pnlResults(w)->height(), 91);
    QCOMPARE(bvlOutput(w)->geometry(), QRect(112, 43, 345, 2));
    QCOMPARE(pgeMain(w)->tabText(0), QStringLiteral("Input"));
    QCOMPARE(pgeMain(w)->tabText(1), QStringLiteral("Output"));
}

void MainWindowTest::facesFallBackToTheirKind_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("hint");
    QTest::newRow("MS Sans Serif") << "MS Sans Serif" << int(QFont::SansSerif);
    QTest::newRow("Arial") << "Arial" << int(QFont::SansSerif);
    QTest::newRow("Tahoma") << "Tahoma" << int(QFont::SansSerif);
    QTest::newRow("Courier New") << "Courier New" << int(QFont::TypeWriter);
    QTest::newRow("Times New Roman") << "Times New Roman" << int(QFont::Serif);
}

// Every face is asked for with the kind it is, so a machine without it falls back to one of the
// same kind: the interface sans serif, the capture view fixed pitch.
void MainWindowTest::facesFallBackToTheirKind()
{
    QFETCH(QString, family);
    QFETCH(int, hint);
    // A plain QFont has no particular style hint, so the expected one can only come from
    // layoutFont().
    QCOMPARE(int(layoutFont(family, 11).styleHint()), hint);
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    for (const QWidget* widget :
         {static_cast<QWidget*>(&w), static_cast<QWidget*>(grdResults(w)),
          static_cast<QWidget*>(lblOffset(w)), static_cast<QWidget*>(lblThru(w))})
        QCOMPARE(widget->font().styleHint(), QFont::SansSerif);
    QCOMPARE(mmoOrig(w)->font().styleHint(), QFont::TypeWriter);
}

void MainWindowTest::windowsFacesMapToInstalledFaces()
{
    if (!QFontDatabase::families().contains(QStringLiteral("Liberation Sans")))
        QSKIP("Liberation fonts are not installed (scripts/setup.sh installs them)");
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    // font() gives the family that was asked for, whereas QFontInfo gives the one the system
    // really chose. Only the second can show that a replacement took place.
    QCOMPARE(QFontInfo(w.font()).family(), QStringLiteral("Liberation Sans"));
    QCOMPARE(QFontInfo(lblOffset(w)->font()).family(), QStringLiteral("Liberation Sans"));
    QCOMPARE(QFontInfo(grdResults(w)->font()).family(), QStringLiteral("Liberation Sans"));
    // pixelSize() is -1 for a font sized in points, so this also checks that sizes are given in
    // pixels and do not change with the screen's resolution.
    QCOMPARE(w.font().pixelSize(), 11);
    QCOMPARE(lblOffset(w)->font().pixelSize(), 13);
    QVERIFY(lblThru(w)->font().bold());
    QCOMPARE(lblOffset(w)->palette().color(QPalette::WindowText), QColor(0, 0, 0x80));
    QVERIFY(QFontInfo(mmoOrig(w)->font()).fixedPitch());
}

void MainWindowTest::minimumOuterSizeAndCloseButton()
{
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    QVERIFY(h.show());

    w.resize(100, 100);
    // The limit holds for the window with its frame, hence frameGeometry() and not size(). The
    // window system may apply a resize later, so the comparison is repeated until it holds.
    QTRY_COMPARE(w.frameGeometry().size(), QSize(600, 392));

    w.resize(900, 500);
    QTRY_COMPARE(w.width(), 900);
    QCOMPARE(pnlBottom(w)->width(), w.width());
    // The button keeps to the right edge: in a panel 900 wide it starts at 810 and is 75 wide,
    // which leaves 15 pixels on its right, as many as Open Log has on its left.
    QCOMPARE(btnClose(w)->geometry(), QRect(pnlBottom(w)->width() - 90, 5, 75, 25));
}

void MainWindowTest::activationRestoresMinimisedWindow()
{
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    QVERIFY(h.show());
    w.showMinimized();
    // Minimising is up to the window system and may take a moment. Waiting for it makes sure that
    // the call below has a minimised window to restore.
    QTRY_VERIFY(w.isMinimized());
    w.activateFromOtherInstance();
    QTRY_VERIFY(!w.isMinimized());
    QVERIFY(w.isVisible());
}

void MainWindowTest::openLogDialogShowsInstruction()
{
    const QString start = QStringLiteral(CORVANE_FIXTURES);
    const QString instructionText =
        QStringLiteral("Select the file containing the data capture from the A14 pcb.");
    // The system's dialog on Windows, where it cannot show the instruction but as its title;
    // Qt's own elsewhere.
    const auto usual = corvane::ui::makeCaptureFileDialog(nullptr, start);
#ifdef Q_OS_WIN
    QVERIFY(!usual->testOption(QFileDialog::DontUseNativeDialog));
    QCOMPARE(usual->windowTitle(), instructionText);
#else
    QVERIFY(usual->testOption(QFileDialog::DontUseNativeDialog));
    QCOMPARE(usual->windowTitle(), QStringLiteral("Open Data Capture File"));
#endif
    QCOMPARE(usual->fileMode(), QFileDialog::ExistingFile);

    // Asking for Qt's own dialog makes the rest of the test the same on every platform. A native
    // dialog has no Qt widgets inside that could be found by name.
    const auto dialog =
        corvane::ui::makeCaptureFileDialog(nullptr, start, corvane::ui::DialogKind::QtOwn);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Open Data Capture File"));
    QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
    QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
    // Canonical paths resolve links and relative parts, so two spellings of one folder compare
    // equal.
    QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(start).canonicalPath());

    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    auto* instruction = dialog->findChild<QLabel*>(QStringLiteral("lblInstruction"));
    QVERIFY(instruction);
    QCOMPARE(instruction->text(), instructionText);
    QVERIFY(instruction->isVisible());
    auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
    QVERIFY(list);
    // The label and the list can have different parents, so both edges are brought into the
    // dialog's coordinates before they are compared.
    const int instructionBottom =
        instruction->mapTo(dialog.get(), QPoint(0, instruction->height())).y();
    QVERIFY(instructionBottom <= list->mapTo(dialog.get(), QPoint(0, 0)).y());
    // The dialog lists the files of the folder, in columns wide enough to read: each of size,
    // type and date as wide as its widest entry, beside the name.
    QTRY_VERIFY(list->model()->rowCount(list->rootIndex()) > 0);
    auto* tree = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    QVERIFY(tree && tree->isVisible());
    // Qt's file model reads a folder in the background, so the rows arrive some time after the
    // dialog is shown. The short wait after this gives the column widths time to follow the rows.
    QTRY_VERIFY(tree->model()->rowCount(tree->rootIndex()) > 5);
    QTest::qWait(50);
    // Column 0, the name, is left to the check below. The cast to the base class is needed because
    // QTreeView makes sizeHintForColumn() protected, while QAbstractItemView has it public.
    for (int column = 1; column < 4; ++column)
        QVERIFY2(
            tree->header()->sectionSize(column) >=
                static_cast<QAbstractItemView*>(tree)->sizeHintForColumn(column),
            qPrintable(QStringLiteral("column %1: %2 < %3")
                           .arg(column)
                           .arg(tree->header()->sectionSize(column))
                           .arg(static_cast<QAbstractItemView*>(tree)->sizeHintForColumn(column))));
    QVERIFY(tree->header()->sectionSize(0) >=
            tree->fontMetrics().horizontalAdvance(QStringLiteral("header_without_rows.log")));
    dialog->reject();
}

void MainWindowTest::openLogDialogStartsInNearestExistingFolder_data()
{
    // A folder below the test's own folder; the dialog's folder, relative to it.
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("shown");
    QTest::newRow("folder exists") << "logs"
                                   << "logs";
    QTest::newRow("folder gone") << "logs/gone"
                                 << "logs";
    QTest::newRow("two levels gone") << "logs/gone/deeper"
                                     << "logs";
    QTest::newRow("a file, not a folder") << "logs/capture.log"
                                          << "logs";
}

void MainWindowTest::openLogDialogStartsInNearestExistingFolder()
{
    QFETCH(QString, saved);
    QFETCH(QString, shown);
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("logs")));
    // An empty file is enough, since the dialog is given its path but nothing reads it. It has to
    // exist, or its row would repeat the one for a missing folder.
    QFile file(folder.filePath(QStringLiteral("logs/capture.log")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    const auto dialog = corvane::ui::makeCaptureFileDialog(
        nullptr, nativePath(folder.filePath(saved)), corvane::ui::DialogKind::QtOwn);
    // The temporary folder may itself be reached through a link, so both sides are resolved before
    // the comparison.
    QCOMPARE(QDir(dialog->directory()).canonicalPath(),
             QDir(folder.filePath(shown)).canonicalPath());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    // The part of the saved path that was dropped, such as "gone" or "capture.log", must not turn
    // up as a file name the user never typed.
    QCOMPARE(name->text(), QString());
    dialog->reject();
}

void MainWindowTest::errorBoxShowsMessageUnderApplicationTitle()
{
    WindowHarness h;
    h.start();
    corvane::ui::setErrorBoxHandler({}); // the real message box
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    Qt::TextFormat format = Qt::AutoText;
    // openLog() does not return while the box is open, so the check is queued beforehand and runs
    // in the box's own event loop. It copies the values out, because the box can no longer be
    // asked once openLog() is back.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = box->standardButtons();
        format = box->textFormat();
        // Ends the box's event loop and lets openLog() go on. Without this click the test would
        // wait for a user.
        box->button(QMessageBox::Ok)->click();
    });
    // A name that looks like markup is shown as it is, not rendered away.
    const QString missing = h.folder.filePath(QStringLiteral("missing <b>.log"));
    h.openLog(missing);
    QCOMPARE(title, QStringLiteral("Corvane Calculator"));
    QCOMPARE(text, QStringLiteral("Cannot open file ") + nativePath(missing) + u'.');
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // The variable starts as Qt::AutoText, under which Qt would take a text with "<b>" for markup.
    // Plain text has to be set on the box for the name to show in full.
    QCOMPARE(format, Qt::PlainText);
}

// Supplies main() with a QApplication, which widgets need, and runs the slots of the class. As the
// class is declared in a .cpp file, its moc output has to be included after it.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
