// pty-run <program> [<arg>...]
//
// Runs the program with a pseudo-terminal as its standard input and output,
// and copies every byte that the terminal receives to standard output. Nobody
// types at the terminal and it stays open until the program ends, so a read
// from it waits. The program's standard error stays this one's, and the exit
// status is the program's.
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__APPLE__)
#include <util.h>
#else
#include <pty.h>
#endif

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: pty-run <program> [<arg>...]\n", stderr);
        return 2;
    }
    // A copy that the program does not inherit: its own fd 2 is made from it.
    const int error = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    int terminal = -1;
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child < 0) {
        std::perror("pty-run: forkpty");
        return 2;
    }
    if (child == 0) {
        dup2(error, STDERR_FILENO);
        execv(argv[1], argv + 1);
        std::perror("pty-run: execv");
        _exit(127);
    }
    // Read to the end, which the terminal reports as an error once the
    // program and all that it started have closed it.
    char bytes[4096];
    for (;;) {
        const ssize_t count = read(terminal, bytes, sizeof bytes);
        if (count > 0) {
            std::fwrite(bytes, 1, static_cast<size_t>(count), stdout);
        } else if (count == 0 || errno != EINTR) {
            break;
        }
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
