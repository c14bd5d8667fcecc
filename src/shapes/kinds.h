// What every shape kind shares: tags, guards and messages of the kinds,
// the checking casts, pixel conversion, the object menus, the two dispatch
// tables, and the hooks through which the shapes reach the drawing window,
// the group operations, the glue points and the kinds built later.
#ifndef VELM_SHAPES_KINDS_H
#define VELM_SHAPES_KINDS_H

#include <cmath>
#include <cstdint>

#include "objects/edit_object.h"
#include "objects/glue_point_id.h"
#include "objects/object_core.h"

class CONTROL_FRAME;

// Kind tags, written last by every constructor and compared by the casts.
enum : uint32_t {
    LINE_OBJECT_TAG = 0x12567abcu,
    CIRCLE_OBJECT_TAG = 0x12456abcu,
    ELIPSE_OBJECT_TAG = 0x12789abcu,
    CURVE_OBJECT_TAG = 0x12678abcu,
    RECTANGLE_OBJECT_TAG = 0x1289aabcu,
    GROUP_OBJECT_TAG = 0x129ababcu,
    TEXTBOX_OBJECT_TAG = 0x12abcabcu,
    POLYGON_OBJECT_TAG = 0x12bcdabcu,
    ARC_OBJECT_TAG = 0x12cdabcdu,
    IMAGE_OBJECT_TAG = 0x12defabcu,
    CODE_OBJECT_TAG = 0x12abdabcu,
    INST_CODE_OBJECT_TAG = 0x12bdeabcu,
};

// One row of the kind table.
struct SHAPE_KIND {
    GRAPHIC_OBJECT_TYPE type;
    uint32_t tag;
    const char *class_name;
    const char *cast_message;   // "invalid LINE_OBJECT\n"
    const char *menu_title;     // "Line Object Menu"
    const char *object_guard;   // "Line Object Valiation"
    const char *object_message;
    const char *edit_guard;
    const char *edit_message;
    const char *not_kind_message;  // "graphic object is not line\n" (null: no check)
};
// The row of a type (null for glue objects and unknown numbers).
const SHAPE_KIND *shape_kind(GRAPHIC_OBJECT_TYPE type);
int shape_kind_count();
const SHAPE_KIND *shape_kind_at(int i);

// A constructor's guard: stops the program with the family's message on
// any other text.
void check_shape_guard(const char *given, const char *expected, const char *message);
// A drawing routine's type check ("graphic object is not ...", fatal).
void check_shape_type(GRAPHIC_OBJECT_CORE *o, GRAPHIC_OBJECT_TYPE type);
// The checking cast: the core's validity, the type and the kind tag at
// tag_of(o); fatal with "invalid GRAPHIC_OBJECT_CORE\n" or the kind's
// message.
void *check_shape_kind(GRAPHIC_OBJECT_CORE *o, GRAPHIC_OBJECT_TYPE type, uint32_t tag_found);

// The frame's scale and origin, safe for an object without a frame or a
// frame of scale 0 (scale 1 then, so nothing divides by zero).
// Inline: every draw of every object asks for them.
inline int frame_scale(const DDEV *d) { return d && d->scale > 0 ? d->scale : 1; }
inline int frame_x_origin(const DDEV *d) { return d ? d->x_origin : 0; }
inline int frame_y_origin(const DDEV *d) { return d ? d->y_origin : 0; }
// A document value as a pixel: the whole part of v * scale + 0.5, held
// within +-2^30 (a value that is not a number gives 0), so that sums and
// differences of pixels stay inside 32 bits.
constexpr int32_t PIXEL_LIMIT = 1 << 30;
inline int32_t saturate_pixel(double r) {
    if (std::isnan(r)) return 0;
    if (r >= (double)PIXEL_LIMIT) return PIXEL_LIMIT;
    if (r <= -(double)PIXEL_LIMIT) return -PIXEL_LIMIT;
    return (int32_t)r;  // truncation toward zero
}
inline int32_t to_pixel(double v, int scale) { return saturate_pixel(v * scale + 0.5); }
// The same without the 0.5 (the polygon's document constructor).
inline int32_t to_pixel_down(double v, int scale) { return saturate_pixel(v * scale); }
// The whole part of v toward zero as a 64-bit value, held within 2^62
// (NaN gives 0): for offsets a pixel is then made of with clamp_pixel.
inline int64_t whole_offset(double v) {
    if (std::isnan(v)) return 0;
    const double bound = 4611686018427387904.0;
    return (int64_t)(v > bound ? bound : v < -bound ? -bound : v);
}
inline int32_t clamp_pixel(int64_t v) {
    if (v > PIXEL_LIMIT) return PIXEL_LIMIT;
    if (v < -PIXEL_LIMIT) return -PIXEL_LIMIT;
    return (int32_t)v;
}
// A document value read from a file: finite as a float, else the read
// fails (reported).  Returns the value as a float.  A drawing reads one
// for each coordinate, so the usual finite value is taken here.
float checked_document_value_slow(READ_OBJECT_LIST *r, double v);
inline float checked_document_value(READ_OBJECT_LIST *r, double v) {
    float f = (float)v;
    if (std::isfinite(f)) return f;
    return checked_document_value_slow(r, v);
}

