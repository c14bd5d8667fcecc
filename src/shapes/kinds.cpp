// The kind table of the shapes with its two dispatch matrices, the object
// menus, pixel conversion and the hooks to the layers above.
#include "shapes/kinds.h"

#include <cmath>
#include <cstring>

#include "objects/glue_edit_object.h"
#include "objects/glue_object.h"
#include "objects/glue_point_list.h"
#include "objects/property.h"
#include "objects/read_object_list.h"
#include "raster/geometry.h"
#include "settings/err_log.h"
#include "toolkit/menu.h"

// Questions about a shape's kind are answered here from constant tables, and calls to other layers
// go through two global structs of function pointers. Kind lookups search the kind table by type,
// and the guard and cast checks stop the program on a mismatch. For a pair of shapes,
// connection_rule and touch_rule pick a row by the answering object and a column by the other one,
// and return a code for the caller to act on. The glue wrappers and drag offset functions test
// their pointer first, so they can be called before shape_hooks or shape_glue is filled.
SHAPE_HOOKS shape_hooks;
// Its entries start null, which the glue wrappers below turn into neutral answers.
SHAPE_GLUE shape_glue;

namespace {

// Rows are found by type, so their order matters only to shape_kind_at. A null last entry makes
// check_shape_type fall back to its general message. INST_CODE_OBJECT has its own tag and guards
// but shares the constructor messages of CODE_OBJECT.
const SHAPE_KIND kinds[] = {
    {GRAPHIC_OBJECT_LINE, LINE_OBJECT_TAG, "LINE_OBJECT", "invalid LINE_OBJECT\n", "Line Object Menu",
     "Line Object Valiation", "invalid call to line object contructor\n", "Line Edit Object Valiation",
     "invalid call to line edit object contructor\n", "graphic object is not line\n"},
    {GRAPHIC_OBJECT_CIRCLE, CIRCLE_OBJECT_TAG, "CIRCLE_OBJECT", "invalid CIRCLE_OBJECT\n", "Circle Object Menu",
     "Circle Object Valiation", "invalid call to circle object contructor\n", "Circle Edit Object Valiation",
     "invalid call to circle edit object contructor\n", "graphic object is not circle\n"},
    {GRAPHIC_OBJECT_ELIPSE, ELIPSE_OBJECT_TAG, "ELIPSE_OBJECT", "invalid ELIPSE_OBJECT\n", "Elipse Object Menu",
     "Elipse Object Valiation", "invalid call to elipse object contructor\n", "Elipse Edit Object Valiation",
     "invalid call to elipse edit object contructor\n", "graphic object is not elipse\n"},
    {GRAPHIC_OBJECT_CURVE, CURVE_OBJECT_TAG, "CURVE_OBJECT", "invalid CURVE_OBJECT\n", "Curve Object Menu",
     "Curve Object Valiation", "invalid call to curve object contructor\n", "Curve Edit Object Valiation",
     "invalid call to curve edit object contructor\n", "graphic object is not curve\n"},
    {GRAPHIC_OBJECT_RECTANGLE, RECTANGLE_OBJECT_TAG, "RECTANGLE_OBJECT", "invalid RECTANGLE_OBJECT\n",
     "Rectangle Object Menu", "Rectangle Object Valiation", "invalid call to rectangle object contructor\n",
     "Rectangle Edit Object Valiation", "invalid call to rectangle edit object contructor\n",
     "graphic object is not rectangle\n"},
    {GRAPHIC_OBJECT_GROUP, GROUP_OBJECT_TAG, "GROUP_OBJECT", "invalid GROUP_OBJECT\n", "Group Object Menu",
     "Group Object Valiation", "invalid call to group object contructor\n", "Group Edit Object Valiation",
     "invalid call to group edit object contructor\n", "graphic object is not group\n"},
    {GRAPHIC_OBJECT_TEXTBOX, TEXTBOX_OBJECT_TAG, "TEXTBOX_OBJECT", "invalid TEXTBOX_OBJECT\n",
     "Textbox Object Menu", "Textbox Object Valiation", "invalid call to textbox object contructor\n",
     "Textbox Edit Object Valiation", "invalid call to textbox edit object contructor\n", nullptr},
    {GRAPHIC_OBJECT_POLYGON, POLYGON_OBJECT_TAG, "POLYGON_OBJECT", "invalid POLYGON_OBJECT\n",
     "Polygon Object Menu", "Polygon Object Valiation", "invalid call to polygon object contructor\n",
     "Polygon Edit Object Valiation", "invalid call to polygon edit object contructor\n",
     "graphic object is not polygon\n"},
    {GRAPHIC_OBJECT_ARC, ARC_OBJECT_TAG, "ARC_OBJECT", "invalid ARC_OBJECT\n", "Arc Object Menu",
     "Arc Object Valiation", "invalid call to arc object contructor\n", "Arc Edit Object Valiation",
     "invalid call to arc edit object contructor\n", "graphic object is not arc\n"},
    {GRAPHIC_OBJECT_IMAGE, IMAGE_OBJECT_TAG, "IMAGE_OBJECT", "invalid IMAGE_OBJECT\n", "Image Object Menu",
     "Image Object Valiation", "invalid call to image object contructor\n", "Image Edit Object Valiation",
     "invalid call to image edit object contructor\n", "graphic object is not image\n"},
    {GRAPHIC_OBJECT_CODE, CODE_OBJECT_TAG, "CODE_OBJECT", "invalid CODE_OBJECT\n", "Code Object Menu",
     "Code Object Valiation", "invalid call to code object contructor\n", "Code Edit Object Valiation",
     "invalid call to code edit object contructor\n", nullptr},
    {GRAPHIC_OBJECT_INST_CODE, INST_CODE_OBJECT_TAG, "INST_CODE_OBJECT", "invalid INST_CODE_OBJECT\n",
     "Inst Code Object Menu", "Inst Code Object Valiation", "invalid call to code object contructor\n",
     "Inst Code Edit Object Valiation", "invalid call to code edit object contructor\n", nullptr},
};

// Column index of a type in the dispatch tables (-1: none).
int column_of(GRAPHIC_OBJECT_TYPE t) {
    // INST_CODE has no column of its own and is treated as CODE, so both give column 12.
    if (t == GRAPHIC_OBJECT_INST_CODE) t = GRAPHIC_OBJECT_CODE;
    for (int i = 0; i < 13; i++)
        if (dispatch_columns[i] == t) return i;
    return -1;
}

// One-letter names keep the matrix readable as a grid. They are undefined after it because the
// touch matrix reuses E, F and G with other meanings.
#define E CONNECT_ENDS
#define G CONNECT_GLUED_ENDS
#define W CONNECT_WHOLE
#define V CONNECT_NEVER
#define F CONNECT_FRAME
#define D CONNECT_DRAWN_FRAME
#define Q CONNECT_GLUED_FRAME
#define R CONNECT_REFUSED
#define N CONNECT_NONE
// Columns follow dispatch_columns. For a line, arc or curve that answers, a dragged polygon (7),
// image (9) or glue point (11) is refused, a glue object (10) goes by the glued ends, and the rest
// by the ends.
const SHAPE_CONNECTION ends_row[13] = {E, E, E, E, E, E, E, R, E, R, G, R, E};
// The matrix is not symmetric, so a changed cell does not settle the opposite pair: a circle
// refuses a dragged textbox, while a textbox answers a dragged circle with CONNECT_NONE.
const SHAPE_CONNECTION circle_row[13] = {W, W, W, V, W, N, R, R, W, R, W, R, R};
const SHAPE_CONNECTION elipse_row[13] = {V, W, W, V, R, N, R, R, W, R, W, R, R};
const SHAPE_CONNECTION rectangle_row[13] = {W, W, W, R, W, R, R, R, W, R, W, R, R};
const SHAPE_CONNECTION refused_row[13] = {R, R, R, R, R, R, R, R, R, R, R, R, R};
const SHAPE_CONNECTION text_row[13] = {N, F, F, N, N, N, N, N, F, N, Q, R, N};
// Differs from text_row only at line, curve and arc, where the drawn frame takes the place of the
// plain one.
const SHAPE_CONNECTION group_row[13] = {N, D, D, N, N, N, N, N, D, N, Q, R, N};
#undef E
#undef G
#undef W
#undef V
#undef F
#undef D
#undef Q
#undef R
#undef N

#define Z TOUCH_ZERO
#define E TOUCH_ENDS
#define T TOUCH_TEST
#define F TOUCH_FRAME_ENDS
#define G TOUCH_GLUED
const SHAPE_TOUCH t_ends_row[13] = {E, E, E, E, E, E, E, Z, E, Z, G, Z, E};
const SHAPE_TOUCH t_circle_row[13] = {T, E, E, Z, T, Z, Z, Z, E, Z, T, Z, Z};
// Curves and arcs get TOUCH_TEST here where a line gets TOUCH_ENDS; the circle and rectangle rows
// use TOUCH_ENDS for all three.
const SHAPE_TOUCH t_elipse_row[13] = {Z, E, T, Z, Z, Z, Z, Z, T, Z, T, Z, Z};
const SHAPE_TOUCH t_polygon_row[13] = {Z, E, E, Z, Z, Z, Z, Z, E, Z, Z, Z, Z};
const SHAPE_TOUCH t_rectangle_row[13] = {T, E, E, Z, T, Z, Z, Z, E, Z, T, Z, Z};
const SHAPE_TOUCH t_text_row[13] = {Z, F, F, Z, Z, Z, Z, Z, F, Z, G, Z, Z};
// Like the text row, except that a glue object gives TOUCH_ZERO instead of TOUCH_GLUED.
const SHAPE_TOUCH t_image_row[13] = {Z, F, F, Z, Z, Z, Z, Z, F, Z, Z, Z, Z};
#undef Z
#undef E
#undef T
#undef F
#undef G

// The null label ends the list and must stay last, since the array is handed out without a length.
// This is the one menu with "distribute glue points".
const SHAPE_MENU_OPTION line_menu[] = {
    {"edit object", MENU_EXEC_FUNC},     {"select object", MENU_EXEC_FUNC},
    {"change colour", MENU_EXEC_FLOAT_FUNC}, {"properties", MENU_EXEC_FLOAT_FUNC},
    {"level", MENU_EXEC_FLOAT_FUNC},     {"category", MENU_EXEC_POSITIONAL_FUNC},
    {"add to group", MENU_EXEC_POSITIONAL_FUNC}, {"gather", MENU_EXEC_POSITIONAL_FUNC},
    {"distribute glue points", MENU_EXEC_POSITIONAL_FUNC}, {"delete object", MENU_EXEC_FUNC},
    {nullptr, MENU_EXEC_FUNC}};
const SHAPE_MENU_OPTION closed_menu[] = {
    {"edit object", MENU_EXEC_FUNC},     {"select object", MENU_EXEC_FUNC},
    {"change colour", MENU_EXEC_FLOAT_FUNC}, {"properties", MENU_EXEC_FLOAT_FUNC},
    {"level", MENU_EXEC_FLOAT_FUNC},     {"category", MENU_EXEC_POSITIONAL_FUNC},
    {"add to group", MENU_EXEC_POSITIONAL_FUNC}, {"gather", MENU_EXEC_POSITIONAL_FUNC},
    {"delete object", MENU_EXEC_FUNC},   {nullptr, MENU_EXEC_FUNC}};
// Adds "N side" as the second option and has no "gather", so option positions differ from those of
// the other two menus.
const SHAPE_MENU_OPTION polygon_menu[] = {
    {"edit object", MENU_EXEC_FUNC},     {"N side", MENU_EXEC_FLOAT_FUNC},
    {"select object", MENU_EXEC_FUNC},   {"change colour", MENU_EXEC_FLOAT_FUNC},
    {"properties", MENU_EXEC_FLOAT_FUNC}, {"level", MENU_EXEC_FLOAT_FUNC},
    {"category", MENU_EXEC_POSITIONAL_FUNC}, {"add to group", MENU_EXEC_POSITIONAL_FUNC},
    {"delete object", MENU_EXEC_FUNC},   {nullptr, MENU_EXEC_FUNC}};

}  // namespace

