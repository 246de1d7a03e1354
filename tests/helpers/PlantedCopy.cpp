// corvane-planted-copy LOCK SOCKET: what another user could leave for the calculator to find:
// the lock file LOCK as a running copy writes it (this process's id and program name, this
// machine), and a listener at SOCKET that answers every request as a first copy does ("ok").
// Prints "ready" once both stand, then every request it receives, one a line; runs until it is
// ended. Run it as another user (corvane-as-nobody).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s LOCK SOCKET\n", argv[0]);
        return 2;
    }
    const int lock = open(argv[1], O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    const std::string content = std::to_string(getpid()) + "\ncorvane-planted-copy\n" + host + "\n";
    if (lock < 0 || write(lock, content.data(), content.size()) != ssize_t(content.size()) ||
        flock(lock, LOCK_EX | LOCK_NB) != 0) {
        std::fprintf(stderr, "Cannot make the lock %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, argv[2], sizeof address.sun_path - 1);
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0 ||
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        chmod(argv[2], 0777) != 0 || listen(listener, 8) != 0) {
        std::fprintf(stderr, "Cannot listen at %s: %s\n", argv[2], std::strerror(errno));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        const int client = accept(listener, nullptr, nullptr);
        if (client < 0)
            continue;
        std::string request;
        char c = 0;
        while (read(client, &c, 1) == 1 && c != '\n')
            request += c;
        (void)!write(client, "ok\n", 3);
        close(client);
        std::printf("%s\n", request.c_str());
        std::fflush(stdout);
    }
}
