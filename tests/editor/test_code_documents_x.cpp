// A document with code in the real program under a private X server, at
// depth 8 and 24: written by this process through the window's writer, it
// is loaded by a fresh program with the window's Load; its "load" section
// builds a form whose button calls a procedure of the document, a code
// object's "draw" section paints it, run mode runs its "run" section, the
// drawing is saved again and "exit" ends the program with status 0.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "editor/background_draw.h"
#include "editor/dwin.h"
#include "editor/session_x_support.h"
#include "editor/startup_support.h"
#include "editor/status_display.h"
#include "objects/custom_menu_record.h"
#include "objects/glue_point_list.h"
#include "objects/object_list.h"
#include "objects/property.h"
#include "objects/raster_records.h"
#include "objects/read_object_list.h"
#include "objects/write_object_list.h"
#include "raster/clip.h"
#include "raster/font.h"
#include "raster/palette.h"
#include "raster/screen.h"
#include "raster/xwin.h"
#include "script/code_object.h"
#include "script/qel_ini.h"
#include "settings/db.h"
#include "shapes/kinds.h"
#include "shapes/vchar.h"
#include "support/xinput.h"
#include "support/xvfb.h"
#include "toolkit/zone.h"

using namespace startup;
using namespace session_x;

namespace {

class NULL_BACKEND : public XWIN_BACKEND {
  public:
    XWIN_KIND kind() const override { return XWIN_NULL; }
    void put_pixels(const unsigned char *, int, int, int, int, int) override {}
    void store_colours(int, int, const unsigned char (*)[3]) override {}
    void define_cursor(unsigned long) override {}
};

// The document's "load" section: a form right of the drawing window with
// a button calling the document's procedure, one that closes the form,
// and a picture field painted by another procedure.
const char *kLoad = R"QEL(lf_c = array(3)
lf_e = struct()
lf_e.type = 'button'
lf_e.control_name = 'press'
lf_e.x = 720
lf_e.y = 120
lf_e.width = 80
lf_e.height = 26
lf_e.caption = 'Press'
lf_e.pressed_func_name = 'doc_pressed'
lf_c[0] = lf_e
lf_e = struct()
lf_e.type = 'button'
lf_e.control_name = 'close'
lf_e.x = 720
lf_e.y = 160
lf_e.width = 80
lf_e.height = 26
lf_e.caption = 'Close'
lf_e.pressed_func_name = 'doc_close'
lf_c[1] = lf_e
lf_e = struct()
lf_e.type = 'picture'
lf_e.control_name = 'pic'
lf_e.x = 820
lf_e.y = 120
lf_e.width = 120
lf_e.height = 100
lf_e.draw_func_name = 'doc_paint'
lf_e.context = 0
lf_e.left_MB_pressed_fname = ''
lf_e.left_MB_released_fname = ''
lf_e.right_MB_pressed_fname = ''
lf_e.right_MB_released_fname = ''
lf_e.middle_MB_pressed_fname = ''
lf_e.middle_MB_released_fname = ''
lf_e.moved_while_MB_down_fname = ''
lf_c[2] = lf_e
lf_s = struct()
lf_s.type = 'frame'
lf_s.control_name = 'doc_form'
lf_s.x = 700
lf_s.y = 100
lf_s.width = 320
lf_s.height = 300
lf_s.control_list = lf_c
lf_s.context = 0
lf_f = form(lf_s)
? 'loaded'
)QEL";

