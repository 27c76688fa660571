// closed-streams <stdin|stdout>... <program> [<argument>...]
//
// Starts a Windows program with each stream named closed, as Windows gives
// one: no handle at all. wine cannot be handed a closed descriptor, as it
// puts one of its own in its place. The other streams are this one's. Ends
// with the program's status, or 2 where it could not start it.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>
#if !defined(NOMINMAX)
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {
// A word as the C runtime splits a command line back into it.
std::string quoted(std::string_view word)
{
    if (!word.empty() && word.find_first_of(" \t\n\v\"") == std::string_view::npos) {
        return std::string(word);
    }
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (const char next : word) {
        if (next == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote escape, the others stand as they are.
        quoted.append(next == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        quoted += next;
        backslashes = 0;
    }
    quoted.append(backslashes * 2, '\\');
    return quoted + '"';
}

// The stream as the child gets it: none, or this one's, inherited.
HANDLE stream(DWORD which, bool closed)
{
    const HANDLE own = GetStdHandle(which);
    if (closed || own == nullptr || own == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    static_cast<void>(SetHandleInformation(own, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT));
    return own;
}
}

int main(int argc, char** argv)
{
    const std::vector<std::string_view> words(argv + 1, argv + argc);
    bool stdin_closed = false;
    bool stdout_closed = false;
    std::size_t first = 0;
    for (; first < words.size(); ++first) {
        if (words[first] == "stdin") {
            stdin_closed = true;
        } else if (words[first] == "stdout") {
            stdout_closed = true;
        } else {
            break;
        }
    }
    if (first == words.size()) {
        std::fputs("usage: closed-streams <stdin|stdout>... <program> [<argument>...]\n", stderr);
        return 2;
    }
    std::string command;
    for (std::size_t word = first; word < words.size(); ++word) {
        command += (word == first ? "" : " ") + quoted(words[word]);
    }

    STARTUPINFOA start {};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = stream(STD_INPUT_HANDLE, stdin_closed);
    start.hStdOutput = stream(STD_OUTPUT_HANDLE, stdout_closed);
    start.hStdError = stream(STD_ERROR_HANDLE, false);
    PROCESS_INFORMATION started {};
    if (CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &started) == FALSE) {
        std::fprintf(stderr, "closed-streams: cannot start %s (error %lu)\n", argv[first + 1], GetLastError());
        return 2;
    }
    CloseHandle(started.hThread);
    WaitForSingleObject(started.hProcess, INFINITE);
    DWORD status = 2;
    static_cast<void>(GetExitCodeProcess(started.hProcess, &status));
    CloseHandle(started.hProcess);
    return static_cast<int>(status);
}
