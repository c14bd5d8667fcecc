// TEXTBOX_OBJECT: vector-font text standing inside a frame rectangle, typed
// into in place while it holds its window's keyboard; the base of the code
// objects.  Its edit objects are in textbox_edit.h.
#ifndef VELM_SHAPES_TEXTBOX_H
#define VELM_SHAPES_TEXTBOX_H

#include "objects/glue_point_id.h"
#include "shapes/kinds.h"
#include "shapes/rectangle.h"

class TEXTBOX_PROPERTY;
class TEXT_BACKGROUND_PROPERTY;
class ZONE;

// What a text box needs of the drawing window of its frame; installed by
// the window.  Without them no box takes the keyboard (the log says so).
struct TEXTBOX_WINDOW_HOOKS {
    ZONE *(*zone)(DWIN *) = nullptr;                      // the window's current zone
    void (*display_font)(DWIN *, int font_id) = nullptr;  // -1 clears the field
    TEXTBOX_OBJECT *(*keyboard_textbox)(DWIN *) = nullptr;
    void (*set_keyboard_textbox)(DWIN *, TEXTBOX_OBJECT *) = nullptr;
    void (*drawing_changed)(DWIN *) = nullptr;  // a keystroke changed the drawing
};
extern TEXTBOX_WINDOW_HOOKS textbox_window_hooks;

class TEXTBOX_OBJECT : public GRAPHIC_OBJECT_CORE {
  public:
    static const char TEXTBOX_OBJECT_GUARD[];  // "Textbox Object Valiation"

    TEXTBOX_OBJECT(const char *guard, TEXTBOX_OBJECT *source);
    TEXTBOX_OBJECT(const char *guard, DDEV *d, int font, const char *text, int x1, int y1, int x2, int y2, OBJ_ID id,
                   PROPERTY *p, int visible, int connected);
    // Adopts the frame (a confirmed drag).
    TEXTBOX_OBJECT(const char *guard, DDEV *d, int font, const char *text, RECTANGLE_OBJECT *frame, OBJ_ID id,
                   PROPERTY *p, int visible, int connected);
    // Document coordinates: the frame gets a clone of the one property, or
    // the background property of the two-property form.
    TEXTBOX_OBJECT(const char *guard, DDEV *d, int font, const char *text, float x1, float y1, float x2, float y2,
                   PROPERTY *p, GLUE_POINT_LIST *glue_points);
    TEXTBOX_OBJECT(const char *guard, DDEV *d, int font, const char *text, float x1, float y1, float x2, float y2,
                   TEXTBOX_PROPERTY *p, TEXT_BACKGROUND_PROPERTY *background, GLUE_POINT_LIST *glue_points);
    ~TEXTBOX_OBJECT() override;

    // A font id from outside (a document, a script): an id the font list
    // does not hold is reported and becomes font 2, so that no drawing
    // stops the program for a font the session has not made.
    static int checked_font_id(int font);

    uint32_t get_tag() const { return tag; }
    const char *get_text() const { return text; }
    int get_font_id() const { return font_id; }
    RECTANGLE_OBJECT *get_rectangle() const { return frame; }
    int get_capacity() const { return capacity; }
    int get_text_width() const { return text_width; }
    int get_text_height() const { return text_height; }
    int get_used() const { return used; }
    void set_used(int f);
    GLUE_POINT_ID get_glued_to() const { return glued_to; }
    void set_glued_to(GLUE_POINT_ID id) { glued_to = id; }
    int is_cursor_shown() const { return cursor_shown; }
    int get_x1() const { return frame->get_x1(); }
    int get_y1() const { return frame->get_y1(); }
    int get_x2() const { return frame->get_x2(); }
    int get_y2() const { return frame->get_y2(); }
    float get_sx1() const { return frame->get_sx1(); }
    float get_sy1() const { return frame->get_sy1(); }
    float get_sx2() const { return frame->get_sx2(); }
    float get_sy2() const { return frame->get_sy2(); }

    // Text.
    void set_text(const char *s);
    int text_xoffset() const;
    int text_yoffset() const;

    // Cursor.
    void draw_cursor(int colour);
    void cursor_on();
    void cursor_off();
    int cursor_get() const { return cursor; }
    void cursor_set(int i);

    // Typing.
    void prepare_to_refresh_textbox();
    void refresh_textbox();
    void write_char_to_textbox(int code);
    int insert_char(int c);
    int delete_char();
    int cursor_right();
    int cursor_left();
    void cursor_home() { cursor = 0; }
    void cursor_end();
    static void dump_str_to_err_log(const char *s);
    // The zone's character handler: `this` is the zone's receiver (the
    // window), the box is the zone's character parameter.
    void textbox_char_received(MOUSE *m, MOUSE *last);
    // Whether the box holds its window's keyboard.
    int has_keyboard_focus() const;

    void refresh_catagory_list_of_bounding_rectangle();
    int connected_to_glue_point(GLUE_OBJECT *g);
    void reregister_object_view_of_frame();

