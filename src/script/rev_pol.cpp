// The expression compiler: syntax check, unary minus and the conversion of
// an infix token line into reverse Polish.
#include "script/qel.h"

namespace QEL {

// Turns one line of infix tokens into reverse Polish in arrays the caller supplies. rev_pol drives
// the work: minus signs without a left operand become negations, each token is checked against its
// neighbours, and one pass then moves operands straight to the output while operators wait on a
// stack. A second stack counts the arguments or indices of open calls and arrays. The input line
// is changed on the way and needs a writable slot after its last token.
TOKEN tok_eoe, tok_hash, tok_lbrace, tok_rbrace, tok_lparen, tok_exec_break, tok_exec_continue, tok_rparen,
    tok_lbracket, tok_rbracket, tok_dump, tok_save, tok_show, tok_print, tok_return, tok_comma, tok_assign,
    tok_add_assign, tok_sub_assign, tok_mult_assign, tok_div_assign, tok_mod_assign, tok_and_assign, tok_or_assign,
    tok_xor_assign, tok_lshift_assign, tok_rshift_assign, tok_lor, tok_land, tok_or, tok_xor, tok_and, tok_eq, tok_ne,
    tok_gt, tok_ge, tok_lt, tok_le, tok_lshift, tok_rshift, tok_add, tok_sub, tok_mult, tok_div, tok_mod, tok_colon,
    tok_neg, tok_not, tok_lnot, tok_getenv, tok_getarg, tok_str, tok_arg, tok_exec, tok_exec_extern, tok_exec_proc,
    tok_exec_void, tok_exec_if, tok_exec_ifelse, tok_exec_while, tok_exec_for, tok_exec_array, tok_dot;
TOKEN tok_break, tok_continue, tok_if, tok_then, tok_else, tok_endif, tok_while, tok_do, tok_done, tok_for, tok_step,
    tok_include, tok_proc, tok_endproc, tok_library;
TOKEN tok_eol, tok_eof, tok_error;
TOKEN tok_argcnt, tok_void;

// Nonzero makes rev_pol print each expression it finishes; one that ends in a syntax error is not
// printed.
int print_list_flag = 0;
int print_tokenised_program_flag = 0;

namespace {

// Compares symbol identity, not spelling, so the tok_ globals must be set up first.
bool is_op(const TOKEN &t, const TOKEN &op) { return t.tok_type == SYMBOL_TOKEN && t.symb == op.symb; }

// The cast is unchecked: call it only for a token whose symbol is an operator.
int op_operands(const TOKEN &t) { return static_cast<OPERATOR *>(t.symb)->operands; }

}   // namespace

int valid_righthand_operand(const TOKEN &t) {
    if (is_op(t, tok_lparen))
        return 1;
    int st = t.get_symbol_type();
    if (st == VARIABLE_SYMBOL || st == VALUE_SYMBOL || st == PROC_SYMBOL)
        return 1;
    return st == OPERATOR_SYMBOL && op_operands(t) == 1;
}

// A procedure name is accepted on the right but not here: its result can be a left operand only
// through the ')' that ends the call.
int valid_lefthand_operand(const TOKEN &t) {
    int st = t.get_symbol_type();
    if (st == VARIABLE_SYMBOL || st == VALUE_SYMBOL)
        return 1;
    return is_op(t, tok_rparen) || is_op(t, tok_rbracket);
}

// Looks only at direct neighbours, so "a b" fails because b follows no operator. Bracket matching
// is left to rev_pol, and an empty line passes.
int check_syntax(int count, TOKEN *tokens) {
    for (int i = 0; i < count; ++i) {
        const TOKEN &t = tokens[i];
        bool after_op = i > 0 && tokens[i - 1].is_operator();
        int st = t.get_symbol_type();
        if (st == OPERATOR_SYMBOL) {
            switch (op_operands(t)) {
            case 0:
                break;
            case 1:
                if (i + 1 >= count || !valid_righthand_operand(tokens[i + 1]))
                    return 0;
                if (i > 0 && !after_op)
                    return 0;
                break;
            case 2:
                if (i == 0 || i == count - 1)
                    return 0;
                if (!valid_lefthand_operand(tokens[i - 1]) || !valid_righthand_operand(tokens[i + 1]))
                    return 0;
                break;
            default:
                return 0;
            }
        } else if (st == VARIABLE_SYMBOL || st == PROC_SYMBOL || st == VALUE_SYMBOL) {
            if (i > 0 && !after_op)
                return 0;
        } else {
            QEL_FAIL_AT_LINE("invalid token type\n");
        }
    }
    return 1;
}

// In "a - - b" the first minus follows an operand and stays binary, while the second follows an
// operator and becomes tok_neg. A closing ')' or ']' ends an operand, so a minus after it stays
// binary.
void process_unary_minus(int count, TOKEN *tokens) {
    for (int i = 0; i < count; ++i) {
        if (!is_op(tokens[i], tok_sub))
            continue;
        if (i == 0 || (tokens[i - 1].is_operator() && !is_op(tokens[i - 1], tok_rparen) &&
                       !is_op(tokens[i - 1], tok_rbracket)))
            tokens[i] = tok_neg;
    }
}

namespace {

struct GROUP {
    int commas;
    // Output length at opening; it tells f() from f(a), which both have no commas.
    int out_len;
};

class COMPILER {
  public:
    // Owned by the caller and at least MAX_LINE_TOKENS long, the only bound emit checks.
    TOKEN *out;
    int n = 0;
    TOKEN ops[MAX_LINE_TOKENS];
    int osp = 0;
    GROUP groups[MAX_LINE_TOKENS];
    int gsp = 0;

