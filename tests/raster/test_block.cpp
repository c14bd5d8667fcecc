// Pixel blocks: memory operations, reading and putting.
#include "raster/block.h"
#include "test_screen_util.h"

#include <cstdlib>
#include <random>
#include <string>

using Block = MemoryScreen;

namespace {
// A block from rows of hex digits.
SCRN_BLK *blk_of(const std::vector<std::string> &rows) {
    SCRN_BLK *b = mak_scrn_blk(int(rows.empty() ? 0 : rows[0].size()), int(rows.size()));
    for (size_t y = 0; y < rows.size(); y++)
        for (size_t x = 0; x < rows[y].size(); x++)
            blk_pixels(b)[y * rows[y].size() + x] = (unsigned char)std::stoi(std::string(1, rows[y][x]), nullptr, 16);
    return b;
}
std::vector<std::string> rows_of(SCRN_BLK *b) {
    std::vector<std::string> r;
    for (int y = 0; y < b->ylen; y++) {
        std::string s;
        for (int x = 0; x < b->xlen; x++)
            s += "0123456789ABCDEF"[blk_pixels(b)[y * b->xlen + x] & 15];
        r.push_back(s);
    }
    return r;
}
struct FREE {
    void operator()(SCRN_BLK *b) const { free(b); }
};
using BLK = std::unique_ptr<SCRN_BLK, FREE>;
}  // namespace

TEST(BlockMemory, AllocationAndLimits) {
    BLK z(mak_scrn_blk(0, 0));
    EXPECT_EQ(z->xlen, 0);
    BLK big(mak_scrn_blk(65535, 1));
    EXPECT_EQ(big->xlen, 65535);
    EXPECT_EXIT(mak_scrn_blk(-1, 3), ::testing::ExitedWithCode(1), "invalid block dimensions -1 3");
    EXPECT_EXIT(mak_scrn_blk(65536, 1), ::testing::ExitedWithCode(1), "invalid block dimensions 65536 1");
    BLK a(blk_of({"123", "456"}));
    BLK d(dup_block(a.get()));
    EXPECT_EQ(rows_of(d.get()), rows_of(a.get()));
}

TEST(BlockMemory, Scaling) {
    BLK two(blk_of({"12", "34"}));
    BLK up(scale_image(two.get(), 4, 4));
    EXPECT_EQ(rows_of(up.get()), (std::vector<std::string>{"1122", "1122", "3344", "3344"}));
    BLK four(blk_of({"0123", "4567", "89AB", "CDEF"}));
    BLK down(scale_image(four.get(), 2, 2));
    EXPECT_EQ(rows_of(down.get()), (std::vector<std::string>{"02", "8A"}));
    BLK odd(scale_image(four.get(), 3, 1));
    EXPECT_EQ(rows_of(odd.get()), (std::vector<std::string>{"012"}));
    // A zero-sized target is an empty block, not a division by zero; an
    // empty source scales to a block of 0.
    BLK none(scale_image(four.get(), 0, 5));
    EXPECT_EQ(none->xlen, 0);
    EXPECT_EQ(none->ylen, 5);
    BLK empty(mak_scrn_blk(0, 0));
    BLK from_empty(scale_image(empty.get(), 2, 1));
    EXPECT_EQ(rows_of(from_empty.get()), (std::vector<std::string>{"00"}));
    // Wide sources do not overflow the 16.16 step.
    BLK wide(mak_scrn_blk(60000, 1));
    for (int x = 0; x < 60000; x++)
        blk_pixels(wide.get())[x] = (unsigned char)(x / 10000);
    BLK narrow(scale_image(wide.get(), 6, 1));
    EXPECT_EQ(rows_of(narrow.get()), (std::vector<std::string>{"012345"}));
}

TEST(BlockMemory, ExtractMergeSet) {
    BLK b(blk_of({"0123", "4567", "89AB"}));
    struct CASE {
        int x, y, w, h;
        std::vector<std::string> want;
    } cases[] = {
        {1, 1, 2, 2, {"56", "9A"}},
        {-1, 0, 3, 1, {"01"}},      // a negative start shortens the size
        {2, 1, 10, 10, {"67", "AB"}},  // cut to the block
        {4, 0, 2, 2, {"", ""}},     // at the width: width 0
    };
    for (auto &c : cases) {
        BLK e(extract_block(b.get(), c.x, c.y, c.w, c.h));
        EXPECT_EQ(rows_of(e.get()), c.want) << c.x << "," << c.y;
    }
    EXPECT_EXIT(extract_block(b.get(), 0, 0, -1, 2), ::testing::ExitedWithCode(1), "extract_block: dst_xlen = -1");

    BLK dst(blk_of({"0000", "0000", "0000"}));
    BLK src(blk_of({"1234", "5678", "9ABC"}));
    merge_block(dst.get(), src.get(), -3, -2);
    EXPECT_EQ(rows_of(dst.get()), (std::vector<std::string>{"C000", "0000", "0000"}));
    merge_block(dst.get(), src.get(), 2, 1);
    EXPECT_EQ(rows_of(dst.get()), (std::vector<std::string>{"C000", "0012", "0056"}));
    merge_block(dst.get(), src.get(), 9, 9);  // wholly outside: nothing

    set_block(dst.get(), -1, 2, 3, 5, 0xE);
    EXPECT_EQ(rows_of(dst.get()), (std::vector<std::string>{"C000", "0012", "EE56"}));
    EXPECT_EXIT(set_block(dst.get(), 0, 0, 1, -2, 1), ::testing::ExitedWithCode(1),
                "set_block: req_xlen = 1, req_ylen = -2");
}

