// Fault: the caught exception read through a reference kept after its handler ended (heap-use-after-free).
#include <cstdio>

namespace {
const char* const* kept = nullptr;
}

// g++ binds the handler's reference to a copy of the thrown pointer, which
// outlives the handler, so only clang's code frees what is read here.
int main()
{
    try {
        throw "raised";
    } catch (const char* const& message) {
        kept = &message;
    }
    std::printf("%s\n", *kept);
    return 0;
}
