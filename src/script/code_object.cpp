// CODE_OBJECT and INST_CODE_OBJECT: construction, checked casts, the
// "inst_code" and "code" records, the menus and the two dialogs.
#include "script/code_object.h"

#include <cstring>
#include <memory>

#include "objects/catagory.h"
#include "objects/glue_point_id.h"
#include "objects/glue_point_list.h"
#include "objects/keywords.h"
#include "objects/property.h"
#include "objects/read_object_list.h"
#include "objects/write_object_list.h"
#include "script/code_edit_object.h"
#include "script/code_edit_section_dialog.h"
#include "script/code_trigger_dialog.h"
#include "script/handles.h"
#include "settings/err_log.h"
#include "shapes/group.h"
#include "shapes/kinds.h"
#include "shapes/rectangle.h"
#include "toolkit/custom_menu.h"
#include "toolkit/menu.h"

// Turn a text box into an object that also carries a context value and a shared table of code
// sections. Construction goes up in steps: a guard string is checked, TEXTBOX_OBJECT builds the
// box, the type is changed to code and then, for instances, to inst_code, and a tag is set last.
// The casts rely on that type and tag, and the menu callbacks go through the casts. save_fields
// and load_code_record mirror each other, so a field changed in one must change in the other.
// install_code_objects has to run before documents with these records are read.
const char CODE_OBJECT::CODE_OBJECT_GUARD[] = "Code Object Valiation";
const char INST_CODE_OBJECT::INST_CODE_OBJECT_GUARD[] = "Inst Code Object Valiation";
CODE_OBJECT_WINDOW_HOOKS code_object_window_hooks;

namespace {

const char TEXTBOX_GUARD[] = "Textbox Object Valiation";
const char CONTRUCTOR_MESSAGE[] = "invalid call to code object contructor\n";

// Runs inside the initializer list, so the guard is tested before the base class is built. It
// compares the contents, not the address, and returns the guard that TEXTBOX_OBJECT is given in
// turn.
const char *checked_guard(const char *given, const char *expected) {
    if (!given || std::strcmp(given, expected))
        X_FATAL("%s", CONTRUCTOR_MESSAGE);
    return TEXTBOX_GUARD;
}

// Makes a new property from the default for each object, so that a later change to one object's
// property leaves the default alone.
TEXTBOX_PROPERTY *new_default_textbox_property() {
    return new TEXTBOX_PROPERTY(DEFAULT_PROPERTY::default_property);
}

}   // namespace

// ---------------------------------------------------------------- construction

CODE_OBJECT::CODE_OBJECT(const char *guard, CODE_OBJECT *source) : CODE_OBJECT(guard, source, GRAPHIC_OBJECT_CODE) {}

// The copy shares the source's section table, so an edit in one shows in the other, while the
// context is assigned from the source's value. expected is the type the copy must end up with,
// since no change_object_type() follows here.
CODE_OBJECT::CODE_OBJECT(const char *guard, CODE_OBJECT *source, GRAPHIC_OBJECT_TYPE expected)
    : TEXTBOX_OBJECT(checked_guard(guard, CODE_OBJECT_GUARD), source), table(source->table) {
    context = source->context.value;
    check_copy_kind(expected);
    code_tag = CODE_OBJECT_VALID_TAG;
}

// The PROPERTY argument is ignored: an object made from integer corners starts with the default
// text box property. The two constructors below pass on the property they are given.
CODE_OBJECT::CODE_OBJECT(const char *guard, DDEV *d, int font_id, const char *text, QEL::VARIABLE &ctx,
                         CODE_SECTION_TABLE t, int x1, int y1, int x2, int y2, OBJ_ID id, PROPERTY *, int visible,
                         int connected)
    : TEXTBOX_OBJECT(checked_guard(guard, CODE_OBJECT_GUARD), d, font_id, text, x1, y1, x2, y2,
                     id, new_default_textbox_property(), visible, connected),
      table(t) {
    context = ctx.value;
    // The text box constructor leaves the type at TEXTBOX. The old type is named as well as the
    // new one, so this step must come before the instance constructors change CODE to INST_CODE.
    change_object_type(GRAPHIC_OBJECT_TEXTBOX, GRAPHIC_OBJECT_CODE);
    // Set last, so that get_code_object() does not accept the object before it is complete.
    code_tag = CODE_OBJECT_VALID_TAG;
}

