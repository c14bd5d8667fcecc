// The command line of the program: flags before the first plain word.
#ifndef VELM_EDITOR_COMMAND_LINE_H
#define VELM_EDITOR_COMMAND_LINE_H

#include <cstdio>

extern char *name_of_exec_file;
extern int launch_dir_len;
extern int display_raw_mouse_status_flg;
extern int show_invalid_connections_flg;
extern int dump_edit_object_list_flag;
extern int print_dest_flag;
extern int data_encoding_type;
extern FILE *debug_tty;
extern char *debug_tty_name;
extern int allow_missing_init_control_frame;

// Parses the flag words; on a bad flag writes its message to standard
// error and exits with status 1.  Opens the debug file and the debug
// terminal as the flags ask ("/dev/null" when none is given).
void parse_command_line(int argc, char **argv);

#endif
