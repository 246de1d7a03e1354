/*
 * Runs a serial session as a small state machine on the event loop: open, waiting for a lost port,
 * or ended. Bytes go from the port through take() to the log first and then to the capture, which
 * reports table changes. Failures noticed inside a handler only set a flag and queue the real
 * work, so the port is not closed within its own signal. A lost port goes through portFailed(),
 * interrupt() and then retry() until it opens again, while finish() is where a running session
 * ends. m_ending and m_interrupting keep handlers from acting in between.
 */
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
// A lost port is looked for this often.
constexpr int retryIntervalMs = 500;

} // namespace

// Only the quiet timer is single-shot: take() starts it anew for each batch of bytes, while the
// other two repeat until stopped.
SerialSession::SerialSession(QObject* parent) : QObject(parent), m_portList(&systemPorts)
{
    m_retryTimer.setInterval(retryIntervalMs);
    connect(&m_retryTimer, &QTimer::timeout, this, &SerialSession::retry);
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
    // A running session ends in full first, with its ended() signal, before any of its state is
    // reset.
    if (isActive())
        stop();
    m_failure = {};
    m_settings = settings;
    m_received = 0;
    m_ending = false;
    m_interrupting = false;
    m_lostAt = QDateTime();
    m_retryFault = PortFault::None;
    // The first log counts as part 1, so the first one after a gap is part 2.
    m_nextPart = 2;

    // The log comes before the port, so that no byte can arrive without a place to be written.
    if (!m_log.create(logFolder, QDateTime::currentDateTime())) {
        m_failure = {true, PortFault::None, m_log.errorText()};
        return false;
    }
    if (!openPort(settings.portName)) {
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
    m_logPaths = {m_log.path()};
    // Kept from the start, since a port that has gone may no longer be listed when retry() needs
    // its number.
    m_serialNumber = serialNumberOf(m_portList(), settings.portName);
    m_syncTimer.start();
    emit connected(m_log.path());
    // Bytes that came before the signal above was handled are read now.
    if (m_port.bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &SerialSession::readArrived, Qt::QueuedConnection);
    return true;
}

// Uses the stored settings with the given name, because an adapter may come back under another
// one. A failure leaves its error in m_port for the caller to read and clear.
bool SerialSession::openPort(const QString& name)
{
    m_port.setPortName(name);
    m_port.setBaudRate(m_settings.baudRate);
    m_port.setDataBits(m_settings.dataBits);
    m_port.setParity(m_settings.parity);
    m_port.setStopBits(m_settings.stopBits);
    m_port.setFlowControl(m_settings.flowControl);
    return m_port.open(QIODevice::ReadWrite);
}

void SerialSession::stop()
{
    if (isActive())
        finish(End::Disconnected, QString());
}

qint64 SerialSession::send(const QByteArray& bytes)
{
    // A port that was lost may still be open until interrupt() runs, so the flags are checked as
    // well.
    if (!m_port.isOpen() || m_ending || m_interrupting)
        return -1;
    const qint64 queued = m_port.write(bytes);
    m_port.flush(); // on its way now, not when the event loop next runs
    return queued;
}

void SerialSession::readArrived()
{
    guarded([this] {
        if (!m_port.isOpen() || m_ending)
            return;
        take(m_port.readAll());
    });
}

void SerialSession::take(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    // The capture takes what the log kept, so that the view never shows more than the log.
    const qint64 written = m_log.write(bytes);
    // A short write still hands on what was kept: of 100 bytes with 60 written, the capture gets
    // the first 60 and the session ends afterwards.
    if (written < bytes.size())
        endLater(End::LogFailed,
                 m_log.errorText() + QStringLiteral(" The port was closed; the log keeps "
                                                    "what was written before."));
    if (written == 0)
        return;
    m_received += written;
    const LiveUpdate update =
        m_capture->receive(std::string_view(bytes.constData(), static_cast<std::size_t>(written)));
    // Starting a running timer restarts it, so it fires only after a full interval without bytes.
    m_quietTimer.start();
    emit received(m_received);
    if (update.change != TableChange::None)
        emit tableChanged(update);
}

void SerialSession::portFailed(QSerialPort::SerialPortError error)
{
    // A hung-up port reports its read error again and again: the first one counts.
    if (error != QSerialPort::ReadError && error != QSerialPort::ResourceError)
        return;
    if (!m_port.isOpen() || m_ending || m_interrupting)
        return;
    // Set before queuing, so that repeated errors do not queue a second interruption.
    m_interrupting = true;
    // The text is built now, because closing the port and clearing its error would lose the cause.
    const QString message = QStringLiteral("The port %1 was lost (%2).")
                                .arg(portDisplayName(m_port.portName()), m_port.errorString());
    QMetaObject::invokeMethod(
        this, [this, message] { interrupt(message); }, Qt::QueuedConnection);
}

void SerialSession::interrupt(const QString& message)
{
    // Cleared before any return, so that a later loss, after the port has come back, is noticed
    // again.
    m_interrupting = false;
    if (!m_port.isOpen() || m_ending)
        return;
    // What the system still holds belongs before the gap.
    guarded([this] { take(m_port.readAll()); });
    if (m_ending)
        return; // it could not be taken: the session ends
    m_quietTimer.stop();
    m_syncTimer.stop();
    m_port.close();
    m_port.clearError();
    // Set before the log is closed: with the port shut, this alone keeps isActive() true, and
    // finish() does nothing for an inactive session.
    m_waiting = true;
    m_lostAt = QDateTime::currentDateTime();
    m_retryFault = PortFault::None;
    if (!m_log.close()) {
        finish(End::LogFailed,
               m_log.errorText() + QStringLiteral(" The port was lost; the session has ended."));
        return;
    }
    // Comes after the last bytes were taken, so that they count to the part before the gap.
    const LiveUpdate update = m_capture->linkLost();
    if (update.change != TableChange::None)
        emit tableChanged(update);
    emit interrupted(message);
    m_retryTimer.start();
}

void SerialSession::retry()
{
    if (!m_waiting || m_ending)
        return;
    const std::optional<QString> name =
        findSameAdapter(m_portList(), m_settings.portName, m_serialNumber);
    if (!name)
        return;
    if (!openPort(*name)) {
        // Back, but not open yet (its permissions not set yet, say): tried again.
        PortFault fault = describeOpenFailure(*name, m_port.error(), m_port.errorString()).fault;
        m_port.clearError();
        if (fault == PortFault::Missing)
            fault = PortFault::None; // not back yet
        // Signalled only when the cause changes: a port that stays busy over ten tries is reported
        // once.
        if (fault != m_retryFault) {
            m_retryFault = fault;
            emit retryFailed();
        }
        return;
    }
    // Each later part is created from the first log's path, not the previous part's. Zero means no
    // log could be made, and the port just opened is closed again.
    const int part = m_log.createPart(m_logPaths.front(), m_nextPart);
    if (part == 0) {
        m_port.close();
        m_port.clearError();
        finish(End::LogFailed,
               m_log.errorText() +
                   QStringLiteral(" The port %1 is back, but the session cannot go on without "
                                  "its log: choose another folder in Connect.")
                       .arg(portDisplayName(*name)));
        return;
    }
    // Counts on from the number actually used: if 2 was asked for and 3 returned, the next is 4.
    m_nextPart = part + 1;
    m_logPaths << m_log.path();
    // The new name replaces the old one, so the next search and settings() start from where the
    // adapter is now.
    m_settings.portName = *name;
    m_waiting = false;
    m_retryFault = PortFault::None;
    m_retryTimer.stop();
    m_capture->linkBack();
    m_syncTimer.start();
    emit resumed(m_log.path());
    if (m_port.bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &SerialSession::readArrived, Qt::QueuedConnection);
}

void SerialSession::portWasQuiet()
{
    guarded([this] {
        if (!m_port.isOpen() || m_ending)
            return;
        const LiveUpdate update = m_capture->quiet();
        if (update.change != TableChange::None)
            emit tableChanged(update);
    });
}

// Keeps exceptions from escaping into Qt's event loop, which does not support them. The handler
// may have done part of its work, such as writing the log, before it threw.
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
    // An ending already under way keeps its own reason.
    if (!m_ending)
        endLater(End::CaptureFailed,
                 QStringLiteral("What the port sent could not be taken in (%1). The port was "
                                "closed.")
                     .arg(why));
}

