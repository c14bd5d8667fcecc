// Tokens and categories: interning, name normalisation, list operations,
// the resolution of effective attributes (hierarchies, cycles, deep chains,
// unknown names), the "catagory_list" and "cat" records and the category
// refresh of objects.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "objects/property.h"
#include "record_util.h"
#include "test_kinds.h"

namespace {

// Copies the names out in list order, so one vector comparison checks both which categories are
// present and their sequence.
std::vector<std::string> names(CATAGORY_LIST *l) {
    std::vector<std::string> v;
    for (int i = 0; i < l->get_len(); i++) v.push_back(l->get_name(i));
    return v;
}

// The three predefined tokens fill slots 0 to 2 and the loop adds t3 to t15, which makes 16
// entries in a table of 16. Only the seventeenth token forces growth, by another 16 to 32.
TEST(Token, TableGrowsBySixteen) {
    TOKEN::TOKEN_LIST &t = TOKEN::token_list();
    // The table is shared by the whole process, so these counts hold only if nothing else has
    // interned a token yet. Otherwise the test has no known starting point and skips.
    if (t.get_len() != 3 || t.get_capacity() != 16) GTEST_SKIP() << "table already used";
    for (int i = 3; i < 16; i++) TOKEN(("t" + std::to_string(i)).c_str(), 2);
    EXPECT_EQ(t.get_capacity(), 16);
    TOKEN("seventeenth", 2);
    EXPECT_EQ(t.get_len(), 17);
    EXPECT_EQ(t.get_capacity(), 32);
}

TEST(Token, PredefinedInterningAndLookUp) {
    EXPECT_STREQ(invalid_tok.get_str(), "<<INVALID TOKEN>>");
    EXPECT_STREQ(undefined_tok.get_str(), "<<UNDEFINED TOKEN>>");
    EXPECT_STREQ(null_tok.get_str(), "<<NULL>>");
    EXPECT_EQ(null_tok.get_indx(), 2);
    EXPECT_EQ(null_tok.get_type(), 1);
    TOKEN d;
    EXPECT_TRUE(d == invalid_tok);
    // The type is part of a token's identity: "red" of type 2 gives the same token twice, while
    // "red" of type 1 is a different one.
    TOKEN a("red", 2), b("red", 2), c("red", 1);
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a != c);
    EXPECT_EQ(c.get_type(), 1);
    // The length is taken after "red" is interned, so the check below proves that get_token() only
    // looks up: an unknown name yields undefined_tok and adds no entry.
    int n = TOKEN::token_list().get_len();
    EXPECT_TRUE(TOKEN::get_token("never interned", 2) == undefined_tok);
    EXPECT_TRUE(TOKEN::get_token("red", 2) == a);
    EXPECT_EQ(TOKEN::token_list().get_len(), n);
    // Index n is one past the last entry. The call ends the process with status 1, which the death
    // test observes in a child process, so the remaining tests still run.
    EXPECT_EXIT(TOKEN::token_list().get_token_desc(n), ::testing::ExitedWithCode(1), "invalid indx");
}

// The registry behind all_catagories() is static state shared by the tests. It is emptied before
// and after each one, so no test sees categories left by another or depends on the order of
// running.
struct Categories : ::testing::Test {
    void SetUp() override {
        install_property_loaders();
        // Made once and left in place for later tests, since the pointer is global and is not
        // cleared by TearDown().
        if (!DEFAULT_PROPERTY::default_property)
            DEFAULT_PROPERTY::default_property = DEFAULT_PROPERTY::init_default_property();
        CATAGORY_LIST::reset_all_catagory_tables();
    }
    void TearDown() override { CATAGORY_LIST::reset_all_catagory_tables(); }

