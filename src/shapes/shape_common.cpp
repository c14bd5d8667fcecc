// The operations every kind implements alike, and the object menus.
#include "shapes/shape_common.h"

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <typeinfo>

#include "objects/line_end.h"
#include "objects/property.h"
#include "objects/write_object_list.h"
#include "settings/err_log.h"
#include "shapes/arc.h"
#include "shapes/curve.h"
#include "shapes/line.h"
#include "shapes/group.h"
#include "shapes/polygon.h"
#include "toolkit/menu.h"

void change_shape_properties(GRAPHIC_OBJECT_CORE *o, int x, int y) {
    PROPERTY *p = o->get_property();
    if (!p) return;
    CONTROL_FRAME *f = p->invoke_property_dialog(
        x - 8, y - 8, task_func(&GRAPHIC_OBJECT_CORE::notify_property_change_and_refresh), o, nullptr);
    if (f && property_dialog_hooks.draw_dialog) property_dialog_hooks.draw_dialog(f);
}

void change_shape_catagory_list(GRAPHIC_OBJECT_CORE *o) {
    if (PROPERTY *p = o->get_property())
        p->invoke_catagory_dialog(task_func(&GRAPHIC_OBJECT_CORE::notify_catagory_list_change), o);
}

void shape_add_to_group(GRAPHIC_OBJECT_CORE *o, int x, int y) { GROUP_OBJECT::common_add_to_group(o, x, y); }
void shape_gather_to_group(GRAPHIC_OBJECT_CORE *o, int x, int y) { GROUP_OBJECT::common_gather_to_group(o, x, y); }

void shape_send_connect_signal(GRAPHIC_OBJECT_CORE *o) {
    o->dwin_erase();
    o->make_connected(!o->is_connected());
    o->dwin_draw();
}

unsigned long shape_outline_changes = 0;
unsigned long shape_settling_outlines = 0;
int neighbour_search_level = 0;
std::vector<int> neighbour_candidates;

// The workers gathering ahead for the search stop; and a search over a
// long chain may leave a large buffer, let go here.
void end_neighbour_search() {
    end_contact_search_ahead();
    if (neighbour_candidates.capacity() > 1 << 16) std::vector<int>().swap(neighbour_candidates);
}

namespace {
// Bytes of stack the search may take per object of the window, with room
// over for what runs inside a level (a sanitizer's frames are larger).
constexpr size_t SEARCH_STACK_PER_OBJECT = 16 * 1024;
constexpr size_t SEARCH_STACK_BASE = 64 * 1024 * 1024;

struct SEARCH_RUN {
    void (*run)(void *);
    void *arg;
    std::exception_ptr failure;
};

void *search_stack_main(void *p) {
    SEARCH_RUN *r = static_cast<SEARCH_RUN *>(p);
    try {
        r->run(r->arg);
    } catch (...) {
        r->failure = std::current_exception();
    }
    return nullptr;
}

// The stack of the last search of this thread, kept for the next one of
// the same size: mapping it anew on every press costs a fault for every
// page the search reaches.
struct KEPT_STACK {
    void *map = nullptr;
    size_t length = 0;  // with the guard page
    bool busy = false;
    ~KEPT_STACK() {
        if (map) munmap(map, length);
    }
};
thread_local KEPT_STACK kept_stack;

// A stack of `size` bytes above a guard page, mapped without reserving
// memory for it; null where none can be had.
void *map_search_stack(size_t size, size_t page) {
    void *map = mmap(nullptr, size + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK,
                     -1, 0);
    if (map == MAP_FAILED) return nullptr;
    if (mprotect(map, page, PROT_NONE) != 0) {
        munmap(map, size + page);
        return nullptr;
    }
    return map;
}
}  // namespace

// A thread of its own, waited for at once: the search stays one sequence
// of calls, only its stack differs. The stack is mapped without reserving
// memory for it, so only the pages the search reaches are taken, and a
// guard page below it stops a runaway at once instead of in other memory.
void run_on_search_stack(EDIT_OBJECT_CONTEXT *ctx, void (*run)(void *), void *arg) {
    size_t objects = 0;  // asked without a note where the hooks are missing
    if (ctx && ctx->get_object_list() && shape_hooks.object_count && shape_hooks.object_at)
        objects = (size_t)std::max(0, shape_hooks.object_count(ctx->get_object_list()));
    size_t page = (size_t)sysconf(_SC_PAGESIZE);
    size_t size = SEARCH_STACK_BASE + objects * SEARCH_STACK_PER_OBJECT;
    size = (size + page - 1) / page * page;
    // A search within a search (not met so far) maps a stack of its own.
    bool keep = !kept_stack.busy;
    void *map = nullptr;
    if (keep && kept_stack.map && kept_stack.length == size + page) {
        map = kept_stack.map;
    } else {
        map = map_search_stack(size, page);
        if (map && keep) {
            if (kept_stack.map) munmap(kept_stack.map, kept_stack.length);
            kept_stack.map = map;
            kept_stack.length = size + page;
        }
    }
    if (!map) {
        run(arg);
        return;
    }
    SEARCH_RUN r{run, arg, nullptr};
    pthread_attr_t attr;
    pthread_t thread;
    bool started = false;
    if (pthread_attr_init(&attr) == 0) {
        if (pthread_attr_setstack(&attr, static_cast<char *>(map) + page, size) == 0)
            started = pthread_create(&thread, &attr, search_stack_main, &r) == 0;
        pthread_attr_destroy(&attr);
    }
    // Let go (or freed for the next search) however the search ends.
    struct RELEASE {
        bool keep;
        void *map;
        size_t length;
        ~RELEASE() {
            if (keep) kept_stack.busy = false;
            else munmap(map, length);
        }
    } release{keep, map, size + page};
    if (keep) kept_stack.busy = true;
    if (started)
        pthread_join(thread, nullptr);
    else
        run(arg);
    if (r.failure) std::rethrow_exception(r.failure);
}

