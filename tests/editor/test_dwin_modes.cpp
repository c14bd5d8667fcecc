// The drawing window's modes on a memory screen, driven through the
// handlers its zone holds: creation drags of each kind confirmed and
// abandoned, edit drags, objects moved into another window, the comment
// rules and the file commands with their failures.
#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "editor/comment_dialog.h"
#include "editor/dwin.h"
#include "editor/font_selector.h"
#include "editor/dwin_kinds.h"
#include "editor/status_display.h"
#include "editor/background_draw.h"
#include "objects/custom_menu_record.h"
#include "objects/edit_object.h"
#include "objects/property.h"
#include "objects/raster_records.h"
#include "objects/write_object_list.h"
#include "raster/clip.h"
#include "raster/screen.h"
#include "raster/xwin.h"
#include "settings/db.h"
#include "shapes/arc.h"
#include "script/code_section.h"
#include "shapes/group.h"
#include "shapes/image.h"
#include "shapes/kinds.h"
#include "objects/glue_object.h"
#include "objects/glue_point_list.h"
#include "raster/block.h"
#include "raster/pixel.h"
#include "raster/font.h"
#include "shapes/curve.h"
#include "shapes/line.h"
#include "shapes/textbox.h"
#include "shapes/vchar.h"
#include "raster/palette.h"
#include "objects/read_object_list.h"
#include "support/tempdir.h"
#include "support/unprivileged.h"
#include "toolkit/custom_menu.h"
#include "toolkit/file_selector.h"
#include "toolkit/menu.h"
#include "toolkit/message_field.h"
#include "toolkit/text_field.h"
#include "toolkit/text_win.h"
#include "toolkit/title_field.h"
#include "toolkit/zone.h"

#include "mixed_document.h"



namespace {

const int W = 1024, H = 768;

class NULL_BACKEND : public XWIN_BACKEND {
  public:
    XWIN_KIND kind() const override { return XWIN_NULL; }
    void put_pixels(const unsigned char *, int, int, int, int, int) override {}
    void store_colours(int, int, const unsigned char (*)[3]) override {}
    void define_cursor(unsigned long) override {}
};

// An edit object that moves an existing object by a fixed offset when it
// is fixed: a copy with the same id, once.
class SHIFT_EDIT : public EDIT_OBJECT {
  public:
    SHIFT_EDIT(GRAPHIC_OBJECT_CORE *o) : EDIT_OBJECT(o), source(static_cast<BOX_OBJECT *>(o)) {}
    void *get_derived_object() override { return this; }
    int get_edit_object_type() override { return line_edit_object_mamb_edit_object_type; }
    void draw_alpha_object(int, int) override {}
    GRAPHIC_OBJECT_CORE *fix_object(int, int, DDEV *to) override {
        if (done)
            return nullptr;
        done = true;
        BOX_OBJECT *b = new BOX_OBJECT(source);
        b->set_id(source->get_id());
        b->transform_object(to);
        return b;
    }
    BOX_OBJECT *source;
    bool done = false;
};

class DwinModesTest : public ::testing::Test {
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
            install_custom_menu_record_loader();
            install_code_section_record_loaders();
            install_dwin_param_record_loader();
            loaders = true;
        }
        if (!DEFAULT_PROPERTY::default_property)
            DEFAULT_PROPERTY::default_property = DEFAULT_PROPERTY::init_default_property();
        // The vector font of text boxes, with the bitmap fonts it falls
        // back to at small sizes.
        static bool fonts = false;
        if (!fonts) {
            install_raster_record_loaders();
            delete READ_OBJECT_LIST::read_object_list(VELM_SOURCE_DIR "/data/velm.cfg", nullptr);
            init_vector_font();
            dwin_vchar_font_name = [](int id) { return VCHAR::get_font_name(vchar_font_id(id)); };
            dwin_vchar_scale = [](int scale) { VCHAR::scale_vchar(scale); };
            fonts = true;
        }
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
    }
    void TearDown() override {
        // The windows first: each closes the dialogs it keeps.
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
    DWIN *open() {
        DWIN *d = new DWIN(nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr);
        d->draw();
        run_tasks();
        return d;
    }
    static void run_tasks() {
        for (int i = 0; BACKGROUND_DRAW::root && i < 1000000; i++)
            BACKGROUND_DRAW::dispatch_root();
    }
    // One turn of the event pump: the pointer is taken away, the handler
    // the window's zone holds for the event runs, the pointer is drawn.
    static void call(DWIN *d, ZONE_EVENT kind, MOUSE &m) {
        MOUSE previous = m;
        set_mouse_zone(&m, d->get_zone());
        ZONE::set_current_event(kind, &m);
        ZONE::invoke_func(&m, &previous);
    }
    static void fire(DWIN *d, ZONE_EVENT kind, MOUSE &m) {
        call(d, ZE_ERASE_MOUSE_PTR, m);
        call(d, kind, m);
        run_tasks();
        call(d, ZE_DRAW_MOUSE_PTR, m);
    }
    static MOUSE at(int x, int y) {
        MOUSE m{};
        m.key = -1;
        m.x = x;
        m.y = y;
        return m;
    }
    // The pointer at (x, y) with the left button just pressed there.
    static MOUSE pressed_at(int x, int y) {
        MOUSE m = at(x, y);
        m.left = 1;
        m.left_x = x;
        m.left_y = y;
        m.left_cnt = 1;
        return m;
    }
    // One drag of the left button from a to b: pressed, moved (pointer
    // drawn and erased), `rights` right presses, released.
    static void drag(DWIN *d, int ax, int ay, int bx, int by, int rights, bool middle_too = false) {
        MOUSE m = pressed_at(ax, ay);
        call(d, ZE_LEFT_BUTTON_PRESSED, m);
        call(d, ZE_DRAW_MOUSE_PTR, m);
        if (middle_too) {
            m.middle = 1;
            m.middle_x = ax;
            m.middle_y = ay;
            fire(d, ZE_MIDDLE_BUTTON_PRESSED, m);
        }
        for (int step = 1; step <= 4; step++) {
            m.x = ax + (bx - ax) * step / 4;
            m.y = ay + (by - ay) * step / 4;
            fire(d, ZE_MOUSE_MOVED_WHILE_LEFT_BUTTON_DOWN, m);
        }
        for (int r = 0; r < rights; r++) {
            m.right = 1;
            fire(d, ZE_RIGHT_BUTTON_PRESSED, m);
            m.right = 0;
            fire(d, ZE_RIGHT_BUTTON_RELEASED, m);
        }
        m.left = 0;
        fire(d, ZE_LEFT_BUTTON_RELEASED, m);
        call(d, ZE_ERASE_MOUSE_PTR, m);
    }
    static std::string mode_text() { return dwin_mode_status ? dwin_mode_status->get_text() : ""; }
    NULL_BACKEND null_backend;
    XWIN_BACKEND *saved_backend = nullptr;
    friend class POINTER;
};

// ---------------------------------------------------------------- creation

struct CREATION_CASE {
    void (DWIN::*install)();
    const char *status;
    GRAPHIC_OBJECT_TYPE type;
};

TEST_F(DwinModesTest, CreationModesAddOneObjectPerConfirmedDragAndNothingOtherwise) {
    const CREATION_CASE cases[] = {
        {&DWIN::install_new_line, "line", GRAPHIC_OBJECT_LINE},
        {&DWIN::install_new_rectangle, "rectangle", GRAPHIC_OBJECT_RECTANGLE},
        {&DWIN::install_new_polygon, "polygon", GRAPHIC_OBJECT_POLYGON},
        {&DWIN::install_new_glue_point, "glue point", GRAPHIC_OBJECT_GLUEPOINT},
        {&DWIN::install_new_circle, "circle", GRAPHIC_OBJECT_CIRCLE},
        {&DWIN::install_new_elipse, "elipse", GRAPHIC_OBJECT_ELIPSE},
        {&DWIN::install_new_image, "image", GRAPHIC_OBJECT_IMAGE},
        {&DWIN::install_new_textbox, "textbox", GRAPHIC_OBJECT_TEXTBOX},
    };
    for (const CREATION_CASE &c : cases) {
        SCOPED_TRACE(c.status);
        DWIN *d = open();
        (d->*c.install)();
        EXPECT_EQ(mode_text(), c.status);
        int x = d->get_scrn_x1() + 100, y = d->get_scrn_y1() + 100;
        // Released without the right button: nothing, and the mark stays off.
        drag(d, x, y, x + 60, y + 40, 0);
        EXPECT_EQ(d->get_gph_obj()->get_len(), 0);
        EXPECT_EQ(d->get_drawing_changed(), 0);
        EXPECT_EQ(DWIN::new_ed_obj, nullptr);
        // Two right presses in one drag make one object.
        drag(d, x, y, x + 60, y + 40, 2);
        ASSERT_EQ(d->get_gph_obj()->get_len(), 1);
        GRAPHIC_OBJECT_CORE *o = d->get_gph_obj()->get(0);
        EXPECT_EQ(o->get_type(), c.type);
        EXPECT_EQ(o->get_id(), 0);
        EXPECT_EQ(d->get_drawing_changed(), 1);
        // The object lies where it was drawn: its box reaches the point of
        // the confirm (every kind ends at the pointer), in document pixels.
        int dx = x + 60 + d->get_ddev()->x_origin, dy = y + 40 + d->get_ddev()->y_origin;
        EXPECT_LE(o->get_bx1(), dx + 1);
        EXPECT_GE(o->get_bx2(), dx - 1);
        EXPECT_LE(o->get_by1(), dy + 1);
        EXPECT_GE(o->get_by2(), dy - 1);
        // The mode stays for the next object.
        EXPECT_EQ(mode_text(), c.status);
        drag(d, x + 200, y, x + 260, y + 40, 1);
        EXPECT_EQ(d->get_gph_obj()->get_len(), 2);
        delete d;
    }
}

