// Code sections and section tables: the combined text, look-ups, handles
// and their lists, and the document records read and written within one
// run (the fresh-run cases are in test_section_runs.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "objects/keywords.h"
#include "script/code_section.h"
#include "section_doc_util.h"
#include "support/tempdir.h"
#include "test_statement_support.h"

namespace {

typedef std::vector<std::pair<std::string, std::string>> SECTIONS;

SECTIONS sections_of(const X_CODE_SECTION_TABLE &t) {
    SECTIONS s;
    for (int i = 0; i < t.get_len(); i++)
        s.emplace_back(t.get_name(i) ? t.get_name(i) : "<none>", t.get_code(i) ? t.get_code(i) : "<none>");
    return s;
}

// The loaders are installed once for the suite, while the directory is new for each test. Tables
// bound by a read are shared state, so they are forgotten after each test; otherwise their
// references would carry over into the next one.
class Sections : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { install_section_test_loaders(); }
    void TearDown() override { forget_bound_tables(); }
    TempDir dir;
};

// Each row is split and then joined again. At the very start of the text the seven letters
// "section" are enough, so "sections q" gives a section named "s". Further down a blank or tab
// must follow them, so "sections x" stays part of the data.
TEST(CombinedText, SplitsAtSectionLinesAndJoinsBack) {
    const std::string long_name(300, 'n');
    struct CASE {
        const char *what;
        std::string text;
        SECTIONS sections;
        // This is not always the input text. Joining writes one blank before the name and nothing
        // after it, so "section\tb  junk" comes back as "section b", and a last section line
        // without a line break gains one.
        std::string joined;
    } cases[] = {
        {"empty text", "", {{"data", ""}}, ""},
        {"data only", "x = 1\n", {{"data", "x = 1\n"}}, "x = 1\n"},
        {"data then sections", "a\nsection draw\n? 1\nsection load\n? 2\n",
         {{"data", "a\n"}, {"draw", "? 1\n"}, {"load", "? 2\n"}}, "a\nsection draw\n? 1\nsection load\n? 2\n"},
        {"no data before a first section line", "section draw\n? 1\n", {{"draw", "? 1\n"}}, "section draw\n? 1\n"},
        {"only a blank or tab starts a section inside", "a\nsections x\nsection\tb  junk\nt",
         {{"data", "a\nsections x\n"}, {"b", "t"}}, "a\nsections x\nsection b\nt"},
        {"seven letters are enough at the start", "sections q\nbody", {{"s", "body"}}, "section s\nbody"},
        {"blanks and tabs before the name", "section  \t named more\nX", {{"named", "X"}}, "section named\nX"},
        {"a name is cut to 255 characters", "section " + long_name + "\nv\n", {{long_name.substr(0, 255), "v\n"}},
         "section " + long_name.substr(0, 255) + "\nv\n"},
        {"a section line at the very end", "a\nsection x", {{"data", "a\n"}, {"x", ""}}, "a\nsection x\n"},
        {"a section named data joins as data", "section data\nd2\n", {{"data", "d2\n"}}, "d2\n"},
    };
    for (const CASE &c : cases) {
        // The row is const, so the table gets a writable copy. For the empty text, &text[0] points
        // at the terminating zero, which is still a valid empty string.
        std::string text = c.text;
        X_CODE_SECTION_TABLE t(&text[0]);
        EXPECT_EQ(sections_of(t), c.sections) << c.what;
        // The joined text is a new[] array that belongs to the caller, hence the delete[] below.
        char *j = t.build_combined_section_str();
        EXPECT_EQ(std::string(j), c.joined) << c.what;
        delete[] j;
    }
}

// Both "data" texts move to the front in their own order, without a section line. The text of "a"
// has no line break at its end and none is added, so the next section line is glued on as
// "xsection b"; a caller who wants to split the result again must end the texts with line breaks.
TEST(CombinedText, JoinPutsDataFirstAndInsertsNothing) {
    X_CODE_SECTION_TABLE t;
    t.append("a", "x");
    t.append("data", "D1\n");
    t.append("b", "y\n");
    t.append("data", "D2\n");
    char *j = t.build_combined_section_str();
    EXPECT_EQ(std::string(j), "D1\nD2\nsection a\nxsection b\ny\n");
    delete[] j;
}

