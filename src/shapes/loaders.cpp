// The record loaders of the line, rectangle, polygon, group and image.
#include "objects/glue_point_id.h"
#include "objects/keywords.h"
#include "shapes/group.h"
#include "shapes/image.h"
#include "shapes/kinds.h"
#include "shapes/line.h"
#include "shapes/polygon.h"
#include "shapes/rectangle.h"

void install_shape_loaders() {
    install_record_loader("line", nullptr, LINE_OBJECT::load_object);
    install_record_loader("rectangle", nullptr, RECTANGLE_OBJECT::load_object);
    install_record_loader("polygon", nullptr, POLYGON_OBJECT::load_object);
    install_shape_glue();
    install_record_loader("group", nullptr, GROUP_OBJECT::load_object);
    install_record_loader("image", nullptr, IMAGE_OBJECT::load_object);
    install_record_loader("import_image", nullptr, IMAGE_OBJECT::load_import_object);
    // A line's glued ends; the glue points' own loaders install the same.
    install_record_loader("glue_point_id", nullptr, GLUE_POINT_ID::load,
                          [](void *p) { delete static_cast<GLUE_POINT_ID *>(p); });
}
