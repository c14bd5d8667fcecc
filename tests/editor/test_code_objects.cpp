// Code objects in a drawing window on a memory screen: the connections a
// section sees, the cache, nested runs and their limits, the data lines,
// the document built-ins, the records, the window's code commands and the
// run mode, and the failures a script can cause (each reported, failing
// only its own call or run).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

#include "editor/background_draw.h"
#include "editor/dwin.h"
#include "editor/status_display.h"
#include "objects/catagory.h"
#include "objects/glue_object.h"
#include "objects/glue_point_id.h"
#include "objects/glue_point_list.h"
#include "objects/line_end.h"
#include "objects/property.h"
#include "objects/raster_records.h"
#include "objects/read_object_list.h"
#include "objects/write_object_list.h"
#include "raster/clip.h"
#include "raster/screen.h"
#include "raster/xwin.h"
#include "settings/db.h"
#include "script/code_edit_object.h"
#include "script/code_edit_section_dialog.h"
#include "script/code_trigger_dialog.h"
#include "toolkit/text_field.h"
#include "toolkit/text_win.h"
#include "script/code_object.h"
#include "script/handles.h"
#include "script/qel_ini.h"
#include "script/test_statement_support.h"
#include "shapes/curve.h"
#include "shapes/group.h"
#include "shapes/kinds.h"
#include "shapes/line.h"
#include "shapes/rectangle.h"
#include "shapes/vchar.h"
#include "raster/font.h"
#include "raster/palette.h"
#include "support/tempdir.h"
#include "toolkit/custom_menu.h"
#include "toolkit/menu.h"
#include "toolkit/zone.h"

namespace {

// Display backend for tests without a window system: it names its kind as XWIN_NULL and drops
// pixels, colours and cursors, so drawing leaves its results in the memory screen that SetUp()
// makes. The fixture holds one as a member and hooks it in through xwin_backend.
class NULL_BACKEND : public XWIN_BACKEND {
  public:
    XWIN_KIND kind() const override { return XWIN_NULL; }
    void put_pixels(const unsigned char *, int, int, int, int, int) override {}
    void store_colours(int, int, const unsigned char (*)[3]) override {}
    void define_cursor(unsigned long) override {}
};

// The globals through which a section sees its connections. The scalars start at 0, which names no
// object because handles count from 1 (see pos()). The arrays have 16 elements, as many as the
// connectors a run reports, so an index below connection_cnt stays inside them. SetUp() runs this
// text before each test, so no value of an earlier test is left in them.
const char *const startup = R"(me = 0
parent = 0
source = 0
target = 0
source_parent = 0
target_parent = 0
connection_cnt = 0
connector_arr = array(16)
source_arr = array(16)
source_parent_arr = array(16)
target_arr = array(16)
target_parent_arr = array(16)
)";

// Fixture of all tests here. What belongs to the process (loaders, default property, fonts) is set
// up once; the screen, the interpreter's globals and the window are made afresh for each test and
// taken down after it. The helpers take window pixels and add the origin themselves, so a test can
// write plain small coordinates.
class CodeObjects : public ::testing::Test {
  protected:
    // The static flags keep the loaders and fonts from being installed twice when the suite is set
    // up more than once in a process, as it is when the tests are repeated.
    static void SetUpTestSuite() {
        // launch_dir is released with free(), so its replacement has to come from strdup() and not
        // be a literal: the next pass through here frees it again.
        free(launch_dir);
        launch_dir = strdup(VELM_SOURCE_DIR "/data");
        install_dwin_hooks();
        static bool loaders = false;
        if (!loaders) {
            install_property_loaders();
            install_glue_loaders();
            install_shape_loaders();
            install_code_section_record_loaders();
            install_code_objects();
            install_dwin_code_hooks();
            loaders = true;
        }
        if (!DEFAULT_PROPERTY::default_property)
            DEFAULT_PROPERTY::default_property = DEFAULT_PROPERTY::init_default_property();
        // The vector font the code objects write their texts in.
        static bool fonts = false;
        // The order matters: the record loaders have to be installed before the configuration is
        // read, and the vector font is initialised from what that read has set up. The list the
        // read returns is not needed, just its effects, so it is deleted at once.
        if (!fonts) {
            install_raster_record_loaders();
            delete READ_OBJECT_LIST::read_object_list(VELM_SOURCE_DIR "/data/velm.cfg", nullptr);
            init_vector_font();
            fonts = true;
        }
    }
    // Builds the surroundings from the bottom up: screen, clip region, backend, status display,
    // interpreter, window. The window comes last because creating and drawing it uses the others.
    void SetUp() override {
        init_memory_screen(1024, 768);
        // A test that stopped early may have left clip regions on the stack. They are popped
        // before the reset, so the window is not drawn through an old region.
        while (clip_stk_indx > 0)
            pop_clip_region();
        reset_clip_region();
        // The old backend is kept for TearDown(). null_backend is a member and dies with the
        // fixture, so the global must not point to it afterwards.
        saved_backend = xwin_backend;
        xwin_backend = &null_backend;
        DWIN::focus_zone_state_valid = 0;
        DWIN::focus_zone_state->reset_all_mouse_events();
        init_main_status_display();
        QEL::init();
        ASSERT_EQ(QEL::execute_section(startup), 1);
        w = new DWIN(nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr);
        w->draw();
        // Drawing may queue background tasks. They are run to the end here, so a test starts with
        // a finished window and an empty queue.
        run_tasks();
        // Objects are placed in document pixels of the window's frame.
        d = w->get_ddev();
    }
    // Takes down what a test left, also after a failed ASSERT, so tests may leave windows and
    // dialogs open. Each loop deletes until its list is empty and relies on the destructors to
    // take the item off that list; a destructor that did not would keep the loop from ending.
    void TearDown() override {
        while (!DWIN::all_windows.empty())
            delete DWIN::all_windows.back();
        while (CONTROL_FRAME::get_count() > 0)
            delete CONTROL_FRAME::get_control_frame(CONTROL_FRAME::get_count() - 1);
        while (BACKGROUND_DRAW::root)
            delete BACKGROUND_DRAW::root;
        // The zones are purged after the windows, frames and tasks are gone, so those destroyed by
        // the loops above are included.
        ZONE::purge_destroyed_zones();
        // These globals outlive the fixture. They are set to null so the next test does not begin
        // with pointers from this one.
        dwin_coord_status = dwin_mode_status = arc_angle_status = arc_t0_status = arc_t1_status = nullptr;
        main_status_display = nullptr;
        xwin_backend = saved_backend;
        // The cache is static and holds handles of objects in windows that no longer exist. A hit
        // on it in the next test would give a section the wrong connections.
        CODE_OBJECT::reset_exec_param_cache();
        DWIN::code_section_table.ref()->reset();
    }
    // Runs queued tasks until none is left. The limit of a million rounds turns a task that keeps
    // itself alive into a failing test instead of one that hangs.
    static void run_tasks() {
        for (int i = 0; BACKGROUND_DRAW::root && i < 1000000; i++)
            BACKGROUND_DRAW::dispatch_root();
    }
    // Objects in document pixels of the window (origin added).
    int X(int x) { return x + d->x_origin; }
    int Y(int y) { return y + d->y_origin; }
    // Registers an object and appends it to the window's list. Appending fixes its number: the
    // first object added has id 0 and handle 1, the next id 1 and handle 2. The order of these
    // calls is therefore also the order in which objects are drawn and connectors are listed.
    template <class T> T *add(T *o) {
        o->reregister_object();
        w->get_gph_obj()->append(o);
        return o;
    }
    // A rectangle given by two corners in window pixels. All made here start with equal
    // properties, thickness 1 and colour 15, which the test of a shared property depends on.
    RECTANGLE_OBJECT *rect(int x1, int y1, int x2, int y2) {
        RECTANGLE_PROPERTY p;
        p.set_line_thickness(1);
        p.set_colour(15);
        return add(new RECTANGLE_OBJECT(RECTANGLE_OBJECT::RECTANGLE_OBJECT_GUARD, d, X(x1), Y(y1), X(x2), Y(y2), -1,
                                        &p, 1, 0));
    }
    // A line with a ball at its start and an arrow head at its end.
    LINE_OBJECT *arrow(int x1, int y1, int x2, int y2, int start_end = 4, int end_end = 2) {
        // The ends give the direction a code object sees: with the defaults, the node at the start
        // is the source and the node at the end is the target. Passing 0 for both gives plain
        // ends.
        LINE_PROPERTY p;
        p.set_line_thickness(1);
        p.set_colour(15);
        p.set_line_end_property(new LINE_END_PROPERTY(LINE_END_OBJECT::create(start_end), LINE_END_OBJECT::create(end_end)));
        return add(new LINE_OBJECT(LINE_OBJECT::LINE_OBJECT_GUARD, d, X(x1), Y(y1), X(x2), Y(y2), -1, &p, 1, 0));
    }
    // Attaches a glue point to the host itself, not to the window's list, so it takes no id and
    // does not shift the handles of later objects.
    void glue(GRAPHIC_OBJECT_CORE *host, int x, int y) {
        GLUE_PROPERTY gp;
        GLUE_OBJECT *g = new GLUE_OBJECT(glue_object_guard, d, X(x), Y(y), -1, &gp, 1, 0);
        host->attach_glue_point(g);
    }
    CODE_OBJECT *code(int x1, int y1, int x2, int y2, const char *text = "Code") {
        // Context and section table are new for each object, so a section added to one code object
        // does not appear in another.
        QEL::VARIABLE ctx;
        CODE_SECTION_TABLE t;
        return add(new CODE_OBJECT(CODE_OBJECT::CODE_OBJECT_GUARD, d, 2, text, ctx, t, X(x1), Y(y1), X(x2), Y(y2),
                                   -1, nullptr, 1, 0));
    }
    // A code object glued onto a host by a glue point of the host at the
    // middle of the code object's bottom edge.
    CODE_OBJECT *code_on(GRAPHIC_OBJECT_CORE *host, int x, int y) {
        // For example, code_on(a, 40, 100) on a rectangle from (20, 100) to (60, 140) puts the
        // glue point in the middle of its top edge and the code object at (30, 88) to (50, 100),
        // whose bottom edge has its middle at (40, 100). The touching point is what makes the host
        // its parent.
        glue(host, x, y);
        return code(x - 10, y - 12, x + 10, y);
    }
    // A section's new text runs once its compiled code is discarded.
    static void section(CODE_OBJECT *c, const char *name, const char *text) {
        // The text is stored first, so that find() has an entry even for a new name. Then the
        // compiled code is dropped: it is kept after a run, and a later run would use it and not
        // the new text.
        X_CODE_SECTION_TABLE *t = c->get_code_section_table().ref();
        t->set_code(name, text);
        t->set_compiled_code(t->find(name), nullptr);
    }
    // A global's integer; -999 when it holds none.
    static long value(const char *name) {
        // -999 stands apart from the values the tests expect. 0 would not do, because it is a
        // valid answer meaning "no object".
        QEL::VALUE v = QEL::get_value(name);
        return v.get_value_type() == QEL::INT_VALUE ? v.get_int() : -999;
    }
    // The handle a script uses for an object of the window: its list index plus 1, which leaves 0
    // free for "none". It is worked out from the current id, so a value taken before an object in
    // front is deleted is out of date afterwards.
    static int pos(GRAPHIC_OBJECT_CORE *o) { return o->get_id() + 1; }

