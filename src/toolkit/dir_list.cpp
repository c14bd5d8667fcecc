// Directory lists and path tests.
#include "toolkit/dir_list.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "settings/err_log.h"
#include "toolkit/fuzzy_compare.h"

dir_item_struct *create_dir_item(const char *name) {
    dir_item_struct *item = static_cast<dir_item_struct *>(malloc(sizeof(dir_item_struct)));
    if (!item)
        X_FATAL("could not allocate %d bytes for DIR_ITEM\n", (int)sizeof(dir_item_struct));
    item->next = nullptr;
    size_t n = strnlen(name, sizeof item->name - 1);
    memcpy(item->name, name, n);
    item->name[n] = 0;
    return item;
}

void delete_dir_list(dir_item_struct *list) {
    while (list) {
        dir_item_struct *next = list->next;
        free(list);
        list = next;
    }
}

int dir_list_len(const dir_item_struct *list) {
    int n = 0;
    for (; list; list = list->next)
        n++;
    return n;
}

int pure_filename(const char *s) {
    return strpbrk(s, "*?/\\") == nullptr;
}

int path_is_dir(const char *path) {
    if (strpbrk(path, "*?"))
        return 0;
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

int path_is_absolute(const char *path) {
    return path[0] && (path[0] == '/' || path[0] == '\\' || strchr(path, ':'));
}

int break_down_filename(char *path) {
    for (size_t i = strlen(path); i-- > 0;) {
        if (path[i] != '/' && path[i] != '\\')
            continue;
        char saved = path[i];
        path[i] = 0;
        bool is_dir = path_is_dir(path);
        int err = is_dir && chdir(path) != 0 ? errno : 0;
        path[i] = saved;
        if (!is_dir)
            continue;
        // A failed change keeps the whole path: its rest names a file of
        // the directory that could not be entered, not of this one.
        if (err)
            return err;
        memmove(path, path + i + 1, strlen(path + i + 1) + 1);
        return 0;
    }
    return 0;
}

// Entries collected into an array, sorted and linked.
static dir_item_struct *sorted_list(std::vector<dir_item_struct *> &items) {
    std::sort(items.begin(), items.end(),
              [](const dir_item_struct *a, const dir_item_struct *b) { return strcmp(a->name, b->name) < 0; });
    dir_item_struct *head = nullptr;
    for (size_t i = items.size(); i-- > 0;) {
        items[i]->next = head;
        head = items[i];
    }
    return head;
}

dir_contents_struct create_dir_list(const char *path) {
    dir_contents_struct result = {0, nullptr, nullptr};
    size_t len = strlen(path);
    char *buf = static_cast<char *>(malloc(len + 3));
    if (!buf)
        X_FATAL("could not allocate %d bytes for path buffer\n", (int)(len + 3));
    memcpy(buf, path, len + 1);

    const char *dir = buf;
    const char *pattern = "*";
    if (!path_is_dir(buf)) {
        char *slash = strrchr(buf, '/');
        if (!slash)
            X_FATAL("invalid use of func. path not present\n");
        *slash = 0;
        if (slash[1])
            pattern = slash + 1;
        if (slash == buf)
            dir = "/";
    }

    int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *d = fd >= 0 ? fdopendir(fd) : nullptr;
    if (!d) {
        int err = errno;
        if (fd >= 0)
            close(fd);
        free(buf);
        if (err == EACCES) {
            // The user can still go up.
            result.valid = 1;
            result.dirs = create_dir_item("..");
        }
        return result;
    }

    FUZZY_COMPARE matcher(pattern, 0);
    std::vector<dir_item_struct *> files, dirs;
    struct stat dot, dotdot;
    bool have_dot = false, have_dotdot = false, up_added = false;
    int failed = 0;
    while (struct dirent *e = readdir(d)) {
        struct stat st;
        if (fstatat(fd, e->d_name, &st, 0) != 0) {
            // A link to nothing is no entry; anything else that cannot be
            // examined (a link loop, a refused search) is skipped and
            // reported, once in full and then counted.
            if (errno == ENOENT)
                continue;
            if (failed++ == 0) {
                X_REPORT("Error %d: In call to stat\n", errno);
                report("          Trying to stat %s\n", e->d_name);
            }
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            if (strcmp(e->d_name, ".") == 0) {
                dot = st;
                have_dot = true;
            } else if (strcmp(e->d_name, "..") == 0) {
                dotdot = st;
                have_dotdot = true;
            } else {
                dirs.push_back(create_dir_item(e->d_name));
                continue;
            }
            // The root of the file system is its own parent; the root of a
            // mounted file system may share its inode number with its
            // parent, but not its device.
            if (have_dot && have_dotdot && !up_added && (dot.st_ino != dotdot.st_ino || dot.st_dev != dotdot.st_dev)) {
                dirs.push_back(create_dir_item(".."));
                up_added = true;
            }
        } else if (matcher.compare(e->d_name)) {
            files.push_back(create_dir_item(e->d_name));
        }
    }
    closedir(d);
    if (failed > 1)
        X_REPORT("%d more entries of '%s' could not be examined\n", failed - 1, dir);

    result.valid = 1;
    result.files = sorted_list(files);
    result.dirs = sorted_list(dirs);
    free(buf);
    return result;
}
