// Glue edit objects: where a glue point goes for each way its host
// changes, the glue objects fixed from them and their dependents.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <vector>

#include "doc_util.h"
#include "objects/glue_edit_object.h"
#include "objects/glue_point_list.h"
#include "objects/property.h"
#include "raster/test_screen_util.h"
#include "test_kinds.h"

namespace {

DDEV frame0{1, 0, 0, nullptr};

// A dependent that records where it is adjusted and fixes one object.
class DEPENDENT : public EDIT_OBJECT {
  public:
    explicit DEPENDENT(GRAPHIC_OBJECT_CORE *result) : EDIT_OBJECT(&frame0, new LINE_PROPERTY()), to_fix(result) {}
    void *get_derived_object() override { return this; }
    int get_edit_object_type() override { return line_edit_object_samb_edit_object_type; }
    void draw_alpha_object(int, int) override {}
    void reset_object(int x, int y) override { reset_at = POINT{x, y}; }
    GRAPHIC_OBJECT_CORE *fix_object(int x, int y, DDEV *) override {
        fixed_at = POINT{x, y};
        GRAPHIC_OBJECT_CORE *o = to_fix;
        to_fix = nullptr;
        return o;
    }
    GRAPHIC_OBJECT_CORE *to_fix;
    POINT fixed_at{-1, -1}, reset_at{-1, -1};
};

struct GlueEdit : ::testing::Test {
    void SetUp() override {
        install_property_loaders();
        install_glue_loaders();
        if (!DEFAULT_PROPERTY::default_property)
            DEFAULT_PROPERTY::default_property = DEFAULT_PROPERTY::init_default_property();
        GLUE_POINT_ID::reset_registry();
        prop.set_colour(5);
        prop.set_line_thickness(1);
    }
    GLUE_PROPERTY prop;
    std::unique_ptr<GLUE_OBJECT> glue(int x, int y, float p1, float p2 = NAN, DDEV *d = &frame0) {
        std::unique_ptr<GLUE_OBJECT> g(new GLUE_OBJECT(glue_object_guard, d, x, y, -1, &prop, 1, 0));
        g->set_param1(p1);
        if (!std::isnan(p2)) g->set_param2(p2);
        return g;
    }
    static std::unique_ptr<GLUE_OBJECT> fixed(GLUE_EDIT_OBJECT &e, int x, int y, DDEV *d = &frame0) {
        return std::unique_ptr<GLUE_OBJECT>(static_cast<GLUE_OBJECT *>(e.fix_object(x, y, d)));
    }
};

TEST_F(GlueEdit, MoveKeepsTheOffsetAndTheParameters) {
    auto g = glue(110, 90, 0.3f, 0.6f);
    GLUE_EDIT_OBJECT_MCSR e(glue_edit_object_guard, g.get(), 100, 100);
    EXPECT_EQ(e.get_edit_object_type(), 52);
    EXPECT_EQ(e.get_original_glue_object(), g.get());
    auto n = fixed(e, 200, 200);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->get_x1(), 210);
    EXPECT_EQ(n->get_y1(), 190);
    EXPECT_FLOAT_EQ(n->get_param1(), 0.3f);
    EXPECT_FLOAT_EQ(n->get_param2(), 0.6f);
    EXPECT_EQ(n->get_colour(), 5);
    EXPECT_NE(n->get_glue_point_id(), g->get_glue_point_id());
    // The fixed object gets the origin of the frame it is fixed in.
    DDEV shifted{1, 7, -3, nullptr};
    GLUE_EDIT_OBJECT_MCSR e2(glue_edit_object_guard, g.get(), 100, 100);
    auto m = fixed(e2, 200, 200, &shifted);
    EXPECT_EQ(m->get_x1(), 217);
    EXPECT_EQ(m->get_y1(), 187);
    EXPECT_EQ(m->get_ddev(), &shifted);
}

TEST_F(GlueEdit, SlideStaysAndKeepsOnlyValidParameters) {
    DDEV d{1, 10, 20, nullptr};
    auto g = glue(50, 60, 0.5f, NAN, &d);
    GLUE_EDIT_OBJECT_SCSR e(glue_edit_object_guard, g.get(), 0, 0);
    for (auto p : {POINT{0, 0}, POINT{300, -40}}) {
        POINT q = e.calc_position(p.x, p.y);
        EXPECT_EQ(q.x, 40);
        EXPECT_EQ(q.y, 40);
    }
    auto n = fixed(e, 1, 1, &d);
    EXPECT_EQ(n->get_x1(), 50);
    EXPECT_TRUE(n->is_param1_valid());
    EXPECT_FALSE(n->is_param2_valid());
}

