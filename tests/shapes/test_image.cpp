// The image: big-pixel boundaries and the grid at several zooms, sizes from
// empty to the largest a block can have, frames past the screen-picture
// budget drawn from the source with the same pixels, changed pixels, and
// the "image" and "import_image" records.
#include <array>
#include <cstdlib>

#include "objects/glue_point_list.h"
#include "objects/raster_records.h"
#include "raster/block.h"
#include "raster/palette.h"
#include "shape_support.h"
#include "printing/prt_param.h"
#include "printing/rasteriser.h"
#include "shapes/group.h"
#include "shapes/image.h"

namespace {

SCRN_BLK *picture(int w, int h, int seed = 0) {
    SCRN_BLK *b = mak_scrn_blk(w, h);
    unsigned char *p = reinterpret_cast<unsigned char *>(b + 1);
    for (long i = 0; i < (long)w * h; i++) p[i] = (unsigned char)((i * 7 + seed) % 5 == 0 ? 0 : 1 + (i + seed) % 40);
    return b;
}

IMAGE_OBJECT *image(DDEV *d, int x1, int y1, int x2, int y2, SCRN_BLK *pic) {
    return IMAGE_OBJECT::create_new_object(d, x1, y1, x2, y2, pic, nullptr, 3);
}

class ImageTest : public ShapeTest {
  protected:
    static void SetUpTestSuite() {
        ShapeTest::SetUpTestSuite();
        install_raster_record_loaders();
    }
};

}  // namespace

TEST_F(ImageTest, BoundariesAndGridAtThreeZooms) {
    struct Case {
        int source_w, shown_w;
        int zoom_whole;  // screen pixels per source pixel
        bool grid;
    } cases[] = {{10, 100, 10, true}, {10, 70, 7, false}, {8, 64, 8, true}};
    for (const Case &c : cases) {
        IMAGE_OBJECT *im = image(&ddev, 0, 0, c.shown_w - 1, c.shown_w - 1, picture(c.source_w, c.source_w));
        im->set_image_focus();
        EXPECT_EQ(im->get_x_zoom() >> 16, c.zoom_whole);
        EXPECT_EQ(im->shows_grid(), c.grid) << c.shown_w;
        ASSERT_EQ(im->get_xarr().size(), size_t(c.source_w + 1));
        for (int i = 0; i <= c.source_w; i++) {
            if (c.shown_w % c.source_w == 0) {
                EXPECT_EQ(im->get_xarr()[i], i * c.zoom_whole) << i;
            }
            if (i > 0) {
                EXPECT_GE(im->get_xarr()[i], im->get_xarr()[i - 1]);
            }
        }
        EXPECT_EQ(im->get_xarr()[c.source_w], c.shown_w) << "the last boundary is the area's width";
        delete im;
    }
}

TEST_F(ImageTest, GridColourFollowsTheZeroPixels) {
    SCRN_BLK *mostly_zero = mak_scrn_blk(4, 4);
    memset(mostly_zero + 1, 0, 16);
    reinterpret_cast<unsigned char *>(mostly_zero + 1)[5] = 9;
    IMAGE_OBJECT *a = image(&ddev, 0, 0, 79, 79, mostly_zero);
    EXPECT_EQ(a->grid_colour(), 15);
    SCRN_BLK *bright = mak_scrn_blk(4, 4);
    memset(bright + 1, 9, 16);
    IMAGE_OBJECT *b = image(&ddev, 0, 0, 79, 79, bright);
    EXPECT_EQ(b->grid_colour(), 0);
    // Drawn with the focus: a grid line on row 20 and column 40.
    b->set_image_focus();
    memset(screen_base, 0, size_t(W) * H);
    b->draw_object(3);
    EXPECT_EQ(pix(10, 20), 0) << "grid line in black";
    EXPECT_EQ(pix(10, 21), 9);
    EXPECT_EQ(pix(40, 30), 0);
    delete a;
    delete b;
}

