// Custom menus: the option list, its record in both document forms, the
// leaves of a build and the lifetime of their dispatchers.
#include <string>
#include <vector>

#include "objects/custom_menu_record.h"
#include "objects/keywords.h"
#include "settings/settings_test_util.h"
#include "objects/object_list.h"
#include "objects/read_object_list.h"
#include "objects/write_object_list.h"
#include "raster/font.h"
#include "support/tempdir.h"
#include "toolkit/custom_menu.h"
#include "toolkit/wdemo/widget_test_util.h"

namespace {

using namespace wtest;

// Follows a custom menu from its list of texts to an open menu and to its saved record.
// CUSTOM_MENU collects up to 30 different texts; build_custom_menu() turns them into menu leaves
// whose dispatchers call the receiver with the text. The dispatchers form a ring that lives until
// the last leaf of the build is deleted, whether by hand or along with its menu, and tests follow
// it through get_live_cnt(). Record tests write a list, read it back and find the result in the
// global loaded.
std::vector<std::string> options(const CUSTOM_MENU &m) {
    std::vector<std::string> v;
    for (int i = 0; i < m.get_len(); i++)
        v.push_back(m.get_option(i));
    return v;
}

// The text is copied into a string, so the log stays valid after the dispatcher that passed it is
// gone.
class RECEIVER : public TASK {
  public:
    void chosen(char *text) { got.push_back(text); }
    std::vector<std::string> got;
};

TEST(CustomMenu, DuplicatesDroppedSilentlyThe31stWithAWarning) {
    CapturedLog log;
    CUSTOM_MENU m;
    m.add_option("a");
    m.add_option("b");
    m.add_option("a");
    EXPECT_EQ(options(m), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(log.text(), "");
    // Two texts are in the list already, and opt2 to opt29 add 28, which makes exactly 30.
    for (int i = 2; i < 30; i++)
        m.add_option(("opt" + std::to_string(i)).c_str());
    EXPECT_EQ(m.get_len(), 30);
    m.add_option("thirty-first");
    // The list is full here, but the text is already in it. The duplicate test comes before the
    // limit, so no warning appears.
    m.add_option("a");
    EXPECT_EQ(m.get_len(), 30);
    EXPECT_EQ(m.get_option(29), std::string("opt29"));
    std::string t = log.text();
    EXPECT_NE(t.find(" : too many custom menu options, 'thirty-first' ignored\n"), std::string::npos) << t;
    EXPECT_EQ(t.find("'a'"), std::string::npos) << "a duplicate says nothing even when the list is full";

    // The copy must give the same texts in the same order; an empty list is copied too, as a case
    // of its own.
    CUSTOM_MENU copy(m);
    EXPECT_EQ(options(copy), options(m));
    CUSTOM_MENU empty, empty_copy(empty);
    EXPECT_EQ(empty_copy.get_len(), 0);
}

// The menu is as wide as its longest option; a text that would make it
// wider than a block is dropped.
TEST(CustomMenu, TextsUpTo255CharactersAreKept) {
    CapturedLog log;
    CUSTOM_MENU m;
    m.add_option(std::string(255, 'k').c_str());
    // One character over the limit drops the whole text instead of shortening it. The warning
    // quotes only its first 32 characters, so a long text cannot flood the log.
    m.add_option(std::string(256, 'd').c_str());
    ASSERT_EQ(m.get_len(), 1);
    EXPECT_EQ(m.get_option(0), std::string(255, 'k'));
    EXPECT_NE(log.text().find(" : custom menu option '" + std::string(32, 'd') +
                              "...' has 256 characters, more than 255, so it is ignored\n"),
              std::string::npos)
        << log.text();
}

TEST(CustomMenu, EmptyListBuildsThirtyNullsAndNoDispatcher) {
    RECEIVER r;
    CUSTOM_MENU m;
    // The counter is shared by all builds in the process, so tests compare it with its value
    // before the build instead of with 0.
    int before = CUSTOM_MENU_OPT_DISPATCHER::get_live_cnt();
    MENU_OPT **t = m.build_custom_menu(task_func(&RECEIVER::chosen), &r);
    // The table has all 30 slots even for an empty list, and unused ones are null, so a caller may
    // pass MAX_OPTIONS as the length.
    for (int i = 0; i < CUSTOM_MENU::MAX_OPTIONS; i++)
        EXPECT_EQ(t[i], nullptr);
    EXPECT_EQ(CUSTOM_MENU_OPT_DISPATCHER::get_live_cnt(), before);
}

TEST(CustomMenu, DispatchersFormARingAndCallWithTheirText) {
    RECEIVER r;
    CUSTOM_MENU *m = new CUSTOM_MENU();
    for (const char *s : {"one", "two", "three"})
        m->add_option(s);
    int before = CUSTOM_MENU_OPT_DISPATCHER::get_live_cnt();
    MENU_OPT **t = m->build_custom_menu(task_func(&RECEIVER::chosen), &r);
    // The list a code object builds is freed right after the build.
    delete m;
    // There is one dispatcher per option, and they outlive the list, so they cannot depend on its
    // storage.
    EXPECT_EQ(CUSTOM_MENU_OPT_DISPATCHER::get_live_cnt(), before + 3);
    CUSTOM_MENU_OPT_DISPATCHER *d[3];
    for (int i = 0; i < 3; i++) {
        // The table holds plain MENU_OPT pointers; the cast shows that the leaf is of the type
        // that carries a dispatcher.
        auto *leaf = dynamic_cast<CUSTOM_MENU_EXEC_FUNC *>(t[i]);
        ASSERT_NE(leaf, nullptr);
        d[i] = leaf->get_dispatcher();
    }
    // The slot after the last option is null, just as in an empty build.
    EXPECT_EQ(t[3], nullptr);
    EXPECT_STREQ(t[1]->get_str(), "two");
    // Each links to the one made before it; the first closes the ring.
    EXPECT_EQ(d[0]->get_lnk(), d[2]);
    EXPECT_EQ(d[1]->get_lnk(), d[0]);
    EXPECT_EQ(d[2]->get_lnk(), d[1]);
    // The dispatchers are run directly and out of order, so the result shows that each keeps its
    // own text and does not depend on its neighbours.
    d[2]->exec_custom_menu_opt();
    d[0]->exec_custom_menu_opt();
    EXPECT_EQ(r.got, (std::vector<std::string>{"three", "one"}));
    EXPECT_EQ(CUSTOM_MENU_OPT_DISPATCHER::get_live_cnt(), before + 3) << "choosing frees nothing";
    MENU_OPT *leaves[3] = {t[0], t[1], t[2]};
    delete leaves[0];
    delete leaves[1];
    // Leaves do not free their own dispatcher one by one: with two of three deleted, all three
    // dispatchers are still alive, and the last leaf takes them all along.
    EXPECT_EQ(CUSTOM_MENU_OPT_DISPATCHER::get_live_cnt(), before + 3) << "a leaf still reaches the ring";
    delete leaves[2];
    EXPECT_EQ(CUSTOM_MENU_OPT_DISPATCHER::get_live_cnt(), before);

    // One option: a ring of one.
    CUSTOM_MENU one;
    one.add_option("only");
    t = one.build_custom_menu(task_func(&RECEIVER::chosen), &r);
    CUSTOM_MENU_OPT_DISPATCHER *d0 = dynamic_cast<CUSTOM_MENU_EXEC_FUNC *>(t[0])->get_dispatcher();
    // A single dispatcher is both first and last, so its link points to itself; freeing the ring
    // has to cope with that.
    EXPECT_EQ(d0->get_lnk(), d0);
    delete t[0];
    EXPECT_EQ(CUSTOM_MENU_OPT_DISPATCHER::get_live_cnt(), before);
}

class CustomMenuOpenTest : public WidgetTest {
  protected:
    // Menus still open after a test are closed from the newest down. Numbers start at 1, so the
    // count itself names the last one. This comes before the base class takes down its part.
    void TearDown() override {
        while (MENU::get_activation_cnt() > 0)
            delete MENU::get_activation_menu(MENU::get_activation_cnt());
        WidgetTest::TearDown();
    }
    // The row's coordinates are read before the press, so the release needs nothing from the menu,
    // which the choice may already have deleted.
    void choose(MENU *m, int row) {
        int x1, y1, x2, y2;
        m->get_option_list()->get_row(row, x1, y1, x2, y2);
        ev.press(x1 + 4, (y1 + y2) / 2);
        ev.release(x1 + 4, (y1 + y2) / 2);
    }
    EVENTS ev;
};

TEST_F(CustomMenuOpenTest, PinnedMenuChosenTwiceThenClosed) {
    RECEIVER r;
    int before = CUSTOM_MENU_OPT_DISPATCHER::get_live_cnt();
    CUSTOM_MENU *list = new CUSTOM_MENU();
    list->add_option("alpha");
    list->add_option("beta");
    MENU_OPT **t = list->build_custom_menu(task_func(&RECEIVER::chosen), &r);
    delete list;
    // All 30 slots are handed over although only the first two hold leaves; the menu has to skip
    // the null ones.
    MENU *m = new MENU("menu", new FAST_NEXT_MENU("Custom", const_cast<MENU_OPT *const *>(t), CUSTOM_MENU::MAX_OPTIONS), 300, 200, 1);
    m->draw();
    // Pinning keeps the menu open after a choice, which lets the same leaf be chosen again and
    // shows that its dispatcher was not used up.
    m->pin_log_func(1);
    choose(m, 0);
    choose(m, 1);
    choose(m, 0);
    EXPECT_EQ(r.got, (std::vector<std::string>{"alpha", "beta", "alpha"}));
    ASSERT_EQ(MENU::get_activation_cnt(), 1) << "the pinned menu stays open";
    EXPECT_EQ(CUSTOM_MENU_OPT_DISPATCHER::get_live_cnt(), before + 2);
    // Closing the menu deletes its description, and with it the ring.
    delete m;
    ZONE::purge_destroyed_zones();
    // The test deletes neither leaves nor dispatchers itself: the leaves belong to the menu's
    // description and go with it.
    EXPECT_EQ(CUSTOM_MENU_OPT_DISPATCHER::get_live_cnt(), before);
}

TEST_F(CustomMenuOpenTest, UnpinnedMenuClosesByTheChoiceAndFreesItsRing) {
    RECEIVER r;
    int before = CUSTOM_MENU_OPT_DISPATCHER::get_live_cnt();
    CUSTOM_MENU list;
    list.add_option("x");
    MENU *m = new MENU("menu",
                       new FAST_NEXT_MENU("Custom",
                                          const_cast<MENU_OPT *const *>(
                                              list.build_custom_menu(task_func(&RECEIVER::chosen), &r)),
                                          CUSTOM_MENU::MAX_OPTIONS),
                       300, 200, 1);
    m->draw();
    choose(m, 0);
    EXPECT_EQ(r.got, std::vector<std::string>{"x"});
    // The choice itself closed the menu, so m must not be used or deleted after this point.
    EXPECT_EQ(MENU::get_activation_cnt(), 0);
    ZONE::purge_destroyed_zones();
    EXPECT_EQ(CUSTOM_MENU_OPT_DISPATCHER::get_live_cnt(), before);
}

// A receiver that closes the pinned menu from inside the callback, so the
// last leaf of the build goes while the text is still in use.
class CLOSING_RECEIVER : public TASK {
  public:
    // The menu is deleted before the text is read, so the text has to stay valid until the
    // callback returns, even though the last leaf is already gone.
    void chosen(char *text) {
        delete menu;
        menu = nullptr;
        got.push_back(text);
    }
    MENU *menu = nullptr;
    std::vector<std::string> got;
};

TEST_F(CustomMenuOpenTest, CallbackMayCloseThePinnedMenu) {
    CLOSING_RECEIVER r;
    int before = CUSTOM_MENU_OPT_DISPATCHER::get_live_cnt();
    CUSTOM_MENU list;
    list.add_option("close me");
    MENU_OPT **t = list.build_custom_menu(task_func(&CLOSING_RECEIVER::chosen), &r);
    // The length is 1 here, so the only leaf is also the last of its build, and deleting the menu
    // releases the whole ring during the call.
    r.menu = new MENU("menu", new FAST_NEXT_MENU("Custom", const_cast<MENU_OPT *const *>(t), 1), 300, 200, 1);
    r.menu->draw();
    r.menu->pin_log_func(1);
    choose(r.menu, 0);
    EXPECT_EQ(r.got, std::vector<std::string>{"close me"});
    ZONE::purge_destroyed_zones();
    // The ring's release may be held up by the running call but must not be lost: the count is
    // back at its old value in the end.
    EXPECT_EQ(CUSTOM_MENU_OPT_DISPATCHER::get_live_cnt(), before);
}

// ------------------------------------------------------------- the record

CUSTOM_MENU *loaded = nullptr;
// Takes the place of the normal loader so that a test can look at the menu. The new menu replaces
// the previous one, which is deleted, and null is returned so that the reader does not get an
// object this file owns.
void *keep_loaded(READ_OBJECT_LIST *r) {
    void *v = CUSTOM_MENU::load(r);
    delete loaded;
    loaded = static_cast<CUSTOM_MENU *>(v);
    return nullptr;
}

class CustomMenuRecordTest : public ::testing::Test {
  protected:
    void SetUp() override { install_record_loader("custom_menu", nullptr, keep_loaded, nullptr); }
    void TearDown() override {
        delete loaded;
        loaded = nullptr;
    }
    // The file name depends on the form, e.vlm for export and n.vlm for native. finish() is called
    // before the path is returned, so the file is complete when it is read.
    std::string write(const CUSTOM_MENU &m, DATA_FILE_TYPE type) {
        std::string path = dir.file(type == DATA_FILE_EXPORT ? "e.vlm" : "n.vlm");
        WRITE_OBJECT_LIST w(path.c_str(), type, nullptr);
        const_cast<CUSTOM_MENU &>(m).save(&w);
        EXPECT_EQ(w.finish(), 0);
        return path;
    }
    // Puts the export header before the given record and reads it from memory. Only success is
    // returned; the object list is deleted here, and the menu itself stays behind in loaded.
    bool read_doc(const std::string &text) {
        std::string doc = "!VELM 2.4 export\n" + text + "\n";
        OBJECT_LIST *l = READ_OBJECT_LIST::read_object_list(reinterpret_cast<const unsigned char *>(doc.data()),
                                                           doc.size(), "test.vlm", nullptr);
        bool ok = l != nullptr;
        delete l;
        return ok;
    }
    TempDir dir;
};

TEST_F(CustomMenuRecordTest, ExportRecordIsFourLines) {
    CUSTOM_MENU m;
    m.add_option("first option");
    m.add_option("b");
    write(m, DATA_FILE_EXPORT);
    std::string text = dir.read("e.vlm");
    size_t at = text.find("[custom_menu");
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_EQ(text[at - 1], '\n');
    // The comparison runs to the end of the file, so it also shows that nothing follows the
    // closing bracket, not even a line end.
    EXPECT_EQ(text.substr(at), "[custom_menu\n\t 'first option'\n\t 'b'\n]");
}

TEST_F(CustomMenuRecordTest, NativeRoundTripKeepsOrder) {
    CUSTOM_MENU m;
    // The texts are not in alphabetical order, so sorting would show, and they contain single and
    // double quotes, also both together, which the writer has to keep apart from its own.
    for (const char *s : {"zeta", "it's", "alpha", "say \"hi\" it's"})
        m.add_option(s);
    std::string path = write(m, DATA_FILE_NATIVE);
    CapturedLog log;
    // The returned list is not needed: the loader has already put the menu into loaded while
    // reading.
    delete READ_OBJECT_LIST::read_object_list(path.c_str(), nullptr);
    ASSERT_NE(loaded, nullptr) << log.text();
    EXPECT_EQ(options(*loaded), options(m));
}

TEST_F(CustomMenuRecordTest, ReadingDropsDuplicatesAndExtrasAndStopsAtANonString) {
    CapturedLog log;
    EXPECT_TRUE(read_doc("[custom_menu]"));
    ASSERT_NE(loaded, nullptr);
    // An empty record still gives a menu, one of length 0, and not null.
    EXPECT_EQ(loaded->get_len(), 0);

    EXPECT_TRUE(read_doc("[custom_menu 'x' 'y' 'x']"));
    EXPECT_EQ(options(*loaded), (std::vector<std::string>{"x", "y"}));

    std::string many = "[custom_menu";
    // The record holds o0 to o31. The first 30 are kept, so o30 is the first to be refused, and
    // reading still succeeds.
    for (int i = 0; i < 32; i++)
        many += " 'o" + std::to_string(i) + "'";
    EXPECT_TRUE(read_doc(many + "]"));
    EXPECT_EQ(loaded->get_len(), 30);
    EXPECT_NE(log.text().find("too many custom menu options, 'o30' ignored\n"), std::string::npos);

    // Unlike duplicates and extras, a value that is not a string makes the whole read fail. The
    // menu still arrives with the texts before it; the one after it is not read.
    EXPECT_FALSE(read_doc("[custom_menu 'kept' [comment] 'after']"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(options(*loaded), std::vector<std::string>{"kept"});
    // Parameters are counted from 0, so the bad value after 'kept' is number 1.
    EXPECT_NE(log.text().find("string value expected for parameter 1 of 'custom_menu'"), std::string::npos)
        << log.text();
}

TEST(CustomMenuLoader, InstalledForItsKeyword) {
    install_custom_menu_record_loader();
    // The fixture above installs its own loader for this keyword, so the real one is installed
    // first and the table entry is then compared with CUSTOM_MENU::load.
    EXPECT_EQ(load_desc_tbl[KW_CUSTOM_MENU].post_loader, &CUSTOM_MENU::load);
    EXPECT_NE(load_desc_tbl[KW_CUSTOM_MENU].discard, nullptr);
}

}  // namespace
