// The real program under a private X server at depth 8 and 24, driven with
// real input: a glue point added to a rectangle in the glue mode, a line
// drawn from it, the rectangle moved in edit mode and the line's end going
// with it; the drawing saved, the window closed, the file loaded into a new
// window through the file selector, and the rectangle widened, which takes
// along only what is glued to it: the line's end follows again, and the
// exported records keep the line glued to the rectangle's glue point.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "editor/session_x_support.h"

using namespace startup;
using namespace session_x;

namespace {

const int white = 15;     // lines and rectangles of the default property
const int glue_mark = 5;  // glue points made in the glue mode

// Three quarters of the way from a to b, well away from a's neighbours.
Point along(Point a, Point b) { return {a.x + (b.x - a.x) * 3 / 4, a.y + (b.y - a.y) * 3 / 4}; }

// The id of the first "glue_point_id" record after `from` in an exported
// document; -1 when there is none.
long id_after(const std::string &text, size_t from) {
    size_t at = text.find("[glue_point_id ", from);
    return at == std::string::npos ? -1 : std::stol(text.substr(at + 15));
}

class GlueSession : public Session {
  protected:
    // The pixels of the picture that differ between two dumps.
    int picture_changes(const Dump &a, const Dump &b) {
        Box p = picture();
        int n = 0;
        for (int y = p.y1; y <= p.y2; y++)
            for (int x = p.x1; x <= p.x2; x++)
                n += a.at(x, y) != b.at(x, y);
        return n;
    }
    // Whether the line from the glue point to the far end shows, and the
    // glue point at its end, while the line from an old place is gone.
    void line_goes_from(const Dump &d, Point glue, Point old_glue, Point far, const char *when) {
        EXPECT_TRUE(colour_near(d, glue, glue_mark, 4)) << "the glue point " << when;
        EXPECT_FALSE(colour_near(d, old_glue, glue_mark, 4)) << "nothing left of the glue point " << when;
        EXPECT_TRUE(colour_near(d, along(glue, far), white, 2)) << "the line from the glue point " << when;
        EXPECT_FALSE(colour_near(d, along(old_glue, far), white, 2)) << "nothing left of the line " << when;
        EXPECT_TRUE(colour_near(d, far, white, 1)) << "the line's other end stays " << when;
    }
};

TEST_P(GlueSession, AGluedLineFollowsItsRectangleBeforeAndAfterSaveAndLoad) {
    Box pic = open_draw_window();
    int mx = pic.x1 + 100, my = pic.y1 + 40;  // where the window menu is opened
    Point a{pic.x1 + 200, pic.y1 + 150}, b{pic.x1 + 300, pic.y1 + 230};
    Point glue{b.x, (a.y + b.y) / 2}, far{pic.x1 + 460, glue.y};

    // The rectangle, a glue point on the middle of its right side and a
    // line from there.
    window_command(mx, my, MENU_DRAW, DRAW_RECTANGLE, DRAW_ROWS);
    ASSERT_FALSE(HasFatalFailure());
    confirmed_drag(a, b);
    window_command(mx, my, MENU_OBJECT, OBJECT_ADD_GLUE_POINT, OBJECT_ROWS);
    ASSERT_FALSE(HasFatalFailure());
    confirmed_drag(glue, glue);
    window_command(mx, my, MENU_DRAW, DRAW_LINE, DRAW_ROWS);
    ASSERT_FALSE(HasFatalFailure());
    Dump before = dump();
    confirmed_drag(glue, far);
    Dump drawn = settled(before, pic);
    EXPECT_TRUE(colour_near(drawn, glue, glue_mark, 4)) << "the glue point shows";
    EXPECT_TRUE(colour_near(drawn, along(glue, far), white, 2)) << "the line shows";

    // Edit mode; a press just left of the rectangle moves it whole, and the
    // line's end goes with its glue point.
    window_command(mx, my, MENU_OBJECT, OBJECT_EDIT, OBJECT_ROWS);
    ASSERT_FALSE(HasFatalFailure());
    const int dx = 40, dy = 50;
    Point grab{a.x - 3, glue.y};
    confirmed_drag(grab, {grab.x + dx, grab.y + dy});
    Dump moved = settled(drawn, pic);
    Point glue2{glue.x + dx, glue.y + dy};
    line_goes_from(moved, glue2, glue, far, "after the move");
    EXPECT_TRUE(colour_near(moved, {a.x + dx + 50, a.y + dy}, white, 1)) << "the rectangle moved";
    EXPECT_FALSE(colour_near(moved, {a.x + 20, a.y}, white, 1)) << "nothing left of the rectangle";

    // Saved, the window closed, the file loaded into a new window: the
    // same picture.
    file_command(mx, my, FILE_SAVE, "glued.vlm");
    ASSERT_FALSE(HasFatalFailure());
    for (int waited = 0; waited < 5000 && !exists(inst_.work + "/glued.vlm"); waited += 50)
        in_.pause_ms(50);
    ASSERT_TRUE(exists(inst_.work + "/glued.vlm")) << inst_.err_log();
    Box m = open_window_menu(mx, my);
    ASSERT_FALSE(m.empty());
    click_at(m.x1 + 20, row_y(m, MENU_CLOSE, WINDOW_MENU_ROWS));
    in_.move(pic.x1 + 10, pic.y2 - 10);
    Dump closed = dump();
    EXPECT_GT(picture_changes(moved, closed), 0) << "the window closed";
    open_draw_window();
    Dump empty = dump();
    file_command(mx, my, FILE_LOAD, "glued.vlm");
    ASSERT_FALSE(HasFatalFailure());
    in_.move(pic.x1 + 10, pic.y2 - 10);
    Dump loaded = settled(empty, pic);
    line_goes_from(loaded, glue2, glue, far, "after the reload");
    EXPECT_TRUE(colour_near(loaded, {a.x + dx + 50, a.y + dy}, white, 1)) << "the rectangle after the reload";

    // Widening the rectangle by its right side takes along only what is
    // glued to its glue points: the line's end follows the glue point.
    window_command(mx, my, MENU_OBJECT, OBJECT_EDIT, OBJECT_ROWS);
    ASSERT_FALSE(HasFatalFailure());
    const int wider = 60;
    Point side{b.x + dx, a.y + dy + 17};
    confirmed_drag(side, {side.x + wider, side.y});
    Dump widened = settled(loaded, pic);
    Point glue3{glue2.x + wider, glue2.y};
    line_goes_from(widened, glue3, glue2, far, "after the reload and the widening");
    EXPECT_TRUE(colour_near(widened, {glue3.x, glue3.y + 30}, white, 1)) << "the right side moved";
    EXPECT_FALSE(colour_near(widened, {glue2.x, glue2.y + 30}, white, 1)) << "nothing left of the old side";

    // The line's first end is glued to the rectangle's glue point.
    file_command(mx, my, FILE_EXPORT, "glued.txt");
    ASSERT_FALSE(HasFatalFailure());
    std::string text;
    for (int waited = 0; waited < 5000 && text.empty(); waited += 50) {
        in_.pause_ms(50);
        text = read_file(inst_.work + "/glued.txt");
    }
    size_t rect = text.find("\n[rectangle "), glue_rec = text.find("[glue ", rect), line = text.find("\n[line ");
    ASSERT_NE(rect, std::string::npos) << text;
    ASSERT_NE(glue_rec, std::string::npos) << text;
    ASSERT_NE(line, std::string::npos) << text;
    long glue_id = id_after(text, glue_rec);
    EXPECT_GT(glue_id, 0) << text;
    EXPECT_EQ(id_after(text, line), glue_id) << text;
    EXPECT_EQ(inst_.err_log().find("func '"), std::string::npos) << inst_.err_log();
}

INSTANTIATE_TEST_SUITE_P(Depths, GlueSession, ::testing::Values(8, 24), depth_name);

}  // namespace
