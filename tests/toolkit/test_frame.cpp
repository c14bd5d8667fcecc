// Control frames, the frame stack and overlapping frames on a memory
// screen (no X): children, zones, focus, raising, moving and resizing with
// the pixels beneath the frames restored exactly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "raster/block.h"
#include "raster/box.h"
#include "raster/clip.h"
#include "raster/screen.h"
#include "toolkit/control_frame.h"
#include "toolkit/toolkit_hooks.h"

namespace {

// Exercises control frames and their stack on a 400 by 300 memory screen, judging most results by
// pixels. BOX and FRAME are small subclasses that write to the shared log_ when they are pressed,
// receive a key or are initialised, so a test can read the order of events there. Mouse and key
// input is made by hand: a MOUSE record gets its zone, is set as the current event and is then
// invoked. Drawing a frame puts it on the stack; deleting it restores what lay beneath. TearDown
// deletes the frames still on the stack, so a test must delete undrawn ones itself.
const int W = 400, H = 300;

// A background that every restore must bring back exactly.
unsigned char background(int x, int y) { return (unsigned char)(100 + ((x * 7 + y * 13) % 50)); }

// The values run from 100 to 149, apart from the faces used here (5 to 7 and 26 to 32), so a face
// left behind cannot pass for background. A step of one pixel changes the value by 7 or 13 modulo
// 50, so an image put back one pixel off is noticed as well.
void paint_background() {
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
            *screen_addr(x, y) = background(x, y);
}

// Pixels of the screen that differ from the background inside or outside a
// set of rectangles.
int changed_outside(const std::vector<std::vector<int>> &rects) {
    // Each rectangle is x1, y1, x2, y2 with both ends included. With an empty list the whole
    // screen is compared, which is how the tests check that everything was restored.
    int n = 0;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            bool in = false;
            for (auto &r : rects)
                in = in || (x >= r[0] && x <= r[2] && y >= r[1] && y <= r[3]);
            if (!in && *screen_addr(x, y) != background(x, y))
                n++;
        }
    return n;
}

// Reads row by row, both ends included. Pixels off the screen count as 0, so the size is fixed by
// the rectangle and pixel (x, y) within it is at y * width + x.
std::vector<unsigned char> grab(int x1, int y1, int x2, int y2) {
    std::vector<unsigned char> v;
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++)
            v.push_back(x >= 0 && x < W && y >= 0 && y < H ? *screen_addr(x, y) : 0);
    return v;
}

// Shared by all tests in the program, so SetUp clears it.
std::vector<std::string> log_;

// A leaf control with a zone; its face fill shows where it is.
class BOX : public CONTROL {
  public:
    BOX(const char *name, int x1, int y1, int x2, int y2, int face) : CONTROL(name, CT_BUTTON) {
        set_coord(x1, y1, x2, y2);
        colours[COLOUR_PROPERTIES::FACE] = face;
        set_border_required(BORDER_ALWAYS);
    }
    void draw_control() override {}
    void *get_derived_object() override { return this; }
    void init_control() override {
        // The task is a member function of BOX, called on this control, so the log names the box
        // that was hit.
        zone->set_obj_left_button_pressed(task_func(&BOX::pressed));
        // The pointer hooks are set to TASK::dummy_func because a drawn mouse pointer would upset
        // the pixel comparisons.
        zone->set_obj_draw_mouse_ptr(&TASK::dummy_func);
        zone->set_obj_erase_mouse_ptr(&TASK::dummy_func);
    }
    void pressed(MOUSE *, MOUSE *) { log_.push_back(std::string("press:") + get_name()); }
    void key(MOUSE *m, MOUSE *) {
        // The box that is named comes from the zone's parameter, not from this. The cast holds
        // because the test gives set_text_focus2 a BOX pointer as the parameter.
        ZONE *z = ZONE::get_launch_zone();
        log_.push_back(std::string("key:") + ((BOX *)z->get_char_received_param())->get_name() + ":" +
                       std::to_string(m->key));
    }
};

