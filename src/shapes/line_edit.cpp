// The line's edit objects: rubber bands, fixing into replacement lines,
// the glue point slide and the followers of glue-driven ends.
#include "shapes/line_edit.h"

#include <cstdint>
#include <cstdio>

#include "objects/glue_edit_object.h"
#include "objects/property.h"
#include "raster/line.h"
#include "settings/err_log.h"

// Handed to check_shape_guard beside the guard that a caller passes to the edit object
// constructors.
const char LINE_EDIT_OBJECT_GUARD[] = "Line Edit Object Valiation";

namespace {
const char *edit_message() { return shape_kind(GRAPHIC_OBJECT_LINE)->edit_message; }
// Line coordinates include the frame origin, while the pointer positions given to draw and fix do
// not. Drawing therefore leaves xo and yo out, and fix_object and the end getters add them: with
// an origin of 100, an end drawn at 48 is fixed at 148.
int xo(const DDEV *d) { return frame_x_origin(d); }
int yo(const DDEV *d) { return frame_y_origin(d); }
// The base is added to the ends that stay put, not to those that follow the pointer. It is asked
// for again at each draw, fix and getter call, so a base that changes during a drag shifts the
// stored ends with it.
int xb() { return shape_edit_xbase(); }
int yb() { return shape_edit_ybase(); }
// A sum of positions and offsets, taken in 64 bits and held to the int
// range: ends saturated far out stay there while the line is dragged.
int at(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (int)v; }
// Each call allocates a new LINE_PROPERTY, built from the default property when one is set. The
// object is the caller's to dispose of or hand on.
PROPERTY *default_line_property() {
    return DEFAULT_PROPERTY::default_property ? new LINE_PROPERTY(DEFAULT_PROPERTY::default_property)
                                              : new LINE_PROPERTY();
}
}  // namespace

// The comma operator runs the guard check before the EDIT_OBJECT constructor is entered, so a
// guard mismatch is dealt with before the base sees the line.
LINE_EDIT_OBJECT_BASE::LINE_EDIT_OBJECT_BASE(const char *guard, LINE_OBJECT *line)
    : EDIT_OBJECT((check_shape_guard(guard, LINE_EDIT_OBJECT_GUARD, edit_message()), line)) {}
LINE_EDIT_OBJECT_BASE::LINE_EDIT_OBJECT_BASE(const char *guard, DDEV *d, PROPERTY *p)
    : EDIT_OBJECT((check_shape_guard(guard, LINE_EDIT_OBJECT_GUARD, edit_message()), d), p) {}

// Properties, visibility and the connected state come from this edit object, so a replacement line
// carries them over. The id is left to the caller: get_id() when the new line takes the place of
// the old one, -1 when it is an additional line.
LINE_OBJECT *LINE_EDIT_OBJECT_BASE::new_line(DDEV *f, int xa, int ya, int xb_, int yb_, OBJ_ID id) {
    return new LINE_OBJECT(LINE_OBJECT::LINE_OBJECT_GUARD, f, xa, ya, xb_, yb_, id, get_property(), is_visible(),
                           is_connected());
}

void LINE_EDIT_OBJECT_BASE::rubber_band(int xa, int ya, int xb_, int yb_) {
    draw_dither_line(xa, ya, xb_, yb_, get_colour() | 0x8000, 31, 7);
}