    // Script text that copies the connection globals to names of its own while the section runs.
    // The originals are changed by each run, so a test reads the copies to learn what this section
    // saw.
    static const char *record_vars() {
        return "r_me = me\nr_parent = parent\nr_source = source\nr_target = target\n"
               "r_sp = source_parent\nr_tp = target_parent\nr_cnt = connection_cnt\n";
    }

    // Owned through DWIN::all_windows and deleted by TearDown(), not by the tests.
    DWIN *w = nullptr;
    DDEV *d = nullptr;
    NULL_BACKEND null_backend;
    XWIN_BACKEND *saved_backend = nullptr;
};

// ---------------------------------------------------------------- data lines

TEST_F(CodeObjects, DataLinesOfPlainTexts) {
    struct SET_CASE {
        const char *text;
        int line;
        const char *replacement, *expected;
    } sets[] = {
        {"a\nb", 3, "x", "a\nb\n\nx"},      // padded with one empty line
        {"a\nb\n", 3, "x", "a\nb\n\nx"},
        {"a\nb\nc", 1, "x", "a\nx\nc"},     // the replaced line keeps its newline
        {"a\nb", -1, "x", "a\nb\nx"},       // appended, a newline first
        {"a\nb\n", -1, "x", "a\nb\nx"},
        {"", -1, "x", "x"},
        {"a\nb", -7, "x", "x\nb"},          // any other negative index: line 0
        {"", 0, "x", "x"},
    };
    for (const SET_CASE &c : sets)
        EXPECT_EQ(CODE_OBJECT::set_data(c.text, c.line, c.replacement), c.expected) << c.text << " " << c.line;
    EXPECT_EQ(CODE_OBJECT::get_data("a\nb\nc", 1), "b");
    // Reading differs from writing: a line past the end gives an empty text without padding, and
    // -1 does not mean the end but gives an empty text too.
    EXPECT_EQ(CODE_OBJECT::get_data("a\nb\nc", 3), "");
    EXPECT_EQ(CODE_OBJECT::get_data("a\nb\nc", -1), "");
    // A key matches only when "=" follows it directly.
    EXPECT_EQ(CODE_OBJECT::find_data("sizex=1\nsize=2", "size"), 1);
    EXPECT_EQ(CODE_OBJECT::find_data("size =1", "size"), -1);
}

TEST_F(CodeObjects, KeyedDataThroughTheBuiltIns) {
    CODE_OBJECT *c = code(300, 300, 380, 340, "sizex=1\nsize=2");
    // The second argument may be a key or a line number. A key gives the part after "=", here "2";
    // a number gives the whole line, here "sizex=1" with its key.
    section(c, "run", "r = get_data(me, \"size\")\nr0 = get_data(me, 0)\nset_data(me, \"colour\", \"red\")\n");
    c->execute_section("run");
    EXPECT_EQ(std::string(QEL::get_value("r").get_str()), "2");
    EXPECT_EQ(std::string(QEL::get_value("r0").get_str()), "sizex=1");
    // A key without a line is appended as its own last line.
    EXPECT_STREQ(c->get_text(), "sizex=1\nsize=2\ncolour=red");
    EXPECT_STREQ(c->get_keyed_data("colour"), "red");
}

// ---------------------------------------------------------------- connections

TEST_F(CodeObjects, ACodeObjectOnALineSeesBothEnds) {
    RECTANGLE_OBJECT *a = rect(20, 100, 60, 140);
    RECTANGLE_OBJECT *b = rect(200, 100, 240, 140);
    // The line runs from the right edge of a to the left edge of b. Its ends touch the rectangles
    // without any glue point being set there, and that is enough to connect them.
    LINE_OBJECT *l = arrow(60, 120, 200, 120);
    CODE_OBJECT *ca = code_on(a, 40, 100);
    CODE_OBJECT *cb = code_on(b, 220, 100);
    // Glued to the middle of the line, so the line is the parent of this code object and the
    // rectangles are what the line connects.
    CODE_OBJECT *cl = code_on(l, 130, 120);
    section(cl, "run", record_vars());
    cl->execute_section("run");
    EXPECT_EQ(value("r_me"), pos(cl));
    EXPECT_EQ(value("r_parent"), pos(l));
    // Source and target come in pairs: source_parent is the node at the start of the line, and
    // source is the code object glued to that node. The same holds for the target.
    EXPECT_EQ(value("r_sp"), pos(a));
    EXPECT_EQ(value("r_tp"), pos(b));
    EXPECT_EQ(value("r_source"), pos(ca));
    EXPECT_EQ(value("r_target"), pos(cb));
    // The count and the arrays serve a code object on a node. One on a connector gets its two ends
    // in the scalars, and the count stays 0.
    EXPECT_EQ(value("r_cnt"), 0);
}

