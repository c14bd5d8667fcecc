// Decoding of 8-bit palette PNG pictures for the import, on libpng 1.6.
#include "objects/png_read.h"

#include <png.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <locale.h>

#include "objects/import_filter.h"
#include "raster/block.h"
#include "raster/palette.h"
#include "settings/err_log.h"

namespace {

// Reads an 8-bit palette PNG into an image block and a palette, and offers them with two size
// texts as four numbered import parameters. The constructor does all the work: it checks its
// surroundings, sets up libpng and calls read_picture. Any failure leaves error_code nonzero and
// nothing to hand over. Afterwards get_param gives out the size texts as often as asked, but the
// image and the palette once each, passing ownership to the caller.
const char *linked_libpng_version() { return png_get_libpng_ver(nullptr); }

// The library's warnings of one picture reach the log up to this many times.
const int max_reported_warnings = 8;

char *copy_path(const char *p) {
    // A null path is copied as an empty string, so path can always be printed and deleted.
    size_t n = strlen(p ? p : "") + 1;
    char *c = new char[n];
    memcpy(c, p ? p : "", n);
    return c;
}

// The size parameters are document numbers: "%f" in the C locale, whatever
// the user's locale says about decimal points.
void format_ratio(char *buf, size_t n, double v) {
    // Made once and kept for later calls. If newlocale fails, the number is written in whatever
    // locale is current.
    static locale_t c_locale = newlocale(LC_ALL_MASK, "C", (locale_t)0);
    locale_t old = c_locale ? uselocale(c_locale) : (locale_t)0;
    snprintf(buf, n, "%f", v);
    if (c_locale) uselocale(old);
}

}  // namespace

// Held in a pointer so that the version the constructor sees can be replaced; a null pointer there
// counts as a mismatch.
const char *(*PNG_READ::runtime_version)() = linked_libpng_version;

const char *PNG_READ::get_macro_def() {
    // The numbers 1 to 4 must agree with the cases in get_param_type and get_param.
    return "[import_image 0.0 0.0 [!! 1] [!! 2]\n\t[image_property 0 0 0]\n\t[!! 3]  [!! 4]\n]";
}

void PNG_READ::error_fn(png_structp p, png_const_charp msg) {
    X_REPORT("png library: %s\n", msg ? msg : "");
    // libpng requires that an error handler does not return. The jump lands at the setjmp in
    // read_picture, which sets error_code.
    png_longjmp(p, 1);
}

void PNG_READ::warning_fn(png_structp p, png_const_charp msg) {
    PNG_READ *self = static_cast<PNG_READ *>(png_get_error_ptr(p));
    if (!self) return;
    self->warnings++;
    // The library goes on after a warning: no reason of a refusal.
    REPORT_CAPTURE::ASIDE aside;
    // Warnings 1 to 8 are reported in full, the ninth gives one closing notice, and later ones are
    // only counted.
    if (self->warnings <= max_reported_warnings)
        X_REPORT("png library warning for '%s': %s\n", self->path, msg ? msg : "");
    else if (self->warnings == max_reported_warnings + 1)
        X_REPORT("further png library warnings for '%s' are not reported\n", self->path);
}