    // A category of the registry: its colour, thickness, filled flag, mask
    // and the categories it belongs to.
    static void define(const char *name, int colour, int thickness, int filled, ACTIVE_PROPERTY_MASK mask,
                       std::vector<const char *> parents = {}, int end_type = 0) {
        // Everything built here is local and gone on return. The name may be in any case, as "Red"
        // is stored as "red", but the parents must be normalised by hand because TOKEN interns
        // text as given.
        CAT_PROPERTY p;
        p.set_colour(colour);
        p.set_line_thickness(thickness);
        p.make_filled(filled);
        p.get_line_end_property()->set_line_end(end_type);
        CATAGORY_LIST l;
        // A parent is given by name alone, with a null property and an empty mask, so it may be
        // defined later or not at all. The cycle test relies on this when "a" names "b" before "b"
        // exists.
        for (const char *q : parents) l.append(TOKEN(CATAGORY_LIST::validate_catagory_name(q), 2), nullptr, 0);
        p.change_catagory_list(&l);
        CATAGORY_LIST::all_catagories().modify(name, &p, mask);
    }
    // The order of n is the order of precedence in the resolved property. Names are normalised
    // first so that they match the registry's spelling.
    static CATAGORY_LIST list_of(std::vector<const char *> n) {
        CATAGORY_LIST l;
        for (const char *q : n) l.append(TOKEN(CATAGORY_LIST::validate_catagory_name(q), 2), nullptr, 0);
        return l;
    }
    // The resolved property belongs to the caller, hence the unique_ptr. It is null for an empty
    // list, so tests that dereference it directly must pass at least one name.
    static std::unique_ptr<PROPERTY> resolve(CATAGORY_LIST *l, PROPERTY_TYPE t = LINE_PROPERTY_TYPE) {
        EFFECTIVE_PROPERTY e;
        return std::unique_ptr<PROPERTY>(e.get_property(l, t));
    }
};

// A mask has one bit per property id: bit 0 for lines, bit 4 for circles, and ALL sets the
// fourteen bits 0 to 13.
const ACTIVE_PROPERTY_MASK LINES = 1u << 0, CIRCLES = 1u << 4, ALL = 0x3fffu;

// Letters become lower case, outer blanks go and inner runs of blanks shrink to one. A tab is
// dropped rather than treated as a blank, so "A\tB" gives "ab". In "x \x01 y" the control byte
// goes as well and the two blanks around it merge.
TEST_F(Categories, NamesAreNormalised) {
    const struct {
        const char *in, *out;
    } cases[] = {{"  Red   Line  ", "red line"}, {"   ", ""},         {"", ""},
                 {"A\tB", "ab"},               {"caf\xc3\xa9", "caf"}, {"x \x01 y", "x y"},
                 {"MENU OPTION", "menu option"}};
    for (auto &c : cases) EXPECT_STREQ(CATAGORY_LIST::validate_catagory_name(c.in), c.out) << c.in;
    // A thousand characters come back whole, so the result is not cut to a short fixed length.
    std::string longname(1000, 'Q');
    EXPECT_EQ(std::string(CATAGORY_LIST::validate_catagory_name(longname.c_str())), std::string(1000, 'q'));
}

TEST_F(Categories, TheFirstCategoryHasTheLastWord) {
    define("a", 3, -1, 0, LINES);
    define("b", 7, 5, 1, LINES);
    CATAGORY_LIST l = list_of({"a", "b"});
    // Each attribute is settled on its own: colour 3 comes from a, thickness falls through a's -1
    // to b's 5, and the filled flag is a's 0 although b has 1.
    auto p = resolve(&l);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(typeid(*p), typeid(LINE_PROPERTY));
    EXPECT_EQ(p->get_colour(), 3);
    EXPECT_EQ(p->get_line_thickness(), 5) << "a's -1 leaves b's thickness";
    EXPECT_EQ(p->is_filled(), 0) << "the filled flag of the first covering category wins";
    EXPECT_EQ(names(p->get_catagory_list()), (std::vector<std::string>{"a", "b"}));
    // A circle is covered by neither.
    auto c = resolve(&l, CIRCLE_PROPERTY_TYPE);
    // A list whose categories do not cover the type still gives a property, with colour 0. Only an
    // empty list gives null, as EmptyListsAndMasks checks.
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->get_colour(), 0);
}

