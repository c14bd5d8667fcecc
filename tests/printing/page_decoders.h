// Printed pages read back into bitmaps of ink, from what a printer would
// do with the bytes: the PCL raster commands, the ESC/P and ESC/P2
// commands with their units of paper movement, Ghostscript's rendering of
// PostScript, and the PNG and PPM files.  The tests compare these pages
// with each other.
#ifndef VELM_TESTS_PRINTING_PAGE_DECODERS_H
#define VELM_TESTS_PRINTING_PAGE_DECODERS_H

#include <string>
#include <vector>

#include "print_test_util.h"
#include "support/run_program.h"

// Which dots of a sheet carry ink.  Dots a decoder places beyond the sheet
// are counted, not kept.
struct INK_PAGE {
    int w = 0, h = 0;
    std::vector<unsigned char> ink;
    long outside = 0;
    std::string error;

    INK_PAGE() {}
    INK_PAGE(int width, int height) : w(width), h(height), ink(size_t(width) * size_t(height), 0) {}
    void set(long x, long y) {
        if (x < 0 || y < 0 || x >= w || y >= h)
            outside++;
        else
            ink[size_t(y) * size_t(w) + size_t(x)] = 1;
    }
    int at(int x, int y) const {
        return x >= 0 && y >= 0 && x < w && y < h ? ink[size_t(y) * size_t(w) + size_t(x)] : 0;
    }
    long inked() const {
        long n = 0;
        for (unsigned char c : ink) n += c;
        return n;
    }
    void fail(const std::string &e) {
        if (error.empty()) error = e;
    }
};

// The share of a's inked dots that have an inked dot of b at most radius
// dots away across and down.
inline double agreement(const INK_PAGE &a, const INK_PAGE &b, int radius) {
    long inked = 0, matched = 0;
    for (int y = 0; y < a.h; y++)
        for (int x = 0; x < a.w; x++) {
            if (!a.at(x, y)) continue;
            inked++;
            bool found = false;
            for (int dy = -radius; dy <= radius && !found; dy++)
                for (int dx = -radius; dx <= radius && !found; dx++) found = b.at(x + dx, y + dy) != 0;
            matched += found;
        }
    return inked ? double(matched) / double(inked) : 1.0;
}

// ---- PCL raster ----

// ESC * r <n> U (planes), ESC * r <n> S (width in dots), ESC * t <n> R
// (dots per inch), ESC * r 1 A (start of raster graphics: the seed rows
// are blank), ESC * b <m> m <n> V|W (a plane row in mode 0 raw, 1
// run-length or 3 delta from the seed; V stays on the row, W ends it and
// moves one dot row down), ESC * r b C (end).
struct PCL_DECODER {
    int planes = 1;
    int width = 0;
    int resolution = 0;
    bool in_raster = false;
    std::vector<std::vector<unsigned char>> seed;                // per plane, packed
    std::vector<std::vector<std::vector<unsigned char>>> rows;  // rows of planes
    std::vector<std::vector<unsigned char>> current;
    int plane = 0;
    std::vector<int> modes_seen;
    std::string error;

    void fail(const std::string &e) {
        if (error.empty()) error = e;
    }

