#include "SerialSession.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <exception>
#include <new>

namespace corvane::live {

namespace {

// The log reaches the disk at least this often.
constexpr int syncIntervalMs = 1000;

} // namespace

SerialSession::SerialSession(QObject* parent) : QObject(parent)
{
    m_quietTimer.setSingleShot(true);
    m_quietTimer.setInterval(1000);
    m_syncTimer.setInterval(syncIntervalMs);
    connect(&m_port, &QSerialPort::readyRead, this, &SerialSession::readArrived);
    connect(&m_port, &QSerialPort::errorOccurred, this, &SerialSession::portFailed);
    connect(&m_quietTimer, &QTimer::timeout, this, &SerialSession::portWasQuiet);
    connect(&m_syncTimer, &QTimer::timeout, this, &SerialSession::syncLog);
}

SerialSession::~SerialSession()
{
    m_port.close();
    m_log.close();
}

bool SerialSession::start(const PortSettings& settings, const QString& logFolder,
                          const ReaderState& carried)
{
    if (isActive())
        stop();
    m_failure = {};
    m_settings = settings;
    m_received = 0;
    m_ending = false;

    if (!m_log.create(logFolder, QDateTime::currentDateTime())) {
        m_failure = {true, PortFault::None, m_log.errorText()};
        return false;
    }
    m_port.setPortName(settings.portName);
    m_port.setBaudRate(settings.baudRate);
    m_port.setDataBits(settings.dataBits);
    m_port.setParity(settings.parity);
    m_port.setStopBits(settings.stopBits);
    m_port.setFlowControl(settings.flowControl);
    if (!m_port.open(QIODevice::ReadWrite)) {
        const PortFaultReport report =
            describeOpenFailure(settings.portName, m_port.error(), m_port.errorString());
        m_failure = {false, report.fault, report.message};
        // The log was created a moment ago and holds nothing: no empty file is left behind.
        const QString unused = m_log.path();
        m_log.close();
        QFile::remove(unused);
        m_port.clearError();
        return false;
    }
    m_capture = std::make_unique<LiveCapture>(carried);
    m_syncTimer.start();
    emit connected(m_log.path());
    // Bytes that came before the signal above was handled are read now.
    if (m_port.bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &SerialSession::readArrived, Qt::QueuedConnection);
    return true;
}

void SerialSession::stop()
{
    if (isActive())
        finish(End::Disconnected, QString());
}

qint64 SerialSession::send(const QByteArray& bytes)
{
    if (!isActive() || m_ending)
        return -1;
    const qint64 queued = m_port.write(bytes);
    m_port.flush(); // on its way now, not when the event loop next runs
    return queued;
}

void SerialSession::readArrived()
{
    guarded([this] {
        if (!isActive() || m_ending)
            return;
        const QByteArray bytes = m_port.readAll();
        if (bytes.isEmpty())
            return;
        // The capture takes what the log kept, so that the view never shows more than the log.
        const qint64 written = m_log.write(bytes);
        if (written < bytes.size())
            endLater(End::LogFailed,
                     m_log.errorText() + QStringLiteral(" The port was closed; the log keeps "
                                                        "what was written before."));
        if (written == 0)
            return;
        m_received += written;
        const LiveUpdate update = m_capture->receive(
            std::string_view(bytes.constData(), static_cast<std::size_t>(written)));
        m_quietTimer.start();
        emit received(m_received);
        if (update.change != TableChange::None)
            emit tableChanged(update);
    });
}

void SerialSession::portFailed(QSerialPort::SerialPortError error)
{
    // A hung-up port reports its read error again and again: the first one ends the session.
    if (error != QSerialPort::ReadError && error != QSerialPort::ResourceError)
        return;
    if (!isActive() || m_ending)
        return;
    // Whether the log kept every byte is said once it is closed.
    endLater(End::PortLost, QStringLiteral("The port %1 went away (%2).")
                                .arg(portDisplayName(m_settings.portName), m_port.errorString()));
}

void SerialSession::portWasQuiet()
{
    guarded([this] {
        if (!isActive() || m_ending)
            return;
        const LiveUpdate update = m_capture->quiet();
        if (update.change != TableChange::None)
            emit tableChanged(update);
    });
}

void SerialSession::guarded(const std::function<void()>& handler)
{
    QString why;
    try {
        handler();
        return;
    } catch (const std::bad_alloc&) {
        why = QStringLiteral("Not enough memory");
    } catch (const std::exception& e) {
        why = QString::fromUtf8(e.what());
    }
    if (!m_ending)
        endLater(End::CaptureFailed,
                 QStringLiteral("What the port sent could not be taken in (%1). The port was "
                                "closed.")
                     .arg(why));
}

void SerialSession::syncLog()
{
    if (m_log.deleted() && !m_ending) {
        endLater(End::LogFailed,
                 QStringLiteral("The session log %1 has been deleted (or its folder removed): "
                                "the bytes received are not on the disk. The port was closed.")
                     .arg(QDir::toNativeSeparators(m_log.path())));
        return;
    }
    if (!m_log.sync() && !m_ending)
        endLater(End::LogFailed,
                 m_log.errorText() + QStringLiteral(" The port was closed; the log keeps what "
                                                    "was written before."));
}

void SerialSession::endLater(End reason, const QString& message)
{
    m_ending = true;
    QMetaObject::invokeMethod(
        this, [this, reason, message] { finish(reason, message); }, Qt::QueuedConnection);
}

void SerialSession::finish(End reason, const QString& message)
{
    if (!isActive())
        return;
    m_ending = true;
    m_quietTimer.stop();
    m_syncTimer.stop();
    m_port.close();
    m_port.clearError();
    QString text = message;
    const bool logKept = m_log.close();
    if (!logKept && reason == End::Disconnected) {
        reason = End::LogFailed;
        text = m_log.errorText();
    } else if (reason == End::PortLost || reason == End::CaptureFailed) {
        text += u' ' + (logKept ? QStringLiteral("The session log %1 keeps every byte received.")
                                      .arg(QDir::toNativeSeparators(m_log.path()))
                                : m_log.errorText());
    }
    // Nothing more arrives: an "Optical" line held after the table shown counts for it.
    const LiveUpdate update = m_capture->end();
    if (update.change != TableChange::None)
        emit tableChanged(update);
    emit ended(reason, text);
}

} // namespace corvane::live
