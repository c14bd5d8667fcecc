// The compiled machine: a statement's reverse-Polish tokens translated once,
// when the statement first runs, into a flat list of instructions.
//
// The meaning is that of the token machine (exec_rev_pol and the
// handlers); the translation only takes work out of the loop:
// * operands are classified once (a variable, an integer, another token);
// * branches and loops whose parts follow each other in the list become
//   jumps within one list, so a loop body is not looked up again on every
//   turn;
// * a part of an expression made only of integer operands and integer
//   operators (literals, variables, procedure arguments, elements of
//   one-dimensional arrays, existing structure members) is worked out on a
//   local integer stack; when an operand turns out not to be an integer,
//   or a divisor is 0 or -1, nothing has been changed yet and the general
//   instructions that follow it do the work instead;
// * a call of a procedure with its argument count known is made directly.
// The control flags keep their meaning: wherever an instruction may set
// one, the list goes on where the token machine would (the loop's exit,
// its step, its condition, or the end of the list).
#include <cstdlib>
#include <cstring>
#include <vector>

#include "script/document_text.h"
#include "script/eval_slots.h"
#include "script/qel.h"

namespace QEL {

using namespace slots;

int plain_machine = std::getenv("VELM_QEL_PLAIN") != nullptr;

namespace {

// Operations of the integer expressions.
enum IOP_KIND : uint8_t {
    I_CONST,    // k
    I_VAR,      // var
    I_ARGK,     // procedure argument k
    I_ELEM,     // var[top]
    I_MEMBER,   // var.name
    I_ADD,
    I_SUB,
    I_MULT,
    I_DIV,
    I_MOD,
    I_LT,
    I_LE,
    I_GT,
    I_GE,
    I_EQ,
    I_NE,
    I_AND,
    I_OR,
    I_XOR,
    I_LAND,
    I_LOR,
    I_NEG,
    I_NOT,
    I_LNOT
};

struct IOP {
    IOP_KIND kind;
    uint8_t chain;   // first operation of an expression a op b op c ...
    int32_t k;
    void *p;   // VARIABLE* (I_VAR, I_ELEM, I_MEMBER); SYMBOL* name in q
    SYMBOL *q;
};

enum OPC : uint8_t {
    C_PUSH_VAR,     // a symbol token of a variable or procedure
    C_PUSH_INT,     // a value token of an integer
    C_PUSH_TOK,     // any other token, copied
    C_OP,           // an operator by its handler
    C_VOID,
    C_ADD,
    C_SUB,
    C_MULT,
    C_LT,
    C_LE,
    C_GT,
    C_GE,
    C_EQ,
    C_NE,
    C_IPUSH,        // integer expression pushed; alt on failure
    C_ISET,         // var = iexpr <<void>>; alt on failure, jump on success
    C_IUPD,         // var op= iexpr [<<void>>]
    C_ESET,         // a[iexpr] = iexpr <<void>>
    C_EUPD,         // a[iexpr] op= iexpr <<void>>
    C_CALL_PROC,    // n proc <<exec_proc>>
    C_MARK,         // marks[a] = level
    C_ICOND,        // integer condition: false jumps to jump; alt on failure
    C_COND,         // the condition's value on the stack: false jumps to jump
    C_DISCARD,      // drop what an initial part or step left above marks[a]
    C_LOOP_ENTER,   // break and continue cleared
    C_STEP,         // document_text_step() at the top of a loop turn
    C_CONTINUE_0,   // continue cleared
    C_JUMP,
    C_LOOP_EXIT,    // break and continue cleared; a return goes on outwards
    C_END,          // the end of the list
    C_ARG,          // k @
    C_RETURN,       // return
    // One integer operator between an argument or a variable and a literal
    // (n0 the argument's k, p the variable, n1 the literal), pushed as by
    // C_IPUSH or tested as by C_ICOND: C_ONE + 4 * (operator - I_ADD) +
    // ONE_FORM, an instruction for each operator.
    C_ONE,
};

enum ONE_FORM : uint8_t { PUSH_ARG, PUSH_VAR, TEST_ARG, TEST_VAR };

// The operators of C_ONE, in the order of IOP_KIND from I_ADD, and what
// each works out of a and b.  (A division's literal is never 0 or -1.)
#define QEL_ONE_OPERATORS(X)                                                                                           \
    X(ADD, wrap_add(a, b))                                                                                             \
    X(SUB, wrap_sub(a, b))                                                                                             \
    X(MULT, wrap_mult(a, b))                                                                                           \
    X(DIV, a / b)                                                                                                      \
    X(MOD, a % b)                                                                                                      \
    X(LT, a < b)                                                                                                       \
    X(LE, a <= b)                                                                                                      \
    X(GT, a > b)                                                                                                       \
    X(GE, a >= b)                                                                                                      \
    X(EQ, a == b)                                                                                                      \
    X(NE, a != b)                                                                                                      \
    X(AND, a & b)                                                                                                      \
    X(OR, a | b)                                                                                                       \
    X(XOR, a ^ b)                                                                                                      \
    X(LAND, (a && b) ? 1 : 0)                                                                                          \
    X(LOR, (a || b) ? 1 : 0)

// Regions of a loop, for the flags.
enum REGION : uint8_t { R_NONE, R_INIT, R_COND, R_BODY, R_STEP };

struct LOOP {
    bool is_for;
    int top;    // the turn's start (C_STEP)
    int step;   // for: the step's start; while: the back jump (C_CONTINUE_0)
    int exit;   // C_LOOP_EXIT
};

struct INSN {
    OPC op;
    uint8_t sub;      // compound operator of C_IUPD / C_EUPD
    uint8_t region;   // region of the innermost loop
    int16_t loop;     // innermost loop of this instruction, -1 none
    int32_t a;        // integer operand, mark number, count
    int32_t alt;      // where the general form of a fused instruction starts
    int32_t jump;     // where a fused instruction goes on success / a branch target
    int32_t e0, e1;   // integer expressions: [e0, e0+len0) ...
    int32_t n0, n1;
    void *p;          // VARIABLE*, PROC*, TOKEN*, OPERATOR*
};

}   // namespace

// Marks of a run kept without alloca, and of a body a call record holds.
constexpr int CALL_MARKS = 8;

struct CODE {
    TOKEN *tokens;   // the statement's tokens when compiled
    int cnt;
    int marks;       // mark slots used
    // As a procedure's body: a call to it goes on in the caller's run (no
    // quick integer form to try first, and its marks fit a call record).
    bool runs_inline;
    std::vector<INSN> insns;
    std::vector<IOP> iops;
    std::vector<LOOP> loops;
};

namespace {

// A procedure call that goes on in the caller's run of exec_code: where the
// caller resumes and what it held.  The record of such a call is kept at
// the index of the procedure frame it opened (frames nest as runs do, so a
// run further in never takes the record of one further out); the marks of
// the called body live in its record.
struct CALL_RECORD {
    CODE *code;          // the caller's
    const INSN *ip;      // its call
    int *marks;          // the caller's marks
    int vbase;           // the caller's frame base
    int base;            // the level at the call (the last argument)
    CALL_RECORD *outer;  // the record of the caller's own such call, if any
    int marks_store[CALL_MARKS];
};
CALL_RECORD call_records[FRAME_SLOTS];

int opcode_of(const TOKEN &t) {
    return t.tok_type == SYMBOL_TOKEN && t.symb->kind == OPERATOR_SYMBOL ? static_cast<OPERATOR *>(t.symb)->opcode : 0;
}

bool is_op(const TOKEN &t, const TOKEN &op) {
    return t.tok_type == SYMBOL_TOKEN && t.symb == op.symb && t.symb->kind == OPERATOR_SYMBOL;
}

// An operator's entry in the tables below: its token, the language's own
// handler for it and the integer operation it stands for.
struct IOP_ENTRY {
    const TOKEN *tok;
    HANDLER h;
    IOP_KIND k;
};

// The operation of table's entry for the operator t stands for, when its
// handler is still the language's own; -1 otherwise.
template <size_t N> int iop_in(const TOKEN &t, const IOP_ENTRY (&table)[N]) {
    if (t.tok_type != SYMBOL_TOKEN || t.symb->kind != OPERATOR_SYMBOL)
        return -1;
    OPERATOR *o = static_cast<OPERATOR *>(t.symb);
    for (const IOP_ENTRY &e : table)
        if (o == e.tok->symb)
            return o->func == e.h ? e.k : -1;
    return -1;
}

// The integer operator a token stands for.
int iop_of(const TOKEN &t) {
    static const IOP_ENTRY table[] = {
        {&tok_add, &EVAL::do_add, I_ADD},   {&tok_sub, &EVAL::do_sub, I_SUB},    {&tok_mult, &EVAL::do_mult, I_MULT},
        {&tok_div, &EVAL::do_div, I_DIV},   {&tok_mod, &EVAL::do_mod, I_MOD},    {&tok_lt, &EVAL::do_lt, I_LT},
        {&tok_le, &EVAL::do_le, I_LE},      {&tok_gt, &EVAL::do_gt, I_GT},       {&tok_ge, &EVAL::do_ge, I_GE},
        {&tok_eq, &EVAL::do_eq, I_EQ},      {&tok_ne, &EVAL::do_ne, I_NE},       {&tok_and, &EVAL::do_and, I_AND},
        {&tok_or, &EVAL::do_or, I_OR},      {&tok_xor, &EVAL::do_xor, I_XOR},    {&tok_land, &EVAL::do_land, I_LAND},
        {&tok_lor, &EVAL::do_lor, I_LOR},   {&tok_neg, &EVAL::do_neg, I_NEG},    {&tok_not, &EVAL::do_not, I_NOT},
        {&tok_lnot, &EVAL::do_lnot, I_LNOT},
    };
    return iop_in(t, table);
}

// Compound assignments the fused updates do: the operator, as an IOP.
int update_of(const TOKEN &t) {
    static const IOP_ENTRY table[] = {
        {&tok_add_assign, &EVAL::do_add_assign, I_ADD}, {&tok_sub_assign, &EVAL::do_sub_assign, I_SUB},
        {&tok_mult_assign, &EVAL::do_mult_assign, I_MULT}, {&tok_div_assign, &EVAL::do_div_assign, I_DIV},
        {&tok_mod_assign, &EVAL::do_mod_assign, I_MOD},   {&tok_and_assign, &EVAL::do_and_assign, I_AND},
        {&tok_or_assign, &EVAL::do_or_assign, I_OR},      {&tok_xor_assign, &EVAL::do_xor_assign, I_XOR},
    };
    return iop_in(t, table);
}

bool is_plain_var(const TOKEN &t) { return t.tok_type == SYMBOL_TOKEN && t.symb->kind == VARIABLE_SYMBOL; }
bool is_int_const(const TOKEN &t, int32_t v) {
    return t.tok_type == VALUE_TOKEN && t.value.type == INT_VALUE && t.value.ival == v;
}
bool is_default_op(const TOKEN &t, const TOKEN &op, HANDLER h) {
    return is_op(t, op) && static_cast<OPERATOR *>(t.symb)->func == h;
}

bool is_icond(OPC op) { return op == C_ICOND || (op >= C_ONE && (op - C_ONE) % 4 >= TEST_ARG); }

class COMPILER {
  public:
    explicit COMPILER(CODE *c) : code(c) {}

