// The drag states of code objects: CODE_EDIT_OBJECT moves or reshapes an
// existing code object through its frame and carries its text along;
// CODE_EDIT_OBJECT_NEW_OBJ is the rubber band that creates one.  The
// instance code object has the same pair.
#ifndef VELM_SCRIPT_CODE_EDIT_OBJECT_H
#define VELM_SCRIPT_CODE_EDIT_OBJECT_H

#include "objects/edit_object.h"
#include "script/code_section.h"
#include "script/qel.h"

// Carry a code object's data through a mouse drag and build the resulting object when the drag is
// fixed. CODE_EDIT_OBJECT starts from an existing object plus the edit object of its frame, while
// CODE_EDIT_OBJECT_NEW_OBJ starts from a point and a colour. Both hold the context, the text and
// the section table that the finished object needs. The instance classes inherit the dragging and
// replace just the virtual build step, build_fixed or build_new, which picks the class of the
// result.
class CODE_OBJECT;
class INST_CODE_OBJECT;

class CODE_EDIT_OBJECT : public EDIT_OBJECT {
  public:
    static const char GUARD[];   // "Code Edit Object Valiation"

    // The callers pass a frame_edit made from o's own rectangle at the same x and y, so that frame
    // and text are dragged from one starting point.
    CODE_EDIT_OBJECT(const char *guard, CODE_OBJECT *o, int x, int y, EDIT_OBJECT *frame_edit);
    ~CODE_EDIT_OBJECT() override;

    void *get_derived_object() override { return this; }
    // The instance class does not override this, so 72 does not tell the two kinds apart.
    int get_edit_object_type() override { return 72; }
    void draw_alpha_object(int x, int y) override;
    void erase_alpha_object(int x, int y) override;
    void reset_object(int x, int y) override;
    GRAPHIC_OBJECT_CORE *fix_object(int x, int y, DDEV *d) override;
    EDIT_OBJECT_LIST *get_edit_object_list() override;
    EDIT_OBJECT_LIST *get_parent_edit_object_list() override;
    void set_parent_edit_object_list(EDIT_OBJECT_LIST *l) override;
    int get_x1(int x, int y) override;
    int get_y1(int x, int y) override;
    int get_x2(int x, int y) override;
    int get_y2(int x, int y) override;

  protected:
    // The object a fix builds around the new frame.
    virtual CODE_OBJECT *build_fixed(DDEV *d, RECTANGLE_OBJECT *frame);
    void write_text(int x, int y);

    int fixed_cnt = 0;
    QEL::VARIABLE context;
    char *text = nullptr;
    int font_id = 0;
    int cursor = 0;
    EDIT_OBJECT *frame_edit = nullptr;
    int text_xoffset = 0, text_yoffset = 0;
    CODE_SECTION_TABLE table;
};

class INST_CODE_EDIT_OBJECT : public CODE_EDIT_OBJECT {
  public:
    // Hides the base GUARD, so that WRAP::GUARD in build_code_edit gives the instance string when
    // WRAP is this class.
    static const char GUARD[];   // "Inst Code Edit Object Valiation"
    INST_CODE_EDIT_OBJECT(const char *guard, INST_CODE_OBJECT *o, int x, int y, EDIT_OBJECT *frame_edit);

  protected:
    CODE_OBJECT *build_fixed(DDEV *d, RECTANGLE_OBJECT *frame) override;
};

class CODE_EDIT_OBJECT_NEW_OBJ : public EDIT_OBJECT {
  public:
    static const char GUARD[];   // "Code Edit Object Valiation"

    CODE_EDIT_OBJECT_NEW_OBJ(const char *guard, DDEV *d, int x, int y, int colour);
    ~CODE_EDIT_OBJECT_NEW_OBJ() override;

    void *get_derived_object() override { return this; }
    int get_edit_object_type() override { return 73; }
    void draw_alpha_object(int x, int y) override;
    GRAPHIC_OBJECT_CORE *fix_object(int x, int y, DDEV *d) override;
    EDIT_OBJECT_LIST *get_edit_object_list() override;
    EDIT_OBJECT_LIST *get_parent_edit_object_list() override;
    void set_parent_edit_object_list(EDIT_OBJECT_LIST *l) override;
    int get_x1(int x, int y) override;
    int get_y1(int x, int y) override;
    int get_x2(int x, int y) override;
    int get_y2(int x, int y) override;

    // The copy is a handle on the same sections, so a change made through it shows up in this
    // object's table too.
    CODE_SECTION_TABLE get_table() const { return table; }

  protected:
    // Wraps a string in a type of its own. With a plain const char * the protected constructor
    // below would have the same parameter list as the public one that takes a guard.
    struct LABEL { const char *text; };
    CODE_EDIT_OBJECT_NEW_OBJ(LABEL label, DDEV *d, int x, int y, int colour);
    virtual CODE_OBJECT *build_new(DDEV *d, int x1, int y1, int x2, int y2);

    int fixed_cnt = 0;
    QEL::VARIABLE context;
    char *text = nullptr;
    int font_id = 2;
    EDIT_OBJECT *frame_edit = nullptr;
    int text_xoffset = 0, text_yoffset = 0;
    CODE_SECTION_TABLE table;
};

class INST_CODE_EDIT_OBJECT_NEW_OBJ : public CODE_EDIT_OBJECT_NEW_OBJ {
  public:
    static const char GUARD[];   // "Inst Code Edit Object Valiation"
    INST_CODE_EDIT_OBJECT_NEW_OBJ(const char *guard, DDEV *d, int x, int y, int colour);

  protected:
    CODE_OBJECT *build_new(DDEV *d, int x1, int y1, int x2, int y2) override;
};

#endif
