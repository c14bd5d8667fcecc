// The PNG driver: the file, its palette and rows, through libpng.
#include "printing/pngprt.h"

#include <cerrno>
#include <csetjmp>
#include <png.h>

#include "objects/object_core.h"
#include "objects/object_list.h"
#include "raster/colour_space.h"

namespace {

// Writes a printed page as a palette PNG through libpng. The constructor opens the file and
// describes the image, print_page settles the palette and writes the header, flush_printer_buff
// adds the rows, and the destructor commits the file only if the image is complete, else discards
// it. A libpng error is reported here and jumps to the latest setjmp, so each method that calls
// libpng to write sets its own before doing so. While a colour page prints, the system palette is
// altered, and it is put back afterwards.
void png_failed(png_structp png, png_const_charp message) {
    X_REPORT("error returned by png library\n");
    report("%s\n", message ? message : "");
    png_longjmp(png, 1);
}

// Warnings are dropped and writing goes on.
void png_warned(png_structp, png_const_charp) {}

}  // namespace

// The base class gets no_print_destination because the driver opens path itself, and the
// orientation is swapped between 0 and 1. After a failure past fdopen, the stream and the libpng
// structures are left for the destructor to release.
PNGPRT_DRIVER::PNGPRT_DRIVER(RASTERISER *r, int N, int page, float dev_scale, float dev_aspect_ratio,
                             float dev_x_centre, float dev_y_centre, int res, int halftone, float page_width,
                             float page_length, int orientation, const char *path)
    : PRT_PARAM(r, N, page, dev_scale, dev_aspect_ratio, dev_x_centre, dev_y_centre, res, 1, halftone, page_width,
                page_length, orientation == 0 ? 1 : 0, no_print_destination) {
    if (print_failed()) return;
    // The image is as wide as a band row and as high as the rows printed.
    image_width = band_xlen;
    image_height = get_page_rows();
    if (!path || !*path || out.open(path) < 0) {
        // No system call has set errno for a missing path, so ENOENT stands in.
        int e = path && *path ? errno : ENOENT;
        X_REPORT("error %d returned while trying to open PNG file '%s' for writing\n", e, path ? path : "");
        set_print_failed();
        return;
    }
    file = fdopen(out.get_fd(), "wb");
    if (!file) {
        X_REPORT("error %d returned while trying to open PNG file '%s' for writing\n", errno, path);
        out.discard(nullptr);
        set_print_failed();
        return;
    }
    png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_failed, png_warned);
    if (!png) {
        X_REPORT("could not allocate png_struct\n");
        set_print_failed();
        return;
    }
    info = png_create_info_struct(png);
    if (!info) {
        X_REPORT("could not allocate png_info\n");
        set_print_failed();
        return;
    }
    // Errors raised by the calls below come back here with a nonzero value.
    if (setjmp(png_jmpbuf(png))) {
        set_print_failed();
        return;
    }
    // png_error does not return; it goes through png_failed to the setjmp above.
    if (image_width < 1 || image_height < 1) png_error(png, "empty sheet");
    png_init_io(png, file);
    // A sheet is written once and is mostly paper: the fastest setting
    // takes half the time for about a third more bytes.
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, png_uint_32(image_width), png_uint_32(image_height), 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
}

// Puts back entries 64 to 255 and then maps the printed objects to the palette again, since their
// mapping followed the changed one. The flag makes a second call do nothing, so the error path,
// the normal end and the destructor can all call it.
void PNGPRT_DRIVER::restore_system_palette() {
    if (!palette_changed) return;
    palette_changed = 0;
    SCREEN_PALETTE &s = SCREEN_PALETTE::system_palette;
    for (int i = 64; i < 256; i++) s.set_colour(i, saved_system[i].red, saved_system[i].green, saved_system[i].blue);
    int n = printed ? printed->get_len() : 0;
    for (int k = 0; k < n; k++)
        if (GRAPHIC_OBJECT_CORE *o = printed->get(k)) o->map_palette_to_system_palette();
}

