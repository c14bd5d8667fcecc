// The real program under a private X server at depth 8 and 24, driven with
// real input: a glue point added at the apex of a symmetric arch, where no
// piece of the flattened curve's boxes holds the point, a line drawn from
// it, the curve moved in edit mode with the line's end following, and the
// drawing saved and loaded into a new window showing the same picture.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "editor/session_x_support.h"

using namespace startup;
using namespace session_x;

namespace {

const int white = 15;     // lines and curves of the default property
const int glue_mark = 5;  // glue points made in the glue mode
enum { DRAW_CURVE = 4 };

class CurveGlueSession : public Session {
  protected:
    // A new curve: the left press gives its start, the middle press its end,
    // and the pointer at the confirm both control points.
    void new_curve(Point start, Point end, Point control) {
        wait_turn();
        in_.move(start.x, start.y);
        in_.press(1);
        in_.pause_ms(30);
        in_.move(end.x, end.y);
        in_.press(2);
        in_.pause_ms(30);
        in_.drag_to(control.x, control.y, 6);
        in_.pause_ms(50);
        in_.press(3);
        in_.pause_ms(30);
        in_.release(3);
        in_.release(2);
        in_.release(1);
        last_ = std::chrono::steady_clock::now();
        in_.move(picture().x1 + 10, picture().y2 - 10);
    }
};

TEST_P(CurveGlueSession, AGluePointAtTheApexOfAnArchHoldsALineThroughAMoveASaveAndALoad) {
    Box pic = open_draw_window();
    int mx = pic.x1 + 60, my = pic.y1 + 40;  // where the window menu is opened
    // The arch from (100, 300) to (300, 300) with both control points at
    // (200, 200) passes through (200, 200) at t = 0.5.
    Point start{pic.x1 + 100, pic.y1 + 300}, end{pic.x1 + 300, pic.y1 + 300}, apex{pic.x1 + 200, pic.y1 + 200};
    Point far{pic.x1 + 420, pic.y1 + 120};

    window_command(mx, my, MENU_DRAW, DRAW_CURVE, DRAW_ROWS);
    ASSERT_FALSE(HasFatalFailure());
    Dump before = dump();
    new_curve(start, end, apex);
    Dump arch = settled(before, pic);
    ASSERT_TRUE(colour_near(arch, apex, white, 1)) << "the arch shows through its apex";

    window_command(mx, my, MENU_OBJECT, OBJECT_ADD_GLUE_POINT, OBJECT_ROWS);
    ASSERT_FALSE(HasFatalFailure());
    confirmed_drag(apex, apex);
    Dump glued = settled(arch, pic);
    EXPECT_TRUE(colour_near(glued, apex, glue_mark, 3)) << "a glue point at the apex";

    window_command(mx, my, MENU_DRAW, DRAW_LINE, DRAW_ROWS);
    ASSERT_FALSE(HasFatalFailure());
    before = dump();
    confirmed_drag(apex, far);
    Dump drawn = settled(before, pic);
    Point mid{(apex.x + far.x) / 2, (apex.y + far.y) / 2};
    EXPECT_TRUE(colour_near(drawn, mid, white, 2)) << "the line shows";

    // Edit mode: a press on the arch a quarter of the way along moves it
    // whole, and the glue point and the line's end go with it.
    window_command(mx, my, MENU_OBJECT, OBJECT_EDIT, OBJECT_ROWS);
    ASSERT_FALSE(HasFatalFailure());
    const int dx = 40, dy = 30;
    Point quarter{pic.x1 + 169, pic.y1 + 225};  // the curve's point at t = 0.25, (168.75, 225)
    confirmed_drag(quarter, {quarter.x + dx, quarter.y + dy});
    Dump moved = settled(drawn, pic);
    Point apex2{apex.x + dx, apex.y + dy};
    EXPECT_TRUE(colour_near(moved, apex2, glue_mark, 3)) << "the glue point moved with the apex";
    EXPECT_FALSE(colour_near(moved, apex, glue_mark, 3)) << "nothing left at the old apex";
    EXPECT_TRUE(colour_near(moved, {(apex2.x + far.x) / 2, (apex2.y + far.y) / 2}, white, 2))
        << "the line runs from the new apex";
    EXPECT_FALSE(colour_near(moved, mid, white, 1)) << "nothing left of the line's old course";
    EXPECT_TRUE(colour_near(moved, far, white, 1)) << "the line's other end stays";
    EXPECT_TRUE(colour_near(moved, {start.x + dx, start.y + dy}, white, 1)) << "the arch moved";

    // Saved, the window closed, the file loaded into a new window: the
    // same picture.
    file_command(mx, my, FILE_SAVE, "arch.vlm");
    ASSERT_FALSE(HasFatalFailure());
    for (int waited = 0; waited < 5000 && !exists(inst_.work + "/arch.vlm"); waited += 50)
        in_.pause_ms(50);
    ASSERT_TRUE(exists(inst_.work + "/arch.vlm")) << inst_.err_log();
    in_.move(pic.x1 + 10, pic.y2 - 10);
    Dump saved = settled(moved, {pic.x1, pic.y1, pic.x1 + 1, pic.y1 + 1});
    Box m = open_window_menu(mx, my);
    ASSERT_FALSE(m.empty());
    click_at(m.x1 + 20, row_y(m, MENU_CLOSE, WINDOW_MENU_ROWS));
    in_.move(pic.x1 + 10, pic.y2 - 10);
    dump();
    open_draw_window();
    Dump empty = dump();
    file_command(mx, my, FILE_LOAD, "arch.vlm");
    ASSERT_FALSE(HasFatalFailure());
    in_.move(pic.x1 + 10, pic.y2 - 10);
    Dump loaded = settled(empty, pic);
    EXPECT_EQ(count_differing(saved, loaded, pic), 0) << "the loaded drawing shows as it was saved";
    EXPECT_TRUE(colour_near(loaded, apex2, glue_mark, 3)) << "the glue point after the reload";
    EXPECT_EQ(inst_.err_log().find("func '"), std::string::npos) << inst_.err_log();
}

INSTANTIATE_TEST_SUITE_P(Depths, CurveGlueSession, ::testing::Values(8, 24), depth_name);

}  // namespace
