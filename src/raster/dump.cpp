// Screen dumps: a rectangle of the drawing target as an 8-bit palette PNG
// with the system palette, numbered scrn0000.png, scrn0001.png, ... in the
// launch directory.
#include "raster/dump.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "raster/palette.h"
#include "raster/screen.h"
#include "settings/db.h"
#include "settings/err_log.h"

namespace {

// Goes up for each dump that gets as far as having a name, whether or not it succeeds, so the
// numbers on disk can have gaps.
int dump_count = 0;

// libpng requires that an error handler does not return. The jump lands at the setjmp in
// write_png, which frees the structures and returns -1.
void png_error_fn(png_structp png, png_const_charp msg) {
    X_REPORT("error returned by png library\n");
    if (msg) report("%s\n", msg);
    png_longjmp(png, 1);
}

void png_warning_fn(png_structp, png_const_charp) {}

// Writes the rows to an open file; 0 on success.
int write_png(FILE *fp, const SCREEN_MAP &map, int x1, int y1, int x2, int y2) {
    int w = x2 - x1 + 1, h = y2 - y1 + 1;
    // Both vectors are built before setjmp, so a jump back from libpng skips no constructor or
    // destructor and they are released on the normal return.
    std::vector<png_byte> row(static_cast<size_t>(w));
    std::vector<png_color> plte(256);
    for (int s = 0; s < 256; s++) {
        plte[size_t(s)].red = (png_byte)SCREEN_PALETTE::system_palette.get_red(s);
        plte[size_t(s)].green = (png_byte)SCREEN_PALETTE::system_palette.get_green(s);
        plte[size_t(s)].blue = (png_byte)SCREEN_PALETTE::system_palette.get_blue(s);
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_error_fn, png_warning_fn);
    if (!png) {
        X_REPORT("could not allocate png_struct\n");
        return -1;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        X_REPORT("could not allocate png_info\n");
        png_destroy_write_struct(&png, nullptr);
        return -1;
    }
    // png and info got their values before this point and are not changed after it, so they are
    // still valid when an error jumps back here.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return -1;
    }
    png_init_io(png, fp);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, plte.data(), 256);
    png_write_info(png, info);
    for (int y = y1; y <= y2; y++) {
        // The bank is selected for each line before its address is read, and the pixels are copied
        // out before libpng gets them.
        select_line_bank(y);
        memcpy(row.data(), map.line_addr[y] + x1, size_t(w));
        png_bytep rows[1] = {row.data()};
        png_write_rows(png, rows, 1);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return 0;
}

}  // namespace

int get_screen_dump_count() { return dump_count; }

int print_screen() { return print_screen(0, 0, get_screen_xlen() - 1, get_screen_ylen() - 1); }

int print_screen(int x1, int y1, int x2, int y2) {
    if (!launch_dir) {
        X_REPORT("could not determin launch directory\n");
        return -1;
    }
    // What is dumped is on the window too when the dump is taken.
    x11_flush();
    // The rectangle is cut to the drawing target.
    SCREEN_MAP map = get_screen_map();
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    // On the screen the width is the smaller of the screen width and the bytes per line; another
    // target is as wide as its lines are long.
    int xlen = map.is_screen ? get_screen_xlen() : map.bytes_per_line;
    if (xlen > map.bytes_per_line) xlen = map.bytes_per_line;
    int ylen = map.lines;
    if (map.is_screen && get_screen_ylen() < ylen) ylen = get_screen_ylen();
    // With a 640 pixel wide target, x from -5 to 700 becomes 0 to 639. A rectangle from 700 to 800
    // becomes 700 to 639, and this reversed order is what the test below recognises as nothing to
    // dump.
    if (x1 < 0) x1 = 0;
    if (y1 < 0) y1 = 0;
    if (x2 > xlen - 1) x2 = xlen - 1;
    if (y2 > ylen - 1) y2 = ylen - 1;

    // The 32 spare bytes hold "/scrn", up to 10 digits, ".png" and the closing zero, 20 in all;
    // the string is then cut to the length written.
    std::string name(strlen(launch_dir) + 32, '\0');
    int len = snprintf(&name[0], name.size(), "%s/scrn%.4d.png", launch_dir, dump_count);
    name.resize(size_t(len > 0 ? len : 0));
    dump_count++;
    if (x1 > x2 || y1 > y2 || !map.line_addr) {
        X_REPORT("nothing to dump to PNG file '%s': the rectangle lies outside the drawing target\n",
                 name.c_str());
        return -1;
    }

    // Written beside the target and renamed into place, so a failed dump
    // leaves no truncated file behind.
    std::string tmp = name + ".tmp";
    FILE *fp = fopen(tmp.c_str(), "wb");
    if (!fp) {
        X_REPORT("error %d returned while trying to open PNG file '%s' for writing\n", errno, tmp.c_str());
        return -1;
    }
    int err = write_png(fp, map, x1, y1, x2, y2);
    // The flush and the close run even after a failed write, but only the first error is reported.
    // Data still in the buffer may fail to reach the disk here, so success is not known before
    // both have passed.
    if (fflush(fp) != 0 && !err) {
        X_REPORT("error %d returned while trying to write PNG file '%s'\n", errno, tmp.c_str());
        err = -1;
    }
    if (fclose(fp) != 0 && !err) {
        X_REPORT("error %d returned while trying to close PNG file\n", errno);
        err = -1;
    }
    // The temporary file is in the same directory, so the rename replaces the target in one step,
    // and it is done only after the file is closed.
    if (!err && rename(tmp.c_str(), name.c_str()) != 0) {
        X_REPORT("error %d returned while trying to open PNG file '%s' for writing\n", errno, name.c_str());
        err = -1;
    }
    if (err) unlink(tmp.c_str());
    return err;
}
