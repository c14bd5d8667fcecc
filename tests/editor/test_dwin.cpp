// The drawing window on a memory screen with the shipped velm.ini: its
// object list and point selection, the viewport, zoom and scroll
// arithmetic, the background redraw with what reaches the window, the
// focus protocol, the locator, and closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "editor/background_draw.h"
#include "editor/dwin.h"
#include "editor/dwin_kinds.h"
#include "editor/locator.h"
#include "editor/shell.h"
#include "editor/status_display.h"
#include "editor/unsaved_question.h"
#include "objects/edit_object.h"
#include "objects/import_filter.h"
#include "objects/read_object_list.h"
#include "raster/block.h"
#include "raster/clip.h"
#include "raster/screen.h"
#include "raster/xwin.h"
#include "settings/db.h"
#include "objects/property.h"
#include "toolkit/button.h"
#include "toolkit/colour_selector.h"
#include "toolkit/dwin_object_hooks.h"
#include "toolkit/picture_field.h"
#include "toolkit/slider.h"
#include "toolkit/toolkit_hooks.h"

namespace {

const int W = 1024, H = 768;

// Counts what would reach the X window.
class RECORDING_BACKEND : public XWIN_BACKEND {
  public:
    struct Put {
        int x, y, w, h;
    };
    std::vector<Put> puts;
    int other = 0;
    XWIN_KIND kind() const override { return XWIN_NULL; }
    void put_pixels(const unsigned char *, int, int dx, int dy, int w, int h) override {
        puts.push_back(Put{dx, dy, w, h});
    }
    void store_colours(int, int, const unsigned char (*)[3]) override {}
    void define_cursor(unsigned long) override {}
    // Requests that touch the rectangle.
    int touching(int x1, int y1, int x2, int y2) const {
        int n = 0;
        for (const Put &p : puts)
            n += p.x <= x2 && p.x + p.w - 1 >= x1 && p.y <= y2 && p.y + p.h - 1 >= y1;
        return n;
    }
};

int key(const char *k) {
    int v = 0;
    get_db_val(k, v);
    return v;
}

// A frame laid over the window takes the frame focus from it.
class COVER : public CONTROL_FRAME {
  public:
    COVER() : CONTROL_FRAME("cover", CT_CONTROL_FRAME) {
        set_colour_properties(get_default_colour());
        set_coord(900, 700, 1000, 760);
    }
    void init_control_frame() override {}
};

// The receiver of a window's Close and Quit.
class CONTEXT : public TASK {
  public:
    OBJECT_LIST *got = nullptr;
    int aborted = 0;
    size_t windows_at_call = 99;
    void completed(OBJECT_LIST *l) {
        got = l;
        windows_at_call = DWIN::all_windows.size();
    }
    void quit() {
        aborted++;
        windows_at_call = DWIN::all_windows.size();
    }
};

// An edit object of an existing object (what a drag builds).
class EDIT_OF : public EDIT_OBJECT {
  public:
    explicit EDIT_OF(GRAPHIC_OBJECT_CORE *o) : EDIT_OBJECT(o) {}
    void *get_derived_object() override { return this; }
    int get_edit_object_type() override { return line_edit_object_mamb_edit_object_type; }
    void draw_alpha_object(int, int) override {}
    GRAPHIC_OBJECT_CORE *fix_object(int, int, DDEV *) override { return nullptr; }
};

class DwinTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        free(launch_dir);
        launch_dir = strdup(VELM_SOURCE_DIR "/data");
        install_dwin_hooks();
    }
    void SetUp() override {
        init_memory_screen(W, H);
        while (clip_stk_indx > 0)
            pop_clip_region();
        reset_clip_region();
        memset(screen_base, 0, size_t(W) * H);
        saved_backend = xwin_backend;
        xwin_backend = &rec;
        DWIN::focus_zone_state_valid = 0;
        DWIN::focus_zone_state->reset_all_mouse_events();
        DWIN::scale_hpos = DWIN::scale_vpos = DWIN::relocate_hpos = DWIN::relocate_vpos = 0;
        BOX_OBJECT::deleted = 0;
    }
    void TearDown() override {
        while (CONTROL_FRAME::get_count() > 0)
            delete CONTROL_FRAME::get_control_frame(CONTROL_FRAME::get_count() - 1);
        while (BACKGROUND_DRAW::root)
            delete BACKGROUND_DRAW::root;
        DWIN::get_ed_obj_list()->reset_len();
        ZONE::purge_destroyed_zones();
        xwin_backend = saved_backend;
        exit_flg = 0;
    }
    // A drawn window of the shipped layout with its first picture done.
    DWIN *open(TASK *ctx = nullptr, OBJECT_LIST *list = nullptr, int w = 0, int h = 0) {
        DWIN *d = new DWIN(nullptr, list, w, h, task_func(&CONTEXT::completed), task_func(&CONTEXT::quit), ctx);
        d->draw();
        run_tasks();
        return d;
    }
    // Runs background steps until none is left; the number of turns.
    static int run_tasks(int limit = 1000000) {
        int turns = 0;
        while (BACKGROUND_DRAW::root && turns < limit) {
            BACKGROUND_DRAW::dispatch_root();
            turns++;
        }
        return turns;
    }
    static int px(int x, int y) { return screen_base[size_t(y) * W + x]; }
    static int count_in(DWIN *d, int colour) {
        int n = 0;
        for (int y = d->get_scrn_y1(); y <= d->get_scrn_y2(); y++)
            for (int x = d->get_scrn_x1(); x <= d->get_scrn_x2(); x++)
                n += px(x, y) == colour;
        return n;
    }
    // The picture area's pixels, row after row.
    static std::vector<unsigned char> picture_of(DWIN *d) {
        std::vector<unsigned char> v;
        for (int y = d->get_scrn_y1(); y <= d->get_scrn_y2(); y++)
            v.insert(v.end(), screen_base + size_t(y) * W + d->get_scrn_x1(),
                     screen_base + size_t(y) * W + d->get_scrn_x2() + 1);
        return v;
    }
    static void fill_picture(DWIN *d, int colour) {
        for (int y = d->get_scrn_y1(); y <= d->get_scrn_y2(); y++)
            memset(screen_base + size_t(y) * W + d->get_scrn_x1(), colour, size_t(d->get_scrn_xlen()));
    }
    RECORDING_BACKEND rec;
    XWIN_BACKEND *saved_backend = nullptr;
};

// ---------------------------------------------------------------- object list

