// The expression compiler: syntax checks, unary minus, priorities, calls,
// subscripts and the listing.
#include <gtest/gtest.h>

#include <string>

#include "qelcore_helpers.h"
#include "script/qel.h"

using namespace QEL;

namespace {

// Serves as the body of the C functions registered below. The tests only compile calls to them, so
// its result is not used.
EXTERN_FUNC const no_args_c = [](int, TOKEN *) { return TOKEN(1); };

// The compiled form of one line, tokens separated by blanks; "" when the
// compiler refused the line, "<<fail>>" when the compilation failed.
std::string compiled(const char *text) {
    init();
    IFILE in(text);
    // read_line() has no argument for its source, so the input has to be set through scope before
    // it is called.
    IFILE_SCOPE scope(&in);
    SCRIPT_GUARD guard;
    try {
        TOKEN line[MAX_LINE_TOKENS], out[MAX_LINE_TOKENS];
        int n = read_line(line);
        // rev_pol() puts the tokens of line into postfix order in out and returns how many it
        // wrote; 0 leaves s empty, which is how a refused line shows.
        int m = rev_pol(out, n, line);
        std::string s;
        for (int i = 0; i < m; ++i) {
            if (i)
                s += ' ';
            // Values are written without quotes, so the string 'x' and a variable x look the same
            // in the result.
            if (out[i].tok_type == VALUE_TOKEN)
                s += out[i].value.get_str();
            else
                s += out[i].symb->get_name();
        }
        return s;
    } catch (SCRIPT_ERROR &) {
        return "<<fail>>";
    }
}

class RevPol : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        init();
        // A procedure, a C function of any count, one of two operands and a
        // machine built-in of one operand.
        SYMBOL *p = find_symbol("rp_f");
        // Calls compile to <<exec_proc>> only if rp_f is a procedure; a plain name such as
        // plainvar gives <<exec>>. A symbol of another kind under this name is therefore replaced,
        // not kept.
        if (!p || p->kind != PROC_SYMBOL) {
            PROC *proc = new PROC("rp_f");
            if (p)
                symbol_table.override(p, proc);
            else
                symbol_table.append(proc);
        }
        // With -1 the call may have any number of operands, and their count goes into the compiled
        // line: x y 2 rp_c. A fixed count is checked while compiling and left out: x y rp_c2.
        register_builtin("rp_c", no_args_c, -1);
        register_builtin("rp_c2", no_args_c, 2);
        register_builtin("rp_one", &EVAL::do_argcnt, 1);
    }
};

}   // namespace

TEST_F(RevPol, ShapesOfCompiledLines) {
    // Operands come before their operator, and the number of arguments or subscripts comes after
    // the last of them: a[i, j] gives a i j, then 2, then <<array>>. Assignments group from the
    // left, so a = b = c gives a b = c =, and ':' binds tighter than '+'.
    struct {
        const char *text;
        const char *out;
    } cases[] = {
        {"a = b + c * 2", "a b c 2 * + ="},
        {"rp_f(x, y)", "x y 2 rp_f <<exec_proc>>"},
        {"rp_c(x, y)", "x y 2 rp_c <<exec_extern>>"},
        {"rp_c2(x, y)", "x y rp_c2 <<exec_extern>>"},
        {"rp_one(x)", "x rp_one <<exec>>"},
        {"plainvar(1)", "1 1 plainvar <<exec>>"},
        {"a[i, j]", "a i j 2 <<array>>"},
        {"a.b", "a b ."},
        {"a.b[1]", "a b . 1 1 <<array>>"},
        {"a.b.c[1].d", "a b . c . 1 1 <<array>> d ."},
        {"-x", "x <<neg>>"},
        {"? x", "x ?"},
        {"a - -1", "a 1 <<neg>> -"},
        {"x = -1", "x 1 <<neg>> ="},
        {"a[1] - 2", "a 1 1 <<array>> 2 -"},
        {"(a) - 2", "a 2 -"},
        {"rp_f(1) 2", "1 1 rp_f <<exec_proc>> 2"},
        {"rp_f()", "0 rp_f <<exec_proc>>"},
        {"rp_f(,)", "1 rp_f <<exec_proc>>"},
        {"rp_f((a, b))", "a b 2 rp_f <<exec_proc>>"},
        {"rp_f(rp_f(1), 2)", "1 1 rp_f <<exec_proc>> 2 2 rp_f <<exec_proc>>"},
        {"a = b = c", "a b = c ="},
        {"return x + 1", "x 1 + return"},
        {"- a[1]", "a 1 1 <<array>> <<neg>>"},
        {"!a && b", "a ! b &&"},
        {"m[1][2]", "m 1 1 <<array>> 2 1 <<array>>"},
        {"a , b", "a b"},
        {"s : 3 + 1", "s 3 : 1 +"},
        {"x = $ 5", "x 5 $ ="},
        {"show 'x'", "x show"},
        {"(1", "1 ("},
        {"# 1", "1 #"},
    };
    for (auto &c : cases)
        EXPECT_EQ(compiled(c.text), c.out) << c.text;
}

