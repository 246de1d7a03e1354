// The notes on the numbers as the window's strip and a record saved from it word them: every
// kind, with the numbers each carries.
#include "NoteTexts.h"

#include <QTest>

using corvane::NoteKind;
using corvane::NumbersNote;

// Qt Test keeps the values of a data row by their meta-type, so a NumbersNote can be a column only
// once it is declared here. The macro specialises a Qt template, so it has to stand outside any
// namespace and ahead of the addColumn and QFETCH that name the type.
Q_DECLARE_METATYPE(NumbersNote)

namespace {

// Builds a note from the fields a kind needs. An empty optional is different from 0: offset 0 is a
// number the sentence prints, while no offset selects a wording without it. The arguments go by
// position, so a note with only a new value passes {} for the offset first.
NumbersNote note(NoteKind kind, std::size_t line = 0, std::optional<std::int32_t> offset = {},
                 std::optional<std::int32_t> newValue = {}, const std::string& text = {})
{
    NumbersNote n;
    n.kind = kind;
    n.line = line;
    n.offset = offset;
    n.newValue = newValue;
    n.text = text;
    return n;
}

// For ReadUpToLine the count decides how the sentence ends: 1 gives "the rows above it are shown",
// 0 gives "no row could be shown".
NumbersNote counted(NoteKind kind, std::size_t line, std::size_t count)
{
    NumbersNote n = note(kind, line);
    n.count = count;
    return n;
}

// Names the slots 1 to `named` and puts the number of further wrapped slots in `count`. The split
// is made by the caller: wrapped(10, 299990) stands for 300000 wrapped slots, yet lists only ten.
NumbersNote wrapped(std::int32_t named, std::size_t more = 0)
{
    NumbersNote n = note(NoteKind::DeltasWrapped);
    // Slot numbers start at 1, so the loop includes `named` itself.
    for (std::int32_t slot = 1; slot <= named; ++slot)
        n.slotNumbers.push_back(slot);
    n.count = more;
    return n;
}

} // namespace

class NoteTextsTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs the two slots by the suffix _data: this one fills the table, then the other
    // runs once for each row.
    void everyKindIsASentence_data();
    void everyKindIsASentence();
};

