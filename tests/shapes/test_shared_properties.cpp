// Objects whose properties are equal hold one property: read documents,
// copies and the parts of a curve share it, and every way of changing an
// object's property (a change through the object, the property dialog,
// a reported copy, the colour menu, a category change, line ends) changes
// that object alone.
#include <functional>
#include <memory>

#include "shape_support.h"
#include "shapes/circle.h"
#include "shapes/curve.h"
#include "shapes/textbox.h"
#include "shapes_vchar_support.h"

namespace {

class SharedProperties : public ShapeTest {
  protected:
    void SetUp() override {
        ShapeTest::SetUp();
        CATAGORY_LIST::reset_all_catagory_tables();
        lp.set_colour(7);
        lp.set_line_thickness(2);
        lp.get_line_end_property()->set_line_end(2);
        cp.set_colour(7);
        cp.set_line_thickness(2);
    }
    void TearDown() override {
        CATAGORY_LIST::reset_all_catagory_tables();
        ShapeTest::TearDown();
    }
    LINE_OBJECT *line(float y) {
        return new LINE_OBJECT(LINE_OBJECT::LINE_OBJECT_GUARD, &ddev, 10.f, y, 90.f, y + 20.f, &lp, nullptr);
    }
    CURVE_OBJECT *curve(float y) {
        return new CURVE_OBJECT(CURVE_OBJECT::CURVE_OBJECT_GUARD, &ddev, 10.f, y, 30.f, y - 10.f, 60.f, y - 10.f, 80.f,
                                y, &cp, nullptr);
    }
    static std::string saved(GRAPHIC_OBJECT_CORE *o) { return save_objects({o}, DATA_FILE_EXPORT); }
    LINE_PROPERTY lp;
    CURVE_PROPERTY cp;
};

}  // namespace

TEST_F(SharedProperties, EqualPropertiesAreHeldOnceByMadeReadAndCopiedObjects) {
    std::unique_ptr<LINE_OBJECT> a(line(10.f)), b(line(50.f));
    std::unique_ptr<CURVE_OBJECT> c(curve(100.f));
    EXPECT_EQ(a->read_property(), b->read_property());
    EXPECT_NE(a->read_property(), &lp) << "the given property stays the caller's";
    EXPECT_EQ(a->read_property()->get_holder_cnt(), 2);
    EXPECT_EQ(c->get_ctl_line1()->read_property(), c->read_property()) << "control lines hold the curve's";
    EXPECT_EQ(c->get_ctl_line2()->read_property(), c->read_property());
    std::unique_ptr<GRAPHIC_OBJECT_CORE> copy(a->clone_object());
    EXPECT_EQ(copy->read_property(), a->read_property());
    EXPECT_EQ(a->read_property()->get_holder_cnt(), 3);

    std::string doc = save_objects({a.get(), b.get(), c.get()}, DATA_FILE_NATIVE);
    std::unique_ptr<OBJECT_LIST> back(read_objects(doc));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->get_len(), 3);
    EXPECT_EQ(back->get(0)->read_property(), a->read_property()) << "a read line holds the made lines' property";
    EXPECT_EQ(back->get(1)->read_property(), a->read_property());
    CURVE_OBJECT *bc = get_curve_object(back->get(2));
    EXPECT_EQ(bc->read_property(), c->read_property());
    EXPECT_EQ(bc->get_ctl_line1()->read_property(), c->read_property());
    EXPECT_EQ(save_objects({back->get(0), back->get(1), back->get(2)}, DATA_FILE_NATIVE), doc);

    // Unequal properties are not shared.
    lp.set_colour(8);
    std::unique_ptr<LINE_OBJECT> other(line(10.f));
    EXPECT_NE(other->read_property(), a->read_property());
    back.reset();
    copy.reset();
    EXPECT_EQ(a->read_property()->get_holder_cnt(), 2) << "the holders that went let it go";
}