TEST_F(DwinTest, ObjectListKeepsIdsEqualToIndices) {
    DWIN *d = open();
    GPH_OBJ *g = d->get_gph_obj();
    std::vector<BOX_OBJECT *> b;
    for (int i = 0; i < 5; i++) {
        b.push_back(BOX_OBJECT::make(d->get_ddev(), i * 10, 0, i * 10 + 5, 5));
        EXPECT_EQ(g->append(b.back()), i);
        EXPECT_EQ(b.back()->get_id(), i);
    }
    // After delete_item(2) the objects formerly at 3 and 4 have ids 2, 3.
    g->delete_item(2);
    ASSERT_EQ(g->get_len(), 4);
    EXPECT_EQ(g->get(2), b[3]);
    EXPECT_EQ(b[3]->get_id(), 2);
    EXPECT_EQ(b[4]->get_id(), 3);
    EXPECT_EQ(BOX_OBJECT::deleted, 1);
    // A squeeze without holes changes nothing and says so.
    EXPECT_EQ(g->squeeze(), 0);
    EXPECT_EQ(b[4]->get_id(), 3);
    // extract leaves a hole and keeps the ids behind it; squeeze closes it
    // and renumbers.
    GRAPHIC_OBJECT_CORE *out = g->extract(1);
    EXPECT_EQ(out, b[1]);
    EXPECT_EQ(g->get(1), nullptr);
    EXPECT_EQ(b[3]->get_id(), 2);
    EXPECT_EQ(g->squeeze(), 3);
    EXPECT_EQ(g->get(1), b[3]);
    EXPECT_EQ(b[3]->get_id(), 1);
    EXPECT_EQ(b[4]->get_id(), 2);
    delete out;
    // swap and insert give every moved object its new index.
    g->swap(0, 2);
    EXPECT_EQ(b[0]->get_id(), 2);
    EXPECT_EQ(b[4]->get_id(), 0);
    BOX_OBJECT *n = BOX_OBJECT::make(d->get_ddev(), 0, 0, 1, 1);
    g->insert_item(n, 1);
    EXPECT_EQ(n->get_id(), 1);
    for (int i = 0; i < g->get_len(); i++)
        EXPECT_EQ(g->get(i)->get_id(), i);
    // set puts an object at an index and deletes the one there.
    BOX_OBJECT *m = BOX_OBJECT::make(d->get_ddev(), 0, 0, 1, 1);
    m->set_id(0);
    int before = BOX_OBJECT::deleted;
    g->set(0, m);
    EXPECT_EQ(g->get(0), m);
    EXPECT_EQ(BOX_OBJECT::deleted, before + 1);
}

TEST_F(DwinTest, ObjectListIndexErrorsAndGuardAreFatal) {
    struct Case {
        const char *name;
        void (*op)(GPH_OBJ *);
        const char *message;
    };
    const Case cases[] = {
        {"get -1", [](GPH_OBJ *g) { g->get(-1); }, "invalid indx -1"},
        {"get len", [](GPH_OBJ *g) { g->get(2); }, "invalid indx 2"},
        {"set len", [](GPH_OBJ *g) { g->set(2, nullptr); }, "invalid indx 2"},
        {"extract -3", [](GPH_OBJ *g) { g->extract(-3); }, "invalid indx -3"},
        {"delete_item len", [](GPH_OBJ *g) { g->delete_item(2); }, "invalid indx 2"},
        {"swap first", [](GPH_OBJ *g) { g->swap(5, 0); }, "invalid indx1 5"},
        {"swap second", [](GPH_OBJ *g) { g->swap(0, 7); }, "invalid indx2 7"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                GPH_OBJ g("GPH_OBJ Object Valiation", nullptr);
                DDEV dd;
                dd.scale = 100;
                g.append(BOX_OBJECT::make(&dd, 0, 0, 1, 1));
                g.append(BOX_OBJECT::make(&dd, 0, 0, 1, 1));
                c.op(&g);
                exit(0);
            },
            ::testing::ExitedWithCode(1), c.message);
    }
    // The guard includes its terminating zero.
    EXPECT_EXIT(GPH_OBJ("GPH_OBJ Object Validation", nullptr), ::testing::ExitedWithCode(1),
                "invalid call to GPH_OBJ object contructor");
    EXPECT_EXIT(GPH_OBJ("GPH_OBJ Object Valiatio", nullptr), ::testing::ExitedWithCode(1),
                "invalid call to GPH_OBJ object contructor");
    // Appending an object that has an id already is fatal.
    EXPECT_EXIT(
        {
            GPH_OBJ g("GPH_OBJ Object Valiation", nullptr);
            DDEV dd;
            dd.scale = 100;
            BOX_OBJECT *b = BOX_OBJECT::make(&dd, 0, 0, 1, 1);
            b->set_id(4);
            g.append(b);
            exit(0);
        },
        ::testing::ExitedWithCode(1), "trying to change id of graphic core object");
}

// Objects at fixed distances from the point: the candidates nearest first,
// ties in list order; distance 8 and more, invisible objects and objects
// whose box is farther than 8 pixels are never candidates.
TEST_F(DwinTest, PointSelectionOrder) {
    struct Obj {
        int distance;
        bool visible;
        bool box_near;
    };
    struct Case {
        const char *name;
        std::vector<Obj> objects;
        std::vector<int> expected;  // indices in selection order
    };
    const Case cases[] = {
        {"nearest first", {{5, true, true}, {1, true, true}, {3, true, true}}, {1, 2, 0}},
        {"ties in list order", {{2, true, true}, {2, true, true}, {0, true, true}, {2, true, true}}, {2, 0, 1, 3}},
        {"8 is not near, 7 is", {{8, true, true}, {7, true, true}, {9, true, true}}, {1}},
        {"negative is not near", {{-1, true, true}, {0, true, true}}, {1}},
        {"invisible never", {{0, false, true}, {4, true, true}}, {1}},
        {"box too far", {{0, true, false}, {6, true, true}}, {1}},
        {"nothing", {{8, true, true}}, {}},
    };
    GPH_OBJ g("GPH_OBJ Object Valiation", nullptr);
    DDEV dd;
    dd.scale = 1000;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g.get_obj_list()->reset_len();
        for (const Obj &o : c.objects) {
            // The point is (100, 100); a box "near" holds it, one "far" ends
            // 9 pixels before it.
            BOX_OBJECT *b = o.box_near ? BOX_OBJECT::make(&dd, 90, 90, 110, 110) : BOX_OBJECT::make(&dd, 80, 80, 91, 91);
            b->fixed_distance = o.distance;
            b->make_visible(o.visible);
            g.append(b);
        }
        EXPECT_EQ(g.build_selected_object_list(100, 100), c.expected.empty() ? 0 : 1);
        std::vector<int> got;
        while (GRAPHIC_OBJECT_CORE *o = g.next_selected_object())
            got.push_back(o->get_id());
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(g.next_selected_object(), nullptr);
    }
}

// More than 1000 near objects: the table holds the 1000 nearest, in the
// order a stable sort by distance gives, and nothing past its end.
TEST_F(DwinTest, PointSelectionKeepsTheThousandNearest) {
    GPH_OBJ g("GPH_OBJ Object Valiation", nullptr);
    DDEV dd;
    dd.scale = 1000;
    const int n = 2500;
    std::vector<std::pair<int, int>> all;  // distance, index
    for (int i = 0; i < n; i++) {
        BOX_OBJECT *b = BOX_OBJECT::make(&dd, 0, 0, 50, 50);
        b->fixed_distance = (i * 7919) % 8;
        all.push_back({b->fixed_distance, i});
        g.append(b);
    }
    std::stable_sort(all.begin(), all.end(),
                     [](const std::pair<int, int> &a, const std::pair<int, int> &b) { return a.first < b.first; });
    EXPECT_EQ(g.build_selected_object_list(10, 10), 1);
    EXPECT_EQ(GPH_OBJ::selection_list_len, GPH_OBJ::SELECTION_MAX);
    for (int i = 0; i < GPH_OBJ::SELECTION_MAX; i++) {
        ASSERT_EQ(GPH_OBJ::selection_list_arr[i].id, all[i].second) << i;
        ASSERT_EQ(GPH_OBJ::selection_list_arr[i].distance, all[i].first) << i;
    }
    int read = 0;
    while (g.next_selected_object())
        read++;
    EXPECT_EQ(read, GPH_OBJ::SELECTION_MAX);
}

