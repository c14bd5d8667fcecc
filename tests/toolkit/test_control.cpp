// Controls: border rules, layout by resize attributes, zones, the
// default-colour stack and the fatal checks (memory screen, no X).
#include <gtest/gtest.h>

#include <string>

#include "raster/box.h"
#include "raster/clip.h"
#include "raster/screen.h"
#include "toolkit/control_frame.h"

namespace {

// Builds small control trees on a memory screen and checks them by pixels, coordinates and zones.
// LEAF paints nothing itself, ZONED adds a class with its own zone set-up, and FRAME is a parent
// with a chosen face colour. A test usually sets colours and borders, appends the controls to a
// frame and draws the frame, which draws the children and sets up their zones. Fatal checks run
// their statement in a child process through EXPECT_EXIT, so the objects in the test itself stay
// as they were.
const int W = 320, H = 240;

// draw_control() only counts, so border and face pixels seen in the tests come from the base
// class. It leaves init_control() alone, which is why a plain LEAF gets no zone.
class LEAF : public CONTROL {
  public:
    LEAF(const char *name, int x1, int y1, int x2, int y2) : CONTROL(name, CT_BUTTON) { set_coord(x1, y1, x2, y2); }
    void draw_control() override { draws++; }
    void *get_derived_object() override { return this; }
    int draws = 0;
};

// A control whose class sets up its zone.
class ZONED : public LEAF {
  public:
    using LEAF::LEAF;
    // The zone must already exist when this runs, since it is used without a check. The counter
    // shows whether a second draw sets the control up again.
    void init_control() override {
        zone->set_obj_left_button_pressed(task_func(&ZONED::pressed));
        inits++;
    }
    void pressed(MOUSE *, MOUSE *) {}
    int inits = 0;
};

class FRAME : public CONTROL_FRAME {
  public:
    // The face colour is written into the frame's own colours, so the default-colour stack is not
    // touched.
    FRAME(const char *name, int x1, int y1, int x2, int y2, int face) : CONTROL_FRAME(name, CT_CONTROL_FRAME) {
        set_coord(x1, y1, x2, y2);
        colours[COLOUR_PROPERTIES::FACE] = face;
    }
    void init_control_frame() override {}
};

class ControlTest : public ::testing::Test {
  protected:
    // Background colour 1 differs from the faces and border colours used in the tests, so a pixel
    // of 1 means that nothing was painted there.
    void SetUp() override {
        init_memory_screen(W, H);
        reset_clip_region();
        draw_solid_box(0, 0, W - 1, H - 1, 1);
    }
    // The count is read again in each round because deleting a frame shortens the list. Zones are
    // purged last, once the deletions have released them.
    void TearDown() override {
        while (CONTROL_FRAME::get_count() > 0)
            delete CONTROL_FRAME::get_control_frame(CONTROL_FRAME::get_count() - 1);
        ZONE::purge_destroyed_zones();
    }
};

TEST_F(ControlTest, ColourDefaults) {
    COLOUR_PROPERTIES c;
    const int expect[10] = {23, 29, 26, 0, 26, 0, 28, 61, 63, 62};
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(c[i], expect[i]) << i;
    LEAF l("l", 0, 0, 1, 1);
    // A new control starts with the same face colour as a fresh COLOUR_PROPERTIES, 26.
    EXPECT_EQ((*l.get_colour_properties())[COLOUR_PROPERTIES::FACE], 26);
    EXPECT_EQ(l.get_font(), default_font);
}

TEST_F(ControlTest, BorderRules) {
    // (border required, parent face, control face) -> what shows inside the
    // control (its face or the parent's) and on its outer ring.
    struct {
        // A ring of 29 means the border was drawn; 1 means the background is still there. In the
        // last two rows a centre of 40 is the test's own mark, not the control's face.
        CONTROL::BORDER_REQUIRED b;
        int parent_face, face;
        int centre, ring;
    } cases[] = {
        {CONTROL::BORDER_ALWAYS, 40, 40, 40, 29},  // same face: border only
        {CONTROL::BORDER_ALWAYS, 40, 41, 41, 29},  // other face: filled too
        // Nothing drawn; the frame leaves the area of a child with another
        // face to the child, so the old screen shows.
        {CONTROL::BORDER_UNLESS_NESTED, 40, 41, 40, 1},
        {CONTROL::BORDER_NEVER, 40, 41, 40, 1},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.b) + " " + std::to_string(c.face));
        FRAME *f = new FRAME("f", 10, 10, 200, 200, c.parent_face);
        LEAF *l = new LEAF("l", 50, 50, 100, 100);
        (*l->get_colour_properties())[COLOUR_PROPERTIES::FACE] = c.face;
        l->set_border_required(c.b);
        l->set_border(_3D_SINGLE, 1);
        f->append_control(l);
        f->draw();
        // Draw the control again over a marked centre to see whether it fills.
        draw_solid_box(70, 70, 80, 80, c.parent_face);
        l->draw();
        // The centre was just painted in the parent's face. It turns into 41 only if the control
        // fills itself; in the first case both faces are 40, so it cannot change.
        EXPECT_EQ(*screen_addr(75, 75), c.centre);
        // Row 50 is the control's top row and lies outside the marked square, so it still shows
        // what the two draws left.
        EXPECT_EQ(*screen_addr(75, 50), c.ring) << "top edge";
        EXPECT_EQ(l->is_border_drawn(), c.ring == 29);
        delete f;
    }
    LEAF loose("loose", 5, 5, 30, 30);
    loose.set_border(_3D_SINGLE, 1);
    // draw() exits for a control without a parent, so a loose control is drawn through this call.
    loose.draw_control_prototype();
    EXPECT_EQ(*screen_addr(10, 5), 29) << "a control outside a frame has its border";
    EXPECT_EQ(*screen_addr(10, 10), 26) << "and its face";
}

