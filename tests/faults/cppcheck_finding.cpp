// Fault: a value given at its declaration and replaced before it is read (cppcheck's redundantInitialization).
#include <cstdio>

int main(int argc, char** /*argv*/)
{
    int lines = argc;
    lines = 2;
    std::printf("%d\n", lines);
    return 0;
}
