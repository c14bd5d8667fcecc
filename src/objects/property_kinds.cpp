// The property class of every object kind and the program's default
// property.
#include <cstring>

#include "objects/property.h"
#include "objects/read_object_list.h"
#include "objects/write_object_list.h"
#include "settings/err_log.h"

// Gives each kind of property its constructors, clone, save, load, dialog and checked cast,
// largely through macros that stamp out one body per class. A shape's record loads as a shared
// property with one holder for the caller, while default and category records load as new objects.
// Dialogs are reached through property_dialog_hooks, so a hook that is not set costs a report and
// a null frame. The current default property also supplies line ends to the constructors of kinds
// that have them, so it has to be made and stored in default_property before its ends are used.
// Edits to it are copied into the same object rather than replacing it.
int default_property_delete_allowed = 0;
// Null until a caller stores the result of init_default_property or another default here; the
// destructor clears it again when that object goes.
DEFAULT_PROPERTY *DEFAULT_PROPERTY::default_property = nullptr;
// Set by init_default_property and not reset here, so use_default_line_end_property tests the
// pointer as well as this flag.
static int default_property_made = 0;

// The result is null when no hook is installed, so callers must be ready for a missing frame.
// close_on_leave is passed on as given: 1 for the plain kinds and the default property, 0 for a
// category's property.
static CONTROL_FRAME *open_property_dialog(PROPERTY *p, int x, int y, int close_on_leave) {
    if (!property_dialog_hooks.property_dialog) {
        X_REPORT("the property dialog is not available\n");
        return nullptr;
    }
    return property_dialog_hooks.property_dialog(p, x, y, close_on_leave);
}

// Loads a record into a new property of the class; null when it does not fit.
template <class P> static void *load_property(READ_OBJECT_LIST *r, int special) {
    // The new object stays private until the record has been read whole. Both the result of the
    // base loader and the reader's error flag are checked, since either can show a failure, and
    // the half-filled object is then deleted here.
    P *p = new P();
    if (!(special ? p->load_base_special(r) : p->load_base(r)) || r->param_error()) {
        delete p;
        return nullptr;
    }
    return p;
}

// The reader gives the table's own text for a record and its atom text for
// a word, so most answers need no compare of the texts.
static bool names_catagories(READ_OBJECT_LIST *r) {
    // Must come before the type is asked for: asking the reader for the type of an absent
    // parameter fails the whole read, while a record without parameters is simply one without
    // categories.
    if (r->get_param_cnt() <= 0) return false;
    const char *t = r->get_param_type();
    // Compares pointers, not text: the reader returns this very table entry's keyword pointer for
    // a catagory_list record.
    if (t == load_desc_tbl[KW_CATAGORY_LIST].keyword) return true;
    // Null means the reader is already in error, and atom_type marks a plain word such as a
    // number; neither can be a category list.
    if (!t || t == READ_OBJECT_LIST::atom_type) return false;
    return strcmp(t, "catagory_list") == 0;
}

// Loads the record of a shape's property as the shape will hold it: shared,
// with one holder for the caller, who lets it go with PROPERTY::release
// when no object takes it.  The records of a document repeat a handful of
// values, so a record of attributes is read into a property kept for the
// class and copied only when no equal property is shared yet.
template <class P> static void *load_shared_property(READ_OBJECT_LIST *r) {
    // A record with categories bypasses the scratch object, because categories left in it would
    // leak into the next record of the class. It gets a property of its own, which is then handed
    // to PROPERTY::share.
    if (names_catagories(r)) {
        PROPERTY *p = static_cast<PROPERTY *>(load_property<P>(r, 0));
        return p ? PROPERTY::share(p) : nullptr;
    }
    // Reading attributes sets every field a copy or a comparison sees, and
    // the categories and callbacks it leaves empty are never set here.
    static P *scratch = new P();
    // A failed read leaves values in scratch, which does no harm: the next successful read sets
    // the attributes again before they are used. It is not deleted, as it serves later records
    // too.
    if (!scratch->load_base(r) || r->param_error()) return nullptr;
    // The caller gets what hold returns and not scratch itself, which the next record will
    // overwrite.
    return PROPERTY::hold(scratch);
}

