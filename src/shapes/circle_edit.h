// The edit objects of a circle: the whole circle moves, its radius follows
// the pointer, one of its glue points slides, or a new circle is drawn.
#ifndef VELM_SHAPES_CIRCLE_EDIT_H
#define VELM_SHAPES_CIRCLE_EDIT_H

#include "objects/edit_object.h"
#include "shapes/circle.h"

extern const char CIRCLE_EDIT_OBJECT_GUARD[];  // "Circle Edit Object Valiation"

class CIRCLE_EDIT_OBJECT_BASE : public EDIT_OBJECT {
  public:
    enum MODE { MCSR, SCCR, NEW_OBJ, EDX };
    CIRCLE_EDIT_OBJECT_BASE(const char *guard, CIRCLE_OBJECT *c, MODE m, GLUE_OBJECT *g, int x, int y);
    CIRCLE_EDIT_OBJECT_BASE(const char *guard, DDEV *d, int x, int y, int colour);
    void *get_derived_object() override { return this; }
    int get_edit_object_type() override;
    void draw_alpha_object(int x, int y) override;
    void erase_alpha_object(int x, int y) override;
    void reset_object(int x, int y) override;
    GRAPHIC_OBJECT_CORE *fix_object(int x, int y, DDEV *f) override;
    POINT map_glue_point(int x, int y) override;
    MODE get_mode() const { return mode; }
    // The centre as a window position and the radius for the pointer.
    void circle(int x, int y, int *cx, int *cy, int *r);

  private:
    MODE mode;
    int32_t fixed = 0;
    int32_t xc = 0, yc = 0, radius = 0;
    int32_t colour = 0;
};

#define VELM_CIRCLE_EDIT_CLASS(NAME, MODE_)                                                                            \
    class NAME : public CIRCLE_EDIT_OBJECT_BASE {                                                                      \
      public:                                                                                                          \
        NAME(const char *guard, CIRCLE_OBJECT *c, int x, int y)                                                        \
            : CIRCLE_EDIT_OBJECT_BASE(guard, c, MODE_, nullptr, x, y) {}                                               \
    };
VELM_CIRCLE_EDIT_CLASS(CIRCLE_EDIT_OBJECT_MCSR, MCSR)
VELM_CIRCLE_EDIT_CLASS(CIRCLE_EDIT_OBJECT_SCCR, SCCR)
#undef VELM_CIRCLE_EDIT_CLASS

class CIRCLE_EDIT_OBJECT_EDX : public CIRCLE_EDIT_OBJECT_BASE {
  public:
    CIRCLE_EDIT_OBJECT_EDX(const char *guard, CIRCLE_OBJECT *c, GLUE_OBJECT *g, int x, int y)
        : CIRCLE_EDIT_OBJECT_BASE(guard, c, EDX, g, x, y) {}
};

class CIRCLE_EDIT_OBJECT_NEW_OBJ : public CIRCLE_EDIT_OBJECT_BASE {
  public:
    CIRCLE_EDIT_OBJECT_NEW_OBJ(const char *guard, DDEV *d, int x, int y, int colour)
        : CIRCLE_EDIT_OBJECT_BASE(guard, d, x, y, colour) {}
};

// The patterned rubber band of a circle, exclusive-or in the colour.
void draw_circle_band(int cx, int cy, int r, int colour);

#endif