// The steps build on one another. The sections end up as draw at 0, a second draw at 1, load at 2
// and init at 3, and the later checks rely on these positions.
TEST(SectionTable, LookUpsEditsAndCompare) {
    X_CODE_SECTION_TABLE t;
    EXPECT_EQ(t.append("draw", "? 1\n"), 0);
    EXPECT_EQ(t.append("draw", "? 2\n"), 1);   // names may repeat; the first is found
    EXPECT_EQ(t.find("draw"), 0);
    EXPECT_EQ(t.find("load"), -1);
    EXPECT_STREQ(t.get_code("draw"), "? 1\n");
    EXPECT_EQ(t.get_code("load"), nullptr);
    EXPECT_EQ(t.get_name(-1), nullptr);
    EXPECT_EQ(t.set_code("load", "? 3\n"), 2);   // a new name appends
    EXPECT_EQ(t.set_code("draw", "? 4\n"), 0);   // a known one is replaced
    EXPECT_STREQ(t.get_code(0), "? 4\n");

    // Storing compiled code under a new name appends an empty section.
    t.set_compiled_code("init", QEL::compile_code("x = 1\n"));
    EXPECT_EQ(t.find("init"), 3);
    EXPECT_STREQ(t.get_code(3), "");
    EXPECT_NE(t.get_compiled_code("init"), nullptr);

    // A copy has the texts, no compiled code, no id and no list.
    t.set_id(77);
    X_CODE_SECTION_TABLE c(t);
    EXPECT_EQ(c.get_id(), 0);
    EXPECT_EQ(c.get_list(), nullptr);
    EXPECT_EQ(c.get_compiled_code("init"), nullptr);
    EXPECT_EQ(sections_of(c), sections_of(t));
    // The tables compare equal although t has an id and compiled code and the copy has neither, so
    // compare looks at neither of them.
    EXPECT_EQ(c.compare(&t), 1);
    t.invalidate_compiled_code();
    EXPECT_EQ(t.get_compiled_code("init"), nullptr);

    // compare: count, names and texts by position; absent equals absent only.
    X_CODE_SECTION_TABLE a, b;
    a.append("n", nullptr);
    b.append("n", "");
    EXPECT_EQ(a.compare(&b), 0);
    // With both texts absent the tables are equal. The append after this makes the counts 1 and 2,
    // and they differ again.
    b.get_section(0)->set_code(nullptr);
    EXPECT_EQ(a.compare(&b), 1);
    b.append("m", "");
    EXPECT_EQ(a.compare(&b), 0);
}

// The result tells three outcomes apart: -1 when there is no such section, 0 when the run failed
// and 1 when it went through. Callers must not treat the result as a plain true or false, since -1
// also counts as true.
TEST(SectionTable, RunsSectionsByNameOrIndex) {
    X_CODE_SECTION_TABLE t;
    t.append("ok", "? 'ran'\n");
    t.append("bad", "? qel_no_such_function(1)\n? 'not reached'\n");
    ReportCapture cap;
    EXPECT_EQ(t.execute_section("missing"), -1);
    EXPECT_EQ(t.execute_section(-1), -1);
    EXPECT_EQ(t.execute_section("ok"), 1);
    EXPECT_EQ(t.execute_section(1), 0);
    EXPECT_EQ(t.execute_section(0), 1);   // a failed run leaves the next one working
    // The two lines come from running "ok" once by name and once by index 0. The failed call in
    // "bad" ends that section before its second line, so it prints nothing here.
    EXPECT_EQ(cap.out(), "\"ran\"\n\"ran\"\n");
}

