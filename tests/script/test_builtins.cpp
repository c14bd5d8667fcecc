// The language built-ins and built-in operators, run as QEL programs.
#include <gtest/gtest.h>

#include <string>

#include "script/builtins.h"
#include "script/qel.h"
#include "support/tempdir.h"
#include "test_statement_support.h"

namespace {

// Runs small QEL texts through run_qel and checks three things of each result: ok for success, out
// for what the script printed, and all for report messages. Table rows cover the plain cases,
// while the fixture and the single tests cover dump, save, formatting, script files and the
// command line. Script variables and open script files outlive a run, so a later text can go on
// with them. That is why the texts use prefixed variable names, and why the file tests close
// whatever is still open at the end.
struct Case {
    // Becomes the test's name suffix, so it must be unique in the table and hold nothing but
    // letters, digits and underscores, as gtest demands.
    const char *name;
    const char *text;
    // The whole expected output, compared for equality, so an extra line or a missing newline
    // fails the case.
    const char *output;
};

class Builtins : public ::testing::TestWithParam<Case> {};

TEST_P(Builtins, PrintExpectedOutput) {
    // On a mismatch r.all is shown, as it also carries the reports that explain why a text failed.
    const Case &c = GetParam();
    RunResult r = run_qel(c.text);
    EXPECT_EQ(r.ok, 1) << r.all;
    EXPECT_EQ(r.out, c.output) << r.all;
}

// Two rows need working out. In the lookup row elements 1 to 3 get the ids 5, 7 and 9, so
// searching for 7 gives index 2, while 8, or a member that does not exist, gives -1; element 0 is
// a plain number and is passed over. In the obey row @0 is 4 and @1 is 2, so the procedure returns
// 4 * 10 + 2 = 42. Strings shown by ? stand in quotes with inner quotes left as they are, whereas
// printf writes them bare and ends with a newline.
const Case cases[] = {
    // Output.
    {"printf_writes_arguments_without_separator", "printf('a', 1, 2.5)\nprintf()\nprintf('%d%s', '%n')\n",
     "a12.5\n\n%d%s%n\n"},
    {"cprintf_as_c_function", "cprintf('b', 2, 0.5)\n", "b20.5\n"},
    {"print_each_kind", "? 1\n? 2.5\n? 'a\"b'\npk_s = struct()\npk_s.a = 1\npk_s.b = 'x'\n? pk_s\n",
     "1\n2.5\n\"a\"b\"\na=1\nb=x\n"},
    {"print_yields_its_value", "? (? 3) + 1\n", "3\n4\n"},
    {"print_array_listing", "pa_a = array(2)\npa_a[0] = 1\npa_a[1] = 'z'\n? pa_a\n", "[[]\n1 z \n]\n"},
    // Every combination of the leading indices is a row, even when the last
    // dimension holds nothing; with no combination at all only the brackets.
    {"print_array_with_empty_last_dimension", "? array(0)\n? array(3, 0)\n? array(2, 1, 0)\n? array(0, 3)\n",
     "[[]\n\n]\n"
     "[[0, ]\n\n[1, ]\n\n[2, ]\n\n]\n"
     "[[0, 0, ]\n\n[1, 0, ]\n\n]\n"
     "[]\n"},
    {"show_variable_and_member",
     "sh_v = 4\nshow 'sh_v'\nsh_s = struct()\nsh_s.m = 'q'\nshow 'sh_s.m'\nshow 'sh_nosuch'\n",
     "\"sh_v\" value is 4\n\"sh_s.m\" value is q\n\"sh_nosuch\" value is <<INVALID>>\n"},
    // Conversions and values.
    {"str_operator", "? $ 5\n? $ 2.5\nsa_a = array(2)\nsa_a[0] = 1\nsa_a[1] = 2\n? $ sa_a\n? $ array(2)\n",
     "\"5\"\n\"2.5\"\n\"[1][2]\"\n\"[][]\"\n"},
    {"int_float_is_valid_void",
     "? int(2.7)\n? int('12')\n? float(2) / 4\n? is_valid(iv_never)\n? is_valid(0)\nvoid(5)\n", "2\n12\n0.5\n0\n1\n"},
    {"invalidate_clears_variable", "in_v = 3\ninvalidate(in_v)\n? is_valid(in_v)\n? is_valid(invalidate(in_v))\n",
     "0\n0\n"},
    {"export_text",
     "ex_i = 5\n? export(ex_i)\nex_s = struct()\nex_s.m = 'q'\n? export(ex_s)\nex_a = array(2)\nex_a[1] = 3\n? export(ex_a)\n"
     "? export(ex_none)\n",
     "\"ex_i = 5\n\"\n\"ex_s.m = \"q\"\n\"\n\"ex_a = array(2)\nex_a[1] = 3\n\"\n\"ex_none = <<invalid value>>\n\"\n"},
    {"unpack_round_trip",
     "up_a = array(3)\nup_a[0] = 'p'\nup_a[2] = 'a]b'\nup_b = unpack($ up_a)\n? array_length(up_b)\n? up_b[2]\n? is_valid(up_b[1])\n",
     "3\n\"a]b\"\n1\n"},
    // Arrays and structures.
    {"array_dimensions", "ar_a = array(2, 3)\n? dim_cnt(ar_a)\n? array_length(ar_a)\nar_a[1, 2] = 5\n? ar_a[1, 2]\n",
     "2\n2\n5\n"},
    {"array_of_eight_dimensions", "? dim_cnt(array(1, 1, 1, 1, 1, 1, 1, 2))\n", "8\n"},
    {"extend_array_grows_and_shrinks",
     "ea_a = array(3)\nea_a[0] = 1\nea_a[1] = 2\nea_a[2] = 3\nea_b = extend_array(ea_a, 5)\n? array_length(ea_b)\n"
     "? ea_b[2]\n? is_valid(ea_b[3])\nea_c = extend_array(ea_a, 2)\n? $ ea_c\nea_b[0] = 9\n? ea_a[0]\n",
     "5\n3\n0\n\"[1][2]\"\n1\n"},
    {"struct_member_count", "st_s = struct()\n? array_length(st_s)\nst_s.a = 1\nst_s.b = 2\n? array_length(st_s)\n",
     "0\n2\n"},
    {"lookup_finds_first_matching_structure",
     "lk_t = array(4)\nlk_t[0] = 5\nfor lk_i = 1 while lk_i < 4 step lk_i += 1 do\nlk_t[lk_i] = struct()\n"
     "lk_t[lk_i].id = lk_i * 2 + 3\ndone\n? lookup(lk_t, id, 7)\n? lookup(lk_t, id, 8)\n? lookup(lk_t, nosuch, 7)\n",
     "2\n-1\n-1\n"},
    // Running code.
    {"obey_calls_by_name",
     "proc ob_p\nreturn @0 * 10 + @1\nendproc\n? obey('int', 2.7)\nobey('printf', 'a', 1)\n? obey('ob_p', 4, 2)\n"
     "? obey('argcnt')\n",
     "2\na1\n42\n0\n"},
};

// Takes the suffix from the row itself, so adding a row in the middle does not rename the others.
INSTANTIATE_TEST_SUITE_P(Language, Builtins, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

// Failing built-ins report (where they have a message) and fail the text;
// the editor goes on.
struct Failure {
    // One or more statements without a final newline; the test adds it.
    const char *text;
    const char *message;   // empty: fails without a message of its own
};

class BuiltinFailures : public ::testing::TestWithParam<Failure> {};

// A print is appended after the failing text. Its absence from the output shows that the failure
// stopped the rest of the text, and did not merely clear ok.
TEST_P(BuiltinFailures, ReportAndFail) {
    const Failure &f = GetParam();
    RunResult r = run_qel(std::string(f.text) + "\n? 'not reached'\n");
    EXPECT_EQ(r.ok, 0) << r.all;
    EXPECT_FALSE(contains(r.out, "not reached")) << r.all;
    EXPECT_TRUE(contains(r.all, f.message)) << r.all;
}

// The dimension rows sit on both sides of the allowed range: none and nine are refused, and eight
// is accepted in the table above. The number in "invalid value type" follows the kind of the
// operand: 1 for the number 5, 3 for a string, 4 for an array and 5 for a structure. The exec rows
// show that an error inside the inner text also fails the outer one.
const Failure failures[] = {
    {"? bf_never_set", "file '<<string>>' line 0: invalid VALUE type"},
    {"printf('x', array(1))", "invalid VALUE type"},
    {"cprintf(struct())", "invalid VALUE type"},
    {"show 5", "invalid VALUE type specified as arg to show, string expected"},
    {"? array()", "invalid use of array, must specify between 1 and 8 dimensions"},
    {"? array(1, 1, 1, 1, 1, 1, 1, 1, 1)", "invalid use of array, must specify between 1 and 8 dimensions"},
    {"? array(-1)", "invalid array dimension -1"},
    {"? extend_array(array(2), -1)", "invalid array size -1"},
    {"? extend_array(array(2, 2), 3)", "invalid number of indecies provided (required=2, provided=1)"},
    {"? extend_array(5, 3)", "invalid value type 1"},
    {"? extend_array(struct(), 3)", "invalid value type 5"},
    {"? extend_array('abc', 3)", "invalid value type 3"},
    {"? array_length(5)", "array or struct expected"},
    {"? dim_cnt(struct())", "array expected"},
    {"? lookup(5, id, 1)", ""},
    {"? unpack(5)", ""},
    {"? obey('bf_nosuch', 1)", "EVAL trap"},
    {"? obey(5)", "function name expected"},
    {"? obey('if')", "function name expected"},
    {"bf_k = 1\nbf_k = obey('int')", "number of parameters suplied (0) do not match number of parameters required (1)"},
    {"? obey('lookup', 1, 2)", "number of parameters suplied (2) do not match number of parameters required (3)"},
    {"? int(array(1))", "invalid value type 4"},
    {"? exec('bf_x = 1\nbreak 2')", "syntax error: break"},
    {"? exec('int(array(1))')", "invalid value type 4"},
};

// Without a name generator gtest numbers these tests from 0, so a row put in the middle shifts the
// names of those after it.
INSTANTIATE_TEST_SUITE_P(Language, BuiltinFailures, ::testing::ValuesIn(failures));

TEST(Dump, ListsTheGlobalTable) {
    // Reading du_unset does not fail the assignment, and the mere mention enters the name in the
    // global table, so dump lists it with an invalid value.
    RunResult r = run_qel("du_v = 'hi'\ndu_n = du_unset\ndump\n");
    EXPECT_EQ(r.ok, 1);
    // Substrings are checked because the table also holds the built-ins and whatever earlier runs
    // in the same process defined.
    EXPECT_TRUE(contains(r.out, "'du_v' = \"hi\"\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "'du_unset' = <<invalid value>>\n"));
    EXPECT_TRUE(contains(r.out, "'int' = Ifunc\n"));
    // The text stops at the 0x because the address behind it differs between builds and runs.
    EXPECT_TRUE(contains(r.out, "'cprintf' = Xfunc <<0x"));
    EXPECT_TRUE(contains(r.out, "'<<EOL>>'\n"));
}

TEST(Save, WritesScalarsStructuresAndArrays) {
    RunResult r = run_qel("sv_i = 3\nsv_s = struct()\nsv_s.m = 'x'\nsv_a = array(2, 2)\nsv_a[1, 0] = 2.5\nsave\n? 'after'\n");
    EXPECT_EQ(r.ok, 1) << r.all;
    EXPECT_TRUE(contains(r.out, "sv_i = 3\n"));
    EXPECT_TRUE(contains(r.out, "{sv_s\n\tm = \"x\"\n}\n")) << r.out;
    // The array has four elements, of which one was set. The block closes right after [1,0], so
    // unset elements are left out.
    EXPECT_TRUE(contains(r.out, "{sv_a\n\t[1,0] = 2.5\n}\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "\"after\"\n"));
    EXPECT_FALSE(contains(r.out, "sv_none"));
}

// Each row applies one format to one value. The value is converted to what the specifier needs:
// 2.9 under %d is cut to 2, the string '2.5' under %g is read as a number, and -1 under %u wraps
// to 2^32 - 1 = 4294967295.
TEST(Format, OperatorResults) {
    struct {
        const char *expr;
        const char *out;
    } table[] = {
        {"'%5.2f' : 3", "\" 3.00\"\n"}, {"'%d%%' : 7", "\"7%\"\n"},   {"'%s!' : 12", "\"12!\"\n"},
        {"'%x' : 255", "\"ff\"\n"},     {"'%X' : 255", "\"FF\"\n"},    {"'%-4d|' : 5", "\"5   |\"\n"},
        {"'% d' : 5", "\" 5\"\n"},      {"'%c' : 65", "\"A\"\n"},      {"'%o' : 8", "\"10\"\n"},
        {"'%u' : -1", "\"4294967295\"\n"}, {"'%e' : 1", "\"1.000000e+00\"\n"}, {"'%g' : '2.5'", "\"2.5\"\n"},
        {"'%.2s' : 'abc'", "\"ab\"\n"}, {"'%05d' : 42", "\"00042\"\n"}, {"'%d' : 2.9", "\"2\"\n"},
    };
    for (auto &t : table) {
        RunResult r = run_qel(std::string("? ") + t.expr + "\n");
        EXPECT_EQ(r.ok, 1) << t.expr << r.all;
        EXPECT_EQ(r.out, t.out) << t.expr;
    }
}

// A format must hold exactly one specifier. A doubled percent sign is literal text and does not
// count, so '100%%' is refused as having none. The flag + and the length modifier l are refused
// although C allows them, and a width of 9999 is above the limit of 4096.
TEST(Format, BadFormatsFailWithFormatShown) {
    struct {
        const char *expr;
        const char *message;
    } table[] = {
        {"'%d %d' : 1", "invalid format string (contains multiple format specifiers)"},
        {"'abc' : 1", "invalid format string (format specifier missing)"},
        {"'100%%' : 1", "invalid format string (format specifier missing)"},
        {"'%q' : 1", "invalid format string (contains invalid format specifier 'q')"},
        {"'%+d' : 1", "invalid format string (contains invalid format specifier '+')"},
        {"'%n' : 1", "invalid format string (contains invalid format specifier 'n')"},
        {"'%ld' : 1", "invalid format string (contains invalid format specifier 'l')"},
        {"'%9999d' : 1", "invalid format string (field width or precision above 4096)"},
        {"5 : 1", "format operator requires format string"},
    };
    for (auto &t : table) {
        RunResult r = run_qel(std::string("? ") + t.expr + "\n");
        EXPECT_EQ(r.ok, 0) << t.expr;
        EXPECT_TRUE(contains(r.all, t.message)) << t.expr << "\n" << r.all;
    }
    RunResult r = run_qel("? '%d %d' : 1\n");
    // The report also quotes the offending format on a line of its own.
    EXPECT_TRUE(contains(r.all, "'%d %d'\n")) << r.all;
}

TEST(Format, ResultsLongerThanAnyFixedBuffer) {
    RunResult r = run_qel("fl_s = '%3000d|' : 7\nprintf(fl_s)\n");
    EXPECT_EQ(r.ok, 1) << r.all;
    // Width 3000 pads the single digit with 2999 blanks; the bar comes from the format and the
    // newline from printf.
    EXPECT_EQ(r.out, std::string(2999, ' ') + "7|\n");
    r = run_qel("fl_t = '%s' : ('%2000s' : 'a') + ('%2000s' : 'b')\nprintf(fl_t)\n");
    // Two padded strings of 2000 characters each and the newline of printf make 4001.
    EXPECT_EQ(r.out.size(), 4001u) << r.all;
}

// Gives each test its own directory, since gtest builds a new fixture object per test.
class Files : public ::testing::Test {
  protected:
    TempDir dir;
    // Script files stay open when a run ends. Left open, they would take entries from the next
    // test, and SixteenFilesAtMost needs all sixteen free.
    void TearDown() override { QEL::close_script_files(); }
    // Builds a QEL string literal around the full path, which works as long as the path holds no
    // single quote.
    std::string q(const std::string &name) { return "'" + dir.file(name) + "'"; }
};

TEST_F(Files, WriteThenReadLines) {
    RunResult r = run_qel("fw = open(" + q("a.txt") + ", 'w')\n? fw\nwrite(fw, 'a', 1, 2.5)\nwrite(fw, 'line2')\nclose(fw)\n");
    EXPECT_EQ(r.ok, 1) << r.all;
    // File numbers start at 1, so the first open on an empty file table yields 1.
    EXPECT_EQ(r.out, "1\n");
    EXPECT_EQ(dir.read("a.txt"), "a12.5\nline2\n");
    r = run_qel("fr = open(" + q("a.txt") + ", 'r')\n? read(fr)\n? read(fr)\n? read(fr)\nclose(fr)\n");
    EXPECT_EQ(r.ok, 1) << r.all;
    // A read keeps the line's newline, which is why the closing quote lands on the next line. The
    // third read is past the end and yields an empty string without failing.
    EXPECT_EQ(r.out, "\"a12.5\n\"\n\"line2\n\"\n\"\"\n");
    // Appending, and a file left open across script runs.
    EXPECT_EQ(run_qel("fa = open(" + q("a.txt") + ", 'a')\n").ok, 1);
    // The number kept in fa is still valid here although the run that opened the file has ended.
    EXPECT_EQ(run_qel("write(fa, 3)\nclose(fa)\n").ok, 1);
    EXPECT_EQ(dir.read("a.txt"), "a12.5\nline2\n3\n");
}

TEST_F(Files, LongLinesArriveInPieces) {
    std::string line(1500, 'x');
    dir.write("long.txt", line + "\n");
    RunResult r = run_qel("fl = open(" + q("long.txt") + ", 'r')\nfl_a = read(fl)\nfl_b = read(fl)\nclose(fl)\n"
                          "printf(fl_a)\nprintf(fl_b)\n");
    EXPECT_EQ(r.ok, 1) << r.all;
    // One read returns at most 1023 characters. The 1500 are split into 1023 without a newline and
    // 477 with the line's own newline; printf adds one more to both pieces.
    EXPECT_EQ(r.out, std::string(1023, 'x') + "\n" + std::string(477, 'x') + "\n\n");
}

TEST_F(Files, SixteenFilesAtMost) {
    std::string text;
    // Variable fm_i receives file number i + 1, so fm_15 holds 16, the highest number.
    for (int i = 0; i < 16; ++i)
        text += "fm_" + std::to_string(i) + " = open(" + q("m" + std::to_string(i)) + ", 'w')\n";
    RunResult r = run_qel(text + "? fm_15\n");
    EXPECT_EQ(r.ok, 1) << r.all;
    EXPECT_EQ(r.out, "16\n");
    r = run_qel("fm_x = open(" + q("m16") + ", 'w')\n");
    EXPECT_EQ(r.ok, 0);
    EXPECT_TRUE(contains(r.all, "no more file descriptors available to open file '" + dir.file("m16") + "'"));
    // A freed entry is reused.
    r = run_qel("close(fm_3)\n? open(" + q("m16") + ", 'w')\n");
    // The variable fm_3 holds number 4, so closing it frees entry 4 and the next open gets that
    // number back.
    EXPECT_EQ(r.out, "4\n") << r.all;
}

// Valid numbers run from 1 to 16. The rows try 0 and 17 just outside that range, 3 and 16 as
// numbers in range with no open file, and '1' as a string, which is not converted.
TEST_F(Files, FailuresReportAndFail) {
    struct {
        std::string text;
        std::string message;
    } table[] = {
        {"open(" + q("no/such/dir") + ", 'r')", "error 2 detected while trying to open file '" + dir.file("no/such/dir") + "'"},
        {"close(0)", "invalid file number specified in close"},
        {"close(17)", "invalid file number specified in close"},
        {"close(3)", "invalid file number specified in close"},
        {"close('1')", "invalid file number specified in close"},
        {"read(0)", "invalid file number specified in read"},
        {"read(16)", "invalid file number specified in read"},
        {"write()", "invalid use of write, file number missing"},
        {"write(0, 'x')", "invalid file number specified in write"},
        {"write(17)", "invalid file number specified in write"},
    };
    for (auto &t : table) {
        RunResult r = run_qel(t.text + "\n? 'not reached'\n");
        EXPECT_EQ(r.ok, 0) << t.text;
        EXPECT_TRUE(contains(r.all, t.message)) << t.text << "\n" << r.all;
        EXPECT_FALSE(contains(r.out, "not reached"));
    }
    // A bad value stops the write after what was written before it.
    RunResult r = run_qel("fb = open(" + q("b.txt") + ", 'w')\nwrite(fb, 'ok', struct())\n");
    // The newline is written after the last argument, so the write that fails on the structure
    // leaves "ok" without one.
    EXPECT_EQ(r.ok, 0);
    EXPECT_TRUE(contains(r.all, "invalid VALUE type"));
    // The failed run left the file open and fb set. Closing it first makes sure the buffered text
    // is on disk before it is read back.
    EXPECT_EQ(run_qel("close(fb)\n").ok, 1);
    EXPECT_EQ(dir.read("b.txt"), "ok");
}

// The command line and environment reach scripts once main hands them over.
TEST(Environment, GetenvAndGetarg) {
    // Needs a process in which no arguments are set, which is why the end of this test takes them
    // away again.
    RunResult r = run_qel("? getenv 'HOME'\n");
    EXPECT_EQ(r.ok, 0);
    EXPECT_TRUE(contains(r.all, "envp not set"));
    r = run_qel("? getarg 0\n");
    EXPECT_EQ(r.ok, 0);
    EXPECT_TRUE(contains(r.all, "argv not set"));

    static char a0[] = "velm", a1[] = "-fdrawing.vlm", a2[] = "second";
    static char *argv[] = {a0, a1, a2, nullptr};
    static char e0[] = "PATH=/bin", e1[] = "Velm_Home=/opt/velm", e2[] = "VELM=short", e3[] = "EMPTY=";
    // There is no count for the environment, so the closing null pointer marks its end.
    static char *envp[] = {e0, e1, e2, e3, nullptr};
    QEL::set_args(3, argv, envp);
    struct {
        const char *expr;
        const char *out;
    } table[] = {
        {"getenv 'velm_home'", "\"/opt/velm\"\n"}, {"getenv 'VELM'", "\"short\"\n"}, {"getenv 'VEL'", "\"\"\n"},
        {"getenv 'EMPTY'", "\"\"\n"},           {"getenv 'NOSUCH'", "\"\"\n"},   {"getarg 0", "\"velm\"\n"},
        {"getarg 2", "\"second\"\n"},           {"getarg 3", "\"\"\n"},          {"getarg -1", "\"\"\n"},
        {"getarg '-F'", "\"drawing.vlm\"\n"},   {"getarg '-x'", "\"\"\n"},
    };
    // Names match without regard to case but as a whole: velm_home finds Velm_Home, while VEL does
    // not find VELM. A string given to getarg is an option prefix, so '-F' matches "-fdrawing.vlm"
    // and yields the rest, "drawing.vlm". Missing names and indices out of range give an empty
    // string and still succeed.
    for (auto &t : table) {
        r = run_qel(std::string("? ") + t.expr + "\n");
        EXPECT_EQ(r.ok, 1) << t.expr << r.all;
        EXPECT_EQ(r.out, t.out) << t.expr;
    }
    // An index with a fraction is refused, not cut to 2.
    r = run_qel("? getarg 2.5\n");
    EXPECT_EQ(r.ok, 0);
    EXPECT_TRUE(contains(r.all, "invalid VALUE type"));
    QEL::set_args(0, nullptr, nullptr);
}

}   // namespace
