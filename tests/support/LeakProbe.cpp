// A leak of our own, run the way the sanitizer suite runs the GL tests: the leak check must still report it.
#include <cstdio>

int main() {
    char* volatile leaked = new char[100];
    leaked[0] = 1;
    leaked = nullptr;
    std::puts("leaked 100 bytes");
    return 0;
}