TEST_F(GlueEdit, PositionsOfTheReshapingKinds) {
    // Circle about (50, 50): r = 100 for the pointer at (50, 150).
    auto c = glue(0, 0, 0.6f, 0.8f);
    GLUE_EDIT_OBJECT_CRCSR cr(glue_edit_object_guard, c.get(), 50, 50, 0, 0);
    POINT q = cr.calc_position(50, 150);
    EXPECT_EQ(q.x, 110);
    EXPECT_EQ(q.y, 130);
    // Rectangle corner A = (100, 100) moving, B = (0, 0) fixed.
    auto r = glue(0, 0, 0.25f, 0.5f);
    GLUE_EDIT_OBJECT_RRCSR rr(glue_edit_object_guard, r.get(), 100, 100, 0, 0, 100, 100);
    q = rr.calc_position(200, 100);
    EXPECT_EQ(q.x, 50);
    EXPECT_EQ(q.y, 50);
    auto n = fixed(rr, 200, 100);
    EXPECT_FLOAT_EQ(n->get_param1(), 0.25f);
    EXPECT_FLOAT_EQ(n->get_param2(), 0.5f);
    // Dragged past B: the parameter is measured from the other side.
    GLUE_EDIT_OBJECT_RRCSR past(glue_edit_object_guard, r.get(), 100, 100, 0, 0, 100, 100);
    auto m = fixed(past, -100, 100);
    EXPECT_FLOAT_EQ(m->get_param1(), 0.75f);
    EXPECT_EQ(m->get_x1(), -100 + (int)std::trunc(0.75 * 100));
    GLUE_EDIT_OBJECT_ERCSR er(glue_edit_object_guard, r.get(), 100, 100, 0, 0, 100, 100);
    EXPECT_EQ(er.get_edit_object_type(), 68);
    EXPECT_EQ(er.calc_position(200, 100).x, 50);
    // Along x only: y stays at A.y + trunc(p2' * (B.y - A.y)) = 100 - 50.
    GLUE_EDIT_OBJECT_RRCSRx rx(glue_edit_object_guard, r.get(), 100, 100, 0, 0, 100, 100);
    q = rx.calc_position(200, 999);
    EXPECT_EQ(q.x, 50);
    EXPECT_EQ(q.y, 50);
    GLUE_EDIT_OBJECT_RRCSRy ry(glue_edit_object_guard, r.get(), 100, 100, 0, 0, 100, 100);
    q = ry.calc_position(999, 300);
    EXPECT_EQ(q.x, 100 + (int)std::trunc(0.75 * -100));
    EXPECT_EQ(q.y, 300 + (int)std::trunc(0.5 * -300));
    // Line whose end B moves (A stays) and whose end A moves (B stays).
    int ax = 0, ay = 0, bx = 100, by = 0;
    auto l = glue(0, 0, 0.25f);
    GLUE_EDIT_OBJECT_LRCSRA la(glue_edit_object_guard, l.get(), ax, ay, bx, by, 100, 0);
    q = la.calc_position(100, 40);
    EXPECT_EQ(q.x, 25);
    EXPECT_EQ(q.y, 10);
    ax = 20;  // the host's end moved: followed through the reference
    EXPECT_EQ(la.calc_position(100, 40).x, 20 + (int)std::lround(0.25 * 80));
    GLUE_EDIT_OBJECT_LRCSRB lb(glue_edit_object_guard, l.get(), 0, 0, bx, by, 0, 0);
    q = lb.calc_position(0, 40);
    EXPECT_EQ(q.x, 25);
    EXPECT_EQ(q.y, 31) << "40 + round(-10): rounding adds 0.5 and cuts toward zero";
}

