// The frame stack, the focus rules, exposure lists, text focus and the
// whole-screen refresh.
#include <cstring>

#include "raster/box.h"
#include "raster/clip.h"
#include "raster/screen.h"
#include "settings/err_log.h"
#include "toolkit/control_frame.h"
#include "toolkit/toolkit_hooks.h"

namespace {
// Positions 1 (bottom) to ctl_frame_stk_ptr (top); position 0 is not used.
CONTROL_FRAME *ctl_frame_stk[CONTROL_FRAME::MAX_FRAMES + 1];
// Serves as both the count and the index of the top frame; 0 means an empty stack.
int ctl_frame_stk_ptr = 0;
}  // namespace

int CONTROL_FRAME::get_count() { return ctl_frame_stk_ptr; }

CONTROL_FRAME *CONTROL_FRAME::get_control_frame(int i) {
    // i counts from 0 at the bottom, one less than the stack position, so the top frame is
    // get_count() - 1.
    if (i < 0 || i >= ctl_frame_stk_ptr)
        X_FATAL("invalid indx=%d\n", i);
    return ctl_frame_stk[i + 1];
}

CONTROL_FRAME *CONTROL_FRAME::find_control_frame(const char *nm, int n) {
    if (n <= 0 || !nm)
        return nullptr;
    // n counts matches from the top: with A, B, A on the stack, n = 1 gives the upper A and n = 2
    // the lower. n drops only when a name matches.
    for (int i = ctl_frame_stk_ptr; i >= 1; i--)
        if (strcmp(ctl_frame_stk[i]->get_name(), nm) == 0 && --n == 0)
            return ctl_frame_stk[i];
    return nullptr;
}

int CONTROL_FRAME::stack_position() {
    for (int i = ctl_frame_stk_ptr; i >= 1; i--)
        if (ctl_frame_stk[i] == this)
            return i;
    return -1;
}

void CONTROL_FRAME::push_on_frame_stack() {
    if (ctl_frame_stk_ptr >= MAX_FRAMES)
        X_FATAL("ctl_frame_stk overflow\n");
    if (ctl_frame_stk_ptr > 0) {
        CONTROL_FRAME *top = ctl_frame_stk[ctl_frame_stk_ptr];
        // The old top is told while it is still on top. Its border is reset here because
        // give_focus_to_frame finds the new frame already on top, and frame_to_top then returns
        // without touching any border.
        top->take_focus_from_frame();
        top->remove_frame_focus_colour();
    }
    ctl_frame_stk[++ctl_frame_stk_ptr] = this;
    give_focus_to_frame();
}

void CONTROL_FRAME::remove_from_frame_stack() {
    int pos = stack_position();
    if (pos < 0)
        X_FATAL("base CONTROL_FRAME cannot be found in ctl_frame_stk\n");
    // Frames above move down one place to close the gap. The focus is not handed on here; the
    // frame that becomes the top is not notified.
    for (int i = pos; i < ctl_frame_stk_ptr; i++)
        ctl_frame_stk[i] = ctl_frame_stk[i + 1];
    ctl_frame_stk[ctl_frame_stk_ptr--] = nullptr;
}

void CONTROL_FRAME::move_to_stack_top() {
    int pos = stack_position();
    if (pos < 0)
        X_FATAL("base CONTROL_FRAME cannot be found in ctl_frame_stk\n");
    // Only the order changes. Nothing is drawn and no saved image is exchanged, so frame_to_top
    // does that work around this call.
    for (int i = pos; i < ctl_frame_stk_ptr; i++)
        ctl_frame_stk[i] = ctl_frame_stk[i + 1];
    ctl_frame_stk[ctl_frame_stk_ptr] = this;
}

// There is no separate focus flag: the top of the stack is the frame with the focus.
int CONTROL_FRAME::has_frame_focus() { return ctl_frame_stk_ptr > 0 && ctl_frame_stk[ctl_frame_stk_ptr] == this; }

void CONTROL_FRAME::set_frame_focus() {
    if (ctl_frame_stk_ptr == 0 || has_frame_focus())
        return;
    // This must precede the raise, after which the old holder is no longer at the top.
    ctl_frame_stk[ctl_frame_stk_ptr]->take_focus_from_frame();
    give_focus_to_frame();
}

