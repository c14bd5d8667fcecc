// Colour histograms.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "raster/block.h"
#include "raster/colour_space.h"

namespace {

// Builds a block one row high with a pixel for each value, in order. The caller releases it with
// free.
SCRN_BLK *block_of(std::initializer_list<int> pixels) {
    SCRN_BLK *b = mak_scrn_blk(int(pixels.size()), 1);
    int i = 0;
    for (int p : pixels) blk_pixels(b)[i++] = (unsigned char)p;
    return b;
}

class ColourSpaceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The system palette is static and shared by all tests, so it is rebuilt before each one.
        SCREEN_PALETTE::system_palette = SCREEN_PALETTE();
        // No colour of the image palette below equals one of these: red 200 occurs only at index
        // 200, where green is 400 & 255 = 144.
        for (int s = 0; s < 64; s++) SCREEN_PALETTE::system_palette.set_colour(s, 200, 200, s);
        // Colour i of the image palette: (i, 2i, 3i) mod 256.
        for (int i = 0; i < 256; i++) pal.set_colour(i, i, (2 * i) & 255, (3 * i) & 255);
    }
    SCREEN_PALETTE pal;
};

TEST_F(ColourSpaceTest, HistogramOfABlock) {
    SCRN_BLK *b = block_of({4, 4, 9, 4});
    COLOUR_SPACE h(b, &pal);
    // A histogram made from a block has an entry for each palette index, including unused ones
    // with a count of 0, so here the entry number is the pixel value.
    ASSERT_EQ(h.get_cnt(), 256);
    EXPECT_EQ(h.get_entry(4).cnt, 3);
    EXPECT_EQ(h.get_entry(9).cnt, 1);
    EXPECT_EQ(h.get_entry(0).cnt, 0);
    EXPECT_EQ(h.get_entry(9).green, 18);
    free(b);
}

TEST_F(ColourSpaceTest, UnionWithAnEmptySpaceHoldsOnlyUsedColours) {
    SCRN_BLK *b = block_of({4, 4, 9, 200});
    auto *empty = new COLOUR_SPACE();
    auto *h = new COLOUR_SPACE(b, &pal);
    COLOUR_SPACE u(empty, h);
    // The sources are deleted before the union is read, so it must hold its own copy of the
    // entries.
    delete empty;
    delete h;
    ASSERT_EQ(u.get_cnt(), 3);
    EXPECT_EQ(u.get_entry(0).red, 4);
    EXPECT_EQ(u.get_entry(0).cnt, 2);
    EXPECT_EQ(u.get_entry(1).red, 9);
    EXPECT_EQ(u.get_entry(2).red, 200);
    free(b);
}

TEST_F(ColourSpaceTest, UnionOfTwoHistogramsAddsTheCounts) {
    SCRN_BLK *b1 = block_of({4, 4, 9});
    SCRN_BLK *b2 = block_of({9, 9, 9, 17});
    auto *empty = new COLOUR_SPACE();
    auto *h1 = new COLOUR_SPACE(b1, &pal);
    // The union with an empty space first drops the unused colours, leaving 4 with count 2 and 9
    // with count 1. The second union then matches by colour: 9 gets 1 + 3 = 4, and 17 is added at
    // the end.
    auto *s1 = new COLOUR_SPACE(empty, h1);
    auto *h2 = new COLOUR_SPACE(b2, &pal);
    COLOUR_SPACE u(s1, h2);
    delete empty;
    delete h1;
    delete s1;
    delete h2;
    ASSERT_EQ(u.get_cnt(), 3);
    EXPECT_EQ(u.get_entry(0).red, 4);
    EXPECT_EQ(u.get_entry(0).cnt, 2);
    EXPECT_EQ(u.get_entry(1).red, 9);
    EXPECT_EQ(u.get_entry(1).cnt, 4);
    EXPECT_EQ(u.get_entry(2).red, 17);
    EXPECT_EQ(u.get_entry(2).cnt, 1);
    free(b1);
    free(b2);
}

TEST_F(ColourSpaceTest, TwoEmptySpacesAreFatal) {
    COLOUR_SPACE a, b;
    // The constructor ends the process, so it runs in the child process of a death test.
    EXPECT_EXIT(COLOUR_SPACE(&a, &b), ::testing::ExitedWithCode(1), "problem");
}

