// The program entry: command-line arguments are ignored.
#include "shell.h"

int main() {
    return RunZentrello();
}