// Each writer changes one of two objects holding one property; the other
// keeps its record byte for byte, whether the two were made alike or one is
// a copy of the other (as pasted), and whichever of the two is changed.
TEST_F(SharedProperties, EveryWayOfChangingAPropertyChangesThatObjectAlone) {
    struct WRITER {
        const char *name;
        std::function<void(GRAPHIC_OBJECT_CORE *)> change;
        std::function<bool(GRAPHIC_OBJECT_CORE *)> changed;
    };
    const WRITER writers[] = {
        {"a change through the object", [](GRAPHIC_OBJECT_CORE *o) { o->get_property()->set_line_thickness(5); },
         [](GRAPHIC_OBJECT_CORE *o) { return o->read_property()->get_line_thickness() == 5; }},
        {"the property dialog's report",
         [](GRAPHIC_OBJECT_CORE *o) {
             // The dialog stores its callback in the property, edits a copy
             // and reports the copy.
             PROPERTY *p = o->get_property();
             p->invoke_property_dialog(0, 0, task_func(&GRAPHIC_OBJECT_CORE::notify_property_change), o, nullptr);
             std::unique_ptr<PROPERTY> edited(p->clone_object());
             edited->set_colour(77);
             edited->make_filled(1);
             o->notify_property_change(edited.get());
         },
         [](GRAPHIC_OBJECT_CORE *o) { return o->get_colour() == 77 && o->read_property()->is_filled(); }},
        {"a report of a changed copy (as a category refresh makes)",
         [](GRAPHIC_OBJECT_CORE *o) {
             std::unique_ptr<PROPERTY> edited(const_cast<PROPERTY *>(o->read_property())->clone_object());
             edited->set_colour(78);
             o->notify_property_change(edited.get());
         },
         [](GRAPHIC_OBJECT_CORE *o) { return o->get_colour() == 78; }},
        {"the colour menu", [](GRAPHIC_OBJECT_CORE *o) { o->change_object_colour_confirm(12); },
         [](GRAPHIC_OBJECT_CORE *o) { return o->get_colour() == 12; }},
        {"a category change",
         [](GRAPHIC_OBJECT_CORE *o) {
             CATAGORY_LIST l;
             l.create("shared");
             o->notify_catagory_list_change(&l);
         },
         [](GRAPHIC_OBJECT_CORE *o) { return o->get_cat() && std::string(o->get_cat()) == "shared"; }},
        {"line ends",
         [](GRAPHIC_OBJECT_CORE *o) { o->get_property()->get_line_end_property()->set_line_start(3); },
         [](GRAPHIC_OBJECT_CORE *o) {
             return LINE_END_OBJECT::get_line_end_type(o->read_property()->get_line_end_property()->get_line_start()) ==
                    3;
         }},
    };
    for (const WRITER &w : writers) {
        for (int pasted = 0; pasted < 2; pasted++) {
            for (int first = 0; first < 2; first++) {
                SCOPED_TRACE(std::string(w.name) + (pasted ? ", a copy" : ", made alike") +
                             (first ? ", the first changed" : ", the second changed"));
                std::unique_ptr<GRAPHIC_OBJECT_CORE> a(line(10.f));
                std::unique_ptr<GRAPHIC_OBJECT_CORE> b(pasted ? a->clone_object() : line(10.f));
                ASSERT_EQ(a->read_property(), b->read_property());
                GRAPHIC_OBJECT_CORE *changed = first ? a.get() : b.get();
                GRAPHIC_OBJECT_CORE *kept = first ? b.get() : a.get();
                std::string before = saved(kept);
                w.change(changed);
                EXPECT_TRUE(w.changed(changed));
                EXPECT_FALSE(w.changed(kept));
                EXPECT_EQ(saved(kept), before);
                EXPECT_NE(saved(changed), before);
                EXPECT_EQ(kept->read_property()->get_callback(), nullptr);
                EXPECT_NE(changed->read_property(), kept->read_property());
                EXPECT_EQ(kept->read_property()->get_holder_cnt(), 1);
                EXPECT_FALSE(changed->read_property()->is_shared()) << "a changed property is its object's own";
            }
        }
    }
}

TEST_F(SharedProperties, ALinesCategoriesComeBackWithItAndNotWithTheLineReadAfterIt) {
    // A line whose property names a category, then a plain one, in both
    // forms: each comes back as it was written.
    std::unique_ptr<GRAPHIC_OBJECT_CORE> named(line(10.f)), plain(line(50.f));
    plain->get_property()->set_colour(3);
    CATAGORY_LIST l;
    l.create("shared");
    named->notify_catagory_list_change(&l);
    ASSERT_TRUE(named->get_cat() && std::string(named->get_cat()) == "shared");
    for (DATA_FILE_TYPE form : {DATA_FILE_EXPORT, DATA_FILE_NATIVE}) {
        SCOPED_TRACE(form == DATA_FILE_EXPORT ? "export" : "native");
        std::unique_ptr<OBJECT_LIST> back(read_objects(save_objects({named.get(), plain.get()}, form)));
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(back->get_len(), 2);
        const char *first = back->get(0)->get_cat();
        EXPECT_TRUE(first && std::string(first) == "shared") << (first ? first : "no category");
        EXPECT_EQ(back->get(1)->get_cat(), nullptr) << back->get(1)->get_cat();
        EXPECT_EQ(back->get(1)->get_colour(), 3);
        EXPECT_EQ(saved(back->get(1)), saved(plain.get()));
    }
}