// The squared length of an offset between two 32-bit pixels, held at the
// largest 64-bit value: offsets across the whole int range square past it.
inline uint64_t squared_offset(int64_t dx, int64_t dy) {
    uint64_t ux = dx < 0 ? 0 - (uint64_t)dx : (uint64_t)dx, uy = dy < 0 ? 0 - (uint64_t)dy : (uint64_t)dy;
    if (ux > 0xffffffffu || uy > 0xffffffffu) return UINT64_MAX;
    uint64_t sx = ux * ux, sy = uy * uy;
    return sx > UINT64_MAX - sy ? UINT64_MAX : sx + sy;
}

// Squared distance and integer square root helpers on 64-bit pixels.
typedef __int128 wide_t;
int wide_distance_result(wide_t d2, int limit);  // isqrt(d2) when d2 < limit^2, else -1

// Object menus.
enum SHAPE_MENU_OPTION_KIND { MENU_EXEC_FUNC, MENU_EXEC_FLOAT_FUNC, MENU_EXEC_POSITIONAL_FUNC };
struct SHAPE_MENU_OPTION {
    const char *label;
    SHAPE_MENU_OPTION_KIND kind;
};
// The options of a kind's menu, in order, ended by a null label.
const SHAPE_MENU_OPTION *shape_menu_options(GRAPHIC_OBJECT_TYPE type);
// Builds the menu of a kind and binds each option to the object.
MENU_OPT *build_shape_menu(GRAPHIC_OBJECT_CORE *o);

// The two dispatch tables over the kinds (rows: the answering object,
// columns: the dragged or touching one).
enum SHAPE_CONNECTION {
    CONNECT_NONE, CONNECT_ENDS, CONNECT_GLUED_ENDS, CONNECT_WHOLE, CONNECT_NEVER, CONNECT_FRAME,
    CONNECT_DRAWN_FRAME, CONNECT_GLUED_FRAME, CONNECT_REFUSED
};
enum SHAPE_TOUCH { TOUCH_ZERO, TOUCH_ENDS, TOUCH_TEST, TOUCH_FRAME_ENDS, TOUCH_GLUED };
// The columns in table order: circle, line, curve, elipse, rectangle,
// group, textbox, polygon, arc, image, glue, gluepoint, code.
extern const GRAPHIC_OBJECT_TYPE dispatch_columns[13];
SHAPE_CONNECTION connection_rule(GRAPHIC_OBJECT_TYPE answering, GRAPHIC_OBJECT_TYPE dragged);
SHAPE_TOUCH touch_rule(GRAPHIC_OBJECT_TYPE b, GRAPHIC_OBJECT_TYPE a);

// A refused connection: reported only while the flag is set.
void report_invalid_connection(const char *signature);
#define SHAPE_REFUSED_CONNECTION() report_invalid_connection(__PRETTY_FUNCTION__)

// The later kinds are incomplete types here: their pointers reach the
// shapes through the core (checked), their contact tests through hooks.
GRAPHIC_OBJECT_CORE *as_core(const void *kind_object);

