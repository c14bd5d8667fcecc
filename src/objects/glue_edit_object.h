// Glue edit objects: a glue point's part in a drag of its host, one class
// per way the host changes, each computing where the glue point goes and
// the parameters of the glue object it becomes.
#ifndef VELM_OBJECTS_GLUE_EDIT_OBJECT_H
#define VELM_OBJECTS_GLUE_EDIT_OBJECT_H

#include <cstdint>

#include "objects/edit_object.h"
#include "objects/glue_object.h"

// Declares one base class for a glue point under drag and a class for each way its host can
// change. A constructor records what stays fixed, usually offsets from the press point (px, py) or
// addresses of the host's data. After that each pointer position goes through calc_position, and
// fix_object turns the last one into a glue object with set_new_params or with steps of its own.
// Objects, ints and pointers that are held by address belong to the creator and must live as long
// as the edit object.
extern const char glue_edit_object_guard[];  // "Glue Edit Object Valiation"

// The pattern all sixteen share: Q, the glue point's screen position for a
// pointer position, and the parameters of the new glue object.
class GLUE_EDIT_OBJECT : public EDIT_OBJECT {
  public:
    GLUE_EDIT_OBJECT(const char *guard, GLUE_OBJECT *g);
    // Handed out as a void pointer made from a GLUE_EDIT_OBJECT pointer, so the receiver must cast
    // it back to that same type.
    void *get_derived_object() override { return this; }
    void adjust(int x, int y) override;
    void draw_alpha_object(int x, int y) override;
    void erase_alpha_object(int x, int y) override;
    void reset_object(int x, int y) override;
    GRAPHIC_OBJECT_CORE *fix_object(int x, int y, DDEV *d) override;
    // Where the glue point is for the pointer at (x, y).
    virtual POINT calc_position(int x, int y) = 0;
    int get_fix_cnt() const { return fix_cnt; }

  protected:
    // The parameters of the glue object made at Q.
    virtual void set_new_params(GLUE_OBJECT *n) = 0;
    // Called both to draw and to erase, so an override must draw the same mark for the same Q and
    // colour.
    virtual void draw_mark(POINT q);
    // The caller owns the result and still has to set its parameters.
    GLUE_OBJECT *make_glue_object(POINT q, DDEV *d);
    int origin_x() const;
    int origin_y() const;
    // How many times fix_object has run since the last reset. It selects what the next call
    // yields, so an override of fix_object has to advance it too.
    int fix_cnt = 0;
    // Copied from the glue object at construction; a value stays 0 when its flag below is 0.
    float p1 = 0, p2 = 0;
    int p1_valid = 0, p2_valid = 0;
};

// The glue point stays where it was, whatever the pointer does.
class GLUE_EDIT_OBJECT_SCSR : public GLUE_EDIT_OBJECT {
  public:
    GLUE_EDIT_OBJECT_SCSR(const char *guard, GLUE_OBJECT *g, int px, int py);
    int get_edit_object_type() override { return glue_edit_object_scsr_edit_object_type; }
    POINT calc_position(int x, int y) override;
    void reset_object(int x, int y) override { EDIT_OBJECT::reset_object(x, y); }

  protected:
    void set_new_params(GLUE_OBJECT *n) override;

  private:
    // Screen position, with the frame origin already taken off.
    POINT s;
};

// The glue point moves by the same amount as the pointer and keeps whichever parameters it had.
class GLUE_EDIT_OBJECT_MCSR : public GLUE_EDIT_OBJECT {
  public:
    GLUE_EDIT_OBJECT_MCSR(const char *guard, GLUE_OBJECT *g, int px, int py);
    int get_edit_object_type() override { return glue_edit_object_mcsr_edit_object_type; }
    POINT calc_position(int x, int y) override;

  protected:
    void set_new_params(GLUE_OBJECT *n) override;
    int64_t ox, oy;  // wide: a glue point far out minus a press point
};

// A glue point dragged by itself, with its host deciding through map_glue_point where it may lie.
class GLUE_EDIT_OBJECT_MCSRconf : public GLUE_EDIT_OBJECT {
  public:
    GLUE_EDIT_OBJECT_MCSRconf(const char *guard, GLUE_OBJECT *g, EDIT_OBJECT *h, int px, int py);
    int get_edit_object_type() override { return glue_edit_object_mcsrconf_edit_object_type; }
    POINT calc_position(int x, int y) override;
    void reset_object(int x, int y) override;

  protected:
    // Nothing is set here, so the object made by the base fix_object has no valid parameter.
    void set_new_params(GLUE_OBJECT *) override {}
    void draw_mark(POINT q) override;

