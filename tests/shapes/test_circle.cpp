// The circle: pixels from document values, glue parameters, the ring and
// contact tests, the outline cache, drawing against the bare primitives,
// very large radii, its record, and its drags.
#include <chrono>
#include <climits>
#include <cmath>

#include "drag_support.h"
#include "raster/circle.h"
#include "raster/geometry.h"
#include "shapes/circle.h"
#include "shapes/circle_edit.h"

namespace {
CIRCLE_OBJECT *circle(DDEV *d, int x, int y, int r, int colour = 5, int thickness = 1, int filled = 0) {
    CIRCLE_PROPERTY p;
    style(p, colour, thickness, filled);
    CIRCLE_OBJECT *c = new CIRCLE_OBJECT(CIRCLE_OBJECT::CIRCLE_OBJECT_GUARD, d, x, y, r, -1, &p, 1, 0);
    c->reregister_object();
    return c;
}
template <class F> std::vector<unsigned char> picture(F fn) {
    memset(screen_base, 0, size_t(get_screen_xlen()) * get_screen_ylen());
    fn();
    std::vector<unsigned char> s = snapshot();
    memset(screen_base, 0, size_t(get_screen_xlen()) * get_screen_ylen());
    return s;
}
}  // namespace

TEST_F(ShapeTest, CircleDocumentValuesBecomePixels) {
    struct Case {
        float x, y, r;
        int scale, px, py, pr;
    } cases[] = {{10.4f, 5, 2.6f, 3, 31, 15, 8}, {-0.4f, 0, 1, 1, 0, 0, 1}, {7.5f, 2.49f, 0, 2, 15, 5, 0}};
    for (const Case &c : cases) {
        DDEV d;
        d.scale = c.scale;
        CIRCLE_PROPERTY p;
        CIRCLE_OBJECT o(CIRCLE_OBJECT::CIRCLE_OBJECT_GUARD, &d, c.x, c.y, c.r, &p, nullptr);
        EXPECT_EQ(o.get_x1(), c.px);
        EXPECT_EQ(o.get_y1(), c.py);
        EXPECT_EQ(o.get_radius(), c.pr);
        EXPECT_EQ(o.get_radius_squared(), (int64_t)c.pr * c.pr);
        EXPECT_TRUE(o.inside_bounding_rectangle(c.px - c.pr, c.py + c.pr, 0));
        EXPECT_FALSE(o.inside_bounding_rectangle(c.px - c.pr - 1, c.py, 0));
        EXPECT_FALSE(o.inside_bounding_rectangle(c.px, c.py + c.pr + 1, 0));
    }
}

TEST_F(ShapeTest, CircleParametersPlacementAndTransform) {
    CIRCLE_OBJECT *c = circle(&ddev, 100, 50, 20);
    EXPECT_FLOAT_EQ(c->calc_param1(120, 50), 1);
    EXPECT_FLOAT_EQ(c->calc_param2(100, 40), -0.5f);
    CIRCLE_OBJECT *z = circle(&ddev, 100, 50, 0);
    EXPECT_EQ(z->calc_param1(130, 90), 0) << "a circle of radius 0 keeps its glue points on the centre";
    EXPECT_EQ(z->calc_param2(130, 90), 0);
    delete z;
    delete c;

    CIRCLE_PROPERTY p;
    CIRCLE_OBJECT g(CIRCLE_OBJECT::CIRCLE_OBJECT_GUARD, &ddev, 5.f, 5.f, 2.f, &p, nullptr);
    EXPECT_FLOAT_EQ(g.get_group_relative_placement_x(), 3);
    EXPECT_FLOAT_EQ(g.get_group_relative_placement_y(), 3);
    EXPECT_FLOAT_EQ(g.get_group_relative_placement_width(), 4);
    EXPECT_FLOAT_EQ(g.get_group_relative_placement_height(), 4);
    g.set_group_relative_placement(0, 0);
    EXPECT_FLOAT_EQ(g.get_sx(), 2);
    EXPECT_FLOAT_EQ(g.get_sy(), 2);
    T_MATRIX m;
    m.scale(2, 2);
    g.transform_object(&m);
    EXPECT_FLOAT_EQ(g.get_sx(), 4);
    EXPECT_FLOAT_EQ(g.get_sr(), 2) << "the radius stays";
}

