// Glue points against the round kinds and the curve: where a glue point
// touches a circle's ring, an elipse's ring band or a curve's end, and a
// circle on a moved glue point moving along.
#include "objects/glue_edit_object.h"
#include "shape_support.h"
#include "shapes/circle.h"
#include "shapes/curve.h"
#include "shapes/elipse.h"

namespace {

// Holds glue points against a circle, an elipse and a curve, and checks which offsets count as
// contact, asked from both sides where the shape allows it. Shapes pass through add, which puts
// them in the window and in made; loose glue points go into made alone. The window only borrows
// its pointers and made is what gets deleted, so an object belongs in made once and a glue point
// given to a host stays out of it. The last test drags a line and looks for the circle among the
// objects the edit list hands back.
class GlueContact : public ShapeTest {
  protected:
    void SetUp() override {
        ShapeTest::SetUp();
        win.install();
        GLUE_POINT_ID::reset_registry();
    }
    // The edit list and the window let go of their objects before these are deleted, so neither is
    // left holding a dead pointer, and the base class is torn down last, in the reverse order of
    // SetUp.
    void TearDown() override {
        list.reset_len();
        win.objects.clear();
        for (GRAPHIC_OBJECT_CORE *o : made) delete o;
        ShapeTest::TearDown();
    }
    // The id is read from the window's size before the push, so it equals the index the object is
    // about to get: the first object has id 0, the next id 1.
    template <class T> T *add(T *o) {
        o->set_id((int)win.objects.size());
        win.objects.push_back(o);
        made.push_back(o);
        return o;
    }
    // A glue point of its own, on no host.
    GLUE_OBJECT *loose_glue(int x, int y) {
        GLUE_PROPERTY gp;
        GLUE_OBJECT *g = new GLUE_OBJECT(glue_object_guard, &ddev, x, y, -1, &gp, 1, 0);
        made.push_back(g);
        return g;
    }
    FakeWindow win;
    EDIT_OBJECT_LIST list{nullptr};
    std::vector<GRAPHIC_OBJECT_CORE *> made;
};

}  // namespace

TEST_F(GlueContact, AGluePointTouchesACircleWithinFivePixelsOfItsRing) {
    CIRCLE_PROPERTY p;
    // Slanted offsets are multiples of the 3-4-5 triangle, so their distances are whole: (18, 24)
    // is 30 and (21, 28) is 35, both touching, while (24, 32) is 40. (-14, -19) is about 23.6,
    // just inside the inner limit of 25.
    CIRCLE_OBJECT *c = add(new CIRCLE_OBJECT(CIRCLE_OBJECT::CIRCLE_OBJECT_GUARD, &ddev, 100, 100, 30, -1, &p, 1, 0));
    c->reregister_object();
    // Offsets from the centre and their distance: touching within 30 +- 5.
    struct {
        int dx, dy, touches;
    } cases[] = {{0, 0, 0},   {24, 0, 0},   {25, 0, 1},    {30, 0, 1},   {35, 0, 1},  {36, 0, 0},
                 {0, -25, 1}, {18, 24, 1},  {21, 28, 1},   {24, 32, 0},  {-14, -19, 0}, {-21, 28, 1}};
    for (auto k : cases) {
        GLUE_OBJECT *g = loose_glue(100 + k.dx, 100 + k.dy);
        SCOPED_TRACE(std::to_string(k.dx) + "," + std::to_string(k.dy));
        EXPECT_EQ(c->test_glue(g), k.touches);
        EXPECT_EQ(g->is_touched_by(static_cast<GRAPHIC_OBJECT_CORE *>(c)), k.touches) << "asked from the glue point";
        EXPECT_EQ(c->is_touched_by(static_cast<GRAPHIC_OBJECT_CORE *>(g)), k.touches) << "asked from the circle";
    }
}

