/*
 * Keeps a capture in a file that did not exist before, with one step that hands bytes to the
 * system and another that forces them to the disk. Both ways of creating a log share one search
 * for a free name, which first closes the log before it. write() marks the log unsynced, and
 * sync(), which close() also runs, does nothing without that mark. A failed step leaves its reason
 * in m_error.
 */
#include "SessionLog.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace corvane::live {

namespace {

// Puts the file's written bytes on the disk. Qt has no call for it.
bool syncToDisk(int handle)
{
#ifdef Q_OS_WIN
    return _commit(handle) == 0;
#else
    return ::fsync(handle) == 0;
#endif
}

// Enough for the sessions of one second in one folder.
constexpr int mostSuffixes = 1000;

} // namespace

bool SessionLog::create(const QString& folder, const QDateTime& start)
{
    const QString stem =
        QStringLiteral("capture-") + start.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    return createFirstFree(folder, 1, [&stem](int n) {
               return n == 1 ? stem + QStringLiteral(".log")
                             : stem + QStringLiteral("-%1.log").arg(n);
           }) > 0;
}

int SessionLog::createPart(const QString& firstPath, int part)
{
    // The stem is the first log's whole name without its last suffix, so part 3 of x-2.log becomes
    // x-2-3.log.
    const QFileInfo first(firstPath);
    const QString stem = first.completeBaseName();
    return createFirstFree(first.absolutePath(), part,
                           [&stem](int n) { return stem + QStringLiteral("-%1.log").arg(n); });
}

int SessionLog::createFirstFree(const QString& folder, int first,
                                const std::function<QString(int)>& name)
{
    // Must come before setFileName(), which needs a closed file. Its sync can also set m_error, so
    // the clearing follows it.
    close();
    m_written = 0;
    m_error.clear();
    const QDir dir(folder);
    for (int n = first; n < first + mostSuffixes; ++n) {
        m_file.setFileName(dir.absoluteFilePath(name(n)));
        // New only: an existing file, ours or anyone's, is never written to.
        if (m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            return n;
        if (!m_file.exists())
            break; // not a name taken: the folder takes no file
    }
    m_error = QStringLiteral("Cannot create a session log in the folder %1: %2.")
                  .arg(QDir::toNativeSeparators(dir.absolutePath()), m_file.errorString());
    // Leaves path() empty after a failure instead of naming a file that was not created.
    m_file.setFileName(QString());
    return 0;
}

qint64 SessionLog::write(const QByteArray& bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = m_file.write(bytes.constData() + done, bytes.size() - done);
        // Zero counts as a failure too, or the loop could go on forever.
        if (n <= 0) {
            m_error = QStringLiteral("Cannot write the session log %1: %2.")
                          .arg(QDir::toNativeSeparators(path()), m_file.errorString());
            break;
        }
        done += n;
    }
    m_written += done;
    m_unsynced = m_unsynced || done > 0;
    return done;
}

bool SessionLog::sync()
{
    if (!m_file.isOpen() || !m_unsynced)
        return true;
    // Cleared before the attempt, so a failed sync is reported once and not tried again until more
    // bytes are written.
    m_unsynced = false;
    if (m_file.flush() && syncToDisk(m_file.handle()))
        return true;
    m_error =
        QStringLiteral("Cannot write the session log %1 to the disk: %2.")
            .arg(QDir::toNativeSeparators(path()), QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

bool SessionLog::deleted() const
{
#ifdef Q_OS_WIN
    return false; // Windows deletes no file that is open for writing
#else
    struct stat status = {};
    // A removed file lives on without a name while it is open, which shows as a link count of 0.
    return m_file.isOpen() && ::fstat(m_file.handle(), &status) == 0 && status.st_nlink == 0;
#endif
}

bool SessionLog::close()
{
    if (!m_file.isOpen())
        return true;
    // The sync needs the open handle, so it runs first; the file is closed even when it fails.
    const bool synced = sync();
    m_file.close();
    return synced;
}

} // namespace corvane::live
