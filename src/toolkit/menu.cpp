// Pop-up menus.
#include "toolkit/menu.h"

#include <cstring>
#include <vector>

#include "raster/block.h"
#include "raster/font.h"
#include "raster/line.h"
#include "raster/screen.h"
#include "settings/err_log.h"
#include "toolkit/button.h"
#include "toolkit/checkbox.h"
#include "toolkit/title_field.h"
#include "toolkit/widget_images.h"

// The program's own root description, when it defines one.
extern ROOT_MENU root_menu __attribute__((weak));

// Null until the program installs a description; activate_root_menu then falls back on the weak
// global root_menu.
ROOT_MENU *MENU::root_menu_desc = nullptr;

namespace {
// The open menus, oldest first; entry 0 stands for "none" so that the
// entries are numbered from 1.
std::vector<MENU *> &activation_stk() {
    // Being local to the function, the vector is built on first use, so a menu created during
    // static initialization finds it ready.
    static std::vector<MENU *> stk(1, nullptr);
    return stk;
}

// Without a font, 16 and 9 stand in for the character height and width, so menu sizes and row
// rectangles can still be computed.
int font_h(CONTROL *c) { return c->get_font() ? c->get_font()->get_height() : 16; }
int font_w(CONTROL *c) { return c->get_font() ? c->get_font()->get_width() : 9; }

// Whether a frame is on the frame stack (a menu that was never drawn is not).
bool on_frame_stack(CONTROL_FRAME *f) {
    for (int i = 0; i < CONTROL_FRAME::get_count(); i++)
        if (CONTROL_FRAME::get_control_frame(i) == f)
            return true;
    return false;
}

// Colours for draw_boarder: the first two draw the highlight around a row or title, and kFace
// draws over the same lines to remove it.
const int kHighlightTopRight = 23;
const int kHighlightBottomLeft = 29;
const int kFace = 26;
}  // namespace

// ---------------------------------------------------------------------------
// MENU_OPT

MENU_OPT::MENU_OPT(const char *t) : text(t ? widget_strdup(t) : nullptr), menu(nullptr) {}

// The text is duplicated because the destructor deletes it, so description and copy must each own
// a string. The copy starts with no menu, ready for make_option_executable.
MENU_OPT::MENU_OPT(const MENU_OPT &from) : TASK(), text(nullptr), menu(nullptr) {
    if (from.menu)
        X_FATAL("invalid use of this copy constructor\n");
    text = from.text ? widget_strdup(from.text) : nullptr;
}

MENU_OPT::~MENU_OPT() {
    delete[] text;
    text = nullptr;
}

// A non-null menu marks an executable copy. Binding happens once, and the copy constructor rejects
// bound objects, so executable copies come straight from the description.
void MENU_OPT::make_option_executable(MENU *m) {
    if (menu)
        X_FATAL("option is already executable\n");
    menu = m;
}

// The zone calls its handlers on this copy, so the copy has to live as long as the zone can still
// be called.
ZONE *MENU_OPT::new_option_zone() {
    ZONE *z = new ZONE();
    z->set_context(this);
    z->set_obj_draw_mouse_ptr(&TASK::draw_hand2_mouse_ptr);
    z->set_obj_erase_mouse_ptr(&TASK::erase_hand_mouse_ptr);
    return z;
}

// Draws one pixel outside the zone: a zone from (10, 20) to (50, 40) gets a border from (9, 19) to
// (51, 41). The menu's own frame zone is skipped, so the highlight does not run around the whole
// menu.
void MENU_OPT::menu_option_activated(MOUSE *current, MOUSE *) {
    ZONE *z = get_mouse_zone(current);
    if (!z || (menu && z == menu->get_frame_zone()))
        return;
    MENU::draw_boarder(z->x1 - 1, z->y1 - 1, z->x2 + 1, z->y2 + 1, kHighlightTopRight, kHighlightTopRight,
                       kHighlightBottomLeft, kHighlightBottomLeft);
}

void MENU_OPT::menu_option_deactivated(MOUSE *, MOUSE *previous) {
    // The zone being left is the one of last turn's record.
    ZONE *z = get_mouse_zone(previous);
    // A zone whose menu has closed since last turn may be marked destroyed; drawing its border
    // would paint over whatever is there now.
    if (!z || z->is_destroyed() || (menu && z == menu->get_frame_zone()))
        return;
    MENU::draw_boarder(z->x1 - 1, z->y1 - 1, z->x2 + 1, z->y2 + 1, kFace, kFace, kFace, kFace);
}