    void transfer(int mode, const unsigned char *data, int len, bool last) {
        int bytes = (width + 7) / 8;
        if (int(seed.size()) != planes) seed.assign(size_t(planes), std::vector<unsigned char>(size_t(bytes), 0));
        std::vector<unsigned char> row(size_t(bytes), 0);
        modes_seen.push_back(mode);
        if (mode == 0) {
            if (len > bytes) fail("raw row too long");
            for (int i = 0; i < len && i < bytes; i++) row[size_t(i)] = data[i];
        } else if (mode == 1) {
            if (len % 2) fail("odd run-length row");
            int at = 0;
            for (int i = 0; i + 1 < len; i += 2)
                for (int k = 0; k <= data[i]; k++) {
                    if (at >= bytes) {
                        fail("run-length row too long");
                        break;
                    }
                    row[size_t(at++)] = data[i + 1];
                }
        } else if (mode == 3) {
            row = seed[size_t(plane)];
            int at = 0, i = 0;
            while (i < len) {
                int cmd = data[i++];
                int count = (cmd >> 5) + 1, offset = cmd & 31;
                if (offset == 31) {
                    int more;
                    do {
                        if (i >= len) {
                            fail("offset runs off the data");
                            return;
                        }
                        more = data[i++];
                        offset += more;
                    } while (more == 255);
                }
                at += offset;
                for (int k = 0; k < count; k++) {
                    if (i >= len || at >= bytes) {
                        fail("delta runs off the row");
                        return;
                    }
                    row[size_t(at++)] = data[i++];
                }
            }
        } else {
            fail("unknown mode");
        }
        seed[size_t(plane)] = row;
        current.push_back(row);
        plane++;
        if (last) {
            if (plane != planes) fail("wrong number of planes in a row");
            rows.push_back(current);
            current.clear();
            plane = 0;
        }
    }

    void decode(const std::string &s) {
        const unsigned char *p = reinterpret_cast<const unsigned char *>(s.data());
        size_t n = s.size(), i = 0;
        while (i < n) {
            if (p[i] != 27) {
                fail("byte outside a command");
                return;
            }
            i++;
            if (i < n && p[i] == 27) continue;  // a lone escape
            if (i + 1 >= n) return;
            char family = char(p[i++]), group = char(p[i++]);
            int mode = 0;
            for (;;) {
                std::string num;
                while (i < n && (isdigit(p[i]) || p[i] == '-' || p[i] == '+')) num += char(p[i++]);
                if (i >= n) return;
                char param = char(p[i++]);
                int v = num.empty() ? 0 : atoi(num.c_str());
                char up = char(toupper(param));
                if (family == '*' && group == 'r') {
                    if (up == 'U') planes = v < 0 ? -v : v;
                    if (up == 'S') width = v;
                    if (up == 'A') {
                        in_raster = true;
                        seed.clear();
                        plane = 0;
                    }
                    if (up == 'C') in_raster = false;
                }
                if (family == '*' && group == 't' && up == 'R') resolution = v;
                if (family == '*' && group == 'b') {
                    if (up == 'M') mode = v;
                    if (up == 'V' || up == 'W') {
                        if (!in_raster) fail("row outside raster graphics");
                        if (i + size_t(v) > n) {
                            fail("row data cut short");
                            return;
                        }
                        transfer(mode, p + i, v, up == 'W');
                        i += size_t(v);
                    }
                }
                if (isupper(param)) break;
            }
        }
    }

    // Dot (x, y) of plane k.
    int dot(int x, int y, int k = 0) const {
        if (y >= int(rows.size())) return 0;
        const auto &r = rows[size_t(y)][size_t(k)];
        return (r[size_t(x / 8)] >> (7 - x % 8)) & 1;
    }
};

// A PCL page at its own resolution, a dot inked when any plane has ink.
inline INK_PAGE pcl_page(const std::string &bytes, int w, int h, int *resolution = nullptr) {
    PCL_DECODER d;
    d.decode(bytes);
    INK_PAGE p(w, h);
    p.fail(d.error);
    if (resolution) *resolution = d.resolution;
    for (int y = 0; y < int(d.rows.size()); y++)
        for (int x = 0; x < (d.width + 7) / 8 * 8; x++)
            for (int k = 0; k < d.planes; k++)
                if (d.dot(x, y, k)) {
                    p.set(x, y);
                    break;
                }
    return p;
}

// ---- ESC/P and ESC/P2 ----

