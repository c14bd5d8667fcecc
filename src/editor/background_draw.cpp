// Background redraw: the task list, its dispatch on idle turns, and the
// steps of the window's two redraw programs (the full redraw and the edit
// redraw).
#include "editor/background_draw.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/times.h>
#include <unistd.h>

#include "editor/dwin.h"
#include "editor/locator.h"
#include "objects/edit_object.h"
#include "raster/block.h"
#include "raster/clip.h"
#include "raster/screen.h"
#include "settings/err_log.h"
#include "shapes/shape_common.h"
#include "toolkit/picture_field.h"
#include "toolkit/pointer.h"


BACKGROUND_DRAW *BACKGROUND_DRAW::root = nullptr;

BACKGROUND_DRAW::BACKGROUND_DRAW(DWIN *w, const STEP *program, int n)
    : next(nullptr), bytes_left(0), clear_position(nullptr), fill_colour(0), row(0), block_map(), block_map_valid(0),
      current_block(nullptr), image_block(nullptr), mask_block(nullptr), window(w), step(0), object(0) {
    if (BACKGROUND_DRAW *old = find(w))
        delete old;
    for (int i = 0; i < STEP_CNT; i++)
        steps[i] = i < n ? program[i] : &DWIN::invalid_bgnd_func;
    next = root;
    root = this;
}

BACKGROUND_DRAW::~BACKGROUND_DRAW() {
    for (BACKGROUND_DRAW **p = &root; *p; p = &(*p)->next)
        if (*p == this) {
            *p = next;
            break;
        }
    if (block_map_valid)
        free(block_map.alloc);
    free(current_block);
    free(image_block);
    free(mask_block);
}

BACKGROUND_DRAW *BACKGROUND_DRAW::find(DWIN *w) {
    for (BACKGROUND_DRAW *t = root; t; t = t->next)
        if (t->window == w)
            return t;
    return nullptr;
}

bool BACKGROUND_DRAW::end_full_redraw(DWIN *w) {
    BACKGROUND_DRAW *t = find(w);
    if (!t)
        return false;
    for (const STEP &s : t->steps)
        if (s == &DWIN::copy_block_to_screen) {
            delete t;
            return true;
        }
    return false;
}

void BACKGROUND_DRAW::delete_window_tasks(DWIN *w) {
    while (BACKGROUND_DRAW *t = find(w))
        delete t;
}

int BACKGROUND_DRAW::count() {
    int n = 0;
    for (BACKGROUND_DRAW *t = root; t; t = t->next)
        n++;
    return n;
}

void BACKGROUND_DRAW::current_to_image() {
    free(image_block);
    image_block = current_block;
    current_block = nullptr;
}

void BACKGROUND_DRAW::current_to_mask() {
    free(mask_block);
    mask_block = current_block;
    current_block = nullptr;
}

// Each slice ends with the window showing what it drew.
void BACKGROUND_DRAW::dispatch_root() {
    if (root)
        root->dispatch();
    x11_flush();
}

void BACKGROUND_DRAW::dispatch() {
    DWIN *w = window;
    if (!w->has_frame_focus()) {
        w->set_window_dirty();
        delete this;
        return;
    }
    // Blocks of another size than the picture area (the window was resized
    // while the task ran) are thrown away: the task ends and a full redraw
    // at the new size starts.
    int xlen = w->get_scrn_xlen(), ylen = w->get_scrn_ylen();
    for (SCRN_BLK *b : {current_block, image_block, mask_block})
        if (b && (blk_xlen(b) != xlen || blk_ylen(b) != ylen)) {
            delete this;
            w->refresh_drawing();
            return;
        }
    (w->*steps[step])(this);
}

// ---------------------------------------------------------------- the steps

