// The code objects' run time: object handles, the connections of a code
// object (worked out once and cached), the script variables a section
// sees, nested runs, the window's commands and the data lines of the text.
#include <cstring>
#include <string>

#include "objects/line_end.h"
#include "objects/property.h"
#include "objects/read_object_list.h"
#include "raster/clip.h"
#include "script/code_object.h"
#include "script/handles.h"
#include "script/library.h"
#include "script/qel_ini.h"
#include "settings/err_log.h"
#include "settings/ticks.h"
#include "shapes/arc.h"
#include "shapes/curve.h"
#include "shapes/kinds.h"
#include "shapes/line.h"
#include "shapes/rectangle.h"

using namespace QEL;

// A section run starts in execute_section, which takes the next stack record, fills it from the
// cache or by searching the window's object list, copies it into script variables and then
// executes the compiled section. When the run ends, RUN_SCOPE drops the record and loads the outer
// run's variables again, so a nested section can't leave its own connections behind. The stack,
// the cache, the script variables and running_window are shared by the code objects. Window
// commands, drawing, erasing and the repeat timer all end in execute_section, while the data line
// functions edit the text as plain strings.
CODE_OBJECT::EXEC_PARAM CODE_OBJECT::exec_param_stk[EXEC_PARAM_STK_LEN];
int CODE_OBJECT::exec_param_stk_ptr = 0;
CODE_OBJECT::EXEC_PARAM_CACHE_ENTRY *CODE_OBJECT::exec_param_cache = nullptr;
int CODE_OBJECT::exec_param_cache_len = 0;
int CODE_OBJECT::exec_param_cache_capacity = 0;
DWIN *CODE_OBJECT::running_window = nullptr;

// ---------------------------------------------------------------- handles

namespace {

// A missing window or hook gives a null list, which list_len counts as 0 and list_at answers with
// null, so the searches below simply find nothing.
GPH_OBJ *list_of(DWIN *w) {
    if (!w || !ddev_of_window || !shape_hooks.window_list)
        return nullptr;
    return shape_hooks.window_list(ddev_of_window(w));
}

int list_len(GPH_OBJ *g) { return g && shape_hooks.object_count ? shape_hooks.object_count(g) : 0; }

GRAPHIC_OBJECT_CORE *list_at(GPH_OBJ *g, int i) {
    return g && shape_hooks.object_at && i >= 0 && i < list_len(g) ? shape_hooks.object_at(g, i) : nullptr;
}

// Goes by the object's own device, not by running_window, so connections can be worked out before
// the run has set its window.
GPH_OBJ *window_list_of(GRAPHIC_OBJECT_CORE *o) {
    DDEV *d = o ? o->get_ddev() : nullptr;
    return d && d->dwin && shape_hooks.window_list ? shape_hooks.window_list(d) : nullptr;
}

}   // namespace

GRAPHIC_OBJECT_CORE *get_object(int handle) {
    uint32_t h = (uint32_t)handle;
    // The comparison is unsigned, so a registry id with its top bit set, which arrives here as a
    // negative int, still goes to the registry and not to the list.
    if (h > 0xffff)
        return static_cast<GRAPHIC_OBJECT_CORE *>(lookup_handle(h, HANDLE_OBJECT));
    // A position in the running window's list; none running is an empty list.
    GPH_OBJ *g = list_of(CODE_OBJECT::running_window);
    // Handle 1 is list item 0. Handle 0 becomes index -1, which list_at refuses, so asking for
    // "none" is reported as well.
    int i = handle - 1;
    GRAPHIC_OBJECT_CORE *o = list_at(g, i);
    if (!o)
        X_REPORT("invalid indx %d\n", i);
    return o;
}

int32_t get_object_handle(GRAPHIC_OBJECT_CORE *o) {
    if (!o)
        return 0;
    // An object that sits in its window's list at its id is named by its
    // position; any other (a group's member, an object of no window) by
    // reference.
    OBJ_ID id = o->get_id();
    GPH_OBJ *g = window_list_of(o);
    // The limit keeps positions within 0xffff: id 0xfffe gives handle 0xffff, whereas id 0xffff
    // would give 0x10000, which get_object looks up in the registry.
    if (g && id >= 0 && id < 0xffff && list_at(g, id) == o)
        return id + 1;
    return (int32_t)register_handle(o, HANDLE_OBJECT);
}

int32_t CODE_OBJECT::get_handle() { return get_object_handle(this); }

