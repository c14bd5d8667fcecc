// velm: a diagram editor for vector objects under X11.
#include "editor/shell.h"

int main(int argc, char **argv, char **envp) {
    return velm_main(argc, argv, envp);
}
