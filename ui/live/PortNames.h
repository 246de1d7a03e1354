#pragma once

#include <QDir>
#include <QList>
#include <QString>

#include <functional>

namespace corvane::ui {

// One serial port the system lists, as the Connect dialog shows it.
struct ListedPort
{
    QString name;         // what the user knows it by: "COM3", "ttyUSB0"
    QString openName;     // what opens it: "COM3", "/dev/ttyUSB0"
    QString description;  // "USB Serial Port", "FT232R USB UART"
    QString manufacturer; // USB adapters: "FTDI"
    QString serialNumber; // USB adapters: tells two adapters of one maker apart

    bool operator==(const ListedPort&) const = default;
};

// The ports the system lists now; a test gives its own.
using PortLister = std::function<QList<ListedPort>()>;

// The system's list, from QSerialPortInfo.
QList<ListedPort> systemPorts();

// The two ways of naming ports.
enum class PortNaming
{
    Windows, // COM1, COM12
    Unix     // device paths under /dev
};

// This system's way.
PortNaming systemPortNaming();

// A typed port name as the port is opened: on Windows "com12" is COM12; on Linux a bare name
// such as "ttyUSB0" lies in /dev. A name with a path separator is a path (a pseudo-terminal,
// a link to an adapter), made absolute against `folder`: the current folder of whoever typed
// it, which a running copy handed the name does not share. A Windows device name (\\.\COM12)
// stays a device name. Blanks around the name are dropped; anything else stays.
QString normalizedPortName(const QString& typed, PortNaming naming = systemPortNaming(),
                           const QString& folder = QDir::currentPath());

// The port to offer when the dialog opens: the listed port of the adapter whose serial number
// was saved (Windows gives the same adapter another COM number in another USB socket), else
// the saved name.
QString preferredPort(const QList<ListedPort>& ports, const QString& savedPort,
                      const QString& savedSerialNumber);

} // namespace corvane::ui
