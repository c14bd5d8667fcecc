// The clip region and its stack, the line clipper and the rectangle lists.
#include "raster/clip.h"

#include "raster/screen.h"
#include "settings/err_log.h"

#include <cstdlib>
#include <cstring>

// Both corners are included, so the start value admits only pixel (0, 0) until reset_clip_region
// sets the screen size.
CLIP_RECT clip_region = {0, 0, 0, 0};
namespace {
// The first block is static and must not reach free(); push_clip_region compares clip_stk with it
// before releasing a block.
CLIP_RECT first_entries[CLIP_STACK_SIZE];
int clip_stk_cap = CLIP_STACK_SIZE;
}
CLIP_RECT *clip_stk = first_entries;
int clip_stk_indx;

namespace {

constexpr CLIP_RECT kEmpty = {1, 1, 0, 0};

CLIP_RECT normalised(int x1, int y1, int x2, int y2) {
    CLIP_RECT r;
    r.x1 = x1 < x2 ? x1 : x2;
    r.x2 = x1 < x2 ? x2 : x1;
    r.y1 = y1 < y2 ? y1 : y2;
    r.y2 = y1 < y2 ? y2 : y1;
    return r;
}

// r clipped against the region; the empty region when they do not meet.
CLIP_RECT clipped(CLIP_RECT r, int &result) {
    result = clip_xy(r.x1, r.y1, r.x2, r.y2);
    return result ? r : kEmpty;
}

}  // namespace

int clip_xy(int &x1, int &y1, int &x2, int &y2) {
    // The references bind to the caller's variables, so each one keeps its role as low or high.
    // Against a region of (0, 0)-(99, 49), x1 = 120 and x2 = -5 become x1 = 99 and x2 = 0.
    int &lx = x2 < x1 ? x2 : x1;
    int &hx = x2 < x1 ? x1 : x2;
    int &ly = y2 < y1 ? y2 : y1;
    int &hy = y2 < y1 ? y1 : y2;
    const CLIP_RECT &c = clip_region;
    if (lx > c.x2 || hx < c.x1 || ly > c.y2 || hy < c.y1) {
        lx = 1;
        ly = 1;
        hx = 0;
        hy = 0;
        return 0;
    }
    if (lx < c.x1)
        lx = c.x1;
    if (hx > c.x2)
        hx = c.x2;
    if (ly < c.y1)
        ly = c.y1;
    if (hy > c.y2)
        hy = c.y2;
    return 1;
}

void reset_clip_region() {
    CLIP_RECT whole = {0, 0, get_screen_xlen() - 1, get_screen_ylen() - 1};
    clip_region = whole;
    clip_stk[clip_stk_indx] = whole;
}

int push_clip_region(int x1, int y1, int x2, int y2) {
    if (clip_stk_indx + 1 >= clip_stk_cap) {
        if (clip_stk_cap > (1 << 24))
            X_FATAL("clip stack overflow\n");
        // Growth moves the stack, so a pointer to an entry may not survive a push. Doubling ends
        // at 2^25 entries, whose size in bytes still fits an int.
        int cap = clip_stk_cap * 2;
        CLIP_RECT *n = static_cast<CLIP_RECT *>(malloc(sizeof(CLIP_RECT) * size_t(cap)));
        if (!n)
            X_FATAL("could not allocate %d bytes for the clip stack\n", int(sizeof(CLIP_RECT) * size_t(cap)));
        memcpy(n, clip_stk, sizeof(CLIP_RECT) * size_t(clip_stk_cap));
        if (clip_stk != first_entries)
            free(clip_stk);
        clip_stk = n;
        clip_stk_cap = cap;
    }
    clip_stk_indx++;
    CLIP_RECT r = normalised(x1, y1, x2, y2);
    // The entry keeps the whole rectangle and only clip_region gets the intersection;
    // pop_clip_region depends on this. The entry is pushed even when the result is 0, so that push
    // needs its pop too.
    clip_stk[clip_stk_indx] = r;
    int result;
    clip_region = clipped(r, result);
    return result;
}

void pop_clip_region() {
    if (clip_stk_indx == 0)
        X_FATAL("clip stack underflow\n");
    clip_stk_indx--;
    // Narrowing cannot be undone from clip_region alone, so the region is rebuilt from the bottom
    // entry up. Entries (0, 0)-(99, 99), (10, 10)-(50, 50) and (20, 20)-(80, 80) give (20,
    // 20)-(50, 50); popping the last gives (10, 10)-(50, 50) again.
    clip_region = clip_stk[0];
    for (int i = 1; i <= clip_stk_indx; i++) {
        int result;
        clip_region = clipped(clip_stk[i], result);
    }
}