// Follows the print head and the paper in 1/3600 in: ESC ( U the unit of
// ESC ( v and ESC $; ESC + n a line spacing of n/360 in for LF; ESC * m
// a 24-pin image of columns 1/180 in (m 39) or 1/360 in (m 40) apart, its
// pins 1/180 in apart; ESC . c v h m a raster image of m rows v/3600 in
// apart and dots h/3600 in apart, raw (c 0) or run-length (c 1); CR to the
// left edge.  A dot at (x, y) in 1/3600 in inks the page dot (x, y) times
// resolution / 3600.
inline INK_PAGE escp_page(const std::string &s, int resolution, int w, int h, bool *form_feed = nullptr) {
    INK_PAGE page(w, h);
    const unsigned char *p = reinterpret_cast<const unsigned char *>(s.data());
    size_t n = s.size(), i = 0;
    long x = 0, y = 0, unit = 60, spacing = 600;
    auto ink = [&](long ux, long uy) { page.set(ux * resolution / 3600, uy * resolution / 3600); };
    auto need = [&](size_t k) {
        if (i + k > n) {
            page.fail("command cut short");
            return false;
        }
        return true;
    };
    while (i < n && page.error.empty()) {
        unsigned char c = p[i++];
        if (c == 13) {
            x = 0;
        } else if (c == 10) {
            y += spacing;
        } else if (c == 12) {
            if (form_feed) *form_feed = true;
        } else if (c == 27) {
            if (!need(1)) break;
            unsigned char k = p[i++];
            switch (k) {
            case 64: break;  // ESC @
            case 40: {       // ESC ( letter nL nH data
                if (!need(3)) break;
                unsigned char what = p[i];
                size_t len = size_t(p[i + 1] | p[i + 2] << 8);
                i += 3;
                if (!need(len)) break;
                if (what == 'U' && len >= 1) unit = p[i];
                if (what == 'v' && len >= 2) y += long(int16_t(uint16_t(p[i] | p[i + 1] << 8))) * unit;
                i += len;
                break;
            }
            case 43:  // ESC + n
                if (need(1)) spacing = 10L * p[i++];
                break;
            case 36:  // ESC $ nL nH
                if (need(2)) x = long(p[i] | p[i + 1] << 8) * unit, i += 2;
                break;
            case 88: i += 3; break;                   // ESC X
            case 108: case 81: case 85: i += 1; break;  // ESC l, ESC Q, ESC U
            case 114: i += 1; break;                  // ESC r colour
            case 42: {                                // ESC * m nL nH
                if (!need(3)) break;
                int m = p[i], cols = p[i + 1] | p[i + 2] << 8;
                i += 3;
                long step = m == 39 ? 20 : m == 40 ? 10 : 0;
                if (!step) {
                    page.fail("not a 24-pin image mode");
                    break;
                }
                if (!need(size_t(3 * cols))) break;
                for (int col = 0; col < cols; col++, i += 3) {
                    unsigned long word = (unsigned long)p[i] << 16 | (unsigned long)p[i + 1] << 8 | p[i + 2];
                    for (int b = 0; b < 24; b++)
                        if (word >> (23 - b) & 1) ink(x + col * step, y + 20L * b);
                }
                x += cols * step;
                break;
            }
            case 46: {  // ESC . c v h m nL nH data
                if (!need(6)) break;
                int comp = p[i], v = p[i + 1], hd = p[i + 2], rows = p[i + 3], dots = p[i + 4] | p[i + 5] << 8;
                i += 6;
                size_t bytes = size_t((dots + 7) / 8), want = bytes * size_t(rows);
                std::vector<unsigned char> data;
                if (comp == 0) {
                    if (!need(want)) break;
                    data.assign(p + i, p + i + want);
                    i += want;
                } else {
                    while (data.size() < want && i < n) {
                        int count = p[i++];
                        if (count < 128) {
                            if (!need(size_t(count + 1))) break;
                            data.insert(data.end(), p + i, p + i + count + 1);
                            i += size_t(count + 1);
                        } else {
                            if (!need(1)) break;
                            data.insert(data.end(), size_t(257 - count), p[i++]);
                        }
                    }
                    if (data.size() != want) page.fail("run-length data does not fill the rows");
                }
                if (data.size() < want) break;
                for (int r = 0; r < rows; r++)
                    for (int b = 0; b < dots; b++)
                        if (data[size_t(r) * bytes + size_t(b / 8)] >> (7 - b % 8) & 1)
                            ink(x + long(b) * hd, y + long(r) * v);
                x += long(dots) * hd;
                break;
            }
            default: page.fail("unknown command " + std::to_string(k)); break;
            }
        } else {
            page.fail("byte outside a command");
        }
    }
    return page;
}

