// The drawing window: construction and layout, the viewport with its zoom
// and scroll sliders, the focus protocol, the locator of the window, and
// closing.
#include "editor/dwin.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "editor/background_draw.h"
#include "editor/locator.h"
#include "editor/status_display.h"
#include "editor/unsaved_question.h"
#include "objects/edit_object.h"
#include "objects/property.h"
#include "objects/write_object_list.h"
#include "shapes/image.h"
#include "raster/box.h"
#include "raster/clip.h"
#include "raster/dump.h"
#include "settings/db.h"
#include "settings/err_log.h"
#include "shapes/textbox.h"
#include "toolkit/colour_selector.h"
#include "toolkit/picture_field.h"
#include "toolkit/pointer.h"
#include "toolkit/slider.h"
#include "toolkit/title_field.h"

// Set by focus_aquired and cleared by focus_lost and the destructor; null while no drawing window
// holds the focus.
DWIN *focused_dwin = nullptr;
// Mouse and key handlers on their way from the window that lost the focus to the one that gains
// it. All drawing windows share this zone, and its contents count only once focus_zone_state_valid
// is set by the first focus_lost.
ZONE *DWIN::focus_zone_state = new ZONE();
int DWIN::focus_zone_state_valid = 0;
// The locator in transit: focus_lost parks it here and the next focus_aquired takes it. While it
// is parked no window's locator member points at it, so code that looks for the locator must check
// both places.
LOCATOR *DWIN::focus_locator_state = nullptr;
ZONE_ARR *DWIN::overlay_zone_arr = nullptr;
int DWIN::scale_hpos = 0, DWIN::scale_vpos = 0, DWIN::relocate_hpos = 0, DWIN::relocate_vpos = 0;
std::vector<DWIN *> DWIN::all_windows;

const char *(*dwin_vchar_font_name)(int id) = nullptr;
void (*dwin_vchar_scale)(int scale) = nullptr;
void (*dwin_font_selector_hook)(DWIN *w) = nullptr;

namespace {

// Reports go to the status line's fields; before the status line exists
// (a window in a test) they go nowhere.
void report_pair(STATUS_DISPLAY *f, int a, int b) {
    if (f)
        f->report(a, b);
}
void report_int(STATUS_DISPLAY *f, int v) {
    if (f)
        f->report(v);
}
void report_text(STATUS_DISPLAY *f, const char *t) {
    if (f)
        f->report(t);
}

int setting(const char *key) {
    int v = 0;
    get_db_val(key, v);
    return v;
}

// Names the reference edge that each edge of the control follows on a resize. The horizontal
// slider gives Y2 for both its top and bottom, so it keeps its height and stays at the lower edge,
// while X1 and X2 let it stretch in width.
void follow(CONTROL *c, int x1_ref, int y1_ref, int x2_ref, int y2_ref) {
    c->reset_resize_attributes();
    c->set_resize_attribute(make_resize_attribute(RA_X1, x1_ref));
    c->set_resize_attribute(make_resize_attribute(RA_Y1, y1_ref));
    c->set_resize_attribute(make_resize_attribute(RA_X2, x2_ref));
    c->set_resize_attribute(make_resize_attribute(RA_Y2, y2_ref));
}

// The frames the drawings handed back by Close live in; the receiver owns
// the objects, which keep pointing at their frame.
std::vector<std::unique_ptr<DDEV>> &handed_over_frames() {
    // Entries are added but not removed, so a frame stays valid as long as the program runs.
    // Holding pointers keeps each frame's address fixed when the vector grows.
    static std::vector<std::unique_ptr<DDEV>> frames;
    return frames;
}

// The flag belongs to the caller, which keeps it in a static variable, so each message is reported
// once per run.
void note_once(bool &noted, const char *what) {
    if (noted)
        return;
    noted = true;
    X_REPORT("%s is not available in this version\n", what);
}

} // namespace

