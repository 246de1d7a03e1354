#include "WriterCheck.h"

#include "KernelFileSystem.h"
#include "LeaseBreakNotice.h"

#include <utility>

#if defined(__linux__)
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace corvane {

namespace {

SetLeaseCall& leaseCallSlot()
{
    static SetLeaseCall call;
    return call;
}

#if defined(__linux__)
constexpr int breakSignal = SIGURG;

int setLease(int fd, int type)
{
    if (const SetLeaseCall& call = leaseCallSlot())
        return call(fd, type);
    return fcntl(fd, F_SETLEASE, type);
}

// A break notice must never end the process nor reach a stranger: SIGURG does nothing while
// nobody handles it, and this program's own handler only passes the notice on.
bool breakSignalIsSafe()
{
    if (leaseBreakHandlerInstalled())
        return true;
    struct sigaction action = {};
    if (sigaction(breakSignal, nullptr, &action) != 0)
        return false;
    return (action.sa_flags & SA_SIGINFO) == 0 &&
           (action.sa_handler == SIG_DFL || action.sa_handler == SIG_IGN);
}
#endif

} // namespace

ReadLease::ReadLease(int fd) : m_fd(fd)
{
#if defined(__linux__)
    if (!breakSignalIsSafe() || fcntl(fd, F_SETSIG, breakSignal) != 0)
        return;
    m_injected = static_cast<bool>(leaseCallSlot());
    if (setLease(fd, F_RDLCK) == 0)
        m_state = WriterState::NoWriter;
    else if (errno == EAGAIN)
        m_state = WriterState::Writer;
    else
        m_refusal = errno;
#endif
}

std::string ReadLease::whyUnknown() const
{
    if (m_state != WriterState::Unknown)
        return {};
#if defined(__linux__)
    // The kernel refuses another owner first (EACCES), a file system without leases after.
    const bool otherOwner = m_refusal == EACCES;
    const bool network = onNetworkFileSystem(m_fd);
    if (otherOwner && network)
        return "this user is not the file's owner, and it lies on a network file system";
    if (otherOwner)
        return "this user is not the file's owner";
    if (network)
        return "the file lies on a network file system";
#endif
    return "no read lease could be taken on this file";
}

ReadLease::~ReadLease()
{
    release();
}

bool ReadLease::release()
{
#if defined(__linux__)
    if (m_state != WriterState::NoWriter || m_released)
        return true;
    m_released = true;
    const int saved = errno;
    // Removing a lease that is no longer there fails with EAGAIN.
    const bool held = setLease(m_fd, F_UNLCK) == 0 || errno != EAGAIN;
    errno = saved;
    return held;
#else
    return true;
#endif
}

bool ReadLease::broken() const
{
#if defined(__linux__)
    // A lease being broken reports the type it is to be cut to: none, for a read lease. A lease
    // granted by a test's call is not the kernel's: nothing breaks it.
    return m_state == WriterState::NoWriter && !m_injected && fcntl(m_fd, F_GETLEASE) == F_UNLCK;
#else
    return false;
#endif
}

WriterState writerState(int fd)
{
    return ReadLease(fd).state();
}

WriterState writerStateOf(const std::filesystem::path& path)
{
#if defined(__linux__)
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return WriterState::Unknown;
    const WriterState state = writerState(fd);
    ::close(fd);
    return state;
#else
    (void)path;
    return WriterState::Unknown;
#endif
}

void setLeaseCallForTesting(SetLeaseCall call)
{
    leaseCallSlot() = std::move(call);
}

} // namespace corvane