void MENU_OPT::leave_previous_zone(MOUSE *current, MOUSE *previous) {
    ZONE *z = get_mouse_zone(previous);
    if (z && !z->is_destroyed())
        z->invoke_zone_deactivated(current, previous);
}

// Looks the zone up afresh, because opening or closing menus changes what lies under the pointer.
// The record is updated before the activation call, since menu_option_activated reads the zone
// back from that record.
void MENU_OPT::hand_over(MOUSE *current, MOUSE *previous) {
    if (!current)
        return;
    ZONE *z = ZONE::get_zone(current->x, current->y);
    set_mouse_zone(current, z);
    if (z)
        z->invoke_zone_activated(current, previous);
}

// ---------------------------------------------------------------------------
// MENU_DESC

MENU_DESC::MENU_DESC() : cnt(0), opt{} {}

MENU_DESC::MENU_DESC(std::initializer_list<MENU_OPT *> opts) : cnt(0), opt{} {
    set(opts.begin(), (int)opts.size());
}

MENU_DESC::MENU_DESC(MENU_OPT *const *opts, int n) : cnt(0), opt{} { set(opts, n); }

void MENU_DESC::set(MENU_OPT *const *opts, int n) {
    if (n > MENU_MAX_OPTIONS) {
        X_REPORT("menu of %d options cut to %d\n", n, MENU_MAX_OPTIONS);
        n = MENU_MAX_OPTIONS;
    }
    // The options end at the first null.
    cnt = 0;
    // The options {a, b, null, c} give cnt 2: c is dropped. A null array gives an empty menu.
    for (int i = 0; i < n && opts && opts[i]; i++) {
        opt[i] = opts[i];
        cnt = i + 1;
    }
}

MENU_OPT *MENU_DESC::get_opt(int i) const {
    if (i < 0 || i >= cnt)
        X_FATAL("invalid indx\n");
    return opt[i];
}

// Frees children before their parent. Each node must come from new and occur once in the tree. The
// cast relies on is_menu() being nonzero just for ROOT_MENU and the classes derived from it.
// Executable copies must not be passed here: they hold the same child pointers as their
// description, so the children would go with them.
void delete_menu_tree(MENU_OPT *desc) {
    if (!desc)
        return;
    if (desc->is_menu()) {
        ROOT_MENU *r = static_cast<ROOT_MENU *>(desc);
        for (int i = 0; i < r->get_menu_desc().get_opt_cnt(); i++)
            delete_menu_tree(r->get_menu_desc().get_opt(i));
    }
    delete desc;
}

// ---------------------------------------------------------------------------
// ROOT_MENU, NEXT_MENU, FAST_NEXT_MENU

ROOT_MENU::ROOT_MENU(const char *title, int nx, int ny, std::initializer_list<MENU_OPT *> opts)
    : MENU_OPT(title), x(nx), y(ny), desc(opts) {}

ROOT_MENU::ROOT_MENU(const char *title, int nx, int ny, MENU_OPT *const *opts, int n)
    : MENU_OPT(title), x(nx), y(ny), desc(opts, n) {}

// The copy gets its own title but shares the child descriptions by pointer, since MENU_DESC is
// copied member by member. The descriptions must therefore outlive the copies made from them.
MENU_OPT *ROOT_MENU::build_executable_option(MENU *m) {
    ROOT_MENU *c = new ROOT_MENU(*this);
    c->make_option_executable(m);
    return c;
}

ZONE *ROOT_MENU::build_option_execution_zone() {
    ZONE *z = new_option_zone();
    z->set_obj_zone_activated(task_func(&MENU_OPT::menu_option_activated));
    z->set_obj_zone_deactivated(task_func(&MENU_OPT::menu_option_deactivated));
    z->set_obj_left_button_pressed(task_func(&ROOT_MENU::selected));
    z->set_obj_left_button_released(task_func(&ROOT_MENU::deselected));
    return z;
}

// The old highlight is removed before the new frame is drawn. This copy then serves as the
// description of the submenu, whose rows are copied from its children, and is recorded as the
// opener, which the MENU destructor checks before freeing descriptions.
void ROOT_MENU::selected(MOUSE *current, MOUSE *previous) {
    leave_previous_zone(current, previous);
    MENU *m = new MENU("menu", this, x, y);
    m->set_opener(this);
    m->draw();
    hand_over(current, previous);
}

