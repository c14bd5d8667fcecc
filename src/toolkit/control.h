// CONTROL: the abstract base of every element of a dialog or window, the
// colour sets of controls with the default-colour stack, and the control
// type numbers.
#ifndef VELM_TOOLKIT_CONTROL_H
#define VELM_TOOLKIT_CONTROL_H

#include <cstdint>

#include "raster/box.h"
#include "raster/font.h"
#include "raster/types.h"
#include "toolkit/task.h"
#include "toolkit/zone.h"

// Control type numbers.  Every frame's control type is CT_CONTROL_FRAME; a
// frame keeps its own number as its frame type.
typedef int CONTROL_TYPE;
enum CONTROL_TYPE_ENUM : int {
    CT_DUMMY = -1,
    CT_BUTTON = 1,
    CT_FILE_SELECTOR = 2,
    CT_LISTBOX = 3,
    CT_CODE_OBJECT_TRIGGER_DIALOG = 3,
    CT_SLIDER = 4,
    CT_TEXT_FIELD = 5,
    CT_ICON = 6,
    CT_SPINNER = 7,
    CT_FONT_SELECTOR = 8,
    CT_CHECKBOX = 9,
    CT_CHECKBOX_FRAME = 10,
    CT_PROPERTY_DIALOG = 11,
    CT_CAT_SELECTOR = 12,
    CT_COMBOBOX = 13,
    CT_PRINTER_DIALOG = 14,
    CT_MESSAGE_FIELD = 15,
    CT_TITLE_FIELD = 16,
    CT_CONTROL_FRAME = 17,
    CT_COLOUR_SELECTOR = 18,
    CT_QUICK_PALETTE = 19,
    CT_PICTURE_FIELD = 20,
    CT_LABEL_FIELD = 21,
    CT_BIT_MAPPED_FONT_SELECTOR = 22,
    CT_MENU = 23,
    CT_MENU_OPT_LIST = 24,
    CT_MENU_TITLE_FIELD = 25,
    CT_PALETTE = 26,
    CT_PALETTE_COLOUR_AREA = 27,
    CT_PALETTE_EDIT = 28,
    CT_STATUS_DISPLAY_FRAME = 29,
    CT_DWIN = 30,
    CT_CHANGE_LEVEL_DIALOG = 31,
    CT_GROUP_CONTROL = 32,
    CT_LOCATOR = 33,
    CT_CHANGE_POLYGON_NSIDE_DIALOG = 34,
    CT_COMMENT_DIALOG = 35,
    CT_TEXT_WIN = 36,
    CT_CODE_OBJECT_EDIT_SECTION_DIALOG = 37,
    CT_QEL_FRAME = 38,
    CT_BAR_GAGE = 39,
    CT_LED = 40,
    CT_LED_FRAME = 41,
};

// Ten palette indices.
struct COLOUR_PROPERTIES {
    enum {
        BORDER_BL = 0,   // bottom and left border edges
        BORDER_TR = 1,   // top and right border edges
        FACE = 2,        // background; what erase fills with
        TEXT = 3,
        TEXT_BG = 4,
        SEL_TEXT = 5,    // selected item
        SEL_BG = 6,
        FOCUS_BL = 7,    // border of the frame that has the focus
        FOCUS_TR = 8,
        FOCUS_FACE = 9,
        COUNT = 10
    };
    int32_t colour[COUNT];

    COLOUR_PROPERTIES();  // the defaults 23, 29, 26, 0, 26, 0, 28, 61, 63, 62
    int32_t &operator[](int i) { return colour[i]; }
    int32_t operator[](int i) const { return colour[i]; }
};

// The default-colour stack of eight entries.
COLOUR_PROPERTIES get_default_colour();
void push_default_colour();
COLOUR_PROPERTIES pop_default_colour();
void reset_default_colour();
COLOUR_PROPERTIES *default_colour_top();  // the top entry, to change in place
int get_default_colour_indx();

// Resize attributes: edge in bits 0-1 (0 x1, 1 y1, 2 x2, 3 y2), reference in
// bits 2-4 (0-3 the parent's x1, y1, x2, y2; 4-7 the fractions Fx1, Fy1,
// Fx2, Fy2).
typedef int RESIZE_ATTRIBUTE;
enum { RA_X1 = 0, RA_Y1 = 1, RA_X2 = 2, RA_Y2 = 3 };
enum { RA_REF_X1 = 0, RA_REF_Y1 = 1, RA_REF_X2 = 2, RA_REF_Y2 = 3, RA_REF_FX1 = 4, RA_REF_FY1 = 5, RA_REF_FX2 = 6, RA_REF_FY2 = 7 };
constexpr RESIZE_ATTRIBUTE make_resize_attribute(int edge, int ref) { return (edge & 3) | ((ref & 7) << 2); }

class CONTROL_FRAME;

class CONTROL : public TASK {
  public:
    enum BORDER_REQUIRED { BORDER_UNLESS_NESTED = 0, BORDER_ALWAYS = 1, BORDER_NEVER = 2 };
    static const char *const resize_attribute_name[8];
    static const uint32_t VALID_WORD = 0x332622CA;

