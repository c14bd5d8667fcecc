// Screen dumps: 8-bit palette PNG files "scrnNNNN.png" in the launch
// directory, numbered from 0 in each run, with the system palette.
#ifndef VELM_RASTER_DUMP_H
#define VELM_RASTER_DUMP_H

// The whole screen.
int print_screen();
// The rectangle (corners inclusive) of the current drawing target, cut to
// the target.  Returns 0 on success; a dump that cannot be written is
// reported and the program goes on (-1).
int print_screen(int x1, int y1, int x2, int y2);

// The number the next dump gets.
int get_screen_dump_count();

#endif
