// replay <status> [<descriptor>:<hex bytes>...]
//
// The plain C++ program whose system calls the runner compares a program's
// with: it makes the writes given, in order, each text in one write through
// the C++ stream of standard output (descriptor 1) or standard error (2), and
// ends with the status given.
#include <cstddef>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {
constexpr int hex = 16;
}

int main(int argc, char** argv)
{
    // The arguments as the C interface hands them on.
    // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-pointer-arithmetic)
    const std::vector<std::string_view> words(argv + 1, argv + argc);
    if (words.empty()) {
        std::cerr << "usage: replay <status> [<descriptor>:<hex bytes>...]\n";
        return 2;
    }
    for (std::size_t index = 1; index < words.size(); ++index) {
        const auto write = words[index];
        std::string bytes;
        for (std::size_t digit = 2; digit + 1 < write.size(); digit += 2) {
            bytes += static_cast<char>(std::stoi(std::string(write.substr(digit, 2)), nullptr, hex));
        }
        std::ostream& stream = write.substr(0, 2) == "2:" ? std::cerr : std::cout;
        stream << bytes << std::flush;
    }
    return std::stoi(std::string(words.front()));
}