// The parts of a curve hold its property; a change of one curve's property
// leaves its control lines with the property they were made with, and an
// equal curve and its parts alone.
TEST_F(SharedProperties, ACurveChangeLeavesItsPartsAndAnEqualCurveAlone) {
    std::unique_ptr<CURVE_OBJECT> a(curve(50.f)), b(curve(100.f));
    ASSERT_EQ(a->read_property(), b->read_property());
    std::string before = saved(b.get());
    std::unique_ptr<PROPERTY> edited(cp.clone_object());
    edited->set_colour(3);
    a->notify_property_change(edited.get());
    EXPECT_EQ(a->get_colour(), 3);
    EXPECT_EQ(a->get_ctl_line1()->get_colour(), 7);
    EXPECT_EQ(a->get_ctl_line2()->get_colour(), 7);
    EXPECT_EQ(a->get_ctl_line1()->read_property(), b->read_property());
    EXPECT_EQ(b->get_colour(), 7);
    EXPECT_EQ(b->get_ctl_line1()->get_colour(), 7);
    EXPECT_EQ(b->get_ctl_line2()->get_colour(), 7);
    EXPECT_EQ(saved(b.get()), before);
}

namespace {
// The bracketed record starting at `from` in s, nested records included.
std::string record_at(const std::string &s, size_t from) {
    int depth = 0;
    for (size_t i = from; i < s.size(); i++) {
        if (s[i] == '[') depth++;
        if (s[i] == ']' && --depth == 0) return s.substr(from, i + 1 - from);
    }
    return "";
}
}  // namespace