TEST_F(ImageTest, UnchangedPixelLeavesTheImageClean) {
    IMAGE_OBJECT *im = image(&ddev, 0, 0, 19, 19, picture(10, 10));
    SCRN_BLK *src = im->get_source().get_image();
    int old = reinterpret_cast<unsigned char *>(src + 1)[3];
    im->set_pixel(3, 0, old);
    EXPECT_FALSE(im->is_dirty());
    im->set_pixel(3, 0, old + 1);
    EXPECT_TRUE(im->is_dirty());
    im->set_pixel(-1, 0, 1);  // outside: ignored
    im->set_pixel(10, 0, 1);
    // A copy shares the source.
    IMAGE_OBJECT *copy = get_image_object(im->clone_object());
    EXPECT_EQ(copy->get_source().get_image(), src);
    EXPECT_EQ(im->get_source().get_link_count(), 2);
    EXPECT_NE(copy->get_palette(), im->get_palette()) << "each image frees its own palette copy";
    delete copy;
    EXPECT_EQ(im->get_source().get_link_count(), 1);
    delete im;
}

TEST_F(ImageTest, SizesFromEmptyToTheLargestStopNothing) {
    struct Case {
        int w, h, frame_w, frame_h;
    } cases[] = {{0, 5, 50, 50}, {1, 1, 70000, 100}, {4096, 2, 4096, 20}, {65535, 1, 300, 10}, {5, 0, 10, 10}};
    for (const Case &c : cases) {
        IMAGE_OBJECT *im = image(&ddev, 0, 0, c.frame_w - 1, c.frame_h - 1, mak_scrn_blk(c.w, c.h));
        im->set_image_focus();
        EXPECT_EQ(im->get_xarr().size(), size_t(c.w + 1));
        EXPECT_EQ(im->get_yarr().size(), size_t(c.h + 1));
        if (c.w == 0 || c.h == 0) {
            EXPECT_FALSE(im->shows_grid()) << "a side of 0 has no grid";
        }
        memset(screen_base, 0, size_t(W) * H);
        im->draw_object(3);
        im->erase_object(0);
        delete im;
    }
}

TEST_F(ImageTest, AFramePastTheBudgetDrawsTheSamePixelsFromTheSource) {
    // 6000 x 3000 is past 16M pixels: no screen picture is kept.
    SCRN_BLK *src = picture(37, 23, 3);
    IMAGE_OBJECT *im = image(&ddev, -2000, -1000, 3999, 1999, src);
    EXPECT_EQ(im->get_screen_picture(), nullptr);
    im->make_connected(1);  // own colours, no focus: no grid
    memset(screen_base, 0, size_t(W) * H);
    im->draw_object(0);
    std::vector<unsigned char> direct = snapshot();
    SCRN_BLK *scaled = scale_image(im->get_source().get_image(), 6000, 3000);
    memset(screen_base, 0, size_t(W) * H);
    put_block(-2000, -1000, scaled);
    free(scaled);
    im->get_frame()->draw_object(0);
    EXPECT_EQ(direct, snapshot());
    delete im;
}

TEST_F(ImageTest, AnUnselectedFramePastTheBudgetIsGreyLikeTheScreenPicture) {
    SCRN_BLK *src = picture(37, 23, 3);
    IMAGE_OBJECT *im = image(&ddev, -2000, -1000, 3999, 1999, src);
    ASSERT_EQ(im->get_screen_picture(), nullptr);
    memset(screen_base, 0, size_t(W) * H);
    im->draw_object(0);
    std::vector<unsigned char> direct = snapshot();
    SCRN_BLK *scaled = scale_image(im->get_source().get_image(), 6000, 3000);
    memset(screen_base, 0, size_t(W) * H);
    put_grey_block(-2000, -1000, scaled, im->get_palette()->get_grey_xlat());
    free(scaled);
    im->get_frame()->draw_object(0);
    EXPECT_EQ(direct, snapshot());
    delete im;
}

// The grid walks only what can show: drawn inside a smaller clip region it
// gives there exactly the pixels of the whole grid.
TEST_F(ImageTest, AClippedGridHasThePixelsOfTheWholeGrid) {
    SCRN_BLK *src = picture(23, 17, 2);
    IMAGE_OBJECT *im = image(&ddev, -31, -17, 23 * 13 - 32, 17 * 12 - 18, src);
    im->set_image_focus();
    ASSERT_TRUE(im->shows_grid());
    memset(screen_base, 0, size_t(W) * H);
    im->draw_object_grid();
    std::vector<unsigned char> whole = snapshot();
    struct Clip {
        int x1, y1, x2, y2;
    } clips[] = {{40, 30, 120, 90}, {0, 0, 5, 191}, {97, 100, 97, 100}, {200, 150, 255, 191}};
    for (const Clip &c : clips) {
        memset(screen_base, 0, size_t(W) * H);
        push_clip_region(c.x1, c.y1, c.x2, c.y2);
        im->draw_object_grid();
        pop_clip_region();
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++) {
                bool inside = x >= c.x1 && x <= c.x2 && y >= c.y1 && y <= c.y2;
                ASSERT_EQ(pix(x, y), inside ? whole[(size_t)y * W + x] : 0) << x << "," << y;
            }
    }
    delete im;
}