void PNGPRT_DRIVER::print_page(OBJECT_LIST *list) {
    if (print_failed() || !png) return;
    // Kept so that restore_system_palette can reach the same objects.
    printed = list;
    int n = list ? list->get_len() : 0;
    SCREEN_PALETTE &sys = SCREEN_PALETTE::system_palette;
    png_color colours[256];
    // A grey raster has no colour space: its bytes are 1 for ink and 0 for
    // paper.
    bool palette_raster = dynamic_cast<RASTER_C8 *>(rasteriser) != nullptr;
    if (palette_raster) {
        // The copy must be taken before anything below changes the palette.
        for (int i = 0; i < 256; i++) saved_system[i] = {sys.get_red(i), sys.get_green(i), sys.get_blue(i)};
        palette_changed = 1;
        set_printer_colour_space(new COLOUR_SPACE());
        // The objects are asked to prepare the colour map first, because the steps below work on
        // the colour space as it then stands.
        for (int k = 0; k < n; k++)
            if (GRAPHIC_OBJECT_CORE *o = list->get(k)) o->pdraw_prepare_colour_map(this);
        COLOUR_SPACE *space = get_printer_colour_space();
        if (space) {
            space->subtract_system_palette();
            space->sort();
            SCREEN_PALETTE *extracted = space->extract_palette();
            if (extracted) {
                // Only the entries the images need are displaced; the
                // others keep their colours, which objects may print in.
                SCREEN_PALETTE merged;
                // Filled in reverse: merged entry 0 is system entry 255 and entry 191 is system
                // entry 64.
                for (int i = 0; i < 192; i++) {
                    const PALETTE_ENTRY &e = saved_system[255 - i];
                    merged.set_colour(i, e.red, e.green, e.blue);
                }
                // Colours no pixel uses need no entry.
                int count = 0;
                while (count < space->get_cnt() && count < 192 && space->get_entry(count).cnt > 0) count++;
                // With ten colours in use, slots 0 to 9 are overwritten, which held system entries
                // 255 to 246.
                for (int i = 0; i < count; i++)
                    merged.set_colour(i, extracted->get_red(i), extracted->get_green(i), extracted->get_blue(i));
                merged.add_palette_to_system_palette();
                delete extracted;
            }
        }
        // Must follow the palette change, so that the objects map to the colours the PNG will
        // carry.
        for (int k = 0; k < n; k++)
            if (GRAPHIC_OBJECT_CORE *o = list->get(k)) o->map_palette_to_system_palette();
        for (int i = 0; i < 256; i++)
            colours[i] = {(png_byte)sys.get_red(i), (png_byte)sys.get_green(i), (png_byte)sys.get_blue(i)};
    } else {
        for (int i = 0; i < 256; i++) colours[i] = {0, 0, 0};
        colours[0] = {255, 255, 255};
    }
    // The constructor's jump target died when it returned. This one also restores the palette,
    // which is already changed by now.
    if (setjmp(png_jmpbuf(png))) {
        set_print_failed();
        restore_system_palette();
        return;
    }
    png_set_PLTE(png, info, colours, 256);
    png_write_info(png, info);
    // Lets flush_printer_buff write rows, which libpng accepts only after the header.
    header_written = 1;
    PRT_PARAM::print_page(list);
    restore_system_palette();
}

void PNGPRT_DRIVER::flush_printer_buff(int rows) {
    if (print_failed() || !header_written) return;
    if (setjmp(png_jmpbuf(png))) {
        set_print_failed();
        return;
    }
    // Rows beyond the image height are dropped: with a height of 1000 and bands of 300, the fourth
    // band adds 100. The raster bytes go out unchanged as palette indices.
    for (int i = 0; i < rows && rows_written < image_height; i++, rows_written++)
        png_write_row(png, rasteriser->get_line8(i));
}

PNGPRT_DRIVER::~PNGPRT_DRIVER() {
    restore_system_palette();
    // An image short of rows is treated as a failure, so a partial file is not committed.
    if (png && header_written && !print_failed() && rows_written == image_height) {
        // A failure while ending the image sets the failed state, which sends the file to discard
        // below.
        if (setjmp(png_jmpbuf(png)))
            set_print_failed();
        else
            png_write_end(png, info);
    } else if (!print_failed()) {
        // The page was never printed: no image to keep.
        set_print_failed();
    }
    // libpng writes through file, so its structures go before the stream is handed over.
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    if (file) {
        if (print_failed()) {
            out.discard(file);
        } else if (out.commit(file) != 0) {
            X_REPORT("error %d returned while trying to close PNG file\n", errno);
            set_print_failed();
        }
        file = nullptr;
    }
}
