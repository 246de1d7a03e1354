/*
 * Carries SIGURG out of signal context as bytes in a pipe: the handler calls announceLeaseBreak(),
 * and a watching thread drains the read end. The first leaseBreakNotifier() call creates both
 * ends; a notice announced earlier is dropped. Outside Linux, stubs report failure or do nothing.
 */
#include "LeaseBreakNotice.h"

#include <mutex>

#if defined(__linux__)
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace corvane {

#if defined(__linux__)

namespace {

// Atomic because a signal handler may load it while another thread is storing it.
std::atomic<int> noticeWriteEnd{-1};
int noticeReadEnd = -1;

void onLeaseBreakSignal(int, siginfo_t*, void*)
{
    announceLeaseBreak();
}

} // namespace

bool installLeaseBreakHandler()
{
    struct sigaction action = {};
    action.sa_sigaction = &onLeaseBreakSignal;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    return sigaction(SIGURG, &action, nullptr) == 0;
}

int leaseBreakNotifier()
{
    static std::once_flag once;
    std::call_once(once, [] {
        int ends[2];
        if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0)
            return;
        noticeReadEnd = ends[0];
        noticeWriteEnd.store(ends[1]);
    });
    return noticeReadEnd;
}

void drainLeaseBreakNotices(int fd)
{
    char buffer[64];
    // Ends when the empty pipe makes read return -1; on a blocking descriptor it would wait here
    // instead.
    while (::read(fd, buffer, sizeof buffer) > 0) {
    }
}

void announceLeaseBreak() noexcept
{
    const int fd = noticeWriteEnd.load();
    if (fd < 0)
        return;
    // The interrupted code may still be about to check errno, which a failed write overwrites.
    const int saved = errno;
    const char notice = 1;
    (void)!::write(fd, &notice, 1); // a full pipe holds notices enough
    errno = saved;
}

bool leaseBreakHandlerInstalled()
{
    struct sigaction action = {};
    return sigaction(SIGURG, nullptr, &action) == 0 && (action.sa_flags & SA_SIGINFO) != 0 &&
           action.sa_sigaction == &onLeaseBreakSignal;
}

#else

bool installLeaseBreakHandler()
{
    return false;
}

int leaseBreakNotifier()
{
    return -1;
}

void drainLeaseBreakNotices(int) {}

void announceLeaseBreak() noexcept {}

bool leaseBreakHandlerInstalled()
{
    return false;
}

#endif

} // namespace corvane
