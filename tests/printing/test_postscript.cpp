// The PostScript driver: its text for the edge cases, and Ghostscript as
// the independent check: the bounding box, and the rendered sheet against
// the PNG driver's page of the same geometry, the same way up.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "print_test_util.h"
#include "printing/pngprt.h"
#include "printing/postscript.h"
#include "support/run_program.h"
#include "support/tempdir.h"

namespace {

// Prints drawings with the PostScript driver and checks the result twice over: as text, for the
// exact wording of openings, paths and image data, and as a picture, by letting Ghostscript render
// it. print_ps writes the file and returns its text. compare_with_png prints the same list through
// both drivers, turns each result into an RGB_PAGE and counts the dots that have no partner on the
// other page. The view settings in print_ps and in compare_with_png have to stay equal, or the two
// pages show different pictures.
std::string print_ps(OBJECT_LIST *list, const std::string &path, float width, float length, int orientation,
                     int res = 300, int N = 0, int page = 0) {
    RASTER_C8 *r = new RASTER_C8();
    // EXPECT and not ASSERT: a fatal assertion only compiles in a function returning void. After a
    // failure the file is still read, and the caller's own checks go on.
    EXPECT_EQ(print_sheet(new POSTSCRIPT_DRIVER(r, N, page, 0.8f, 1.25f, 0.5f, 0.5f, res, 0, width, length,
                                                orientation, path.c_str()),
                          r, list),
              0);
    return read_file(path);
}

// Joins the driver's prolog lines, each with a newline, up to the null entry that ends the table.
std::string prolog_text() {
    std::string t;
    for (int i = 0; POSTSCRIPT_DRIVER::prolog[i]; i++) t += std::string(POSTSCRIPT_DRIVER::prolog[i]) + "\n";
    return t;
}

TEST(PostScriptText, AnEmptyDrawingIsTheOpeningAndShowpage) {
    TempDir dir;
    std::unique_ptr<OBJECT_LIST> empty(new OBJECT_LIST());
    std::string s = print_ps(empty.get(), dir.file("e.eps"), 8.5f, 11.0f, 1);
    // The box is the paper in points: 8.5 x 72 = 612 and 11 x 72 = 792. One dot is 72 / 300 = 0.24
    // point. Together the three transformations put dot row Y at height 792 - 0.24 Y, so row 0 is
    // at the top and row 3300 at the bottom.
    std::string expected = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 612 792\n" + prolog_text() +
                           "[1 0 0 -1 0 0] concat\t\t% reflect in x axis\n"
                           "0 -792.000000 translate\t\t\t% move into view\n"
                           "0.240000 0.240000 scale\t\t\t% translate between VELM and PS scale\n"
                           "\n\nnewpath\n\nshowpage \n";
    EXPECT_EQ(s, expected);
}

TEST(PostScriptText, PathsLineWidthsImagesAndHexRows) {
    set_test_system_palette();
    TempDir dir;
    // Portrait, no zoom, 100 dpi: document (x, y) is dot (80x + ..., ...);
    // only the shape of the text matters here.
    SCRN_BLK *img = (SCRN_BLK *)malloc(SCRN_BLK_HEADER + 6);
    img->xlen = 2;
    img->ylen = 3;
    const unsigned char px[6] = {1, 2, 3, 4, 5, 6};
    memcpy(blk_pixels(img), px, 6);
    std::unique_ptr<OBJECT_LIST> l(make_drawing({op_line(0, 0, 1, 1, 15, 1), op_line(0, 1, 1, 0, 15, 1),
                                                 op_rectangle(0.1f, 0.1f, 0.5f, 0.4f, 15, 4),
                                                 op_image(0.2f, 0.2f, 0.4f, 0.5f, img, nullptr)}));
    // Orientation 0 turns the sheet (rotation 1).
    std::string s = print_ps(l.get(), dir.file("t.eps"), 4.0f, 5.0f, 0, 100);
    size_t first = s.find("0.240000 setlinewidth ");
    ASSERT_NE(first, std::string::npos);
    // Both lines have width 1, so the width is written once and not repeated for the second line.
    EXPECT_EQ(s.find("0.240000 setlinewidth ", first + 1), std::string::npos);
    EXPECT_NE(s.find("0.960000 setlinewidth "), std::string::npos);
    // The rectangle: one closed path of four corners from the first.
    int x1, y1, x2, y2, x3, y3, x4, y4;
    // 22 is the length of "0.960000 setlinewidth ", the width of the rectangle: 4 x 0.24. A space
    // in the format matches any run of white space, line ends included.
    ASSERT_EQ(sscanf(s.c_str() + s.find("0.960000 setlinewidth ") + 22,
                     "%d %d moveto %d %d lineto %d %d lineto %d %d lineto closepath stroke", &x1, &y1, &x2, &y2,
                     &x3, &y3, &x4, &y4),
              8);
    // Sides alternate between level and upright: corners 1 and 2 share y, 2 and 3 share x, 3 and 4
    // share y, and closepath draws the last side, so corners 4 and 1 share x.
    EXPECT_EQ(y2, y1);
    EXPECT_EQ(x3, x2);
    EXPECT_EQ(y4, y3);
    EXPECT_EQ(x4, x1);
    // The 2 x 3 picture turned: 2 output rows of 3 pixels, the first the
    // last picture column (pixels 2, 4, 6 from the top).
    size_t im = s.find("3 2 8\t\t\t% width height bits/component\n");
    ASSERT_NE(im, std::string::npos);
    // The matrix takes the unit square to picture rows: height v goes to row 2 - 2v, so the first
    // row lies at v = 1.
    EXPECT_NE(s.find("[ 3 0 0 -2 0 2 ]", im), std::string::npos);
    // 11 is the length of "colorimage" and its newline; the hex data starts right behind it.
    size_t data = s.find("colorimage\n", im) + 11;
    SCREEN_PALETTE &sys = SCREEN_PALETTE::system_palette;
    char row[16];
    // The first hex row carries only the red values of its three pixels: 3 x 2 digits and a
    // newline are the 7 characters compared below.
    snprintf(row, sizeof row, "%02X%02X%02X\n", sys.get_red(2), sys.get_red(4), sys.get_red(6));
    EXPECT_EQ(s.substr(data, 7), row);
    free(img);
}

TEST(PostScriptText, UprightImagesPutTheirFirstRowAtTheTop) {
    TempDir dir;
    SCRN_BLK *img = (SCRN_BLK *)malloc(SCRN_BLK_HEADER + 6);
    img->xlen = 2;
    img->ylen = 3;
    memset(blk_pixels(img), 1, 6);
    std::unique_ptr<OBJECT_LIST> l(make_drawing({op_image(0.2f, 0.2f, 0.4f, 0.5f, img, nullptr)}));
    std::string s = print_ps(l.get(), dir.file("u.eps"), 4.0f, 5.0f, 1, 100);
    // Unturned, the picture keeps its 2 x 3 size and the matrix has no flip: row 0 lies at v = 0,
    // which is the upper edge because the page itself is reflected.
    EXPECT_NE(s.find("2 3 8\t\t\t% width height bits/component\n[ 2 0 0 3 0 0 ]"), std::string::npos);
    free(img);
}

// A page as one label for each dot, row after row, dot (x, y) at y * w + x. A page left at 0 by 0
// means that the rendering had the wrong size.
struct RGB_PAGE {
    int w = 0, h = 0;
    std::vector<int> label;  // -1 paper, else an RGB key
};

// Packs a colour into 24 bits: (1, 2, 3) becomes 0x010203. The result is never negative for
// components 0 to 255, which leaves -1 free for paper.
int key(int r, int g, int b) { return (r << 16) | (g << 8) | b; }

// Ghostscript's rendering of the file.  Dot (X, Y) of the file lies on the
// corner of four device pixels; half a dot across and down puts it in the
// middle of the pixel that is dot (X, Y).
RGB_PAGE render_ps(const std::string &eps, int res, int w, int h, const std::string &out) {
    RGB_PAGE p;
    char half_dot[64];
    // Half a dot is 72 / res / 2 points, at 300 dpi 0.12. The y shift is negative because
    // PostScript's y axis points up.
    snprintf(half_dot, sizeof half_dot, "%f %f translate", 36.0 / res, -36.0 / res);
    // -r and -g fix the output at exactly w x h pixels whatever the file says of its size. The
    // text after -c runs before the file, so the shift applies to the whole page; -f ends it.
    ProgramResult g = run_program({find_tool("gs"), "-dSAFER", "-dBATCH", "-dNOPAUSE", "-q", "-sDEVICE=ppmraw",
                                   "-r" + std::to_string(res), "-g" + std::to_string(w) + "x" + std::to_string(h),
                                   "-sOutputFile=" + out, "-c", half_dot, "-f", eps});
    EXPECT_EQ(g.status, 0) << g.out << g.err;
    PPM_READ ppm = read_ppm(out);
    EXPECT_EQ(ppm.width, w);
    EXPECT_EQ(ppm.height, h);
    // The EXPECTs above do not stop the function, and the loop below would index past the pixels
    // of a smaller picture.
    if (ppm.width != w || ppm.height != h) return p;
    p.w = w;
    p.h = h;
    p.label.assign(size_t(w) * h, -1);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const unsigned char *c = &ppm.rgb[(size_t(y) * w + x) * 3];
            int k = key(c[0], c[1], c[2]);
            p.label[size_t(y) * w + x] = k == 0xffffff ? -1 : k;
        }
    return p;
}