DWIN::DWIN(const char *name, OBJECT_LIST *list, int width, int height, COMPLETED_FUNC completed_cb,
           ABORTED_FUNC aborted_cb, TASK *ctx)
    : CONTROL_FRAME(name ? name : "dwin", CT_DWIN), picture_ready(0), gph_obj("GPH_OBJ Object Valiation", this),
      locator(nullptr), slider_lock(0), relocation_lock(0), world_xrange(0), world_yrange(0), base_xlen(0),
      base_ylen(0), ndc_x(512), ndc_y(512), req_x(512), req_y(512), scrollable_xbase(0), scrollable_ybase(0),
      scrollable_xrange(0), scrollable_yrange(0), view_xbase(0), view_ybase(0), keyboard_textbox(nullptr),
      focus_image(nullptr), own_zone(nullptr), current_zone(nullptr), picture_field(nullptr), hslider(nullptr),
      vslider(nullptr), sslider(nullptr), title(nullptr), comment(nullptr), ddev(), drawing_width(width),
      drawing_height(height), completed(completed_cb), aborted(aborted_cb), context(ctx), dirty(0),
      redraw_in_background(1), drawing_changed(0), setting_scrn_xlen(0), setting_scrn_ylen(0), question(nullptr),
      colour_selector(nullptr), printer_dialog(nullptr) {
    int scrn_x = setting("dwin.scrn_x"), scrn_y = setting("dwin.scrn_y");
    int scrn_xlen = setting("dwin.scrn_xlen"), scrn_ylen = setting("dwin.scrn_ylen");
    int min_width = setting("dwin.min_width"), min_height = setting("dwin.min_height");
    int x1 = setting("dwin.x1"), y1 = setting("dwin.y1");
    int xlen = setting("dwin.xlen"), ylen = setting("dwin.ylen");
    int xs_x1 = setting("dwin.xslider_x1"), xs_y1 = setting("dwin.xslider_y1"), xs_len = setting("dwin.xslider_len");
    int ys_x1 = setting("dwin.yslider_x1"), ys_y1 = setting("dwin.yslider_y1"), ys_len = setting("dwin.yslider_len");
    int ss_x1 = setting("dwin.sslider_x1"), ss_y1 = setting("dwin.sslider_y1"), ss_len = setting("dwin.sslider_len");
    int slider_type = setting("dwin.slider_type");
    int title_x = setting("dwin.title_x"), title_y = setting("dwin.title_y");
    int title_xlen = setting("dwin.title_xlen"), title_ylen = setting("dwin.title_ylen");

    set_colour_properties(get_default_colour());
    set_coord(x1, y1, x1 + xlen - 1, y1 + ylen - 1);
    set_border((_3D_TYPE_ENUM)96, 6);
    set_min_width(min_width);
    set_min_height(min_height);

    // The field reaches 3 pixels past the picture on each side. With scrn_x 10 and scrn_xlen 100
    // it runs from 7 to 112, relative to x1, around picture pixels 10 to 109.
    picture_field = new PICTURE_FIELD("picture_field", x1 + scrn_x - 3, y1 + scrn_y - 3, x1 + scrn_x + scrn_xlen + 2,
                                      y1 + scrn_y + scrn_ylen + 2, task_func(&DWIN::refresh_picture_field), this);
    (*picture_field->get_colour_properties())[COLOUR_PROPERTIES::FACE] = 0;
    follow(picture_field, RA_REF_X1, RA_REF_Y1, RA_REF_X2, RA_REF_Y2);

    // The get_scrn calls read the picture field, so it must exist by now. The two base lengths
    // stay at this first size and are what slider_slog multiplies for a zoom.
    base_xlen = get_scrn_xlen();
    base_ylen = get_scrn_ylen();
    ddev.scale = base_xlen;
    ddev.x_origin = -get_scrn_x1();
    ddev.y_origin = -get_scrn_y1();
    ddev.dwin = this;
    world_xrange = base_xlen;
    world_yrange = base_ylen;
    // The shift by 10 undoes the 1024ths in which a centre is given, so 512 is the middle of the
    // world. calc_viewport replaces these starting values with ones held inside the world.
    scrollable_xbase = ((512 * world_xrange) >> 10) - scrn_xlen;
    scrollable_ybase = ((512 * world_yrange) >> 10) - scrn_ylen;
    scrollable_xrange = 2 * scrn_xlen;
    scrollable_yrange = 2 * scrn_ylen;

    hslider = new SLIDER("horizontal_slider", 2 * slider_type + 1, xs_x1, xs_y1, xs_len,
                         task_func(&DWIN::slider_hlog), this);
    follow(hslider, RA_REF_X1, RA_REF_Y2, RA_REF_X2, RA_REF_Y2);
    vslider = new SLIDER("vertical_slider", 2 * slider_type, ys_x1, ys_y1, ys_len, task_func(&DWIN::slider_vlog),
                         this);
    follow(vslider, RA_REF_X2, RA_REF_Y1, RA_REF_X2, RA_REF_Y2);
    set_scroll_steps();
    sslider = new SLIDER("scale_slider", 2 * slider_type, ss_x1, ss_y1, ss_len, task_func(&DWIN::slider_slog), this);
    follow(sslider, RA_REF_X1, RA_REF_Y1, RA_REF_X1, RA_REF_Y2);
    title = new TITLE_FIELD("title", x1 + title_x, y1 + title_y, title_xlen, title_ylen, "");
    follow(title, RA_REF_X1, RA_REF_Y1, RA_REF_X2, RA_REF_Y1);

    if (list) {
        // The objects are cloned, so the caller's list stays as it was. For transform_object the
        // window's frame briefly takes on the scale of the incoming drawing with its origin at 0;
        // the view's own frame is put back after the loop.
        DDEV kept = ddev;
        ddev.scale = std::max(width, height);
        ddev.x_origin = 0;
        ddev.y_origin = 0;
        for (int i = 0; i < list->get_len(); i++) {
            GRAPHIC_OBJECT_CORE *o = list->get(i);
            if (!o)
                continue;
            GRAPHIC_OBJECT_CORE *c = o->clone_object();
            c->reset_id();
            c->transform_object(&ddev);
            gph_obj.append(c);
        }
        ddev = kept;
    }

    append_control(title);
    append_control(hslider);
    append_control(vslider);
    append_control(sslider);
    append_control(picture_field);
    all_windows.push_back(this);
}

