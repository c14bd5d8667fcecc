// The language's own built-in functions and operators, and the table of
// files that scripts open.
#ifndef VELM_SCRIPT_BUILTINS_H
#define VELM_SCRIPT_BUILTINS_H

#include <cstdio>

#include "script/qel.h"

namespace QEL {

// Ready-made symbol tokens of the built-in functions (tok_argcnt and
// tok_void are declared with the core).
extern TOKEN tok_int, tok_float, tok_is_valid, tok_invalidate, tok_printf, tok_cprintf, tok_open, tok_close,
    tok_read, tok_write, tok_exec_str, tok_obey, tok_array, tok_extend_array, tok_struct, tok_array_length,
    tok_dim_cnt, tok_lookup, tok_export, tok_unpack;

// A file opened by a script: number = position + 1, from 1 to FILE_SLOTS.
struct SCRIPT_FILE {
    char *name;   // own copy, none when the entry is free
    FILE *fp;     // none when the entry is free
};
constexpr int FILE_SLOTS = 16;
extern SCRIPT_FILE file_arr[FILE_SLOTS];
// Closes every file that scripts left open (tests, program end).
void close_script_files();

// The longest line "read" delivers at once, newline included.
constexpr int READ_LINE_MAX = 1023;

// cprintf: printf as a C function.
TOKEN extern_func_printf(int count, TOKEN *args);

// Registers the language built-ins and installs the built-in operators'
// handlers; run by QEL::init() in the language stage.
void register_language_builtins();

// The save form of the global table ("save"): one line per variable with
// a value, structures and arrays as indented blocks of their members or
// elements.
void save_symbol_table();

}   // namespace QEL

#endif
