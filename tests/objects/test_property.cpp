// Properties: every class's record in both layouts and both forms, read
// back equal; records that do not fit their class fail the read; copies,
// clones, the default property and the kind maps.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "objects/property.h"
#include "record_util.h"

namespace {

// Properties are written as records, read back and compared, then put through the rules for
// copying, categories, callbacks and sharing. The fixture makes sure the loaders and the default
// property exist and empties the category tables before and after a test, so that categories
// registered by one cannot change the attributes another reads. classes() gives the record tests a
// table of classes to run over, and expect_equal() compares two properties through their base. In
// the sharing tests share() and hold() add a holder, while release() and own() give one up, so the
// calls have to balance.
struct Setup : ::testing::Test {
    void SetUp() override {
        install_property_loaders();
        // Built once and then kept for the whole run, since deleting the default property ends the
        // program. Tests that change it must therefore put its values back themselves.
        if (!DEFAULT_PROPERTY::default_property)
            DEFAULT_PROPERTY::default_property = DEFAULT_PROPERTY::init_default_property();
        CATAGORY_LIST::reset_all_catagory_tables();
    }
    void TearDown() override { CATAGORY_LIST::reset_all_catagory_tables(); }
};

// Where a property dialog would report.
struct OWNER_FOR_SHARING : TASK {
    // Empty because the sharing test needs a callback to store, not one that is called.
    void changed(PROPERTY *) {}
};

// One row per class. The flag says whether the class carries a pair of line ends, which decides
// the shape of its record and whether the pair may be dereferenced.
struct ClassRow {
    const char *keyword;
    PROPERTY_TYPE type;
    bool ends;
    // Returns a new object that the caller owns; the loops put it in a unique_ptr.
    std::function<PROPERTY *()> make;
};

const std::vector<ClassRow> &classes() {
    static const std::vector<ClassRow> rows = {
        {"line_property", LINE_PROPERTY_TYPE, true, [] { return new LINE_PROPERTY(); }},
        {"circle_property", CIRCLE_PROPERTY_TYPE, false, [] { return new CIRCLE_PROPERTY(); }},
        {"elipse_property", ELIPSE_PROPERTY_TYPE, false, [] { return new ELIPSE_PROPERTY(); }},
        {"curve_property", CURVE_PROPERTY_TYPE, true, [] { return new CURVE_PROPERTY(); }},
        {"rectangle_property", RECTANGLE_PROPERTY_TYPE, false, [] { return new RECTANGLE_PROPERTY(); }},
        {"group_property", GROUP_PROPERTY_TYPE, true, [] { return new GROUP_PROPERTY(); }},
        {"textbox_property", TEXTBOX_PROPERTY_TYPE, false, [] { return new TEXTBOX_PROPERTY(); }},
        {"polygon_property", POLYGON_PROPERTY_TYPE, false, [] { return new POLYGON_PROPERTY(); }},
        {"arc_property", ARC_PROPERTY_TYPE, true, [] { return new ARC_PROPERTY(); }},
        {"image_property", IMAGE_PROPERTY_TYPE, false, [] { return new IMAGE_PROPERTY(); }},
        {"default_property", DEFAULT_PROPERTY_TYPE, true, [] { return new DEFAULT_PROPERTY(); }},
        {"cat_property", CAT_PROPERTY_TYPE, true, [] { return new CAT_PROPERTY(); }},
        {"glue_property", GLUE_PROPERTY_TYPE, false, [] { return new GLUE_PROPERTY(); }},
        {"text_background_property", TEXT_BACKGROUND_PROPERTY_TYPE, false,
         [] { return new TEXT_BACKGROUND_PROPERTY(); }},
        {"group_background_property", GROUP_BACKGROUND_PROPERTY_TYPE, false,
         [] { return new GROUP_BACKGROUND_PROPERTY(); }},
    };
    return rows;
}

std::vector<std::string> names(CATAGORY_LIST *l) {
    std::vector<std::string> v;
    for (int i = 0; i < l->get_len(); i++) v.push_back(l->get_name(i));
    return v;
}

void expect_equal(PROPERTY *a, PROPERTY *b, const char *what) {
    // ASSERT leaves only this helper, not the calling test: it keeps the lines below from
    // dereferencing a null result, and the caller's loop goes on with its next class.
    ASSERT_NE(b, nullptr) << what;
    // On a dereferenced base pointer typeid gives the class of the actual object, so a reader that
    // built the wrong class is caught even if the type numbers agree.
    EXPECT_EQ(typeid(*a), typeid(*b)) << what;
    EXPECT_EQ(a->get_type(), b->get_type()) << what;
    EXPECT_EQ(a->get_colour(), b->get_colour()) << what;
    EXPECT_EQ(a->get_line_thickness(), b->get_line_thickness()) << what;
    EXPECT_EQ(a->is_filled(), b->is_filled()) << what;
    // Both must have a pair or both must lack one. This has to stop the helper, because the block
    // below reads b's pair whenever a has one.
    ASSERT_EQ(a->get_line_end_property() != nullptr, b->get_line_end_property() != nullptr) << what;
    if (a->get_line_end_property()) {
        EXPECT_EQ(a->get_line_end_property()->get_line_start()->get_line_end_type(),
                  b->get_line_end_property()->get_line_start()->get_line_end_type())
            << what;
        EXPECT_EQ(a->get_line_end_property()->get_line_end()->get_line_end_type(),
                  b->get_line_end_property()->get_line_end()->get_line_end_type())
            << what;
    }
    // Categories are compared by name and order; their attributes are not looked at here.
    EXPECT_EQ(names(a->get_catagory_list()), names(b->get_catagory_list())) << what;
}

using PropertyRecords = Setup;

TEST_F(PropertyRecords, EveryClassWithoutCategoriesByteExactAndBack) {
    for (const ClassRow &c : classes()) {
        std::unique_ptr<PROPERTY> p(c.make());
        ASSERT_EQ(p->get_type(), c.type) << c.keyword;
        ASSERT_EQ(p->get_line_end_property() != nullptr, c.ends) << c.keyword;
        // 0x8000 | 21 is 32768 + 21 = 32789, the number expected in the text below. A high bit and
        // the negative thickness check that neither form cuts a value short or loses its sign.
        p->set_colour(0x8000 | 21);
        p->set_line_thickness(-1);
        p->make_filled(1);
        if (c.ends) {
            p->get_line_end_property()->set_line_start(4);
            p->get_line_end_property()->set_line_end(3);
        }
        std::string want = "\n[" + std::string(c.keyword) + " 32789 -1 1";
        // With line ends, the start and then the end go on lines of their own and the bracket
        // closes on a new line. Without them the record stays on one line, as in "[circle_property
        // 32789 -1 1 ]".
        want += c.ends ? "\n\t[line_end 4 ]\n\t[line_end 3 ]\n]" : " ]";
        EXPECT_EQ(record_util::export_text([&](WRITE_OBJECT_LIST *w) { p->save(w); }), want);
        for (DATA_FILE_TYPE form : {DATA_FILE_EXPORT, DATA_FILE_NATIVE}) {
            // The reader hands back a new object as an untyped pointer, so the cast names the base
            // and the unique_ptr takes care of deleting it.
            std::unique_ptr<PROPERTY> back(
                static_cast<PROPERTY *>(record_util::round_trip(form, [&](WRITE_OBJECT_LIST *w) { p->save(w); })));
            expect_equal(p.get(), back.get(), c.keyword);
        }
    }
}

TEST_F(PropertyRecords, CircleRecordIsThreeIntegersAndABlank) {
    CIRCLE_PROPERTY p;
    p.set_colour(15);
    p.set_line_thickness(1);
    // The property was never made filled, so the third integer is the constructor's 0.
    EXPECT_EQ(record_util::export_text([&](WRITE_OBJECT_LIST *w) { p.save(w); }), "\n[circle_property 15 1 0 ]");
}

TEST_F(PropertyRecords, WithCategoriesOnlyTheListIsWrittenAndTheCategoriesGiveTheAttributes) {
    // "red" colours lines and circles 3, thickness 4, filled, an arrow at the end.
    CAT_PROPERTY red;
    red.set_colour(3);
    red.set_line_thickness(4);
    red.make_filled(1);
    red.get_line_end_property()->set_line_end(2);
    // The mask has one bit per property id as PROPERTY::map() numbers them: bit 0 is lines and bit
    // 4 is circles, so this one is 1 + 16 = 17.
    CATAGORY_LIST::all_catagories().modify("red", &red, (1u << 0) | (1u << 4));
    CATAGORY_LIST one, two;
    one.append("red", &red, (1u << 0) | (1u << 4));
    two.copy(&one);
    two.append("Blue", &red, 0);

    for (const ClassRow &c : classes()) {
        // A category's own record keeps its attributes beside the list, so it does not fit the
        // text expected here; it has a test of its own.
        if (c.type == CAT_PROPERTY_TYPE) continue;
        std::unique_ptr<PROPERTY> p(c.make());
        // A colour that must get lost: 9 is not in the expected text, and after the read the
        // colour is 3 from the category or 0, never 9.
        p->set_colour(9);
        p->change_catagory_list(&one);
        EXPECT_EQ(record_util::export_text([&](WRITE_OBJECT_LIST *w) { p->save(w); }),
                  "\n[" + std::string(c.keyword) + "\n\t[catagory_list 'red' ]\n]");
        for (DATA_FILE_TYPE form : {DATA_FILE_EXPORT, DATA_FILE_NATIVE}) {
            std::unique_ptr<PROPERTY> back(
                static_cast<PROPERTY *>(record_util::round_trip(form, [&](WRITE_OBJECT_LIST *w) { p->save(w); })));
            ASSERT_NE(back, nullptr) << c.keyword;
            EXPECT_EQ(names(back->get_catagory_list()), std::vector<std::string>{"red"}) << c.keyword;
            // Lines and circles are in the mask of "red". The default property is covered too,
            // because it combines categories whatever kinds they are for. The other classes keep
            // the zeros of a new object.
            bool covered = c.type == LINE_PROPERTY_TYPE || c.type == CIRCLE_PROPERTY_TYPE ||
                           c.type == DEFAULT_PROPERTY_TYPE;
            EXPECT_EQ(back->get_colour(), covered ? 3 : 0) << c.keyword;
            EXPECT_EQ(back->get_line_thickness(), covered ? 4 : 0) << c.keyword;
            EXPECT_EQ(back->is_filled(), covered ? 1 : 0) << c.keyword;
            if (c.ends) {
                EXPECT_EQ(back->get_line_end_property()->get_line_end()->get_line_end_type(), covered ? 2 : 0)
                    << c.keyword;
            }
        }
    }
    LINE_PROPERTY l;
    // A single name stays on the line of its keyword, while two names get a line each. The name
    // given as "Blue" is written in lower case.
    l.change_catagory_list(&two);
    EXPECT_EQ(record_util::export_text([&](WRITE_OBJECT_LIST *w) { l.save(w); }),
              "\n[line_property\n\t[catagory_list\n\t\t 'red'\n\t\t 'blue'\n\t]\n]");
}

TEST_F(PropertyRecords, CatPropertyKeepsItsAttributesAndItsList) {
    CATAGORY_LIST l;
    l.append("base", nullptr, 0);
    CAT_PROPERTY p;
    p.set_colour(3);
    p.set_line_thickness(-1);
    p.get_line_end_property()->set_line_start(5);
    p.change_catagory_list(&l);
    EXPECT_EQ(record_util::export_text([&](WRITE_OBJECT_LIST *w) { p.save(w); }),
              "\n[cat_property 3 -1 0\n\t[line_end 5 ]\n\t[line_end 0 ]\n\t[catagory_list 'base' ]\n]");
    for (DATA_FILE_TYPE form : {DATA_FILE_EXPORT, DATA_FILE_NATIVE}) {
        std::unique_ptr<PROPERTY> back(
            static_cast<PROPERTY *>(record_util::round_trip(form, [&](WRITE_OBJECT_LIST *w) { p.save(w); })));
        expect_equal(&p, back.get(), "cat_property");
    }
}

TEST_F(PropertyRecords, RecordsThatDoNotFitFailTheRead) {
    // Each row breaks one expectation about count, order or type. "[line_property 15 1 0 [line_end
    // 2 ]]" has one end of the two needed, "[circle_property 15 1 ]" two integers of three, and
    // "[circle_property 15 1 0 0 ]" one too many. Categories after a circle's integers are refused
    // as well, since there the list stands in place of the attributes.
    const struct {
        const char *record;
        const char *message;  // expected in the log, or ""
    } cases[] = {
        {"[line_property 15 1 0 ]", "LINE_END_PROPERTY expected"},
        {"[arc_property 15 1 0 ]", "LINE_END_PROPERTY expected"},
        {"[circle_property 15 1 0 [line_end 0 ] [line_end 2 ]]", "LINE_END_PROPERTY not expected"},
        {"[glue_property 5 1 0 [line_end 0 ] [line_end 0 ]]", "LINE_END_PROPERTY not expected"},
        {"[cat_property 1 1 0 ]", "LINE_END_PROPERTY expected"},
        {"[line_property 15 1 0 [line_end 2 ]]", ""},
        {"[line_property 15 1 [line_end 2 ] [line_end 2 ]]", ""},
        {"[circle_property 15 1 ]", ""},
        {"[circle_property ]", ""},
        {"[circle_property 15 1 0 0 ]", ""},
        {"[circle_property red 1 0 ]", ""},
        {"[circle_property 15 1 0 [catagory_list 'a' ]]", ""},
        {"[circle_property [line_end 1 ] 15 1 0 ]", ""},
        {"[cat_property 1 1 0 [line_end 0 ] [line_end 0 ] [catagory_list 'a' ] 5 ]", ""},
        {"[cat_property 1 1 0 [line_end 0 ] [line_end 0 ] [catagory_list 'a' [line_end 1 ]]]", ""},
        {"[line_property [catagory_list 'a' ] [catagory_list 'b' ]]", ""},
        {"[line_property 1 1 0 [line_end 0 ] [line_end ]]", ""},
        // The last parameter a record of another keyword, whose name may
        // begin as "line_end" or "catagory_list" does: neither is taken.
        {"[circle_property 15 1 [line_property 1 1 0 [line_end 0 ] [line_end 0 ]]]",
         "integer value expected for parameter 2 of 'line.circle_property'"},
        {"[circle_property 15 1 [circle_property 1 1 0 ]]",
         "integer value expected for parameter 2 of 'line.circle_property'"},
    };
    for (auto &c : cases) {
        // Starts true, so that the failed read has to clear it.
        bool ok = true;
        std::string log;
        void *v = record_util::read_record(c.record, &ok, &log);
        EXPECT_FALSE(ok) << c.record;
        // A record that fails part way must not hand back a half-read property.
        EXPECT_EQ(v, nullptr) << c.record;
        if (*c.message) {
            EXPECT_NE(log.find(c.message), std::string::npos) << c.record << "\n" << log;
        }
    }
}

TEST_F(PropertyRecords, DefaultPropertyWithCategoriesCombinesThemForEveryKind) {
    CAT_PROPERTY red;
    red.set_colour(3);
    red.set_line_thickness(-1);
    CATAGORY_LIST::all_catagories().modify("red", &red, 1u << 4);  // circles only
    // Starts false, so that the read has to report success itself.
    bool ok = false;
    std::unique_ptr<PROPERTY> p(
        static_cast<PROPERTY *>(record_util::read_record("[default_property [catagory_list 'red' ]]", &ok)));
    ASSERT_TRUE(ok);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->get_type(), DEFAULT_PROPERTY_TYPE);
    // The mask of "red" names circles alone, yet the default property takes its colour.
    EXPECT_EQ(p->get_colour(), 3);
    EXPECT_EQ(names(p->get_catagory_list()), std::vector<std::string>{"red"});
}

