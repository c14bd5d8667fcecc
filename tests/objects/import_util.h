// Helpers of the import tests and benchmark: a drawing window stand-in, a
// double of the image kind's "import_image" loader and the pictures it got.
#ifndef VELM_TESTS_OBJECTS_IMPORT_UTIL_H
#define VELM_TESTS_OBJECTS_IMPORT_UTIL_H

#include <cstdlib>
#include <string>
#include <vector>

#include "objects/import_filter.h"
#include "objects/object_list.h"
#include "objects/raster_records.h"
#include "objects/read_object_list.h"
#include "raster/palette.h"
#include "raster/types.h"
#include "test_kinds.h"

// Only the address matters: the window is handed to the hooks.
inline DWIN *test_window() {
    static char stand_in;
    return reinterpret_cast<DWIN *>(&stand_in);
}

inline int &test_picture_height() {
    static int h = 400;
    return h;
}

inline int picture_height_of(DWIN *w) { return w == test_window() ? test_picture_height() : 0; }

// What the image kind's loader receives from an import.
class IMPORTED_IMAGE : public TEST_OBJECT {
  public:
    IMPORTED_IMAGE(DDEV *d, std::vector<std::string> sizes, SCRN_BLK *b, SCREEN_PALETTE *p)
        : TEST_OBJECT(d), size_texts(std::move(sizes)), block(b), palette(p) {}
    ~IMPORTED_IMAGE() override {
        free(block);
        delete palette;
    }
    std::vector<std::string> size_texts;  // x, y, width, height as read
    SCRN_BLK *block;
    SCREEN_PALETTE *palette;
};

// The image property of an import: three numbers.
inline void *load_test_image_property(READ_OBJECT_LIST *r) {
    long c = r->pop_param_long(), b = r->pop_param_long(), a = r->pop_param_long();
    if (r->param_error()) return nullptr;
    return new long[3]{a, b, c};
}

inline void discard_test_image_property(void *p) { delete[] static_cast<long *>(p); }

// [import_image x y width height [image_property ...] [!1 ...] [user_palette ...]]
inline void *load_test_import_image(READ_OBJECT_LIST *r) {
    if (r->get_param_cnt() != 7) {
        r->set_param_error();
        return nullptr;
    }
    std::vector<std::string> sizes;
    for (int i = 0; i < 4; i++) {
        const char *s = r->get_param_str(i);
        sizes.push_back(s ? s : "");
    }
    SCREEN_PALETTE *pal = static_cast<SCREEN_PALETTE *>(r->pop_param("user_palette"));
    SCRN_BLK *blk = static_cast<SCRN_BLK *>(r->pop_param("!1"));
    long *prop = static_cast<long *>(r->pop_param("image_property"));
    for (int i = 0; i < 4; i++) r->pop_param_float();
    delete[] prop;
    if (r->param_error() || !pal || !blk) {
        free(blk);
        delete pal;
        return nullptr;
    }
    return new IMPORTED_IMAGE(r->get_ddev(), sizes, blk, pal);
}

inline void install_test_import() {
    install_raster_record_loaders();
    install_import_record_loaders();
    install_record_loader("import_image", nullptr, load_test_import_image);
    install_record_loader("image_property", nullptr, load_test_image_property, discard_test_image_property);
    dwin_picture_height = picture_height_of;
}

#endif
