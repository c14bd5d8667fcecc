// Screen palettes: tables, the colour map, image fitting, overrides and
// the palette records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "test_screen_util.h"
#include "objects/object_list.h"
#include "objects/raster_records.h"
#include "objects/read_object_list.h"
#include "objects/write_object_list.h"
#include "raster/block.h"
#include "raster/palette.h"
#include "raster/xwin.h"
#include "support/tempdir.h"

namespace {

// The palettes and the colour map are shared by the whole process, so each test starts from empty
// palettes and an all-black map. What a test then finds in them was put there by its own calls.
// The loaders are installed here because read_doc needs them to recognise palette records.
class PaletteTest : public ::testing::Test {
  protected:
    void SetUp() override {
        memory_screen(16, 16);
        SCREEN_PALETTE::system_palette = SCREEN_PALETTE();
        SCREEN_PALETTE::default_user_palette = SCREEN_PALETTE();
        for (int s = 0; s < 256; s++) x11_store_colour(s, 0, 0, 0);
        install_raster_record_loaders();
    }

    // Gives the map's raw components, 0 to 63, which is why the tests compare them with palette
    // values divided by 4.
    static PALETTE_ENTRY map_entry(int i) {
        int r, g, b;
        x11_get_colour(i, r, g, b);
        return PALETTE_ENTRY{r, g, b};
    }

