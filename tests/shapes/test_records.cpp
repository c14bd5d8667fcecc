// The "line", "rectangle" and "polygon" records: round trips in both
// forms, the two line forms by document version, and damaged records that
// must fail the whole read.
#include "shape_support.h"

namespace {

// These three are complete nested records with their brackets balanced, so they can be dropped
// unchanged into any hand-written shape record below; the polygon one also serves as the wrong
// property inside a rectangle.
const char *kLineProperty = "[line_property 0 0 0 [line_end 0 ] [line_end 0 ] ]";
const char *kRectangleProperty = "[rectangle_property 0 0 0 ]";
const char *kPolygonProperty = "[polygon_property 0 0 0 ]";

std::string line_record(const std::string &values, bool ids) {
    std::string s = "[line " + values + " " + kLineProperty;
    if (ids) s += " [glue_point_id 5 ] [glue_point_id 9 ]";
    return s + " ]";
}

// Holds one property per kind of shape, styled before each test. The objects are built from
// pointers to these members, which live as long as the test does. The colours 7, 11 and 4 all
// differ, so a property that came back on the wrong shape would show up in the colour checks.
class Records : public ShapeTest {
  protected:
    void SetUp() override {
        ShapeTest::SetUp();
        lp.set_colour(7);
        lp.set_line_thickness(3);
        rp.set_colour(11);
        rp.make_filled(1);
        pp.set_colour(4);
    }
    LINE_PROPERTY lp;
    RECTANGLE_PROPERTY rp;
    POLYGON_PROPERTY pp;
};

}  // namespace

TEST_F(Records, EachKindComesBackWithAllItsValuesInBothForms) {
    // Each form gets freshly built objects, and the list read back is deleted before the next form
    // starts, so nothing carries over from one form to the other.
    for (DATA_FILE_TYPE form : {DATA_FILE_EXPORT, DATA_FILE_NATIVE}) {
        LINE_OBJECT l(LINE_OBJECT::LINE_OBJECT_GUARD, &ddev, 90.5f, 2.25f, -3.125f, 4.f, &lp, nullptr);
        l.set_p1_glued_to(GLUE_POINT_ID(5));
        // Unlike 5, 16000 does not fit in one byte, so the two ends together cover a small and a
        // larger id.
        l.set_p2_glued_to(GLUE_POINT_ID(16000));
        // The x values are given right to left, 30 then 3. The checks below expect 3 and 30,
        // because a rectangle orders its corners, while the line above must keep its ends as
        // given.
        RECTANGLE_OBJECT r(RECTANGLE_OBJECT::RECTANGLE_OBJECT_GUARD, &ddev, 30.f, 2.f, 3.f, 40.5f, &rp, nullptr);
        POLYGON_OBJECT p(POLYGON_OBJECT::POLYGON_OBJECT_GUARD, &ddev, 7, 10.f, 12.f, 20.f, 10.f, &pp, nullptr);
        std::string first = save_objects({&l, &r, &p}, form);
        ASSERT_FALSE(first.empty());
        OBJECT_LIST *back = read_objects(first);
        // A hard stop, as is the length check after it: the lines that follow index the list and
        // use what they find. The objects are expected in the order they were saved.
        ASSERT_NE(back, nullptr) << "form " << form;
        ASSERT_EQ(back->get_len(), 3);
        LINE_OBJECT *bl = get_line_object(back->get(0));
        EXPECT_FLOAT_EQ(bl->get_sx1(), 90.5f);  // right to left stays so
        EXPECT_FLOAT_EQ(bl->get_sy1(), 2.25f);
        EXPECT_FLOAT_EQ(bl->get_sx2(), -3.125f);
        EXPECT_FLOAT_EQ(bl->get_sy2(), 4.f);
        EXPECT_EQ(bl->get_p1_glued_to().as_int(), 5);
        EXPECT_EQ(bl->get_p2_glued_to().as_int(), 16000);
        EXPECT_EQ(bl->get_colour(), 7);
        EXPECT_EQ(bl->get_property()->get_line_thickness(), 3);
        RECTANGLE_OBJECT *br = get_rectangle_object(back->get(1));
        EXPECT_FLOAT_EQ(br->get_sx1(), 3.f);
        EXPECT_FLOAT_EQ(br->get_sy1(), 2.f);
        EXPECT_FLOAT_EQ(br->get_sx2(), 30.f);
        EXPECT_FLOAT_EQ(br->get_sy2(), 40.5f);
        EXPECT_EQ(br->get_colour(), 11);
        EXPECT_TRUE(br->get_property()->is_filled());
        POLYGON_OBJECT *bp = get_polygon_object(back->get(2));
        EXPECT_EQ(bp->get_num_sides(), 7);
        EXPECT_FLOAT_EQ(bp->get_scx(), 10.f);
        EXPECT_FLOAT_EQ(bp->get_scy(), 12.f);
        // The vertex gets a tolerance of 1e-4, wider than EXPECT_FLOAT_EQ, whose four units in the
        // last place come to about 8e-6 at 20. The centre is held to the tighter test.
        EXPECT_NEAR(bp->get_svx(), 20.f, 1e-4);
        EXPECT_NEAR(bp->get_svy(), 10.f, 1e-4);
        EXPECT_EQ(bp->get_colour(), 4);
        // These pointers still belong to the list that was read, so the second save has to come
        // before the delete. Comparing the bytes also catches a change in a saved value that none
        // of the checks above look at.
        std::vector<GRAPHIC_OBJECT_CORE *> again;
        for (int i = 0; i < back->get_len(); i++) again.push_back(back->get(i));
        EXPECT_EQ(save_objects(again, form), first) << "a second save is byte-identical";
        delete back;
    }
}

