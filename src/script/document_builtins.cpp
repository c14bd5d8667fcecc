// The document built-ins: scripts read and change the objects of a drawing
// by handle, and add document sections, procedures and custom options to
// the drawing windows' shared tables.
#include <cstring>
#include <string>

#include "objects/property.h"
#include "script/code_object.h"
#include "script/document_functions.h"
#include "script/document_text.h"
#include "script/handles.h"
#include "settings/err_log.h"
#include "shapes/circle.h"
#include "shapes/group.h"
#include "shapes/kinds.h"
#include "shapes/line.h"
#include "shapes/rectangle.h"


// ---------------------------------------------------------------- plain functions

namespace {

// Lets scripts work on drawing objects by handle and add entries to the drawing windows' tables. A
// built-in receives its operands as tokens, turns a handle into an object where it needs one, and
// returns a value, tok_void or tok_error. Error tokens are tested before their values are used,
// but a bad object operand does not have the same result everywhere: some built-ins fail, others
// return a default or do nothing. Drawing and colour go through the plain functions, and additions
// go through window hooks that may be unset. A static registrar hands over the table of names and
// operand counts.
bool in_window(GRAPHIC_OBJECT_CORE *o) { return o && o->get_ddev() && o->get_ddev()->dwin; }

CODE_OBJECT *code_object_of(int handle) {
    return as_code_object(get_object(handle), "code object expected\n");
}

}   // namespace

// A null name is run as "", and a handle that gives no code object runs nothing.
void trigger(int handle, char *name) {
    if (CODE_OBJECT *c = code_object_of(handle))
        c->execute_section(name ? name : "");
}

// Returns 0 for a missing object or property as well as for colour 0, so a caller that must tell
// them apart has to check the object first.
int get_colour(int handle) {
    GRAPHIC_OBJECT_CORE *o = get_object(handle);
    return o && o->read_property() ? o->read_property()->get_colour() : 0;
}

void set_colour(int handle, int colour) {
    GRAPHIC_OBJECT_CORE *o = get_object(handle);
    if (!o || !o->get_property())
        return;
    // An object in no window has nothing on screen to refresh, so only the property changes.
    if (!in_window(o)) {
        o->get_property()->set_colour(colour);
        return;
    }
    // The erase has to run while the property still has the old colour, the one the object was
    // drawn in; the draw then uses the new one.
    o->dwin_erase_extern_safe();
    o->get_property()->set_colour(colour);
    o->dwin_draw_extern_safe();
}

void extern_draw(int handle) {
    GRAPHIC_OBJECT_CORE *o = get_object(handle);
    // in_window() also covers a null object, so a bad handle ends here without a draw.
    if (in_window(o))
        o->dwin_draw_extern_safe();
}

void extern_erase(int handle) {
    GRAPHIC_OBJECT_CORE *o = get_object(handle);
    if (in_window(o))
        o->dwin_erase_extern_safe();
}

// ---------------------------------------------------------------- operands

