// The results grid: its model over the slot table, its look, ticking slots with keys and
// mouse (each tick reaches the table and the results at once), the current row staying
// where the user put it, and copying rows.
#include "MemoryLimit.h"
#include "WindowHarness.h"

#include "GridDelegates.h"
#include "GridHeaders.h"
#include "ResultsGrid.h"
#include "SlotTableModel.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QDialog>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

using namespace corvane::ui;

namespace {

QPoint cellCentre(const ResultsGrid* grid, int row, int column)
{
    return grid->visualRect(grid->model()->index(row, column)).center();
}

// The full cassette on the Output page, the grid focused on slot 1's check box.
void showOutputPage(WindowHarness& h)
{
    TfrmCorvaneMain& w = h.start();
    w.resize(700, 500);
    QVERIFY(h.show());
    h.openLog(WindowHarness::fixture("full_cassette.log"));
    pgeMain(w)->setCurrentWidget(tabOutput(w));
    grdResults(w)->setFocus();
    QTRY_VERIFY(grdResults(w)->hasFocus());
    QCOMPARE(grdResults(w)->currentIndex(), dtsData(w)->index(0, SlotTableModel::Select));
}

} // namespace

class ResultsGridTest : public QObject
{
    Q_OBJECT

private slots:
    void modelFollowsTheTable();
    void copyBeyondTheMemoryLeftIsSaid();
    void gridHasItsFixedColumns_data();
    void gridHasItsFixedColumns();
    void cellsShowValuesWhole_data();
    void cellsShowValuesWhole();
    void eachLoadStartsFromFixedWidths();
    void wholeRowsAtEveryScrollPosition_data();
    void wholeRowsAtEveryScrollPosition();
    void headingRowHoldsItsLines_data();
    void headingRowHoldsItsLines();
    void gridFitsItsPageWithoutSideScrolling_data();
    void gridFitsItsPageWithoutSideScrolling();
    void spaceTicksAtOnce();
    void currentRowStaysOnRecomputation();
    void clickTicksAtOnce();
    void untickShowsInTheResultsAtOnce();
    void firstClickOnCurrentRowToggles_data();
    void firstClickOnCurrentRowToggles();
    void leavingTheGridKeepsTheTick();
    void tabLeavesTheGrid_data();
    void tabLeavesTheGrid();
    void copyGivesRowsWithHeadings();
};

void ResultsGridTest::modelFollowsTheTable()
{
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    QAbstractItemModelTester tester(dtsData(w),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    for (const char* file : {"basic.log", "full_cassette.log", "no_data.log", "bad_row.log",
                             "two_tables.log", "empty.log"}) {
        h.openLog(WindowHarness::fixture(file));
        QCOMPARE(dtsData(w)->rowCount(), static_cast<int>(h.data->tblData.recordCount()));
    }
    QCOMPARE(h.takeErrors(), QStringList{QStringLiteral("'2O05' is not a valid integer value.")});
    h.openLog(WindowHarness::fixture("basic.log"));
    QVERIFY(dtsData(w)->setData(dtsData(w)->index(2, SlotTableModel::Select), true));
    QVERIFY(isSelected(w, 2));
    // Only Select can be changed.
    QVERIFY(!dtsData(w)->setData(dtsData(w)->index(2, SlotTableModel::Calc), 5));
    for (int column = 0; column < SlotTableModel::ColumnCount; ++column) {
        const bool editable = dtsData(w)->flags(dtsData(w)->index(0, column)) & Qt::ItemIsEditable;
        QCOMPARE(editable, column == SlotTableModel::Select);
    }
}

void ResultsGridTest::gridHasItsFixedColumns_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("heading");
    QTest::newRow("Select") << 0 << 53 << "Select";
    QTest::newRow("Slot") << 1 << 46 << "Slot #";
    QTest::newRow("Calc") << 2 << 116 << "Calc. Slot (mid)";
    QTest::newRow("Meas") << 3 << 116 << "Meas. Slot (mid)";
    QTest::newRow("Thick") << 4 << 74 << "Thickness (mils)";
    QTest::newRow("Delta") << 5 << 88 << "Delta (M-C)";
    QTest::newRow("Hex") << 6 << 74 << "Hex";
}

