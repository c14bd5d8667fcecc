// COLOUR_SELECTOR and LOCAL_COLOUR_SELECTOR.
#include "toolkit/colour_selector.h"

#include "raster/pixel.h"
#include "raster/screen.h"
#include "settings/db.h"
#include "settings/err_log.h"
#include "toolkit/icon.h"
#include "toolkit/lens.h"
#include "toolkit/quick_palette.h"
#include "toolkit/widget_images.h"

LOCAL_COLOUR_SELECTOR *LOCAL_COLOUR_SELECTOR::local_colour_selector = nullptr;

void COLOUR_SELECTOR_SETTINGS::read() {
    get_db_val("colour_selector.window_xlen", window_xlen);
    get_db_val("colour_selector.window_ylen", window_ylen);
    get_db_val("colour_selector.window_quick_palette_x1", window_quick_palette_x1);
    get_db_val("colour_selector.window_quick_palette_y1", window_quick_palette_y1);
    get_db_val("colour_selector.window_quick_palette_xlen", window_quick_palette_xlen);
    get_db_val("colour_selector.window_quick_palette_ylen", window_quick_palette_ylen);
    get_db_val("colour_selector.dropper_x1", dropper_x1);
    get_db_val("colour_selector.dropper_y1", dropper_y1);
}

// The selector steps through cells 0 to 15, and the failure of a smaller
// palette would come as "invalid index 15" in the middle of the user's
// work: it is told before anything is built.
int COLOUR_SELECTOR::settings_usable() {
    COLOUR_SELECTOR_SETTINGS s;
    s.read();
    int n = QUICK_PALETTE::cell_count(0, 0, s.window_quick_palette_xlen - 1, s.window_quick_palette_ylen - 1,
                                      CELL_WIDTH, CELL_HEIGHT);
    if (n < SEARCHED_CELLS) {
        X_REPORT("invalid index %d\n", SEARCHED_CELLS - 1);
        return 0;
    }
    return 1;
}

COLOUR_SELECTOR::COLOUR_SELECTOR(const char *name, int x, int y, int c, TASK_FUNC<int> left, TASK_FUNC<int> right,
                                 TASK *recv)
    : CONTROL_FRAME(name, CT_COLOUR_SELECTOR), colour(c), quick_palette(nullptr), right_cb(right), left_cb(left),
      receiver(recv), lens(nullptr), dropper(nullptr) {
    COLOUR_SELECTOR_SETTINGS s;
    s.read();
    set_coord(x, y, x + s.window_xlen - 1, y + s.window_ylen - 1);
    set_colour_properties(get_default_colour());
    set_border_required(BORDER_UNLESS_NESTED);
    set_border((_3D_TYPE_ENUM)5, 3);

    int qx = x + s.window_quick_palette_x1, qy = y + s.window_quick_palette_y1;
    quick_palette = new QUICK_PALETTE("quick_palette", qx, qy, qx + s.window_quick_palette_xlen - 1,
                                      qy + s.window_quick_palette_ylen - 1, CELL_WIDTH, CELL_HEIGHT,
                                      get_default_colour(),
                                      task_func(&COLOUR_SELECTOR::quick_palette_left_mouse_button_pressed),
                                      task_func(&COLOUR_SELECTOR::quick_palette_right_mouse_button_pressed),
                                      task_func(&COLOUR_SELECTOR::quick_palette_changed), this);
    dropper = new ICON("dropper_icon", x + s.dropper_x1, y + s.dropper_y1, dropper_icon_up, dropper_icon_down,
                       task_func(&COLOUR_SELECTOR::dropper_pressed_func),
                       task_func(&COLOUR_SELECTOR::dropper_released_func), nullptr, this, 0, 0);
    append_control(quick_palette);
    append_control(dropper);
}

COLOUR_SELECTOR::~COLOUR_SELECTOR() {
    delete lens;
    lens = nullptr;
}

void COLOUR_SELECTOR::init_control_frame() {
    ZONE *z = new ZONE();
    z->set_region(x1, y1, x2, y2);
    z->set_context(static_cast<TASK *>(this));
    append_zone(z);
}

