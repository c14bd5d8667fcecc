// QUICK_PALETTE: a grid of colour cells with one marked as selected, and
// the shared store of favourite colours that every quick palette copies.
#ifndef VELM_TOOLKIT_QUICK_PALETTE_H
#define VELM_TOOLKIT_QUICK_PALETTE_H

#include "toolkit/control.h"

class QUICK_PALETTE : public CONTROL {
  public:
    static const uint32_t QUICK_PALETTE_VALID_WORD = 0x332619CA;
    // The inset of the cell grid inside the control's rectangle.
    static const int FRAME_INSET = 4;

    // The store form: n cells holding 0 to n - 1 in one row, no selection,
    // no receiver.
    QUICK_PALETTE(const char *name, int n);
    // The control form.  left and right receive the index of the cell
    // pressed; change is called when the shared store has been written.
    QUICK_PALETTE(const char *name, int x1, int y1, int x2, int y2, int cell_width, int cell_height,
                  COLOUR_PROPERTIES colours, TASK_FUNC<int> left, TASK_FUNC<int> right, TASK_FUNC<> change,
                  TASK *receiver);
    ~QUICK_PALETTE() override;

    void draw_control() override;
    void init_control() override;
    void *get_derived_object() override { return this; }

    // The number of cells the control form gives a rectangle.
    static int cell_count(int x1, int y1, int x2, int y2, int cell_width, int cell_height);

    int which_colour(MOUSE *current, MOUSE *previous);
    void refresh();
    void draw_colour_cell(int i);
    void select_colour(int i);
    void select_and_draw(int i);
    void show_colour_as_selected(int colour, int searched);
    int get_selected_colour() const { return selected; }
    void set_colour(int i, int colour);
    int get_colour(int i);
    int get_count() const { return count; }
    int get_columns() const { return columns; }
    void load();
    void store();

    int frame_x1() const { return x1 + FRAME_INSET; }
    int frame_y1() const { return y1 + FRAME_INSET; }
    int frame_x2() const { return x2 - FRAME_INSET; }
    int frame_y2() const { return y2 - FRAME_INSET; }

    // Zone handlers.
    void left_button_pressed(MOUSE *current, MOUSE *previous);
    void right_button_pressed(MOUSE *current, MOUSE *previous);

    uint32_t get_quick_palette_valid_word() const { return quick_palette_valid_word; }

    // The head of the chain of every quick palette.
    static QUICK_PALETTE *root;
    // The shared store, null until the first use.
    static QUICK_PALETTE *quick_palette;
    // The shared store of 16 cells, made on first use: a static object
    // would be made before the default font exists and destroyed after the
    // screen has closed.
    static QUICK_PALETTE *get_store();

  private:
    void check_index(int i) const;
    void link();

    QUICK_PALETTE *next;
    int cell_width, cell_height;
    int columns;
    int count;
    int *colours_held;
    int selected;
    TASK *receiver;
    TASK_FUNC<int> left_cb, right_cb;
    TASK_FUNC<> change_cb;
    // Tells a palette apart from a later one made at the same address
    // while store() runs the change callbacks.
    unsigned long serial;
    uint32_t quick_palette_valid_word;

    static unsigned long next_serial;
};

QUICK_PALETTE *get_quick_palette_control(CONTROL *c);
QUICK_PALETTE *get_quick_palette_control(void *p);

#endif