// Writes the document the way a session would save it: the window's
// tables and one code object, through the window's writer.
void write_code_document(const std::string &path) {
    free(launch_dir);
    launch_dir = strdup(VELM_SOURCE_DIR "/data");
    install_dwin_hooks();
    install_property_loaders();
    install_glue_loaders();
    install_shape_loaders();
    install_custom_menu_record_loader();
    install_code_section_record_loaders();
    install_code_objects();
    install_dwin_code_hooks();
    install_dwin_param_record_loader();
    DEFAULT_PROPERTY::default_property = DEFAULT_PROPERTY::init_default_property();
    install_raster_record_loaders();
    delete READ_OBJECT_LIST::read_object_list(VELM_SOURCE_DIR "/data/velm.cfg", nullptr);
    init_vector_font();
    init_memory_screen(1024, 768);
    NULL_BACKEND null_backend;
    XWIN_BACKEND *saved = xwin_backend;
    xwin_backend = &null_backend;
    init_main_status_display();
    QEL::init();

    DWIN *w = new DWIN(nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr);
    w->draw();
    for (int i = 0; BACKGROUND_DRAW::root && i < 1000000; i++)
        BACKGROUND_DRAW::dispatch_root();
    DWIN::add_code_section("load", kLoad);
    DWIN::add_proc("doc_pressed", "? 'pressed'\n");
    DWIN::add_proc("doc_close", "dismiss_control(@0)\n? 'closed'\n");
    DWIN::add_proc("doc_paint", "draw_solid_box(824, 124, 843, 143, 5)\n");
    DDEV *d = w->get_ddev();
    QEL::VARIABLE ctx;
    CODE_SECTION_TABLE t;
    t.ref()->set_code("draw", "k = get_coord(me)\ndraw_solid_box(k.x1, k.y1, k.x2, k.y2, 5)\n");
    t.ref()->set_code("run", "? 'ran'\n");
    CODE_OBJECT *c = new CODE_OBJECT(CODE_OBJECT::CODE_OBJECT_GUARD, d, 2, "painted", ctx, t, 200 + d->x_origin,
                                     200 + d->y_origin, 300 + d->x_origin, 260 + d->y_origin, -1, nullptr, 1, 0);
    c->reregister_object();
    w->get_gph_obj()->append(c);
    ASSERT_EQ(w->write_document(path.c_str(), DATA_FILE_NATIVE), 0);
    delete w;
    while (CONTROL_FRAME::get_count() > 0)
        delete CONTROL_FRAME::get_control_frame(CONTROL_FRAME::get_count() - 1);
    while (BACKGROUND_DRAW::root)
        delete BACKGROUND_DRAW::root;
    ZONE::purge_destroyed_zones();
    dwin_coord_status = dwin_mode_status = arc_angle_status = arc_t0_status = arc_t1_status = nullptr;
    main_status_display = nullptr;
    xwin_backend = saved;
}

class CodeDocumentsX : public Session {
  protected:
    void SetUp() override {
        write_code_document(inst_.work + "/doc");
        ASSERT_TRUE(exists(inst_.work + "/doc"));
        Session::SetUp();
    }
    // Entry `row` of the submenu at row `menu_row` of the window menu.
    void window_menu_entry(int menu_row, int row, int rows) {
        Box pic = picture();
        int x = pic.x1 + 40, y = pic.y1 + 40;
        // A left press on the empty picture gives the window the focus
        // (a form may have it) and changes nothing.
        click_at(x, y);
        wait_turn();
        in_.move(x, y);
        Dump before = dump();
        in_.press(3);
        in_.pause_ms(50);
        in_.release(3);
        Dump menu = dump();
        Box m = changed_box(before, menu, x - 20, y - 20, x + 200, pic.y2);
        ASSERT_FALSE(m.empty()) << "the window menu opens";
        in_.move(m.x1 + 10, row_y(m, menu_row, 14));
        Dump on_row = dump();
        in_.move(m.x2 - 8, row_y(m, menu_row, 14));
        Dump open = dump();
        Box s = changed_box(on_row, open, m.x2 + 1, 80, std::min(open.width - 1, m.x2 + 250), pic.y2);
        ASSERT_FALSE(s.empty()) << "the submenu opens";
        click_at(s.x1 + 20, row_y(s, row, rows));
        dump();
    }
    // Replaces the file selector's name with `name` and completes it.
    void select_file(const char *name) {
        click_at(50 + fsel_["fname_txtfld_x"] + 40, 50 + fsel_["fname_txtfld_y"] + fsel_["fname_txtfld_ylen"] / 2);
        for (int i = 0; i < 12; i++)
            in_.key(XK_End);
        for (int i = 0; i < 40; i++)
            in_.key(XK_BackSpace);
        for (const char *c = name; *c; c++)
            in_.key(XK_a + (*c - 'a'));
        in_.key(XK_Return);
        dump();
    }
    bool logged(const std::string &line) const { return inst_.err_log().find(line) != std::string::npos; }
};

