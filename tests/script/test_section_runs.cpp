// Section tables across runs of the program: every step is a fresh process
// (tests/script/sections_tool), so each run hands out the same ids again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/tempdir.h"

namespace {

// Runs the tool with the commands; its output, one line per finding.
std::string run(const std::vector<std::string> &commands, std::string *err = nullptr) {
    std::vector<std::string> argv = {QEL_SECTIONS_TOOL};
    argv.insert(argv.end(), commands.begin(), commands.end());
    ProgramResult r = run_program(argv);
    EXPECT_EQ(r.status, 0) << r.err;
    if (err)
        *err = r.err;
    return r.out;
}

const std::string win_text = "w = 1\nsection prolog\n? 'prolog'\n";
const std::string obj_text = "section draw\n? 'draw'\n";
const std::string win_line = "w = 1\\nsection prolog\\n? 'prolog'\\n";
const std::string obj_line = "section draw\\n? 'draw'\\n";

TEST(SectionRuns, AFreshRunReadsTheWindowAndObjectSectionsOfTheLastOne) {
    TempDir dir;
    std::string doc = dir.file("one.vlm"), again = dir.file("again.vlm");
    // The window's table is the first of every run.
    EXPECT_EQ(run({"new", "win", win_text, "new", "obj", obj_text, "save", doc, "native"}), "win 4095\nobj 4096\n");

    // The new run's own empty window table holds 4095 already: the
    // document's keeps its sections under an id above every other, and a
    // table made later gets a higher one still.
    std::string err;
    EXPECT_EQ(run({"new", "win", "", "read", doc, "new", "later", "", "save", again, "native"}, &err),
              "win 4095\nwin 4097 " + win_line + "\nobj 4096 " + obj_line + "\nlater 4098\n");
    EXPECT_NE(err.find("code_section_table ID=4095 already defined"), std::string::npos) << err;

    // And once more from what that run saved.
    EXPECT_EQ(run({"new", "win", "", "read", again}),
              "win 4095\nwin 4097 " + win_line + "\nobj 4096 " + obj_line + "\nlater 4098 \n");
}

TEST(SectionRuns, DocumentsOfTwoRunsKeepTheirOwnTables) {
    TempDir dir;
    std::string a = dir.file("a.vlm"), b = dir.file("b.vlm"), c = dir.file("c.vlm");
    run({"new", "a_win", "A\n", "new", "a_obj", "section x\nA\n", "save", a, "native"});
    run({"new", "b_win", "B\n", "new", "b_obj", "section x\nB\n", "save", b, "native"});
    std::string out = run({"read", a, "read", b, "count", "save", c, "native"});
    EXPECT_EQ(out, "a_win 4095 A\\n\na_obj 4096 section x\\nA\\n\n"
                   "b_win 4097 B\\n\nb_obj 4098 section x\\nB\\n\ncount 4\n");
    EXPECT_EQ(run({"read", c}), "a_win 4095 A\\n\na_obj 4096 section x\\nA\\n\n"
                                "b_win 4097 B\\n\nb_obj 4098 section x\\nB\\n\n");
}

TEST(SectionRuns, OneDocumentReadTwiceSharesItsTables) {
    TempDir dir;
    std::string a = dir.file("a.vlm");
    run({"new", "win", win_text, "new", "obj", obj_text, "save", a, "native"});
    std::string once = "win 4095 " + win_line + "\nobj 4096 " + obj_line + "\n";
    EXPECT_EQ(run({"read", a, "read", a, "count"}), once + once + "count 2\n");
    // Also when the first read had to renumber the window's table, and the
    // run's own one (replaced by the document's) left the list since.
    EXPECT_EQ(run({"new", "win", "", "read", a, "read", a, "count"}),
              "win 4095\nwin 4097 " + win_line + "\nobj 4096 " + obj_line + "\nwin 4097 " + win_line + "\nobj 4096 " +
                  obj_line + "\ncount 2\n");
    // Edited in between, the second read gets its own copy.
    EXPECT_EQ(run({"read", a, "edit", "obj", "changed\n", "read", a, "count"}),
              once + "win 4095 " + win_line + "\nobj 4097 " + obj_line + "\ncount 3\n");
}

TEST(SectionRuns, AnExportDocumentReadInAFreshRunKeepsTheRunsOwnTables) {
    TempDir dir;
    std::string e = dir.file("e.vlm");
    run({"new", "win", win_text, "new", "obj", obj_text, "save", e, "export"});
    EXPECT_EQ(run({"new", "win", "mine\n", "read", e, "count"}), "win 4095\nwin none\nobj none\ncount 1\n");
}

}   // namespace