// A curve is a connector as a line is: its first and last points are its ends.
TEST_F(CodeObjects, ACurveConnectsTheNodesAtItsEnds) {
    RECTANGLE_OBJECT *a = rect(20, 100, 60, 140);
    RECTANGLE_OBJECT *b = rect(200, 100, 240, 140);
    CURVE_PROPERTY p;
    p.set_line_thickness(1);
    p.set_colour(15);
    p.set_line_end_property(new LINE_END_PROPERTY(LINE_END_OBJECT::create(5), LINE_END_OBJECT::create(3)));
    // This constructor takes floating-point document units and not pixels, so the origin is added
    // first and the sum is divided by the window's scale. The four points run from (60, 120) on
    // the right edge of a to (200, 120) on the left edge of b; the two between lift the curve to y
    // 60.
    auto doc = [this](int v, int origin) { return (float)(v + origin) / (float)d->scale; };
    CURVE_OBJECT *c = add(new CURVE_OBJECT(CURVE_OBJECT::CURVE_OBJECT_GUARD, d, doc(60, d->x_origin),
                                           doc(120, d->y_origin), doc(100, d->x_origin), doc(60, d->y_origin),
                                           doc(160, d->x_origin), doc(60, d->y_origin), doc(200, d->x_origin),
                                           doc(120, d->y_origin), &p, nullptr));
    c->scale_object();
    CODE_OBJECT *ca = code_on(a, 40, 100);
    CODE_OBJECT *cb = code_on(b, 220, 100);
    // The node a: the curve leaves it with its ball and arrives at b.
    section(ca, "run", "r_cnt = connection_cnt\nr_c0 = connector_arr[0]\nr_tp0 = target_parent_arr[0]\n"
                       "r_t0 = target_arr[0]\n");
    ca->execute_section("run");
    EXPECT_EQ(value("r_cnt"), 1);
    EXPECT_EQ(value("r_c0"), pos(c));
    EXPECT_EQ(value("r_tp0"), pos(b));
    EXPECT_EQ(value("r_t0"), pos(cb));
}

TEST_F(CodeObjects, ACodeObjectOnANodeSeesItsConnectorsInListOrder) {
    RECTANGLE_OBJECT *n = rect(300, 300, 400, 400);
    RECTANGLE_OBJECT *a = rect(100, 300, 140, 340);
    RECTANGLE_OBJECT *b = rect(600, 300, 640, 340);
    // The first line ends on the left edge of n and the second starts on its right edge, so one
    // arrives and one leaves. The third touches the bottom edge of n with its start and has
    // nothing at its other end.
    LINE_OBJECT *in = arrow(140, 320, 300, 320);           // a -> n
    LINE_OBJECT *out = arrow(400, 320, 600, 320);          // n -> b
    LINE_OBJECT *loose = arrow(350, 400, 350, 600, 0, 0);  // plain ends
    CODE_OBJECT *cn = code_on(n, 350, 300);
    CODE_OBJECT *cb = code_on(b, 620, 300);
    // The arrays run in parallel: element i of the source and target arrays belongs to the
    // connector in connector_arr[i].
    section(cn, "run",
            "r_parent = parent\nr_cnt = connection_cnt\nr_c0 = connector_arr[0]\nr_c1 = connector_arr[1]\n"
            "r_c2 = connector_arr[2]\nr_sp0 = source_parent_arr[0]\nr_tp0 = target_parent_arr[0]\n"
            "r_sp1 = source_parent_arr[1]\nr_tp1 = target_parent_arr[1]\nr_t1 = target_arr[1]\n");
    cn->execute_section("run");
    EXPECT_EQ(value("r_parent"), pos(n));
    // A connector with plain ends and no node at its far end still counts.
    EXPECT_EQ(value("r_cnt"), 3);
    EXPECT_EQ(value("r_c0"), pos(in));
    EXPECT_EQ(value("r_c1"), pos(out));
    EXPECT_EQ(value("r_c2"), pos(loose));
    // The node itself is never a source or a target.
    EXPECT_EQ(value("r_sp0"), pos(a));
    // The line from a to n has n as its target, and n is the section's own parent, so the element
    // is 0 and the script can tell an arriving connector from a leaving one.
    EXPECT_EQ(value("r_tp0"), 0);
    EXPECT_EQ(value("r_sp1"), 0);
    EXPECT_EQ(value("r_tp1"), pos(b));
    // A node's code object is given beside the node itself: target_parent_arr[1] is b, and
    // target_arr[1] is the code object glued to b.
    EXPECT_EQ(value("r_t1"), pos(cb));
}

TEST_F(CodeObjects, WithoutOwnerTheParentIsTheCodeObject) {
    // No glue point touches this object, so it has no owner. A script can still use parent without
    // testing it for 0.
    CODE_OBJECT *c = code(500, 500, 560, 520);
    section(c, "run", record_vars());
    c->execute_section("run");
    EXPECT_EQ(value("r_me"), pos(c));
    EXPECT_EQ(value("r_parent"), pos(c));
    EXPECT_EQ(value("r_cnt"), 0);
}

TEST_F(CodeObjects, OverSixteenConnectorsGiveTheFirstSixteenAndOneWarning) {
    RECTANGLE_OBJECT *n = rect(300, 300, 400, 400);
    // The starts lie at x 305, 310 and so on to 390, all on the bottom edge of n, so each of the
    // 18 lines connects to it.
    for (int i = 0; i < 18; i++)
        arrow(305 + i * 5, 400, 305 + i * 5, 500, 0, 0);
    CODE_OBJECT *c = code_on(n, 350, 300);
    section(c, "run", "r_cnt = connection_cnt\n");
    ReportCapture cap;
    c->execute_section("run");
    // The count is cut to the size of the arrays, so a script that loops up to connection_cnt does
    // not run past their end.
    EXPECT_EQ(value("r_cnt"), 16);
    EXPECT_NE(cap.all().find("only the first 16"), std::string::npos);
}

TEST_F(CodeObjects, AnyChangeOfTheListEmptiesTheCache) {
    RECTANGLE_OBJECT *a = rect(20, 100, 60, 140);
    RECTANGLE_OBJECT *b = rect(200, 100, 240, 140);
    arrow(60, 120, 200, 120);
    CODE_OBJECT *cb = code_on(b, 220, 100);
    section(cb, "run", "r_me = me\n");
    cb->execute_section("run");
    EXPECT_EQ(value("r_me"), pos(cb));
    // One run of one code object leaves one entry. Without this check, the length of 0 expected
    // after the deletion could also mean that nothing had been cached.
    EXPECT_EQ(CODE_OBJECT::exec_param_cache_len, 1);
    // Deleting an object in front renumbers the rest: a cached handle would
    // now name another object.
    w->get_gph_obj()->delete_item(a->get_id());
    EXPECT_EQ(CODE_OBJECT::exec_param_cache_len, 0);
    cb->execute_section("run");
    // The list was a, b, the line and cb, so the handle of cb was 4; with a gone it is 3. A cached
    // handle of 4 would name nothing here.
    EXPECT_EQ(value("r_me"), pos(cb));
}

