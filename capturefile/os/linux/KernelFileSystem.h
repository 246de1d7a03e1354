#pragma once

namespace corvane {

// True when the open file `fd` lies on a file system that the kernel makes up as it is read
// (proc, sysfs). Their files claim a size of 0 or of one page whatever they hold, so one of
// them would read as an empty capture, or a cut one: they are no captures. False elsewhere
// than Linux, and when the file system cannot be asked.
bool onKernelFileSystem(int fd);

} // namespace corvane