TEST_F(RevPol, SyntaxErrorsReportAndGiveNothing) {
    const char *texts[] = {"1 2", "x y", "return", "a +", "* a", "a = ", "x ? y", "rp_f rp_f", ".5", "12ab"};
    for (const char *t : texts) {
        // A fresh log for each text, so that the report of an earlier one cannot satisfy the
        // check.
        LOG_CAPTURE log;
        EXPECT_EQ(compiled(t), "") << t;
        EXPECT_TRUE(log.has("file '<<string>>' line 0: syntax error\n")) << t << log.text();
    }
    LOG_CAPTURE log;
    EXPECT_EQ(compiled("rp_c2(1)"), "");
    EXPECT_TRUE(log.has("syntax error, function rp_c2 expects 2 parameters, 1 supplied\n"));
    EXPECT_EQ(compiled("rp_one()"), "");
    EXPECT_TRUE(log.has("function rp_one expects 1 parameters, 0 supplied\n"));
}

// These lines end in a SCRIPT_ERROR, which compiled() turns into <<fail>>; the syntax errors of
// the test before are reported too, but rev_pol() returns normally with no tokens.
TEST_F(RevPol, MalformedLinesFailTheCompilation) {
    struct {
        const char *text;
        const char *message;
    } cases[] = {
        {"a )", "file '<<string>>' line 0: ')' found without matching '('\n"},
        {"a ]", "file '<<string>>' line 0: ']' found without matching '['\n"},
        {"(a]", "']' found without matching '['\n"},
        {"x = ([2])", "array name or ']' or ')' expected before '['\n"},
        {"rp_f(1", "could not cast non-OPERATOR SYMBOL to OPERATOR\n"},
        {"x if", "file '<<string>>' line 0: invalid token type\n"},
        {"then", "invalid token type\n"},
    };
    for (auto &c : cases) {
        LOG_CAPTURE log;
        EXPECT_EQ(compiled(c.text), "<<fail>>") << c.text;
        EXPECT_TRUE(log.has(c.message)) << c.text << log.text();
    }
}

TEST_F(RevPol, DeepNestingIsBounded) {
    // 127 nested parentheses around a value fit in a line and compile.
    std::string ok = std::string(127, '(') + "1" + std::string(127, ')');
    // 127 + 1 + 127 = 255 tokens go in and one comes out, since parentheses only steer the order
    // and leave no trace.
    EXPECT_EQ(compiled(ok.c_str()), "1");
    // Unary operators pile up on the operator stack without overrunning it.
    std::string bang(254, '!');
    bang += "1";
    EXPECT_EQ(compiled(bang.c_str()).substr(0, 3), "1 !");
}

TEST_F(RevPol, UnaryMinusRewrite) {
    init();
    IFILE in("- a - - b");
    IFILE_SCOPE scope(&in);
    TOKEN line[MAX_LINE_TOKENS];
    int n = read_line(line);
    // Works in place and keeps the positions. A minus at the start of the line or after another
    // operator becomes tok_neg, as at 0 and 3; the one at 2 follows the operand a and stays a
    // subtraction.
    process_unary_minus(n, line);
    EXPECT_TRUE(line[0].is_symbol(tok_neg.symb));
    EXPECT_TRUE(line[2].is_symbol(tok_sub.symb));
    EXPECT_TRUE(line[3].is_symbol(tok_neg.symb));
}

TEST_F(RevPol, ListingOfNestedStatements) {
    LOG_CAPTURE log;
    STATEMENT *inner = new STATEMENT;
    inner->append(TOKEN(1));
    inner->append(TOKEN("s"));
    STATEMENT outer;
    outer.append(TOKEN(inner));
    outer.append(TOKEN(2.5));
    outer.append(tok_exec_if);
    // The argument is the depth of indentation. The nested statement gets a line of its own, one
    // tab in, and the tokens after it start a new line. Strings are quoted here, unlike in
    // compiled().
    outer.print(0);
    EXPECT_EQ(log.text(), "{  \n\t{  1  \"s\"  }\n\t2.5  <<if>>  \n}\n");
}
