// DWIN: the drawing window.  A frame that shows one drawing through its own
// coordinate frame in a picture area, with scroll and zoom sliders, a title
// and optionally the locator; the interaction mode follows the frame focus
// from window to window.
#ifndef VELM_EDITOR_DWIN_H
#define VELM_EDITOR_DWIN_H

#include <vector>

#include "editor/gph_obj.h"
#include "objects/object_core.h"
#include "script/code_section.h"
#include "toolkit/control_frame.h"
#include "toolkit/custom_menu.h"

class BACKGROUND_DRAW;
class CODE_OBJECT;
class COMMENT;
class EDIT_OBJECT;
class EDIT_OBJECT_LIST;
class FILE_SELECTOR;
class ROOT_MENU;
class IMAGE_OBJECT;
class LOCATOR;
class PICTURE_FIELD;
class READ_OBJECT_LIST;
class SLIDER;
class TEXTBOX_OBJECT;
class TITLE_FIELD;
class WRITE_OBJECT_LIST;

class DWIN : public CONTROL_FRAME {
  public:
    // Close hands the edited drawing to the context; Quit only tells it.
    typedef TASK_FUNC<OBJECT_LIST *> COMPLETED_FUNC;
    typedef TASK_FUNC<> ABORTED_FUNC;

    DWIN(const char *name, OBJECT_LIST *list, int width, int height, COMPLETED_FUNC completed, ABORTED_FUNC aborted,
         TASK *context);
    ~DWIN() override;

    // "open draw window" in the root menu.
    static void launch_dwin(void *);

    // Frame operations.
    void focus_lost() override;
    void focus_aquired() override;
    void reposition_control(int dx1, int dy1, int dx2, int dy2) override;
    void resize_control_parent_relative(int dx1, int dy1, int dx2, int dy2) override;
    DWIN *get_dwin() override { return this; }
    void init_control_frame() override;
    void *get_derived_object() override { return this; }

    // Close and Quit.  A window without a context whose drawing changed
    // since it was loaded or saved asks first (discard, or cancel and keep).
    void close_dwin();
    void quit_dwin();
    // What the question's buttons do (also called by the tests).
    void discard_and_close();
    void set_context(TASK *t) { context = t; }
    TASK *get_context() const { return context; }

    // The unsaved-change mark, apart from the repaint mark `dirty`: every
    // change to the drawing sets it, a load or save clears it.
    void set_drawing_changed(int changed) {
        drawing_changed = changed;
        if (changed)
            drawing_changes++;
    }
    int get_drawing_changed() const { return drawing_changed; }
    // Whether any window without a context holds unsaved changes.
    static int any_unsaved_window();

    // Dialogs that call back into the window (file selectors, the comment,
    // font, colour and code dialogs, the printer dialog with its object
    // list) are closed with it.  A dialog that closes first releases itself.
    void adopt_dialog(CONTROL_FRAME *dialog);
    void release_dialog(CONTROL_FRAME *dialog);
    int get_dialog_count() const { return (int)dialogs.size(); }

    // Viewport and sliders.
    long long scrolled_by(SLIDER *s, long long range, int position);
    void set_scroll_steps();
    void calc_viewport();
    void slider_slog(int position);
    void slider_hlog(int position);
    void slider_vlog(int position);
    void relocate_sliders(long x, long y);
    void refresh_picture_field();

    // Drawing.
    void push_clip_region();
    void draw_all_dwin_objects();
    void erase_all_dwin_objects();
    void draw_all_dwin_objects_safe();
    void erase_all_dwin_objects_safe();
    void refresh_all_dwin_objects_catagory_list();
    void refresh();
    // Marks the window dirty when it lacks the frame focus; returns whether
    // it has the focus.
    int set_window_dirty();
    int is_dirty() const { return dirty; }
    static void print_screen();
    void track_mouse(MOUSE *current, MOUSE *previous);
    void display_window_coord(int x, int y);
    void display_current_font_id(int id);

    // Locator.
    void create_locator();
    void delete_locator();
    int locator_active() const { return locator != nullptr; }
    void cross_hairs_toggle();
    LOCATOR *get_locator() const { return locator; }
    // The locator arriving from another window (attach and refresh).
    void take_locator(LOCATOR *l);

    // Edit mode, the mode of the first window the program opens.
    void install_dwin_edit_obj();

