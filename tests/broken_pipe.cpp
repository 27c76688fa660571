// broken-pipe <program> [<arg>...]
//
// Starts the program in its place with standard output a pipe whose reader
// has gone and SIGPIPE ignored, as many parents leave it, so that a write
// fails with EPIPE rather than ending the program.
#include <array>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {
constexpr int own_failure_status = 2;
constexpr int exec_failed_status = 127;
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        static_cast<void>(std::fputs("usage: broken-pipe <program> [<arg>...]\n", stderr));
        return own_failure_status;
    }
    // An ignored signal stays ignored in the program that exec starts.
    static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
    std::array<int, 2> ends { -1, -1 };
    if (pipe(ends.data()) != 0 || close(ends[0]) != 0 || dup2(ends[1], STDOUT_FILENO) < 0 || close(ends[1]) != 0) {
        std::perror("broken-pipe");
        return own_failure_status;
    }
    // The arguments after this one's name, as the C interface hands them on.
    // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-pointer-arithmetic)
    execvp(argv[1], argv + 1);
    std::perror("broken-pipe: execvp");
    return exec_failed_status;
}
