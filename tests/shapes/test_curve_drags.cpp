// Drags of curves: grab codes on the body, ends, control points and lines,
// the bands, a confirm and an abandon, a new curve, a glue point sliding
// along the curve, ends that follow a circle or glue points, both ends in
// one drag, the copy mode's repeated confirmation and the touch test.
#include <algorithm>
#include <cmath>

#include "objects/glue_edit_object.h"
#include "raster/geometry.h"
#include "shape_support.h"
#include "shapes/circle.h"
#include "shapes/curve.h"
#include "shapes/curve_edit.h"
#include "shapes/line_edit.h"

namespace {

// Runs curve drags against a fake window and checks the results by coordinates, ids, properties
// and raster snapshots. A test builds shapes with the helpers, press() fills the fixture's edit
// list as a mouse press on one object would, move_to() draws and erases the bands, and confirm()
// collects the replacement objects. Those replacements do not enter the fake window by themselves,
// so the dragged originals stay there for comparison. The shapes built through add() and the
// objects confirm() returns go into made, which owns them until TearDown, while the window holds
// plain pointers. An abandoned drag is simply the list being emptied without a confirm.
class CurveDrags : public ShapeTest {
  protected:
    // The base set-up comes first, then the fake window and an empty glue id registry, before a
    // test makes its first shape. The hook receives the address of flag_j, so a test changes the
    // setting later just by writing that field.
    void SetUp() override {
        ShapeTest::SetUp();
        win.install();
        GLUE_POINT_ID::reset_registry();
        shape_hooks.show_invalid_connections = &flag_j;
    }
    // The list is emptied while the shapes its edit objects were built from still exist, and the
    // window drops its pointers before the shapes are deleted. Only made deletes shapes here, so
    // an object must appear in it once at most.
    void TearDown() override {
        list.reset_len();
        win.objects.clear();
        for (GRAPHIC_OBJECT_CORE *o : made) delete o;
        ShapeTest::TearDown();
    }
    // The id is the index the object gets in the window, so it must be set before the push. Once a
    // test clears win.objects the ids start at 0 again, although the earlier objects live on in
    // made.
    template <class T> T *add(T *o) {
        o->set_id((int)win.objects.size());
        win.objects.push_back(o);
        made.push_back(o);
        return o;
    }
    // The glue object goes to its host and not into made, so TearDown does not delete it directly.
    // After a confirmed drag the tests read the glue points of the new host through glue_get
    // instead of this pointer.
    GLUE_OBJECT *glue_at(GRAPHIC_OBJECT_CORE *host, int x, int y) {
        GLUE_PROPERTY gp;
        GLUE_OBJECT *g = new GLUE_OBJECT(glue_object_guard, host->get_ddev(), x, y, -1, &gp, 1, 0);
        host->attach_glue_point(g);
        return g;
    }
    // The first and last pairs are the ends P0 and P3, the middle pairs the control points P1 and
    // P2. Unlike circle() and rectangle(), this does not reregister the object; a test that glues
    // the ends does so after setting the glue ids.
    CURVE_OBJECT *curve(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3) {
        CURVE_PROPERTY p;
        style(p, 5, 1);
        return add(new CURVE_OBJECT(CURVE_OBJECT::CURVE_OBJECT_GUARD, &ddev, x0, y0, x1, y1, x2, y2, x3, y3, &p,
                                    nullptr));
    }
    CIRCLE_OBJECT *circle(int x, int y, int r) {
        CIRCLE_PROPERTY p;
        style(p, 6, 1);
        CIRCLE_OBJECT *c = new CIRCLE_OBJECT(CIRCLE_OBJECT::CIRCLE_OBJECT_GUARD, &ddev, x, y, r, -1, &p, 1, 0);
        c->reregister_object();
        return add(c);
    }
    // Colour 6 sets circles and rectangles apart from the curves' 5. A thickness of 0 gives the
    // undrawn frame that the touch test needs.
    RECTANGLE_OBJECT *rectangle(int x1, int y1, int x2, int y2, int thickness = 1) {
        RECTANGLE_PROPERTY p;
        style(p, 6, thickness);
        RECTANGLE_OBJECT *r =
            new RECTANGLE_OBJECT(RECTANGLE_OBJECT::RECTANGLE_OBJECT_GUARD, &ddev, x1, y1, x2, y2, -1, &p, 1, 0);
        r->reregister_object();
        return add(r);
    }
    // The object is passed in directly, so no nearest-object pick takes place; the point only
    // decides which part of it is grabbed. Emptying the list first lets one test press several
    // times, as after an abandon.
    void press(GRAPHIC_OBJECT_CORE *o, int x, int y) {
        win.not_used();
        list.reset_len();
        EDIT_OBJECT_CONTEXT ctx(win.as_gph(), &list);
        o->build_object_list(&ctx, x, y);
    }
    std::vector<int> types() {
        std::vector<int> t;
        for (int i = 0; i < list.get_len(); i++) t.push_back(list.get(i)->get_edit_object_type());
        return t;
    }
    // Compares the whole raster before, during and after the band. Adjusting comes before drawing
    // so that the band shows the new position, and the erase uses the same point as the draw. The
    // list stays filled, so a confirm or an abandon can follow.
    void move_to(int x, int y) {
        std::vector<unsigned char> before = snapshot();
        list.adjust_all_objects(x, y);
        list.draw_alpha_all_objects(x, y);
        EXPECT_NE(snapshot(), before) << "a band shows";
        list.erase_alpha_all_objects(x, y);
        EXPECT_EQ(snapshot(), before) << "the bands erase themselves";
    }
    // The list is not emptied here, which lets the copy mode test confirm a second time and leaves
    // the other tests to call reset_len() when they need it. The returned pointers are borrowed
    // from made.
    std::vector<GRAPHIC_OBJECT_CORE *> confirm(int x, int y) {
        std::vector<GRAPHIC_OBJECT_CORE *> out;
        list.adjust_all_objects(x, y);
        // Each call hands over one finished object and a null ends the loop, so a drag that pulled
        // in connected shapes yields several.
        while (GRAPHIC_OBJECT_CORE *o = list.fix_object(x, y, &ddev)) {
            o->reregister_object();
            out.push_back(o);
            made.push_back(o);
        }
        return out;
    }
    // The caller must pass a type code that matches T, because the cast itself checks nothing.
    // Searching by type spares the tests from relying on the order in which a drag hands out its
    // objects. A null means there was none.
    template <class T> static T *first_of(const std::vector<GRAPHIC_OBJECT_CORE *> &v, GRAPHIC_OBJECT_TYPE type) {
        for (GRAPHIC_OBJECT_CORE *o : v)
            if (o->get_type() == type) return static_cast<T *>(o->get_derived_object());
        return nullptr;
    }
    // Takes the eight numbers in the order P0, P1, P2, P3, x before y, and compares them as one
    // vector so that a failure prints the whole curve.
    static void expect_points(CURVE_OBJECT *c, std::vector<int> want) {
        POINT p[4];
        c->get_points(p);
        std::vector<int> got = {p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y};
        EXPECT_EQ(got, want);
    }
    FakeWindow win;
    EDIT_OBJECT_LIST list{nullptr};
    // Owns the shapes. A test that deletes one itself must first take it out of here, or TearDown
    // would delete it again.
    std::vector<GRAPHIC_OBJECT_CORE *> made;
    int flag_j = 0;
};

}  // namespace

