// PALETTE, the palette editor window, and its colour areas.
#include "toolkit/palette_window.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "raster/block.h"
#include "raster/box.h"
#include "raster/clip.h"
#include "raster/font.h"
#include "raster/pixel.h"
#include "settings/db.h"
#include "settings/err_log.h"
#include "toolkit/button.h"
#include "toolkit/label_field.h"
#include "toolkit/lens.h"
#include "toolkit/palette_edit.h"
#include "toolkit/picture_field.h"
#include "toolkit/quick_palette.h"
#include "toolkit/title_field.h"

// Runs a window with two areas of colour cells, starting at colours 0 and 128, in one of two
// modes. In select mode a press chooses the primary or secondry colour and puts it into the quick
// palette; in paint mode presses and drags change xlat_tbl, the colour translation table. The
// areas turn a pointer position into a colour and call the window, which updates the shared state
// and repaints what shows it. The chosen colours and the table are static and outlive the window,
// of which one is registered at a time. open() checks the settings before building, and
// switch_mode() rebuilds the areas and the mode button.
#define XLAT_ROW(b)                                                                                                \
    b + 0, b + 1, b + 2, b + 3, b + 4, b + 5, b + 6, b + 7, b + 8, b + 9, b + 10, b + 11, b + 12, b + 13, b + 14, \
        b + 15

// These three choices are static, so a window opened later starts with those of the window before
// it.
int PALETTE::primary_colour = 15;
int PALETTE::secondry_colour = 0;
int PALETTE::paint_colour = 14;
// The identity from the start: image painting may read it before any
// window has been opened.
unsigned char PALETTE::xlat_tbl[256] = {
    XLAT_ROW(0),   XLAT_ROW(16),  XLAT_ROW(32),  XLAT_ROW(48),  XLAT_ROW(64),  XLAT_ROW(80),
    XLAT_ROW(96),  XLAT_ROW(112), XLAT_ROW(128), XLAT_ROW(144), XLAT_ROW(160), XLAT_ROW(176),
    XLAT_ROW(192), XLAT_ROW(208), XLAT_ROW(224), XLAT_ROW(240)};
// The registered window, or null. A new window deletes the one found here, and the destructor
// clears it.
PALETTE *PALETTE::palette_selector = nullptr;
// Stays 0 until the first window is built; that window sets the starting colours and the table,
// and later ones leave them alone.
int PALETTE::palette_class_init = 0;

namespace {
const char kHexDigit[] = "0123456789ABCDEF";
}  // namespace

void PALETTE_WINDOW_SETTINGS::read() {
    // Ties each key to the member it fills. A new setting needs a row here, or read() passes it
    // over.
    struct {
        const char *key;
        int *val;
    } keys[] = {
        {"palette_window.x1", &x1},
        {"palette_window.y1", &y1},
        {"palette_window.xlen", &xlen},
        {"palette_window.ylen", &ylen},
        {"palette_window.cell_width", &cell_width},
        {"palette_window.cell_height", &cell_height},
        {"palette_window.title_x", &title_x},
        {"palette_window.title_y", &title_y},
        {"palette_window.title_xlen", &title_xlen},
        {"palette_window.title_ylen", &title_ylen},
        {"palette_window.reset_button_x", &reset_button_x},
        {"palette_window.reset_button_y", &reset_button_y},
        {"palette_window.reset_button_xlen", &reset_button_xlen},
        {"palette_window.reset_button_ylen", &reset_button_ylen},
        {"palette_window.close_button_x", &close_button_x},
        {"palette_window.close_button_y", &close_button_y},
        {"palette_window.close_button_xlen", &close_button_xlen},
        {"palette_window.close_button_ylen", &close_button_ylen},
        {"palette_window.mode_button_x", &mode_button_x},
        {"palette_window.mode_button_y", &mode_button_y},
        {"palette_window.mode_button_xlen", &mode_button_xlen},
        {"palette_window.mode_button_ylen", &mode_button_ylen},
        {"palette_window.pick_button_x", &pick_button_x},
        {"palette_window.pick_button_y", &pick_button_y},
        {"palette_window.pick_button_xlen", &pick_button_xlen},
        {"palette_window.pick_button_ylen", &pick_button_ylen},
        {"palette_window.edit_palette_button_x", &edit_palette_button_x},
        {"palette_window.edit_palette_button_y", &edit_palette_button_y},
        {"palette_window.edit_palette_button_xlen", &edit_palette_button_xlen},
        {"palette_window.edit_palette_button_ylen", &edit_palette_button_ylen},
        {"palette_window.primary_colour_display_area_x", &primary_colour_display_area_x},
        {"palette_window.primary_colour_display_area_y", &primary_colour_display_area_y},
        {"palette_window.secondry_colour_display_area_x", &secondry_colour_display_area_x},
        {"palette_window.secondry_colour_display_area_y", &secondry_colour_display_area_y},
        {"palette_window.paint_colour_display_area_x", &paint_colour_display_area_x},
        {"palette_window.paint_colour_display_area_y", &paint_colour_display_area_y},
        {"palette_window.pwda1_x1", &pwda1_x1},
        {"palette_window.pwda1_y1", &pwda1_y1},
        {"palette_window.pwda2_x1", &pwda2_x1},
        {"palette_window.pwda2_y1", &pwda2_y1},
        {"palette_window.pwda_xlen", &pwda_xlen},
        {"palette_window.pwda_ylen", &pwda_ylen},
        {"palette_window.quick_palette_x1", &quick_palette_x1},
        {"palette_window.quick_palette_y1", &quick_palette_y1},
        {"palette_window.quick_palette_xlen", &quick_palette_xlen},
        {"palette_window.quick_palette_ylen", &quick_palette_ylen},
        {"palette_window.palette_editor_x1", &palette_editor_x1},
        {"palette_window.palette_editor_y1", &palette_editor_y1},
        {"palette_window.palette_editor_xlen", &palette_editor_xlen},
    };
    for (auto &k : keys)
        get_db_val(k.key, *k.val);
}