CODE_OBJECT::CODE_OBJECT(const char *guard, DDEV *d, int font_id, const char *text, QEL::VARIABLE &ctx,
                         CODE_SECTION_TABLE t, RECTANGLE_OBJECT *frame, OBJ_ID id, PROPERTY *p, int visible,
                         int connected)
    : TEXTBOX_OBJECT(checked_guard(guard, CODE_OBJECT_GUARD), d, font_id, text, frame, id, p,
                     visible, connected),
      table(t) {
    context = ctx.value;
    change_object_type(GRAPHIC_OBJECT_TEXTBOX, GRAPHIC_OBJECT_CODE);
    code_tag = CODE_OBJECT_VALID_TAG;
}

CODE_OBJECT::CODE_OBJECT(const char *guard, DDEV *d, int font_id, const char *text, QEL::VARIABLE &ctx,
                         CODE_SECTION_TABLE t, float x1, float y1, float x2, float y2, TEXTBOX_PROPERTY *p,
                         TEXT_BACKGROUND_PROPERTY *background, GLUE_POINT_LIST *glue_points)
    : TEXTBOX_OBJECT(checked_guard(guard, CODE_OBJECT_GUARD), d, font_id, text, x1, y1, x2, y2,
                     p, background, glue_points),
      table(t) {
    context = ctx.value;
    change_object_type(GRAPHIC_OBJECT_TEXTBOX, GRAPHIC_OBJECT_CODE);
    code_tag = CODE_OBJECT_VALID_TAG;
}

// A trigger dialog keeps the object as its receiver and the handle code may have it cached, so
// both must let go of it first. Clearing the tag makes get_code_object() refuse the object while
// the base classes are being destroyed.
CODE_OBJECT::~CODE_OBJECT() {
    CODE_OBJECT_TRIGGER_DIALOG::forget_receiver(this);
    forget_cached_code_object(this);
    code_tag = 0;
}

// The type of a copy comes from its source. Copying an instance through the plain constructor
// would give a CODE_OBJECT that claims to be INST_CODE, and get_inst_code_object() would then cast
// it wrongly; it ends here instead.
void CODE_OBJECT::check_copy_kind(GRAPHIC_OBJECT_TYPE expected) {
    if (get_type() != expected)
        X_FATAL("type returned by copy construction is invalid\n");
}

GRAPHIC_OBJECT_CORE *CODE_OBJECT::clone_object() { return new CODE_OBJECT(CODE_OBJECT_GUARD, this); }

// The comma expression checks the caller's guard against the instance string, drops the result and
// hands the base the guard it expects. Passing guard straight on would fail the check in
// CODE_OBJECT.
INST_CODE_OBJECT::INST_CODE_OBJECT(const char *guard, INST_CODE_OBJECT *source)
    : CODE_OBJECT((checked_guard(guard, INST_CODE_OBJECT_GUARD), CODE_OBJECT_GUARD), source, GRAPHIC_OBJECT_INST_CODE) {
    inst_code_tag = INST_CODE_OBJECT_VALID_TAG;
}

INST_CODE_OBJECT::INST_CODE_OBJECT(const char *guard, DDEV *d, int font_id, const char *text, QEL::VARIABLE &ctx,
                                   CODE_SECTION_TABLE t, int x1, int y1, int x2, int y2, OBJ_ID id, PROPERTY *p,
                                   int visible, int connected)
    : CODE_OBJECT((checked_guard(guard, INST_CODE_OBJECT_GUARD), CODE_OBJECT_GUARD), d, font_id, text, ctx, t, x1,
                  y1, x2, y2, id, p, visible, connected) {
    change_object_type(GRAPHIC_OBJECT_CODE, GRAPHIC_OBJECT_INST_CODE);
    inst_code_tag = INST_CODE_OBJECT_VALID_TAG;
}

