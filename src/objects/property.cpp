// The property base, line-end pairs and the record layouts.
#include "objects/property.h"

#include <cstring>
#include <typeinfo>
#include <vector>

#include "objects/read_object_list.h"
#include "objects/write_object_list.h"
#include "settings/err_log.h"

PROPERTY_DIALOG_HOOKS property_dialog_hooks;

// ---------------------------------------------------------------- line ends

// A plain LINE_END_OBJECT is the end that draws nothing.
static bool draws(const LINE_END_OBJECT *e) { return e && typeid(*e) != typeid(LINE_END_OBJECT); }

void LINE_END_PROPERTY::note_ends() { drawn_ends = draws(start) || draws(end); }

// A pair holds shared ends only (LINE_END_OBJECT::shared): copying a pair
// copies two pointers, and a pair deletes nothing.
LINE_END_PROPERTY::LINE_END_PROPERTY() : start(LINE_END_OBJECT::shared(0)), end(LINE_END_OBJECT::shared(0)) {}

// The source's flag is kept up to date with its ends.
LINE_END_PROPERTY::LINE_END_PROPERTY(LINE_END_PROPERTY *source)
    : start(source ? source->start : nullptr), end(source ? source->end : nullptr) {
    drawn_ends = source && source->drawn_ends;
}

// The pair takes the ends it is given: each is replaced by its shared
// equal and goes.
static LINE_END_OBJECT *adopt(LINE_END_OBJECT *e) {
    LINE_END_OBJECT *s = LINE_END_OBJECT::shared(e);
    if (s != e) delete e;
    return s;
}

LINE_END_PROPERTY::LINE_END_PROPERTY(LINE_END_OBJECT *s, LINE_END_OBJECT *e) : start(adopt(s)), end(adopt(e)) {
    note_ends();
}

LINE_END_PROPERTY::~LINE_END_PROPERTY() = default;

void LINE_END_PROPERTY::copy(LINE_END_PROPERTY *source) {
    start = source->start;
    end = source->end;
    drawn_ends = source->drawn_ends;
}

static void replace_by_type(LINE_END_OBJECT *&slot, int type) {
    if (LINE_END_OBJECT::get_line_end_type(slot) == type) return;
    slot = LINE_END_OBJECT::shared(type);
}

static void replace_by_clone(LINE_END_OBJECT *&slot, LINE_END_OBJECT *e) {
    if (e == slot) return;
    slot = LINE_END_OBJECT::shared(e);
}

void LINE_END_PROPERTY::set_line_start(int type) {
    replace_by_type(start, type);
    note_ends();
}
void LINE_END_PROPERTY::set_line_end(int type) {
    replace_by_type(end, type);
    note_ends();
}
void LINE_END_PROPERTY::set_line_start(LINE_END_OBJECT *e) {
    replace_by_clone(start, e);
    note_ends();
}
void LINE_END_PROPERTY::set_line_end(LINE_END_OBJECT *e) {
    replace_by_clone(end, e);
    note_ends();
}

// ---------------------------------------------------------------- PROPERTY

static void check_source(PROPERTY *source) {
    if (!source || source->validate_property()) X_FATAL("trying to use invalid property\n");
}

PROPERTY::PROPERTY(PROPERTY_TYPE t, LINE_END_PROPERTY *ends) : type(t) {
    if (ends) line_ends = new LINE_END_PROPERTY(ends);
    validity = PROPERTY_VALID;
}

PROPERTY::PROPERTY(PROPERTY_TYPE t, PROPERTY *source, LINE_END_PROPERTY *ends) : type(t) {
    check_source(source);
    colour = source->colour;
    line_thickness = source->line_thickness;
    filled = source->filled;
    callback = source->callback;
    receiver = source->receiver;
    catagory_list.copy(&source->catagory_list);
    if (ends) line_ends = new LINE_END_PROPERTY(source->line_ends ? source->line_ends : ends);
    validity = PROPERTY_VALID;
}

PROPERTY::~PROPERTY() {
    if (in_use) X_FATAL("trying to delete PROPERTY that is in use\n");
    if (holders) X_FATAL("trying to delete PROPERTY that is shared\n");
    if (validity != PROPERTY_VALID) X_FATAL("trying to delete invalid PROPERTY\n");
    validity = PROPERTY_VALID + 1;
    delete line_ends;
    line_ends = nullptr;
}