namespace {
long resident_kb() {
    FILE *f = fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    while (fgets(line, sizeof line, f))
        if (sscanf(line, "VmRSS: %ld kB", &kb) == 1) break;
    fclose(f);
    return kb;
}
}  // namespace

// The largest source at zoom 10 (a frame of 81,920 pixels a side): drawn,
// focused with its grid and zone, and moved without a screen picture of the
// frame's size; the pixels follow the nearest-pixel rule.
TEST_F(ImageTest, TheLargestSourceAtZoomTenStaysWithinItsMemoryBound) {
    const int n = 8192;  // 64M pixels
    long before = resident_kb();
    SCRN_BLK *src = mak_scrn_blk(n, n);
    unsigned char *p = reinterpret_cast<unsigned char *>(src + 1);
    for (long i = 0; i < (long)n * n; i++) p[i] = (unsigned char)(i % 251 == 0 ? 0 : 1 + (i >> 3) % 200);
    IMAGE_OBJECT *im = image(&ddev, -40000, -30000, -40000 + 10 * n - 1, -30000 + 10 * n - 1, src);
    EXPECT_EQ(im->get_screen_picture(), nullptr);
    im->make_connected(1);
    memset(screen_base, 0, size_t(W) * H);
    im->draw_object(0);
    for (int y = 1; y < H; y += 7)
        for (int x = 1; x < W; x += 5) {
            long sx = (x + 40000L) * (((long)n << 16) / (10L * n)) >> 16;
            long sy = (y + 30000L) * (((long)n << 16) / (10L * n)) >> 16;
            ASSERT_EQ(pix(x, y), p[sy * n + sx]) << x << "," << y;
        }
    im->set_image_focus();
    EXPECT_TRUE(im->shows_grid());
    im->draw_dither_object(0);
    im->erase_dither_object(0);
    long after = resident_kb();
    if (before > 0 && after > 0) {
        EXPECT_LT(after - before, (64L + 64L) * 1024) << "the source and a bounded rest";
    }
    delete im;
}

// The seeds of the reader's fuzzing: an image with a glue point and a
// group holding one, in both forms, and an imported image.
TEST_F(ImageTest, TheCorpusRecordsReadBack) {
    SHAPE_GLUE saved = shape_glue;
    shape_glue.optional_param = GLUE_POINT_LIST::optional_param;
    shape_glue.delete_list = [](GLUE_POINT_LIST *l) { delete l; };
    struct Restore {
        SHAPE_GLUE s;
        ~Restore() { shape_glue = s; }
    } restore{saved};
    const unsigned char first_row[] = {0, 4, 1, 5, 2, 0xCE};
    for (const char *name : {"export_image.vlm", "native_image.vlm", "export_import_image.vlm"}) {
        std::string here = __FILE__;
        std::string doc = slurp(here.substr(0, here.rfind("/shapes/")) + "/objects/corpus/" + name);
        ASSERT_FALSE(doc.empty()) << name;
        OBJECT_LIST *l = read_objects(doc);
        ASSERT_NE(l, nullptr) << name;
        IMAGE_OBJECT *im = get_image_object(l->get(0));
        SCRN_BLK *src = im->get_source().get_image();
        EXPECT_EQ(src->xlen, 6) << name;
        EXPECT_EQ(src->ylen, 4) << name;
        if (std::string(name) != "export_import_image.vlm") {
            EXPECT_EQ(memcmp(src + 1, first_row, 6), 0) << name;
            EXPECT_EQ(im->get_source().get_palette()->get_red(1), 200) << name;
            EXPECT_EQ(im->get_glue_point_cnt(), 1) << name;
            ASSERT_EQ(l->get_len(), 2) << name;
            EXPECT_EQ(l->get(1)->get_type(), GRAPHIC_OBJECT_GROUP) << name;
        }
        delete l;
    }
}

