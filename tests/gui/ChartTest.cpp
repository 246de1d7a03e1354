// The Chart page: its geometry follows loads and ticks (checked through the layout model, and
// in pixels where only the drawing tells), a far-off delta does not flatten the rest, every
// text fits, and pointing at a bar tells its numbers.
#include "WindowHarness.h"

#include "ChartLayout.h"
#include "DeltaChart.h"
#include "ResultsGrid.h"
#include "SlotTableModel.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QToolTip>

#include <cmath>

using namespace corvane::ui;

using corvane::ui::ChartAxis;
using corvane::ui::ChartBar;
using corvane::ui::ChartData;
using corvane::ui::ChartLayout;
using corvane::ui::DeltaChart;
using corvane::ui::Overflow;

namespace {

DeltaChart* chartOf(TfrmCorvaneMain& w)
{
    return w.findChild<DeltaChart*>(QStringLiteral("chtDeltas"));
}

// The window at its smallest size with the Chart page showing.
DeltaChart* showChart(WindowHarness& h, const char* fixture)
{
    TfrmCorvaneMain& w = h.start();
    if (!h.showAt(TfrmCorvaneMain::minimumOuterSize))
        return nullptr;
    h.openLog(WindowHarness::fixture(fixture));
    auto* pages = w.findChild<QTabWidget*>(QStringLiteral("pgeMain"));
    pages->setCurrentWidget(w.findChild<QWidget*>(QStringLiteral("tabChart")));
    return chartOf(w);
}

int labelInt(TfrmCorvaneMain& w, const char* name)
{
    return w.findChild<QLabel*>(QString::fromLatin1(name))->text().toInt();
}

// Every bar agrees with its grid row: order, slot, solid when ticked, standing on the zero
// line, up for a positive delta and down for a negative one; the average line at the Average
// Delta the results show.
void checkChartMatchesGrid(TfrmCorvaneMain& w, const ChartLayout& layout)
{
    auto* model = w.findChild<ResultsGrid*>(QStringLiteral("grdResults"))->model();
    QCOMPARE(layout.bars.size(), std::size_t(model->rowCount()));
    for (int row = 0; row < model->rowCount(); ++row) {
        const ChartLayout::Bar& bar = layout.bars[std::size_t(row)];
        QCOMPARE(bar.row, std::size_t(row));
        QCOMPARE(bar.slotText, model->index(row, SlotTableModel::Slot).data().toString());
        QCOMPARE(bar.solid, model->index(row, SlotTableModel::Select).data(Qt::EditRole).toBool());
        const int delta = model->index(row, SlotTableModel::Delta).data(Qt::EditRole).toInt();
        if (bar.overflow != Overflow::None)
            continue;
        if (delta > 0) {
            QCOMPARE(bar.rect.bottom(), layout.zeroY);
            QCOMPARE(bar.rect.top(), layout.yOf(delta));
        } else if (delta < 0) {
            QCOMPARE(bar.rect.top(), layout.zeroY);
            QCOMPARE(bar.rect.bottom(), layout.yOf(delta));
        }
        if (row > 0)
            QVERIFY(bar.rect.left() > layout.bars[std::size_t(row - 1)].rect.right());
    }
    QVERIFY(layout.average.has_value());
    const int average = labelInt(w, "lblAvgDelta");
    QCOMPARE(layout.average->y, layout.yOf(average));
    QVERIFY(layout.average->text.endsWith(QString::number(average)));
}

// The chart as a screen of `scale` shows it, in device pixels.
QImage drawnAt(DeltaChart& chart, double scale)
{
    QImage image((QSizeF(chart.size()) * scale).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    chart.render(&image);
    return image;
}

// The colour of the device pixel that holds `point`.
QColor pixelAt(const QImage& image, const QPointF& point)
{
    const QPointF at = point * image.devicePixelRatio();
    return image.pixelColor(int(std::floor(at.x())), int(std::floor(at.y())));
}

} // namespace

class ChartTest : public QObject
{
    Q_OBJECT

private slots:
    void pageAfterOutput();
    void followsLoadsAndTicks();
    void textsFitAndKeepApart_data();
    void textsFitAndKeepApart();
    void hugeDeltaKeepsOthersReadable();
    void noDataShowsTheReport();
    void failedLoadDrawsNoAverage();
    void pointingAtABarTellsItsNumbers();
    void axisSteps_data();
    void axisSteps();
    void manySlotsThinTheirLabels();
    void zeroDeltaShowsItsTick_data();
    void zeroDeltaShowsItsTick();
    void tinyDeltaStandsOnItsSide();
    void averageLabelKeepsClearOfZeroSquares_data();
    void averageLabelKeepsClearOfZeroSquares();
};

void ChartTest::pageAfterOutput()
{
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    auto* pages = w.findChild<QTabWidget*>(QStringLiteral("pgeMain"));
    QCOMPARE(pages->count(), 3);
    QCOMPARE(pages->tabText(2), QStringLiteral("Chart"));
    QCOMPARE(pages->widget(2)->objectName(), QStringLiteral("tabChart"));
    QVERIFY(pages->widget(2)->isAncestorOf(chartOf(w)));
    // Nothing loaded: an empty frame.
    QVERIFY(chartOf(w)->chartLayout().bars.empty());
    QVERIFY(!chartOf(w)->chartLayout().average);
}

void ChartTest::followsLoadsAndTicks()
{
    WindowHarness h;
    DeltaChart* chart = showChart(h, "basic.log");
    QVERIFY(chart);
    TfrmCorvaneMain& w = *h.window;
    checkChartMatchesGrid(w, chart->chartLayout());
    QCOMPARE(chart->chartLayout().bars.size(), std::size_t(3));

    // A second capture replaces every bar.
    h.openLog(WindowHarness::fixture("full_cassette.log"));
    ChartLayout layout = chart->chartLayout();
    checkChartMatchesGrid(w, layout);
    QCOMPARE(layout.bars.size(), std::size_t(25));
    QVERIFY(layout.bars[0].solid);
    QVERIFY(!layout.bars[12].solid);

    // Ticks that reach the table (as leaving a cell commits them) turn bars solid and move
    // the average; unticking turns them hollow again.
    QVERIFY(setTicked(w, 12));
    QVERIFY(setTicked(w, 24));
    layout = chart->chartLayout();
    checkChartMatchesGrid(w, layout);
    QVERIFY(layout.bars[12].solid && layout.bars[24].solid);
    QCOMPARE(labelInt(w, "lblAvgDelta"), (2 - 2 + 5) / 3);
    QVERIFY(setTicked(w, 0, false));
    layout = chart->chartLayout();
    checkChartMatchesGrid(w, layout);
    QVERIFY(!layout.bars[0].solid);
}

void ChartTest::textsFitAndKeepApart_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("bars");
    QTest::newRow("1 slot") << "one_slot.log" << 1;
    QTest::newRow("3 slots") << "basic.log" << 3;
    QTest::newRow("25 slots") << "full_cassette.log" << 25;
    QTest::newRow("one huge delta") << "one_huge_delta.log" << 25;
    QTest::newRow("130 slots") << "many_slots.log" << 130;
    QTest::newRow("no data") << "no_data.log" << 0;
}

