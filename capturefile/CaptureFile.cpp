#include "CaptureFile.h"

#include "FileDescriptor.h"
#include "FileMapping.h"
#include "FileStamp.h"
#include "KernelFileSystem.h"
#include "PathText.h"
#include "ProcessFiles.h"
#include "WriterCheck.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#if defined(_WIN32)
#include <share.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace corvane {

namespace {

[[noreturn]] void cannotOpen(const std::filesystem::path& path)
{
    throw UserFacingError(cannotOpenFileMessage(pathText(path)));
}

// Only a regular file: a folder cannot be read, and opening a serial device may already
// change its lines.
void requireRegularFile(const std::filesystem::path& path)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        cannotOpen(path);
}

#if defined(_WIN32)

struct FileCloser
{
    void operator()(std::FILE* f) const { std::fclose(f); }
};

#else

[[noreturn]] void beingWritten(const std::filesystem::path& path)
{
    throw CaptureBeingWritten(cannotOpenFileMessage(pathText(path)));
}

#endif

} // namespace

#if defined(_WIN32)

CaptureBytes readCaptureFile(const std::filesystem::path& path)
{
    requireRegularFile(path);
    // Writing by others is denied while the capture is read: a capture the terminal program
    // is still writing cannot be opened, and none can start writing meanwhile.
    const std::unique_ptr<std::FILE, FileCloser> file(_wfsopen(path.c_str(), L"rb", _SH_DENYWR));
    if (!file && GetLastError() == ERROR_SHARING_VIOLATION)
        throw CaptureBeingWritten(cannotOpenFileMessage(pathText(path)));
    if (!file)
        cannotOpen(path);
    struct _stat64 status = {};
    if (_fstat64(_fileno(file.get()), &status) != 0 || status.st_size < 0)
        cannotOpen(path);
    const auto size = static_cast<std::size_t>(status.st_size);
    PageBuffer bytes(size);
    std::size_t got = 0;
    while (got < size) {
        const std::size_t n =
            std::fread(static_cast<char*>(bytes.data()) + got, 1, size - got, file.get());
        if (std::ferror(file.get()))
            cannotOpen(path);
        if (n == 0)
            break;
        got += n;
    }
    return CaptureBytes(std::move(bytes), got);
}

#else

CaptureBytes readCaptureFile(const std::filesystem::path& path)
{
    requireRegularFile(path);
    // Without waiting: an open that a lease or a device would hold up fails instead.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0)
        cannotOpen(path);
    struct stat before = {};
    if (::fstat(file.get(), &before) != 0 || !S_ISREG(before.st_mode) || before.st_size < 0)
        cannotOpen(path);
    // A file of /proc or /sys is a regular file of no size, not an empty capture.
    if (onKernelFileSystem(file.get()))
        cannotOpen(path);
    auto lease = std::make_unique<ReadLease>(file.get());
    if (lease->state() == WriterState::Writer)
        beingWritten(path);

    const auto size = static_cast<std::size_t>(before.st_size);
    // With the lease granted, writers wait while it is held: the file's own pages will do.
    if (auto mapping = FileMapping::map(file.get(), lease, size, fileStamp(before))) {
        file.release();
        if (!mapping->unchangedSinceOpen()) // a writer that opened before the lease was taken
            beingWritten(path);
        return CaptureBytes(std::move(mapping), pathText(path));
    }
    // Read now, the stamp check below instead; where the lease could not tell, the processes'
    // open files may.
    const bool leaseTold = lease->state() != WriterState::Unknown;
    const std::string whyLeaseUnknown = lease->whyUnknown();
    lease.reset();

    PageBuffer bytes(size);
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(file.get(), static_cast<char*>(bytes.data()) + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            cannotOpen(path);
        if (n == 0)
            break; // fewer bytes than stated (some files of /sys): the stamp below decides
        got += static_cast<std::size_t>(n);
    }

    // A writer that opened the file after the lease was released, or one the lease could not
    // see, has changed its size or modification time by now.
    struct stat after = {};
    if (::fstat(file.get(), &after) != 0)
        cannotOpen(path);
    if (fileStamp(before) != fileStamp(after))
        beingWritten(path);
    // A terminal program idle between two rows changes neither: it is seen holding the file
    // open for writing, or it is not known that none does.
    std::string writersUnchecked;
    if (!leaseTold) {
        const WriterState seen = writerAmongProcesses(file.get());
        if (seen == WriterState::Writer)
            beingWritten(path);
        if (seen == WriterState::Unknown)
            writersUnchecked = whyLeaseUnknown;
    }
    return CaptureBytes(std::move(bytes), got, std::move(writersUnchecked));
}

#endif

} // namespace corvane
