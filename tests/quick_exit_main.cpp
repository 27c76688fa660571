// Linked into a build of the program whose main is renamed, so that its
// process ends at once whether that main returns or calls exit: nothing is
// left for the flush of the streams at exit.
#include <cstdlib>

// The build renames the program's main for its source alone.
#undef main
int distance_report_main();

namespace {
// The status that exit was given is not to be had here; the cases without
// this build check it.
void end_at_once()
{
    std::_Exit(EXIT_SUCCESS);
}
}

int main()
{
    // Registered after the streams' own clean-up, so it runs before it.
    if (std::atexit(end_at_once) != 0) {
        return EXIT_FAILURE;
    }
    std::_Exit(distance_report_main());
}
