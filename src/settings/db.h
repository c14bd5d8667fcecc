// Typed look-ups of the settings read from velm.ini in the launch directory.
#ifndef VELM_SETTINGS_DB_H
#define VELM_SETTINGS_DB_H

extern char *launch_dir;       // directory of the program file, no trailing '/'
extern char *full_path_buff;   // launch_dir + "/velm.ini" once the file was processed

// Works out launch_dir: the directory of /proc/self/exe, or, when that
// cannot be read, the working directory joined with argv0 (argv0 alone
// when it is absolute), cut at the last '/'.
void set_launch_dir(const char *argv0);

// The look-ups process the settings file on first use; errors in the file
// and a key that is not defined stop the program with status 1.
void get_db_val(const char *key, int &val);
void get_db_val(const char *key, long &val);
void get_db_val(const char *key, double &val);
void get_db_val(const char *key, char *&val);   // caller owns the copy (delete[])
int x_exist_db_val(const char *key);

// "reload setup": processes the settings file again, assigning over the
// values held.  This runs in the running editor, so an error in the file is
// reported, processing stops at that point, the values read so far are kept
// and the program goes on.  Returns 1 when the whole file was processed.
int reload_setup();
// Counts the times the settings file was processed, so that a value kept
// from it can be looked up again after a reload.
int settings_generation();
void load_setup(void *);   // the root menu's action: reload_setup()

#endif
