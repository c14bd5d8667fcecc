// Values and operators of the settings language, by kind of operand.
#include <gtest/gtest.h>

#include "settings_test_util.h"

namespace {

// A row pairs a one-line expression with the text describe() gives for its result: a kind letter
// and the value, as in "i:3", "f:3.5" or "s:71".
struct Case {
    const char *expr;
    const char *expected;
};

// A fresh log per row keeps the failure message to that row's own reports. The log is printed but
// not checked, so a row that warns can still pass.
void expect_cases(const Case *cases, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        CapturedLog log;
        EXPECT_EQ(describe(eval_line(cases[i].expr)), cases[i].expected) << cases[i].expr << "\n" << log.text();
    }
}

// The argument must be the array itself: sizeof on a pointer would give a wrong row count.
#define EXPECT_CASES(table) expect_cases(table, sizeof(table) / sizeof(table[0]))

} // namespace

// Integer results keep the low 32 bits: 65536 * 65536 is 2^32 and gives 0, and 4294967297 is 2^32
// + 1 and gives 1. Two grouping rows are easy to misread: 1 << 2 + 1 is 1 << 3, and 6 & 3 == 3 is
// 6 & 1, which is 0. A text operand of % gives a double even where / gives an integer.
TEST(SettingsValues, ArithmeticByKinds) {
    static const Case cases[] = {
        {"7 / 2", "i:3"},
        {"7.0 / 2", "f:3.5"},
        {"7 % 2", "i:1"},
        {"7 % 2.0", "f:1"},
        {"-7 / 2", "i:-3"},
        {"-7 % 2", "i:-1"},
        {"7 % -2", "i:1"},
        {"1.5 * 4", "f:6"},
        {"12. + 0", "f:12"},
        {"0.25 + 1", "f:1.25"},
        {"2 - 0.5", "f:1.5"},
        // a text with an integer is read as an integer, with a double as a double
        {"'7' + 1", "i:8"},
        {"10 - '3'", "i:7"},
        {"'9' * 2", "i:18"},
        {"'9' / 2", "i:4"},
        {"'7' % 2", "f:1"},
        {"'2.5' + 1.0", "f:3.5"},
        {"1.5 + '2'", "f:3.5"},
        {"'  12xyz' + 1", "i:13"},
        {"'abc' + 1", "i:1"},
        {"'0x10' + 0", "i:16"},
        {"'010' + 0", "i:8"},
        // two texts join or cut
        {"'7' + '1'", "s:71"},
        {"$7 + '1'", "s:71"},
        {"'abcdef' - 'abc'", "s:def"},
        {"'abcdef' - 'x'", "s:abcdef"},
        {"'' + ''", "s:"},
        // wrapping integer arithmetic
        {"2147483647 + 1", "i:-2147483648"},
        {"-2147483647 - 2", "i:2147483647"},
        {"65536 * 65536", "i:0"},
        {"4294967297 + 0", "i:1"},
        {"(-2147483647 - 1) / -1", "i:-2147483648"},
        {"(-2147483647 - 1) % -1", "i:0"},
        {"- (-2147483647 - 1)", "i:-2147483648"},
        // priorities and grouping
        {"1 + 2 * 3", "i:7"},
        {"(1 + 2) * 3", "i:9"},
        {"10 - 2 - 3", "i:5"},
        {"100 / 10 / 5", "i:2"},
        {"- 2 * 3", "i:-6"},
        {"2 - -3", "i:5"},
        {"1 << 2 + 1", "i:8"},
        {"1 + 2 == 3", "i:1"},
        {"1 < 2 == 1", "i:1"},
        {"6 & 3 == 3", "i:0"},
    };
    EXPECT_CASES(cases);
}

TEST(SettingsValues, DivisionByZeroWarnsAndGivesVoid) {
    // The zero may come from a conversion: '0' is read as the integer 0, and int 0.4 truncates to
    // 0 before the division.
    static const char *const exprs[] = {"5 / 0", "5 % 0", "'5' / 0", "5 / '0'", "5 / int 0.4"};
    for (const char *e : exprs) {
        CapturedLog log;
        EXPECT_EQ(describe(eval_line(e)), "void") << e;
        EXPECT_TRUE(log.has("file 'expr' line 1: division by zero\n")) << e << log.text();
    }
    // A new log, so that the empty text checked below speaks for the double division alone.
    CapturedLog log;
    EXPECT_EQ(describe(eval_line("5.0 / 0")), "f:inf");   // doubles follow IEEE rules
    EXPECT_EQ(log.text(), "");
}