// ---------------------------------------------------------------- SASB
LINE_EDIT_OBJECT_SASB::LINE_EDIT_OBJECT_SASB(const char *guard, LINE_OBJECT *l, int, int)
    : LINE_EDIT_OBJECT_BASE(guard, l) {
    // Both ends are stored without the frame origin, since neither follows the pointer. The press
    // position is ignored for the same reason.
    ax = at((int64_t)l->get_x1() - xo(get_ddev()));
    ay = at((int64_t)l->get_y1() - yo(get_ddev()));
    bx = at((int64_t)l->get_x2() - xo(get_ddev()));
    by = at((int64_t)l->get_y2() - yo(get_ddev()));
    tag = 0x12231abc;
}
void LINE_EDIT_OBJECT_SASB::draw_alpha_object(int x, int y) {
    // x and y do not affect the band here; they matter only to the glued objects.
    rubber_band(at((int64_t)ax + xb()), at((int64_t)ay + yb()), at((int64_t)bx + xb()), at((int64_t)by + yb()));
    draw_alpha_all_glued_objects(x, y);
}
GRAPHIC_OBJECT_CORE *LINE_EDIT_OBJECT_SASB::fix_object(int, int, DDEV *f) {
    // fixed counts the calls: the first returns the replacement line, later ones return null, so a
    // repeated fix cannot create a second line.
    if (fixed++) return nullptr;
    return new_line(f, at((int64_t)ax + xo(f) + xb()), at((int64_t)ay + yo(f) + yb()),
                    at((int64_t)bx + xo(f) + xb()), at((int64_t)by + yo(f) + yb()), get_id());
}
int LINE_EDIT_OBJECT_SASB::get_x1(int, int) { return at((int64_t)ax + xo(get_ddev()) + xb()); }
int LINE_EDIT_OBJECT_SASB::get_y1(int, int) { return at((int64_t)ay + yo(get_ddev()) + yb()); }
int LINE_EDIT_OBJECT_SASB::get_x2(int, int) { return at((int64_t)bx + xo(get_ddev()) + xb()); }
int LINE_EDIT_OBJECT_SASB::get_y2(int, int) { return at((int64_t)by + yo(get_ddev()) + yb()); }

// ---------------------------------------------------------------- MASB
LINE_EDIT_OBJECT_MASB::LINE_EDIT_OBJECT_MASB(const char *guard, LINE_OBJECT *l, int x, int y)
    : LINE_EDIT_OBJECT_BASE(guard, l), p2_glued_to(l->get_p2_glued_to()) {
    // The moving end is kept as its offset from the press, which is in line coordinates here. With
    // an origin of 100, x1 = 130 and a press at 132, ax is -2; a later pointer at 50 draws the end
    // at 48 and fixes it at 148. Keeping the offset stops the end from jumping to the pointer.
    ax = at((int64_t)l->get_x1() - x);
    ay = at((int64_t)l->get_y1() - y);
    bx = at((int64_t)l->get_x2() + xb() - xo(get_ddev()));
    by = at((int64_t)l->get_y2() + yb() - yo(get_ddev()));
    // get_masb_line_edit_object compares against this same value, so the two must change together.
    tag = 0x12232abc;
    int p1x = l->get_x1(), p1y = l->get_y1();
    // The factory reads bx and by, so they must be set before this call. It also captures the
    // local p1x and p1y by reference, so it may only be run during the call and not be stored. The
    // moving end goes in as its original line coordinates, the still end in its stored form.
    add_glue_edit_objects(l, this, [&](GLUE_OBJECT *g) {
        return new GLUE_EDIT_OBJECT_LRCSRB(glue_edit_object_guard, g, p1x, p1y, bx, by, x, y);
    });
}
void LINE_EDIT_OBJECT_MASB::draw_alpha_object(int x, int y) {
    rubber_band(at((int64_t)x + ax), at((int64_t)y + ay), at((int64_t)bx + xb()), at((int64_t)by + yb()));
    draw_alpha_all_glued_objects(x, y);
}
void LINE_EDIT_OBJECT_MASB::erase_alpha_object(int x, int y) {
    // Erasing repeats the very same band call as drawing, so x and y have to be those of the draw
    // being undone.
    rubber_band(at((int64_t)x + ax), at((int64_t)y + ay), at((int64_t)bx + xb()), at((int64_t)by + yb()));
    erase_alpha_all_glued_objects(x, y);
}
GRAPHIC_OBJECT_CORE *LINE_EDIT_OBJECT_MASB::fix_object(int x, int y, DDEV *f) {
    // Only the first call builds the line. Later calls pass through to the glued objects, which
    // lets the caller collect their replacements one call at a time.
    if (fixed++) return fix_glued_object(x, y, f);
    LINE_OBJECT *l = new_line(f, at((int64_t)x + ax + xo(f)), at((int64_t)y + ay + yo(f)),
                              at((int64_t)bx + xo(f) + xb()), at((int64_t)by + yo(f) + yb()), get_id());
    // The dragged end takes the glue point id of the parent, while the end that stayed put keeps
    // the id saved from the old line in the constructor; a new line does not inherit either by
    // itself.
    l->set_p1_glued_to(get_parent_glue_point_id());
    l->set_p2_glued_to(p2_glued_to);
    // The glue points are fixed onto the new line first, and only then are the parameters of that
    // line's glue points brought up to date.
    fix_all_glue_points(l, x, y, f);
    glue_fix_all_params(l);
    fixed_line = l;
    return l;
}
int LINE_EDIT_OBJECT_MASB::get_x1(int x, int) { return at((int64_t)x + ax + xo(get_ddev())); }
int LINE_EDIT_OBJECT_MASB::get_y1(int, int y) { return at((int64_t)y + ay + yo(get_ddev())); }
int LINE_EDIT_OBJECT_MASB::get_x2(int, int) { return at((int64_t)bx + xo(get_ddev()) + xb()); }
int LINE_EDIT_OBJECT_MASB::get_y2(int, int) { return at((int64_t)by + yo(get_ddev()) + yb()); }

