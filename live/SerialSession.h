#pragma once

#include "LiveCapture.h"
#include "PortFault.h"
#include "PortSettings.h"
#include "SameAdapter.h"
#include "SessionLog.h"

#include <QDateTime>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

namespace corvane::live {

// A session on the prober's debug port: every byte received goes unchanged into a new session
// log and into a growing capture, whose table rules say when a mapping table has arrived
// whole. Sends only what send() is given: nothing on connect, no probe, no handshake.
//
// A port that goes away (the adapter pulled, the prober reset) interrupts the session: the port
// is closed (queued, never from inside Qt's read or error signal) and the log with it, and the
// session waits for the same adapter, with the same settings: the port with the serial number
// the system reported for it (its name may differ), or where it reported none, the port of the
// same name. Once it opens, the bytes go to a new log, the next part of the session; nothing
// is sent to the port. No byte joins those before the gap (LiveCapture::linkLost).
//
// Other faults end the session with a message and lose nothing: a log that cannot be written
// closes the port, and the log keeps every byte written to it. A log deleted meanwhile (its
// folder removed) ends the session too, within a second: what it takes no longer reaches the
// disk; so does a folder gone when the port comes back.
class SerialSession : public QObject
{
    Q_OBJECT

public:
    enum class End
    {
        Disconnected, // stop() was called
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
    // The ports the system lists, asked while waiting for a lost port; the system's own unless
    // set. How often it is asked.
    void setPortList(PortList ports) { m_portList = std::move(ports); }
    void setRetryInterval(int milliseconds) { m_retryTimer.setInterval(milliseconds); }

    // Creates the session log in `logFolder`, then opens the port. False, with failure(),
    // when either fails; then nothing stays open and no log file is left behind. `carried` is
    // the window's reader state (the optical offset kept while the session has none).
    bool start(const PortSettings& settings, const QString& logFolder, const ReaderState& carried);
    // Ends the session: closes the port, syncs and closes the log; emits ended(Disconnected).
    void stop();

    // The session runs: its port is open, or it waits for its port to come back.
    bool isActive() const { return m_port.isOpen() || m_waiting; }
    bool isWaiting() const { return m_waiting; }
    // When the port was lost last (invalid before), and why the port that is back does not
    // open yet (None while it is not back).
    QDateTime lostAt() const { return m_lostAt; }
    PortFault retryFault() const { return m_retryFault; }
    // The serial number of the session's adapter, as the system reported it at the start.
    QString adapterSerialNumber() const { return m_serialNumber; }

    // Sends bytes the user typed or pasted. The number of bytes queued, -1 when not connected
    // (also while waiting for the port).
    qint64 send(const QByteArray& bytes);

    // The session's capture: its text (for the view), its table state and last results. Stays
    // after the session ended, until the next start(); null before the first.
    const LiveCapture* capture() const { return m_capture.get(); }
    // The log being written (the last one, once the session ended), and that of part `part`
    // (LiveCapture::part(); 0 the first).
    QString logPath() const { return m_log.path(); }
    QString logPath(std::size_t part) const
    {
        return part < static_cast<std::size_t>(m_logPaths.size())
                   ? m_logPaths[static_cast<qsizetype>(part)]
                   : QString();
    }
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
    // The port went away: the session waits for it. `message` says what happened.
    void interrupted(const QString& message);
    // The port that is back did not open (retryFault() says why): the session tries again.
    void retryFailed();
    // The same adapter opened again; its bytes go to `logPath`, the next part's log.
    void resumed(const QString& logPath);
    // The session is over; `message` says why, except for Disconnected (empty).
    void ended(corvane::live::SerialSession::End reason, const QString& message);

private:
    void readArrived();
    void portFailed(QSerialPort::SerialPortError error);
    void portWasQuiet();
    // Takes bytes read from the port into the log and the capture.
    void take(const QByteArray& bytes);
    // The port went away: closes it and the log, and waits for it.
    void interrupt(const QString& message);
    // Looks for the lost adapter and opens it again when it is back.
    void retry();
    bool openPort(const QString& name);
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
    QTimer m_retryTimer;
    PortList m_portList;
    QString m_serialNumber;
    QStringList m_logPaths; // one per part
    int m_nextPart = 2;
    QDateTime m_lostAt;
    PortFault m_retryFault = PortFault::None;
    qint64 m_received = 0;
    bool m_ending = false;
    bool m_waiting = false;
    bool m_interrupting = false;
    StartFailure m_failure;
};

} // namespace corvane::live
