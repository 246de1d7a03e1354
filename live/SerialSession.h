#pragma once

#include "LiveCapture.h"
#include "PortFault.h"
#include "PortSettings.h"
#include "SessionLog.h"

#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

namespace corvane::live {

// A session on the prober's debug port: every byte received goes unchanged into a new session
// log and into a growing capture, whose table rules say when a mapping table has arrived
// whole. Sends only what send() is given: nothing on connect, no probe, no handshake.
//
// Faults end the session with a message and lose nothing: a port that goes away or a log that
// cannot be written closes the port (queued, never from inside Qt's read or error signal), and
// the log keeps every byte written to it. A log deleted meanwhile (its folder removed) ends the
// session too, within a second: what it takes no longer reaches the disk.
class SerialSession : public QObject
{
    Q_OBJECT

public:
    enum class End
    {
        Disconnected, // stop() was called
        PortLost,     // the port reported a read or resource error (adapter pulled)
        LogFailed, // the log could not be written (a full disk) or was deleted: the port was closed
        CaptureFailed, // the capture could not take in what arrived (no memory left for it)
    };
    Q_ENUM(End)

    // Why start() failed.
    struct StartFailure
    {
        bool logFolder = false; // the log folder takes no file (else the port did not open)
        PortFault portFault = PortFault::None;
        QString message;
    };

    explicit SerialSession(QObject* parent = nullptr);
    ~SerialSession() override;

    // How long the port must be quiet before a CR received last ends its line and a table
    // whose last line is a row counts as complete. One second unless set.
    void setQuietTime(int milliseconds) { m_quietTimer.setInterval(milliseconds); }

    // Creates the session log in `logFolder`, then opens the port. False, with failure(),
    // when either fails; then nothing stays open and no log file is left behind. `carried` is
    // the window's reader state (the optical offset kept while the session has none).
    bool start(const PortSettings& settings, const QString& logFolder, const ReaderState& carried);
    // Ends the session: closes the port, syncs and closes the log; emits ended(Disconnected).
    void stop();

    bool isActive() const { return m_port.isOpen(); }

    // Sends bytes the user typed or pasted. The number of bytes queued, -1 when not connected.
    qint64 send(const QByteArray& bytes);

    // The session's capture: its text (for the view), its table state and last results. Stays
    // after the session ended, until the next start(); null before the first.
    const LiveCapture* capture() const { return m_capture.get(); }
    QString logPath() const { return m_log.path(); }
    qint64 bytesReceived() const { return m_received; }
    const PortSettings& settings() const { return m_settings; }
    const StartFailure& failure() const { return m_failure; }

signals:
    void connected(const QString& logPath);
    // More bytes arrived (all in the log and the capture): `total` so far.
    void received(qint64 total);
    // A table completed or grew, or an "Optical" line after it came to count for it or went
    // on to the next table. Also as the session ends, just before ended().
    void tableChanged(const corvane::LiveUpdate& update);
    // The session is over; `message` says why, except for Disconnected (empty).
    void ended(corvane::live::SerialSession::End reason, const QString& message);

private:
    void readArrived();
    void portFailed(QSerialPort::SerialPortError error);
    void portWasQuiet();
    void syncLog();
    // Runs a handler of the port's signals and timers. What arrived that cannot be taken in
    // (no memory left for it) ends the session; the log keeps every byte written to it.
    void guarded(const std::function<void()>& handler);
    // Ends the session once control is back in the event loop.
    void endLater(End reason, const QString& message);
    void finish(End reason, const QString& message);

    PortSettings m_settings;
    QSerialPort m_port;
    SessionLog m_log;
    std::unique_ptr<LiveCapture> m_capture;
    QTimer m_quietTimer;
    QTimer m_syncTimer;
    qint64 m_received = 0;
    bool m_ending = false;
    StartFailure m_failure;
};

} // namespace corvane::live