    // Parses the longest integer expression that starts at t[i] and ends
    // at or before end: its length (the tokens it takes), 0 when the
    // tokens there do not form one.  It ends after an operator only: a
    // bare operand (a variable, an element, a member, an argument) may be
    // taken as an lvalue by what follows.  `whole_only`: a lone variable
    // or literal counts as well (the caller checks that it is the whole
    // operand).
    int int_expr(const TOKEN *t, int i, int end, std::vector<IOP> *out, bool whole_only) {
        int depth = 0;
        int best = 0;
        std::vector<IOP> ops;
        size_t best_ops = 0;
        int j = i;
        while (j < end) {
            const TOKEN &u = t[j];
            int k = iop_of(u);
            IOP op{};
            int take = 1;
            if (u.tok_type == VALUE_TOKEN && u.value.type == INT_VALUE) {
                // k @ : an argument
                if (j + 1 < end && is_default_op(t[j + 1], tok_arg, &EVAL::do_arg)) {
                    op = IOP{I_ARGK, 0, u.value.ival, nullptr, nullptr};
                    take = 2;
                    ++depth;
                    ops.push_back(op);
                    j += take;
                    continue;   // an lvalue: not an end
                }
                op = IOP{I_CONST, 0, u.value.ival, nullptr, nullptr};
                ++depth;
            } else if (is_plain_var(u)) {
                // a m . : an existing member
                if (j + 2 < end && t[j + 1].tok_type == SYMBOL_TOKEN && is_default_op(t[j + 2], tok_dot, &EVAL::do_dot)) {
                    op = IOP{I_MEMBER, 0, 0, u.symb, t[j + 1].symb};
                    ++depth;
                    ops.push_back(op);
                    j += 3;
                    continue;
                }
                // a index 1 <<array>> : an element; the index is an
                // expression of its own
                std::vector<IOP> idx;
                int n = 0;
                if (j + 1 < end)
                    n = int_expr(t, j + 1, end, &idx, true);
                if (n > 0 && j + 1 + n + 1 < end && is_int_const(t[j + 1 + n], 1) &&
                    is_default_op(t[j + 2 + n], tok_exec_array, &EVAL::do_exec_array)) {
                    // only when the index expression is whole: it must
                    // not be followed by more index operators
                    ops.insert(ops.end(), idx.begin(), idx.end());
                    ops.push_back(IOP{I_ELEM, 0, 0, u.symb, nullptr});
                    ++depth;
                    j += n + 3;
                    continue;
                }
                op = IOP{I_VAR, 0, 0, u.symb, nullptr};
                ++depth;
            } else if (k >= I_ADD && k <= I_LOR) {
                if (depth < 2)
                    break;
                op = IOP{static_cast<IOP_KIND>(k), 0, 0, nullptr, nullptr};
                --depth;
            } else if (k >= I_NEG) {
                if (depth < 1)
                    break;
                op = IOP{static_cast<IOP_KIND>(k), 0, 0, nullptr, nullptr};
            } else {
                break;
            }
            ops.push_back(op);
            j += take;
            // An end after an operator result only (never a bare operand:
            // what follows might take it as an lvalue).
            if (depth == 1 && (op.kind >= I_ADD)) {
                best = j - i;
                best_ops = ops.size();
            }
            if (whole_only && depth == 1 && op.kind < I_ADD && j == i + 1 && op.kind == I_CONST) {
                best = 1;
                best_ops = ops.size();
            }
            if (whole_only && depth == 1 && op.kind == I_VAR && j == i + 1) {
                best = 1;
                best_ops = ops.size();
            }
        }
        if (!best)
            return 0;
        out->assign(ops.begin(), ops.begin() + static_cast<long>(best_ops));
        return best;
    }

    // A whole operand expression (for an index, a condition, a right-hand
    // side): any integer expression that ends at `end` exactly, an
    // element, member or argument included.
    int operand_expr(const TOKEN *t, int i, int end, std::vector<IOP> *out) {
        std::vector<IOP> ops;
        int n = int_expr(t, i, end, &ops, true);
        if (n == end - i) {
            *out = ops;
            return n;
        }
        // a single element, member or argument
        if (simple_operand(t, i, end, &ops) == end - i) {
            *out = ops;
            return end - i;
        }
        return 0;
    }

    int simple_operand(const TOKEN *t, int i, int end, std::vector<IOP> *out) {
        out->clear();
        if (i + 2 == end && t[i].tok_type == VALUE_TOKEN && t[i].value.type == INT_VALUE &&
            is_default_op(t[i + 1], tok_arg, &EVAL::do_arg)) {
            out->push_back(IOP{I_ARGK, 0, t[i].value.ival, nullptr, nullptr});
            return 2;
        }
        if (i + 3 == end && is_plain_var(t[i]) && t[i + 1].tok_type == SYMBOL_TOKEN &&
            is_default_op(t[i + 2], tok_dot, &EVAL::do_dot)) {
            out->push_back(IOP{I_MEMBER, 0, 0, t[i].symb, t[i + 1].symb});
            return 3;
        }
        if (is_plain_var(t[i]) && end - i >= 4 && is_int_const(t[end - 2], 1) &&
            is_default_op(t[end - 1], tok_exec_array, &EVAL::do_exec_array)) {
            std::vector<IOP> idx;
            if (operand_expr(t, i + 1, end - 2, &idx)) {
                *out = idx;
                out->push_back(IOP{I_ELEM, 0, 0, t[i].symb, nullptr});
                return end - i;
            }
        }
        return 0;
    }

    int add_iops(const std::vector<IOP> &ops) {
        int at = static_cast<int>(code->iops.size());
        code->iops.insert(code->iops.end(), ops.begin(), ops.end());
        // A chain: an operand, then pairs of an operand and an operator.
        bool chain = ops.size() % 2 == 1 && ops[0].kind <= I_ARGK;
        for (size_t i = 1; chain && i + 1 < ops.size(); i += 2)
            chain = ops[i].kind <= I_ARGK && ops[i + 1].kind >= I_ADD && ops[i + 1].kind <= I_LOR;
        if (!ops.empty())
            code->iops[static_cast<size_t>(at)].chain = chain;
        // Each step of a chain is run by one case: its operator and the
        // kind of its operand, kept in the operator's k.
        for (size_t i = 1; chain && i + 1 < ops.size(); i += 2)
            code->iops[at + i + 1].k = ops[i + 1].kind * 3 + ops[i].kind;
        return at;
    }

    // The one-operator instruction of an integer expression, pushed or
    // tested, or -1 when it has another shape.
    int one_operation(const std::vector<IOP> &ops, bool test) {
        if (ops.size() != 3 || ops[1].kind != I_CONST || ops[2].kind < I_ADD || ops[2].kind > I_LOR)
            return -1;
        // (A division by 0 or -1 has its case of its own: the general way.)
        if ((ops[2].kind == I_DIV || ops[2].kind == I_MOD) && (ops[1].k == 0 || ops[1].k == -1))
            return -1;
        if (ops[0].kind != I_ARGK && ops[0].kind != I_VAR)
            return -1;
        return C_ONE + 4 * (ops[2].kind - I_ADD) + (test ? TEST_ARG : PUSH_ARG) + (ops[0].kind == I_VAR ? 1 : 0);
    }
    void set_operation(INSN &in, const std::vector<IOP> &ops) {
        in.n0 = ops[0].k;
        in.p = ops[0].p;
        in.n1 = ops[1].k;
    }

