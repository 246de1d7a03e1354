#pragma once

#include "SingleInstance.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>

// A runtime folder of the test's own (XDG_RUNTIME_DIR, as a desktop session has one, made with
// mode 0700): the copies a test starts keep their lock file and socket there, apart from any
// the user runs. Set for the test's whole run; Windows keeps them in the temporary folder.
class PrivateRuntimeFolder
{
public:
    PrivateRuntimeFolder()
    {
#ifndef Q_OS_WIN
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_folder.path()));
#endif
    }

    QString path() const
    {
        return m_folder.path();
    }

private:
    QTemporaryDir m_folder;
};

// The calculator copied under a name of its own, so the test never meets a copy the user runs.
class ProgramCopy
{
public:
    explicit ProgramCopy(const QTemporaryDir& folder)
        : path(folder.filePath(
              QStringLiteral("corvane-instance-test-%1").arg(QCoreApplication::applicationPid())))
    {
        QFile::copy(QStringLiteral(CORVANE_EXECUTABLE), path);
    }

    QString lockName() const { return corvane::SingleInstance::lockNameFor(path); }

    // True when some process listens under the copy's name.
    bool listening() const
    {
        QLocalSocket socket;
        socket.connectToServer(corvane::SingleInstance::serverName(lockName()));
        const bool connected = socket.waitForConnected(200);
        socket.abort();
        return connected;
    }

    // True when a copy answers a second start: it runs its event loop. A copy listens from its
    // first moments, before its window is made, and answers only once the window runs; under
    // Wine on a busy machine making the window can take longer than the 5 s a second start
    // waits for the answer.
    bool answering() const
    {
        corvane::SingleInstance probe(lockName());
        return probe.activateFirst(1000);
    }

    const QString path;
};

inline void stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.kill();
    process.waitForFinished(10000);
}