// Each check that fails sets error_code and returns before libpng is set up, so png and info stay
// null and the destructor has only the path to free.
PNG_READ::PNG_READ(const char *p, FILE *file, DWIN *window) : path(copy_path(p)), fp(file), dwin(window) {
    // The size parameters are fractions of the picture area's height.
    if (!dwin) {
        X_REPORT("cannot import '%s' without a drawing window\n", path);
        error_code = -1;
        return;
    }
    picture_height = dwin_picture_height ? dwin_picture_height(dwin) : 0;
    // The height divides both sizes below, so zero must be refused here. A missing
    // dwin_picture_height hook also ends up as zero.
    if (picture_height <= 0) {
        X_REPORT("cannot import '%s' into a picture area %d pixels high\n", path, picture_height);
        error_code = -1;
        return;
    }
    const char *linked = runtime_version ? runtime_version() : nullptr;
    // The whole version string must match, so even a library differing only in its last digit is
    // refused.
    if (!linked || strcmp(linked, PNG_LIBPNG_VER_STRING) != 0) {
        X_REPORT("versions are different between png.h and png.c\n");
        report("  png.h version: %s\n", PNG_LIBPNG_VER_STRING);
        report("  png.c version: %s\n\n", linked ? linked : "");
        error_code = -1;
        return;
    }
    if (!fp) {
        X_REPORT("no file to read '%s' from\n", path);
        error_code = -1;
        return;
    }
    // Passing this as the error pointer is what lets warning_fn find the object again.
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, error_fn, warning_fn);
    if (!png) X_FATAL("could not allocate %d bytes for png_struct\n", 0);
    info = png_create_info_struct(png);
    if (!info) X_FATAL("could not allocate %d bytes for png_info\n", 0);
    read_picture();
    if (error_code) {
        // Nothing half-read is handed over.
        free(image);
        image = nullptr;
        delete palette;
        palette = nullptr;
        return;
    }
    // Both sides are divided by the area's height, which keeps the picture's proportions. A
    // picture of 300 x 150 pixels in an area 600 high gives "0.500000" and "0.250000".
    format_ratio(width_text, sizeof width_text, (double)width / picture_height);
    format_ratio(height_text, sizeof height_text, (double)height / picture_height);
}

// Everything the library allocates or this function builds is held by the
// object, so that a jump out of the library leaks nothing and skips no
// destructor: no local here has one.
void PNG_READ::read_picture() {
    // Any libpng error in the calls below resumes here with a nonzero value. The constructor then
    // frees whatever image and palette had been built.
    if (setjmp(png_jmpbuf(png))) {
        X_REPORT("error caught\n");
        error_code = -1;
        return;
    }
    png_init_io(png, fp);
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int bit_depth = 0, colour_type = 0, interlace = 0, compression = 0, filter = 0;
    png_get_IHDR(png, info, &w, &h, &bit_depth, &colour_type, &interlace, &compression, &filter);
    int channels = png_get_channels(png, info);
    // Pixels are used directly as palette indexes, one byte each, so other depths and colour types
    // are refused. So are pictures carrying transparency or chromaticity chunks.
    if (bit_depth != 8 || colour_type != PNG_COLOR_TYPE_PALETTE || channels != 1 || bit_depth * channels != 8 ||
        !png_get_valid(png, info, PNG_INFO_PLTE) || png_get_valid(png, info, PNG_INFO_tRNS) ||
        png_get_valid(png, info, PNG_INFO_cHRM)) {
        report_profile(bit_depth, colour_type, compression, filter, channels);
        error_code = -1;
        return;
    }
    // Image blocks have 16-bit sides; refuse before anything is allocated.
    if (w > (png_uint_32)MAX_BLOCK_DIM || h > (png_uint_32)MAX_BLOCK_DIM ||
        (unsigned long long)w * h > (unsigned long long)max_pixels) {
        X_REPORT("PNG picture '%s' of %lu x %lu pixels is too large\n", path, (unsigned long)w, (unsigned long)h);
        error_code = -1;
        return;
    }
    width = (int)w;
    height = (int)h;
    debug("height = %d\n", height);
    debug("width  = %d\n", width);
    // Must come before png_read_update_info. png_read_image then makes all the passes of an
    // interlaced picture.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // Rows are laid end to end in the block with no padding, so a row longer than width bytes
    // would run into the next one and, at the bottom, past the block.
    if (png_get_rowbytes(png, info) != (size_t)width) {
        X_REPORT("invalid PNG row size in '%s'\n", path);
        error_code = -1;
        return;
    }
    image = mak_scrn_blk(width, height);
    size_t rows_size = sizeof(unsigned char *) * (size_t)(height ? height : 1);
    row_pointers = static_cast<unsigned char **>(malloc(rows_size));
    if (!row_pointers) X_FATAL("could not allocate %d bytes for row_pointers\n", (int)rows_size);
    // Row y starts y * width bytes into the pixels: with width 300, row 2 starts at byte 600.
    // libpng decodes straight into the block.
    for (int y = 0; y < height; y++) row_pointers[y] = blk_pixels(image) + (size_t)y * (size_t)width;
    png_read_image(png, row_pointers);
    // Indexes past the picture's palette entries show black: every entry
    // of a new palette is black.
    palette = new SCREEN_PALETTE();
    png_colorp plte = nullptr;
    int entries = 0;
    png_get_PLTE(png, info, &plte, &entries);
    if (entries > 256) entries = 256;
    for (int j = 0; j < entries; j++) palette->set_colour(j, plte[j].red, plte[j].green, plte[j].blue);
    palette->set_count(entries);
    // Reads on to the end of the file's chunks. An error here still jumps back, and the picture is
    // refused although its pixels are complete.
    png_read_end(png, nullptr);
}

