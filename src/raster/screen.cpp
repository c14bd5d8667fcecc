// The screen map, the frame buffer, the window point batch and the screen
// set-up.
#include "raster/screen.h"

#include "raster/clip.h"
#include "raster/cursor.h"
#include "raster/xwin_x11.h"
#include "settings/db.h"
#include "settings/err_log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void bank_func_not_selected(int) {
    fprintf(stderr, "svga bank func not selected\n");
    exit(1);
}

// Empty tables for the map before init_screen: every access is caught by
// the clip region (0, 0)-(0, 0) needing line 0, which selects bank 0 and
// so reaches the unset hook.
unsigned char *no_lines[1] = {nullptr};
uint16_t no_pages[1] = {0};

int cached_xlen = -1;
int cached_ylen = -1;

// The tables of the screen's own map.
unsigned char **screen_line_addr;
uint16_t *screen_line_page_id;

// The bounding rectangle of the points of the open point batch.
int group_x1, group_y1, group_x2, group_y2;

// The window damage: rectangles of the frame buffer the window does not
// show yet, none of them meeting another.
struct DAMAGE_RECT {
    int x1, y1, x2, y2;
};
DAMAGE_RECT damage[X11_DAMAGE_MAX];
int damage_cnt;
X11_DAMAGE_WATCH *damage_watch;
DAMAGE_RECT guarded = {1, 1, 0, 0};
unsigned long guard_count;

long damage_area(const DAMAGE_RECT &r) { return long(r.x2 - r.x1 + 1) * long(r.y2 - r.y1 + 1); }

DAMAGE_RECT damage_union(const DAMAGE_RECT &a, const DAMAGE_RECT &b) {
    return DAMAGE_RECT{a.x1 < b.x1 ? a.x1 : b.x1, a.y1 < b.y1 ? a.y1 : b.y1, a.x2 > b.x2 ? a.x2 : b.x2,
                       a.y2 > b.y2 ? a.y2 : b.y2};
}

// Overlapping or side by side: one put of the union costs no more.
bool damage_meets(const DAMAGE_RECT &a, const DAMAGE_RECT &b) {
    return a.x1 <= b.x2 + 1 && b.x1 <= a.x2 + 1 && a.y1 <= b.y2 + 1 && b.y1 <= a.y2 + 1;
}

// Adds an ordered rectangle inside the screen.  A rectangle that meets
// kept ones swallows them; when the list is full it is folded into the
// entry whose union with it adds the least area.
void add_damage(DAMAGE_RECT r) {
    // Inside a kept one (most of a redraw's primitives, once the picture
    // was cleared): the list stays as it is.
    for (int i = 0; i < damage_cnt; i++)
        if (damage[i].x1 <= r.x1 && r.x2 <= damage[i].x2 && damage[i].y1 <= r.y1 && r.y2 <= damage[i].y2)
            return;
    for (;;) {
        int hit = -1;
        for (int i = 0; i < damage_cnt; i++)
            if (damage_meets(damage[i], r)) {
                hit = i;
                break;
            }
        if (hit < 0 && damage_cnt == X11_DAMAGE_MAX) {
            long best = -1;
            for (int i = 0; i < damage_cnt; i++) {
                long grow = damage_area(damage_union(damage[i], r)) - damage_area(damage[i]);
                if (best < 0 || grow < best) {
                    best = grow;
                    hit = i;
                }
            }
        }
        if (hit < 0)
            break;
        r = damage_union(damage[hit], r);
        damage[hit] = damage[--damage_cnt];
    }
    damage[damage_cnt++] = r;
}

constexpr long kBankBytes = 8192L * 1024L;

}  // namespace

uint16_t SCREEN_MAP::current_svga_page = 0xFFFF;
void (*SCREEN_MAP::svga_bank_func)(int) = bank_func_not_selected;

SCREEN_MAP master_screen_map = {0, 0, nullptr, 0, 0, no_lines, no_pages, nullptr};
unsigned char *screen_base;

int linear_screen_map;
int show_line_page_map;
char *x11_display_name;
int screen_line_buffer_width;
int svga_bios_code;

int x11_pixel_group_buff_len;
int x11_pixel_group_colour;

void set_linear_screen_map(int on) { linear_screen_map = on; }
void set_show_line_page_map(int on) { show_line_page_map = on; }
void set_screen_line_buffer_width(int width) { screen_line_buffer_width = width; }
void set_x11_display_name(const char *name) {
    free(x11_display_name);
    x11_display_name = name ? strdup(name) : nullptr;
}

void LINUX_bank(int) {}

int get_screen_xlen() {
    if (cached_xlen == -1)
        get_db_val("screen_xlen", cached_xlen);
    return cached_xlen;
}