TEST_F(CodeObjects, FreshConnectionsClearTheRepeatTiming) {
    CODE_OBJECT *c = code(500, 500, 560, 520);
    // The values are set by the section itself, so they are stored after the run has looked up its
    // connections. Set before a first run, they would be cleared by that lookup.
    section(c, "run", "set_repeat_interval(me, 5)\nset_timeout(me, 7)\n");
    char run[] = "run";
    c->execute_object(run);
    EXPECT_EQ(c->get_repeat_interval(), 5);
    EXPECT_EQ(c->get_timeout(), 7);
    c->execute_object(run);   // cached: the values stay
    EXPECT_EQ(c->get_timeout(), 7);
    section(c, "run", "r_i = get_repeat_interval(me)\nr_t = get_timeout(me)\n");
    // Emptying the cache makes the next run work out its connections again. That clears interval
    // and time-out before the section starts, so the section itself reads 0 for both.
    CODE_OBJECT::reset_exec_param_cache();
    c->execute_object(run);
    EXPECT_EQ(value("r_i"), 0);
    EXPECT_EQ(value("r_t"), 0);
}

TEST_F(CodeObjects, RunRepeatWaitsForItsTimeOut) {
    CODE_OBJECT *c = code(500, 500, 560, 520);
    section(c, "run_repeat", "repeats = repeats + 1\n");
    // The section adds to this global, so it must hold a number before the first run.
    QEL::execute_section("repeats = 0");
    char rr[] = "run_repeat";
    c->execute_object(rr);   // no time-out: nothing due
    EXPECT_EQ(value("repeats"), 0);
    char run[] = "run";
    c->execute_object(run);   // starts the clock (no "run" section: nothing else)
    // Set after the run, because a run with fresh connections would clear it. The value is far
    // more than can elapse during the test, so the section cannot become due.
    c->set_timeout(1000000000);
    c->execute_object(rr);
    EXPECT_EQ(value("repeats"), 0);
    // The command may have taken off a few ticks, depending on how fast the test runs, so just the
    // upper bound is certain.
    EXPECT_LE(c->get_timeout(), 1000000000);
}

// The time-out counts down by the ticks elapsed between two "run_repeat"
// commands; the section is due when it reaches 0, and the interval is
// added to what is left.
TEST_F(CodeObjects, RepeatTimeOutsAreDueWhenTheTicksReachThem) {
    // Time left, interval and elapsed ticks before the call, then whether the section is due and
    // what is left after it. With 5, 5 and 6, the rest is -1 and the interval makes it 4. With 5,
    // 5 and 4, the rest is 1 and nothing is added, since the section is not due. The last row
    // takes each value to the int limit: the ticks have to come off before the interval is added,
    // or the sum would overflow.
    struct Case {
        int timeout, interval;
        long elapsed;
        bool due;
        int after;
    } cases[] = {
        {5, 5, 4, false, 1},
        {5, 5, 5, true, 5},   // exactly the time left
        {5, 5, 6, true, 4},   // one past: the next is due a tick sooner
        {1, 0, 1, true, 0},   // no interval: once, then quiet
        {7, 3, 0, false, 7},  // no tick yet
        {2147483647, 2147483647, 2147483647, true, 2147483647},
    };
    CODE_OBJECT *c = code(500, 500, 560, 520);
    for (const Case &k : cases) {
        // One object serves all rows, so both values are set again before each call and nothing
        // carries over from the row before.
        c->set_timeout(k.timeout);
        c->set_repeat_interval(k.interval);
        EXPECT_EQ(c->take_repeat_ticks(k.elapsed), k.due) << k.timeout << " less " << k.elapsed;
        EXPECT_EQ(c->get_timeout(), k.after) << k.timeout << " less " << k.elapsed;
    }
    // Through the command: a time-out already reached runs the section.
    section(c, "run_repeat", "repeats = repeats + 1\n");
    // The counter starts at 0, which is also what the waiting loop below tests to see whether the
    // section has run.
    QEL::execute_section("repeats = 0");
    char run[] = "run", rr[] = "run_repeat";
    c->execute_object(run);
    // After the first due run this interval is added to the time-out, so a second run is out of
    // reach and the count stays at exactly 1.
    c->set_repeat_interval(1000000000);
    c->set_timeout(1);
    // A tick may not have passed yet at the first command, so the command is repeated every 2 ms,
    // for about 2 seconds at most.
    for (int i = 0; i < 1000 && value("repeats") == 0; i++) {
        usleep(2000);
        c->execute_object(rr);
    }
    EXPECT_EQ(value("repeats"), 1) << "due once a tick has passed";
}

// ---------------------------------------------------------------- nesting

TEST_F(CodeObjects, FifteenNestedRunsAndNoMore) {
    CODE_OBJECT *c = code(500, 500, 560, 520);
    // The section triggers itself before it finishes. depth grows with each run that starts and is
    // not lowered again, so max is the number of runs that got in; after counts those that went on
    // past the trigger.
    section(c, "run", "depth = depth + 1\nif depth > max then\nmax = depth\nendif\ntrigger(me, \"run\")\n"
                      "after = after + 1\n");
    QEL::execute_section("depth = 0\nmax = 0\nafter = 0");
    ReportCapture cap;
    c->execute_section("run");
    // The fifteenth run calls trigger() once more and is refused with the report. The refusal
    // fails that call alone, so the fifteenth run and the fourteen around it all reach their last
    // statement.
    EXPECT_EQ(value("max"), 15);
    EXPECT_EQ(value("after"), 15) << "every active run finishes";
    EXPECT_NE(cap.all().find("exec_param_stk_ptr overflow"), std::string::npos);
    // Each run took its entry off the stack again, also beside the refused one. An entry left
    // behind would lower the depth available to every later run.
    EXPECT_EQ(CODE_OBJECT::exec_param_stk_ptr, 0);
}

TEST_F(CodeObjects, AnInnerRunLeavesTheOuterRunItsVariables) {
    CODE_OBJECT *outer = code(500, 500, 560, 520);
    CODE_OBJECT *inner = code(600, 500, 660, 520);
    section(inner, "run", "inner_me = me\n");
    // The handle is written into the script as a number, so it can be formed once the inner object
    // has been added and has its id. The trigger stands before the use of me: if the inner run's
    // values stayed in the globals, outer_me would be the inner object.
    std::string s = "trigger(" + std::to_string(pos(inner)) + ", \"run\")\nouter_me = me\n";
    section(outer, "run", s.c_str());
    outer->execute_section("run");
    EXPECT_EQ(value("inner_me"), pos(inner));
    EXPECT_EQ(value("outer_me"), pos(outer));
    // With the outermost run over, no window is marked as running.
    EXPECT_EQ(CODE_OBJECT::running_window, nullptr);
}

// ---------------------------------------------------------------- built-ins

TEST_F(CodeObjects, TypesHandlesAndCoordinates) {
    LINE_OBJECT *l = arrow(10, 20, 30, 40);
    RECTANGLE_OBJECT *r = rect(100, 100, 150, 130);
    CODE_OBJECT *c = code(500, 500, 560, 520);
    // The coordinates are fetched into k first and its fields read from there. The second call, on
    // me, shows that a code object has coordinates too.
    std::string s = "t_line = get_type(" + std::to_string(pos(l)) + ")\n" +
                    "t_code = get_type(me)\n" +
                    "g = get_global_handle(" + std::to_string(pos(r)) + ")\n" +
                    "t_g = get_type(g)\n" +
                    "k = get_coord(" + std::to_string(pos(l)) + ")\n" +
                    "kx1 = k.x1\nky1 = k.y1\nkx2 = k.x2\nky2 = k.y2\n" +
                    "q = get_coord(me)\nqx2 = q.x2\n";
    section(c, "run", s.c_str());
    c->execute_section("run");
    EXPECT_STREQ(QEL::get_value("t_line").get_str(), "line");
    EXPECT_STREQ(QEL::get_value("t_code").get_str(), "code");
    EXPECT_STREQ(QEL::get_value("t_g").get_str(), "rectangle");
    long g = value("g");
    // The two kinds of handle are told apart by range: positions in the list lie at or below
    // 0xffff, global handles above it. Both are accepted where an object is named, as get_type(g)
    // shows.
    EXPECT_GT(g, 0xffff);
    EXPECT_EQ(QEL::find_handle_object((uint32_t)g, QEL::HANDLE_OBJECT), r);
    // The line was made at X(10), that is with the origin added, and the script gets 10 back:
    // scripts see window pixels, as the helpers here take them.
    EXPECT_EQ(value("kx1"), 10);
    EXPECT_EQ(value("ky1"), 20);
    EXPECT_EQ(value("kx2"), 30);
    EXPECT_EQ(value("ky2"), 40);
    EXPECT_EQ(value("qx2"), 560);
}