namespace {

// Hides the pointer while pixels under it change, and shows it again.
struct POINTER_HIDDEN {
    bool hidden;
    POINTER_HIDDEN(int x1, int y1, int x2, int y2) : hidden(mouse_intersects_rectangle(x1, y1, x2, y2) != 0) {
        if (hidden)
            erase_mouse();
    }
    ~POINTER_HIDDEN() {
        if (hidden)
            redraw_mouse();
    }
};

// The clock tick the drawing loop watches: ticks of the process-times
// clock's length (1 / _SC_CLK_TCK s) read from the coarse monotonic clock,
// which costs no system call; the times() of the tick counter would cost
// more than drawing a small object does.
long current_tick() {
    static const long per_second = sysconf(_SC_CLK_TCK) > 0 ? sysconf(_SC_CLK_TCK) : 100;
    timespec ts;
    if (clock_gettime(CLOCK_MONOTONIC_COARSE, &ts) != 0) {
        struct tms t;
        return (long)times(&t);
    }
    return (long)ts.tv_sec * per_second + (long)(ts.tv_nsec / (1000000000L / per_second));
}

} // namespace

void DWIN::redirect_screen(BACKGROUND_DRAW *t) {
    int w = get_scrn_xlen(), h = get_scrn_ylen();
    free(t->current_block);
    t->current_block = mak_scrn_blk(w, h);
    t->bytes_left = w * h;
    t->clear_position = blk_pixels(t->current_block);
    t->step++;
}

void DWIN::init_block_colour(BACKGROUND_DRAW *t) {
    if (t->bytes_left > BACKGROUND_DRAW::CLEAR_CHUNK) {
        memset(t->clear_position, t->fill_colour, BACKGROUND_DRAW::CLEAR_CHUNK);
        t->clear_position += BACKGROUND_DRAW::CLEAR_CHUNK;
        t->bytes_left -= BACKGROUND_DRAW::CLEAR_CHUNK;
        return;
    }
    memset(t->clear_position, t->fill_colour, (size_t)t->bytes_left);
    t->clear_position += t->bytes_left;
    t->bytes_left = 0;
    t->step++;
}

void DWIN::draw_picture_field_to_memory_start(BACKGROUND_DRAW *t) {
    t->object = 0;
    t->step++;
}

void DWIN::draw_to_block(BACKGROUND_DRAW *t) {
    SCRN_BLK *b = t->current_block;
    if (!b) {
        // No block to draw into: start over from the beginning.
        t->step = 0;
        return;
    }
    int w = blk_xlen(b), h = blk_ylen(b);
    if (!t->block_map_valid || t->block_map.bytes_per_line != w || t->block_map.lines != h) {
        if (t->block_map_valid)
            free(t->block_map.alloc);
        t->block_map = gen_screen_map(blk_pixels(b), w, h);
        t->block_map_valid = 1;
        return;
    }
    // The picture area becomes block coordinates 0 .. w - 1, 0 .. h - 1 for
    // the one nested step.
    int sx1 = get_scrn_x1(), sy1 = get_scrn_y1();
    int bw = picture_field->get_border_width();
    int px1 = picture_field->CONTROL::get_x1(), py1 = picture_field->CONTROL::get_y1();
    int px2 = picture_field->CONTROL::get_x2(), py2 = picture_field->CONTROL::get_y2();
    ddev.x_origin += sx1;
    ddev.y_origin += sy1;
    picture_field->set_coord(-bw, -bw, w + bw - 1, h + bw - 1);
    SCREEN_MAP former = get_screen_map();
    set_screen_map(t->block_map);
    CLIP_RECT former_clip = clip_region;
    ::push_clip_region(0, 0, w - 1, h - 1);
    clip_region = CLIP_RECT{0, 0, w - 1, h - 1};

    int before = t->step;
    t->step++;
    (this->*t->steps[t->step])(t);

    ::pop_clip_region();
    clip_region = former_clip;
    set_screen_map(former);
    picture_field->set_coord(px1, py1, px2, py2);
    ddev.x_origin -= sx1;
    ddev.y_origin -= sy1;
    if (t->step == before + 1) {
        t->step = before;
    } else {
        free(t->block_map.alloc);
        t->block_map = SCREEN_MAP();
        t->block_map_valid = 0;
    }
}

void DWIN::draw_picture_field_to_memory(BACKGROUND_DRAW *t) {
    int n = gph_obj.get_len();
    if (t->object < n) {
        long start = current_tick();
        push_clip_region();
        do {
            if (GRAPHIC_OBJECT_CORE *o = gph_obj.get(t->object))
                o->dwin_draw();
            t->object++;
        } while (t->object < n && current_tick() == start);
        pop_clip_region();
    }
    if (t->object >= n)
        t->step++;
}

