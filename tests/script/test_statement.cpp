// Whole QEL programs through the statement parser: blocks, loops,
// procedures, include and library lines, and every statement error.
#include <gtest/gtest.h>

#include <unistd.h>

#include "script/qel.h"
#include "script/statement.h"
#include "support/tempdir.h"
#include "test_statement_support.h"

namespace {

// One row of the table below. The name becomes part of the test's name, so it has to be unique and
// made of letters, digits and underscores. The output is compared whole, with strings in the
// double quotes that ? prints around them.
struct Program {
    const char *name;
    const char *text;
    const char *output;
};

class Programs : public ::testing::TestWithParam<Program> {};

// The run has to succeed even for rows that hold a faulty expression line, since such a line is
// reported and skipped while the rest runs. The reports are filtered out of r.out, so the row's
// output lists only what the good lines print.
TEST_P(Programs, PrintExpectedOutput) {
    const Program &p = GetParam();
    RunResult r = run_qel(p.text);
    EXPECT_EQ(r.ok, 1) << r.all;
    EXPECT_EQ(r.out, p.output) << r.all;
}

// Symbols outlive a run within the process, so rows use their own name prefixes to keep out of
// each other's way. In while_with_break_and_continue 3 is skipped and the loop ends at 6, which
// leaves 1 + 2 + 4 + 5 = 12. In for_with_break_and_continue odd numbers are skipped and 10 breaks,
// so the sum is 0 + 2 + 4 + 6 + 8 = 20. In nested_blocks the inner loop runs only for 2 and 4,
// giving 6.
const Program programs[] = {
    {"empty", "", ""},
    {"comments_and_blank_lines", "// nothing\n\n   \n// more\n", ""},
    {"last_line_without_newline", "pl_a = 2\n? pl_a * 3", "6\n"},
    {"if_then", "it_x = 1\nif it_x == 1 then\n? 'yes'\nendif\nif it_x == 2 then\n? 'no'\nendif\n", "\"yes\"\n"},
    {"if_else", "if 0 then\n? 1\nelse\n? 2\nendif\n", "2\n"},
    {"empty_then_and_else_parts", "if 1 then\nendif\nif 0 then\nelse\nendif\n? 'after'\n", "\"after\"\n"},
    {"else_if_chain_needs_one_endif",
     "proc ei_f\nif @0 == 1 then\nreturn 'one'\nelse if @0 == 2 then\nreturn 'two'\nelse\nreturn 'many'\nendif\n"
     "endproc\n? ei_f(1)\n? ei_f(2)\n? ei_f(3)\n",
     "\"one\"\n\"two\"\n\"many\"\n"},
    {"nested_blocks",
     "nb_s = 0\nnb_i = 0\nwhile nb_i < 4 do\nnb_i += 1\nif nb_i % 2 == 0 then\nfor nb_j = 0 while nb_j < nb_i step nb_j += 1 do\n"
     "nb_s += 1\ndone\nendif\ndone\n? nb_s\n",
     "6\n"},
    {"while_with_break_and_continue",
     "wb_i = 0\nwb_s = 0\nwhile wb_i < 10 do\nwb_i += 1\nif wb_i == 3 then\ncontinue\nendif\nif wb_i == 6 then\nbreak\nendif\n"
     "wb_s += wb_i\ndone\n? wb_s\n? wb_i\n",
     "12\n6\n"},
    {"for_with_empty_initial_part", "fe_i = 0\nfor while fe_i < 3 step fe_i += 1 do\n? fe_i\ndone\n", "0\n1\n2\n"},
    {"for_runs_body_ten_times", "fr_n = 0\nfor fr_i = 0 while fr_i < 10 step fr_i += 1 do\nfr_n += 1\ndone\n? fr_n\n? fr_i\n",
     "10\n10\n"},
    {"for_with_break_and_continue",
     "fb_s = 0\nfor fb_i = 0 while fb_i < 100 step fb_i += 1 do\nif fb_i % 2 then\ncontinue\nendif\nif fb_i > 8 then\nbreak\nendif\n"
     "fb_s += fb_i\ndone\n? fb_s\n",
     "20\n"},
    {"while_false_never_runs", "while 0 do\n? 'never'\ndone\n? 'end'\n", "\"end\"\n"},
    {"recursive_proc",
     "proc rp_fib\nif @0 < 2 then\nreturn @0\nendif\nreturn rp_fib(@0 - 1) + rp_fib(@0 - 2)\nendproc\n? rp_fib(15)\n",
     "610\n"},
    {"proc_argcnt_and_args", "proc pa_n\nreturn argcnt()\nendproc\n? pa_n()\n? pa_n(1, 'a', 2.5)\n", "0\n3\n"},
    {"proc_assigns_through_argument", "proc pv_set\n@0 = 5\nendproc\npv_y = 1\npv_set(pv_y)\n? pv_y\n", "5\n"},
    {"return_inside_loop_ends_proc",
     "proc rl_first\nfor rl_i = 0 while rl_i < 100 step rl_i += 1 do\nif rl_i * rl_i > @0 then\nreturn rl_i\nendif\ndone\n"
     "return -1\nendproc\n? rl_first(50)\n",
     "8\n"},
    {"proc_without_return_gives_invalid", "proc pn_none\npn_t = 1\nendproc\n? is_valid(pn_none())\n", "0\n"},
    {"expression_syntax_error_only_skips_its_line", "? 1\n1 2\n? 2\n", "1\n2\n"},
    {"parameter_count_error_only_skips_its_line", "? 1\n? int(1, 2)\n? 3\n", "1\n3\n"},
    {"exec_value_of_last_expression", "? exec('1 + 2')\n? exec('ex_a = 4')\nexec('ex_b = 1') = 7\n? ex_b\n",
     "3\n4\n7\n"},
    {"exec_defines_procedures", "exec('proc ex_p\nreturn 11\nendproc\n')\n? exec('ex_p()')\n", "11\n"},
    {"exec_of_block_gives_invalid", "? is_valid(exec('if 1 then\nex_c = 1\nendif'))\n? ex_c\n", "0\n1\n"},
    {"repeated_proc_block_replaces_body",
     "proc rb_p\nreturn 1\nendproc\nproc rb_p\nreturn 2\nendproc\n? rb_p()\n", "2\n"},
};

// The generator labels tests by row name instead of by index, so adding a row does not rename the
// tests after it.
INSTANTIATE_TEST_SUITE_P(Statements, Programs, ::testing::ValuesIn(programs),
                         [](const ::testing::TestParamInfo<Program> &i) { return std::string(i.param.name); });

// Statement syntax errors fail the whole text (nothing of it runs) with
// their message; the next text compiles and runs as usual.
struct BadText {
    const char *text;
    // Looked for anywhere in the captured reports; a row that leaves out the line number checks
    // the wording alone.
    const char *message;
};

class StatementErrors : public ::testing::TestWithParam<BadText> {};

// The line put in front is valid and would print if it ran, so empty output shows that the whole
// text is compiled before its first line executes. The second run shows that a failure deep inside
// a block leaves no parser state behind.
TEST_P(StatementErrors, ReportAndFailTheText) {
    const BadText &b = GetParam();
    RunResult r = run_qel(std::string("? 'before'\n") + b.text);
    EXPECT_EQ(r.ok, 0);
    EXPECT_EQ(r.out, "") << r.all;
    EXPECT_TRUE(contains(r.all, b.message)) << r.all;
    RunResult next = run_qel("? 'next'\n");
    EXPECT_EQ(next.ok, 1);
    EXPECT_EQ(next.out, "\"next\"\n");
}

const BadText bad_texts[] = {
    {"else\n", "line 2: invalid token type"},
    {"endif\n", "invalid token type"},
    {"done\n", "invalid token type"},
    {"endproc\n", "invalid token type"},
    {"then\n", "invalid token type"},
    {"do\n", "invalid token type"},
    {"step\n", "invalid token type"},
    {"if 1 then\n? 1\n", "syntax error: endif missing from if statement"},
    {"if 1\nendif\n", "line 2: syntax error in if statement"},
    {"if then\nendif\n", "syntax error in if statement"},
    {"if 1 then\nelse\nelse\nendif\n", "syntax error: if statement has too many elses"},
    {"if 1 then\nelse\nelse if 2 then\nendif\n", "syntax error: if statement has too many elses"},
    {"if 1 then\nelse 2\nendif\n", "line 3: syntax error: else"},
    {"if 1 then\nendif 2\n", "line 3: syntax error: endif"},
    {"while 1 do\n? 1\n", "syntax error: done missing from while statement"},
    {"while 1\ndone\n", "syntax error in while statement"},
    {"while 0 do\ndone x\n", "line 3: syntax error: done"},
    {"for e_i = 0 while e_i < 3 step e_i += 1 do\n", "syntax error: done missing from for statement"},
    {"for e_i = 0 step 1 do\ndone\n", "syntax error in for statement, while expected"},
    {"for e_i = 0 while 1 do\ndone\n", "syntax error in for statement, step expected"},
    {"for e_i = 0 while 1 step 1\ndone\n", "syntax error in for statement"},
    {"for while 0 step 1 do\ndone 1\n", "syntax error: done"},
    {"break 1\n", "line 2: syntax error: break"},
    {"continue e_x\n", "syntax error: continue"},
    {"proc\nendproc\n", "syntax error: proc name expected after 'proc'"},
    {"proc 1\nendproc\n", "syntax error: proc name expected after 'proc'"},
    {"proc e_a e_b\nendproc\n", "syntax error: proc name expected after 'proc'"},
    {"proc e_p1\n? 1\n", "endproc missing from proc statement"},
    {"proc e_p2\nendproc 1\n", "syntax error: endproc"},
    {"while 1 do\ninclude 'x'\ndone\n", "invalid token type"},
    {"proc e_p3\nlibrary 'x'\nendproc\n", "invalid token type"},
    {"if 1 then\nproc e_p4\nendif\n", "invalid token type"},
    {"library\n", "syntax error: library name expected after 'library'"},
    {"library e_name\n", "syntax error: library name expected after 'library'"},
    {"library 'no_such_library_e.so'\n", "no_such_library_e.so"},
    {"include 'no_such_file_e.qel'\n", "error 2 detected while trying to open file 'no_such_file_e.qel' for reading"},
    {"include\n", "cannot deliver value"},
    {"e_x = 1\r\n", "invalid char"},
    {"e_y = f(1\n", "could not cast non-OPERATOR SYMBOL to OPERATOR"},
    {"e_z = (1 + 2]\n", "']' found without matching '['"},
};

// No name generator here: the texts hold spaces and newlines, which test names may not contain, so
// the rows go by index.
INSTANTIATE_TEST_SUITE_P(Statements, StatementErrors, ::testing::ValuesIn(bad_texts));

// Checks both sides of the nesting limit: 200 levels compile and run, and 201 fail the text with a
// message.
TEST(StatementNesting, DeepBlocksCompileUpToTheLimit) {
    // Builds alternating blocks, with an if at even levels and a while at odd ones. For depth 2
    // that is an if around a while around the two assignments.
    auto nested = [](int depth) {
        std::string t;
        for (int i = 0; i < depth; ++i)
            t += i % 2 ? "while dn_i < 1 do\n" : "if 1 then\n";
        // Setting dn_i to 1 makes the condition of all the enclosing while loops false, so they
        // stop after one pass. Without it the run would not end.
        t += "dn_r = 1\ndn_i = 1\n";
        // Closes from the innermost level outwards, using the same parity as the opening loop so
        // that done and endif meet their own blocks.
        for (int i = depth - 1; i >= 0; --i)
            t += i % 2 ? "done\n" : "endif\n";
        return t;
    };
    RunResult r = run_qel("dn_i = 0\ndn_r = 0\n" + nested(200) + "? dn_r\n");
    EXPECT_EQ(r.ok, 1) << r.all.substr(0, 500);
    EXPECT_EQ(r.out, "1\n");
    // Needs no starting values, because the text is refused before anything in it runs.
    r = run_qel(nested(201));
    EXPECT_EQ(r.ok, 0);
    EXPECT_TRUE(contains(r.all, "syntax error: blocks nested deeper than 200 levels"));
}

TEST(StatementMessages, NameTheLineCounter) {
    // A whole line read counts from 1; a last line without a newline has
    // not been counted yet.
    EXPECT_TRUE(contains(run_qel("lc_x = 1\n\nbreak 2\n").all, "file '<<string>>' line 3: syntax error: break"));
    EXPECT_TRUE(contains(run_qel("lc_x = 1\nbreak 2").all, "file '<<string>>' line 1: syntax error: break"));
    // An expression error leaves the run going, yet its report carries the same file and line
    // header as a statement error.
    EXPECT_TRUE(contains(run_qel("lc_x = 1\n1 2\n").all, "file '<<string>>' line 2: syntax error"));
}

// The compiled shapes the evaluation machine relies on.
TEST(StatementShapes, TokensOfEachStatement) {
    // The token count includes the closing exec token, which is the one compared with last. A for
    // has four parts, initial, while, step and body, and so counts 5. The faulty "1 2" keeps none
    // of its operands and shrinks to the exec token alone.
    struct Shape {
        const char *text;
        int count;
        QEL::TOKEN *last;
    } shapes[] = {
        {"if 1 then\nendif\n", 3, &QEL::tok_exec_if},
        {"if 1 then\nelse\nendif\n", 4, &QEL::tok_exec_ifelse},
        {"while 0 do\ndone\n", 3, &QEL::tok_exec_while},
        {"for while 0 step 1 do\ndone\n", 5, &QEL::tok_exec_for},
        {"break\n", 1, &QEL::tok_exec_break},
        {"continue\n", 1, &QEL::tok_exec_continue},
        {"sh_a = 1\n", 4, &QEL::tok_exec_void},
        {"1 2\n", 1, &QEL::tok_exec_void},
    };
    for (const Shape &s : shapes) {
        // Takes in the syntax report that the "1 2" row causes while compiling.
        ReportCapture cap;
        QEL::STATEMENT *st = QEL::compile_code(s.text);
        ASSERT_NE(st, nullptr) << s.text;
        EXPECT_EQ(st->get_cnt(), s.count) << s.text;
        EXPECT_TRUE(st->get_line()[st->get_cnt() - 1] == *s.last) << s.text;
        delete st;
    }
    // Block parts are statement tokens; an if's condition comes last.
    QEL::STATEMENT *st = QEL::compile_code("if 0 then\n? 1\nelse\n? 2\nendif\n");
    ASSERT_NE(st, nullptr);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(st->get_line()[i].get_tok_type(), QEL::STATEMENT_TOKEN);
    // The then part is at 0 and the else part at 1, which leaves the condition at 2, just before
    // the exec token.
    EXPECT_EQ(st->get_line()[2].get_statement()->get_cnt(), 1);   // the condition 0
    delete st;
    // An empty input compiles into an empty statement whose run succeeds.
    st = QEL::compile_code("// only a comment");
    ASSERT_NE(st, nullptr);
    EXPECT_EQ(st->get_cnt(), 0);
    // Running a statement does not take it over, so the test still has to delete it.
    EXPECT_EQ(QEL::execute_code(st), 1);
    delete st;
}

// The whole text is compiled first, so the call is bound to a plain variable of that name,
// although the procedure exists by the time the call runs. The second text is compiled afterwards
// and finds the procedure.
TEST(Procedures, CallCompiledBeforeTheDefinitionDoesNotReachIt) {
    RunResult r = run_qel("? cb_later(1)\nproc cb_later\nreturn 1\nendproc\n");
    EXPECT_EQ(r.ok, 0);
    EXPECT_TRUE(contains(r.all, "EVAL trap")) << r.all;
    EXPECT_EQ(run_qel("? cb_later(1)\n").out, "1\n");
}

// The compiled statement is deleted without being run, and the procedure still works later, so its
// body must not belong to that statement.
TEST(Procedures, DefinedAtCompileTimeEvenWhenNotRun) {
    QEL::STATEMENT *st = QEL::compile_code("proc ct_p\nreturn 42\nendproc\n");
    ASSERT_NE(st, nullptr);
    delete st;
    EXPECT_EQ(run_qel("? ct_p()\n").out, "42\n");
}

// The call passes no arguments, so reading @3 fails and ends the body before its print. The
// calling text continues with its next line.
TEST(Procedures, FailureEndsOnlyTheProcedure) {
    RunResult r = run_qel("proc fo_bad\nfo_q = @3\n? 'not reached'\nendproc\nfo_bad()\n? 'caller goes on'\n");
    EXPECT_EQ(r.out, "\"caller goes on\"\n") << r.all;
}

class Include : public ::testing::Test {
  protected:
    TempDir dir;
    // The tests name their files relative to the current directory, which belongs to the whole
    // process, so it is switched for the run and put back before returning. The result includes
    // failure reports, so an exact comparison also shows that there were none.
    std::string run_in_dir(const std::string &text, int *ok = nullptr) {
        char old[4096];
        EXPECT_NE(getcwd(old, sizeof old), nullptr);
        EXPECT_EQ(chdir(dir.path().c_str()), 0);
        RunResult r = run_qel(text);
        EXPECT_EQ(chdir(old), 0);
        if (ok)
            *ok = r.ok;
        return r.all;
    }
};

TEST_F(Include, CompilesTheFileInPlaceOfTheLine) {
    // The last line has no newline on purpose: it must still be compiled, and must not run
    // together with the next line of outer.qel.
    dir.write("part.qel", "in_v = 7\nproc in_p\nreturn in_v + @0\nendproc\n? 'included'");
    dir.write("outer.qel", "include 'part.qel'\n? 'outer'\n");
    int ok = 0;
    // The output follows the order of the nested lines, and in_p(2) gives 7 + 2 = 9, so variables
    // and procedures of an included file are visible to the including text.
    std::string out = run_in_dir("? 'first'\ninclude 'outer.qel'\n? in_v\n? in_p(2)\n", &ok);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(out, "\"first\"\n\"included\"\n\"outer\"\n7\n9\n");
}

TEST_F(Include, NameIsTheValueOfAnExpression) {
    dir.write("12", "? 'twelve'\n");
    dir.write("named.qel", "? 'by variable'\n");
    int ok = 0;
    // The integer 12 is turned into text to name the file.
    EXPECT_EQ(run_in_dir("include 10 + 2\n", &ok), "\"twelve\"\n");
    EXPECT_EQ(ok, 1);
    // Assigned in a run of its own: an include in the same text would be evaluated while
    // compiling, before this assignment has executed.
    EXPECT_EQ(run_in_dir("in_name = 'named' + '.qel'\n", &ok), "");
    // The variable's value at compile time names the file.
    EXPECT_EQ(run_in_dir("include in_name\n", &ok), "\"by variable\"\n");
}

TEST_F(Include, ErrorsNameTheIncludedFileAndItsLine) {
    dir.write("bad.qel", "inb_x = 1\nbreak 3\n");
    int ok = 1;
    std::string all = run_in_dir("? 1\ninclude 'bad.qel'\n", &ok);
    EXPECT_EQ(ok, 0);
    EXPECT_TRUE(contains(all, "file 'bad.qel' line 2: syntax error: break")) << all;
    // The outer input goes on at its own line after a good include.
    dir.write("good.qel", "inc_g = 1\n");
    all = run_in_dir("include 'good.qel'\n\nbreak 1\n", &ok);
    EXPECT_TRUE(contains(all, "file '<<string>>' line 3: syntax error: break")) << all;
}

TEST_F(Include, FileThatIncludesItselfIsRefused) {
    dir.write("self.qel", "include 'self.qel'\n");
    int ok = 1;
    std::string all = run_in_dir("include 'self.qel'\n", &ok);
    EXPECT_EQ(ok, 0);
    EXPECT_TRUE(contains(all, "syntax error: include files nested deeper than 32 levels")) << all;
    // A fresh text still runs, so the refused chain of includes has been fully unwound.
    EXPECT_EQ(run_qel("? 'next'\n").out, "\"next\"\n");
}

TEST_F(Include, FailingExpressionReportsFilenameExpected) {
    int ok = 1;
    // The expression is well formed but fails when evaluated, so the include is left without a
    // name.
    std::string all = run_in_dir("include int(array(1))\n", &ok);
    EXPECT_EQ(ok, 0);
    EXPECT_TRUE(contains(all, "filename expected for include")) << all;
}

}   // namespace
