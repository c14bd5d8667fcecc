// The script form controls whose events call procedures, and their
// builders.
#include "script/form_handlers.h"

#include <cstring>

#include "toolkit/widget_images.h"

using namespace QEL;

namespace {

// BUTTON and TEXT_FIELD get their text through this, because a missing script member arrives as a
// null pointer and has to become an empty string first.
const char *text_or_empty(const char *t) { return t ? t : ""; }

// The name member of a control, or its default when missing or empty.
const char *control_name(const STRUCTURE &s, const char *fallback) {
    // The pointer is tested before its first character, so a null member falls through to the
    // default. The result is not a copy; the builders wrap it in a TEXT_COPY at once.
    const char *n = QEL_FRAME::get_member_str(s, "control_name");
    return n && *n ? n : fallback;
}

// Copies a text because the member it came from may be changed by the
// procedures the builders look up names of.
struct TEXT_COPY {
    // Owned by this object, and null when the member was missing, so the handler constructors can
    // still tell a missing name from an empty one.
    char *text;
    explicit TEXT_COPY(const char *t) : text(t ? QEL::strdup(t) : nullptr) {}
    ~TEXT_COPY() { delete[] text; }
    // Copying is forbidden because two objects would delete the same text.
    TEXT_COPY(const TEXT_COPY &) = delete;
    TEXT_COPY &operator=(const TEXT_COPY &) = delete;
    // Lets a copy be passed wherever a const char * is expected. The pointer is valid only while
    // the TEXT_COPY lives, which in the builders is until they return.
    operator const char *() const { return text; }
};

// The largest number of check boxes or LEDs a frame takes: the frames keep
// their state in 32 bits and the list ends with an empty place.
const int MAX_FRAME_ENTRIES = 31;

}   // namespace

// Gives the caller a new array of new texts, both to be released with delete[]. Invalid elements
// are skipped and the rest close up: with three elements of which the second is invalid, *count is
// 2 and options[1] holds the third. Indexes passed to procedures therefore count the kept options,
// not the script's array places. Places from *count on are not initialised, so loops must stop at
// *count.
char **copy_option_list(ARRAY *list, int *count) {
    *count = 0;
    // A null list or one without dimensions counts as empty, so callers can pass the result of
    // get_member_array unchecked.
    int n = list && list->get_dim_cnt() > 0 ? list->get_dim(0) : 0;
    // At least one place is allocated, so an empty list still yields an array that can be deleted
    // like the others.
    char **options = new char *[n > 0 ? n : 1];
    for (int i = 0; i < n; i++) {
        const VALUE *e = list->get_element(i);
        if (!e || e->type == INVALID_VALUE)
            continue;
        options[(*count)++] = QEL::strdup(e->get_str());
    }
    return options;
}

// ---------------------------------------------------------------------------
// List box

QEL_LISTBOX_HANDLER::QEL_LISTBOX_HANDLER(const char *name, int x, int y, int width, int height, int count,
                                         char **opts, const char *click_name, const char *dbl_click_name)
    : LISTBOX(name, x, y, width, height, task_rfunc(&QEL_LISTBOX_HANDLER::opt_cnt),
              task_rfunc(&QEL_LISTBOX_HANDLER::opt_text), task_rfunc(&QEL_LISTBOX_HANDLER::opt_selected),
              task_rfunc(&QEL_LISTBOX_HANDLER::clicked), task_rfunc(&QEL_LISTBOX_HANDLER::dbl_clicked), this,
              nullptr),
      selected(-1), option_count(count), options(opts), click_proc(find_event_proc(click_name)),
      dbl_click_proc(find_event_proc(dbl_click_name)), count_proc(nullptr), option_proc(nullptr),
      selected_proc(nullptr) {}

