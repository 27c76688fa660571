// Fault: a local variable that is never used (an unused-variable warning).
int main()
{
    int unused = 0;
    return 0;
}