int get_screen_ylen() {
    if (cached_ylen == -1)
        get_db_val("screen_ylen", cached_ylen);
    return cached_ylen;
}

int get_window_size() { return 8192; }
int get_page_size() { return 8192; }
int get_logical_line_size() { return get_screen_xlen(); }

void set_screen_map(SCREEN_MAP map) {
    master_screen_map = map;
    SCREEN_MAP::current_svga_page = 0xFFFF;
}

SCREEN_MAP get_screen_map() { return master_screen_map; }

SCREEN_MAP gen_screen_map(unsigned char *pixels, int bytes_per_line, int lines) {
    SCREEN_MAP m;
    if (lines < 0)
        lines = 0;
    size_t n = size_t(lines) ? size_t(lines) : 1;
    size_t bytes = n * sizeof(unsigned char *) + n * sizeof(uint16_t);
    void *p = malloc(bytes);
    if (!p)
        X_FATAL("could not allocate %d bytes for line_addr and line_page_id\n", int(bytes));
    m.is_screen = 0;
    m.selector = 0;
    m.base = pixels;
    m.bytes_per_line = bytes_per_line;
    m.lines = lines;
    m.line_addr = static_cast<unsigned char **>(p);
    m.line_page_id = reinterpret_cast<uint16_t *>(static_cast<char *>(p) + n * sizeof(unsigned char *));
    m.alloc = p;
    for (int y = 0; y < lines; y++) {
        m.line_addr[y] = pixels + long(y) * bytes_per_line;
        m.line_page_id[y] = 0;
    }
    if (!lines) {
        m.line_addr[0] = pixels;
        m.line_page_id[0] = 0;
    }
    return m;
}

namespace {

// The screen's map over the frame buffer: bytes_per_line = the window
// width, `lines` lines described; only lines of the frame buffer get
// addresses (the others point at line 0 and are never drawn, because
// drawing is clipped to the screen).
void build_screen_map(int mem_lines) {
    int xlen = get_screen_xlen(), ylen = get_screen_ylen();
    if (!screen_line_addr) {
        screen_line_addr = static_cast<unsigned char **>(malloc(MAX_SCREEN_LINES * sizeof(unsigned char *)));
        if (!screen_line_addr)
            X_FATAL("could not allocate %d bytes for line_addr\n", int(MAX_SCREEN_LINES * 4));
        screen_line_page_id = static_cast<uint16_t *>(malloc(MAX_SCREEN_LINES * sizeof(uint16_t)));
        if (!screen_line_page_id)
            X_FATAL("could not allocate %d bytes for line_page_id\n", int(MAX_SCREEN_LINES * 2));
    }
    SCREEN_MAP m;
    m.is_screen = 1;
    m.selector = 0;
    m.base = screen_base;
    m.bytes_per_line = xlen;
    m.lines = mem_lines;
    m.line_addr = screen_line_addr;
    m.line_page_id = screen_line_page_id;
    m.alloc = nullptr;
    for (int y = 0; y < MAX_SCREEN_LINES; y++) {
        long offset = long(y) * xlen;
        // The frame buffer is one piece of memory, so lines are addressed
        // linearly; the bank numbers follow the 8 MB bank arithmetic.
        m.line_addr[y] = y < ylen ? screen_base + offset : screen_base;
        m.line_page_id[y] = linear_screen_map ? 0 : uint16_t(offset / kBankBytes);
    }
    if (show_line_page_map && !linear_screen_map) {
        X_REPORT("\n*** page map\n");
        for (int y = 0; y < mem_lines && y < MAX_SCREEN_LINES; y++) {
            long offset = long(y) * m.bytes_per_line;
            int starts = y == 0 || (offset % kBankBytes) < m.bytes_per_line;
            report("%3d   %c%02X %04X\n", y, starts ? '*' : ' ', unsigned(offset / kBankBytes),
                   unsigned(offset % kBankBytes));
        }
        report("\n");
    }
    master_screen_map = m;
}

void check_screen_size(int w, int h) {
    if (w >= MAX_SCREEN_MEM_XLEN + 1) {
        fprintf(stderr, "cannot cope with screen width of %d, recompile with new limits\n", w);
        exit(1);
    }
    if (h >= MAX_SCREEN_LINES + 1) {
        fprintf(stderr, "cannot cope with screen height of %d, recompile with new limits\n", h);
        exit(1);
    }
}

void alloc_frame_buffer() {
    long bytes = long(get_screen_xlen()) * long(get_screen_ylen());
    free(screen_base);
    screen_base = static_cast<unsigned char *>(malloc(size_t(bytes > 0 ? bytes : 1)));
    if (!screen_base)
        X_FATAL("could not allocate %ld bytes for virtual screen\n", bytes);
    damage_cnt = 0;
    // What the buffer shows before the first clear: black.
    memset(screen_base, 0, size_t(bytes > 0 ? bytes : 1));
}

}  // namespace