TEST_F(ControlTest, ChangedBorderIsErasedFirst) {
    FRAME *f = new FRAME("f", 10, 10, 200, 200, 40);
    LEAF *l = new LEAF("l", 50, 50, 100, 100);
    (*l->get_colour_properties())[COLOUR_PROPERTIES::FACE] = 41;
    l->set_border_required(CONTROL::BORDER_ALWAYS);
    l->set_border(_3D_SINGLE, 3);
    f->append_control(l);
    f->draw();
    // A border 3 wide covers rows 50 to 52, so row 52 is its innermost line and the first to show
    // a border that has become narrower.
    EXPECT_EQ(*screen_addr(75, 52), 29);
    l->set_border(_3D_SINGLE, 1);
    l->draw();
    EXPECT_EQ(*screen_addr(75, 50), 29);
    EXPECT_EQ(*screen_addr(75, 52), 41) << "the old wider border took the face colour";
    EXPECT_EQ(l->get_border_width(), 1);
    l->set_border_required(CONTROL::BORDER_NEVER);
    // Type and width read as 0 although set_border() last gave a width of 1: the requirement
    // overrides the stored border.
    EXPECT_EQ(l->get_border_type(), 0);
    EXPECT_EQ(l->get_border_width(), 0);
    l->draw();
    EXPECT_EQ(*screen_addr(75, 50), 41) << "a border no longer wanted is erased";
    delete f;
}

