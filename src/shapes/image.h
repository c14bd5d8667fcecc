// IMAGE_OBJECT: a picture of palette indices with its own palette inside a
// frame rectangle, shown grey unless selected; ORIGINAL_IMAGE_OBJECT, the
// shared unscaled source of an image and its copies.
#ifndef VELM_SHAPES_IMAGE_H
#define VELM_SHAPES_IMAGE_H

#include <vector>

#include "raster/palette.h"
#include "toolkit/zone.h"
#include "raster/types.h"
#include "shapes/kinds.h"
#include "toolkit/file_selector.h"
#include "shapes/rectangle.h"

class ORIGINAL_IMAGE_OBJECT {
  public:
    // Takes over both.  The palette is never changed again, and sources
    // with equal palettes share one (most images of a document have the
    // same palette).
    ORIGINAL_IMAGE_OBJECT(SCRN_BLK *picture, SCREEN_PALETTE *palette);
    ORIGINAL_IMAGE_OBJECT(ORIGINAL_IMAGE_OBJECT &other);
    ORIGINAL_IMAGE_OBJECT &operator=(const ORIGINAL_IMAGE_OBJECT &) = delete;
    ~ORIGINAL_IMAGE_OBJECT();
    SCRN_BLK *get_image() const { return lnk->image; }
    SCREEN_PALETTE *get_palette() const { return lnk->palette; }
    int get_link_count() const { return lnk->lnk_cnt; }

  private:
    struct BODY {
        int32_t lnk_cnt;
        SCRN_BLK *image;
        SCREEN_PALETTE *palette;
    };
    BODY *lnk;
};

// The largest screen picture an image keeps, in pixels; a larger frame is
// drawn from the source scaled as it is put.
constexpr long IMAGE_SCREEN_PICTURE_BUDGET = 16L * 1024 * 1024;
// The most pixels a source picture has (the reader's bound as well).
constexpr long IMAGE_SOURCE_PIXEL_LIMIT = 64L * 1024 * 1024;

class IMAGE_OBJECT : public GRAPHIC_OBJECT_CORE {
  public:
    static const char IMAGE_OBJECT_GUARD[];  // "Image Object Valiation"

    IMAGE_OBJECT(const char *guard, IMAGE_OBJECT *source);
    // Takes over the picture; the palette (null: the default user palette)
    // is copied.
    IMAGE_OBJECT(const char *guard, DDEV *d, int x1, int y1, int x2, int y2, SCRN_BLK *picture,
                 SCREEN_PALETTE *palette, PROPERTY *p);
    // With take_palette the image takes over a (non-null) palette read for
    // it instead of copying it; the source still gets a copy, and while the
    // image's palette equals the source's the image holds the source's
    // (images read with one palette hold one between them).
    IMAGE_OBJECT(const char *guard, DDEV *d, float x1, float y1, float x2, float y2, SCRN_BLK *picture,
                 SCREEN_PALETTE *palette, PROPERTY *p, GLUE_POINT_LIST *glue_points, bool take_palette = false);
    // On a shared source: adopting the frame, or a new frame on the corners
    // (document pixels); the screen picture (null: drawn from the source)
    // and the palette are taken over.
    IMAGE_OBJECT(const char *guard, DDEV *d, RECTANGLE_OBJECT *frame, SCRN_BLK *screen, SCREEN_PALETTE *palette,
                 ORIGINAL_IMAGE_OBJECT &source, OBJ_ID id, PROPERTY *p, int visible, int connected);
    IMAGE_OBJECT(const char *guard, DDEV *d, int x1, int y1, int x2, int y2, SCRN_BLK *screen,
                 SCREEN_PALETTE *palette, ORIGINAL_IMAGE_OBJECT &source, OBJ_ID id, PROPERTY *p, int visible,
                 int connected);
    ~IMAGE_OBJECT() override;
    static IMAGE_OBJECT *create_new_object(DDEV *d, int x1, int y1, int x2, int y2, SCRN_BLK *picture,
                                           SCREEN_PALETTE *palette, int colour);

