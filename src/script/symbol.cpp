// Symbols, the symbol tables, tokens, statements and the global table with
// its fixed start order.
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "script/qel.h"

namespace QEL {

// Holds the names a script can refer to and the tokens and statements compiled code is built from.
// Scripts and built-ins hand a new symbol to convert_symbol_to_token, which files it in a table or
// merges it with the one already there, and compiled tokens then point at that shared symbol.
// Statements are arrays of such tokens, and nested statements are kept alive by a link count that
// the tokens maintain. init() must have run before the tok_ globals are used: it creates
// operators, built-ins and keywords in a fixed order, and the global look-ups by name call it
// themselves.
SYMBOL_TABLE symbol_table;
INTERNAL invalid_symbol("<<INVALID>>");

namespace {
// One shared object marks each token that stands for an array element. The array and the index
// travel in the token's own value (see element_of), so the symbol itself carries no state.
class ELEMENT : public SYMBOL {
  public:
    ELEMENT() { kind = ELEMENT_SYMBOL; }
    int get_symbol_type() const override { return ELEMENT_SYMBOL; }
    SYMBOL *get_derived() override { return this; }
};
ELEMENT the_element_symbol;
}   // namespace
SYMBOL &element_symbol = the_element_symbol;
// Starts at 1 because an edition of 0 in a VARIABLE means that its function was not found through
// library_find_func.
int global_dll_edition = 1;
EXTERN_FUNC (*library_find_func)(const char *name) = nullptr;

namespace {

// Symbols replaced in the global table and procedure bodies dropped by a
// redefinition: compiled code may still refer to them, so they are kept.
std::vector<SYMBOL *> &retired_symbols() {
    // Allocated on first use and never destroyed, so the list can be used at any point of static
    // construction or destruction.
    static std::vector<SYMBOL *> *v = new std::vector<SYMBOL *>;
    return *v;
}
std::vector<STATEMENT *> &retired_statements() {
    static std::vector<STATEMENT *> *v = new std::vector<STATEMENT *>;
    return *v;
}

typedef std::unordered_map<std::string, int> NAME_INDEX;
// Tables of up to 16 symbols are searched linearly; the 17th append builds the hash index.
const int INDEX_THRESHOLD = 16;

}   // namespace

// ---------------------------------------------------------------- symbols

SYMBOL::SYMBOL() : name(nullptr), kind(BASE_SYMBOL) {}

// The symbol owns a private copy of the name, so the caller's buffer may go away. A null name is
// kept as null, which differs from an empty one.
SYMBOL::SYMBOL(const char *n) : name(nullptr), kind(BASE_SYMBOL) {
    if (n) {
        size_t len = std::strlen(n) + 1;
        name = new (std::nothrow) char[len];
        if (!name)
            X_FATAL("could not alloacte %d bytes for symbol\n", static_cast<int>(len));
        std::memcpy(name, n, len);
    }
}

SYMBOL::SYMBOL(const SYMBOL &o) : SYMBOL(o.name) { kind = o.kind; }

SYMBOL::~SYMBOL() { delete[] name; }

// Only names are compared, not kinds, so a variable and a procedure of the same name are equal.
// Two unnamed symbols are equal, while an unnamed one never equals a named one.
bool SYMBOL::operator==(const SYMBOL &o) const {
    if (!name || !o.name)
        return !name && !o.name;
    return std::strcmp(name, o.name) == 0;
}

OPERATOR::OPERATOR(int p, const char *n, HANDLER h, int ops) : SYMBOL(n), priority(p), operands(ops), func(h) {
    kind = OPERATOR_SYMBOL;
}

// Builds an operator without a usable priority: the -1 makes get_priority end in X_FATAL.
OPERATOR::OPERATOR(const char *n) : SYMBOL(n), priority(-1), operands(0), func(&EVAL::do_trap) {
    kind = OPERATOR_SYMBOL;
}

int OPERATOR::get_priority() const {
    if (priority < 0)
        X_FATAL("invalid priority found for operator\n");
    return priority;
}

// ---------------------------------------------------------------- variables

VARIABLE::VARIABLE() : SYMBOL(), operands(-1), func(&EVAL::do_trap), cfunc(nullptr), edition(0) {
    kind = VARIABLE_SYMBOL;
}

// An operand count of -1 and the do_trap handler mark a variable with no function behind it;
// has_builtin_handler relies on do_trap being that marker.
VARIABLE::VARIABLE(const char *n) : SYMBOL(n), operands(-1), func(&EVAL::do_trap), cfunc(nullptr), edition(0) {
    kind = VARIABLE_SYMBOL;
}

// The edition stays 0 for a function given directly, so get_extern_func keeps it when
// global_dll_edition changes.
VARIABLE::VARIABLE(const char *n, EXTERN_FUNC f, int ops)
    : SYMBOL(n), operands(ops), func(&EVAL::do_trap), cfunc(f), edition(0) {
    kind = VARIABLE_SYMBOL;
}

VARIABLE::VARIABLE(const char *n, HANDLER h, int ops) : SYMBOL(n), operands(ops), func(h), cfunc(nullptr), edition(0) {
    kind = VARIABLE_SYMBOL;
}

VARIABLE::VARIABLE(const VARIABLE &o)
    : SYMBOL(o.name), value(o.value), operands(o.operands), func(o.func), cfunc(o.cfunc), edition(o.edition) {
    kind = VARIABLE_SYMBOL;
    // This constructor fills value directly instead of going through store, so the copy has to be
    // made independent of the original here.
    value.ensure_unique();
}

// The value is made unique before it is stored: storing first would let an
// array element receive the array that holds it (a[0] = a) and copy a cycle.
VARIABLE &VARIABLE::operator=(const VALUE &v) {
    value.store(v);
    return *this;
}

VARIABLE &VARIABLE::operator=(VALUE &&v) {
    value.store(static_cast<VALUE &&>(v));
    return *this;
}

// Takes over the value and the function binding, but keeps this variable's own name. The value
// goes through the VALUE assignment above and so follows the same storing rule.
VARIABLE &VARIABLE::operator=(const VARIABLE &o) {
    if (this == &o)
        return *this;
    *this = o.value;
    operands = o.operands;
    func = o.func;
    cfunc = o.cfunc;
    edition = o.edition;
    return *this;
}

bool VARIABLE::has_builtin_handler() const { return func != &EVAL::do_trap; }

// Resolves the function lazily and caches it with the edition it was found under. For example, a
// function found at edition 1 is dropped once global_dll_edition is 2 and looked up again. A
// failed look-up leaves cfunc null, so the next call tries again. Variables with a built-in
// handler are not looked up.
EXTERN_FUNC VARIABLE::get_extern_func() {
    if (edition != 0 && edition != global_dll_edition) {
        cfunc = nullptr;
        edition = 0;
    }
    if (!cfunc && !has_builtin_handler() && library_find_func && name) {
        cfunc = library_find_func(name);
        edition = global_dll_edition;
    }
    return cfunc;
}

void VARIABLE::invalidate_func() {
    cfunc = nullptr;
    edition = 0;
}

// Moves the external function of a newly registered variable onto the one already in the table, so
// tokens that point at the old object see the function. The value is left alone. A variable that
// already has a function cannot receive another, not even the same one.
void VARIABLE::import_param(VARIABLE *other) {
    if (!other->cfunc)
        return;
    if (has_builtin_handler() || cfunc)
        X_FATAL("trying to change external function address of previously defined '%s'\n", get_name());
    operands = other->operands;
    cfunc = other->cfunc;
    edition = other->edition;
}

PROC::~PROC() { delete statement; }

// Replacing a body takes two calls: null first, which retires the old statement, then the new one.
// Passing a new body while one is set is fatal, and the retired body is not deleted because it may
// still be referred to.
void PROC::set_statement(STATEMENT *s) {
    if (statement && s)
        X_FATAL("illegal attempt to assign statement to proc that already has statement\n");
    if (!s && statement) {
        X_REPORT("WARNING: proc '%s' redefined, memory not reclaimed\n", get_name());
        retired_statements().push_back(statement);
    }
    statement = s;
}

// ---------------------------------------------------------------- tables

SYMBOL_TABLE::SYMBOL_TABLE(const SYMBOL_TABLE &o) { *this = o; }

SYMBOL_TABLE::~SYMBOL_TABLE() { clear(); }

// The table owns its symbols, so tokens pointing at them are dangling afterwards. The argument and
// environment pointers are left as they are.
void SYMBOL_TABLE::clear() {
    for (int i = 0; i < count; ++i)
        delete symbols[i];
    delete[] symbols;
    symbols = nullptr;
    count = cap = 0;
    index_drop();
}

SYMBOL_TABLE &SYMBOL_TABLE::operator=(const SYMBOL_TABLE &o) {
    if (this == &o)
        return *this;
    // Copy first, so that a failure leaves this table as it was.
    SYMBOL **copy = new SYMBOL *[o.count > 0 ? o.count : 1];
    for (int i = 0; i < o.count; ++i) {
        // Only tables made up purely of variables can be copied, since the copy is built with the
        // VARIABLE copy constructor; another kind of symbol is fatal.
        if (o.symbols[i]->kind != VARIABLE_SYMBOL)
            X_FATAL("could not cast non-VARIABLE SYMBOL to VARIABLE\n");
        copy[i] = new VARIABLE(*static_cast<VARIABLE *>(o.symbols[i]));
    }
    clear();
    symbols = copy;
    count = cap = o.count;
    // These are pointer copies: both tables refer to the same argument and environment arrays.
    argc = o.argc;
    argv = o.argv;
    envp = o.envp;
    if (count > INDEX_THRESHOLD)
        for (int i = 0; i < count; ++i)
            index_add(symbols[i], i);
    return *this;
}

// Only the pointer array is replaced. The symbols stay at their addresses, so tokens that refer to
// them remain valid while the table grows.
void SYMBOL_TABLE::extend(int n) {
    long want = static_cast<long>(cap) + n;
    SYMBOL **p = new (std::nothrow) SYMBOL *[want];
    if (!p)
        X_FATAL("could not allocate %d bytes for symbol table\n", static_cast<int>(want * sizeof(SYMBOL *)));
    for (int i = 0; i < count; ++i)
        p[i] = symbols[i];
    delete[] symbols;
    symbols = p;
    cap = static_cast<int>(want);
}

SYMBOL *SYMBOL_TABLE::get(int i) const {
    if (i < 0 || i >= count)
        QEL_FAIL("invalid index\n");
    return symbols[i];
}

void SYMBOL_TABLE::index_drop() {
    delete static_cast<NAME_INDEX *>(index);
    index = nullptr;
}

// The first call creates the index and enters the symbols already present, leaving out pos because
// it is entered last. Unnamed symbols are not indexed. As emplace keeps an existing entry,
// appending a duplicate name leaves the earlier symbol the one that is found, just as the linear
// scan would.
void SYMBOL_TABLE::index_add(SYMBOL *s, int pos) {
    if (!s->name)
        return;
    if (!index) {
        NAME_INDEX *idx = new NAME_INDEX;
        index = idx;
        for (int i = 0; i < count; ++i)
            if (symbols[i]->name && i != pos)
                idx->emplace(symbols[i]->name, i);
    }
    static_cast<NAME_INDEX *>(index)->emplace(s->name, pos);
}

// Once an index exists it is the only source of the answer, so code that changes symbols must keep
// it in step. It stores positions, which stay valid because symbols are replaced in place and not
// removed one by one.
SYMBOL *SYMBOL_TABLE::find_name(const char *n) const {
    if (!n)
        return nullptr;
    if (index) {
        NAME_INDEX *idx = static_cast<NAME_INDEX *>(index);
        auto it = idx->find(n);
        return it == idx->end() ? nullptr : symbols[it->second];
    }
    for (int i = 0; i < count; ++i)
        if (symbols[i]->name && std::strcmp(symbols[i]->name, n) == 0)
            return symbols[i];
    return nullptr;
}

SYMBOL *SYMBOL_TABLE::find(const SYMBOL *key) const {
    // Unnamed symbols are missing from the index, so the first one is found by a scan.
    if (!key->name) {
        for (int i = 0; i < count; ++i)
            if (!symbols[i]->name)
                return symbols[i];
        return nullptr;
    }
    return find_name(key->name);
}

// The table takes ownership and does not check for duplicates; convert_symbol_to_token looks the
// name up first.
void SYMBOL_TABLE::append(SYMBOL *s) {
    if (count == cap)
        extend(32);
    symbols[count] = s;
    // With 16 symbols present, count + 1 is 17 and the index is built here. From then on each
    // append has to enter its symbol, or find_name would miss it.
    if (index || count + 1 > INDEX_THRESHOLD)
        index_add(s, count);
    ++count;
}

// Swaps the first symbol with the same name for the replacement in the same slot. The old object
// is retired rather than deleted, so tokens already compiled keep using it while later look-ups
// find the new one.
void SYMBOL_TABLE::override(SYMBOL *replaced, SYMBOL *replacement) {
    for (int i = 0; i < count; ++i) {
        if (*symbols[i] == *replaced) {
            retired_symbols().push_back(symbols[i]);
            symbols[i] = replacement;
            if (index) {
                NAME_INDEX *idx = static_cast<NAME_INDEX *>(index);
                // The old name is erased first: if the replacement is named differently, the old
                // entry would otherwise lead to it.
                if (replaced->name)
                    idx->erase(replaced->name);
                if (replacement->name)
                    idx->emplace(replacement->name, i);
            }
            return;
        }
    }
    X_FATAL("could not find original symbol to override\n");
}

// A null argv means that the arguments were never set, so a count of 0 is still a valid answer
// when argv is present.
int SYMBOL_TABLE::get_argc() const {
    if (!argv)
        QEL_FAIL("argv not set\n");
    return argc;
}

char **SYMBOL_TABLE::get_argv() const {
    if (!argv)
        QEL_FAIL("argv not set\n");
    return argv;
}

char **SYMBOL_TABLE::get_envp() const {
    if (!envp)
        QEL_FAIL("envp not set\n");
    return envp;
}

// The array is stored by pointer, so the caller must keep it alive as long as the table may be
// asked for it.
void SYMBOL_TABLE::set_arg(int c, char **v) {
    argc = c;
    argv = v;
}

void SYMBOL_TABLE::set_envp(char **e) { envp = e; }

// ---------------------------------------------------------------- listings

namespace {

int dump_nesting = 0;
int save_nesting = 0;

// Counts the listings in progress for the lifetime of the object. The destructor restores the
// level even when a SCRIPT_ERROR leaves the listing early, so the next listing starts at the right
// depth.
struct NESTING {
    int &n;
    explicit NESTING(int &c) : n(c) { ++n; }
    ~NESTING() { --n; }
};

// The outermost level, 1, gets no indent and level 3 gets two units, \".. .. \". Units are added
// whole and only while the result stays within max: with 1023 and a unit of three characters that
// is at most 341 units.
std::string indent_of(int level, const char *unit, size_t max) {
    std::string s;
    for (int i = 1; i < level && s.size() + std::strlen(unit) <= max; ++i)
        s += unit;
    return s;
}

}   // namespace

void SYMBOL_TABLE::dump() const {
    NESTING nest(dump_nesting);
    std::string ind = indent_of(dump_nesting, ".. ", 1023);
    const char *in = ind.c_str();
    for (int i = 0; i < count; ++i) {
        SYMBOL *s = symbols[i];
        if (s->kind != VARIABLE_SYMBOL) {
            report("%s'%s'\n", in, s->get_name());
            continue;
        }
        VARIABLE *v = static_cast<VARIABLE *>(s);
        switch (v->value.type) {
        case INT_VALUE:
            report("%s'%s' = %d\n", in, v->get_name(), v->value.ival);
            break;
        case FLOAT_VALUE:
            report("%s'%s' = %g\n", in, v->get_name(), v->value.fval);
            break;
        case STRING_VALUE:
            report("%s'%s' = \"%s\"\n", in, v->get_name(), v->value.sval.get_str());
            break;
        case ARRAY_VALUE:
            report("%sarray '%s'\n", in, v->get_name());
            v->value.aval.print_array();
            break;
        case STRUCT_VALUE:
            report("%sstruct '%s'\n", in, v->get_name());
            v->value.stval.dump();
            break;
        // A variable without a value may still be a function. The cfunc field is read directly
        // rather than through get_extern_func, so a listing triggers no library look-up, and a
        // function not yet resolved is shown as an invalid value.
        case INVALID_VALUE:
            if (v->cfunc)
                report("%s'%s' = Xfunc <<0x%08lX>>\n", in, v->get_name(),
                       static_cast<unsigned long>(reinterpret_cast<uintptr_t>(v->cfunc)));
            else if (!v->has_builtin_handler())
                report("%s'%s' = <<invalid value>>\n", in, v->get_name());
            else
                report("%s'%s' = Ifunc\n", in, v->get_name());
            break;
        default:
            report("%s'%s'\n", in, v->get_name());
        }
    }
}

// Writes variables as assignments, with struct members between a line that opens with a brace and
// a closing one. Other kinds of symbol and variables without a value are left out.
void SYMBOL_TABLE::save() const {
    NESTING nest(save_nesting);
    std::string ind = indent_of(save_nesting, "\t", 1023);
    const char *in = ind.c_str();
    for (int i = 0; i < count; ++i) {
        SYMBOL *s = symbols[i];
        if (s->kind != VARIABLE_SYMBOL)
            continue;
        VARIABLE *v = static_cast<VARIABLE *>(s);
        switch (v->value.type) {
        case INVALID_VALUE:
            break;
        case INT_VALUE:
            report("%s%s = %d\n", in, v->get_name(), v->value.ival);
            break;
        case FLOAT_VALUE:
            report("%s%s = %g\n", in, v->get_name(), v->value.fval);
            break;
        case STRING_VALUE:
            report("%s%s = \"%s\"\n", in, v->get_name(), v->value.sval.get_str());
            break;
        case STRUCT_VALUE:
            report("%s{%s\n", in, v->get_name());
            v->value.stval.save();
            report("%s}\n", in);
            break;
        case ARRAY_VALUE:
            // Arrays have no save form yet: say so and fail the script.
            report("%s{%s\n", in, v->get_name());
            QEL_FAIL("this section of code is currently under review\n");
        default:
            report("%s'%s'\n", in, v->get_name());
        }
    }
}

// Splits the name at its dots in a local copy: \"pos.x\" becomes the parts \"pos\" and \"x\" with
// n = 2. Names over 254 characters, which would not be sure to fit the 256-byte buffer, and names
// of more than ten parts fail the script.
VALUE SYMBOL_TABLE::get_value(const char *dotted) const {
    if (!dotted)
        return VALUE();
    if (std::strlen(dotted) > 254)
        QEL_FAIL("name too long\n");
    char buf[256];
    std::strcpy(buf, dotted);
    char *parts[10];
    int n = 0;
    char *p = buf;
    for (;;) {
        // Checked before the store, so the tenth part goes into parts[9] and an eleventh fails
        // instead of being written past the array.
        if (n == 10)
            QEL_FAIL("too many parts in name\n");
        parts[n++] = p;
        char *dot = std::strchr(p, '.');
        if (!dot)
            break;
        *dot = 0;
        p = dot + 1;
    }
    return get_value(parts, n);
}

// The first variable named parts[0] decides the result; the remaining parts are passed to its
// struct. A missing name, or further parts after something that is not a struct, gives a default
// VALUE rather than an error.
VALUE SYMBOL_TABLE::get_value(char **parts, int n) const {
    if (n <= 0)
        return VALUE();
    for (int i = 0; i < count; ++i) {
        SYMBOL *s = symbols[i];
        if (s->kind != VARIABLE_SYMBOL || !s->name || std::strcmp(s->name, parts[0]) != 0)
            continue;
        VARIABLE *v = static_cast<VARIABLE *>(s);
        if (n == 1)
            return v->value;
        if (v->value.type == STRUCT_VALUE)
            return v->value.stval.get_value(parts + 1, n - 1);
        return VALUE();
    }
    return VALUE();
}

// ---------------------------------------------------------------- tokens

TOKEN::TOKEN() : tok_type(SYMBOL_TOKEN), symb(&invalid_symbol), stmt(nullptr) {}

TOKEN::TOKEN(const char *text) : tok_type(VALUE_TOKEN), value(STRING(text ? text : "")), symb(nullptr), stmt(nullptr) {}

// The token takes one link on the statement and shares ownership from then on; the last token to
// let go deletes it. Unused capacity is given back first, as the statement is normally complete by
// now.
TOKEN::TOKEN(STATEMENT *s) : tok_type(STATEMENT_TOKEN), symb(nullptr), stmt(s) {
    if (s) {
        s->prune();
        link_stmt();
    }
}

// Each token holding a statement accounts for one link, so a copy adds a link for the source's
// statement and gives up the one held here.
TOKEN &TOKEN::operator=(const TOKEN &o) {
    if (this == &o)
        return *this;
    if (o.stmt)
        ++o.stmt->link_cnt;
    if (stmt)
        unlink_stmt();
    tok_type = o.tok_type;
    value = o.value;
    symb = o.symb;
    stmt = o.stmt;
    return *this;
}

// The link passes from o to this token, so the count stays the same. Clearing o.stmt keeps o from
// giving up a link it no longer has.
TOKEN &TOKEN::operator=(TOKEN &&o) noexcept {
    if (this == &o)
        return *this;
    if (stmt)
        unlink_stmt();
    tok_type = o.tok_type;
    value = static_cast<VALUE &&>(o.value);
    symb = o.symb;
    stmt = o.stmt;
    o.stmt = nullptr;
    return *this;
}

void TOKEN::link_stmt() { ++stmt->link_cnt; }

// The count has to reach 0 before the delete, because the STATEMENT destructor treats any other
// count as fatal.
void TOKEN::unlink_stmt() {
    if (--stmt->link_cnt == 0)
        delete stmt;
    stmt = nullptr;
}

bool TOKEN::is_error() const { return tok_type == SYMBOL_TOKEN && symb == tok_error.symb; }

// Returns a reference to where the value lives: the token itself for a plain value, the shared
// variable for a variable symbol. Writing through it therefore changes the variable for every
// token that refers to it. Operators, keywords and other symbols have no value and fail the
// script.
VALUE &TOKEN::get_xvalue() {
    if (tok_type != SYMBOL_TOKEN)
        return value;
    if (symb->kind == VARIABLE_SYMBOL)
        return static_cast<VARIABLE *>(symb)->value;
    if (symb->kind == ELEMENT_SYMBOL)
        return element_value();
    QEL_FAIL("cannot deliver value\n");
}

const VALUE &TOKEN::get_xvalue() const { return const_cast<TOKEN *>(this)->get_xvalue(); }

VARIABLE *TOKEN::get_variable() const {
    if (tok_type == SYMBOL_TOKEN && symb->kind == VARIABLE_SYMBOL)
        return static_cast<VARIABLE *>(symb);
    QEL_FAIL("cannot deliver value\n");
}

// Symbols are compared by address, which works because the table hands out one object per name.
// Statement tokens are equal whatever they contain.
bool TOKEN::operator==(const TOKEN &o) const {
    if (tok_type != o.tok_type)
        return false;
    if (tok_type == VALUE_TOKEN)
        return value.op_eq_bool(o.value);
    if (tok_type == STATEMENT_TOKEN)
        return true;
    // Element tokens all share one symbol, so the address says nothing; they are equal if they
    // refer to the same array body and the same index.
    if (symb == &element_symbol && o.symb == &element_symbol)
        return value.aval.body == o.value.aval.body && value.ival == o.value.ival;
    return symb == o.symb;
}

TOKEN element_of(const VALUE &array, long pos) {
    TOKEN t(&element_symbol);
    // The array has to be assigned before the index, since assigning the whole value would
    // overwrite ival.
    t.value = array;
    t.value.ival = static_cast<int32_t>(pos);
    return t;
}

void TOKEN::invalidate_func() {
    if (tok_type == SYMBOL_TOKEN && symb->kind == VARIABLE_SYMBOL) {
        static_cast<VARIABLE *>(symb)->invalidate_func();
        return;
    }
    X_FATAL("trying to invalidate non function\n");
}

// Takes ownership of the symbol: it is either added to the table or, if the name is taken, deleted
// in favour of the existing one. Callers must go on with the returned token and not with their
// pointer. The existing symbol wins even if its kind differs, so a keyword cannot displace a
// variable of the same name. A null table means the global one.
TOKEN convert_symbol_to_token(SYMBOL *symbol, SYMBOL_TABLE *table) {
    if (!table)
        table = &symbol_table;
    SYMBOL *found = table->find(symbol);
    if (!found) {
        table->append(symbol);
        return TOKEN(symbol);
    }
    if (found == symbol)
        return TOKEN(found);
    if (found->kind == VARIABLE_SYMBOL && symbol->kind == VARIABLE_SYMBOL)
        static_cast<VARIABLE *>(found)->import_param(static_cast<VARIABLE *>(symbol));
    delete symbol;
    return TOKEN(found);
}

// ---------------------------------------------------------------- statements

STATEMENT::STATEMENT(TOKEN *t, int n) {
    if (n > 0) {
        tokens = new TOKEN[n];
        for (int i = 0; i < n; ++i)
            tokens[i] = t[i];
        cnt = cap = n;
    }
}

// Deleting directly is only allowed for a statement that no token links to.
STATEMENT::~STATEMENT() {
    if (link_cnt != 0)
        X_FATAL("trying to delete STATEMENT with link count not 0\n");
    drop_code();
    delete[] tokens;
}

// Tokens are moved, so link counts do not change, but pointers and references into the old array
// become invalid. Like the other methods that change the tokens, it calls drop_code first.
void STATEMENT::extend(int n) {
    drop_code();
    long want = static_cast<long>(cap) + n;
    TOKEN *p = new (std::nothrow) TOKEN[want > 0 ? want : 1];
    if (!p)
        X_FATAL("could not allocate %d bytes for compound_statement\n", static_cast<int>(want * sizeof(TOKEN)));
    for (int i = 0; i < cnt; ++i)
        p[i] = static_cast<TOKEN &&>(tokens[i]);
    delete[] tokens;
    tokens = p;
    cap = static_cast<int>(want);
}

void STATEMENT::append(const TOKEN &t) {
    drop_code();
    if (cnt == cap) {
        TOKEN keep(t);   // t may live in this statement
        extend(16);
        tokens[cnt++] = static_cast<TOKEN &&>(keep);
        return;
    }
    tokens[cnt++] = t;
}

void STATEMENT::append(const STATEMENT *other) {
    drop_code();
    if (!other || other == this || other->cnt == 0) {
        // Appending a statement to itself goes through a temporary copy, because the loop below
        // would otherwise chase its own growing count.
        if (other == this && cnt) {
            STATEMENT copy(tokens, cnt);
            append(&copy);
        }
        return;
    }
    int need = cnt + other->cnt - cap;
    // The shortfall is rounded up to blocks of 1024 tokens: 1 gives 1024 and 1025 gives 2048.
    if (need > 0)
        extend((need + 1023) / 1024 * 1024);
    for (int i = 0; i < other->cnt; ++i)
        tokens[cnt++] = other->tokens[i];
}

void STATEMENT::prune() {
    drop_code();
    if (cap == cnt)
        return;
    if (cnt == 0) {
        delete[] tokens;
        tokens = nullptr;
        cap = 0;
        return;
    }
    TOKEN *p = new TOKEN[cnt];
    for (int i = 0; i < cnt; ++i)
        p[i] = static_cast<TOKEN &&>(tokens[i]);
    delete[] tokens;
    tokens = p;
    cap = cnt;
}

// Removes at most one trailing <<void>>, so four tokens ending in it become three. The slot is
// reset to a default token, and the result tells whether anything was removed.
int STATEMENT::trim_last_void() {
    drop_code();
    if (cnt > 0 && tokens[cnt - 1].is_symbol(tok_exec_void.symb)) {
        tokens[--cnt] = TOKEN();
        return 1;
    }
    return 0;
}

int STATEMENT::execute() { return eval.run(this); }

void STATEMENT::print(int depth) const { print_list(cnt, tokens, depth); }

// ---------------------------------------------------------------- global look-ups

SYMBOL *find_symbol(const char *name) {
    if (!name || !*name)
        return nullptr;
    init();
    return symbol_table.find_name(name);
}

// The kind is checked before the static_cast, as the cast itself would accept the wrong symbol
// unnoticed; get_operator and get_proc do the same.
VARIABLE *get_variable(SYMBOL *s) {
    if (!s || s->kind != VARIABLE_SYMBOL)
        QEL_FAIL("could not cast non-VARIABLE SYMBOL to VARIABLE\n");
    return static_cast<VARIABLE *>(s);
}

OPERATOR *get_operator(SYMBOL *s) {
    if (!s || s->kind != OPERATOR_SYMBOL)
        QEL_FAIL("could not cast non-OPERATOR SYMBOL to OPERATOR\n");
    return static_cast<OPERATOR *>(s);
}

PROC *get_proc(SYMBOL *s) {
    if (!s || s->kind != PROC_SYMBOL)
        QEL_FAIL("could not cast non-PROC SYMBOL to PROC\n");
    return static_cast<PROC *>(s);
}

// Creates the variable on first use, so the result is never null. A name that belongs to an
// operator, keyword or procedure fails the script, and a null name is treated as an empty one.
VARIABLE *get_variable(const char *name) {
    init();
    SYMBOL *s = symbol_table.find_name(name ? name : "");
    if (!s) {
        VARIABLE *v = new VARIABLE(name ? name : "");
        symbol_table.append(v);
        return v;
    }
    return get_variable(s);
}

void set_variable(const char *name, long v) { *get_variable(name) = VALUE(v); }
void set_variable(const char *name, float v) { *get_variable(name) = VALUE(static_cast<double>(v)); }
void set_variable(const char *name, const char *text) { *get_variable(name) = VALUE(STRING(text ? text : "")); }

// ---------------------------------------------------------------- registration

namespace {

// Created on first use, so a registrar that is a static object in another source file can add
// itself before the globals of this one are constructed.
std::vector<std::pair<int, void (*)()>> &registrars() {
    static std::vector<std::pair<int, void (*)()>> *v = new std::vector<std::pair<int, void (*)()>>;
    return *v;
}

bool init_done = false;

void run_stage(int stage) {
    // Registrars may register further registrars; index, do not iterate.
    for (size_t i = 0; i < registrars().size(); ++i)
        if (registrars()[i].first == stage)
            registrars()[i].second();
}

TOKEN op(int priority, const char *name, HANDLER h, int operands) {
    return convert_symbol_to_token(new OPERATOR(priority, name, h, operands));
}

TOKEN kw(const char *name) { return convert_symbol_to_token(new KEYWORD(name)); }

}   // namespace

// Before init() the function is queued for its stage. Once init() has begun it runs at once,
// whatever its stage.
BUILTIN_REGISTRAR::BUILTIN_REGISTRAR(int stage, void (*fn)()) {
    if (init_done) {
        fn();
        return;
    }
    registrars().emplace_back(stage, fn);
}

// An existing variable is handled here because import_param carries over external functions only,
// and the handler would be lost. A variable that already has a function keeps it, and a name held
// by another kind of symbol returns that symbol unchanged.
TOKEN register_builtin(const char *name, HANDLER handler, int operands) {
    SYMBOL *s = symbol_table.find_name(name);
    if (s && s->kind == VARIABLE_SYMBOL) {
        VARIABLE *v = static_cast<VARIABLE *>(s);
        if (!v->has_builtin_handler() && !v->cfunc) {
            v->func = handler;
            v->operands = operands;
        }
        return TOKEN(s);
    }
    return convert_symbol_to_token(new VARIABLE(name, handler, operands));
}

// If the name exists as a variable it receives the function through import_param, which is fatal
// if one is already bound.
TOKEN register_builtin(const char *name, EXTERN_FUNC function, int operands) {
    return convert_symbol_to_token(new VARIABLE(name, function, operands));
}

void install_operator_handler(const TOKEN &t, HANDLER handler) { get_operator(t.symb)->set_func(handler); }

void init() {
    if (init_done)
        return;
    // Set before any work is done, because registrars may call find_symbol or get_variable, which
    // call init() again.
    init_done = true;

    tok_eol = convert_symbol_to_token(new INTERNAL("<<EOL>>"));
    tok_eof = convert_symbol_to_token(new INTERNAL("<<EOF>>"));
    tok_error = convert_symbol_to_token(new INTERNAL("<<ERROR>>"));

    // The first argument of op ranks the operator: * at 150 stands above + at 140, which stands
    // above == at 110. The last one is its operand count.
    tok_eoe = op(0, "<<EOE>>", &EVAL::do_eoe, 0);
    tok_hash = op(0, "#", &EVAL::do_trap, 0);
    tok_lbrace = op(0, "{", &EVAL::do_trap, 0);
    tok_rbrace = op(0, "}", &EVAL::do_trap, 0);
    tok_lparen = op(10, "(", &EVAL::do_lparen, 0);
    tok_rparen = op(11, ")", &EVAL::do_rparen, 0);
    tok_lbracket = op(12, "[", &EVAL::do_trap, 0);
    tok_rbracket = op(13, "]", &EVAL::do_trap, 0);
    // Implemented with the language built-ins, which install the handlers.
    tok_dump = op(30, "dump", &EVAL::do_trap, 0);
    tok_save = op(30, "save", &EVAL::do_trap, 0);
    tok_show = op(30, "show", &EVAL::do_trap, 0);
    tok_print = op(30, "?", &EVAL::do_trap, 1);
    tok_return = op(30, "return", &EVAL::do_return, 1);
    tok_comma = op(40, ",", &EVAL::do_trap, 0);
    tok_assign = op(50, "=", &EVAL::do_assign, 2);
    tok_add_assign = op(50, "+=", &EVAL::do_add_assign, 2);
    tok_sub_assign = op(50, "-=", &EVAL::do_sub_assign, 2);
    tok_mult_assign = op(50, "*=", &EVAL::do_mult_assign, 2);
    tok_div_assign = op(50, "/=", &EVAL::do_div_assign, 2);
    tok_mod_assign = op(50, "%=", &EVAL::do_mod_assign, 2);
    tok_and_assign = op(50, "&=", &EVAL::do_and_assign, 2);
    tok_or_assign = op(50, "|=", &EVAL::do_or_assign, 2);
    tok_xor_assign = op(50, "^=", &EVAL::do_xor_assign, 2);
    tok_lshift_assign = op(50, "<<=", &EVAL::do_lshift_assign, 2);
    tok_rshift_assign = op(50, ">>=", &EVAL::do_rshift_assign, 2);
    tok_lor = op(60, "||", &EVAL::do_lor, 2);
    tok_land = op(70, "&&", &EVAL::do_land, 2);
    tok_or = op(80, "|", &EVAL::do_or, 2);
    tok_xor = op(90, "^", &EVAL::do_xor, 2);
    tok_and = op(100, "&", &EVAL::do_and, 2);
    tok_eq = op(110, "==", &EVAL::do_eq, 2);
    tok_ne = op(110, "!=", &EVAL::do_ne, 2);
    tok_gt = op(120, ">", &EVAL::do_gt, 2);
    tok_ge = op(120, ">=", &EVAL::do_ge, 2);
    tok_lt = op(120, "<", &EVAL::do_lt, 2);
    tok_le = op(120, "<=", &EVAL::do_le, 2);
    tok_lshift = op(130, "<<", &EVAL::do_lshift, 2);
    tok_rshift = op(130, ">>", &EVAL::do_rshift, 2);
    tok_add = op(140, "+", &EVAL::do_add, 2);
    tok_sub = op(140, "-", &EVAL::do_sub, 2);
    tok_mult = op(150, "*", &EVAL::do_mult, 2);
    tok_div = op(150, "/", &EVAL::do_div, 2);
    tok_mod = op(150, "%", &EVAL::do_mod, 2);
    tok_colon = op(160, ":", &EVAL::do_trap, 2);
    // The table holds one symbol per name, so the unary minus needs a name of its own beside the
    // binary \"-\".
    tok_neg = op(170, "<<neg>>", &EVAL::do_neg, 1);
    tok_not = op(170, "~", &EVAL::do_not, 1);
    tok_lnot = op(170, "!", &EVAL::do_lnot, 1);
    tok_getenv = op(180, "getenv", &EVAL::do_trap, 1);
    tok_getarg = op(180, "getarg", &EVAL::do_trap, 1);
    tok_str = op(180, "$", &EVAL::do_trap, 1);
    tok_arg = op(180, "@", &EVAL::do_arg, 1);
    tok_exec = op(190, "<<exec>>", &EVAL::do_exec, 0);
    tok_exec_extern = op(190, "<<exec_extern>>", &EVAL::do_exec_extern, 0);
    tok_exec_proc = op(190, "<<exec_proc>>", &EVAL::do_exec_proc, 0);
    tok_exec_void = op(190, "<<void>>", &EVAL::do_exec_void, 0);
    tok_exec_if = op(190, "<<if>>", &EVAL::do_exec_if, 0);
    tok_exec_ifelse = op(190, "<<ifelse>>", &EVAL::do_exec_ifelse, 0);
    tok_exec_while = op(190, "<<while>>", &EVAL::do_exec_while, 0);
    tok_exec_for = op(190, "<<for>>", &EVAL::do_exec_for, 0);
    // This is the operator that is executed; the word written in a script is the separate keyword
    // \"break\" registered further down.
    tok_exec_break = op(10, "<<break>>", &EVAL::do_break, 0);
    tok_exec_continue = op(10, "<<continue>>", &EVAL::do_continue, 0);
    tok_exec_array = op(190, "<<array>>", &EVAL::do_exec_array, 0);
    tok_dot = op(200, ".", &EVAL::do_dot, 2);

    // Operators the machine runs inline in their common case.
    const std::pair<TOKEN *, int> inline_ops[] = {
        {&tok_exec_void, OPCODE_VOID}, {&tok_add, OPCODE_ADD},   {&tok_sub, OPCODE_SUB},
        {&tok_mult, OPCODE_MULT},      {&tok_lt, OPCODE_LT},     {&tok_le, OPCODE_LE},
        {&tok_gt, OPCODE_GT},          {&tok_ge, OPCODE_GE},     {&tok_eq, OPCODE_EQ},
        {&tok_ne, OPCODE_NE},          {&tok_assign, OPCODE_ASSIGN}, {&tok_add_assign, OPCODE_ADD_ASSIGN},
        {&tok_sub_assign, OPCODE_SUB_ASSIGN}, {&tok_div, OPCODE_DIV}, {&tok_mod, OPCODE_MOD},
        {&tok_dot, OPCODE_DOT}, {&tok_exec_array, OPCODE_ARRAY}, {&tok_exec_if, OPCODE_IF},
        {&tok_exec_ifelse, OPCODE_IFELSE}, {&tok_exec_while, OPCODE_WHILE}, {&tok_exec_for, OPCODE_FOR},
        {&tok_arg, OPCODE_ARG}, {&tok_return, OPCODE_RETURN},
    };
    // The opcode is stored in the shared operator symbol, so every token that refers to it sees
    // it. The cast relies on op() having found no other kind of symbol under these names.
    for (const auto &o : inline_ops)
        static_cast<OPERATOR *>(o.first->symb)->opcode = o.second;

    tok_argcnt = register_builtin("argcnt", &EVAL::do_argcnt, 0);
    run_stage(STAGE_LANGUAGE);
    run_stage(STAGE_FORM);
    run_stage(STAGE_DRAWING);
    run_stage(STAGE_FONT);

    // Keywords are added after the first four stages and before STAGE_DOCUMENT. As the first
    // symbol registered under a name stays, moving this block could change which one a name refers
    // to.
    tok_break = kw("break");
    tok_continue = kw("continue");
    tok_if = kw("if");
    tok_then = kw("then");
    tok_else = kw("else");
    tok_endif = kw("endif");
    tok_while = kw("while");
    tok_do = kw("do");
    tok_done = kw("done");
    tok_for = kw("for");
    tok_step = kw("step");
    tok_include = kw("include");
    tok_proc = kw("proc");
    tok_endproc = kw("endproc");
    tok_library = kw("library");

    run_stage(STAGE_DOCUMENT);
    // Registrars with any other stage number run last, in the order they were registered. The size
    // is read again on each pass, so the list may grow meanwhile.
    for (size_t i = 0; i < registrars().size(); ++i) {
        int s = registrars()[i].first;
        if (s != STAGE_LANGUAGE && s != STAGE_FORM && s != STAGE_DRAWING && s != STAGE_FONT && s != STAGE_DOCUMENT)
            registrars()[i].second();
    }
}

}   // namespace QEL
