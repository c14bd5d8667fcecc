// Glue-point marks: a 5 x 5 diamond and, for a highlighted glue point, a
// 9 x 9 ring, drawn as point lists around the glue point.
#include "raster/glue_mark.h"

#include "raster/pixel.h"
#include "raster/types.h"

namespace {

// Builds the offsets of a mark from its rows ('X' drawn), centred.
template <int N>
struct MARK {
    POINT pts[N * N];
    int count = 0;
    explicit MARK(const char *const rows[N]) {
        for (int r = 0; r < N; r++)
            for (int c = 0; c < N; c++)
                if (rows[r][c] == 'X') {
                    pts[count].x = c - N / 2;
                    pts[count].y = r - N / 2;
                    count++;
                }
    }
};

const char *const glue_rows[5] = {"..X..", ".XXX.", "XXXXX", ".XXX.", "..X.."};
const char *const highlight_rows[9] = {"...XXX...", "..XXXXX..", ".XX...XX.", "XX.....XX", "XX.....XX",
                                       "XX.....XX", ".XX...XX.", "..XXXXX..", "...XXX..."};

const MARK<5> &glue_mark() {
    static const MARK<5> m(glue_rows);
    return m;
}

const MARK<9> &highlight_mark() {
    static const MARK<9> m(highlight_rows);
    return m;
}

}  // namespace

void draw_glue_point(int x, int y, int colour) {
    const MARK<5> &m = glue_mark();
    draw_fill_pixel_list(const_cast<POINT *>(m.pts), m.count, x, y, colour);
}

void draw_highlight_glue_point(int x, int y, int colour) {
    const MARK<9> &m = highlight_mark();
    draw_fill_pixel_list(const_cast<POINT *>(m.pts), m.count, x, y, colour);
}
