// Glue points on the shapes: placed from their parameters, saved and read
// with their host, slid along it, carried by a drag of the host, and the
// glued end of a line that follows a moved rectangle.
#include "objects/glue_edit_object.h"
#include "shape_support.h"

namespace {

// Drives glue points through saving, sliding, dragging and spreading, with the shape that carries
// them. A test builds a host, hangs points on it with glue_at, starts a drag with press and ends
// it with confirm, which returns the replacement objects. The originals are not altered by the
// drag, so the checks read the returned objects. The window and the edit list only borrow, while
// made owns hosts and results until TearDown, so objects of an earlier drag stay alive through the
// whole test.
class GluePoints : public ShapeTest {
  protected:
    void SetUp() override {
        ShapeTest::SetUp();
        win.install();
        GLUE_POINT_ID::reset_registry();
    }
    // References are dropped first and objects deleted after, so the edit list and the window
    // never point at freed shapes.
    void TearDown() override {
        list.reset_len();
        win.objects.clear();
        for (GRAPHIC_OBJECT_CORE *o : made) delete o;
        ShapeTest::TearDown();
    }
    template <class T> T *add(T *o) {
        o->set_id((int)win.objects.size());
        win.objects.push_back(o);
        made.push_back(o);
        return o;
    }
    // The point is made on the host's own DDEV and handed over with attach_glue_point. It is not
    // put into made, so the returned pointer is for use only while the host lives.
    GLUE_OBJECT *glue_at(GRAPHIC_OBJECT_CORE *host, int x, int y) {
        GLUE_PROPERTY gp;
        GLUE_OBJECT *g = new GLUE_OBJECT(glue_object_guard, host->get_ddev(), x, y, -1, &gp, 1, 0);
        host->attach_glue_point(g);
        return g;
    }
    // Emptying the list first removes what an earlier press left, so a test can count on the list
    // holding this press alone. The context lives only for the build; the list outlives it and is
    // what confirm reads.
    void press(GRAPHIC_OBJECT_CORE *o, int x, int y) {
        win.not_used();
        list.reset_len();
        EDIT_OBJECT_CONTEXT ctx(win.as_gph(), &list);
        o->build_object_list(&ctx, x, y);
    }
    // Ends the drag at x, y by taking objects until the list returns null. Each one is
    // reregistered before a test reads its pixels and is also kept in made for deletion, so
    // callers must not delete what they get.
    std::vector<GRAPHIC_OBJECT_CORE *> confirm(int x, int y) {
        std::vector<GRAPHIC_OBJECT_CORE *> out;
        while (GRAPHIC_OBJECT_CORE *o = list.fix_object(x, y, &ddev)) {
            o->reregister_object();
            out.push_back(o);
            made.push_back(o);
        }
        return out;
    }
    // The line is reregistered before it enters the window, so its pixel position is settled when
    // a press looks for it.
    LINE_OBJECT *line(int x1, int y1, int x2, int y2) {
        LINE_PROPERTY p;
        style(p, 5, 1);
        LINE_OBJECT *l = new LINE_OBJECT(LINE_OBJECT::LINE_OBJECT_GUARD, &ddev, x1, y1, x2, y2, -1, &p, 1, 0);
        l->reregister_object();
        return add(l);
    }
    FakeWindow win;
    EDIT_OBJECT_LIST list{nullptr};
    std::vector<GRAPHIC_OBJECT_CORE *> made;
};

}  // namespace

TEST_F(GluePoints, ALineKeepsItsGluePointThroughSaveAndLoad) {
    LINE_OBJECT *l = line(0, 0, 100, 0);
    glue_at(l, 30, 0);
    ASSERT_EQ(glue_count(l), 1);
    for (DATA_FILE_TYPE form : {DATA_FILE_EXPORT, DATA_FILE_NATIVE}) {
        // The point at 30 on a line from 0 to 100 stands at 0.3 of its length, and the reader has
        // to turn that back into x = 30.
        std::string doc = save_objects({l}, form);
        OBJECT_LIST *back = read_objects(doc);
        ASSERT_NE(back, nullptr);
        LINE_OBJECT *b = get_line_object(back->get(0));
        ASSERT_EQ(glue_count(b), 1);
        GLUE_OBJECT *g = glue_get(b, 0);
        EXPECT_EQ(g->get_x1(), 30) << "placed on the line from its parameter";
        EXPECT_EQ(g->get_y1(), 0);
        EXPECT_NE(g->get_glue_point_id().as_int(), glue_get(l, 0)->get_glue_point_id().as_int())
            << "a glue point read gets an id of its own";
        // Only the lengths are compared, because the glue point read has a different id from the
        // one saved. The second save must come before back is deleted, since b belongs to that
        // list.
        EXPECT_EQ(save_objects({b}, form).size(), doc.size());
        delete back;
    }
}