// The selection and the edit start work in document pixels: the screen
// point plus the window's origin.
TEST_F(DwinTest, SelectionUsesTheWindowOrigin) {
    DWIN *d = open();
    d->slider_slog(500);
    DDEV *dd = d->get_ddev();
    BOX_OBJECT *b = BOX_OBJECT::make(dd, 2000, 1500, 2010, 1510);
    d->get_gph_obj()->append(b);
    int sx = 2005 - dd->x_origin, sy = 1505 - dd->y_origin;
    EXPECT_EQ(d->get_gph_obj()->build_selected_object_list(sx, sy), 1);
    EXPECT_EQ(d->get_gph_obj()->build_selected_object_list(2005, 1505), 0);
    // An edit start clears every object's marks and lets the nearest build.
    BOX_OBJECT *other = BOX_OBJECT::make(dd, 0, 0, 5, 5);
    d->get_gph_obj()->append(other);
    EXPECT_EQ(d->get_gph_obj()->build_selected_object_list(sx, sy), 1);
    EXPECT_EQ(d->get_gph_obj()->build_first_object_list(nullptr, sx, sy), 1);
    EXPECT_EQ(b->unused, 1);
    EXPECT_EQ(other->unused, 1);
    EXPECT_EQ(b->built, 1);
    EXPECT_EQ(other->built, 0);
    EXPECT_EQ(d->get_gph_obj()->build_next_object_list(nullptr, sx, sy), 0);
}

TEST_F(DwinTest, GroupLookUps) {
    GPH_OBJ g("GPH_OBJ Object Valiation", nullptr);
    DDEV dd;
    dd.scale = 1000;
    auto group = [&](int distance, bool connected, bool visible = true) {
        GROUP_BOX *b = new GROUP_BOX(&dd, 0, 0, 100, 100);
        b->fixed_distance = distance;
        b->make_connected(connected);
        b->make_visible(visible);
        g.append(b);
        return b;
    };
    // Nearest group: the limit shrinks to each distance found, so an equal
    // distance later does not win, and 0 stops the search.
    struct Nearest {
        const char *name;
        std::vector<int> distances;  // -100: a box, not a group
        int expected;
    };
    const Nearest nearest[] = {
        {"none near", {8, 9}, -1},
        {"nearer later", {5, 3, 4}, 1},
        {"tie keeps earlier", {3, 3}, 0},
        {"zero stops", {2, 0, 0}, 1},
        {"negative never", {-1, 6}, 1},
        {"boxes are not groups", {-100, 4}, 1},
    };
    for (const Nearest &c : nearest) {
        SCOPED_TRACE(c.name);
        g.get_obj_list()->reset_len();
        for (int d : c.distances) {
            if (d == -100) {
                BOX_OBJECT *b = BOX_OBJECT::make(&dd, 0, 0, 100, 100);
                b->fixed_distance = 0;
                g.append(b);
            } else {
                group(d, false);
            }
        }
        EXPECT_EQ(g.find_nearest_group_obj_id(50, 50), c.expected);
    }
    // Bounding group: one selected group beats unselected ones; two
    // selected give -2; two unselected and no selected -3.
    struct Bounding {
        const char *name;
        std::vector<int> connected;  // 1 selected, 0 not, -1 the excluded object
        int expected;
    };
    const Bounding bounding[] = {
        {"none", {}, -1},
        {"one", {0}, 0},
        {"only the excluded", {-1}, -1},
        {"selected inside unselected", {0, 1}, 1},
        {"unselected after selected", {1, 0, 0}, 0},
        {"two selected", {0, 1, 1}, -2},
        {"two unselected", {0, 0}, -3},
        {"selected clears the doubt", {0, 0, 1}, 2},
        {"excluded is skipped", {-1, 0}, 1},
    };
    for (const Bounding &c : bounding) {
        SCOPED_TRACE(c.name);
        g.get_obj_list()->reset_len();
        GRAPHIC_OBJECT_CORE *excluded = nullptr;
        for (int k : c.connected) {
            GROUP_BOX *b = group(0, k == 1);
            if (k == -1)
                excluded = b;
        }
        // An invisible group and one that misses the point never count.
        group(0, true, false);
        GROUP_BOX *away = new GROUP_BOX(&dd, 200, 200, 300, 300);
        away->make_connected(1);
        g.append(away);
        EXPECT_EQ(g.find_bounding_group_object(50, 50, excluded), c.expected);
    }
}

// ---------------------------------------------------------------- viewport

// The shipped picture area is 576 x 480.  Expected values follow the
// window's arithmetic by hand: world = (int)(factor x base) with factor
// (1000 - position) x 9 / 1000 + 1, centre 512/1024 of the world, view and
// scroll bases clamped into the world.
TEST_F(DwinTest, ZoomArithmetic) {
    DWIN *d = open();
    ASSERT_EQ(d->get_scrn_xlen(), 576);
    ASSERT_EQ(d->get_scrn_ylen(), 480);
    int sx1 = d->get_scrn_x1(), sy1 = d->get_scrn_y1();
    struct Case {
        int position;
        int wx, wy, scale;
        int ox, oy;  // origin plus the picture's screen corner: the top-left document pixel
        int sbx, sby, srx, sry;
        int hpos, vpos;
    };
    const Case cases[] = {
        // At the top the world is the picture; nothing to scroll, and the
        // slider positions keep the value computed last (0 at first).
        {1000, 576, 480, 480, 0, 0, 0, 0, 576, 480, 0, 0},
        // factor 5.5
        {500, 3168, 2640, 2640, 1296, 1080, 1008, 840, 1152, 960, 500, 500},
        // factor 10
        {0, 5760, 4800, 4800, 2592, 2160, 2304, 1920, 1152, 960, 500, 500},
        // back at the top: the remembered positions stay
        {1000, 576, 480, 480, 0, 0, 0, 0, 576, 480, 500, 500},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("position " + std::to_string(c.position));
        d->get_scale_slider()->set_slider(c.position);
        EXPECT_EQ(d->get_world_xrange(), c.wx);
        EXPECT_EQ(d->get_world_yrange(), c.wy);
        EXPECT_EQ(d->get_ddev()->scale, c.scale);
        EXPECT_EQ(d->get_ddev()->x_origin + sx1, c.ox);
        EXPECT_EQ(d->get_ddev()->y_origin + sy1, c.oy);
        EXPECT_EQ(d->get_ndc_x(), 512);
        EXPECT_EQ(d->get_ndc_y(), 512);
        EXPECT_EQ(d->get_scrollable_xbase(), c.sbx);
        EXPECT_EQ(d->get_scrollable_ybase(), c.sby);
        EXPECT_EQ(d->get_scrollable_xrange(), c.srx);
        EXPECT_EQ(d->get_scrollable_yrange(), c.sry);
        EXPECT_EQ(d->get_horizontal_slider()->get_position() / 1000, c.hpos);
        EXPECT_EQ(d->get_vertical_slider()->get_position() / 1000, c.vpos);
    }
    EXPECT_FLOAT_EQ(d->get_dwin_scale(), 1.0f);
    EXPECT_FLOAT_EQ(d->get_dwin_aspect_ratio(), 1.2f);
    EXPECT_FLOAT_EQ(d->get_dwin_x_viewport_centre(), 0.5f);
}

