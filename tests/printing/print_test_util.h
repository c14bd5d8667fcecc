// Shared pieces of the printing tests: an object kind that calls the
// drawing operations of a printing surface, a page capture, a system
// palette with known colours and an error-log capture.
#ifndef VELM_TESTS_PRINTING_PRINT_TEST_UTIL_H
#define VELM_TESTS_PRINTING_PRINT_TEST_UTIL_H

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <png.h>
#include <unistd.h>

#include "objects/object_core.h"
#include "objects/object_list.h"
#include "printing/prt_param.h"
#include "raster/palette.h"
#include "settings/err_log.h"

// One drawing operation of a printing surface, as an object of a drawing.
struct PRINT_OP {
    enum KIND { LINE, RECTANGLE, CIRCLE, ELIPSE, CURVE, ARC, IMAGE } kind;
    // How many slots count depends on the kind: circle 3, line, rectangle, elipse and image 4, arc
    // 6, curve 8. The op_ helpers leave the rest at zero through aggregate initialisation, and
    // pdraw_object does not read them.
    float v[8];
    int colour;
    int thickness;
    // Both pointers are only borrowed. Copies of the operation and clones of the object share
    // them, so the picture and palette must outlive every drawing that uses them.
    SCRN_BLK *image;
    SCREEN_PALETTE *palette;
};

// An object that turns one PRINT_OP into one call on the printing surface. Only the printing,
// palette, clone and get_derived_object overrides do anything; the others are empty or return a
// constant, there to satisfy the base class's interface.
class PRINT_TEST_OBJECT : public GRAPHIC_OBJECT_CORE {
  public:
    // The base is told GRAPHIC_OBJECT_LINE whatever op.kind says, so the object kind seen through
    // the base does not tell which operation will be drawn.
    explicit PRINT_TEST_OBJECT(const PRINT_OP &o, int visible = 1)
        : GRAPHIC_OBJECT_CORE(graphic_object_core_guard, nullptr, GRAPHIC_OBJECT_LINE, -1, nullptr, visible, 0,
                              nullptr),
          op(o) {}
    PRINT_OP op;
    // Calls of pdraw_prepare_colour_map and map_palette_to_system_palette, for tests to check.
    // They count for every kind of operation, not just images, and a clone starts again from zero.
    int prepared = 0, mapped = 0;