// A shape's property comes out of the reader as a shared one, held once
// for the record that read it.  Whatever becomes of that record, the hold
// goes with it: kept by the object made, or let go when the read fails, when
// the record holding the property does not take it, or when a later record
// fails after the object was made.
TEST_F(SharedProperties, AReadHoldsEachPropertyOnceForEveryObjectItKeeps) {
    std::unique_ptr<LINE_OBJECT> a(line(10.f));
    const PROPERTY *held = a->read_property();
    ASSERT_EQ(held->get_holder_cnt(), 1);
    std::string doc = save_objects({a.get()}, DATA_FILE_EXPORT);
    size_t at = doc.find("[line ");
    ASSERT_NE(at, std::string::npos);
    const std::string head = doc.substr(0, at), good = record_at(doc, at);
    const std::string prop = record_at(good, good.find("[line_property"));
    ASSERT_FALSE(prop.empty());
    // The line with its first coordinate a word no coordinate may be.
    const std::string bad = "[line 'x'" + good.substr(good.find(' ', 6));
    CIRCLE_PROPERTY ring_property;
    ring_property.set_colour(9);
    std::unique_ptr<CIRCLE_OBJECT> ring(new CIRCLE_OBJECT(CIRCLE_OBJECT::CIRCLE_OBJECT_GUARD, &ddev, 50.f, 50.f, 10.f,
                                                          &ring_property, nullptr));
    const std::string ring_doc = save_objects({ring.get()}, DATA_FILE_EXPORT);
    const std::string ring_prop = record_at(ring_doc, ring_doc.find("[circle_property"));
    ASSERT_FALSE(ring_prop.empty());
    const PROPERTY *ring_held = ring->read_property();

    const struct {
        const char *name;
        std::string body;
        int objects;  // -1: the read fails
    } cases[] = {
        {"two equal lines", good + "\n" + good, 2},
        {"a line whose coordinate is not a number", bad, -1},
        {"a good line, then a bad one", good + "\n" + bad, -1},
        {"a line property in a circle", "[circle 50.0 50.0 10.0 " + prop + " ]", -1},
        {"a circle property in a line", "[line 1.0 2.0 3.0 4.0 " + ring_prop + " ]", -1},
        {"a circle and a line, then a bad line", ring_doc.substr(ring_doc.find("[circle ")) + "\n" + good + "\n" + bad,
         -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture quiet;
        std::unique_ptr<OBJECT_LIST> back(read_objects(head + c.body + "\n"));
        if (c.objects < 0) {
            EXPECT_EQ(back, nullptr);
        } else {
            ASSERT_NE(back, nullptr);
            ASSERT_EQ(back->get_len(), c.objects);
            for (int i = 0; i < c.objects; i++) EXPECT_EQ(back->get(i)->read_property(), held);
            EXPECT_EQ(held->get_holder_cnt(), 1 + c.objects);
        }
        back.reset();
        EXPECT_EQ(held->get_holder_cnt(), 1);
        EXPECT_EQ(ring_held->get_holder_cnt(), 1);
    }
}

// A text box (its own property and its frame's background) and a free glue
// point read back hold the properties their made equals hold, once for each
// object kept, and a read that fails, in the object's own record or after
// it, lets them all go.
// Text boxes need the vector fonts.
class SharedTextProperties : public VcharTest {};

TEST_F(SharedTextProperties, ReadTextBoxesAndGluePointsHoldTheirPropertiesOnce) {
    TEXTBOX_PROPERTY text_property;
    text_property.set_colour(5);
    TEXT_BACKGROUND_PROPERTY background;
    background.set_colour(11);
    background.make_filled(1);
    GLUE_PROPERTY glue_property;
    glue_property.set_colour(3);
    std::unique_ptr<TEXTBOX_OBJECT> box(new TEXTBOX_OBJECT(TEXTBOX_OBJECT::TEXTBOX_OBJECT_GUARD, &ddev, 2, "text",
                                                           10.f, 10.f, 60.f, 30.f, &text_property, &background,
                                                           nullptr));
    std::unique_ptr<GLUE_OBJECT> glue(
        new GLUE_OBJECT(glue_object_guard, &ddev, 40, 40, -1, &glue_property, 1, 0));

    const struct {
        const char *keyword;
        GRAPHIC_OBJECT_CORE *made;
    } kinds[] = {{"[textbox ", box.get()}, {"[glue ", glue.get()}};
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.keyword);
        // What a made object holds, and what a read one is to hold alike.
        auto held_by = [](GRAPHIC_OBJECT_CORE *o) {
            std::vector<const PROPERTY *> h{o->read_property()};
            if (o->get_type() == GRAPHIC_OBJECT_TEXTBOX) h.push_back(get_textbox_object(o)->get_rectangle()->read_property());
            return h;
        };
        const std::vector<const PROPERTY *> held = held_by(k.made);
        for (const PROPERTY *p : held) ASSERT_EQ(p->get_holder_cnt(), 1);
        const std::string doc = save_objects({k.made}, DATA_FILE_EXPORT);
        const size_t at = doc.find(k.keyword);
        ASSERT_NE(at, std::string::npos) << doc;
        const std::string head = doc.substr(0, at), good = record_at(doc, at);
        // The record with its first number a word.
        const size_t name_end = good.find(' '), first_end = good.find_first_of(" \n\t", name_end + 1);
        const std::string bad = good.substr(0, name_end) + " 'x'" + good.substr(first_end);

        const struct {
            const char *name;
            std::string body;
            int objects;  // -1: the read fails
        } cases[] = {
            {"one", good, 1},
            {"three equal ones", good + "\n" + good + "\n" + good, 3},
            {"one whose first number is a word", bad, -1},
            {"a good one, then a bad one", good + "\n" + bad, -1},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name);
            LogCapture quiet;
            std::unique_ptr<OBJECT_LIST> back(read_objects(head + c.body + "\n"));
            if (c.objects < 0) {
                EXPECT_EQ(back, nullptr);
            } else {
                ASSERT_NE(back, nullptr);
                ASSERT_EQ(back->get_len(), c.objects);
                for (int i = 0; i < c.objects; i++) EXPECT_EQ(held_by(back->get(i)), held);
                for (const PROPERTY *p : held) EXPECT_EQ(p->get_holder_cnt(), 1 + c.objects);
            }
            back.reset();
            for (const PROPERTY *p : held) EXPECT_EQ(p->get_holder_cnt(), 1);
        }
    }
}