TEST_F(CodeObjects, ContextIsAssignableAndColoursChange) {
    RECTANGLE_OBJECT *r = rect(100, 100, 150, 130);
    CODE_OBJECT *c = code(500, 500, 560, 520);
    std::string s = "ctx = get_context(me)\nctx = 42\nset_colour(" + std::to_string(pos(r)) +
                    ", 9)\ncol = get_colour(" + std::to_string(pos(r)) + ")\n";
    // The call stands on the left of an assignment: it gives the object's own context and not a
    // copy, so the 42 is stored in the object.
    section(c, "run", "x = get_context(me)\nget_context(me) = 42\n");
    c->execute_section("run");
    EXPECT_EQ(c->get_context().get_int(), 42);
    section(c, "run", s.c_str());
    c->execute_section("run");
    // The colour is checked on the object and through the script, so a get_colour() that merely
    // remembered the value set would not be enough.
    EXPECT_EQ(r->get_property()->get_colour(), 9);
    EXPECT_EQ(value("col"), 9);
}

// Two rectangles of equal properties hold one; a script's colour change
// goes to the object it names alone.
TEST_F(CodeObjects, AScriptsColourChangeLeavesAnEqualObjectAlone) {
    RECTANGLE_OBJECT *r = rect(100, 100, 150, 130), *twin = rect(200, 100, 250, 130);
    // The precondition of the test: both objects refer to the same property. Without it, an
    // unchanged twin would show nothing.
    ASSERT_EQ(r->read_property(), twin->read_property());
    CODE_OBJECT *c = code(500, 500, 560, 520);
    std::string s = "set_colour(" + std::to_string(pos(r)) + ", 9)\nmine = get_colour(" + std::to_string(pos(r)) +
                    ")\ntwins = get_colour(" + std::to_string(pos(twin)) + ")\n";
    section(c, "run", s.c_str());
    c->execute_section("run");
    EXPECT_EQ(value("mine"), 9);
    EXPECT_EQ(value("twins"), 15);
    EXPECT_EQ(r->get_colour(), 9);
    EXPECT_EQ(twin->get_colour(), 15);
    // The changed object now has a property of its own, and the other keeps the one they shared.
    EXPECT_NE(r->read_property(), twin->read_property());
}

// Each case reports, fails its call or run, and the next script runs.
TEST_F(CodeObjects, FailuresReportAndTheNextScriptRuns) {
    RECTANGLE_OBJECT *r = rect(100, 100, 150, 130);
    CODE_OBJECT *c = code(500, 500, 560, 520);
    // A script that must fail and a part of the report it must cause. Handles are positions
    // counted from 1, so get_type(0) reports index -1 and get_type(999) reports 998. 1234567 is
    // above 0xffff and is therefore looked up as a global handle, with a different report. The
    // empty text in the last row matches any report, so that row tests just the recovery.
    struct FAILURE {
        const char *script;
        const char *report;
    } cases[] = {
        {"x = get_type(0)\n", "invalid indx -1"},
        {"x = get_type(999)\n", "invalid indx 998"},
        {"x = get_type(1234567)\n", "invalid handle"},
        {"x = get_data(RECT, 0)\n", "invalid CODE_OBJECT"},
        {"trigger(RECT, \"run\")\n", "code object expected"},
        {"x = get_item(RECT, 0)\n", ""},
    };
    for (const FAILURE &f : cases) {
        std::string s = f.script;
        // RECT in a script is replaced by the handle of the rectangle, which is not known when the
        // table is written. It is a valid object of the wrong type for the calls that need a code
        // object.
        size_t at = s.find("RECT");
        if (at != std::string::npos)
            s.replace(at, 4, std::to_string(pos(r)));
        section(c, "probe", (s + "x = \"unchanged\"\nafter = 1\n").c_str());
        QEL::execute_section("after = 0\nx = 0");
        ReportCapture cap;
        c->execute_section("probe");
        EXPECT_NE(cap.all().find(f.report), std::string::npos) << f.script << cap.all();
        // A plain text run outside any code object: the interpreter must not stay in its failed
        // state.
        QEL::execute_section("next_ran = 1");
        EXPECT_EQ(value("next_ran"), 1) << f.script;
        // A failed run has to take its stack entry off as a successful one does, or repeated
        // failures would use up the nesting limit.
        EXPECT_EQ(CODE_OBJECT::exec_param_stk_ptr, 0) << f.script;
    }
    // Connection arrays that are no longer arrays fail the run, not the program.
    CODE_OBJECT *cn;
    {
        RECTANGLE_OBJECT *n = rect(300, 300, 400, 400);
        // At least one connector is needed, so that the run has something to store in the arrays.
        arrow(350, 400, 350, 600, 0, 0);
        cn = code_on(n, 350, 300);
    }
    section(cn, "run", "ran = 1\n");
    // A script can assign to any global, also to those the run fills. Here the array is replaced
    // by a number before the run.
    QEL::execute_section("ran = 0\nconnector_arr = 5");
    {
        ReportCapture cap;
        cn->execute_section("run");
        EXPECT_NE(cap.all().find("connector_arr"), std::string::npos);
    }
    // The run failed while its connections were being stored, so the section did not start.
    EXPECT_EQ(value("ran"), 0);
    EXPECT_EQ(CODE_OBJECT::exec_param_stk_ptr, 0);
    // Nothing about the code object itself was damaged: with the array back, the same object runs.
    QEL::execute_section("connector_arr = array(16)");
    cn->execute_section("run");
    EXPECT_EQ(value("ran"), 1);
}

TEST_F(CodeObjects, StaleObjectHandlesAreRecognised) {
    RECTANGLE_OBJECT *r = rect(100, 100, 150, 130);
    CODE_OBJECT *c = code(500, 500, 560, 520);
    section(c, "run", ("g = get_global_handle(" + std::to_string(pos(r)) + ")\n").c_str());
    c->execute_section("run");
    uint32_t g = (uint32_t)value("g");
    w->get_gph_obj()->delete_item(r->get_id());
    // The handle is looked up and not used as an address, so after the deletion it gives null and
    // not a pointer to freed memory.
    EXPECT_EQ(QEL::find_handle_object(g, QEL::HANDLE_OBJECT), nullptr);
    // g is a global and keeps the old handle from the run before, as a script that stores handles
    // would.
    section(c, "run", "t = get_type(g)\n");
    ReportCapture cap;
    c->execute_section("run");
    EXPECT_NE(cap.all().find("invalid handle"), std::string::npos);
}

TEST_F(CodeObjects, ARectangleHasNoItems) {
    RECTANGLE_OBJECT *r = rect(100, 100, 150, 130);
    CODE_OBJECT *c = code(500, 500, 560, 520);
    section(c, "run", ("e = get_item(" + std::to_string(pos(r)) + ", 0)\ndone_ok = 1\n").c_str());
    // Set once for the first two runs. It must still be 0 after the second, which shows that
    // neither run got past its failing statement.
    QEL::execute_section("done_ok = 0");
    c->execute_section("run");
    // The error token fails the run; the next one goes on.
    EXPECT_EQ(value("done_ok"), 0);
    section(c, "run", ("n = get_item_cnt(" + std::to_string(pos(r)) + ")\ndone_ok = 2\n").c_str());
    c->execute_section("run");
    EXPECT_EQ(value("done_ok"), 0);
    section(c, "run", "done_ok = 3\n");
    c->execute_section("run");
    EXPECT_EQ(value("done_ok"), 3);
}

