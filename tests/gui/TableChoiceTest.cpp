// Choosing another table of the capture and an earlier one to compare it with, through the
// choosers' keys and clicks, as the engineer checks an adjustment in one window.
#include "WindowHarness.h"

#include "ChartLayout.h"
#include "DeltaChart.h"
#include "MessageArea.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>

using namespace corvane::ui;

namespace {

QComboBox* cboTable(const QObject& w)
{
    return part<QComboBox>(w, "cboTable");
}
QComboBox* cboCompare(const QObject& w)
{
    return part<QComboBox>(w, "cboCompare");
}
QLabel* lblAsFound(const QObject& w)
{
    return part<QLabel>(w, "lblAsFound");
}
QString strip(const QObject& w)
{
    return part<MessageArea>(w, "pnlMessage")->text();
}

} // namespace

class TableChoiceTest : public QObject
{
    Q_OBJECT

private slots:
    // Open Log shows the last table with nothing to compare; the choosers list the tables only
    // when the user steps into them. An earlier table shows with its own rows and optical offset,
    // only its first row ticked, the Input page at its header, and the strip says it is not the
    // last; comparing it with the table before gives the Delta before column and the as-found
    // line, which follow the ticks.
    void chooseTableAndComparison()
    {
        WindowHarness h;
        TfrmCorvaneMain& w = h.start();
        QVERIFY(h.show());
        h.openLog(WindowHarness::fixture("three_tables.log"));
        pgeMain(w)->setCurrentWidget(tabOutput(w));
        QCOMPARE(cboTable(w)->count(), 1); // not listed yet
        QCOMPARE(cboTable(w)->currentText(), QStringLiteral("Last table (line 11)"));
        QCOMPARE(cboCompare(w)->currentText(), QStringLiteral("none"));
        QVERIFY(lblAsFound(w)->isHidden());
        QCOMPARE(dtsData(w)->columnCount(), int(SlotTableModel::ColumnCount));
        QCOMPARE(lblThru(w)->text(), QStringLiteral("299")); // 300 + (999 - 1000)
        QVERIFY(!strip(w).contains(QStringLiteral("not the last table")));

        cboTable(w)->setFocus();
        QTest::keyClick(cboTable(w), Qt::Key_Up);
        QCOMPARE(cboTable(w)->count(), 3);
        QCOMPARE(cboTable(w)->currentText(), QStringLiteral("Table 2 (line 7)"));
        QCOMPARE(dtsData(w)->rowCount(), 2);
        QVERIFY(dtsData(w)->index(0, SlotTableModel::Select).data(Qt::EditRole).toBool());
        QVERIFY(!dtsData(w)->index(1, SlotTableModel::Select).data(Qt::EditRole).toBool());
        QCOMPARE(lblOptOffset(w)->text(), QStringLiteral("200"));
        QCOMPARE(lblThru(w)->text(), QStringLiteral("204"));
        QVERIFY2(strip(w).contains(
                     QStringLiteral("Table 2 of 3 (line 7), not the last table of the capture.")),
                 qPrintable(strip(w)));
        QCOMPARE(mmoOrig(w)->cursorPosition().line, 6); // the keys go on from its header
        // Only an earlier table can be compared with.
        QCOMPARE(cboCompare(w)->count(), 2);

        cboCompare(w)->setFocus();
        QTest::keyClick(cboCompare(w), Qt::Key_Down);
        QCOMPARE(cboCompare(w)->currentText(), QStringLiteral("Table 1 (line 2)"));
        QCOMPARE(dtsData(w)->columnCount(), int(SlotTableModel::ColumnCount) + 1);
        QCOMPARE(dtsData(w)->headerData(SlotTableModel::DeltaBefore, Qt::Horizontal).toString(),
                 QStringLiteral("Delta before"));
        QCOMPARE(grdResults(w)->horizontalHeader()->visualIndex(SlotTableModel::DeltaBefore),
                 int(SlotTableModel::Delta) + 1);
        QCOMPARE(dtsData(w)->index(0, SlotTableModel::DeltaBefore).data().toString(),
                 QStringLiteral("10"));
        QCOMPARE(dtsData(w)->index(1, SlotTableModel::DeltaBefore).data().toString(),
                 QStringLiteral("20"));
        QVERIFY(!lblAsFound(w)->isHidden());
        // Table 1 has no "Optical" line of its own: the 0 a fresh window starts from.
        QCOMPARE(lblAsFound(w)->text(),
                 QStringLiteral("As found: Average Delta 10 over the same ticked slots (table 1, "
                                "line 2); New Value from it: 10 (0x000A)."));
        // The Chart: the earlier Deltas beside the bars and its average, on one axis with them.
        const ChartData& chart = part<DeltaChart>(w, "chtDeltas")->chartData();
        QCOMPARE(chart.bars.at(0).before, std::optional<std::int32_t>(10));
        QCOMPARE(chart.bars.at(1).before, std::optional<std::int32_t>(20));
        QCOMPARE(chart.averageBefore, std::optional<std::int32_t>(10));
        const ChartAxis axis = fitChartAxis(chart, 10);
        QVERIFY(axis.high >= 20 && axis.low <= -6 && !axis.cut);
        QVERIFY(setTicked(w, 1));
        QCOMPARE(lblAsFound(w)->text(),
                 QStringLiteral("As found: Average Delta 15 over the same ticked slots (table 1, "
                                "line 2); New Value from it: 15 (0x000F)."));
        QCOMPARE(lblThru(w)->text(), QStringLiteral("199")); // 200 + (4 - 6) / 2

        // The last table again: the comparison stays, the note on the table goes.
        cboTable(w)->setFocus();
        QTest::keyClick(cboTable(w), Qt::Key_End);
        QCOMPARE(cboTable(w)->currentText(), QStringLiteral("Table 3 (line 11)"));
        QCOMPARE(lblThru(w)->text(), QStringLiteral("299"));
        QVERIFY(!strip(w).contains(QStringLiteral("not the last table")));
        QCOMPARE(cboCompare(w)->currentText(), QStringLiteral("Table 1 (line 2)"));
        QCOMPARE(lblAsFound(w)->text(),
                 QStringLiteral("As found: Average Delta 10 over the same ticked slots (table 1, "
                                "line 2); New Value from it: 10 (0x000A)."));

        // A table at or before the one compared with drops the comparison.
        QTest::keyClick(cboTable(w), Qt::Key_Home);
        QCOMPARE(cboCompare(w)->currentText(), QStringLiteral("none"));
        QVERIFY(lblAsFound(w)->isHidden());
        QCOMPARE(dtsData(w)->columnCount(), int(SlotTableModel::ColumnCount));

        // Open Log again: the last table, nothing compared.
        cboTable(w)->setFocus();
        QTest::keyClick(cboTable(w), Qt::Key_End);
        cboCompare(w)->setFocus();
        QTest::keyClick(cboCompare(w), Qt::Key_Down);
        QVERIFY(!lblAsFound(w)->isHidden());
        h.openLog(WindowHarness::fixture("three_tables.log"));
        QCOMPARE(cboTable(w)->count(), 1);
        QCOMPARE(cboCompare(w)->currentText(), QStringLiteral("none"));
        QVERIFY(lblAsFound(w)->isHidden());
        QCOMPARE(lblThru(w)->text(), QStringLiteral("299"));
    }

