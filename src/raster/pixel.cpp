// Single pixels, fill-pixel lists and brushes.
#include "raster/pixel.h"

#include "raster/box.h"
#include "raster/clip.h"
#include "raster/screen.h"
#include "settings/err_log.h"

#include <algorithm>
#include <vector>

namespace {

// Writes points to the current target, the screen or memory, singly, as a moved list, or as a list
// swept with a brush. List drawing first takes the box of all it will cover. If that box lies
// inside the clip region and on one bank, bytes go straight through the row table, with one
// refresh at the end for the screen; otherwise each pixel is clipped and has its bank selected,
// and screen pixels are gathered in a group that is started, added to and flushed. Brushes are
// built once from rows of offsets around the point drawn.
struct BRUSH_ROW {
    int y, x1, x2;
};

// Brush t for thickness t, row by row from the top.
const std::vector<BRUSH_ROW> kBrushRows[11] = {
    {},
    {{0, 0, 0}},
    {{0, 0, 1}, {1, 0, 1}},
    {{-1, 0, 0}, {0, -1, 1}, {1, 0, 0}},
    {{-1, 0, 1}, {0, -1, 2}, {1, -1, 2}, {2, 0, 1}},
    {{-2, 0, 0}, {-1, -1, 1}, {0, -2, 2}, {1, -1, 1}, {2, 0, 0}},
    {{-2, 0, 1}, {-1, -1, 2}, {0, -2, 3}, {1, -2, 3}, {2, -1, 2}, {3, 0, 1}},
    {{-3, -1, 1}, {-2, -2, 2}, {-1, -3, 3}, {0, -3, 3}, {1, -3, 3}, {2, -2, 2}, {3, -1, 1}},
    {{-3, 0, 1}, {-2, -1, 2}, {-1, -2, 3}, {0, -3, 4}, {1, -3, 4}, {2, -2, 3}, {3, -1, 2}, {4, 0, 1}},
    {{-4, -1, 1}, {-3, -2, 2}, {-2, -3, 3}, {-1, -4, 4}, {0, -4, 4}, {1, -4, 4}, {2, -3, 3}, {3, -2, 2}, {4, -1, 1}},
    {{-4, 0, 1},
     {-3, -1, 2},
     {-2, -2, 3},
     {-1, -3, 4},
     {0, -4, 5},
     {1, -4, 5},
     {2, -3, 4},
     {3, -2, 3},
     {4, -1, 2},
     {5, 0, 1}},
};

// Holds, for thickness 1 to 10, the brush as offsets from its centre and, for each move of at most
// one pixel in x and y, the offsets that the move newly covers. Index 0 stays empty so that
// thickness indexes directly.
struct BRUSHES {
    std::vector<POINT> brush[11];
    std::vector<POINT> step[11][3][3];  // [t][dy + 1][dx + 1]
    // Starting from 0 is right because each brush contains offset (0, 0). Brush 4 ends with -1 to
    // 2 both ways: even brushes reach one pixel further right and down.
    int x1[11] = {}, y1[11] = {}, x2[11] = {}, y2[11] = {};  // box of brush t

