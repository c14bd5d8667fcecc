// The screen map, the frame buffer and the X window.
//
// The program keeps an 8-bit, palette-indexed copy of its whole window in
// memory (the frame buffer).  Every primitive draws through the current
// drawing target, master_screen_map: the screen's own map addresses the
// frame buffer and has is_screen set, so the same pixels also go to the
// window (through the back end of raster/xwin.h); a map made by
// gen_screen_map over a block's pixels draws into memory only.
#ifndef VELM_RASTER_SCREEN_H
#define VELM_RASTER_SCREEN_H

#include "raster/types.h"

struct SCREEN_MAP {
    int is_screen;                 // nonzero: frame buffer, mirrored into the window
    int16_t selector;              // always 0
    unsigned char *base;           // first byte of the pixels
    int bytes_per_line;
    int lines;
    unsigned char **line_addr;     // pixel (x, y) is line_addr[y][x]
    uint16_t *line_page_id;        // bank of every line
    void *alloc;                   // the tables of a map made by gen_screen_map

    static uint16_t current_svga_page;   // 0xFFFF: none selected
    static void (*svga_bank_func)(int);  // bank-select hook
};

// The screen holds at most this many lines, and this is the widest memory
// line the line tables are laid out for.
constexpr int MAX_SCREEN_LINES = 1024;
constexpr int MAX_SCREEN_MEM_XLEN = 1024;

extern SCREEN_MAP master_screen_map;
extern unsigned char *screen_base;   // the frame buffer

// Command-line switches (set before init_screen).
extern int linear_screen_map;          // -l
extern int show_line_page_map;         // -m
extern char *x11_display_name;         // -n<display>; null: from the environment
extern int screen_line_buffer_width;   // -x<n>; no lasting effect
extern int svga_bios_code;             // "vga.svga_bios_code"
void set_linear_screen_map(int on);
void set_show_line_page_map(int on);
void set_x11_display_name(const char *name);  // copied; null clears
void set_screen_line_buffer_width(int width);

// Reads the screen settings, opens the window and builds the screen's map.
void init_screen();
// Allocates the frame buffer, connects to the X server and makes the
// window, graphics contexts and colour map (the back end is picked from the
// visuals the server offers).
void set_video_mode();
// Unmaps and destroys the window and closes the connection.
void restore_video_mode();

// Without X: a frame buffer of w x h with the screen's map over it and the
// null window back end.  For tests, benchmarks and tools; also replaces an
// earlier memory screen.
void init_memory_screen(int w, int h);

int get_screen_xlen();
int get_screen_ylen();
int get_window_size();        // 8192 (kilobytes)
int get_page_size();          // 8192 (kilobytes)
int get_logical_line_size();  // get_screen_xlen()

void set_screen_map(SCREEN_MAP map);
SCREEN_MAP get_screen_map();
// A memory-only map over w-byte lines of the caller's pixels; free the
// map's alloc with free() when done.
SCREEN_MAP gen_screen_map(unsigned char *pixels, int bytes_per_line, int lines);

// Selects the bank of line y of the current target when it is not the one
// selected.
inline void select_line_bank(int y) {
    uint16_t p = master_screen_map.line_page_id[y];
    if (p != SCREEN_MAP::current_svga_page) {
        SCREEN_MAP::current_svga_page = p;
        SCREEN_MAP::svga_bank_func(p);
    }
}
// The byte of pixel (x, y) of the current target (no checks).
inline unsigned char *screen_addr(int x, int y) { return master_screen_map.line_addr[y] + x; }
inline bool target_is_screen() { return master_screen_map.is_screen != 0; }

// Window side of the drawing discipline (all do nothing on a memory target
// or without a window).
//
// Drawing on the screen does not send its pixels to the window at once: the
// rectangles it changed are kept as the window damage (a short list of
// rectangles, merged where they overlap or touch, and folded together when
// the list is full), and x11_flush sends the damaged parts of the frame
// buffer to the window.  The event pump flushes before it looks for or waits
// for input, a background-draw slice at its end, a dump before it reads, so
// the window shows the frame buffer whenever the user can see it.
void x11_put_block(SCRN_BLK *blk, int src_x, int src_y, int dst_x, int dst_y, int w, int h);
// Marks the rectangle (corners inclusive, any order; cut to the screen) of
// the frame buffer for the window.
void x11_refresh_screen(int x1, int y1, int x2, int y2);
// The whole window from the frame buffer.
void x11_refresh_whole_screen();
// The rectangle (as for x11_refresh_screen) of the window lost its pixels
// (an exposure): sent again from the back end's picture of the frame buffer
// where it has one, else marked like x11_refresh_screen.
void x11_expose_screen(int x1, int y1, int x2, int y2);
// A palette change after which the window needs sending only in the
// rectangle (corners inclusive; nothing when x1 > x2): marks that part and
// counts, for the guard and the watch, as a refresh of the whole window.
void x11_refresh_after_palette(int x1, int y1, int x2, int y2);

// The pending window damage, for tests and benchmarks: count and rectangle
// i as (x1, y1, x2, y2), corners inclusive.
constexpr int X11_DAMAGE_MAX = 16;
int x11_damage_cnt();
void x11_damage_rect(int i, int &x1, int &y1, int &x2, int &y2);

// While a watch is set, every rectangle marked for the window (cut to the
// screen) also widens the watch's bounding rectangle: what a run of drawing
// touched, for a caller that redraws that place afterwards.  Watches do not
// nest; null ends the watch.
struct X11_DAMAGE_WATCH {
    int x1 = 1, y1 = 1, x2 = 0, y2 = 0;  // empty until something is marked
    bool empty() const { return x1 > x2 || y1 > y2; }
};
void x11_watch_damage(X11_DAMAGE_WATCH *w);
X11_DAMAGE_WATCH *x11_damage_watch();  // the watch set, or null

// A count of the screen's writes that meet one guarded rectangle, and of
// the palette's changes: a caller that keeps what that place shows learns
// from an unchanged count that nothing was drawn there since.  One guard
// at a time; setting one counts as a write, so a caller whose guard was
// replaced sees the change.
void x11_guard_screen_rect(int x1, int y1, int x2, int y2);
unsigned long x11_guard_count();
void x11_count_palette_change();

// The window point batch: points of one colour word, whose bounding
// rectangle becomes window damage when the batch is flushed.
constexpr int X11_PIXEL_GROUP_MAX = 1024;
extern int x11_pixel_group_buff_len;
extern int x11_pixel_group_colour;
void x11_pixel_group_start(int colour);
void x11_pixel_group_add(int x, int y);
void x11_pixel_group_flush();

// Services for the toolkit's event pump (null / 0 without a window).
struct _XDisplay;
_XDisplay *x11_get_display();
unsigned long x11_get_window();
int x11_get_connection_fd();  // -1 without a window
int x11_target_is_screen();
// Sends the window damage from the frame buffer and flushes the requests.
void x11_flush();

// The bank hook installed by set_video_mode (does nothing).
void LINUX_bank(int page);

#endif