TEST_F(ColourSpaceTest, SystemColoursAreRemoved) {
    SCREEN_PALETTE sys_like;
    for (int i = 0; i < 256; i++) sys_like.set_colour(i, 200, 200, i % 64);
    SCRN_BLK *b = block_of({1, 2, 3, 70});
    COLOUR_SPACE h(b, &sys_like);
    h.subtract_system_palette();
    EXPECT_EQ(h.get_cnt(), 0);
    std::unique_ptr<SCREEN_PALETTE> p(h.extract_palette());
    // An empty space still yields a full palette, owned by the caller, with every colour black.
    for (int i = 0; i < 256; i++) EXPECT_EQ(p->get_red(i) + p->get_green(i) + p->get_blue(i), 0);
    free(b);

    // Others keep their order.
    SCREEN_PALETTE mixed;
    // System colours at the start and in the middle, one of them the last system entry, make the
    // removal close gaps without changing the order.
    mixed.set_colour(0, 200, 200, 5);
    mixed.set_colour(1, 1, 1, 1);
    mixed.set_colour(2, 200, 200, 63);
    mixed.set_colour(3, 2, 2, 2);
    SCRN_BLK *b2 = block_of({0, 1, 2, 3});
    auto *empty = new COLOUR_SPACE();
    auto *h2 = new COLOUR_SPACE(b2, &mixed);
    COLOUR_SPACE u(empty, h2);
    delete empty;
    delete h2;
    u.subtract_system_palette();
    ASSERT_EQ(u.get_cnt(), 2);
    EXPECT_EQ(u.get_entry(0).red, 1);
    EXPECT_EQ(u.get_entry(1).red, 2);
    free(b2);
}

TEST_F(ColourSpaceTest, SortIsStableAndDropsRepeats) {
    // Counts 5, 9, 5 of three colours: 9 first, then the two 5s in order.
    SCREEN_PALETTE p;
    p.set_colour(1, 10, 0, 0);
    p.set_colour(2, 20, 0, 0);
    p.set_colour(3, 30, 0, 0);
    SCRN_BLK *b = block_of({1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3});
    auto *empty = new COLOUR_SPACE();
    auto *h = new COLOUR_SPACE(b, &p);
    COLOUR_SPACE u(empty, h);
    delete empty;
    delete h;
    u.sort();
    ASSERT_EQ(u.get_cnt(), 3);
    EXPECT_EQ(u.get_entry(0).red, 20);
    EXPECT_EQ(u.get_entry(1).red, 10);
    EXPECT_EQ(u.get_entry(2).red, 30);
    free(b);

    // A histogram whose palette repeats a colour keeps it once after sorting.
    SCREEN_PALETTE dup;
    dup.set_colour(4, 7, 7, 7);
    dup.set_colour(5, 7, 7, 7);
    SCRN_BLK *b2 = block_of({4, 4, 5});
    COLOUR_SPACE h2(b2, &dup);
    h2.sort();
    int sevens = 0;
    for (int i = 0; i < h2.get_cnt(); i++) sevens += h2.get_entry(i).red == 7;
    EXPECT_EQ(sevens, 1);
    EXPECT_EQ(h2.get_entry(0).red, 7);
    // The repeat is dropped, not merged: the counts were 2 and 1, and the entry kept has 2, not 3.
    EXPECT_EQ(h2.get_entry(0).cnt, 2);
    free(b2);
}

TEST_F(ColourSpaceTest, ExtractTakesTheFirst256) {
    // 300 distinct colours from two images with different palettes.
    SCREEN_PALETTE p1, p2;
    // Green is 1 in one palette and 2 in the other, so no colour is shared and the union has 256 +
    // 44 = 300 entries.
    for (int i = 0; i < 256; i++) {
        p1.set_colour(i, i, 1, 1);
        p2.set_colour(i, i, 2, 2);
    }
    SCRN_BLK *b1 = mak_scrn_blk(256, 1), *b2 = mak_scrn_blk(44, 1);
    for (int i = 0; i < 256; i++) blk_pixels(b1)[i] = (unsigned char)i;
    for (int i = 0; i < 44; i++) blk_pixels(b2)[i] = (unsigned char)i;
    auto *h1 = new COLOUR_SPACE(b1, &p1);
    auto *h2 = new COLOUR_SPACE(b2, &p2);
    COLOUR_SPACE u(h1, h2);
    delete h1;
    delete h2;
    ASSERT_EQ(u.get_cnt(), 300);
    std::unique_ptr<SCREEN_PALETTE> p(u.extract_palette());
    EXPECT_EQ(p->get_count(), 256);
    // Without a sort the entries of the first histogram come first and fill the palette: its last
    // colour is (255, 1, 1), and the 44 from the second image are left out.
    EXPECT_EQ(p->get_red(255), 255);
    EXPECT_EQ(p->get_green(255), 1);
    free(b1);
    free(b2);
}

}  // namespace
