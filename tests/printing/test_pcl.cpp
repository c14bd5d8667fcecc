// The PCL raster driver: its encoders and encoding rule, its opening
// bytes, and a round trip through a decoder of the PCL raster commands
// that gives back the dots of every band.
#include <gtest/gtest.h>

#include <memory>

#include "page_decoders.h"
#include "print_test_util.h"
#include "printing/hp500c.h"
#include "support/tempdir.h"

namespace {

// Checks the PCL driver from the inside out: the row encoders on hand-made bytes, the choice
// between their results, the first bytes of a written file, then whole sheets. The whole-sheet
// tests print one drawing twice, through the driver and through a page capture, and compare dots
// after decoding the file. Both prints need the same rasteriser kind and geometry, or their dots
// could not match. The tests share the global data_encoding_type, which has to be set before a
// sheet is printed and put back afterwards.
TEST(PclEncoders, RunLengthAndDeltaRowsFromTheCommandDefinitions) {
    RASTER_GREY r(2, 1.0f, 1.0f);
    HP500C_DRIVER d(&r, 0, 0, 0.5f, 1.25f, 0.5f, 0.5f, 100, 0, 0, 8.0f, 10.0f, 1, no_print_destination);
    std::vector<unsigned char> same(300, 0x5a);
    // Runs are pairs of repeat count less one and value, so one pair covers at most 256 bytes: 300
    // equal bytes become 255 (256 bytes) and 43 (44 bytes).
    ASSERT_EQ(d.encode_rll_row(300, same.data()), 4);
    EXPECT_EQ(std::vector<unsigned char>(d.get_rll_buff(), d.get_rll_buff() + 4),
              (std::vector<unsigned char>{255, 0x5a, 43, 0x5a}));
    // A single byte still costs a pair, the 0, 2 in the middle, so this row of six bytes gains
    // nothing.
    unsigned char mixed[] = {1, 1, 2, 3, 3, 3};
    ASSERT_EQ(d.encode_rll_row(6, mixed), 6);
    EXPECT_EQ(std::vector<unsigned char>(d.get_rll_buff(), d.get_rll_buff() + 6),
              (std::vector<unsigned char>{1, 1, 0, 2, 2, 3}));

    struct {
        std::vector<int> changes;  // byte index -> new value 0xff
        std::vector<unsigned char> expected;
    } deltas[] = {
        {{40}, {31, 9, 0xff}},
        {{0}, {0, 0xff}},
        {{3, 4}, {(1 << 5) | 3, 0xff, 0xff}},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8}, {(7 << 5), 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0, 0xff}},
        {{31 + 254}, {31, 254, 0xff}},
        {{31 + 255}, {31, 255, 0, 0xff}},
        {{31 + 300}, {31, 255, 45, 0xff}},
        {{}, {}},
    };
    // A delta command byte holds the number of replaced bytes less one in its top three bits and
    // the offset in the low five. Offset 31 means more offset bytes follow, up to and including
    // the first below 255: 40 is 31 + 9, and 31 + 255 needs a closing 0. Nine changed bytes exceed
    // the eight one command can carry, so a second command with offset 0 follows directly. A row
    // equal to its seed gives no bytes.
    for (const auto &c : deltas) {
        std::vector<unsigned char> seed(400, 0), row(400, 0);
        for (int k : c.changes) row[size_t(k)] = 0xff;
        int n = d.encode_drc_row(400, row.data(), seed.data());
        EXPECT_EQ(std::vector<unsigned char>(d.get_drc_buff(), d.get_drc_buff() + n), c.expected);
    }
}

