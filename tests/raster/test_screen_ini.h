// A launch directory with a velm.ini holding the screen settings.
#ifndef VELM_TESTS_RASTER_SCREEN_INI_H
#define VELM_TESTS_RASTER_SCREEN_INI_H

#include "settings/db.h"
#include "support/tempdir.h"

#include <cstdlib>
#include <cstring>
#include <string>

inline void write_screen_ini(const TempDir &dir, int xlen, int ylen, int mem_xlen, int mem_ylen) {
    dir.write("velm.ini", "screen_xlen = " + std::to_string(xlen) + "\nscreen_ylen = " + std::to_string(ylen) +
                              "\n{ vga\nscreen_mem_xlen = " + std::to_string(mem_xlen) +
                              "\nscreen_mem_ylen = " + std::to_string(mem_ylen) + "\nsvga_bios_code = 7\n}\n");
}

// Settings are read on the first look-up: call before any.
inline void use_launch_dir(const TempDir &dir) {
    free(launch_dir);
    launch_dir = strdup(dir.path().c_str());
}

// The launch directory of a test program whose screen is w x h, made on the
// first call (a program keeps one size).
inline const TempDir &launch_screen(int w, int h) {
    static TempDir dir;
    static bool written;
    if (!written) {
        write_screen_ini(dir, w, h, w, h);
        use_launch_dir(dir);
        written = true;
    }
    return dir;
}

#endif