// Has no effect while the holding menu is pinned or is a plain root menu, because deactivate_menu
// returns at once. Otherwise the menu is deleted and this copy with it, so nothing may follow the
// call.
void ROOT_MENU::deselected(MOUSE *, MOUSE *) {
    if (menu)
        menu->deactivate_menu();
}

MENU_OPT *NEXT_MENU::build_executable_option(MENU *m) {
    NEXT_MENU *c = new NEXT_MENU(*this);
    c->make_option_executable(m);
    return c;
}

ZONE *NEXT_MENU::build_option_execution_zone() {
    ZONE *z = new_option_zone();
    z->set_obj_zone_activated(task_func(&MENU_OPT::menu_option_activated));
    z->set_obj_zone_deactivated(task_func(&MENU_OPT::menu_option_deactivated));
    z->set_obj_left_button_pressed(task_func(&NEXT_MENU::selected));
    z->set_obj_right_button_released(task_func(&NEXT_MENU::selected));
    return z;
}

void NEXT_MENU::selected(MOUSE *current, MOUSE *previous) {
    if (!current)
        return;
    // A row whose submenu is already open and closes by itself does not open
    // it a second time, however often its zone is activated meanwhile.
    for (int i = MENU::get_activation_cnt(); i >= 1; i--) {
        MENU *open = MENU::get_activation_menu(i);
        if (open->get_opener() == this && open->is_self_deactivating())
            return;
    }
    leave_previous_zone(current, previous);
    MENU *m = new MENU("menu", this, 0, 0);
    m->set_opener(this);
    int W = get_screen_xlen(), H = get_screen_ylen();
    int h = font_h(m);
    // Puts the pointer on the top left corner of the first row, so the submenu opens with the
    // pointer inside it. With a font height of 16 and the pointer at y 100, a titled menu starts
    // at 64; its title takes 28 and the margin 8, which makes 100 again.
    int a = current->x - 8;
    int b = m->get_title() ? current->y - (h + 20) : current->y - 8;
    // The right and bottom limits come first and the zero limits last, so a submenu larger than
    // the screen keeps its top left corner visible.
    if (a + m->get_width() > W)
        a = W - m->get_width();
    if (a < 0)
        a = 0;
    if (b + m->get_height() > H)
        b = H - m->get_height();
    if (b < 0)
        b = 0;
    // The menu was built at (0, 0): moving it by (a, b) puts it there.
    int dx = a - m->get_x1(), dy = b - m->get_y1();
    m->reposition_control(dx, dy, dx, dy);
    m->draw();
    hand_over(current, previous);
}

void NEXT_MENU::deselected(MOUSE *, MOUSE *) {
    if (menu)
        menu->deactivate_menu();
}

MENU_OPT *FAST_NEXT_MENU::build_executable_option(MENU *m) {
    FAST_NEXT_MENU *c = new FAST_NEXT_MENU(*this);
    c->make_option_executable(m);
    return c;
}

// Entering or leaving is enough here; no button is involved. The check at the start of
// NEXT_MENU::selected keeps repeated entries from stacking up copies of the same submenu.
ZONE *FAST_NEXT_MENU::build_option_execution_zone() {
    ZONE *z = new_option_zone();
    z->set_obj_zone_activated(task_func(&NEXT_MENU::selected));
    z->set_obj_zone_deactivated(task_func(&NEXT_MENU::deselected));
    return z;
}

// ---------------------------------------------------------------------------
// Leaves

void MENU_CALL::run() const {
    // args picks the signature. Within each, a method with its receiver takes precedence over the
    // plain function, and if neither is set the call does nothing.
    if (args == 0) {
        if (receiver && member0)
            (receiver->*member0)();
        else if (fn0)
            fn0(arg);
    } else {
        if (receiver && member2)
            (receiver->*member2)(x, y);
        else if (fn2)
            fn2(x, y, arg);
    }
}

ZONE *MENU_LEAF::build_option_execution_zone() {
    ZONE *z = new_option_zone();
    z->set_obj_zone_activated(task_func(&MENU_OPT::menu_option_activated));
    z->set_obj_zone_deactivated(task_func(&MENU_OPT::menu_option_deactivated));
    z->set_obj_left_button_pressed(task_func(&MENU_LEAF::selected));
    z->set_obj_right_button_released(task_func(&MENU_LEAF::selected_mode2));
    return z;
}

