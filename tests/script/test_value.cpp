// Script values: conversions, the arithmetic and comparison tables, shared
// bodies with copy on write, arrays, structures and the text form.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "qelcore_helpers.h"
#include "script/qel.h"

using namespace QEL;

namespace {

// Checks the script value classes by the kind, text form and log output of their results. Most
// script tests give run_lines a text and read back a compile flag, an ok flag and the value of its
// last line; the tables of expressions do this through expect_cases. Script variables outlive a
// run_lines call, so later rows and calls read what earlier ones assigned, and their order
// matters. The other tests call the classes directly; there a SCRIPT_GUARD turns a script fault
// into a SCRIPT_ERROR exception, while without one the fault ends the program.
struct EXPR_CASE {
    // One or more script lines parted by \n; the value of the last one is compared.
    const char *text;
    int type;
    const char *result;   // get_str form of the value
};

// All rows share one log, so a failing row also prints the reports of the rows before it.
void expect_cases(const EXPR_CASE *cases, size_t n) {
    LOG_CAPTURE log;
    for (size_t i = 0; i < n; ++i) {
        RUN_RESULT r = run_lines(cases[i].text);
        // ASSERT returns from this helper only: a text that does not compile ends the table, but
        // the calling test goes on after the call.
        ASSERT_TRUE(r.compiled) << cases[i].text;
        EXPECT_EQ(r.ok, 1) << cases[i].text << "\n" << log.text();
        // The text form alone cannot tell the kinds apart: 2 * 1.5 gives a float that prints as
        // "3", just like the integer of 7 / 2.
        EXPECT_EQ(r.value.type, cases[i].type) << cases[i].text;
        EXPECT_STREQ(r.value.get_str(), cases[i].result) << cases[i].text;
    }
}

}   // namespace

// A float on either side makes the result a float, and a text beside an integer is read as an
// integer, except that 7 % '2' goes through floats. Between two texts + joins, and - takes the
// right text off the front of the left one: 'foo' leaves "bar", while 'bar' stands at the end of
// 'foobar' and changes nothing.
TEST(ValueArithmetic, TableOfKindsAndResults) {
    // Integers wrap at 32 bits: 65536 * 65536 is 2 to the power 32 and leaves 0. Shift counts wrap
    // as well, so 1 << 33 shifts by 1 and gives 2. The last row fixes the precedence of the bit
    // operators: 3 & 4 is 0, 2 ^ 0 is 2, 1 | 2 is 3; read from left to right it would give 0.
    const EXPR_CASE cases[] = {
        {"7 / 2", INT_VALUE, "3"},
        {"-7 / 2", INT_VALUE, "-3"},
        {"7 % -2", INT_VALUE, "1"},
        {"-7 % 2", INT_VALUE, "-1"},
        {"7.0 / 2", FLOAT_VALUE, "3.5"},
        {"2 * 1.5", FLOAT_VALUE, "3"},
        {"7.5 % 2", FLOAT_VALUE, "1.5"},
        {"'10' + 5", INT_VALUE, "15"},
        {"5 - '0x10'", INT_VALUE, "-11"},
        {"'010' + 0", INT_VALUE, "8"},
        {"'1.5' + 1.0", FLOAT_VALUE, "2.5"},
        {"'abc' + 1", INT_VALUE, "1"},
        {"7 % '2'", FLOAT_VALUE, "1"},
        {"'foobar' - 'foo'", STRING_VALUE, "bar"},
        {"'foobar' - 'bar'", STRING_VALUE, "foobar"},
        {"'a' + 'b'", STRING_VALUE, "ab"},
        {"'a' * 2", INT_VALUE, "0"},
        {"2147483647 + 1", INT_VALUE, "-2147483648"},
        {"65536 * 65536", INT_VALUE, "0"},
        {"1 << 33", INT_VALUE, "2"},
        {"-8 >> 1", INT_VALUE, "-4"},
        {"-1 >> 31", INT_VALUE, "-1"},
        {"1 << 31", INT_VALUE, "-2147483648"},
        {"!0", INT_VALUE, "1"},
        {"!7", INT_VALUE, "0"},
        {"~0", INT_VALUE, "-1"},
        {"6 & 3", INT_VALUE, "2"},
        {"6 | 3", INT_VALUE, "7"},
        {"6 ^ 3", INT_VALUE, "5"},
        {"2 && 0", INT_VALUE, "0"},
        {"2 || 0", INT_VALUE, "1"},
        {"-2.5", INT_VALUE, "-2"},   // negation goes through the integer
        {"- '3'", INT_VALUE, "-3"},
        {"1 + 2 * 3 - 4 / 2", INT_VALUE, "5"},
        {"(1 + 2) * 3", INT_VALUE, "9"},
        {"10 - 2 - 3", INT_VALUE, "5"},   // left associative
        {"1 < 2 == 1", INT_VALUE, "1"},
        {"1 | 2 ^ 3 & 4", INT_VALUE, "3"},
    };
    expect_cases(cases, sizeof cases / sizeof cases[0]);
}

