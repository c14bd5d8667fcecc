// Directory lists for the file selector (the files of a directory that fit
// a pattern, and its subdirectories) and the small tests it makes on typed
// paths.
#ifndef VELM_TOOLKIT_DIR_LIST_H
#define VELM_TOOLKIT_DIR_LIST_H

struct dir_item_struct {
    dir_item_struct *next;
    char name[256];  // at most 255 characters, longer names cut
};

struct dir_contents_struct {
    int valid;  // 1 when a list was made
    dir_item_struct *files;
    dir_item_struct *dirs;
};

// A new entry holding the name (cut to 255 characters), its next null.
dir_item_struct *create_dir_item(const char *name);

// Lists a directory, or a directory, "/" and a pattern: the entries that
// are no directories and fit the pattern, and every subdirectory, each
// list sorted by strcmp.  A directory whose listing is refused gives a
// valid result with ".." alone; one that cannot be opened otherwise an
// invalid result.  The caller frees both lists with delete_dir_list.
dir_contents_struct create_dir_list(const char *path);
void delete_dir_list(dir_item_struct *list);
int dir_list_len(const dir_item_struct *list);

// 1 when the text holds none of "*", "?", "/" and "\".
int pure_filename(const char *s);
// 1 when the path holds neither "*" nor "?" and names a directory.
int path_is_dir(const char *path);
// 1 when the path is not empty and begins with "/" or "\", or holds ":".
int path_is_absolute(const char *path);

// Changes to the longest leading part of the path that is a directory and
// leaves only the rest in the path.  Returns 0 when that worked or no
// leading part is a directory; when the change of directory fails, the
// path is left as it was and the error number is returned.
int break_down_filename(char *path);

#endif