// SHARED: the record's value is shared (load_shared_property), else the
// reader's new property.
#define VELM_PROPERTY_BODY(NAME, TYPE, ENDS, KEYWORD, SHARED)                                                          \
    NAME::NAME() : PROPERTY(TYPE, ENDS ? DEFAULT_PROPERTY::use_default_line_end_property() : nullptr) {}               \
    NAME::NAME(PROPERTY *source)                                                                                       \
        : PROPERTY(TYPE, source, ENDS ? DEFAULT_PROPERTY::use_default_line_end_property() : nullptr) {}                \
    PROPERTY *NAME::clone_object() { return new NAME(this); }                                                          \
    void NAME::save(WRITE_OBJECT_LIST *w) { save_base(w, KEYWORD); }                                                   \
    void *NAME::load(READ_OBJECT_LIST *r) {                                                                            \
        return SHARED ? load_shared_property<NAME>(r) : load_property<NAME>(r, 0);                                     \
    }

// The third parameter, a second property, is ignored by these kinds; the group and textbox
// versions pass it to their hooks.
#define VELM_PLAIN_DIALOG(NAME)                                                                                        \
    CONTROL_FRAME *NAME::invoke_property_dialog(int x, int y, PROPERTY *) {                                            \
        return open_property_dialog(this, x, y, 1);                                                                    \
    }