// ---------------------------------------------------------------------------
// The line clipper.
//
// The line (end with the smaller x first) steps one whole pixel per step on
// its longer axis; pixel k is ((x1 + 0x8000 + k xstep) >> 16,
// (y1 + 0x8000 + k ystep) >> 16).  Both coordinates are monotonic in k, so
// the steps whose pixel lies inside the region form one interval, found
// exactly per edge; the clipped line runs from the first to the last step
// of that interval and so has exactly the pixels of the whole line there.

namespace {

long long floor_div(long long a, long long b) {  // b > 0
    // Integer division cuts towards zero, so a negative quotient with a remainder is one too high:
    // -7 / 2 gives -3, and the floor is -4.
    long long q = a / b;
    if ((a % b) && (a < 0))
        q--;
    return q;
}

long long ceil_div(long long a, long long b) {  // b > 0
    return -floor_div(-a, b);
}

// Narrows [lo, hi] to the steps k with lo_px <= (p0 + 0x8000 + k s) >> 16 <= hi_px.
void narrow(long long p0, long long s, long long lo_px, long long hi_px, long long &lo, long long &hi) {
    // The upper bound is the last fixed-point value that still belongs to pixel hi_px. With p0 =
    // 0, s = 65536 and pixels 10 to 20, a / s is 9.5 and b / s just under 20.5, so the steps are
    // 10 to 20.
    long long a = lo_px * 65536 - p0 - 0x8000;          // need k s >= a
    long long b = (hi_px + 1) * 65536 - 1 - p0 - 0x8000;  // need k s <= b
    if (s == 0) {
        if (a > 0 || b < 0) {
            lo = 1;
            hi = 0;
        }
        return;
    }
    long long klo, khi;
    if (s > 0) {
        klo = ceil_div(a, s);
        khi = floor_div(b, s);
    } else {
        // Dividing by a negative step turns the inequalities round, so b now gives the lowest step
        // and a the highest.
        klo = ceil_div(-b, -s);
        khi = floor_div(-a, -s);
    }
    if (klo > lo)
        lo = klo;
    if (khi < hi)
        hi = khi;
}

void fixed_str(char *out, long long v) {
    long long a = v < 0 ? -v : v;
    sprintf(out, "%s%4lld.%04X", v < 0 ? "-" : "", a >> 16, unsigned(a & 0xffff));
}

}  // namespace

CLIP_LINE::CLIP_LINE(int ix1, int iy1, int ix2, int iy2) {
    long long ax = ix1, ay = iy1, bx = ix2, by = iy2;
    // Ordering the ends makes a line give the same pixels whichever end is passed first; a
    // vertical line is ordered by y further down.
    if (ax > bx) {
        long long t = ax;
        ax = bx;
        bx = t;
        t = ay;
        ay = by;
        by = t;
    }
    const CLIP_RECT &c = clip_region;
    long long ylo = ay < by ? ay : by, yhi = ay < by ? by : ay;
    if (c.x2 < ax || bx < c.x1 || c.y2 < ylo || yhi < c.y1 || c.x1 > c.x2 || c.y1 > c.y2)
        return;

    if (ax == bx && ay > by) {
        long long t = ay;
        ay = by;
        by = t;
    }
    long long dx = bx - ax, dy = by - ay;
    long long adx = dx, ady = dy < 0 ? -dy : dy;
    long long n;  // steps of the whole line
    if (dx == 0) {
        xstep = 0;
        ystep = 65536;
        n = ady;
    } else if (dy == 0) {
        xstep = 65536;
        ystep = 0;
        n = adx;
    } else if (adx == ady) {
        xstep = 65536;
        ystep = dy < 0 ? -65536 : 65536;
        n = adx;
    } else if (adx > ady) {
        xstep = 65536;
        // The longer axis moves exactly one pixel a step and the shorter gets the truncated slope.
        // From (0, 0) to (10, 4) ystep is 262144 / 10 = 26214, and step 10 still rounds to y = 4.
        ystep = (dy * 65536) / adx;
        n = adx;
    } else {
        ystep = dy < 0 ? -65536 : 65536;
        xstep = (dx * 65536) / ady;
        n = ady;
    }
    long long px = ax * 65536, py = ay * 65536;
    long long lo = 0, hi = n;
    bool inside = ax >= c.x1 && bx <= c.x2 && ylo >= c.y1 && yhi <= c.y2;
    if (!inside) {
        narrow(px, xstep, c.x1, c.x2, lo, hi);
        narrow(py, ystep, c.y1, c.y2, lo, hi);
        if (lo > hi)
            return;
    }
    // The ends stay at whole steps of the full line and are not moved onto the region's edge, so
    // each pixel keeps the fraction it had in the unclipped line.
    x1 = px + lo * xstep;
    y1 = py + lo * ystep;
    x2 = px + hi * xstep;
    y2 = py + hi * ystep;
    valid = 1;
    if (!inside) {
        // Both ends must lie inside the region now.
        auto in = [&](long long fx, long long fy) {
            long long x = (fx + 0x8000) >> 16, y = (fy + 0x8000) >> 16;
            return x >= c.x1 && x <= c.x2 && y >= c.y1 && y <= c.y2;
        };
        if (!in(x1, y1) || !in(x2, y2)) {
            char xs[32], ys[32];
            fixed_str(xs, xstep);
            fixed_str(ys, ystep);
            X_FATAL("line did not clip to rectangle   xs=%s ys=%s\n", xs, ys);
        }
    }
}

