// Zones, zone layers, the layer stack and the destroyed-zone queue.
#include "toolkit/zone.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "settings/err_log.h"

// Finds the zone under a screen point, calls its handlers for mouse events and frees zones in two
// stages. get_zone() searches the layer stack from the top, and a mouse record keeps its zone as a
// handle. set_current_event() must name the event and the record before invoke_func() dispatches
// to plain functions or to member functions of the zone's context. destroy_zone() only marks and
// queues a zone, so a handler may destroy its own; purge_destroyed_zones() later takes it out of
// the stacked layers and deletes it.
void dummy_func(MOUSE *, MOUSE *) {}
void dummy_func(MOUSE *) {}

// ---------------------------------------------------------------------------
// Zone handles: the MOUSE record keeps its zone as a 32-bit handle.  The low
// 20 bits are a slot index + 1, the next 11 bits a generation that changes
// whenever the slot is reused, so a stale handle never finds another zone.

namespace {
// Slot 4 in generation 3 gives (3 << 20) | 5 = 3145733. Both fields together fill 31 bits, so a
// handle is never negative, and the index is stored plus one so that 0 can mean no zone.
constexpr int kIndexBits = 20;
constexpr uint32_t kIndexMask = (1u << kIndexBits) - 1;
constexpr uint32_t kGenMask = 0x7ff;

struct HANDLE_SLOT {
    ZONE *zone;
    uint32_t gen;
};

// A function-local static, because placeholder_zone takes its handle while static objects are
// still being constructed. The table is built on first use and, being finished before that zone,
// outlives it at exit.
std::vector<HANDLE_SLOT> &handle_slots() {
    static std::vector<HANDLE_SLOT> slots;
    return slots;
}
std::vector<uint32_t> &free_slots() {
    static std::vector<uint32_t> slots;
    return slots;
}

// Whether the refusal of a handle has been reported since the table was
// last full.
bool handles_full_reported = false;

// A zone the table has no room for gets handle 0, which no mouse record can
// name: it is drawn and hit as usual but receives no mouse events.
int32_t alloc_handle(ZONE *z) {
    auto &slots = handle_slots();
    auto &fr = free_slots();
    uint32_t idx;
    // Freed slots go first, the latest one foremost, so the table grows only when no slot is free.
    if (!fr.empty()) {
        idx = fr.back();
        fr.pop_back();
    } else {
        // An index plus one must still fit 20 bits: 1048575 slots use the indexes 0 to 1048574.
        if (slots.size() >= kIndexMask) {
            if (!handles_full_reported)
                X_REPORT("could not allocate zone handle, %zu zones exist\n", slots.size());
            handles_full_reported = true;
            return 0;
        }
        idx = (uint32_t)slots.size();
        slots.push_back({nullptr, 0});
    }
    slots[idx].zone = z;
    return (int32_t)(((slots[idx].gen & kGenMask) << kIndexBits) | (idx + 1));
}

void free_handle(int32_t h) {
    uint32_t idx = ((uint32_t)h & kIndexMask);
    // A zone that was given handle 0 owns no slot.
    if (idx == 0)
        return;
    idx -= 1;
    auto &slots = handle_slots();
    if (idx >= slots.size())
        return;
    slots[idx].zone = nullptr;
    // The generation moves on at release, not at reuse, so handles given out for this slot stop
    // matching at once. After 2047 it returns to 0.
    slots[idx].gen = (slots[idx].gen + 1) & kGenMask;
    free_slots().push_back(idx);
    // There is room again, so the next time the table fills gets its own report.
    handles_full_reported = false;
}
}  // namespace

int32_t zone_to_handle(const ZONE *z) { return z ? z->get_handle() : 0; }

// Gives null for handle 0, for an index beyond the table and for an outdated generation. A mouse
// record can therefore outlive its zone without yielding a dangling pointer.
ZONE *handle_to_zone(int32_t h) {
    uint32_t idx = ((uint32_t)h & kIndexMask);
    if (idx == 0)
        return nullptr;
    idx -= 1;
    auto &slots = handle_slots();
    if (idx >= slots.size())
        return nullptr;
    if (((slots[idx].gen & kGenMask) << kIndexBits | (idx + 1)) != (uint32_t)h)
        return nullptr;
    return slots[idx].zone;
}

ZONE *get_mouse_zone(const MOUSE *m) { return m ? handle_to_zone(m->zone) : nullptr; }
void set_mouse_zone(MOUSE *m, ZONE *z) { m->zone = zone_to_handle(z); }

