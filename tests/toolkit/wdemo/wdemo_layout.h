// Where the widget demonstration program puts its widgets; shared with the
// X tests that drive it.
#ifndef VELM_TESTS_WDEMO_LAYOUT_H
#define VELM_TESTS_WDEMO_LAYOUT_H

namespace wdemo {

const int SCREEN_W = 800, SCREEN_H = 600;

// The demonstration window.
const int FRAME_X1 = 20, FRAME_Y1 = 20, FRAME_X2 = 619, FRAME_Y2 = 459;
// Its title bar.
const int TITLE_X = 30, TITLE_Y = 26, TITLE_W = 580, TITLE_H = 24;

// Push button "ok".
const int BUTTON_X = 40, BUTTON_Y = 70, BUTTON_W = 80, BUTTON_H = 30;
// Repeating icon "rep" (lead-in 75, interval 10); a 29 x 29 arrow picture.
const int ICON_X = 140, ICON_Y = 70;
const int ICON_LEAD_IN = 75, ICON_INTERVAL = 10;
// Label.
const int LABEL_X = 200, LABEL_Y = 76;

// Check boxes: five 14 x 14 boxes in a row, 0 to 2 exclusive, 3 and 4
// plain; truth values 1, 2, 4, 8, 16.
const int BOX_X = 40, BOX_Y = 120, BOX_STEP = 24, BOX_SIZE = 14;
inline int box_x(int i) { return BOX_X + i * BOX_STEP; }

// LEDs with bit ids 0 and 5.
const int LED_X = 200, LED_Y = 121, LED_STEP = 20;

// Bar gauge, horizontal, 106 x 16 (rail 100 pixels).
const int GAUGE_X = 300, GAUGE_Y = 118, GAUGE_W = 106, GAUGE_H = 16;

// Horizontal slider (style row 3, small) and vertical slider (row 2).
const int HS_X = 40, HS_Y = 170, HS_LEN = 300;
const int VS_X = 400, VS_Y = 170, VS_LEN = 240;

// The four-way button steps both sliders.
const int MULTI_X = 460, MULTI_Y = 180;

// The file selector opened by the key 'f' (its size comes from velm.ini).
const int FS_X = 100, FS_Y = 50;

}  // namespace wdemo

#endif