// The window's keyboard: a box that types holds the zone's character
// handler and the font field; keys reach it through the zone; a box
// deleted or grouped away leaves neither behind.
TEST_F(DwinModesTest, ATypingBoxHoldsTheWindowsKeyboardUntilItGoes) {
    DWIN *d = open();
    d->install_new_textbox();
    int x = d->get_scrn_x1() + 100, y = d->get_scrn_y1() + 100;
    drag(d, x, y, x + 120, y + 60, 1);
    ASSERT_EQ(d->get_gph_obj()->get_len(), 1);
    TEXTBOX_OBJECT *b = get_textbox_object(d->get_gph_obj()->get(0));
    EXPECT_STREQ(b->get_text(), "Textbox");
    d->set_drawing_changed(0);

    b->send_connect_signal();
    EXPECT_EQ(d->get_keyboard_textbox(), b);
    EXPECT_EQ(d->get_zone()->get_char_received_param(), static_cast<void *>(b));
    EXPECT_EQ(std::string(font_id_status->get_text()).substr(0, 11), "very small ") << "the font field names font 2";
    MOUSE m = at(x + 10, y + 10);
    for (int key : {335, (int)'o', (int)'k'}) {
        m.key = key;
        call(d, ZE_CHAR_RECEIVED, m);
    }
    EXPECT_STREQ(b->get_text(), "Textboxok");
    EXPECT_EQ(d->get_drawing_changed(), 1) << "typing is a change to save";

    // The font selector's choice goes to the typing box.
    ASSERT_NE(font_selector_change_textbox_font, nullptr);
    font_selector_change_textbox_font(d, 0);
    EXPECT_EQ(b->get_font_id(), 0);

    // Another window taking the frame focus gets no handler naming the box.
    DWIN *other = open();
    EXPECT_EQ(other->get_zone()->get_char_received_param(), nullptr);
    delete other;

    d->get_gph_obj()->delete_item(0);
    EXPECT_EQ(d->get_keyboard_textbox(), nullptr);
    EXPECT_EQ(d->get_zone()->get_char_received_param(), nullptr);
    EXPECT_EQ(std::string(font_id_status->get_text()).find_first_not_of(' '), std::string::npos)
        << "the font field is cleared";
    m.key = 'x';
    call(d, ZE_CHAR_RECEIVED, m);  // nothing to type into
}

// Arcs and curves take two presses: the left one and the middle one.
TEST_F(DwinModesTest, ArcsAndCurvesAreDrawnFromTheLeftAndTheMiddlePress) {
    struct {
        void (DWIN::*install)();
        const char *status;
        GRAPHIC_OBJECT_TYPE type;
    } cases[] = {{&DWIN::install_new_curve, "curve", GRAPHIC_OBJECT_CURVE},
                 {&DWIN::install_new_arc, "arc", GRAPHIC_OBJECT_ARC}};
    for (auto &c : cases) {
        SCOPED_TRACE(c.status);
        DWIN *d = open();
        (d->*c.install)();
        EXPECT_EQ(mode_text(), c.status);
        int ax = d->get_scrn_x1() + 100, ay = d->get_scrn_y1() + 150;
        int bx = ax + 120, by = ay, px = ax + 60, py = ay - 50;
        for (int rights = 0; rights < 2; rights++) {
            MOUSE m = at(ax, ay);
            m.left = 1;
            m.left_x = ax;
            m.left_y = ay;
            call(d, ZE_LEFT_BUTTON_PRESSED, m);
            call(d, ZE_DRAW_MOUSE_PTR, m);
            m.x = bx, m.y = by;
            m.middle = 1;
            m.middle_x = bx;
            m.middle_y = by;
            fire(d, ZE_MIDDLE_BUTTON_PRESSED, m);
            m.x = px, m.y = py;
            fire(d, ZE_MOUSE_MOVED_WHILE_LEFT_BUTTON_DOWN, m);
            if (rights) {
                m.right = 1;
                fire(d, ZE_RIGHT_BUTTON_PRESSED, m);
                m.right = 0;
                fire(d, ZE_RIGHT_BUTTON_RELEASED, m);
            }
            m.middle = 0;
            fire(d, ZE_MIDDLE_BUTTON_RELEASED, m);
            m.left = 0;
            fire(d, ZE_LEFT_BUTTON_RELEASED, m);
            call(d, ZE_ERASE_MOUSE_PTR, m);
            EXPECT_EQ(d->get_gph_obj()->get_len(), rights);
        }
        ASSERT_EQ(d->get_gph_obj()->get_len(), 1);
        GRAPHIC_OBJECT_CORE *o = d->get_gph_obj()->get(0);
        ASSERT_EQ(o->get_type(), c.type);
        int ox = d->get_ddev()->x_origin, oy = d->get_ddev()->y_origin;
        if (c.type == GRAPHIC_OBJECT_CURVE) {
            // From the left press to the middle press, through the pointer halfway.
            EXPECT_EQ(o->distance_to_object(ax + ox, ay + oy, 8), 0);
            EXPECT_EQ(o->distance_to_object(bx + ox, by + oy, 8), 0);
            EXPECT_EQ(o->distance_to_object(px + ox, py + oy, 8), 0);
        } else {
            // Centred on the middle press, from the left press's ray to the
            // pointer: the start slides to the pointer's distance, 78.
            ARC_OBJECT *a = get_arc_object(o);
            EXPECT_NEAR(a->get_xc(), bx + ox, 1);
            EXPECT_NEAR(a->get_yc(), by + oy, 1);
            EXPECT_NEAR(a->get_radius(), 78, 1);
            EXPECT_EQ(a->has_point(px + ox, py + oy), 1);
            EXPECT_NEAR(a->start_x(), bx + ox - 78, 1);
            EXPECT_NEAR(a->start_y(), by + oy, 1);
        }
        delete d;
    }
}

TEST_F(DwinModesTest, CreationDragOutOfThePictureScrollsByTheOvershoot) {
    DWIN *d = open();
    d->slider_slog(500);  // zoomed in: there is room to scroll
    run_tasks();
    d->install_new_rectangle();
    int x = d->get_scrn_x2() - 20, y = d->get_scrn_y1() + 40;
    MOUSE m = at(x, y);
    m.left = 1;
    m.left_x = x;
    m.left_y = y;
    call(d, ZE_LEFT_BUTTON_PRESSED, m);
    call(d, ZE_DRAW_MOUSE_PTR, m);
    int before = d->get_ddev()->x_origin;
    m.x = d->get_scrn_x2() + 30;
    fire(d, ZE_ZONE_DEACTIVATED, m);
    // The pointer is held on the border, the view has moved right and the
    // drag knows by how much.
    EXPECT_EQ(m.x, d->get_scrn_x2());
    EXPECT_GT(d->get_ddev()->x_origin, before);
    EXPECT_EQ(DWIN::edit_xbase, before - d->get_ddev()->x_origin);
    m.right = 1;
    fire(d, ZE_RIGHT_BUTTON_PRESSED, m);
    m.left = m.right = 0;
    fire(d, ZE_LEFT_BUTTON_RELEASED, m);
    call(d, ZE_ERASE_MOUSE_PTR, m);
    EXPECT_EQ(d->get_gph_obj()->get_len(), 1);
}

// ---------------------------------------------------------------- edit mode

TEST_F(DwinModesTest, EditDragMovesOnlyWhenConfirmed) {
    DWIN *d = open();
    d->install_new_rectangle();
    int x = d->get_scrn_x1() + 100, y = d->get_scrn_y1() + 100;
    drag(d, x, y, x + 80, y + 60, 1);
    ASSERT_EQ(d->get_gph_obj()->get_len(), 1);
    d->install_dwin_edit_obj();
    EXPECT_EQ(mode_text(), "edit");
    d->set_drawing_changed(0);
    GRAPHIC_OBJECT_CORE *o = d->get_gph_obj()->get(0);
    int bx1 = o->get_bx1(), by1 = o->get_by1(), bx2 = o->get_bx2(), by2 = o->get_by2();
    // Pick the rectangle's edge in the middle of its top side and abandon.
    int px = x + 40, py = y;
    drag(d, px, py, px + 50, py + 50, 0);
    ASSERT_EQ(d->get_gph_obj()->get_len(), 1);
    o = d->get_gph_obj()->get(0);
    EXPECT_EQ(o->get_bx1(), bx1);
    EXPECT_EQ(o->get_by1(), by1);
    EXPECT_EQ(o->get_bx2(), bx2);
    EXPECT_EQ(o->get_by2(), by2);
    EXPECT_TRUE(o->is_visible());
    EXPECT_FALSE(o->is_being_edited());
    EXPECT_EQ(DWIN::get_ed_obj_list()->get_len(), 0);
    EXPECT_EQ(d->get_drawing_changed(), 0);
    // The same drag confirmed twice changes the drawing once.
    drag(d, px, py, px + 50, py + 50, 2);
    ASSERT_EQ(d->get_gph_obj()->get_len(), 1);
    o = d->get_gph_obj()->get(0);
    EXPECT_NE(o->get_bx1() == bx1 && o->get_by1() == by1 && o->get_bx2() == bx2 && o->get_by2() == by2, true);
    EXPECT_TRUE(o->is_visible());
    EXPECT_EQ(d->get_drawing_changed(), 1);
    EXPECT_EQ(DWIN::get_ed_obj_list()->get_len(), 0);
    EXPECT_EQ(DWIN::result_of_edit->get_len(), 0);
}

