// The edit-object base, its lists and the debug dump.
#include "objects/edit_object.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <new>
#include <vector>

#include "objects/property.h"
#include "settings/err_log.h"

EDIT_OBJECT_SERVICES edit_object_services;

[[noreturn]] static void not_overloaded() { X_FATAL("object does not have overloaded virtual function\n"); }
[[noreturn]] static void not_redefined() { X_FATAL("virtual function not re-defined by derived class\n"); }

static GLUE_POINT_ID id_of(GLUE_OBJECT *g) {
    if (!g) return GLUE_POINT_ID();
    if (!glue_object_services.id_of) {
        X_REPORT("glue objects are not available\n");
        return GLUE_POINT_ID();
    }
    return glue_object_services.id_of(g);
}

// ---------------------------------------------------------------- edit objects

// An edit object of a window object holds the object's property while it is
// shared (nothing changes a shared property, and the object made when the
// drag is fixed holds the same one), and copies it only when the object
// keeps a property of its own that may still change.
static PROPERTY *held_or_copied(PROPERTY *p) {
    if (!p) return nullptr;
    return p->is_shared() ? PROPERTY::hold(p) : p->clone_object();
}

EDIT_OBJECT::EDIT_OBJECT(DDEV *f, PROPERTY *p)
    : frame(f), id(-1), visible(1), connected(0), property(p), colour(p ? p->get_colour() : 0), own_list(this) {
    validity = EDIT_OBJECT_VALID;
}

EDIT_OBJECT::EDIT_OBJECT(GRAPHIC_OBJECT_CORE *o)
    : frame(o->get_ddev()), id(o->get_id()), visible(o->is_visible()), connected(o->is_connected()),
      property(held_or_copied(const_cast<PROPERTY *>(o->read_property()))), colour(property ? property->get_colour() : 0), own_list(this) {
    validity = EDIT_OBJECT_VALID;
}

EDIT_OBJECT::~EDIT_OBJECT() {
    if (validity != EDIT_OBJECT_VALID) X_FATAL("invalid EDIT_OBJECT\n");
    // The last holder of a shared property deletes it; one of its own is
    // deleted at once.
    PROPERTY::release(property);
    property = nullptr;
    // A list deleting its members takes each out first; only an edit
    // object deleted on its own still has to leave its list.
    if (parent_list) parent_list->extract(this);
    validity = EDIT_OBJECT_VALID + 1;
}

// A glue object made while every id was taken has none; it is dragged as
// itself all the same.
void EDIT_OBJECT::set_original_glue_object(GLUE_OBJECT *g) { original_glue_object = g; }

EDIT_OBJECT *EDIT_OBJECT::get_parent() { return parent_list ? parent_list->get_parent() : nullptr; }

GLUE_OBJECT *EDIT_OBJECT::get_parent_glue_object() {
    EDIT_OBJECT *p = get_parent();
    return p ? p->fixed_glue_object : nullptr;
}

GLUE_OBJECT *EDIT_OBJECT::get_parent_original_glue_object() {
    EDIT_OBJECT *p = get_parent();
    return p ? p->original_glue_object : nullptr;
}

GLUE_POINT_ID EDIT_OBJECT::get_parent_glue_point_id() { return id_of(get_parent_glue_object()); }

int EDIT_OBJECT::is_anticedent(EDIT_OBJECT *e) {
    for (EDIT_OBJECT *p = get_parent(); p; p = p->get_parent())
        if (p == e) return 1;
    return 0;
}

void EDIT_OBJECT::fix_all_glue_points(GRAPHIC_OBJECT_CORE *new_object, int fx, int fy, DDEV *f) {
    for (int i = 0; i < own_list.get_len(); i++) {
        EDIT_OBJECT *e = own_list.get(i);
        if (!e) continue;
        GRAPHIC_OBJECT_CORE *o = e->fix_object(fx, fy, f);
        if (!o) continue;
        if (!edit_object_services.get_glue_object) X_FATAL("glue objects are not available\n");
        GLUE_OBJECT *g = edit_object_services.get_glue_object(o);
        e->fixed_glue_object = g;
        if (new_object->get_glue_point_list() && object_core_services.append_glue_point)
            object_core_services.append_glue_point(new_object->get_glue_point_list(), g);
    }
}