// Zoomed in, each press on a scroll arrow moves the view by the same whole
// pixels, a sixteenth of the picture, both ways and along both sliders.
TEST_F(DwinTest, EachScrollArrowStepMovesTheViewByTheSamePixels) {
    DWIN *d = open();
    for (int zoom : {500, 100}) {
        SCOPED_TRACE(zoom);
        d->slider_slog(zoom);
        struct {
            SLIDER *s;
            int len;
            int *origin;
        } axes[] = {{d->get_horizontal_slider(), d->get_scrn_xlen(), &d->get_ddev()->x_origin},
                    {d->get_vertical_slider(), d->get_scrn_ylen(), &d->get_ddev()->y_origin}};
        for (auto &a : axes) {
            int step = a.len / 16;
            for (int dir : {1, -1}) {
                for (int i = 0; i < 6; i++) {
                    int before = *a.origin;
                    if (dir > 0)
                        a.s->slider_max_op();
                    else
                        a.s->slider_min_op();
                    EXPECT_EQ(*a.origin - before, dir * step) << "press " << i;
                }
            }
        }
    }
}

// A zoom or scroll step shows exactly what a full redraw of the new view
// shows: overlapping objects whole, and nothing of the view before (ink
// that no object of the list accounts for included).  Each object is drawn
// once a step and none is erased one by one.
TEST_F(DwinTest, ZoomAndScrollStepsShowWhatAFullRedrawShows) {
    struct {
        const char *what;
        int zoom_before;
        std::function<void(DWIN *)> step;
    } cases[] = {
        {"zoom in", 1000, [](DWIN *d) { d->slider_slog(700); }},
        {"zoom out", 500, [](DWIN *d) { d->slider_slog(900); }},
        {"scroll right", 500, [](DWIN *d) { d->get_horizontal_slider()->slider_max_op(); }},
        {"scroll up", 500, [](DWIN *d) { d->get_vertical_slider()->slider_min_op(); }},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        DWIN *d = open();
        d->slider_slog(c.zoom_before);
        run_tasks();
        GPH_OBJ *g = d->get_gph_obj();
        // Two boxes overlap; the third lies partly outside the picture.
        DDEV *f = d->get_ddev();
        int bx = f->x_origin + d->get_scrn_x1(), by = f->y_origin + d->get_scrn_y1();
        std::vector<BOX_OBJECT *> boxes = {BOX_OBJECT::make(f, bx + 100, by + 100, bx + 220, by + 180, 41),
                                           BOX_OBJECT::make(f, bx + 160, by + 140, bx + 300, by + 260, 42),
                                           BOX_OBJECT::make(f, bx + 500, by + 380, bx + 700, by + 600, 43)};
        for (BOX_OBJECT *b : boxes)
            g->append(b);
        d->refresh();
        // Ink of no object of the list, where the boxes do not reach.
        for (int y = d->get_scrn_y1() + 5; y < d->get_scrn_y1() + 15; y++)
            memset(screen_base + size_t(y) * W + d->get_scrn_x1() + 5, 7, 10);
        x11_flush();
        rec.puts.clear();
        for (BOX_OBJECT *b : boxes)
            b->draws = b->erases = 0;
        int ox = d->get_ddev()->x_origin, oy = d->get_ddev()->y_origin, scale = d->get_ddev()->scale;

        c.step(d);
        ASSERT_TRUE(d->get_ddev()->x_origin != ox || d->get_ddev()->y_origin != oy || d->get_ddev()->scale != scale)
            << "the step changes the view";
        EXPECT_EQ(BACKGROUND_DRAW::find(d), nullptr) << "the step shows its picture at once";
        for (BOX_OBJECT *b : boxes) {
            EXPECT_EQ(b->draws, 1);
            EXPECT_EQ(b->erases, 0);
        }
        x11_flush();
        EXPECT_GE(rec.touching(d->get_scrn_x1(), d->get_scrn_y1(), d->get_scrn_x2(), d->get_scrn_y2()), 1)
            << "the window receives the new picture";
        std::vector<unsigned char> stepped = picture_of(d);
        EXPECT_EQ(count_in(d, 7), 0) << "nothing of the view before";
        EXPECT_GT(count_in(d, 41) + count_in(d, 42), 0) << "the boxes show";

        d->refresh_drawing();
        run_tasks();
        EXPECT_TRUE(stepped == picture_of(d)) << "the step's picture equals the full redraw's";
        delete d;
    }
}

// A zoom, scroll or relocation that arrives while a full redraw is still
// drawing into its block does not let that block, which holds objects of
// the view before, be copied over the new view at the end.
TEST_F(DwinTest, AStepDuringAFullRedrawIsNotPaintedOver) {
    struct {
        const char *what;
        std::function<void(DWIN *)> step;
    } cases[] = {
        {"zoom in", [](DWIN *d) { d->slider_slog(700); }},
        {"scroll right", [](DWIN *d) { d->get_horizontal_slider()->slider_max_op(); }},
        {"relocate", [](DWIN *d) { d->relocate_sliders(0, 512); }},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        DWIN *d = open();
        d->slider_slog(500);
        run_tasks();
        DDEV *f = d->get_ddev();
        int bx = f->x_origin + d->get_scrn_x1(), by = f->y_origin + d->get_scrn_y1();
        d->get_gph_obj()->append(BOX_OBJECT::make(f, bx + 100, by + 100, bx + 220, by + 180, 41));
        d->get_gph_obj()->append(BOX_OBJECT::make(f, bx + 160, by + 140, bx + 300, by + 260, 42));
        d->refresh_drawing();
        // Run the redraw until all that is left is copying its block.
        BACKGROUND_DRAW *t = BACKGROUND_DRAW::find(d);
        ASSERT_NE(t, nullptr);
        for (int turns = 0; t->steps[t->step] != &DWIN::copy_block_to_screen; turns++) {
            ASSERT_LT(turns, 100000);
            BACKGROUND_DRAW::dispatch_root();
            ASSERT_EQ(BACKGROUND_DRAW::find(d), t);
        }
        c.step(d);
        run_tasks();
        std::vector<unsigned char> stepped = picture_of(d);

        d->refresh_drawing();
        run_tasks();
        EXPECT_TRUE(stepped == picture_of(d)) << "the picture after the step is the new view's";
        delete d;
    }
}

TEST_F(DwinTest, ScrollAndRelocateArithmetic) {
    DWIN *d = open();
    int sx1 = d->get_scrn_x1(), sy1 = d->get_scrn_y1();
    d->slider_slog(500);  // world 3168 x 2640, scroll base 1008, 840
    struct Scroll {
        int position;
        int ndc;
        int left;  // top-left document pixel
    };
    // p = 1008 + 576 x position / 1000 + 288; centre p x 1024 / 3168.
    const Scroll h[] = {{0, 418, 1008}, {500, 512, 1296}, {1000, 605, 1584}};
    for (const Scroll &c : h) {
        SCOPED_TRACE("horizontal " + std::to_string(c.position));
        d->slider_hlog(c.position);
        EXPECT_EQ(d->get_ndc_x(), c.ndc);
        EXPECT_EQ(d->get_ddev()->x_origin + sx1, c.left);
    }
    // p = 840 + 480 x position / 1000 + 240; centre p x 1024 / 2640.
    const Scroll v[] = {{0, 418, 840}, {1000, 605, 1320}};
    for (const Scroll &c : v) {
        SCOPED_TRACE("vertical " + std::to_string(c.position));
        d->slider_vlog(c.position);
        EXPECT_EQ(d->get_ndc_y(), c.ndc);
        EXPECT_EQ(d->get_ddev()->y_origin + sy1, c.left);
    }
    // A zoom keeps the centre the scroll asked for: 605 x 3168 >> 10 =
    // 1871, less half the picture.
    d->slider_slog(500);
    EXPECT_EQ(d->get_ddev()->x_origin + sx1, 1583);

    // The locator's requests: the far left clamps to document pixel 0 and
    // the centre is corrected to the clamped one (288 x 1024 / 3168 = 93);
    // the far right to the world's end (2880 x 1024 / 3168 = 930).
    struct Relocate {
        long x, y;
        int ndc_x, ndc_y, left, top;
    };
    const Relocate r[] = {
        {0, 0, 93, 93, 0, 0},
        {-300, -5000, 93, 93, 0, 0},
        {1024, 1024, 930, 930, 2592, 2160},
        {512, 512, 512, 512, 1296, 1080},
    };
    for (const Relocate &c : r) {
        SCOPED_TRACE("relocate " + std::to_string(c.x));
        d->relocate_sliders(c.x, c.y);
        EXPECT_EQ(d->get_ndc_x(), c.ndc_x);
        EXPECT_EQ(d->get_ndc_y(), c.ndc_y);
        EXPECT_EQ(d->get_ddev()->x_origin + sx1, c.left);
        EXPECT_EQ(d->get_ddev()->y_origin + sy1, c.top);
    }
    // Relocated to the left edge: scroll base 0, the horizontal slider at
    // (0 + 576 - 288 - 0) x 1000 / 576 = 500... of the stretch from 0.
    d->relocate_sliders(0, 512);
    EXPECT_EQ(d->get_scrollable_xbase(), 0);
    EXPECT_EQ(d->get_horizontal_slider()->get_position() / 1000, 0);
}