TEST_F(Categories, OwnAttributesOverrideInheritedOnes) {
    define("b", 7, 5, 1, LINES, {}, 4);
    define("a", 3, -1, 0, LINES, {"b"});
    define("c", 0, -1, 1, 0, {"b"});  // covers nothing itself, passes b on
    CATAGORY_LIST l = list_of({"a"});
    auto p = resolve(&l);
    EXPECT_EQ(p->get_colour(), 3);
    EXPECT_EQ(p->get_line_thickness(), 5);
    // Category a was defined with line end type 0, and b's 4 shows through, so a zero type does
    // not override an inherited one.
    EXPECT_EQ(p->get_line_end_property()->get_line_end()->get_line_end_type(), 4);
    CATAGORY_LIST m = list_of({"c"});
    auto q = resolve(&m);
    // The mask of c is 0, so its own colour 0 is ignored and b's 7 arrives through it. An empty
    // mask stops a category's own attributes, not the walk to its parents.
    EXPECT_EQ(q->get_colour(), 7);
    EXPECT_EQ(q->is_filled(), 1);
}

TEST_F(Categories, CyclesAreCutSilently) {
    define("a", 3, -1, 0, LINES, {"b"});
    define("b", 7, 2, 0, LINES, {"a"});
    define("self", 9, -1, 0, LINES, {"self"});
    LogCapture cap;
    CATAGORY_LIST l = list_of({"a"}), s = list_of({"self"});
    // The walk goes from a to b and would return to a. The colour 3 is a's own, and the thickness
    // 2 shows that b was still visited before the cycle was cut.
    auto p = resolve(&l);
    EXPECT_EQ(p->get_colour(), 3);
    EXPECT_EQ(p->get_line_thickness(), 2);
    EXPECT_EQ(resolve(&s)->get_colour(), 9);
    // A cycle is legal input and logs nothing, unlike the overlong chain in the next test.
    EXPECT_EQ(cap.text(), "");
}

TEST_F(Categories, ADeepChainIsReportedAndCut) {
    // c0 belongs to c1, c1 to c2 ... c149; only c99 and c100 set a thickness.
    for (int i = 149; i >= 0; i--) {
        std::string n = "c" + std::to_string(i), up = "c" + std::to_string(i + 1);
        // The vector holds only the pointer into up, which stays valid because up outlives the
        // call. Every category but c99 and c100 has thickness -1, so none of the others can supply
        // the value tested below.
        define(n.c_str(), 0, i == 99 ? 9 : i == 100 ? 8 : -1, 0, LINES,
               i < 149 ? std::vector<const char *>{up.c_str()} : std::vector<const char *>{});
    }
    CATAGORY_LIST l = list_of({"c0"});
    LogCapture cap;
    auto p = resolve(&l);
    ASSERT_NE(p, nullptr);
    // Thickness 9 can come only from c99, the hundredth category counted from c0, so the walk must
    // get at least that far before it is cut.
    EXPECT_EQ(p->get_line_thickness(), 9) << "the walk stops before c100";
    std::string log = cap.text();
    size_t at = log.find("catagory stack overflow");
    EXPECT_NE(at, std::string::npos);
    EXPECT_EQ(log.find("catagory stack overflow", at + 1), std::string::npos) << "reported once";
    EFFECTIVE_PROPERTY e;
    // refresh() fills the properties of all ids at once instead of resolving one type, and must
    // reach the same depth. Id 0 is the line property.
    e.refresh(&l);
    EXPECT_EQ(e.get_property(0)->get_line_thickness(), 9);
}