TEST_F(CodeObjects, ALibraryReachesObjectsThroughTheProgramsFunctions) {
    RECTANGLE_OBJECT *r = rect(100, 100, 150, 130);
    CODE_OBJECT *c = code(500, 500, 560, 520);
    // The library has to be loaded before the section runs, since the section calls functions it
    // defines. The result 1 means the statement succeeded; otherwise the rest of the test has no
    // meaning.
    ASSERT_EQ(QEL::execute_section((std::string("library '") + VELM_DOCLIB + "'").c_str()), 1);
    section(c, "fired", "fired = 1");
    // The first function changes an object through its handle and returns the colour; the second
    // runs a section of the object it is given. Both therefore work on this window's document
    // while a section of it is running.
    std::string s = "col = doclib_recolour(" + std::to_string(pos(r)) + ", 11)\ndoclib_fire(me, 'fired')\n";
    section(c, "run", s.c_str());
    QEL::execute_section("fired = 0\ncol = 0");
    c->execute_section("run");
    EXPECT_EQ(r->get_property()->get_colour(), 11);
    EXPECT_EQ(value("col"), 11);
    EXPECT_EQ(value("fired"), 1);
}

// ---------------------------------------------------------------- records

TEST_F(CodeObjects, SavedCodeObjectsComeBackAsInstanceCodeObjects) {
    TempDir dir;
    CODE_OBJECT *c = code(100, 100, 180, 140, "line one\nline two");
    section(c, "run", "? \"hello\"");
    c->get_context() = QEL::VALUE(7L);
    std::string doc = dir.file("a.vlm");
    ASSERT_EQ(w->write_document(doc.c_str(), DATA_FILE_NATIVE), 0);
    // The first round loads what a code object wrote, the second what the loaded instance code
    // object wrote. Expecting the same texts in both also shows that the line break added to a
    // text is not added again on each save.
    for (int round = 0; round < 2; round++) {
        DWIN *v = new DWIN(nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr);
        ASSERT_EQ(v->load_document(doc.c_str()), 0);
        ASSERT_EQ(v->get_gph_obj()->get_len(), 1);
        GRAPHIC_OBJECT_CORE *o = v->get_gph_obj()->get(0);
        ASSERT_EQ(o->get_type(), GRAPHIC_OBJECT_INST_CODE);
        INST_CODE_OBJECT *i = get_inst_code_object(o);
        // A verbatim text of a document ends with a line break.
        EXPECT_STREQ(i->get_text(), "line one\nline two\n");
        EXPECT_EQ(i->get_context().get_int(), 7);
        EXPECT_STREQ(i->get_code_section_table().ref()->get_code("run"), "? \"hello\"\n");
        // A copy is another instance code object sharing the table.
        GRAPHIC_OBJECT_CORE *copy = i->clone_object();
        // The copy keeps the type of its original, and comparing the table pointers shows that the
        // sections are shared and not duplicated.
        EXPECT_EQ(copy->get_type(), GRAPHIC_OBJECT_INST_CODE);
        EXPECT_EQ(get_code_object(copy)->get_code_section_table().ref(), i->get_code_section_table().ref());
        // The copy was not put in any list, so the test deletes it.
        delete copy;
        std::string again = dir.file("b.vlm");
        ASSERT_EQ(v->write_document(again.c_str(), DATA_FILE_NATIVE), 0);
        doc = again;
        // Each round closes its own window. If an assertion leaves the test earlier, TearDown()
        // deletes it.
        delete v;
    }
}

TEST_F(CodeObjects, AnExportDocumentLeavesCodeObjectsOut) {
    TempDir dir;
    rect(10, 10, 50, 50);
    code(100, 100, 180, 140);
    std::string doc = dir.file("e.vlm");
    ASSERT_EQ(w->write_document(doc.c_str(), DATA_FILE_EXPORT), 0);
    // Not deleted here: the window is in DWIN::all_windows, and TearDown() removes it with the
    // others.
    DWIN *v = new DWIN(nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr);
    ASSERT_EQ(v->load_document(doc.c_str()), 0);
    ASSERT_EQ(v->get_gph_obj()->get_len(), 1);
    EXPECT_EQ(v->get_gph_obj()->get(0)->get_type(), GRAPHIC_OBJECT_RECTANGLE);
}

TEST_F(CodeObjects, AnEmptyContextIsWrittenAsAnEmptyText) {
    TempDir dir;
    code(100, 100, 180, 140);
    std::string doc = dir.file("c.vlm");
    ASSERT_EQ(w->write_document(doc.c_str(), DATA_FILE_NATIVE), 0);
    DWIN *v = new DWIN(nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr);
    ASSERT_EQ(v->load_document(doc.c_str()), 0);
    // The expected type is asked of unpack() and not named, so the test ties the loaded context to
    // what an empty text unpacks to, whatever type that is.
    EXPECT_EQ(get_code_object(v->get_gph_obj()->get(0))->get_context().get_value_type(),
              QEL::unpack("").get_value_type());
}

// ---------------------------------------------------------------- window commands

TEST_F(CodeObjects, GenerateRunsPrologObjectsAndEpilogInOrder) {
    // Each section appends its letter, so the text records which ones ran and in what order.
    QEL::execute_section("order = \"\"");
    CODE_OBJECT *a = code(100, 100, 180, 140);
    rect(10, 10, 50, 50);
    CODE_OBJECT *b = code(300, 100, 380, 140);
    section(a, "generate", "order = order + \"a\"");
    section(b, "generate", "order = order + \"b\"");
    // A hidden object is left out of the generation. Together with the missing prolog, the first
    // pass gives "aE".
    b->make_visible(0);
    DWIN::add_code_section("epilog", "order = order + \"E\"");
    w->invoke_generate_code();   // no prolog: the rest still runs
    EXPECT_STREQ(QEL::get_value("order").get_str(), "aE");
    DWIN::add_code_section("prolog", "order = order + \"P\"");
    b->make_visible(1);
    w->invoke_generate_code();
    // The text was not cleared between the passes, so "PabE" follows the "aE" of the first. Once b
    // is visible it runs after a, in list order, and the rectangle between them adds nothing.
    EXPECT_STREQ(QEL::get_value("order").get_str(), "aEPabE");
}

TEST_F(CodeObjects, DocumentBuiltInsFillTheWindowsTables) {
    QEL::execute_section("add_code_section(\"load\", \"? 1\")\nadd_proc(\"p1\", \"return 3\")\n"
                         "add_custom_menu_option(\"Say\")\nadd_code_section(\"load\", \"? 2\")");
    // The second text replaced the first under the same name, so the table has one entry and not
    // two.
    EXPECT_STREQ(DWIN::code_section_table.ref()->get_code("load"), "? 2");
    EXPECT_EQ(DWIN::code_section_table.ref()->get_len(), 1);
    EXPECT_STREQ(DWIN::proc_table.ref()->get_code("p1"), "return 3");
    // The menu is shared by all windows and may hold other options, so the new one is searched for
    // and not expected at a fixed place.
    bool found = false;
    for (int i = 0; i < DWIN::custom_menu.get_len(); i++)
        found = found || !std::strcmp(DWIN::custom_menu.get_option(i), "Say");
    EXPECT_TRUE(found);
    // A custom option runs the document section of its name.
    DWIN::add_code_section("Say", "said = 1");
    QEL::execute_section("said = 0");
    w->exec_custom_menu_opt((char *)"Say");
    EXPECT_EQ(value("said"), 1);
    // An edited procedure is built again.
    DWIN::proc_table.ref()->set_code("p1", "return 4");
    // Changing the text in the table is not enough for the interpreter: this call defines the
    // procedure again from it. Without it, p1() would still return 3.
    DWIN::proc_modified(DWIN::proc_table.ref()->find("p1"));
    QEL::execute_section("pv = p1()");
    EXPECT_EQ(value("pv"), 4);
}

