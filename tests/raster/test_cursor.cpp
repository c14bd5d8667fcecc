// Pointer cursor bitmaps and the cursor cache (no X server: the cache
// logic and the bitmap layout).
#include "raster/block.h"
#include "raster/cursor.h"
#include "test_screen_util.h"

#include <cstdlib>

using Cursor = MemoryScreen;

TEST_F(Cursor, BitmapsLeastSignificantBitFirst) {
    SCRN_BLK *a = mak_scrn_blk(10, 2);
    SCRN_BLK *o = mak_scrn_blk(9, 1);
    memset(blk_pixels(a), 255, 20);
    memset(blk_pixels(o), 0, 9);
    blk_pixels(a)[0] = 0;       // (0, 0) in the mask
    blk_pixels(a)[9] = 0;       // (9, 0)
    blk_pixels(a)[10 + 3] = 0;  // (3, 1)
    blk_pixels(o)[1] = 15;      // (1, 0) in the source
    blk_pixels(o)[8] = 15;      // (8, 0): byte 1, bit 0
    blk_pixels(o)[2] = 14;      // only 15 counts
    unsigned char mask[4], source[4];
    EXPECT_EQ(x11_cursor_bitmaps(a, o, mask, source), 2);
    EXPECT_EQ(mask[0], 0x01);
    EXPECT_EQ(mask[1], 0x02);
    EXPECT_EQ(mask[2], 0x08);
    EXPECT_EQ(mask[3], 0x00);
    EXPECT_EQ(source[0], 0x02);
    EXPECT_EQ(source[1], 0x01);
    EXPECT_EQ(source[2], 0x00);  // the OR block has one row only
    EXPECT_EXIT(x11_create_new_cursor(o, a, 0, 0), ::testing::ExitedWithCode(1),
                "dimensions of 'and_blk' and 'or_blk' do not match");
    free(a);
    free(o);
}

TEST_F(Cursor, CacheReusesPairsAndRefusesA33rd) {
    x11_forget_cursors();
    std::vector<SCRN_BLK *> blocks;
    for (int i = 0; i < 33; i++) {
        blocks.push_back(mak_scrn_blk(4, 4));
        memset(blk_pixels(blocks.back()), 0, 16);
    }
    long defined = x11_cursor_define_cnt();
    x11_define_mouse(blocks[0], blocks[0]);
    x11_define_mouse(blocks[0], blocks[0]);  // the pair shown: nothing happens
    EXPECT_EQ(x11_cursor_define_cnt(), defined + 1);
    EXPECT_EQ(x11_cursor_cache_cnt(), 1);
    x11_define_mouse(blocks[1], blocks[0]);
    x11_define_mouse(blocks[0], blocks[0]);  // back to an earlier pair: cached
    EXPECT_EQ(x11_cursor_cache_cnt(), 2);
    EXPECT_EQ(x11_cursor_define_cnt(), defined + 3);
    for (int i = 2; i < 32; i++)
        x11_define_mouse(blocks[i], blocks[i]);
    EXPECT_EQ(x11_cursor_cache_cnt(), 32);
    x11_define_mouse(blocks[5], blocks[5]);
    EXPECT_EQ(x11_cursor_cache_cnt(), 32);
    EXPECT_EXIT(x11_define_mouse(blocks[32], blocks[32]), ::testing::ExitedWithCode(1),
                "too many X cursor types defined");
    x11_forget_cursors();
    EXPECT_EQ(x11_cursor_cache_cnt(), 0);
    for (SCRN_BLK *b : blocks)
        free(b);
}
