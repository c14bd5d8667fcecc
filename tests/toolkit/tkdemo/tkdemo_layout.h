// The layout of the toolkit demonstration program, shared with the tests
// that drive it.
#ifndef VELM_TESTS_TKDEMO_LAYOUT_H
#define VELM_TESTS_TKDEMO_LAYOUT_H

namespace tkdemo {

const int SCREEN_W = 640;
const int SCREEN_H = 480;

// The background painted straight onto the screen (no frame owns it).
inline unsigned char background(int x, int y) { return (unsigned char)(64 + ((x / 4 + y / 3) % 24)); }

struct FRAME_DESC {
    const char *name;
    int x1, y1, x2, y2;
    int face;
    // A child box: its place inside the frame.
    int bx1, by1, bx2, by2;
    int box_face;
};

// A (bottom), B, C (top), overlapping; each with an active border.
const FRAME_DESC FRAMES[3] = {
    {"A", 40, 40, 259, 219, 30, 60, 60, 139, 119, 40},
    {"B", 180, 120, 419, 319, 31, 250, 220, 329, 279, 41},
    {"C", 300, 60, 539, 259, 32, 340, 140, 419, 199, 42},
};

// Keys of the program (as typed, no Control): 'p' writes the frame buffer
// to the file named by $TKDEMO_FB and prints "fb <n>", 'x' closes the top
// frame and prints "closed <name>", 'q' ends the program.

}  // namespace tkdemo

#endif
