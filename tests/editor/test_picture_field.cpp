// PICTURE_FIELD on a memory screen: the inside is the rectangle less the
// border, drawing puts only the border on the screen and leaves the inside
// to the client's callback, and the checked cast refuses other controls.
#include <gtest/gtest.h>

#include <cstring>

#include "raster/clip.h"
#include "raster/screen.h"
#include "toolkit/label_field.h"
#include "toolkit/picture_field.h"

namespace {

const int W = 120, H = 90;

struct Painter : TASK {
    int calls = 0;
    void paint() {
        calls++;
        // The client fills the inside with its own colour.
        PICTURE_FIELD *p = field;
        for (int y = p->get_y1(); y <= p->get_y2(); y++)
            for (int x = p->get_x1(); x <= p->get_x2(); x++)
                screen_base[y * W + x] = 77;
    }
    PICTURE_FIELD *field = nullptr;
};

class PictureFieldTest : public ::testing::Test {
  protected:
    void SetUp() override {
        init_memory_screen(W, H);
        while (clip_stk_indx > 0)
            pop_clip_region();
        reset_clip_region();
        memset(screen_base, 0, size_t(W) * H);
    }
    static int px(int x, int y) { return screen_base[y * W + x]; }
};

} // namespace

TEST_F(PictureFieldTest, InsideIsTheRectangleLessTheBorder) {
    Painter p;
    PICTURE_FIELD f("picture", 10, 20, 109, 79, task_func(&Painter::paint), &p);
    EXPECT_EQ(f.get_control_type(), CT_PICTURE_FIELD);
    EXPECT_EQ(f.get_border_width(), 3);
    EXPECT_EQ(f.get_x1(), 13);
    EXPECT_EQ(f.get_y1(), 23);
    EXPECT_EQ(f.get_x2(), 106);
    EXPECT_EQ(f.get_y2(), 76);
    EXPECT_EQ(f.CONTROL::get_x1(), 10);
}

TEST_F(PictureFieldTest, DrawingLeavesTheInsideToTheClient) {
    Painter p;
    PICTURE_FIELD f("picture", 10, 20, 109, 79, task_func(&Painter::paint), nullptr);
    const int bg = 99;
    memset(screen_base, bg, size_t(W) * H);
    // Without a receiver nothing is called and the inside stays as it was.
    f.draw();
    EXPECT_EQ(p.calls, 0);
    EXPECT_EQ(px(13, 23), bg);
    EXPECT_EQ(px(50, 50), bg);
    int border = 0;
    for (int x = 10; x <= 109; x++)
        border += px(x, 20) != bg && px(x, 22) != bg;
    EXPECT_EQ(border, 100) << "the border is drawn all along the top";
    EXPECT_EQ(px(9, 50), bg);
    EXPECT_EQ(px(110, 50), bg);

    PICTURE_FIELD g("picture2", 10, 20, 109, 79, task_func(&Painter::paint), &p);
    p.field = &g;
    memset(screen_base, bg, size_t(W) * H);
    g.draw();
    EXPECT_EQ(p.calls, 1);
    EXPECT_EQ(px(13, 23), 77);
    EXPECT_EQ(px(106, 76), 77);
    EXPECT_NE(px(12, 50), 77) << "the border is not the client's";
    EXPECT_NE(px(12, 50), bg);
    EXPECT_EQ(px(9, 50), bg);
}

TEST_F(PictureFieldTest, CheckedCast) {
    Painter p;
    PICTURE_FIELD f("picture", 0, 0, 20, 20, task_func(&Painter::paint), &p);
    EXPECT_EQ(get_picture_field_control(static_cast<CONTROL *>(&f)), &f);
    EXPECT_EQ(get_picture_field_control(static_cast<void *>(static_cast<CONTROL *>(&f))), &f);
    LABEL_FIELD label("label", 0, 0, "text", nullptr);
    EXPECT_DEATH(get_picture_field_control(static_cast<CONTROL *>(&label)), "invalid PICTURE_FIELD");
    EXPECT_DEATH(get_picture_field_control(static_cast<CONTROL *>(nullptr)), "invalid CONTROL");
}
