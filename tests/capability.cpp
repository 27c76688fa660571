// capability [separator]
//
// Built and run while configuring, to try what this machine and its C
// library give the cases: it writes a line to standard output through the
// C++ stream, as the program does, or with "separator" the thousands
// separator of the environment's locale.
#include <clocale>
#include <iostream>
#include <string_view>

int main(int argc, char** argv)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-pointer-arithmetic)
    if (argc > 1 && std::string_view(argv[1]) == "separator") {
        static_cast<void>(std::setlocale(LC_ALL, ""));
        std::cout << std::localeconv()->thousands_sep << '\n';
    } else {
        std::cout << "traced" << std::endl;
    }
    return 0;
}