// The true quotient of INT_MIN and -1 is 2147483648, one more than an int holds. Plain C++ leaves
// that division undefined, and it can trap, so op_div and op_mod must give the wrapped quotient
// INT_MIN and the remainder 0 without dividing directly.
TEST(ValueArithmetic, WrappingEdgesOfDivision) {
    VALUE min(INT_MIN), m1(-1), zero(0);
    EXPECT_EQ(min.op_div(m1).get_int(), INT_MIN);
    EXPECT_EQ(min.op_mod(m1).get_int(), 0);
    EXPECT_EQ(min.op_neg().get_int(), INT_MIN);
    EXPECT_EQ(min.op_mult(m1).get_int(), INT_MIN);
}

// A zero divisor is reported but does not fail the run: ok stays 1 and the result has no value. In
// the last text that result is stored, so reading x afterwards gives the invalid value too.
TEST(ValueArithmetic, ZeroDivisorReportsAndGivesInvalid) {
    const char *texts[] = {"7 / 0", "7 % 0", "'7' / 0", "7 % '0'", "x = 4\nx /= 0\nx"};
    for (const char *t : texts) {
        // A fresh log for each text, so that the report of one cannot satisfy the check of the
        // next.
        LOG_CAPTURE log;
        RUN_RESULT r = run_lines(t);
        EXPECT_EQ(r.ok, 1) << t;
        EXPECT_EQ(r.value.type, INVALID_VALUE) << t;
        EXPECT_TRUE(log.has("file '<<string>>' line 0: division by zero\n")) << t << log.text();
    }
    // Floating-point division keeps its own rules.
    EXPECT_GT(VALUE(1.0).op_div(VALUE(0)).get_float(), 1e300);
}

TEST(ValueArithmetic, CombinationOfKindsReportsAndGoesOn) {
    LOG_CAPTURE log;
    int two = 2;
    // The constructor takes the number of dimensions and a pointer to their sizes, so this is one
    // dimension of two elements.
    VALUE arr(ARRAY(1, &two));
    // No SCRIPT_GUARD is set, so this also shows that the operator returns an invalid value and
    // raises no fault.
    VALUE res = VALUE(1).op_add(arr);
    EXPECT_EQ(res.type, INVALID_VALUE);
    EXPECT_TRUE(log.has("invalid value type combination\n"));
    VALUE inv;
    EXPECT_EQ(inv.op_sub(VALUE(1)).type, INVALID_VALUE);
    // A comparison with an invalid value answers false.
    EXPECT_FALSE(VALUE(1).op_eq_bool(inv));
}

// Unlike a zero divisor, an operand of an unsuitable kind ends the run with ok 0. The third text
// holds whether x is new or still has the invalid result stored by the zero divisor test, since
// both leave it without a value.
TEST(ValueArithmetic, TypeErrorsFailTheScriptNotTheProgram) {
    const char *texts[] = {"'a' * 'b'", "'a' / 'b'", "x + y", "~ z", "q.a = 1\n-q", "q.b = 2\nq & 1"};
    for (const char *t : texts) {
        LOG_CAPTURE log;
        RUN_RESULT r = run_lines(t);
        EXPECT_TRUE(r.compiled) << t;
        EXPECT_EQ(r.ok, 0) << t;
        std::string out = log.text();
        // Only the common start of the messages is compared, which also covers "invalid value type
        // combination".
        EXPECT_TRUE(out.find("invalid value type") != std::string::npos) << t << out;
    }
}

// Beside an integer a text is read as one, so '12abc' equals 12 and '2.5' equals 2, but a text
// without a number is not taken as 0: 'abc' == 0 is false. For such a text >= and <= both hold
// while > and < both fail, so the two together do not prove equality.
TEST(ValueComparison, TableOfMixedKinds) {
    const EXPR_CASE cases[] = {
        {"'12abc' == 12", INT_VALUE, "1"},
        {"'abc' == 0", INT_VALUE, "0"},
        {"'abc' != 0", INT_VALUE, "1"},
        {"'abc' >= 5", INT_VALUE, "1"},
        {"'abc' <= 5", INT_VALUE, "1"},
        {"'abc' > 5", INT_VALUE, "0"},
        {"'abc' < 5", INT_VALUE, "0"},
        {"'0x10' == 16", INT_VALUE, "1"},
        {"'2.5' == 2.5", INT_VALUE, "1"},
        {"'2.5' == 2", INT_VALUE, "1"},   // read as an integer next to an integer
        {"3 == 3.0", INT_VALUE, "1"},
        {"2 < 2.5", INT_VALUE, "1"},
        {"'abc' < 'abd'", INT_VALUE, "1"},
        {"'b' > 'abc'", INT_VALUE, "1"},
        {"'abc' >= 'abc'", INT_VALUE, "1"},
        {"'abc' <= 'abb'", INT_VALUE, "0"},
        {"'' == ''", INT_VALUE, "1"},
        {"10 > 9", INT_VALUE, "1"},
        {"'10' > '9'", INT_VALUE, "0"},   // texts compare as texts
    };
    expect_cases(cases, sizeof cases / sizeof cases[0]);
}

