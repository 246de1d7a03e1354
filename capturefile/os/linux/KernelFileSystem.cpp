#include "KernelFileSystem.h"

#if defined(__linux__)
#include <sys/vfs.h>
#endif

namespace corvane {

#if defined(__linux__)

bool onKernelFileSystem(int fd)
{
    // The magic numbers of <linux/magic.h>, written out: that header is not everywhere.
    constexpr unsigned long procMagic = 0x9fa0;
    constexpr unsigned long sysfsMagic = 0x62656572;
    struct statfs kind = {};
    if (::fstatfs(fd, &kind) != 0)
        return false;
    const auto type = static_cast<unsigned long>(kind.f_type);
    return type == procMagic || type == sysfsMagic;
}

#else

bool onKernelFileSystem(int)
{
    return false;
}

#endif

} // namespace corvane
