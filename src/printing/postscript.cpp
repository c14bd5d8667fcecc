// The PostScript driver: opening, prolog, paths and images.
#include "printing/postscript.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "raster/geometry.h"
#include "raster/palette.h"

// VELM_curve samples the curve exactly as the raster path does (the same
// blending and rounding, repeated points skipped); VELM_elipse appends the
// axis-parallel ellipse of the raster path for a centre and a corner, with
// the raster's squeeze factor in 1024ths.
const char *const POSTSCRIPT_DRIVER::prolog[] = {
    "%%BeginProlog",
    "% num x1 y1 x2 y2 x3 y3 x4 y4 VELM_curve -",
    "/VELM_curve {",
    "  100 dict begin",
    "  /cy4 exch def /cx4 exch def /cy3 exch def /cx3 exch def",
    "  /cy2 exch def /cx2 exch def /cy1 exch def /cx1 exch def",
    "  /num exch def",
    "  /kept 0 def",
    "  /keptx num 1 add array def /kepty num 1 add array def",
    "  1 1 num 1 add {",
    "    /cnt exch def",
    "    /t cnt 1 sub num div def",
    "    /t2 t t mul def",
    "    /t1 1 t sub def",
    "    /t12 t1 t1 mul def",
    "    /f0 1 2 t mul sub t12 mul def",
    "    /f1 4 t mul t12 mul def",
    "    /f2 4 t2 mul t1 mul def",
    "    /f3 2 t mul 1 sub t2 mul def",
    "    /sumx f0 cx1 mul f1 cx2 mul add f2 cx3 mul add f3 cx4 mul add def",
    "    /sumy f0 cy1 mul f1 cy2 mul add f2 cy3 mul add f3 cy4 mul add def",
    "    /px sumx 0.5 add truncate def",
    "    /py sumy 0.5 add truncate def",
    "    kept 0 eq { true } { px lastx ne py lasty ne or } ifelse {",
    "      keptx kept px put kepty kept py put",
    "      /kept kept 1 add def",
    "      /lastx px def /lasty py def",
    "    } if",
    "  } for",
    "  keptx 0 get kepty 0 get moveto",
    "  1 1 kept 1 sub { dup keptx exch get exch kepty exch get lineto } for",
    "  end",
    "} bind def",
    "% xc yc xcorner ycorner VELM_elipse -",
    "/VELM_elipse {",
    "  20 dict begin",
    "  /ky exch def /kx exch def /ey exch def /ex exch def",
    "  /odx kx ex sub abs def /ody ky ey sub abs def",
    "  odx 0 ne ody 0 ne and {",
    "    /g odx odx mul ody ody mul add sqrt floor def",
    "    odx ody ge { /rx g def /ry g ody 1024 mul odx div floor mul 1024 div def }",
    "              { /ry g def /rx g odx 1024 mul ody div floor mul 1024 div def } ifelse",
    "    /saved matrix currentmatrix def",
    "    ex ey translate rx ry scale",
    "    1 0 moveto 0 0 1 0 360 arc closepath",
    "    saved setmatrix",
    "  } if",
    "  end",
    "} bind def",
    "%%EndProlog",
    nullptr,
};