    // Passes the slots on unchanged, in the order the op_ helpers stored them. An image hands over
    // its picture and palette in place of colour and thickness.
    void pdraw_object(PRT_PARAM *p) override {
        const float *v = op.v;
        switch (op.kind) {
        case PRINT_OP::LINE: p->draw_line(v[0], v[1], v[2], v[3], op.colour, op.thickness); break;
        case PRINT_OP::RECTANGLE: p->draw_rectangle(v[0], v[1], v[2], v[3], op.colour, op.thickness); break;
        case PRINT_OP::CIRCLE: p->draw_circle(v[0], v[1], v[2], op.colour, op.thickness); break;
        case PRINT_OP::ELIPSE: p->draw_elipse(v[0], v[1], v[2], v[3], op.colour, op.thickness); break;
        case PRINT_OP::CURVE:
            p->draw_curve(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], op.colour, op.thickness);
            break;
        case PRINT_OP::ARC: p->draw_arc(v[0], v[1], v[2], v[3], v[4], v[5], op.colour, op.thickness); break;
        case PRINT_OP::IMAGE: p->draw_image(v[0], v[1], v[2], v[3], op.image, op.palette); break;
        }
    }
    // Only an image contributes colours here. The colour of a line or outline reaches the surface
    // later, as an argument of its drawing call.
    void pdraw_prepare_colour_map(PRT_PARAM *p) override {
        prepared++;
        if (op.kind == PRINT_OP::IMAGE) p->add_image_palette_to_colour_map(op.image, op.palette);
    }
    // An image may come without a palette, hence the test. The palette is changed in place, so
    // other operations that point to the same one see the mapping too.
    void map_palette_to_system_palette() override {
        mapped++;
        if (op.kind == PRINT_OP::IMAGE && op.palette) op.palette->map_to_system_palette();
    }

    void pdraw_group_relative_object(PRT_PARAM *, float, float, float) override {}
    void save_object(WRITE_OBJECT_LIST *) override {}
    GRAPHIC_OBJECT_CORE *clone_object() override { return new PRINT_TEST_OBJECT(op, is_visible()); }
    void set_ddev(DDEV *) override {}
    void draw_object(int) override {}
    void erase_object(int) override {}
    void draw_dither_object(int) override {}
    void erase_dither_object(int) override {}
    // The pointer is that of a PRINT_TEST_OBJECT turned into void, so it must be cast back to
    // exactly that type before prepared or mapped is read.
    void *get_derived_object() override { return this; }
    void not_used() override {}
    void scale_object() override {}
    void transform_object(DDEV *) override {}
    void transform_object_back(DDEV *) override {}
    void transform_object(T_MATRIX *) override {}
    void fix_object_from(GLUE_OBJECT *) override {}
    void reregister_object() override {}
    void reregister_object_view() override {}
    int distance_to_object(int, int, int) override { return -1; }
    void send_connect_signal() override {}
    void build_object_list(EDIT_OBJECT_CONTEXT *, int, int) override {}
    int has_point(int, int) override { return 0; }
    void connect_from(CIRCLE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) override {}
    void connect_from(LINE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) override {}
    void connect_from(CURVE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) override {}
    void connect_from(ELIPSE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) override {}
    void connect_from(RECTANGLE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) override {}
    void connect_from(GROUP_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) override {}
    void connect_from(TEXTBOX_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) override {}
    void connect_from(POLYGON_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) override {}
    void connect_from(ARC_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) override {}
    void connect_from(IMAGE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) override {}
    void connect_from(GLUE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) override {}
    void connect_from(GLUEPOINT_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) override {}
    void connect_from(CODE_OBJECT *, EDIT_OBJECT_CONTEXT *, int, int) override {}
    int is_touched_by(GRAPHIC_OBJECT_CORE *) override { return 0; }
    int is_touched_by(CIRCLE_OBJECT *) override { return 0; }
    int is_touched_by(LINE_OBJECT *) override { return 0; }
    int is_touched_by(CURVE_OBJECT *) override { return 0; }
    int is_touched_by(ELIPSE_OBJECT *) override { return 0; }
    int is_touched_by(RECTANGLE_OBJECT *) override { return 0; }
    int is_touched_by(GROUP_OBJECT *) override { return 0; }
    int is_touched_by(TEXTBOX_OBJECT *) override { return 0; }
    int is_touched_by(POLYGON_OBJECT *) override { return 0; }
    int is_touched_by(ARC_OBJECT *) override { return 0; }
    int is_touched_by(IMAGE_OBJECT *) override { return 0; }
    int is_touched_by(GLUE_OBJECT *) override { return 0; }
    int is_touched_by(GLUEPOINT_OBJECT *) override { return 0; }
    int is_touched_by(CODE_OBJECT *) override { return 0; }
    void attach_glue_point(GLUE_OBJECT *) override {}
};

