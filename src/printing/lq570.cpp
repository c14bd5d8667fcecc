// The 24-pin ESC/P driver: opening template, stripes and the form feed.
#include "printing/lq570.h"

#include <cstdlib>

namespace {

const unsigned char ESC = 0x1b;

// The opening sequence; the bytes marked below are filled in for the
// resolution before each write.
unsigned char lq570_opening[] = {
    ESC, 64,                         // reset
    ESC, 40, 85, 1, 0, 0,            // ESC ( U unit [7]
    ESC, 40, 67, 2, 0, 0, 0,         // ESC ( C page length [13] [14]
    ESC, 40, 99, 4, 0, 0, 0, 0, 0,   // ESC ( c margins [22] [23]
    ESC, 88, 36, 0, 0,               // ESC X
    ESC, 108, 1,                     // ESC l left margin
    ESC, 81, 79,                     // ESC Q right margin
    ESC, 43, 0,                      // ESC + line spacing [37]
    ESC, 85, 1,                      // ESC U one direction
};

unsigned char lq570_image[] = {ESC, 42, 39, 0, 0};  // ESC * mode [2] columns [3] [4]
unsigned char line_step[] = {ESC, 43, 0};           // ESC + n/360 in [2]
const unsigned char crlf[] = {13, 10};
const unsigned char form_feed[] = {12};

}  // namespace

LQ570_DRIVER::LQ570_DRIVER(RASTERISER *r, int N, int page, float dev_scale, float dev_aspect_ratio,
                           float dev_x_centre, float dev_y_centre, int res, int halftone, float page_width,
                           float page_length, int orientation, const char *path)
    : PRT_PARAM(r, N, page, dev_scale, dev_aspect_ratio, dev_x_centre, dev_y_centre, res, 1, halftone, page_width,
                page_length, orientation, path) {
    long w = get_page_width() > band_xlen ? get_page_width() : band_xlen;
    stripe_buff = static_cast<unsigned char *>(malloc(size_t(3 * w + 3)));
    if (!stripe_buff) {
        X_REPORT("could not allocate %ld bytes for the printer buffers\n", 3 * w + 3);
        set_print_failed();
        return;
    }
    if (print_failed()) return;
    int R = resolution > 0 ? resolution : 1;
    int length = 23 * R / 2, bottom = 11 * R;
    lq570_opening[7] = (unsigned char)(3600 / R);
    lq570_opening[13] = (unsigned char)(length & 0xff);
    lq570_opening[14] = (unsigned char)(length >> 8);
    lq570_opening[22] = (unsigned char)(bottom & 0xff);
    lq570_opening[23] = (unsigned char)(bottom >> 8);
    lq570_opening[37] = (unsigned char)(8640 / R);
    open_printer_channel();
    own_write(lq570_opening, sizeof lq570_opening);
    close_printer_channel();
}

LQ570_DRIVER::~LQ570_DRIVER() {
    if (!print_failed() && stripe_buff) {
        open_printer_channel();
        own_write(form_feed, 1);
        close_printer_channel();
    }
    free(stripe_buff);
}

// At 180 dpi a stripe is 24 rows, one pass of the 24 pins, which stand
// 1/180 in apart.  At 360 dpi the pins print every second row: a stripe is
// 48 rows in two interleaved passes of 360 dpi columns, the second 1/360 in
// below the first, and the paper then moves on to the next stripe.
void LQ570_DRIVER::flush_printer_buff(int rows) {
    if (print_failed()) return;
    RASTERISER *r = get_rasteriser();
    int w = r->get_xlen();
    int passes = resolution >= 360 ? 2 : 1;
    int stripe = 24 * passes;
    lq570_image[2] = passes == 2 ? 40 : 39;
    open_printer_channel();
    for (int top = 0; top < rows; top += stripe) {
        for (int pass = 0; pass < passes; pass++) {
            int used = 0;
            for (int x = 0; x < w; x++) {
                unsigned long word = 0;
                for (int k = 0; k < 24; k++) {
                    int row = top + pass + passes * k;
                    word = (word << 1) | (row < rows && r->get_line8(row)[x] != 0);
                }
                stripe_buff[3 * x] = (unsigned char)(word >> 16);
                stripe_buff[3 * x + 1] = (unsigned char)(word >> 8);
                stripe_buff[3 * x + 2] = (unsigned char)word;
                if (word) used = x + 1;
            }
            if (used > 0) {
                lq570_image[3] = (unsigned char)(used & 0xff);
                lq570_image[4] = (unsigned char)(used >> 8);
                own_write(lq570_image, sizeof lq570_image);
                own_write(stripe_buff, 3 * used);
            }
            if (passes == 2) {
                // The line spacing of this feed, in 1/360 in.
                line_step[2] = (unsigned char)(pass == 0 ? 1 : stripe - 1);
                own_write(line_step, sizeof line_step);
            }
            own_write(crlf, 2);
        }
    }
    close_printer_channel();
}
