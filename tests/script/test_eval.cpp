// The evaluation machine: the stack and its messages, calls of procedures,
// built-ins and C functions, the control flags, traps and the entry points
// for C++ callers.  Whole programs go through the statement parser.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>

#include "qelcore_helpers.h"
#include "script/qel.h"
#include "script/statement.h"
#include "support/tempdir.h"

using namespace QEL;

namespace {

// Compiles and runs a whole program; 1 when it compiled and ran.
int run_program(const char *text) {
    // There are three results to tell apart: -1 when the text does not compile, 0 when it compiles
    // but a run-time failure stops it, and 1 when it runs to its end or to a top-level return.
    // Tests therefore compare with 0 or 1 and do not merely test for truth.
    init();
    IFILE in(text);
    STATEMENT *s = nullptr;
    {
        // The guard covers the parse only, because process_file reports a bad text by throwing
        // SCRIPT_ERROR. It is gone before execute() runs, which reports failure through its return
        // value instead.
        SCRIPT_GUARD guard;
        try {
            s = process_file(&in);
        } catch (SCRIPT_ERROR &) {
            return -1;
        }
    }
    // Whatever the program leaves on the evaluation stack is cut back to this level, so one call
    // of run_program cannot shift the stack that the next one starts from.
    int before = eval.level;
    int ok = s->execute();
    eval.cut_to(before);
    delete s;
    return ok;
}

// Reads the variable as an integer whatever type it holds. Tests that must tell an invalid value
// from a number look at the type of the value instead.
int global_int(const char *name) { return symbol_table.get_value(name).get_int(); }

}   // namespace

// The stack holds 999 entries. The push after that must be refused with a report and must leave
// the entries already there untouched.
TEST(EvalStack, OverflowAtTheThousandthEntry) {
    init();
    LOG_CAPTURE log;
    int base = eval.level;
    // The counts and peek positions below are absolute, so the test stops here if an earlier case
    // has left something on the stack.
    ASSERT_EQ(base, 0);
    for (int i = 1; i <= 999; ++i)
        ASSERT_EQ(eval.push_value(TOKEN(i)), 1);
    // A refused push returns 0 and does not raise the level: it is still 999 afterwards, and the
    // top entry is still 999, not 1000.
    EXPECT_EQ(eval.push_value(TOKEN(1000)), 0);
    EXPECT_EQ(eval.stack_level(), 999);
    EXPECT_TRUE(log.has("evaluation stack overflow\n"));
    // Peek positions count down from the top. Position 0 is the newest entry, 999, and position
    // 998 is the first one pushed, 1.
    EXPECT_EQ(eval.peek_value(0).get_int(), 999);
    EXPECT_EQ(eval.peek_value(998).get_int(), 1);
    eval.cut_to(0);

    // A run that pushes too much fails and leaves nothing behind.
    std::string text = "1";
    for (int i = 0; i < 127; ++i)
        text += " + 1";
    // The text is one 1 followed by 127 times " + 1", so 128 operands in a single expression. It
    // only has to compile; it is not run.
    STATEMENT *deep = compile_lines(text.c_str());
    ASSERT_NE(deep, nullptr);
    // Built by hand from 1001 integer tokens, which push themselves one after another. The run
    // passes the 999 bound, must return 0, and must take the entries it did push off again, since
    // nothing cuts the stack here before the level is checked.
    STATEMENT big;
    for (int i = 0; i < 1001; ++i)
        big.append(TOKEN(i));
    EXPECT_EQ(big.execute(), 0);
    EXPECT_EQ(eval.level, 0);
    delete deep;
}

// Each kind of pop is tried on an empty stack and then on an entry of the wrong kind. Pops that
// yield a token answer with an error token, and those that yield a pointer answer with null.
TEST(EvalStack, PopsAndTheirMessages) {
    init();
    LOG_CAPTURE log;
    eval.cut_to(0);
    EXPECT_TRUE(eval.pop_value().is_error());
    EXPECT_TRUE(log.has("evaluation stack underflow\n"));
    EXPECT_TRUE(eval.pop_lvalue().is_error());
    EXPECT_EQ(eval.pop_statement(), nullptr);
    EXPECT_EQ(eval.pop_proc(), nullptr);
    // Peeking at an empty stack gives type 0 instead of an error token.
    EXPECT_EQ(eval.peek_value_type(0), 0);

    log.clear();
    // The one integer serves the next four pops in turn. Each must complain about the wrong kind
    // of entry, which it can only do while the 5 is still there, so a failed pop must not consume
    // it.
    eval.push_value(TOKEN(5));
    EXPECT_TRUE(eval.pop_lvalue().is_error());
    EXPECT_TRUE(log.has("lvalue expected on evaluation stack\n"));
    EXPECT_EQ(eval.level, 1);   // the entry stays
    EXPECT_TRUE(eval.pop_lvalue2().is_error());
    EXPECT_TRUE(log.has("lvalue, struct or array expected on evaluation stack\n"));
    EXPECT_EQ(eval.pop_proc(), nullptr);
    EXPECT_TRUE(log.has("proc expected on evaluation stack\n"));
    EXPECT_EQ(eval.pop_statement(), nullptr);
    EXPECT_TRUE(log.has("statement expected on evaluation stack\n"));
    // The token of a keyword has no value, so pop_value finds an entry but cannot turn it into
    // one. That is a different message from the underflow of an empty stack.
    eval.push_value(tok_if);
    EXPECT_TRUE(eval.pop_value().is_error());
    EXPECT_TRUE(log.has("could not get value from evaluation stack\n"));
    // Removes whatever the failed pops left, so that the levels checked below count from 0.
    eval.cut_to(0);

    VARIABLE *v = get_variable("es_v");
    *v = VALUE(STRING("text"));
    // This pushes a reference to the variable, not its text. Peeking at the type looks through the
    // reference and finds a string, and pop_value hands back a plain value token holding "text".
    eval.push_value(TOKEN(v, 0, 0));
    EXPECT_EQ(eval.peek_value_type(0), STRING_VALUE);
    TOKEN t = eval.pop_value();
    EXPECT_EQ(t.tok_type, VALUE_TOKEN);
    EXPECT_STREQ(t.get_str(), "text");
    EXPECT_EQ(eval.level, 0);

    // drop_arg and swap_arg differ from the pops above: with too few entries they throw
    // SCRIPT_ERROR, so the test holds a guard while it calls them.
    SCRIPT_GUARD guard;
    EXPECT_THROW(eval.drop_arg(1), SCRIPT_ERROR);
    EXPECT_THROW(eval.swap_arg(0, 1), SCRIPT_ERROR);
    eval.push_value(TOKEN(1));
    eval.push_value(TOKEN(2));
    // After pushing 1 and then 2 the top is 2. Swapping positions 0 and 1 brings the 1 to the top,
    // and drop_arg(2) then removes both entries.
    eval.swap_arg(0, 1);
    EXPECT_EQ(eval.peek_value(0).get_int(), 1);
    eval.drop_arg(2);
    EXPECT_EQ(eval.level, 0);
}

