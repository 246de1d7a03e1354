#pragma once

#include "PortSettings.h"

#include <QSerialPort>
#include <QString>

namespace corvane {
class IniFile;
}

namespace corvane::ui {

// What Enter sends to the port.
enum class LineEnding
{
    Cr,
    Lf,
    CrLf
};

// What Backspace sends: BS (Ctrl+H) or DEL.
enum class BackspaceKey
{
    Bs,
    Del
};

// How to talk to the prober's debug port and where to keep the session log; remembered in
// Corvane.ini between sessions.
// The port's name and line settings are the session's own (portName: a name the port can be
// opened by, "COM3", "/dev/ttyUSB0").
struct ConnectSettings : corvane::live::PortSettings
{
    // The USB adapter's serial number when the port was one: the same adapter gets another COM
    // number in another socket, and it is found again by this.
    QString portSerialNumber;
    LineEnding enter = LineEnding::Cr;
    bool localEcho = false; // the prober echoes what it gets
    BackspaceKey backspace = BackspaceKey::Bs;
    QString logFolder; // absolute
    // How long the port must be quiet before a last row ends its table or a last CR its line.
    int quietMs = 1000;

    bool operator==(const ConnectSettings&) const = default;
};

// The section of Corvane.ini that holds them; no other section's keys are touched.
inline constexpr char connectSettingsSection[] = "Live";

// The rates the dialog offers.
const QList<qint32>& commonBaudRates();

// Reads the section; a missing or unreadable value reads as its default. The log folder
// defaults to `lastDir` (the folder of the last capture opened) when that is an absolute folder
// that exists, else to the user's documents folder.
ConnectSettings readConnectSettings(const corvane::IniFile& ini, const QString& lastDir);
// Writes every key of the section (save() is the caller's).
void writeConnectSettings(corvane::IniFile& ini, const ConnectSettings& settings);

// The bytes Enter sends.
QByteArray lineEndingBytes(LineEnding ending);

// "9600 8N1", and the flow control when there is one: "115200 7E2 RTS/CTS".
QString describePortSettings(const ConnectSettings& settings);

} // namespace corvane::ui
