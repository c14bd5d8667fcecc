// velm.cfg read through the program's own palette and font loaders: the
// shared palettes, the font list and the default font are set, and saving
// the palettes writes records that read back the same.
#include <gtest/gtest.h>

#include <string>

#include "objects/object_list.h"
#include "objects/raster_records.h"
#include "objects/read_object_list.h"
#include "objects/write_object_list.h"
#include "raster/font.h"
#include "raster/palette.h"
#include "support/tempdir.h"

namespace {

const std::string cfg = std::string(VELM_SOURCE_DIR) + "/data/velm.cfg";

TEST(VelmCfgRecords, SetsPalettesFontsAndTheDefaultFont) {
    install_raster_record_loaders();
    OBJECT_LIST *l = READ_OBJECT_LIST::read_object_list(cfg.c_str(), nullptr);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->get_len(), 0);
    delete l;
    delete READ_OBJECT_LIST::get_comment();

    SCREEN_PALETTE &sys = SCREEN_PALETTE::system_palette;
    EXPECT_EQ(sys.get_red(0) + sys.get_green(0) + sys.get_blue(0), 0);
    EXPECT_EQ(sys.get_red(15), 255);
    EXPECT_EQ(sys.get_green(15), 255);
    EXPECT_EQ(sys.get_blue(15), 255);
    for (int i = 16; i < 31; i++) EXPECT_LT(sys.get_red(i), sys.get_red(i + 1)) << i;

    BIT_MAPPED_FONT_LIST &fonts = BIT_MAPPED_FONT_LIST::all_fonts;
    for (const char *n : {"system", "fnt0_6x13", "fnt1_6x4", "fnt1_10x7", "fnt1_16x8", "fnt1_15x9"})
        EXPECT_GE(fonts.get_id(n), 0) << n;
    EXPECT_EQ(fonts.get_len(), 22);
    ASSERT_NE(default_font, nullptr);
    EXPECT_STREQ(default_font->get_name(), "system") << "the last font record";
    FONT *f = fonts.get_font(fonts.get_id("fnt1_13x6"));
    EXPECT_EQ(f->get_width(), 6);
    EXPECT_EQ(f->get_height(), 13);

    // The document header writes both shared palettes; they read back.
    TempDir dir;
    std::string p = dir.file("palettes.vlm");
    {
        WRITE_OBJECT_LIST w(p.c_str(), DATA_FILE_NATIVE, nullptr);
        write_header(&w);
        ASSERT_EQ(w.finish(), 0);
    }
    int red5 = sys.get_red(5), blue40 = sys.get_blue(40);
    sys.set_colour(5, 1, 2, 3);
    sys.set_colour(40, 9, 9, 9);
    l = READ_OBJECT_LIST::read_object_list(p.c_str(), nullptr);
    ASSERT_NE(l, nullptr);
    delete l;
    EXPECT_EQ(sys.get_red(5), red5);
    EXPECT_EQ(sys.get_blue(40), blue40);
}

}  // namespace