TEST(BlockMemory, Shifts) {
    struct CASE {
        void (*shift)(SCRN_BLK *, int);
        int n;
        std::vector<std::string> want;
    } cases[] = {
        {shift_block_left, 1, {"2340", "6780", "ABC0"}},
        {shift_block_left, 9, {"0000", "0000", "0000"}},
        {shift_block_right, 3, {"0001", "0005", "0009"}},
        {shift_block_up, 1, {"5678", "9ABC", "9ABC"}},   // bottom rows keep their contents
        {shift_block_up, 5, {"1234", "5678", "9ABC"}},
        {shift_block_down, 2, {"1234", "5678", "1234"}},  // top rows keep theirs
    };
    for (auto &c : cases) {
        BLK b(blk_of({"1234", "5678", "9ABC"}));
        c.shift(b.get(), c.n);
        EXPECT_EQ(rows_of(b.get()), c.want) << c.n;
    }
}

TEST_F(Block, GetAndPut) {
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
            screen_base[y * W + x] = (unsigned char)(x + 3 * y);
    BLK g(get_block(12, 8, 10, 5));  // corners in any order
    ASSERT_EQ(g->xlen, 3);
    ASSERT_EQ(g->ylen, 4);
    EXPECT_EQ(blk_pixels(g.get())[0], 10 + 15);
    push_clip_region(0, 0, 9, 9);
    BLK cut(get_block(5, 5, 20, 20));
    EXPECT_EQ(cut->xlen, 5);
    EXPECT_EQ(cut->ylen, 5);
    BLK outside(get_block(30, 30, 40, 40));
    EXPECT_EQ(outside->xlen, 0);
    EXPECT_EQ(outside->ylen, 0);
    pop_clip_region();

    // Half off the screen: the full size, the visible half from the screen.
    BLK half(get_block_regardless(-4, 0, 3, 1));
    ASSERT_EQ(half->xlen, 8);
    ASSERT_EQ(half->ylen, 2);
    EXPECT_EQ(blk_pixels(half.get())[4], 0);
    EXPECT_EQ(blk_pixels(half.get())[7], 3);
    EXPECT_EQ(blk_pixels(half.get())[8 + 5], 1 + 3);
    BLK none(get_block_regardless(-40, -40, -30, -30));
    for (int i = 0; i < 11 * 11; i++)
        ASSERT_EQ(blk_pixels(none.get())[i], 0);

    fill_screen(0);
    auto before = snapshot();
    BLK zero(mak_scrn_blk(0, 0));
    put_block(5, 5, zero.get());
    put_block(5, 5, zero.get(), 10, 10);
    EXPECT_EQ(snapshot(), before);
    BLK b(blk_of({"123", "456"}));
    put_block(-1, 148, b.get());  // clipped on two sides
    EXPECT_EQ(pix(0, 148), 2);
    EXPECT_EQ(pix(1, 149), 6);
    put_block(100, 100, b.get(), 6, 4);
    EXPECT_EQ(pix(100, 100), 1);
    EXPECT_EQ(pix(101, 101), 1);
    EXPECT_EQ(pix(105, 103), 6);
    push_clip_region(103, 0, W - 1, H - 1);
    fill_screen(0);
    put_block(100, 100, b.get(), 6, 4);  // the clipped part keeps the full block's mapping
    pop_clip_region();
    EXPECT_EQ(pix(102, 100), 0);
    EXPECT_EQ(pix(103, 100), 2);
    EXPECT_EQ(pix(104, 102), 6);
}