void ResultsGridTest::gridHasItsFixedColumns()
{
    QFETCH(int, column);
    QFETCH(int, width);
    QFETCH(QString, heading);
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    h.openLog(WindowHarness::fixture("full_cassette.log"));
    ResultsGrid* grid = grdResults(w);
    QCOMPARE(grid->model(), dtsData(w));
    QCOMPARE(grid->columnWidth(column), width);
    QCOMPARE(dtsData(w)->headerData(column, Qt::Horizontal).toString(), heading);
    QCOMPARE(grid->horizontalHeader(), grid->celColumnHead);
    // The heading row fits its lines at the heading face: a platform that lists no fonts
    // (offscreen under Wine) measures text that means nothing.
    if (!QFontDatabase::families().isEmpty())
        QCOMPARE(grid->horizontalHeader()->height(), 28);
    QCOMPARE(grid->verticalHeader()->width(), 15);
    QCOMPARE(grid->rowHeight(0), 21);
    QCOMPARE(grid->rowHeight(24), 21);
    QCOMPARE(grid->horizontalHeader()->sectionResizeMode(column), QHeaderView::Interactive);
    QCOMPARE(grid->font().pixelSize(), 12);
    QVERIFY(grid->celColumnHead->font().bold());
    QCOMPARE(grid->itemDelegateForColumn(column),
             column == 0   ? static_cast<QAbstractItemDelegate*>(grid->celCheck)
             : column == 4 ? grid->celSingle
             : column == 6 ? grid->celHex
                           : grid->celWord);
}

void ResultsGridTest::cellsShowValuesWhole_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("cells");
    // Wider than the masks "iiiii" and "###.#": shown whole.
    QTest::newRow("wide numbers") << 0 << QStringList{"1234567", "147483648",  "0",
                                                      "12345.6", "-147483648", "9400"};
    QTest::newRow("32-bit extremes")
        << 1 << QStringList{"2", "2147483647", "-2147483648", "-25.4", "1", "0001"};
    // The Hex column shows the low 16 bits of a negative delta.
    QTest::newRow("negative delta") << 2 << QStringList{"3", "2000", "1994", "25.0", "-6", "FFFA"};
}

void ResultsGridTest::cellsShowValuesWhole()
{
    QFETCH(int, row);
    QFETCH(QStringList, cells);
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    h.openLog(WindowHarness::fixture("wide_values.log"));
    const QFontMetrics metrics(grdResults(w)->font());
    for (int column = SlotTableModel::Slot; column < SlotTableModel::ColumnCount; ++column) {
        const QString text = dtsData(w)->index(row, column).data().toString();
        QCOMPARE(text, cells[column - 1]);
        QVERIFY2(grdResults(w)->columnWidth(column) > metrics.horizontalAdvance(text),
                 qPrintable(text));
    }
}

void ResultsGridTest::eachLoadStartsFromFixedWidths()
{
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    auto* grid = w.findChild<ResultsGrid*>(QStringLiteral("grdResults"));
    QVERIFY(grid);
    const auto widths = [grid] {
        QList<int> list;
        for (int column = 0; column < SlotTableModel::ColumnCount; ++column)
            list << grid->columnWidth(column);
        return list;
    };
    QList<int> fixedWidths;
    for (int column = 0; column < SlotTableModel::ColumnCount; ++column)
        fixedWidths << ResultsGrid::fixedColumnWidth(column);

    h.openLog(WindowHarness::fixture("wide_values.log"));
    QVERIFY(grid->columnWidth(SlotTableModel::Slot) >
            ResultsGrid::fixedColumnWidth(SlotTableModel::Slot));
    h.openLog(WindowHarness::fixture("full_cassette.log"));
    QCOMPARE(widths(), fixedWidths);

    // A column the user widened or narrowed goes back too.
    grid->setColumnWidth(SlotTableModel::Meas, 300);
    grid->setColumnWidth(SlotTableModel::Slot, 20);
    h.openLog(WindowHarness::fixture("basic.log"));
    QCOMPARE(widths(), fixedWidths);
    // So does a capture without rows.
    h.openLog(WindowHarness::fixture("wide_values.log"));
    h.openLog(WindowHarness::fixture("no_data.log"));
    QCOMPARE(widths(), fixedWidths);
}