TEST_F(Categories, UnknownNamesGiveNothing) {
    define("a", 3, 4, 1, LINES);
    // ghost: interned past the end of the table, never given a property.
    CATAGORY_LIST l = list_of({"ghost-before", "a", "zz ghost after"});
    auto p = resolve(&l);
    EXPECT_EQ(p->get_colour(), 3);
    // A name without a registry entry stays in the list but has mask 0 and a null property,
    // whether asked for by index or by name. Callers must therefore check the property before
    // using it.
    EXPECT_EQ(l.get_mask(0), 0u);
    EXPECT_EQ(l.get_property(2), nullptr);
    EXPECT_EQ(l.get_property("ghost-before"), nullptr);
    EXPECT_EQ(l.get_mask("nothing at all"), 0u);
    EXPECT_EQ(l.get_id("never added"), -1);
    EFFECTIVE_PROPERTY e;
    e.refresh(&l);
    EXPECT_EQ(e.get_property(0)->get_colour(), 3);
    // The union works on names alone, so names unknown to the registry are carried over too, in
    // the same order.
    CATAGORY_LIST u;
    u.cat_union(&l);
    EXPECT_EQ(names(&u), names(&l));
    CATAGORY_LIST only = list_of({"ghost-before"});
    auto g = resolve(&only);
    // Even a list of nothing but unknown names resolves to a property. It has colour 0 and keeps
    // the name, so the membership is not lost.
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->get_colour(), 0);
    EXPECT_EQ(names(g->get_catagory_list()), std::vector<std::string>{"ghost-before"});
}

TEST_F(Categories, EmptyListsAndMasks) {
    CATAGORY_LIST empty;
    for (int t = 1; t <= 17; t++) {
        // The default and category types are left out; each of the other types must give null for
        // an empty list.
        if (t == DEFAULT_PROPERTY_TYPE || t == CAT_PROPERTY_TYPE) continue;
        EXPECT_EQ(resolve(&empty, (PROPERTY_TYPE)t), nullptr) << t;
    }
    // map() turns an id into its mask bit, 1 shifted left by the id, except that id 9 gives 0 and
    // so can be covered by no category. Id 4 gives 16, the CIRCLES bit.
    const ACTIVE_PROPERTY_MASK want[14] = {1, 2, 4, 8, 16, 32, 64, 128, 256, 0, 1024, 2048, 4096, 8192};
    for (int id = 0; id < 14; id++) EXPECT_EQ(EFFECTIVE_PROPERTY::map(id), want[id]) << id;
    EXPECT_EXIT(EFFECTIVE_PROPERTY::map(14), ::testing::ExitedWithCode(1), "invalid property id 14");
    define("all", 5, 2, 1, ALL);
    CATAGORY_LIST l = list_of({"all"});
    EFFECTIVE_PROPERTY e;
    e.refresh(&l);
    // ALL has bit 9 set, yet id 9 keeps colour 0 because map(9) is 0 and matches no mask.
    for (int id = 0; id < 14; id++) EXPECT_EQ(e.get_property(id)->get_colour(), id == 9 ? 0 : 5) << id;
    std::unique_ptr<DEFAULT_PROPERTY> d(e.combine_all_properties(&l));
    EXPECT_EQ(d->get_colour(), 5);
    EXPECT_EQ(names(d->get_catagory_list()), std::vector<std::string>{"all"});
}

