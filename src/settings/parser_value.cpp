// Values of the settings language: conversions and operations by kind.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "settings/err_log.h"
#include "settings/parser.h"

// Implements a tagged value that holds nothing, an int, a double or a text it owns, together with
// the operators on it. The arithmetic and ordering operators hand both operands to arith or
// compare, which choose int, double or text rules from the two kinds; the bitwise, logical and
// shift operators go straight through get_int. Conversions to int from text or double saturate,
// while int arithmetic wraps. Numbers turned into text share one static buffer, so such a result
// has to be used or copied before the next conversion. Asking a valueless operand for a number or
// text is fatal.
typedef PARSER::VALUE VALUE;

namespace {

// Sixteen bytes hold the longest results: "-2147483648" takes 12 with its terminator and a "%g"
// text such as "-1.23457e+308" takes 14.
char scratch[16];   // shared by every number-to-text conversion

// Matters where long is wider than int: 3000000000 becomes 2147483647 instead of losing its high
// bits.
int clamp_to_int(long v) {
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return (int)v;
}

// A double truncated toward zero; out-of-range values saturate and NaN is 0.
int double_to_int(double d) {
    if (std::isnan(d))
        return 0;
    // Both limits are tested before the cast, because converting an out-of-range double to int is
    // undefined.
    if (d >= 2147483647.0)
        return INT_MAX;
    if (d <= -2147483648.0)
        return INT_MIN;
    return (int)d;
}

// A text read as a C integer literal (base prefixes, sign, leading blanks);
// `ok` tells whether it began with a number at all.
int text_to_int(const char *s, bool *ok) {
    char *end = nullptr;
    errno = 0;
    // Base 0 lets the prefix choose: "0x10" is 16, "010" is 8 and "12abc" is 12, as the rest is
    // ignored. Without any digits the result is 0 and end stays at s, which is how `ok` becomes
    // false.
    long v = strtol(s, &end, 0);
    if (ok)
        *ok = end != s;
    return clamp_to_int(v);
}

double text_to_float(const char *s, bool *ok) {
    char *end = nullptr;
    double v = strtod(s, &end);
    if (ok)
        *ok = end != s;
    return v;
}

// The sums run in uint32_t because signed overflow is undefined; INT_MAX + 1 comes out as INT_MIN.
int wrap_add(int a, int b) { return (int)((uint32_t)a + (uint32_t)b); }
int wrap_sub(int a, int b) { return (int)((uint32_t)a - (uint32_t)b); }
int wrap_mult(int a, int b) { return (int)((uint32_t)a * (uint32_t)b); }

void combination_warning() {
    X_REPORT("file '%s' line %d: invalid value type combination\n", PARSER::fname, PARSER::line_cnt);
}

[[noreturn]] void invalid_type() {
    PARSER_FATAL("invalid value type\n");
}

// Operands without a value: two are an error; one gives no value, with a
// warning (true).
bool lacks_value(int lt, int rt) {
    // Tested before the single case, since the condition below would also accept two valueless
    // operands and merely warn.
    if (lt == VALUE::VOID_VALUE && rt == VALUE::VOID_VALUE)
        invalid_type();
    if (lt == VALUE::VOID_VALUE || rt == VALUE::VOID_VALUE) {
        combination_warning();
        return true;
    }
    return false;
}

enum ARITH { ADD, SUB, MULT, DIV, MOD };

VALUE int_arith(ARITH op, int a, int b) {
    switch (op) {
    case ADD:
        return VALUE(wrap_add(a, b));
    case SUB:
        return VALUE(wrap_sub(a, b));
    case MULT:
        return VALUE(wrap_mult(a, b));
    case DIV:
    case MOD:
        // Only int operands get here; the error is reported and the result has no value. In
        // float_arith a zero divisor is not reported and follows floating-point rules, giving an
        // infinity or NaN.
        if (b == 0) {
            X_REPORT("file '%s' line %d: division by zero\n", PARSER::fname, PARSER::line_cnt);
            return VALUE();
        }
        // The wrapping negation makes INT_MIN / -1 equal INT_MIN, and any remainder by -1 is 0.
        if (b == -1)   // INT_MIN / -1 would trap
            return op == DIV ? VALUE(wrap_sub(0, a)) : VALUE(0);
        return op == DIV ? VALUE(a / b) : VALUE(a % b);
    }
    return VALUE();
}

VALUE float_arith(ARITH op, double a, double b) {
    switch (op) {
    case ADD:
        return VALUE(a + b);
    case SUB:
        return VALUE(a - b);
    case MULT:
        return VALUE(a * b);
    case DIV:
        return VALUE(a / b);
    case MOD:
        return VALUE(fmod(a, b));
    }
    return VALUE();
}

// The arithmetic family by the kinds of both operands.
VALUE arith(ARITH op, const VALUE &l, const VALUE &r) {
    int lt = l.get_value_type(), rt = r.get_value_type();
    if (lacks_value(lt, rt))
        return VALUE();
    // Two texts know only "+", which joins them, and "-", which strips a prefix; the other
    // operators are fatal.
    if (lt == VALUE::STR_VALUE && rt == VALUE::STR_VALUE) {
        if (op == ADD)
            return l.concat(r);
        if (op == SUB)
            return l.extract(r);
        invalid_type();
    }
    // One double is enough to make both operands doubles, even a text: "1.5" + 2.0 gives 3.5.
    if (lt == VALUE::FLOAT_VALUE || rt == VALUE::FLOAT_VALUE)
        return float_arith(op, l.get_float(), r.get_float());
    if (lt == VALUE::STR_VALUE || rt == VALUE::STR_VALUE) {
        // a text with an integer: the remainder is taken as doubles
        if (op == MOD)
            return VALUE(fmod(l.get_float(), r.get_float()));
        // The text is cut to an integer here, so "1.5" + 2 gives 3, whereas "1.5" % 2 above gives
        // 1.5.
        return int_arith(op, l.get_int(), r.get_int());
    }
    return int_arith(op, l.get_int(), r.get_int());
}

enum CMP { EQ, GT, LT };

// "==", ">" and "<"; the others are their negations.
VALUE compare(CMP op, const VALUE &l, const VALUE &r) {
    int lt = l.get_value_type(), rt = r.get_value_type();
    if (lacks_value(lt, rt))
        return VALUE();
    int c;   // <0, 0, >0
    if (lt == VALUE::STR_VALUE && rt == VALUE::STR_VALUE) {
        int d = strcmp(l.get_str(), r.get_str());
        // strcmp promises only a sign, and the switch below tests for exactly 1 and -1.
        c = (d > 0) - (d < 0);
    } else if (lt == VALUE::STR_VALUE || rt == VALUE::STR_VALUE) {
        const VALUE &text = lt == VALUE::STR_VALUE ? l : r;
        const VALUE &num = lt == VALUE::STR_VALUE ? r : l;
        bool ok = false;
        if (num.get_value_type() == VALUE::INT_VALUE) {
            // The number's kind decides how the text is read. Against an int, "1.5" is read as 1,
            // so "1.5" == 1 holds; against the double 1.0 it does not.
            long a = text_to_int(text.get_str(), &ok), b = num.get_int();
            // The text was put in a, so when it was the right operand the two are swapped back.
            // For 5 > "3", a = 3 and b = 5 become a = 5 and b = 3, and c is 1.
            if (lt != VALUE::STR_VALUE)
                std::swap(a, b);
            c = a < b ? -1 : a > b ? 1 : 0;
        } else {
            double a = text_to_float(text.get_str(), &ok), b = num.get_float();
            if (lt != VALUE::STR_VALUE)
                std::swap(a, b);
            c = a < b ? -1 : a > b ? 1 : a == b ? 0 : 2;
        }
        if (!ok)   // a text that is no number compares false
            return VALUE(0);
    } else if (lt == VALUE::INT_VALUE && rt == VALUE::INT_VALUE) {
        int a = l.get_int(), b = r.get_int();
        c = a < b ? -1 : a > b ? 1 : 0;
    } else {
        double a = l.get_float(), b = r.get_float();
        c = a < b ? -1 : a > b ? 1 : a == b ? 0 : 2;   // 2: unordered (NaN)
    }
    // An unordered c of 2 matches no case, so with a NaN all three comparisons give 0.
    switch (op) {
    case EQ:
        return VALUE(c == 0 ? 1 : 0);
    case GT:
        return VALUE(c == 1 ? 1 : 0);
    case LT:
        return VALUE(c == -1 ? 1 : 0);
    }
    return VALUE();
}

VALUE negation_of(const VALUE &v) {
    return VALUE(v.get_int() ? 0 : 1);
}

} // namespace

