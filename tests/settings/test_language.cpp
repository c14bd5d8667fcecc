// Lines, statements, directives and member scopes of the settings language,
// with the reports of each failure and its outcome.
#include <gtest/gtest.h>

#include "settings_test_util.h"
#include "support/tempdir.h"

namespace {

// Runs the settings text in a child; it must stop with status 1 and the
// log must hold the message.
void expect_fatal(const std::string &text, const std::string &message) {
    // The text runs in a child process because a fatal report ends the process that makes it; here
    // only the child stops, and the tests after this one still run. Taking text by reference is
    // enough, since it outlives the call.
    ChildResult r = run_in_child([&text] { run_settings(text); });
    EXPECT_TRUE(r.exited) << text;
    EXPECT_EQ(r.status, 1) << text << "\n" << r.log;
    // This is a substring search, so the report's header is ignored and callers may pass just part
    // of a message, such as "invalid value type\n" without its file and line.
    EXPECT_NE(r.log.find(message), std::string::npos) << text << "\nlog: " << r.log;
}

std::string value_of(const char *name) {
    // The result carries the type as well as the value: "i:7" is an integer, "f:12.5" a float,
    // "s:hi" a text and "void" no value. A change of type therefore fails a test even when the
    // number is equal, as with "i:12" and "f:12".
    return describe(settings_value(name));
}

// Joins n copies of s with nothing between them, so a caller that wants lines puts the "\n" into
// s. An n of 0 gives an empty string.
std::string repeat(const std::string &s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

} // namespace

// ---- statements

TEST(SettingsStatements, AssignmentsAndCompoundAssignments) {
    CapturedLog log;
    run_settings("as_x = 5\nas_x += 2\nas_a = 1\nas_b = 2\nas_a = as_b = 3\nas_d = as_x - -as_b\n"
                 "as_e = -as_x * 2\n");
    EXPECT_EQ(value_of("as_x"), "i:7");
    // 7 - -2 is 9 because as_b still holds 2. If the chained assignment had stored 3 in as_b, this
    // would be 10.
    EXPECT_EQ(value_of("as_d"), "i:9");
    EXPECT_EQ(value_of("as_e"), "i:-14");
    // "=" groups to the left: as_a first takes as_b's old value, then 3
    EXPECT_EQ(value_of("as_a"), "i:3");
    EXPECT_EQ(value_of("as_b"), "i:2");

    // Each operator is applied to 12, for example 12 & 10 = 8 and 12 >> 3 = 1. A float operand
    // turns the result into a float, the text 'a' adds nothing, and a division by zero leaves the
    // variable void.
    static const struct {
        const char *op;
        const char *expected;
    } cases[] = {
        {"-= 5", "i:7"}, {"*= 3", "i:36"},  {"/= 5", "i:2"},    {"%= 5", "i:2"},      {"&= 10", "i:8"},
        {"|= 5", "i:13"}, {"^= 1", "i:13"}, {"<<= 2", "i:48"},  {">>= 3", "i:1"},     {"+= 0.5", "f:12.5"},
        {"+= 'a'", "i:12"}, {"/= 0", "void"},
    };
    for (const auto &c : cases) {
        // as_c is set to 12 anew in each round, so no case depends on the result of the one
        // before.
        run_settings(std::string("as_c = 12\nas_c ") + c.op + "\n");
        EXPECT_EQ(value_of("as_c"), c.expected) << c.op;
    }
    EXPECT_TRUE(log.has("division by zero")) << log.text();
}

TEST(SettingsStatements, WarningsLeaveTheLineWithoutEffect) {
    static const struct {
        const char *line;
        const char *message;
    } cases[] = {
        {"3 = 4", "file 'test.ini' line 2: lvalue expected on evaluation stack\n"},
        {"3 += 2", "file 'test.ini' line 2: lvalue expected on evaluation stack\n"},
        {"wl_x = 3 . wl_y", "file 'test.ini' line 2: lvalue expected on evaluation stack\n"},
        {"wl_x = 'it''s'", "file 'test.ini' line 2: syntax error\n"},
        {"wl_x = 1 2", "file 'test.ini' line 2: syntax error\n"},
        {"wl_x wl_y", "file 'test.ini' line 2: syntax error\n"},
        {"wl_x =", "file 'test.ini' line 2: syntax error\n"},
        {"= 3", "file 'test.ini' line 2: syntax error\n"},
        {"wl_x ? 3", "file 'test.ini' line 2: syntax error\n"},
        {"# wl_foo 1", "file 'test.ini' line 2: syntax error\n"},
        {"wl_x = (1 + 2", "file 'test.ini' line 2: EVAL '(' trapped\n"},
        {"#", "file 'test.ini' line 2: EVAL trap\n"},
        {"# wl_x", "file 'test.ini' line 2: EVAL trap\n"},
        {"wl_x = void 3", "file 'test.ini' line 2: evaluation stack underflow\n"},
        {"? wl_never", "file 'test.ini' line 2: invalid VALUE type\n"},
        {"show 5", "file 'test.ini' line 2: invalid VALUE type specified as arg to show, string expected\n"},
        {"wl_x = getarg 2.5", "file 'test.ini' line 2: invalid VALUE type\n"},
        {"wl_x = 1 + (2 + (3 + (4 + (5 + (6 + (7 + (8 + 9)))))))",
         "file 'test.ini' line 2: evaluation stack overflow\n"},
    };
    for (const auto &c : cases) {
        // A fresh log for each case keeps a message of an earlier case from satisfying the check,
        // since many cases expect the same text.
        CapturedLog log;
        // The first line gives wl_x a known 42, so any store made by the faulty line would show.
        // The third line can only set wl_after if processing continues after the warning.
        run_settings(std::string("wl_x = 42\n") + c.line + "\nwl_after = 1\n");
        EXPECT_TRUE(log.has(c.message)) << c.line << "\nlog: " << log.text();
        EXPECT_EQ(value_of("wl_x"), "i:42") << c.line;
        EXPECT_EQ(value_of("wl_after"), "i:1") << c.line;   // processing goes on
        // Variables keep their values between runs in the same process. Without this reset, the 1
        // from one case would hide a later case that stopped before its third line.
        run_settings("wl_after = 0\n");
    }
}

// The limit is met exactly: sk_x and the numbers 1 to 8 make nine operands, and their sum is 36.
// The overflow case in the table of warnings has one number more, ten operands in all, and is
// refused.
TEST(SettingsStatements, StackHoldsNinePendingOperands) {
    CapturedLog log;
    // the variable and eight numbers wait for their operators
    run_settings("sk_x = 1 + (2 + (3 + (4 + (5 + (6 + (7 + 8))))))\n");
    EXPECT_EQ(value_of("sk_x"), "i:36");
    // Applied to a variable that holds 36, void gives a void value and reports nothing, as the
    // empty log below confirms.
    EXPECT_EQ(describe(eval_line("void sk_x")), "void");
    EXPECT_EQ(log.text(), "");
}

TEST(SettingsStatements, PrintShowAndMembers) {
    CapturedLog log;
    // "?" prints its operand and also passes the value on, so pr_x receives the 7 that was
    // printed.
    run_settings("pr_x = ? 7\n? 2.5\n? 'hi'\n"
                 "sh_a.sh_b.sh_c = 1\nshow 'sh_a.sh_b.sh_c'\nshow 'sh_a.sh_b'\nshow 'sh_nothing'\n"
                 "sh_r = sh_a.sh_b.sh_c + 1\n");
    EXPECT_EQ(value_of("pr_x"), "i:7");
    // The whole log is compared, so the order counts too. Texts are printed in double quotes, and
    // show writes <<INVALID>> both for a name that only has members and for one that was never
    // set.
    EXPECT_EQ(log.text(), "7\n2.5\n\"hi\"\n"
                          "\"sh_a.sh_b.sh_c\" value is 1\n"
                          "\"sh_a.sh_b\" value is <<INVALID>>\n"
                          "\"sh_nothing\" value is <<INVALID>>\n");
    EXPECT_EQ(value_of("sh_a.sh_b.sh_c"), "i:1");
    EXPECT_EQ(value_of("sh_r"), "i:2");
    EXPECT_EQ(value_of("sh_a.sh_b"), "void");
}

TEST(SettingsStatements, EnvironmentAndArguments) {
    // Static storage keeps these arrays alive after the test ends, so the pointers handed to the
    // symbol table stay valid for whatever runs later in this process.
    static char a0[] = "velm", a1[] = "-dfoo", a2[] = "drawing.vlm";
    static char *argv[] = {a0, a1, a2, nullptr};
    static char e0[] = "HOME=/home/user", e1[] = "HOMEPATH=other", e2[] = "EMPTY=";
    // HOMEPATH comes before HOME on purpose: a lookup that compared only the first letters would
    // answer getenv('home') with "other".
    static char *envp[] = {e1, e0, e2, nullptr};
    PARSER::SYMBOL_TABLE::set_arg(3, argv);
    PARSER::SYMBOL_TABLE::set_envp(envp);
    // getenv ignores case, and a missing variable looks the same as an empty one. getarg with a
    // number is an index, and one out of range gives an empty text. With a text it returns what
    // follows that text in the first argument beginning with it, ignoring case: '-D' finds "-dfoo"
    // and gives "foo". The empty text matches argument 0 and gives all of it.
    static const struct {
        const char *expr;
        const char *expected;
    } cases[] = {
        {"getenv('home')", "s:/home/user"},
        {"getenv 'HOMEPATH'", "s:other"},
        {"getenv('nosuch')", "s:"},
        {"getenv('empty')", "s:"},
        {"getarg(0)", "s:velm"},
        {"getarg 2", "s:drawing.vlm"},
        {"getarg(-1)", "s:"},
        {"getarg(3)", "s:"},
        {"getarg(1000)", "s:"},
        {"getarg('-D')", "s:foo"},
        {"getarg('VE')", "s:lm"},
        {"getarg('-q')", "s:"},
        {"getarg('')", "s:velm"},
    };
    for (const auto &c : cases) {
        CapturedLog log;
        EXPECT_EQ(describe(eval_line(c.expr)), c.expected) << c.expr << "\n" << log.text();
    }
}

TEST(SettingsStatements, DumpListsTheTree) {
    CapturedLog log;
    run_settings("{ dp_sel\ndp_w = 300\ndp_d = 2.5\ndp_s = 'x'\n}\ndump\n");
    std::string text = log.text();
    // the predefined symbols come first, in the order they were made
    static const char *const predefined[] = {
        "<<EOL>>", "<<EOF>>", "<<INVALID>>", "<<ERROR>>", "<<EOE>>", "#", "{", "}", "(", ")", "dump", "save",
        "show", "?", "=", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "<<=", ">>=", "||", "&&", "|", "^",
        "&", "==", "!=", ">", ">=", "<", "<=", "<<", ">>", "+", "-", "*", "/", "%", "<<neg>>", "~", "!",
        "getenv", "getarg", "$", "int", "float", "void", ".", "if", "else", "endif", "include"};
    std::string expected;
    for (const char *name : predefined)
        expected += std::string("'") + name + "'\n";
    // Comparing from position 0 pins both the names and their order, so adding or moving a
    // predefined symbol means changing this list as well.
    EXPECT_EQ(text.substr(0, expected.size()), expected);
    // Members follow their scope in the order they were assigned, each marked with ".. ", and a
    // text value is shown in double quotes.
    EXPECT_NE(text.find("\n'dp_sel'\n.. 'dp_w' = 300\n.. 'dp_d' = 2.5\n.. 'dp_s' = \"x\"\n"), std::string::npos)
        << text;
    // the top-level variables made by the lexer hold nothing and are not listed
    EXPECT_EQ(text.find("\n'dp_w'"), std::string::npos);
}

TEST(SettingsStatements, SaveWritesSettingsText) {
    CapturedLog log;
    run_settings("sv_top = 1\n{ sv_sel\nsv_w = 300\n{ sv_inner\nsv_s = 'x'\n}\n}\nsave\n");
    std::string text = log.text();
    EXPECT_NE(text.find("sv_top = 1\n"), std::string::npos);
    // Each scope level adds one tab, and the closing brace stands at the same depth as its opening
    // one.
    EXPECT_NE(text.find("{sv_sel\n\tsv_w = 300\n\t{sv_inner\n\t\tsv_s = \"x\"\n\t}\n}\n"), std::string::npos) << text;
    // A member's line starts with a tab, so sv_w directly after a line end would mean it was also
    // written as a top-level variable.
    EXPECT_EQ(text.find("\nsv_w"), std::string::npos);
    EXPECT_EQ(text.find("'+'"), std::string::npos);   // only variables
    // what save writes reads back as settings text
    size_t from = text.find("{sv_sel\n");
    // Only the outer scope's brace stands at the start of a line; the inner one is "\n\t}\n" and
    // does not match. Adding 3 takes the brace and both line ends into the copied part.
    size_t to = text.find("\n}\n", from) + 3;
    // sv_s is first changed to 'y', so finding 'x' afterwards proves that the saved text was read
    // back and not that the old value survived.
    run_settings("sv_sel.sv_inner.sv_s = 'y'\n" + text.substr(from, to - from));
    EXPECT_EQ(value_of("sv_sel.sv_inner.sv_s"), "s:x");
}

TEST(SettingsStatements, StatementFatalErrors) {
    expect_fatal("fe_x = 1\nfe_x = 1 + 2)\n", "file 'test.ini' line 2: ')' found without matching '('\n");
    expect_fatal("fe_x = if\n", "file 'test.ini' line 1: invalid token type\n");
    expect_fatal("fe_x = 1\nelse\n", "file 'test.ini' line 2: invalid token type\n");
    // The child also confines the null environment: the parent's symbol table is not touched, and
    // the same holds for the missing arguments below.
    ChildResult r = run_in_child([] {
        PARSER::SYMBOL_TABLE::set_envp(nullptr);
        run_settings("fe_x = getenv('HOME')\n");
    });
    EXPECT_EQ(r.status, 1);
    // The leading " : " is the end of the report's header, so this message comes without the file
    // name and line that the others carry.
    EXPECT_NE(r.log.find(" : envp not set\n"), std::string::npos) << r.log;
    r = run_in_child([] {
        PARSER::SYMBOL_TABLE::set_arg(0, nullptr);
        run_settings("fe_x = getarg(0)\n");
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.log.find(" : argv not set\n"), std::string::npos) << r.log;
}

// ---- the lexer

TEST(SettingsLexer, TextsCommentsNumbersAndNames) {
    CapturedLog log;
    // One text covers many lexer rules, because a mistake in any line would also show up in the
    // log, which must stay empty.
    run_settings("lx_a = \"it's\"\n"
                 "lx_b = 'say \"hi\" // not a comment'\n"
                 "lx_c = 'two\nlines'\n"
                 "lx_d = ''\n"
                 "lx_e = 1 // comment\n"
                 "   // only a comment\n"
                 "\t\n"
                 "lx_f = lx_e + 1 // comment\n"
                 "lx_g$1_x = 12.\n"
                 "lx_G$1_x = 0.125\n"
                 "lx_h = 3.14159\n"
                 "lx_i = 'open text");
    EXPECT_EQ(value_of("lx_a"), "s:it's");
    EXPECT_EQ(value_of("lx_b"), "s:say \"hi\" // not a comment");
    EXPECT_EQ(value_of("lx_c"), "s:two\nlines");
    EXPECT_EQ(value_of("lx_d"), "s:");
    EXPECT_EQ(value_of("lx_f"), "i:2");
    // The trailing point alone makes "12." a float, and "$" followed by a digit is accepted inside
    // a name.
    EXPECT_EQ(value_of("lx_g$1_x"), "f:12");
    EXPECT_EQ(value_of("lx_G$1_x"), "f:0.125");   // names are case-sensitive
    EXPECT_DOUBLE_EQ(settings_value("lx_h").get_float(), 3.14159);
    // A text still open at the end of the input is closed there and keeps what it has, without a
    // report.
    EXPECT_EQ(value_of("lx_i"), "s:open text");
    EXPECT_EQ(log.text(), "");
}

TEST(SettingsLexer, LineNumbersInMessages) {
    CapturedLog log;
    // a line end inside a text is not counted
    run_settings("ln_a = 'a\nb'\nln_b = 1 2\n");
    EXPECT_TRUE(log.has("file 'test.ini' line 2: syntax error\n")) << log.text();
    CapturedLog log2;
    // a last line without its line end names the line before
    run_settings("ln_a = 1\n\n1 2");
    EXPECT_TRUE(log2.has("file 'test.ini' line 2: syntax error\n")) << log2.text();
}

TEST(SettingsLexer, InvalidCharactersAreFatal) {
    // carriage-return line ends stop the first line, before its end is counted
    expect_fatal("cr_a = 1\r\ncr_b = 2\r\n", "file 'test.ini' line 0: invalid char '\r' found\n");
    static const char *const bad[] = {",", ";", ":", "@", "[", "]", "\\", "`", "_x", "\x80", "\x01"};
    for (const char *b : bad) {
        // Only the first byte is taken, since the message names the single character that was
        // refused: for "_x" it is "_".
        std::string c(b, 1);
        expect_fatal(std::string("ic_ok = 1\nic_x = ") + b + "\n",
                     "file 'test.ini' line 1: invalid char '" + c + "' found\n");
    }
}

TEST(SettingsLexer, TokenAndLineLimits) {
    CapturedLog log;
    // 3 characters of prefix and 1020 of filling make exactly 1023, the longest name accepted; one
    // more is fatal below. The text limit is also 1023, and the quotes are not part of it.
    std::string name1023 = "lm_" + std::string(1020, 'n');
    run_settings(name1023 + " = '" + std::string(1023, 't') + "'\n");
    PARSER::SYMBOL *sym = PARSER::symbol_table.find(name1023.c_str());
    ASSERT_NE(sym, nullptr);
    EXPECT_EQ(describe(*PARSER::get_variable(sym)->get_value()), "s:" + std::string(1023, 't'));
    expect_fatal("lm_" + std::string(1021, 'n') + " = 1\n", "name longer than 1023 characters");
    expect_fatal("lm_t = '" + std::string(1024, 't') + "'\n", "text longer than 1023 characters");

    // 255 tokens on a line are fine, 257 are not
    std::string line255 = "lm_sum = 1" + repeat(" + 1", 126) + "\n";
    // "lm_sum = 1" is 3 tokens and each " + 1" adds 2, so 126 repeats give 3 + 252 = 255 tokens
    // and a sum of 127. One repeat more gives 257.
    run_settings(line255);
    EXPECT_EQ(value_of("lm_sum"), "i:127");
    expect_fatal("lm_sum = 1" + repeat(" + 1", 127) + "\n", "more than 255 tokens in one line");
    EXPECT_EQ(log.text(), "");
}

// ---- conditionals

TEST(SettingsDirectives, Conditionals) {
    // In these conditions the text '1' counts as true and 0.5 as false. Words after #endif are
    // ignored. The #include in a skipped section must not be carried out, as a missing file would
    // be fatal.
    static const struct {
        const char *text;
        const char *expected;   // value of cd_x
    } cases[] = {
        {"#if 1\ncd_x = 1\n#else\ncd_x = 2\n#endif\n", "i:1"},
        {"#if 0\ncd_x = 1\n#else\ncd_x = 2\n#endif\n", "i:2"},
        {"#if 0\ncd_x = 1\n#endif\n", "i:0"},
        {"#if '1'\ncd_x = 1\n#endif\n", "i:1"},
        {"#if 2 > 1 && 3\ncd_x = 1\n#endif trailing words\n", "i:1"},
        {"#if 0.5\ncd_x = 1\n#endif\n", "i:0"},
        // nested inside an inactive section neither branch runs
        {"#if 0\n#if 0\ncd_x = 1\n#else\ncd_x = 2\n#endif\n#else\ncd_x = 3\n#endif\n", "i:3"},
        {"#if 0\n#if 1\ncd_x = 1\n#else\ncd_x = 2\n#endif\n#endif\n", "i:0"},
        {"#if 1\n#if 0\ncd_x = 1\n#else\ncd_x = 2\n#endif\n#endif\n", "i:2"},
        // a skipped section still has its names entered, but no directives run
        {"#if 0\ncd_skipped_name = 1\n{ cd_scope\n}\n}\n#include 'nowhere'\n#endif\n", "i:0"},
        // open levels are dropped at the end of the file
        {"#if 0\ncd_x = 1\n", "i:0"},
    };
    for (const auto &c : cases) {
        CapturedLog log;
        // Starting from 0 makes "no branch ran" visible as i:0 and clears the value left by the
        // case before.
        run_settings(std::string("cd_x = 0\n") + c.text);
        EXPECT_EQ(value_of("cd_x"), c.expected) << c.text;
        EXPECT_EQ(log.text(), "") << c.text;
    }
    // Skipped lines still pass through the lexer, which enters the names it meets; the assignment
    // itself is not carried out, so the symbol exists but is void.
    EXPECT_NE(PARSER::symbol_table.find("cd_skipped_name"), nullptr);
    EXPECT_EQ(value_of("cd_skipped_name"), "void");
}

TEST(SettingsDirectives, NineConditionalLevelsNest) {
    CapturedLog log;
    run_settings(repeat("#if 1\n", 9) + "nl_x = 9\n" + repeat("#endif\n", 9));
    EXPECT_EQ(value_of("nl_x"), "i:9");
    expect_fatal(repeat("#if 1\n", 10), "file 'test.ini' line 10: conditional stack overflow (#if nested too deeply)\n");
}

TEST(SettingsDirectives, MisplacedDirectivesAreFatal) {
    expect_fatal("#endif\n", "file 'test.ini' line 1: unmatched #endif\n");
    expect_fatal("#if 1\n#endif\n#endif\n", "file 'test.ini' line 3: unmatched #endif\n");
    expect_fatal("#else\n", "file 'test.ini' line 1: #else found outside #if..#endif block\n");
    expect_fatal("#if 1\n#else\n#else\n", "file 'test.ini' line 3: #else found inside #else..#endif block\n");
    // Skipping a section does not protect it from the lexer: an invalid character in it is still
    // fatal, reported with the count of the finished lines, here 1.
    expect_fatal("#if 0\nsk_x = ,\n#endif\n", "file 'test.ini' line 1: invalid char ',' found\n");
    // A name that was never assigned is void, and a void value is accepted neither as a condition
    // nor, in the next check, as a file name.
    expect_fatal("#if md_never\n#endif\n", "invalid value type\n");
    expect_fatal("#include md_never\n", "invalid value type\n");
}

// ---- inclusion

TEST(SettingsDirectives, IncludeProcessesTheNamedFile) {
    TempDir dir;
    dir.write("inner.ini", "in_a = 10\n{ in_scope\nin_m = 1\n");   // leaves its scope open
    dir.write("bad.ini", "in_q = 1\nin_q 2\n");
    CapturedLog log;
    run_settings("in_b = 1\n#include '" + dir.file("inner.ini") + "'\nin_n = 2\n}\nin_c = in_a + 1\n"
                 "#include '" + dir.file("bad.ini") + "'\n1 2\n");
    EXPECT_EQ(value_of("in_a"), "i:10");
    EXPECT_EQ(value_of("in_c"), "i:11");
    EXPECT_EQ(value_of("in_scope.in_m"), "i:1");
    EXPECT_EQ(value_of("in_scope.in_n"), "i:2");   // still inside the included file's scope
    // messages name the file and line they come from, also after an inclusion
    EXPECT_TRUE(log.has("file '" + dir.file("bad.ini") + "' line 2: syntax error\n")) << log.text();
    EXPECT_TRUE(log.has("file 'test.ini' line 7: syntax error\n")) << log.text();
    // When the run is over, the current file name is back at its value for standard input, so
    // later messages do not name a file already finished.
    EXPECT_STREQ(PARSER::fname, "<<stdin>>");
}

TEST(SettingsDirectives, IncludeFailures) {
    TempDir dir;
    expect_fatal("#include '" + dir.file("missing.ini") + "'\n",
                 "error 2 detected while trying to open file '" + dir.file("missing.ini") + "' for reading\n");
    // a file that includes itself stops with a report instead of overflowing the stack
    std::string self = dir.file("self.ini");
    dir.write("self.ini", "rc_n += 1\n#include '" + self + "'\n");
    ChildResult r = run_in_child([&self] {
        run_settings("rc_n = 0\n#include '" + self + "'\n");
    });
    EXPECT_EQ(r.status, 1) << r.log;
    EXPECT_NE(r.log.find("file '" + self + "' line 2: #include nested too deeply (more than 16 files)\n"),
              std::string::npos)
        << r.log;
    // sixteen nested files are fine
    for (int i = 0; i < 16; ++i)
        dir.write("chain" + std::to_string(i) + ".ini",
                  i == 15 ? std::string("ch_depth = 16\n")
                          : "#include '" + dir.file("chain" + std::to_string(i + 1) + ".ini") + "'\n");
    CapturedLog log;
    // chain0 to chain15 are sixteen files, each but the last including the next. The text that
    // starts the chain does not count towards the limit of 16.
    run_settings("#include '" + dir.file("chain0.ini") + "'\n");
    EXPECT_EQ(value_of("ch_depth"), "i:16");
    EXPECT_EQ(log.text(), "");
}

// ---- member scopes

TEST(SettingsScopes, NamesInsideAScopeAreMembers) {
    CapturedLog log;
    // Plain names inside the braces become members of sc_f, and sc_y reads the member sc_width, so
    // it is 300 + 1 = 301. The words after "sc_g" are ignored without a report.
    run_settings("{ sc_f\nsc_width = 300\nsc_d.sc_width = 5\nsc_y = sc_width + 1\n{ sc_inner\nsc_z = 1\n}\n}\n"
                 "{ sc_g extra words\nsc_k = 2\n}\n");
    EXPECT_EQ(value_of("sc_f.sc_width"), "i:300");
    EXPECT_EQ(value_of("sc_d.sc_width"), "i:5");   // a dotted name starts from the top level
    EXPECT_EQ(value_of("sc_f.sc_d"), "void");
    EXPECT_EQ(value_of("sc_f.sc_y"), "i:301");
    EXPECT_EQ(value_of("sc_f.sc_inner.sc_z"), "i:1");
    EXPECT_EQ(value_of("sc_width"), "void");   // entered at the top level too, without a value
    EXPECT_NE(PARSER::symbol_table.find("sc_width"), nullptr);
    EXPECT_EQ(value_of("sc_g.sc_k"), "i:2");
    EXPECT_EQ(value_of("sc_f"), "void");   // a scope has no value of its own
    // A null pointer here means that no scope is open. It would stay set if a "}" had not closed
    // its level, and later plain names would land in that scope.
    EXPECT_EQ(PARSER::symbol_table_variable, nullptr);
    EXPECT_EQ(log.text(), "");
}

TEST(SettingsScopes, ScopeErrorsAndLimits) {
    // A number, a bare line end and a keyword are all refused as a scope name, since only a
    // variable can hold members.
    expect_fatal("{ 5\n", "file 'test.ini' line 1: syntax error: variable name expected after '{'\n");
    expect_fatal("{\n", "file 'test.ini' line 1: syntax error: variable name expected after '{'\n");
    expect_fatal("{ if\n", "file 'test.ini' line 1: syntax error: variable name expected after '{'\n");
    expect_fatal("sl_x = 1\n}\n", "file 'test.ini' line 2: unmatched '}' found\n");
    expect_fatal(repeat("{ sl_s\n", 10), "file 'test.ini' line 10: member scope stack overflow");

    CapturedLog log;
    // Nine levels are the most that fit; the tenth is fatal above. Opening the same name again
    // goes one level deeper instead of returning to the outer scope, so sl_v is reached through
    // nine sl_s.
    run_settings(repeat("{ sl_s\n", 9) + "sl_v = 9\n" + repeat("}\n", 9));
    EXPECT_EQ(value_of("sl_s.sl_s.sl_s.sl_s.sl_s.sl_s.sl_s.sl_s.sl_s.sl_v"), "i:9");
    EXPECT_EQ(log.text(), "");
}