TEST_F(PropertyRecords, UnknownCategoryLeavesTheConstructorsAttributes) {
    bool ok = false;
    std::unique_ptr<PROPERTY> p(
        static_cast<PROPERTY *>(record_util::read_record("[rectangle_property [catagory_list 'nowhere' ]]", &ok)));
    // A name missing from the table of all categories is no error: the read succeeds, the list
    // keeps the name, and the colour stays at the constructor's 0.
    ASSERT_TRUE(ok);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->get_colour(), 0);
    EXPECT_EQ(names(p->get_catagory_list()), std::vector<std::string>{"nowhere"});
}

using Property = Setup;

TEST_F(Property, CopyCloneAndLineEnds) {
    LINE_PROPERTY l;
    CIRCLE_PROPERTY c;
    c.set_colour(7);
    // The expected exit happens in a child process, so l is unchanged here and can be used again
    // below.
    EXPECT_EXIT(l.copy(&c), ::testing::ExitedWithCode(1),
                "destination object needs line ends which source object cannot supply");
    l.set_colour(4);
    l.get_line_end_property()->set_line_start(2);
    c.copy(&l);  // the other way is allowed
    EXPECT_EQ(c.get_colour(), 4);
    // Copying brings over attributes and leaves the class alone. The line's ends have no place in
    // a circle and are dropped.
    EXPECT_EQ(c.get_type(), CIRCLE_PROPERTY_TYPE);
    std::unique_ptr<PROPERTY> k(l.clone_object());
    EXPECT_EQ(typeid(*k), typeid(LINE_PROPERTY));
    EXPECT_EQ(k->get_line_end_property()->get_line_start()->get_line_end_type(), 2);
    // The clone's ends are its own: changing them leaves the source's.
    k->get_line_end_property()->set_line_start(4);
    EXPECT_EQ(l.get_line_end_property()->get_line_start()->get_line_end_type(), 2);
    // These accessors are checked casts: a property of the wrong type ends the program, and one of
    // the right type comes back as the same pointer.
    EXPECT_EXIT(get_line_property(&c), ::testing::ExitedWithCode(1), "property type is not LINE_PROPERTY");
    EXPECT_EQ(get_circle_property(&c), &c);
}