TEST_F(CurveDrags, GrabCodesOfAnUnselectedAndASelectedCurve) {
    CURVE_OBJECT *c = curve(20, 100, 40, 20, 160, 20, 180, 100);
    // Hidden control lines are never grabbed: near P1 is far from the body.
    EXPECT_EQ(c->get_curve_edge(40, 20), -1);
    // Even exactly on an end an unselected curve answers 0, the body code; the end codes need
    // visible control lines.
    EXPECT_EQ(c->get_curve_edge(20, 100), 0);
    EXPECT_EQ(c->get_curve_edge(100, 21), 0);
    // The level piece across the top lies at y = 21 (the samples at t = 5/11
    // and 6/11 round there): beside it the curve counts up to the limit.
    EXPECT_EQ(c->get_curve_edge(100, 20), 0) << "beside a level piece";
    // The level piece is at y = 21, so y = 10 is 11 away and still counts, while y = 9 is 12 away
    // and misses.
    EXPECT_EQ(c->get_curve_edge(100, 10), 0) << "11 beside it";
    EXPECT_EQ(c->get_curve_edge(100, 9), -1) << "12 beside it";
    c->send_connect_signal();
    // With the control lines shown, 1 and 3 are the ends P0 and P3, and 2 and 4 the control points
    // P1 and P2. Codes 5 and 6 are the control lines themselves, hit at their midpoints: (30, 60)
    // lies halfway between (20, 100) and (40, 20). The body is still 0 and a miss -1.
    struct {
        int x, y, code;
    } cases[] = {{20, 100, 1}, {40, 20, 2}, {180, 100, 3}, {160, 20, 4}, {30, 60, 5}, {170, 60, 6}, {100, 21, 0},
                 {100, 90, -1}};
    for (auto k : cases) EXPECT_EQ(c->get_curve_edge(k.x, k.y), k.code) << k.x << "," << k.y;
}