// ---------------------------------------------------------------- connections

namespace {

bool is_connector(GRAPHIC_OBJECT_CORE *o) {
    GRAPHIC_OBJECT_TYPE t = o->get_type();
    return t == GRAPHIC_OBJECT_LINE || t == GRAPHIC_OBJECT_CURVE || t == GRAPHIC_OBJECT_ARC;
}

// Accepts null, unlike is_connector, which reads the type at once.
bool is_code(GRAPHIC_OBJECT_CORE *o) {
    return o && (o->get_type() == GRAPHIC_OBJECT_CODE || o->get_type() == GRAPHIC_OBJECT_INST_CODE);
}

// Whether one of o's glue points lies on the outline of the frame.
bool glue_point_on_frame(GRAPHIC_OBJECT_CORE *o, RECTANGLE_OBJECT *frame) {
    // Without the glue test hook nothing counts as attached: a code object then has no owner and
    // no object has a child code object.
    if (!shape_glue.test_rectangle)
        return false;
    int n = glue_count(o);
    for (int i = 0; i < n; i++)
        if (GLUE_OBJECT *g = glue_get(o, i))
            if (shape_glue.test_rectangle(g, frame))
                return true;
    return false;
}

// The end points of a connector in document pixels.
bool connector_ends(GRAPHIC_OBJECT_CORE *c, int *x1, int *y1, int *x2, int *y2) {
    switch (c->get_type()) {
    case GRAPHIC_OBJECT_LINE: {
        LINE_OBJECT *l = get_line_object(c);
        *x1 = l->get_x1(), *y1 = l->get_y1(), *x2 = l->get_x2(), *y2 = l->get_y2();
        return true;
    }
    // Arc ends are cut to whole pixels by the casts.
    case GRAPHIC_OBJECT_ARC: {
        ARC_OBJECT *a = get_arc_object(c);
        *x1 = (int)a->get_xs(), *y1 = (int)a->get_ys(), *x2 = (int)a->get_xe(), *y2 = (int)a->get_ye();
        return true;
    }
    case GRAPHIC_OBJECT_CURVE: {
        CURVE_OBJECT *c2 = get_curve_object(c);
        *x1 = c2->get_x1(), *y1 = c2->get_y1(), *x2 = c2->get_x2(), *y2 = c2->get_y2();
        return true;
    }
    // The four outputs stay unset for other kinds, so the caller must test the result before using
    // them.
    default:
        return false;
    }
}

// The line end at the start or the end of a connector.
int line_end_type(GRAPHIC_OBJECT_CORE *c, bool at_start) {
    const PROPERTY *p = c->read_property();
    LINE_END_PROPERTY *e = p ? p->get_line_end_property() : nullptr;
    LINE_END_OBJECT *o = at_start ? LINE_END_PROPERTY::get_line_start(e) : LINE_END_PROPERTY::get_line_end(e);
    return LINE_END_OBJECT::get_line_end_type(o);
}

// The object at a point of a connector: one with a glue point there, else
// the nearest visible one within 8 pixels (ties in list order).
GRAPHIC_OBJECT_CORE *find_object(GPH_OBJ *g, GRAPHIC_OBJECT_CORE *connector, int x, int y) {
    // The glue pass doesn't ask whether an object is visible, and its first match in list order
    // wins even when another object lies nearer.
    int n = list_len(g);
    for (int i = 0; i < n; i++) {
        GRAPHIC_OBJECT_CORE *o = list_at(g, i);
        if (o && o != connector && o->find_glue_point(x, y, 0) >= 0)
            return o;
    }
    // The limit shrinks to the best distance so far and the test is strict, so a distance of
    // exactly 8 is no hit. With distances 5, 5 and 3 the first object is taken, the second refused
    // and the third taken.
    int limit = 8;
    GRAPHIC_OBJECT_CORE *best = nullptr;
    for (int i = 0; i < n; i++) {
        GRAPHIC_OBJECT_CORE *o = list_at(g, i);
        if (!o || o == connector || !o->is_visible())
            continue;
        // Rejects by bounding box before the distance is computed. The sums are 64-bit because a
        // box edge near the int range could overflow when the limit is added.
        int64_t X = x, Y = y;
        if (X < (int64_t)o->get_bx1() - limit || X > (int64_t)o->get_bx2() + limit ||
            Y < (int64_t)o->get_by1() - limit || Y > (int64_t)o->get_by2() + limit)
            continue;
        // A negative distance counts as no hit.
        int d = o->distance_to_object(x, y, limit);
        if (d >= 0 && d < limit) {
            limit = d;
            best = o;
            if (d == 0)
                break;
        }
    }
    return best;
}

// The object at the first end of a connector whose line end is of the
// wanted kind: a ball (4, 5) for the source, an arrow head (2, 3) for the
// target.
GRAPHIC_OBJECT_CORE *get_object_at_end(GPH_OBJ *g, GRAPHIC_OBJECT_CORE *c, bool source) {
    int x1, y1, x2, y2;
    if (!connector_ends(c, &x1, &y1, &x2, &y2))
        return nullptr;
    auto wanted = [source](int t) { return source ? (t == 4 || t == 5) : (t == 2 || t == 3); };
    // The start is tried first: a line with arrow heads at both ends has the object at its start
    // as target, and no source. With no wanted line end the result is null, which becomes handle
    // 0.
    if (wanted(line_end_type(c, true)))
        return find_object(g, c, x1, y1);
    if (wanted(line_end_type(c, false)))
        return find_object(g, c, x2, y2);
    return nullptr;
}

GRAPHIC_OBJECT_CORE *find_source_object(GPH_OBJ *g, GRAPHIC_OBJECT_CORE *c) { return get_object_at_end(g, c, true); }
GRAPHIC_OBJECT_CORE *find_target_object(GPH_OBJ *g, GRAPHIC_OBJECT_CORE *c) { return get_object_at_end(g, c, false); }

// get_code_object is fatal on a wrong object, so callers check with is_code first.
RECTANGLE_OBJECT *frame_of(GRAPHIC_OBJECT_CORE *code) { return get_code_object(code)->get_rectangle(); }

// The first code object of the list glued onto o by its frame outline.
GRAPHIC_OBJECT_CORE *find_child_code_object(GPH_OBJ *g, GRAPHIC_OBJECT_CORE *o) {
    if (!o)
        return nullptr;
    int n = list_len(g);
    for (int i = 0; i < n; i++) {
        GRAPHIC_OBJECT_CORE *c = list_at(g, i);
        if (is_code(c) && glue_point_on_frame(o, frame_of(c)))
            return c;
    }
    return nullptr;
}

// The counterpart of find_child_code_object: it runs the same glue test, but with this frame fixed
// and the list searched for the object that carries the glue points. The owner may be a connector
// or a node.
GRAPHIC_OBJECT_CORE *find_object_owner(GPH_OBJ *g, CODE_OBJECT *me) {
    int n = list_len(g);
    for (int i = 0; i < n; i++) {
        GRAPHIC_OBJECT_CORE *o = list_at(g, i);
        if (o && o != me && glue_point_on_frame(o, me->get_rectangle()))
            return o;
    }
    return nullptr;
}

// One flag for the whole program: after the first report, further crowded nodes stay silent.
bool connectors_warned = false;

}   // namespace

