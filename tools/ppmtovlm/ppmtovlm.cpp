// ppmtovlm: writes a PPM, PGM or PBM picture as a document holding one
// "import_image" record.  Colours are numbered in the order they first
// appear; a picture of more than 256 colours is cut to 256 by median cut.
//   ppmtovlm -height <picture area height> [ppmfile]
#include <ppm.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "vlmconv/vlm_record.h"

namespace {

// Packs each pixel into a 24-bit colour and gathers the distinct colours with their pixel counts,
// then derives a palette and a one-byte palette index per pixel for write_vlm_image. main numbers
// colours by first appearance, and up to 256 colours that numbering is already the palette order.
// Beyond that, median_cut reorders the colour list and leaves each colour's palette entry in box,
// from which main rebuilds its lookup table.
struct COLOUR_COUNT {
    uint32_t rgb;
    long count;
    int box;
};

// Channel 0 is red, 1 green and 2 blue: for 0x102030, c = 1 shifts by 8 and gives 0x20.
int channel(uint32_t rgb, int c) { return (int)(rgb >> (16 - 8 * c)) & 0xff; }

// Splits the colour set into at most 256 boxes, each time the box whose
// colours spread widest, at the median of its pixels along that channel.
// Each box becomes one palette entry: the pixel-weighted mean of its colours.
std::vector<VLM_COLOUR> median_cut(std::vector<COLOUR_COUNT> &colours) {
    // A half-open range of colours. The boxes never overlap and together cover the whole vector,
    // so sorting inside one leaves the others valid.
    struct BOX {
        size_t begin, end;
    };
    std::vector<BOX> boxes = {{0, colours.size()}};
    auto spread = [&](const BOX &b, int &widest) {
        // Starting below zero lets channel 0 set widest even when its spread is 0; on a tie the
        // earlier channel stays.
        int best = -1;
        widest = 0;
        for (int c = 0; c < 3; c++) {
            int lo = 255, hi = 0;
            for (size_t i = b.begin; i < b.end; i++) {
                int v = channel(colours[i].rgb, c);
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
            if (hi - lo > best) {
                best = hi - lo;
                widest = c;
            }
        }
        return best;
    };
    while (boxes.size() < 256) {
        int pick = -1, pick_spread = 0, pick_channel = 0;
        for (size_t k = 0; k < boxes.size(); k++) {
            if (boxes[k].end - boxes[k].begin < 2) continue;
            int c;
            int s = spread(boxes[k], c);
            if (s > pick_spread) {
                pick = (int)k;
                pick_spread = s;
                pick_channel = c;
            }
        }
        // Colours are distinct, so a box of two or more has a spread of at least 1; nothing is
        // picked only when each box holds a single colour.
        if (pick < 0) break;
        BOX b = boxes[(size_t)pick];
        std::sort(colours.begin() + (long)b.begin, colours.begin() + (long)b.end,
                  [&](const COLOUR_COUNT &x, const COLOUR_COUNT &y) {
                      int vx = channel(x.rgb, pick_channel), vy = channel(y.rgb, pick_channel);
                      // Ties are settled by the full colour, so the order, and with it the
                      // palette, doesn't depend on how std::sort places equal keys.
                      return vx != vy ? vx < vy : x.rgb < y.rgb;
                  });
        long total = 0;
        for (size_t i = b.begin; i < b.end; i++) total += colours[i].count;
        long half = 0;
        size_t cut = b.begin;
        while (cut < b.end - 1 && half + colours[cut].count <= total / 2) half += colours[cut++].count;
        // Both halves must be non-empty, or the mean below would divide by zero. With counts 5, 1,
        // 1 half the total is 3, the first colour already exceeds it, and the cut is forced to 1.
        if (cut == b.begin) cut++;
        boxes[(size_t)pick] = {b.begin, cut};
        boxes.push_back({cut, b.end});
    }
    std::vector<VLM_COLOUR> pal;
    for (size_t k = 0; k < boxes.size(); k++) {
        double sum[3] = {0, 0, 0};
        double n = 0;
        for (size_t i = boxes[k].begin; i < boxes[k].end; i++) {
            for (int c = 0; c < 3; c++) sum[c] += (double)channel(colours[i].rgb, c) * colours[i].count;
            n += colours[i].count;
            colours[i].box = (int)k;
        }
        pal.push_back({(unsigned char)(sum[0] / n + 0.5), (unsigned char)(sum[1] / n + 0.5),
                       (unsigned char)(sum[2] / n + 0.5)});
    }
    return pal;
}

// Scales to 0-255, rounding to nearest: 16 of 31 gives (4080 + 15) / 31 = 132.
int to_byte(pixval v, pixval maxval) { return (int)(((long)v * 255 + maxval / 2) / maxval); }

}  // namespace

int main(int argc, char **argv) {
    pm_init(argv[0], 0);
    VLM_OPTIONS o;
    if (!parse_vlm_options(argc, argv, o)) pm_error("usage: ppmtovlm -height <pixels> [ppmfile]");
    FILE *in = o.file ? pm_openr(o.file) : stdin;
    int cols = 0, rows = 0;
    pixval maxval = 0;
    pixel **pixels = ppm_readppm(in, &cols, &rows, &maxval);
    if (o.file) pm_close(in);
    if (cols > 65535 || rows > 65535 || (long)cols * rows > 64L * 1024 * 1024)
        pm_error("picture of %d x %d pixels is too large", cols, rows);
    // Packed colours are kept because a pixel's index is known only once the palette is settled.
    std::vector<uint32_t> rgb((size_t)cols * rows);
    std::unordered_map<uint32_t, int> number;
    std::vector<COLOUR_COUNT> colours;
    for (int y = 0; y < rows; y++)
        for (int x = 0; x < cols; x++) {
            const pixel &p = pixels[y][x];
            uint32_t v = (uint32_t)to_byte(PPM_GETR(p), maxval) << 16 | (uint32_t)to_byte(PPM_GETG(p), maxval) << 8 |
                         (uint32_t)to_byte(PPM_GETB(p), maxval);
            rgb[(size_t)y * cols + x] = v;
            auto it = number.find(v);
            if (it == number.end()) {
                number.emplace(v, (int)colours.size());
                colours.push_back({v, 1, (int)colours.size()});
            } else {
                colours[(size_t)it->second].count++;
            }
        }
    ppm_freearray(pixels, rows);
    std::vector<VLM_COLOUR> pal;
    if (colours.size() <= 256) {
        for (const COLOUR_COUNT &c : colours)
            pal.push_back({(unsigned char)channel(c.rgb, 0), (unsigned char)channel(c.rgb, 1),
                           (unsigned char)channel(c.rgb, 2)});
    } else {
        pal = median_cut(colours);
        // Sorting has made the old positions in number stale, so entries are replaced by colour
        // value, not by position.
        for (const COLOUR_COUNT &c : colours) number[c.rgb] = c.box;
    }
    std::vector<unsigned char> index(rgb.size());
    for (size_t i = 0; i < rgb.size(); i++) index[i] = (unsigned char)number[rgb[i]];
    if (write_vlm_image(stdout, cols, rows, index.data(), pal, o.picture_height)) pm_error("write error");
    return 0;
}