void MENU_LEAF::selected(MOUSE *current, MOUSE *previous) {
    leave_previous_zone(current, previous);
    // Everything the call needs is read now: closing the menus deletes this
    // copy.
    MENU_CALL call = capture(current);
    // From here on no member may be used, as this copy may be gone. The callback runs with the
    // self-closing menus already removed, and hand_over, a static method, comes last so that it
    // finds the zone left under the pointer after whatever the callback changed.
    MENU::unwind_menus();
    call.run();
    hand_over(current, previous);
}

void MENU_LEAF::selected_mode2(MOUSE *current, MOUSE *previous) { selected(current, previous); }

EXEC_FUNC::EXEC_FUNC(const char *t, void (*f)(void *), void *a)
    : MENU_LEAF(t), receiver(nullptr), cb(nullptr), fn(f), arg(a) {}
EXEC_FUNC::EXEC_FUNC(const char *t, TASK_FUNC<> c, TASK *r) : MENU_LEAF(t), receiver(r), cb(c), fn(nullptr), arg(nullptr) {}

MENU_OPT *EXEC_FUNC::build_executable_option(MENU *m) {
    EXEC_FUNC *c = new EXEC_FUNC(*this);
    c->make_option_executable(m);
    return c;
}

MENU_CALL EXEC_FUNC::capture(MOUSE *) {
    // Value initialization nulls the fields of the other signature, so run() cannot pick up a
    // stray pointer.
    MENU_CALL c{};
    c.args = 0;
    c.receiver = receiver;
    c.member0 = cb;
    c.fn0 = fn;
    c.arg = arg;
    return c;
}

MENU_XY_LEAF::MENU_XY_LEAF(const char *t, void (*f)(int, int, void *), void *a)
    : MENU_LEAF(t), receiver(nullptr), cb(nullptr), fn(f), arg(a) {}
MENU_XY_LEAF::MENU_XY_LEAF(const char *t, TASK_FUNC<int, int> c, TASK *r)
    : MENU_LEAF(t), receiver(r), cb(c), fn(nullptr), arg(nullptr) {}

MENU_CALL MENU_XY_LEAF::capture_at(int x, int y) const {
    MENU_CALL c{};
    c.args = 2;
    c.receiver = receiver;
    c.member2 = cb;
    c.fn2 = fn;
    c.arg = arg;
    c.x = x;
    c.y = y;
    return c;
}

MENU_OPT *EXEC_POSITIONAL_FUNC::build_executable_option(MENU *m) {
    EXEC_POSITIONAL_FUNC *c = new EXEC_POSITIONAL_FUNC(*this);
    c->make_option_executable(m);
    return c;
}

MENU_CALL EXEC_POSITIONAL_FUNC::capture(MOUSE *) {
    // The launch position belongs to the holding menu, so it has to be read before unwind_menus
    // deletes that menu. An unbound option reports (0, 0).
    return capture_at(menu ? menu->get_launch_x() : 0, menu ? menu->get_launch_y() : 0);
}

MENU_OPT *EXEC_FLOAT_FUNC::build_executable_option(MENU *m) {
    EXEC_FLOAT_FUNC *c = new EXEC_FLOAT_FUNC(*this);
    c->make_option_executable(m);
    return c;
}

MENU_CALL EXEC_FLOAT_FUNC::capture(MOUSE *current) {
    return capture_at(current ? current->x : 0, current ? current->y : 0);
}

// ---------------------------------------------------------------------------
// MENU_TITLE_FIELD

MENU_TITLE_FIELD::MENU_TITLE_FIELD(int x, int y, int width, int height, const char *t)
    : CONTROL("title", CT_MENU_TITLE_FIELD), title(widget_strdup(t)), drag_layer(nullptr),
      title_valid_word(MENU_TITLE_FIELD_VALID_WORD) {
    set_colour_properties(get_default_colour());
    // Coordinates are inclusive: x 10 with width 100 ends at 109.
    set_coord(x, y, x + width - 1, y + height - 1);
}

MENU_TITLE_FIELD::~MENU_TITLE_FIELD() {
    // Covers a title deleted in the middle of a drag: the layer's handlers point at this object
    // and must not outlive it.
    if (drag_layer) {
        delete drag_layer;
        drag_layer = nullptr;
    }
    delete[] title;
    title = nullptr;
    // Moves the word off its valid value, so the object no longer passes for a live title field.
    title_valid_word = MENU_TITLE_FIELD_VALID_WORD + 1;
}

