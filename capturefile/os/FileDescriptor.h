#pragma once

#if !defined(_WIN32)

#include <unistd.h>

namespace corvane {

// An open file descriptor, closed when the holder goes (POSIX).
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }
    void release() { m_fd = -1; } // someone else closes it now

private:
    int m_fd;
};

} // namespace corvane

#endif
