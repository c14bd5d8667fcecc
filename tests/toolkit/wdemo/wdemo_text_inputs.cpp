// The text-input window of the widget demonstration program.
#include "toolkit/wdemo/wdemo_text_inputs.h"

#include <sys/times.h>

#include <cstdio>
#include <string>

#include "toolkit/button.h"
#include "toolkit/control_frame.h"
#include "toolkit/message_field.h"
#include "toolkit/spinner.h"
#include "toolkit/text_field.h"
#include "toolkit/text_win.h"

namespace wdemo {

namespace {

// Builds one window of text controls whose callbacks are member functions of the window itself,
// and reports what they receive as lines on standard output. The window is created at the first
// open_text_inputs call and kept in a file-wide pointer, which later calls test. Its constructor
// appends the controls and keeps pointers to the two that callbacks use again: the message field
// and the text window.
void say(const std::string &s) {
    fputs(s.c_str(), stdout);
    fputc('\n', stdout);
    fflush(stdout);
}

// The return value of times() counts clock ticks from an arbitrary start, so only differences
// between two results mean anything. The CPU times put in t are not used.
long now_ticks() {
    struct tms t;
    return (long)times(&t);
}

class TEXT_INPUTS : public CONTROL_FRAME {
  public:
    TEXT_INPUTS() : CONTROL_FRAME("inputs", CT_CONTROL_FRAME) {
        set_coord(INPUTS_X1, INPUTS_Y1, INPUTS_X2, INPUTS_Y2);
        set_border((_3D_TYPE_ENUM)1, 3);
        append_control(new TEXT_FIELD("name", NAME_X, NAME_Y, NAME_W, NAME_H, NAME_LEN, "",
                                      task_func(&TEXT_INPUTS::name_done), task_func(&TEXT_INPUTS::name_aborted),
                                      this));
        append_control(new SPINNER("count", SPIN_X1, SPIN_Y1, SPIN_X2, SPIN_Y2, task_func(&TEXT_INPUTS::spun), this,
                                   SPIN_INITIAL));
        msg = new MESSAGE_FIELD("msg", MSG_X, MSG_Y, MSG_W, MSG_H);
        append_control(msg);
        notes = new TEXT_WIN("notes", NOTES_X, NOTES_Y, NOTES_W, NOTES_H, NOTES_SIZE, "");
        append_control(notes);
        append_control(new BUTTON("show", SHOW_X, SHOW_Y, SHOW_W, SHOW_H, "show", task_func(&TEXT_INPUTS::show),
                                  this));
    }
    // A zone over the whole window, so that keys typed over its bare parts
    // reach the text control that has the keyboard too.
    void init_control_frame() override {
        ZONE *z = new ZONE();
        z->set_region(x1, y1, x2, y2);
        z->set_context(this);
        z->set_obj_draw_mouse_ptr(&TASK::draw_solid_mouse_ptr);
        z->set_obj_erase_mouse_ptr(&TASK::erase_solid_mouse_ptr);
        append_zone(z);
    }

    void name_done(char *text) {
        say(std::string("field ") + text);
        msg->write("got %d characters", (int)std::string(text).size());
    }
    void name_aborted() { say("field aborted"); }
    void spun(float v) {
        // The longest line, with a six-digit %g value and a 64-bit tick count, stays below 64
        // characters.
        char b[64];
        snprintf(b, sizeof b, "spin %g @%ld", (double)v, now_ticks());
        say(b);
    }
    void show(MOUSE *, MOUSE *) {
        std::string s;
        // Newlines become the two characters \n so that the whole text stays on one output line.
        for (const char *p = notes->get_str(); *p; p++)
            s += *p == '\n' ? std::string("\\n") : std::string(1, *p);
        say("notes " + s);
    }

    MESSAGE_FIELD *msg = nullptr;
    TEXT_WIN *notes = nullptr;
};

TEXT_INPUTS *inputs = nullptr;

}  // namespace

void open_text_inputs() {
    // The pointer is not cleared again, so "inputs open" is written once per run.
    if (inputs)
        return;
    inputs = new TEXT_INPUTS();
    inputs->draw();
    say("inputs open");
}

}  // namespace wdemo
