// QUICK_PALETTE and its shared store.
#include "toolkit/quick_palette.h"

#include <vector>

#include "raster/box.h"
#include "raster/clip.h"
#include "settings/err_log.h"
#include "toolkit/button.h"

QUICK_PALETTE *QUICK_PALETTE::root = nullptr;
QUICK_PALETTE *QUICK_PALETTE::quick_palette = nullptr;
unsigned long QUICK_PALETTE::next_serial = 1;

QUICK_PALETTE *QUICK_PALETTE::get_store() {
    if (!quick_palette)
        quick_palette = new QUICK_PALETTE("quick_palette", 16);
    return quick_palette;
}

void QUICK_PALETTE::link() {
    serial = next_serial++;
    next = root;
    root = this;
}

QUICK_PALETTE::QUICK_PALETTE(const char *name, int n)
    : CONTROL(name, CT_QUICK_PALETTE), next(nullptr), cell_width(0), cell_height(0), columns(n > 0 ? n : 0),
      count(n > 0 ? n : 0), colours_held(nullptr), selected(-1), receiver(nullptr), left_cb(nullptr),
      right_cb(nullptr), change_cb(nullptr), serial(0), quick_palette_valid_word(QUICK_PALETTE_VALID_WORD) {
    colours_held = new int[count > 0 ? count : 1];
    for (int i = 0; i < count; i++)
        colours_held[i] = i;
    link();
}

int QUICK_PALETTE::cell_count(int x1, int y1, int x2, int y2, int cw, int ch) {
    if (cw <= 0 || ch <= 0)
        return 0;
    long w = (long)(x2 - FRAME_INSET) - (x1 + FRAME_INSET) + cw;
    long h = (long)(y2 - FRAME_INSET) - (y1 + FRAME_INSET) + ch;
    if (w <= 0 || h <= 0)
        return 0;
    long n = (w / cw) * (h / ch);
    return n > 0x7fffffffL ? 0x7fffffff : (int)n;
}

QUICK_PALETTE::QUICK_PALETTE(const char *name, int ax1, int ay1, int ax2, int ay2, int cw, int ch,
                             COLOUR_PROPERTIES c, TASK_FUNC<int> left, TASK_FUNC<int> right, TASK_FUNC<> change,
                             TASK *recv)
    : CONTROL(name, CT_QUICK_PALETTE), next(nullptr), cell_width(cw), cell_height(ch), columns(0), count(0),
      colours_held(nullptr), selected(-1), receiver(recv), left_cb(left), right_cb(right), change_cb(change),
      serial(0), quick_palette_valid_word(QUICK_PALETTE_VALID_WORD) {
    link();
    set_colour_properties(c);
    set_coord(ax1, ay1, ax2, ay2);
    set_border_required(BORDER_ALWAYS);
    set_border((_3D_TYPE_ENUM)6, 3);
    count = cell_count(ax1, ay1, ax2, ay2, cw, ch);
    if (count > 0)
        columns = (frame_x2() - frame_x1() + cw) / cw;
    colours_held = new int[count > 0 ? count : 1];
    for (int i = 0; i < count; i++)
        colours_held[i] = i;
    load();
}

QUICK_PALETTE::~QUICK_PALETTE() {
    for (QUICK_PALETTE **p = &root; *p; p = &(*p)->next)
        if (*p == this) {
            *p = next;
            break;
        }
    if (quick_palette == this)
        quick_palette = nullptr;
    delete[] colours_held;
    colours_held = nullptr;
    quick_palette_valid_word = QUICK_PALETTE_VALID_WORD + 1;
}

void QUICK_PALETTE::check_index(int i) const {
    if (i < 0 || i >= count)
        X_FATAL("invalid index %d\n", i);
}

void QUICK_PALETTE::init_control() {
    zone->set_region(frame_x1(), frame_y1(), frame_x2(), frame_y2());
    zone->set_obj_draw_mouse_ptr(&TASK::draw_solid_small_mouse_ptr);
    zone->set_obj_erase_mouse_ptr(&TASK::erase_solid_small_mouse_ptr);
    zone->set_obj_left_button_pressed(task_func(&QUICK_PALETTE::left_button_pressed));
    zone->set_obj_right_button_pressed(task_func(&QUICK_PALETTE::right_button_pressed));
}

int QUICK_PALETTE::which_colour(MOUSE *current, MOUSE *) {
    ZONE *z = zone;
    if (!current || !z || cell_width <= 0 || cell_height <= 0)
        return -1;
    return (current->x - z->x1) / cell_width + ((current->y - z->y1) / cell_height) * columns;
}

// The receiver may close the window that holds the palette: nothing of it
// is touched after the call.
void QUICK_PALETTE::left_button_pressed(MOUSE *current, MOUSE *previous) {
    int i = which_colour(current, previous);
    if (i >= 0 && i < count)
        call_task<int>(receiver, left_cb, i);
}