void MENU_TITLE_FIELD::draw_control() {
    // This groove lies below the field, in the gap above the first row. With a font height of 16
    // the field covers menu offsets 4 to 27, the groove 32 to 34, and the first row starts at 36.
    MENU::draw_boarder(get_x1() + 7, get_y2() + 5, get_x2() - 7, get_y2() + 7, 29, 29, 23, 23);
    FONT *f = get_font();
    if (!f)
        return;
    reset_xlat_colour_tbl();
    set_xlat_colour_tbl(0, colours[4]);
    set_xlat_colour_tbl(15, colours[3]);
    int n = (int)strlen(title);
    // Centres the text: a field 100 wide with 5 characters of width 9 leaves 55, so the text
    // starts 27 pixels in.
    int x = get_x1() + ((get_x2() - get_x1() + 1) - n * f->get_width()) / 2;
    int y = get_y1() + ((get_y2() - get_y1() + 1) - f->get_height()) / 2;
    f->write_xlat_str_len(x, y, title, n);
}

// No release handler is set here: the press pushes a drag layer, and that layer gets the moves and
// the release.
void MENU_TITLE_FIELD::init_control() {
    zone->set_obj_draw_mouse_ptr(&TASK::draw_hand2_mouse_ptr);
    zone->set_obj_erase_mouse_ptr(&TASK::erase_hand_mouse_ptr);
    zone->set_obj_zone_activated(task_func(&MENU_TITLE_FIELD::title_activated));
    zone->set_obj_zone_deactivated(task_func(&MENU_TITLE_FIELD::title_deactivated));
    zone->set_obj_left_button_pressed(task_func(&MENU_TITLE_FIELD::left_button_pressed));
}

void MENU_TITLE_FIELD::title_activated(MOUSE *, MOUSE *) {
    if (zone)
        MENU::draw_boarder(zone->x1 - 1, zone->y1 - 1, zone->x2 + 1, zone->y2 + 1, kHighlightTopRight,
                           kHighlightTopRight, kHighlightBottomLeft, kHighlightBottomLeft);
}

void MENU_TITLE_FIELD::title_deactivated(MOUSE *, MOUSE *) {
    if (zone)
        MENU::draw_boarder(zone->x1 - 1, zone->y1 - 1, zone->x2 + 1, zone->y2 + 1, kFace, kFace, kFace, kFace);
}

void MENU_TITLE_FIELD::left_button_pressed(MOUSE *, MOUSE *) {
    // A non-null drag_layer means a drag is under way; a second press must not push another layer
    // and lose the first pointer.
    if (drag_layer)
        return;
    drag_layer = push_screen_drag_layer(this, task_func(&MENU_TITLE_FIELD::mouse_moved),
                                        task_func(&MENU_TITLE_FIELD::left_button_released));
}

void MENU_TITLE_FIELD::mouse_moved(MOUSE *current, MOUSE *previous) {
    move_top_frame_with_pointer(this, current, previous);
}

void MENU_TITLE_FIELD::left_button_released(MOUSE *, MOUSE *) { end_screen_drag(drag_layer, this); }

MENU_TITLE_FIELD *get_menu_title_field_control(CONTROL *c) {
    WIDGET_CHECKED_CAST(MENU_TITLE_FIELD, c, get_menu_title_field_valid_word,
                        MENU_TITLE_FIELD::MENU_TITLE_FIELD_VALID_WORD, "invalid MENU_TITLE_FIELD\n");
}

// A cast from void * adjusts no address, so p must have been made from a CONTROL pointer.
MENU_TITLE_FIELD *get_menu_title_field_control(void *p) {
    WIDGET_CHECKED_CAST(MENU_TITLE_FIELD, static_cast<CONTROL *>(p), get_menu_title_field_valid_word,
                        MENU_TITLE_FIELD::MENU_TITLE_FIELD_VALID_WORD, "invalid MENU_TITLE_FIELD\n");
}

// ---------------------------------------------------------------------------
// MENU_OPT_LIST