// This order gives every row of both matrices its meaning. Moving or adding a type here means
// changing all the rows and the count of 13 with it.
const GRAPHIC_OBJECT_TYPE dispatch_columns[13] = {
    GRAPHIC_OBJECT_CIRCLE, GRAPHIC_OBJECT_LINE,  GRAPHIC_OBJECT_CURVE, GRAPHIC_OBJECT_ELIPSE, GRAPHIC_OBJECT_RECTANGLE,
    GRAPHIC_OBJECT_GROUP,  GRAPHIC_OBJECT_TEXTBOX, GRAPHIC_OBJECT_POLYGON, GRAPHIC_OBJECT_ARC, GRAPHIC_OBJECT_IMAGE,
    GRAPHIC_OBJECT_GLUE,   GRAPHIC_OBJECT_GLUEPOINT, GRAPHIC_OBJECT_CODE};

const SHAPE_KIND *shape_kind(GRAPHIC_OBJECT_TYPE type) {
    for (const SHAPE_KIND &k : kinds)
        if (k.type == type) return &k;
    return nullptr;
}
int shape_kind_count() { return (int)(sizeof kinds / sizeof kinds[0]); }
// An index outside the table gives null, so a caller can walk upwards from 0 until null.
const SHAPE_KIND *shape_kind_at(int i) { return i >= 0 && i < shape_kind_count() ? &kinds[i] : nullptr; }

