// One-pixel lines.
#include "raster/line.h"

#include "raster/clip.h"
#include "raster/screen.h"
#include "settings/err_log.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// Every line between ylo and yhi in the bank of ylo (all maps of this
// program hold one bank; the test keeps a split map correct).
bool one_bank(int ylo, int yhi) { return master_screen_map.line_page_id[ylo] == master_screen_map.line_page_id[yhi]; }

struct PLAIN {
    static void put(unsigned char *p, unsigned char c) { *p = c; }
};
struct XOR {
    static void put(unsigned char *p, unsigned char c) { *p ^= c; }
};

// The pixels of a clipped line: k = 0 .. n - 1.
template <class OP>
void step_pixels(const CLIP_LINE &l, long long n, unsigned char c, bool screen) {
    long long fx = l.x1 + 0x8000, fy = l.y1 + 0x8000;
    const long long sx = l.xstep, sy = l.ystep;
    unsigned char **rows = master_screen_map.line_addr;
    int ya = int(fy >> 16), yb = int((l.y2 + 0x8000) >> 16);
    bool banked = !one_bank(ya < yb ? ya : yb, ya < yb ? yb : ya);
    select_line_bank(ya);
    if (!banked) {
        // The steps are even, so the first and the last pixel span the box
        // of them all: that box is the window's damage.
        if (screen && n > 0) {
            x11_pixel_group_add(int(fx >> 16), int(fy >> 16));
            x11_pixel_group_add(int((fx + (n - 1) * sx) >> 16), int((fy + (n - 1) * sy) >> 16));
        }
        for (long long k = 0; k < n; k++) {
            OP::put(rows[fy >> 16] + (fx >> 16), c);
            fx += sx;
            fy += sy;
        }
        return;
    }
    for (long long k = 0; k < n; k++) {
        int x = int(fx >> 16), y = int(fy >> 16);
        if (banked)
            select_line_bank(y);
        OP::put(rows[y] + x, c);
        if (screen)
            x11_pixel_group_add(x, y);
        fx += sx;
        fy += sy;
    }
}

// The dots of a pattern along a line: the positions within one turn of
// the pattern that are drawn.  A length of 0 (or less) never moves on from
// position 0, so it is a turn of one position.
struct DOTS {
    int turn, count = 0;
    int at[32];
    DOTS(long pattern, int length) {
        turn = length > 0 ? length : 1;
        for (int j = 0; j < turn; j++)
            if ((pattern >> j) & 1)
                at[count++] = j;
    }
    // The first and the last of pixels 0 .. n - 1 that is drawn (-1 when none is).
    long long first(long long n) const { return count > 0 && at[0] < n ? at[0] : -1; }
    long long last(long long n) const {
        if (count == 0)
            return -1;
        long long base = (n - 1) / turn * turn, rest = n - 1 - base;
        for (int i = count - 1; i >= 0; i--)
            if (at[i] <= rest)
                return base + at[i];
        return base >= turn ? base - turn + at[count - 1] : -1;
    }
};

// The dots of the last pattern asked for: a band draws many lines of one.
const DOTS &dots_of(long pattern, int length) {
    static DOTS last(0x1F, 7);
    static long last_pattern = 0x1F;
    static int last_length = 7;
    if (pattern != last_pattern || length != last_length) {
        last = DOTS(pattern, length);
        last_pattern = pattern;
        last_length = length;
    }
    return last;
}

// A dotted line on lines of one bank: each turn of the pattern puts only
// its dots.  The pixels of a line are all different, so the order they are
// put in changes nothing, also for exclusive-or.
template <class OP>
void put_dots(const DOTS &d, long long fx, long long fy, long long sx, long long sy, long long n, unsigned char c) {
    if (d.count == 0)
        return;
    unsigned char **rows = master_screen_map.line_addr;
    select_line_bank(int(fy >> 16));
    long long base = 0;
    if (sy == 0 && sx == 65536) {
        // A row: the dots are bytes after the turn's first pixel.
        unsigned char *p = rows[fy >> 16] + (fx >> 16);
        for (; base + d.turn <= n; base += d.turn, p += d.turn)
            for (int i = 0; i < d.count; i++)
                OP::put(p + d.at[i], c);
        for (int i = 0; i < d.count && base + d.at[i] < n; i++)
            OP::put(p + d.at[i], c);
        return;
    }
    if (sx == 0 && sy == 65536) {
        // A column: the dots are lines after the turn's first.
        unsigned char **line = rows + (fy >> 16);
        long long x = fx >> 16;
        for (; base + d.turn <= n; base += d.turn, line += d.turn)
            for (int i = 0; i < d.count; i++)
                OP::put(line[d.at[i]] + x, c);
        for (int i = 0; i < d.count && base + d.at[i] < n; i++)
            OP::put(line[d.at[i]] + x, c);
        return;
    }
    long long ox[32], oy[32];
    for (int i = 0; i < d.count; i++)
        ox[i] = d.at[i] * sx, oy[i] = d.at[i] * sy;
    const long long tx = d.turn * sx, ty = d.turn * sy;
    for (; base + d.turn <= n; base += d.turn, fx += tx, fy += ty)
        for (int i = 0; i < d.count; i++)
            OP::put(rows[(fy + oy[i]) >> 16] + ((fx + ox[i]) >> 16), c);
    for (int i = 0; i < d.count && base + d.at[i] < n; i++)
        OP::put(rows[(fy + oy[i]) >> 16] + ((fx + ox[i]) >> 16), c);
}

}  // namespace

