// Properties: the drawing attributes of objects (colour, thickness, fill,
// line ends, categories), one class per object kind, their records and the
// program's default property.
#ifndef VELM_OBJECTS_PROPERTY_H
#define VELM_OBJECTS_PROPERTY_H

#include <cstdint>

#include "objects/catagory.h"
#include "objects/line_end.h"
#include "objects/object_core.h"
#include "toolkit/task.h"

class CONTROL_FRAME;
class READ_OBJECT_LIST;
class WRITE_OBJECT_LIST;

enum PROPERTY_TYPE {
    LINE_PROPERTY_TYPE = 1,
    CIRCLE_PROPERTY_TYPE = 2,
    ELIPSE_PROPERTY_TYPE = 3,
    CURVE_PROPERTY_TYPE = 4,
    RECTANGLE_PROPERTY_TYPE = 5,
    GROUP_PROPERTY_TYPE = 6,
    TEXTBOX_PROPERTY_TYPE = 7,
    POLYGON_PROPERTY_TYPE = 8,
    ARC_PROPERTY_TYPE = 9,
    IMAGE_PROPERTY_TYPE = 10,
    DEFAULT_PROPERTY_TYPE = 11,
    CAT_PROPERTY_TYPE = 12,
    GLUE_PROPERTY_TYPE = 13,
    TEXT_BACKGROUND_PROPERTY_TYPE = 14,
    GROUP_BACKGROUND_PROPERTY_TYPE = 15,
    // accepted by the look-ups: code objects (as a textbox) and their
    // background (as a text background)
    CODE_PROPERTY_TYPE = 16,
    CODE_BACKGROUND_PROPERTY_TYPE = 17
};

#define PROPERTY_VALID 0x55aa65abu

// The start and the end of a line, both owned.
class LINE_END_PROPERTY {
  public:
    VELM_POOLED_ALLOCATION
    LINE_END_PROPERTY();
    explicit LINE_END_PROPERTY(LINE_END_PROPERTY *source);
    LINE_END_PROPERTY(LINE_END_OBJECT *start, LINE_END_OBJECT *end);
    virtual ~LINE_END_PROPERTY();
    LINE_END_PROPERTY(const LINE_END_PROPERTY &) = delete;
    LINE_END_PROPERTY &operator=(const LINE_END_PROPERTY &) = delete;
    void copy(LINE_END_PROPERTY *source);
    LINE_END_OBJECT *get_line_start() const { return start; }
    LINE_END_OBJECT *get_line_end() const { return end; }
    // Both callable for no line-end property: null.
    static LINE_END_OBJECT *get_line_start(const LINE_END_PROPERTY *p) { return p ? p->start : nullptr; }
    static LINE_END_OBJECT *get_line_end(const LINE_END_PROPERTY *p) { return p ? p->end : nullptr; }
    void set_line_start(int type);
    void set_line_end(int type);
    void set_line_start(LINE_END_OBJECT *e);
    void set_line_end(LINE_END_OBJECT *e);
    // Whether either end is a kind that draws something.  Kept up to date
    // by every change of the pair, so that drawing an object without line
    // ends need not reach the two end objects.
    bool has_drawn_ends() const { return drawn_ends; }
    static bool has_drawn_ends(const LINE_END_PROPERTY *p) { return p && p->drawn_ends; }

  private:
    void note_ends();
    LINE_END_OBJECT *start;
    LINE_END_OBJECT *end;
    bool drawn_ends = false;
};

typedef TASK_FUNC<PROPERTY *> PROPERTY_CALLBACK;
typedef TASK_FUNC<CATAGORY_LIST *> CATAGORY_LIST_CALLBACK;

class PROPERTY : public TASK {
  public:
    VELM_POOLED_ALLOCATION
    PROPERTY(PROPERTY_TYPE type, LINE_END_PROPERTY *ends);
    PROPERTY(PROPERTY_TYPE type, PROPERTY *source, LINE_END_PROPERTY *ends);
    virtual ~PROPERTY();
    PROPERTY(const PROPERTY &) = delete;
    PROPERTY &operator=(const PROPERTY &) = delete;

    virtual PROPERTY *clone_object() = 0;
    virtual void *get_derived_object() = 0;
    virtual void copy(PROPERTY *source);
    virtual CONTROL_FRAME *invoke_property_dialog(int x, int y, PROPERTY *second) = 0;
    virtual void save(WRITE_OBJECT_LIST *w) = 0;