INST_CODE_OBJECT::INST_CODE_OBJECT(const char *guard, DDEV *d, int font_id, const char *text, QEL::VARIABLE &ctx,
                                   CODE_SECTION_TABLE t, RECTANGLE_OBJECT *frame, OBJ_ID id, PROPERTY *p,
                                   int visible, int connected)
    : CODE_OBJECT((checked_guard(guard, INST_CODE_OBJECT_GUARD), CODE_OBJECT_GUARD), d, font_id, text, ctx, t, frame,
                  id, p, visible, connected) {
    change_object_type(GRAPHIC_OBJECT_CODE, GRAPHIC_OBJECT_INST_CODE);
    inst_code_tag = INST_CODE_OBJECT_VALID_TAG;
}

INST_CODE_OBJECT::INST_CODE_OBJECT(const char *guard, DDEV *d, int font_id, const char *text, QEL::VARIABLE &ctx,
                                   CODE_SECTION_TABLE t, float x1, float y1, float x2, float y2,
                                   TEXTBOX_PROPERTY *p, TEXT_BACKGROUND_PROPERTY *background,
                                   GLUE_POINT_LIST *glue_points)
    : CODE_OBJECT((checked_guard(guard, INST_CODE_OBJECT_GUARD), CODE_OBJECT_GUARD), d, font_id, text, ctx, t, x1,
                  y1, x2, y2, p, background, glue_points) {
    change_object_type(GRAPHIC_OBJECT_CODE, GRAPHIC_OBJECT_INST_CODE);
    inst_code_tag = INST_CODE_OBJECT_VALID_TAG;
}

INST_CODE_OBJECT::~INST_CODE_OBJECT() { inst_code_tag = 0; }

GRAPHIC_OBJECT_CORE *INST_CODE_OBJECT::clone_object() { return new INST_CODE_OBJECT(INST_CODE_OBJECT_GUARD, this); }

// ---------------------------------------------------------------- casts

namespace {

// validate_core_object() returns nonzero for a bad object, so zero means it passed.
GRAPHIC_OBJECT_CORE *valid_core(GRAPHIC_OBJECT_CORE *o) {
    if (!o || o->validate_core_object())
        X_FATAL("invalid GRAPHIC_OBJECT_CORE\n");
    return o;
}

}   // namespace

// get_derived_object() returns a void *, which says nothing about the class, so the type is tested
// before the cast and the tag after it. An instance passes too, as it is also a CODE_OBJECT.
CODE_OBJECT *get_code_object(GRAPHIC_OBJECT_CORE *o) {
    valid_core(o);
    GRAPHIC_OBJECT_TYPE t = o->get_type();
    CODE_OBJECT *c = t == GRAPHIC_OBJECT_CODE || t == GRAPHIC_OBJECT_INST_CODE
                         ? static_cast<CODE_OBJECT *>(o->get_derived_object())
                         : nullptr;
    if (!c || c->get_code_tag() != CODE_OBJECT::CODE_OBJECT_VALID_TAG)
        X_FATAL("invalid CODE_OBJECT\n");
    return c;
}

// p must be the address of the GRAPHIC_OBJECT_CORE part, because a cast from void * adjusts
// nothing.
CODE_OBJECT *get_code_object(void *p) { return get_code_object(static_cast<GRAPHIC_OBJECT_CORE *>(p)); }

INST_CODE_OBJECT *get_inst_code_object(GRAPHIC_OBJECT_CORE *o) {
    valid_core(o);
    INST_CODE_OBJECT *c = o->get_type() == GRAPHIC_OBJECT_INST_CODE
                              ? static_cast<INST_CODE_OBJECT *>(o->get_derived_object())
                              : nullptr;
    if (!c || c->get_inst_code_tag() != INST_CODE_OBJECT::INST_CODE_OBJECT_VALID_TAG)
        X_FATAL("invalid INST_CODE_OBJECT\n");
    return c;
}

INST_CODE_OBJECT *get_inst_code_object(void *p) { return get_inst_code_object(static_cast<GRAPHIC_OBJECT_CORE *>(p)); }

// The mild form of the cast: null gives null without a word, and another kind of object gives the
// caller's message and null. An object of the right type with a wrong tag still ends in X_FATAL,
// through get_code_object().
CODE_OBJECT *as_code_object(GRAPHIC_OBJECT_CORE *o, const char *message) {
    if (!o)
        return nullptr;
    GRAPHIC_OBJECT_TYPE t = o->get_type();
    if (o->validate_core_object() || (t != GRAPHIC_OBJECT_CODE && t != GRAPHIC_OBJECT_INST_CODE)) {
        X_REPORT("%s", message);
        return nullptr;
    }
    return get_code_object(o);
}

