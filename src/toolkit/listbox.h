// LISTBOX: a scrolling column of options that the list box does not store.
// Its client says how many options there are, what each says (or paints
// it) and whether it is selected, and hears single and double clicks with
// the column under the pointer.  A picture field holds the rows and a
// vertical slider on the right edge scrolls them.
#ifndef VELM_TOOLKIT_LISTBOX_H
#define VELM_TOOLKIT_LISTBOX_H

#include <type_traits>

#include "toolkit/control_frame.h"

class PICTURE_FIELD;
class SLIDER;

// Member callbacks of TASK that return a result.
template <class R, class... A> using TASK_RFUNC = R (TASK::*)(A...);

// Turns a member function of a class derived from TASK, result included,
// into a TASK member pointer of the same signature.
template <class T, class R, class... A> inline TASK_RFUNC<R, A...> task_rfunc(R (T::*f)(A...)) {
    static_assert(std::is_base_of<TASK, T>::value, "callback receiver must derive from TASK");
    return static_cast<TASK_RFUNC<R, A...>>(f);
}

// count() -> number of options; option text(index); is selected(index);
// draw option(index, x1, y1, x2, y2, colours); clicked(index, column).
typedef int (TASK::*LISTBOX_COUNT_FUNC)();
typedef char *(TASK::*LISTBOX_TEXT_FUNC)(int);
typedef int (TASK::*LISTBOX_IS_SELECTED_FUNC)(int);
typedef void (TASK::*LISTBOX_DRAW_FUNC)(int, int, int, int, int, COLOUR_PROPERTIES *);
typedef void (TASK::*LISTBOX_CLICK_FUNC)(int, int);

class LISTBOX : public CONTROL_FRAME {
  public:
    static const uint32_t LISTBOX_VALID_WORD = 0x332613CA;

    // Column bounds: distances in pixels from the list box's left edge;
    // column i covers the distances below bound i and at or above bound
    // i - 1.
    class FIELD_DESC {
      public:
        // count bounds follow as int arguments.
        FIELD_DESC(int count, ...);
        ~FIELD_DESC();
        FIELD_DESC(const FIELD_DESC &) = delete;
        FIELD_DESC &operator=(const FIELD_DESC &) = delete;

        // The column of a distance from the left edge: the first whose bound
        // is greater, the count when none is.
        int find(int x) const;
        int get_count() const { return count; }

      private:
        int count;
        int *bounds;
    };

    // Text rows shown selected where the client says so.
    LISTBOX(const char *name, int x, int y, int width, int height, LISTBOX_COUNT_FUNC count,
            LISTBOX_TEXT_FUNC option_text, LISTBOX_IS_SELECTED_FUNC is_selected, LISTBOX_CLICK_FUNC selected,
            LISTBOX_CLICK_FUNC double_click, TASK *receiver, FIELD_DESC *columns);
    // Text rows, none ever shown selected.
    LISTBOX(const char *name, int x, int y, int width, int height, LISTBOX_COUNT_FUNC count,
            LISTBOX_TEXT_FUNC option_text, LISTBOX_CLICK_FUNC selected, LISTBOX_CLICK_FUNC double_click,
            TASK *receiver, FIELD_DESC *columns);
    // Rows of the given height painted by the client.
    LISTBOX(const char *name, int x, int y, int width, int height, int row_height, LISTBOX_COUNT_FUNC count,
            LISTBOX_DRAW_FUNC draw_option, LISTBOX_CLICK_FUNC selected, LISTBOX_CLICK_FUNC double_click,
            TASK *receiver, FIELD_DESC *columns);
    ~LISTBOX() override;

    void *get_derived_object() override { return this; }
    void init_control_frame() override;

    // Redraws every row (after the client's options changed); nothing while
    // the list box is not shown.
    void refresh();
    // Back to the first option.
    void reset();
    // The number of rows shown.
    int listbox_len();
    int get_top() const { return top; }
    int get_row_height() const { return row_height; }
    int is_owner_drawn() const { return owner_drawn; }
    SLIDER *get_slider() const { return slider; }
    PICTURE_FIELD *get_picture() const { return picture; }

    // The is-selected callback of the form without a selection.
    int own_is_opt_selected_func(int index);

    // The slider's callback, and the zone handlers of the rows.
    void listbox_vlog_func(int position);
    void listbox_option_selected(MOUSE *current, MOUSE *previous);
    void listbox_option_2click(MOUSE *current, MOUSE *previous);

    uint32_t get_listbox_valid_word() const { return listbox_valid_word; }

  private:
    void build(int x, int y, int width, int height);
    // The picture field's drawing callback: paints the rows.
    void paint_rows();
    void click(MOUSE *current, LISTBOX_CLICK_FUNC f);
    int option_count();
    // Lists longer than the slider has units for scroll by millionths and
    // step one row per arrow press.
    void fit_arrow_step(int n, int r);
    bool button_at_end();

    int top;
    int row_height;
    FIELD_DESC *columns;
    int owner_drawn;
    LISTBOX_COUNT_FUNC count_cb;
    LISTBOX_TEXT_FUNC text_cb;
    LISTBOX_IS_SELECTED_FUNC is_selected_cb;
    LISTBOX_DRAW_FUNC draw_cb;
    LISTBOX_CLICK_FUNC selected_cb;
    LISTBOX_CLICK_FUNC double_click_cb;
    TASK *receiver;
    SLIDER *slider;
    PICTURE_FIELD *picture;
    int seen_position;  // the slider position top was last worked out from
    uint32_t listbox_valid_word;
};

LISTBOX *get_listbox_control(CONTROL *c);
LISTBOX *get_listbox_control(void *p);

#endif