TEST(SectionTableHandles, SharingLinkCountsAndLists) {
    // The list is shared by the whole process and tables loaded by other tests can stay on it, so
    // the counts are compared with a starting value and not with zero.
    int listed = listed_tables();
    int first;
    {
        CODE_SECTION_TABLE a;
        first = a.ref()->get_id();
        CODE_SECTION_TABLE b;
        EXPECT_GT(b.ref()->get_id(), first);   // ids only grow
        EXPECT_EQ(CODE_SECTION_TABLE::root, b.ref());   // new bodies go first
        EXPECT_EQ(listed_tables(), listed + 2);
        CODE_SECTION_TABLE c(a);
        EXPECT_EQ(a.ref()->get_lnk_cnt(), 2);
        // Assignment moves the link of c from the body of a to the body of b, so the counts go
        // from 2 and 1 to 1 and 2.
        c = b;
        EXPECT_EQ(a.ref()->get_lnk_cnt(), 1);
        EXPECT_EQ(b.ref()->get_lnk_cnt(), 2);
        // Self-assignment has to leave the count at 2. If a link were lost, the end of c would
        // bring it to 0 and the body would go while b still holds it.
        c = c;
        EXPECT_EQ(b.ref()->get_lnk_cnt(), 2);

        // Attaching a body nobody holds gives it an id and puts it on the list.
        X_CODE_SECTION_TABLE *loose = new X_CODE_SECTION_TABLE();
        CODE_SECTION_TABLE d(*loose);
        EXPECT_GT(loose->get_id(), b.ref()->get_id());
        EXPECT_EQ(CODE_SECTION_TABLE::root, loose);
        EXPECT_EQ(listed_tables(), listed + 3);
    }
    // Three bodies were listed in the block, those of a, b and d; c only shared one. They leave
    // the list with their last handles.
    EXPECT_EQ(listed_tables(), listed);
    CODE_SECTION_TABLE later;
    // The block used at least the ids first, first + 1 and first + 2. A higher one is expected
    // even though those bodies are gone, so released ids are not handed out again.
    EXPECT_GT(later.ref()->get_id(), first + 2);
}

// Procedure bodies have the same type as section tables and the same next link, but hang on a root
// of their own. Counting them needs a walk from that root.
int proc_bodies() {
    int n = 0;
    for (X_CODE_SECTION_TABLE *b = PROC_TABLE::root; b; b = b->get_next())
        n++;
    return n;
}

TEST(SectionTableHandles, ASectionHandleOnAProcedureBodyLeavesItsOwnList) {
    int listed = listed_tables(), procs = proc_bodies();
    CODE_SECTION_TABLE window;   // something on the section list to keep intact
    PROC_TABLE p1;
    X_CODE_SECTION_TABLE *body1 = p1.ref();
    {
        // Made with new so that it can be deleted before the editing handle; as locals, the two
        // would end in the opposite order.
        PROC_TABLE *p2 = new PROC_TABLE();
        X_CODE_SECTION_TABLE *body2 = p2->ref();
        EXPECT_EQ(PROC_TABLE::root, body2);
        // The procedure editor edits through a section-table handle.
        CODE_SECTION_TABLE editing(*body2);
        EXPECT_EQ(body2->get_list(), &PROC_TABLE::root);
        EXPECT_EQ(listed_tables(), listed + 1);   // not put on the section list
        delete p2;   // the window lets go first; the editor holds the last link
    }
    // The last link was a section-table handle, but the body must come off the list it is on. The
    // procedure root falls back to body1, and the section list still starts with the body of
    // window.
    EXPECT_EQ(PROC_TABLE::root, body1);
    EXPECT_EQ(proc_bodies(), procs + 1);
    EXPECT_EQ(CODE_SECTION_TABLE::root, window.ref());
    EXPECT_EQ(listed_tables(), listed + 1);
}

