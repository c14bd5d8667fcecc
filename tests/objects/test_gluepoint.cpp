// Free glue points: made by the tool, moved, saved and read back, and
// joining a drag once.
#include <gtest/gtest.h>

#include <memory>

#include "objects/glue_edit_object.h"
#include "objects/glue_point_list.h"
#include "objects/gluepoint_object.h"
#include "objects/property.h"
#include "record_util.h"

namespace {

// Every test gets a new fixture with an empty glue id registry, so ids handed out in one test
// cannot influence the comparisons made in the next.
struct FreeGluePoint : ::testing::Test {
    void SetUp() override {
        install_property_loaders();
        install_glue_loaders();
        // The pointer is static and outlives the fixture, so it is filled only when still null.
        // All tests share this one object; a test that changed it would alter what later tests
        // expect of it.
        if (!DEFAULT_PROPERTY::default_property)
            DEFAULT_PROPERTY::default_property = DEFAULT_PROPERTY::init_default_property();
        GLUE_POINT_ID::reset_registry();
    }
    // In this frame objects end up at the very numbers given to the tool: a click at 30, 40 gives
    // x1 30 and y1 40.
    DDEV frame{1, 0, 0, nullptr};
};

TEST_F(FreeGluePoint, TheToolMakesOneWithTheDefaultGlueProperty) {
    // The last argument, 5, is the colour that the finished object has to show below.
    GLUEPOINT_EDIT_OBJECT_NEW_OBJ tool(gluepoint_edit_object_guard, &frame, 0, 0, 5);
    EXPECT_EQ(tool.get_edit_object_type(), 71);
    std::unique_ptr<GRAPHIC_OBJECT_CORE> o(tool.fix_object(30, 40, &frame));
    ASSERT_NE(o, nullptr);
    GLUEPOINT_OBJECT *gp = get_gluepoint_object(o.get());
    EXPECT_EQ(gp->get_id(), -1);
    EXPECT_EQ(gp->get_type(), GRAPHIC_OBJECT_GLUEPOINT);
    EXPECT_EQ(gp->get_colour(), 5);
    EXPECT_EQ(gp->get_property()->get_type(), GLUE_PROPERTY_TYPE);
    EXPECT_EQ(gp->get_x1(), 30);
    EXPECT_EQ(gp->get_y1(), 40);
    EXPECT_TRUE(gp->get_own_glue_point()->get_glue_point_id().valid());
    gp->reregister_object();  // as the window does with every fixed object
    // 27 is x1 less 3, read only once reregister_object has run.
    EXPECT_EQ(gp->get_bx1(), 27);
    EXPECT_FLOAT_EQ(gp->get_own_glue_point()->get_param1(), 30);
    // The first call handed its object to the caller, so a second one yields null and not a
    // duplicate.
    EXPECT_EQ(tool.fix_object(30, 40, &frame), nullptr);
    // The guard of another class makes the constructor end the process with status 1. EXPECT_EXIT
    // runs that in a child process, so the test itself goes on.
    EXPECT_EXIT(GLUEPOINT_EDIT_OBJECT_NEW_OBJ(glue_edit_object_guard, &frame, 0, 0, 5), ::testing::ExitedWithCode(1),
                "invalid call to glue point edit object contructor");
}

TEST_F(FreeGluePoint, MovingKeepsTheIdAndTakesTheDefaultProperty) {
    CATAGORY_LIST cats;
    cats.append("ignored", nullptr, 0);
    // This property differs from the default in colour and in having a list entry, so the checks
    // after the move can tell which of the two was used.
    GLUE_PROPERTY own;
    own.set_colour(9);
    own.set_line_thickness(1);
    own.change_catagory_list(&cats);
    GLUEPOINT_OBJECT old(gluepoint_object_guard, &frame, 10, 10, 42, &own, 1, 0);
    // The glue object has a colour apart from its owner's. With 9, 11 and the default 15 in play,
    // each colour found later points to one source.
    old.get_own_glue_point()->get_property()->set_colour(11);
    std::unique_ptr<EDIT_OBJECT> e(old.make_edit_obj(10, 10));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->get_edit_object_type(), 70);
    e->adjust(25, 35);
    std::unique_ptr<GRAPHIC_OBJECT_CORE> moved(e->fix_object(25, 35, &frame));
    ASSERT_NE(moved, nullptr);
    GLUEPOINT_OBJECT *n = get_gluepoint_object(moved.get());
    EXPECT_EQ(n->get_id(), 42);
    EXPECT_EQ(n->get_x1(), 25);
    EXPECT_EQ(n->get_y1(), 35);
    EXPECT_EQ(n->get_colour(), 15) << "from the default property";
    EXPECT_EQ(n->get_property()->get_catagory_list()->get_len(), 0);
    EXPECT_EQ(n->get_own_glue_point()->get_colour(), 11) << "the glue object keeps its property";
    // The object id 42 survives the move, but the glue point gets a new id, because the old object
    // still exists beside the moved one.
    EXPECT_NE(n->get_own_glue_point()->get_glue_point_id(), old.get_own_glue_point()->get_glue_point_id());
    EXPECT_EQ(e->fix_object(25, 35, &frame), nullptr);
}