    // Nonzero when the property is not valid.
    int validate_property() const { return validity != PROPERTY_VALID; }
    int property_in_use() const { return in_use; }
    void mark_property_in_use(int v) { in_use = v; }
    PROPERTY_TYPE get_type() const { return type; }
    CATAGORY_LIST *get_catagory_list() { return &catagory_list; }
    void change_catagory_list(CATAGORY_LIST *l);
    LINE_END_PROPERTY *get_line_end_property() const { return line_ends; }
    void set_line_end_property(LINE_END_PROPERTY *ends);
    int get_colour() const { return colour; }
    void set_colour(int c) { colour = c; }
    int get_line_thickness() const { return line_thickness; }
    void set_line_thickness(int t) { line_thickness = t; }
    int is_filled() const { return filled; }
    void make_filled(int f) { filled = f ? 1 : 0; }

    // Stores the callback in this property (and the second) and opens the
    // class's dialog; the caller draws it.
    CONTROL_FRAME *invoke_property_dialog(int x, int y, PROPERTY_CALLBACK callback, TASK *receiver,
                                          PROPERTY *second);
    void notify_property_change();
    void invoke_catagory_dialog(CATAGORY_LIST_CALLBACK callback, TASK *receiver);
    PROPERTY_CALLBACK get_callback() const { return callback; }
    TASK *get_callback_receiver() const { return receiver; }

    // Sharing among objects.  Objects whose properties are equal hold one
    // property; while it is shared nothing may change it.  share() takes a
    // property the caller made (unshared) and gives back the shared equal
    // (deleting the one given) or the property itself, shared from now on.
    // hold() gives a new object a property equal to p: p itself when it is
    // shared, else a shared copy.  release() lets one holder go.  own()
    // gives a holder a property it may change: p itself, no longer shared,
    // when no one else holds it, else a copy of its own.
    static PROPERTY *share(PROPERTY *p);
    static PROPERTY *hold(PROPERTY *p);
    static void release(PROPERTY *p);
    static PROPERTY *own(PROPERTY *p);
    int is_shared() const { return holders > 0; }
    int get_holder_cnt() const { return holders; }
    // Whether the two are equal in everything a copy carries over.
    bool same_as(const PROPERTY *other) const;
    unsigned long sharing_hash() const;
    // Saving changes nothing, so a shared property may be saved.
    void save_record(WRITE_OBJECT_LIST *w) const { const_cast<PROPERTY *>(this)->save(w); }
    const CATAGORY_LIST *get_catagory_list() const { return &catagory_list; }

    // The two record layouts: the load functions fail the read (and say
    // why) rather than take a record that does not fit the class.
    void save_base(WRITE_OBJECT_LIST *w, const char *keyword);
    int load_base(READ_OBJECT_LIST *r);
    void save_base_special(WRITE_OBJECT_LIST *w, const char *keyword);
    int load_base_special(READ_OBJECT_LIST *r);

    static ACTIVE_PROPERTY_ID map(PROPERTY_TYPE type);
    static PROPERTY_TYPE map(GRAPHIC_OBJECT_TYPE kind);
    static PROPERTY *build_property_object(PROPERTY_TYPE type, DEFAULT_PROPERTY *source);

  private:
    PROPERTY_TYPE type;
    PROPERTY_CALLBACK callback = nullptr;
    TASK *receiver = nullptr;
    CATAGORY_LIST catagory_list;
    uint32_t validity = 0;
    int32_t in_use = 0;
    LINE_END_PROPERTY *line_ends = nullptr;
    int32_t colour = 0;
    int32_t line_thickness = 0;
    int32_t filled = 0;
    int32_t holders = 0;  // objects holding it while shared, else 0
};

// The class of each kind.  All have the same shape; they differ in type,
// line ends, dialog and record keyword.
#define VELM_PROPERTY_CLASS(NAME)                                                                                      \
    class NAME : public PROPERTY {                                                                                     \
      public:                                                                                                          \
        NAME();                                                                                                        \
        explicit NAME(PROPERTY *source);                                                                               \
        PROPERTY *clone_object() override;                                                                             \
        void *get_derived_object() override { return this; }                                                           \
        CONTROL_FRAME *invoke_property_dialog(int x, int y, PROPERTY *second) override;                                \
        using PROPERTY::invoke_property_dialog;                                                                        \
        void save(WRITE_OBJECT_LIST *w) override;                                                                      \
        static void *load(READ_OBJECT_LIST *r);                                                                        \
    };

