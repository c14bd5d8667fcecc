// CAT_SELECTOR: the category editor.  It edits a category list, shows the
// tree of every category, the path of entered categories and what the
// categories give each kind of object, and reports every change at once.
#ifndef VELM_OBJECTS_CAT_SELECTOR_H
#define VELM_OBJECTS_CAT_SELECTOR_H

#include <string>

#include "objects/catagory.h"
#include "toolkit/control_frame.h"

class BUTTON;
class CHECKBOX_FRAME;
class LISTBOX;
class MESSAGE_FIELD;
class PROPERTY;
class PROPERTY_DIALOG;
class TEXT_FIELD;
class TITLE_FIELD;

// RESULT redraws every drawing window (each frame named "dwin") with its
// objects' categories refreshed and marks it dirty; the drawing window
// installs this.  Null: noted in the error log.
extern void (*cat_selector_refresh_window)(CONTROL_FRAME *window);

class CAT_SELECTOR : public CONTROL_FRAME {
  public:
    static const uint32_t CAT_SELECTOR_VALID_WORD = 0x33261CCA;
    static const int ACTIVE_STACK_SIZE = 20;
    static const int TRACE_DEPTH = 19;
    static const int TREE_DEPTH = 99;
    static const int EFFECTIVE_ROWS = 11;

    class AVAILABLE_TREE {
      public:
        AVAILABLE_TREE() = default;
        ~AVAILABLE_TREE();
        AVAILABLE_TREE(const AVAILABLE_TREE &) = delete;
        AVAILABLE_TREE &operator=(const AVAILABLE_TREE &) = delete;
        void reset() { len = 0; }
        int get_len() const { return len; }
        int append(TOKEN name, int level);
        TOKEN get_name(int i) const { return at(i).name; }
        int get_level(int i) const { return at(i).level; }
        int has_children(int i) const { return at(i).children; }
        void indicate_has_children(int i, int v) { at(i).children = v; }
        int is_expanded(int i) const { return at(i).expanded; }
        void make_expanded(int i, int v) { at(i).expanded = v; }

      private:
        struct ENTRY {
            TOKEN name;
            int level, children, expanded;
        };
        ENTRY &at(int i) const;
        int len = 0, capacity = 0;
        ENTRY *entries = nullptr;
    };

    class AVAILABLE_DISPLAY_TREE {
      public:
        AVAILABLE_DISPLAY_TREE() = default;
        ~AVAILABLE_DISPLAY_TREE();
        AVAILABLE_DISPLAY_TREE(const AVAILABLE_DISPLAY_TREE &) = delete;
        AVAILABLE_DISPLAY_TREE &operator=(const AVAILABLE_DISPLAY_TREE &) = delete;
        void reset() { len = 0; }
        int get_len() const { return len; }
        void append(int entry);
        int map_indx(int row) const;

      private:
        int len = 0, capacity = 0;
        int *rows = nullptr;
    };

    // The list is edited in place (callers hand over a copy).
    CAT_SELECTOR(const char *name, int x, int y, const char *title, CATAGORY_LIST *list,
                 TASK_FUNC<CATAGORY_LIST *> completed, TASK_FUNC<> aborted, TASK *receiver);
    ~CAT_SELECTOR() override;

    void init_control_frame() override;
    void *get_derived_object() override { return this; }

    // Buttons and the name field.
    void ok_completed_func(MOUSE *, MOUSE *);
    void aborted_func(MOUSE *, MOUSE *);
    void aborted_func();
    void add_func(MOUSE *, MOUSE *);
    void textfield_completed_func(char *text);
    void delete_func(MOUSE *, MOUSE *);
    void up_func(MOUSE *, MOUSE *);
    void down_func(MOUSE *, MOUSE *);
    void enter_func(MOUSE *, MOUSE *);
    void exit_func(MOUSE *, MOUSE *);
    void result_func(MOUSE *, MOUSE *);
    void completed_func();