// What the shapes need from the layers built above them or beside them.
// Each null entry is noted in the error log where it is needed and does
// the least (nothing, 0, or "not near").
struct SHAPE_HOOKS {
    // The drawing window's object list (GPH_OBJ).
    int (*object_count)(GPH_OBJ *) = nullptr;
    GRAPHIC_OBJECT_CORE *(*object_at)(GPH_OBJ *, int) = nullptr;
    void (*build_next_object_list)(GPH_OBJ *, EDIT_OBJECT_CONTEXT *, int x, int y) = nullptr;
    // The window's drag offsets while a drag goes on (null: 0).
    int (*edit_xbase)() = nullptr;
    int (*edit_ybase)() = nullptr;
    // The window: "edit object", and the N-side dialog's redraw.
    void (*install_dwin_edit_obj)(GRAPHIC_OBJECT_CORE *) = nullptr;
    void (*erase_all_dwin_objects_safe)(DWIN *) = nullptr;
    void (*draw_all_dwin_objects_safe)(DWIN *) = nullptr;
    void (*set_window_dirty)(DWIN *) = nullptr;
    // The window's object list of a frame, and editing it: object i taken
    // out (the gap closed, ids renumbered), appended (its index), inserted
    // at i, deleted at i; the group under a point other than `excluded`
    // (negative: none or no single one).
    GPH_OBJ *(*window_list)(DDEV *) = nullptr;
    GRAPHIC_OBJECT_CORE *(*take_object)(GPH_OBJ *, int i) = nullptr;
    int (*append_object)(GPH_OBJ *, GRAPHIC_OBJECT_CORE *) = nullptr;
    void (*insert_object)(GPH_OBJ *, GRAPHIC_OBJECT_CORE *, int i) = nullptr;
    void (*delete_object)(GPH_OBJ *, int i) = nullptr;
    int (*find_bounding_group)(GPH_OBJ *, int x, int y, GRAPHIC_OBJECT_CORE *excluded) = nullptr;
    // Ends what the window keeps pointing at inside an object (a typing
    // box's keyboard, an image's focus) before the object leaves the list.
    void (*end_window_links)(GRAPHIC_OBJECT_CORE *) = nullptr;
    // The window's focus image (the one image whose grid zone is up), and
    // the highest place of the window's own layers in the zone stack (0:
    // none), under which a rebuilt grid zone must not fall.
    IMAGE_OBJECT *(*get_focus_image)(DWIN *) = nullptr;
    void (*set_focus_image)(DWIN *, IMAGE_OBJECT *) = nullptr;
    int (*window_layer_top)(DWIN *) = nullptr;
    // A drawing window of its own on a group's members (the copy given in
    // member units, w x h pixels); null when none can be opened.
    DWIN *(*open_group_window)(GROUP_OBJECT *, OBJECT_LIST *copy, int w, int h) = nullptr;
    // Gives a window the frame focus.
    void (*raise_window)(DWIN *) = nullptr;
    // Clears the context of a window a group opened, so it never calls back.
    void (*clear_window_context)(DWIN *) = nullptr;
    // Contact tests of the kinds built later, called with the dragged
    // object: its test_rectangle against a rectangle, and the end test of
    // a curve or arc (ends) against another object.
    int (*test_rectangle)(GRAPHIC_OBJECT_CORE *dragged, RECTANGLE_OBJECT *r) = nullptr;
    int (*ends_touch)(GRAPHIC_OBJECT_CORE *ends, GRAPHIC_OBJECT_CORE *other) = nullptr;
    // Command-line flag j (the object model's flag unless replaced).
    int *show_invalid_connections = nullptr;
};
extern SHAPE_HOOKS shape_hooks;
int shape_edit_xbase();
int shape_edit_ybase();
// Notes a missing hook once per place.
void note_missing_hook(const char *what);