// ---------------------------------------------------------------- SAMB
LINE_EDIT_OBJECT_SAMB::LINE_EDIT_OBJECT_SAMB(const char *guard, LINE_OBJECT *l, int x, int y)
    : LINE_EDIT_OBJECT_BASE(guard, l), p1_glued_to(l->get_p1_glued_to()) {
    // The mirror image of MASB: here the second end is an offset from the press and the first end
    // is the one that stays.
    ax = at((int64_t)l->get_x1() + xb() - xo(get_ddev()));
    ay = at((int64_t)l->get_y1() + yb() - yo(get_ddev()));
    bx = at((int64_t)l->get_x2() - x);
    by = at((int64_t)l->get_y2() - y);
    tag = 0x12233abc;
    int p2x = l->get_x2(), p2y = l->get_y2();
    // ax and ay must be set by now, because the factory passes them on as the still end; p2x and
    // p2y are the moving end before the drag.
    add_glue_edit_objects(l, this, [&](GLUE_OBJECT *g) {
        return new GLUE_EDIT_OBJECT_LRCSRA(glue_edit_object_guard, g, ax, ay, p2x, p2y, x, y);
    });
}
void LINE_EDIT_OBJECT_SAMB::draw_alpha_object(int x, int y) {
    rubber_band(at((int64_t)ax + xb()), at((int64_t)ay + yb()), at((int64_t)x + bx), at((int64_t)y + by));
    draw_alpha_all_glued_objects(x, y);
}
void LINE_EDIT_OBJECT_SAMB::erase_alpha_object(int x, int y) {
    rubber_band(at((int64_t)ax + xb()), at((int64_t)ay + yb()), at((int64_t)x + bx), at((int64_t)y + by));
    erase_alpha_all_glued_objects(x, y);
}
GRAPHIC_OBJECT_CORE *LINE_EDIT_OBJECT_SAMB::fix_object(int x, int y, DDEV *f) {
    if (fixed++) return fix_glued_object(x, y, f);
    LINE_OBJECT *l = new_line(f, at((int64_t)ax + xo(f) + xb()), at((int64_t)ay + yo(f) + yb()),
                              at((int64_t)x + bx + xo(f)), at((int64_t)y + by + yo(f)), get_id());
    // The reverse of MASB: the first end stayed, so it keeps its saved id, and the dragged second
    // end takes the parent's.
    l->set_p1_glued_to(p1_glued_to);
    l->set_p2_glued_to(get_parent_glue_point_id());
    fix_all_glue_points(l, x, y, f);
    glue_fix_all_params(l);
    fixed_line = l;
    return l;
}
int LINE_EDIT_OBJECT_SAMB::get_x1(int, int) { return at((int64_t)ax + xo(get_ddev()) + xb()); }
int LINE_EDIT_OBJECT_SAMB::get_y1(int, int) { return at((int64_t)ay + yo(get_ddev()) + yb()); }
int LINE_EDIT_OBJECT_SAMB::get_x2(int x, int) { return at((int64_t)x + bx + xo(get_ddev())); }
int LINE_EDIT_OBJECT_SAMB::get_y2(int, int y) { return at((int64_t)y + by + yo(get_ddev())); }

