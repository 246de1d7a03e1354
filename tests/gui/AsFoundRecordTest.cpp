// The record of an adjustment: the table compared with as found, the table shown as left; and
// the record of a table before the last, which names the first bytes that give it.
#include "RecordKeys.h"

#include "SignalHandlers.h"

#include <QComboBox>

using namespace corvane::ui;
using corvane::ui::RecordFormat;
using corvane::ui::RecordTarget;

namespace {

void stepInto(QComboBox* box, Qt::Key key)
{
    box->setFocus();
    QTest::keyClick(box, key);
}

} // namespace

class AsFoundRecordTest : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs this once, before the first test, so the handlers are in place before any capture
    // is opened.
    void initTestCase() { corvane::installCaptureSignalHandlers(); }

    void recordHoldsAsFoundAndAsLeft()
    {
        WindowHarness h;
        TfrmCorvaneMain& w = h.start();
        QVERIFY(h.show());
        h.openLog(WindowHarness::fixture("one_adjustment.log"));
        // One step down selects the first table for comparison, while the last stays the table
        // shown.
        stepInto(part<QComboBox>(w, "cboCompare"), Qt::Key_Down);
        QVERIFY(setTicked(w, 2)); // slots 1 and 25
        const QString path = h.folder.filePath(QStringLiteral("record.txt"));
        saveWithKeys(h, RecordTarget{path, RecordFormat::Text});
        const QString record = recordText(path);
        // The new value is the offset plus the average: 120 + 13 = 133, or 0x0085. The newlines at
        // both ends pin the heading to the start of a line and the section's end to an empty line.
        const QString asFound = QStringLiteral("\nAs found\n"
                                               "Mapping header: line 5 (table 1 of 2)\n"
                                               "Optical Offset (to slot 1): 120 (from this "
                                               "capture, line 3)\n"
                                               "Slots averaged: 1, 25\n"
                                               "Average Delta: 13 (0x000D)\n"
                                               "New Value from it: 133 (0x0085)\n\n");
        QVERIFY2(record.contains(asFound), qPrintable(record));
        // Its rows, those averaged ticked.
        const qsizetype asFoundAt = record.indexOf(asFound);
        // indexOf() gives -1 for missing text, so the check below fails both when the section is
        // absent and when it comes first.
        const qsizetype asLeftAt =
            record.indexOf(QStringLiteral("\nAs left\nMapping header: line 13\n"));
        QVERIFY2(asLeftAt > asFoundAt, qPrintable(record));
        // Just the rows between the two sections, so that ticks in the second table are not
        // counted with these.
        const QString asFoundRows =
            record.mid(asFoundAt + asFound.size(), asLeftAt - asFoundAt - asFound.size());
        // Three rows, for slots 1, 13 and 25. The row that is not averaged is still listed, with
        // its box empty.
        QCOMPARE(asFoundRows.count(QStringLiteral("[x]")), 2);
        QCOMPARE(asFoundRows.count(QStringLiteral("[ ]")), 1);
        QVERIFY(asFoundRows.contains(QStringLiteral("13118"))); // slot 13's measured mid
        // Cut from the second heading on, so that nothing in the first section can satisfy these
        // checks.
        const QString asLeft = record.mid(asLeftAt);
        QVERIFY(asLeft.contains(QStringLiteral("Ticked slots: 1, 25 (2 of 3)\n")));
        // The 135 is read from the capture, not carried over from the 133 worked out above.
        QVERIFY(asLeft.contains(QStringLiteral("Optical Offset (to slot 1): 135 (from this "
                                               "capture, line 11)\n")));
        // The last table: the whole capture is hashed.
        QVERIFY(record.contains(QStringLiteral("Capture SHA-256: ") +
                                sha256(WindowHarness::fixtureBytes("one_adjustment.log"))));
        QVERIFY(!record.contains(QStringLiteral("Bytes hashed")));

        // Reading a PDF back needs Poppler, so this part runs only where it is present; the text
        // record is checked regardless.
        if (hasPoppler()) {
            const QString pdf = h.folder.filePath(QStringLiteral("record.pdf"));
            saveWithKeys(h, RecordTarget{pdf, RecordFormat::Pdf});
            // Pages are joined so that the order of the sections can be compared even if they fall
            // on different pages.
            const QString pages = pdfPages(pdf).join(QLatin1Char('\n'));
            // The first condition is needed because a missing heading gives -1, which would pass
            // as coming earlier.
            QVERIFY2(pages.indexOf(QStringLiteral("As found")) >= 0 &&
                         pages.indexOf(QStringLiteral("As found")) <
                             pages.indexOf(QStringLiteral("As left")),
                     qPrintable(pages));
            QVERIFY(pages.contains(QStringLiteral("New Value from it")));
            QVERIFY(pages.contains(QStringLiteral("line 5 (table 1 of 2)")));
        }
    }

    // Without a comparison, the record of the last table has neither section.
    void recordWithoutComparisonHasNoSections()
    {
        WindowHarness h;
        TfrmCorvaneMain& w = h.start();
        QVERIFY(h.show());
        h.openLog(WindowHarness::fixture("one_adjustment.log"));
        (void)w;
        const QString path = h.folder.filePath(QStringLiteral("record.txt"));
        saveWithKeys(h, RecordTarget{path, RecordFormat::Text});
        const QString record = recordText(path);
        QVERIFY(record.contains(QStringLiteral("\nMapping header: line 13\n")));
        QVERIFY(!record.contains(QStringLiteral("As found")));
        QVERIFY(!record.contains(QStringLiteral("As left")));
    }

    // A table before the last: its first bytes, with their digest, and the note.
    void recordOfAnEarlierTableNamesItsBytes()
    {
        WindowHarness h;
        TfrmCorvaneMain& w = h.start();
        QVERIFY(h.show());
        h.openLog(WindowHarness::fixture("one_adjustment.log"));
        // The last table is selected after opening, so one step up reaches the first.
        stepInto(part<QComboBox>(w, "cboTable"), Qt::Key_Up);
        // Confirms that the window has changed tables before the record is saved from it.
        QCOMPARE(lblThru(w)->text(), QStringLiteral("132"));
        const QString path = h.folder.filePath(QStringLiteral("record.txt"));
        saveWithKeys(h, RecordTarget{path, RecordFormat::Text});
        const QString record = recordText(path);
        const QByteArray capture = WindowHarness::fixtureBytes("one_adjustment.log");
        // Up to the end of the first table's last row.
        const qsizetype bytes = capture.indexOf("> set");
        // Byte positions count from 0, so a part of N bytes ends at N - 1.
        QVERIFY2(record.contains(QStringLiteral("Bytes hashed: the first %1 bytes of the capture "
                                                "(bytes 0 to %2), which give the table shown as "
                                                "their last table\n")
                                     .arg(bytes)
                                     .arg(bytes - 1)),
                 qPrintable(record));
        // The digest covers only that first part, while the size below is still that of the whole
        // capture.
        QVERIFY(record.contains(QStringLiteral("Capture SHA-256: ") + sha256(capture.left(bytes))));
        QVERIFY(record.contains(QStringLiteral("Size: %1 bytes\n").arg(capture.size())));
        QVERIFY(record.contains(
            QStringLiteral("Note: Table 1 of 2 (line 5), not the last table of the capture.\n")));
        QVERIFY(record.contains(QStringLiteral("\nMapping header: line 5\n")));
    }
};

// Each test slot gets its own harness, but all of them share the one application object made here.
QTEST_MAIN(AsFoundRecordTest)
#include "AsFoundRecordTest.moc"