TEST_F(Property, NewPropertiesTakeTheCurrentDefaultLineEnds) {
    // This is the default's own pair and not a copy, so setting an end on it changes what
    // properties made afterwards start with.
    LINE_END_PROPERTY *d = DEFAULT_PROPERTY::default_property->get_line_end_property();
    d->set_line_end(4);
    LINE_PROPERTY l;
    GROUP_PROPERTY g;
    EXPECT_EQ(l.get_line_end_property()->get_line_end()->get_line_end_type(), 4);
    EXPECT_EQ(g.get_line_end_property()->get_line_end()->get_line_end_type(), 4);
    // Shows that l keeps its 4, and also puts the shared default back for the tests that follow.
    d->set_line_end(0);
    EXPECT_EQ(l.get_line_end_property()->get_line_end()->get_line_end_type(), 4) << "taken, not tied to the default";
    // These are the values the default was built with, so they also fail if an earlier test left
    // it changed.
    EXPECT_EQ(DEFAULT_PROPERTY::default_property->get_colour(), 15);
    EXPECT_EQ(DEFAULT_PROPERTY::default_property->get_line_thickness(), 1);
    EXPECT_EXIT(delete DEFAULT_PROPERTY::default_property, ::testing::ExitedWithCode(1),
                "trying to delete 'default_property'");
}

