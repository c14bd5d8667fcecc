// Editing an image: the pen, paint and copy modes driven through the
// handlers of its grid zone, the focus passing between the images of a
// window, the grid layer's place in the zone stack, and the image's drag
// states and creation band.
#include <cstdlib>
#include <cstring>
#include <functional>

#include "raster/block.h"
#include "shape_support.h"
#include "shapes/image.h"
#include "shapes/image_edit.h"
#include "shapes/line_edit.h"
#include "toolkit/dwin_object_hooks.h"
#include "toolkit/mouse.h"
#include "toolkit/palette_window.h"
#include "toolkit/zone.h"

namespace {

// Every pixel non-zero, so that a cleared pixel shows.
SCRN_BLK *picture(int w, int h, int seed = 0) {
    // The samples start right after the SCRN_BLK header, hence b + 1. Values run from 1 to 90, and
    // because 7 and 90 share no factor the first 90 pixels all differ. In a 10 x 10 picture with
    // seed 0, source (3, 5) is index 53, so 371 % 90 = 11 gives the value 12.
    SCRN_BLK *b = mak_scrn_blk(w, h);
    unsigned char *p = reinterpret_cast<unsigned char *>(b + 1);
    for (long i = 0; i < (long)w * h; i++) p[i] = (unsigned char)(1 + (i * 7 + seed) % 90);
    return b;
}
unsigned char *pixels(IMAGE_OBJECT *im) { return reinterpret_cast<unsigned char *>(im->get_source().get_image() + 1); }
int source_pixel(IMAGE_OBJECT *im, int x, int y) { return pixels(im)[y * im->get_source().get_image()->xlen + x]; }

// A pointer record without a held button. The copy tests rely on that: a right press built here is
// a paste, while one built by dragged() has left set and takes a block.
MOUSE at(int x, int y) {
    MOUSE m{};
    m.key = -1;
    m.x = x;
    m.y = y;
    return m;
}
// A drag's record: pressed at a, the pointer now at b.
MOUSE dragged(int ax, int ay, int bx, int by) {
    MOUSE m = at(bx, by);
    m.left = 1;
    m.left_x = ax;
    m.left_y = ay;
    return m;
}
// Runs the handler the grid zone holds for the event.
void fire(IMAGE_OBJECT *im, ZONE_EVENT e, MOUSE m) {
    // The handler is looked up anew for each event, so a mode change made by an earlier event or
    // call takes effect on the next one. The assertion returns from this helper alone; the calling
    // test would go on.
    ZONE *z = im->get_grid_zone();
    ASSERT_NE(z, nullptr);
    TASK_MOUSE_FUNC f = z->get_obj_func(e);
    // The previous record is a copy of the current one, so a handler sees no movement between the
    // two. Tests that need a drag's start carry it in left_x and left_y.
    MOUSE previous = m;
    (z->get_context()->*f)(&m, &previous);
}

// The window an image belongs to, as the shapes see it through the hooks:
// its focus image, the top of its layers, its redraws.
struct FakeDwin {
    // Function-local statics let the captureless lambdas in SetUp reach this state, since the
    // hooks are plain function pointers. The values outlive a test, so SetUp has to reset each of
    // them.
    static IMAGE_OBJECT *&focus() {
        static IMAGE_OBJECT *f = nullptr;
        return f;
    }
    static int &layer_top() {
        static int t = 0;
        return t;
    }
    static int &redraws() {
        static int n = 0;
        return n;
    }
    // Just a distinct non-null address to stand for the window. There is no DWIN behind it, so it
    // must not be dereferenced; the hooks installed in SetUp ignore their window argument for that
    // reason.
    static DWIN *id() {
        static char place;
        return reinterpret_cast<DWIN *>(&place);
    }
};

// Fixture that puts FakeDwin behind the shape hooks before any image exists, and clears the static
// state that images share, so that no test sees the focus or copied block of the one before.
class ImageEdit : public ShapeTest {
  protected:
    static void SetUpTestSuite() { ShapeTest::SetUpTestSuite(); }
    void SetUp() override {
        ShapeTest::SetUp();
        ddev.dwin = FakeDwin::id();
        FakeDwin::focus() = nullptr;
        FakeDwin::layer_top() = 0;
        FakeDwin::redraws() = 0;
        shape_hooks.get_focus_image = [](DWIN *) { return FakeDwin::focus(); };
        shape_hooks.set_focus_image = [](DWIN *, IMAGE_OBJECT *i) { FakeDwin::focus() = i; };
        shape_hooks.window_layer_top = [](DWIN *) { return FakeDwin::layer_top(); };
        shape_hooks.draw_all_dwin_objects_safe = [](DWIN *) { FakeDwin::redraws()++; };
        // Compares derived object addresses, because the core pointer handed in need not equal the
        // IMAGE_OBJECT pointer. Other objects leave the focus as it is.
        shape_hooks.end_window_links = [](GRAPHIC_OBJECT_CORE *o) {
            if (o->get_derived_object() == static_cast<void *>(FakeDwin::focus())) FakeDwin::focus() = nullptr;
        };
        // Must be read before the next line overwrites it; TearDown puts it back, since
        // dwin_object_hooks outlives the test.
        saved_clip = dwin_object_hooks.push_clip_region;
        dwin_object_hooks.push_clip_region = [](DWIN *) { push_clip_region(0, 0, W - 1, H - 1); };
        // The copied block is static and malloc-style memory, released with free. The pointer is
        // cleared at once, otherwise the free in TearDown or in a later test would hit the same
        // block twice.
        free(IMAGE_OBJECT::image_copy_param);
        IMAGE_OBJECT::image_copy_param = nullptr;
        // The secondary colour 0 lies outside the 1 to 90 range of picture(), so an erased pixel
        // can't be mistaken for an original one.
        PALETTE::primary_colour = 9;
        PALETTE::secondry_colour = 0;
    }
    void TearDown() override {
        dwin_object_hooks.push_clip_region = saved_clip;
        free(IMAGE_OBJECT::image_copy_param);
        IMAGE_OBJECT::image_copy_param = nullptr;
        ZONE::purge_destroyed_zones();
        ShapeTest::TearDown();
    }
    // A 10 x 10 picture shown side x side at (20, 20), with the focus.
    IMAGE_OBJECT *focused(int side, int seed = 0) {
        // Both corners are inclusive, hence 19 + side: with side 100 the image runs from 20 to
        // 119, which makes 10 screen pixels for each source pixel.
        IMAGE_OBJECT *im = IMAGE_OBJECT::create_new_object(&ddev, 20, 20, 19 + side, 19 + side, picture(10, 10, seed),
                                                           nullptr, 3);
        im->set_image_focus();
        im->draw_dither_object(3);
        return im;
    }
    // The screen position of the middle of source pixel (x, y) at zoom z.
    static int sx(int x, int z) { return 20 + x * z + z / 2; }
    void (*saved_clip)(DWIN *) = nullptr;
};

// ---------------------------------------------------------------- pen

TEST_F(ImageEdit, PenDrawsWithThePrimaryColourWhileLeftIsDownAndErasesWithTheSecondary) {
    IMAGE_OBJECT *im = focused(100);  // 10 screen pixels per source pixel
    // Read before the press, so that it can be compared afterwards with a neighbour that must not
    // have been repainted.
    int beside = pix(60, 75);
    fire(im, ZE_LEFT_BUTTON_PRESSED, dragged(55, 75, 55, 75));  // source (3, 5)
    EXPECT_EQ(source_pixel(im, 3, 5), 9);
    EXPECT_TRUE(im->is_dirty());
    // The big pixel owns columns 50..59 and rows 70..80: filled from row 71,
    // its left column and bottom row redrawn as grid in black.
    EXPECT_EQ(pix(55, 75), 9);
    EXPECT_EQ(pix(59, 71), 9);
    EXPECT_EQ(pix(50, 75), 0);
    EXPECT_EQ(pix(55, 80), 0);
    EXPECT_EQ(pix(60, 75), beside) << "the next big pixel is untouched";
    // Moving with the button down draws; after the release it does not.
    fire(im, ZE_MOUSE_MOVED_WHILE_LEFT_BUTTON_DOWN, dragged(55, 75, sx(5, 10), sx(0, 10)));
    EXPECT_EQ(source_pixel(im, 5, 0), 9);
    fire(im, ZE_LEFT_BUTTON_RELEASED, at(0, 0));
    // This pixel holds 90, not the pen's 9, so a stray stroke after the release would show.
    int before = source_pixel(im, 7, 7);
    fire(im, ZE_MOUSE_MOVED_WHILE_LEFT_BUTTON_DOWN, dragged(55, 75, sx(7, 10), sx(7, 10)));
    EXPECT_EQ(source_pixel(im, 7, 7), before);
    // The right button erases with the secondary colour: a black cell gets
    // white grid edges.
    fire(im, ZE_RIGHT_BUTTON_PRESSED, at(25, 25));
    EXPECT_EQ(source_pixel(im, 0, 0), 0);
    EXPECT_EQ(pix(25, 25), 0);
    EXPECT_EQ(pix(20, 25), 15);
    EXPECT_EQ(pix(25, 30), 15);
    fire(im, ZE_MOUSE_MOVED_WHILE_RIGHT_BUTTON_DOWN, at(sx(1, 10), sx(0, 10)));
    EXPECT_EQ(source_pixel(im, 1, 0), 0);
    fire(im, ZE_RIGHT_BUTTON_RELEASED, at(0, 0));
    // Source (2, 0) holds 15; an erase that went on after the release would turn it to 0.
    before = source_pixel(im, 2, 0);
    fire(im, ZE_MOUSE_MOVED_WHILE_RIGHT_BUTTON_DOWN, at(sx(2, 10), sx(0, 10)));
    EXPECT_EQ(source_pixel(im, 2, 0), before);
    delete im;
}

TEST_F(ImageEdit, BelowEightPixelsABigPixelIsFilledWithoutGridEdges) {
    IMAGE_OBJECT *im = focused(70);  // 7 per pixel: no grid
    ASSERT_FALSE(im->shows_grid());
    // Column 41 is the big pixel's left edge, 20 + 3 * 7. The fill starts one column further
    // right, so this screen pixel has to keep its colour even though no grid is drawn.
    int left_edge = pix(41, 58);
    fire(im, ZE_LEFT_BUTTON_PRESSED, dragged(44, 58, 44, 58));  // source (3, 5): columns 41..48, rows 55..62
    EXPECT_EQ(source_pixel(im, 3, 5), 9);
    EXPECT_EQ(pix(42, 56), 9);
    EXPECT_EQ(pix(48, 62), 9);
    EXPECT_EQ(pix(41, 58), left_edge);
    delete im;
}

TEST_F(ImageEdit, DrawingAPixelItsOwnColourChangesNothing) {
    IMAGE_OBJECT *im = focused(100);
    im->draw_dither_object(3);  // clean again
    ASSERT_FALSE(im->is_dirty());
    // Source (3, 5) already holds this colour, so the press below is a real pen stroke with
    // nothing to change.
    PALETTE::primary_colour = source_pixel(im, 3, 5);
    std::vector<unsigned char> before = snapshot();
    fire(im, ZE_LEFT_BUTTON_PRESSED, dragged(55, 75, 55, 75));
    EXPECT_FALSE(im->is_dirty());
    // Comparing the whole screen also catches a big pixel or grid edge redrawn for no reason,
    // which the source data alone would not show.
    EXPECT_EQ(snapshot(), before);
    delete im;
}

// ---------------------------------------------------------------- paint and copy

TEST_F(ImageEdit, PaintRecoloursTheDraggedRectangleEitherWay) {
    // The cast wraps at 256, matching the & 255 in the expected value. Source values 1 to 90
    // become 101 to 190, so each painted pixel differs from its old value.
    for (int i = 0; i < 256; i++) PALETTE::xlat_tbl[i] = (unsigned char)(i + 100);
    // Source (2, 3) to (5, 6), dragged down-right and up-left.
    struct Case {
        int ax, ay, bx, by;
    } cases[] = {{sx(2, 10), sx(3, 10), sx(5, 10), sx(6, 10)}, {sx(5, 10), sx(6, 10), sx(2, 10), sx(3, 10)}};
    // Each direction needs a new image, as painting changes the source data.
    for (const Case &c : cases) {
        IMAGE_OBJECT *im = focused(100);
        std::vector<unsigned char> old(pixels(im), pixels(im) + 100);
        im->exit_paint_image_mode(nullptr, nullptr);  // the waiting state paint starts in
        // The left press starts the selection; the right press, with left still held, applies the
        // paint between the press position and the pointer.
        fire(im, ZE_LEFT_BUTTON_PRESSED, dragged(c.ax, c.ay, c.ax, c.ay));
        fire(im, ZE_RIGHT_BUTTON_PRESSED, dragged(c.ax, c.ay, c.bx, c.by));
        for (int y = 0; y < 10; y++)
            for (int x = 0; x < 10; x++) {
                // Both corners belong to the rectangle, so 4 x 4 = 16 pixels change.
                bool inside = x >= 2 && x <= 5 && y >= 3 && y <= 6;
                int want = inside ? (old[y * 10 + x] + 100) & 255 : old[y * 10 + x];
                EXPECT_EQ(source_pixel(im, x, y), want) << x << "," << y;
            }
        // Released: a right press no longer paints.
        fire(im, ZE_LEFT_BUTTON_RELEASED, at(0, 0));
        // A second pass through the table would be visible: source (2, 3) starts as 45, is painted
        // to 145 and would go to 245.
        std::vector<unsigned char> painted(pixels(im), pixels(im) + 100);
        fire(im, ZE_RIGHT_BUTTON_PRESSED, dragged(c.ax, c.ay, c.bx, c.by));
        EXPECT_EQ(std::vector<unsigned char>(pixels(im), pixels(im) + 100), painted);
        delete im;
    }
}

TEST_F(ImageEdit, CopyTakesARectangleEitherWayAndPastesItCutAtTheEdges) {
    for (bool reversed : {false, true}) {
        // The block of the first pass would still be there in the second, and the check that a
        // paste without a block does nothing would then fail.
        free(IMAGE_OBJECT::image_copy_param);
        IMAGE_OBJECT::image_copy_param = nullptr;
        IMAGE_OBJECT *im = focused(100);
        std::vector<unsigned char> old(pixels(im), pixels(im) + 100);
        im->copy_image();
        // No block yet: a paste does nothing.
        fire(im, ZE_RIGHT_BUTTON_PRESSED, at(sx(0, 10), sx(0, 10)));
        EXPECT_EQ(std::vector<unsigned char>(pixels(im), pixels(im) + 100), old);
        // Source (1, 1) to (3, 2): a 3 x 2 block.
        int ax = sx(1, 10), ay = sx(1, 10), bx = sx(3, 10), by = sx(2, 10);
        // Swaps both axes, so the drag runs from the bottom-right corner to the top-left. The
        // block's size and contents must come out the same.
        if (reversed) std::swap(ax, bx), std::swap(ay, by);
        fire(im, ZE_LEFT_BUTTON_PRESSED, dragged(ax, ay, ax, ay));
        fire(im, ZE_RIGHT_BUTTON_PRESSED, dragged(ax, ay, bx, by));
        ASSERT_NE(IMAGE_OBJECT::image_copy_param, nullptr);
        // Inclusive corners again: columns 1 to 3 make 3, rows 1 to 2 make 2.
        EXPECT_EQ(IMAGE_OBJECT::image_copy_param->xlen, 3);
        EXPECT_EQ(IMAGE_OBJECT::image_copy_param->ylen, 2);
        fire(im, ZE_LEFT_BUTTON_RELEASED, at(0, 0));
        // Pasted at (8, 9): only columns 8, 9 of row 9 lie inside.
        fire(im, ZE_RIGHT_BUTTON_PRESSED, at(sx(8, 10), sx(9, 10)));
        for (int y = 0; y < 10; y++)
            for (int x = 0; x < 10; x++) {
                int want = old[y * 10 + x];
                // The block's top-left pixel lands on the pointer's pixel. So (8, 9) receives
                // source (1, 1), value 78, and (9, 9) receives (2, 1), value 85. The block's third
                // column and second row fall outside and must not wrap round into other pixels.
                if (y == 9 && x >= 8) want = old[1 * 10 + (1 + x - 8)];
                EXPECT_EQ(source_pixel(im, x, y), want) << x << "," << y;
            }
        delete im;
    }
}

TEST_F(ImageEdit, ABlockCopiedInOneImagePastesIntoAnotherThatTakesTheFocus) {
    IMAGE_OBJECT *a = focused(100, 0);
    a->copy_image();
    fire(a, ZE_LEFT_BUTTON_PRESSED, dragged(sx(0, 10), sx(0, 10), sx(0, 10), sx(0, 10)));
    fire(a, ZE_RIGHT_BUTTON_PRESSED, dragged(sx(0, 10), sx(0, 10), sx(1, 10), sx(1, 10)));
    int a00 = source_pixel(a, 0, 0), a11 = source_pixel(a, 1, 1);
    // Another seed gives this picture 44 and 31 at the two pixels checked below, against the
    // block's 1 and 78, so the paste can be told from the original.
    IMAGE_OBJECT *b = IMAGE_OBJECT::create_new_object(&ddev, 20, 20, 119, 119, picture(10, 10, 5), nullptr, 3);
    // Taking the focus has to strip the other image of its grid zone too, or two layers would
    // compete for the mouse.
    b->take_image_focus();
    EXPECT_FALSE(a->has_focus());
    EXPECT_EQ(a->get_grid_zone_arr(), nullptr);
    // Entering copy mode in the second image must keep the block, which belongs to the class and
    // not to the image it was taken from.
    b->copy_image();
    fire(b, ZE_RIGHT_BUTTON_PRESSED, at(sx(4, 10), sx(4, 10)));
    EXPECT_EQ(source_pixel(b, 4, 4), a00);
    EXPECT_EQ(source_pixel(b, 5, 5), a11);
    delete a;
    delete b;
}

// ---------------------------------------------------------------- focus and grid layer

TEST_F(ImageEdit, OneImageOfAWindowHasTheFocusAndItsGridZoneCoversThePicture) {
    IMAGE_OBJECT *a = IMAGE_OBJECT::create_new_object(&ddev, 20, 20, 119, 119, picture(10, 10), nullptr, 3);
    IMAGE_OBJECT *b = IMAGE_OBJECT::create_new_object(&ddev, 150, 10, 300, 60, picture(10, 10), nullptr, 3);
    // Counted before any focus, as the base for the later checks: one more layer while an image
    // has the focus, and back to this number when none has.
    int layers = ZONE_ARR::get_zone_layer_cnt();
    a->send_connect_signal();
    EXPECT_TRUE(a->is_connected());
    EXPECT_EQ(FakeDwin::focus(), a);
    ASSERT_NE(a->get_grid_zone(), nullptr);
    EXPECT_EQ(ZONE_ARR::get_zone_layer_cnt(), layers + 1);
    EXPECT_EQ(ZONE_ARR::get_zone_layer(layers + 1), a->get_grid_zone_arr()) << "on top of the stack";
    ZONE *z = a->get_grid_zone();
    EXPECT_EQ(z->get_context(), static_cast<TASK *>(a));
    EXPECT_EQ(z->x1, 20);
    EXPECT_EQ(z->y1, 20);
    EXPECT_EQ(z->x2, 119);
    EXPECT_EQ(z->y2, 119);
    // The second image's zone is cut at the screen's right edge.
    b->send_connect_signal();
    EXPECT_EQ(FakeDwin::focus(), b);
    EXPECT_FALSE(a->is_connected());
    EXPECT_EQ(a->get_grid_zone(), nullptr);
    ASSERT_NE(b->get_grid_zone(), nullptr);
    EXPECT_EQ(b->get_grid_zone()->x2, W - 1);
    // Still one extra layer: the first image's went when the second one's came.
    EXPECT_EQ(ZONE_ARR::get_zone_layer_cnt(), layers + 1);
    // A second signal ends the focus and redraws the window.
    int redraws = FakeDwin::redraws();
    b->send_connect_signal();
    EXPECT_EQ(FakeDwin::focus(), nullptr);
    EXPECT_FALSE(b->is_connected());
    EXPECT_EQ(ZONE_ARR::get_zone_layer_cnt(), layers);
    EXPECT_GT(FakeDwin::redraws(), redraws);
    delete a;
    delete b;
}

TEST_F(ImageEdit, ARedrawRebuildsTheGridLayerInItsPlaceNotAboveLaterFrames) {
    IMAGE_OBJECT *im = focused(100);
    int place = ZONE_ARR::find_zone_layer(im->get_grid_zone_arr());
    ZONE_ARR *later = new ZONE_ARR();  // a frame opened after, e.g. the palette editor
    ZONE_ARR::push_zone_layer(later);
    // Leaves the pen mode on purpose; without this the check that a redraw returns the zone to the
    // pen would hold trivially.
    im->copy_image();
    im->draw_dither_object(3);
    EXPECT_EQ(ZONE_ARR::find_zone_layer(im->get_grid_zone_arr()), place);
    EXPECT_GT(ZONE_ARR::find_zone_layer(later), place);
    EXPECT_EQ(im->get_grid_zone()->get_obj_func(ZE_LEFT_BUTTON_PRESSED),
              task_func(&IMAGE_OBJECT::pen_draw_enabled))
        << "a redraw returns the zone to the pen";
    // The window's own layers moved above it meanwhile: the layer goes
    // just above them.
    FakeDwin::layer_top() = ZONE_ARR::find_zone_layer(later);
    im->draw_dither_object(3);
    EXPECT_EQ(ZONE_ARR::find_zone_layer(im->get_grid_zone_arr()), ZONE_ARR::find_zone_layer(later) + 1);
    delete later;
    delete im;
}

TEST_F(ImageEdit, ADeletedFocusImageIsForgottenWithoutARedraw) {
    IMAGE_OBJECT *im = focused(100);
    int layers = ZONE_ARR::get_zone_layer_cnt();
    // Taken after focused(), so that redraws caused by gaining the focus don't count against the
    // deletion.
    int redraws = FakeDwin::redraws();
    delete im;
    EXPECT_EQ(FakeDwin::focus(), nullptr);
    EXPECT_EQ(FakeDwin::redraws(), redraws);
    EXPECT_EQ(ZONE_ARR::get_zone_layer_cnt(), layers - 1);
}

TEST_F(ImageEdit, TheReplacingImageTakesTheFocus) {
    IMAGE_OBJECT *im = focused(100);
    EDIT_OBJECT *e = im->make_edit_obj(50, 50);
    // Grabbed at (50, 50) and dropped at (60, 50), the image shifts by 10 columns. Its left edge
    // goes from 20 to 30, which the new grid zone must follow.
    GRAPHIC_OBJECT_CORE *n = e->fix_object(60, 50, &ddev);
    ASSERT_NE(n, nullptr);
    im->notify_replace(n);
    IMAGE_OBJECT *r = get_image_object(n);
    EXPECT_EQ(FakeDwin::focus(), r);
    EXPECT_TRUE(r->has_focus());
    EXPECT_EQ(im->get_grid_zone(), nullptr);
    ASSERT_NE(r->get_grid_zone(), nullptr);
    EXPECT_EQ(r->get_grid_zone()->x1, 30);
    // The replacement doesn't free the original, so the drag object and both images are deleted
    // here one by one.
    delete e;
    delete im;
    delete r;
}

TEST_F(ImageEdit, AnEmptyPictureGetsNoGridZone) {
    IMAGE_OBJECT *im = IMAGE_OBJECT::create_new_object(&ddev, 20, 20, 60, 60, mak_scrn_blk(0, 5), nullptr, 3);
    im->set_image_focus();
    EXPECT_EQ(im->get_grid_zone(), nullptr);
    // The redraw and the switch to the pen carry no assertion; they are run to show that both cope
    // with a focused image that has no grid zone.
    im->draw_dither_object(3);
    im->launch_use_pen();
    delete im;
}

// ---------------------------------------------------------------- drag states

TEST_F(ImageEdit, AMovedImageLeavesNoTrailAndFixesIntoAnImageOnTheSameSource) {
    IMAGE_OBJECT *im = IMAGE_OBJECT::create_new_object(&ddev, 20, 20, 59, 49, picture(40, 30), nullptr, 3);
    im->draw_object(3);
    // The grab point lies 10 pixels right of and below the image's corner. That offset is kept, so
    // a pointer at (45, 38) puts the corner at (35, 28).
    EDIT_OBJECT *e = im->make_edit_obj(30, 30);
    EXPECT_EQ(e->get_edit_object_type(), 19);
    e->draw_alpha_object(30, 30);
    // As the window moves it: erase, clear what the new band leaves, draw.
    e->erase_alpha_object(30, 30);
    e->predraw_alpha_object(45, 38);
    e->draw_alpha_object(45, 38);
    // The band is now (35, 28) to (74, 57).
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
            if (x < 35 || x > 74 || y < 28 || y > 57) {
                ASSERT_EQ(pix(x, y), 0) << x << "," << y;
            }
    std::vector<unsigned char> shown = snapshot();
    // The reference is drawn on an empty screen straight from the source block, then compared with
    // the dragged picture.
    memory_screen(W, H, 0);
    put_block(35, 28, im->get_source().get_image());
    std::vector<unsigned char> want = snapshot();
    // The outermost pixels of the band are left out of the comparison, as they need not show the
    // picture.
    for (int y = 29; y < 57; y++)
        for (int x = 36; x < 74; x++) {
            ASSERT_EQ(shown[y * W + x], want[y * W + x]) << x << "," << y;
        }
    // Counted while the drag object exists. Fixing adds the new image's link, and deleting the
    // drag object takes the count back to this value, which shows that the drag held a link of its
    // own.
    int links = im->get_source().get_link_count();
    GRAPHIC_OBJECT_CORE *n = e->fix_object(45, 38, &ddev);
    ASSERT_NE(n, nullptr);
    IMAGE_OBJECT *m = get_image_object(n);
    EXPECT_EQ(m->get_x1(), 35);
    EXPECT_EQ(m->get_y1(), 28);
    EXPECT_EQ(m->get_source().get_image(), im->get_source().get_image());
    EXPECT_EQ(im->get_source().get_link_count(), links + 1);
    EXPECT_NE(m->get_palette(), m->get_source().get_palette()) << "the image owns a copy";
    EXPECT_EQ(e->fix_object(45, 38, &ddev), nullptr) << "nothing glued: nothing more";
    delete e;
    EXPECT_EQ(im->get_source().get_link_count(), links);
    delete m;
    delete im;
}

TEST_F(ImageEdit, AStretchedImageShowsThePictureScaledToTheBandAndKeepsAScreenPictureOfTheFrame) {
    FakeWindow win;
    win.install();
    IMAGE_OBJECT *im = IMAGE_OBJECT::create_new_object(&ddev, 20, 20, 59, 49, picture(40, 30), nullptr, 3);
    win.objects.push_back(im);
    // The id equals the image's index in win.objects.
    im->set_id(0);
    EDIT_OBJECT_LIST list(nullptr);
    EDIT_OBJECT_CONTEXT ctx(win.as_gph(), &list);
    im->build_object_list(&ctx, 59, 49);  // the bottom-right corner
    ASSERT_EQ(list.get_len(), 1);
    EDIT_OBJECT *e = list.get(0);
    EXPECT_EQ(e->get_edit_object_type(), 19);
    memory_screen(W, H, 0);
    e->draw_alpha_object(99, 69);
    // The band runs from (20, 20) to (99, 69): 80 x 50.
    std::vector<unsigned char> shown = snapshot();
    memory_screen(W, H, 0);
    // Reference for the stretched band: the 40 x 30 source scaled to 99 - 20 + 1 = 80 by 69 - 20 +
    // 1 = 50.
    put_block(20, 20, im->get_source().get_image(), 80, 50);
    std::vector<unsigned char> want = snapshot();
    for (int y = 21; y < 69; y++)
        for (int x = 21; x < 99; x++) {
            ASSERT_EQ(shown[y * W + x], want[y * W + x]) << x << "," << y;
        }
    IMAGE_OBJECT *m = get_image_object(list.fix_object(99, 69, &ddev));
    ASSERT_NE(m->get_screen_picture(), nullptr);
    EXPECT_EQ(m->get_screen_picture()->xlen, m->get_frame()->get_width());
    EXPECT_EQ(m->get_screen_picture()->ylen, m->get_frame()->get_height());
    EXPECT_EQ(m->get_frame()->get_width(), 80);
    delete m;
    list.reset_len();
}

TEST_F(ImageEdit, ALineEndDraggedOntoAnImageConnectsNothing) {
    FakeWindow win;
    win.install();
    // The hook stores a pointer to this local, so it has to stay alive while the list is built.
    int j = 1;
    shape_hooks.show_invalid_connections = &j;
    IMAGE_OBJECT *im = IMAGE_OBJECT::create_new_object(&ddev, 20, 20, 59, 49, picture(4, 4), nullptr, 3);
    im->set_id(0);
    win.objects.push_back(im);
    LINE_PROPERTY p;
    LINE_OBJECT *l = new LINE_OBJECT(LINE_OBJECT::LINE_OBJECT_GUARD, &ddev, 100, 100, 150, 100, -1, &p, 1, 0);
    l->reregister_object();
    l->set_id(1);
    win.objects.push_back(l);
    EDIT_OBJECT_LIST list(nullptr);
    EDIT_OBJECT_CONTEXT ctx(win.as_gph(), &list);
    // Has to exist before build_object_list, or the message it logs would be missed.
    LogCapture log;
    // Halfway between the ends at 100 and 150, so neither end is what gets grabbed.
    l->build_object_list(&ctx, 125, 100);  // the whole line moves: others are asked
    ASSERT_EQ(list.get_len(), 1);
    EXPECT_EQ(list.get(0)->get_edit_object_list()->get_len(), 0) << "the image joins no drag";
    EXPECT_NE(log.text().find("invalid connection"), std::string::npos);
    list.reset_len();
}

TEST_F(ImageEdit, TheCreationBandMakesABlankImageOfItsSizeOnce) {
    IMAGE_EDIT_OBJECT_NEW_OBJ e(IMAGE_EDIT_OBJECT_GUARD, &ddev, 10, 10, 5);
    EXPECT_EQ(e.get_edit_object_type(), 20);
    // From the start (10, 10) to (49, 29) inclusive is 40 x 20, the size the new source must have:
    // 800 pixels, all zero.
    e.draw_alpha_object(49, 29);
    GRAPHIC_OBJECT_CORE *o = e.fix_object(49, 29, &ddev);
    ASSERT_NE(o, nullptr);
    IMAGE_OBJECT *im = get_image_object(o);
    SCRN_BLK *src = im->get_source().get_image();
    ASSERT_EQ(src->xlen, 40);
    ASSERT_EQ(src->ylen, 20);
    for (int i = 0; i < 800; i++) ASSERT_EQ(pixels(im)[i], 0);
    SCREEN_PALETTE *pal = im->get_source().get_palette();
    for (int i = 0; i < SCREEN_PALETTE::default_user_palette.get_count(); i++) {
        EXPECT_EQ(pal->get_red(i), SCREEN_PALETTE::default_user_palette.get_red(i));
        EXPECT_EQ(pal->get_blue(i), SCREEN_PALETTE::default_user_palette.get_blue(i));
    }
    EXPECT_EQ(im->get_source().get_link_count(), 1) << "the image keeps the only link";
    // Fixing gives the image no id yet.
    EXPECT_EQ(im->get_id(), -1);
    // The band has handed over its image, so a second fix makes nothing.
    EXPECT_EQ(e.fix_object(49, 29, &ddev), nullptr);
    delete im;
    // A band wider than a picture can be makes nothing, and says so.
    IMAGE_EDIT_OBJECT_NEW_OBJ wide(IMAGE_EDIT_OBJECT_GUARD, &ddev, 0, 0, 5);
    LogCapture log;
    EXPECT_EQ(wide.fix_object(70000, 10, &ddev), nullptr);
    EXPECT_NE(log.text().find("too large"), std::string::npos);
}

}  // namespace