// The PNG driver's page, colours by the file's palette; index 0 is paper.
RGB_PAGE png_page(const std::string &file) {
    RGB_PAGE p;
    PNG_READ png = read_png(file);
    EXPECT_TRUE(png.ok);
    p.w = png.width;
    p.h = png.height;
    p.label.assign(png.pixels.size(), -1);
    for (size_t i = 0; i < png.pixels.size(); i++) {
        const png_color &c = png.palette[png.pixels[i]];
        // Ink is told by index here but by colour in render_ps, where white counts as paper. A
        // drawing to be compared must therefore not print in white.
        if (png.pixels[i]) p.label[i] = key(c.red, c.green, c.blue);
    }
    return p;
}

// Dots of a that have no dot of b within one pixel (of the same colour
// when colours count).
long unmatched(const RGB_PAGE &a, const RGB_PAGE &b, bool colours) {
    long n = 0;
    for (int y = 0; y < a.h; y++)
        for (int x = 0; x < a.w; x++) {
            int k = a.label[size_t(y) * a.w + x];
            if (k < 0) continue;
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; dy++)
                for (int dx = -1; dx <= 1 && !found; dx++) {
                    int u = x + dx, v = y + dy;
                    // Neighbours off the page are skipped, so a dot at the edge needs its partner
                    // inside b.
                    if (u < 0 || v < 0 || u >= b.w || v >= b.h) continue;
                    int kb = b.label[size_t(v) * b.w + u];
                    found = colours ? kb == k : kb >= 0;
                }
            n += !found;
        }
    return n;
}