// An assignment leaves the variable itself on the stack as its result, and only the void that ends
// a statement takes it off. The second argument of compile_lines chooses between the two: true
// keeps the result, false drops it.
TEST(EvalStack, AssignmentLeavesTheVariableUntilVoid) {
    init();
    STATEMENT *s = compile_lines("ev_x = 5", true);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->execute(), 1);
    ASSERT_EQ(eval.level, 1);
    // Entries start at index 1, so with level 1 the only entry is stack[1]. It must be the symbol
    // ev_x and not a copy of the 5.
    EXPECT_TRUE(eval.stack[1].is_symbol(find_symbol("ev_x")));
    eval.cut_to(0);
    delete s;
    s = compile_lines("ev_x = 6", false);
    EXPECT_EQ(s->execute(), 1);
    EXPECT_EQ(eval.level, 0);
    EXPECT_EQ(global_int("ev_x"), 6);
    delete s;

    // Assignments group from the left. ev_x = ev_y gives ev_x the 7 and leaves ev_x on the stack,
    // and = 1 then writes to ev_x again. ev_y keeps its 7, so the result is 7 * 10 + 1 = 71;
    // grouping from the right would give 11.
    RUN_RESULT r = run_lines("ev_y = 7\nev_x = ev_y = 1\nev_y * 10 + ev_x");
    EXPECT_EQ(r.value.get_int(), 71);
}

TEST(EvalStack, FailedTopLevelRunLeavesNothingAndNoFlag) {
    LOG_CAPTURE log;
    init();
    // The first two statements succeed before the third multiplies two strings and fails, so the
    // failure comes in the middle of a text that has already done some work.
    EXPECT_EQ(run_program("1\n2\n3 + 'a' * 'b'\n"), 0);
    EXPECT_EQ(eval.level, 0);
    // A top-level return stops its own run only.
    EXPECT_EQ(run_program("ef_a = 1\nreturn 5\nef_a = 2\n"), 1);
    // The value is 1 because the statement after the return did not run. The run still counts as
    // successful.
    EXPECT_EQ(global_int("ef_a"), 1);
    // Had the return flag survived the previous run, this text would stop early. It must reach its
    // second statement and get 3 + 1 = 4.
    EXPECT_EQ(run_program("ef_a = 3\nef_a += 1\n"), 1);
    EXPECT_EQ(global_int("ef_a"), 4);
    // Joining the three flags with | lets one comparison show that none of them is still set.
    EXPECT_EQ(return_flag | break_flag | continue_flag, 0);
}

// Covers how a procedure sees its arguments and what the caller gets when the procedure returns a
// value, asks for an argument it was not given, or ends without a result.
TEST(EvalProc, ArgumentsCountAndResults) {
    LOG_CAPTURE log;
    ASSERT_EQ(run_program("proc ep_f\n"
                          "ep_cnt = argcnt()\n"
                          "ep_a0 = @ 0\n"
                          "ep_a1 = @ 1\n"
                          "return @ 0 * 100 + @ 1\n"
                          "endproc\n"
                          "ep_r = ep_f(1, 2)\n"),
              1)
        << log.text();
    // @ 0 is the first argument in source order and argcnt() is the number passed. For ep_f(1, 2)
    // that gives a count of 2 and a result of 1 * 100 + 2 = 102.
    EXPECT_EQ(global_int("ep_cnt"), 2);
    EXPECT_EQ(global_int("ep_a0"), 1);
    EXPECT_EQ(global_int("ep_a1"), 2);
    EXPECT_EQ(global_int("ep_r"), 102);
    // The frame pointer must be back at 0 once the outermost call has ended; a frame left behind
    // would use up part of the bounded frame stack.
    EXPECT_EQ(eval.proc_stk_frame_stk_ptr, 0);

    // @ 2 is outside the arguments: reported, the procedure ends, the
    // caller goes on with an invalid result.
    log.clear();
    ASSERT_EQ(run_program("proc ep_g\n"
                          "ep_seen = 1\n"
                          "ep_bad = @ 2\n"
                          "ep_seen = 2\n"
                          "return 9\n"
                          "endproc\n"
                          "ep_v = 5\n"
                          "ep_v = ep_g(1, 2)\n"
                          "ep_after = 1\n"),
              1);
    EXPECT_TRUE(log.has("invalid parameter 2 requested\n")) << log.text();
    // A value of 1 shows that the procedure ended at the bad argument: the assignment of 2 right
    // after it did not run.
    EXPECT_EQ(global_int("ep_seen"), 1);
    // ep_v held 5 before the call, so finding it invalid proves that the assignment took place and
    // stored the failed call's result.
    EXPECT_EQ(symbol_table.get_value("ep_v").type, INVALID_VALUE);
    EXPECT_EQ(global_int("ep_after"), 1);

    // A body without return that leaves nothing gives an invalid value.
    ASSERT_EQ(run_program("proc ep_h\nep_t = 1\nendproc\nep_w = 3\nep_w = ep_h()\n"), 1);
    EXPECT_EQ(symbol_table.get_value("ep_w").type, INVALID_VALUE);
}

