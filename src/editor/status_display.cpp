/*
 * Takes values and texts that other code reports, keeps them in a linked list of fields and paints
 * them into a bordered frame. A report that brings something new marks its field and, if the field
 * is enabled, the frame; it draws nothing itself. The frame's refresh counts clock ticks and, when
 * its wait is over, do_refresh_now draws the marked fields into the uncovered parts of the frame.
 * The global field pointers are null until init_main_status_display has built the fields, and the
 * destructor of the main frame clears them again.
 */
#include "editor/status_display.h"

#include <cstdarg>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "raster/block.h"
#include "raster/clip.h"
#include "raster/font.h"
#include "settings/db.h"
#include "settings/ticks.h"
#include "toolkit/picture_field.h"

STATUS_DISPLAY_FRAME *main_status_display = nullptr;
STATUS_DISPLAY *dwin_coord_status, *dwin_mode_status, *arc_angle_status, *arc_t0_status, *arc_t1_status,
    *arc_t2_status, *v_xy_status, *font_id_status, *ndc_xy_status, *world_xyrange_status, *val_status,
    *ddev_size_status, *ddev_xyoffset_status, *hlog1_status, *hlog2_status, *vlog1_status, *new_xyoffset_status;

// The frame's destructor deletes its fields, so a field has to be created with new.
STATUS_DISPLAY::STATUS_DISPLAY(STATUS_DISPLAY_FRAME *f, STATUS_TYPE t, int px, int py, const char *fmt, int en)
    : type(t), x(px), y(py), format(fmt), link(nullptr), changed(0), enabled(en), frame(f) {
    // Zeroing the whole union starts a field at 0 or at an empty text; a first report equal to
    // that is no change and marks nothing.
    memset(&value, 0, sizeof value);
    // The old head must be read before link replaces it with this field; the other way round the
    // field would point at itself and a walk of the list would not end. The list runs from the
    // newest field to the oldest.
    link = frame->get_root();
    frame->link(this);
}

// The three fields built this way are given no enabled value; they are
// drawn, as the arc editor that reports into them expects to be seen.
STATUS_DISPLAY::STATUS_DISPLAY(STATUS_DISPLAY_FRAME *f, int px, int py)
    : STATUS_DISPLAY(f, ST_FORMATTED, px, py, "%s", 1) {}

// A disabled field keeps its own mark but does not wake the frame, since its refresh returns
// without drawing.
void STATUS_DISPLAY::mark_changed() {
    changed = 1;
    if (enabled)
        frame->set_changed();
}

void STATUS_DISPLAY::report(int a, int b) {
    if (type != ST_INT_PAIR)
        X_FATAL("invalid status type\n");
    if (value.pair[0] == a && value.pair[1] == b)
        return;
    mark_changed();
    value.pair[0] = a;
    value.pair[1] = b;
}

void STATUS_DISPLAY::store_text(const char *text) {
    // Just 127 characters fit beside the terminator, so a longer text compares equal to its own
    // cut copy. Texts that differ only after that point count as unchanged.
    if (strncmp(value.text, text, 127) == 0)
        return;
    mark_changed();
    snprintf(value.text, sizeof value.text, "%s", text);
}

void STATUS_DISPLAY::report(const char *text) {
    if (type != ST_TEXT)
        X_FATAL("invalid status type\n");
    store_text(text ? text : "");
}

void STATUS_DISPLAY::report(float f) {
    if (type != ST_FLOAT)
        X_FATAL("invalid status type\n");
    // The comparison is exact, not to the digits shown: 1.001 followed by 1.002 is a change even
    // where both print as 1.00.
    if (value.f == f)
        return;
    mark_changed();
    value.f = f;
}

void STATUS_DISPLAY::report(int i) {
    if (type != ST_INT)
        X_FATAL("invalid status type\n");
    if (value.i == i)
        return;
    mark_changed();
    value.i = i;
}

void STATUS_DISPLAY::vreport(const char *fmt, ...) {
    if (type != ST_FORMATTED)
        X_FATAL("invalid status type\n");
    // One buffer serves all fields; store_text copies at most 127 characters out of it before this
    // call returns.
    static char buff[1024];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buff, sizeof buff, fmt, ap);
    va_end(ap);
    store_text(buff);
}

// The formats are the program's own, fixed in init_main_status_display.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
void STATUS_DISPLAY::refresh(int ox, int oy) {
    if (!enabled || !changed)
        return;
    // Cleared before drawing; do_refresh_now puts the mark back while further pieces of the screen
    // still need this field.
    changed = 0;
    FONT *font = frame->get_font() ? frame->get_font() : default_font;
    switch (type) {
    case ST_INT_PAIR:
        font->write_xlat_str(ox + x, oy + y, format, value.pair[0], value.pair[1]);
        break;
    case ST_FLOAT:
        font->write_xlat_str(ox + x, oy + y, format, (double)value.f);
        break;
    case ST_INT:
        font->write_xlat_str(ox + x, oy + y, format, value.i);
        break;
    case ST_TEXT:
    case ST_FORMATTED:
        font->write_xlat_str(ox + x, oy + y, format, value.text);
        break;
    default:
        X_FATAL("invalid status type\n");
    }
}
#pragma GCC diagnostic pop

