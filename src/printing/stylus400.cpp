// The ESC/P2 raster driver: opening template, monochrome and colour rows,
// run-length encoding and the form feed.
#include "printing/stylus400.h"

#include <climits>
#include <cstdlib>

namespace {

// Turns finished bands of the rasteriser into ESC/P2 graphics commands. The constructor sends the
// opening once, each flush_printer_buff call sends one band row by row in mono or colour, and the
// destructor ends the page with a form feed. Each group of writes sits between
// open_printer_channel and close_printer_channel. The templates that are not const are shared by
// all drivers in the process, so their variable bytes must be set again before every write.
const unsigned char ESC = 0x1b;

unsigned char stylus_reset[] = {ESC, 64, ESC, 40, 71, 1, 0, 1};  // reset, ESC ( G graphics
const unsigned char stylus_720[] = {ESC, 40, 105, 1, 0, 1};      // ESC ( i at 720 dpi
// The rest of the opening; the bytes marked are filled in before each write.
unsigned char stylus_opening[] = {
    ESC, 40, 85, 1, 0, 0,           // ESC ( U unit [5]
    ESC, 40, 67, 2, 0, 0, 0,        // ESC ( C page length [11] [12]
    ESC, 40, 99, 4, 0, 0, 0, 0, 0,  // ESC ( c margins [20] [21]
    ESC, 88, 36, 0, 0,              // ESC X
    ESC, 108, 1,                    // ESC l
    ESC, 81, 79,                    // ESC Q
    ESC, 43, 0,                     // ESC + line spacing [35]
};

// ESC . mode density density rows dots-low dots-high
unsigned char stylus_raster[] = {ESC, 46, 0, 0, 0, 1, 0, 0};
unsigned char stylus_colour[] = {ESC, 114, 0};  // ESC r colour [2]
// The mono path sends no carriage return: ESC $ with 0 goes back to the left margin, then ESC ( v
// moves down one unit, which the opening has set to one row.
const unsigned char stylus_next_row[] = {ESC, 36, 0, 0, ESC, 40, 118, 2, 0, 1, 0};
const unsigned char one_unit_down[] = {ESC, 40, 118, 2, 0, 1, 0};  // ESC ( v
const unsigned char cr[] = {13};
const unsigned char lf[] = {10};
const unsigned char form_feed[] = {12};

}  // namespace

STYLUS400_DRIVER::STYLUS400_DRIVER(RASTERISER *r, int N, int page, float dev_scale, float dev_aspect_ratio,
                                   float dev_x_centre, float dev_y_centre, int res, int halftone, int colour,
                                   float page_width, float page_length, int orientation, const char *path)
    : PRT_PARAM(r, N, page, dev_scale, dev_aspect_ratio, dev_x_centre, dev_y_centre, res, 1, halftone, page_width,
                page_length, orientation, path),
      colour_flag(colour) {
    // plane_buff takes one packed colour plane. rll_buff is twice as long because encode_rll_row
    // can write two bytes for one source byte.
    long w = get_page_width() > band_xlen ? get_page_width() : band_xlen;
    plane_buff = static_cast<unsigned char *>(malloc(size_t(w + 16)));
    rll_buff = static_cast<unsigned char *>(malloc(size_t(2 * w + 16)));
    if (!plane_buff || !rll_buff) {
        X_REPORT("could not allocate %ld bytes for the printer buffers\n", 3 * w + 32);
        set_print_failed();
        return;
    }
    // The base class may have failed already; nothing is then sent, and the destructor still frees
    // the buffers.
    if (print_failed()) return;
    int R = resolution > 0 ? resolution : 1;
    int length = 23 * R / 2, bottom = 11 * R;
    // The unit is counted in 1/3600 inch: 10 at 360 dpi, 5 at 720. The two-byte values below go
    // low byte first, so a length of 4140 rows at 360 dpi is sent as 44, 16.
    stylus_opening[5] = (unsigned char)(3600 / R);
    stylus_opening[11] = (unsigned char)(length & 0xff);
    stylus_opening[12] = (unsigned char)(length >> 8);
    stylus_opening[20] = (unsigned char)(bottom & 0xff);
    stylus_opening[21] = (unsigned char)(bottom >> 8);
    // Line spacing is counted in 1/360 inch: 2 at 180 dpi, 1 at 360. At 720 the division gives 0,
    // which is raised to 1.
    unsigned char spacing = (unsigned char)(360 / R);
    stylus_opening[35] = spacing ? spacing : 1;
    open_printer_channel();
    own_write(stylus_reset, sizeof stylus_reset);
    if (R == 720) own_write(stylus_720, sizeof stylus_720);
    own_write(stylus_opening, sizeof stylus_opening);
    close_printer_channel();
}

STYLUS400_DRIVER::~STYLUS400_DRIVER() {
    if (!print_failed() && plane_buff && rll_buff) {
        open_printer_channel();
        own_write(form_feed, 1);
        close_printer_channel();
    }
    free(plane_buff);
    free(rll_buff);
}