void PNG_READ::report_profile(int bit_depth, int colour_type, int compression, int filter, int channels) {
    auto yes = [this](png_uint_32 flag) { return png_get_valid(png, info, flag) ? "YES" : "NO"; };
    X_REPORT("invalid PNG file profile\n");
    report("\tbit_depth         = %d\n", bit_depth);
    report("\tcolor_type        = %d\n", colour_type);
    report("\tcompression_type  = %d\n", compression);
    report("\tfilter_type       = %d\n", filter);
    report("\tPNG_INFO_cHRM     : %s\n", yes(PNG_INFO_cHRM));
    report("\tPNG_INFO_PLTE     : %s\n", yes(PNG_INFO_PLTE));
    report("\tPNG_INFO_tRNS     : %s\n", yes(PNG_INFO_tRNS));
    report("\tchannels          = %d\n", channels);
    report("\tpixel_depth       = %d\n", bit_depth * channels);
}

PNG_READ::~PNG_READ() {
    // png is null when the constructor refused early. The file fp is not closed here.
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    free(row_pointers);
    free(image);
    delete palette;
    delete[] path;
}

const char *PNG_READ::get_param_type(int n) {
    switch (n) {
    case 1:
    case 2:
        return "str";
    case 3:
        return "!1";
    case 4:
        return "user_palette";
    default:
        X_REPORT("invalid request for arg %d\n", n);
        // A wrong number marks the whole import as failed, so later requests for the size texts
        // return null.
        error_code = -1;
        return "PNG_READ::get_param_type : invalid arg_id";
    }
}

void *PNG_READ::get_param(int n) {
    switch (n) {
    case 1:
        return error_code ? nullptr : width_text;
    case 2:
        return error_code ? nullptr : height_text;
    case 3:
        return get_image();
    case 4:
        return get_palette();
    default:
        X_REPORT("invalid request for arg %d\n", n);
        error_code = -1;
        return nullptr;
    }
}

SCRN_BLK *PNG_READ::get_image() {
    // After a failed read the caller gets null. Asking a second time for an image already handed
    // over is fatal instead, even if error_code has been set since.
    if (error_code && !image_taken) return nullptr;
    if (image_taken || !image) X_FATAL("trying to get NULL image\n");
    image_taken = 1;
    SCRN_BLK *b = image;
    // Clearing the member passes ownership to the caller and keeps the destructor from freeing the
    // block.
    image = nullptr;
    return b;
}

SCREEN_PALETTE *PNG_READ::get_palette() {
    // Same rules as get_image, with a flag of its own, so image and palette can be taken in either
    // order.
    if (error_code && !palette_taken) return nullptr;
    if (palette_taken || !palette) X_FATAL("trying to get NULL palette\n");
    palette_taken = 1;
    SCREEN_PALETTE *p = palette;
    palette = nullptr;
    return p;
}