// ---------------------------------------------------------------------------
// The zone member table.

namespace {
// Indexed by event number, which counts from 1, so the order must match ZONE_EVENT.
const char *const kEventNames[ZE_COUNT + 1] = {
    nullptr,
    "zone_activated",
    "zone_deactivated",
    "left_button_pressed",
    "left_button_released",
    "left_button_down",
    "left_button_up",
    "left_button_2click",
    "left_button_3click",
    "right_button_pressed",
    "right_button_released",
    "right_button_down",
    "right_button_up",
    "right_button_2click",
    "right_button_3click",
    "middle_button_pressed",
    "middle_button_released",
    "middle_button_down",
    "middle_button_up",
    "middle_button_2click",
    "middle_button_3click",
    "draw_mouse_ptr",
    "erase_mouse_ptr",
    "mouse_moved_while_left_button_down",
    "mouse_moved_while_left_button_up",
    "mouse_moved_while_right_button_down",
    "mouse_moved_while_right_button_up",
    "mouse_moved_while_middle_button_down",
    "mouse_moved_while_middle_button_up",
    "mouse_moved",
    "char_received",
};

struct MEMBER_TABLE {
    char names[ZM_COUNT][48];
    int obj_alt[ZM_COUNT];

    MEMBER_TABLE() {
        static const char *const data[] = {"global_id", "local_id", "x1",    "y1",     "x2",
                                           "y2",        "active_func", "param", "context"};
        for (int i = 0; i < ZM_COUNT; i++) {
            names[i][0] = 0;
            obj_alt[i] = -1;
        }
        // Needs these nine members to be numbered consecutively from ZM_GLOBAL_ID in the order of
        // data.
        for (int i = 0; i < 9; i++)
            snprintf(names[ZM_GLOBAL_ID + i], sizeof names[0], "%s", data[i]);
        // Event k gets two members: k = 1 gives zone_activated and obj_zone_activated, and obj_alt
        // leads from the first to the second. The longest prefixed name has 40 characters, which
        // fits the 48.
        for (int k = 1; k <= ZE_COUNT; k++) {
            snprintf(names[ZM_PLAIN_BASE + k], sizeof names[0], "%s", kEventNames[k]);
            snprintf(names[ZM_OBJ_BASE + k], sizeof names[0], "obj_%s", kEventNames[k]);
            obj_alt[ZM_PLAIN_BASE + k] = ZM_OBJ_BASE + k;
        }
        snprintf(names[ZM_MOUSE], sizeof names[0], "mouse");
        snprintf(names[ZM_CHAR_RECEIVED_PARAM], sizeof names[0], "char_received_param");
    }
};

const MEMBER_TABLE &member_table() {
    static const MEMBER_TABLE table;
    return table;
}
}  // namespace

void ZONE::gen_zone_member_lookup_table() { (void)member_table(); }

int zone_member_lookup(const char *name) {
    if (!name)
        return -1;
    const MEMBER_TABLE &t = member_table();
    for (int i = 1; i < ZM_COUNT; i++)
        if (strcmp(t.names[i], name) == 0)
            return i;
    return -1;
}

const char *zone_member_name(int member) {
    if (member <= 0 || member >= ZM_COUNT)
        return "<<UNDEFINED ZONE MEMBER>>";
    return member_table().names[member];
}

// Maps a plain handler's number to that of its object counterpart. Other members, object handlers
// included, give -1.
int zone_member_obj_alt(int member) {
    if (member <= 0 || member >= ZM_COUNT)
        return -1;
    return member_table().obj_alt[member];
}

// ---------------------------------------------------------------------------
// ZONE

// The layer stack.  Position 0 is never used; the stack grows as needed.
static std::vector<ZONE_ARR *> &layer_stk() {
    // The null entry fills position 0, so a layer's position is its index and the layer count is
    // size() - 1.
    static std::vector<ZONE_ARR *> stk(1, nullptr);
    return stk;
}

// The zone whose handler invoke_func() is running; null between dispatches.
ZONE *ZONE::launch_zone = nullptr;
int ZONE::launch_zone_destroyed = 0;
int ZONE::current_event = 0;
MOUSE *ZONE::current_mouse = nullptr;
fifo_struct *ZONE::destroyed_zone_fifo = nullptr;
// Takes the place, in the current mouse record, of a zone destroyed during its own dispatch.
// destroy_zone() ignores it, so it never enters the queue.
ZONE ZONE::placeholder_zone;

