// The arc: its centre, bounds and parameter, distances and grab codes, a
// glue slide snapping across the gap, the status texts, drawing against
// the bare outline, a mirror, its records in both layouts, and its drags.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>

#include "drag_support.h"
#include "raster/arc.h"
#include "raster/geometry.h"
#include "shapes/arc.h"
#include "shapes/arc_edit.h"
#include "shapes/group.h"

namespace {
// A quarter of the circle of radius 50 around (100, 100), from 12 to 3 o'clock.
ARC_OBJECT *quarter(DDEV *d, float ox = 0, float oy = 0) {
    ARC_PROPERTY p;
    style(p, 5, 1);
    return new ARC_OBJECT(ARC_OBJECT::ARC_OBJECT_GUARD, d, 100 + ox, 50 + oy, 150 + ox, 100 + oy, (float)(M_PI / 2),
                          &p, nullptr);
}
template <class F> std::vector<unsigned char> picture(F fn) {
    memset(screen_base, 0, size_t(get_screen_xlen()) * get_screen_ylen());
    fn();
    std::vector<unsigned char> s = snapshot();
    memset(screen_base, 0, size_t(get_screen_xlen()) * get_screen_ylen());
    return s;
}
std::vector<std::string> &status_texts() {
    static std::vector<std::string> t;
    return t;
}
}  // namespace

TEST_F(ShapeTest, ArcCentreBoundsAndParameter) {
    ARC_OBJECT *a = quarter(&ddev);
    EXPECT_NEAR(a->get_sxc(), 100, 1e-3);
    EXPECT_NEAR(a->get_syc(), 100, 1e-3);
    EXPECT_NEAR(a->get_sradius(), 50, 1e-3);
    EXPECT_NEAR(a->get_start_angle(), 3 * M_PI / 2, 1e-5) << "12 o'clock";
    float b[4];
    a->get_document_bounds(&b[0], &b[1], &b[2], &b[3]);
    EXPECT_NEAR(b[0], 100, 1e-3);
    EXPECT_NEAR(b[1], 50, 1e-3);
    EXPECT_NEAR(b[2], 150, 1e-3);
    EXPECT_NEAR(b[3], 100, 1e-3);
    EXPECT_FLOAT_EQ(a->calc_param(100, 50), 0);
    EXPECT_NEAR(a->calc_param(135, 65), 0.5, 0.01);
    EXPECT_FLOAT_EQ(a->calc_param(60, 130), 1) << "in the gap: clamped";
    EXPECT_EQ(a->cuts_rectangle(55, 140, 60, 145), 1) << "the whole circle's box counts";
    delete a;

    ARC_PROPERTY p;
    ARC_OBJECT z(ARC_OBJECT::ARC_OBJECT_GUARD, &ddev, 40, 40, 40, 40, 0.f, &p, nullptr);
    EXPECT_EQ(z.calc_param(45, 40), 0) << "a zero span gives 0, not 0 / 0";
    EXPECT_TRUE(std::isfinite(z.get_sxc()) && std::isfinite(z.get_sradius()));
}

TEST_F(ShapeTest, ArcDistancesAndGrabCodes) {
    ARC_OBJECT *a = quarter(&ddev);
    struct Case {
        int x, y, dist, code;
    } cases[] = {
        {130, 60, 0, 5},     // on the circle inside the range: bend
        {131, 59, 1, 1},     // a pixel outside: move
        {60, 130, -1, 5},    // on the circle in the gap: not near, but the ring still bends
        {105, 55, 4, 7},     // within 11 of the start pixel (45.3 from the centre)
        {111, 50, 1, 7},     // 11 across from the start
        {112, 50, 1, 1},     // 12 across: no longer the start, just outside the ring
        {145, 95, 4, 6},     // within 11 of the end pixel
    };
    // 62.2 and 63.6 from the centre: 12 and 13 beyond the ring.
    EXPECT_EQ(a->distance_to_object(137, 50, 8), 12);
    EXPECT_EQ(a->distance_to_object(138, 49, 8), -1);
    for (const Case &c : cases) {
        EXPECT_EQ(a->distance_to_object(c.x, c.y, 8), c.dist) << c.x << "," << c.y;
        EXPECT_EQ(a->get_arc_edge(c.x, c.y), c.code) << c.x << "," << c.y;
    }
    EXPECT_EQ(a->has_point(100, 50), 1);
    EXPECT_EQ(a->has_point(150, 100), 1);
    EXPECT_EQ(a->has_point(101, 50), 0);
    delete a;
}