// Nothing moves before the picture has been drawn once.
TEST_F(DwinTest, SlidersWaitForTheFirstPicture) {
    DWIN *d = new DWIN(nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr);
    EXPECT_EQ(d->get_picture_ready(), 0);
    int origin = d->get_ddev()->x_origin;
    d->slider_slog(0);
    d->slider_hlog(1000);
    EXPECT_EQ(d->get_world_xrange(), 576);
    EXPECT_EQ(d->get_ddev()->x_origin, origin);
    EXPECT_EQ(origin, -d->get_scrn_x1());
    delete d;
}

// ---------------------------------------------------------------- background redraw

TEST_F(DwinTest, FullRedrawShowsThePictureInOnePiece) {
    for (int objects : {0, 3}) {
        SCOPED_TRACE(std::to_string(objects) + " objects");
        DWIN *d = open();
        for (int i = 0; i < objects; i++)
            d->get_gph_obj()->append(BOX_OBJECT::make(d->get_ddev(), 10 + 100 * i, 10, 60 + 100 * i, 60, 40 + i));
        fill_picture(d, 7);
        x11_flush();
        rec.puts.clear();
        rec.other = 0;
        d->refresh_drawing();
        ASSERT_NE(BACKGROUND_DRAW::find(d), nullptr);
        int turns = 0;
        while (BACKGROUND_DRAW::find(d)) {
            // Until the last step the window shows the old picture.
            EXPECT_EQ(count_in(d, 7), d->get_scrn_xlen() * d->get_scrn_ylen()) << "turn " << turns;
            BACKGROUND_DRAW::dispatch_root();
            turns++;
        }
        // 576 x 480 bytes cleared 4096 a turn: 68 turns, then the start,
        // the map, the objects and the copy.
        EXPECT_GE(turns, 1 + 68 + 1 + 1 + 1 + 1);
        EXPECT_EQ(rec.touching(d->get_scrn_x1(), d->get_scrn_y1(), d->get_scrn_x2(), d->get_scrn_y2()), 1);
        EXPECT_EQ(rec.other, 0);
        for (int i = 0; i < objects; i++)
            EXPECT_EQ(count_in(d, 40 + i), 51 * 51);
        EXPECT_EQ(count_in(d, 0), d->get_scrn_xlen() * d->get_scrn_ylen() - objects * 51 * 51);
        delete d;
    }
}

TEST_F(DwinTest, FocusLostDuringRedrawMarksDirtyAndRepaintsOnReturn) {
    DWIN *d = open();
    d->get_gph_obj()->append(BOX_OBJECT::make(d->get_ddev(), 10, 10, 20, 20, 44));
    fill_picture(d, 7);
    d->refresh_drawing();
    BACKGROUND_DRAW::dispatch_root();
    COVER *c = new COVER();
    c->draw();
    EXPECT_FALSE(d->has_frame_focus());
    BACKGROUND_DRAW::dispatch_root();
    EXPECT_EQ(BACKGROUND_DRAW::find(d), nullptr) << "the task is gone";
    EXPECT_EQ(d->is_dirty(), 1);
    EXPECT_EQ(count_in(d, 44), 0);
    delete c;  // the window has the focus again
    EXPECT_TRUE(d->has_frame_focus());
    EXPECT_EQ(d->is_dirty(), 0);
    ASSERT_NE(BACKGROUND_DRAW::find(d), nullptr) << "a full repaint";
    run_tasks();
    EXPECT_EQ(count_in(d, 44), 11 * 11);
    EXPECT_EQ(count_in(d, 7), 0);
}

TEST_F(DwinTest, ASecondRedrawReplacesOnlyItsOwnWindowsTask) {
    DWIN *a = open();
    DWIN *b = open();
    b->refresh_drawing();
    a->refresh_drawing();
    BACKGROUND_DRAW *of_b = BACKGROUND_DRAW::find(b);
    EXPECT_EQ(BACKGROUND_DRAW::count(), 2);
    a->refresh_drawing();
    EXPECT_EQ(BACKGROUND_DRAW::count(), 2);
    EXPECT_EQ(BACKGROUND_DRAW::find(b), of_b);
    EXPECT_EQ(BACKGROUND_DRAW::root->window, a) << "new tasks go to the head";
    // The window without the focus loses its task when it comes to run it.
    run_tasks();
    EXPECT_EQ(a->is_dirty(), 1);
    EXPECT_EQ(b->is_dirty(), 0);
}

TEST_F(DwinTest, RedrawOffPaintsAtOnce) {
    DWIN *d = open();
    d->get_gph_obj()->append(BOX_OBJECT::make(d->get_ddev(), 10, 10, 20, 20, 44));
    fill_picture(d, 7);
    d->set_dwin_refresh_drawing_in_background(0);
    d->refresh_drawing();
    EXPECT_EQ(BACKGROUND_DRAW::root, nullptr);
    EXPECT_EQ(count_in(d, 44), 121);
    EXPECT_EQ(count_in(d, 7), 0);
    // The screen refresh paints every window at once and puts the switch
    // back.
    d->set_dwin_refresh_drawing_in_background(1);
    CONTROL_FRAME::refresh_screen();
    EXPECT_EQ(BACKGROUND_DRAW::root, nullptr);
    EXPECT_EQ(d->get_dwin_refresh_drawing_in_background(), 1);
    EXPECT_EQ(count_in(d, 44), 121);
}

TEST_F(DwinTest, WindowDeletedWithATaskPending) {
    DWIN *d = open();
    d->refresh_drawing();
    BACKGROUND_DRAW::dispatch_root();
    d->refresh_non_edit_display();
    delete d;
    EXPECT_EQ(BACKGROUND_DRAW::root, nullptr);
    BACKGROUND_DRAW::dispatch_root();  // nothing left to read the window
}