TEST_F(CodeObjects, RunModeRunsTheTopmostCodeObjectAndRepeatsWhileHeld) {
    CODE_OBJECT *under = code(100, 100, 200, 160);
    CODE_OBJECT *over = code(150, 120, 250, 180);
    section(under, "run", "who = 1");
    // The time-out is set by the run itself, as a script would do it, and is too long to pass
    // while the test holds the button.
    section(over, "run", "who = 2\nset_timeout(me, 1000000000)");
    section(over, "run_repeat", "repeats = repeats + 1");
    QEL::execute_section("who = 0\nrepeats = 0");
    w->invoke_code_run_mode();
    EXPECT_EQ(std::string(dwin_mode_status->get_text()), "run code");
    MOUSE m{};
    m.key = -1;
    // Beside every code object: nothing.
    m.x = 600 - 0;
    m.y = 600;
    // The point (600, 600) is outside both frames. Entering the mode there must be harmless, and
    // so must leaving it with nothing selected.
    w->enter_code_run_mode(&m, &m);
    EXPECT_EQ(value("who"), 0);
    w->exit_code_run_mode(&m, &m);
    // Where the two overlap: the one drawn on top.
    m.x = 170;
    m.y = 140;
    // The frames overlap from (150, 120) to (200, 160), and the press is at (170, 140). Both
    // objects could take it; the one added later is drawn on top and wins.
    w->enter_code_run_mode(&m, &m);
    EXPECT_EQ(value("who"), 2);
    EXPECT_EQ(DWIN::code_run_selection, over);
    // Held, but the time-out has not been reached, so run_repeat does not run.
    w->code_run_repeat(&m, &m);
    w->exit_code_run_mode(&m, &m);
    // Leaving the mode clears the selection, which is what stops later repeat commands from
    // reaching the object.
    EXPECT_EQ(DWIN::code_run_selection, nullptr);
    w->code_run_repeat(&m, &m);   // released: nothing runs
    EXPECT_EQ(value("repeats"), 0);
}

// The last frame opened, as the dialog of its kind.
template <class D> D *last_dialog() {
    // Meant to be called right after a dialog is launched, while its frame is still the last. Null
    // means there is no frame or the last one is of another kind, so the callers assert before
    // using it.
    int n = CONTROL_FRAME::get_count();
    return n > 0 ? dynamic_cast<D *>(CONTROL_FRAME::get_control_frame(n - 1)) : nullptr;
}

TEST_F(CodeObjects, AnEditAfterARunRunsTheNewTextNextTime) {
    CODE_OBJECT *c = code(500, 500, 560, 520);
    section(c, "run", "v = 1");
    c->execute_section("run");
    EXPECT_EQ(value("v"), 1);
    // The compiled code of the first text is in place. If the dialog stored the new text and left
    // this, the trigger below would still run the old one.
    EXPECT_NE(c->get_code_section_table().ref()->get_compiled_code("run"), nullptr) << "compiled once, kept";
    c->launch_edit_section_dialog(100, 100);
    // d is the dialog here and hides the fixture's drawing device of the same name.
    auto *d = last_dialog<CODE_OBJECT_EDIT_SECTION_DIALOG>();
    ASSERT_NE(d, nullptr);
    // The object has a single section, so entry 0 is "run". It must be selected before the text is
    // written, so that OK stores under that name.
    d->opt_selected(0, 0);
    d->get_text_win()->write("v = 2");
    d->ok_func(nullptr, nullptr);
    c->trigger_code_section((char *)"run");
    EXPECT_EQ(value("v"), 2);
    d->dismiss_func(nullptr, nullptr);
}

TEST_F(CodeObjects, TheTriggerDialogOfACodeObjectRunsItsSection) {
    CODE_OBJECT *c = code(500, 500, 560, 520);
    section(c, "data", "a=1");
    section(c, "go", "went = 1");
    QEL::execute_section("went = 0");
    c->launch_trigger_dialog(100, 100);
    auto *t = last_dialog<CODE_OBJECT_TRIGGER_DIALOG>();
    ASSERT_NE(t, nullptr);
    // Entry 1 is "go", the second section added. The section before it keeps a choice of the first
    // entry from passing by chance.
    t->opt_selected(1, 0);
    t->trigger_func(nullptr, nullptr);
    EXPECT_EQ(value("went"), 1);
    // The object goes while its dialog is open: the dialog runs nothing.
    w->get_gph_obj()->delete_item(c->get_id());
    QEL::execute_section("went = 0");
    // The dialog is still open and still has its selection, but its object is gone. Triggering has
    // to notice that and not use the old pointer.
    t->trigger_func(nullptr, nullptr);
    EXPECT_EQ(value("went"), 0);
    t->dismiss_func(nullptr, nullptr);
}

TEST_F(CodeObjects, TheWindowsDialogsWorkOnTheSharedTables) {
    // "Edit Sections": OK stores into the windows' own table.
    w->invoke_section_editor();
    auto *e = last_dialog<CODE_OBJECT_EDIT_SECTION_DIALOG>();
    ASSERT_NE(e, nullptr);
    // A name is typed and no entry is chosen, so OK has to create the section. The "%s" keeps the
    // name from being read as a format.
    e->get_name_field()->write("%s", "greet");
    e->get_text_win()->write("greeted = 1");
    e->ok_func(nullptr, nullptr);
    EXPECT_STREQ(DWIN::code_section_table.ref()->get_code("greet"), "greeted = 1");
    e->dismiss_func(nullptr, nullptr);
    // "Trigger" runs it.
    QEL::execute_section("greeted = 0");
    w->launch_trigger_dialog();
    auto *t = last_dialog<CODE_OBJECT_TRIGGER_DIALOG>();
    ASSERT_NE(t, nullptr);
    // The index is looked up by name, so the test does not depend on what else the shared table
    // holds or in what order.
    t->opt_selected(DWIN::code_section_table.ref()->find("greet"), 0);
    t->trigger_func(nullptr, nullptr);
    EXPECT_EQ(value("greeted"), 1);
    t->dismiss_func(nullptr, nullptr);
    // "Edit Procs": OK defines the procedure again.
    DWIN::add_proc("pp", "return 1");
    // Defines pp, so that the edit below replaces a procedure that exists.
    DWIN::proc_modified(DWIN::proc_table.ref()->find("pp"));
    w->invoke_proc_editor();
    auto *p = last_dialog<CODE_OBJECT_EDIT_SECTION_DIALOG>();
    ASSERT_NE(p, nullptr);
    p->opt_selected(DWIN::proc_table.ref()->find("pp"), 0);
    p->get_text_win()->write("return 5");
    p->ok_func(nullptr, nullptr);
    // There is no call of proc_modified() after the edit: the OK of the dialog has to define the
    // procedure again by itself.
    QEL::execute_section("pv = pp()");
    EXPECT_EQ(value("pv"), 5);
    // The dialog outlives a load that replaces the procedure table; its
    // body goes when the dialog lets go of it last.
    X_CODE_SECTION_TABLE *old_body = DWIN::proc_table.ref();
    // Assigning an empty table drops the windows' reference to the body, as loading a document
    // does. The dialog still holds its own.
    DWIN::proc_table = PROC_TABLE();
    bool listed = false;
    // old_body may point to freed memory after the dialog is dismissed, so it is just compared
    // with the bodies on the list and not followed.
    for (X_CODE_SECTION_TABLE *b = PROC_TABLE::root; b; b = b->get_next())
        listed = listed || b == old_body;
    EXPECT_TRUE(listed) << "still held by the dialog";
    p->dismiss_func(nullptr, nullptr);
    listed = false;
    // The same search after the last reference has gone: a body that stayed on the list would be a
    // dangling entry.
    for (X_CODE_SECTION_TABLE *b = PROC_TABLE::root; b; b = b->get_next())
        listed = listed || b == old_body;
    EXPECT_FALSE(listed) << "off its own list";
}

