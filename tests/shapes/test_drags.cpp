// Drags on a fake window list: which edit objects a press builds, what
// they draw, what a confirmation builds and that abandoning changes
// nothing; the neighbours that follow, the two dispatch tables and the
// refused connections reported with flag j.
#include <functional>
#include <memory>

#include "shape_support.h"
#include "shapes/line_edit.h"
#include "shapes/polygon_edit.h"
#include "shapes/rectangle_edit.h"

namespace {

// Fixture for drags: press() fills list with edit objects, move_to() runs them through a pointer
// move, and confirm() drains them into new objects that the caller owns and deletes. Two
// coordinate systems meet here. Objects and press() use pixels, while move_to() and confirm() take
// window positions, so pixel (80, 30) is reached with window position (70, 10).
class Drags : public ShapeTest {
  protected:
    void SetUp() override {
        ShapeTest::SetUp();
        win.install();
        d.scale = 1;
        d.x_origin = 10;  // window positions are pixels less (10, 20)
        d.y_origin = 20;
        shape_hooks.show_invalid_connections = &flag_j;
        // The replacement hook only counts its calls, so a test can see that a press was handed on
        // without building the next list. The count is a function static that survives from one
        // test to the next, which is why it is set to zero right after.
        shape_hooks.build_next_object_list = [](GPH_OBJ *, EDIT_OBJECT_CONTEXT *, int, int) { hand_ons()++; };
        hand_ons() = 0;
    }
    static int &hand_ons() {
        static int n = 0;
        return n;
    }
    // The id is the index the object is about to get in win.objects, so the first object has id 0.
    // It has to be read before push_back, otherwise each id would be one too high.
    template <class T> T *add(T *o) {
        o->set_id((int)win.objects.size());
        win.objects.push_back(o);
        return o;
    }
    LINE_OBJECT *line(int x1, int y1, int x2, int y2) {
        LINE_PROPERTY p;
        style(p, 5, 1);
        LINE_OBJECT *l = new LINE_OBJECT(LINE_OBJECT::LINE_OBJECT_GUARD, &d, x1, y1, x2, y2, -1, &p, 1, 0);
        l->reregister_object();
        return add(l);
    }
    RECTANGLE_OBJECT *rectangle(int x1, int y1, int x2, int y2) {
        RECTANGLE_PROPERTY p;
        style(p, 6, 1);
        RECTANGLE_OBJECT *r = new RECTANGLE_OBJECT(RECTANGLE_OBJECT::RECTANGLE_OBJECT_GUARD, &d, x1, y1, x2, y2, -1,
                                                   &p, 1, 0);
        r->reregister_object();
        return add(r);
    }
    // cx, cy is the centre and vx, vy is corner 0. With n = 4, centre (100, 100) and corner 0 at
    // (140, 100), corner 1 lies at (100, 140).
    POLYGON_OBJECT *polygon(int n, int cx, int cy, int vx, int vy) {
        POLYGON_PROPERTY p;
        style(p, 7, 1);
        POLYGON_OBJECT *o =
            new POLYGON_OBJECT(POLYGON_OBJECT::POLYGON_OBJECT_GUARD, &d, n, cx, cy, vx, vy, 0, -1, &p, 1, 0);
        o->reregister_object();
        return add(o);
    }
    // A press in pixels on object o: the edit list it builds.
    void press(GRAPHIC_OBJECT_CORE *o, int x, int y) {
        // Tests press the same object many times, and a frame still marked from an earlier press
        // logs a warning when asked again. The list is emptied too, so that types() shows this
        // press alone.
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
    // Moves the pointer (window position) drawing and erasing the bands;
    // the screen must come back as it was.
    void move_to(int x, int y) {
        std::vector<unsigned char> before = snapshot();
        list.adjust_all_objects(x, y);
        list.draw_alpha_all_objects(x, y);
        list.erase_alpha_all_objects(x, y);
        EXPECT_EQ(snapshot(), before) << "the rubber bands erase themselves";
    }
    // Confirms at the pointer: every object the drag builds, reregistered.
    std::vector<GRAPHIC_OBJECT_CORE *> confirm(int x, int y) {
        std::vector<GRAPHIC_OBJECT_CORE *> made;
        // An edit object gives up its result once and then answers null, so the loop ends. One
        // that breaks a line yields two objects in a row. Results come out in list order, the
        // pressed object first.
        while (GRAPHIC_OBJECT_CORE *o = list.fix_object(x, y, &d)) {
            o->reregister_object();
            made.push_back(o);
        }
        return made;
    }
    FakeWindow win;
    EDIT_OBJECT_LIST list{nullptr};
    DDEV d;
    int flag_j = 0;
};

}  // namespace

TEST_F(Drags, EveryClassAnswersItsTypeNumber) {
    LINE_OBJECT *l = line(0, 0, 70, 0);
    RECTANGLE_OBJECT *r = rectangle(10, 10, 50, 40);
    POLYGON_OBJECT *p = polygon(5, 100, 100, 130, 100);
    const char *g = LINE_EDIT_OBJECT_GUARD;
    // The two followers in the table are built on a partner, ADJA on samb and ADJB on mamb.
    // Declared ahead of the array, the partners outlive the edit objects that are given their
    // addresses.
    LINE_EDIT_OBJECT_MAMB mamb(g, l, 0, 0);
    LINE_EDIT_OBJECT_SAMB samb(g, l, 0, 0);
    std::unique_ptr<EDIT_OBJECT> made[] = {
        std::make_unique<LINE_EDIT_OBJECT_SASB>(g, l, 0, 0),
        std::make_unique<LINE_EDIT_OBJECT_MASB>(g, l, 0, 0),
        std::make_unique<LINE_EDIT_OBJECT_SAMB>(g, l, 0, 0),
        std::make_unique<LINE_EDIT_OBJECT_MAMB>(g, l, 0, 0),
        std::make_unique<LINE_EDIT_OBJECT_SASBMC>(g, l, 0, 0),
        std::make_unique<LINE_EDIT_OBJECT_NEW_OBJ>(g, &d, 0, 0, 3),
        std::make_unique<LINE_EDIT_OBJECT_ADJA>(g, l, &samb),
        std::make_unique<LINE_EDIT_OBJECT_ADJB>(g, l, &mamb),
        std::make_unique<LINE_EDIT_OBJECT_EDX>(g, l, 0, 0, 0),
        std::make_unique<POLYGON_EDIT_OBJECT_SCCR>(POLYGON_EDIT_OBJECT_GUARD, p, 0, 0, 1),
        std::make_unique<POLYGON_EDIT_OBJECT_MCSR>(POLYGON_EDIT_OBJECT_GUARD, p, 0, 0),
        std::make_unique<POLYGON_EDIT_OBJECT_NEW_OBJ>(POLYGON_EDIT_OBJECT_GUARD, &d, 0, 0, 3, 3),
        std::make_unique<POLYGON_EDIT_OBJECT_EDX>(POLYGON_EDIT_OBJECT_GUARD, p, 0, 0, 0),
        std::make_unique<RECTANGLE_EDIT_OBJECT_MASB>(RECTANGLE_EDIT_OBJECT_GUARD, r, 0, 0, 1, 1, 0, 0),
        std::make_unique<RECTANGLE_EDIT_OBJECT_MAMB>(RECTANGLE_EDIT_OBJECT_GUARD, r, 0, 0, 1, 1, 0, 0),
        std::make_unique<RECTANGLE_EDIT_OBJECT_MAxSB>(RECTANGLE_EDIT_OBJECT_GUARD, r, 0, 0, 1, 1, 0, 0),
        std::make_unique<RECTANGLE_EDIT_OBJECT_MAySB>(RECTANGLE_EDIT_OBJECT_GUARD, r, 0, 0, 1, 1, 0, 0),
        std::make_unique<RECTANGLE_EDIT_OBJECT_NEW_OBJ>(RECTANGLE_EDIT_OBJECT_GUARD, &d, 0, 0, 3),
        std::make_unique<RECTANGLE_EDIT_OBJECT_EDX>(RECTANGLE_EDIT_OBJECT_GUARD, r, 0, 0, 1, 1, 0, 0),
    };
    // The array above is in the order of the type numbers, so entry i must answer 23 + i, up to 41
    // for the nineteenth. Reordering it also breaks the uses of made[0], made[2] and made[4]
    // below.
    int want[] = {23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41};
    for (int i = 0; i < 19; i++) EXPECT_EQ(made[i]->get_edit_object_type(), want[i]);
    EXPECT_EXIT(LINE_EDIT_OBJECT_SASB("Line Edit Object Validation", l, 0, 0), ::testing::ExitedWithCode(1),
                "invalid call to line edit object contructor");
    // made[0] is a SASB, type 23, which is 0x17, hence the number in the expected message.
    EXPECT_EXIT(LINE_EDIT_OBJECT_MAMB(g, l, made[0].get()), ::testing::ExitedWithCode(1),
                "cannot cope with object of type 0x00000017");
    // made[4] has type 27, the kind a press on a breaking part of a line builds. It yields two
    // lines, so there is no single x1 for it to answer.
    EXPECT_EXIT(made[4]->get_x1(0, 0), ::testing::ExitedWithCode(1), "trapped call to nonsence function");
    EXPECT_EXIT(get_masb_line_edit_object(made[2].get()), ::testing::ExitedWithCode(1),
                "invalid LINE_EDIT_OBJECT_MASB");
    EXPECT_EQ(get_samb_line_edit_object(made[2].get()), made[2].get());
}

TEST_F(Drags, AnEndFollowsThePointerAndAbandoningChangesNothing) {
    LINE_OBJECT *l = line(40, 60, 110, 60);
    press(l, 40, 60);  // on p1
    ASSERT_EQ(types(), std::vector<int>{24});
    EXPECT_EQ(hand_ons(), 1) << "an end press is handed on to the next object at the press";
    move_to(70, 10);
    // Abandon: the edit list goes, the line is as it was.
    list.reset_len();
    EXPECT_EQ(l->get_x1(), 40);
    EXPECT_EQ(l->get_x2(), 110);

    press(l, 40, 60);
    move_to(70, 10);
    std::vector<GRAPHIC_OBJECT_CORE *> made = confirm(70, 10);
    ASSERT_EQ(made.size(), 1u);
    LINE_OBJECT *n = get_line_object(made[0]);
    EXPECT_EQ(n->get_x1(), 80) << "the pointer plus the origin";
    EXPECT_EQ(n->get_y1(), 30);
    EXPECT_EQ(n->get_x2(), 110);
    EXPECT_EQ(n->get_y2(), 60);
    EXPECT_EQ(n->get_id(), l->get_id());
    EXPECT_FLOAT_EQ(n->get_sx1(), 80);
    delete n;
}

TEST_F(Drags, PressesBreakMoveOrGrabByTheirSeventh) {
    LINE_OBJECT *l = line(0, 0, 70, 0);
    // The line is 70 pixels long, so a seventh is 10 pixels. The ends at 0 and 70 are grabbed (24
    // for p1, 25 for p2), 35 in the middle moves the whole line (26), and 20 and 50 break it (27).
    // At 85, 15 pixels beyond p2, no edit object is built.
    struct Case {
        int x;
        std::vector<int> types;
    } cases[] = {{0, {24}}, {20, {27}}, {35, {26}}, {50, {27}}, {70, {25}}, {85, {}}};
    for (const Case &c : cases) {
        press(l, c.x, 0);
        EXPECT_EQ(types(), c.types) << "x = " << c.x;
    }
    // A break builds two lines meeting at the pointer.
    press(l, 20, 0);
    // Window position (30, 40) is pixel (40, 60). The line from (0, 0) to (70, 0) becomes one from
    // (0, 0) to (40, 60) and one from (40, 60) to (70, 0).
    std::vector<GRAPHIC_OBJECT_CORE *> made = confirm(30, 40);
    ASSERT_EQ(made.size(), 2u);
    LINE_OBJECT *a = get_line_object(made[0]), *b = get_line_object(made[1]);
    EXPECT_EQ(a->get_x1(), 0);
    EXPECT_EQ(a->get_x2(), 40);
    EXPECT_EQ(a->get_y2(), 60);
    EXPECT_EQ(b->get_x1(), 40);
    EXPECT_EQ(b->get_x2(), 70);
    // The first part takes over the id of the broken line; the second replaces no existing object
    // and has -1.
    EXPECT_EQ(a->get_id(), l->get_id());
    EXPECT_EQ(b->get_id(), -1);
    delete a;
    delete b;
    // A selected line moves whole wherever it is grabbed.
    l->make_connected(1);
    press(l, 0, 0);
    EXPECT_EQ(types(), std::vector<int>{26});
    press(l, 20, 0);
    EXPECT_EQ(types(), std::vector<int>{26});
    // ... and keeps its distance from the pointer: no end jumps to it.
    press(l, 2, 1);
    // The press at pixel (2, 1) is window position (-8, -19), and the release adds 5 to both. The
    // ends therefore move by (5, 5), giving (5, 5) and (75, 5), although the pointer itself ends
    // at pixel (7, 6).
    made = confirm(2 - 10 + 5, 1 - 20 + 5);
    ASSERT_EQ(made.size(), 1u);
    LINE_OBJECT *m = get_line_object(made[0]);
    EXPECT_EQ(m->get_x1(), 5);
    EXPECT_EQ(m->get_y1(), 5);
    EXPECT_EQ(m->get_x2(), 75);
    delete m;
}

TEST_F(Drags, MovingALineTakesTheRectangleUnderItsEndButNotThePolygon) {
    // p2 at x = 100 is one pixel to the right of the rectangle's left side at 99, which still
    // counts as touching.
    LINE_OBJECT *l = line(40, 50, 100, 50);
    RECTANGLE_OBJECT *r = rectangle(99, 30, 150, 80);  // p2 on its left side
    polygon(5, 40, 50, 40, 20);                          // p1 at its centre: a polygon never follows
    flag_j = 1;
    // The capture must be in place before the press, because connections are tried, and refusals
    // logged, while the edit list is being built.
    LogCapture log;
    press(l, 70, 50);
    EXPECT_EQ(types(), (std::vector<int>{26, 37}));
    EXPECT_NE(log.text().find("invalid connection"), std::string::npos);
    std::vector<GRAPHIC_OBJECT_CORE *> made = confirm(75, 35);  // (+5, -15) from the press
    ASSERT_EQ(made.size(), 2u);
    RECTANGLE_OBJECT *nr = get_rectangle_object(made[1]);
    EXPECT_EQ(nr->get_x1(), r->get_x1() + 15) << "(75, 35) is the press (70, 50) less the origin plus (15, 5)";
    EXPECT_EQ(nr->get_y1(), r->get_y1() + 5);
    for (GRAPHIC_OBJECT_CORE *o : made) delete o;

    // A resized rectangle leaves the line where it is; a moved one takes it.
    press(r, 150, 80);  // corner 3
    EXPECT_EQ(types(), std::vector<int>{36});
    // One pixel past the right side and away from the corners, the press moves the rectangle. The
    // line joins by its end p2 (25), not as a whole line (26).
    press(r, 151, 55);  // outside: move
    EXPECT_EQ(types(), (std::vector<int>{37, 25}));
}

TEST_F(Drags, StackedRectanglesMoveTogetherOnePixelApartTheyDoNot) {
    // The bottom of a and the top of b share the row y = 40, and b's columns 20 to 50 lie under
    // a's 10 to 60. That counts as touching, so both get a move (37). With b's top at 41 the rows
    // are adjacent but not shared, and b stays behind.
    RECTANGLE_OBJECT *a = rectangle(10, 10, 60, 40);
    RECTANGLE_OBJECT *b = rectangle(20, 40, 50, 90);
    press(a, 5, 5);
    EXPECT_EQ(types(), (std::vector<int>{37, 37}));
    b->set_y1(41);
    b->reregister_object_view();
    press(a, 5, 5);
    EXPECT_EQ(types(), std::vector<int>{37});
}

TEST_F(Drags, RectangleCornerAndSideResizes) {
    RECTANGLE_OBJECT *r = rectangle(20, 30, 90, 70);
    // Each row gives the press, the type built and the rectangle expected afterwards. For corner 1
    // the pointer goes from (20, 30) to (26, 34), so x1 and y1 follow it while x2 and y2 stay. On
    // a side, travel along that side is dropped: the right side goes from 90 to 96 and the 4
    // pixels down have no effect.
    struct Case {
        int px, py, type;
        int x1, y1, x2, y2;  // after the pointer moved by (+6, +4)
    } cases[] = {
        {20, 30, 36, 26, 34, 90, 70},  // corner 1
        {90, 70, 36, 20, 30, 96, 74},  // corner 3
        {90, 50, 38, 20, 30, 96, 70},  // right side: only the width
        {55, 70, 39, 20, 30, 90, 74},  // bottom side: only the height
        {10, 50, 37, 26, 34, 96, 74},  // outside: move
    };
    for (const Case &c : cases) {
        press(r, c.px, c.py);
        ASSERT_EQ(types(), std::vector<int>{c.type}) << c.px << "," << c.py;
        int wx = c.px - 10 + 6, wy = c.py - 20 + 4;
        move_to(wx, wy);
        std::vector<GRAPHIC_OBJECT_CORE *> made = confirm(wx, wy);
        ASSERT_EQ(made.size(), 1u);
        RECTANGLE_OBJECT *n = get_rectangle_object(made[0]);
        EXPECT_EQ(n->get_x1(), c.x1) << c.px << "," << c.py;
        EXPECT_EQ(n->get_y1(), c.y1) << c.px << "," << c.py;
        EXPECT_EQ(n->get_x2(), c.x2) << c.px << "," << c.py;
        EXPECT_EQ(n->get_y2(), c.y2) << c.px << "," << c.py;
        delete n;
    }
    // A frame's single edit object, asked twice, warns and is built anyway.
    r->not_used();
    // e1 is built before the capture starts, so the warning found in the log belongs to the second
    // request.
    std::unique_ptr<EDIT_OBJECT> e1(r->build_edit_object(90, 50));
    LogCapture log;
    std::unique_ptr<EDIT_OBJECT> e2(r->build_edit_object(90, 50));
    EXPECT_EQ(e2->get_edit_object_type(), 38);
    EXPECT_NE(log.text().find("object already being edited"), std::string::npos);
}

TEST_F(Drags, PolygonTurnsByItsCornerAndMovesElsewhere) {
    POLYGON_OBJECT *p = polygon(4, 100, 100, 140, 100);
    press(p, 100, 140);  // vertex 1
    ASSERT_EQ(types(), std::vector<int>{32});
    move_to(130, 20);  // window position of the pixel (140, 40)
    std::vector<GRAPHIC_OBJECT_CORE *> made = confirm(130, 20);
    ASSERT_EQ(made.size(), 1u);
    POLYGON_OBJECT *n = get_polygon_object(made[0]);
    // The centre is fixed while the corner follows the pointer, so the drag changes size as well
    // as angle. Corner 1 goes from 40 pixels below the centre to an offset of (40, -60), about 72
    // away, and corner 0, a quarter turn back, ends near (40, 60).
    EXPECT_EQ(n->get_x1(), 100);
    EXPECT_EQ(n->get_y1(), 100);
    EXPECT_EQ(n->get_side(1)->get_x1(), 140) << "the grabbed corner keeps its number and lands on the pointer";
    EXPECT_EQ(n->get_side(1)->get_y1(), 40);
    delete n;

    press(p, 120, 120);
    ASSERT_EQ(types(), std::vector<int>{33});
    made = confirm(115, 85);  // (+5, -15)
    ASSERT_EQ(made.size(), 1u);
    n = get_polygon_object(made[0]);
    EXPECT_EQ(n->get_x1(), 105);
    EXPECT_EQ(n->get_y1(), 85);
    EXPECT_EQ(n->get_x2(), 145);
    delete n;
}

TEST_F(Drags, NewObjectsWithoutMovingThePointer) {
    memset(screen_base, 0, size_t(W) * H);
    // New objects take their start as a window position, so (30, 40) is pixel (40, 60). The calls
    // below use the same position, which makes start and end points coincide.
    LINE_EDIT_OBJECT_NEW_OBJ nl(LINE_EDIT_OBJECT_GUARD, &d, 30, 40, 3);
    POLYGON_EDIT_OBJECT_NEW_OBJ np(POLYGON_EDIT_OBJECT_GUARD, &d, 30, 40, 3, 3);
    RECTANGLE_EDIT_OBJECT_NEW_OBJ nr(RECTANGLE_EDIT_OBJECT_GUARD, &d, 30, 40, 3);
    np.draw_alpha_object(30, 40);
    EXPECT_TRUE(pixels_not(0).empty()) << "a polygon of radius 0 draws no band";
    std::unique_ptr<GRAPHIC_OBJECT_CORE> l(nl.fix_object(30, 40, &d)), p(np.fix_object(30, 40, &d)),
        r(nr.fix_object(30, 40, &d));
    EXPECT_EQ(nl.fix_object(30, 40, &d), nullptr) << "once";
    LINE_OBJECT *ll = get_line_object(l.get());
    EXPECT_EQ(ll->get_x1(), 40);
    EXPECT_EQ(ll->get_x2(), 40);
    EXPECT_EQ(ll->get_y2(), 60);
    POLYGON_OBJECT *pp = get_polygon_object(p.get());
    EXPECT_EQ(pp->get_x2(), pp->get_x1());
    EXPECT_EQ(pp->get_num_sides(), 3);
    // A rectangle whose corners coincide still has width 1, not 0.
    EXPECT_EQ(get_rectangle_object(r.get())->get_width(), 1);
}

// A partner whose adjust puts point A back where it was.
class STUBBORN : public LINE_EDIT_OBJECT_SASB {
  public:
    using LINE_EDIT_OBJECT_SASB::LINE_EDIT_OBJECT_SASB;
    // While stubborn is set, the partner undoes what the follower did to it. Once cleared, this
    // only counts, so any movement of point A is then the work of the follower.
    void adjust(int, int) override {
        adjusts++;
        if (stubborn) ax = 0, ay = 0;
    }
    int adjusts = 0;
    bool stubborn = true;
};

TEST_F(Drags, FollowerPullsItsPartnerByHalvingAndStopsWhenItCannot) {
    LINE_OBJECT *l = line(10, 20, 10, 20);  // window position (0, 0)
    STUBBORN partner(LINE_EDIT_OBJECT_GUARD, l, 0, 0);
    LINE_EDIT_OBJECT_ADJA follow(LINE_EDIT_OBJECT_GUARD, l, &partner);
    follow.adjust(100, -64);
    EXPECT_EQ(partner.adjusts, 1) << "no progress after the first pass";
    partner.stubborn = false;
    partner.adjusts = 0;
    follow.adjust(100, -64);
    // The partner starts at (0, 0), where the stubborn run left it. Halving the gap of 100 goes
    // 50, 25, 12, 6, 3, 1, so a rest of one pixel is allowed, and more than three calls show that
    // the point did not jump there in one go.
    EXPECT_LE(std::abs(partner.get_ax() - 100), 1);
    EXPECT_LE(std::abs(partner.get_ay() + 64), 1);
    EXPECT_GT(partner.adjusts, 3);
}

// Objects reaching from one pixel limit to the other, pressed at one
// limit and dragged to the other: the offsets are 2^31 long and every sum
// stays in range (the sanitizer build checks them), and the bands erase
// themselves.
TEST_F(Drags, ObjectsAcrossThePixelRangeMoveWithinIt) {
    // L is 1073741824. The distance from -L to L is 2147483648, one more than the largest signed
    // 32-bit value, so a plain int difference of the two limits would overflow.
    const int L = 1 << 30;
    struct {
        const char *what;
        std::function<GRAPHIC_OBJECT_CORE *()> make;
    } cases[] = {
        {"rectangle", [&] { return rectangle(-L, -L, L, L); }},
        {"line", [&] { return line(-L, -L, L, L); }},
        {"polygon", [&] { return polygon(5, -L, -L, L, L); }},
    };
    for (auto &c : cases) {
        GRAPHIC_OBJECT_CORE *o = c.make();
        // The edit object is asked for directly instead of through press(), so the list holds this
        // one alone and objects of earlier rounds, which stay in the window, do not join as
        // followers.
        EDIT_OBJECT *e = o->make_edit_obj(-L, L);
        ASSERT_NE(e, nullptr) << c.what;
        list.reset_len();
        list.append(e);
        move_to(L, -L);
        std::vector<GRAPHIC_OBJECT_CORE *> made = confirm(L, -L);
        ASSERT_FALSE(made.empty()) << c.what;
        EXPECT_EQ(made[0]->get_type(), o->get_type()) << c.what;
        for (GRAPHIC_OBJECT_CORE *m : made) delete m;
        list.reset_len();
    }
}

TEST_F(Drags, RefusedConnectionsAreReportedOnlyWithFlagJ) {
    LINE_OBJECT *l = line(0, 0, 50, 0);
    RECTANGLE_OBJECT *r = rectangle(100, 100, 150, 150);
    POLYGON_OBJECT *p = polygon(5, 60, 60, 80, 60);
    EDIT_OBJECT_CONTEXT ctx(win.as_gph(), &list);
    // A polygon is refused whichever side of the call it is on, while line and rectangle accept
    // each other. That makes five refusals among the seven calls.
    struct Case {
        std::function<void()> call;
        bool refused;
    } cases[] = {
        {[&] { l->connect_from(p, &ctx, 0, 0); }, true},  {[&] { l->connect_from(r, &ctx, 0, 0); }, false},
        {[&] { r->connect_from(p, &ctx, 0, 0); }, true},  {[&] { r->connect_from(l, &ctx, 0, 0); }, false},
        {[&] { p->connect_from(l, &ctx, 0, 0); }, true},  {[&] { p->connect_from(r, &ctx, 0, 0); }, true},
        {[&] { p->connect_from(p, &ctx, 0, 0); }, true},
    };
    for (int j : {0, 1}) {
        flag_j = j;
        for (const Case &c : cases) {
            // A new capture for each call ties a message to that call. Over the 14 calls of both
            // rounds, five messages are expected, all with j = 1.
            LogCapture log;
            c.call();
            EXPECT_EQ(log.text().find("invalid connection") != std::string::npos, j && c.refused);
        }
    }
    list.reset_len();
}

TEST_F(Drags, TouchRelationDispatchesToTheOtherKind) {
    LINE_OBJECT *a = line(0, 0, 50, 0);
    LINE_OBJECT *b = line(51, 1, 90, 40);  // its p1 within 2 pixels of a's p2
    LINE_OBJECT *far = line(0, 90, 40, 90);
    RECTANGLE_OBJECT *r = rectangle(40, -20, 120, 20);  // a's p2 well inside
    // The left side is at x = 50, exactly where a ends; r starts at 40, which leaves the same end
    // 10 pixels inside.
    RECTANGLE_OBJECT *edge = rectangle(50, -20, 120, 20);
    POLYGON_OBJECT *p = polygon(5, 50, 0, 70, 0);
    // The casts select the call that takes the common base class, so the kind of the argument has
    // to be found at run time.
    EXPECT_EQ(a->is_touched_by(static_cast<GRAPHIC_OBJECT_CORE *>(b)), 1);
    EXPECT_EQ(b->is_touched_by(static_cast<GRAPHIC_OBJECT_CORE *>(a)), 1);
    EXPECT_EQ(a->is_touched_by(static_cast<GRAPHIC_OBJECT_CORE *>(far)), 0);
    EXPECT_EQ(edge->is_touched_by(static_cast<GRAPHIC_OBJECT_CORE *>(a)), 1) << "an end on the outline band";
    EXPECT_EQ(a->is_touched_by(static_cast<GRAPHIC_OBJECT_CORE *>(edge)), 1);
    EXPECT_EQ(r->is_touched_by(static_cast<GRAPHIC_OBJECT_CORE *>(a)), 0) << "an end deep inside";
    EXPECT_EQ(p->is_touched_by(static_cast<GRAPHIC_OBJECT_CORE *>(a)), 0) << "unglued ends never touch a polygon";
    EXPECT_EQ(a->is_touched_by(static_cast<GRAPHIC_OBJECT_CORE *>(p)), 0);
    // A line of thickness 0 is not drawn: ends resting on it do not touch
    // it (b's ends are tested against a).
    a->get_property()->set_line_thickness(0);
    EXPECT_EQ(a->is_touched_by(static_cast<GRAPHIC_OBJECT_CORE *>(b)), 0);
    // The relation need not be symmetric. b still has thickness 1, and asked this way a's ends are
    // tested against b, so the answer stays 1.
    EXPECT_EQ(b->is_touched_by(static_cast<GRAPHIC_OBJECT_CORE *>(a)), 1);
}

TEST_F(Drags, TheDispatchTablesHoldTheirRules) {
    // The rows and columns built here, and a few of the later kinds.
    EXPECT_EQ(connection_rule(GRAPHIC_OBJECT_LINE, GRAPHIC_OBJECT_POLYGON), CONNECT_REFUSED);
    EXPECT_EQ(connection_rule(GRAPHIC_OBJECT_LINE, GRAPHIC_OBJECT_GLUE), CONNECT_GLUED_ENDS);
    EXPECT_EQ(connection_rule(GRAPHIC_OBJECT_RECTANGLE, GRAPHIC_OBJECT_ELIPSE), CONNECT_REFUSED);
    EXPECT_EQ(connection_rule(GRAPHIC_OBJECT_RECTANGLE, GRAPHIC_OBJECT_ARC), CONNECT_WHOLE);
    EXPECT_EQ(connection_rule(GRAPHIC_OBJECT_GROUP, GRAPHIC_OBJECT_LINE), CONNECT_DRAWN_FRAME);
    EXPECT_EQ(connection_rule(GRAPHIC_OBJECT_INST_CODE, GRAPHIC_OBJECT_GLUE), CONNECT_GLUED_FRAME);
    EXPECT_EQ(connection_rule(GRAPHIC_OBJECT_ELIPSE, GRAPHIC_OBJECT_CIRCLE), CONNECT_NEVER);
    for (GRAPHIC_OBJECT_TYPE k : dispatch_columns) {
        EXPECT_EQ(connection_rule(GRAPHIC_OBJECT_POLYGON, k), CONNECT_REFUSED);
        EXPECT_EQ(connection_rule(GRAPHIC_OBJECT_IMAGE, k), CONNECT_REFUSED);
    }
    // Polygon and line have a rule of their own and not TOUCH_ZERO, although the touch test above
    // gets 0 for that pair, because its line end is not glued.
    EXPECT_EQ(touch_rule(GRAPHIC_OBJECT_POLYGON, GRAPHIC_OBJECT_LINE), TOUCH_ENDS);
    EXPECT_EQ(touch_rule(GRAPHIC_OBJECT_POLYGON, GRAPHIC_OBJECT_GLUE), TOUCH_ZERO);
    EXPECT_EQ(touch_rule(GRAPHIC_OBJECT_RECTANGLE, GRAPHIC_OBJECT_CIRCLE), TOUCH_TEST);
    EXPECT_EQ(touch_rule(GRAPHIC_OBJECT_ELIPSE, GRAPHIC_OBJECT_ELIPSE), TOUCH_ZERO);
    EXPECT_EQ(touch_rule(GRAPHIC_OBJECT_IMAGE, GRAPHIC_OBJECT_GLUE), TOUCH_ZERO);
    EXPECT_EQ(touch_rule(GRAPHIC_OBJECT_GROUP, GRAPHIC_OBJECT_GLUE), TOUCH_GLUED);
}

TEST_F(Drags, MenusHoldTheirOptionsInOrder) {
    // Joins the labels with a bar after each one, the last included. The walk stops at an entry
    // with a null label, and a null table gives an empty string.
    auto labels = [](GRAPHIC_OBJECT_TYPE t) {
        std::string s;
        for (const SHAPE_MENU_OPTION *o = shape_menu_options(t); o && o->label; o++) s += std::string(o->label) + "|";
        return s;
    };
    EXPECT_EQ(labels(GRAPHIC_OBJECT_LINE), "edit object|select object|change colour|properties|level|category|"
                                           "add to group|gather|distribute glue points|delete object|");
    EXPECT_EQ(labels(GRAPHIC_OBJECT_RECTANGLE),
              "edit object|select object|change colour|properties|level|category|add to group|gather|delete object|");
    EXPECT_EQ(labels(GRAPHIC_OBJECT_POLYGON), "edit object|N side|select object|change colour|properties|level|"
                                              "category|add to group|delete object|");
    EXPECT_STREQ(shape_kind(GRAPHIC_OBJECT_POLYGON)->menu_title, "Polygon Object Menu");
    EXPECT_EQ(shape_kind(GRAPHIC_OBJECT_ARC)->tag, 0x12cdabcdu);
}