void init_screen() {
    int mem_xlen = 0, mem_ylen = 0;
    get_db_val("vga.screen_mem_xlen", mem_xlen);
    get_db_val("vga.screen_mem_ylen", mem_ylen);
    get_db_val("vga.svga_bios_code", svga_bios_code);
    if (screen_line_buffer_width == 0)
        screen_line_buffer_width = mem_xlen;
    check_screen_size(mem_xlen, mem_ylen);
    // The line tables have 1024 entries and the window's coordinates are
    // 16-bit: a larger window would draw past the tables.
    int xlen = get_screen_xlen(), ylen = get_screen_ylen();
    if (ylen > MAX_SCREEN_LINES) {
        fprintf(stderr, "cannot cope with screen height of %d, recompile with new limits\n", ylen);
        exit(1);
    }
    if (xlen > 32767 || xlen < 1 || ylen < 1) {
        fprintf(stderr, "cannot cope with screen width of %d, recompile with new limits\n", xlen);
        exit(1);
    }
    set_video_mode();
    screen_line_buffer_width = get_logical_line_size();
    build_screen_map(mem_ylen);
    SCREEN_MAP::current_svga_page = 0;
    SCREEN_MAP::svga_bank_func(0);
}

void set_video_mode() {
    alloc_frame_buffer();
    SCREEN_MAP::svga_bank_func = LINUX_bank;
    Display *d = XOpenDisplay(x11_display_name);
    if (!d) {
        fprintf(stderr, "XOpenDisplay failed\n");
        exit(1);
    }
    XWIN_BACKEND *b = make_x11_backend(d, get_screen_xlen(), get_screen_ylen());
    delete xwin_backend;
    xwin_backend = b;
}

void restore_video_mode() {
    if (display) {
        XUnmapWindow(display, window);
        XDestroyWindow(display, window);
        if (graphics_context_xor)
            XFreeGC(display, graphics_context_xor);
        if (graphics_context && graphics_context != DefaultGC(display, screen))
            XFreeGC(display, graphics_context);
    }
    XWIN_BACKEND *old = xwin_backend;
    xwin_backend = make_null_backend();
    delete old;  // frees the back end's images while the connection is open
    x11_forget_cursors();
    if (display) {
        XCloseDisplay(display);
        display = nullptr;
        window = 0;
        graphics_context = nullptr;
        graphics_context_xor = nullptr;
        colourmap = 0;
    }
}

void init_memory_screen(int w, int h) {
    check_screen_size(w, h);
    if (w < 1 || h < 1)
        X_FATAL("invalid screen size %d x %d\n", w, h);
    cached_xlen = w;
    cached_ylen = h;
    alloc_frame_buffer();
    SCREEN_MAP::svga_bank_func = LINUX_bank;
    if (xwin_backend->kind() != XWIN_NULL) {
        XWIN_BACKEND *old = xwin_backend;
        xwin_backend = make_null_backend();
        delete old;
    }
    screen_line_buffer_width = w;
    build_screen_map(h);
    SCREEN_MAP::current_svga_page = 0;
    reset_clip_region();
}

// ---------------------------------------------------------------------------
// Window side.

void x11_put_block(SCRN_BLK *blk, int src_x, int src_y, int dst_x, int dst_y, int w, int h) {
    if (!blk || w <= 0 || h <= 0)
        return;
    xwin_backend->put_pixels(blk_pixels(blk) + long(src_y) * blk->xlen + src_x, blk->xlen, dst_x, dst_y, w, h);
}

namespace {

// Orders the corners of a rectangle and cuts it to the screen: false when
// nothing is left.
bool screen_rect(int &x1, int &y1, int &x2, int &y2) {
    if (x1 > x2) {
        int t = x1;
        x1 = x2;
        x2 = t;
    }
    if (y1 > y2) {
        int t = y1;
        y1 = y2;
        y2 = t;
    }
    int xlen = get_screen_xlen(), ylen = get_screen_ylen();
    if (x1 < 0)
        x1 = 0;
    if (y1 < 0)
        y1 = 0;
    if (x2 > xlen - 1)
        x2 = xlen - 1;
    if (y2 > ylen - 1)
        y2 = ylen - 1;
    return x1 <= x2 && y1 <= y2;
}

// What a marked rectangle tells the guard and the watch.
void count_marked(int x1, int y1, int x2, int y2) {
    if (x1 <= guarded.x2 && guarded.x1 <= x2 && y1 <= guarded.y2 && guarded.y1 <= y2)
        guard_count++;
    if (X11_DAMAGE_WATCH *w = damage_watch) {
        if (w->empty()) {
            *w = X11_DAMAGE_WATCH{x1, y1, x2, y2};
        } else {
            w->x1 = x1 < w->x1 ? x1 : w->x1;
            w->y1 = y1 < w->y1 ? y1 : w->y1;
            w->x2 = x2 > w->x2 ? x2 : w->x2;
            w->y2 = y2 > w->y2 ? y2 : w->y2;
        }
    }
}

}  // namespace

