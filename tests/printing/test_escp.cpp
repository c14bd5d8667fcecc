// The ESC/P drivers: opening templates per resolution, the ESC . run-length
// encoder, and round trips through decoders of the ESC * 39 stripes and
// the ESC . raster rows that give back the dots of every band.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "page_decoders.h"
#include "print_test_util.h"
#include "printing/lq570.h"
#include "printing/stylus400.h"
#include "support/tempdir.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Dots decoded from a stream: (x, y, plane) -> 1.
struct DOTS {
    // A dot counts by being in the map, so one printed twice is the same as one printed once.
    // Column and row start at 0 at the sheet's top left corner.
    std::map<std::tuple<int, int, int>, int> ink;
    std::string error;
    bool form_feed = false;
    void set(int x, int y, int plane) { ink[{x, y, plane}] = 1; }
    // count leaves the map as it is, where operator[] would insert an entry for each dot asked
    // about and could not be used in a const method.
    int get(int x, int y, int plane) const { return ink.count({x, y, plane}) ? 1 : 0; }
};

// ESC/P commands of fixed length after ESC <letter>.
int fixed_args(unsigned char c) {
    // The result is the number of argument bytes to skip. The -1 for an unknown letter makes the
    // decoders stop, since without the length they would read arguments as commands.
    switch (c) {
    case 64: return 0;   // @
    case 88: return 3;   // X
    case 108: return 1;  // l
    case 81: return 1;   // Q
    case 43: return 1;   // +
    case 85: return 1;   // U
    case 36: return 2;   // $
    case 114: return 1;  // r
    }
    return -1;
}

// ESC * 39: 24-pin columns of 3 bytes, highest bit the top row; CR back
// to the left edge, LF one stripe (24 rows) down.
DOTS decode_lq570(const std::string &s) {
    // The decoder keeps a head position: image columns are placed from x on, CR and LF move it,
    // and other commands are skipped by their length.
    DOTS d;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(s.data());
    size_t n = s.size(), i = 0;
    int x = 0, y = 0;
    while (i < n) {
        unsigned char c = p[i++];
        if (c == 13) {
            x = 0;
        } else if (c == 10) {
            y += 24;
        } else if (c == 12) {
            d.form_feed = true;
        } else if (c == 27 && i < n) {
            unsigned char k = p[i++];
            if (k == 40) {  // ESC ( c nL nH data
                // The length is low byte first and leaves out the letter and the two length bytes,
                // hence the 3. In ESC ( U 1 0 20 the length is 1, so 4 bytes are skipped after the
                // parenthesis.
                int len = p[i + 1] | p[i + 2] << 8;
                i += 3 + size_t(len);
            } else if (k == 42) {
                int m = p[i], cols = p[i + 1] | p[i + 2] << 8;
                i += 3;
                // A wrong mode is noted but its columns are still consumed, so the rest of the
                // stream stays in step.
                if (m != 39) d.error = "not a 24-pin image";
                for (int col = 0; col < cols; col++, i += 3) {
                    // The first byte holds the top 8 pins. Bit 23 - b is row y + b, so a column of
                    // 128, 0, 0 sets the single dot in row y.
                    unsigned long word = (unsigned long)p[i] << 16 | p[i + 1] << 8 | p[i + 2];
                    for (int b = 0; b < 24; b++)
                        if (word >> (23 - b) & 1) d.set(x + col, y + b, 0);
                }
            } else if (fixed_args(k) >= 0) {
                i += size_t(fixed_args(k));
            } else {
                d.error = "unknown command";
                return d;
            }
        } else {
            d.error = "byte outside a command";
            return d;
        }
    }
    return d;
}

