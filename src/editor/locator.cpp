// The locator: the overview of the focused drawing window.
#include "editor/locator.h"

#include "editor/dwin.h"
#include "raster/box.h"
#include "raster/clip.h"
#include "raster/line.h"
#include "settings/err_log.h"
#include "toolkit/picture_field.h"

// One pointer serves all locators: constructing or attaching one changes the window that each of
// them reads.
DWIN *LOCATOR::dwin = nullptr;

// Lets refresh skip drawing when no pixel position has moved; cmp_locator_params passes the result
// on, so nonzero there means equal.
bool LOCATOR::STATE::operator==(const STATE &o) const {
    return cross_x == o.cross_x && cross_y == o.cross_y && view_x1 == o.view_x1 && view_x2 == o.view_x2 &&
           view_y1 == o.view_y1 && view_y2 == o.view_y2 && scroll_x1 == o.scroll_x1 && scroll_y1 == o.scroll_y1 &&
           scroll_x2 == o.scroll_x2 && scroll_y2 == o.scroll_y2;
}

// The state starts as all -1, the mark for nothing drawn. The window arrives as a void pointer and
// is cast unchecked, so it must be a DWIN pointer or null. The picture field lies 6 pixels inside
// the frame, clear of the border of that width.
LOCATOR::LOCATOR(const char *name, void *window, int x1, int y1, int x2, int y2)
    : CONTROL_FRAME(name, CT_LOCATOR), state{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1}, loc_zone(nullptr),
      picture_field(nullptr), valid_word(LOCATOR_VALID_WORD) {
    set_colour_properties(get_default_colour());
    set_coord(x1, y1, x2, y2);
    set_border((_3D_TYPE_ENUM)96, 6);
    dwin = static_cast<DWIN *>(window);
    picture_field = new PICTURE_FIELD("picture_field", x1 + 6, y1 + 6, x2 - 6, y2 - 6,
                                      task_func(&LOCATOR::force_refresh), this);
    picture_field->set_border((_3D_TYPE_ENUM)2, picture_field->get_border_width());
    (*picture_field->get_colour_properties())[COLOUR_PROPERTIES::FACE] = 0;
    // Each edge is tied to the reference edge of the same name, in place of the field's default
    // attributes.
    picture_field->reset_resize_attributes();
    picture_field->set_resize_attribute(make_resize_attribute(RA_X1, RA_REF_X1));
    picture_field->set_resize_attribute(make_resize_attribute(RA_Y1, RA_REF_Y1));
    picture_field->set_resize_attribute(make_resize_attribute(RA_X2, RA_REF_X2));
    picture_field->set_resize_attribute(make_resize_attribute(RA_Y2, RA_REF_Y2));
    append_control(picture_field);
}

// Makes validate_locator_object return nonzero for this object from here on.
LOCATOR::~LOCATOR() { valid_word = LOCATOR_VALID_WORD + 1; }

// The zone covers the picture area only, so presses on the border do not move the view. The
// pointer to it is kept because pressing and releasing change its deactivation handler.
void LOCATOR::init_control_frame() {
    loc_zone = new ZONE();
    loc_zone->set_region(get_xbase(), get_ybase(), get_xbase() + get_xlen() - 1, get_ybase() + get_ylen() - 1);
    loc_zone->set_context(this);
    loc_zone->set_obj_draw_mouse_ptr(&TASK::draw_solid_small_mouse_ptr);
    loc_zone->set_obj_erase_mouse_ptr(&TASK::erase_solid_small_mouse_ptr);
    loc_zone->set_obj_left_button_pressed(task_func(&LOCATOR::locator_pressed));
    loc_zone->set_obj_left_button_released(task_func(&LOCATOR::locator_released));
    loc_zone->set_obj_mouse_moved_while_left_button_down(task_func(&LOCATOR::use_locator));
    append_zone(loc_zone);
}

// Position and size are read from the picture field at each call, so later drawing follows a
// resize. Both ends count: 6 to 105 is a length of 100.
int LOCATOR::get_xbase() const { return picture_field->get_x1(); }
int LOCATOR::get_ybase() const { return picture_field->get_y1(); }
int LOCATOR::get_xlen() const { return picture_field->get_x2() - picture_field->get_x1() + 1; }
int LOCATOR::get_ylen() const { return picture_field->get_y2() - picture_field->get_y1() + 1; }

