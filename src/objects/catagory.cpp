// Category lists, the category property table, the registry and the
// resolution of effective attributes.
#include "objects/catagory.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "objects/property.h"
#include "objects/read_object_list.h"
#include "objects/write_object_list.h"
#include "settings/err_log.h"

// Stores category lists as bare names, while the property and mask behind a name sit in one static
// table indexed by the name's token. Every list holding a name therefore shares one entry, and a
// change made through one list shows in all of them. The registry is itself such a list, and "cat"
// records are saved from it and loaded into it. EFFECTIVE_PROPERTY turns a list into attributes by
// walking it from last entry to first, descending into each category's own list before applying
// the category itself. What is applied later overwrites, so entry 0 has the final say.
#define CATAGORY_ITEM_VALID 0x55aa67abu

CUSTOM_MENU *(*catagory_custom_menu_builder)(int n, const char *const *names) = nullptr;
// Holds the lists on the path of the current walk. It is static and shared by all
// EFFECTIVE_PROPERTY walks, so a second walk must not start from depth 0 while one is running.
CATAGORY_LIST *EFFECTIVE_PROPERTY::stk[EFFECTIVE_PROPERTY::max_depth];

// ---------------------------------------------------------------- property table

CATAGORY_LIST::PROPERTY_LIST::~PROPERTY_LIST() { reset(); }

// Leaves an empty table that can be filled again, since grow_to starts from null arrays and zero
// counts.
void CATAGORY_LIST::PROPERTY_LIST::reset() {
    for (int i = 0; i < len; i++)
        if (properties[i]) {
            properties[i]->mark_property_in_use(0);
            delete properties[i];
        }
    free(properties);
    free(masks);
    properties = nullptr;
    masks = nullptr;
    len = capacity = 0;
}

// Makes indx a valid slot; it never shrinks the table. With len 3 and indx 5, both arrays grow to
// 6 and slots 3 to 5 start with no property and mask 0.
void CATAGORY_LIST::PROPERTY_LIST::grow_to(int indx) {
    if (indx < 0) X_FATAL("invalid indx = %d\n", indx);
    if (indx < len) return;
    if (indx >= capacity) {
        int cap = indx + 1;
        PROPERTY **p = static_cast<PROPERTY **>(realloc(properties, sizeof(PROPERTY *) * cap));
        ACTIVE_PROPERTY_MASK *m = static_cast<ACTIVE_PROPERTY_MASK *>(realloc(masks, sizeof(ACTIVE_PROPERTY_MASK) * cap));
        if (!p || !m) X_FATAL("could not allocate %d category entries\n", cap);
        properties = p;
        masks = m;
        capacity = cap;
    }
    for (int i = len; i <= indx; i++) {
        properties[i] = nullptr;
        masks[i] = 0;
    }
    len = indx + 1;
}

// The table keeps its own clone, so the caller still owns p and may delete it afterwards, as
// create and load_full do.
void CATAGORY_LIST::PROPERTY_LIST::set_property(int indx, PROPERTY *p) {
    if (!p || p->validate_property()) X_FATAL("trying to use invalid property\n");
    grow_to(indx);
    // Lists often hand back the pointer they got from this table, for example in cat_union; the
    // entry is then left as it is instead of being cloned and replaced.
    if (properties[indx] == p) return;
    PROPERTY *c = p->clone_object();
    c->mark_property_in_use(1);
    if (properties[indx]) {
        properties[indx]->mark_property_in_use(0);
        delete properties[indx];
    }
    properties[indx] = c;
}

// Null means the name has no property, which is a normal state. The pointer belongs to the table
// and dies when the entry is replaced or the table is reset.
PROPERTY *CATAGORY_LIST::PROPERTY_LIST::get_property(int indx) {
    if (indx < 0) X_FATAL("invalid indx = %d\n", indx);
    if (indx >= len || !properties[indx]) return nullptr;
    if (properties[indx]->validate_property()) X_FATAL("trying to use invalid property\n");
    return properties[indx];
}

// Also works for a name without a property: the slot is created and only the mask is stored.
void CATAGORY_LIST::PROPERTY_LIST::set_mask(int indx, ACTIVE_PROPERTY_MASK m) {
    grow_to(indx);
    masks[indx] = m;
}

