#pragma once

namespace corvane {

// How the program learns, on a thread of its choice, that a writer has broken one of its read
// leases (WriterCheck.h) or that a mapped capture lost pages to a writer (MappingGuard.h). Both
// arrive as signals; a signal handler may do next to nothing, so it writes one byte into a
// pipe whose other end a thread watches.
//
// Installs the SIGURG handler that writes a notice into the pipe (once the pipe exists); true
// when it is in place. Safe to call again. Nothing elsewhere than Linux (false).
bool installLeaseBreakHandler();

// The read end of that pipe (non-blocking, closed on exec), made by the first call. -1 where
// the system has no leases or the pipe cannot be made.
int leaseBreakNotifier();

// Reads whatever notices are waiting on `fd` (the read end above), so that the next one wakes
// the watcher again.
void drainLeaseBreakNotices(int fd);

// Writes one notice into the pipe when it exists. Safe inside a signal handler.
void announceLeaseBreak() noexcept;

// True when SIGURG runs the handler installed by installLeaseBreakHandler(), which only writes a
// notice: a lease may then announce its break with it.
bool leaseBreakHandlerInstalled();

} // namespace corvane