namespace {
// The member table exists from start-up on, like the placeholder zone.
struct MEMBER_TABLE_INIT {
    MEMBER_TABLE_INIT() { ZONE::gen_zone_member_lookup_table(); }
} member_table_init;
}  // namespace

static bool is_pointer_kind(int kind) { return kind == ZE_DRAW_MOUSE_PTR || kind == ZE_ERASE_MOUSE_PTR; }

void ZONE::init_members() {
    global_id = 0;
    local_id = 0;
    x1 = y1 = x2 = y2 = 0;
    active_func = 0;
    param = nullptr;
    context = nullptr;
    // Each slot holds something callable, so dispatch needs no null test; a handler counts as
    // undefined when it equals the dummy.
    for (int k = 0; k <= ZE_COUNT; k++) {
        plain[k] = dummy_func;
        obj[k] = &TASK::dummy_func;
    }
    draw_ptr = dummy_func;
    erase_ptr = dummy_func;
    // These start as the hand and not as the dummy, so a zone with a context has a pointer image
    // without setting one.
    obj_draw_ptr = &TASK::draw_hand_mouse_ptr;
    obj_erase_ptr = &TASK::erase_hand_mouse_ptr;
    mouse = nullptr;
    char_received_param = nullptr;
    destroyed = 0;
}

ZONE::ZONE() {
    init_members();
    handle = alloc_handle(this);
}

// The copy gets its own handle and is not marked destroyed, whatever the state of the source.
// Context and param are assigned directly, without the setters' checks. A null source gives a
// default zone.
ZONE::ZONE(ZONE *from) {
    init_members();
    if (from) {
        global_id = from->global_id;
        local_id = from->local_id;
        x1 = from->x1;
        y1 = from->y1;
        x2 = from->x2;
        y2 = from->y2;
        active_func = from->active_func;
        param = from->param;
        context = from->context;
        copy_all_mouse_events(from);  // slot 0 (no event) is never set
        mouse = from->mouse;
        char_received_param = from->char_received_param;
    }
    handle = alloc_handle(this);
}

ZONE::ZONE(std::initializer_list<ZONE_INIT> list) {
    init_members();
    handle = alloc_handle(this);
    for (const ZONE_INIT &item : list) {
        if (item.tag == ZM_END)
            break;
        apply(item);
    }
}

// The array carries no length, so ZM_END must close it. A null list is accepted and sets nothing.
ZONE::ZONE(const ZONE_INIT *list) {
    init_members();
    handle = alloc_handle(this);
    for (; list && list->tag != ZM_END; list++)
        apply(*list);
}

ZONE::~ZONE() { free_handle(handle); }

void ZONE::apply(const ZONE_INIT &item) {
    int tag = item.tag;
    switch (tag) {
    case ZM_GLOBAL_ID: set_global_id((int)item.ival); return;
    case ZM_LOCAL_ID: set_local_id((int)item.ival); return;
    case ZM_X1: x1 = (int32_t)item.ival; return;
    case ZM_Y1: y1 = (int32_t)item.ival; return;
    case ZM_X2: x2 = (int32_t)item.ival; return;
    case ZM_Y2: y2 = (int32_t)item.ival; return;
    case ZM_ACTIVE_FUNC: active_func = (int32_t)item.ival; return;
    // Context and param go through their setters, which refuse a zone that would have both.
    case ZM_PARAM: set_param(item.pval); return;
    case ZM_CONTEXT: set_context(item.task); return;
    case ZM_MOUSE: mouse = (MOUSE *)item.pval; return;
    case ZM_CHAR_RECEIVED_PARAM: char_received_param = item.pval; return;
    default: break;
    }
    if (tag > ZM_PLAIN_BASE && tag <= ZM_PLAIN_BASE + ZE_COUNT) {
        int kind = tag - ZM_PLAIN_BASE;
        // The cast picks the one-argument dummy_func; the overloaded name alone has no single type
        // inside a conditional expression.
        if (kind == ZE_DRAW_MOUSE_PTR)
            set_draw_mouse_ptr(item.ptr_func ? item.ptr_func : (ZONE_PTR_FUNC)dummy_func);
        else if (kind == ZE_ERASE_MOUSE_PTR)
            set_erase_mouse_ptr(item.ptr_func ? item.ptr_func : (ZONE_PTR_FUNC)dummy_func);
        else
            set_func((ZONE_EVENT)kind, item.func ? item.func : (ZONE_FUNC)dummy_func);
        return;
    }
    if (tag > ZM_OBJ_BASE && tag <= ZM_OBJ_BASE + ZE_COUNT) {
        int kind = tag - ZM_OBJ_BASE;
        if (kind == ZE_DRAW_MOUSE_PTR)
            set_obj_draw_mouse_ptr(item.obj_ptr_func);
        else if (kind == ZE_ERASE_MOUSE_PTR)
            set_obj_erase_mouse_ptr(item.obj_ptr_func);
        else
            set_obj_func((ZONE_EVENT)kind, item.obj_func);
        return;
    }
    X_FATAL("invalid tag %d\n", tag);
}

