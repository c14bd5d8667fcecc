// The edit objects of an elipse: the whole elipse moves, its corner point
// follows the pointer, one of its glue points slides, or a new elipse is
// drawn.
#ifndef VELM_SHAPES_ELIPSE_EDIT_H
#define VELM_SHAPES_ELIPSE_EDIT_H

#include "objects/edit_object.h"
#include "shapes/elipse.h"

extern const char ELIPSE_EDIT_OBJECT_GUARD[];  // "Elipse Edit Object Valiation"

class ELIPSE_EDIT_OBJECT_BASE : public EDIT_OBJECT {
  public:
    enum MODE { MCSR, SCCR, NEW_OBJ, EDX };
    ELIPSE_EDIT_OBJECT_BASE(const char *guard, ELIPSE_OBJECT *e, MODE m, int glue, int x, int y);
    ELIPSE_EDIT_OBJECT_BASE(const char *guard, DDEV *d, int x, int y, int colour);
    void *get_derived_object() override { return this; }
    int get_edit_object_type() override;
    void draw_alpha_object(int x, int y) override;
    void erase_alpha_object(int x, int y) override;
    void reset_object(int x, int y) override;
    GRAPHIC_OBJECT_CORE *fix_object(int x, int y, DDEV *f) override;
    POINT map_glue_point(int x, int y) override;
    MODE get_mode() const { return mode; }
    // Centre and corner point as window positions for the pointer.
    void points(int x, int y, int *cx, int *cy, int *kx, int *ky) const;

  private:
    MODE mode;
    int32_t fixed = 0;
    int32_t xc = 0, yc = 0, xk = 0, yk = 0;
    int32_t radius = 0;  // the slide's confining circle
    int32_t colour = 0;
};

class ELIPSE_EDIT_OBJECT_MCSR : public ELIPSE_EDIT_OBJECT_BASE {
  public:
    ELIPSE_EDIT_OBJECT_MCSR(const char *guard, ELIPSE_OBJECT *e, int x, int y)
        : ELIPSE_EDIT_OBJECT_BASE(guard, e, MCSR, -1, x, y) {}
};
class ELIPSE_EDIT_OBJECT_SCCR : public ELIPSE_EDIT_OBJECT_BASE {
  public:
    ELIPSE_EDIT_OBJECT_SCCR(const char *guard, ELIPSE_OBJECT *e, int x, int y)
        : ELIPSE_EDIT_OBJECT_BASE(guard, e, SCCR, -1, x, y) {}
};
class ELIPSE_EDIT_OBJECT_EDX : public ELIPSE_EDIT_OBJECT_BASE {
  public:
    ELIPSE_EDIT_OBJECT_EDX(const char *guard, ELIPSE_OBJECT *e, int glue, int x, int y)
        : ELIPSE_EDIT_OBJECT_BASE(guard, e, EDX, glue, x, y) {}
};
class ELIPSE_EDIT_OBJECT_NEW_OBJ : public ELIPSE_EDIT_OBJECT_BASE {
  public:
    ELIPSE_EDIT_OBJECT_NEW_OBJ(const char *guard, DDEV *d, int x, int y, int colour)
        : ELIPSE_EDIT_OBJECT_BASE(guard, d, x, y, colour) {}
};

// The patterned rubber band of an elipse, exclusive-or in the colour.
void draw_elipse_band(int cx, int cy, int kx, int ky, int colour);

#endif
