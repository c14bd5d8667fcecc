// The fixture of the vector-font tests: a memory screen, the shipped
// configuration's bitmap fonts, and the standard sets made afresh.
#ifndef VELM_TESTS_SHAPES_VCHAR_SUPPORT_H
#define VELM_TESTS_SHAPES_VCHAR_SUPPORT_H

#include <cstdlib>

#include "objects/raster_records.h"
#include "objects/read_object_list.h"
#include "raster/font.h"
#include "raster/palette.h"
#include "settings/db.h"
#include "settings/settings_test_util.h"
#include "shape_support.h"
#include "shapes/vchar.h"

class VcharTest : public ShapeTest {
  protected:
    static void SetUpTestSuite() {
        ShapeTest::SetUpTestSuite();
        static bool fonts_read = false;
        if (!fonts_read) {
            free(launch_dir);
            launch_dir = strdup(VELM_SOURCE_DIR "/data");
            install_raster_record_loaders();
            CapturedLog log;
            delete READ_OBJECT_LIST::read_object_list(VELM_SOURCE_DIR "/data/velm.cfg", nullptr);
            default_font = builtin_font();
            fonts_read = true;
        }
    }
    void SetUp() override {
        ShapeTest::SetUp();
        init_vector_font();
    }
};

#endif