// A receiver is accepted only while the zone has neither a param nor plain handlers. Null clears
// the context without these checks.
void ZONE::set_context(TASK *receiver) {
    if (receiver) {
        if (param)
            X_FATAL("invalid zone object use\n");
        if (zone_events_defined())
            X_FATAL("inconsistant use of zone\n");
    }
    context = receiver;
}

void ZONE::set_param(void *p) {
    if (p) {
        if (context)
            X_FATAL("invalid zone non-object use\n");
        if (obj_zone_events_defined())
            X_FATAL("inconsistant use of zone\n");
    }
    param = p;
}

// Pointer handlers have another signature and their own fields, so the indexed setters and getters
// refuse their kinds as well as numbers outside 1 to ZE_COUNT.
static void check_kind(int kind) {
    if (kind < 1 || kind > ZE_COUNT || is_pointer_kind(kind))
        X_FATAL("error 1\n");
}

// Null puts the dummy back, which makes the event undefined again. No context is needed yet, so
// handlers can be set before the receiver.
void ZONE::set_obj_func(ZONE_EVENT kind, TASK_MOUSE_FUNC f) {
    check_kind(kind);
    if (param)
        X_FATAL("invalid zone object use\n");
    obj[kind] = f ? f : (TASK_MOUSE_FUNC)&TASK::dummy_func;
}

TASK_MOUSE_FUNC ZONE::get_obj_func(ZONE_EVENT kind) const {
    check_kind(kind);
    return obj[kind];
}

void ZONE::set_obj_draw_mouse_ptr(TASK_PTR_FUNC f) {
    if (param)
        X_FATAL("invalid zone object use\n");
    obj_draw_ptr = f ? f : (TASK_PTR_FUNC)&TASK::dummy_func;
}

void ZONE::set_obj_erase_mouse_ptr(TASK_PTR_FUNC f) {
    if (param)
        X_FATAL("invalid zone object use\n");
    obj_erase_ptr = f ? f : (TASK_PTR_FUNC)&TASK::dummy_func;
}

// The parameter field is shared with set_char_received(), so the last call of either decides its
// value.
void ZONE::set_obj_char_received(TASK_MOUSE_FUNC f, void *p) {
    set_obj_func(ZE_CHAR_RECEIVED, f);
    char_received_param = p;
}

void ZONE::set_func(ZONE_EVENT kind, ZONE_FUNC f) {
    check_kind(kind);
    if (context)
        X_FATAL("invalid zone non-object use\n");
    plain[kind] = f ? f : (ZONE_FUNC)dummy_func;
}

ZONE_FUNC ZONE::get_func(ZONE_EVENT kind) const {
    check_kind(kind);
    return plain[kind];
}

void ZONE::set_draw_mouse_ptr(ZONE_PTR_FUNC f) {
    if (context)
        X_FATAL("invalid zone non-object use\n");
    draw_ptr = f ? f : (ZONE_PTR_FUNC)dummy_func;
}

void ZONE::set_erase_mouse_ptr(ZONE_PTR_FUNC f) {
    if (context)
        X_FATAL("invalid zone non-object use\n");
    erase_ptr = f ? f : (ZONE_PTR_FUNC)dummy_func;
}

void ZONE::set_char_received(ZONE_FUNC f, void *p) {
    set_func(ZE_CHAR_RECEIVED, f);
    char_received_param = p;
}