// fc_bad leaves 1 and 2 behind before its third statement fails. If those stayed on the stack, the
// outer call would count them among its own arguments and @ 0 would no longer be the 5.
TEST(EvalProc, FailedCallNeverShiftsTheCallersArguments) {
    LOG_CAPTURE log;
    ASSERT_EQ(run_program("proc fc_pick\nreturn @ 0 * 10 + argcnt()\nendproc\n"
                          "proc fc_bad\n1\n2\n3 + 'x' * 'y'\nendproc\n"
                          "fc_r = fc_pick(5, fc_bad(1), 7)\n"),
              1);
    // fc_pick must see exactly three arguments, the failed call standing as one of them: 5 * 10 +
    // 3 = 53.
    EXPECT_EQ(global_int("fc_r"), 53);
    EXPECT_TRUE(log.has("invalid value type\n"));
}

// A bare variable name is passed as the variable, so assigning to @ 0 inside the procedure changes
// the caller's pn_x to 42. The expression pn_k + 0 passes only its computed value, so the same
// assignment leaves pn_k at 1.
TEST(EvalProc, ArgumentsPassedByNameCanBeAssigned) {
    ASSERT_EQ(run_program("proc pn_set\n@ 0 = 42\nendproc\npn_x = 1\npn_set(pn_x)\npn_k = 1\npn_set(pn_k + 0)\n"), 1);
    EXPECT_EQ(global_int("pn_x"), 42);
    EXPECT_EQ(global_int("pn_k"), 1);
}

// A return must leave the if and the loop around it as well as the procedure, and it must do so
// without disturbing the callers that are still waiting for a result.
TEST(EvalProc, RecursionAndReturnInsideLoops) {
    ASSERT_EQ(run_program("proc rl_fib\n"
                          "if @ 0 < 2 then\n"
                          "return @ 0\n"
                          "endif\n"
                          "return rl_fib(@ 0 - 1) + rl_fib(@ 0 - 2)\n"
                          "endproc\n"
                          "rl_r = rl_fib(15)\n"
                          "proc rl_find\n"
                          "rl_i = 0\n"
                          "while rl_i < 100 do\n"
                          "if rl_i * rl_i > @ 0 then\n"
                          "return rl_i\n"
                          "endif\n"
                          "rl_i += 1\n"
                          "done\n"
                          "return -1\n"
                          "endproc\n"
                          "rl_s = rl_find(50)\n"
                          "proc rl_for\n"
                          "for rl_j = 0 while rl_j < 10 step rl_j += 1 do\n"
                          "if rl_j == 4 then\n"
                          "return rl_j * 2\n"
                          "endif\n"
                          "done\n"
                          "endproc\n"
                          "rl_t = rl_for()\n"),
              1);
    EXPECT_EQ(global_int("rl_r"), 610);
    // The loop stops at the first number whose square is above 50. 7 * 7 is 49 and 8 * 8 is 64, so
    // the procedure returns 8.
    EXPECT_EQ(global_int("rl_s"), 8);
    // The return fires when the counter is 4 and gives 4 * 2 = 8. The equal result of rl_find
    // comes from a separate calculation.
    EXPECT_EQ(global_int("rl_t"), 8);
    EXPECT_EQ(eval.level, 0);
}

TEST(EvalProc, FrameStackBound) {
    LOG_CAPTURE log;
    // Calls without arguments use frames only: 999 nested calls fit; the
    // 1000th is refused and ends the whole text with that one report, and
    // the next text runs.
    const char *prog = "proc fs_down\n"
                       "fs_depth += 1\n"
                       "fs_n -= 1\n"
                       "if fs_n > 0 then\n"
                       "fs_down()\n"
                       "endif\n"
                       "endproc\n";
    // This run only defines the procedure. It stays defined for the later runs, which call it
    // without repeating it.
    ASSERT_EQ(run_program(prog), 1);
    // fs_depth counts the calls whose body has begun. With fs_n at 999 the innermost call brings
    // it to 0 and stops the recursion just inside the bound.
    ASSERT_EQ(run_program("fs_depth = 0\nfs_n = 999\nfs_down()\n"), 1);
    EXPECT_EQ(global_int("fs_depth"), 999);
    EXPECT_FALSE(log.has("proc stack overflow\n"));
    // One call more is asked for. The 1000th is refused before its body starts, so fs_depth stays
    // at 999, and the run returns 0 without reaching the assignment to fs_after.
    ASSERT_EQ(run_program("fs_depth = 0\nfs_after = 0\nfs_n = 1000\nfs_down()\nfs_after = 1\n"), 0);
    EXPECT_EQ(global_int("fs_depth"), 999);
    EXPECT_EQ(global_int("fs_after"), 0);
    std::string text = log.text();
    EXPECT_NE(text.find("proc stack overflow\n"), std::string::npos);
    // A report begins with "func '". Finding no second one shows that the 999 calls being unwound
    // did not each add a report of their own.
    EXPECT_EQ(text.find("func '", text.find("func '") + 1), std::string::npos) << text;
    // Both stacks must be empty although the run was broken off deep inside nested calls.
    // Otherwise the text that follows would start with less room.
    EXPECT_EQ(eval.proc_stk_frame_stk_ptr, 0);
    EXPECT_EQ(eval.level, 0);
    ASSERT_EQ(run_program("fs_after = 2\n"), 1);
    EXPECT_EQ(global_int("fs_after"), 2);
}

TEST(EvalProc, ArgumentOutsideAProcedureFailsTheScript) {
    LOG_CAPTURE log;
    // Outside a procedure there is no argument list, so @ 0 fails the whole text. This is harsher
    // than a bad index inside a procedure, which ends only that procedure.
    EXPECT_EQ(run_program("ao_x = @ 0\n"), 0);
    EXPECT_TRUE(log.has("proc parameter requested from outside proc\n"));
    log.clear();
    // Asking for the count is allowed outside a procedure and gives 0.
    RUN_RESULT r = run_lines("argcnt()");
    EXPECT_EQ(r.value.get_int(), 0);
}

