// Where the widget demonstration program's list window puts its widgets;
// shared with the X tests that drive it.
#ifndef VELM_TESTS_WDEMO_LISTS_LAYOUT_H
#define VELM_TESTS_WDEMO_LISTS_LAYOUT_H

namespace wdemo {

// The list window, opened by the key 'l' over the bare screen.
const int LISTS_X1 = 300, LISTS_Y1 = 60, LISTS_X2 = 770, LISTS_Y2 = 560;

// A list box of LIST_N text rows "row N"; a click toggles the row's
// selection.  180 high: ten rows of 16 from LIST_Y + 4, all of them
// taking clicks.
const int LIST_X = 310, LIST_Y = 70, LIST_W = 220, LIST_H = 180;
const int LIST_N = 100000, LIST_ROWS = 10, LIST_ROW_H = 16;
inline int list_row_y(int i) { return LIST_Y + 4 + i * LIST_ROW_H + LIST_ROW_H / 2; }

// A combo box of COMBO_N options "choice N"; its drop-down area reaches
// down to COMBO_Y2.
const int COMBO_X1 = 310, COMBO_Y1 = 290, COMBO_X2 = 520, COMBO_Y2 = 480, COMBO_N = 8;

// A palette-edit frame editing entry PE_ENTRY, shown in a swatch below.
const int PE_X = 560, PE_Y = 70, PE_ENTRY = 70;
const int SWATCH_X1 = 560, SWATCH_Y1 = 420, SWATCH_X2 = 720, SWATCH_Y2 = 460;

}  // namespace wdemo

#endif
