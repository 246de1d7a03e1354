#pragma once

#include <QString>

class QFile;

namespace corvane {

// How opening a file that should be a plain file on the disk went.
struct RegularFileOpen
{
    enum class Outcome
    {
        Opened,     // a regular file, open for reading
        Missing,    // nothing of that name
        NotRegular, // a folder, a FIFO, a device, a socket: never opened, never to be written
        Failed,     // a regular file that could not be opened (no permission)
    };
    Outcome outcome = Outcome::Missing;
    // NotRegular: what stands there ("it is a FIFO"); Failed: the system's reason.
    QString reason;
};

// Opens `path` for reading into `file`, only when it is a regular file, and never waits: a
// FIFO without a writer or a device would hold up a plain open for ever. Something else under
// that name is told apart without being opened; what is opened is checked again, since the
// name may have changed hands in between.
RegularFileOpen openRegularFile(QFile& file, const QString& path);

// What stands at `path` when it is there but is not a regular file ("it is a folder"); an
// empty text for a regular file or nothing.
QString notRegularFile(const QString& path);

} // namespace corvane