    // The Input page shows the chosen table's header as its second line.
    void inputPageScrollsToTheChosenHeader()
    {
        WindowHarness h;
        TfrmCorvaneMain& w = h.start();
        QVERIFY(h.show());
        QByteArray bytes;
        for (int i = 0; i < 60; ++i)
            bytes += "> status ok\n";
        // Room above and below, so the view can put any header second.
        h.openCapture(bytes + WindowHarness::fixtureBytes("three_tables.log") + bytes);
        QCOMPARE(mmoOrig(w)->topLine(), 69); // the last header, line 71
        cboTable(w)->setFocus();
        QTest::keyClick(cboTable(w), Qt::Key_Home);
        QCOMPARE(cboTable(w)->currentText(), QStringLiteral("Table 1 (line 62)"));
        pgeMain(w)->setCurrentWidget(tabInput(w));
        QCOMPARE(mmoOrig(w)->topLine(), 60);
    }

    // Ticked slots the earlier table lacks are named; with none in common it has no average.
    void missingSlotsAndNoSlotInCommon()
    {
        WindowHarness h;
        TfrmCorvaneMain& w = h.start();
        QVERIFY(h.show());
        h.openLog(WindowHarness::fixture("no_slot_in_common.log"));
        cboCompare(w)->setFocus();
        QTest::keyClick(cboCompare(w), Qt::Key_Down);
        QVERIFY2(lblAsFound(w)->text().startsWith(
                     QStringLiteral("As found: no Average Delta over the same ticked slots "
                                    "(table 1, line ")),
                 qPrintable(lblAsFound(w)->text()));
        QVERIFY(lblAsFound(w)->text().contains(QStringLiteral(
            ": table 1 has none of the ticked slots. Ticked slots not in table 1: ")));
        QVERIFY(!lblAsFound(w)->text().contains(QStringLiteral("New Value from it")));
        QCOMPARE(dtsData(w)->index(0, SlotTableModel::DeltaBefore).data().toString(), QString());
    }
};

QTEST_MAIN(TableChoiceTest)
#include "TableChoiceTest.moc"
