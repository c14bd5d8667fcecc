// The import of pictures: the filter table, import commands run without a
// shell, the converters pbmtovlm and ppmtovlm, the PNG reader and the "!!"
// records of its input macro.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "doc_util.h"
#include "import_util.h"
#include "objects/input_macro.h"
#include "objects/png_read.h"
#include "png_fixtures.h"
#include "raster/block.h"
#include "settings/db.h"
#include "support/run_program.h"
#include "support/tempdir.h"

namespace {

// Components are ints and not bytes, which leaves room for -1 as a mark for a pixel that could not
// be read.
struct RGB {
    int r, g, b;
    bool operator==(const RGB &o) const { return r == o.r && g == o.g && b == o.b; }
};

// gtest uses this to print colours when a comparison of pictures fails.
std::ostream &operator<<(std::ostream &os, const RGB &c) { return os << "(" << c.r << "," << c.g << "," << c.b << ")"; }

// A picture as colours, row after row.
struct Picture {
    // The pixel at x, y is px[y * w + x], and px holds w * h entries once a picture is filled.
    int w = 0, h = 0;
    std::vector<RGB> px;
};

// What a read gave: the picture and its sizes, or the log of the failure.
struct Imported {
    // An empty but valid document sets this and leaves ok false, which separates it from a read
    // that failed.
    bool read = false;  // the document was read (with or without a picture)
    bool ok = false;    // it held exactly one picture
    // Four texts in the order x, y, width, height, for instance 0.0, 0.0, 0.092500, 0.057500.
    std::vector<std::string> sizes;
    Picture pic;
    // Runs parallel to pic.px: entry i is the palette index whose colour is px[i].
    std::vector<int> index;  // the block's palette indexes
    int palette_count = 0;
    std::string log;
};

// Takes ownership of the list and deletes it, so everything a test needs is copied out first. A
// null list is a failed read: both flags stay false and only the log is filled.
Imported take(OBJECT_LIST *l, LogCapture &log) {
    Imported r;
    r.log = log.text();
    if (!l) return r;
    r.read = true;
    if (l->get_len() == 1) {
        // The cast is unchecked. It relies on the tests passing documents whose single object, if
        // there is one, is an imported image.
        IMPORTED_IMAGE *im = static_cast<IMPORTED_IMAGE *>(l->get(0));
        r.ok = true;
        r.sizes = im->size_texts;
        r.pic.w = blk_xlen(im->block);
        r.pic.h = blk_ylen(im->block);
        r.palette_count = im->palette->get_count();
        const unsigned char *p = blk_pixels(im->block);
        // Pixels are taken as one byte each with rows following each other directly, so a block
        // with padding between its rows would show up here as shifted colours.
        for (int i = 0; i < r.pic.w * r.pic.h; i++) {
            r.index.push_back(p[i]);
            r.pic.px.push_back({im->palette->get_red(p[i]), im->palette->get_green(p[i]), im->palette->get_blue(p[i])});
        }
    }
    delete l;
    return r;
}

// The capture is set up before the read starts, so messages from the import are kept even when no
// list comes back. The default window is fetched anew on each call.
Imported import_file(const std::string &path, DWIN *window = test_window()) {
    LogCapture log;
    OBJECT_LIST *l = READ_OBJECT_LIST::read_object_list(path.c_str(), window);
    // The read leaves its comment for the caller to free, and no test here looks at it.
    delete READ_OBJECT_LIST::get_comment();
    return take(l, log);
}

// The length goes along with the pointer because PNG data contains zero bytes, which would end a
// plain C string early.
Imported import_memory(const std::string &data, DWIN *window = test_window()) {
    LogCapture log;
    OBJECT_LIST *l = READ_OBJECT_LIST::read_object_list(reinterpret_cast<const unsigned char *>(data.data()),
                                                        data.size(), "memory.png", window);
    delete READ_OBJECT_LIST::get_comment();
    return take(l, log);
}

// A binary PPM of a picture, the source of the netpbm fixtures.
std::string ppm_of(const Picture &p) {
    // The header ends with a single newline and the samples follow at once, three bytes per pixel.
    // For 37 x 23 that is 13 bytes of header and 2553 of samples.
    std::string s = "P6\n" + std::to_string(p.w) + " " + std::to_string(p.h) + "\n255\n";
    for (const RGB &c : p.px) {
        // Each component has to lie in 0 to 255, as the cast keeps just the low byte.
        s += (char)c.r;
        s += (char)c.g;
        s += (char)c.b;
    }
    return s;
}

// 64 colours over an odd-sized picture, so that padded rows and
// reordered palettes show.
Picture pattern_picture(int w = 37, int h = 23) {
    Picture p;
    p.w = w;
    p.h = h;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            // At x 10, y 4 this gives 30 + 20 = 50, and so the colour 200, 105, 64. Red differs
            // for each k, so there are at most 64 colours, and a limit of 256 never changes a
            // pixel.
            int k = (x * 3 + y * 5) % 64;
            p.px.push_back({(k * 4) & 0xff, 255 - k * 3, (k % 8) * 32});
        }
    return p;
}

// The pixels of a palette fixture of png_fixtures.h.
Picture palette_fixture_picture(const PngSpec &s) {
    Picture p;
    p.w = s.width;
    p.h = s.height;
    for (int y = 0; y < s.height; y++)
        for (int x = 0; x < s.width; x++) {
            int j = s.sample(x, y, 0), r = 0, g = 0, b = 0;
            // An index past the palette keeps the zeros set above and is therefore expected to be
            // black, matching the short palette case.
            if (j < s.palette_entries) fixture_palette_colour(j, r, g, b);
            p.px.push_back({r, g, b});
        }
    return p;
}