// A STRING built without an argument has no text at all, which differs from the empty text. Two
// such strings are equal, but against an empty one ==, != and < are all false, so != is not the
// negation of == here.
TEST(ValueComparison, StringsWithoutText) {
    STRING none, empty("");
    EXPECT_TRUE(none.op_eq(STRING()));
    EXPECT_TRUE(none.op_le(STRING()));
    EXPECT_TRUE(none.op_ge(STRING()));
    EXPECT_FALSE(none.op_eq(empty));
    EXPECT_FALSE(none.op_ne(empty));
    EXPECT_FALSE(none.op_lt(empty));
    EXPECT_FALSE(empty.op_ge(none));
    EXPECT_EQ(VALUE(none).get_int(), 0);
    EXPECT_EQ(VALUE(none).get_float(), 0.0);
}

TEST(ValueConversion, ReadingEachKind) {
    // Floats are cut toward zero, so -2.9 gives -2 and not -3.
    EXPECT_EQ(VALUE(2.9).get_int(), 2);
    EXPECT_EQ(VALUE(-2.9).get_int(), -2);
    // Too large a float is held at INT_MAX; a plain C++ cast would be undefined for it.
    EXPECT_EQ(VALUE(1e20).get_int(), INT_MAX);
    // The prefix picks the base: 0x1f is 16 + 15 = 31, and 017 is 8 + 7 = 15. Leading blanks are
    // skipped and reading stops at the first character that does not fit.
    EXPECT_EQ(VALUE(STRING("0x1f")).get_int(), 31);
    EXPECT_EQ(VALUE(STRING("017")).get_int(), 15);
    EXPECT_EQ(VALUE(STRING("  42xyz")).get_int(), 42);
    EXPECT_EQ(VALUE(STRING("xyz")).get_int(), 0);
    EXPECT_DOUBLE_EQ(VALUE(STRING("2.5e1")).get_float(), 25.0);
    EXPECT_STREQ(VALUE().get_str(), "<<invalid>>");
    EXPECT_STREQ(VALUE(12).get_str(), "12");
    EXPECT_STREQ(VALUE(0.1).get_str(), "0.1");
    int two = 2;
    EXPECT_STREQ(VALUE(ARRAY(1, &two)).get_str(), "<<array>>");
    STRUCTURE s;
    s.get_member("a");
    EXPECT_STREQ(VALUE(s).get_str(), "<<struct>>");
    VALUE inv;
    // A value without a kind can be made a structure in place.
    inv.prepare_struct();
    EXPECT_EQ(inv.type, STRUCT_VALUE);
}

TEST(ValueSharing, StringsShareUntilAVariableTakesThem) {
    STRING a("hello");
    STRING b(a);
    // Copying a STRING copies the handle: both point to one body, and its link count goes to 2.
    EXPECT_EQ(a.body, b.body);
    EXPECT_EQ(a.body->link_cnt, 2);
    // Before a text is changed in place its holder must own the body alone. This gives b a copy
    // and takes b's link off the old body, whose count returns to 1.
    b.ensure_unique();
    EXPECT_NE(a.body, b.body);
    EXPECT_EQ(a.body->link_cnt, 1);
    EXPECT_STREQ(b.get_str(), "hello");

    VARIABLE x("sx"), y("sy");
    x = VALUE(a);
    EXPECT_NE(x.value.sval.body, a.body);   // a variable takes a private copy
    // The source is itself the value of a variable here, and the body is still copied, so neither
    // variable can change the other's text in place.
    y = x.value;
    EXPECT_NE(y.value.sval.body, x.value.sval.body);
    EXPECT_EQ(x.value.sval.body->link_cnt, 1);
}

