#pragma once

#include <cstdint>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace corvane {

// What tells one version of a file's content from another without reading it: its size and
// modification time, which a writer that appends, truncates or rewrites changes, and the file's
// identity (device and inode), which tells another file put under the same name by a rename.
struct FileStamp
{
    std::int64_t size = 0;
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileStamp&) const = default;
};

#if !defined(_WIN32)
inline FileStamp fileStamp(const struct stat& status)
{
    return {static_cast<std::int64_t>(status.st_size),
            static_cast<std::int64_t>(status.st_mtim.tv_sec),
            static_cast<std::int64_t>(status.st_mtim.tv_nsec),
            static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}
#endif

} // namespace corvane
