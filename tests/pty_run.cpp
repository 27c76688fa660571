// pty-run <program> [<arg>...]
//
// Runs the program, found through the PATH as a shell finds it, with a
// pseudo-terminal as its standard input, output and error, and copies every
// byte that the terminal receives to standard output.
// Nobody types at the terminal and it stays open until the program ends, so a
// read from it waits. It ends as the program did: with its exit status, or by
// the signal that ended it; or with status 2 where this failed itself, said
// on its standard error as "pty-run: ...".
#include <array>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__APPLE__)
#include <util.h>
#else
#include <pty.h>
#endif

namespace {
constexpr int own_failure_status = 2;
constexpr std::size_t chunk = 4096;
constexpr int exec_failed_status = 127;
constexpr int signal_status = 128;
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        static_cast<void>(std::fputs("usage: pty-run <program> [<arg>...]\n", stderr));
        return own_failure_status;
    }
    int terminal = -1;
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child < 0) {
        std::perror("pty-run: forkpty");
        return own_failure_status;
    }
    if (child == 0) {
        // The arguments after this one's name, as the C interface hands them on.
        // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-pointer-arithmetic)
        execvp(argv[1], argv + 1);
        std::perror("pty-run: execvp");
        _exit(exec_failed_status);
    }
    // Read to the end, which the terminal reports as an error once the
    // program and all that it started have closed it.
    std::array<char, chunk> bytes {};
    for (;;) {
        const ssize_t count = read(terminal, bytes.data(), bytes.size());
        if (count > 0) {
            // Unbuffered, so that what came is out even if this is killed.
            static_cast<void>(write(STDOUT_FILENO, bytes.data(), static_cast<std::size_t>(count)));
        } else if (count == 0 || errno != EINTR) {
            break;
        }
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            std::perror("pty-run: waitpid");
            return own_failure_status;
        }
    }
    if (WIFSIGNALED(status)) {
        // Leaving no core of its own, whatever the program left.
        const rlimit no_core {};
        static_cast<void>(setrlimit(RLIMIT_CORE, &no_core));
        static_cast<void>(std::signal(WTERMSIG(status), SIG_DFL));
        static_cast<void>(std::raise(WTERMSIG(status)));
        // Blocked here, it cannot end this; the status tells it as a shell does.
        return signal_status + WTERMSIG(status);
    }
    return WEXITSTATUS(status);
}