    // The mode machine: each install operation clears the zone's handlers
    // and sets those of its mode.  Creation modes keep current_mode.
    void install_new_dwin_obj(const char *name, EDIT_OBJECT *(DWIN::*ctor)(MOUSE *, MOUSE *));
    void install_new_line();
    void install_new_circle();
    void install_new_rectangle();
    void install_new_textbox();
    void install_new_curve();
    void install_new_arc();
    void install_new_polygon();
    void install_new_elipse();
    void install_new_glue_point();
    void install_new_image();
    void install_unbuilt_mode(const char *what);
    // The window menu, built anew for every opening (the caller owns it).
    ROOT_MENU *get_object_menu();
    void dwin_obj_menu_special(MOUSE *current, MOUSE *previous);
    void dwin_obj_menu(MOUSE *current, MOUSE *previous);
    void obj_menu_select(MOUSE *current, MOUSE *previous);
    int obj_menu_select_special(MOUSE *current);
    void nothing(MOUSE *, MOUSE *) {}

    // Creation drags.
    void enter_new_dwin_obj(MOUSE *current, MOUSE *previous);
    void exit_new_dwin_obj(MOUSE *current, MOUSE *previous);
    void new_dwin_obj_confirm(MOUSE *current, MOUSE *previous);
    void new_dwin_obj_scroll(MOUSE *current, MOUSE *previous);
    void draw_new_dwin_obj_mouse_ptr(MOUSE *m);
    void erase_new_dwin_obj_mouse_ptr(MOUSE *m);
    void new_dwin_obj_abort();
    EDIT_OBJECT *new_line(MOUSE *current, MOUSE *previous);
    EDIT_OBJECT *new_rectangle(MOUSE *current, MOUSE *previous);
    EDIT_OBJECT *new_image(MOUSE *current, MOUSE *previous);
    EDIT_OBJECT *new_polygon(MOUSE *current, MOUSE *previous);
    EDIT_OBJECT *new_textbox(MOUSE *current, MOUSE *previous);
    EDIT_OBJECT *new_glue_point(MOUSE *current, MOUSE *previous);
    EDIT_OBJECT *new_circle(MOUSE *current, MOUSE *previous);
    EDIT_OBJECT *new_elipse(MOUSE *current, MOUSE *previous);
    EDIT_OBJECT *new_arc(MOUSE *current, MOUSE *previous);
    EDIT_OBJECT *new_curve(MOUSE *current, MOUSE *previous);

    // Edit-mode drags.
    void edit_obj_enter_edit_mode(MOUSE *current, MOUSE *previous);
    void edit_obj_exit_edit_mode(MOUSE *current, MOUSE *previous);
    void edit_obj_select(MOUSE *current, MOUSE *previous);
    void edit_obj_confirm(MOUSE *current, MOUSE *previous);
    void edit_obj_abort();
    void edit_obj_enter_scroll_mode(MOUSE *current, MOUSE *previous);
    void edit_obj_exit_scroll_mode(MOUSE *current, MOUSE *previous);
    void edit_obj_scroll(MOUSE *current, MOUSE *previous);
    void edit_obj_deactivated(MOUSE *current, MOUSE *previous);
    void edit_obj_activated(MOUSE *current, MOUSE *previous);
    void edit_obj_exit_interwindow_drag_mode(MOUSE *current, MOUSE *previous);
    void edit_obj_confirm_interwindow_drag(MOUSE *current, MOUSE *previous);
    void edit_obj_toggle_connected(MOUSE *current, MOUSE *previous);
    void edit_obj_draw_mouse_ptr(MOUSE *m);
    void edit_obj_erase_mouse_ptr(MOUSE *m);
    void hide_edit_object_list(EDIT_OBJECT_LIST *list, int erase = 1);
    // Hides the objects a press took up and repairs their place at once.
    void hide_edit_objects(EDIT_OBJECT_LIST *list);
    // Clears the part of the picture area and draws every object there in
    // list order, as a full redraw shows it.
    void redraw_picture_part(int x1, int y1, int x2, int y2);
    // The picture the last full redraw put, put back as the redraw's last
    // step puts it when it still shows the drawing, instead of drawing it
    // again.
    void keep_redrawn_picture(SCRN_BLK *blk, bool good);
    bool redrawn_picture_holds();
    void put_back_redrawn_picture();
    static void show_edit_object_list(DWIN *&current, EDIT_OBJECT_LIST *list);
    void fix_all_edit_objects(EDIT_OBJECT_LIST *list, int x, int y);
    static void delete_all_edit_objects(EDIT_OBJECT_LIST *list);