inline PRINT_OP op_line(float x1, float y1, float x2, float y2, int colour = 15, int thickness = 1) {
    return {PRINT_OP::LINE, {x1, y1, x2, y2}, colour, thickness, nullptr, nullptr};
}
inline PRINT_OP op_rectangle(float x1, float y1, float x2, float y2, int colour = 15, int thickness = 1) {
    return {PRINT_OP::RECTANGLE, {x1, y1, x2, y2}, colour, thickness, nullptr, nullptr};
}
inline PRINT_OP op_circle(float x, float y, float r, int colour = 15, int thickness = 1) {
    return {PRINT_OP::CIRCLE, {x, y, r}, colour, thickness, nullptr, nullptr};
}
inline PRINT_OP op_elipse(float x, float y, float cx, float cy, int colour = 15, int thickness = 1) {
    return {PRINT_OP::ELIPSE, {x, y, cx, cy}, colour, thickness, nullptr, nullptr};
}
inline PRINT_OP op_curve(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                         int colour = 15, int thickness = 1) {
    return {PRINT_OP::CURVE, {x1, y1, x2, y2, x3, y3, x4, y4}, colour, thickness, nullptr, nullptr};
}
// Three points in the order pdraw_object passes them to draw_arc. In sample_drawing the second and
// third, (0.9, 0.55) and (1.05, 0.7), both lie 0.15 from the first, (0.9, 0.7).
inline PRINT_OP op_arc(float xc, float yc, float xs, float ys, float xe, float ye, int colour = 15,
                       int thickness = 1) {
    return {PRINT_OP::ARC, {xc, yc, xs, ys, xe, ye}, colour, thickness, nullptr, nullptr};
}
// The zeros stand for colour and thickness, which draw_image does not take.
inline PRINT_OP op_image(float x1, float y1, float x2, float y2, SCRN_BLK *image, SCREEN_PALETTE *palette) {
    return {PRINT_OP::IMAGE, {x1, y1, x2, y2}, 0, 0, image, palette};
}

// A drawing of test objects.
inline OBJECT_LIST *make_drawing(const std::vector<PRINT_OP> &ops) {
    // Objects are appended in the order of ops, so position in the list matches index in the
    // vector. The caller receives the new list and has to dispose of it.
    OBJECT_LIST *l = new OBJECT_LIST();
    for (const auto &o : ops) l->append(new PRINT_TEST_OBJECT(o));
    return l;
}

// Lines, outlines of every kind and an image, spread over a view of
// about 1.25 x 1 document units; colours 15 (paper black), 1 (red), 2
// (blue), 3 (green).
inline std::vector<PRINT_OP> sample_drawing(SCRN_BLK *image, SCREEN_PALETTE *palette) {
    return {
        op_line(0.1f, 0.1f, 1.1f, 0.9f, 15, 1),
        op_line(0.05f, 0.5f, 1.2f, 0.5f, 1, 3),
        op_rectangle(0.2f, 0.15f, 0.6f, 0.45f, 2, 2),
        op_circle(0.9f, 0.3f, 0.2f, 15, 1),
        op_elipse(0.4f, 0.75f, 0.7f, 0.85f, 3, 1),
        op_arc(0.9f, 0.7f, 0.9f, 0.55f, 1.05f, 0.7f, 15, 2),
        op_curve(0.1f, 0.9f, 0.4f, 0.55f, 0.7f, 0.95f, 1.1f, 0.6f, 1, 1),
        op_image(0.65f, 0.1f, 0.85f, 0.3f, image, palette),
    };
}

// A 4 x 3 picture in four system colours.
inline SCRN_BLK *sample_image() {
    // One byte a dot after the header, 4 x 3 = 12 in all. The block comes from malloc, so it has
    // to be released with free and not with delete.
    SCRN_BLK *b = (SCRN_BLK *)malloc(SCRN_BLK_HEADER + 12);
    b->xlen = 4;
    b->ylen = 3;
    const unsigned char px[12] = {15, 1, 1, 2, 15, 0, 3, 2, 3, 3, 15, 1};
    memcpy(blk_pixels(b), px, 12);
    return b;
}

// The system colours of the tests: 0 black, 15 white, 1 to 14 and 16 to
// 63 distinct colours; 64 to 255 grey ramps.
inline void set_test_system_palette() {
    // This is the palette shared by the whole process, and nothing here puts the old one back.
    // Starting from a fresh SCREEN_PALETTE drops what an earlier test left in it.
    SCREEN_PALETTE &s = SCREEN_PALETTE::system_palette;
    s = SCREEN_PALETTE();
    // Each product wraps at 256; entry 16, for example, becomes (592, 1496, 938) & 255 = (80, 216,
    // 170). As 37 is odd, the red values of the 256 entries all differ, so no two colours from
    // this loop are equal.
    for (int i = 0; i < 256; i++) s.set_colour(i, (i * 37) & 255, (i * 91 + 40) & 255, (i * 53 + 90) & 255);
    s.set_colour(0, 0, 0, 0);
    s.set_colour(15, 255, 255, 255);
    s.set_colour(1, 255, 0, 0);
    s.set_colour(2, 0, 0, 255);
    s.set_colour(3, 0, 255, 0);
    // Has to follow the loop, which writes entries 64 to 255 as well and would otherwise replace
    // the ramps.
    s.generate_greyscale();
}