TEST_F(CurveDrags, APressEquallyNearTheBodyAndAControlLineGrabsTheLine) {
    // At P0 the body and control line 1 are both at distance 0.
    CURVE_OBJECT *c = curve(20, 100, 20, 20, 160, 20, 180, 100);
    c->send_connect_signal();
    EXPECT_EQ(c->distance_to_object(20, 100, 12), 0);
    EXPECT_EQ(c->get_curve_edge(20, 100), 1);
    // The signal toggles: a second one hides the control lines again, and the same point falls
    // back to the body code.
    c->send_connect_signal();
    EXPECT_EQ(c->get_curve_edge(20, 100), 0);
}

TEST_F(CurveDrags, MovingTheWholeCurveConfirmAndAbandon) {
    CURVE_OBJECT *c = curve(20, 100, 40, 20, 160, 20, 180, 100);
    press(c, 100, 21);
    EXPECT_EQ(types(), std::vector<int>{curve_edit_object_mcss_edit_object_type});
    // A drag of the body takes both ends along, so both are marked as used; dragging one control
    // point marks only its own side.
    EXPECT_TRUE(c->get_p1_used() && c->get_p2_used());
    move_to(110, 50);
    // An abandon: the list goes, the curve stays as it was.
    list.reset_len();
    expect_points(c, {20, 100, 40, 20, 160, 20, 180, 100});

    // The curve was left unselected and unchanged, so the same point grabs the body again. From
    // (100, 21) to (110, 31) is +10 on both axes, which takes P0 from (20, 100) to (30, 110).
    press(c, 100, 21);
    move_to(110, 31);
    std::vector<GRAPHIC_OBJECT_CORE *> out = confirm(110, 31);
    ASSERT_EQ(out.size(), 1u);
    CURVE_OBJECT *n = get_curve_object(out[0]);
    expect_points(n, {30, 110, 50, 30, 170, 30, 190, 110});
    EXPECT_FLOAT_EQ(n->get_ctl_line2()->get_sx2(), 190);
    // The replacement keeps the id of the dragged curve, by which a window can find the object to
    // replace.
    EXPECT_EQ(n->get_id(), c->get_id());
    EXPECT_EQ(n->get_colour(), 5);
    EXPECT_EQ(n->get_curve_seg().seg[0].xs, 30) << "the window's reregister fills the pieces";
}