STATUS_DISPLAY_FRAME::STATUS_DISPLAY_FRAME(const char *name, int x, int y, int xlen, int ylen)
    : CONTROL_FRAME(name, CT_STATUS_DISPLAY_FRAME), changed(0), root(nullptr), picture_field(nullptr), countdown(0),
      tick_ref(-1) {
    get_ticks_since_last_call(tick_ref);
    set_colour_properties(get_default_colour());
    if (!get_font())
        set_font(default_font);
    set_coord(x, y, x + xlen - 1, y + ylen - 1);
    set_border((_3D_TYPE_ENUM)96, 6);
    // The inset of 6 matches the border width set above: x = 10 and xlen = 100 give a frame from
    // 10 to 109 and a picture field from 16 to 103.
    picture_field = new PICTURE_FIELD("picture_field", x + 6, y + 6, x + xlen - 1 - 6, y + ylen - 1 - 6,
                                      task_func(&STATUS_DISPLAY_FRAME::force_refresh), this);
    // It follows all four edges of the frame.
    picture_field->reset_resize_attributes();
    picture_field->set_resize_attribute(make_resize_attribute(RA_X1, RA_REF_X1));
    picture_field->set_resize_attribute(make_resize_attribute(RA_Y1, RA_REF_Y1));
    picture_field->set_resize_attribute(make_resize_attribute(RA_X2, RA_REF_X2));
    picture_field->set_resize_attribute(make_resize_attribute(RA_Y2, RA_REF_Y2));
    append_control(picture_field);
}

STATUS_DISPLAY_FRAME::~STATUS_DISPLAY_FRAME() {
    STATUS_DISPLAY *f = root;
    while (f) {
        STATUS_DISPLAY *next = f->get_lnk();
        delete f;
        f = next;
    }
    if (main_status_display == this) {
        // The global fields went with the frame: reporters check for none.
        main_status_display = nullptr;
        // A new global field must be listed here too, or its pointer would outlive the field.
        for (STATUS_DISPLAY **g : {&dwin_coord_status, &dwin_mode_status, &arc_angle_status, &arc_t0_status,
                                   &arc_t1_status, &arc_t2_status, &v_xy_status, &font_id_status, &ndc_xy_status,
                                   &world_xyrange_status, &val_status, &ddev_size_status, &ddev_xyoffset_status,
                                   &hlog1_status, &hlog2_status, &vlog1_status, &new_xyoffset_status})
            *g = nullptr;
    }
}

void STATUS_DISPLAY_FRAME::link(STATUS_DISPLAY *field) {
    // This only moves the head; the field's constructor has already joined it to the rest of the
    // list.
    root = field;
}

void STATUS_DISPLAY_FRAME::refresh() {
    long t = get_ticks_since_last_call(tick_ref);
    if (t == 0)
        return;
    // Ticks beyond the wait are carried over: from 0, a turn after 3 ticks gives -3, draws, and
    // leaves 7 to wait instead of 10.
    countdown -= (int)t;
    if (countdown >= 0)
        return;
    if (changed) {
        countdown += 10;
        do_refresh_now();
    } else {
        // Idle time is not saved up, so the first change after a pause is drawn at the next tick.
        countdown = 0;
    }
}

namespace {

// Only a frame that is on the screen can be drawn into; the first paint
// comes from its own drawing, before it is marked visible.
bool on_frame_stack(CONTROL_FRAME *f) {
    for (int i = 0; i < CONTROL_FRAME::get_count(); i++)
        if (CONTROL_FRAME::get_control_frame(i) == f)
            return true;
    return false;
}

} // namespace