    // Lists.
    void cat_active_item_selected(int i, int field);
    void cat_available_item_selected(int row, int field);
    void cat_available_item_selected_and_accepted(int row, int field);
    void nothing_selected(int, int) {}
    void log_mask_change_func(long mask);
    void notify_property_change(PROPERTY *p);

    int get_active_opt_cnt();
    char *get_active_opt(int i);
    int get_active_opt_sel(int i);
    int get_available_opt_cnt();
    char *get_available_opt(int row);
    int get_available_opt_sel(int row);
    int get_route_opt_cnt();
    char *get_route_opt(int i);
    int get_effective_property_status_opt_cnt() { return EFFECTIVE_ROWS; }
    void draw_effective_property_status_opt(int row, int x1, int y1, int x2, int y2, COLOUR_PROPERTIES *c);

    // What the editor shows and works on.
    CATAGORY_LIST *get_current_list();
    CATAGORY_LIST *get_root_list() const { return root; }
    int get_top() const { return top; }
    const char *get_stack_name(int i) const;
    const char *get_catname() const;
    const char *get_loaded_name() const { return loaded; }
    AVAILABLE_TREE *get_available_tree() { return &tree; }
    AVAILABLE_DISPLAY_TREE *get_display_tree() { return &display; }
    PROPERTY_DIALOG *get_property_dialog() const { return property_dialog; }
    CHECKBOX_FRAME *get_kind_frame() const { return kind_frame; }
    MESSAGE_FIELD *get_message() const { return message; }
    TEXT_FIELD *get_name_field() const { return catname_textfield; }

    void build_available_tree(CATAGORY_LIST *list);
    void build_available_display_tree();
    void push_active_cat_list(const char *name);
    void pop_active_cat_list();
    void refresh_cat_selector();
    void refresh_status();
    void trace_tree(CATAGORY_LIST *list);

    uint32_t get_cat_selector_valid_word() const { return cat_selector_valid_word; }

  private:
    int build(CATAGORY_LIST *list, int depth);
    void trace(CATAGORY_LIST *list, int depth);
    void activate_property(PROPERTY *p);
    // Shows the category's property and mask and makes it the one live
    // changes go to.
    void load_catagory(const char *name, PROPERTY *p, ACTIVE_PROPERTY_MASK mask);
    void set_catname(const char *name);
    void redraw_list(LISTBOX *l);
    void redraw_lists();

    TASK_FUNC<CATAGORY_LIST *> completed;
    TASK_FUNC<> aborted;
    TASK *receiver;
    CATAGORY_LIST *root;
    // Entry 0 is the root list; every other entry is the name of an entered
    // category, whose list is looked up when it is used.
    char *names[ACTIVE_STACK_SIZE];
    int top;
    char *loaded;
    // The gap after a row's icon and the length of its sample line.
    int line_offset, line_len;
    CATAGORY_LIST *path[TREE_DEPTH + 2];
    int trace_overflow_told, tree_overflow_told;
    AVAILABLE_TREE tree;
    AVAILABLE_DISPLAY_TREE display;
    PROPERTY_DIALOG *property_dialog;
    TITLE_FIELD *title;
    MESSAGE_FIELD *message;
    TEXT_FIELD *catname_textfield;
    LISTBOX *active_listbox, *available_listbox, *route_listbox, *status_listbox;
    CHECKBOX_FRAME *kind_frame;
    std::string opt_text;
    uint32_t cat_selector_valid_word;
};

// The editor of an object's categories, "Category Update" at (0, 0), on a
// copy of the list: every change and the end reach callback(receiver) with
// the edited copy; abandoning it reports nothing.  Drawn at once.
CAT_SELECTOR *open_catagory_editor(CATAGORY_LIST *list, TASK_FUNC<CATAGORY_LIST *> callback, TASK *receiver);

CAT_SELECTOR *get_cat_selector_control(CONTROL *c);
CAT_SELECTOR *get_cat_selector_control(void *p);

#endif
