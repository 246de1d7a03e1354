/*
 * Turns a RecordContent into label and value pairs, and writes those with the slot tables as plain
 * text. The field functions choose the wording and order once, and the PDF writer calls the same
 * functions, so both formats state the same facts. Without a comparison a record is one run of
 * fields and one table; with one, the capture's fields come first, then the earlier table's part,
 * then that of the table shown. Text output passes through one buffer inside writeRecordText,
 * which goes to the device when it is full and at the line marked as the last.
 */
#include "RecordContent.h"

#include "ResultLabels.h"
#include "SlotTableText.h"

#include <QByteArray>
#include <QIODevice>

namespace corvane::ui {

namespace {

QString text(const std::string& s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The text written at a time: large enough that writes are few, small beside any table.
constexpr qsizetype chunkBytes = 64 * 1024;

// Lists the ticked slot numbers in row order, followed by their count. Slots 3 and 5 ticked in a
// table of 25 rows give "3, 5 (2 of 25)"; with nothing ticked, or no rows, the text starts with
// "none" instead of an empty list.
QString tickedSlots(std::span<const SlotRecord> rows)
{
    QStringList ticked;
    for (const SlotRecord& row : rows)
        if (row.select)
            ticked << QString::number(row.slot);
    const QString count = QStringLiteral("%1 of %2").arg(ticked.size()).arg(rows.size());
    return ticked.isEmpty()
               ? QStringLiteral("none (0 of %1)").arg(rows.size())
               : QStringLiteral("%1 (%2)").arg(ticked.join(QStringLiteral(", ")), count);
}

} // namespace

QString recordDateTime(const QDateTime& time)
{
    // offsetFromUtc() counts seconds, so this is whole minutes, negative west of UTC.
    const int offset = time.offsetFromUtc() / 60;
    // The sign is taken apart from the digits, because hours and minutes are both printed from the
    // absolute value. An offset of -210 minutes gives "-", 03 and 30; one of -30 gives "-00:30",
    // where the hours alone would have lost the sign.
    const QChar sign = offset < 0 ? QLatin1Char('-') : QLatin1Char('+');
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
           QStringLiteral(" UTC%1%2:%3")
               .arg(sign)
               .arg(std::abs(offset) / 60, 2, 10, QLatin1Char('0'))
               .arg(std::abs(offset) % 60, 2, 10, QLatin1Char('0'));
}

QString recordTitle()
{
    return QStringLiteral("Service record of a ThruBeamOffset calculation");
}

// Joins the two groups for a record without a comparison. With one, the writers call the two
// functions separately, as the earlier table's part goes between them.
RecordFields recordFields(const RecordContent& c)
{
    RecordFields fields = recordCaptureFields(c);
    const RecordFields table = recordTableFields(c);
    fields.insert(fields.end(), table.begin(), table.end());
    return fields;
}

// Describes where the numbers came from, in one of two forms. With `session` set, the record names
// the range of the log that was hashed and leaves out size, modification time and disk state;
// otherwise it describes the file as loaded. `session` is tested first, so `tableBytes` has no
// effect beside it.
RecordFields recordCaptureFields(const RecordContent& c)
{
    RecordFields fields{
        {QStringLiteral("Program"), c.program},
        {QStringLiteral("Saved"), recordDateTime(c.saved)},
        {QStringLiteral("Capture file"), c.captureFile},
    };
    if (c.session) {
        // Enough to check the record against the log later: its first bytes, hashed again.
        const qint64 hashed = c.session->hashedBytes;
        // Byte positions count from 0, so the last one is one less than the count: 1000 bytes
        // hashed reads as "bytes 0 to 999".
        fields.insert(fields.end(),
                      {
                          {QStringLiteral("Bytes hashed"),
                           QStringLiteral("the first %1 bytes of the session log (bytes 0 to "
                                          "%2), which the table and the optical offset shown "
                                          "were read from")
                               .arg(hashed)
                               .arg(hashed - 1)},
                          {QString::fromLatin1(captureSha256Label), c.captureSha256},
                          {QStringLiteral("On disk"),
                           QStringLiteral("a session log: %1 bytes had been received when this "
                                          "record was saved")
                               .arg(c.session->receivedBytes)},
                      });
    } else {
        fields.insert(fields.end(),
                      {
                          {QStringLiteral("Size"), QStringLiteral("%1 bytes").arg(c.captureSize)},
                          {QStringLiteral("Modified"), recordDateTime(c.captureModified)},
                      });
        // Present only when the digest covers the start of the file and not all of it. The line
        // goes in ahead of the digest, so that a reader knows which bytes to hash before
        // comparing.
        if (c.tableBytes)
            fields.push_back({QStringLiteral("Bytes hashed"),
                              QStringLiteral("the first %1 bytes of the capture (bytes 0 to %2), "
                                             "which give the table shown as their last table")
                                  .arg(*c.tableBytes)
                                  .arg(*c.tableBytes - 1)});
        fields.insert(fields.end(), {
                                        {QString::fromLatin1(captureSha256Label), c.captureSha256},
                                        {QStringLiteral("On disk"), c.diskState},
                                    });
    }
    return fields;
}

// States the results of the table shown. The numbers arrive as finished text in OffsetResults, in
// decimal and hex, so nothing is calculated or rounded here. `headerLine` already counts from 1.
RecordFields recordTableFields(const RecordContent& c)
{
    const OffsetResults& r = c.results;
    RecordFields fields;
    fields.push_back(
        {QStringLiteral("Mapping header"), QStringLiteral("line %1").arg(c.headerLine)});
    if (c.provisional)
        fields.push_back(
            {QStringLiteral("Mapping table"),
             QStringLiteral("PROVISIONAL, %1").arg(QString::fromLatin1(provisionalTableText))});
    // The two-argument arg() fills both places in one pass. The optical source can hold a file
    // name, and a "%2" inside that name is therefore not taken for a place to fill.
    fields.insert(
        fields.end(),
        {
            {QString::fromLatin1(opticalOffsetLabel),
             QStringLiteral("%1 (%2)").arg(text(r.opticalOffsetText), c.opticalSource)},
            {QStringLiteral("Ticked slots"), tickedSlots(c.rows)},
            {QString::fromLatin1(averageDeltaLabel),
             QStringLiteral("%1 (%2)").arg(text(r.averageDeltaText), text(r.averageDeltaHex))},
            {QString::fromLatin1(newValueLabel),
             QStringLiteral("%1 (%2)").arg(text(r.newOffsetText), text(r.newOffsetHex))},
        });
    // Each note gets its own line under the same label, which is possible because RecordFields is
    // a list of pairs and not a map.
    for (const QString& note : c.notes)
        fields.emplace_back(QStringLiteral("Note"), note);
    return fields;
}

QString asFoundHeading()
{
    return QString::fromLatin1(asFoundLabel);
}

QString asLeftHeading()
{
    return QStringLiteral("As left");
}

// Describes the earlier table in one of three forms: unreadable, read but without an average, or
// read with results. The header line and the table's place in the capture are given in all three.
RecordFields recordAsFoundFields(const RecordContent::AsFoundPart& part)
{
    RecordFields fields{
        {QStringLiteral("Mapping header"), QStringLiteral("line %1 (table %2 of %3)")
                                               .arg(part.headerLine)
                                               .arg(part.table)
                                               .arg(part.count)},
    };
    // Without a reading there are no slots or results to state, so the fields end with the error
    // text.
    if (!part.found) {
        fields.emplace_back(QStringLiteral("Cannot be read"), part.error);
        return fields;
    }
    const AsFound& found = *part.found;
    const auto slotList = [](const std::vector<std::int32_t>& numbers) {
        QStringList list;
        for (const std::int32_t slot : numbers)
            list << QString::number(slot);
        return list.isEmpty() ? QStringLiteral("none") : list.join(QStringLiteral(", "));
    };
    fields.insert(fields.end(),
                  {
                      {QString::fromLatin1(opticalOffsetLabel),
                       QStringLiteral("%1 (%2)").arg(part.opticalOffset).arg(part.opticalSource)},
                      // The slot numbers ticked in the table shown that it has.
                      {QStringLiteral("Slots averaged"), slotList(found.averagedSlots)},
                  });
    // Added only when slots ticked in the table shown have no row in the earlier one, so a reader
    // can see why fewer slots were averaged than are ticked.
    if (!found.missingSlots.empty())
        fields.emplace_back(QStringLiteral("Ticked slots not in table %1").arg(part.table),
                            slotList(found.missingSlots));
    if (const std::optional<OffsetResults>& r = found.results) {
        fields.insert(fields.end(), {
                                        {QString::fromLatin1(averageDeltaLabel),
                                         QStringLiteral("%1 (%2)").arg(text(r->averageDeltaText),
                                                                       text(r->averageDeltaHex))},
                                        {QString::fromLatin1(asFoundValueLabel),
                                         QStringLiteral("%1 (%2)").arg(text(r->newOffsetText),
                                                                       text(r->newOffsetHex))},
                                    });
    } else {
        // The two result labels stay even without an average, with "none" and the reason, so that
        // the absence is stated and not left to be noticed.
        fields.insert(
            fields.end(),
            {
                {QString::fromLatin1(averageDeltaLabel),
                 QStringLiteral("none (%1)").arg(text(noAverageText(found.noAverage, part.table)))},
                {QString::fromLatin1(asFoundValueLabel), QStringLiteral("none")},
            });
    }
    return fields;
}

void writeRecordText(const RecordContent& content, QIODevice& device)
{
#ifdef Q_OS_WIN
    const QByteArray lineEnd = "\r\n";
#else
    const QByteArray lineEnd = "\n";
#endif
    QByteArray chunk;
    // A chunk is written only after the line that brings it to `chunkBytes`, so it can run past
    // that size by part of a line; the extra 1024 bytes leave room for this.
    chunk.reserve(chunkBytes + 1024);
    // Appends a line, and writes the chunk once it is full; false when the device refused it.
    auto add = [&](const QByteArray& line, bool last = false) {
        chunk += line;
        chunk += lineEnd;
        // Lines short of a full chunk just wait in the buffer. The final line of the record must
        // therefore come with `last` set, or up to 64 KB at the end would never reach the device.
        if (chunk.size() < chunkBytes && !last)
            return true;
        // A partial write counts as refused, as does the -1 that write() returns on an error.
        const bool written = device.write(chunk) == chunk.size();
        chunk.clear();
        return written;
    };

    auto addFields = [&](const RecordFields& fields) {
        for (const auto& [label, value] : fields)
            add((label + QStringLiteral(": ") + value).toUtf8());
    };
    // A slot table; false when the device refused it. `last`: the record ends with it.
    auto addRows = [&](std::span<const SlotRecord> rows, bool last) {
        const SlotTableLayout table(rows);
        const std::string heading = table.headingLine();
        // With no rows the heading is the table's last line, so it has to carry the flush itself
        // when the record ends here.
        if (!add(QByteArray(heading.data(), static_cast<qsizetype>(heading.size())),
                 last && rows.empty()))
            return false;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const std::string line = table.rowLine(rows[r]);
            // Only the final row of the final table passes `last`: with 3 rows that is r = 2,
            // since 2 + 1 equals the size.
            if (!add(QByteArray(line.data(), static_cast<qsizetype>(line.size())),
                     last && r + 1 == rows.size()))
                return false;
        }
        return true;
    };

    add(recordTitle().toUtf8());
    add(QByteArray());
    if (!content.asFound) {
        addFields(recordFields(content));
        add(QByteArray());
        addRows(content.rows, true);
        return;
    }
    addFields(recordCaptureFields(content));
    add(QByteArray());
    add(asFoundHeading().toUtf8());
    addFields(recordAsFoundFields(*content.asFound));
    add(QByteArray());
    // An earlier table that could not be read has no rows to print, and the record goes on to the
    // table shown. A refused write inside this table ends the record here.
    if (content.asFound->found && !addRows(content.asFound->rows, false))
        return;
    add(QByteArray());
    add(asLeftHeading().toUtf8());
    addFields(recordTableFields(content));
    add(QByteArray());
    // This table closes the record, so `true` makes its last line write out what is still in the
    // buffer.
    addRows(content.rows, true);
}

} // namespace corvane::ui
