/*
 * Finds out which listed port, if any, is the adapter a session had before. Names are compared in
 * their display form, so a bare name and its device path match; a known serial number outranks the
 * name.
 */
#include "SameAdapter.h"

#include "PortFault.h"

#include <QSerialPortInfo>

namespace corvane::live {

QList<PortIdentity> systemPorts()
{
    QList<PortIdentity> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        ports.append({info.portName(), info.serialNumber()});
    return ports;
}

bool samePortName(const QString& a, const QString& b)
{
#ifdef Q_OS_WIN
    constexpr Qt::CaseSensitivity caseRule = Qt::CaseInsensitive;
#else
    constexpr Qt::CaseSensitivity caseRule = Qt::CaseSensitive;
#endif
    return portDisplayName(a).compare(portDisplayName(b), caseRule) == 0;
}

QString serialNumberOf(const QList<PortIdentity>& ports, const QString& name)
{
    for (const PortIdentity& port : ports) {
        if (samePortName(port.name, name))
            return port.serialNumber;
    }
    return {};
}

// Without a serial number the name is returned even when the list lacks it, as for a
// pseudo-terminal, so the caller learns only by opening it whether the port is there.
std::optional<QString> findSameAdapter(const QList<PortIdentity>& ports, const QString& name,
                                       const QString& serialNumber)
{
    if (!serialNumber.isEmpty()) {
        for (const PortIdentity& port : ports) {
            if (port.serialNumber == serialNumber)
                return port.name;
        }
        return std::nullopt;
    }
    // Without a serial number only the name tells the adapter: one that reports a serial
    // number under that name now is another.
    if (!serialNumberOf(ports, name).isEmpty())
        return std::nullopt;
    return name;
}

} // namespace corvane::live