long long CLIP_LINE::pixel_count() const {
    if (!valid)
        return 0;
    long long dx = x2 - x1, dy = y2 - y1;
    if (dx < 0)
        dx = -dx;
    if (dy < 0)
        dy = -dy;
    // The longer axis moves 65536 a step, so its extent shifted down counts the steps, and there
    // is one pixel more: steps 10 to 20 make 11.
    return ((dx > dy ? dx : dy) >> 16) + 1;
}

// ---------------------------------------------------------------------------
// Rectangle differences.

namespace {

RECT make_rect(int valid, int x1, int y1, int x2, int y2, int id, int pid, const char *name) {
    RECT r;
    r.valid = valid;
    r.x1 = x1;
    r.y1 = y1;
    r.x2 = x2;
    r.y2 = y2;
    r.id = id;
    r.pid = pid;
    memset(r.name, 0, sizeof r.name);
    memcpy(r.name, name, strnlen(name, sizeof r.name - 1));
    return r;
}

RECT zero_rect() {
    RECT r;
    memset(&r, 0, sizeof r);
    return r;
}

}  // namespace

ISECT_RECT::ISECT_RECT(int ax1, int ay1, int ax2, int ay2, int bx1, int by1, int bx2, int by2) : cnt(0) {
    CLIP_RECT A = normalised(ax1, ay1, ax2, ay2), B = normalised(bx1, by1, bx2, by2);
    a = make_rect(1, A.x1, A.y1, A.x2, A.y2, 0, 0, "bse");
    b = make_rect(1, B.x1 - 1, B.y1 - 1, B.x2 + 1, B.y2 + 1, 0, 0, "bse");
    // C and D take full-width rows of A, E and F only the rows of B, so the pieces do not overlap.
    // A = (0, 0)-(9, 9) with B = (3, 3)-(5, 5) gives 30 + 40 + 9 + 12 = 91 pixels, which is 100
    // less the 9 of B.
    if (B.y1 - 1 >= A.y1)
        piece[cnt++] = make_rect(1, A.x1, A.y1, A.x2, B.y1 - 1, 0, 0, "C");
    if (A.y2 >= B.y2 + 1)
        piece[cnt++] = make_rect(1, A.x1, B.y2 + 1, A.x2, A.y2, 0, 0, "D");
    if (B.x1 - 1 >= A.x1)
        piece[cnt++] = make_rect(1, A.x1, B.y1, B.x1 - 1, B.y2, 0, 0, "E");
    if (A.x2 >= B.x2 + 1)
        piece[cnt++] = make_rect(1, B.x2 + 1, B.y1, A.x2, B.y2, 0, 0, "F");
}

RECT ISECT_RECT::get_piece(int i) const { return i >= 0 && i < cnt ? piece[i] : zero_rect(); }

RECT ISECT_RECT::isect(int i, int x1, int y1, int x2, int y2) const {
    if (i < 0 || i >= cnt)
        return zero_rect();
    CLIP_RECT r = normalised(x1, y1, x2, y2);
    const RECT &p = piece[i];
    int lx = p.x1 > r.x1 ? p.x1 : r.x1, hx = p.x2 < r.x2 ? p.x2 : r.x2;
    int ly = p.y1 > r.y1 ? p.y1 : r.y1, hy = p.y2 < r.y2 ? p.y2 : r.y2;
    if (lx > hx || ly > hy)
        return zero_rect();
    return make_rect(1, lx, ly, hx, hy, p.id, p.pid, p.name);
}

void JSECT_RECT::init_base(int x1, int y1, int x2, int y2) {
    CLIP_RECT r = normalised(x1, y1, x2, y2);
    segs[0] = make_rect(1, r.x1, r.y1, r.x2, r.y2, next_id++, 0, "bse");
    cnt = 1;
}

JSECT_RECT::JSECT_RECT(int x1, int y1, int x2, int y2) : next_id(0), cnt(0), capacity(100) {
    segs = static_cast<RECT *>(malloc(sizeof(RECT) * size_t(capacity)));
    if (!segs)
        X_FATAL("could not allocate %d bytes for RECT array\n", int(sizeof(RECT) * size_t(capacity)));
    memset(&seg, 0, sizeof seg);
    memset(&grown, 0, sizeof grown);
    init_base(x1, y1, x2, y2);
}

