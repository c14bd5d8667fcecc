// QEL_FRAME: the frame of a script form, with the builders that turn script
// structures into toolkit controls and the dispatch of control events to
// script procedures.
//
// Scripts name controls by handle ids (script/handles.h), never by address:
// every control a builder makes is registered, and the toolkit forgets a
// control's id when the control is deleted (toolkit_hooks.control_deleted,
// installed by install_control_handle_hook).
#ifndef VELM_SCRIPT_QEL_FRAME_H
#define VELM_SCRIPT_QEL_FRAME_H

#include <cstdint>

#include "script/qel.h"
#include "toolkit/control_frame.h"

class CHECKBOX;
class LED;

class QEL_FRAME : public CONTROL_FRAME {
  public:
    static const uint32_t QEL_FRAME_VALID_TAG = 0x332637ca;

    QEL_FRAME(const char *name, int x, int y, int width, int height, QEL::VALUE context);
    ~QEL_FRAME() override;
    void *get_derived_object() override { return this; }
    void init_control_frame() override {}

    // The context's structure when it holds one, else none.
    QEL::STRUCTURE *get_context_struct();
    // The context value.  It lives in a one-element array body, so a
    // reference that keeps the body (form_context_token) stays valid after
    // the form is gone.
    QEL::VALUE *get_form_context();
    QEL::TOKEN form_context_token();
    uint32_t get_qel_frame_tag() const { return qel_frame_tag; }

    // Member access; a missing member is reported and gives 0, no text, no
    // array or an invalid value.
    static int member_exists(const QEL::STRUCTURE &s, const char *name);
    static int get_member_int(const QEL::STRUCTURE &s, const char *name);
    static const char *get_member_str(const QEL::STRUCTURE &s, const char *name);
    static QEL::ARRAY *get_member_array(const QEL::STRUCTURE &s, const char *name);
    static QEL::VALUE get_member_value(const QEL::STRUCTURE &s, const char *name);

    // The builders: each returns a new control (registered as a handle) or
    // none.
    static CONTROL *build_control(const QEL::STRUCTURE &s);
    static QEL_FRAME *build_frame(const QEL::STRUCTURE &s);
    static CONTROL *build_label_field(const QEL::STRUCTURE &s);
    static CONTROL *build_title_field(const QEL::STRUCTURE &s);
    static CONTROL *build_message_field(const QEL::STRUCTURE &s);
    static CONTROL *build_bar_gage(const QEL::STRUCTURE &s);
    static CONTROL *build_textbox(const QEL::STRUCTURE &s);
    static CONTROL *build_button(const QEL::STRUCTURE &s);
    static CONTROL *build_spinner(const QEL::STRUCTURE &s);
    static CONTROL *build_slider(const QEL::STRUCTURE &s);
    static CONTROL *build_listbox(const QEL::STRUCTURE &s);
    static CONTROL *build_combobox(const QEL::STRUCTURE &s);
    static CONTROL *build_check_frame(const QEL::STRUCTURE &s);
    static CONTROL *build_led_frame(const QEL::STRUCTURE &s);
    static CHECKBOX *build_checkbox(const QEL::STRUCTURE &s, long truth);
    static LED *build_led(const QEL::STRUCTURE &s, int bit_id);
    static CONTROL *build_icon(const QEL::STRUCTURE &s);
    static CONTROL *build_textwin(const QEL::STRUCTURE &s);
    static CONTROL *build_picture(const QEL::STRUCTURE &s);

    static void set_common_control_properties(CONTROL *c, const QEL::STRUCTURE &s);

    // Calls a procedure for an event of a control, the control's handle
    // first; the error token when there is no procedure.
    static QEL::TOKEN dispatch(CONTROL *c, QEL::SYMBOL *procedure);
    static QEL::TOKEN dispatch(CONTROL *c, QEL::SYMBOL *procedure, int a);
    static QEL::TOKEN dispatch(CONTROL *c, QEL::SYMBOL *procedure, int a, int b);
    static QEL::TOKEN dispatch(CONTROL *c, QEL::SYMBOL *procedure, float v);
    static QEL::TOKEN dispatch(CONTROL *c, QEL::SYMBOL *procedure, const char *text);

    // Whether a control may become a child of a frame: its name is new
    // there, the frame has room, it has no parent and it is neither the frame
    // nor one of the frame's ancestors nor a form on the screen.  A refusal
    // is reported.
    static bool may_append(CONTROL_FRAME *frame, CONTROL *c);

    // Positions and sizes a script may give a control (and the corners of a
    // form's context): a form keeps the screen under it as a block, whose
    // sides are at most MAX_BLOCK_DIM pixels, and the corners the builders
    // add up from numbers of this size stay far from the int limits.
    static const int MAX_GEOMETRY = 65535;
    // Whether the position and size members of a control structure ("x",
    // "y", "width", "height", "length", "border_width") that are present lie
    // within MAX_GEOMETRY; a refusal is reported with the structure's type.
    static bool geometry_in_range(const QEL::STRUCTURE &s, const char *type);
    // Whether a frame shown as a form fits the block that keeps the screen
    // under it; a refusal is reported.
    static bool fits_in_a_block(CONTROL *c);

    // The most controls scripts may have at once.  Each control holds a few
    // zones, and the toolkit's table of zone handles has room for about a
    // million.
    static const int MAX_CONTROLS = 50000;
    // Whether the builders may make another control.  When not, they leave
    // it out and note that they ran out of room; ran_out_of_controls tells
    // and clears the note, for the built-in that called them to end the text.
    static bool room_for_control();
    static bool ran_out_of_controls();

    // The drawing built-ins.
    static QEL::TOKEN draw_line(int count, QEL::TOKEN *args);
    static QEL::TOKEN draw_box(int count, QEL::TOKEN *args);
    static QEL::TOKEN draw_circle(int count, QEL::TOKEN *args);
    static QEL::TOKEN draw_solid_box(int count, QEL::TOKEN *args);
    static QEL::TOKEN draw_solid_circle(int count, QEL::TOKEN *args);

  private:
    QEL::ARRAY context;   // one element: the context variable
    uint32_t qel_frame_tag;
};

// Checked casts: "invalid CONTROL" / "invalid QEL_FRAME", fatal.
QEL_FRAME *get_qel_frame_control(CONTROL *c);
QEL_FRAME *get_qel_frame_control(void *p);

namespace QEL {

// The handle id of a control (registered on first use), 0 for none.
uint32_t control_handle(CONTROL *c);
// Makes the toolkit forget the ids of deleted controls.
void install_control_handle_hook();
// A procedure symbol by name, none when the name names nothing callable.
SYMBOL *find_event_proc(const char *name);
// Nonzero while a procedure runs from inside the toolkit's drawing or its
// questions to a list box (paint, option count, text, selected): the
// toolkit goes on with the control afterwards, so such a procedure must not
// delete controls.
extern int form_drawing_depth;
class DRAWING_DISPATCH {
  public:
    DRAWING_DISPATCH() { ++form_drawing_depth; }
    ~DRAWING_DISPATCH() { --form_drawing_depth; }
    DRAWING_DISPATCH(const DRAWING_DISPATCH &) = delete;
    DRAWING_DISPATCH &operator=(const DRAWING_DISPATCH &) = delete;
};
// Registrars of the form and drawing built-ins.
void register_form_builtins();
void register_drawing_builtins();

}   // namespace QEL

#endif