    explicit COMPILER(TOKEN *o) : out(o) {}

    void emit(const TOKEN &t) {
        if (n >= MAX_LINE_TOKENS)
            QEL_FAIL_AT_LINE("syntax error, expression too long\n");
        out[n++] = t;
    }
    void push(const TOKEN &t) {
        if (osp >= MAX_LINE_TOKENS)
            QEL_FAIL_AT_LINE("syntax error, expression nested too deeply\n");
        ops[osp++] = t;
    }
    // Has no check for an empty stack; callers test osp or top_is first.
    TOKEN pop() { return static_cast<TOKEN &&>(ops[--osp]); }
    void open_group() {
        if (gsp >= MAX_LINE_TOKENS)
            QEL_FAIL_AT_LINE("syntax error, expression nested too deeply\n");
        groups[gsp++] = GROUP{0, n};
    }
    // For f(a,b) one comma plus a grown output gives 2; for f() nothing was emitted since opening,
    // giving 0.
    int close_group() {
        if (gsp == 0)
            QEL_FAIL_AT_LINE("syntax error\n");
        GROUP g = groups[--gsp];
        return g.commas + (n > g.out_len ? 1 : 0);
    }
    bool top_is(const TOKEN &op) const { return osp > 0 && is_op(ops[osp - 1], op); }
};

}   // namespace

int rev_pol(TOKEN *out, int count, TOKEN *in) {
    init();
    // Must precede the syntax check, which would refuse a leading binary minus for want of a left
    // operand.
    process_unary_minus(count, in);
    if (!check_syntax(count, in)) {
        QEL_REPORT("syntax error\n");
        return 0;
    }
    in[count] = tok_eoe;
    COMPILER cc(out);
    // Runs one step past the last token so that the end marker's priority drives out the operators
    // still waiting.
    for (int i = 0; i <= count; ++i) {
        const TOKEN &t = in[i];
        if (!t.is_operator()) {
            cc.emit(t);
            continue;
        }
        OPERATOR *o = static_cast<OPERATOR *>(t.symb);
        // A prefix operator pops nothing: in "a * -b" the '*' must wait until b and its negation
        // are out.
        if (o->operands == 1) {
            cc.push(t);
            continue;
        }
        if (is_op(t, tok_lparen)) {
            if (i > 0 && (in[i - 1].is_variable() || in[i - 1].get_symbol_type() == PROC_SYMBOL) && cc.n > 0) {
                // The name was already emitted as an operand; it moves beneath the '(' so that it
                // can follow its arguments.
                cc.push(cc.out[--cc.n]);
                cc.out[cc.n] = TOKEN();
                cc.open_group();
            }
            cc.push(t);
            continue;
        }
        if (is_op(t, tok_lbracket)) {
            if (!(i > 0 && (is_op(in[i - 1], tok_rbracket) || is_op(in[i - 1], tok_rparen) || in[i - 1].is_variable())))
                QEL_FAIL("array name or ']' or ')' expected before '['\n");
            // The member access goes out first so that the index applies to its result: a.b[1]
            // becomes a b . 1 1 tok_exec_array, the second 1 being the index count.
            if (cc.top_is(tok_dot))
                cc.emit(cc.pop());
            cc.open_group();
            cc.push(t);
            continue;
        }
        int pr = o->get_priority();
        // Popping on equal priority groups to the left: "a - b - c" becomes a b - c -.
        while (cc.osp > 0 && get_operator(cc.ops[cc.osp - 1].symb)->get_priority() >= pr)
            cc.emit(cc.pop());
        if (is_op(t, tok_rparen)) {
            if (!cc.top_is(tok_lparen))
                QEL_FAIL_AT_LINE("')' found without matching '('\n");
            cc.pop();
            // A name now on top means a call; otherwise the parentheses only grouped and leave no
            // trace in the output.
            if (cc.osp > 0) {
                const TOKEN &top = cc.ops[cc.osp - 1];
                int st = top.get_symbol_type();
                if (st == PROC_SYMBOL) {
                    int argc = cc.close_group();
                    TOKEN name = cc.pop();
                    // A procedure call carries its argument count: p(1,2) becomes 1 2 2 p
                    // tok_exec_proc.
                    cc.emit(TOKEN(argc));
                    cc.emit(name);
                    cc.emit(tok_exec_proc);
                } else if (st == VARIABLE_SYMBOL) {
                    int argc = cc.close_group();
                    TOKEN name = cc.pop();
                    VARIABLE *v = static_cast<VARIABLE *>(name.symb);
                    const TOKEN &exec = v->get_extern_func() ? tok_exec_extern : tok_exec;
                    // With -1 the function takes any number of arguments, so the count is emitted;
                    // a fixed number is checked here and left out.
                    if (v->operands == -1) {
                        cc.emit(TOKEN(argc));
                    } else if (argc != v->operands) {
                        QEL_REPORT("syntax error, function %s expects %d parameters, %d supplied\n", v->get_name(),
                                   v->operands, argc);
                        return 0;
                    }
                    cc.emit(name);
                    cc.emit(exec);
                }
            }
        } else if (is_op(t, tok_rbracket)) {
            if (!cc.top_is(tok_lbracket))
                QEL_FAIL_AT_LINE("']' found without matching '['\n");
            cc.pop();
            // The array stays ahead of its indices, unlike a function name: a[i,j] becomes a i j 2
            // tok_exec_array.
            int cnt = cc.close_group();
            cc.emit(TOKEN(cnt));
            cc.emit(tok_exec_array);
        } else if (is_op(t, tok_comma)) {
            // The comma itself is never emitted; outside a call or index it only flushes waiting
            // operators.
            if (cc.gsp > 0)
                ++cc.groups[cc.gsp - 1].commas;
        } else {
            cc.push(t);
        }
    }
    if (print_list_flag)
        print_list(cc.n, out, 0);
    return cc.n;
}

namespace {

void tabs(int depth) {
    for (int i = 0; i < depth; ++i)
        report("\t");
}

}   // namespace

// Nested statements print one level deeper, and a null one prints as an empty list.
void print_list(int count, const TOKEN *tokens, int depth) {
    tabs(depth);
    report("{  ");
    bool any_stmt = false, prev_stmt = false;
    for (int i = 0; i < count; ++i) {
        const TOKEN &t = tokens[i];
        if (t.tok_type == STATEMENT_TOKEN) {
            if (!prev_stmt)
                report("\n");
            if (t.stmt)
                t.stmt->print(depth + 1);
            else
                print_list(0, nullptr, depth + 1);
            any_stmt = prev_stmt = true;
            continue;
        }
        // A token after a nested statement starts a new line and needs its own indent.
        if (prev_stmt)
            tabs(depth + 1);
        prev_stmt = false;
        if (t.tok_type == VALUE_TOKEN) {
            if (t.value.type == STRING_VALUE)
                report("\"%s\"  ", t.value.get_str());
            else
                report("%s  ", t.value.get_str());
        } else {
            report("%s  ", t.symb->get_name());
        }
    }
    if (any_stmt) {
        report("\n");
        tabs(depth);
    }
    report("}\n");
}

}   // namespace QEL