// Two overloads are checked: one takes a kind of object to its property type, the other takes that
// type to an active property id. Ids are not unique: textboxes and code both give 3, and their two
// backgrounds both give 11.
TEST_F(Property, KindMaps) {
    const struct {
        GRAPHIC_OBJECT_TYPE kind;
        PROPERTY_TYPE type;
        ACTIVE_PROPERTY_ID id;
    } rows[] = {{GRAPHIC_OBJECT_LINE, LINE_PROPERTY_TYPE, 0},         {GRAPHIC_OBJECT_CIRCLE, CIRCLE_PROPERTY_TYPE, 4},
                {GRAPHIC_OBJECT_ELIPSE, ELIPSE_PROPERTY_TYPE, 6},     {GRAPHIC_OBJECT_CURVE, CURVE_PROPERTY_TYPE, 1},
                {GRAPHIC_OBJECT_RECTANGLE, RECTANGLE_PROPERTY_TYPE, 5}, {GRAPHIC_OBJECT_GROUP, GROUP_PROPERTY_TYPE, 8},
                {GRAPHIC_OBJECT_TEXTBOX, TEXTBOX_PROPERTY_TYPE, 3},   {GRAPHIC_OBJECT_POLYGON, POLYGON_PROPERTY_TYPE, 7},
                {GRAPHIC_OBJECT_ARC, ARC_PROPERTY_TYPE, 2},           {GRAPHIC_OBJECT_IMAGE, IMAGE_PROPERTY_TYPE, 9},
                {GRAPHIC_OBJECT_GLUE, GLUE_PROPERTY_TYPE, 10},        {GRAPHIC_OBJECT_CODE, CODE_PROPERTY_TYPE, 3}};
    for (auto &r : rows) {
        EXPECT_EQ(PROPERTY::map(r.kind), r.type) << r.kind;
        EXPECT_EQ(PROPERTY::map(r.type), r.id) << r.kind;
    }
    EXPECT_EQ(PROPERTY::map(TEXT_BACKGROUND_PROPERTY_TYPE), 11);
    EXPECT_EQ(PROPERTY::map(CODE_BACKGROUND_PROPERTY_TYPE), 11);
    EXPECT_EQ(PROPERTY::map(GROUP_BACKGROUND_PROPERTY_TYPE), 12);
    // Some kinds of object have no property at all; asking for one ends the program instead of
    // returning a dummy type.
    EXPECT_EXIT(PROPERTY::map(GRAPHIC_OBJECT_GLUEPOINT), ::testing::ExitedWithCode(1), "cannot handle type 12");
    EXPECT_EXIT(PROPERTY::map(GRAPHIC_OBJECT_INST_CODE), ::testing::ExitedWithCode(1), "cannot handle type 14");
    EXPECT_EXIT(PROPERTY::map(DEFAULT_PROPERTY_TYPE), ::testing::ExitedWithCode(1), "invalid type 11");
    // The source is a class with line ends, so it can supply the types that need them as well as
    // those that do not.
    DEFAULT_PROPERTY src;
    src.set_colour(6);
    for (int t = 1; t <= 17; t++) {
        if (t == DEFAULT_PROPERTY_TYPE || t == CAT_PROPERTY_TYPE) continue;
        std::unique_ptr<PROPERTY> p(PROPERTY::build_property_object((PROPERTY_TYPE)t, &src));
        // Types 16 and 17 do not come back as asked: they build a textbox property and a text
        // background property, which report their own types.
        PROPERTY_TYPE want = t == 16 ? TEXTBOX_PROPERTY_TYPE : t == 17 ? TEXT_BACKGROUND_PROPERTY_TYPE : (PROPERTY_TYPE)t;
        EXPECT_EQ(p->get_type(), want) << t;
        EXPECT_EQ(p->get_colour(), 6) << t;
    }
    EXPECT_EXIT(PROPERTY::build_property_object(CAT_PROPERTY_TYPE, &src), ::testing::ExitedWithCode(1),
                "invalid type 12");
}