TEST(ValueSharing, ScriptAssignmentCopiesAndAppendKeepsOthersIntact) {
    // If t1 = s1 only shared the body, the append would also show in s1.
    RUN_RESULT r = run_lines("s1 = 'ab'\nt1 = s1\nt1 += 'cd'\ns1");
    EXPECT_STREQ(r.value.get_str(), "ab");
    r = run_lines("t1");
    EXPECT_STREQ(r.value.get_str(), "abcd");
    // Source and target of the append are the same text, so growing the target must not lose the
    // source: "x" becomes "xx", then "xxxx".
    r = run_lines("u1 = 'x'\nu1 += u1\nu1 += u1\nu1");
    EXPECT_STREQ(r.value.get_str(), "xxxx");
    // Elements are changed in place through their variables; the array a
    // variable was copied from keeps its own elements.
    int three = 3;
    *get_variable("arr1") = VALUE(ARRAY(1, &three));
    // 5 * 10 + 6 = 56 needs two separate arrays; with one shared body the write through arr2 would
    // show in both places and give 66.
    r = run_lines("arr1[0] = 5\narr2 = arr1\narr2[0] = 6\narr1[0] * 10 + arr2[0]");
    EXPECT_EQ(r.value.get_int(), 56);
}

// If the element took the array's own body, that body would hold a link to itself: its count could
// not fall to zero, and a walk through the elements would not end.
TEST(ValueSharing, AnArrayStoredIntoItsOwnElementIsACopy) {
    int two = 2;
    *get_variable("cyc1") = VALUE(ARRAY(1, &two));
    LOG_CAPTURE log;
    // The copy keeps the 9 in element 1, so cyc1[0][1] and cyc1[1] both read 9, and 9 * 10 + 9 =
    // 99.
    RUN_RESULT r = run_lines("cyc1[1] = 9\ncyc1[0] = cyc1\ncyc1[0][1] * 10 + cyc1[1]");
    EXPECT_EQ(r.ok, 1) << log.text();
    EXPECT_EQ(r.value.get_int(), 99);
    VALUE &a = get_variable("cyc1")->value;
    VALUE &inner = *a.aval.get_element(0);
    // An ASSERT, because aval holds an array body only when the type says so.
    ASSERT_EQ(inner.type, ARRAY_VALUE);
    EXPECT_NE(inner.aval.body, a.aval.body);
    EXPECT_EQ(inner.aval.get_element(0)->type, INVALID_VALUE);   // the old element 0
    // The same rule for structures: the inner copy and the outer structure each have m = 1, so the
    // sum is 2.
    r = run_lines("cyc2.m = 1\ncyc2.self = cyc2\ncyc2.self.m + cyc2.m");
    EXPECT_EQ(r.value.get_int(), 2);
}

TEST(ValueSharing, ElementReferenceOutlivesReplacedArray) {
    int two = 2;
    *get_variable("keep1") = VALUE(ARRAY(1, &two));
    // keep1[0] is an lvalue on the stack while keep1 receives a new value:
    // the write lands in the old body, which the reference keeps alive.
    LOG_CAPTURE log;
    RUN_RESULT r = run_lines("keep1[0] = (keep1 = 5)\nkeep1");
    EXPECT_EQ(r.ok, 1) << log.text();
    EXPECT_EQ(r.value.get_int(), 5);
}

// A value keeps the float and the body handles in one word: copies,
// moves and assignments from one kind to another must link and release
// exactly the body the type names.
TEST(ValueLayout, CopiesMovesAndKindChangesKeepLinkCounts) {
    int two = 2;
    STRING text("body");
    ARRAY arr(1, &two);
    STRUCTURE st;
    *st.get_member("m") = VALUE(4);
    struct CASE {
        VALUE v;
        const char *str;
        // Points into a body that text, arr or st holds until the test ends, so it stays readable
        // whatever happens to the values under test.
        int *link;   // the body's link count, none for numbers
    } cases[] = {
        {VALUE(7), "7", nullptr},
        {VALUE(-0.5), "-0.5", nullptr},
        {VALUE(text), "body", &text.body->link_cnt},
        {VALUE(arr), "<<array>>", &arr.body->link_cnt},
        {VALUE(st), "<<struct>>", &st.body->link_cnt},
    };
    for (CASE &c : cases) {
        SCOPED_TRACE(c.str);
        // Numbers have no body, so they count as 0 before and after each step.
        auto links = [&c] { return c.link ? *c.link : 0; };
        int before = links(), up = c.link ? 1 : 0;   // before: this handle and the case's value
        {
            VALUE copy(c.v);
            EXPECT_STREQ(copy.get_str(), c.str);
            EXPECT_EQ(links(), before + up);
            VALUE moved(static_cast<VALUE &&>(copy));
            // A move hands the link over: the source becomes invalid and the count does not
            // change.
            EXPECT_EQ(copy.type, INVALID_VALUE);
            EXPECT_STREQ(moved.get_str(), c.str);
            EXPECT_EQ(links(), before + up);
            // Every other kind written over it, and it written over every other kind.
            for (CASE &o : cases) {
                VALUE x(moved);
                // Writing over x must release the old body and link the new one. When o and c are
                // the same case, both are one body, which has to survive the change.
                x = o.v;
                EXPECT_STREQ(x.get_str(), o.str);
                // The float goes into the word that held the body handle, so the handle has to be
                // released before the number is written, or its link would be lost.
                x = 2.25;
                EXPECT_EQ(x.get_float(), 2.25);
                x = moved;
                EXPECT_STREQ(x.get_str(), c.str);
                // set_int changes the kind without an assignment operator and has to release the
                // body as well.
                x.set_int(3);
                EXPECT_EQ(x.get_int(), 3);
                x = static_cast<VALUE &&>(VALUE(o.v));
                EXPECT_STREQ(x.get_str(), o.str);
            }
            // Each x has gone by now, so only the link of moved may be left on top of the starting
            // count.
            EXPECT_EQ(links(), before + up);
        }
        // The block destroyed both moved and the emptied copy; the count would be one too low if
        // the emptied one released the body again.
        EXPECT_EQ(links(), before);
    }
}