// ---------------------------------------------------------------------------
// Colour areas

int PALETTE::COLOUR_AREA::cell_count(int ax1, int ay1, int ax2, int ay2, int cw, int ch) {
    // Guards the divisions below; a cell without size gives an area without cells.
    if (cw <= 0 || ch <= 0)
        return 0;
    // Adding a whole cell to the difference of inclusive corners rounds up, so a cut cell counts
    // too: x from 0 to 99 with cells 16 wide gives 115 / 16 = 7, six whole cells and one of 4
    // pixels.
    long w = (long)ax2 - ax1 + cw, h = (long)ay2 - ay1 + ch;
    if (w <= 0 || h <= 0)
        return 0;
    long n = (w / cw) * (h / ch);
    // Held at the largest int, so that a huge area still fails the callers' limit of 256 instead
    // of wrapping to a small number.
    return n > 0x7fffffffL ? 0x7fffffff : (int)n;
}

PALETTE::COLOUR_AREA::COLOUR_AREA(const char *name, int ax1, int ay1, int ax2, int ay2, int b, int cw, int ch,
                                  PALETTE *p)
    : CONTROL(name, CT_PALETTE_COLOUR_AREA), base(b), cell_width(cw), cell_height(ch), columns(0), count(0),
      shown(nullptr), palette(p) {
    count = cell_count(ax1, ay1, ax2, ay2, cw, ch);
    // Uses the same rounding as cell_count(). It stays 0 for an area without cells, where
    // draw_split_box() returns before it divides by it.
    if (count > 0)
        columns = (ax2 - ax1 + cw) / cw;
    // Cell numbers index xlat_tbl, which has 256 entries. An area starting at 128 can therefore
    // hold at most 128 cells.
    if ((long)base + count > 256)
        X_FATAL("COLOUR_AREA cannot cope with max_colours_in_area + colour_base > 256\n");
    set_coord(ax1, ay1, ax2, ay2);
    if (p)
        set_colour_properties(*p->get_colour_properties());
    shown = new int[count > 0 ? count : 1];
    // shown keeps the translation last drawn in each cell. It starts with the cell's own colour,
    // which is drawn undivided.
    for (int i = 0; i < count; i++)
        shown[i] = base + i;
}

PALETTE::COLOUR_AREA::~COLOUR_AREA() {
    delete[] shown;
    shown = nullptr;
}

void PALETTE::COLOUR_AREA::draw_control() {
    // Repaints from shown, so that split cells come back as they were after the window has been
    // covered or redrawn.
    for (int i = 0; i < count; i++)
        draw_split_box(base + i, shown[i]);
}

