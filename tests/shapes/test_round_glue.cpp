// Glue points on circles and elipses: a slide held to the confining
// circle, a resize that keeps their place on the ring, a move that carries
// them, and their place after a save and a read.
#include <cmath>

#include "objects/glue_edit_object.h"
#include "shape_support.h"
#include "shapes/circle.h"
#include "shapes/elipse.h"

namespace {

// Plays a mouse edit from start to end. A test builds a shape with circle() or elipse(), attaches
// a glue point, calls press() to fill the edit list and then confirm_first() to turn that list
// into new objects. The original stays as it was, so the checks look at the object confirm_first()
// returns.
class RoundGlue : public ShapeTest {
  protected:
    void SetUp() override {
        ShapeTest::SetUp();
        win.install();
        GLUE_POINT_ID::reset_registry();
    }
    // The edit list and the window are emptied before the deletes so that neither is left pointing
    // at a deleted object. The base class goes last, since the shapes were built on its ddev.
    void TearDown() override {
        list.reset_len();
        win.objects.clear();
        for (GRAPHIC_OBJECT_CORE *o : made) delete o;
        ShapeTest::TearDown();
    }
    // The id is taken before the push, so it equals the object's index in the window: 0 for the
    // first, 1 for the next. The window only borrows the pointer; made is what TearDown deletes
    // from.
    template <class T> T *add(T *o) {
        o->set_id((int)win.objects.size());
        win.objects.push_back(o);
        made.push_back(o);
        return o;
    }
    // The glue point is handed to its host and is not entered in made, so TearDown does not delete
    // it directly.
    GLUE_OBJECT *glue_at(GRAPHIC_OBJECT_CORE *host, int x, int y) {
        GLUE_PROPERTY gp;
        GLUE_OBJECT *g = new GLUE_OBJECT(glue_object_guard, host->get_ddev(), x, y, -1, &gp, 1, 0);
        host->attach_glue_point(g);
        return g;
    }
    // Starts from an empty list, so the length checked afterwards counts this press alone. Where
    // the press falls decides which edit is built.
    void press(GRAPHIC_OBJECT_CORE *o, int x, int y) {
        win.not_used();
        list.reset_len();
        EDIT_OBJECT_CONTEXT ctx(win.as_gph(), &list);
        o->build_object_list(&ctx, x, y);
    }
    // Runs until the list has nothing more to fix, registering each result and leaving it to made
    // for deletion. The results do not join the window. Returns the first one, or null if there
    // was none.
    GRAPHIC_OBJECT_CORE *confirm_first(int x, int y) {
        GRAPHIC_OBJECT_CORE *first = nullptr;
        while (GRAPHIC_OBJECT_CORE *o = list.fix_object(x, y, &ddev)) {
            o->reregister_object();
            made.push_back(o);
            if (!first) first = o;
        }
        return first;
    }
    CIRCLE_OBJECT *circle(int x, int y, int r) {
        CIRCLE_PROPERTY p;
        CIRCLE_OBJECT *c = new CIRCLE_OBJECT(CIRCLE_OBJECT::CIRCLE_OBJECT_GUARD, &ddev, x, y, r, -1, &p, 1, 0);
        c->reregister_object();
        return add(c);
    }
    // The first pair is the centre and the second a corner, as the glue points placed at x1 plus
    // the x radius show.
    ELIPSE_OBJECT *elipse(int x1, int y1, int x2, int y2) {
        ELIPSE_PROPERTY p;
        ELIPSE_OBJECT *e = new ELIPSE_OBJECT(ELIPSE_OBJECT::ELIPSE_OBJECT_GUARD, &ddev, x1, y1, x2, y2, -1, &p, 1, 0);
        e->reregister_object();
        return add(e);
    }
    FakeWindow win;
    EDIT_OBJECT_LIST list{nullptr};
    std::vector<GRAPHIC_OBJECT_CORE *> made;
};

}  // namespace

TEST_F(RoundGlue, ASlideOnACircleStaysInsideItsRing) {
    // px, py is where the pointer lets go and gx, gy where the glue point must end. (100,200) is
    // 100 below the centre and is pulled back to 30 below, at (100,130). (79,79) is about 29.7
    // away, just within the radius of 30, so it stays.
    struct Case {
        int px, py, gx, gy;
    } cases[] = {{100, 200, 100, 130}, {200, 100, 130, 100}, {110, 105, 110, 105}, {79, 79, 79, 79}};
    for (const Case &k : cases) {
        CIRCLE_OBJECT *c = circle(100, 100, 30);
        glue_at(c, 130, 100);
        press(c, 130, 100);
        ASSERT_EQ(list.get_len(), 1);
        EXPECT_EQ(list.get(0)->get_edit_object_type(), 13);
        ASSERT_GE(list.get(0)->get_edit_object_list()->get_len(), 1);
        EXPECT_EQ(list.get(0)->get_edit_object_list()->get(0)->get_edit_object_type(), 53);
        CIRCLE_OBJECT *n = get_circle_object(confirm_first(k.px, k.py));
        ASSERT_EQ(glue_count(n), 1);
        EXPECT_EQ(glue_get(n, 0)->get_x1(), k.gx) << k.px << "," << k.py;
        EXPECT_EQ(glue_get(n, 0)->get_y1(), k.gy) << k.px << "," << k.py;
        // Sliding the glue point must leave the circle itself unchanged.
        EXPECT_EQ(n->get_radius(), 30);
        list.reset_len();
    }
}