DWIN::~DWIN() {
    free(redrawn.block);
    // The objects die with the list after this body: none may call back
    // into the window.  The typing box lets go of the zone before the
    // zone's handlers are saved for the next window (they must not name a
    // box that goes now), and the focus image's grid zone goes too.
    if (keyboard_textbox)
        keyboard_textbox->unset_keyboard_focus();
    keyboard_textbox = nullptr;
    if (IMAGE_OBJECT *i = focus_image) {
        // Cleared before the call, so anything detach_focus reaches in this window no longer finds
        // a focus image.
        focus_image = nullptr;
        i->detach_focus();
    }
    delete question;
    question = nullptr;
    delete_dialogs();
    // The selector would hand its colour to this window.
    if (colour_selector && LOCAL_COLOUR_SELECTOR::local_colour_selector == colour_selector)
        delete colour_selector;
    colour_selector = nullptr;
    // The locator (held, or in transit while a menu of this window is on
    // top) goes to another drawing window, or away with this one.
    LOCATOR *l = locator;
    if (!l && focus_locator_state && LOCATOR::dwin == this)
        l = focus_locator_state;
    if (l) {
        locator = nullptr;
        if (focus_locator_state == l)
            focus_locator_state = nullptr;
        // Frames named "dwin" are tried by number until none is left. The type test is what makes
        // the static_cast valid, since a frame of another type could bear the name.
        DWIN *heir = nullptr;
        for (int n = 1; CONTROL_FRAME *f = CONTROL_FRAME::find_control_frame("dwin", n); n++)
            if (f != this && f->get_control_frame_type() == CT_DWIN) {
                heir = static_cast<DWIN *>(f);
                break;
            }
        if (heir) {
            heir->take_locator(l);
        } else {
            l->set_frame_focus();
            delete l;
            LOCATOR::dwin = nullptr;
            if (is_init_complete() && !is_nested())
                set_frame_focus();
        }
    }
    // focus_lost saves this zone's handlers for the next window. The locator member is null by
    // now, so the call cannot put a locator that was handed on or deleted back in transit.
    if (is_init_complete())
        focus_lost();
    if (overlay_zone_arr && overlay_zone_arr->get_cnt() > 0)
        X_FATAL("overlay_zone_arr != NULL)\n");
    // A task of this window must not run after it.
    BACKGROUND_DRAW::delete_window_tasks(this);
    if (LOCATOR::dwin == this)
        LOCATOR::dwin = nullptr;
    if (focused_dwin == this)
        focused_dwin = nullptr;
    // any_unsaved_window follows every pointer in this list without a test, so a window has to
    // leave it before it goes.
    all_windows.erase(std::remove(all_windows.begin(), all_windows.end(), this), all_windows.end());
    delete comment;
    comment = nullptr;
    // The object list and its objects go with the members; then the frame.
}

void DWIN::launch_dwin(void *) {
    // Without a receiver the window belongs to itself: close_dwin and quit_dwin delete it, after a
    // question if the drawing has changed. That is why the pointer is not kept here.
    DWIN *w = new DWIN(nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr);
    w->draw();
}

void DWIN::init_control_frame() {
    own_zone = new ZONE();
    own_zone->set_region(get_scrn_x1(), get_scrn_y1(), get_scrn_x2(), get_scrn_y2());
    own_zone->set_context(this);
    own_zone->set_obj_draw_mouse_ptr(&TASK::draw_solid_mouse_ptr);
    own_zone->set_obj_erase_mouse_ptr(&TASK::erase_solid_mouse_ptr);
    own_zone->set_obj_mouse_moved(task_func(&DWIN::track_mouse));
    current_zone = own_zone;
    append_zone(own_zone);
    // The edit handlers are installed only while no window has saved any. Later windows get theirs
    // from focus_zone_state in focus_aquired, so the tool in use carries over.
    if (!focus_zone_state_valid)
        install_dwin_edit_obj();
}

// ---------------------------------------------------------------- geometry

int DWIN::get_scrn_x1() const { return picture_field->get_x1(); }
int DWIN::get_scrn_y1() const { return picture_field->get_y1(); }
int DWIN::get_scrn_x2() const { return picture_field->get_x2(); }
int DWIN::get_scrn_y2() const { return picture_field->get_y2(); }