// Cells are cut at the area's edge, so that a size that is not a whole
// number of cells leaves the neighbours untouched.
void PALETTE::COLOUR_AREA::draw_split_box(int colour, int translation) {
    // The window offers a colour to both areas without asking which one holds it; the area outside
    // whose range it falls ignores it here.
    if (colour < base || colour >= base + count)
        return;
    int i = colour - base;
    // Stored before painting, so that the next full draw repeats this state.
    shown[i] = translation;
    // With base 128 and 16 columns, colour 150 has index 22 and lies in column 6 of row 1.
    int cx1 = x1 + (i % columns) * cell_width, cy1 = y1 + (i / columns) * cell_height;
    int cx2 = cx1 + cell_width - 1, cy2 = cy1 + cell_height - 1;
    if (push_clip_region(x1, y1, x2, y2)) {
        draw_solid_box(cx1, cy1, cx2, cy2, colour);
        if (translation != colour) {
            int n = cell_width < cell_height ? cell_width : cell_height;
            for (int k = 0; k < n; k++)
                draw_solid_box(cx1 + k, cy1 + k, cx2, cy1 + k, translation);
        }
    }
    // The pop stands outside the test and so matches the push whichever result that gave.
    pop_clip_region();
}

int PALETTE::COLOUR_AREA::which_colour(MOUSE *current, MOUSE *) {
    // The press handlers take a negative result as no colour and do nothing.
    if (!current || !zone || cell_width <= 0 || cell_height <= 0)
        return -1;
    // The position is taken relative to the zone: 37 across and 25 down, with cells of 10 by 10
    // and 16 columns, is row 2, column 3, hence base + 35. The result is not limited to count, so
    // for_cells_on_the_way() tests the range itself.
    return base + ((current->y - zone->y1) / cell_height) * columns + (current->x - zone->x1) / cell_width;
}

// The pump hands over only the last position of a run of movement, so a
// quick drag would skip cells: every point of the straight way from the
// last turn's position to this one is visited.
void PALETTE::COLOUR_AREA::for_cells_on_the_way(MOUSE *current, MOUSE *previous, void (PALETTE::*action)(int)) {
    if (!current || !zone || !palette)
        return;
    // Without a previous position the way is the single current point.
    int xa = previous ? previous->x : current->x, ya = previous ? previous->y : current->y;
    int xb = current->x, yb = current->y;
    int dx = xb > xa ? xb - xa : xa - xb, dy = yb > ya ? yb - ya : ya - yb;
    int sx = xa < xb ? 1 : -1, sy = ya < yb ? 1 : -1;
    // Bresenham's line, with err balancing the two directions. From (0,0) to (4,2), err starts at
    // 2 and the points visited are (0,0), (1,0), (2,1), (3,1) and (4,2).
    int err = dx - dy;
    // Remembers the last cell acted on, so that a run of points within one cell calls the action
    // once. No colour is -1, so the first cell passes the test.
    int last = -1;
    // which_colour() takes a MOUSE record, so the points are tried in a copy and the caller's
    // record stays as it was.
    MOUSE at = *current;
    for (;;) {
        // Points outside are skipped without ending the walk: a drag that leaves the area and
        // comes back still gets the cells on both sides.
        if (zone->contains(xa, ya)) {
            at.x = xa;
            at.y = ya;
            int c = which_colour(&at, previous);
            if (c != last && c >= base && c < base + count) {
                (palette->*action)(c);
                last = c;
            }
        }
        // Tested after the visit, so that the end point is included and a way of one point is
        // visited once.
        if (xa == xb && ya == yb)
            break;
        // Both tests use the value from before either step; when both hold, the step is diagonal.
        int e2 = 2 * err;
        if (e2 > -dy) {
            err -= dy;
            xa += sx;
        }
        if (e2 < dx) {
            err += dx;
            ya += sy;
        }
    }
}

void PALETTE::COLOUR_AREA_SELECT::init_control() {
    zone->set_obj_draw_mouse_ptr(&TASK::draw_solid_small_mouse_ptr);
    zone->set_obj_erase_mouse_ptr(&TASK::erase_solid_small_mouse_ptr);
    // In this mode the left button chooses the primary colour and the right one the secondry
    // colour.
    zone->set_obj_left_button_pressed(task_func(&COLOUR_AREA_SELECT::left_pressed));
    zone->set_obj_right_button_pressed(task_func(&COLOUR_AREA_SELECT::right_pressed));
}

void PALETTE::COLOUR_AREA_SELECT::left_pressed(MOUSE *current, MOUSE *previous) {
    int c = which_colour(current, previous);
    if (c >= 0 && palette)
        palette->select_primary_colour(c);
}

void PALETTE::COLOUR_AREA_SELECT::right_pressed(MOUSE *current, MOUSE *previous) {
    int c = which_colour(current, previous);
    if (c >= 0 && palette)
        palette->select_secondry_colour(c);
}

