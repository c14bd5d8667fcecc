// The pictures of the toolkit's widgets: slider buttons and arrow buttons in
// three sizes, the four-way button, the menu pictures and the small buttons
// and lamps of dialogs and script forms.
//
// Every picture is a SCRN_BLK in system colours, built by the compiler from
// the character art in widget_images.cpp, so that nothing is drawn before
// the first widget is.  The blocks live for the whole run and are shared:
// never free them.
#ifndef VELM_TOOLKIT_WIDGET_IMAGES_H
#define VELM_TOOLKIT_WIDGET_IMAGES_H

#include "raster/types.h"

// Slider buttons (square: 14, 20 and 25 pixels).
extern SCRN_BLK *very_small_slider_button;
extern SCRN_BLK *small_slider_button;
extern SCRN_BLK *slider_button;

// Arrow buttons of the sliders, raised (_up) and pressed (_down); square:
// 14 (very small), 22 (small) and 29 pixels.
extern SCRN_BLK *very_small_slider_up_button_up, *very_small_slider_up_button_down;
extern SCRN_BLK *very_small_slider_down_button_up, *very_small_slider_down_button_down;
extern SCRN_BLK *very_small_slider_left_button_up, *very_small_slider_left_button_down;
extern SCRN_BLK *very_small_slider_right_button_up, *very_small_slider_right_button_down;
extern SCRN_BLK *small_slider_up_button_up, *small_slider_up_button_down;
extern SCRN_BLK *small_slider_down_button_up, *small_slider_down_button_down;
extern SCRN_BLK *small_slider_left_button_up, *small_slider_left_button_down;
extern SCRN_BLK *small_slider_right_button_up, *small_slider_right_button_down;
extern SCRN_BLK *slider_up_button_up, *slider_up_button_down;
extern SCRN_BLK *slider_down_button_up, *slider_down_button_down;
extern SCRN_BLK *slider_left_button_up, *slider_left_button_down;
extern SCRN_BLK *slider_right_button_up, *slider_right_button_down;

// The 38 x 38 four-way button, and the same with one triangle pressed.
extern SCRN_BLK *multi_button;
extern SCRN_BLK *multi_button_up, *multi_button_down, *multi_button_left, *multi_button_right;

// Menu pictures, 12 x 12: the submenu arrow and the pin knob.
extern SCRN_BLK *fast_menu_right;
extern SCRN_BLK *popper_up, *popper_down;

// Small buttons with a lamp (14 x 14) and small lamps (12 x 12).
extern SCRN_BLK *small_button_up_red, *small_button_down_red;
extern SCRN_BLK *small_button_up_green, *small_button_down;
extern SCRN_BLK *small_red_led_off, *small_red_led_on;
// The unlit partner of small_button_down (14 x 14).
extern SCRN_BLK *small_button_up;

// Builds a block from character art: rows of equal length ended by a null
// row, each character a colour of the legend in widget_images.cpp.  With
// pressed set, the light and shadow edge colours are exchanged.  The caller
// owns the block (free()).  An unknown character or rows of different
// lengths stop the program ("invalid widget picture '%s'\n").
SCRN_BLK *make_art_block(const char *name, const char *const *rows, int pressed);

// The spinner's arrow buttons, 22 x 14, raised (_up) and pressed (_down).
extern SCRN_BLK *spinner_up_button_up, *spinner_up_button_down;
extern SCRN_BLK *spinner_down_button_up, *spinner_down_button_down;

// The colour selector's dropper, 24 x 24, raised (_up) and pressed (_down).
extern SCRN_BLK *dropper_icon_up, *dropper_icon_down;

// The property dialog: the filled check box off and on, and the switches to
// a group's and a text box's background (42 x 42).
extern SCRN_BLK *beaker_empty_up, *beaker_full_down;
extern SCRN_BLK *group_background2_icon_up, *group_background2_icon_down;
extern SCRN_BLK *text_background2_icon_up, *text_background2_icon_down;
// The category editor's kind check boxes, off (_up) and on (_down), 42 x 42.
extern SCRN_BLK *line_icon_up, *line_icon_down, *rectangle_icon_up, *rectangle_icon_down;
extern SCRN_BLK *circle_icon_up, *circle_icon_down, *curve_icon_up, *curve_icon_down;
extern SCRN_BLK *text_icon_up, *text_icon_down, *text_background_icon_up, *text_background_icon_down;
extern SCRN_BLK *arc_icon_up, *arc_icon_down, *polygon_icon_up, *polygon_icon_down;
extern SCRN_BLK *elipse_icon_up, *elipse_icon_down, *glue_icon_up, *glue_icon_down;
extern SCRN_BLK *group_background_icon_up, *group_background_icon_down;
// The icons of its effective-property rows (32 x 32), in colours 254 (the
// line) and 253 (the fill) that the row translates to the property's.
extern SCRN_BLK *rectangle_icon, *circle_icon, *elipse_icon, *polygon_icon, *line_icon, *curve_icon, *arc_icon;
extern SCRN_BLK *text_icon, *text_background_icon, *glue_icon, *group_background_icon;

#endif