void PROPERTY::copy(PROPERTY *source) {
    check_source(source);
    if (source == this) return;
    colour = source->colour;
    line_thickness = source->line_thickness;
    filled = source->filled;
    callback = source->callback;
    receiver = source->receiver;
    catagory_list.copy(&source->catagory_list);
    if (line_ends) {
        if (!source->line_ends) X_FATAL("destination object needs line ends which source object cannot supply\n");
        line_ends->copy(source->line_ends);
    }
}

// ---------------------------------------------------------------- sharing

static CATAGORY_LIST &names_of(const CATAGORY_LIST *l) { return *const_cast<CATAGORY_LIST *>(l); }

bool PROPERTY::same_as(const PROPERTY *o) const {
    if (o == this) return true;
    if (typeid(*o) != typeid(*this) || o->type != type || o->colour != colour ||
        o->line_thickness != line_thickness || o->filled != filled || o->callback != callback ||
        o->receiver != receiver || !o->line_ends != !line_ends)
        return false;
    if (line_ends && (o->line_ends->get_line_start() != line_ends->get_line_start() ||
                      o->line_ends->get_line_end() != line_ends->get_line_end()))
        return false;
    int n = catagory_list.get_len();
    if (o->catagory_list.get_len() != n) return false;
    for (int i = 0; i < n; i++)
        if (names_of(&o->catagory_list).get_name_token(i) != names_of(&catagory_list).get_name_token(i)) return false;
    return true;
}

unsigned long PROPERTY::sharing_hash() const {
    unsigned long h = 14695981039346656037ul;
    auto mix = [&h](unsigned long v) { h = (h ^ v) * 1099511628211ul; };
    mix((unsigned long)type);
    mix((unsigned long)(uint32_t)colour);
    mix((unsigned long)(uint32_t)line_thickness);
    mix((unsigned long)filled);
    mix((unsigned long)(uintptr_t)receiver);
    if (line_ends) {
        mix((unsigned long)(uintptr_t)line_ends->get_line_start());
        mix((unsigned long)(uintptr_t)line_ends->get_line_end());
    }
    for (int i = 0; i < catagory_list.get_len(); i++)
        mix((unsigned long)names_of(&catagory_list).get_name_token(i).get_indx());
    // The low bits pick the table slot: let every bit reach them.
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdul;
    h ^= h >> 33;
    return h;
}

namespace {
// The shared properties, one of each value, in an open-addressed table
// (linear probing), so that sharing a property allocates nothing of its
// own.  Made on first use and kept to the end of the program, since objects
// may go after static destructors.
class SHARED_PROPERTIES {
  public:
    // The shared equal of p, or p itself once entered.
    PROPERTY *find_or_enter(PROPERTY *p) {
        if ((used + 1) * 4 > slots.size() * 3) grow();
        size_t mask = slots.size() - 1;
        for (size_t i = p->sharing_hash() & mask;; i = (i + 1) & mask) {
            if (!slots[i]) {
                slots[i] = p;
                used++;
                return p;
            }
            if (slots[i]->same_as(p)) return slots[i];
        }
    }
    // The shared equal of p, or null; enters nothing.  The one found last
    // for p's type is compared first: a document's records of one kind
    // mostly repeat a value.
    PROPERTY *find(const PROPERTY *p) {
        if (slots.empty()) return nullptr;
        PROPERTY **last = last_found(p);
        if (last && *last && (*last)->same_as(p)) return *last;
        size_t mask = slots.size() - 1;
        for (size_t i = p->sharing_hash() & mask; slots[i]; i = (i + 1) & mask)
            if (slots[i]->same_as(p)) {
                if (last) *last = slots[i];
                return slots[i];
            }
        return nullptr;
    }
    // Takes the entered p out; the entries after it close up.
    void remove(PROPERTY *p) {
        if (PROPERTY **last = last_found(p))
            if (*last == p) *last = nullptr;
        if (slots.empty()) return;
        size_t mask = slots.size() - 1, i = p->sharing_hash() & mask;
        while (slots[i] != p) {
            if (!slots[i]) return;
            i = (i + 1) & mask;
        }
        for (size_t j = (i + 1) & mask; slots[j]; j = (j + 1) & mask) {
            size_t home = slots[j]->sharing_hash() & mask;
            // The entry at j may fill the gap at i unless its home lies
            // in the cyclic range (i, j].
            bool stays = i <= j ? (home > i && home <= j) : (home > i || home <= j);
            if (!stays) {
                slots[i] = slots[j];
                i = j;
            }
        }
        slots[i] = nullptr;
        used--;
    }