// A base or nested frame with a plain single border.
class FRAME : public CONTROL_FRAME {
  public:
    // The children are optional and go straight to the base class, in order; a later one lies over
    // an earlier one.
    FRAME(const char *name, int x1, int y1, int x2, int y2, int face, int style = _3D_SINGLE, CONTROL *a = nullptr,
          CONTROL *b = nullptr)
        : CONTROL_FRAME(name, CT_CONTROL_FRAME, a, b) {
        set_coord(x1, y1, x2, y2);
        colours[COLOUR_PROPERTIES::FACE] = face;
        // The border is 2 pixels wide, a width that the border comparison in one of the tests
        // relies on.
        set_border((_3D_TYPE_ENUM)style, 2);
    }
    void init_control_frame() override { log_.push_back(std::string("init:") + get_name()); }
};

class FrameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The screen has to exist before anything is painted, since paint_background writes
        // through screen_addr.
        init_memory_screen(W, H);
        reset_clip_region();
        paint_background();
        log_.clear();
    }
    void TearDown() override {
        // The count is read again on each turn, because deleting a drawn frame takes it off the
        // stack. Working from the top means that no remaining frame has to be raised first.
        while (CONTROL_FRAME::get_count() > 0)
            delete CONTROL_FRAME::get_control_frame(CONTROL_FRAME::get_count() - 1);
        ZONE::purge_destroyed_zones();
        // The hooks are global, so those set by one test would otherwise act in the next.
        toolkit_hooks = TOOLKIT_HOOKS{};
    }
    // A left press delivered to the zone under (x, y), as the pump does it.
    void press(int x, int y) {
        // Static storage keeps the address given to set_current_event valid after this function
        // returns.
        static MOUSE m, prev;
        m = MOUSE{};
        m.x = x;
        m.y = y;
        m.left = 1;
        set_mouse_zone(&m, ZONE::get_zone(x, y));
        // The previous state equals the current one, so the press carries no movement.
        prev = m;
        ZONE::set_current_event(ZE_LEFT_BUTTON_PRESSED, &m);
        ZONE::invoke_func(&m, &prev);
    }
};

TEST_F(FrameTest, ChildrenGivenToTheConstructor) {
    FRAME *f = new FRAME("f", 10, 10, 100, 100, 26, _3D_SINGLE, new BOX("a", 20, 20, 30, 30, 5),
                         new BOX("b", 40, 40, 50, 50, 6));
    EXPECT_EQ(f->get_child_count(), 2);
    EXPECT_EQ(f->get_control("b")->get_parent_control(), f);
    EXPECT_TRUE(f->get_child(0)->is_nested());
    EXPECT_EQ(f->find_control("c"), nullptr);
    delete f;
    // Only draw puts a frame on the stack, so the count is zero here although a frame was built
    // and deleted.
    EXPECT_EQ(CONTROL_FRAME::get_count(), 0) << "a frame never drawn never reached the stack";
}

TEST_F(FrameTest, ChildListLimits) {
    FRAME *f = new FRAME("f", 0, 0, 100, 100, 26);
    // These fill the frame to its limit of 100; the next control ends the program.
    for (int i = 0; i < 100; i++)
        f->append_control(new BOX(("c" + std::to_string(i)).c_str(), 0, 0, 1, 1, 5));
    EXPECT_EXIT(f->append_control(new BOX("extra", 0, 0, 1, 1, 5)), ::testing::ExitedWithCode(1),
                "too many controls in CONTROL_FRAME");
    FRAME *g = new FRAME("g", 0, 0, 100, 100, 26);
    g->append_control(new BOX("same", 0, 0, 1, 1, 5));
    // Each of these statements runs in a child process, so g still holds just one "same" for the
    // checks that follow.
    EXPECT_EXIT(g->append_control(new BOX("same", 0, 0, 1, 1, 5)), ::testing::ExitedWithCode(1),
                "cannot append control 'same', name is not unique");
    EXPECT_EXIT(g->insert_control(new BOX("same", 0, 0, 1, 1, 5)), ::testing::ExitedWithCode(1),
                "cannot insert control 'same', name is not unique");
    EXPECT_EXIT(g->append_control(g), ::testing::ExitedWithCode(1), "CONTROL_FRAME cannot hold itself");
    EXPECT_EXIT(g->get_control("none"), ::testing::ExitedWithCode(1), "could not find control 'none' in frame 'g'");
    EXPECT_EXIT(g->remove_control("none"), ::testing::ExitedWithCode(1),
                "cannot remove control, control 'none' not found in frame 'g'");
    delete f;
    delete g;
}

