// CONTROL_FRAME: the container control, the frame stack with its focus
// rules, and the overlapping of base frames on one screen (raise, move,
// resize with the exchange of the saved images beneath them).
//
// A frame holds up to 100 children with unique names and owns a zone layer
// for their zones.  A frame that is not inside another one is a base frame:
// it lives on the frame stack (the stacking order of the windows on the
// screen and the focus order; the top frame has the focus) and keeps a copy
// of the screen beneath it.
#ifndef VELM_TOOLKIT_CONTROL_FRAME_H
#define VELM_TOOLKIT_CONTROL_FRAME_H

#include "raster/clip.h"
#include "raster/types.h"
#include "toolkit/control.h"
#include "toolkit/zone.h"

class DWIN;

class CONTROL_FRAME : public CONTROL {
  public:
    static const uint32_t FRAME_VALID_WORD = 0x332623CA;
    static const int MAX_CHILDREN = 100;
    static const int MAX_INITIAL_CHILDREN = 20;
    static const int MAX_FRAMES = 99;

    // Up to 20 children given at once; the list ends at the first null.
    CONTROL_FRAME(const char *name, CONTROL_TYPE frame_type, CONTROL *c1 = nullptr, CONTROL *c2 = nullptr,
                  CONTROL *c3 = nullptr, CONTROL *c4 = nullptr, CONTROL *c5 = nullptr, CONTROL *c6 = nullptr,
                  CONTROL *c7 = nullptr, CONTROL *c8 = nullptr, CONTROL *c9 = nullptr, CONTROL *c10 = nullptr,
                  CONTROL *c11 = nullptr, CONTROL *c12 = nullptr, CONTROL *c13 = nullptr, CONTROL *c14 = nullptr,
                  CONTROL *c15 = nullptr, CONTROL *c16 = nullptr, CONTROL *c17 = nullptr, CONTROL *c18 = nullptr,
                  CONTROL *c19 = nullptr, CONTROL *c20 = nullptr);
    ~CONTROL_FRAME() override;

    // Replaced operations of CONTROL.
    void draw_control_prototype() override;
    void pre_draw() override;
    void draw_control() override;  // draws every child in order
    void erase() override;
    void init_control() override;
    void focus_lost() override;
    void focus_aquired() override;
    void *get_derived_object() override { return this; }
    int is_nested() override;
    void make_nested(int n) override;
    void reposition_control(int dx1, int dy1, int dx2, int dy2) override;
    void move(int dx, int dy) override;
    void place_control(int dx1, int dy1, int dx2, int dy2) override;
    void resize_control_parent_relative(int dx1, int dy1, int dx2, int dy2) override;
    void complete_control_init() override;
    CONTROL *xlocate_control(const char *name) override;

    // Added virtual operations.
    virtual DWIN *get_dwin();
    virtual void reposition_orphan_zones(int dx1, int dy1, int dx2, int dy2);
    virtual void init_control_frame() = 0;
    // Whether a left press on the frame while another holds the focus only
    // raises it and gives it the focus (its focus zone catches the press).
    virtual int catches_first_press() { return 1; }

    // Children.
    void append_control(CONTROL *c);
    void append_control(CONTROL *c, int lx1, int ly1, int lx2, int ly2);
    void insert_control(CONTROL *c);
    void remove_control(CONTROL *c);
    void remove_control(const char *name);
    CONTROL *find_control(const char *name);
    CONTROL *get_control(const char *name);
    CONTROL *locate_control(const char *name);
    int get_child_count() const { return child_cnt; }
    CONTROL *get_child(int i) const { return (i >= 0 && i < child_cnt) ? children[i] : nullptr; }

    // Zones of the own layer.
    void append_zone(ZONE *z);
    void insert_zone(int pos, ZONE *z);
    void remove_zone(ZONE *z);
    void append_control_zone(ZONE *z);
    // Takes a child's zone out of the own layer (nothing when it is not there).
    void remove_child_zone(ZONE *z);
    void move_zone_arr_to_top();
    ZONE_ARR *get_zone_arr() const { return zone_arr; }
    ZONE_ARR *get_drag_zone_arr() const { return drag_zone_arr; }
    ZONE_ARR *get_focus_zone_arr() const { return focus_zone_arr; }
    ZONE *get_focus_zone() const { return focus_zone; }
    ZONE *get_active_border_zone(int i) const { return (i >= 0 && i < 6) ? border_zone[i] : nullptr; }

    // Frame stack and focus.
    static int get_count();
    static CONTROL_FRAME *get_control_frame(int i);
    static CONTROL_FRAME *find_control_frame(const char *name, int n);
    static void refresh_screen();
    int has_frame_focus();
    void set_frame_focus();
    void give_focus_to_frame();
    void take_focus_from_frame();
    void mouse_give_focus_to_frame(MOUSE *current, MOUSE *previous);
    void add_frame_focus_colour();
    void remove_frame_focus_colour();
    JSECT_RECT *get_exposed();
    // get_exposed() of a frame on the frame stack; none for one that is not.
    JSECT_RECT *get_uncovered();
    JSECT_RECT *get_exposed(int position);
    int is_base_frame() { return !is_nested(); }