TEST_F(ShapeTest, ArcDrawsItsOutlineAndKeepsIt) {
    DDEV d;
    d.scale = 1;
    d.x_origin = 20;
    d.y_origin = -10;
    ARC_OBJECT *a = quarter(&d);
    EXPECT_EQ(picture([&] { a->x_draw_object(9); }), picture([&] {
                  ARC *o = describe_arc(80, 110, 80, 60, 130, 110);
                  xdraw_arc(o, 9, 1);
                  free_arc(o);
              }));
    memset(screen_base, 0, size_t(W) * H);
    a->x_draw_object(9);
    for (auto p : pixels_not(0)) {
        double r = std::hypot(p.first - 80.0, p.second - 110.0);
        EXPECT_NEAR(r, 50, 1.01) << p.first << "," << p.second;
        EXPECT_TRUE(p.first >= 79 && p.second <= 111) << "inside the quarter: " << p.first << "," << p.second;
    }
    const ARC *first = a->get_outline_cache();
    ASSERT_NE(first, nullptr);
    a->set_group_relative_placement(a->get_group_relative_placement_x() + 7, a->get_group_relative_placement_y());
    a->scale_object();
    EXPECT_EQ(picture([&] { a->x_draw_object(9); }), picture([&] {
                  ARC *o = describe_arc(87, 110, 87, 60, 137, 110);
                  xdraw_arc(o, 9, 1);
                  free_arc(o);
              }));
    EXPECT_EQ(a->get_outline_cache(), first) << "moved: only relocated";
    d.scale = 2;
    a->scale_object();
    a->x_draw_object(9);
    EXPECT_EQ(a->get_outline_cache()->radius, 100) << "a zoom rebuilds it";
    scramble_screen();
    std::vector<unsigned char> before = snapshot();
    a->draw_object(9 | 0x8000);
    a->draw_object(9 | 0x8000);
    a->draw_dither_object(9 | 0x8000);
    a->draw_dither_object(9 | 0x8000);
    EXPECT_EQ(snapshot(), before) << "exclusive or twice";
    delete a;

    auto t0 = std::chrono::steady_clock::now();
    ARC_PROPERTY p;
    ARC_OBJECT flat(ARC_OBJECT::ARC_OBJECT_GUARD, &ddev, 0, 60, 250, 60, 1e-7f, &p, nullptr);
    flat.draw_object(9);
    flat.draw_dither_object(9);
    draw_arc_band(0, 60, 250, 60, 1e-7, 9 | 0x8000);
    EXPECT_EQ(flat.get_outline_cache(), nullptr);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 5.0);
}

TEST_F(ShapeTest, AMirroredArcRunsTheSameWayWithItsEndsSwapped) {
    ARC_OBJECT *a = quarter(&ddev);
    a->set_p1_glued_to(GLUE_POINT_ID(5));
    a->set_p2_glued_to(GLUE_POINT_ID(9));
    T_MATRIX m;
    m.reflect_y();
    a->transform_object(&m);
    EXPECT_NEAR(a->get_sxs(), -150, 1e-3) << "9 o'clock now starts it";
    EXPECT_NEAR(a->get_sys(), 100, 1e-3);
    EXPECT_NEAR(a->get_sxe(), -100, 1e-3);
    EXPECT_NEAR(a->get_start_angle(), M_PI, 1e-5);
    EXPECT_EQ(a->get_p1_glued_to().as_int(), 9);
    EXPECT_EQ(a->get_p2_glued_to().as_int(), 5);
    float b[4];
    a->get_document_bounds(&b[0], &b[1], &b[2], &b[3]);
    EXPECT_NEAR(b[0], -150, 1e-3);
    EXPECT_NEAR(b[2], -100, 1e-3);
    EXPECT_NEAR(a->get_angle(), M_PI / 2, 1e-6);
    T_MATRIX r;
    r.rotate(90);
    a->transform_object(&r);
    EXPECT_NEAR(a->get_angle(), M_PI / 2, 1e-6) << "a turn keeps the span";
    EXPECT_LE(b[0], b[2]);
    delete a;
}