int ZONE::zone_events_defined() const {
    for (int k = 1; k <= ZE_COUNT; k++)
        if (!is_pointer_kind(k) && plain[k] != (ZONE_FUNC)dummy_func)
            return 1;
    return draw_ptr != (ZONE_PTR_FUNC)dummy_func || erase_ptr != (ZONE_PTR_FUNC)dummy_func;
}

// The object pointer handlers are left out because they start as the hand: counting them would
// make a new zone look used, and set_param() would refuse it.
int ZONE::obj_zone_events_defined() const {
    for (int k = 1; k <= ZE_COUNT; k++)
        if (!is_pointer_kind(k) && obj[k] != (TASK_MOUSE_FUNC)&TASK::dummy_func)
            return 1;
    return 0;
}

// Empties the button handlers and the moved-while-button handlers of both sets. Activation,
// pointer, mouse_moved and char_received handlers stay, as do context and param.
void ZONE::reset_all_mouse_events() {
    for (int k = ZE_LEFT_BUTTON_PRESSED; k <= ZE_MIDDLE_BUTTON_3CLICK; k++) {
        plain[k] = dummy_func;
        obj[k] = &TASK::dummy_func;
    }
    for (int k = ZE_MOUSE_MOVED_WHILE_LEFT_BUTTON_DOWN; k <= ZE_MOUSE_MOVED_WHILE_MIDDLE_BUTTON_UP; k++) {
        plain[k] = dummy_func;
        obj[k] = &TASK::dummy_func;
    }
}

// Takes both sets and the pointer handlers, but not context, param or char_received_param; the
// copying constructor carries those over itself.
void ZONE::copy_all_mouse_events(ZONE *from) {
    if (!from)
        return;
    for (int k = 1; k <= ZE_COUNT; k++) {
        plain[k] = from->plain[k];
        obj[k] = from->obj[k];
    }
    draw_ptr = from->draw_ptr;
    erase_ptr = from->erase_ptr;
    obj_draw_ptr = from->obj_draw_ptr;
    obj_erase_ptr = from->obj_erase_ptr;
}

// With a context only the member function is called, without invoke_func()'s fallback to the plain
// one. The dispatch state is left alone, so a handler can activate another zone while its own
// dispatch goes on.
void ZONE::invoke_zone_activated(MOUSE *current, MOUSE *previous) {
    if (context) {
        if (param)
            X_FATAL("invalid zone object use\n");
        (context->*obj[ZE_ZONE_ACTIVATED])(current, previous);
    } else {
        plain[ZE_ZONE_ACTIVATED](current, previous);
    }
}

void ZONE::invoke_zone_deactivated(MOUSE *current, MOUSE *previous) {
    if (context) {
        if (param)
            X_FATAL("invalid zone object use\n");
        (context->*obj[ZE_ZONE_DEACTIVATED])(current, previous);
    } else {
        plain[ZE_ZONE_DEACTIVATED](current, previous);
    }
}

// ---------------------------------------------------------------------------
// Dispatch

void ZONE::set_current_event(int kind, MOUSE *record) {
    current_event = kind;
    current_mouse = record;
}

// The target comes from the handle in current_mouse, not from this, so set_current_event() has to
// run first. The two arguments are only passed on to the handler.
void ZONE::invoke_func(MOUSE *current, MOUSE *previous) {
    launch_zone_destroyed = 0;
    ZONE *z = get_mouse_zone(current_mouse);
    launch_zone = z;
    // A record without a zone, or whose zone has been deleted, drops the event here.
    if (!z)
        return;
    const int kind = current_event;
    if (kind < 1 || kind > ZE_COUNT || zone_member_obj_alt(ZM_PLAIN_BASE + kind) < 0)
        X_FATAL("error 1\n");
    if (kind == ZE_DRAW_MOUSE_PTR || kind == ZE_ERASE_MOUSE_PTR) {
        // Pointer handlers take the one record they draw or erase with.
        MOUSE *rec = current_mouse;
        TASK_PTR_FUNC of = kind == ZE_DRAW_MOUSE_PTR ? z->obj_draw_ptr : z->obj_erase_ptr;
        ZONE_PTR_FUNC pf = kind == ZE_DRAW_MOUSE_PTR ? z->draw_ptr : z->erase_ptr;
        // The member function comes first if there is a receiver; a dummy gives way to the plain
        // function, which does nothing unless set.
        if (z->context && of != (TASK_PTR_FUNC)&TASK::dummy_func)
            (z->context->*of)(rec);
        else
            pf(rec);
    } else if (z->context && z->obj[kind] != (TASK_MOUSE_FUNC)&TASK::dummy_func) {
        (z->context->*(z->obj[kind]))(current, previous);
    } else {
        z->plain[kind](current, previous);
    }
    // The rest of the turn calls nothing of a destroyed zone.  A handler that
    // destroyed its zone may have handed the pointer over to the zone now
    // under it (a menu leaf closing its menus): that zone was activated
    // already and the pump goes on from it, so the next turn does not
    // activate it a second time.
    if (current_mouse) {
        // Looked up afresh, since the handler may have changed the record; z is not used after the
        // call.
        ZONE *now = get_mouse_zone(current_mouse);
        if (now && now->is_destroyed())
            set_mouse_zone(current_mouse, &placeholder_zone);
    }
    launch_zone = nullptr;
}