    // Reads a document held in memory; true when the read succeeded.
    static bool read_doc(const std::string &text) {
        // The tests look only at what reading did to the shared palettes, so the list itself is
        // deleted at once. A null list means the read failed.
        OBJECT_LIST *l = READ_OBJECT_LIST::read_object_list(reinterpret_cast<const unsigned char *>(text.data()),
                                                            text.size(), "test.vlm", nullptr);
        bool ok = l != nullptr;
        delete l;
        return ok;
    }
};

// Storing drops the low two bits and reading back multiplies by 4: 255 becomes 63 and then 252,
// 128 survives as 32 * 4, and 3 is lost.
TEST_F(PaletteTest, ColourMapHoldsSixBitsPerComponent) {
    SCREEN_PALETTE::set_hardware_palette_entry(70, PALETTE_ENTRY{255, 128, 3});
    PALETTE_ENTRY m = map_entry(70);
    EXPECT_EQ(m.red, 63);
    EXPECT_EQ(m.green, 32);
    EXPECT_EQ(m.blue, 0);
    PALETTE_ENTRY back = SCREEN_PALETTE::get_hardware_palette_entry(70);
    EXPECT_EQ(back.red, 252);
    EXPECT_EQ(back.green, 128);
    EXPECT_EQ(back.blue, 0);
}

// User colour i lives at entry 255 - i, so 0 goes to entry 255 and 191 to entry 64, just above the
// 64 system colours. The map gets a quarter of each component, 80 / 4 = 20, while the system
// palette keeps the full value.
TEST_F(PaletteTest, UserColoursGoToTheTopOfTheColourMap) {
    SCREEN_PALETTE p;
    p.set_colour(0, 40, 80, 120);
    p.set_colour(191, 4, 8, 12);
    p.load_hardware_palette();
    EXPECT_EQ(map_entry(255).green, 20);
    EXPECT_EQ(map_entry(64).blue, 3);
    EXPECT_EQ(SCREEN_PALETTE::system_palette.get_red(255), 40);
    EXPECT_EQ(SCREEN_PALETTE::system_palette.get_blue(64), 12);
    SCREEN_PALETTE q;
    // Reading the map back fills the 192 user colours in the same reversed order. The values
    // survive exactly because they are multiples of 4.
    q.dump_hardware_palette();
    EXPECT_EQ(q.get_count(), 192);
    EXPECT_EQ(q.get_red(0), 40);
    EXPECT_EQ(q.get_green(191), 8);
}

TEST_F(PaletteTest, InitialPalettesComeFromTheColourMap) {
    for (int i = 0; i < 256; i++) x11_store_colour(i, i & 63, (i >> 2) & 63, 1);
    // The map is split in two: entries 0 to 63 become the system palette in order, and entries 64
    // to 255 the default user palette, reversed. Each component is multiplied by 4, so red at
    // entry 10 is 40.
    SCREEN_PALETTE::init_palette_entries();
    EXPECT_EQ(SCREEN_PALETTE::system_palette.get_count(), 64);
    EXPECT_EQ(SCREEN_PALETTE::system_palette.get_red(10), 40);
    EXPECT_EQ(SCREEN_PALETTE::system_palette.get_blue(63), 4);
    EXPECT_EQ(SCREEN_PALETTE::default_user_palette.get_count(), 192);
    EXPECT_EQ(SCREEN_PALETTE::default_user_palette.get_red(0), 63 * 4);        // entry 255
    EXPECT_EQ(SCREEN_PALETTE::default_user_palette.get_green(191), 16 * 4);    // entry 64
}

// The limit is the table's 256 entries, not the 192 user colours that fit in the colour map. The
// failure ends the process with status 1, so EXPECT_EXIT runs each call in a child.
TEST_F(PaletteTest, EntryOutOfRangeIsFatal) {
    SCREEN_PALETTE p;
    EXPECT_EXIT(p.set_colour(256, 0, 0, 0), ::testing::ExitedWithCode(1), "invalid colour palette entry 256");
    EXPECT_EXIT(p.get_red(-1), ::testing::ExitedWithCode(1), "invalid colour palette entry -1");
}

// The tables are indexed by screen colour, so user colour 0 is found at 255. The grey table holds
// 16 plus a level from 0 to 15, brightest highest; the two halftone tables run the other way, with
// white at 0 and black at 1 or 16.
TEST_F(PaletteTest, GreyAndHalftoneLevels) {
    SCREEN_PALETTE p;
    p.set_colour(0, 255, 255, 255);
    p.set_colour(1, 0, 0, 0);
    SCREEN_PALETTE::system_palette.set_colour(5, 255, 255, 255);
    p.generate_greyscale();
    EXPECT_EQ(p.get_grey_xlat()[255], 31);  // white: level 15
    EXPECT_EQ(p.get_grey_xlat()[254], 16);  // black: level 0
    EXPECT_EQ(p.get_halftone2_xlat()[255], 0);
    EXPECT_EQ(p.get_halftone2_xlat()[254], 1);
    EXPECT_EQ(p.get_halftone17_xlat()[255], 0);
    EXPECT_EQ(p.get_halftone17_xlat()[254], 16);
    // System colours come from the system palette.
    EXPECT_EQ(p.get_grey_xlat()[5], 31);
    EXPECT_EQ(p.get_grey_xlat()[6], 16);
    // A mid grey at 0 percent and raised by 50 percent.
    unsigned char t[256];
    // The form with a table argument writes plain levels, without the 16 added in the grey table.
    // User colour 2 is at index 253.
    p.set_colour(2, 128, 128, 128);
    p.generate_greyscale(t, 16, 0);
    EXPECT_EQ(t[253], 8);  // 128 * 15 / 255 + 0.5 = 8.03
    p.generate_greyscale(t, 16, 50);
    EXPECT_EQ(t[253], 11);  // 128 * 1.5 * 15 / 255 + 0.5 = 11.79
    // Before the clamp, white would reach 255 * 1.5 * 4 / 255 + 0.5 = 6.5, past the last of five
    // levels.
    p.generate_greyscale(t, 5, 50);
    EXPECT_EQ(t[255], 4);  // white clamps to levels - 1
}

TEST_F(PaletteTest, GreyTablesFollowEachPalettesOwnColours) {
    // Palettes one after another, the same colours again, and the same
    // colours under a changed system palette: each gets its own levels.
    SCREEN_PALETTE::system_palette.set_colour(5, 255, 255, 255);
    // Makes a palette whose only set colour is user colour 0, a grey of the given level. The
    // caller owns it and must delete it.
    auto made = [](int level) {
        SCREEN_PALETTE *p = new SCREEN_PALETTE();
        p->set_colour(0, level, level, level);
        p->generate_greyscale();
        return p;
    };
    // White, black and white again are all alive together, so tables reused for equal colours must
    // neither be overwritten by the palette made between them nor be handed to it.
    SCREEN_PALETTE *white = made(255), *black = made(0), *white_again = made(255);
    EXPECT_EQ(white->get_grey_xlat()[255], 31);
    EXPECT_EQ(white->get_halftone2_xlat()[255], 0);
    EXPECT_EQ(black->get_grey_xlat()[255], 16);
    EXPECT_EQ(black->get_halftone2_xlat()[255], 1);
    EXPECT_EQ(black->get_halftone17_xlat()[255], 16);
    EXPECT_EQ(white_again->get_grey_xlat()[255], 31);
    EXPECT_EQ(white_again->get_halftone17_xlat()[255], 0);
    EXPECT_EQ(white_again->get_grey_xlat()[5], 31);
    // The user colours here equal those of the first white palette and only system colour 5
    // differs. Tables matched on user colours alone would still show 31 at index 5.
    SCREEN_PALETTE::system_palette.set_colour(5, 0, 0, 0);
    SCREEN_PALETTE *white_dark_system = made(255);
    EXPECT_EQ(white_dark_system->get_grey_xlat()[255], 31);
    EXPECT_EQ(white_dark_system->get_grey_xlat()[5], 16);
    for (SCREEN_PALETTE *p : {white, black, white_again, white_dark_system}) delete p;
}

TEST_F(PaletteTest, NearestSystemColourTakesTheLowerIndexOnATie) {
    // Everything starts white, so only the three entries set next can be nearest to the dark
    // colours tested.
    for (int j = 0; j < 256; j++) SCREEN_PALETTE::system_palette.set_colour(j, 255, 255, 255);
    SCREEN_PALETTE::system_palette.set_colour(20, 90, 0, 0);
    SCREEN_PALETTE::system_palette.set_colour(10, 110, 0, 0);
    SCREEN_PALETTE::system_palette.set_colour(30, 100, 0, 1);
    SCREEN_PALETTE p;
    p.set_colour(5, 100, 0, 0);  // 10 and 20 at distance 100, 30 at 1
    p.map_to_system_palette();
    EXPECT_EQ(p.get_system_xlat()[250], 30);
    // With entry 30 out of the way, 10 and 20 are equally near: 10 squared on either side of red
    // 100. The lower index wins although 20 was set first.
    SCREEN_PALETTE::system_palette.set_colour(30, 255, 255, 255);
    p.map_to_system_palette();
    EXPECT_EQ(p.get_system_xlat()[250], 10);
    EXPECT_EQ(p.get_system_xlat()[255 - 0], 20);  // black: nearest is (90, 0, 0)
}

// Remapping ranks the image's colours by pixel count and rewrites the pixels in place, rank r
// becoming 255 - r. The last 64 places of the palette are then given over to the system colours,
// so the image and the system colours can be shown together.
TEST_F(PaletteTest, RemapImageColoursKeepsTheMostUsedFirst) {
    SCREEN_PALETTE p;
    // All 256 colours differ, so a wrong mapping cannot pass by showing an equal colour.
    for (int i = 0; i < 256; i++) p.set_colour(i, i, 255 - i, (i * 7) & 255);
    for (int s = 0; s < 64; s++) SCREEN_PALETTE::system_palette.set_colour(s, 1, 2, 3 + s);
    SCREEN_PALETTE::system_palette.set_colour(3, 3, 252, 21);  // equal to p's entry 3
    // 31 by 10 gives exactly the 310 pixels filled below: 150 of colour 70, 100 of colour 5, 50 of
    // colour 200 and 10 of colour 3. The counts all differ, which fixes the ranking.
    SCRN_BLK *b = mak_scrn_blk(31, 10);
    unsigned char *px = blk_pixels(b);
    for (int i = 0; i < 300; i++) px[i] = i < 150 ? 70 : i < 250 ? 5 : 200;
    for (int i = 300; i < 310; i++) px[i] = 3;
    p.remap_image_colours(b);
    for (int i = 0; i < 150; i++) ASSERT_EQ(px[i], 255);
    for (int i = 150; i < 250; i++) ASSERT_EQ(px[i], 254);
    for (int i = 250; i < 300; i++) ASSERT_EQ(px[i], 253);
    // Entry 3 equals system colour 3: it sorts last and shows as that colour.
    for (int i = 300; i < 310; i++) ASSERT_EQ(px[i], 3);
    EXPECT_EQ(p.get_red(0), 70);
    EXPECT_EQ(p.get_red(1), 5);
    EXPECT_EQ(p.get_red(2), 200);
    // Entry 255 - s holds system colour s, whose blue was set to 3 + s: 3 for s = 0 and 66 for s =
    // 63.
    EXPECT_EQ(p.get_blue(255), 3);  // system colour 0 at entry 255
    EXPECT_EQ(p.get_blue(192), 66);  // system colour 63 at entry 192
    // The palette went to the colour map.
    EXPECT_EQ(map_entry(255).red, 70 / 4);
    free(b);
}

// Each group is an entry number and three components. Numbers may be hexadecimal, so 0x10 is 16,
// and spaces may follow a comma. Entries up to 63 also go to the colour map at a quarter of their
// value: blue 30 shows there as 7.
TEST_F(PaletteTest, ColourOverride) {
    SCREEN_PALETTE::colour_override("{1=10,20,30}{0x2=0x10, 5,  6}{100=7,8,9}");
    EXPECT_EQ(SCREEN_PALETTE::system_palette.get_red(1), 10);
    EXPECT_EQ(SCREEN_PALETTE::system_palette.get_red(2), 16);
    EXPECT_EQ(SCREEN_PALETTE::system_palette.get_blue(2), 6);
    EXPECT_EQ(SCREEN_PALETTE::system_palette.get_green(100), 8);
    EXPECT_EQ(map_entry(1).blue, 7);
    EXPECT_EQ(map_entry(2).red, 4);
    EXPECT_EQ(map_entry(100).green, 0);  // above 63: the system palette only
    SCREEN_PALETTE::colour_override("");  // nothing
    EXPECT_EQ(SCREEN_PALETTE::system_palette.get_red(1), 10);
}

// The messages are matched as regular expressions, hence the escaped braces. Each quotes the text
// from the point where parsing stopped, so the first case shows that not even a space may stand
// between two groups.
TEST_F(PaletteTest, MalformedOverrideIsFatal) {
    struct {
        const char *str, *msg;
    } cases[] = {
        {"{1=10,20,30} {2=1,2,3}", "'\\{' expected in colour_override, found ' \\{2=1,2,3\\}'"},
        {"{=1,2,3}", "problem with colour_override '=1,2,3\\}'"},
        {"{1,2,3,4}", "'=' expected in colour_override"},
        {"{1=2;3,4}", "',' expected in colour_override, found ';3,4\\}'"},
        {"{1=2,3,4", "'\\}' expected in colour_override, found ''"},
        {"{300=1,2,3}", "invalid colour palette entry 300"},
    };
    for (auto &c : cases) EXPECT_EXIT(SCREEN_PALETTE::colour_override(c.str), ::testing::ExitedWithCode(1), c.msg);
}

TEST_F(PaletteTest, RecordsRoundTripThroughADocument) {
    TempDir dir;
    // The three components follow different rules so that swapped ones would show. Colour 0 is (0,
    // 255, 0x55), the 00FF55 looked for in the exported text.
    for (int s = 0; s < 64; s++) SCREEN_PALETTE::system_palette.set_colour(s, s * 4, 255 - s, s ^ 0x55);
    for (int i = 0; i < 192; i++) SCREEN_PALETTE::default_user_palette.set_colour(i, i, i / 2, 191 - i);
    std::string path = dir.file("pal.vlm");
    for (DATA_FILE_TYPE type : {DATA_FILE_EXPORT, DATA_FILE_NATIVE}) {
        {
            // The inner block ends the writer's life before the file is read back.
            WRITE_OBJECT_LIST w(path.c_str(), type, nullptr);
            ASSERT_FALSE(w.file_error());
            SCREEN_PALETTE::save_system_palette(&w);
            SCREEN_PALETTE::save_default_user_palette(&w);
            ASSERT_EQ(w.finish(), 0);
        }
        if (type == DATA_FILE_EXPORT) {
            std::string text = dir.read("pal.vlm");
            EXPECT_NE(text.find("[system_palette 64"), std::string::npos);
            EXPECT_NE(text.find("00FF55"), std::string::npos);
        }
        // The palettes are copied aside and then cleared, so the values compared after the read
        // can only have come from the document.
        SCREEN_PALETTE keep_sys = SCREEN_PALETTE::system_palette;
        SCREEN_PALETTE keep_user = SCREEN_PALETTE::default_user_palette;
        SCREEN_PALETTE::system_palette = SCREEN_PALETTE();
        SCREEN_PALETTE::default_user_palette = SCREEN_PALETTE();
        OBJECT_LIST *l = READ_OBJECT_LIST::read_object_list(path.c_str(), nullptr);
        ASSERT_NE(l, nullptr);
        delete l;
        for (int s = 0; s < 64; s++) {
            EXPECT_EQ(SCREEN_PALETTE::system_palette.get_red(s), keep_sys.get_red(s));
            EXPECT_EQ(SCREEN_PALETTE::system_palette.get_blue(s), keep_sys.get_blue(s));
            EXPECT_EQ(map_entry(s).green, keep_sys.get_green(s) / 4);
        }
        // Reading the default user palette also loads it: colour i appears at entry 255 - i of
        // both the system palette and the colour map.
        for (int i = 0; i < 192; i++) {
            EXPECT_EQ(SCREEN_PALETTE::default_user_palette.get_green(i), keep_user.get_green(i));
            EXPECT_EQ(SCREEN_PALETTE::system_palette.get_blue(255 - i), keep_user.get_blue(i));
            EXPECT_EQ(map_entry(255 - i).red, keep_user.get_red(i) / 4);
        }
        // The 192 user colours written into the system palette's upper entries do not change its
        // count.
        EXPECT_EQ(SCREEN_PALETTE::system_palette.get_count(), 64);
        EXPECT_EQ(SCREEN_PALETTE::default_user_palette.get_count(), 192);
    }
}

// The export form, byte for byte: the count and a line break, then every
// colour as six hexadecimal digits followed by its line break, each line
// break indented one tab inside the record, and the closing bracket on a
// line of its own.
TEST_F(PaletteTest, ExportedRecordsByteForByte) {
    TempDir dir;
    for (int s = 0; s < 64; s++) SCREEN_PALETTE::system_palette.set_colour(s, s * 4, 255 - s, s ^ 0x55);
    SCREEN_PALETTE user;
    // All 256 colours are set, but a user palette record carries only the first 192, so the rest
    // must not appear in the file.
    for (int i = 0; i < 256; i++) user.set_colour(i, i, 0x40, 255 - i);
    std::string path = dir.file("pal.vlm");
    {
        WRITE_OBJECT_LIST w(path.c_str(), DATA_FILE_EXPORT, nullptr);
        ASSERT_FALSE(w.file_error());
        SCREEN_PALETTE::save_system_palette(&w);
        user.save_user_palette(&w);
        ASSERT_EQ(w.finish(), 0);
    }
    auto hex = [](int v) {
        const char *d = "0123456789ABCDEF";
        return std::string{d[(v >> 4) & 15], d[v & 15]};
    };
    std::string want = "!VELM 2.4 export\n\n[system_palette 64\n\t";
    for (int s = 0; s < 64; s++) want += hex(s * 4) + hex(255 - s) + hex(s ^ 0x55) + "\n\t";
    want += "\n]\n[user_palette 192\n\t";
    for (int i = 0; i < 192; i++) want += hex(i) + "40" + hex(255 - i) + "\n\t";
    want += "\n]";
    std::string got = dir.read("pal.vlm");
    EXPECT_EQ(got, want);
    // The end of the system palette record as the document shows it.
    EXPECT_NE(got.find("\n\tFCC06A\n\t\n]\n[user_palette"), std::string::npos);
}

TEST_F(PaletteTest, OverlongRecordIsTruncatedAndReadToTheEnd) {
    std::string doc = "!VELM 2.4 export\n[default_user_palette 300\n";
    // Red repeats after 256 colours: entry 255 must hold 255, while the dropped colour 299 would
    // have brought 299 - 256 = 43.
    for (int i = 0; i < 300; i++) {
        char t[8];
        // Six digits, the line break and the terminating zero fill the eight bytes exactly.
        snprintf(t, sizeof t, "%02X%02X%02X\n", i & 255, 1, 2);
        doc += t;
    }
    doc += "]\n[system_palette 1\n0A0B0C\n]\n";
    testing::internal::CaptureStderr();
    // The read still succeeds. The 44 colours past the table have to be consumed all the same, or
    // the next record would be looked for among them.
    EXPECT_TRUE(read_doc(doc));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Some palette entries are being truncated\nMAX Palette len 256\n    Palette len 300"),
              std::string::npos);
    EXPECT_EQ(SCREEN_PALETTE::default_user_palette.get_count(), 256);
    EXPECT_EQ(SCREEN_PALETTE::default_user_palette.get_red(255), 255);
    // The record after it was read from the right place.
    EXPECT_EQ(SCREEN_PALETTE::system_palette.get_green(0), 11);
    EXPECT_EQ(SCREEN_PALETTE::system_palette.get_count(), 1);
}

