// cfggen: the generator of the configuration document velm.cfg.
//
//   cfggen pcf2txt <font.pcf[.gz]> <name> <cell width> <cell height> <out.txt> <source note>
//       turns a fixed-width PCF font (as Debian's xfonts-base installs them)
//       into a readable glyph file: each glyph of codes 32 to 126 and 160 to
//       255 centred vertically in a cell of the given size.
//   cfggen build <source dir> <velm.cfg>
//       writes the document: the palettes of <dir>/palettes/system.pal (64
//       colours) and default_user.pal (192), then every font named in
//       <dir>/fonts/fonts.list, in that order (the last one is the default
//       font until the settings choose one).
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "objects/write_object_list.h"

namespace {

int fail(const std::string &what) {
    fprintf(stderr, "cfggen: %s\n", what.c_str());
    return 1;
}

// ---------------------------------------------------------------- PCF fonts

std::vector<unsigned char> read_gz(const char *path) {
    std::vector<unsigned char> out;
    gzFile f = gzopen(path, "rb");
    if (!f) return out;
    unsigned char buf[65536];
    int n;
    while ((n = gzread(f, buf, sizeof buf)) > 0) out.insert(out.end(), buf, buf + n);
    gzclose(f);
    return out;
}

struct In {
    const std::vector<unsigned char> &d;
    size_t pos;
    bool big = false;
    bool ok = true;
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
    void format() { big = (u32() & 4) != 0; }
};

struct Glyph {
    int code;
    std::vector<std::string> rows;  // '#' ink, '.' background
};

struct Font {
    std::string name;
    int width = 0, height = 0;
    std::vector<std::string> notes;
    std::vector<Glyph> glyphs;
};

int pcf2txt(const char *path, const std::string &name, int cw, int ch, const char *out, const std::string &note) {
    std::vector<unsigned char> d = read_gz(path);
    if (d.size() < 8 || memcmp(d.data(), "\1fcp", 4) != 0) return fail(std::string(path) + ": not a PCF font");
    In hdr{d, 4};
    uint32_t ntables = hdr.u32();
    struct Table {
        uint32_t type, format, size, offset;
    };
    std::vector<Table> tables;
    for (uint32_t i = 0; i < ntables && hdr.ok; i++) tables.push_back({hdr.u32(), hdr.u32(), hdr.u32(), hdr.u32()});
    auto find = [&](uint32_t type) -> const Table * {
        for (auto &t : tables)
            if (t.type == type) return &t;
        return nullptr;
    };
    const Table *tm = find(1 << 2), *tb = find(1 << 3), *te = find(1 << 5), *ta = find(1 << 8);
    if (!ta) ta = find(1 << 1);
    if (!tm || !tb || !te || !ta) return fail("font lacks metrics, bitmaps, encodings or accelerators");

    In ra{d, ta->offset};
    ra.format();
    ra.pos += 8;
    int ascent = int(ra.u32()), descent = int(ra.u32());

    struct Metric {
        int lsb, rsb, width, ascent, descent;
    };
    std::vector<Metric> metrics;
    In rm{d, tm->offset};
    uint32_t mfmt = rm.u32();
    rm.big = (mfmt & 4) != 0;
    if (mfmt & 0x100) {
        int n = rm.s16();
        for (int i = 0; i < n && rm.ok; i++) {
            Metric m;
            m.lsb = rm.u8() - 0x80, m.rsb = rm.u8() - 0x80, m.width = rm.u8() - 0x80;
            m.ascent = rm.u8() - 0x80, m.descent = rm.u8() - 0x80;
            metrics.push_back(m);
        }
    } else {
        uint32_t n = rm.u32();
        for (uint32_t i = 0; i < n && rm.ok; i++) {
            Metric m;
            m.lsb = rm.s16(), m.rsb = rm.s16(), m.width = rm.s16(), m.ascent = rm.s16(), m.descent = rm.s16();
            rm.s16();
            metrics.push_back(m);
        }
    }
    In rb{d, tb->offset};
    uint32_t bfmt = rb.u32();
    rb.big = (bfmt & 4) != 0;
    bool msb = (bfmt & 8) != 0;
    int pad = 1 << (bfmt & 3);
    uint32_t nglyphs = rb.u32();
    std::vector<uint32_t> offsets(nglyphs);
    for (auto &o : offsets) o = rb.u32();
    rb.pos += 16;
    size_t base = rb.pos;
    In re{d, te->offset};
    re.format();
    int min2 = re.s16(), max2 = re.s16(), min1 = re.s16(), max1 = re.s16();
    re.s16();
    std::vector<int> enc;
    for (int i = 0; i < (max2 - min2 + 1) * (max1 - min1 + 1) && re.ok; i++) enc.push_back(uint16_t(re.s16()));
    if (!hdr.ok || !ra.ok || !rm.ok || !rb.ok || !re.ok) return fail("truncated PCF font");

    int top = (ch - (ascent + descent)) / 2;  // rows above the font's own cell
    if (top < 0) top = 0;
    Font f;
    f.name = name;
    f.width = cw;
    f.height = ch;
    int dropped = 0;
    for (int c = 0; c < 256; c++) {
        if (c < 32 || (c >= 127 && c < 160)) continue;
        if (min1 != 0 || c < min2 || c > max2) continue;
        int g = enc[c - min2];
        if (g == 0xFFFF || g >= int(metrics.size()) || g >= int(nglyphs)) continue;
        const Metric &m = metrics[g];
        int w = m.rsb - m.lsb, h = m.ascent + m.descent;
        int stride = (w + 8 * pad - 1) / (8 * pad) * pad;
        Glyph gl{c, std::vector<std::string>(ch, std::string(cw, '.'))};
        bool ink = false;
        for (int row = 0; row < h; row++) {
            int y = top + ascent - m.ascent + row;
            for (int col = 0; col < w; col++) {
                size_t byte = base + offsets[g] + size_t(row) * stride + col / 8;
                if (byte >= d.size()) return fail("glyph data outside the file");
                int bit = msb ? 7 - (col & 7) : (col & 7);
                if (!((d[byte] >> bit) & 1)) continue;
                int x = m.lsb + col;
                if (x < 0 || x >= cw || y < 0 || y >= ch) {
                    dropped++;
                    continue;
                }
                gl.rows[y][x] = '#';
                ink = true;
            }
        }
        if (ink) f.glyphs.push_back(gl);
    }
    FILE *o = fopen(out, "w");
    if (!o) return fail(std::string("cannot write ") + out);
    fprintf(o, "# %s\n", note.c_str());
    fprintf(o, "# glyphs of codes 32-126 and 160-255 in a %d x %d cell; '#' ink, '.' background\n", cw, ch);
    fprintf(o, "font %s\ncell %d %d\n", name.c_str(), cw, ch);
    for (auto &g : f.glyphs) {
        fprintf(o, "glyph %d\n", g.code);
        for (auto &r : g.rows) fprintf(o, "%s\n", r.c_str());
    }
    if (fclose(o)) return fail(std::string("cannot write ") + out);
    if (dropped) fprintf(stderr, "cfggen: %s: %d pixels outside the cell dropped\n", name.c_str(), dropped);
    return 0;
}

// ---------------------------------------------------------------- sources

bool read_font(const std::string &path, Font &f, std::string &err) {
    std::ifstream in(path);
    if (!in) return err = "cannot read " + path, false;
    std::string line;
    Glyph *cur = nullptr;
    int lineno = 0;
    while (std::getline(in, line)) {
        lineno++;
        if (line.empty() || line.compare(0, 2, "# ") == 0) continue;  // rows never hold a blank
        std::istringstream ss(line);
        std::string word;
        ss >> word;
        if (word == "font") {
            ss >> f.name;
        } else if (word == "cell") {
            ss >> f.width >> f.height;
        } else if (word == "glyph") {
            f.glyphs.push_back(Glyph{-1, {}});
            cur = &f.glyphs.back();
            ss >> cur->code;
            if (cur->code < 0 || cur->code > 255) return err = path + ": bad glyph code", false;
        } else if (cur && line.find_first_not_of(".#") == std::string::npos) {
            if ((int)line.size() != f.width) return err = path + ":" + std::to_string(lineno) + ": row width", false;
            cur->rows.push_back(line);
        } else {
            return err = path + ":" + std::to_string(lineno) + ": cannot read '" + line + "'", false;
        }
    }
    for (auto &g : f.glyphs)
        if ((int)g.rows.size() != f.height) return err = path + ": glyph " + std::to_string(g.code) + " rows", false;
    if (f.name.empty() || f.width <= 0 || f.height <= 0) return err = path + ": no font or cell line", false;
    return true;
}

bool read_palette(const std::string &path, int n, std::vector<int> &rgb, std::string &err) {
    std::ifstream in(path);
    if (!in) return err = "cannot read " + path, false;
    rgb.assign(3 * n, -1);
    std::string line;
    while (std::getline(in, line)) {
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream ss(line);
        int i, r, g, b;
        if (!(ss >> i)) continue;
        if (!(ss >> r >> g >> b) || i < 0 || i >= n || r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255)
            return err = path + ": bad line '" + line + "'", false;
        rgb[3 * i] = r, rgb[3 * i + 1] = g, rgb[3 * i + 2] = b;
    }
    for (int i = 0; i < n; i++)
        if (rgb[3 * i] < 0) return err = path + ": colour " + std::to_string(i) + " missing", false;
    return true;
}

void write_palette(WRITE_OBJECT_LIST &w, const char *keyword, const std::vector<int> &rgb) {
    int n = (int)rgb.size() / 3;
    w.write_func_start(keyword);
    w.write(n);
    w.write_nl();
    for (int i = 0; i < n; i++) {
        w.write_triple(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
        w.write_nl();
    }
    w.write_func_end(0);
}

// The "font" record: name; glyph count, height and gutter; then per glyph
// its code and width and one number per pixel, a line per row.
void write_font(WRITE_OBJECT_LIST &w, const Font &f) {
    w.write_func_start("font");
    w.write(f.name.c_str());
    w.write_nl();
    w.write((int)f.glyphs.size());
    w.write(f.height);
    w.write(0);
    w.write_nl();
    for (auto &g : f.glyphs) {
        w.write(g.code);
        w.write(f.width);
        w.write_nl();
        for (auto &r : g.rows) {
            for (char c : r) w.write(c == '#' ? 15 : 0);
            w.write_nl();
        }
        w.write_nl();
    }
    w.write_func_end(0);
}

int build(const std::string &dir, const char *out) {
    std::string err;
    std::vector<int> sys, user;
    if (!read_palette(dir + "/palettes/system.pal", 64, sys, err) ||
        !read_palette(dir + "/palettes/default_user.pal", 192, user, err))
        return fail(err);
    std::vector<Font> fonts;
    std::ifstream list(dir + "/fonts/fonts.list");
    if (!list) return fail("cannot read " + dir + "/fonts/fonts.list");
    std::string name;
    while (std::getline(list, name)) {
        if (name.empty() || name[0] == '#') continue;
        Font f;
        if (!read_font(dir + "/fonts/" + name, f, err)) return fail(err);
        fonts.push_back(f);
    }
    COMMENT comment;
    comment.append("velm configuration document: palettes and bitmap fonts");
    comment.append("generated by tools/cfggen from tools/cfggen/palettes and tools/cfggen/fonts");
    WRITE_OBJECT_LIST w(out, DATA_FILE_NATIVE, &comment);
    if (w.file_error()) return fail(std::string("cannot write ") + out);
    write_palette(w, "system_palette", sys);
    write_palette(w, "default_user_palette", user);
    for (auto &f : fonts) write_font(w, f);
    if (w.finish()) return fail(std::string("error writing to file ") + out);
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc == 8 && !strcmp(argv[1], "pcf2txt"))
        return pcf2txt(argv[2], argv[3], atoi(argv[4]), atoi(argv[5]), argv[6], argv[7]);
    if (argc == 4 && !strcmp(argv[1], "build")) return build(argv[2], argv[3]);
    return fail("usage: cfggen pcf2txt <font.pcf[.gz]> <name> <w> <h> <out.txt> <note> | cfggen build <dir> <velm.cfg>");
}
