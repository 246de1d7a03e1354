#pragma once

#if defined(__linux__)

#include <functional>
#include <grp.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs `check` in a child process as user nobody (65534), as another account of the machine
// would: returns what it returns, or why it could not run. Only root can change its user; the
// tests run as root.
inline std::string asAnotherAccount(const std::function<std::string()>& check)
{
    int out[2];
    if (pipe(out) != 0)
        return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        ::close(out[0]);
        constexpr uid_t nobody = 65534;
        // Dumpable again, as a process the account starts is: a change of user clears it, and
        // the open files of a process that is not dumpable are its own.
        const std::string result = setgroups(0, nullptr) == 0 && setgid(nobody) == 0 &&
                                           setuid(nobody) == 0 &&
                                           prctl(PR_SET_DUMPABLE, 1, 0, 0, 0) == 0
                                       ? check()
                                       : "cannot become nobody";
        (void)!::write(out[1], result.data(), result.size());
        _exit(0);
    }
    ::close(out[1]);
    std::string result;
    char buffer[512];
    ssize_t n = 0;
    while ((n = ::read(out[0], buffer, sizeof buffer)) > 0)
        result.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    if (child > 0)
        waitpid(child, nullptr, 0);
    return child > 0 ? result : "no child process";
}

#endif
