// The record loaders of the shape kinds.
#include "objects/glue_point_id.h"
#include "objects/keywords.h"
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

// Connects the shape kinds to the shared hooks and to the table of record loaders, so a record
// name read from a document leads to the matching load_object. Two dispatchers look at an object's
// type and forward touch tests to circle, arc or curve code; types they do not handle give 0.
// install_shape_loaders has to run before records are read or touch tests rely on the hooks.
int dragged_touches_rectangle(GRAPHIC_OBJECT_CORE *dragged, RECTANGLE_OBJECT *r) {
    if (dragged->get_type() == GRAPHIC_OBJECT_CIRCLE) return get_circle_object(dragged)->test_rectangle(r);
    if (dragged->get_type() == GRAPHIC_OBJECT_ARC) return get_arc_object(dragged)->test_rectangle(r);
    if (dragged->get_type() == GRAPHIC_OBJECT_CURVE) return get_curve_object(dragged)->test_rectangle(r);
    return 0;
}

namespace {
// The end test of the kinds with two ends built after the line.
int ends_touch(GRAPHIC_OBJECT_CORE *ends, GRAPHIC_OBJECT_CORE *other) {
    if (ends->get_type() == GRAPHIC_OBJECT_ARC) return get_arc_object(ends)->xis_touched_by(other);
    if (ends->get_type() == GRAPHIC_OBJECT_CURVE) return get_curve_object(ends)->xis_touched_by(other);
    return 0;
}
}  // namespace

void install_shape_loaders() {
    // Fills a hook only while it is null, so one installed earlier stays in place and a second
    // call changes neither hook.
    if (!shape_hooks.ends_touch) shape_hooks.ends_touch = ends_touch;
    if (!shape_hooks.test_rectangle) shape_hooks.test_rectangle = dragged_touches_rectangle;
    install_record_loader("line", nullptr, LINE_OBJECT::load_object);
    install_record_loader("rectangle", nullptr, RECTANGLE_OBJECT::load_object);
    install_record_loader("polygon", nullptr, POLYGON_OBJECT::load_object);
    install_record_loader("circle", nullptr, CIRCLE_OBJECT::load_object);
    install_record_loader("elipse", nullptr, ELIPSE_OBJECT::load_object);
    install_record_loader("arc", nullptr, ARC_OBJECT::load_object);
    install_record_loader("curve", nullptr, CURVE_OBJECT::load_object);
    install_shape_glue();
    install_record_loader("group", nullptr, GROUP_OBJECT::load_object);
    install_record_loader("image", nullptr, IMAGE_OBJECT::load_object);
    install_record_loader("textbox", nullptr, TEXTBOX_OBJECT::load_object);
    // A second record name served by IMAGE_OBJECT, with its own load function.
    install_record_loader("import_image", nullptr, IMAGE_OBJECT::load_import_object);
    // A line's glued ends; the glue points' own loaders install the same.
    install_record_loader("glue_point_id", nullptr, GLUE_POINT_ID::load,
                          [](void *p) { delete static_cast<GLUE_POINT_ID *>(p); });
}