void draw_vline(int x, int y1, int, int y2, int colour) {
    if (y1 > y2) {
        int t = y1;
        y1 = y2;
        y2 = t;
    }
    unsigned char c = (unsigned char)colour;
    bool x_or = is_xor_colour(colour);
    if (y1 <= y2 && one_bank(y1, y2)) {
        select_line_bank(y1);
        unsigned char *const *rows = master_screen_map.line_addr;
        if (x_or)
            for (int y = y1; y <= y2; y++)
                rows[y][x] ^= c;
        else
            for (int y = y1; y <= y2; y++)
                rows[y][x] = c;
    } else
        for (int y = y1; y <= y2; y++) {
            select_line_bank(y);
            unsigned char *p = screen_addr(x, y);
            if (x_or)
                *p ^= c;
            else
                *p = c;
        }
    if (target_is_screen())
        x11_refresh_screen(x, y1, x, y2);
}

void draw_quick_xor_hline(int x1, int x2, int y, int colour) {
    if (x2 < x1)
        return;
    unsigned char c = (unsigned char)colour;
    select_line_bank(y);
    unsigned char *p = screen_addr(x1, y);
    for (int n = x2 - x1 + 1; n > 0; n--)
        *p++ ^= c;
    if (target_is_screen())
        x11_refresh_screen(x1, y, x2, y);
}

void draw_hline(int x1, int y, int x2, int, int colour) {
    if (x1 > x2) {
        int t = x1;
        x1 = x2;
        x2 = t;
    }
    if (is_xor_colour(colour)) {
        draw_quick_xor_hline(x1, x2, y, colour);
        return;
    }
    select_line_bank(y);
    memset(screen_addr(x1, y), colour & 0xff, size_t(x2 - x1 + 1));
    if (target_is_screen())
        x11_refresh_screen(x1, y, x2, y);
}

void draw_pvline(int x1, int y1, int x2, int y2, int colour) {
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
    unsigned char c = (unsigned char)colour;
    bool x_or = is_xor_colour(colour);
    bool banked = !one_bank(y1, y2);
    select_line_bank(y1);
    for (int y = y1; y <= y2; y++) {
        if (banked)
            select_line_bank(y);
        unsigned char *row = master_screen_map.line_addr[y];
        if (x_or) {
            row[x1] ^= c;
            row[x2] ^= c;
        } else {
            row[x1] = c;
            row[x2] = c;
        }
    }
    if (target_is_screen()) {
        x11_refresh_screen(x1, y1, x1, y2);
        x11_refresh_screen(x2, y1, x2, y2);
    }
}

void draw_line(int x1, int y1, int x2, int y2, int colour) {
    if (x1 == x2 || y1 == y2) {
        // Straight runs: clip as a rectangle (an empty region leaves low
        // above high and nothing is drawn).
        bool vertical = x1 == x2;
        if (clip_region_is_empty() || !clip_xy(x1, y1, x2, y2))
            return;
        int xlo = x1 < x2 ? x1 : x2, xhi = x1 < x2 ? x2 : x1;
        int ylo = y1 < y2 ? y1 : y2, yhi = y1 < y2 ? y2 : y1;
        if (vertical)
            draw_vline(xlo, ylo, xhi, yhi, colour);
        else
            draw_hline(xlo, ylo, xhi, yhi, colour);
        return;
    }
    CLIP_LINE l(x1, y1, x2, y2);
    if (!l.is_valid())
        return;
    long long n = l.pixel_count();
    bool screen = target_is_screen();
    if (screen)
        x11_pixel_group_start(colour);
    if (is_xor_colour(colour))
        step_pixels<XOR>(l, n, (unsigned char)colour, screen);
    else
        step_pixels<PLAIN>(l, n, (unsigned char)colour, screen);
    if (screen)
        x11_pixel_group_flush();
}