TEST_F(Sections, RecordsKeepNamesTextsAndOrderInBothForms) {
    for (DATA_FILE_TYPE type : {DATA_FILE_NATIVE, DATA_FILE_EXPORT}) {
        // A body that is not on the list stands for a table of an earlier
        // run, so the read builds its own.
        X_CODE_SECTION_TABLE t;
        t.append("data", "d = 1\n");
        t.append("it's \"quoted\"", "? \"x\"\n");
        t.append("draw", "line one\n\nline three");
        t.append("", "");
        // A body made without a handle has id 0, so the test gives it one for the reference to
        // name.
        t.set_id(123456);
        std::string path = dir.file("records.vlm");
        {
            WRITE_OBJECT_LIST w(path.c_str(), type, nullptr);
            // save_actual writes the whole table into the header list, while save writes only a
            // reference by id. A native read resolves the reference against the header, so the
            // header has to come first.
            if (type == DATA_FILE_NATIVE) {
                w.write_func_start("code_section_table_list");
                t.save_actual(&w);
                w.write_func_end(0);
            }
            w.write_func_start("dwin_param");
            w.write("t");
            t.save(&w);
            w.write_func_end(0);
            ASSERT_EQ(w.finish(), 0);
        }
        ASSERT_EQ(read_bindings(path), 1);
        ASSERT_EQ(bound_tables().size(), 1u);
        if (type == DATA_FILE_EXPORT) {
            EXPECT_EQ(bound_tables()[0].second, nullptr);   // export documents define no tables
            continue;
        }
        ASSERT_NE(bound_tables()[0].second, nullptr);
        X_CODE_SECTION_TABLE *got = bound_tables()[0].second->ref();
        EXPECT_EQ(got->get_id(), 123456);   // a free id is kept
        // The format ends every verbatim text with a line break.
        SECTIONS want = {{"data", "d = 1\n"}, {"it's \"quoted\"", "? \"x\"\n"}, {"draw", "line one\n\nline three\n"}, {"", ""}};
        // Only "line three" has gained a line break. The empty text comes back empty, and so does
        // the empty name.
        EXPECT_EQ(sections_of(*got), want);
    }
}

TEST_F(Sections, ReadingOurOwnDocumentSharesItsTablesAndLaterIdsAreHigher) {
    std::string a = "section draw\n? 'a'\n", b = "b = 2\n";
    CODE_SECTION_TABLE ta(&a[0]), tb(&b[0]);
    std::string path = dir.file("own.vlm");
    ASSERT_EQ(save_bindings(path, DATA_FILE_NATIVE, {{"a", &ta}, {"b", &tb}}), 0);
    int listed = listed_tables();
    // A listed table with the same id and the same contents is used again instead of being built
    // anew, so the list does not grow and nothing is reported. The second pass shows that the
    // first one did not disturb this.
    for (int pass = 0; pass < 2; pass++) {
        ReportCapture log;
        ASSERT_EQ(read_bindings(path), 1);
        ASSERT_EQ(bound_tables().size(), 2u);
        EXPECT_EQ(bound_tables()[0].second->ref(), ta.ref()) << pass;
        EXPECT_EQ(bound_tables()[1].second->ref(), tb.ref()) << pass;
        EXPECT_EQ(listed_tables(), listed);
        EXPECT_EQ(log.all(), "");
    }

    // Edited since it was saved: the document's version is a table of its
    // own with a fresh id, and the edit stays where it was made.
    ta.ref()->set_code("draw", "? 'edited'\n");
    {
        ReportCapture log;
        ASSERT_EQ(read_bindings(path), 1);
        X_CODE_SECTION_TABLE *got = bound_tables()[0].second->ref();
        EXPECT_NE(got, ta.ref());
        EXPECT_STREQ(got->get_code("draw"), "? 'a'\n");
        EXPECT_STREQ(ta.ref()->get_code("draw"), "? 'edited'\n");
        EXPECT_EQ(bound_tables()[1].second->ref(), tb.ref());
        // The fresh id must lie above those of the other listed tables, not just differ from that
        // of ta, because new ids only grow and must not run into one already in use.
        for (X_CODE_SECTION_TABLE *l = CODE_SECTION_TABLE::root; l; l = l->get_next()) {
            if (l != got) {
                EXPECT_GT(got->get_id(), l->get_id());
            }
        }
        EXPECT_NE(log.all().find("code_section_table ID=" + std::to_string(ta.ref()->get_id()) + " already defined"),
                  std::string::npos)
            << log.all();
        EXPECT_EQ(listed_tables(), listed + 1);
        CODE_SECTION_TABLE next;
        EXPECT_GT(next.ref()->get_id(), got->get_id());
    }
    // The loaded table stays for the run, after its references are gone.
    forget_bound_tables();
    EXPECT_EQ(listed_tables(), listed + 1);
}

