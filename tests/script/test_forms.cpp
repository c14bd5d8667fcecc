// Script forms on a memory screen: the control each structure builds, the
// common properties, the control built-ins on handle ids, the failures a
// script can cause (each reported, failing only its call), and the drawing
// built-ins against the raster primitives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "objects/object_list.h"
#include "objects/raster_records.h"
#include "objects/read_object_list.h"
#include "objects/write_object_list.h"
#include "raster/box.h"
#include "raster/circle.h"
#include "raster/clip.h"
#include "raster/font.h"
#include "raster/line.h"
#include "raster/palette.h"
#include "raster/screen.h"
#include "script/form_handlers.h"
#include "script/handles.h"
#include "script/qel_frame.h"
#include "settings/db.h"
#include "test_statement_support.h"
#include "toolkit/checkbox.h"
#include "toolkit/led.h"

namespace {

// The size of the memory screen. It has one byte for a pixel and rows of W bytes, so the tests
// find a pixel at y * W + x.
const int W = 640, H = 480;

// Gives each test a blank memory screen and an initialised script machine, and takes away the
// forms that are left at its end. Many tests run a table of scripts and call TearDown() themselves
// between rows.
class Forms : public ::testing::Test {
  protected:
    void SetUp() override {
        // The list box reads its settings from the shipped velm.ini.
        static bool settings_chosen = false;
        // Done once for the whole run, because the static flag outlives the single tests.
        // launch_dir is heap memory, so the old string is freed and the new one is made with
        // strdup.
        if (!settings_chosen) {
            free(launch_dir);
            launch_dir = strdup(VELM_SOURCE_DIR "/data");
            settings_chosen = true;
        }
        init_memory_screen(W, H);
        // A test that stopped early may have left clip regions on the stack. They are popped
        // before the region is reset, since drawing inside an old region would lose pixels.
        while (clip_stk_indx > 0)
            pop_clip_region();
        reset_clip_region();
        // The pixel tests count on a background of 0.
        memset(screen_base, 0, size_t(W) * H);
        QEL::init();
    }
    // Deletes from the last frame down, and the loop ends because a deleted frame leaves the list.
    // Tests that call this between rows get it once more at their end, where it then finds nothing
    // to do.
    void TearDown() override {
        // Forms left on the screen by a case.
        while (CONTROL_FRAME::get_count() > 0)
            delete CONTROL_FRAME::get_control_frame(CONTROL_FRAME::get_count() - 1);
    }
    // A script variable holds a control as an integer id, not as an address. The registry turns
    // the id back into the object, and gives null when no control is registered under it. Asking
    // for HANDLE_CONTROL is what makes the cast valid.
    static CONTROL *control(const char *var) {
        QEL::VALUE v = QEL::get_value(var);
        return static_cast<CONTROL *>(QEL::find_handle_object(uint32_t(v.get_int()), QEL::HANDLE_CONTROL));
    }
    // Frames share one control type, CT_CONTROL_FRAME, and differ only in their frame type.
    // Returning the finer of the two lets one table column describe frames and simple controls
    // alike.
    static int kind(CONTROL *c) {
        return c->get_control_type() == CT_CONTROL_FRAME ? static_cast<CONTROL_FRAME *>(c)->get_control_frame_type()
                                                          : c->get_control_type();
    }
};

// Script lines that set the members of structure `var` from "k=v; k=v".
std::string members(const char *var, const std::string &list) {
    // With var "bc_s" the list "x=10; text='ab'" becomes the lines "bc_s = struct()", "bc_s.x=10"
    // and "bc_s.text='ab'". An empty list gives just the empty structure. Values cannot contain a
    // semicolon, because the list is split at each one.
    std::string out = std::string(var) + " = struct()\n";
    size_t i = 0;
    while (i < list.size()) {
        size_t e = list.find(';', i);
        // The last item needs no semicolon after it; it runs to the end of the list.
        if (e == std::string::npos)
            e = list.size();
        // Blanks before an item are removed so that the name follows the dot directly. Items left
        // empty by a trailing semicolon are dropped.
        std::string item = list.substr(i, e - i);
        while (!item.empty() && item[0] == ' ')
            item.erase(0, 1);
        if (!item.empty())
            out += std::string(var) + "." + item + "\n";
        i = e + 1;
    }
    return out;
}

// One row of the table: the members of the structure, and the kind, name and corners of the
// control they must produce.
struct BuildCase {
    const char *what;
    const char *members;
    int kind;
    const char *name;
    // An x1 of -2 means that only the upper left corner is compared, with the 4, 5 those rows use.
    // An x2 below 0 leaves the lower right corner out, as for the combo box.
    int x1, y1, x2, y2;   // x1 < 0: not checked
};

TEST_F(Forms, EachTypeBuildsItsControl) {
    // The second corner is the last pixel inside, so it is position plus size minus 1: x 10 with
    // width 100 ends at 109, and y 20 with height 50 ends at 69. A control without a name, or with
    // an empty one, gets the default name of its type.
    const BuildCase cases[] = {
        {"frame", "type='frame'; x=10; y=20; width=100; height=50", CT_QEL_FRAME, "qel_frame", 10, 20, 109, 69},
        {"textbox", "type='textbox'; x=5; y=6; width=80; height=20; text='ab'", CT_TEXT_FIELD, "qel_text_field", 5,
         6, 84, 25},
        {"button", "type='button'; x=1; y=2; width=30; height=40; caption='OK'", CT_BUTTON, "qel_button", 1, 2, 30,
         41},
        {"named button", "type='button'; control_name='ok'; x=1; y=2; width=30; height=40", CT_BUTTON, "ok", 1, 2,
         30, 41},
        {"empty name", "type='button'; control_name=''; x=1; y=2; width=3; height=4", CT_BUTTON, "qel_button", 1, 2,
         3, 5},
        {"label sized", "type='label'; x=3; y=4; width=50; height=12; caption='L'", CT_LABEL_FIELD,
         "qel_label_field", 3, 4, 52, 15},
        {"title", "type='title'; x=0; y=0; width=200; height=20; caption='T'", CT_TITLE_FIELD, "qel_title_field", 0,
         0, 199, 19},
        {"message", "type='message'; x=7; y=8; width=100; height=24", CT_MESSAGE_FIELD, "qel_message_field", 7, 8,
         106, 31},
        {"spinner", "type='spinner'; x=10; y=10; width=80; height=24; value=3", CT_SPINNER, "qel_spinner", 10, 10,
         89, 33},
        {"slider", "type='slider'; x=10; y=10; length=100; slider_type=0", CT_SLIDER, "qel_slider", -1, 0, 0, 0},
        {"listbox", "type='listbox'; x=10; y=10; width=120; height=100; option_list=array(2)", CT_LISTBOX,
         "qel_listbox", 10, 10, 129, 109},
        {"combobox", "type='combobox'; x=10; y=10; width=120; height=100; initial_value=0; option_list=array(1)",
         CT_COMBOBOX, "qel_combobox", 10, 10, -2, 0},
        {"check_frame", "type='check_frame'; checkbox_list=array(1)", CT_CHECKBOX_FRAME, "qel_checkbox_frame", -1,
         0, 0, 0},
        {"bar_gage", "type='bar_gage'; x=2; y=3; width=60; height=10; gage_type=1", CT_BAR_GAGE,
         "qel_message_field", 2, 3, 61, 12},
        {"led_frame", "type='led_frame'; led_list=array(1)", CT_LED_FRAME, "qel_led_frame", -1, 0, 0, 0},
        {"checkbox", "type='checkbox'; x=4; y=5", CT_CHECKBOX, "qel_checkbox", -2, 0, 0, 0},
        {"led", "type='led'; x=4; y=5", CT_LED, "qel_led", -2, 0, 0, 0},
        {"icon", "type='icon'; x=4; y=5; width=1; height=1", CT_ICON, "qel_icon", -2, 0, 0, 0},
        {"textwin", "type='textwin'; x=10; y=20; width=200; height=100; text='t'", CT_TEXT_WIN, "qel_text_win", 10,
         20, 209, 119},
        {"picture", "type='picture'; x=10; y=20; width=50; height=40", CT_PICTURE_FIELD, "qel_picture_field", 10, 20,
         59, 59},
    };
    for (const BuildCase &c : cases) {
        SCOPED_TRACE(c.what);
        RunResult r = run_qel(members("bc_s", c.members) + "bc_h = build_control(bc_s)\n");
        ASSERT_EQ(r.ok, 1) << r.all;
        // The id stored in bc_h must lead to a live control before anything is read from it.
        CONTROL *ctl = control("bc_h");
        ASSERT_NE(ctl, nullptr) << r.all;
        EXPECT_EQ(kind(ctl), c.kind);
        EXPECT_STREQ(ctl->get_name(), c.name);
        EXPECT_EQ(ctl->get_parent_control(), nullptr) << "built controls belong to no form";
        if (c.x1 == -2) {   // placed by its picture: only the corner
            EXPECT_EQ(ctl->get_x1(), 4);
            EXPECT_EQ(ctl->get_y1(), 5);
        } else if (c.x1 >= 0) {
            EXPECT_EQ(ctl->get_x1(), c.x1);
            EXPECT_EQ(ctl->get_y1(), c.y1);
            if (c.x2 >= 0) {
                EXPECT_EQ(ctl->get_x2(), c.x2);
                EXPECT_EQ(ctl->get_y2(), c.y2);
            }
        }
        // build_control puts the control into no form, so nothing else will delete it.
        delete ctl;
    }
}

// Members that are not tied to one control type, tried on a picture field: which edges follow
// which, colours and border.
TEST_F(Forms, CommonProperties) {
    struct Case {
        const char *what;
        const char *members;
        // A row that names none of the follows members keeps the control's own references. As soon
        // as one is named, the other edges follow their own sides: left_follows='right' gives X2,
        // Y1, X2, Y2. A word that is not a side, such as 'middle', 'x' or the capitalised 'Top',
        // gives a fractional reference.
        int resize[4];     // reference of edges x1, y1, x2, y2; -1: not checked
        // The index in the control's colour table that the member must have set, followed by the
        // colour expected there. background_colour and base set the same entry, 2, and base wins
        // when both are given.
        int colour_entry;  // -1: not checked
        int colour;
        // A border type given without a width gets the width 1.
        int border_type, border_width;   // -1: not checked
    };
    const Case cases[] = {
        {"no follows keeps the control's own", "", {RA_REF_X1, RA_REF_Y1, RA_REF_X1, RA_REF_Y1}, -1, 0, -1, 0},
        {"left right", "left_follows='right'", {RA_REF_X2, RA_REF_Y1, RA_REF_X2, RA_REF_Y2}, -1, 0, -1, 0},
        {"middle gives a fraction", "left_follows='middle'", {RA_REF_FX1, RA_REF_Y1, RA_REF_X2, RA_REF_Y2}, -1, 0, -1,
         0},
        {"all four", "left_follows='left'; top_follows='bottom'; right_follows='left'; bottom_follows='x'",
         {RA_REF_X1, RA_REF_Y2, RA_REF_X1, RA_REF_FY2}, -1, 0, -1, 0},
        {"case matters", "top_follows='Top'; right_follows='right'", {RA_REF_X1, RA_REF_FY1, RA_REF_X2, RA_REF_Y2},
         -1, 0, -1, 0},
        {"background colour", "background_colour=40", {-1, -1, -1, -1}, 2, 40, -1, 0},
        {"base over background", "base=41; background_colour=40", {-1, -1, -1, -1}, 2, 41, -1, 0},
        {"shadow", "shadow=7", {-1, -1, -1, -1}, 0, 7, -1, 0},
        {"focus base", "frame_focus_base=9", {-1, -1, -1, -1}, 9, 9, -1, 0},
        {"char background highlight", "char_background_highlight=12", {-1, -1, -1, -1}, 6, 12, -1, 0},
        {"border width 1 by default", "border_type=5", {-1, -1, -1, -1}, -1, 0, 5, 1},
        {"border with width", "border_type=21; border_width=4", {-1, -1, -1, -1}, -1, 0, 21, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RunResult r = run_qel(members("cp_s", std::string("type='picture'; x=0; y=0; width=10; height=10; ") +
                                                  c.members) +
                              "cp_h = build_control(cp_s)\n");
        ASSERT_EQ(r.ok, 1) << r.all;
        CONTROL *ctl = control("cp_h");
        ASSERT_NE(ctl, nullptr);
        // The first edge decides for the whole row: the rows that skip this check have -1 in all
        // four places.
        if (c.resize[0] >= 0) {
            for (int e = 0; e < 4; e++)
                EXPECT_EQ(ctl->get_resize_attribute(e), c.resize[e]) << "edge " << e;
        }
        // Read from the control's own colour table, so the check shows what the structure set for
        // this one control.
        if (c.colour_entry >= 0) {
            EXPECT_EQ((*ctl->get_colour_properties())[c.colour_entry], c.colour);
        }
        if (c.border_type >= 0) {
            EXPECT_EQ(ctl->get_border_type(), c.border_type);
            EXPECT_EQ(ctl->get_border_width(), c.border_width);
        }
        delete ctl;
    }
}

TEST_F(Forms, FontByNameAndUnknownName) {
    std::string cfg = std::string(VELM_SOURCE_DIR) + "/data/velm.cfg";
    // The loaders have to be installed before the file is read, since they are what handles the
    // raster records in it.
    install_raster_record_loaders();
    // The file is read for its fonts, which are then found in all_fonts. The list it returns and
    // the comment that comes with it are not needed and are deleted at once.
    delete READ_OBJECT_LIST::read_object_list(cfg.c_str(), nullptr);
    delete READ_OBJECT_LIST::get_comment();
    int id = BIT_MAPPED_FONT_LIST::all_fonts.get_id("fnt0_6x13");
    // Everything below depends on this font, so the test stops here if the file did not supply it.
    ASSERT_GE(id, 0);
    FONT *f = BIT_MAPPED_FONT_LIST::all_fonts.get_font(id);
    // Two buttons that differ only in the font name, one known and one not. The same script asks
    // for the font's name by its id and for the number of fonts, so both built-ins can be compared
    // with the C++ list.
    RunResult r = run_qel(members("fn_s", "type='button'; x=0; y=0; width=9; height=9; font_name='fnt0_6x13'") +
                          "fn_h = build_control(fn_s)\n" +
                          members("fn_t", "type='button'; x=0; y=0; width=9; height=9; font_name='no such'") +
                          "fn_u = build_control(fn_t)\n? get_font_name(" + std::to_string(id) +
                          ")\n? get_font_count()\n");
    ASSERT_EQ(r.ok, 1) << r.all;
    CONTROL *a = control("fn_h"), *b = control("fn_u");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->get_font(), f);
    EXPECT_EQ(b->get_font(), default_font) << "an unknown name changes nothing";
    // The ? statement prints the name in quotes and the count as a bare number.
    EXPECT_EQ(r.out, "\"fnt0_6x13\"\n" + std::to_string(BIT_MAPPED_FONT_LIST::all_fonts.get_len()) + "\n");
    delete a;
    delete b;
}

// Faults in a structure that are only warned about. The script goes on and succeeds, and what can
// still be built is built.
TEST_F(Forms, BuilderWarnings) {
    struct Case {
        const char *what;
        const char *script;
        const char *warning;
        // For a form this is the number of children that must have been built despite the warning.
        int children;   // of the form f_h, -1: no form expected
    };
    // In the second row the 7 is skipped and the two structures around it become children. f_b is
    // renamed after it was stored in element 0, and both buttons must appear, so the element has
    // to keep the name 'a' it was stored with.
    const Case cases[] = {
        {"frame without type", "f_s = struct()\nf_s.x = 1\nf_s.y = 1\nf_s.width = 50\nf_s.height = 50\n"
                               "f_h = form(f_s)\n",
         "struct does not contain member 'type'", 0},
        {"integer among the structures",
         "f_s = struct()\nf_s.type = 'frame'\nf_s.x = 0\nf_s.y = 0\nf_s.width = 200\nf_s.height = 100\n"
         "f_s.control_list = array(3)\nf_b = struct()\nf_b.type = 'button'\nf_b.control_name = 'a'\nf_b.x = 5\n"
         "f_b.y = 5\nf_b.width = 20\nf_b.height = 20\nf_s.control_list[0] = f_b\nf_s.control_list[1] = 7\n"
         "f_b.control_name = 'b'\nf_s.control_list[2] = f_b\nf_h = form(f_s)\n",
         "struct expected", 2},
        {"unknown type", "f_s = struct()\nf_s.type = 'gizmo'\nf_h = build_control(f_s)\n",
         "don't know how to build control of type 'gizmo'", -1},
        {"missing member", "f_s = struct()\nf_s.type = 'button'\nf_h = build_control(f_s)\n",
         "struct does not contain member 'width'", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RunResult r = run_qel(c.script);
        // A warning does not fail the script, unlike the reports in FailuresReportAndFailTheCall.
        EXPECT_EQ(r.ok, 1) << r.all;
        EXPECT_TRUE(contains(r.all, c.warning)) << r.all;
        CONTROL *f = control("f_h");
        if (c.children >= 0) {
            ASSERT_NE(f, nullptr);
            // A structure without a type is still built as a frame when it is passed to form().
            EXPECT_EQ(kind(f), CT_QEL_FRAME);
            EXPECT_EQ(static_cast<CONTROL_FRAME *>(f)->get_child_count(), c.children);
            delete f;
        } else if (std::string(c.what) == "unknown type") {
            // The script gets the id 0 when nothing could be built.
            EXPECT_EQ(QEL::get_value("f_h").get_int(), 0);
        } else {
            // Whether a missing member still yields a control is left open here. Deleting a null
            // pointer does nothing, so both outcomes are cleaned up.
            delete f;
        }
    }
}

// A form with a button "b1" and an inner form holding "inner" is kept in
// cb_f; cb_b is the button.
const char *kForm =
    "cb_s = struct()\ncb_s.type = 'frame'\ncb_s.control_name = 'outer'\ncb_s.x = 100\ncb_s.y = 100\n"
    "cb_s.width = 300\ncb_s.height = 200\ncb_s.context = struct()\ncb_s.control_list = array(2)\n"
    "cb_x = struct()\ncb_x.type = 'button'\ncb_x.control_name = 'b1'\ncb_x.x = 10\ncb_x.y = 10\ncb_x.width = 40\n"
    "cb_x.height = 20\ncb_x.caption = 'B'\ncb_s.control_list[0] = cb_x\n"
    "cb_i = struct()\ncb_i.type = 'frame'\ncb_i.control_name = 'nest'\ncb_i.x = 20\ncb_i.y = 50\n"
    "cb_i.width = 100\ncb_i.height = 80\ncb_i.control_list = array(1)\n"
    "cb_m = struct()\ncb_m.type = 'message'\ncb_m.control_name = 'inner'\ncb_m.x = 5\ncb_m.y = 5\n"
    "cb_m.width = 60\ncb_m.height = 20\ncb_i.control_list[0] = cb_m\ncb_s.control_list[1] = cb_i\n"
    "cb_f = form(cb_s)\ncb_b = locate_control(cb_f, 'b1')\n";

// Runs each row on a new copy of the form from kForm, on which cb_f, cb_b and the names 'b1',
// 'nest' and 'inner' are known.
TEST_F(Forms, ControlBuiltins) {
    struct Case {
        const char *what;
        const char *script;   // run after kForm
        const char *output;
    };
    // Handle 0 stands for no control: the calls accept it, do nothing and give an empty text. The
    // corners of b1 are 10 + 40 - 1 = 49 and 10 + 20 - 1 = 29, and the form at 100, 100 with 300
    // by 200 pixels has ix1 100 and iy2 299.
    const Case cases[] = {
        {"handle 0", "? get_control_value(0)\nset_control_value(0, 'x')\ndelete_control(0)\n"
                     "draw_control_prototype(0)\nerase_control(0)\n? 'end'\n",
         "\"\"\n\"end\"\n"},
        {"value of a control without text", "? get_control_value(cb_b)\n", "\"\"\n"},
        {"set and get a value", "cb_t = locate_control(cb_f, 'inner')\nset_control_value(cb_t, 'hello')\n"
                                "? get_control_value(cb_t)\n",
         "\"hello\"\n"},
        {"coordinates", "cb_c = get_control_coord(cb_b)\n? cb_c.x1\n? cb_c.y1\n? cb_c.x2\n? cb_c.y2\n",
         "10\n10\n49\n29\n"},
        {"parent form of a nested control",
         "? get_parent_form(locate_control(cb_f, 'inner')) == cb_f\n? get_parent_form(cb_f) == cb_f\n", "1\n1\n"},
        {"locate a missing name", "? locate_control(cb_b, 'nothing')\n", "0\n"},
        {"nested remove", "cb_t = locate_control(cb_f, 'inner')\nremove_control(cb_b, 'inner')\n"
                          "? locate_control(cb_f, 'inner')\n",
         "0\n"},
        {"append without coordinates",
         "cb_n = struct()\ncb_n.type = 'button'\ncb_n.control_name = 'new'\ncb_n.x = 0\ncb_n.y = 0\n"
         "cb_n.width = 10\ncb_n.height = 10\ncb_h = build_control(cb_n)\n"
         "get_form_context(cb_f) = 5\nappend_control(cb_b, cb_h)\n? get_parent_form(cb_h) == cb_f\n"
         "cb_c = get_control_coord(cb_h)\n? cb_c.x1\n",
         "1\n0\n"},
        {"append with the context's corners",
         "cb_n = struct()\ncb_n.type = 'button'\ncb_n.control_name = 'new'\ncb_n.x = 0\ncb_n.y = 0\n"
         "cb_n.width = 10\ncb_n.height = 10\ncb_h = build_control(cb_n)\n"
         "cb_k = get_form_context(cb_f)\ncb_k.ix1 = 0\ncb_k.iy1 = 0\ncb_k.ix2 = 299\ncb_k.iy2 = 199\n"
         "get_form_context(cb_f) = cb_k\nappend_control(cb_b, cb_h)\ncb_c = get_control_coord(cb_h)\n? cb_c.x1\n"
         "? cb_c.y1\n",
         "100\n100\n"},
        {"context corners are the frame's", "cb_k = get_form_context(cb_b)\n? cb_k.ix1\n? cb_k.iy2\n", "100\n299\n"},
        {"context assignable", "get_form_context(cb_b) = 'ctx'\n? get_form_context(cb_f)\n", "\"ctx\"\n"},
        {"context kept while the form goes",
         "proc cb_d\ndismiss_control(@0)\nreturn 7\nendproc\nget_form_context(cb_b) = cb_d(cb_f)\n? 'alive'\n",
         "\"alive\"\n"},
        {"refresh and prototype", "refresh_control(cb_b)\ndraw_control_prototype(cb_b)\n? 'ok'\n", "\"ok\"\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Some rows pass the button cb_b where a form is expected. The call must then find the
        // form that the button belongs to, and the expected output depends on that.
        RunResult r = run_qel(std::string(kForm) + c.script);
        EXPECT_EQ(r.ok, 1) << r.all;
        // The two append rows differ in the form's context. Without corners in it the new button
        // stays at 0. With the corners 0, 0, 299, 199 stored, while the form really starts at 100,
        // 100, the button moves along by 100 in both directions.
        EXPECT_EQ(r.out, c.output) << r.all;
        // Removes the form before the next row builds the same one again, so that the rows do not
        // pile up open frames.
        TearDown();
    }
}

// Deleting a form takes its controls with it, also those in nested forms. Their ids must then stop
// working and must not lead to freed memory.
TEST_F(Forms, HandlesDieWithTheirControls) {
    RunResult r = run_qel(std::string(kForm) + "cb_t = locate_control(cb_f, 'inner')\n");
    ASSERT_EQ(r.ok, 1) << r.all;
    // The ids are copied out of the script variables first, because the registry is asked about
    // them after the controls are gone.
    uint32_t form = uint32_t(QEL::get_value("cb_f").get_int());
    uint32_t button = uint32_t(QEL::get_value("cb_b").get_int());
    uint32_t inner = uint32_t(QEL::get_value("cb_t").get_int());
    ASSERT_GE(form, QEL::FIRST_HANDLE) << "an id from the registry, not an address";
    // Shows that the innermost control was registered to begin with; otherwise finding null later
    // would prove nothing.
    ASSERT_NE(QEL::find_handle_object(inner, QEL::HANDLE_CONTROL), nullptr);
    r = run_qel("dismiss_control(cb_f)\n");
    EXPECT_EQ(r.ok, 1) << r.all;
    for (uint32_t id : {form, button, inner})
        EXPECT_EQ(QEL::find_handle_object(id, QEL::HANDLE_CONTROL), nullptr);
    // The nested form was part of the outer one, so no frame may be left on the screen.
    EXPECT_EQ(CONTROL_FRAME::get_count(), 0);
    // Reusing the id reports it and fails that call only.
    r = run_qel("? get_control_value(cb_b)\n");
    EXPECT_EQ(r.ok, 0);
    char text[64];
    // The report shows the id in hexadecimal, so the expected text is built from the id of this
    // run.
    snprintf(text, sizeof text, "invalid handle 0x%x", button);
    EXPECT_TRUE(contains(r.all, text)) << r.all;
}

// Each script makes one call that must be refused with a report. The refusal ends that script but
// must leave the machine and the toolkit ready for the next.
TEST_F(Forms, FailuresReportAndFailTheCall) {
    int object = 0;
    // Gives a valid id of another kind. The calls for controls must refuse it although it is
    // registered, because they would otherwise treat an int as a control.
    uint32_t object_id = QEL::register_handle(&object, QEL::HANDLE_OBJECT);
    struct Case {
        const char *what;
        // A std::string and not a plain pointer, because one row contains the id that was
        // registered just above.
        std::string script;
        const char *report;
    };
    // 12345 is 0x3039, the number the report must show. The rows about append_control cover a
    // control that already has a parent, a form put into itself, a form on the screen and a name
    // used twice. Accepting one of these would leave a control with two parents, a cycle, or a
    // name that locates the wrong control.
    const std::vector<Case> cases = {
        {"erase_control", "erase_control(cb_b)\n", "this section of code is currently under review"},
        {"font index outside the list", "get_font_name(100000)\n", "invalid indx = 100000"},
        {"made-up handle", "get_control_value(12345)\n", "invalid handle 0x3039"},
        {"object handle", "get_control_value(" + std::to_string(object_id) + ")\n", "invalid handle"},
        {"test built-in short of operands", "slider_log_test(cb_b)\n", "slider_log_test needs 2 operands"},
        {"context without a form",
         "cb_n = struct()\ncb_n.type = 'button'\ncb_n.control_name = 'lone'\ncb_n.x = 0\ncb_n.y = 0\n"
         "cb_n.width = 9\ncb_n.height = 9\ncb_l = build_control(cb_n)\nget_form_context(cb_l) = 3\n",
         "so cant get form context"},
        {"append to a form that is no script frame",
         "cb_n = struct()\ncb_n.type = 'check_frame'\ncb_n.checkbox_list = array(0)\ncb_l = build_control(cb_n)\n"
         "append_control(cb_l, cb_b)\n",
         "invalid QEL_FRAME"},
        {"append a control that has a parent", "cb_g = form(cb_s)\nappend_control(cb_g, cb_b)\n",
         "already belongs to frame 'outer'"},
        {"append a form into itself", "cb_n = struct()\ncb_n.type = 'frame'\ncb_n.x = 0\ncb_n.y = 0\n"
                                      "cb_n.width = 9\ncb_n.height = 9\ncb_l = build_control(cb_n)\n"
                                      "append_control(cb_l, cb_l)\n",
         "cannot be put into itself"},
        {"append a form on the screen", "cb_g = form(cb_s)\nappend_control(cb_b, cb_g)\n", "is on the screen"},
        {"append a repeated name",
         "cb_n = struct()\ncb_n.type = 'button'\ncb_n.control_name = 'b1'\ncb_n.x = 0\ncb_n.y = 0\n"
         "cb_n.width = 9\ncb_n.height = 9\ncb_l = build_control(cb_n)\nappend_control(cb_b, cb_l)\n",
         "already holds a control named 'b1'"},
        {"remove a box of a check frame",
         "cb_n = struct()\ncb_n.type = 'frame'\ncb_n.x = 0\ncb_n.y = 0\ncb_n.width = 99\ncb_n.height = 99\n"
         "cb_n.control_list = array(1)\ncb_c = struct()\ncb_c.type = 'check_frame'\ncb_c.checkbox_list = array(1)\n"
         "cb_x = struct()\ncb_x.control_name = 'box'\ncb_x.x = 3\ncb_x.y = 3\ncb_x.exclusive = 0\n"
         "cb_c.checkbox_list[0] = cb_x\ncb_n.control_list[0] = cb_c\ncb_g = form(cb_n)\n"
         "remove_control(cb_g, 'box')\n",
         "is part of"},
        {"refresh a control of no form",
         "cb_n = struct()\ncb_n.type = 'button'\ncb_n.x = 0\ncb_n.y = 0\ncb_n.width = 9\ncb_n.height = 9\n"
         "refresh_control(build_control(cb_n))\n",
         "is not on the screen"},
        {"huge radius", "draw_circle(10, 10, 2147483647, 3)\n", "radius 2147483647 is outside 0 to 65535"},
        {"negative radius", "draw_solid_circle(10, 10, -1, 3)\n", "radius -1 is outside"},
        {"not a structure", "form(3)\n", "struct expected"},
        {"form of another type", "cb_n = struct()\ncb_n.type = 'button'\nform(cb_n)\n",
         "frame expected as arg to form"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The added last line prints only if the failed call did not end the text, so its absence
        // from the output is part of the check.
        RunResult r = run_qel(std::string(kForm) + c.script + "? 'not reached'\n");
        EXPECT_EQ(r.ok, 0) << r.all;
        EXPECT_TRUE(contains(r.all, c.report)) << r.all;
        EXPECT_FALSE(contains(r.out, "not reached"));
        // The next script runs.
        RunResult next = run_qel("? 'next'\n");
        EXPECT_EQ(next.ok, 1);
        EXPECT_EQ(next.out, "\"next\"\n");
        TearDown();
    }
    // The object is a local variable, so its entry must leave the registry before the function
    // returns.
    QEL::forget_handle(&object);
}

TEST_F(Forms, RepeatedNamesAndFullFramesLeaveControlsOut) {
    // Two unnamed buttons, a message field and a bar gauge that share the
    // default name, then more children than a frame holds.
    std::string s = "rn_s = struct()\nrn_s.type = 'frame'\nrn_s.x = 0\nrn_s.y = 0\nrn_s.width = 600\n"
                    "rn_s.height = 400\nrn_s.control_list = array(106)\n"
                    "rn_b = struct()\nrn_b.type = 'button'\nrn_b.x = 1\nrn_b.y = 1\nrn_b.width = 5\nrn_b.height = 5\n"
                    "rn_s.control_list[0] = rn_b\nrn_s.control_list[1] = rn_b\n"
                    "rn_m = struct()\nrn_m.type = 'message'\nrn_m.x = 1\nrn_m.y = 1\nrn_m.width = 5\nrn_m.height = 5\n"
                    "rn_s.control_list[2] = rn_m\nrn_m.type = 'bar_gage'\nrn_s.control_list[3] = rn_m\n"
                    "for rn_i = 4 while rn_i < 106 step rn_i += 1 do\nrn_b.control_name = 'n' + $ rn_i\n"
                    "rn_s.control_list[rn_i] = rn_b\ndone\nrn_f = form(rn_s)\n? 'built'\n";
    // Counted before the script runs, so that ids belonging to anything older do not disturb the
    // sum at the end.
    int before = QEL::handle_count();
    RunResult r = run_qel(s);
    ASSERT_EQ(r.ok, 1) << r.all;
    EXPECT_EQ(r.out, "\"built\"\n");
    CONTROL_FRAME *f = static_cast<CONTROL_FRAME *>(control("rn_f"));
    ASSERT_NE(f, nullptr);
    // 106 structures are given. The second unnamed button and the bar gauge repeat a name and are
    // left out, which leaves 104; the frame takes the first 100 of them and refuses the last four.
    EXPECT_EQ(f->get_child_count(), 100);
    EXPECT_TRUE(contains(r.all, "already holds a control named 'qel_button'"));
    EXPECT_TRUE(contains(r.all, "already holds a control named 'qel_message_field'"));
    EXPECT_TRUE(contains(r.all, "holds 100 controls already"));
    // The left-out controls were deleted with their ids.
    EXPECT_EQ(QEL::handle_count(), before + 1 + 100);
}

// Fills the table of open frames from C++ and then lets a script ask for one more, which must fail
// the call and not overrun the table.
TEST_F(Forms, NinetyNineFramesOpen) {
    std::vector<CONTROL_FRAME *> open;
    // The loop relies on each pass raising get_count(); a frame that did not join the list would
    // keep it going for ever.
    while (CONTROL_FRAME::get_count() < CONTROL_FRAME::MAX_FRAMES) {
        CONTROL_FRAME *f = new DUMMY_CONTROL_FRAME();
        f->set_coord(0, 0, 9, 9);
        // Drawing puts the frame on the screen. From then on it is one of the frames that
        // TearDown() finds and deletes.
        f->draw();
        open.push_back(f);
    }
    RunResult r = run_qel("nf_s = struct()\nnf_s.type = 'frame'\nnf_s.x = 0\nnf_s.y = 0\nnf_s.width = 9\n"
                          "nf_s.height = 9\nform(nf_s)\n");
    EXPECT_EQ(r.ok, 0);
    EXPECT_TRUE(contains(r.all, "frames are open")) << r.all;
    // The refused form must not have been added, so the count is still the full 99.
    EXPECT_EQ(CONTROL_FRAME::get_count(), 99);
}

// Check frames and led frames build at most 31 entries. The rows stand below, at and above that
// number.
TEST_F(Forms, CheckBoxAndLedLists) {
    struct Case {
        const char *type, *list;
        int entries, expected;
        // Whether the report about the dropped entries must appear. 31 entries still fit without
        // it, and 40 give 31 children and the report.
        bool report;
    };
    const Case cases[] = {
        {"check_frame", "checkbox_list", 3, 3, false},
        {"check_frame", "checkbox_list", 31, 31, false},
        {"check_frame", "checkbox_list", 40, 31, true},
        {"led_frame", "led_list", 3, 3, false},
        {"led_frame", "led_list", 40, 31, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.entries));
        // The script fills the list in a loop from a single structure, cl_e, changing its name and
        // position before each store. The names 'e0', 'e1' and so on have to differ, because a
        // frame refuses a child whose name it already holds.
        std::string s = std::string("cl_s = struct()\ncl_s.type = '") + c.type + "'\ncl_s." + c.list + " = array(" +
                        std::to_string(c.entries) + ")\ncl_e = struct()\ncl_e.x = 0\ncl_e.y = 0\ncl_e.exclusive = 0\n" +
                        "for cl_i = 0 while cl_i < " + std::to_string(c.entries) +
                        " step cl_i += 1 do\ncl_e.control_name = 'e' + $ cl_i\ncl_e.x = cl_i * 20\ncl_s." + c.list +
                        "[cl_i] = cl_e\ndone\ncl_h = build_control(cl_s)\n";
        RunResult r = run_qel(s);
        ASSERT_EQ(r.ok, 1) << r.all;
        CONTROL *f = control("cl_h");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(static_cast<CONTROL_FRAME *>(f)->get_child_count(), c.expected);
        // Compared with the expected flag and not just searched for, so a report that appears
        // without need fails the test as well.
        EXPECT_EQ(contains(r.all, "only the first 31 are built"), c.report) << r.all;
        // Only a check frame passes this cast; led frames have no truth values to look at. The
        // boxes stand for single bits, so the first three must have the values 1, 2 and 4.
        if (CHECKBOX_FRAME *cf = dynamic_cast<CHECKBOX_FRAME *>(f)) {
            for (int i = 0; i < cf->get_checkbox_cnt() && i < 3; i++)
                EXPECT_EQ(cf->get_checkbox(i)->get_truth_value(), 1L << i);
        }
        delete f;
    }
}

// The drawing built-ins called from a picture field's draw procedure give
// the same pixels as the primitives called directly.
TEST_F(Forms, DrawingBuiltinsMatchThePrimitives) {
    struct Case {
        // The call as the script writes it, beside the same drawing done by the primitive. The
        // operands are screen coordinates: the form sits at 300, 200, and yet the numbers are
        // equal on both sides.
        const char *call;
        void (*direct)();
    };
    // The circle built-in takes no line width and must match the primitive with width 1. The last
    // two rows try the edges: a line that runs far off the screen on both ends, and a circle of
    // radius 0.
    const Case cases[] = {
        {"draw_line(20, 30, 180, 90, 5)", [] { draw_line(20, 30, 180, 90, 5); }},
        {"draw_box(15, 25, 150, 120, 6)", [] { draw_box(15, 25, 150, 120, 6); }},
        {"draw_solid_box(40, 40, 90, 70, 7)", [] { draw_solid_box(40, 40, 90, 70, 7); }},
        {"draw_circle(100, 100, 40, 8)", [] { draw_circle(100, 100, 40, 8, 1); }},
        {"draw_solid_circle(100, 100, 30, 9)", [] { draw_solid_circle(100, 100, 30, 9); }},
        {"draw_line(-50, -50, 2000, 900, 4)", [] { draw_line(-50, -50, 2000, 900, 4); }},
        {"draw_circle(0, 0, 0, 3)", [] { draw_circle(0, 0, 0, 3, 1); }},
    };
    const char *frame =
        "dp_s = struct()\ndp_s.type = 'frame'\ndp_s.x = 300\ndp_s.y = 200\ndp_s.width = 300\ndp_s.height = 250\n"
        "dp_s.control_list = array(1)\ndp_p = struct()\ndp_p.type = 'picture'\ndp_p.x = 10\ndp_p.y = 10\n"
        "dp_p.width = 100\ndp_p.height = 100\ndp_p.draw_func_name = 'dp_paint'\ndp_s.control_list[0] = dp_p\n"
        "dp_f = form(dp_s)\n";
    // Copies of the whole screen, since both pictures are painted into the same memory one after
    // the other.
    std::vector<unsigned char> want(size_t(W) * H), got(size_t(W) * H);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.call);
        // The form with a procedure that paints nothing, then the primitive.
        memset(screen_base, 0, size_t(W) * H);
        // The form itself paints pixels too. Showing it here with an empty procedure puts the same
        // pixels into both pictures, so that only the drawing call can make a difference.
        ASSERT_EQ(run_qel("proc dp_paint\nendproc\n" + std::string(frame)).ok, 1);
        c.direct();
        memcpy(want.data(), screen_base, want.size());
        // The picture has been copied, so the form can go. The screen is cleared again because the
        // second run must not start on the pixels of the first.
        TearDown();
        memset(screen_base, 0, size_t(W) * H);
        // The procedure is defined before the form is built, since showing the form calls it by
        // the name in draw_func_name.
        RunResult r = run_qel("proc dp_paint\n" + std::string(c.call) + "\nendproc\n" + frame);
        ASSERT_EQ(r.ok, 1) << r.all;
        memcpy(got.data(), screen_base, got.size());
        TearDown();
        // Counts the differing pixels, so that a failure gives one number and not a message for
        // each pixel.
        int diff = 0;
        for (size_t i = 0; i < want.size(); i++)
            diff += want[i] != got[i];
        EXPECT_EQ(diff, 0);
    }
}

// A draw procedure that deletes or redraws its form is refused: the
// toolkit is still drawing that form.
TEST_F(Forms, DrawProceduresLeaveTheirFormAlone) {
    // Inside the procedure @0 is the handle of the picture field being drawn. The calls would
    // delete, remove or redraw the field or the form around it.
    const char *calls[] = {"dismiss_control(@0)", "delete_control(@0)", "remove_control(@0, 'pf')",
                           "refresh_control(get_parent_form(@0))", "draw_control_prototype(@0)"};
    for (const char *call : calls) {
        SCOPED_TRACE(call);
        // The last line of the script runs after the form has been drawn and prints 1 if the
        // picture field can still be found.
        RunResult r = run_qel(std::string("proc dl_paint\n") + call + "\nendproc\n" +
                              "dl_s = struct()\ndl_s.type = 'frame'\ndl_s.x = 0\ndl_s.y = 0\ndl_s.width = 200\n"
                              "dl_s.height = 200\ndl_s.control_list = array(1)\ndl_p = struct()\n"
                              "dl_p.type = 'picture'\ndl_p.control_name = 'pf'\ndl_p.x = 10\ndl_p.y = 10\n"
                              "dl_p.width = 50\ndl_p.height = 50\ndl_p.draw_func_name = 'dl_paint'\n"
                              "dl_s.control_list[0] = dl_p\ndl_f = form(dl_s)\n? locate_control(dl_f, 'pf') != 0\n");
        // The refused call is reported, but it must not fail the script that was building the
        // form.
        EXPECT_EQ(r.ok, 1) << r.all;
        EXPECT_EQ(r.out, "1\n") << "the form and its picture field are still there";
        EXPECT_TRUE(contains(r.all, "while a form is being drawn")) << r.all;
        // The form is still open: none of the calls deleted it behind the toolkit's back.
        EXPECT_EQ(CONTROL_FRAME::get_count(), 1);
        TearDown();
    }
}

// Calls the built-ins from C++, which allows operands that a script could hardly pass, such as the
// error token. A bad operand must be noticed before the first pixel is set.
TEST_F(Forms, ErrorTokenOperandDrawsNothing) {
    QEL::SYMBOL *line = QEL::find_symbol("draw_line");
    QEL::SYMBOL *circle = QEL::find_symbol("draw_circle");
    ASSERT_TRUE(line && circle);
    // One round for each operand of draw_line, with the error token in that place and valid
    // numbers in the others.
    for (int bad = 0; bad < 5; bad++) {
        SCOPED_TRACE(bad);
        QEL::TOKEN args[5] = {QEL::TOKEN(1), QEL::TOKEN(1), QEL::TOKEN(100), QEL::TOKEN(100), QEL::TOKEN(5)};
        // The array is built anew in each round, so exactly one operand is bad.
        args[bad] = QEL::tok_error;
        memset(screen_base, 0, size_t(W) * H);
        QEL::TOKEN r = QEL::eval.invoke_qel_func(line, 5, args);
        EXPECT_TRUE(r.is_error());
        // Looks at the whole screen, as a line drawn from a wrongly converted operand could end up
        // anywhere. ASSERT stops at the first wrong pixel.
        for (int i = 0; i < W * H; i++)
            ASSERT_EQ(screen_base[i], 0);
    }
    // The largest 32-bit integer as a radius: the call must return the error token instead of
    // starting to draw.
    QEL::TOKEN big[4] = {QEL::TOKEN(10), QEL::TOKEN(10), QEL::TOKEN(0x7fffffff), QEL::TOKEN(5)};
    ReportCapture cap;
    EXPECT_TRUE(QEL::eval.invoke_qel_func(circle, 4, big).is_error());
    // The centre 50, 50 and radius 10 put the rightmost point of the outline at column 60 of row
    // 50, where the colour 5 is expected. Column 59 lies just inside the outline and must still be
    // 0.
    QEL::TOKEN ok[4] = {QEL::TOKEN(50), QEL::TOKEN(50), QEL::TOKEN(10), QEL::TOKEN(5)};
    EXPECT_TRUE(QEL::eval.invoke_qel_func(circle, 4, ok).is_symbol(QEL::tok_void.symb));
    // An outline one pixel wide: the pixel right of the rightmost point is clear.
    EXPECT_EQ(screen_base[50 * W + 60], 5);
    EXPECT_EQ(screen_base[50 * W + 59], 0);
}

} // namespace