// An image read, with its glue point and beside a group, stands as it does
// once scaled again in its frame, at any zoom and origin of the window:
// its box, its frame and the frame's glue points.
TEST_F(ImageTest, AnImageReadIsScaledAsItsFrameWouldScaleIt) {
    SHAPE_GLUE saved = shape_glue;
    shape_glue.optional_param = GLUE_POINT_LIST::optional_param;
    shape_glue.delete_list = [](GLUE_POINT_LIST *l) { delete l; };
    struct Restore {
        SHAPE_GLUE s;
        ~Restore() { shape_glue = s; }
    } restore{saved};
    auto view = [](IMAGE_OBJECT *im) {
        RECTANGLE_OBJECT *f = im->get_frame();
        std::vector<int> v = {im->get_bx1(), im->get_by1(), im->get_bx2(), im->get_by2(), im->get_vx2(),
                              im->get_vy2(), f->get_bx1(),  f->get_by1(),  f->get_bx2(), f->get_by2()};
        if (GLUE_POINT_LIST *g = im->get_glue_point_list())
            for (int i = 0; i < g->get_len(); i++)
                if (GLUE_OBJECT *p = g->get(i)) v.insert(v.end(), {p->get_x1(), p->get_y1()});
        return v;
    };
    for (const char *name : {"export_image.vlm", "native_image.vlm", "export_import_image.vlm"}) {
        std::string here = __FILE__;
        std::string doc = slurp(here.substr(0, here.rfind("/shapes/")) + "/objects/corpus/" + name);
        ASSERT_FALSE(doc.empty()) << name;
        for (DDEV frame : reading_frames()) {
            OBJECT_LIST *l = read_objects_in(doc, &frame);
            ASSERT_NE(l, nullptr) << name;
            IMAGE_OBJECT *im = get_image_object(l->get(0));
            std::vector<int> as_read = view(im);
            im->scale_object();
            EXPECT_EQ(as_read, view(im)) << name << " scale " << frame.scale;
            delete l;
        }
    }
}

TEST_F(ImageTest, RecordsGivePixelsAndPaletteBack) {
    SCREEN_PALETTE *pal = new SCREEN_PALETTE(&SCREEN_PALETTE::default_user_palette);
    IMAGE_OBJECT *im = IMAGE_OBJECT::create_new_object(&ddev, 10, 20, 49, 39, picture(20, 10, 1), pal, 3);
    delete pal;
    for (DATA_FILE_TYPE form : {DATA_FILE_EXPORT, DATA_FILE_NATIVE}) {
        std::string doc = save_objects({im}, form);
        ASSERT_FALSE(doc.empty());
        OBJECT_LIST *back = read_objects(doc);
        ASSERT_NE(back, nullptr) << form;
        IMAGE_OBJECT *b = get_image_object(back->get(0));
        SCRN_BLK *x = b->get_source().get_image(), *y = im->get_source().get_image();
        ASSERT_EQ(x->xlen, 20);
        ASSERT_EQ(x->ylen, 10);
        EXPECT_EQ(memcmp(x + 1, y + 1, 200), 0);
        EXPECT_FLOAT_EQ(b->get_frame()->get_sx1(), 10);
        EXPECT_FLOAT_EQ(b->get_frame()->get_sy1(), 20);
        EXPECT_FLOAT_EQ(b->get_frame()->get_sx2(), 49);
        EXPECT_FLOAT_EQ(b->get_frame()->get_sy2(), 39);
        EXPECT_EQ(save_objects({b}, form), doc) << "second save identical";
        delete back;
    }
    // Damaged: a corner missing, the picture missing.
    std::string doc = save_objects({im}, DATA_FILE_EXPORT);
    size_t at = doc.find("[image ") + 7;
    std::string no_corner = doc.substr(0, at) + doc.substr(doc.find(' ', at) + 1);
    EXPECT_EQ(read_objects(no_corner), nullptr);
    delete im;
}

