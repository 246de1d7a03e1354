#pragma once

// A port that the test pulls and plugs in again under the same name, as a USB serial adapter
// comes back: a link at path() to a pseudo-terminal, a new one each time it is plugged in.
// Linux only.

#include "PseudoTerminal.h"

#include <QFile>
#include <QString>

#include <memory>

namespace corvane::live {

class PluggedPort
{
public:
    explicit PluggedPort(const QString& path) : m_path(path) { plugIn(); }
    ~PluggedPort() { pull(); }
    PluggedPort(const PluggedPort&) = delete;
    PluggedPort& operator=(const PluggedPort&) = delete;

    // A new pseudo-terminal under the name. False when it could not be made.
    bool plugIn()
    {
        pull();
        m_pty = std::make_unique<PseudoTerminal>();
        return m_pty->ready() && QFile::link(m_pty->slavePath(), m_path);
    }
    // The name goes, then the prober's end: the session sees the port hang up.
    void pull()
    {
        QFile::remove(m_path);
        m_pty.reset();
    }

    QString path() const { return m_path; }
    bool plugged() const { return m_pty != nullptr; }
    // The pseudo-terminal plugged in now.
    PseudoTerminal& pty() { return *m_pty; }

private:
    QString m_path;
    std::unique_ptr<PseudoTerminal> m_pty;
};

} // namespace corvane::live
