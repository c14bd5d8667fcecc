// The stack machine of the settings language: operand handling, one
// handler per operator and the run of a compiled statement.
#include <cstring>
#include <strings.h>

#include "settings/err_log.h"
#include "settings/parser.h"

// Runs one statement at a time in reverse-Polish order. exec_rev_pol walks the token list, pushes
// operands and calls each operator's handler, which pops what it needs and may push a result; a
// return of 0 abandons the statement. Variables lie on the stack as symbol tokens, so that an
// assignment can reach them, and pop_value turns them into plain copies where just the value
// matters. The flag last_op_dot, kept by exec_rev_pol, tells do_dot whether its left side is
// already a resolved member.
typedef PARSER::EVAL EVAL;
typedef PARSER::TOKEN TOKEN;
typedef PARSER::VALUE VALUE;
typedef PARSER::SYMBOL SYMBOL;
typedef PARSER::SYMBOL_TABLE SYMBOL_TABLE;
typedef PARSER::VARIABLE VARIABLE;

#define FNAME PARSER::fname
#define LINE PARSER::line_cnt

// Slot 0 stays unused so that level 0 can mean an empty stack; STACK_SLOTS - 1 operands fit.
bool EVAL::push_value(const TOKEN &t) {
    if (level >= STACK_SLOTS - 1) {
        X_REPORT("file '%s' line %d: evaluation stack overflow\n", FNAME, LINE);
        return false;
    }
    stk[++level] = t;
    return true;
}

// Hands back a plain value copied from the operand, so a variable that changes later does not
// change the result. On failure the stack keeps its contents.
bool EVAL::pop_value(TOKEN &t) {
    if (level == 0) {
        X_REPORT("file '%s' line %d: evaluation stack underflow\n", FNAME, LINE);
        return false;
    }
    if (!stk[level].is_operand()) {
        X_REPORT("file '%s' line %d: could not get value from evaluation stack\n", FNAME, LINE);
        return false;
    }
    t = TOKEN(*stk[level].get_value());
    stk[level--] = TOKEN();
    return true;
}

// Hands the variable's symbol over unconverted, so the caller can write to the variable itself. A
// plain value such as the 5 in 5 = a is refused here.
bool EVAL::pop_lvalue(TOKEN &t) {
    if (level == 0) {
        X_REPORT("file '%s' line %d: evaluation stack underflow\n", FNAME, LINE);
        return false;
    }
    if (stk[level].get_tok_type() == TOKEN::VALUE_TOK || stk[level].get_symbol_type() != SYMBOL::VARIABLE_SYM) {
        X_REPORT("file '%s' line %d: lvalue expected on evaluation stack\n", FNAME, LINE);
        return false;
    }
    t = stk[level];
    stk[level--] = TOKEN();
    return true;
}

// The right operand was pushed last and comes off first: for 7 - 2 the stack holds 7, 2 and op_sub
// runs on 7 with 2 as its argument.
int EVAL::binary(BINARY op) {
    TOKEN r, l;
    if (!pop_value(r) || !pop_value(l))
        return 0;
    return push_value(TOKEN((l.get_value()->*op)(*r.get_value())));
}

int EVAL::unary(UNARY op) {
    TOKEN v;
    if (!pop_value(v))
        return 0;
    return push_value(TOKEN((v.get_value()->*op)()));
}

// Pushes the variable back, not its value, so the result can be assigned again: (a = 2) += 3
// leaves 5 in a.
int EVAL::compound_assign(BINARY op) {
    TOKEN r, l;
    if (!pop_value(r) || !pop_lvalue(l))
        return 0;
    VARIABLE *var = PARSER::get_variable(l.get_symb());
    VALUE result = (var->get_value()->*op)(*r.get_value());
    *var = result;
    return push_value(l);
}

// ---- traps and markers

int EVAL::do_eoe() {
    X_REPORT("file '%s' line %d: EVAL eoe\n", FNAME, LINE);
    return 0;
}

// Handler of symbols that have a place in the lexer but no meaning inside an expression, such as a
// '#' in mid-line. Returning 0 ends the statement.
int EVAL::do_trap() {
    X_REPORT("file '%s' line %d: EVAL trap\n", FNAME, LINE);
    return 0;
}

// An unclosed '(' ends up here: rev_pol moves it to the output when the end marker empties its
// operator stack.
int EVAL::do_lparen() {
    X_REPORT("file '%s' line %d: EVAL '(' trapped\n", FNAME, LINE);
    return 0;
}

int EVAL::do_rparen() {
    X_REPORT("file '%s' line %d: EVAL ')' trapped\n", FNAME, LINE);
    return 0;
}

// ---- listings and printing

int EVAL::do_dump() {
    PARSER::symbol_table.dump();
    return 1;
}

int EVAL::do_save() {
    PARSER::symbol_table.save();
    return 1;
}

