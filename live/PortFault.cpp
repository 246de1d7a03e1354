#include "PortFault.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace corvane::live {

namespace {

#ifdef Q_OS_UNIX
// The group that may open the device, or an empty text.
QString deviceGroup(const QByteArray& path)
{
    struct stat info
    {
    };
    if (::stat(path.constData(), &info) != 0)
        return {};
    if (const group* g = ::getgrgid(info.st_gid))
        return QString::fromLocal8Bit(g->gr_name);
    return QString::number(info.st_gid);
}
#endif

} // namespace

QString portDisplayName(const QString& portName)
{
#ifdef Q_OS_WIN
    return portName;
#else
    return portName.startsWith(QLatin1Char('/')) ? portName : QStringLiteral("/dev/") + portName;
#endif
}

PortFaultReport describeOpenFailure(const QString& portName, QSerialPort::SerialPortError error,
                                    const QString& errorString)
{
    const QString shown = portDisplayName(portName);
    const PortFaultReport missing{
        PortFault::Missing, QStringLiteral("The port %1 does not exist. Check that the adapter is "
                                           "plugged in and the port name is right.")
                                .arg(shown)};
    if (error == QSerialPort::DeviceNotFoundError)
        return missing;
    if (error == QSerialPort::PermissionError) {
#ifdef Q_OS_UNIX
        // Qt says the same for a device the user may not open, one that is busy, and one
        // whose lock file another program holds (even for a device that does not exist); the
        // system's access check tells them apart.
        const QByteArray path = QFile::encodeName(shown);
        if (::access(path.constData(), F_OK) != 0 && errno == ENOENT)
            return missing;
        if (::access(path.constData(), R_OK | W_OK) != 0 && errno == EACCES) {
            const QString group = deviceGroup(path);
            return {PortFault::NoPermission,
                    QStringLiteral("You may not open %1: it belongs to the group \"%2\". Join "
                                   "that group (for example: sudo usermod -aG %2 $USER), then "
                                   "log out and in again.")
                        .arg(shown, group.isEmpty() ? QStringLiteral("dialout") : group)};
        }
#endif
        return {
            PortFault::InUse,
            QStringLiteral("%1 is in use by another program. Close it there first.").arg(shown)};
    }
    return {PortFault::Other, QStringLiteral("Cannot open %1: %2.").arg(shown, errorString)};
}

} // namespace corvane::live
