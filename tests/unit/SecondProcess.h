#pragma once

#if defined(__linux__)

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// Another process that opens a file and keeps it open until this object is destroyed: a
// terminal program that still writes a capture, as the kernel sees it.
class SecondProcess
{
public:
    // Opens `path` with `flags`; with `writeLease`, also takes a write lease on it (and
    // ignores the signal that announces its break, as a program holding one would).
    SecondProcess(const std::string& path, int flags, bool writeLease = false)
    {
        int ready[2];
        int release[2];
        if (pipe(ready) != 0 || pipe(release) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            std::signal(SIGIO, SIG_IGN);
            const int fd = ::open(path.c_str(), flags, 0600);
            int result = fd >= 0 ? 0 : errno;
            if (fd >= 0 && writeLease && fcntl(fd, F_SETLEASE, F_WRLCK) != 0)
                result = errno;
            (void)!::write(ready[1], &result, sizeof result);
            char c;
            (void)!::read(release[0], &c, 1); // until the test lets go
            _exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        m_release = release[1];
        if (::read(ready[0], &m_openError, sizeof m_openError) != sizeof m_openError)
            m_openError = -1;
        ::close(ready[0]);
    }

    ~SecondProcess()
    {
        if (m_release >= 0)
            ::close(m_release);
        if (m_pid > 0)
            waitpid(m_pid, nullptr, 0);
    }

    SecondProcess(const SecondProcess&) = delete;
    SecondProcess& operator=(const SecondProcess&) = delete;

    // 0 when the file was opened (and leased) as asked, else the error number.
    int openError() const { return m_openError; }

private:
    pid_t m_pid = -1;
    int m_release = -1;
    int m_openError = -1;
};

#endif