TEST_F(GlueContact, AGluePointTouchesAnElipseInTheBandAroundItsRing) {
    ELIPSE_PROPERTY p;
    ELIPSE_OBJECT *e = add(new ELIPSE_OBJECT(ELIPSE_OBJECT::ELIPSE_OBJECT_GUARD, &ddev, 100, 100, 140, 120, -1, &p, 1, 0));
    e->reregister_object();
    int rx = e->get_x_radius(), ry = e->get_y_radius();
    // Radii over 10 keep rx - 6 and ry - 6 positive, so the inner cases stay on the side of the
    // centre they are meant for.
    ASSERT_GT(rx, 10);
    ASSERT_GT(ry, 10);
    // The band reaches 5 pixels (the glue mark's radius 3 and 2) either
    // side of the ring, measured in thousandths of the grown and shrunk
    // radii: exactly 1000 on the axes at +-5 counts.
    struct {
        int dx, dy, touches;
    } cases[] = {{0, 0, 0},          {rx, 0, 1},          {rx + 5, 0, 1},      {rx + 6, 0, 0},
                 {rx - 5, 0, 1},     {rx - 6, 0, 0},      {-(rx + 5), 0, 1},   {0, ry, 1},
                 {0, ry + 5, 1},     {0, ry + 6, 0},      {0, -(ry - 5), 1},   {0, -(ry - 6), 0}};
    for (auto k : cases) {
        GLUE_OBJECT *g = loose_glue(100 + k.dx, 100 + k.dy);
        SCOPED_TRACE(std::to_string(k.dx) + "," + std::to_string(k.dy));
        EXPECT_EQ(e->test_glue(g), k.touches);
        EXPECT_EQ(g->is_touched_by(static_cast<GRAPHIC_OBJECT_CORE *>(e)), k.touches);
    }
}

TEST_F(GlueContact, AGluePointTouchesACurveAtEitherEnd) {
    CURVE_PROPERTY p;
    // The ends are (20, 100) and (180, 100), and only they count. (23, 104) is 3 and 4 away, so
    // exactly 5, and touches; (21, 105) is the root of 26 away, just over 5, and does not. (100,
    // 21) is far from both ends.
    CURVE_OBJECT *c = add(new CURVE_OBJECT(CURVE_OBJECT::CURVE_OBJECT_GUARD, &ddev, 20, 100, 40, 20, 160, 20, 180,
                                           100, &p, nullptr));
    struct {
        int x, y, touches;
    } cases[] = {{20, 100, 1}, {23, 104, 1}, {21, 105, 0}, {180, 95, 1}, {180, 94, 0}, {100, 21, 0}};
    for (auto k : cases) {
        GLUE_OBJECT *g = loose_glue(k.x, k.y);
        SCOPED_TRACE(std::to_string(k.x) + "," + std::to_string(k.y));
        EXPECT_EQ(c->test_glue(g), k.touches);
        EXPECT_EQ(g->is_touched_by(static_cast<GRAPHIC_OBJECT_CORE *>(c)), k.touches);
    }
}

TEST_F(GlueContact, ACircleOnAMovedGluePointMovesWithIt) {
    LINE_PROPERTY lp;
    LINE_OBJECT *l = add(new LINE_OBJECT(LINE_OBJECT::LINE_OBJECT_GUARD, &ddev, 130, 40, 130, 160, -1, &lp, 1, 0));
    l->reregister_object();
    GLUE_PROPERTY gp;
    // The circle's centre is at x = 100 with radius 30, so its ring passes through (130, 100),
    // where this glue point sits. The point goes to the line and not into made, so TearDown does
    // not delete it separately.
    GLUE_OBJECT *g = new GLUE_OBJECT(glue_object_guard, &ddev, 130, 100, -1, &gp, 1, 0);
    l->attach_glue_point(g);
    CIRCLE_PROPERTY cp;
    CIRCLE_OBJECT *c = add(new CIRCLE_OBJECT(CIRCLE_OBJECT::CIRCLE_OBJECT_GUARD, &ddev, 100, 100, 30, -1, &cp, 1, 0));
    c->reregister_object();
    win.not_used();
    EDIT_OBJECT_CONTEXT ctx(win.as_gph(), &list);
    // The press is 8 pixels from the glue point at y = 100 but still within the middle seventh of
    // the line, about 91 to 109.
    l->build_object_list(&ctx, 130, 92);  // the middle of the line: it moves whole
    // From (130, 92) to (140, 102) is a move of +10 in both directions, which should take the
    // circle's centre from (100, 100) to (110, 110).
    list.adjust_all_objects(140, 102);
    CIRCLE_OBJECT *moved = nullptr;
    // The list gives one new object per call until it returns null. Each goes into made at once,
    // so a failed assertion below still leaves it to be freed, and the circle is picked by type
    // because its place in the order is not fixed here.
    while (GRAPHIC_OBJECT_CORE *o = list.fix_object(140, 102, &ddev)) {
        o->reregister_object();
        made.push_back(o);
        if (o->get_type() == GRAPHIC_OBJECT_CIRCLE) moved = get_circle_object(o);
    }
    ASSERT_NE(moved, nullptr) << "the circle whose ring holds the glue point follows";
    EXPECT_EQ(moved->get_x1(), 110);
    EXPECT_EQ(moved->get_y1(), 110);
    EXPECT_EQ(moved->get_radius(), 30);
}
