// capability [separator|terminal|full]
//
// Built and run while configuring, to try what this machine and its C
// library give the cases. With no argument it writes a line to standard
// output through the C library's stream, as the C++ stream of a program does;
// with "separator", the thousands separator of the environment's locale. With
// "terminal" it opens a pseudo-terminal, both ends, as pty-run does; with
// "full", a write to standard output, flushed, must fail for want of space,
// as /dev/full makes it. A try that fails says why on standard error and ends
// with status 1.
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#if !defined(_WIN32)
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {
constexpr int failed = 1;

int open_terminal()
{
#if defined(_WIN32)
    static_cast<void>(std::fputs("Windows has no pseudo-terminals\n", stderr));
    return failed;
#else
    const int controller = posix_openpt(O_RDWR | O_NOCTTY);
    if (controller < 0) {
        std::perror("posix_openpt");
        return failed;
    }
    if (grantpt(controller) != 0) {
        std::perror("grantpt");
        return failed;
    }
    if (unlockpt(controller) != 0) {
        std::perror("unlockpt");
        return failed;
    }
    const char* name = ptsname(controller);
    if (name == nullptr) {
        std::perror("ptsname");
        return failed;
    }
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg)
    const int terminal = open(name, O_RDWR | O_NOCTTY);
    if (terminal < 0) {
        static_cast<void>(std::fputs("open ", stderr));
        std::perror(name);
        return failed;
    }
    static_cast<void>(close(terminal));
    static_cast<void>(close(controller));
    return 0;
#endif
}

int write_to_full()
{
    errno = 0;
    if (std::fputs("full\n", stdout) >= 0 && std::fflush(stdout) == 0) {
        static_cast<void>(std::fputs("a write to standard output did not fail\n", stderr));
        return failed;
    }
    if (errno != ENOSPC) {
        static_cast<void>(std::fputs("a write to standard output failed, not for want of space: ", stderr));
        static_cast<void>(std::fputs(errno == 0 ? "no error was named" : std::strerror(errno), stderr));
        static_cast<void>(std::fputs("\n", stderr));
        return failed;
    }
    return 0;
}
}

int main(int argc, char** argv)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-pointer-arithmetic)
    const char* mode = argc > 1 ? argv[1] : "";
    if (std::strcmp(mode, "separator") == 0) {
        static_cast<void>(std::setlocale(LC_ALL, ""));
        static_cast<void>(std::fputs(std::localeconv()->thousands_sep, stdout));
        static_cast<void>(std::fputs("\n", stdout));
    } else if (std::strcmp(mode, "terminal") == 0) {
        return open_terminal();
    } else if (std::strcmp(mode, "full") == 0) {
        return write_to_full();
    } else {
        static_cast<void>(std::fputs("traced\n", stdout));
    }
    return 0;
}