void PALETTE::COLOUR_AREA_PAINT::init_control() {
    zone->set_obj_draw_mouse_ptr(&TASK::draw_solid_small_mouse_ptr);
    zone->set_obj_erase_mouse_ptr(&TASK::erase_solid_small_mouse_ptr);
    zone->set_obj_left_button_pressed(task_func(&COLOUR_AREA_PAINT::left_pressed));
    zone->set_obj_right_button_pressed(task_func(&COLOUR_AREA_PAINT::right_pressed));
    // A double click of either button gives the cell its own colour back, while single presses
    // choose the paint colour (left) or apply it (right).
    zone->set_obj_left_button_2click(task_func(&COLOUR_AREA_PAINT::left_double_click));
    zone->set_obj_right_button_2click(task_func(&COLOUR_AREA_PAINT::right_double_click));
}

void PALETTE::COLOUR_AREA_PAINT::left_pressed(MOUSE *current, MOUSE *previous) {
    int c = which_colour(current, previous);
    if (c >= 0 && palette)
        palette->select_paint_colour(c);
}

void PALETTE::COLOUR_AREA_PAINT::right_pressed(MOUSE *current, MOUSE *previous) {
    // The press decides what a drag with the button held will do. It must be installed at each
    // press, because an earlier double click may have left the resetting handler in the zone.
    zone->set_obj_mouse_moved_while_right_button_down(task_func(&COLOUR_AREA_PAINT::set_on_the_way));
    int c = which_colour(current, previous);
    if (c >= 0 && palette)
        palette->set_paint_colour(c);
}

void PALETTE::COLOUR_AREA_PAINT::left_double_click(MOUSE *current, MOUSE *previous) {
    int c = which_colour(current, previous);
    if (c >= 0 && palette)
        palette->reset_paint_colour(c);
}

void PALETTE::COLOUR_AREA_PAINT::right_double_click(MOUSE *current, MOUSE *previous) {
    // From here on the drag resets the cells it crosses, until the next single right press
    // installs painting again.
    zone->set_obj_mouse_moved_while_right_button_down(task_func(&COLOUR_AREA_PAINT::reset_on_the_way));
    int c = which_colour(current, previous);
    if (c >= 0 && palette)
        palette->reset_paint_colour(c);
}

void PALETTE::COLOUR_AREA_PAINT::set_on_the_way(MOUSE *current, MOUSE *previous) {
    // The cast names the overload with one argument, which paints with the current paint_colour.
    for_cells_on_the_way(current, previous, static_cast<void (PALETTE::*)(int)>(&PALETTE::set_paint_colour));
}

void PALETTE::COLOUR_AREA_PAINT::reset_on_the_way(MOUSE *current, MOUSE *previous) {
    for_cells_on_the_way(current, previous, &PALETTE::reset_paint_colour);
}

// ---------------------------------------------------------------------------
// The window

// Settings that the window cannot use would stop the program in the middle
// of the user's work (an area past colour 255 when it is built, a quick
// palette under 16 cells when the window steps to cell 15): they are told
// before anything is built.
int PALETTE::settings_usable() {
    // Reads the settings afresh into a local copy, so the check concerns a window about to be
    // built and leaves an open one alone.
    PALETTE_WINDOW_SETTINGS s;
    s.read();
    if (s.cell_width < 1 || s.cell_height < 1) {
        X_REPORT("palette_window.cell_width %d and palette_window.cell_height %d must be at least 1\n", s.cell_width,
                 s.cell_height);
        return 0;
    }
    // Only the size matters for the count, so the area is placed at the origin.
    int n = COLOUR_AREA::cell_count(0, 0, s.pwda_xlen - 1, s.pwda_ylen - 1, s.cell_width, s.cell_height);
    // 128 is the base of the second area. If the cells fit there, they also fit the first area,
    // which starts at 0; 16 by 8 cells just pass.
    if (128L + n > 256) {
        X_REPORT("COLOUR_AREA cannot cope with max_colours_in_area + colour_base > 256\n");
        return 0;
    }
    int q = QUICK_PALETTE::cell_count(0, 0, s.quick_palette_xlen - 1, s.quick_palette_ylen - 1, QUICK_CELL_WIDTH,
                                      QUICK_CELL_HEIGHT);
    // The choosing methods step through the cells modulo QUICK_CELLS, so at least that many must
    // exist.
    if (q < QUICK_CELLS) {
        X_REPORT("invalid index %d\n", QUICK_CELLS - 1);
        return 0;
    }
    return 1;
}

PALETTE *PALETTE::open(const char *name, int with_editor) {
    // The constructor does not check, so whoever builds a window must ask first.
    if (!settings_usable())
        return nullptr;
    PALETTE *p = new PALETTE(name, with_editor);
    p->draw();
    // The pointer is good only while the window lives: the close and edit buttons delete it, and
    // so does the building of another window.
    return p;
}