// The form for a list box whose rows come from the script: it stores no options, and opt_cnt,
// opt_text and opt_selected ask the three procedures whenever the LISTBOX base calls them. The
// names are looked up once, here, and only the symbols found are kept.
QEL_LISTBOX_HANDLER::QEL_LISTBOX_HANDLER(const char *name, int x, int y, int width, int height,
                                         const char *click_name, const char *dbl_click_name, const char *count_name,
                                         const char *option_name, const char *selected_name)
    : LISTBOX(name, x, y, width, height, task_rfunc(&QEL_LISTBOX_HANDLER::opt_cnt),
              task_rfunc(&QEL_LISTBOX_HANDLER::opt_text), task_rfunc(&QEL_LISTBOX_HANDLER::opt_selected),
              task_rfunc(&QEL_LISTBOX_HANDLER::clicked), task_rfunc(&QEL_LISTBOX_HANDLER::dbl_clicked), this,
              nullptr),
      selected(-1), option_count(0), options(nullptr), click_proc(find_event_proc(click_name)),
      dbl_click_proc(find_event_proc(dbl_click_name)), count_proc(find_event_proc(count_name)),
      option_proc(find_event_proc(option_name)), selected_proc(find_event_proc(selected_name)) {}

QEL_LISTBOX_HANDLER::~QEL_LISTBOX_HANDLER() {
    // A list box fed by procedures has null options, hence the test in the loop condition.
    for (int i = 0; options && i < option_count; i++)
        delete[] options[i];
    delete[] options;
}

namespace {
// The integer of a procedure's result, 0 for anything but a value.
int result_int(const TOKEN &t) {
    // The token type is checked before the value is read. A procedure that returns no value thus
    // means no rows to opt_cnt and not selected to opt_selected.
    return t.tok_type == VALUE_TOKEN && t.value.type != INVALID_VALUE ? t.value.get_int() : 0;
}
}   // namespace

int QEL_LISTBOX_HANDLER::opt_cnt() {
    if (own_options())
        return option_count;
    // The guard has to be declared before the dispatch so that it spans the whole call; it ends
    // when this function returns. When click asks for the count, it is therefore gone again before
    // the click procedure runs.
    DRAWING_DISPATCH inside;
    return result_int(QEL_FRAME::dispatch(this, count_proc));
}

// The text stays owned by the list box or by shared_text, so the caller must not delete it. An
// index out of range gives null.
char *QEL_LISTBOX_HANDLER::opt_text(int i) {
    if (own_options())
        return i >= 0 && i < option_count ? options[i] : nullptr;
    // With procedures, a text costs two dispatches, one for the count and one for the option. A
    // negative index is refused before either runs.
    if (i < 0 || i >= opt_cnt())
        return nullptr;
    // One text for every such list box: it lives until the next call.
    static VALUE shared_text;
    DRAWING_DISPATCH inside;
    TOKEN t = QEL_FRAME::dispatch(this, option_proc, i);
    if (t.tok_type != VALUE_TOKEN || t.value.type == INVALID_VALUE)
        return nullptr;
    // The token is local and ends with this call, so the text is moved into the static value
    // before its address is handed out. The cast below only fits the char * the callback type asks
    // for.
    shared_text = VALUE(STRING(t.value.get_str()));
    return const_cast<char *>(shared_text.get_str());
}

int QEL_LISTBOX_HANDLER::opt_selected(int i) {
    // With its own options the box has a single selection. It starts at -1, which matches no row,
    // so nothing is selected until the first click.
    if (own_options())
        return i == selected;
    DRAWING_DISPATCH inside;
    return result_int(QEL_FRAME::dispatch(this, selected_proc, i));
}

// The common path of single and double clicks: check the row, update the display, then call the
// procedure with row and column. The count is asked again here because a procedure may answer
// differently from the last drawing.
void QEL_LISTBOX_HANDLER::click(int i, int column, SYMBOL *procedure) {
    if (i < 0 || i >= opt_cnt())
        return;
    if (own_options()) {
        // Only a changed selection is redrawn, but the procedure runs either way: a second click
        // on row 2 draws nothing and still dispatches 2.
        if (i != selected) {
            selected = i;
            draw();
        }
    } else if (!opt_selected(i)) {
        // With procedures the box has no selection of its own to compare with, so the script's
        // answer for this row decides whether to redraw.
        draw();
    }
    // The procedure may delete this list box: nothing of it is touched after.
    QEL_FRAME::dispatch(this, procedure, i, column);
}