TEST_F(CurveDrags, OnASelectedCurveAControlPointMovesAlone) {
    CURVE_OBJECT *c = curve(20, 100, 40, 20, 160, 20, 180, 100);
    c->send_connect_signal();
    press(c, 40, 20);
    ASSERT_EQ(list.get_len(), 1);
    CURVE_EDIT_OBJECT_MCSS *m = get_mcss_curve_edit_object(list.get(0));
    EXPECT_EQ(m->get_ctl_line1()->get_edit_object_type(), line_edit_object_samb_edit_object_type);
    EXPECT_EQ(m->get_ctl_line2()->get_edit_object_type(), line_edit_object_sasb_edit_object_type);
    EXPECT_TRUE(c->get_p1_used());
    EXPECT_FALSE(c->get_p2_used());
    // The band runs through the new P1.
    memset(screen_base, 0, size_t(W) * H);
    list.adjust_all_objects(70, 30);
    list.get(0)->draw_alpha_object(70, 30);
    std::vector<unsigned char> band = snapshot();
    list.get(0)->erase_alpha_object(70, 30);
    // The raster is cleared so that the expected picture, a band drawn by hand plus both control
    // lines, starts from the same blank state as the real one. The control lines belong in it
    // because the curve is selected.
    memset(screen_base, 0, size_t(W) * H);
    draw_curve_band(20, 100, 70, 30, 160, 20, 180, 100, 5);
    m->get_ctl_line1()->draw_alpha_object(70, 30);
    m->get_ctl_line2()->draw_alpha_object(70, 30);
    EXPECT_EQ(snapshot(), band);
    memset(screen_base, 0, size_t(W) * H);
    CURVE_OBJECT *n = get_curve_object(confirm(70, 30).at(0));
    expect_points(n, {20, 100, 70, 30, 160, 20, 180, 100});
    EXPECT_TRUE(n->get_ctl_line1()->is_visible()) << "still selected";
}

TEST_F(CurveDrags, ANewCurvePassesThroughItsReleasePointAtHalfway) {
    // A new curve has no object to press, so its edit object is appended by hand with the two ends
    // given. The list takes it over and the test does not delete it.
    CURVE_EDIT_OBJECT_NEW_OBJ *e = new CURVE_EDIT_OBJECT_NEW_OBJ(CURVE_EDIT_OBJECT_GUARD, &ddev, 0, 0, 100, 0, 4);
    list.append(e);
    std::vector<unsigned char> before = snapshot();
    list.draw_alpha_all_objects(50, 50);
    EXPECT_NE(snapshot(), before);
    list.erase_alpha_all_objects(50, 50);
    EXPECT_EQ(snapshot(), before);
    std::vector<GRAPHIC_OBJECT_CORE *> out = confirm(50, 50);
    ASSERT_EQ(out.size(), 1u);
    CURVE_OBJECT *n = get_curve_object(out[0]);
    // Both control points land on the release point. The curve still passes through it at t = 0.5
    // because the ends carry no weight there; an ordinary cubic Bezier with these points would
    // only reach (50, 37.5).
    expect_points(n, {0, 0, 50, 50, 50, 50, 100, 0});
    EXPECT_NEAR(n->calc_param(50, 50), 0.5, 1e-3);
    EXPECT_FALSE(n->get_ctl_line1()->is_visible());
    EXPECT_TRUE(n->is_visible());
    // A scrolled view: the given ends keep their document places.
    list.reset_len();
    // With the view scrolled by 30, a release at x = 20 means document x = 20 + 30 = 50, so the
    // result must equal the unscrolled one. The ends 0 and 100 are not shifted.
    ddev.x_origin = 30;
    shape_hooks.edit_xbase = [] { return -30; };
    list.append(new CURVE_EDIT_OBJECT_NEW_OBJ(CURVE_EDIT_OBJECT_GUARD, &ddev, 0, 0, 100, 0, 4));
    expect_points(get_curve_object(confirm(20, 50).at(0)), {0, 0, 50, 50, 50, 50, 100, 0});
    ddev.x_origin = 0;
}