// Turns the wished centre, req_x and req_y in 1024ths of the world, into a view that stays inside
// the world. With a world of 4000 and a picture of 800, a request of 50 gives centre 195, which is
// moved to 400, and ndc_x becomes 102. The request itself is left alone, so a later zoom starts
// again from the wish and not from the clamped centre.
void DWIN::calc_viewport() {
    int xl = get_scrn_xlen(), yl = get_scrn_ylen();
    ndc_x = req_x;
    ndc_y = req_y;
    // The divisors are at least 1, and the 64-bit type keeps the products with 1024 from
    // overflowing at large zooms.
    long long wx = world_xrange > 0 ? world_xrange : 1, wy = world_yrange > 0 ? world_yrange : 1;
    long long cx = ((long long)ndc_x * world_xrange) >> 10;
    if (cx < xl / 2) {
        cx = xl / 2;
        ndc_x = (int)(cx * 1024 / wx);
    } else if (world_xrange < cx + xl / 2) {
        cx = world_xrange - xl / 2;
        ndc_x = (int)(cx * 1024 / wx);
    }
    long long cy = ((long long)ndc_y * world_yrange) >> 10;
    if (cy < yl / 2) {
        cy = yl / 2;
        ndc_y = (int)(cy * 1024 / wy);
    } else if (world_yrange < cy + yl / 2) {
        cy = world_yrange - yl / 2;
        ndc_y = (int)(cy * 1024 / wy);
    }
    // The origin is what must be added to a screen coordinate to get a world coordinate, so the
    // picture's left edge maps to cx - xl / 2.
    ddev.x_origin = (int)(cx - xl / 2 - get_scrn_x1());
    ddev.y_origin = (int)(cy - yl / 2 - get_scrn_y1());
    // The scroll sliders cover a stretch twice the picture's size around the centre, not the whole
    // world. With world 4000, picture 800 and centre 2000 it runs from 1200 to 2800.
    view_xbase = (int)(cx - xl);
    view_ybase = (int)(cy - yl);
    scrollable_xbase = view_xbase;
    scrollable_ybase = view_ybase;
    scrollable_xrange = std::min(2 * xl, world_xrange);
    scrollable_yrange = std::min(2 * yl, world_yrange);
    if (scrollable_xbase < 0)
        scrollable_xbase = 0;
    // Near the far edge the stretch is pushed back to end at the world's edge: centre 3600 would
    // start it at 2800, so it starts at 2400. In a world smaller than two pictures the range is
    // the whole world and the start becomes 0.
    if (world_xrange - 2 * xl < scrollable_xbase)
        scrollable_xbase = world_xrange - scrollable_xrange;
    if (scrollable_ybase < 0)
        scrollable_ybase = 0;
    if (world_yrange - 2 * yl < scrollable_ybase)
        scrollable_ybase = world_yrange - scrollable_yrange;
    report_pair(ndc_xy_status, ndc_x, ndc_y);
    report_pair(v_xy_status, (int)cx, (int)cy);
    report_pair(ddev_xyoffset_status, ddev.x_origin, ddev.y_origin);
    // The arrow steps are shares of the scrollable range, so they must be worked out again
    // whenever it changes.
    set_scroll_steps();
}

// The scroll sliders' positions for the present view; a direction whose
// range does not exceed the picture keeps the value it had.
void DWIN::compute_positions(int &hpos, int &vpos) {
    int xl = get_scrn_xlen(), yl = get_scrn_ylen();
    // view_xbase + xl - xl / 2 is the left edge of the view. With the left edge at 1600, a range
    // starting at 1200 and 1600 long, and a picture of 800, the slider stands at 400 * 1000 / 800
    // = 500. The test also keeps the divisor above zero.
    if (scrollable_xrange - xl > 0)
        hpos = (int)((long long)(view_xbase + xl - xl / 2 - scrollable_xbase) * 1000 / (scrollable_xrange - xl));
    if (scrollable_yrange - yl > 0)
        vpos = (int)((long long)(view_ybase + yl - yl / 2 - scrollable_ybase) * 1000 / (scrollable_yrange - yl));
}

void DWIN::move_sliders(int hpos, int vpos, int &lock) {
    // lock is slider_lock or relocation_lock. While either is set, slider_hlog and slider_vlog
    // only report, so placing the sliders to match a view already worked out does not scroll or
    // redraw it again.
    lock = 1;
    hslider->set_slider(hpos);
    vslider->set_slider(vpos);
    lock = 0;
}

void DWIN::refresh_locator() {
    if (locator)
        locator->refresh();
}