void ResultsGridTest::wholeRowsAtEveryScrollPosition_data()
{
    // The outer height of the window: room for a few rows, and for most of the 25.
    QTest::addColumn<int>("height");
    for (const int height : {392, 450, 517, 560, 600})
        QTest::addRow("height %d", height) << height;
}

void ResultsGridTest::wholeRowsAtEveryScrollPosition()
{
    QFETCH(int, height);
    WindowHarness h;
    h.writeIni(QByteArray("[Main]\nLeft=0\nTop=0\nWidth=700\nHeight=") +
               QByteArray::number(height) + '\n');
    TfrmCorvaneMain& w = h.start();
    QVERIFY(h.show());
    h.openLog(WindowHarness::fixture("full_cassette.log"));
    auto* pages = w.findChild<QTabWidget*>(QStringLiteral("pgeMain"));
    auto* grid = w.findChild<ResultsGrid*>(QStringLiteral("grdResults"));
    QVERIFY(pages && grid);
    pages->setCurrentWidget(w.findChild<QWidget*>(QStringLiteral("tabOutput")));
    QTRY_VERIFY(grid->isVisible());
    QScrollBar* bar = grid->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);

    const auto checkWhole = [grid](const char* how, int value) {
        const int top = grid->rowAt(0);
        const QString where = QStringLiteral("%1 to %2").arg(QLatin1String(how)).arg(value);
        QVERIFY2(top == value, qPrintable(where));
        QVERIFY2(grid->rowViewportPosition(top) == 0, qPrintable(where));
    };
    for (int value = 0; value <= bar->maximum(); ++value) {
        bar->setValue(value);
        checkWhole("scroll bar", value);
    }
    // Scrolled back from the end, and to the end with the keyboard.
    bar->setValue(0);
    checkWhole("scroll bar", 0);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(grid->currentIndex().row(), 24);
    checkWhole("Ctrl+End", bar->maximum());
    // The last row whole at the end.
    QVERIFY(grid->rowViewportPosition(24) + grid->rowHeight(24) <= grid->viewport()->height());
    // A window made taller at the end keeps whole rows too.
    w.resize(w.width(), w.height() + 30);
    QTRY_COMPARE(grid->rowViewportPosition(grid->rowAt(0)), 0);
    QCOMPARE(grid->rowAt(0), bar->value());
}

void ResultsGridTest::headingRowHoldsItsLines_data()
{
    // The heading face's character height, and a width the user gave the Calc column.
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<int>("calcWidth");
    QTest::newRow("the grid's own face") << 12 << 116;
    QTest::newRow("a taller face") << 17 << 116;
    QTest::newRow("a much taller face") << 30 << 116;
    QTest::newRow("a narrowed column, three lines") << 12 << 45;
}

void ResultsGridTest::headingRowHoldsItsLines()
{
    // A face taller than the one the grid is drawn for (a fallback face on a system without
    // it) must not cut the two-line headings at top and bottom.
    if (QFontDatabase::families().isEmpty())
        QSKIP("this platform lists no fonts (offscreen under Wine): text heights mean nothing");
    QFETCH(int, pixelSize);
    QFETCH(int, calcWidth);
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    h.openLog(WindowHarness::fixture("full_cassette.log"));
    ColumnHeadView* head = grdResults(w)->celColumnHead;
    QFont font = head->font();
    font.setPixelSize(pixelSize);
    head->setFont(font);
    grdResults(w)->setColumnWidth(SlotTableModel::Calc, calcWidth);
    const QFontMetrics metrics(font);
    int tallest = 0;
    for (int column = 0; column < SlotTableModel::ColumnCount; ++column) {
        const QRect cell(0, 0, head->sectionSize(column) - 4, 1000);
        const QRect lines = metrics.boundingRect(cell, Qt::AlignCenter | Qt::TextWordWrap,
                                                 SlotTableModel::heading(column));
        tallest = std::max(tallest, lines.height());
    }
    QVERIFY2(tallest >= 2 * metrics.height(), "Thickness (mils) takes two lines or more");
    QCOMPARE(head->height(), std::max(28, tallest));
    QCOMPARE(head->neededHeight(), head->height());
    // Back at the grid's face and widths, the row is 28 pixels high again.
    font.setPixelSize(12);
    head->setFont(font);
    grdResults(w)->setColumnWidth(SlotTableModel::Calc, 116);
    if (QFontMetrics(font).height() <= 14) // the faces the window is drawn for
        QCOMPARE(head->height(), 28);
}