TEST_F(FreeGluePoint, SavedAndReadBackInBothForms) {
    GLUEPOINT_OBJECT gp(gluepoint_object_guard, &frame, 12, 34, -1, DEFAULT_PROPERTY::default_property, 1, 0);
    gp.reregister_object();
    // Checking the parameters before saving shows that a difference after reading comes from the
    // record.
    EXPECT_FLOAT_EQ(gp.get_own_glue_point()->get_param1(), 12);
    EXPECT_FLOAT_EQ(gp.get_own_glue_point()->get_param2(), 34);
    for (DATA_FILE_TYPE form : {DATA_FILE_EXPORT, DATA_FILE_NATIVE}) {
        std::unique_ptr<GRAPHIC_OBJECT_CORE> back(static_cast<GRAPHIC_OBJECT_CORE *>(
            record_util::round_trip(form, [&](WRITE_OBJECT_LIST *w) { gp.save_object(w); })));
        ASSERT_NE(back, nullptr);
        GLUEPOINT_OBJECT *b = get_gluepoint_object(back.get());
        GLUE_OBJECT *g = b->get_own_glue_point();
        // The saved object is still alive, so the one read back needs a glue id of its own.
        EXPECT_NE(g->get_glue_point_id(), gp.get_own_glue_point()->get_glue_point_id());
        EXPECT_FLOAT_EQ(g->get_param1(), 12);
        EXPECT_FLOAT_EQ(g->get_param2(), 34);
        // It stands where it stood.
        EXPECT_EQ(b->get_x1(), 12);
        EXPECT_EQ(b->get_y1(), 34);
    }
    // One the tool made in its colour, away from the default one: read back
    // in the same place and the same colour.
    GLUEPOINT_EDIT_OBJECT_NEW_OBJ tool(gluepoint_edit_object_guard, &frame, 0, 0, 5);
    std::unique_ptr<GRAPHIC_OBJECT_CORE> made(tool.fix_object(70, 25, &frame));
    made->reregister_object();
    // Were the default colour also 5, the colour checks below would pass even if the record lost
    // its colour.
    ASSERT_NE(DEFAULT_PROPERTY::default_property->get_colour(), 5);
    for (DATA_FILE_TYPE form : {DATA_FILE_EXPORT, DATA_FILE_NATIVE}) {
        std::unique_ptr<GRAPHIC_OBJECT_CORE> back(static_cast<GRAPHIC_OBJECT_CORE *>(
            record_util::round_trip(form, [&](WRITE_OBJECT_LIST *w) { made->save_object(w); })));
        ASSERT_NE(back, nullptr);
        GLUEPOINT_OBJECT *b = get_gluepoint_object(back.get());
        EXPECT_EQ(b->get_x1(), 70);
        EXPECT_EQ(b->get_y1(), 25);
        EXPECT_EQ(b->get_colour(), 5);
        EXPECT_EQ(b->get_own_glue_point()->get_colour(), 5);
    }
    // The flag starts true, so the first refused record has to clear it.
    bool ok = true;
    EXPECT_EQ(record_util::read_record("[glue_point ]", &ok), nullptr);
    EXPECT_FALSE(ok);
    EXPECT_EQ(record_util::read_record("[glue_point [line_end 0 ]]", &ok), nullptr);
    EXPECT_FALSE(ok);
}

TEST_F(FreeGluePoint, JoinsADragOnceAndPrintsNothingInAGroup) {
    GLUEPOINT_OBJECT gp(gluepoint_object_guard, &frame, 50, 50, 3, DEFAULT_PROPERTY::default_property, 1, 0);
    EDIT_OBJECT_LIST top(nullptr);
    EDIT_OBJECT_CONTEXT ctx(nullptr, &top);
    gp.build_object_list(&ctx, 50, 50);
    // The same call is repeated on purpose: the list must still hold one entry afterwards.
    gp.build_object_list(&ctx, 50, 50);
    ASSERT_EQ(top.get_len(), 1);
    EXPECT_EQ(top.get(0)->get_edit_object_type(), 70);
    gp.not_used();
    EXPECT_FALSE(gp.get_used());
    gp.pdraw_group_relative_object(nullptr, 1, 1, 1);  // nothing, no stop
    // A clone lives beside its source, so it must not share the glue id.
    std::unique_ptr<GRAPHIC_OBJECT_CORE> c(gp.clone_object());
    EXPECT_NE(get_gluepoint_object(c.get())->get_own_glue_point()->get_glue_point_id(),
              gp.get_own_glue_point()->get_glue_point_id());
}

}  // namespace
