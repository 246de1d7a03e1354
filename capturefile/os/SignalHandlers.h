#pragma once

namespace corvane {

// Installs the two process-wide signal handlers that let a capture be mapped rather than read
// (Linux; elsewhere it does nothing and returns false):
// - SIGBUS: a writer that cuts a mapped capture short makes the lost pages read as zeros
//   instead of ending the process (MappingGuard.h);
// - SIGURG: a writer breaking a read lease becomes a notice that a thread can wait for
//   (LeaseBreakNotice.h).
// A program calls it once at its start, before it starts threads. In a program that does not,
// a capture is read into memory, never mapped. True when both handlers are in place.
bool installCaptureSignalHandlers();

} // namespace corvane
