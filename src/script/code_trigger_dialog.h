// CODE_OBJECT_TRIGGER_DIALOG: lists the sections of a table and runs the
// chosen one through its caller ("data" holds data lines, not code, and
// cannot be chosen).
#ifndef VELM_SCRIPT_CODE_TRIGGER_DIALOG_H
#define VELM_SCRIPT_CODE_TRIGGER_DIALOG_H

#include "script/code_section.h"
#include "toolkit/control_frame.h"

class BUTTON;
class LISTBOX;
class TITLE_FIELD;

class CODE_OBJECT_TRIGGER_DIALOG : public CONTROL_FRAME {
  public:
    // name is not used; callback(section name) runs on TRIGGER.
    CODE_OBJECT_TRIGGER_DIALOG(const char *name, int x, int y, CODE_SECTION_TABLE table, TASK_FUNC<char *> callback,
                               TASK *receiver);
    ~CODE_OBJECT_TRIGGER_DIALOG() override;
    void init_control_frame() override {}
    void *get_derived_object() override { return this; }

    int get_opt_cnt();
    char *get_opt(int i);
    int is_opt_selected(int i);
    void opt_selected(int i, int column);
    void opt_2click(int, int) {}
    void trigger_func(MOUSE *, MOUSE *);
    void dismiss_func(MOUSE *, MOUSE *);

    int get_selected() const { return selected; }
    LISTBOX *get_listbox() const { return listbox; }
    X_CODE_SECTION_TABLE *get_table() const { return table.ref(); }

    // A receiver that goes away (a code object deleted or replaced while
    // its dialog is open): its dialogs trigger nothing from then on.
    static void forget_receiver(TASK *receiver);

  private:
    int selected;
    TITLE_FIELD *title;
    LISTBOX *listbox;
    BUTTON *trigger_button, *dismiss_button;
    TASK_FUNC<char *> callback;
    TASK *receiver;
    CODE_SECTION_TABLE table;
};

#endif