void ResultsGridTest::gridFitsItsPageWithoutSideScrolling_data()
{
    // The window's outer width, the capture, and the Hex column's width.
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("capture");
    QTest::addColumn<bool>("hexAsDesigned");
    QTest::newRow("smallest window") << 600 << "full_cassette.log" << false;
    QTest::newRow("room to spare") << 700 << "full_cassette.log" << true;
    QTest::newRow("few rows, no vertical bar") << 600 << "basic.log" << true;
}

void ResultsGridTest::gridFitsItsPageWithoutSideScrolling()
{
    // The fixed widths beside the vertical scroll bar are a few pixels wider than the page at
    // the smallest window: the last column gives them up, never below what it shows.
    QFETCH(int, width);
    QFETCH(QString, capture);
    QFETCH(bool, hexAsDesigned);
    WindowHarness h;
    h.writeIni(QByteArray("[Main]\nLeft=0\nTop=0\nHeight=480\nWidth=") + QByteArray::number(width) +
               '\n');
    TfrmCorvaneMain& w = h.start();
    QVERIFY(h.show());
    h.openLog(WindowHarness::fixture(capture));
    pgeMain(w)->setCurrentWidget(tabOutput(w));
    ResultsGrid* grid = grdResults(w);
    QTRY_VERIFY(grid->isVisible());
    QTRY_COMPARE(grid->horizontalScrollBar()->maximum(), 0);
    const int hex = grid->columnWidth(SlotTableModel::Hex);
    if (hexAsDesigned)
        QCOMPARE(hex, 74);
    else // as much as the system's frames and scroll bar leave
        QVERIFY2(hex <= 74, qPrintable(QString::number(hex)));
    const QFontMetrics bold(grid->celColumnHead->font());
    const QFontMetrics body(grid->font());
    QVERIFY(hex > bold.horizontalAdvance(QStringLiteral("Hex")) + 4);
    QVERIFY(hex > body.horizontalAdvance(QStringLiteral("FFFE")) + 4);
    for (int column = 0; column < SlotTableModel::Hex; ++column)
        QCOMPARE(grid->columnWidth(column), ResultsGrid::fixedColumnWidth(column));

    // Widened, the column has its width back; narrowed again, it gives it up again.
    w.resize(w.width() + 100, w.height());
    QTRY_COMPARE(grid->columnWidth(SlotTableModel::Hex), 74);
    w.resize(w.width() - 100, w.height());
    QTRY_COMPARE(grid->columnWidth(SlotTableModel::Hex), hex);
    QCOMPARE(grid->horizontalScrollBar()->maximum(), 0);
}

