// The shipped configuration document data/velm.cfg reads back with the
// palettes and fonts the program relies on.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "doc_util.h"
#include "objects/object_list.h"
#include "objects/read_object_list.h"
#include "objects/write_object_list.h"
#include "raster/types.h"
#include "support/run_program.h"
#include "support/tempdir.h"

namespace {

// The loaders and the font sink are plain functions without a context argument, so they leave what
// they read in this one shared object. read_cfg() clears it and hands out a copy.
struct Loaded {
    std::vector<int> system, user;  // r, g, b triples
    std::vector<std::string> font_order;
    std::map<std::string, std::vector<int>> font_cells;  // name -> width, height, glyphs with ink
    int records = 0;
} loaded;

// The record gives the number of colours first, then three hex bytes for each. The loop also stops
// on a parameter error, so a count larger than the data cannot keep it running.
std::vector<int> read_colours(READ_OBJECT_LIST *r) {
    long n = r->read_long();
    std::vector<int> v;
    for (long i = 0; i < n && !r->param_error(); i++)
        for (int k = 0; k < 3; k++) v.push_back(r->read_hex_byte());
    return v;
}

// The palette is kept as a side effect and null is returned, so the record adds no object to the
// list; read_cfg() checks that the list stays empty.
void *system_palette(READ_OBJECT_LIST *r) {
    loaded.system = read_colours(r);
    return nullptr;
}

void *user_palette(READ_OBJECT_LIST *r) {
    loaded.user = read_colours(r);
    return nullptr;
}

// The sink owns all it is given: each glyph is released with free(), the glyph array and the name
// with delete[]. The name is therefore copied into the results before it is deleted.
void font_sink(char *name, int width, int height, SCRN_BLK **glyphs) {
    int ink = 0;
    for (int i = 0; i < 256; i++) {
        const unsigned char *px = blk_pixels(glyphs[i]);
        bool any = false;
        for (int k = 0; k < blk_xlen(glyphs[i]) * blk_ylen(glyphs[i]); k++) any |= px[k] != 0;
        // A glyph counts once if it has at least one nonzero pixel, so a blank glyph adds nothing
        // to the total.
        ink += any;
        EXPECT_EQ(blk_ylen(glyphs[i]), height);
        free(glyphs[i]);
    }
    loaded.font_order.push_back(name);
    loaded.font_cells[name] = {width, height, ink};
    delete[] glyphs;
    delete[] name;
}

// Returns a copy, so the results of two reads can be held side by side. The sink is unset again
// because it is global, and the document's comment is deleted separately from the list.
Loaded read_cfg(const std::string &path) {
    loaded = Loaded();
    install_record_loader("system_palette", system_palette, nullptr);
    install_record_loader("default_user_palette", user_palette, nullptr);
    font_record_sink = font_sink;
    OBJECT_LIST *l = READ_OBJECT_LIST::read_object_list(path.c_str(), nullptr);
    EXPECT_NE(l, nullptr) << path;
    if (l) {
        EXPECT_EQ(l->get_len(), 0) << "velm.cfg acts through its records only";
    }
    delete l;
    delete READ_OBJECT_LIST::get_comment();
    font_record_sink = nullptr;
    return loaded;
}

const std::string cfg = std::string(VELM_SOURCE_DIR) + "/data/velm.cfg";

TEST(VelmCfg, Palettes) {
    Loaded c = read_cfg(cfg);
    ASSERT_EQ(c.system.size(), 64u * 3);
    ASSERT_EQ(c.user.size(), 192u * 3);
    // The colours lie flat in one vector, three values each, so colour 16 starts at index 48.
    auto rgb = [&](int i) { return std::vector<int>{c.system[3 * i], c.system[3 * i + 1], c.system[3 * i + 2]}; };
    EXPECT_EQ(rgb(0), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(rgb(15), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(rgb(16), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(rgb(31), (std::vector<int>{255, 255, 255}));
    // Colours 16 to 31 form the ramp. The loop ends at 30 because each step looks at the next
    // colour, and 31 is already known to be white.
    for (int i = 16; i < 31; i++) {
        std::vector<int> a = rgb(i), b = rgb(i + 1);
        EXPECT_EQ(a[0], a[1]) << "grey " << i;
        EXPECT_EQ(a[1], a[2]) << "grey " << i;
        EXPECT_LT(a[0], b[0]) << "the grey ramp rises at " << i;
    }
    // Glue points (5) and line-end samples (4) must stand out from the
    // white ink and the black background.
    for (int i : {4, 5, 10}) {
        std::vector<int> v = rgb(i);
        EXPECT_FALSE(v[0] == v[1] && v[1] == v[2]) << "colour " << i << " is a grey";
    }
}

TEST(VelmCfg, Fonts) {
    Loaded c = read_cfg(cfg);
    std::string default_name = "system";  // data/velm.ini: default_font.name
    std::string ini = slurp(std::string(VELM_SOURCE_DIR) + "/data/velm.ini");
    // Ties the name used here to the shipped settings, so a change of default font in one file
    // alone fails the test.
    EXPECT_NE(ini.find("{ default_font\nname = '" + default_name + "'"), std::string::npos);
    std::vector<std::string> want = {"system", "fnt0_6x13", default_name};
    const char *fallback[] = {"fnt1_6x4",  "fnt1_6x5",  "fnt1_6x6",  "fnt1_8x5",  "fnt1_8x6",
                              "fnt1_10x5", "fnt1_8x7",  "fnt1_10x6", "fnt1_8x8",  "fnt1_10x7",
                              "fnt1_12x6", "fnt1_13x6", "fnt1_10x8", "fnt1_12x7", "fnt1_12x8",
                              "fnt1_14x7", "fnt1_13x8", "fnt1_14x8", "fnt1_16x8", "fnt1_15x9"};
    for (const char *f : fallback) {
        want.push_back(f);
        // fnt1_<height>x<width>
        int h = 0, w = 0;
        // These names give the height first while font_cells stores the width first: fnt1_6x4 is 6
        // high and 4 wide. fnt0_6x13 below is the other way round, 6 wide and 13 high.
        ASSERT_EQ(sscanf(f, "fnt1_%dx%d", &h, &w), 2);
        // Must stop the test here, because operator[] on a missing name would insert an empty
        // vector and the next line would index past its end.
        ASSERT_TRUE(c.font_cells.count(f)) << f;
        EXPECT_EQ(c.font_cells[f][0], w) << f;
        EXPECT_EQ(c.font_cells[f][1], h) << f;
    }
    for (auto &n : want) {
        ASSERT_TRUE(c.font_cells.count(n)) << n;
        EXPECT_GE(c.font_cells[n][2], 95) << n << " has the printable characters";
    }
    EXPECT_EQ(c.font_cells["fnt0_6x13"][0], 6);
    EXPECT_EQ(c.font_cells["fnt0_6x13"][1], 13);
    EXPECT_EQ(c.font_order.back(), default_name) << "the last font record sets the default font";
}

TEST(VelmCfg, GeneratedFromItsSources) {
    std::string gen = std::string(VELM_BINARY_DIR) + "/tools/cfggen/cfggen";
    struct stat st;
    if (stat(gen.c_str(), &st) != 0) GTEST_SKIP() << "cfggen not built";
    TempDir dir;
    ProgramResult r = run_program({gen, "build", std::string(VELM_SOURCE_DIR) + "/tools/cfggen", dir.file("velm.cfg")});
    ASSERT_EQ(r.status, 0) << r.err;
    Loaded fresh = read_cfg(dir.file("velm.cfg"));
    Loaded shipped = read_cfg(cfg);
    // What is compared is the content as read, not the bytes of the files, so differences in
    // layout alone do not count. The order of the fonts does, since the last one becomes the
    // default.
    EXPECT_EQ(fresh.system, shipped.system) << "data/velm.cfg is out of date: regenerate it";
    EXPECT_EQ(fresh.user, shipped.user);
    EXPECT_EQ(fresh.font_order, shipped.font_order);
    EXPECT_EQ(fresh.font_cells, shipped.font_cells);
}

}  // namespace