// A read image draws its source scaled to its frame, in its own colours or
// grey, whatever is done to it before its first draw: nothing, a copy drawn
// instead, a change of zoom, or its screen picture asked for.
TEST_F(ImageTest, AReadImageDrawsItsScaledSourceWhateverComesBeforeItsFirstDraw) {
    struct FRAME {
        int x1, y1, x2, y2, w, h;
    } frames[] = {{10, 20, 29, 29, 20, 10}, {5, 6, 84, 55, 20, 10}, {30, 40, 42, 46, 40, 30}};
    // DRAWN_ZOOM: drawn once, then zoomed, so that the picture made must be
    // made again.  ZOOM_TWICE: zoomed to 2, then 3, before any draw.
    enum BEFORE { NOTHING, COPY, ZOOM, ASKED, DRAWN_ZOOM, ZOOM_TWICE };
    for (const FRAME &f : frames)
        for (BEFORE before : {NOTHING, COPY, ZOOM, ASKED, DRAWN_ZOOM, ZOOM_TWICE})
            for (int connected : {0, 1})
                for (DATA_FILE_TYPE form : {DATA_FILE_EXPORT, DATA_FILE_NATIVE}) {
                    ddev.scale = 1;
                    SCREEN_PALETTE *pal = new SCREEN_PALETTE(&SCREEN_PALETTE::default_user_palette);
                    IMAGE_OBJECT *im = IMAGE_OBJECT::create_new_object(&ddev, f.x1, f.y1, f.x2, f.y2,
                                                                       picture(f.w, f.h, f.x1), pal, 3);
                    delete pal;
                    std::string doc = save_objects({im}, form);
                    delete im;
                    OBJECT_LIST *back = read_objects(doc);
                    ASSERT_NE(back, nullptr);
                    IMAGE_OBJECT *read = get_image_object(back->get(0)), *shown = read, *copy = nullptr;
                    read->make_connected(connected);
                    if (before == COPY) shown = copy = get_image_object(read->clone_object());
                    if (before == DRAWN_ZOOM) read->draw_object(0);
                    if (before == ZOOM_TWICE) {
                        ddev.scale = 2;
                        read->set_ddev(&ddev);
                        read->scale_object();
                    }
                    if (before == ZOOM || before == DRAWN_ZOOM || before == ZOOM_TWICE) {
                        ddev.scale = 3;
                        read->set_ddev(&ddev);
                        read->scale_object();
                    }
                    std::string what = "frame " + std::to_string(f.x1) + " before " + std::to_string(before) +
                                       " connected " + std::to_string(connected) + " form " + std::to_string(form);
                    SCRN_BLK *asked = before == ASKED ? read->get_screen_picture() : nullptr;
                    memset(screen_base, 0, size_t(W) * H);
                    shown->draw_object(0);
                    std::vector<unsigned char> drawn = snapshot();
                    RECTANGLE_OBJECT *fr = shown->get_frame();
                    int fw = fr->get_width(), fh = fr->get_height();
                    SCRN_BLK *scaled = scale_image(shown->get_source().get_image(), fw, fh);
                    memset(screen_base, 0, size_t(W) * H);
                    if (connected) put_block(fr->get_x1(), fr->get_y1(), scaled);
                    else put_grey_block(fr->get_x1(), fr->get_y1(), scaled, shown->get_palette()->get_grey_xlat());
                    fr->draw_object(0);
                    EXPECT_EQ(drawn, snapshot()) << what;
                    SCRN_BLK *kept = shown->get_screen_picture();
                    ASSERT_NE(kept, nullptr) << what;
                    if (asked) {
                        EXPECT_EQ(kept, asked) << what << ": made once";
                    }
                    ASSERT_EQ(kept->xlen, fw) << what;
                    ASSERT_EQ(kept->ylen, fh) << what;
                    EXPECT_EQ(memcmp(kept + 1, scaled + 1, size_t(fw) * fh), 0) << what;
                    if (before == ZOOM || before == DRAWN_ZOOM || before == ZOOM_TWICE) {
                        EXPECT_NEAR(fw, 3 * (f.x2 - f.x1 + 1), 3) << what << ": drawn at the new zoom";
                    }
                    free(scaled);
                    delete copy;
                    delete back;
                }
    ddev.scale = 1;
}