TEST_F(GluePoints, APressOnAGluePointSlidesItAlongTheLine) {
    LINE_OBJECT *l = line(0, 10, 100, 10);
    glue_at(l, 30, 10);
    // The press falls exactly on the glue point, and the type checks below make sure a slide has
    // begun, not a move of the line, before any coordinate is judged.
    press(l, 30, 10);
    ASSERT_EQ(list.get_len(), 1);
    EDIT_OBJECT *e = list.get(0);
    EXPECT_EQ(e->get_edit_object_type(), 31);
    ASSERT_EQ(e->get_edit_object_list()->get_len(), 1);
    EXPECT_EQ(e->get_edit_object_list()->get(0)->get_edit_object_type(), 53);
    // The pointer ends 15 pixels below the line. Its nearest place on a line at y = 10 is (70,
    // 10), so the glue point takes the pointer's x and keeps the line's y.
    std::vector<GRAPHIC_OBJECT_CORE *> out = confirm(70, 25);
    ASSERT_GE(out.size(), 1u);
    LINE_OBJECT *n = get_line_object(out[0]);
    EXPECT_EQ(n->get_x1(), 0);
    EXPECT_EQ(n->get_x2(), 100);
    ASSERT_EQ(glue_count(n), 1);
    EXPECT_EQ(glue_get(n, 0)->get_x1(), 70) << "the pointer brought onto the line";
    EXPECT_EQ(glue_get(n, 0)->get_y1(), 10);
}

TEST_F(GluePoints, MovingTheLineCarriesItsGluePoints) {
    LINE_OBJECT *l = line(0, 10, 140, 10);
    glue_at(l, 100, 10);
    // A seventh of 140 is 20, so the middle one runs from 60 to 80. The glue point at 100 is well
    // away, so the press moves the line and does not slide the point.
    press(l, 70, 10);  // the middle seventh
    ASSERT_EQ(list.get_len(), 1);
    ASSERT_EQ(list.get(0)->get_edit_object_type(), 26);
    // From (70, 10) to (80, 30) is +10, +20: the line's start goes from (0, 10) to (10, 30) and
    // the glue point from (100, 10) to (110, 30).
    std::vector<GRAPHIC_OBJECT_CORE *> out = confirm(80, 30);
    ASSERT_GE(out.size(), 1u);
    LINE_OBJECT *n = get_line_object(out[0]);
    EXPECT_EQ(n->get_x1(), 10);
    EXPECT_EQ(n->get_y1(), 30);
    ASSERT_EQ(glue_count(n), 1);
    EXPECT_EQ(glue_get(n, 0)->get_x1(), 110);
    EXPECT_EQ(glue_get(n, 0)->get_y1(), 30);
}