void check_shape_guard(const char *given, const char *expected, const char *message) {
    // The constructors are passed the guard itself: its address settles it.
    if (given != expected && (!given || strcmp(given, expected) != 0)) X_FATAL("%s", message);
}

void check_shape_type(GRAPHIC_OBJECT_CORE *o, GRAPHIC_OBJECT_TYPE type) {
    // The table is searched only after a mismatch, so the usual call costs one comparison.
    if (o->get_type() != type) {
        const SHAPE_KIND *k = shape_kind(type);
        X_FATAL("%s", k && k->not_kind_message ? k->not_kind_message : "graphic object of wrong kind\n");
    }
}

void *check_shape_kind(GRAPHIC_OBJECT_CORE *o, GRAPHIC_OBJECT_TYPE type, uint32_t tag_found) {
    const SHAPE_KIND *k = shape_kind(type);
    // Validity comes first because get_type may only be called on a real core.
    if (!o || GRAPHIC_OBJECT_CORE::validate_core_pointer(o)) X_FATAL("invalid GRAPHIC_OBJECT_CORE\n");
    // The type must be one with a row in the kind table, since k is used without a test. Type and
    // tag must both agree, so an object that reports the right type but carries another tag is
    // still stopped.
    if (o->get_type() != type || tag_found != k->tag) X_FATAL("%s", k->cast_message);
    return o;
}