void SerialSession::syncLog()
{
    // Checked before syncing, since on Unix a deleted file that is still open can go on taking
    // writes without an error.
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
    // Set at once rather than in finish(), so that reads and sends that come before the queued
    // call are turned away.
    m_ending = true;
    QMetaObject::invokeMethod(
        this, [this, reason, message] { finish(reason, message); }, Qt::QueuedConnection);
}

void SerialSession::finish(End reason, const QString& message)
{
    // Makes a second call harmless, as when stop() runs while a queued ending is still pending:
    // ended() is emitted once.
    if (!isActive())
        return;
    m_ending = true;
    m_waiting = false;
    m_quietTimer.stop();
    m_syncTimer.stop();
    m_retryTimer.stop();
    m_port.close();
    m_port.clearError();
    QString text = message;
    const bool logKept = m_log.close();
    // A disconnect the user asked for still becomes LogFailed when the log cannot be closed
    // properly; other reasons keep their own.
    if (!logKept && reason == End::Disconnected) {
        reason = End::LogFailed;
        text = m_log.errorText();
    } else if (reason == End::CaptureFailed) {
        text += u' ' + (logKept ? QStringLiteral("The session log %1 keeps every byte received.")
                                      .arg(QDir::toNativeSeparators(m_log.path()))
                                : m_log.errorText());
    }
    // Nothing more arrives: an "Optical" line held after the table shown counts for it.
    const LiveUpdate update = m_capture->end();
    if (update.change != TableChange::None)
        emit tableChanged(update);
    // Emitted last, when the port and log are closed and the capture is final, so that a receiver
    // can read the results or start again.
    emit ended(reason, text);
}

} // namespace corvane::live
