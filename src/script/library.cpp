// Script libraries.
#include "script/library.h"

#include <cstring>
#include <dlfcn.h>

static_assert(RTLD_LAZY + RTLD_GLOBAL == QEL::LIBRARY_OPEN_MODE, "library open mode");

namespace QEL {

LIBRARY *LIBRARY::root = nullptr;

namespace {

const char *loader_message() {
    const char *m = dlerror();
    return m ? m : "unknown dynamic loader error";
}

}   // namespace

LIBRARY::LIBRARY(const char *n) : next(nullptr), name(nullptr), handle(nullptr) {
    X_REPORT("library = '%s'\n", n);
    handle = dlopen(n, LIBRARY_OPEN_MODE);
    if (!handle)
        QEL_FAIL("%s\n", loader_message());
    name = QEL::strdup(n);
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
        if (!l->handle)
            continue;
        dlerror();
        void *sym = dlsym(l->handle, n);
        if (sym)
            return reinterpret_cast<EXTERN_FUNC>(sym);
        dlerror();   // the loader's complaint for this library is dropped
    }
    return nullptr;
}

int LIBRARY::refresh() {
    ++global_dll_edition;
    int ok = 1;
    for (LIBRARY *l = root; l; l = l->next) {
        X_REPORT("closeing DLL %s\n", l->name);
        if (l->handle)
            dlclose(l->handle);
        l->handle = nullptr;
        X_REPORT("opening DLL %s\n", l->name);
        l->handle = dlopen(l->name, LIBRARY_OPEN_MODE);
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
