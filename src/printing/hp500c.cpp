// The PCL raster driver: opening sequence, monochrome and colour bands,
// and the row encoders.
#include "printing/hp500c.h"

#include <climits>
#include <cstdlib>
#include <cstring>

// Drives a PCL raster printer: the constructor allocates the row buffers and sends the setup
// sequence, and flush_printer_buff then sends bands of rows as monochrome or as three colour
// planes. Each row is packed to one bit per dot, trimmed of trailing zero bytes and sent in a
// short encoding. The encoders fill the shared rll_buff and drc_buff and return a length, so their
// output must be written before the next row is encoded. Every sender opens the printer channel,
// writes and closes it again, and does nothing once printing has failed.
HP500C_DRIVER::HP500C_DRIVER(RASTERISER *r, int N, int page, float dev_scale, float dev_aspect_ratio,
                             float dev_x_centre, float dev_y_centre, int res, int halftone, int colour,
                             float page_width, float page_length, int orientation, const char *path)
    : PRT_PARAM(r, N, page, dev_scale, dev_aspect_ratio, dev_x_centre, dev_y_centre, res, 1, halftone, page_width,
                page_length, orientation, path),
      colour_flag(colour) {
    // The band rows are band_xlen dots wide, which exceeds the page width
    // when the paper is wider than long.
    long w = get_page_width() > band_xlen ? get_page_width() : band_xlen;
    // Run-length output takes two bytes per source byte when no neighbours match, hence twice the
    // row width.
    rll_buff = static_cast<unsigned char *>(malloc(size_t(2 * w + 16)));
    drc_buff = static_cast<unsigned char *>(malloc(size_t(2 * w + 16)));
    plane_buff = static_cast<unsigned char *>(malloc(size_t(w + 16)));
    if (!rll_buff || !drc_buff || !plane_buff) {
        X_REPORT("could not allocate %ld bytes for the printer buffers\n", 5 * w + 48);
        set_print_failed();
        return;
    }
    debug("HP500C_DRIVER: get_page_width() = %d\n", get_page_width());
    if (print_failed()) return;
    open_printer_channel();
    own_write_str("\33\33");
    own_write_str("\33&l0O");
    own_write_str("\33&l0L");
    own_write_str("\33&l26A");
    own_write_str("\33&l0E");
    own_write_str("\33*rbC");
    own_write_str("\33*r%dU", colour_flag ? -3 : 1);
    own_write_str("\33*t%dR", resolution);
    own_write_str("\33*r%dS", 8 * resolution);
    own_write_str("\33*p2N");
    close_printer_channel();
}

HP500C_DRIVER::~HP500C_DRIVER() {
    free(rll_buff);
    free(drc_buff);
    free(plane_buff);
}

void HP500C_DRIVER::flush_printer_buff(int rows) {
    if (colour_flag)
        flush_colour(rows);
    else
        flush_mono(rows);
}

// Returns 0 for raw, 2 for run-length or 3 for delta; a negative length means that encoding is not
// available. Setting 1 takes the shorter of the two, a tie going to run-length, but only when it
// beats raw: raw 10, rll 6, drc 4 gives 3.
int HP500C_DRIVER::choose_encoding_type(int raw, int rll, int drc) {
    switch (data_encoding_type) {
    case 1:
        if (rll >= 0 && drc >= 0) {
            if (rll <= drc) return rll < raw ? 2 : 0;
            return drc < raw ? 3 : 0;
        }
        if (rll >= 0) return rll < raw ? 2 : 0;
        if (drc >= 0) return drc < raw ? 3 : 0;
        return 0;
    case 2: return rll >= 0 && rll < raw ? 2 : 0;
    case 3: return drc >= 0 && drc < raw ? 3 : 0;
    }
    return 0;
}

// Writes pairs of repeat count less one and value. A count byte reaches 255, so a run is cut at
// 256: 257 equal bytes become 255, v, 0, v.
int HP500C_DRIVER::encode_rll_row(int len, const unsigned char *src) {
    if (len < 1) return 0;
    int out = 0;
    unsigned char v = src[0];
    int count = 1;
    for (int i = 1; i < len; i++) {
        if (src[i] != v || count == 256) {
            rll_buff[out++] = (unsigned char)(count - 1);
            rll_buff[out++] = v;
            v = src[i];
            count = 0;
        }
        count++;
    }
    rll_buff[out++] = (unsigned char)(count - 1);
    rll_buff[out++] = v;
    return out;
}

