// The controls of script forms whose events call script procedures: each
// is a toolkit control that is its own callback receiver and hands every
// event to QEL_FRAME::dispatch.  Procedures are looked up once, when the
// control is built.
#ifndef VELM_SCRIPT_FORM_HANDLERS_H
#define VELM_SCRIPT_FORM_HANDLERS_H

#include "script/qel_frame.h"
#include "toolkit/button.h"
#include "toolkit/checkbox.h"
#include "toolkit/combobox.h"
#include "toolkit/icon.h"
#include "toolkit/led.h"
#include "toolkit/listbox.h"
#include "toolkit/picture_field.h"
#include "toolkit/slider.h"
#include "toolkit/spinner.h"
#include "toolkit/text_field.h"
#include "toolkit/text_win.h"

// Heap copies of the texts of an option list (elements without a value
// skipped); the count through *count.
char **copy_option_list(QEL::ARRAY *list, int *count);

// Works in one of two modes, told apart by whether options is null. With its own array the texts
// come from there; without one, count_proc, option_proc and selected_proc stand for script
// procedures that answer the toolkit's questions. An array handed over must therefore not be null
// even for zero options, or own_options() reports the script mode.
class QEL_LISTBOX_HANDLER : public LISTBOX {
  public:
    // Own options (taken over: an owned array of owned copies).
    QEL_LISTBOX_HANDLER(const char *name, int x, int y, int width, int height, int count, char **options,
                        const char *click_name, const char *dbl_click_name);
    // Options from the script.
    QEL_LISTBOX_HANDLER(const char *name, int x, int y, int width, int height, const char *click_name,
                        const char *dbl_click_name, const char *count_name, const char *option_name,
                        const char *selected_name);
    ~QEL_LISTBOX_HANDLER() override;

    int opt_cnt();
    char *opt_text(int i);
    int opt_selected(int i);
    void clicked(int i, int column);
    void dbl_clicked(int i, int column);
    int get_selected() const { return selected; }

  private:
    // The procedure is a parameter so that single and double clicks can share one path and differ
    // only in the symbol passed.
    void click(int i, int column, QEL::SYMBOL *procedure);
    bool own_options() const { return options != nullptr; }
    int selected;
    // Describes options, so it has a meaning only while own_options() is true.
    int option_count;
    char **options;
    // The first constructor takes no names for count_proc, option_proc and selected_proc; only the
    // two click procedures can be given in both modes.
    QEL::SYMBOL *click_proc, *dbl_click_proc, *count_proc, *option_proc, *selected_proc;
};

class QEL_BUTTON_HANDLER : public BUTTON {
  public:
    QEL_BUTTON_HANDLER(const char *name, int x, int y, int width, int height, const char *caption,
                       const char *pressed_name);
    void pressed(MOUSE *current, MOUSE *previous);

  private:
    QEL::SYMBOL *pressed_proc;
};

class QEL_CHECK_FRAME_HANDLER : public CHECKBOX_FRAME {
  public:
    // One procedure serves the whole frame: it is told a value for the group, so the boxes need no
    // procedures of their own.
    QEL_CHECK_FRAME_HANDLER(const char *name, const char *log_name, CHECKBOX **boxes);
    void log(long value);

  private:
    QEL::SYMBOL *log_proc;
};

class QEL_COMBOBOX_HANDLER : public COMBOBOX {
  public:
    QEL_COMBOBOX_HANDLER(const char *name, int x, int y, int width, int height, int initial, const char *log_name,
                         int count, char **options);
    ~QEL_COMBOBOX_HANDLER() override;
    int opt_cnt() { return option_count; }
    // Out-of-range rows give null instead of reading past the array: with option_count 3, rows 0
    // to 2 give a text while -1 and 3 give null.
    char *opt_text(int i) { return i >= 0 && i < option_count ? options[i] : nullptr; }
    void choice(int i);
    int get_stored_selection() const { return stored; }

  private:
    // Held here so that get_stored_selection() can answer without running a script procedure.
    int stored;
    int option_count;
    char **options;
    QEL::SYMBOL *log_proc;
};

