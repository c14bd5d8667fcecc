// Pop-up menus.
//
// A menu is a cascade of pop-up frames built from a tree of descriptions.
// Inner nodes (ROOT_MENU, NEXT_MENU, FAST_NEXT_MENU) carry a title and up to
// 32 children; leaves (EXEC_FUNC, EXEC_POSITIONAL_FUNC, EXEC_FLOAT_FUNC)
// carry a callback.  Opening a menu makes a MENU frame for one inner node;
// the frame makes an executable copy of each child bound to itself and
// gives every row a zone whose handlers open the next level or run the
// callback.  Every menu below the root closes by itself as soon as the
// pointer leaves it, unless the user pins it; choosing a leaf closes every
// such menu before the callback runs.
#ifndef VELM_TOOLKIT_MENU_H
#define VELM_TOOLKIT_MENU_H

#include <initializer_list>
#include <memory>

#include "toolkit/control_frame.h"

class MENU;
class MENU_OPT_LIST;
class MENU_TITLE_FIELD;
class CHECKBOX;
class CHECKBOX_FRAME;

const int MENU_MAX_OPTIONS = 32;

class MENU_OPT : public TASK {
  public:
    explicit MENU_OPT(const char *text);
    // Copies a description (never an executable copy: "invalid use of this
    // copy constructor").
    MENU_OPT(const MENU_OPT &from);
    MENU_OPT &operator=(const MENU_OPT &) = delete;

    virtual ~MENU_OPT();
    virtual MENU_OPT *build_executable_option(MENU *m) = 0;
    virtual ZONE *build_option_execution_zone() = 0;
    virtual int fast_option() { return 0; }
    virtual int is_menu() { return 0; }
    virtual void *get_derived_object() = 0;

    const char *get_str() const { return text; }
    MENU *get_menu() const { return menu; }
    void make_option_executable(MENU *m);

    // Row highlight (zone handlers of the rows and of the menu title).
    void menu_option_activated(MOUSE *current, MOUSE *previous);
    void menu_option_deactivated(MOUSE *current, MOUSE *previous);

  protected:
    // A zone with this copy as receiver and the menus' pointer shape.
    ZONE *new_option_zone();
    // Step 1 of every choice: the zone of last turn loses its highlight.
    static void leave_previous_zone(MOUSE *current, MOUSE *previous);
    // The hand-over after a choice: the zone now under the pointer becomes
    // this turn's zone and is activated.
    static void hand_over(MOUSE *current, MOUSE *previous);

    char *text;
    MENU *menu;
};

// The children of an inner node.
class MENU_DESC {
  public:
    MENU_DESC();
    MENU_DESC(std::initializer_list<MENU_OPT *> opts);
    MENU_DESC(MENU_OPT *const *opts, int n);
    int get_opt_cnt() const { return cnt; }
    MENU_OPT *get_opt(int i) const;

  private:
    void set(MENU_OPT *const *opts, int n);
    int cnt;
    MENU_OPT *opt[MENU_MAX_OPTIONS];
};

class ROOT_MENU : public MENU_OPT {
  public:
    // Up to 32 options, the list ending at the first null; the title may be
    // null (no title bar).
    template <class... O>
    ROOT_MENU(const char *title, int x, int y, O... opts) : ROOT_MENU(title, x, y, std::initializer_list<MENU_OPT *>{opts...}) {
        static_assert(sizeof...(O) <= MENU_MAX_OPTIONS, "a menu takes up to 32 options");
    }
    ROOT_MENU(const char *title, int x, int y, MENU_OPT *const *opts, int n);
    ROOT_MENU(const ROOT_MENU &from) = default;

    MENU_OPT *build_executable_option(MENU *m) override;
    ZONE *build_option_execution_zone() override;
    int is_menu() override { return 1; }
    void *get_derived_object() override { return this; }
    virtual int default_self_deactivating_status() { return 0; }

    const MENU_DESC &get_menu_desc() const { return desc; }
    int get_x() const { return x; }
    int get_y() const { return y; }

    // Zone handlers: a left press opens the menu at x, y; the release
    // closes the menu that holds the row.
    void selected(MOUSE *current, MOUSE *previous);
    void deselected(MOUSE *current, MOUSE *previous);

  protected:
    ROOT_MENU(const char *title, int x, int y, std::initializer_list<MENU_OPT *> opts);

    int x;
    int y;
    MENU_DESC desc;
};

class NEXT_MENU : public ROOT_MENU {
  public:
    template <class... O>
    explicit NEXT_MENU(const char *title, O... opts) : ROOT_MENU(title, -1, -1, std::initializer_list<MENU_OPT *>{opts...}) {
        static_assert(sizeof...(O) <= MENU_MAX_OPTIONS, "a menu takes up to 32 options");
    }
    NEXT_MENU(const char *title, MENU_OPT *const *opts, int n) : ROOT_MENU(title, -1, -1, opts, n) {}
    NEXT_MENU(const NEXT_MENU &from) = default;

