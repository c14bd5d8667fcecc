// IMAGE_OBJECT: a picture of palette indices with its own palette inside a
// frame rectangle, shown grey unless selected; ORIGINAL_IMAGE_OBJECT, the
// shared unscaled source of an image and its copies.
#ifndef VELM_SHAPES_IMAGE_H
#define VELM_SHAPES_IMAGE_H

#include <vector>

#include "raster/palette.h"
#include "raster/types.h"
#include "shapes/kinds.h"
#include "toolkit/file_selector.h"
#include "shapes/rectangle.h"

class ORIGINAL_IMAGE_OBJECT {
  public:
    // Takes over both.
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

class IMAGE_OBJECT : public GRAPHIC_OBJECT_CORE {
  public:
    static const char IMAGE_OBJECT_GUARD[];  // "Image Object Valiation"

    IMAGE_OBJECT(const char *guard, IMAGE_OBJECT *source);
    // Takes over the picture; the palette (null: the default user palette)
    // is copied.
    IMAGE_OBJECT(const char *guard, DDEV *d, int x1, int y1, int x2, int y2, SCRN_BLK *picture,
                 SCREEN_PALETTE *palette, PROPERTY *p);
    IMAGE_OBJECT(const char *guard, DDEV *d, float x1, float y1, float x2, float y2, SCRN_BLK *picture,
                 SCREEN_PALETTE *palette, PROPERTY *p, GLUE_POINT_LIST *glue_points);
    ~IMAGE_OBJECT() override;
    static IMAGE_OBJECT *create_new_object(DDEV *d, int x1, int y1, int x2, int y2, SCRN_BLK *picture,
                                           SCREEN_PALETTE *palette, int colour);

    uint32_t get_tag() const { return tag; }
    RECTANGLE_OBJECT *get_frame() const { return frame; }
    ORIGINAL_IMAGE_OBJECT &get_source() { return source; }
    SCRN_BLK *get_screen_picture() const { return screen; }
    SCREEN_PALETTE *get_palette() const { return palette; }
    int get_x1() const { return frame->get_x1(); }
    int get_y1() const { return frame->get_y1(); }
    int get_x2() const { return frame->get_x2(); }
    int get_y2() const { return frame->get_y2(); }
    int is_dirty() const { return dirty; }
    // Sets a source pixel; marks the image dirty only when it changes.
    void set_pixel(int x, int y, int colour);
    int has_focus() const { return focus; }
    // The image focus: own colours and, zoomed enough, the grid.
    void set_image_focus();
    void unset_image_focus();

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

    RECTANGLE_OBJECT *frame = nullptr;
    int32_t used = 0;
    int32_t dirty = 0;
    int32_t focus = 0;
    int64_t x_ratio = 0, y_ratio = 0, x_zoom = 0, y_zoom = 0;
    ORIGINAL_IMAGE_OBJECT source;
    SCRN_BLK *screen = nullptr;       // owned; null past the budget
    SCREEN_PALETTE *palette = nullptr;  // owned
    std::vector<int32_t> xarr, yarr;
    uint32_t tag = 0;
};

IMAGE_OBJECT *get_image_object(GRAPHIC_OBJECT_CORE *o);
IMAGE_OBJECT *get_image_object(void *p);

#endif
