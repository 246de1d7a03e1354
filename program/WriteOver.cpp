#include "WriteOver.h"

#include "DurableWrite.h"
#include "RegularFile.h"

#include <QFile>

#include <algorithm>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#endif

namespace corvane {

namespace {

// Takes the disk space for the first `length` bytes of the file, growing it when it is
// shorter; the bytes it has keep their values. Extending alone (ftruncate) would leave a hole
// that only the later write fills, and that write could then fail halfway on a full disk.
bool makeRoom(QFile& file, qint64 length, QString& reason)
{
#ifdef Q_OS_LINUX
    const int error = ::posix_fallocate(file.handle(), 0, length);
    if (error == 0)
        return true;
    reason = qt_error_string(error);
    return false;
#else
    // Windows: growing a file that is not sparse allocates its clusters at once.
    if (length <= file.size() || file.resize(length))
        return true;
    reason = file.errorString();
    return false;
#endif
}

} // namespace

QString writeOver(const QString& path, const QByteArray& bytes,
                  const std::function<void()>& beforeCut)
{
    // Only over a file: a FIFO or a device under that name is never opened.
    if (const QString kind = notRegularFile(path); !kind.isEmpty())
        return kind;
    QFile file(path);
    // Read and write: write-only would truncate the file as it opens.
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        return file.errorString();
    const qint64 oldSize = file.size();
    QString reason;
    if (!makeRoom(file, std::max(oldSize, qint64(bytes.size())), reason)) {
        // Space taken before the failure may have grown the file: give it its old length.
        file.resize(oldSize);
        return reason;
    }
    if (file.write(bytes) != bytes.size() || !file.flush())
        return file.errorString();
    if (beforeCut)
        beforeCut();
    if (!file.resize(bytes.size()))
        return file.errorString();
    if (!syncToDisk(file, reason))
        return reason;
    return {};
}

} // namespace corvane