void QEL_LISTBOX_HANDLER::clicked(int i, int column) { click(i, column, click_proc); }
// A double click passes the same row check and selection update as a single one; only the
// procedure differs.
void QEL_LISTBOX_HANDLER::dbl_clicked(int i, int column) { click(i, column, dbl_click_proc); }

// The presence of option_list decides the kind of box: with it the options are copied once,
// without it three more procedure names are read and the rows are asked for at run time.
CONTROL *QEL_FRAME::build_listbox(const STRUCTURE &s) {
    TEXT_COPY name(control_name(s, "qel_listbox"));
    int x = get_member_int(s, "x");
    int y = get_member_int(s, "y");
    int w = get_member_int(s, "width");
    int h = get_member_int(s, "height");
    TEXT_COPY click(get_member_str(s, "click_func_name"));
    TEXT_COPY dbl(get_member_str(s, "dbl_click_func_name"));
    CONTROL *c;
    if (ARRAY *list = get_member_array(s, "option_list")) {
        int n = 0;
        // The list box takes over the array and its texts and frees them in its destructor, so
        // they must not be deleted here.
        char **options = copy_option_list(list, &n);
        c = new QEL_LISTBOX_HANDLER(name, x, y, w, h, n, options, click, dbl);
    } else {
        TEXT_COPY count(get_member_str(s, "get_opt_cnt_func_name"));
        TEXT_COPY option(get_member_str(s, "get_opt_func_name"));
        TEXT_COPY selected(get_member_str(s, "is_opt_selected_func_name"));
        c = new QEL_LISTBOX_HANDLER(name, x, y, w, h, click, dbl, count, option, selected);
    }
    set_common_control_properties(c, s);
    return c;
}

// ---------------------------------------------------------------------------
// Button, icon, slider, spinner, text box, text window

QEL_BUTTON_HANDLER::QEL_BUTTON_HANDLER(const char *name, int x, int y, int width, int height, const char *caption,
                                       const char *pressed_name)
    : BUTTON(name, x, y, width, height, text_or_empty(caption), task_func(&QEL_BUTTON_HANDLER::pressed), this),
      pressed_proc(find_event_proc(pressed_name)) {}

// The mouse states are dropped: the procedure gets no position, only the control it was called
// for.
void QEL_BUTTON_HANDLER::pressed(MOUSE *, MOUSE *) { QEL_FRAME::dispatch(this, pressed_proc); }

// A missing caption stays null in its TEXT_COPY and becomes an empty string in the constructor.
CONTROL *QEL_FRAME::build_button(const STRUCTURE &s) {
    TEXT_COPY name(control_name(s, "qel_button"));
    int x = get_member_int(s, "x");
    int y = get_member_int(s, "y");
    int w = get_member_int(s, "width");
    int h = get_member_int(s, "height");
    TEXT_COPY caption(get_member_str(s, "caption"));
    TEXT_COPY pressed(get_member_str(s, "pressed_func_name"));
    CONTROL *c = new QEL_BUTTON_HANDLER(name, x, y, w, h, caption, pressed);
    set_common_control_properties(c, s);
    return c;
}

// The pictures are fixed, which is why no width or height is taken. Press, release and hold each
// have their own procedure.
QEL_ICON_HANDLER::QEL_ICON_HANDLER(const char *name, int x, int y, const char *pressed_name,
                                   const char *released_name, const char *held_name)
    : ICON(name, x, y, small_slider_up_button_up, small_slider_up_button_down, task_func(&QEL_ICON_HANDLER::pressed),
           task_func(&QEL_ICON_HANDLER::released), task_func(&QEL_ICON_HANDLER::held_down), this, 0, 0),
      pressed_proc(find_event_proc(pressed_name)), released_proc(find_event_proc(released_name)),
      held_proc(find_event_proc(held_name)) {}