TEST(PclEncoders, TheEncodingRulePicksTheShortestAllowedForm) {
    struct {
        int type, raw, rll, drc, expected;
    } cases[] = {
        {1, 10, 4, 6, 2}, {1, 10, 6, 4, 3}, {1, 10, 5, 5, 2}, {1, 4, 4, 6, 0},  {1, 10, -1, 3, 3},
        {1, 10, 3, -1, 2}, {1, 1, 2, -1, 0}, {1, 10, -1, -1, 0}, {2, 10, 4, 2, 2}, {2, 4, 4, 2, 0},
        {2, 10, -1, 2, 0}, {3, 10, 2, 4, 3}, {3, 4, 2, 4, 0},  {0, 10, 1, 1, 0},  {7, 10, 1, 1, 0},
    };
    int saved = data_encoding_type;
    for (const auto &c : cases) {
        // Results are 0 for raw, 2 for run length and 3 for delta; a length of -1 rules that form
        // out. Type 1 prefers raw on a tie with the best form, then run length over delta: 5
        // against 5 gives 2. Types 2 and 3 weigh just their own form against raw, and types 0 and
        // 7 stay raw.
        data_encoding_type = c.type;
        EXPECT_EQ(HP500C_DRIVER::choose_encoding_type(c.raw, c.rll, c.drc), c.expected)
            << c.type << " " << c.raw << " " << c.rll << " " << c.drc;
    }
    data_encoding_type = saved;
}

TEST(PclOpening, TheOpeningSequenceNamesColourAndResolution) {
    struct {
        int colour, resolution;
        std::string tail;
    } cases[] = {
        {0, 300, "\33*r1U\33*t300R\33*r2400S\33*p2N"},
        {1, 150, "\33*r-3U\33*t150R\33*r1200S\33*p2N"},
        {0, 75, "\33*r1U\33*t75R\33*r600S\33*p2N"},
    };
    // The raster width sent is eight inches of dots, 8 x 300 = 2400, although the sheet here is
    // one inch wide.
    for (const auto &c : cases) {
        TempDir dir;
        std::string out = dir.file("opening.pcl");
        // The cast gives both branches of the conditional one common pointer type.
        RASTERISER *r = c.colour ? (RASTERISER *)new RASTER_CMY(2, 1.0f, 1.0f) : new RASTER_GREY(2, 1.0f, 1.0f);
        std::unique_ptr<OBJECT_LIST> empty(new OBJECT_LIST());
        ASSERT_EQ(print_sheet(new HP500C_DRIVER(r, 0, 0, 0.5f, 1.25f, 0.5f, 0.5f, c.resolution, 0, c.colour, 1.0f,
                                                1.0f, 1, out.c_str()),
                              r, empty.get()),
                  0);
        std::string bytes = read_file(out);
        std::string head = "\33\33\33&l0O\33&l0L\33&l26A\33&l0E\33*rbC" + c.tail;
        EXPECT_EQ(bytes.substr(0, head.size()), head);
        // A blank band: one raw row of length 0 per row.
        std::string band = bytes.substr(head.size());
        EXPECT_EQ(band.substr(0, 5), "\33*r1A");
        // V sends a plane with more to come for the same row and W sends the last one, so a colour
        // row takes two V transfers and a W.
        std::string blank = c.colour ? "\33*b0m0V\33*b0m0V\33*b0m0W" : "\33*b0m0W";
        EXPECT_EQ(band.substr(5, blank.size()), blank);
    }
}

