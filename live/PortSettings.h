#pragma once

#include <QSerialPort>
#include <QString>

namespace corvane::live {

// How to open the port: its name ("COM3", "ttyUSB0") or device path ("/dev/ttyUSB0"), and the
// line settings. The defaults are the prober's debug port's.
struct PortSettings
{
    QString portName;
    qint32 baudRate = 9600;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
    QSerialPort::FlowControl flowControl = QSerialPort::NoFlowControl;

    bool operator==(const PortSettings&) const = default;
};

} // namespace corvane::live