// A document with one header table of the given id and a reference.
void write_reference_document(const std::string &path, DATA_FILE_TYPE type, int defined, int referenced) {
    WRITE_OBJECT_LIST w(path.c_str(), type, nullptr);
    X_CODE_SECTION_TABLE t;
    t.append("x", "? 1\n");
    t.set_id(defined);
    w.write_func_start("code_section_table_list");
    t.save_actual(&w);
    w.write_func_end(0);
    X_CODE_SECTION_TABLE r;
    r.set_id(referenced);
    w.write_func_start("dwin_param");
    w.write("r");
    r.save(&w);
    w.write_func_end(0);
    // A failed ASSERT returns only from this function; the calling test carries on.
    ASSERT_EQ(w.finish(), 0);
}

TEST_F(Sections, AReferenceTheDocumentDoesNotDefineFailsTheRead) {
    CODE_SECTION_TABLE elsewhere;   // listed in this run, but not in the document
    int listed = listed_tables();
    std::string path = dir.file("bad_ref.vlm");
    // The header defines 900001, but the reference names a table that is alive in this run. A
    // look-up in the run's own list would find it, so the read must accept only what the document
    // defines.
    write_reference_document(path, DATA_FILE_NATIVE, 900001, elsewhere.ref()->get_id());
    {
        ReportCapture log;
        EXPECT_EQ(read_bindings(path), 0);
        EXPECT_NE(log.all().find("could not find referenced X_CODE_SECTION_TABLE ID=" +
                                  std::to_string(elsewhere.ref()->get_id()) + " in global list at line "),
                  std::string::npos)
            << log.all();
        // The end of the message is checked on its own, which leaves the line number between the
        // two parts open.
        EXPECT_NE(log.all().find(" of file " + path + "\n"), std::string::npos) << log.all();
    }
    EXPECT_EQ(listed_tables(), listed);   // nothing of the failed read stays

    // The next document reads.
    write_reference_document(path, DATA_FILE_NATIVE, 900002, 900002);
    EXPECT_EQ(read_bindings(path), 1);
    ASSERT_NE(bound_tables()[0].second, nullptr);
    EXPECT_EQ(bound_tables()[0].second->ref()->get_id(), 900002);
}

TEST_F(Sections, AnExportDocumentDefinesNoTables) {
    int listed = listed_tables();
    std::string path = dir.file("export.vlm");
    // Definition and reference agree here, so in a native document the reference would be
    // resolved. In the export form the read still succeeds, but the reference is bound to null.
    write_reference_document(path, DATA_FILE_EXPORT, 900010, 900010);
    EXPECT_EQ(read_bindings(path), 1);
    ASSERT_EQ(bound_tables().size(), 1u);
    EXPECT_EQ(bound_tables()[0].second, nullptr);
    EXPECT_EQ(listed_tables(), listed);
    // Saving in the export form writes no tables.
    CODE_SECTION_TABLE t;
    WRITE_OBJECT_LIST w(path.c_str(), DATA_FILE_EXPORT, nullptr);
    save_global_code_sections(&w);
    ASSERT_EQ(w.finish(), 0);
    EXPECT_EQ(dir.read("export.vlm"), "!VELM 2.4 export\n");
}

