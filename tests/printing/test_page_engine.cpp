// The page engine: sheet geometry of every zoom and orientation, bands,
// the image cache, bit packing and failures that end only the print.
#include <gtest/gtest.h>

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

// Paper 8 x 10 inches at 100 dots per inch, scale 0.5, aspect ratio 1.25,
// centred view; the values worked out by hand from the geometry rules.
const GeometryCase geometry_cases[] = {
    {0, 0, 0, 1, 400, -250, -200, 0, 0, 600, 350},
    {1, 1, 0, 0, 500, -312, -250, -625, 0, 187, 750},
    {2, 3, 0, 1, 625, -390, -312, -625, 781, 312, 766},
    {3, 6, 0, 0, 781, -488, -390, -976, -781, 293, 390},
    {0, 0, 1, 0, 500, -312, -250, 0, 0, 812, 750},
    {1, 1, 1, 1, 625, -390, -312, 0, 781, 937, 566},
    {2, 1, 1, 0, 781, -488, -390, -976, 0, 293, 1171},
    {3, 5, 1, 1, 976, -610, -488, -976, 610, 488, -176},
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

TEST(PageGeometry, TwoSheetsShowTheTwoHalvesOfTheView) {
    RASTER_C8 r;
    NULL_PRT_PARAM left(&r, 1, 0, 0.5f, 1.25f, 0.5f, 0.5f, 100, 8.0f, 10.0f, 0);
    NULL_PRT_PARAM right(&r, 1, 1, 0.5f, 1.25f, 0.5f, 0.5f, 100, 8.0f, 10.0f, 0);
    // The same document point lies half a view further left on sheet 1.
    POINT a = left.pdraw_translate(1.0f, 0.5f), b = right.pdraw_translate(1.0f, 0.5f);
    EXPECT_EQ(a.x - b.x, 625);
    EXPECT_EQ(a.y, b.y);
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
                              "viewxlen   = 1562.500000\r\n", "viewylen   = 1250.000000\r\n",
                              "dx         = 781.250000\r\n", "dy         = 625.000000\r\n",
                              "d_ndc_x    = 390.625000\r\n", "d_ndc_y    = 312.500000\r\n",
                              "dev_size_x = 781.250000\r\n", "dev_size_y = 625.000000\r\n",
                              "dev_size   = 625\r\n",        "xoffset    = -390\r\n",
                              "yoffset    = -312\r\n"};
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
    // (0, 0) is at dot (312, 250), 500 dots per unit.
    l->append(new PRINT_TEST_OBJECT(op_line(0, 0, 0.5f, 0, 7)));
    l->append(new PRINT_TEST_OBJECT(op_line(0, 0.5f, 0.5f, 0.5f, 9), 0));
    p.print_page(l.get());
    ASSERT_EQ(p.rows(), 1000);
    long inked = 0;
    for (unsigned char d : p.dots) inked += d != 0;
    EXPECT_EQ(inked, 250);
    EXPECT_EQ(p.at(312, 250), 7);
    EXPECT_EQ(p.at(561, 250), 7);
    EXPECT_EQ(p.at(562, 250), 0);
    EXPECT_EQ(p.at(312, 500), 0);
}

TEST(PageBands, ARectangleIsFourLinesFromItsFirstCorner) {
    set_test_system_palette();
    RASTER_C8 r;
    PAGE_CAPTURE p(&r, 1, 0, 0, 0.5f, 1.25f, 0.5f, 0.5f, 100, 8.0f, 10.0f, 1);
    std::unique_ptr<OBJECT_LIST> l(make_drawing({op_rectangle(0, 0, 0.25f, 0.125f, 5)}));
    p.print_page(l.get());
    // Corners (312, 250) and (437, 312); each line leaves out its end point,
    // which the next one starts at.
    for (int x = 312; x <= 437; x++) {
        EXPECT_EQ(p.at(x, 250), 5) << x;
        EXPECT_EQ(p.at(x, 312), 5) << x;
    }
    for (int y = 250; y <= 312; y++) {
        EXPECT_EQ(p.at(312, y), 5) << y;
        EXPECT_EQ(p.at(437, y), 5) << y;
    }
    EXPECT_EQ(p.at(374, 281), 0);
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
    // First: 126 x 126 dots at (312, 250); second: 63 x 32 at (562, 500).
    EXPECT_EQ(p.at(312, 250), 9);
    EXPECT_EQ(p.at(437, 375), 9);
    EXPECT_EQ(p.at(438, 250), 0);
    EXPECT_EQ(p.at(312, 376), 0);
    EXPECT_EQ(p.at(624, 531), 9);
    EXPECT_EQ(p.at(625, 531), 0);
    EXPECT_EQ(p.at(624, 532), 0);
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
    EXPECT_EQ(p.at(312, 250), 4);
    EXPECT_EQ(p.at(313, 250), 0);
    EXPECT_EQ(p.at(312, 375), 4);
    EXPECT_EQ(p.at(562 + 99, 252), (unsigned char)(20 + 299 % 40));
    EXPECT_EQ(p.get_image_cache_count(), 301);
    for (SCRN_BLK *b : imgs) free(b);
}

TEST(PageImages, AHugeImageIsPreparedOnlyWhereItMeetsTheSheet) {
    set_test_system_palette();
    SCRN_BLK *img = mak_scrn_blk(4, 4);
    for (int i = 0; i < 16; i++) blk_pixels(img)[i] = (unsigned char)(30 + i);
    RASTER_C24 r;
    PAGE_CAPTURE p(&r, 4, 0, 0, 0.5f, 1.25f, 0.5f, 0.5f, 100, 8.0f, 10.0f, 1);
    // 200000 x 200000 dots: far beyond 16-bit blocks and memory alike.
    std::unique_ptr<OBJECT_LIST> l(make_drawing({op_image(-200, -200, 200, 200, img, nullptr)}));
    LogCapture log;
    p.print_page(l.get());
    EXPECT_FALSE(p.print_failed()) << log.text();
    // Sheet dot (0, 0) is picture dot 99688 (x) and 99750 (y) of 200001;
    // the source pixel is dot x ((4 << 16) / 200001) >> 16 by the
    // sampling rule.
    SCREEN_PALETTE &s = SCREEN_PALETTE::system_palette;
    auto src = [](long d) { return int((d * ((4L << 16) / 200001)) >> 16); };
    int expect = 30 + src(99750) * 4 + src(99688);
    EXPECT_EQ(p.at(0, 0, 0), s.get_red(expect));
    EXPECT_EQ(p.at(0, 0, 1), s.get_green(expect));
    EXPECT_EQ(p.at(799, 999, 2), s.get_blue(30 + src(99750 + 999) * 4 + src(99688 + 799)));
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