JSECT_RECT::JSECT_RECT(int x1, int y1, int x2, int y2, const JSECT_RECT &other) : JSECT_RECT(x1, y1, x2, y2) {
    // Cutting out each segment of other leaves the base rectangle minus the area that other
    // covers.
    for (int i = 0; i < other.cnt; i++) {
        const RECT &s = other.segs[i];
        isect(s.x1, s.y1, s.x2, s.y2);
    }
}

JSECT_RECT::JSECT_RECT(const JSECT_RECT &o)
    : seg(o.seg), grown(o.grown), next_id(o.next_id), cnt(o.cnt), capacity(o.capacity) {
    segs = static_cast<RECT *>(malloc(sizeof(RECT) * size_t(capacity)));
    if (!segs)
        X_FATAL("could not allocate %d bytes for RECT array\n", int(sizeof(RECT) * size_t(capacity)));
    memcpy(segs, o.segs, sizeof(RECT) * size_t(cnt));
}

JSECT_RECT::~JSECT_RECT() { free(segs); }

void JSECT_RECT::extend(int n) {
    int cap = capacity + n;
    RECT *p = static_cast<RECT *>(malloc(sizeof(RECT) * size_t(cap)));
    if (!p)
        X_FATAL("could not allocate %d bytes for RECT array\n", int(sizeof(RECT) * size_t(cap)));
    memcpy(p, segs, sizeof(RECT) * size_t(cnt));
    free(segs);
    segs = p;
    capacity = cap;
}

void JSECT_RECT::append(int x1, int y1, int x2, int y2, int pid, const char *name) {
    // No room check is made here: isect reserves four slots beforehand. A piece without pixels
    // still takes a slot and an id, and stays marked not valid until isect packs the list.
    segs[cnt] = make_rect(x2 >= x1 && y2 >= y1, x1, y1, x2, y2, next_id++, pid, name);
    cnt++;
}

void JSECT_RECT::isect(int ix1, int iy1, int ix2, int iy2) {
    CLIP_RECT r = normalised(ix1, iy1, ix2, iy2);
    int present = cnt;
    bool cut = false;
    for (int i = 0; i < present; i++) {
        RECT s = segs[i];
        if (!s.valid)
            continue;
        // A segment that only touches the cut counts too; it is replaced by one or more pieces
        // covering the same pixels under new ids.
        if (!(s.x2 >= r.x1 - 1 && r.x2 + 1 >= s.x1 && s.y2 >= r.y1 - 1 && r.y2 + 1 >= s.y1))
            continue;
        cut = true;
        // s is a copy because extend replaces segs. From capacity 100 this adds 131 / 16 * 16 =
        // 128, giving 228.
        if (cnt >= capacity - 4)
            extend((capacity + 31) / 16 * 16);
        seg = s;
        // The cut grown by one pixel, but held to one pixel outside s. Where the cut overhangs the
        // left side, g.x1 is s.x1 - 1, so piece E gets x2 < x1 and append marks it not valid.
        grown = make_rect(1, r.x1 - 1 > s.x1 - 1 ? r.x1 - 1 : s.x1 - 1, r.y1 - 1 > s.y1 - 1 ? r.y1 - 1 : s.y1 - 1,
                          r.x2 + 1 < s.x2 + 1 ? r.x2 + 1 : s.x2 + 1, r.y2 + 1 < s.y2 + 1 ? r.y2 + 1 : s.y2 + 1, 0, 0,
                          "");
        const RECT &g = grown;
        append(s.x1, s.y1, s.x2, g.y1, s.id, "C");
        append(s.x1, g.y2, s.x2, s.y2, s.id, "D");
        append(s.x1, g.y1 + 1, g.x1, g.y2 - 1, s.id, "E");
        append(g.x2, g.y1 + 1, s.x2, g.y2 - 1, s.id, "F");
        segs[i].valid = 0;
    }
    if (!cut)
        return;
    // Packs the valid segments in order; k never passes i, so no unread entry is overwritten.
    int k = 0;
    for (int i = 0; i < cnt; i++)
        if (segs[i].valid)
            segs[k++] = segs[i];
    cnt = k;
}

void JSECT_RECT::invert(int x1, int y1, int x2, int y2) {
    // The copy comes first because init_base overwrites entry 0 and the count. Cutting the old
    // segments from the new base leaves what the list did not cover.
    JSECT_RECT old(*this);
    init_base(x1, y1, x2, y2);
    for (int i = 0; i < old.cnt; i++)
        isect(old.segs[i].x1, old.segs[i].y1, old.segs[i].x2, old.segs[i].y2);
}

RECT JSECT_RECT::get_seg(int i) const { return i >= 0 && i < cnt ? segs[i] : zero_rect(); }