// Handles two cases. Glued to a connector, the object gets one source and one target, and
// connection_cnt stays 0. Otherwise it belongs to a node, and the arrays describe the visible
// connectors touching that node.
void CODE_OBJECT::setup_source_and_target(EXEC_PARAM *p) {
    // Zero is the "none" handle, so whatever isn't filled in below reads as no object.
    std::memset(p, 0, sizeof *p);
    p->me = get_handle();
    // Working out the connections also clears the repeat timing; run_repeat_code then does nothing
    // until a positive time-out is set again.
    repeat_interval = 0;
    timeout = 0;
    GPH_OBJ *g = window_list_of(this);
    GRAPHIC_OBJECT_CORE *owner = find_object_owner(g, this);
    if (owner && is_connector(owner)) {
        p->parent = get_object_handle(owner);
        GRAPHIC_OBJECT_CORE *s = find_source_object(g, owner), *t = find_target_object(g, owner);
        p->source_parent = get_object_handle(s);
        p->source = get_object_handle(find_child_code_object(g, s));
        p->target_parent = get_object_handle(t);
        p->target = get_object_handle(find_child_code_object(g, t));
        return;
    }
    // A code object glued to nothing is its own node, so parent and me name the same object.
    GRAPHIC_OBJECT_CORE *node = owner ? owner : this;
    p->parent = get_object_handle(node);
    int n = list_len(g), cnt = 0, more = 0;
    for (int i = 0; i < n; i++) {
        GRAPHIC_OBJECT_CORE *c = list_at(g, i);
        if (!c || c == node || !c->is_visible() || !is_connector(c) || !c->is_touched_by(node))
            continue;
        // Surplus connectors are still counted for the report: with 19 touching, 16 are stored,
        // more ends at 3 and the message says 19.
        if (cnt == MAX_CONNECTIONS) {
            more++;
            continue;
        }
        p->connector_arr[cnt] = get_object_handle(c);
        GRAPHIC_OBJECT_CORE *s = find_source_object(g, c), *t = find_target_object(g, c);
        // The node itself is blanked, so the arrays name only far ends. For a line that starts
        // with a ball on this node, source_parent is 0 and target_parent is the object at its
        // arrow head.
        if (s == node)
            s = nullptr;
        if (t == node)
            t = nullptr;
        p->source_parent_arr[cnt] = get_object_handle(s);
        p->source_arr[cnt] = get_object_handle(find_child_code_object(g, s));
        p->target_parent_arr[cnt] = get_object_handle(t);
        p->target_arr[cnt] = get_object_handle(find_child_code_object(g, t));
        cnt++;
    }
    p->connection_cnt = cnt;
    if (more && !connectors_warned) {
        connectors_warned = true;
        X_REPORT("%d connectors touch the node, only the first %d are given to its code object\n", cnt + more,
                 (int)MAX_CONNECTIONS);
    }
}