TEST_F(ShapeTest, ArcRecordsByVersionAndDamagedOnes) {
    ARC_PROPERTY p;
    p.set_colour(7);
    struct Made {
        float xs, ys, xe, ye, span;
    } made[] = {
        {10.5f, 20.f, 40.f, 30.f, 2.5f},
        {25.f, 5.f, 25.f, 5.f, (float)(2 * M_PI)},  // a full turn: its end on its start
        {-7.25f, 60.f, 3.f, 61.5f, 0.f},
    };
    for (DATA_FILE_TYPE form : {DATA_FILE_EXPORT, DATA_FILE_NATIVE}) {
        for (const Made &m : made) {
            ARC_OBJECT a(ARC_OBJECT::ARC_OBJECT_GUARD, &ddev, m.xs, m.ys, m.xe, m.ye, m.span, &p, nullptr);
            a.set_p1_glued_to(GLUE_POINT_ID(5));
            a.set_p2_glued_to(GLUE_POINT_ID(9));
            OBJECT_LIST *back = read_objects(save_objects({&a}, form));
            ASSERT_NE(back, nullptr) << "span " << m.span << " form " << form;
            ARC_OBJECT *b = get_arc_object(back->get(0));
            EXPECT_FLOAT_EQ(b->get_sxs(), m.xs);
            EXPECT_FLOAT_EQ(b->get_sys(), m.ys);
            EXPECT_FLOAT_EQ(b->get_sxe(), m.xe);
            EXPECT_FLOAT_EQ(b->get_sye(), m.ye);
            EXPECT_NEAR(b->get_angle(), m.span, 1e-6);
            EXPECT_EQ(b->get_p1_glued_to().as_int(), 5);
            EXPECT_EQ(b->get_p2_glued_to().as_int(), 9);
            EXPECT_EQ(b->get_colour(), 7);
            delete back;
        }
    }
    const char *prop = "[arc_property 0 0 0 [line_end 0 ] [line_end 0 ] ]";
    // Spans written by hand: a turn and what rounding leaves of one read,
    // anything more than a millionth past it does not.
    struct Span {
        const char *text;
        bool reads;
    } spans[] = {
        {"0", true}, {"6.283185", true}, {"6.2831853", true}, {"6.283186", true}, {"6.2832", false}, {"-0.000001", false},
    };
    for (const Span &c : spans) {
        OBJECT_LIST *l = read_objects(document("2.4", std::string("[arc 25 5 25 5 ") + c.text + " " + prop +
                                                          " [glue_point_id 0 ] [glue_point_id 0 ] ]"));
        EXPECT_EQ(l != nullptr, c.reads) << "span " << c.text;
        if (l && c.reads) {
            EXPECT_NEAR(get_arc_object(l->get(0))->get_angle(), std::atof(c.text), 1e-6);
        }
        delete l;
    }
    OBJECT_LIST *old = read_objects(document("2.1", std::string("[arc 1 2 30 4 1.5 ") + prop + " ]"));
    ASSERT_NE(old, nullptr) << "2.1 arcs carry no glue ids";
    EXPECT_EQ(get_arc_object(old->get(0))->get_p1_glued_to().as_int(), 0);
    delete old;
    for (std::string bad : {std::string("[arc 1 2 30 4 7 ") + prop + " [glue_point_id 0 ] [glue_point_id 0 ] ]",
                            std::string("[arc 1 2 30 4 -0.5 ") + prop + " [glue_point_id 0 ] [glue_point_id 0 ] ]",
                            std::string("[arc 1 2 30 4 1 ") + prop + " ]",
                            std::string("[arc 1 2 nan 4 1 ") + prop + " [glue_point_id 0 ] [glue_point_id 0 ] ]"}) {
        OBJECT_LIST *l = read_objects(document("2.4", bad));
        EXPECT_EQ(l, nullptr) << bad;
        delete l;
    }
}

