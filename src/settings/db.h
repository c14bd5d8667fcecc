// Typed look-ups of the settings read from velm.ini in the launch directory.
#ifndef VELM_SETTINGS_DB_H
#define VELM_SETTINGS_DB_H

extern char *launch_dir;       // directory of the program file, no trailing '/'
extern char *full_path_buff;   // launch_dir + "/velm.ini" once the file was processed

void get_db_val(const char *key, int &val);
void get_db_val(const char *key, long &val);
void get_db_val(const char *key, double &val);
void get_db_val(const char *key, char *&val);   // caller owns the copy (delete[])
int x_exist_db_val(const char *key);
void load_setup(void *);

#endif