TEST_F(CodeObjects, CategoriesThatAreMenuOptionsMakeTheCustomSubmenu) {
    CODE_OBJECT *c = code(500, 500, 560, 520);
    CAT_PROPERTY say;
    // What makes a category a menu option is a category named "menu option" in its own property.
    // say has it and plain does not, so of the two categories below one becomes an option.
    say.get_catagory_list()->append("menu option", nullptr, 0);
    CAT_PROPERTY plain;
    CATAGORY_LIST *cats = c->get_property()->get_catagory_list();
    cats->append("say_it", &say, 0);
    cats->append("just_a_category", &plain, 0);
    // The built menu belongs to the caller, hence the unique_ptr here and the delete below.
    std::unique_ptr<CUSTOM_MENU> m(cats->build_custom_menu());
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->get_len(), 1);
    EXPECT_STREQ(m->get_option(0), "say_it");
    delete c->build_custom_menu();
    // Choosing the option runs the code object's section of that name.
    section(c, "say_it", "said_it = 1");
    QEL::execute_section("said_it = 0");
    c->exec_custom_menu_opt((char *)"say_it");
    EXPECT_EQ(value("said_it"), 1);
}

// ---------------------------------------------------------------- edit objects

TEST_F(CodeObjects, ADragCreatedCodeObjectHasItsOwnEmptyTable) {
    CODE_EDIT_OBJECT_NEW_OBJ e(CODE_EDIT_OBJECT_NEW_OBJ::GUARD, d, 100, 100, 15);
    // Draws and takes back the outline once, as a drag does before the button is released.
    e.draw_alpha_object(200, 150);
    e.erase_alpha_object(200, 150);
    GRAPHIC_OBJECT_CORE *o = e.fix_object(200, 150, d);
    ASSERT_NE(o, nullptr);
    // A drag gives one object. Once it has been handed out, a second call returns null, which also
    // ends loops that collect objects until null.
    EXPECT_EQ(e.fix_object(200, 150, d), nullptr);
    CODE_OBJECT *c = get_code_object(o);
    EXPECT_EQ(o->get_type(), GRAPHIC_OBJECT_CODE);
    EXPECT_STREQ(c->get_text(), "Code");
    EXPECT_EQ(c->get_font_id(), 2);
    // The object is in no list yet, so it has no number, and the test must delete it itself.
    EXPECT_EQ(o->get_id(), -1);
    EXPECT_EQ(c->get_code_section_table().ref()->get_len(), 0);
    CODE_EDIT_OBJECT_NEW_OBJ e2(CODE_EDIT_OBJECT_NEW_OBJ::GUARD, d, 100, 100, 15);
    // A second drag starts with another table; if the two shared one, a section added to the first
    // object would appear in the second.
    EXPECT_NE(e2.get_table().ref(), c->get_code_section_table().ref());
    delete o;
}

TEST_F(CodeObjects, MovingACodeObjectTakesTheGluedEndsAlong) {
    CODE_OBJECT *c = code(300, 300, 400, 360);
    // The line ends at (300, 330), on the left edge of the code object, which is why it has to
    // follow the move.
    LINE_OBJECT *l = arrow(100, 330, 300, 330);
    EDIT_OBJECT_LIST *list = DWIN::get_ed_obj_list();
    // The edit list is shared by all windows, so leftovers from an earlier drag are dropped first;
    // they would be counted and fixed with this one.
    list->reset_len();
    EDIT_OBJECT_CONTEXT ctx(w->get_gph_obj(), list);
    // The press in document pixels (as the window's pick gives it), the
    // confirmation at the pointer's window position.
    c->build_object_list(&ctx, X(350), Y(330));   // the interior: the whole frame moves
    ASSERT_GE(list->get_len(), 2) << "the line joins the drag";
    std::vector<GRAPHIC_OBJECT_CORE *> fixed;
    // The press was at (350, 330) and the release is at (370, 350), a move of 20 in both
    // directions. Each call hands over one finished object, and null means the drag is used up.
    while (GRAPHIC_OBJECT_CORE *o = list->fix_object(370, 350, d))
        fixed.push_back(o);
    bool line_moved = false, code_moved = false;
    for (GRAPHIC_OBJECT_CORE *o : fixed) {
        o->reregister_object();
        // The end on the code object moves from x 300 to 320 with it. The frame's left edge also
        // goes from 300 to 320, and its text must survive the move.
        if (o->get_type() == GRAPHIC_OBJECT_LINE)
            line_moved = get_line_object(o)->get_x2() == X(320);
        if (o->get_type() == GRAPHIC_OBJECT_CODE)
            code_moved = get_code_object(o)->get_rectangle()->get_x1() == X(320) &&
                         !std::strcmp(get_code_object(o)->get_text(), "Code");
    }
    EXPECT_TRUE(line_moved);
    EXPECT_TRUE(code_moved);
    // The finished objects were not added to the window, so they belong to the test. The edit
    // objects they came from are deleted separately below.
    for (GRAPHIC_OBJECT_CORE *o : fixed)
        delete o;
    DWIN::delete_all_edit_objects(list);
    (void)l;
}

// Document texts that used to end the program through a document built-in
// now fail with a report, and the next text runs.  Each runs in a child
// process, so a regression ends the child only.
TEST_F(CodeObjects, DocumentTextsThatEndedTheProgramNowReport) {
    CODE_OBJECT *c = code(500, 500, 560, 520);
    // One text with its surroundings. then is a plain function pointer, so the lambda below cannot
    // capture anything and is given the window as its argument. It is null where running the text
    // is the whole case.
    struct STOP {
        const char *what;   // what the text did before
        const char *text;   // a section of the code object
        void (*then)(DWIN *);   // what the user does next, or nothing
        const char *report;
    } stops[] = {
        {"a data line near the int limit: two thousand million empty lines, padded and drawn",
         "set_data(me, 2147483647, 'x')\n", nullptr,
         "data line 2147483647 is past line 65535, the last a code object keeps, so nothing is set\n"},
        {"a custom option of 100000 characters: opening the Custom menu stopped with \"invalid block dimensions\"",
         "ds_t = 'x'\nfor ds_i = 0 while ds_i < 17 step ds_i += 1 do\nds_t = ds_t + ds_t\ndone\n"
         "add_custom_menu_option(ds_t)\n",
         [](DWIN *w) {
             // Opens the Custom menu as a user would, since the option's length matters when the
             // menu is laid out and drawn and not when it is added. The script doubles one
             // character 17 times, which gives 131072, far above the limit of 255, so the option
             // should not be in the menu at all.
             MENU *m = new MENU("menu", static_cast<FAST_NEXT_MENU *>(w->build_custom_menu()), 300, 200, 1);
             m->draw();
             delete m;
         },
         "custom menu option 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...' has 131072 characters, more than 255, so it is "
         "ignored\n"},
    };
    for (const STOP &s : stops) {
        SCOPED_TRACE(s.what);
        // Stored in the parent, so the child finds it already in place. What the child changes
        // afterwards is lost with it and does not affect the next case.
        section(c, "probe", s.text);
        // Reports go to stderr because that is the stream the matcher reads. _Exit() skips
        // destructors and does not flush, so the stream is flushed first. The child exits with 0
        // if the next script ran and the run stack is empty, and with 2 otherwise; a crash or any
        // other exit fails the test as well.
        EXPECT_EXIT(
            {
                err_log = stderr;
                c->execute_section("probe");
                if (s.then)
                    s.then(w);
                QEL::execute_section("next_ran = 1");
                fflush(stderr);
                std::_Exit(value("next_ran") == 1 && CODE_OBJECT::exec_param_stk_ptr == 0 ? 0 : 2);
            },
            ::testing::ExitedWithCode(0), ::testing::HasSubstr(s.report));
    }
}

}   // namespace
