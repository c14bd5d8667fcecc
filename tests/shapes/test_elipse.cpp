// The elipse: radii from the corner point, the thousandths band and its
// zero divisors, the bisection distance, drawing against the bare
// primitives, the record, and its drags.
#include <cmath>

#include "drag_support.h"
#include "raster/circle.h"
#include "raster/geometry.h"
#include "shapes/elipse.h"
#include "shapes/elipse_edit.h"

namespace {
// Takes document coordinates as floats, unlike the integer constructor used for pixels further
// down. x1, y1 is the centre and x2, y2 the corner point. The caller owns the result.
ELIPSE_OBJECT *doc_elipse(DDEV *d, float x1, float y1, float x2, float y2, int colour = 5, int thickness = 1,
                          int filled = 0) {
    ELIPSE_PROPERTY p;
    style(p, colour, thickness, filled);
    return new ELIPSE_OBJECT(ELIPSE_OBJECT::ELIPSE_OBJECT_GUARD, d, x1, y1, x2, y2, &p, nullptr);
}
// Clears the screen, lets fn draw and returns what it left. Starting from blank makes two pictures
// comparable, and the second clearing keeps the drawing out of later checks.
template <class F> std::vector<unsigned char> picture(F fn) {
    memset(screen_base, 0, size_t(get_screen_xlen()) * get_screen_ylen());
    fn();
    std::vector<unsigned char> s = snapshot();
    memset(screen_base, 0, size_t(get_screen_xlen()) * get_screen_ylen());
    return s;
}
}  // namespace