// The glue points of the shapes, through a small interface: each entry is
// the glue point operation of the object core or of GLUE_OBJECT that the
// shapes call.  Null: the object has no glue points (find gives -1,
// drawing and placing do nothing, a record's glue point list is refused).
struct SHAPE_GLUE {
    int (*find_glue_point)(GRAPHIC_OBJECT_CORE *, int x, int y, int start) = nullptr;
    int (*find_glue_object)(GRAPHIC_OBJECT_CORE *, GLUE_OBJECT *) = nullptr;
    int (*nearest_distance)(GRAPHIC_OBJECT_CORE *, int x, int y, int bound) = nullptr;
    int (*count)(GRAPHIC_OBJECT_CORE *) = nullptr;
    GLUE_OBJECT *(*get)(GRAPHIC_OBJECT_CORE *, int i) = nullptr;
    void (*draw)(GRAPHIC_OBJECT_CORE *, int colour) = nullptr;
    void (*erase)(GRAPHIC_OBJECT_CORE *, int colour) = nullptr;
    void (*scale)(GRAPHIC_OBJECT_CORE *) = nullptr;
    void (*set_ddev)(GRAPHIC_OBJECT_CORE *, DDEV *) = nullptr;
    void (*transform)(GRAPHIC_OBJECT_CORE *, T_MATRIX *) = nullptr;
    void (*transform_between_groups)(GRAPHIC_OBJECT_CORE *, DDEV *, DDEV *) = nullptr;
    void (*save)(GRAPHIC_OBJECT_CORE *, WRITE_OBJECT_LIST *) = nullptr;
    GLUE_POINT_LIST *(*optional_param)(READ_OBJECT_LIST *) = nullptr;
    void (*delete_list)(GLUE_POINT_LIST *) = nullptr;
    void (*fix_line)(GRAPHIC_OBJECT_CORE *, float, float, float, float) = nullptr;
    void (*fix_rectangle)(GRAPHIC_OBJECT_CORE *, float, float, float, float) = nullptr;
    void (*fix_polygon)(GRAPHIC_OBJECT_CORE *, float, float, float) = nullptr;
    void (*fix_all_params)(GRAPHIC_OBJECT_CORE *) = nullptr;
    void (*attach)(GRAPHIC_OBJECT_CORE *, GLUE_OBJECT *) = nullptr;  // the core's attach_glue_point
    // GLUE_OBJECT's own operations.
    GRAPHIC_OBJECT_CORE *(*core)(GLUE_OBJECT *) = nullptr;
    GLUE_POINT_ID (*id)(GLUE_OBJECT *) = nullptr;
    float (*sx1)(GLUE_OBJECT *) = nullptr;
    float (*sy1)(GLUE_OBJECT *) = nullptr;
    void (*set_param1)(GLUE_OBJECT *, float) = nullptr;
    void (*set_param2)(GLUE_OBJECT *, float) = nullptr;
    void (*fix_to_line)(GLUE_OBJECT *, float, float, float, float) = nullptr;
    void (*fix_to_rectangle)(GLUE_OBJECT *, float, float, float, float) = nullptr;
    void (*fix_to_polygon)(GLUE_OBJECT *, float, float, float) = nullptr;
    int (*test_rectangle)(GLUE_OBJECT *, RECTANGLE_OBJECT *) = nullptr;
};
extern SHAPE_GLUE shape_glue;

// Convenience wrappers on shape_glue with the null behaviour.
int glue_find(GRAPHIC_OBJECT_CORE *o, int x, int y, int start);
int glue_count(GRAPHIC_OBJECT_CORE *o);
GLUE_OBJECT *glue_get(GRAPHIC_OBJECT_CORE *o, int i);
int glue_nearest_distance(GRAPHIC_OBJECT_CORE *o, int x, int y, int bound);
void glue_draw(GRAPHIC_OBJECT_CORE *o, int colour);
void glue_erase(GRAPHIC_OBJECT_CORE *o, int colour);
void glue_scale(GRAPHIC_OBJECT_CORE *o);
void glue_set_ddev(GRAPHIC_OBJECT_CORE *o, DDEV *d);
void glue_transform(GRAPHIC_OBJECT_CORE *o, T_MATRIX *m);
void glue_transform_between_groups(GRAPHIC_OBJECT_CORE *o, DDEV *from, DDEV *to);
void glue_save(GRAPHIC_OBJECT_CORE *o, WRITE_OBJECT_LIST *w);
GLUE_POINT_LIST *glue_optional_param(READ_OBJECT_LIST *r, int needed);
void glue_delete_list(GLUE_POINT_LIST *l);
void glue_fix_all_params(GRAPHIC_OBJECT_CORE *o);
GRAPHIC_OBJECT_CORE *glue_core(GLUE_OBJECT *g);
// Adds make(g), a glue edit object, for each glue point g of host to
// owner's list, so that the glue points travel with the host.
template <class F> void add_glue_edit_objects(GRAPHIC_OBJECT_CORE *host, EDIT_OBJECT *owner, F make) {
    int n = glue_count(host);
    for (int i = 0; i < n; i++)
        if (GLUE_OBJECT *g = glue_get(host, i)) owner->get_edit_object_list()->append(make(g));
}
// The glue edit objects of a glue-point slide: the grabbed one confined
// to owner first, every other one stationary.
void add_slide_glue_edit_objects(GRAPHIC_OBJECT_CORE *host, EDIT_OBJECT *owner, int grabbed, int x, int y);
// Fills shape_glue from the object core and the glue objects.
void install_shape_glue();