TEST_F(FrameTest, LocateControlSearchesTheWholeWindow) {
    FRAME *inner = new FRAME("inner", 20, 20, 80, 80, 26, _3D_NONE, new BOX("deep", 30, 30, 40, 40, 5));
    FRAME *outer = new FRAME("outer", 10, 10, 100, 100, 26, _3D_SINGLE, inner);
    // The search starts at the outermost parent and goes down from there, which is why inner can
    // find itself by name. find_control, in contrast, looks only at a frame's direct children.
    EXPECT_EQ(inner->locate_control("deep")->get_name(), std::string("deep"));
    EXPECT_EQ(inner->locate_control("inner"), inner);
    EXPECT_EQ(outer->find_control("deep"), nullptr);
    EXPECT_EQ(inner->get_ultimate_parent_control(), outer);
    delete outer;
}

TEST_F(FrameTest, LaterChildWinsTheOverlapAndLayersAreBuilt) {
    FRAME *f = new FRAME("f", 10, 10, 200, 200, 26, _3D_SINGLE, new BOX("a", 20, 20, 80, 80, 5),
                         new BOX("b", 50, 50, 120, 120, 6));
    f->draw();
    EXPECT_EQ(log_, (std::vector<std::string>{"init:f"}));
    ASSERT_NE(f->get_zone_arr(), nullptr);
    // (60, 60) lies in both boxes, which overlap from 50 to 80, and goes to b, the later child.
    // (30, 30) lies only in a and (110, 110) only in b.
    press(60, 60);
    press(30, 30);
    press(110, 110);
    EXPECT_EQ(log_, (std::vector<std::string>{"init:f", "press:b", "press:a", "press:b"}));
    // A higher layer number lies further up, and the count is the number of the topmost layer.
    EXPECT_EQ(ZONE_ARR::find_zone_layer(f->get_focus_zone_arr()), ZONE_ARR::get_zone_layer_cnt())
        << "the focus layer lies above the frame's own layer";
    EXPECT_LT(ZONE_ARR::find_zone_layer(f->get_zone_arr()), ZONE_ARR::find_zone_layer(f->get_focus_zone_arr()));
    delete f;
    EXPECT_EQ(changed_outside({}), 0) << "closing restores the screen";
}

TEST_F(FrameTest, FocusMovesWithClicksAndBordersFollow) {
    FRAME *win = new FRAME("win", 10, 10, 200, 150, 26, _3D_SINGLE, new BOX("ctl", 20, 20, 60, 60, 5));
    win->draw();
    EXPECT_TRUE(win->has_frame_focus());
    // (100, 10) is on the window's top edge. 63 marks the border of the frame with the focus, 29
    // that of a frame without it.
    EXPECT_EQ(*screen_addr(100, 10), 63) << "top border in the focus colour";
    FRAME *dlg = new FRAME("dlg", 100, 50, 300, 250, 27);
    dlg->draw();
    EXPECT_TRUE(dlg->has_frame_focus());
    EXPECT_EQ(*screen_addr(50, 10), 29) << "the window's border turned to the normal colours";
    EXPECT_EQ(*screen_addr(200, 50), 63);

    press(30, 30);  // on the window's control: raises the window only
    EXPECT_TRUE(log_.size() == 2 && log_[1] == "init:dlg") << "the first click does not reach the control";
    EXPECT_TRUE(win->has_frame_focus());
    EXPECT_EQ(*screen_addr(50, 10), 63);
    press(30, 30);
    EXPECT_EQ(log_.back(), "press:ctl") << "the next click does";

    // Closing the dialog below the window raises it first and restores it.
    delete dlg;
    EXPECT_TRUE(win->has_frame_focus());
    EXPECT_EQ(changed_outside({{10, 10, 200, 150}}), 0);
    delete win;
    EXPECT_EQ(changed_outside({}), 0);
}