// Writes everything a viewer needs before the first path: the header, the bounding box, the prolog
// procedures and the matrix that maps dots to points. The draw methods rely on that matrix, so
// their coordinates go out as plain dots. If the base class has already failed, nothing is opened
// or written.
POSTSCRIPT_DRIVER::POSTSCRIPT_DRIVER(RASTERISER *r, int N, int page, float dev_scale, float dev_aspect_ratio,
                                     float dev_x_centre, float dev_y_centre, int res, int halftone,
                                     float page_width, float page_length, int orientation, const char *path)
    : PRT_PARAM(r, N, page, dev_scale, dev_aspect_ratio, dev_x_centre, dev_y_centre, res, 0, halftone, page_width,
                page_length, orientation, path) {
    if (print_failed()) return;
    open_printer_channel();
    // own_write_str takes a printf format, so a literal percent sign is doubled: four of them here
    // give the two that begin a structuring comment.
    own_write_str("%%!PS-Adobe-3.0 EPSF-3.0\n");
    // PostScript counts 72 points to the inch, and the fraction is cut off: a page 8.27 by 11.69
    // inches gives 595 by 841.
    own_write_str("%%%%BoundingBox: 0 0 %d %d\n", int(72 * page_width), int(72 * page_length));
    for (int i = 0; prolog[i]; i++) {
        // The prolog goes through own_write and not the formatting call, because its lines hold
        // single percent signs that must reach the output as they stand.
        own_write(prolog[i], int(strlen(prolog[i])));
        own_write("\n", 1);
    }
    // Dots run from the top left corner, across and down the sheet, as on
    // the raster pages: the top is the sheet's last row.
    float s = 72.0f / float(resolution > 0 ? resolution : 1);
    // The order of these three operators matters. The flip makes y grow downwards, the translation
    // is still in points, and only then are the units scaled to dots. With 3300 rows at 300 DPI
    // the shift is -792 and the scale 0.24: dot row 0 lands at 792 points, the top, and row 3300
    // at 0, the bottom.
    own_write_str("[1 0 0 -1 0 0] concat\t\t%% reflect in x axis\n");
    own_write_str("0 %f translate\t\t\t%% move into view\n",
                  -72.0 * get_page_rows() / double(resolution > 0 ? resolution : 1));
    own_write_str("%f %f scale\t\t\t%% translate between VELM and PS scale\n", double(s), double(s));
    // Leaves the path empty, which each draw method counts on when it starts; their closing stroke
    // empties it again.
    own_write_str("\n\nnewpath\n\n");
}

POSTSCRIPT_DRIVER::~POSTSCRIPT_DRIVER() {
    close_printer_channel();
}

void POSTSCRIPT_DRIVER::setcolour(int colour) { current_colour = colour; }

void POSTSCRIPT_DRIVER::setlinewidth(int thickness) {
    // Runs of objects with one thickness write the operator once. The cached value stays true
    // across images, since nothing between their gsave and grestore sets the width.
    if (thickness == current_line_width) return;
    current_line_width = thickness;
    // The number is in the scaled units of the page: a thickness of 10 is written as 2.4.
    own_write_str("%f setlinewidth ", double(float(thickness) * 0.24f));
}

// Writes two digits a byte, high half first, so 0xA7 becomes A7. The line feed at the end is
// skipped by readhexstring, which ignores characters that are not hexadecimal digits.
void POSTSCRIPT_DRIVER::write_hex(const unsigned char *data, int len) {
    static const char digits[] = "0123456789ABCDEF";
    char piece[128];
    int n = 0;
    for (int i = 0; i < len; i++) {
        piece[n++] = digits[data[i] >> 4];
        piece[n++] = digits[data[i] & 15];
        // The buffer length is even and digits go in by pairs, so it fills exactly after 64 bytes
        // and no pair is split. For 100 bytes, 128 digits go out here and 72 after the loop.
        if (n == 128) {
            own_write(piece, n);
            n = 0;
        }
    }
    if (n) own_write(piece, n);
    own_write("\n", 1);
}

void POSTSCRIPT_DRIVER::draw_circle(float xc, float yc, float radius, int colour, int thickness) {
    POINT c = pdraw_translate(xc, yc);
    setcolour(colour);
    setlinewidth(thickness);
    // With no current point, arc starts its own subpath. A point left over from an earlier path
    // would be joined to the circle by a line.
    own_write_str("%d %d %d 0 360 arc ", c.x, c.y, pdraw_scale(radius));
    own_write_str("stroke ");
}