void EDIT_OBJECT::connect_all_glue_points(GRAPHIC_OBJECT_CORE *object, EDIT_OBJECT_LIST *list) {
    for (int i = 0; i < list->get_len(); i++) {
        EDIT_OBJECT *e = list->get(i);
        if (!e) continue;
        GLUE_OBJECT *g = e->original_glue_object;
        GRAPHIC_OBJECT_CORE *core = g && edit_object_services.glue_core ? edit_object_services.glue_core(g) : nullptr;
        if (!core || core->get_type() != GRAPHIC_OBJECT_GLUE) {
            X_REPORT("graphic object is not glue object\n");
            list->get_top_list()->dump();
            xabort(1);
        }
        if (!edit_object_services.build_glue_edge_list || !edit_object_services.glue_x1 ||
            !edit_object_services.glue_y1) {
            X_REPORT("glue objects are not available\n");
            continue;
        }
        GPH_OBJ *objects =
            edit_object_services.window_object_list ? edit_object_services.window_object_list(frame) : nullptr;
        EDIT_OBJECT_CONTEXT ctx(objects, &e->own_list);
        edit_object_services.build_glue_edge_list(g, object, &ctx, edit_object_services.glue_x1(g),
                                                  edit_object_services.glue_y1(g));
    }
}

int EDIT_OBJECT::is_p1_being_edited() { not_overloaded(); }
int EDIT_OBJECT::is_p2_being_edited() { not_overloaded(); }
POINT EDIT_OBJECT::map_glue_point(int, int) { not_redefined(); }
void EDIT_OBJECT::adjust() { adjust(x, y); }

void EDIT_OBJECT::adjust(int ax, int ay) {
    x = ax;
    y = ay;
    own_list.adjust_all_objects(ax, ay);
}

const char *EDIT_OBJECT::get_dump_info() { return ""; }
void EDIT_OBJECT::connect_all_group_glue_points() { not_redefined(); }
void EDIT_OBJECT::clean_alpha_object() {}
void EDIT_OBJECT::predraw_alpha_object(int, int) {}
void EDIT_OBJECT::erase_alpha_object(int ex, int ey) { draw_alpha_object(ex, ey); }
void EDIT_OBJECT::reset_object(int, int) { not_redefined(); }
GRAPHIC_OBJECT_CORE *EDIT_OBJECT::get_fixed_object() { not_overloaded(); }
EDIT_OBJECT_LIST *EDIT_OBJECT::get_edit_object_list() { return &own_list; }
EDIT_OBJECT_LIST *EDIT_OBJECT::get_parent_edit_object_list() { return parent_list; }

void EDIT_OBJECT::set_parent_edit_object_list(EDIT_OBJECT_LIST *l) {
    if (l && parent_list) X_FATAL("edit object already belongs to another EDIT_OBJECT_LIST\n");
    parent_list = l;
}

int EDIT_OBJECT::get_x1(int, int) { not_redefined(); }
int EDIT_OBJECT::get_y1(int, int) { not_redefined(); }
int EDIT_OBJECT::get_x2(int, int) { not_redefined(); }
int EDIT_OBJECT::get_y2(int, int) { not_redefined(); }
int EDIT_OBJECT::get_ax() { not_redefined(); }
int EDIT_OBJECT::get_ay() { not_redefined(); }
int EDIT_OBJECT::get_bx() { not_redefined(); }
int EDIT_OBJECT::get_by() { not_redefined(); }
void EDIT_OBJECT::set_ax(int) { not_redefined(); }
void EDIT_OBJECT::set_ay(int) { not_redefined(); }
void EDIT_OBJECT::set_bx(int) { not_redefined(); }
void EDIT_OBJECT::set_by(int) { not_redefined(); }
ED_ARC_PARAM EDIT_OBJECT::get_ed_arc_param(int, int) { not_redefined(); }
ED_POLYGON_PARAM EDIT_OBJECT::get_ed_polygon_param(int, int) { not_redefined(); }