// ---------------------------------------------------------------- cache

void CODE_OBJECT::reset_exec_param_cache() { exec_param_cache_len = 0; }

int CODE_OBJECT::check_exec_param_cache(EXEC_PARAM *p) {
    // An object has at most one entry: the slot it was put in, when that
    // still holds it, is the first with its pointer.
    int first = -1;
    // The slot is only a hint, since a reset or a squeeze of the cache can leave it out of date.
    // It is checked against length and pointer before use, and the scan below takes over when it
    // fails.
    if (cache_slot >= 0 && cache_slot < exec_param_cache_len && exec_param_cache[cache_slot].object == this)
        first = cache_slot;
    for (int i = 0; first < 0 && i < exec_param_cache_len; i++)
        if (exec_param_cache[i].object == this)
            first = i;
    if (first < 0)
        return 0;
    EXEC_PARAM_CACHE_ENTRY &e = exec_param_cache[first];
    // A position handle changes when the object moves in its list, say from 5 to 4, and the stored
    // connections are then dropped. Only the object's own handle is compared, so other changes to
    // a drawing need reset_exec_param_cache.
    if (e.param.me == get_handle()) {
        *p = e.param;
        return 1;
    }
    // The entry is emptied in place, which keeps the other slots valid; cache_exec_param removes
    // the holes when the array is full.
    e.object = nullptr;
    return 0;
}

// Call only after check_exec_param_cache has returned 0: no search for an existing entry is made
// here, and a second one would break the rule of one per object.
void CODE_OBJECT::cache_exec_param(const EXEC_PARAM *p) {
    // A full cache is first squeezed, and grows only if that freed nothing. k never passes i, so
    // no entry is overwritten before it has been read.
    if (exec_param_cache_len == exec_param_cache_capacity) {
        int k = 0;
        for (int i = 0; i < exec_param_cache_len; i++)
            if (exec_param_cache[i].object) {
                exec_param_cache[k] = exec_param_cache[i];
                // The moved object is told its new slot, so its next look-up still hits directly.
                exec_param_cache[k].object->cache_slot = k;
                k++;
            }
        exec_param_cache_len = k;
        if (exec_param_cache_len == exec_param_cache_capacity) {
            // The first use allocates 128 entries, and later growth doubles that to 256, 512 and
            // so on.
            int n = exec_param_cache_capacity ? exec_param_cache_capacity * 2 : EXEC_PARAM_CACHE_LEN;
            EXEC_PARAM_CACHE_ENTRY *grown = new EXEC_PARAM_CACHE_ENTRY[n];
            for (int i = 0; i < exec_param_cache_len; i++)
                grown[i] = exec_param_cache[i];
            delete[] exec_param_cache;
            exec_param_cache = grown;
            exec_param_cache_capacity = n;
        }
    }
    cache_slot = exec_param_cache_len;
    exec_param_cache[exec_param_cache_len].object = this;
    exec_param_cache[exec_param_cache_len].param = *p;
    exec_param_cache_len++;
}

