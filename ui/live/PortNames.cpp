#include "PortNames.h"

#include <QRegularExpression>
#include <QSerialPortInfo>

#include <algorithm>

namespace corvane::ui {

QList<ListedPort> systemPorts()
{
    QList<ListedPort> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        ListedPort port;
        port.name = info.portName();
        port.openName =
            systemPortNaming() == PortNaming::Windows ? info.portName() : info.systemLocation();
        port.description = info.description();
        port.manufacturer = info.manufacturer();
        port.serialNumber = info.serialNumber();
        ports.append(port);
    }
    return ports;
}

PortNaming systemPortNaming()
{
#ifdef Q_OS_WIN
    return PortNaming::Windows;
#else
    return PortNaming::Unix;
#endif
}

namespace {

bool isSeparator(QChar c, PortNaming naming)
{
    return c == u'/' || (naming == PortNaming::Windows && c == u'\\');
}

// From the root; on Windows also from a drive ("C:\"), a share or the device namespace
// ("\\.\COM12"), which all begin with a separator or a drive.
bool isAbsolutePath(const QString& path, PortNaming naming)
{
    if (isSeparator(path.front(), naming))
        return true;
    return naming == PortNaming::Windows && path.size() > 2 && path[0].isLetter() &&
           path[1] == u':' && isSeparator(path[2], naming);
}

// `path`, relative to `folder`, as an absolute path with the system's separators.
QString absolutePath(const QString& path, const QString& folder, PortNaming naming)
{
    QString joined = folder + u'/' + path;
    if (naming == PortNaming::Windows)
        joined.replace(u'\\', u'/');
    joined = QDir::cleanPath(joined);
    if (naming == PortNaming::Windows)
        joined.replace(u'/', u'\\');
    return joined;
}

} // namespace

QString normalizedPortName(const QString& typed, PortNaming naming, const QString& folder)
{
    const QString name = typed.trimmed();
    if (name.isEmpty())
        return name;
    if (std::any_of(name.begin(), name.end(), [naming](QChar c) { return isSeparator(c, naming); }))
        return isAbsolutePath(name, naming) ? name : absolutePath(name, folder, naming);
    if (naming == PortNaming::Windows) {
        static const QRegularExpression comPort(QStringLiteral("^com[1-9][0-9]*$"),
                                                QRegularExpression::CaseInsensitiveOption);
        return comPort.match(name).hasMatch() ? name.toUpper() : name;
    }
    return QStringLiteral("/dev/") + name;
}

QString preferredPort(const QList<ListedPort>& ports, const QString& savedPort,
                      const QString& savedSerialNumber)
{
    if (!savedSerialNumber.isEmpty()) {
        // Two adapters may share a serial number (cheap ones all carry the same): the saved
        // port first.
        for (const ListedPort& port : ports) {
            if (port.openName == savedPort && port.serialNumber == savedSerialNumber)
                return savedPort;
        }
        for (const ListedPort& port : ports) {
            if (port.serialNumber == savedSerialNumber)
                return port.openName;
        }
    }
    return savedPort;
}

} // namespace corvane::ui