// A new scale or origin redraws the picture from a cleared area, as a full
// refresh does: erasing each object at its old place first would cost as
// much drawing again.  A zoom scales and draws each object in one visit,
// while the object is still in the cache: an object's pixels depend only
// on its own scaled place, so the picture is the same as after scaling
// them all first.
void DWIN::slider_slog(int position) {
    if (!picture_ready)
        return;
    // Position 1000 is zoom 1 and position 0 is zoom 10. At 500 the factor is 5.5, so a base
    // length of 800 gives a world of 4400.
    float factor = (float)(1000 - position) * 9.0f / 1000.0f + 1.0f;
    world_xrange = (int)(factor * (float)base_xlen);
    world_yrange = (int)(factor * (float)base_ylen);
    ddev.scale = std::min(world_xrange, world_yrange);
    if (dwin_vchar_scale)
        dwin_vchar_scale(ddev.scale);
    calc_viewport();
    compute_positions(scale_hpos, scale_vpos);
    move_sliders(scale_hpos, scale_vpos, slider_lock);
    BACKGROUND_DRAW::end_full_redraw(this);
    push_clip_region();
    reset_solid_box(get_scrn_x1(), get_scrn_y1(), get_scrn_x2(), get_scrn_y2());
    for (int i = 0; i < gph_obj.get_len(); i++)
        if (GRAPHIC_OBJECT_CORE *o = gph_obj.get(i)) {
            o->scale_object();
            o->dwin_draw();
        }
    pop_clip_region();
    refresh_locator();
    report_pair(world_xyrange_status, world_xrange, world_yrange);
    report_pair(new_xyoffset_status, scale_hpos, scale_vpos);
    report_int(val_status, 1000 - position);
    report_int(ddev_size_status, ddev.scale);
}

// How far into its scrollable range the view lies: the share the slider
// gives of range pixels, read from the slider's own fine position, so
// that each arrow step moves the picture by the same whole pixels.
long long DWIN::scrolled_by(SLIDER *s, long long range, int position) {
    if (range <= 0)
        return 0;
    // The slider's fine position, when it is the one the call reports.
    long long fine = (long long)position * 1000;
    // The slider keeps thousandths of a position. Fine values from 499450 to 500449 count as
    // position 500; outside that span the reported position is used instead.
    if (s && (s->get_position() + 550) / 1000 == position)
        fine = s->get_position();
    // Rounds to the nearest pixel: a range of 800 at fine position 500000 gives 400.
    return (range * fine + 500000) / 1000000;
}

// One arrow step scrolls a sixteenth of the picture, in whole pixels.
void DWIN::set_scroll_steps() {
    int xl = get_scrn_xlen(), yl = get_scrn_ylen();
    struct {
        SLIDER *s;
        long long range;
        int len;
    } sliders[] = {{hslider, (long long)scrollable_xrange - xl, xl}, {vslider, (long long)scrollable_yrange - yl, yl}};
    for (auto &d : sliders) {
        // A range of zero or less means there is nothing to scroll that way, and it must not reach
        // the division below.
        if (!d.s || d.range <= 0)
            continue;
        long long step = std::max(1, d.len / 16);
        // The step in millionths of the range, the unit scrolled_by divides out again. A picture
        // of 800 steps 50 pixels; over a range of 800 that is 62500, which scrolled_by turns back
        // into exactly 50.
        long long millionths = (step * 1000000 + d.range / 2) / d.range;
        d.s->set_arrow_step((int)std::max(1LL, std::min(millionths, 1000000LL)));
    }
}

void DWIN::slider_hlog(int position) {
    if (!picture_ready)
        return;
    int xl = get_scrn_xlen();
    if (!slider_lock && !relocation_lock) {
        // p is the world coordinate of the new centre. With the range starting at 1200, 400 pixels
        // scrolled and a picture of 800 it is 2000, or 512 in a world of 4000. The start of the
        // range is not moved here, so it stays put under the slider while the user drags.
        long long p = scrollable_xbase + scrolled_by(hslider, scrollable_xrange - xl, position) + xl / 2;
        ndc_x = req_x = (int)(p * 1024 / (world_xrange > 0 ? world_xrange : 1));
        int origin = (int)(p - xl / 2 - get_scrn_x1());
        // Small slider moves can land on the same pixel; then the picture is already right and the
        // redraw is saved.
        if (origin != ddev.x_origin) {
            ddev.x_origin = origin;
            refresh();
            refresh_locator();
        }
    }
    // The coordinates of the picture's centre are reported even under a lock, when the view was
    // moved by other code.
    display_window_coord(get_scrn_x1() + xl / 2, get_scrn_y1() + get_scrn_ylen() / 2);
    report_int(hlog1_status, position);
    report_int(hlog2_status, ddev.x_origin);
}

void DWIN::slider_vlog(int position) {
    if (!picture_ready)
        return;
    int yl = get_scrn_ylen();
    if (!slider_lock && !relocation_lock) {
        // The same calculation as in slider_hlog for the vertical direction; a change to one has
        // to be made in the other too.
        long long p = scrollable_ybase + scrolled_by(vslider, scrollable_yrange - yl, position) + yl / 2;
        ndc_y = req_y = (int)(p * 1024 / (world_yrange > 0 ? world_yrange : 1));
        int origin = (int)(p - yl / 2 - get_scrn_y1());
        if (origin != ddev.y_origin) {
            ddev.y_origin = origin;
            refresh();
            refresh_locator();
        }
    }
    display_window_coord(get_scrn_x1() + get_scrn_xlen() / 2, get_scrn_y1() + yl / 2);
    report_int(vlog1_status, position);
}