  private:
    // Only entered properties are kept here, and one leaves when it leaves
    // the table.
    PROPERTY **last_found(const PROPERTY *p) {
        unsigned t = (unsigned)p->get_type();
        return t < sizeof recent / sizeof recent[0] ? &recent[t] : nullptr;
    }
    void grow() {
        std::vector<PROPERTY *> old(slots.empty() ? 64 : slots.size() * 2, nullptr);
        old.swap(slots);
        used = 0;
        for (PROPERTY *p : old)
            if (p) find_or_enter(p);
    }
    std::vector<PROPERTY *> slots;
    size_t used = 0;
    PROPERTY *recent[CODE_BACKGROUND_PROPERTY_TYPE + 1] = {};
};

SHARED_PROPERTIES &shared_properties() {
    static SHARED_PROPERTIES *table = new SHARED_PROPERTIES;
    return *table;
}
}  // namespace

PROPERTY *PROPERTY::share(PROPERTY *p) {
    // A property of the category table is never an object's alone.
    if (!p || p->holders || p->in_use || p->validate_property()) return p;
    PROPERTY *q = shared_properties().find_or_enter(p);
    if (q == p) {
        p->holders = 1;
        return p;
    }
    q->holders++;
    delete p;
    return q;
}

PROPERTY *PROPERTY::hold(PROPERTY *p) {
    if (!p) return nullptr;
    if (p->holders) {
        p->holders++;
        return p;
    }
    // A copy of p would find the shared equal of p: look for it first and
    // copy only when there is none.
    if (!p->validate_property()) {
        if (PROPERTY *q = shared_properties().find(p)) {
            q->holders++;
            return q;
        }
    }
    return share(p->clone_object());
}

void PROPERTY::release(PROPERTY *p) {
    if (!p) return;
    if (p->holders > 1) {
        p->holders--;
        return;
    }
    if (p->holders == 1) {
        shared_properties().remove(p);
        p->holders = 0;
    }
    delete p;
}

PROPERTY *PROPERTY::own(PROPERTY *p) {
    if (!p || !p->holders) return p;
    if (p->holders == 1) {
        shared_properties().remove(p);
        p->holders = 0;
        return p;
    }
    p->holders--;
    return p->clone_object();
}

void PROPERTY::change_catagory_list(CATAGORY_LIST *l) {
    if (l != &catagory_list) catagory_list.copy(l);
}

void PROPERTY::set_line_end_property(LINE_END_PROPERTY *ends) {
    if (ends == line_ends) return;
    delete line_ends;
    line_ends = ends;
}

CONTROL_FRAME *PROPERTY::invoke_property_dialog(int x, int y, PROPERTY_CALLBACK cb, TASK *rcv, PROPERTY *second) {
    callback = cb;
    receiver = rcv;
    if (second) {
        second->callback = cb;
        second->receiver = rcv;
    }
    return invoke_property_dialog(x, y, second);
}

void PROPERTY::notify_property_change() { call_task<PROPERTY *>(receiver, callback, this); }

void PROPERTY::invoke_catagory_dialog(CATAGORY_LIST_CALLBACK cb, TASK *rcv) {
    if (!property_dialog_hooks.catagory_dialog) {
        X_REPORT("the category editor is not available\n");
        return;
    }
    property_dialog_hooks.catagory_dialog(&catagory_list, cb, rcv);
}