// Only the centre and the corner are written; the radii are worked out by the prolog procedure
// when the page is rendered. Offsets of 300 and 400 dots give a distance of 500, so the vertical
// radius is 500 and the horizontal one 500 * 768 / 1024 = 375. If either offset is zero the
// procedure adds no path.
void POSTSCRIPT_DRIVER::draw_elipse(float xc, float yc, float xcorner, float ycorner, int colour, int thickness) {
    POINT c = pdraw_translate(xc, yc), k = pdraw_translate(xcorner, ycorner);
    setcolour(colour);
    setlinewidth(thickness);
    own_write_str("%d %d %d %d VELM_elipse ", c.x, c.y, k.x, k.y);
    own_write_str("stroke ");
}

void POSTSCRIPT_DRIVER::draw_line(float x1, float y1, float x2, float y2, int colour, int thickness) {
    POINT a = pdraw_translate(x1, y1), b = pdraw_translate(x2, y2);
    setcolour(colour);
    setlinewidth(thickness);
    own_write_str("%d %d moveto ", a.x, a.y);
    own_write_str("%d %d lineto ", b.x, b.y);
    own_write_str("stroke ");
}

void POSTSCRIPT_DRIVER::draw_rectangle(float x1, float y1, float x2, float y2, int colour, int thickness) {
    POINT a = pdraw_translate(x1, y1), b = pdraw_translate(x2, y2);
    setcolour(colour);
    setlinewidth(thickness);
    own_write_str("%d %d moveto ", a.x, a.y);
    // The other two corners mix the coordinates of the translated pair, which gives a true
    // rectangle as long as the translation keeps the sides parallel to the axes. closepath joins
    // the last side to the first instead of leaving two line ends.
    own_write_str("%d %d lineto ", b.x, a.y);
    own_write_str("%d %d lineto ", b.x, b.y);
    own_write_str("%d %d lineto ", a.x, b.y);
    own_write_str("closepath ");
    own_write_str("stroke ");
}

void POSTSCRIPT_DRIVER::draw_curve(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                                   int colour, int thickness) {
    POINT a = pdraw_translate(x1, y1), b = pdraw_translate(x2, y2), c = pdraw_translate(x3, y3),
          d = pdraw_translate(x4, y4);
    setcolour(colour);
    setlinewidth(thickness);
    // The 23 is the number of steps, so the procedure samples 24 points from t = 0 to t = 1 and
    // the curve meets its first and last points. The weights pull it midway between the inner two:
    // x values 0, 10, 20, 30 give 15 at t = 0.5.
    own_write_str("23 %d %d %d %d %d %d %d %d VELM_curve ", a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y);
    own_write_str("stroke ");
}

void POSTSCRIPT_DRIVER::draw_arc(float xc, float yc, float xs, float ys, float xe, float ye, int colour,
                                 int thickness) {
    POINT c = pdraw_translate(xc, yc);
    setcolour(colour);
    setlinewidth(thickness);
    // The radius comes from the start point alone; the end point supplies only an angle, so it
    // need not lie on the circle.
    int r = pdraw_scale(calc_dist(xc, yc, xs, ys));
    // Angles grow clockwise on the sheet as in the drawing; only the
    // quarter turn of a turned sheet moves them.
    double turn = get_rotation() ? 90.0 : 0.0;
    double a1 = calc_angle(xc, yc, xs, ys) * 180.0 / M_PI - turn;
    double a2 = calc_angle(xc, yc, xe, ye) * 180.0 / M_PI - turn;
    // arc raises the second angle by full turns until it is not below the first, so negative
    // angles after the quarter turn, or an end below the start, need no adjusting here.
    own_write_str("%d %d %d %f %f arc ", c.x, c.y, r, a1, a2);
    own_write_str("stroke ");
}

