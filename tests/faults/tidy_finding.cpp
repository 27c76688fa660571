// Fault: an if whose statement has no braces (readability-braces-around-statements).
int main(int argc, char** /*argv*/)
{
    if (argc > 1)
        return 1;
    return 0;
}
