// Drags on a drawing and the records the drawing holds afterwards: a table
// for the tests of the drawing window's edit mode in the real program, and
// checked here on a fake window list.  Positions are pixels of a frame of
// scale 1 at origin 0; the pointer moves from the press to `to` and the
// drag is confirmed (a right press while the left is held) or abandoned
// (the left button released alone).  Records are compared with their runs
// of blanks, tabs and newlines taken as one blank.
#ifndef VELM_TESTS_SHAPES_DRAG_SESSIONS_H
#define VELM_TESTS_SHAPES_DRAG_SESSIONS_H

#define VELM_LP "[line_property 0 1 0 [line_end 0 ] [line_end 0 ] ]"
#define VELM_RP "[rectangle_property 0 1 0 ]"
#define VELM_PP "[polygon_property 0 1 0 ]"
#define VELM_IDS "[glue_point_id 0 ] [glue_point_id 0 ]"

struct DRAG_SESSION {
    const char *name;
    const char *before;  // the drawing's records, in list order
    int press_x, press_y, to_x, to_y;
    bool confirmed;
    const char *after;
};

static const DRAG_SESSION drag_sessions[] = {
    {"an end follows the pointer",
     "[line 10 20 100 20 " VELM_LP " " VELM_IDS " ]", 10, 20, 40, 35, true,
     "[line 40.000000 35.000000 100.000000 20.000000 " VELM_LP " " VELM_IDS " ]"},
    {"the middle seventh moves the whole line",
     "[line 10 20 100 20 " VELM_LP " " VELM_IDS " ]", 55, 20, 65, 30, true,
     "[line 20.000000 30.000000 110.000000 30.000000 " VELM_LP " " VELM_IDS " ]"},
    {"the fifth seventh breaks the line at the pointer",
     "[line 10 20 100 20 " VELM_LP " " VELM_IDS " ]", 30, 20, 30, 50, true,
     "[line 10.000000 20.000000 30.000000 50.000000 " VELM_LP " " VELM_IDS " ] "
     "[line 30.000000 50.000000 100.000000 20.000000 " VELM_LP " " VELM_IDS " ]"},
    {"an abandoned drag changes nothing",
     "[line 10 20 100 20 " VELM_LP " " VELM_IDS " ]", 55, 20, 65, 30, false,
     "[line 10.000000 20.000000 100.000000 20.000000 " VELM_LP " " VELM_IDS " ]"},
    {"a rectangle's corner resizes it",
     "[rectangle 20 20 80 60 " VELM_RP " ]", 80, 60, 90, 75, true,
     "[rectangle 20.000000 20.000000 90.000000 75.000000 " VELM_RP " ]"},
    {"a rectangle's side changes one size",
     "[rectangle 20 20 80 60 " VELM_RP " ]", 50, 60, 57, 71, true,
     "[rectangle 20.000000 20.000000 80.000000 71.000000 " VELM_RP " ]"},
    {"a moved line takes the rectangle at its end",
     "[line 10 40 50 40 " VELM_LP " " VELM_IDS " ] [rectangle 50 20 100 60 " VELM_RP " ]", 30, 40, 35, 45, true,
     "[line 15.000000 45.000000 55.000000 45.000000 " VELM_LP " " VELM_IDS " ] "
     "[rectangle 55.000000 25.000000 105.000000 65.000000 " VELM_RP " ]"},
    {"a resized rectangle leaves the line at its side",
     "[line 10 40 50 40 " VELM_LP " " VELM_IDS " ] [rectangle 50 20 100 60 " VELM_RP " ]", 100, 60, 110, 70, true,
     "[line 10.000000 40.000000 50.000000 40.000000 " VELM_LP " " VELM_IDS " ] "
     "[rectangle 50.000000 20.000000 110.000000 70.000000 " VELM_RP " ]"},
    {"a polygon moves by its side and leaves the line on it",
     "[polygon 200 100 200 60 5 " VELM_PP " ] [line 150 100 200 60 " VELM_LP " " VELM_IDS " ]", 219, 74, 229, 84,
     true,
     "[polygon 210.000000 110.000000 210.000000 70.000000 5 " VELM_PP " ] "
     "[line 150.000000 100.000000 200.000000 60.000000 " VELM_LP " " VELM_IDS " ]"},
};

#endif