ACTIVE_PROPERTY_ID PROPERTY::map(PROPERTY_TYPE t) {
    switch (t) {
    case LINE_PROPERTY_TYPE: return 0;
    case CURVE_PROPERTY_TYPE: return 1;
    case ARC_PROPERTY_TYPE: return 2;
    case TEXTBOX_PROPERTY_TYPE:
    case CODE_PROPERTY_TYPE: return 3;
    case CIRCLE_PROPERTY_TYPE: return 4;
    case RECTANGLE_PROPERTY_TYPE: return 5;
    case ELIPSE_PROPERTY_TYPE: return 6;
    case POLYGON_PROPERTY_TYPE: return 7;
    case GROUP_PROPERTY_TYPE: return 8;
    case IMAGE_PROPERTY_TYPE: return 9;
    case GLUE_PROPERTY_TYPE: return 10;
    case TEXT_BACKGROUND_PROPERTY_TYPE:
    case CODE_BACKGROUND_PROPERTY_TYPE: return 11;
    case GROUP_BACKGROUND_PROPERTY_TYPE: return 12;
    default: break;
    }
    X_FATAL("invalid type %d\n", (int)t);
}

PROPERTY_TYPE PROPERTY::map(GRAPHIC_OBJECT_TYPE kind) {
    if (kind >= GRAPHIC_OBJECT_LINE && kind <= GRAPHIC_OBJECT_IMAGE) return (PROPERTY_TYPE)kind;
    if (kind == GRAPHIC_OBJECT_GLUE) return GLUE_PROPERTY_TYPE;
    if (kind == GRAPHIC_OBJECT_CODE) return CODE_PROPERTY_TYPE;
    X_FATAL("cannot handle type %d\n", (int)kind);
}

PROPERTY *PROPERTY::build_property_object(PROPERTY_TYPE t, DEFAULT_PROPERTY *s) {
    switch (t) {
    case LINE_PROPERTY_TYPE: return new LINE_PROPERTY(s);
    case CIRCLE_PROPERTY_TYPE: return new CIRCLE_PROPERTY(s);
    case ELIPSE_PROPERTY_TYPE: return new ELIPSE_PROPERTY(s);
    case CURVE_PROPERTY_TYPE: return new CURVE_PROPERTY(s);
    case RECTANGLE_PROPERTY_TYPE: return new RECTANGLE_PROPERTY(s);
    case GROUP_PROPERTY_TYPE: return new GROUP_PROPERTY(s);
    case TEXTBOX_PROPERTY_TYPE:
    case CODE_PROPERTY_TYPE: return new TEXTBOX_PROPERTY(s);
    case POLYGON_PROPERTY_TYPE: return new POLYGON_PROPERTY(s);
    case ARC_PROPERTY_TYPE: return new ARC_PROPERTY(s);
    case IMAGE_PROPERTY_TYPE: return new IMAGE_PROPERTY(s);
    case GLUE_PROPERTY_TYPE: return new GLUE_PROPERTY(s);
    case TEXT_BACKGROUND_PROPERTY_TYPE:
    case CODE_BACKGROUND_PROPERTY_TYPE: return new TEXT_BACKGROUND_PROPERTY(s);
    case GROUP_BACKGROUND_PROPERTY_TYPE: return new GROUP_BACKGROUND_PROPERTY(s);
    default: break;
    }
    X_FATAL("invalid type %d\n", (int)t);
}

// ---------------------------------------------------------------- records

static void save_line_ends(WRITE_OBJECT_LIST *w, LINE_END_PROPERTY *ends) {
    LINE_END_OBJECT *e[2] = {ends->get_line_start(), ends->get_line_end()};
    for (LINE_END_OBJECT *o : e) {
        if (o) {
            o->save(w);
        } else {
            w->write_func_start("line_end");
            w->write(-1);
            w->write_func_end(1);
        }
    }
}

void PROPERTY::save_base(WRITE_OBJECT_LIST *w, const char *keyword) {
    w->write_func_start(keyword);
    if (catagory_list.get_len() > 0) {
        catagory_list.save(w);
        w->write_func_end(0);
        return;
    }
    w->write(colour);
    w->write(line_thickness);
    w->write(filled);
    if (line_ends) save_line_ends(w, line_ends);
    w->write_func_end(!line_ends);
}

void PROPERTY::save_base_special(WRITE_OBJECT_LIST *w, const char *keyword) {
    w->write_func_start(keyword);
    w->write(colour);
    w->write(line_thickness);
    w->write(filled);
    if (line_ends) save_line_ends(w, line_ends);
    if (catagory_list.get_len() > 0) catagory_list.save(w);
    w->write_func_end(!line_ends && catagory_list.get_len() == 0);
}

