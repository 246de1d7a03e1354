#pragma once

// Something other than a file under a file's name, as a user or another program may leave it:
// "folder" everywhere; "FIFO", "socket" and "device" (a link to /dev/null) on Unix.

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace corvane::ui {

// The kinds this system can make.
inline QStringList notAFileKinds()
{
#ifdef Q_OS_UNIX
    return {QStringLiteral("folder"), QStringLiteral("FIFO"), QStringLiteral("socket"),
            QStringLiteral("device")};
#else
    return {QStringLiteral("folder")};
#endif
}

// Puts `kind` at `path`; false when it could not.
inline bool makeNotAFile(const QString& kind, const QString& path)
{
    if (kind == QLatin1String("folder"))
        return QDir().mkdir(path);
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    if (kind == QLatin1String("FIFO"))
        return ::mkfifo(name.constData(), 0600) == 0;
    if (kind == QLatin1String("device"))
        return QFile::link(QStringLiteral("/dev/null"), path);
    if (kind == QLatin1String("socket")) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (name.size() >= qsizetype(sizeof address.sun_path))
            return false;
        std::copy(name.begin(), name.end(), address.sun_path);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const bool bound =
            fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (fd >= 0)
            ::close(fd);
        return bound;
    }
#endif
    return false;
}

} // namespace corvane::ui
