// Preloaded into the program by the cases of the catch-all handler, so that the
// program's own raise of a text arrives at its handlers as an exception of a
// type that only this library knows: no handler but the catch-all can name it.
#include <cxxabi.h>
#include <dlfcn.h>
#include <typeinfo>

namespace {
using throw_function = void (*)(void*, std::type_info*, void (*)(void*));
struct unknown_error { };
}

// The name is the C++ runtime's own: this definition stands in front of it.
extern "C" void __cxa_throw(void* thrown, std::type_info* type, void (*destroy)(void*))
{
    // dlsym hands back the next definition as a plain pointer.
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast)
    static const auto next = reinterpret_cast<throw_function>(dlsym(RTLD_NEXT, "__cxa_throw"));
    if (*type == typeid(const char*)) {
        // A text needs no destructor; freeing it keeps the memory checks clean.
        abi::__cxa_free_exception(thrown);
        // An empty type, trivial to make: its storage is all it takes.
        thrown = abi::__cxa_allocate_exception(sizeof(unknown_error));
        // The runtime's signature takes a type that is not const.
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-const-cast)
        type = const_cast<std::type_info*>(&typeid(unknown_error));
        destroy = nullptr;
    }
    next(thrown, type, destroy);
    __builtin_unreachable();
}