TEST_F(DwinTest, PictureSizeChangeRestartsTheRedrawAtTheNewSize) {
    DWIN *d = open();
    d->refresh_drawing();
    for (int i = 0; i < 10; i++)
        BACKGROUND_DRAW::dispatch_root();
    ASSERT_NE(BACKGROUND_DRAW::find(d), nullptr);
    d->resize_control_parent_relative(0, 0, -100, -60);
    int w = d->get_scrn_xlen(), h = d->get_scrn_ylen();
    ASSERT_EQ(w, 476);
    ASSERT_EQ(h, 420);
    fill_picture(d, 7);
    x11_flush();
    rec.puts.clear();
    BACKGROUND_DRAW::dispatch_root();
    BACKGROUND_DRAW *t = BACKGROUND_DRAW::find(d);
    ASSERT_NE(t, nullptr);
    run_tasks(3);
    ASSERT_NE(t = BACKGROUND_DRAW::find(d), nullptr);
    ASSERT_NE(t->current_block, nullptr);
    EXPECT_EQ(blk_xlen(t->current_block), w);
    EXPECT_EQ(blk_ylen(t->current_block), h);
    run_tasks();
    EXPECT_EQ(count_in(d, 7), 0) << "the new area is painted whole";
    ASSERT_EQ(rec.puts.size(), 1u);
    EXPECT_EQ(rec.puts[0].w, w);
    EXPECT_EQ(rec.puts[0].h, h);
}

// The edit redraw repairs what the erased edited object covered with the
// picture of the others, by exclusive or, rows of at least 4096 pixels a
// turn, each turn's rows one rectangle to the window.
TEST_F(DwinTest, EditRedrawRepairsUnderTheEditedObject) {
    DWIN *d = open();
    DDEV *dd = d->get_ddev();
    BOX_OBJECT *under = BOX_OBJECT::make(dd, 0, 0, 99, 99, 40);
    BOX_OBJECT *edited = BOX_OBJECT::make(dd, 50, 50, 149, 149, 50);
    d->get_gph_obj()->append(under);
    d->get_gph_obj()->append(edited);
    d->set_dwin_refresh_drawing_in_background(0);
    d->refresh_drawing();
    d->set_dwin_refresh_drawing_in_background(1);
    int sx = d->get_scrn_x1(), sy = d->get_scrn_y1();
    ASSERT_EQ(px(sx + 75, sy + 75), 50);
    // A drag begins: the edited object is erased and hidden; a rubber band
    // is drawn by exclusive or beside it.
    DWIN::get_ed_obj_list()->append(new EDIT_OF(edited));
    push_clip_region(d->get_scrn_x1(), d->get_scrn_y1(), d->get_scrn_x2(), d->get_scrn_y2());
    edited->dwin_erase();
    pop_clip_region();
    edited->make_visible(0);
    screen_base[size_t(sy + 120) * W + sx + 300] ^= 0x21;
    x11_flush();
    rec.puts.clear();
    rec.other = 0;
    d->refresh_non_edit_display();
    std::vector<int> rows;
    while (BACKGROUND_DRAW *t = BACKGROUND_DRAW::find(d)) {
        bool xor_pass = t->step == 11;
        BACKGROUND_DRAW::dispatch_root();
        if (xor_pass)
            rows.push_back(BACKGROUND_DRAW::find(d) ? BACKGROUND_DRAW::find(d)->row : d->get_scrn_ylen());
    }
    EXPECT_EQ(px(sx + 75, sy + 75), 40) << "the object below shows again";
    EXPECT_EQ(px(sx + 120, sy + 120), 0) << "nothing else under the edited object";
    EXPECT_EQ(px(sx + 10, sy + 10), 40) << "outside the edited object untouched";
    EXPECT_EQ(px(sx + 300, sy + 120), 0x21) << "the rubber band stays";
    EXPECT_EQ(edited->is_visible(), 0);
    // 576 wide: (576 + 4095) / 576 = 8 rows a turn.
    ASSERT_EQ(rows.size(), 60u);
    for (size_t i = 0; i < rows.size(); i++)
        EXPECT_EQ(rows[i], int(8 * (i + 1)));
    // Only the rows where pixels changed reach the window, each turn as one
    // rectangle of whole picture rows.
    ASSERT_FALSE(rec.puts.empty());
    for (const RECORDING_BACKEND::Put &p : rec.puts) {
        EXPECT_EQ(p.w, d->get_scrn_xlen());
        EXPECT_LE(p.h, 8);
    }
    EXPECT_EQ(rec.other, 0) << "never a request per pixel";
    int covered = 0;
    for (const RECORDING_BACKEND::Put &p : rec.puts)
        covered += p.h;
    EXPECT_EQ(covered, 56) << "rows 50 to 99 of the overlap, in turns of 8 from row 48";
}