void POSTSCRIPT_DRIVER::draw_image(float x1, float y1, float x2, float y2, SCRN_BLK *image,
                                   SCREEN_PALETTE *palette) {
    if (!image) return;
    POINT at = pdraw_translate(x1, y1);
    // Both end dots belong to the picture, hence the added one: a span from 10 to 19 at a scale of
    // 1 covers 10 dots.
    int w = pdraw_scale(x2 - x1) + 1, h = pdraw_scale(y2 - y1) + 1;
    draw_image(at.x, at.y, image, palette, get_rotation(), w, h);
}

// Writes the picture at its own pixel count and lets the interpreter stretch it to w by h dots.
// The changes to the matrix stay between gsave and grestore, so later paths still use the page's
// units.
void POSTSCRIPT_DRIVER::draw_image(int x, int y, SCRN_BLK *image, SCREEN_PALETTE *palette, int rot, int w,
                                   int h) {
    int W = blk_xlen(image), H = blk_ylen(image);
    // Must come before gsave, so that an empty picture leaves no unmatched state and no image of
    // zero size in the output.
    if (W == 0 || H == 0 || print_failed()) return;
    // A quarter turn swaps the sides: a picture 3 wide and 2 high is sent as 3 rows of 2 samples.
    int cols = rot ? H : W, rows = rot ? W : H;
    own_write_str("gsave\n");
    own_write_str("%d %d translate\n", x, y);
    if (rot)
        own_write_str("%d %d scale\n", h, -w);
    else
        own_write_str("%d %d scale\n", w, h);
    own_write_str("%d %d 8\t\t\t%% width height bits/component\n", cols, rows);
    // Row 0 of the data is the top of the picture: at the translated point
    // when upright; a turned picture runs up the sheet from it.
    if (rot)
        own_write_str("[ %d %d %d %d %d %d ]\t\t%% left-to-right, top-to-bottom matrix\n", cols, 0, 0, -rows, 0,
                      rows);
    else
        own_write_str("[ %d %d %d %d %d %d ]\t\t%% left-to-right, top-to-bottom matrix\n", cols, 0, 0, rows, 0, 0);
    // The three sources read the same file in turn, so the data below has to come as one red, one
    // green and one blue line for each row, each of exactly this many bytes.
    own_write_str("{ currentfile %d string readhexstring pop }\t%% red\n", cols);
    own_write_str("{ currentfile %d string readhexstring pop }\t%% green\n", cols);
    own_write_str("{ currentfile %d string readhexstring pop }\t%% blue\n", cols);
    own_write_str("true 3\ncolorimage\n");
    SCREEN_PALETTE *pal = palette ? palette : &SCREEN_PALETTE::system_palette;
    std::vector<unsigned char> red(static_cast<size_t>(cols)), green(static_cast<size_t>(cols)),
        blue(static_cast<size_t>(cols));
    const unsigned char *px = blk_pixels(image);
    for (int j = 0; j < rows && !print_failed(); j++) {
        for (int i = 0; i < cols; i++) {
            // When turned, each row sent is a source column, starting with the rightmost: for W =
            // 3 and H = 2, row 0 takes pixels 2 and 5. The long arithmetic keeps the index of a
            // large picture from overflowing an int.
            unsigned char v = rot ? px[long(i) * W + (W - 1 - j)] : px[long(j) * W + i];
            // A palette passed in is indexed backwards, so pixel 0 takes entry 255; the system
            // palette is indexed directly.
            int e = palette ? 255 - v : v;
            red[size_t(i)] = (unsigned char)pal->get_red(e);
            green[size_t(i)] = (unsigned char)pal->get_green(e);
            blue[size_t(i)] = (unsigned char)pal->get_blue(e);
        }
        write_hex(red.data(), cols);
        write_hex(green.data(), cols);
        write_hex(blue.data(), cols);
    }
    own_write_str("grestore\n");
}

// showpage resets the interpreter's graphics state, the page matrix included, so the paths of the
// sheet have to be written before this call. The row count is not needed.
void POSTSCRIPT_DRIVER::flush_printer_buff(int) { own_write_str("showpage \n"); }
