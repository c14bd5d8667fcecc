// Large generated drawings for the document benchmarks and the check that
// the writer's bytes stay as they were: objects spread over the 576 x 480
// picture of a drawing window, the same ones on every run.
#ifndef VELM_TESTS_EDITOR_MIXED_DOCUMENT_H
#define VELM_TESTS_EDITOR_MIXED_DOCUMENT_H

#include <string>

#include "editor/dwin.h"
#include "editor/background_draw.h"
#include "objects/custom_menu_record.h"
#include "objects/glue_point_list.h"
#include "objects/gluepoint_object.h"
#include "objects/property.h"
#include "objects/raster_records.h"
#include "objects/read_object_list.h"
#include "raster/clip.h"
#include "raster/font.h"
#include "raster/block.h"
#include "raster/palette.h"
#include "raster/screen.h"
#include "settings/db.h"
#include "shapes/arc.h"
#include "shapes/circle.h"
#include "shapes/curve.h"
#include "shapes/elipse.h"
#include "shapes/group.h"
#include "shapes/image.h"
#include "shapes/kinds.h"
#include "shapes/line.h"
#include "shapes/polygon.h"
#include "shapes/rectangle.h"
#include "shapes/textbox.h"
#include "shapes/vchar.h"
#include "toolkit/custom_menu.h"