// A netpbm picture's pixels as netpbm itself spells them (pnmtoplainpnm),
// an independent reference for what the import must give.
Picture plain_pnm(const std::string &path) {
    Picture p;
    // env finds the program on the PATH, and the file name is passed as an argument of its own, so
    // it needs no quoting.
    ProgramResult r = run_program({"/usr/bin/env", "pnmtoplainpnm", path});
    std::istringstream in(r.out);
    std::string magic;
    int maxval = 0;
    in >> magic >> p.w >> p.h >> maxval;
    // Samples are compared with 8-bit palette colours without scaling, so a maximum other than 255
    // would make the reference useless. A program that fails to run gives no magic and is reported
    // here with its error text.
    EXPECT_TRUE((magic == "P3" || magic == "P2") && maxval == 255) << path << ": " << r.err;
    for (int i = 0; i < p.w * p.h; i++) {
        // A read past the end of the output leaves these values untouched, so missing samples stay
        // -1 and cannot equal an imported pixel.
        RGB c{-1, -1, -1};
        if (magic == "P3")
            in >> c.r >> c.g >> c.b;
        else {
            in >> c.r;
            // P2 has one grey sample per pixel, while the import gives three equal components.
            c.g = c.b = c.r;
        }
        p.px.push_back(c);
    }
    return p;
}

// Prepares fixtures with a shell command run in the given directory. A nonzero status is already
// recorded as a test failure here; it is also returned so that the caller can leave out checks
// that need the missing file. For a pipeline it is the status of the last command.
int sh(const std::string &cmd, const std::string &cwd) {
    ProgramOptions o;
    o.cwd = cwd;
    ProgramResult r = run_program({"/bin/sh", "-c", cmd}, o);
    EXPECT_EQ(r.status, 0) << cmd << "\n" << r.err;
    return r.status;
}

class Import : public ::testing::Test {
  protected:
    // Runs once before the first test of the suite. The loaders, the import hooks and the launch
    // directory stay in place for all its tests, so a test that replaces one of them has to put it
    // back.
    static void SetUpTestSuite() {
        TEST_OBJECT::install();
        install_test_import();
        // launch_dir is a heap string owned by the global, so the old one is freed and the new one
        // comes from strdup.
        free(launch_dir);
        launch_dir = strdup(VELM_LAUNCH_DIR);
    }
    void SetUp() override {
        // Some tests change the height, so each begins again at 400. The expected sizes follow
        // from it: 37 pixels become 37 / 400 = 0.0925.
        test_picture_height() = 400;
        spill(dir.file("source.ppm"), ppm_of(pattern_picture()));
    }
    // Writes the data below the test's directory and returns the full path. Loops use the same
    // name again to replace the earlier contents.
    std::string file(const std::string &name, const std::string &data) {
        spill(dir.file(name), data);
        return dir.file(name);
    }
    // gtest builds a fixture object per test, so tests do not see each other's files.
    TempDir dir;
};

TEST(ImportFilters, ExtensionsSelectRowsWithoutRegardToCase) {
    // The row is a position in the filter table, and -1 means that no filter applies. The list
    // also covers the edges: only the last extension counts, a dot in a directory name is no
    // extension, and tif is not taken for tiff.
    struct Case {
        const char *path;
        int row;
    } cases[] = {
        {"a.vec", 0},      {"a.pbm", 1},     {"x/y.PGM", 2},        {"a.ppm", 3},       {"pic.gif", 4},
        {"pic.GIF", 4},    {"a.TiFf", 5},    {"a.tga", 6},          {"a.pcx", 7},       {"doc.ps", 8},
        {"a.bmp", 9},      {"a.png", 10},    {"a.Png", 10},         {"nodot", -1},      {"a.jpg", -1},
        {"a.gif.vlm", -1}, {"dir.gif/file", -1}, {"", -1},          {"a.tif", -1},
    };
    for (const Case &c : cases) EXPECT_EQ(get_filter_id(c.path), c.row) << c.path;
}

TEST(ImportFilters, StagesAreArgumentVectorsWithThePathAsOneArgument) {
    using V = std::vector<std::vector<std::string>>;
    // The third argument is the height of the picture area, which appears as text after -height in
    // the final converter. The blank and the semicolon stay inside one argument.
    EXPECT_EQ(filter_stages(get_filter_id("a b;c.tiff"), "a b;c.tiff", 400),
              (V{{"tifftopnm", "a b;c.tiff"}, {"ppmquant", "256"}, {"ppmtovlm", "-height", "400"}}));
    // With -stdout the pages go down the pipe to the next stage and not into a file.
    EXPECT_EQ(filter_stages(get_filter_id("x.ps"), "x.ps", 7),
              (V{{"pstopnm", "-stdout", "x.ps"}, {"ppmtovlm", "-height", "7"}}));
    // A name that begins with a dash gets ./ in front, or the converter would take it for an
    // option.
    EXPECT_EQ(filter_stages(get_filter_id("-rf.pbm"), "-rf.pbm", 9), (V{{"pbmtovlm", "-height", "9", "./-rf.pbm"}}));
    // The text is passed on unchanged, since no shell is there to expand it.
    EXPECT_EQ(filter_stages(get_filter_id("$(x).gif"), "$(x).gif", 1),
              (V{{"giftopnm", "$(x).gif"}, {"ppmtovlm", "-height", "1"}}));
    // These two rows match a filter but need no outside program, so their list of stages is empty,
    // which is different from the -1 of an unknown extension.
    EXPECT_TRUE(filter_stages(get_filter_id("a.png"), "a.png", 1).empty());
    EXPECT_TRUE(filter_stages(get_filter_id("a.vec"), "a.vec", 1).empty());
}

