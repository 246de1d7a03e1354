#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace corvane {

// Replaces the contents of an existing file in place, for a folder where no new file can be
// made beside it. It first makes room for the new text (extends the file to the new length,
// with the disk space taken), so a full disk fails it before a byte of the old text changes;
// then it writes `bytes` over the old contents from the start, syncs them to the disk and
// cuts the file to their length. It never truncates first, so a process killed in between
// leaves the new text followed by whatever of the old text lay beyond it, never an empty file.
// `beforeCut` runs between writing and cutting (tests look at the file there). Returns an
// empty text when done, else the reason the file could not be opened, made room in, written
// or cut.
QString writeOver(const QString& path, const QByteArray& bytes,
                  const std::function<void()>& beforeCut = {});

} // namespace corvane
