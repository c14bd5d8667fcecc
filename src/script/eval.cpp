// The evaluation machine: one value stack, procedure frames, the control
// flags, and the handlers of the operator table.
//
// Handlers take their operands from the stack and push their result.  The
// common cases (integers held by variables or value tokens) are worked out
// in the stack slots directly; everything else goes through pop_value and
// the VALUE operations, which hold the complete rules.
#include <cstring>
#include <sys/resource.h>
#include <utility>

#include "script/eval_slots.h"
#include "script/library.h"
#include "script/qel.h"

namespace QEL {

// Executes compiled scripts, which arrive as token lists in reverse Polish order. exec_rev_pol
// walks a list, pushes operands and hands operators to handlers; conditions, loop parts and bodies
// run as further lists on the same stack. break, continue and return travel as three global flags
// that stop the running list and are then dealt with by the loop code around it. An ordinary
// failure is a result of 0, while SCRIPT_ABORT unwinds a whole script, and abort_pending carries
// it across C++ code in between. A shortcut has to give the same result as the general path it
// replaces.
EVAL eval;
int return_flag = 0;
int break_flag = 0;
int continue_flag = 0;

using namespace slots;

// The C stack a script run may use below its outermost run: the stack
// limit less a reserve of 1 MB (half of a small limit), so that deeply
// nested runs end with a report instead of running out of stack.
char *run_stack_base = nullptr;
// Zero means not worked out yet. The first outermost run fills it in and later runs keep it, so a
// stack limit changed afterwards has no effect here.
long run_stack_budget = 0;

// An unlimited or unreadable limit counts as 8 MB, which gives a budget of 7 MB; a limit of 2 MB
// gives 1 MB. Limits above 512 MB are cut to that first, so the budget is never more than 511 MB.
long stack_budget() {
    struct rlimit rl;
    long limit = 8L << 20;
    if (getrlimit(RLIMIT_STACK, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY)
        limit = static_cast<long>(rl.rlim_cur);
    if (limit > (512L << 20))
        limit = 512L << 20;
    return limit >= (4L << 20) ? limit - (1L << 20) : limit / 2;
}

namespace {

// The symbol token of a structure member that keeps the body holding it.
TOKEN element_token(VARIABLE *element, const VALUE &holder) {
    TOKEN t(static_cast<SYMBOL *>(element));
    t.value = holder;
    return t;
}

// The integer a condition or step operand stands for, when it is one.
QEL_ALWAYS_INLINE inline bool int_operand(const TOKEN &t, int32_t *v) {
    if (t.tok_type == VALUE_TOKEN) {
        if (t.value.type != INT_VALUE)
            return false;
        *v = t.value.ival;
        return true;
    }
    // Only a variable symbol is read through. An element token gives false even when the element
    // holds an integer, and the caller then takes its general path.
    if (t.tok_type == SYMBOL_TOKEN && t.symb->kind == VARIABLE_SYMBOL) {
        const VALUE &x = static_cast<VARIABLE *>(t.symb)->value;
        if (x.type != INT_VALUE)
            return false;
        *v = x.ival;
        return true;
    }
    return false;
}

// The 0 for a token that is no operator lets callers compare the result with an opcode without
// checking the token's kind first.
QEL_ALWAYS_INLINE inline int opcode_of(const TOKEN &t) {
    return t.tok_type == SYMBOL_TOKEN && t.symb->kind == OPERATOR_SYMBOL ? static_cast<OPERATOR *>(t.symb)->opcode : 0;
}

// Whether a token can take part in a short integer expression.
QEL_ALWAYS_INLINE inline bool pure_int_token(const TOKEN &u) {
    int32_t d;
    if (int_operand(u, &d))
        return true;
    if (u.tok_type == SYMBOL_TOKEN && u.symb->kind == VARIABLE_SYMBOL)
        return true;   // an array, a structure or a member name; checked when evaluated
    // The range test needs the opcodes from OPCODE_ADD to OPCODE_NE to be numbered as one block
    // with the assignments outside it, because the scans in exec_rev_pol have to stop at the
    // assignment that ends the expression.
    int uo = opcode_of(u);
    return (uo >= OPCODE_ADD && uo <= OPCODE_NE) || uo == OPCODE_DIV || uo == OPCODE_MOD || uo == OPCODE_ARG ||
           uo == OPCODE_ARRAY || uo == OPCODE_DOT;
}

// A member of the structure a variable holds, found without creating it.
inline VARIABLE *existing_member(VALUE &sv, const SYMBOL *name) {
    // Null covers a value that is no structure, a nameless symbol and a missing member alike.
    // Callers answer each with the general path, so nothing is reported here.
    if (sv.type != STRUCT_VALUE || !sv.stval.body || !name->name)
        return nullptr;
    SYMBOL_TABLE &m = sv.stval.body->members;
    if (m.index)
        return sv.stval.get_existing_member(name->name);
    // Comparing the first characters spares the strcmp call for a name that already differs there.
    for (int i = 0; i < m.count; ++i) {
        const char *a = m.symbols[i]->name;
        if (a && a[0] == name->name[0] && std::strcmp(a, name->name) == 0)
            return static_cast<VARIABLE *>(m.symbols[i]);
    }
    return nullptr;
}

}   // namespace

// ---------------------------------------------------------------- stack access

VALUE *EVAL::slot_value(int k) {
    // level is the index of the top slot and 0 for an empty stack, so operands begin at slot 1. k
    // counts down from the top: with level 3, k = 0 is slot 3, k = 2 is slot 1, and k = 3 is
    // refused.
    if (k < 0 || k >= level)
        return nullptr;
    return value_of(stack[level - k]);
}

void EVAL::cut_to(int new_level) {
    if (new_level < 0)
        new_level = 0;
    int l = level;
    while (l > new_level)
        clear_slot(stack[l--]);
    // A target above the current level changes nothing, so cut_to can shrink the stack but not
    // raise it over slots that were never filled.
    if (l < level)
        level = l;
}

// The stack is full: the running script text ends (see SCRIPT_ABORT); a
// push made outside any script run just fails.
int EVAL::stack_full() {
    if (script_guard_depth > 0)
        QEL_ABORT_AT_LINE("evaluation stack overflow\n");
    QEL_REPORT("evaluation stack overflow\n");
    return 0;
}

int EVAL::push_value(const TOKEN &t) {
    // The highest level a push can reach is STACK_SLOTS - 1. If that constant were 100, a push at
    // level 98 would fill slot 99 and the next push would fail.
    if (level >= STACK_SLOTS - 1)
        return stack_full();
    put(stack[++level], t);
    return 1;
}

int EVAL::push_value(TOKEN &&t) {
    if (level >= STACK_SLOTS - 1)
        return stack_full();
    stack[++level] = static_cast<TOKEN &&>(t);
    return 1;
}

TOKEN EVAL::pop_lvalue() {
    if (level <= 0) {
        QEL_REPORT("evaluation stack underflow\n");
        return tok_error;
    }
    TOKEN &t = stack[level];
    // A refused token stays on the stack. The 0 that the handler then returns fails the run, and
    // end_outer_run cuts the stack back to its entry level.
    if (t.tok_type != SYMBOL_TOKEN) {
        QEL_REPORT("lvalue expected on evaluation stack\n");
        return tok_error;
    }
    // The whole token is moved, not just its symbol: for a member or an element the value part
    // keeps the body that the symbol or the position refers to.
    TOKEN r(static_cast<TOKEN &&>(t));
    clear_slot(t);
    --level;
    return r;
}

TOKEN EVAL::pop_lvalue2() {
    if (level <= 0) {
        QEL_REPORT("evaluation stack underflow\n");
        return tok_error;
    }
    TOKEN &t = stack[level];
    // Besides variables and elements this takes a bare array or structure value, so that an
    // aggregate which belongs to no variable can be indexed too. do_exec_array relies on it for
    // the operand below the indexes.
    bool ok = (t.tok_type == SYMBOL_TOKEN && (t.symb->kind == VARIABLE_SYMBOL || t.symb->kind == ELEMENT_SYMBOL)) ||
              (t.tok_type == VALUE_TOKEN && (t.value.type == ARRAY_VALUE || t.value.type == STRUCT_VALUE));
    if (!ok) {
        QEL_REPORT("lvalue, struct or array expected on evaluation stack\n");
        return tok_error;
    }
    TOKEN r(static_cast<TOKEN &&>(t));
    clear_slot(t);
    --level;
    return r;
}

TOKEN EVAL::pop_value() {
    if (level <= 0) {
        QEL_REPORT("evaluation stack underflow\n");
        return tok_error;
    }
    TOKEN &t = stack[level];
    if (t.tok_type == VALUE_TOKEN) {
        TOKEN r(static_cast<VALUE &&>(t.value));
        clear_slot(t);
        --level;
        return r;
    }
    // A statement token has no value of its own. It pops as an empty VALUE rather than as an
    // error, and peek_value treats it the same way.
    if (t.tok_type == STATEMENT_TOKEN) {
        clear_slot(t);
        --level;
        return TOKEN(VALUE());
    }
    if (t.symb->kind == ELEMENT_SYMBOL) {
        // The element is copied out before the slot is cleared, because the token may be the last
        // holder of the array that contains it.
        TOKEN r(t.element_value());
        clear_slot(t);
        --level;
        return r;
    }
    if (t.symb->kind != VARIABLE_SYMBOL) {
        QEL_REPORT("could not get value from evaluation stack\n");
        return tok_error;
    }
    TOKEN r(static_cast<VARIABLE *>(t.symb)->value);
    clear_slot(t);
    --level;
    return r;
}

STATEMENT *EVAL::pop_statement() {
    if (level <= 0) {
        QEL_REPORT("evaluation stack underflow\n");
        return nullptr;
    }
    TOKEN &t = stack[level];
    if (t.tok_type != STATEMENT_TOKEN || !t.stmt) {
        QEL_REPORT("statement expected on evaluation stack\n");
        return nullptr;
    }
    // The compiled list that pushed the token still holds the statement.
    STATEMENT *s = t.stmt;
    // The pointer is returned after the token's own hold has been dropped. With a count of 1 the
    // statement would go with the slot, so it is refused; a count of 2 leaves one holder and a
    // pointer that stays valid.
    if (s->link_cnt <= 1) {
        QEL_REPORT("statement expected on evaluation stack\n");
        return nullptr;
    }
    clear_slot(t);
    --level;
    return s;
}

PROC *EVAL::pop_proc() {
    if (level <= 0) {
        QEL_REPORT("evaluation stack underflow\n");
        return nullptr;
    }
    TOKEN &t = stack[level];
    if (t.tok_type != SYMBOL_TOKEN || t.symb->kind != PROC_SYMBOL) {
        QEL_REPORT("proc expected on evaluation stack\n");
        return nullptr;
    }
    PROC *p = static_cast<PROC *>(t.symb);
    clear_slot(t);
    --level;
    return p;
}

TOKEN EVAL::peek_value(int k) {
    if (k < 0 || k >= level) {
        QEL_REPORT("evaluation stack underflow\n");
        return tok_error;
    }
    TOKEN &t = stack[level - k];
    if (t.tok_type == STATEMENT_TOKEN)
        return TOKEN(VALUE());
    VALUE *v = value_of(t);
    if (!v) {
        QEL_REPORT("could not get value from evaluation stack\n");
        return tok_error;
    }
    return TOKEN(*v);
}

int EVAL::peek_value_type(int k) {
    if (k < 0 || k >= level) {
        QEL_REPORT("evaluation stack underflow\n");
        return 0;
    }
    VALUE *v = value_of(stack[level - k]);
    return v ? v->type : 0;
}

void EVAL::swap_arg(int i, int j) {
    if (i < 0 || i >= level || j < 0 || j >= level)
        QEL_FAIL_AT_LINE("evaluation stack underflow\n");
    std::swap(stack[level - i], stack[level - j]);
}

void EVAL::drop_arg(int n) {
    if (n < 0 || level < n)
        QEL_FAIL_AT_LINE("evaluation stack underflow\n");
    cut_to(level - n);
}

// ---------------------------------------------------------------- execution

// The end of an outermost run, on either machine: a run that failed
// leaves nothing behind, and no flag outlives it; the procedure frames an
// abort went through are closed here.
void EVAL::end_outer_run(int result, int entry_level, int entry_frame) {
    // A run that succeeded keeps what it pushed above entry_level, which is how its value reaches
    // the caller.
    if (!result)
        cut_to(entry_level);
    proc_stk_frame_stk_ptr = entry_frame;
    return_flag = break_flag = continue_flag = 0;
    // Left set, this flag would make the next invoke_qel_func or invoke_qel_proc return an error
    // at once and would abort the next run after its first handler.
    abort_pending = 0;
    flush_repeated_reports();
}

// Returns 1 when the list ran to its end or was stopped by a flag, and 0 when a handler failed.
// Nested runs share the stack, the procedure frames and the flags with the run around them; only
// the outermost one resets the flags and fixes the base for measuring the C stack. The loop itself
// is a lambda, so that guarded_run can wrap it with the levels noted on entry.
int EVAL::exec_rev_pol(int count, TOKEN *tokens) {
    SCRIPT_GUARD guard;
    bool outer = run_depth == 0;
    int entry_level = level;
    int entry_frame = proc_stk_frame_stk_ptr;
    char *here = static_cast<char *>(__builtin_frame_address(0));
    if (outer) {
        return_flag = break_flag = continue_flag = 0;
        run_stack_base = here;
        if (!run_stack_budget)
            run_stack_budget = stack_budget();
    }
    // The C stack is taken to grow downwards, so base minus here is the number of bytes in use.
    // The test comes before run_depth is raised, so an abort thrown by it leaves the count as it
    // was.
    if (run_depth >= MAX_RUN_DEPTH || run_stack_base - here > run_stack_budget)
        QEL_ABORT_AT_LINE("script nested too deeply\n");
    ++run_depth;
    return guarded_run(outer, entry_level, entry_frame, [&]() -> int {
        int result = 1;
        int L = level;   // kept in a register; written back around calls
        const int start_level = level;
        for (TOKEN *t = tokens, *e = tokens + count; t < e; ++t) {
            if (t->tok_type == SYMBOL_TOKEN && t->symb->kind == OPERATOR_SYMBOL) {
                OPERATOR *op = static_cast<OPERATOR *>(t->symb);
                // The common cases of the hottest operators, without a call;
                // anything else falls through to the handler.
#define QEL_INLINE_INT_PAIR(expr)                                                                                      \
    if (L >= 2) {                                                                                                      \
        VALUE *lv = value_of(stack[L - 1]), *rv = value_of(stack[L]);                                                  \
        if (lv && rv && lv->type == INT_VALUE && rv->type == INT_VALUE) {                                              \
            int32_t a = lv->ival, b = rv->ival;                                                                        \
            set_int_slot(stack[L - 1], (expr));                                                                        \
            clear_slot(stack[L]);                                                                                      \
            --L;                                                                                                       \
            continue;                                                                                                  \
        }                                                                                                              \
    }                                                                                                                  \
    break;
#define QEL_INLINE_NUM_PAIR(expr, fexpr, fresult)                                                                      \
    if (L >= 2) {                                                                                                      \
        VALUE *lv = value_of(stack[L - 1]), *rv = value_of(stack[L]);                                                  \
        if (lv && rv) {                                                                                                \
            if (lv->type == INT_VALUE && rv->type == INT_VALUE) {                                                      \
                int32_t a = lv->ival, b = rv->ival;                                                                    \
                set_int_slot(stack[L - 1], (expr));                                                                    \
                clear_slot(stack[L]);                                                                                  \
                --L;                                                                                                   \
                continue;                                                                                              \
            }                                                                                                          \
            if ((lv->type == FLOAT_VALUE || lv->type == INT_VALUE) &&                                                  \
                (rv->type == FLOAT_VALUE || rv->type == INT_VALUE)) {                                                  \
                double x = lv->type == FLOAT_VALUE ? lv->fval : lv->ival;                                              \
                double y = rv->type == FLOAT_VALUE ? rv->fval : rv->ival;                                              \
                fresult(stack[L - 1], (fexpr));                                                                        \
                clear_slot(stack[L]);                                                                                  \
                --L;                                                                                                   \
                continue;                                                                                              \
            }                                                                                                          \
        }                                                                                                              \
    }                                                                                                                  \
    break;
// As the integer pair above, but the operands are left untouched when cond is false, so that the
// handler finds them as they were pushed.
#define QEL_INLINE_INT_PAIR_IF(cond, expr)                                                                             \
    if (L >= 2) {                                                                                                      \
        VALUE *lv = value_of(stack[L - 1]), *rv = value_of(stack[L]);                                                  \
        if (lv && rv && lv->type == INT_VALUE && rv->type == INT_VALUE) {                                              \
            int32_t a = lv->ival, b = rv->ival;                                                                        \
            if (cond) {                                                                                                \
                set_int_slot(stack[L - 1], (expr));                                                                    \
                clear_slot(stack[L]);                                                                                  \
                --L;                                                                                                   \
                continue;                                                                                              \
            }                                                                                                          \
        }                                                                                                              \
    }                                                                                                                  \
    break;
// Changes the variable, member or element in place and drops only the right operand. The target's
// token stays on the stack as the value of the expression, just as compound_assign leaves it.
#define QEL_INLINE_INT_UPDATE(expr)                                                                                    \
    if (L >= 2) {                                                                                                      \
        TOKEN &tt = stack[L - 1];                                                                                      \
        VALUE *rv = value_of(stack[L]);                                                                                \
        VALUE *lp = rv && rv->type == INT_VALUE ? lvalue_of(tt) : nullptr;                                             \
        if (lp) {                                                                                                      \
            VALUE &lv = *lp;                                                                                           \
            if (lv.type == INT_VALUE) {                                                                                \
                int32_t a = lv.ival, b = rv->ival;                                                                     \
                lv.ival = (expr);                                                                                      \
                clear_slot(stack[L]);                                                                                  \
                --L;                                                                                                   \
                continue;                                                                                              \
            }                                                                                                          \
        }                                                                                                              \
    }                                                                                                                  \
    break;
                switch (op->opcode) {
                case OPCODE_VOID: {
                    // Inside a procedure the slots up to the frame's base are not the statement's
                    // own. Without this bound, a statement that pushed nothing would throw away
                    // something that was there before it.
                    int base = proc_stk_frame_stk_ptr ? proc_stk_frame_stk[proc_stk_frame_stk_ptr].base : 0;
                    if (L > base)
                        clear_slot(stack[L--]);
                    continue;
                }
                case OPCODE_ADD:
                    // x = x + text, where x alone holds its text: append in
                    // place and finish the assignment too.
                    if (L >= 3 && t + 1 < e && opcode_of(t[1]) == OPCODE_ASSIGN) {
                        // The stack holds x, x and y, and the next token is the assignment. With
                        // "ab" in x and "cd" in y, x becomes "abcd", the upper two slots are
                        // cleared, and the lowest x token stays as the result that the assignment
                        // would have left.
                        TOKEN &target = stack[L - 2], &left = stack[L - 1], &right = stack[L];
                        if (target.tok_type == SYMBOL_TOKEN && left.tok_type == SYMBOL_TOKEN &&
                            target.symb == left.symb && left.symb->kind == VARIABLE_SYMBOL) {
                            VALUE &x = static_cast<VARIABLE *>(left.symb)->value;
                            VALUE *y = value_of(right);
                            // append changes the body itself, so a second holder of the text would
                            // see its value change as well; hence the count of 1. The comparison
                            // of bodies catches x = x + x, where y is x itself and the count can
                            // still be 1.
                            if (y && x.type == STRING_VALUE && y->type == STRING_VALUE && x.sval.has_text() &&
                                x.sval.body->link_cnt == 1 && y->sval.body != x.sval.body) {
                                level = L;
                                x.sval.append(y->sval.get_str(), y->sval.get_len());
                                clear_slot(right);
                                clear_slot(left);
                                L -= 2;
                                ++t;   // the assignment is done
                                continue;
                            }
                        }
                    }
                    QEL_INLINE_NUM_PAIR(wrap_add(a, b), x + y, set_float_slot)
                case OPCODE_SUB:
                    QEL_INLINE_NUM_PAIR(wrap_sub(a, b), x - y, set_float_slot)
                case OPCODE_MULT:
                    QEL_INLINE_NUM_PAIR(wrap_mult(a, b), x * y, set_float_slot)
                case OPCODE_LT:
                    QEL_INLINE_NUM_PAIR(a < b, x < y, set_int_slot)
                case OPCODE_LE:
                    QEL_INLINE_NUM_PAIR(a <= b, x <= y, set_int_slot)
                case OPCODE_GT:
                    QEL_INLINE_NUM_PAIR(a > b, x > y, set_int_slot)
                case OPCODE_GE:
                    QEL_INLINE_NUM_PAIR(a >= b, x >= y, set_int_slot)
                case OPCODE_EQ:
                    QEL_INLINE_NUM_PAIR(a == b, x == y, set_int_slot)
                case OPCODE_NE:
                    QEL_INLINE_NUM_PAIR(a != b, x != y, set_int_slot)
                case OPCODE_ADD_ASSIGN:
                    QEL_INLINE_INT_UPDATE(wrap_add(a, b))
                case OPCODE_SUB_ASSIGN:
                    QEL_INLINE_INT_UPDATE(wrap_sub(a, b))
                case OPCODE_DIV:
                    // Divisors 0 and -1 go to the handler. Division by zero has no result, and
                    // INT_MIN / -1 does not fit into 32 bits, which C++ leaves undefined; the
                    // remainder below has the same two cases. 7 / 2 gives 3 here, while 7 / -1
                    // takes the longer way.
                    QEL_INLINE_INT_PAIR_IF(b != 0 && b != -1, a / b)
                case OPCODE_MOD:
                    QEL_INLINE_INT_PAIR_IF(b != 0 && b != -1, a % b)
                case OPCODE_DOT:
                    if (L >= 2) {
                        TOKEN &mt = stack[L], &st = stack[L - 1];
                        if (mt.tok_type == SYMBOL_TOKEN && st.tok_type == SYMBOL_TOKEN &&
                            st.symb->kind == VARIABLE_SYMBOL) {
                            VALUE &sv = static_cast<VARIABLE *>(st.symb)->value;
                            // Only a member that exists is served here. For a missing one, or a
                            // variable that holds no structure yet, do_dot prepares the structure
                            // and gets the member.
                            VARIABLE *member = existing_member(sv, mt.symb);
                            if (member) {
                                clear_slot(mt);
                                --L;
                                // The member token keeps the structure's body.
                                XSTRUCTURE *b = sv.stval.body;
                                // The count goes up before st.value is released. In p.q.r the
                                // token for p.q keeps p's body; releasing that may free q together
                                // with the structure inside it, and r would be gone before its
                                // token is complete.
                                ++b->link_cnt;
                                if (st.value.type > FLOAT_VALUE)
                                    st.value.release();
                                st.symb = member;
                                st.value.type = STRUCT_VALUE;
                                st.value.stval.body = b;
                                continue;
                            }
                        }
                    }
                    break;
                case OPCODE_ARRAY:
                    if (L >= 3) {
                        TOKEN &ct = stack[L], &at = stack[L - 2];
                        VALUE *iv = value_of(stack[L - 1]);
                        if (ct.tok_type == VALUE_TOKEN && ct.value.type == INT_VALUE && ct.value.ival == 1 && iv &&
                            iv->type == INT_VALUE && at.tok_type == SYMBOL_TOKEN && at.symb->kind == VARIABLE_SYMBOL) {
                            VALUE &av = static_cast<VARIABLE *>(at.symb)->value;
                            XARRAY *b = av.type == ARRAY_VALUE ? av.aval.body : nullptr;
                            // More dimensions and an index out of range are left to do_exec_array,
                            // so this path reads no element that is not there.
                            if (b && b->dim_cnt == 1 && iv->ival >= 0 && iv->ival < b->element_cnt) {
                                int32_t pos = iv->ival;
                                clear_slot(stack[L]);
                                clear_slot(stack[L - 1]);
                                L -= 2;
                                // The element token keeps the array's body.
                                ++b->link_cnt;
                                if (at.value.type > FLOAT_VALUE)
                                    at.value.release();
                                // The token made here has no symbol of its own element:
                                // element_symbol is shared, and the array body together with the
                                // position in value.ival tells which element is meant.
                                at.symb = &element_symbol;
                                at.value.type = ARRAY_VALUE;
                                at.value.aval.body = b;
                                at.value.ival = pos;
                                continue;
                            }
                        }
                    }
                    break;
                case OPCODE_ARG:
                    if (proc_stk_frame_stk_ptr && L >= 1) {
                        TOKEN &it = stack[L];
                        const PROC_FRAME &f = proc_stk_frame_stk[proc_stk_frame_stk_ptr];
                        if (it.tok_type == VALUE_TOKEN && it.value.type == INT_VALUE) {
                            // With first = 5 and argc = 2, index 1 copies slot 6 over the index,
                            // so the level does not change. slot has to be below L because the
                            // index itself still occupies the top.
                            int n = it.value.ival, slot = f.first + n;
                            if (n >= 0 && n < f.argc && slot >= 1 && slot < L) {
                                put(it, stack[slot]);
                                continue;
                            }
                        }
                    }
                    break;
                case OPCODE_ASSIGN:
                    if (L >= 2) {
                        TOKEN &vt = stack[L], &tt = stack[L - 1];
                        // Only values of types up to FLOAT_VALUE are assigned here. They hold no
                        // body, so copying the fields is enough, and ival and fval are both copied
                        // whichever of them is in use. Texts, arrays and structures go through
                        // do_assign.
                        VALUE *tp = vt.tok_type == VALUE_TOKEN && vt.value.type <= FLOAT_VALUE ? lvalue_of(tt) : nullptr;
                        if (tp) {
                            VALUE &target = *tp;
                            if (target.type > FLOAT_VALUE)
                                target.release();
                            target.type = vt.value.type;
                            target.ival = vt.value.ival;
                            target.fval = vt.value.fval;
                            // The vacated slot needs no clearing, because a plain value owns
                            // nothing. The target's token becomes the top and serves as the
                            // result.
                            --L;
                            continue;
                        }
                    }
                    break;
                default:
                    break;
                }
#undef QEL_INLINE_INT_PAIR
#undef QEL_INLINE_INT_PAIR_IF
#undef QEL_INLINE_NUM_PAIR
#undef QEL_INLINE_INT_UPDATE
                HANDLER handler = op->func;
                // Handlers know only level, not L. It has to be current before the call, and L has
                // to be read again afterwards, because a handler may push, pop or cut the stack.
                level = L;
                int ok = (this->*handler)();
                L = level;
                // Set when the handler called C++ code which ran a script that aborted. The
                // exception was caught at that border, and here, with the C++ code finished, it is
                // thrown again to end this script too.
                if (abort_pending)
                    throw SCRIPT_ABORT();
                if (!ok) {
                    result = 0;
                    break;
                }
                // A flag ends the list with result 1, since a break or a return is no failure. The
                // flag stays set for the loop or the caller that acts on it.
                if (return_flag | break_flag | continue_flag)
                    break;
            } else {
                // The parts stand in the reverse of the order in which the do_exec_ handlers pop
                // them: body, condition for a while; else part, then part, condition for an if
                // with else; body, step, condition, initial part for a for. The indexes below must
                // stay in step with those handlers.
                if (t->tok_type == STATEMENT_TOKEN && t + 2 < e && t[1].tok_type == STATEMENT_TOKEN && t->stmt &&
                    t[1].stmt) {
                    // A branch or loop whose parts follow each other in this
                    // list runs at once, without its parts being pushed.
                    int r = -1;
                    TOKEN *last = t;
                    int oc = opcode_of(t[2]);
                    if (oc == OPCODE_IF) {
                        level = L;
                        r = if_parts(t[1].stmt, t[0].stmt, nullptr);
                        L = level;
                        last = t + 2;
                    } else if (oc == OPCODE_WHILE) {
                        level = L;
                        r = while_parts(t[1].stmt, t[0].stmt);
                        L = level;
                        last = t + 2;
                    } else if (t + 3 < e && t[2].tok_type == STATEMENT_TOKEN && t[2].stmt) {
                        oc = opcode_of(t[3]);
                        if (oc == OPCODE_IFELSE) {
                            level = L;
                            r = if_parts(t[2].stmt, t[1].stmt, t[0].stmt);
                            L = level;
                            last = t + 3;
                        } else if (oc == 0 && t + 4 < e && t[3].tok_type == STATEMENT_TOKEN && t[3].stmt &&
                                   opcode_of(t[4]) == OPCODE_FOR) {
                            level = L;
                            r = for_parts(t[3].stmt, t[2].stmt, t[1].stmt, t[0].stmt);
                            L = level;
                            last = t + 4;
                        }
                    }
                    // r is still -1 when the tokens form none of these shapes. The statement token
                    // is then pushed like an operand, and the operator's handler pops it later.
                    if (r >= 0) {
                        t = last;
                        if (!r) {
                            result = 0;
                            break;
                        }
                        if (return_flag | break_flag | continue_flag)
                            break;
                        continue;
                    }
                }
                // Statements of common shapes, recognised where a statement
                // begins (nothing pending on the stack).
                if (L == start_level && t->tok_type == SYMBOL_TOKEN && t->symb->kind == VARIABLE_SYMBOL) {
                    // "x = e", "x += e" or "x -= e" as a statement of its own,
                    // where e is a short integer expression: set x directly.
                    if (t->tok_type == SYMBOL_TOKEN && t + 3 < e && t->symb->kind == VARIABLE_SYMBOL) {
                        int oc1 = opcode_of(t[2]);
                        int32_t b;
                        // The shape is x, operand, operator, void. Nothing is pushed, as the void
                        // would have dropped the result anyway; t moves on by 3 and the loop's own
                        // step passes the fourth token.
                        if ((oc1 == OPCODE_ADD_ASSIGN || oc1 == OPCODE_SUB_ASSIGN) && opcode_of(t[3]) == OPCODE_VOID &&
                            int_operand(t[1], &b)) {
                            VALUE &x = static_cast<VARIABLE *>(t->symb)->value;
                            if (x.type == INT_VALUE) {
                                x.ival = oc1 == OPCODE_ADD_ASSIGN ? wrap_add(x.ival, b) : wrap_sub(x.ival, b);
                                t += 3;
                                continue;
                            }
                        }
                        // k runs to the first token that cannot belong to the expression. For x =
                        // y * 2 + 1 the list is x y 2 * 1 + = void, so k stops at 6, five tokens
                        // are evaluated, and t moves by 7 to the void. An array or structure in x
                        // leaves k at 1, which gives oc = 0 and skips the attempt.
                        int k = 1;
                        int xt = static_cast<VARIABLE *>(t->symb)->value.type;
                        if (xt != ARRAY_VALUE && xt != STRUCT_VALUE)   // a[i] = ... and p.m = ... below
                            while (k < 16 && t + k + 1 < e && pure_int_token(t[k]))
                                ++k;
                        // The assignment must be followed by the void that ends the statement. In
                        // x = y = 3 the scan stops at the inner assignment, the next token is the
                        // outer one, and the general path has to run.
                        int oc = k >= 2 && t + k + 1 < e ? opcode_of(t[k]) : 0;
                        int32_t v;
                        if ((oc == OPCODE_ASSIGN || oc == OPCODE_ADD_ASSIGN || oc == OPCODE_SUB_ASSIGN) &&
                            opcode_of(t[k + 1]) == OPCODE_VOID) {
                            VALUE &x = static_cast<VARIABLE *>(t->symb)->value;
                            if ((oc == OPCODE_ASSIGN || x.type == INT_VALUE)) {
                                // pure_int_value checks the slots of procedure arguments against
                                // level, so level must be current although nothing is pushed.
                                level = L;
                                // A refusal may come after part of the expression was worked out.
                                // That does no harm, because x is changed only after success, and
                                // the general path then starts again from the first token.
                                if (pure_int_value(t + 1, k - 1, &v)) {
                                    if (oc == OPCODE_ASSIGN) {
                                        if (x.type > FLOAT_VALUE)
                                            x.release();
                                        x.type = INT_VALUE;
                                        x.ival = v;
                                    } else {
                                        x.ival = oc == OPCODE_ADD_ASSIGN ? wrap_add(x.ival, v) : wrap_sub(x.ival, v);
                                    }
                                    t += k + 1;
                                    continue;
                                }
                            }
                        }
                    }
                    // Appending a text to a variable that alone holds its text,
                    // as a statement of its own: "x += s" or "x = x + s".
                    if (t->tok_type == SYMBOL_TOKEN && t + 3 < e && t->symb->kind == VARIABLE_SYMBOL) {
                        VALUE &x = static_cast<VARIABLE *>(t->symb)->value;
                        // append would change the text for each holder of the body, so a shared
                        // text is left to the general path.
                        if (x.type == STRING_VALUE && x.sval.has_text() && x.sval.body->link_cnt == 1) {
                            const TOKEN *src = nullptr;
                            int skip = 0;
                            if (opcode_of(t[2]) == OPCODE_ADD_ASSIGN && opcode_of(t[3]) == OPCODE_VOID) {
                                src = &t[1];
                                skip = 3;
                            } else if (t + 5 < e && t[1].tok_type == SYMBOL_TOKEN && t[1].symb == t->symb &&
                                       opcode_of(t[3]) == OPCODE_ADD && opcode_of(t[4]) == OPCODE_ASSIGN &&
                                       opcode_of(t[5]) == OPCODE_VOID) {
                                // The list here is x x s + = void: s is the third token, and of
                                // the six tokens five are skipped here and one by the loop's own
                                // step.
                                src = &t[2];
                                skip = 5;
                            }
                            const VALUE *y = nullptr;
                            if (src && src->tok_type == VALUE_TOKEN)
                                y = &src->value;
                            else if (src && src->tok_type == SYMBOL_TOKEN && src->symb->kind == VARIABLE_SYMBOL)
                                y = &static_cast<VARIABLE *>(src->symb)->value;
                            if (y && y->type == STRING_VALUE && y->sval.body != x.sval.body) {
                                level = L;
                                x.sval.append(y->sval.get_str(), y->sval.get_len());
                                t += skip;
                                continue;
                            }
                        }
                    }
                    // "p.m = e", "p.m += e", "p.m -= e" for an existing member of
                    // a structure with integers: set the member directly.
                    if (t->tok_type == SYMBOL_TOKEN && t + 4 < e && t[1].tok_type == SYMBOL_TOKEN &&
                        t->symb->kind == VARIABLE_SYMBOL && opcode_of(t[2]) == OPCODE_DOT) {
                        VALUE &sv = static_cast<VARIABLE *>(t->symb)->value;
                        VARIABLE *m = existing_member(sv, t[1].symb);
                        if (m) {
                            // The list is p m . e operator void, so the expression starts at index
                            // 3. For p.m = 4 it is one token long, k stops at 4 on the assignment,
                            // and t moves by 5 to the void.
                            int k = 3;
                            while (k < 20 && t + k + 1 < e && pure_int_token(t[k]))
                                ++k;
                            int oc = k > 3 && t + k + 1 < e ? opcode_of(t[k]) : 0;
                            VALUE &mv = m->value;
                            int32_t v;
                            if ((oc == OPCODE_ASSIGN ||
                                 ((oc == OPCODE_ADD_ASSIGN || oc == OPCODE_SUB_ASSIGN) && mv.type == INT_VALUE)) &&
                                opcode_of(t[k + 1]) == OPCODE_VOID) {
                                level = L;
                                if (pure_int_value(t + 3, k - 3, &v)) {
                                    if (oc == OPCODE_ASSIGN) {
                                        if (mv.type > FLOAT_VALUE)
                                            mv.release();
                                        mv.type = INT_VALUE;
                                        mv.ival = v;
                                    } else {
                                        mv.ival = oc == OPCODE_ADD_ASSIGN ? wrap_add(mv.ival, v) : wrap_sub(mv.ival, v);
                                    }
                                    t += k + 1;
                                    continue;
                                }
                            }
                        }
                    }
                    // "a[i] = e", "a[i] += e", "a[i] -= e" on a one-dimensional
                    // array with integers: set the element directly.
                    if (t->tok_type == SYMBOL_TOKEN && t + 6 < e && t[2].tok_type == VALUE_TOKEN &&
                        t[2].value.type == INT_VALUE && t[2].value.ival == 1 && t->symb->kind == VARIABLE_SYMBOL &&
                        opcode_of(t[3]) == OPCODE_ARRAY) {
                        // The index has to be a literal or an integer variable directly followed
                        // by the count 1. In a[i + 1] the token at t[3] is the addition instead of
                        // the array operator, so the test above already failed.
                        VALUE &av = static_cast<VARIABLE *>(t->symb)->value;
                        int32_t idx;
                        if (av.type == ARRAY_VALUE && av.aval.body && av.aval.body->dim_cnt == 1 && int_operand(t[1], &idx) &&
                            idx >= 0 && idx < av.aval.body->element_cnt) {
                            // For a[2] = 7 the list is a 2 1, the array operator, 7, the
                            // assignment and the void. The expression starts at index 4, k stops
                            // at 5, and t moves by 6 to the void.
                            int k = 4;
                            while (k < 20 && t + k + 1 < e && pure_int_token(t[k]))
                                ++k;
                            int oc = k > 4 && t + k + 1 < e ? opcode_of(t[k]) : 0;
                            VALUE &ev = av.aval.body->elements[idx];
                            int32_t v;
                            if ((oc == OPCODE_ASSIGN || ((oc == OPCODE_ADD_ASSIGN || oc == OPCODE_SUB_ASSIGN) &&
                                                         ev.type == INT_VALUE)) &&
                                opcode_of(t[k + 1]) == OPCODE_VOID) {
                                level = L;
                                if (pure_int_value(t + 4, k - 4, &v)) {
                                    if (oc == OPCODE_ASSIGN) {
                                        if (ev.type > FLOAT_VALUE)
                                            ev.release();
                                        ev.type = INT_VALUE;
                                        ev.ival = v;
                                    } else {
                                        ev.ival = oc == OPCODE_ADD_ASSIGN ? wrap_add(ev.ival, v) : wrap_sub(ev.ival, v);
                                    }
                                    t += k + 1;
                                    continue;
                                }
                            }
                        }
                    }
                }
                if (L >= STACK_SLOTS - 1) {
                    level = L;
                    result = stack_full();   // raises SCRIPT_ABORT under the run's guard
                    break;
                }
                put(stack[++L], *t);
            }
        }
        level = L;
        return result;
    });
}

// ---------------------------------------------------------------- traps and markers

int EVAL::do_trap() {
    // This and the three handlers below belong to tokens that cannot be evaluated; their 0 ends
    // the run that met one.
    QEL_REPORT("EVAL trap\n");
    return 0;
}
int EVAL::do_eoe() {
    QEL_REPORT("EVAL eoe\n");
    return 0;
}
int EVAL::do_lparen() {
    QEL_REPORT("EVAL '(' trapped\n");
    return 0;
}
int EVAL::do_rparen() {
    QEL_REPORT("EVAL ')' trapped\n");
    return 0;
}

// Setting the flag is enough: exec_rev_pol looks at the flags after the handler returns and stops
// the list, and the loop code does the rest. if_parts recognises this handler and do_continue by
// their addresses and sets the flag without a run, so anything added here would have to be added
// there.
int EVAL::do_break() {
    break_flag = 1;
    return 1;
}
int EVAL::do_continue() {
    continue_flag = 1;
    return 1;
}
// The loops clear break_flag and continue_flag when they end but leave this flag alone, so a
// return inside nested loops ends each of them in turn.
int EVAL::do_return() {
    return_flag = 1;
    return 1;
}

// ---------------------------------------------------------------- value operators

int EVAL::binary_slow(BINARY_OP op) {
    if (level >= 2) {
        VALUE *lv = value_of(stack[level - 1]), *rv = value_of(stack[level]);
        if (lv && rv) {
            // The result is built in a variable of its own before the slots are cleared, because
            // lv and rv may point into those slots.
            VALUE res = (lv->*op)(*rv);
            clear_slot(stack[level]);
            clear_slot(stack[level - 1]);
            --level;
            put_value(stack[level], static_cast<VALUE &&>(res));
            return 1;
        }
    }
    // Reached when there are too few operands or one has no direct value. The right operand is on
    // top and so comes off first; pop_value reports what is wrong.
    TOKEN r = pop_value();
    if (r.is_error())
        return 0;
    TOKEN l = pop_value();
    if (l.is_error())
        return 0;
    return push_value(TOKEN((l.value.*op)(r.value)));
}

// A pair of integers is worked out in the slots and the result takes the left operand's place.
// Anything else goes to binary_slow with the VALUE operator vop, so expr and vop have to agree on
// integers.
#define QEL_INT_BINARY(name, vop, expr)                                                                                \
    int EVAL::name() {                                                                                                 \
        if (level >= 2) {                                                                                              \
            VALUE *lv = value_of(stack[level - 1]), *rv = value_of(stack[level]);                                      \
            if (lv && rv && lv->type == INT_VALUE && rv->type == INT_VALUE) {                                          \
                int32_t a = lv->ival, b = rv->ival;                                                                    \
                int32_t res = (expr);                                                                                  \
                set_int_slot(stack[level - 1], res);                                                                   \
                clear_slot(stack[level]);                                                                              \
                --level;                                                                                               \
                return 1;                                                                                              \
            }                                                                                                          \
        }                                                                                                              \
        return binary_slow(&VALUE::vop);                                                                               \
    }

// By the time do_land or do_lor runs, both operands are on the stack. The operators settle only
// the truth value and cannot keep the right operand from being evaluated.
QEL_INT_BINARY(do_add, op_add, wrap_add(a, b))
QEL_INT_BINARY(do_sub, op_sub, wrap_sub(a, b))
QEL_INT_BINARY(do_mult, op_mult, wrap_mult(a, b))
QEL_INT_BINARY(do_and, op_and, a &b)
QEL_INT_BINARY(do_or, op_or, a | b)
QEL_INT_BINARY(do_xor, op_xor, a ^ b)
QEL_INT_BINARY(do_eq, op_eq, a == b)
QEL_INT_BINARY(do_ne, op_ne, a != b)
QEL_INT_BINARY(do_gt, op_gt, a > b)
QEL_INT_BINARY(do_ge, op_ge, a >= b)
QEL_INT_BINARY(do_lt, op_lt, a < b)
QEL_INT_BINARY(do_le, op_le, a <= b)
QEL_INT_BINARY(do_land, op_land, (a && b) ? 1 : 0)
QEL_INT_BINARY(do_lor, op_lor, (a || b) ? 1 : 0)

// Division, remainder and shifts keep their edge cases in VALUE.
int EVAL::do_div() { return binary_slow(&VALUE::op_div); }
int EVAL::do_mod() { return binary_slow(&VALUE::op_mod); }
int EVAL::do_lshift() { return binary_slow(&VALUE::op_lshift); }
int EVAL::do_rshift() { return binary_slow(&VALUE::op_rshift); }

int EVAL::do_neg() {
    TOKEN v = pop_value();
    if (v.is_error())
        return 0;
    return push_value(TOKEN(v.value.op_neg()));
}
int EVAL::do_not() {
    TOKEN v = pop_value();
    if (v.is_error())
        return 0;
    return push_value(TOKEN(v.value.op_not()));
}
int EVAL::do_lnot() {
    TOKEN v = pop_value();
    if (v.is_error())
        return 0;
    return push_value(TOKEN(v.value.op_lnot()));
}

// ---------------------------------------------------------------- assignments

int EVAL::do_assign() {
    if (level >= 2) {
        TOKEN &vt = stack[level], &tt = stack[level - 1];
        VALUE *target = lvalue_of(tt);
        // The value belongs to the slot that is about to go, so it is moved, not copied. The
        // target's token remains on top, which is what lets x = y = 3 work: the inner assignment
        // leaves y, and the outer one reads 3 from it.
        if (target && vt.tok_type == VALUE_TOKEN) {
            VALUE v(static_cast<VALUE &&>(vt.value));
            clear_slot(vt);
            --level;
            target->store(static_cast<VALUE &&>(v));
            return 1;
        }
        VALUE *source = target ? lvalue_of(vt) : nullptr;
        if (source) {
            // The source is a variable, a member or an element that keeps its value, so it is
            // copied. The copy is made before clear_slot, because the cleared token may be the
            // last holder of the body in which the source lies.
            VALUE v(*source);
            clear_slot(vt);
            --level;
            target->store(static_cast<VALUE &&>(v));
            return 1;
        }
    }
    TOKEN v = pop_value();
    if (v.is_error())
        return 0;
    TOKEN t = pop_lvalue();
    if (t.is_error())
        return 0;
    // An element token has no variable behind it; its value is stored through the array body that
    // the token keeps. t lives to the end of the method, so that body cannot vanish during the
    // store.
    if (t.is_element())
        t.element_value().store(static_cast<VALUE &&>(v.value));
    else
        *t.get_variable() = static_cast<VALUE &&>(v.value);
    return push_value(static_cast<TOKEN &&>(t));
}

int EVAL::compound_assign(BINARY_OP op) {
    TOKEN v = pop_value();
    if (v.is_error())
        return 0;
    TOKEN t = pop_lvalue();
    if (t.is_error())
        return 0;
    // x refers straight to the variable's value or to the element, so it is both the left operand
    // and the target. The operator's result is complete before store replaces the old value.
    VALUE &x = t.is_element() ? t.element_value() : t.get_variable()->value;
    x.store((x.*op)(v.value));
    return push_value(static_cast<TOKEN &&>(t));
}

// When target and operand are integers, the target changes in place and its token stays on top.
// Other types go to compound_assign, which stores whatever the VALUE operator gives.
#define QEL_INT_COMPOUND(name, vop, expr)                                                                              \
    int EVAL::name() {                                                                                                 \
        if (level >= 2) {                                                                                              \
            TOKEN &tt = stack[level - 1];                                                                              \
            VALUE *rv = value_of(stack[level]);                                                                        \
            VALUE *lp = rv && rv->type == INT_VALUE ? lvalue_of(tt) : nullptr;                                         \
            if (lp) {                                                                                                  \
                VALUE &lv = *lp;                                                                                       \
                if (lv.type == INT_VALUE) {                                                                            \
                    int32_t a = lv.ival, b = rv->ival;                                                                 \
                    lv.ival = (expr);                                                                                  \
                    clear_slot(stack[level]);                                                                          \
                    --level;                                                                                           \
                    return 1;                                                                                          \
                }                                                                                                      \
            }                                                                                                          \
        }                                                                                                              \
        return compound_assign(&VALUE::vop);                                                                           \
    }

QEL_INT_COMPOUND(do_sub_assign, op_sub, wrap_sub(a, b))
QEL_INT_COMPOUND(do_mult_assign, op_mult, wrap_mult(a, b))
QEL_INT_COMPOUND(do_and_assign, op_and, a &b)
QEL_INT_COMPOUND(do_or_assign, op_or, a | b)
QEL_INT_COMPOUND(do_xor_assign, op_xor, a ^ b)

int EVAL::do_add_assign() {
    if (level >= 2) {
        TOKEN &tt = stack[level - 1], &vt = stack[level];
        VALUE *rv = value_of(vt);
        VALUE *lp = rv ? lvalue_of(tt) : nullptr;
        if (lp) {
            VALUE &lv = *lp;
            if (lv.type == INT_VALUE && rv->type == INT_VALUE) {
                lv.ival = wrap_add(lv.ival, rv->ival);
                clear_slot(vt);
                --level;
                return 1;
            }
            // Appending to a string the variable alone holds: in place.
            if (lv.type == STRING_VALUE && rv->type == STRING_VALUE && vt.tok_type == VALUE_TOKEN && lv.sval.has_text() &&
                lv.sval.body->link_cnt == 1 && rv->sval.body != lv.sval.body) {
                // The operand must be a value token with a body of its own, so the text being read
                // cannot move or change while the other one grows. Other cases go through
                // compound_assign, which builds a new value.
                lv.sval.append(rv->sval.get_str(), rv->sval.get_len());
                clear_slot(vt);
                --level;
                return 1;
            }
        }
    }
    return compound_assign(&VALUE::op_add);
}

// Division, remainder and shifts have no integer shortcut as compound assignments, so the edge
// cases stay with the VALUE operators.
int EVAL::do_div_assign() { return compound_assign(&VALUE::op_div); }
int EVAL::do_mod_assign() { return compound_assign(&VALUE::op_mod); }
int EVAL::do_lshift_assign() { return compound_assign(&VALUE::op_lshift); }
int EVAL::do_rshift_assign() { return compound_assign(&VALUE::op_rshift); }

// ---------------------------------------------------------------- members and elements

int EVAL::do_dot() {
    // The member name is on top and the structure below it. The symbol of m serves only as a name
    // here; a variable of the same name is neither read nor changed.
    TOKEN m = pop_lvalue();
    if (m.is_error())
        return 0;
    TOKEN s = pop_lvalue();
    if (s.is_error())
        return 0;
    VALUE &sv = s.is_element() ? s.element_value() : s.get_variable()->value;
    // Has to come before the use of stval, because sv may hold a value of another type until then.
    sv.prepare_struct();
    VARIABLE *member = sv.stval.get_member(m.symb);
    return push_value(element_token(member, sv));
}

int EVAL::do_exec_array() {
    // The common case: one integer index into a one-dimensional array
    // held by a variable.
    if (level >= 3) {
        TOKEN &ct = stack[level], &at = stack[level - 2];
        VALUE *iv = value_of(stack[level - 1]);
        if (ct.tok_type == VALUE_TOKEN && ct.value.type == INT_VALUE && ct.value.ival == 1 && iv &&
            iv->type == INT_VALUE && at.tok_type == SYMBOL_TOKEN &&
            (at.symb->kind == VARIABLE_SYMBOL || at.symb->kind == ELEMENT_SYMBOL)) {
            // Unlike the shortcut in exec_rev_pol, this also takes an element token, so the second
            // index of an array held in an array is dealt with here as well.
            VALUE &av = at.symb->kind == VARIABLE_SYMBOL ? static_cast<VARIABLE *>(at.symb)->value : at.element_value();
            if (av.type == ARRAY_VALUE && av.aval.body && av.aval.body->dim_cnt == 1) {
                // get_element gives the address of the element, and the distance from the first
                // element is the position that the token stores. The index is read before its slot
                // is cleared, as iv may point into that slot.
                long pos = av.aval.get_element(iv->ival) - av.aval.body->elements;
                clear_slot(stack[level]);
                clear_slot(stack[level - 1]);
                level -= 2;
                // Built before at.value is replaced: when av is itself an element, at.value is
                // what keeps the outer array in which av lies.
                VALUE holder(av);   // keeps the body while the element token lives
                holder.ival = static_cast<int32_t>(pos);
                at.symb = &element_symbol;
                at.value = static_cast<VALUE &&>(holder);
                return 1;
            }
        }
    }
    TOKEN ct = pop_value();
    if (ct.is_error())
        return 0;
    int c = ct.get_int();
    // The aggregate lies below its indexes, so c may be at most level - 1. With three slots left,
    // two indexes are possible and slot 1 is the aggregate.
    if (c < 0 || c >= level) {
        QEL_REPORT("evaluation stack underflow\n");
        return 0;
    }
    int vt = peek_value_type(c);
    if (vt == ARRAY_VALUE) {
        if (c > 8) {
            VALUE *av = value_of(stack[level - c]);
            QEL_FAIL("invalid number of indecies specified, required=%d, provided=%d\n", av->aval.get_dim_cnt(), c);
        }
        int idx[8] = {0};
        // The last index is on top, so the array is filled from its end: for the indexes 3 and 5,
        // idx[1] = 5 comes first and then idx[0] = 3.
        for (int k = c - 1; k >= 0; --k) {
            TOKEN it = pop_value();
            if (it.is_error())
                return 0;
            idx[k] = it.get_int();
        }
        TOKEN at = pop_lvalue2();
        if (at.is_error())
            return 0;
        // at may be a bare array value that exists nowhere else, so av is valid only while at
        // lives. The element token is therefore made before this block is left.
        VALUE &av = at.get_xvalue();
        long pos = av.aval.get_element(c, idx) - av.aval.body->elements;
        return push_value(element_of(av, pos));
    }
    if (vt == STRUCT_VALUE) {
        if (c == 1) {
            TOKEN it = pop_value();
            if (it.is_error())
                return 0;
            TOKEN st = pop_lvalue2();
            if (st.is_error())
                return 0;
            VALUE &sv = st.get_xvalue();
            VARIABLE *member;
            // An integer picks the member by its number and a string by its name. Other types are
            // refused, floats included.
            if (it.value.type == INT_VALUE)
                member = sv.stval.get_member(it.value.ival);
            else if (it.value.type == STRING_VALUE)
                member = sv.stval.get_member(it.value.sval.get_str());
            else {
                X_REPORT("invalid index type %d used with struct\n", it.value.type);
                return 0;
            }
            return push_value(element_token(member, sv));
        }
        if (c == 2) {
            TOKEN second = pop_value();
            if (second.is_error())
                return 0;
            TOKEN first = pop_value();
            if (first.is_error())
                return 0;
            TOKEN st = pop_lvalue2();
            if (st.is_error())
                return 0;
            VALUE &sv = st.get_xvalue();
            VARIABLE *member = sv.stval.get_member(first.get_int());
            // The first index is the number of the member. The second one selects what is wanted
            // of it: 0 gives the member itself, which can be assigned to, and 1 gives its name.
            int sel = second.get_int();
            if (sel == 0)
                return push_value(element_token(member, sv));
            if (sel == 1)
                return push_value(TOKEN(member->get_name()));
            X_REPORT("invalid second index to struct = %d\n", sel);
            return 0;
        }
        X_REPORT("invalid use of subscripted struct\n");
        return 0;
    }
    return 0;
}

// ---------------------------------------------------------------- calls

int EVAL::do_exec() {
    TOKEN f = pop_lvalue();
    if (f.is_error())
        return 0;
    VARIABLE *v = get_variable(f.symb);
    int lo, hi;   // slots of the first and the last argument
    // -1 marks a built-in with a variable number of arguments. The count is then on top and stays
    // there for the handler, with the arguments below it: at level 5 with a count of 2, lo is 3
    // and hi is 4. With a fixed number of 2 and no count, lo is 4 and hi is 5.
    if (v->operands == -1) {
        VALUE *cv = value_of(stack[level]);
        if (level < 1 || !cv) {
            QEL_REPORT("evaluation stack underflow\n");
            return 0;
        }
        int n = cv->get_int();
        if (n < 0 || n > level - 1) {
            QEL_REPORT("evaluation stack underflow\n");
            return 0;
        }
        lo = level - n;
        hi = level - 1;
    } else {
        int n = v->operands;
        if (n > level) {
            QEL_REPORT("evaluation stack underflow\n");
            return 0;
        }
        lo = level - n + 1;
        hi = level;
    }
    // Turns the arguments round so that the first one is nearest the top: a b c becomes c b a, and
    // a handler that pops gets a first. invoke_qel_func pushes in this turned order from the
    // start.
    for (; lo < hi; ++lo, --hi)
        std::swap(stack[lo], stack[hi]);
    HANDLER handler = v->func;
    return (this->*handler)();
}

int EVAL::do_exec_extern() {
    TOKEN f = pop_lvalue();
    if (f.is_error())
        return 0;
    VARIABLE *v = get_variable(f.symb);
    int n = v->operands;
    if (n == -1) {
        TOKEN c = pop_value();
        if (c.is_error())
            return 0;
        n = c.get_int();
    }
    if (n < 0 || n > level) {
        QEL_REPORT("evaluation stack underflow\n");
        return 0;
    }
    EXTERN_FUNC fn = v->get_extern_func();
    if (!fn) {
        QEL_REPORT("no function found for '%s'\n", v->get_name());
        return 0;
    }
    // The function reads its arguments in the stack slots themselves, first to last, without the
    // turning round that do_exec does. level still covers them during the call, so a script
    // started by the function pushes above them.
    int base = level - n;
    TOKEN r = fn(n, &stack[base + 1]);
    // Cutting to base removes the arguments and also anything the function left above them. r is a
    // token of its own and outlives the cut.
    cut_to(base);
    if (r.is_error())
        return 0;
    return push_value(static_cast<TOKEN &&>(r));
}

// The procedure is on top, then the number of arguments, then the arguments with the last one
// uppermost. The first two are taken off here, and the arguments stay in their slots for
// call_proc_push.
int EVAL::do_exec_proc() {
    PROC *p = pop_proc();
    if (!p)
        return 0;
    int n;
    // An integer count owns nothing, so its slot is given up without clearing. A count held by a
    // variable or of another type goes through pop_value.
    TOKEN &ct = stack[level];
    if (level >= 1 && ct.tok_type == VALUE_TOKEN && ct.value.type == INT_VALUE) {
        n = ct.value.ival;
        --level;
    } else {
        TOKEN c = pop_value();
        if (c.is_error())
            return 0;
        n = c.get_int();
    }
    if (n < 0 || n > level) {
        QEL_REPORT("evaluation stack underflow\n");
        return 0;
    }
    return call_proc_push(p, n);
}

int EVAL::do_arg() {
    // The common case: a literal index into the current frame.
    if (proc_stk_frame_stk_ptr && level >= 1) {
        TOKEN &it = stack[level];
        const PROC_FRAME &f = proc_stk_frame_stk[proc_stk_frame_stk_ptr];
        if (it.tok_type == VALUE_TOKEN && it.value.type == INT_VALUE) {
            int n = it.value.ival, slot = f.first + n;
            if (n >= 0 && n < f.argc && slot >= 1 && slot < level) {
                put(it, stack[slot]);
                return 1;
            }
        }
    }
    if (proc_stk_frame_stk_ptr == 0)
        QEL_FAIL_AT_LINE("proc parameter requested from outside proc\n");
    int n;
    // The index may also be a variable or of another type; pop_value then fetches it. Either way
    // it has left the stack before the slot is worked out.
    VALUE *iv = level >= 1 ? value_of(stack[level]) : nullptr;
    if (iv && iv->type == INT_VALUE && stack[level].tok_type == VALUE_TOKEN) {
        n = iv->ival;
        clear_slot(stack[level]);
        --level;
    } else {
        TOKEN it = pop_value();
        if (it.is_error())
            return 0;
        n = it.get_int();
    }
    const PROC_FRAME &f = proc_stk_frame_stk[proc_stk_frame_stk_ptr];
    if (n < 0 || n >= f.argc) {
        QEL_REPORT("invalid parameter %d requested\n", n);
        return 0;
    }
    int slot = f.first + n;
    // Here slot may equal level, because the index is already gone from the top; the shortcut
    // above, where it is still there, needs slot < level.
    if (slot < 1 || slot > level) {
        QEL_REPORT("invalid arg index %d > %d\n", slot, level);
        return 0;
    }
    if (level >= STACK_SLOTS - 1)
        return stack_full();
    put(stack[level + 1], stack[slot]);
    ++level;
    return 1;
}

int EVAL::do_argcnt() {
    // Outside a procedure the count is 0 and no failure, whereas do_arg fails there.
    int n = proc_stk_frame_stk_ptr ? proc_stk_frame_stk[proc_stk_frame_stk_ptr].argc : 0;
    return push_value(TOKEN(n));
}

// Does the same as the OPCODE_VOID case in exec_rev_pol, which handles the operator without
// calling here. The two have to agree on the frame's base as the lower bound.
int EVAL::do_exec_void() {
    int base = proc_stk_frame_stk_ptr ? proc_stk_frame_stk[proc_stk_frame_stk_ptr].base : 0;
    if (level > base)
        clear_slot(stack[level--]);
    return 1;
}

// ---------------------------------------------------------------- control flow

// Runs a condition: 1 with its truth, 0 on failure, 2 when a flag stopped
// it.  A condition that left no value (an empty one) is false, and never
// takes a value that belongs to the surrounding evaluation.
namespace {

// Integer arithmetic of a condition's shortcut; false where the general
// operation has something to say (a zero divisor, INT_MIN / -1).
inline bool int_arith(int op, int32_t a, int32_t b, int32_t *r) {
    switch (op) {
    case OPCODE_ADD:
        *r = wrap_add(a, b);
        return true;
    case OPCODE_SUB:
        *r = wrap_sub(a, b);
        return true;
    case OPCODE_MULT:
        *r = wrap_mult(a, b);
        return true;
    case OPCODE_DIV:
        if (b == 0 || b == -1)
            return false;
        *r = a / b;
        return true;
    case OPCODE_MOD:
        if (b == 0 || b == -1)
            return false;
        *r = a % b;
        return true;
    default:
        return false;
    }
}

// Gives false for an opcode that is no comparison and leaves *truth alone, so pure_int_value can
// try it after int_arith has refused.
inline bool int_compare(int op, int32_t a, int32_t b, int *truth) {
    switch (op) {
    case OPCODE_LT:
        *truth = a < b;
        return true;
    case OPCODE_LE:
        *truth = a <= b;
        return true;
    case OPCODE_GT:
        *truth = a > b;
        return true;
    case OPCODE_GE:
        *truth = a >= b;
        return true;
    case OPCODE_EQ:
        *truth = a == b;
        return true;
    case OPCODE_NE:
        *truth = a != b;
        return true;
    default:
        return false;
    }
}

}   // namespace

// Evaluates a short expression made only of integers (literals, variables,
// procedure arguments), integer arithmetic and comparisons, on a local
// stack.  These operations have no side effects, so giving up half-way
// (false) leaves nothing to undo: the general run then does it all.
bool EVAL::pure_int_value(const TOKEN *k, int n, int32_t *value) {
    // st and agg run in parallel. A non-null agg entry marks an array or structure that still
    // waits for its index or member, and the 0 in st beside it is only a filler that must not
    // enter the arithmetic.
    int32_t st[16];
    VALUE *agg[16];   // an array or structure operand, none for an integer
    int sp = 0;
    // For a[i] + 1 with i = 2 and a[2] = 7 the tokens are a i 1, the array operator, 1 and +.
    // Three entries shrink to one holding 7, the literal makes two, and the addition leaves 8 in
    // st[0].
    for (int i = 0; i < n; ++i) {
        const TOKEN &t = k[i];
        if (t.tok_type == VALUE_TOKEN) {
            if (t.value.type != INT_VALUE || sp == 16)
                return false;
            agg[sp] = nullptr;
            st[sp++] = t.value.ival;
            continue;
        }
        if (t.tok_type != SYMBOL_TOKEN)
            return false;
        SYMBOL *sy = t.symb;
        if (sy->kind == VARIABLE_SYMBOL) {
            // The name is not pushed, as its symbol may also be a variable with an unrelated
            // value. The "." that follows finds it again at k[i - 1].
            if (i + 1 < n && opcode_of(k[i + 1]) == OPCODE_DOT)
                continue;   // a member name, taken by the "."
            VALUE &xv = static_cast<VARIABLE *>(sy)->value;
            if (sp == 16)
                return false;
            if (xv.type == INT_VALUE) {
                agg[sp] = nullptr;
                st[sp++] = xv.ival;
            } else if ((xv.type == ARRAY_VALUE && xv.aval.body && xv.aval.body->dim_cnt == 1) ||
                       (xv.type == STRUCT_VALUE && xv.stval.body)) {
                agg[sp] = &xv;
                st[sp++] = 0;
            } else {
                return false;
            }
            continue;
        }
        if (sy->kind != OPERATOR_SYMBOL)
            return false;
        int op = static_cast<OPERATOR *>(sy)->opcode;
        if (op == OPCODE_DOT) {   // structure name .
            // sp of at least 1 means that a token came before this one, so k[i - 1] exists.
            if (sp < 1 || !agg[sp - 1] || agg[sp - 1]->type != STRUCT_VALUE || k[i - 1].tok_type != SYMBOL_TOKEN)
                return false;
            VARIABLE *m = existing_member(*agg[sp - 1], k[i - 1].symb);
            // Only an integer member goes on. In p.q.r the member q holds a structure, so the
            // whole expression is given up to the general path.
            if (!m || m->value.type != INT_VALUE)
                return false;
            agg[sp - 1] = nullptr;
            st[sp - 1] = m->value.ival;
            continue;
        }
        if (op == OPCODE_ARRAY) {   // array index 1 <<array>>
            // From the top down there must be the literal count 1, an integer index and a
            // one-dimensional array. The test for one dimension was made when the array was
            // pushed.
            if (sp < 3 || agg[sp - 1] || agg[sp - 2] || !agg[sp - 3] || agg[sp - 3]->type != ARRAY_VALUE ||
                st[sp - 1] != 1)
                return false;
            XARRAY *b = agg[sp - 3]->aval.body;
            int32_t idx = st[sp - 2];
            if (idx < 0 || idx >= b->element_cnt || b->elements[idx].type != INT_VALUE)
                return false;
            sp -= 2;
            agg[sp - 1] = nullptr;
            st[sp - 1] = b->elements[idx].ival;
            continue;
        }
        if (op == OPCODE_ARG) {
            // Outside a procedure this gives up without a word; the general run then reaches
            // do_arg, which reports the mistake.
            if (!proc_stk_frame_stk_ptr || sp < 1 || agg[sp - 1])
                return false;
            const PROC_FRAME &f = proc_stk_frame_stk[proc_stk_frame_stk_ptr];
            int32_t a = st[sp - 1];
            int slot = f.first + a;
            // The argument may be a value token or the symbol of a variable; int_operand reads
            // either and writes the integer over the index. The slot is checked against level, so
            // callers have to bring level up to date first.
            if (a < 0 || a >= f.argc || slot < 1 || slot > level || !int_operand(stack[slot], &st[sp - 1]))
                return false;
            continue;
        }
        if (sp < 2 || agg[sp - 1] || agg[sp - 2])
            return false;
        int32_t a = st[sp - 2], b = st[sp - 1], r;
        int c;
        // An operator unknown to both helpers ends the attempt. So does a divisor of 0 or -1:
        // int_arith refuses it, and int_compare does not know the opcode either.
        if (int_arith(op, a, b, &r)) {
            st[sp - 2] = r;
        } else if (int_compare(op, a, b, &c)) {
            st[sp - 2] = c;
        } else {
            return false;
        }
        --sp;
    }
    // Exactly one integer must remain. An empty list, operands left over, or an array or structure
    // on its own are not for this shortcut.
    if (sp != 1 || agg[0])
        return false;
    *value = st[0];
    return true;
}

bool EVAL::pure_int_condition(const TOKEN *k, int n, int *truth) {
    int32_t v;
    if (!pure_int_value(k, n, &v))
        return false;
    *truth = v != 0;
    return true;
}

// Tries the cheapest ways first and runs the statement only when they fail. The shortcuts neither
// push nor set a flag, so after them the result is 1 and the stack is as it was.
int EVAL::run_part(STATEMENT *s, int *truth) {
    // A condition on integers only, as in i % 3 == 0 or @ 0 < 2 (the
    // plain comparison of two operands is dealt with below).
    if (s->cnt > 3 && s->cnt <= 16 && pure_int_condition(s->tokens, s->cnt, truth))
        return 1;
    // A comparison of two integers, the usual loop condition.
    if (s->cnt == 3) {
        int32_t a, b;
        int op = opcode_of(s->tokens[2]);
        // The opcodes from OPCODE_LT to OPCODE_NE have to be numbered without a gap, as the
        // default branch below takes whatever is left for OPCODE_NE. Variables are read afresh at
        // each call, so a loop condition such as i < 10 sees the current i.
        if (op >= OPCODE_LT && op <= OPCODE_NE && int_operand(s->tokens[0], &a) && int_operand(s->tokens[1], &b)) {
            switch (op) {
            case OPCODE_LT:
                *truth = a < b;
                break;
            case OPCODE_LE:
                *truth = a <= b;
                break;
            case OPCODE_GT:
                *truth = a > b;
                break;
            case OPCODE_GE:
                *truth = a >= b;
                break;
            case OPCODE_EQ:
                *truth = a == b;
                break;
            default:
                *truth = a != b;
                break;
            }
            return 1;
        }
    }
    int before = level;
    *truth = 0;
    if (!run(s))
        return 0;
    // The stack is left as it is, so a value that a return left there is still in place for
    // whoever handles the flag.
    if (return_flag | break_flag | continue_flag)
        return 2;
    // Only slots above before belong to the condition. If it left several values, the top one
    // decides and cut_to removes them all.
    if (level > before) {
        VALUE *v = value_of(stack[level]);
        if (v && v->type == INT_VALUE) {
            *truth = v->ival != 0;
        } else {
            TOKEN t = pop_value();
            if (t.is_error())
                return 0;
            *truth = t.get_int() != 0;
        }
        cut_to(before);
    }
    return 1;
}

// Runs an initial part or step and discards what it left.
int EVAL::run_discard(STATEMENT *s) {
    // An integer variable stepped by an integer, the usual loop step.
    if (s->cnt == 3) {
        int op = opcode_of(s->tokens[2]);
        const TOKEN &v = s->tokens[0];
        int32_t b;
        if ((op == OPCODE_ADD_ASSIGN || op == OPCODE_SUB_ASSIGN) && v.tok_type == SYMBOL_TOKEN &&
            v.symb->kind == VARIABLE_SYMBOL && int_operand(s->tokens[1], &b)) {
            VALUE &x = static_cast<VARIABLE *>(v.symb)->value;
            if (x.type == INT_VALUE) {
                x.ival = op == OPCODE_ADD_ASSIGN ? wrap_add(x.ival, b) : wrap_sub(x.ival, b);
                return 1;
            }
        }
    }
    int before = level;
    if (!run(s))
        return 0;
    // With a flag set nothing is cut, so that a value left by a return survives. Otherwise each
    // step of a long loop would leave its result behind and fill the stack.
    if (level > before && !(return_flag | break_flag | continue_flag))
        cut_to(before);
    return 1;
}

int EVAL::if_parts(STATEMENT *cond, STATEMENT *then_part, STATEMENT *else_part) {
    int truth;
    int r = run_part(cond, &truth);
    // A result of 2 becomes success: a flag is set and no branch may run, but exec_rev_pol sees
    // the flag and stops by itself.
    if (r != 1)
        return r ? 1 : 0;
    STATEMENT *s = truth ? then_part : else_part;
    // Without an else part a false condition is a success that pushes nothing.
    if (!s)
        return 1;
    if (s->cnt == 1) {   // a lone break or continue
        OPERATOR *op = s->tokens[0].is_operator() ? static_cast<OPERATOR *>(s->tokens[0].symb) : nullptr;
        if (op && op->func == &EVAL::do_continue) {
            continue_flag = 1;
            return 1;
        }
        if (op && op->func == &EVAL::do_break) {
            break_flag = 1;
            return 1;
        }
    }
    return run(s);
}

// Runs the body as long as the condition holds. A failure in either part gives 0; a break, a false
// condition or a return gives 1.
int EVAL::while_parts(STATEMENT *cond, STATEMENT *body) {
    break_flag = continue_flag = 0;
    int result = 1;
    for (;;) {
        // Stepping before the condition counts each turn, even when condition and body are handled
        // by shortcuts that call nothing. It may throw SCRIPT_ABORT, which leaves the loop without
        // the clean-up at its end; end_outer_run resets the flags then.
        document_text_step();
        int truth;
        int r = run_part(cond, &truth);
        if (r == 0) {
            result = 0;
            break;
        }
        if (r == 2 || !truth || break_flag)
            break;
        continue_flag = 0;
        if (!run(body)) {
            result = 0;
            break;
        }
        // A break or continue in the body is dealt with before the
        // condition runs again.
        if (return_flag || break_flag)
            break;
        continue_flag = 0;
    }
    // break and continue are used up by this loop and must not stop the list around it.
    // return_flag is left as it is, so the enclosing runs end as well.
    break_flag = continue_flag = 0;
    return result;
}

// The initial part runs once, then condition, body and step in turn. With i = 0, i < 3 and i += 1
// the condition is tested four times and the body runs three times, for i = 0, 1 and 2.
int EVAL::for_parts(STATEMENT *init_part, STATEMENT *cond, STATEMENT *step, STATEMENT *body) {
    break_flag = continue_flag = 0;
    if (!run_discard(init_part))
        return 0;
    int result = 1;
    // A return in the initial part skips the loop but counts as success, and the flag goes on to
    // the caller.
    if (!return_flag) {
        for (;;) {
            document_text_step();
            int truth;
            int r = run_part(cond, &truth);
            if (r == 0) {
                result = 0;
                break;
            }
            if (r == 2 || !truth)
                break;
            if (!run(body)) {
                result = 0;
                break;
            }
            if (break_flag || return_flag)
                break;
            // Cleared before the step so that a continue still advances the loop. Left set, the
            // flag would stop the step's list after its first handler and keep run_discard from
            // cutting what the step left.
            continue_flag = 0;
            if (!run_discard(step)) {
                result = 0;
                break;
            }
            if (return_flag || break_flag)
                break;
        }
    }
    break_flag = continue_flag = 0;
    return result;
}

// The condition was pushed last and so comes off first. The handler is reached when exec_rev_pol
// did not find the parts and the operator side by side in one list; if_parts does the work either
// way.
int EVAL::do_exec_if() {
    STATEMENT *cond = pop_statement();
    if (!cond)
        return 0;
    STATEMENT *then_part = pop_statement();
    if (!then_part)
        return 0;
    return if_parts(cond, then_part, nullptr);
}

int EVAL::do_exec_ifelse() {
    STATEMENT *cond = pop_statement();
    if (!cond)
        return 0;
    STATEMENT *then_part = pop_statement();
    if (!then_part)
        return 0;
    STATEMENT *else_part = pop_statement();
    if (!else_part)
        return 0;
    return if_parts(cond, then_part, else_part);
}

int EVAL::do_exec_while() {
    STATEMENT *cond = pop_statement();
    if (!cond)
        return 0;
    STATEMENT *body = pop_statement();
    if (!body)
        return 0;
    return while_parts(cond, body);
}

// The order of popping, initial part, condition, step and body, has to match the indexes that
// exec_rev_pol uses when it calls for_parts directly.
int EVAL::do_exec_for() {
    STATEMENT *init_part = pop_statement();
    if (!init_part)
        return 0;
    STATEMENT *cond = pop_statement();
    if (!cond)
        return 0;
    STATEMENT *step = pop_statement();
    if (!step)
        return 0;
    STATEMENT *body = pop_statement();
    if (!body)
        return 0;
    return for_parts(init_part, cond, step, body);
}

// ---------------------------------------------------------------- calls from C++

TOKEN EVAL::invoke_qel_func(SYMBOL *function, int count, TOKEN *arguments) {
    // The guard is in place before anything is pushed, so a full stack raises SCRIPT_ABORT and is
    // caught below instead of passing into the C++ caller.
    SCRIPT_GUARD guard;
    int before = level;
    int frame = proc_stk_frame_stk_ptr;
    try {
        // While an abort waits to be passed on, no further script is started; C++ code that makes
        // several calls in a row gets an error from each of them.
        if (!function || abort_pending)
            return tok_error;
        // Each of the two invoke methods hands over only the kind that the other one handles
        // itself, so they cannot call each other endlessly.
        if (function->kind == PROC_SYMBOL)
            return invoke_qel_proc(function, count, arguments);
        VARIABLE *v = get_variable(function);
        EXTERN_FUNC fn = v->get_extern_func();
        // An external function gets the caller's array as it is; neither the arguments nor a count
        // go onto the stack.
        if (fn)
            return fn(count, arguments);
        if (v->operands != -1 && v->operands != count) {
            X_REPORT("number of parameters suplied (%d) do not match number of parameters required (%d)\n", count,
                     v->operands);
            return tok_error;
        }
        // Pushed last to first so that the first argument ends up nearest the top, the order in
        // which do_exec leaves them. A count, where the built-in needs one, goes on top
        // afterwards.
        for (int i = count - 1; i >= 0; --i)
            if (!push_value(arguments[i])) {
                cut_to(before);
                return tok_error;
            }
        if (v->operands == -1 && !push_value(TOKEN(count))) {
            cut_to(before);
            return tok_error;
        }
        // The handler is called directly and not through do_exec, which would turn the arguments
        // round once more.
        HANDLER handler = v->func;
        int ok = (this->*handler)();
        TOKEN r;
        // A handler that failed or left nothing gives the default token. Any further values it
        // left are removed by the cut, so the stack is back at its level on entry.
        if (ok && level > before)
            r = pop_value();
        cut_to(before);
        return r;
    } catch (SCRIPT_ABORT &) {
        // The script that called the C++ code that called here ends as
        // well, once that code has returned to it.
        if (run_depth > 0)
            abort_pending = 1;
        // Both the slots and the procedure frames go back to their state on entry, as the
        // procedures that the abort passed through had no chance to close their frames.
        cut_to(before);
        proc_stk_frame_stk_ptr = frame;
        return tok_error;
    } catch (SCRIPT_ERROR &) {
        // Ends only this call. abort_pending is not set, so the script that called the C++ code is
        // not ended by it.
        cut_to(before);
        return tok_error;
    }
}

TOKEN EVAL::invoke_qel_proc(SYMBOL *function, int count, TOKEN *arguments) {
    SCRIPT_GUARD guard;
    int before = level;
    int frame = proc_stk_frame_stk_ptr;
    try {
        if (!function || abort_pending)
            return tok_error;
        if (function->kind == VARIABLE_SYMBOL)
            return invoke_qel_func(function, count, arguments);
        PROC *p = get_proc(function);
        // Pushed first to last, unlike in invoke_qel_func, because a procedure reads its arguments
        // by position: argument n is found n slots above the first one.
        for (int i = 0; i < count; ++i)
            if (!push_value(arguments[i])) {
                cut_to(before);
                return tok_error;
            }
        VALUE v;
        TOKEN r;
        // The number of arguments goes to call_proc directly, so no count is pushed. When the call
        // fails, r stays the default token.
        if (call_proc(p, count, &v))
            r = TOKEN(static_cast<VALUE &&>(v));
        cut_to(before);
        return r;
    } catch (SCRIPT_ABORT &) {
        if (run_depth > 0)
            abort_pending = 1;
        cut_to(before);
        proc_stk_frame_stk_ptr = frame;
        return tok_error;
    } catch (SCRIPT_ERROR &) {
        cut_to(before);
        return tok_error;
    }
}

}   // namespace QEL
