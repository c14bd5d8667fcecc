// The clip region, the clip stack, the pixel-exact line clipper and the
// rectangle-difference lists.
//
// Rectangles include both corners; an empty one has x1 > x2 or y1 > y2
// (the empty region is (1, 1)-(0, 0)).
#ifndef VELM_RASTER_CLIP_H
#define VELM_RASTER_CLIP_H

struct CLIP_RECT {
    int x1, y1, x2, y2;
};

// The stack starts with room for this many entries and grows: scripts
// nest regions as deep as their runs nest (a code object redrawing its own
// window nests four a run), and those are bounded by the script machine,
// not here.
constexpr int CLIP_STACK_SIZE = 32;

extern CLIP_RECT clip_region;
extern CLIP_RECT *clip_stk;
extern int clip_stk_indx;

inline CLIP_RECT get_clip_region() { return clip_region; }
inline bool clip_region_is_empty() { return clip_region.x1 > clip_region.x2 || clip_region.y1 > clip_region.y2; }
inline bool inside_clip_region(int x, int y) {
    return x >= clip_region.x1 && x <= clip_region.x2 && y >= clip_region.y1 && y <= clip_region.y2;
}

// The region and the top entry become the whole screen.
void reset_clip_region();
// Pushes the rectangle (corners in any order) and narrows the region to
// its intersection with the region before; 0 when they do not meet.
int push_clip_region(int x1, int y1, int x2, int y2);
void pop_clip_region();
// Clips the rectangle in place; the smaller of x1, x2 is the low x (x1 on
// a tie) and keeps its variable; 1 when something is left.
int clip_xy(int &x1, int &y1, int &x2, int &y2);

// A line clipped to the region, in 16.16 fixed point (value x 65536).  The
// pixels of the clipped line, k = 0 .. max(|dx|, |dy|) >> 16:
//   x = (x1 + 0x8000 + k * xstep) >> 16, y = (y1 + 0x8000 + k * ystep) >> 16
// are exactly the pixels of the unclipped line inside the region.  The
// fields are 64-bit so coordinates beyond +-32767 pixels do not overflow.
class CLIP_LINE {
  public:
    CLIP_LINE() = default;
    CLIP_LINE(int x1, int y1, int x2, int y2);

    int is_valid() const { return valid; }
    long long get_x1() const { return x1; }
    long long get_y1() const { return y1; }
    long long get_x2() const { return x2; }
    long long get_y2() const { return y2; }
    long long get_xstep() const { return xstep; }
    long long get_ystep() const { return ystep; }
    // Number of pixels of the clipped line (0 when not valid).
    long long pixel_count() const;

    long long x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    long long xstep = 0, ystep = 0;
    int valid = 0;
};

struct RECT {
    int valid;
    int x1, y1, x2, y2;
    int id;
    int pid;
    char name[4];
};

// Rectangle A minus rectangle B: up to four pieces "C" (above), "D"
// (below), "E" (left), "F" (right).
class ISECT_RECT {
  public:
    ISECT_RECT(int ax1, int ay1, int ax2, int ay2, int bx1, int by1, int bx2, int by2);
    int get_cnt() const { return cnt; }
    RECT get_piece(int i) const;
    // Piece i intersected with the rectangle; all zero when they do not meet
    // or i is not a piece.
    RECT isect(int i, int x1, int y1, int x2, int y2) const;

  private:
    RECT a;
    RECT b;  // grown by one pixel on every side
    int cnt;
    RECT piece[4];
};

// A growable list of rectangles from which rectangles can be cut.
class JSECT_RECT {
  public:
    JSECT_RECT(int x1, int y1, int x2, int y2);
    JSECT_RECT(int x1, int y1, int x2, int y2, const JSECT_RECT &other);
    JSECT_RECT(const JSECT_RECT &other);
    JSECT_RECT &operator=(const JSECT_RECT &) = delete;
    ~JSECT_RECT();

    void isect(int x1, int y1, int x2, int y2);
    void invert(int x1, int y1, int x2, int y2);
    int get_cnt() const { return cnt; }
    RECT get_seg(int i) const;
    void extend(int n);
    int get_capacity() const { return capacity; }

  private:
    void init_base(int x1, int y1, int x2, int y2);
    void append(int x1, int y1, int x2, int y2, int pid, const char *name);

    RECT seg;    // segment being cut
    RECT grown;  // the cut rectangle grown by one pixel
    int next_id;
    int cnt;
    int capacity;
    RECT *segs;
};

#endif