TEST_F(ShapeTest, CircleRingDistanceAndContacts) {
    CIRCLE_OBJECT *one = circle(&ddev, 50, 50, 1);
    EXPECT_EQ(one->has_point(50, 50), 0) << "(1 - 2)^2 = 1 > 0";
    EXPECT_EQ(one->has_point(51, 50), 1);
    EXPECT_EQ(one->has_point(53, 50), 1);
    EXPECT_EQ(one->has_point(54, 50), 0);
    delete one;

    CIRCLE_OBJECT *c = circle(&ddev, 100, 100, 10);
    struct Case {
        int x, y, limit, want;
    } dist[] = {{110, 100, 8, 0}, {113, 100, 8, 3}, {104, 100, 8, 6}, {100, 100, 8, -1}, {118, 100, 8, 8 * 0 - 1}};
    for (const Case &k : dist) EXPECT_EQ(c->distance_to_object(k.x, k.y, k.limit), k.want) << k.x;

    struct Pair {
        int apart, touch;
    } pairs[] = {{31, 1}, {33, 0}, {28, 1}, {27, 0}};
    for (const Pair &p : pairs) {
        CIRCLE_OBJECT *o = circle(&ddev, 100 + p.apart, 100, 20);
        EXPECT_EQ(o->test_circle(c), p.touch) << p.apart;
        EXPECT_EQ(c->test_circle(o), p.touch) << p.apart;
        delete o;
    }
    RECTANGLE_PROPERTY rp;
    struct Box {
        int x1, y1, x2, y2, touch;
    } boxes[] = {{111, 90, 150, 110, 1}, {113, 90, 150, 110, 0}, {90, 90, 109, 110, 0}, {60, 60, 140, 140, 0},
                 {80, 109, 120, 140, 1}, {80, 108, 120, 140, 0}};
    for (const Box &b : boxes) {
        RECTANGLE_OBJECT r(RECTANGLE_OBJECT::RECTANGLE_OBJECT_GUARD, &ddev, b.x1, b.y1, b.x2, b.y2, -1, &rp, 1, 0);
        r.reregister_object();
        EXPECT_EQ(c->test_rectangle(&r), b.touch) << b.x1 << "," << b.y1;
        EXPECT_EQ(r.test_circle(c), b.touch) << "the rectangle asks the circle";
    }
    EXPECT_EQ(c->cuts_rectangle(110, 0, 200, 200), 1);
    EXPECT_EQ(c->cuts_rectangle(110, 110, 200, 200), 1);
    EXPECT_EQ(c->cuts_rectangle(111, 0, 200, 200), 0);
    EXPECT_EQ(c->cuts_rectangle(0, 0, 89, 200), 0);
    delete c;
}

// Points at the far end of the int range from the circle (a glue point
// saturated there, say) square past 64 bits in both axes: they are far,
// and nothing of them wraps round to near.
TEST_F(ShapeTest, PointsAcrossTheWholeIntRangeAreFarFromACircle) {
    CIRCLE_OBJECT *c = circle(&ddev, -(1 << 30), -(1 << 30), 10);
    const POINT far[] = {{INT_MAX, INT_MAX}, {INT_MAX, -(1 << 30)}, {-(1 << 30), INT_MAX}};
    for (POINT p : far) {
        EXPECT_EQ(c->distance_to_object(p.x, p.y, 8), -1) << p.x << "," << p.y;
        EXPECT_EQ(c->has_point(p.x, p.y), 0) << p.x << "," << p.y;
    }
    EXPECT_EQ(c->distance_to_object(-(1 << 30) + 10, -(1 << 30), 8), 0) << "its own ring stays near";
    delete c;
}

