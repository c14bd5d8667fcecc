// velm: the program.  Start-up and the main loop arrive with the shell;
// until then this tells what the build holds.
#include <cstdio>

int main() {
    printf("velm: the editor does not start yet; the libraries and tests are built.\n");
    return 0;
}