void DWIN::relocate_sliders(long x, long y) {
    // Must come before calc_viewport changes the origin, because the objects have to be erased at
    // the places where they were drawn.
    erase_all_dwin_objects_safe();
    req_x = (int)x;
    req_y = (int)y;
    calc_viewport();
    // Unlike in slider_slog, the request takes the clamped centre, so a later zoom holds the place
    // the view really reached.
    req_x = ndc_x;
    req_y = ndc_y;
    compute_positions(relocate_hpos, relocate_vpos);
    move_sliders(relocate_hpos, relocate_vpos, relocation_lock);
    // The objects are drawn over what the window showed; a full redraw
    // that had not shown its picture yet starts again at the new view.
    bool redrawing = BACKGROUND_DRAW::end_full_redraw(this);
    draw_all_dwin_objects_safe();
    if (redrawing)
        refresh_drawing();
    refresh_locator();
}

void DWIN::reposition_control(int dx1, int dy1, int dx2, int dy2) {
    CONTROL_FRAME::reposition_control(dx1, dy1, dx2, dy2);
    // The frame's origin contains the picture's screen position, so even a plain move of the
    // window makes it stale. The mouse zone has to follow as well; it is null until
    // init_control_frame has run.
    calc_viewport();
    if (own_zone)
        own_zone->set_region(get_scrn_x1(), get_scrn_y1(), get_scrn_x2(), get_scrn_y2());
}

void DWIN::resize_control_parent_relative(int dx1, int dy1, int dx2, int dy2) {
    CONTROL_FRAME::resize_control_parent_relative(dx1, dy1, dx2, dy2);
    calc_viewport();
    if (own_zone)
        own_zone->set_region(get_scrn_x1(), get_scrn_y1(), get_scrn_x2(), get_scrn_y2());
    int hpos = 0, vpos = 0;
    compute_positions(hpos, vpos);
    // The sliders are left alone until the first picture has been asked for; refresh_picture_field
    // sets the zoom slider at that point.
    if (picture_ready)
        move_sliders(hpos, vpos, slider_lock);
    refresh_locator();
}

void DWIN::refresh_picture_field() {
    if (!picture_ready) {
        // Set before the slider is moved, since slider_slog returns at once while it is 0.
        // Position 1000 starts the window at zoom 1.
        picture_ready = 1;
        sslider->set_slider(1000);
    }
    refresh_drawing();
}

// ---------------------------------------------------------------- focus

void DWIN::focus_lost() {
    CONTROL_FRAME::focus_lost();
    if (focused_dwin == this)
        focused_dwin = nullptr;
    if (own_zone) {
        focus_zone_state->copy_all_mouse_events(own_zone);
        focus_zone_state_valid = 1;
    }
    // Handlers set through current_zone while another frame has the focus now land in the shared
    // zone, from which the next drawing window copies them.
    current_zone = focus_zone_state;
    if (locator) {
        focus_locator_state = locator;
        locator = nullptr;
    }
}

void DWIN::focus_aquired() {
    CONTROL_FRAME::focus_aquired();
    focused_dwin = this;
    current_zone = own_zone;
    // Catches up on a redraw that set_window_dirty put off while the window was without the focus.
    if (dirty) {
        dirty = 0;
        refresh_drawing();
    }
    if (focus_zone_state_valid && own_zone) {
        own_zone->copy_all_mouse_events(focus_zone_state);
        // Keystrokes go to this window's own typing box, never to one of
        // the window the handlers came from.
        if (own_zone->get_char_received_param() && own_zone->get_char_received_param() != keyboard_textbox)
            own_zone->set_obj_char_received(static_cast<TASK_MOUSE_FUNC>(&TASK::dummy_func), nullptr);
    }
    if (focus_locator_state) {
        LOCATOR *l = focus_locator_state;
        // Emptied before the handover, so the locator is never both in transit and held by a
        // window.
        focus_locator_state = nullptr;
        take_locator(l);
    }
}

// ---------------------------------------------------------------- locator

void DWIN::take_locator(LOCATOR *l) {
    locator = l;
    l->attach(this);
}

void DWIN::create_locator() {
    int x = setting("dwin.locator_x"), y = setting("dwin.locator_y"), xlen = setting("dwin.locator_xlen");
    // The locator has the proportions of the picture at zoom 1: a width of 200 for a base of 800
    // by 600 gives a height of 150.
    int height = (int)((long long)xlen * base_ylen / (base_xlen > 0 ? base_xlen : 1));
    locator = new LOCATOR("locator", this, x, y, x + xlen, y + height);
    locator->draw();
}

void DWIN::delete_locator() {
    LOCATOR *l = locator;
    // A parked locator is deleted only if it was last attached to this window; another window's is
    // left in transit.
    if (!l && focus_locator_state && LOCATOR::dwin == this)
        l = focus_locator_state;
    if (!l)
        return;
    locator = nullptr;
    if (focus_locator_state == l)
        focus_locator_state = nullptr;
    l->set_frame_focus();
    delete l;
    if (LOCATOR::dwin == this)
        LOCATOR::dwin = nullptr;
}

