// Linked into a build of the program so that its process ends at once when
// main returns or calls exit: nothing is left for the flush of the streams at
// exit, so a line that was not flushed when it ended is lost. The status is 0
// whatever main gave; the cases of the other builds check it.
#include <cstdlib>
// Set up before what follows, so that the streams' clean-up comes after it.
#include <iostream>

namespace {
void end_at_once()
{
    std::_Exit(EXIT_SUCCESS);
}

[[maybe_unused]] const int registered = std::atexit(end_at_once);
}