TEST_F(CurveDrags, AGluePointSlidesAlongTheCurveAndStaysBetweenItsEnds) {
    CURVE_OBJECT *c = curve(20, 100, 40, 20, 160, 20, 180, 100);
    // Near its top the pieces run level one pixel below the exact point.
    POINT on{100, 21};
    GLUE_OBJECT *g = glue_at(c, on.x, on.y);
    EXPECT_NEAR(g->get_param1(), 0.5, 0.01);
    press(c, on.x, on.y);
    // The press point is on the body as well, yet the glue point wins: the edit object is the
    // sliding kind and not the one that moves the whole curve.
    ASSERT_EQ(types(), std::vector<int>{curve_edit_object_edx_edit_object_type});
    // Borrowed from the list, so it must not be used after the list is emptied.
    EDIT_OBJECT *e = list.get(0);
    // Far past either end it stops at that end; elsewhere it is on the curve.
    struct {
        int x, y, ex, ey;
    } ends[] = {{0, 130, 20, 100}, {250, 130, 180, 100}};
    for (auto k : ends) {
        POINT got = e->map_glue_point(k.x, k.y);
        EXPECT_NEAR(got.x, k.ex, 1) << k.x << "," << k.y;
        EXPECT_NEAR(got.y, k.ey, 1) << k.x << "," << k.y;
    }
    for (POINT q : {POINT{100, 0}, POINT{60, 90}, POINT{150, 60}, POINT{-500, -500}}) {
        POINT got = e->map_glue_point(q.x, q.y);
        // A negative distance means nothing within the limit of 8, so it has to be ruled out
        // before the upper bound. The 2 pixels leave room for the gap between the exact curve and
        // its straight pieces.
        int d = c->distance_to_object(got.x, got.y, 8);
        EXPECT_TRUE(d >= 0 && d <= 2) << q.x << "," << q.y << " gave " << got.x << "," << got.y;
    }
    // The release lies well beyond P3. The curve itself must not move, and the glue point must
    // stop at x = 180 with its parameter still within 0 to 1.
    std::vector<GRAPHIC_OBJECT_CORE *> out = confirm(250, 130);
    CURVE_OBJECT *n = first_of<CURVE_OBJECT>(out, GRAPHIC_OBJECT_CURVE);
    ASSERT_NE(n, nullptr);
    expect_points(n, {20, 100, 40, 20, 160, 20, 180, 100});
    ASSERT_EQ(glue_count(n), 1);
    GLUE_OBJECT *ng = glue_get(n, 0);
    EXPECT_GE(ng->get_param1(), 0.f);
    EXPECT_LE(ng->get_param1(), 1.f);
    EXPECT_NEAR(ng->get_x1(), 180, 2);
}

TEST_F(CurveDrags, MovingTheCurveCarriesItsGluePoints) {
    CURVE_OBJECT *c = curve(20, 100, 40, 20, 160, 20, 180, 100);
    POINT on = calc_curv_point(20, 100, 40, 20, 160, 20, 180, 100, 0.25f);
    glue_at(c, on.x, on.y);
    // The glue point sits at a quarter of the curve, away from the top, so this press grabs the
    // body. The drag is +10, -10, and the glue point should shift by the same amount, give or take
    // a pixel of rounding.
    press(c, 100, 21);
    std::vector<GRAPHIC_OBJECT_CORE *> out = confirm(110, 11);
    CURVE_OBJECT *n = first_of<CURVE_OBJECT>(out, GRAPHIC_OBJECT_CURVE);
    ASSERT_NE(n, nullptr);
    ASSERT_EQ(glue_count(n), 1);
    EXPECT_NEAR(glue_get(n, 0)->get_x1(), on.x + 10, 1);
    EXPECT_NEAR(glue_get(n, 0)->get_y1(), on.y - 10, 1);
}