TEST(EvalFlow, BreakAndContinue) {
    LOG_CAPTURE log;
    ASSERT_EQ(run_program("bc_i = 0\nbc_n = 0\n"
                          "while (bc_i += 1) < 6 do\n"
                          "if bc_i == 2 then\n"
                          "continue\n"
                          "endif\n"
                          "if bc_i == 5 then\n"
                          "break\n"
                          "endif\n"
                          "bc_n += 1\n"
                          "done\n"
                          "bc_s = 0\n"
                          "for bc_j = 0 while bc_j < 10 step bc_j += 1 do\n"
                          "if bc_j % 2 then\n"
                          "continue\n"
                          "endif\n"
                          "bc_s += bc_j\n"
                          "done\n"),
              1)
        << log.text();
    // The condition after a continue runs whole: i takes 1, 2, 3, 4, 5.
    EXPECT_EQ(global_int("bc_i"), 5);
    // bc_n grows for 1, 3 and 4. The 2 is skipped by the continue, and the 5 leaves the loop
    // before the increment, so 3 remains.
    EXPECT_EQ(global_int("bc_n"), 3);
    // A continue in a for loop must still run the step, or the loop would stay at 1 for ever. The
    // even numbers add up to 0 + 2 + 4 + 6 + 8 = 20.
    EXPECT_EQ(global_int("bc_s"), 20);
    EXPECT_EQ(break_flag | continue_flag | return_flag, 0);
}

TEST(EvalFlow, LoopsNestAndConditionsFail) {
    LOG_CAPTURE log;
    ASSERT_EQ(run_program("ln_c = 0\n"
                          "for ln_i = 0 while ln_i < 4 step ln_i += 1 do\n"
                          "for ln_j = 0 while ln_j < 4 step ln_j += 1 do\n"
                          "if ln_j == 2 then\n"
                          "break\n"
                          "endif\n"
                          "ln_c += 1\n"
                          "done\n"
                          "done\n"
                          "if ln_c == 8 then\n"
                          "ln_ok = 1\n"
                          "else\n"
                          "ln_ok = 0\n"
                          "endif\n"),
              1);
    // The break leaves the inner loop only. Each of the four outer rounds counts the inner values
    // 0 and 1, which makes 4 * 2 = 8.
    EXPECT_EQ(global_int("ln_c"), 8);
    EXPECT_EQ(global_int("ln_ok"), 1);
    // A condition that fails is not taken as false: the run ends with 0 before the body and before
    // the statement after the loop.
    EXPECT_EQ(run_program("lf_n = 0\nwhile 'a' * 'b' do\nlf_n = 1\ndone\nlf_after = 1\n"), 0);
    EXPECT_EQ(global_int("lf_n"), 0);
}

TEST(EvalFlow, EmptyConditionTakesNothingFromAround) {
    LOG_CAPTURE log;
    // The condition of this for loop is empty: the loop does not run and
    // the outer value (7) is untouched.
    ASSERT_EQ(run_program("ec_n = 0\n"
                          "proc ec_p\n"
                          "for while step ec_n += 1 do\n"
                          "ec_n += 100\n"
                          "done\n"
                          "return @ 0\n"
                          "endproc\n"
                          "ec_r = ec_p(7)\n"),
              1)
        << log.text();
    EXPECT_EQ(global_int("ec_r"), 7);
    // Neither the body, which would add 100, nor the step, which would add 1, may have run. The
    // two different amounts would tell which of them did.
    EXPECT_EQ(global_int("ec_n"), 0);
}

TEST(EvalTraps, MarkersThatMustNotRun) {
    // Each text leaves a marker token in the compiled statement. Executing one must fail the run
    // and report it with the name given to texts held in memory and the number of the line.
    struct {
        const char *text;
        const char *message;
    } cases[] = {
        {"(1", "file '<<string>>' line 0: EVAL '(' trapped\n"},
        {"# 1", "file '<<string>>' line 0: EVAL trap\n"},
        {"tr_plain(1)", "file '<<string>>' line 0: EVAL trap\n"},
        {"tr_f()", "file '<<string>>' line 0: EVAL trap\n"},
    };
    for (auto &c : cases) {
        // A fresh capture for each row keeps a message from an earlier row from satisfying a later
        // check.
        LOG_CAPTURE log;
        RUN_RESULT r = run_lines(c.text);
        EXPECT_EQ(r.ok, 0) << c.text;
        EXPECT_TRUE(log.has(c.message)) << c.text << log.text();
    }
    LOG_CAPTURE log;
    // These two markers are put into a statement by hand, and running it must stop with the
    // marker's own message.
    STATEMENT s;
    s.append(tok_eoe);
    EXPECT_EQ(s.execute(), 0);
    EXPECT_TRUE(log.has("EVAL eoe\n"));
    STATEMENT r;
    r.append(tok_rparen);
    EXPECT_EQ(r.execute(), 0);
    EXPECT_TRUE(log.has("EVAL ')' trapped\n"));
}

namespace {

int c_calls = 0;
// Joins the arguments as decimal digits, so the result shows their order as well as their number:
// 1, 2, 3 gives 123, while 3, 2, 1 would give 321. Without arguments it returns 0.
TOKEN c_sum(int n, TOKEN *args) {
    ++c_calls;
    int s = 0;
    for (int i = 0; i < n; ++i)
        s = s * 10 + args[i].get_int();
    return TOKEN(s);
}
// Writes through the first argument, which works only if the machine passes the variable itself.
// Any other kind of token, or an empty list, gives the error token.
TOKEN c_assign_first(int n, TOKEN *args) {
    if (n < 1 || args[0].tok_type != SYMBOL_TOKEN)
        return tok_error;
    *args[0].get_variable() = VALUE(77);
    return tok_void;
}
// The error token alone marks the call as failed. Nothing is reported here, which lets the
// caller's own behaviour be seen.
TOKEN c_fail(int, TOKEN *) { return tok_error; }

}   // namespace

