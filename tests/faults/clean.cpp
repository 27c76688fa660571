// No fault: code that every gate's tool passes. With an argument it ends with
// status 3 of its own, so that a proof must find the tool's report, not a
// failure alone, before it counts a fault as caught.
int main(int argc, char** /*argv*/)
{
    return argc > 1 ? 3 : 0;
}