// At the smallest window every text lies wholly inside the chart and none covers another;
// ticks are at least two lines apart and every slot with a label is named under its bar.
void ChartTest::textsFitAndKeepApart()
{
    if (QFontDatabase::families().isEmpty())
        QSKIP("this platform lists no fonts (offscreen under Wine): text widths mean nothing");
    QFETCH(QString, fixture);
    QFETCH(int, bars);
    WindowHarness h;
    DeltaChart* chart = showChart(h, qPrintable(fixture));
    QVERIFY(chart);
    const ChartLayout layout = chart->chartLayout();
    QCOMPARE(int(layout.bars.size()), bars);
    const std::vector<QRectF> texts = layout.textRects();
    const QRectF inside = QRectF(chart->rect());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        QVERIFY2(inside.contains(texts[i]), qPrintable(QStringLiteral("text %1 cut").arg(i)));
        for (std::size_t j = i + 1; j < texts.size(); ++j) {
            // A cut bar's value and the average's label sit on white over the plot; the others
            // must not touch.
            QVERIFY2(!texts[i].intersects(texts[j]),
                     qPrintable(QStringLiteral("texts %1 and %2 overlap").arg(i).arg(j)));
        }
    }
    for (std::size_t i = 1; i < layout.ticks.size(); ++i)
        QVERIFY(layout.ticks[i - 1].y - layout.ticks[i].y >= 2 * layout.titleRect.height() - 1);
    if (bars > 0 && bars <= 25) {
        for (const ChartLayout::Bar& bar : layout.bars) {
            QVERIFY(bar.slotShown);
            QVERIFY(
                bar.column.contains(QPointF(bar.slotRect.center().x(), bar.column.center().y())));
        }
    }
}