// Allocates with new[] because the destructor and the assignments free sval with delete[]. s must
// not be null.
char *VALUE::strdup(const char *s) {
    size_t n = strlen(s) + 1;
    char *p = new (std::nothrow) char[n];
    if (!p)
        X_FATAL("could not allocate %d bytes for string value\n", (int)n);
    memcpy(p, s, n);
    return p;
}

VALUE::VALUE() : type(VOID_VALUE), ival(0), fval(0), sval(nullptr) {}
// The text is duplicated, never shared, as each value deletes its own.
VALUE::VALUE(const VALUE &v) : type(v.type), ival(v.ival), fval(v.fval), sval(v.sval ? strdup(v.sval) : nullptr) {}
VALUE::VALUE(int v) : type(INT_VALUE), ival(v), fval(0), sval(nullptr) {}
// Keeps the low 32 bits rather than saturating: 4294967297 becomes 1.
VALUE::VALUE(long v) : type(INT_VALUE), ival((int)(uint32_t)v), fval(0), sval(nullptr) {}
VALUE::VALUE(double v) : type(FLOAT_VALUE), ival(0), fval(v), sval(nullptr) {}
VALUE::VALUE(const char *v) : type(STR_VALUE), ival(0), fval(0), sval(strdup(v)) {}

VALUE::~VALUE() {
    delete[] sval;
}