TEST_F(Records, LineFormsFollowTheDocumentVersion) {
    struct Case {
        const char *version;
        bool ids;
        bool reads;
    } cases[] = {
        {"2.0", false, true}, {"2.1", false, true}, {"2.1", true, false},  // no glued ends before 2.2
        {"2.2", true, true},  {"2.4", true, true},  {"2.2", false, false}, {"2.4", false, false},
    };
    // Each case has its own log and its own document, and the checks do not stop the loop, so one
    // failing version still lets the others be tried.
    for (const Case &c : cases) {
        LogCapture log;
        OBJECT_LIST *l = read_objects(document(c.version, line_record("1 2 3 4", c.ids)));
        EXPECT_EQ(l != nullptr, c.reads) << c.version << (c.ids ? " with" : " without") << " ids";
        // Values are looked at only when the read was both expected and successful; a list
        // returned for a case that should be refused has already been reported above.
        if (l && c.reads) {
            LINE_OBJECT *o = get_line_object(l->get(0));
            EXPECT_FLOAT_EQ(o->get_sx2(), 3);
            // A record without ids must leave both ends at 0, while one with ids gives 5 for the
            // first end and 9 for the second, which would reveal swapped ends.
            EXPECT_EQ(o->get_p1_glued_to().as_int(), c.ids ? 5 : 0);
            EXPECT_EQ(o->get_p2_glued_to().as_int(), c.ids ? 9 : 0);
        }
        // For the refused cases this is null, and deleting null does nothing.
        delete l;
    }
}