void x11_refresh_screen(int x1, int y1, int x2, int y2) {
    if (!screen_base || !screen_rect(x1, y1, x2, y2))
        return;
    add_damage(DAMAGE_RECT{x1, y1, x2, y2});
    count_marked(x1, y1, x2, y2);
}

void x11_expose_screen(int x1, int y1, int x2, int y2) {
    if (!screen_base || !screen_rect(x1, y1, x2, y2))
        return;
    // Inside pending damage the exposure costs nothing more; elsewhere the
    // back end may show its last picture again instead of a repaint.  It
    // counts for the guard and the watch as a repaint does.
    bool pending = false;
    for (int i = 0; i < damage_cnt && !pending; i++)
        pending = damage[i].x1 <= x1 && x2 <= damage[i].x2 && damage[i].y1 <= y1 && y2 <= damage[i].y2;
    if (pending || !xwin_backend->show_again(x1, y1, x2 - x1 + 1, y2 - y1 + 1))
        add_damage(DAMAGE_RECT{x1, y1, x2, y2});
    count_marked(x1, y1, x2, y2);
}

void x11_refresh_after_palette(int x1, int y1, int x2, int y2) {
    if (!screen_base)
        return;
    if (x1 <= x2 && y1 <= y2 && screen_rect(x1, y1, x2, y2))
        add_damage(DAMAGE_RECT{x1, y1, x2, y2});
    count_marked(0, 0, get_screen_xlen() - 1, get_screen_ylen() - 1);
}

void x11_watch_damage(X11_DAMAGE_WATCH *w) { damage_watch = w; }

void x11_guard_screen_rect(int x1, int y1, int x2, int y2) {
    guarded = DAMAGE_RECT{x1, y1, x2, y2};
    guard_count++;
}
unsigned long x11_guard_count() { return guard_count; }
void x11_count_palette_change() { guard_count++; }
X11_DAMAGE_WATCH *x11_damage_watch() { return damage_watch; }

void x11_refresh_whole_screen() {
    if (screen_base)
        x11_refresh_screen(0, 0, get_screen_xlen() - 1, get_screen_ylen() - 1);
}

int x11_damage_cnt() { return damage_cnt; }

void x11_damage_rect(int i, int &x1, int &y1, int &x2, int &y2) {
    const DAMAGE_RECT &r = damage[i];
    x1 = r.x1;
    y1 = r.y1;
    x2 = r.x2;
    y2 = r.y2;
}

void x11_pixel_group_start(int colour) {
    x11_pixel_group_colour = colour;
    x11_pixel_group_buff_len = 0;
}

void x11_pixel_group_flush() {
    if (x11_pixel_group_buff_len > 0)
        x11_refresh_screen(group_x1, group_y1, group_x2, group_y2);
    x11_pixel_group_buff_len = 0;
}

void x11_pixel_group_add(int x, int y) {
    if (x11_pixel_group_buff_len == 0) {
        group_x1 = group_x2 = x;
        group_y1 = group_y2 = y;
    } else {
        if (x < group_x1)
            group_x1 = x;
        else if (x > group_x2)
            group_x2 = x;
        if (y < group_y1)
            group_y1 = y;
        else if (y > group_y2)
            group_y2 = y;
    }
    x11_pixel_group_buff_len++;
}

_XDisplay *x11_get_display() { return display; }
unsigned long x11_get_window() { return window; }
int x11_get_connection_fd() { return display ? ConnectionNumber(display) : -1; }
int x11_target_is_screen() { return master_screen_map.is_screen; }
void x11_flush() {
    // Taken out of the list first: a back end may add damage of its own.
    DAMAGE_RECT sent[X11_DAMAGE_MAX];
    int n = damage_cnt;
    memcpy(sent, damage, sizeof(DAMAGE_RECT) * size_t(n));
    damage_cnt = 0;
    if (screen_base) {
        int xlen = get_screen_xlen();
        for (int i = 0; i < n; i++) {
            const DAMAGE_RECT &r = sent[i];
            xwin_backend->put_pixels(screen_base + long(r.y1) * xlen + r.x1, xlen, r.x1, r.y1, r.x2 - r.x1 + 1,
                                     r.y2 - r.y1 + 1);
        }
    }
    xwin_backend->flush();
}