    BRUSHES() {
        for (int t = 1; t <= 10; t++) {
            for (const BRUSH_ROW &r : kBrushRows[t])
                for (int x = r.x1; x <= r.x2; x++) {
                    brush[t].push_back(POINT{x, r.y});
                    x1[t] = std::min(x1[t], x), x2[t] = std::max(x2[t], x);
                    y1[t] = std::min(y1[t], r.y), y2[t] = std::max(y2[t], r.y);
                }
            // After a move by (dx, dy), offset p lies at p + (dx, dy) as seen from the last
            // centre; if the brush did not reach there, the pixel is new. Brush 2 moved right by
            // one keeps (1, 0) and (1, 1), two pixels instead of four. No move gives an empty
            // list.
            for (int dy = -1; dy <= 1; dy++)
                for (int dx = -1; dx <= 1; dx++)
                    for (const POINT &p : brush[t])
                        if (!contains(t, p.x + dx, p.y + dy))
                            step[t][dy + 1][dx + 1].push_back(p);
        }
    }
    bool contains(int t, int x, int y) const {
        for (const POINT &p : brush[t])
            if (p.x == x && p.y == y)
                return true;
        return false;
    }
};

// Built on first use and constant afterwards, so the pointers get_brush and get_brush_step hand
// out stay valid.
const BRUSHES &brushes() {
    static const BRUSHES b;
    return b;
}

// Whether a point given in 64 bits lies in the clip region; a point list
// moved by an offset may leave the int range, and nothing there is drawn.
inline bool inside_clip_64(long long x, long long y) {
    return x >= clip_region.x1 && x <= clip_region.x2 && y >= clip_region.y1 && y <= clip_region.y2;
}

// The box a point list covers once moved by (dx, dy).
struct LIST_BOX {
    long long x1, y1, x2, y2;
};
// Needs at least one point, as points[0] is read before the loop. The offsets are added in 64 bits
// because the sums may not fit an int.
LIST_BOX list_box(const POINT *points, int count, int dx, int dy) {
    int x1 = points[0].x, y1 = points[0].y, x2 = x1, y2 = y1;
    for (int i = 1; i < count; i++) {
        x1 = points[i].x < x1 ? points[i].x : x1;
        x2 = points[i].x > x2 ? points[i].x : x2;
        y1 = points[i].y < y1 ? points[i].y : y1;
        y2 = points[i].y > y2 ? points[i].y : y2;
    }
    return LIST_BOX{(long long)x1 + dx, (long long)y1 + dy, (long long)x2 + dx, (long long)y2 + dy};
}

// Whether the whole box lies in the clip region and on one bank, so that
// each pixel in it can be written without a test of its own.
bool box_is_plain(const LIST_BOX &b) {
    // Two opposite corners settle the whole box, since the region is a rectangle. This must come
    // before the bank test, which uses the lines as indexes.
    if (!inside_clip_64(b.x1, b.y1) || !inside_clip_64(b.x2, b.y2))
        return false;
    // Banks follow the lines in order: two ends on one bank hold all between.
    return master_screen_map.line_page_id[b.y1] == master_screen_map.line_page_id[b.y2];
}

// A point list that lies wholly in the clip region, written through the
// row table: the same pixels, and the same damage (the box of them), as
// testing each pixel would give.
template <class PUT>
void put_plain_list(const POINT *points, int count, int dx, int dy, const LIST_BOX &b, PUT put) {
    // One selection serves the whole list because the box lies on one bank. The int sums below
    // cannot overflow, as each moved point is within the clip region.
    select_line_bank(int(b.y1));
    unsigned char *const *rows = master_screen_map.line_addr;
    for (int i = 0; i < count; i++) {
        int x = points[i].x + dx, y = points[i].y + dy;
        put(rows[y] + x, x, y);
    }
    if (target_is_screen())
        x11_refresh_screen(int(b.x1), int(b.y1), int(b.x2), int(b.y2));
}

// The caller has already clipped (x, y); nothing is tested here.
inline void put_byte(int x, int y, unsigned char b, bool x_or) {
    select_line_bank(y);
    unsigned char *p = screen_addr(x, y);
    if (x_or)
        *p ^= b;
    else
        *p = b;
}

}  // namespace

int get_brush_size(int t) { return t >= 1 && t <= 10 ? int(brushes().brush[t].size()) : 0; }
const POINT *get_brush(int t) { return t >= 1 && t <= 10 ? brushes().brush[t].data() : nullptr; }
int get_brush_step_size(int t, int dx, int dy) {
    if (t < 1 || t > 10 || dx < -1 || dx > 1 || dy < -1 || dy > 1)
        return 0;
    return int(brushes().step[t][dy + 1][dx + 1].size());
}
// A valid move may add no points, (0, 0) for one, so the size decides how much may be read, not
// whether the pointer is null.
const POINT *get_brush_step(int t, int dx, int dy) {
    if (t < 1 || t > 10 || dx < -1 || dx > 1 || dy < -1 || dy > 1)
        return nullptr;
    return brushes().step[t][dy + 1][dx + 1].data();
}

// Bounded by the size of the target, not by the clip region. Outside it the result is -1, which no
// stored byte, 0 to 255, can equal.
int get_pixel(int x, int y) {
    const SCREEN_MAP &m = master_screen_map;
    int w = m.is_screen ? get_screen_xlen() : m.bytes_per_line;
    int h = m.is_screen ? get_screen_ylen() : m.lines;
    if (x < 0 || y < 0 || x >= w || y >= h)
        return -1;
    select_line_bank(y);
    return *screen_addr(x, y);
}

void fill_pixel(int x, int y, int colour) {
    if (!inside_clip_region(x, y))
        return;
    bool x_or = is_xor_colour(colour);
    // Pattern and exclusive-or are independent: a pattern takes its byte from the pixel's
    // position, and either sort of byte can be stored or combined.
    unsigned char b = is_pattern_colour(colour) ? pattern_byte(pattern_of_colour(colour), x, y) : (unsigned char)colour;
    put_byte(x, y, b, x_or);
    if (target_is_screen())
        x11_refresh_screen(x, y, x, y);
}

