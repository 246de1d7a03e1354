#include "SingleInstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSysInfo>
#include <QThread>

#include <vector>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#else
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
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

#ifdef Q_OS_WIN
// The name of the user running this process, from the system rather than the environment.
QString userName()
{
    wchar_t name[257];
    DWORD size = 257;
    if (GetUserNameW(name, &size) && size > 0)
        return QString::fromWCharArray(name, static_cast<int>(size - 1));
    return QStringLiteral("user");
}
#endif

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

// What the lock file and the socket are named after. Windows names pipes for the whole
// machine: the user's name keeps the users apart there. A home folder shared by several
// machines holds the names of each.
QString baseName(const PrivateFolder& folder, const QString& lockName)
{
#ifdef Q_OS_WIN
    Q_UNUSED(folder);
    return fileNameSafe(lockName + u'-' + userName());
#else
    return fileNameSafe(folder.sharedByMachines ? lockName + u'-' + QSysInfo::machineHostName()
                                                : lockName);
#endif
}

QString lockPathIn(const PrivateFolder& folder, const QString& lockName)
{
    if (folder.path.isEmpty())
        return {};
    return folder.path + u'/' + baseName(folder, lockName) + QStringLiteral(".lock");
}

QString serverNameIn(const PrivateFolder& folder, const QString& lockName)
{
    if (folder.path.isEmpty())
        return {};
#ifdef Q_OS_WIN
    return baseName(folder, lockName); // a pipe, not a file
#else
    return folder.path + u'/' + baseName(folder, lockName);
#endif
}

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// A lock file in the private folder that is not a file of this user's was made by no copy of
// this user's (the folder was open to others once, or root made it): it is removed, not taken
// for a running copy. Empty, or why it could not be removed.
QString removeForeignLock(const QString& lockPath)
{
#ifdef Q_OS_WIN
    Q_UNUSED(lockPath); // the user's own temporary folder holds only the user's files
    return {};
#else
    const QByteArray path = QFile::encodeName(lockPath);
    struct stat status = {};
    if (::lstat(path.constData(), &status) != 0 ||
        (S_ISREG(status.st_mode) && status.st_uid == ::geteuid()))
        return {};
    if (::unlink(path.constData()) == 0 || errno == ENOENT)
        return {};
    return QStringLiteral("the lock file %1 is none of its own and cannot be removed: %2")
        .arg(shown(lockPath), QString::fromLocal8Bit(std::strerror(errno)));
#endif
}

#ifdef Q_OS_WIN
// The user a process runs as: its token's user record; empty when it cannot be read.
std::vector<unsigned char> processUser(HANDLE process)
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token))
        return {};
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> user(size);
    const bool read =
        size > 0 && GetTokenInformation(token, TokenUser, user.data(), size, &size) != 0;
    CloseHandle(token);
    return read ? user : std::vector<unsigned char>();
}
#endif

// Whether the process listening at the other end of `socket` runs as this process's user. A
// listener of anyone else (who made the pipe first, or the socket) never hears a request.
bool listenerIsThisUser(const QLocalSocket& socket)
{
#ifdef Q_OS_WIN
    ULONG pid = 0;
    if (!GetNamedPipeServerProcessId(reinterpret_cast<HANDLE>(socket.socketDescriptor()), &pid))
        return false;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process)
        return false;
    const std::vector<unsigned char> listener = processUser(process);
    CloseHandle(process);
    const std::vector<unsigned char> own = processUser(GetCurrentProcess());
    return !listener.empty() && !own.empty() &&
           EqualSid(reinterpret_cast<const TOKEN_USER*>(listener.data())->User.Sid,
                    reinterpret_cast<const TOKEN_USER*>(own.data())->User.Sid);
#elif defined(SO_PEERCRED)
    ucred peer = {};
    socklen_t size = sizeof peer;
    return getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer,
                      &size) == 0 &&
           peer.uid == ::geteuid();
#else
    uid_t uid = 0;
    gid_t gid = 0;
    return getpeereid(static_cast<int>(socket.socketDescriptor()), &uid, &gid) == 0 &&
           uid == ::geteuid();
#endif
}

} // namespace

SingleInstance::SingleInstance(const QString& lockName, QObject* parent)
    : QObject(parent), m_folder(privateFolder()), m_serverName(serverNameIn(m_folder, lockName))
{
    if (!m_folder.path.isEmpty()) {
        m_lock = std::make_unique<QLockFile>(lockPathIn(m_folder, lockName));
        // Only a lock whose process has gone is stale, however long the first instance runs.
        m_lock->setStaleLockTime(0);
    }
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
    return lockPathIn(privateFolder(), lockName);
}

QString SingleInstance::serverName(const QString& lockName)
{
    return serverNameIn(privateFolder(), lockName);
}

bool SingleInstance::claim()
{
    if (!m_lock)
        return runUnchecked(m_folder.whyNone);
    if (const QString why = removeForeignLock(m_lock->fileName()); !why.isEmpty())
        return runUnchecked(why);
    bool locked = m_lock->tryLock(0);
    // The removal fails while any process holds the lock: Windows deletes no file still open,
    // and elsewhere Qt takes the holder's file lock first.
    if (!locked && m_lock->error() == QLockFile::LockFailedError && namesNoOtherCopy(*m_lock) &&
        m_lock->removeStaleLockFile())
        locked = m_lock->tryLock(0);
    if (!locked) {
        // Only a lock held by another live copy means one runs. A lock that cannot be made at
        // all (a full disk) must not keep the calculator from starting.
        if (m_lock->error() == QLockFile::LockFailedError)
            return false;
        return runUnchecked(
            QStringLiteral("the lock file %1 cannot be made").arg(shown(m_lock->fileName())));
    }
    // A socket file left by a killed first instance would make listen() fail.
    QLocalServer::removeServer(m_serverName);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server.listen(m_serverName)) {
        // Later starts would find the lock and wait in vain for an answer.
        const QString why = QStringLiteral("it cannot listen for a later start at %1: %2")
                                .arg(shown(m_serverName), m_server.errorString());
        m_lock->unlock();
        return runUnchecked(why);
    }
    return true;
}

bool SingleInstance::runUnchecked(const QString& why)
{
    m_uncheckedNote = QStringLiteral("The calculator cannot check for another copy of itself "
                                     "(%1): starting it again opens another window.")
                          .arg(why);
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
    if (m_lock && m_lock->getLockInfo(&pid, nullptr, nullptr) && pid > 0)
        AllowSetForegroundWindow(static_cast<DWORD>(pid));
#endif
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    while (!deadline.hasExpired()) {
        socket.connectToServer(m_serverName);
        if (socket.waitForConnected(qMax(1, static_cast<int>(deadline.remainingTime()))) &&
            listenerIsThisUser(socket)) {
            socket.write(request);
            socket.waitForBytesWritten(qMax(1, static_cast<int>(deadline.remainingTime())));
            QByteArray reply;
            while (!reply.endsWith('\n') &&
                   socket.waitForReadyRead(qMax(1, static_cast<int>(deadline.remainingTime()))))
                reply += socket.readAll();
            return reply == activateReply;
        }
        // The first instance holds the lock but may not listen yet (or someone else listens).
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