long inked(const RGB_PAGE &a) {
    long n = 0;
    for (int k : a.label) n += k >= 0;
    return n;
}

void compare_with_png(const std::vector<PRINT_OP> &ops, int ps_orientation, bool colours) {
    set_test_system_palette();
    TempDir dir;
    std::unique_ptr<OBJECT_LIST> list(make_drawing(ops));
    const int res = 300;
    const float width = 2.0f, length = 2.5f;
    std::string eps = dir.file("sheet.eps");
    print_ps(list.get(), eps, width, length, ps_orientation, res);
    std::string png = dir.file("sheet.png");
    RASTER_C8 *r = new RASTER_C8();
    // The PNG driver turns the sheet, so it is asked for the opposite orientation to get the page
    // the same way up.
    ASSERT_EQ(print_sheet(new PNGPRT_DRIVER(r, 0, 0, 0.8f, 1.25f, 0.5f, 0.5f, res, 0, width, length,
                                            1 - ps_orientation, png.c_str()),
                          r, list.get()),
              0);
    RGB_PAGE ours = png_page(png);
    // 2.0 x 300 = 600 and 2.5 x 300 = 750 are exact. The cast cuts off fractions, so another paper
    // size should also give whole dots.
    RGB_PAGE gs = render_ps(eps, res, int(width * res), int(length * res), dir.file("gs.ppm"));
    ASSERT_EQ(ours.w, gs.w);
    ASSERT_EQ(ours.h, gs.h);
    // Two blank pages would have no unmatched dots at all.
    EXPECT_GT(inked(ours), 1000);
    // The first count finds ink missing from the PostScript page, the second finds ink that only
    // the PostScript page has. Neither shows the other's faults.
    EXPECT_EQ(unmatched(ours, gs, colours), 0);
    EXPECT_EQ(unmatched(gs, ours, colours), 0);
}