namespace {

using QEL::EXTERN_FUNC;
using QEL::STRING_VALUE;
using QEL::STRUCTURE;
using QEL::TOKEN;
using QEL::VALUE;
using QEL::tok_error;
using QEL::tok_void;

// Operand i as an object: none for the error token or a handle that names
// no object (reported).
GRAPHIC_OBJECT_CORE *get_param_object(TOKEN *args, int i) {
    if (args[i].is_error())
        return nullptr;
    return get_object(args[i].get_int());
}

// The same, cast to a code object; an object of another kind is reported.
CODE_OBJECT *get_param_code_object(TOKEN *args, int i) {
    return as_code_object(get_param_object(args, i), "invalid CODE_OBJECT\n");
}

bool is_text(const TOKEN &t) { return t.get_value_type() == STRING_VALUE; }
// Null becomes "" because callers build a std::string from the result, which must not be given
// null.
const char *text_of(const TOKEN &t) {
    const char *s = t.get_str();
    return s ? s : "";
}

void note_missing(const char *what) {
    static int noted = 0;
    // The count is shared by all names: three messages about add_proc leave one for
    // add_code_section, and after four in total the rest are silent.
    if (noted++ < 4)
        X_REPORT("%s: no drawing window provides it\n", what);
}

// ---------------------------------------------------------------- the built-ins

TOKEN do_draw(int, TOKEN *args) {
    GRAPHIC_OBJECT_CORE *o = get_param_object(args, 0);
    if (!o)
        return tok_error;
    // The object is turned back into a handle because extern_draw() takes one. For an object in no
    // window nothing is drawn, yet the script still gets tok_void.
    extern_draw(get_object_handle(o));
    return tok_void;
}

TOKEN do_erase(int, TOKEN *args) {
    GRAPHIC_OBJECT_CORE *o = get_param_object(args, 0);
    if (!o)
        return tok_error;
    extern_erase(get_object_handle(o));
    return tok_void;
}

// Document text cannot end the program: there it ends the running text.
TOKEN do_abort(int, TOKEN *) {
    if (QEL::in_document_text())
        QEL::end_document_text("terminated due to QEL abort()");
    // This call must not come back, as the function has no return after it.
    X_FATAL("terminated due to QEL abort()\n");
}

TOKEN do_get_context(int, TOKEN *args) {
    CODE_OBJECT *c = get_param_code_object(args, 0);
    if (!c)
        return tok_error;
    // The token is built from the address of the object's own context symbol; the cast selects the
    // constructor for a symbol.
    TOKEN t(static_cast<QEL::SYMBOL *>(&c->get_context()));
    // The token keeps the value's body alive should the object go while
    // the expression still uses it.
    t.value = c->get_context().value;
    return t;
}

TOKEN do_get_global_handle(int, TOKEN *args) {
    // An error operand gives handle 0, whereas a handle that names no object gives tok_error.
    if (args[0].is_error())
        return TOKEN(0L);
    GRAPHIC_OBJECT_CORE *o = get_object(args[0].get_int());
    if (!o)
        return tok_error;
    return TOKEN((long)QEL::register_handle(o, QEL::HANDLE_OBJECT));
}

TOKEN do_get_data(int, TOKEN *args) {
    // This test comes first, so an error object gives "" even when the second operand is an error
    // too.
    if (args[0].is_error())
        return TOKEN("");
    if (args[1].is_error())
        return tok_error;
    CODE_OBJECT *c = get_param_code_object(args, 0);
    if (!c)
        return tok_error;
    // The type of the second operand selects the store: a text such as "size" is looked up as a
    // key, while a number such as 3 is a data line.
    if (is_text(args[1]))
        return TOKEN(c->get_keyed_data(text_of(args[1])));
    return TOKEN(c->get_data(args[1].get_int()));
}

TOKEN do_set_data(int, TOKEN *args) {
    // Key and value are tested before the object, so an error in either wins. If only the object
    // is an error, the call does nothing and still returns tok_void.
    if (args[1].is_error() || args[2].is_error())
        return tok_error;
    if (args[0].is_error())
        return tok_void;
    CODE_OBJECT *c = get_param_code_object(args, 0);
    if (!c)
        return tok_error;
    // The texts are copied: the change redraws, and the redraw runs scripts.
    std::string value = is_text(args[2]) ? text_of(args[2]) : std::to_string(args[2].get_int());
    // By now the value is text whatever its type was, so the number 42 is stored as "42".
    if (is_text(args[1])) {
        std::string key = text_of(args[1]);
        c->set_keyed_data(key.c_str(), value.c_str());
    } else {
        int line = args[1].get_int();
        // MAX_DATA_LINE itself is accepted; one more is reported and leaves the object unchanged.
        if (line > CODE_OBJECT::MAX_DATA_LINE) {
            X_REPORT("data line %d is past line %d, the last a code object keeps, so nothing is set\n", line,
                     CODE_OBJECT::MAX_DATA_LINE);
            return tok_error;
        }
        c->set_data(line, value.c_str());
    }
    return tok_void;
}

TOKEN do_get_colour(int, TOKEN *args) {
    if (args[0].is_error())
        return TOKEN(0L);
    // The object is looked up here first because get_colour() would answer 0 for a missing one,
    // which looks like a real colour.
    GRAPHIC_OBJECT_CORE *o = get_object(args[0].get_int());
    if (!o)
        return tok_error;
    return TOKEN((long)get_colour(args[0].get_int()));
}

TOKEN do_set_colour(int, TOKEN *args) {
    if (args[0].is_error() || args[1].is_error())
        return tok_error;
    // The plain set_colour() returns nothing, so a bad handle has to be found here. An object
    // without a property passes and stays unchanged.
    if (!get_object(args[0].get_int()))
        return tok_error;
    set_colour(args[0].get_int(), args[1].get_int());
    return tok_void;
}

TOKEN do_get_repeat_interval(int, TOKEN *args) {
    CODE_OBJECT *c = get_param_code_object(args, 0);
    // An operand that is no code object gives 0, the same as an interval of 0.
    return TOKEN((long)(c ? c->get_repeat_interval() : 0));
}

TOKEN do_set_repeat_interval(int, TOKEN *args) {
    // An error value fails the call, but an error object is passed over quietly. The order decides
    // the result when both are errors.
    if (args[1].is_error())
        return tok_error;
    if (args[0].is_error())
        return tok_void;
    CODE_OBJECT *c = get_param_code_object(args, 0);
    if (!c)
        return tok_error;
    c->set_repeat_interval(args[1].get_int());
    return tok_void;
}

TOKEN do_get_timeout(int, TOKEN *args) {
    CODE_OBJECT *c = get_param_code_object(args, 0);
    // As with the repeat interval, 0 can also mean that there was no code object.
    return TOKEN((long)(c ? c->get_timeout() : 0));
}

TOKEN do_set_timeout(int, TOKEN *args) {
    // The same order as for the repeat interval: first the value, then the object, then its kind.
    if (args[1].is_error())
        return tok_error;
    if (args[0].is_error())
        return tok_void;
    CODE_OBJECT *c = get_param_code_object(args, 0);
    if (!c)
        return tok_error;
    c->set_timeout(args[1].get_int());
    return tok_void;
}

TOKEN do_trigger(int, TOKEN *args) {
    if (args[1].is_error())
        return tok_error;
    if (args[0].is_error())
        return tok_void;
    CODE_OBJECT *c = as_code_object(get_param_object(args, 0), "code object expected\n");
    if (!c)
        return tok_error;
    // The name is copied before the run, so it stays valid whatever the section does to the value
    // behind the token.
    std::string name = text_of(args[1]);
    c->execute_section(name.c_str());
    return tok_void;
}

const char *type_name(int t) {
    static const char *const names[] = {"line",    "circle",  "elipse", "curve", "rectangle",
                                        "group",   "textbox", "polygon", "arc",  "image",
                                        "glue",    "gluepoint", "code",  "inst_code"};
    // Types count from 1 and the array from 0: type 1 is "line" and 14 is "inst_code". Type -1
    // gives "invalid", and others such as 0 or 15 give "illegal". A new type needs both a name at
    // its place and a higher limit here.
    if (t >= 1 && t <= 14)
        return names[t - 1];
    return t == -1 ? "invalid" : "illegal";
}

TOKEN do_get_type(int, TOKEN *args) {
    GRAPHIC_OBJECT_CORE *o = get_param_object(args, 0);
    if (!o)
        return tok_error;
    return TOKEN(type_name(o->get_type()));
}

// Returns null for an error token, an unknown handle and an object of another kind, which the
// callers turn into tok_error. The type is checked before the cast to a group.
GROUP_OBJECT *group_operand(TOKEN *args) {
    GRAPHIC_OBJECT_CORE *o = get_param_object(args, 0);
    if (!o || o->get_type() != GRAPHIC_OBJECT_GROUP)
        return nullptr;
    return get_group_object(o);
}

TOKEN do_get_item(int, TOKEN *args) {
    GROUP_OBJECT *g = group_operand(args);
    if (!g || args[1].is_error())
        return tok_error;
    int i = args[1].get_int();
    // Items count from 0, so in a group of three, 0 to 2 are valid and 3 is reported.
    if (i < 0 || i >= g->get_item_cnt()) {
        X_REPORT("invalid indx %d\n", i);
        return tok_error;
    }
    GRAPHIC_OBJECT_CORE *item = g->get_item(i);
    // The item itself is not returned to the script; it is registered and the script gets the
    // resulting handle.
    return TOKEN((long)QEL::register_handle(item, QEL::HANDLE_OBJECT));
}

TOKEN do_get_item_cnt(int, TOKEN *args) {
    GROUP_OBJECT *g = group_operand(args);
    if (!g)
        return tok_error;
    return TOKEN((long)g->get_item_cnt());
}

// The corners of the kinds that have two (a code object's are its frame's).
bool object_corners(GRAPHIC_OBJECT_CORE *o, int *x1, int *y1, int *x2, int *y2) {
    // On false the four outputs are left unset, so the caller may read them only after true. The
    // kinds that break out of the switch share the copy at the end through r.
    RECTANGLE_OBJECT *r = nullptr;
    switch (o->get_type()) {
    case GRAPHIC_OBJECT_LINE: {
        LINE_OBJECT *l = get_line_object(o);
        *x1 = l->get_x1(), *y1 = l->get_y1(), *x2 = l->get_x2(), *y2 = l->get_y2();
        return true;
    }
    case GRAPHIC_OBJECT_RECTANGLE: r = get_rectangle_object(o); break;
    case GRAPHIC_OBJECT_GROUP: r = get_group_object(o)->get_frame(); break;
    case GRAPHIC_OBJECT_CODE:
    case GRAPHIC_OBJECT_INST_CODE: r = get_code_object(o)->get_rectangle(); break;
    default: return false;
    }
    *x1 = r->get_x1(), *y1 = r->get_y1(), *x2 = r->get_x2(), *y2 = r->get_y2();
    return true;
}

TOKEN do_get_coord(int, TOKEN *args) {
    GRAPHIC_OBJECT_CORE *o = get_param_object(args, 0);
    if (!o)
        return tok_error;
    DDEV *d = o->get_ddev();
    // Results are relative to the device's origin: x1 at 120 with an origin of 100 gives 20.
    // Without a device the origin counts as 0 and the stored coordinates come out unchanged.
    long xo = d ? d->x_origin : 0, yo = d ? d->y_origin : 0;
    STRUCTURE s;
    int x1, y1, x2, y2;
    if (object_corners(o, &x1, &y1, &x2, &y2)) {
        *s.get_member("x1") = VALUE((long)x1 - xo);
        *s.get_member("y1") = VALUE((long)y1 - yo);
        *s.get_member("x2") = VALUE((long)x2 - xo);
        *s.get_member("y2") = VALUE((long)y2 - yo);
    } else if (o->get_type() == GRAPHIC_OBJECT_CIRCLE) {
        // The radius is a length, not a position, so the origin is not subtracted from it.
        CIRCLE_OBJECT *c = get_circle_object(o);
        *s.get_member("x1") = VALUE((long)c->get_x1() - xo);
        *s.get_member("y1") = VALUE((long)c->get_y1() - yo);
        *s.get_member("radius") = VALUE((long)c->get_radius());
    }
    // A kind with neither corners nor a radius yields a structure in which no member was set, not
    // an error. A script should therefore look at get_type first.
    return TOKEN(s);
}

TOKEN do_add_code_section(int, TOKEN *args) {
    if (args[0].is_error() || args[1].is_error())
        return tok_error;
    // Both texts are copied so that the hook works on strings this function owns until it returns.
    std::string name = text_of(args[0]), text = text_of(args[1]);
    // The hook is tested at each call, so it may be installed after the built-ins are registered.
    // When it is unset the script still gets tok_void, and only the note tells of it.
    if (code_object_window_hooks.add_code_section)
        code_object_window_hooks.add_code_section(name.c_str(), text.c_str());
    else
        note_missing("add_code_section");
    return tok_void;
}

TOKEN do_add_proc(int, TOKEN *args) {
    if (args[0].is_error() || args[1].is_error())
        return tok_error;
    std::string name = text_of(args[0]), text = text_of(args[1]);
    // Works like add_code_section but with a hook of its own, so one can be present without the
    // other.
    if (code_object_window_hooks.add_proc)
        code_object_window_hooks.add_proc(name.c_str(), text.c_str());
    else
        note_missing("add_proc");
    return tok_void;
}

TOKEN do_add_custom_menu_option(int, TOKEN *args) {
    if (args[0].is_error())
        return tok_error;
    std::string name = text_of(args[0]);
    // The hook gets only the name; no text goes with a menu option.
    if (code_object_window_hooks.add_custom_menu_opt)
        code_object_window_hooks.add_custom_menu_opt(name.c_str());
    else
        note_missing("add_custom_menu_option");
    return tok_void;
}

void register_document_builtins() {
    struct ENTRY {
        const char *name;
        EXTERN_FUNC fn;
        int operands;
    };
    // The count has to cover the highest operand the function reads: do_set_data uses args[2], so
    // it is listed with 3. Change the function and its entry together.
    static const ENTRY entries[] = {
        {"draw", do_draw, 1},
        {"erase", do_erase, 1},
        {"abort", do_abort, 0},
        {"get_context", do_get_context, 1},
        {"get_global_handle", do_get_global_handle, 1},
        {"get_data", do_get_data, 2},
        {"set_data", do_set_data, 3},
        {"get_colour", do_get_colour, 1},
        {"set_colour", do_set_colour, 2},
        {"get_repeat_interval", do_get_repeat_interval, 1},
        {"set_repeat_interval", do_set_repeat_interval, 2},
        {"get_timeout", do_get_timeout, 1},
        {"set_timeout", do_set_timeout, 2},
        {"trigger", do_trigger, 2},
        {"get_type", do_get_type, 1},
        {"get_item", do_get_item, 2},
        {"get_item_cnt", do_get_item_cnt, 1},
        {"get_coord", do_get_coord, 1},
        {"add_code_section", do_add_code_section, 2},
        {"add_proc", do_add_proc, 2},
        {"add_custom_menu_option", do_add_custom_menu_option, 1},
    };
    for (const ENTRY &e : entries)
        QEL::register_builtin(e.name, e.fn, e.operands);
}

// The constructor of this static object runs before main and passes on the function together with
// its stage, so no other code here calls register_document_builtins().
QEL::BUILTIN_REGISTRAR document_registrar(QEL::STAGE_DOCUMENT, register_document_builtins);

}   // namespace

// Keeps this file (and its registrar) in every program that installs the
// code objects.
void link_document_builtins() {}