SHAPE_CONNECTION connection_rule(GRAPHIC_OBJECT_TYPE answering, GRAPHIC_OBJECT_TYPE dragged) {
    int c = column_of(dragged);
    // A type without a column is refused here, before c could index a row with -1.
    if (c < 0) return CONNECT_REFUSED;
    switch (answering) {
    case GRAPHIC_OBJECT_LINE:
    case GRAPHIC_OBJECT_ARC:
    case GRAPHIC_OBJECT_CURVE: return ends_row[c];
    case GRAPHIC_OBJECT_CIRCLE: return circle_row[c];
    case GRAPHIC_OBJECT_ELIPSE: return elipse_row[c];
    case GRAPHIC_OBJECT_RECTANGLE: return rectangle_row[c];
    case GRAPHIC_OBJECT_TEXTBOX:
    case GRAPHIC_OBJECT_CODE:
    case GRAPHIC_OBJECT_INST_CODE: return text_row[c];
    case GRAPHIC_OBJECT_GROUP: return group_row[c];
    // A polygon or an image that answers ends up here, and so do glue objects: they refuse every
    // dragged type.
    default: return refused_row[c];
    }
}

// The first argument selects the row and the second the column, and swapping them can change the
// answer. An elipse touched by an arc reads t_elipse_row[8], TOUCH_TEST; an arc touched by an
// elipse reads t_ends_row[3], TOUCH_ENDS.
SHAPE_TOUCH touch_rule(GRAPHIC_OBJECT_TYPE b, GRAPHIC_OBJECT_TYPE a) {
    int c = column_of(a);
    if (c < 0) return TOUCH_ZERO;
    switch (b) {
    case GRAPHIC_OBJECT_LINE:
    case GRAPHIC_OBJECT_ARC:
    case GRAPHIC_OBJECT_CURVE: return t_ends_row[c];
    case GRAPHIC_OBJECT_CIRCLE: return t_circle_row[c];
    case GRAPHIC_OBJECT_ELIPSE: return t_elipse_row[c];
    case GRAPHIC_OBJECT_POLYGON: return t_polygon_row[c];
    case GRAPHIC_OBJECT_RECTANGLE: return t_rectangle_row[c];
    case GRAPHIC_OBJECT_TEXTBOX:
    case GRAPHIC_OBJECT_CODE:
    case GRAPHIC_OBJECT_INST_CODE:
    // Groups share the text row here, although connection_rule gives them a row of their own.
    case GRAPHIC_OBJECT_GROUP: return t_text_row[c];
    case GRAPHIC_OBJECT_IMAGE: return t_image_row[c];
    default: return TOUCH_ZERO;
    }
}