PALETTE::PALETTE(const char *name, int with_editor)
    : CONTROL_FRAME(name, CT_PALETTE), s(), paint_mode(0), title(nullptr), area1(nullptr), area2(nullptr),
      quick_palette(nullptr), mode_button(nullptr), reset_button(nullptr), close_button(nullptr),
      pick_button(nullptr), edit_button(nullptr), lens(nullptr), editor(nullptr), status{nullptr, nullptr, nullptr} {
    // The old window goes before the new one is registered. In the other order this line would
    // delete the window under construction.
    delete palette_selector;
    palette_selector = this;

    s.read();
    int wx1 = s.x1, wy1 = s.y1, wx2 = s.x1 + s.xlen - 1, wy2 = s.y1 + s.ylen - 1;
    // The window grows to the left by the editor's width and its right edge stays. The controls
    // are placed from wx1, so they follow the moved edge.
    if (with_editor)
        wx1 -= s.palette_editor_xlen;
    set_colour_properties(get_default_colour());
    set_coord(wx1, wy1, wx2, wy2);
    set_border_required(BORDER_ALWAYS);
    set_border((_3D_TYPE_ENUM)5, 3);

    title = new TITLE_FIELD("title", wx1 + s.title_x, wy1 + s.title_y,
                            s.title_xlen + (with_editor ? s.palette_editor_xlen : 0), s.title_ylen, "Palette Editor");
    if (with_editor)
        editor = new PALETTE_EDIT("palette_editor", wx1 + s.palette_editor_x1, wy1 + s.palette_editor_y1);

    // Done for the first window only, so that choices and translations survive closing and opening
    // again.
    if (!palette_class_init) {
        primary_colour = 15;
        secondry_colour = 0;
        paint_colour = 14;
        for (int i = 0; i < 256; i++)
            xlat_tbl[i] = (unsigned char)i;
        palette_class_init = 1;
    }

    FONT *f = get_font();
    // Without a font the sizes are 0, and the status fields shrink to their margins.
    int w = f ? f->get_width() : 0, h = f ? f->get_height() : 0;
    // The order is fixed: the select and display methods reach the fields as status[0] for
    // primary, status[1] for secondry and status[2] for paint.
    const struct {
        const char *name;
        int x, y;
        void (PALETTE::*draw)();
    } fields[3] = {
        {"primary_colour_status_picture_field", s.primary_colour_display_area_x, s.primary_colour_display_area_y,
         &PALETTE::display_primary_colour},
        {"secondry_colour_status_picture_field", s.secondry_colour_display_area_x, s.secondry_colour_display_area_y,
         &PALETTE::display_secondry_colour},
        {"paint_colour_status_picture_field", s.paint_colour_display_area_x, s.paint_colour_display_area_y,
         &PALETTE::display_paint_colour},
    };
    for (int i = 0; i < 3; i++) {
        int fx = wx1 + fields[i].x, fy = wy1 + fields[i].y;
        // The corners follow the same formula as the box in display_colour(); change both
        // together, or the drawing will not fit its field.
        status[i] = new PICTURE_FIELD(fields[i].name, fx, fy, fx + 4 * w + 12, fy + h + 8,
                                      task_func(fields[i].draw), this);
    }

    reset_button = new BUTTON("reset_button", wx1 + s.reset_button_x, wy1 + s.reset_button_y, s.reset_button_xlen,
                              s.reset_button_ylen, "reset", task_func(&PALETTE::reset_button_pressed), this);
    close_button = new BUTTON("close_button", wx1 + s.close_button_x, wy1 + s.close_button_y, s.close_button_xlen,
                              s.close_button_ylen, "close", task_func(&PALETTE::close_button_pressed), this);
    pick_button = new BUTTON("pick_button", wx1 + s.pick_button_x, wy1 + s.pick_button_y, s.pick_button_xlen,
                             s.pick_button_ylen, "pickup", task_func(&PALETTE::pick_button_pressed), this);
    edit_button = new BUTTON("edit_palette_button", wx1 + s.edit_palette_button_x, wy1 + s.edit_palette_button_y,
                             s.edit_palette_button_xlen, s.edit_palette_button_ylen, "edit",
                             task_func(&PALETTE::edit_button_pressed), this);

    int qx = wx1 + s.quick_palette_x1, qy = wy1 + s.quick_palette_y1;
    quick_palette = new QUICK_PALETTE("quick_palette", qx, qy, qx + s.quick_palette_xlen - 1,
                                      qy + s.quick_palette_ylen - 1, QUICK_CELL_WIDTH, QUICK_CELL_HEIGHT,
                                      *get_colour_properties(), task_func(&PALETTE::quick_palette_left_pressed),
                                      task_func(&PALETTE::quick_palette_right_pressed), nullptr, this);
    // Gives the quick palette a selected cell from the start, as the colour choices are written
    // into the selected one.
    if (quick_palette->get_count() > 0)
        select_quick_palette_entry(0);

    // Builds the mode button and the two areas. It relies on the settings and coordinates set
    // above, and draws nothing, because no mode button exists yet.
    enter_paint_mode();

    append_control(title);
    append_control(reset_button);
    append_control(close_button);
    append_control(pick_button);
    append_control(edit_button);
    for (int i = 0; i < 3; i++)
        append_control(status[i]);
    if (editor)
        append_control(editor);
    append_control(quick_palette);

    char label_name[32];
    char digit[2] = {0, 0};
    const int area_x[2] = {s.pwda1_x1, s.pwda2_x1}, area_y[2] = {s.pwda1_y1, s.pwda2_y1};
    for (int a = 0; a < 2; a++) {
        for (int row = 0; row < 8; row++) {
            snprintf(label_name, sizeof label_name, "%s%d", a == 0 ? "row_label_0_" : "row_label_1_", row);
            // The row label is the high hex digit of the row's colours. Row 2 of the second area
            // gets index 10, "A", and starts at 128 + 32 = 160, which is A0. This holds for areas
            // 16 cells wide.
            digit[0] = kHexDigit[row + 8 * a];
            append_control(new LABEL_FIELD(label_name, wx1 + area_x[a] - 16, wy1 + area_y[a] + row * s.cell_height,
                                           digit, nullptr));
        }
        for (int col = 0; col < 16; col++) {
            snprintf(label_name, sizeof label_name, "%s%d", a == 0 ? "col_label_0_" : "col_label_1_", col);
            // The column label is the low hex digit, the same for both areas since their bases are
            // multiples of 16.
            digit[0] = kHexDigit[col];
            append_control(new LABEL_FIELD(label_name, wx1 + area_x[a] + col * s.cell_width + 4, wy1 + area_y[a] - 16,
                                           digit, nullptr));
        }
    }
}