void STATUS_DISPLAY_FRAME::do_refresh_now() {
    // The frame's mark goes even if nothing can be drawn now; the fields keep theirs for a later
    // paint.
    changed = 0;
    if (!picture_field || !on_frame_stack(this))
        return;
    FONT *font = get_font() ? get_font() : default_font;
    // The fields are written through this table, with entry 0 as the text background and 15 as the
    // text colour. It is reset at the end so that later drawing does not inherit these colours.
    reset_xlat_colour_tbl();
    set_xlat_colour_tbl(0, colours[COLOUR_PROPERTIES::TEXT_BG]);
    set_xlat_colour_tbl(15, colours[COLOUR_PROPERTIES::TEXT]);
    int ox = picture_field->get_x1() + font->get_width() / 2;
    int oy = picture_field->get_y1() + font->get_height() / 2;
    // The uncovered parts of the frame, cut to the picture field.
    JSECT_RECT *exposed = get_exposed();
    int n = exposed ? exposed->get_cnt() : 0;
    std::vector<RECT> pieces;
    for (int r = 0; r < n; ++r) {
        RECT seg = exposed->get_seg(r);
        // Corners are inclusive. With a picture field from 16 to 103, a piece from 90 to 200
        // becomes 90 to 103, and one from 104 on ends up with x1 above x2 and is dropped.
        seg.x1 = std::max(seg.x1, picture_field->get_x1());
        seg.y1 = std::max(seg.y1, picture_field->get_y1());
        seg.x2 = std::min(seg.x2, picture_field->get_x2());
        seg.y2 = std::min(seg.y2, picture_field->get_y2());
        if (seg.x1 <= seg.x2 && seg.y1 <= seg.y2)
            pieces.push_back(seg);
    }
    // Each changed field is drawn into every piece: it stays marked until
    // the last one.
    for (size_t r = 0; r < pieces.size(); ++r) {
        push_clip_region(pieces[r].x1, pieces[r].y1, pieces[r].x2, pieces[r].y2);
        for (STATUS_DISPLAY *f = root; f; f = f->get_lnk()) {
            int was_changed = f->get_changed();
            f->refresh(ox, oy);
            if (was_changed && r + 1 != pieces.size())
                f->set_changed();
        }
        pop_clip_region();
    }
    delete exposed;
    reset_xlat_colour_tbl();
}

void STATUS_DISPLAY_FRAME::force_refresh() {
    changed = 0;
    for (STATUS_DISPLAY *f = root; f; f = f->get_lnk())
        f->set_changed();
    do_refresh_now();
}

void init_main_status_display() {
    int x, y, xlen, ylen;
    get_db_val("status_display.x", x);
    get_db_val("status_display.y", y);
    get_db_val("status_display.xlen", xlen);
    get_db_val("status_display.ylen", ylen);
    STATUS_DISPLAY_FRAME *fr = new STATUS_DISPLAY_FRAME("main_status_display", x, y, xlen, ylen);
    main_status_display = fr;
    FONT *font = fr->get_font() ? fr->get_font() : default_font;
    // Fields are placed in character columns and rows of the frame's font, so they keep their
    // spacing when the font changes.
    int c = font->get_width(), d = font->get_height();
    // The padded formats fix a field's width for values of up to four characters: this one takes
    // 14 columns, so the arc field at column 16 stays clear of it.
    dwin_coord_status = new STATUS_DISPLAY(fr, ST_INT_PAIR, 0, 0, "x %-4d  y %-4d", 1);
    dwin_mode_status = new STATUS_DISPLAY(fr, ST_TEXT, 0, d, "mode: %-20.20s", 1);
    arc_angle_status = new STATUS_DISPLAY(fr, ST_FLOAT, 16 * c, 0, "arc %-5.2f  ", 1);
    // These three are placed in pixels, 16 apart, and do not follow the font's size.
    arc_t0_status = new STATUS_DISPLAY(fr, 255, 0);
    arc_t1_status = new STATUS_DISPLAY(fr, 255, 16);
    arc_t2_status = new STATUS_DISPLAY(fr, 255, 32);
    // Shares column 0 of row 1 with the mode field and is therefore disabled; enabling both would
    // draw one over the other.
    v_xy_status = new STATUS_DISPLAY(fr, ST_INT_PAIR, 0, d, "vx %-4d vy %-4d", 0);
    font_id_status = new STATUS_DISPLAY(fr, ST_TEXT, 18 * c, d, "%s", 1);
    ndc_xy_status = new STATUS_DISPLAY(fr, ST_INT_PAIR, 0, 2 * d, "ndc_x %-4d ndc_y %-4d", 0);
    world_xyrange_status =
        new STATUS_DISPLAY(fr, ST_INT_PAIR, 0, 3 * d, "world_xrange %-4d  world_yrange %-4d", 0);
    val_status = new STATUS_DISPLAY(fr, ST_INT, 38 * c, 3 * d, "val%-4d", 0);
    ddev_size_status = new STATUS_DISPLAY(fr, ST_INT, 0, 4 * d, "ddev.size %-4d", 0);
    ddev_xyoffset_status =
        new STATUS_DISPLAY(fr, ST_INT_PAIR, 16 * c, 4 * d, "ddev.xoffset %-4d  ddev.yoffset %-4d", 0);
    hlog1_status = new STATUS_DISPLAY(fr, ST_INT, 0, 5 * d, "H%-4d", 0);
    hlog2_status = new STATUS_DISPLAY(fr, ST_INT, 6 * c, 5 * d, "%-4d", 0);
    vlog1_status = new STATUS_DISPLAY(fr, ST_INT, 11 * c, 5 * d, "V%-4d", 0);
    new_xyoffset_status =
        new STATUS_DISPLAY(fr, ST_INT_PAIR, 0, 6 * d, "new_xoffset %-4d  new_yoffset %-4d", 0);
    fr->draw();
}