void report_invalid_connection(const char *signature) {
    // A flag supplied through the hooks replaces the default one. It is looked up on each call, so
    // a change takes effect at once.
    int *flag = shape_hooks.show_invalid_connections ? shape_hooks.show_invalid_connections : &show_invalid_connections_flg;
    if (*flag)
        x_report_error(signature, 0, __FILE__, "invalid connection\n");
}

GRAPHIC_OBJECT_CORE *as_core(const void *p) { return get_graphic_object_core(const_cast<void *>(p)); }

// The test is on the float, not on v: 1e39 is a finite double but becomes infinity as a float, and
// is reported with its double value. Only the first error of a read is recorded; once one is set,
// the value is returned unchanged, even if it is not finite.
float checked_document_value_slow(READ_OBJECT_LIST *r, double v) {
    float f = (float)v;
    if (!r->param_error() && !std::isfinite(f)) {
        r->set_param_error("'%s' value %g is not a finite number\n", r->record_name(), v);
        return 0;
    }
    return f;
}

int wide_distance_result(wide_t d2, int limit) {
    // A limit of 0 or less can hold no distance. Stopping here also matters because squaring would
    // make a negative limit look positive.
    if (limit <= 0) return -1;
    wide_t l2 = (wide_t)limit * limit;
    // The limit itself is excluded: with a limit of 10, a d2 of 99 gives 9 and 100 gives -1. The
    // comparison is made in wide_t, before anything is narrowed, so a huge d2 cannot wrap into a
    // small distance.
    if (d2 < 0 || d2 >= l2) return -1;
    // The root is below limit here, so it fits an int.
    return (int)isqrt((unsigned long)d2);
}

void note_missing_hook(const char *what) { X_REPORT("%s is not available in this version\n", what); }

int shape_edit_xbase() { return shape_hooks.edit_xbase ? shape_hooks.edit_xbase() : 0; }
int shape_edit_ybase() { return shape_hooks.edit_ybase ? shape_hooks.edit_ybase() : 0; }