TEST_F(Block, TranslatedGreyOutlineAndCombined) {
    BLK b(blk_of({"0F0", "F0F"}));
    fill_screen(7);
    reset_xlat_colour_tbl();
    for (int i = 0; i < 256; i++)
        set_xlat_colour_tbl(i, 255);
    auto before = snapshot();
    put_xlat_block(0, 0, b.get());
    EXPECT_EQ(snapshot(), before);  // every entry transparent
    reset_xlat_colour_tbl();
    set_xlat_colour_tbl(0, 255);
    set_xlat_colour_tbl(15, 3);
    EXPECT_EQ(get_xlat_colour(15), 3);
    put_xlat_block(0, 0, b.get());
    EXPECT_EQ(pix(0, 0), 7);
    EXPECT_EQ(pix(1, 0), 3);
    EXPECT_EXIT(set_xlat_colour_tbl(256, 1), ::testing::ExitedWithCode(1), "out of range 0..255");
    reset_xlat_colour_tbl();

    unsigned char grey[256];
    for (int i = 0; i < 256; i++)
        grey[i] = (unsigned char)(i / 2);
    put_grey_block(10, 0, b.get(), grey);
    EXPECT_EQ(pix(10, 0), 0);
    EXPECT_EQ(pix(11, 0), 7);

    fill_screen(0x11);
    put_outline_block(20, 0, b.get(), 0x8003);
    EXPECT_EQ(pix(20, 0), 0x11);
    EXPECT_EQ(pix(21, 0), 0x12);
    put_outline_block(20, 0, b.get(), 0x8003);
    EXPECT_EQ(pix(21, 0), 0x11);
    put_outline_block(20, 0, b.get(), 9);
    EXPECT_EQ(pix(21, 0), 9);

    fill_screen(0xF0);
    BLK mask(mak_scrn_blk(2, 1));
    blk_pixels(mask.get())[0] = 0x03;
    blk_pixels(mask.get())[1] = 0xCC;
    and_block(0, 0, mask.get());
    EXPECT_EQ(pix(0, 0), 0x00);
    EXPECT_EQ(pix(1, 0), 0xC0);
    or_block(0, 0, mask.get());
    EXPECT_EQ(pix(0, 0), 0x03);
    EXPECT_EQ(pix(1, 0), 0xCC);
    EXPECT_EQ(pix(2, 0), 0xF0);
}

// Embossing looks one row down and one column left; on the last row and
// in the first column that neighbour lies outside and counts as 0 (the
// sanitizer build checks nothing outside the block is read).
TEST_F(Block, ChiselBlock) {
    BLK b(blk_of({"F00", "0F0", "00F"}));
    fill_screen(1);
    put_chisel_block(0, 0, b.get());
    EXPECT_EQ(rows_of(BLK(get_block(0, 0, 2, 2)).get()), (std::vector<std::string>{"D10", "1D1", "11D"}));
    EXPECT_EQ(pix(2, 0), 16);  // 0 over 15
    BLK c(blk_of({"0F", "F0"}));
    fill_screen(1);
    put_chisel_block(5, 5, c.get());
    // (1,0) is 15 over 15: not drawn; (0,0) is 0 over nothing; (0,1) is 15 on
    // the last row: 29.
    EXPECT_EQ(pix(5, 5), 1);
    EXPECT_EQ(pix(6, 5), 1);
    EXPECT_EQ(pix(5, 6), 29);
    EXPECT_EQ(pix(6, 6), 1);
    BLK e(blk_of({"00", "F0"}));
    put_chisel_block(10, 10, e.get());
    EXPECT_EQ(pix(11, 10), 16);  // 0 over 15
}

// The scaled puts against a bare nearest-neighbour rule: screen pixel
// (x + i, y + j) of a w x h put shows source pixel ((i * sw << 16) / w >> 16,
// (j * sh << 16) / h >> 16), the grey put through its table, and clipping
// keeps the full put's mapping.
TEST_F(Block, ScaledPutsFollowTheNearestPixelRule) {
    BLK src(mak_scrn_blk(13, 7));
    for (int i = 0; i < 13 * 7; i++)
        blk_pixels(src.get())[i] = (unsigned char)(i * 37 + 11);
    unsigned char grey[256];
    for (int i = 0; i < 256; i++)
        grey[i] = (unsigned char)(255 - i);
    struct Case {
        int x, y, w, h;
    } cases[] = {{3, 4, 52, 21}, {10, 10, 5, 3}, {-17, -9, 80, 40}, {W - 20, H - 10, 64, 64}, {0, 0, 13, 7}};
    for (const Case &c : cases)
        for (bool through_grey : {false, true}) {
            fill_screen(0);
            if (through_grey)
                put_grey_block(c.x, c.y, src.get(), c.w, c.h, grey);
            else
                put_block(c.x, c.y, src.get(), c.w, c.h);
            long long hs = (13LL << 16) / c.w, vs = (7LL << 16) / c.h;
            for (int y = 0; y < H; y++)
                for (int x = 0; x < W; x++) {
                    int want = 0;
                    if (x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h) {
                        int p = blk_pixels(src.get())[((y - c.y) * vs >> 16) * 13 + ((x - c.x) * hs >> 16)];
                        want = through_grey ? grey[p] : p;
                    }
                    ASSERT_EQ(pix(x, y), want) << c.x << "," << c.y << " " << c.w << "x" << c.h << " at " << x << ","
                                               << y << (through_grey ? " grey" : "");
                }
        }
}