TEST(ValueLayout, AValueMovedOutOfTheBodyItReplacesIsTakenWhole) {
    int one = 1;
    // The temporary array has gone after this line, so v holds the only link to the body.
    VALUE v(ARRAY(1, &one));
    v.aval.get_element(0)->store(VALUE(STRING("inner")));
    // The source lies inside the body that the assignment releases. The element has to be taken
    // out first; releasing the array first would read freed memory.
    v = static_cast<VALUE &&>(*v.aval.get_element(0));   // the array goes with this
    ASSERT_EQ(v.type, STRING_VALUE);
    EXPECT_STREQ(v.get_str(), "inner");
    // One link shows that the text was moved and that no holder was left behind.
    EXPECT_EQ(v.sval.body->link_cnt, 1);
}

// An element is named by its array body and position: the token reaches the
// value in the body, compares by position, and is no variable.
TEST(ValueLayout, ElementTokensNameBodyAndPosition) {
    int three = 3;
    VALUE a(ARRAY(1, &three));
    TOKEN e1 = element_of(a, 1), e1b = element_of(a, 1), e2 = element_of(a, 2);
    // The write goes through the token to the element in the body, so both a and the second token
    // for position 1 see the 5.
    e1.get_xvalue() = VALUE(5);
    EXPECT_EQ(a.aval.get_element(1)->get_int(), 5);
    EXPECT_EQ(e1b.get_int(), 5);
    EXPECT_EQ(e2.get_value_type(), INVALID_VALUE);
    EXPECT_TRUE(e1 == e1b);
    EXPECT_FALSE(e1 == e2);
    // One link from a and one from each of the three tokens.
    EXPECT_EQ(a.aval.body->link_cnt, 4);   // the tokens keep the body
    SCRIPT_GUARD guard;
    LOG_CAPTURE log;
    EXPECT_THROW(e1.get_variable(), SCRIPT_ERROR);
    EXPECT_TRUE(log.has("cannot deliver value\n"));
}

// The last index runs fastest. With sizes 2, 3, 4 the indexes 1, 2, 3 give (1 * 3 + 2) * 4 + 3 =
// 23, the last of the 24 elements, and 1, 0, 2 give (1 * 3 + 0) * 4 + 2 = 14.
TEST(ValueArray, AddressingIsRowMajor) {
    int dims[3] = {2, 3, 4};
    ARRAY a(3, dims);
    EXPECT_EQ(a.get_dim_cnt(), 3);
    EXPECT_EQ(a.get_element_cnt(), 24);
    int idx[3] = {1, 2, 3};
    EXPECT_EQ(a.get_element(3, idx), &a.body->elements[23]);
    int idx2[3] = {1, 0, 2};
    EXPECT_EQ(a.get_element(3, idx2), &a.body->elements[14]);
    int d2[2] = {3, 5};
    ARRAY b(2, d2);
    // With two plain integers both are indexes, not a count and a list: 2 * 5 + 4 = 14.
    EXPECT_EQ(b.get_element(2, 4), &b.body->elements[14]);
    EXPECT_EQ(b.get_dim(1), 5);
}