// ---------------------------------------------------------------- records

void CODE_OBJECT::save_fields(WRITE_OBJECT_LIST *w) {
    // The order of the writes is the record format. load_code_record() pops the fields from the
    // last to the first, so x1 is written first and read last.
    RECTANGLE_OBJECT *frame = get_rectangle();
    w->write(get_sx1());
    w->write(get_sy1());
    w->write(get_sx2());
    w->write(get_sy2());
    if (const PROPERTY *p = read_property())
        p->save_record(w);
    // The frame's own property, whatever its class, goes out as the
    // background record (a copy only reads its source).
    std::unique_ptr<TEXT_BACKGROUND_PROPERTY> background(
        new TEXT_BACKGROUND_PROPERTY(const_cast<PROPERTY *>(frame->read_property())));
    background->save(w);
    GLUE_POINT_ID glued = get_glued_to();
    glued.save(w);
    glue_save(this, w);
    w->write_nl();
    w->write(get_font_id());
    w->write_nl();
    w->write_vtext(get_text());
    // pack() returns an array that must be freed here. A null result is written as an empty text,
    // because the loader finds fields by position and would misread the record if one were left
    // out.
    char *packed = QEL::pack(context.value);
    w->write_vtext(packed ? packed : "");
    delete[] packed;
    table.save(w);
    w->write_func_end(0);
}

void CODE_OBJECT::save_object(WRITE_OBJECT_LIST *w) {
    w->write_func_start("inst_code");
    save_fields(w);
}

void INST_CODE_OBJECT::save_object(WRITE_OBJECT_LIST *w) {
    w->write_func_start("inst_code");
    save_fields(w);
}

namespace {

// Set once and not reset, so the message appears one time per run of the program, naming the first
// such file.
bool export_warned = false;

// Both records: the fields from the last.  An export document defines no
// section tables, so its code objects are left out.
void *load_code_record(READ_OBJECT_LIST *r, bool instance) {
    // Records that fail this test have no context field. Popping one anyway would take the box
    // text for the context and shift the fields read after it.
    bool context_text = r->check_version(2, 3) > 0;
    CODE_SECTION_TABLE *table = static_cast<CODE_SECTION_TABLE *>(r->pop_param("code_section_table"));
    // The context and the text have the same type name, so their order is the one thing that tells
    // them apart.
    char *packed = context_text ? static_cast<char *>(r->pop_param("!3")) : nullptr;
    char *text = static_cast<char *>(r->pop_param("!3"));
    long font = r->pop_param_long();
    GLUE_POINT_LIST *glue = glue_optional_param(r, 1);
    GLUE_POINT_ID *glued = static_cast<GLUE_POINT_ID *>(r->pop_param("glue_point_id"));
    PROPERTY *background = static_cast<PROPERTY *>(r->pop_param("text_background_property"));
    PROPERTY *property = static_cast<PROPERTY *>(r->pop_param("textbox_property"));
    float y2 = checked_document_value(r, r->pop_param_float());
    float x2 = checked_document_value(r, r->pop_param_float());
    float y1 = checked_document_value(r, r->pop_param_float());
    float x1 = checked_document_value(r, r->pop_param_float());
    CODE_OBJECT *o = nullptr;
    // The fields are popped before anything is tested, so the clean-up below serves the good, the
    // export and the error case alike. In the last two o stays null and no object is returned.
    if (!r->param_error() && r->get_data_file_type() != DATA_FILE_NATIVE) {
        if (!export_warned) {
            export_warned = true;
            X_REPORT("file '%s': an export document holds no code sections, its code objects are left out\n",
                     r->get_path() ? r->get_path() : "");
        }
    } else if (!r->param_error() && table) {
        // A named variable is needed here, since the constructors take the context by non-const
        // reference.
        QEL::VARIABLE ctx;
        ctx = QEL::unpack(packed ? packed : "");
        TEXTBOX_PROPERTY *tp = get_textbox_property(property);
        TEXT_BACKGROUND_PROPERTY *bp = get_text_background_property(background);
        if (instance)
            o = new INST_CODE_OBJECT(INST_CODE_OBJECT::INST_CODE_OBJECT_GUARD, r->get_ddev(), TEXTBOX_OBJECT::checked_font_id((int)font),
                                     text ? text : "", ctx, *table, x1, y1, x2, y2, tp, bp, glue);
        else
            o = new CODE_OBJECT(CODE_OBJECT::CODE_OBJECT_GUARD, r->get_ddev(), TEXTBOX_OBJECT::checked_font_id((int)font), text ? text : "", ctx,
                                *table, x1, y1, x2, y2, tp, bp, glue);
        // The object made its own copies of the properties and glue points.
        if (glued)
            o->set_glued_to(*glued);
    }
    // Whatever was popped is owned here and freed whether or not an object was built; a null
    // pointer does no harm to delete. The object holds its own table handle, so deleting this one
    // leaves its sections in place.
    delete table;
    delete[] packed;
    delete[] text;
    delete glued;
    PROPERTY::release(property);
    PROPERTY::release(background);
    glue_delete_list(glue);
    return o;
}

}   // namespace

