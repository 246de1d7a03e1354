/*
 * Opens a file by path only if it is a regular file, and names what stands there otherwise. On
 * Unix the path is checked with stat, opened, and the descriptor checked again before the QFile
 * gets it; elsewhere QFileInfo does the check. Links are followed, so a link to a regular file
 * counts as one.
 */
#include "RegularFile.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace corvane {

namespace {

#ifdef Q_OS_UNIX
QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("it is a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("it is a FIFO");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("it is a device");
    if (S_ISSOCK(mode))
        return QStringLiteral("it is a socket");
    return QStringLiteral("it is not a regular file");
}

// ENOTDIR counts too: with "a" a plain file, nothing can exist at "a/b".
bool missing(int error)
{
    return error == ENOENT || error == ENOTDIR;
}
#else
// Windows has no FIFO or device that a name in a folder can stand for; a folder can.
QString kindOf(const QFileInfo& info)
{
    return info.isDir() ? QStringLiteral("it is a folder")
                        : QStringLiteral("it is not a regular file");
}
#endif

} // namespace

RegularFileOpen openRegularFile(QFile& file, const QString& path)
{
    using Outcome = RegularFileOpen::Outcome;
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    struct stat status = {};
    if (::stat(name.constData(), &status) != 0)
        return {missing(errno) ? Outcome::Missing : Outcome::Failed, qt_error_string(errno)};
    if (!S_ISREG(status.st_mode))
        return {Outcome::NotRegular, kindOf(status.st_mode)};
    // Should a FIFO have taken the name since stat, O_NONBLOCK makes this open return at once
    // instead of waiting for a writer; O_NOCTTY keeps a terminal from becoming the controlling
    // one.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {missing(errno) ? Outcome::Missing : Outcome::Failed, qt_error_string(errno)};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        const QString kind = kindOf(status.st_mode);
        ::close(fd);
        return {Outcome::NotRegular, kind};
    }
    // AutoCloseHandle hands the descriptor to `file`, which closes it from then on; on failure it
    // is still closed here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {Outcome::Failed, file.errorString()};
    }
    return {Outcome::Opened, {}};
#else
    const QFileInfo info(path);
    if (!info.exists())
        return {Outcome::Missing, {}};
    if (!info.isFile())
        return {Outcome::NotRegular, kindOf(info)};
    file.setFileName(path);
    // A file removed since the check above counts as Missing, not Failed.
    if (!file.open(QIODevice::ReadOnly))
        return {file.exists() ? Outcome::Failed : Outcome::Missing, file.errorString()};
    return {Outcome::Opened, {}};
#endif
}

QString notRegularFile(const QString& path)
{
#ifdef Q_OS_UNIX
    struct stat status = {};
    // A failed stat gives an empty text whatever the error, so an empty result does not prove that
    // a file is there.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || S_ISREG(status.st_mode))
        return {};
    return kindOf(status.st_mode);
#else
    const QFileInfo info(path);
    if (!info.exists() || info.isFile())
        return {};
    return kindOf(info);
#endif
}

} // namespace corvane
