// The keyword table of the document format.
#include "objects/keywords.h"

#include <cstdlib>
#include <cstring>

#include "objects/object_core.h"
#include "objects/read_object_list.h"
#include "objects/write_object_list.h"

// Holds the one table that ties each record keyword to its loaders and to the way its value is
// freed. Lookups turn a name into a row number, start-up code fills in loaders through that
// number, and the reader's unclaimed values are released by the kind their row gives. The table is
// shared and writable, so a registration affects every later read.
static void discard_comment(void *p) { delete static_cast<COMMENT *>(p); }

// Short forms for the kind column below. A row's position must equal its KW_ constant: "comment"
// is row 39, KW_COMMENT, and is written as 27 in native files. The table must also be full, as a
// missing row would leave a null keyword for find_keyword to compare.
#define OBJ RECORD_VALUE_OBJECT
#define NONE RECORD_VALUE_NONE
#define OTHER RECORD_VALUE_OTHER

// The order of the rows is the native file format; never change it.
LOAD_DESC load_desc_tbl[KW_COUNT] = {
    {"!0", nullptr, nullptr, NONE, nullptr},
    {"!1", load_scrn_blk, nullptr, RECORD_VALUE_BLOCK, nullptr},
    {"!2", load_text, nullptr, RECORD_VALUE_TEXT, nullptr},
    {"!3", load_vtext, nullptr, RECORD_VALUE_TEXT, nullptr},
    {"!!", nullptr, nullptr, OTHER, nullptr},
    {"line", nullptr, nullptr, OBJ, nullptr},
    {"rectangle", nullptr, nullptr, OBJ, nullptr},
    {"circle", nullptr, nullptr, OBJ, nullptr},
    {"elipse", nullptr, nullptr, OBJ, nullptr},
    {"curve", nullptr, nullptr, OBJ, nullptr},
    {"textbox", nullptr, nullptr, OBJ, nullptr},
    {"polygon", nullptr, nullptr, OBJ, nullptr},
    {"arc", nullptr, nullptr, OBJ, nullptr},
    {"image", nullptr, nullptr, OBJ, nullptr},
    {"import_image", nullptr, nullptr, OBJ, nullptr},
    {"group", nullptr, nullptr, OBJ, nullptr},
    {"user_palette", nullptr, nullptr, OTHER, nullptr},
    {"default_user_palette", nullptr, nullptr, NONE, nullptr},
    {"system_palette", nullptr, nullptr, NONE, nullptr},
    {"cat", nullptr, nullptr, NONE, nullptr},
    {"catagory_list", nullptr, nullptr, OTHER, nullptr},
    {"line_property", nullptr, nullptr, OTHER, nullptr},
    {"circle_property", nullptr, nullptr, OTHER, nullptr},
    {"elipse_property", nullptr, nullptr, OTHER, nullptr},
    {"curve_property", nullptr, nullptr, OTHER, nullptr},
    {"rectangle_property", nullptr, nullptr, OTHER, nullptr},
    {"group_property", nullptr, nullptr, OTHER, nullptr},
    {"textbox_property", nullptr, nullptr, OTHER, nullptr},
    {"polygon_property", nullptr, nullptr, OTHER, nullptr},
    {"arc_property", nullptr, nullptr, OTHER, nullptr},
    {"image_property", nullptr, nullptr, OTHER, nullptr},
    {"default_property", nullptr, nullptr, OTHER, nullptr},
    {"cat_property", nullptr, nullptr, OTHER, nullptr},
    {"glue_property", nullptr, nullptr, OTHER, nullptr},
    {"line_end", nullptr, nullptr, OTHER, nullptr},
    {"font", load_font, nullptr, NONE, nullptr},
    {"glue", nullptr, nullptr, OBJ, nullptr},
    {"glue_point_list", nullptr, nullptr, OTHER, nullptr},
    {"glue_point", nullptr, nullptr, OBJ, nullptr},
    {"comment", nullptr, COMMENT::load_object, OTHER, discard_comment},
    {"text_background_property", nullptr, nullptr, OTHER, nullptr},
    {"group_background_property", nullptr, nullptr, OTHER, nullptr},
    {"glue_point_id", nullptr, nullptr, OTHER, nullptr},
    {"code", nullptr, nullptr, OBJ, nullptr},
    {"code_section", nullptr, nullptr, OTHER, nullptr},
    {"code_section_table", nullptr, nullptr, OTHER, nullptr},
    {"dwin_param", nullptr, nullptr, NONE, nullptr},
    {"inst_code", nullptr, nullptr, OBJ, nullptr},
    {"define_code_section_table", nullptr, nullptr, OTHER, nullptr},
    {"code_section_table_list", nullptr, nullptr, NONE, nullptr},
    {"custom_menu", nullptr, nullptr, OTHER, nullptr},
    {"proc_table", nullptr, nullptr, OTHER, nullptr},
};

// Compares exactly, with regard to case, and gives the row number that also indexes the table.
int find_keyword(const char *keyword) {
    if (!keyword) return -1;
    for (int i = 0; i < KW_COUNT; i++)
        if (strcmp(load_desc_tbl[i].keyword, keyword) == 0) return i;
    return -1;
}

void install_record_loader(const char *keyword, RECORD_LOADER pre_loader, RECORD_LOADER post_loader,
                           RECORD_DISCARD discard) {
    int i = find_keyword(keyword);
    // An unknown keyword is passed over without a message, so a misspelt registration shows only
    // when its record is read.
    if (i < 0) return;
    // Both loaders are replaced even by null, so a second call must name each one that is to stay.
    // The discard function is replaced only when one is given.
    load_desc_tbl[i].pre_loader = pre_loader;
    load_desc_tbl[i].post_loader = post_loader;
    if (discard) load_desc_tbl[i].discard = discard;
}

void discard_record_value(int keyword, void *value) {
    // LOADER_NO_VALUE is not null but points at nothing, so it needs its own test before anything
    // is freed.
    if (!value || value == LOADER_NO_VALUE || keyword < 0 || keyword >= KW_COUNT) return;
    const LOAD_DESC &d = load_desc_tbl[keyword];
    switch (d.value_kind) {
    case RECORD_VALUE_OBJECT:
        // A discard function of the row takes precedence over the plain delete, which relies on
        // the value being a GRAPHIC_OBJECT_CORE.
        if (d.discard)
            d.discard(value);
        else
            delete static_cast<GRAPHIC_OBJECT_CORE *>(value);
        break;
    case RECORD_VALUE_TEXT:
        // The release must match the allocation: new[] for texts here, malloc for the screen block
        // below.
        delete[] static_cast<char *>(value);
        break;
    case RECORD_VALUE_BLOCK:
        free(value);
        break;
    default:
        // Reached for the kinds none and other. Without a discard function the value is left
        // alone, because its type is not known here; "user_palette" is such a row until one is
        // registered.
        if (d.discard) d.discard(value);
        break;
    }
}