// ESC . c v h m nL nH: m rows of nL + 256 nH dots at the current
// position, raw (c 0) or run-length (c 1); ESC r the colour (4 yellow,
// 1 magenta, 2 cyan, planes 2, 1, 0; none yet: plane 0); ESC $ the column;
// ESC ( v one unit (a dot) down per count; CR to the left edge; LF one row.
DOTS decode_stylus(const std::string &s) {
    // The position is kept as in decode_lq570, with the current plane added. The plane lasts until
    // the next ESC r, across rows as well.
    DOTS d;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(s.data());
    size_t n = s.size(), i = 0;
    int x = 0, y = 0, plane = 0;
    while (i < n) {
        unsigned char c = p[i++];
        if (c == 13) {
            x = 0;
        } else if (c == 10) {
            y += 1;
        } else if (c == 12) {
            d.form_feed = true;
        } else if (c == 27 && i < n) {
            unsigned char k = p[i++];
            if (k == 40) {
                unsigned char what = p[i];
                int len = p[i + 1] | p[i + 2] << 8;
                // The letter v moves the paper down by a 16-bit count, low byte first. Other
                // commands of this form have no effect on the dots and are skipped with their
                // data.
                if (what == 118) y += p[i + 3] | p[i + 4] << 8;
                i += 3 + size_t(len);
            } else if (k == 114) {
                int colour = p[i++];
                plane = colour == 4 ? 2 : colour == 1 ? 1 : colour == 2 ? 0 : -1;
                if (plane < 0) d.error = "unknown colour";
            } else if (k == 36) {
                x = p[i] | p[i + 1] << 8;
                i += 2;
            } else if (k == 46) {
                // The two density bytes between the compression mode and the row count are left
                // out: here dots are counted, not measured. The EscpOnPaper tests check the
                // distances.
                int comp = p[i], rows = p[i + 3], dots = p[i + 4] | p[i + 5] << 8;
                i += 6;
                // Each row fills whole bytes, so 9 dots take 2 bytes and the 7 spare bits are not
                // looked at.
                int bytes = (dots + 7) / 8;
                Bytes data;
                if (comp == 0) {
                    data.assign(p + i, p + i + bytes * rows);
                    i += size_t(bytes * rows);
                } else {
                    // Groups are unpacked until all rows of the block are full. A count below 128
                    // is followed by count + 1 literal bytes; from 128 on, the next byte is
                    // repeated 257 - count times, so 254 stands for 3 copies and 129 for 128.
                    while (int(data.size()) < bytes * rows && i < n) {
                        int count = p[i++];
                        if (count < 128) {
                            data.insert(data.end(), p + i, p + i + count + 1);
                            i += size_t(count + 1);
                        } else {
                            data.insert(data.end(), size_t(257 - count), p[i++]);
                        }
                    }
                    // A group that runs past the end of the block, or a stream that ends too
                    // early, gives a different size and is reported.
                    if (int(data.size()) != bytes * rows) d.error = "run-length data does not fill the row";
                }
                // The highest bit is the leftmost dot: dot 9 is bit 6 of the row's second byte. A
                // block moves neither x nor y, so the next colour lands on the same row until CR
                // and LF follow.
                for (int r = 0; r < rows; r++)
                    for (int b = 0; b < dots; b++)
                        if (data[size_t(r * bytes + b / 8)] >> (7 - b % 8) & 1) d.set(x + b, y + r, plane);
            } else if (fixed_args(k) >= 0) {
                i += size_t(fixed_args(k));
            } else {
                d.error = "unknown command";
                return d;
            }
        } else {
            d.error = "byte outside a command";
            return d;
        }
    }
    return d;
}

// The check is an EXPECT, so a failed print is recorded and the file is read all the same. ASSERT
// could not be used in a function that returns a value.
std::string print_to_file(PRT_PARAM *driver, RASTERISER *r, OBJECT_LIST *list, const std::string &path) {
    EXPECT_EQ(print_sheet(driver, r, list), 0);
    return read_file(path);
}