void VALUE::clear() {
    delete[] sval;
    sval = nullptr;
    type = VOID_VALUE;
    ival = 0;
    fval = 0;
}

VALUE &VALUE::operator=(const VALUE &v) {
    if (this == &v)
        return *this;
    char *copy = v.sval ? strdup(v.sval) : nullptr;
    delete[] sval;
    type = v.type;
    ival = v.ival;
    fval = v.fval;
    sval = copy;
    return *this;
}

VALUE &VALUE::operator=(int v) {
    clear();
    type = INT_VALUE;
    ival = v;
    return *this;
}

VALUE &VALUE::operator=(long v) {
    return *this = (int)(uint32_t)v;
}

VALUE &VALUE::operator=(double v) {
    clear();
    type = FLOAT_VALUE;
    fval = v;
    return *this;
}

VALUE &VALUE::operator=(const char *v) {
    // Copied before clear() frees the old text, since v may point into it, as in assigning a value
    // its own get_str().
    char *copy = strdup(v);
    clear();
    type = STR_VALUE;
    sval = copy;
    return *this;
}

// Doubles truncate toward zero and saturate: -2.9 gives -2 and 1e10 gives INT_MAX. A valueless
// object is fatal.
int VALUE::get_int() const {
    switch (type) {
    case INT_VALUE:
        return ival;
    case FLOAT_VALUE:
        return double_to_int(fval);
    case STR_VALUE:
        return text_to_int(sval, nullptr);
    }
    invalid_type();
}

double VALUE::get_float() const {
    switch (type) {
    case INT_VALUE:
        return ival;
    case FLOAT_VALUE:
        return fval;
    case STR_VALUE:
        return text_to_float(sval, nullptr);
    }
    invalid_type();
}

// For a text the pointer is the value's own and lasts until it is changed or destroyed; for a
// number it is the shared scratch buffer. "%g" keeps six significant digits, so 1234567.0 reads
// "1.23457e+06".
const char *VALUE::get_str() const {
    switch (type) {
    case STR_VALUE:
        return sval;
    case INT_VALUE:
        snprintf(scratch, sizeof scratch, "%d", ival);
        return scratch;
    case FLOAT_VALUE:
        snprintf(scratch, sizeof scratch, "%g", fval);
        return scratch;
    }
    invalid_type();
}

