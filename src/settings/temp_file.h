// Temporary files of writes in progress: a file is written beside its
// target under a hidden name and renamed into place once it is whole.
//
// A temporary file that is guarded is removed when SIGINT, SIGTERM or
// SIGHUP ends the program before it is released; the signal then ends the
// program as it would have.  The handlers are in place only while a file is
// guarded, so the program's own handling of those signals is otherwise
// unchanged.
#ifndef VELM_SETTINGS_TEMP_FILE_H
#define VELM_SETTINGS_TEMP_FILE_H

// At most TEMP_FILE_GUARDS paths are guarded at once (a write past them
// goes unguarded); a path longer than TEMP_FILE_PATH_MAX - 1 is not.
constexpr int TEMP_FILE_GUARDS = 8;
constexpr int TEMP_FILE_PATH_MAX = 4096;
void guard_temp_file(const char *path);
void release_temp_file(const char *path);

// Removes leftovers of earlier writes of target that did not finish (the
// program was killed): files in its directory named "." + its name + infix
// + 6 characters, regular, older than max_age_seconds.  Returns how many.
int remove_stale_temp_files(const char *target, const char *infix, int max_age_seconds);

#endif