TEST_F(FrameTest, ClosingTheTopDialogGivesTheFocusBack) {
    FRAME *win = new FRAME("win", 10, 10, 200, 150, 26);
    win->draw();
    // Taken while the window has the focus, so the later comparison also demands that its border
    // gets the focus colour back.
    auto look = grab(10, 10, 200, 150);
    FRAME *dlg = new FRAME("dlg", 100, 50, 300, 250, 27);
    dlg->draw();
    delete dlg;
    EXPECT_TRUE(win->has_frame_focus());
    EXPECT_EQ(grab(10, 10, 200, 150), look) << "the window shows as before, focus border included";
    EXPECT_EQ(changed_outside({{10, 10, 200, 150}}), 0);
    delete win;
}

TEST_F(FrameTest, FindControlFrameCountsFromTheTop) {
    FRAME *a = new FRAME("x", 0, 0, 10, 10, 26);
    FRAME *b = new FRAME("y", 20, 0, 30, 10, 26);
    FRAME *c = new FRAME("x", 40, 0, 50, 10, 26);
    FRAME *d = new FRAME("x", 60, 0, 70, 10, 26);
    for (FRAME *f : {a, b, c, d})
        f->draw();
    EXPECT_EQ(CONTROL_FRAME::get_count(), 4);
    // The second argument counts matches, not frames: 1 is the topmost "x", and "y" is passed over
    // on the way down to a. 0 matches nothing.
    EXPECT_EQ(CONTROL_FRAME::find_control_frame("x", 1), d);
    EXPECT_EQ(CONTROL_FRAME::find_control_frame("x", 2), c);
    EXPECT_EQ(CONTROL_FRAME::find_control_frame("x", 3), a);
    EXPECT_EQ(CONTROL_FRAME::find_control_frame("x", 4), nullptr);
    EXPECT_EQ(CONTROL_FRAME::find_control_frame("x", 0), nullptr);
    // This index runs from the bottom and starts at 0, so 1 is the second frame drawn, and 4 is
    // out of range with four frames.
    EXPECT_EQ(CONTROL_FRAME::get_control_frame(1), b);
    EXPECT_EXIT(CONTROL_FRAME::get_control_frame(4), ::testing::ExitedWithCode(1), "invalid indx=4");
}

TEST_F(FrameTest, RaisingExchangesSavedImagesAndClosingRestoresExactly) {
    FRAME *a = new FRAME("A", 20, 20, 180, 140, 30);
    FRAME *b = new FRAME("B", 100, 60, 260, 200, 31);
    FRAME *c = new FRAME("C", 60, 100, 220, 260, 32);
    a->draw();
    b->draw();
    c->draw();
    auto b_look = grab(100, 60, 260, 200);
    (void)b_look;

    a->frame_to_top();
    EXPECT_TRUE(a->has_frame_focus());
    // (150, 120) lies in all three frames, so it shows which one is on top. (240, 180) lies in B
    // alone and must not change.
    EXPECT_EQ(*screen_addr(150, 120), 30) << "A is drawn over B and C";
    EXPECT_EQ(*screen_addr(240, 180), 31) << "B outside A unchanged";
    JSECT_RECT *exposed = a->get_exposed();
    // Nothing covers the top frame, so its visible part is a single rectangle. The list belongs to
    // the caller, who deletes it.
    EXPECT_EQ(exposed->get_cnt(), 1);
    delete exposed;

    // Closing A shows exactly what B and C showed beneath it.
    delete a;
    // (120, 70) was under A and is in B, but above C's top edge at 100. (30, 30) was in A alone,
    // so the background returns.
    EXPECT_EQ(*screen_addr(150, 120), 32) << "C lay over B there";
    EXPECT_EQ(*screen_addr(120, 70), 31);
    EXPECT_EQ(*screen_addr(30, 30), background(30, 30));
    EXPECT_EQ(changed_outside({{100, 60, 260, 200}, {60, 100, 220, 260}}), 0);
    delete c;
    delete b;
    EXPECT_EQ(changed_outside({}), 0);
}