// With two dimensions each index is checked against its own size. eb[0, 3] would come to position
// 3, which lies inside the six elements but belongs to row 1, so a check of the position alone
// would let it pass.
TEST(ValueArray, AddressingErrorsFailTheScript) {
    struct {
        const char *text;
        const char *message;
    } cases[] = {
        {"ea[3] = 1", "invalid array element calculated 3\n"},
        {"ea[-1]", "invalid array element calculated -1\n"},
        {"ea[1, 1]", "invalid number of indecies specified, required=1, provided=2\n"},
        {"eb[1]", "invalid number of indecies specified, required=2, provided=1\n"},
        {"eb[2, 0]", "invalid index 2\n"},
        {"eb[0, 3]", "invalid index 3\n"},
    };
    int three = 3, d2[2] = {2, 3};
    *get_variable("ea") = VALUE(ARRAY(1, &three));
    *get_variable("eb") = VALUE(ARRAY(2, d2));
    for (auto &c : cases) {
        LOG_CAPTURE log;
        RUN_RESULT r = run_lines(c.text);
        EXPECT_EQ(r.ok, 0) << c.text;
        EXPECT_TRUE(log.has(c.message)) << c.text << log.text();
    }
    SCRIPT_GUARD guard;
    // d2 holds only two sizes, so nine dimensions must be refused before the sizes are read.
    EXPECT_THROW(ARRAY(9, d2), SCRIPT_ERROR);
    EXPECT_THROW(ARRAY().get_dim_cnt(), SCRIPT_ERROR);
    ARRAY two(2, d2);
    EXPECT_THROW(two.get_element(1), SCRIPT_ERROR);
    // Row 2 is one past the last row; the sizes are 2 and 3.
    EXPECT_THROW(two.get_element(2, 0), SCRIPT_ERROR);
    int neg = -1;
    EXPECT_THROW(ARRAY(1, &neg), SCRIPT_ERROR);
}

TEST(ValueArray, UnguardedAddressingFaultStopsTheProgram) {
    // EXPECT_EXIT runs the block in a child process and matches the text against its standard
    // error. No SCRIPT_GUARD is set, so the fault exits with status 1.
    EXPECT_EXIT(
        {
            int two = 2;
            ARRAY a(1, &two);
            a.get_element(5);
        },
        ::testing::ExitedWithCode(1), "invalid array element calculated 5");
}

TEST(ValueArray, ListingAndCopies) {
    int d2[2] = {2, 2};
    ARRAY a(2, d2);
    a.get_element(0, 0)->store(VALUE(1));
    a.get_element(0, 1)->store(VALUE(STRING("x")));
    a.get_element(1, 0)->store(VALUE(2.5));
    LOG_CAPTURE log;
    a.print_array();
    // Each row starts with its index, and each element is followed by a blank. Element 1, 1 was
    // never stored and prints as <<invalid>>.
    EXPECT_EQ(log.text(), "[[0, ]\n1 x \n[1, ]\n2.5 <<invalid>> \n]\n");

    ARRAY b(a);
    EXPECT_EQ(b.body->link_cnt, 2);
    // Elements are copied along with the body, so storing 9 in b leaves the 1 in a.
    b.ensure_unique();
    EXPECT_NE(a.body, b.body);
    b.get_element(0, 0)->store(VALUE(9));
    EXPECT_EQ(a.get_element(0, 0)->get_int(), 1);
    EXPECT_STREQ(b.get_element(0, 1)->get_str(), "x");
}

TEST(ValueStructure, MembersByNameAndPosition) {
    STRUCTURE s;
    EXPECT_EQ(s.get_len(), 0);
    // This look-up only searches, while get_member adds a name it does not find.
    EXPECT_EQ(s.get_existing_member("x"), nullptr);
    VARIABLE *x = s.get_member("x");
    *x = VALUE(1);
    VARIABLE *y = s.get_member("y");
    // The pointer to x is still good after y was added.
    EXPECT_EQ(s.get_member("x"), x);
    EXPECT_EQ(s.get_member(1), y);
    EXPECT_EQ(s.get_len(), 2);
    SCRIPT_GUARD guard;
    EXPECT_THROW(s.get_member(2), SCRIPT_ERROR);
    int first = 0;
    EXPECT_THROW(STRUCTURE().get_member(first), SCRIPT_ERROR);

    STRUCTURE t(s);
    t.ensure_unique();
    *t.get_member("x") = VALUE(5);
    EXPECT_EQ(s.get_member("x")->get_int(), 1);
    EXPECT_EQ(t.get_len(), 2);
}