// A printing surface that keeps every printed row of the sheet, as the
// band left it, bytes_per_dot bytes a dot.
class PAGE_CAPTURE : public NULL_PRT_PARAM {
  public:
    // bytes_per_dot must suit the rasteriser: 4 reads its 24-bit lines, any other value its 8-bit
    // lines, and that many bytes are copied for each dot.
    PAGE_CAPTURE(RASTERISER *r, int bytes_per_dot, int N, int page, float scale, float aspect, float xc, float yc,
                 int res, float width, float length, int orientation)
        : NULL_PRT_PARAM(r, N, page, scale, aspect, xc, yc, res, width, length, orientation), bpd(bytes_per_dot) {}
    void flush_printer_buff(int rows) override {
        NULL_PRT_PARAM::flush_printer_buff(rows);
        flushed_rows.push_back(rows);
        RASTERISER *r = get_rasteriser();
        for (int i = 0; i < rows; i++) {
            const unsigned char *row = bpd == 4 ? r->get_line24(i) : r->get_line8(i);
            dots.insert(dots.end(), row, row + long(r->get_xlen()) * bpd);
        }
        // Only the latest width is kept, so rows() and at() hold only while every band of the
        // sheet has the same width.
        width = r->get_xlen();
    }
    int bpd;
    int width = 0;
    std::vector<int> flushed_rows;
    std::vector<unsigned char> dots;
    // Before the first flush the width is 0, and the test avoids dividing by it. With width 100
    // and 4 bytes a dot, 20000 bytes make 50 rows.
    int rows() const { return width ? int(dots.size() / (size_t(width) * bpd)) : 0; }
    // Byte k of dot (x, y), with no range check. With width 100 and 4 bytes a dot, at(3, 2, 1)
    // reads index (2 * 100 + 3) * 4 + 1 = 813.
    unsigned char at(int x, int y, int k = 0) const { return dots[(size_t(y) * width + x) * bpd + k]; }
};

// Reports written while it lives.
class LogCapture {
  public:
    // Saves the global stream before replacing it. Captures that overlap must end in the reverse
    // order of their creation, or err_log is left on a closed file.
    LogCapture() : saved(err_log), fp(tmpfile()) { err_log = fp; }
    ~LogCapture() {
        // Restored before the close, so that err_log does not point to a closed stream.
        err_log = saved;
        if (fp) fclose(fp);
    }
    std::string text() const {
        fflush(fp);
        // The position serves as the length, which works because the stream stands at its end
        // between calls.
        long n = ftell(fp);
        std::string s(size_t(n), '\0');
        rewind(fp);
        size_t got = fread(&s[0], 1, size_t(n), fp);
        s.resize(got);
        // Back to the end, so that later reports are appended rather than written over old ones
        // and the next ftell gives the full length again. C also asks for a repositioning between
        // reading and writing the same stream.
        fseek(fp, 0, SEEK_END);
        return s;
    }
    bool has(const std::string &needle) const { return text().find(needle) != std::string::npos; }

  private:
    FILE *saved;
    FILE *fp;
};