// Only one locator exists: one in transit (the menu that chose "Show
// locator" has the focus) counts as this window's.
void DWIN::cross_hairs_toggle() {
    // If the parked locator belongs to another window, neither branch applies and no second
    // locator is made.
    if (locator || (focus_locator_state && LOCATOR::dwin == this))
        delete_locator();
    else if (!focus_locator_state)
        create_locator();
}

// ---------------------------------------------------------------- colour, font, values

EDIT_OBJECT_LIST *DWIN::get_ed_obj_list() {
    // Made on the first call and shared by all drawing windows; no window deletes it.
    static EDIT_OBJECT_LIST *list = new EDIT_OBJECT_LIST(nullptr);
    return list;
}

void DWIN::select_colour(int colour) {
    if (DEFAULT_PROPERTY::default_property)
        DEFAULT_PROPERTY::default_property->set_colour(colour);
}

void DWIN::invoke_colour_selector(int x, int y) {
    // The selector opens on the current default colour, or on 15 when there is no default
    // property. select_colour serves as both of its callbacks, so either one changes the default
    // property.
    int colour = DEFAULT_PROPERTY::default_property ? DEFAULT_PROPERTY::default_property->get_colour() : 15;
    colour_selector = LOCAL_COLOUR_SELECTOR::open("local_colour_selector", x - 8, y - 8, colour,
                                                  task_func(&DWIN::select_colour), task_func(&DWIN::select_colour),
                                                  this);
}

void DWIN::font_dialog_launch() {
    static bool noted = false;
    if (dwin_font_selector_hook)
        dwin_font_selector_hook(this);
    else
        note_once(noted, "the font selector");
}

void DWIN::display_current_font_id(int id) {
    static bool noted = false;
    const char *name = "";
    if (id != -1) {
        if (dwin_vchar_font_name)
            name = dwin_vchar_font_name(id);
        else
            note_once(noted, "the vector font");
    }
    char text[33];
    // Pads or cuts the name to exactly 32 characters, which with the terminator fills the buffer.
    // A short name thus covers what is left of a longer one.
    snprintf(text, sizeof text, "%-32.32s", name ? name : "");
    report_text(font_id_status, text);
}

float DWIN::get_dwin_scale() const {
    int m = std::min(base_xlen, base_ylen);
    return m > 0 ? (float)ddev.scale / (float)m : 0.0f;
}

float DWIN::get_dwin_aspect_ratio() const { return base_ylen > 0 ? (float)base_xlen / (float)base_ylen : 0.0f; }

void DWIN::set_comment(COMMENT *c) {
    // The window owns its comment and deletes it in the destructor. The test lets a caller pass
    // the present comment again without losing it.
    if (c != comment)
        delete comment;
    comment = c;
}

// ---------------------------------------------------------------- drawing

void DWIN::push_clip_region() { ::push_clip_region(get_scrn_x1(), get_scrn_y1(), get_scrn_x2(), get_scrn_y2()); }

void DWIN::draw_objects(int erase) {
    // Objects are visited in list order, so later ones are drawn over earlier ones, and empty
    // slots are skipped. The clip region is the caller's task.
    for (int i = 0; i < gph_obj.get_len(); i++)
        if (GRAPHIC_OBJECT_CORE *o = gph_obj.get(i)) {
            if (erase)
                o->dwin_erase();
            else
                o->dwin_draw();
        }
}

// Clips to the picture area alone and takes no account of frames lying over the window;
// draw_all_dwin_objects_safe does that.
void DWIN::draw_all_dwin_objects() {
    push_clip_region();
    draw_objects(0);
    pop_clip_region();
}

void DWIN::erase_all_dwin_objects() {
    push_clip_region();
    draw_objects(1);
    pop_clip_region();
}

void DWIN::for_each_exposed(void (*fn)(DWIN *, void *), void *ctx) {
    // Before the window is initialised, or when it is nested, fn runs once for the whole picture
    // instead of for each exposed rectangle.
    if (!is_init_complete() || is_nested()) {
        push_clip_region();
        fn(this, ctx);
        pop_clip_region();
        return;
    }
    JSECT_RECT *r = get_exposed();
    // fn runs once per rectangle, so it must bear being repeated, and with nothing exposed it does
    // not run at all. Each turn pushes two clip regions and must pop both.
    for (int i = 0; i < r->get_cnt(); i++) {
        RECT e = r->get_seg(i);
        ::push_clip_region(e.x1, e.y1, e.x2, e.y2);
        push_clip_region();
        fn(this, ctx);
        pop_clip_region();
        pop_clip_region();
    }
    delete r;
}

void DWIN::draw_all_dwin_objects_safe() {
    for_each_exposed([](DWIN *w, void *) { w->draw_objects(0); }, nullptr);
}

void DWIN::erase_all_dwin_objects_safe() {
    for_each_exposed([](DWIN *w, void *) { w->draw_objects(1); }, nullptr);
}

