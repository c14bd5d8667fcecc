// The edit objects of a curve: the curve follows the edit objects of its
// two control lines, one of its glue points slides along it, a new curve
// is drawn, or one end is pulled after a glue point another part of the
// same drag moves.
#ifndef VELM_SHAPES_CURVE_EDIT_H
#define VELM_SHAPES_CURVE_EDIT_H

#include "objects/edit_object.h"
#include "objects/glue_point_id.h"
#include "shapes/curve.h"

// Declares what stands in for a curve during a drag, as EDIT_OBJECT classes that differ in what
// they hold on to. MCSS and EDX keep two edit objects for the control lines beside two glue point
// ids; ADJ keeps one partner instead and shows no band itself. While the pointer moves, the drag
// works through draw_alpha_object and erase_alpha_object, and it ends in fix_object, which hands
// back a GRAPHIC_OBJECT_CORE. ADJA and ADJB add nothing to ADJ but the value of its end flag.
extern const char CURVE_EDIT_OBJECT_GUARD[];  // "Curve Edit Object Valiation"

// The patterned exclusive-or band of a curve through four window
// positions, bounded like the curve's own outline.
void draw_curve_band(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3, int colour);

// Overrides the end getters and setters, so code holding this as a plain EDIT_OBJECT pointer can
// read or move an end of the curve without a cast.
class CURVE_EDIT_OBJECT_MCSS : public EDIT_OBJECT {
  public:
    CURVE_EDIT_OBJECT_MCSS(const char *guard, CURVE_OBJECT *c, int x, int y, EDIT_OBJECT *e1, EDIT_OBJECT *e2);
    ~CURVE_EDIT_OBJECT_MCSS() override;
    void *get_derived_object() override { return this; }
    int get_edit_object_type() override { return curve_edit_object_mcss_edit_object_type; }
    void draw_alpha_object(int x, int y) override;
    void erase_alpha_object(int x, int y) override;
    void reset_object(int x, int y) override;
    GRAPHIC_OBJECT_CORE *fix_object(int x, int y, DDEV *f) override;
    GRAPHIC_OBJECT_CORE *get_fixed_object() override;
    int get_ax() override;
    int get_ay() override;
    int get_bx() override;
    int get_by() override;
    void set_ax(int v) override;
    void set_ay(int v) override;
    void set_bx(int v) override;
    void set_by(int v) override;
    EDIT_OBJECT *get_ctl_line1() const { return ctl1; }
    EDIT_OBJECT *get_ctl_line2() const { return ctl2; }
    void set_ctl_line1(EDIT_OBJECT *e);
    void set_ctl_line2(EDIT_OBJECT *e);
    uint32_t get_tag() const { return tag; }

  private:
    int32_t fixed = 0;
    // Neither pointer has an initialiser here, unlike fixed and fixed_curve, so the constructor
    // has to set both before anything reads them.
    EDIT_OBJECT *ctl1;
    EDIT_OBJECT *ctl2;
    GLUE_POINT_ID p1_glued_to, p2_glued_to;
    int32_t start_edited, end_edited;
    CURVE_OBJECT *fixed_curve = nullptr;
    uint32_t tag = 0;
};

// Starts from a frame, since there is no curve to copy from. It has no erase_alpha_object, so
// erasing runs the EDIT_OBJECT version.
class CURVE_EDIT_OBJECT_NEW_OBJ : public EDIT_OBJECT {
  public:
    CURVE_EDIT_OBJECT_NEW_OBJ(const char *guard, DDEV *d, int x1, int y1, int x4, int y4, int colour);
    void *get_derived_object() override { return this; }
    int get_edit_object_type() override { return curve_edit_object_new_obj_edit_object_type; }
    void draw_alpha_object(int x, int y) override;
    GRAPHIC_OBJECT_CORE *fix_object(int x, int y, DDEV *f) override;

  private:
    int32_t fixed = 0;
    // Just the first and the last of a curve's four points are kept; the inner two have no field.
    int32_t x1, y1, x4, y4;
    int32_t colour;
};