TEST(EvalCalls, CFunctionsTakeArgumentsInSourceOrder) {
    init();
    // The last argument is the number of operands the function takes; -1 accepts any number, so
    // cc_sum is called below with three and with none.
    register_builtin("cc_sum", c_sum, -1);
    register_builtin("cc_sum2", c_sum, 2);
    register_builtin("cc_set", c_assign_first, -1);
    register_builtin("cc_fail", c_fail, -1);
    RUN_RESULT r = run_lines("cc_sum(1, 2, 3)");
    EXPECT_EQ(r.value.get_int(), 123);
    // The call with 4 and 5 gives 45 and the one without arguments adds 0. A call that took too
    // much or too little from the stack would spoil the sum.
    r = run_lines("cc_sum2(4, 5) + cc_sum()");
    EXPECT_EQ(r.value.get_int(), 45);
    r = run_lines("cc_v = 1\ncc_set(cc_v)\ncc_v");
    EXPECT_EQ(r.value.get_int(), 77);
    LOG_CAPTURE log;
    r = run_lines("cc_w = 1\ncc_fail(1)\ncc_w = 2");
    EXPECT_EQ(r.ok, 0);
    // cc_w is still 1, so the failed call ended the text before its last statement.
    EXPECT_EQ(global_int("cc_w"), 1);
    EXPECT_EQ(log.text(), "");   // the failure is silent
    EXPECT_EQ(eval.level, 0);
}

TEST(EvalCalls, LibraryLookUpThroughTheHook) {
    init();
    // The hook is a global shared with the other tests. It is saved here and put back below before
    // the remaining checks.
    EXTERN_FUNC (*saved)(const char *) = library_find_func;
    library_find_func = [](const char *name) -> EXTERN_FUNC {
        return std::string(name) == "lib_only_fn" ? c_sum : nullptr;
    };
    // The variable keeps the edition that was current when its address was found. That number is
    // how it can tell later that the address has gone stale.
    int edition = global_dll_edition;
    RUN_RESULT r = run_lines("lib_only_fn(4, 2)");
    EXPECT_EQ(r.value.get_int(), 42);
    VARIABLE *v = get_variable(find_symbol("lib_only_fn"));
    EXPECT_EQ(v->edition, edition);
    // After a reload the address is looked up again.
    library_find_func = [](const char *) -> EXTERN_FUNC { return nullptr; };
    // Raising the edition makes the stored address stale, and the hook now finds nothing, so
    // compiling this text cannot get the function again.
    ++global_dll_edition;
    STATEMENT *s = compile_lines("lib_only_fn(1)");
    library_find_func = saved;
    EXPECT_EQ(v->get_extern_func(), nullptr);
    LOG_CAPTURE log;
    // The text may be refused at compile time or only when it runs, and both are accepted. If
    // there is a statement, running it must fail and not call the old address.
    if (s) {
        EXPECT_EQ(s->execute(), 0);
        delete s;
    }
    eval.cut_to(0);
}

TEST(EvalCalls, InvokeFromCpp) {
    LOG_CAPTURE log;
    ASSERT_EQ(run_program("proc iv_p\nreturn argcnt() * 100 + @ 0 + @ 1\nendproc\nproc iv_q\niv_t = 1\nendproc\n"), 1);
    init();
    register_builtin("iv_c", c_sum, -1);
    TOKEN args[2] = {TOKEN(3), TOKEN(4)};
    // Two arguments, 3 and 4, give 2 * 100 + 3 + 4 = 207. The array is passed in source order, as
    // in a script call.
    TOKEN r = eval.invoke_qel_proc(find_symbol("iv_p"), 2, args);
    EXPECT_EQ(r.get_int(), 207);
    // The two entry points accept each other's symbols: a procedure given to invoke_qel_func and a
    // C function given to invoke_qel_proc must give the same results as the matching entry point.
    // For c_sum, 3 and 4 become 34.
    r = eval.invoke_qel_func(find_symbol("iv_p"), 2, args);   // forwarded
    EXPECT_EQ(r.get_int(), 207);
    r = eval.invoke_qel_proc(find_symbol("iv_c"), 2, args);   // forwarded
    EXPECT_EQ(r.get_int(), 34);
    r = eval.invoke_qel_proc(find_symbol("iv_q"), 0, nullptr);
    // A procedure that returns nothing still gives the C++ caller a token, the invalid symbol,
    // which is not the same as the error token of a failed call.
    EXPECT_TRUE(r.is_symbol(&invalid_symbol));
    r = eval.invoke_qel_func(tok_argcnt.symb, 0, nullptr);
    EXPECT_EQ(r.get_int(), 0);
    // argcnt takes no operands, so one argument too many is refused with a report and an error
    // token, and both stacks must still be empty afterwards.
    r = eval.invoke_qel_func(tok_argcnt.symb, 1, args);
    EXPECT_TRUE(r.is_error());
    EXPECT_TRUE(log.has("number of parameters suplied (1) do not match number of parameters required (0)\n"));
    EXPECT_EQ(eval.level, 0);
    EXPECT_EQ(eval.proc_stk_frame_stk_ptr, 0);
}

TEST(EvalCalls, DeepExecNestingIsBounded) {
    LOG_CAPTURE log;
    // A procedure that calls itself without end stops at the frame bound,
    // which ends the text; the program goes on.
    EXPECT_EQ(run_program("proc dn_loop\nreturn dn_loop()\nendproc\ndn_y = 0\ndn_x = dn_loop()\ndn_y = 1\n"), 0);
    // The statement after the endless recursion did not run, so dn_y keeps the 0 it was given
    // before the call.
    EXPECT_EQ(global_int("dn_y"), 0);
    EXPECT_TRUE(log.has("proc stack overflow\n"));
    EXPECT_EQ(eval.level, 0);
    EXPECT_EQ(eval.proc_stk_frame_stk_ptr, 0);
    // A text that runs itself through exec nests without procedure frames;
    // the machine stops it before the C stack runs out.
    log.clear();
    // dn_s holds a text that executes dn_s again. No procedure is involved, so the bound on frames
    // cannot stop it and a separate limit on nesting has to.
    EXPECT_EQ(run_program("dn_s = 'exec(dn_s)'\nexec(dn_s)\n"), 0);
    EXPECT_TRUE(log.has("script nested too deeply\n"));
    // A nesting count that was not wound back would refuse this harmless text too.
    EXPECT_EQ(run_program("dn_z = 2\n"), 1);
    EXPECT_EQ(global_int("dn_z"), 2);
    EXPECT_EQ(eval.level, 0);
}

