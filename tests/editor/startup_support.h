// Helpers of the start-up tests: a private copy of the launch directory and
// a working directory for one run of the real program, the shipped layout
// values, and screen dumps read back as palette indices.
#ifndef VELM_TESTS_EDITOR_STARTUP_SUPPORT_H
#define VELM_TESTS_EDITOR_STARTUP_SUPPORT_H

#include <png.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/tempdir.h"

namespace startup {

inline std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void write_file(const std::string &path, const std::string &text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline bool exists(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// A launch directory holding a copy of the program beside velm.ini and
// qel.ini (the program finds its launch directory through /proc/self/exe,
// so screen dumps land in this copy, not in the build tree) and a working
// directory holding velm.cfg.
class Install {
  public:
    Install() : launch(root.file("launch")), work(root.file("work")) {
        mkdir(launch.c_str(), 0755);
        mkdir(work.c_str(), 0755);
        for (const char *f : {"velm", "velm.ini", "qel.ini"})
            write_file(launch + "/" + f, read_file(std::string(VELM_LAUNCH_DIR) + "/" + f));
        chmod(program().c_str(), 0755);
        write_file(work + "/velm.cfg", read_file(std::string(VELM_SOURCE_DIR) + "/data/velm.cfg"));
    }
    std::string program() const { return launch + "/velm"; }
    std::string err_log() const { return read_file(work + "/err_log"); }
    std::string dump_name(int n) const {
        char b[32];
        snprintf(b, sizeof b, "/scrn%04d.png", n);
        return launch + b;
    }

    TempDir root;
    std::string launch, work;
};

// The integer keys of one scope of a settings file ("{ name" ... "}"),
// enough for the plain "key = number" lines of the shipped velm.ini.
inline std::map<std::string, int> scope_values(const std::string &ini, const std::string &scope) {
    std::map<std::string, int> v;
    std::istringstream in(ini);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line == "{ " + scope) {
            inside = true;
            continue;
        }
        if (!inside)
            continue;
        if (line == "}")
            break;
        std::string key;
        char eq;
        int value;
        std::istringstream ls(line);
        if (ls >> key >> eq >> value && eq == '=')
            v[key] = value;
    }
    return v;
}

// A screen dump: one palette index per pixel.
struct Dump {
    int width = 0, height = 0;
    std::vector<unsigned char> px;
    std::vector<unsigned long> rgb;  // the palette as 0xRRGGBB
    bool ok() const { return width > 0; }
    int at(int x, int y) const { return px[size_t(y) * width + x]; }
};

inline Dump read_dump(const std::string &path) {
    Dump d;
    FILE *volatile fp = fopen(path.c_str(), "rb");
    if (!fp)
        return d;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        fclose(fp);
        return Dump();
    }
    png_init_io(png, fp);
    png_read_info(png, info);
    int w = int(png_get_image_width(png, info)), h = int(png_get_image_height(png, info));
    if (png_get_bit_depth(png, info) != 8 || png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE) {
        png_destroy_read_struct(&png, &info, nullptr);
        fclose(fp);
        return Dump();
    }
    png_colorp plte = nullptr;
    int n = 0;
    if (png_get_PLTE(png, info, &plte, &n))
        for (int i = 0; i < n; i++)
            d.rgb.push_back((unsigned long)plte[i].red << 16 | (unsigned long)plte[i].green << 8 | plte[i].blue);
    std::vector<unsigned char> px(size_t(w) * h);
    for (int y = 0; y < h; y++)
        png_read_row(png, px.data() + size_t(y) * w, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(fp);
    d.width = w;
    d.height = h;
    d.px.swap(px);
    return d;
}

// Waits until the dump exists and reads as a whole picture.
inline Dump wait_for_dump(const std::string &path, int timeout_ms = 5000) {
    for (int waited = 0; waited <= timeout_ms; waited += 20) {
        if (exists(path)) {
            Dump d = read_dump(path);
            if (d.ok())
                return d;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return Dump();
}

// The bounding box of the pixels that differ from `background` inside a
// rectangle (corners inclusive); x1 > x2 when there are none.
struct Box {
    int x1, y1, x2, y2;
    bool empty() const { return x1 > x2; }
};

inline Box ink_box(const Dump &d, int background, int rx1, int ry1, int rx2, int ry2) {
    Box b{rx2 + 1, ry2 + 1, rx1 - 1, ry1 - 1};
    for (int y = ry1; y <= ry2; y++)
        for (int x = rx1; x <= rx2; x++)
            if (d.at(x, y) != background) {
                if (x < b.x1) b.x1 = x;
                if (x > b.x2) b.x2 = x;
                if (y < b.y1) b.y1 = y;
                if (y > b.y2) b.y2 = y;
            }
    return b;
}

} // namespace startup

#endif