// Images read in a row share the source palette of the one before only
// when their colours are the same; a palette freed with its images is not
// found again by the next read.
TEST_F(ImageTest, ReadImagesShareASourcePaletteExactlyWhenTheirColoursAreEqual) {
    SCREEN_PALETTE a(&SCREEN_PALETTE::default_user_palette), b(&SCREEN_PALETTE::default_user_palette);
    a.set_colour(5, 10, 20, 30);
    b.set_colour(5, 10, 20, 31);  // one component apart
    // Which palette each image is made with, in file order.
    const char *order = "aabababba";
    for (DATA_FILE_TYPE form : {DATA_FILE_EXPORT, DATA_FILE_NATIVE}) {
        for (int round = 0; round < 2; round++) {
            std::vector<GRAPHIC_OBJECT_CORE *> made;
            for (const char *c = order; *c; c++)
                made.push_back(IMAGE_OBJECT::create_new_object(&ddev, 10, 10, 29, 29, picture(4, 4), *c == 'a' ? &a : &b, 3));
            std::string doc = save_objects(made, form);
            for (GRAPHIC_OBJECT_CORE *o : made) delete o;
            OBJECT_LIST *back = read_objects(doc);
            ASSERT_NE(back, nullptr) << form;
            ASSERT_EQ(back->get_len(), (int)strlen(order));
            SCREEN_PALETTE *first[2] = {nullptr, nullptr};
            for (int i = 0; order[i]; i++) {
                int k = order[i] == 'a' ? 0 : 1;
                SCREEN_PALETTE *src = get_image_object(back->get(i))->get_source().get_palette();
                EXPECT_EQ(src->get_blue(5), k ? 31 : 30) << "image " << i << ", form " << form;
                if (!first[k]) first[k] = src;
                EXPECT_EQ(src, first[k]) << "image " << i << " shares the palette of its kind";
            }
            EXPECT_NE(first[0], first[1]);
            delete back;  // both palettes go; the next round reads them afresh
        }
    }
}

// Images read with one palette hold their source's palette, not a copy
// each, until one of them changes its own: mapping it to the system
// palette copies it first, and the others' stay as they were.  A copy of
// an image has its own palette, and the images go in any order.
TEST_F(ImageTest, ReadImagesHoldTheirSourcesPaletteUntilOneChangesItsOwn) {
    SCREEN_PALETTE a(&SCREEN_PALETTE::default_user_palette), b(&SCREEN_PALETTE::default_user_palette);
    for (int i = 0; i < 192; i++) a.set_colour(i, (i * 5) & 255, (i * 11) & 255, 255 - i);
    b.set_colour(7, 1, 2, 3);
    const char *order = "abaa";
    for (DATA_FILE_TYPE form : {DATA_FILE_EXPORT, DATA_FILE_NATIVE}) {
        std::vector<GRAPHIC_OBJECT_CORE *> made;
        for (const char *c = order; *c; c++)
            made.push_back(IMAGE_OBJECT::create_new_object(&ddev, 10, 10, 29, 29, picture(4, 4), *c == 'a' ? &a : &b, 3));
        std::string doc = save_objects(made, form);
        for (GRAPHIC_OBJECT_CORE *o : made) delete o;
        OBJECT_LIST *back = read_objects(doc);
        ASSERT_NE(back, nullptr) << form;
        ASSERT_EQ(back->get_len(), (int)strlen(order));
        std::vector<IMAGE_OBJECT *> im;
        for (int i = 0; order[i]; i++) im.push_back(get_image_object(back->get(i)));
        // What each image's own copy of its palette would hold: its
        // colours and tables, count 0 and the identity for a system table.
        auto holds_a_copy_of = [](SCREEN_PALETTE *p, SCREEN_PALETTE *of) {
            SCREEN_PALETTE copy(of);
            return p->get_count() == 0 && memcmp(p->get_colours(), copy.get_colours(), sizeof(PALETTE_ENTRY) * 256) == 0 &&
                   memcmp(p->get_system_xlat(), identity_table(), 256) == 0 &&
                   memcmp(p->get_grey_xlat(), copy.get_grey_xlat(), 256) == 0 &&
                   memcmp(p->get_halftone17_xlat(), copy.get_halftone17_xlat(), 256) == 0;
        };
        for (int i = 0; order[i]; i++) {
            EXPECT_EQ(im[i]->get_palette(), im[i]->get_source().get_palette()) << "image " << i << ", form " << form;
            EXPECT_TRUE(holds_a_copy_of(im[i]->get_palette(), im[i]->get_source().get_palette())) << i;
            EXPECT_EQ(im[i]->get_palette()->get_blue(7), order[i] == 'a' ? 255 - 7 : 3) << i;
        }
        EXPECT_EQ(im[0]->get_palette(), im[2]->get_palette());
        EXPECT_NE(im[0]->get_palette(), im[1]->get_palette());
        IMAGE_OBJECT *copy = get_image_object(im[2]->clone_object());
        EXPECT_NE(copy->get_palette(), im[2]->get_palette()) << "a copy has its own";
        EXPECT_TRUE(holds_a_copy_of(copy->get_palette(), im[2]->get_source().get_palette()));
        // Image 0 maps its palette into the system palette: its system
        // table is no longer the identity, and only its own changed.
        SCREEN_PALETTE *shared = im[0]->get_source().get_palette();
        im[0]->map_palette_to_system_palette();
        EXPECT_NE(im[0]->get_palette(), shared);
        SCREEN_PALETTE want(shared);
        want.map_to_system_palette();
        EXPECT_EQ(memcmp(im[0]->get_palette()->get_system_xlat(), want.get_system_xlat(), 256), 0);
        EXPECT_NE(memcmp(want.get_system_xlat(), identity_table(), 256), 0) << "the map changes the table";
        EXPECT_EQ(memcmp(im[0]->get_palette()->get_colours(), shared->get_colours(), sizeof(PALETTE_ENTRY) * 256), 0);
        for (int i = 2; i < 4; i++) {
            EXPECT_EQ(im[i]->get_palette(), shared) << i;
            EXPECT_TRUE(holds_a_copy_of(im[i]->get_palette(), shared)) << i;
        }
        EXPECT_TRUE(holds_a_copy_of(copy->get_palette(), shared));
        // The images go one by one, the copy and the image that changed
        // its palette first; those left keep their palettes whole.
        delete copy;
        back->set(0, nullptr);  // deleted
        back->set(2, nullptr);
        EXPECT_TRUE(holds_a_copy_of(im[3]->get_palette(), im[3]->get_source().get_palette()));
        EXPECT_EQ(im[3]->get_palette()->get_blue(7), 255 - 7);
        delete back;
    }
}

