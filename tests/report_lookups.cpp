// Preloaded by the case that checks that the program looks nothing up. While
// the main of the program that REPORT_LOOKUPS_OF names runs, every call below
// (the C library's usual ways to ask for an environment value, open a file or
// read input, those of the C++ streams among them) is named on standard error,
// where the case expects nothing, and then goes on as usual. Other processes
// of the run, the loader, the program's static objects and its exit are not
// watched, and neither are raw system calls.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <string_view>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {
bool& watching()
{
    static bool watching = false;
    return watching;
}

void report(std::string_view call)
{
    if (!watching()) {
        return;
    }
    // Straight to the descriptor: the streams might look something up.
    for (const std::string_view part : { std::string_view("report-lookups: the program called "), call,
             std::string_view("\n") }) {
        static_cast<void>(write(STDERR_FILENO, part.data(), part.size()));
    }
}

template <typename Function>
Function next(const char* name)
{
    // dlsym hands back the next definition as a plain pointer.
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast)
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// A mode follows the flags only when they create a file.
mode_t mode_of(int flags, va_list arguments)
{
    const bool creates = (flags & (O_CREAT | O_TMPFILE)) != 0;
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg)
    return creates ? static_cast<mode_t>(va_arg(arguments, unsigned)) : 0;
}

using main_function = int (*)(int, char**, char**);

main_function& program_main()
{
    static main_function main = nullptr;
    return main;
}

int watched_main(int argc, char** argv, char** envp)
{
    const char* watched = std::getenv("REPORT_LOOKUPS_OF");
    watching() = watched != nullptr && std::strcmp(watched, *argv) == 0;
    const int status = program_main()(argc, argv, envp);
    watching() = false;
    return status;
}
}

// The C library's names and signatures, variadic ones among them, with a
// va_list, an array; a macro for each kind of definition.
// NOLINTBEGIN(cppcoreguidelines-macro-usage,bugprone-macro-parentheses,cppcoreguidelines-pro-type-vararg,cert-dcl50-cpp,bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp,cppcoreguidelines-pro-bounds-array-to-pointer-decay)

// Stands in front of the C library's function of the same name.
#define WATCH(result, name, parameters, arguments)                  \
    extern "C" result name parameters                               \
    {                                                               \
        report(#name);                                              \
        static const auto real = next<result(*) parameters>(#name); \
        return real arguments;                                      \
    }

WATCH(char*, getenv, (const char* name), (name))
WATCH(char*, secure_getenv, (const char* name), (name))
WATCH(int, creat, (const char* path, mode_t mode), (path, mode))
WATCH(FILE*, fopen, (const char* path, const char* mode), (path, mode))
WATCH(FILE*, fopen64, (const char* path, const char* mode), (path, mode))
WATCH(FILE*, freopen, (const char* path, const char* mode, FILE* stream), (path, mode, stream))
WATCH(DIR*, opendir, (const char* path), (path))
WATCH(ssize_t, read, (int file, void* bytes, size_t count), (file, bytes, count))
WATCH(ssize_t, readv, (int file, const iovec* parts, int count), (file, parts, count))
WATCH(ssize_t, pread, (int file, void* bytes, size_t count, off_t offset), (file, bytes, count, offset))
WATCH(int, getc, (FILE * stream), (stream))
WATCH(int, getc_unlocked, (FILE * stream), (stream))
WATCH(int, getchar, (), ())
WATCH(int, getchar_unlocked, (), ())
WATCH(wint_t, getwchar, (), ())
WATCH(int, fgetc_unlocked, (FILE * stream), (stream))
WATCH(wchar_t*, fgetws, (wchar_t * line, int size, FILE* stream), (line, size, stream))
WATCH(char*, fgets_unlocked, (char* line, int size, FILE* stream), (line, size, stream))
WATCH(size_t, fread_unlocked, (void* items, size_t size, size_t count, FILE* stream), (items, size, count, stream))
WATCH(int, fgetc, (FILE * stream), (stream))
WATCH(wint_t, getwc, (FILE * stream), (stream))
WATCH(wint_t, fgetwc, (FILE * stream), (stream))
WATCH(char*, fgets, (char* line, int size, FILE* stream), (line, size, stream))
WATCH(size_t, fread, (void* items, size_t size, size_t count, FILE* stream), (items, size, count, stream))
WATCH(ssize_t, getdelim, (char** line, size_t* size, int end, FILE* stream), (line, size, end, stream))
WATCH(ssize_t, __getdelim, (char** line, size_t* size, int end, FILE* stream), (line, size, end, stream))
WATCH(ssize_t, getline, (char** line, size_t* size, FILE* stream), (line, size, stream))

// The opening calls whose mode is an optional argument.
#define WATCH_OPEN(name, parameters, arguments)                  \
    extern "C" int name parameters                               \
    {                                                            \
        report(#name);                                           \
        va_list rest;                                            \
        va_start(rest, flags);                                   \
        const mode_t mode = mode_of(flags, rest);                \
        va_end(rest);                                            \
        static const auto real = next<int(*) parameters>(#name); \
        return real arguments;                                   \
    }

WATCH_OPEN(open, (const char* path, int flags, ...), (path, flags, mode))
WATCH_OPEN(open64, (const char* path, int flags, ...), (path, flags, mode))
WATCH_OPEN(openat, (int folder, const char* path, int flags, ...), (folder, path, flags, mode))
WATCH_OPEN(openat64, (int folder, const char* path, int flags, ...), (folder, path, flags, mode))

// The reads of formatted input, handed to the C library's own list-taking forms.
extern "C" int scanf(const char* format, ...)
{
    report("scanf");
    va_list rest;
    va_start(rest, format);
    const int result = vscanf(format, rest);
    va_end(rest);
    return result;
}

extern "C" int fscanf(FILE* stream, const char* format, ...)
{
    report("fscanf");
    va_list rest;
    va_start(rest, format);
    const int result = vfscanf(stream, format, rest);
    va_end(rest);
    return result;
}

// The C library's own entry, which the program's start-up code calls with
// main: this definition stands in front of it and hands on a main that watches.
extern "C" int __libc_start_main(main_function main, int argc, char** argv, void (*init)(),
    void (*fini)(), void (*rtld_fini)(), void* stack_end)
{
    using start_function = int (*)(main_function, int, char**, void (*)(), void (*)(), void (*)(), void*);
    static const auto real = next<start_function>("__libc_start_main");
    program_main() = main;
    return real(watched_main, argc, argv, init, fini, rtld_fini, stack_end);
}

// NOLINTEND(cppcoreguidelines-macro-usage,bugprone-macro-parentheses,cppcoreguidelines-pro-type-vararg,cert-dcl50-cpp,bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp,cppcoreguidelines-pro-bounds-array-to-pointer-decay)
