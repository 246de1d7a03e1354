#include "RecordContent.h"

#include "ResultLabels.h"
#include "SlotTableText.h"

namespace corvane::ui {

namespace {

QString text(const std::string& s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QString tickedSlots(const std::vector<SlotRecord>& rows)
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
    const int offset = time.offsetFromUtc() / 60;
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

std::vector<std::pair<QString, QString>> recordFields(const RecordContent& c)
{
    const OffsetResults& r = c.results;
    return {
        {QStringLiteral("Program"), c.program},
        {QStringLiteral("Saved"), recordDateTime(c.saved)},
        {QStringLiteral("Capture file"), c.captureFile},
        {QStringLiteral("Size"), QStringLiteral("%1 bytes").arg(c.captureSize)},
        {QStringLiteral("Modified"), recordDateTime(c.captureModified)},
        {QString::fromLatin1(captureSha256Label), c.captureSha256},
        {QStringLiteral("On disk"), c.diskState},
        {QStringLiteral("Mapping header"), QStringLiteral("line %1").arg(c.headerLine)},
        {QString::fromLatin1(opticalOffsetLabel),
         QStringLiteral("%1 (%2)").arg(text(r.opticalOffsetText), c.opticalSource)},
        {QStringLiteral("Ticked slots"), tickedSlots(c.rows)},
        {QString::fromLatin1(averageDeltaLabel),
         QStringLiteral("%1 (%2)").arg(text(r.averageDeltaText), text(r.averageDeltaHex))},
        {QString::fromLatin1(newValueLabel),
         QStringLiteral("%1 (%2)").arg(text(r.newOffsetText), text(r.newOffsetHex))},
    };
}

QStringList recordTextLines(const RecordContent& content)
{
    QStringList lines{recordTitle(), QString()};
    for (const auto& [label, value] : recordFields(content))
        lines << label + QStringLiteral(": ") + value;
    lines << QString();
    for (const std::string& line : slotTableLines(content.rows))
        lines << text(line);
    return lines;
}

QByteArray recordTextBytes(const RecordContent& content)
{
#ifdef Q_OS_WIN
    const QByteArray lineEnd = "\r\n";
#else
    const QByteArray lineEnd = "\n";
#endif
    QByteArray bytes;
    for (const QString& line : recordTextLines(content))
        bytes += line.toUtf8() + lineEnd;
    return bytes;
}

} // namespace corvane::ui
