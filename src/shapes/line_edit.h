// The edit objects of a line: one per way a line takes part in a drag.
// Moving ends are kept as offsets from the press, stationary ones as
// window positions.
#ifndef VELM_SHAPES_LINE_EDIT_H
#define VELM_SHAPES_LINE_EDIT_H

#include "objects/edit_object.h"
#include "objects/glue_point_id.h"
#include "shapes/line.h"

// Represents a line during a drag, with one class for each combination of ends that move or stay.
// A handler is built from the line and the press point, or from a frame when there is no line yet.
// Pointer positions then pass through draw_alpha_object and erase_alpha_object, and fix_object
// takes a position and the target frame. LINE_EDIT_OBJECT_BASE stores the coordinates, count and
// tag that the variants share. The variants differ mainly in which coordinate accessors they
// override. The ADJ pair is built on another edit object instead of a press point and takes part
// through adjust.
extern const char LINE_EDIT_OBJECT_GUARD[];  // "Line Edit Object Valiation"

// What all line edit objects hold after the base: the fixed count and the
// two ends.
class LINE_EDIT_OBJECT_BASE : public EDIT_OBJECT {
  public:
    LINE_EDIT_OBJECT_BASE(const char *guard, LINE_OBJECT *line);
    // For a handler that has a frame and a property but no existing line to take its ends from.
    LINE_EDIT_OBJECT_BASE(const char *guard, DDEV *d, PROPERTY *p);
    // The pointer loses its type here, so whoever receives it must know it addresses a
    // LINE_EDIT_OBJECT_BASE before casting it back.
    void *get_derived_object() override { return this; }
    int get_ax() override { return ax; }
    int get_ay() override { return ay; }
    int get_bx() override { return bx; }
    int get_by() override { return by; }
    // These four setters write the stored ends directly. A variant whose end must not be replaced
    // from outside overrides the setter and leaves the field untouched, so a new variant has to
    // decide this for each end.
    void set_ax(int v) override { ax = v; }
    void set_ay(int v) override { ay = v; }
    void set_bx(int v) override { bx = v; }
    void set_by(int v) override { by = v; }
    uint32_t get_tag() const { return tag; }

  protected:
    // The replacement line in the frame of the drag's end.
    LINE_OBJECT *new_line(DDEV *f, int xa, int ya, int xb, int yb, OBJ_ID id);
    void rubber_band(int xa, int ya, int xb, int yb);
    int32_t fixed = 0;
    // The meaning depends on the concrete class. An ax of 5 is a distance from the press in a
    // handler that moves point A, but a window x of 5 in one where A stands still.
    int32_t ax = 0, ay = 0, bx = 0, by = 0;
    uint32_t tag = 0;
};

// Neither end is reported as edited, and the four coordinate getters leave the pointer arguments
// unnamed. The base setters stay in force, so both stored ends can still be replaced through
// set_ax to set_by.
class LINE_EDIT_OBJECT_SASB : public LINE_EDIT_OBJECT_BASE {
  public:
    LINE_EDIT_OBJECT_SASB(const char *guard, LINE_OBJECT *line, int x, int y);
    int get_edit_object_type() override { return line_edit_object_sasb_edit_object_type; }
    int is_p1_being_edited() override { return 0; }
    int is_p2_being_edited() override { return 0; }
    void draw_alpha_object(int x, int y) override;
    GRAPHIC_OBJECT_CORE *fix_object(int x, int y, DDEV *f) override;
    int get_x1(int, int) override;
    int get_y1(int, int) override;
    int get_x2(int, int) override;
    int get_y2(int, int) override;
};

