// Screen dumps: numbered PNG files read back with libpng and checked with
// pngcheck.
#include <gtest/gtest.h>

#include <png.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "test_screen_util.h"
#include "raster/dump.h"
#include "raster/palette.h"
#include "settings/db.h"
#include "support/tempdir.h"

namespace {

// What read_png got out of a file. ok turns true only after the last chunk has been read, so check
// it before trusting the other fields. pixels holds one palette index per byte, row after row with
// no padding.
struct PngImage {
    bool ok = false;
    int width = 0, height = 0, bit_depth = 0, colour_type = 0, palette_len = 0;
    std::vector<png_color> palette;
    std::vector<unsigned char> pixels;
};

// No libpng transforms are set, so rows arrive as stored. The buffer gives each row width bytes,
// which fits 8-bit palette images, the format the first test checks for.
PngImage read_png(const std::string &path) {
    PngImage img;
    FILE *fp = fopen(path.c_str(), "rb");
    if (!fp) return img;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error handlers given, libpng reports a decoding error by jumping back here, so this
    // branch has to release both the structs and the file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        fclose(fp);
        img.ok = false;
        return img;
    }
    png_init_io(png, fp);
    png_read_info(png, info);
    img.width = int(png_get_image_width(png, info));
    img.height = int(png_get_image_height(png, info));
    img.bit_depth = png_get_bit_depth(png, info);
    img.colour_type = png_get_color_type(png, info);
    png_colorp plte = nullptr;
    int n = 0;
    // plte points into memory libpng owns, hence the copy before the read struct is destroyed.
    // Without a palette chunk n stays 0.
    if (png_get_PLTE(png, info, &plte, &n)) img.palette.assign(plte, plte + n);
    img.palette_len = n;
    img.pixels.resize(size_t(img.width) * img.height);
    for (int y = 0; y < img.height; y++) png_read_row(png, img.pixels.data() + size_t(y) * img.width, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(fp);
    img.ok = true;
    return img;
}

// The path goes through the shell in single quotes, so it must not contain one itself. A missing
// pngcheck program also gives a non-zero status and counts as a failure.
bool pngcheck_ok(const std::string &path) {
    std::string cmd = "pngcheck -q '" + path + "' >/dev/null 2>&1";
    return system(cmd.c_str()) == 0;
}

// Points launch_dir at a fresh temporary directory for each test. TearDown puts the old pointer
// back before dir, a member, is destroyed.
class DumpTest : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_launch_dir = launch_dir;
        launch_dir = const_cast<char *>(dir.path().c_str());
        memory_screen(40, 30);
        scramble_screen();
        // The three channels follow different formulas, so a swapped channel or shifted entry
        // shows up: entry 100 is (100, 155, 44), as 300 & 255 is 44.
        for (int s = 0; s < 256; s++) SCREEN_PALETTE::system_palette.set_colour(s, s, 255 - s, (s * 3) & 255);
    }
    void TearDown() override { launch_dir = saved_launch_dir; }
    std::string name(int n) {
        char b[32];
        snprintf(b, sizeof b, "scrn%04d.png", n);
        return dir.file(b);
    }
    TempDir dir;
    char *saved_launch_dir = nullptr;
};

TEST_F(DumpTest, WholeScreenReadsBackAsTheFrameBufferAndSystemPalette) {
    // The counter carries on from test to test, so the expected file name comes from its value
    // just before the dump, not from a fixed number.
    int first = get_screen_dump_count();
    ASSERT_EQ(print_screen(), 0);
    std::string path = name(first);
    ASSERT_TRUE(pngcheck_ok(path));
    PngImage img = read_png(path);
    ASSERT_TRUE(img.ok);
    EXPECT_EQ(img.width, 40);
    EXPECT_EQ(img.height, 30);
    EXPECT_EQ(img.bit_depth, 8);
    EXPECT_EQ(img.colour_type, PNG_COLOR_TYPE_PALETTE);
    ASSERT_EQ(img.palette_len, 256);
    for (int s = 0; s < 256; s++) {
        EXPECT_EQ(img.palette[s].red, s);
        EXPECT_EQ(img.palette[s].green, 255 - s);
        EXPECT_EQ(img.palette[s].blue, (s * 3) & 255);
    }
    for (int y = 0; y < 30; y++)
        for (int x = 0; x < 40; x++) ASSERT_EQ(img.pixels[size_t(y) * 40 + x], pix(x, y));
    // No temporary file may be left beside the finished one.
    struct stat st;
    EXPECT_NE(stat((path + ".tmp").c_str(), &st), 0);
}