void ResultsGridTest::spaceTicksAtOnce()
{
    WindowHarness h;
    showOutputPage(h);
    TfrmCorvaneMain& w = *h.window;
    QCOMPARE(lblAvgDelta(w)->text(), QStringLiteral("2")); // slot 1 alone
    // Each change of a tick reaches the table once: one post, one recomputation.
    QSignalSpy posts(dtsData(w), &QAbstractItemModel::dataChanged);

    QTest::keyClick(grdResults(w), Qt::Key_Down);
    QCOMPARE(grdResults(w)->currentIndex().row(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    // The tick counts while the cell is still current: slots 1 and 2, (2 + -2) / 2.
    QVERIFY(isSelected(w, 1));
    QCOMPARE(posts.count(), 1);
    QCOMPARE(lblAvgDelta(w)->text(), QStringLiteral("0"));
    QCOMPARE(lblThru(w)->text(), QStringLiteral("250"));
    QCOMPARE(lblThruHex(w)->text(), QStringLiteral("0x00FA"));
    QCOMPARE(grdResults(w)->currentIndex().row(), 1);

    // Leaving the cell posts nothing more.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(posts.count(), 1);
    QVERIFY(isSelected(w, 1));

    // Untick slot 1 again: back up and space, twice to tick and untick it in the cell.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QCOMPARE(grdResults(w)->currentIndex().row(), 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(!isSelected(w, 0));
    QCOMPARE(lblAvgDelta(w)->text(), QStringLiteral("-2"));
    QCOMPARE(lblAvgDeltaHex(w)->text(), QStringLiteral("0xFFFE"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(isSelected(w, 0));
    QCOMPARE(lblAvgDelta(w)->text(), QStringLiteral("0"));
    QCOMPARE(posts.count(), 3);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(posts.count(), 3);
    QVERIFY(h.errors.isEmpty());
}

void ResultsGridTest::currentRowStaysOnRecomputation()
{
    WindowHarness h;
    showOutputPage(h);
    TfrmCorvaneMain& w = *h.window;
    const int scroll = grdResults(w)->verticalScrollBar()->value();

    // Tick slot 2, move down: the highlight is on slot 3, not on the last slot.
    QTest::keyClick(grdResults(w), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(grdResults(w)->currentIndex().row(), 2);
    QCOMPARE(grdResults(w)->rowIndicator->currentRow(), 2);
    QCOMPARE(grdResults(w)->verticalScrollBar()->value(), scroll);

    // So the next key press ticks slot 3.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(grdResults(w)->currentIndex().row(), 3);
    QList<int> ticked;
    for (int row = 0; row < dtsData(w)->rowCount(); ++row) {
        if (isSelected(w, row))
            ticked << row;
    }
    QCOMPARE(ticked, (QList<int>{0, 1, 2}));
    QCOMPARE(lblAvgDelta(w)->text(), QStringLiteral("1")); // (2 - 2 + 5) / 3
}

void ResultsGridTest::clickTicksAtOnce()
{
    WindowHarness h;
    showOutputPage(h);
    TfrmCorvaneMain& w = *h.window;
    ResultsGrid* grid = grdResults(w);
    QSignalSpy posts(dtsData(w), &QAbstractItemModel::dataChanged);

    // One click on slot 3's box ticks it, in the cell and in the table at once.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      cellCentre(grid, 2, SlotTableModel::Select));
    QCOMPARE(grid->currentIndex(), dtsData(w)->index(2, SlotTableModel::Select));
    auto* editor =
        qobject_cast<corvane::ui::SelectEditor*>(grid->indexWidget(grid->currentIndex()));
    QVERIFY(editor);
    QVERIFY(editor->isChecked());
    QVERIFY(isSelected(w, 2));
    QCOMPARE(posts.count(), 1);
    QCOMPARE(lblAvgDelta(w)->text(), QStringLiteral("3")); // (2 + 5) / 2

    // A second click on the open box unticks it, a third ticks it again; each counts.
    QTest::mouseClick(editor, Qt::LeftButton);
    QVERIFY(!editor->isChecked());
    QVERIFY(!isSelected(w, 2));
    QCOMPARE(lblAvgDelta(w)->text(), QStringLiteral("2"));
    QTest::mouseClick(editor, Qt::LeftButton);
    QVERIFY(isSelected(w, 2));
    QCOMPARE(posts.count(), 3);

    // Clicking another cell leaves it without posting again.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      cellCentre(grid, 5, SlotTableModel::Meas));
    QCOMPARE(posts.count(), 3);
    QVERIFY(isSelected(w, 2));
    QCOMPARE(lblAvgDelta(w)->text(), QStringLiteral("3"));
    QCOMPARE(grid->currentIndex().row(), 5);
}

void ResultsGridTest::untickShowsInTheResultsAtOnce()
{
    // Slots 1, 3 and 4 ticked, then slot 1's box clicked empty: the panel at that moment
    // reads the value of slots 3 and 4, which the boxes show.
    WindowHarness h;
    showOutputPage(h);
    TfrmCorvaneMain& w = *h.window;
    ResultsGrid* grid = grdResults(w);
    for (const int row : {2, 3})
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          cellCentre(grid, row, SlotTableModel::Select));
    QCOMPARE(lblAvgDelta(w)->text(), QStringLiteral("2")); // (2 + 5 + 1) / 3
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      cellCentre(grid, 0, SlotTableModel::Select));
    QCOMPARE(grid->currentIndex().row(), 0);
    QVERIFY(!isSelected(w, 0));
    QCOMPARE(lblAvgDelta(w)->text(), QStringLiteral("3")); // (5 + 1) / 2
    QCOMPARE(lblThru(w)->text(), QStringLiteral("253"));
}

void ResultsGridTest::firstClickOnCurrentRowToggles_data()
{
    // What came just before the click on the current row's box, which row that is, and the
    // Average Delta once the click has toggled it.
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("average");
    QTest::newRow("loading on the Input page") << "load" << 0 << "0";
    QTest::newRow("returning to the Output page") << "return" << 2 << "2";
    QTest::newRow("closing the Save dialog") << "save dialog" << 0 << "0";
}

void ResultsGridTest::firstClickOnCurrentRowToggles()
{
    QFETCH(QString, before);
    QFETCH(int, row);
    QFETCH(QString, average);
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    QVERIFY(h.showAt(QSize(700, 500)));
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    h.openLog(WindowHarness::fixture("full_cassette.log"));
    ResultsGrid* grid = grdResults(w);
    QTabBar* tabs = pgeMain(w)->tabBar();
    const auto clickTab = [&](QWidget* page) {
        QTest::mouseClick(tabs, Qt::LeftButton, {},
                          tabs->tabRect(pgeMain(w)->indexOf(page)).center());
        QCOMPARE(pgeMain(w)->currentWidget(), page);
        QCoreApplication::processEvents(); // as between a user's clicks
    };
    const auto clickBox = [&](int boxRow) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          cellCentre(grid, boxRow, SlotTableModel::Select));
    };
    clickTab(tabOutput(w));
    if (before == QLatin1String("return")) {
        clickBox(row); // ticks slot 3, which becomes the current row
        QVERIFY(isSelected(w, row));
        clickTab(tabInput(w));
        clickTab(tabOutput(w));
    } else if (before == QLatin1String("save dialog")) {
        // A real modal dialog takes the focus from the window; the window system gives the
        // window its turn back when the dialog closes.
        w.setRecordChooser([](QWidget* parent, const QString&) {
            QDialog dialog(parent);
            QTimer::singleShot(0, &dialog, &QDialog::reject);
            dialog.exec();
            return RecordTarget{};
        });
        QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
    }
    QCOMPARE(grid->currentIndex(), dtsData(w)->index(row, SlotTableModel::Select));
    const bool wasSelected = isSelected(w, row);

    clickBox(row);
    QCOMPARE(isSelected(w, row), !wasSelected);
    QCOMPARE(lblAvgDelta(w)->text(), average);
    // The box shows it too, and the next click toggles it back.
    auto* editor = qobject_cast<SelectEditor*>(grid->indexWidget(grid->currentIndex()));
    QVERIFY(!editor || editor->isChecked() == !wasSelected);
    clickBox(row);
    QCOMPARE(isSelected(w, row), wasSelected);
    QVERIFY(h.errors.isEmpty());
}

void ResultsGridTest::leavingTheGridKeepsTheTick()
{
    // The tick counted when it was made; focus or page leaving the grid posts nothing more.
    WindowHarness h;
    showOutputPage(h);
    TfrmCorvaneMain& w = *h.window;
    QSignalSpy posts(dtsData(w), &QAbstractItemModel::dataChanged);
    QTest::keyClick(grdResults(w), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(isSelected(w, 1));
    btnOpen(w)->setFocus();
    QTRY_VERIFY(btnOpen(w)->hasFocus());
    QVERIFY(isSelected(w, 1));
    QCOMPARE(lblAvgDelta(w)->text(), QStringLiteral("0"));
    QCOMPARE(posts.count(), 1);

    grdResults(w)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(isSelected(w, 2));
    QCOMPARE(lblAvgDelta(w)->text(), QStringLiteral("1"));
    pgeMain(w)->setCurrentWidget(tabInput(w));
    QVERIFY(isSelected(w, 2));
    QCOMPARE(posts.count(), 2);
}

void ResultsGridTest::tabLeavesTheGrid_data()
{
    // Where the grid's current cell is, and the key.
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    const int shift = Qt::ShiftModifier;
    QTest::newRow("Tab from an open box") << int(SlotTableModel::Select) << int(Qt::Key_Tab) << 0;
    QTest::newRow("Shift+Tab from an open box")
        << int(SlotTableModel::Select) << int(Qt::Key_Backtab) << shift;
    QTest::newRow("Tab from a number cell") << int(SlotTableModel::Meas) << int(Qt::Key_Tab) << 0;
    QTest::newRow("Shift+Tab from a number cell")
        << int(SlotTableModel::Meas) << int(Qt::Key_Backtab) << shift;
}

void ResultsGridTest::tabLeavesTheGrid()
{
    QFETCH(int, column);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    WindowHarness h;
    showOutputPage(h);
    TfrmCorvaneMain& w = *h.window;
    ResultsGrid* grid = grdResults(w);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    for (int c = 0; c < column; ++c)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    const QModelIndex current = dtsData(w)->index(1, column);
    QCOMPARE(grid->currentIndex(), current);
    QCOMPARE(grid->indexWidget(current) != nullptr, column == SlotTableModel::Select);
    QSignalSpy posts(dtsData(w), &QAbstractItemModel::dataChanged);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QWidget* focused = QApplication::focusWidget();
    QVERIFY(focused);
    QVERIFY2(focused != grid && !grid->isAncestorOf(focused),
             qPrintable(focused->objectName() + u' ' + focused->metaObject()->className()));
    // The grid keeps its place and the ticks; the way back in leads to the same cell.
    QCOMPARE(grid->currentIndex(), current);
    QCOMPARE(posts.count(), 0);
    QVERIFY(isSelected(w, 0));
    QVERIFY(!isSelected(w, 1));
    const Qt::Key back = key == Qt::Key_Tab ? Qt::Key_Backtab : Qt::Key_Tab;
    QTest::keyClick(focused, back, key == Qt::Key_Tab ? Qt::ShiftModifier : Qt::NoModifier);
    QTRY_VERIFY(grid->hasFocus());
    QCOMPARE(grid->currentIndex(), current);
}

void ResultsGridTest::copyGivesRowsWithHeadings()
{
    WindowHarness h;
    showOutputPage(h);
    TfrmCorvaneMain& w = *h.window;
    ResultsGrid* grid = grdResults(w);
    const QString headings = QStringLiteral(
        "Select\tSlot #\tCalc. Slot (mid)\tMeas. Slot (mid)\tThickness (mils)\tDelta (M-C)\tHex\n");

    grid->clearSelection();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
    const QStringList all = QGuiApplication::clipboard()->text().split(u'\n');
    QCOMPARE(all.size(), 1 + 25 + 1); // headings, 25 slots, the final line break
    QCOMPARE(all.first() + u'\n', headings);
    QCOMPARE(all[1], QStringLiteral("True\t1\t1000\t1002\t25.1\t2\t0002"));

    grid->selectRow(1);
    grid->selectionModel()->select(dtsData(w)->index(24, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(),
             headings + QStringLiteral("False\t2\t2000\t1998\t25.2\t-2\tFFFE\n"
                                       "False\t25\t25000\t25005\t25.5\t5\t0005\n"));

    // The value labels can be selected and copied too.
    QVERIFY(lblThru(w)->textInteractionFlags() & Qt::TextSelectableByMouse);
}

// Ctrl+C on more rows than the memory left can hold as text: the error box says so, and the
// window goes on.
void ResultsGridTest::copyBeyondTheMemoryLeftIsSaid()
{
    QByteArray capture = "> map\r\nwaf#  slot#     min     mid    max    low    mid    high    "
                         "thickness   status\r\n";
    for (int row = 1; row <= 100000; ++row)
        capture += ' ' + QByteArray::number(row).rightJustified(6) +
                   "     1     1000    1100   1200   1003   1103   1203     25.1     ok\r\n";
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    QVERIFY(!h.openCapture(capture).isEmpty());
    QCOMPARE(dtsData(w)->rowCount(), 100000);
    pgeMain(w)->setCurrentWidget(tabOutput(w));
    grdResults(w)->clearSelection(); // every row
    const QString newValue = lblThru(w)->text();
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    {
        MemoryLimit limit(4 << 20);
        if (!limit.whyNone().isEmpty())
            QSKIP(qPrintable(limit.whyNone()));
        QTest::keyClick(grdResults(w), Qt::Key_C, Qt::ControlModifier);
    }
    QCOMPARE(h.takeErrors(), QStringList{QStringLiteral("Not enough memory.")});
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    QCOMPARE(lblThru(w)->text(), newValue);
}

QTEST_MAIN(ResultsGridTest)
#include "ResultsGridTest.moc"