// Makes the same choice as invoke_func(), so nonzero means a dispatch would reach a handler other
// than the dummy. With a context, the default hand counts as defined.
int ZONE::chk_if_defined(MOUSE *record, int kind) {
    if (kind < 1 || kind > ZE_COUNT)
        X_FATAL("error 1\n");
    ZONE *z = get_mouse_zone(record);
    if (!z)
        return 0;
    if (kind == ZE_DRAW_MOUSE_PTR)
        return (z->context && z->obj_draw_ptr != (TASK_PTR_FUNC)&TASK::dummy_func) ||
               z->draw_ptr != (ZONE_PTR_FUNC)dummy_func;
    if (kind == ZE_ERASE_MOUSE_PTR)
        return (z->context && z->obj_erase_ptr != (TASK_PTR_FUNC)&TASK::dummy_func) ||
               z->erase_ptr != (ZONE_PTR_FUNC)dummy_func;
    if (z->context && z->obj[kind] != (TASK_MOUSE_FUNC)&TASK::dummy_func)
        return 1;
    return z->plain[kind] != (ZONE_FUNC)dummy_func;
}

// ---------------------------------------------------------------------------
// The destroyed-zone queue.  It starts with 64 slots and doubles whenever a
// turn destroys more zones than it can hold.

fifo_struct *create_fifo(int n) {
    // One slot stays free to tell a full ring from an empty one, so n slots hold n - 1 entries and
    // a single slot could hold none.
    if (n < 2)
        n = 2;
    fifo_struct *f = (fifo_struct *)malloc(sizeof(fifo_struct));
    if (!f) {
        report("could not allocate %d bytes for fifo\n", (int)sizeof(fifo_struct));
        exit(1);
    }
    f->fifo = (unsigned long *)calloc((size_t)n, sizeof(unsigned long));
    if (!f->fifo) {
        report("could not allocate %d bytes for fifo\n", (int)(n * sizeof(unsigned long)));
        exit(1);
    }
    f->wr_indx = 0;
    f->rd_indx = 0;
    f->size = n;
    return f;
}

void delete_fifo(fifo_struct *f) {
    if (f) {
        free(f->fifo);
        free(f);
    }
}

int fifo_empty(fifo_struct *f) { return f->wr_indx == f->rd_indx ? -1 : 0; }

// Full means that the write index, moved on by one, would meet the read index. With size 64,
// wr_indx 63 and rd_indx 0, next wraps to 0 and the result is -1.
int fifo_full(fifo_struct *f) {
    int next = f->wr_indx + 1;
    if (next >= f->size)
        next = 0;
    return next == f->rd_indx ? -1 : 0;
}

// The -1 for an empty ring could also be a stored value, so callers test fifo_empty() first.
long fifo_read(fifo_struct *f) {
    if (fifo_empty(f))
        return -1;
    long v = (long)f->fifo[f->rd_indx];
    if (++f->rd_indx >= f->size)
        f->rd_indx = 0;
    return v;
}

int fifo_write(fifo_struct *f, unsigned long v) {
    if (fifo_full(f))
        return -1;
    f->fifo[f->wr_indx] = v;
    if (++f->wr_indx >= f->size)
        f->wr_indx = 0;
    return 0;
}

// A fifo with twice the room holding the same entries in the same order.
static fifo_struct *grow_fifo(fifo_struct *old) {
    // The larger ring has room for every old entry, so these writes cannot fail: 64 slots with 63
    // entries become 128 with room for 127. The old ring is freed, so the caller must keep the
    // returned one.
    fifo_struct *f = create_fifo(old->size * 2);
    while (!fifo_empty(old))
        fifo_write(f, (unsigned long)fifo_read(old));
    delete_fifo(old);
    return f;
}