void draw_fill_pixel_list(POINT *points, int count, int dx, int dy, int colour) {
    if (!points || count <= 0)
        return;
    bool x_or = is_xor_colour(colour);
    bool screen = target_is_screen();
    LIST_BOX box = list_box(points, count, dx, dy);
    if (box_is_plain(box)) {
        // The kind of colour is settled once here, so the loop over the points carries no test for
        // it.
        if (is_pattern_colour(colour)) {
            int n = pattern_of_colour(colour);
            if (x_or)
                put_plain_list(points, count, dx, dy, box,
                               [n](unsigned char *p, int x, int y) { *p ^= pattern_byte(n, x, y); });
            else
                put_plain_list(points, count, dx, dy, box,
                               [n](unsigned char *p, int x, int y) { *p = pattern_byte(n, x, y); });
        } else {
            unsigned char c = (unsigned char)colour;
            if (x_or)
                put_plain_list(points, count, dx, dy, box, [c](unsigned char *p, int, int) { *p ^= c; });
            else
                put_plain_list(points, count, dx, dy, box, [c](unsigned char *p, int, int) { *p = c; });
        }
        return;
    }
    if (is_pattern_colour(colour)) {
        int n = pattern_of_colour(colour);
        if (screen)
            x11_pixel_group_start(colour);
        for (int i = 0; i < count; i++) {
            // Narrowed to int only after the clip test: with x = 2147483647 and dx = 1 the 64-bit
            // sum is simply outside, where an int would overflow.
            long long mx = (long long)points[i].x + dx, my = (long long)points[i].y + dy;
            if (!inside_clip_64(mx, my))
                continue;
            int x = int(mx), y = int(my);
            put_byte(x, y, pattern_byte(n, x, y), x_or);
            if (screen)
                x11_pixel_group_add(x, y);
        }
        if (screen)
            x11_pixel_group_flush();
        return;
    }
    unsigned char c = (unsigned char)colour;
    if (screen)
        x11_pixel_group_start(colour);
    for (int i = 0; i < count; i++) {
        long long mx = (long long)points[i].x + dx, my = (long long)points[i].y + dy;
        if (!inside_clip_64(mx, my))
            continue;
        int x = int(mx), y = int(my);
        put_byte(x, y, c, x_or);
        if (screen)
            x11_pixel_group_add(x, y);
    }
    if (screen)
        x11_pixel_group_flush();
}

void draw_fill_pixel_list(POINT *points, int count, int dx, int dy, int colour, int thickness) {
    if (thickness < 1)
        return;
    if (thickness == 1) {
        draw_fill_pixel_list(points, count, dx, dy, colour);
        return;
    }
    // Step brushes leave out only what the previous brush covered, so a path that crosses itself
    // writes pixels twice. That is harmless for a plain byte, but exclusive-or would undo itself.
    if (is_pattern_colour(colour) || is_xor_colour(colour))
        X_FATAL("cannot cope with this requirement\n");
    if (!points || count <= 0)
        return;
    int t = thickness > 10 ? 10 : thickness;
    const BRUSHES &b = brushes();
    unsigned char c = (unsigned char)colour;
    bool screen = target_is_screen();
    // The step brushes add what the moved brush covers and the last did
    // not, so what is drawn is the whole brush at every point: its box is
    // the list's box widened by the brush's.
    LIST_BOX box = list_box(points, count, dx, dy);
    // A single point at (100, 50) with brush 4 gives the box (99, 49) to (102, 52).
    box.x1 += b.x1[t], box.y1 += b.y1[t], box.x2 += b.x2[t], box.y2 += b.y2[t];
    if (box_is_plain(box)) {
        select_line_bank(int(box.y1));
        unsigned char *const *rows = master_screen_map.line_addr;
        int px = 0, py = 0;
        for (int i = 0; i < count; i++) {
            int cx = points[i].x + dx, cy = points[i].y + dy;
            // Points that follow each other within one pixel need only the step brush; a larger
            // gap, or the first point, needs the whole brush. For (10, 10), (11, 10) and thickness
            // 2, four pixels are written, then two.
            int mx = cx - px, my = cy - py;
            const std::vector<POINT> &offsets =
                (i == 0 || mx < -1 || mx > 1 || my < -1 || my > 1) ? b.brush[t] : b.step[t][my + 1][mx + 1];
            for (const POINT &o : offsets)
                rows[cy + o.y][cx + o.x] = c;
            px = cx;
            py = cy;
        }
        if (screen)
            x11_refresh_screen(int(box.x1), int(box.y1), int(box.x2), int(box.y2));
        return;
    }
    if (screen)
        x11_pixel_group_start(c);
    long long px = 0, py = 0;
    for (int i = 0; i < count; i++) {
        long long cx = (long long)points[i].x + dx, cy = (long long)points[i].y + dy;
        long long mx = cx - px, my = cy - py;
        const std::vector<POINT> &offsets =
            (i == 0 || mx < -1 || mx > 1 || my < -1 || my > 1) ? b.brush[t] : b.step[t][my + 1][mx + 1];
        // Each brush pixel is tested, not the centre, since a centre outside the clip region can
        // still have part of its brush inside.
        for (const POINT &o : offsets) {
            if (!inside_clip_64(cx + o.x, cy + o.y))
                continue;
            int x = int(cx + o.x), y = int(cy + o.y);
            put_byte(x, y, c, false);
            if (screen)
                x11_pixel_group_add(x, y);
        }
        // Moves on even when all of the brush was clipped: the next step leaves out only pixels
        // already drawn or outside the region.
        px = cx;
        py = cy;
    }
    if (screen)
        x11_pixel_group_flush();
}