TEST_F(Records, DamagedRecordsFailTheWholeRead) {
    // A sound record placed ahead of every damaged one. A null result then shows that the reader
    // gives up the whole document instead of returning the part it had already read.
    const std::string ok_rect = std::string("[rectangle 1 2 3 4 ") + kRectangleProperty + " ]";
    struct Case {
        const char *what;
        std::string record;
        // Optional text the log must contain. Cases that leave it out are still held to the null
        // result and to the place named in the report.
        const char *report = "";
    } cases[] = {
        {"a word for a coordinate", line_record("1 'abc' 3 4", true)},
        {"a value past the float range", line_record("1 2 1e39 4", true), "not a finite number"},
        {"a negative value past the float range", std::string("[rectangle 1 2 3 -1e39 ") + kRectangleProperty + " ]", "not a finite number"},
        {"not a number", line_record("1 2 nan 4", true)},
        {"a coordinate missing", std::string("[rectangle 1 2 3 ") + kRectangleProperty + " ]"},
        {"the wrong property", std::string("[rectangle 1 2 3 4 ") + kPolygonProperty + " ]"},
        {"polygon of no sides", std::string("[polygon 1 2 3 4 0 ") + kPolygonProperty + " ]", "side count"},
        {"polygon of two sides", std::string("[polygon 1 2 3 4 2 ") + kPolygonProperty + " ]", "side count"},
        {"polygon of 256 sides", std::string("[polygon 1 2 3 4 256 ") + kPolygonProperty + " ]", "side count"},
        {"polygon of -1 sides", std::string("[polygon 1 2 3 4 -1 ") + kPolygonProperty + " ]", "side count"},
        {"polygon of 2^31 sides", std::string("[polygon 1 2 3 4 2147483648 ") + kPolygonProperty + " ]"},
        {"polygon centre past the float range", std::string("[polygon 1e39 2 3 4 5 ") + kPolygonProperty + " ]", "not a finite number"},
        {"a glue point's parameter past the float range",
         std::string("[rectangle 1 2 3 4 ") + kRectangleProperty +
             " [glue_point_list [glue 1e39 0.5 [glue_point_id 1 ] [glue_property 0 0 0 ] ] ] ]",
         "not a finite number"},
        {"a rectangle's glue point with one parameter",
         std::string("[rectangle 1 2 3 4 ") + kRectangleProperty +
             " [glue_point_list [glue 0.5 [glue_point_id 1 ] [glue_property 0 0 0 ] ] ] ]",
         "fewer than the 2 parameters"},
        {"a polygon's glue point with one parameter",
         std::string("[polygon 1 2 3 4 5 ") + kPolygonProperty +
             " [glue_point_list [glue 0.5 [glue_point_id 1 ] [glue_property 0 0 0 ] ] ] ]",
         "fewer than the 2 parameters"},
        {"a value left over", std::string("[rectangle 1 2 3 4 5 ") + kRectangleProperty + " ]"},
        {"an arc's span past a turn",
         "[arc 20 10 40 30 7 [arc_property 9 2 0 [line_end 0 ] [line_end 0 ] ] [glue_point_id 3 ] [glue_point_id 0 ] ]",
         "'arc' span 7 is not within one turn"},
        {"a group of four values", std::string("[group 1 2 3 [group_property 15 1 0 [line_end 0 ] [line_end 0 ] ] ]"),
         "'group' has 4 parameters, at least 7 wanted"},
    };
    for (const Case &c : cases) {
        LogCapture log;
        OBJECT_LIST *l = read_objects(document("2.4", ok_rect + "\n" + c.record));
        EXPECT_EQ(l, nullptr) << c.what;
        EXPECT_NE(log.text().find(c.report), std::string::npos) << c.what << ": " << log.text();
        // The read's report names the file and the line of the damage.
        EXPECT_NE(log.text().find(" at line 3 of file test\n"), std::string::npos) << c.what << ": " << log.text();
        delete l;
    }
    // The same document without the damage reads.
    OBJECT_LIST *l = read_objects(document("2.4", ok_rect + "\n" + std::string("[polygon 1 2 3 4 255 ") +
                                                      kPolygonProperty + " ]"));
    // 255 sides must be accepted while 256 is refused above, which pins the upper limit exactly.
    // Both records must be present, the rectangle and the polygon.
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->get_len(), 2);
    delete l;
}

TEST_F(Records, ObjectsScaledAtTheLargestZoomStayFinite) {
    DDEV big;
    big.scale = 64;
    // 3e38 times the scale of 64 is about 1.9e40, past the largest float of about 3.4e38, so a
    // plain float product would be infinite. The pixel coordinates must instead stop at 2^30 with
    // their sign kept.
    LINE_OBJECT l(LINE_OBJECT::LINE_OBJECT_GUARD, &big, 3e38f, -3e38f, 0.f, 1.f, &lp, nullptr);
    EXPECT_EQ(l.get_x1(), 1 << 30);
    EXPECT_EQ(l.get_y1(), -(1 << 30));
    // -1 is the answer for nothing within reach, so this accepts a miss or any real distance and
    // rules out only a value below that.
    EXPECT_GE(l.distance_to_object(0, 0, 8), -1);
    l.draw_object(3);  // clipped, within the screen
    // The vertex lies 2e30 from the centre, and the square of that, 4e60, does not fit in a float
    // either, so the radius is put to the test as well as the scaling. The drawing calls have no
    // expected pixels; they only have to return.
    POLYGON_OBJECT p(POLYGON_OBJECT::POLYGON_OBJECT_GUARD, &big, 5, 1e30f, 1e30f, -1e30f, 1e30f, &pp, nullptr);
    p.draw_object(3);
    p.draw_fill_object(3);
    p.draw_dither_object(3);
    EXPECT_GE(p.distance_to_object(0, 0, 8), -1);
}