TEST(EscpOpening, TemplatesCarryTheResolution) {
    // With nothing drawn, the output holds just the driver's own opening, paper movement and form
    // feed.
    std::unique_ptr<OBJECT_LIST> empty(new OBJECT_LIST());
    TempDir dir;
    std::string f = dir.file("out.prn");
    {
        RASTER_GREY *r = new RASTER_GREY(2, 1.0f, 1.0f);
        std::string s = print_to_file(
            new LQ570_DRIVER(r, 0, 0, 0.5f, 1.25f, 0.5f, 0.5f, 180, 0, 1.0f, 1.0f, 1, f.c_str()), r, empty.get(), f);
        // The numbers follow from 180 dpi. ESC ( U takes 3600 / 180 = 20, ESC ( C the page length
        // 22 + 8 * 256 = 2070 units or 11.5 inches, ESC ( c a bottom margin of 188 + 7 * 256 =
        // 1980 units or 11 inches. ESC + 48 sets 48/360 inch, the height of a 24-row stripe.
        Bytes expected = {27, 64, 27, 40, 85, 1, 0, 20, 27, 40, 67, 2, 0, 22, 8, 27, 40, 99, 4, 0, 0,
                          0, 188, 7, 27, 88, 36, 0, 0, 27, 108, 1, 27, 81, 79, 27, 43, 48, 27, 85, 1};
        // The iterators and substr below reach up to this size, so a shorter output has to stop
        // the test.
        ASSERT_GE(s.size(), expected.size());
        EXPECT_EQ(Bytes(s.begin(), s.begin() + long(expected.size())), expected);
        // 180 blank rows: 8 stripes of CR LF, then the form feed.
        std::string rest = s.substr(expected.size());
        // 180 / 24 is 7.5, so the last stripe is a half one but still moves the paper. Blank
        // stripes carry no image command.
        std::string stripes;
        for (int i = 0; i < 8; i++) stripes += "\r\n";
        EXPECT_EQ(rest, stripes + "\f");
    }
    // The same lengths of 11.5 and 11 inches recur in units of each resolution: at 720 dpi 0x2058
    // = 8280 and 0x1ef0 = 7920, at 360 dpi 4140 and 3960. The unit is 5, 10 and 20, again 3600 /
    // res. The 720 dpi opening has one command more, ESC ( i.
    struct {
        int res;
        Bytes expected;
    } stylus[] = {
        {720, {27, 64, 27, 40, 71, 1, 0, 1, 27, 40, 105, 1, 0, 1, 27, 40, 85, 1, 0, 5, 27, 40, 67, 2, 0,
               0x58, 0x20, 27, 40, 99, 4, 0, 0, 0, 0xf0, 0x1e, 27, 88, 36, 0, 0, 27, 108, 1, 27, 81, 79, 27, 43, 1}},
        {360, {27, 64, 27, 40, 71, 1, 0, 1, 27, 40, 85, 1, 0, 10, 27, 40, 67, 2, 0, 0x2c, 0x10, 27, 40, 99,
               4, 0, 0, 0, 0x78, 0x0f, 27, 88, 36, 0, 0, 27, 108, 1, 27, 81, 79, 27, 43, 1}},
        {180, {27, 64, 27, 40, 71, 1, 0, 1, 27, 40, 85, 1, 0, 20, 27, 40, 67, 2, 0, 22, 8, 27, 40, 99, 4, 0,
               0, 0, 188, 7, 27, 88, 36, 0, 0, 27, 108, 1, 27, 81, 79, 27, 43, 2}},
    };
    for (const auto &c : stylus) {
        RASTER_GREY *r = new RASTER_GREY(2, 1.0f, 1.0f);
        std::string s = print_to_file(
            new STYLUS400_DRIVER(r, 0, 0, 0.5f, 1.25f, 0.5f, 0.5f, c.res, 0, 0, 0.1f, 0.1f, 1, f.c_str()), r,
            empty.get(), f);
        ASSERT_GE(s.size(), c.expected.size()) << c.res;
        // The sheet is a tenth of an inch each way, and just the opening and the closing form feed
        // are compared.
        EXPECT_EQ(Bytes(s.begin(), s.begin() + long(c.expected.size())), c.expected) << c.res;
        EXPECT_EQ(s.back(), '\f');
    }
}

TEST(EscpEncoder, RunsAndLiteralGroups) {
    RASTER_GREY *r = new RASTER_GREY(2, 1.0f, 1.0f);
    // Nothing is printed through this driver; it is built with no_print_destination to give access
    // to its encoder.
    STYLUS400_DRIVER d(r, 0, 0, 0.5f, 1.25f, 0.5f, 0.5f, 180, 0, 0, 1.0f, 1.0f, 1, no_print_destination);
    // Three fives are a run, 257 - 3 = 254, and 7 and 8 a literal group of two, count 1. A run
    // ends at 128 bytes, so 130 nines become 128 (129) and 2 (255). In the last case a pair is
    // already written as a run and ends the literal before it.
    struct {
        Bytes in, out;
    } cases[] = {
        {{5, 5, 5, 7, 8}, {254, 5, 1, 7, 8}},
        {Bytes(130, 9), {129, 9, 255, 9}},
        {{1}, {0, 1}},
        {{1, 2, 2}, {0, 1, 255, 2}},
    };
    for (const auto &c : cases) {
        // The encoder returns the number of bytes it left in the driver's own buffer, so the
        // result is read before the next call.
        int n = d.encode_rll_row(int(c.in.size()), c.in.data());
        EXPECT_EQ(Bytes(d.get_rll_buff(), d.get_rll_buff() + n), c.out);
    }
    // 200 different bytes: a full literal group of 128, then one of 72.
    Bytes ramp(200);
    for (int i = 0; i < 200; i++) ramp[size_t(i)] = (unsigned char)i;
    int n = d.encode_rll_row(200, ramp.data());
    // Each group costs one count byte: 1 + 128 + 1 + 72 = 202. The counts are one less than the
    // lengths, 127 at offset 0 and 71 at offset 129.
    ASSERT_EQ(n, 202);
    EXPECT_EQ(d.get_rll_buff()[0], 127);
    EXPECT_EQ(d.get_rll_buff()[129], 71);
    delete r;
}

