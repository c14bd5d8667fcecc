// The change-level dialog and its place behind the object menu's "level".
#include "objects/change_level_dialog.h"

#include "objects/object_core.h"
#include "raster/clip.h"
#include "raster/screen.h"
#include "settings/db.h"
#include "settings/err_log.h"
#include "toolkit/button.h"
#include "toolkit/dwin_object_hooks.h"
#include "toolkit/spinner.h"

namespace {

// Lets a user move one object up or down the drawing order of its window through a small pop-up
// dialog. The installed hook creates the dialog on the heap and draws it, with its layout read
// from the settings. The spinner and the two buttons each check that the object still has a place
// in the window's list, change the list through dwin_object_hooks, then call refresh to repaint.
// The dialog holds the object without owning it, and lives until the pointer enters the
// screen-wide zone, whose handler deletes it.
struct KEYS {
    int width, height;
    int spinner_x1, spinner_y1, spinner_width, spinner_height;
    int front_x, front_y, front_xlen, front_ylen;
    int back_x, back_y, back_xlen, back_ylen;

    // Pairs each key with the address of its member so that one loop fills them. The members have
    // no initial values, so a new one needs a row here too.
    KEYS() {
        const struct {
            const char *key;
            int *v;
        } keys[] = {
            {"chg_level.width", &width},
            {"chg_level.height", &height},
            {"chg_level.spinner_x1", &spinner_x1},
            {"chg_level.spinner_y1", &spinner_y1},
            {"chg_level.spinner_width", &spinner_width},
            {"chg_level.spinner_height", &spinner_height},
            {"chg_level.front_button_x", &front_x},
            {"chg_level.front_button_y", &front_y},
            {"chg_level.front_button_xlen", &front_xlen},
            {"chg_level.front_button_ylen", &front_ylen},
            {"chg_level.back_button_x", &back_x},
            {"chg_level.back_button_y", &back_y},
            {"chg_level.back_button_xlen", &back_xlen},
            {"chg_level.back_button_ylen", &back_ylen},
        };
        for (const auto &k : keys)
            get_db_val(k.key, *k.v);
    }
};

// The drawing window the object belongs to; null (noted) for an object of
// no window, whose level nothing can change.
DWIN *window_of(GRAPHIC_OBJECT_CORE *o) {
    DDEV *d = o->get_ddev();
    if (!d || !d->dwin) {
        X_REPORT("object is not in a drawing window\n");
        return nullptr;
    }
    return d->dwin;
}

// The object's window and the length of its list, when the object holds a
// level there; otherwise (noted) nothing may move, as the list would stop
// the program at the object's id.
bool find_level(GRAPHIC_OBJECT_CORE *o, DWIN *&w, int &n) {
    // w and n are filled in on the way: after a false return w may be null and n unset, so callers
    // use them only when the result is true.
    w = window_of(o);
    if (!w)
        return false;
    n = dwin_object_hooks.get_len(w);
    int id = o->get_id();
    if (id < 0 || id >= n) {
        X_REPORT("object %d is not in the drawing window's list of %d\n", id, n);
        return false;
    }
    return true;
}

// Nothing keeps the pointer, as the dialog deletes itself in self_destruct.
void open_change_level_dialog(GRAPHIC_OBJECT_CORE *o, int x, int y) {
    CHANGE_LEVEL_DIALOG *d = new CHANGE_LEVEL_DIALOG("change_level_dialog", x, y, o);
    d->draw();
}

}  // namespace

CHANGE_LEVEL_DIALOG::CHANGE_LEVEL_DIALOG(const char *name, int x, int y, GRAPHIC_OBJECT_CORE *o)
    : CONTROL_FRAME(name, CT_CHANGE_LEVEL_DIALOG), object(o), spinner(nullptr), front_button(nullptr),
      back_button(nullptr), dialog_valid_word(CHANGE_LEVEL_DIALOG_VALID_WORD) {
    KEYS k;
    // Paired with the pop at the end; the frame's colours and the three controls are set up in
    // between.
    push_default_colour();
    set_colour_properties(get_default_colour());
    set_coord(x, y, x + k.width, y + k.height);
    set_border_required(BORDER_ALWAYS);
    set_border((_3D_TYPE_ENUM)5, 3);

    // The spinner takes inclusive corners, hence the - 1: with x = 100, spinner_x1 = 10 and
    // spinner_width = 50 it spans 110 to 159. The buttons take lengths instead.
    int sx1 = x + k.spinner_x1, sy1 = y + k.spinner_y1;
    spinner = new SPINNER("spinner", sx1, sy1, sx1 + k.spinner_width - 1, sy1 + k.spinner_height - 1,
                          task_func(&CHANGE_LEVEL_DIALOG::log_func), this, (int)object->get_id());
    // Both button methods are overloaded, so the cast is needed to pick the form that takes the
    // two MOUSE pointers.
    typedef void (CHANGE_LEVEL_DIALOG::*ZONE_HANDLER)(MOUSE *, MOUSE *);
    front_button = new BUTTON("front_button", x + k.front_x, y + k.front_y, k.front_xlen, k.front_ylen, "FRONT",
                              task_func(static_cast<ZONE_HANDLER>(&CHANGE_LEVEL_DIALOG::front_button_pressed)), this);
    back_button = new BUTTON("back_button", x + k.back_x, y + k.back_y, k.back_xlen, k.back_ylen, "BACK",
                             task_func(static_cast<ZONE_HANDLER>(&CHANGE_LEVEL_DIALOG::back_button_pressed)), this);
    append_control(spinner);
    append_control(front_button);
    append_control(back_button);
    pop_default_colour();
}