int window_object_count(EDIT_OBJECT_CONTEXT *ctx) {
    if (!ctx->get_object_list()) return 0;
    if (!shape_hooks.object_count || !shape_hooks.object_at) {
        note_missing_hook("the drawing window's object list");
        return 0;
    }
    return shape_hooks.object_count(ctx->get_object_list());
}
GRAPHIC_OBJECT_CORE *window_object(EDIT_OBJECT_CONTEXT *ctx, int i) {
    return shape_hooks.object_at(ctx->get_object_list(), i);
}
LINE_END_OBJECT *drawn_line_end(LINE_END_OBJECT *e) { return e && typeid(*e) != typeid(LINE_END_OBJECT) ? e : nullptr; }

void hand_on_press(EDIT_OBJECT_CONTEXT *ctx, int x, int y) {
    if (shape_hooks.build_next_object_list) shape_hooks.build_next_object_list(ctx->get_object_list(), ctx, x, y);
}

// The menu: each option calls the operation of its label on the object.
namespace {
void do_edit(void *o) {
    if (shape_hooks.install_dwin_edit_obj) shape_hooks.install_dwin_edit_obj(as_core(o));
    else note_missing_hook("the drawing window's edit mode");
}
void do_select(void *o) { as_core(o)->select_object(); }
void do_delete(void *o) { as_core(o)->delete_object(); }
void do_colour(int x, int y, void *o) { as_core(o)->change_object_colour(x, y); }
void do_properties(int x, int y, void *o) { change_shape_properties(as_core(o), x, y); }
void do_level(int x, int y, void *o) { as_core(o)->change_level(x, y); }
void do_category(int, int, void *o) { change_shape_catagory_list(as_core(o)); }
void do_add(int x, int y, void *o) { shape_add_to_group(as_core(o), x, y); }
void do_gather(int x, int y, void *o) { shape_gather_to_group(as_core(o), x, y); }
void do_distribute(int x, int y, void *o) {
    GRAPHIC_OBJECT_CORE *c = as_core(o);
    if (c->get_type() == GRAPHIC_OBJECT_LINE) get_line_object(c)->distribute_glue_points(x, y);
    else if (c->get_type() == GRAPHIC_OBJECT_ARC) get_arc_object(c)->distribute_glue_points(x, y);
    else if (c->get_type() == GRAPHIC_OBJECT_CURVE) get_curve_object(c)->distribute_glue_points(x, y);
    else note_missing_hook("distributing glue points on this kind");
}
void do_nside(int x, int y, void *o) { get_polygon_object(as_core(o))->change_polygon_nside(x, y); }

MENU_OPT *make_option(const SHAPE_MENU_OPTION &d, GRAPHIC_OBJECT_CORE *o) {
    struct XY {
        const char *label;
        void (*fn)(int, int, void *);
    };
    static const XY xy[] = {{"change colour", do_colour}, {"properties", do_properties}, {"level", do_level},
                            {"category", do_category},    {"add to group", do_add},      {"gather", do_gather},
                            {"distribute glue points", do_distribute}, {"N side", do_nside}};
    std::string label = d.label;
    if (label == "edit object") return new EXEC_FUNC(d.label, do_edit, o);
    if (label == "select object") return new EXEC_FUNC(d.label, do_select, o);
    if (label == "delete object") return new EXEC_FUNC(d.label, do_delete, o);
    for (const XY &e : xy)
        if (label == e.label) {
            if (d.kind == MENU_EXEC_FLOAT_FUNC) return new EXEC_FLOAT_FUNC(d.label, e.fn, o);
            return new EXEC_POSITIONAL_FUNC(d.label, e.fn, o);
        }
    return nullptr;
}
}  // namespace

MENU_OPT *build_shape_menu(GRAPHIC_OBJECT_CORE *o) {
    const SHAPE_KIND *k = shape_kind(o->get_type());
    const SHAPE_MENU_OPTION *opts = shape_menu_options(o->get_type());
    if (!k || !opts) return nullptr;
    MENU_OPT *made[MENU_MAX_OPTIONS];
    int n = 0;
    for (; opts[n].label && n < MENU_MAX_OPTIONS; n++) made[n] = make_option(opts[n], o);
    MENU_OPT *const *list = made;
    return new FAST_NEXT_MENU(k->menu_title, list, n);
}

int save_shape_alone(GRAPHIC_OBJECT_CORE *o, const char *path, int native, char *message, int size) {
    int failed;
    {
        WRITE_OBJECT_LIST w(path, native ? DATA_FILE_NATIVE : DATA_FILE_EXPORT, nullptr);
        if (!w.file_error()) {
            write_header(&w);
            o->save_object(&w);
        }
        // The stream is finished before its error is read.
        failed = w.finish();
    }
    if (failed && message) snprintf(message, size, "error writing to file '%s'", path);
    return failed;
}