// The rows a turn follow the picture's width: (w + 4095) / w whole rows,
// one row a turn from 4096 pixels on (a picture that wide reaches past the
// screen, whose part the pass leaves alone).
TEST_F(DwinTest, EditRedrawRowsPerTurnFollowTheWidth) {
    struct Case {
        int grow;  // added to the frame's width
        int width, rows;
    };
    const Case cases[] = {{-100, 476, 9}, {0, 576, 8}, {3520, 4096, 1}, {3700, 4276, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE("width " + std::to_string(c.width));
        DWIN *d = open();
        d->resize_control_parent_relative(0, 0, c.grow, 0);
        ASSERT_EQ(d->get_scrn_xlen(), c.width);
        run_tasks();
        d->refresh_non_edit_display();
        std::vector<int> rows;
        while (BACKGROUND_DRAW *t = BACKGROUND_DRAW::find(d)) {
            bool xor_pass = t->step == 11;
            BACKGROUND_DRAW::dispatch_root();
            if (xor_pass && BACKGROUND_DRAW::find(d))
                rows.push_back(BACKGROUND_DRAW::find(d)->row);
        }
        ASSERT_GE(rows.size(), 2u);
        EXPECT_EQ(rows[0], c.rows);
        EXPECT_EQ(rows[1], 2 * c.rows);
        delete d;
    }
}

// ---------------------------------------------------------------- focus and locator

TEST_F(DwinTest, TheModeFollowsTheFocus) {
    DWIN *a = open();
    EXPECT_EQ(focused_dwin, a);
    EXPECT_EQ(a->get_zone(), a->get_own_zone());
    // A mode installed in the focused window.
    a->get_zone()->set_obj_left_button_pressed(task_func(&DWIN::track_mouse));
    DWIN *b = open();
    EXPECT_EQ(focused_dwin, b);
    EXPECT_EQ(a->get_zone(), DWIN::focus_zone_state);
    EXPECT_EQ(DWIN::focus_zone_state_valid, 1);
    EXPECT_TRUE(b->get_own_zone()->get_obj_func(ZE_LEFT_BUTTON_PRESSED) == task_func(&DWIN::track_mouse));
    // A mode chosen while no window has the focus (a menu is on top)
    // arrives in the next window that gains it.
    COVER *c = new COVER();
    c->draw();
    EXPECT_EQ(focused_dwin, nullptr);
    b->get_zone()->set_obj_right_button_pressed(task_func(&DWIN::track_mouse));
    EXPECT_TRUE(b->get_own_zone()->get_obj_func(ZE_RIGHT_BUTTON_PRESSED) != task_func(&DWIN::track_mouse));
    a->set_frame_focus();
    EXPECT_EQ(focused_dwin, a);
    EXPECT_TRUE(a->get_own_zone()->get_obj_func(ZE_RIGHT_BUTTON_PRESSED) == task_func(&DWIN::track_mouse));
    EXPECT_TRUE(a->get_own_zone()->get_obj_func(ZE_LEFT_BUTTON_PRESSED) == task_func(&DWIN::track_mouse));
}

TEST_F(DwinTest, LocatorShowsTheViewAndMovesWithTheFocus) {
    DWIN *a = open();
    a->create_locator();
    LOCATOR *l = a->get_locator() ? a->get_locator() : DWIN::focus_locator_state;
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(LOCATOR::dwin, a);
    // "dwin.locator_xlen" 240 and the picture's 576 x 480 give a height of
    // 200.
    EXPECT_EQ(l->get_x2() - l->get_x1(), key("dwin.locator_xlen"));
    EXPECT_EQ(l->get_y2() - l->get_y1(), 200);
    a->set_frame_focus();
    EXPECT_EQ(a->get_locator(), l);
    // At the top of the zoom the view box fills the scroll box, and both
    // the picture area, up to its last pixel.
    LOCATOR::STATE s = l->get_state();
    EXPECT_EQ(s.view_x1, 0);
    EXPECT_EQ(s.view_y1, 0);
    EXPECT_EQ(s.view_x2, l->get_xlen() - 1);
    EXPECT_EQ(s.view_y2, l->get_ylen() - 1);
    EXPECT_TRUE(s.view_x1 == s.scroll_x1 && s.view_x2 == s.scroll_x2 && s.view_y1 == s.scroll_y1 &&
                s.view_y2 == s.scroll_y2);
    EXPECT_NEAR(s.cross_x, l->get_xlen() / 2, 1);
    EXPECT_NEAR(s.cross_y, l->get_ylen() / 2, 1);
    // The view box and the cross are drawn in the picture area.
    EXPECT_EQ(px(l->get_xbase(), l->get_ybase()), 15);
    EXPECT_EQ(px(l->get_xbase() + s.cross_x, l->get_ybase() + 40), 15);
    // A view change that moves nothing the locator draws redraws nothing.
    x11_flush();
    rec.puts.clear();
    rec.other = 0;
    l->refresh();
    a->slider_hlog(700);  // nothing to scroll at the top of the zoom
    x11_flush();
    EXPECT_EQ(rec.other, 0);
    EXPECT_EQ(rec.touching(l->get_xbase(), l->get_ybase(), l->get_xbase() + l->get_xlen() - 1,
                           l->get_ybase() + l->get_ylen() - 1),
              0);
    // Zoomed in, a press at the locator's centre asks for the world's
    // centre; one in its corner is corrected to the nearest reachable one.
    a->slider_slog(500);
    MOUSE m{};
    m.x = l->get_xbase() + l->get_xlen() / 2;
    m.y = l->get_ybase() + l->get_ylen() / 2;
    l->locator_pressed(&m, &m);
    EXPECT_NEAR(a->get_ndc_x(), 512, 3);
    EXPECT_NEAR(a->get_ndc_y(), 512, 3);
    m.x = l->get_xbase();
    m.y = l->get_ybase();
    l->use_locator(&m, &m);
    EXPECT_EQ(a->get_ndc_x(), 93);
    EXPECT_EQ(a->get_ndc_y(), 93);
    EXPECT_EQ(l->get_state().view_x1, 0);
    l->locator_released(&m, &m);
    // A second window gets the locator with the focus; closing it hands
    // the locator back to the first.
    DWIN *b = open();
    EXPECT_EQ(b->get_locator(), l);
    EXPECT_EQ(LOCATOR::dwin, b);
    b->quit_dwin();
    EXPECT_EQ(a->get_locator(), l);
    EXPECT_EQ(LOCATOR::dwin, a);
    // With no other window the locator goes with the last one.
    int frames = CONTROL_FRAME::get_count();
    a->quit_dwin();
    EXPECT_EQ(CONTROL_FRAME::get_count(), frames - 2);
    EXPECT_EQ(LOCATOR::dwin, nullptr);
    EXPECT_EQ(DWIN::focus_locator_state, nullptr);
}

TEST_F(DwinTest, ShowLocatorTogglesTheOneLocator) {
    DWIN *a = open();
    int frames = CONTROL_FRAME::get_count();
    a->cross_hairs_toggle();
    EXPECT_EQ(CONTROL_FRAME::get_count(), frames + 1);
    // Chosen from a menu on top: the locator is in transit and still the
    // window's; the second toggle deletes it instead of making another.
    COVER *c = new COVER();
    c->draw();
    a->cross_hairs_toggle();
    EXPECT_EQ(CONTROL_FRAME::get_count(), frames + 1) << "cover, no locator";
    EXPECT_EQ(DWIN::focus_locator_state, nullptr);
    EXPECT_EQ(LOCATOR::dwin, nullptr);
}

// ---------------------------------------------------------------- close and quit

TEST_F(DwinTest, CloseHandsTheDrawingToTheContextAfterTheWindowIsGone) {
    CONTEXT ctx;
    DDEV group;
    group.scale = 200;
    OBJECT_LIST members;
    members.append(BOX_OBJECT::make(&group, 10, 20, 30, 40, 41));
    members.append(BOX_OBJECT::make(&group, 50, 60, 70, 80, 42));
    DWIN *d = open(&ctx, &members, 200, 100);
    ASSERT_EQ(d->get_gph_obj()->get_len(), 2);
    EXPECT_EQ(members.get_len(), 2) << "the given list stays with the caller";
    EXPECT_EQ(d->get_gph_obj()->get(1)->get_id(), 1);
    d->close_dwin();
    ASSERT_NE(ctx.got, nullptr);
    EXPECT_EQ(ctx.windows_at_call, 0u);
    ASSERT_EQ(ctx.got->get_len(), 2);
    for (int i = 0; i < 2; i++) {
        BOX_OBJECT *b = static_cast<BOX_OBJECT *>(ctx.got->get(i));
        EXPECT_EQ(b->get_id(), -1);
        ASSERT_NE(b->frame_override, nullptr);
        EXPECT_EQ(b->frame_override->scale, 200) << "a frame of the drawing's width";
        EXPECT_EQ(b->colour, 41 + i);
    }
    EXPECT_FLOAT_EQ(static_cast<BOX_OBJECT *>(ctx.got->get(1))->x1, 50 / 200.0f);
    delete ctx.got;
    // Quit only tells the context, after the window is gone.
    CONTEXT q;
    DWIN *e = open(&q);
    e->set_drawing_changed(1);  // a group's window does not ask
    e->quit_dwin();
    EXPECT_EQ(q.aborted, 1);
    EXPECT_EQ(q.windows_at_call, 0u);
    EXPECT_EQ(q.got, nullptr);
}

TEST_F(DwinTest, UnsavedChangesAskBeforeCloseQuitAndExit) {
    struct Case {
        const char *name;
        void (*ask)(DWIN *);
    };
    const Case cases[] = {
        {"close", [](DWIN *d) { d->close_dwin(); }},
        {"quit", [](DWIN *d) { d->quit_dwin(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Unchanged: the window goes at once with its objects.
        DWIN *plain = open();
        plain->get_gph_obj()->append(BOX_OBJECT::make(plain->get_ddev(), 0, 0, 5, 5));
        int deleted = BOX_OBJECT::deleted;
        c.ask(plain);
        EXPECT_TRUE(DWIN::all_windows.empty());
        EXPECT_EQ(BOX_OBJECT::deleted, deleted + 1);
        // Changed: a question; cancel keeps all, discard closes.
        DWIN *d = open();
        d->get_gph_obj()->append(BOX_OBJECT::make(d->get_ddev(), 0, 0, 5, 5));
        d->set_drawing_changed(1);
        int frames = CONTROL_FRAME::get_count();
        c.ask(d);
        ASSERT_EQ(CONTROL_FRAME::get_count(), frames + 1);
        UNSAVED_QUESTION *q = dynamic_cast<UNSAVED_QUESTION *>(CONTROL_FRAME::get_control_frame(frames));
        ASSERT_NE(q, nullptr);
        c.ask(d);
        EXPECT_EQ(CONTROL_FRAME::get_count(), frames + 1) << "one question at a time";
        q->cancel_pressed(nullptr, nullptr);
        EXPECT_EQ(CONTROL_FRAME::get_count(), frames);
        ASSERT_EQ(DWIN::all_windows.size(), 1u);
        EXPECT_EQ(d->get_gph_obj()->get_len(), 1);
        c.ask(d);
        q = dynamic_cast<UNSAVED_QUESTION *>(CONTROL_FRAME::get_control_frame(frames));
        ASSERT_NE(q, nullptr);
        // The question is laid out from the default font inside the screen.
        EXPECT_GE(q->get_x1(), 0);
        EXPECT_LT(q->get_x2(), W);
        q->discard_pressed(nullptr, nullptr);
        EXPECT_TRUE(DWIN::all_windows.empty());
        EXPECT_EQ(CONTROL_FRAME::get_count(), frames - 1);
    }
    // "exit" asks while any window without a context has changes.
    DWIN *d = open();
    CONTEXT ctx;
    DWIN *group = open(&ctx);
    group->set_drawing_changed(1);
    exit_proc(nullptr);
    EXPECT_EQ(exit_flg, 1) << "a group's window does not hold the exit";
    exit_flg = 0;
    d->set_drawing_changed(1);
    exit_proc(nullptr);
    EXPECT_EQ(exit_flg, 0);
    ASSERT_NE(UNSAVED_QUESTION::exit_question, nullptr);
    UNSAVED_QUESTION::exit_question->cancel_pressed(nullptr, nullptr);
    EXPECT_EQ(exit_flg, 0);
    EXPECT_EQ(DWIN::all_windows.size(), 2u);
    exit_proc(nullptr);
    ASSERT_NE(UNSAVED_QUESTION::exit_question, nullptr);
    UNSAVED_QUESTION::exit_question->discard_pressed(nullptr, nullptr);
    EXPECT_EQ(exit_flg, 1);
    EXPECT_EQ(UNSAVED_QUESTION::exit_question, nullptr);
}

TEST_F(DwinTest, DialogsOfTheWindowCloseWithIt) {
    DWIN *d = open();
    COVER *kept = new COVER();
    COVER *adopted = new COVER();
    adopted->draw();
    d->adopt_dialog(adopted);
    d->adopt_dialog(adopted);
    EXPECT_EQ(d->get_dialog_count(), 1);
    kept->draw();
    d->adopt_dialog(kept);
    d->release_dialog(kept);  // it closed on its own
    int frames = CONTROL_FRAME::get_count();
    d->quit_dwin();
    EXPECT_EQ(CONTROL_FRAME::get_count(), frames - 2) << "the window and its dialog";
    EXPECT_EQ(CONTROL_FRAME::get_control_frame(CONTROL_FRAME::get_count() - 1), kept);
    // "Select colour": the selector sets the default property's colour and
    // closes with its window.
    if (!DEFAULT_PROPERTY::default_property)
        DEFAULT_PROPERTY::default_property = DEFAULT_PROPERTY::init_default_property();
    DWIN *e = open();
    e->invoke_colour_selector(300, 300);
    ASSERT_NE(LOCAL_COLOUR_SELECTOR::local_colour_selector, nullptr);
    e->select_colour(77);
    EXPECT_EQ(DEFAULT_PROPERTY::default_property->get_colour(), 77);
    e->quit_dwin();
    EXPECT_EQ(LOCAL_COLOUR_SELECTOR::local_colour_selector, nullptr);
}

// ---------------------------------------------------------------- hooks and reports

TEST_F(DwinTest, HooksOfTheWindow) {
    DWIN *d = open();
    COVER *c = new COVER();
    c->draw();
    ASSERT_NE(toolkit_hooks.get_dwin, nullptr);
    EXPECT_EQ(toolkit_hooks.get_dwin(d), d);
    EXPECT_EQ(toolkit_hooks.get_dwin(c), nullptr);
    EXPECT_EQ(ddev_of_window(d), d->get_ddev());
    EXPECT_EQ(dwin_picture_height(d), 480);
    EXPECT_EQ(d->get_dwin(), d);
    // The services of the dialogs that change the drawing are the list's.
    d->get_gph_obj()->append(BOX_OBJECT::make(d->get_ddev(), 0, 0, 5, 5, 31));
    d->get_gph_obj()->append(BOX_OBJECT::make(d->get_ddev(), 0, 0, 5, 5, 32));
    EXPECT_EQ(dwin_object_hooks.frame(d), d);
    EXPECT_EQ(dwin_object_hooks.get_len(d), 2);
    dwin_object_hooks.swap(d, 0, 1);
    EXPECT_EQ(static_cast<BOX_OBJECT *>(d->get_gph_obj()->get(0))->colour, 32);
    EXPECT_EQ(d->get_drawing_changed(), 1);
    EXPECT_EQ(dwin_object_hooks.set_window_dirty(d), 0) << "the cover has the focus";
    d->get_gph_obj()->get_obj_list()->reset_len();
    d->set_drawing_changed(0);
    // Deleting an object through its menu takes it out of the window's list
    // and counts as a change.
    d->set_frame_focus();
    BOX_OBJECT *a = BOX_OBJECT::make(d->get_ddev(), 0, 0, 5, 5, 33);
    BOX_OBJECT *b = BOX_OBJECT::make(d->get_ddev(), 10, 0, 15, 5, 34);
    d->get_gph_obj()->append(a);
    d->get_gph_obj()->append(b);
    d->draw_all_dwin_objects();
    a->delete_object();
    EXPECT_EQ(d->get_gph_obj()->get_len(), 1);
    EXPECT_EQ(b->get_id(), 0);
    EXPECT_EQ(d->get_drawing_changed(), 1);
    EXPECT_EQ(count_in(d, 33), 0);
    EXPECT_EQ(count_in(d, 34), 36);
    // A redraw from outside marks a window without the focus dirty.
    c->set_frame_focus();
    b->dwin_draw_extern_safe();
    EXPECT_EQ(d->is_dirty(), 1);
    // Reports into the status line before it exists go nowhere.
    MOUSE m{};
    m.x = d->get_scrn_x1();
    d->track_mouse(&m, &m);
    d->display_current_font_id(-1);
}

} // namespace

namespace {

// With the status line: the first window reports edit mode, the pointer's
// document position and the font field.
TEST_F(DwinTest, ReportsReachTheStatusLine) {
    init_main_status_display();
    DWIN *d = open();
    EXPECT_STREQ(dwin_mode_status->get_text(), "edit");
    d->display_current_font_id(-1);
    EXPECT_EQ(std::string(font_id_status->get_text()), std::string(32, ' '));
    d->slider_slog(500);
    dwin_coord_status->set_changed();
    MOUSE m{};
    m.x = d->get_scrn_x1() + 10;
    m.y = d->get_scrn_y1() + 20;
    d->track_mouse(&m, &m);
    EXPECT_EQ(dwin_coord_status->get_changed(), 1);
    // The fields die with the frame; nothing may report into them after.
    delete d;
    delete main_status_display;
    main_status_display = nullptr;
    for (STATUS_DISPLAY **f : {&dwin_coord_status, &dwin_mode_status, &arc_angle_status, &arc_t0_status,
                               &arc_t1_status, &arc_t2_status, &v_xy_status, &font_id_status, &ndc_xy_status,
                               &world_xyrange_status, &val_status, &ddev_size_status, &ddev_xyoffset_status,
                               &hlog1_status, &hlog2_status, &vlog1_status, &new_xyoffset_status})
        *f = nullptr;
}

} // namespace