// A full redraw is needed because the new window may give the same state as the old one. With null
// the area is cleared and stays blank.
void LOCATOR::attach(DWIN *w) {
    dwin = w;
    force_refresh();
}

LOCATOR::STATE LOCATOR::calc_locator_params() const {
    STATE s{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    // The all -1 result tells draw_locator to draw nothing; the range test also keeps the
    // divisions below from dividing by zero.
    if (!dwin || dwin->get_world_xrange() <= 0 || dwin->get_world_yrange() <= 0)
        return s;
    int w = get_xlen(), h = get_ylen();
    // Picture pixels per world unit: a picture 100 wide for a world of 2000 gives 0.05.
    float xs = (float)w / (float)dwin->get_world_xrange();
    float ys = (float)h / (float)dwin->get_world_yrange();
    // The view centre comes in 1024ths of the world: 512 of 2000 gives cx = 1000, and so cross_x =
    // 50. The product is formed in long long because it can exceed an int before the shift.
    int cx = (int)(((long long)dwin->get_ndc_x() * dwin->get_world_xrange()) >> 10);
    int cy = (int)(((long long)dwin->get_ndc_y() * dwin->get_world_yrange()) >> 10);
    int hx = dwin->get_scrn_xlen() / 2, hy = dwin->get_scrn_ylen() / 2;
    auto low = [](int v) { return v < 0 ? 0 : v; };
    auto high = [](int v, int limit) { return v > limit ? limit : v; };
    s.cross_x = (int)(xs * cx);
    s.cross_y = (int)(ys * cy);
    // The view reaches half a screen to each side of the centre. A screen of 400 around 1000 spans
    // 800 to 1200, which is 40 to 60 in the picture; parts outside the picture are cut off.
    s.view_x1 = low((int)(xs * (cx - hx)));
    s.view_x2 = high((int)(xs * (cx + hx)), w - 1);
    s.view_y1 = low((int)(ys * (cy - hy)));
    s.view_y2 = high((int)(ys * (cy + hy)), h - 1);
    int bx = dwin->get_scrollable_xbase(), by = dwin->get_scrollable_ybase();
    s.scroll_x1 = low((int)(xs * bx));
    s.scroll_y1 = low((int)(ys * by));
    // Base plus range is added in long long so that a far scroll area cannot overflow.
    s.scroll_x2 = high((int)(xs * ((long long)bx + dwin->get_scrollable_xrange())), w - 1);
    s.scroll_y2 = high((int)(ys * ((long long)by + dwin->get_scrollable_yrange())), h - 1);
    // The view box is kept within the scroll box, while the cross hairs are not.
    if (s.view_x1 < s.scroll_x1) s.view_x1 = s.scroll_x1;
    if (s.view_x2 > s.scroll_x2) s.view_x2 = s.scroll_x2;
    if (s.view_y1 < s.scroll_y1) s.view_y1 = s.scroll_y1;
    if (s.view_y2 > s.scroll_y2) s.view_y2 = s.scroll_y2;
    return s;
}

// Once for every exposed rectangle of the frame, clipped to it and to the
// picture area.
void LOCATOR::draw_locator(const STATE &s, int cross, int view, int scroll) {
    if (s.cross_x == -1 && s.cross_y == -1)
        return;
    int xb = get_xbase(), yb = get_ybase(), w = get_xlen(), h = get_ylen();
    // The exposed list belongs to this call and is deleted at the end.
    JSECT_RECT *r = get_exposed();
    for (int i = 0; i < r->get_cnt(); i++) {
        RECT e = r->get_seg(i);
        push_clip_region(e.x1, e.y1, e.x2, e.y2);
        push_clip_region(xb, yb, xb + w - 1, yb + h - 1);
        // The cross hairs stop one pixel short of the picture's sides. The view box is drawn last,
        // so it wins where the shapes share pixels.
        draw_line(xb + 1, yb + s.cross_y, xb + w - 2, yb + s.cross_y, cross);
        draw_line(xb + s.cross_x, yb + 1, xb + s.cross_x, yb + h - 2, cross);
        draw_box(xb + s.scroll_x1, yb + s.scroll_y1, xb + s.scroll_x2, yb + s.scroll_y2, scroll);
        draw_box(xb + s.view_x1, yb + s.view_y1, xb + s.view_x2, yb + s.view_y2, view);
        pop_clip_region();
        pop_clip_region();
    }
    delete r;
}

void LOCATOR::clear_locator() {
    int xb = get_xbase(), yb = get_ybase();
    // The constructor sets this face colour to 0, the colour erase_locator draws with, so both
    // ways of erasing leave the same ground.
    int face = (*picture_field->get_colour_properties())[COLOUR_PROPERTIES::FACE];
    JSECT_RECT *r = get_exposed();
    for (int i = 0; i < r->get_cnt(); i++) {
        RECT e = r->get_seg(i);
        push_clip_region(e.x1, e.y1, e.x2, e.y2);
        draw_solid_box(xb, yb, xb + get_xlen() - 1, yb + get_ylen() - 1, face);
        pop_clip_region();
    }
    delete r;
}

void LOCATOR::refresh() {
    if (!is_init_complete())
        return;
    STATE s = calc_locator_params();
    if (cmp_locator_params(s, state))
        return;
    // The old shapes must be erased while state still holds them; once it is overwritten their
    // positions are lost.
    erase_locator(state);
    state = s;
    draw_locator(state);
}

void LOCATOR::force_refresh() {
    if (!is_init_complete())
        return;
    clear_locator();
    state = calc_locator_params();
    draw_locator(state);
}

void LOCATOR::use_locator(MOUSE *current, MOUSE *) {
    if (!current || !dwin)
        return;
    int w = get_xlen(), h = get_ylen();
    // The reverse of calc_locator_params: pixel 50 of 100 becomes 512 in 1024ths, and the last
    // pixel, 99, becomes 1013.
    long x = ((long)(current->x - get_xbase()) << 10) / w;
    long y = ((long)(current->y - get_ybase()) << 10) / h;
    dwin->relocate_sliders(x, y);
    // Redraws here only if the window does not name this locator as its own.
    if (dwin->get_locator() != this)
        refresh();
}

void LOCATOR::locator_pressed(MOUSE *current, MOUSE *previous) {
    // The handler that holds the pointer inside is set for the length of a drag only; the press
    // itself already moves the view.
    loc_zone->set_obj_zone_deactivated(task_func(&LOCATOR::locator_deactivated));
    use_locator(current, previous);
}

void LOCATOR::locator_released(MOUSE *, MOUSE *) {
    // Lets the pointer leave the zone again once the button is up.
    loc_zone->set_obj_zone_deactivated(nullptr);
}

void LOCATOR::locator_deactivated(MOUSE *current, MOUSE *) {
    if (!current || !loc_zone)
        return;
    int x = current->x, y = current->y;
    // Each coordinate is limited by itself: in a zone from 10 to 109, an x of 115 becomes 109 and
    // a y inside is kept.
    int cx = x < loc_zone->x1 ? loc_zone->x1 : (x > loc_zone->x2 ? loc_zone->x2 : x);
    int cy = y < loc_zone->y1 ? loc_zone->y1 : (y > loc_zone->y2 ? loc_zone->y2 : y);
    if (cx != x || cy != y) {
        // The pointer stays on the locator's edge for the whole drag.
        current->x = cx;
        current->y = cy;
        ZONE::set_mouse_coord(cx, cy);
    }
}

LOCATOR *get_locator_control(CONTROL *c) {
    // The base check comes first because dynamic_cast needs a live object to read its type from.
    if (!c || c->validate_control_object())
        X_FATAL("invalid CONTROL\n");
    LOCATOR *l = dynamic_cast<LOCATOR *>(c);
    if (!l || l->validate_locator_object())
        X_FATAL("invalid LOCATOR\n");
    return l;
}

// The cast from void does not adjust the address, so p must have been made from a CONTROL pointer.
LOCATOR *get_locator_control(void *p) { return get_locator_control(static_cast<CONTROL *>(p)); }