void QEL_ICON_HANDLER::pressed(MOUSE *, MOUSE *) { QEL_FRAME::dispatch(this, pressed_proc); }
void QEL_ICON_HANDLER::released(MOUSE *, MOUSE *) { QEL_FRAME::dispatch(this, released_proc); }
void QEL_ICON_HANDLER::held_down(MOUSE *, MOUSE *) { QEL_FRAME::dispatch(this, held_proc); }

CONTROL *QEL_FRAME::build_icon(const STRUCTURE &s) {
    TEXT_COPY name(control_name(s, "qel_icon"));
    int x = get_member_int(s, "x");
    int y = get_member_int(s, "y");
    get_member_int(s, "width");   // read for its warning: the picture sets the size
    get_member_int(s, "height");
    TEXT_COPY pressed(get_member_str(s, "pressed_func_name"));
    TEXT_COPY released(get_member_str(s, "released_func_name"));
    TEXT_COPY held(get_member_str(s, "held_down_func_name"));
    CONTROL *c = new QEL_ICON_HANDLER(name, x, y, pressed, released, held);
    set_common_control_properties(c, s);
    return c;
}

QEL_SLIDER_HANDLER::QEL_SLIDER_HANDLER(const char *name, int type, int x, int y, int length, const char *log_name)
    : SLIDER(name, type, x, y, length, task_func(&QEL_SLIDER_HANDLER::log), this),
      log_proc(find_event_proc(log_name)) {}

// The new slider position is the procedure's only extra argument.
void QEL_SLIDER_HANDLER::log(int position) { QEL_FRAME::dispatch(this, log_proc, position); }

CONTROL *QEL_FRAME::build_slider(const STRUCTURE &s) {
    TEXT_COPY name(control_name(s, "qel_slider"));
    int x = get_member_int(s, "x");
    int y = get_member_int(s, "y");
    int length = get_member_int(s, "length");
    int type = get_member_int(s, "slider_type");
    TEXT_COPY log(get_member_str(s, "log_func_name"));
    CONTROL *c = new QEL_SLIDER_HANDLER(name, type, x, y, length, log);
    set_common_control_properties(c, s);
    return c;
}

// The SPINNER base takes corners, not a size, and the second corner is inclusive: x 10 with width
// 50 ends at 59.
QEL_SPINNER_HANDLER::QEL_SPINNER_HANDLER(const char *name, int x, int y, int width, int height, int value,
                                         const char *log_name)
    : SPINNER(name, x, y, x + width - 1, y + height - 1, task_func(&QEL_SPINNER_HANDLER::log), this, value),
      log_proc(find_event_proc(log_name)) {}

// The value reaches the script as a float, although the builder reads the starting value as an
// integer.
void QEL_SPINNER_HANDLER::log(float value) { QEL_FRAME::dispatch(this, log_proc, value); }

CONTROL *QEL_FRAME::build_spinner(const STRUCTURE &s) {
    TEXT_COPY name(control_name(s, "qel_spinner"));
    int x = get_member_int(s, "x");
    int y = get_member_int(s, "y");
    int w = get_member_int(s, "width");
    int h = get_member_int(s, "height");
    int value = get_member_int(s, "value");
    TEXT_COPY log(get_member_str(s, "log_func_name"));
    CONTROL *c = new QEL_SPINNER_HANDLER(name, x, y, w, h, value, log);
    set_common_control_properties(c, s);
    return c;
}

QEL_TEXTBOX_HANDLER::QEL_TEXTBOX_HANDLER(const char *name, int x, int y, int width, int height, const char *text,
                                         const char *complete_name, const char *abort_name)
    : TEXT_FIELD(name, x, y, width, height, 256, text_or_empty(text), task_func(&QEL_TEXTBOX_HANDLER::completed),
                 task_func(&QEL_TEXTBOX_HANDLER::aborted), this),
      complete_proc(find_event_proc(complete_name)), abort_proc(find_event_proc(abort_name)) {}

// Completing the entry passes the text to its procedure; aborting, below, passes none.
void QEL_TEXTBOX_HANDLER::completed(char *text) { QEL_FRAME::dispatch(this, complete_proc, text); }
void QEL_TEXTBOX_HANDLER::aborted() { QEL_FRAME::dispatch(this, abort_proc); }