void DWIN::copy_block_to_screen(BACKGROUND_DRAW *t) {
    bool still = drawn_for_now(redraw_started) && redraw_started.settling == shape_settling_outlines &&
                 target_is_screen();
    release_image();
    {
        POINTER_HIDDEN p(get_scrn_x1(), get_scrn_y1(), get_scrn_x2(), get_scrn_y2());
        put_block(get_scrn_x1(), get_scrn_y1(), t->current_block);
    }
    SCRN_BLK *drawn = t->current_block;
    t->current_block = nullptr;
    delete t;
    keep_redrawn_picture(drawn, still);
}

// What a full redraw starts from; the picture it puts is kept only when
// all of it still holds at the end (its slices leave room for changes).
void DWIN::note_redraw_start() {
    REDRAWN_PICTURE &r = redraw_started;
    r.x1 = get_scrn_x1();
    r.y1 = get_scrn_y1();
    r.x2 = get_scrn_x2();
    r.y2 = get_scrn_y2();
    r.view = ddev;
    r.objects = gph_obj.get_len();
    r.changes = drawing_changes;
    r.settling = shape_settling_outlines;
    x11_guard_screen_rect(r.x1, r.y1, r.x2, r.y2);
    r.screen = x11_guard_count();
}

void DWIN::keep_redrawn_picture(SCRN_BLK *blk, bool good) {
    free(redrawn.block);
    redrawn = redraw_started;
    redrawn.block = blk;
    redrawn.good = blk && good;
    x11_guard_screen_rect(redrawn.x1, redrawn.y1, redrawn.x2, redrawn.y2);
    redrawn.screen = x11_guard_count();
    redrawn.outlines = shape_outline_changes;
}

// The drawing, the view and the picture area are what the picture was
// drawn for, and nothing but what this window counted in was drawn over it
// since (a change drawn at once shows there even when it does not count
// itself as one).
bool DWIN::drawn_for_now(const REDRAWN_PICTURE &r) {
    return r.changes == drawing_changes && r.objects == gph_obj.get_len() && r.view.scale == ddev.scale &&
           r.view.x_origin == ddev.x_origin && r.view.y_origin == ddev.y_origin && r.x1 == get_scrn_x1() &&
           r.y1 == get_scrn_y1() && r.x2 == get_scrn_x2() && r.y2 == get_scrn_y2() && r.screen == x11_guard_count();
}

bool DWIN::redrawn_picture_holds() {
    return redrawn.good && redrawn.block && blk_xlen(redrawn.block) == get_scrn_xlen() &&
           blk_ylen(redrawn.block) == get_scrn_ylen() && drawn_for_now(redrawn) &&
           redrawn.outlines == shape_outline_changes && !BACKGROUND_DRAW::find(this) && target_is_screen();
}

void DWIN::put_back_redrawn_picture() {
    release_image();
    {
        POINTER_HIDDEN p(get_scrn_x1(), get_scrn_y1(), get_scrn_x2(), get_scrn_y2());
        put_block(get_scrn_x1(), get_scrn_y1(), redrawn.block);
    }
    redrawn.screen = x11_guard_count();
}

void DWIN::update_edit_screen_image_complete(BACKGROUND_DRAW *t) {
    t->current_to_image();
    t->fill_colour = 15;
    t->step++;
}

void DWIN::draw_edit_objects_pre_edit_to_memory(BACKGROUND_DRAW *t) {
    EDIT_OBJECT_LIST *list = get_ed_obj_list();
    for (int i = 0; list && i < list->get_len(); i++) {
        EDIT_OBJECT *e = list->get(i);
        if (!e || e->get_id() < 0 || e->get_id() >= gph_obj.get_len())
            continue;
        GRAPHIC_OBJECT_CORE *o = gph_obj.get(e->get_id());
        if (!o)
            continue;
        o->make_visible(e->is_visible());
        o->dwin_erase();
        o->make_visible(0);
    }
    t->step++;
}

void DWIN::update_edit_screen_mask_complete(BACKGROUND_DRAW *t) {
    t->current_to_mask();
    t->row = 0;
    t->step++;
}