TEST_F(FrameTest, RaiseWithoutOverlapOnlyChangesBorders) {
    FRAME *a = new FRAME("A", 10, 10, 100, 100, 30);
    FRAME *b = new FRAME("B", 200, 10, 300, 100, 31);
    a->draw();
    b->draw();
    auto before = grab(10, 10, 100, 100);
    // b was drawn last and holds the focus, so raising a has to repaint a's border even though
    // nothing covers it.
    a->frame_to_top();
    auto after = grab(10, 10, 100, 100);
    int diff_inner = 0, diff_border = 0;
    for (int y = 0; y <= 90; y++)
        for (int x = 0; x <= 90; x++) {
            // The frame is 91 pixels wide and high, so offsets 0, 1, 89 and 90 are its border of 2
            // pixels.
            bool border = x < 2 || y < 2 || x > 88 || y > 88;
            if (before[(size_t)(y * 91 + x)] != after[(size_t)(y * 91 + x)])
                (border ? diff_border : diff_inner)++;
        }
    EXPECT_EQ(diff_inner, 0);
    EXPECT_GT(diff_border, 0);
}

TEST_F(FrameTest, MovingKeepsTheScreenBeneathAndComesBackFromOffScreen) {
    FRAME *f = new FRAME("f", 50, 40, 150, 120, 30, _3D_SINGLE, new BOX("k", 60, 50, 90, 80, 7));
    f->draw();
    auto look = grab(50, 40, 150, 120);
    struct {
        int dx, dy;
    } steps[] = {{5, 0}, {0, 7}, {-20, -3}, {30, 25}, {-100, 0}, {-40, -60}, {150, 80}, {-45, -52}};
    for (auto &s : steps) {
        SCOPED_TRACE(std::to_string(s.dx) + "," + std::to_string(s.dy));
        f->move(s.dx, s.dy);
        int x1 = f->get_x1(), y1 = f->get_y1(), x2 = f->get_x2(), y2 = f->get_y2();
        EXPECT_EQ(changed_outside({{x1, y1, x2, y2}}), 0);
        // The look is compared only where the frame is wholly on the screen, since grab gives 0
        // for pixels outside it.
        if (x1 >= 0 && y1 >= 0 && x2 < W && y2 < H) {
            EXPECT_EQ(grab(x1, y1, x2, y2), look) << "the frame shows whole after coming back";
        }
    }
    // The horizontal steps add up to -20, so the child moves along with its frame from 60 to 40.
    EXPECT_EQ(f->get_control("k")->get_x1(), 60 + 5 - 20 + 30 - 100 - 40 + 150 - 45);
    f->release_image();
    delete f;
    EXPECT_EQ(changed_outside({}), 0);
}

TEST_F(FrameTest, MoveDragThroughItsZones) {
    FRAME *f = new FRAME("f", 50, 40, 200, 160, 30, _3D_ACTIVE);
    f->draw();
    ZONE *ring = f->get_active_border_zone(5);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ZONE::get_zone(52, 100), ring) << "the border band outside the corners moves";
    EXPECT_EQ(ZONE::get_zone(51, 41), f->get_active_border_zone(1)) << "corner";
    EXPECT_EQ(ZONE::get_zone(100, 100), f->get_active_border_zone(0)) << "inner area";
    press(52, 100);
    ASSERT_NE(f->get_drag_zone_arr(), nullptr);
    EXPECT_EQ(ZONE_ARR::find_zone_layer(f->get_drag_zone_arr()), ZONE_ARR::get_zone_layer_cnt());
    // The point is far outside the frame, so only a zone that covers the screen can be found
    // there. Without one, a fast pointer would leave the frame in the middle of a drag.
    ZONE *drag = ZONE::get_zone(390, 290);
    ASSERT_NE(drag, nullptr) << "the drag zone covers the whole screen";
    MOUSE prev{}, cur{};
    // The zone is set before prev is copied to cur, so both records refer to the drag zone.
    set_mouse_zone(&prev, drag);
    prev.x = 52;
    prev.y = 100;
    cur = prev;
    cur.x = 82;
    cur.y = 110;
    ZONE::set_current_event(ZE_MOUSE_MOVED, &cur);
    ZONE::invoke_func(&cur, &prev);
    // The pointer went 30 right and 10 down, and the frame follows by the difference: 50 becomes
    // 80 and 40 becomes 50.
    EXPECT_EQ(f->get_x1(), 80);
    EXPECT_EQ(f->get_y1(), 50);
    EXPECT_EQ(ZONE::get_zone(82, 110), drag);
    ZONE::set_current_event(ZE_LEFT_BUTTON_RELEASED, &cur);
    ZONE::invoke_func(&cur, &prev);
    EXPECT_EQ(f->get_drag_zone_arr(), nullptr);
    // Releasing the button removes the drag zone while cur still refers to it, so cur is given the
    // placeholder instead of a zone that is going away.
    EXPECT_EQ(get_mouse_zone(&cur), &ZONE::placeholder_zone) << "the released drag zone is out of the turn";
    EXPECT_EQ(ZONE::get_zone(82, 110), f->get_active_border_zone(5));
    EXPECT_EQ(changed_outside({{80, 50, 230, 170}}), 0);
    delete f;
    EXPECT_EQ(changed_outside({}), 0);
}

