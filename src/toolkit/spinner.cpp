// SPINNER.
#include "toolkit/spinner.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "raster/block.h"
#include "raster/font.h"
#include "settings/err_log.h"
#include "toolkit/button.h"
#include "toolkit/icon.h"
#include "toolkit/text_field.h"
#include "toolkit/widget_images.h"

namespace {

// The format prints one float and nothing else that reads an argument:
// "%%" pairs, then one conversion with flags, width and precision given as
// digits and one of f F e E g G a A.  Script forms hand formats over, so
// anything else would let outside text drive printf.
bool is_float_format(const char *f) {
    // Walks the format counting conversions. "%5.1f%%" passes: width 5 and precision .1 are
    // skipped, f counts as one, and the "%%" pair counts as none. "%d" fails at its letter, and so
    // does "%*f", because '*' would make printf read an int argument as well.
    int conversions = 0;
    for (const char *p = f; *p; p++) {
        if (*p != '%')
            continue;
        p++;
        if (*p == '%')
            continue;
        // strchr also finds the terminating zero, so *p is tested first; otherwise a format ending
        // in '%' would be read past its end.
        while (*p && strchr("-+ #0", *p))
            p++;
        while (*p >= '0' && *p <= '9')
            p++;
        if (*p == '.') {
            p++;
            while (*p >= '0' && *p <= '9')
                p++;
        }
        if (!*p || !strchr("fFeEgGaA", *p))
            return false;
        conversions++;
    }
    return conversions == 1;
}

// The format has been checked by is_float_format.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
void print_value(char *out, size_t n, const char *format, float v) { snprintf(out, n, format, (double)v); }
#pragma GCC diagnostic pop

int larger(int a, int b) { return a > b ? a : b; }

}  // namespace

SPINNER::SPINNER(const char *name, int x1, int y1, int x2, int y2, TASK_FUNC<float> client_cb, TASK *recv,
                 int initial)
    : CONTROL_FRAME(name, CT_SPINNER), value_textfield(nullptr), inc_icon(nullptr), dec_icon(nullptr),
      client(client_cb), receiver(recv), value_set(0), format("%.0f"), step(1), spinner_valid_word(SPINNER_VALID_WORD) {
    complete_construction(x1, y1, x2, y2, "%.0f", (float)initial, 1);
}

SPINNER::SPINNER(const char *name, int x1, int y1, int x2, int y2, TASK_FUNC<float> client_cb, TASK *recv,
                 const char *fmt, float initial, float step_)
    : CONTROL_FRAME(name, CT_SPINNER), value_textfield(nullptr), inc_icon(nullptr), dec_icon(nullptr),
      client(client_cb), receiver(recv), value_set(0), format(fmt), step(step_),
      spinner_valid_word(SPINNER_VALID_WORD) {
    complete_construction(x1, y1, x2, y2, fmt, initial, step_);
}

void SPINNER::complete_construction(int sx1, int sy1, int sx2, int sy2, const char *fmt, float initial,
                                    float step_) {
    value_set = 0;
    set_coord(sx1, sy1, sx2, sy2);
    // This check has to come before the first print_value, which hands the format straight to
    // snprintf.
    if (!fmt || !is_float_format(fmt)) {
        X_REPORT("spinner '%s': format is not one float conversion, \"%%g\" used\n", get_name());
        fmt = "%g";
    }
    format = fmt;
    step = step_;
    set_colour_properties(get_default_colour());

    int uw = larger(blk_xlen(spinner_up_button_up), blk_xlen(spinner_up_button_down));
    int uh = larger(blk_ylen(spinner_up_button_up), blk_ylen(spinner_up_button_down));
    int dw = larger(blk_xlen(spinner_down_button_up), blk_xlen(spinner_down_button_down));
    int dh = larger(blk_ylen(spinner_down_button_up), blk_ylen(spinner_down_button_down));
    int fh = get_font() ? get_font()->get_height() : 16;

    char text[TEXT_FIELD::FORMAT_BUFF_LEN];
    print_value(text, sizeof text, format, initial);
    // With sx1 = 10, sx2 = 109 and arrows 16 wide this gives 80: the field covers columns 10 to 89
    // and the arrows start at 93, three columns further on.
    int width = (sx2 - larger(uw, dw) - 4) - sx1 + 1;
    // Centred on the line where the two arrow buttons meet.
    value_textfield = new TEXT_FIELD("value_textfield", sx1, sy1 + dh - (fh + 9) / 2, width, fh + 9, 32, text,
                                     task_func(&SPINNER::completed_func), task_func(&SPINNER::aborted_func), this);
    inc_icon = new ICON("inc_icon", sx2 - uw, sy1, spinner_up_button_up, spinner_up_button_down,
                        task_func(&SPINNER::inc_pressed_func), task_dummy(), task_func(&SPINNER::inc_down_func), this,
                        LEAD_IN, INTERVAL);
    dec_icon = new ICON("dec_icon", sx2 - uw, sy1 + uh, spinner_down_button_up, spinner_down_button_down,
                        task_func(&SPINNER::dec_pressed_func), task_dummy(), task_func(&SPINNER::dec_down_func), this,
                        LEAD_IN, INTERVAL);
    append_control(inc_icon);
    append_control(dec_icon);
    append_control(value_textfield);
}