void *CODE_OBJECT::load_code(READ_OBJECT_LIST *r) { return load_code_record(r, false); }
void *CODE_OBJECT::load_inst_code(READ_OBJECT_LIST *r) { return load_code_record(r, true); }

// ---------------------------------------------------------------- sections and dialogs

void CODE_OBJECT::trigger_code_section(char *name) {
    // Copied first, so the run does not depend on the caller's buffer. After execute_section()
    // just the locals are used.
    std::string n = name ? name : "";
    // Without a device or window the section still runs, but nothing is erased or drawn around it.
    DWIN *w = get_ddev() ? get_ddev()->dwin : nullptr;
    if (w)
        dwin_erase_extern_safe();
    execute_section(n.c_str());
    if (w)
        dwin_draw_extern_safe();
}

void CODE_OBJECT::launch_trigger_dialog(int x, int y) {
    // The dialog shares the table and calls back into this object; the destructor's
    // forget_receiver() cuts that link.
    CODE_OBJECT_TRIGGER_DIALOG *d =
        new CODE_OBJECT_TRIGGER_DIALOG("", x, y, table, task_func(&CODE_OBJECT::trigger_code_section), this);
    d->draw();
}

void CODE_OBJECT::launch_edit_section_dialog(int x, int y) {
    // The table's compiled code is dropped as the editor opens, even if nothing is changed
    // afterwards, so a later run has to compile again.
    table.ref()->invalidate_compiled_code();
    CODE_OBJECT_EDIT_SECTION_DIALOG *d = new CODE_OBJECT_EDIT_SECTION_DIALOG(
        "", "Edit Code Section", x, y, table, nullptr, this);
    d->draw();
}

void CODE_OBJECT::change_properties(int x, int y) {
    PROPERTY *p = get_property();
    if (!p)
        return;
    // The dialog opens a little up and left of the given point: (100, 60) gives (92, 52). The
    // frame's property goes along as well, because the background belongs to the rectangle and not
    // to the text box.
    CONTROL_FRAME *f = p->invoke_property_dialog(x - 8, y - 8,
                                                 task_func(&GRAPHIC_OBJECT_CORE::notify_property_change_and_refresh),
                                                 this, get_rectangle()->get_property());
    // Drawing goes through a hook; with no hook set, or no dialog made, nothing is shown.
    if (f && property_dialog_hooks.draw_dialog)
        property_dialog_hooks.draw_dialog(f);
}

void CODE_OBJECT::change_catagory_list(int, int) {
    if (PROPERTY *p = get_property())
        p->invoke_catagory_dialog(task_func(&GRAPHIC_OBJECT_CORE::notify_catagory_list_change), this);
}

void CODE_OBJECT::add_to_group(int x, int y) {
    DWIN *w = get_ddev() ? get_ddev()->dwin : nullptr;
    // The window test comes first, so the focus is not asked about for an object without a window.
    // The focus is given up before the object joins a group.
    if (w && has_keyboard_focus())
        unset_keyboard_focus();
    GROUP_OBJECT::common_add_to_group(this, x, y);
}