// ---------------------------------------------------------------- MAMB
void LINE_EDIT_OBJECT_MAMB::init(LINE_OBJECT *l, int x, int y) {
    // Both ends are offsets from the same press point, so length and direction survive the drag.
    // No base is involved, as neither end stays put.
    ax = at((int64_t)l->get_x1() - x);
    ay = at((int64_t)l->get_y1() - y);
    bx = at((int64_t)l->get_x2() - x);
    by = at((int64_t)l->get_y2() - y);
    tag = 0x12234abc;
    add_glue_edit_objects(l, this, [&](GLUE_OBJECT *g) { return new GLUE_EDIT_OBJECT_LRCSR(glue_edit_object_guard, g, x, y); });
}
LINE_EDIT_OBJECT_MAMB::LINE_EDIT_OBJECT_MAMB(const char *guard, LINE_OBJECT *l, int x, int y)
    : LINE_EDIT_OBJECT_BASE(guard, l) {
    init(l, x, y);
}
LINE_EDIT_OBJECT_MAMB::LINE_EDIT_OBJECT_MAMB(const char *guard, LINE_OBJECT *l, EDIT_OBJECT *other)
    : LINE_EDIT_OBJECT_BASE(guard, l) {
    // Recovers the press point of another edit object from an end that it stores as an offset. For
    // MASB and MAMB that is the first end: x1 = 130 with ax = -2 gives 132. For SAMB it is the
    // second, since its ax is a position: x2 = 200 with bx = 68 gives 132 again. Any other type is
    // fatal.
    int t = other->get_edit_object_type();
    if (t == line_edit_object_masb_edit_object_type || t == line_edit_object_mamb_edit_object_type)
        init(l, l->get_x1() - other->get_ax(), l->get_y1() - other->get_ay());
    else if (t == line_edit_object_samb_edit_object_type)
        init(l, l->get_x2() - other->get_bx(), l->get_y2() - other->get_by());
    else
        X_FATAL("cannot cope with object of type 0x%08X\n", (unsigned)t);
}
void LINE_EDIT_OBJECT_MAMB::draw_alpha_object(int x, int y) {
    rubber_band(at((int64_t)x + ax), at((int64_t)y + ay), at((int64_t)x + bx), at((int64_t)y + by));
    draw_alpha_all_glued_objects(x, y);
}
void LINE_EDIT_OBJECT_MAMB::erase_alpha_object(int x, int y) {
    rubber_band(at((int64_t)x + ax), at((int64_t)y + ay), at((int64_t)x + bx), at((int64_t)y + by));
    erase_alpha_all_glued_objects(x, y);
}
void LINE_EDIT_OBJECT_MAMB::reset_object(int x, int y) {
    // Clearing the count makes the next fix_object build a line again instead of going straight to
    // the glued objects.
    fixed = 0;
    reset_all_glued_objects(x, y);
}
GRAPHIC_OBJECT_CORE *LINE_EDIT_OBJECT_MAMB::fix_object(int x, int y, DDEV *f) {
    if (fixed++) return fix_glued_object(x, y, f);
    LINE_OBJECT *l = new_line(f, at((int64_t)x + ax + xo(f)), at((int64_t)y + ay + yo(f)),
                              at((int64_t)x + bx + xo(f)), at((int64_t)y + by + yo(f)), get_id());
    l->set_p1_glued_to(get_parent_glue_point_id());
    fix_all_glue_points(l, x, y, f);
    glue_fix_all_params(l);
    return l;
}
int LINE_EDIT_OBJECT_MAMB::get_x1(int x, int) { return at((int64_t)x + ax + xo(get_ddev())); }
int LINE_EDIT_OBJECT_MAMB::get_y1(int, int y) { return at((int64_t)y + ay + yo(get_ddev())); }
int LINE_EDIT_OBJECT_MAMB::get_x2(int x, int) { return at((int64_t)x + bx + xo(get_ddev())); }
int LINE_EDIT_OBJECT_MAMB::get_y2(int, int y) { return at((int64_t)y + by + yo(get_ddev())); }

