// The file selector in the widget demonstration program under a real X
// server at depth 8 and 24, driven with the mouse and keys: typed
// directories, names and patterns, the lists, the file types, resizing to
// the smallest size, and odd names reaching the caller byte for byte.
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>

#include "toolkit/wdemo/wdemo_fixture.h"

namespace {

using namespace wdemo;

std::string shipped_block(const std::string &scope) {
    std::ifstream in(VELM_SOURCE_DIR "/data/velm.ini");
    std::string line, out;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line == "{ " + scope)
            inside = true;
        if (inside)
            out += line + "\n";
        if (inside && line == "}")
            break;
    }
    return out;
}

std::map<std::string, int> values(const std::string &block) {
    std::map<std::string, int> v;
    std::istringstream in(block);
    std::string key;
    char eq;
    int value;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        if (ls >> key >> eq >> value && eq == '=')
            v[key] = value;
    }
    return v;
}

const std::string ODD = "%s%n 'q' \"d\" \xff\x80.vlm";  // sorts first: '%' is 0x25

class FileSelectorX : public WidgetX {
  protected:
    std::string extra_ini() const override { return shipped_block("file_sel"); }
    void prepare(TempDir &d) override {
        files = d.file("files");
        mkdir(files.c_str(), 0755);
        for (const std::string &f : {ODD, std::string("a.png"), std::string("b.vlm")})
            std::ofstream(files + "/" + f) << "x";
        mkdir((files + "/sub").c_str(), 0755);
        std::ofstream(files + "/sub/inner.vlm") << "x";
        mkdir((files + "/sub/deeper").c_str(), 0755);
        char buf[4096];
        files = realpath(files.c_str(), buf);
        fs = values(shipped_block("file_sel"));
    }
    void open_selector() {
        key_on_screen(XK_f);
        ASSERT_EQ(prog->wait_for_line("file open"), "file open");
    }
    // What the dialog shows, split at "|".
    std::vector<std::string> shown() {
        key_on_screen(XK_g);
        std::string l = prog->wait_for_line("fsel ");
        std::vector<std::string> parts;
        std::string cur;
        for (char c : l.substr(5)) {
            if (c == '|') {
                parts.push_back(cur);
                cur.clear();
            } else {
                cur += c;
            }
        }
        parts.push_back(cur);
        return parts;
    }
    int ox(const char *k) { return FS_X + fs[k]; }
    int oy(const char *k) { return FS_Y + fs[k]; }
    // Clicks into the name field, clears it and types the keys, then Return.
    void type(const std::vector<KeySym> &keys) {
        click_at(ox("fname_txtfld_x") + 40, oy("fname_txtfld_y") + fs["fname_txtfld_ylen"] / 2);
        for (int i = 0; i < 40; i++)
            in->key(XK_BackSpace);
        for (KeySym k : keys)
            in->key(k);
        in->key(XK_Return);
        in->pause_ms(100);
    }
    // Row i of a list box at (x, y) (rows of the built-in 16-pixel font).
    void click_row(int x, int y, int i, bool twice = false) {
        click_at(x + 30, y + 4 + i * 16 + 8);
        if (twice)
            in->click(1);
        in->pause_ms(100);
    }
    std::string files;
    std::map<std::string, int> fs;
};

