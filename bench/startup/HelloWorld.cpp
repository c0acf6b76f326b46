// The start-up benchmark's peer: a C++ program that prints one line.

#include <iostream>

int main() {
    std::cout << "hello, world\n";
    return 0;
}