void ChartTest::hugeDeltaKeepsOthersReadable()
{
    WindowHarness h;
    DeltaChart* chart = showChart(h, "one_huge_delta.log");
    QVERIFY(chart);
    TfrmCorvaneMain& w = *h.window;
    ChartLayout layout = chart->chartLayout();
    checkChartMatchesGrid(w, layout);
    QVERIFY(layout.axis.cut);
    const ChartLayout::Bar& huge = layout.bars[6];
    QCOMPARE(huge.overflow, Overflow::Above);
    QCOMPARE(huge.valueText, QStringLiteral("69900"));
    QCOMPARE(huge.rect.top(), layout.plot.top());
    // The others keep their size: a delta of 5 is at least a tenth of the plot high.
    QCOMPARE(chartOf(w)->chartData().bars[24].delta, 5);
    QVERIFY(layout.bars[24].rect.height() >= layout.plot.height() / 10);
    for (std::size_t i = 0; i < layout.bars.size(); ++i)
        QCOMPARE(layout.bars[i].overflow == Overflow::None, i != 6);

    // Ticking it with slot 1 moves the average off the others' scale: the line stays at the
    // edge and says so, with the value the results show.
    QVERIFY(setTicked(w, 6));
    layout = chart->chartLayout();
    QCOMPARE(labelInt(w, "lblAvgDelta"), (2 + 69900) / 2);
    QVERIFY(layout.average);
    QCOMPARE(layout.average->overflow, Overflow::Above);
    QCOMPARE(layout.average->y, layout.plot.top());
    QVERIFY(layout.average->text.contains(QStringLiteral("34951")));
}

void ChartTest::noDataShowsTheReport()
{
    WindowHarness h;
    DeltaChart* chart = showChart(h, "full_cassette.log");
    QVERIFY(chart);
    h.openLog(WindowHarness::fixture("no_data.log"));
    ChartLayout layout = chart->chartLayout();
    QVERIFY(layout.bars.empty());
    QVERIFY(layout.ticks.empty());
    QVERIFY(!layout.average);
    QCOMPARE(layout.message.size(), 4);
    QCOMPARE(layout.message[1], QStringLiteral("NO CASSETTE MAPPING DATA FOUND IN FILE"));
    QVERIFY(layout.message[2].endsWith(QStringLiteral("no_data.log")));

    // The next capture with a table takes the message away.
    h.openLog(WindowHarness::fixture("basic.log"));
    layout = chart->chartLayout();
    QVERIFY(layout.message.isEmpty());
    QCOMPARE(layout.bars.size(), std::size_t(3));
}

void ChartTest::failedLoadDrawsNoAverage()
{
    WindowHarness h;
    DeltaChart* chart = showChart(h, "full_cassette.log");
    QVERIFY(chart);
    h.openLog(WindowHarness::fixture("bad_row.log"));
    QCOMPARE(h.takeErrors().size(), 1);
    const ChartLayout layout = chart->chartLayout();
    // The row read before the bad one stays in the grid, and in the chart; no results, so no
    // average line.
    QCOMPARE(layout.bars.size(), std::size_t(1));
    QVERIFY(!layout.average);
}

void ChartTest::pointingAtABarTellsItsNumbers()
{
    WindowHarness h;
    DeltaChart* chart = showChart(h, "full_cassette.log");
    QVERIFY(chart);
    const ChartLayout layout = chart->chartLayout();
    const QPoint at = layout.bars[12].column.center().toPoint();
    QCOMPARE(layout.barAt(at), 12);
    QHelpEvent help(QEvent::ToolTip, at, chart->mapToGlobal(at));
    QCoreApplication::sendEvent(chart, &help);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(),
             QStringLiteral("Slot 13\nCalculated 13000\nMeasured 12998\nDelta -2"));
    QCOMPARE(layout.barAt(QPointF(layout.plot.left() - 2, layout.plot.center().y())), -1);
}

void ChartTest::axisSteps_data()
{
    QTest::addColumn<QList<int>>("deltas");
    QTest::addColumn<int>("average");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<double>("step");
    QTest::addColumn<bool>("cut");
    // Zero is always on the axis; the ends are whole steps of 1, 2 or 5 times a power of
    // ten, at most 6 of them here, a little beyond the longest bars.
    QTest::newRow("all zero") << QList<int>{0, 0, 0} << 0 << -1.0 << 1.0 << 1.0 << false;
    QTest::newRow("small") << QList<int>{2, -2, 5, 3} << 2 << -4.0 << 6.0 << 2.0 << false;
    QTest::newRow("positive only") << QList<int>{2, 4, 5} << 4 << 0.0 << 6.0 << 1.0 << false;
    QTest::newRow("tilted") << QList<int>{-230, -120, 0, 110, 240} << 0 << -300.0 << 300.0 << 100.0
                            << false;
    QTest::newRow("one far off") << QList<int>{2, -2, 5, 3, 1, 69900} << 2 << -4.0 << 6.0 << 2.0
                                 << true;
    QTest::newRow("average far off")
        << QList<int>{2, -2, 5, 3, 1, 69900} << 35000 << -4.0 << 6.0 << 2.0 << true;
    // Two rows: neither stands out from "the others".
    QTest::newRow("two rows") << QList<int>{2, 69900} << 2 << 0.0 << 80000.0 << 20000.0 << false;
    // Within eight times the others' range nothing is cut.
    QTest::newRow("moderate") << QList<int>{2, -2, 5, 3, 1, 40} << 2 << -10.0 << 50.0 << 10.0
                              << false;
    QTest::newRow("int32 extremes")
        << QList<int>{2147483647, -2147483647 - 1} << 0 << -3e9 << 3e9 << 1e9 << false;
}