// A double click in edit mode selects the object under it; a curve then
// shows its control lines, and a second double click hides them.  The
// curve runs out from the press and back through (100, -100) at its
// middle: a quarter along it is (75, -75).
TEST_F(DwinModesTest, ADoubleClickTogglesTheSelectionOfACurve) {
    DWIN *d = open();
    d->install_new_curve();
    int x = d->get_scrn_x1() + 100, y = d->get_scrn_y1() + 200;
    drag(d, x, y, x + 100, y - 100, 1, true);
    ASSERT_EQ(d->get_gph_obj()->get_len(), 1);
    GRAPHIC_OBJECT_CORE *o = d->get_gph_obj()->get(0);
    ASSERT_EQ(o->get_type(), GRAPHIC_OBJECT_CURVE);
    d->install_dwin_edit_obj();
    for (int round = 0; round < 2; round++) {
        MOUSE m = at(x + 75, y - 75);
        m.left = 1;
        m.left_x = m.x;
        m.left_y = m.y;
        call(d, ZE_DRAW_MOUSE_PTR, m);
        fire(d, ZE_LEFT_BUTTON_PRESSED, m);
        m.left = 0;
        fire(d, ZE_LEFT_BUTTON_RELEASED, m);
        m.left = 1;
        m.left_cnt = 2;
        fire(d, ZE_LEFT_BUTTON_2CLICK, m);
        m.left = 0;
        fire(d, ZE_LEFT_BUTTON_RELEASED, m);
        call(d, ZE_ERASE_MOUSE_PTR, m);
        o = d->get_gph_obj()->get(0);
        EXPECT_EQ(o->is_connected(), round == 0) << round;
        EXPECT_EQ(get_curve_object(o)->get_ctl_line1()->is_visible(), round == 0) << round;
    }
}

TEST_F(DwinModesTest, ObjectsMovedFromOneWindowLeaveTheRightOnesBehind) {
    DWIN *a = open();
    DWIN *b = open();
    std::vector<BOX_OBJECT *> boxes;
    for (int i = 0; i < 5; i++) {
        boxes.push_back(BOX_OBJECT::make(a->get_ddev(), 20 * i, 10, 20 * i + 10, 20));
        boxes.back()->colour = 20 + i;
        a->get_gph_obj()->append(boxes.back());
    }
    // Objects 0, 2 and 4 of the first window are dragged into the second.
    EDIT_OBJECT_LIST list(nullptr);
    for (int i : {0, 2, 4})
        list.append(new SHIFT_EDIT(boxes[i]));
    b->fix_all_edit_objects(&list, 0, 0);
    DWIN::delete_all_edit_objects(&list);
    // The gathering list only names the objects; it lets them go.
    EXPECT_EQ(DWIN::result_of_edit->get_len(), 3);
    for (int i = DWIN::result_of_edit->get_len() - 1; i >= 0; i--)
        DWIN::result_of_edit->extract(i);
    DWIN::result_of_edit->squeeze();
    // What the confirm finishes with: each source list squeezed once.
    a->get_gph_obj()->squeeze();
    ASSERT_EQ(a->get_gph_obj()->get_len(), 2);
    EXPECT_EQ(static_cast<BOX_OBJECT *>(a->get_gph_obj()->get(0))->colour, 21);
    EXPECT_EQ(static_cast<BOX_OBJECT *>(a->get_gph_obj()->get(1))->colour, 23);
    EXPECT_EQ(a->get_gph_obj()->get(1)->get_id(), 1);
    ASSERT_EQ(b->get_gph_obj()->get_len(), 3);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(b->get_gph_obj()->get(i)->get_id(), i);
    }
    EXPECT_EQ(static_cast<BOX_OBJECT *>(b->get_gph_obj()->get(0))->colour, 20);
    EXPECT_EQ(static_cast<BOX_OBJECT *>(b->get_gph_obj()->get(1))->colour, 22);
    EXPECT_EQ(static_cast<BOX_OBJECT *>(b->get_gph_obj()->get(2))->colour, 24);
    EXPECT_EQ(a->get_drawing_changed(), 1);
}

// ---------------------------------------------------------------- modes on whole objects

// One drag of the pointer as the event pump delivers it, step by step.
class POINTER {
  public:
    POINTER(DWIN *w) : d(w) { m = DwinModesTest::at(0, 0); }
    POINTER &press(int x, int y) {
        m.x = m.left_x = x;
        m.y = m.left_y = y;
        m.left = 1;
        DwinModesTest::call(d, ZE_LEFT_BUTTON_PRESSED, m);
        DwinModesTest::call(d, ZE_DRAW_MOUSE_PTR, m);
        return *this;
    }
    POINTER &press_middle(int x, int y) {
        m.x = m.middle_x = x;
        m.y = m.middle_y = y;
        m.middle = 1;
        DwinModesTest::call(d, ZE_MIDDLE_BUTTON_PRESSED, m);
        DwinModesTest::call(d, ZE_DRAW_MOUSE_PTR, m);
        return *this;
    }
    POINTER &middle_also() {
        m.middle = 1;
        DwinModesTest::fire(d, ZE_MIDDLE_BUTTON_PRESSED, m);
        m.middle = 0;
        DwinModesTest::fire(d, ZE_MIDDLE_BUTTON_RELEASED, m);
        return *this;
    }
    POINTER &move(int x, int y) {
        m.x = x;
        m.y = y;
        DwinModesTest::fire(d, m.middle && !m.left ? ZE_MOUSE_MOVED_WHILE_MIDDLE_BUTTON_DOWN
                                                   : ZE_MOUSE_MOVED_WHILE_LEFT_BUTTON_DOWN,
                            m);
        return *this;
    }
    POINTER &right(int times = 1) {
        for (int i = 0; i < times; i++) {
            m.right = 1;
            DwinModesTest::fire(d, ZE_RIGHT_BUTTON_PRESSED, m);
            m.right = 0;
            DwinModesTest::fire(d, ZE_RIGHT_BUTTON_RELEASED, m);
        }
        return *this;
    }
    void release() {
        bool middle = m.middle && !m.left;
        m.left = m.middle = 0;
        DwinModesTest::fire(d, middle ? ZE_MIDDLE_BUTTON_RELEASED : ZE_LEFT_BUTTON_RELEASED, m);
        DwinModesTest::call(d, ZE_ERASE_MOUSE_PTR, m);
    }
    DWIN *d;
    MOUSE m;
};

// The drawing as a line of text: kind, left edge in the picture (to the
// nearest 10 pixels), members of a group, glue points of an object.
std::string summary(DWIN *d) {
    std::string out;
    GPH_OBJ *g = d->get_gph_obj();
    for (int i = 0; i < g->get_len(); i++) {
        GRAPHIC_OBJECT_CORE *o = g->get(i);
        if (!out.empty())
            out += ",";
        switch (o->get_type()) {
        case GRAPHIC_OBJECT_RECTANGLE: out += "R"; break;
        case GRAPHIC_OBJECT_GROUP: out += "G" + std::to_string(get_group_object(o)->get_item_cnt()); break;
        case GRAPHIC_OBJECT_IMAGE: out += "I"; break;
        case GRAPHIC_OBJECT_LINE: out += "L"; break;
        default: out += "?"; break;
        }
        int x = o->get_bx1() - d->get_ddev()->x_origin - d->get_scrn_x1();
        out += "@" + std::to_string((x + 5) / 10 * 10);
        if (o->get_glue_point_cnt() > 0)
            out += "+" + std::to_string(o->get_glue_point_cnt());
        if (o->get_id() != i)
            out += "!id";
    }
    return out;
}

// Three rectangles, 60 x 40, at 100, 200 and 300 along the picture.
DWIN *three_rectangles(DWIN *d) {
    d->install_new_rectangle();
    for (int x : {100, 200, 300}) {
        POINTER p(d);
        int px = d->get_scrn_x1() + x, py = d->get_scrn_y1() + 100;
        p.press(px, py).move(px + 30, py + 20).move(px + 60, py + 40).right().release();
    }
    return d;
}

struct OBJECT_MODE_CASE {
    void (DWIN::*install)();
    const char *status;
    bool group_first;  // the first two rectangles grouped before
    int px, py, qx, qy;  // press, then the pointer moves to q (picture pixels)
    const char *before;
    const char *once;   // after one right press
    int shift;          // a second drag this far to the right,
    int rights;         // with this many right presses
    const char *after;
};

TEST_F(DwinModesTest, ObjectModesChangeTheDrawingOnlyWhenConfirmed) {
    const OBJECT_MODE_CASE cases[] = {
        {&DWIN::install_dwin_glue_obj, "glue", false, 130, 100, 140, 100, "R@100,R@200,R@300",
         "R@100+1,R@200,R@300", 0, 2, "R@100+3,R@200,R@300"},
        {&DWIN::install_dwin_copy_obj, "copy", false, 130, 100, 130, 300, "R@100,R@200,R@300",
         "R@100,R@200,R@300,R@100", 0, 3, "R@100,R@200,R@300,R@100,R@100,R@100,R@100"},
        {&DWIN::install_dwin_delete_obj, "delete", false, 130, 100, 135, 100, "R@100,R@200,R@300", "R@200,R@300", 100, 2,
         "R@300"},
        {&DWIN::install_dwin_level_obj_forward, "level up", false, 130, 100, 135, 100, "R@100,R@200,R@300",
         "R@200,R@100,R@300", 0, 2, "R@200,R@300,R@100"},
        {&DWIN::install_dwin_level_obj_backward, "level down", false, 330, 100, 335, 100, "R@100,R@200,R@300",
         "R@100,R@300,R@200", 0, 2, "R@300,R@100,R@200"},
        {&DWIN::install_group_dwin_obj, "group", false, 90, 90, 270, 150, "R@100,R@200,R@300", "R@300,G2@90", 0, 0,
         "R@300,G2@90"},
        {&DWIN::install_ungroup_dwin_obj, "ungroup", true, 130, 100, 135, 100, "R@300,G2@90", "R@300,R@100,R@200", 0, 0,
         "R@300,R@100,R@200"},
        {&DWIN::install_remove_from_group_dwin_obj, "remove from group", true, 130, 100, 130, 100, "R@300,G2@90",
         "R@300,G1@90,R@100", 100, 2, "R@300,G0@90,R@100,R@200"},
        {&DWIN::install_dwin_grab_image_obj, "grab image", false, 90, 90, 170, 150, "R@100,R@200,R@300",
         "R@100,R@200,R@300,I@90", 0, 2, "R@100,R@200,R@300,I@90,I@90,I@90"},
    };
    for (const OBJECT_MODE_CASE &c : cases) {
        SCOPED_TRACE(c.status);
        DWIN *d = three_rectangles(open());
        int x0 = d->get_scrn_x1(), y0 = d->get_scrn_y1();
        if (c.group_first)
            d->x_group_func(x0 + 90, y0 + 90, x0 + 270, y0 + 150);
        ASSERT_EQ(summary(d), c.before);
        (d->*c.install)();
        EXPECT_EQ(mode_text(), c.status);
        d->set_drawing_changed(0);
        POINTER(d).press(x0 + c.px, y0 + c.py).move(x0 + c.qx, y0 + c.qy).release();
        EXPECT_EQ(summary(d), c.before);
        EXPECT_EQ(d->get_drawing_changed(), 0);
        POINTER(d).press(x0 + c.px, y0 + c.py).move(x0 + c.qx, y0 + c.qy).right().release();
        EXPECT_EQ(summary(d), c.once);
        EXPECT_EQ(d->get_drawing_changed(), 1);
        if (c.rights > 0) {
            int sx = x0 + c.shift;
            POINTER(d).press(sx + c.px, y0 + c.py).move(sx + c.qx, y0 + c.qy).right(c.rights).release();
            EXPECT_EQ(summary(d), c.after);
        }
        // The mode stays, and nothing of the drag is left over.
        EXPECT_EQ(mode_text(), c.status);
        EXPECT_EQ(DWIN::get_level_selection(), nullptr);
        EXPECT_EQ(DWIN::get_glue_selection(), nullptr);
        EXPECT_EQ(DWIN::get_delete_selection(), nullptr);
        EXPECT_EQ(DWIN::get_copy_edit_object(), nullptr);
        delete d;
    }
}

