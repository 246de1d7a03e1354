#include "DurableWrite.h"

#include <cerrno>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace corvane {

namespace {

// The system's last error is cleared before a step and read right after it fails: Qt gives a
// write that stored part of its bytes no reason of its own ("Unknown error").
void clearSystemError()
{
    errno = 0;
#ifdef Q_OS_WIN
    SetLastError(0);
#endif
}

QString systemReason(const QString& qtReason)
{
#ifdef Q_OS_WIN
    const int code = static_cast<int>(GetLastError());
#else
    const int code = errno;
#endif
    return code != 0 ? qt_error_string(code) : qtReason;
}

} // namespace

qint64 DurableSaveFile::writeData(const char* data, qint64 length)
{
    if (!m_failure.isEmpty())
        return -1;
    clearSystemError();
    const qint64 written = QSaveFile::writeData(data, length);
    if (written == length)
        return written;
    m_failure = systemReason(errorString());
    return -1;
}

QString DurableSaveFile::commitWhole()
{
    QString reason = m_failure;
    if (reason.isEmpty()) {
        clearSystemError();
        if (!flush() || error() != QFileDevice::NoError)
            reason = systemReason(errorString());
        else
            syncToDisk(*this, reason);
    }
    if (!reason.isEmpty()) {
        cancelWriting();
        commit(); // cancelled: removes the temporary file and leaves the old one
        return reason;
    }
    if (!commit())
        return errorString();
    return {};
}

bool syncToDisk(QFileDevice& file, QString& reason)
{
#ifdef Q_OS_WIN
    // handle() is a C runtime descriptor over the file's Windows handle.
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()));
    if (handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle))
        return true;
#else
    if (::fsync(file.handle()) == 0)
        return true;
#endif
    reason = qt_error_string();
    return false;
}

} // namespace corvane
