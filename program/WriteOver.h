#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace corvane {

// Replaces the contents of an existing file in place, for a folder where no new file can be
// made beside it: writes `bytes` over the old contents from the start, then cuts the file to
// their length. It never truncates first, so a process killed in between leaves the new text
// followed by whatever of the old text lay beyond it, never an empty file. `beforeCut` runs
// between the two steps (tests look at the file there). False when the file cannot be opened,
// written or cut.
bool writeOver(const QString& path, const QByteArray& bytes,
               const std::function<void()>& beforeCut = {});

} // namespace corvane
