// Fault: a line that no run reaches (below 100% of lines).
#include <cstdio>

int main(int argc, char** /*argv*/)
{
    if (argc > 1) {
        std::printf("only with an argument\n");
    }
    return 0;
}
