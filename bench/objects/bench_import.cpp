// Importing a 1024 x 1024 palette PNG picture (PNG reader, input macro,
// document reader and an image loader that takes the block), against
// libpng alone decoding the same bytes into rows.
//
// Target: BM_ImportPalettePng within 1.5x of BM_LibpngAlone.
#include <benchmark/benchmark.h>

#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "objects/import_util.h"
#include "objects/png_fixtures.h"
#include "settings/err_log.h"

namespace {

const int kSide = 1024;

const std::string &picture() {
    static std::string png = [] {
        PngSpec s;
        s.width = kSide;
        s.height = kSide;
        // The mask in the sample function keeps each index within these 256 entries. Pixel (17, 9)
        // gives 1 * 7 + 1 * 3 + (24 & 3) = 10.
        s.palette_entries = 256;
        // Runs and gradients, as drawings and scans have them.
        s.sample = [](int x, int y, int) { return ((x / 16) * 7 + (y / 8) * 3 + ((x ^ y) & 3)) & 0xff; };
        return make_png(s);
    }();
    return png;
}

void BM_ImportPalettePng(benchmark::State &state) {
    // Runs on the first call only, since the library may enter the benchmark more than once.
    static bool ready = [] {
        err_log = fopen("/dev/null", "w");
        install_test_import();
        test_picture_height() = 700;
        return true;
    }();
    (void)ready;
    const std::string &png = picture();
    for (auto _ : state) {
        OBJECT_LIST *l = READ_OBJECT_LIST::read_object_list(reinterpret_cast<const unsigned char *>(png.data()),
                                                            png.size(), "bench.png", test_window());
        // A failed load leaves l null, which the delete below accepts.
        if (!l || l->get_len() != 1) state.SkipWithError("import failed");
        delete l;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide);
}
BENCHMARK(BM_ImportPalettePng)->Unit(benchmark::kMillisecond);

void BM_LibpngAlone(benchmark::State &state) {
    // A private copy, because fmemopen takes a pointer to non-const memory.
    std::string png = picture();
    std::vector<unsigned char> pixels((size_t)kSide * kSide);
    std::vector<png_bytep> rows(kSide);
    // libpng fills rows through these pointers into one block, row 3 starting at byte 3072. The
    // palette picture takes one byte a pixel, so a row needs kSide bytes.
    for (int y = 0; y < kSide; y++) rows[(size_t)y] = pixels.data() + (size_t)y * kSide;
    for (auto _ : state) {
        FILE *f = fmemopen(&png[0], png.size(), "rb");
        png_structp p = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(p);
        // With no error handler given, libpng reports a failure by jumping back here, so this must
        // stand before the first read. The jump target belongs to p and is set anew each time
        // round.
        if (setjmp(png_jmpbuf(p))) {
            state.SkipWithError("libpng failed");
            png_destroy_read_struct(&p, &info, nullptr);
            fclose(f);
            break;
        }
        png_init_io(p, f);
        png_read_info(p, info);
        png_read_image(p, rows.data());
        png_read_end(p, nullptr);
        png_destroy_read_struct(&p, &info, nullptr);
        fclose(f);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide);
}
BENCHMARK(BM_LibpngAlone)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
