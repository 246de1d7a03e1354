#pragma once

#include "AsFound.h"
#include "ChartData.h"
#include "OffsetCalculation.h"
#include "SlotTable.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <span>
#include <utility>
#include <vector>

class QIODevice;

namespace corvane::ui {

// Everything a service record holds, gathered when it is saved.
struct RecordContent
{
    QString program; // name and version
    QDateTime saved;
    QString captureFile; // full path, as the window shows it
    // Saved while a session was receiving: the capture file is its log, still growing, and the
    // digest is of the log's first `hashedBytes` bytes. Size, time and disk state do not apply.
    struct SessionRange
    {
        qint64 hashedBytes = 0;
        qint64 receivedBytes = 0; // when the record was saved
    };
    std::optional<SessionRange> session;
    // A table before the capture's last: the digest is of its first `tableBytes` bytes, which
    // give that table as their last one.
    std::optional<qint64> tableBytes;
    qint64 captureSize = 0;
    QDateTime captureModified;
    QString captureSha256;
    QString diskState;     // whether the file on disk is still what was loaded
    qint64 headerLine = 0; // of the mapping table, counted from 1
    // Saved while a session's table was complete only because the port went quiet.
    bool provisional = false;
    QString opticalSource;
    std::span<const SlotRecord> rows; // the table's own rows, not a copy
    OffsetResults results;
    QStringList notes; // what the engineer should know about the results, as the window says
    ChartData chart;

    // The earlier table the one shown was compared with: how the machine was found.
    struct AsFoundPart
    {
        std::size_t table = 0; // counted from 1
        std::size_t count = 0; // tables in the capture
        qint64 headerLine = 0; // counted from 1
        std::int32_t opticalOffset = 0;
        QString opticalSource;
        std::span<const SlotRecord> rows; // ticked: those averaged
        std::optional<AsFound> found;     // nothing: it could not be read
        QString error;
    };
    std::optional<AsFoundPart> asFound;
};

// A date and time as the record writes it: "2026-12-16 07:12:03 UTC+01:00".
QString recordDateTime(const QDateTime& time);

// The heading of a record.
QString recordTitle();

using RecordFields = std::vector<std::pair<QString, QString>>;

// The record's facts as label and value, in the order both formats print them: those of the
// capture, then those of the table shown.
RecordFields recordFields(const RecordContent& content);
RecordFields recordCaptureFields(const RecordContent& content);
RecordFields recordTableFields(const RecordContent& content);
// The facts of the table compared with (content.asFound).
RecordFields recordAsFoundFields(const RecordContent::AsFoundPart& part);
// The headings of the two parts of a record with a comparison.
QString asFoundHeading();
QString asLeftHeading();

// Writes the plain-text record to `device`: the title, "label: value" lines, a blank line and
// the slot table, a few thousand lines at a time, so that a table of millions of rows never
// stands in memory as text. UTF-8, each line ended as the system's text files are (CR LF on
// Windows, where Notepad and the terminal programs expect it; LF elsewhere). Stops at the first
// write the device refuses; the device keeps the reason.
void writeRecordText(const RecordContent& content, QIODevice& device);

} // namespace corvane::ui