// ---------------------------------------------------------------- SASBMC
LINE_EDIT_OBJECT_SASBMC::LINE_EDIT_OBJECT_SASBMC(const char *guard, LINE_OBJECT *l, int x, int y)
    : LINE_EDIT_OBJECT_BASE(guard, l) {
    // Both outer ends stay, and the break point is the pointer itself, so nothing about it is
    // stored.
    ax = at((int64_t)l->get_x1() - xo(get_ddev()));
    ay = at((int64_t)l->get_y1() - yo(get_ddev()));
    bx = at((int64_t)l->get_x2() - xo(get_ddev()));
    by = at((int64_t)l->get_y2() - yo(get_ddev()));
    tag = 0x12235abc;
    add_glue_edit_objects(l, this, [&](GLUE_OBJECT *g) {
        return new GLUE_EDIT_OBJECT_LRCSRC(glue_edit_object_guard, g, ax, ay, bx, by, x, y);
    });
}
void LINE_EDIT_OBJECT_SASBMC::draw_alpha_object(int x, int y) {
    // The two bands share the pointer position as their common end, showing the line as it would
    // be broken there.
    rubber_band(at((int64_t)ax + xb()), at((int64_t)ay + yb()), x, y);
    rubber_band(x, y, at((int64_t)bx + xb()), at((int64_t)by + yb()));
    draw_alpha_all_glued_objects(x, y);
}
void LINE_EDIT_OBJECT_SASBMC::erase_alpha_object(int x, int y) {
    rubber_band(at((int64_t)ax + xb()), at((int64_t)ay + yb()), x, y);
    rubber_band(x, y, at((int64_t)bx + xb()), at((int64_t)by + yb()));
    erase_alpha_all_glued_objects(x, y);
}
GRAPHIC_OBJECT_CORE *LINE_EDIT_OBJECT_SASBMC::fix_object(int x, int y, DDEV *f) {
    LINE_OBJECT *l;
    // One line becomes two over two calls. With origin and base 0, a line (0,0)-(100,0) released
    // at (40,30) gives (0,0)-(40,30) under the old id, then (40,30)-(100,0) under -1, so the id is
    // not used twice. Calls after that go to the glued objects.
    if (fixed == 0)
        l = new_line(f, at((int64_t)ax + xo(f) + xb()), at((int64_t)ay + yo(f) + yb()), at((int64_t)x + xo(f)),
                     at((int64_t)y + yo(f)), get_id());
    else if (fixed == 1)
        l = new_line(f, at((int64_t)x + xo(f)), at((int64_t)y + yo(f)), at((int64_t)bx + xo(f) + xb()),
                     at((int64_t)by + yo(f) + yb()), -1);
    else
        return fix_glued_object(x, y, f);
    fixed++;
    l->set_p1_glued_to(get_parent_glue_point_id());
    fix_all_glue_points(l, x, y, f);
    glue_fix_all_params(l);
    return l;
}
// A broken line has two segments and so no single pair of ends to report, which makes asking for
// them fatal. There is no return statement: the function relies on X_FATAL not coming back.
static int trapped() { X_FATAL("trapped call to nonsence function\n"); }
int LINE_EDIT_OBJECT_SASBMC::get_x1(int, int) { return trapped(); }
int LINE_EDIT_OBJECT_SASBMC::get_y1(int, int) { return trapped(); }
int LINE_EDIT_OBJECT_SASBMC::get_x2(int, int) { return trapped(); }
int LINE_EDIT_OBJECT_SASBMC::get_y2(int, int) { return trapped(); }