// The rows build on each other: the first creates pt, and the later ones read it. A second index
// of 0 picks the value of a member and 1 its name, so pt[1, 1] is "y". Writing to a name that is
// not there, as in pt['z'], adds it.
TEST(ValueStructure, ScriptMembersAndSubscripts) {
    const EXPR_CASE cases[] = {
        {"pt.x = 3\npt.y = pt.x + 1\npt.y", INT_VALUE, "4"},
        {"pt[0]", INT_VALUE, "3"},
        {"pt['y']", INT_VALUE, "4"},
        {"pt[1, 1]", STRING_VALUE, "y"},
        {"pt[0, 0]", INT_VALUE, "3"},
        {"pt['z'] = 7\npt.z", INT_VALUE, "7"},
        {"nest.a.b = 'deep'\nnest.a.b", STRING_VALUE, "deep"},
    };
    // This also leaves pt with three members for the failing texts below.
    expect_cases(cases, sizeof cases / sizeof cases[0]);
    struct {
        const char *text;
        const char *message;
    } bad[] = {
        {"pt[1, 2]", "invalid second index to struct = 2\n"},
        {"pt[1.5]", "invalid index type 2 used with struct\n"},
        {"pt[1, 2, 3]", "invalid use of subscripted struct\n"},
        {"pt[9]", "invalid index\n"},
        {"num1 = 4\nnum1.x = 1", "invalid value type 1\n"},
    };
    for (auto &c : bad) {
        LOG_CAPTURE log;
        RUN_RESULT r = run_lines(c.text);
        EXPECT_EQ(r.ok, 0) << c.text;
        EXPECT_TRUE(log.has(c.message)) << c.text << log.text();
    }
}

// ---------------------------------------------------------------- text form

namespace {

// Builds a one-dimensional array with the items in the given order. It writes to the body
// directly, which is fine while a is its only holder.
ARRAY array_of(std::initializer_list<VALUE> items) {
    int n = static_cast<int>(items.size());
    ARRAY a(1, &n);
    int i = 0;
    for (const VALUE &v : items)
        a.body->elements[i++] = v;
    return a;
}

std::string packed(const VALUE &v) {
    // pack returns a text the caller must free with delete[], or null for a value without a kind.
    char *t = pack(v);
    std::string s = t ? t : "<<none>>";
    delete[] t;
    return s;
}

// Whether two values are the same tree (pack/unpack round trips give
// strings for numbers, so compare through the text form).
bool same_tree(const VALUE &a, const VALUE &b) {
    // The kinds of containers are compared first because their text is not enough: the plain text
    // "[1]" packs to the same characters as an array holding 1.
    if (a.type == ARRAY_VALUE || a.type == STRUCT_VALUE || b.type == ARRAY_VALUE || b.type == STRUCT_VALUE) {
        if (a.type != b.type)
            return false;
        return packed(a) == packed(b);
    }
    return std::string(a.get_str()) == b.get_str();
}

}   // namespace

// Brackets, braces, backslashes and line ends inside an item are escaped, but a text at the top
// level is written as it is. Some differences are lost: an empty text and a missing value both
// give [], and a structure without members gives an empty text.
TEST(ValuePack, FormsOfArraysAndStructures) {
    EXPECT_EQ(packed(VALUE(array_of({VALUE(1), VALUE(2), VALUE(3)}))), "[1][2][3]");
    EXPECT_EQ(packed(VALUE(array_of({VALUE(1), VALUE(), VALUE(STRING("a]b"))}))), "[1][][a\\]b]");
    EXPECT_EQ(packed(VALUE(array_of({VALUE(STRING("")) }))), "[]");
    EXPECT_EQ(packed(VALUE(array_of({VALUE(STRING("l1\nl2\\"))}))), "[l1\\nl2\\\\]");
    EXPECT_EQ(packed(VALUE(array_of({VALUE(array_of({VALUE(1), VALUE(2)}))}))), "[[1][2]]");
    STRUCTURE s;
    *s.get_member("x") = VALUE(1);
    *s.get_member("y") = VALUE(STRING("a{b"));
    EXPECT_EQ(packed(VALUE(s)), "{x=1}{y=a\\{b}");
    STRUCTURE empty;
    empty.get_member("q");   // a member without a value
    EXPECT_EQ(packed(VALUE(empty)), "{q=}");
    EXPECT_EQ(packed(VALUE(STRUCTURE())), "");
    EXPECT_EQ(packed(VALUE(2.5)), "2.5");
    EXPECT_EQ(packed(VALUE(STRING("[x"))), "[x");
    EXPECT_EQ(packed(VALUE()), "<<none>>");
}

TEST(ValuePack, RoundTrips) {
    // The member k ends in a backslash followed by the letter n, two characters that must not come
    // back as a line end.
    STRUCTURE inner;
    *inner.get_member("k") = VALUE(STRING("v]{}\\n"));
    *inner.get_member("list") = VALUE(array_of({VALUE(STRING("a]b")), VALUE(STRING("c[d"))}));
    STRUCTURE outer;
    *outer.get_member("in") = VALUE(inner);
    *outer.get_member("n") = VALUE(7);
    VALUE cases[] = {
        VALUE(array_of({VALUE(1), VALUE(2), VALUE(3)})),
        VALUE(array_of({VALUE(array_of({VALUE(1), VALUE(2)}))})),
        VALUE(array_of({VALUE(array_of({VALUE(STRING("a]b"))})), VALUE(STRING("x\ny"))})),
        VALUE(array_of({VALUE(array_of({VALUE(array_of({VALUE(STRING("\\[]"))}))}))})),
        VALUE(array_of({VALUE(inner), VALUE(outer)})),
        VALUE(outer),
        VALUE(inner),
    };
    for (const VALUE &v : cases) {
        std::string text = packed(v);
        VALUE back = unpack(text.c_str());
        EXPECT_TRUE(same_tree(v, back)) << text << " -> " << packed(back);
        // Packing the result again must give the same characters, although numbers come back as
        // texts.
        EXPECT_EQ(packed(back), text);
    }
}