void QUICK_PALETTE::right_button_pressed(MOUSE *current, MOUSE *previous) {
    int i = which_colour(current, previous);
    if (i >= 0 && i < count)
        call_task<int>(receiver, right_cb, i);
}

void QUICK_PALETTE::draw_control() { refresh(); }

void QUICK_PALETTE::refresh() {
    for (int i = 0; i < count; i++)
        draw_colour_cell(i);
}

// The last column and row may reach past the grid when its size is not a
// whole number of cells; the cells are cut at the grid's edge so that the
// neighbours stay untouched.
void QUICK_PALETTE::draw_colour_cell(int i) {
    check_index(i);
    int col = i % columns, row = i / columns;
    int cx1 = frame_x1() + col * cell_width, cy1 = frame_y1() + row * cell_height;
    int cx2 = cx1 + cell_width - 1, cy2 = cy1 + cell_height - 1;
    if (push_clip_region(frame_x1(), frame_y1(), frame_x2(), frame_y2())) {
        if (i == selected) {
            draw_3d_box(cx1, cy1, cx2, cy2, 2, 3, colours[COLOUR_PROPERTIES::BORDER_TR],
                        colours[COLOUR_PROPERTIES::BORDER_BL], colours[COLOUR_PROPERTIES::FACE]);
            cx1 += 4;
            cy1 += 4;
            cx2 -= 4;
            cy2 -= 4;
        }
        if (cx1 <= cx2 && cy1 <= cy2)
            draw_solid_box(cx1, cy1, cx2, cy2, colours_held[i]);
    }
    pop_clip_region();
}

void QUICK_PALETTE::select_colour(int i) {
    check_index(i);
    selected = i;
}

void QUICK_PALETTE::set_colour(int i, int colour) {
    check_index(i);
    colours_held[i] = colour;
}

int QUICK_PALETTE::get_colour(int i) {
    check_index(i);
    return colours_held[i];
}

// A selection past the end of the receiving palette is dropped: it would
// name a cell that is not there.
void QUICK_PALETTE::load() {
    QUICK_PALETTE *s = get_store();
    if (s == this)
        return;
    int n = count < s->count ? count : s->count;
    for (int i = 0; i < n; i++)
        colours_held[i] = s->colours_held[i];
    selected = s->selected < count ? s->selected : -1;
}

// A change callback may delete quick palettes or make new ones: every
// palette is called only while it is still in the chain, and one made at
// the address of a deleted one is told apart by its serial.
void QUICK_PALETTE::store() {
    QUICK_PALETTE *s = get_store();
    if (s != this) {
        int n = count < s->count ? count : s->count;
        for (int i = 0; i < n; i++)
            s->colours_held[i] = colours_held[i];
        s->selected = selected < s->count ? selected : -1;
    }
    std::vector<std::pair<QUICK_PALETTE *, unsigned long>> todo;
    for (QUICK_PALETTE *q = root; q; q = q->next)
        if (q->receiver)
            todo.emplace_back(q, q->serial);
    for (auto &t : todo) {
        QUICK_PALETTE *live = root;
        while (live && !(live == t.first && live->serial == t.second))
            live = live->next;
        if (live && live->receiver)
            call_task<>(live->receiver, live->change_cb);
    }
}

QUICK_PALETTE *get_quick_palette_control(CONTROL *c) {
    WIDGET_CHECKED_CAST(QUICK_PALETTE, c, get_quick_palette_valid_word, QUICK_PALETTE::QUICK_PALETTE_VALID_WORD,
                        "invalid QUICK_PALETTE\n");
}

QUICK_PALETTE *get_quick_palette_control(void *p) {
    WIDGET_CHECKED_CAST(QUICK_PALETTE, static_cast<CONTROL *>(p), get_quick_palette_valid_word,
                        QUICK_PALETTE::QUICK_PALETTE_VALID_WORD, "invalid QUICK_PALETTE\n");
}

// Moves the selection to cell i, redrawing the old and the new cell where
// the palette is shown.
void QUICK_PALETTE::select_and_draw(int i) {
    int old = selected;
    if (old == i)
        return;
    select_colour(i);
    if (!is_visible())
        return;
    if (old != -1)
        draw_colour_cell(old);
    draw_colour_cell(i);
}

// Shows a colour as the selection: the selected cell when it holds it, else
// the first of the first `searched` cells that does, else the last of those
// cells takes it.
void QUICK_PALETTE::show_colour_as_selected(int colour, int searched) {
    int s = selected;
    if (s != -1 && get_colour(s) == colour)
        return;
    int n = count < searched ? count : searched;
    if (n < 1)
        return;
    int k = -1;
    for (int i = 0; i < n && k < 0; i++)
        if (get_colour(i) == colour)
            k = i;
    if (k < 0) {
        k = n - 1;
        set_colour(k, colour);
        if (s == k)
            s = -1;
    }
    select_colour(k);
    draw_colour_cell(k);
    if (s != -1)
        draw_colour_cell(s);
}