void CONTROL_FRAME::give_focus_to_frame() {
    if (is_nested())
        X_FATAL("trying to give focus to non-base CONTROL_FRAME\n");
    // Switches the focus zone off, so a frame with the focus no longer has it catching presses.
    // The layout code in CONTROL_FRAME tests for these same values.
    if (focus_zone)
        focus_zone->set_region(-1, -1, -1, -1);
    frame_to_top();
    focus_aquired();
}

void CONTROL_FRAME::take_focus_from_frame() {
    if (is_nested())
        X_FATAL("trying to take focus from non-base CONTROL_FRAME\n");
    focus_lost();
    // The zone covers the whole frame again, so that a press anywhere on it can be caught first.
    if (focus_zone && catches_first_press())
        focus_zone->set_region(x1, y1, x2, y2);
}

void CONTROL_FRAME::mouse_give_focus_to_frame(MOUSE *, MOUSE *) {
    if (ctl_frame_stk_ptr > 0)
        ctl_frame_stk[ctl_frame_stk_ptr]->take_focus_from_frame();
    give_focus_to_frame();
}

void CONTROL_FRAME::add_frame_focus_colour() { draw_border_colours(true); }
void CONTROL_FRAME::remove_frame_focus_colour() { draw_border_colours(false); }

JSECT_RECT *CONTROL_FRAME::get_exposed() {
    int pos = stack_position();
    if (pos < 0)
        X_FATAL("base CONTROL_FRAME cannot be found in ctl_frame_stk\n");
    return get_exposed(pos);
}

JSECT_RECT *CONTROL_FRAME::get_uncovered() {
    int pos = stack_position();
    // Unlike get_exposed(), this answers null for a frame that is not on the stack.
    return pos < 0 ? nullptr : get_exposed(pos);
}

JSECT_RECT *CONTROL_FRAME::get_exposed(int position) {
    if (position < 1 || position > ctl_frame_stk_ptr || ctl_frame_stk[position] != this)
        X_FATAL("invalid frame_indx\n");
    // Starts with the whole frame and cuts out each frame above it. A frame over x = 0 to 99 with
    // an equally tall one above from x = 50 keeps 0 to 49. The caller must delete the list.
    JSECT_RECT *r = new JSECT_RECT(x1, y1, x2, y2);
    for (int i = position + 1; i <= ctl_frame_stk_ptr; i++) {
        CONTROL_FRAME *g = ctl_frame_stk[i];
        r->isect(g->x1, g->y1, g->x2, g->y2);
    }
    return r;
}

void CONTROL_FRAME::set_text_focus2(TASK_MOUSE_FUNC handler, void *control) {
    if (zone_arr)
        for (int i = 0; i < zone_arr->get_cnt(); i++)
            if (ZONE *z = zone_arr->get(i))
                z->set_obj_char_received(handler, control);
    // Nested frames have zones of their own, so the call goes down through them; the type test is
    // what makes the cast valid.
    for (int i = 0; i < child_cnt; i++)
        if (children[i] && children[i]->get_control_type() == CT_CONTROL_FRAME)
            static_cast<CONTROL_FRAME *>(children[i])->set_text_focus2(handler, control);
}

void CONTROL_FRAME::refresh_screen() {
    draw_solid_box(0, 0, get_screen_xlen() - 1, get_screen_ylen() - 1, 0);
    // Drawing from the bottom up lets higher frames cover lower ones.
    for (int i = 1; i <= ctl_frame_stk_ptr; i++) {
        CONTROL_FRAME *f = ctl_frame_stk[i];
        DWIN *w = toolkit_hooks.get_dwin ? toolkit_hooks.get_dwin(f) : nullptr;
        if (w && toolkit_hooks.get_background_redraw && toolkit_hooks.set_background_redraw) {
            // Background redraw is switched off only while this frame draws, and its former value
            // is put back. Without the hooks or a window, the frame is drawn directly.
            int was = toolkit_hooks.get_background_redraw(w);
            toolkit_hooks.set_background_redraw(w, 0);
            f->draw();
            toolkit_hooks.set_background_redraw(w, was);
        } else {
            f->draw();
        }
    }
}