MENU_OPT_LIST::MENU_OPT_LIST(MENU *m, const MENU_DESC &desc)
    : CONTROL_FRAME("opt", CT_MENU_OPT_LIST), menu(m), cnt(0), opts{} {
    // Each description clones itself, so the copy keeps its concrete type. The array cannot
    // overflow, as MENU_DESC holds at most MENU_MAX_OPTIONS entries. The menu is still under
    // construction at this point, so the copies just store its pointer.
    for (int i = 0; i < desc.get_opt_cnt(); i++)
        opts[cnt++] = desc.get_opt(i)->build_executable_option(m);
}

MENU_OPT_LIST::~MENU_OPT_LIST() {
    // The rows' zones go with the frame's layer, which is taken off the
    // layer stack before any of them can be called again.
    for (int i = 0; i < cnt; i++)
        delete opts[i];
    cnt = 0;
}

// Counts characters, not pixels; the MENU constructor multiplies by the font width. A row without
// text counts as 0.
int MENU_OPT_LIST::get_max_str_len() const {
    int n = 0;
    for (int i = 0; i < cnt; i++) {
        const char *s = opts[i]->get_str();
        int l = s ? (int)strlen(s) : 0;
        if (l > n)
            n = l;
    }
    return n;
}

int MENU_OPT_LIST::any_fast_sub_menus() const {
    for (int i = 0; i < cnt; i++)
        if (opts[i]->fast_option() == 1)
            return 1;
    return 0;
}

// With a font height of 16 rows repeat every 24 pixels: row 0 spans offsets 8 to 24, row 1 spans
// 32 to 48. The gap leaves room for the highlight, which is drawn one pixel outside each row.
void MENU_OPT_LIST::get_row(int i, int &rx1, int &ry1, int &rx2, int &ry2) {
    int h = font_h(this);
    rx1 = get_x1() + 8;
    rx2 = get_x2() - 8;
    ry1 = get_y1() + i * (h + 8) + 8;
    ry2 = get_y1() + i * (h + 8) + h + 8;
}

void MENU_OPT_LIST::init_control_frame() {
    int h = font_h(this);
    for (int i = 0; i < cnt; i++) {
        int rx1, ry1, rx2, ry2;
        get_row(i, rx1, ry1, rx2, ry2);
        MENU_OPT *o = opts[i];
        // A submenu row gets two zones, with the arrow area lying inside the row's rectangle. Its
        // left edge must match the arrow image placed in draw_control.
        if (o->is_menu() && o->fast_option() == 1) {
            ZONE *arrow = o->build_option_execution_zone();
            arrow->set_region(get_x2() - 8 - h, ry1, get_x2() - 8, ry2);
            append_zone(arrow);
            // The qualified call bypasses the override, so the body of a FAST_NEXT_MENU row opens
            // on a button, while its arrow zone opens on entry.
            ZONE *row = static_cast<NEXT_MENU *>(o)->NEXT_MENU::build_option_execution_zone();
            row->set_region(rx1, ry1, rx2, ry2);
            append_zone(row);
        } else {
            ZONE *row = o->build_option_execution_zone();
            row->set_region(rx1, ry1, rx2, ry2);
            append_zone(row);
        }
    }
}

void MENU_OPT_LIST::draw_control() {
    CONTROL_FRAME::draw_control();
    FONT *f = get_font();
    if (!f)
        return;
    int h = f->get_height();
    reset_xlat_colour_tbl();
    set_xlat_colour_tbl(255, 0);
    set_xlat_colour_tbl(0, 255);
    set_xlat_colour_tbl(15, colours[3]);
    for (int i = 0; i < cnt; i++) {
        const char *s = opts[i]->get_str();
        if (s)
            f->write_xlat_str_len(get_x1() + 12, get_y1() + i * (h + 8) + 8, s, (int)strlen(s));
        if (opts[i]->is_menu() && opts[i]->fast_option() == 1)
            put_block(get_x2() - h - 8, get_y1() + i * (h + 8) + h / 2 + 2, fast_menu_right);
    }
}

// ---------------------------------------------------------------------------
// MENU