// Point A follows the pointer while B stays put, so the two ends are treated differently
// throughout: A's setters are blocked, and B's still write the stored window position.
class LINE_EDIT_OBJECT_MASB : public LINE_EDIT_OBJECT_BASE {
  public:
    LINE_EDIT_OBJECT_MASB(const char *guard, LINE_OBJECT *line, int x, int y);
    int get_edit_object_type() override { return line_edit_object_masb_edit_object_type; }
    int is_p1_being_edited() override { return 1; }
    int is_p2_being_edited() override { return 0; }
    void draw_alpha_object(int x, int y) override;
    void erase_alpha_object(int x, int y) override;
    GRAPHIC_OBJECT_CORE *fix_object(int x, int y, DDEV *f) override;
    // Null until a line has been stored in fixed_line, so a caller has to allow for a null result.
    GRAPHIC_OBJECT_CORE *get_fixed_object() override { return fixed_line; }
    // The moving end takes one pointer coordinate per axis, x here and y in get_y1. The getters
    // for point B name neither, as B does not depend on the pointer.
    int get_x1(int x, int) override;
    int get_y1(int, int y) override;
    int get_x2(int, int) override;
    int get_y2(int, int) override;
    // The argument is dropped and the call goes to EDIT_OBJECT with 0. The stored ax is not
    // written, so the offset taken at the press survives the call.
    void set_ax(int) override { EDIT_OBJECT::set_ax(0); }
    void set_ay(int) override { EDIT_OBJECT::set_ay(0); }

  private:
    // Kept for the end that stands still, because its connection has to outlast a drag that moves
    // only the other end.
    GLUE_POINT_ID p2_glued_to;
    LINE_OBJECT *fixed_line = nullptr;
};

// The mirror image of LINE_EDIT_OBJECT_MASB: B follows the pointer, A stays and keeps its glue
// identity. A change to one of the two classes usually needs its counterpart in the other.
class LINE_EDIT_OBJECT_SAMB : public LINE_EDIT_OBJECT_BASE {
  public:
    LINE_EDIT_OBJECT_SAMB(const char *guard, LINE_OBJECT *line, int x, int y);
    int get_edit_object_type() override { return line_edit_object_samb_edit_object_type; }
    int is_p1_being_edited() override { return 0; }
    int is_p2_being_edited() override { return 1; }
    void draw_alpha_object(int x, int y) override;
    void erase_alpha_object(int x, int y) override;
    GRAPHIC_OBJECT_CORE *fix_object(int x, int y, DDEV *f) override;
    GRAPHIC_OBJECT_CORE *get_fixed_object() override { return fixed_line; }
    int get_x1(int, int) override;
    int get_y1(int, int) override;
    int get_x2(int x, int) override;
    int get_y2(int, int y) override;
    // Blocks B's setters as MASB blocks A's, so the offset in bx is not overwritten, while set_ax
    // and set_ay still reach the stored A.
    void set_bx(int) override { EDIT_OBJECT::set_bx(0); }
    void set_by(int) override { EDIT_OBJECT::set_by(0); }

  private:
    GLUE_POINT_ID p1_glued_to;
    LINE_OBJECT *fixed_line = nullptr;
};

// Both ends follow the pointer, so each getter names the coordinate of its own axis. With the two
// ends offset from the same press, the line keeps its length and direction as it moves.
class LINE_EDIT_OBJECT_MAMB : public LINE_EDIT_OBJECT_BASE {
  public:
    LINE_EDIT_OBJECT_MAMB(const char *guard, LINE_OBJECT *line, int x, int y);
    LINE_EDIT_OBJECT_MAMB(const char *guard, LINE_OBJECT *line, EDIT_OBJECT *other);
    int get_edit_object_type() override { return line_edit_object_mamb_edit_object_type; }
    int is_p1_being_edited() override { return 1; }
    int is_p2_being_edited() override { return 1; }
    void draw_alpha_object(int x, int y) override;
    void erase_alpha_object(int x, int y) override;
    void reset_object(int x, int y) override;
    GRAPHIC_OBJECT_CORE *fix_object(int x, int y, DDEV *f) override;
    int get_x1(int x, int) override;
    int get_y1(int, int y) override;
    int get_x2(int x, int) override;
    int get_y2(int, int y) override;
    // Point B is answered by EDIT_OBJECT here, while get_ax and get_ay still return the stored
    // fields. Code inside the class must read bx and by directly to get B's offset.
    int get_bx() override { return EDIT_OBJECT::get_bx(); }
    int get_by() override { return EDIT_OBJECT::get_by(); }
    // None of the four setters writes a stored offset. Changing one end alone would alter the
    // line's shape in the middle of a move.
    void set_ax(int) override { EDIT_OBJECT::set_ax(0); }
    void set_ay(int) override { EDIT_OBJECT::set_ay(0); }
    void set_bx(int) override { EDIT_OBJECT::set_bx(0); }
    void set_by(int) override { EDIT_OBJECT::set_by(0); }

