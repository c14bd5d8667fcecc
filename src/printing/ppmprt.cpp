// The PPM driver: the file and its rows, through libnetpbm.  The library's
// errors jump back here (pm_setjmpbuf) instead of ending the program.
#include "printing/ppmprt.h"

#include <cerrno>
#include <csetjmp>
extern "C" {
#include <ppm.h>
}

namespace {

// Writes a sheet to a PPM file band by band. The constructor opens the file, writes the header and
// allocates one row; flush_printer_buff copies each band through that row, and the destructor
// commits the file only if every row arrived. Calls into netpbm that can fail run inside
// with_ppm_errors, which turns a library error into a false result that the driver records with
// set_print_failed.
void ppm_failed_message(const char *message) { X_REPORT("error returned by ppm library: %s\n", message); }

// Runs fn with netpbm's errors caught; false when one happened.
template <class FN>
bool with_ppm_errors(FN fn) {
    jmp_buf here;
    jmp_buf *outer = nullptr;
    pm_setusererrormsgfn(ppm_failed_message);
    // setjmp gives 0 on the direct call and another value when netpbm jumps back. The rest of fn
    // is then skipped without unwinding, so fn must not hold objects whose destructors need to
    // run.
    if (setjmp(here)) {
        pm_setjmpbuf(outer);
        pm_setusererrormsgfn(nullptr);
        return false;
    }
    pm_setjmpbufsave(&here, &outer);
    fn();
    // The buffer is a local of this call, so netpbm must stop pointing at it before the function
    // returns.
    pm_setjmpbuf(outer);
    pm_setusererrormsgfn(nullptr);
    return true;
}

}  // namespace

PPMPRT_DRIVER::PPMPRT_DRIVER(RASTERISER *r, int N, int page, float dev_scale, float dev_aspect_ratio,
                             float dev_x_centre, float dev_y_centre, int res, int halftone, float page_width,
                             float page_length, int orientation, const char *path)
    : PRT_PARAM(r, N, page, dev_scale, dev_aspect_ratio, dev_x_centre, dev_y_centre, res, 1, halftone, page_width,
                page_length, orientation == 0 ? 1 : 0, no_print_destination) {
    if (print_failed()) return;
    image_width = band_xlen;
    image_height = get_page_rows();
    if (!path || !*path || out.open(path) < 0) {
        // errno is copied before the report can change it; a missing path has set no errno, so
        // ENOENT stands in.
        int e = path && *path ? errno : ENOENT;
        X_REPORT("error %d detected while trying to open PPM file '%s' for writing\n", e, path ? path : "");
        set_print_failed();
        return;
    }
    file = fdopen(out.get_fd(), "wb");
    if (!file) {
        X_REPORT("error %d detected while trying to open PPM file '%s' for writing\n", errno, path);
        // No stream exists yet, so only the descriptor side is discarded.
        out.discard(nullptr);
        set_print_failed();
        return;
    }
    static char program[] = "VELM";
    static char *argv[] = {program, nullptr};
    int argc = 1;
    bool ok = with_ppm_errors([&] {
        ppm_init(&argc, argv);
        // 255 is the highest sample value, and the last 0 asks for the raw rather than the plain
        // text form.
        ppm_writeppminit(file, image_width, image_height, 255, 0);
        row_buff = ppm_allocrow(unsigned(image_width > 0 ? image_width : 1));
    });
    if (!ok) {
        set_print_failed();
        return;
    }
    header_written = 1;
}

void PPMPRT_DRIVER::flush_printer_buff(int rows) {
    if (print_failed() || !header_written) return;
    pixel *row = static_cast<pixel *>(row_buff);
    int w = rasteriser->get_xlen() < image_width ? rasteriser->get_xlen() : image_width;
    bool ok = with_ppm_errors([&] {
        // rows_written counts over all bands: with 250 rows and bands of 100, the third writes 50.
        // It moves on only after a row is written.
        for (int i = 0; i < rows && rows_written < image_height; i++, rows_written++) {
            const unsigned char *src = rasteriser->get_line24(i);
            // Source pixels are four bytes apart, of which three are used. Columns beyond the
            // band's width are filled with zeros.
            for (int x = 0; x < w; x++, src += 4) PPM_ASSIGN(row[x], src[0], src[1], src[2]);
            for (int x = w; x < image_width; x++) PPM_ASSIGN(row[x], 0, 0, 0);
            ppm_writeppmrow(file, row, image_width, 255, 0);
        }
    });
    if (!ok) set_print_failed();
}

PPMPRT_DRIVER::~PPMPRT_DRIVER() {
    if (row_buff) ppm_freerow(row_buff);
    // A short file counts as a failure, so it is discarded below and not committed.
    if (!print_failed() && rows_written != image_height) set_print_failed();
    if (file) {
        // Buffered rows are forced out first, so that a write error is known before choosing
        // between discard and commit.
        if (fflush(file) != 0 && !print_failed()) {
            X_REPORT("error %d detected while trying to close PPM file '%s'\n", errno, out.get_target().c_str());
            set_print_failed();
        }
        if (print_failed()) {
            out.discard(file);
        } else if (out.commit(file) != 0) {
            X_REPORT("error %d detected while trying to close PPM file '%s'\n", errno, out.get_target().c_str());
            set_print_failed();
        }
        file = nullptr;
    }
}