inline std::string read_file(const std::string &path) {
    // A file that cannot be opened gives an empty string, the same as an empty file.
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// The full path of a program on the PATH (run_program takes no search).
inline std::string find_tool(const std::string &name) {
    const char *path = getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t at = 0;
    // For "/usr/bin:/bin", of length 13, the entries start at 0 and 9; after the last one at
    // becomes 14 and the loop ends. The first directory with an executable match wins.
    while (at <= dirs.size()) {
        size_t end = dirs.find(':', at);
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = dirs.substr(at, end - at) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        at = end + 1;
    }
    // Nothing matched, yet a full path is still returned, so a missing program shows only when the
    // caller tries to run it.
    return "/usr/bin/" + name;
}

inline bool file_exists(const std::string &path) {
    // The file is opened for reading, so one that exists but may not be read counts as absent.
    FILE *f = fopen(path.c_str(), "rb");
    if (f) fclose(f);
    return f != nullptr;
}

// A palette PNG file read back with libpng.
struct PNG_READ {
    int width = 0, height = 0, colour_type = -1, bit_depth = 0;
    std::vector<png_color> palette;
    // One byte a pixel, row after row from the top, without padding.
    std::vector<unsigned char> pixels;
    bool ok = false;
};

inline PNG_READ read_png(const std::string &path) {
    PNG_READ r;
    FILE *volatile f = fopen(path.c_str(), "rb");
    if (!f) return r;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error handlers given, libpng reports an error by jumping back here. Locals changed
    // since setjmp, such as r, then have no dependable value, so a fresh PNG_READ with ok false is
    // returned; f is volatile so that it can still be closed.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        fclose(f);
        return PNG_READ();
    }
    png_init_io(png, f);
    png_read_info(png, info);
    r.width = int(png_get_image_width(png, info));
    r.height = int(png_get_image_height(png, info));
    r.colour_type = png_get_color_type(png, info);
    r.bit_depth = png_get_bit_depth(png, info);
    png_colorp pal = nullptr;
    int n = 0;
    // The entries belong to libpng's structures and must be copied before those are destroyed. A
    // file without a palette leaves the vector empty.
    if (png_get_PLTE(png, info, &pal, &n)) r.palette.assign(pal, pal + n);
    r.pixels.resize(size_t(r.width) * r.height);
    // No transformation is requested and each row gets exactly width bytes, so the file must be
    // non-interlaced with one 8-bit sample a pixel.
    for (int y = 0; y < r.height; y++) png_read_row(png, r.pixels.data() + size_t(y) * r.width, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(f);
    // Set only once the end of the file has been read, so ok means that every row arrived.
    r.ok = true;
    return r;
}

// A raw PPM file: its header and its red, green, blue bytes.
struct PPM_READ {
    int width = 0, height = 0, maxval = 0;
    std::vector<unsigned char> rgb;
};

inline PPM_READ read_ppm(const std::string &path) {
    PPM_READ r;
    std::string s = read_file(path);
    size_t at = 0;
    // The header's words, comments skipped.
    auto word = [&]() {
        // Each call moves the shared position at on and leaves it on the blank that ended the
        // word. At the end of the data it returns an empty word, which atoi turns into 0.
        std::string w;
        for (;;) {
            while (at < s.size() && isspace((unsigned char)s[at])) at++;
            if (at < s.size() && s[at] == '#') {
                while (at < s.size() && s[at] != '\n') at++;
                continue;
            }
            break;
        }
        while (at < s.size() && !isspace((unsigned char)s[at])) w += s[at++];
        return w;
    };
    // A missing file reads as empty and ends here too, with all sizes 0.
    if (word() != "P6") return r;
    r.width = atoi(word().c_str());
    r.height = atoi(word().c_str());
    r.maxval = atoi(word().c_str());
    // Exactly one blank separates the header from the pixels. Skipping more would swallow pixel
    // bytes that happen to be 10 or 32. In "P6\n2 1\n255\n" the last word ends at 10 and the
    // pixels start at 11.
    at++;
    // If the file stops right after the maximum, at is one beyond the size and no range may be
    // formed. The number of bytes is not compared with the width and height; ppm_ink_page does
    // that before using them.
    if (at <= s.size()) r.rgb.assign(s.begin() + long(at), s.end());
    return r;
}

#endif