ACTIVE_PROPERTY_MASK CATAGORY_LIST::PROPERTY_LIST::get_mask(int indx) {
    if (indx < 0) X_FATAL("invalid indx = %d\n", indx);
    return indx < len ? masks[indx] : 0;
}

// ---------------------------------------------------------------- items

CATAGORY_LIST::PROPERTY_LIST &CATAGORY_LIST::CATAGORY_ITEM::property_list() {
    static PROPERTY_LIST table;
    return table;
}

CATAGORY_LIST::CATAGORY_ITEM::CATAGORY_ITEM() : name(null_tok), validity(CATAGORY_ITEM_VALID) {}

CATAGORY_LIST::CATAGORY_ITEM::CATAGORY_ITEM(TOKEN t, PROPERTY *p, ACTIVE_PROPERTY_MASK m)
    : name(t), validity(CATAGORY_ITEM_VALID) {
    // Without a property the name is only carried along and the table is
    // left alone: a name read from a document needs no "cat" record.
    if (!p) return;
    // This writes the shared entry, so building an item with a property changes that category for
    // every list that names it.
    property_list().set_property(t.get_indx(), p);
    property_list().set_mask(t.get_indx(), m);
}

CATAGORY_LIST::CATAGORY_ITEM::~CATAGORY_ITEM() {
    if (validity != CATAGORY_ITEM_VALID) X_FATAL("trying to delete invalid CATAGORY_ITEM\n");
    // Changing the marker lets the check above stop a second destruction that still finds this
    // value.
    validity = CATAGORY_ITEM_VALID + 1;
}

PROPERTY *CATAGORY_LIST::CATAGORY_ITEM::get_property() { return property_list().get_property(name.get_indx()); }
void CATAGORY_LIST::CATAGORY_ITEM::set_property(PROPERTY *p) { property_list().set_property(name.get_indx(), p); }
ACTIVE_PROPERTY_MASK CATAGORY_LIST::CATAGORY_ITEM::get_mask() { return property_list().get_mask(name.get_indx()); }
void CATAGORY_LIST::CATAGORY_ITEM::set_mask(ACTIVE_PROPERTY_MASK m) { property_list().set_mask(name.get_indx(), m); }

// ---------------------------------------------------------------- lists

CATAGORY_LIST::CATAGORY_LIST(const CATAGORY_LIST &other) { copy(const_cast<CATAGORY_LIST *>(&other)); }

CATAGORY_LIST::~CATAGORY_LIST() { delete[] items; }

// Copies names only; both lists go on sharing the properties and masks in the table. A null or
// empty source empties this list.
void CATAGORY_LIST::copy(CATAGORY_LIST *other) {
    if (other == this) return;
    delete[] items;
    items = nullptr;
    len = capacity = 0;
    if (!other || other->len == 0) return;
    items = new CATAGORY_ITEM[other->len];
    for (int i = 0; i < other->len; i++) items[i].name = other->items[i].name;
    len = capacity = other->len;
}

static void check_indx(int i, int len) {
    if (i < 0 || i >= len) X_FATAL("invalid indx = %d\n", i);
}

TOKEN CATAGORY_LIST::get_name_token(int i) {
    check_indx(i, len);
    return items[i].name;
}
const char *CATAGORY_LIST::get_name(int i) { return get_name_token(i).get_str(); }
PROPERTY *CATAGORY_LIST::get_property(int i) {
    check_indx(i, len);
    return items[i].get_property();
}
void CATAGORY_LIST::set_property(int i, PROPERTY *p) {
    check_indx(i, len);
    items[i].set_property(p);
}
ACTIVE_PROPERTY_MASK CATAGORY_LIST::get_mask(int i) {
    check_indx(i, len);
    return items[i].get_mask();
}
void CATAGORY_LIST::set_mask(int i, ACTIVE_PROPERTY_MASK m) {
    check_indx(i, len);
    items[i].set_mask(m);
}

PROPERTY *CATAGORY_LIST::get_property(const char *name) {
    int i = get_id(name);
    return i < 0 ? nullptr : items[i].get_property();
}

ACTIVE_PROPERTY_MASK CATAGORY_LIST::get_mask(const char *name) {
    int i = get_id(name);
    return i < 0 ? 0 : items[i].get_mask();
}

