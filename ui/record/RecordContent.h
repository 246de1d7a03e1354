#pragma once

#include "ChartData.h"
#include "OffsetCalculation.h"
#include "SlotTable.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace corvane::ui {

// Everything a service record holds, gathered when it is saved.
struct RecordContent
{
    QString program; // name and version
    QDateTime saved;
    QString captureFile; // full path, as the window shows it
    qint64 captureSize = 0;
    QDateTime captureModified;
    QString captureSha256;
    QString diskState;     // whether the file on disk is still what was loaded
    qint64 headerLine = 0; // of the mapping table, counted from 1
    QString opticalSource;
    std::vector<SlotRecord> rows;
    OffsetResults results;
    ChartData chart;
};

// A date and time as the record writes it: "2026-12-16 07:12:03 UTC+01:00".
QString recordDateTime(const QDateTime& time);

// The heading of a record.
QString recordTitle();

// The record's facts as label and value, in the order both formats print them.
std::vector<std::pair<QString, QString>> recordFields(const RecordContent& content);

// The plain-text record: the title, "label: value" lines, a blank line and the slot table.
QStringList recordTextLines(const RecordContent& content);

// Those lines as the text file holds them: UTF-8, each line ended as the system's text files
// are (CR LF on Windows, where Notepad and the terminal programs expect it; LF elsewhere).
QByteArray recordTextBytes(const RecordContent& content);

} // namespace corvane::ui