    // The modes on whole objects: group (also the temporary one on the
    // middle button), ungroup, remove from group, delete, copy, grab.
    void install_group_dwin_obj();
    void install_ungroup_dwin_obj();
    void install_remove_from_group_dwin_obj();
    void install_dwin_delete_obj();
    void install_dwin_copy_obj();
    void install_dwin_grab_image_obj();
    void install_group_dwin_obj_mode2(MOUSE *current, MOUSE *previous);
    void install_ungroup_dwin_obj_mode2(MOUSE *current, MOUSE *previous);
    void edit_obj_enter_group_mode(MOUSE *current, MOUSE *previous);
    void edit_obj_exit_group_mode(MOUSE *current, MOUSE *previous);
    void edit_obj_group_confirm(MOUSE *current, MOUSE *previous);
    void edit_obj_group_confirm_mode2(MOUSE *current, MOUSE *previous);
    void edit_obj_exit_group_mode2(MOUSE *current, MOUSE *previous);
    void x_group_func(int x1, int y1, int x2, int y2);
    void edit_obj_enter_ungroup_mode(MOUSE *current, MOUSE *previous);
    void edit_obj_exit_ungroup_mode(MOUSE *current, MOUSE *previous);
    void edit_obj_ungroup_select(MOUSE *current, MOUSE *previous);
    void edit_obj_ungroup_confirm(MOUSE *current, MOUSE *previous);
    void edit_obj_exit_ungroup_mode2(MOUSE *current, MOUSE *previous);
    void edit_obj_ungroup_abort();
    void edit_obj_enter_remove_from_group_mode(MOUSE *current, MOUSE *previous);
    void edit_obj_exit_remove_from_group_mode(MOUSE *current, MOUSE *previous);
    void edit_obj_remove_from_group_select(MOUSE *current, MOUSE *previous);
    void edit_obj_remove_from_group_confirm(MOUSE *current, MOUSE *previous);
    void edit_obj_remove_from_group_abort();
    void enter_delete_mode(MOUSE *current, MOUSE *previous);
    void exit_delete_mode(MOUSE *current, MOUSE *previous);
    void delete_obj_select(MOUSE *current, MOUSE *previous);
    void delete_obj_confirm(MOUSE *current, MOUSE *previous);
    void delete_obj_abort();
    void enter_copy_mode(MOUSE *current, MOUSE *previous);
    void exit_copy_mode(MOUSE *current, MOUSE *previous);
    void copy_obj_select(MOUSE *current, MOUSE *previous);
    void copy_obj_confirm(MOUSE *current, MOUSE *previous);
    void copy_obj_abort();
    void copy_obj_deactivated(MOUSE *current, MOUSE *previous);
    void copy_obj_activated(MOUSE *current, MOUSE *previous);
    void copy_obj_confirm_interwindow_drag(MOUSE *current, MOUSE *previous);
    void copy_obj_exit_interwindow_drag_mode(MOUSE *current, MOUSE *previous);
    void copy_obj_draw_mouse_ptr(MOUSE *m);
    void copy_obj_erase_mouse_ptr(MOUSE *m);
    void enter_grab_image_mode(MOUSE *current, MOUSE *previous);
    void exit_grab_image_mode(MOUSE *current, MOUSE *previous);
    void grab_image_confirm(MOUSE *current, MOUSE *previous);
    // The idle handlers most modes share: menus, the temporary group and
    // ungroup modes on the middle button, toggle connected.
    void set_idle_object_handlers();
    // The zone layer of a drag that leaves the window: the way back, this
    // window's frame, the other windows' pictures (where the drag is drawn,
    // released and confirmed) and the rest of the screen.
    void push_drag_overlay(TASK_MOUSE_FUNC back_home, TASK_PTR_FUNC draw, TASK_PTR_FUNC erase,
                           TASK_MOUSE_FUNC release, TASK_MOUSE_FUNC confirm);