struct Receiver : TASK {
    PROPERTY *got = nullptr;
    CATAGORY_LIST *list = nullptr;
    // Keeps the property it was handed, so a test can tell which object sent the change.
    void changed(PROPERTY *p) { got = p; }
};

// The dialog stub captures nothing and reports through these two. The flag starts at -1 because 0
// and 1 are both answers the test expects.
PROPERTY *dialog_for = nullptr;
int dialog_close_flag = -1;

TEST_F(Property, DialogsStoreTheCallbackAndChangesReachIt) {
    // The stub opens nothing and returns no frame; the callback must be stored all the same.
    property_dialog_hooks.property_dialog = [](PROPERTY *p, int, int, int close) -> CONTROL_FRAME * {
        dialog_for = p;
        dialog_close_flag = close;
        return nullptr;
    };
    Receiver r;
    LINE_PROPERTY l;
    CIRCLE_PROPERTY second;
    l.invoke_property_dialog(10, 20, task_func(&Receiver::changed), &r, &second);
    EXPECT_EQ(dialog_for, &l);
    EXPECT_EQ(dialog_close_flag, 1);
    l.notify_property_change();
    EXPECT_EQ(r.got, &l);
    second.notify_property_change();
    EXPECT_EQ(r.got, &second) << "the second property got the same callback";
    std::unique_ptr<PROPERTY> c(l.clone_object());
    c->notify_property_change();
    // The clone passes itself to the callback and not the property it was made from.
    EXPECT_EQ(r.got, c.get()) << "a clone keeps the callback";
    CAT_PROPERTY cat;
    cat.invoke_property_dialog(0, 0, task_func(&Receiver::changed), &r, nullptr);
    EXPECT_EQ(dialog_close_flag, 0) << "a category's dialog stays open";
    // The hook is global, so clearing it removes the stub for later tests and also sets up the
    // last case, where the call logs a message and returns null.
    property_dialog_hooks.property_dialog = nullptr;
    LogCapture log;
    EXPECT_EQ(l.invoke_property_dialog(0, 0, task_func(&Receiver::changed), &r, nullptr), nullptr);
    EXPECT_NE(log.text().find("the property dialog is not available"), std::string::npos);
}