// An arc from a start a float's range away to an end near the screen: its
// radius overflows the float range and counts as 0, while its points, held
// at the pixel limits, lie a billion pixels apart.  It is drawn as the big
// outline it is (the octet lists of that distance would take gigabytes),
// and it saves and reads back.
TEST_F(ShapeTest, AnArcWhoseRadiusPassesTheFloatRange) {
    // The second bends so little that its dragged band's centre lies near
    // the float range too: its chords are measured for that radius.
    for (const char *arc : {"[arc 3e38 -3e38 40 30 1e-30 [arc_property 9 2 0 [line_end 0 ] [line_end 0 ] ]",
                            "[arc 3e38 -3e38 40 100000000 0.000001 [arc_property 9 2147483647 0 [line_end 0 ] "
                            "[line_end 0 ] ]"}) {
        OBJECT_LIST *l = read_objects(document("2.4", std::string(arc) + " [glue_point_id 3 ] [glue_point_id 0 ] ]"));
        ASSERT_NE(l, nullptr) << arc;
        ARC_OBJECT *a = get_arc_object(l->get(0));
        EXPECT_EQ(a->get_sradius(), 0.0f);
        for (int scale : {1, 640}) {
            DDEV d{scale, 0, 0, nullptr};
            a->set_ddev(&d);
            a->scale_object();
            memset(screen_base, 0, size_t(W) * H);
            a->draw_object(5);
            a->draw_dither_object(5);
            a->erase_object(0);
            EDIT_OBJECT *e = a->make_edit_obj(100, 100);
            e->draw_alpha_object(110, 104);
            e->erase_alpha_object(110, 104);
            delete e;
        }
        OBJECT_LIST *back = read_objects(save_objects({a}, DATA_FILE_EXPORT));
        EXPECT_NE(back, nullptr) << arc;
        delete back;
        delete l;
    }
}

namespace {
class ArcDrags : public KindDrags {
  protected:
    void SetUp() override {
        KindDrags::SetUp();
        d.x_origin = 0;
        d.y_origin = 0;
        status_texts().clear();
        arc_status_hooks.report_stage = [](int stage, const char *t) {
            status_texts().push_back(std::to_string(stage) + ":" + t);
        };
        arc_status_hooks.report_angle = [](float deg) { status_texts().push_back("angle " + std::to_string((int)std::lround(deg))); };
    }
    void TearDown() override {
        arc_status_hooks = ARC_STATUS_HOOKS();
        KindDrags::TearDown();
    }
    ARC_OBJECT *arc() {
        ARC_OBJECT *a = quarter(&d);
        return add(a);
    }
};
}  // namespace

TEST_F(ArcDrags, NewArcStatusTextsInTheirStages) {
    ARC_EDIT_OBJECT_NEW_OBJ n(ARC_EDIT_OBJECT_GUARD, &d, 100, 100, 100, 50, 4);
    EXPECT_EQ(n.get_edit_object_type(), 5);
    memset(screen_base, 0, size_t(W) * H);
    n.draw_alpha_object(150, 100);
    ASSERT_GE(status_texts().size(), 2u);
    EXPECT_EQ(status_texts()[0], "angle 90");
    EXPECT_EQ(status_texts()[1], "0:T0 c100,100 90.00 s100.00,50.00 e150.00,100.00 50.00 50.00   ");
    n.erase_alpha_object(150, 100);
    EXPECT_TRUE(pixels_not(0).empty());
    status_texts().clear();
    GRAPHIC_OBJECT_CORE *o = n.fix_object(150, 100, &d);
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(status_texts().size(), 2u);
    EXPECT_EQ(status_texts()[1].substr(0, 13), "1:T1 c100,100");
    EXPECT_EQ(n.fix_object(150, 100, &d), nullptr);
    ASSERT_EQ(status_texts().size(), 3u);
    EXPECT_EQ(status_texts()[2].substr(0, 5), "2:T2 ");
    EXPECT_EQ(n.fix_object(150, 100, &d), nullptr);
    EXPECT_EQ(status_texts().size(), 3u) << "the last stage is written once";
    ARC_OBJECT *a = get_arc_object(o);
    EXPECT_EQ(a->get_xc(), 100);
    EXPECT_EQ(a->get_yc(), 100);
    EXPECT_NEAR(a->get_angle(), M_PI / 2, 1e-6);
    delete o;
}