// Glue point wrappers: an object without glue services has none.
int glue_find(GRAPHIC_OBJECT_CORE *o, int x, int y, int start) {
    // The "none" answer is -1, because 0 is a valid index.
    return shape_glue.find_glue_point ? shape_glue.find_glue_point(o, x, y, start) : -1;
}
int glue_count(GRAPHIC_OBJECT_CORE *o) { return shape_glue.count ? shape_glue.count(o) : 0; }
GLUE_OBJECT *glue_get(GRAPHIC_OBJECT_CORE *o, int i) { return shape_glue.get ? shape_glue.get(o, i) : nullptr; }
int glue_nearest_distance(GRAPHIC_OBJECT_CORE *o, int x, int y, int bound) {
    // Here -1 means that no glue point is near, as distinct from a distance of 0.
    return shape_glue.nearest_distance ? shape_glue.nearest_distance(o, x, y, bound) : -1;
}
void glue_draw(GRAPHIC_OBJECT_CORE *o, int c) {
    if (shape_glue.draw) shape_glue.draw(o, c);
}
void glue_erase(GRAPHIC_OBJECT_CORE *o, int c) {
    if (shape_glue.erase) shape_glue.erase(o, c);
}
void glue_scale(GRAPHIC_OBJECT_CORE *o) {
    if (shape_glue.scale) shape_glue.scale(o);
}
void glue_set_ddev(GRAPHIC_OBJECT_CORE *o, DDEV *d) {
    if (shape_glue.set_ddev) shape_glue.set_ddev(o, d);
}
void glue_transform(GRAPHIC_OBJECT_CORE *o, T_MATRIX *m) {
    if (shape_glue.transform) shape_glue.transform(o, m);
}
void glue_transform_between_groups(GRAPHIC_OBJECT_CORE *o, DDEV *from, DDEV *to) {
    if (shape_glue.transform_between_groups) shape_glue.transform_between_groups(o, from, to);
}
void glue_save(GRAPHIC_OBJECT_CORE *o, WRITE_OBJECT_LIST *w) {
    if (shape_glue.save) shape_glue.save(o, w);
}
// A host places its glue points by one parameter (line, curve, arc) or two
// (rectangle, circle, ellipse, polygon, and the frames of groups and images):
// a glue point read with fewer than its host needs fails the read.
GLUE_POINT_LIST *glue_optional_param(READ_OBJECT_LIST *r, int needed) {
    GLUE_POINT_LIST *l = shape_glue.optional_param ? shape_glue.optional_param(r) : nullptr;
    // No list, or no glue service, gives null without setting an error here. Callers that must
    // tell this from a failed read have to look at the reader's param_error.
    if (!l)
        return nullptr;
    for (int i = 0; i < l->get_len(); i++) {
        GLUE_OBJECT *g = l->get(i);
        // The first parameter is required whatever needed says, the second only when needed is
        // above 1. Null entries in the list are passed over.
        if (g && (!g->is_param1_valid() || (needed > 1 && !g->is_param2_valid()))) {
            r->set_param_error("glue point %d of the list has fewer than the %d parameters its host needs\n", i + 1,
                               needed);
            // The rejected list is deleted here, so the caller gets null and has nothing to
            // release. The loop must end at once, as l is no longer usable.
            glue_delete_list(l);
            return nullptr;
        }
    }
    return l;
}
void glue_delete_list(GLUE_POINT_LIST *l) {
    if (l && shape_glue.delete_list) shape_glue.delete_list(l);
}
void glue_fix_all_params(GRAPHIC_OBJECT_CORE *o) {
    if (shape_glue.fix_all_params) shape_glue.fix_all_params(o);
}
GRAPHIC_OBJECT_CORE *glue_core(GLUE_OBJECT *g) {
    if (!g) return nullptr;
    if (shape_glue.core) return shape_glue.core(g);
    return as_core(g);
}

// The edit list receives the grabbed glue point first and then the others in index order: with 4
// points and grabbed at 2 the order is 2, 0, 1, 3. A grabbed index outside the range, such as -1,
// makes all of them stationary.
void add_slide_glue_edit_objects(GRAPHIC_OBJECT_CORE *host, EDIT_OBJECT *owner, int grabbed, int x, int y) {
    int n = glue_count(host);
    // The list is the one owner hands out, so for an edit that forwards to a wrapped object the
    // entries land in the wrapped object's list.
    EDIT_OBJECT_LIST *l = owner->get_edit_object_list();
    if (grabbed >= 0 && grabbed < n)
        l->append(new GLUE_EDIT_OBJECT_MCSRconf(glue_edit_object_guard, glue_get(host, grabbed), owner, x, y));
    for (int i = 0; i < n; i++)
        if (i != grabbed) l->append(new GLUE_EDIT_OBJECT_SCSR(glue_edit_object_guard, glue_get(host, i), x, y));
}

const SHAPE_MENU_OPTION *shape_menu_options(GRAPHIC_OBJECT_TYPE type) {
    switch (type) {
    case GRAPHIC_OBJECT_LINE:
    case GRAPHIC_OBJECT_ARC:
    case GRAPHIC_OBJECT_CURVE: return line_menu;
    case GRAPHIC_OBJECT_CIRCLE:
    case GRAPHIC_OBJECT_ELIPSE:
    case GRAPHIC_OBJECT_RECTANGLE:
    case GRAPHIC_OBJECT_TEXTBOX: return closed_menu;
    case GRAPHIC_OBJECT_POLYGON: return polygon_menu;
    // Groups, images and both code kinds have no menu here, so callers must be ready for null.
    default: return nullptr;
    }
}
