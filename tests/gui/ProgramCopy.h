#pragma once

#include "SingleInstance.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>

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

    const QString path;
};

inline void stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.kill();
    process.waitForFinished(10000);
}