template <class DECODE>
void compare_round_trip(PRT_PARAM *driver, RASTERISER *r, PAGE_CAPTURE &ref, OBJECT_LIST *list,
                        const std::string &path, int planes, DECODE decode) {
    // The capture renders the same drawing and keeps the dots of the bands. The caller must give
    // it the same sizes, zoom, orientation and rasteriser settings as the driver, or the two pages
    // differ without an encoding error.
    ref.print_page(list);
    DOTS d = decode(print_to_file(driver, r, list, path));
    // A decoder that met an error may have stopped halfway, so comparing its dots would just add
    // failures.
    ASSERT_EQ(d.error, "");
    EXPECT_TRUE(d.form_feed);
    long inked = 0, differ = 0;
    for (int y = 0; y < ref.rows(); y++)
        for (int x = 0; x < ref.width; x++)
            for (int k = 0; k < planes; k++) {
                // The capture's value is reduced to 0 or 1 to match what DOTS::get returns.
                int want = ref.at(x, y, k) != 0;
                inked += want;
                differ += want != d.get(x, y, k);
            }
    // Two empty pages would agree as well, so the drawing has to leave a fair number of dots
    // before the next check means anything.
    EXPECT_GT(inked, 200);
    EXPECT_EQ(differ, 0);
    // Nothing beyond the sheet.
    for (auto &e : d.ink) EXPECT_LT(std::get<1>(e.first), ref.rows());
}

TEST(EscpRoundTrip, StripesOfTheLq570GiveBackTheBand) {
    set_test_system_palette();
    SCRN_BLK *img = sample_image();
    std::unique_ptr<OBJECT_LIST> list(make_drawing(sample_drawing(img, nullptr)));
    // In both orientations the reference gets the same value as the driver, so turned and upright
    // pages go through the same comparison.
    for (int orientation : {0, 1}) {
        TempDir dir;
        std::string f = dir.file("lq.prn");
        // 2.05 x 2.6 inches at 90 dpi: 234 rows, the last band of 42 rows
        // ends in a stripe of 18.
        PAGE_CAPTURE ref(new RASTER_GREY(5, 1.0f, 1.0f), 1, 0, 0, 0.8f, 1.25f, 0.5f, 0.5f, 90, 2.05f, 2.6f,
                         orientation);
        // The driver gets a rasteriser of its own with the settings of the reference's, so no
        // state of one rendering reaches the other.
        RASTER_GREY *r = new RASTER_GREY(5, 1.0f, 1.0f);
        compare_round_trip(new LQ570_DRIVER(r, 0, 0, 0.8f, 1.25f, 0.5f, 0.5f, 90, 0, 2.05f, 2.6f, orientation,
                                            f.c_str()),
                           r, ref, list.get(), f, 1, decode_lq570);
        // The capture does not take over its rasteriser, so it is deleted here.
        delete ref.get_rasteriser();
    }
    free(img);
}

TEST(EscpRoundTrip, RasterRowsOfTheStylusGiveBackMonoAndColourBands) {
    set_test_system_palette();
    SCRN_BLK *img = sample_image();
    std::unique_ptr<OBJECT_LIST> list(make_drawing(sample_drawing(img, nullptr)));
    for (int colour : {0, 1}) {
        SCOPED_TRACE(colour);
        TempDir dir;
        std::string f = dir.file("st.prn");
        // Each call makes a new rasteriser, one for the reference and one for the driver. The cast
        // gives both branches of the conditional a common type.
        auto make = [&]() -> RASTERISER * {
            return colour ? (RASTERISER *)new RASTER_CMY(10, 1.0f, 1.0f) : new RASTER_GREY(10, 1.0f, 1.0f);
        };
        RASTERISER *ref_r = make();
        // A colour capture has 4 bits a dot, of which the comparison looks at planes 0 to 2, the
        // three that decode_stylus can set.
        PAGE_CAPTURE ref(ref_r, colour ? 4 : 1, 1, 0, 0.8f, 1.25f, 0.5f, 0.5f, 180, 1.5f, 1.2f, 0);
        RASTERISER *r = make();
        compare_round_trip(new STYLUS400_DRIVER(r, 1, 0, 0.8f, 1.25f, 0.5f, 0.5f, 180, 0, colour, 1.5f, 1.2f, 0,
                                                f.c_str()),
                           r, ref, list.get(), f, colour ? 3 : 1, decode_stylus);
        delete ref_r;
    }
    free(img);
}