  private:
    void init(LINE_OBJECT *line, int x, int y);
};

// Does not override is_p1_being_edited or is_p2_being_edited, and neither does the line base, so
// those answers come from EDIT_OBJECT.
class LINE_EDIT_OBJECT_SASBMC : public LINE_EDIT_OBJECT_BASE {
  public:
    LINE_EDIT_OBJECT_SASBMC(const char *guard, LINE_OBJECT *line, int x, int y);
    int get_edit_object_type() override { return line_edit_object_sasbmc_edit_object_type; }
    void draw_alpha_object(int x, int y) override;
    void erase_alpha_object(int x, int y) override;
    GRAPHIC_OBJECT_CORE *fix_object(int x, int y, DDEV *f) override;
    int get_x1(int, int) override;
    int get_y1(int, int) override;
    int get_x2(int, int) override;
    int get_y2(int, int) override;
    // The eight accessors bypass the stored ends in both directions, so ax to by can be used by
    // this class's own code but not read or set through the virtual interface.
    int get_ax() override { return EDIT_OBJECT::get_ax(); }
    int get_ay() override { return EDIT_OBJECT::get_ay(); }
    int get_bx() override { return EDIT_OBJECT::get_bx(); }
    int get_by() override { return EDIT_OBJECT::get_by(); }
    void set_ax(int) override { EDIT_OBJECT::set_ax(0); }
    void set_ay(int) override { EDIT_OBJECT::set_ay(0); }
    void set_bx(int) override { EDIT_OBJECT::set_bx(0); }
    void set_by(int) override { EDIT_OBJECT::set_by(0); }
};

// Starts from a frame and a colour because there is no line to copy from. As in SASBMC, the stored
// ends are hidden behind the EDIT_OBJECT accessors.
class LINE_EDIT_OBJECT_NEW_OBJ : public LINE_EDIT_OBJECT_BASE {
  public:
    LINE_EDIT_OBJECT_NEW_OBJ(const char *guard, DDEV *d, int x, int y, int colour);
    int get_edit_object_type() override { return line_edit_object_new_obj_edit_object_type; }
    void draw_alpha_object(int x, int y) override;
    GRAPHIC_OBJECT_CORE *fix_object(int x, int y, DDEV *f) override;
    int get_ax() override { return EDIT_OBJECT::get_ax(); }
    int get_ay() override { return EDIT_OBJECT::get_ay(); }
    int get_bx() override { return EDIT_OBJECT::get_bx(); }
    int get_by() override { return EDIT_OBJECT::get_by(); }
    void set_ax(int) override { EDIT_OBJECT::set_ax(0); }
    void set_ay(int) override { EDIT_OBJECT::set_ay(0); }
    void set_bx(int) override { EDIT_OBJECT::set_bx(0); }
    void set_by(int) override { EDIT_OBJECT::set_by(0); }

  private:
    int32_t colour;
    [[maybe_unused]] DDEV *frame;
};

