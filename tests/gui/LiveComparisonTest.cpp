// A session of one adjustment: when the next table completes, the one before it is what the
// machine was found like, unless the engineer chose another table to compare with.
#include "LiveHarness.h"

#include <QComboBox>
#include <QLabel>

using namespace corvane::ui;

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
        // Another table is shown only once the session has ended.
        QVERIFY(!table->isEnabled());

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
};

QTEST_MAIN(LiveComparisonTest)
#include "LiveComparisonTest.moc"