TEST_F(ShapeTest, CircleDrawsAsThePrimitivesAndKeepsItsOutline) {
    DDEV d;
    d.scale = 1;
    d.x_origin = 20;
    d.y_origin = -10;
    struct Case {
        int x, y, r, thickness;
    } cases[] = {{120, 80, 30, 1}, {60, 50, 12, 3}, {150, 40, 0, 1}, {300, 100, 60, 2}};
    for (const Case &k : cases) {
        CIRCLE_OBJECT *plain = circle(&d, k.x, k.y, k.r, 9, k.thickness);
        CIRCLE_OBJECT *filled = circle(&d, k.x, k.y, k.r, 9, k.thickness, 1);
        int cx = k.x - 20, cy = k.y + 10;
        EXPECT_EQ(picture([&] { plain->x_draw_object(9); }), picture([&] { draw_circle(cx, cy, k.r, 9, k.thickness); }));
        EXPECT_EQ(picture([&] { filled->draw_fill_object(9); }), picture([&] { draw_solid_circle(cx, cy, k.r, 9); }));
        EXPECT_EQ(picture([&] { plain->x_draw_dither_object(9); }), picture([&] { draw_dither_circle(cx, cy, k.r, 9); }));
        delete plain;
        delete filled;
    }

    CIRCLE_OBJECT *c = circle(&d, 120, 80, 30, 9, 2);
    scramble_screen();
    std::vector<unsigned char> before = snapshot();
    c->draw_object(9 | 0x8000);
    EXPECT_NE(snapshot(), before);
    c->draw_object(9 | 0x8000);
    EXPECT_EQ(snapshot(), before) << "exclusive or twice, thick as it is";
    c->draw_dither_object(9 | 0x8000);
    c->draw_dither_object(9 | 0x8000);
    EXPECT_EQ(snapshot(), before) << "patterned exclusive or twice";
    memset(screen_base, 3, size_t(W) * H);
    c->draw_object(9);
    c->erase_object(3);
    EXPECT_TRUE(pixels_not(3).empty());

    const ELIPSE *first = c->get_outline_cache();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(c->get_outline_cache_kind(), 1);
    c->set_x1(140);
    c->reregister_object();
    EXPECT_EQ(picture([&] { c->x_draw_object(9); }), picture([&] { draw_circle(120, 90, 30, 9, 2); }));
    EXPECT_EQ(c->get_outline_cache(), first) << "a moved circle is only relocated";
    c->x_draw_dither_object(9);
    EXPECT_EQ(c->get_outline_cache_kind(), 2) << "dithered drawing builds its own outline";
    d.scale = 2;
    c->scale_object();
    EXPECT_EQ(picture([&] { c->x_draw_object(9); }), picture([&] { draw_circle(140 * 2 - 20, 80 * 2 + 10, 60, 9, 2); }));
    EXPECT_EQ(c->get_outline_cache()->size, 60) << "a zoom rebuilds it";
    delete c;
}

// Circles of one kind and radius draw from one outline record, placed at
// each circle's own centre when it draws; the record goes with its last
// holder.
TEST_F(ShapeTest, CirclesOfOneRadiusShareOneOutline) {
    int before = CIRCLE_OBJECT::shared_outline_count();
    CIRCLE_OBJECT *a = circle(&ddev, 80, 70, 20, 9);
    std::vector<unsigned char> alone = picture([&] { a->x_draw_object(9); });
    CIRCLE_OBJECT *b = circle(&ddev, 170, 110, 20, 9);
    CIRCLE_OBJECT *c = circle(&ddev, 120, 70, 25, 9);
    std::vector<unsigned char> of_b = picture([&] { b->x_draw_object(9); });
    c->x_draw_object(9);
    EXPECT_NE(of_b, alone);
    EXPECT_EQ(picture([&] { a->x_draw_object(9); }), alone) << "drawn at its own centre after another";
    EXPECT_EQ(a->get_outline_cache(), b->get_outline_cache());
    EXPECT_NE(a->get_outline_cache(), c->get_outline_cache());
    EXPECT_EQ(CIRCLE_OBJECT::shared_outline_count(), before + 2);

    a->x_draw_dither_object(9);
    EXPECT_NE(a->get_outline_cache(), b->get_outline_cache()) << "a dithered outline is another record";
    EXPECT_EQ(CIRCLE_OBJECT::shared_outline_count(), before + 3);
    EXPECT_EQ(picture([&] { b->x_draw_object(9); }), of_b);
    delete b;
    EXPECT_EQ(CIRCLE_OBJECT::shared_outline_count(), before + 2) << "the plain radius-20 record went with b";
    CIRCLE_OBJECT *d = circle(&ddev, 80, 70, 20, 9);
    EXPECT_EQ(picture([&] { d->x_draw_object(9); }), alone) << "a record made again draws the same";
    delete a;
    delete c;
    delete d;
    EXPECT_EQ(CIRCLE_OBJECT::shared_outline_count(), before);
}