    // Level and glue modes.
    void install_dwin_level_obj_forward();
    void install_dwin_level_obj_backward();
    void install_dwin_glue_obj();
    void enter_level_mode(MOUSE *current, MOUSE *previous);
    void enter_level_mode2(MOUSE *current, MOUSE *previous);
    void exit_level_mode(MOUSE *current, MOUSE *previous);
    void level_obj_select(MOUSE *current, MOUSE *previous);
    void level_obj_inc_level(MOUSE *current, MOUSE *previous);
    void level_obj_dec_level(MOUSE *current, MOUSE *previous);
    void level_obj_abort();
    void change_level(int delta);
    void level_obj_draw_mouse_ptr(MOUSE *m);
    void level_obj_erase_mouse_ptr(MOUSE *m);
    void enter_glue_mode(MOUSE *current, MOUSE *previous);
    void exit_glue_mode(MOUSE *current, MOUSE *previous);
    void glue_obj_select(int x, int y);
    void glue_obj_confirm(MOUSE *current, MOUSE *previous);
    void glue_obj_abort();
    void glue_obj_draw_mouse_ptr(MOUSE *m);
    void glue_obj_erase_mouse_ptr(MOUSE *m);
    // What these modes have selected during a drag, or null.
    static GRAPHIC_OBJECT_CORE *get_level_selection();
    static GRAPHIC_OBJECT_CORE *get_glue_selection();
    static GRAPHIC_OBJECT_CORE *get_delete_selection();
    static EDIT_OBJECT *get_copy_edit_object();
    // Highlights an object (patterned, by exclusive or), and takes the
    // highlight off by redrawing what lies in the object's rectangle.
    void highlight_object(GRAPHIC_OBJECT_CORE *o);
    void redraw_object_area(GRAPHIC_OBJECT_CORE *o);

    // File, print and comment commands.
    void load_dialog_launch();
    void save_dialog_launch();
    void export_dialog_launch();
    void print_dialog_launch();
    void comment_dialog_launch();
    void load_dialog_completed(FILE_SELECTOR *s);
    void load_dialog_aborted(FILE_SELECTOR *s);
    void save_dialog_completed(FILE_SELECTOR *s);
    void save_dialog_aborted(FILE_SELECTOR *s);
    void export_dialog_completed(FILE_SELECTOR *s);
    void export_dialog_aborted(FILE_SELECTOR *s);
    void print_dialog_completed();
    void print_dialog_aborted();
    void comment_dialog_completed(char *text);
    // Writes the drawing; 0 when the document is in place.
    int write_document(const char *name, int type);
    // Loads a document after the objects there; 0 when it was read.
    int load_document(const char *name);
    // The two halves of a load: the read (null when it failed, nothing
    // changed), and the objects appended after the ones there and drawn.
    OBJECT_LIST *read_document(const char *name);
    void place_document(OBJECT_LIST *list);

    // The code-section table, the procedure table and the custom menu are
    // shared by every window.  Every save writes a "dwin_param" record for
    // each that is not empty; a read that has them replaces them once the
    // whole document has been read.
    static CODE_SECTION_TABLE code_section_table;
    static PROC_TABLE proc_table;
    static CUSTOM_MENU custom_menu;
    static void save_dwin_code_section_table(WRITE_OBJECT_LIST *w);
    static void *load_dwin_param(READ_OBJECT_LIST *r);

    // Shared by all windows.
    static void (DWIN::*current_mode)();
    static EDIT_OBJECT *(DWIN::*new_obj_func)(MOUSE *, MOUSE *);
    static EDIT_OBJECT *new_ed_obj;
    static OBJECT_LIST *result_of_edit;
    static int edit_xorg, edit_yorg, edit_xbase, edit_ybase;
    // From this many edit objects on, a drag keeps the picture under its
    // feedback and puts it back instead of erasing the feedback object by
    // object, while nothing else drew in the picture meanwhile.
    static int feedback_keep_from;

    // Colour and font.
    void select_colour(int colour);
    void invoke_colour_selector(int x, int y);
    void font_dialog_launch();
    void font_selector_completed_func(char *) {}
    void font_selector_aborted_func() {}

    // Values the printing takes over.
    float get_dwin_scale() const;
    float get_dwin_aspect_ratio() const;
    float get_dwin_x_viewport_centre() const { return ndc_x / 1024.0f; }
    float get_dwin_y_viewport_centre() const { return ndc_y / 1024.0f; }
    OBJECT_LIST *get_obj_list() { return gph_obj.get_obj_list(); }

    // Background redraw.
    void refresh_drawing();
    void refresh_non_edit_display();
    void redirect_screen(BACKGROUND_DRAW *t);
    void init_block_colour(BACKGROUND_DRAW *t);
    void draw_picture_field_to_memory_start(BACKGROUND_DRAW *t);
    void draw_to_block(BACKGROUND_DRAW *t);
    void draw_picture_field_to_memory(BACKGROUND_DRAW *t);
    void copy_block_to_screen(BACKGROUND_DRAW *t);
    void update_edit_screen_image_complete(BACKGROUND_DRAW *t);
    void draw_edit_objects_pre_edit_to_memory(BACKGROUND_DRAW *t);
    void update_edit_screen_mask_complete(BACKGROUND_DRAW *t);
    void update_edit_screen_loop(BACKGROUND_DRAW *t);
    void invalid_bgnd_func(BACKGROUND_DRAW *t);