// Colours beyond the record's count are no part of the palette; the reader
// names the record and reads on.
TEST_F(PaletteTest, ColoursBeyondTheCountAreReported) {
    testing::internal::CaptureStderr();
    EXPECT_TRUE(read_doc("!VELM 2.4 export\n[system_palette 1\n0A0B0C\n0D0E0F\n102030\n]\n"
                         "[default_user_palette 1\n010203\n]\n"));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("words left over in 'system_palette' opened at line 2, the first at line 4: '0D0E0F'"),
              std::string::npos)
        << err;
    // Searching again from just past the first match finds nothing: two words left over make one
    // message, and the record after it makes none.
    EXPECT_EQ(err.find("words left over", err.find("words left over") + 1), std::string::npos) << err;
    EXPECT_EQ(SCREEN_PALETTE::system_palette.get_count(), 1);
    EXPECT_EQ(SCREEN_PALETTE::system_palette.get_blue(0), 12);
    EXPECT_EQ(SCREEN_PALETTE::default_user_palette.get_blue(0), 3);
}

// Covers a negative count, a bad digit, a record that ends early, a count that is no number and
// one too large for an int. Two of them begin with the good colour 0A0B0C, so red still being 9
// shows that nothing is applied before the whole record has been read.
TEST_F(PaletteTest, BadRecordsFailTheReadAndChangeNothing) {
    SCREEN_PALETTE::system_palette.set_colour(0, 9, 9, 9);
    const char *docs[] = {
        "!VELM 2.4 export\n[system_palette -5\n]\n",
        "!VELM 2.4 export\n[system_palette 2\n0A0B0C\n0AXB0C\n]\n",
        "!VELM 2.4 export\n[system_palette 3\n0A0B0C\n",
        "!VELM 2.4 export\n[system_palette abc\n]\n",
        "!VELM 2.4 export\n[default_user_palette 99999999999\n000000\n]\n",
    };
    testing::internal::CaptureStderr();
    for (const char *d : docs) {
        EXPECT_FALSE(read_doc(d)) << d;
        EXPECT_EQ(SCREEN_PALETTE::system_palette.get_red(0), 9) << d;
        EXPECT_EQ(SCREEN_PALETTE::default_user_palette.get_count(), 0) << d;
    }
    testing::internal::GetCapturedStderr();
}