// Prints the sample drawing with the driver and with a page capture of the
// same rasteriser kind and geometry, decodes the driver's bytes and
// compares every dot.
void round_trip(bool colour, int encoding, int N, int page, int orientation) {
    set_test_system_palette();
    SCRN_BLK *img = sample_image();
    std::unique_ptr<OBJECT_LIST> list(make_drawing(sample_drawing(img, nullptr)));
    // 150 dots per inch make a sheet of 300 dots by 390 rows, which the capture takes as bands of
    // 192, 192 and 6 rows, so a short last band is covered too.
    int res = 150;
    float width = 2.0f, length = 2.6f;
    // Declared before the capture that points to it, so it is destroyed after it.
    std::unique_ptr<RASTERISER> ref_r(colour ? (RASTERISER *)new RASTER_CMY(5, 1.0f, 1.0f)
                                             : new RASTER_GREY(5, 1.0f, 1.0f));
    PAGE_CAPTURE ref(ref_r.get(), colour ? 4 : 1, N, page, 0.8f, 1.25f, 0.5f, 0.5f, res, width, length, orientation);
    ref.print_page(list.get());

    TempDir dir;
    std::string out = dir.file("sheet.pcl");
    int saved = data_encoding_type;
    data_encoding_type = encoding;
    RASTERISER *r = colour ? (RASTERISER *)new RASTER_CMY(5, 1.0f, 1.0f) : new RASTER_GREY(5, 1.0f, 1.0f);
    ASSERT_EQ(print_sheet(new HP500C_DRIVER(r, N, page, 0.8f, 1.25f, 0.5f, 0.5f, res, 0, colour, width, length,
                                            orientation, out.c_str()),
                          r, list.get()),
              0);
    data_encoding_type = saved;
    PCL_DECODER dec;
    dec.decode(read_file(out));
    ASSERT_EQ(dec.error, "");
    ASSERT_EQ(int(dec.rows.size()), ref.rows());
    // The decoded rows may be wider than the capture; columns beyond the capture's width are not
    // compared.
    ASSERT_GE(dec.width, ref.width);
    long inked = 0, differ = 0;
    for (int y = 0; y < ref.rows(); y++)
        for (int x = 0; x < ref.width; x++)
            for (int k = 0; k < (colour ? 3 : 1); k++) {
                // The capture holds a byte per dot and plane, the decoder a bit, so any non-zero
                // byte counts as ink.
                int want = ref.at(x, y, k) != 0;
                inked += want;
                differ += want != dec.dot(x, y, k);
            }
    // Without this, two blank sheets would agree and pass.
    EXPECT_GT(inked, 200);
    EXPECT_EQ(differ, 0);
    // Makes sure the sample drawing brings out all three forms, so that the comparison above has
    // tested each of them.
    if (!colour && encoding == 1) {
        bool rll = false, drc = false, raw = false;
        for (int m : dec.modes_seen) rll |= m == 1, drc |= m == 3, raw |= m == 0;
        EXPECT_TRUE(rll && drc && raw);
    }
    // These are the mode numbers in the file, where run length is 1, not the 2 that
    // choose_encoding_type returns. Raw rows may appear under every setting, as a row that does
    // not shrink is sent raw.
    for (int m : dec.modes_seen) {
        if (colour) {
            EXPECT_NE(m, 3);
        } else if (encoding == 0 || encoding == 7) {
            EXPECT_EQ(m, 0);
        } else if (encoding == 2) {
            EXPECT_NE(m, 3);
        } else if (encoding == 3) {
            EXPECT_NE(m, 1);
        }
    }
    free(img);
}

// No "c" flag: the shortest form of every row, so a sheet of lines is a
// small part of its raw size.
TEST(PclDefaults, RowsAreEncodedFromTheStart) {
    // Reads the global as it stands, so a test that ran earlier and left another value behind
    // would fail this one.
    EXPECT_EQ(data_encoding_type, 1);
    set_test_system_palette();
    std::unique_ptr<OBJECT_LIST> list(make_drawing({op_rectangle(0.1f, 0.1f, 1.1f, 0.9f, 15, 1),
                                                    op_line(0.1f, 0.1f, 1.1f, 0.9f, 15, 1)}));
    TempDir dir;
    std::string out = dir.file("sheet.pcl");
    RASTER_MONO *r = new RASTER_MONO(2);
    ASSERT_EQ(print_sheet(new HP500C_DRIVER(r, 0, 0, 1.0f, 1.25f, 0.5f, 0.5f, 150, 2, 0, 2.0f, 2.6f, 1, out.c_str()),
                          r, list.get()),
              0);
    PCL_DECODER dec;
    std::string bytes = read_file(out);
    dec.decode(bytes);
    ASSERT_EQ(dec.error, "");
    bool rll = false, drc = false;
    for (int m : dec.modes_seen) rll |= m == 1, drc |= m == 3;
    EXPECT_TRUE(rll);
    EXPECT_TRUE(drc);
    // 390 rows of 300 dots: 38 bytes each raw.
    EXPECT_LT(bytes.size(), size_t(390 * 38 / 4));
}

TEST(PclRoundTrip, MonochromeBandsDecodeToTheirDotsInEveryEncoding) {
    for (int enc : {0, 1, 2, 3}) {
        SCOPED_TRACE(enc);
        round_trip(false, enc, 0, 0, 0);
    }
}

TEST(PclRoundTrip, ColourPlanesAndTilesDecodeToTheirDots) {
    // In turn: a single upright sheet, the first of two upright sheets, and the third of four
    // turned ones in monochrome.
    round_trip(true, 1, 0, 0, 1);
    round_trip(true, 1, 1, 0, 0);
    round_trip(false, 1, 2, 2, 0);
}

}  // namespace