VALUE VALUE::op_add(const VALUE &r) const { return arith(ADD, *this, r); }
VALUE VALUE::op_sub(const VALUE &r) const { return arith(SUB, *this, r); }
VALUE VALUE::op_mult(const VALUE &r) const { return arith(MULT, *this, r); }
VALUE VALUE::op_div(const VALUE &r) const { return arith(DIV, *this, r); }
VALUE VALUE::op_mod(const VALUE &r) const { return arith(MOD, *this, r); }
VALUE VALUE::op_neg() const { return VALUE(wrap_sub(0, get_int())); }

VALUE VALUE::op_eq(const VALUE &r) const { return compare(EQ, *this, r); }
VALUE VALUE::op_gt(const VALUE &r) const { return compare(GT, *this, r); }
VALUE VALUE::op_lt(const VALUE &r) const { return compare(LT, *this, r); }
VALUE VALUE::op_ne(const VALUE &r) const { return negation_of(op_eq(r)); }
VALUE VALUE::op_ge(const VALUE &r) const { return negation_of(op_lt(r)); }
VALUE VALUE::op_le(const VALUE &r) const { return negation_of(op_gt(r)); }

VALUE VALUE::op_and(const VALUE &r) const { return VALUE(get_int() & r.get_int()); }
VALUE VALUE::op_or(const VALUE &r) const { return VALUE(get_int() | r.get_int()); }
VALUE VALUE::op_xor(const VALUE &r) const { return VALUE(get_int() ^ r.get_int()); }
VALUE VALUE::op_not() const { return VALUE(~get_int()); }
VALUE VALUE::op_land(const VALUE &r) const {
    // Both operands are converted before the test, so there is no short cut: a valueless right
    // operand is fatal even when the left is 0.
    int a = get_int(), b = r.get_int();
    return VALUE(a && b ? 1 : 0);
}
VALUE VALUE::op_lor(const VALUE &r) const {
    int a = get_int(), b = r.get_int();
    return VALUE(a || b ? 1 : 0);
}
VALUE VALUE::op_lnot() const { return VALUE(get_int() ? 0 : 1); }
VALUE VALUE::op_lshift(const VALUE &r) const {
    // The mask keeps the count within 0 to 31, where shifts are defined: a count of 33 shifts by 1
    // and -1 shifts by 31.
    int a = get_int(), n = r.get_int() & 31;
    return VALUE((int)((uint32_t)a << n));
}
VALUE VALUE::op_rshift(const VALUE &r) const {
    int a = get_int(), n = r.get_int() & 31;
    return VALUE(a >> n);
}

VALUE VALUE::concat(const VALUE &r) const {
    // arith calls this with two texts, so both pointers lead to the values' own storage and not to
    // scratch.
    const char *a = get_str();
    size_t la = strlen(a);
    const char *b = r.get_str();
    size_t lb = strlen(b);
    size_t n = la + lb + 1;
    char *p = new (std::nothrow) char[n];
    if (!p)
        X_FATAL("could not allocate %d bytes for string\n", (int)n);
    memcpy(p, a, la);
    // The extra byte is the terminator of b.
    memcpy(p + la, b, lb + 1);
    VALUE v;
    // The finished buffer is handed to v directly, which saves the second copy the text
    // constructor would make.
    v.type = STR_VALUE;
    v.sval = p;
    return v;
}

// Strips r from the front only: "foobar" - "foo" is "bar", but "foobar" - "bar" stays "foobar". An
// empty r matches and leaves the text whole.
VALUE VALUE::extract(const VALUE &r) const {
    const char *a = get_str();
    const char *b = r.get_str();
    size_t lb = strlen(b);
    if (strncmp(a, b, lb) == 0)
        return VALUE(a + lb);
    return VALUE(a);
}
