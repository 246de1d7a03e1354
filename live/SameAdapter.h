#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace corvane::live {

// A port the system lists, with its adapter's serial number where the system reports one.
struct PortIdentity
{
    QString name;
    QString serialNumber;
};

// The ports the system lists now. A session asks this while it waits for its port; tests give
// their own.
using PortList = std::function<QList<PortIdentity>()>;

// The system's list (QSerialPortInfo).
QList<PortIdentity> systemPorts();

// Whether two names name one port ("ttyUSB0" and "/dev/ttyUSB0"; "com3" and "COM3" on Windows).
bool samePortName(const QString& a, const QString& b);

// The serial number the list gives the port `name`: empty when it reports none or does not
// list the port (a pseudo-terminal, a path typed by hand).
QString serialNumberOf(const QList<PortIdentity>& ports, const QString& name);

// Where the adapter a session lost is now: the port whose adapter has `serialNumber` (its
// name may differ), or, where none was reported, the port named `name`, unless the list
// shows another adapter there. Nothing while it is not back.
std::optional<QString> findSameAdapter(const QList<PortIdentity>& ports, const QString& name,
                                       const QString& serialNumber);

} // namespace corvane::live