// Forgets a code object that goes away: a later object at the same address
// must not find its connections.
void forget_cached_code_object(CODE_OBJECT *o) {
    // Must run while the object still exists in the cache's view: squeezing writes cache_slot
    // through these pointers, so a leftover entry would lead it to write into freed memory.
    for (int i = 0; i < CODE_OBJECT::exec_param_cache_len; i++)
        if (CODE_OBJECT::exec_param_cache[i].object == o)
            CODE_OBJECT::exec_param_cache[i].object = nullptr;
}

// ---------------------------------------------------------------- variables

namespace {

// Names and values are paired by index, so this order must match scalars in load_qel_variables.
const char *const scalar_names[] = {"me", "parent", "source", "target", "source_parent", "target_parent",
                                    "connection_cnt"};
// Must match the order of arrays in load_qel_variables, which differs from the order of the fields
// in EXEC_PARAM.
const char *const array_names[] = {"source_arr", "target_arr", "source_parent_arr", "target_parent_arr",
                                   "connector_arr"};

// The global variables are looked up by name once: every run sets them,
// and a drawing redraw runs a section per code object.  A slot stays good
// while the table still holds the same symbol at the same place (a name
// given to a procedure later replaces its symbol in place).
struct VARIABLE_SLOT {
    int index = -1;
    SYMBOL *symbol = nullptr;
};

VARIABLE *connection_variable(const char *name, VARIABLE_SLOT &slot, bool create) {
    // Both the index and the pointer are compared, so a table that has shrunk or been refilled
    // leads to a fresh look-up by name.
    if (slot.symbol && slot.index < symbol_table.get_len() && symbol_table.get(slot.index) == slot.symbol)
        return get_variable(slot.symbol);
    SYMBOL *s = find_symbol(name);
    if (!s && create)
        s = get_variable(name);
    slot = VARIABLE_SLOT();
    for (int i = symbol_table.get_len() - 1; s && i >= 0; i--)
        if (symbol_table.get(i) == s) {
            slot.index = i;
            slot.symbol = s;
            break;
        }
    return get_variable(s);
}

VARIABLE_SLOT scalar_slots[7], array_slots[5];

}   // namespace

void CODE_OBJECT::load_qel_variables(const EXEC_PARAM *p) {
    init();
    const int32_t scalars[] = {p->me, p->parent, p->source, p->target, p->source_parent, p->target_parent,
                               p->connection_cnt};
    for (int i = 0; i < 7; i++)
        *connection_variable(scalar_names[i], scalar_slots[i], true) = VALUE((long)scalars[i]);
    // With no connections the arrays are left untouched and may hold values of an earlier run, so
    // a script must go by connection_cnt. It also needs to declare the arrays only once there are
    // connections.
    if (p->connection_cnt <= 0)
        return;
    const int32_t *arrays[] = {p->source_arr, p->target_arr, p->source_parent_arr, p->target_parent_arr,
                               p->connector_arr};
    for (int a = 0; a < 5; a++) {
        VARIABLE *v = connection_variable(array_names[a], array_slots[a], false);
        // Type and size are checked before the first store into an array. Scalars are created on
        // demand, but the arrays must come from the script.
        if (v->get_value_type() != ARRAY_VALUE || v->get_array().get_element_cnt() < p->connection_cnt)
            QEL_FAIL("variable '%s' must be an array of at least %d elements\n", array_names[a],
                     (int)p->connection_cnt);
        for (int i = 0; i < p->connection_cnt; i++)
            v->get_array_element(i)->store(VALUE((long)arrays[a][i]));
    }
}

// ---------------------------------------------------------------- running

namespace {

// Puts the run stack, the running window and the outer run's variables
// back however the run ends.
class RUN_SCOPE {
  public:
    RUN_SCOPE() : window(CODE_OBJECT::running_window) { ++CODE_OBJECT::exec_param_stk_ptr; }
    // The pointer is lowered before the reload, so the record loaded is the outer run's. A script
    // error is swallowed because an exception leaving a destructor would end the program.
    ~RUN_SCOPE() {
        CODE_OBJECT::running_window = window;
        --CODE_OBJECT::exec_param_stk_ptr;
        if (CODE_OBJECT::exec_param_stk_ptr > 0) {
            SCRIPT_GUARD guard;
            try {
                CODE_OBJECT::load_qel_variables(&CODE_OBJECT::exec_param_stk[CODE_OBJECT::exec_param_stk_ptr]);
            } catch (const SCRIPT_ERROR &) {
            }
        }
    }
    RUN_SCOPE(const RUN_SCOPE &) = delete;
    RUN_SCOPE &operator=(const RUN_SCOPE &) = delete;

