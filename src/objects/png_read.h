// PNG_READ: decodes an 8-bit palette PNG picture into an image block and a
// palette, and supplies them as the parameters of the record text of a PNG
// import (an "import_image" record, see get_macro_def).
#ifndef VELM_OBJECTS_PNG_READ_H
#define VELM_OBJECTS_PNG_READ_H

#include <cstdio>

#include "toolkit/task.h"

class DWIN;
class SCREEN_PALETTE;
struct SCRN_BLK;

class PNG_READ : public TASK {
  public:
    // Reads the whole picture from the open file (which stays the
    // caller's).  A picture the import cannot take is reported and leaves
    // the error code -1: no window or a picture area 0 high, a library of
    // another version, a library error, a profile other than 8-bit palette,
    // a side over 65535 or more than max_pixels pixels.
    PNG_READ(const char *path, FILE *file, DWIN *window);
    ~PNG_READ();
    PNG_READ(const PNG_READ &) = delete;
    PNG_READ &operator=(const PNG_READ &) = delete;

    int get_error_code() const { return error_code; }

    // The record text; its "!!" parameters come from get_param_type and
    // get_param.
    static const char *get_macro_def();
    const char *get_param_type(int n);
    void *get_param(int n);

    // Hand the block (malloc'ed) and the palette over, once; null after a
    // failure.  A second request is a broken invariant and stops the program.
    SCRN_BLK *get_image();
    SCREEN_PALETTE *get_palette();

    int get_width() const { return width; }
    int get_height() const { return height; }

    static const long max_pixels = 64L * 1024 * 1024;
    // The version of the library linked at run time (replaceable so that
    // a mismatch can be shown).
    static const char *(*runtime_version)();

  private:
    void read_picture();
    void report_profile(int bit_depth, int colour_type, int compression, int filter, int channels);
    static void error_fn(struct png_struct_def *png, const char *msg);
    static void warning_fn(struct png_struct_def *png, const char *msg);

    int error_code = 0;
    char *path = nullptr;
    FILE *fp = nullptr;
    struct png_struct_def *png = nullptr;
    struct png_info_def *info = nullptr;
    unsigned char **row_pointers = nullptr;
    SCRN_BLK *image = nullptr;
    SCREEN_PALETTE *palette = nullptr;
    int image_taken = 0;
    int palette_taken = 0;
    DWIN *dwin = nullptr;
    int picture_height = 0;
    int width = 0;
    int height = 0;
    int warnings = 0;
    char width_text[32] = {};
    char height_text[32] = {};
};

#endif