TEST_F(DwinModesTest, CopiesLandWhereEachRightPressWas) {
    DWIN *d = three_rectangles(open());
    int x0 = d->get_scrn_x1(), y0 = d->get_scrn_y1();
    d->install_dwin_copy_obj();
    // Taken at the top edge of the first rectangle, dropped 100, 200 and
    // 300 pixels lower.
    POINTER p(d);
    p.press(x0 + 130, y0 + 100);
    for (int dy : {100, 200, 300})
        p.move(x0 + 130, y0 + 100 + dy).right();
    p.release();
    ASSERT_EQ(d->get_gph_obj()->get_len(), 6);
    GRAPHIC_OBJECT_CORE *a = d->get_gph_obj()->get(0);
    for (int i = 0; i < 3; i++) {
        GRAPHIC_OBJECT_CORE *o = d->get_gph_obj()->get(3 + i);
        EXPECT_EQ(o->get_bx1(), a->get_bx1());
        EXPECT_EQ(o->get_by1() - a->get_by1(), 100 * (i + 1));
        EXPECT_EQ(o->get_bx2() - o->get_bx1(), a->get_bx2() - a->get_bx1());
    }
}

TEST_F(DwinModesTest, LevelUpOfTheTopObjectWaitsForTheMiddleButton) {
    DWIN *d = three_rectangles(open());
    int x0 = d->get_scrn_x1(), y0 = d->get_scrn_y1();
    d->install_dwin_level_obj_forward();
    POINTER p(d);
    p.press(x0 + 330, y0 + 100).move(x0 + 335, y0 + 100).right();
    EXPECT_EQ(summary(d), "R@100,R@200,R@300");
    EXPECT_EQ(DWIN::get_level_selection(), d->get_gph_obj()->get(2));
    p.middle_also();
    EXPECT_EQ(summary(d), "R@100,R@300,R@200");
    // The selection stays with the object through its moves.
    EXPECT_EQ(DWIN::get_level_selection(), d->get_gph_obj()->get(1));
    p.release();
    EXPECT_EQ(DWIN::get_level_selection(), nullptr);
}

TEST_F(DwinModesTest, LevelLabelLeavesTheTextColoursAsItFoundThem) {
    DWIN *d = three_rectangles(open());
    int x0 = d->get_scrn_x1(), y0 = d->get_scrn_y1();
    d->install_dwin_level_obj_forward();
    reset_xlat_colour_tbl();
    POINTER p(d);
    p.press(x0 + 130, y0 + 100).move(x0 + 135, y0 + 100);
    ASSERT_NE(DWIN::get_level_selection(), nullptr);
    EXPECT_EQ(get_xlat_colour(0), 0);
    EXPECT_EQ(get_xlat_colour(15), 15);
    // The label shows the index in the font's ink on colour 26: some pixel
    // of it is 0 (the digit) and its inside is otherwise 26.
    int w = default_font->get_width(), h = default_font->get_height();
    int lx = x0 + 135 + 12, ly = y0 + 100 + 4;
    bool ink = false, ground = false;
    for (int y = ly + 2; y < ly + h + 2; y++)
        for (int x = lx + 2; x < lx + 4 * w + 2; x++) {
            int v = get_pixel(x, y);
            ink = ink || v == 0;
            ground = ground || v == 26;
        }
    EXPECT_TRUE(ink);
    EXPECT_TRUE(ground);
    p.release();
}

TEST_F(DwinModesTest, GlueModePutsTheGluePointOnTheLineOrNowhere) {
    DWIN *d = open();
    int x0 = d->get_scrn_x1(), y0 = d->get_scrn_y1();
    d->install_new_line();
    POINTER(d).press(x0 + 100, y0 + 300).move(x0 + 160, y0 + 300).right().release();
    ASSERT_EQ(d->get_gph_obj()->get_len(), 1);
    GRAPHIC_OBJECT_CORE *line = d->get_gph_obj()->get(0);
    d->install_dwin_glue_obj();
    d->set_drawing_changed(0);
    // Near the line but past its end: no point of the line is there.
    POINTER(d).press(x0 + 165, y0 + 300).move(x0 + 166, y0 + 300).right().release();
    EXPECT_EQ(line->get_glue_point_cnt(), 0);
    EXPECT_EQ(d->get_drawing_changed(), 0);
    // Beside it: the point of the line nearest the pointer, in colour 5.
    POINTER(d).press(x0 + 130, y0 + 303).move(x0 + 131, y0 + 303).right().release();
    ASSERT_EQ(line->get_glue_point_cnt(), 1);
    GLUE_OBJECT *g = line->get_glue_point(0);
    EXPECT_EQ(g->get_colour(), 5);
    EXPECT_EQ(g->get_x1(), x0 + 131 + d->get_ddev()->x_origin);
    EXPECT_EQ(g->get_y1(), y0 + 300 + d->get_ddev()->y_origin);
    EXPECT_EQ(d->get_drawing_changed(), 1);
}

TEST_F(DwinModesTest, MiddleDragInEditModeGroupsAndGoesBackToEdit) {
    DWIN *d = three_rectangles(open());
    int x0 = d->get_scrn_x1(), y0 = d->get_scrn_y1();
    d->install_dwin_edit_obj();
    POINTER p(d);
    p.press_middle(x0 + 90, y0 + 90);
    EXPECT_EQ(mode_text(), "group");
    p.move(x0 + 270, y0 + 150).right();
    EXPECT_EQ(summary(d), "R@300,G2@90");
    p.release();
    EXPECT_EQ(mode_text(), "edit");
    // A middle double click ungroups and goes back too.
    MOUSE m = at(x0 + 130, y0 + 100);
    m.middle = 1;
    m.middle_cnt = 2;
    call(d, ZE_DRAW_MOUSE_PTR, m);
    fire(d, ZE_MIDDLE_BUTTON_2CLICK, m);
    EXPECT_EQ(mode_text(), "ungroup");
    m.right = 1;
    fire(d, ZE_RIGHT_BUTTON_PRESSED, m);
    m.right = m.middle = 0;
    fire(d, ZE_MIDDLE_BUTTON_RELEASED, m);
    EXPECT_EQ(summary(d), "R@300,R@100,R@200");
    EXPECT_EQ(mode_text(), "edit");
}

TEST_F(DwinModesTest, DeletingAGluePointKeepsItsObject) {
    DWIN *d = three_rectangles(open());
    int x0 = d->get_scrn_x1(), y0 = d->get_scrn_y1();
    d->install_dwin_glue_obj();
    POINTER(d).press(x0 + 130, y0 + 100).move(x0 + 130, y0 + 100).right().release();
    GRAPHIC_OBJECT_CORE *r = d->get_gph_obj()->get(0);
    ASSERT_EQ(r->get_glue_point_cnt(), 1);
    GLUE_OBJECT *g = r->get_glue_point(0);
    int gx = g->get_x1() - d->get_ddev()->x_origin, gy = g->get_y1() - d->get_ddev()->y_origin;
    d->install_dwin_delete_obj();
    POINTER p(d);
    p.press(gx, gy);
    EXPECT_EQ(DWIN::get_delete_selection(), g);
    p.right().release();
    EXPECT_EQ(summary(d), "R@100,R@200,R@300");
    EXPECT_EQ(d->get_gph_obj()->get(0)->get_glue_point_cnt(), 0);
}

TEST_F(DwinModesTest, GrabModeOpensTheWindowMenuOverAnObject) {
    DWIN *d = three_rectangles(open());
    int x0 = d->get_scrn_x1(), y0 = d->get_scrn_y1();
    d->install_dwin_grab_image_obj();
    MOUSE m = at(x0 + 130, y0 + 100);
    call(d, ZE_DRAW_MOUSE_PTR, m);
    m.right = 1;
    fire(d, ZE_RIGHT_BUTTON_PRESSED, m);
    CONTROL_FRAME *menu = CONTROL_FRAME::find_control_frame("menu", 1);
    ASSERT_NE(menu, nullptr);
    MENU *opened = static_cast<MENU *>(menu->get_derived_object());
    ASSERT_NE(opened->get_title(), nullptr);
    EXPECT_STREQ(opened->get_title()->get_title(), "Draw Window");
}