    CONTROL(const char *name, CONTROL_TYPE type);

    // Virtual operations, in slot order.
    virtual ~CONTROL();
    virtual const char *get_control_text();
    virtual void set_control_text(const char *text);
    virtual void draw_control_prototype();
    virtual void pre_draw();
    virtual void draw_control() = 0;
    virtual void erase();
    virtual void init_control();
    virtual void focus_lost();
    virtual void focus_aquired();
    virtual void *get_derived_object() = 0;
    virtual int is_nested();
    virtual void make_nested(int n);
    virtual void reposition_control(int dx1, int dy1, int dx2, int dy2);
    virtual void move(int dx, int dy);
    virtual void place_control(int dx1, int dy1, int dx2, int dy2);
    virtual void resize_control_parent_relative(int dx1, int dy1, int dx2, int dy2);
    virtual void complete_control_init();
    virtual CONTROL *xlocate_control(const char *name);

    const char *get_name() const { return name; }
    int is_visible() const { return visible; }
    void make_visible(int v) { visible = v; }
    FONT *get_font() const { return font; }
    void set_font(FONT *f) { font = f; }
    CONTROL_TYPE get_control_type() const { return control_type; }
    COLOUR_PROPERTIES *get_colour_properties() { return &colours; }
    void set_colour_properties(COLOUR_PROPERTIES c) { colours = c; }
    ZONE *get_zone() const { return zone; }
    void set_zone(ZONE *z);
    void clear_zone() { zone = nullptr; }
    CONTROL_FRAME *get_parent_control() const { return parent; }
    void set_parent_control(CONTROL_FRAME *p);
    CONTROL_FRAME *get_ultimate_parent_control();
    // Runs draw once for every part of the control's top frame that no
    // frame above it on the frame stack covers, with the clip region
    // narrowed to that part, so that a control drawn at once (a new title,
    // a new value) never paints over a frame on top of its own; once, as
    // it is, for a frame not on the stack.
    void draw_uncovered(void (*draw)(CONTROL *, void *), void *context);
    void set_border_required(BORDER_REQUIRED b) { border_required = b; }
    int get_border_required() const { return border_required; }
    void set_border(_3D_TYPE_ENUM style, int width) {
        border_style = style;
        border_width = width;
    }
    int get_border_type();
    int get_border_width();
    int is_border_drawn() const { return border_drawn; }
    int get_fcoord_valid() const { return fractions_valid; }
    int is_frame_relative() const { return frame_relative; }
    int get_coord_valid() const { return coord_valid; }
    int get_coord2_valid() const { return coord2_valid; }
    int is_init_complete() const { return init_complete; }

    // Nonzero when the object does NOT carry the validity word.
    int validate_control_object() const;

    void set_coord(int x1, int y1, int x2, int y2);
    void set_coord(int x1, int y1);
    void set_coord2(int x2, int y2);
    int get_x1() const;
    int get_y1() const;
    int get_x2() const;
    int get_y2() const;

    void reset_resize_attributes();
    void set_resize_attribute(RESIZE_ATTRIBUTE a);
    int get_resize_attribute(int edge) const { return resize_attr[edge & 3]; }
    void set_frame_relative_coord(int px1, int py1, int px2, int py2);
    void set_parent_relative_coord();
    float get_fx1() const { return fx1; }
    float get_fy1() const { return fy1; }
    float get_fx2() const { return fx2; }
    float get_fy2() const { return fy2; }

    void draw();

    // Whether this control's class replaces init_control (it then gets a
    // zone).  Set by the base init_control when it is reached.
    static int place_control_level;

  protected:
    // Border drawing by the border rules; fill selects draw_3d_box.
    void draw_border_by_rules(bool remember);
    void erase_drawn_border();
    void move_self(int dx1, int dy1, int dx2, int dy2);

    char *name;
    int init_complete;
    int visible;
    ZONE *zone;
    COLOUR_PROPERTIES colours;
    FONT *font;
    int coord_valid;
    int coord2_valid;
    int x1, y1, x2, y2;
    int frame_relative;
    float fx1, fy1, fx2, fy2;
    int nested;
    CONTROL_TYPE control_type;
    int border_required;
    _3D_TYPE_ENUM border_style;
    int border_width;
    int drawn_border_style;
    int drawn_border_width;
    int border_drawn;
    CONTROL_FRAME *parent;
    int resize_attr[4];
    uint32_t valid_word;

  private:
    bool has_own_init;  // cleared when the base init_control is reached
    int fractions_valid;
    friend class CONTROL_FRAME;
};

// A concrete control that draws nothing ("invalid_control", type -1).
class DUMMY_CONTROL : public CONTROL {
  public:
    DUMMY_CONTROL() : CONTROL("invalid_control", CT_DUMMY) {}
    void draw_control() override {}
    void *get_derived_object() override { return nullptr; }
};

#endif
