// probe [<action>...]
//
// A stand-in for the program in the runner's self-test: a run whose outcome
// the test chooses, that also shows what each condition of a row gave it.
// It does each action in order; other words are left alone. In a text, \n is
// a line feed.
//   out:<text>        writes the text to standard output, flushed
//   err:<text>        writes it to standard error
//   unflushed:<text>  writes it to standard output, left for the flush at exit
//   status:<n>        ends with status n when all is done
//   sleep:<seconds>   waits that long
//   file:<name>       leaves a file of that name in the working folder
//   folder:<name>     leaves a folder of that name there
//   look:<name>       opens a file of that name, which need not be there
//   raw:<text>        writes the text straight to descriptor 1, past the stream
//   raw-stdin:<text>  writes the text straight to descriptor 0, its input
//   spin:<millions>   counts to that many millions, as a slow program works
//   stat              asks what descriptor 1 is, as a C library may
//   child             starts a child process, which ends at once
//   signal            ignores the interrupt signal
//   abort             ends at once through std::abort(), as std::terminate does
//   throw             raises a standard exception that nothing catches, which
//                     ends it through std::terminate
//   raise:<n>         raises signal n, which ends it unless caught or ignored
//   terminal          sets up standard output as a terminal is set up
//   name              writes the name that it was started by: as given where
//                     it holds no folder, or .../ and its last part
//   env:<name>        writes the variable's value, or "unset"
//   secure-env:<name> the same through secure_getenv, where the C library has
//                     it, or writes "no secure_getenv"
//   env-folder:<name> writes the folder that the variable names, from the
//                     working folder ("." for itself), or else its value, or
//                     "unset"
//   separator         writes the thousands separator of the environment's
//                     locale
//   args              writes the count of its arguments
//   stdin             writes what standard input gives at once: "closed",
//                     "terminal", "waiting", "end" or its first byte's code
//   stdout            writes what standard output is: "terminal", "pipe" or
//                     "file"
//   check             says on standard error whether a write to standard
//                     output failed
//   check-stderr      says on standard output whether a write to standard
//                     error failed
//   core-limit        writes the largest core dump that it may make, having
//                     raised its limit as far as it can: a number of bytes,
//                     or "unlimited"
//   tmpdir            writes "own" where TMPDIR names the folder tmp beside
//                     its working folder, "other" where another, or "unset"
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <vector>
#if !defined(_WIN32)
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#else
#include <io.h>
#if !defined(NOMINMAX)
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace {
std::string text(std::string_view written)
{
    std::string text;
    for (std::size_t index = 0; index < written.size(); ++index) {
        if (written.substr(index, 2) == "\\n") {
            text += '\n';
            ++index;
        } else {
            text += written[index];
        }
    }
    return text;
}

#if defined(_WIN32)
// Its first byte, read apart, as a read that waits may never end.
struct First {
    HANDLE from;
    char byte;
    DWORD count;
};

DWORD WINAPI read_first(void* first)
{
    auto& done = *static_cast<First*>(first);
    if (ReadFile(done.from, &done.byte, 1, &done.count, nullptr) == FALSE) {
        done.count = 0;
    }
    return 0;
}
#endif

std::string input()
{
#if defined(_WIN32)
    const HANDLE from = GetStdHandle(STD_INPUT_HANDLE);
    if (from == nullptr || from == INVALID_HANDLE_VALUE) {
        return "closed";
    }
    // A read not done within a second waits for someone to type; its thread
    // ends with the process. A pipe's end fails the read.
    static First first { from, 0, 0 };
    const HANDLE reader = CreateThread(nullptr, 0, read_first, &first, 0, nullptr);
    if (reader == nullptr || WaitForSingleObject(reader, 1000) == WAIT_TIMEOUT) {
        return "waiting";
    }
    CloseHandle(reader);
    return first.count == 0 ? "end" : std::to_string(static_cast<unsigned char>(first.byte));
#else
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg)
    if (fcntl(STDIN_FILENO, F_GETFD) < 0) {
        return "closed";
    }
    if (isatty(STDIN_FILENO) != 0) {
        return "terminal";
    }
    pollfd ready { STDIN_FILENO, POLLIN, 0 };
    if (poll(&ready, 1, 0) == 0) {
        return "waiting";
    }
    const auto first = std::cin.peek();
    return first == std::char_traits<char>::eof() ? "end" : std::to_string(first);
#endif
}

std::string started_as(std::string_view name)
{
    const auto last = name.find_last_of("/\\");
    return last == std::string_view::npos ? std::string(name) : ".../" + std::string(name.substr(last + 1));
}

std::string output()
{
#if defined(_WIN32)
    struct _stat kind { };
    static_cast<void>(_fstat(1, &kind));
    return (kind.st_mode & _S_IFIFO) != 0 ? "pipe" : "file";
#else
    struct stat kind { };
    static_cast<void>(fstat(STDOUT_FILENO, &kind));
    if (isatty(STDOUT_FILENO) != 0) {
        return "terminal";
    }
    return S_ISFIFO(kind.st_mode) ? "pipe" : "file";
#endif
}