    INSN &emit(OPC op) {
        INSN i{};
        i.op = op;
        i.loop = static_cast<int16_t>(loop_now);
        i.region = region_now;
        code->insns.push_back(i);
        return code->insns.back();
    }
    int here() const { return static_cast<int>(code->insns.size()); }

    // The length of the statement shape "target rhs op <<void>>" (or
    // without the <<void>>, for steps) starting at t[i], fused; 0 when the
    // tokens there have another shape.
    int fused_statement(const TOKEN *t, int i, int end, bool need_void) {
        if (!is_plain_var(t[i]))
            return 0;
        // Where the statement ends: the first <<void>>, or the end.
        int stop = end;
        if (need_void) {
            stop = -1;
            for (int j = i + 1; j < end; ++j)
                if (is_default_op(t[j], tok_exec_void, &EVAL::do_exec_void)) {
                    stop = j;
                    break;
                }
            if (stop < 0)
                return 0;
        }
        // stop: the <<void>> (or end); the operator is just before it
        int opi = stop - 1;
        if (opi <= i + 1)
            return 0;
        bool assign = is_default_op(t[opi], tok_assign, &EVAL::do_assign);
        int upd = update_of(t[opi]);
        if (!assign && upd < 0)
            return 0;
        int taken = stop - i + (need_void ? 1 : 0);
        // var rhs op
        std::vector<IOP> rhs, idx;
        if (operand_expr(t, i + 1, opi, &rhs)) {
            if (!rhs.empty()) {
                int e = add_iops(rhs);
                INSN &in = emit(assign ? C_ISET : C_IUPD);
                in.p = t[i].symb;
                in.sub = static_cast<uint8_t>(upd < 0 ? 0 : upd);
                in.e0 = e;
                in.n0 = static_cast<int>(rhs.size());
                in.a = need_void;
                return taken;
            }
        }
        // a index 1 <<array>> rhs op
        for (int j = i + 2; j + 1 < opi; ++j) {
            if (!is_int_const(t[j], 1) || !is_default_op(t[j + 1], tok_exec_array, &EVAL::do_exec_array))
                continue;
            if (operand_expr(t, i + 1, j, &idx) && operand_expr(t, j + 2, opi, &rhs)) {
                int e0 = add_iops(idx), e1 = add_iops(rhs);
                INSN &in = emit(assign ? C_ESET : C_EUPD);
                in.p = t[i].symb;
                in.sub = static_cast<uint8_t>(upd < 0 ? 0 : upd);
                in.e0 = e0;
                in.n0 = static_cast<int>(idx.size());
                in.e1 = e1;
                in.n1 = static_cast<int>(rhs.size());
                in.a = need_void;
                return taken;
            }
            break;
        }
        return 0;
    }

    // Compiles the list t[0, n): operands, operators, statements.
    // `step_part`: an initial part or a step, whose fused assignment has
    // no closing <<void>>.
    void list(const TOKEN *t, int n, bool step_part) {
        int i = 0;
        while (i < n) {
            // Branches and loops whose parts follow each other.
            if (t[i].tok_type == STATEMENT_TOKEN && t[i].stmt && i + 2 < n && t[i + 1].tok_type == STATEMENT_TOKEN &&
                t[i + 1].stmt) {
                int oc = opcode_of(t[i + 2]);
                if (oc == OPCODE_IF && is_default_op(t[i + 2], tok_exec_if, &EVAL::do_exec_if)) {
                    branch(t[i + 1].stmt, t[i].stmt, nullptr);
                    i += 3;
                    continue;
                }
                if (oc == OPCODE_WHILE && is_default_op(t[i + 2], tok_exec_while, &EVAL::do_exec_while)) {
                    loop(nullptr, t[i + 1].stmt, nullptr, t[i].stmt);
                    i += 3;
                    continue;
                }
                if (i + 3 < n && t[i + 2].tok_type == STATEMENT_TOKEN && t[i + 2].stmt) {
                    if (opcode_of(t[i + 3]) == OPCODE_IFELSE &&
                        is_default_op(t[i + 3], tok_exec_ifelse, &EVAL::do_exec_ifelse)) {
                        branch(t[i + 2].stmt, t[i + 1].stmt, t[i].stmt);
                        i += 4;
                        continue;
                    }
                    if (i + 4 < n && t[i + 3].tok_type == STATEMENT_TOKEN && t[i + 3].stmt &&
                        is_default_op(t[i + 4], tok_exec_for, &EVAL::do_exec_for)) {
                        loop(t[i + 3].stmt, t[i + 2].stmt, t[i + 1].stmt, t[i].stmt);
                        i += 5;
                        continue;
                    }
                }
            }
            // Fused statements: an assignment whose operands are integers.
            if (depth_here == 0 || step_part) {
                int alt = here();
                int m = fused_statement(t, i, n, !step_part);
                if (m) {
                    int fused = alt;
                    code->insns[fused].alt = here();
                    emit_general(t, i, i + m);
                    code->insns[fused].jump = here();
                    i += m;
                    continue;
                }
            }
            // A procedure call with its count.
            if (t[i].tok_type == VALUE_TOKEN && t[i].value.type == INT_VALUE && t[i].value.ival >= 0 && i + 2 < n &&
                t[i + 1].tok_type == SYMBOL_TOKEN && t[i + 1].symb->kind == PROC_SYMBOL &&
                is_default_op(t[i + 2], tok_exec_proc, &EVAL::do_exec_proc)) {
                INSN &in = emit(C_CALL_PROC);
                in.a = t[i].value.ival;
                in.p = t[i + 1].symb;
                depth_here += 1 - in.a;
                i += 3;
                continue;
            }
            // An integer expression, pushed as one value.
            {
                std::vector<IOP> ops;
                int m = int_expr(t, i, n, &ops, false);
                if (m >= 2) {
                    int e = add_iops(ops);
                    int at = here();
                    int one = one_operation(ops, false);
                    INSN &in = emit(one < 0 ? C_IPUSH : static_cast<OPC>(one));
                    in.e0 = e;
                    in.n0 = static_cast<int>(ops.size());
                    if (one >= 0)
                        set_operation(in, ops);
                    code->insns[at].alt = here();
                    int d = depth_here;
                    emit_general(t, i, i + m);
                    depth_here = d + 1;
                    code->insns[at].jump = here();
                    i += m;
                    continue;
                }
            }
            // A procedure argument by a literal index (not the start of an
            // integer expression).
            if (t[i].tok_type == VALUE_TOKEN && t[i].value.type == INT_VALUE && !t[i].stmt && i + 1 < n &&
                is_default_op(t[i + 1], tok_arg, &EVAL::do_arg)) {
                INSN &in = emit(C_ARG);
                in.a = t[i].value.ival;
                in.p = t[i + 1].symb;
                depth_here = 1;
                i += 2;
                continue;
            }
            one(t[i]);
            ++i;
        }
    }

    // The tokens one by one.
    void emit_general(const TOKEN *t, int from, int to) {
        for (int i = from; i < to; ++i)
            one(t[i]);
    }

    void one(const TOKEN &u) {
        if (u.tok_type == SYMBOL_TOKEN && u.symb->kind == OPERATOR_SYMBOL) {
            OPERATOR *o = static_cast<OPERATOR *>(u.symb);
            OPC c = C_OP;
            switch (o->opcode) {
            case OPCODE_VOID:
                c = C_VOID;
                break;
            case OPCODE_ADD:
                c = C_ADD;
                break;
            case OPCODE_SUB:
                c = C_SUB;
                break;
            case OPCODE_MULT:
                c = C_MULT;
                break;
            case OPCODE_LT:
                c = C_LT;
                break;
            case OPCODE_LE:
                c = C_LE;
                break;
            case OPCODE_GT:
                c = C_GT;
                break;
            case OPCODE_GE:
                c = C_GE;
                break;
            case OPCODE_EQ:
                c = C_EQ;
                break;
            case OPCODE_NE:
                c = C_NE;
                break;
            case OPCODE_RETURN:
                if (o->func == &EVAL::do_return)
                    c = C_RETURN;
                break;
            default:
                break;
            }
            INSN &in = emit(c);
            in.p = o;
            if (c == C_VOID)
                depth_here = depth_here > 0 ? depth_here - 1 : 0;
            else
                depth_here = 1;   // somewhere inside an expression
            return;
        }
        if (u.tok_type == SYMBOL_TOKEN && (u.symb->kind == VARIABLE_SYMBOL || u.symb->kind == PROC_SYMBOL) &&
            u.value.type == INVALID_VALUE && !u.stmt) {
            INSN &in = emit(C_PUSH_VAR);
            in.p = u.symb;
        } else if (u.tok_type == VALUE_TOKEN && u.value.type == INT_VALUE && !u.stmt) {
            INSN &in = emit(C_PUSH_INT);
            in.a = u.value.ival;
        } else {
            INSN &in = emit(C_PUSH_TOK);
            in.p = const_cast<TOKEN *>(&u);
        }
        ++depth_here;
    }