CONTROL *QEL_FRAME::build_textbox(const STRUCTURE &s) {
    TEXT_COPY name(control_name(s, "qel_text_field"));
    int x = get_member_int(s, "x");
    int y = get_member_int(s, "y");
    int w = get_member_int(s, "width");
    int h = get_member_int(s, "height");
    TEXT_COPY text(get_member_str(s, "text"));
    TEXT_COPY complete(get_member_str(s, "complete_func_name"));
    TEXT_COPY abort(get_member_str(s, "abort_func_name"));
    CONTROL *c = new QEL_TEXTBOX_HANDLER(name, x, y, w, h, text, complete, abort);
    set_common_control_properties(c, s);
    return c;
}

// The one builder in this group that reads no procedure name; it hands over only the geometry and
// the text.
CONTROL *QEL_FRAME::build_textwin(const STRUCTURE &s) {
    TEXT_COPY name(control_name(s, "qel_text_win"));
    int x = get_member_int(s, "x");
    int y = get_member_int(s, "y");
    int w = get_member_int(s, "width");
    int h = get_member_int(s, "height");
    TEXT_COPY text(get_member_str(s, "text"));
    CONTROL *c = new QEL_TEXTWIN_HANDLER(name, x, y, w, h, text);
    set_common_control_properties(c, s);
    return c;
}

// ---------------------------------------------------------------------------
// Combo box

QEL_COMBOBOX_HANDLER::QEL_COMBOBOX_HANDLER(const char *name, int x, int y, int width, int height, int initial,
                                           const char *log_name, int count, char **opts)
    : COMBOBOX(name, x, y, x + width - 1, y + height - 1, initial, task_func(&QEL_COMBOBOX_HANDLER::choice),
               task_rfunc(&QEL_COMBOBOX_HANDLER::opt_cnt), task_rfunc(&QEL_COMBOBOX_HANDLER::opt_text), this),
      stored(-1), option_count(count), options(opts), log_proc(find_event_proc(log_name)) {}

QEL_COMBOBOX_HANDLER::~QEL_COMBOBOX_HANDLER() {
    // No null test is needed as in the list box: build_combobox passes the array from
    // copy_option_list, which exists even when the count is 0.
    for (int i = 0; i < option_count; i++)
        delete[] options[i];
    delete[] options;
}

// Records the choice, redraws, and calls the procedure last, so no member is used after script
// code has run. Choosing the same entry again skips the redraw but still dispatches.
void QEL_COMBOBOX_HANDLER::choice(int i) {
    if (i < 0 || i >= option_count)
        return;
    if (i != stored) {
        stored = i;
        // A hidden combo box takes the new choice without drawing.
        if (is_visible())
            draw();
    }
    QEL_FRAME::dispatch(this, log_proc, i);
}

CONTROL *QEL_FRAME::build_combobox(const STRUCTURE &s) {
    TEXT_COPY name(control_name(s, "qel_combobox"));
    int x = get_member_int(s, "x");
    int y = get_member_int(s, "y");
    int w = get_member_int(s, "width");
    int h = get_member_int(s, "height");
    int initial = get_member_int(s, "initial_value");
    TEXT_COPY log(get_member_str(s, "log_func_name"));
    int n = 0;
    // A missing option_list gives a count of 0 instead of an error. The handler becomes owner of
    // the array and its texts.
    char **options = copy_option_list(get_member_array(s, "option_list"), &n);
    CONTROL *c = new QEL_COMBOBOX_HANDLER(name, x, y, w, h, initial, log, n, options);
    set_common_control_properties(c, s);
    return c;
}

// ---------------------------------------------------------------------------
// Check frame and LED frame

QEL_CHECK_FRAME_HANDLER::QEL_CHECK_FRAME_HANDLER(const char *name, const char *log_name, CHECKBOX **boxes)
    : CHECKBOX_FRAME(name, task_func(&QEL_CHECK_FRAME_HANDLER::log), this, boxes),
      log_proc(find_event_proc(log_name)) {}