TEST_F(ShapeTest, HugeCirclesDrawTheirVisiblePartInBoundedTime) {
    auto t0 = std::chrono::steady_clock::now();
    struct Case {
        int x, y, r;
    } cases[] = {{128, (1 << 29) + 96, 1 << 29}, {-(1 << 30), 0, 1 << 30}, {1 << 30, 1 << 30, 1 << 30}};
    for (const Case &k : cases) {
        CIRCLE_OBJECT *c = circle(&ddev, k.x, k.y, k.r, 9);
        CIRCLE_OBJECT *f = circle(&ddev, k.x, k.y, k.r, 9, 1, 1);
        memset(screen_base, 0, size_t(W) * H);
        c->draw_object(9);
        c->draw_dither_object(9);
        f->draw_fill_object(9);
        EXPECT_EQ(c->get_outline_cache(), nullptr) << "no octet lists for such a radius";
        delete c;
        delete f;
    }
    // The first passes through the screen at y = 96 near x = 128.
    CIRCLE_OBJECT *c = circle(&ddev, 128, (1 << 29) + 96, 1 << 29, 9);
    memset(screen_base, 0, size_t(W) * H);
    c->draw_object(9);
    EXPECT_EQ(pix(128, 96), 9);
    EXPECT_EQ(pix(128, 94), 0);
    delete c;
    // Two million rings thick (a thickness read from a file): only the
    // rings through the screen are drawn, and of each only its visible part.
    c = circle(&ddev, 128, (1 << 29) + 96, 1 << 29, 9, 2000000);
    memset(screen_base, 0, size_t(W) * H);
    c->draw_object(9);
    EXPECT_EQ(pix(128, 96), 9);
    EXPECT_EQ(pix(128, 150), 9) << "inner rings";
    EXPECT_EQ(pix(128, 94), 0);
    delete c;
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 5.0);
}

TEST_F(ShapeTest, CircleRecordRoundTripsAndDamagedRecordsFail) {
    CIRCLE_PROPERTY p;
    p.set_colour(6);
    p.set_line_thickness(2);
    for (DATA_FILE_TYPE form : {DATA_FILE_EXPORT, DATA_FILE_NATIVE}) {
        CIRCLE_OBJECT c(CIRCLE_OBJECT::CIRCLE_OBJECT_GUARD, &ddev, 12.5f, -3.25f, 7.75f, &p, nullptr);
        std::string doc = save_objects({&c}, form);
        ASSERT_FALSE(doc.empty());
        OBJECT_LIST *back = read_objects(doc);
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(back->get_len(), 1);
        CIRCLE_OBJECT *b = get_circle_object(back->get(0));
        EXPECT_FLOAT_EQ(b->get_sx(), 12.5f);
        EXPECT_FLOAT_EQ(b->get_sy(), -3.25f);
        EXPECT_FLOAT_EQ(b->get_sr(), 7.75f);
        EXPECT_EQ(b->get_colour(), 6);
        EXPECT_EQ(b->get_property()->get_line_thickness(), 2);
        delete back;
    }
    for (const char *v : {"2.0", "2.4"}) {
        OBJECT_LIST *l = read_objects(document(v, "[circle 1.5 2 3 [circle_property 0 0 0 ] ]"));
        ASSERT_NE(l, nullptr) << v;
        EXPECT_EQ(l->get_len(), 1);
        delete l;
    }
    for (const char *bad : {"[circle 1.5 2 [circle_property 0 0 0 ] ]", "[circle 1 2 3 [line_property 0 0 0 [line_end 0 ] [line_end 0 ] ] ]",
                            "[circle 1 2 nan [circle_property 0 0 0 ] ]", "[circle 1 2 1e39 [circle_property 0 0 0 ] ]"}) {
        OBJECT_LIST *l = read_objects(document("2.4", bad));
        EXPECT_EQ(l, nullptr) << bad;
        delete l;
    }
}

// ---------------------------------------------------------------- drags

namespace {
class CircleDrags : public KindDrags {
  protected:
    CIRCLE_OBJECT *circ(int x, int y, int r) {
        CIRCLE_PROPERTY p;
        style(p, 6, 1);
        CIRCLE_OBJECT *c = new CIRCLE_OBJECT(CIRCLE_OBJECT::CIRCLE_OBJECT_GUARD, &d, x, y, r, -1, &p, 1, 0);
        c->reregister_object();
        return add(c);
    }
};
}  // namespace

