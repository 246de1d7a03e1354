#pragma once

#include <QList>
#include <QSerialPort>
#include <QString>

namespace corvane::live {

// Why a port did not open, told apart where Qt reports several causes alike: it says
// PermissionError for a device the user may not open (Linux: its permissions), for a device
// another program holds (EBUSY, its lock file, or on Windows access denied).
enum class PortFault
{
    None,
    Missing,      // no such port
    NoPermission, // the user may not open the device (Linux)
    InUse,        // another program has it open
    Other,
};

struct PortFaultReport
{
    PortFault fault = PortFault::None;
    QString message; // what the user reads
};

// What decides whether the user may open a device, and what would let them: the system's own
// check (which also knows access lists), the device's owner, group and permission bits, and
// who asks.
struct DeviceAccess
{
    bool exists = true;
    bool allowed = true; // the user may read and write it
    bool known = true;   // the owner, group and mode below could be read
    unsigned mode = 0;   // permission bits, as 0660
    unsigned owner = 0;
    QString ownerName;
    unsigned group = 0;
    QString groupName;
    unsigned user = 0;
    QList<unsigned> userGroups; // those of this login session
};

// The device at `path` as this process sees it (Linux); elsewhere, one it may open.
DeviceAccess deviceAccess(const QString& path);

// Looks at a port that failed to open with `error` (and Qt's `errorString`) and says why.
PortFaultReport describeOpenFailure(const QString& portName, QSerialPort::SerialPortError error,
                                    const QString& errorString);
// The same with the device's access given.
PortFaultReport describeOpenFailure(const QString& portName, QSerialPort::SerialPortError error,
                                    const QString& errorString, const DeviceAccess& access);

// The name the user knows the port by: "COM3" on Windows, the device path elsewhere (a bare
// name lies in /dev, as Qt opens it).
QString portDisplayName(const QString& portName);

} // namespace corvane::live
