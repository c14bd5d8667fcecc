// Glue points in a drawing window on a memory screen: a right
// press on a glue point of an object (added in the window's glue mode)
// opens the glue point's own menu, whose "delete object" takes the glue
// point off its host; a free glue point's menu has the group and level
// options, deletes it from the drawing or puts it into the group under
// it; a line drawn from a glue point is glued to it by the first move, and
// a line moved whole takes the free glue point at its end along; changes
// made through an object's dialogs count as changes to save.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "editor/background_draw.h"
#include "editor/dwin.h"
#include "editor/status_display.h"
#include "objects/catagory.h"
#include "objects/change_level_dialog.h"
#include "objects/glue_object.h"
#include "objects/glue_point_list.h"
#include "objects/gluepoint_object.h"
#include "objects/property.h"
#include "objects/property_dialog.h"
#include "objects/write_object_list.h"
#include "raster/clip.h"
#include "raster/screen.h"
#include "raster/xwin.h"
#include "settings/db.h"
#include "shapes/group.h"
#include "shapes/kinds.h"
#include "shapes/line.h"
#include "toolkit/menu.h"
#include "toolkit/zone.h"

namespace {

const int W = 1024, H = 768;

class NULL_BACKEND : public XWIN_BACKEND {
  public:
    XWIN_KIND kind() const override { return XWIN_NULL; }
    void put_pixels(const unsigned char *, int, int, int, int, int) override {}
    void store_colours(int, int, const unsigned char (*)[3]) override {}
    void define_cursor(unsigned long) override {}
};

class DwinGlue : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        free(launch_dir);
        launch_dir = strdup(VELM_SOURCE_DIR "/data");
        install_dwin_hooks();
        static bool loaders = false;
        if (!loaders) {
            install_property_loaders();
            install_glue_loaders();
            install_shape_loaders();
            install_property_dialogs();
            install_change_level_dialog();
            loaders = true;
        }
        if (!DEFAULT_PROPERTY::default_property)
            DEFAULT_PROPERTY::default_property = DEFAULT_PROPERTY::init_default_property();
    }
    void SetUp() override {
        init_memory_screen(W, H);
        while (clip_stk_indx > 0)
            pop_clip_region();
        reset_clip_region();
        saved_backend = xwin_backend;
        xwin_backend = &null_backend;
        DWIN::focus_zone_state_valid = 0;
        DWIN::focus_zone_state->reset_all_mouse_events();
        init_main_status_display();
        d = new DWIN(nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr);
        d->draw();
        run_tasks();
    }
    void TearDown() override {
        while (MENU::get_activation_cnt() > 0)
            delete MENU::get_activation_menu(MENU::get_activation_cnt());
        while (!DWIN::all_windows.empty())
            delete DWIN::all_windows.back();
        while (CONTROL_FRAME::get_count() > 0)
            delete CONTROL_FRAME::get_control_frame(CONTROL_FRAME::get_count() - 1);
        while (BACKGROUND_DRAW::root)
            delete BACKGROUND_DRAW::root;
        DWIN::get_ed_obj_list()->reset_len();
        ZONE::purge_destroyed_zones();
        dwin_coord_status = dwin_mode_status = arc_angle_status = arc_t0_status = arc_t1_status = nullptr;
        main_status_display = nullptr;
        xwin_backend = saved_backend;
    }
    static void run_tasks() {
        for (int i = 0; BACKGROUND_DRAW::root && i < 1000000; i++)
            BACKGROUND_DRAW::dispatch_root();
    }
    // One turn of the event pump on whatever zone lies under the pointer:
    // the pointer erased, the handler run, the pointer drawn.
    void send(ZONE_EVENT kind, int x, int y) {
        MOUSE previous = cur;
        cur.x = x;
        cur.y = y;
        set_mouse_zone(&cur, ZONE::get_zone(x, y));
        ZONE::set_current_event(kind, &cur);
        ZONE::invoke_func(&cur, &previous);
        run_tasks();
    }
    // A left drag in the window's current creation mode, confirmed by a
    // right press.
    void drag(int ax, int ay, int bx, int by) {
        cur.left = 1;
        cur.left_x = ax;
        cur.left_y = ay;
        cur.left_cnt = 1;
        send(ZE_LEFT_BUTTON_PRESSED, ax, ay);
        send(ZE_MOUSE_MOVED_WHILE_LEFT_BUTTON_DOWN, bx, by);
        cur.right = 1;
        send(ZE_RIGHT_BUTTON_PRESSED, bx, by);
        cur.right = 0;
        send(ZE_RIGHT_BUTTON_RELEASED, bx, by);
        cur.left = 0;
        send(ZE_LEFT_BUTTON_RELEASED, bx, by);
    }
    // A drag as the event pump gives it: every turn erases the pointer
    // first and draws it last.
    void turn(ZONE_EVENT kind, int x, int y) {
        send(ZE_ERASE_MOUSE_PTR, cur.x, cur.y);
        send(kind, x, y);
        send(ZE_DRAW_MOUSE_PTR, x, y);
    }
    void full_drag(int ax, int ay, int bx, int by) {
        cur.left = 1;
        cur.left_x = ax;
        cur.left_y = ay;
        cur.left_cnt = 1;
        send(ZE_LEFT_BUTTON_PRESSED, ax, ay);
        send(ZE_DRAW_MOUSE_PTR, ax, ay);
        for (int step = 1; step <= 4; step++)
            turn(ZE_MOUSE_MOVED_WHILE_LEFT_BUTTON_DOWN, ax + (bx - ax) * step / 4, ay + (by - ay) * step / 4);
        cur.right = 1;
        turn(ZE_RIGHT_BUTTON_PRESSED, bx, by);
        cur.right = 0;
        turn(ZE_RIGHT_BUTTON_RELEASED, bx, by);
        cur.left = 0;
        turn(ZE_LEFT_BUTTON_RELEASED, bx, by);
        send(ZE_ERASE_MOUSE_PTR, bx, by);
    }
    // A right press alone in the picture: the menu that opens, null when
    // none.
    MENU *right_press(int x, int y) {
        cur.right = 1;
        send(ZE_RIGHT_BUTTON_PRESSED, x, y);
        cur.right = 0;
        return MENU::get_activation_cnt() > 0 ? MENU::get_activation_menu(MENU::get_activation_cnt()) : nullptr;
    }
    static std::string title(MENU *m) { return m && m->get_title() ? m->get_title()->get_title() : ""; }
    static std::vector<std::string> options(MENU *m) {
        std::vector<std::string> v;
        for (int i = 0; m && i < m->get_option_list()->get_cnt(); i++)
            v.push_back(m->get_option_list()->get(i)->get_str());
        return v;
    }
    // A left press on the option of that text; where it was chosen.
    void choose(MENU *m, const std::string &text, int &x, int &y) {
        std::vector<std::string> o = options(m);
        int i = 0;
        while (i < (int)o.size() && o[i] != text)
            i++;
        ASSERT_LT(i, (int)o.size()) << text;
        int rx1, ry1, rx2, ry2;
        m->get_option_list()->get_row(i, rx1, ry1, rx2, ry2);
        x = rx1 + 4;
        y = (ry1 + ry2) / 2;
        cur.left = 1;
        send(ZE_LEFT_BUTTON_PRESSED, x, y);
        cur.left = 0;
        send(ZE_LEFT_BUTTON_RELEASED, x, y);
    }
    void choose(MENU *m, const std::string &text) {
        int x, y;
        choose(m, text, x, y);
    }
    static std::string mode_text() { return dwin_mode_status ? dwin_mode_status->get_text() : ""; }
    // The pixels of a colour in the 7 by 7 square of a glue mark.
    static int mark_pixels(int cx, int cy, int colour) {
        int n = 0;
        for (int y = cy - 3; y <= cy + 3; y++)
            for (int x = cx - 3; x <= cx + 3; x++)
                n += *screen_addr(x, y) == colour;
        return n;
    }

    // A rectangle drawn in the window with one glue point on the middle
    // of its top side, added in the window's glue mode.
    GRAPHIC_OBJECT_CORE *rectangle_with_glue_point(GLUE_OBJECT *&g) {
        d->install_new_rectangle();
        drag(rx, ry, rx + 80, ry + 60);
        EXPECT_EQ(d->get_gph_obj()->get_len(), 1);
        GRAPHIC_OBJECT_CORE *r = d->get_gph_obj()->get(0);
        d->install_dwin_glue_obj();
        drag(rx + 40, ry, rx + 40, ry);
        d->install_new_rectangle();
        EXPECT_EQ(r->get_glue_point_cnt(), 1);
        g = r->get_glue_point_cnt() == 1 ? r->get_glue_point(0) : nullptr;
        return r;
    }

    NULL_BACKEND null_backend;
    XWIN_BACKEND *saved_backend = nullptr;
    DWIN *d = nullptr;
    MOUSE cur{};
    int rx = 0, ry = 0;
};