// The static_cast checks nothing by itself, so the type tag set by the constructor is compared
// first. For example, get_line_property given a CIRCLE_PROPERTY_TYPE property, or null, ends in
// X_FATAL.
#define VELM_CHECKING_CAST(NAME, FN, TYPE)                                                                             \
    NAME *FN(PROPERTY *p) {                                                                                            \
        if (!p || p->get_type() != TYPE) X_FATAL("property type is not " #NAME "\n");                                  \
        return static_cast<NAME *>(p);                                                                                 \
    }

// Every object's loader takes shared properties; the default and category
// properties are read as new ones.
VELM_PROPERTY_BODY(LINE_PROPERTY, LINE_PROPERTY_TYPE, 1, "line_property", 1)
VELM_PROPERTY_BODY(CIRCLE_PROPERTY, CIRCLE_PROPERTY_TYPE, 0, "circle_property", 1)
VELM_PROPERTY_BODY(ELIPSE_PROPERTY, ELIPSE_PROPERTY_TYPE, 0, "elipse_property", 1)
VELM_PROPERTY_BODY(CURVE_PROPERTY, CURVE_PROPERTY_TYPE, 1, "curve_property", 1)
VELM_PROPERTY_BODY(RECTANGLE_PROPERTY, RECTANGLE_PROPERTY_TYPE, 0, "rectangle_property", 1)
VELM_PROPERTY_BODY(GROUP_PROPERTY, GROUP_PROPERTY_TYPE, 1, "group_property", 1)
VELM_PROPERTY_BODY(TEXTBOX_PROPERTY, TEXTBOX_PROPERTY_TYPE, 0, "textbox_property", 1)
VELM_PROPERTY_BODY(POLYGON_PROPERTY, POLYGON_PROPERTY_TYPE, 0, "polygon_property", 1)
VELM_PROPERTY_BODY(ARC_PROPERTY, ARC_PROPERTY_TYPE, 1, "arc_property", 1)
VELM_PROPERTY_BODY(IMAGE_PROPERTY, IMAGE_PROPERTY_TYPE, 0, "image_property", 1)
VELM_PROPERTY_BODY(GLUE_PROPERTY, GLUE_PROPERTY_TYPE, 0, "glue_property", 1)
VELM_PROPERTY_BODY(TEXT_BACKGROUND_PROPERTY, TEXT_BACKGROUND_PROPERTY_TYPE, 0, "text_background_property", 1)
VELM_PROPERTY_BODY(GROUP_BACKGROUND_PROPERTY, GROUP_BACKGROUND_PROPERTY_TYPE, 0, "group_background_property", 1)

VELM_PLAIN_DIALOG(LINE_PROPERTY)
VELM_PLAIN_DIALOG(CIRCLE_PROPERTY)
VELM_PLAIN_DIALOG(ELIPSE_PROPERTY)
VELM_PLAIN_DIALOG(CURVE_PROPERTY)
VELM_PLAIN_DIALOG(RECTANGLE_PROPERTY)
VELM_PLAIN_DIALOG(POLYGON_PROPERTY)
VELM_PLAIN_DIALOG(ARC_PROPERTY)
VELM_PLAIN_DIALOG(IMAGE_PROPERTY)
VELM_PLAIN_DIALOG(GLUE_PROPERTY)
VELM_PLAIN_DIALOG(TEXT_BACKGROUND_PROPERTY)
VELM_PLAIN_DIALOG(GROUP_BACKGROUND_PROPERTY)

CONTROL_FRAME *GROUP_PROPERTY::invoke_property_dialog(int x, int y, PROPERTY *second) {
    // Groups have a hook of their own that also takes the second property, so an installed
    // property_dialog does not stand in for it.
    if (!property_dialog_hooks.group_property_dialog) {
        X_REPORT("the group property dialog is not available\n");
        return nullptr;
    }
    return property_dialog_hooks.group_property_dialog(this, second, x, y);
}

CONTROL_FRAME *TEXTBOX_PROPERTY::invoke_property_dialog(int x, int y, PROPERTY *second) {
    if (!property_dialog_hooks.text_property_dialog) {
        X_REPORT("the text property dialog is not available\n");
        return nullptr;
    }
    return property_dialog_hooks.text_property_dialog(this, second, x, y);
}

// A category's property: its own record layout, and its dialog stays open.
CAT_PROPERTY::CAT_PROPERTY() : PROPERTY(CAT_PROPERTY_TYPE, DEFAULT_PROPERTY::use_default_line_end_property()) {}
CAT_PROPERTY::CAT_PROPERTY(PROPERTY *source)
    : PROPERTY(CAT_PROPERTY_TYPE, source, DEFAULT_PROPERTY::use_default_line_end_property()) {}
PROPERTY *CAT_PROPERTY::clone_object() { return new CAT_PROPERTY(this); }
// Must stay paired with load below, whose argument 1 selects load_base_special; the plain layout
// of save_base would not match it.
void CAT_PROPERTY::save(WRITE_OBJECT_LIST *w) { save_base_special(w, "cat_property"); }
void *CAT_PROPERTY::load(READ_OBJECT_LIST *r) { return load_property<CAT_PROPERTY>(r, 1); }
CONTROL_FRAME *CAT_PROPERTY::invoke_property_dialog(int x, int y, PROPERTY *) {
    return open_property_dialog(this, x, y, 0);
}

VELM_CHECKING_CAST(LINE_PROPERTY, get_line_property, LINE_PROPERTY_TYPE)
VELM_CHECKING_CAST(CIRCLE_PROPERTY, get_circle_property, CIRCLE_PROPERTY_TYPE)
VELM_CHECKING_CAST(ELIPSE_PROPERTY, get_elipse_property, ELIPSE_PROPERTY_TYPE)
VELM_CHECKING_CAST(CURVE_PROPERTY, get_curve_property, CURVE_PROPERTY_TYPE)
VELM_CHECKING_CAST(RECTANGLE_PROPERTY, get_rectangle_property, RECTANGLE_PROPERTY_TYPE)
VELM_CHECKING_CAST(TEXTBOX_PROPERTY, get_textbox_property, TEXTBOX_PROPERTY_TYPE)
VELM_CHECKING_CAST(POLYGON_PROPERTY, get_polygon_property, POLYGON_PROPERTY_TYPE)
VELM_CHECKING_CAST(ARC_PROPERTY, get_arc_property, ARC_PROPERTY_TYPE)
VELM_CHECKING_CAST(IMAGE_PROPERTY, get_image_property, IMAGE_PROPERTY_TYPE)
VELM_CHECKING_CAST(DEFAULT_PROPERTY, get_default_property, DEFAULT_PROPERTY_TYPE)
VELM_CHECKING_CAST(CAT_PROPERTY, get_cat_property, CAT_PROPERTY_TYPE)
VELM_CHECKING_CAST(GLUE_PROPERTY, get_glue_property, GLUE_PROPERTY_TYPE)
VELM_CHECKING_CAST(TEXT_BACKGROUND_PROPERTY, get_text_background_property, TEXT_BACKGROUND_PROPERTY_TYPE)
VELM_CHECKING_CAST(GROUP_BACKGROUND_PROPERTY, get_group_background_property, GROUP_BACKGROUND_PROPERTY_TYPE)

// ---------------------------------------------------------------- default property

DEFAULT_PROPERTY::DEFAULT_PROPERTY(LINE_END_PROPERTY *ends) : PROPERTY(DEFAULT_PROPERTY_TYPE, ends) {}
// Takes its line ends from the current default when there is one, so even a default property read
// from a document starts with those.
DEFAULT_PROPERTY::DEFAULT_PROPERTY() : PROPERTY(DEFAULT_PROPERTY_TYPE, use_default_line_end_property()) {}
DEFAULT_PROPERTY::DEFAULT_PROPERTY(PROPERTY *source)
    : PROPERTY(DEFAULT_PROPERTY_TYPE, source, use_default_line_end_property()) {}

// Guards just the object that default_property points to. Clones, records that failed to load and
// combined results are also of this class and can be deleted at any time.
DEFAULT_PROPERTY::~DEFAULT_PROPERTY() {
    if (this == default_property) {
        if (!default_property_delete_allowed) X_FATAL("trying to delete 'default_property'\n");
        // Without this, use_default_line_end_property and the dialog functions would go on using a
        // deleted object.
        default_property = nullptr;
    }
}

// The cast selects the constructor that copies a source property, as opposed to the one that takes
// line ends.
PROPERTY *DEFAULT_PROPERTY::clone_object() { return new DEFAULT_PROPERTY(static_cast<PROPERTY *>(this)); }
void DEFAULT_PROPERTY::save(WRITE_OBJECT_LIST *w) { save_base(w, "default_property"); }
// Returns a new object and leaves default_property alone; making it the current default is up to
// the caller.
void *DEFAULT_PROPERTY::load(READ_OBJECT_LIST *r) { return load_property<DEFAULT_PROPERTY>(r, 0); }
CONTROL_FRAME *DEFAULT_PROPERTY::invoke_property_dialog(int x, int y, PROPERTY *) {
    return open_property_dialog(this, x, y, 1);
}

// Builds the start-up default but does not store it in default_property; until the caller does,
// line ends still come from the fallback.
DEFAULT_PROPERTY *DEFAULT_PROPERTY::init_default_property() {
    LINE_END_PROPERTY plain;
    DEFAULT_PROPERTY *p = new DEFAULT_PROPERTY(&plain);
    p->set_colour(15);
    p->set_line_thickness(1);
    default_property_made = 1;
    return p;
}

// Usable at any point of start-up: before a default exists, after it is deleted, or when it has no
// line ends, the answer is a static plain one. The caller does not own the result and must not
// delete it.
LINE_END_PROPERTY *DEFAULT_PROPERTY::use_default_line_end_property() {
    if (default_property_made && default_property && default_property->get_line_end_property())
        return default_property->get_line_end_property();
    static LINE_END_PROPERTY plain;
    return &plain;
}

// Called back with the edited property; copying into this object keeps its address, so pointers to
// the default stay valid.
void DEFAULT_PROPERTY::notify_func(PROPERTY *p) { copy(p); }

void DEFAULT_PROPERTY::invoke_property_dialog(int x, int y, void *) {
    DEFAULT_PROPERTY *d = default_property;
    if (!d) return;
    // Goes through PROPERTY because functions declared in a derived class hide base overloads of
    // the same name. The dialog is placed 8 units left of and above the given point, so (100, 60)
    // becomes (92, 52).
    CONTROL_FRAME *f = static_cast<PROPERTY *>(d)->invoke_property_dialog(
        x - 8, y - 8, task_func(&DEFAULT_PROPERTY::notify_func), d, nullptr);
    // Drawing needs both a frame and a draw hook; with either missing the request ends quietly
    // here.
    if (f && property_dialog_hooks.draw_dialog) property_dialog_hooks.draw_dialog(f);
}

void DEFAULT_PROPERTY::invoke_catagory_dialog(int, int, void *) {
    DEFAULT_PROPERTY *d = default_property;
    if (!d) return;
    // The position arguments are unused; the list's changes come back through
    // xxx_notify_catagory_list_change on d.
    static_cast<PROPERTY *>(d)->invoke_catagory_dialog(task_func(&DEFAULT_PROPERTY::xxx_notify_catagory_list_change),
                                                       d);
}

void DEFAULT_PROPERTY::xxx_notify_catagory_list_change(CATAGORY_LIST *list) {
    // Has to come first, since the combination below is worked out from the list this object holds
    // by then.
    change_catagory_list(list);
    EFFECTIVE_PROPERTY e;
    DEFAULT_PROPERTY *c = e.combine_all_properties(get_catagory_list());
    copy(c);
    // The combined property is a temporary owned here. Its destructor raises no fatal error
    // because it is not the object default_property points to.
    delete c;
}
