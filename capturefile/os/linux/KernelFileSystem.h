#pragma once

namespace corvane {

// True when the open file `fd` lies on a file system that the kernel makes up as it is read
// (proc, sysfs). Their files claim a size of 0 or of one page whatever they hold, so one of
// them would read as an empty capture, or a cut one: they are no captures. False elsewhere
// than Linux, and when the file system cannot be asked.
bool onKernelFileSystem(int fd);

// True when the open file `fd` lies on a network file system (NFS, SMB, AFS, Ceph, 9p and the
// like): programs on other machines may write it, and no read lease is granted there.
bool onNetworkFileSystem(int fd);

// True when the open file `fd` lies on a file system known to be of this machine alone (ext4,
// XFS, Btrfs, tmpfs, FAT, ...): only this machine's processes can write it. False for any other
// (a network one, FUSE, which may be one) and when the file system cannot be asked.
bool onLocalFileSystem(int fd);

} // namespace corvane