PALETTE::~PALETTE() {
    // Clears the registration only when it is this window's own.
    if (palette_selector == this)
        palette_selector = nullptr;
    // The lens is not appended to the frame like the other controls, so the window frees it
    // itself.
    delete lens;
    lens = nullptr;
}

void PALETTE::init_control_frame() {
    ZONE *z = new ZONE();
    z->set_region(x1, y1, x2, y2);
    z->set_context(static_cast<TASK *>(this));
    append_zone(z);
}

void PALETTE::switch_mode(int paint) {
    // Tells a later switch from the first call in the constructor, when there is nothing to
    // remove, carry over or redraw.
    int had = mode_button != nullptr;
    int pressed = 0;
    if (had) {
        // Read before the button is deleted and given to its successor, so that the button keeps
        // its look while the press goes on.
        pressed = mode_button->get_pressed_status();
        // The button may be the one whose press is being handled: it
        // touches nothing of itself after its callback.
        CONTROL *old[3] = {mode_button, area1, area2};
        for (CONTROL *c : old) {
            // Taken out of the frame first, so that the frame does not hold a pointer to a deleted
            // control.
            remove_control(c);
            delete c;
        }
    }
    paint_mode = paint;
    // The label names the mode a press leads to, not the current one. Both texts have 16
    // characters.
    mode_button = new BUTTON("mode_button", x1 + s.mode_button_x, y1 + s.mode_button_y, s.mode_button_xlen,
                             s.mode_button_ylen, paint ? " select colour  " : "translate colour",
                             task_func(&PALETTE::mode_button_pressed), this);
    int ax = x1 + s.pwda1_x1, ay = y1 + s.pwda1_y1, bx = x1 + s.pwda2_x1, by = y1 + s.pwda2_y1;
    if (paint) {
        area1 = new COLOUR_AREA_PAINT("colour_area_1", ax, ay, ax + s.pwda_xlen - 1, ay + s.pwda_ylen - 1, 0,
                                      s.cell_width, s.cell_height, this);
        area2 = new COLOUR_AREA_PAINT("colour_area_2", bx, by, bx + s.pwda_xlen - 1, by + s.pwda_ylen - 1, 128,
                                      s.cell_width, s.cell_height, this);
    } else {
        area1 = new COLOUR_AREA_SELECT("colour_area_1", ax, ay, ax + s.pwda_xlen - 1, ay + s.pwda_ylen - 1, 0,
                                       s.cell_width, s.cell_height, this);
        area2 = new COLOUR_AREA_SELECT("colour_area_2", bx, by, bx + s.pwda_xlen - 1, by + s.pwda_ylen - 1, 128,
                                       s.cell_width, s.cell_height, this);
    }
    append_control(mode_button);
    append_control(area1);
    append_control(area2);
    // On the first call the drawing is left to the draw() of the whole window.
    if (had) {
        mode_button->set_pressed_status(pressed);
        mode_button->draw();
        area1->draw();
        area2->draw();
    }
}