TEST_F(DwinGlue, AGluePointOfAnObjectOpensItsOwnMenuAndLeavesItsHost) {
    rx = d->get_scrn_x1() + 200;
    ry = d->get_scrn_y1() + 150;
    GLUE_OBJECT *g = nullptr;
    GRAPHIC_OBJECT_CORE *r = rectangle_with_glue_point(g);
    ASSERT_NE(g, nullptr);
    GLUE_POINT_ID id = g->get_glue_point_id();
    int gx = g->get_x1() - d->get_ddev()->x_origin, gy = g->get_y1() - d->get_ddev()->y_origin;
    EXPECT_GT(mark_pixels(gx, gy, 5), 0) << "the mark shows";

    // On the rectangle's side away from the glue point: the rectangle's
    // own menu.
    MENU *m = right_press(rx + 10, ry);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(title(m), "Rectangle Object Menu");
    delete m;

    // On the glue point: its menu, with the four options in order.
    m = right_press(gx + 1, gy);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(title(m), "Glue Point Menu");
    EXPECT_EQ(options(m), (std::vector<std::string>{"edit object", "properties", "category", "delete object"}));
    EXPECT_EQ(m->get_x1(), gx + 1 - 4) << "opened at the pointer";

    // "properties": the glue point's property dialog 8 pixels above and
    // left of the point of choice.
    int cx, cy;
    choose(m, "properties", cx, cy);
    EXPECT_EQ(MENU::get_activation_cnt(), 0) << "the menu closed";
    CONTROL_FRAME *dlg = CONTROL_FRAME::find_control_frame("property_dialog", 1);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->get_x1(), cx - 8);
    EXPECT_EQ(dlg->get_y1(), cy - 8);
    delete dlg;

    // "edit object" puts the window into edit mode.
    EXPECT_EQ(mode_text(), "rectangle");
    m = right_press(gx, gy + 1);
    ASSERT_EQ(title(m), "Glue Point Menu");
    choose(m, "edit object");
    EXPECT_EQ(mode_text(), "edit");

    // "category": the category editor for the glue point's property.
    m = right_press(gx, gy + 1);
    ASSERT_EQ(title(m), "Glue Point Menu");
    choose(m, "category");
    CONTROL_FRAME *cats = CONTROL_FRAME::find_control_frame("cat_selector", 1);
    ASSERT_NE(cats, nullptr);
    delete cats;

    // "delete object": the glue point leaves the rectangle, which stays,
    // and its mark leaves the screen.
    d->set_drawing_changed(0);
    m = right_press(gx, gy);
    ASSERT_EQ(title(m), "Glue Point Menu");
    choose(m, "delete object");
    EXPECT_EQ(d->get_drawing_changed(), 1) << "a change to save";
    ASSERT_EQ(d->get_gph_obj()->get_len(), 1);
    EXPECT_EQ(d->get_gph_obj()->get(0), r);
    EXPECT_EQ(r->get_glue_point_cnt(), 0);
    EXPECT_FALSE(id.valid()) << "its id is released";
    EXPECT_EQ(mark_pixels(gx, gy, 5), 0) << "the mark is erased";
    // Now the same place opens the rectangle's menu.
    m = right_press(gx, gy);
    EXPECT_EQ(title(m), "Rectangle Object Menu");
}