// ---------------------------------------------------------------- comment

TEST_F(DwinModesTest, CommentRules) {
    struct CASE {
        std::vector<const char *> before;  // null entry: no comment at all
        const char *text;
        std::vector<std::string> after;  // empty with gone: no comment
        bool gone;
    };
    const CASE cases[] = {
        {{}, "first", {"first"}, false},
        {{}, " \t ", {}, true},
        {{"one"}, "  ", {}, true},
        {{"one"}, "new", {"new"}, false},
        {{"one", "two"}, "  ", {"  ", "two"}, false},
        {{"one", "two"}, "new", {"new", "two"}, false},
    };
    for (const CASE &c : cases) {
        SCOPED_TRACE(c.text);
        DWIN *d = open();
        if (!c.before.empty()) {
            COMMENT *k = new COMMENT();
            for (const char *l : c.before)
                k->append(l);
            d->set_comment(k);
        }
        std::string t = c.text;
        d->comment_dialog_completed(&t[0]);
        EXPECT_EQ(d->get_drawing_changed(), 1);
        if (c.gone) {
            EXPECT_EQ(d->get_comment(), nullptr);
        } else {
            ASSERT_NE(d->get_comment(), nullptr);
            ASSERT_EQ(d->get_comment()->get_len(), (int)c.after.size());
            for (size_t i = 0; i < c.after.size(); i++)
                EXPECT_EQ(d->get_comment()->get((int)i), c.after[i]);
        }
        delete d;
    }
}

TEST_F(DwinModesTest, CommentDialogShowsTheFirstLineAndAnswersOnOk) {
    DWIN *d = open();
    COMMENT *k = new COMMENT();
    k->append("drawn by hand");
    k->append("second");
    d->set_comment(k);
    d->comment_dialog_launch();
    COMMENT_DIALOG *dlg =
        get_comment_dialog_control(CONTROL_FRAME::find_control_frame("comment_dialog", 1));
    EXPECT_STREQ(dlg->get_text_win()->get_str(), "drawn by hand");
    int width = 0;
    get_db_val("comment.width", width);
    EXPECT_EQ(dlg->get_x2() - dlg->get_x1() + 1, width);
    // A second launch brings the same dialog forward.
    d->comment_dialog_launch();
    EXPECT_EQ(CONTROL_FRAME::find_control_frame("comment_dialog", 2), nullptr);
    dlg->ok_completed_func(nullptr, nullptr);
    EXPECT_EQ(CONTROL_FRAME::find_control_frame("comment_dialog", 1), nullptr);
    EXPECT_EQ(d->get_dialog_count(), 0);
    EXPECT_STREQ(d->get_comment()->get(0), "drawn by hand");
    EXPECT_STREQ(d->get_comment()->get(1), "second");
}

// ---------------------------------------------------------------- files