void STYLUS400_DRIVER::flush_printer_buff(int rows) {
    if (colour_flag)
        flush_colour(rows);
    else
        flush_mono(rows);
}

// Encodes len bytes into rll_buff and returns the encoded length. Equal neighbours become a count
// and one byte; single bytes gather in literal groups behind a shared count. For example 5 5 5 7 8
// becomes 254 5 1 7 8.
int STYLUS400_DRIVER::encode_rll_row(int len, const unsigned char *src) {
    int out = 0, i = 0;
    int group = -1;  // index of the open literal group's count byte
    while (i < len) {
        int run = 1;
        while (i + run < len && run < 128 && src[i + run] == src[i]) run++;
        if (run >= 2) {
            group = -1;
            // A repeat count is 1 - run as a signed byte, so 2 gives 255 and the longest run, 128,
            // gives 129.
            rll_buff[out++] = (unsigned char)(1 - run);
            rll_buff[out++] = src[i];
        } else {
            // A literal count holds the number of bytes less one, so it starts at 0 and grows in
            // place as bytes join.
            if (group < 0) {
                group = out;
                rll_buff[out++] = 0;
            } else {
                rll_buff[group]++;
            }
            rll_buff[out++] = src[i];
            // 127 means 128 literals, the most a count byte can express without reading as a
            // repeat, so the next single byte opens a new group.
            if (rll_buff[group] == 127) group = -1;
        }
        i += run;
    }
    return out;
}

void STYLUS400_DRIVER::flush_mono(int rows) {
    if (print_failed()) return;
    RASTERISER *r = get_rasteriser();
    int w = r->get_xlen();
    unsigned char v = (unsigned char)(3600 / (resolution > 0 ? resolution : 1));
    open_printer_channel();
    for (int i = 0; i < rows; i++) {
        unsigned char *row = r->get_line8(i);
        // Finds the last inked dot; a blank row leaves j at -1 and sends only the row advance.
        int j = w - 1;
        while (j >= 0 && row[j] == 0) j--;
        if (j >= 0) {
            // Packs the row over itself, so its one-byte pixels are gone afterwards. With j = 16
            // there are 17 dots, and (16 + 8) / 8 sends 3 bytes.
            pack_8pixels(row, j + 1);
            stylus_raster[2] = 0;
            stylus_raster[3] = v;
            stylus_raster[4] = v;
            stylus_raster[6] = (unsigned char)((j + 1) & 0xff);
            stylus_raster[7] = (unsigned char)((j + 1) >> 8);
            own_write(stylus_raster, sizeof stylus_raster);
            own_write(row, (j + 8) / 8);
        }
        own_write(stylus_next_row, sizeof stylus_next_row);
    }
    close_printer_channel();
}

void STYLUS400_DRIVER::flush_colour(int rows) {
    if (print_failed()) return;
    RASTERISER *r = get_rasteriser();
    int w = r->get_xlen();
    unsigned char v = (unsigned char)(3600 / (resolution > 0 ? resolution : 1));
    // Converts the whole band before any row is read, since the loop below takes its bytes as
    // cyan, magenta and yellow dots.
    r->convert_RGB_to_CMY_halftone();
    // Yellow goes first, then magenta, then cyan: the byte of each pixel to read, and the matching
    // ESC r colour code.
    static const int plane_byte[3] = {2, 1, 0};
    static const unsigned char plane_colour[3] = {4, 1, 2};
    open_printer_channel();
    for (int i = 0; i < rows; i++) {
        unsigned char *row = r->get_line24(i);
        for (int p = 0; p < 3; p++) {
            pack_8pixels(plane_buff, row + plane_byte[p], w, 4);
            int b = (w + 7) / 8;
            while (b > 0 && plane_buff[b - 1] == 0) b--;
            if (b == 0) continue;
            int rll = encode_rll_row(b, plane_buff);
            // Compression is used only when it does not lengthen the plane; the mode byte tells
            // the printer which form follows.
            int mode = rll <= b ? 1 : 0;
            stylus_colour[2] = plane_colour[p];
            own_write(stylus_colour, sizeof stylus_colour);
            stylus_raster[2] = (unsigned char)mode;
            stylus_raster[3] = v;
            stylus_raster[4] = v;
            // The width is in dots, 8 * b, low byte first: 45 bytes are 360 dots, sent as 104 and
            // 45 / 32 = 1.
            stylus_raster[6] = (unsigned char)((8 * b) & 0xff);
            stylus_raster[7] = (unsigned char)(b / 32);
            own_write(stylus_raster, sizeof stylus_raster);
            if (mode)
                own_write(rll_buff, rll);
            else
                own_write(plane_buff, b);
            // Returns to the left margin without feeding, so the next plane prints over the same
            // row.
            own_write(cr, 1);
        }
        // A line feed moves at least 1/360 in; a 720 dpi row is one unit.
        if (resolution == 720)
            own_write(one_unit_down, sizeof one_unit_down);
        else
            own_write(lf, 1);
    }
    close_printer_channel();
}