void PALETTE::enter_paint_mode() { switch_mode(1); }
void PALETTE::enter_colour_select_mode() { switch_mode(0); }

void PALETTE::mode_button_pressed(MOUSE *, MOUSE *) {
    if (paint_mode)
        enter_colour_select_mode();
    else
        enter_paint_mode();
}

void PALETTE::select_quick_palette_entry(int i) {
    quick_palette->select_and_draw(i);
}

// The same colour chosen again into the cell that already holds it moves
// on to the next cell, so that the next choice fills that one.
void PALETTE::select_primary_colour(int c) {
    QUICK_PALETTE *q = quick_palette;
    int sel = q->get_selected_colour();
    // With no cell selected the choice goes to cell 0.
    if (sel < 0) {
        select_quick_palette_entry(0);
        sel = 0;
    }
    // If cell 3 is selected and holds 40, and the primary colour is 40, choosing 40 again moves
    // the selection to cell 4 without changing its colour; choosing 41 next fills cell 4. After
    // the last cell comes cell 0.
    if (c == primary_colour && q->get_colour(sel) == c) {
        select_quick_palette_entry((sel + 1) % QUICK_CELLS);
        xselect_primary_colour(c);
    } else {
        xselect_primary_colour(c);
        q->set_colour(sel, c);
        // The colour is stored in either case, but the cell is painted only when the quick palette
        // is on the screen.
        if (q->is_visible())
            q->draw_colour_cell(sel);
    }
}

void PALETTE::select_secondry_colour(int c) {
    QUICK_PALETTE *q = quick_palette;
    int sel = q->get_selected_colour();
    if (sel < 0) {
        select_quick_palette_entry(0);
        sel = 0;
    }
    // The same rule with the secondry colour. Both kinds of choice share one selected cell, so a
    // secondry colour overwrites a primary one just stored there.
    if (c == secondry_colour && q->get_colour(sel) == c) {
        select_quick_palette_entry((sel + 1) % QUICK_CELLS);
        xselect_secondry_colour(c);
    } else {
        xselect_secondry_colour(c);
        q->set_colour(sel, c);
        if (q->is_visible())
            q->draw_colour_cell(sel);
    }
}

void PALETTE::xselect_primary_colour(int c) {
    // Changes the colour and what shows it, but not the quick palette. That lets the quick
    // palette's own handlers use it without writing back into the cell they read.
    primary_colour = c;
    if (status[0]->is_visible())
        display_primary_colour();
    if (editor)
        editor->select_colour_to_edit(c);
}

void PALETTE::xselect_secondry_colour(int c) {
    secondry_colour = c;
    if (status[1]->is_visible())
        display_secondry_colour();
    // The editor follows the latest choice, whether primary or secondry.
    if (editor)
        editor->select_colour_to_edit(c);
}

void PALETTE::select_paint_colour(int c) {
    // The paint colour concerns neither the quick palette nor the editor, so only its status field
    // is renewed.
    paint_colour = c;
    if (status[2]->is_visible())
        display_paint_colour();
}

void PALETTE::set_paint_colour(int i) { set_paint_colour(i, paint_colour); }

void PALETTE::set_paint_colour(int i, int c) {
    // An index outside the table is ignored, and so is a translation that is already there, which
    // spares the redraw when a drag crosses painted cells.
    if (i < 0 || i > 255 || xlat_tbl[i] == (unsigned char)c)
        return;
    xlat_tbl[i] = (unsigned char)c;
    // Both areas are asked, and the one that holds colour i draws it. A hidden area is passed
    // over.
    for (COLOUR_AREA *a : {area1, area2})
        if (a && a->is_visible())
            a->draw_split_box(i, c);
}

// Resetting is painting a colour with itself, which draw_split_box() shows as an undivided cell.
void PALETTE::reset_paint_colour(int i) { set_paint_colour(i, i); }

