// The vector font drawn: every glyph keeps its ink within its advance, no
// two glyphs look alike, and the sheets of all glyphs match the reviewed
// pictures in tests/shapes/data (VELM_UPDATE_GOLDEN=1 writes them anew).
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "shapes/vchar.h"
#include "shapes_vchar_support.h"

namespace {

const char kGoldenDir[] = VELM_SOURCE_DIR "/tests/shapes/data";

// A code counts as defined when the template gives it an advance above zero. The codes come out in
// ascending order, which the pair lookup in NoTwoGlyphsLookAlikeAt40Pixels relies on.
std::vector<int> defined_codes() {
    std::vector<int> codes;
    VCHAR *t = VCHAR::vchar_tmpl;
    for (int c = 0; c < 256; c++)
        if (t->get_advance(c) > 0) codes.push_back(c);
    return codes;
}

// The pairs the glyph source allows to look alike ("alike <code> <code>").
std::set<std::pair<int, int>> alike_pairs() {
    // Each pair is stored smaller code first, so the file may name the two in either order. Lines
    // that don't begin with "alike" and two numbers are skipped, and a file that can't be opened
    // allows no pairs.
    std::set<std::pair<int, int>> pairs;
    std::ifstream in(VELM_SOURCE_DIR "/tools/vfont/glyphs.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string word;
        int a, b;
        if (s >> word && word == "alike" && s >> a >> b) pairs.insert({std::min(a, b), std::max(a, b)});
    }
    return pairs;
}

// The size at which the "normal" set is `height` pixels high.
long size_for_height(int height) {
    // Counts up to the first size whose height, cut to whole pixels, reaches the wanted one. For
    // 14, size 43 gives 13.76, cut to 13, and size 44 gives 14.08, cut to 14. A step adds less
    // than one pixel, so no height is jumped over.
    long size = 1;
    while ((int)(0.32f * (float)(size * 1024)) >> 10 < height) size++;
    return size;
}

using INK = std::set<std::pair<int, int>>;

// The ink of one glyph drawn alone at (x, y), relative to that corner.
INK glyph_ink(int c, int x, int y) {
    // The screen is cleared first, so what is lit afterwards belongs to this glyph alone. Ink left
    // of or above (x, y) gets negative coordinates.
    memory_screen(640, 480, 0);
    vchar_list.get(0)->draw_vchar(x, y, c, 15, 1);
    INK ink;
    for (auto p : pixels_not(0)) ink.insert({p.first - x, p.second - y});
    return ink;
}

bool write_gray_png(const std::string &path, const std::vector<unsigned char> &pixels, int w, int h) {
    FILE *fp = fopen(path.c_str(), "wb");
    if (!fp) return false;
    png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(p);
    // libpng reports an error by jumping back here with a nonzero value, so this branch cleans up
    // for every png call below it.
    if (setjmp(png_jmpbuf(p))) {
        png_destroy_write_struct(&p, &info);
        fclose(fp);
        return false;
    }
    png_init_io(p, fp);
    png_set_IHDR(p, info, w, h, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(p, info);
    for (int y = 0; y < h; y++) png_write_row(p, const_cast<png_bytep>(&pixels[size_t(y) * w]));
    png_write_end(p, info);
    png_destroy_write_struct(&p, &info);
    // Buffered data may reach the disk no earlier than this, so a failing close counts as a failed
    // write.
    return fclose(fp) == 0;
}

bool read_gray_png(const std::string &path, std::vector<unsigned char> &pixels, int &w, int &h) {
    png_image img;
    memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
    // The format has to be set before PNG_IMAGE_SIZE is used, which works out the buffer from it
    // and from the width and height. One gray byte per pixel is the layout the sheet test compares
    // with.
    img.format = PNG_FORMAT_GRAY;
    w = (int)img.width;
    h = (int)img.height;
    pixels.assign(PNG_IMAGE_SIZE(img), 0);
    bool ok = png_image_finish_read(&img, nullptr, pixels.data(), 0, nullptr) != 0;
    png_image_free(&img);
    return ok;
}

}  // namespace

TEST_F(VcharTest, InkStaysWithinEachAdvance) {
    std::vector<int> codes = defined_codes();
    // The loops below would pass unnoticed over a missing glyph, so the count is fixed here and
    // has to change along with the font.
    ASSERT_EQ(codes.size(), 93u);
    for (int height : {14, 40, 120}) {
        long size = size_for_height(height);
        VCHAR::scale_vchar(size);
        VCHAR *v = vchar_list.get(0);
        // Heights and advances carry 10 fraction bits; the shift gives whole pixels.
        ASSERT_EQ(v->get_pixel_char_height() >> 10, height);
        ASSERT_TRUE(v->uses_strokes());
        for (int c : codes) {
            SCOPED_TRACE("height " + std::to_string(height) + " code " + std::to_string(c));
            // Drawing at (20, 20) leaves room on the screen for ink that strays left of or above
            // the corner, so that it is measured and not cut off.
            INK ink = glyph_ink(c, 20, 20);
            int adv = v->get_pixel_advance(c) >> 10;
            if (c == ' ') {
                EXPECT_TRUE(ink.empty());
                continue;
            }
            ASSERT_FALSE(ink.empty());
            int lo = 1000, hi = -1000, top = 1000, bottom = -1000;
            for (auto p : ink) {
                lo = std::min(lo, p.first), hi = std::max(hi, p.first);
                top = std::min(top, p.second), bottom = std::max(bottom, p.second);
            }
            // One pixel of slack is allowed left of the pen and above the top. Downwards the limit
            // includes descenders: at height 14, 19.6 is cut to 19 and one is added, so row 20 is
            // the last allowed.
            EXPECT_GE(lo, -1);
            EXPECT_LE(hi, adv) << "advance " << adv;
            EXPECT_GE(top, -1);
            EXPECT_LE(bottom, (int)(height * 1.4) + 1);
        }
    }
}

TEST_F(VcharTest, NoTwoGlyphsLookAlikeAt40Pixels) {
    VCHAR::scale_vchar(size_for_height(40));
    std::vector<int> codes = defined_codes();
    std::map<int, INK> ink;
    // All glyphs are drawn once at the same corner, so their ink sets can be compared directly.
    for (int c : codes) ink[c] = glyph_ink(c, 20, 20);
    std::set<std::pair<int, int>> allowed = alike_pairs();
    for (size_t i = 0; i < codes.size(); i++)
        for (size_t j = i + 1; j < codes.size(); j++) {
            int a = codes[i], b = codes[j];
            if (allowed.count({a, b})) continue;
            EXPECT_NE(ink[a], ink[b]) << "codes " << a << " and " << b << " look the same";
        }
}

TEST_F(VcharTest, TheSheetsOfAllGlyphsMatchTheReviewedPictures) {
    const int W = 1024, H = 1024;
    std::vector<int> codes = defined_codes();
    const char *update = getenv("VELM_UPDATE_GOLDEN");
    for (int height : {14, 40, 120}) {
        SCOPED_TRACE("height " + std::to_string(height));
        memory_screen(W, H, 0);
        VCHAR::scale_vchar(size_for_height(height));
        VCHAR *v = vchar_list.get(0);
        // The pen is kept in 1/1024 pixel and cut to whole pixels for drawing alone, so the
        // fractions of the advances add up along a row instead of being lost.
        int64_t x = 4 * 1024;
        int y = 4;
        for (int c : codes) {
            int64_t adv = v->get_pixel_advance(c);
            // A glyph whose advance would end beyond pixel 1020 starts a new row, which keeps a
            // margin of 4 pixels at the right.
            if ((x + adv) >> 10 > W - 4) {
                x = 4 * 1024;
                y += v->get_pixel_line_spacing() >> 10;
            }
            v->draw_vchar((int)(x >> 10), y, c, 15, 1);
            x += adv;
        }
        // The last row must fit in the picture too, or glyphs cut off at the bottom would go
        // uncompared.
        ASSERT_LE(y + (v->get_pixel_line_spacing() >> 10), H);
        std::vector<unsigned char> gray(size_t(W) * H);
        for (int yy = 0; yy < H; yy++)
            for (int xx = 0; xx < W; xx++) gray[size_t(yy) * W + xx] = pix(xx, yy) ? 255 : 0;
        std::string golden_path = kGoldenDir + std::string("/vchar_sheet_") + std::to_string(height) + ".png";
        // In update mode the sheet is written and the comparison skipped, so such a run says
        // nothing about whether the glyphs changed.
        if (update && *update == '1') {
            ASSERT_TRUE(write_gray_png(golden_path, gray, W, H));
            continue;
        }
        std::vector<unsigned char> golden;
        int gw = 0, gh = 0;
        ASSERT_TRUE(read_gray_png(golden_path, golden, gw, gh)) << golden_path;
        ASSERT_EQ(gw, W);
        ASSERT_EQ(gh, H);
        int differ = 0;
        for (size_t i = 0; i < gray.size(); i++) differ += gray[i] != golden[i];
        EXPECT_EQ(differ, 0) << "pixels differing from the reviewed sheet";
    }
}