TEST_F(PaletteTest, CopyConstructorTakesColoursAndTables) {
    SCREEN_PALETTE p;
    p.set_colour(7, 1, 2, 3);
    p.set_colour(0, 255, 255, 255);
    p.generate_greyscale();
    p.map_to_system_palette();
    // The colours and the grey tables are copied, but the table of nearest system colours is not:
    // it stays the identity in the copy, although p's was built just before.
    SCREEN_PALETTE q(&p);
    EXPECT_EQ(q.get_green(7), 2);
    EXPECT_EQ(q.get_grey_xlat()[255], 31);
    EXPECT_EQ(q.get_system_xlat()[100], 100);  // not taken
    EXPECT_EQ(q.get_count(), 0);
}

// Records what reaches the back end's colour map.
class MAP_RECORDER : public XWIN_BACKEND {
  public:
    XWIN_KIND kind() const override { return XWIN_PSEUDOCOLOR; }
    void put_pixels(const unsigned char *, int, int, int, int, int) override {}
    // Row i of the colours belongs to entry first + i. Clearing stores between steps leaves held
    // alone, so held keeps showing the back end's current map.
    void store_colours(int first, int n, const unsigned char (*rgb6)[3]) override {
        stores.push_back({first, n});
        for (int i = 0; i < n; i++) held[first + i] = PALETTE_ENTRY{rgb6[i][0], rgb6[i][1], rgb6[i][2]};
    }
    void define_cursor(unsigned long) override {}
    std::vector<std::pair<int, int>> stores;
    PALETTE_ENTRY held[256] = {};
};