// Brings a name to the form used for lookup: lower case, single spaces, none at the ends, with
// control characters and bytes from 0x80 up dropped. "  Big  Red" becomes "big red". The result
// lives in a static buffer that the next call overwrites or frees, so use or copy it at once.
const char *CATAGORY_LIST::validate_catagory_name(const char *name) {
    static char *buf = nullptr;
    static size_t cap = 0;
    if (!name) name = "";
    size_t n = strlen(name);
    if (!buf || cap < n + 1) {
        // Rounds up to a multiple of 32 with room for the terminator: length 31 gives 32, length
        // 32 gives 64.
        size_t want = ((n + 32) / 32) * 32;
        if (want < n + 1) want += 32;
        delete[] buf;
        buf = new char[want];
        cap = want;
    }
    size_t k = 0;
    for (size_t i = 0; i < n; i++) {
        unsigned char c = (unsigned char)name[i];
        if (c >= 'A' && c <= 'Z') c = (unsigned char)(c - 'A' + 'a');
        if (c == ' ') {
            // A space is kept only after a non-space, which drops leading spaces and joins runs;
            // the loop below removes the one that may remain at the end.
            if (k > 0 && buf[k - 1] != ' ') buf[k++] = ' ';
        } else if (c > ' ' && c < 0x80) {
            buf[k++] = (char)c;
        }
    }
    while (k > 0 && buf[k - 1] == ' ') k--;
    buf[k] = 0;
    return buf;
}

int CATAGORY_LIST::get_id(TOKEN t) {
    // An undefined token stands for no name, so it must not match an item.
    if (t == undefined_tok) return -1;
    for (int i = 0; i < len; i++)
        if (items[i].name == t) return i;
    return -1;
}

int CATAGORY_LIST::get_id(const char *name) { return get_id(TOKEN::get_token(validate_catagory_name(name), 2)); }

// Adds n slots to the capacity, not to len. The new slots hold null_tok until the caller fills
// them and raises len.
void CATAGORY_LIST::extend(int n) {
    if (n <= 0) return;
    CATAGORY_ITEM *a = new CATAGORY_ITEM[capacity + n];
    for (int i = 0; i < len; i++) {
        a[i].name = items[i].name;
        a[i].validity = items[i].validity;
    }
    delete[] items;
    items = a;
    capacity += n;
}

// Does not look for duplicates; callers wanting unique names check get_id first, as create and
// cat_union do.
int CATAGORY_LIST::append(TOKEN t, PROPERTY *p, ACTIVE_PROPERTY_MASK m) {
    if (len >= capacity) extend(16);
    // Constructing the item is what stores p and m in the shared table; the list itself takes only
    // the name.
    CATAGORY_ITEM made(t, p, m);
    items[len].name = made.name;
    return len++;
}

int CATAGORY_LIST::append(const char *name, PROPERTY *p, ACTIVE_PROPERTY_MASK m) {
    return append(TOKEN(validate_catagory_name(name), 2), p, m);
}

// Mask 0 means the new category gives its attributes to no kind of object until a mask is set.
int CATAGORY_LIST::create(const char *name) {
    CAT_PROPERTY *tmp = DEFAULT_PROPERTY::default_property ? new CAT_PROPERTY(DEFAULT_PROPERTY::default_property)
                                                           : new CAT_PROPERTY();
    int i = create(name, tmp, 0);
    delete tmp;
    return i;
}

// Only this list is searched. An existing item keeps its property and mask; otherwise append
// writes p and m to the shared entry, whichever other lists hold the name.
int CATAGORY_LIST::create(const char *name, PROPERTY *p, ACTIVE_PROPERTY_MASK m) {
    int i = get_id(name);
    return i >= 0 ? i : append(name, p, m);
}

int CATAGORY_LIST::modify(const char *name, PROPERTY *p, ACTIVE_PROPERTY_MASK m) {
    int i = get_id(name);
    if (i < 0) return append(name, p, m);
    // Without a property the mask is ignored too, so an existing category stays unchanged.
    if (p) {
        items[i].set_property(p);
        items[i].set_mask(m);
    }
    return i;
}

// The caller must pass a valid index. Only the name leaves this list; the table entry stays for
// other lists.
void CATAGORY_LIST::remove_at(int i) {
    for (int k = i; k + 1 < len; k++) items[k].name = items[k + 1].name;
    items[len - 1].name = null_tok;
    len--;
}

