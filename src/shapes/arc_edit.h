// The edit objects of an arc: the whole arc moves, an end turns about the
// centre, the centre moves, the arc bends through the pointer, an end
// follows a neighbour, one of its glue points slides, or a new arc is
// drawn; and the arc numbers they show in the status line.
#ifndef VELM_SHAPES_ARC_EDIT_H
#define VELM_SHAPES_ARC_EDIT_H

#include "objects/edit_object.h"
#include "shapes/arc.h"

extern const char ARC_EDIT_OBJECT_GUARD[];  // "Arc Edit Object Valiation"

// The status fields the arc's drags write to (null: noted once).
struct ARC_STATUS_HOOKS {
    // stage 0 "arc_t0_status", 1 "arc_t1_status", 2 "arc_t2_status"
    void (*report_stage)(int stage, const char *text) = nullptr;
    // "arc_angle_status", in degrees
    void (*report_angle)(float degrees) = nullptr;
};
extern ARC_STATUS_HOOKS arc_status_hooks;

void display_arc_status(int stage, int xc, int yc, double span, float xs, float ys, float xe, float ye);
void report_arc_angle(double span);
double calc_arc_angle(float xc, float yc, float xs, float ys, float xe, float ye);
// Writes the name of the drag at (920, 100) over whatever clip is set.
void show_func_name(const char *name);

class ARC_EDIT_OBJECT_BASE : public EDIT_OBJECT {
  public:
    enum MODE { MCMEMS, SCSEMS, SCMESS, MCSESS, MPSESS, NEW_OBJ, SASCMESS, SASCSEMS, EDX };
    ARC_EDIT_OBJECT_BASE(const char *guard, ARC_OBJECT *a, MODE m, GLUE_OBJECT *g, int x0, int y0);
    ARC_EDIT_OBJECT_BASE(const char *guard, DDEV *d, int xc, int yc, int xs, int ys, int colour);
    void *get_derived_object() override { return this; }
    int get_edit_object_type() override { return (int)mode; }
    POINT map_glue_point(int x, int y) override;
    void draw_alpha_object(int x, int y) override;
    void erase_alpha_object(int x, int y) override;
    void reset_object(int x, int y) override;
    GRAPHIC_OBJECT_CORE *fix_object(int x, int y, DDEV *f) override;
    ED_ARC_PARAM get_ed_arc_param(int x, int y) override;
    MODE get_mode() const { return mode; }

    // The arc for the pointer (window pixels): start, end and span, and
    // the centre where the drag fixes it (NAN: worked out from the rest).
    struct SHAPE {
        float xs, ys, xe, ye;
        double span;
    };
    SHAPE shape(int x, int y);

  private:
    void band(int x, int y);
    void remember(ARC_OBJECT *a, DDEV *f);
    MODE mode;
    int32_t fixed = 0;
    float sx = 0, sy = 0, ex = 0, ey = 0, cx = 0, cy = 0;  // stored points or offsets, by class
    double span = 0;
    double ray = 0;  // the angle that stays: of the end, or of the start
    float radius = 0;
    int32_t colour = 0;
    GLUE_POINT_ID id1, id2;
};

#define VELM_ARC_EDIT_CLASS(NAME, MODE_)                                                                               \
    class NAME : public ARC_EDIT_OBJECT_BASE {                                                                         \
      public:                                                                                                          \
        NAME(const char *guard, ARC_OBJECT *a, int x, int y) : ARC_EDIT_OBJECT_BASE(guard, a, MODE_, nullptr, x, y) {} \
    };
VELM_ARC_EDIT_CLASS(ARC_EDIT_OBJECT_MCMEMS, MCMEMS)
VELM_ARC_EDIT_CLASS(ARC_EDIT_OBJECT_SCSEMS, SCSEMS)
VELM_ARC_EDIT_CLASS(ARC_EDIT_OBJECT_SCMESS, SCMESS)
VELM_ARC_EDIT_CLASS(ARC_EDIT_OBJECT_MCSESS, MCSESS)
VELM_ARC_EDIT_CLASS(ARC_EDIT_OBJECT_MPSESS, MPSESS)
VELM_ARC_EDIT_CLASS(ARC_EDIT_OBJECT_SASCMESS, SASCMESS)
VELM_ARC_EDIT_CLASS(ARC_EDIT_OBJECT_SASCSEMS, SASCSEMS)
#undef VELM_ARC_EDIT_CLASS

class ARC_EDIT_OBJECT_EDX : public ARC_EDIT_OBJECT_BASE {
  public:
    ARC_EDIT_OBJECT_EDX(const char *guard, ARC_OBJECT *a, GLUE_OBJECT *g, int x, int y)
        : ARC_EDIT_OBJECT_BASE(guard, a, EDX, g, x, y) {}
};
class ARC_EDIT_OBJECT_NEW_OBJ : public ARC_EDIT_OBJECT_BASE {
  public:
    ARC_EDIT_OBJECT_NEW_OBJ(const char *guard, DDEV *d, int xc, int yc, int xs, int ys, int colour)
        : ARC_EDIT_OBJECT_BASE(guard, d, xc, yc, xs, ys, colour) {}
};

// A patterned arc band from start to end over the span; gives the centre.
DPOINT draw_arc_band(float xs, float ys, float xe, float ye, double span, int colour);

#endif
