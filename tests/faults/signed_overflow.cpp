// Fault: a product of two int32_t that does not fit in one (signed integer overflow).
#include <cstdint>
#include <cstdio>
#include <limits>

// The operands come from the run, as the program's would from a learner's
// edit, so that no compiler folds the product away.
int main(int argc, char** /*argv*/)
{
    const std::int32_t speed = std::numeric_limits<std::int32_t>::max() - argc;
    const std::int32_t time = argc + 1;
    std::printf("%d\n", speed * time);
    return 0;
}
