#pragma once

#include <QSerialPort>
#include <QString>

namespace corvane::live {

// Why a port did not open, told apart where Qt reports several causes alike: it says
// PermissionError for a device the user may not open (Linux: not in the device's group), for a
// device another program holds (EBUSY, its lock file, or on Windows access denied).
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

// Looks at a port that failed to open with `error` (and Qt's `errorString`) and says why.
PortFaultReport describeOpenFailure(const QString& portName, QSerialPort::SerialPortError error,
                                    const QString& errorString);

// The name the user knows the port by: "COM3" on Windows, the device path elsewhere.
QString portDisplayName(const QString& portName);

} // namespace corvane::live