    uint32_t get_tag() const { return tag; }
    RECTANGLE_OBJECT *get_frame() const { return frame; }
    ORIGINAL_IMAGE_OBJECT &get_source() { return source; }
    // The screen picture, made now if the image has not been drawn since it
    // was read.
    SCRN_BLK *get_screen_picture() {
        if (picture_pending) refresh_image();
        return screen;
    }
    // May be the source's palette: read it, never change it.
    SCREEN_PALETTE *get_palette() const { return palette; }
    int get_x1() const { return frame->get_x1(); }
    int get_y1() const { return frame->get_y1(); }
    int get_x2() const { return frame->get_x2(); }
    int get_y2() const { return frame->get_y2(); }
    int is_dirty() const { return dirty; }
    // Sets a source pixel; marks the image dirty only when it changes and
    // repaints its big pixel while the grid zone is up.
    void set_pixel(int x, int y, int colour);
    int has_focus() const { return focus; }
    // The image focus: own colours, the grid zone over the picture and,
    // zoomed enough, the grid.  One image per window has it.
    void set_image_focus();
    void unset_image_focus();
    void take_image_focus();
    // Ends the focus without drawing: the window is closing or the image
    // leaves its list.
    void detach_focus();
    // The mouse layer over the picture while the image has the focus.
    void overlay_grid_zone();
    void remove_grid_zone();
    ZONE_ARR *get_grid_zone_arr() const { return grid_zone_arr; }
    ZONE *get_grid_zone() const { return grid_zone; }
    // The source pixel under a pointer position in the grid zone.
    int source_x(int px) const;
    int source_y(int py) const;

    // The editing modes of the grid zone: the pen draws with the primary
    // colour and erases with the secondary one, paint recolours a dragged
    // rectangle through the palette editor's table, copy takes a rectangle
    // and pastes it, also into another image.
    void launch_use_pen();
    void launch_paint_image();
    void launch_copy_image();
    void use_pen();
    void paint_image();
    void copy_image();
    void pen_draw_enabled(MOUSE *m, MOUSE *p);
    void pen_draw_disabled(MOUSE *m, MOUSE *p);
    void pen_draw(MOUSE *m, MOUSE *p);
    void pen_erase_enabled(MOUSE *m, MOUSE *p);
    void pen_erase_disabled(MOUSE *m, MOUSE *p);
    void pen_erase(MOUSE *m, MOUSE *p);
    void enter_paint_image_mode(MOUSE *m, MOUSE *p);
    void exit_paint_image_mode(MOUSE *m, MOUSE *p);
    void paint_confirm_func(MOUSE *m, MOUSE *p);
    void enter_copy_image_mode(MOUSE *m, MOUSE *p);
    void exit_copy_image_mode(MOUSE *m, MOUSE *p);
    void copy_from_image(MOUSE *m, MOUSE *p);
    void copy_to_image(MOUSE *m, MOUSE *p);
    void display_coord(int x, int y);
    // The block the last copy took, one for the whole program.
    static SCRN_BLK *image_copy_param;

    // Big-pixel boundaries of the picture: column xarr[i] and row yarr[i]
    // end source column and row i - 1 (w + 1 and h + 1 entries).
    void calc_big_pixel_boundry();
    const std::vector<int32_t> &get_xarr() const { return xarr; }
    const std::vector<int32_t> &get_yarr() const { return yarr; }
    // Screen pixels per source pixel, 16.16, and the inverse.
    int64_t get_x_zoom() const { return x_zoom; }
    int64_t get_y_zoom() const { return y_zoom; }
    int grid_colour();
    // Whether the grid shows: every source pixel at least 8 pixels both ways.
    int shows_grid() const;
    void draw_object_grid();
    void refresh_image();
    // The source scaled to w x h when a screen picture of that size is
    // kept (within the budget), else null.
    static int within_screen_budget(int64_t w, int64_t h);
    static SCRN_BLK *scaled_screen_picture(SCRN_BLK *source, int64_t w, int64_t h);