    MENU_OPT *build_executable_option(MENU *m) override;
    ZONE *build_option_execution_zone() override;
    int fast_option() override { return 1; }
    int default_self_deactivating_status() override { return 1; }
    void *get_derived_object() override { return this; }

    // Zone handlers: open the submenu under the pointer; close the menu
    // that holds the row.
    void selected(MOUSE *current, MOUSE *previous);
    void deselected(MOUSE *current, MOUSE *previous);
};

class FAST_NEXT_MENU : public NEXT_MENU {
  public:
    template <class... O> explicit FAST_NEXT_MENU(const char *title, O... opts) : NEXT_MENU(title, opts...) {}
    FAST_NEXT_MENU(const char *title, MENU_OPT *const *opts, int n) : NEXT_MENU(title, opts, n) {}
    FAST_NEXT_MENU(const FAST_NEXT_MENU &from) = default;

    MENU_OPT *build_executable_option(MENU *m) override;
    // The zone of the arrow area: entering it opens the submenu, leaving it
    // closes the menu that holds the row.
    ZONE *build_option_execution_zone() override;
    void *get_derived_object() override { return this; }
};

// What a chosen leaf calls, read before the menus close.
struct MENU_CALL {
    int args;  // 0: no position, 2: (x, y)
    TASK *receiver;
    TASK_FUNC<> member0;
    TASK_FUNC<int, int> member2;
    void (*fn0)(void *);
    void (*fn2)(int, int, void *);
    void *arg;
    int x, y;
    // What the callee needs beyond the menus, held until the call returns.
    std::shared_ptr<void> keep;
    void run() const;
};

// The leaves share their zones and the choice.
class MENU_LEAF : public MENU_OPT {
  public:
    ZONE *build_option_execution_zone() override;
    // Zone handlers: a left press or a right release chooses the leaf.
    void selected(MOUSE *current, MOUSE *previous);
    void selected_mode2(MOUSE *current, MOUSE *previous);

  protected:
    explicit MENU_LEAF(const char *text) : MENU_OPT(text) {}
    MENU_LEAF(const MENU_LEAF &from) = default;
    virtual MENU_CALL capture(MOUSE *current) = 0;
};

class EXEC_FUNC : public MENU_LEAF {
  public:
    EXEC_FUNC(const char *text, void (*fn)(void *), void *arg);
    EXEC_FUNC(const char *text, TASK_FUNC<> cb, TASK *receiver);
    EXEC_FUNC(const EXEC_FUNC &from) = default;
    MENU_OPT *build_executable_option(MENU *m) override;
    void *get_derived_object() override { return this; }

  protected:
    MENU_CALL capture(MOUSE *current) override;

  private:
    TASK *receiver;
    TASK_FUNC<> cb;
    void (*fn)(void *);
    void *arg;
};

// A leaf whose callee receives a position besides its argument; the two
// kinds below differ only in which position.
class MENU_XY_LEAF : public MENU_LEAF {
  public:
    MENU_XY_LEAF(const char *text, void (*fn)(int, int, void *), void *arg);
    MENU_XY_LEAF(const char *text, TASK_FUNC<int, int> cb, TASK *receiver);
    MENU_XY_LEAF(const MENU_XY_LEAF &from) = default;

  protected:
    MENU_CALL capture_at(int x, int y) const;

  private:
    TASK *receiver;
    TASK_FUNC<int, int> cb;
    void (*fn)(int, int, void *);
    void *arg;
};

// The callee also receives the position the holding menu was opened for.
class EXEC_POSITIONAL_FUNC : public MENU_XY_LEAF {
  public:
    using MENU_XY_LEAF::MENU_XY_LEAF;
    EXEC_POSITIONAL_FUNC(const EXEC_POSITIONAL_FUNC &from) = default;
    MENU_OPT *build_executable_option(MENU *m) override;
    void *get_derived_object() override { return this; }

  protected:
    MENU_CALL capture(MOUSE *current) override;
};

// The callee also receives the pointer position at the moment of choice.
class EXEC_FLOAT_FUNC : public MENU_XY_LEAF {
  public:
    using MENU_XY_LEAF::MENU_XY_LEAF;
    EXEC_FLOAT_FUNC(const EXEC_FLOAT_FUNC &from) = default;
    MENU_OPT *build_executable_option(MENU *m) override;
    void *get_derived_object() override { return this; }

  protected:
    MENU_CALL capture(MOUSE *current) override;
};

// Frees a description tree built with new (the node and all its children).
void delete_menu_tree(MENU_OPT *desc);