TEST_F(FrameTest, ResizeKeepsLimitsAndTheScreenBeneath) {
    FRAME *f = new FRAME("f", 50, 40, 299, 160, 30, _3D_ACTIVE, new BOX("k", 60, 50, 90, 80, 7));
    f->set_min_width(200);
    f->set_max_height(150);
    f->draw();
    // The resize is started directly, without a press on the corner, so the null mouse records
    // must be acceptable here.
    f->activate_resize_frame_BR(nullptr, nullptr);
    MOUSE prev{}, cur{};
    prev.x = 299;
    prev.y = 160;
    cur = prev;
    cur.x = 199;  // width 150 asked for
    f->mouse_moved_while_resize_frame_active(&cur, &prev);
    // The pointer asks for 199 - 50 + 1 = 150, below the minimum of 200, so the right edge stops
    // at 50 + 200 - 1 = 249.
    EXPECT_EQ(f->get_x2() - f->get_x1() + 1, 200) << "the minimum width holds";
    EXPECT_EQ(cur.x, 249) << "the pointer is put back at the frame's edge";
    EXPECT_EQ(changed_outside({{50, 40, 249, 160}}), 0);

    // The corrected pointer becomes the previous one, so the next step counts from the real edge:
    // 280 - 249 = 31 moves x2 from 249 to 280.
    prev = cur;
    cur.y = 260;  // height 221 asked for
    cur.x = 280;
    f->mouse_moved_while_resize_frame_active(&cur, &prev);
    // The maximum height holds the bottom edge at 40 + 150 - 1 = 189, while the width follows the
    // pointer freely.
    EXPECT_EQ(f->get_y2() - f->get_y1() + 1, 150);
    EXPECT_EQ(f->get_x2(), 280);
    EXPECT_EQ(cur.y, 189);
    // The saved image has to match the new frame, 280 - 50 + 1 = 231 wide and 150 high, or closing
    // could not restore the whole area beneath.
    EXPECT_EQ(blk_xlen(f->get_saved_image()), 231);
    EXPECT_EQ(blk_ylen(f->get_saved_image()), 150);
    EXPECT_EQ(f->get_active_border_zone(4)->x2, 280) << "the corner zones follow";
    EXPECT_EQ(f->get_control("k")->get_x1(), 60) << "children keep their place by their attributes";

    // The top-left corner, inward and then outward past the start.
    f->activate_resize_frame_TL(nullptr, nullptr);
    prev.x = 50;
    prev.y = 40;
    cur = prev;
    cur.x = 70;
    cur.y = 45;
    f->mouse_moved_while_resize_frame_active(&cur, &prev);
    prev = cur;
    cur.x = 20;
    // Up to y = 10 the height would be 180, above the maximum of 150. So only x1 is compared with
    // the pointer, and the background check reads the frame's own coordinates.
    cur.y = 10;
    f->mouse_moved_while_resize_frame_active(&cur, &prev);
    EXPECT_EQ(f->get_x1(), 20);
    EXPECT_EQ(changed_outside({{f->get_x1(), f->get_y1(), f->get_x2(), f->get_y2()}}), 0);
    f->deactivate_resize_frame(nullptr, nullptr);
    delete f;
    EXPECT_EQ(changed_outside({}), 0);
}