// The record loaders of the kinds built here, and the hooks of the kinds'
// contact tests that are not installed yet.
void install_shape_loaders();
// The contact test of a dragged kind built after the rectangle, that
// install_shape_loaders makes shape_hooks.test_rectangle: the circle's,
// the arc's or the curve's own test_rectangle.
int dragged_touches_rectangle(GRAPHIC_OBJECT_CORE *dragged, RECTANGLE_OBJECT *r);

#endif

// The double-dispatch overloads every kind declares.
#define VELM_SHAPE_DISPATCH_DECLS                                                                                      \
    void connect_from(CIRCLE_OBJECT *, EDIT_OBJECT_CONTEXT *, int x, int y) override;                                 \
    void connect_from(LINE_OBJECT *, EDIT_OBJECT_CONTEXT *, int x, int y) override;                                   \
    void connect_from(CURVE_OBJECT *, EDIT_OBJECT_CONTEXT *, int x, int y) override;                                  \
    void connect_from(ELIPSE_OBJECT *, EDIT_OBJECT_CONTEXT *, int x, int y) override;                                 \
    void connect_from(RECTANGLE_OBJECT *, EDIT_OBJECT_CONTEXT *, int x, int y) override;                              \
    void connect_from(GROUP_OBJECT *, EDIT_OBJECT_CONTEXT *, int x, int y) override;                                  \
    void connect_from(TEXTBOX_OBJECT *, EDIT_OBJECT_CONTEXT *, int x, int y) override;                                \
    void connect_from(POLYGON_OBJECT *, EDIT_OBJECT_CONTEXT *, int x, int y) override;                                \
    void connect_from(ARC_OBJECT *, EDIT_OBJECT_CONTEXT *, int x, int y) override;                                    \
    void connect_from(IMAGE_OBJECT *, EDIT_OBJECT_CONTEXT *, int x, int y) override;                                  \
    void connect_from(GLUE_OBJECT *, EDIT_OBJECT_CONTEXT *, int x, int y) override;                                   \
    void connect_from(GLUEPOINT_OBJECT *, EDIT_OBJECT_CONTEXT *, int x, int y) override;                              \
    void connect_from(CODE_OBJECT *, EDIT_OBJECT_CONTEXT *, int x, int y) override;                                   \
    int is_touched_by(GRAPHIC_OBJECT_CORE *other) override;                                                           \
    int is_touched_by(CIRCLE_OBJECT *) override;                                                                      \
    int is_touched_by(LINE_OBJECT *) override;                                                                        \
    int is_touched_by(CURVE_OBJECT *) override;                                                                       \
    int is_touched_by(ELIPSE_OBJECT *) override;                                                                      \
    int is_touched_by(RECTANGLE_OBJECT *) override;                                                                   \
    int is_touched_by(GROUP_OBJECT *) override;                                                                       \
    int is_touched_by(TEXTBOX_OBJECT *) override;                                                                     \
    int is_touched_by(POLYGON_OBJECT *) override;                                                                     \
    int is_touched_by(ARC_OBJECT *) override;                                                                         \
    int is_touched_by(IMAGE_OBJECT *) override;                                                                       \
    int is_touched_by(GLUE_OBJECT *) override;                                                                        \
    int is_touched_by(GLUEPOINT_OBJECT *) override;                                                                   \
    int is_touched_by(CODE_OBJECT *) override;