TEST_F(ControlTest, FollowingTheParentByAttributes) {
    FRAME *f = new FRAME("f", 0, 0, 99, 99, 40);
    LEAF *keep = new LEAF("keep", 10, 10, 20, 20);  // defaults: size and place from the top-left corner
    LEAF *half = new LEAF("half", 10, 10, 49, 20);
    f->append_control(keep);
    f->append_control(half);
    // The default relations must be cleared first, because defining a side that already has one is
    // fatal, as the conflict check below shows.
    half->reset_resize_attributes();
    half->set_resize_attribute(make_resize_attribute(RA_X1, RA_REF_X1));
    half->set_resize_attribute(make_resize_attribute(RA_Y1, RA_REF_Y1));
    half->set_resize_attribute(make_resize_attribute(RA_X2, RA_REF_FX2));
    half->set_resize_attribute(make_resize_attribute(RA_Y2, RA_REF_Y2));
    // The fraction is taken over the frame's width in pixels: 49 / 100 = 0.49.
    EXPECT_FLOAT_EQ(half->get_fx2(), 0.49f);
    // The frame grows from 100 to 200 wide and moves down 5.
    f->place_control(0, 5, 100, 5);
    // The arguments of place_control() are offsets for x1, y1, x2 and y2: 99 + 100 = 199, and both
    // y values move by 5, which takes keep's top from 10 to 15.
    EXPECT_EQ(f->get_x2(), 199);
    EXPECT_EQ(keep->get_x1(), 10);
    EXPECT_EQ(keep->get_x2(), 20);
    EXPECT_EQ(keep->get_y1(), 15);
    EXPECT_EQ(half->get_x2(), 98) << "x2 at its fraction of the new width: 0 + round(200 * 0.49)";
    // x1 refers to the frame's x1, which did not move, so only the right side of this control
    // stretches.
    EXPECT_EQ(half->get_x1(), 10);

    // The four relations set above are still in force, so tying x1 to another side is refused.
    EXPECT_EXIT(half->set_resize_attribute(make_resize_attribute(RA_X1, RA_REF_X2)), ::testing::ExitedWithCode(1),
                "conflict: relationship of x1 already defined as relative to x1");
    LEAF *open = new LEAF("open", 1, 1, 2, 2);
    f->append_control(open);
    // Clearing without setting anything anew leaves the four sides undefined; the first layout
    // then stops at x1 and names the control.
    open->reset_resize_attributes();
    EXPECT_EXIT(open->resize_control_parent_relative(1, 1, 1, 1), ::testing::ExitedWithCode(1),
                "control 'open' has unresolved relationship of x1");
    delete f;
}

TEST_F(ControlTest, FrameRelativeLayoutRectangle) {
    FRAME *f = new FRAME("f", 100, 50, 299, 149, 40);
    LEAF *l = new LEAF("l", 10, 10, 59, 29);  // laid out for a frame at (0, 0)-(199, 99)
    // The control moves by the distance between the two rectangles' corners, 100 across and 50
    // down: 10 becomes 110, 10 becomes 60 and 59 becomes 159. Both rectangles are 200 x 100, so
    // the size stays.
    f->append_control(l, 0, 0, 199, 99);
    EXPECT_EQ(l->get_x1(), 110);
    EXPECT_EQ(l->get_y1(), 60);
    EXPECT_EQ(l->get_x2(), 159);
    EXPECT_TRUE(l->is_frame_relative());
    delete f;
}

TEST_F(ControlTest, ZoneOnlyForClassesWithTheirOwnInit) {
    FRAME *f = new FRAME("f", 0, 0, 200, 200, 40);
    ZONED *z = new ZONED("z", 10, 10, 50, 50);
    LEAF *plain = new LEAF("plain", 60, 10, 100, 50);
    f->append_control(z);
    f->append_control(plain);
    f->draw();
    EXPECT_EQ(z->inits, 1);
    ASSERT_NE(z->get_zone(), nullptr);
    // The zone calls its handlers on this context, so it must be the control itself, seen as its
    // TASK base.
    EXPECT_EQ(z->get_zone()->get_context(), static_cast<TASK *>(z));
    // It is the first entry in the frame's zone list, because the plain control adds none.
    EXPECT_EQ(f->get_zone_arr()->find_zone(z->get_zone()), 0);
    EXPECT_EQ(plain->get_zone(), nullptr);
    f->draw();
    EXPECT_EQ(z->inits, 1) << "initialised once";
    // Erasing a control drops its zone; the next draw does not make one.
    z->erase();
    EXPECT_EQ(z->get_zone(), nullptr);
    EXPECT_EQ(f->get_zone_arr()->get_cnt(), 0);
    // Drawing the control by itself does not undo erase(): it stays without a zone and so takes no
    // more presses.
    z->draw();
    EXPECT_EQ(z->get_zone(), nullptr);
    delete f;
}