void PALETTE::reset_palette_xlat_tbl() {
    for (int i = 0; i < 256; i++)
        xlat_tbl[i] = (unsigned char)i;
    // The table is complete before it is shown, because the display reads it back.
    display_palette_xlat_tbl();
}

void PALETTE::display_palette_xlat_tbl() {
    for (COLOUR_AREA *a : {area1, area2})
        if (a && a->is_visible())
            for (int c = 0; c < 256; c++)
                a->draw_split_box(c, xlat_tbl[c]);
}

void PALETTE::display_colour(PICTURE_FIELD *field, int colour) {
    FONT *f = get_font();
    if (!field || !f)
        return;
    // The qualified calls take CONTROL's own coordinates, even where a derived class declares
    // methods of the same names.
    int x = field->CONTROL::get_x1(), y = field->CONTROL::get_y1();
    int w = f->get_width(), h = f->get_height();
    // The font's colours 0 and 15 are mapped to the window's text background and text. The reset
    // first removes mappings left by earlier drawing.
    reset_xlat_colour_tbl();
    set_xlat_colour_tbl(0, colours[COLOUR_PROPERTIES::TEXT_BG]);
    set_xlat_colour_tbl(15, colours[COLOUR_PROPERTIES::TEXT]);
    draw_3d_box(x, y, x + 4 * w + 12, y + h + 8, 6, 3, colours[COLOUR_PROPERTIES::BORDER_TR],
                colours[COLOUR_PROPERTIES::BORDER_BL], colours[COLOUR_PROPERTIES::FACE]);
    // Two hex digits, so colour 10 appears as 0A. At a font width of 8 they take x + 4 to x + 19,
    // the sample of the colour x + 24 to x + 40, and the box ends at x + 44.
    f->write_xlat_str(x + 4, y + 4, "%02X", colour);
    draw_solid_box(x + 2 * w + 8, y + 4, x + 4 * w + 8, y + h + 4, colour);
}

void PALETTE::display_primary_colour() { display_colour(status[0], primary_colour); }
void PALETTE::display_secondry_colour() { display_colour(status[1], secondry_colour); }
void PALETTE::display_paint_colour() { display_colour(status[2], paint_colour); }

void PALETTE::quick_palette_left_pressed(int i) {
    select_quick_palette_entry(i);
    // Takes the cell's colour through the x variant, so that picking from the quick palette
    // neither rewrites the cell nor moves the selection on.
    xselect_primary_colour(quick_palette->get_colour(i));
}

void PALETTE::quick_palette_right_pressed(int i) {
    select_quick_palette_entry(i);
    xselect_secondry_colour(quick_palette->get_colour(i));
}

void PALETTE::reset_button_pressed(MOUSE *, MOUSE *) { reset_palette_xlat_tbl(); }

void PALETTE::close_button_pressed(MOUSE *, MOUSE *) {
    X_REPORT("contents of quick_palette not stored - function not yet implmented\n");
    // Must stay the last statement, as no member may be used after it.
    delete this;
}

// A left press picks, again and again; the right button ends the pick, and
// so does the middle one.
void PALETTE::pick_button_pressed(MOUSE *, MOUSE *) {
    // A second press of the button replaces a lens still in use; with none, deleting null does
    // nothing.
    delete lens;
    lens = new LENS(task_func(&PALETTE::pick_colour), task_func(&PALETTE::pick_abort), task_func(&PALETTE::pick_abort),
                    this);
}

void PALETTE::pick_colour(MOUSE *current, MOUSE *) {
    if (!current)
        return;
    // A negative result is no colour and is ignored. The lens stays in either case, ready for the
    // next pick.
    int c = get_pixel(current->x, current->y);
    if (c >= 0)
        select_paint_colour(c);
}

void PALETTE::pick_abort(MOUSE *, MOUSE *) {
    delete lens;
    // Set to null, so that neither the destructor nor the next pick deletes the lens a second
    // time.
    lens = nullptr;
}

// The window is replaced by one of the same name with the palette-edit
// frame shown or hidden.  Settings changed since it was made may no longer
// be usable: the window then stays as it is.
void PALETTE::edit_button_pressed(MOUSE *, MOUSE *) {
    if (!settings_usable())
        return;
    // The name and the editor flag are taken before the deletion, because both come from this
    // window.
    std::string copy = get_name();
    int with_editor = editor == nullptr;
    // From here on only the local copies may be used. The new window is built directly, since the
    // settings were checked above.
    delete this;
    PALETTE *p = new PALETTE(copy.c_str(), with_editor);
    p->draw();
}
