// corvane-hold-for-writing FILE COMMAND [ARGS...]: runs COMMAND while this process holds FILE
// open for writing, as a terminal program does with the capture it is recording. Exits with
// COMMAND's exit code.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FILE COMMAND [ARGS...]\n", argv[0]);
        return 125;
    }
    // Close-on-exec: the command must not share the writer's descriptor.
    const int fd = open(argv[1], O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "Cannot open %s for writing: %s\n", argv[1], std::strerror(errno));
        return 125;
    }
    const pid_t child = fork();
    if (child == 0) {
        execv(argv[2], argv + 2);
        std::fprintf(stderr, "Cannot run %s: %s\n", argv[2], std::strerror(errno));
        _exit(126);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return 125;
    close(fd);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