// Encodes only the bytes that differ from seed, as commands of a skip distance and one to eight
// new bytes. Both rows must hold len bytes; identical rows give length 0.
int HP500C_DRIVER::encode_drc_row(int len, const unsigned char *row, const unsigned char *seed) {
    int out = 0, i = 0;
    while (i < len) {
        int offset = 0;
        while (i < len && row[i] == seed[i]) {
            i++;
            offset++;
        }
        // Equal bytes at the end of the row need no command.
        if (i >= len) break;
        int cmd = out++;
        int low = offset;
        // The command byte has five bits for the skip. 31 there means more bytes follow, ended by
        // one below 255, so a skip of 286 is sent as 31, 255, 0 and a skip of exactly 31 still
        // needs its 0.
        if (offset > 30) {
            low = 31;
            int rest = offset - 31;
            while (rest > 254) {
                drc_buff[out++] = 255;
                rest -= 255;
            }
            drc_buff[out++] = (unsigned char)rest;
        }
        int n = 0;
        while (i < len && n < 8 && row[i] != seed[i]) drc_buff[out++] = row[i++], n++;
        // Filled in last, once n is known: two new bytes after a skip of 3 give (1 << 5) | 3 = 35.
        drc_buff[cmd] = (unsigned char)(((n - 1) << 5) | low);
    }
    return out;
}

void HP500C_DRIVER::flush_mono(int rows) {
    if (print_failed()) return;
    RASTERISER *r = get_rasteriser();
    int w = r->get_xlen();
    open_printer_channel();
    own_write_str("\33*r1A");
    for (int i = 0; i < rows; i++) {
        unsigned char *row = r->get_line8(i);
        int j = w - 1;
        while (j >= 0 && row[j] == 0) j--;
        // Bytes needed for dots 0 to j: j = 7 gives 1, j = 8 gives 2, and a blank row with j = -1
        // gives 0.
        int b = (j + 8) / 8;
        if (j >= 0) {
            pack_8pixels(row, j + 1);
            // Packing in place leaves old pixels behind the packed bytes. They must be zero
            // because the delta encoder compares the whole width, here and when this row is the
            // seed of the next.
            for (int k = b; k <= j; k++) row[k] = 0;
        }
        int rll = b > 0 ? encode_rll_row(b, row) : -1;
        // The full width is compared, not b, so that bytes set in a longer row above are cleared.
        // The first row of a band has no seed.
        int drc = (i > 0 && b > 0) ? encode_drc_row(w, row, r->get_line8(i - 1)) : -1;
        int type = choose_encoding_type(b, rll, drc);
        switch (type) {
        case 0:
            own_write_str("\33*b0m%dW", b);
            own_write(row, b);
            break;
        case 2:
            // Type 2 is this driver's own number; the printer's mode for run-length is 1.
            own_write_str("\33*b1m%dW", rll);
            own_write(rll_buff, rll);
            break;
        case 3:
            own_write_str("\33*b3m%dW", drc);
            own_write(drc_buff, drc);
            break;
        default: X_FATAL("invalid printer data type %d\n", type);
        }
    }
    own_write_str("\33*rbC");
    close_printer_channel();
}

void HP500C_DRIVER::flush_colour(int rows) {
    if (print_failed()) return;
    RASTERISER *r = get_rasteriser();
    int w = r->get_xlen();
    r->convert_RGB_to_CMY_halftone();
    open_printer_channel();
    own_write_str("\33*r1A");
    for (int i = 0; i < rows; i++) {
        unsigned char *row = r->get_line24(i);
        for (int p = 0; p < 3; p++) {
            // Takes every fourth byte from offset p, one colour plane of the row.
            pack_8pixels(plane_buff, row + p, w, 4);
            int b = (w + 7) / 8;
            while (b > 0 && plane_buff[b - 1] == 0) b--;
            // INT_MAX sends a blank plane down the raw branch with zero bytes.
            int rll = b > 0 ? encode_rll_row(b, plane_buff) : INT_MAX;
            // V sends a plane and stays on the row; W sends the last plane and moves to the next
            // row.
            char letter = p < 2 ? 'V' : 'W';
            if (rll <= b) {
                own_write_str("\33*b%dm%d%c", 1, rll, letter);
                own_write(rll_buff, rll);
            } else {
                own_write_str("\33*b%dm%d%c", 0, b, letter);
                own_write(plane_buff, b);
            }
        }
    }
    own_write_str("\33*rbC");
    close_printer_channel();
}