int CATAGORY_LIST::delete_obj(const char *name) {
    int i = get_id(name);
    if (i < 0) return 0;
    remove_at(i);
    return 1;
}

// Up means towards the end of the list: in a, b, c moving a gives b, a, c. As entry 0 is applied
// last when attributes are resolved, a now yields to b.
int CATAGORY_LIST::move_up(const char *name) {
    int i = get_id(name);
    if (i < 0 || i >= len - 1) return 0;
    TOKEN t = items[i].name;
    items[i].name = items[i + 1].name;
    items[i + 1].name = t;
    return 1;
}

// Moves towards entry 0, which makes the category stronger in resolution; the first entry cannot
// move and gives 0.
int CATAGORY_LIST::move_down(const char *name) {
    int i = get_id(name);
    if (i <= 0) return 0;
    TOKEN t = items[i].name;
    items[i].name = items[i - 1].name;
    items[i - 1].name = t;
    return 1;
}

void CATAGORY_LIST::cat_union(CATAGORY_LIST *other) {
    if (!other || other == this) return;
    for (int i = 0; i < other->len; i++) {
        TOKEN t = other->items[i].name;
        if (get_id(t) < 0) append(t, other->items[i].get_property(), other->items[i].get_mask());
    }
}

// The caller owns the returned list. With a null other it holds every name of this one.
CATAGORY_LIST *CATAGORY_LIST::cat_diff(CATAGORY_LIST *other) {
    CATAGORY_LIST *d = new CATAGORY_LIST();
    for (int i = 0; i < len; i++) {
        TOKEN t = items[i].name;
        if (!other || other->get_id(t) < 0) d->append(t, items[i].get_property(), items[i].get_mask());
    }
    return d;
}

// Removes first, then rebuilds the list in the sequence of order, taking names found here or in
// added. With a, b here, c added, b removed and order c, a, b, the result is c, a. A name absent
// from order is dropped, so a null order empties the list.
void CATAGORY_LIST::modify(CATAGORY_LIST *added, CATAGORY_LIST *removed, CATAGORY_LIST *order) {
    if (removed)
        for (int i = 0; i < removed->len; i++) {
            int k = get_id(removed->items[i].name);
            if (k >= 0) remove_at(k);
        }
    // Built aside because the loop still looks names up in this list; copy replaces the contents
    // only at the end.
    CATAGORY_LIST n;
    if (order)
        for (int i = 0; i < order->len; i++) {
            TOKEN t = order->items[i].name;
            CATAGORY_LIST *from = get_id(t) >= 0 ? this : (added && added->get_id(t) >= 0) ? added : nullptr;
            if (from) {
                int k = from->get_id(t);
                n.append(t, from->items[k].get_property(), from->items[k].get_mask());
            }
        }
    copy(&n);
}

CUSTOM_MENU *CATAGORY_LIST::build_custom_menu() {
    TOKEN option("menu option", 2);
    std::vector<const char *> names;
    for (int i = 0; i < len; i++) {
        PROPERTY *p = items[i].get_property();
        // A category becomes a menu entry when its own category list contains "menu option".
        if (p && p->get_catagory_list()->get_id(option) >= 0) names.push_back(items[i].name.get_str());
    }
    if (!catagory_custom_menu_builder) {
        X_REPORT("custom menus are not available\n");
        return nullptr;
    }
    return catagory_custom_menu_builder((int)names.size(), names.data());
}

// ---------------------------------------------------------------- records

void CATAGORY_LIST::save(WRITE_OBJECT_LIST *w) {
    w->write_func_start("catagory_list");
    // A single name stays on the record's line; otherwise each name gets its own line.
    if (len == 1) {
        w->write(items[0].name.get_str());
        w->write_func_end(1);
        return;
    }
    for (int i = 0; i < len; i++) {
        w->write_nl();
        w->write(items[i].name.get_str());
    }
    w->write_func_end(0);
}