  private:
    // Asked on each calculation and on reset, so it must stay alive through the drag.
    EDIT_OBJECT *h;
    int64_t ox, oy;  // wide: a glue point far out minus a press point
};

// Moves like GLUE_EDIT_OBJECT_MCSR, but the new object always receives param1 and never param2.
class GLUE_EDIT_OBJECT_LRCSR : public GLUE_EDIT_OBJECT {
  public:
    GLUE_EDIT_OBJECT_LRCSR(const char *guard, GLUE_OBJECT *g, int px, int py);
    int get_edit_object_type() override { return glue_edit_object_lrcsr_edit_object_type; }
    POINT calc_position(int x, int y) override;

  protected:
    void set_new_params(GLUE_OBJECT *n) override;

  private:
    int64_t ox, oy;  // wide: a glue point far out minus a press point
};

// A line with A in place and B following the pointer; the glue point keeps its share of the
// length.
class GLUE_EDIT_OBJECT_LRCSRA : public GLUE_EDIT_OBJECT {
  public:
    GLUE_EDIT_OBJECT_LRCSRA(const char *guard, GLUE_OBJECT *g, int &ax, int &ay, int bx, int by, int px, int py);
    int get_edit_object_type() override { return glue_edit_object_lrcsra_edit_object_type; }
    POINT calc_position(int x, int y) override;

  protected:
    void set_new_params(GLUE_OBJECT *n) override;

  private:
    // Addresses of the creator's ints, read anew for each position.
    int *ax, *ay;
    // From the press point to the old B.
    int64_t obx, oby;
};

// The counterpart for a line whose A follows the pointer while B stays.
class GLUE_EDIT_OBJECT_LRCSRB : public GLUE_EDIT_OBJECT {
  public:
    GLUE_EDIT_OBJECT_LRCSRB(const char *guard, GLUE_OBJECT *g, int ax, int ay, int &bx, int &by, int px, int py);
    int get_edit_object_type() override { return glue_edit_object_lrcsrb_edit_object_type; }
    POINT calc_position(int x, int y) override;

  protected:
    void set_new_params(GLUE_OBJECT *n) override;

  private:
    int *bx, *by;
    // From the press point to the old A.
    int64_t oax, oay;
};

// A line broken in two at the pointer, both ends staying. The glue point ends up on one of the two
// new lines, which is why fix_object is replaced.
class GLUE_EDIT_OBJECT_LRCSRC : public GLUE_EDIT_OBJECT {
  public:
    GLUE_EDIT_OBJECT_LRCSRC(const char *guard, GLUE_OBJECT *g, int &ax, int &ay, int &bx, int &by, int px, int py);
    int get_edit_object_type() override { return glue_edit_object_lrcsrc_edit_object_type; }
    POINT calc_position(int x, int y) override;
    GRAPHIC_OBJECT_CORE *fix_object(int x, int y, DDEV *d) override;

  protected:
    // Empty because fix_object sets param1 itself, differently for each of the two lines.
    void set_new_params(GLUE_OBJECT *) override {}

  private:
    // The share c of the first new line for the pointer at (x, y).
    float share(int x, int y);
    int *ax, *ay, *bx, *by;
};

// A circle resized about a fixed centre; the glue point keeps its direction and moves in or out
// with the radius.
class GLUE_EDIT_OBJECT_CRCSR : public GLUE_EDIT_OBJECT {
  public:
    GLUE_EDIT_OBJECT_CRCSR(const char *guard, GLUE_OBJECT *g, int cx, int cy, int px, int py);
    int get_edit_object_type() override { return glue_edit_object_crcsr_edit_object_type; }
    POINT calc_position(int x, int y) override;

  protected:
    void set_new_params(GLUE_OBJECT *n) override;

  private:
    // The centre in screen pixels.
    int cx, cy;
};

// A rectangle (or ellipse box) resized by its corner A while B stays.
class GLUE_EDIT_OBJECT_RRCSR : public GLUE_EDIT_OBJECT {
  public:
    GLUE_EDIT_OBJECT_RRCSR(const char *guard, GLUE_OBJECT *g, int ax, int ay, int bx, int by, int px, int py);
    int get_edit_object_type() override { return glue_edit_object_rrcsr_edit_object_type; }
    POINT calc_position(int x, int y) override;

  protected:
    void set_new_params(GLUE_OBJECT *n) override;
    // From the press point to the old corner A.
    int64_t oax, oay;
    // Screen positions of both corners as they were at construction; B's serves for the whole
    // drag.
    int ay_screen, ax_screen;
    int bx_screen, by_screen;
    float q1, q2;  // p1', p2': measured from A toward B
    // Where A stood at the last calc_position, in screen pixels. Only meaningful once that has
    // run.
    int last_ax = 0, last_ay = 0;
};