TEST_F(Sections, DamagedRecordsFailTheReadAndLeaveNothing) {
    const std::string v = "[!3\n? 1\n\f\f\f\f\n]";
    // Each row has one defect. For the id range, 4294967295 is above 2147483647, the largest
    // signed 32-bit value, so it must be refused and not wrap to -1.
    struct CASE {
        const char *what;
        std::string body;
    } cases[] = {
        {"section without a name", "[code_section " + v + " ]"},
        {"section without a text", "[code_section 'n' ]"},
        {"a word where a section belongs", "[define_code_section_table 5 'stray' ]"},
        {"table id no number", "[define_code_section_table 'x' [code_section 'a' " + v + "] ]"},
        {"negative table id", "[define_code_section_table -5 ]"},
        {"table id past 32 bits", "[define_code_section_table 4294967295 ]"},
        {"list of something else", "[code_section_table_list [code_section 'a' " + v + "] ]"},
        {"reference no number", "[dwin_param 'r' [code_section_table 'abc' ]]"},
        {"procedure table with a bad section", "[proc_table [code_section 'p' ] ]"},
        {"good procedures, then a failure", "[dwin_param 'p' [proc_table [code_section 'qel_damaged_p' " + v +
                                               "]]]\n[code_section_table 'bad' ]"},
    };
    int listed = listed_tables();
    for (const CASE &c : cases) {
        std::string path = dir.file("damaged.vlm");
        dir.write("damaged.vlm", "!VELM 2.4 export\n" + c.body + "\n");
        ReportCapture log;
        EXPECT_EQ(read_bindings(path), 0) << c.what;
        EXPECT_NE(log.all(), "") << c.what;
        EXPECT_EQ(listed_tables(), listed) << c.what;
    }
    // The procedures of a failed read are not defined.
    RunResult r = run_qel("? qel_damaged_p()\n");
    EXPECT_EQ(r.ok, 0);
    EXPECT_EQ(r.out, "");
}

TEST_F(Sections, ProcedureTablesReverseEachSaveAndDefineTheirProcedures) {
    PROC_TABLE p;
    // The first calls the last, which is defined after it.
    p.ref()->append("qel_sec_p1", "return qel_sec_p3() + 1\n");
    p.ref()->append("qel_sec_p2", "return 20\n");
    p.ref()->append("qel_sec_p3", "return 300\n");
    std::vector<std::string> order = {"qel_sec_p1", "qel_sec_p2", "qel_sec_p3"};
    PROC_TABLE *current = &p;
    std::vector<PROC_TABLE *> kept;
    // The first round turns p1, p2, p3 into p3, p2, p1. The second saves what the first has read
    // and so restores the original order.
    for (int round = 0; round < 2; round++) {
        std::string path = dir.file("procs.vlm");
        {
            WRITE_OBJECT_LIST w(path.c_str(), DATA_FILE_NATIVE, nullptr);
            w.write_func_start("dwin_param");
            w.write("procs");
            current->save(&w);
            w.write_func_end(0);
            ASSERT_EQ(w.finish(), 0);
        }
        ASSERT_EQ(read_bindings(path), 1);
        ASSERT_EQ(bound_procs().size(), 1u);
        PROC_TABLE *got = bound_procs()[0].second;
        // The test takes over the handle: its pointer leaves the shared list before the next read
        // and is deleted through kept at the end.
        bound_procs().clear();
        kept.push_back(got);
        std::vector<std::string> names;
        for (int i = 0; i < got->ref()->get_len(); i++)
            names.push_back(got->ref()->get_name(i));
        std::reverse(order.begin(), order.end());
        EXPECT_EQ(names, order) << round;
        EXPECT_STREQ(got->ref()->get_code("qel_sec_p2"), "return 20\n");
        current = got;
    }
    // The first procedure returns 300 + 1, so its call to the third resolves whichever of them is
    // defined first.
    EXPECT_EQ(run_qel("? qel_sec_p1()\n? qel_sec_p2()\n").out, "301\n20\n");
    for (PROC_TABLE *k : kept)
        delete k;
}

}   // namespace