namespace {

// Each procedure appends what it received to ev_log; ev_h is the handle of
// the control under test.
const char *kRecorders =
    "ev_log = ''\n"
    "proc ev_one\nev_log = ev_log + 'one ' + $ (@0 == ev_h) + ' ' + $ argcnt() + ';'\nendproc\n"
    "proc ev_two\nev_log = ev_log + 'two ' + $ (@0 == ev_h) + ' ' + $ @1 + ';'\nendproc\n"
    "proc ev_three\nev_log = ev_log + 'three ' + $ (@0 == ev_h) + ' ' + $ @1 + ' ' + $ @2 + ';'\nendproc\n"
    "proc ev_half\nev_log = ev_log + 'half ' + $ (@1 / 2) + ';'\nendproc\n"
    "proc ev_text\nev_log = ev_log + 'text ' + @1 + ';'\nendproc\n"
    "proc ev_count_str\nreturn 'three'\nendproc\n"
    "proc ev_count\nreturn 3\nendproc\n"
    "proc ev_opt\nreturn 'o' + $ @1\nendproc\n"
    "proc ev_sel\nreturn @1 == 1\nendproc\n";

// Entries end with a semicolon and give the kind of procedure, then 1 if the first argument was
// the handle in ev_h, then the other arguments. "two 1 6;" means the right handle and the value 6.
std::string ev_log() { return QEL::get_value("ev_log").get_str(); }

// Builds the control of the members as the only child of a form on the
// screen, sets ev_h to it, and clears the log.
CONTROL *shown_control(const std::string &list) {
    // The member list has to contain control_name='c', because that is the name by which the
    // script finds the control again. The recorder procedures come first, so they exist by the
    // time the form is built and drawn.
    std::string s = std::string(kRecorders) + members("ev_c", list) +
                    "ev_f = struct()\nev_f.type = 'frame'\nev_f.x = 0\nev_f.y = 0\nev_f.width = 400\n"
                    "ev_f.height = 300\nev_f.control_list = array(1)\nev_f.control_list[0] = ev_c\n"
                    "ev_fh = form(ev_f)\nev_h = locate_control(ev_fh, 'c')\n";
    RunResult r = run_qel(s);
    // A failure here does not stop the helper. The caller then gets null or an unexpected control
    // and checks the pointer itself.
    EXPECT_EQ(r.ok, 1) << r.all;
    QEL::VALUE v = QEL::get_value("ev_h");
    return static_cast<CONTROL *>(QEL::find_handle_object(uint32_t(v.get_int()), QEL::HANDLE_CONTROL));
}

// Whether drawing the control touched a marker colour painted over it.
bool redrawn_since_marked(CONTROL *c) {
    // Goes over the control's rectangle and stops at the first pixel that no longer has the marker
    // colour 250. It only means something after mark() has been called on the same control, with
    // just the action under test in between.
    for (int y = c->get_y1(); y <= c->get_y2(); y++)
        for (int x = c->get_x1(); x <= c->get_x2(); x++)
            if (screen_base[y * W + x] != 250)
                return true;
    return false;
}

// Paints the rectangle of the control with colour 250, row by row. Both corners are included,
// hence the 1 added to the width.
void mark(CONTROL *c) {
    for (int y = c->get_y1(); y <= c->get_y2(); y++)
        memset(screen_base + y * W + c->get_x1(), 250, size_t(c->get_x2() - c->get_x1() + 1));
}

} // namespace

