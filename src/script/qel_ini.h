// The interpreter's entry points for the rest of the program: the start-up
// script, compiling and running texts, and reading global values.
#ifndef VELM_SCRIPT_QEL_INI_H
#define VELM_SCRIPT_QEL_INI_H

#include "script/qel.h"

namespace QEL {

// Runs the start-up script: the built-in line ? "data_section defined",
// then "<launch_dir>/qel.ini".  A missing launch directory, a start-up
// script that cannot be opened or closed, or one that does not compile ends
// the program; a run failure of the script only ends the script.
void process_qel_ini();

// Compiles a text (an in-memory input "<<string>>"); the caller owns the
// result.  None when the text does not compile (the failure was reported).
STATEMENT *compile_code(const char *text);
// Compiles, runs once and deletes; 1 for success, 0 for failure.
int execute_section(const char *text);
// Runs a compiled statement; 1 for success, 0 for failure (also for none).
int execute_code(STATEMENT *statement);
// The value of a global variable by a possibly dotted name; an invalid
// value when there is none.
VALUE get_value(const char *name);

// Gives the script symbol table the program's command line and environment
// (read by "getarg" and "getenv").  main calls it before any script runs.
void set_args(int argc, char **argv, char **envp);

}   // namespace QEL

#endif