const char *EDIT_OBJECT::get_debug_name(int type) {
    // Built on first use from the constants' names, "_edit_object_type" cut.
    static const char *const *table = [] {
        static const char *names[256] = {};
        static const struct {
            const char *name;
            int number;
            int named;
        } rows[] = {
#define VELM_EDIT_OBJECT_TYPE_ROW(name, number, named) {#name, number, named},
            VELM_EDIT_OBJECT_TYPES(VELM_EDIT_OBJECT_TYPE_ROW)
#undef VELM_EDIT_OBJECT_TYPE_ROW
        };
        for (const auto &r : rows)
            if (r.named) names[r.number] = r.name;
        return names;
    }();
    return type >= 0 && type < 256 ? table[type] : nullptr;
}

// ---------------------------------------------------------------- lists

// How many edit objects of a window list's tree (as its depth-first walk
// reaches them) hold each id, and the first of them depth first while it
// is known: a holder entering or leaving makes it unknown, and nothing
// else changes which holder comes first.
struct EDIT_OBJECT_LIST::ID_INDEX {
    struct ENTRY {
        OBJ_ID id;
        int count;  // 0: a free place
        EDIT_OBJECT *first;
    };
    // Open addressed, at most half full; a freed place takes in the
    // entries after it that belong before it, so no search stops short.
    std::vector<ENTRY> table = std::vector<ENTRY>(16, ENTRY{0, 0, nullptr});
    size_t used = 0;
    int shift = 60;
    size_t home(OBJ_ID id) const { return (size_t)(((uint64_t)(uint32_t)id * 0x9E3779B97F4A7C15ull) >> shift); }
    size_t mask() const { return table.size() - 1; }
    ENTRY *find(OBJ_ID id) {
        for (size_t h = home(id);; h = (h + 1) & mask()) {
            ENTRY &e = table[h];
            if (!e.count) return nullptr;
            if (e.id == id) return &e;
        }
    }
    // The entry of id, a new one with no holders where there is none.
    ENTRY &at(OBJ_ID id) {
        if (2 * (used + 1) > table.size()) grow();
        size_t h = home(id);
        for (; table[h].count; h = (h + 1) & mask())
            if (table[h].id == id) return table[h];
        used++;
        table[h] = ENTRY{id, 0, nullptr};
        return table[h];
    }
    void erase(ENTRY *e) {
        size_t hole = (size_t)(e - table.data());
        table[hole].count = 0;
        used--;
        for (size_t h = (hole + 1) & mask(); table[h].count; h = (h + 1) & mask()) {
            size_t want = home(table[h].id);
            // Moved into the hole if its home is not within (hole, h].
            if (((h - want) & mask()) >= ((h - hole) & mask())) {
                table[hole] = table[h];
                table[h].count = 0;
                hole = h;
            }
        }
    }
    void grow() {
        std::vector<ENTRY> old;
        old.swap(table);
        table.assign(old.size() * 2, ENTRY{0, 0, nullptr});
        shift--;
        for (const ENTRY &e : old)
            if (e.count) {
                size_t h = home(e.id);
                while (table[h].count) h = (h + 1) & mask();
                table[h] = e;
            }
    }
};

// What extract(e) leaves in a member's place: never an edit object.
static char taken_place;
static EDIT_OBJECT *const TAKEN = reinterpret_cast<EDIT_OBJECT *>(&taken_place);

EDIT_OBJECT_LIST::EDIT_OBJECT_LIST(EDIT_OBJECT *p) : parent(p) {}

EDIT_OBJECT_LIST::~EDIT_OBJECT_LIST() {
    settle();
    drop_count();
    while (len > 0) delete_last();
    delete[] slots;
}

void EDIT_OBJECT_LIST::settle() {
    if (end == len) return;
    int to = 0;
    for (int i = 0; i < end; i++) {
        EDIT_OBJECT *e = slots[i];
        if (e == TAKEN) continue;
        if (e) e->slot_hint = to;
        slots[to++] = e;
    }
    for (int i = to; i < end; i++) slots[i] = nullptr;
    if (to != len) X_FATAL("EDIT_OBJECT_LIST holds %d members, counted %d\n", to, len);
    end = len;
}

