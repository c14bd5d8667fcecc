// The drawing built-ins: scripts paint into the current drawing target
// (a picture field, a code object) with the raster primitives.
#include "raster/box.h"
#include "raster/circle.h"
#include "raster/line.h"
#include "script/qel_frame.h"

using namespace QEL;

namespace {

// The operands as integers, checked from the first to the last; false at
// the first error token.
bool int_operands(int count, TOKEN *args, int *out) {
    for (int i = 0; i < count; i++) {
        if (args[i].is_error())
            return false;
        out[i] = args[i].get_int();
    }
    return true;
}

// The outline of a circle is built whole before it is drawn; radii beyond
// any screen would exhaust memory.
const int MAX_RADIUS = 65535;

bool radius_ok(int r) {
    if (r >= 0 && r <= MAX_RADIUS)
        return true;
    X_REPORT("radius %d is outside 0 to %d, nothing drawn\n", r, MAX_RADIUS);
    return false;
}

}   // namespace

TOKEN QEL_FRAME::draw_line(int count, TOKEN *args) {
    int v[5];
    if (!int_operands(count, args, v))
        return tok_error;
    ::draw_line(v[0], v[1], v[2], v[3], v[4]);
    return tok_void;
}

TOKEN QEL_FRAME::draw_box(int count, TOKEN *args) {
    int v[5];
    if (!int_operands(count, args, v))
        return tok_error;
    ::draw_box(v[0], v[1], v[2], v[3], v[4]);
    return tok_void;
}

TOKEN QEL_FRAME::draw_solid_box(int count, TOKEN *args) {
    int v[5];
    if (!int_operands(count, args, v))
        return tok_error;
    ::draw_solid_box(v[0], v[1], v[2], v[3], v[4]);
    return tok_void;
}

TOKEN QEL_FRAME::draw_circle(int count, TOKEN *args) {
    int v[4];
    if (!int_operands(count, args, v) || !radius_ok(v[2]))
        return tok_error;
    ::draw_circle(v[0], v[1], v[2], v[3], 1);
    return tok_void;
}

TOKEN QEL_FRAME::draw_solid_circle(int count, TOKEN *args) {
    int v[4];
    if (!int_operands(count, args, v) || !radius_ok(v[2]))
        return tok_error;
    ::draw_solid_circle(v[0], v[1], v[2], v[3]);
    return tok_void;
}

namespace QEL {

void register_drawing_builtins() {
    register_builtin("draw_line", &QEL_FRAME::draw_line, 5);
    register_builtin("draw_box", &QEL_FRAME::draw_box, 5);
    register_builtin("draw_circle", &QEL_FRAME::draw_circle, 4);
    register_builtin("draw_solid_box", &QEL_FRAME::draw_solid_box, 5);
    register_builtin("draw_solid_circle", &QEL_FRAME::draw_solid_circle, 4);
}

}   // namespace QEL