// The cast loses nothing the frame uses, since build_check_frame gives its boxes bits 0 to 31
// only.
void QEL_CHECK_FRAME_HANDLER::log(long value) { QEL_FRAME::dispatch(this, log_proc, static_cast<int>(value)); }

namespace {

// The entries of a check-box or LED list, built by `build` (element
// index, structure), up to the first place that holds no structure and at
// most MAX_FRAME_ENTRIES; a repeated name or a position out of range is
// reported and left out.  The result ends with an empty place.
template <class T, class BUILD>
T **build_frame_entries(const STRUCTURE &s, const char *member, const char *type, BUILD build) {
    // One place more than the limit, 32 in all, and the trailing parentheses set them to null. The
    // list is thus terminated at any count, including when a break leaves the loop early.
    T **out = new T *[MAX_FRAME_ENTRIES + 1]();
    ARRAY *list = QEL_FRAME::get_member_array(s, member);
    int n = list && list->get_dim_cnt() > 0 ? list->get_dim(0) : 0;
    int cnt = 0;
    for (int i = 0; i < n; i++) {
        const VALUE *e = list->get_element(i);
        // The first element that is no structure ends the list; structures after it are not built.
        if (!e || e->type != STRUCT_VALUE) {
            QEL_REPORT("struct expected\n");
            break;
        }
        // Tested after the structure check, so the limit is reported only when a further structure
        // is really there. An array of 40 places with 31 structures stops at the check above
        // instead.
        if (cnt == MAX_FRAME_ENTRIES) {
            X_REPORT("'%s' holds %d entries, only the first %d are built\n", member, n, MAX_FRAME_ENTRIES);
            break;
        }
        // Without room for another control the later entries could not be built either, so the
        // loop ends rather than skips.
        if (!QEL_FRAME::room_for_control())
            break;
        // Checked before building, so a refused entry leaves nothing to delete. Only this entry is
        // dropped and the loop goes on.
        if (!QEL_FRAME::geometry_in_range(e->get_struct(), type))
            continue;
        // The builder gets the element's place in the script list, not cnt. If element 1 is left
        // out, element 2 still gets index 2, so the bits keep matching the script's list.
        T *t = build(e->get_struct(), i);
        // Names are compared after building because the builder fills in the default. Two check
        // boxes without a name are both called "qel_checkbox", so the second counts as repeated.
        bool repeated = false;
        for (int j = 0; j < cnt && !repeated; j++)
            repeated = strcmp(out[j]->get_name(), t->get_name()) == 0;
        if (repeated) {
            // The report uses the control's name, so it has to come before the delete. Nothing
            // else holds the control yet.
            X_REPORT("'%s' holds two controls named '%s', the second is left out\n", member, t->get_name());
            delete t;
            continue;
        }
        out[cnt++] = t;
        // Done only for entries that are kept, so a control deleted as a repeat never gets this
        // far.
        control_handle(t);
    }
    return out;
}

}   // namespace

// The truth value, one bit chosen by the caller, goes straight to the check box. A nonzero
// exclusive member also switches to the red pictures.
CHECKBOX *QEL_FRAME::build_checkbox(const STRUCTURE &s, long truth) {
    TEXT_COPY name(control_name(s, "qel_checkbox"));
    int x = get_member_int(s, "x");
    int y = get_member_int(s, "y");
    int exclusive = get_member_int(s, "exclusive");
    if (exclusive)
        return new CHECKBOX(name, x, y, small_button_up_red, small_button_down_red, truth, exclusive);
    return new CHECKBOX(name, x, y, small_button_up_green, small_button_down, truth, exclusive);
}

LED *QEL_FRAME::build_led(const STRUCTURE &s, int bit_id) {
    TEXT_COPY name(control_name(s, "qel_led"));
    int x = get_member_int(s, "x");
    int y = get_member_int(s, "y");
    // The member's existence is tested, not its value, so an explicit bit_id of 0 replaces the
    // default taken from the list place.
    if (member_exists(s, "bit_id"))
        bit_id = get_member_int(s, "bit_id");
    return new LED(name, bit_id, x, y, small_red_led_off, small_red_led_on);
}