// The list is settled.
void EDIT_OBJECT_LIST::delete_last() {
    EDIT_OBJECT *e = slots[--len];
    slots[len] = nullptr;
    end = len;
    if (!e) return;
    leave(e);
    e->parent_list = nullptr;
    delete e;
}

void EDIT_OBJECT_LIST::extend(int n) {
    long cap = (long)capacity + n;
    EDIT_OBJECT **s = cap > 0 && cap < (1L << 28) ? new (std::nothrow) EDIT_OBJECT *[cap]() : nullptr;
    if (!s) X_FATAL("could not allocate %d EDIT_OBJECT pointers\n", (int)cap);
    for (int i = 0; i < end; i++) s[i] = slots[i];
    delete[] slots;
    slots = s;
    capacity = (int)cap;
}

EDIT_OBJECT *EDIT_OBJECT_LIST::get(int i) {
    settle();
    if (i < 0 || i >= len) X_FATAL("invalid index\n");
    return slots[i];
}

void EDIT_OBJECT_LIST::append(EDIT_OBJECT *e) {
    if (e->get_parent_edit_object_list() != this) e->set_parent_edit_object_list(this);
    // Grown by half again, so that a press gathering thousands of objects
    // copies the slots a few times, not once every 16.
    if (end >= capacity) settle();
    if (end >= capacity) extend(std::max(16, capacity / 2));
    e->slot_hint = end;
    slots[end++] = e;
    len++;
    enter(e);
}

// A member only ever moves towards the front (nothing is put in before
// it), so it lies at or before the place it was appended at (or last
// settled at).
EDIT_OBJECT *EDIT_OBJECT_LIST::extract(EDIT_OBJECT *e) {
    int from = e->parent_list == this && e->slot_hint >= 0 && e->slot_hint < end ? e->slot_hint : end - 1;
    int i = from;
    while (i >= 0 && slots[i] != e) i--;
    if (i < 0)
        for (i = end - 1; i > from && slots[i] != e;) i--;
    if (i < 0 || slots[i] != e) X_FATAL("could not find item to extract\n");
    if (i == end - 1) slots[--end] = nullptr;
    else slots[i] = TAKEN;
    len--;
    leave(e);
    e->parent_list = nullptr;
    return e;
}

EDIT_OBJECT *EDIT_OBJECT_LIST::extract(int i) {
    EDIT_OBJECT *e = get(i);  // settles
    slots[i] = nullptr;
    if (!e) return e;
    leave(e);
    e->parent_list = nullptr;
    return e;
}

void EDIT_OBJECT_LIST::delete_item(int i) {
    EDIT_OBJECT *e = get(i);  // settles
    std::memmove(slots + i, slots + i + 1, sizeof(*slots) * (size_t)(len - i - 1));
    slots[--len] = nullptr;
    end = len;
    if (!e) return;
    leave(e);
    e->parent_list = nullptr;
    delete e;
}

void EDIT_OBJECT_LIST::reset_len() {
    settle();
    drop_count();
    while (len > 0) delete_last();
}

void EDIT_OBJECT_LIST::drop_count() {
    if (walk_top != this || !ids) return;
    forget_walk();
    ids.reset();
}

void EDIT_OBJECT_LIST::forget_walk() {
    walk_top = nullptr;
    for (int i = 0; i < end; i++)
        if (slots[i] && slots[i] != TAKEN) slots[i]->own_list.forget_walk();
}

EDIT_OBJECT_LIST *EDIT_OBJECT_LIST::get_top_list() {
    EDIT_OBJECT_LIST *l = this;
    while (l->parent && l->parent->parent_list) l = l->parent->parent_list;
    return l;
}

void EDIT_OBJECT_LIST::enter(EDIT_OBJECT *e) {
    EDIT_OBJECT_LIST *top = walk_top;
    if (!top || !e) return;
    ID_INDEX::ENTRY &n = top->ids->at(e->id);
    n.first = n.count++ ? nullptr : e;
    EDIT_OBJECT_LIST &own = e->own_list;
    own.walk_top = top;
    for (int i = 0; i < own.end; i++)
        if (own.slots[i] != TAKEN) own.enter(own.slots[i]);
}