// The options come from the structure and the list box keeps the selection itself, so a click must
// change it without help from the script.
TEST_F(Forms, ListBoxWithItsOwnOptions) {
    CONTROL *c = shown_control("type='listbox'; control_name='c'; x=10; y=10; width=150; height=100; "
                               "click_func_name='ev_three'; dbl_click_func_name='ev_two'; option_list=array(4); "
                               "option_list[0]='a'; option_list[1]='b'; option_list[3]='c'");
    // The cast also checks that the script's list box is built as the handler class, which is what
    // connects the events to procedures.
    QEL_LISTBOX_HANDLER *lb = dynamic_cast<QEL_LISTBOX_HANDLER *>(c);
    ASSERT_NE(lb, nullptr);
    // Element 2 of the four has no value. The options after it move up, so 'c' from element 3
    // becomes option 2, and option 3 does not exist.
    EXPECT_EQ(lb->opt_cnt(), 3) << "the element without value is skipped";
    EXPECT_STREQ(lb->opt_text(0), "a");
    EXPECT_STREQ(lb->opt_text(1), "b");
    EXPECT_STREQ(lb->opt_text(2), "c");
    EXPECT_EQ(lb->opt_text(3), nullptr);
    EXPECT_EQ(lb->opt_selected(1), 0);
    // A new selection redraws once; clicking it again only calls.
    mark(lb);
    // The option and the second number both reach the click procedure, as @1 and @2; the log shows
    // them as 1 and 7.
    lb->clicked(1, 7);
    EXPECT_TRUE(redrawn_since_marked(lb));
    EXPECT_EQ(lb->opt_selected(1), 1);
    mark(lb);
    lb->clicked(1, 7);
    EXPECT_FALSE(redrawn_since_marked(lb));
    lb->clicked(3, 0);   // outside the options: ignored
    lb->dbl_clicked(2, 0);
    // Both clicks on option 1 were passed on, the click on option 3 left no trace, and the double
    // click went to its own procedure with option 2.
    EXPECT_EQ(ev_log(), "three 1 1 7;three 1 1 7;two 1 2;");
}

