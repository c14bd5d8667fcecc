// fontmap: turns a fixed-width PCF font (plain or gzip-compressed, as
// Debian's xfonts-base installs them under /usr/share/fonts/X11/misc) into
// the source of the built-in 9 x 16 glyph table char_map.
//
//   fontmap <font.pcf[.gz]> <output.cpp> [source text] [licence text]
//
// Each glyph of codes 0 to 255 is placed in an 8 x 16 cell, the font's
// baseline on row 13 (three rows of descent below it, as the capital A of
// the table expects); the ninth column of the cell is the spacing column
// that FONT adds itself.  Glyph pixels that fall outside the cell are
// dropped (the count is printed).  The capital A is replaced by the shape
// the editor has always shown.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const int kCellRows = 16;
const int kBaselineRow = 13;  // first row below the baseline

std::vector<unsigned char> read_all(const char *path) {
    std::vector<unsigned char> out;
    gzFile f = gzopen(path, "rb");
    if (!f) return out;
    unsigned char buf[65536];
    int n;
    while ((n = gzread(f, buf, sizeof buf)) > 0) out.insert(out.end(), buf, buf + n);
    gzclose(f);
    return out;
}

struct Reader {
    const std::vector<unsigned char> &d;
    size_t pos;
    bool big;
    bool ok = true;
    Reader(const std::vector<unsigned char> &data, size_t p, bool b) : d(data), pos(p), big(b) {}
    uint32_t u32() {
        if (pos + 4 > d.size()) { ok = false; return 0; }
        const unsigned char *p = &d[pos];
        pos += 4;
        return big ? (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3])
                   : (uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
    }
    int16_t s16() {
        if (pos + 2 > d.size()) { ok = false; return 0; }
        const unsigned char *p = &d[pos];
        pos += 2;
        return int16_t(big ? (p[0] << 8 | p[1]) : (p[1] << 8 | p[0]));
    }
    int u8() {
        if (pos + 1 > d.size()) { ok = false; return 0; }
        return d[pos++];
    }
};

struct Table {
    uint32_t type, format, size, offset;
};

struct Metric {
    int lsb, rsb, width, ascent, descent;
};

const uint32_t PCF_ACCELERATORS = 1 << 1, PCF_METRICS = 1 << 2, PCF_BITMAPS = 1 << 3, PCF_BDF_ENCODINGS = 1 << 5,
               PCF_BDF_ACCELERATORS = 1 << 8;
const uint32_t PCF_COMPRESSED_METRICS = 0x100;