void EDIT_OBJECT_LIST::leave(EDIT_OBJECT *e) {
    EDIT_OBJECT_LIST *top = walk_top;
    if (!top || !e) return;
    EDIT_OBJECT_LIST &own = e->own_list;
    for (int i = 0; i < own.end; i++)
        if (own.slots[i] != TAKEN) own.leave(own.slots[i]);
    own.walk_top = nullptr;
    ID_INDEX::ENTRY *n = top->ids->find(e->id);
    if (!n) X_FATAL("edit object id %d is not counted\n", (int)e->id);
    if (--n->count == 0) top->ids->erase(n);
    else n->first = nullptr;
}

EDIT_OBJECT *EDIT_OBJECT_LIST::find_item(OBJ_ID id) {
    EDIT_OBJECT_LIST *top = get_top_list();
    // A tree not yet in a window's list is walked.
    if (top->parent) return top->xfind_item(id);
    if (!top->ids) {
        top->ids.reset(new ID_INDEX);
        top->walk_top = top;
        for (int i = 0; i < top->end; i++)
            if (top->slots[i] != TAKEN) top->enter(top->slots[i]);
    }
    ID_INDEX::ENTRY *n = top->ids->find(id);
    if (!n) return nullptr;
    if (!n->first) n->first = top->xfind_item(id);
    return n->first;
}

EDIT_OBJECT *EDIT_OBJECT_LIST::xfind_item(OBJ_ID id) {
    for (int i = 0; i < end; i++) {
        EDIT_OBJECT *e = slots[i];
        if (!e || e == TAKEN) continue;
        if (e->get_id() == id) return e;
        if (EDIT_OBJECT *f = e->own_list.xfind_item(id)) return f;
    }
    return nullptr;
}

void EDIT_OBJECT_LIST::adjust_all_objects(int x, int y) {
    settle();
    for (int i = 0; i < len; i++)
        if (slots[i]) slots[i]->adjust(x, y);
}

void EDIT_OBJECT_LIST::draw_alpha_all_objects(int x, int y) {
    settle();
    for (int i = 0; i < len; i++)
        if (slots[i]) slots[i]->draw_alpha_object(x, y);
}

void EDIT_OBJECT_LIST::erase_alpha_all_objects(int x, int y) {
    settle();
    for (int i = 0; i < len; i++)
        if (slots[i]) slots[i]->erase_alpha_object(x, y);
}

void EDIT_OBJECT_LIST::reset_all_objects(int x, int y) {
    settle();
    for (int i = 0; i < len; i++)
        if (slots[i]) slots[i]->reset_object(x, y);
}

GRAPHIC_OBJECT_CORE *EDIT_OBJECT_LIST::fix_object(int x, int y, DDEV *frame) {
    settle();
    for (int i = 0; i < len; i++)
        if (slots[i])
            if (GRAPHIC_OBJECT_CORE *o = slots[i]->fix_object(x, y, frame)) return o;
    return nullptr;
}

void EDIT_OBJECT_LIST::dump() { dump(0); }

void EDIT_OBJECT_LIST::dump(int level) {
    settle();
    if (level == 0) report("\nEDIT_OBJECT_LIST dump\n");
    for (int i = 0; i < len; i++) {
        EDIT_OBJECT *e = slots[i];
        if (!e) continue;
        for (int k = 0; k < level; k++) report(".. ");
        int type = e->get_edit_object_type();
        const char *name = EDIT_OBJECT::get_debug_name(type);
        char unnamed[32];
        if (!name) {
            report("\nid %d not defined in map\n", type);
            for (int k = 0; k < level; k++) report(".. ");
            snprintf(unnamed, sizeof unnamed, "type %d", type);
            name = unnamed;
        }
        const char *info = e->get_dump_info();
        report("%s:0x%016" PRIXPTR "%s\n", name, (uintptr_t)e, info ? info : "");
        e->own_list.dump(level + 1);
    }
}