namespace mixed_document {

// The program's tables as start-up leaves them for a drawing window on a
// 1024 x 768 memory screen: the loaders, the shipped velm.cfg (fonts and
// palettes) and the vector font of the text boxes.
inline void init_program() {
    free(launch_dir);
    launch_dir = strdup(VELM_SOURCE_DIR "/data");
    init_memory_screen(1024, 768);
    reset_clip_region();
    install_dwin_hooks();
    SCREEN_PALETTE::init_palette_entries();
    install_raster_record_loaders();
    install_property_loaders();
    install_glue_loaders();
    install_shape_loaders();
    install_custom_menu_record_loader();
    install_code_section_record_loaders();
    install_dwin_param_record_loader();
    if (!DEFAULT_PROPERTY::default_property)
        DEFAULT_PROPERTY::default_property = DEFAULT_PROPERTY::init_default_property();
    delete READ_OBJECT_LIST::read_object_list(VELM_SOURCE_DIR "/data/velm.cfg", nullptr);
    if (!default_font)
        default_font = builtin_font();
    init_vector_font();
}

struct Random {
    unsigned seed = 4242;
    int next(int m) {
        seed = seed * 1103515245u + 12345u;
        return (int)((seed >> 8) % (unsigned)m);
    }
};

// Every kind this version draws, one after another: lines, rectangles,
// polygons, circles, elipses, arcs, free glue points, small images and
// groups of two lines, until the window holds n objects.
inline void fill_every_kind(DWIN *window, int n) {
    DDEV *d = window->get_ddev();
    GPH_OBJ *g = window->get_gph_obj();
    Random r;
    POLYGON_PROPERTY pp;
    CIRCLE_PROPERTY cp;
    ELIPSE_PROPERTY ep;
    ARC_PROPERTY ap;
    GLUE_PROPERTY gp;
    int ox = d->x_origin, oy = d->y_origin;
    for (int i = 0; g->get_len() < n; i++) {
        int s = 12 + r.next(29);
        int x = ox + r.next(576 - s) + 1, y = oy + r.next(480 - s) + 1;
        GRAPHIC_OBJECT_CORE *o = nullptr;
        switch (i % 9) {
        case 0: o = LINE_OBJECT::create_new_object(d, x, y, x + s, y + s / 2, 15); break;
        case 1: o = RECTANGLE_OBJECT::create_new_object(d, x, y, x + s, y + s, 14); break;
        case 2:
            o = new POLYGON_OBJECT(POLYGON_OBJECT::POLYGON_OBJECT_GUARD, d, 5, x + s / 2, y + s / 2, x + s, y + s / 2, 0,
                                   -1, &pp, 1, 0);
            break;
        case 3: o = new CIRCLE_OBJECT(CIRCLE_OBJECT::CIRCLE_OBJECT_GUARD, d, x + s / 2, y + s / 2, s / 2, -1, &cp, 1, 0); break;
        case 4: o = new ELIPSE_OBJECT(ELIPSE_OBJECT::ELIPSE_OBJECT_GUARD, d, x, y, x + s, y + s / 2, -1, &ep, 1, 0); break;
        case 5:
            o = new ARC_OBJECT(ARC_OBJECT::ARC_OBJECT_GUARD, d, (float)x, (float)y, (float)(x + s), (float)y, 1.5707963, -1,
                               &ap, 1, 0);
            break;
        case 6: o = new GLUEPOINT_OBJECT(gluepoint_object_guard, d, x, y, -1, &gp, 1, 0); break;
        case 7: {
            SCRN_BLK *pic = mak_scrn_blk(8, 8);
            for (int k = 0; k < 64; k++)
                blk_pixels(pic)[k] = (unsigned char)(16 + (k + i) % 200);
            o = IMAGE_OBJECT::create_new_object(d, x, y, x + s, y + s, pic, &SCREEN_PALETTE::default_user_palette, 13);
            break;
        }
        case 8: {
            // Two lines grouped by a box round them.
            g->append(LINE_OBJECT::create_new_object(d, x + 2, y + 2, x + s - 2, y + 2, 11));
            g->append(LINE_OBJECT::create_new_object(d, x + 2, y + s - 2, x + s - 2, y + s - 2, 11));
            GROUP_OBJECT::register_group(g, d, x, y, x + s, y + s, 15);
            continue;
        }
        }
        o->reregister_object();
        g->append(o);
    }
}

// The drawing of the window-update and document-speed figures: n / 5 each
// of lines, rectangles, circles, text boxes and curves.
inline void fill_five_kinds(DWIN *window, int n) {
    DDEV *d = window->get_ddev();
    GPH_OBJ *g = window->get_gph_obj();
    Random r;
    CIRCLE_PROPERTY cp;
    TEXTBOX_PROPERTY tp;
    tp.set_colour(15);
    tp.set_line_thickness(1);
    CURVE_PROPERTY up;
    up.set_colour(12);
    up.set_line_thickness(1);
    int ox = d->x_origin, oy = d->y_origin;
    auto doc_x = [d](int v) { return (float)v / (float)d->scale; };
    for (int i = 0; g->get_len() < n; i++) {
        int s = 12 + r.next(29);
        int x = ox + r.next(576 - s) + 1, y = oy + r.next(480 - s) + 1;
        GRAPHIC_OBJECT_CORE *o = nullptr;
        switch (i % 5) {
        case 0: o = LINE_OBJECT::create_new_object(d, x, y, x + s, y + s / 2, 15); break;
        case 1: o = RECTANGLE_OBJECT::create_new_object(d, x, y, x + s, y + s, 14); break;
        case 2: o = new CIRCLE_OBJECT(CIRCLE_OBJECT::CIRCLE_OBJECT_GUARD, d, x + s / 2, y + s / 2, s / 2, -1, &cp, 1, 0); break;
        case 3: {
            std::string text = "box " + std::to_string(i / 5);
            o = new TEXTBOX_OBJECT(TEXTBOX_OBJECT::TEXTBOX_OBJECT_GUARD, d, 0, text.c_str(), x, y, x + s + 20, y + s, -1,
                                   &tp, 1, 0);
            break;
        }
        case 4: {
            CURVE_OBJECT *c = new CURVE_OBJECT(CURVE_OBJECT::CURVE_OBJECT_GUARD, d, doc_x(x), doc_x(y + s), doc_x(x + s / 3),
                                               doc_x(y), doc_x(x + 2 * s / 3), doc_x(y), doc_x(x + s),
                                               doc_x(y + s), &up, nullptr);
            c->scale_object();
            o = c;
            break;
        }
        }
        o->reregister_object();
        g->append(o);
    }
}

}  // namespace mixed_document

#endif