TEST(ValuePack, ReadingTexts) {
    VALUE v = unpack("[]");
    ASSERT_EQ(v.type, ARRAY_VALUE);
    // Empty brackets mean one element with an empty text, not an array of no elements.
    ASSERT_EQ(v.aval.get_element_cnt(), 1);
    EXPECT_EQ(v.aval.get_element(0)->type, STRING_VALUE);
    EXPECT_STREQ(v.aval.get_element(0)->get_str(), "");

    v = unpack("[[1][2]]");
    ASSERT_EQ(v.type, ARRAY_VALUE);
    ASSERT_EQ(v.aval.get_element_cnt(), 1);
    EXPECT_EQ(v.aval.get_element(0)->aval.get_element_cnt(), 2);

    v = unpack("[a\\]b]");
    EXPECT_STREQ(v.aval.get_element(0)->get_str(), "a]b");

    v = unpack("{x=}");
    ASSERT_EQ(v.type, STRUCT_VALUE);
    // get_member would add a missing name without a value, so the kind also proves that x was read
    // from the text.
    EXPECT_EQ(v.stval.get_member("x")->value.type, STRING_VALUE);
    EXPECT_STREQ(v.stval.get_member("x")->get_str(), "");

    // Characters between two members are skipped here, while the same thing between array elements
    // is an error.
    v = unpack("{a=1}junk{b={c=2}}");
    EXPECT_EQ(v.stval.get_len(), 2);
    EXPECT_EQ(v.stval.get_member("b")->value.stval.get_member("c")->get_int(), 2);

    EXPECT_EQ(unpack(nullptr).type, INVALID_VALUE);
    v = unpack("");
    EXPECT_EQ(v.type, STRING_VALUE);
    v = unpack("12");
    EXPECT_EQ(v.type, STRING_VALUE);
    EXPECT_STREQ(v.get_str(), "12");
}

TEST(ValuePack, BadTextsReportAndGiveInvalid) {
    struct {
        const char *text;
        const char *message;
    } cases[] = {
        {"[1]x", "data found between } and {\n"},
        {"[1][2", "number of unescaped '[' did not match number of unescaped ']'\n"},
        {"{x}", "could not find member name delimiter '='\n"},
        {"{a=1}{b=2", "unbalanced '{' detected\n"},
    };
    for (auto &c : cases) {
        LOG_CAPTURE log;
        EXPECT_EQ(unpack(c.text).type, INVALID_VALUE) << c.text;
        EXPECT_TRUE(log.has(c.message)) << c.text << log.text();
    }
    bool ok = true;
    LOG_CAPTURE log2;
    // Called directly because the general unpack would take this text as a plain string; the flag
    // tells that reading failed.
    ARRAY::unpack("][", &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(log2.has("unbalanced ']' detected\n"));
    EXPECT_EQ(unpack("][").type, STRING_VALUE);   // only a leading '[' makes an array text
    // An unreadable nested item leaves its element without a value.
    LOG_CAPTURE log;
    // The second item is [x]y, which starts like an array but has data after its closing bracket.
    // Only that element is lost, and the outer array is still returned.
    VALUE v = unpack("[1][[x]y]");
    ASSERT_EQ(v.type, ARRAY_VALUE);
    EXPECT_EQ(v.aval.get_element(1)->type, INVALID_VALUE);
    // Deep nesting from outside input is refused, not recursed into.
    std::string deep(5000, '[');
    deep += std::string(5000, ']');
    EXPECT_EQ(unpack(deep.c_str()).type, ARRAY_VALUE);
}

TEST(ValuePack, TwoDimensionalArraysCannotBePacked) {
    int d2[2] = {2, 2};
    ARRAY a(2, d2);
    SCRIPT_GUARD guard;
    LOG_CAPTURE log;
    // pack handles one dimension only, so a second one raises a script fault.
    EXPECT_THROW(a.pack(), SCRIPT_ERROR);
    EXPECT_TRUE(log.has("invalid number of indecies provided (required=2, provided=1)\n"));
}