// Resizing in x alone: the glue point's y is computed once and the pointer's y is ignored.
class GLUE_EDIT_OBJECT_RRCSRx : public GLUE_EDIT_OBJECT_RRCSR {
  public:
    GLUE_EDIT_OBJECT_RRCSRx(const char *guard, GLUE_OBJECT *g, int ax, int ay, int bx, int by, int px, int py);
    int get_edit_object_type() override { return glue_edit_object_rrcsrx_edit_object_type; }
    POINT calc_position(int x, int y) override;

  protected:
    void set_new_params(GLUE_OBJECT *n) override;

  private:
    int fixed_y;
};

// Resizing in y alone, the mirror of the class above.
class GLUE_EDIT_OBJECT_RRCSRy : public GLUE_EDIT_OBJECT_RRCSR {
  public:
    GLUE_EDIT_OBJECT_RRCSRy(const char *guard, GLUE_OBJECT *g, int ax, int ay, int bx, int by, int px, int py);
    int get_edit_object_type() override { return glue_edit_object_rrcsry_edit_object_type; }
    POINT calc_position(int x, int y) override;

  protected:
    void set_new_params(GLUE_OBJECT *n) override;

  private:
    int fixed_x;
};

// An ellipse resizes by its box exactly as a rectangle does; only the type code differs.
class GLUE_EDIT_OBJECT_ERCSR : public GLUE_EDIT_OBJECT_RRCSR {
  public:
    using GLUE_EDIT_OBJECT_RRCSR::GLUE_EDIT_OBJECT_RRCSR;
    int get_edit_object_type() override { return glue_edit_object_ercsr_edit_object_type; }
};

// The glue point keeps its relative place in the box spanned by another edit object's corners, and
// its first fix yields no object.
class GLUE_EDIT_OBJECT_GRCSR : public GLUE_EDIT_OBJECT {
  public:
    GLUE_EDIT_OBJECT_GRCSR(const char *guard, GLUE_OBJECT *g, EDIT_OBJECT *r, int px, int py);
    int get_edit_object_type() override { return glue_edit_object_grcsr_edit_object_type; }
    POINT calc_position(int x, int y) override;
    GRAPHIC_OBJECT_CORE *fix_object(int x, int y, DDEV *d) override;

  protected:
    void set_new_params(GLUE_OBJECT *) override {}

  private:
    EDIT_OBJECT *r;
};

// The glue point stays at parameter t of a curve whose four points come from two other edit
// objects.
class GLUE_EDIT_OBJECT_VRCSR : public GLUE_EDIT_OBJECT {
  public:
    GLUE_EDIT_OBJECT_VRCSR(const char *guard, GLUE_OBJECT *g, EDIT_OBJECT *&e1, EDIT_OBJECT *&e2, float t, int px,
                           int py);
    int get_edit_object_type() override { return glue_edit_object_vrcsr_edit_object_type; }
    POINT calc_position(int x, int y) override;

  protected:
    // Uses the t given to the constructor, the same one that placed the point, not the p1 copied
    // from the old object.
    void set_new_params(GLUE_OBJECT *n) override { n->set_param1(t); }

  private:
    // Addresses of the creator's pointers, so the objects behind them may be exchanged during the
    // drag.
    EDIT_OBJECT **e1, **e2;
    float t;
};

// The glue point keeps its share of the arc's span while the arc object supplies centre, radius
// and angles.
class GLUE_EDIT_OBJECT_ARCSR : public GLUE_EDIT_OBJECT {
  public:
    GLUE_EDIT_OBJECT_ARCSR(const char *guard, GLUE_OBJECT *g, EDIT_OBJECT *e, int px, int py);
    int get_edit_object_type() override { return glue_edit_object_arcsr_edit_object_type; }
    POINT calc_position(int x, int y) override;

  protected:
    void set_new_params(GLUE_OBJECT *n) override { n->set_param1(p1); }

  private:
    EDIT_OBJECT *e;
};

// The glue point turns and grows with a polygon, so its parameters have to be turned as well when
// it is fixed.
class GLUE_EDIT_OBJECT_PRCSR : public GLUE_EDIT_OBJECT {
  public:
    GLUE_EDIT_OBJECT_PRCSR(const char *guard, GLUE_OBJECT *g, EDIT_OBJECT *e, int px, int py);
    int get_edit_object_type() override { return glue_edit_object_prcsr_edit_object_type; }
    POINT calc_position(int x, int y) override;

  protected:
    void set_new_params(GLUE_OBJECT *n) override;

  private:
    EDIT_OBJECT *e;
    float turn = 0;  // a + b of the last position
};

#endif