void ZONE::init_destroyed_zone_fifo() {
    if (!destroyed_zone_fifo)
        destroyed_zone_fifo = create_fifo(64);
}

void ZONE::protect_launch_zone() {
    if (this == launch_zone)
        launch_zone_destroyed = 1;
}

// The zone stays allocated until the purge, so a handler running on it can finish, while
// get_zone() skips it from now on. A second call is reported and ignored, because a zone queued
// twice would be deleted twice.
void ZONE::destroy_zone() {
    if (this == &placeholder_zone)
        return;
    if (destroyed) {
        X_REPORT("zone already queued to be destroyed\n");
        return;
    }
    protect_launch_zone();
    init_destroyed_zone_fifo();
    if (fifo_full(destroyed_zone_fifo))
        destroyed_zone_fifo = grow_fifo(destroyed_zone_fifo);
    if (fifo_write(destroyed_zone_fifo, (unsigned long)(uintptr_t)this) != 0)
        X_FATAL(" could not queue zone to be destroyed, destroyed_zone_fifo full\n");
    destroyed = 1;
    // The zone's receiver may be gone by the time the queue is freed; the
    // zone must not call it any more.
}

void ZONE::purge_destroyed_zones() {
    if (!destroyed_zone_fifo)
        return;
    while (!fifo_empty(destroyed_zone_fifo)) {
        ZONE *z = (ZONE *)(uintptr_t)(unsigned long)fifo_read(destroyed_zone_fifo);
        // A zone left in a layer by its owner must not be found any more.
        auto &stk = layer_stk();
        // Every entry for the zone must go before the delete. The inner loop repeats because one
        // layer may list the same zone more than once.
        for (size_t i = 1; i < stk.size(); i++) {
            int j;
            while (stk[i] && (j = stk[i]->find_zone(z)) >= 0)
                stk[i]->remove_zone(j);
        }
        // The destructor releases the handle, so mouse records that still hold it now find null.
        delete z;
    }
}

int ZONE::destroyed_zone_count() {
    if (!destroyed_zone_fifo)
        return 0;
    // Negative once writing has wrapped: wr_indx 2 and rd_indx 60 give -58, and adding 64 gives 6
    // entries.
    int n = destroyed_zone_fifo->wr_indx - destroyed_zone_fifo->rd_indx;
    if (n < 0)
        n += destroyed_zone_fifo->size;
    return n;
}

// ---------------------------------------------------------------------------
// The layer stack.  Position 0 is never used; the stack grows as needed.


int ZONE_ARR::get_zone_layer_cnt() { return (int)layer_stk().size() - 1; }

ZONE_ARR *ZONE_ARR::get_zone_layer(int pos) {
    if (pos < 1 || pos > get_zone_layer_cnt())
        X_FATAL("invalid pos\n");
    return layer_stk()[pos];
}

int ZONE_ARR::push_zone_layer(ZONE_ARR *layer) {
    layer_stk().push_back(layer);
    return get_zone_layer_cnt();
}

// The new layer goes below the one now at pos, which moves up by one with those above it. A new
// top layer needs push_zone_layer(), as pos cannot lie past the top.
void ZONE_ARR::insert_zone_layer(int pos, ZONE_ARR *layer) {
    if (pos < 1 || pos > get_zone_layer_cnt())
        X_FATAL("invalid pos\n");
    auto &stk = layer_stk();
    stk.insert(stk.begin() + pos, layer);
}

// Searches downwards, so a layer pushed twice gives its higher position.
int ZONE_ARR::find_zone_layer(const ZONE_ARR *layer) {
    auto &stk = layer_stk();
    for (int i = (int)stk.size() - 1; i >= 1; i--)
        if (stk[i] == layer)
            return i;
    return -1;
}

// Takes the layer off the stack without deleting it. Layers above it move down, so positions found
// earlier may no longer hold.
void ZONE_ARR::remove_zone_layer(int pos) {
    if (pos < 1 || pos > get_zone_layer_cnt())
        X_FATAL("invalid pos\n");
    auto &stk = layer_stk();
    stk.erase(stk.begin() + pos);
}

void ZONE_ARR::remove_zone_layer(ZONE_ARR *layer) {
    int pos = find_zone_layer(layer);
    if (pos < 0)
        X_FATAL("zone_arr not found\n");
    remove_zone_layer(pos);
}