  private:
    DWIN *window;
};

}   // namespace

void CODE_OBJECT::execute_section(char const *name) { execute_section(table.ref()->find(name)); }

void CODE_OBJECT::execute_section(int index) {
    if (index == -1)
        return;
    // The pointer is raised before use, so records 1 to 15 serve: fifteen runs can nest and the
    // sixteenth is refused.
    if (exec_param_stk_ptr >= EXEC_PARAM_STK_LEN - 1) {
        X_REPORT("exec_param_stk_ptr overflow\n");
        return;
    }
    X_CODE_SECTION_TABLE *t = table.ref();
    if (index < 0 || index >= t->get_len())
        return;
    // The table body stays alive for the run, whatever the section does to
    // this object.
    CODE_SECTION_TABLE keep(table);
    DWIN *window = get_ddev() ? get_ddev()->dwin : nullptr;
    // Built before the record is filled, so each return below also restores the outer run.
    RUN_SCOPE scope;
    EXEC_PARAM *p = &exec_param_stk[exec_param_stk_ptr];
    if (!check_exec_param_cache(p)) {
        setup_source_and_target(p);
        cache_exec_param(p);
    }
    {
        SCRIPT_GUARD guard;
        try {
            // If the variables can't be loaded, the run ends here, before the section could act on
            // another object's connections.
            load_qel_variables(p);
        } catch (const SCRIPT_ERROR &) {
            return;
        }
    }
    CODE_SECTION *s = keep.ref()->get_section(index);
    const char *document =
        window && code_object_window_hooks.document_name ? code_object_window_hooks.document_name(window) : nullptr;
    // A section is compiled at its first run and the result kept with it. A failed compile stores
    // nothing, so the next run tries again.
    STATEMENT *code = s->get_compiled_code();
    if (!code) {
        DOCUMENT_TEXT_SCOPE document_text("section", keep.ref()->get_name(index), document);
        code = compile_code(s->get_code() ? s->get_code() : "");
        if (!code)
            return;
        s->set_compiled_code(code);
    }
    // From here on, position handles in the section are resolved in this object's window;
    // RUN_SCOPE puts the previous window back.
    running_window = window;
    // The section may discard its own compiled code (an edit of its table):
    // the statement is kept until the run ends.
    s->hold_compiled_code();
    {
        DOCUMENT_TEXT_SCOPE document_text("section", keep.ref()->get_name(index), document);
        execute_code(code);
    }
    s->release_compiled_code();
}

// A null or unknown command does nothing.
void CODE_OBJECT::execute_object(char *command) {
    if (!command)
        return;
    if (!std::strcmp(command, "generate"))
        generate_code();
    else if (!std::strcmp(command, "run"))
        run_code();
    else if (!std::strcmp(command, "run_repeat"))
        run_repeat_code();
    else if (!std::strcmp(command, "copy"))
        execute_section("copy");
}

void CODE_OBJECT::run_code() {
    repeat_tick_counter = -1;
    // The returned ticks are dropped: the call sets the starting point for run_repeat_code. As it
    // comes before the section, the time "run" takes counts towards the first interval.
    get_ticks_since_last_call(repeat_tick_counter);
    execute_section("run");
}

// With time-out 30 and interval 100, 10 ticks leave 20 and give false. Another 25 leave -5, so the
// section is due and the time-out becomes 95: the 5 late ticks come off the next wait.
bool CODE_OBJECT::take_repeat_ticks(long elapsed) {
    int64_t left = (int64_t)timeout - elapsed;
    if (left > 0) {
        timeout = (int32_t)left;
        return false;
    }
    left += repeat_interval;
    // Clamped before narrowing, as the 64-bit difference may not fit. With interval 0 the result
    // is zero or less, so run_repeat_code stops after this one run.
    timeout = (int32_t)(left < INT32_MIN ? INT32_MIN : (left > INT32_MAX ? INT32_MAX : left));
    return true;
}

void CODE_OBJECT::run_repeat_code() {
    if (timeout <= 0)
        return;
    // The time-out is renewed before the section runs, so a value the section sets itself is the
    // one that stays.
    if (take_repeat_ticks(get_ticks_since_last_call(repeat_tick_counter)))
        execute_section("run_repeat");
}