void DWIN::refresh_all_dwin_objects_catagory_list() {
    for (int i = 0; i < gph_obj.get_len(); i++)
        if (GRAPHIC_OBJECT_CORE *o = gph_obj.get(i))
            o->refresh_catagory_list();
}

// Clears the picture and draws it in one go, so the work grows with the number of objects; the
// scroll sliders use it so that the view moves at once.
void DWIN::refresh() {
    BACKGROUND_DRAW::end_full_redraw(this);
    push_clip_region();
    reset_solid_box(get_scrn_x1(), get_scrn_y1(), get_scrn_x2(), get_scrn_y2());
    draw_objects(0);
    pop_clip_region();
}

// Returns 1 when the window has the focus and the caller can draw now. Otherwise it returns 0 and
// leaves the redraw to the next focus_aquired.
int DWIN::set_window_dirty() {
    if (has_frame_focus())
        return 1;
    dirty = 1;
    return 0;
}

void DWIN::print_screen() {
    // Prints the window with the focus, which need not be the one this was called through.
    if (!focused_dwin)
        return;
    ::print_screen(focused_dwin->get_scrn_x1(), focused_dwin->get_scrn_y1(), focused_dwin->get_scrn_x2(),
                   focused_dwin->get_scrn_y2());
}

void DWIN::track_mouse(MOUSE *current, MOUSE *) {
    if (current)
        display_window_coord(current->x, current->y);
}

void DWIN::display_window_coord(int x, int y) { report_pair(dwin_coord_status, x + ddev.x_origin, y + ddev.y_origin); }

// ---------------------------------------------------------------- dialogs, close and quit

void DWIN::adopt_dialog(CONTROL_FRAME *d) {
    // A dialog is entered once at most; a second entry would make delete_dialogs delete it twice.
    if (d && std::find(dialogs.begin(), dialogs.end(), d) == dialogs.end())
        dialogs.push_back(d);
}

// A dialog that goes by itself must be taken off here first, or the destructor of the window would
// delete it again.
void DWIN::release_dialog(CONTROL_FRAME *d) { dialogs.erase(std::remove(dialogs.begin(), dialogs.end(), d), dialogs.end()); }

void DWIN::delete_dialogs() {
    while (!dialogs.empty()) {
        CONTROL_FRAME *d = dialogs.back();
        // Taken off before the delete, so a release_dialog call made while the dialog goes finds
        // nothing to remove and the loop still ends.
        dialogs.pop_back();
        delete d;
    }
}

int DWIN::any_unsaved_window() {
    for (DWIN *w : all_windows)
        if (!w->context && w->drawing_changed)
            return 1;
    return 0;
}

void DWIN::ask_before_closing() {
    // A window has one question at a time; asking again only brings the focus to it.
    if (question) {
        question->set_frame_focus();
        return;
    }
    UNSAVED_QUESTION *q = new UNSAVED_QUESTION(this);
    question = q;
    q->draw();
}

void DWIN::discard_and_close() {
    delete this;
}

void DWIN::close_dwin() {
    // A window with no receiver just goes, after a question if the drawing has changed. Otherwise
    // the drawing is handed to the receiver, and no question is needed.
    if (!context) {
        if (drawing_changed)
            ask_before_closing();
        else
            delete this;
        return;
    }
    // The receiver and its callback are read before the window goes.
    TASK *receiver = context;
    COMPLETED_FUNC done = completed;
    handed_over_frames().emplace_back(new DDEV());
    DDEV *frame = handed_over_frames().back().get();
    frame->scale = drawing_width;
    // The window's frame is set to the drawing's own scale for the transformation and is not put
    // back, because the window is deleted below.
    ddev.scale = std::max(drawing_width, drawing_height);
    ddev.x_origin = 0;
    ddev.y_origin = 0;
    OBJECT_LIST *result = new OBJECT_LIST();
    for (int i = 0; i < gph_obj.get_len(); i++) {
        GRAPHIC_OBJECT_CORE *o = gph_obj.get(i);
        if (!o)
            continue;
        // Clones are handed over because the window's own objects die with it. They are fitted to
        // a frame that outlives the window.
        GRAPHIC_OBJECT_CORE *c = o->clone_object();
        c->transform_object(frame);
        c->reset_id();
        result->append(c);
    }
    // The window is gone before the receiver is called, so the callback can open or focus other
    // windows but must not use this one. Only locals may be used from here on.
    delete this;
    call_task<OBJECT_LIST *>(receiver, done, result);
}

void DWIN::quit_dwin() {
    if (!context) {
        if (drawing_changed)
            ask_before_closing();
        else
            delete this;
        return;
    }
    // With a receiver there is no question even if the drawing has changed: the changes are
    // dropped, and the receiver is told only that the edit was aborted.
    TASK *receiver = context;
    ABORTED_FUNC gone = aborted;
    delete this;
    call_task<>(receiver, gone);
}
