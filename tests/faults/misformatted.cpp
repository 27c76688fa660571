// Fault: code that .clang-format would lay out otherwise (kept so on purpose).
int main(){ return   0; }
