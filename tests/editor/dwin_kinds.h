// A filled box as a drawing's object, for the tests and benchmarks of the
// drawing window: the test kind of the object tests with real pixels.  Its
// document coordinates are fractions of its frame's scale; it draws itself
// as a solid box at its pixels less the frame's origin, and its distance
// to a point is 0 inside and the larger of the two axis gaps outside
// (unless a test fixes the distance).
#ifndef VELM_TESTS_EDITOR_DWIN_KINDS_H
#define VELM_TESTS_EDITOR_DWIN_KINDS_H

#include <algorithm>

#include "objects/test_kinds.h"
#include "raster/box.h"

class BOX_OBJECT : public TEST_OBJECT {
  public:
    // A box over the given pixels of the frame at its present scale.
    static BOX_OBJECT *make(DDEV *d, int px1, int py1, int px2, int py2, int colour = 15) {
        double s = d->scale > 0 ? d->scale : 1;
        BOX_OBJECT *b = new BOX_OBJECT(d, (float)(px1 / s), (float)(py1 / s), (float)(px2 / s), (float)(py2 / s));
        b->colour = colour;
        b->scale_object();
        return b;
    }
    BOX_OBJECT(DDEV *d, float a, float b, float c, float e) : TEST_OBJECT(d, nullptr, a, b, c, e) {}
    explicit BOX_OBJECT(BOX_OBJECT *src) : TEST_OBJECT(src), colour(src->colour), fixed_distance(src->fixed_distance) {
        reset_id();
    }

    int colour = 15;
    int fixed_distance = -100;  // used when not -100
    int draws = 0, erases = 0, scaled = 0, unused = 0, built = 0;
    static int deleted;

    ~BOX_OBJECT() override { deleted++; }

    static int pixel(float r, int scale) { return (int)(r * (float)scale + 0.5f); }
    void scale_object() override {
        DDEV *d = get_ddev();
        int s = d ? d->scale : 1;
        set_bounding_rectangle(pixel(x1, s), pixel(y1, s), pixel(x2, s), pixel(y2, s));
        set_visible_bounding_rectangle(pixel(x1, s) - 10, pixel(y1, s) - 10, pixel(x2, s) + 10, pixel(y2, s) + 10);
        scaled++;
    }
    void transform_object(DDEV *to) override {
        // The same document place in another frame.
        TEST_OBJECT::set_ddev(to);
        frame_override = to;
        scale_in(to);
    }
    void draw_object(int c) override {
        draws++;
        int ox = origin_x(), oy = origin_y();
        draw_solid_box(get_bx1() - ox, get_by1() - oy, get_bx2() - ox, get_by2() - oy, c == 15 ? colour : c);
    }
    void erase_object(int) override {
        erases++;
        int ox = origin_x(), oy = origin_y();
        draw_solid_box(get_bx1() - ox, get_by1() - oy, get_bx2() - ox, get_by2() - oy, 0);
    }
    int distance_to_object(int x, int y, int) override {
        if (fixed_distance != -100)
            return fixed_distance;
        int dx = std::max({get_bx1() - x, 0, x - get_bx2()});
        int dy = std::max({get_by1() - y, 0, y - get_by2()});
        return std::max(dx, dy);
    }
    void not_used() override { unused++; }
    void build_object_list(EDIT_OBJECT_CONTEXT *, int, int) override { built++; }
    GRAPHIC_OBJECT_CORE *clone_object() override { return new BOX_OBJECT(this); }

    DDEV *frame_override = nullptr;

  private:
    DDEV *frame() { return frame_override ? frame_override : get_ddev(); }
    int origin_x() { return frame() ? frame()->x_origin : 0; }
    int origin_y() { return frame() ? frame()->y_origin : 0; }
    void scale_in(DDEV *d) {
        int s = d ? d->scale : 1;
        set_bounding_rectangle(pixel(x1, s), pixel(y1, s), pixel(x2, s), pixel(y2, s));
    }
};

inline int BOX_OBJECT::deleted = 0;

// A group-kind object for the group look-ups of the object list: a box
// of type group.
class GROUP_BOX : public BOX_OBJECT {
  public:
    GROUP_BOX(DDEV *d, int px1, int py1, int px2, int py2) : BOX_OBJECT(d, 0, 0, 0, 0) {
        change_object_type(GRAPHIC_OBJECT_LINE, GRAPHIC_OBJECT_GROUP);
        set_bounding_rectangle(px1, py1, px2, py2);
    }
};

#endif