// ADJA pulls the partner's start, ADJB its end.
class CURVE_EDIT_OBJECT_ADJ : public EDIT_OBJECT {
  public:
    CURVE_EDIT_OBJECT_ADJ(const char *guard, CURVE_OBJECT *c, EDIT_OBJECT *partner, int end_b);
    void *get_derived_object() override { return this; }
    int get_edit_object_type() override {
        // The flag stands in for a virtual override in ADJA and ADJB: 0 reports the adja type,
        // anything else the adjb type.
        return end_b ? curve_edit_object_adjb_edit_object_type : curve_edit_object_adja_edit_object_type;
    }
    // Empty as a pair: an exclusive-or band goes away when drawn again, so a body in one without
    // the other would leave marks on the screen.
    void draw_alpha_object(int, int) override {}
    void erase_alpha_object(int, int) override {}
    // Declaring this one adjust would hide the other overloads of the base, which the using
    // declaration brings back.
    void adjust(int x, int y) override;
    using EDIT_OBJECT::adjust;
    const char *get_dump_info() override;
    // Clears the fix state alone; partner and end_b stay, so the object goes on pulling the same
    // end.
    void reset_object(int, int) override { fixed = 0; }
    GRAPHIC_OBJECT_CORE *fix_object(int x, int y, DDEV *f) override;
    EDIT_OBJECT *get_partner() const { return partner; }

  private:
    int32_t fixed = 0;
    EDIT_OBJECT *partner;
    int end_b;
    // Zero-filled, so it reads as an empty string until written; beside the terminator there is
    // room for 31 characters.
    char info[32] = {};
};
class CURVE_EDIT_OBJECT_ADJA : public CURVE_EDIT_OBJECT_ADJ {
  public:
    // The two trailing ints are accepted and dropped: a position passed here has no effect.
    CURVE_EDIT_OBJECT_ADJA(const char *guard, CURVE_OBJECT *c, EDIT_OBJECT *partner, int = 0, int = 0)
        : CURVE_EDIT_OBJECT_ADJ(guard, c, partner, 0) {}
};
class CURVE_EDIT_OBJECT_ADJB : public CURVE_EDIT_OBJECT_ADJ {
  public:
    CURVE_EDIT_OBJECT_ADJB(const char *guard, CURVE_OBJECT *c, EDIT_OBJECT *partner, int = 0, int = 0)
        : CURVE_EDIT_OBJECT_ADJ(guard, c, partner, 1) {}
};

class CURVE_EDIT_OBJECT_EDX : public EDIT_OBJECT {
  public:
    CURVE_EDIT_OBJECT_EDX(const char *guard, CURVE_OBJECT *c, GLUE_OBJECT *g, int x, int y, EDIT_OBJECT *e1,
                          EDIT_OBJECT *e2);
    ~CURVE_EDIT_OBJECT_EDX() override;
    void *get_derived_object() override { return this; }
    int get_edit_object_type() override { return curve_edit_object_edx_edit_object_type; }
    void draw_alpha_object(int x, int y) override;
    void erase_alpha_object(int x, int y) override;
    POINT map_glue_point(int x, int y) override;
    GRAPHIC_OBJECT_CORE *fix_object(int x, int y, DDEV *f) override;

  private:
    int32_t fixed = 0;
    EDIT_OBJECT *ctl1;
    EDIT_OBJECT *ctl2;
    GLUE_POINT_ID p1_glued_to, p2_glued_to;
};

// The checking casts of MCSS.
CURVE_EDIT_OBJECT_MCSS *get_mcss_curve_edit_object(EDIT_OBJECT *e);
// Typed edit object pointers prefer the overload above, as conversion to a base class ranks before
// conversion to void *. This one serves addresses that have lost their type, such as those from
// get_derived_object.
CURVE_EDIT_OBJECT_MCSS *get_mcss_curve_edit_object(void *e);

#endif
