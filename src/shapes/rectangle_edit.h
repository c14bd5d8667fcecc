// The edit objects of a rectangle: a corner, a side, the whole rectangle
// or one of its glue points moves; a new rectangle is drawn from an anchor.
#ifndef VELM_SHAPES_RECTANGLE_EDIT_H
#define VELM_SHAPES_RECTANGLE_EDIT_H

#include "objects/edit_object.h"
#include "shapes/rectangle.h"

extern const char RECTANGLE_EDIT_OBJECT_GUARD[];  // "Rectangle Edit Object Valiation"

// The six classes share their layout: a fixed count and four values whose
// meaning (pointer offset or window position) depends on the class.
class RECTANGLE_EDIT_OBJECT_BASE : public EDIT_OBJECT {
  public:
    enum MODE { MASB, MAMB, MAXSB, MAYSB, NEW_OBJ, EDX };
    // A corner A that moves (ax, ay) and B that stays (bx, by), in
    // document pixels, pressed at (x, y).
    RECTANGLE_EDIT_OBJECT_BASE(const char *guard, RECTANGLE_OBJECT *r, MODE m, int ax, int ay, int bx, int by,
                               int x, int y, int glue);
    RECTANGLE_EDIT_OBJECT_BASE(const char *guard, DDEV *d, int x, int y, int colour);
    void *get_derived_object() override { return this; }
    int get_edit_object_type() override;
    void draw_alpha_object(int x, int y) override;
    void erase_alpha_object(int x, int y) override;
    void reset_object(int x, int y) override;
    GRAPHIC_OBJECT_CORE *fix_object(int x, int y, DDEV *f) override;
    POINT map_glue_point(int x, int y) override;
    int get_x1(int x, int y) override;
    int get_y1(int x, int y) override;
    int get_x2(int x, int y) override;
    int get_y2(int x, int y) override;
    MODE get_mode() const { return mode; }
    // The current corners as window positions for the pointer.
    void corners(int x, int y, int *pax, int *pay, int *pbx, int *pby);

  private:
    void band(int x, int y);
    MODE mode;
    int32_t fixed = 0;
    int64_t a = 0, b = 0, c = 0, d = 0;  // wide: corners at the pixel limits minus a press point
    int32_t colour = 0;
};

#define VELM_RECTANGLE_EDIT_CLASS(NAME, MODE_)                                                                        \
    class NAME : public RECTANGLE_EDIT_OBJECT_BASE {                                                                   \
      public:                                                                                                          \
        NAME(const char *guard, RECTANGLE_OBJECT *r, int ax, int ay, int bx, int by, int x, int y, int glue = -1)    \
            : RECTANGLE_EDIT_OBJECT_BASE(guard, r, MODE_, ax, ay, bx, by, x, y, glue) {}                              \
    };
VELM_RECTANGLE_EDIT_CLASS(RECTANGLE_EDIT_OBJECT_MASB, MASB)
VELM_RECTANGLE_EDIT_CLASS(RECTANGLE_EDIT_OBJECT_MAMB, MAMB)
VELM_RECTANGLE_EDIT_CLASS(RECTANGLE_EDIT_OBJECT_MAxSB, MAXSB)
VELM_RECTANGLE_EDIT_CLASS(RECTANGLE_EDIT_OBJECT_MAySB, MAYSB)
VELM_RECTANGLE_EDIT_CLASS(RECTANGLE_EDIT_OBJECT_EDX, EDX)
#undef VELM_RECTANGLE_EDIT_CLASS

class RECTANGLE_EDIT_OBJECT_NEW_OBJ : public RECTANGLE_EDIT_OBJECT_BASE {
  public:
    RECTANGLE_EDIT_OBJECT_NEW_OBJ(const char *guard, DDEV *d, int x, int y, int colour)
        : RECTANGLE_EDIT_OBJECT_BASE(guard, d, x, y, colour) {}
};

// Draws the four sides through two corners, patterned, top first.
void draw_dither_rectangle_sides(int ax, int ay, int bx, int by, int colour);

#endif