// An end that follows the pointer after a partner driven by a glue point:
// ADJA pulls the partner's point A, ADJB its point B.
class LINE_EDIT_OBJECT_ADJ : public LINE_EDIT_OBJECT_BASE {
  public:
    LINE_EDIT_OBJECT_ADJ(const char *guard, LINE_OBJECT *line, EDIT_OBJECT *partner, int end_b);
    int get_edit_object_type() override {
        // The end chosen at construction also decides the reported type: 0 gives the ADJA type and
        // 1 the ADJB type, so code that switches on the type sees two kinds served by one class.
        return end_b ? line_edit_object_adjb_edit_object_type : line_edit_object_adja_edit_object_type;
    }
    // Empty because the adjuster shows nothing of its own; its effect comes through adjust.
    void draw_alpha_object(int, int) override {}
    void erase_alpha_object(int, int) override {}
    void adjust(int x, int y) override;
    using EDIT_OBJECT::adjust;
    const char *get_dump_info() override;
    // Ignores the position and only clears the count, leaving the partner and the chosen end as
    // they were.
    void reset_object(int, int) override { fixed = 0; }
    GRAPHIC_OBJECT_CORE *fix_object(int x, int y, DDEV *f) override;
    EDIT_OBJECT *get_partner() const { return partner; }
    int get_ax() override { return EDIT_OBJECT::get_ax(); }
    int get_ay() override { return EDIT_OBJECT::get_ay(); }
    int get_bx() override { return EDIT_OBJECT::get_bx(); }
    int get_by() override { return EDIT_OBJECT::get_by(); }
    void set_ax(int) override { EDIT_OBJECT::set_ax(0); }
    void set_ay(int) override { EDIT_OBJECT::set_ay(0); }
    void set_bx(int) override { EDIT_OBJECT::set_bx(0); }
    void set_by(int) override { EDIT_OBJECT::set_by(0); }

  private:
    // Held as a plain pointer and not deleted by this class, so the partner must live as long as
    // the adjuster uses it.
    EDIT_OBJECT *partner;
    int end_b;
    // Text placed here may have at most 31 characters, as the last place is needed for the
    // terminator.
    char info[32] = {};
};
class LINE_EDIT_OBJECT_ADJA : public LINE_EDIT_OBJECT_ADJ {
  public:
    LINE_EDIT_OBJECT_ADJA(const char *guard, LINE_OBJECT *line, EDIT_OBJECT *partner)
        : LINE_EDIT_OBJECT_ADJ(guard, line, partner, 0) {}
};
class LINE_EDIT_OBJECT_ADJB : public LINE_EDIT_OBJECT_ADJ {
  public:
    LINE_EDIT_OBJECT_ADJB(const char *guard, LINE_OBJECT *line, EDIT_OBJECT *partner)
        : LINE_EDIT_OBJECT_ADJ(guard, line, partner, 1) {}
};

// Built from a glue index as well as the press point. It keeps the glue identities of both ends,
// since neither end's connection is given up when a glue point is what was grabbed.
class LINE_EDIT_OBJECT_EDX : public LINE_EDIT_OBJECT_BASE {
  public:
    LINE_EDIT_OBJECT_EDX(const char *guard, LINE_OBJECT *line, int glue, int x, int y);
    int get_edit_object_type() override { return line_edit_object_edx_edit_object_type; }
    void draw_alpha_object(int x, int y) override;
    void erase_alpha_object(int x, int y) override;
    POINT map_glue_point(int x, int y) override;
    GRAPHIC_OBJECT_CORE *fix_object(int x, int y, DDEV *f) override;
    int get_x1(int, int) override;
    int get_y1(int, int) override;
    int get_x2(int, int) override;
    int get_y2(int, int) override;

  private:
    GLUE_POINT_ID p1_glued_to, p2_glued_to;
};

LINE_EDIT_OBJECT_MASB *get_masb_line_edit_object(EDIT_OBJECT *e);
// A separate overload for untyped pointers. A typed edit object picks the one above, so the choice
// is made by the argument's static type.
LINE_EDIT_OBJECT_MASB *get_masb_line_edit_object(void *e);
LINE_EDIT_OBJECT_SAMB *get_samb_line_edit_object(EDIT_OBJECT *e);
LINE_EDIT_OBJECT_SAMB *get_samb_line_edit_object(void *e);

#endif