    // Text focus: keys typed anywhere over the frame reach the control.
    // Every zone of the frame (and of its nested frames) gets the handler as
    // its character handler and `control` as its character parameter; the
    // handler finds its control through ZONE::get_char_received_param().
    void set_text_focus2(TASK_MOUSE_FUNC handler, void *control);
    // For a text field (its handler text_field_char_received) or a text
    // window (text_win_char_received); the parameter is the control itself.
    template <class T>
    auto set_text_focus(T *f) -> decltype(&T::text_field_char_received, void()) {
        set_text_focus2(task_func(&T::text_field_char_received), static_cast<void *>(f));
    }
    template <class T>
    auto set_text_focus(T *w) -> decltype(&T::text_win_char_received, void()) {
        set_text_focus2(task_func(&T::text_win_char_received), static_cast<void *>(w));
    }

    // Raising, moving and resizing.
    void frame_to_top();
    void frame_to_top(int position);
    void build_active_border_zones();
    void set_active_border_control_coord(int bx1, int by1, int bx2, int by2);
    void activate_move_frame(MOUSE *current, MOUSE *previous);
    void mouse_moved_while_move_frame_active(MOUSE *current, MOUSE *previous);
    void deactivate_move_frame(MOUSE *current, MOUSE *previous);
    void activate_resize_frame_TL(MOUSE *current, MOUSE *previous);
    void activate_resize_frame_TR(MOUSE *current, MOUSE *previous);
    void activate_resize_frame_BL(MOUSE *current, MOUSE *previous);
    void activate_resize_frame_BR(MOUSE *current, MOUSE *previous);
    typedef void (CONTROL_FRAME::*RESIZE_CORNER_FUNC)(int &, int &, int &, int &, int, int);
    void activate_resize_frame(RESIZE_CORNER_FUNC corner);
    void mouse_moved_while_resize_frame_active(MOUSE *current, MOUSE *previous);
    void deactivate_resize_frame(MOUSE *current, MOUSE *previous);
    void adjust_bounding_rectangle_TL(int &ax1, int &ay1, int &ax2, int &ay2, int dx, int dy);
    void adjust_bounding_rectangle_TR(int &ax1, int &ay1, int &ax2, int &ay2, int dx, int dy);
    void adjust_bounding_rectangle_BL(int &ax1, int &ay1, int &ax2, int &ay2, int dx, int dy);
    void adjust_bounding_rectangle_BR(int &ax1, int &ay1, int &ax2, int &ay2, int dx, int dy);
    void redraw(int new_x1, int new_y1);
    void xredraw(int ox1, int oy1, int new_x1, int new_y1);
    void resize_redraw(int dx1, int dy1, int dx2, int dy2);
    void release_image();
    SCRN_BLK *get_saved_image() const { return saved_image; }
    SCRN_BLK *get_moving_image() const { return moving_image; }

    CONTROL_TYPE get_control_frame_type() const { return frame_type; }
    void set_min_width(int w) { min_width = w; }
    void set_min_height(int h) { min_height = h; }
    void set_max_width(int w) { max_width = w; }
    void set_max_height(int h) { max_height = h; }
    int get_min_width() const { return min_width; }
    int get_min_height() const { return min_height; }
    int get_max_width() const { return max_width; }
    int get_max_height() const { return max_height; }

    int validate_control_frame_object() const { return frame_valid_word != FRAME_VALID_WORD; }

  protected:
    void pre_pre_draw();
    // Draws the frame with the clip region set to the rectangle.
    void draw_clipped(int cx1, int cy1, int cx2, int cy2);
    void draw_border_colours(bool focus);
    void check_corners(const char *what);
    void lay_out_after_edge_moves(int m1, int m2, int m3, int m4);

    CONTROL_TYPE frame_type;
    SCRN_BLK *saved_image;
    int child_cnt;
    CONTROL *children[MAX_CHILDREN];
    int vis_xlen, vis_ylen, vis_xoff, vis_yoff;
    SCRN_BLK *moving_image;
    int frame_init_complete;
    ZONE_ARR *zone_arr;
    ZONE_ARR *drag_zone_arr;
    ZONE *border_zone[6];  // inner, TL, TR, BL, BR, ring
    ZONE_ARR *focus_zone_arr;
    ZONE *focus_zone;
    RESIZE_CORNER_FUNC resize_corner;
    int min_width, min_height, max_width, max_height;
    uint32_t frame_valid_word;

  private:
    void check_new_child(CONTROL *c, const char *verb);
    void collect_layers(ZONE_ARR **out, int &n, int max);
    int children_drawn;  // set by pre_draw, so that draw_control draws them once
    int erased;
    void create_drag_layer(TASK_PTR_FUNC draw_ptr, TASK_PTR_FUNC erase_ptr, TASK_MOUSE_FUNC moved,
                           TASK_MOUSE_FUNC done);
    void delete_drag_layer();
    int stack_position();  // 1 (bottom) .. count, or -1
    void push_on_frame_stack();
    void remove_from_frame_stack();
    void move_to_stack_top();  // the frames above move down one place
    bool is_zone_of_child(ZONE *z) const;
};

// Checking casts: "invalid CONTROL" / "invalid CONTROL_FRAME" and stop.
CONTROL_FRAME *get_control_frame_control(CONTROL *c);
CONTROL_FRAME *get_control_frame_control(void *p);

// A frame that needs no initialisation of its own.
class DUMMY_CONTROL_FRAME : public CONTROL_FRAME {
  public:
    DUMMY_CONTROL_FRAME() : CONTROL_FRAME("invalid_control", CT_DUMMY) {}
    void init_control_frame() override {}
};

#endif