// Changes the word so that it no longer equals the one get_spinner_control checks for.
SPINNER::~SPINNER() { spinner_valid_word = SPINNER_VALID_WORD + 1; }

void SPINNER::init_control_frame() {
    ZONE *z = new ZONE();
    z->set_region(x1, y1, x2, y2);
    z->set_context(this);
    append_zone(z);
}

// Takes the longest leading number and ignores what follows, so "12 mm" reads as 12. "abc" leaves
// end at text and reads as 0. "1e39" is a finite double but beyond FLT_MAX, so it is refused
// before the cast, which has no defined result for it.
float SPINNER::read_number(const char *text) {
    if (!text)
        return 0;
    errno = 0;
    char *end = nullptr;
    double d = strtod(text, &end);
    if (end == text || !std::isfinite(d) || d > FLT_MAX || d < -FLT_MAX)
        return 0;
    return (float)d;
}

// The field's text is the one place the number is kept, so it is as exact as the format prints it.
// With "%.0f" a value of 3.25 is stored as "3" and the next step starts from 3.
float SPINNER::get_value() { return read_number(value_textfield->get_str()); }

void SPINNER::set_value(float v) {
    char text[TEXT_FIELD::FORMAT_BUFF_LEN];
    print_value(text, sizeof text, format, v);
    // Goes through "%s" because the finished text may hold a '%' of its own: "%.0f%%" prints 50 as
    // "50%", which must not be taken as a format again.
    value_textfield->write("%s", text);
    value_set = 1;
}

const char *SPINNER::get_control_text() { return value_textfield->get_str(); }

void SPINNER::set_control_text(const char *text) { set_value(read_number(text)); }

// value_set tells whether the client put in its own value. From 9 with d = 1 the client is called
// with 10 while get_value still reads 9. If it calls set_value(5), the flag is 1 and 5 stays; if
// not, 10 is written. The flag must be cleared before the call, since earlier set_value calls
// leave it at 1.
void SPINNER::step_by(float d) {
    float v = get_value() + d;
    value_set = 0;
    call_task<float>(receiver, client, v);
    // Also taken when there is no client or receiver: call_task then does nothing and the value is
    // still shown.
    if (!value_set)
        set_value(v);
}

// Reads the number afresh and normally writes it back through the format, so a typed "7 abc"
// becomes "7" under "%.0f".
void SPINNER::completed_func(char *) {
    float v = get_value();
    value_set = 0;
    call_task<float>(receiver, client, v);
    if (!value_set)
        set_value(v);
}

// Nothing is restored: the edited text stays in the field and get_value reads it.
void SPINNER::aborted_func() {}

void SPINNER::inc_pressed_func(MOUSE *, MOUSE *) { step_by(step); }
void SPINNER::dec_pressed_func(MOUSE *, MOUSE *) { step_by(-step); }
void SPINNER::inc_down_func(MOUSE *, MOUSE *) { step_by(step); }
void SPINNER::dec_down_func(MOUSE *, MOUSE *) { step_by(-step); }

SPINNER *get_spinner_control(CONTROL *c) {
    WIDGET_CHECKED_CAST(SPINNER, c, get_spinner_valid_word, SPINNER::SPINNER_VALID_WORD, "invalid SPINNER\n");
}

SPINNER *get_spinner_control(void *p) {
    WIDGET_CHECKED_CAST(SPINNER, static_cast<CONTROL *>(p), get_spinner_valid_word, SPINNER::SPINNER_VALID_WORD,
                        "invalid SPINNER\n");
}