VELM_PROPERTY_CLASS(LINE_PROPERTY)
VELM_PROPERTY_CLASS(CIRCLE_PROPERTY)
VELM_PROPERTY_CLASS(ELIPSE_PROPERTY)
VELM_PROPERTY_CLASS(CURVE_PROPERTY)
VELM_PROPERTY_CLASS(RECTANGLE_PROPERTY)
VELM_PROPERTY_CLASS(GROUP_PROPERTY)
VELM_PROPERTY_CLASS(TEXTBOX_PROPERTY)
VELM_PROPERTY_CLASS(POLYGON_PROPERTY)
VELM_PROPERTY_CLASS(ARC_PROPERTY)
VELM_PROPERTY_CLASS(IMAGE_PROPERTY)
VELM_PROPERTY_CLASS(CAT_PROPERTY)
VELM_PROPERTY_CLASS(GLUE_PROPERTY)
VELM_PROPERTY_CLASS(TEXT_BACKGROUND_PROPERTY)
VELM_PROPERTY_CLASS(GROUP_BACKGROUND_PROPERTY)
#undef VELM_PROPERTY_CLASS

class DEFAULT_PROPERTY : public PROPERTY {
  public:
    explicit DEFAULT_PROPERTY(LINE_END_PROPERTY *ends);
    DEFAULT_PROPERTY();
    explicit DEFAULT_PROPERTY(PROPERTY *source);
    ~DEFAULT_PROPERTY() override;
    PROPERTY *clone_object() override;
    void *get_derived_object() override { return this; }
    CONTROL_FRAME *invoke_property_dialog(int x, int y, PROPERTY *second) override;
    using PROPERTY::invoke_property_dialog;
    void save(WRITE_OBJECT_LIST *w) override;
    static void *load(READ_OBJECT_LIST *r);

    // The program's default property, made at start-up by
    // init_default_property().
    static DEFAULT_PROPERTY *default_property;
    static DEFAULT_PROPERTY *init_default_property();
    static LINE_END_PROPERTY *use_default_line_end_property();
    void notify_func(PROPERTY *p);
    // The drawing window's "Properties" and "Category" menu entries.
    static void invoke_property_dialog(int x, int y, void *);
    static void invoke_catagory_dialog(int x, int y, void *);
    void xxx_notify_catagory_list_change(CATAGORY_LIST *list);
};

// Set once the program's main loop has ended: the default property may go.
extern int default_property_delete_allowed;

// The checking casts: the class or a fatal stop naming it.
LINE_PROPERTY *get_line_property(PROPERTY *p);
CIRCLE_PROPERTY *get_circle_property(PROPERTY *p);
ELIPSE_PROPERTY *get_elipse_property(PROPERTY *p);
CURVE_PROPERTY *get_curve_property(PROPERTY *p);
RECTANGLE_PROPERTY *get_rectangle_property(PROPERTY *p);
TEXTBOX_PROPERTY *get_textbox_property(PROPERTY *p);
POLYGON_PROPERTY *get_polygon_property(PROPERTY *p);
ARC_PROPERTY *get_arc_property(PROPERTY *p);
IMAGE_PROPERTY *get_image_property(PROPERTY *p);
DEFAULT_PROPERTY *get_default_property(PROPERTY *p);
CAT_PROPERTY *get_cat_property(PROPERTY *p);
GLUE_PROPERTY *get_glue_property(PROPERTY *p);
TEXT_BACKGROUND_PROPERTY *get_text_background_property(PROPERTY *p);
GROUP_BACKGROUND_PROPERTY *get_group_background_property(PROPERTY *p);

// The dialogs live above this layer and install these.  Null: no dialog
// (noted in the error log).  `close_on_leave` is the property dialog's flag
// that closes it when the pointer leaves.
struct PROPERTY_DIALOG_HOOKS {
    CONTROL_FRAME *(*property_dialog)(PROPERTY *p, int x, int y, int close_on_leave) = nullptr;
    CONTROL_FRAME *(*group_property_dialog)(PROPERTY *p, PROPERTY *second, int x, int y) = nullptr;
    CONTROL_FRAME *(*text_property_dialog)(PROPERTY *p, PROPERTY *second, int x, int y) = nullptr;
    // Opens the category editor on a copy of the list; completion calls
    // the callback with the edited list, abandoning calls nothing.
    void (*catagory_dialog)(CATAGORY_LIST *list, CATAGORY_LIST_CALLBACK callback, TASK *receiver) = nullptr;
    // Draws a dialog made above.
    void (*draw_dialog)(CONTROL_FRAME *) = nullptr;
};
extern PROPERTY_DIALOG_HOOKS property_dialog_hooks;

// Registers the loaders of the property, category and line-end records
// (with the functions that free their values) and installs the property
// services of the object core.  Called at start-up before velm.cfg.
void install_property_loaders();

#endif
