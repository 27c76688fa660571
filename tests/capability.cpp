// capability [separator]
//
// Built and run while configuring, to try what this machine and its C
// library give the cases: it writes a line to standard output through the C
// library's stream, as the C++ stream of a program does, or with "separator"
// the thousands separator of the environment's locale.
#include <clocale>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-pointer-arithmetic)
    if (argc > 1 && std::strcmp(argv[1], "separator") == 0) {
        static_cast<void>(std::setlocale(LC_ALL, ""));
        static_cast<void>(std::fputs(std::localeconv()->thousands_sep, stdout));
        static_cast<void>(std::fputs("\n", stdout));
    } else {
        static_cast<void>(std::fputs("traced\n", stdout));
    }
    return 0;
}