TEST_F(CurveDrags, AnEndOnAMovedCircleFollowsAndASelectedCurveMovesWhole) {
    for (int selected = 0; selected < 2; selected++) {
        // The ring's leftmost point is 210 - 30 = 180 at y = 100, exactly the curve's P3, so the
        // two touch without any glue. The press at (240, 100) is on the opposite side of the ring.
        CIRCLE_OBJECT *o = circle(210, 100, 30);
        CURVE_OBJECT *c = curve(20, 100, 40, 20, 160, 20, 180, 100);  // its end on the ring
        if (selected) c->send_connect_signal();
        press(o, 240, 100);
        ASSERT_EQ(list.get_len(), 2) << selected << ": " << ::testing::PrintToString(types());
        // Entry 0 is the pressed circle, and entry 1 is the curve that was pulled in by its
        // touching end.
        CURVE_EDIT_OBJECT_MCSS *m = get_mcss_curve_edit_object(list.get(1));
        int t1 = m->get_ctl_line1()->get_edit_object_type(), t2 = m->get_ctl_line2()->get_edit_object_type();
        if (selected) {
            EXPECT_EQ(t1, line_edit_object_mamb_edit_object_type);
            EXPECT_EQ(t2, line_edit_object_mamb_edit_object_type);
        } else {
            EXPECT_EQ(t1, line_edit_object_sasb_edit_object_type) << "the start stays";
            EXPECT_EQ(t2, line_edit_object_samb_edit_object_type);
        }
        std::vector<GRAPHIC_OBJECT_CORE *> out = confirm(250, 110);
        CURVE_OBJECT *n = first_of<CURVE_OBJECT>(out, GRAPHIC_OBJECT_CURVE);
        ASSERT_NE(n, nullptr);
        // The drag is +10, +10. A selected curve shifts all four points, whereas an unselected one
        // moves only P3 to (190, 110) and keeps even P2 in place.
        if (selected) expect_points(n, {30, 110, 50, 30, 170, 30, 190, 110});
        else expect_points(n, {20, 100, 40, 20, 160, 20, 190, 110});
        // The list goes before the window's pointers, and the second round then begins with an
        // empty window. Otherwise the first circle and curve would take part in the next press.
        list.reset_len();
        win.objects.clear();
    }
}

TEST_F(CurveDrags, BothEndsGluedToOneMovedRectangleFollowIt) {
    RECTANGLE_OBJECT *r = rectangle(100, 60, 160, 140);
    GLUE_OBJECT *a = glue_at(r, 100, 80);
    GLUE_OBJECT *b = glue_at(r, 100, 120);
    CURVE_OBJECT *c = curve(100, 80, 40, 60, 40, 140, 100, 120);
    // The glue ids are set before the reregister, so the curve is registered with both connections
    // already in place.
    c->set_p1_glued_to(a->get_glue_point_id());
    c->set_p2_glued_to(b->get_glue_point_id());
    c->reregister_object();
    press(r, 170, 100);  // outside the frame: the rectangle moves
    std::vector<GRAPHIC_OBJECT_CORE *> out = confirm(180, 110);  // (+10, +10)
    CURVE_OBJECT *n = first_of<CURVE_OBJECT>(out, GRAPHIC_OBJECT_CURVE);
    ASSERT_NE(n, nullptr) << "the curve follows";
    POINT p[4];
    n->get_points(p);
    EXPECT_NEAR(p[0].x, 110, 1);
    EXPECT_NEAR(p[0].y, 90, 1);
    EXPECT_NEAR(p[3].x, 110, 1);
    EXPECT_NEAR(p[3].y, 130, 1);
    // The offsets are exact although the ends have a pixel of tolerance: P1 - P0 was (40 - 100, 60
    // - 80) = (-60, -20), and any rounding of an end must carry over to its control point.
    EXPECT_EQ(p[1].x - p[0].x, -60) << "each control line keeps its shape";
    EXPECT_EQ(p[1].y - p[0].y, -20);
    EXPECT_EQ(p[2].x - p[3].x, -60);
    EXPECT_EQ(p[2].y - p[3].y, 20);
    RECTANGLE_OBJECT *nr = first_of<RECTANGLE_OBJECT>(out, GRAPHIC_OBJECT_RECTANGLE);
    ASSERT_NE(nr, nullptr);
    ASSERT_EQ(glue_count(nr), 2);
    // The new curve has to be glued to the glue points of the new rectangle, start to the first
    // and end to the second, so that the pair still moves together in a later drag.
    EXPECT_EQ(n->get_p1_glued_to().as_int(), glue_get(nr, 0)->get_glue_point_id().as_int());
    EXPECT_EQ(n->get_p2_glued_to().as_int(), glue_get(nr, 1)->get_glue_point_id().as_int());
}