TEST_F(FrameTest, TextFocusRoutesKeysFromEveryZoneOfTheWindow) {
    BOX *a = new BOX("a", 20, 20, 60, 60, 5);
    BOX *b = new BOX("b", 80, 20, 120, 60, 6);
    FRAME *inner = new FRAME("inner", 130, 20, 190, 80, 26, _3D_NONE, new BOX("c", 140, 30, 150, 40, 7));
    FRAME *f = new FRAME("f", 10, 10, 200, 150, 26, _3D_SINGLE, a, b);
    f->append_control(inner);
    f->draw();
    f->set_text_focus2(task_func(&BOX::key), static_cast<void *>(b));
    // At y = 35 these points lie in a, in b and in c of the nested frame. Whichever zone is under
    // the pointer, the key must go to b.
    for (int x : {30, 100, 145}) {
        MOUSE m{};
        m.x = x;
        m.y = 35;
        m.key = 'q';
        set_mouse_zone(&m, ZONE::get_zone(x, 35));
        ZONE::set_current_event(ZE_CHAR_RECEIVED, &m);
        ZONE::invoke_func(&m, &m);
    }
    // Only the last three entries count, since drawing has already logged the frames'
    // initialisation. 113 is the code of 'q'.
    std::vector<std::string> keys(log_.end() - 3, log_.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"key:b:113", "key:b:113", "key:b:113"}));
    delete f;
}

// A made-up address that serves only as a non-null marker. The hooks ignore their DWIN argument,
// and nothing may read through it.
DWIN *const kDwin = reinterpret_cast<DWIN *>(0x1000);
int bg_switch = 1;
std::vector<int> bg_seen;
// The frame's name alone decides: only one called "dwin" counts as a drawing window here, and the
// others get null.
DWIN *hook_get_dwin(CONTROL_FRAME *f) { return strcmp(f->get_name(), "dwin") == 0 ? kDwin : nullptr; }
int hook_get_bg(DWIN *) { return bg_switch; }
void hook_set_bg(DWIN *, int on) { bg_switch = on; }

// Notes the switch right after each drawing, so bg_seen tells in which state each frame was
// painted.
class WATCH_FRAME : public FRAME {
  public:
    using FRAME::FRAME;
    void draw_control() override {
        CONTROL_FRAME::draw_control();
        bg_seen.push_back(bg_switch);
    }
};

TEST_F(FrameTest, RefreshScreenPaintsDrawingWindowsAtOnce) {
    toolkit_hooks.get_dwin = hook_get_dwin;
    toolkit_hooks.get_background_redraw = hook_get_bg;
    toolkit_hooks.set_background_redraw = hook_set_bg;
    WATCH_FRAME *d = new WATCH_FRAME("dwin", 10, 10, 100, 100, 30);
    WATCH_FRAME *o = new WATCH_FRAME("other", 50, 50, 150, 150, 31);
    d->draw();
    o->draw();
    // The two draw calls above have been recorded too, so the list is emptied to hold only what
    // refresh_screen does.
    bg_seen.clear();
    bg_switch = 1;
    CONTROL_FRAME::refresh_screen();
    // The frames are painted from the bottom up: first "dwin" with the switch at 0, then "other"
    // with it back at 1.
    EXPECT_EQ(bg_seen, (std::vector<int>{0, 1})) << "off around the drawing window's draw only";
    EXPECT_EQ(bg_switch, 1) << "and restored";
    // The refresh clears to 0 and does not bring the painted background back, so changed_outside
    // is of no use in this test.
    EXPECT_EQ(*screen_addr(300, 250), 0) << "the bare screen is cleared";
    EXPECT_EQ(*screen_addr(120, 120), 31);
    EXPECT_EQ(*screen_addr(20, 20), 30);
}

TEST_F(FrameTest, CheckingCasts) {
    FRAME *f = new FRAME("f", 0, 0, 10, 10, 26);
    BOX *b = new BOX("b", 0, 0, 1, 1, 5);
    EXPECT_EQ(get_control_frame_control(static_cast<CONTROL *>(f)), f);
    // The pointer becomes a CONTROL pointer before it becomes void, because a void pointer carries
    // no type and has to be read back as the type it was made from.
    EXPECT_EQ(get_control_frame_control(static_cast<void *>(static_cast<CONTROL *>(f))), f);
    EXPECT_EXIT(get_control_frame_control(static_cast<CONTROL *>(b)), ::testing::ExitedWithCode(1),
                "invalid CONTROL_FRAME");
    EXPECT_EXIT(f->get_dwin(), ::testing::ExitedWithCode(1), "invalid call, object a DWIN");
    // Neither object was drawn or given to a parent, so TearDown would not find them on the stack.
    delete b;
    delete f;
}

}  // namespace
