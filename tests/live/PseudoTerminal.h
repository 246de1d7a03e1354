#pragma once

// A pseudo-terminal standing in for the prober's serial port: the session opens its device
// path (slavePath()), the test writes what the prober prints into the master side and reads
// what the session sent. Linux only.

#include <QByteArray>
#include <QString>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace corvane::live {

class PseudoTerminal
{
public:
    PseudoTerminal()
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
            return;
        m_slavePath = QString::fromLocal8Bit(::ptsname(m_master));
        // Raw before any byte passes: a new terminal echoes what it receives back to the
        // master and turns CR into LF.
        const int slave = ::open(::ptsname(m_master), O_RDWR | O_NOCTTY);
        if (slave < 0)
            return;
        termios raw{};
        ::tcgetattr(slave, &raw);
        ::cfmakeraw(&raw);
        m_raw = ::tcsetattr(slave, TCSANOW, &raw) == 0;
        ::close(slave);
        ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    }
    ~PseudoTerminal() { closeMaster(); }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool ready() const { return m_master >= 0 && m_raw; }
    QString slavePath() const { return m_slavePath; }

    // What the prober prints.
    bool write(const QByteArray& bytes)
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(m_master, bytes.constData() + done,
                                      static_cast<size_t>(bytes.size() - done));
            if (n < 0 && errno == EAGAIN) {
                pollfd p{m_master, POLLOUT, 0};
                ::poll(&p, 1, 100);
                continue;
            }
            if (n <= 0)
                return false;
            done += n;
        }
        return true;
    }

    // What the session sent, waiting up to `ms` for the first byte. Once the session has
    // closed the port the master reads EIO: `closed` says so.
    QByteArray readSent(int ms, bool* closed = nullptr)
    {
        QByteArray got;
        pollfd p{m_master, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0)
            return got;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n > 0) {
                got.append(buffer, n);
                continue;
            }
            if (n < 0 && errno == EIO && closed)
                *closed = true;
            return got;
        }
    }

    // The prober's end goes away, as when the adapter is pulled.
    void closeMaster()
    {
        if (m_master >= 0)
            ::close(m_master);
        m_master = -1;
    }

private:
    int m_master = -1;
    bool m_raw = false;
    QString m_slavePath;
};

} // namespace corvane::live
