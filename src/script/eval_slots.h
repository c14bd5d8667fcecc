// Stack slots of the evaluation machine: the few operations on them that
// both the token machine (eval.cpp) and the compiled machine (code.cpp)
// run in their inner loops.
#ifndef VELM_SCRIPT_EVAL_SLOTS_H
#define VELM_SCRIPT_EVAL_SLOTS_H

#include "script/qel.h"

#define QEL_ALWAYS_INLINE __attribute__((always_inline))

namespace QEL {
namespace slots {

// A slot above the level holds no body and no statement link.
QEL_ALWAYS_INLINE inline void clear_slot(TOKEN &t) {
    if (t.value.type > FLOAT_VALUE)
        t.value.release();
    if (__builtin_expect(t.stmt != nullptr, 0)) {
        STATEMENT *s = t.stmt;
        t.stmt = nullptr;
        if (--s->link_cnt == 0)
            delete s;
    }
}

// Copies a token into a cleared slot.
QEL_ALWAYS_INLINE inline void put(TOKEN &dst, const TOKEN &src) {
    dst.tok_type = src.tok_type;
    dst.symb = src.symb;
    dst.value.type = src.value.type;
    dst.value.ival = src.value.ival;
    dst.value.bits = src.value.bits;
    if (__builtin_expect(src.value.type > FLOAT_VALUE, 0)) {
        switch (src.value.type) {
        case STRING_VALUE:
            if (src.value.sval.body)
                ++src.value.sval.body->link_cnt;
            break;
        case ARRAY_VALUE:
            if (src.value.aval.body)
                ++src.value.aval.body->link_cnt;
            break;
        case STRUCT_VALUE:
            if (src.value.stval.body)
                ++src.value.stval.body->link_cnt;
            break;
        default:
            fatal_copy_type();
        }
    }
    if ((dst.stmt = src.stmt))
        ++dst.stmt->link_cnt;
}

// Moves a value into a cleared slot as a value token.
QEL_ALWAYS_INLINE inline void put_value(TOKEN &dst, VALUE &&v) {
    dst.tok_type = VALUE_TOKEN;
    dst.symb = nullptr;
    dst.value = static_cast<VALUE &&>(v);
}

QEL_ALWAYS_INLINE inline VALUE *value_of(TOKEN &t) {
    if (t.tok_type == SYMBOL_TOKEN) {
        if (t.symb->kind == VARIABLE_SYMBOL)
            return &static_cast<VARIABLE *>(t.symb)->value;
        return t.symb->kind == ELEMENT_SYMBOL ? &t.element_value() : nullptr;
    }
    if (t.tok_type == VALUE_TOKEN)
        return &t.value;
    return nullptr;
}

// The value an assignment target stands for: a variable's or an
// element's; none for other entries.
QEL_ALWAYS_INLINE inline VALUE *lvalue_of(TOKEN &t) {
    if (t.tok_type != SYMBOL_TOKEN)
        return nullptr;
    if (t.symb->kind == VARIABLE_SYMBOL)
        return &static_cast<VARIABLE *>(t.symb)->value;
    return t.symb->kind == ELEMENT_SYMBOL ? &t.element_value() : nullptr;
}

// Makes a slot a value token holding an integer.
QEL_ALWAYS_INLINE inline void set_int_slot(TOKEN &d, int32_t v) {
    if (d.value.type > FLOAT_VALUE)
        d.value.release();
    d.tok_type = VALUE_TOKEN;
    d.symb = nullptr;
    d.value.type = INT_VALUE;
    d.value.ival = v;
}

QEL_ALWAYS_INLINE inline void set_float_slot(TOKEN &d, double v) {
    if (d.value.type > FLOAT_VALUE)
        d.value.release();
    d.tok_type = VALUE_TOKEN;
    d.symb = nullptr;
    d.value.type = FLOAT_VALUE;
    d.value.fval = v;
}

inline int32_t wrap_add(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t wrap_sub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t wrap_mult(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

}   // namespace slots

// Deepest nesting of token-list runs (procedure bodies, branches, loop
// bodies, exec strings).
constexpr int MAX_RUN_DEPTH = 6000;
// The C stack the running script may use below its outermost run
// (eval.cpp).
extern char *run_stack_base;
extern long run_stack_budget;
long stack_budget();

}   // namespace QEL

#endif