TEST_P(FileSelectorX, TypedDirectoriesNamesAndPatterns) {
    open_selector();
    std::vector<std::string> s = shown();
    ASSERT_EQ(s.size(), 9u);
    EXPECT_EQ(s[0], "");
    EXPECT_EQ(s[1], "*") << "a new dialog shows the type's pattern";
    EXPECT_EQ(s[2], files);
    EXPECT_EQ(s[3], std::to_string(FS_X) + "," + std::to_string(FS_Y) + "," + std::to_string(FS_X + fs["width"] - 1) +
                        "," + std::to_string(FS_Y + fs["height"] - 1));
    EXPECT_EQ(s[4], "3");
    EXPECT_EQ(s[5], "2");

    // A subdirectory and Return: into it, "*" in the field, no callback.
    type({XK_s, XK_u, XK_b});
    s = shown();
    EXPECT_EQ(s[0], "dir '" + files + "/sub'");
    EXPECT_EQ(s[1], "*");
    EXPECT_EQ(s[2], files + "/sub");
    EXPECT_EQ(s[4], "1");
    EXPECT_TRUE(new_lines("file completed").empty());

    // ".." in the directory list goes up.
    click_row(ox("directorynames_listbox_x1"), oy("directorynames_listbox_y1"), 0);
    s = shown();
    EXPECT_EQ(s[0], "dir 0 '..'");
    EXPECT_EQ(s[2], files);

    // A pattern lists the files that fit and calls nothing.
    type({XK_KP_Multiply, XK_period, XK_p, XK_n, XK_g});
    s = shown();
    EXPECT_EQ(s[1], "*.png");
    EXPECT_EQ(s[4], "1");
    EXPECT_TRUE(new_lines("file completed").empty());

    // The type "native" from the combo box.
    int cx2 = ox("combobox_x2"), cy1 = oy("combobox_y1");
    click_at(cx2 - 6, cy1 + 8);
    // The list opens below the closed box (24 high with the built-in font).
    click_at(ox("combobox_x1") + 30, cy1 + 24 + 4 + 1 * 16 + 8);
    s = shown();
    EXPECT_EQ(s[0], "type 1 '*.vlm'");
    EXPECT_EQ(s[1], "*.vlm");
    EXPECT_EQ(s[4], "2");

    // A subdirectory, "/" and a name: into it, the name alone, the callback.
    type({XK_s, XK_u, XK_b, XK_slash, XK_n, XK_e, XK_w, XK_period, XK_v, XK_l, XK_m});
    EXPECT_EQ(prog->wait_for_line("file completed"), "file completed " + files + "/sub|new.vlm");
    EXPECT_EQ(last_state().find("frames 2"), std::string::npos) << "the caller closed it";
}

TEST_P(FileSelectorX, OddNameReachesTheCallerByteForByte) {
    open_selector();
    // A click shows it, a double click hands it over.
    click_row(ox("filenames_listbox_x1"), oy("filenames_listbox_y1"), 0);
    std::vector<std::string> s = shown();
    EXPECT_EQ(s[0], "file 0 '" + ODD + "'");
    EXPECT_EQ(s[1], ODD);
    click_row(ox("filenames_listbox_x1"), oy("filenames_listbox_y1"), 0, true);
    EXPECT_EQ(prog->wait_for_line("file completed"), "file completed " + files + "|" + ODD);
    // CANCEL closes without a name.
    open_selector();
    click_at(ox("cancel_button_x") + 50, oy("cancel_button_y") + 16);
    EXPECT_EQ(prog->wait_for_line("file aborted"), "file aborted");
}

TEST_P(FileSelectorX, ResizedToItsSmallestSizeTheControlsFollow) {
    open_selector();
    int x2 = FS_X + fs["width"] - 1, y2 = FS_Y + fs["height"] - 1;
    in->move(x2 - 2, y2 - 2);
    in->pause_ms(100);
    in->press(1);
    in->pause_ms(100);
    in->drag_to(FS_X + 60, FS_Y + 60, 10);
    in->pause_ms(100);
    in->release(1);
    in->pause_ms(200);
    std::vector<std::string> s = shown();
    ASSERT_EQ(s.size(), 9u);
    int w = fs["min_width"], h = fs["min_height"];
    EXPECT_EQ(s[3], std::to_string(FS_X) + "," + std::to_string(FS_Y) + "," + std::to_string(FS_X + w - 1) + "," +
                        std::to_string(FS_Y + h - 1));
    // OK keeps its distance from the bottom edge and its place on the left
    // of the frame's x1 reference.
    int dy = fs["height"] - fs["ok_button_y"];
    EXPECT_EQ(s[6], std::to_string(FS_X + fs["ok_button_x"]) + "," + std::to_string(FS_Y + h - dy));
    // The two lists share the narrower width at the same fraction.
    int fl_x2 = std::stoi(s[7]), dl_x1 = std::stoi(s[8]);
    EXPECT_LT(fl_x2, dl_x1);
    EXPECT_LT(dl_x1, FS_X + w);
    // The lists still answer: a file row and its message.
    click_row(ox("filenames_listbox_x1"), oy("filenames_listbox_y1"), 1);
    s = shown();
    EXPECT_EQ(s[0], "file 1 'a.png'");
}

WIDGET_X_DEPTHS(FileSelectorX);

}  // namespace