TEST_P(CodeDocumentsX, LoadRunsTheDocumentsCode) {
    // "open draw window" from the root menu.
    root_entry(0, false);
    Box pic = picture();
    // "File" "Load": the document, then its "load" section.
    window_menu_entry(9, 0, 5);
    select_file("doc");
    Dump loaded = dump();
    ASSERT_TRUE(logged("\"loaded\"")) << inst_.err_log();
    // The code object's "draw" section painted its frame instead of a text.
    Box painted = colour_box(loaded, 5, pic);
    ASSERT_FALSE(painted.empty()) << "the draw section paints" << inst_.err_log();
    EXPECT_GT(painted.x2 - painted.x1, 20);
    EXPECT_GT(painted.y2 - painted.y1, 10);
    for (int y = painted.y1; y <= painted.y2; y += 3)
        for (int x = painted.x1; x <= painted.x2; x += 3)
            ASSERT_EQ(loaded.at(x, y), 5) << x << "," << y;
    // The form's picture field was painted by the document's procedure.
    EXPECT_EQ(loaded.at(824, 124), 5);
    EXPECT_EQ(loaded.at(843, 143), 5);
    EXPECT_NE(loaded.at(844, 144), 5);

    // Its button calls the document's procedure.
    click_at(760, 133);
    dump();
    EXPECT_TRUE(logged("\"pressed\"")) << inst_.err_log();

    // "Code" "Run Mode", then a press on the code object runs it.
    window_menu_entry(3, 3, 6);
    EXPECT_FALSE(logged("\"ran\""));
    click_at((painted.x1 + painted.x2) / 2, (painted.y1 + painted.y2) / 2);
    dump();
    EXPECT_TRUE(logged("\"ran\"")) << inst_.err_log();

    // The form closes from its own button (the first press gives the form
    // the focus back).
    click_at(710, 380);
    click_at(760, 173);
    Dump closed = dump();
    EXPECT_TRUE(logged("\"closed\"")) << inst_.err_log();
    EXPECT_NE(closed.at(824, 124), 5) << "the form is gone";

    // "File" "Save" under a new name: the document read back holds the
    // code object with its sections.
    window_menu_entry(9, 1, 5);
    select_file("saved");
    OBJECT_LIST *back = READ_OBJECT_LIST::read_object_list((inst_.work + "/saved").c_str(), nullptr);
    ASSERT_NE(back, nullptr) << inst_.err_log();
    ASSERT_EQ(back->get_len(), 1);
    ASSERT_EQ(back->get(0)->get_type(), GRAPHIC_OBJECT_INST_CODE);
    EXPECT_NE(get_code_object(back->get(0))->get_code_section_table().ref()->find("draw"), -1);
    delete back;

    // "exit": nothing unsaved, the program ends with status 0.
    root_entry(4, true, true);
    ProgramResult r = prog_.stop(5000);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0);
    // At most one report: a table id this run's windows took first, which the
    // document's table gives up for a fresh one.
    std::string log = inst_.err_log();
    size_t at = 0;
    int reports = 0;
    while ((at = log.find("func '", at)) != std::string::npos) {
        size_t end = log.find('\n', at);
        EXPECT_NE(log.substr(at, end - at).find("already defined"), std::string::npos) << log.substr(at, end - at);
        reports++;
        at = end;
    }
    EXPECT_LE(reports, 1) << log;
}

// Types a text of lowercase letters, digits, blanks, "=" and "'".
void type_text(XInput &in, const char *text) {
    for (const char *c = text; *c; c++) {
        KeySym k = *c == ' ' ? XK_space : *c == '\'' ? XK_apostrophe : *c == '=' ? XK_equal
                 : (*c >= '0' && *c <= '9') ? XK_0 + (*c - '0') : XK_a + (*c - 'a');
        in.key(k);
    }
}

TEST_P(CodeDocumentsX, SectionEditorAndTriggerOfTheWindow) {
    root_entry(0, false);
    std::map<std::string, int> ed = scope_values(read_file(inst_.launch + "/velm.ini"), "code_edit_dialog");
    std::map<std::string, int> tr = scope_values(read_file(inst_.launch + "/velm.ini"), "trigger_dialog");
    // "Code" "Edit Sections": a name, a text, OK.
    window_menu_entry(3, 0, 6);
    const int x = 100, y = 100;
    click_at(x + ed["name_txtfld_x1"] + 20, y + ed["name_txtfld_y1"] + ed["name_txtfld_ylen"] / 2);
    type_text(in_, "greet");
    click_at(x + ed["edit_txtwin_x1"] + 40, y + ed["edit_txtwin_y1"] + 20);
    type_text(in_, "show 'hi'");
    click_at(x + ed["ok_button_x"] + ed["ok_button_width"] / 2, y + ed["ok_button_y"] + ed["ok_button_height"] / 2);
    dump();
    click_at(x + ed["dismiss_button_x"] + ed["dismiss_button_width"] / 2,
             y + ed["dismiss_button_y"] + ed["dismiss_button_height"] / 2);
    dump();
    EXPECT_FALSE(logged("hi")) << inst_.err_log();
    // "Code" "Trigger": the section's row, TRIGGER.
    window_menu_entry(3, 2, 6);
    click_at(x + tr["listbox_x1"] + 40, y + tr["listbox_y1"] + 4 + 6);
    dump();
    click_at(x + tr["trigger_button_x"] + tr["trigger_button_width"] / 2,
             y + tr["trigger_button_y"] + tr["trigger_button_height"] / 2);
    dump();
    EXPECT_TRUE(logged("hi")) << inst_.err_log();
    EXPECT_EQ(inst_.err_log().find("func '"), std::string::npos) << inst_.err_log();
    prog_.stop(100);
}

INSTANTIATE_TEST_SUITE_P(Depths, CodeDocumentsX, ::testing::Values(8, 24), depth_name);

}   // namespace