// Brings the selection in line with the current colour: the cell that
// holds it, else cell 15 takes it.
void COLOUR_SELECTOR::draw_control() {
    CONTROL_FRAME::draw_control();
    quick_palette->show_colour_as_selected(colour, SEARCHED_CELLS);
}

void COLOUR_SELECTOR::select_quick_palette_entry(int i) {
    quick_palette->select_and_draw(i);
}

// The receiver may close the selector (a local one usually goes with the
// choice): nothing of it is touched after the call.
void COLOUR_SELECTOR::quick_palette_left_mouse_button_pressed(int i) {
    select_quick_palette_entry(i);
    if (receiver)
        call_task<int>(receiver, left_cb, quick_palette->get_colour(i));
}

void COLOUR_SELECTOR::quick_palette_right_mouse_button_pressed(int i) {
    select_quick_palette_entry(i);
    if (receiver)
        call_task<int>(receiver, right_cb, quick_palette->get_colour(i));
}

void COLOUR_SELECTOR::quick_palette_changed() {
    quick_palette->load();
    if (quick_palette->is_visible())
        quick_palette->refresh();
}

// A left press picks and the lens stays for the next pick; the right
// button ends the pick, and so does the middle one.
void COLOUR_SELECTOR::dropper_pressed_func(MOUSE *, MOUSE *) {
    delete lens;
    lens = new LENS(task_func(&COLOUR_SELECTOR::pick_palette_object),
                    task_func(&COLOUR_SELECTOR::pick_palette_object_abort),
                    task_func(&COLOUR_SELECTOR::pick_palette_object_abort), this);
}

void COLOUR_SELECTOR::dropper_released_func(MOUSE *, MOUSE *) {}

void COLOUR_SELECTOR::pick_palette_object(MOUSE *current, MOUSE *) {
    if (!current)
        return;
    int c = get_pixel(current->x, current->y);
    if (c < 0)
        return;
    QUICK_PALETTE *q = quick_palette;
    if (q->get_selected_colour() == -1)
        q->select_colour(SEARCHED_CELLS - 1);
    int s = q->get_selected_colour();
    q->set_colour(s, c);
    if (q->is_visible())
        q->draw_colour_cell(s);
    if (receiver)
        call_task<int>(receiver, right_cb, c);
}

void COLOUR_SELECTOR::pick_palette_object_abort(MOUSE *, MOUSE *) {
    delete lens;
    lens = nullptr;
}

LOCAL_COLOUR_SELECTOR::LOCAL_COLOUR_SELECTOR(const char *name, int x, int y, int c, TASK_FUNC<int> left,
                                             TASK_FUNC<int> right, TASK *recv)
    : COLOUR_SELECTOR(name, x, y, c, left, right, recv) {
    delete local_colour_selector;
    local_colour_selector = this;
}

LOCAL_COLOUR_SELECTOR::~LOCAL_COLOUR_SELECTOR() {
    if (local_colour_selector == this)
        local_colour_selector = nullptr;
}

LOCAL_COLOUR_SELECTOR *LOCAL_COLOUR_SELECTOR::open(const char *name, int x, int y, int c, TASK_FUNC<int> left,
                                                   TASK_FUNC<int> right, TASK *recv) {
    if (!settings_usable())
        return nullptr;
    LOCAL_COLOUR_SELECTOR *s = new LOCAL_COLOUR_SELECTOR(name, x, y, c, left, right, recv);
    s->draw();
    return s;
}

// The selector's own rectangle comes first and has no handlers, so that
// its border, the inset round the cells and the gap before the dropper
// keep it open; only the rest of the screen closes it.
void LOCAL_COLOUR_SELECTOR::init_control_frame() {
    ZONE *own = new ZONE();
    own->set_region(x1, y1, x2, y2);
    own->set_context(static_cast<TASK *>(this));
    append_zone(own);
    ZONE *rest = new ZONE();
    rest->set_region(0, 0, get_screen_xlen() - 1, get_screen_ylen() - 1);
    rest->set_context(static_cast<TASK *>(this));
    rest->set_obj_zone_activated(task_func(&LOCAL_COLOUR_SELECTOR::screen_entered));
    append_zone(rest);
}

void LOCAL_COLOUR_SELECTOR::screen_entered(MOUSE *, MOUSE *) { delete this; }