class QEL_ICON_HANDLER : public ICON {
  public:
    QEL_ICON_HANDLER(const char *name, int x, int y, const char *pressed_name, const char *released_name,
                     const char *held_name);
    void pressed(MOUSE *current, MOUSE *previous);
    void released(MOUSE *current, MOUSE *previous);
    void held_down(MOUSE *current, MOUSE *previous);

  private:
    // One symbol for each of the three mouse events below the constructor; an event needs its own
    // entry here because the handlers have no shared table as the picture field does.
    QEL::SYMBOL *pressed_proc, *released_proc, *held_proc;
};

// Has no procedure symbol and adds no event method: it only passes the name and the LED array on
// to the toolkit frame.
class QEL_LED_FRAME_HANDLER : public LED_FRAME {
  public:
    QEL_LED_FRAME_HANDLER(const char *name, LED **leds) : LED_FRAME(name, leds) {}
};

// The mouse events are table-driven: each has an index, and that index selects both its member
// name and its looked-up procedure. Drawing stays outside the table, with its own symbol and its
// own constructor argument.
class QEL_PICTURE_FIELD_HANDLER : public PICTURE_FIELD {
  public:
    // The values are array indexes, and MOUSE_PROCS, being last, is their count (7). A new event
    // goes before it, and mouse_proc_member and the mouse_names array of each caller must be
    // extended in the same order, or events reach the wrong procedures.
    enum { LEFT_PRESSED, LEFT_RELEASED, RIGHT_PRESSED, RIGHT_RELEASED, MIDDLE_PRESSED, MIDDLE_RELEASED, MOVED, MOUSE_PROCS };
    static const char *const mouse_proc_member[MOUSE_PROCS];

    // names: the draw procedure, then the mouse procedures in the order above.
    QEL_PICTURE_FIELD_HANDLER(const char *name, int x1, int y1, int x2, int y2, const char *draw_name,
                              const char *const *mouse_names);
    void init_control() override;
    void paint();
    void left_pressed(MOUSE *current, MOUSE *previous);
    void left_released(MOUSE *current, MOUSE *previous);
    void right_pressed(MOUSE *current, MOUSE *previous);
    void right_released(MOUSE *current, MOUSE *previous);
    void middle_pressed(MOUSE *current, MOUSE *previous);
    void middle_released(MOUSE *current, MOUSE *previous);
    void moved(MOUSE *current, MOUSE *previous);

  private:
    // which is one of the enum values above and must stay below MOUSE_PROCS, as it selects the
    // entry of mouse_proc. Only the current mouse state is passed; the previous one stops at the
    // event methods.
    void mouse_event(int which, MOUSE *current);
    QEL::SYMBOL *draw_proc;
    QEL::SYMBOL *mouse_proc[MOUSE_PROCS];
};

class QEL_SLIDER_HANDLER : public SLIDER {
  public:
    QEL_SLIDER_HANDLER(const char *name, int type, int x, int y, int length, const char *log_name);
    void log(int position);

  private:
    QEL::SYMBOL *log_proc;
};

// The starting value is an int, but changes are logged as float, so a script procedure has to
// expect a floating-point argument.
class QEL_SPINNER_HANDLER : public SPINNER {
  public:
    QEL_SPINNER_HANDLER(const char *name, int x, int y, int width, int height, int value, const char *log_name);
    void log(float value);

  private:
    QEL::SYMBOL *log_proc;
};

// Editing ends in one of two ways, each with its own procedure: completed() carries the text,
// aborted() has none to give.
class QEL_TEXTBOX_HANDLER : public TEXT_FIELD {
  public:
    QEL_TEXTBOX_HANDLER(const char *name, int x, int y, int width, int height, const char *text,
                        const char *complete_name, const char *abort_name);
    void completed(char *text);
    void aborted();

  private:
    QEL::SYMBOL *complete_proc, *abort_proc;
};

class QEL_TEXTWIN_HANDLER : public TEXT_WIN {
  public:
    // A null text becomes an empty one, so the base class is never handed a null pointer.
    QEL_TEXTWIN_HANDLER(const char *name, int x, int y, int width, int height, const char *text)
        : TEXT_WIN(name, x, y, width, height, 256, text ? text : "") {}
};

#endif