TEST_F(Categories, ListOperations) {
    CATAGORY_LIST l = list_of({"a", "b", "c"});
    // Up means towards the end of the list and down towards its start. Moving c up or a down would
    // leave the list, so both return 0 and change nothing; a successful move swaps two neighbours
    // and returns 1.
    EXPECT_EQ(l.move_up("c"), 0);
    EXPECT_EQ(l.move_down("a"), 0);
    EXPECT_EQ(names(&l), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(l.move_up("a"), 1);
    EXPECT_EQ(names(&l), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(l.move_down("c"), 1);
    EXPECT_EQ(names(&l), (std::vector<std::string>{"b", "c", "a"}));
    // The name is normalised before the search, so "C" removes "c". The second call finds nothing
    // and returns 0.
    EXPECT_EQ(l.delete_obj("C"), 1);
    EXPECT_EQ(l.delete_obj("c"), 0);
    EXPECT_EQ(names(&l), (std::vector<std::string>{"b", "a"}));

    CATAGORY_LIST m = list_of({"a", "b", "c"}), added = list_of({"x"}), removed = list_of({"b"}),
                  order = list_of({"x", "a"});
    // The additions give a, b, c, x and the removal leaves a, c, x. The order list then decides
    // what stays as well as the sequence: c is not named in it and drops out, leaving x, a.
    m.modify(&added, &removed, &order);
    EXPECT_EQ(names(&m), (std::vector<std::string>{"x", "a"}));

    CATAGORY_LIST p = list_of({"a", "b"}), q = list_of({"b", "d", "a", "e"});
    // The difference holds the names of q that p lacks, in q's order. It is a new list that the
    // caller must delete.
    std::unique_ptr<CATAGORY_LIST> diff(q.cat_diff(&p));
    EXPECT_EQ(names(diff.get()), (std::vector<std::string>{"d", "e"}));
    // The union keeps p's own order and appends only what is new, so b and a are not repeated or
    // moved.
    p.cat_union(&q);
    EXPECT_EQ(names(&p), (std::vector<std::string>{"a", "b", "d", "e"}));
    CATAGORY_LIST copy(p);
    EXPECT_EQ(names(&copy), names(&p));

    // One property per name: setting it through one list changes it everywhere.
    define("shared", 1, 1, 0, LINES);
    CATAGORY_LIST one = list_of({"shared"}), two = list_of({"x", "shared"});
    CAT_PROPERTY np;
    np.set_colour(12);
    // The list holds no property of its own: the call changes the registry's entry for the name,
    // which list two then reads at its own index 1.
    one.set_property(0, &np);
    EXPECT_EQ(two.get_property(1)->get_colour(), 12);
    EXPECT_NE(two.get_property(1), &np) << "the table keeps a clone";
    EXPECT_TRUE(two.get_property(1)->property_in_use());
    // Creating a name that already exists, in whatever case, returns the existing index instead of
    // adding a second entry.
    EXPECT_EQ(CATAGORY_LIST::all_catagories().create("Shared"), CATAGORY_LIST::all_catagories().get_id("shared"));
    // By now l holds just b and a, so index 5 is out of range, which ends the process rather than
    // returning null.
    EXPECT_EXIT(l.get_name(5), ::testing::ExitedWithCode(1), "invalid indx = 5");
}

// An address used only for comparison and never dereferenced, so the test needs no real menu.
CUSTOM_MENU *const menu_marker = reinterpret_cast<CUSTOM_MENU *>(0x1000);
// The builder hook is a plain function pointer and its lambda can capture nothing, so it passes
// the names out through this variable.
std::vector<std::string> menu_names;

TEST_F(Categories, CustomMenuTakesTheMenuOptionCategories) {
    define("menu option", 0, -1, 0, 0);
    define("first", 1, -1, 0, LINES, {"menu option"});
    define("plain", 2, -1, 0, LINES);
    // Belonging to "menu option" counts at any position among the parents, here the second.
    // "plain" and "menu option" itself do not belong to it and stay out of the menu.
    define("second", 3, -1, 0, LINES, {"plain", "menu option"});
    catagory_custom_menu_builder = [](int n, const char *const *v) {
        menu_names.assign(v, v + n);
        return menu_marker;
    };
    EXPECT_EQ(CATAGORY_LIST::all_catagories().build_custom_menu(), menu_marker);
    EXPECT_EQ(menu_names, (std::vector<std::string>{"first", "second"}));
    // Without a builder the registry must log a message and return null instead of calling through
    // the pointer. This also leaves the hook empty for later tests.
    catagory_custom_menu_builder = nullptr;
    LogCapture cap;
    EXPECT_EQ(CATAGORY_LIST::all_catagories().build_custom_menu(), nullptr);
    EXPECT_NE(cap.text().find("custom menus are not available"), std::string::npos);
}

TEST_F(Categories, CatalogueListRecordKeepsTheOrderAndTheText) {
    bool ok = false;
    std::unique_ptr<CATAGORY_LIST> l(
        static_cast<CATAGORY_LIST *>(record_util::read_record("[catagory_list 'a' 'B b' 'c']", &ok)));
    ASSERT_TRUE(ok);
    // Unlike the registry, the list record does not normalise: 'B b' keeps its capital, so a
    // document's list text survives a read and a write unchanged.
    EXPECT_EQ(names(l.get()), (std::vector<std::string>{"a", "B b", "c"})) << "interned as written";
    std::unique_ptr<CATAGORY_LIST> e(static_cast<CATAGORY_LIST *>(record_util::read_record("[catagory_list ]", &ok)));
    ASSERT_TRUE(ok);
    EXPECT_EQ(e->get_len(), 0);
    EXPECT_EQ(record_util::export_text([&](WRITE_OBJECT_LIST *w) { e->save(w); }), "\n[catagory_list\n]");
    for (DATA_FILE_TYPE form : {DATA_FILE_EXPORT, DATA_FILE_NATIVE}) {
        std::unique_ptr<CATAGORY_LIST> back(static_cast<CATAGORY_LIST *>(
            record_util::round_trip(form, [&](WRITE_OBJECT_LIST *w) { l->save(w); })));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(names(back.get()), names(l.get()));
    }
}

TEST_F(Categories, CatRecordsCarryTheRegistry) {
    define("base", 0, 2, 0, CIRCLES);
    define("Red", 3, 4, 1, LINES | CIRCLES, {"base"}, 2);
    std::string text = record_util::export_text(CATAGORY_LIST::save_all_catagories);
    // The number after the name is the mask: 16 is CIRCLES alone, and 17 is LINES and CIRCLES
    // together. "Red" is written in lower case, and base has no catagory_list record because its
    // list is empty.
    EXPECT_EQ(text,
              "\n[cat 'base' 16\n\t[cat_property 0 2 0\n\t\t[line_end 0 ]\n\t\t[line_end 0 ]\n\t]\n]"
              "\n[cat 'red' 17\n\t[cat_property 3 4 1\n\t\t[line_end 0 ]\n\t\t[line_end 2 ]"
              "\n\t\t[catagory_list 'base' ]\n\t]\n]");
    for (DATA_FILE_TYPE form : {DATA_FILE_EXPORT, DATA_FILE_NATIVE}) {
        TempDir dir;
        std::string p = dir.file("c.vlm");
        {
            WRITE_OBJECT_LIST w(p.c_str(), form, nullptr);
            write_header(&w);
            ASSERT_EQ(w.finish(), 0);
        }
        // The registry is emptied between writing and reading, so what is found afterwards can
        // only have come from the document.
        CATAGORY_LIST::reset_all_catagory_tables();
        bool ok = false;
        record_util::read_document(slurp(p), &ok);
        ASSERT_TRUE(ok);
        CATAGORY_LIST &all = CATAGORY_LIST::all_catagories();
        EXPECT_EQ(names(&all), (std::vector<std::string>{"base", "red"}));
        EXPECT_EQ(all.get_mask("red"), LINES | CIRCLES);
        EXPECT_EQ(all.get_property("red")->get_colour(), 3);
        EXPECT_EQ(names(all.get_property("red")->get_catagory_list()), std::vector<std::string>{"base"});
        CATAGORY_LIST l = list_of({"red"});
        // Both red and its parent base cover circles, so this also checks precedence after a read:
        // red's thickness 4 wins over base's 2.
        EXPECT_EQ(resolve(&l, CIRCLE_PROPERTY_TYPE)->get_line_thickness(), 4);
    }
    // A second record of a name updates it in place.
    bool ok = false;
    // This document has no "line" wrapper; the record acts on the registry alone. 'RED' matches
    // "red", so the length stays 2, and the new mask 1 replaces 17 rather than being merged with
    // it.
    record_util::read_document(
        "!VELM 2.4 export\n[cat 'RED' 1 [cat_property 8 1 0 [line_end 0 ] [line_end 0 ]]]", &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(CATAGORY_LIST::all_catagories().get_len(), 2);
    EXPECT_EQ(CATAGORY_LIST::all_catagories().get_property("red")->get_colour(), 8);
    EXPECT_EQ(CATAGORY_LIST::all_catagories().get_mask("red"), 1u);
}

TEST_F(Categories, BadCategoryRecordsFailTheReadAndChangeNothing) {
    define("keep", 4, 1, 0, LINES);
    // The two line ends that complete a cat_property, kept apart so that each case below can be
    // wrong in just one other respect.
    const char *ends = " [line_end 0 ] [line_end 0 ]";
    const std::string cases[] = {
        "[cat 'x' 1 ]",
        std::string("[cat 'x' [cat_property 1 1 0") + ends + "]]",
        std::string("[cat 1 [cat_property 1 1 0") + ends + "]]",
        std::string("[cat 'x' 'y' [cat_property 1 1 0") + ends + "]]",
        std::string("[cat 'x' 1 [line_property 1 1 0") + ends + "]]",
        std::string("[cat 'x' 1 [cat_property 1 1 0") + ends + "] 7 ]",
        std::string("[cat 'x' 0 1 [cat_property 1 1 0") + ends + "]]",
        "[cat 'x' 1 [cat_property 1 1 0 ]]",
        std::string("[cat 'keep' 1 [cat_property 9 1 0") + ends + "] [catagory_list 'a' ]]",
        "[cat ]",
        "[catagory_list 'a' [line_end 1 ]]",
        "[catagory_list [catagory_list 'a' ] 'b' ]",
    };
    // The cases share one registry, so a category left behind by any of them would also show in
    // the checks that follow. The 'keep' case matters most: its property is valid and only the
    // extra list after it is wrong, so nothing may be stored before the whole record has been
    // checked.
    for (const std::string &c : cases) {
        bool ok = true;
        std::string log;
        void *v = record_util::read_record(c, &ok, &log);
        EXPECT_FALSE(ok) << c;
        EXPECT_EQ(v, nullptr) << c;
        EXPECT_EQ(names(&CATAGORY_LIST::all_catagories()), std::vector<std::string>{"keep"}) << c;
        EXPECT_EQ(CATAGORY_LIST::all_catagories().get_property("keep")->get_colour(), 4) << c;
    }
}

// Objects refresh their property from their categories, free glue points
// as glue and instance code as code.
TEST_F(Categories, ObjectsRefreshFromTheirCategories) {
    // Bit 10 covers glue objects and bit 3 covers text boxes and code, so each row below tells
    // which bit its kind of object is matched against.
    define("g", 6, 3, 0, 1u << 10);
    define("t", 11, 2, 0, 1u << 3);
    DDEV d;
    const struct {
        GRAPHIC_OBJECT_TYPE kind;
        const char *cat;
        int colour;
    } rows[] = {{GRAPHIC_OBJECT_LINE, "g", 0},
                {GRAPHIC_OBJECT_GLUE, "g", 6},
                {GRAPHIC_OBJECT_GLUEPOINT, "g", 6},
                {GRAPHIC_OBJECT_TEXTBOX, "t", 11},
                {GRAPHIC_OBJECT_CODE, "t", 11},
                {GRAPHIC_OBJECT_INST_CODE, "t", 11}};
    for (auto &r : rows) {
        TEXTBOX_PROPERTY p;
        // The starting colour 1 differs from every colour expected, so a row passes only if the
        // refresh really replaced it. The line row ends at 0 because "g" does not cover lines.
        p.set_colour(1);
        CATAGORY_LIST l = list_of({r.cat});
        p.change_catagory_list(&l);
        TEST_OBJECT o(&d, &p);
        // A TEST_OBJECT starts as a line, so the line row needs no change of type. The others must
        // change before the refresh, which picks the mask bit by type.
        if (r.kind != GRAPHIC_OBJECT_LINE) o.change_object_type(GRAPHIC_OBJECT_LINE, r.kind);
        o.refresh_catagory_list();
        EXPECT_EQ(o.get_colour(), r.colour) << r.kind;
    }
    // A category change without a window: the property takes the list and
    // the object refreshes.
    LINE_PROPERTY lp;
    define("blue", 9, 1, 0, LINES);
    TEST_OBJECT o(&d, &lp);
    CATAGORY_LIST nl = list_of({"blue"});
    o.notify_catagory_list_change(&nl);
    EXPECT_EQ(o.get_colour(), 9);
    EXPECT_STREQ(o.get_cat(), "blue");
}

}  // namespace
