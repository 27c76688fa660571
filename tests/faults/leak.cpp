// Fault: a block allocated and never freed, with no pointer left to it (definitely lost).
#include <cstdio>

namespace {
void lose()
{
    const auto* block = new int[4] { 1, 2, 3, 4 };
    std::printf("%d\n", block[3]);
}
}

int main()
{
    lose();
    return 0;
}