void DWIN::update_edit_screen_loop(BACKGROUND_DRAW *t) {
    int w = get_scrn_xlen(), h = get_scrn_ylen();
    SCRN_BLK *image = t->image_block, *mask = t->mask_block;
    if (!image || !mask || blk_xlen(image) != w || blk_ylen(image) != h || blk_xlen(mask) != w ||
        blk_ylen(mask) != h) {
        // The blocks no longer fit the picture area: a full redraw at the
        // present size takes over.
        X_REPORT("blocks do not match screen\n");
        delete t;
        refresh_drawing();
        return;
    }
    int k = (w + BACKGROUND_DRAW::CLEAR_CHUNK - 1) / w;
    int first = t->row, last = first + k < h ? first + k - 1 : h - 1;
    int sx1 = get_scrn_x1(), sy1 = get_scrn_y1();
    // Only the part of the rows on the screen is touched.
    int cx1 = sx1 > clip_region.x1 ? sx1 : clip_region.x1;
    int cx2 = sx1 + w - 1 < clip_region.x2 ? sx1 + w - 1 : clip_region.x2;
    int cy1 = sy1 + first > clip_region.y1 ? sy1 + first : clip_region.y1;
    int cy2 = sy1 + last < clip_region.y2 ? sy1 + last : clip_region.y2;
    if (cx1 <= cx2 && cy1 <= cy2 && target_is_screen()) {
        POINTER_HIDDEN p(sx1, sy1 + first, sx1 + w - 1, sy1 + last);
        bool changed = false;
        for (int sy = cy1; sy <= cy2; sy++) {
            const unsigned char *ir = blk_pixels(image) + (size_t)(sy - sy1) * w;
            const unsigned char *mr = blk_pixels(mask) + (size_t)(sy - sy1) * w;
            select_line_bank(sy);
            unsigned char *fb = screen_addr(0, sy);
            for (int sx = cx1; sx <= cx2; sx++) {
                int c = sx - sx1;
                if (mr[c] != 15 && ir[c] != 0) {
                    fb[sx] ^= ir[c];
                    changed = true;
                }
            }
        }
        // The rows of the turn reach the window as one rectangle.
        if (changed)
            x11_refresh_screen(cx1, cy1, cx2, cy2);
    }
    t->row = last + 1;
    if (t->row >= h)
        delete t;
}

void DWIN::invalid_bgnd_func(BACKGROUND_DRAW *) { X_FATAL("should never reach here\n"); }

void DWIN::refresh_drawing() {
    redrawn.good = false;
    note_redraw_start();
    if (!redraw_in_background) {
        BACKGROUND_DRAW::delete_window_tasks(this);
        push_clip_region();
        reset_solid_box(get_scrn_x1(), get_scrn_y1(), get_scrn_x2(), get_scrn_y2());
        draw_objects(0);
        pop_clip_region();
        return;
    }
    static const BACKGROUND_DRAW::STEP full[] = {
        &DWIN::redirect_screen,     &DWIN::init_block_colour,           &DWIN::draw_picture_field_to_memory_start,
        &DWIN::draw_to_block,       &DWIN::draw_picture_field_to_memory, &DWIN::copy_block_to_screen};
    new BACKGROUND_DRAW(this, full, (int)(sizeof full / sizeof full[0]));
}

void DWIN::refresh_non_edit_display() {
    redrawn.good = false;
    static const BACKGROUND_DRAW::STEP edit[] = {&DWIN::redirect_screen,
                                                 &DWIN::init_block_colour,
                                                 &DWIN::draw_picture_field_to_memory_start,
                                                 &DWIN::draw_to_block,
                                                 &DWIN::draw_picture_field_to_memory,
                                                 &DWIN::update_edit_screen_image_complete,
                                                 &DWIN::redirect_screen,
                                                 &DWIN::init_block_colour,
                                                 &DWIN::draw_to_block,
                                                 &DWIN::draw_edit_objects_pre_edit_to_memory,
                                                 &DWIN::update_edit_screen_mask_complete,
                                                 &DWIN::update_edit_screen_loop};
    new BACKGROUND_DRAW(this, edit, (int)(sizeof edit / sizeof edit[0]));
}