TEST_F(CurveDrags, AnAdjustingEndClosesInByHalvingTheGap) {
    CURVE_OBJECT *c = curve(20, 100, 40, 20, 160, 20, 180, 100);
    // Built by hand and never appended to the list, so the test deletes m itself; m in turn is
    // given the two control line edit objects.
    CURVE_EDIT_OBJECT_MCSS *m = new CURVE_EDIT_OBJECT_MCSS(
        CURVE_EDIT_OBJECT_GUARD, c, 0, 0, new LINE_EDIT_OBJECT_SASB(LINE_EDIT_OBJECT_GUARD, c->get_ctl_line1(), 0, 0),
        new LINE_EDIT_OBJECT_SAMB(LINE_EDIT_OBJECT_GUARD, c->get_ctl_line2(), 0, 0));
    CURVE_EDIT_OBJECT_ADJA adj(CURVE_EDIT_OBJECT_GUARD, c, m);
    adj.adjust(30, 100);  // ten pixels right of the start
    // Each step is half the remaining gap in whole pixels: 10 gives 5, then 5 gives 2, 3 gives 1
    // and 2 gives 1. The last gap of 1 halves to 0, so the end stops at 20 + 9 = 29.
    EXPECT_EQ(m->get_ax(), 29) << "5, 2, 1 and 1 pixels: one short";
    EXPECT_EQ(m->get_ay(), 100);
    EXPECT_EQ(m->get_ctl_line1()->get_bx(), 49) << "control line 1 moves with it";
    EXPECT_EQ(std::string(adj.get_dump_info()).substr(0, 6), " -> 0x");
    delete m;
}

TEST_F(CurveDrags, TheCopyModesEditObjectConfirmsSeveralTimes) {
    CURVE_OBJECT *c = curve(20, 100, 40, 20, 160, 20, 180, 100);
    list.append(c->make_edit_obj(100, 40));
    CURVE_OBJECT *a = get_curve_object(confirm(110, 40).at(0));
    // The second copy is still measured from the press at x = 100 and not from the first
    // confirmation: 130 - 100 = 30 puts P0 at 50, where counting from 110 would give 40.
    list.reset_all_objects(130, 40);
    CURVE_OBJECT *b = get_curve_object(confirm(130, 40).at(0));
    EXPECT_NE(a, b);
    EXPECT_EQ(a->get_x1(), 30);
    EXPECT_EQ(b->get_x1(), 50);
}

TEST_F(CurveDrags, TouchAndContactOfTheEnds) {
    // P3 lies exactly on the upper left corner shared by both rectangles, which differ only in
    // line thickness.
    CURVE_OBJECT *c = curve(20, 100, 40, 20, 160, 20, 100, 60);
    RECTANGLE_OBJECT *thin = rectangle(100, 60, 160, 140, 0);
    RECTANGLE_OBJECT *drawn = rectangle(100, 60, 160, 140, 1);
    // The cast selects the overload that takes any graphic object, so the answer depends on the
    // object's actual type and not on the static one.
    EXPECT_EQ(c->is_touched_by(static_cast<GRAPHIC_OBJECT_CORE *>(thin)), 0) << "thickness 0, not filled";
    EXPECT_EQ(c->is_touched_by(static_cast<GRAPHIC_OBJECT_CORE *>(drawn)), 1);
    EXPECT_EQ(c->test_rectangle(thin), 1) << "the contact test asks only where the end lies";
    // The reach around an end is about 2 pixels: (102, 60) is 2 away and counts, (102, 62) is
    // about 2.8 away and does not, and (21, 101) is about 1.4 from P0.
    EXPECT_EQ(c->has_point(102, 60), 1);
    EXPECT_EQ(c->has_point(102, 62), 0);
    EXPECT_EQ(c->has_point(21, 101), 1);
    // A polygon's drag is refused, reported with the flag.
    flag_j = 1;
    // The null pointer merely picks the polygon overload, which must therefore answer without
    // reading the polygon.
    EXPECT_EQ(c->is_touched_by(static_cast<POLYGON_OBJECT *>(nullptr)), 0);
}