TEST_F(RoundGlue, ResizingAndMovingACircleKeepItsGluePointOnTheRing) {
    CIRCLE_OBJECT *c = circle(100, 100, 30);
    glue_at(c, 100, 70);
    press(c, 110, 100);  // inside: resize
    ASSERT_EQ(list.get(0)->get_edit_object_type(), 11);
    // Letting go 60 to the right of the centre makes the radius 60, so the glue point goes from 30
    // above the centre to 60 above it, y = 40.
    CIRCLE_OBJECT *n = get_circle_object(confirm_first(160, 100));
    ASSERT_EQ(n->get_radius(), 60);
    ASSERT_EQ(glue_count(n), 1);
    EXPECT_EQ(glue_get(n, 0)->get_x1(), 100);
    EXPECT_EQ(glue_get(n, 0)->get_y1(), 40) << "still straight above the centre";
    list.reset_len();

    CIRCLE_OBJECT *m = circle(100, 100, 30);
    glue_at(m, 100, 70);
    press(m, 130, 100);  // on the ring: move
    ASSERT_EQ(list.get(0)->get_edit_object_type(), 10);
    // From (130,100) to (150,120) is a shift of 20 both ways, which takes the centre to (120,120)
    // and the glue point from (100,70) to (120,90).
    CIRCLE_OBJECT *moved = get_circle_object(confirm_first(150, 120));
    ASSERT_EQ(glue_count(moved), 1);
    EXPECT_EQ(moved->get_x1(), 120);
    EXPECT_EQ(glue_get(moved, 0)->get_x1(), 120);
    EXPECT_EQ(glue_get(moved, 0)->get_y1(), 90);
}

TEST_F(RoundGlue, GluePointsComeBackOnTheirPlaceAfterSaveAndRead) {
    CIRCLE_OBJECT *c = circle(100, 100, 30);
    glue_at(c, 100, 130);
    ELIPSE_OBJECT *e = elipse(60, 60, 100, 80);
    glue_at(e, 60 + e->get_x_radius(), 60);
    for (DATA_FILE_TYPE form : {DATA_FILE_EXPORT, DATA_FILE_NATIVE}) {
        OBJECT_LIST *back = read_objects(save_objects({c, e}, form));
        ASSERT_NE(back, nullptr);
        CIRCLE_OBJECT *bc = get_circle_object(back->get(0));
        ASSERT_EQ(glue_count(bc), 1);
        EXPECT_EQ(glue_get(bc, 0)->get_x1(), 100);
        EXPECT_EQ(glue_get(bc, 0)->get_y1(), 130);
        ELIPSE_OBJECT *be = get_elipse_object(back->get(1));
        ASSERT_EQ(glue_count(be), 1);
        // The elipse's glue point may come back one pixel off in x, while the circle's must return
        // exactly.
        EXPECT_NEAR(glue_get(be, 0)->get_x1(), 60 + e->get_x_radius(), 1);
        EXPECT_EQ(glue_get(be, 0)->get_y1(), 60);
        delete back;
    }
}

TEST_F(RoundGlue, AnElipseSlideIsHeldToTheCircleOfItsDistance) {
    ELIPSE_OBJECT *e = elipse(100, 100, 140, 120);
    int r = (int)std::sqrt(41.0 * 41 + 21 * 21);  // 46, corner offsets plus one
    glue_at(e, 100 + e->get_x_radius(), 100);
    press(e, 100 + e->get_x_radius(), 100);
    ASSERT_EQ(list.get_len(), 1);
    EXPECT_EQ(list.get(0)->get_edit_object_type(), 18);
    // The pointer lets go 150 to the right of the centre, but the glue point may go no further
    // than the corner's distance of 46, so it ends at (146,100).
    ELIPSE_OBJECT *n = get_elipse_object(confirm_first(250, 100));
    ASSERT_EQ(glue_count(n), 1);
    EXPECT_EQ(glue_get(n, 0)->get_x1(), 100 + r);
    EXPECT_EQ(glue_get(n, 0)->get_y1(), 100);
}