// The rectangle is moved by (+10, +25); the glued end goes with its glue
// point, the other end stays, whichever way the line runs.
TEST_F(GluePoints, AGluedEndFollowsTheRectangleItIsGluedTo) {
    struct Case {
        const char *what;
        int x1, y1, x2, y2;  // the line; (100, 50) is its glued end
        bool first_glued;
    } cases[] = {
        {"a horizontal line, its second end glued", 20, 50, 100, 50, false},
        {"a slanted line, its second end glued", 30, 10, 100, 50, false},
        {"a steep line from below, its second end glued", 90, 150, 100, 50, false},
        {"a slanted line, its first end glued", 100, 50, 20, 90, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RECTANGLE_PROPERTY rp;
        style(rp, 6, 1);
        RECTANGLE_OBJECT *r = add(
            new RECTANGLE_OBJECT(RECTANGLE_OBJECT::RECTANGLE_OBJECT_GUARD, &ddev, 100, 20, 160, 80, -1, &rp, 1, 0));
        r->reregister_object();
        // (100, 50) lies half way down the rectangle's left side, and every case has one line end
        // on the same spot.
        GLUE_OBJECT *g = glue_at(r, 100, 50);
        LINE_OBJECT *l = line(c.x1, c.y1, c.x2, c.y2);
        // The tie is an id kept by the line, not a pointer, so the line can be led to the glue
        // point of the new rectangle afterwards.
        if (c.first_glued) l->set_p1_glued_to(g->get_glue_point_id());
        else l->set_p2_glued_to(g->get_glue_point_id());
        EXPECT_EQ(l->is_touched_by(static_cast<GRAPHIC_OBJECT_CORE *>(r)), 1) << "the end glued to r's glue point";
        // The line must already be in the window and glued here, because the press is what gathers
        // the objects that go along. The point is 10 pixels right of the rectangle's right side.
        press(r, 170, 50);  // outside: move
        ASSERT_GE(list.get_len(), 1);
        EXPECT_EQ(list.get(0)->get_edit_object_type(), 37);
        // The pointer goes from (170, 50) to (180, 75), so the glue point is expected at (110, 75)
        // and the rectangle's corner at (110, 45).
        std::vector<GRAPHIC_OBJECT_CORE *> out = confirm(180, 75);
        RECTANGLE_OBJECT *nr = nullptr;
        LINE_OBJECT *nl = nullptr;
        for (GRAPHIC_OBJECT_CORE *o : out) {
            if (o->get_type() == GRAPHIC_OBJECT_RECTANGLE) nr = get_rectangle_object(o);
            if (o->get_type() == GRAPHIC_OBJECT_LINE) nl = get_line_object(o);
        }
        ASSERT_NE(nr, nullptr);
        ASSERT_NE(nl, nullptr) << "the glued line follows";
        EXPECT_EQ(nr->get_x1(), 110);
        EXPECT_EQ(nr->get_y1(), 45);
        // The free end is the one the case did not glue: (20, 90) in the last case, the first
        // point of the line in the others.
        int fx = c.first_glued ? c.x2 : c.x1, fy = c.first_glued ? c.y2 : c.y1;
        EXPECT_EQ(c.first_glued ? nl->get_x2() : nl->get_x1(), fx) << "the free end stays";
        EXPECT_EQ(c.first_glued ? nl->get_y2() : nl->get_y1(), fy) << "the free end stays";
        EXPECT_EQ(c.first_glued ? nl->get_x1() : nl->get_x2(), 110);
        EXPECT_EQ(c.first_glued ? nl->get_y1() : nl->get_y2(), 75);
        ASSERT_EQ(glue_count(nr), 1);
        // The moved rectangle carries its own glue point, so the line has to take over that id;
        // comparing with the old point would not show this.
        GLUE_POINT_ID glued = c.first_glued ? nl->get_p1_glued_to() : nl->get_p2_glued_to();
        EXPECT_EQ(glued.as_int(), glue_get(nr, 0)->get_glue_point_id().as_int()) << "glued to the new glue point";
        GLUE_POINT_ID other = c.first_glued ? nl->get_p2_glued_to() : nl->get_p1_glued_to();
        EXPECT_FALSE(other.valid()) << "the free end stays free";
        // The next case puts a rectangle in the same place, so the old pair must leave the window
        // or it would be met by the next press. The objects themselves wait in made for TearDown.
        list.reset_len();
        win.objects.clear();
    }
}

TEST_F(GluePoints, DistributingSpreadsTheGluePointsEvenlyAlongTheLine) {
    LINE_OBJECT *l = line(0, 10, 120, 10);
    glue_at(l, 5, 10);
    glue_at(l, 7, 10);
    glue_at(l, 9, 10);
    // Three points leave four equal parts, 120 / 4 = 30, so the bunched points at 5, 7 and 9 go to
    // 30, 60 and 90 and both line ends stay clear.
    l->distribute_glue_points(0, 0);
    ASSERT_EQ(glue_count(l), 3);
    for (int i = 0; i < 3; i++) EXPECT_EQ(glue_get(l, i)->get_x1(), 30 * (i + 1)) << "i / (n + 1) along the line";
}