class ColourMapStores : public PaletteTest {
  protected:
    void SetUp() override {
        // The base set-up runs before the recorder is put in place, so its 256 black stores are
        // not recorded.
        PaletteTest::SetUp();
        saved = xwin_backend;
        xwin_backend = &rec;
    }
    // The recorder is a member of the fixture, so the global pointer must be put back before the
    // fixture is destroyed.
    void TearDown() override { xwin_backend = saved; }
    MAP_RECORDER rec;
    XWIN_BACKEND *saved = nullptr;
};

// A store of what the map already holds (in its six bits) asks nothing of
// the back end; a store that changes any one component goes out whole.
TEST_F(ColourMapStores, OnlyAStoreThatChangesAColourReachesTheBackEnd) {
    // Row k is entry 64 + k. The map is black at this point, so the first store changes it and
    // goes out as a single call for all 192 entries.
    unsigned char base[192][3];
    for (int k = 0; k < 192; k++) base[k][0] = (unsigned char)(k % 64), base[k][1] = 7, base[k][2] = (unsigned char)(63 - k % 64);
    x11_store_colours(64, 192, base);
    ASSERT_EQ(rec.stores.size(), 1u);
    EXPECT_EQ(rec.stores[0], std::make_pair(64, 192));
    EXPECT_EQ(rec.held[255].blue, 63 - 191 % 64);
    struct CASE {
        const char *what;
        // The entry is a colour map index from 64 to 255, and the value may exceed six bits: 7 +
        // 64 = 71 is stored as 71 & 63 = 7, which the map already holds.
        int entry, component, value;  // entry -1: the colours as they are
        bool reaches;
    } cases[] = {
        {"the same colours", -1, 0, 0, false},
        {"a value differing only above the six bits", 100, 1, 7 + 64, false},
        {"the first entry's red", 64, 0, 40, true},
        {"the last entry's blue", 255, 2, 1, true},
        {"a middle entry's green", 160, 1, 8, true},
    };
    for (const CASE &c : cases) {
        unsigned char v[192][3];
        memcpy(v, base, sizeof v);
        if (c.entry >= 0) v[c.entry - 64][c.component] = (unsigned char)c.value;
        // Restoring the base colours at the end of the previous case can itself be recorded, so
        // the list is emptied just before the store under test.
        rec.stores.clear();
        x11_store_colours(64, 192, v);
        EXPECT_EQ(rec.stores.size(), c.reaches ? 1u : 0u) << c.what;
        if (c.entry >= 0) {
            int want = c.value & 63;
            EXPECT_EQ(c.component == 0 ? map_entry(c.entry).red : c.component == 1 ? map_entry(c.entry).green
                                                                                     : map_entry(c.entry).blue,
                      want)
                << c.what;
            if (c.reaches) {
                const PALETTE_ENTRY &h = rec.held[c.entry];
                EXPECT_EQ(c.component == 0 ? h.red : c.component == 1 ? h.green : h.blue, want) << c.what;
            }
        }
        x11_store_colours(64, 192, base);  // back as it was
    }
    rec.stores.clear();
    // Entry 70 is row 6 of the base colours. A store of a single entry follows the same rule as a
    // store of many.
    x11_store_colour(70, base[6][0], 7, base[6][2]);
    EXPECT_TRUE(rec.stores.empty()) << "one entry stored as it is";
    x11_store_colour(70, 1, 2, 3);
    ASSERT_EQ(rec.stores.size(), 1u);
    EXPECT_EQ(rec.stores[0], std::make_pair(70, 1));
}