    // The core's operations.
    int cuts_rectangle(int x1, int y1, int x2, int y2) override;
    void set_ddev(DDEV *d) override;
    MENU_OPT *get_object_menu() override;
    void notify_replace(GRAPHIC_OBJECT_CORE *replacement) override;
    void *get_derived_object() override { return this; }
    void not_used() override;
    void scale_object() override;
    void transform_object(DDEV *to) override { transform_object_between_groups(get_ddev(), to); }
    void transform_object_back(DDEV *to) override { transform_object_between_groups(get_ddev(), to); }
    void transform_object_between_groups(DDEV *from, DDEV *to) override;
    void transform_object(T_MATRIX *m) override;
    float get_group_relative_placement_x() override { return frame->get_group_relative_placement_x(); }
    float get_group_relative_placement_y() override { return frame->get_group_relative_placement_y(); }
    float get_group_relative_placement_width() override { return frame->get_group_relative_placement_width(); }
    float get_group_relative_placement_height() override { return frame->get_group_relative_placement_height(); }
    void set_group_relative_placement(float x, float y) override { frame->set_group_relative_placement(x, y); }
    void fix_object_from(GLUE_OBJECT *g) override { frame->fix_object_from(g); }
    void reregister_object() override;
    void reregister_object_view() override;
    void draw_object(int colour) override;
    void erase_object(int colour) override;
    void draw_dither_object(int colour) override;
    void erase_dither_object(int colour) override;
    int distance_to_object(int x, int y, int limit) override { return frame->distance_to_object(x, y, limit); }
    void fix_loaded_glue_point_id() override;
    void xlat_cloned_glue_point() override;
    void pdraw_object(PRT_PARAM *p) override;
    void pdraw_group_relative_object(PRT_PARAM *p, float scale, float x, float y) override;
    void save_object(WRITE_OBJECT_LIST *w) override;
    GRAPHIC_OBJECT_CORE *clone_object() override { return new TEXTBOX_OBJECT(TEXTBOX_OBJECT_GUARD, this); }
    void notify_property_change(PROPERTY *p) override;
    void refresh_catagory_list() override;
    void send_connect_signal() override;
    void send_change_font_signal(int font) override;
    void build_object_list(EDIT_OBJECT_CONTEXT *ctx, int x, int y) override { build_edit_object(ctx, x, y); }
    int has_point(int x, int y) override { return frame->has_point(x, y); }
    VELM_SHAPE_DISPATCH_DECLS
    EDIT_OBJECT *make_edit_obj(int x, int y) override;
    void attach_glue_point(GLUE_OBJECT *g) override { frame->attach_glue_point(g); }

    // The nine operations the box adds; code objects replace them.
    virtual void build_edit_object(EDIT_OBJECT_CONTEXT *c, int x, int y);
    virtual void build_textbox_edge_list(GRAPHIC_OBJECT_CORE *me, EDIT_OBJECT_CONTEXT *c, int x, int y);
    virtual void set_keyboard_focus();
    virtual void unset_keyboard_focus();
    virtual void take_keyboard_focus();
    virtual void change_properties(int x, int y);
    virtual void change_catagory_list(int x, int y);
    virtual void add_to_group(int x, int y);
    virtual void gather_to_group(int x, int y);

    static void *load_object(READ_OBJECT_LIST *r);
    static void *load_object_v2_0(READ_OBJECT_LIST *r);
    static void *load_object_v2_1(READ_OBJECT_LIST *r);
    static void *load_object_v2_3(READ_OBJECT_LIST *r);

    // The text as it stood before the last keystroke, shared by all boxes.
    static char *refresh_buff;
    static int refresh_buff_allocated;

  protected:
    // One key code, inside the window's clip region.
    void apply_key(int code);
    void init_text_buff(const char *s);
    // The frame's rectangles, the visible one reaching over the text.
    void adopt_frame_bounds();
    void measure_text();
    int text_origin_x() const;
    int text_origin_y() const;
    void write_text(int colour, int thickness);
    int property_thickness() const;
    DWIN *window() const;

    RECTANGLE_OBJECT *frame = nullptr;
    int32_t font_id = 2;
    int32_t capacity = 0;
    char *text = nullptr;
    int32_t text_width = 0;
    int32_t text_height = 0;
    GLUE_POINT_ID glued_to;
    int32_t used = 0;
    int32_t cursor = 0;
    int32_t cursor_shown = 0;
    uint32_t tag = 0;
};

// Sizes the vector font to the zoom of the drawing window of a frame (the
// sets are shared by all windows, each at its own zoom); nothing for a
// frame without a window.
void size_vector_font_to_window(const DDEV *d);

TEXTBOX_OBJECT *get_textbox_object(GRAPHIC_OBJECT_CORE *o);
TEXTBOX_OBJECT *get_textbox_object(void *p);
// The text box part of a text box or of a code object (the objects that
// take the keyboard and share the text box's menu); fatal as the cast is
// for anything else.
TEXTBOX_OBJECT *textbox_or_derived(void *p);

#endif