TEST_F(DwinGlue, AFreeGluePointsMenuHasTheGroupAndLevelOptionsAndDeletesIt) {
    d->install_new_glue_point();
    int x = d->get_scrn_x1() + 120, y = d->get_scrn_y1() + 90;
    drag(x, y, x, y);
    ASSERT_EQ(d->get_gph_obj()->get_len(), 1);
    GRAPHIC_OBJECT_CORE *o = d->get_gph_obj()->get(0);
    ASSERT_EQ(o->get_type(), GRAPHIC_OBJECT_GLUEPOINT);
    GLUE_POINT_ID id = get_gluepoint_object(o)->get_own_glue_point()->get_glue_point_id();
    EXPECT_GT(mark_pixels(x, y, 5), 0) << "the mark shows";
    d->set_drawing_changed(0);

    MENU *m = right_press(x, y);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(title(m), "Glue Point Menu");
    EXPECT_EQ(options(m), (std::vector<std::string>{"edit object", "properties", "level", "category", "add to group",
                                                    "gather", "delete object"}));

    // "level": the level dialog of this object, 8 above and left of the
    // point of choice.
    int cx, cy;
    choose(m, "level", cx, cy);
    CONTROL_FRAME *lv = CONTROL_FRAME::find_control_frame("change_level_dialog", 1);
    ASSERT_NE(lv, nullptr);
    EXPECT_EQ(lv->get_x1(), cx - 8);
    EXPECT_EQ(lv->get_y1(), cy - 8);
    delete lv;

    m = right_press(x, y);
    ASSERT_EQ(title(m), "Glue Point Menu");
    choose(m, "edit object");
    EXPECT_EQ(mode_text(), "edit");

    // "delete object": out of the drawing and off the screen, and the
    // drawing counts as changed.
    m = right_press(x, y);
    ASSERT_EQ(title(m), "Glue Point Menu");
    choose(m, "delete object");
    EXPECT_EQ(d->get_gph_obj()->get_len(), 0);
    EXPECT_FALSE(id.valid());
    EXPECT_EQ(d->get_drawing_changed(), 1);
    EXPECT_EQ(mark_pixels(x, y, 5), 0);
    // Nothing is under the pointer now: the window's own menu.
    m = right_press(x, y);
    EXPECT_EQ(title(m), "Draw Window");
}