TEST(EscpRoundTrip, AColourRowWithOnlyCyanWritesOneBlock) {
    SCREEN_PALETTE &s = SCREEN_PALETTE::system_palette;
    set_test_system_palette();
    // This must come after set_test_system_palette, which would set the entry again. Full green
    // and blue without red need no magenta or yellow, so two of the three planes stay empty.
    s.set_colour(5, 0, 255, 255);  // cyan
    // The line has colour 5 and runs along the document's edge, so its ink falls in a single row
    // of the sheet.
    std::unique_ptr<OBJECT_LIST> list(make_drawing({op_line(0, 0, 1, 0, 5, 1)}));
    TempDir dir;
    std::string f = dir.file("cyan.prn");
    RASTER_CMY *r = new RASTER_CMY(2, 1.0f, 1.0f);
    // Portrait, no zoom: document (x, 0) is the sheet's row 50.
    std::string out = print_to_file(
        new STYLUS400_DRIVER(r, 0, 0, 1.0f, 1.0f, 0.0f, 0.5f, 100, 0, 1, 1.0f, 1.0f, 1, f.c_str()), r, list.get(), f);
    // The first ESC r selects the colour of the first block; the byte after it is the colour code,
    // 2 for cyan.
    size_t first = out.find("\33r");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(out[first + 2], 2);
    // A second ESC r would mean that an empty plane was sent too, or that ink fell in another row.
    EXPECT_EQ(out.find("\33r", first + 1), std::string::npos);
    size_t cr = out.find('\r', first);
    ASSERT_NE(cr, std::string::npos);
    // The line feed right after the carriage return shows that the row is finished after its one
    // block, with no further colour laid over it.
    EXPECT_EQ(out[cr + 1], '\n');
}

// The page as the printer moves its head and paper, against the band
// dots: every dot in its place at the printer's resolution, nothing more.
void compare_on_paper(PRT_PARAM *driver, RASTERISER *r, PAGE_CAPTURE &ref, OBJECT_LIST *list,
                      const std::string &path, int res, std::string *bytes) {
    // This works like compare_round_trip, but escp_page places the dots by the distances the
    // commands ask for, so a wrong density or line spacing is found as well.
    ref.print_page(list);
    *bytes = print_to_file(driver, r, list, path);
    bool form_feed = false;
    // The page is read at the resolution and size of the reference; dots that fall beyond it are
    // counted in outside, which must stay 0.
    INK_PAGE page = escp_page(*bytes, res, ref.width, ref.rows(), &form_feed);
    ASSERT_EQ(page.error, "");
    EXPECT_TRUE(form_feed);
    EXPECT_EQ(page.outside, 0);
    long inked = 0, differ = 0;
    for (int y = 0; y < ref.rows(); y++)
        for (int x = 0; x < ref.width; x++) {
            // The page on paper tells ink from no ink and not its colour, so the reference's
            // planes are merged. The limit of 3 leaves out the fourth bit of a colour capture.
            int want = 0;
            for (int k = 0; k < ref.bpd && k < 3; k++) want |= ref.at(x, y, k) != 0;
            inked += want;
            differ += want != page.at(x, y);
        }
    EXPECT_GT(inked, 200);
    EXPECT_EQ(differ, 0);
}