// A "draw" section replaces the box's own drawing entirely; without one the text box draws itself.
void CODE_OBJECT::draw() {
    int i = table.ref()->find("draw");
    if (i >= 0)
        execute_section(i);
    else
        TEXTBOX_OBJECT::draw_object(15);
}

void CODE_OBJECT::erase() {
    int i = table.ref()->find("erase");
    if (i >= 0)
        execute_section(i);
    else
        TEXTBOX_OBJECT::erase_object(0);
}

// ---------------------------------------------------------------- data lines

int CODE_OBJECT::find_data(const char *text, const char *key) {
    if (!text || !key)
        return -1;
    size_t k = std::strlen(key);
    int line = 0;
    for (const char *p = text;; line++) {
        // p[k] is read only after k characters matched, so it never lies past the terminator. The
        // key must reach right up to the "=": for the line "speed=12", "speed" matches and "spe"
        // doesn't.
        if (!std::strncmp(p, key, k) && p[k] == '=')
            return line;
        const char *nl = std::strchr(p, '\n');
        if (!nl)
            return -1;
        p = nl + 1;
    }
}

std::string CODE_OBJECT::get_data(const char *text, int line) {
    if (!text || line < 0)
        return "";
    const char *p = text;
    for (int i = 0; i < line; i++) {
        const char *nl = std::strchr(p, '\n');
        if (!nl)
            return "";
        p = nl + 1;
    }
    const char *nl = std::strchr(p, '\n');
    if (!nl && !*p && line > 0)
        return "";
    return nl ? std::string(p, nl - p) : std::string(p);
}

std::string CODE_OBJECT::set_data(const char *text, int line, const char *new_line) {
    std::string t = text ? text : "", n = new_line ? new_line : "";
    // -1 is also find_data's "not found", which is how set_keyed_data adds a new key. The newline
    // goes in only where needed: "a=1" plus "b=2" gives "a=1\nb=2", and an empty text gets no
    // blank first line.
    if (line == -1) {
        if (!t.empty() && t.back() != '\n')
            t += '\n';
        return t + n;
    }
    if (line < 0)
        line = 0;
    size_t start = 0;
    for (int i = 0; i < line; i++) {
        size_t nl = t.find('\n', start);
        if (nl == std::string::npos) {
            // Past the last line: pad with empty lines up to it.
            t += std::string(line - i, '\n');
            return t + n;
        }
        start = nl + 1;
    }
    size_t end = t.find('\n', start);
    if (end == std::string::npos)
        end = t.size();
    return t.substr(0, start) + n + t.substr(end);
}

const char *CODE_OBJECT::get_data(int line) {
    // One buffer serves all code objects: the returned pointer holds only until the next call, so
    // a caller that needs the text longer must copy it.
    static std::string buffer;
    buffer = get_data(get_text(), line);
    return buffer.c_str();
}

void CODE_OBJECT::set_data(int line, char const *text) {
    std::string t = set_data(get_text(), line, text);
    DWIN *w = get_ddev() ? get_ddev()->dwin : nullptr;
    if (!w) {
        set_text(t.c_str());
        return;
    }
    // Each branch pushes exactly one clip region, matching the single pop at the end.
    if (code_object_window_hooks.push_clip_region)
        code_object_window_hooks.push_clip_region(w);
    else
        push_clip_region(0, 0, -1, -1);
    // Erasing must come before set_text, while the object still holds the text that is on screen.
    dwin_erase_safe();
    set_text(t.c_str());
    dwin_draw_safe();
    pop_clip_region();
}

const char *CODE_OBJECT::get_keyed_data(char const *key) {
    static std::string buffer;
    int i = find_data(get_text(), key);
    if (i < 0)
        return "";
    // Cuts off the key and the "=": for "speed=12" the first 6 characters go and "12" remains. A
    // null key never gets here, because find_data answers it with -1. An absent key and an empty
    // value both give "".
    buffer = get_data(get_text(), i).substr(std::strlen(key) + 1);
    return buffer.c_str();
}

void CODE_OBJECT::set_keyed_data(char const *key, char const *value) {
    std::string line = std::string(key ? key : "") + "=" + (value ? value : "");
    // An existing key has its line replaced where it stands; a new one is appended as the last
    // line.
    set_data(find_data(get_text(), key), line.c_str());
}
