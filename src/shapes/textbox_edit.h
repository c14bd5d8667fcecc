// The two drag states of a text box: its frame reshaped or moved with the
// text carried along, and the rubber band of a new box.
#ifndef VELM_SHAPES_TEXTBOX_EDIT_H
#define VELM_SHAPES_TEXTBOX_EDIT_H

#include "objects/edit_object.h"
#include "shapes/textbox.h"

// Both classes wrap a second edit object, frame_edit, and pass questions about list membership and
// corner coordinates straight to it, while drawing and fixing are their own overrides. The
// forwarders use frame_edit without a null test, so it must be set before the first of them is
// called and stay alive until the last.
extern const char TEXTBOX_EDIT_OBJECT_GUARD[];  // "Textbox Edit Object Valiation"

class TEXTBOX_EDIT_OBJECT : public EDIT_OBJECT {
  public:
    TEXTBOX_EDIT_OBJECT(const char *guard, TEXTBOX_OBJECT *box, int x, int y, EDIT_OBJECT *frame_edit);
    ~TEXTBOX_EDIT_OBJECT() override;
    // The void pointer carries no type: check get_edit_object_type() first, then cast to exactly
    // this class.
    void *get_derived_object() override { return this; }
    int get_edit_object_type() override { return textbox_edit_object_edit_object_type; }
    void draw_alpha_object(int x, int y) override;
    void erase_alpha_object(int x, int y) override;
    void reset_object(int x, int y) override;
    GRAPHIC_OBJECT_CORE *fix_object(int x, int y, DDEV *d) override;
    EDIT_OBJECT_LIST *get_edit_object_list() override { return frame_edit->get_edit_object_list(); }
    EDIT_OBJECT_LIST *get_parent_edit_object_list() override { return frame_edit->get_parent_edit_object_list(); }
    void set_parent_edit_object_list(EDIT_OBJECT_LIST *l) override { frame_edit->set_parent_edit_object_list(l); }
    // The corners come back as the frame gives them, without x_margin or y_margin applied.
    int get_x1(int x, int y) override { return frame_edit->get_x1(x, y); }
    int get_y1(int x, int y) override { return frame_edit->get_y1(x, y); }
    int get_x2(int x, int y) override { return frame_edit->get_x2(x, y); }
    int get_y2(int x, int y) override { return frame_edit->get_y2(x, y); }
    EDIT_OBJECT *get_frame_edit_object() const { return frame_edit; }
    // Hands out the member pointer itself, not a copy; it is null until a text is set.
    const char *get_text() const { return text; }

  private:
    int32_t fixed = 0;
    char *text = nullptr;
    // As an index into vchar_list, 2 is the third set init_vector_font() appends, "very small" at
    // scale 0.05; vchar_font_id() falls back to the same id.
    int32_t font_id = 2;
    int32_t cursor = 0;
    EDIT_OBJECT *frame_edit;
    int32_t x_margin = 0, y_margin = 0;
};

class TEXTBOX_EDIT_OBJECT_NEW_OBJ : public EDIT_OBJECT {
  public:
    TEXTBOX_EDIT_OBJECT_NEW_OBJ(const char *guard, DDEV *d, int x, int y, int colour);
    ~TEXTBOX_EDIT_OBJECT_NEW_OBJ() override;
    void *get_derived_object() override { return this; }
    int get_edit_object_type() override { return textbox_edit_object_new_obj_edit_object_type; }
    // Unlike TEXTBOX_EDIT_OBJECT, this class overrides neither erase_alpha_object() nor
    // reset_object(), so the inherited versions run.
    void draw_alpha_object(int x, int y) override;
    GRAPHIC_OBJECT_CORE *fix_object(int x, int y, DDEV *d) override;
    EDIT_OBJECT_LIST *get_edit_object_list() override { return frame_edit->get_edit_object_list(); }
    EDIT_OBJECT_LIST *get_parent_edit_object_list() override { return frame_edit->get_parent_edit_object_list(); }
    void set_parent_edit_object_list(EDIT_OBJECT_LIST *l) override { frame_edit->set_parent_edit_object_list(l); }
    int get_x1(int x, int y) override { return frame_edit->get_x1(x, y); }
    int get_y1(int x, int y) override { return frame_edit->get_y1(x, y); }
    int get_x2(int x, int y) override { return frame_edit->get_x2(x, y); }
    int get_y2(int x, int y) override { return frame_edit->get_y2(x, y); }

  private:
    int32_t fixed = 0;
    char *text = nullptr;
    int32_t font_id = 2;
    // Has no initializer, unlike its neighbours, so the constructor must assign it.
    EDIT_OBJECT *frame_edit;
    int32_t x_margin = 0, y_margin = 0;
};

#endif