TEST_F(ShapeTest, ElipseRadiiFollowTheCornerPoint) {
    // The longer axis gets the major radius and the shorter one is scaled by the ratio of the
    // pixel offsets, cut to a whole number. For (30, 40) the distance is 50, so rx = 50 * 30 / 40
    // = 37. For (-40, 30) the pixel offset is 39, giving ry = 50 * 30 / 39 = 38, while the major
    // radius remains 50.
    struct Case {
        float x1, y1, x2, y2;
        int major, rx, ry;
    } cases[] = {{100, 100, 110, 100, 10, 10, 0}, {0, 0, 30, 40, 50, 37, 50}, {0, 0, -40, 30, 50, 50, 38},  // -40 becomes -39: the whole part of -39.5

                 {5, 5, 25, 25, 28, 28, 28}};
    for (const Case &c : cases) {
        ELIPSE_OBJECT *e = doc_elipse(&ddev, c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(e->get_major_radius(), c.major) << c.x2 << "," << c.y2;
        EXPECT_EQ(e->get_x_radius(), c.rx) << c.x2 << "," << c.y2;
        EXPECT_EQ(e->get_y_radius(), c.ry) << c.x2 << "," << c.y2;
        delete e;
    }
    ELIPSE_OBJECT *flat = doc_elipse(&ddev, 100, 100, 110, 100);
    EXPECT_EQ(flat->cuts_rectangle(0, 0, 250, 250), 0) << "a flat elipse is never cut";
    EXPECT_TRUE(picture([&] { flat->draw_object(5); }) == picture([] {})) << "nor drawn";
    delete flat;

    // The placement box comes from the corner point's offsets (-6, 3), taken without sign on both
    // sides of the centre: left 10 - 6 = 4, top 10 - 3 = 7, size 12 by 6. Setting the box to (0,
    // 0) puts the centre at (6, 3) and keeps the signed offsets, so the corner lands at (0, 6).
    ELIPSE_OBJECT *g = doc_elipse(&ddev, 10, 10, 4, 13);
    EXPECT_FLOAT_EQ(g->get_group_relative_placement_x(), 4);
    EXPECT_FLOAT_EQ(g->get_group_relative_placement_y(), 7);
    EXPECT_FLOAT_EQ(g->get_group_relative_placement_width(), 12);
    EXPECT_FLOAT_EQ(g->get_group_relative_placement_height(), 6);
    g->set_group_relative_placement(0, 0);
    EXPECT_FLOAT_EQ(g->get_sx1(), 6);
    EXPECT_FLOAT_EQ(g->get_sy1(), 3);
    EXPECT_FLOAT_EQ(g->get_sx2(), 0);
    EXPECT_FLOAT_EQ(g->get_sy2(), 6);
    EXPECT_FLOAT_EQ(g->calc_param1(20, 0),
                    (20.f - g->get_x1()) / std::hypot(g->get_x2() - g->get_x1(), g->get_y2() - g->get_y1()))
        << "pixels stay until a rescale";
    delete g;
}

TEST_F(ShapeTest, ElipseBandDistanceAndResizeZone) {
    // Around (120, 90): major radius 58 (distance 58.3), rx 58, ry 30 x 58 / 50 = 34.
    ELIPSE_OBJECT *e = doc_elipse(&ddev, 120, 90, 170, 120);
    int rx = e->get_x_radius(), ry = e->get_y_radius();
    ASSERT_EQ(rx, 58);
    ASSERT_EQ(ry, 34);
    for (int k = 0; k < 360; k += 7) {
        double a = k * M_PI / 180;
        int x = 120 + (int)std::lround(rx * std::cos(a)), y = 90 + (int)std::lround(ry * std::sin(a));
        EXPECT_EQ(e->has_point(x, y), 1) << k;
        int xi = 120 + (int)std::lround((rx - 5) * std::cos(a)), yi = 90 + (int)std::lround((ry - 5) * std::sin(a));
        EXPECT_EQ(e->has_point(xi, yi), 0) << "5 pixels inside, " << k;
        int xo = 120 + (int)std::lround((rx + 5) * std::cos(a)), yo = 90 + (int)std::lround((ry + 5) * std::sin(a));
        EXPECT_EQ(e->has_point(xo, yo), 0) << "5 pixels outside, " << k;
    }
    // The distance is the least offset m of both radii whose grown elipse
    // holds the point strictly below a million thousandths squared: a point
    // on the outline is 1 away (1000^2 is not below), 3 beyond it 4, 4
    // inside it 3 (54000 / 55 = 981).
    struct Case {
        int x, y, want;
    } dist[] = {{120 + rx, 90, 1}, {120 + rx + 3, 90, 4}, {120, 90 - ry - 5, 6}, {120 - rx + 4, 90, 3}, {120, 90, -1},
                {120 + rx + 20, 90, -1}, {120 + rx - 1, 90, 1}, {120 + rx - 2, 90, 1}};
    // The last argument limits the search, so the centre and a point 20 pixels out answer -1. One
    // pixel inside, 57000 / 58 = 982 already holds with m = 0, yet the answer is 1, the same as
    // two inside, where m = -1.
    for (const Case &c : dist) EXPECT_EQ(e->distance_to_object(c.x, c.y, 8), c.want) << c.x << "," << c.y;
    // The zone is the elipse with both radii less 4, here 54 along x: offset 53 is inside it and
    // 55 is not. An x radius of 4 therefore leaves a divisor of 0, which the thin cases below try.
    EXPECT_EQ(e->inside_resize_zone(120, 90), 1);
    EXPECT_EQ(e->inside_resize_zone(120 + rx - 5, 90), 1);
    EXPECT_EQ(e->inside_resize_zone(120 + rx - 3, 90), 0) << "within 4 pixels of the outline it moves";
    delete e;

    // Radii where a divisor is 0, and sums beyond 32 bits.
    ELIPSE_PROPERTY p;
    // The band lies between the radii less 2 and the radii plus 2. An x radius of 2 makes the
    // inner divisor 0. With 3 the inner radius is 1 and the outer 5, so offset 5 gives 5000 / 5 =
    // 1000 and is on, while 6 gives 1200 and is off.
    struct Thin {
        int x2, rx;
    } thins[] = {{53, 4}, {51, 2}, {52, 3}};
    for (const Thin &t : thins) {
        ELIPSE_OBJECT thin(ELIPSE_OBJECT::ELIPSE_OBJECT_GUARD, &ddev, 50, 50, t.x2, 100, -1, &p, 1, 0);
        thin.reregister_object();
        ASSERT_EQ(thin.get_x_radius(), t.rx);
        if (t.rx == 4) {
            EXPECT_EQ(thin.inside_resize_zone(50, 50), 0) << "a zero divisor is not inside";
        }
        if (t.rx == 2) {
            EXPECT_EQ(thin.has_point(52, 50), 0) << "a zero divisor is not on";
        }
        if (t.rx == 3) {
            EXPECT_EQ(thin.has_point(53, 50), 1);
            // 47000 / 1 squared is past 32 bits; the point is far outside.
            EXPECT_EQ(thin.has_point(50 + 47, 50), 0);
            EXPECT_EQ(thin.has_point(50 + 5, 50), 1) << "on the elipse grown by 2";
            EXPECT_EQ(thin.has_point(50 + 6, 50), 0);
        }
        EXPECT_EQ(thin.distance_to_object(50, 50 - 51 - 100, 8), -1);
    }
    // The major radius is about 3605551, and 1000 times that does not fit a signed 32-bit integer,
    // so the thousandths need wider arithmetic even for points on the axes.
    ELIPSE_OBJECT big(ELIPSE_OBJECT::ELIPSE_OBJECT_GUARD, &ddev, 0, 0, 3000000, 2000000, -1, &p, 1, 0);
    big.reregister_object();
    EXPECT_EQ(big.has_point(big.get_x_radius(), 0), 1);
    EXPECT_EQ(big.has_point(0, big.get_y_radius()), 1);
    EXPECT_EQ(big.has_point(big.get_x_radius() / 2, 0), 0);
}

TEST_F(ShapeTest, ElipseDrawsAsThePrimitives) {
    DDEV d;
    d.scale = 1;
    d.x_origin = 15;
    d.y_origin = -5;
    struct Case {
        int x1, y1, x2, y2, thickness;
    } cases[] = {{120, 80, 170, 110, 1}, {60, 50, 70, 90, 3}, {200, 100, 150, 60, 2}};
    for (const Case &k : cases) {
        ELIPSE_OBJECT *e = doc_elipse(&d, k.x1, k.y1, k.x2, k.y2, 9, k.thickness);
        ELIPSE_OBJECT *f = doc_elipse(&d, k.x1, k.y1, k.x2, k.y2, 9, k.thickness, 1);
        // The device subtracts its origin (15, -5), so y grows by 5. The primitives take the
        // shifted centre and corner point, not radii.
        int cx = k.x1 - 15, cy = k.y1 + 5, kx = k.x2 - 15, ky = k.y2 + 5;
        EXPECT_EQ(picture([&] { e->x_draw_object(9); }), picture([&] { draw_elipse(cx, cy, kx, ky, 9, k.thickness); }));
        EXPECT_EQ(picture([&] { f->draw_fill_object(9); }), picture([&] { draw_solid_elipse(cx, cy, kx, ky, 9); }));
        EXPECT_EQ(picture([&] { e->x_draw_dither_object(9); }), picture([&] { draw_dither_elipse(cx, cy, kx, ky, 9); }));
        scramble_screen();
        std::vector<unsigned char> before = snapshot();
        e->draw_object(9 | 0x8000);
        EXPECT_NE(snapshot(), before);
        e->draw_object(9 | 0x8000);
        EXPECT_EQ(snapshot(), before) << "exclusive or twice";
        memset(screen_base, 3, size_t(W) * H);
        e->draw_object(9);
        e->erase_object(3);
        EXPECT_TRUE(pixels_not(3).empty());
        delete e;
        delete f;
    }
    // No picture is compared here: the calls have to return with offsets of 2^28 and 2^29 pixels,
    // far beyond the screen.
    ELIPSE_OBJECT *huge = doc_elipse(&ddev, 128, 96 + (1 << 29), 128 + (1 << 28), 96);
    huge->draw_object(9);
    huge->draw_fill_object(9);
    huge->draw_dither_object(9);
    delete huge;
}

TEST_F(ShapeTest, ElipseRecordRoundTripsAndDamagedRecordsFail) {
    ELIPSE_PROPERTY p;
    p.set_colour(6);
    for (DATA_FILE_TYPE form : {DATA_FILE_EXPORT, DATA_FILE_NATIVE}) {
        // The coordinates are multiples of a quarter, which a float holds exactly, so a difference
        // after reading would come from the record and not from the starting value.
        ELIPSE_OBJECT e(ELIPSE_OBJECT::ELIPSE_OBJECT_GUARD, &ddev, 12.5f, -3.25f, 40.f, 7.75f, &p, nullptr);
        std::string doc = save_objects({&e}, form);
        ASSERT_FALSE(doc.empty());
        OBJECT_LIST *back = read_objects(doc);
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(back->get_len(), 1);
        ELIPSE_OBJECT *b = get_elipse_object(back->get(0));
        EXPECT_FLOAT_EQ(b->get_sx1(), 12.5f);
        EXPECT_FLOAT_EQ(b->get_sy1(), -3.25f);
        EXPECT_FLOAT_EQ(b->get_sx2(), 40.f);
        EXPECT_FLOAT_EQ(b->get_sy2(), 7.75f);
        EXPECT_FLOAT_EQ(b->get_distance(), (float)std::hypot(27.5, 11.0)) << "recomputed from the points";
        EXPECT_EQ(b->get_colour(), 6);
        delete back;
    }
    // Three numbers where four are needed, the property record of another kind, and an infinite
    // coordinate. Each makes the whole read return null rather than a list without the object.
    for (const char *bad : {"[elipse 1 2 3 [elipse_property 0 0 0 ] ]", "[elipse 1 2 3 4 [circle_property 0 0 0 ] ]",
                            "[elipse 1 2 inf 4 [elipse_property 0 0 0 ] ]"}) {
        OBJECT_LIST *l = read_objects(document("2.4", bad));
        EXPECT_EQ(l, nullptr) << bad;
        delete l;
    }
}

namespace {
class ElipseDrags : public KindDrags {
  protected:
    ELIPSE_OBJECT *elipse(int x1, int y1, int x2, int y2) {
        ELIPSE_PROPERTY p;
        style(p, 6, 1);
        ELIPSE_OBJECT *e = new ELIPSE_OBJECT(ELIPSE_OBJECT::ELIPSE_OBJECT_GUARD, &d, x1, y1, x2, y2, -1, &p, 1, 0);
        e->reregister_object();
        return add(e);
    }
};
}  // namespace

TEST_F(ElipseDrags, PressesResizeMoveConfirmAndAbandon) {
    ELIPSE_OBJECT *e = elipse(100, 100, 140, 120);
    int rx = e->get_x_radius();
    memset(screen_base, 0, size_t(W) * H);
    press(e, 100 + rx - 2, 100);
    EXPECT_EQ(types(), std::vector<int>{elipse_edit_object_mcsr_edit_object_type}) << "near the outline: move";
    move_to(130 - 10, 110 - 20);
    std::vector<GRAPHIC_OBJECT_CORE *> made = confirm(130 - 10, 110 - 20);
    ASSERT_EQ(made.size(), 1u);
    ELIPSE_OBJECT *m = get_elipse_object(made[0]);
    // The travel is the release pixel less the press pixel. Centre and corner point shift by the
    // same amount, so the shape is kept.
    int ox = 130 - (100 + rx - 2), oy = 10;
    EXPECT_EQ(m->get_x1(), 100 + ox);
    EXPECT_EQ(m->get_y1(), 100 + oy);
    EXPECT_EQ(m->get_x2(), 140 + ox);
    EXPECT_EQ(m->get_y2(), 120 + oy);
    delete m;

    // Five pixels from the centre is inside the resize zone. The centre stays at (100, 100) and
    // the corner point becomes the release pixel (160, 130) itself, whatever the distance between
    // the press and the old corner.
    press(e, 105, 100);
    EXPECT_EQ(types(), std::vector<int>{elipse_edit_object_sccr_edit_object_type});
    move_to(160 - 10, 130 - 20);
    made = confirm(160 - 10, 130 - 20);
    ASSERT_EQ(made.size(), 1u);
    m = get_elipse_object(made[0]);
    EXPECT_EQ(m->get_x1(), 100);
    EXPECT_EQ(m->get_x2(), 160);
    EXPECT_EQ(m->get_y2(), 130);
    delete m;

    press(e, 105, 100);
    move_to(50, 50);
    list.reset_len();
    EXPECT_EQ(e->get_x2(), 140) << "abandoning changes nothing";

    // The start (50, 40) is a window position, pixel (60, 60), and the release (90, 60) is pixel
    // (100, 80).
    ELIPSE_EDIT_OBJECT_NEW_OBJ n(ELIPSE_EDIT_OBJECT_GUARD, &d, 50, 40, 4);
    n.draw_alpha_object(90, 60);
    EXPECT_FALSE(pixels_not(0).empty());
    n.erase_alpha_object(90, 60);
    EXPECT_TRUE(pixels_not(0).empty());
    GRAPHIC_OBJECT_CORE *o = n.fix_object(90, 60, &d);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(get_elipse_object(o)->get_x1(), 60);
    EXPECT_EQ(get_elipse_object(o)->get_y2(), 80);
    EXPECT_EQ(n.fix_object(90, 60, &d), nullptr);
    delete o;
}

TEST_F(ElipseDrags, MovingTakesALineEndOnItAndRefusesRectangles) {
    ELIPSE_OBJECT *e = elipse(100, 100, 140, 120);
    int rx = e->get_x_radius();
    LINE_OBJECT *on = line(100 + rx, 100, 200, 100);
    line(10, 10, 30, 10);
    RECTANGLE_PROPERTY rp;
    // The rectangle lies well away from the elipse, so its refusal is by kind and not by position.
    // The line at (10, 10) is of an accepted kind but does not touch, so it is left out of the
    // list.
    add(new RECTANGLE_OBJECT(RECTANGLE_OBJECT::RECTANGLE_OBJECT_GUARD, &d, 0, 150, 40, 180, -1, &rp, 1, 0));
    flag_j = 1;
    testing::internal::CaptureStderr();
    press(e, 100 - rx, 100);
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(list.get_len(), 2);
    EXPECT_EQ(list.get(1)->get_id(), on->get_id());
    EXPECT_NE(err.find("invalid connection"), std::string::npos);
}