// Here the script supplies the count, the texts and the selection through three procedures, and
// the list box stores none of them.
TEST_F(Forms, ListBoxWithScriptOptions) {
    CONTROL *c = shown_control("type='listbox'; control_name='c'; x=10; y=10; width=150; height=100; "
                               "click_func_name='ev_three'; dbl_click_func_name=''; get_opt_cnt_func_name='ev_count'; "
                               "get_opt_func_name='ev_opt'; is_opt_selected_func_name='ev_sel'");
    QEL_LISTBOX_HANDLER *lb = dynamic_cast<QEL_LISTBOX_HANDLER *>(c);
    ASSERT_NE(lb, nullptr);
    // ev_count returns 3, ev_opt joins 'o' and the option number, and ev_sel accepts option 1
    // only. Option 3 is past the count, so its text is null and not "o3".
    EXPECT_EQ(lb->opt_cnt(), 3);
    EXPECT_STREQ(lb->opt_text(2), "o2");
    EXPECT_EQ(lb->opt_text(3), nullptr);
    EXPECT_EQ(lb->opt_selected(1), 1);
    // The script keeps the selection: a click on an unselected option
    // redraws first, one on the selected option does not.
    mark(lb);
    lb->clicked(0, 0);
    EXPECT_TRUE(redrawn_since_marked(lb));
    mark(lb);
    lb->clicked(1, 0);
    EXPECT_FALSE(redrawn_since_marked(lb));
    // Option 0 was not selected and option 1 was, but the click procedure was called both times.
    EXPECT_EQ(ev_log(), "three 1 0 0;three 1 1 0;");

    // An option count that is a string gives no options.
    TearDown();
    // The same list box again, except that its count procedure returns the text 'three' and not a
    // number.
    c = shown_control("type='listbox'; control_name='c'; x=10; y=10; width=150; height=100; click_func_name='ev_three'; "
                      "dbl_click_func_name=''; get_opt_cnt_func_name='ev_count_str'; get_opt_func_name='ev_opt'; "
                      "is_opt_selected_func_name='ev_sel'");
    lb = dynamic_cast<QEL_LISTBOX_HANDLER *>(c);
    ASSERT_NE(lb, nullptr);
    EXPECT_EQ(lb->opt_cnt(), 0);
    EXPECT_EQ(lb->opt_text(0), nullptr);
    // With no options even option 0 lies outside, so the click is ignored and the log stays empty.
    lb->clicked(0, 0);
    EXPECT_EQ(ev_log(), "");
}

