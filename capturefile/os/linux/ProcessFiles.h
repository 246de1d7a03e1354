#pragma once

#include "WriterCheck.h"

namespace corvane {

// Whether a process holds the open file `fd` open for writing, as /proc shows the open files of
// this machine's processes (each descriptor's file and the mode it was opened with): the check
// for a file whose read lease cannot tell (another owner's, one on a network file system). It
// sees only the processes this one may look at: those of the same user, or every one with the
// right to. Writer when one of them holds the file open for writing. NoWriter only when every
// process could be looked at (in the machine's own process namespace; the kernel's threads hold
// no files) and the file lies on a file system of this machine alone; else Unknown. Other
// systems: Unknown.
WriterState writerAmongProcesses(int fd);

} // namespace corvane