void CODE_OBJECT::gather_to_group(int x, int y) { GROUP_OBJECT::common_gather_to_group(this, x, y); }

// ---------------------------------------------------------------- menus

namespace {

// The member function is a template argument, so each use becomes a plain function that a menu
// option can hold. The object is checked again when the option is chosen, not when the menu is
// built.
template <void (CODE_OBJECT::*F)(int, int)> void call_xy(int x, int y, void *o) {
    (get_code_object(o)->*F)(x, y);
}

// Gives null while the service is not installed; the menu builder then leaves the entry out.
MENU_OPT *core_option(GRAPHIC_OBJECT_CORE *o, int which) {
    return object_core_services.make_object_menu_option ? object_core_services.make_object_menu_option(o, which)
                                                        : nullptr;
}

MENU_OPT *build_code_menu(CODE_OBJECT *o, const char *title, bool custom) {
    // Eleven fixed entries plus the custom submenu fill this array exactly, so one more add()
    // needs a larger size.
    MENU_OPT *opts[12];
    int n = 0;
    // Skips null options, so the list has no gaps and n counts the entries really there.
    auto add = [&](MENU_OPT *m) {
        if (m)
            opts[n++] = m;
    };
    add(core_option(o, OBJECT_OPTION_EDIT));
    add(core_option(o, OBJECT_OPTION_SELECT));
    add(core_option(o, OBJECT_OPTION_COLOUR));
    add(new EXEC_FLOAT_FUNC("properties", call_xy<&CODE_OBJECT::change_properties>, o));
    add(core_option(o, OBJECT_OPTION_LEVEL));
    add(new EXEC_POSITIONAL_FUNC("category", call_xy<&CODE_OBJECT::change_catagory_list>, o));
    add(new EXEC_POSITIONAL_FUNC("add to group", call_xy<&CODE_OBJECT::add_to_group>, o));
    add(new EXEC_POSITIONAL_FUNC("gather", call_xy<&CODE_OBJECT::gather_to_group>, o));
    add(core_option(o, OBJECT_OPTION_DELETE));
    add(new EXEC_POSITIONAL_FUNC("tigger", call_xy<&CODE_OBJECT::launch_trigger_dialog>, o));
    add(new EXEC_POSITIONAL_FUNC("edit sections", call_xy<&CODE_OBJECT::launch_edit_section_dialog>, o));
    if (custom)
        add(o->build_custom_menu());
    MENU_OPT *const *list = opts;
    return new FAST_NEXT_MENU(title, list, n);
}

}   // namespace

// The plain object gets the "Custom" submenu and the instance does not; otherwise their menus
// differ just in the title.
MENU_OPT *CODE_OBJECT::get_object_menu() { return build_code_menu(this, "Code Object Menu", true); }
MENU_OPT *INST_CODE_OBJECT::get_object_menu() { return build_code_menu(this, "Inst Code Object Menu", false); }

MENU_OPT *CODE_OBJECT::build_custom_menu() {
    PROPERTY *p = get_property();
    // With no property, no categories or no custom menu the result is an empty "Custom" menu
    // instead of null, so the entry stays in place.
    CATAGORY_LIST *cats = p ? p->get_catagory_list() : nullptr;
    if (!cats || cats->get_len() == 0)
        return new FAST_NEXT_MENU("Custom");
    // The menu is owned here and freed on return, after its options have been handed to the new
    // menu.
    std::unique_ptr<CUSTOM_MENU> m(cats->build_custom_menu());
    if (!m)
        return new FAST_NEXT_MENU("Custom");
    MENU_OPT **leaves = m->build_custom_menu(task_func(&CODE_OBJECT::exec_custom_menu_opt), this);
    int n = 0;
    // Counts up to the first null entry, but stops at 29 or MAX_OPTIONS, whichever is smaller, so
    // options past that are not shown.
    while (n < 29 && n < CUSTOM_MENU::MAX_OPTIONS && leaves[n])
        n++;
    MENU_OPT *const *list = leaves;
    return new FAST_NEXT_MENU("Custom", list, n);
}