    // A condition: the integer shortcut when it is one, then the general
    // form and the test of its value.  `head`: the condition of a loop,
    // whose turn begins with the document-text step.
    void condition(STATEMENT *cond, int mark, std::vector<int> *false_jumps, bool head) {
        std::vector<IOP> ops;
        int fused = -1;
        if (cond->cnt > 0 && operand_expr(cond->tokens, 0, cond->cnt, &ops) == cond->cnt) {
            fused = here();
            int one = one_operation(ops, true);
            INSN &in = emit(one < 0 ? C_ICOND : static_cast<OPC>(one));
            in.e0 = add_iops(ops);
            in.n0 = static_cast<int>(ops.size());
            if (one >= 0)
                set_operation(in, ops);
            in.a = mark;
            in.sub = head;
            false_jumps->push_back(fused);
            code->insns[fused].alt = here();
        } else if (head) {
            emit(C_STEP);
        }
        emit(C_MARK).a = mark;
        int d = depth_here;
        depth_here = 0;
        list(cond->tokens, cond->cnt, false);
        depth_here = d;
        int at = here();
        emit(C_COND).a = mark;
        false_jumps->push_back(at);
        if (fused >= 0)
            code->insns[fused].jump = here();   // true: past the general test
    }

    void branch(STATEMENT *cond, STATEMENT *then_part, STATEMENT *else_part) {
        int mark = marks++;
        std::vector<int> false_jumps;
        condition(cond, mark, &false_jumps, false);
        part(then_part);
        int skip = -1;
        if (else_part) {
            skip = here();
            emit(C_JUMP);
        }
        int false_target = here();
        for (int f : false_jumps) {
            if (is_icond(code->insns[f].op)) {
                code->insns[f].e1 = false_target;
            } else {
                code->insns[f].jump = false_target;
            }
        }
        if (else_part)
            part(else_part);
        if (skip >= 0)
            code->insns[skip].jump = here();
    }

    // A nested statement, compiled in place.
    void part(STATEMENT *s) {
        int d = depth_here;
        depth_here = 0;
        list(s->tokens, s->cnt, false);
        depth_here = d;
    }

    void loop(STATEMENT *init_part, STATEMENT *cond, STATEMENT *step, STATEMENT *body) {
        int id = static_cast<int>(code->loops.size());
        code->loops.push_back(LOOP{init_part != nullptr, 0, 0, 0});
        emit(C_LOOP_ENTER);
        int saved_loop = loop_now;
        uint8_t saved_region = region_now;
        loop_now = id;
        if (init_part) {
            region_now = R_INIT;
            discarded(init_part);
        }
        code->loops[id].top = here();
        region_now = R_COND;
        int mark = marks++;
        std::vector<int> false_jumps;
        condition(cond, mark, &false_jumps, true);
        // (The continue flag is clear here and after the body: a set flag
        // leaves the list at once, and the jump to the step clears it.)
        region_now = R_BODY;
        part(body);
        code->loops[id].step = here();
        if (step) {
            region_now = R_STEP;
            discarded(step);
        }
        emit(C_JUMP).jump = code->loops[id].top;
        loop_now = saved_loop;
        region_now = saved_region;
        code->loops[id].exit = here();
        for (int f : false_jumps) {
            if (is_icond(code->insns[f].op))
                code->insns[f].e1 = here();
            else
                code->insns[f].jump = here();
        }
        emit(C_LOOP_EXIT);
    }

    // An initial part or a step, whose value is discarded: a fused
    // assignment when it is one (it leaves nothing), else the general form
    // between a mark and the discard.
    void discarded(STATEMENT *s) {
        int at = here();
        int d = depth_here;
        depth_here = 0;
        int m = s->cnt > 0 ? fused_statement(s->tokens, 0, s->cnt, false) : 0;
        int mark = marks++;
        if (m == 0 || m != s->cnt) {
            code->insns.resize(static_cast<size_t>(at));
            emit(C_MARK).a = mark;
            part_step(s);
            emit(C_DISCARD).a = mark;
            depth_here = d;
            return;
        }
        code->insns[at].alt = here();
        emit(C_MARK).a = mark;
        part_step(s);
        emit(C_DISCARD).a = mark;
        code->insns[at].jump = here();
        depth_here = d;
    }

    // An initial part or a step: an expression whose value is discarded.
    void part_step(STATEMENT *s) {
        int d = depth_here;
        depth_here = 0;
        list(s->tokens, s->cnt, true);
        depth_here = d;
    }

