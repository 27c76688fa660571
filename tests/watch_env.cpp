// Preloaded by the cases that check that the program asks for no environment
// value. In the process that WATCH_ENV_OF names, each variable that the
// program's own code asks getenv or secure_getenv for, from its start and its
// static objects on, is named on standard error, where the case expects
// nothing, and the call goes on as usual; as it starts, it makes the file
// that WATCH_ENV_SEEN names, if set. The calls that the C and C++ runtimes
// make for themselves are not the program's, and neither are other processes
// of the run (shells, tracers, launchers), which load this too.
#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {
bool& watching()
{
    static bool watching = false;
    return watching;
}

// Whether the address lies in the main program: the first object that the
// loader lists.
bool in_program(const void* address)
{
    struct search {
        std::uintptr_t address;
        bool found;
    };
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast)
    search wanted { reinterpret_cast<std::uintptr_t>(address), false };
    dl_iterate_phdr(
        [](dl_phdr_info* object, std::size_t, void* data) {
            auto* seek = static_cast<search*>(data);
            for (int index = 0; index < object->dlpi_phnum; ++index) {
                // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-pointer-arithmetic)
                const auto& segment = object->dlpi_phdr[index];
                const std::uintptr_t start = object->dlpi_addr + segment.p_vaddr;
                if (segment.p_type == PT_LOAD && seek->address >= start && seek->address - start < segment.p_memsz) {
                    seek->found = true;
                }
            }
            return 1;
        },
        &wanted);
    return wanted.found;
}

void report(const char* name, const void* caller)
{
    // A coverage build links into the program a runtime that asks for GCOV_
    // values of its own.
    if (!watching() || !in_program(caller) || std::string_view(name).rfind("GCOV_", 0) == 0) {
        return;
    }
    // Straight to the descriptor, which looks nothing up.
    for (const std::string_view part : { std::string_view("watch-env: the program asked for "),
             std::string_view(name), std::string_view("\n") }) {
        static_cast<void>(write(STDERR_FILENO, part.data(), part.size()));
    }
}

using lookup = char* (*)(const char*);

lookup next(const char* name)
{
    // dlsym hands back the next definition as a plain pointer.
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast)
    return reinterpret_cast<lookup>(dlsym(RTLD_NEXT, name));
}

// The C library hands a shared object's constructor the program's arguments,
// before the program's own static objects are made.
__attribute__((constructor)) void start(int argc, char** argv)
{
    static const lookup real = next("getenv");
    const char* watched = real("WATCH_ENV_OF");
    watching() = argc > 0 && watched != nullptr && std::strcmp(watched, *argv) == 0;
    // Leaves a file that says it watches, so that a program that it was never
    // loaded into cannot pass for one that asked for nothing.
    const char* seen = real("WATCH_ENV_SEEN");
    if (watching() && seen != nullptr) {
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg)
        const int mark = open(seen, O_WRONLY | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (mark >= 0) {
            static_cast<void>(close(mark));
        }
    }
}
}

// NOLINTBEGIN(cert-dcl58-cpp)
extern "C" char* getenv(const char* name)
{
    report(name, __builtin_return_address(0));
    static const lookup real = next("getenv");
    return real(name);
}

extern "C" char* secure_getenv(const char* name)
{
    report(name, __builtin_return_address(0));
    static const lookup real = next("secure_getenv");
    return real(name);
}
// NOLINTEND(cert-dcl58-cpp)