void draw_dither_line(int x1, int y1, int x2, int y2, int colour, long pattern, int length) {
    // The first pixel in the region (16.16, on the pixel's middle), the step
    // and the count of pixels: a row or a column (a rectangle's side) is cut
    // by the region as a run, from its left or its top end.
    long long fx, fy, sx, sy, n;
    if (x1 == x2 || y1 == y2) {
        const CLIP_RECT &r = clip_region;
        bool row = y1 == y2;
        int at = row ? y1 : x1, a = row ? x1 : y1, b = row ? x2 : y2;
        int lo = a < b ? a : b, hi = a < b ? b : a;
        int across1 = row ? r.y1 : r.x1, across2 = row ? r.y2 : r.x2, along1 = row ? r.x1 : r.y1,
            along2 = row ? r.x2 : r.y2;
        if (at < across1 || at > across2 || hi < along1 || lo > along2 || along1 > along2)
            return;
        lo = lo > along1 ? lo : along1;
        hi = hi < along2 ? hi : along2;
        fx = (long long)(row ? lo : at) * 65536 + 0x8000;
        fy = (long long)(row ? at : lo) * 65536 + 0x8000;
        sx = row ? 65536 : 0;
        sy = row ? 0 : 65536;
        n = (long long)hi - lo + 1;
    } else {
        CLIP_LINE l(x1, y1, x2, y2);
        if (!l.is_valid())
            return;
        fx = l.x1 + 0x8000, fy = l.y1 + 0x8000, sx = l.xstep, sy = l.ystep;
        n = l.pixel_count();
    }
    if (length > 32)
        length = 32;
    bool screen = target_is_screen();
    bool x_or = is_xor_colour(colour);
    unsigned char c = (unsigned char)colour;
    if (screen)
        x11_pixel_group_start(colour);
    if (n > 0) {
        int ya = int(fy >> 16), yb = int((fy + (n - 1) * sy) >> 16);
        if (one_bank(ya < yb ? ya : yb, ya < yb ? yb : ya)) {
            const DOTS &d = dots_of(pattern, length);
            if (x_or)
                put_dots<XOR>(d, fx, fy, sx, sy, n, c);
            else
                put_dots<PLAIN>(d, fx, fy, sx, sy, n, c);
            long long first = d.first(n), last = d.last(n);
            if (screen) {
                if (first >= 0) {
                    x11_pixel_group_add(int((fx + first * sx) >> 16), int((fy + first * sy) >> 16));
                    x11_pixel_group_add(int((fx + last * sx) >> 16), int((fy + last * sy) >> 16));
                }
                x11_pixel_group_flush();
            }
            return;
        }
    }
    int pos = 0;
    // x and y each move one way along the line, so the first and the last
    // pixel drawn bound all of them.
    int first_x = 0, first_y = 0, last_x = 0, last_y = -1;
    bool drawn = false;
    unsigned char *row = nullptr;
    int row_y = INT_MIN;
    for (long long k = 0; k < n; k++) {
        if ((pattern >> pos) & 1) {
            int x = int(fx >> 16), y = int(fy >> 16);
            // The bank and the line are looked up again only on a new row
            // (once for a rectangle band's side).
            if (y != row_y) {
                select_line_bank(y);
                row = screen_addr(0, y);
                row_y = y;
            }
            if (x_or)
                row[x] ^= c;
            else
                row[x] = c;
            if (!drawn)
                first_x = x, first_y = y, drawn = true;
            last_x = x, last_y = y;
        }
        if (length > 0 && ++pos >= length)
            pos = 0;
        fx += sx;
        fy += sy;
    }
    if (screen) {
        if (drawn) {
            x11_pixel_group_add(first_x, first_y);
            x11_pixel_group_add(last_x, last_y);
        }
        x11_pixel_group_flush();
    }
}

// ---------------------------------------------------------------------------
// Point lists.