TEST(EscpOnPaper, At360DpiTheLq570PrintsEachStripeInTwoInterleavedPasses) {
    set_test_system_palette();
    SCRN_BLK *img = sample_image();
    std::unique_ptr<OBJECT_LIST> list(make_drawing(sample_drawing(img, nullptr)));
    TempDir dir;
    std::string f = dir.file("lq360.prn"), bytes;
    // 1 x 0.7 inches: 360 rows, the last band of 168 rows ends in a
    // stripe of 24, one pass of 12 rows each.
    std::unique_ptr<RASTERISER> ref_r(new RASTER_GREY(5, 1.0f, 1.0f));
    // With orientation 0 the rows run along the 1.0 inch side: 360 rows are a band of 192 and one
    // of 168, and 168 is three stripes of 48 and one of 24.
    PAGE_CAPTURE ref(ref_r.get(), 1, 0, 0, 0.8f, 1.25f, 0.5f, 0.5f, 360, 1.0f, 0.7f, 0);
    RASTER_GREY *r = new RASTER_GREY(5, 1.0f, 1.0f);
    compare_on_paper(new LQ570_DRIVER(r, 0, 0, 0.8f, 1.25f, 0.5f, 0.5f, 360, 0, 1.0f, 0.7f, 0, f.c_str()), r, ref,
                     list.get(), f, 360, &bytes);
    // Columns 1/360 in apart; the paper moves 1/360 in between the passes
    // and 47/360 in after the second.
    EXPECT_NE(bytes.find("\33*("), std::string::npos);
    // The character after ESC * is the mode: ( is 40 and the apostrophe 39, the mode used at lower
    // resolutions, which must not appear here.
    EXPECT_EQ(bytes.find("\33*'"), std::string::npos);
    // The pins are 1/180 inch apart, so one pass fills alternate rows and the second, 1/360 inch
    // lower, the rows between. The slash has the code 47, and 1 + 47 = 48 rows bring the head to
    // the next stripe.
    EXPECT_NE(bytes.find(std::string("\33+\1\r\n")), std::string::npos);
    EXPECT_NE(bytes.find("\33+/\r\n"), std::string::npos);
    free(img);
}

TEST(EscpOnPaper, At180DpiTheLq570AndTheStylusAtEveryResolutionPutEveryDotInPlace) {
    set_test_system_palette();
    SCRN_BLK *img = sample_image();
    std::unique_ptr<OBJECT_LIST> list(make_drawing(sample_drawing(img, nullptr)));
    TempDir dir;
    std::string f = dir.file("out.prn"), bytes;
    {
        std::unique_ptr<RASTERISER> ref_r(new RASTER_GREY(5, 1.0f, 1.0f));
        // With orientation 1 the rows run along the 1.4 inches: 252 rows are a band of 192 and one
        // of 60, whose last stripe has 12 rows.
        PAGE_CAPTURE ref(ref_r.get(), 1, 0, 0, 0.8f, 1.25f, 0.5f, 0.5f, 180, 2.0f, 1.4f, 1);
        RASTER_GREY *r = new RASTER_GREY(5, 1.0f, 1.0f);
        compare_on_paper(new LQ570_DRIVER(r, 0, 0, 0.8f, 1.25f, 0.5f, 0.5f, 180, 0, 2.0f, 1.4f, 1, f.c_str()), r,
                         ref, list.get(), f, 180, &bytes);
    }
    for (int res : {720, 360, 180})
        for (int colour : {0, 1}) {
            SCOPED_TRACE(std::to_string(res) + " dpi, colour " + std::to_string(colour));
            // The sheet shrinks as the resolution grows, so each case has about 360 by 500 dots:
            // 0.5 inch wide at 720 dpi, 2 inches at 180.
            float w = 360.0f / float(res), l = 500.0f / float(res);
            auto make = [&]() -> RASTERISER * {
                return colour ? (RASTERISER *)new RASTER_CMY(5, 1.0f, 1.0f) : new RASTER_GREY(5, 1.0f, 1.0f);
            };
            // The pointer is declared before the capture that uses it, so it is destroyed after
            // it.
            std::unique_ptr<RASTERISER> ref_r(make());
            PAGE_CAPTURE ref(ref_r.get(), colour ? 4 : 1, 0, 0, 0.8f, 1.25f, 0.5f, 0.5f, res, w, l, 1);
            RASTERISER *r = make();
            // The driver takes the orientation, sizes and zoom of the capture above, and res is
            // passed on so that escp_page measures in the same dots.
            compare_on_paper(
                new STYLUS400_DRIVER(r, 0, 0, 0.8f, 1.25f, 0.5f, 0.5f, res, 0, colour, w, l, 1, f.c_str()), r, ref,
                list.get(), f, res, &bytes);
        }
    free(img);
}

}  // namespace
