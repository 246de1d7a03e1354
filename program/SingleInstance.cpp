#include "SingleInstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#else
#include <pwd.h>
#include <unistd.h>
#endif

namespace corvane {

namespace {

// One line each: "activate", or "open " and the file's UTF-8 name percent-encoded (a file
// name may hold a line break), or "connect ", the port's name percent-encoded, a blank and the
// baud rate (0: the saved one). The first instance answers "ok" once it has the request.
const QByteArray activateRequest = "activate\n";
const QByteArray openPrefix = "open ";
const QByteArray connectPrefix = "connect ";
const QByteArray activateReply = "ok\n";
// Far beyond any path a system allows, percent-encoded: a longer line is none of ours.
constexpr qint64 longestRequest = 256 * 1024;

// The name of the user running this process, from the system rather than the environment.
QString userName()
{
#ifdef Q_OS_WIN
    wchar_t name[257];
    DWORD size = 257;
    if (GetUserNameW(name, &size) && size > 0)
        return QString::fromWCharArray(name, static_cast<int>(size - 1));
    return QStringLiteral("user");
#else
    const uid_t uid = geteuid();
    if (const passwd* entry = getpwuid(uid); entry && entry->pw_name && *entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    return QString::number(uid);
#endif
}

// Letters, digits, "-", "_" and "." stay; anything else (":" is not allowed in Windows file
// names, "/" and "\" separate folders) becomes "_".
QString fileNameSafe(const QString& name)
{
    QString safe = name;
    for (QChar& c : safe) {
        if (!(c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u'.'))
            c = u'_';
    }
    return safe;
}

// Whether a lock file this process could not take names no other running copy, though Qt's
// own check (with no stale time) takes it for held: it cannot be read (a copy stopped while
// writing it, or the system while it was on its way to the disk), or it names this very
// process (the id of a killed copy, given out again; Windows keeps no boot id in the lock to
// tell an earlier boot's). Either would say "already running" at every start.
bool namesNoOtherCopy(const QLockFile& lock)
{
    qint64 pid = 0;
    return !lock.getLockInfo(&pid, nullptr, nullptr) || pid == QCoreApplication::applicationPid();
}

} // namespace

SingleInstance::SingleInstance(const QString& lockName, QObject* parent)
    : QObject(parent), m_lockName(lockName), m_lock(lockFilePath(lockName))
{
    // Only a lock whose process has gone is stale, however long the first instance runs.
    m_lock.setStaleLockTime(0);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::readRequests);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::lockNameFor(const QString& executablePath)
{
    QString name = QFileInfo(executablePath).fileName();
    name.truncate(name.indexOf(u'.') < 0 ? name.size() : name.indexOf(u'.'));
    return QStringLiteral("PREVINST:") + name.left(1) + name.mid(1).toLower();
}

QString SingleInstance::lockFilePath(const QString& lockName)
{
    return QDir::tempPath() + u'/' + fileNameSafe(lockName + u'-' + userName()) +
           QStringLiteral(".lock");
}

QString SingleInstance::serverName(const QString& lockName)
{
    return fileNameSafe(lockName + u'-' + userName());
}

bool SingleInstance::claim()
{
    bool locked = m_lock.tryLock(0);
    // The removal fails while any process holds the lock: Windows deletes no file still open,
    // and elsewhere Qt takes the holder's file lock first.
    if (!locked && m_lock.error() == QLockFile::LockFailedError && namesNoOtherCopy(m_lock) &&
        m_lock.removeStaleLockFile())
        locked = m_lock.tryLock(0);
    if (!locked) {
        // Only a lock held by another live copy means one runs. A lock that cannot be made at
        // all (no temporary folder, a full disk) must not keep the calculator from starting.
        if (m_lock.error() == QLockFile::LockFailedError)
            return false;
        qWarning("Cannot create the lock file %s; starting without the single-copy check",
                 qPrintable(m_lock.fileName()));
        return true;
    }
    // A socket file left by a killed first instance would make listen() fail.
    QLocalServer::removeServer(serverName(m_lockName));
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server.listen(serverName(m_lockName)))
        qWarning("Cannot listen for a second start: %s", qPrintable(m_server.errorString()));
    return true;
}

bool SingleInstance::activateFirst(int timeoutMs)
{
    return sendToFirst(activateRequest, timeoutMs);
}

bool SingleInstance::openInFirst(const QString& path, int timeoutMs)
{
    return sendToFirst(openPrefix + path.toUtf8().toPercentEncoding() + '\n', timeoutMs);
}

bool SingleInstance::connectInFirst(const QString& port, int baudRate, int timeoutMs)
{
    return sendToFirst(connectPrefix + port.toUtf8().toPercentEncoding() + ' ' +
                           QByteArray::number(baudRate) + '\n',
                       timeoutMs);
}

bool SingleInstance::sendToFirst(const QByteArray& request, int timeoutMs)
{
#ifdef Q_OS_WIN
    // Windows lets a process take the foreground only when the foreground process allows it.
    qint64 pid = 0;
    if (m_lock.getLockInfo(&pid, nullptr, nullptr) && pid > 0)
        AllowSetForegroundWindow(static_cast<DWORD>(pid));
#endif
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    while (!deadline.hasExpired()) {
        socket.connectToServer(serverName(m_lockName));
        if (socket.waitForConnected(qMax(1, static_cast<int>(deadline.remainingTime())))) {
            socket.write(request);
            socket.waitForBytesWritten(qMax(1, static_cast<int>(deadline.remainingTime())));
            QByteArray reply;
            while (!reply.endsWith('\n') &&
                   socket.waitForReadyRead(qMax(1, static_cast<int>(deadline.remainingTime()))))
                reply += socket.readAll();
            return reply == activateReply;
        }
        // The first instance holds the lock but may not listen yet.
        socket.abort();
        QThread::msleep(50);
    }
    return false;
}

void SingleInstance::readRequests()
{
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        const auto answer = [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > longestRequest)
                    socket->abort(); // not one of ours
                return;
            }
            const QByteArray line = socket->readLine(longestRequest + 1);
            QString path;
            QString port;
            int baudRate = 0;
            if (line.startsWith(connectPrefix) && line.endsWith('\n')) {
                const QList<QByteArray> fields =
                    line.mid(connectPrefix.size(), line.size() - connectPrefix.size() - 1)
                        .split(' ');
                bool ok = fields.size() == 2;
                if (ok) {
                    port = QString::fromUtf8(QByteArray::fromPercentEncoding(fields[0]));
                    baudRate = fields[1].toInt(&ok);
                }
                if (!ok || port.isEmpty() || baudRate < 0) {
                    socket->abort();
                    return;
                }
            } else if (line.startsWith(openPrefix) && line.endsWith('\n')) {
                path = QString::fromUtf8(QByteArray::fromPercentEncoding(
                    line.mid(openPrefix.size(), line.size() - openPrefix.size() - 1)));
                if (path.isEmpty()) {
                    socket->abort();
                    return;
                }
            } else if (line != activateRequest) {
                socket->abort();
                return;
            }
            socket->write(activateReply);
            socket->flush();
            // The second start ends on the answer; the file opens (or the port connects) when
            // this copy can do it.
            if (!port.isEmpty())
                emit connectRequested(port, baudRate);
            else if (path.isEmpty())
                emit activationRequested();
            else
                emit openRequested(path);
        };
        connect(socket, &QLocalSocket::readyRead, this, answer);
        answer(); // the request may have arrived with the connection
    }
}

} // namespace corvane