TEST_F(ArcDrags, MoveConfirmAbandonAndAFollowingLine) {
    ARC_OBJECT *a = arc();
    LINE_OBJECT *l = line(100, 50, 60, 20);  // its first end on the arc's start
    memset(screen_base, 0, size_t(W) * H);
    press(a, 131, 59);
    ASSERT_EQ(types().front(), 0) << "the whole arc moves";
    bool line_follows = false;
    for (int i = 0; i < list.get_len(); i++) line_follows |= list.get(i)->get_id() == l->get_id();
    EXPECT_TRUE(line_follows);
    move_to(141, 64);
    std::vector<GRAPHIC_OBJECT_CORE *> made = confirm(141, 64);
    ASSERT_GE(made.size(), 1u);
    ARC_OBJECT *m = get_arc_object(made[0]);
    EXPECT_EQ(m->get_xc(), 110);
    EXPECT_EQ(m->get_yc(), 105);
    EXPECT_NEAR(m->get_angle(), M_PI / 2, 1e-6);
    for (GRAPHIC_OBJECT_CORE *o : made) delete o;
    press(a, 131, 59);
    move_to(10, 10);
    list.reset_len();
    EXPECT_EQ(a->get_xc(), 100) << "abandoned";
}

TEST_F(ArcDrags, BendingPastAnEndSwapsTheEndsAndTheirGlueIds) {
    ARC_OBJECT *a = arc();
    a->set_p1_glued_to(GLUE_POINT_ID(5));
    a->set_p2_glued_to(GLUE_POINT_ID(9));
    int swapped = 0;
    for (POINT p : {POINT{130, 60}, POINT{160, 130}, POINT{120, 150}, POINT{60, 140}}) {
        press(a, 130, 60);
        ASSERT_EQ(types(), std::vector<int>{4});
        std::vector<GRAPHIC_OBJECT_CORE *> made = confirm(p.x, p.y);
        ASSERT_EQ(made.size(), 1u);
        ARC_OBJECT *m = get_arc_object(made[0]);
        bool same = m->start_x() == 100 && m->start_y() == 50;
        bool flipped = m->start_x() == 150 && m->start_y() == 100;
        ASSERT_TRUE(same || flipped) << p.x << "," << p.y;
        EXPECT_EQ(m->get_p1_glued_to().as_int(), flipped ? 9 : 5) << "the id stays with its point";
        EXPECT_EQ(m->get_p2_glued_to().as_int(), flipped ? 5 : 9);
        swapped += flipped;
        delete m;
    }
    EXPECT_GT(swapped, 0) << "some bend went past an end";
}

