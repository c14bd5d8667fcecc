// vfontgen: turns the readable glyph list of the vector font into the
// source of its item table, VCHAR::vchar_init_list.
//
//   vfontgen <glyphs.txt> <output.cpp>
//
// Each character code 0 to 255 becomes one "no glyph" item or a group: the
// group item, the cell (0, 0, advance, 0.32), the strokes, the group's end.
// A last end item closes the table.  Bezier strokes are turned into the
// curve object's points: the ends stay, and the inner points move three
// quarters of the way from each end towards its Bezier control point.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const float kCellHeight = 0.32f;

struct Item {
    int type;
    float v[8];
    int colour;
};

struct Glyph {
    bool defined = false;
    float advance = 0;
    std::vector<Item> strokes;
};

int fail(const char *file, int line, const char *what) {
    fprintf(stderr, "vfontgen: %s:%d: %s\n", file, line, what);
    return 1;
}

bool numbers(const char *text, int want, float *out) {
    const char *p = text;
    for (int i = 0; i < want; i++) {
        char *end = nullptr;
        errno = 0;
        double d = strtod(p, &end);
        if (end == p || errno) return false;
        out[i] = (float)d;
        p = end;
    }
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') p++;
    return *p == 0;
}

std::string number_text(float v) {
    // The shortest text that reads back as the same float.
    char buf[32];
    for (int digits = 6; digits <= 9; digits++) {
        snprintf(buf, sizeof buf, "%.*g", digits, (double)v);
        if (strtof(buf, nullptr) == v) break;
    }
    std::string s = buf;
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s + "f";
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: vfontgen <glyphs.txt> <output.cpp>\n");
        return 1;
    }
    const char *src = argv[1];
    FILE *in = fopen(src, "r");
    if (!in) return fail(src, 0, strerror(errno));
    std::vector<Glyph> glyphs(256);
    int current = -1, lineno = 0, defined = 0;
    char line[1024];
    while (fgets(line, sizeof line, in)) {
        lineno++;
        char *p = line;
        while (*p == ' ' || *p == '\t') p++;
        if (*p == '#' || *p == '\n' || *p == '\r' || *p == 0) continue;
        char word[32];
        int used = 0;
        if (sscanf(p, "%31s%n", word, &used) != 1) continue;
        const char *rest = p + used;
        if (!strcmp(word, "glyph")) {
            if (current >= 0) return fail(src, lineno, "glyph inside a glyph");
            int code = -1;
            float adv = 0;
            int n = 0;
            if (sscanf(rest, "%d %f %n", &code, &adv, &n) < 2 || rest[n] != 0) return fail(src, lineno, "glyph <code> <advance>");
            if (code < 0 || code > 255) return fail(src, lineno, "code outside 0-255");
            if (glyphs[code].defined) return fail(src, lineno, "code given twice");
            if (!(adv > 0)) return fail(src, lineno, "advance must be positive");
            current = code;
            glyphs[code].defined = true;
            glyphs[code].advance = adv;
            defined++;
        } else if (!strcmp(word, "end")) {
            if (current < 0) return fail(src, lineno, "end outside a glyph");
            current = -1;
        } else if (!strcmp(word, "alike")) {
            int a, b;
            if (sscanf(rest, "%d %d", &a, &b) != 2) return fail(src, lineno, "alike <code> <code>");
        } else {
            if (current < 0) return fail(src, lineno, "stroke outside a glyph");
            Item it{};
            it.colour = 15;
            float q[8];
            if (!strcmp(word, "line") || !strcmp(word, "rect")) {
                if (!numbers(rest, 4, it.v)) return fail(src, lineno, "four numbers expected");
                it.type = word[0] == 'l' ? 1 : 5;
            } else if (!strcmp(word, "curve")) {
                if (!numbers(rest, 8, it.v)) return fail(src, lineno, "eight numbers expected");
                it.type = 4;
            } else if (!strcmp(word, "bezier")) {
                if (!numbers(rest, 8, q)) return fail(src, lineno, "eight numbers expected");
                it.type = 4;
                for (int k = 0; k < 2; k++) {
                    it.v[k] = q[k];
                    it.v[2 + k] = q[k] + 0.75f * (q[2 + k] - q[k]);
                    it.v[4 + k] = q[6 + k] + 0.75f * (q[4 + k] - q[6 + k]);
                    it.v[6 + k] = q[6 + k];
                }
            } else {
                return fail(src, lineno, "unknown word");
            }
            glyphs[current].strokes.push_back(it);
        }
    }
    fclose(in);
    if (current >= 0) return fail(src, lineno, "the last glyph has no end");

    std::vector<Item> items;
    for (int c = 0; c < 256; c++) {
        const Glyph &g = glyphs[c];
        if (!g.defined) {
            items.push_back(Item{-2, {0}, 0});
            continue;
        }
        items.push_back(Item{6, {0}, 0});
        items.push_back(Item{5, {0, 0, g.advance, kCellHeight, 0, 0, 0, 0}, 0});
        for (const Item &s : g.strokes) items.push_back(s);
        items.push_back(Item{-1, {0}, 0});
    }
    items.push_back(Item{-1, {0}, 0});

    std::string tmp = std::string(argv[2]) + ".tmp";
    FILE *out = fopen(tmp.c_str(), "w");
    if (!out) return fail(argv[2], 0, strerror(errno));
    fprintf(out,
            "// The item table of the vector font: %d glyphs in %zu items.\n"
            "//\n"
            "// Generated by tools/vfont/vfontgen from tools/vfont/glyphs.txt, glyphs\n"
            "// drawn for this program.  Do not edit by hand.\n\n"
            "#include \"shapes/vchar.h\"\n\n"
            "const VCHAR::INIT_OBJECT_ITEM VCHAR::vchar_init_list[] = {\n",
            defined, items.size());
    int code = 0;
    for (const Item &it : items) {
        if (it.type == -2 || it.type == 6) {
            fprintf(out, "    // %d\n", code);
            code++;
        }
        fprintf(out, "    {%d, {", it.type);
        int n = it.type == 4 ? 8 : (it.type == 1 || it.type == 5) ? 4 : 0;
        for (int k = 0; k < 8; k++) fprintf(out, "%s%s", k ? ", " : "", k < n ? number_text(it.v[k]).c_str() : "0");
        fprintf(out, "}, %d},\n", it.colour);
    }
    fprintf(out, "};\n\nconst int VCHAR::vchar_init_list_len = (int)(sizeof vchar_init_list / sizeof vchar_init_list[0]);\n");
    if (fclose(out) != 0 || rename(tmp.c_str(), argv[2]) != 0) {
        remove(tmp.c_str());
        return fail(argv[2], 0, "could not write");
    }
    return 0;
}