// The argument is a dotted path in a string, such as "net.port", looked up from the top-level
// table. Unlike do_dot, the look-up creates nothing.
int EVAL::do_show() {
    TOKEN key;
    if (!pop_value(key))
        return 0;
    if (key.get_value()->get_value_type() != VALUE::STR_VALUE) {
        X_REPORT("file '%s' line %d: invalid VALUE type specified as arg to show, string expected\n", FNAME, LINE);
        return 0;
    }
    const char *name = key.get_value()->get_str();
    VALUE v = PARSER::symbol_table.get_value(name);
    report("\"%s\" value is ", name);
    if (v.get_value_type() == VALUE::VOID_VALUE)
        report("<<INVALID>>");
    else
        report("%s", v.get_str());
    report("\n");
    return 1;
}

int EVAL::do_print() {
    if (level == 0) {
        X_REPORT("file '%s' line %d: evaluation stack underflow\n", FNAME, LINE);
        return 0;
    }
    // Taken before pop_value flattens the operand, so that a variable goes back on the stack as a
    // variable and can still be assigned to.
    TOKEN top = stk[level];
    TOKEN v;
    if (!pop_value(v))
        return 0;
    const VALUE *val = v.get_value();
    switch (val->get_value_type()) {
    case VALUE::INT_VALUE:
        report("%d\n", val->get_int());
        break;
    case VALUE::FLOAT_VALUE:
        report("%g\n", val->get_float());
        break;
    case VALUE::STR_VALUE:
        report("\"%s\"\n", val->get_str());
        break;
    default:
        X_REPORT("file '%s' line %d: invalid VALUE type\n", FNAME, LINE);
        return 0;
    }
    return push_value(top);
}

// ---- assignments

int EVAL::do_assign() {
    TOKEN r, l;
    if (!pop_value(r) || !pop_lvalue(l))
        return 0;
    *PARSER::get_variable(l.get_symb()) = *r.get_value();
    // The variable itself is the result, as in compound_assign. Its member table is untouched by
    // the new value.
    return push_value(l);
}

int EVAL::do_add_assign() { return compound_assign(&VALUE::op_add); }
int EVAL::do_sub_assign() { return compound_assign(&VALUE::op_sub); }
int EVAL::do_mult_assign() { return compound_assign(&VALUE::op_mult); }
int EVAL::do_div_assign() { return compound_assign(&VALUE::op_div); }
int EVAL::do_mod_assign() { return compound_assign(&VALUE::op_mod); }
int EVAL::do_and_assign() { return compound_assign(&VALUE::op_and); }
int EVAL::do_or_assign() { return compound_assign(&VALUE::op_or); }
int EVAL::do_xor_assign() { return compound_assign(&VALUE::op_xor); }
int EVAL::do_lshift_assign() { return compound_assign(&VALUE::op_lshift); }
int EVAL::do_rshift_assign() { return compound_assign(&VALUE::op_rshift); }

// ---- operators of two operands

int EVAL::do_lor() { return binary(&VALUE::op_lor); }
// Both sides have been evaluated by the time this runs, so a false left side does not stop an
// assignment on the right from taking effect.
int EVAL::do_land() { return binary(&VALUE::op_land); }
int EVAL::do_or() { return binary(&VALUE::op_or); }
int EVAL::do_xor() { return binary(&VALUE::op_xor); }
int EVAL::do_and() { return binary(&VALUE::op_and); }
int EVAL::do_eq() { return binary(&VALUE::op_eq); }
int EVAL::do_ne() { return binary(&VALUE::op_ne); }
int EVAL::do_gt() { return binary(&VALUE::op_gt); }
int EVAL::do_ge() { return binary(&VALUE::op_ge); }
int EVAL::do_lt() { return binary(&VALUE::op_lt); }
int EVAL::do_le() { return binary(&VALUE::op_le); }
int EVAL::do_lshift() { return binary(&VALUE::op_lshift); }
int EVAL::do_rshift() { return binary(&VALUE::op_rshift); }
int EVAL::do_add() { return binary(&VALUE::op_add); }
int EVAL::do_sub() { return binary(&VALUE::op_sub); }
int EVAL::do_mult() { return binary(&VALUE::op_mult); }
int EVAL::do_div() { return binary(&VALUE::op_div); }
int EVAL::do_mod() { return binary(&VALUE::op_mod); }

// ---- operators of one operand

int EVAL::do_neg() { return unary(&VALUE::op_neg); }
int EVAL::do_not() { return unary(&VALUE::op_not); }
int EVAL::do_lnot() { return unary(&VALUE::op_lnot); }

int EVAL::do_getenv() {
    TOKEN v;
    if (!pop_value(v))
        return 0;
    const char *name = v.get_value()->get_str();
    size_t n = strlen(name);
    const char *found = "";
    for (char **e = SYMBOL_TABLE::get_envp(); *e; ++e) {
        // The '=' test rejects longer names that share the prefix: PATH matches the first four
        // characters of PATHEXT=..., but the next one is 'E'. Letter case is ignored.
        if (strncasecmp(*e, name, n) == 0 && (*e)[n] == '=') {
            found = *e + n + 1;
            break;
        }
    }
    return push_value(TOKEN(found));
}

