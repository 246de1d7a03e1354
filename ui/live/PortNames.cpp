#include "PortNames.h"

#include <QRegularExpression>
#include <QSerialPortInfo>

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

QString normalizedPortName(const QString& typed, PortNaming naming)
{
    const QString name = typed.trimmed();
    if (name.isEmpty())
        return name;
    if (naming == PortNaming::Windows) {
        static const QRegularExpression comPort(QStringLiteral("^com[1-9][0-9]*$"),
                                                QRegularExpression::CaseInsensitiveOption);
        return comPort.match(name).hasMatch() ? name.toUpper() : name;
    }
    return name.contains(u'/') ? name : QStringLiteral("/dev/") + name;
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