    CODE *code;
    int marks = 0;
    int depth_here = 0;   // 0 where a statement begins
    int loop_now = -1;
    uint8_t region_now = R_NONE;
};

namespace {

// A body that pure_int_value is tried on: return of a short expression.
bool quick_int_shape(const TOKEN *k, int n) {
    return n >= 3 && n <= 18 && opcode_of(k[n - 1]) == OPCODE_VOID && opcode_of(k[n - 2]) == OPCODE_RETURN;
}

// An operator pure_int_value works out.
bool pure_int_operator(int op) {
    switch (op) {
    case OPCODE_DOT:
    case OPCODE_ARRAY:
    case OPCODE_ARG:
    case OPCODE_ADD:
    case OPCODE_SUB:
    case OPCODE_MULT:
    case OPCODE_DIV:
    case OPCODE_MOD:
    case OPCODE_LT:
    case OPCODE_LE:
    case OPCODE_GT:
    case OPCODE_GE:
    case OPCODE_EQ:
    case OPCODE_NE:
        return true;
    default:
        return false;
    }
}

// Such a body whose expression pure_int_value could ever take: integers,
// variables and those operators only (a call, an assignment, a string or a
// float it never takes, whatever the values).
bool may_be_quick(const TOKEN *k, int n) {
    if (!quick_int_shape(k, n))
        return false;
    for (int i = 0; i < n - 2; ++i) {
        const TOKEN &t = k[i];
        if (t.tok_type == VALUE_TOKEN) {
            if (t.value.type != INT_VALUE)
                return false;
        } else if (t.tok_type != SYMBOL_TOKEN) {
            return false;
        } else if (t.symb->kind == OPERATOR_SYMBOL) {
            if (!pure_int_operator(static_cast<OPERATOR *>(t.symb)->opcode))
                return false;
        } else if (t.symb->kind != VARIABLE_SYMBOL) {
            return false;
        }
    }
    return true;
}

}   // namespace

CODE *compile(STATEMENT *s) {
    CODE *c = new CODE;
    c->tokens = s->tokens;
    c->cnt = s->cnt;
    COMPILER k(c);
    k.list(s->tokens, s->cnt, false);
    c->marks = k.marks;
    c->runs_inline = !may_be_quick(s->tokens, s->cnt) && c->marks < CALL_MARKS;
    INSN end{};
    end.op = C_END;
    end.loop = -1;
    c->insns.push_back(end);
    // Jumps to jumps go straight to the end of the chain.
    auto final_target = [c](int t) {
        for (int guard = 0; guard < 64 && t < static_cast<int>(c->insns.size()) && c->insns[t].op == C_JUMP; ++guard)
            t = c->insns[t].jump;
        return t;
    };
    for (INSN &in : c->insns) {
        switch (in.op) {
        case C_JUMP:
        case C_IPUSH:
        case C_ISET:
        case C_IUPD:
        case C_ESET:
        case C_EUPD:
        case C_COND:
            in.jump = final_target(in.jump);
            break;
        case C_ICOND:
            in.jump = final_target(in.jump);
            in.e1 = final_target(in.e1);
            break;
        default:
            if (in.op >= C_ONE) {
                in.jump = final_target(in.jump);
                if (is_icond(in.op))
                    in.e1 = final_target(in.e1);
            }
            break;
        }
    }
    return c;
}

// Argument k of the running procedure as an integer; false when it is
// not one (or there is no such argument).
// (Frame 0, no procedure, is never written: its count of 0 refuses every
// k.  The unsigned compares refuse k < 0 and slots below 1 too.)
QEL_ALWAYS_INLINE inline bool arg_int(EVAL &m, int32_t k, int32_t *v) {
    const PROC_FRAME &f = m.proc_stk_frame_stk[m.proc_stk_frame_stk_ptr];
    unsigned below = static_cast<unsigned>(f.first) + static_cast<unsigned>(k) - 1u;   // the slot less 1
    if (static_cast<unsigned>(k) >= static_cast<unsigned>(f.argc) || below >= static_cast<unsigned>(m.level))
        return false;
    TOKEN &t = m.stack[below + 1];
    if (t.tok_type == VALUE_TOKEN) {   // the usual argument, a value
        if (t.value.type != INT_VALUE)
            return false;
        *v = t.value.ival;
        return true;
    }
    const VALUE *x = value_of(t);
    if (!x || x->type != INT_VALUE)
        return false;
    *v = x->ival;
    return true;
}

// A literal, a variable or an argument as an integer; false when it is
// not one.
QEL_ALWAYS_INLINE inline bool fetch(EVAL &m, const IOP &p, int32_t *v) {
    switch (p.kind) {
    case I_CONST:
        *v = p.k;
        return true;
    case I_VAR: {
        const VALUE &x = static_cast<VARIABLE *>(p.p)->value;
        *v = x.ival;
        return x.type == INT_VALUE;
    }
    case I_ARGK:
        return arg_int(m, p.k, v);
    default:
        return false;
    }
}

bool eval_int_any(EVAL &m, const IOP *p, int n, int32_t *result);

// Evaluates an integer expression; false (nothing changed) when an operand
// is not an integer or an operation has a case of its own.  A chain of
// operations goes straight, without the stack.
QEL_ALWAYS_INLINE inline bool eval_int(EVAL &m, const IOP *p, int n, int32_t *result) {
    if (p[0].chain) {
        int32_t a, b;
        if (!fetch(m, p[0], &a))
            return false;
        for (const IOP *s = p + 1, *e = p + n; s < e; s += 2) {
            const IOP &o = s[0];
            switch (s[1].k) {
#define QEL_STEP(OP, EXPR)                                                                                             \
    case OP * 3 + I_CONST:                                                                                             \
        b = o.k;                                                                                                       \
        EXPR;                                                                                                          \
        break;                                                                                                         \
    case OP * 3 + I_VAR: {                                                                                             \
        const VALUE &x = static_cast<VARIABLE *>(o.p)->value;                                                          \
        if (x.type != INT_VALUE)                                                                                       \
            return false;                                                                                              \
        b = x.ival;                                                                                                    \
        EXPR;                                                                                                          \
        break;                                                                                                         \
    }                                                                                                                  \
    case OP * 3 + I_ARGK:                                                                                              \
        if (!arg_int(m, o.k, &b))                                                                                      \
            return false;                                                                                              \
        EXPR;                                                                                                          \
        break;
                QEL_STEP(I_ADD, a = wrap_add(a, b))
                QEL_STEP(I_SUB, a = wrap_sub(a, b))
                QEL_STEP(I_MULT, a = wrap_mult(a, b))
                QEL_STEP(I_DIV, if (b == 0 || b == -1) return false; a = a / b)
                QEL_STEP(I_MOD, if (b == 0 || b == -1) return false; a = a % b)
                QEL_STEP(I_LT, a = a < b)
                QEL_STEP(I_LE, a = a <= b)
                QEL_STEP(I_GT, a = a > b)
                QEL_STEP(I_GE, a = a >= b)
                QEL_STEP(I_EQ, a = a == b)
                QEL_STEP(I_NE, a = a != b)
                QEL_STEP(I_AND, a = a & b)
                QEL_STEP(I_OR, a = a | b)
                QEL_STEP(I_XOR, a = a ^ b)
                QEL_STEP(I_LAND, a = (a && b) ? 1 : 0)
                QEL_STEP(I_LOR, a = (a || b) ? 1 : 0)
#undef QEL_STEP
            default:
                return false;
            }
        }
        *result = a;
        return true;
    }
    if (n == 2 && p[1].kind == I_ELEM) {   // a[i]
        int32_t i;
        const VALUE &v = static_cast<VARIABLE *>(p[1].p)->value;
        if (!fetch(m, p[0], &i) || v.type != ARRAY_VALUE || !v.aval.body || v.aval.body->dim_cnt != 1)
            return false;
        XARRAY *b = v.aval.body;
        if (i < 0 || i >= b->element_cnt || b->elements[i].type != INT_VALUE)
            return false;
        *result = b->elements[i].ival;
        return true;
    }
    return eval_int_any(m, p, n, result);
}

bool eval_int_any(EVAL &m, const IOP *p, int n, int32_t *result) {
    int32_t st[32];
    int sp = 0;
    for (const IOP *e = p + n; p < e; ++p) {
        switch (p->kind) {
        case I_CONST:
            if (sp == 32)
                return false;
            st[sp++] = p->k;
            break;
        case I_VAR: {
            const VALUE &v = static_cast<VARIABLE *>(p->p)->value;
            if (v.type != INT_VALUE || sp == 32)
                return false;
            st[sp++] = v.ival;
            break;
        }
        case I_ARGK:
            if (sp == 32 || !arg_int(m, p->k, &st[sp]))
                return false;
            ++sp;
            break;
        case I_ELEM: {
            const VALUE &v = static_cast<VARIABLE *>(p->p)->value;
            if (v.type != ARRAY_VALUE || !v.aval.body || v.aval.body->dim_cnt != 1)
                return false;
            XARRAY *b = v.aval.body;
            int32_t i = st[sp - 1];
            if (i < 0 || i >= b->element_cnt || b->elements[i].type != INT_VALUE)
                return false;
            st[sp - 1] = b->elements[i].ival;
            break;
        }
        case I_MEMBER: {
            VALUE &v = static_cast<VARIABLE *>(p->p)->value;
            if (v.type != STRUCT_VALUE || !v.stval.body || !p->q->name || sp == 32)
                return false;
            VARIABLE *mv = v.stval.get_existing_member(p->q->name);
            if (!mv || mv->value.type != INT_VALUE)
                return false;
            st[sp++] = mv->value.ival;
            break;
        }
        case I_NEG:
            st[sp - 1] = static_cast<int32_t>(0u - static_cast<uint32_t>(st[sp - 1]));
            break;
        case I_NOT:
            st[sp - 1] = ~st[sp - 1];
            break;
        case I_LNOT:
            st[sp - 1] = st[sp - 1] == 0;
            break;
        default: {
            int32_t a = st[sp - 2], b = st[sp - 1], r;
            switch (p->kind) {
            case I_ADD:
                r = wrap_add(a, b);
                break;
            case I_SUB:
                r = wrap_sub(a, b);
                break;
            case I_MULT:
                r = wrap_mult(a, b);
                break;
            case I_DIV:
                if (b == 0 || b == -1)
                    return false;
                r = a / b;
                break;
            case I_MOD:
                if (b == 0 || b == -1)
                    return false;
                r = a % b;
                break;
            case I_LT:
                r = a < b;
                break;
            case I_LE:
                r = a <= b;
                break;
            case I_GT:
                r = a > b;
                break;
            case I_GE:
                r = a >= b;
                break;
            case I_EQ:
                r = a == b;
                break;
            case I_NE:
                r = a != b;
                break;
            case I_AND:
                r = a & b;
                break;
            case I_OR:
                r = a | b;
                break;
            case I_XOR:
                r = a ^ b;
                break;
            case I_LAND:
                r = (a && b) ? 1 : 0;
                break;
            case I_LOR:
                r = (a || b) ? 1 : 0;
                break;
            default:
                return false;
            }
            st[sp - 2] = r;
            --sp;
            break;
        }
        }
    }
    if (sp != 1)
        return false;
    *result = st[0];
    return true;
}

// The compound operation of a fused update; false for its own cases.
QEL_ALWAYS_INLINE inline bool update(int kind, int32_t a, int32_t b, int32_t *r) {
    if (kind == I_ADD) {   // the common one, without the table
        *r = wrap_add(a, b);
        return true;
    }
    switch (kind) {
    case I_ADD:
        *r = wrap_add(a, b);
        return true;
    case I_SUB:
        *r = wrap_sub(a, b);
        return true;
    case I_MULT:
        *r = wrap_mult(a, b);
        return true;
    case I_DIV:
        if (b == 0 || b == -1)
            return false;
        *r = a / b;
        return true;
    case I_MOD:
        if (b == 0 || b == -1)
            return false;
        *r = a % b;
        return true;
    case I_AND:
        *r = a & b;
        return true;
    case I_OR:
        *r = a | b;
        return true;
    case I_XOR:
        *r = a ^ b;
        return true;
    default:
        return false;
    }
}

}   // namespace

namespace {

// The two ends of a run that every way into a body reports from one place.
[[noreturn]] __attribute__((noinline)) void frames_run_out() { QEL_ABORT_AT_LINE("proc stack overflow\n"); }
[[noreturn]] __attribute__((noinline)) void nested_too_deeply() { QEL_ABORT_AT_LINE("script nested too deeply\n"); }

}   // namespace

void STATEMENT::drop_code() {
    delete code;
    code = nullptr;
}

// The compiled machine's run of a statement: the same bounds, guard and
// clean-up as exec_rev_pol, around the compiled instructions.
QEL_ALWAYS_INLINE inline int EVAL::run_code(STATEMENT *, CODE *c) {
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
    if (run_depth >= MAX_RUN_DEPTH || run_stack_base - here > run_stack_budget)
        nested_too_deeply();
    ++run_depth;
    return guarded_run(outer, entry_level, entry_frame, [&] { return exec_code(c); });
}

// Opens a frame over the `argc` arguments on top of the stack and runs the
// procedure's body in it: 0 when the body failed, 1 when it ran, 2 when a
// body that only returns a short integer expression of its arguments was
// worked out at once into *quick (its frame already closed).  The caller
// closes the frame and cuts the stack back.
QEL_ALWAYS_INLINE inline int EVAL::enter_proc(PROC *p, int argc, int32_t *quick) {
    if (proc_stk_frame_stk_ptr + 1 >= FRAME_SLOTS)
        frames_run_out();
    int f = ++proc_stk_frame_stk_ptr;
    proc_stk_frame_stk[f] = PROC_FRAME{argc, level - argc + 1, level};
    return_flag = 0;
    DOCUMENT_TEXT_SCOPE document_text(false);
    if (p->document)
        document_text.hold("procedure", p->get_name(), p->document_name.c_str());
    STATEMENT *body = p->statement;
    document_text_step();
    if (!body)
        return 1;
    if (quick_int_shape(body->tokens, body->cnt) && pure_int_value(body->tokens, body->cnt - 2, quick)) {
        --proc_stk_frame_stk_ptr;
        return 2;
    }
    // The body's code, run at once when it is current.
    CODE *c = body->code;
    int ok = !plain_machine && c && c->tokens == body->tokens && c->cnt == body->cnt ? run_code(body, c) : run(body);
    return_flag = 0;
    return ok;
}

int EVAL::run(STATEMENT *s) {
    if (plain_machine)
        return exec_rev_pol(s->cnt, s->tokens);
    CODE *c = s->code;
    if (!c || c->tokens != s->tokens || c->cnt != s->cnt) {
        s->drop_code();
        c = s->code = compile(s);
    }
    return run_code(s, c);
}

// Runs a procedure on the arguments on top of the stack.  The stack is
// then cut back to below the arguments; a result the body left above its
// frame's base is handed back (none after a failure).
bool EVAL::call_proc(PROC *p, int argc, VALUE *result) {
    int base = level;
    int32_t quick;
    int ok = enter_proc(p, argc, &quick);
    if (ok == 2) {
        cut_to(base - argc);
        *result = VALUE(static_cast<int>(quick));
        return true;
    }
    bool has = false;
    if (ok && level > base) {
        TOKEN &top = stack[level];
        if (top.tok_type == VALUE_TOKEN && top.value.type <= FLOAT_VALUE && result->type <= FLOAT_VALUE) {
            result->type = top.value.type;
            result->ival = top.value.ival;
            result->fval = top.value.fval;
            has = true;
        } else if (top.tok_type == VALUE_TOKEN) {
            *result = static_cast<VALUE &&>(top.value);
            has = true;
        } else if (top.tok_type == SYMBOL_TOKEN && top.symb->kind == VARIABLE_SYMBOL) {
            *result = static_cast<VARIABLE *>(top.symb)->value;
            has = true;
        } else if (top.tok_type == SYMBOL_TOKEN && top.symb->kind == ELEMENT_SYMBOL) {
            *result = top.element_value();
            has = true;
        } else {
            TOKEN r = pop_value();
            if (!r.is_error()) {
                *result = static_cast<VALUE &&>(r.value);
                has = true;
            }
        }
    }
    // What the body left and the arguments go.
    int to = base - argc < 0 ? 0 : base - argc;
    while (level > to)
        clear_slot(stack[level--]);
    --proc_stk_frame_stk_ptr;
    return has;
}

// call_proc, its result pushed as a value token (an empty one when the
// procedure gave none).  A number comes back without a VALUE in between.
QEL_ALWAYS_INLINE inline int EVAL::push_call(PROC *p, int argc) {
    int base = level;
    int to = base - argc < 0 ? 0 : base - argc;
    int32_t quick;
    int ok = enter_proc(p, argc, &quick);
    return push_result(ok, base, to, quick);
}

// The end of a call entered at level `base` over the stack down to `to`,
// its body having ended with `ok` (as enter_proc's): the result pushed
// and the frame closed.
QEL_ALWAYS_INLINE inline int EVAL::push_result(int ok, int base, int to, int32_t quick) {
    int type = INVALID_VALUE;
    int32_t ival = 0;
    double fval = 0.0;
    if (ok == 2) {
        cut_to(to);
        type = INT_VALUE;
        ival = quick;
    } else {
        if (ok && level > base) {
            TOKEN &top = stack[level];
            if (!(top.tok_type == VALUE_TOKEN && top.value.type <= FLOAT_VALUE)) {
                // Any other result: the general way.
                VALUE r;
                if (top.tok_type == VALUE_TOKEN) {
                    r = static_cast<VALUE &&>(top.value);
                } else if (top.tok_type == SYMBOL_TOKEN && top.symb->kind == VARIABLE_SYMBOL) {
                    r = static_cast<VARIABLE *>(top.symb)->value;
                } else if (top.tok_type == SYMBOL_TOKEN && top.symb->kind == ELEMENT_SYMBOL) {
                    r = top.element_value();
                } else {
                    TOKEN t = pop_value();
                    if (!t.is_error())
                        r = static_cast<VALUE &&>(t.value);
                }
                while (level > to)
                    clear_slot(stack[level--]);
                --proc_stk_frame_stk_ptr;
                if (level >= STACK_SLOTS - 1)
                    return stack_full();
                put_value(stack[++level], static_cast<VALUE &&>(r));
                return 1;
            }
            type = top.value.type;
            ival = top.value.ival;
            fval = top.value.fval;
        }
        // (The level is kept locally: releasing a value runs no script.)
        int l = level;
        while (l > to)
            clear_slot(stack[l--]);
        level = l;
        --proc_stk_frame_stk_ptr;
    }
    if (level >= STACK_SLOTS - 1)
        return stack_full();
    TOKEN &d = stack[++level];
    d.tok_type = VALUE_TOKEN;
    d.symb = nullptr;
    d.value.type = type;
    d.value.ival = ival;
    d.value.fval = fval;
    return 1;
}

int EVAL::call_proc_push(PROC *p, int argc) { return push_call(p, argc); }

#define QEL_SYNC() (level = L)
#define QEL_LOAD() (L = level)
// document_text_step(), kept inline in the machine's loop.
#define QEL_TEXT_STEP()                                                                                                \
    do {                                                                                                               \
        if (--document_text_countdown <= 0)                                                                            \
            document_text_check();                                                                                     \
    } while (0)

// Runs compiled code; the caller (run_code) holds the guard and catches.
int EVAL::exec_code(CODE *c) {
    int few[CALL_MARKS];
    int *marks = c->marks < CALL_MARKS
                     ? few
                     : static_cast<int *>(__builtin_alloca(sizeof(int) * static_cast<size_t>(c->marks + 1)));
    const INSN *ins = c->insns.data();
    const IOP *iops = c->iops.data();
    const LOOP *loops = c->loops.data();
    int vbase = proc_stk_frame_stk_ptr ? proc_stk_frame_stk[proc_stk_frame_stk_ptr].base : 0;
    int L = level;
    const INSN *ip = ins;
    // The innermost call that goes on in this run (0: none, this run's own
    // code runs); the records of such calls are chained through `outer`.
    CALL_RECORD *record = nullptr;
    int body_ok = 0;            // how the body of the innermost such call ended
    bool body_raised = false;   // it raised a SCRIPT_ERROR
    int32_t one = 0;            // what a one-operator instruction pushes
    // Threaded dispatch: every instruction jumps to the next one's code.
    static void *const at[] = {
        &&L_C_PUSH_VAR,
        &&L_C_PUSH_INT,
        &&L_C_PUSH_TOK,
        &&L_C_OP,
        &&L_C_VOID,
        &&L_C_ADD,
        &&L_C_SUB,
        &&L_C_MULT,
        &&L_C_LT,
        &&L_C_LE,
        &&L_C_GT,
        &&L_C_GE,
        &&L_C_EQ,
        &&L_C_NE,
        &&L_C_IPUSH,
        &&L_C_ISET,
        &&L_C_IUPD,
        &&L_C_ESET,
        &&L_C_EUPD,
        &&L_C_CALL_PROC,
        &&L_C_MARK,
        &&L_C_ICOND,
        &&L_C_COND,
        &&L_C_DISCARD,
        &&L_C_LOOP_ENTER,
        &&L_C_STEP,
        &&L_C_CONTINUE_0,
        &&L_C_JUMP,
        &&L_C_LOOP_EXIT,
        &&L_C_END,
        &&L_C_ARG,
        &&L_C_RETURN,
#define QEL_ONE_AT(N, E) &&L_##N##_PUSH_ARG, &&L_##N##_PUSH_VAR, &&L_##N##_TEST_ARG, &&L_##N##_TEST_VAR,
        QEL_ONE_OPERATORS(QEL_ONE_AT)
#undef QEL_ONE_AT
    };
#define DISPATCH() goto *at[ip->op]
#define IN (*ip)
#define QEL_FAILED() goto failed
    for (;;) {
    try {
    if (body_raised) {
        // A body's error ends that body alone, as the run of its own would.
        body_raised = false;
        body_ok = 0;
        goto call_done;
    }
    DISPATCH();
    {
    L_C_PUSH_VAR: {
            if (L >= STACK_SLOTS - 1) {
                QEL_SYNC();
                stack_full();
                QEL_FAILED();
            }
            TOKEN &d = stack[++L];
            d.tok_type = SYMBOL_TOKEN;
            d.symb = static_cast<SYMBOL *>(IN.p);
            d.value.type = INVALID_VALUE;
            ++ip;
            DISPATCH();
        }
    L_C_PUSH_INT: {
            if (L >= STACK_SLOTS - 1) {
                QEL_SYNC();
                stack_full();
                QEL_FAILED();
            }
            TOKEN &d = stack[++L];
            d.tok_type = VALUE_TOKEN;
            d.symb = nullptr;
            d.value.type = INT_VALUE;
            d.value.ival = IN.a;
            ++ip;
            DISPATCH();
        }
    L_C_PUSH_TOK:
            if (L >= STACK_SLOTS - 1) {
                QEL_SYNC();
                stack_full();
                QEL_FAILED();
            }
            put(stack[++L], *static_cast<const TOKEN *>(IN.p));
            ++ip;
            DISPATCH();
    L_C_VOID:
            if (L > vbase)
                clear_slot(stack[L--]);
            ++ip;
            DISPATCH();
#define QEL_NUM_PAIR(expr, fexpr, fresult)                                                                             \
    if (L >= 2) {                                                                                                      \
        TOKEN &lt = stack[L - 1], &rt = stack[L];                                                                      \
        if (lt.tok_type == VALUE_TOKEN && rt.tok_type == VALUE_TOKEN && lt.value.type == INT_VALUE &&                  \
            rt.value.type == INT_VALUE) { /* two integers pushed */                                                    \
            int32_t a = lt.value.ival, b = rt.value.ival;                                                              \
            lt.symb = nullptr;                                                                                         \
            lt.value.ival = (expr);                                                                                    \
            clear_slot(rt);                                                                                            \
            --L;                                                                                                       \
            ++ip;                                                                                                      \
            DISPATCH();                                                                                                \
        }                                                                                                              \
        VALUE *lv = value_of(stack[L - 1]), *rv = value_of(stack[L]);                                                  \
        if (lv && rv) {                                                                                                \
            if (lv->type == INT_VALUE && rv->type == INT_VALUE) {                                                      \
                int32_t a = lv->ival, b = rv->ival;                                                                    \
                set_int_slot(stack[L - 1], (expr));                                                                    \
                clear_slot(stack[L]);                                                                                  \
                --L;                                                                                                   \
                ++ip;                                                                                                  \
                DISPATCH();                                                                                              \
            }                                                                                                          \
            if ((lv->type == FLOAT_VALUE || lv->type == INT_VALUE) &&                                                  \
                (rv->type == FLOAT_VALUE || rv->type == INT_VALUE)) {                                                  \
                double x = lv->type == FLOAT_VALUE ? lv->fval : lv->ival;                                              \
                double y = rv->type == FLOAT_VALUE ? rv->fval : rv->ival;                                              \
                fresult(stack[L - 1], (fexpr));                                                                        \
                clear_slot(stack[L]);                                                                                  \
                --L;                                                                                                   \
                ++ip;                                                                                                  \
                DISPATCH();                                                                                              \
            }                                                                                                          \
        }                                                                                                              \
    }                                                                                                                  \
    goto general;
    L_C_ADD:
            QEL_NUM_PAIR(wrap_add(a, b), x + y, set_float_slot)
    L_C_SUB:
            QEL_NUM_PAIR(wrap_sub(a, b), x - y, set_float_slot)
    L_C_MULT:
            QEL_NUM_PAIR(wrap_mult(a, b), x * y, set_float_slot)
    L_C_LT:
            QEL_NUM_PAIR(a < b, x < y, set_int_slot)
    L_C_LE:
            QEL_NUM_PAIR(a <= b, x <= y, set_int_slot)
    L_C_GT:
            QEL_NUM_PAIR(a > b, x > y, set_int_slot)
    L_C_GE:
            QEL_NUM_PAIR(a >= b, x >= y, set_int_slot)
    L_C_EQ:
            QEL_NUM_PAIR(a == b, x == y, set_int_slot)
    L_C_NE:
            QEL_NUM_PAIR(a != b, x != y, set_int_slot)
#undef QEL_NUM_PAIR
    L_C_OP:
        general: {
            HANDLER handler = static_cast<OPERATOR *>(IN.p)->func;
            QEL_SYNC();
            int ok = (this->*handler)();
            QEL_LOAD();
            if (abort_pending)
                throw SCRIPT_ABORT();
            if (!ok)
                QEL_FAILED();
            ++ip;
            if (return_flag | break_flag | continue_flag)
                goto flagged;
            DISPATCH();
        }
    L_C_IPUSH: {
            int32_t r;
            if (L < STACK_SLOTS - 1 && eval_int(*this, iops + IN.e0, IN.n0, &r)) {
                TOKEN &d = stack[++L];
                d.tok_type = VALUE_TOKEN;
                d.symb = nullptr;
                d.value.type = INT_VALUE;
                d.value.ival = r;
                ip = ins + IN.jump;
            } else {
                ip = ins + IN.alt;
            }
            DISPATCH();
        }
    // A fused assignment that succeeds goes on without the dispatch when an
    // integer condition follows (a loop's step before its test).
#define QEL_AFTER_FUSED()                                                                                              \
    ip = ins + IN.jump;                                                                                                \
    if (ip->op == C_ICOND)                                                                                             \
        goto L_C_ICOND;                                                                                                \
    DISPATCH();
    L_C_ISET: {
            int32_t r;
            if ((IN.a == 0 || L >= vbase) && L < STACK_SLOTS - 2 && eval_int(*this, iops + IN.e0, IN.n0, &r)) {
                static_cast<VARIABLE *>(IN.p)->value.set_int(r);
                QEL_AFTER_FUSED()
            }
            ip = ins + IN.alt;
            DISPATCH();
        }
    L_C_IUPD: {
            int32_t r, v;
            VALUE &x = static_cast<VARIABLE *>(IN.p)->value;
            if ((IN.a == 0 || L >= vbase) && L < STACK_SLOTS - 2 && x.type == INT_VALUE &&
                eval_int(*this, iops + IN.e0, IN.n0, &r) && update(IN.sub, x.ival, r, &v)) {
                x.ival = v;
                QEL_AFTER_FUSED()
            }
            ip = ins + IN.alt;
            DISPATCH();
        }
#undef QEL_AFTER_FUSED
    L_C_ESET:
    L_C_EUPD: {
            int32_t i, r;
            VALUE &av = static_cast<VARIABLE *>(IN.p)->value;
            if ((IN.a == 0 || L >= vbase) && L < STACK_SLOTS - 4 && av.type == ARRAY_VALUE && av.aval.body &&
                av.aval.body->dim_cnt == 1 && eval_int(*this, iops + IN.e0, IN.n0, &i) && i >= 0 &&
                i < av.aval.body->element_cnt && eval_int(*this, iops + IN.e1, IN.n1, &r)) {
                VALUE &ev = av.aval.body->elements[i];
                if (IN.op == C_ESET) {
                    ev.set_int(r);
                    ip = ins + IN.jump;
                    DISPATCH();
                }
                int32_t v;
                if (ev.type == INT_VALUE && update(IN.sub, ev.ival, r, &v)) {
                    ev.ival = v;
                    ip = ins + IN.jump;
                    DISPATCH();
                }
            }
            ip = ins + IN.alt;
            DISPATCH();
        }
    L_C_CALL_PROC: {
            PROC *p = static_cast<PROC *>(IN.p);
            int argc = IN.a;
            QEL_SYNC();
            if (L + 2 >= STACK_SLOTS - 1 || argc > L) {   // (the count is never negative)
                // The general way, with its reports.
                if (!push_value(TOKEN(argc)) || !push_value(TOKEN(static_cast<SYMBOL *>(p))))
                    QEL_FAILED();
                int ok = do_exec_proc();
                QEL_LOAD();
                if (abort_pending)
                    throw SCRIPT_ABORT();
                if (!ok)
                    QEL_FAILED();
            } else {
                STATEMENT *body = p->statement;
                CODE *bc = body ? body->code : nullptr;
                // (A body's code is current while it is there: whatever
                // changes a statement's tokens drops its code first.)
                if (bc && bc->runs_inline && !p->document) {
                    // The call goes on here: enter_proc's frame and step,
                    // run_code's depth bound, then the body's code.
                    if (proc_stk_frame_stk_ptr + 1 >= FRAME_SLOTS)
                        frames_run_out();
                    int f = ++proc_stk_frame_stk_ptr;
                    PROC_FRAME &fr = proc_stk_frame_stk[f];
                    fr.argc = argc;
                    fr.first = L - argc + 1;
                    fr.base = L;
                    // (return_flag is clear here: no instruction goes on to
                    // the next with a flag set, and every run starts clear.)
                    QEL_TEXT_STEP();
                    if (run_depth >= MAX_RUN_DEPTH)
                        nested_too_deeply();
                    ++run_depth;
                    CALL_RECORD &r = call_records[f];
                    r.outer = record;
                    record = &r;
                    r.code = c;
                    r.ip = ip;
                    r.marks = marks;
                    r.vbase = vbase;
                    r.base = L;
                    c = bc;
                    ins = ip = c->insns.data();
                    iops = c->iops.data();
                    loops = c->loops.data();
                    marks = r.marks_store;
                    vbase = L;
                    DISPATCH();
                }
                int ok = push_call(p, argc);
                QEL_LOAD();
                if (abort_pending)
                    throw SCRIPT_ABORT();
                if (!ok)
                    QEL_FAILED();
            }
            ++ip;
            if (return_flag | break_flag | continue_flag)
                goto flagged;
            DISPATCH();
        }
    L_C_MARK:
            marks[IN.a] = L;
            ++ip;
            DISPATCH();
    L_C_ICOND: {
            int32_t r;
            if (IN.sub) {
                QEL_SYNC();
                QEL_TEXT_STEP();
            }
            if (eval_int(*this, iops + IN.e0, IN.n0, &r))
                ip = ins + (r ? IN.jump : IN.e1);
            else
                ip = ins + IN.alt;
            DISPATCH();
        }
    L_C_COND: {
            int before = marks[IN.a];
            int truth = 0;
            if (L > before) {
                VALUE *v = value_of(stack[L]);
                if (v && v->type == INT_VALUE) {
                    truth = v->ival != 0;
                } else {
                    QEL_SYNC();
                    TOKEN t = pop_value();
                    if (t.is_error())
                        QEL_FAILED();
                    truth = t.get_int() != 0;
                    QEL_LOAD();
                }
                QEL_SYNC();
                cut_to(before);
                QEL_LOAD();
            }
            ip = truth ? ip + 1 : ins + IN.jump;
            DISPATCH();
        }
    L_C_DISCARD:
            if (L > marks[IN.a]) {
                QEL_SYNC();
                cut_to(marks[IN.a]);
                QEL_LOAD();
            }
            ++ip;
            DISPATCH();
    L_C_LOOP_ENTER:
            break_flag = continue_flag = 0;
            ++ip;
            DISPATCH();
    L_C_STEP:
            QEL_SYNC();
            QEL_TEXT_STEP();
            ++ip;
            DISPATCH();
    L_C_CONTINUE_0:
            continue_flag = 0;
            ++ip;
            DISPATCH();
    L_C_JUMP:
            ip = ins + IN.jump;
            DISPATCH();
    L_C_LOOP_EXIT:
            break_flag = continue_flag = 0;
            ++ip;
            if (return_flag)
                goto flagged;
            DISPATCH();
    L_C_ARG: {
        if (L < STACK_SLOTS - 1) {   // (as arg_int: frame 0 takes no k)
            const PROC_FRAME &f = proc_stk_frame_stk[proc_stk_frame_stk_ptr];
            unsigned below = static_cast<unsigned>(f.first) + static_cast<unsigned>(IN.a) - 1u;
            if (static_cast<unsigned>(IN.a) < static_cast<unsigned>(f.argc) && below < static_cast<unsigned>(L)) {
                put(stack[L + 1], stack[below + 1]);
                ++L;
                ++ip;
                DISPATCH();
            }
        }
        // The general way: the index pushed, then the handler.
        if (L >= STACK_SLOTS - 1) {
            QEL_SYNC();
            stack_full();
            QEL_FAILED();
        }
        TOKEN &d = stack[++L];
        d.tok_type = VALUE_TOKEN;
        d.symb = nullptr;
        d.value.type = INT_VALUE;
        d.value.ival = IN.a;
        goto general;
    }
    // The one-operator instructions: the operand, then the operator's own
    // code.
#define QEL_ONE_CODE(N, E)                                                                                             \
    L_##N##_PUSH_ARG: {                                                                                                \
        int32_t a, b = IN.n1;                                                                                          \
        if (L < STACK_SLOTS - 1 && arg_int(*this, IN.n0, &a)) {                                                        \
            one = (E);                                                                                                 \
            goto one_pushed;                                                                                           \
        }                                                                                                              \
        ip = ins + IN.alt;                                                                                             \
        DISPATCH();                                                                                                    \
    }                                                                                                                  \
    L_##N##_PUSH_VAR: {                                                                                                \
        const VALUE &x = static_cast<VARIABLE *>(IN.p)->value;                                                         \
        if (L < STACK_SLOTS - 1 && x.type == INT_VALUE) {                                                              \
            int32_t a = x.ival, b = IN.n1;                                                                             \
            one = (E);                                                                                                 \
            goto one_pushed;                                                                                           \
        }                                                                                                              \
        ip = ins + IN.alt;                                                                                             \
        DISPATCH();                                                                                                    \
    }                                                                                                                  \
    L_##N##_TEST_ARG: {                                                                                                \
        if (IN.sub) {                                                                                                  \
            QEL_SYNC();                                                                                                \
            QEL_TEXT_STEP();                                                                                           \
        }                                                                                                              \
        int32_t a, b = IN.n1;                                                                                          \
        if (arg_int(*this, IN.n0, &a)) {                                                                               \
            ip = ins + ((E) ? IN.jump : IN.e1);                                                                        \
            DISPATCH();                                                                                                \
        }                                                                                                              \
        ip = ins + IN.alt;                                                                                             \
        DISPATCH();                                                                                                    \
    }                                                                                                                  \
    L_##N##_TEST_VAR: {                                                                                                \
        if (IN.sub) {                                                                                                  \
            QEL_SYNC();                                                                                                \
            QEL_TEXT_STEP();                                                                                           \
        }                                                                                                              \
        const VALUE &x = static_cast<VARIABLE *>(IN.p)->value;                                                         \
        if (x.type == INT_VALUE) {                                                                                     \
            int32_t a = x.ival, b = IN.n1;                                                                             \
            ip = ins + ((E) ? IN.jump : IN.e1);                                                                        \
            DISPATCH();                                                                                                \
        }                                                                                                              \
        ip = ins + IN.alt;                                                                                             \
        DISPATCH();                                                                                                    \
    }
    QEL_ONE_OPERATORS(QEL_ONE_CODE)
#undef QEL_ONE_CODE
    one_pushed: {
        TOKEN &d = stack[++L];
        d.tok_type = VALUE_TOKEN;
        d.symb = nullptr;
        d.value.type = INT_VALUE;
        d.value.ival = one;
        ip = ins + IN.jump;
        DISPATCH();
    }
    L_C_RETURN:
        if (IN.loop < 0) {
            // The body's end.  (The end of a call that went on here would
            // clear the flag again at once.)
            if (record) {
                QEL_SYNC();
                body_ok = 1;
                goto call_done;
            }
            return_flag = 1;
            goto done;
        }
        return_flag = 1;
        ++ip;
        goto flagged;
    L_C_END:
        goto done;
    flagged: {
        // A flag was set by ip[-1]: go on where the token machine
        // would.
        const INSN &f = ip[-1];
        if (f.loop < 0)
            goto done;
        const LOOP &lo = loops[f.loop];
        if (f.region == R_BODY && !return_flag && !break_flag) {
            continue_flag = 0;   // a continue: on to the step
            ip = ins + lo.step;
        } else
            ip = ins + lo.exit;
        DISPATCH();
    }
    done:
        QEL_SYNC();
        if (!record)
            return 1;
        body_ok = 1;
        goto call_done;
    failed:
        if (!record)
            return 0;
        body_ok = 0;
    call_done: {
            // The body of a call that went on here has ended: back to the
            // caller, as run_code, enter_proc and push_call end a call.
            --run_depth;
            CALL_RECORD &r = *record;
            record = r.outer;
            c = r.code;
            ins = c->insns.data();
            iops = c->iops.data();
            loops = c->loops.data();
            marks = r.marks;
            vbase = r.vbase;
            ip = r.ip;
            return_flag = 0;
            int base = r.base, to = base - IN.a;
            if (body_ok && level == base + 1) {
                TOKEN &top = stack[base + 1];
                if (top.tok_type == VALUE_TOKEN && top.value.type <= FLOAT_VALUE && !top.stmt) {
                    // The usual end, a number and nothing else left: it
                    // goes in place of the arguments (push_result's steps,
                    // the number's own slot needing no release).
                    int type = top.value.type;
                    int32_t ival = top.value.ival;
                    uint64_t bits = top.value.bits;
                    for (int l = base; l > to; --l)
                        clear_slot(stack[l]);
                    --proc_stk_frame_stk_ptr;
                    TOKEN &d = stack[to + 1];
                    d.tok_type = VALUE_TOKEN;
                    d.symb = nullptr;
                    d.value.type = type;
                    d.value.ival = ival;
                    d.value.bits = bits;
                    level = L = to + 1;
                    // (No abort can be pending: a body that ran to its end
                    // looked for one after every built-in and every call.)
                    ++ip;
                    if (break_flag | continue_flag)
                        goto flagged;
                    DISPATCH();
                }
            }
            int ok = push_result(body_ok, base, to, 0);
            QEL_LOAD();
            if (abort_pending)
                throw SCRIPT_ABORT();
            if (!ok)
                QEL_FAILED();
            ++ip;
            if (break_flag | continue_flag)   // (return_flag was cleared above)
                goto flagged;
            DISPATCH();
        }
    }
    } catch (SCRIPT_ABORT &) {
        // It ends the whole text: the calls that went on here end with it.
        for (; record; record = record->outer)
            --run_depth;
        throw;
    } catch (SCRIPT_ERROR &) {
        if (!record)
            throw;
        body_raised = true;
    }
    }
#undef DISPATCH
#undef IN
#undef QEL_FAILED
}

#undef QEL_SYNC
#undef QEL_LOAD
#undef QEL_TEXT_STEP
#undef QEL_ONE_OPERATORS

}   // namespace QEL