CONTROL *QEL_FRAME::build_check_frame(const STRUCTURE &s) {
    TEXT_COPY name(control_name(s, "qel_checkbox_frame"));
    TEXT_COPY log(get_member_str(s, "log_func_name"));
    CHECKBOX **boxes = build_frame_entries<CHECKBOX>(s, "checkbox_list", "checkbox", [](const STRUCTURE &e, int i) {
        // Each box stands for the bit of its list place, for example place 5 gives 32. The
        // remainder keeps the shift count between 0 and 31.
        return build_checkbox(e, 1L << (i % 32));
    });
    CONTROL *c = new QEL_CHECK_FRAME_HANDLER(name, log, boxes);
    // Only the array of pointers is released; the check boxes live on in the frame.
    delete[] boxes;
    return c;
}

CONTROL *QEL_FRAME::build_led_frame(const STRUCTURE &s) {
    TEXT_COPY name(control_name(s, "qel_led_frame"));
    LED **leds = build_frame_entries<LED>(s, "led_list", "led",
                                        [](const STRUCTURE &e, int i) { return build_led(e, i); });
    // The frame must be built before the loop below, which recognises a refused LED by its missing
    // parent. The loop relies on the empty place at the end of the list.
    CONTROL *c = new QEL_LED_FRAME_HANDLER(name, leds);
    // The frame leaves out (and does not own) LEDs whose bit id it refused.
    for (int i = 0; leds[i]; i++)
        if (!leds[i]->get_parent_control())
            delete leds[i];
    // Released only now because the loop above still reads it; accepted LEDs stay with the frame.
    delete[] leds;
    return c;
}

// ---------------------------------------------------------------------------
// Picture field

const char *const QEL_PICTURE_FIELD_HANDLER::mouse_proc_member[MOUSE_PROCS] = {
    "left_MB_pressed_fname",   "left_MB_released_fname",   "right_MB_pressed_fname", "right_MB_released_fname",
    "middle_MB_pressed_fname", "middle_MB_released_fname", "moved_while_MB_down_fname",
};

QEL_PICTURE_FIELD_HANDLER::QEL_PICTURE_FIELD_HANDLER(const char *name, int x1, int y1, int x2, int y2,
                                                     const char *draw_name, const char *const *mouse_names)
    : PICTURE_FIELD(name, x1, y1, x2, y2, task_func(&QEL_PICTURE_FIELD_HANDLER::paint), this),
      draw_proc(find_event_proc(draw_name)) {
    // Entry i of the names fills mouse_proc[i], so the order of mouse_proc_member must agree with
    // LEFT_PRESSED, MOVED and the other indexes. The caller has to pass MOUSE_PROCS entries, null
    // where a name is missing.
    for (int i = 0; i < MOUSE_PROCS; i++)
        mouse_proc[i] = find_event_proc(mouse_names[i]);
}

// Hooks up the mouse events on the zone, which needs the procedures already looked up by the
// constructor. An event whose procedure was not found gets no callback here.
void QEL_PICTURE_FIELD_HANDLER::init_control() {
    // Without a zone there is nothing to attach callbacks to.
    if (!zone)
        return;
    ZONE *z = zone;
    if (mouse_proc[LEFT_PRESSED])
        z->set_obj_left_button_pressed(task_func(&QEL_PICTURE_FIELD_HANDLER::left_pressed));
    if (mouse_proc[LEFT_RELEASED])
        z->set_obj_left_button_released(task_func(&QEL_PICTURE_FIELD_HANDLER::left_released));
    if (mouse_proc[RIGHT_PRESSED])
        z->set_obj_right_button_pressed(task_func(&QEL_PICTURE_FIELD_HANDLER::right_pressed));
    if (mouse_proc[RIGHT_RELEASED])
        z->set_obj_right_button_released(task_func(&QEL_PICTURE_FIELD_HANDLER::right_released));
    if (mouse_proc[MIDDLE_PRESSED])
        z->set_obj_middle_button_pressed(task_func(&QEL_PICTURE_FIELD_HANDLER::middle_pressed));
    if (mouse_proc[MIDDLE_RELEASED])
        z->set_obj_middle_button_released(task_func(&QEL_PICTURE_FIELD_HANDLER::middle_released));
    // One procedure serves all three drags. It gets the position but not which button is held.
    if (mouse_proc[MOVED]) {
        // Moving with any button held.
        z->set_obj_mouse_moved_while_left_button_down(task_func(&QEL_PICTURE_FIELD_HANDLER::moved));
        z->set_obj_mouse_moved_while_right_button_down(task_func(&QEL_PICTURE_FIELD_HANDLER::moved));
        z->set_obj_mouse_moved_while_middle_button_down(task_func(&QEL_PICTURE_FIELD_HANDLER::moved));
    }
}

