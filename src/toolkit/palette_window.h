// PALETTE: the palette editor window, with the program-wide pen, eraser
// and paint colours and the translation table that image painting uses;
// PALETTE::COLOUR_AREA: its grids of the 256 palette colours.
#ifndef VELM_TOOLKIT_PALETTE_WINDOW_H
#define VELM_TOOLKIT_PALETTE_WINDOW_H

#include "toolkit/control_frame.h"

class BUTTON;
class LENS;
class PALETTE_EDIT;
class PICTURE_FIELD;
class QUICK_PALETTE;
class TITLE_FIELD;

// The "palette_window." settings.
struct PALETTE_WINDOW_SETTINGS {
    int x1, y1, xlen, ylen;
    int cell_width, cell_height;
    int title_x, title_y, title_xlen, title_ylen;
    int reset_button_x, reset_button_y, reset_button_xlen, reset_button_ylen;
    int close_button_x, close_button_y, close_button_xlen, close_button_ylen;
    int mode_button_x, mode_button_y, mode_button_xlen, mode_button_ylen;
    int pick_button_x, pick_button_y, pick_button_xlen, pick_button_ylen;
    int edit_palette_button_x, edit_palette_button_y, edit_palette_button_xlen, edit_palette_button_ylen;
    int primary_colour_display_area_x, primary_colour_display_area_y;
    int secondry_colour_display_area_x, secondry_colour_display_area_y;
    int paint_colour_display_area_x, paint_colour_display_area_y;
    int pwda1_x1, pwda1_y1, pwda2_x1, pwda2_y1;
    int pwda_xlen, pwda_ylen;
    int quick_palette_x1, quick_palette_y1, quick_palette_xlen, quick_palette_ylen;
    int palette_editor_x1, palette_editor_y1, palette_editor_xlen;
    // Reads every key (a missing one stops the program, as every look-up).
    void read();
};

class PALETTE : public CONTROL_FRAME {
  public:
    static const int QUICK_CELL_WIDTH = 16, QUICK_CELL_HEIGHT = 20;
    // The quick-palette cells the window steps through.
    static const int QUICK_CELLS = 16;

    class COLOUR_AREA : public CONTROL {
      public:
        COLOUR_AREA(const char *name, int x1, int y1, int x2, int y2, int base, int cell_width, int cell_height,
                    PALETTE *palette);
        ~COLOUR_AREA() override;
        void draw_control() override;

        // The cell count an area of these corners and cells holds.
        static int cell_count(int x1, int y1, int x2, int y2, int cell_width, int cell_height);

        void draw_split_box(int colour, int translation);
        int which_colour(MOUSE *current, MOUSE *previous);
        PALETTE *get_context() const { return palette; }
        int get_base() const { return base; }
        int get_count() const { return count; }
        int get_columns() const { return columns; }
        // The translation cell i shows.
        int get_shown(int i) const { return (i >= 0 && i < count) ? shown[i] : -1; }

      protected:
        // Calls action(colour) for every cell the pointer crossed since the
        // last turn, inside this area.
        void for_cells_on_the_way(MOUSE *current, MOUSE *previous, void (PALETTE::*action)(int));

        int base;
        int cell_width, cell_height;
        int columns;
        int count;
        int *shown;
        PALETTE *palette;
    };

    class COLOUR_AREA_SELECT : public COLOUR_AREA {
      public:
        using COLOUR_AREA::COLOUR_AREA;
        void init_control() override;
        void *get_derived_object() override { return this; }
        void left_pressed(MOUSE *current, MOUSE *previous);
        void right_pressed(MOUSE *current, MOUSE *previous);
    };

    class COLOUR_AREA_PAINT : public COLOUR_AREA {
      public:
        using COLOUR_AREA::COLOUR_AREA;
        void init_control() override;
        void *get_derived_object() override { return this; }
        void left_pressed(MOUSE *current, MOUSE *previous);
        void right_pressed(MOUSE *current, MOUSE *previous);
        void left_double_click(MOUSE *current, MOUSE *previous);
        void right_double_click(MOUSE *current, MOUSE *previous);
        void set_on_the_way(MOUSE *current, MOUSE *previous);
        void reset_on_the_way(MOUSE *current, MOUSE *previous);
    };

    PALETTE(const char *name, int with_editor);
    ~PALETTE() override;

    void init_control_frame() override;
    void *get_derived_object() override { return this; }

    // Whether the settings give the window areas within the 256 colours
    // and a quick palette of its 16 cells; reports what is wrong when they
    // do not.  Check before making a window.
    static int settings_usable();
    // Checks the settings, makes the window and draws it; null (with the
    // report) when the settings cannot be used.
    static PALETTE *open(const char *name, int with_editor);

    void select_primary_colour(int colour);
    void select_secondry_colour(int colour);
    void xselect_primary_colour(int colour);
    void xselect_secondry_colour(int colour);
    void select_paint_colour(int colour);
    void set_paint_colour(int i);
    void set_paint_colour(int i, int colour);
    void reset_paint_colour(int i);
    void reset_palette_xlat_tbl();
    void display_palette_xlat_tbl();
    void enter_paint_mode();
    void enter_colour_select_mode();
    void select_quick_palette_entry(int i);
    void display_primary_colour();
    void display_secondry_colour();
    void display_paint_colour();

    // Button and quick-palette callbacks.
    void reset_button_pressed(MOUSE *current, MOUSE *previous);
    void close_button_pressed(MOUSE *current, MOUSE *previous);
    void pick_button_pressed(MOUSE *current, MOUSE *previous);
    void edit_button_pressed(MOUSE *current, MOUSE *previous);
    void mode_button_pressed(MOUSE *current, MOUSE *previous);
    void quick_palette_left_pressed(int i);
    void quick_palette_right_pressed(int i);
    void pick_colour(MOUSE *current, MOUSE *previous);
    void pick_abort(MOUSE *current, MOUSE *previous);

    int is_paint_mode() const { return paint_mode; }
    int has_editor() const { return editor != nullptr; }
    COLOUR_AREA *get_colour_area(int i) const { return i == 0 ? area1 : i == 1 ? area2 : nullptr; }
    QUICK_PALETTE *get_quick_palette() const { return quick_palette; }
    BUTTON *get_mode_button() const { return mode_button; }
    BUTTON *get_pick_button() const { return pick_button; }
    PALETTE_EDIT *get_editor() const { return editor; }
    LENS *get_lens() const { return lens; }
    PICTURE_FIELD *get_status_field(int i) const { return i >= 0 && i < 3 ? status[i] : nullptr; }

    // Program-wide state, shared by every window and by image painting.
    static int primary_colour;
    static int secondry_colour;
    static int paint_colour;
    static unsigned char xlat_tbl[256];
    static PALETTE *palette_selector;
    static int palette_class_init;

  private:
    void switch_mode(int paint);
    void display_colour(PICTURE_FIELD *field, int colour);

    PALETTE_WINDOW_SETTINGS s;
    int paint_mode;
    TITLE_FIELD *title;
    COLOUR_AREA *area1, *area2;
    QUICK_PALETTE *quick_palette;
    BUTTON *mode_button;
    BUTTON *reset_button, *close_button, *pick_button, *edit_button;
    LENS *lens;
    PALETTE_EDIT *editor;
    PICTURE_FIELD *status[3];
};

#endif