// A glue point far out is saturated at the end of the int range where it
// is scaled; dragging its host a few pixels keeps it there instead of
// wrapping it round to the other end, and draws nothing on the screen.
TEST_F(GlueEdit, PositionsAtTheEndsOfTheIntRangeStayThere) {
    memory_screen(32, 32);
    auto far = glue(INT_MAX, INT_MIN, 0.5f, 0.5f);
    GLUE_EDIT_OBJECT_MCSR move(glue_edit_object_guard, far.get(), 10, 10);
    GLUE_EDIT_OBJECT_LRCSR slide(glue_edit_object_guard, far.get(), 10, 10);
    for (GLUE_EDIT_OBJECT *e : {(GLUE_EDIT_OBJECT *)&move, (GLUE_EDIT_OBJECT *)&slide}) {
        POINT q = e->calc_position(20, 0);
        EXPECT_EQ(q.x, INT_MAX);
        EXPECT_EQ(q.y, INT_MIN);
        e->draw_alpha_object(20, 0);
    }
    // A circle whose centre lies at the far end.
    GLUE_EDIT_OBJECT_CRCSR round(glue_edit_object_guard, far.get(), INT_MAX, INT_MAX, 0, 0);
    EXPECT_EQ(round.calc_position(INT_MAX, INT_MIN).x, INT_MAX);
    round.draw_alpha_object(INT_MAX, INT_MIN);
    EXPECT_TRUE(pixels_not(0).empty());
    // A rectangle from one end of the range to the other, its corner A
    // dragged 15 left and 10 down: the glue point halfway across comes
    // into view at (-1, 4), its mark at the screen's left edge.
    GLUE_EDIT_OBJECT_RRCSR box(glue_edit_object_guard, far.get(), INT_MIN, INT_MIN, INT_MAX, INT_MAX, 10, 10);
    POINT q = box.calc_position(-5, 20);
    EXPECT_EQ(q.x, INT_MIN + (int)std::trunc(0.5 * ((double)INT_MAX - INT_MIN)));
    EXPECT_EQ(q.y, INT_MIN + 10 + (int)std::trunc(0.5 * ((double)INT_MAX - INT_MIN - 10)));
    EXPECT_EQ(q.x, -1);
    EXPECT_EQ(q.y, 4);
    box.draw_alpha_object(-5, 20);
    EXPECT_EQ(pixels_not(0), (std::set<std::pair<int, int>>{{0, 3}, {0, 4}, {0, 5}, {1, 4}}));
    auto n = fixed(move, 20, 0);
    EXPECT_EQ(n->get_x1(), INT_MAX);
    EXPECT_EQ(n->get_y1(), INT_MIN);
}

// A document's glue points and their copies can take every id: a glue
// object made then has none, and its drag works all the same.
TEST_F(GlueEdit, AGluePointWithoutAnIdIsDraggedAsItself) {
    std::vector<std::unique_ptr<GLUE_OBJECT>> all;
    while (GLUE_POINT_ID::ids_left() > 0) all.push_back(glue(1, 1, 0.5f));
    LogCapture log;
    auto late = glue(110, 90, 0.3f, 0.6f);
    EXPECT_FALSE(late->get_glue_point_id().valid());
    EXPECT_NE(log.text().find("could not allocate GLUE_POINT_ID"), std::string::npos);
    GLUE_EDIT_OBJECT_MCSR e(glue_edit_object_guard, late.get(), 100, 100);
    EXPECT_EQ(e.get_original_glue_object(), late.get());
    auto n = fixed(e, 200, 200);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->get_x1(), 210);
    EXPECT_EQ(n->get_y1(), 190);
    EXPECT_FALSE(n->get_glue_point_id().valid());
    all.clear();
    n.reset();
    late.reset();
    EXPECT_EQ(GLUE_POINT_ID::ids_left(), (int)GLUE_POINT_ID::max_id);
}

TEST_F(GlueEdit, BrokenLineSendsTheGluePointToTheLineThatCoversIt) {
    int ax = 0, ay = 0, bx = 100, by = 0;
    auto early = glue(25, 0, 0.25f), late = glue(75, 0, 0.75f);
    GLUE_EDIT_OBJECT_LRCSRC a(glue_edit_object_guard, early.get(), ax, ay, bx, by, 50, 0);
    POINT q = a.calc_position(50, 50);
    EXPECT_EQ(q.x, 25);
    EXPECT_EQ(q.y, 25);
    auto first = fixed(a, 50, 50);
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ(first->get_param1(), 0.5f);
    EXPECT_EQ(a.fix_object(50, 50, &frame0), nullptr);
    GLUE_EDIT_OBJECT_LRCSRC b(glue_edit_object_guard, late.get(), ax, ay, bx, by, 50, 0);
    EXPECT_EQ(b.fix_object(50, 50, &frame0), nullptr);
    auto second = fixed(b, 50, 50);
    ASSERT_NE(second, nullptr);
    EXPECT_FLOAT_EQ(second->get_param1(), 0.5f);
    EXPECT_EQ(second->get_x1(), 76) << "100 + round(-25)";
    EXPECT_EQ(second->get_y1(), 25);
    // The pointer on A, and all three points in one place.
    auto atA = glue(0, 0, 0.0f);
    GLUE_EDIT_OBJECT_LRCSRC onA(glue_edit_object_guard, atA.get(), ax, ay, bx, by, 0, 0);
    q = onA.calc_position(0, 0);
    EXPECT_EQ(q.x, 0);
    auto n = fixed(onA, 0, 0);
    ASSERT_NE(n, nullptr);
    EXPECT_FLOAT_EQ(n->get_param1(), 0);
    int z = 5;
    GLUE_EDIT_OBJECT_LRCSRC none(glue_edit_object_guard, atA.get(), z, z, z, z, 5, 5);
    q = none.calc_position(5, 5);
    EXPECT_EQ(q.x, 5);
}