// An integer picks an argument by index; a string picks the first argument starting with it, in
// either letter case, and yields the rest. With -cfg= and the argument -cfg=a.ini the result is
// a.ini. No match gives an empty string.
int EVAL::do_getarg() {
    TOKEN v;
    if (!pop_value(v))
        return 0;
    const VALUE *val = v.get_value();
    if (val->get_value_type() != VALUE::INT_VALUE && val->get_value_type() != VALUE::STR_VALUE) {
        X_REPORT("file '%s' line %d: invalid VALUE type\n", FNAME, LINE);
        return 0;
    }
    int argc = SYMBOL_TABLE::get_argc();
    char **argv = SYMBOL_TABLE::get_argv();
    const char *found = "";
    if (val->get_value_type() == VALUE::INT_VALUE) {
        int i = val->get_int();
        if (i >= 0 && i < argc && argv[i])
            found = argv[i];
    } else {
        const char *prefix = val->get_str();
        size_t n = strlen(prefix);
        for (int i = 0; i < argc; ++i) {
            if (argv[i] && strncasecmp(argv[i], prefix, n) == 0) {
                found = argv[i] + n;
                break;
            }
        }
    }
    return push_value(TOKEN(found));
}

int EVAL::do_str() {
    TOKEN v;
    if (!pop_value(v))
        return 0;
    return push_value(TOKEN(v.get_value()->get_str()));
}

int EVAL::do_int() {
    TOKEN v;
    if (!pop_value(v))
        return 0;
    // The cast picks the long constructor; a bare int would convert equally well to long or double
    // and be ambiguous.
    return push_value(TOKEN((long)v.get_value()->get_int()));
}

int EVAL::do_float() {
    TOKEN v;
    if (!pop_value(v))
        return 0;
    return push_value(TOKEN(v.get_value()->get_float()));
}

// Pushes nothing, so a statement ending here leaves an empty stack and exec_rev_pol returns a void
// value.
int EVAL::do_void() {
    TOKEN v;
    return pop_value(v) ? 1 : 0;
}

// ---- member access

int EVAL::do_dot() {
    TOKEN r, l;
    // The right symbol serves for its name alone: the lexer resolved it without knowing which
    // variable stands left of the dot.
    if (!pop_lvalue(r) || !pop_lvalue(l))
        return 0;
    VARIABLE *var;
    // In a.b.c the second dot finds the member b on the stack and must use it directly. The first
    // dot looks its left name up at top level, because inside a '{' scope the lexer will have
    // turned that name into a member of the scope.
    if (PARSER::last_op_dot) {
        var = PARSER::get_variable(l.get_symb());
    } else {
        SYMBOL *s = PARSER::symbol_table.find(l.get_symb()->get_name());
        if (!s || s->get_symbol_type() != SYMBOL::VARIABLE_SYM) {
            X_REPORT("file '%s' line %d: lvalue expected on evaluation stack\n", FNAME, LINE);
            return 0;
        }
        var = PARSER::get_variable(s);
    }
    var->init_own_symbol_table();
    SYMBOL_TABLE *members = var->get_own_symbol_table();
    const char *name = r.get_symb()->get_name();
    SYMBOL *m = members->find(name);
    // Naming a member is enough to create it, with no value yet; the member table owns it.
    if (!m) {
        m = new VARIABLE(name);
        members->append(m);
    }
    return push_value(TOKEN(m));
}

// ---- a compiled statement

VALUE PARSER::exec_rev_pol(int n, TOKEN *list) {
    // rev_pol returns 0 after a syntax error, so that case ends here with a void value.
    if (n <= 0)
        return VALUE();
    EVAL eval;
    last_op_dot = false;
    for (int i = 0; i < n; ++i) {
        const TOKEN &t = list[i];
        if (t.is_operator()) {
            OPERATOR *op = get_operator(t.get_symb());
            int ok = (eval.*(op->get_handler()))();
            // Updated after the handler has run, since do_dot needs the state left by the operator
            // before it.
            last_op_dot = t == tok_dot;
            if (!ok)
                return VALUE();
            continue;
        }
        if (!eval.push_value(t))
            return VALUE();
        // Keeps the flag for the c in a b . c . because an operator follows it directly. In a b .
        // c d . + the c is followed by an operand, so a new path starts and the flag is cleared.
        if (i + 1 >= n || !list[i + 1].is_operator())
            last_op_dot = false;
    }
    if (eval.stack_level() == 0)
        return VALUE();
    TOKEN top;
    if (!eval.pop_value(top))
        return VALUE();
    return *top.get_value();
}