TEST_F(DwinGlue, AFreeGluePointJoinsTheGroupUnderItThroughItsMenu) {
    rx = d->get_scrn_x1() + 200;
    ry = d->get_scrn_y1() + 150;
    d->install_new_rectangle();
    drag(rx, ry, rx + 80, ry + 60);
    d->install_group_dwin_obj();
    full_drag(rx - 20, ry - 20, rx + 100, ry + 80);
    ASSERT_EQ(d->get_gph_obj()->get_len(), 1);
    ASSERT_EQ(d->get_gph_obj()->get(0)->get_type(), GRAPHIC_OBJECT_GROUP);
    GROUP_OBJECT *group = get_group_object(d->get_gph_obj()->get(0));
    ASSERT_EQ(group->get_item_cnt(), 1);
    d->install_new_glue_point();
    drag(rx + 40, ry + 30, rx + 40, ry + 30);
    ASSERT_EQ(d->get_gph_obj()->get_len(), 2);

    MENU *m = right_press(rx + 40, ry + 30);
    ASSERT_EQ(title(m), "Glue Point Menu");
    choose(m, "add to group");
    ASSERT_EQ(d->get_gph_obj()->get_len(), 1) << "out of the drawing's own list";
    EXPECT_EQ(d->get_gph_obj()->get(0), group);
    EXPECT_EQ(group->get_item_cnt(), 2) << "into the group";
}