// A drag, confirmed or abandoned, leaves each property held by the
// window's objects alone: the objects it makes hold the properties the
// dragged ones held, and nothing the drag made keeps a hold or changed one.
TEST_F(CurveDrags, AfterADragEachPropertyIsHeldByTheWindowsObjectsAlone) {
    // These twins have the same settings as the shapes dragged below and stay alive throughout, so
    // the shared properties persist between rounds and can be compared by address. They stand far
    // enough away not to join the drag.
    CIRCLE_OBJECT *twin_o = circle(400, 300, 30);
    CURVE_OBJECT *twin_c = curve(300, 300, 320, 220, 440, 220, 460, 300);
    const PROPERTY *po = twin_o->read_property(), *pc = twin_c->read_property();
    const PROPERTY *pl = twin_c->get_ctl_line1()->read_property();
    ASSERT_TRUE(po->is_shared() && pc->is_shared() && pl->is_shared());
    for (int confirmed = 0; confirmed < 2; confirmed++) {
        CIRCLE_OBJECT *o = circle(210, 100, 30);
        CURVE_OBJECT *c = curve(20, 100, 40, 20, 160, 20, 180, 100);  // its end on the ring
        ASSERT_EQ(o->read_property(), po);
        ASSERT_EQ(c->read_property(), pc);
        ASSERT_EQ(c->get_ctl_line2()->read_property(), pl);
        // Counted afresh in each round, after its shapes are made: the abandoned round's circle
        // and curve stay in made and keep their holds during the second round.
        int no = po->get_holder_cnt(), nc = pc->get_holder_cnt(), nl = pl->get_holder_cnt();
        press(o, 240, 100);
        ASSERT_EQ(list.get_len(), 2) << ::testing::PrintToString(types());
        if (confirmed) {
            std::vector<GRAPHIC_OBJECT_CORE *> out = confirm(250, 110);
            CIRCLE_OBJECT *mo = first_of<CIRCLE_OBJECT>(out, GRAPHIC_OBJECT_CIRCLE);
            CURVE_OBJECT *mc = first_of<CURVE_OBJECT>(out, GRAPHIC_OBJECT_CURVE);
            ASSERT_TRUE(mo && mc);
            EXPECT_EQ(mo->read_property(), po);
            EXPECT_EQ(mc->read_property(), pc);
            EXPECT_EQ(mc->get_ctl_line1()->read_property(), pl);
            EXPECT_EQ(mc->get_ctl_line2()->read_property(), pl);
            // The edit objects must be gone before the holders are counted, so that only real
            // shapes are left holding the properties.
            list.reset_len();
            // The window puts the new objects in place of the old.
            for (GRAPHIC_OBJECT_CORE *old : {(GRAPHIC_OBJECT_CORE *)o, (GRAPHIC_OBJECT_CORE *)c}) {
                // The old shapes leave both the window and made before they are deleted. Their
                // holds end here and those of the replacements take their place, so the counts
                // should come out as they were before the press.
                win.objects.erase(std::find(win.objects.begin(), win.objects.end(), old));
                made.erase(std::find(made.begin(), made.end(), old));
                delete old;
            }
        } else {
            move_to(250, 110);
            list.reset_len();
        }
        EXPECT_EQ(po->get_holder_cnt(), no) << confirmed;
        EXPECT_EQ(pc->get_holder_cnt(), nc) << confirmed;
        EXPECT_EQ(pl->get_holder_cnt(), nl) << confirmed;
        // The properties are shared with the twins, so a drag that altered one in place would also
        // change shapes that were never touched.
        EXPECT_EQ(po->get_colour(), 6);
        EXPECT_EQ(pc->get_colour(), 5);
        EXPECT_EQ(po->get_line_thickness(), 1);
        EXPECT_EQ(pc->get_line_thickness(), 1);
        // What is left of this round stays out of the next one's way.
        win.objects.assign({twin_o, twin_c});
    }
}
