// Fault: a call of std::string's reserve() with no argument, which C++26 takes away.
#include <string>

int main()
{
    std::string text;
    text.reserve();
    return static_cast<int>(text.size());
}