std::string slurp(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

FILE_SELECTOR *selector() {
    CONTROL_FRAME *f = CONTROL_FRAME::find_control_frame("file_selector", 1);
    return f ? static_cast<FILE_SELECTOR *>(f->get_derived_object()) : nullptr;
}

void enter_name(FILE_SELECTOR *s, const std::string &name) {
    TEXT_FIELD *t = get_text_field_control(s->get_control("fname_textfield"));
    t->write("%s", name.c_str());
}

TEST_F(DwinModesTest, SaveLoadRoundTripAndTheUnsavedMark) {
    TempDir dir;
    std::string file = dir.file("a.vlm");
    DWIN *d = open();
    d->install_new_line();
    int x = d->get_scrn_x1() + 100, y = d->get_scrn_y1() + 100;
    drag(d, x, y, x + 70, y + 30, 1);
    d->install_new_rectangle();
    drag(d, x + 150, y, x + 250, y + 80, 1);
    COMMENT *k = new COMMENT();
    k->append("kept");
    d->set_comment(k);
    ASSERT_EQ(d->get_drawing_changed(), 1);

    d->save_dialog_launch();
    FILE_SELECTOR *s = selector();
    ASSERT_NE(s, nullptr);
    enter_name(s, file);
    d->save_dialog_completed(s);
    EXPECT_EQ(selector(), nullptr);
    EXPECT_EQ(d->get_drawing_changed(), 0);
    EXPECT_EQ(std::string(d->get_title()->get_title()), file);
    std::string saved = slurp(file);
    // The native form: the header in plain text, the records compressed.
    EXPECT_EQ(saved.compare(0, 16, "!VELM 2.4 native"), 0);
    EXPECT_NE(saved.find("kept"), std::string::npos);
    EXPECT_EQ(saved.find("rectangle"), std::string::npos);

    // Export writes the plain form, naming the records.
    std::string plain = dir.file("a.txt");
    d->export_dialog_launch();
    enter_name(selector(), plain);
    d->export_dialog_completed(selector());
    std::string text = slurp(plain);
    EXPECT_NE(text.find("line"), std::string::npos);
    EXPECT_NE(text.find("rectangle"), std::string::npos);
    EXPECT_EQ(std::string(d->get_title()->get_title()), file);

    // Into an empty window: the same objects, comment, and no unsaved mark.
    DWIN *e = open();
    e->load_dialog_launch();
    enter_name(selector(), file);
    e->load_dialog_completed(selector());
    EXPECT_EQ(selector(), nullptr);
    ASSERT_EQ(e->get_gph_obj()->get_len(), 2);
    for (int i = 0; i < 2; i++) {
        GRAPHIC_OBJECT_CORE *p = d->get_gph_obj()->get(i), *q = e->get_gph_obj()->get(i);
        EXPECT_EQ(q->get_type(), p->get_type());
        EXPECT_EQ(q->get_bx1(), p->get_bx1());
        EXPECT_EQ(q->get_by2(), p->get_by2());
    }
    ASSERT_NE(e->get_comment(), nullptr);
    EXPECT_EQ(std::string(e->get_comment()->get(0)).compare(0, 4, "kept"), 0);
    EXPECT_EQ(e->get_drawing_changed(), 0);
    // Into a window that holds objects: appended, ids continuing, marked.
    e->load_dialog_launch();
    enter_name(selector(), file);
    e->load_dialog_completed(selector());
    ASSERT_EQ(e->get_gph_obj()->get_len(), 4);
    EXPECT_EQ(e->get_gph_obj()->get(3)->get_id(), 3);
    EXPECT_EQ(e->get_drawing_changed(), 1);
}

TEST_F(DwinModesTest, FailedLoadAndSaveChangeNothing) {
    TempDir dir;
    DWIN *d = open();
    d->install_new_line();
    int x = d->get_scrn_x1() + 100, y = d->get_scrn_y1() + 100;
    drag(d, x, y, x + 70, y + 30, 1);
    dir.write("junk.vlm", "this is not a drawing\n");

    d->load_dialog_launch();
    enter_name(selector(), dir.file("junk.vlm"));
    d->load_dialog_completed(selector());
    ASSERT_NE(selector(), nullptr);
    EXPECT_EQ(std::string(get_message_field_control(selector()->get_control("message"))->get_control_text()),
              "error reading from file '" + dir.file("junk.vlm") + "': invalid VELM data file type at line 1 of file " +
                  dir.file("junk.vlm"));
    EXPECT_EQ(d->get_gph_obj()->get_len(), 1);
    // The title, the name a later Save proposes, stays as it was.
    EXPECT_EQ(std::string(d->get_title()->get_title()), "");
    d->load_dialog_aborted(selector());

    d->get_title()->set_title("before");
    std::string bad = dir.file("missing/a.vlm");
    d->save_dialog_launch();
    enter_name(selector(), bad);
    d->save_dialog_completed(selector());
    ASSERT_NE(selector(), nullptr);
    EXPECT_EQ(std::string(get_message_field_control(selector()->get_control("message"))->get_control_text()),
              "error writing to file '" + bad + "'");
    EXPECT_EQ(std::string(d->get_title()->get_title()), "before");
    EXPECT_EQ(d->get_drawing_changed(), 1);
    EXPECT_EQ(d->get_gph_obj()->get_len(), 1);
}

TEST_F(DwinModesTest, SaveIntoAReadOnlyDirectoryKeepsTheOldFile) {
    TempDir dir;
    std::string sub = dir.file("ro");
    ASSERT_EQ(mkdir(sub.c_str(), 0777), 0);
    ASSERT_EQ(chmod(sub.c_str(), 0777), 0);
    std::string target = sub + "/old.vlm";
    {
        std::ofstream f(target);
        f << "old contents";
    }
    ASSERT_EQ(chmod(target.c_str(), 0666), 0);
    ASSERT_EQ(chmod(sub.c_str(), 0555), 0);
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    std::string r = run_unprivileged([&]() -> std::string {
        DWIN *d = open();
        d->install_new_line();
        int x = d->get_scrn_x1() + 100, y = d->get_scrn_y1() + 100;
        drag(d, x, y, x + 70, y + 30, 1);
        d->get_title()->set_title("before");
        d->save_dialog_launch();
        enter_name(selector(), target);
        d->save_dialog_completed(selector());
        std::string out;
        if (!selector())
            return "selector closed";
        out += get_message_field_control(selector()->get_control("message"))->get_control_text();
        out += "|";
        out += d->get_title()->get_title();
        out += "|";
        out += std::to_string(d->get_drawing_changed());
        return out;
    });
    chmod(sub.c_str(), 0755);
    EXPECT_EQ(r, "error writing to file '" + target + "'|before|1");
    EXPECT_EQ(slurp(target), "old contents");
}

// ---------------------------------------------------------------- shared tables

// The shared tables emptied before and after each case.
struct FRESH_TABLES {
    FRESH_TABLES() { clear(); }
    ~FRESH_TABLES() { clear(); }
    static void clear() {
        DWIN::code_section_table = CODE_SECTION_TABLE();
        DWIN::proc_table = PROC_TABLE();
        DWIN::custom_menu = CUSTOM_MENU();
    }
};

size_t count_of(const std::string &text, const std::string &word) {
    size_t n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        n++;
    return n;
}

TEST_F(DwinModesTest, SharedTablesTravelInDwinParamRecords) {
    FRESH_TABLES fresh;
    TempDir dir;
    DWIN *d = open();
    // Empty tables write no record.
    ASSERT_EQ(d->write_document(dir.file("none.txt").c_str(), DATA_FILE_EXPORT), 0);
    EXPECT_EQ(count_of(slurp(dir.file("none.txt")), "dwin_param"), 0u);

    DWIN::code_section_table.ref()->append("prolog", "a = 1");
    DWIN::proc_table.ref()->append("twice", "return 2");
    DWIN::custom_menu.add_option("Run it");
    ASSERT_EQ(d->write_document(dir.file("all.txt").c_str(), DATA_FILE_EXPORT), 0);
    std::string text = slurp(dir.file("all.txt"));
    EXPECT_EQ(count_of(text, "dwin_param"), 3u);
    size_t a = text.find("code_section_table ") , b = text.find("proc_table"), c = text.find("custom_menu");
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_NE(c, std::string::npos);

    // Only the procedure table empty: no record of it, and a load keeps the
    // procedure table the program has.
    DWIN::proc_table = PROC_TABLE();
    ASSERT_EQ(d->write_document(dir.file("two.vlm").c_str(), DATA_FILE_NATIVE), 0);
    FRESH_TABLES::clear();
    DWIN::proc_table.ref()->append("kept", "return 3");
    DWIN *e = open();
    ASSERT_EQ(e->load_document(dir.file("two.vlm").c_str()), 0);
    ASSERT_EQ(DWIN::code_section_table.ref()->get_len(), 1);
    // The section text comes back as the lines it was written as.
    EXPECT_EQ(std::string(DWIN::code_section_table.ref()->get_code("prolog")).substr(0, 6), "a = 1\n");
    ASSERT_EQ(DWIN::custom_menu.get_len(), 1);
    EXPECT_STREQ(DWIN::custom_menu.get_option(0), "Run it");
    ASSERT_EQ(DWIN::proc_table.ref()->get_len(), 1);
    EXPECT_STREQ(DWIN::proc_table.ref()->get_name(0), "kept");
}

TEST_F(DwinModesTest, AFailedReadLeavesTheSharedTablesAsTheyWere) {
    FRESH_TABLES fresh;
    TempDir dir;
    DWIN *d = open();
    d->install_new_line();
    int x = d->get_scrn_x1() + 100, y = d->get_scrn_y1() + 100;
    drag(d, x, y, x + 70, y + 30, 1);
    DWIN::custom_menu.add_option("From the file");
    ASSERT_EQ(d->write_document(dir.file("a.txt").c_str(), DATA_FILE_EXPORT), 0);
    std::string good = slurp(dir.file("a.txt"));
    FRESH_TABLES::clear();
    DWIN::custom_menu.add_option("Before");

    struct CASE {
        const char *what;
        std::string text;
        const char *report;  // in the error log, or null
    };
    size_t cut = good.rfind("[line");
    ASSERT_NE(cut, std::string::npos);
    // A known record of a kind no window table has, after the good tables.
    std::string unknown = good;
    size_t at = unknown.find("[line");
    ASSERT_NE(at, std::string::npos);
    unknown.insert(at, "[dwin_param [line_end 0 ] ]\n");
    // The report names the file and the line of the record.
    std::string unknown_report = "dwin_param type 'line_end' not known at line " +
                                 std::to_string(std::count(unknown.begin(), unknown.begin() + at, '\n') + 1) +
                                 " of file " + dir.file("bad.txt") + "\n";
    const CASE cases[] = {
        {"truncated after the tables", good.substr(0, cut + 8), "unknown symbol 'line_en'"},
        {"unknown kind", unknown, unknown_report.c_str()},
    };
    for (const CASE &c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("bad.txt", c.text);
        int before = d->get_gph_obj()->get_len();
        d->load_dialog_launch();
        enter_name(selector(), dir.file("bad.txt"));
        testing::internal::CaptureStderr();
        d->load_dialog_completed(selector());
        std::string reports = testing::internal::GetCapturedStderr();
        ASSERT_NE(selector(), nullptr);
        // The message, then the reason the log gives, without its newline.
        std::string reason = c.report;
        if (!reason.empty() && reason.back() == '\n')
            reason.pop_back();
        std::string shown = get_message_field_control(selector()->get_control("message"))->get_control_text();
        std::string lead = "error reading from file '" + dir.file("bad.txt") + "': ";
        EXPECT_EQ(shown.substr(0, lead.size()), lead);
        EXPECT_NE(shown.find(reason, lead.size()), std::string::npos) << shown;
        EXPECT_EQ(shown.find('\n'), std::string::npos) << shown;
        d->load_dialog_aborted(selector());
        EXPECT_EQ(d->get_gph_obj()->get_len(), before);
        ASSERT_EQ(DWIN::custom_menu.get_len(), 1);
        EXPECT_STREQ(DWIN::custom_menu.get_option(0), "Before");
        if (c.report) {
            EXPECT_NE(reports.find(c.report), std::string::npos) << reports;
        }
    }
    // The good document still loads and brings its menu.
    ASSERT_EQ(d->load_document(dir.file("a.txt").c_str()), 0);
    EXPECT_STREQ(DWIN::custom_menu.get_option(0), "From the file");
}

// ---------------------------------------------------------------- group windows

namespace {
std::string group_record(GRAPHIC_OBJECT_CORE *g) {
    TempDir dir;
    std::string p = dir.file("g.vlm");
    {
        WRITE_OBJECT_LIST w(p.c_str(), DATA_FILE_EXPORT, nullptr);
        g->save_object(&w);
        if (w.finish())
            return "";
    }
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
} // namespace

TEST_F(DwinModesTest, AGroupOpenedInAWindowOfItsOwnComesBackUnchangedWhenClosed) {
    DWIN *d = open();
    d->install_new_rectangle();
    int x = d->get_scrn_x1() + 100, y = d->get_scrn_y1() + 100;
    drag(d, x, y, x + 60, y + 40, 1);
    d->install_new_line();
    drag(d, x + 80, y + 10, x + 150, y + 70, 1);
    int ox = d->get_ddev()->x_origin, oy = d->get_ddev()->y_origin;
    ASSERT_GE(GROUP_OBJECT::register_group(d->get_gph_obj(), d->get_ddev(), x - 5 + ox, y - 5 + oy, x + 160 + ox,
                                           y + 80 + oy, 0),
              0);
    ASSERT_EQ(d->get_gph_obj()->get_len(), 1);
    GROUP_OBJECT *g = get_group_object(d->get_gph_obj()->get(0));
    std::string before = group_record(g);
    ASSERT_FALSE(before.empty());
    size_t windows = DWIN::all_windows.size();
    g->open_dwin();
    ASSERT_EQ(DWIN::all_windows.size(), windows + 1);
    DWIN *w = DWIN::all_windows.back();
    EXPECT_EQ(g->get_editing_window(), w);
    EXPECT_EQ(w->get_gph_obj()->get_len(), 2) << "the window holds copies of the members";
    EXPECT_EQ(g->get_members()->get_len(), 2);
    g->open_dwin();  // open already: no second window
    EXPECT_EQ(DWIN::all_windows.size(), windows + 1);
    w->close_dwin();
    EXPECT_EQ(DWIN::all_windows.size(), windows);
    EXPECT_EQ(g->get_editing_window(), nullptr);
    EXPECT_EQ(g->get_members()->get_len(), 2);
    EXPECT_EQ(group_record(g), before);
}

// ---------------------------------------------------------------- images

TEST_F(DwinModesTest, TheWindowKeepsOneFocusImageAndLetsItGoWhenItCloses) {
    DWIN *d = open();
    d->install_new_image();
    int x = d->get_scrn_x1() + 100, y = d->get_scrn_y1() + 100;
    drag(d, x, y, x + 39, y + 29, 1);
    drag(d, x + 100, y, x + 139, y + 29, 1);
    ASSERT_EQ(d->get_gph_obj()->get_len(), 2);
    IMAGE_OBJECT *a = get_image_object(d->get_gph_obj()->get(0));
    IMAGE_OBJECT *b = get_image_object(d->get_gph_obj()->get(1));
    EXPECT_EQ(a->get_source().get_image()->xlen, 40);
    int layers = ZONE_ARR::get_zone_layer_cnt();
    a->launch_use_pen();
    EXPECT_EQ(d->get_focus_image(), a);
    ASSERT_NE(a->get_grid_zone(), nullptr);
    EXPECT_EQ(ZONE::get_zone(x + 10, y + 10), a->get_grid_zone()) << "presses on the picture go to the grid";
    EXPECT_EQ(ZONE_ARR::get_zone_layer_cnt(), layers + 1);
    b->send_connect_signal();
    EXPECT_EQ(d->get_focus_image(), b);
    EXPECT_EQ(a->get_grid_zone(), nullptr);
    EXPECT_EQ(ZONE_ARR::get_zone_layer_cnt(), layers + 1) << "one grid layer at a time";
    // Closing the window with a focus image: the layer goes with it and
    // nothing calls back into the window.
    ZONE_ARR *grid = b->get_grid_zone_arr();
    delete d;
    EXPECT_EQ(ZONE_ARR::find_zone_layer(grid), -1);
    EXPECT_LT(ZONE_ARR::get_zone_layer_cnt(), layers);
}

TEST_F(DwinModesTest, AFocusImageTakenIntoAGroupLeavesTheFocusAndItsGridBehind) {
    DWIN *d = open();
    d->install_new_image();
    int x = d->get_scrn_x1() + 100, y = d->get_scrn_y1() + 100;
    drag(d, x, y, x + 39, y + 29, 1);
    IMAGE_OBJECT *a = get_image_object(d->get_gph_obj()->get(0));
    a->launch_use_pen();
    ASSERT_EQ(d->get_focus_image(), a);
    ZONE_ARR *grid = a->get_grid_zone_arr();
    int ox = d->get_ddev()->x_origin, oy = d->get_ddev()->y_origin;
    ASSERT_GE(GROUP_OBJECT::register_group(d->get_gph_obj(), d->get_ddev(), x - 5 + ox, y - 5 + oy, x + 50 + ox,
                                           y + 40 + oy, 0),
              0);
    EXPECT_EQ(d->get_focus_image(), nullptr);
    EXPECT_FALSE(a->has_focus());
    EXPECT_EQ(ZONE_ARR::find_zone_layer(grid), -1);
    EXPECT_NE(ZONE::get_zone(x + 10, y + 10), a->get_grid_zone()) << "no press reaches the member";
    // The group goes with the member inside; nothing points at it.
    d->get_gph_obj()->delete_item(0);
    d->draw_all_dwin_objects();
}

} // namespace

// ---------------------------------------------------------------- hiding what a press takes up

namespace {

std::vector<unsigned char> picture_of(DWIN *d) {
    std::vector<unsigned char> p;
    for (int y = d->get_scrn_y1(); y <= d->get_scrn_y2(); y++)
        for (int x = d->get_scrn_x1(); x <= d->get_scrn_x2(); x++)
            p.push_back(screen_base[size_t(y) * W + x]);
    return p;
}

// The first pixel of the picture where a and b differ, as "x,y: a b".
std::string first_difference(DWIN *d, const std::vector<unsigned char> &a, const std::vector<unsigned char> &b) {
    int w = d->get_scrn_xlen();
    for (size_t i = 0; i < a.size() && i < b.size(); i++)
        if (a[i] != b[i])
            return std::to_string(int(i) % w) + "," + std::to_string(int(i) / w) + ": " + std::to_string(a[i]) + " " +
                   std::to_string(b[i]);
    return a.size() == b.size() ? "" : "sizes differ";
}

int count_being_edited(DWIN *d) {
    int n = 0;
    for (int i = 0; i < d->get_gph_obj()->get_len(); i++)
        if (GRAPHIC_OBJECT_CORE *o = d->get_gph_obj()->get(i))
            n += o->is_being_edited() != 0;
    return n;
}

} // namespace

// A press in edit mode hides the objects it takes up, and the picture shows
// at once what a full redraw without them shows; a release without a
// confirm brings back the picture of before.  The drawings hold every kind,
// overlapping.  A press takes up one object or a few (their place alone is
// redrawn), or a row of touching circles that is most of the drawing
// (what stays is drawn on a cleared picture); with a redraw of the window
// under way the repair goes through the background pass instead.
TEST_F(DwinModesTest, AnEditPressShowsWhatAFullRedrawWithoutItsObjectsShowsAndTheReleaseTheOldPicture) {
    struct Case {
        const char *name;
        int mixed;     // objects of every kind; below 0, of the five kinds
        int row;       // touching circles in a row across the picture
        bool pending;  // a redraw of the window under way at the press
        bool most;     // the presses take up a quarter of the drawing or more
    };
    const Case cases[] = {
        {"a few of many", 240, 0, false, false},
        {"text boxes and curves among others", -150, 0, false, false},
        {"most of the drawing", 30, 24, false, true},
        {"a redraw under way", 240, 0, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DWIN *d = open();
        if (c.mixed >= 0)
            mixed_document::fill_every_kind(d, c.mixed);
        else
            mixed_document::fill_five_kinds(d, -c.mixed);
        DDEV *dd = d->get_ddev();
        // A pixel p of the frame is shown at p - origin.
        int x0 = dd->x_origin + d->get_scrn_x1() + 20, y0 = dd->y_origin + d->get_scrn_y1() + 200;
        CIRCLE_PROPERTY cp;
        cp.set_colour(12);
        cp.set_line_thickness(1);
        for (int i = 0; i < c.row; i++) {
            GRAPHIC_OBJECT_CORE *o =
                new CIRCLE_OBJECT(CIRCLE_OBJECT::CIRCLE_OBJECT_GUARD, dd, x0 + 20 * i, y0, 10, -1, &cp, 1, 0);
            o->reregister_object();
            d->get_gph_obj()->append(o);
        }
        // A line above the row, through the circles' centres, which no
        // press takes up: the objects put back must stay under it.
        if (c.row) {
            GRAPHIC_OBJECT_CORE *o = LINE_OBJECT::create_new_object(dd, x0 - 40, y0, x0 + 20 * c.row + 30, y0, 9);
            o->reregister_object();
            d->get_gph_obj()->append(o);
        }
        d->install_dwin_edit_obj();
        int len = d->get_gph_obj()->get_len();
        d->refresh();
        std::vector<unsigned char> before = picture_of(d);
        // Presses on ink, spread over the picture (on the top of a circle of
        // the row when there is one).
        std::vector<std::pair<int, int>> at_ink;
        if (c.row)
            for (int i = 1; i < c.row; i += 7)
                at_ink.push_back({d->get_scrn_x1() + 20 + 20 * i, d->get_scrn_y1() + 190});
        for (int y = d->get_scrn_y1() + 30; y < d->get_scrn_y2() - 30 && at_ink.size() < 6; y += 53)
            for (int x = d->get_scrn_x1() + 40; x < d->get_scrn_x2() - 30 && at_ink.size() < 6; x += 67)
                if (!c.row && screen_base[size_t(y) * W + x] != 0)
                    at_ink.push_back({x, y});
        ASSERT_GE(at_ink.size(), 3u);
        int pressed = 0;
        for (const std::pair<int, int> &p : at_ink) {
            SCOPED_TRACE("press at " + std::to_string(p.first) + "," + std::to_string(p.second));
            if (c.pending)
                d->refresh_drawing();
            MOUSE m = pressed_at(p.first, p.second);
            call(d, ZE_LEFT_BUTTON_PRESSED, m);
            int taken = count_being_edited(d);
            if (taken == 0)
                continue;  // nothing there to take up after all
            pressed++;
            EXPECT_EQ(4 * taken >= len, c.most) << taken << " of " << len;
            EXPECT_EQ(BACKGROUND_DRAW::find(d) != nullptr, c.pending) << "the picture is repaired at once";
            run_tasks();
            std::vector<unsigned char> shown = picture_of(d);
            d->refresh();
            EXPECT_EQ(first_difference(d, shown, picture_of(d)), "") << "against a full redraw without them";
            call(d, ZE_DRAW_MOUSE_PTR, m);
            call(d, ZE_ERASE_MOUSE_PTR, m);
            m.left = 0;
            call(d, ZE_LEFT_BUTTON_RELEASED, m);
            if (!c.most && !c.pending) {
                EXPECT_EQ(BACKGROUND_DRAW::find(d), nullptr) << "their place is drawn again at once";
            }
            run_tasks();
            EXPECT_EQ(count_being_edited(d), 0);
            EXPECT_EQ(first_difference(d, picture_of(d), before), "") << "the picture of before";
            d->refresh();
            EXPECT_EQ(first_difference(d, picture_of(d), before), "");
        }
        EXPECT_GE(pressed, 3);
        delete d;
    }
}

// A long drag keeps the picture under its feedback and puts it back where
// the feedback was, instead of erasing it object by object.  Every turn of
// a drag must show what erasing by exclusive or shows: drags of many
// objects of every kind (image bands and groups are erased the usual way)
// and of text boxes and curves among others, of a long row of touching
// circles, and one where the picture under the feedback is drawn over
// between two turns.
TEST_F(DwinModesTest, AKeptPictureUnderTheFeedbackShowsWhatErasingItShows) {
    struct Press {
        int x, y;           // from the picture's corner
        bool drawn_over;    // a box cleared under the feedback after the first turn
    };
    // The circles of the row, a group of every-kind drawing, and the place
    // where ink is looked for.
    const Press presses[] = {{40, 190, false}, {200, 190, false}, {140, 190, true}, {40, 235, false}, {0, 0, false}};
    auto run = [&](int keep_from, bool every_kind) {
        std::vector<std::vector<unsigned char>> turns;
        DWIN::feedback_keep_from = keep_from;
        DWIN *d = open();
        if (every_kind)
            mixed_document::fill_every_kind(d, 240);
        else
            mixed_document::fill_five_kinds(d, 150);
        DDEV *dd = d->get_ddev();
        int x0 = dd->x_origin + d->get_scrn_x1() + 20, y0 = dd->y_origin + d->get_scrn_y1() + 200;
        CIRCLE_PROPERTY cp;
        cp.set_colour(12);
        cp.set_line_thickness(1);
        for (int i = 0; i < 24; i++) {
            GRAPHIC_OBJECT_CORE *o =
                new CIRCLE_OBJECT(CIRCLE_OBJECT::CIRCLE_OBJECT_GUARD, dd, x0 + 20 * i, y0, 10, -1, &cp, 1, 0);
            o->reregister_object();
            d->get_gph_obj()->append(o);
        }
        d->install_dwin_edit_obj();
        d->refresh();
        // The last presses go where each kind shows ink.
        std::vector<Press> at(std::begin(presses), std::end(presses) - 1);
        for (int y = 30; y < d->get_scrn_ylen() - 30 && at.size() < 40; y += 23)
            for (int x = 40; x < d->get_scrn_xlen() - 30 && at.size() < 40; x += 37)
                if (screen_base[size_t(d->get_scrn_y1() + y) * W + d->get_scrn_x1() + x] != 0)
                    at.push_back(Press{x, y, false});
        for (const Press &p : at) {
            int ax = d->get_scrn_x1() + p.x, ay = d->get_scrn_y1() + p.y;
            MOUSE m = pressed_at(ax, ay);
            call(d, ZE_LEFT_BUTTON_PRESSED, m);
            call(d, ZE_DRAW_MOUSE_PTR, m);
            turns.push_back(picture_of(d));
            for (int step = 1; step <= 3; step++) {
                if (p.drawn_over && step == 2) {
                    reset_solid_box(ax - 15, ay - 15, ax + 15, ay + 15);
                    turns.push_back(picture_of(d));
                }
                call(d, ZE_ERASE_MOUSE_PTR, m);
                turns.push_back(picture_of(d));
                m.x = ax + 7 * step;
                m.y = ay + 3 * step;
                call(d, ZE_MOUSE_MOVED_WHILE_LEFT_BUTTON_DOWN, m);
                call(d, ZE_DRAW_MOUSE_PTR, m);
                turns.push_back(picture_of(d));
            }
            call(d, ZE_ERASE_MOUSE_PTR, m);
            turns.push_back(picture_of(d));
            m.left = 0;
            call(d, ZE_LEFT_BUTTON_RELEASED, m);
            run_tasks();
            turns.push_back(picture_of(d));
        }
        delete d;
        DWIN::feedback_keep_from = 64;
        return turns;
    };
    for (bool every_kind : {true, false}) {
        SCOPED_TRACE(every_kind ? "every kind" : "text boxes and curves among lines, rectangles, circles");
        std::vector<std::vector<unsigned char>> kept = run(1, every_kind), erased = run(1 << 30, every_kind);
        ASSERT_EQ(kept.size(), erased.size());
        ASSERT_GE(kept.size(), 100u);
        int differing = 0;
        for (size_t i = 0; i < kept.size(); i++)
            if (kept[i] != erased[i]) {
                if (differing++ == 0)
                    ADD_FAILURE() << "turn " << i << " differs";
            }
        EXPECT_EQ(differing, 0);
    }
}

namespace {

// A drawing for the release tests: objects of every kind or of the five
// kinds (below 0), and a row of touching circles with a line above it
// through their centres, which a press on a circle leaves behind.
void fill_for_release(DWIN *d, int mixed, int row) {
    if (mixed >= 0)
        mixed_document::fill_every_kind(d, mixed);
    else
        mixed_document::fill_five_kinds(d, -mixed);
    DDEV *dd = d->get_ddev();
    int x0 = dd->x_origin + d->get_scrn_x1() + 20, y0 = dd->y_origin + d->get_scrn_y1() + 200;
    CIRCLE_PROPERTY cp;
    cp.set_colour(12);
    cp.set_line_thickness(1);
    for (int i = 0; i < row; i++) {
        GRAPHIC_OBJECT_CORE *o =
            new CIRCLE_OBJECT(CIRCLE_OBJECT::CIRCLE_OBJECT_GUARD, dd, x0 + 20 * i, y0, 10, -1, &cp, 1, 0);
        o->reregister_object();
        d->get_gph_obj()->append(o);
    }
    if (row) {
        GRAPHIC_OBJECT_CORE *o = LINE_OBJECT::create_new_object(dd, x0 - 40, y0, x0 + 20 * row + 30, y0, 9);
        o->reregister_object();
        d->get_gph_obj()->append(o);
    }
}

// Points of a grid over the picture that pick an object; on the tops of
// the row's circles when there is a row.
std::vector<std::pair<int, int>> press_points(DWIN *d, bool row, size_t most) {
    std::vector<std::pair<int, int>> at;
    if (row)
        for (int i = 1; i < 24 && at.size() < most; i += 7)
            at.push_back({d->get_scrn_x1() + 20 + 20 * i, d->get_scrn_y1() + 190});
    for (int y = d->get_scrn_y1() + 100; !row && y < d->get_scrn_y2() - 20 && at.size() < most; y += 47)
        for (int x = d->get_scrn_x1() + 150; x < d->get_scrn_x2() - 20 && at.size() < most; x += 61)
            if (d->get_gph_obj()->build_selected_object_list(x, y))
                at.push_back({x, y});
    return at;
}

// The picture a full redraw in the background draws now, as a release
// used to leave it to.
std::vector<unsigned char> full_redraw(DWIN *d) {
    d->refresh_drawing();
    while (BACKGROUND_DRAW::root)
        BACKGROUND_DRAW::dispatch_root();
    return picture_of(d);
}

} // namespace

// A release without a move shows what a full redraw shows: at once for a
// press that takes up most of the drawing (where the picture used to be
// drawn again in the background), and as before for one that takes up a
// few objects.  The redraw the drawing was last shown by is the first one
// after the drawing was made (its curves' outlines built then) or a later
// one, and presses follow each other with no redraw between them.
TEST_F(DwinModesTest, AReleaseWithoutAMoveShowsWhatAFullRedrawShows) {
    struct Case {
        const char *name;
        int mixed;      // objects of every kind; below 0, of the five kinds
        int row;        // touching circles in a row
        int redraws;    // full redraws in the background before the presses
        bool most;      // the presses looked at take up a quarter of the drawing or more
        int left;       // of their releases, those that leave a redraw to the background
    };
    const Case cases[] = {
        {"a few of many", 240, 0, 2, false, 0},
        {"most of the drawing", 30, 24, 2, true, 0},
        // The first redraw's picture is not what the next redraw draws.
        {"a long chain, after the first redraw", -10000, 0, 1, true, 1},
        {"a long chain, after a later redraw", -10000, 0, 2, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DWIN *d = open();
        fill_for_release(d, c.mixed, c.row);
        d->install_dwin_edit_obj();
        int len = d->get_gph_obj()->get_len();
        for (int i = 0; i < c.redraws; i++) {
            d->refresh_drawing();
            run_tasks();
        }
        std::vector<std::vector<unsigned char>> released;
        int left = 0;
        for (const std::pair<int, int> &p : press_points(d, c.row != 0, 10)) {
            SCOPED_TRACE("press at " + std::to_string(p.first) + "," + std::to_string(p.second));
            MOUSE m = pressed_at(p.first, p.second);
            call(d, ZE_LEFT_BUTTON_PRESSED, m);
            int taken = count_being_edited(d);
            call(d, ZE_DRAW_MOUSE_PTR, m);
            call(d, ZE_ERASE_MOUSE_PTR, m);
            m.left = 0;
            call(d, ZE_LEFT_BUTTON_RELEASED, m);
            if (taken == 0 || (4 * taken >= len) != c.most) {
                run_tasks();
                continue;
            }
            left += BACKGROUND_DRAW::find(d) != nullptr;
            run_tasks();
            released.push_back(picture_of(d));
        }
        EXPECT_GE(released.size(), 3u);
        EXPECT_EQ(left, c.left);
        std::vector<unsigned char> redrawn = full_redraw(d);
        for (size_t i = 0; i < released.size(); i++)
            EXPECT_EQ(first_difference(d, released[i], redrawn), "") << "release " << i;
        delete d;
    }
}

// What changes the picture while the button is down, or a redraw under way
// at the press: the release of a press that takes up most of the drawing
// then shows what a full redraw shows, the change included.
TEST_F(DwinModesTest, AReleaseAfterAChangeWhileTheButtonIsDownShowsTheChange) {
    struct Case {
        const char *name;
        bool before;  // done before the press instead of while the button is down
        // taken: a circle the press took up; other: the line it left.
        void (*change)(DWIN *d, GRAPHIC_OBJECT_CORE *taken, GRAPHIC_OBJECT_CORE *other);
    };
    const Case cases[] = {
        {"a taken-up object recoloured", false,
         [](DWIN *, GRAPHIC_OBJECT_CORE *taken, GRAPHIC_OBJECT_CORE *) { taken->change_object_colour_confirm(13); }},
        {"an object drawn dithered, the change not counted", false,
         [](DWIN *d, GRAPHIC_OBJECT_CORE *, GRAPHIC_OBJECT_CORE *other) {
             other->make_connected(1);
             d->push_clip_region();
             other->dwin_draw();
             pop_clip_region();
         }},
        {"objects added, nothing drawn", false,
         [](DWIN *d, GRAPHIC_OBJECT_CORE *, GRAPHIC_OBJECT_CORE *) {
             mixed_document::fill_five_kinds(d, d->get_gph_obj()->get_len() + 5);
         }},
        {"the view's origin moved, nothing drawn", false,
         [](DWIN *d, GRAPHIC_OBJECT_CORE *, GRAPHIC_OBJECT_CORE *) { d->get_ddev()->x_origin += 12; }},
        {"a redraw under way at the press, after a change not counted", true,
         [](DWIN *d, GRAPHIC_OBJECT_CORE *, GRAPHIC_OBJECT_CORE *other) {
             other->make_connected(1);
             d->refresh_drawing();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DWIN *d = open();
        fill_for_release(d, 30, 24);
        d->install_dwin_edit_obj();
        for (int i = 0; i < 2; i++) {
            d->refresh_drawing();
            run_tasks();
        }
        GPH_OBJ *g = d->get_gph_obj();
        int len = g->get_len();
        GRAPHIC_OBJECT_CORE *line = g->get(len - 1), *circle = g->get(len - 2);
        if (c.before)
            c.change(d, circle, line);
        // On the top of a circle of the row: the row goes, the line stays.
        MOUSE m = pressed_at(d->get_scrn_x1() + 20 + 20 * 8, d->get_scrn_y1() + 190);
        call(d, ZE_LEFT_BUTTON_PRESSED, m);
        ASSERT_GE(4 * count_being_edited(d), len);
        ASSERT_TRUE(circle->is_being_edited());
        ASSERT_FALSE(line->is_being_edited());
        call(d, ZE_DRAW_MOUSE_PTR, m);
        if (!c.before)
            c.change(d, circle, line);
        call(d, ZE_ERASE_MOUSE_PTR, m);
        m.left = 0;
        call(d, ZE_LEFT_BUTTON_RELEASED, m);
        run_tasks();
        std::vector<unsigned char> released = picture_of(d);
        EXPECT_EQ(first_difference(d, released, full_redraw(d)), "");
        delete d;
    }
}