// ---------------------------------------------------------------- NEW_OBJ
LINE_EDIT_OBJECT_NEW_OBJ::LINE_EDIT_OBJECT_NEW_OBJ(const char *guard, DDEV *d, int x, int y, int c)
    : LINE_EDIT_OBJECT_BASE(guard, d, default_line_property()), colour(c), frame(d) {
    // Unlike the other constructors, this one stores the pointer position as given, without taking
    // off an origin; fix_object adds xo and yo later.
    ax = x;
    ay = y;
    tag = 0x12236abc;
}
void LINE_EDIT_OBJECT_NEW_OBJ::draw_alpha_object(int x, int y) {
    // Uses the colour given at creation instead of going through rubber_band, which takes
    // get_colour().
    draw_dither_line(at((int64_t)ax + xb()), at((int64_t)ay + yb()), x, y, colour | 0x8000, 31, 7);
}
GRAPHIC_OBJECT_CORE *LINE_EDIT_OBJECT_NEW_OBJ::fix_object(int x, int y, DDEV *f) {
    if (fixed++) return nullptr;
    PROPERTY *p = default_line_property();
    // There is no earlier line to take over from, so the id is -1 and the line starts visible and
    // not connected.
    LINE_OBJECT *l = new LINE_OBJECT(LINE_OBJECT::LINE_OBJECT_GUARD, f, at((int64_t)ax + xo(f) + xb()),
                                     at((int64_t)ay + yo(f) + yb()), at((int64_t)x + xo(f)), at((int64_t)y + yo(f)), -1,
                                     p, 1, 0);
    // The property goes away as soon as the line is built, so the LINE_OBJECT constructor must not
    // hold on to this pointer.
    delete p;
    return l;
}

// ---------------------------------------------------------------- ADJA, ADJB
LINE_EDIT_OBJECT_ADJ::LINE_EDIT_OBJECT_ADJ(const char *guard, LINE_OBJECT *l, EDIT_OBJECT *p, int b)
    : LINE_EDIT_OBJECT_BASE(guard, l), partner(p), end_b(b) {
    // One class serves both ends: b selects the partner's second end, else its first, and the tag
    // records which. No ends of its own are set here.
    tag = b ? 0x12238abc : 0x12237abc;
}

