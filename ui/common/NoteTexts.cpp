/*
 * Turns notes on the numbers and the comparison with another table into English text for the
 * window. noteText picks the wording by the note's kind and leaves several kinds to helpers that
 * look at which optional fields are set. asFoundText builds its line from a reader's result and a
 * comparison that may be absent. The functions keep no state of their own, so a text depends on
 * the caller having filled the fields that its kind of note uses.
 */
#include "NoteTexts.h"

#include "ErrorBox.h"
#include "ResultLabels.h"
#include "UserFacingError.h"

#include <QStringList>

namespace corvane::ui {

namespace {

using corvane::NoteKind;
using corvane::NumbersNote;

// With an offset the sentence reports a new value, without one only that the line counts for the
// table. `why` is a clause without a full stop, as more words follow it. It is filled in last
// because chained arg calls replace the lowest marker left: a "%1" inside a text put in earlier
// would be taken by the next call.
QString appliedText(const NumbersNote& note, const QString& why)
{
    if (note.offset)
        return QStringLiteral("The optical offset changed to %1: \"Optical\" line %2 came after "
                              "the table, and %3 before any mapping header followed it.")
            .arg(*note.offset)
            .arg(note.line)
            .arg(why);
    return QStringLiteral("\"Optical\" line %1 came after the table and counts for it: %2 "
                          "before any mapping header followed it.")
        .arg(note.line)
        .arg(why);
}

// A missing offset stands for a line that cannot be read, so it is tested first; both later
// branches dereference the offset. The new value is named only when the note has one.
QString heldText(const NumbersNote& note)
{
    QString arrived;
    if (!note.offset)
        arrived = QStringLiteral("\"Optical\" line %1 arrived after the table shown and cannot "
                                 "be read (%2).")
                      .arg(note.line)
                      .arg(messageText(note.text));
    else if (note.newValue)
        arrived = QStringLiteral("\"Optical\" line %1 arrived after the table shown: with its "
                                 "optical offset %2 the New Value would be %3.")
                      .arg(note.line)
                      .arg(*note.offset)
                      .arg(*note.newValue);
    else
        arrived = QStringLiteral("\"Optical\" line %1 arrived after the table shown, with the "
                                 "optical offset %2.")
                      .arg(note.line)
                      .arg(*note.offset);
    return arrived + QStringLiteral(" It belongs to the next table if a mapping header follows "
                                    "it, else to this one once the port goes quiet.");
}

// The optical offset of a table without an "Optical" line of its own, after what `missing`
// says of that line.
QString carriedText(const QString& missing, const NumbersNote& note)
{
    // An empty text means there is no source to name, and the sentence then says 0 without looking
    // at note.offset. Otherwise the text names where the offset comes from.
    if (note.text.empty())
        return missing + QStringLiteral(": the optical offset is taken as 0.");
    return missing + QStringLiteral(": the optical offset %1 is carried over from %2.")
                         .arg(note.offset.value_or(0))
                         .arg(QString::fromStdString(note.text));
}

QString wrappedSlotsText(const NumbersNote& note)
{
    QStringList named;
    for (const std::int32_t slot : note.slotNumbers)
        named << QString::number(slot);
    QString text = named.join(QStringLiteral(", "));
    // Here count is the number of slots left out of slotNumbers: slots 3 and 7 with a count of 2
    // read "3, 7 and 2 more".
    if (note.count > 0)
        text += QStringLiteral(" and %1 more").arg(note.count);
    return QStringLiteral("Meas - Calc lies beyond 32 bits in slot %1: its Delta has wrapped "
                          "around.")
        .arg(text);
}

} // namespace

// The text must have at least one character, as the first is replaced in place, and must not bring
// its own full stop. It is read as Latin-1.
QString sentence(const char* text)
{
    QString said = QString::fromLatin1(text);
    said[0] = said[0].toUpper();
    return said + u'.';
}

QString noteText(const NumbersNote& note)
{
    // The meaning of note.count depends on the kind: the total of tables for NotTheLastTable, the
    // unlisted slots for DeltasWrapped, and for ReadUpToLine zero when no row could be shown.
    switch (note.kind) {
    case NoteKind::WritersUnchecked:
        return QStringLiteral("The calculator could not check whether another program is still "
                              "writing this capture (%1).")
            .arg(QString::fromStdString(note.text));
    case NoteKind::NoMappingData:
        return QStringLiteral("No cassette mapping data in this capture: no new value.");
    case NoteKind::NotTheLastTable:
        return QStringLiteral("Table %1 of %2 (line %3), %4.")
            .arg(note.table)
            .arg(note.count)
            .arg(note.line)
            .arg(QString::fromLatin1(corvane::notLastTableText));
    case NoteKind::NoTableYet:
        return QStringLiteral("No mapping table yet");
    case NoteKind::FirstTableArriving:
        return QStringLiteral("A mapping table is arriving.");
    case NoteKind::NextTableArriving:
        return QStringLiteral("A mapping table is arriving; the grid shows the last complete one "
                              "until it is complete.");
    case NoteKind::Provisional:
        return sentence(corvane::provisionalTableText);
    case NoteKind::OpticalAppliedQuiet:
        return appliedText(note, QStringLiteral("the port went quiet"));
    case NoteKind::OpticalAppliedAtEnd:
        return appliedText(note, QStringLiteral("the session ended"));
    // The offset brings its own leading space, so the sentence closes properly either way:
    // "optical offset 12." with an offset of 12, "optical offset." without one.
    case NoteKind::OpticalMoved:
        return QStringLiteral("A mapping header followed \"Optical\" line %1: that line belongs to "
                              "the table arriving, and the table shown is back to its own "
                              "optical offset%2.")
            .arg(note.line)
            .arg(note.offset ? u' ' + QString::number(*note.offset) : QString());
    case NoteKind::OpticalPassedOn:
        return QStringLiteral("\"Optical\" line %1 came before the next mapping header: it "
                              "belongs to the table arriving, not to the table shown.")
            .arg(note.line);
    case NoteKind::OpticalHeld:
        return heldText(note);
    case NoteKind::ReadUpToLine:
        return QStringLiteral("The mapping table was read only up to line %1, whose row could not "
                              "be read: %2")
            .arg(note.line)
            .arg(note.count == 0 ? QStringLiteral("no row could be shown.")
                                 : QStringLiteral("the rows above it are shown."));
    case NoteKind::ReadError:
        return messageText(note.text);
    // carriedText goes on with a colon, so the words passed to it here and in the next case must
    // not end in punctuation.
    case NoteKind::NoOpticalLine:
        return carriedText(
            QStringLiteral("The %1").arg(QString::fromLatin1(corvane::noOpticalLineStem)), note);
    case NoteKind::NoOpticalLineYet:
        return carriedText(QStringLiteral("No \"Optical\" line has come before the table shown"),
                           note);
    case NoteKind::NoRows:
        return QStringLiteral("The mapping table has no rows: no slot is averaged.");
    case NoteKind::DoubledLineEnds:
        return QStringLiteral("The capture seems to have doubled line ends (CR CR LF or LF CR): "
                              "no row of the mapping table could be read, so no slot is "
                              "averaged.");
    case NoteKind::LogEndsInsideTable:
        return QStringLiteral("The log ends inside a mapping table: opened later as a file, its "
                              "end would complete that table.");
    case NoteKind::LogEndsInsideLine:
        return QStringLiteral("The log ends in the middle of a line: opened later as a file, that "
                              "line would count as complete.");
    case NoteKind::DeltasWrapped:
        return wrappedSlotsText(note);
    case NoteKind::SumWrapped:
        return QStringLiteral("The sum of the ticked Deltas lies beyond 32 bits: it has wrapped "
                              "around, and so has the Average Delta.");
    case NoteKind::NewValueWrapped:
        return QStringLiteral("Optical Offset plus Average Delta lies beyond 32 bits: the new "
                              "value %1 has wrapped around.")
            .arg(note.newValue.value_or(0));
    // The range joins the signed and unsigned 16-bit ranges. A value of 65540, for instance, is
    // 65536 + 4, so its low 16 bits give the hex word 0004.
    case NoteKind::NewValueBeyondWord:
        return QStringLiteral("The new value %1 lies outside -32768 to 65535: the hex word shows "
                              "only its low 16 bits.")
            .arg(note.newValue.value_or(0));
    }
    // Reached only by a value that matches no case, which gives an empty text. Without a default
    // label, compilers can warn when a new kind is not handled above.
    return {};
}

QString asFoundText(std::size_t number, const corvane::LoadResult& table,
                    const std::optional<corvane::AsFound>& found)
{
    // The header line is shown one higher than it is stored, whereas noteText prints note.line
    // unchanged.
    const QString where =
        QStringLiteral("(table %1, line %2)").arg(number).arg(table.headerLine + 1);
    const QString asFound = QString::fromLatin1(corvane::asFoundLabel);
    // Past this return `found` holds a value, which the code below relies on. The arg call with
    // several strings fills its markers in one pass, so a percent sign in the error text is not
    // mistaken for a marker.
    if (table.error || !found)
        return QStringLiteral("%1 %2: cannot be read: %3")
            .arg(asFound, where,
                 QString::fromStdString(table.error ? corvane::errorBoxText(table.error->message())
                                                    : std::string()));
    const QString average = QString::fromLatin1(corvane::averageDeltaLabel);
    const QString over = QString::fromLatin1(corvane::sameTickedSlotsText);
    QString text;
    // Without results the line gives the reason from noAverage instead of the figures; `where`
    // identifies the table in both forms.
    if (const std::optional<corvane::OffsetResults>& r = found->results)
        text = QStringLiteral("%1: %2 %3 %4 %5; %6: %7 (%8).")
                   .arg(asFound, average, QString::fromStdString(r->averageDeltaText), over, where,
                        QString::fromLatin1(corvane::asFoundValueLabel),
                        QString::fromStdString(r->newOffsetText),
                        QString::fromStdString(r->newOffsetHex));
    else
        text = QStringLiteral("%1: no %2 %3 %4: %5.")
                   .arg(asFound, average, over, where,
                        QString::fromStdString(corvane::noAverageText(found->noAverage, number)));
    // Added after either form, since ticked slots can be missing whether or not an average was
    // found.
    if (!found->missingSlots.empty()) {
        QStringList missing;
        for (const std::int32_t slot : found->missingSlots)
            missing << QString::number(slot);
        text += QStringLiteral(" Ticked slots not in table %1: %2.")
                    .arg(number)
                    .arg(missing.join(QStringLiteral(", ")));
    }
    return text;
}

} // namespace corvane::ui