TEST_F(ArcDrags, AGlueSlideStaysOnTheArcAndSnapsAcrossTheGap) {
    ARC_OBJECT *a = arc();
    GLUE_PROPERTY gp;
    GLUE_OBJECT *g = new GLUE_OBJECT(glue_object_guard, &d, 135, 65, -1, &gp, 1, 0);
    a->attach_glue_point(g);
    ARC_EDIT_OBJECT_EDX e(ARC_EDIT_OBJECT_GUARD, a, g, 135, 65);
    struct Case {
        int x, y, gx, gy;
    } cases[] = {{200, 0, 135, 65},    // pulled onto the circle in the range
                 {100, 100, 100, 100}, // the centre stays
                 {0, 205, 150, 100},   // just short of half the gap: the end
                 {-5, 200, 100, 50}};  // just past it: the start
    for (const Case &c : cases) {
        POINT p = e.map_glue_point(c.x, c.y);
        EXPECT_EQ(p.x, c.gx) << c.x << "," << c.y;
        EXPECT_EQ(p.y, c.gy) << c.x << "," << c.y;
    }
    EXPECT_EQ(e.get_edit_object_type(), 8);
    EXPECT_EXIT(e.get_ed_arc_param(0, 0), ::testing::ExitedWithCode(1), "currently under review");
}

// An arc read, alone or in a group, stands on the screen as it does once
// scaled again in its frame, at any zoom and origin of the window: its
// centre, ends, radius, box and radii, and its outline drawn.
TEST_F(ShapeTest, AnArcReadIsScaledAsItsFrameWouldScaleIt) {
    auto arc = [this](float xs, float ys, float xe, float ye, float span) {
        ARC_PROPERTY p;
        style(p, 5, 1);
        ARC_OBJECT *a = new ARC_OBJECT(ARC_OBJECT::ARC_OBJECT_GUARD, &ddev, xs, ys, xe, ye, span, &p, nullptr);
        a->scale_object();
        return a;
    };
    std::vector<GRAPHIC_OBJECT_CORE *> made = {arc(100, 50, 150, 100, (float)(M_PI / 2)),
                                               arc(20.3f, 30.7f, 61.1f, 44.9f, 2.5f),
                                               arc(120.5f, 140.25f, 90.75f, 170.5f, 4.1f)};
    OBJECT_LIST *members = new OBJECT_LIST();
    members->append(arc(200.6f, 20.2f, 230.4f, 61.8f, 1.3f));
    made.push_back(new GROUP_OBJECT(GROUP_OBJECT::GROUP_OBJECT_GUARD, &ddev, 180, 5, 245, 75, members, -1));
    std::string doc = save_objects(made, DATA_FILE_EXPORT);
    for (GRAPHIC_OBJECT_CORE *o : made) delete o;

    auto view = [](ARC_OBJECT *a) {
        std::vector<float> v = {(float)a->get_xc(), (float)a->get_yc(), (float)a->get_radius(), a->get_xs(),
                                a->get_ys(), a->get_xe(), a->get_ye(), (float)a->get_bx1(), (float)a->get_by1(),
                                (float)a->get_bx2(), (float)a->get_by2(), (float)a->get_vx2(), (float)a->get_vy2()};
        for (LINE_OBJECT *l : {a->get_start_radius(), a->get_end_radius()})
            for (int n : {l->get_x1(), l->get_y1(), l->get_x2(), l->get_y2(), l->get_bx1(), l->get_by2()})
                v.push_back((float)n);
        return std::make_pair(v, picture([&] { a->draw_object(6); }));
    };
    for (DDEV frame : reading_frames()) {
        OBJECT_LIST *back = read_objects_in(doc, &frame);
        ASSERT_NE(back, nullptr) << frame.scale;
        ASSERT_EQ(back->get_len(), 4) << frame.scale;
        std::vector<ARC_OBJECT *> read;
        for (int i = 0; i < 3; i++) read.push_back(get_arc_object(back->get(i)));
        GROUP_OBJECT *g = get_group_object(back->get(3));
        ASSERT_EQ(g->get_members()->get_len(), 1);
        read.push_back(get_arc_object(g->get_members()->get(0)));
        for (size_t i = 0; i < read.size(); i++) {
            auto as_read = view(read[i]);
            if (frame.scale == 1 && i == 0) {
                EXPECT_NE(as_read.second, std::vector<unsigned char>(as_read.second.size(), 0));
            }
            read[i]->scale_object();
            EXPECT_TRUE(as_read == view(read[i])) << "scale " << frame.scale << ", arc " << i;
        }
        delete back;
    }
}
