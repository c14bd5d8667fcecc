// Start-up wiring of properties: the loaders of their records and the
// property services of the object core.
#include <cstdio>

#include "objects/keywords.h"
#include "objects/object_core.h"
#include "objects/property.h"
#include "objects/write_object_list.h"
#include "settings/err_log.h"

// An object's property is read shared (one holder for the reader), the
// default and category properties as new ones: release serves both.
static void discard_property(void *p) { PROPERTY::release(static_cast<PROPERTY *>(p)); }
static void discard_catagory_list(void *p) { delete static_cast<CATAGORY_LIST *>(p); }
// A "line_end" record reads as a shared end, which is never deleted.
static void discard_line_end(void *) {}

// The property type an object kind resolves its categories as.  Free glue
// points take the glue attributes and instance code objects the code ones.
static PROPERTY_TYPE resolution_type(GRAPHIC_OBJECT_TYPE kind) {
    if (kind == GRAPHIC_OBJECT_GLUEPOINT) return GLUE_PROPERTY_TYPE;
    if (kind == GRAPHIC_OBJECT_INST_CODE) return CODE_PROPERTY_TYPE;
    return PROPERTY::map(kind);
}

static PROPERTY *effective_property(GRAPHIC_OBJECT_CORE *o) {
    const PROPERTY *p = o->read_property();
    if (!p) return nullptr;
    EFFECTIVE_PROPERTY e;
    // reads the list only
    return e.get_property(const_cast<CATAGORY_LIST *>(p->get_catagory_list()), resolution_type(o->get_type()));
}

static void install_property_services() {
    OBJECT_CORE_SERVICES &s = object_core_services;
    s.clone_property = PROPERTY::hold;
    s.delete_property = PROPERTY::release;
    s.share_property = PROPERTY::share;
    s.own_property = PROPERTY::own;
    s.property_colour = [](PROPERTY *p) { return p->get_colour(); };
    s.set_property_colour = [](PROPERTY *p, int c) { p->set_colour(c); };
    s.property_filled = [](PROPERTY *p) { return p->is_filled(); };
    s.copy_property = [](PROPERTY *to, PROPERTY *from) { to->copy(from); };
    s.first_catagory = [](PROPERTY *p) -> const char * {
        CATAGORY_LIST *l = p->get_catagory_list();
        return l->get_len() > 0 ? l->get_name(0) : nullptr;
    };
    s.change_property_catagory_list = [](PROPERTY *p, CATAGORY_LIST *l) { p->change_catagory_list(l); };
    s.effective_property = effective_property;
}

void install_property_loaders() {
    static const struct {
        const char *keyword;
        RECORD_LOADER load;
        RECORD_DISCARD discard;
    } rows[] = {
        {"cat", CATAGORY_LIST::load_all_catagories, nullptr},
        {"catagory_list", CATAGORY_LIST::load, discard_catagory_list},
        {"line_property", LINE_PROPERTY::load, discard_property},
        {"circle_property", CIRCLE_PROPERTY::load, discard_property},
        {"elipse_property", ELIPSE_PROPERTY::load, discard_property},
        {"curve_property", CURVE_PROPERTY::load, discard_property},
        {"rectangle_property", RECTANGLE_PROPERTY::load, discard_property},
        {"group_property", GROUP_PROPERTY::load, discard_property},
        {"textbox_property", TEXTBOX_PROPERTY::load, discard_property},
        {"polygon_property", POLYGON_PROPERTY::load, discard_property},
        {"arc_property", ARC_PROPERTY::load, discard_property},
        {"image_property", IMAGE_PROPERTY::load, discard_property},
        {"default_property", DEFAULT_PROPERTY::load, discard_property},
        {"cat_property", CAT_PROPERTY::load, discard_property},
        {"glue_property", GLUE_PROPERTY::load, discard_property},
        {"line_end", LINE_END_OBJECT::load, discard_line_end},
        {"text_background_property", TEXT_BACKGROUND_PROPERTY::load, discard_property},
        {"group_background_property", GROUP_BACKGROUND_PROPERTY::load, discard_property},
    };
    for (const auto &r : rows) install_record_loader(r.keyword, nullptr, r.load, r.discard);
    document_header_writers.save_all_catagories = CATAGORY_LIST::save_all_catagories;
    install_property_services();
}