TEST_F(CircleDrags, PressesInsideResizeOutsideMoveAndConnectedAlwaysMoves) {
    CIRCLE_OBJECT *c = circ(100, 100, 30);
    press(c, 127, 100);
    EXPECT_EQ(types(), std::vector<int>{circle_edit_object_sccr_edit_object_type});
    press(c, 133, 100);
    EXPECT_EQ(types(), std::vector<int>{circle_edit_object_mcsr_edit_object_type});
    c->make_connected(1);
    press(c, 127, 100);
    EXPECT_EQ(types(), std::vector<int>{circle_edit_object_mcsr_edit_object_type});
}

TEST_F(CircleDrags, MoveResizeConfirmAndAbandon) {
    CIRCLE_OBJECT *c = circ(100, 100, 30);
    memset(screen_base, 0, size_t(W) * H);
    press(c, 130, 100);  // on the ring: move
    move_to(150 - 10, 110 - 20);
    std::vector<GRAPHIC_OBJECT_CORE *> made = confirm(150 - 10, 110 - 20);
    ASSERT_EQ(made.size(), 1u);
    CIRCLE_OBJECT *m = get_circle_object(made[0]);
    EXPECT_EQ(m->get_x1(), 120);
    EXPECT_EQ(m->get_y1(), 110);
    EXPECT_EQ(m->get_radius(), 30);
    delete m;

    press(c, 120, 100);  // inside: resize about the centre
    move_to(145 - 10, 100 - 20);
    made = confirm(145 - 10, 100 - 20);
    ASSERT_EQ(made.size(), 1u);
    m = get_circle_object(made[0]);
    EXPECT_EQ(m->get_x1(), 100);
    EXPECT_EQ(m->get_radius(), 45);
    delete m;
    press(c, 120, 100);
    made = confirm(100 - 10, 100 - 20);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(get_circle_object(made[0])->get_radius(), 0) << "released on the centre";
    delete made[0];

    press(c, 130, 100);
    move_to(40, 40);
    list.reset_len();  // abandoned
    EXPECT_EQ(c->get_x1(), 100);
    EXPECT_EQ(c->get_radius(), 30);
}

TEST_F(CircleDrags, NewCircleFromAnAnchor) {
    CIRCLE_EDIT_OBJECT_NEW_OBJ n(CIRCLE_EDIT_OBJECT_GUARD, &d, 50, 40, 4);
    EXPECT_EQ(n.get_edit_object_type(), circle_edit_object_new_obj_edit_object_type);
    memset(screen_base, 0, size_t(W) * H);
    n.draw_alpha_object(80, 80);
    EXPECT_FALSE(pixels_not(0).empty());
    n.erase_alpha_object(80, 80);
    EXPECT_TRUE(pixels_not(0).empty());
    GRAPHIC_OBJECT_CORE *o = n.fix_object(80, 80, &d);
    ASSERT_NE(o, nullptr);
    CIRCLE_OBJECT *c = get_circle_object(o);
    EXPECT_EQ(c->get_x1(), 60);
    EXPECT_EQ(c->get_y1(), 60);
    EXPECT_EQ(c->get_radius(), 50);
    EXPECT_EQ(n.fix_object(80, 80, &d), nullptr);
    delete c;
}

TEST_F(CircleDrags, MovingTakesTheLineOnItsRingRefusesPolygonsAndNeverTakesOthers) {
    CIRCLE_OBJECT *c = circ(100, 100, 30);
    LINE_OBJECT *on = line(130, 100, 180, 100);
    line(10, 10, 40, 10);  // far away
    polygon(5, 200, 150, 220, 150);
    flag_j = 1;
    testing::internal::CaptureStderr();
    press(c, 70, 100);
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(list.get_len(), 2);
    EXPECT_EQ(list.get(0)->get_edit_object_type(), circle_edit_object_mcsr_edit_object_type);
    EXPECT_EQ(list.get(1)->get_id(), on->get_id());
    EXPECT_NE(err.find("invalid connection"), std::string::npos);
    CIRCLE_OBJECT *c2 = circ(161, 100, 0);  // centre 31 from c: touch needs radius 1 - 2 .. 1 + 2
    (void)c2;
    CIRCLE_OBJECT *touching = circ(100, 161, 30);
    press(c, 70, 100);
    bool moved = false;
    for (int i = 0; i < list.get_len(); i++) moved |= list.get(i)->get_id() == touching->get_id();
    EXPECT_TRUE(moved) << "circles that touch from outside follow";
}