TEST_F(GlueEdit, DependentsFollowQAndAreFixedAfterTheGluePoint) {
    DDEV d;
    std::unique_ptr<TEST_OBJECT> dep_result(new TEST_OBJECT(&d));
    auto g = glue(110, 90, 0.3f);
    GLUE_EDIT_OBJECT_MCSR e(glue_edit_object_guard, g.get(), 100, 100);
    DEPENDENT *dep = new DEPENDENT(dep_result.get());
    e.get_edit_object_list()->append(dep);
    e.adjust(200, 200);
    EXPECT_EQ(e.get_x(), 200);
    EXPECT_EQ(dep->get_x(), 210);
    EXPECT_EQ(dep->get_y(), 190);
    auto first = fixed(e, 200, 200);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(e.fix_object(200, 200, &frame0), dep_result.get()) << "never a second glue object";
    EXPECT_EQ(dep->fixed_at.x, 210);
    EXPECT_EQ(e.fix_object(200, 200, &frame0), nullptr);
    e.reset_object(7, 8);
    EXPECT_EQ(e.get_fix_cnt(), 0);
    EXPECT_EQ(dep->reset_at.x, 7);
    // A group's glue point makes no glue object of its own.
    std::unique_ptr<TEST_OBJECT> r2(new TEST_OBJECT(&d));
    struct BOX : DEPENDENT {
        using DEPENDENT::DEPENDENT;
        int get_x1(int x, int) override { return x; }
        int get_y1(int, int y) override { return y; }
        int get_x2(int, int) override { return 0; }
        int get_y2(int, int) override { return 0; }
    } box(nullptr);
    auto gg = glue(0, 0, 0.5f, 0.25f);
    GLUE_EDIT_OBJECT_GRCSR gr(glue_edit_object_guard, gg.get(), &box, 0, 0);
    POINT q = gr.calc_position(99, 39);
    EXPECT_EQ(q.x, 50);
    EXPECT_EQ(q.y, 10);
    gr.get_edit_object_list()->append(new DEPENDENT(r2.get()));
    EXPECT_EQ(gr.fix_object(99, 39, &frame0), nullptr);
    EXPECT_EQ(gr.fix_object(99, 39, &frame0), r2.get());
}

TEST_F(GlueEdit, RubberBandErasesItself) {
    auto g = glue(20, 20, 0.5f);
    GLUE_EDIT_OBJECT_MCSR e(glue_edit_object_guard, g.get(), 20, 20);
    memory_screen(40, 40, 3);
    auto before = snapshot();
    e.draw_alpha_object(10, 12);
    EXPECT_FALSE(pixels_not(3).empty());
    e.erase_alpha_object(10, 12);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EXIT(GLUE_EDIT_OBJECT_MCSR(glue_object_guard, g.get(), 0, 0), ::testing::ExitedWithCode(1),
                "invalid call to glue edit object contructor");
}

TEST_F(GlueEdit, AGluePointJoinsADragOnce) {
    auto g = glue(30, 30, 0.5f);
    EDIT_OBJECT_LIST top(nullptr);
    EDIT_OBJECT_CONTEXT ctx(nullptr, &top);
    g->build_object_list(&ctx, 25, 25);
    ASSERT_EQ(top.get_len(), 1);
    EXPECT_EQ(top.get(0)->get_edit_object_type(), glue_edit_object_mcsr_edit_object_type);
    EXPECT_TRUE(g->get_used());
    g->build_object_list(&ctx, 25, 25);
    EXPECT_EQ(top.get_len(), 1);
    g->not_used();
    EXPECT_FALSE(g->get_used());
    std::unique_ptr<EDIT_OBJECT> m(g->make_edit_obj(1, 2));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->get_edit_object_type(), 52);
}

}  // namespace