CHANGE_LEVEL_DIALOG::~CHANGE_LEVEL_DIALOG() { dialog_valid_word = CHANGE_LEVEL_DIALOG_VALID_WORD + 1; }

void CHANGE_LEVEL_DIALOG::init_control_frame() {
    // This zone has no handler. The screen-wide one below covers the same rectangle, so without
    // this one the pointer over the dialog would lie only in the zone that closes it.
    ZONE *over = new ZONE();
    over->set_region(x1, y1, x2, y2);
    append_zone(over);
    // Anywhere else on the screen: the pointer has left the dialog.
    ZONE *beyond = new ZONE();
    beyond->set_region(0, 0, get_screen_xlen() - 1, get_screen_ylen() - 1);
    beyond->set_context(this);
    beyond->set_obj_zone_activated(task_func(&CHANGE_LEVEL_DIALOG::self_destruct));
    append_zone(beyond);
}

void CHANGE_LEVEL_DIALOG::log_func(float value) {
    DWIN *w;
    int n;
    if (!find_level(object, w, n))
        return;
    // Compared as a float first: a value beyond the int range has no
    // integer part to cut to.
    int level;
    // With n = 5, 7.0 gives 4, -3.0 gives 0 and 2.7 gives 2. Written as a negation so that a NaN,
    // which fails every comparison, also ends at n - 1 and never reaches the cast.
    if (!(value < (float)n))
        level = n - 1;
    else if (value <= -1.0f)
        level = 0;
    else
        level = (int)value;
    // The spinner shows the level applied, also for a typed fraction.
    if ((float)level != value)
        spinner->set_value((float)level);
    // An unchanged level leaves the list and the screen alone, though the spinner may already have
    // been corrected above.
    int current = object->get_id();
    if (level == current)
        return;
    dwin_object_hooks.swap(w, current, level);
    refresh();
}

void CHANGE_LEVEL_DIALOG::front_button_pressed() {
    DWIN *w;
    int n;
    if (!find_level(object, w, n))
        return;
    // Read before reset_id, because both removal calls need the old index.
    int current = object->get_id();
    dwin_object_hooks.extract(w, current);
    dwin_object_hooks.delete_item(w, current);
    object->reset_id();
    dwin_object_hooks.append(w, object);
    // The id is read back from the object after the append, not worked out here, so the spinner
    // shows the level the list gave it.
    spinner->set_value((float)object->get_id());
    refresh();
}

void CHANGE_LEVEL_DIALOG::back_button_pressed() {
    DWIN *w;
    int n;
    if (!find_level(object, w, n))
        return;
    int current = object->get_id();
    dwin_object_hooks.extract(w, current);
    dwin_object_hooks.delete_item(w, current);
    object->reset_id();
    // Index 0 is drawn first, so the object ends up behind all the others.
    dwin_object_hooks.insert_item(w, object, 0);
    spinner->set_value((float)object->get_id());
    refresh();
}

void CHANGE_LEVEL_DIALOG::front_button_pressed(MOUSE *, MOUSE *) { front_button_pressed(); }
void CHANGE_LEVEL_DIALOG::back_button_pressed(MOUSE *, MOUSE *) { back_button_pressed(); }

// No member may be touched after this, and the dialog must have been made with new.
void CHANGE_LEVEL_DIALOG::self_destruct(MOUSE *, MOUSE *) { delete this; }

// Only the uncovered parts of the window within the object's rectangle are
// drawn again; the dirty mark has the rest redrawn once the window has the
// focus back.
void CHANGE_LEVEL_DIALOG::refresh() {
    DWIN *w = window_of(object);
    if (!w)
        return;
    CONTROL_FRAME *f = dwin_object_hooks.frame(w);
    if (f) {
        JSECT_RECT *exposed = f->get_exposed();
        // Remembers the clip stack's height, so that the loop at the end removes whatever the
        // window and object clips pushed, however many entries that was.
        int depth = clip_stk_indx;
        dwin_object_hooks.push_clip_region(w);
        object->clip_to_object();
        for (int i = 0; i < exposed->get_cnt(); i++) {
            RECT r = exposed->get_seg(i);
            if (!r.valid)
                continue;
            // The pop below runs whatever the push returns; only the drawing depends on the
            // result.
            if (push_clip_region(r.x1, r.y1, r.x2, r.y2))
                dwin_object_hooks.draw_all_objects(w);
            pop_clip_region();
        }
        while (clip_stk_indx > depth)
            pop_clip_region();
        // The list of exposed rectangles belongs to this method once get_exposed returns it.
        delete exposed;
    }
    dwin_object_hooks.set_window_dirty(w);
}

CHANGE_LEVEL_DIALOG *get_change_level_dialog_control(CONTROL *c) {
    WIDGET_CHECKED_CAST(CHANGE_LEVEL_DIALOG, c, get_change_level_dialog_valid_word,
                        CHANGE_LEVEL_DIALOG::CHANGE_LEVEL_DIALOG_VALID_WORD, "invalid CHANGE_LEVEL_DIALOG\n");
}

// The pointer must have been a CONTROL * when it became void *, since the cast back from void *
// adjusts no address.
CHANGE_LEVEL_DIALOG *get_change_level_dialog_control(void *p) {
    return get_change_level_dialog_control(static_cast<CONTROL *>(p));
}

void install_change_level_dialog() { object_core_services.change_level = open_change_level_dialog; }
