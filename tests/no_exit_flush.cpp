// Preloaded into the program by the cases that check that each line is out as
// soon as it ends: the process ends the moment main returns, so that nothing
// is left for the flush of the streams at exit.
#include <dlfcn.h>
#include <unistd.h>

namespace {
using main_function = int (*)(int, char**, char**);
using start_function
    = int (*)(main_function, int, char**, void (*)(), void (*)(), void (*)(), void*);

main_function& program_main()
{
    static main_function main = nullptr;
    return main;
}

int main_then_end(int argc, char** argv, char** envp)
{
    _exit(program_main()(argc, argv, envp));
}
}

// The C library's own entry, which the program's start-up code calls with main:
// this definition stands in front of it and hands on a main of its own.
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" int __libc_start_main(main_function main, int argc, char** argv, void (*init)(),
    void (*fini)(), void (*rtld_fini)(), void* stack_end)
{
    // dlsym hands back the next definition as a plain pointer.
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast)
    static const auto next = reinterpret_cast<start_function>(dlsym(RTLD_NEXT, "__libc_start_main"));
    program_main() = main;
    return next(main_then_end, argc, argv, init, fini, rtld_fini, stack_end);
}