// The topmost layer wins and, within a layer, the lowest index, so order decides between
// overlapping zones. A full-screen layer pushed on top thus takes the pointer from those below.
ZONE *ZONE::get_zone(int x, int y) {
    auto &stk = layer_stk();
    for (int i = (int)stk.size() - 1; i >= 1; i--) {
        ZONE_ARR *layer = stk[i];
        if (!layer)
            continue;
        for (int j = 0; j < layer->get_cnt(); j++) {
            ZONE *z = layer->get(j);
            if (z && !z->destroyed && z->contains(x, y))
                return z;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// ZONE_ARR

ZONE_ARR::ZONE_ARR() : cnt(0), capacity(0), zones(nullptr) {}

// Takes over items, which must come from new[], because extend() and the destructor release the
// array with delete[].
ZONE_ARR::ZONE_ARR(int n, ZONE **items) : cnt(n), capacity(n), zones(items) {
    if (n < 0 || (n > 0 && !items))
        X_FATAL("invalid index\n");
}

ZONE_ARR::~ZONE_ARR() {
    int pos;
    // The layer leaves every position it holds on the stack before its array is freed; otherwise
    // get_zone() would read a deleted layer.
    while ((pos = find_zone_layer(this)) >= 0)
        remove_zone_layer(pos);
    // Zones are queued and not deleted, so a handler may delete the layer its own zone is in.
    // Those already marked are passed over, as they are in the queue.
    for (int i = 0; i < cnt; i++)
        if (zones[i] && !zones[i]->is_destroyed())
            zones[i]->destroy_zone();
    delete[] zones;
}

// n is the growth, not the new size. Since push() and insert() pass cnt + 8, an array filled one
// by one has capacities 0, 8, 24 and 56.
void ZONE_ARR::extend(int n) {
    // Keeps the array's size in bytes within 0x7fffffff; with 8-byte pointers that is at most
    // 268435455 elements.
    if (n < 0 || (long)capacity + n > 0x7fffffffL / (long)sizeof(ZONE *))
        X_FATAL("could not create zone array of %d elements\n", capacity + n);
    // With nothrow a failed allocation gives null, which the next test needs; plain new would
    // throw instead.
    ZONE **nz = new (std::nothrow) ZONE *[(size_t)(capacity + n)];
    if (!nz)
        X_FATAL("could not create zone array of %d elements\n", capacity + n);
    for (int i = 0; i < capacity + n; i++)
        nz[i] = i < cnt ? zones[i] : nullptr;
    delete[] zones;
    zones = nz;
    capacity += n;
}

void ZONE_ARR::push(ZONE *z) {
    if (cnt >= capacity)
        extend(cnt + 8);
    zones[cnt++] = z;
}

void ZONE_ARR::insert(int pos, ZONE *z) {
    if (pos < 0 || pos > cnt)
        X_FATAL("invalid pos = %d\n", pos);
    if (cnt >= capacity)
        extend(cnt + 8);
    // The ranges overlap, hence memmove: with cnt 5 and pos 2, three pointers go from slots 2 to 4
    // into 3 to 5. At pos == cnt nothing moves and the zone is appended.
    memmove(zones + pos + 1, zones + pos, sizeof(ZONE *) * (size_t)(cnt - pos));
    zones[pos] = z;
    cnt++;
}

ZONE *ZONE_ARR::get(int i) const {
    if (i < 0 || i >= cnt)
        X_FATAL("invalid index\n");
    return zones[i];
}

int ZONE_ARR::find_zone(const ZONE *z) const {
    for (int i = 0; i < cnt; i++)
        if (zones[i] == z)
            return i;
    return -1;
}

// The zone is only unlisted, not destroyed, and those after it move down by one, so a loop that
// removes by index must not skip ahead.
void ZONE_ARR::remove_zone(int i) {
    if (i < 0 || i >= cnt)
        X_FATAL("invalid index\n");
    memmove(zones + i, zones + i + 1, sizeof(ZONE *) * (size_t)(cnt - i - 1));
    zones[--cnt] = nullptr;
}

// Unlists the first occurrence only. A zone that is not listed is a fatal error, so use
// find_zone() first when unsure.
void ZONE_ARR::remove_zone(ZONE *z) {
    int i = find_zone(z);
    if (i < 0)
        X_FATAL("zone not found\n");
    remove_zone(i);
}
