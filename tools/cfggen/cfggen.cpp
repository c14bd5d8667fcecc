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

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fontmap/pcf_font.h"
#include "objects/write_object_list.h"

namespace {

// Converts fonts and palettes in two separate steps, chosen by the first argument. pcf2txt turns a
// PCF font into a text glyph file; build reads such files and the palettes back, checks them, and
// writes them all into one document. Font and Glyph carry the glyph data within each step, with
// rows of '#' and '.' as the common form. The readers return false with a reason in err, and their
// caller passes it to fail, whose result 1 becomes the exit status.
int fail(const std::string &what) {
    fprintf(stderr, "cfggen: %s\n", what.c_str());
    return 1;
}

// ---------------------------------------------------------------- PCF fonts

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
    pcf::Font pf;
    std::string err;
    if (!pcf::read(path, pf, err)) return fail(err == pcf::NOT_PCF ? std::string(path) + ": " + err : err);
    int ascent = pf.ascent, descent = pf.descent;

    // A font of ascent 11 and descent 2 in a 16-row cell gets (16 - 13) / 2 = 1 empty row on top.
    // For a font taller than the cell the clamp to 0 keeps its upper rows, and the excess falls
    // off the bottom.
    int top = (ch - (ascent + descent)) / 2;  // rows above the font's own cell
    if (top < 0) top = 0;
    Font f;
    f.name = name;
    f.width = cw;
    f.height = ch;
    int dropped = 0;
    for (int c = 0; c < 256; c++) {
        if (c < 32 || (c >= 127 && c < 160)) continue;
        int g = pf.glyph(c);
        if (g < 0) continue;
        Glyph gl{c, std::vector<std::string>(ch, std::string(cw, '.'))};
        bool ink = false;
        bool inside = pf.for_each_ink(g, [&](int x, int yb) {
            // yb is negative above the baseline: with top 1 and ascent 11, yb -11 lands on row 1
            // and yb 0 on row 12.
            int y = top + ascent + yb;
            if (x < 0 || x >= cw || y < 0 || y >= ch) {
                dropped++;
                return;
            }
            gl.rows[y][x] = '#';
            ink = true;
        });
        if (!inside) return fail("glyph data outside the file");
        // A glyph with no ink inside the cell gets no entry in the file.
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
    // Buffered output may reach the disk only here, so a write error can first show up as a failed
    // close.
    if (fclose(o)) return fail(std::string("cannot write ") + out);
    // Lost pixels only cause a warning; the file is still written and the result is success.
    if (dropped) fprintf(stderr, "cfggen: %s: %d pixels outside the cell dropped\n", name.c_str(), dropped);
    return 0;
}

// ---------------------------------------------------------------- sources

bool read_font(const std::string &path, Font &f, std::string &err) {
    std::ifstream in(path);
    // The comma expression stores the message in err and then returns false; the other error
    // returns of the readers do the same.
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
            // The code starts at -1 so that a glyph line without a number fails the range check
            // below.
            f.glyphs.push_back(Glyph{-1, {}});
            // push_back may move the glyphs, so cur is taken anew after each one and never points
            // into old storage.
            cur = &f.glyphs.back();
            ss >> cur->code;
            if (cur->code < 0 || cur->code > 255) return err = path + ": bad glyph code", false;
        } else if (cur && line.find_first_not_of(".#") == std::string::npos) {
            // The width is 0 until the cell line is read, so that line must come before the first
            // row.
            if ((int)line.size() != f.width) return err = path + ":" + std::to_string(lineno) + ": row width", false;
            cur->rows.push_back(line);
        } else {
            return err = path + ":" + std::to_string(lineno) + ": cannot read '" + line + "'", false;
        }
    }
    // Row counts can be checked only now, because a glyph ends just where the next one or the file
    // does.
    for (auto &g : f.glyphs)
        if ((int)g.rows.size() != f.height) return err = path + ": glyph " + std::to_string(g.code) + " rows", false;
    if (f.name.empty() || f.width <= 0 || f.height <= 0) return err = path + ": no font or cell line", false;
    return true;
}

bool read_palette(const std::string &path, int n, std::vector<int> &rgb, std::string &err) {
    std::ifstream in(path);
    if (!in) return err = "cannot read " + path, false;
    // -1 marks a colour not yet given. Accepted values are 0 to 255, so the last loop needs to
    // look only at red to find a gap.
    rgb.assign(3 * n, -1);
    std::string line;
    while (std::getline(in, line)) {
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream ss(line);
        int i, r, g, b;
        // A line that does not begin with a number is skipped, which covers blank lines and those
        // holding only a comment.
        if (!(ss >> i)) continue;
        if (!(ss >> r >> g >> b) || i < 0 || i >= n || r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255)
            return err = path + ": bad line '" + line + "'", false;
        // The line "3 255 0 16" fills elements 9, 10 and 11. If an index comes twice, the later
        // line wins.
        rgb[3 * i] = r, rgb[3 * i + 1] = g, rgb[3 * i + 2] = b;
    }
    for (int i = 0; i < n; i++)
        if (rgb[3 * i] < 0) return err = path + ": colour " + std::to_string(i) + " missing", false;
    return true;
}

void write_palette(WRITE_OBJECT_LIST &w, const char *keyword, const std::vector<int> &rgb) {
    // Three numbers make a colour, so 192 elements give a count of 64, written ahead of the
    // triples.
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
    // The gutter is always 0 here.
    w.write(0);
    w.write_nl();
    for (auto &g : f.glyphs) {
        w.write(g.code);
        w.write(f.width);
        w.write_nl();
        for (auto &r : g.rows) {
            // Ink is written as 15 and background as 0, so the row "#.#" becomes 15 0 15.
            for (char c : r) w.write(c == '#' ? 15 : 0);
            w.write_nl();
        }
        w.write_nl();
    }
    w.write_func_end(0);
}

int build(const std::string &dir, const char *out) {
    // Both palettes and all fonts are read and checked before w is constructed, so a bad source
    // ends the run before any output is begun.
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
        // A fresh Font for each name, since read_font appends to the glyphs it is given.
        Font f;
        if (!read_font(dir + "/fonts/" + name, f, err)) return fail(err);
        fonts.push_back(f);
    }
    // Declared before w, which receives its address, and so destroyed after it.
    COMMENT comment;
    comment.append("velm configuration document: palettes and bitmap fonts");
    comment.append("generated by tools/cfggen from tools/cfggen/palettes and tools/cfggen/fonts");
    WRITE_OBJECT_LIST w(out, DATA_FILE_NATIVE, &comment);
    if (w.file_error()) return fail(std::string("cannot write ") + out);
    write_palette(w, "system_palette", sys);
    write_palette(w, "default_user_palette", user);
    for (auto &f : fonts) write_font(w, f);
    // Errors while writing are not checked record by record; they are asked for once, here.
    if (w.finish()) return fail(std::string("error writing to file ") + out);
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    // argc counts the program name and the subcommand too: 8 means six further arguments, 4 means
    // two.
    if (argc == 8 && !strcmp(argv[1], "pcf2txt"))
        return pcf2txt(argv[2], argv[3], atoi(argv[4]), atoi(argv[5]), argv[6], argv[7]);
    if (argc == 4 && !strcmp(argv[1], "build")) return build(argv[2], argv[3]);
    return fail("usage: cfggen pcf2txt <font.pcf[.gz]> <name> <w> <h> <out.txt> <note> | cfggen build <dir> <velm.cfg>");
}
