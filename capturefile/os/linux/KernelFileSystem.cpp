#include "KernelFileSystem.h"

#if defined(__linux__)
#include <algorithm>
#include <initializer_list>
#include <sys/vfs.h>
#endif

namespace corvane {

#if defined(__linux__)

namespace {

// The file system's magic number (<linux/magic.h> and the file systems' own headers, written
// out: those headers are not everywhere); 0 when it cannot be asked.
unsigned long fileSystemType(int fd)
{
    struct statfs kind = {};
    if (::fstatfs(fd, &kind) != 0)
        return 0;
    return static_cast<unsigned long>(kind.f_type) & 0xffffffffUL;
}

bool isOneOf(unsigned long type, std::initializer_list<unsigned long> types)
{
    return type != 0 && std::find(types.begin(), types.end(), type) != types.end();
}

} // namespace

bool onKernelFileSystem(int fd)
{
    constexpr unsigned long proc = 0x9fa0;
    constexpr unsigned long sysfs = 0x62656572;
    return isOneOf(fileSystemType(fd), {proc, sysfs});
}

bool onNetworkFileSystem(int fd)
{
    return isOneOf(fileSystemType(fd), {
                                           0x6969,     // NFS
                                           0x517b,     // SMB
                                           0xff534d42, // CIFS
                                           0xfe534d42, // SMB2
                                           0x5346414f, // AFS
                                           0x6b414653, // kAFS
                                           0x00c36400, // Ceph
                                           0x01021997, // 9p
                                           0x73757245, // Coda
                                           0x0bd00bd0, // Lustre
                                           0x47504653, // GPFS
                                           0x01161970, // GFS2
                                           0x7461636f, // OCFS2
                                       });
}

bool onLocalFileSystem(int fd)
{
    return isOneOf(fileSystemType(fd), {
                                           0xef53,     // ext2, ext3, ext4
                                           0x58465342, // XFS
                                           0x9123683e, // Btrfs
                                           0x01021994, // tmpfs
                                           0x858458f6, // ramfs
                                           0xf2f52010, // F2FS
                                           0x4d44,     // FAT
                                           0x2011bab0, // exFAT
                                           0x7366746e, // NTFS (ntfs3)
                                           0x2fc12fc1, // ZFS
                                           0xca451a4e, // bcachefs
                                           0x3153464a, // JFS
                                           0x52654973, // ReiserFS
                                           0x482b,     // HFS+
                                           0x794c7630, // overlay (a container's)
                                       });
}

#else

bool onKernelFileSystem(int)
{
    return false;
}

bool onNetworkFileSystem(int)
{
    return false;
}

bool onLocalFileSystem(int)
{
    return false;
}

#endif

} // namespace corvane
