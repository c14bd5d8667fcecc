// CHECKBOX and CHECKBOX_FRAME: two-picture switches grouped in a frame that
// keeps their state as a bit set.  An exclusive box unchecks every other box
// of its frame when it is checked, and checking any plain box unchecks it.
// A box keeps its own state, or reads and writes its client's state through
// a get and a set callback.
#ifndef VELM_TOOLKIT_CHECKBOX_H
#define VELM_TOOLKIT_CHECKBOX_H

#include "toolkit/control_frame.h"

// get(client id) -> state; set(client id, state); log(frame value).
typedef int (TASK::*CHECKBOX_GET_FUNC)(int);
typedef void (TASK::*CHECKBOX_SET_FUNC)(int, int);
typedef void (TASK::*CHECKBOX_LOG_FUNC)(long);

// Turns a member `int T::f(int)` into a CHECKBOX_GET_FUNC.
template <class T> inline CHECKBOX_GET_FUNC checkbox_get_func(int (T::*f)(int)) {
    static_assert(std::is_base_of<TASK, T>::value, "callback receiver must derive from TASK");
    return static_cast<CHECKBOX_GET_FUNC>(f);
}

class CHECKBOX_FRAME;

class CHECKBOX : public CONTROL {
  public:
    static const uint32_t CHECKBOX_VALID_WORD = 0x332619CA;

    // Own state, no position yet (set_coord before a frame takes the box).
    CHECKBOX(const char *name, SCRN_BLK *up, SCRN_BLK *down, long truth, int exclusive);
    // Own state.
    CHECKBOX(const char *name, int x, int y, SCRN_BLK *up, SCRN_BLK *down, long truth, int exclusive);
    // The client's state, through get(client_id) and set(client_id, value).
    CHECKBOX(const char *name, int x, int y, SCRN_BLK *up, SCRN_BLK *down, long truth, int exclusive,
             CHECKBOX_GET_FUNC get, CHECKBOX_SET_FUNC set, TASK *receiver, int client_id);
    ~CHECKBOX() override;

    void draw_control() override;
    void init_control() override;
    void *get_derived_object() override { return this; }

    int get_value();
    void set_value(int v);
    long get_truth_value() const { return truth; }
    int is_exclusive() const { return exclusive; }
    int get_id() const { return id; }
    CHECKBOX_FRAME *get_frame() const { return frame; }
    void attach_checkbox_to_frame(CHECKBOX_FRAME *f, int id);

    // Zone handler.
    void checkbox_pressed(MOUSE *current, MOUSE *previous);

    uint32_t get_checkbox_valid_word() const { return checkbox_valid_word; }

  private:
    void put_image(int checked);

    int id;
    int own_value;
    long truth;
    int exclusive;
    SCRN_BLK *up_image;
    SCRN_BLK *down_image;
    CHECKBOX_FRAME *frame;
    TASK *receiver;
    int client_id;
    CHECKBOX_GET_FUNC get_cb;
    CHECKBOX_SET_FUNC set_cb;
    uint32_t checkbox_valid_word;
};

class CHECKBOX_FRAME : public CONTROL_FRAME {
  public:
    static const uint32_t CHECKBOX_FRAME_VALID_WORD = 0x33261ACA;
    static const int MAX_CHECKBOXES = 32;

    // The boxes as a null-terminated array.
    CHECKBOX_FRAME(const char *name, CHECKBOX_LOG_FUNC log, TASK *receiver, CHECKBOX **boxes);
    // The boxes as arguments, the list ended by a null.
    template <class... B>
    CHECKBOX_FRAME(const char *name, CHECKBOX_LOG_FUNC log, TASK *receiver, CHECKBOX *first, B... rest)
        : CHECKBOX_FRAME(name, log, receiver, std::initializer_list<CHECKBOX *>{first, rest...}) {}
    ~CHECKBOX_FRAME() override;

    const char *get_control_text() override;
    void set_control_text(const char *text) override;
    void draw_control() override;
    void *get_derived_object() override { return this; }
    void init_control_frame() override {}

    long get_value();
    void set_value(long v);
    long get_internal_value() const { return internal_value; }
    void set_internal_value(long a);
    long get_exclusive_mask() const { return exclusive_mask; }
    void update_checkbox_frame(int id, int checked);
    int get_checkbox_cnt() const { return cnt; }
    CHECKBOX *get_checkbox(int i) const { return (i >= 0 && i < cnt) ? boxes[i] : nullptr; }

    uint32_t get_checkbox_frame_valid_word() const { return checkbox_frame_valid_word; }

  private:
    CHECKBOX_FRAME(const char *name, CHECKBOX_LOG_FUNC log, TASK *receiver, std::initializer_list<CHECKBOX *> list);
    void build(CHECKBOX *const *list, int n);

    int internal_value;
    int exclusive_mask;
    int cnt;
    CHECKBOX **boxes;
    TASK *receiver;
    CHECKBOX_LOG_FUNC log;
    uint32_t checkbox_frame_valid_word;
};

CHECKBOX *get_checkbox_control(CONTROL *c);
CHECKBOX *get_checkbox_control(void *p);
CHECKBOX_FRAME *get_checkbox_frame_control(CONTROL *c);
CHECKBOX_FRAME *get_checkbox_frame_control(void *p);

// Sets a frame's rectangle to the smallest one holding all its children
// and recomputes the children's fractions against it.
void fit_frame_to_children(CONTROL_FRAME *f);

#endif