TEST_F(Property, DefaultCategoriesCombineIntoTheDefault) {
    CAT_PROPERTY red;
    red.set_colour(3);
    red.set_line_thickness(-1);
    // The mask names only id 5, rectangles; the default is expected to take the colour anyway.
    CATAGORY_LIST::all_catagories().modify("red", &red, 1u << 5);
    DEFAULT_PROPERTY *d = DEFAULT_PROPERTY::default_property;
    CATAGORY_LIST l;
    l.append("red", nullptr, 0);
    d->xxx_notify_catagory_list_change(&l);
    EXPECT_EQ(d->get_colour(), 3);
    // The -1 of "red" does not come through, and the thickness of 1 that the default had before is
    // gone too, which leaves the 0 of a new object.
    EXPECT_EQ(d->get_line_thickness(), 0) << "the combination starts from a fresh default";
    EXPECT_EQ(names(d->get_catagory_list()), std::vector<std::string>{"red"});
    CATAGORY_LIST none;
    // An empty list takes the category off again. Together with the colour 15 and thickness 1 set
    // next, it restores the shared default for later tests.
    d->xxx_notify_catagory_list_change(&none);
    d->set_colour(15);
    d->set_line_thickness(1);
    EXPECT_EQ(d->get_catagory_list()->get_len(), 0);
}

// Whether a pair draws anything is kept beside the pair (drawing reads it
// instead of the two ends): every way of changing the pair must keep it
// true exactly when one end is an arrow (2, 3) or a ball (4, 5).
TEST_F(Property, LineEndPairKnowsWhetherItDrawsAfterEveryChange) {
    // Works out the answer from the two type numbers alone, apart from the stored flag: start -1
    // with end 2 draws, start 0 with end 7 does not.
    auto drawn = [](int s, int e) {
        auto draws = [](int t) { return t >= 2 && t <= 5; };
        return draws(s) || draws(e);
    };
    // Holds both edges of the drawn range, 2 and 5, and values outside it on either side. Every
    // start is tried with every end, 49 pairs in all.
    const int types[] = {-1, 0, 2, 3, 4, 5, 7};
    LINE_END_PROPERTY none;
    EXPECT_FALSE(none.has_drawn_ends());
    // The static form takes a pointer that may be null, for properties without line ends.
    EXPECT_FALSE(LINE_END_PROPERTY::has_drawn_ends(nullptr));
    for (int s : types)
        for (int e : types) {
            SCOPED_TRACE(testing::Message() << "start " << s << " end " << e);
            LINE_END_PROPERTY p;
            p.set_line_start(s);
            p.set_line_end(e);
            EXPECT_EQ(p.has_drawn_ends(), drawn(s, e));
            LINE_END_PROPERTY copied(&p);
            EXPECT_EQ(copied.has_drawn_ends(), drawn(s, e));
            LINE_END_PROPERTY assigned;
            // Given an arrow first, so that copying a pair that draws nothing has to clear the
            // flag; a stale true would show.
            assigned.set_line_start(3);
            assigned.copy(&p);
            EXPECT_EQ(assigned.has_drawn_ends(), drawn(s, e));
            LINE_END_PROPERTY given(LINE_END_OBJECT::create(s), LINE_END_OBJECT::create(e));
            EXPECT_EQ(given.has_drawn_ends(), drawn(s, e));
            LINE_END_PROPERTY by_object;
            // The setters that take an end object must keep the flag right just as those taking a
            // number do.
            by_object.set_line_start(p.get_line_start());
            by_object.set_line_end(p.get_line_end());
            EXPECT_EQ(by_object.has_drawn_ends(), drawn(s, e));
            // Taking an end away again.
            p.set_line_start(-1);
            p.set_line_end(0);
            EXPECT_FALSE(p.has_drawn_ends());
        }
}

}  // namespace