    // Accessors.
    DDEV *get_ddev() { return &ddev; }
    GPH_OBJ *get_gph_obj() { return &gph_obj; }
    ZONE *get_zone() const { return current_zone; }
    ZONE *get_own_zone() const { return own_zone; }
    static EDIT_OBJECT_LIST *get_ed_obj_list();
    int get_scrn_x1() const;
    int get_scrn_y1() const;
    int get_scrn_x2() const;
    int get_scrn_y2() const;
    int get_scrn_xlen() const { return get_scrn_x2() - get_scrn_x1() + 1; }
    int get_scrn_ylen() const { return get_scrn_y2() - get_scrn_y1() + 1; }
    int get_dwin_refresh_drawing_in_background() const { return redraw_in_background; }
    void set_dwin_refresh_drawing_in_background(int on) { redraw_in_background = on; }
    int get_picture_ready() const { return picture_ready; }
    int get_world_xrange() const { return world_xrange; }
    int get_world_yrange() const { return world_yrange; }
    int get_base_xlen() const { return base_xlen; }
    int get_base_ylen() const { return base_ylen; }
    int get_ndc_x() const { return ndc_x; }
    int get_ndc_y() const { return ndc_y; }
    int get_scrollable_xbase() const { return scrollable_xbase; }
    int get_scrollable_ybase() const { return scrollable_ybase; }
    int get_scrollable_xrange() const { return scrollable_xrange; }
    int get_scrollable_yrange() const { return scrollable_yrange; }
    int get_view_xbase() const { return view_xbase; }
    int get_view_ybase() const { return view_ybase; }
    TEXTBOX_OBJECT *get_keyboard_textbox() const { return keyboard_textbox; }
    void set_keyboard_textbox(TEXTBOX_OBJECT *t) { keyboard_textbox = t; }
    IMAGE_OBJECT *get_focus_image() const { return focus_image; }
    void set_focus_image(IMAGE_OBJECT *i) { focus_image = i; }
    COMMENT *get_comment() const { return comment; }
    void set_comment(COMMENT *c);
    PICTURE_FIELD *get_picture_field() const { return picture_field; }
    SLIDER *get_horizontal_slider() const { return hslider; }
    SLIDER *get_vertical_slider() const { return vslider; }
    SLIDER *get_scale_slider() const { return sslider; }
    TITLE_FIELD *get_title() const { return title; }
    int get_drawing_width() const { return drawing_width; }
    int get_drawing_height() const { return drawing_height; }

    // Code commands: the "Code" and "Custom" submenus on the shared tables
    // above, and the run mode, whose selection lives from a press to its
    // release.
    static CODE_OBJECT *code_run_selection;
    static void trigger_code_section(char *name);
    static void add_code_section(char const *name, char const *text);
    static void add_proc(char const *name, char const *text);
    static void add_custom_menu_opt(char const *name);
    static void proc_modified(int index);
    void invoke_generate_code();
    void invoke_section_editor();
    void invoke_proc_editor();
    void launch_trigger_dialog();
    void invoke_code_run_mode();
    void invoke_refresh_dlls();
    MENU_OPT *build_custom_menu();
    void exec_custom_menu_opt(char *name) { trigger_code_section(name); }
    void enter_code_run_mode(MOUSE *current, MOUSE *previous);
    void exit_code_run_mode(MOUSE *current, MOUSE *previous);
    void code_run_repeat(MOUSE *current, MOUSE *previous);
    int select_code_run_obj(MOUSE *current);

    // Shared by all windows.
    static ZONE *focus_zone_state;
    static int focus_zone_state_valid;
    static LOCATOR *focus_locator_state;
    static ZONE_ARR *overlay_zone_arr;
    // The slider positions the zoom and the locator paths computed last
    // (a path that finds no range to scroll keeps its value).
    static int scale_hpos, scale_vpos, relocate_hpos, relocate_vpos;
    // Every window that exists, in the order made.
    static std::vector<DWIN *> all_windows;

