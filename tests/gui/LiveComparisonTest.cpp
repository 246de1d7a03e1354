// A session of one adjustment: when the next table completes, the one before it is what the
// machine was found like, unless the engineer chose another table to compare with. An earlier
// table can be shown while the session runs, until the next one completes.
#include "LiveHarness.h"

#include "ResultLabels.h"

#include <QComboBox>
#include <QLabel>

using namespace corvane::ui;

namespace {

// The basic table with every measured value `shift` higher: the first row's Delta is `shift`.
QByteArray shiftedTable(int shift)
{
    QByteArray table =
        "waf#  slot#     min     mid    max    low    mid    high    thickness   status\r\n";
    for (int slot = 1; slot <= 3; ++slot) {
        const int mid = slot * 1000 + 100;
        table += QStringLiteral("   %1     %1     %2    %3   %4   %5   %6   %7     25.0     ok\r\n")
                     .arg(slot)
                     .arg(mid - 100)
                     .arg(mid)
                     .arg(mid + 100)
                     .arg(mid - 100 + shift)
                     .arg(mid + shift)
                     .arg(mid + 100 + shift)
                     .toLatin1();
    }
    return table;
}

} // namespace

class LiveComparisonTest : public QObject
{
    Q_OBJECT

private slots:
    void tableBeforeBecomesTheComparison()
    {
        LiveHarness l;
        QVERIFY(l.connectAndShow("Optical Offset (to slot 1) 120\r\n" + basicTable() + "> "));
        auto* compare = part<QComboBox>(*l.w, "cboCompare");
        auto* table = part<QComboBox>(*l.w, "cboTable");
        auto* asFound = part<QLabel>(*l.w, "lblAsFound");
        QCOMPARE(compare->currentText(), QStringLiteral("none"));
        QVERIFY(asFound->isHidden());
        QVERIFY(table->isEnabled());

        // The new value typed, the cassette mapped again.
        QVERIFY(
            l.pty.write("\r\n> remap\r\nOptical Offset (to slot 1) 123\r\n" + basicTable() + "> "));
        QTRY_COMPARE(lblOptOffset(*l.w)->text(), QStringLiteral("123"));
        QVERIFY2(compare->currentText().startsWith(QStringLiteral("Table 1 (line 2), ")),
                 qPrintable(compare->currentText()));
        QVERIFY(!asFound->isHidden());
        QCOMPARE(asFound->text(),
                 QStringLiteral("As found: Average Delta 3 over the same ticked slots (table 1, "
                                "line 2); New Value from it: 123 (0x007B)."));
        QCOMPARE(dtsData(*l.w)->index(0, SlotTableModel::DeltaBefore).data().toString(),
                 QStringLiteral("3"));

        // The next table takes the one before it ...
        QVERIFY(l.pty.write("\r\n> remap\r\n" + basicTable() + "> "));
        QTRY_VERIFY2(compare->currentText().startsWith(QStringLiteral("Table 2 (line 9), ")),
                     qPrintable(compare->currentText()));
        // ... until the engineer chooses one: then it stays.
        compare->setFocus();
        QTest::keyClick(compare, Qt::Key_Up);
        QVERIFY2(compare->currentText().startsWith(QStringLiteral("Table 1 (line 2), ")),
                 qPrintable(compare->currentText()));
        QVERIFY(l.pty.write("\r\n> remap\r\n" + basicTable() + "> "));
        QTRY_COMPARE(compare->count(), 4); // none and three earlier tables
        QVERIFY2(compare->currentText().startsWith(QStringLiteral("Table 1 (line 2), ")),
                 qPrintable(compare->currentText()));
        QVERIFY(asFound->text().contains(QStringLiteral("(table 1, line 2)")));
        QVERIFY(l.endSession());
    }

    void earlierTableShownWhileTheSessionRuns()
    {
        LiveHarness l;
        QVERIFY(l.connectAndShow("Optical Offset (to slot 1) 120\r\n" + shiftedTable(3) + "> "));
        QVERIFY(l.pty.write("\r\n> remap\r\nOptical Offset (to slot 1) 123\r\n" + shiftedTable(10) +
                            "> "));
        QTRY_COMPARE(lblAvgDelta(*l.w)->text(), QStringLiteral("10"));
        auto* table = part<QComboBox>(*l.w, "cboTable");
        auto* strip = part<MessageArea>(*l.w, "pnlMessage");

        // The first table, chosen with the keys while the session runs.
        table->setFocus();
        QTest::keyClick(table, Qt::Key_Up);
        QVERIFY2(table->currentText().startsWith(QStringLiteral("Table 1 (line 2), ")),
                 qPrintable(table->currentText()));
        QCOMPARE(lblOptOffset(*l.w)->text(), QStringLiteral("120"));
        QCOMPARE(lblAvgDelta(*l.w)->text(), QStringLiteral("3"));
        QCOMPARE(lblThru(*l.w)->text(), QStringLiteral("123"));
        QCOMPARE(dtsData(*l.w)->rowCount(), 3);
        QCOMPARE(dtsData(*l.w)->index(1, SlotTableModel::Delta).data().toString(),
                 QStringLiteral("3"));
        QVERIFY(isSelected(*l.w, 0));
        QVERIFY(!isSelected(*l.w, 1));
        QVERIFY(!isSelected(*l.w, 2));
        QCOMPARE(mmoOrig(*l.w)->cursorPosition().line, 1LL);
        const QString note =
            QStringLiteral("Table 1 of 2 (line 2), not the last table of the capture");
        QVERIFY2(strip->text().contains(note), qPrintable(strip->text()));

        // An "Optical" line the session applies to its last table when the port goes quiet
        // leaves the table chosen as it is.
        QVERIFY(l.pty.write("\r\nOptical Offset (to slot 1) 130\r\n> "));
        QTest::qWait(10 * quietMs);
        QCOMPARE(lblOptOffset(*l.w)->text(), QStringLiteral("120"));
        QCOMPARE(lblAvgDelta(*l.w)->text(), QStringLiteral("3"));
        QVERIFY2(strip->text().contains(note), qPrintable(strip->text()));

        // A new table completes: the last table is shown again, the one before it compared.
        QVERIFY(l.pty.write("\r\n> remap\r\n" + shiftedTable(5) + "> "));
        QTRY_COMPARE(lblAvgDelta(*l.w)->text(), QStringLiteral("5"));
        QCOMPARE(lblOptOffset(*l.w)->text(), QStringLiteral("130"));
        QCOMPARE(table->currentIndex(), table->count() - 1);
        QVERIFY2(table->currentText().contains(QStringLiteral("(line 17)")),
                 qPrintable(table->currentText()));
        QVERIFY2(!strip->text().contains(corvane::notLastTableText), qPrintable(strip->text()));
        auto* compare = part<QComboBox>(*l.w, "cboCompare");
        QVERIFY2(compare->currentText().startsWith(QStringLiteral("Table 2 (line 9), ")),
                 qPrintable(compare->currentText()));
        QVERIFY2(
            part<QLabel>(*l.w, "lblAsFound")->text().contains(QStringLiteral("Average Delta 10 ")),
            qPrintable(part<QLabel>(*l.w, "lblAsFound")->text()));
        QVERIFY(l.endSession());
    }
};

QTEST_MAIN(LiveComparisonTest)
#include "LiveComparisonTest.moc"