void *CATAGORY_LIST::load(READ_OBJECT_LIST *r) {
    CATAGORY_LIST *l = new CATAGORY_LIST();
    int n = r->get_param_cnt();
    if (n <= 0) return l;
    l->extend(n);
    l->len = n;
    // Parameters come off the stack last first, so filling from the end restores the saved order.
    // If a pop fails, the slots not reached keep null_tok.
    for (int i = n - 1; i >= 0; i--) {
        char *s = r->pop_param_str();
        if (r->param_error()) break;
        l->items[i].name = TOKEN(s, 2);
    }
    return l;
}

void CATAGORY_LIST::save_full(WRITE_OBJECT_LIST *w, int i) {
    PROPERTY *p = get_property(i);
    // A "cat" record needs the category's property; a name without one
    // has nothing to carry.
    if (!p) return;
    w->write_func_start("cat");
    w->write(get_name(i));
    w->write((long)get_mask(i));
    p->save(w);
    w->write_func_end(0);
}

void CATAGORY_LIST::load_full(READ_OBJECT_LIST *r) {
    // Nothing may change unless the whole record fits.
    if (r->get_param_cnt() != 3) {
        r->set_param_error("'%s' needs a name, a mask and a cat_property, %d parameters found\n", r->record_name(),
                           r->get_param_cnt());
        return;
    }
    // Popped in the reverse of the order save_full writes: name, mask, property.
    PROPERTY *p = static_cast<PROPERTY *>(r->pop_param("cat_property"));
    long mask = r->pop_param_long();
    char *name = r->pop_param_str();
    if (r->param_error() || !p) {
        delete p;
        return;
    }
    // The cast keeps the low 32 bits, so a mask that came in as -1 becomes 0xffffffff. A category
    // already in the list is replaced, not added twice.
    modify(name, p, (ACTIVE_PROPERTY_MASK)(uint32_t)mask);
    delete p;
}

void CATAGORY_LIST::save_all_catagories(WRITE_OBJECT_LIST *w) {
    CATAGORY_LIST &all = all_catagories();
    for (int i = 0; i < all.len; i++) all.save_full(w, i);
}

// The record goes straight into the registry, so there is no object to return.
void *CATAGORY_LIST::load_all_catagories(READ_OBJECT_LIST *r) {
    all_catagories().load_full(r);
    return nullptr;
}

CATAGORY_LIST &CATAGORY_LIST::all_catagories() {
    static CATAGORY_LIST registry;
    return registry;
}

void CATAGORY_LIST::reset_all_catagory_tables() {
    CATAGORY_LIST &all = all_catagories();
    delete[] all.items;
    all.items = nullptr;
    all.len = all.capacity = 0;
    // The table is keyed by token index, so it is emptied together with the token list; an entry
    // left behind could end up under another name.
    CATAGORY_ITEM::property_list().reset();
    TOKEN::token_list().reset();
}

// ---------------------------------------------------------------- resolution

EFFECTIVE_PROPERTY::EFFECTIVE_PROPERTY() {
    for (PROPERTY *&p : slots) p = nullptr;
}

EFFECTIVE_PROPERTY::~EFFECTIVE_PROPERTY() {
    for (PROPERTY *p : slots) delete p;
}

// Null until refresh has run. The object owns the result, and the next refresh deletes it.
PROPERTY *EFFECTIVE_PROPERTY::get_property(ACTIVE_PROPERTY_ID id) {
    if (id < 0 || id >= ACTIVE_PROPERTY_ID_COUNT) X_FATAL("invalid id = %d\n", id);
    return slots[id];
}

ACTIVE_PROPERTY_MASK EFFECTIVE_PROPERTY::map(ACTIVE_PROPERTY_ID id) {
    // Id 9 has no bit, so refresh copies nothing into its slot. Other ids map to their own bit,
    // for example 3 to 8.
    if (id == 9) return 0;
    if (id >= 0 && id < ACTIVE_PROPERTY_ID_COUNT) return 1u << id;
    X_FATAL("invalid property id %d\n", id);
}

