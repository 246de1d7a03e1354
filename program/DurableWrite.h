#pragma once

#include <QSaveFile>
#include <QString>

class QFileDevice;

namespace corvane {

// A file written through a temporary file beside it (QSaveFile) that replaces the old file
// whole or not at all, also on a full disk or a failing drive. Qt lets two failures through:
// a write that stored only part of its bytes comes back as a smaller count without an error,
// and commit() does not look at the result of its last flush. Here every short write is a
// failure that refuses the writes after it, and commitWhole() checks the last flush.
class DurableSaveFile : public QSaveFile
{
public:
    explicit DurableSaveFile(const QString& path) : QSaveFile(path) {}

    // Writes what is still buffered and checks it, syncs the new file to the disk, and only
    // then renames it over the old one. On any failure the writing is cancelled instead: the
    // old file stays as it was, the temporary file is removed, and the reason is returned
    // (such as "No space left on device"). An empty text: the new file is in place.
    QString commitWhole();

protected:
    qint64 writeData(const char* data, qint64 length) override;

private:
    QString m_failure; // why a write failed; empty while none has
};

// Pushes the bytes written to an open file from the system's cache to the disk, where a late
// failure to store them shows. False, with the system's reason in `reason`, when it fails.
bool syncToDisk(QFileDevice& file, QString& reason);

} // namespace corvane
