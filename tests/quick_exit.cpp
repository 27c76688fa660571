// Linked into a build of the program so that its process ends at once when
// main returns or calls exit: nothing is left for the flush of the streams at
// exit, so a line that was not flushed when it ended is lost. The status is 0
// whatever main gave; the cases of the other builds check it. A build may
// also call distance_report_end_at_once() itself.
#include <cstdlib>
// Set up before what follows, so that the streams' clean-up comes after it.
#include <iostream>
#if defined(_WIN32)
#include <windows.h>
#endif

void distance_report_end_at_once()
{
#if defined(_WIN32)
    // On Windows, _Exit still lets the C runtime flush its streams as the
    // process lets go of it.
    static_cast<void>(TerminateProcess(GetCurrentProcess(), EXIT_SUCCESS));
#endif
    std::_Exit(EXIT_SUCCESS);
}

namespace {
[[maybe_unused]] const int registered = std::atexit(distance_report_end_at_once);
}