TEST_F(ControlTest, RemovingAChildDestroysItsZone) {
    FRAME *f = new FRAME("f", 0, 0, 200, 200, 40);
    ZONED *z = new ZONED("z", 10, 10, 50, 50);
    f->append_control(z);
    f->draw();
    ZONE *zone = z->get_zone();
    // The handle is saved while the zone still exists; after the purge the pointer must not be
    // used, but a handle can still be looked up and gives null.
    int32_t h = zone->get_handle();
    delete z;  // leaves its frame
    EXPECT_EQ(f->get_child_count(), 0);
    EXPECT_EQ(f->get_zone_arr()->get_cnt(), 0);
    ZONE::purge_destroyed_zones();
    EXPECT_EQ(handle_to_zone(h), nullptr);
    delete f;
}

TEST_F(ControlTest, DefaultColourStack) {
    EXPECT_EQ(get_default_colour_indx(), 0);
    // Index 0 is the base entry, so seven pushes fill indices 1 to 7, and an eighth is fatal. The
    // marks 101 to 107 tell the levels apart.
    for (int i = 1; i <= 7; i++) {
        push_default_colour();
        default_colour_top()->colour[COLOUR_PROPERTIES::FACE] = 100 + i;
    }
    EXPECT_EQ(get_default_colour()[COLOUR_PROPERTIES::FACE], 107);
    EXPECT_EXIT(push_default_colour(), ::testing::ExitedWithCode(1), "stack overflow");
    // The failed push ran in a child process, so the top here is still level 7 and the pop
    // uncovers level 6.
    EXPECT_EQ(pop_default_colour()[COLOUR_PROPERTIES::FACE], 106) << "pop returns the new top";
    // Only the top entry goes back to the defaults; the index stays at 6, so six more pops are
    // needed to reach 0.
    reset_default_colour();
    EXPECT_EQ(get_default_colour()[COLOUR_PROPERTIES::FACE], 26);
    for (int i = 0; i < 6; i++)
        pop_default_colour();
    EXPECT_EQ(get_default_colour_indx(), 0);
    EXPECT_EXIT(pop_default_colour(), ::testing::ExitedWithCode(1), "stack underflow");
}

TEST_F(ControlTest, FatalMisuse) {
    EXPECT_EXIT(LEAF("", 0, 0, 1, 1), ::testing::ExitedWithCode(1), "invalid control name");
    // Has no coordinates, parent or zone, so the checks below can reach the fatal exit for each
    // missing part.
    struct NOCOORD : public CONTROL {
        NOCOORD() : CONTROL("n", CT_BUTTON) {}
        void draw_control() override {}
        void *get_derived_object() override { return this; }
    } n;
    EXPECT_EXIT(n.get_x1(), ::testing::ExitedWithCode(1), "invalid co-ordinate");
    // The short form sets only the first corner; x2 still counts as unset, as the next exit shows.
    n.set_coord(1, 2);
    EXPECT_EQ(n.get_y1(), 2);
    EXPECT_EXIT(n.get_x2(), ::testing::ExitedWithCode(1), "invalid co-ordinate");
    EXPECT_EXIT(n.move(1, 1), ::testing::ExitedWithCode(1), "wrong type of control");
    EXPECT_EXIT(n.draw(), ::testing::ExitedWithCode(1), "parent of control is not valid");
    EXPECT_EXIT(n.init_control(), ::testing::ExitedWithCode(1), "should never get here");
    EXPECT_EQ(n.validate_control_object(), 0);
    ZONE *z = new ZONE();
    n.set_zone(z);
    // A second set_zone() is fatal even with the same zone; clear_zone() must come in between.
    EXPECT_EXIT(n.set_zone(z), ::testing::ExitedWithCode(1), "zone already set");
    // The control lets go of the zone before it is destroyed, so it keeps no pointer to it.
    n.clear_zone();
    z->destroy_zone();
    FRAME f1("f1", 0, 0, 1, 1, 3), f2("f2", 0, 0, 1, 1, 3);
    n.set_parent_control(&f1);
    EXPECT_EXIT(n.set_parent_control(&f2), ::testing::ExitedWithCode(1), "control already has parent");
    // Changing parents goes through null. It also matters at the end of the test: the frames are
    // declared after n and so are destroyed before it.
    n.set_parent_control(nullptr);
    DUMMY_CONTROL d;
    EXPECT_STREQ(d.get_name(), "invalid_control");
    EXPECT_EQ(d.get_control_type(), -1);
    EXPECT_EQ(d.get_derived_object(), nullptr);
}

}  // namespace
