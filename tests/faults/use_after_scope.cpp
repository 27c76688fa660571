// Fault: a local read through a pointer after its block has ended (stack-use-after-scope).
#include <cstdio>

namespace {
const int* kept = nullptr;

void keep(const int& value)
{
    kept = &value;
}
}

int main()
{
    {
        const int value = 7;
        keep(value);
    }
    std::printf("%d\n", *kept);
    return 0;
}