// Equal properties are shared: one is kept, the holders counted; a holder
// that changes its property gets its own first and the others keep theirs.
TEST_F(Setup, SharedPropertiesAreCountedAndCopiedBeforeAChange) {
    auto made = [] {
        LINE_PROPERTY *p = new LINE_PROPERTY();
        p->set_colour(9);
        p->get_line_end_property()->set_line_end(2);
        return p;
    };
    PROPERTY *a = PROPERTY::share(made());
    // share() takes over the object it is given, so the caller must go on with the pointer
    // returned and not with the one passed in.
    PROPERTY *b = PROPERTY::share(made());
    ASSERT_EQ(a, b) << "the equal one given is deleted";
    PROPERTY *c = PROPERTY::hold(a);
    EXPECT_EQ(c, a);
    EXPECT_EQ(a->get_holder_cnt(), 3);
    LINE_PROPERTY plain;
    plain.set_colour(9);
    plain.get_line_end_property()->set_line_end(2);
    // The argument is a local variable, so hold() cannot keep it and leaves it with the caller.
    // Finding the equal one raises the count from 3 to 4.
    PROPERTY *d = PROPERTY::hold(&plain);
    EXPECT_EQ(d, a) << "a copy of an unshared equal is the shared one";
    EXPECT_EQ(a->get_holder_cnt(), 4);

    // With four holders the property cannot be handed over, so the caller gets a copy and its
    // holding is given up: 4 becomes 3. The variable b still points at the shared one but no
    // longer counts as a holder.
    PROPERTY *mine = PROPERTY::own(b);
    ASSERT_NE(mine, a);
    EXPECT_FALSE(mine->is_shared());
    mine->set_colour(3);
    mine->get_line_end_property()->set_line_start(4);
    EXPECT_EQ(a->get_colour(), 9);
    // The copy has line ends of its own, so the start of 4 set on it does not reach the shared
    // pair.
    EXPECT_EQ(LINE_END_OBJECT::get_line_end_type(a->get_line_end_property()->get_line_start()), 0);
    EXPECT_EQ(a->get_holder_cnt(), 3);
    EXPECT_EQ(PROPERTY::own(mine), mine) << "an unshared property is its holder's already";
    EXPECT_EQ(PROPERTY::share(PROPERTY::own(mine)), mine) << "no equal is shared: it becomes the shared one";
    PROPERTY::release(mine);

    PROPERTY::release(c);
    PROPERTY::release(d);
    // Three were left after own(); letting c and d go leaves one.
    EXPECT_EQ(a->get_holder_cnt(), 1);
    // With a single holder no copy is needed. The object leaves the shared ones before it is
    // changed, or a later search for its old value could return it with the new colour.
    PROPERTY *last = PROPERTY::own(a);
    EXPECT_EQ(last, a) << "the last holder takes it over";
    EXPECT_FALSE(last->is_shared());
    last->set_colour(1);
    PROPERTY *fresh = PROPERTY::share(made());
    EXPECT_NE(fresh, last) << "a property taken over is no longer offered";
    PROPERTY::release(fresh);
    PROPERTY::release(last);
}

// Properties that differ in anything a copy carries are never one.
TEST_F(Setup, PropertiesDifferingInAnyCopiedFieldAreNotShared) {
    CATAGORY_LIST cats;
    cats.create("red");
    struct {
        const char *what;
        std::function<void(PROPERTY *)> change;
    } rows[] = {
        {"colour", [](PROPERTY *p) { p->set_colour(10); }},
        {"thickness", [](PROPERTY *p) { p->set_line_thickness(4); }},
        {"filled", [](PROPERTY *p) { p->make_filled(1); }},
        {"line start", [](PROPERTY *p) { p->get_line_end_property()->set_line_start(1); }},
        {"line end", [](PROPERTY *p) { p->get_line_end_property()->set_line_end(5); }},
        {"categories", [&cats](PROPERTY *p) { p->change_catagory_list(&cats); }},
    };
    // A curve has line ends, so the rows can change those as well as the plain fields.
    PROPERTY *base = PROPERTY::share(new CURVE_PROPERTY());
    for (auto &r : rows) {
        PROPERTY *p = new CURVE_PROPERTY();
        r.change(p);
        PROPERTY *s = PROPERTY::share(p);
        EXPECT_NE(s, base) << r.what;
        PROPERTY *q = new CURVE_PROPERTY();
        r.change(q);
        // A second object with the same change must find the first. Without this, a comparison
        // that never matched anything would pass the check above.
        EXPECT_EQ(PROPERTY::share(q), s) << r.what << ": an equal one is";
        // Both share() calls counted a holder on s, so it is released twice.
        PROPERTY::release(s);
        PROPERTY::release(s);
    }
    PROPERTY *line = PROPERTY::share(new LINE_PROPERTY());
    // The attributes may agree, but the class is part of the value.
    EXPECT_NE(line, base) << "another class";
    OWNER_FOR_SHARING owner;
    PROPERTY *called = new CURVE_PROPERTY();
    // Called for the callback it stores, which is then the one difference from base.
    called->invoke_property_dialog(0, 0, task_func(&OWNER_FOR_SHARING::changed), &owner, nullptr);
    PROPERTY *with_callback = PROPERTY::share(called);
    EXPECT_NE(with_callback, base) << "a callback";
    EXPECT_EQ(PROPERTY::hold(base), base);
    EXPECT_EQ(base->get_holder_cnt(), 2);
    // base is listed twice because share() and hold() each added a holder.
    for (PROPERTY *p : {line, with_callback, base, base}) PROPERTY::release(p);
}

