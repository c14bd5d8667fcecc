// Reading of PCF bitmap fonts (the misc-fixed fonts of xfonts-base) for the
// data generators that turn them into the editor's own font data (fontmap
// and cfggen).  Single-byte codes only; every read is bounds-checked.
#ifndef VELM_TOOLS_PCF_FONT_H
#define VELM_TOOLS_PCF_FONT_H

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace pcf {

// The whole file, through zlib (plain files read as they are); empty when
// it cannot be opened.
inline std::vector<unsigned char> read_gz(const char *path) {
    std::vector<unsigned char> out;
    gzFile f = gzopen(path, "rb");
    if (!f) return out;
    unsigned char buf[65536];
    int n;
    while ((n = gzread(f, buf, sizeof buf)) > 0) out.insert(out.end(), buf, buf + n);
    gzclose(f);
    return out;
}

// Numbers from a table; `ok` drops to false at the first read past the end.
struct Reader {
    const std::vector<unsigned char> &d;
    size_t pos;
    bool big = false;
    bool ok = true;
    Reader(const std::vector<unsigned char> &data, size_t p) : d(data), pos(p) {}
    uint32_t u32() {
        if (pos + 4 > d.size()) return ok = false, 0;
        const unsigned char *p = &d[pos];
        pos += 4;
        return big ? (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3])
                   : (uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
    }
    int s16() {
        if (pos + 2 > d.size()) return ok = false, 0;
        const unsigned char *p = &d[pos];
        pos += 2;
        return int16_t(big ? (p[0] << 8 | p[1]) : (p[1] << 8 | p[0]));
    }
    int u8() {
        if (pos + 1 > d.size()) return ok = false, 0;
        return d[pos++];
    }
    // A table's format word: its byte order is that of the table's data.
    uint32_t format() {
        uint32_t f = u32();
        big = (f & 4) != 0;
        return f;
    }
};

struct Metric {
    int lsb, rsb, width, ascent, descent;
};

const uint32_t ACCELERATORS = 1 << 1, METRICS = 1 << 2, BITMAPS = 1 << 3, BDF_ENCODINGS = 1 << 5,
               BDF_ACCELERATORS = 1 << 8;
const uint32_t COMPRESSED_METRICS = 0x100;
const char *const NOT_PCF = "not a PCF font";

struct Font {
    std::vector<unsigned char> data;
    int ascent = 0, descent = 0;  // of the whole font, from its accelerators
    std::vector<Metric> metrics;
    bool msb_bits = false;  // the leftmost pixel in the most significant bit
    int pad = 1;            // bytes each glyph row is padded to
    std::vector<uint32_t> offsets;
    size_t bitmap_base = 0;
    int min2 = 0, max2 = 0, min1 = 0, max1 = 0;
    std::vector<int> enc;

    // The glyph of a single-byte code, or -1 where the font has none.
    int glyph(int c) const {
        if (min1 != 0 || c < min2 || c > max2 || size_t(c - min2) >= enc.size()) return -1;
        int g = enc[size_t(c - min2)];
        if (g == 0xFFFF || g >= int(metrics.size()) || g >= int(offsets.size())) return -1;
        return g;
    }

    // Calls ink(x, y) for every set pixel of glyph g, x from the glyph's
    // origin and y from the baseline (negative above it).  False when the
    // glyph's bits lie outside the file.
    template <class INK> bool for_each_ink(int g, INK ink) const {
        const Metric &m = metrics[size_t(g)];
        int w = m.rsb - m.lsb, h = m.ascent + m.descent;
        int stride = (w + 8 * pad - 1) / (8 * pad) * pad;
        for (int row = 0; row < h; row++)
            for (int col = 0; col < w; col++) {
                size_t byte = bitmap_base + offsets[size_t(g)] + size_t(row) * stride + col / 8;
                if (byte >= data.size()) return false;
                int bit = msb_bits ? 7 - (col & 7) : (col & 7);
                if ((data[byte] >> bit) & 1) ink(m.lsb + col, row - m.ascent);
            }
        return true;
    }
};

// Reads the font's accelerators, metrics, bitmaps and encodings; false with
// the reason in `err` when the file is no PCF font or is cut short.
inline bool read(const char *path, Font &f, std::string &err) {
    f.data = read_gz(path);
    const std::vector<unsigned char> &d = f.data;
    if (d.size() < 8 || memcmp(d.data(), "\1fcp", 4) != 0) return err = NOT_PCF, false;
    Reader hdr(d, 4);
    uint32_t ntables = hdr.u32();
    struct Table {
        uint32_t type, format, size, offset;
    };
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
    const Table *tm = find(METRICS), *tb = find(BITMAPS), *te = find(BDF_ENCODINGS), *ta = find(BDF_ACCELERATORS);
    if (!ta) ta = find(ACCELERATORS);
    if (!tm || !tb || !te || !ta) return err = "font lacks metrics, bitmaps, encodings or accelerators", false;

    Reader ra(d, ta->offset);
    ra.format();
    ra.pos += 8;
    f.ascent = int(ra.u32());
    f.descent = int(ra.u32());

    Reader rm(d, tm->offset);
    uint32_t mfmt = rm.format();
    f.metrics.clear();
    if (mfmt & COMPRESSED_METRICS) {
        int n = rm.s16();
        for (int i = 0; i < n && rm.ok; i++) {
            Metric m;
            m.lsb = rm.u8() - 0x80;
            m.rsb = rm.u8() - 0x80;
            m.width = rm.u8() - 0x80;
            m.ascent = rm.u8() - 0x80;
            m.descent = rm.u8() - 0x80;
            f.metrics.push_back(m);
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
            rm.s16();  // attributes
            f.metrics.push_back(m);
        }
    }

    Reader rb(d, tb->offset);
    uint32_t bfmt = rb.format();
    f.msb_bits = (bfmt & 8) != 0;
    f.pad = 1 << (bfmt & 3);
    uint32_t nglyphs = rb.u32();
    f.offsets.clear();
    for (uint32_t i = 0; i < nglyphs && rb.ok; i++) f.offsets.push_back(rb.u32());
    for (int i = 0; i < 4; i++) rb.u32();  // the bitmap sizes of the four paddings
    f.bitmap_base = rb.pos;

    Reader re(d, te->offset);
    re.format();
    f.min2 = re.s16();
    f.max2 = re.s16();
    f.min1 = re.s16();
    f.max1 = re.s16();
    re.s16();  // default char
    f.enc.clear();
    for (int i = 0; i < (f.max2 - f.min2 + 1) * (f.max1 - f.min1 + 1) && re.ok; i++) f.enc.push_back(uint16_t(re.s16()));
    if (!hdr.ok || !ra.ok || !rm.ok || !rb.ok || !re.ok) return err = "truncated PCF font", false;
    return true;
}

}  // namespace pcf

#endif