namespace {
// Records where pictures and rectangles would print.
class PRINT_RECORD : public NULL_PRT_PARAM {
  public:
    explicit PRINT_RECORD(RASTERISER *r) : NULL_PRT_PARAM(r, 0, 0, 1.0f, 1.0f, 0.5f, 0.5f, 1, 8.0f, 10.0f, 1) {}
    void draw_image(float x1, float y1, float x2, float y2, SCRN_BLK *image, SCREEN_PALETTE *palette) override {
        images.push_back({x1, y1, x2, y2});
        pictures.push_back(image);
        palettes.push_back(palette);
    }
    void draw_rectangle(float, float, float, float, int, int) override {}
    std::vector<std::array<float, 4>> images;
    std::vector<SCRN_BLK *> pictures;
    std::vector<SCREEN_PALETTE *> palettes;
};
}  // namespace

TEST_F(ImageTest, AGroupedImagePrintsIntoItsPlaceInTheGroupInItsOwnColours) {
    IMAGE_OBJECT *im = image(&ddev, 30, 20, 69, 39, picture(8, 4));
    SCRN_BLK *src = im->get_source().get_image();
    SCREEN_PALETTE *pal = im->get_source().get_palette();
    OBJECT_LIST *l = new OBJECT_LIST();
    l->append(im);
    GROUP_OBJECT *g = new GROUP_OBJECT(GROUP_OBJECT::GROUP_OBJECT_GUARD, &ddev, 10, 10, 109, 59, l, -1);
    RASTER_C8 r;
    PRINT_RECORD p(&r);
    g->pdraw_object(&p);
    ASSERT_EQ(p.images.size(), 1u);
    // The frame is 100 wide from 10, 10: the image sits at 0.2, 0.1 to 0.59, 0.29.
    EXPECT_NEAR(p.images[0][0], 30, 1e-3);
    EXPECT_NEAR(p.images[0][1], 20, 1e-3);
    EXPECT_NEAR(p.images[0][2], 69, 1e-3);
    EXPECT_NEAR(p.images[0][3], 39, 1e-3);
    EXPECT_EQ(p.pictures[0], src);
    EXPECT_EQ(p.palettes[0], pal) << "the source palette, not the grey screen";
    delete g;
}
