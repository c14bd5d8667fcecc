// The fixture of the quick-palette, colour-selector and palette-window
// tests on a memory screen: a screen of the size the shipped settings lay
// the windows out for, the shipped settings, a fresh shared store, and
// receivers that record the callbacks.
#ifndef VELM_TESTS_PALETTE_TEST_UTIL_H
#define VELM_TESTS_PALETTE_TEST_UTIL_H

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "raster/clip.h"
#include "raster/screen.h"
#include "settings/db.h"
#include "settings/settings_test_util.h"
#include "toolkit/quick_palette.h"
#include "toolkit/wdemo/widget_test_util.h"

namespace ptest {

const int SW = 1024, SH = 768, BG = 211;

// Records every call of the selector and quick-palette callbacks.
class RECORDER : public TASK {
  public:
    std::vector<std::string> calls;
    void left(int v) { calls.push_back("left " + std::to_string(v)); }
    void right(int v) { calls.push_back("right " + std::to_string(v)); }
    void changed() { calls.push_back("change"); }
};

class PaletteScreenTest : public wtest::WidgetTest {
  protected:
    void SetUp() override {
        static bool chosen = false;
        if (!chosen) {
            free(launch_dir);
            launch_dir = strdup(VELM_SOURCE_DIR "/data");
            chosen = true;
        }
        int v;
        get_db_val("palette_window.x1", v);  // the settings file is read now
        init_memory_screen(SW, SH);
        reset_clip_region();
        for (int y = 0; y < SH; y++)
            for (int x = 0; x < SW; x++)
                *screen_addr(x, y) = BG;
        delete QUICK_PALETTE::quick_palette;  // a fresh store: 0 to 15, no selection
    }
    static std::vector<unsigned char> snapshot() {
        std::vector<unsigned char> s((size_t)SW * SH);
        for (int y = 0; y < SH; y++)
            memcpy(&s[(size_t)y * SW], screen_addr(0, y), SW);
        return s;
    }
    static int changed_outside(const std::vector<unsigned char> &before, int x1, int y1, int x2, int y2) {
        int n = 0;
        for (int y = 0; y < SH; y++)
            for (int x = 0; x < SW; x++)
                if ((x < x1 || x > x2 || y < y1 || y > y2) && before[(size_t)y * SW + x] != *screen_addr(x, y))
                    n++;
        return n;
    }
    wtest::EVENTS ev;
};

}  // namespace ptest

#endif