// ---------------------------------------------------------------- edit objects

EDIT_OBJECT *CODE_OBJECT::make_edit_obj(int x, int y) {
    EDIT_OBJECT *frame_edit = get_rectangle()->make_edit_obj(x, y);
    return new CODE_EDIT_OBJECT(CODE_EDIT_OBJECT::GUARD, this, x, y, frame_edit);
}

EDIT_OBJECT *INST_CODE_OBJECT::make_edit_obj(int x, int y) {
    EDIT_OBJECT *frame_edit = get_rectangle()->make_edit_obj(x, y);
    return new INST_CODE_EDIT_OBJECT(INST_CODE_EDIT_OBJECT::GUARD, this, x, y, frame_edit);
}

namespace {

// WRAP supplies both the guard and the edit class, and OBJ is taken from the this pointer, so one
// body serves both kinds.
template <class WRAP, class OBJ> void build_code_edit(OBJ *o, EDIT_OBJECT_CONTEXT *c, int x, int y) {
    // An object that cannot be marked adds nothing. The mark is made before any neighbour is
    // visited, so it is already set if the search comes back to this object.
    if (!o->mark_used())
        return;
    EDIT_OBJECT *frame_edit = o->get_rectangle()->build_edit_object(x, y);
    if (!frame_edit)
        return;
    EDIT_OBJECT *e = new WRAP(WRAP::GUARD, o, x, y, frame_edit);
    // The edit object joins the list before its glue points are connected and its neighbours are
    // searched.
    c->get_edit_object_list()->append(e);
    e->connect_all_glue_points(o, e->get_edit_object_list());
    // Neighbours are searched for this one kind of frame edit; with another kind just the object
    // itself and its glue points take part.
    if (frame_edit->get_edit_object_type() == rectangle_edit_object_mamb_edit_object_type)
        o->build_code_edge_list(o, c, x, y);
}

}   // namespace

void CODE_OBJECT::build_edit_object(EDIT_OBJECT_CONTEXT *c, int x, int y) {
    build_code_edit<CODE_EDIT_OBJECT>(this, c, x, y);
}

void INST_CODE_OBJECT::build_edit_object(EDIT_OBJECT_CONTEXT *c, int x, int y) {
    build_code_edit<INST_CODE_EDIT_OBJECT>(this, c, x, y);
}

void CODE_OBJECT::build_code_edge_list(GRAPHIC_OBJECT_CORE *me, EDIT_OBJECT_CONTEXT *c, int x, int y) {
    // The object list and its hooks are optional; without them no neighbours are added.
    GPH_OBJ *g = c->get_object_list();
    if (!g || !shape_hooks.object_count || !shape_hooks.object_at)
        return;
    int n = shape_hooks.object_count(g);
    for (int i = 0; i < n; i++) {
        GRAPHIC_OBJECT_CORE *o = shape_hooks.object_at(g, i);
        // An empty slot is skipped, and so is the object itself, which would otherwise be
        // connected to itself.
        if (o && !o->same_object(me))
            o->connect_from(this, c, x, y);
    }
}

// ---------------------------------------------------------------- installation

void link_document_builtins();

// Registers the two record names and fills the shared hooks. The hooks are single slots, so the
// assignments here replace whatever they held before.
void install_code_objects() {
    install_record_loader("code", nullptr, CODE_OBJECT::load_code);
    install_record_loader("inst_code", nullptr, CODE_OBJECT::load_inst_code);
    // When an object is deleted its script handle is forgotten too, so scripts do not keep a
    // handle to an object that is gone.
    object_core_services.object_deleted = [](GRAPHIC_OBJECT_CORE *o) { QEL::forget_handle(o); };
    // The "Custom" submenu of code objects lists their categories that are
    // themselves in the category "menu option".
    catagory_custom_menu_builder = [](int n, const char *const *names) {
        // Comes from new and passes to the caller; CODE_OBJECT::build_custom_menu() keeps the menu
        // it gets in a unique_ptr. With n = 0 the menu is empty, not null.
        CUSTOM_MENU *m = new CUSTOM_MENU();
        for (int i = 0; i < n; i++)
            m->add_option(names[i]);
        return m;
    };
    link_document_builtins();
}