// Points on a grid of 1/16: every one a whole number of dots, so the
// document distances and the dot distances agree.
std::vector<PRINT_OP> vector_drawing() {
    // Every shape has line width 1: 0.24 point is just one dot at 300 dpi, so the strokes of both
    // drivers are about equally wide and the tolerance of one pixel can hold.
    return {
        op_line(0.125f, 0.125f, 1.125f, 0.875f, 15, 1),
        op_line(0.0625f, 0.5f, 1.1875f, 0.5f, 1, 1),
        op_rectangle(0.1875f, 0.125f, 0.625f, 0.4375f, 2, 1),
        op_circle(0.875f, 0.3125f, 0.1875f, 15, 1),
        op_elipse(0.375f, 0.75f, 0.6875f, 0.875f, 3, 1),
        op_elipse(0.8125f, 0.75f, 0.875f, 0.9375f, 3, 1),
        op_arc(0.875f, 0.6875f, 0.875f, 0.5625f, 1.0f, 0.6875f, 15, 1),
        op_arc(0.3125f, 0.625f, 0.4375f, 0.625f, 0.3125f, 0.5f, 1, 1),
        op_arc(0.75f, 0.25f, 0.875f, 0.375f, 0.625f, 0.375f, 2, 1),
        op_curve(0.125f, 0.875f, 0.375f, 0.5625f, 0.6875f, 0.9375f, 1.125f, 0.625f, 1, 1),
    };
}

TEST(PostScriptGhostscript, TheBoundingBoxHoldsWhatIsDrawn) {
    set_test_system_palette();
    TempDir dir;
    std::unique_ptr<OBJECT_LIST> list(make_drawing(vector_drawing()));
    std::string eps = dir.file("bbox.eps");
    std::string s = print_ps(list.get(), eps, 2.0f, 2.5f, 1);
    ProgramResult g = run_program({find_tool("gs"), "-dSAFER", "-dBATCH", "-dNOPAUSE", "-q", "-sDEVICE=bbox", eps});
    ASSERT_EQ(g.status, 0) << g.err;
    int x1, y1, x2, y2;
    // Ghostscript's bbox device reports on the error stream. The search text does not match its
    // %%HiResBoundingBox line, which holds fractions.
    size_t at = g.err.find("%%BoundingBox:");
    ASSERT_NE(at, std::string::npos) << g.err;
    ASSERT_EQ(sscanf(g.err.c_str() + at, "%%%%BoundingBox: %d %d %d %d", &x1, &y1, &x2, &y2), 4);
    EXPECT_GE(x1, 0);
    EXPECT_GE(y1, 0);
    // The paper in points: 2.0 x 72 = 144 and 2.5 x 72 = 180.
    EXPECT_LE(x2, 144);
    EXPECT_LE(y2, 180);
    // An empty box of zeros would pass the limits above.
    EXPECT_GT(x2 - x1, 20);
    EXPECT_GT(y2 - y1, 20);
}

TEST(PostScriptGhostscript, UprightSheetsMatchThePngPage) { compare_with_png(vector_drawing(), 1, false); }

TEST(PostScriptGhostscript, TurnedSheetsMatchThePngPage) { compare_with_png(vector_drawing(), 0, false); }

TEST(PostScriptGhostscript, ImagesMatchThePngPageInColour) {
    SCRN_BLK *img = (SCRN_BLK *)malloc(SCRN_BLK_HEADER + 12);
    img->xlen = 4;
    img->ylen = 3;
    const unsigned char px[12] = {1, 1, 2, 3, 2, 3, 3, 1, 4, 4, 1, 2};
    memcpy(blk_pixels(img), px, 12);
    for (int orientation : {0, 1}) {
        SCOPED_TRACE(orientation);
        // A fatal assertion in compare_with_png returns only from that function, so the other
        // orientation still runs and the picture is freed. Its object list is gone by then too.
        compare_with_png({op_image(0.3f, 0.2f, 0.7f, 0.5f, img, nullptr), op_image(0.8f, 0.6f, 1.0f, 0.9f, img, nullptr)},
                         orientation, true);
    }
    free(img);
}

}  // namespace