  private:
    void compute_positions(int &hpos, int &vpos);
    void move_sliders(int hpos, int vpos, int &lock);
    void refresh_locator();
    void delete_dialogs();
    void ask_before_closing();
    // Draws or erases every object (inside the clip already set).
    void draw_objects(int erase);
    void for_each_exposed(void (*fn)(DWIN *, void *), void *context);

    int picture_ready;
    GPH_OBJ gph_obj;
    LOCATOR *locator;
    int slider_lock, relocation_lock;
    int world_xrange, world_yrange;
    int base_xlen, base_ylen;
    int ndc_x, ndc_y;
    int req_x, req_y;
    int scrollable_xbase, scrollable_ybase, scrollable_xrange, scrollable_yrange;
    int view_xbase, view_ybase;
    TEXTBOX_OBJECT *keyboard_textbox;
    IMAGE_OBJECT *focus_image;
    ZONE *own_zone;
    ZONE *current_zone;
    PICTURE_FIELD *picture_field;
    SLIDER *hslider, *vslider, *sslider;
    TITLE_FIELD *title;
    COMMENT *comment;
    DDEV ddev;
    int drawing_width, drawing_height;
    COMPLETED_FUNC completed;
    ABORTED_FUNC aborted;
    TASK *context;
    int dirty;
    // The place of the objects a drag hid, while the release can put them
    // back by redrawing it alone: valid for the view and list length it was
    // taken at.
    struct EDIT_PLACE {
        bool valid = false;
        int x1 = 1, y1 = 1, x2 = 0, y2 = 0;
        DDEV view;
        int objects = 0;
    } edit_place;
    // The picture the last full redraw put on the screen and what it was
    // drawn for: the view, the picture area, the list length, the count of
    // the drawing's changes and the screen guard's count once it was put.
    // The drag's own drawing is counted in; anything else drawn over it
    // ends it.
    struct REDRAWN_PICTURE {
        SCRN_BLK *block = nullptr;
        bool good = false;
        int x1 = 1, y1 = 1, x2 = 0, y2 = 0;
        DDEV view;
        int objects = 0;
        unsigned long changes = 0;
        unsigned long screen = 0;
        unsigned long outlines = 0;  // the shapes' outline count once it was put
        unsigned long settling = 0;  // the outlines settling, when the redraw started
    } redrawn, redraw_started;  // the one put, and the one a redraw under way draws
    void note_redraw_start();
    bool drawn_for_now(const REDRAWN_PICTURE &r);
    // Whether the release may put the redrawn picture back: the press took
    // up objects that were all shown, with the picture as it was put.
    bool put_back_at_release = false;
    // The drag's own drawing (the repair of its press, its feedback) is
    // counted in while the redrawn picture still held before it.
    bool own_drawing_can_count_in() const;
    void count_in_own_drawing(bool held);
    int redraw_in_background;
    int drawing_changed;
    unsigned long drawing_changes = 0;  // every change the drawing took
    int setting_scrn_xlen, setting_scrn_ylen;  // "dwin.scrn_xlen", "dwin.scrn_ylen"
    std::vector<CONTROL_FRAME *> dialogs;
    CONTROL_FRAME *question;  // the open unsaved-change question, or null
    CONTROL_FRAME *colour_selector;  // the "Select colour" selector opened last
    CONTROL_FRAME *printer_dialog;
    void keep_dialog(CONTROL_FRAME *d);
    void close_dialog(CONTROL_FRAME *d);
    friend class UNSAVED_QUESTION;
};

// The window that has the frame focus, or null.
extern DWIN *focused_dwin;

// The vector font's name of a font index, for the font field of the status
// line; installed by the vector font.  Null: the field says nothing and the
// log notes it once.
extern const char *(*dwin_vchar_font_name)(int id);
// Scales the vector font to a zoom (the window's scale); installed by the
// vector font.  Null: nothing is scaled.
extern void (*dwin_vchar_scale)(int scale);
// The font dialog of the window; installed by its owner.  Null: the log
// notes that it is not there.
extern void (*dwin_font_selector_hook)(DWIN *w);

// Installs the window's services into the layers below (toolkit hooks,
// object services, the reader's and the import's window hooks, the
// background-redraw hooks of the main loop).
void install_dwin_hooks();
// Installs the window's services to the code objects and the document
// built-ins (the shared tables, the clip region).
void install_dwin_code_hooks();
// Installs the reader's loader of "dwin_param" and its part in every read
// (after the script's record loaders, whose read hooks it passes on to).
void install_dwin_param_record_loader();

#endif
