// Glue points: ids of glue objects, their record in both forms with the id
// translation, hit tests, placement, transforms, marks, glue point lists
// and copies of glued objects.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "objects/glue_object.h"
#include "objects/glue_point_list.h"
#include "objects/object_list.h"
#include "objects/property.h"
#include "raster/test_screen_util.h"
#include "raster/glue_mark.h"
#include "record_util.h"
#include "test_kinds.h"

namespace {

// The tests put glue objects on two small kinds of host: HOST owns glue points along its segment,
// GLUED_END keeps just the id of one. Saving writes ids as they are, and reading gives the glue
// objects fresh ids and notes which old id became which new one. fix_loaded_glue_point_id then
// carries the stored ids across, as xlat_cloned_glue_point does for copies. The id registry and
// the translation table are shared by the whole program, so the fixture resets the registry before
// a test, and tests that translate ids after a read clear the table first.
DDEV unit_frame{1, 0, 0, nullptr};

// A host placing its glue points on the segment (x1, y1)-(x2, y2), saved
// as a "rectangle" record with its glue point list.
class HOST : public TEST_OBJECT {
  public:
    HOST(DDEV *d, float a, float b, float c, float e) : TEST_OBJECT(d, nullptr, a, b, c, e) {}
    HOST(HOST *s) : TEST_OBJECT(s) {}
    // Sets the unscaled position from the glue object's parameter; the pixel position follows when
    // scale_object is called afterwards, as load does.
    void refix_object_from(GLUE_OBJECT *g) override { g->fix_to_line(x1, y1, x2, y2); }
    GRAPHIC_OBJECT_CORE *clone_object() override { return new HOST(this); }
    void save_object(WRITE_OBJECT_LIST *w) override {
        w->write_func_start("rectangle");
        w->write(x1);
        w->write(y1);
        w->write(x2);
        w->write(y2);
        // The list goes last because load takes parameters from the end and tries for the list
        // before the four numbers.
        save_glue_points(w);
        w->write_func_end(0);
    }
    // Reads a record back by popping its parameters from last to first. The host takes over the
    // glue objects, while the list that carried them is deleted here on both the good and the
    // failing path.
    static void *load(READ_OBJECT_LIST *r) {
        GLUE_POINT_LIST *l = GLUE_POINT_LIST::optional_param(r);
        // The declarators are evaluated from left to right, so the pops come in the order e, c, b,
        // a. Popping inside the constructor call would leave that order unspecified.
        double e = r->pop_param_float(), c = r->pop_param_float(), b = r->pop_param_float(), a = r->pop_param_float();
        if (r->param_error()) {
            delete l;
            return nullptr;
        }
        // Documents read without a device context, as in these tests, fall back to unit_frame, so
        // the host has a frame to scale in.
        HOST *h = new HOST(r->get_ddev() ? r->get_ddev() : &unit_frame, (float)a, (float)b, (float)c, (float)e);
        if (l) {
            int n = l->get_len();
            for (int i = 0; i < n; i++) {
                // The glue object leaves the list before the list is deleted below, since the host
                // goes on using it.
                GLUE_OBJECT *g = l->extract(i);
                h->refix_object_from(g);
                // Scaling has to follow the placement: parameter 0.2 on a segment from 0 to 100 is
                // first placed at 20 and then turned into pixel 20.
                g->scale_object();
                h->append_glue_point(g);
            }
        }
        delete l;
        return h;
    }
};

// An end glued to a glue point, saved as "circle" with the stored id.
class GLUED_END : public TEST_OBJECT {
  public:
    explicit GLUED_END(GLUE_POINT_ID id) : TEST_OBJECT(&unit_frame), glued(id) {}
    GLUED_END(GLUED_END *s) : TEST_OBJECT(s), glued(s->glued) {}
    GLUE_POINT_ID glued;
    GRAPHIC_OBJECT_CORE *clone_object() override { return new GLUED_END(this); }
    // Must run after the whole document is read, because the glue object may come later and a
    // second use of its id is not known until then. An id with no usable translation becomes 0,
    // which means unglued.
    void fix_loaded_glue_point_id() override { glued.xlat_id(); }
    void xlat_cloned_glue_point() override { glued.xlat_id(); }
    void save_object(WRITE_OBJECT_LIST *w) override {
        w->write_func_start("circle");
        w->write(glued.as_int());
        w->write_func_end(1);
    }
    static void *load(READ_OBJECT_LIST *r) {
        // The value is still the id from the document. It refers to the right glue object in this
        // process only after fix_loaded_glue_point_id.
        long v = r->pop_param_long();
        return r->param_error() ? nullptr : new GLUED_END(GLUE_POINT_ID((int)v));
    }
};

// Registers the record loaders and starts every test with an empty id registry, so the first glue
// object made in a test gets id 1.
struct Glue : ::testing::Test {
    void SetUp() override {
        install_property_loaders();
        install_glue_loaders();
        install_record_loader("rectangle", nullptr, HOST::load);
        install_record_loader("circle", nullptr, GLUED_END::load);
        // The default property is a static pointer that outlives a test, so it is built once and
        // then shared.
        if (!DEFAULT_PROPERTY::default_property)
            DEFAULT_PROPERTY::default_property = DEFAULT_PROPERTY::init_default_property();
        GLUE_POINT_ID::reset_registry();
        prop.set_colour(5);
        prop.set_line_thickness(1);
    }
    GLUE_PROPERTY prop;
    // Makes a one-dimensional glue object at pixel (x, y) that takes the next free id. The caller
    // owns it until it is handed to a host or a smart pointer.
    GLUE_OBJECT *glue(float p1, int x = 0, int y = 0) {
        GLUE_OBJECT *g = new GLUE_OBJECT(glue_object_guard, &unit_frame, x, y, -1, &prop, 1, 0);
        g->set_param1(p1);
        return g;
    }
};

TEST_F(Glue, IdsAreTakenAndReleasedWithTheObject) {
    std::unique_ptr<GLUE_OBJECT> a(glue(0)), b(glue(0));
    EXPECT_EQ(a->get_glue_point_id().as_int(), 1);
    EXPECT_EQ(b->get_glue_point_id().as_int(), 2);
    EXPECT_TRUE(a->get_glue_point_id().match(a.get()));
    EXPECT_EQ(GLUE_POINT_ID(2).get_glue_point(), b.get());
    GLUE_POINT_ID id = a->get_glue_point_id();
    a.reset();
    // The id was copied before the object went, so this shows that validity is looked up in the
    // registry and not stored in the id.
    EXPECT_FALSE(id.valid());
    // The exit happens in the child process of the death test, so the ids held here stay as they
    // are. A glue object accepts its own guard value and ends the program on another one.
    EXPECT_EXIT(GLUE_OBJECT(glue_point_list_guard, &unit_frame, 0, 0, -1, &prop, 1, 0), ::testing::ExitedWithCode(1),
                "invalid call to glue object contructor");
    TEST_OBJECT t(&unit_frame);
    EXPECT_EXIT(get_glue_object(&t), ::testing::ExitedWithCode(1), "invalid GLUE_OBJECT");
    EXPECT_EXIT(b->get_param2(), ::testing::ExitedWithCode(1), "trying to use invalid param2");
}

TEST_F(Glue, RecordInBothFormsGetsFreshIdsAndTranslates) {
    // The parameters 0.25, 0.5 and 0.75 are exact in binary and in six decimals, so the text form
    // returns them unchanged and plain equality can be used below.
    std::unique_ptr<GLUE_OBJECT> one(glue(0.25f)), two(glue(0.5f));
    two->set_param2(0.75f);
    EXPECT_EQ(record_util::export_text([&](WRITE_OBJECT_LIST *w) { one->save_object(w); }),
              "\n[glue 0.250000\n\t[glue_point_id 1 ]\n\t[glue_property 5 1 0 ]\n]");
    for (DATA_FILE_TYPE form : {DATA_FILE_EXPORT, DATA_FILE_NATIVE}) {
        for (GLUE_OBJECT *src : {one.get(), two.get()}) {
            // Both forms save the same source ids. Without clearing the table, the second form
            // would record id 1 again, and an id recorded twice translates to 0.
            GLUE_POINT_ID::reset_xlat();
            std::unique_ptr<GRAPHIC_OBJECT_CORE> back(static_cast<GRAPHIC_OBJECT_CORE *>(
                record_util::round_trip(form, [&](WRITE_OBJECT_LIST *w) { src->save_object(w); })));
            ASSERT_NE(back, nullptr);
            GLUE_OBJECT *g = get_glue_object(back.get());
            EXPECT_EQ(g->get_param1(), src->get_param1());
            EXPECT_EQ(g->is_param2_valid(), src->is_param2_valid());
            if (src->is_param2_valid()) {
                EXPECT_EQ(g->get_param2(), 0.75f);
            }
            EXPECT_EQ(g->get_colour(), 5);
            // The source is still alive and holds its id, so the object read back cannot have the
            // same one.
            EXPECT_NE(g->get_glue_point_id(), src->get_glue_point_id());
            GLUE_POINT_ID old = src->get_glue_point_id();
            old.xlat_id();
            EXPECT_EQ(old, g->get_glue_point_id());
        }
    }
}

TEST_F(Glue, OldDocumentsBadIdsAndBadRecords) {
    // Version 2.1 has no id record.
    bool ok = false;
    std::unique_ptr<GRAPHIC_OBJECT_CORE> old(static_cast<GRAPHIC_OBJECT_CORE *>(
        record_util::read_document("!VELM 2.1 export\n[line [glue 0.5 [glue_property 5 1 0 ]]\n]\n", &ok)));
    ASSERT_TRUE(ok);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(get_glue_object(old.get())->get_param1(), 0.5f);
    // Ids outside 1 to 16383 read, record nothing and translate to 0.
    for (const char *id : {"0", "99999", "-1", "16384"}) {
        GLUE_POINT_ID::reset_xlat();
        std::unique_ptr<GRAPHIC_OBJECT_CORE> g(static_cast<GRAPHIC_OBJECT_CORE *>(record_util::read_record(
            std::string("[glue 0.5 [glue_point_id ") + id + " ] [glue_property 5 1 0 ]]", &ok)));
        EXPECT_TRUE(ok) << id;
        // Nothing was recorded for this id, so translating it has to give 0 instead of leaving the
        // number as it was.
        GLUE_POINT_ID t(atoi(id));
        t.xlat_id();
        EXPECT_EQ(t.as_int(), 0) << id;
    }
    // Two glue objects of one document with the same id: ends glued to it
    // read unglued.
    {
        GLUE_POINT_ID::reset_xlat();
        // The text appears twice, once as data and once for its length. Both copies must stay
        // identical, or the read would stop early or run past the end.
        std::unique_ptr<OBJECT_LIST> l(READ_OBJECT_LIST::read_object_list(
            reinterpret_cast<const unsigned char *>(
                "!VELM 2.4 export\n[glue 0.5 [glue_point_id 7 ] [glue_property 5 1 0 ]]"
                "[glue 0.6 [glue_point_id 7 ] [glue_property 5 1 0 ]][glue 0.7 [glue_point_id 8 ] [glue_property 5 1 0 ]]"
                "[circle 7 ][circle 8 ]"),
            strlen("!VELM 2.4 export\n[glue 0.5 [glue_point_id 7 ] [glue_property 5 1 0 ]]"
                   "[glue 0.6 [glue_point_id 7 ] [glue_property 5 1 0 ]][glue 0.7 [glue_point_id 8 ] [glue_property 5 1 0 ]]"
                   "[circle 7 ][circle 8 ]"),
            "dup", nullptr));
        ASSERT_NE(l, nullptr);
        ASSERT_EQ(l->get_len(), 5);
        // Objects 0 to 2 are the glue objects and 3 and 4 the ends. Id 7 was recorded twice and
        // becomes 0, while id 8 leads to object 2.
        for (int i = 0; i < l->get_len(); i++) l->get(i)->fix_loaded_glue_point_id();
        EXPECT_EQ(static_cast<GLUED_END *>(l->get(3))->glued.as_int(), 0) << "ambiguous";
        EXPECT_TRUE(static_cast<GLUED_END *>(l->get(4))->glued.match(get_glue_object(l->get(2))));
    }
    // In order: no parameter, no property, no id, three parameters, a property of the wrong kind,
    // a word for a number, a list holding something other than a glue object, and an id record
    // without its number. The missing id is an error here although the 2.1 document above may
    // leave it out.
    const char *bad[] = {
        "[glue [glue_point_id 1 ] [glue_property 5 1 0 ]]",
        "[glue 0.5 [glue_point_id 1 ]]",
        "[glue 0.5 [glue_property 5 1 0 ]]",
        "[glue 0.1 0.2 0.3 [glue_point_id 1 ] [glue_property 5 1 0 ]]",
        "[glue 0.5 [glue_point_id 1 ] [line_property 5 1 0 [line_end 0 ] [line_end 0 ]]]",
        "[glue x [glue_point_id 1 ] [glue_property 5 1 0 ]]",
        "[glue_point_list [line_end 1 ]]",
        "[glue_point_id ]",
    };
    for (const char *rec : bad) {
        void *v = record_util::read_record(rec, &ok);
        EXPECT_FALSE(ok) << rec;
        EXPECT_EQ(v, nullptr) << rec;
    }
    // A host's last parameter a record other than a glue point list, even
    // one whose name begins as that one's does: no list is taken, and the
    // host's own parameters are what fail.
    {
        std::string log;
        // The property record stays on the parameter stack, so the first number popped meets it.
        // Parameters count from 0, and the four numbers are 0 to 3, hence parameter 4 in the
        // message.
        void *v = record_util::read_record("[rectangle 0 0 1 1 [glue_property 5 1 0 ]]", &ok, &log);
        EXPECT_FALSE(ok);
        EXPECT_EQ(v, nullptr);
        EXPECT_NE(log.find("floating point value expected for parameter 4 of 'line.rectangle'"), std::string::npos)
            << log;
    }
    // The 2.1 glue object is the last one alive in this test. Once it is gone, the full count of
    // ids must be free again.
    old.reset();
    EXPECT_EQ(GLUE_POINT_ID::ids_left(), 16383) << "nothing of a failed read holds an id";
}

TEST_F(Glue, SavedHostAndGluedEndReloadConnected) {
    for (DATA_FILE_TYPE form : {DATA_FILE_EXPORT, DATA_FILE_NATIVE}) {
        GLUE_POINT_ID::reset_registry();
        HOST host(&unit_frame, 0, 0, 100, 0);
        for (float t : {0.1f, 0.2f, 0.3f}) {
            GLUE_OBJECT *g = glue(t);
            // The same steps as in HOST::load, so the saved host and the reloaded one place their
            // glue points alike.
            host.refix_object_from(g);
            g->scale_object();
            host.append_glue_point(g);
        }
        // The end is glued to the middle one of three, at 0.2. Index 1 is still the middle after
        // the list is reversed on reading.
        GLUED_END end(host.get_glue_point(1)->get_glue_point_id());
        TempDir dir;
        std::string p = dir.file("g.vlm");
        {
            WRITE_OBJECT_LIST w(p.c_str(), form, nullptr);
            host.save_object(&w);
            end.save_object(&w);
            // The writer is finished and leaves its scope before the file is opened for reading.
            ASSERT_EQ(w.finish(), 0);
        }
        GLUE_POINT_ID::reset_xlat();
        std::unique_ptr<OBJECT_LIST> l(READ_OBJECT_LIST::read_object_list(p.c_str(), nullptr));
        ASSERT_NE(l, nullptr);
        ASSERT_EQ(l->get_len(), 2);
        for (int i = 0; i < l->get_len(); i++) l->get(i)->fix_loaded_glue_point_id();
        HOST *h = static_cast<HOST *>(l->get(0));
        GLUED_END *e = static_cast<GLUED_END *>(l->get(1));
        ASSERT_EQ(h->get_glue_point_cnt(), 3);
        // The list reads back in reverse order.
        EXPECT_FLOAT_EQ(h->get_glue_point(0)->get_param1(), 0.3f);
        EXPECT_FLOAT_EQ(h->get_glue_point(2)->get_param1(), 0.1f);
        GLUE_OBJECT *target = h->get_glue_point(1);
        EXPECT_TRUE(e->glued.match(target));
        // The saved host still holds its ids at this point, so the reloaded glue objects had to
        // take others.
        EXPECT_NE(e->glued, end.glued) << "a fresh id";
        EXPECT_EQ(target->get_x1(), 20);
    }
}

TEST_F(Glue, CopiesOfGluedObjectsReferToTheCopies) {
    OBJECT_LIST both;
    HOST *host = new HOST(&unit_frame, 0, 0, 10, 0);
    host->append_glue_point(glue(0.5f, 5, 0));
    GLUE_POINT_ID gid = host->get_glue_point(0)->get_glue_point_id();
    both.append(host);
    both.append(new GLUED_END(gid));
    // The list's copy constructor must do the id translation itself, as nothing here calls
    // xlat_cloned_glue_point.
    OBJECT_LIST copy(&both);
    HOST *h2 = static_cast<HOST *>(copy.get(0));
    GLUED_END *e2 = static_cast<GLUED_END *>(copy.get(1));
    EXPECT_TRUE(e2->glued.match(h2->get_glue_point(0)));
    EXPECT_FALSE(e2->glued.match(host->get_glue_point(0)));
    // Copying the host, then the end alone: the end's copy is glued to
    // nothing, not to the host's copy.
    OBJECT_LIST hosts_copy(&both), ends;
    // hosts_copy has just given gid a translation to its own copy. Copying this list must not pick
    // that up, so translations may not last from one list copy to the next.
    ends.append(new GLUED_END(gid));
    OBJECT_LIST ends_copy(&ends);
    EXPECT_EQ(static_cast<GLUED_END *>(ends_copy.get(0))->glued.as_int(), 0);
}

TEST_F(Glue, HitTests) {
    std::unique_ptr<GLUE_OBJECT> g(glue(0, 100, 100));
    // The reach is 5 pixels from the centre, rim included: (3, 4) away is exactly 5 and hits,
    // while (4, 4) is about 5.66 and (1, 5) about 5.1, and both miss.
    const struct {
        int x, y;
        bool hit;
    } points[] = {{100, 100, true}, {105, 100, true}, {103, 104, true}, {104, 104, false}, {101, 105, false}};
    for (auto &p : points) EXPECT_EQ(g->has_point(p.x, p.y) != 0, p.hit) << p.x << "," << p.y;
    // Two glue points count as glued when their centres are 4 to 8 pixels apart, both ends
    // included. Closer ones do not count either.
    const struct {
        int dx;
        bool glued;
    } pairs[] = {{3, false}, {4, true}, {8, true}, {9, false}};
    for (auto &c : pairs) {
        std::unique_ptr<GLUE_OBJECT> o(glue(0, 100 + c.dx, 100));
        EXPECT_EQ(g->test_glue(o.get()) != 0, c.glued) << c.dx;
        EXPECT_EQ(g->is_touched_by(static_cast<GRAPHIC_OBJECT_CORE *>(o.get())) != 0, c.glued) << c.dx;
    }
    // The distance is measured to a rim of radius 3, so the centre itself is 3 away and (103, 100)
    // is 0 away. The limit is exclusive: a distance of 3 with limit 3 gives -1.
    EXPECT_EQ(g->distance_to_object(100, 100, 10), 3);
    EXPECT_EQ(g->distance_to_object(103, 100, 10), 0);
    EXPECT_EQ(g->distance_to_object(100, 100, 3), -1);
    // The mark reaches 3 pixels from its centre, so a rectangle ending at 97 still touches it and
    // one ending at 96 does not.
    EXPECT_TRUE(g->cuts_rectangle(90, 90, 97, 97));
    EXPECT_FALSE(g->cuts_rectangle(90, 90, 96, 96));
    HOST host(&unit_frame, 0, 0, 10, 0);
    host.append_glue_point(glue(0, 50, 50));
    host.append_glue_point(glue(0, 52, 50));
    EXPECT_EQ(host.find_nearest_glue_point_distance(55, 50, 10), 0) << "on the second one's rim";
    // The first glue point's rim is 3 away, the second's is |2 - 3| = 1 away, and the smaller one
    // wins.
    EXPECT_EQ(host.find_nearest_glue_point_distance(50, 50, 10), 1);
    // Nothing in reach is reported as the largest unsigned value, which the cast makes comparable
    // whatever the signedness of the return type.
    EXPECT_EQ((unsigned)host.find_nearest_glue_point_distance(80, 80, 10), 0xffffffffu);
    // Pixel (52, 51) lies within both glue points, so the last argument decides which index is
    // found.
    EXPECT_EQ(host.find_glue_point(52, 51, 0), 0);
    EXPECT_EQ(host.find_glue_point(52, 51, 1), 1);
    // Opposite corners of the pixel range: their squared distance passes
    // 64 bits and must still count as far.
    std::unique_ptr<GLUE_OBJECT> far(glue(0, INT_MIN, INT_MIN));
    EXPECT_FALSE(far->has_point(INT_MAX, INT_MAX));
    EXPECT_EQ(far->distance_to_object(INT_MAX, INT_MAX, 10), -1);
    std::unique_ptr<GLUE_OBJECT> other(glue(0, INT_MAX, INT_MAX));
    EXPECT_FALSE(far->test_glue(other.get()));
}

TEST_F(Glue, DistributeAndPlace) {
    HOST host(&unit_frame, 0, 0, 100, 40);
    // A host has a list even before its first glue point is added.
    GLUE_POINT_LIST *l = host.get_glue_point_list();
    ASSERT_NE(l, nullptr);
    for (int i = 0; i < 3; i++) host.append_glue_point(glue(0));
    l->distribute_glue_points(&host);
    // Three points divide the line into four equal parts, so point i gets (i + 1) / 4 and its
    // pixel position is updated in the same call.
    const float want[] = {0.25f, 0.5f, 0.75f};
    for (int i = 0; i < 3; i++) {
        EXPECT_FLOAT_EQ(host.get_glue_point(i)->get_param1(), want[i]);
        EXPECT_EQ(host.get_glue_point(i)->get_x1(), (int)(100 * want[i] + 0.5f));
    }
    // A two-dimensional glue point is reported and left alone.
    GLUE_OBJECT *two = glue(0.9f);
    // A second parameter makes the glue point two-dimensional, so one position along a line no
    // longer describes it.
    two->set_param2(0.1f);
    host.append_glue_point(two);
    LogCapture cap;
    l->distribute_glue_points(&host);
    EXPECT_NE(cap.text().find("cannot distribute glue points on 2D objects"), std::string::npos);
    EXPECT_FLOAT_EQ(two->get_param1(), 0.9f);
    std::unique_ptr<GLUE_OBJECT> g(glue(0.5f));
    g->set_param2(0.25f);
    // The parameters are fractions of the sides: 10 + 0.5 * 20 = 20 and 20 + 0.25 * 40 = 30.
    g->fix_to_rectangle(10, 20, 30, 60);
    EXPECT_FLOAT_EQ(g->get_sx1(), 20);
    EXPECT_FLOAT_EQ(g->get_sy1(), 30);
    // For a circle they are offsets from the centre in units of the radius: 10 + 0.5 * 4 = 12 and
    // 10 + 0.25 * 4 = 11.
    g->fix_to_circle(10, 10, 4);
    EXPECT_FLOAT_EQ(g->get_sx1(), 12);
    EXPECT_FLOAT_EQ(g->get_sy1(), 11);
    g->set_param1(0.5f);
    // For an arc the first parameter is a fraction of the angle. Half of pi on radius 10 is the
    // point (0, 10), reached within a rounding error.
    g->fix_to_arc(0, 0, 10, 0, (float)M_PI);
    EXPECT_NEAR(g->get_sx1(), 0, 1e-4);
    EXPECT_NEAR(g->get_sy1(), 10, 1e-4);
}

TEST_F(Glue, TransformBetweenFrames) {
    // The glue object keeps a pointer to its frame, so the frames are declared first and outlive
    // it.
    DDEV from{2, 0, 0, nullptr}, to{4, 8, 0, nullptr}, zero{0, 0, 0, nullptr};
    std::unique_ptr<GLUE_OBJECT> g(glue(0));
    g->set_group_relative_placement(3, 1);
    // The position goes through the screen: 3 * 2 + 0 = 6, then (6 - 8) / 4 = -0.5. For y it is 1
    // * 2 = 2, then 2 / 4 = 0.5.
    g->transform_object_between_groups(&from, &to);
    EXPECT_FLOAT_EQ(g->get_sx1(), -0.5f);
    EXPECT_FLOAT_EQ(g->get_sy1(), 0.5f);
    EXPECT_EQ(g->get_ddev(), &to);
    EXPECT_EQ(g->get_x1(), -1);  // -0.5 * 4 + 0.5, toward zero
    g->transform_object_between_groups(&to, &zero);  // no scale to divide by: saturates
    EXPECT_EQ(g->get_x1(), 0);
    // The bounding box starts 3 pixels left of the centre, which is at 0 here.
    EXPECT_EQ(g->get_bx1(), -3);
}

TEST_F(Glue, MarksFollowTheThickness) {
    for (int thickness : {1, 0}) {
        prop.set_line_thickness(thickness);
        std::unique_ptr<GLUE_OBJECT> g(glue(0, 20, 20));
        memory_screen(40, 40);
        draw_glue_point(20, 20, 9);
        // The mark drawn directly serves as the reference. The screen is set up anew before each
        // later drawing so that no pixels carry over.
        auto mark = pixels_not(0);
        memory_screen(40, 40);
        g->draw_object(9);
        // Thickness 0 hides the mark in plain drawing, whereas the fill and dither drawings below
        // show it at either thickness.
        EXPECT_EQ(pixels_not(0), thickness > 0 ? mark : decltype(mark){}) << thickness;
        memory_screen(40, 40);
        g->draw_fill_object(9);
        EXPECT_EQ(pixels_not(0), mark) << thickness;
        memory_screen(40, 40);
        g->draw_dither_object(9);
        EXPECT_EQ(pixels_not(0), mark) << thickness;
    }
}

}  // namespace