namespace {

int dither_counter;
bool dither_on = true;

int sign_of(long long v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// The points of describe_line; keep(k) decides which go into the list.
// room(count) gives space for the count points of the whole line, and the
// number kept is returned.
template <class KEEP, class ROOM>
int line_points(int x1, int y1, int x2, int y2, KEEP keep, ROOM room) {
    long long dx = (long long)x2 - x1, dy = (long long)y2 - y1;
    long long adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    long long xstep, ystep, length;
    if (adx == ady) {
        xstep = sign_of(dx) * 65536LL;
        ystep = sign_of(dy) * 65536LL;
        length = adx;
    } else if (adx < ady) {
        xstep = (dx * 65536) / ady;
        ystep = sign_of(dy) * 65536LL;
        length = ady;
    } else {
        ystep = (dy * 65536) / adx;
        xstep = sign_of(dx) * 65536LL;
        length = adx;
    }
    long long sx = (long long)x1 * 65536 + 0x8000, sy = (long long)y1 * 65536 + 0x8000;
    if (dx < 0)
        sx -= (xstep * ady) & 0xFFFF;
    if (dy < 0)
        sy -= (ystep * adx) & 0xFFFF;
    long long count = length + 1;
    if (count > 0x7fffffffLL / 8)
        X_FATAL("could not allocate %d bytes of memory\n", int(0x7fffffff));
    POINT *pts = room(count);
    int taken = 0;
    for (long long k = 0; k < count; k++) {
        if (!keep())
            continue;
        pts[taken].x = int((sx + k * xstep) >> 16);
        pts[taken].y = int((sy + k * ystep) >> 16);
        taken++;
    }
    return taken;
}

template <class KEEP>
line_struct build_line(int x1, int y1, int x2, int y2, KEEP keep) {
    line_struct ls;
    ls.x1 = x1;
    ls.y1 = y1;
    ls.x2 = x2;
    ls.y2 = y2;
    ls.points = nullptr;
    ls.count = line_points(x1, y1, x2, y2, keep, [&ls](long long count) {
        ls.points = static_cast<POINT *>(malloc(size_t(count) * sizeof(POINT)));
        if (!ls.points)
            X_FATAL("could not allocate %d bytes of memory\n", int(count * 8));
        return ls.points;
    });
    return ls;
}

bool keep_dither_phase() {
    if (++dither_counter > 4) {
        dither_counter = 0;
        dither_on = !dither_on;
    }
    return dither_on;
}

}  // namespace

line_struct describe_line(int x1, int y1, int x2, int y2) {
    return build_line(x1, y1, x2, y2, [] { return true; });
}

void reset_dither_line() {
    dither_counter = 0;
    dither_on = true;
}

line_struct describe_dither_line(int x1, int y1, int x2, int y2, int keep_phase) {
    if (!keep_phase)
        reset_dither_line();
    return build_line(x1, y1, x2, y2, keep_dither_phase);
}

long long line_point_room(int x1, int y1, int x2, int y2) {
    long long dx = (long long)x2 - x1, dy = (long long)y2 - y1;
    dx = dx < 0 ? -dx : dx;
    dy = dy < 0 ? -dy : dy;
    return (dx > dy ? dx : dy) + 1;
}

int put_line_points(POINT *out, int x1, int y1, int x2, int y2, bool dashed) {
    auto room = [out](long long) { return out; };
    if (!dashed)
        return line_points(x1, y1, x2, y2, [] { return true; }, room);
    // The phase is worked on in locals: the points written could otherwise
    // be the phase's own memory, and it would be read and written a point.
    int counter = dither_counter;
    bool on = dither_on;
    int taken = line_points(x1, y1, x2, y2,
                            [&counter, &on] {
                                if (++counter > 4) {
                                    counter = 0;
                                    on = !on;
                                }
                                return on;
                            },
                            room);
    dither_counter = counter;
    dither_on = on;
    return taken;
}

int append_line_points(std::vector<POINT> &out, int x1, int y1, int x2, int y2, bool dashed) {
    size_t at = out.size();
    auto room = [&out, at](long long count) {
        out.resize(at + size_t(count));
        return out.data() + at;
    };
    int taken = dashed ? line_points(x1, y1, x2, y2, keep_dither_phase, room)
                       : line_points(x1, y1, x2, y2, [] { return true; }, room);
    out.resize(at + size_t(taken));
    return taken;
}

void set_line(int x1, int y1, int x2, int y2) { draw_line(x1, y1, x2, y2, 15); }
void reset_line(int x1, int y1, int x2, int y2) { draw_line(x1, y1, x2, y2, 0); }
void xor_line(int x1, int y1, int x2, int y2) { draw_line(x1, y1, x2, y2, XOR_WHITE); }
void set_dither_line(int x1, int y1, int x2, int y2) { draw_dither_line(x1, y1, x2, y2, 15, 0x1F, 7); }
void reset_dither_line(int x1, int y1, int x2, int y2) { draw_dither_line(x1, y1, x2, y2, 0, 0x1F, 7); }
void xor_dither_line(int x1, int y1, int x2, int y2) { draw_dither_line(x1, y1, x2, y2, XOR_WHITE, 0x1F, 7); }
void set_guide_line(int x1, int y1, int x2, int y2) { draw_dither_line(x1, y1, x2, y2, 15, 0x855, 16); }
void reset_guide_line(int x1, int y1, int x2, int y2) { draw_dither_line(x1, y1, x2, y2, 0, 0x855, 16); }
void xor_guide_line(int x1, int y1, int x2, int y2) { draw_dither_line(x1, y1, x2, y2, XOR_WHITE, 0x855, 16); }