MENU::MENU(const char *name, ROOT_MENU *desc, int nx, int ny, int delete_desc)
    : CONTROL_FRAME(name, CT_MENU), frame_zone(nullptr), background_zone(nullptr), title(nullptr),
      pin_frame(nullptr), pin_box(nullptr), x(0), y(0), launch_x(0), launch_y(0), default_self_deactivating(0),
      self_deactivating(0), width(0), height(0), title_height(0), opt_list(nullptr), opener(nullptr),
      owned_desc(delete_desc ? desc : nullptr) {
    // Taken from the description's type: 0 for ROOT_MENU, 1 for NEXT_MENU and its descendants. The
    // default stays fixed, whereas self_deactivating changes with the pin.
    default_self_deactivating = desc->default_self_deactivating_status();
    self_deactivating = default_self_deactivating;
    // Must exist before the size is worked out, since width and height depend on its rows.
    opt_list = new MENU_OPT_LIST(this, desc->get_menu_desc());
    // The frame starts 4 pixels before the requested point, while launch_x keeps the point itself:
    // 300 gives x 296 and launch_x 300. With -1 both stay 0.
    if (nx != -1) {
        x = nx - 4;
        launch_x = nx;
    }
    if (ny != -1) {
        y = ny - 4;
        launch_y = ny;
    }
    int h = font_h(this), w = font_w(this);
    // With 9 by 16 characters and a longest text of 10, the width is 90 + 8 + 16 = 114, or 138
    // when the extra space for arrows is needed.
    width = w * opt_list->get_max_str_len() + 8 + (opt_list->any_fast_sub_menus() ? h + 24 : 16);
    const char *t = desc->get_str();
    if (t) {
        int n = (int)strlen(t);
        // Leaves room for the pin box beside the title. A title of 20 characters needs 180 + 16 +
        // 24 = 220, and the title field made below is then exactly 180 wide.
        if (width < n * w + h + 24)
            width = n * w + h + 24;
        title_height = h + 12;
    }
    // Three rows under a title, with a font height of 16, make 28 + 72 + 8 = 108.
    height = title_height + opt_list->get_cnt() * (h + 8) + 8;

    int W = get_screen_xlen(), H = get_screen_ylen();
    if (x < 0)
        x = 0;
    // On a screen 1024 wide, a menu of width 200 at x 996 would end at 1195, so it moves to 824
    // and ends at 1023.
    if (x + width - 1 > W - 1)
        x = W - width;
    if (y < 0)
        y = 0;
    if (y + height - 1 > H - 1)
        y = H - height;

    set_coord(x, y, x + width - 1, y + height - 1);
    set_border_required(BORDER_ALWAYS);
    set_border((_3D_TYPE_ENUM)5, 3);
    opt_list->set_coord(x, y + title_height, x + width - 1, y + height - 1);

    // Without a title there is no pin box either, and title, pin_frame and pin_box stay null.
    if (t) {
        pin_box = new CHECKBOX("pin_button", x + 8, y + 4, popper_up, popper_down, 1, 0);
        pin_frame = new CHECKBOX_FRAME("pin", static_cast<CHECKBOX_LOG_FUNC>(&MENU::pin_log_func), this, pin_box,
                                       nullptr);
        title = new MENU_TITLE_FIELD(x + h + 12, y + 4, width - h - 24, h + 8, t);
        append_control(title);
        append_control(pin_frame);
    }
    append_control(opt_list);
    push_activation();
}

MENU::~MENU() {
    // Comes first so that the scan for open submenus below does not count this menu itself.
    remove_activation();
    // The children (the rows with their copies among them) are deleted by
    // the frame.  A submenu opened from this menu's rows may still be open
    // (pinned) and its rows point into the description, so descriptions
    // are freed only once no submenu is open at all.
    static std::vector<ROOT_MENU *> pending;
    // The list is static: a description that cannot be freed yet waits there, and the destructor
    // of a later menu tries again.
    if (owned_desc)
        pending.push_back(owned_desc);
    owned_desc = nullptr;
    for (int i = 1; i <= get_activation_cnt(); i++)
        if (get_activation_menu(i)->get_opener())
            return;
    std::vector<ROOT_MENU *> done;
    // Empties the shared list before any tree is freed, so no description can be taken from it
    // twice.
    done.swap(pending);
    for (ROOT_MENU *d : done)
        delete_menu_tree(d);
}

