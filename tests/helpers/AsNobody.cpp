// corvane-as-nobody COMMAND [ARGS...]: runs COMMAND as user nobody (65534), as another account
// of the machine would run it. Started by root (the tests run as root); exits 125 when the
// user cannot be changed, 126 when COMMAND cannot be run.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <grp.h>
#include <unistd.h>

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s COMMAND [ARGS...]\n", argv[0]);
        return 125;
    }
    constexpr uid_t nobody = 65534;
    if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0) {
        std::fprintf(stderr, "Cannot become user nobody: %s\n", std::strerror(errno));
        return 125;
    }
    execv(argv[1], argv + 1);
    std::fprintf(stderr, "Cannot run %s: %s\n", argv[1], std::strerror(errno));
    return 126;
}