// Overlays from on to, skipping values that count as unset: colour 0, thickness -1 and line ends
// of type 0. If to has colour 4 and thickness 2, and from has colour 0 and thickness 5, the result
// is colour 4 and thickness 5. The filled flag has no unset value and is always taken.
void EFFECTIVE_PROPERTY::set_well_defined(PROPERTY *to, PROPERTY *from) {
    if (!to || !from) return;
    if (from->get_colour() != 0) to->set_colour(from->get_colour());
    to->make_filled(from->is_filled());
    if (from->get_line_thickness() != -1) to->set_line_thickness(from->get_line_thickness());
    LINE_END_PROPERTY *f = from->get_line_end_property(), *t = to->get_line_end_property();
    if (f && t) {
        if (LINE_END_OBJECT::get_line_end_type(f->get_line_start()) != 0 && f->get_line_start())
            t->set_line_start(f->get_line_start());
        if (LINE_END_OBJECT::get_line_end_type(f->get_line_end()) != 0 && f->get_line_end())
            t->set_line_end(f->get_line_end());
    }
}

// Enters list l at depth: 0 when the walk must not go into it (a cycle, or
// deeper than the stack holds; the second is reported).
static int enter_walk(CATAGORY_LIST *l, int depth) {
    // Only lists on the current path block entry, so one reached through two separate branches is
    // walked twice. If a contains b and b contains a, the path is the start list, a's list, b's
    // list, and a's list is then refused.
    for (int k = 0; k < depth; k++)
        if (EFFECTIVE_PROPERTY::stk[k] == l) return 0;
    if (depth >= EFFECTIVE_PROPERTY::max_depth) {
        X_REPORT("catagory stack overflow\n");
        return 0;
    }
    EFFECTIVE_PROPERTY::stk[depth] = l;
    return 1;
}

void EFFECTIVE_PROPERTY::get_property(CATAGORY_LIST *l, ACTIVE_PROPERTY_MASK mask, PROPERTY *out, int depth) {
    if (!l || !enter_walk(l, depth)) return;
    for (int i = l->get_len() - 1; i >= 0; i--) {
        PROPERTY *p = l->get_property(i);
        if (!p) continue;  // a name without a category: no attributes
        // Nested categories go first so that p can override them. The descent does not depend on
        // p's mask: each nested category is tested against its own.
        get_property(p->get_catagory_list(), mask, out, depth + 1);
        if (mask & l->get_mask(i)) set_well_defined(out, p);
    }
}

// Null for a null or empty list. Otherwise attributes that no category defines keep the values of
// a fresh DEFAULT_PROPERTY, and the result carries l as its category list.
PROPERTY *EFFECTIVE_PROPERTY::get_property(CATAGORY_LIST *l, int type) {
    ACTIVE_PROPERTY_ID id = PROPERTY::map((PROPERTY_TYPE)type);
    if (id < 0 || id >= ACTIVE_PROPERTY_ID_COUNT) X_FATAL("invalid id = %d\n", id);
    if (!l || l->get_len() == 0) return nullptr;
    DEFAULT_PROPERTY tmp;
    get_property(l, 1u << id, &tmp, 0);
    tmp.change_catagory_list(l);
    return PROPERTY::build_property_object((PROPERTY_TYPE)type, &tmp);
}

DEFAULT_PROPERTY *EFFECTIVE_PROPERTY::combine_all_properties(CATAGORY_LIST *l) {
    DEFAULT_PROPERTY *d = new DEFAULT_PROPERTY();
    if (l) {
        // With all bits set, any category whose mask is not 0 contributes. The caller owns the
        // result, which is plain defaults when l is null.
        get_property(l, 0xffffffffu, d, 0);
        d->change_catagory_list(l);
    }
    return d;
}

void EFFECTIVE_PROPERTY::refresh(CATAGORY_LIST *l) {
    // Every slot starts afresh so that nothing from the previously resolved list survives;
    // pointers obtained earlier become invalid.
    for (PROPERTY *&p : slots) {
        delete p;
        p = new CAT_PROPERTY();
    }
    refresh(l, 0);
}

void EFFECTIVE_PROPERTY::refresh(CATAGORY_LIST *l, int depth) {
    if (!l || !enter_walk(l, depth)) return;
    for (int i = l->get_len() - 1; i >= 0; i--) {
        PROPERTY *p = l->get_property(i);
        if (!p) continue;
        refresh(p->get_catagory_list(), depth + 1);
        ACTIVE_PROPERTY_MASK m = l->get_mask(i);
        // One walk fills all slots: with mask 5, p is laid over slots 0 and 2 only.
        for (int id = 0; id < ACTIVE_PROPERTY_ID_COUNT; id++)
            if (map(id) & m) set_well_defined(slots[id], p);
    }
}