// Fires the events of the other handler classes straight from C++ and compares what the script
// procedures recorded.
TEST_F(Forms, OtherHandlersPassTheirEvents) {
    struct Case {
        const char *what;
        const char *members;
        // Calls the event methods of the handler. The function casts without a check, so it has to
        // match the control type named in the members of the same row.
        void (*fire)(CONTROL *);
        const char *log;
    };
    // The icon row names a procedure for held_down that does not exist; that event must pass
    // without a log entry. The spinner row halves its value: 5.0 arrives as a float and gives 2.5,
    // whereas an integer 5 would give 2.
    const Case cases[] = {
        {"button", "type='button'; control_name='c'; x=5; y=5; width=40; height=20; pressed_func_name='ev_one'",
         [](CONTROL *c) { static_cast<QEL_BUTTON_HANDLER *>(c)->pressed(nullptr, nullptr); }, "one 1 1;"},
        {"combo box", "type='combobox'; control_name='c'; x=5; y=5; width=100; height=80; initial_value=0; "
                      "log_func_name='ev_two'; option_list=array(2); option_list[0]='x'; option_list[1]='y'",
         [](CONTROL *c) {
             auto *cb = static_cast<QEL_COMBOBOX_HANDLER *>(c);
             cb->choice(5);   // outside: ignored
             // The same choice is made twice. Both are logged, so the combo box calls its
             // procedure even when the selection does not change.
             cb->choice(1);
             EXPECT_EQ(cb->get_stored_selection(), 1);
             cb->choice(1);
         },
         "two 1 1;two 1 1;"},
        {"check frame", "type='check_frame'; control_name='c'; log_func_name='ev_two'; checkbox_list=array(0)",
         [](CONTROL *c) { static_cast<QEL_CHECK_FRAME_HANDLER *>(c)->log(6); }, "two 1 6;"},
        {"icon", "type='icon'; control_name='c'; x=5; y=5; width=1; height=1; pressed_func_name='ev_one'; "
                 "released_func_name='ev_one'; held_down_func_name='ev_no_such'",
         [](CONTROL *c) {
             auto *i = static_cast<QEL_ICON_HANDLER *>(c);
             i->pressed(nullptr, nullptr);
             i->held_down(nullptr, nullptr);
             i->released(nullptr, nullptr);
         },
         "one 1 1;one 1 1;"},
        {"slider", "type='slider'; control_name='c'; x=5; y=5; length=100; slider_type=0; log_func_name='ev_two'",
         [](CONTROL *c) { static_cast<QEL_SLIDER_HANDLER *>(c)->log(250); }, "two 1 250;"},
        {"spinner", "type='spinner'; control_name='c'; x=5; y=5; width=80; height=24; value=1; log_func_name='ev_half'",
         [](CONTROL *c) { static_cast<QEL_SPINNER_HANDLER *>(c)->log(5.0f); }, "half 2.5;"},
        {"text box", "type='textbox'; control_name='c'; x=5; y=5; width=80; height=20; text='t'; "
                     "complete_func_name='ev_text'; abort_func_name='ev_one'",
         [](CONTROL *c) {
             // A writable array, not a literal, to suit a parameter that may be a plain char
             // pointer. The procedure must receive the text itself as its second argument.
             char text[] = "typed";
             static_cast<QEL_TEXTBOX_HANDLER *>(c)->completed(text);
             static_cast<QEL_TEXTBOX_HANDLER *>(c)->aborted();
         },
         "text typed;one 1 1;"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CONTROL *ctl = shown_control(c.members);
        ASSERT_NE(ctl, nullptr);
        // Clears the log again after the control was built and drawn, so that only the events
        // fired below can be in it.
        run_qel("ev_log = ''\n");
        c.fire(ctl);
        EXPECT_EQ(ev_log(), c.log);
        // Removes the form, so that the next row can build its own with the same variable names on
        // an empty screen.
        TearDown();
    }
}