// Whether a parameter's type text t names a record of keyword kw.  The
// reader gives the table's own text for a record and its atom text for a
// word, so most answers need no compare of the texts.
static bool type_is(const char *t, int kw) {
    const char *k = load_desc_tbl[kw].keyword;
    if (t == k) return true;
    if (!t || t == READ_OBJECT_LIST::atom_type) return false;
    return t[0] == k[0] && strcmp(t, k) == 0;
}

static int last_param_is(READ_OBJECT_LIST *r, int kw) {
    if (r->get_param_cnt() <= 0) return 0;
    return type_is(r->get_param_type(), kw);
}

// The two line ends of a record: shared ends, as the "line_end" record
// reads, which a pair takes as they are.
struct READ_ENDS {
    LINE_END_OBJECT *start = nullptr;
    LINE_END_OBJECT *end = nullptr;
    bool given = false;
};

// Pops the end and then the start line end; a failed read unless both
// are there.
static void pop_line_ends(READ_OBJECT_LIST *r, READ_ENDS &ends) {
    const char *kw = load_desc_tbl[KW_LINE_END].keyword;
    ends.end = static_cast<LINE_END_OBJECT *>(r->pop_param(kw));
    if (!r->param_error()) ends.start = static_cast<LINE_END_OBJECT *>(r->pop_param(kw));
    ends.given = !r->param_error();
}

// Colour, thickness and filled, popped from the end; the line ends read
// before them must fit the class.  The property's own pair takes the ends.
static int read_attributes(PROPERTY *p, READ_OBJECT_LIST *r, const READ_ENDS &ends) {
    long filled = r->pop_param_long();
    long thickness = r->pop_param_long();
    long colour = r->pop_param_long();
    if (r->param_error()) return 0;
    LINE_END_PROPERTY *own = p->get_line_end_property();
    if (ends.given && !own) {
        r->set_param_error("LINE_END_PROPERTY not expected\n");
        return 0;
    }
    if (!ends.given && own) {
        r->set_param_error("LINE_END_PROPERTY expected\n");
        return 0;
    }
    p->set_colour((int)colour);
    p->set_line_thickness((int)thickness);
    p->make_filled(filled != 0);
    if (own) {
        own->set_line_start(ends.start);
        own->set_line_end(ends.end);
    }
    return 1;
}

int PROPERTY::load_base(READ_OBJECT_LIST *r) {
    if (r->get_param_cnt() == 0) {
        r->set_param_error("'%s' has no parameters\n", r->record_name());
        return 0;
    }
    // The last parameter's type, looked up once for both tests.
    const char *last = r->get_param_cnt() > 0 ? r->get_param_type() : nullptr;
    if (type_is(last, KW_CATAGORY_LIST)) {
        CATAGORY_LIST *l = static_cast<CATAGORY_LIST *>(r->pop_param(load_desc_tbl[KW_CATAGORY_LIST].keyword));
        if (!l) return 0;
        EFFECTIVE_PROPERTY e;
        // The default property serves every kind: its categories combine
        // as for a change of the default's categories.
        PROPERTY *p = type == DEFAULT_PROPERTY_TYPE ? e.combine_all_properties(l) : e.get_property(l, type);
        if (p) {
            copy(p);
            delete p;
        }
        delete l;
        return 1;
    }
    READ_ENDS ends;
    if (type_is(last, KW_LINE_END)) pop_line_ends(r, ends);
    if (r->param_error()) return 0;
    return read_attributes(this, r, ends);
}

int PROPERTY::load_base_special(READ_OBJECT_LIST *r) {
    if (r->get_param_cnt() == 0) {
        r->set_param_error("'%s' has no parameters\n", r->record_name());
        return 0;
    }
    CATAGORY_LIST *l = nullptr;
    if (last_param_is(r, KW_CATAGORY_LIST)) {
        l = static_cast<CATAGORY_LIST *>(r->pop_param(load_desc_tbl[KW_CATAGORY_LIST].keyword));
        if (!l) return 0;
    }
    READ_ENDS ends;
    if (last_param_is(r, KW_LINE_END)) pop_line_ends(r, ends);
    if (r->param_error() || !read_attributes(this, r, ends)) {
        delete l;
        return 0;
    }
    if (l) catagory_list.copy(l);
    delete l;
    return 1;
}