// Every converted format gives the source's exact pixels (PostScript is
// rendered again, so only its colours are checked).
TEST_F(Import, NetpbmFormatsGiveTheirPixels) {
    Picture src = pattern_picture();
    struct Case {
        const char *name;
        // The command runs in the test's directory, where SetUp has put source.ppm.
        const char *make;
    } cases[] = {
        {"p.gif", "ppmtogif source.ppm > p.gif"},
        {"p.tiff", "pnmtotiff source.ppm > p.tiff"},
        {"p.bmp", "ppmtobmp source.ppm > p.bmp"},
        {"p.pcx", "ppmtopcx source.ppm > p.pcx"},
        {"p.tga", "pamtotga source.ppm > p.tga"},
        {"p.ppm", "cp source.ppm p.ppm"},
        {"p.pgm", "ppmtopgm source.ppm > p.pgm"},
        {"P.GIF", "ppmtogif source.ppm > P.GIF"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The failed preparation has been reported by sh, so the remaining formats are still
        // tried.
        if (sh(std::string(c.make) + " 2>/dev/null", dir.path())) continue;
        Imported im = import_file(dir.file(c.name));
        ASSERT_TRUE(im.ok) << im.log;
        ASSERT_EQ(im.pic.w, 37);
        ASSERT_EQ(im.pic.h, 23);
        // Both sizes are divided by the height of 400: 37 / 400 = 0.0925 and 23 / 400 = 0.0575.
        EXPECT_EQ(im.sizes, (std::vector<std::string>{"0.0", "0.0", "0.092500", "0.057500"}));
        if (std::string(c.name) == "p.pgm") {
            // Turning colours into grey changes the pixels, so the file that ppmtopgm wrote is the
            // reference here and the source is not.
            EXPECT_EQ(im.pic.px, plain_pnm(dir.file("p.pgm")).px);  // ppmtopgm's luminance
        } else {
            // The source has no more than 64 colours, so the limit of 256 in the TIFF stages costs
            // nothing and equality can be exact.
            EXPECT_EQ(im.pic.px, src.px);
        }
    }
}

TEST_F(Import, PostScriptIsRenderedWithItsColours) {
    Picture red;
    red.w = 8;
    red.h = 8;
    red.px.assign(64, RGB{255, 0, 0});
    spill(dir.file("red.ppm"), ppm_of(red));
    // -noturn keeps pnmtops from rotating the picture on the page.
    if (sh("pnmtops -noturn red.ppm > red.ps 2>/dev/null", dir.path())) return;
    Imported im = import_file(dir.file("red.ps"));
    ASSERT_TRUE(im.ok) << im.log;
    EXPECT_GT(im.pic.w, 0);
    EXPECT_GT(im.pic.h, 0);
    // The size of the rendered page and any margins around the picture are left open. One pixel of
    // pure red proves that colour came through.
    EXPECT_NE(std::find(im.pic.px.begin(), im.pic.px.end(), (RGB{255, 0, 0})), im.pic.px.end());
    // pstopnm without -stdout would have left its output beside the input.
    EXPECT_NE(access(dir.file("red001.ppm").c_str(), F_OK), 0);
}

TEST_F(Import, PbmGivesWhiteAndBlack) {
    // In a P1 bitmap 1 is black and 0 is white, so the first row 1 0 0 0 1 has to come back as B W
    // W W B.
    std::string pbm = "P1\n5 3\n1 0 0 0 1\n0 1 0 1 0\n0 0 1 0 0\n";
    Imported im = import_file(file("b.pbm", pbm));
    ASSERT_TRUE(im.ok) << im.log;
    const RGB W{255, 255, 255}, B{0, 0, 0};
    EXPECT_EQ(im.pic.px, (std::vector<RGB>{B, W, W, W, B, W, B, W, B, W, W, W, B, W, W}));
    // 5 / 400 gives the width and 3 / 400 the height, at positions 2 and 3 of the sizes.
    EXPECT_EQ(im.sizes[2], "0.012500");
    EXPECT_EQ(im.sizes[3], "0.007500");
}

// The converters write what a PNG picture of the same pixels gives.
TEST_F(Import, ConverterRecordMatchesThePngImport) {
    // The ramp is 100 pixels wide and 50 high. Its 100 columns allow at most 100 colours, so
    // neither path has to reduce them and both can be compared exactly.
    if (sh("pgmramp -lr 100 50 | pgmtoppm red > ramp.ppm && pnmtopng ramp.ppm > ramp.png 2>/dev/null", dir.path()))
        return;
    Imported png = import_file(dir.file("ramp.png"));
    Imported ppm = import_file(dir.file("ramp.ppm"));
    ASSERT_TRUE(png.ok) << png.log;
    ASSERT_TRUE(ppm.ok) << ppm.log;
    EXPECT_EQ(png.sizes, (std::vector<std::string>{"0.0", "0.0", "0.250000", "0.125000"}));
    EXPECT_EQ(ppm.sizes, png.sizes);
    EXPECT_EQ(ppm.pic.px, png.pic.px);
    // The ramp goes from black to full red along each row.
    EXPECT_EQ(png.pic.px[0], (RGB{0, 0, 0}));
    // Entry 99 is the last pixel of the first row, as each row has 100.
    EXPECT_EQ(png.pic.px[99], (RGB{255, 0, 0}));
}

TEST_F(Import, ConverterCutsColoursTo256) {
    Picture many;
    many.w = 40;
    many.h = 25;
    // x sets red and y sets green, so all 1000 pixels have different colours, far more than a
    // palette of 256 can hold. The largest values are 234 and 240, so no component leaves the byte
    // range.
    for (int y = 0; y < 25; y++)
        for (int x = 0; x < 40; x++) many.px.push_back({x * 6, y * 10, (x * y) % 256});
    Imported im = import_file(file("many.ppm", ppm_of(many)));
    ASSERT_TRUE(im.ok) << im.log;
    EXPECT_LE(im.palette_count, 256);
    // The lower bound catches a reduction that throws away far more colours than the limit asks
    // for.
    EXPECT_GE(im.palette_count, 200);
    int worst = 0;
    for (size_t i = 0; i < many.px.size(); i++) {
        // Keeps the largest difference found in any single component of any pixel, which is a
        // stricter measure than an average.
        worst = std::max({worst, std::abs(im.pic.px[i].r - many.px[i].r), std::abs(im.pic.px[i].g - many.px[i].g),
                          std::abs(im.pic.px[i].b - many.px[i].b)});
        // An index at or past the count would have no colour of its own in the palette.
        ASSERT_LT(im.index[i], im.palette_count);
    }
    EXPECT_LE(worst, 40);
}

// File names reach the converters as one argument, and nothing in them
// acts as shell syntax.
TEST_F(Import, AwkwardNamesArriveAsOneArgument) {
    if (sh("ppmtogif source.ppm > plain.gif 2>/dev/null", dir.path())) return;
    // The names hold blanks, quotes, a separator, command substitutions, a leading dash and a line
    // break, each of which would change the meaning of a shell command line.
    const char *names[] = {"with blank.gif", "it's.gif", "semi;colon.gif", "$(touch pwned).gif", "-leading.gif",
                           "`touch pwned2`.gif", "quote\"d.gif", "new\nline.gif"};
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    // The import gets bare names relative to this directory. With a directory in front,
    // -leading.gif would no longer begin with a dash and its case would test nothing.
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    for (const char *n : names) {
        SCOPED_TRACE(n);
        // A hard link gives the same picture a new name without passing that name through a shell.
        ASSERT_EQ(link("plain.gif", n), 0);
        Imported im = import_file(n);
        EXPECT_TRUE(im.ok) << im.log;
        EXPECT_EQ(im.pic.px, pattern_picture().px);
    }
    // Had a name been run as a command, touch would have made these files in the current
    // directory. They are looked for before the directory is changed back.
    EXPECT_NE(access("pwned", F_OK), 0);
    EXPECT_NE(access("pwned2", F_OK), 0);
    ASSERT_EQ(chdir(cwd), 0);
}

TEST_F(Import, PathsLongerThan1024BytesAreImported) {
    std::string d = dir.path();
    for (int i = 0; i < 6; i++) {
        // Six levels of 201 characters make 1206, and /long.gif adds 9 more. Each single name
        // stays at 200, because file systems commonly allow no more than 255 bytes per name.
        d += "/" + std::string(200, (char)('a' + i));
        ASSERT_EQ(mkdir(d.c_str(), 0700), 0);
    }
    std::string path = d + "/long.gif";
    ASSERT_GT(path.size(), 1200u);
    // The quotes are for the shell that makes the fixture; the import below gets the path
    // directly.
    if (sh("ppmtogif source.ppm > '" + path + "' 2>/dev/null", dir.path())) return;
    Imported im = import_file(path);
    ASSERT_TRUE(im.ok) << im.log;
    EXPECT_EQ(im.pic.px, pattern_picture().px);
}

// A command that fails fails the read, naming the command, whatever it
// wrote before; refused imports say why.
TEST_F(Import, FailingOrRefusedImportsFailTheRead) {
    std::string not_gif = file("bad.gif", "this is no GIF picture\n");
    Imported im = import_file(not_gif);
    EXPECT_FALSE(im.ok);
    EXPECT_NE(im.log.find("import command 'giftopnm"), std::string::npos) << im.log;
    // The log has to name both the whole command and the stage that failed, so that a reader can
    // tell which program of a pipeline gave up.
    EXPECT_NE(im.log.find("'giftopnm' exited with status"), std::string::npos) << im.log;
    // The converter's own message is in the log too.
    EXPECT_NE(im.log.find("giftopnm:"), std::string::npos) << im.log;

    // A truncated picture: the converter writes part of a document.
    if (sh("ppmtogif source.ppm | head -c 200 > cut.gif", dir.path()) == 0) {
        im = import_file(dir.file("cut.gif"));
        EXPECT_FALSE(im.ok);
        EXPECT_NE(im.log.find("failed"), std::string::npos) << im.log;
    }

    spill(dir.file("ok.ppm"), ppm_of(pattern_picture()));
    // The converters need the height of a drawing window for their sizes, so a null window has to
    // be refused even though the file itself is good.
    im = import_file(dir.file("ok.ppm"), nullptr);
    EXPECT_FALSE(im.ok);
    EXPECT_NE(im.log.find("without a drawing window"), std::string::npos) << im.log;

    // Sizes are pixels divided by this height, so zero leaves no value to compute and must be
    // refused.
    test_picture_height() = 0;
    im = import_file(dir.file("ok.ppm"));
    EXPECT_FALSE(im.ok);
    EXPECT_NE(im.log.find("picture area 0 pixels high"), std::string::npos) << im.log;
    // Without this the imports below would be refused for their height and never reach the failure
    // they are meant to show.
    test_picture_height() = 400;

    im = import_file(dir.file("missing.gif"));
    EXPECT_FALSE(im.ok);
    EXPECT_NE(im.log.find("giftopnm"), std::string::npos) << im.log;

    // The converter is not in the launch directory.
    char *saved = launch_dir;
    launch_dir = strdup(dir.path().c_str());
    im = import_file(dir.file("ok.ppm"));
    free(launch_dir);
    launch_dir = saved;
    EXPECT_FALSE(im.ok);
    EXPECT_NE(im.log.find("could not run"), std::string::npos) << im.log;
}

// The status of a converter decides even when it wrote a whole document.
TEST_F(Import, ConverterStatusDecidesOverItsOutput) {
    TempDir tools;
    std::string fake = tools.file("ppmtovlm");
    // The script reads its input to the end and writes the same complete document of one pixel
    // each time. Only FAKE_STATUS changes how it exits, so a different result can come from the
    // status alone.
    spill(fake,
          "#!/bin/sh\n"
          "cat > /dev/null\n"
          "printf '!VELM 2.4 export\\n[import_image 0.0 0.0 1.0 1.0 [image_property 0 0 0] [!1 1 1\\n00\\n] "
          "[user_palette 1 FFFFFF]]\\n'\n"
          "exit ${FAKE_STATUS:-0}\n");
    // The script needs its execute permission, or the failure would be one of starting the
    // program.
    ASSERT_EQ(chmod(fake.c_str(), 0700), 0);
    std::string ppm = file("p.ppm", ppm_of(pattern_picture()));
    char *saved = launch_dir;
    launch_dir = strdup(tools.path().c_str());
    // The converter inherits the environment, so its status can be set without touching the
    // arguments it is given.
    setenv("FAKE_STATUS", "0", 1);
    Imported good = import_file(ppm);
    setenv("FAKE_STATUS", "3", 1);
    Imported bad = import_file(ppm);
    unsetenv("FAKE_STATUS");
    free(launch_dir);
    // The globals and the environment are restored before the checks, so a failed check leaves
    // nothing changed for the next test.
    launch_dir = saved;
    EXPECT_TRUE(good.ok) << good.log;
    // This pixel is from the script and not from p.ppm, which proves that the replaced directory
    // was used.
    EXPECT_EQ(good.pic.px, (std::vector<RGB>{{255, 255, 255}}));
    EXPECT_FALSE(bad.ok);
    EXPECT_NE(bad.log.find("failed: 'ppmtovlm' exited with status 3"), std::string::npos) << bad.log;
}

// Every import leaves no descriptor open and no child unwaited.
TEST_F(Import, CommandsLeaveNothingBehind) {
    // Asking for the flags of a closed descriptor fails with -1, so each success among the first
    // 1024 numbers is an open one.
    auto open_fds = [] {
        int n = 0;
        for (int fd = 0; fd < 1024; fd++)
            if (fcntl(fd, F_GETFD) != -1) n++;
        return n;
    };
    std::string ppm = file("p.ppm", ppm_of(pattern_picture()));
    std::string bad = file("bad.gif", "no picture");
    int before = open_fds();
    // Good and failing imports take turns, because an early exit from a failed pipeline is where a
    // descriptor or child is easily forgotten. Several rounds make even a small leak add up.
    for (int i = 0; i < 4; i++) {
        EXPECT_TRUE(import_file(ppm).ok);
        EXPECT_FALSE(import_file(bad).ok);
    }
    EXPECT_EQ(open_fds(), before);
    errno = 0;
    // With no children at all, waitpid gives -1 and ECHILD. An unwaited child that has ended would
    // give its process id, and one still running would give 0.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(Import, PathsWithoutAFilterAreReadDirectly) {
    // The document has a header and no objects, so it is read successfully and yet holds no
    // picture.
    Imported im = import_file(file("nodot", "!VELM 2.4 export\n"));
    EXPECT_TRUE(im.read) << im.log;
    EXPECT_FALSE(im.ok);
    // jpg has no row in the filter table, so the bytes are taken for a document and fail at the
    // first line.
    std::string junk = file("junk.jpg", "JFIF junk");
    im = import_file(junk);
    EXPECT_FALSE(im.ok);
    EXPECT_NE(im.log.find("invalid VELM data file type at line 1 of file " + junk + "\n"), std::string::npos)
        << im.log;
}

// ---------------------------------------------------------------- PNG

PngSpec palette_spec(int w, int h, int entries = 256) {
    PngSpec s;
    s.width = w;
    s.height = h;
    s.palette_entries = entries;
    // The mask keeps indexes in 0 to 255; x 10, y 4 gives 110 + 28 = 138. They do not depend on
    // the number of entries, so a smaller palette leaves many pixels pointing past its end.
    s.sample = [](int x, int y, int) { return (x * 11 + y * 7) & 0xff; };
    return s;
}

TEST_F(Import, PalettePngsGiveTheirPixels) {
    struct Case {
        const char *name;
        PngSpec spec;
    } cases[] = {
        {"plain", palette_spec(37, 23)},
        {"one pixel", palette_spec(1, 1)},
        {"one row", palette_spec(300, 1)},
        {"interlaced", [] {
             // Adam7 delivers the pixels in seven passes, so this case shows whether the rows are
             // put together correctly.
             PngSpec s = palette_spec(37, 23);
             s.interlace = PNG_INTERLACE_ADAM7;
             return s;
         }()},
        // Indexes past the palette's entries show black.
        {"short palette", palette_spec(20, 10, 5)},
    };
    // libpng writes no index past the palette: the short palette is put in
    // afterwards.
    auto with_short_palette = [](const PngSpec &spec) {
        PngSpec full = spec;
        // With all 256 entries present, libpng accepts each index when the file is written.
        full.palette_entries = 256;
        std::string png = make_png(full);
        // This is the start of the whole chunk, at its length field, which the arithmetic below
        // relies on.
        size_t at = png_chunk_offset(png, "PLTE");
        std::string plte;
        for (int j = 0; j < spec.palette_entries; j++) {
            int r, g, b;
            fixture_palette_colour(j, r, g, b);
            plte += (char)r;
            plte += (char)g;
            plte += (char)b;
        }
        // A chunk is its data plus 12 bytes for length, type and CRC. The old palette has 256 * 3
        // = 768 bytes of data, so 780 bytes are skipped. png_chunk builds the replacement, which
        // for 5 entries holds 15 bytes of data.
        return png.substr(0, at) + png_chunk("PLTE", plte) + png.substr(at + 12 + 768);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string png = c.spec.palette_entries < 256 ? with_short_palette(c.spec) : make_png(c.spec);
        Imported im = import_file(file("p.png", png));
        ASSERT_TRUE(im.ok) << im.log;
        EXPECT_EQ(im.pic.w, c.spec.width);
        EXPECT_EQ(im.pic.h, c.spec.height);
        EXPECT_EQ(im.pic.px, palette_fixture_picture(c.spec).px);
        // The count stays that of the file, 5 for the short palette, even though pixels use higher
        // indexes.
        EXPECT_EQ(im.palette_count, c.spec.palette_entries);
        // Indexes have to arrive unchanged. Comparing colours alone would not notice a reordered
        // palette.
        for (int i = 0; i < c.spec.width * c.spec.height; i++)
            ASSERT_EQ(im.index[(size_t)i], c.spec.sample(i % c.spec.width, i / c.spec.width, 0));
        // The same picture from memory.
        Imported mem = import_memory(png);
        ASSERT_TRUE(mem.ok) << mem.log;
        EXPECT_EQ(mem.pic.px, im.pic.px);
        EXPECT_EQ(mem.sizes, im.sizes);
    }
}

TEST_F(Import, PngSizesAreFractionsOfThePictureAreaHeight) {
    // Width and height are both divided by the height of the area, which keeps the proportions:
    // 1000 pixels in an area 10 high give 100. Two thirds shows that the sixth decimal is rounded,
    // not cut.
    struct Case {
        int w, h, area;
        const char *ws, *hs;
    } cases[] = {
        {100, 50, 400, "0.250000", "0.125000"},
        {3, 3, 3, "1.000000", "1.000000"},
        {1, 2, 3, "0.333333", "0.666667"},
        {1000, 1, 10, "100.000000", "0.100000"},
    };
    for (const Case &c : cases) {
        // The height is read at import time, so it has to be set before each one.
        test_picture_height() = c.area;
        Imported im = import_memory(make_png(palette_spec(c.w, c.h)));
        ASSERT_TRUE(im.ok) << im.log;
        EXPECT_EQ(im.sizes, (std::vector<std::string>{"0.0", "0.0", c.ws, c.hs}));
    }
}

TEST_F(Import, NetpbmPngsAreReadOrRefusedByProfile) {
    if (sh("pgmramp -lr 100 50 | pgmtoppm blue > ramp.ppm && pnmtopng ramp.ppm > ramp.png 2>/dev/null && "
           "pnmtopng -interlace ramp.ppm > inter.png 2>/dev/null && "
           "pnmtopng -transparent =black ramp.ppm > trans.png 2>/dev/null",
           dir.path()))
        return;
    Imported plain = import_file(dir.file("ramp.png"));
    ASSERT_TRUE(plain.ok) << plain.log;
    EXPECT_EQ(plain.sizes[2], "0.250000");
    EXPECT_EQ(plain.sizes[3], "0.125000");
    EXPECT_EQ(plain.pic.px, plain_pnm(dir.file("ramp.ppm")).px);
    Imported inter = import_file(dir.file("inter.png"));
    ASSERT_TRUE(inter.ok) << inter.log;
    // Interlacing changes only the order of the stored pixels, so the result must be the same as
    // for the plain file.
    EXPECT_EQ(inter.pic.px, plain.pic.px);
    // Making black transparent adds a tRNS chunk. Its pixels could be read, but the profile
    // excludes it, and the log has to say which property was found.
    Imported trans = import_file(dir.file("trans.png"));
    EXPECT_FALSE(trans.ok);
    EXPECT_NE(trans.log.find("invalid PNG file profile\n"), std::string::npos) << trans.log;
    EXPECT_NE(trans.log.find("\tPNG_INFO_tRNS     : YES\n"), std::string::npos) << trans.log;
}

TEST_F(Import, PngsOfOtherProfilesAreRefused) {
    // Builds a small picture of the given depth and colour type. The optional function runs last,
    // so it can switch on one more chunk in an otherwise acceptable picture; left out, it is empty
    // and skipped.
    auto spec = [](int depth, int type, std::function<void(PngSpec &)> more = nullptr) {
        PngSpec s;
        s.width = 9;
        s.height = 5;
        s.bit_depth = depth;
        s.colour_type = type;
        // A palette gets as many entries as its depth can address: 2 for 1 bit, 4 for 2 bits, 16
        // for 4 bits and 256 for 8 bits. Other colour types have none.
        s.palette_entries = type == PNG_COLOR_TYPE_PALETTE ? 1 << (depth < 8 ? depth : 8) : 0;
        // The mask keeps samples within the depth: for 4 bits, x 8 and y 4 give 12, and nothing
        // goes above 15.
        s.sample = [depth](int x, int y, int c) { return (x + y + c) & ((1 << depth) - 1); };
        if (more) more(s);
        return s;
    };
    struct Case {
        const char *name;
        PngSpec spec;
        // Lines the log must contain for the case. They follow from the picture, as with 16 bits
        // in 3 channels giving a pixel depth of 48.
        std::vector<std::string> lines;
    } cases[] = {
        {"16-bit RGB", spec(16, PNG_COLOR_TYPE_RGB), {"\tbit_depth         = 16\n", "\tcolor_type        = 2\n", "\tchannels          = 3\n", "\tpixel_depth       = 48\n"}},
        {"RGB", spec(8, PNG_COLOR_TYPE_RGB), {"\tcolor_type        = 2\n", "\tPNG_INFO_PLTE     : NO\n"}},
        {"grey", spec(8, PNG_COLOR_TYPE_GRAY), {"\tcolor_type        = 0\n", "\tchannels          = 1\n"}},
        {"16-bit grey", spec(16, PNG_COLOR_TYPE_GRAY), {"\tbit_depth         = 16\n"}},
        {"grey and alpha", spec(8, PNG_COLOR_TYPE_GRAY_ALPHA), {"\tcolor_type        = 4\n", "\tchannels          = 2\n"}},
        {"1-bit palette", spec(1, PNG_COLOR_TYPE_PALETTE), {"\tbit_depth         = 1\n", "\tPNG_INFO_PLTE     : YES\n", "\tpixel_depth       = 1\n"}},
        {"2-bit palette", spec(2, PNG_COLOR_TYPE_PALETTE), {"\tbit_depth         = 2\n"}},
        {"4-bit palette", spec(4, PNG_COLOR_TYPE_PALETTE), {"\tbit_depth         = 4\n", "\tcolor_type        = 3\n"}},
        {"transparency", spec(8, PNG_COLOR_TYPE_PALETTE, [](PngSpec &s) { s.transparency = true; }), {"\tPNG_INFO_tRNS     : YES\n", "\tPNG_INFO_cHRM     : NO\n"}},
        {"chromaticity", spec(8, PNG_COLOR_TYPE_PALETTE, [](PngSpec &s) { s.chromaticity = true; }), {"\tPNG_INFO_cHRM     : YES\n", "\tPNG_INFO_tRNS     : NO\n"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Imported im = import_memory(make_png(c.spec));
        EXPECT_FALSE(im.ok);
        EXPECT_NE(im.log.find("invalid PNG file profile\n"), std::string::npos) << im.log;
        // The dump is searched line by line and not compared whole, so a case names only the
        // properties that matter to it.
        for (const std::string &l : c.lines) EXPECT_NE(im.log.find(l), std::string::npos) << l << im.log;
    }
}

// Damaged files fail their read, and pictures too large for an image
// block are refused before anything is allocated for them.
TEST_F(Import, DamagedOrHugePngsFail) {
    std::string good = make_png(palette_spec(37, 23));
    size_t idat = png_chunk_offset(good, "IDAT"), plte = png_chunk_offset(good, "PLTE");
    ASSERT_NE(idat, std::string::npos);
    // Works on a copy and toggles one bit of it. The stored CRC is left alone and so no longer
    // fits its chunk.
    auto flipped = [&](size_t at) {
        std::string s = good;
        s[at] = (char)(s[at] ^ 0x40);
        return s;
    };
    // Offsets count from the file or chunk start. The signature takes 8 bytes and length and type
    // another 8, so 8 + 8 + 2 hits the third byte of the width. An IEND chunk has no data, so
    // leaving off 12 bytes removes it exactly. Among the sizes, 70000 is too long for one side,
    // 65535 x 65535 has too many pixels in all, and 8192 x 8193 is one row more than 8192 x 8192.
    struct Case {
        const char *name;
        std::string data;
        const char *message;
    } cases[] = {
        {"signature only", good.substr(0, 8), "error caught\n"},
        {"cut in IHDR", good.substr(0, 20), "error caught\n"},
        {"cut in PLTE", good.substr(0, plte + 30), "error caught\n"},
        {"cut in IDAT", good.substr(0, idat + 20), "error caught\n"},
        {"no IEND", good.substr(0, good.size() - 12), "error caught\n"},
        {"IHDR CRC", flipped(8 + 8 + 2), "error caught\n"},
        {"PLTE CRC", flipped(plte + 8 + 4), "error caught\n"},
        {"IDAT CRC", flipped(idat + 8 + 3), "error caught\n"},
        {"70000 x 1", png_claiming_size(70000, 1), "of 70000 x 1 pixels is too large"},
        {"1 x 70000", png_claiming_size(1, 70000), "of 1 x 70000 pixels is too large"},
        {"65535 x 65535", png_claiming_size(65535, 65535), "of 65535 x 65535 pixels is too large"},
        {"8192 x 8193", png_claiming_size(8192, 8193), "of 8192 x 8193 pixels is too large"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case goes through memory and through a file, since the two ways in have to end in
        // the same refusal.
        Imported mem = import_memory(c.data);
        EXPECT_FALSE(mem.ok);
        EXPECT_NE(mem.log.find(c.message), std::string::npos) << mem.log;
        Imported f = import_file(file("damaged.png", c.data));
        EXPECT_FALSE(f.ok);
        EXPECT_NE(f.log.find(c.message), std::string::npos) << f.log;
    }
    // The largest picture a block holds reads as far as its data goes.
    Imported edge = import_memory(png_claiming_size(65535, 1));
    EXPECT_FALSE(edge.ok);
    // The read still fails for lack of data, so it is the absent message that shows the size
    // itself was accepted.
    EXPECT_EQ(edge.log.find("too large"), std::string::npos) << edge.log;
}

TEST_F(Import, PngNeedsAWindowWithAPictureArea) {
    std::string png = make_png(palette_spec(4, 4));
    // The PNG reader computes its sizes from the window just as the converters do, so it refuses
    // the same two conditions with the same messages.
    Imported im = import_memory(png, nullptr);
    EXPECT_FALSE(im.ok);
    EXPECT_NE(im.log.find("without a drawing window"), std::string::npos) << im.log;
    test_picture_height() = 0;
    im = import_file(file("p.png", png));
    EXPECT_FALSE(im.ok);
    EXPECT_NE(im.log.find("picture area 0 pixels high"), std::string::npos) << im.log;
}

TEST_F(Import, LibraryVersionMismatchFailsTheImport) {
    const char *(*saved)() = PNG_READ::runtime_version;
    // The library version is asked for through a replaceable function pointer. A lambda without
    // captures converts to one, so the mismatch can be staged without another library.
    PNG_READ::runtime_version = [] { return "1.2.3"; };
    Imported im = import_memory(make_png(palette_spec(4, 4)));
    // Put back straight after the import, so that the last check, a normal import, sees the real
    // version again.
    PNG_READ::runtime_version = saved;
    EXPECT_FALSE(im.ok);
    EXPECT_NE(im.log.find("versions are different between png.h and png.c\n"), std::string::npos) << im.log;
    EXPECT_NE(im.log.find(std::string("  png.h version: ") + PNG_LIBPNG_VER_STRING + "\n"), std::string::npos);
    EXPECT_NE(im.log.find("  png.c version: 1.2.3\n\n"), std::string::npos) << im.log;
    EXPECT_TRUE(import_memory(make_png(palette_spec(4, 4))).ok);
}

TEST_F(Import, PngReaderParameters) {
    std::string png = make_png(palette_spec(100, 50));
    // The stream reads from the string's own buffer, so the string has to stay unchanged and alive
    // until fclose.
    FILE *f = fmemopen(&png[0], png.size(), "rb");
    LogCapture log;
    PNG_READ r("p.png", f, test_window());
    // The file is closed before any parameter is asked for, which shows that the constructor has
    // read all it needs.
    fclose(f);
    ASSERT_EQ(r.get_error_code(), 0) << log.text();
    // Each number after !! is the id used in the calls below: 1 and 2 are the width and height
    // texts, 3 the pixels and 4 the palette.
    EXPECT_STREQ(PNG_READ::get_macro_def(),
                 "[import_image 0.0 0.0 [!! 1] [!! 2]\n\t[image_property 0 0 0]\n\t[!! 3]  [!! 4]\n]");
    EXPECT_STREQ(r.get_param_type(1), "str");
    EXPECT_STREQ(r.get_param_type(2), "str");
    EXPECT_STREQ(r.get_param_type(3), "!1");
    EXPECT_STREQ(r.get_param_type(4), "user_palette");
    // 100 / 400 and, for the next one, 50 / 400.
    EXPECT_STREQ(static_cast<char *>(r.get_param(1)), "0.250000");
    EXPECT_STREQ(static_cast<char *>(r.get_param(2)), "0.125000");
    // An empty log up to here means that the messages found below come from the two invalid
    // requests.
    EXPECT_EQ(log.text(), "");
    // Valid ids run from 1 to 4. A wrong one gives a text describing the error and not null, so a
    // caller has to look at the error code, which becomes -1.
    EXPECT_STREQ(r.get_param_type(5), "PNG_READ::get_param_type : invalid arg_id");
    EXPECT_NE(log.text().find("invalid request for arg 5\n"), std::string::npos);
    EXPECT_EQ(r.get_error_code(), -1);
    EXPECT_EQ(r.get_param(0), nullptr);
    EXPECT_NE(log.text().find("invalid request for arg 0\n"), std::string::npos);
}

TEST_F(Import, PngPictureIsHandedOverOnce) {
    std::string png = make_png(palette_spec(4, 4));
    FILE *f = fmemopen(&png[0], png.size(), "rb");
    PNG_READ r("p.png", f, test_window());
    fclose(f);
    // The caller now owns both parts and releases them differently: the block with free, the
    // palette with delete.
    SCRN_BLK *b = r.get_image();
    SCREEN_PALETTE *p = r.get_palette();
    ASSERT_NE(b, nullptr);
    ASSERT_NE(p, nullptr);
    free(b);
    delete p;
    // Having given its block away, the reader has nothing left to return, and a second request
    // ends the process with status 1. The check runs in a child process, so r can still be used
    // for the next one.
    EXPECT_EXIT(r.get_image(), ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(r.get_palette(), ::testing::ExitedWithCode(1), "");
}

// ---------------------------------------------------------------- "!!" and input macros

TEST_F(Import, MacroParametersAreRefusedOutsideAMacro) {
    // A parameter stands once inside a record, once as a record by itself, and once in the text of
    // the PNG macro. The last shows that even this text is refused when it comes from a plain
    // document.
    const char *docs[] = {
        "!VELM 2.4 export\n[line 1 2 3 4 [!! 1]]\n",
        "!VELM 2.4 export\n[!! 3]\n",
        "!VELM 2.4 export\n[import_image 0.0 0.0 [!! 1] [!! 2] [image_property 0 0 0] [!! 3] [!! 4]]\n",
    };
    for (const char *d : docs) {
        LogCapture log;
        OBJECT_LIST *l = READ_OBJECT_LIST::read_object_list(reinterpret_cast<const unsigned char *>(d), strlen(d),
                                                            "plain.vlm", test_window());
        EXPECT_EQ(l, nullptr) << d;
        // Deleting null does nothing; the call matters only if a document was accepted by mistake.
        delete l;
        EXPECT_NE(log.text().find("'!!' outside an input macro"), std::string::npos) << log.text();
    }
}

// Deriving from TASK lets its methods be cast to the function types that the macro calls on its
// supplier.
class MACRO_SUPPLIER : public TASK {
  public:
    // The type for 2 is one that no loader knows, which shows that the macro passes types on
    // without judging them.
    const char *type(int n) { return n == 1 ? "str" : n == 2 ? "bogus" : nullptr; }
    void *value(int n) { return n == 1 ? const_cast<char *>("hello") : nullptr; }
};

TEST(InputMacro, GivesItsTextAndAsksItsSupplier) {
    MACRO_SUPPLIER s;
    INPUT_MACRO m("[a]", macro_param_type_func(&MACRO_SUPPLIER::type), macro_param_func(&MACRO_SUPPLIER::value), &s);
    std::string got;
    // Characters come one at a time until a negative value marks the end.
    for (int c; (c = m.get_ch()) >= 0;) got += (char)c;
    EXPECT_EQ(got, "[a]");
    // The end is lasting: asking again gives -1 once more, and the error code stays 0 because
    // running out of text is no error.
    EXPECT_EQ(m.get_ch(), -1);
    EXPECT_EQ(m.get_error_code(), 0);
    EXPECT_STREQ(m.get_param_type(1), "str");
    EXPECT_STREQ(static_cast<char *>(m.get_param(1)), "hello");
    EXPECT_STREQ(m.get_param_type(2), "bogus");
    // With neither text nor supplier the macro ends at once and answers a request for a type with
    // null.
    INPUT_MACRO none(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(none.get_ch(), -1);
    EXPECT_EQ(none.get_param_type(1), nullptr);
}

// Loaders of a read without a window see a frame of scale 1 at origin 0.
TEST(WindowlessRead, LendsAUnitFrame) {
    // This test does not use the Import fixture, so it has to install the loaders itself to run on
    // its own.
    TEST_OBJECT::install();
    const char *d = "!VELM 2.4 export\n[line 1 2 3 4 'x']\n";
    OBJECT_LIST *l =
        READ_OBJECT_LIST::read_object_list(reinterpret_cast<const unsigned char *>(d), strlen(d), "t", nullptr);
    ASSERT_NE(l, nullptr);
    DDEV *f = l->get(0)->get_ddev();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->scale, 1);
    EXPECT_EQ(f->x_origin, 0);
    EXPECT_EQ(f->y_origin, 0);
    // The frame has no window behind it, so code that draws or measures must not count on one.
    EXPECT_EQ(f->dwin, nullptr);
    // The list goes last, because the object that gave the frame belongs to it.
    delete l;
}

}  // namespace
