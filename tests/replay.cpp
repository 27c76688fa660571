// replay <status>|<signal> [<descriptor>:<hex bytes>...]
//
// The plain C++ program whose system calls the runner compares a program's
// with: it makes the writes given, in order, each text in one write through
// the C++ stream of standard output (descriptor 1) or standard error (2),
// whether or not one before it failed, and ends with the status given, or by
// the signal named, such as SIGABRT: that one through std::abort(), as
// std::terminate ends a program, any other raised. A status or signal that it
// cannot end with is a usage error.
#include <array>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {
constexpr int hex = 16;
constexpr int usage_status = 2;
constexpr int highest_status = 255;
constexpr std::size_t status_digits = 3;

// The signals that end a process, by the names that the runner gives them.
constexpr std::array<std::pair<std::string_view, int>, 20> signals { {
    { "SIGABRT", SIGABRT },
    { "SIGALRM", SIGALRM },
    { "SIGBUS", SIGBUS },
    { "SIGFPE", SIGFPE },
    { "SIGHUP", SIGHUP },
    { "SIGILL", SIGILL },
    { "SIGINT", SIGINT },
    { "SIGKILL", SIGKILL },
    { "SIGPIPE", SIGPIPE },
    { "SIGPROF", SIGPROF },
    { "SIGQUIT", SIGQUIT },
    { "SIGSEGV", SIGSEGV },
    { "SIGSYS", SIGSYS },
    { "SIGTERM", SIGTERM },
    { "SIGTRAP", SIGTRAP },
    { "SIGUSR1", SIGUSR1 },
    { "SIGUSR2", SIGUSR2 },
    { "SIGVTALRM", SIGVTALRM },
    { "SIGXCPU", SIGXCPU },
    { "SIGXFSZ", SIGXFSZ },
} };

// How the run ends: with a status, or by a signal where it is not 0.
struct End {
    int status = 0;
    int signal = 0;
};

std::optional<End> end_named(std::string_view word)
{
    for (const auto& [name, number] : signals) {
        if (word == name) {
            return End { 0, number };
        }
    }
    if (word.empty() || word.size() > status_digits || word.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    const int status = std::stoi(std::string(word));
    if (status > highest_status) {
        return std::nullopt;
    }
    return End { status, 0 };
}
}

int main(int argc, char** argv)
{
    // The arguments as the C interface hands them on.
    // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-pointer-arithmetic)
    const std::vector<std::string_view> words(argv + 1, argv + argc);
    const auto end = words.empty() ? std::nullopt : end_named(words.front());
    if (!end) {
        std::cerr << "usage: replay <status>|<signal> [<descriptor>:<hex bytes>...]\n";
        return usage_status;
    }
    for (std::size_t index = 1; index < words.size(); ++index) {
        const auto write = words[index];
        std::string bytes;
        for (std::size_t digit = 2; digit + 1 < write.size(); digit += 2) {
            bytes += static_cast<char>(std::stoi(std::string(write.substr(digit, 2)), nullptr, hex));
        }
        std::ostream& stream = write.substr(0, 2) == "2:" ? std::cerr : std::cout;
        // Made though one before it failed, as the program made it: the C
        // library's stream, which std::terminate writes through, goes on
        // after a failed write, where the C++ one stops.
        stream.clear();
        stream << bytes << std::flush;
    }
    if (end->signal == SIGABRT) {
        std::abort();
    }
    if (end->signal != 0) {
        static_cast<void>(std::raise(end->signal));
        // Caught or ignored where it runs, the signal did not end it.
        std::cerr << "replay: " << words.front() << " did not end it\n";
        return usage_status;
    }
    return end->status;
}
