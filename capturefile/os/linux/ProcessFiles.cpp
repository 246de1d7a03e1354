#include "ProcessFiles.h"

#include "KernelFileSystem.h"

#if defined(__linux__)
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

namespace corvane {

#if defined(__linux__)

namespace {

// What one process shows of the file.
enum class Seen
{
    NotForWriting, // it does not hold the file open for writing (or no longer runs)
    ForWriting,
    Hidden, // its open files cannot be looked at
};

// The start of a small file of /proc below `directory`; empty when it cannot be read.
std::string readSmall(int directory, const char* name)
{
    const int fd = ::openat(directory, name, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    char buffer[1024];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

// A thread of the kernel's own (PF_KTHREAD among the flags of /proc/PID/stat, the ninth field,
// counted after the name in parentheses), which holds no files.
bool kernelThread(int process)
{
    constexpr unsigned long kernelThreadFlag = 0x00200000;
    const std::string stat = readSmall(process, "stat");
    const std::size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos)
        return false;
    const char* field = stat.c_str() + nameEnd + 1;
    for (int skipped = 0; skipped < 6; ++skipped) { // state, ppid, pgrp, session, tty, tpgid
        field = std::strchr(field + 1, ' ');
        if (!field)
            return false;
    }
    return (std::strtoul(field + 1, nullptr, 10) & kernelThreadFlag) != 0;
}

// The access mode the process opened descriptor `name` with ("flags:", octal, in its fdinfo);
// -1 when it cannot be read.
int accessMode(int process, const char* name)
{
    const std::string info = readSmall(process, (std::string("fdinfo/") + name).c_str());
    const std::size_t flags = info.find("flags:");
    if (flags == std::string::npos)
        return -1;
    return static_cast<int>(std::strtoul(info.c_str() + flags + 6, nullptr, 8)) & O_ACCMODE;
}

Seen processSees(int process, const struct stat& file)
{
    const int descriptors = ::openat(process, "fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptors < 0)
        return errno == ENOENT || kernelThread(process) ? Seen::NotForWriting : Seen::Hidden;
    DIR* list = ::fdopendir(descriptors);
    if (!list) {
        ::close(descriptors);
        return Seen::Hidden;
    }
    Seen seen = Seen::NotForWriting;
    while (const dirent* entry = ::readdir(list)) {
        if (entry->d_name[0] == '.')
            continue;
        // The file each descriptor names, from the attributes the system holds: a file on a
        // server that no longer answers must not hold the check up.
        struct statx target = {};
        if (::statx(descriptors, entry->d_name, AT_STATX_DONT_SYNC, STATX_INO, &target) != 0)
            continue; // closed meanwhile
        if (target.stx_ino != file.st_ino || target.stx_dev_major != major(file.st_dev) ||
            target.stx_dev_minor != minor(file.st_dev))
            continue;
        const int mode = accessMode(process, entry->d_name);
        if (mode < 0) {
            seen = Seen::Hidden;
        } else if (mode != O_RDONLY) {
            seen = Seen::ForWriting;
            break;
        }
    }
    ::closedir(list);
    return seen;
}

// This process sees the machine's own process ids (the first namespace's number, fixed since
// Linux 3.8), not those of a container, whose processes are not all there are.
bool inFirstProcessNamespace()
{
    char link[64] = {};
    const ssize_t n = ::readlink("/proc/self/ns/pid", link, sizeof link - 1);
    return n > 0 && std::string_view(link, static_cast<std::size_t>(n)) == "pid:[4026531836]";
}

} // namespace

WriterState writerAmongProcesses(int fd)
{
    struct stat file = {};
    if (::fstat(fd, &file) != 0)
        return WriterState::Unknown;
    const int proc = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* processes = proc >= 0 ? ::fdopendir(proc) : nullptr;
    if (!processes) {
        if (proc >= 0)
            ::close(proc);
        return WriterState::Unknown;
    }
    bool everyOneSeen = true;
    bool firstSeen = false; // process 1: where /proc hides others' processes, it is hidden too
    while (const dirent* entry = ::readdir(processes)) {
        char* end = nullptr;
        const unsigned long pid = std::strtoul(entry->d_name, &end, 10);
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9' || *end != '\0')
            continue;
        const int process = ::openat(proc, entry->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (process < 0) {
            everyOneSeen = everyOneSeen && errno == ENOENT; // or it has ended
            continue;
        }
        const Seen seen = processSees(process, file);
        ::close(process);
        if (seen == Seen::ForWriting) {
            ::closedir(processes);
            return WriterState::Writer;
        }
        everyOneSeen = everyOneSeen && seen != Seen::Hidden;
        firstSeen = firstSeen || (pid == 1 && seen != Seen::Hidden);
    }
    ::closedir(processes);
    return everyOneSeen && firstSeen && inFirstProcessNamespace() && onLocalFileSystem(fd)
               ? WriterState::NoWriter
               : WriterState::Unknown;
}

#else

WriterState writerAmongProcesses(int)
{
    return WriterState::Unknown;
}

#endif

} // namespace corvane