// Many shared values, some let go in between: each value still finds its
// one shared property, and a value let go is shared anew.
TEST_F(Setup, ManySharedValuesComeAndGo) {
    auto of_colour = [](int c) {
        PROPERTY *p = new RECTANGLE_PROPERTY();
        p->set_colour(c);
        return p;
    };
    const int n = 1500;  // the table some three quarters full
    std::vector<PROPERTY *> held;
    for (int c = 0; c < n; c++) held.push_back(PROPERTY::share(of_colour(c)));
    // Lets go of 0, 3, 6 and so on, 500 of the 1500, which leaves gaps among the values that must
    // still be found.
    for (int c = 0; c < n; c += 3) PROPERTY::release(held[c]);
    for (int c = 0; c < n; c++) {
        PROPERTY *again = PROPERTY::share(of_colour(c));
        if (c % 3 == 0) {
            // The old one went with its last holder, so this is a new property with one holder,
            // and it takes over the slot in held.
            EXPECT_EQ(again->get_holder_cnt(), 1) << c;
            held[c] = again;
        } else {
            EXPECT_EQ(again, held[c]) << c;
            EXPECT_EQ(again->get_holder_cnt(), 2) << c;
            PROPERTY::release(again);
        }
        // Still readable after the release above, because held[c] remains a holder of the same
        // property.
        EXPECT_EQ(again->get_colour(), c);
    }
    // By now each entry stands for exactly one holder, so one release apiece lets them all go.
    for (PROPERTY *p : held) PROPERTY::release(p);
}

// Holding a value looks for its shared equal before copying it, the one
// found last for the kind first.  A value whose last holder went, or that
// its holder took over to change, is shared anew; a held value is found
// whatever was held in between.
TEST_F(Setup, HoldingFindsTheSharedEqualOnlyWhileItIsShared) {
    LINE_PROPERTY model, other;
    model.set_colour(3);
    other.set_colour(4);
    PROPERTY *a = PROPERTY::hold(&model);
    ASSERT_NE(a, &model) << "the model stays the caller's";
    EXPECT_EQ(PROPERTY::hold(&model), a);
    PROPERTY *b = PROPERTY::hold(&other);
    EXPECT_NE(b, a);
    // Going back to the model after the other value shows that remembering the last find is a
    // shortcut and not the only way to an equal.
    EXPECT_EQ(PROPERTY::hold(&model), a) << "found again after another value";
    EXPECT_EQ(a->get_holder_cnt(), 3);
    EXPECT_EQ(PROPERTY::hold(&other), b);
    EXPECT_EQ(b->get_holder_cnt(), 2);
    EXPECT_EQ(PROPERTY::hold(&model), a) << "the value found last is the one that goes";
    // The model was held four times, so the fourth release is the last. It was also the value
    // found last, so the remembered one has to be forgotten with it.
    for (int i = 0; i < 4; i++) PROPERTY::release(a);
    PROPERTY *again = PROPERTY::hold(&model);
    // The count is checked and not the address, since a new property may be given the memory of
    // the one just freed.
    EXPECT_EQ(again->get_holder_cnt(), 1) << "shared anew once its last holder went";
    EXPECT_EQ(again->get_colour(), 3);

    // Taken over by its only holder: no longer offered.
    EXPECT_EQ(PROPERTY::hold(&model), again);
    // Drops the holder added by the line above, so that own() meets a count of 1 and hands over
    // the object itself.
    PROPERTY::release(again);
    PROPERTY *mine = PROPERTY::own(again);
    EXPECT_EQ(mine, again);
    EXPECT_FALSE(mine->is_shared());
    PROPERTY *fresh = PROPERTY::hold(&model);
    // The one taken over still has colour 3 and was the last found, yet it must not be offered,
    // because its holder is free to change it.
    EXPECT_NE(fresh, mine);
    EXPECT_EQ(fresh->get_holder_cnt(), 1);
    EXPECT_FALSE(mine->is_shared());
    mine->set_colour(5);
    EXPECT_EQ(PROPERTY::hold(&model), fresh);
    EXPECT_EQ(fresh->get_colour(), 3);
    // No longer shared, it belongs to the test alone and is deleted directly; fresh and b have two
    // holders each and are released twice.
    delete mine;
    PROPERTY::release(fresh);
    PROPERTY::release(fresh);
    PROPERTY::release(b);
    PROPERTY::release(b);
}
