// CODE_OBJECT_EDIT_SECTION_DIALOG: the section editor of a section table
// (a code object's, the drawing windows' document sections or their
// procedures).  It shares the caller's table, so OK stores straight into it.
#ifndef VELM_SCRIPT_CODE_EDIT_SECTION_DIALOG_H
#define VELM_SCRIPT_CODE_EDIT_SECTION_DIALOG_H

#include "script/code_section.h"
#include "toolkit/control_frame.h"

class BUTTON;
class LISTBOX;
class TEXT_FIELD;
class TEXT_WIN;
class TITLE_FIELD;

class CODE_OBJECT_EDIT_SECTION_DIALOG : public CONTROL_FRAME {
  public:
    // The text window's capacity; a longer section text is shown cut.
    static const int TEXT_SIZE = 0x8000;

    // name is not used; callback(index) runs after every OK that stored.
    CODE_OBJECT_EDIT_SECTION_DIALOG(const char *name, const char *title, int x, int y, CODE_SECTION_TABLE table,
                                    TASK_FUNC<int> callback, TASK *receiver);
    ~CODE_OBJECT_EDIT_SECTION_DIALOG() override;
    void init_control_frame() override {}
    void *get_derived_object() override { return this; }

    // List box clients.
    int get_opt_cnt();
    char *get_opt(int i);
    int is_opt_selected(int i);
    void opt_selected(int i, int column);
    void opt_2click(int, int) {}
    // Buttons.
    void ok_func(MOUSE *, MOUSE *);
    void cancel_func(MOUSE *, MOUSE *);
    void dismiss_func(MOUSE *, MOUSE *);
    void name_completed(char *) {}
    void name_aborted() {}

    int get_selected() const { return selected; }
    LISTBOX *get_listbox() const { return listbox; }
    TEXT_WIN *get_text_win() const { return edit_txtwin; }
    TEXT_FIELD *get_name_field() const { return name_txtfld; }
    X_CODE_SECTION_TABLE *get_table() const { return table.ref(); }

  private:
    void show_section(int i);
    int selected;
    TITLE_FIELD *title;
    LISTBOX *listbox;
    BUTTON *ok_button, *cancel_button, *dismiss_button;
    TEXT_WIN *edit_txtwin;
    TEXT_FIELD *name_txtfld;
    TASK_FUNC<int> callback;
    TASK *receiver;
    CODE_SECTION_TABLE table;
    // The text window holds a section text cut to its capacity: OK would
    // store the cut text in place of the whole one.
    int shown_cut;
};

#endif
