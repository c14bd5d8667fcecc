// The two start-up windows and the root menu.
#ifndef VELM_EDITOR_INIT_VELM_H
#define VELM_EDITOR_INIT_VELM_H

#include "toolkit/control_frame.h"

class BUTTON;
class FONT;
class LABEL_FIELD;

// The common layout of both start-up windows: a frame from the
// "init_velm." settings, an OK button and up to 49 text lines.
class INIT_VELM_BASE : public CONTROL_FRAME {
  public:
    static const int MAX_LINES = 49;

    INIT_VELM_BASE(const char *frame_name, TASK_MOUSE_FUNC ok);
    void init_control_frame() override {}

    void select_font(const char *name);
    void build_text(const char *text, float spacing, int extra);
    void build_text2(const char *text, float spacing, int extra);
    // Appends the OK button and the lines, in order, to the frame.
    void append_children();

    LABEL_FIELD *get_line(int i) const { return (i >= 0 && i < MAX_LINES) ? line[i] : nullptr; }
    BUTTON *get_ok_button() const { return ok_button; }

  protected:
    BUTTON *ok_button;
    LABEL_FIELD *line[MAX_LINES + 1];
    FONT *font;

  private:
    void add_line(const char *text, float spacing, int extra, bool centred);
};

class INIT_VELM : public INIT_VELM_BASE {
  public:
    INIT_VELM();
    static void launch_init_velm();
    void ok_pressed(MOUSE *current, MOUSE *previous);
};

class INIT2_VELM : public INIT_VELM_BASE {
  public:
    INIT2_VELM();
    static void launch_init_velm();
    void ok_pressed(MOUSE *current, MOUSE *previous);
};

// The texts of the two windows.
extern const char *const init_velm_title_lines[3];
extern const char *const init_velm_terms_lines[18];

#endif