void QEL_PICTURE_FIELD_HANDLER::paint() {
    // As in the list box callbacks that feed the drawing, the guard must exist before the dispatch
    // and covers the script's whole draw procedure.
    DRAWING_DISPATCH inside;
    QEL_FRAME::dispatch(this, draw_proc);
}

// Hands the procedure a position relative to the field's upper left corner: a mouse at x 130 over
// a field starting at 100 gives 30. Left of or above the corner the result is negative.
void QEL_PICTURE_FIELD_HANDLER::mouse_event(int which, MOUSE *current) {
    if (!current)
        return;
    QEL_FRAME::dispatch(this, mouse_proc[which], current->x - CONTROL::get_x1(), current->y - CONTROL::get_y1());
}

// These callbacks only turn the event into its index. The second mouse state is ignored; the first
// supplies the position.
void QEL_PICTURE_FIELD_HANDLER::left_pressed(MOUSE *c, MOUSE *) { mouse_event(LEFT_PRESSED, c); }
void QEL_PICTURE_FIELD_HANDLER::left_released(MOUSE *c, MOUSE *) { mouse_event(LEFT_RELEASED, c); }
void QEL_PICTURE_FIELD_HANDLER::right_pressed(MOUSE *c, MOUSE *) { mouse_event(RIGHT_PRESSED, c); }
void QEL_PICTURE_FIELD_HANDLER::right_released(MOUSE *c, MOUSE *) { mouse_event(RIGHT_RELEASED, c); }
void QEL_PICTURE_FIELD_HANDLER::middle_pressed(MOUSE *c, MOUSE *) { mouse_event(MIDDLE_PRESSED, c); }
void QEL_PICTURE_FIELD_HANDLER::middle_released(MOUSE *c, MOUSE *) { mouse_event(MIDDLE_RELEASED, c); }
void QEL_PICTURE_FIELD_HANDLER::moved(MOUSE *c, MOUSE *) { mouse_event(MOVED, c); }

CONTROL *QEL_FRAME::build_picture(const STRUCTURE &s) {
    TEXT_COPY name(control_name(s, "qel_picture_field"));
    int x = get_member_int(s, "x");
    int y = get_member_int(s, "y");
    int w = get_member_int(s, "width");
    int h = get_member_int(s, "height");
    TEXT_COPY draw(get_member_str(s, "draw_func_name"));
    // A plain array instead of TEXT_COPY objects, because the constructor takes a pointer to
    // consecutive char pointers. That makes the delete loop below necessary.
    char *mouse[QEL_PICTURE_FIELD_HANDLER::MOUSE_PROCS];
    for (int i = 0; i < QEL_PICTURE_FIELD_HANDLER::MOUSE_PROCS; i++) {
        const char *t = get_member_str(s, QEL_PICTURE_FIELD_HANDLER::mouse_proc_member[i]);
        mouse[i] = t ? QEL::strdup(t) : nullptr;
    }
    // PICTURE_FIELD takes an inclusive second corner: x 20 with width 100 ends at 119. The
    // constructor turns the names into symbols, so the copies can be deleted right after it.
    CONTROL *c = new QEL_PICTURE_FIELD_HANDLER(name, x, y, x + w - 1, y + h - 1, draw, mouse);
    for (char *m : mouse)
        delete[] m;
    set_common_control_properties(c, s);
    return c;
}
