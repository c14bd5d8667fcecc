// The palette editor window and the local colour selector of the widget
// demonstration program.
#ifndef VELM_TESTS_WDEMO_PALETTES_H
#define VELM_TESTS_WDEMO_PALETTES_H

namespace wdemo {

// Opens the palette editor window (again, replacing an open one); writes
// "palette open" or "palette refused".
void open_palette_window();
// Opens a local colour selector with its corner 8 pixels up and left of
// (x, y); its choices are written as "colour left N" and "colour right N".
void open_local_selector(int x, int y);
// Writes "palette xlat I=V ... paint P primary P secondry S window W lens L":
// the translation table's entries that are not the identity, the three
// colours, whether a window is open and whether its pick-up runs.
void write_palette_state();

}  // namespace wdemo

#endif