TEST_F(DumpTest, NumberedInOrderWhateverTheRectangle) {
    int n = get_screen_dump_count();
    ASSERT_EQ(print_screen(3, 4, 3, 4), 0);  // 1 x 1
    ASSERT_EQ(print_screen(10, 12, 2, 5), 0);  // corners swapped
    EXPECT_EQ(get_screen_dump_count(), n + 2);
    PngImage one = read_png(name(n));
    ASSERT_TRUE(one.ok);
    EXPECT_TRUE(pngcheck_ok(name(n)));
    EXPECT_EQ(one.width, 1);
    EXPECT_EQ(one.height, 1);
    EXPECT_EQ(one.palette_len, 256);
    EXPECT_EQ(one.pixels[0], pix(3, 4));
    PngImage two = read_png(name(n + 1));
    ASSERT_TRUE(two.ok);
    // Both corners are included: columns 2 to 10 make 9, rows 5 to 12 make 8.
    EXPECT_EQ(two.width, 9);
    EXPECT_EQ(two.height, 8);
    EXPECT_EQ(two.pixels[0], pix(2, 5));
    EXPECT_EQ(two.pixels[8 * 9 - 1], pix(10, 12));
}

TEST_F(DumpTest, RectangleIsCutToTheTarget) {
    int n = get_screen_dump_count();
    ASSERT_EQ(print_screen(-5, -5, 100, 10), 0);
    PngImage img = read_png(name(n));
    ASSERT_TRUE(img.ok);
    EXPECT_EQ(img.width, 40);
    // Rows 0 to 10 remain of -5 to 10, and columns 0 to 39 of -5 to 100.
    EXPECT_EQ(img.height, 11);
    EXPECT_EQ(img.pixels[0], pix(0, 0));
    // Wholly outside: reported, no file, the program goes on.
    testing::internal::CaptureStderr();
    EXPECT_EQ(print_screen(50, 50, 60, 60), -1);
    testing::internal::GetCapturedStderr();
    struct stat st;
    EXPECT_NE(stat(name(n + 1).c_str(), &st), 0);
}

TEST_F(DumpTest, MemoryTargetIsRead) {
    std::vector<unsigned char> mem(size_t(7) * 5);
    // The values run from 200 to 234 without repeating, so any misplaced pixel is noticed.
    for (size_t i = 0; i < mem.size(); i++) mem[i] = (unsigned char)(200 + i);
    SCREEN_MAP keep = get_screen_map();
    SCREEN_MAP m = gen_screen_map(mem.data(), 7, 5);
    set_screen_map(m);
    int n = get_screen_dump_count();
    ASSERT_EQ(print_screen(0, 0, 100, 100), 0);
    set_screen_map(keep);
    free(m.alloc);
    PngImage img = read_png(name(n));
    ASSERT_TRUE(img.ok);
    EXPECT_EQ(img.width, 7);
    EXPECT_EQ(img.height, 5);
    EXPECT_EQ(img.pixels, mem);
}

TEST_F(DumpTest, UnwritableDirectoryIsReportedAndNotFatal) {
    std::string bad = dir.file("no/such/dir");
    launch_dir = const_cast<char *>(bad.c_str());
    int n = get_screen_dump_count();
    testing::internal::CaptureStderr();
    EXPECT_EQ(print_screen(), -1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("while trying to open PNG file"), std::string::npos);
    // A dump that fails to open its file still uses up its number.
    EXPECT_EQ(get_screen_dump_count(), n + 1);
    // A null directory fails with a different message from one that cannot be written to.
    launch_dir = nullptr;
    testing::internal::CaptureStderr();
    EXPECT_EQ(print_screen(), -1);
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("could not determin launch directory"), std::string::npos);
}

}  // namespace
