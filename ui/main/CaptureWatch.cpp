#include "CaptureWatch.h"

#include "NativeFilePath.h"
#include "WriterCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#endif

namespace corvane::ui {

namespace {

constexpr int pollMs = 1000;

// Whether another program holds the file open for writing; Unknown counts as no (the read
// then checks its own size and time stamp).
bool writerHolds(const QString& path)
{
#if defined(Q_OS_LINUX)
    return corvane::writerStateOf(nativeFilePath(path)) == corvane::WriterState::Writer;
#else
    Q_UNUSED(path);
    return false; // Windows refuses such a file when it is read; the bar only says it changed
#endif
}

} // namespace

std::optional<FileStamp> CaptureWatch::stampOf(const QString& path)
{
#if defined(Q_OS_UNIX)
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return corvane::fileStamp(status);
#else
    QFileInfo info(path);
    info.setCaching(false);
    if (!info.exists())
        return std::nullopt;
    const qint64 modifiedMs = info.lastModified().toMSecsSinceEpoch();
    FileStamp stamp;
    stamp.size = info.size();
    stamp.seconds = modifiedMs / 1000;
    stamp.nanoseconds = modifiedMs % 1000 * 1000000;
    // No inode here: the creation time tells a file replaced by a rename.
    stamp.inode = static_cast<std::uint64_t>(info.birthTime().toMSecsSinceEpoch());
    return stamp;
#endif
}

CaptureWatch::CaptureWatch(QObject* parent) : QObject(parent)
{
    m_poll.setInterval(pollMs);
    connect(&m_poll, &QTimer::timeout, this, &CaptureWatch::check);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &CaptureWatch::check);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &CaptureWatch::check);
}

void CaptureWatch::watch(const QString& path, const std::optional<FileStamp>& asRead)
{
    stop();
    m_path = path;
    m_asRead = asRead;
    watchPaths();
    m_poll.start();
    check();
}

void CaptureWatch::stop()
{
    m_poll.stop();
    if (!m_watcher.files().isEmpty())
        m_watcher.removePaths(m_watcher.files());
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
    m_path.clear();
    if (m_state != State::Unchanged) {
        m_state = State::Unchanged;
        emit stateChanged(m_state);
    }
}

void CaptureWatch::watchPaths()
{
    // The folder too: a file deleted, or replaced by a rename, drops out of the file watch.
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!m_watcher.directories().contains(folder) && QFileInfo::exists(folder))
        m_watcher.addPath(folder);
    if (!m_watcher.files().contains(m_path) && QFileInfo::exists(m_path))
        m_watcher.addPath(m_path);
}

void CaptureWatch::check()
{
    if (m_path.isEmpty())
        return;
    watchPaths();
    const std::optional<FileStamp> now = stampOf(m_path);
    State next = State::Unchanged;
    if (!now)
        next = State::Gone;
    else if (now != m_asRead)
        next = writerHolds(m_path) ? State::BeingWritten : State::Changed;
    if (next != m_state) {
        m_state = next;
        emit stateChanged(m_state);
    }
}

} // namespace corvane::ui