TEST_F(DwinGlue, ALineFromAGluePointIsGluedByTheFirstMove) {
    rx = d->get_scrn_x1() + 200;
    ry = d->get_scrn_y1() + 150;
    GLUE_OBJECT *g = nullptr;
    GRAPHIC_OBJECT_CORE *r = rectangle_with_glue_point(g);
    ASSERT_NE(g, nullptr);
    int ox = d->get_ddev()->x_origin, oy = d->get_ddev()->y_origin;
    int gx = g->get_x1() - ox, gy = g->get_y1() - oy;
    d->install_new_line();
    full_drag(gx, gy, gx + 50, gy - 100);
    ASSERT_EQ(d->get_gph_obj()->get_len(), 2);
    LINE_OBJECT *l = get_line_object(d->get_gph_obj()->get(1));
    EXPECT_FALSE(l->get_p1_glued_to().valid()) << "a new line is glued to nothing";
    d->install_dwin_edit_obj();
    full_drag(rx - 3, ry + 30, rx - 3 + 40, ry + 30 + 50);
    ASSERT_EQ(d->get_gph_obj()->get_len(), 2);
    r = d->get_gph_obj()->get(0);
    l = get_line_object(d->get_gph_obj()->get(1));
    ASSERT_EQ(r->get_glue_point_cnt(), 1);
    g = r->get_glue_point(0);
    EXPECT_EQ(g->get_x1() - ox, gx + 40);
    EXPECT_EQ(g->get_y1() - oy, gy + 50);
    EXPECT_EQ(l->get_x1() - ox, gx + 40);
    EXPECT_EQ(l->get_y1() - oy, gy + 50);
    EXPECT_TRUE(l->get_p1_glued_to().match(g)) << "glued by the move";
}

TEST_F(DwinGlue, PropertyColourAndCategoryChangesOfAnObjectAreChangesToSave) {
    rx = d->get_scrn_x1() + 200;
    ry = d->get_scrn_y1() + 150;
    GLUE_OBJECT *g = nullptr;
    GRAPHIC_OBJECT_CORE *r = rectangle_with_glue_point(g);
    ASSERT_NE(g, nullptr);
    struct {
        const char *what;
        std::function<void()> change;
    } cases[] = {
        {"the glue point's property, as its dialog reports it",
         [&] { g->notify_property_change_and_refresh(g->get_property()); }},
        {"the rectangle's colour, as the colour selector confirms it", [&] { r->change_object_colour_confirm(9); }},
        {"the rectangle's categories, as the category editor reports them",
         [&] {
             CATAGORY_LIST l;
             r->notify_catagory_list_change(&l);
         }},
    };
    for (auto &c : cases) {
        d->set_drawing_changed(0);
        c.change();
        EXPECT_EQ(d->get_drawing_changed(), 1) << c.what;
    }
}

TEST_F(DwinGlue, ALineMovedWholeTakesTheFreeGluePointAtItsEnd) {
    int x = d->get_scrn_x1() + 150, y = d->get_scrn_y1() + 120;
    d->install_new_glue_point();
    drag(x, y, x, y);
    d->install_new_line();
    full_drag(x, y, x + 140, y);
    ASSERT_EQ(d->get_gph_obj()->get_len(), 2);
    d->install_dwin_edit_obj();
    full_drag(x + 70, y, x + 70 + 30, y + 40);
    ASSERT_EQ(d->get_gph_obj()->get_len(), 2);
    int ox = d->get_ddev()->x_origin, oy = d->get_ddev()->y_origin;
    GLUEPOINT_OBJECT *gp = get_gluepoint_object(d->get_gph_obj()->get(0));
    LINE_OBJECT *l = get_line_object(d->get_gph_obj()->get(1));
    EXPECT_EQ(l->get_x1() - ox, x + 30);
    EXPECT_EQ(l->get_y1() - oy, y + 40);
    EXPECT_EQ(gp->get_x1() - ox, x + 30) << "the free glue point came along";
    EXPECT_EQ(gp->get_y1() - oy, y + 40);
}

}  // namespace


