// The start-up windows built in memory with the shipped velm.ini and the
// bitmap fonts of the shipped velm.cfg: frame and OK button from the
// settings, the lines' names, slots and positions, and the font rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "editor/init_velm.h"
#include "objects/object_list.h"
#include "objects/raster_records.h"
#include "objects/read_object_list.h"
#include "objects/write_object_list.h"
#include "raster/clip.h"
#include "raster/font.h"
#include "raster/palette.h"
#include "raster/screen.h"
#include "settings/db.h"
#include "toolkit/button.h"
#include "toolkit/label_field.h"

namespace {

class InitVelmTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        free(launch_dir);
        launch_dir = strdup(VELM_LAUNCH_DIR);
        init_memory_screen(1024, 768);
        reset_clip_region();
        install_raster_record_loaders();
        std::string cfg = std::string(VELM_SOURCE_DIR) + "/data/velm.cfg";
        delete READ_OBJECT_LIST::read_object_list(cfg.c_str(), nullptr);
        delete READ_OBJECT_LIST::get_comment();
    }
    static FONT *font(const char *name) {
        int id = BIT_MAPPED_FONT_LIST::all_fonts.get_id(name);
        return id < 0 ? nullptr : BIT_MAPPED_FONT_LIST::all_fonts.get_font(id);
    }
    static int key(const char *k) {
        int v = 0;
        get_db_val(k, v);
        return v;
    }
};

} // namespace

TEST_F(InitVelmTest, TermsWindowLayout) {
    FONT *system = font("system"), *small = font("fnt0_6x13");
    ASSERT_NE(system, nullptr);
    ASSERT_NE(small, nullptr);
    INIT2_VELM w;
    int x1 = key("init_velm.x1"), y1 = key("init_velm.y1");
    EXPECT_STREQ(w.get_name(), "INIT2_VELM");
    EXPECT_EQ(w.get_x1(), x1);
    EXPECT_EQ(w.get_y1(), y1);
    EXPECT_EQ(w.get_x2(), x1 + key("init_velm.width") - 1);
    EXPECT_EQ(w.get_y2(), y1 + key("init_velm.height") - 1);
    BUTTON *ok = w.get_ok_button();
    EXPECT_EQ(ok->get_x1(), x1 + key("init_velm.ok_x1"));
    EXPECT_EQ(ok->get_y1(), y1 + key("init_velm.ok_y1"));
    EXPECT_EQ(ok->get_x2() - ok->get_x1() + 1, key("init_velm.ok_width"));
    EXPECT_EQ(ok->get_y2() - ok->get_y1() + 1, key("init_velm.ok_height"));

    ASSERT_EQ(w.get_x2() - x1, 599);
    ASSERT_EQ(system->get_width(), 8);
    // The OK button first, then the 21 lines in slot order.
    ASSERT_EQ(w.get_child_count(), 22);
    EXPECT_EQ(w.get_child(0), ok);
    int y = y1 + 20;
    for (int i = 0; i < 21; i++) {
        SCOPED_TRACE("line " + std::to_string(i));
        LABEL_FIELD *l = w.get_line(i);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(w.get_child(i + 1), l);
        EXPECT_EQ(std::string(l->get_name()), "label_" + std::to_string(i));
        // Each line one height of its own font below the previous one.
        FONT *f = i < 3 ? system : small;
        if (i > 0)
            y += f->get_height();
        EXPECT_EQ(l->get_y1(), y);
        EXPECT_EQ(l->get_font(), f);
        if (i < 2)  // 20 characters of 8 pixels centred in 599: (599 - 160) / 2
            EXPECT_EQ(l->get_x1(), x1 + 219) << "centred";
        else
            EXPECT_EQ(l->get_x1(), x1 + 20);
    }
    EXPECT_STREQ(w.get_line(0)->get_text(), "TERMS AND CONDITIONS");
    EXPECT_STREQ(w.get_line(1)->get_text(), "====================");
    EXPECT_STREQ(w.get_line(2)->get_text(), "");
    EXPECT_STREQ(w.get_line(3 + 8)->get_text(), "") << "the disclaimer's ninth line";
    EXPECT_EQ(w.get_line(21), nullptr);
}

TEST_F(InitVelmTest, FirstWindowTitleLines) {
    INIT_VELM w;
    FONT *system = font("system");
    int y1 = key("init_velm.y1");
    EXPECT_STREQ(w.get_name(), "init_velm");
    EXPECT_STREQ(w.get_line(0)->get_text(), "TOVAN");
    EXPECT_STREQ(w.get_line(1)->get_text(), "V0.2.1");
    EXPECT_STREQ(w.get_line(2)->get_text(), "Linux 2.0.x X11 ELF Executable");
    ASSERT_EQ(system->get_height(), 13);
    ASSERT_EQ(system->get_width(), 8);
    EXPECT_EQ(w.get_line(0)->get_y1(), y1 + 20);
    // Spacing 1.2 of a 13-pixel font: 15.6, the fraction dropped, each line
    // from the one before.
    EXPECT_EQ(w.get_line(1)->get_y1(), y1 + 20 + 15);
    EXPECT_EQ(w.get_line(2)->get_y1(), y1 + 20 + 30);
    // Centred: the window spans 599 pixels from x1 to x2, "TOVAN" 40, so
    // (599 - 40) / 2 = 279 in from x1.
    ASSERT_EQ(w.get_x2() - w.get_x1(), 599);
    EXPECT_EQ(w.get_line(0)->get_x1(), w.get_x1() + 279);
    // Every line lies inside the window and above the OK button.
    for (int i = 0; w.get_line(i); i++) {
        SCOPED_TRACE(i);
        EXPECT_GE(w.get_line(i)->get_x1(), w.get_x1());
        EXPECT_LT(w.get_line(i)->get_y1() + w.get_line(i)->get_font()->get_height(), w.get_ok_button()->get_y1());
    }
}

TEST_F(InitVelmTest, LinesBeyond49AreDropped) {
    INIT2_VELM w;
    for (int i = 0; i < 40; i++)
        w.build_text2("more", 1.0f, 0);
    for (int i = 0; i < INIT_VELM_BASE::MAX_LINES; i++)
        EXPECT_NE(w.get_line(i), nullptr) << i;
    EXPECT_STREQ(w.get_line(48)->get_name(), "label_48");
    EXPECT_EQ(w.get_line(49), nullptr);
    // The frame owns only the lines appended when it was built.
    for (int i = 21; i < INIT_VELM_BASE::MAX_LINES; i++)
        delete w.get_line(i);
}

TEST_F(InitVelmTest, UnknownFontStops) {
    INIT2_VELM w;
    EXPECT_DEATH(w.select_font("no_such_font"), "could not find font 'no_such_font'");
}