void ChartTest::axisSteps()
{
    QFETCH(QList<int>, deltas);
    QFETCH(int, average);
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(double, step);
    QFETCH(bool, cut);
    ChartData data;
    for (const int delta : deltas)
        data.bars.push_back(ChartBar{1, 0, delta, delta, true});
    data.average = average;
    const ChartAxis axis = corvane::ui::fitChartAxis(data, 6);
    QCOMPARE(axis.low, low);
    QCOMPARE(axis.high, high);
    QCOMPARE(axis.step, step);
    QCOMPARE(axis.cut, cut);
}

// 130 slots at the smallest window: bars about three pixels wide, slot numbers every tenth.
void ChartTest::manySlotsThinTheirLabels()
{
    WindowHarness h;
    DeltaChart* chart = showChart(h, "many_slots.log");
    QVERIFY(chart);
    const ChartLayout layout = chart->chartLayout();
    QCOMPARE(layout.bars.size(), std::size_t(130));
    QStringList shown;
    for (const ChartLayout::Bar& bar : layout.bars) {
        QVERIFY(bar.rect.width() >= 1);
        if (bar.slotShown)
            shown << bar.slotText;
    }
    QVERIFY(shown.size() >= 6);
    QCOMPARE(shown.first(), QStringLiteral("1"));
    for (const QString& slot : shown.mid(1))
        QCOMPARE(slot.toInt() % (shown[1].toInt()), 0);
}

void ChartTest::zeroDeltaShowsItsTick_data()
{
    QTest::addColumn<double>("scale");
    QTest::newRow("100%") << 1.0;
    QTest::newRow("150%") << 1.5;
}

// Slots 7 and 18 of the full cassette have a delta of 0. With slot 7 ticked and the average
// at 0, the zero line and the average line run through both: each shows a square of its own
// size over them, solid for the ticked slot and hollow for the other, as the bars are drawn.
void ChartTest::zeroDeltaShowsItsTick()
{
    QFETCH(double, scale);
    WindowHarness h;
    TfrmCorvaneMain& w = h.start();
    QVERIFY(h.showAt(TfrmCorvaneMain::minimumOuterSize));
    h.openLog(WindowHarness::fixture("full_cassette.log"));
    // Ticked as the user does: a click on each box on the Output page, then on the Chart tab.
    QTabBar* tabs = pgeMain(w)->tabBar();
    const auto clickTab = [&](QWidget* page) {
        QTest::mouseClick(tabs, Qt::LeftButton, {},
                          tabs->tabRect(pgeMain(w)->indexOf(page)).center());
        QCOMPARE(pgeMain(w)->currentWidget(), page);
    };
    clickTab(tabOutput(w));
    ResultsGrid* grid = grdResults(w);
    for (const int row : {0, 1, 5, 6, 12}) {
        const QModelIndex box = grid->model()->index(row, SlotTableModel::Select);
        grid->scrollTo(box);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(box).center());
        QCOMPARE(isSelected(w, row), row != 0);
    }
    QCOMPARE(labelInt(w, "lblAvgDelta"), (-2 + 4 + 0 - 2) / 4);
    clickTab(part<QWidget>(w, "tabChart"));
    DeltaChart* chart = chartOf(w);
    QVERIFY(chart->isVisible());
    const ChartLayout layout = chart->chartLayout();
    checkChartMatchesGrid(w, layout);
    QCOMPARE(layout.average->y, layout.zeroY);
    const ChartLayout::Bar& ticked = layout.bars[6];
    const ChartLayout::Bar& unticked = layout.bars[17];
    for (const ChartLayout::Bar* zero : {&ticked, &unticked}) {
        QVERIFY(zero->zero);
        // Centred, on whole pixels.
        QVERIFY(qAbs(zero->rect.center().y() - layout.zeroY) <= layout.unit / 2);
        QVERIFY(qAbs(zero->rect.center().x() - zero->column.center().x()) <= layout.unit / 2);
        QCOMPARE(zero->rect.size(), QSizeF(chartZeroSide, chartZeroSide) * layout.unit);
    }
    QVERIFY(ticked.solid && !unticked.solid);
    for (std::size_t i = 0; i < layout.bars.size(); ++i)
        QCOMPARE(layout.bars[i].zero, i == 6 || i == 17);

    // In pixels: the middle of each square is what the middle of a bar of its kind is.
    const QImage image = drawnAt(*chart, scale);
    const QColor solid = pixelAt(image, layout.bars[5].rect.center());  // ticked, delta 4
    const QColor hollow = pixelAt(image, layout.bars[2].rect.center()); // not ticked, 5
    QVERIFY(solid != hollow);
    const QColor zeroLine = pixelAt(image, QPointF(layout.plot.left() + 1, layout.zeroY));
    QVERIFY(zeroLine != solid && zeroLine != hollow);
    QCOMPARE(pixelAt(image, ticked.rect.center()), solid);
    QCOMPARE(pixelAt(image, unticked.rect.center()), hollow);
    // The hollow square's outline is the bars' colour, all round, over both lines.
    const double in = layout.unit;
    for (const QPointF& edge :
         {QPointF(unticked.rect.left() + in / 2, layout.zeroY),
          QPointF(unticked.rect.right() - in / 2, layout.zeroY),
          QPointF(unticked.rect.center().x(), unticked.rect.top() + in / 2),
          QPointF(unticked.rect.center().x(), unticked.rect.bottom() - in / 2)}) {
        QCOMPARE(pixelAt(image, edge), solid);
    }
}

