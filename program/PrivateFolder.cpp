#include "PrivateFolder.h"

#include <QDir>
#include <QFile>

#ifndef Q_OS_WIN
#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace corvane {

#ifndef Q_OS_WIN

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Why `path` is not a folder of this user's alone; empty when it is. A link is not followed:
// whoever may change it could point it elsewhere later.
QString whyNotPrivate(const QString& path)
{
    const QString shown = QDir::toNativeSeparators(path);
    struct stat status = {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return QStringLiteral("%1 cannot be read: %2").arg(shown, systemError(errno));
    if (!S_ISDIR(status.st_mode))
        return QStringLiteral("%1 is not a folder").arg(shown);
    if (status.st_uid != ::geteuid())
        return QStringLiteral("%1 belongs to another user").arg(shown);
    if ((status.st_mode & 0777) != 0700)
        return QStringLiteral("%1 can be entered by other users (mode %2, not 0700)")
            .arg(shown)
            .arg(status.st_mode & 0777, 4, 8, QLatin1Char('0'));
    return {};
}

// Makes `path` with mode 0700 unless it exists. An error text when it could not be made.
QString makePrivate(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), 0700) == 0)
        return ::chmod(name.constData(), 0700) == 0 ? QString() : systemError(errno); // umask
    return errno == EEXIST ? QString() : systemError(errno);
}

QString homeFolder()
{
    const QString home = qEnvironmentVariable("HOME");
    if (QDir::isAbsolutePath(home))
        return home;
    if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_dir)
        return QFile::decodeName(entry->pw_dir);
    return {};
}

} // namespace

PrivateFolder privateFolder(const QString& runtimeDir, const QString& home)
{
    if (QDir::isAbsolutePath(runtimeDir) && whyNotPrivate(runtimeDir).isEmpty())
        return {QDir::cleanPath(runtimeDir), QString(), false};
    if (!QDir::isAbsolutePath(home))
        return {QString(), QStringLiteral("no home folder is known"), false};
    const QString cache = QDir::cleanPath(home + QStringLiteral("/.cache"));
    const QString folder = cache + QStringLiteral("/corvane-calculator");
    for (const QString& path : {cache, folder}) {
        if (const QString error = makePrivate(path); !error.isEmpty())
            return {
                QString(),
                QStringLiteral("%1 cannot be made: %2").arg(QDir::toNativeSeparators(path), error),
                false};
    }
    if (QString why = whyNotPrivate(folder); !why.isEmpty())
        return {QString(), why, false};
    return {folder, QString(), true};
}

PrivateFolder privateFolder()
{
    return privateFolder(qEnvironmentVariable("XDG_RUNTIME_DIR"), homeFolder());
}

#else

// The user's own temporary folder (under the user's profile), which other users cannot enter.
PrivateFolder privateFolder(const QString&, const QString&)
{
    return {QDir::tempPath(), QString(), false};
}

PrivateFolder privateFolder()
{
    return privateFolder(QString(), QString());
}

#endif

} // namespace corvane