void MENU::init_control_frame() {
    int W = get_screen_xlen(), H = get_screen_ylen();
    frame_zone = new ZONE();
    frame_zone->set_region(get_x1(), get_y1(), get_x2(), get_y2());
    frame_zone->set_context(this);
    frame_zone->set_obj_draw_mouse_ptr(&TASK::draw_hand2_mouse_ptr);
    frame_zone->set_obj_erase_mouse_ptr(&TASK::erase_hand_mouse_ptr);
    // Its focus zone stays off (catches_first_press): a press beside the
    // rows is what gives the menu the focus.
    frame_zone->set_obj_left_button_pressed(task_func(&MENU::press_beside_rows));
    append_zone(frame_zone);
    // Menus that close by themselves get a zone reaching past the screen on every side; entering
    // it means the pointer has left the menu. While pinned, it shrinks to a single off-screen
    // point instead of being removed, so pin_log_func can restore it.
    if (default_self_deactivating) {
        background_zone = new ZONE();
        if (self_deactivating)
            background_zone->set_region(-2 * W, -2 * H, 2 * W, 2 * H);
        else
            background_zone->set_region(-2 * W, -2 * H, -2 * W, -2 * H);
        background_zone->set_context(this);
        background_zone->set_obj_zone_activated(task_func(&MENU::menu_background_activated));
        append_zone(background_zone);
    }
}

void MENU::press_beside_rows(MOUSE *current, MOUSE *previous) {
    if (!has_frame_focus())
        mouse_give_focus_to_frame(current, previous);
}

void MENU::push_activation() { activation_stk().push_back(this); }

void MENU::remove_activation() {
    std::vector<MENU *> &stk = activation_stk();
    // Searches the whole stack, not just its top, because a pinned menu may outlive newer ones and
    // menus can close out of order.
    for (int i = (int)stk.size() - 1; i >= 1; i--) {
        if (stk[i] == this) {
            stk.erase(stk.begin() + i);
            return;
        }
    }
    X_FATAL("attempt to delete MENU not on activation stack\n");
}

int MENU::get_activation_cnt() { return (int)activation_stk().size() - 1; }

MENU *MENU::get_activation_menu(int i) {
    if (i < 1 || i > get_activation_cnt())
        return nullptr;
    return activation_stk()[i];
}

// Deletes the object itself, so the menu must come from new and callers may not touch it or its
// rows afterwards. A pinned menu stays open. Focus is set just for a menu on the frame stack,
// which one that was never drawn is not.
void MENU::deactivate_menu() {
    if (!self_deactivating)
        return;
    if (get_activation_cnt() < 1)
        X_FATAL("activation stack underflow\n");
    if (on_frame_stack(this))
        set_frame_focus();
    delete this;
}

void MENU::menu_background_activated(MOUSE *, MOUSE *) { deactivate_menu(); }

void MENU::unwind_menus() {
    // Goes from newest to oldest because each deletion erases its entry: just the entries above i
    // shift, and those have been visited. With a root menu at 1, a pinned one at 2 and a
    // self-closing one at 3, entry 3 goes and the others stay.
    for (int i = get_activation_cnt(); i >= 1; i--) {
        MENU *m = get_activation_menu(i);
        if (!m || !m->self_deactivating)
            continue;
        if (on_frame_stack(m))
            m->set_frame_focus();
        delete m;
    }
}

// The flag and the background zone change together: the zone detects that the pointer has left,
// and the flag is what deactivate_menu and unwind_menus check. A menu without that zone just has
// its flag changed.
void MENU::pin_log_func(long on) {
    int W = get_screen_xlen(), H = get_screen_ylen();
    if (on) {
        if (background_zone)
            background_zone->set_region(-2 * W, -2 * H, -2 * W, -2 * H);
        self_deactivating = 0;
    } else {
        if (background_zone)
            background_zone->set_region(-2 * W, -2 * H, 2 * W, 2 * H);
        self_deactivating = 1;
    }
}

void MENU::draw_boarder(int x1, int y1, int x2, int y2, int top, int right, int bottom, int left) {
    draw_line(x1, y1, x2, y1, top);
    draw_line(x2, y1, x2, y2, right);
    draw_line(x1, y2, x2, y2, bottom);
    draw_line(x1, y1, x1, y2, left);
}

void MENU::activate_root_menu() {
    // The address of a weak symbol is null when the program does not define it, which is why the
    // result is tested.
    ROOT_MENU *desc = root_menu_desc ? root_menu_desc : &root_menu;
    if (!desc) {
        X_REPORT("no root menu defined\n");
        return;
    }
    MENU *m = new MENU("root_menu", desc, 0, 0);
    // Built at the left edge, then moved right: on a screen 1024 wide, a menu of width 200 moves
    // by 823 and covers 823 to 1022, one pixel short of the edge.
    int dx = get_screen_xlen() - m->get_width() - 1;
    m->reposition_control(dx, 0, dx, 0);
    m->draw();
}
