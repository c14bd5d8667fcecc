// Script values: strings, arrays and structures shared by link count, the
// conversions and the arithmetic, comparison and logic tables.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

#include "script/qel.h"

namespace QEL {

// ---------------------------------------------------------------- script errors

int script_guard_depth = 0;

// Reports a script error and leaves by exception when a guard is active, otherwise by ending the
// program. Control must not come back to the caller: functions such as VALUE::get_int have no
// return value after QEL_FAIL, and others would go on to use a null body.
void script_fail_at(const char *function, int line, const char *file, const char *format, ...) {
    char buf[2048];
    va_list ap;
    va_start(ap, format);
    // Messages longer than 2047 characters are cut, and the buffer stays terminated.
    vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    // The finished text goes through "%s" because it may contain percent signs taken from script
    // data.
    x_report_error(function, line, file, "%s", buf);
    if (script_guard_depth > 0)
        throw SCRIPT_ERROR();
    xabort(1);
}

// Works like script_fail_at but throws SCRIPT_ABORT, so a handler can tell an abort from an
// ordinary script error.
void script_abort_at(const char *function, int line, const char *file, const char *format, ...) {
    char buf[2048];
    va_list ap;
    va_start(ap, format);
    vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    x_report_error(function, line, file, "%s", buf);
    if (script_guard_depth > 0)
        throw SCRIPT_ABORT();
    xabort(1);
}

// Called by copy_body when a value's type is not one of the three that own a body.
void fatal_copy_type() { X_FATAL("invalid value type\n"); }

// ---------------------------------------------------------------- text copies

char *strdup(const char *text) {
    // Null stays null, so an absent text remains distinct from an empty one. Otherwise the caller
    // owns the new[] block.
    if (!text)
        return nullptr;
    size_t n = std::strlen(text);
    char *p = new (std::nothrow) char[n + 1];
    if (!p)
        QEL_ABORT_AT_LINE("could not allocate %d bytes for string value\n", static_cast<int>(n + 1));
    std::memcpy(p, text, n + 1);
    return p;
}

// Copies at most n characters and stops earlier at a terminator, so text need not be terminated if
// it holds n characters. The result always is: "abcdef" with n = 3 gives "abc", and n of zero or
// less gives an empty string.
char *strndup(const char *text, int n) {
    if (!text)
        return nullptr;
    size_t len = 0;
    while (static_cast<int>(len) < n && text[len])
        ++len;
    char *p = new (std::nothrow) char[len + 1];
    if (!p)
        QEL_ABORT_AT_LINE("could not allocate %d bytes for string value\n", static_cast<int>(len + 1));
    std::memcpy(p, text, len);
    p[len] = 0;
    return p;
}

// ---------------------------------------------------------------- strings

namespace {

// Running out of memory for a script's value ends the running text (the
// end of the program outside any script).
XSTRING *new_xstring(const char *text, int len, int cap) {
    // A cap of 0 means an exact fit. Callers about to add more text pass a larger cap to avoid a
    // second allocation.
    if (cap < len + 1)
        cap = len + 1;
    // The text is allocated before the XSTRING, so a failure here leaves no half-built body
    // behind.
    char *t = new (std::nothrow) char[cap];
    if (!t)
        QEL_ABORT_AT_LINE("could not allocate %d bytes for string\n", cap);
    XSTRING *b = new XSTRING;
    b->text = t;
    // With len 0 the source is not read, so it may then be null.
    if (len)
        std::memcpy(b->text, text, len);
    b->text[len] = 0;
    b->len = len;
    b->cap = cap;
    // The new body already counts its first link. Whoever receives it stores the pointer directly;
    // passing it to operator=(XSTRING *) would add a second link.
    b->link_cnt = 1;
    return b;
}

// Reads a leading C integer (base detection); false when there is none.
bool leading_int(const char *s, long *out) {
    // Base 0 lets strtol choose: "0x1F" reads as 31, "010" as 8 and "12abc" as 12. When nothing is
    // consumed, end equals s and out is left untouched.
    char *end;
    errno = 0;
    long v = std::strtol(s, &end, 0);
    if (end == s)
        return false;
    *out = v;
    return true;
}

// The counterpart of leading_int for floats: trailing text is ignored, so "2.5mm" reads as 2.5,
// and out is set only on success.
bool leading_float(const char *s, double *out) {
    char *end;
    double v = std::strtod(s, &end);
    if (end == s)
        return false;
    *out = v;
    return true;
}

}   // namespace

STRING::STRING(const char *text) {
    if (text)
        body = new_xstring(text, static_cast<int>(std::strlen(text)), 0);
}

STRING::STRING(const char *text, int len) { body = new_xstring(text, len, 0); }

STRING &STRING::operator=(const char *text) {
    // The copy is made before reset, so text may point into the string being replaced.
    XSTRING *b = text ? new_xstring(text, static_cast<int>(std::strlen(text)), 0) : nullptr;
    reset();
    body = b;
    return *this;
}

STRING &STRING::operator=(const STRING &o) {
    // Taking the new link before dropping the old one keeps the body alive on self-assignment,
    // where the count would otherwise touch zero.
    if (o.body)
        ++o.body->link_cnt;
    reset();
    body = o.body;
    return *this;
}

STRING &STRING::operator=(STRING &&o) noexcept {
    // Without this test a self-move would drop the body and then take over an empty handle.
    if (this != &o) {
        reset();
        body = o.body;
        o.body = nullptr;
    }
    return *this;
}

STRING &STRING::operator=(XSTRING *b) {
    // The body is shared, not taken over: the caller's own link stays counted.
    if (b)
        ++b->link_cnt;
    reset();
    body = b;
    return *this;
}

void STRING::destroy_body(XSTRING *b) {
    // A nonzero count means another handle still points here, so deleting would leave it dangling.
    // The program stops instead.
    if (b->link_cnt != 0)
        X_FATAL("trying to delete XSTRING with link count not 0\n");
    delete[] b->text;
    delete b;
}

int STRING::get_int() const {
    long v;
    // A missing text and a text without a leading number both read as 0. Code that must tell these
    // from a real 0, such as compare, calls leading_int itself.
    if (!has_text() || !leading_int(body->text, &v))
        return 0;
    return static_cast<int32_t>(v);
}

double STRING::get_float() const {
    double v;
    if (!has_text() || !leading_float(body->text, &v))
        return 0.0;
    return v;
}

// Call this before changing the text in place. A body with a single link is kept; a shared one is
// copied at exact size, and the other holders keep the old text.
void STRING::ensure_unique() {
    if (body && body->link_cnt > 1) {
        XSTRING *b = body->text ? new_xstring(body->text, body->len, 0) : nullptr;
        reset();
        body = b;
    }
}

void STRING::append(const char *text, int n) {
    // Appending nothing to a string that has text is a no-op. A string without text goes on and
    // gets a body, turning it from absent into empty.
    if (n <= 0 && has_text())
        return;
    // Only a body with no other holder may grow in place; a shared one is replaced further down so
    // that other strings don't change.
    if (body && body->link_cnt == 1 && body->text) {
        if (body->len + n + 1 > body->cap) {
            // Doubling keeps repeated appends cheap. With len 10, n 5 and cap 11, the 16 bytes
            // needed exceed cap, so 32 are allocated. When doubling would pass INT_MAX, the exact
            // need is tried before failing.
            long want = (static_cast<long>(body->len) + n + 1) * 2;
            if (want > INT_MAX)
                want = static_cast<long>(body->len) + n + 1;
            if (want > INT_MAX)
                QEL_FAIL("could not allocate %ld bytes for string\n", want);
            char *p = new (std::nothrow) char[want];
            if (!p)
                QEL_ABORT_AT_LINE("could not allocate %d bytes for string\n", static_cast<int>(want));
            // The old terminator is not copied, since the new one is written after the appended
            // text.
            std::memcpy(p, body->text, body->len);
            delete[] body->text;
            body->text = p;
            body->cap = static_cast<int>(want);
        }
        std::memcpy(body->text + body->len, text, n);
        body->len += n;
        body->text[body->len] = 0;
        return;
    }
    int old = get_len();
    long total = static_cast<long>(old) + n;
    if (total + 1 > INT_MAX)
        QEL_FAIL("could not allocate %ld bytes for string\n", total + 1);
    // The capacity covers both parts, but new_xstring sets len for the old text alone, so len and
    // terminator are set again below.
    XSTRING *b = new_xstring(get_str(), old, static_cast<int>(total + 1));
    std::memcpy(b->text + old, text, n);
    b->len = static_cast<int>(total);
    b->text[total] = 0;
    // The old body is let go only after both parts have been copied, as get_str() points into it.
    reset();
    body = b;
}

int STRING::op_eq(const STRING &o) const {
    // Two strings without text are equal; one with and one without are not.
    if (!has_text() || !o.has_text())
        return !has_text() && !o.has_text();
    // The cheap length test comes first and rules out most differing strings before any text is
    // compared.
    return body->len == o.body->len && std::strcmp(body->text, o.body->text) == 0;
}
// Yields 0 whenever either side has no text, so it is not the plain inverse of op_eq. VALUE::op_ne
// negates op_eq_bool and does not come through here.
int STRING::op_ne(const STRING &o) const {
    if (!has_text() || !o.has_text())
        return 0;
    return std::strcmp(body->text, o.body->text) != 0;
}
int STRING::op_gt(const STRING &o) const {
    if (!has_text() || !o.has_text())
        return 0;
    // Order is that of strcmp, by character code and not by locale: "10" sorts before "9".
    return std::strcmp(body->text, o.body->text) > 0;
}
int STRING::op_lt(const STRING &o) const {
    if (!has_text() || !o.has_text())
        return 0;
    return std::strcmp(body->text, o.body->text) < 0;
}
int STRING::op_le(const STRING &o) const {
    // Two absent texts count as equal and so satisfy <=, while a single absent one satisfies no
    // ordering.
    if (!has_text() || !o.has_text())
        return !has_text() && !o.has_text();
    return std::strcmp(body->text, o.body->text) <= 0;
}
int STRING::op_ge(const STRING &o) const {
    if (!has_text() || !o.has_text())
        return !has_text() && !o.has_text();
    return std::strcmp(body->text, o.body->text) >= 0;
}

// ---------------------------------------------------------------- arrays

// Upper bound on the elements of one array, so that a script cannot ask
// for more memory than any drawing needs.
static const long MAX_ARRAY_ELEMENTS = 1L << 24;

ARRAY::ARRAY(int dimensions, const int *sizes) {
    // Eight is the fixed size of dims, and ARRAY::export_to and print_array keep index buffers of
    // the same size.
    if (dimensions > 8 || dimensions < 0)
        QEL_FAIL("too many dimensions\n");
    // Starting at 1 gives an array without dimensions exactly one element, which print_array
    // treats as a scalar.
    long n = 1;
    for (int i = 0; i < dimensions; ++i) {
        if (sizes[i] < 0)
            QEL_FAIL("invalid array dimension %d\n", sizes[i]);
        n *= sizes[i];
        // Checked after each factor, so the product is stopped before it can build up over several
        // dimensions: 4096 by 4096 is exactly the limit and passes, 4097 by 4096 fails.
        if (n > MAX_ARRAY_ELEMENTS)
            QEL_FAIL("array too large, at most %ld elements\n", MAX_ARRAY_ELEMENTS);
    }
    // At least one VALUE is allocated, so elements is a real pointer even when a dimension is 0
    // and element_cnt is 0.
    VALUE *elements = new (std::nothrow) VALUE[n > 0 ? n : 1];
    if (!elements)
        QEL_ABORT_AT_LINE("could not allocate %ld array elements\n", n);
    XARRAY *b = new XARRAY;
    b->link_cnt = 1;
    b->dim_cnt = dimensions;
    b->element_cnt = static_cast<int>(n);
    // Unused dimensions are zeroed, leaving no undefined entries in the body.
    for (int i = 0; i < 8; ++i)
        b->dims[i] = i < dimensions ? sizes[i] : 0;
    b->elements = elements;
    body = b;
}

ARRAY &ARRAY::operator=(const ARRAY &o) {
    // Counted up before reset for the same reason as in STRING: self-assignment must not free the
    // body.
    if (o.body)
        ++o.body->link_cnt;
    reset();
    body = o.body;
    return *this;
}

ARRAY &ARRAY::operator=(ARRAY &&o) noexcept {
    if (this != &o) {
        reset();
        body = o.body;
        o.body = nullptr;
    }
    return *this;
}

void ARRAY::destroy_body(XARRAY *b) {
    if (b->link_cnt != 0)
        X_FATAL("trying to delete XARRAY with link count not 0\n");
    delete[] b->elements;
    delete b;
}

void ARRAY::ensure_unique() {
    if (!body || body->link_cnt <= 1)
        return;
    // The copy is completed before this handle moves to it, so a failure on the way leaves the
    // array as it was. The final move drops this handle's link to the shared body.
    ARRAY copy(body->dim_cnt, body->dims);
    // store makes each element unique in turn, so arrays and structures nested in the elements are
    // separated too.
    for (int i = 0; i < body->element_cnt; ++i)
        copy.body->elements[i].store(body->elements[i]);
    *this = static_cast<ARRAY &&>(copy);
}

int ARRAY::get_dim_cnt() const {
    if (!body)
        QEL_FAIL("array not initialised\n");
    return body->dim_cnt;
}

int ARRAY::get_dim(int i) const {
    if (!body)
        QEL_FAIL("array not initialised\n");
    // The valid range is the array's own dimension count, not the eight slots of dims.
    if (i < 0 || i >= body->dim_cnt)
        QEL_FAIL("invalid dimension %d", i);
    return body->dims[i];
}

int ARRAY::get_element_cnt() const {
    if (!body)
        QEL_FAIL("array not initialised\n");
    return body->element_cnt;
}

VALUE *ARRAY::get_element(int count, const int *indices) const {
    if (!body)
        QEL_FAIL("array not initialised\n");
    // All indices must be given; there is no way to address a whole row.
    if (count != body->dim_cnt)
        QEL_FAIL("invalid number of indecies specified, required=%d, provided=%d\n", body->dim_cnt, count);
    long pos = 0;
    for (int i = 0; i < count; ++i) {
        if (indices[i] < 0 || indices[i] >= body->dims[i])
            QEL_FAIL("invalid index %d\n", indices[i]);
        // Row-major position, last index fastest: with dims 3,4 the indices 1,2 give 1, then 1 * 4
        // + 2 = 6.
        pos = pos * body->dims[i] + indices[i];
    }
    if (pos < 0 || pos >= body->element_cnt)
        QEL_FAIL("invalid array element calculated %ld\n", pos);
    // Points into the body, which other handles may share. Call ensure_unique first if a write
    // must stay private; the pointer is good only while that body lives.
    return &body->elements[pos];
}

VALUE *ARRAY::get_element(int i) const {
    if (!body)
        QEL_FAIL("array not initialised\n");
    // The one-index form is refused for other shapes rather than treated as a flat position.
    if (body->dim_cnt != 1)
        QEL_FAIL("invalid number of indecies provided (required=%d, provided=1)\n", body->dim_cnt);
    if (i < 0 || i >= body->element_cnt)
        QEL_FAIL("invalid array element calculated %d\n", i);
    return &body->elements[i];
}

VALUE *ARRAY::get_element(int i, int j) const {
    if (!body)
        QEL_FAIL("array not initialised\n");
    if (body->dim_cnt != 2)
        QEL_FAIL("invalid number of indecies provided (required=%d, provided=2)\n", body->dim_cnt);
    // Each index is checked on its own, because a too large j could still land on a valid element
    // of a later row.
    if (i < 0 || i >= body->dims[0])
        QEL_FAIL("invalid index1 %d\n", i);
    if (j < 0 || j >= body->dims[1])
        QEL_FAIL("invalid index2 %d\n", j);
    return &body->elements[static_cast<long>(i) * body->dims[1] + j];
}

void ARRAY::print_array() const {
    if (!body)
        QEL_FAIL("array not initialised\n");
    report("[");
    int nd = body->dim_cnt;
    // An array without dimensions counts as having one column, so the loops below print its single
    // element.
    int last = nd > 0 ? body->dims[nd - 1] : 1;
    // One row for every combination of the other dimensions' indices, so a
    // last dimension of size 0 still lists its empty rows.
    long rows = 1;
    for (int d = 0; d < nd - 1; ++d)
        rows = body->dims[d] > 0 && rows > LONG_MAX / body->dims[d] ? LONG_MAX : rows * body->dims[d];
    if (nd == 0)
        rows = body->element_cnt;   // a scalar array: one row of one element
    int idx[8] = {0};
    for (long r = 0; r < rows; ++r) {
        // The indices of every dimension but the last, from the row number.
        long rem = r;
        for (int d = nd - 2; d >= 0; --d) {
            // No division by zero can occur: if one of these dimensions were 0, rows would be 0
            // and the loop would not run.
            idx[d] = static_cast<int>(rem % body->dims[d]);
            rem /= body->dims[d];
        }
        report("[");
        for (int d = 0; d < nd - 1; ++d)
            report("%d, ", idx[d]);
        report("]\n");
        for (int c = 0; c < last; ++c) {
            // A row's elements lie side by side: with dims 2,3, row 1 and column 2 is element 5.
            const VALUE &v = body->elements[r * last + c];
            if (v.type == STRUCT_VALUE) {
                if (c != 0)
                    report("\n");
                report("<<struct>>\n");
                // Structures are opened one level deep. A member that is itself a structure or
                // array shows as the placeholder from get_str.
                for (int m = 0; m < v.stval.get_len(); ++m) {
                    VARIABLE *mv = v.stval.get_member(m);
                    report("%s=%s\n", mv->get_name(), mv->value.get_str());
                }
                report("\n");
            } else {
                report("%s ", v.get_str());
            }
        }
        report("\n");
    }
    report("]\n");
}

// ---------------------------------------------------------------- structures

STRUCTURE &STRUCTURE::operator=(const STRUCTURE &o) {
    // The same order as in the other handles: link first, then reset.
    if (o.body)
        ++o.body->link_cnt;
    reset();
    body = o.body;
    return *this;
}

STRUCTURE &STRUCTURE::operator=(STRUCTURE &&o) noexcept {
    if (this != &o) {
        reset();
        body = o.body;
        o.body = nullptr;
    }
    return *this;
}

void STRUCTURE::destroy_body(XSTRUCTURE *b) {
    if (b->link_cnt != 0)
        X_FATAL("trying to delete XSTRUCTURE with link count not 0\n");
    delete b;
}

void STRUCTURE::ensure_unique() {
    if (!body || body->link_cnt <= 1)
        return;
    // The new body is filled before the old link is dropped, since the members are read from the
    // old one.
    XSTRUCTURE *b = new XSTRUCTURE;
    b->link_cnt = 1;
    b->members = body->members;   // copies every member, each made unique
    reset();
    body = b;
}

VARIABLE *STRUCTURE::get_member(int i) const {
    if (!body)
        QEL_FAIL("structure not initialised\n");
    if (i < 0 || i >= body->members.get_len())
        QEL_FAIL("invalid index\n");
    // The cast relies on members holding VARIABLE objects only, which is what get_member(name)
    // appends.
    return static_cast<VARIABLE *>(body->members.symbols[i]);
}

// Pure lookup: a structure without a body, like an unknown name, yields null and creates nothing.
VARIABLE *STRUCTURE::get_existing_member(const char *name) const {
    if (!body)
        return nullptr;
    SYMBOL *s = body->members.find_name(name);
    return s ? static_cast<VARIABLE *>(s) : nullptr;
}

VARIABLE *STRUCTURE::get_existing_member(const SYMBOL *name) const {
    return name->name ? get_existing_member(name->name) : nullptr;
}

// Finds the member or creates it, giving the structure its body on first use. The member is added
// to the body without unsharing it, so it appears in every STRUCTURE linked to that body.
VARIABLE *STRUCTURE::get_member(const char *name) {
    VARIABLE *v = get_existing_member(name);
    if (v)
        return v;
    if (!body) {
        body = new XSTRUCTURE;
        body->link_cnt = 1;
    }
    v = new VARIABLE(name);
    body->members.append(v);
    return v;
}

VARIABLE *STRUCTURE::get_member(const SYMBOL *name) { return get_member(name->name ? name->name : ""); }

void STRUCTURE::dump() const {
    if (body)
        body->members.dump();
}

void STRUCTURE::save() const {
    if (body)
        body->members.save();
}

VALUE STRUCTURE::get_value(char **parts, int count) const {
    // A structure not yet filled yields an invalid value instead of failing.
    if (!body)
        return VALUE();
    return body->members.get_value(parts, count);
}

// ---------------------------------------------------------------- values

VALUE &VALUE::operator=(const VALUE &o) {
    if (this == &o)
        return *this;
    // Types up to FLOAT_VALUE own no body, so they are copied field by field with no link
    // counting. The order of the type constants matters here and in the release tests.
    if (o.type <= FLOAT_VALUE) {
        if (type > FLOAT_VALUE)
            release();
        type = o.type;
        ival = o.ival;
        // fval is not copied by name; it travels as part of bits.
        bits = o.bits;
        return *this;
    }
    // tmp takes its own link before the old body goes, because o may be an element inside that
    // body.
    VALUE tmp(o);
    *this = static_cast<VALUE &&>(tmp);
    return *this;
}

// The source is emptied before the old body goes, so a value moved out of
// the body it replaces (a = a[0]) is taken whole.
VALUE &VALUE::operator=(VALUE &&o) noexcept {
    if (this == &o)
        return *this;
    int t = o.type;
    int32_t i = o.ival;
    uint64_t w = o.bits;
    // The source gives up its handle as raw bits. The link count is unchanged, and marking the
    // source invalid keeps it from releasing the body a second time.
    o.type = INVALID_VALUE;
    o.bits = 0;
    if (type > FLOAT_VALUE)
        release();
    type = t;
    ival = i;
    bits = w;
    return *this;
}

VALUE &VALUE::operator=(double v) {
    if (type > FLOAT_VALUE)
        release();
    type = FLOAT_VALUE;
    fval = v;
    return *this;
}

VALUE &VALUE::operator=(const STRING &s) {
    // s may be this value's own handle or lie inside its body, so a link is held before release.
    STRING keep(s);
    release();
    type = STRING_VALUE;
    // release has set bits to 0, so sval is an empty handle here and the move has nothing old to
    // drop.
    sval = static_cast<STRING &&>(keep);
    return *this;
}

VALUE &VALUE::operator=(const ARRAY &a) {
    // As with strings, keep holds the body alive while the old content is released.
    ARRAY keep(a);
    release();
    type = ARRAY_VALUE;
    aval = static_cast<ARRAY &&>(keep);
    return *this;
}

VALUE &VALUE::operator=(const STRUCTURE &s) {
    STRUCTURE keep(s);
    release();
    type = STRUCT_VALUE;
    stval = static_cast<STRUCTURE &&>(keep);
    return *this;
}

// Makes this value's handle a new link to the body of o; this value holds
// no body.
void VALUE::copy_body(const VALUE &o) {
    switch (o.type) {
    case STRING_VALUE:
        // Placement new constructs the handle in storage that holds none yet; an assignment would
        // first reset whatever bits are there.
        new (&sval) STRING(o.sval);
        break;
    case ARRAY_VALUE:
        new (&aval) ARRAY(o.aval);
        break;
    case STRUCT_VALUE:
        new (&stval) STRUCTURE(o.stval);
        break;
    default:
        fatal_copy_type();
    }
}

void VALUE::release() {
    switch (type) {
    case STRING_VALUE:
        sval.reset();
        break;
    case ARRAY_VALUE:
        aval.reset();
        break;
    case STRUCT_VALUE:
        stval.reset();
        break;
    default:
        break;
    }
    // Clearing bits leaves every handle null. The assignments above and prepare_struct depend on
    // this when they set a new type next.
    bits = 0;
    type = INVALID_VALUE;
}

// Assigns by value instead of by link. tmp adds a link to v's body, so ensure_unique finds it
// shared and copies it, even when v was its only holder.
void VALUE::store(const VALUE &v) {
    VALUE tmp(v);
    tmp.ensure_unique();
    *this = static_cast<VALUE &&>(tmp);
}

// Takes the body over from v, so one with a single link is stored without copying; only a body
// shared with others is duplicated.
void VALUE::store(VALUE &&v) {
    VALUE tmp(static_cast<VALUE &&>(v));
    tmp.ensure_unique();
    *this = static_cast<VALUE &&>(tmp);
}

// Numbers and invalid values own nothing to share and are left alone.
void VALUE::ensure_unique() {
    switch (type) {
    case STRING_VALUE:
        sval.ensure_unique();
        break;
    case ARRAY_VALUE:
        aval.ensure_unique();
        break;
    case STRUCT_VALUE:
        stval.ensure_unique();
        break;
    default:
        break;
    }
}

int VALUE::get_int() const {
    switch (type) {
    case INT_VALUE:
        return ival;
    case FLOAT_VALUE: {
        // Truncation toward zero; out-of-range floats saturate.
        if (std::isnan(fval))
            return 0;
        // Saturating before the cast is needed because converting an out-of-range double to int is
        // undefined in C++. In range, -2.9 becomes -2.
        if (fval >= 2147483647.0)
            return INT_MAX;
        if (fval <= -2147483648.0)
            return INT_MIN;
        return static_cast<int>(fval);
    }
    case STRING_VALUE:
        return sval.get_int();
    default:
        // Arrays, structures and invalid values have no numeric reading and raise a script error
        // instead of giving 0.
        QEL_FAIL("invalid value type %d\n", type);
    }
}

double VALUE::get_float() const {
    switch (type) {
    case INT_VALUE:
        // An int32 fits a double exactly, so nothing is lost.
        return ival;
    case FLOAT_VALUE:
        return fval;
    case STRING_VALUE:
        return sval.get_float();
    default:
        QEL_FAIL("invalid value type %d\n", type);
    }
}

const char *VALUE::get_str() const {
    // Number texts rotate through four shared buffers, so up to four results can be used in one
    // call; the fifth conversion overwrites the first. A string's result points at its own text
    // instead and does not use up a buffer.
    static char bufs[4][32];
    static int next = 0;
    switch (type) {
    case INVALID_VALUE:
        return "<<invalid>>";
    case INT_VALUE: {
        char *b = bufs[next = (next + 1) & 3];
        snprintf(b, sizeof bufs[0], "%d", ival);
        return b;
    }
    case FLOAT_VALUE: {
        char *b = bufs[next = (next + 1) & 3];
        // %g keeps six significant digits: 1234567.0 becomes 1.23457e+06.
        snprintf(b, sizeof bufs[0], "%g", fval);
        return b;
    }
    case STRING_VALUE:
        return sval.get_str();
    case ARRAY_VALUE:
        return "<<array>>";
    case STRUCT_VALUE:
        return "<<struct>>";
    default:
        return "<<invalid>>";
    }
}

ARRAY &VALUE::get_array() {
    // Returns the handle itself with no new link, so changes made through it affect this value.
    if (type != ARRAY_VALUE)
        QEL_FAIL("invalid value type %d\n", type);
    return aval;
}
const ARRAY &VALUE::get_array() const {
    if (type != ARRAY_VALUE)
        QEL_FAIL("invalid value type %d\n", type);
    return aval;
}
STRUCTURE &VALUE::get_struct() {
    if (type != STRUCT_VALUE)
        QEL_FAIL("invalid value type %d\n", type);
    return stval;
}
const STRUCTURE &VALUE::get_struct() const {
    if (type != STRUCT_VALUE)
        QEL_FAIL("invalid value type %d\n", type);
    return stval;
}

// Readies a value for member access. An unset value becomes a structure with a null handle, whose
// body get_member(name) creates later; an existing structure keeps its members, and other types
// fail rather than being overwritten.
void VALUE::prepare_struct() {
    if (type == INVALID_VALUE) {
        release();
        type = STRUCT_VALUE;
        return;
    }
    if (type != STRUCT_VALUE)
        QEL_FAIL("invalid value type %d\n", type);
}

// ---------------------------------------------------------------- arithmetic

namespace {

// Selects the operation, so that the five operators share one set of type rules in arith.
enum ARITH { A_ADD, A_SUB, A_MULT, A_DIV, A_MOD };

// Reports and hands back an invalid value, so evaluation goes on, unlike the QEL_FAIL paths.
VALUE combination_error() {
    QEL_REPORT("invalid value type combination\n");
    return VALUE();
}

VALUE zero_divisor() {
    QEL_REPORT("division by zero\n");
    return VALUE();
}

VALUE int_arith(ARITH op, int32_t a, int32_t b) {
    // Unsigned arithmetic wraps where signed overflow would be undefined: 2147483647 + 1 gives
    // -2147483648.
    uint32_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
    switch (op) {
    case A_ADD:
        return VALUE(static_cast<int>(static_cast<int32_t>(ua + ub)));
    case A_SUB:
        return VALUE(static_cast<int>(static_cast<int32_t>(ua - ub)));
    case A_MULT:
        return VALUE(static_cast<int>(static_cast<int32_t>(ua * ub)));
    case A_DIV:
        if (b == 0)
            return zero_divisor();
        if (b == -1)   // INT_MIN / -1 wraps to INT_MIN
            return VALUE(static_cast<int>(static_cast<int32_t>(0u - ua)));
        return VALUE(static_cast<int>(a / b));
    case A_MOD:
        if (b == 0)
            return zero_divisor();
        // The remainder is 0 for every a, and answering directly avoids INT_MIN % -1, whose
        // quotient does not fit an int.
        if (b == -1)
            return VALUE(0);
        // The sign follows the dividend: -7 % 3 is -1.
        return VALUE(static_cast<int>(a % b));
    }
    return VALUE();
}

VALUE float_arith(ARITH op, double a, double b) {
    switch (op) {
    case A_ADD:
        return VALUE(a + b);
    case A_SUB:
        return VALUE(a - b);
    case A_MULT:
        return VALUE(a * b);
    case A_DIV:
        // No zero test here, unlike the integer case: by IEEE rules 1.0 / 0.0 is infinity, and
        // fmod by 0 is NaN.
        return VALUE(a / b);
    case A_MOD:
        return VALUE(std::fmod(a, b));
    }
    return VALUE();
}

// True for two operands of one type that has no arithmetic. arith raises an error for such a pair,
// while array + 1 is only reported and gives an invalid value.
bool same_compound(int a, int b) {
    return a == b && (a == INVALID_VALUE || a == ARRAY_VALUE || a == STRUCT_VALUE);
}

VALUE arith(ARITH op, const VALUE &l, const VALUE &r) {
    int lt = l.type, rt = r.type;
    if (lt == INT_VALUE && rt == INT_VALUE)
        return int_arith(op, l.ival, r.ival);
    bool lnum = lt == INT_VALUE || lt == FLOAT_VALUE;
    bool rnum = rt == INT_VALUE || rt == FLOAT_VALUE;
    // One float operand is enough to make the result a float; two integers were handled above, so
    // 7 / 2 stays 3.
    if (lnum && rnum)
        return float_arith(op, l.get_float(), r.get_float());
    if (lt == STRING_VALUE && rt == STRING_VALUE) {
        if (op == A_ADD)
            return l.concat(r);
        if (op == A_SUB)
            return l.extract(r);
        QEL_FAIL("invalid value type\n");
    }
    if ((lt == STRING_VALUE && rt == INT_VALUE) || (lt == INT_VALUE && rt == STRING_VALUE)) {
        // The integer partner decides how the text is read: "2.5" + 1 gives 3, because the reading
        // stops at the point, and "abc" + 1 gives 1.
        int32_t a = l.get_int(), b = r.get_int();
        if (op == A_MOD) {
            if (b == 0)
                return zero_divisor();
            // The remainder of a string and an integer comes back as a float value: "7" % 4 is
            // 3.0.
            return VALUE(std::fmod(static_cast<double>(a), static_cast<double>(b)));
        }
        return int_arith(op, a, b);
    }
    // With a float partner the text is read as a float, so "2.5" + 1.0 gives 3.5.
    if ((lt == STRING_VALUE && rt == FLOAT_VALUE) || (lt == FLOAT_VALUE && rt == STRING_VALUE))
        return float_arith(op, l.get_float(), r.get_float());
    if (same_compound(lt, rt))
        QEL_FAIL("invalid value type\n");
    return combination_error();
}

}   // namespace

VALUE VALUE::op_add(const VALUE &r) const { return arith(A_ADD, *this, r); }
VALUE VALUE::op_sub(const VALUE &r) const { return arith(A_SUB, *this, r); }
VALUE VALUE::op_mult(const VALUE &r) const { return arith(A_MULT, *this, r); }
VALUE VALUE::op_div(const VALUE &r) const { return arith(A_DIV, *this, r); }
VALUE VALUE::op_mod(const VALUE &r) const { return arith(A_MOD, *this, r); }

VALUE VALUE::concat(const VALUE &r) const {
    if (type != STRING_VALUE || r.type != STRING_VALUE)
        QEL_FAIL("invalid use, two strings expected\n");
    int a = sval.get_len(), b = r.sval.get_len();
    long total = static_cast<long>(a) + b;
    if (total + 1 > INT_MAX)
        QEL_FAIL("could not allocate %ld bytes for string\n", total + 1);
    STRING s;
    // Room for both texts is reserved at once: "ab" and "cde" need 6 bytes. The new body already
    // has its one link, so it is placed in s directly.
    s.body = new_xstring(sval.get_str(), a, static_cast<int>(total + 1));
    std::memcpy(s.body->text + a, r.sval.get_str(), b);
    s.body->len = static_cast<int>(total);
    s.body->text[total] = 0;
    return VALUE(static_cast<STRING &&>(s));
}

VALUE VALUE::extract(const VALUE &r) const {
    if (type != STRING_VALUE || r.type != STRING_VALUE)
        QEL_FAIL("invalid use, two strings expected\n");
    int a = sval.get_len(), b = r.sval.get_len();
    // Subtraction removes r only from the start: "abcdef" - "abc" is "def", while "abcdef" - "def"
    // stays whole. The length test keeps memcmp inside the left text.
    if (b <= a && std::memcmp(sval.get_str(), r.sval.get_str(), b) == 0)
        return VALUE(STRING(sval.get_str() + b, a - b));
    return VALUE(STRING(sval.get_str(), a));
}

// ---------------------------------------------------------------- comparison

namespace {

// Three relations suffice; the VALUE operators derive the others from them.
enum CMP { C_EQ, C_GT, C_LT };

bool cmp_num(CMP c, double a, double b) {
    switch (c) {
    case C_EQ:
        return a == b;
    case C_GT:
        return a > b;
    case C_LT:
        return a < b;
    }
    return false;
}

bool compare(CMP c, const VALUE &l, const VALUE &r) {
    int lt = l.type, rt = r.type;
    if (lt == rt) {
        switch (lt) {
        case INT_VALUE:
            return c == C_EQ ? l.ival == r.ival : c == C_GT ? l.ival > r.ival : l.ival < r.ival;
        case FLOAT_VALUE:
            return cmp_num(c, l.fval, r.fval);
        case STRING_VALUE:
            return c == C_EQ ? l.sval.op_eq(r.sval) : c == C_GT ? l.sval.op_gt(r.sval) : l.sval.op_lt(r.sval);
        // Two arrays, two structures or two invalid values cannot be compared, not even for
        // equality.
        default:
            QEL_FAIL("invalid value type\n");
        }
    }
    if ((lt == INT_VALUE && rt == FLOAT_VALUE) || (lt == FLOAT_VALUE && rt == INT_VALUE))
        return cmp_num(c, l.get_float(), r.get_float());
    if (lt == STRING_VALUE || rt == STRING_VALUE) {
        const VALUE &s = lt == STRING_VALUE ? l : r;
        const VALUE &n = lt == STRING_VALUE ? r : l;
        if (n.type == INT_VALUE || n.type == FLOAT_VALUE) {
            double sv;
            const char *text = s.sval.has_text() ? s.sval.get_str() : nullptr;
            // A text that is absent or has no leading number makes all three relations false, so
            // op_ne yields 1 for it.
            if (!text)
                return false;
            // The number's type decides how the text is read: "2.9" equals the integer 2 but not
            // the float 2.0.
            if (n.type == INT_VALUE) {
                long iv;
                if (!leading_int(text, &iv))
                    return false;
                sv = static_cast<int32_t>(iv);
            } else if (!leading_float(text, &sv)) {
                return false;
            }
            // The operands return to their written sides, since > and < depend on order: 5 > "3"
            // must compare 5 with 3.
            double a = lt == STRING_VALUE ? sv : n.get_float();
            double b = lt == STRING_VALUE ? n.get_float() : sv;
            return cmp_num(c, a, b);
        }
    }
    QEL_REPORT("invalid value type combination\n");
    return false;
}

}   // namespace

bool VALUE::op_eq_bool(const VALUE &r) const { return compare(C_EQ, *this, r); }
bool VALUE::op_gt_bool(const VALUE &r) const { return compare(C_GT, *this, r); }
bool VALUE::op_lt_bool(const VALUE &r) const { return compare(C_LT, *this, r); }
VALUE VALUE::op_eq(const VALUE &r) const { return VALUE(op_eq_bool(r) ? 1 : 0); }
VALUE VALUE::op_ne(const VALUE &r) const { return VALUE(op_eq_bool(r) ? 0 : 1); }
VALUE VALUE::op_gt(const VALUE &r) const { return VALUE(op_gt_bool(r) ? 1 : 0); }
VALUE VALUE::op_lt(const VALUE &r) const { return VALUE(op_lt_bool(r) ? 1 : 0); }
VALUE VALUE::op_ge(const VALUE &r) const {
    // Two strings need their own test because negating < would be wrong for absent texts: with one
    // side absent, both < and >= are 0.
    if (type == STRING_VALUE && r.type == STRING_VALUE)
        return VALUE(sval.op_ge(r.sval));
    return VALUE(op_lt_bool(r) ? 0 : 1);
}
VALUE VALUE::op_le(const VALUE &r) const {
    if (type == STRING_VALUE && r.type == STRING_VALUE)
        return VALUE(sval.op_le(r.sval));
    // For other types <= is derived as not >.
    return VALUE(op_gt_bool(r) ? 0 : 1);
}

// ---------------------------------------------------------------- integer operations

VALUE VALUE::op_and(const VALUE &r) const { return VALUE(get_int() & r.get_int()); }
// Operands pass through get_int, so floats are truncated and numeric texts accepted: 6.9 | 1 is 7.
// Arrays, structures and invalid values fail.
VALUE VALUE::op_or(const VALUE &r) const { return VALUE(get_int() | r.get_int()); }
VALUE VALUE::op_xor(const VALUE &r) const { return VALUE(get_int() ^ r.get_int()); }
VALUE VALUE::op_lshift(const VALUE &r) const {
    uint32_t a = static_cast<uint32_t>(get_int());
    // The count is taken modulo 32, since a shift by the full width is undefined: shifting by 33
    // acts like 1.
    return VALUE(static_cast<int>(static_cast<int32_t>(a << (r.get_int() & 31))));
}
VALUE VALUE::op_rshift(const VALUE &r) const {
    int32_t a = get_int();
    // Only the low five bits of the count are used. A negative a is inverted, shifted and inverted
    // back so that ones fill from the left: -8 >> 1 goes 7, 3, -4.
    int n = r.get_int() & 31;
    // Arithmetic shift, written so that it does not rely on the compiler.
    int32_t v = a >= 0 ? (a >> n) : static_cast<int32_t>(~(~static_cast<uint32_t>(a) >> n));
    return VALUE(static_cast<int>(v));
}
VALUE VALUE::op_land(const VALUE &r) const {
    // Both operands are converted before the test, so one of an unsuitable type fails even if the
    // other already settles the result.
    int a = get_int(), b = r.get_int();
    return VALUE((a && b) ? 1 : 0);
}
VALUE VALUE::op_lor(const VALUE &r) const {
    int a = get_int(), b = r.get_int();
    return VALUE((a || b) ? 1 : 0);
}
VALUE VALUE::op_not() const { return VALUE(~get_int()); }
VALUE VALUE::op_lnot() const { return VALUE(get_int() ? 0 : 1); }
// Negates the integer reading, so 2.5 gives -2. Subtracting from 0 in unsigned arithmetic lets
// INT_MIN wrap to itself.
VALUE VALUE::op_neg() const {
    return VALUE(static_cast<int>(static_cast<int32_t>(0u - static_cast<uint32_t>(get_int()))));
}

}   // namespace QEL