TEST(EvalProgram, RunnerPrintsWhatTheScriptPrints) {
    std::string runner = std::string(VELM_BINARY_DIR) + "/tools/qelrun/qelrun";
    // The runner is a separate program that may not have been built, and in that case the test is
    // skipped and does not fail.
    if (access(runner.c_str(), X_OK) != 0)
        GTEST_SKIP() << "qelrun not built";
    TempDir dir;
    std::string prog = dir.file("p.qel");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the runner opens it.
    std::ofstream(prog) << "proc sq\nreturn @ 0 * @ 0\nendproc\n"
                           "s = ''\nfor i = 1 while i <= 4 step i += 1 do\ns += $ sq(i)\ns += ','\ndone\n"
                           "? s\n? 7 / 2\n? 1.5 * 2\n";
    std::string out = dir.file("out.txt");
    // The quotes keep paths with spaces whole, and 2>&1 sends reports to the same file as the
    // output, so that one read sees both.
    std::string cmd = "'" + runner + "' '" + prog + "' > '" + out + "' 2>&1";
    int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The ? statement prints a string with its quotes. 7 / 2 is an integer division and gives 3,
    // and 1.5 * 2 is a float that prints as 3 without a decimal part.
    EXPECT_EQ(dir.read("out.txt"), "\"1,4,9,16,\"\n3\n3\n");

    std::ofstream(prog) << "x = 1\ny = 'a' * 'b'\n";
    status = std::system(cmd.c_str());
    // A script that fails at run time makes the runner exit with 1, with the report among its
    // output.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    EXPECT_NE(dir.read("out.txt").find("invalid value type\n"), std::string::npos);
}