// The title bar of a menu: drags the menu.
class MENU_TITLE_FIELD : public CONTROL {
  public:
    static const uint32_t MENU_TITLE_FIELD_VALID_WORD = 0x332629CA;

    MENU_TITLE_FIELD(int x, int y, int width, int height, const char *title);
    ~MENU_TITLE_FIELD() override;
    void draw_control() override;
    void init_control() override;
    void *get_derived_object() override { return this; }
    const char *get_title() const { return title; }

    void title_activated(MOUSE *current, MOUSE *previous);
    void title_deactivated(MOUSE *current, MOUSE *previous);
    void left_button_pressed(MOUSE *current, MOUSE *previous);
    void mouse_moved(MOUSE *current, MOUSE *previous);
    void left_button_released(MOUSE *current, MOUSE *previous);

    uint32_t get_menu_title_field_valid_word() const { return title_valid_word; }

  private:
    char *title;
    ZONE_ARR *drag_layer;
    uint32_t title_valid_word;
};

MENU_TITLE_FIELD *get_menu_title_field_control(CONTROL *c);
MENU_TITLE_FIELD *get_menu_title_field_control(void *p);

// The rows of a menu ("opt").
class MENU_OPT_LIST : public CONTROL_FRAME {
  public:
    MENU_OPT_LIST(MENU *m, const MENU_DESC &desc);
    ~MENU_OPT_LIST() override;
    void draw_control() override;
    void init_control_frame() override;
    void *get_derived_object() override { return this; }

    int get_cnt() const { return cnt; }
    MENU_OPT *get(int i) const { return (i >= 0 && i < cnt) ? opts[i] : nullptr; }
    int get_max_str_len() const;
    int any_fast_sub_menus() const;
    // The rectangle of row i (x1, y1, x2, y2).
    void get_row(int i, int &rx1, int &ry1, int &rx2, int &ry2);

  private:
    [[maybe_unused]] MENU *menu;
    int cnt;
    MENU_OPT *opts[MENU_MAX_OPTIONS];
};

class MENU : public CONTROL_FRAME {
  public:
    // x, y of -1 mean no position.  With delete_desc set, the menu frees
    // the description tree (delete_menu_tree) when it is deleted.
    MENU(const char *name, ROOT_MENU *desc, int x, int y, int delete_desc = 0);
    ~MENU() override;

    void init_control_frame() override;
    void *get_derived_object() override { return this; }
    // A menu's rows answer the pointer whether or not the menu holds the
    // focus: the root menu's arrow opens its submenu on entry even while a
    // drawing window has the focus, and so does a pinned menu's.
    int catches_first_press() override { return 0; }
    // The frame zone's left press: the menu takes the focus.
    void press_beside_rows(MOUSE *current, MOUSE *previous);

    ZONE *get_frame_zone() const { return frame_zone; }
    ZONE *get_background_zone() const { return background_zone; }
    MENU_TITLE_FIELD *get_title() const { return title; }
    CHECKBOX_FRAME *get_pin_frame() const { return pin_frame; }
    CHECKBOX *get_pin_box() const { return pin_box; }
    MENU_OPT_LIST *get_option_list() const { return opt_list; }
    int get_launch_x() const { return launch_x; }
    int get_launch_y() const { return launch_y; }
    int get_width() const { return width; }
    int get_height() const { return height; }
    int get_title_height() const { return title_height; }
    int is_self_deactivating() const { return self_deactivating; }
    int get_default_self_deactivating_status() const { return default_self_deactivating; }
    // The executable copy whose row opened this menu (null for others).
    MENU_OPT *get_opener() const { return opener; }
    void set_opener(MENU_OPT *o) { opener = o; }

    void deactivate_menu();
    void menu_background_activated(MOUSE *current, MOUSE *previous);
    void pin_log_func(long on);

    static void activate_root_menu();
    static void unwind_menus();
    static void draw_boarder(int x1, int y1, int x2, int y2, int top, int right, int bottom, int left);

    // The activation stack: entries 1 to get_activation_cnt(), 1 the oldest.
    // It grows as menus open, so pinned menus never fill it.
    static int get_activation_cnt();
    static MENU *get_activation_menu(int i);

    // The program's root description (installed by the application); when
    // it is null, a global `ROOT_MENU root_menu` is used if the program has
    // one.
    static ROOT_MENU *root_menu_desc;

  private:
    void push_activation();
    void remove_activation();

    ZONE *frame_zone;
    ZONE *background_zone;
    MENU_TITLE_FIELD *title;
    CHECKBOX_FRAME *pin_frame;
    CHECKBOX *pin_box;
    int x, y;
    int launch_x, launch_y;
    int default_self_deactivating;
    int self_deactivating;
    int width, height, title_height;
    MENU_OPT_LIST *opt_list;
    MENU_OPT *opener;
    ROOT_MENU *owned_desc;
};

#endif
