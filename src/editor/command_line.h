// The command line of the program: flags before the first plain word.
#ifndef VELM_EDITOR_COMMAND_LINE_H
#define VELM_EDITOR_COMMAND_LINE_H

#include <cstdio>

// print_dest_flag and data_encoding_type, which the flags "p" and "c" set.
#include "printing/prt_channel.h"
#include "printing/prt_param.h"

extern char *name_of_exec_file;
extern int launch_dir_len;
extern int display_raw_mouse_status_flg;
extern int show_invalid_connections_flg;
extern int dump_edit_object_list_flag;
extern FILE *debug_tty;
extern char *debug_tty_name;
extern int allow_missing_init_control_frame;

// Parses the flag words; on a bad flag writes its message to standard
// error and exits with status 1.  Opens the debug file and the debug
// terminal as the flags ask ("/dev/null" when none is given).
void parse_command_line(int argc, char **argv);

#endif
