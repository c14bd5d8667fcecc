// The page engine: sheet geometry of every zoom and orientation, bands,
// the image cache, bit packing and failures that end only the print.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "print_test_util.h"
#include "raster/block.h"

namespace {

struct GeometryCase {
    int N, page, orientation;
    int rotation;
    long dev_size, xoffset, yoffset;
    int xshift, yshift;
    int X, Y;  // the document point (1, 1) in dots
};

// Paper 8 x 10 inches at 100 dots per inch (a sheet of 800 x 1000 dots),
// scale 0.5, aspect ratio 1.25, centred view; the values worked out by
// hand: the view fills the tile set (num_h sheets along the drawing's x,
// num_v along its y; a turned sheet has its 1000 rows along x) in the
// direction that limits it, and tiles are a whole sheet apart.
const GeometryCase geometry_cases[] = {
    // turned, 1000 x 800 for the view: 1000 x 800
    {0, 0, 0, 1, 400, -250, -200, 0, 0, 600, 349},
    // upright 2 x 1, 1600 x 1000: 1250 x 1000
    {1, 1, 0, 0, 500, -312, -250, -800, 0, 12, 750},
    // turned 2 x 2, 2000 x 1600: 2000 x 1600
    {2, 3, 0, 1, 800, -500, -400, -800, 1000, 400, 699},
    // upright 4 x 2, 3200 x 2000: 2500 x 2000
    {3, 6, 0, 0, 1000, -625, -500, -1600, -1000, 25, 500},
    // upright, 800 x 1000: 800 x 640
    {0, 0, 1, 0, 320, -200, -160, 0, 0, 520, 480},
    // turned 2 x 1, 2000 x 800: 1000 x 800
    {1, 1, 1, 1, 400, -250, -200, 0, 1000, 600, 1349},
    // upright 2 x 2, 1600 x 2000: 1600 x 1280
    {2, 1, 1, 0, 640, -400, -320, -800, 0, 240, 960},
    // turned 4 x 2, 4000 x 1600: 2000 x 1600
    {3, 5, 1, 1, 800, -500, -400, -800, 1000, 400, 699},
};

TEST(PageGeometry, EveryZoomAndOrientationMapsTheViewOntoItsSheet) {
    for (const auto &c : geometry_cases) {
        SCOPED_TRACE("N " + std::to_string(c.N) + " page " + std::to_string(c.page) + " orientation " +
                     std::to_string(c.orientation));
        RASTER_C8 r;
        NULL_PRT_PARAM p(&r, c.N, c.page, 0.5f, 1.25f, 0.5f, 0.5f, 100, 8.0f, 10.0f, c.orientation);
        EXPECT_FALSE(p.print_failed());
        EXPECT_EQ(p.get_rotation(), c.rotation);
        EXPECT_EQ(p.get_dev_size(), c.dev_size);
        EXPECT_EQ(p.get_xoffset(), c.xoffset);
        EXPECT_EQ(p.get_yoffset(), c.yoffset);
        EXPECT_EQ(p.get_page_xshift(), c.xshift);
        EXPECT_EQ(p.get_page_yshift(), c.yshift);
        POINT q = p.pdraw_translate(1.0f, 1.0f);
        EXPECT_EQ(q.x, c.X);
        EXPECT_EQ(q.y, c.Y);
        EXPECT_EQ(p.get_band_xlen(), 800);
        EXPECT_EQ(p.get_page_width(), 1000);
        EXPECT_EQ(p.get_page_length(), 800);
    }
}

TEST(PageGeometry, NeighbouringSheetsAreOneSheetApart) {
    RASTER_C8 r;
    // Two upright sheets side by side, then two turned ones: the same
    // document point lies one sheet's width further left on sheet 1, or
    // one sheet's length further down.
    NULL_PRT_PARAM left(&r, 1, 0, 0.5f, 1.25f, 0.5f, 0.5f, 100, 8.0f, 10.0f, 0);
    NULL_PRT_PARAM right(&r, 1, 1, 0.5f, 1.25f, 0.5f, 0.5f, 100, 8.0f, 10.0f, 0);
    POINT a = left.pdraw_translate(1.0f, 0.5f), b = right.pdraw_translate(1.0f, 0.5f);
    EXPECT_EQ(a.x - b.x, 800);
    EXPECT_EQ(a.y, b.y);
    NULL_PRT_PARAM lower(&r, 1, 0, 0.5f, 1.25f, 0.5f, 0.5f, 100, 8.0f, 10.0f, 1);
    NULL_PRT_PARAM upper(&r, 1, 1, 0.5f, 1.25f, 0.5f, 0.5f, 100, 8.0f, 10.0f, 1);
    a = lower.pdraw_translate(1.0f, 0.5f);
    b = upper.pdraw_translate(1.0f, 0.5f);
    EXPECT_EQ(b.y - a.y, 1000);
    EXPECT_EQ(a.x, b.x);
}

TEST(PageGeometry, TheWholeViewLiesOnTheSheetInBothOrientations) {
    // The view's corners at scale 1, a view of 1.25 x 1 document units,
    // on A4 at 100 dpi: 850 dots across and 1100 rows.
    for (int orientation : {0, 1}) {
        SCOPED_TRACE(orientation);
        RASTER_C8 r;
        NULL_PRT_PARAM p(&r, 0, 0, 1.0f, 1.25f, 0.5f, 0.5f, 100, 8.5f, 11.0f, orientation);
        int xmin = 1 << 30, xmax = -(1 << 30), ymin = xmin, ymax = xmax;
        for (float x : {0.0f, 1.2499f})
            for (float y : {0.0f, 0.9999f}) {
                POINT q = p.pdraw_translate(x, y);
                xmin = std::min(xmin, q.x), xmax = std::max(xmax, q.x);
                ymin = std::min(ymin, q.y), ymax = std::max(ymax, q.y);
            }
        EXPECT_GE(xmin, 0);
        EXPECT_GE(ymin, 0);
        EXPECT_LT(xmax, 850);
        EXPECT_LT(ymax, 1100);
        // It fills the direction that limits it: across the sheet, which
        // holds the drawing's x upright (850 dots for 1.25 units, 1100 rows
        // for 1 unit), and its y turned (850 dots for 1 unit, 1100 rows
        // for 1.25).
        EXPECT_GE(xmax - xmin, 845);
        EXPECT_LT(ymax - ymin, 1100);
    }
}

TEST(PageGeometry, DebugLinesNameEveryValueInOrder) {
    FILE *saved = debug_fp;
    debug_fp = tmpfile();
    {
        RASTER_C8 r;
        NULL_PRT_PARAM p(&r, 2, 3, 0.5f, 1.25f, 0.5f, 0.5f, 100, 8.0f, 10.0f, 0);
    }
    fflush(debug_fp);
    rewind(debug_fp);
    std::string text;
    char buf[256];
    while (fgets(buf, sizeof buf, debug_fp)) text += buf;
    fclose(debug_fp);
    debug_fp = saved;
    const char *expected[] = {"N         = 2\r\n",        "num_pages = 4\r\n",        "page      = 3\r\n",
                              "num_h     = 2\r\n",        "num_v     = 2\r\n",        "v_page    = 1\r\n",
                              "h_page    = 1\r\n",        "band_xlen        = 800\r\n",
                              "dev_scale        = 0.500000\r\n", "dev_aspect_ratio = 1.250000\r\n",
                              "dev_x_centre     = 0.500000\r\n", "dev_y_centre     = 0.500000\r\n",
                              "viewxlen   = 2000.000000\r\n", "viewylen   = 1600.000000\r\n",
                              "dx         = 1000.000000\r\n", "dy         = 800.000000\r\n",
                              "d_ndc_x    = 500.000000\r\n", "d_ndc_y    = 400.000000\r\n",
                              "dev_size_x = 1000.000000\r\n", "dev_size_y = 800.000000\r\n",
                              "dev_size   = 800\r\n",        "xoffset    = -500\r\n",
                              "yoffset    = -400\r\n"};
    size_t at = 0;
    for (const char *line : expected) {
        size_t found = text.find(line, at);
        ASSERT_NE(found, std::string::npos) << line;
        at = found + strlen(line);
    }
}

TEST(PageBands, RowCountsGiveTheBandsAndTheLastBandsRows) {
    struct {
        float length;
        std::vector<int> flushed;
    } cases[] = {{384, {192, 192}}, {385, {192, 192, 1}}, {191, {191}}, {1, {1}}};
    for (const auto &c : cases) {
        RASTER_C8 r;
        // One dot per inch: the sheet has exactly `length` rows.
        PAGE_CAPTURE p(&r, 1, 0, 0, 1.0f, 1.0f, 0.5f, 0.5f, 1, 1.0f, c.length, 1);
        std::unique_ptr<OBJECT_LIST> empty(new OBJECT_LIST());
        p.print_page(empty.get());
        EXPECT_EQ(p.flushed_rows, c.flushed) << c.length;
        EXPECT_EQ(p.get_flush_count(), int(c.flushed.size()));
    }
}

TEST(PageBands, EveryBandStartsBlankAndOnlyVisibleObjectsPrint) {
    set_test_system_palette();
    RASTER_C8 r;
    PAGE_CAPTURE p(&r, 1, 0, 0, 0.5f, 1.25f, 0.5f, 0.5f, 100, 8.0f, 10.0f, 1);
    std::unique_ptr<OBJECT_LIST> l(new OBJECT_LIST());
    // (0, 0) is at dot (200, 160), 320 dots per unit.
    l->append(new PRINT_TEST_OBJECT(op_line(0, 0, 0.5f, 0, 7)));
    l->append(new PRINT_TEST_OBJECT(op_line(0, 0.5f, 0.5f, 0.5f, 9), 0));
    p.print_page(l.get());
    ASSERT_EQ(p.rows(), 1000);
    long inked = 0;
    for (unsigned char d : p.dots) inked += d != 0;
    EXPECT_EQ(inked, 160);
    EXPECT_EQ(p.at(200, 160), 7);
    EXPECT_EQ(p.at(359, 160), 7);
    EXPECT_EQ(p.at(360, 160), 0);
    EXPECT_EQ(p.at(200, 320), 0);
}

TEST(PageBands, ARectangleIsFourLinesFromItsFirstCorner) {
    set_test_system_palette();
    RASTER_C8 r;
    PAGE_CAPTURE p(&r, 1, 0, 0, 0.5f, 1.25f, 0.5f, 0.5f, 100, 8.0f, 10.0f, 1);
    std::unique_ptr<OBJECT_LIST> l(make_drawing({op_rectangle(0, 0, 0.25f, 0.125f, 5)}));
    p.print_page(l.get());
    // Corners (200, 160) and (280, 200); each line leaves out its end point,
    // which the next one starts at.
    for (int x = 200; x <= 280; x++) {
        EXPECT_EQ(p.at(x, 160), 5) << x;
        EXPECT_EQ(p.at(x, 200), 5) << x;
    }
    for (int y = 160; y <= 200; y++) {
        EXPECT_EQ(p.at(200, y), 5) << y;
        EXPECT_EQ(p.at(280, y), 5) << y;
    }
    EXPECT_EQ(p.at(240, 180), 0);
}

SCRN_BLK *filled_block(int w, int h, unsigned char v) {
    SCRN_BLK *b = mak_scrn_blk(w, h);
    memset(blk_pixels(b), v, size_t(w) * h);
    return b;
}

// The document point that lands on sheet dot (col, row), from the page's
// own mapping of three points: the cases below hold wherever the view
// lies on the sheet.
std::pair<float, float> doc_at(const PRT_PARAM &p, double col, double row) {
    POINT o = p.pdraw_translate(0, 0), ax = p.pdraw_translate(1, 0), ay = p.pdraw_translate(0, 1);
    double a = ax.x - o.x, b = ay.x - o.x, c = ax.y - o.y, d = ay.y - o.y, det = a * d - b * c;
    double u = col - o.x, v = row - o.y;
    return {float((d * u - b * v) / det), float((a * v - c * u) / det)};
}

// A shape whose box ends on the sheet's first column or row, or starts on
// its last, prints its dot there; so does one that ends on a band's first
// row.  Shapes given in sheet dots: two corners, or a centre and a radius.
TEST(PageBands, ShapesOnTheSheetsEdgesPrintTheirEdgeDots) {
    set_test_system_palette();
    RASTER_C8 r;
    PAGE_CAPTURE p(&r, 1, 0, 0, 0.5f, 1.25f, 0.5f, 0.5f, 100, 8.0f, 10.0f, 1);
    ASSERT_EQ(p.get_band_xlen(), 800);
    ASSERT_EQ(p.get_page_rows(), 1000);
    ASSERT_EQ(p.get_rotation(), 0) << "the images below are laid out on an upright sheet";
    SCRN_BLK *img = filled_block(10, 10, 9);
    struct Case {
        const char *what;
        PRINT_OP::KIND kind;
        double x1, y1, x2, y2;  // corners, or centre and radius (x2)
        int col, row;           // a dot the shape must ink
    } cases[] = {
        {"a line drawn left to column 0", PRINT_OP::LINE, 0, 400, -20, 400, 0, 400},
        {"a slanted line drawn from column 0", PRINT_OP::LINE, 0, 420, -30, 440, 0, 420},
        {"a rectangle whose right side is column 0", PRINT_OP::RECTANGLE, -20, 450, 0, 470, 0, 460},
        {"a circle whose ring ends on column 0", PRINT_OP::CIRCLE, -10, 500, 10, 0, 0, 500},
        {"an image whose last column is column 0", PRINT_OP::IMAGE, -9, 530, 0, 539, 0, 535},
        {"a line drawn up to row 0", PRINT_OP::LINE, 400, 0, 400, -20, 400, 0},
        {"a circle whose ring ends on row 0", PRINT_OP::CIRCLE, 450, -10, 10, 0, 450, 0},
        {"an image whose last row is row 0", PRINT_OP::IMAGE, 500, -9, 509, 0, 505, 0},
        {"a line from the last column on", PRINT_OP::LINE, 799, 600, 820, 600, 799, 600},
        {"a circle whose ring starts on the last column", PRINT_OP::CIRCLE, 809, 650, 10, 0, 799, 650},
        {"an image whose first column is the last", PRINT_OP::IMAGE, 799, 700, 808, 709, 799, 705},
        {"a circle whose ring starts on the last row", PRINT_OP::CIRCLE, 300, 1009, 10, 0, 300, 999},
        {"a circle whose ring ends on the second band's first row", PRINT_OP::CIRCLE, 600, 182, 10, 0, 600, 192},
    };
    for (const Case &c : cases) {
        auto a = doc_at(p, c.x1, c.y1), b = doc_at(p, c.x2, c.y2);
        PRINT_OP op;
        switch (c.kind) {
        case PRINT_OP::LINE: op = op_line(a.first, a.second, b.first, b.second, 7); break;
        case PRINT_OP::RECTANGLE: op = op_rectangle(a.first, a.second, b.first, b.second, 7); break;
        case PRINT_OP::CIRCLE: op = op_circle(a.first, a.second, float(c.x2 / double(p.get_dev_size())), 7); break;
        default: op = op_image(a.first, a.second, b.first, b.second, img, nullptr); break;
        }
        PAGE_CAPTURE page(&r, 1, 0, 0, 0.5f, 1.25f, 0.5f, 0.5f, 100, 8.0f, 10.0f, 1);
        std::unique_ptr<OBJECT_LIST> l(make_drawing({op}));
        page.print_page(l.get());
        ASSERT_EQ(page.rows(), 1000) << c.what;
        EXPECT_EQ(page.at(c.col, c.row), c.kind == PRINT_OP::IMAGE ? 9 : 7) << c.what;
    }
    free(img);
}

TEST(PageImages, ACopyAtAnotherSizePrintsAtItsOwnSize) {
    set_test_system_palette();
    SCRN_BLK *img = filled_block(2, 2, 9);
    RASTER_C8 r;
    PAGE_CAPTURE p(&r, 1, 0, 0, 0.5f, 1.25f, 0.5f, 0.5f, 100, 8.0f, 10.0f, 1);
    std::unique_ptr<OBJECT_LIST> l(
        make_drawing({op_image(0, 0, 0.25f, 0.25f, img, nullptr), op_image(0.5f, 0.5f, 0.625f, 0.5625f, img, nullptr)}));
    p.print_page(l.get());
    // First: 81 x 81 dots at (200, 160); second: 41 x 21 at (360, 320).
    EXPECT_EQ(p.at(200, 160), 9);
    EXPECT_EQ(p.at(280, 240), 9);
    EXPECT_EQ(p.at(281, 160), 0);
    EXPECT_EQ(p.at(200, 241), 0);
    EXPECT_EQ(p.at(400, 340), 9);
    EXPECT_EQ(p.at(401, 340), 0);
    EXPECT_EQ(p.at(400, 341), 0);
    EXPECT_EQ(p.get_image_cache_count(), 2);
    free(img);
}

TEST(PageImages, ZeroWidthGivesOneColumnAndManyImagesAllPrint) {
    set_test_system_palette();
    std::vector<SCRN_BLK *> imgs;
    std::vector<PRINT_OP> ops;
    ops.push_back(op_image(0, 0, 0, 0.25f, nullptr, nullptr));
    imgs.push_back(filled_block(3, 3, 4));
    ops[0].image = imgs[0];
    // 300 different images on one sheet, one dot each.
    for (int i = 0; i < 300; i++) {
        imgs.push_back(filled_block(1, 1, (unsigned char)(20 + i % 40)));
        float x = 0.5f + float(i % 100) / 500.0f, y = float(i / 100) / 500.0f;
        ops.push_back(op_image(x, y, x, y, imgs.back(), nullptr));
    }
    RASTER_C8 r;
    PAGE_CAPTURE p(&r, 1, 0, 0, 0.5f, 1.25f, 0.5f, 0.5f, 100, 8.0f, 10.0f, 1);
    std::unique_ptr<OBJECT_LIST> l(make_drawing(ops));
    LogCapture log;
    p.print_page(l.get());
    EXPECT_FALSE(p.print_failed());
    EXPECT_FALSE(log.has("cannot cache scaled image"));
    EXPECT_EQ(p.at(200, 160), 4);
    EXPECT_EQ(p.at(201, 160), 0);
    EXPECT_EQ(p.at(200, 240), 4);
    // The last: x 0.698 and y 0.004, dot (200 + 223, 160 + 1).
    EXPECT_EQ(p.at(423, 161), (unsigned char)(20 + 299 % 40));
    EXPECT_EQ(p.get_image_cache_count(), 301);
    for (SCRN_BLK *b : imgs) free(b);
}

TEST(PageImages, AHugeImageIsPreparedOnlyWhereItMeetsTheSheet) {
    set_test_system_palette();
    SCRN_BLK *img = mak_scrn_blk(4, 4);
    for (int i = 0; i < 16; i++) blk_pixels(img)[i] = (unsigned char)(30 + i);
    RASTER_C24 r;
    PAGE_CAPTURE p(&r, 4, 0, 0, 0.5f, 1.25f, 0.5f, 0.5f, 100, 8.0f, 10.0f, 1);
    // 128000 x 128000 dots: far beyond 16-bit blocks and memory alike.
    std::unique_ptr<OBJECT_LIST> l(make_drawing({op_image(-200, -200, 200, 200, img, nullptr)}));
    LogCapture log;
    p.print_page(l.get());
    EXPECT_FALSE(p.print_failed()) << log.text();
    // Sheet dot (0, 0) is picture dot 63800 (x) and 63840 (y) of 128001;
    // the source pixel is dot x ((4 << 16) / 128001) >> 16 by the
    // sampling rule.
    SCREEN_PALETTE &s = SCREEN_PALETTE::system_palette;
    auto src = [](long d) { return int((d * ((4L << 16) / 128001)) >> 16); };
    int expect = 30 + src(63840) * 4 + src(63800);
    EXPECT_EQ(p.at(0, 0, 0), s.get_red(expect));
    EXPECT_EQ(p.at(0, 0, 1), s.get_green(expect));
    EXPECT_EQ(p.at(799, 999, 2), s.get_blue(30 + src(63840 + 999) * 4 + src(63800 + 799)));
    free(img);
}

TEST(PackBits, BytesBecomeBitsMostSignificantFirst) {
    struct {
        std::vector<unsigned char> src;
        int step;
        std::vector<unsigned char> packed;
    } cases[] = {
        {{1, 0, 0, 0, 0, 0, 0, 0}, 1, {0x80}},
        {{0, 0, 0, 0, 0, 0, 0, 5}, 1, {0x01}},
        {{1, 1, 1, 1, 1, 1, 1, 1, 1}, 1, {0xff, 0x80}},
        {{0, 9, 0}, 1, {0x40}},
        {{7, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}, 4, {0xa0}},
    };
    for (const auto &c : cases) {
        int count = int(c.src.size()) / c.step;
        std::vector<unsigned char> out(c.packed.size() + 1, 0xee);
        PRT_PARAM::pack_8pixels(out.data(), c.src.data(), count, c.step);
        EXPECT_EQ(std::vector<unsigned char>(out.begin(), out.begin() + long(c.packed.size())), c.packed);
        EXPECT_EQ(out.back(), 0xee);  // nothing beyond the packed bytes
    }
    std::vector<unsigned char> in = {1, 0, 1, 0, 1, 0, 1, 0, 0, 1};
    PRT_PARAM::pack_8pixels(in.data(), 10);
    EXPECT_EQ(in[0], 0xaa);
    EXPECT_EQ(in[1], 0x40);
}

TEST(PageFailures, ABadSheetReportsAndFailsWithoutStopping) {
    RASTER_C8 *r = new RASTER_C8();
    LogCapture log;
    NULL_PRT_PARAM *p = new NULL_PRT_PARAM(r, 1, 2, 0.5f, 1.25f, 0.5f, 0.5f, 100, 8.0f, 10.0f, 0);
    EXPECT_TRUE(p->print_failed());
    EXPECT_TRUE(log.has("invalid number of pages 2\n"));
    std::unique_ptr<OBJECT_LIST> l(make_drawing({op_line(0, 0, 1, 1)}));
    EXPECT_EQ(print_sheet(p, r, l.get()), -1);
    // The next sheet is not marked by the failed one.
    RASTER_C8 *r2 = new RASTER_C8();
    EXPECT_EQ(print_sheet(new NULL_PRT_PARAM(r2, 0, 0, 0.5f, 1.25f, 0.5f, 0.5f, 10, 8.0f, 10.0f, 0), r2, l.get()), 0);
}

TEST(PageFailures, APatternColourOnALineFailsTheSheet) {
    RASTER_C8 *r = new RASTER_C8();
    std::unique_ptr<OBJECT_LIST> l(make_drawing({op_line(0, 0, 1, 1, 260), op_line(0, 0, 1, 1, 260)}));
    LogCapture log;
    EXPECT_EQ(print_sheet(new NULL_PRT_PARAM(r, 0, 0, 0.5f, 1.25f, 0.5f, 0.5f, 10, 8.0f, 10.0f, 0), r, l.get()), -1);
    std::string t = log.text();
    size_t first = t.find("this section of code is currently under review");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(t.find("this section of code is currently under review", first + 1), std::string::npos);
}

}  // namespace