// The machine's shortcuts for common cases must give what the general
// operations give: compare both on the same expressions.  Every row sets up
// what it reads, so each stands alone.
TEST(EvalShortcuts, SameResultsAsTheGeneralPath) {
    const struct {
        // A program whose last line is the expression to compare. Some rows pin down edge cases:
        // -7 / 2 is -3, rounding towards zero, 2147483647 plus 1 wraps to -2147483648, and the
        // smallest integer divided by -1 gives itself.
        const char *text;
        // Checked apart from the text, because an integer 7 and a string holding 7 would read the
        // same through get_str().
        int type;
        // The value as get_str() gives it. An invalid value reads as "<<invalid>>", as after 7 /
        // 0, where the run itself still succeeds.
        const char *result;
    } cases[] = {
        {"sc_s = 'ab'\nsc_s = sc_s + 'c'\nsc_s = sc_s + 'd'\nsc_s", STRING_VALUE, "abcd"},
        {"sc_s2 = 'abcd'\nsc_s2 = sc_s2 + sc_s2\nsc_s2", STRING_VALUE, "abcdabcd"},
        {"sc_n = 5\nsc_n = sc_n + 'x'\nsc_n", INT_VALUE, "5"},
        {"sc_t = 'q'\nsc_u = sc_t\nsc_t = sc_t + 'r'\nsc_u", STRING_VALUE, "q"},
        {"sc_m = 'x'\nsc_k = sc_m + 'y'\nsc_m", STRING_VALUE, "x"},
        {"-7 / 2", INT_VALUE, "-3"},
        {"-7 % 2", INT_VALUE, "-1"},
        {"7 % -1", INT_VALUE, "0"},
        {"(0 - 2147483647 - 1) / -1", INT_VALUE, "-2147483648"},
        {"sc_p.a.b = 3\nsc_p.a.b += 4\nsc_p.a.b", INT_VALUE, "7"},
        {"sc_p2.a.b = 7\nsc_p2.c = sc_p2.a.b * 2\nsc_p2.c", INT_VALUE, "14"},
        {"sc_f = 1.5\nsc_f += 1\nsc_f", FLOAT_VALUE, "2.5"},
        {"sc_i = 2147483647\nsc_i += 1\nsc_i", INT_VALUE, "-2147483648"},
        {"sc_c = 0\nfor sc_j = 0.0 while sc_j < 2 step sc_j += 0.5 do\nsc_c += 1\ndone\nsc_c", INT_VALUE, "4"},
        {"sc_c = 0\nfor sc_j = 10 while sc_j > 0 step sc_j -= 3 do\nsc_c += 1\ndone\nsc_c", INT_VALUE, "4"},
        {"sc_c = 0\nsc_w = 'b'\nwhile sc_w != 'bbbb' do\nsc_w += 'b'\nsc_c += 1\ndone\nsc_c", INT_VALUE, "3"},
        {"sc_c = 0\nsc_i = 0\nwhile sc_i < 10 do\nsc_i += 1\nif sc_i % 3 == 0 then\ncontinue\nendif\nsc_c += 1\ndone\nsc_c",
         INT_VALUE, "7"},
        {"sc_d = 0\nif 5 % sc_d == 0 then\nsc_z = 1\nelse\nsc_z = 2\nendif\nsc_z", INT_VALUE, "2"},
        {"sc_z3 = 0\nsc_d = -1\nif (0 - 2147483647 - 1) / sc_d < 0 then\nsc_z3 = 3\nendif\nsc_z3", INT_VALUE, "3"},
        {"sc_c = 0\nwhile 1 do\nsc_c += 1\nif sc_c >= 4 then\nbreak\nendif\ndone\nsc_c", INT_VALUE, "4"},
        {"sc_q = 3\nsc_q += sc_q\nsc_q -= 1\nsc_q", INT_VALUE, "5"},
        {"sc_q = 'a'\nsc_q += 1\nsc_q", INT_VALUE, "1"},
        {"sc_q = 2.5\nsc_q -= 1\nsc_q", FLOAT_VALUE, "1.5"},
        {"sc_q = 7\nsc_q += 'x'\nsc_q", INT_VALUE, "7"},
        {"sc_e = 'text'\nsc_e = 2 * 3 + 1\nsc_e", INT_VALUE, "7"},
        {"sc_e = 5\nsc_f2 = 'y'\nsc_e = sc_f2\nsc_e", STRING_VALUE, "y"},
        {"sc_e = 1\nsc_e = 7 / 0\nsc_e", INVALID_VALUE, "<<invalid>>"},
        {"sc_e = 10\nsc_e -= 2 * 3 - 1\nsc_e", INT_VALUE, "5"},
        {"sc_e = 10\nsc_e += 1 < 2\nsc_e", INT_VALUE, "11"},
        {"sc_e = 2.5\nsc_e += 2 * 2\nsc_e", FLOAT_VALUE, "6.5"},
        {"proc sc_pa\nsc_e = 0\nsc_e += @ 0 * 2 + @ 1\nreturn sc_e\nendproc\nsc_pa(5, 1)", INT_VALUE, "11"},
        {"sc_x = 'ab'\nsc_x += sc_x\nsc_x += 'c'\nsc_x", STRING_VALUE, "ababc"},
        {"sc_x = 'a'\nsc_y = 'b'\nsc_x = sc_x + sc_y\nsc_x += sc_y\nsc_y", STRING_VALUE, "b"},
        {"sc_x2 = 'a'\nsc_y2 = 'b'\nsc_x2 = sc_x2 + sc_y2\nsc_x2 += sc_y2\nsc_x2", STRING_VALUE, "abb"},
        {"sc_x = 1\nsc_x += 'q'\nsc_x", INT_VALUE, "1"},
        {"sc_g = array(3)\nsc_g[0] = 'x'\nsc_g[0] = 3\nsc_g[1] = 4 * 2\nsc_g[1] += sc_g[1] - sc_g[0]\nsc_g[1]",
         INT_VALUE, "13"},
        {"sc_g2 = array(3)\nsc_g2[2] = 1.5\nsc_g2[2] += 1\nsc_g2[2]", FLOAT_VALUE, "2.5"},
        {"sc_g3 = array(2)\nsc_g3[0] = 4\nsc_g3[1] = 3\nsc_h = sc_g3[0] * 10 + sc_g3[1]\nsc_h", INT_VALUE, "43"},
        {"sc_g4 = array(2)\nsc_g4[1] = 13\nsc_g4[0] = sc_g4\nsc_g4[1]", INT_VALUE, "13"},
        {"sc_m = array(2, 2)\nsc_m[1, 1] = 6\nsc_m[1, 1] += 1\nsc_m[1, 1]", INT_VALUE, "7"},
        {"sc_st.a = 1\nsc_st.b = 'w'\nsc_st.a += 4\nsc_st.b = sc_st.a * 2\nsc_st.c = sc_st.b - sc_st.a\nsc_st.c",
         INT_VALUE, "5"},
        {"sc_st2.a = 5\nsc_st2.d = 2.5\nsc_st2.d += sc_st2.a\nsc_st2.d", FLOAT_VALUE, "7.5"},
        {"sc_st3.a = 5\nsc_st3.e.f = 3\nsc_st3.e.f += sc_st3.a\nsc_st3.e.f", INT_VALUE, "8"},
        {"sc_st4.b = 10\nsc_st4.e.f = 3\nsc_st4.b -= sc_st4.e\nsc_st4.b", INVALID_VALUE, "<<invalid>>"},
        {"proc sc_q3\nreturn @ 0 * 10 + @ 1\nendproc\nsc_q3(4, 2)", INT_VALUE, "42"},
        {"proc sc_q4\nreturn @ 0 * 10 + @ 1\nendproc\nsc_q4('a', 1)", INT_VALUE, "1"},
        {"proc sc_q5\nreturn @ 0 * 10 + @ 1\nendproc\nsc_q5(2.5, 1)", FLOAT_VALUE, "26"},
        {"proc sc_q6\nreturn @ 0 * 10 + @ 1\nendproc\nsc_q6(7)", INVALID_VALUE, "<<invalid>>"},
    };
    LOG_CAPTURE log;
    for (auto &c : cases) {
        init();
        IFILE in(c.text);
        STATEMENT *s;
        {
            SCRIPT_GUARD guard;
            s = process_file(&in);
        }
        ASSERT_NE(s, nullptr) << c.text;
        // Without this the void after the last expression would drop its value, and there would be
        // nothing on the stack to compare.
        s->trim_last_void();
        int before = eval.level;
        ASSERT_EQ(s->execute(), 1) << c.text << log.text();
        // The pop that follows needs an entry that this program pushed, not one that was there
        // before.
        ASSERT_GT(eval.level, before) << c.text;
        TOKEN v = eval.pop_value();
        EXPECT_EQ(v.value.type, c.type) << c.text;
        EXPECT_STREQ(v.value.get_str(), c.result) << c.text;
        eval.cut_to(before);
        delete s;
    }
    // Conditions on arguments: shortcut and general path agree, and a bad
    // argument index still reports.
    log.clear();
    ASSERT_EQ(run_program("proc sc_odd\nif @ 0 % 2 == 1 then\nreturn 1\nendif\nif @ 3 > 0 then\nreturn 5\nendif\n"
                          "return 0\nendproc\nsc_o1 = sc_odd(7)\nsc_o2 = sc_odd(8)\n"),
              1);
    // 7 is odd, so the first condition returns before @ 3 is looked at. With 8 the procedure
    // reaches @ 3, which was not passed, and ends with an invalid result.
    EXPECT_EQ(global_int("sc_o1"), 1);
    EXPECT_EQ(symbol_table.get_value("sc_o2").type, INVALID_VALUE);
    EXPECT_TRUE(log.has("invalid parameter 3 requested\n"));
    // An element out of range still reports through the general path.
    int three = 3;
    *get_variable("sc_a") = VALUE(ARRAY(1, &three));
    log.clear();
    EXPECT_EQ(run_program("sc_a[3] = 1\n"), 0);
    EXPECT_TRUE(log.has("invalid array element calculated 3\n"));
    EXPECT_EQ(run_program("sc_a[2] = 'z'\nsc_a[2] = sc_a[2] + 'y'\n"), 1);
    EXPECT_STREQ(get_variable("sc_a")->get_array().get_element(2)->get_str(), "zy");
}

