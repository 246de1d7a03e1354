#pragma once

#include <QPageSize>

class QIODevice;

namespace corvane::ui {

struct RecordContent;

// The page size for the user's locale: Letter where US measures are used, else A4.
QPageSize recordPageSize();

// Writes the record as a PDF: the facts, the chart (in strips of at most 100 slots, sharing one
// axis, so every bar stays readable) and the slot table, which continues on further pages under
// its heading repeated.
void writeRecordPdf(const RecordContent& content, QIODevice& device, const QPageSize& pageSize);

} // namespace corvane::ui