// What a program may do beyond writing, each with a system call of its own.
void side_effect(std::string_view name, const std::string& value)
{
    if (name == "sleep") {
        std::this_thread::sleep_for(std::chrono::seconds(std::stoi(value)));
    } else if (name == "file") {
        std::ofstream(value) << "left\n";
    } else if (name == "folder") {
        std::filesystem::create_directory(value);
    } else if (name == "look") {
        static_cast<void>(std::ifstream(value).good());
    } else if (name == "spin") {
        constexpr long million = 1000000;
        const long last = std::stol(value) * million;
        volatile long counted = 0;
        for (long count = 0; count < last; ++count) {
            counted = counted + 1;
        }
    } else if (name == "signal") {
        static_cast<void>(std::signal(SIGINT, SIG_IGN));
    } else if (name == "abort") {
        std::abort();
    } else if (name == "throw") {
        throw std::runtime_error("thrown");
    } else if (name == "raise") {
        static_cast<void>(std::raise(std::stoi(value)));
#if defined(_WIN32)
    } else if (name == "raw") {
        static_cast<void>(_write(1, value.data(), static_cast<unsigned>(value.size())));
#else
    } else if (name == "raw") {
        static_cast<void>(write(STDOUT_FILENO, value.data(), value.size()));
    } else if (name == "raw-stdin") {
        static_cast<void>(write(STDIN_FILENO, value.data(), value.size()));
    } else if (name == "stat") {
        struct stat kind { };
        static_cast<void>(fstat(STDOUT_FILENO, &kind));
    } else if (name == "child") {
        const pid_t child = fork();
        if (child == 0) {
            _exit(0);
        }
        static_cast<void>(waitpid(child, nullptr, 0));
    } else if (name == "terminal") {
        termios settings {};
        if (tcgetattr(STDOUT_FILENO, &settings) == 0) {
            static_cast<void>(tcsetattr(STDOUT_FILENO, TCSANOW, &settings));
        }
#endif
    }
}

// What an action that reports an environment value says, if it is one.
std::optional<std::string> environment(std::string_view name, const std::string& value)
{
    if (name == "env") {
        const char* found = std::getenv(value.c_str());
        return found != nullptr ? found : "unset";
    }
    if (name == "secure-env") {
#if defined(__GLIBC__)
        const char* found = secure_getenv(value.c_str());
        return found != nullptr ? found : "unset";
#else
        return "no secure_getenv";
#endif
    }
    if (name == "env-folder") {
        const char* found = std::getenv(value.c_str());
        if (found == nullptr) {
            return "unset";
        }
        std::error_code failed;
        if (!std::filesystem::is_directory(found, failed)) {
            return found;
        }
        return std::filesystem::relative(found, std::filesystem::current_path(failed), failed).generic_string();
    }
    return std::nullopt;
}

// What an action that reports a condition says, if it is one.
std::optional<std::string> report(std::string_view name, const std::string& value, std::size_t count, std::string_view started)
{
    if (auto said = environment(name, value); said) {
        return said;
    }
    if (name == "separator") {
        // The C library's, as newlocale leaks where LOCPATH is set.
        static_cast<void>(std::setlocale(LC_ALL, ""));
        return std::localeconv()->thousands_sep;
    }
    if (name == "args") {
        return std::to_string(count);
    }
    if (name == "stdin") {
        return input();
    }
    if (name == "stdout") {
        return output();
    }
    if (name == "name") {
        return started_as(started);
    }
    if (name == "check-stderr") {
        return std::cerr.flush() ? "written" : "not written";
    }
    if (name == "tmpdir") {
        const char* found = std::getenv("TMPDIR");
        std::error_code error;
        if (found == nullptr) {
            return "unset";
        }
        return std::filesystem::equivalent(found, "../tmp", error) ? "own" : "other";
    }
#if !defined(_WIN32)
    if (name == "core-limit") {
        rlimit limit {};
        static_cast<void>(getrlimit(RLIMIT_CORE, &limit));
        limit.rlim_cur = limit.rlim_max;
        static_cast<void>(setrlimit(RLIMIT_CORE, &limit));
        static_cast<void>(getrlimit(RLIMIT_CORE, &limit));
        return limit.rlim_cur == RLIM_INFINITY ? "unlimited" : std::to_string(limit.rlim_cur);
    }
#endif
    return std::nullopt;
}
}

// Its throw action ends it through std::terminate, as it is there to.
// NOLINTNEXTLINE(bugprone-exception-escape)
int main(int argc, char** argv)
{
    // The arguments as the C interface hands them on.
    // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-pointer-arithmetic)
    const std::vector<std::string_view> actions(argv + 1, argv + argc);
    int status = 0;
    for (const auto action : actions) {
        const auto colon = action.find(':');
        const auto name = action.substr(0, colon);
        const auto value = colon == std::string_view::npos ? std::string() : text(action.substr(colon + 1));
        if (name == "out") {
            std::cout << value << std::flush;
        } else if (name == "err") {
            std::cerr << value;
        } else if (name == "unflushed") {
            std::cout << value;
        } else if (name == "status") {
            status = std::stoi(value);
        } else if (name == "check") {
            std::cerr << (std::cout.flush() ? "written\n" : "not written\n");
        } else if (const auto said = report(name, value, actions.size(), argc > 0 ? *argv : ""); said) {
            std::cout << *said << '\n'
                      << std::flush;
        } else {
            side_effect(name, value);
        }
    }
    return status;
}