// Pulls the partner's point to the pointer by halving the gap; the
// partner's own adjust may put the point back, and a pass that changes
// nothing ends the pull.
void LINE_EDIT_OBJECT_ADJ::adjust(int x, int y) {
    EDIT_OBJECT::adjust(x, y);
    auto px = [&] { return end_b ? partner->get_bx() : partner->get_ax(); };
    auto py = [&] { return end_b ? partner->get_by() : partner->get_ay(); };
    int cx = px(), cy = py();
    int64_t dx = (int64_t)x - cx, dy = (int64_t)y - cy;
    // Stops once both gaps are within one pixel, because halving a gap of 1 in whole numbers gives
    // 0 and would move nothing.
    while (dx > 1 || dx < -1 || dy > 1 || dy < -1) {
        // The gap is 64 bits wide, so far-apart points do not overflow. From 0 towards 10, with a
        // partner that accepts each step, the point goes 5, 7, 8, 9 and stops there.
        int nx = clamp_pixel(cx + dx / 2), ny = clamp_pixel(cy + dy / 2);
        if (end_b) {
            partner->set_bx(nx);
            partner->set_by(ny);
        } else {
            partner->set_ax(nx);
            partner->set_ay(ny);
        }
        partner->adjust();
        int rx = px(), ry = py();
        if (rx == cx && ry == cy) break;
        cx = rx;
        cy = ry;
        dx = (int64_t)x - cx;
        dy = (int64_t)y - cy;
    }
}
const char *LINE_EDIT_OBJECT_ADJ::get_dump_info() {
    // The address is cut to 32 bits, enough for a dump but not to be turned back into a pointer.
    // The text lives in info, so the next call overwrites it.
    snprintf(info, sizeof info, " -> 0x%08X", (unsigned)(uintptr_t)partner);
    return info;
}
GRAPHIC_OBJECT_CORE *LINE_EDIT_OBJECT_ADJ::fix_object(int, int, DDEV *) {
    if (fixed++) return nullptr;
    // Makes no line of its own but glues an end of the partner's, so the partner has to be fixed
    // before this runs.
    LINE_OBJECT *l = get_line_object(partner->get_fixed_object());
    if (end_b) l->set_p2_glued_to(get_parent_glue_point_id());
    else l->set_p1_glued_to(get_parent_glue_point_id());
    return nullptr;
}

// ---------------------------------------------------------------- EDX
LINE_EDIT_OBJECT_EDX::LINE_EDIT_OBJECT_EDX(const char *guard, LINE_OBJECT *l, int glue, int x, int y)
    : LINE_EDIT_OBJECT_BASE(guard, l), p1_glued_to(l->get_p1_glued_to()), p2_glued_to(l->get_p2_glued_to()) {
    // The line itself stays where it is while a glue point slides along it, so both ends are
    // stored as positions and both glue ids are saved for the replacement.
    ax = at((int64_t)l->get_x1() - xo(get_ddev()));
    ay = at((int64_t)l->get_y1() - yo(get_ddev()));
    bx = at((int64_t)l->get_x2() - xo(get_ddev()));
    by = at((int64_t)l->get_y2() - yo(get_ddev()));
    tag = 0x12239abc;
    add_slide_glue_edit_objects(l, this, glue, x, y);
}
void LINE_EDIT_OBJECT_EDX::draw_alpha_object(int x, int y) {
    rubber_band(at((int64_t)ax + xb()), at((int64_t)ay + yb()), at((int64_t)bx + xb()), at((int64_t)by + yb()));
    draw_alpha_all_glued_objects(x, y);
}
void LINE_EDIT_OBJECT_EDX::erase_alpha_object(int x, int y) {
    rubber_band(at((int64_t)ax + xb()), at((int64_t)ay + yb()), at((int64_t)bx + xb()), at((int64_t)by + yb()));
    erase_alpha_all_glued_objects(x, y);
}
POINT LINE_EDIT_OBJECT_EDX::map_glue_point(int x, int y) {
    double axx = at((int64_t)ax + xb()), ayy = at((int64_t)ay + yb()), bxx = at((int64_t)bx + xb()),
           byy = at((int64_t)by + yb());
    double dx = bxx - axx, dy = byy - ayy, l = dx * dx + dy * dy;
    // t is the place of the pointer's perpendicular foot along the line, 0 at the first end and 1
    // at the second. For (0,0)-(100,0) and a pointer at (30,40) it is 1 - 7000/10000 = 0.3, giving
    // (30,0). A zero length line would divide by zero, so it takes t = 1, which is its only point.
    double t = l == 0 ? 1 : 1 - (dx * (bxx - x) + dy * (byy - y)) / l;
    // Holding t to 0..1 keeps the glue point on the segment when the pointer goes past an end.
    if (t < 0) t = 0;
    if (t > 1) t = 1;
    POINT p;
    p.x = clamp_pixel((int64_t)axx + (int64_t)(dx * t + 0.5));
    p.y = clamp_pixel((int64_t)ayy + (int64_t)(dy * t + 0.5));
    return p;
}
GRAPHIC_OBJECT_CORE *LINE_EDIT_OBJECT_EDX::fix_object(int x, int y, DDEV *f) {
    if (fixed++) return fix_glued_object(x, y, f);
    LINE_OBJECT *l =
        new_line(f, at((int64_t)ax + xo(f) + xb()), at((int64_t)ay + yo(f) + yb()), at((int64_t)bx + xo(f) + xb()),
                 at((int64_t)by + yo(f) + yb()), get_id());
    l->set_p1_glued_to(p1_glued_to);
    l->set_p2_glued_to(p2_glued_to);
    fix_all_glue_points(l, x, y, f);
    // Runs after fix_all_glue_points because it works on the glue points of the new line. The
    // parameter of entry 0 is computed from where that point now sits, ahead of the general update
    // below. The step is skipped if the line has no glue points or the hooks are not set.
    if (glue_count(l) > 0 && shape_glue.set_param1 && edit_object_services.glue_x1) {
        GLUE_OBJECT *g = glue_get(l, 0);
        shape_glue.set_param1(g, l->calc_param(edit_object_services.glue_x1(g), edit_object_services.glue_y1(g)));
    }
    glue_fix_all_params(l);
    return l;
}
int LINE_EDIT_OBJECT_EDX::get_x1(int, int) { return at((int64_t)ax + xo(get_ddev()) + xb()); }
int LINE_EDIT_OBJECT_EDX::get_y1(int, int) { return at((int64_t)ay + yo(get_ddev()) + yb()); }
int LINE_EDIT_OBJECT_EDX::get_x2(int, int) { return at((int64_t)bx + xo(get_ddev()) + xb()); }
int LINE_EDIT_OBJECT_EDX::get_y2(int, int) { return at((int64_t)by + yo(get_ddev()) + yb()); }

