// Script libraries.
#include "script/library.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <vector>

#include "settings/db.h"

// The header spells the mode as a number so that it need not include dlfcn.h; this stops the build
// where the platform's flags add up differently.
static_assert(RTLD_LAZY + RTLD_GLOBAL == QEL::LIBRARY_OPEN_MODE, "library open mode");

namespace QEL {

LIBRARY *LIBRARY::root = nullptr;

namespace {

// dlerror clears the message as it returns it, so a second call for the same failure would yield
// only the fallback text.
const char *loader_message() {
    const char *m = dlerror();
    return m ? m : "unknown dynamic loader error";
}

// Follows links and gives an empty string when the path does not exist. realpath allocates with
// malloc, hence free and not delete[].
std::string real_path(const std::string &p) {
    char *r = realpath(p.c_str(), nullptr);
    if (!r)
        return std::string();
    std::string s = r;
    free(r);
    return s;
}

// The document library directories as real paths, in the setting's order.
std::vector<std::string> document_library_dirs() {
    // The default applies only when the setting is absent. A setting that is present but empty
    // leaves no directories, so every library of a document is refused.
    std::string list = "qel_lib";
    if (x_exist_db_val("qel.document_library_path")) {
        char *v = nullptr;
        get_db_val("qel.document_library_path", v);
        list = v ? v : "";
        delete[] v;
    }
    std::string base = launch_dir ? launch_dir : ".";
    std::vector<std::string> dirs;
    size_t i = 0;
    // "<=" lets the last part through and still ends: for "a:b" i is 0, then 2, then 4, past the
    // size of 3. Empty parts and directories that do not exist are left out.
    while (i <= list.size()) {
        size_t e = list.find(':', i);
        if (e == std::string::npos)
            e = list.size();
        std::string d = list.substr(i, e - i);
        if (!d.empty()) {
            std::string r = real_path(d[0] == '/' ? d : base + "/" + d);
            if (!r.empty())
                dirs.push_back(r);
        }
        i = e + 1;
    }
    return dirs;
}

}   // namespace

std::string LIBRARY::resolve_document_library(const char *n) {
    if (!n || !*n)
        return std::string();
    std::vector<std::string> dirs = document_library_dirs();
    std::string found;
    if (std::strchr(n, '/')) {
        found = real_path(n);
    } else {
        // The first directory that holds the name decides, as the
        // loader's own search would.
        for (const std::string &d : dirs) {
            std::string c = d + "/" + n;
            char *r = realpath(c.c_str(), nullptr);
            // The search stops at the first hit even if it is a link leading elsewhere; the
            // directory test below then refuses it, and later directories are not tried.
            if (r) {
                found = r;
                free(r);
                break;
            }
        }
    }
    size_t slash = found.rfind('/');
    if (found.empty() || slash == std::string::npos)
        return std::string();
    // "/opt/lib/a.so" gives "/opt/lib"; for a file directly under the root, slash is 0 and one
    // character is kept so that the result is "/". The comparison is for equality, so
    // subdirectories do not qualify.
    std::string dir = found.substr(0, slash ? slash : 1);
    for (const std::string &d : dirs)
        if (d == dir)
            return found;
    return std::string();
}

LIBRARY::LIBRARY(const char *n) : next(nullptr), name(nullptr), handle(nullptr), document(0) {
    X_REPORT("library = '%s'\n", n);
    if (in_document_text()) {
        std::string path = resolve_document_library(n);
        if (path.empty())
            QEL_FAIL_AT_LINE("library '%s' is not in a document library directory\n", n);
        handle = dlopen(path.c_str(), LIBRARY_OPEN_MODE);
        // Remembered because refresh() must apply the same rule whatever text is running then.
        document = 1;
    } else {
        handle = dlopen(n, LIBRARY_OPEN_MODE);
    }
    if (!handle)
        QEL_FAIL("%s\n", loader_message());
    name = QEL::strdup(n);
    // Walks the addresses of the next pointers, so an empty list needs no special case. Reached
    // only after a successful open, which keeps failed libraries off the list.
    LIBRARY **tail = &root;
    while (*tail)
        tail = &(*tail)->next;
    *tail = this;
    // From now on names without a built-in are looked up in the libraries.
    library_find_func = &LIBRARY::find_func;
}

int LIBRARY::find(const char *n) {
    for (LIBRARY *l = root; l; l = l->next)
        if (std::strcmp(l->name, n) == 0)
            return 1;
    return 0;
}

EXTERN_FUNC LIBRARY::find_func(const char *n) {
    if (!n)
        return nullptr;
    for (LIBRARY *l = root; l; l = l->next) {
        // glibc defines RTLD_DEFAULT as a null handle, so dlsym would search the whole program
        // instead of one library.
        if (!l->handle)
            continue;
        struct link_map *own = nullptr;
        if (dlinfo(l->handle, RTLD_DI_LINKMAP, &own) != 0 || !own) {
            dlerror();
            continue;
        }
        dlerror();
        void *sym = dlsym(l->handle, n);
        Dl_info info;
        struct link_map *where = nullptr;
        // dlsym also searches a library's dependencies. The link map of the object that really
        // holds the symbol must equal the library's own, so a library linked to libc does not
        // offer printf.
        if (sym && dladdr1(sym, &info, reinterpret_cast<void **>(&where), RTLD_DL_LINKMAP) && where == own)
            return reinterpret_cast<EXTERN_FUNC>(sym);
        dlerror();   // the loader's complaint for this library is dropped
    }
    return nullptr;
}

int LIBRARY::refresh() {
    // Raised before anything is closed, so addresses looked up earlier count as outdated even when
    // a reopen fails.
    ++global_dll_edition;
    int ok = 1;
    for (LIBRARY *l = root; l; l = l->next) {
        X_REPORT("closeing DLL %s\n", l->name);
        if (l->handle)
            dlclose(l->handle);
        // Cleared before the reopen, because the continue below would otherwise leave a closed
        // handle for find_func to use.
        l->handle = nullptr;
        X_REPORT("opening DLL %s\n", l->name);
        if (l->document) {
            // Resolved afresh, since the setting, the links or the files may have changed since
            // the last load.
            std::string path = resolve_document_library(l->name);
            if (path.empty()) {
                X_REPORT("library '%s' is not in a document library directory\n", l->name);
                ok = 0;
                continue;
            }
            l->handle = dlopen(path.c_str(), LIBRARY_OPEN_MODE);
        } else {
            l->handle = dlopen(l->name, LIBRARY_OPEN_MODE);
        }
        if (!l->handle) {
            X_REPORT("%s\n", loader_message());
            ok = 0;
        }
    }
    return ok;
}

int LIBRARY::count() {
    int n = 0;
    for (LIBRARY *l = root; l; l = l->next)
        ++n;
    return n;
}

}   // namespace QEL