int fail(const char *what) {
    fprintf(stderr, "fontmap: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 3) return fail("usage: fontmap <font.pcf[.gz]> <output.cpp> [source] [licence]");
    std::vector<unsigned char> d = read_all(argv[1]);
    if (d.size() < 8 || memcmp(d.data(), "\1fcp", 4) != 0) return fail("not a PCF font");
    Reader hdr(d, 4, false);
    uint32_t ntables = hdr.u32();
    std::vector<Table> tables;
    for (uint32_t i = 0; i < ntables && hdr.ok; i++) {
        Table t;
        t.type = hdr.u32();
        t.format = hdr.u32();
        t.size = hdr.u32();
        t.offset = hdr.u32();
        tables.push_back(t);
    }
    auto find = [&](uint32_t type) -> const Table * {
        for (auto &t : tables)
            if (t.type == type) return &t;
        return nullptr;
    };
    const Table *tm = find(PCF_METRICS), *tb = find(PCF_BITMAPS), *te = find(PCF_BDF_ENCODINGS);
    const Table *ta = find(PCF_BDF_ACCELERATORS);
    if (!ta) ta = find(PCF_ACCELERATORS);
    if (!tm || !tb || !te || !ta) return fail("font lacks metrics, bitmaps, encodings or accelerators");

    // Font ascent from the accelerators.
    Reader ra(d, ta->offset, false);
    uint32_t afmt = ra.u32();
    ra.big = (afmt & 4) != 0;
    ra.pos += 8;
    int font_ascent = int(ra.u32());

    // Metrics.
    Reader rm(d, tm->offset, false);
    uint32_t mfmt = rm.u32();
    rm.big = (mfmt & 4) != 0;
    std::vector<Metric> metrics;
    if (mfmt & PCF_COMPRESSED_METRICS) {
        int n = rm.s16();
        for (int i = 0; i < n && rm.ok; i++) {
            Metric m;
            m.lsb = rm.u8() - 0x80;
            m.rsb = rm.u8() - 0x80;
            m.width = rm.u8() - 0x80;
            m.ascent = rm.u8() - 0x80;
            m.descent = rm.u8() - 0x80;
            metrics.push_back(m);
        }
    } else {
        uint32_t n = rm.u32();
        for (uint32_t i = 0; i < n && rm.ok; i++) {
            Metric m;
            m.lsb = rm.s16();
            m.rsb = rm.s16();
            m.width = rm.s16();
            m.ascent = rm.s16();
            m.descent = rm.s16();
            rm.s16();
            metrics.push_back(m);
        }
    }

    // Bitmaps.
    Reader rb(d, tb->offset, false);
    uint32_t bfmt = rb.u32();
    rb.big = (bfmt & 4) != 0;
    bool msb_bits = (bfmt & 8) != 0;
    int pad = 1 << (bfmt & 3);
    uint32_t nglyphs = rb.u32();
    std::vector<uint32_t> offsets(nglyphs);
    for (auto &o : offsets) o = rb.u32();
    uint32_t sizes[4];
    for (auto &s : sizes) s = rb.u32();
    size_t bitmap_base = rb.pos;
    (void)sizes;

    // Encodings.
    Reader re(d, te->offset, false);
    uint32_t efmt = re.u32();
    re.big = (efmt & 4) != 0;
    int min2 = re.s16(), max2 = re.s16(), min1 = re.s16(), max1 = re.s16();
    re.s16();  // default char
    int per_row = max2 - min2 + 1;
    std::vector<int> enc;
    for (int i = 0; i < per_row * (max1 - min1 + 1) && re.ok; i++) enc.push_back(uint16_t(re.s16()));
    if (!hdr.ok || !ra.ok || !rm.ok || !rb.ok || !re.ok) return fail("truncated PCF font");

    unsigned char map[256][kCellRows];
    memset(map, 0, sizeof map);
    int dropped = 0, present = 0;
    for (int c = 0; c < 256; c++) {
        if (min1 != 0 || c < min2 || c > max2) continue;
        int g = enc[c - min2];
        if (g == 0xFFFF || g >= int(metrics.size()) || g >= int(nglyphs)) continue;
        const Metric &m = metrics[g];
        int w = m.rsb - m.lsb, h = m.ascent + m.descent;
        int stride = (w + 8 * pad - 1) / (8 * pad) * pad;
        present++;
        for (int row = 0; row < h; row++) {
            int cy = kBaselineRow - font_ascent + (font_ascent - m.ascent) + row;
            for (int col = 0; col < w; col++) {
                size_t byte = bitmap_base + offsets[g] + size_t(row) * stride + col / 8;
                if (byte >= d.size()) return fail("glyph data outside the file");
                int bit = msb_bits ? 7 - (col & 7) : (col & 7);
                if (!((d[byte] >> bit) & 1)) continue;
                int cx = m.lsb + col;
                if (cx < 0 || cx > 7 || cy < 0 || cy >= kCellRows) {
                    dropped++;
                    continue;
                }
                map[c][cy] |= (unsigned char)(0x80 >> cx);
            }
        }
    }
    // The capital A keeps its traditional shape.
    static const unsigned char capital_a[kCellRows] = {0, 0, 0, 0x7C, 0xC6, 0xC6, 0xC6, 0xC6,
                                                       0xFE, 0xC6, 0xC6, 0xC6, 0xC6, 0, 0, 0};
    memcpy(map[0x41], capital_a, kCellRows);

    FILE *out = fopen(argv[2], "w");
    if (!out) return fail("cannot open the output file");
    const char *source = argc > 3 ? argv[3] : argv[1];
    const char *licence = argc > 4 ? argv[4] : "see the font's own copyright notice";
    fprintf(out, "// The built-in 9 x 16 bitmap font: 256 glyphs of 16 rows, one byte per row\n");
    fprintf(out, "// from the top, the most significant bit the leftmost of eight pixels (the\n");
    fprintf(out, "// ninth column is the spacing column).\n//\n");
    fprintf(out, "// Generated by tools/fontmap from: %s\n", source);
    fprintf(out, "// Licence of that font: %s\n", licence);
    fprintf(out, "// Glyph 0x41 (capital A) is the editor's own shape.  Do not edit by hand.\n\n");
    fprintf(out, "#include \"raster/font_data.h\"\n\n");
    fprintf(out, "const unsigned char char_map[256 * 16] = {\n");
    for (int c = 0; c < 256; c++) {
        fprintf(out, "    ");
        for (int r = 0; r < kCellRows; r++) fprintf(out, "0x%02X,%s", map[c][r], r == kCellRows - 1 ? "" : " ");
        fprintf(out, "  // 0x%02X\n", c);
    }
    fprintf(out, "};\n");
    if (fclose(out) != 0) return fail("error writing the output file");
    fprintf(stderr, "fontmap: %d glyphs, %d pixels outside the cell dropped, ascent %d\n", present, dropped,
            font_ascent);
    return 0;
}