void NoteTextsTest::everyKindIsASentence_data()
{
    // The names and types of both columns have to match the QFETCH lines of the test, which look
    // them up at run time.
    QTest::addColumn<NumbersNote>("note");
    QTest::addColumn<QString>("text");
    using K = NoteKind;
    // Shared ending of the OpticalHeld sentences. It starts with a space because it is appended
    // after a full stop.
    const QString followsIt = QStringLiteral(" It belongs to the next table if a mapping header "
                                             "follows it, else to this one once the port goes "
                                             "quiet.");

    QTest::newRow("writers unchecked")
        << note(K::WritersUnchecked, 0, {}, {}, "this user is not the file's owner")
        << "The calculator could not check whether another program is still writing this "
           "capture (this user is not the file's owner).";
    QTest::newRow("no mapping data")
        << note(K::NoMappingData) << "No cassette mapping data in this capture: no new value.";
    QTest::newRow("no table yet") << note(K::NoTableYet) << "No mapping table yet";
    QTest::newRow("first table arriving")
        << note(K::FirstTableArriving) << "A mapping table is arriving.";
    QTest::newRow("next table arriving")
        << note(K::NextTableArriving)
        << "A mapping table is arriving; the grid shows the last complete one until it is "
           "complete.";
    QTest::newRow("provisional") << note(K::Provisional)
                                 << "Complete for now: the port went quiet; more rows may follow.";
    QTest::newRow("applied by the quiet time")
        << note(K::OpticalAppliedQuiet, 7, 500)
        << "The optical offset changed to 500: \"Optical\" line 7 came after the table, and the "
           "port went quiet before any mapping header followed it.";
    QTest::newRow("applied at the end")
        << note(K::OpticalAppliedAtEnd, 7, 500)
        << "The optical offset changed to 500: \"Optical\" line 7 came after the table, and the "
           "session ended before any mapping header followed it.";
    // Without an offset the sentence cannot say what the offset changed to, so it says only that
    // the line counts for the table.
    QTest::newRow("applied to a table without numbers")
        << note(K::OpticalAppliedQuiet, 7)
        << "\"Optical\" line 7 came after the table and counts for it: the port went quiet "
           "before any mapping header followed it.";
    QTest::newRow("moved")
        << note(K::OpticalMoved, 7, 10)
        << "A mapping header followed \"Optical\" line 7: that line belongs to the table "
           "arriving, and the table shown is back to its own optical offset 10.";
    QTest::newRow("moved from a table without numbers")
        << note(K::OpticalMoved, 7)
        << "A mapping header followed \"Optical\" line 7: that line belongs to the table "
           "arriving, and the table shown is back to its own optical offset.";
    QTest::newRow("passed on")
        << note(K::OpticalPassedOn, 7)
        << "\"Optical\" line 7 came before the next mapping header: it belongs to the table "
           "arriving, not to the table shown.";
    // Both numbers travel in the note: 500 is the held line's offset, 503 the New Value it would
    // give. The next row leaves out the second, and the clause about the New Value goes with it.
    QTest::newRow("held")
        << note(K::OpticalHeld, 7, 500, 503)
        << "\"Optical\" line 7 arrived after the table shown: with its optical offset 500 the "
           "New Value would be 503." +
               followsIt;
    QTest::newRow("held beside a table without numbers")
        << note(K::OpticalHeld, 7, 500)
        << "\"Optical\" line 7 arrived after the table shown, with the optical offset 500." +
               followsIt;
    // A token of the capture's 8-bit bytes reads as Windows-1252.
    QTest::newRow("held unreadable")
        << note(K::OpticalHeld, 7, {}, {},
                "'x\xE9"
                "12' is not a valid integer value")
        << "\"Optical\" line 7 arrived after the table shown and cannot be read ('x\u00E912' is "
           "not a valid integer value)." +
               followsIt;
    QTest::newRow("read up to a line")
        << counted(K::ReadUpToLine, 5, 1)
        << "The mapping table was read only up to line 5, whose row could not be read: the rows "
           "above it are shown.";
    QTest::newRow("read up to its first row")
        << counted(K::ReadUpToLine, 4, 0)
        << "The mapping table was read only up to line 4, whose row could not be read: no row "
           "could be shown.";
    QTest::newRow("read error") << note(K::ReadError, 0, {}, {},
                                        "'21O5' is not a valid integer value")
                                << "'21O5' is not a valid integer value";
    QTest::newRow("no optical line")
        << note(K::NoOpticalLine, 0, 0)
        << "The capture has no \"Optical\" line: the optical offset is taken as 0.";
    QTest::newRow("no optical line, carried over")
        << note(K::NoOpticalLine, 0, 120, {}, "/data/Mesures \u00E9t\u00E9/basic.log")
        << "The capture has no \"Optical\" line: the optical offset 120 is carried over from "
           "/data/Mesures \u00E9t\u00E9/basic.log.";
    QTest::newRow("no optical line yet")
        << note(K::NoOpticalLineYet, 0, 0)
        << "No \"Optical\" line has come before the table shown: the optical offset is taken "
           "as 0.";
    QTest::newRow("no optical line yet, carried over")
        << note(K::NoOpticalLineYet, 0, 120, {}, "/data/basic.log")
        << "No \"Optical\" line has come before the table shown: the optical offset 120 is "
           "carried over from /data/basic.log.";
    QTest::newRow("no rows") << note(K::NoRows)
                             << "The mapping table has no rows: no slot is averaged.";
    QTest::newRow("doubled line ends")
        << note(K::DoubledLineEnds)
        << "The capture seems to have doubled line ends (CR CR LF or LF CR): no row of the "
           "mapping table could be read, so no slot is averaged.";
    QTest::newRow("log ends inside a table")
        << note(K::LogEndsInsideTable)
        << "The log ends inside a mapping table: opened later as a file, its end would "
           "complete that table.";
    QTest::newRow("log ends inside a line")
        << note(K::LogEndsInsideLine)
        << "The log ends in the middle of a line: opened later as a file, that line would "
           "count as complete.";
    // wrapped() can only name a run starting at slot 1, so this row and the next fill the list by
    // hand, here with slot 2 alone.
    QTest::newRow("a delta wraps") << [] {
        NumbersNote n = note(K::DeltasWrapped);
        n.slotNumbers = {2};
        return n;
    }() << "Meas - Calc lies beyond 32 bits in slot 2: its Delta has wrapped around.";
    // Slots 1 and 3 leave a gap, which shows that the numbers are listed one by one and not as a
    // range. The wording stays singular for several slots.
    QTest::newRow("two deltas wrap") << [] {
        NumbersNote n = note(K::DeltasWrapped);
        n.slotNumbers = {1, 3};
        return n;
    }() << "Meas - Calc lies beyond 32 bits in slot 1, 3: its Delta has wrapped around.";
    // Ten named slots and a count of 0: the list ends without "and ... more". The next row, with a
    // count of 1, is the smallest that adds it.
    QTest::newRow("ten deltas wrap")
        << wrapped(10)
        << "Meas - Calc lies beyond 32 bits in slot 1, 2, 3, 4, 5, 6, 7, 8, 9, 10: its Delta "
           "has wrapped around.";
    QTest::newRow("eleven deltas wrap")
        << wrapped(10, 1)
        << "Meas - Calc lies beyond 32 bits in slot 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 and 1 more: "
           "its Delta has wrapped around.";
    QTest::newRow("every delta of a huge table wraps")
        << wrapped(10, 299990)
        << "Meas - Calc lies beyond 32 bits in slot 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 and 299990 "
           "more: its Delta has wrapped around.";
    QTest::newRow("sum wraps")
        << note(K::SumWrapped)
        << "The sum of the ticked Deltas lies beyond 32 bits: it has wrapped around, and so has "
           "the Average Delta.";
    // The lowest 32-bit value is written as a subtraction because 2147483648 does not fit a 32-bit
    // int, and the minus sign would be applied only after that literal had its type.
    QTest::newRow("new value wraps")
        << note(K::NewValueWrapped, 0, {}, -2147483647 - 1)
        << "Optical Offset plus Average Delta lies beyond 32 bits: the new value -2147483648 "
           "has wrapped around.";
    // 70000 does not fit 16 bits: less 65536 it leaves 4464, so the low word would be 1170 in hex,
    // which alone does not tell the real value.
    QTest::newRow("beyond a word")
        << note(K::NewValueBeyondWord, 0, {}, 70000)
        << "The new value 70000 lies outside -32768 to 65535: the hex word shows only its low "
           "16 bits.";
    // One below the lowest signed 16-bit value. Its low 16 bits are 7FFF, which read as a word
    // would be the positive 32767.
    QTest::newRow("below a word")
        << note(K::NewValueBeyondWord, 0, {}, -32769)
        << "The new value -32769 lies outside -32768 to 65535: the hex word shows only its low "
           "16 bits.";
}

void NoteTextsTest::everyKindIsASentence()
{
    // The macro declares a local variable `note`, which hides the helper function of that name in
    // this body.
    QFETCH(NumbersNote, note);
    QFETCH(QString, text);
    // Compares the complete sentence, so a changed space or full stop fails the row too.
    QCOMPARE(corvane::ui::noteText(note), text);
}

// Only strings are built here, so a QCoreApplication is enough and the test runs without a
// display.
QTEST_GUILESS_MAIN(NoteTextsTest)
#include "NoteTextsTest.moc"
