// The edit objects of a polygon: turning and resizing by a corner, moving,
// sliding a glue point, and drawing a new polygon from its centre.
#ifndef VELM_SHAPES_POLYGON_EDIT_H
#define VELM_SHAPES_POLYGON_EDIT_H

#include "objects/edit_object.h"
#include "shapes/polygon.h"

// Declares one edit object class for each way of dragging a polygon, all sharing a base that
// checks the guard, counts the fixes and builds the replacement. An object lives through one edit:
// it is constructed at the press, drawn and erased as the pointer moves, then fixed.
extern const char POLYGON_EDIT_OBJECT_GUARD[];  // "Polygon Edit Object Valiation"

class POLYGON_EDIT_OBJECT_BASE : public EDIT_OBJECT {
  public:
    POLYGON_EDIT_OBJECT_BASE(const char *guard, POLYGON_OBJECT *p);
    POLYGON_EDIT_OBJECT_BASE(const char *guard, DDEV *d, PROPERTY *p);
    void *get_derived_object() override { return this; }

  protected:
    POLYGON_OBJECT *new_polygon(DDEV *f, int n, int cx, int cy, int vx, int vy, int start);
    // Number of fix_object calls so far; only the call that finds 0 builds a polygon.
    int32_t fixed = 0;
};

// Turns and resizes about a centre that stays put: the pointer sets the position of corner k.
class POLYGON_EDIT_OBJECT_SCCR : public POLYGON_EDIT_OBJECT_BASE {
  public:
    POLYGON_EDIT_OBJECT_SCCR(const char *guard, POLYGON_OBJECT *p, int x, int y, int vertex);
    int get_edit_object_type() override { return polygon_edit_object_sccr_edit_object_type; }
    void draw_alpha_object(int x, int y) override;
    void erase_alpha_object(int x, int y) override;
    GRAPHIC_OBJECT_CORE *fix_object(int x, int y, DDEV *f) override;
    ED_POLYGON_PARAM get_ed_polygon_param(int x, int y) override;

  private:
    int32_t cx, cy, n, k;
    // turn is the angle that, added to the pointer's direction, gives the rotation since the
    // press.
    float vertex_angle, turn;
};

// Moves the polygon without turning or resizing it.
class POLYGON_EDIT_OBJECT_MCSR : public POLYGON_EDIT_OBJECT_BASE {
  public:
    POLYGON_EDIT_OBJECT_MCSR(const char *guard, POLYGON_OBJECT *p, int x, int y);
    int get_edit_object_type() override { return polygon_edit_object_mcsr_edit_object_type; }
    void draw_alpha_object(int x, int y) override;
    void erase_alpha_object(int x, int y) override;
    void reset_object(int x, int y) override;
    GRAPHIC_OBJECT_CORE *fix_object(int x, int y, DDEV *f) override;

  private:
    // Centre and vertex as offsets from the press.
    int32_t cx, cy, vx, vy, n;
};

class POLYGON_EDIT_OBJECT_NEW_OBJ : public POLYGON_EDIT_OBJECT_BASE {
  public:
    // The colour comes before the side count; both are ints, so swapped arguments would compile.
    POLYGON_EDIT_OBJECT_NEW_OBJ(const char *guard, DDEV *d, int x, int y, int colour, int n);
    int get_edit_object_type() override { return polygon_edit_object_new_obj_edit_object_type; }
    void draw_alpha_object(int x, int y) override;
    GRAPHIC_OBJECT_CORE *fix_object(int x, int y, DDEV *f) override;

  private:
    // The press, which becomes the centre, and a colour of its own for the outline.
    int32_t ax, ay, n, colour;
};

// Slides a glue point while the polygon's outline stays where it is.
class POLYGON_EDIT_OBJECT_EDX : public POLYGON_EDIT_OBJECT_BASE {
  public:
    POLYGON_EDIT_OBJECT_EDX(const char *guard, POLYGON_OBJECT *p, int glue, int x, int y);
    int get_edit_object_type() override { return polygon_edit_object_edx_edit_object_type; }
    void draw_alpha_object(int x, int y) override;
    void erase_alpha_object(int x, int y) override;
    POINT map_glue_point(int x, int y) override;
    GRAPHIC_OBJECT_CORE *fix_object(int x, int y, DDEV *f) override;

  private:
    // All fixed at construction; r also bounds map_glue_point.
    int32_t n, cx, cy, vx, vy, r;
    double direction;
};

#endif