// Palettes loaded one after another in any order each leave their own
// colours in the map, the back end and the system palette, also when the
// map or the system palette was changed in between by another way.
TEST_F(ColourMapStores, EveryPaletteLoadedLeavesItsOwnColoursWhateverCameBefore) {
    // Both palettes get the same colours first and are then made to differ in very little, so that
    // a load skipped because the palettes look alike would be caught.
    SCREEN_PALETTE a, b;
    for (int i = 0; i < 192; i++) {
        a.set_colour(i, (i * 5) % 256, 255 - i, i / 3);
        b.set_colour(i, (i * 5) % 256, 255 - i, i / 3);
    }
    a.set_colour(3, 300, -5, 128);  // components past either end are clamped
    // Blue is 33 in a and 37 in b. A difference of 4 is enough to show in six bits: 33 / 4 = 8 and
    // 37 / 4 = 9.
    b.set_colour(100, 100 * 5 % 256, 255 - 100, 100 / 3 + 4);  // one component apart
    // Compares the colour map, the recorder's copy and the system palette after a load. Components
    // are clamped here before the division, so colour 3 of a is expected as 63, 0 and 32 in the
    // map.
    auto check = [&](const SCREEN_PALETTE &p, const char *step) {
        for (int i = 0; i < 192; i++) {
            int r = std::min(std::max(p.get_red(i), 0), 255) / 4, g = std::min(std::max(p.get_green(i), 0), 255) / 4,
                bl = std::min(std::max(p.get_blue(i), 0), 255) / 4;
            PALETTE_ENTRY m = map_entry(255 - i), h = rec.held[255 - i];
            ASSERT_TRUE(m.red == r && m.green == g && m.blue == bl) << step << ": map entry " << 255 - i;
            ASSERT_TRUE(h.red == r && h.green == g && h.blue == bl) << step << ": back end entry " << 255 - i;
            ASSERT_EQ(SCREEN_PALETTE::system_palette.get_blue(255 - i), p.get_blue(i)) << step << ": " << i;
            ASSERT_EQ(SCREEN_PALETTE::system_palette.get_red(255 - i), p.get_red(i)) << step << ": " << i;
        }
    };
    // The sequence loads each palette twice running and switches in both directions.
    for (char step : std::string("aababbab")) {
        SCREEN_PALETTE &p = step == 'a' ? a : b;
        p.load_hardware_palette();
        check(p, std::string(1, step).c_str());
    }
    // b was the palette loaded last, and both the map and the system palette are now changed
    // behind its back. Loading it again must still restore every entry.
    x11_store_colour(155, 1, 2, 3);  // entry of user colour 100
    SCREEN_PALETTE::system_palette = SCREEN_PALETTE();
    b.load_hardware_palette();
    check(b, "b after the map and the system palette were changed");
    // Being the same object as in an earlier load must not hide the change: user colour 191 has to
    // reach entry 64.
    a.set_colour(191, 9, 9, 9);  // the same palette, changed since its last load
    a.load_hardware_palette();
    check(a, "a changed");
}

}  // namespace