// ---- PostScript ----

// Ghostscript's rendering at the page engine's resolution, any shade but
// white counting as ink.  A dot (X, Y) of the file lies on the corner of
// four device pixels; half a dot across and down puts it in the middle of
// the device pixel that is dot (X, Y).
inline INK_PAGE ps_page(const std::string &eps, int res, int w, int h, const std::string &out) {
    INK_PAGE page(w, h);
    char half_dot[64];
    snprintf(half_dot, sizeof half_dot, "%f %f translate", 36.0 / res, -36.0 / res);
    ProgramResult g = run_program({find_tool("gs"), "-dSAFER", "-dBATCH", "-dNOPAUSE", "-q", "-sDEVICE=pgmraw",
                                   "-r" + std::to_string(res), "-g" + std::to_string(w) + "x" + std::to_string(h),
                                   "-sOutputFile=" + out, "-c", half_dot, "-f", eps},
                                  {"", {}, {}, 60000});
    if (g.status != 0) {
        page.fail("ghostscript: " + g.err);
        return page;
    }
    std::string s = read_file(out);
    // P5, width, height, maximum (comments between them), one blank, then
    // one byte a pixel.
    size_t at = 0;
    auto word = [&]() {
        std::string t;
        for (;;) {
            while (at < s.size() && isspace((unsigned char)s[at])) at++;
            if (at < s.size() && s[at] == '#') {
                while (at < s.size() && s[at] != '\n') at++;
                continue;
            }
            break;
        }
        while (at < s.size() && !isspace((unsigned char)s[at])) t += s[at++];
        return t;
    };
    std::string magic = word();
    int gw = atoi(word().c_str()), gh = atoi(word().c_str());
    word();
    at++;
    if (magic != "P5" || gw != w || gh != h) {
        page.fail("ghostscript's page is not " + std::to_string(w) + " x " + std::to_string(h));
        return page;
    }
    if (s.size() < at + size_t(w) * size_t(h)) {
        page.fail("ghostscript's page is cut short");
        return page;
    }
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            if ((unsigned char)s[at + size_t(y) * size_t(w) + size_t(x)] < 255) page.set(x, y);
    return page;
}

// ---- image files ----

// A palette PNG page: index 0 is the sheet's background.
inline INK_PAGE png_ink_page(const std::string &file) {
    PNG_READ png = read_png(file);
    INK_PAGE page(png.width, png.height);
    if (!png.ok) page.fail("not a PNG file");
    for (size_t i = 0; i < png.pixels.size(); i++) page.ink[i] = png.pixels[i] != 0;
    return page;
}

// A raw PPM page: every dot not of the paper's colour carries ink.
inline INK_PAGE ppm_ink_page(const std::string &file, int paper_r, int paper_g, int paper_b) {
    PPM_READ ppm = read_ppm(file);
    INK_PAGE page(ppm.width, ppm.height);
    if (ppm.rgb.size() < size_t(ppm.width) * size_t(ppm.height) * 3) {
        page.fail("not a whole PPM file");
        return page;
    }
    for (size_t i = 0; i < page.ink.size(); i++) {
        const unsigned char *c = &ppm.rgb[i * 3];
        page.ink[i] = c[0] != paper_r || c[1] != paper_g || c[2] != paper_b;
    }
    return page;
}

#endif
