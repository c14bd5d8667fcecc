// Helpers of the shape tests: a memory screen, the loaders of the kinds,
// a fake window object list for drags, and document round trips.
#ifndef VELM_TESTS_SHAPES_SHAPE_SUPPORT_H
#define VELM_TESTS_SHAPES_SHAPE_SUPPORT_H

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "objects/doc_util.h"
#include "objects/glue_object.h"
#include "objects/glue_point_list.h"
#include "objects/object_list.h"
#include "objects/property.h"
#include "objects/read_object_list.h"
#include "objects/write_object_list.h"
#include "raster/clip.h"
#include "raster/test_screen_util.h"
#include "raster/screen.h"
#include "shapes/kinds.h"
#include "shapes/line.h"
#include "shapes/polygon.h"
#include "shapes/rectangle.h"
#include "support/tempdir.h"

// The window's object list as the drags see it: a plain vector.
struct FakeWindow {
    std::vector<GRAPHIC_OBJECT_CORE *> objects;
    static FakeWindow *&current() {
        static FakeWindow *w = nullptr;
        return w;
    }
    GPH_OBJ *as_gph() { return reinterpret_cast<GPH_OBJ *>(this); }
    void install() {
        current() = this;
        shape_hooks.object_count = [](GPH_OBJ *g) { return (int)reinterpret_cast<FakeWindow *>(g)->objects.size(); };
        shape_hooks.object_at = [](GPH_OBJ *g, int i) { return reinterpret_cast<FakeWindow *>(g)->objects[i]; };
        // The glue points reach the same list.
        edit_object_services.window_object_list = [](DDEV *) { return current() ? current()->as_gph() : nullptr; };
        glue_connection_hooks.for_each_object = [](GPH_OBJ *g, void (*fn)(GRAPHIC_OBJECT_CORE *, void *), void *c) {
            if (!g) return;
            for (GRAPHIC_OBJECT_CORE *o : reinterpret_cast<FakeWindow *>(g)->objects) fn(o, c);
        };
    }
    ~FakeWindow() {
        for (GRAPHIC_OBJECT_CORE *o : objects) delete o;
        if (current() == this) current() = nullptr;
        shape_hooks.object_count = nullptr;
        shape_hooks.object_at = nullptr;
        edit_object_services.window_object_list = nullptr;
        glue_connection_hooks.for_each_object = nullptr;
    }
    void not_used() {
        for (GRAPHIC_OBJECT_CORE *o : objects) o->not_used();
    }
};

class ShapeTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        static bool ready = false;
        if (!ready) {
            install_property_loaders();
            install_glue_loaders();
            install_shape_loaders();
            DEFAULT_PROPERTY::default_property = DEFAULT_PROPERTY::init_default_property();
            ready = true;
        }
    }
    void SetUp() override {
        saved_hooks = shape_hooks;
        memory_screen(W, H, 0);
        ddev.scale = 1;
    }
    void TearDown() override { shape_hooks = saved_hooks; }

    static const int W = 256, H = 192;
    SHAPE_HOOKS saved_hooks;
    DDEV ddev;
};

inline void style(PROPERTY &p, int colour, int thickness, int filled = 0) {
    p.set_colour(colour);
    p.set_line_thickness(thickness);
    p.make_filled(filled);
}

// Writes the objects as a document and gives its bytes.
inline std::string save_objects(const std::vector<GRAPHIC_OBJECT_CORE *> &objects, DATA_FILE_TYPE form) {
    TempDir dir;
    std::string p = dir.file("s.vlm");
    {
        WRITE_OBJECT_LIST w(p.c_str(), form, nullptr);
        for (GRAPHIC_OBJECT_CORE *o : objects) o->save_object(&w);
        if (w.finish()) return "";
    }
    return slurp(p);
}

// Reads a document from bytes; null when the read fails.
inline OBJECT_LIST *read_objects(const std::string &doc) {
    return READ_OBJECT_LIST::read_object_list(reinterpret_cast<const unsigned char *>(doc.data()), doc.size(),
                                              "test", nullptr);
}

// The objects of a document read into a window whose frame is the given
// one (its zoom and origin), as a window's File / Load reads them.
inline OBJECT_LIST *read_objects_in(const std::string &doc, DDEV *frame) {
    static DDEV *reading_frame;
    static char window_tag;
    reading_frame = frame;
    DDEV *(*saved)(DWIN *) = ddev_of_window;
    ddev_of_window = [](DWIN *) { return reading_frame; };
    OBJECT_LIST *l = READ_OBJECT_LIST::read_object_list(reinterpret_cast<const unsigned char *>(doc.data()),
                                                        doc.size(), "test", reinterpret_cast<DWIN *>(&window_tag));
    ddev_of_window = saved;
    reading_frame = nullptr;
    return l;
}

// The window frames a read is checked at: zooms of 1 and more, origins of
// either sign.
inline std::vector<DDEV> reading_frames() {
    const int table[][3] = {{1, 0, 0}, {3, 7, 5}, {7, -13, 40}, {2, 250, -30}};
    std::vector<DDEV> frames;
    for (const auto &t : table) {
        DDEV frame;
        frame.scale = t[0];
        frame.x_origin = t[1];
        frame.y_origin = t[2];
        frames.push_back(frame);
    }
    return frames;
}

// A document of one version holding the given record text.
inline std::string document(const std::string &version, const std::string &body) {
    return "!VELM " + version + " export\n" + body + "\n";
}

#endif