    void change_properties(int x, int y);
    void change_catagory_list(int x, int y);
    void add_to_group(int x, int y);
    int save_to_file(const char *path, int native, char *message, int size);
    void save_dialog_launch();
    void export_dialog_launch();
    // The file selectors of "save" and "export"; one at a time, closed
    // with the object so that it never calls back into a freed one.
    void save_dialog_completed(FILE_SELECTOR *f) { file_dialog_completed(f, 1); }
    void export_dialog_completed(FILE_SELECTOR *f) { file_dialog_completed(f, 0); }
    void save_dialog_aborted(FILE_SELECTOR *f) { file_dialog_aborted(f); }
    void export_dialog_aborted(FILE_SELECTOR *f) { file_dialog_aborted(f); }
    FILE_SELECTOR *get_file_selector() const { return file_selector; }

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
    void erase_object(int mode) override;
    void draw_dither_object(int colour) override;
    void erase_dither_object(int mode) override;
    int distance_to_object(int x, int y, int limit) override { return frame->distance_to_object(x, y, limit); }
    void map_palette_to_system_palette() override;
    void pdraw_prepare_colour_map(PRT_PARAM *p) override;
    void pdraw_object(PRT_PARAM *p) override;
    void pdraw_group_relative_object(PRT_PARAM *p, float s, float x, float y) override;
    void save_object(WRITE_OBJECT_LIST *w) override;
    GRAPHIC_OBJECT_CORE *clone_object() override { return new IMAGE_OBJECT(IMAGE_OBJECT_GUARD, this); }
    void send_connect_signal() override;
    void build_object_list(EDIT_OBJECT_CONTEXT *ctx, int x, int y) override;
    EDIT_OBJECT *make_edit_obj(int x, int y) override;
    int has_point(int x, int y) override { return frame->has_point(x, y); }
    VELM_SHAPE_DISPATCH_DECLS
    void attach_glue_point(GLUE_OBJECT *g) override { frame->attach_glue_point(g); }

    static void *load_object(READ_OBJECT_LIST *r);
    static void *load_import_object(READ_OBJECT_LIST *r);

  private:
    void file_dialog_completed(FILE_SELECTOR *f, int native);
    void file_dialog_aborted(FILE_SELECTOR *f);
    FILE_SELECTOR *file_selector = nullptr;
    void adopt_bounds() { copy_bounding_rectangle(frame); }
    // The picture area on the window, ordered.
    void area(int *l, int *t, int *r, int *b) const;
    void put_picture(int own_colours);
    // Draws what the focus adds (grid, and the grid zone rebuilt in its
    // place in the layer stack).
    void draw_focus_additions();
    // The window of the image's frame, or none.
    DWIN *window() const;
    // Runs f with the window's picture area as the clip region.
    template <class F> void in_window_clip(F f);
    // Installs a mode's handlers on the grid zone (after clearing them).
    void set_grid_handlers(TASK_MOUSE_FUNC left_press, TASK_MOUSE_FUNC left_release, TASK_MOUSE_FUNC right_press,
                           TASK_MOUSE_FUNC right_release, int rubber_box);
    // The ordered source rectangle between the left press and the pointer.
    void dragged_rectangle(MOUSE *m, int *x1, int *y1, int *x2, int *y2) const;

    RECTANGLE_OBJECT *frame = nullptr;
    int32_t used = 0;
    int32_t dirty = 0;
    int32_t focus = 0;
    // A read image's screen picture is made when it is first drawn: most of
    // a large document is never on the window at its size of the moment.
    int32_t picture_pending = 0;
    ZONE_ARR *grid_zone_arr = nullptr;  // owned
    ZONE *grid_zone = nullptr;
    int32_t area_left = 0, area_top = 0;
    int grid_layer_rebuild_place = 0;  // the place of the layer a rebuild replaces
    int64_t x_ratio = 0, y_ratio = 0, x_zoom = 0, y_zoom = 0;
    ORIGINAL_IMAGE_OBJECT source;
    SCRN_BLK *screen = nullptr;       // owned; null past the budget
    SCREEN_PALETTE *palette = nullptr;  // owned unless it is the source's
    bool palette_is_source = false;     // copied before it changes
    std::vector<int32_t> xarr, yarr;
    uint32_t tag = 0;
};

IMAGE_OBJECT *get_image_object(GRAPHIC_OBJECT_CORE *o);
IMAGE_OBJECT *get_image_object(void *p);

#endif