// A number on either side makes the comparison numeric: '10' > 9 holds, though as texts "10" sorts
// before "9". Because >= is the inverse of < and <= the inverse of >, 'abc' is both >= 5 and <= 5
// while being neither above nor below it.
TEST(SettingsValues, ComparisonsByKinds) {
    static const Case cases[] = {
        {"2 < 2.5", "i:1"},
        {"2 == 2.0", "i:1"},
        {"3 > 2", "i:1"},
        {"3 >= 3", "i:1"},
        {"3 <= 2", "i:0"},
        {"3 != 3", "i:0"},
        {"'b' > 'a'", "i:1"},
        {"'ab' == 'ab'", "i:1"},
        {"'ab' < 'abc'", "i:1"},
        {"'10' > 9", "i:1"},
        {"9 < '10'", "i:1"},
        {"'0x10' == 16", "i:1"},
        {"'2.5' == 2.5", "i:1"},
        {"'2.5' == 2", "i:1"},   // read as an integer against an integer
        // a text that is no number compares false; the negations invert that
        {"'abc' == 0", "i:0"},
        {"'abc' != 0", "i:1"},
        {"'abc' >= 5", "i:1"},
        {"'abc' <= 5", "i:1"},
        {"'abc' > 5", "i:0"},
        {"'abc' < 5", "i:0"},
        {"7 > 'abc'", "i:0"},
    };
    EXPECT_CASES(cases);
}

// Shift counts wrap at 32, so 1 << 33 shifts by 1 and gives 2. Doubles are cut toward zero before
// an integer operator sees them: '6' & 3.9 is 6 & 3, which is 2. The logical operators give 0 or
// 1, not an operand.
TEST(SettingsValues, IntegerOnlyOperatorsAndConversions) {
    static const Case cases[] = {
        {"1 << 33", "i:2"},
        {"-8 >> 1", "i:-4"},
        {"1 << 31", "i:-2147483648"},
        {"6 & 3", "i:2"},
        {"6 | 3", "i:7"},
        {"6 ^ 3", "i:5"},
        {"~0", "i:-1"},
        {"!5", "i:0"},
        {"!0", "i:1"},
        {"2 && 0", "i:0"},
        {"2 && 3", "i:1"},
        {"0 || 0", "i:0"},
        {"2 || 0", "i:1"},
        {"'6' & 3.9", "i:2"},
        {"-2.9", "i:-2"},   // negation goes through the integer conversion
        {"int 2.9", "i:2"},
        {"int -2.9", "i:-2"},
        {"int '0x1f'", "i:31"},
        {"int 'zz'", "i:0"},
        {"float 3", "f:3"},
        {"float '2.5x'", "f:2.5"},
        {"$ 2.5", "s:2.5"},
        {"$ 42", "s:42"},
        {"$ 'a'", "s:a"},
    };
    EXPECT_CASES(cases);
}

// Conversions clamp to the 32-bit range instead of wrapping: 10^15 becomes 2147483647. The text
// '99999999999' clamps too, unlike the literal 4294967297 in the arithmetic table, which wraps to
// 1.
TEST(SettingsValues, HugeDoublesSaturateInIntegerConversions) {
    CapturedLog log;
    EXPECT_EQ(describe(eval_line("int (100000.0 * 100000.0 * 100000.0)")), "i:2147483647");
    // The minus applies to the first factor, giving the integer -100000, and the next factor makes
    // the product a double again. Applied to the whole product it would negate the clamped
    // 2147483647 and miss the lowest integer by one.
    EXPECT_EQ(describe(eval_line("int (-100000.0 * 100000.0 * 100000.0)")), "i:-2147483648");
    EXPECT_EQ(describe(eval_line("int '99999999999'")), "i:2147483647");
}

// The vv_never name is not assigned here, so it reads as void. One void operand beside a value is
// a warning, not an end: the result is void, for comparisons too, and the assignment to vv_x still
// runs.
TEST(SettingsValues, VoidWithAValueWarnsAndFlowsOn) {
    CapturedLog log;
    run_settings("vv_x = vv_never + 1\n");
    EXPECT_EQ(describe(settings_value("vv_x")), "void");
    EXPECT_TRUE(log.has("file 'test.ini' line 1: invalid value type combination\n")) << log.text();
    for (const char *e : {"vv_never - 1", "2.5 * vv_never", "'a' + vv_never", "vv_never == 1", "vv_never < 'a'"}) {
        // The outer log already holds this warning from the assignment, so each expression needs a
        // log of its own to prove that it warned.
        CapturedLog l2;
        EXPECT_EQ(describe(eval_line(e)), "void") << e;
        EXPECT_TRUE(l2.has("invalid value type combination")) << e;
    }
}

TEST(SettingsValues, VoidWhereANumberOrTextIsNeededIsFatal) {
    static const char *const exprs[] = {
        "vf_a + vf_b",   // void with void
        "vf_a == vf_b",  //
        "'x' * 'y'",     // no product of texts
        "'x' % 'y'",     //
        "~vf_a",         // integer-only operators
        "vf_a & 1",      //
        "-vf_a",         //
        "int vf_a",      // conversions
        "float vf_a",    //
        "$ vf_a",        //
        "getenv vf_a",   //
        "vf_a != 1",     // the combination warning, then the negation needs an integer
    };
    for (const char *e : exprs) {
        // These expressions end the process with status 1, so each runs in a child to let the loop
        // go on.
        ChildResult r = run_in_child([e] { eval_line(e); });
        EXPECT_TRUE(r.exited) << e;
        EXPECT_EQ(r.status, 1) << e;
        // The " : " and the newline are part of the check: the milder "invalid value type
        // combination" starts with the same words and must not count as the fatal report.
        EXPECT_NE(r.log.find(" : invalid value type\n"), std::string::npos) << e << "\n" << r.log;
    }
}