// ---------------------------------------------------------------- casts
namespace {
// The checks run from cheap to specific: null, the object's own validation, the common line base,
// then the tag. The last static_cast is unchecked, so the tag passed in must belong to T. Every
// mismatch is fatal, so callers need not test for null.
template <class T> T *cast_line_edit(void *p, uint32_t tag, const char *message) {
    EDIT_OBJECT *e = static_cast<EDIT_OBJECT *>(p);
    if (!e || e->validate_edit_object()) X_FATAL("invalid EDIT_OBJECT\n");
    LINE_EDIT_OBJECT_BASE *b = dynamic_cast<LINE_EDIT_OBJECT_BASE *>(e);
    if (!b || b->get_tag() != tag) X_FATAL("%s", message);
    return static_cast<T *>(b);
}
}  // namespace
LINE_EDIT_OBJECT_MASB *get_masb_line_edit_object(EDIT_OBJECT *e) {
    return cast_line_edit<LINE_EDIT_OBJECT_MASB>(e, 0x12232abc, "invalid LINE_EDIT_OBJECT_MASB\n");
}
// The pointer must have been made from an EDIT_OBJECT pointer, since a cast from void adjusts
// nothing for a derived class.
LINE_EDIT_OBJECT_MASB *get_masb_line_edit_object(void *e) {
    return get_masb_line_edit_object(static_cast<EDIT_OBJECT *>(e));
}
LINE_EDIT_OBJECT_SAMB *get_samb_line_edit_object(EDIT_OBJECT *e) {
    return cast_line_edit<LINE_EDIT_OBJECT_SAMB>(e, 0x12233abc, "invalid LINE_EDIT_OBJECT_SAMB\n");
}
LINE_EDIT_OBJECT_SAMB *get_samb_line_edit_object(void *e) {
    return get_samb_line_edit_object(static_cast<EDIT_OBJECT *>(e));
}