namespace {

// A drawing saved and read back into a new window shows the same pixels:
// a line glued to a host that was then resized, and hosts whose read-back
// outline depends on every bit of their coordinates (a triangle of odd
// size has corners half way between pixels).
TEST_F(DwinGlue, ADrawingReadBackShowsTheSavedPixels) {
    struct CASE {
        const char *what;
        int kind;         // 0 rectangle, 1 circle, 3 polygon
        int w, h;         // the drag that makes it
        int gx, gy;       // a glue point, from the press, or none (-1)
        int ex, ey;       // then an edit drag from here ...
        int dx, dy;       // ... by this much
    };
    const CASE cases[] = {
        {"rectangle heightened, glue on its right side", 0, 60, 40, 60, 13, 30, 40, 0, 5},
        {"rectangle narrowed, glue on its bottom side", 0, 60, 40, 20, 40, 60, 5, -20, 0},
        {"rectangle widened, glue at its bottom right corner", 0, 67, 43, 67, 43, 67, 5, 17, 0},
        {"rectangle heightened, glue on its left side", 0, 81, 52, 0, 17, 30, 52, 0, 9},
        {"circle widened, glue on its ring", 1, 29, 0, 29, 0, 0, 29, 0, 7},
        {"triangle of odd size", 3, 37, 0, -1, -1, -1, -1, 0, 0},
        {"triangle made smaller", 3, 38, 0, -1, -1, 38, 0, -1, 0},
    };
    for (const CASE &c : cases) {
        SCOPED_TRACE(c.what);
        while (!DWIN::all_windows.empty())
            delete DWIN::all_windows.back();
        DWIN::get_ed_obj_list()->reset_len();
        d = new DWIN(nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr);
        d->draw();
        run_tasks();
        int ax = d->get_scrn_x1() + 200, ay = d->get_scrn_y1() + 200;
        int ox = d->get_ddev()->x_origin, oy = d->get_ddev()->y_origin;
        if (c.kind == 0)
            d->install_new_rectangle();
        if (c.kind == 1)
            d->install_new_circle();
        if (c.kind == 3)
            d->install_new_polygon();
        drag(ax, ay, ax + c.w, ay + c.h);
        ASSERT_EQ(d->get_gph_obj()->get_len(), 1);
        if (c.gx >= 0) {
            d->install_dwin_glue_obj();
            drag(ax + c.gx, ay + c.gy, ax + c.gx, ay + c.gy);
            GRAPHIC_OBJECT_CORE *host = d->get_gph_obj()->get(0);
            ASSERT_EQ(host->get_glue_point_cnt(), 1);
            int gx = host->get_glue_point(0)->get_x1() - ox, gy = host->get_glue_point(0)->get_y1() - oy;
            d->install_new_line();
            full_drag(gx, gy, gx + 90, gy - 70);
        }
        if (c.ex >= 0) {
            d->install_dwin_edit_obj();
            full_drag(ax + c.ex, ay + c.ey, ax + c.ex + c.dx, ay + c.ey + c.dy);
        }
        run_tasks();
        int px1 = d->get_scrn_x1(), py1 = d->get_scrn_y1();
        std::vector<unsigned char> saved;
        for (int y = py1; y < py1 + 400; y++)
            for (int x = px1; x < px1 + 500; x++)
                saved.push_back(*screen_addr(x, y));
        std::string file = testing::TempDir() + "/read_back.vlm";
        ASSERT_EQ(d->write_document(file.c_str(), DATA_FILE_NATIVE), 0);
        delete d;
        DWIN::get_ed_obj_list()->reset_len();
        d = new DWIN(nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr);
        d->draw();
        run_tasks();
        ASSERT_EQ(d->load_document(file.c_str()), 0);
        d->draw();
        run_tasks();
        int differing = 0, i = 0;
        for (int y = py1; y < py1 + 400; y++)
            for (int x = px1; x < px1 + 500; x++)
                differing += saved[i++] != *screen_addr(x, y);
        EXPECT_EQ(differing, 0);
    }
}

}  // namespace