// On an axis of a hundred thousand, deltas of 1 and -1 are far less than a pixel high: each
// still shows a bar of two pixels, on its own side of the zero line.
void ChartTest::tinyDeltaStandsOnItsSide()
{
    ChartData data;
    data.bars = {ChartBar{1, 0, 1, 1, true}, ChartBar{2, 0, -1, -1, false},
                 ChartBar{3, 0, 69900, 69900, false}};
    data.average = 1;
    const ChartLayout layout =
        layoutChart(data, QRectF(0, 0, 600, 300), QFontMetricsF(QApplication::font()), 0, 3,
                    ChartAxis{-100000, 100000, 50000, false});
    const QRectF& up = layout.bars[0].rect;
    const QRectF& down = layout.bars[1].rect;
    QCOMPARE(up.bottom(), layout.zeroY);
    QCOMPARE(up.height(), 2 * layout.unit);
    QCOMPARE(down.top(), layout.zeroY);
    QCOMPARE(down.height(), 2 * layout.unit);
}

void ChartTest::averageLabelKeepsClearOfZeroSquares_data()
{
    QTest::addColumn<int>("average");
    QTest::addColumn<double>("low"); // the axis
    QTest::addColumn<double>("high");
    QTest::newRow("room above") << 0 << -10.0 << 10.0;
    QTest::newRow("average just above zero") << 1 << -100.0 << 100.0;
    // Zero a pixel below the top: no room above the squares for the label.
    QTest::newRow("no room above") << 0 << -100.0 << 0.5;
}

// The Average Delta's label stands at the right end of its line; the last slot's zero square
// lies there too, and the label's white ground would pale it.
void ChartTest::averageLabelKeepsClearOfZeroSquares()
{
    QFETCH(int, average);
    QFETCH(double, low);
    QFETCH(double, high);
    ChartData data;
    data.bars = {ChartBar{1, 0, -3, -3, true}, ChartBar{2, 0, 3, 3, true},
                 ChartBar{3, 0, 0, 0, false}};
    data.average = average;
    const ChartLayout layout =
        layoutChart(data, QRectF(0, 0, 300, 300), QFontMetricsF(QApplication::font()), 0, 3,
                    ChartAxis{low, high, 50, false});
    const ChartLayout::Bar& zero = layout.bars[2];
    QVERIFY(zero.zero);
    QVERIFY(layout.average);
    const QRectF label = layout.average->textRect;
    QVERIFY(zero.column.left() < label.right()); // under the label, were it not moved
    QVERIFY2(!label.intersects(zero.rect), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                          .arg(label.x())
                                                          .arg(label.y())
                                                          .arg(label.width())
                                                          .arg(label.height())));
    QVERIFY(layout.area.contains(label));
}

QTEST_MAIN(ChartTest)
#include "ChartTest.moc"
