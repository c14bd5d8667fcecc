// The image's drag states: its frame moved or reshaped with the picture
// shown scaled to the rubber band, and the band of the creation mode that
// makes a blank picture.
#ifndef VELM_SHAPES_IMAGE_EDIT_H
#define VELM_SHAPES_IMAGE_EDIT_H

#include "objects/edit_object.h"
#include "shapes/image.h"
#include "shapes/rectangle_edit.h"

// Two edit objects carry an image through a drag, and each wraps another edit object that holds
// the geometry. IMAGE_EDIT_OBJECT works over the edit of its frame, IMAGE_EDIT_OBJECT_NEW_OBJ over
// the band that creates a rectangle. Corner queries and edit lists go straight to the wrapped
// object, so a position has a single source, and fix_object ends the drag by returning a graphic
// object core.
extern const char IMAGE_EDIT_OBJECT_GUARD[];  // "Image Edit Object Valiation"

class IMAGE_EDIT_OBJECT : public EDIT_OBJECT {
  public:
    IMAGE_EDIT_OBJECT(const char *guard, IMAGE_OBJECT *img, int x, int y, EDIT_OBJECT *frame_edit);
    ~IMAGE_EDIT_OBJECT() override;
    void *get_derived_object() override { return this; }
    int get_edit_object_type() override { return image_edit_object_edit_object_type; }
    void clean_alpha_object() override;
    void predraw_alpha_object(int x, int y) override;
    void draw_alpha_object(int x, int y) override;
    void erase_alpha_object(int x, int y) override;
    void reset_object(int x, int y) override;
    GRAPHIC_OBJECT_CORE *fix_object(int x, int y, DDEV *d) override;
    // The lists handed out are the frame edit's own, so whatever is appended through this object
    // joins the frame edit's list and no second list has to be kept in step.
    EDIT_OBJECT_LIST *get_edit_object_list() override { return frame_edit->get_edit_object_list(); }
    EDIT_OBJECT_LIST *get_parent_edit_object_list() override { return frame_edit->get_parent_edit_object_list(); }
    void set_parent_edit_object_list(EDIT_OBJECT_LIST *l) override { frame_edit->set_parent_edit_object_list(l); }
    int get_x1(int x, int y) override { return frame_edit->get_x1(x, y); }
    int get_y1(int x, int y) override { return frame_edit->get_y1(x, y); }
    int get_x2(int x, int y) override { return frame_edit->get_x2(x, y); }
    int get_y2(int x, int y) override { return frame_edit->get_y2(x, y); }

    EDIT_OBJECT *get_frame_edit_object() const { return frame_edit; }
    int is_area_pending() const { return area_pending; }

  private:
    // The band's ordered corners on the window.
    void band(int x, int y, int *l, int *t, int *r, int *b);
    int32_t fixed = 0;
    // The inline forwards use this pointer without a test, so it must be set for as long as lists
    // or corners can be asked for.
    EDIT_OBJECT *frame_edit;  // owned
    ORIGINAL_IMAGE_OBJECT source;
    int32_t area_pending = 0;
    int32_t ax1 = 0, ay1 = 0, ax2 = 0, ay2 = 0;
};

// Of the alpha drawing steps only draw_alpha_object is overridden here, and it passes straight to
// the band; the clean, predraw and erase steps stay those of EDIT_OBJECT.
class IMAGE_EDIT_OBJECT_NEW_OBJ : public EDIT_OBJECT {
  public:
    IMAGE_EDIT_OBJECT_NEW_OBJ(const char *guard, DDEV *d, int x, int y, int colour);
    ~IMAGE_EDIT_OBJECT_NEW_OBJ() override;
    void *get_derived_object() override { return this; }
    int get_edit_object_type() override { return image_edit_object_new_obj_edit_object_type; }
    void draw_alpha_object(int x, int y) override { band->draw_alpha_object(x, y); }
    GRAPHIC_OBJECT_CORE *fix_object(int x, int y, DDEV *d) override;
    EDIT_OBJECT_LIST *get_edit_object_list() override { return band->get_edit_object_list(); }
    EDIT_OBJECT_LIST *get_parent_edit_object_list() override { return band->get_parent_edit_object_list(); }
    void set_parent_edit_object_list(EDIT_OBJECT_LIST *l) override { band->set_parent_edit_object_list(l); }
    int get_x1(int x, int y) override { return band->get_x1(x, y); }
    int get_y1(int x, int y) override { return band->get_y1(x, y); }
    int get_x2(int x, int y) override { return band->get_x2(x, y); }
    int get_y2(int x, int y) override { return band->get_y2(x, y); }

  private:
    int32_t fixed = 0;
    [[maybe_unused]] int32_t colour;
    // Held by its concrete type, and used without a null test by the drawing, list and corner
    // forwards.
    RECTANGLE_EDIT_OBJECT_NEW_OBJ *band;  // owned
};

#endif
