#pragma once

#include <cstdint>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace corvane {

// What tells one version of an open file's content from another without reading it: its size
// and modification time. A writer that appends, truncates or rewrites changes one of them.
struct FileStamp
{
    std::int64_t size = 0;
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
};

#if !defined(_WIN32)
inline FileStamp fileStamp(const struct stat& status)
{
    return {static_cast<std::int64_t>(status.st_size),
            static_cast<std::int64_t>(status.st_mtim.tv_sec),
            static_cast<std::int64_t>(status.st_mtim.tv_nsec)};
}
#endif

} // namespace corvane