TEST(EvalShortcuts, BranchAndLoopHandlersFromTheStack) {
    // Parts pushed one by one (not side by side in a list) go through the
    // handlers, which pop them.
    init();
    // The condition is compiled so that it leaves its value for the handler to test. The other
    // parts end in void, so that running them adds nothing to the stack.
    STATEMENT *cond = compile_lines("hs_i < 3");
    STATEMENT *body = compile_lines("hs_i += 1", false);
    STATEMENT *then_part = compile_lines("hs_r = 1", false);
    STATEMENT *else_part = compile_lines("hs_r = 2", false);
    ASSERT_TRUE(cond && body && then_part && else_part);
    TOKEN tc(cond), tb(body), tt(then_part), te(else_part);
    set_variable("hs_i", 0L);
    STATEMENT run_while;
    run_while.append(tok_exec_while);
    // The condition has to be on top, with the body below it. The loop then runs for 0, 1 and 2
    // and leaves hs_i at 3.
    eval.push_value(tb);
    eval.push_value(tc);
    EXPECT_EQ(run_while.execute(), 1);
    EXPECT_EQ(global_int("hs_i"), 3);
    STATEMENT run_ifelse;
    run_ifelse.append(tok_exec_ifelse);
    // The order from the bottom is else part, then part, condition. hs_i is still 3, so the
    // condition is false and the else part sets hs_r to 2.
    eval.push_value(te);
    eval.push_value(tt);
    eval.push_value(tc);
    EXPECT_EQ(run_ifelse.execute(), 1);
    EXPECT_EQ(global_int("hs_r"), 2);
    STATEMENT run_if;
    run_if.append(tok_exec_if);
    // With hs_i back at 1 the condition holds, so the plain if runs its then part and hs_r changes
    // from 2 to 1.
    set_variable("hs_i", 1L);
    eval.push_value(tt);
    eval.push_value(tc);
    EXPECT_EQ(run_if.execute(), 1);
    EXPECT_EQ(global_int("hs_r"), 1);
    EXPECT_EQ(eval.level, 0);
    LOG_CAPTURE log;
    // An integer stands where the condition should be. The handler must refuse it with a report
    // and leave the caller's entry in place.
    eval.push_value(TOKEN(1));
    EXPECT_EQ(run_if.execute(), 0);
    EXPECT_TRUE(log.has("statement expected on evaluation stack\n"));
    EXPECT_EQ(eval.level, 1);   // what was there before the run stays
    eval.cut_to(0);
}

namespace {

// Runs a program through qelrun; its output with report headers removed.
bool run_through_runner(const std::string &text, std::string *out, int *status) {
    // Returns false only when the runner cannot be executed, which callers take as a reason to
    // skip. A program that fails still returns true and shows its failure in *status, which is -1
    // if the runner did not exit normally.
    std::string runner = std::string(VELM_BINARY_DIR) + "/tools/qelrun/qelrun";
    if (access(runner.c_str(), X_OK) != 0)
        return false;
    TempDir dir;
    std::ofstream(dir.file("p.qel")) << text;
    std::string cmd = "'" + runner + "' '" + dir.file("p.qel") + "' > '" + dir.file("out.txt") + "' 2>&1";
    int st = std::system(cmd.c_str());
    *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    std::string raw = dir.read("out.txt");
    out->clear();
    size_t pos = 0;
    while (pos < raw.size()) {
        // Lines keep their newline, so the joined output matches what was printed. A last line
        // without one is taken to the end of the text.
        size_t eol = raw.find('\n', pos);
        std::string line = raw.substr(pos, eol == std::string::npos ? std::string::npos : eol - pos + 1);
        pos = eol == std::string::npos ? raw.size() : eol + 1;
        // A report starts with "func 'name' : ", and what follows is kept. The separator is four
        // characters long, hence sep + 4. A line that starts this way but has no separator is kept
        // whole.
        if (line.rfind("func '", 0) == 0) {
            size_t sep = line.find("' : ");
            if (sep != std::string::npos)
                line = line.substr(sep + 4);
        }
        *out += line;
    }
    return true;
}

}   // namespace

TEST(EvalProgram, WholeProgramsAndTheirOutput) {
    // The count_down row shows continue skipping the blank: when n falls to 2 the blank after 3 is
    // left out, which gives "4 32 1 ". Its arithmetic is 10 / 4 * 4 + 10 % 4 = 2 * 4 + 2 = 10, and
    // the 'end' after the division by zero is not printed.
    const struct {
        const char *text;
        int status;
        const char *output;
    } cases[] = {
        {"p.x = 1\np.name = 'box'\n? p\na = array(3)\na[0] = 5\na[1] = 'two'\n? $ a\nb = unpack($ a)\n? b[1]\n"
         "q = unpack('{k=[1][2]}')\n? q.k[1] + 1\n",
         0, "x=1\nname=box\n\"[5][two][]\"\n\"two\"\n3\n"},
        {"x = 1\n? x\ny = 'a' * 'b'\n? 2\n", 1, "1\ninvalid value type\n"},
        {"proc count_down\nn = @ 0\ns = ''\nwhile n > 0 do\ns += $ n\nn -= 1\nif n == 2 then\ncontinue\nendif\n"
         "s += ' '\ndone\nreturn s\nendproc\n? count_down(4)\n? 10 / 4 * 4 + 10 % 4\n? -2.5\n? 1 / 0\n? 'end'\n",
         1, "\"4 32 1 \"\n10\n-2\nfile '<<string>>' line 0: division by zero\n"
            "file '<<string>>' line 0: invalid VALUE type\n"},
        {"x = 1;\n", 1, "file '"},   // the compile error names the file
        {"", 0, ""},
    };
    for (auto &c : cases) {
        std::string out;
        int status = 0;
        if (!run_through_runner(c.text, &out, &status))
            GTEST_SKIP() << "qelrun not built";
        EXPECT_EQ(status, c.status) << c.text;
        // This row expects a compile error that names a file in a temporary directory, so the
        // output cannot be compared whole. Only its fixed part is looked for.
        if (std::string(c.output) == "file '")
            EXPECT_NE(out.find("line 0: invalid char ';' found\n"), std::string::npos) << out;
        else
            EXPECT_EQ(out, c.output) << c.text;
    }
}
