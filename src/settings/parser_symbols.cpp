// The settings symbol table: symbols, member tables, dotted look-ups, the
// predefined operators and markers, and the listing and save of the table.
#include <cstring>
#include <new>
#include <string>

#include "settings/err_log.h"
#include "settings/parser.h"

// Stores the symbols of the settings language and finds them by name. One growing table holds
// operators, keywords, markers and variables alike, and a variable may own a further table for its
// members, which is how dotted names and nested scopes are represented. Tables own their symbols
// and delete them, down through all member tables. The top-level table is filled with the
// predefined symbols during static initialization, each paired with a global token that the lexer
// and parser compare against. The lexer finds operators through this table, and rev_pol and
// exec_rev_pol take priority and handler from them.
typedef PARSER::SYMBOL SYMBOL;
typedef PARSER::SYMBOL_TABLE SYMBOL_TABLE;
typedef PARSER::VARIABLE VARIABLE;
typedef PARSER::OPERATOR OPERATOR;
typedef PARSER::VALUE VALUE;
typedef PARSER::EVAL EVAL;

// ---- symbols

SYMBOL::SYMBOL(const char *text) {
    // The text is copied with its terminator, so the caller's buffer may go away, as the lexer's
    // does.
    size_t n = strlen(text) + 1;
    name = new (std::nothrow) char[n];
    if (!name)
        X_FATAL("could not alloacte %d bytes for symbol\n", (int)n);
    memcpy(name, text, n);
}

SYMBOL::~SYMBOL() {
    delete[] name;
}

// get_variable and get_operator call this after their type check, so those two kinds of symbol
// need an override of their own.
SYMBOL *SYMBOL::get_derived() {
    X_FATAL("should never execute this func\n");
}

bool SYMBOL::operator==(const SYMBOL &s) const {
    return strcmp(name, s.name) == 0;
}

// The priority of -1 marks an operator that was never set up: get_priority stops on it, and its
// handler is the trap.
OPERATOR::OPERATOR(const char *text) : SYMBOL(text), priority(-1), operand_cnt(0), handler(&EVAL::do_trap) {}

OPERATOR::OPERATOR(const char *text, int prio, int operands, HANDLER h)
    : SYMBOL(text), priority(prio), operand_cnt(operands), handler(h) {}

int OPERATOR::get_priority() const {
    if (priority < 0)
        X_FATAL("invalid priority found for operator\n");
    return priority;
}

// The member table is made on demand; null means the variable has no members.
VARIABLE::VARIABLE(const char *text) : SYMBOL(text), members(nullptr) {}

VARIABLE::~VARIABLE() {
    delete members;
}

// Writes in place, so tokens that point at this value see the change, and the members are kept.
VARIABLE &VARIABLE::operator=(const VALUE &v) {
    value = v;
    return *this;
}

// Does nothing when a table exists, so opening the same {name block twice adds to its members
// instead of replacing them.
void VARIABLE::init_own_symbol_table() {
    if (!members) {
        members = new (std::nothrow) SYMBOL_TABLE;
        if (!members)
            X_FATAL("could not allocate %d bytes for symbol table\n", (int)sizeof(SYMBOL_TABLE));
    }
}

// The type is checked before the cast, because casting another kind of symbol would read fields it
// does not have.
VARIABLE *PARSER::get_variable(SYMBOL *s) {
    if (!s || s->get_symbol_type() != SYMBOL::VARIABLE_SYM)
        X_FATAL("could not cast non-VARIABLE SYMBOL to VARIABLE\n");
    return static_cast<VARIABLE *>(s->get_derived());
}

OPERATOR *PARSER::get_operator(SYMBOL *s) {
    if (!s || s->get_symbol_type() != SYMBOL::OPERATOR_SYM)
        X_FATAL("could not cast non-OPERATOR SYMBOL to OPERATOR\n");
    return static_cast<OPERATOR *>(s->get_derived());
}

// ---- the table

int SYMBOL_TABLE::argc = 0;
// Null until set_arg is called, which is how get_argc and get_argv notice the omission.
char **SYMBOL_TABLE::argv = nullptr;
char **SYMBOL_TABLE::envp = nullptr;

SYMBOL_TABLE::SYMBOL_TABLE() : count(0), size(0), items(nullptr) {}

SYMBOL_TABLE::~SYMBOL_TABLE() {
    for (int i = 0; i < count; ++i)
        delete items[i];
    delete[] items;
}

// Compares names exactly, including letter case, and returns symbols of any kind; the first match
// wins.
SYMBOL *SYMBOL_TABLE::find(const char *name) const {
    for (int i = 0; i < count; ++i)
        if (strcmp(items[i]->get_name(), name) == 0)
            return items[i];
    return nullptr;
}

SYMBOL *SYMBOL_TABLE::find(const SYMBOL *s) const {
    return find(s->get_name());
}

// Takes ownership of s and does not look for duplicates, so callers search first; a second symbol
// of the same name would be hidden from find.
void SYMBOL_TABLE::append(SYMBOL *s) {
    if (count == size) {
        int new_size = size + 32;
        SYMBOL **p = new (std::nothrow) SYMBOL *[new_size];
        if (!p)
            X_FATAL("could not allocate %d bytes for symbol table\n", (int)(new_size * sizeof(SYMBOL *)));
        // Just the pointers move, so the symbols keep their addresses and tokens that refer to
        // them stay valid. The capacity goes 0, 32, 64 and so on.
        for (int i = 0; i < count; ++i)
            p[i] = items[i];
        delete[] items;
        items = p;
        size = new_size;
    }
    items[count++] = s;
}

// Keeps the pointers without copying, so the arrays must outlive their use by getarg; the same
// holds for set_envp.
void SYMBOL_TABLE::set_arg(int c, char **v) {
    argc = c;
    argv = v;
}

void SYMBOL_TABLE::set_envp(char **e) {
    envp = e;
}

int SYMBOL_TABLE::get_argc() {
    if (!argv)
        PARSER_FATAL("argv not set\n");
    return argc;
}

char **SYMBOL_TABLE::get_argv() {
    if (!argv)
        PARSER_FATAL("argv not set\n");
    return argv;
}

char **SYMBOL_TABLE::get_envp() {
    if (!envp)
        PARSER_FATAL("envp not set\n");
    return envp;
}

// Walks one table per part: for net.port it finds net here, then port among the members of net.
// Nothing is created on the way, and a missing part, an empty one or a variable without members
// gives null.
VARIABLE *SYMBOL_TABLE::find_variable(char **parts, int nparts) const {
    const SYMBOL_TABLE *table = this;
    for (int i = 0; i < nparts; ++i) {
        VARIABLE *var = nullptr;
        if (parts[i][0]) {
            for (int k = 0; k < table->count; ++k) {
                SYMBOL *s = table->items[k];
                // Operators and keywords share the table, so the type test keeps a path from
                // ending on one of them.
                if (s->get_symbol_type() == SYMBOL::VARIABLE_SYM && strcmp(s->get_name(), parts[i]) == 0) {
                    var = static_cast<VARIABLE *>(s);
                    break;
                }
            }
        }
        if (!var)
            return nullptr;
        if (i == nparts - 1)
            return var;
        table = var->get_own_symbol_table();
        if (!table)
            return nullptr;
    }
    return nullptr;
}

// A missing name and a variable without a value look the same to the caller: both give a void
// value.
VALUE SYMBOL_TABLE::get_value(char **parts, int nparts) const {
    VARIABLE *var = find_variable(parts, nparts);
    return var ? *var->get_value() : VALUE();
}

// Splits the name at its dots. a..b has an empty middle part and an empty string is a single empty
// part, so both give a void value.
VALUE SYMBOL_TABLE::get_value(const char *dotted_name) const {
    size_t n = strlen(dotted_name);
    if (n > PARSER::MAX_NAME_CHARS)
        PARSER_FATAL("name too long\n");
    char copy[PARSER::MAX_NAME_CHARS + 1];
    // Splitting writes zeros over the dots, so it works on a copy; the length check leaves room
    // for the terminator.
    memcpy(copy, dotted_name, n + 1);
    char *parts[PARSER::MAX_NAME_PARTS];
    int nparts = 0;
    char *p = copy;
    for (;;) {
        // Tested before the store, so exactly MAX_NAME_PARTS parts are accepted.
        if (nparts == PARSER::MAX_NAME_PARTS)
            PARSER_FATAL("too many parts in name\n");
        parts[nparts++] = p;
        char *dot = strchr(p, '.');
        if (!dot)
            break;
        *dot = 0;
        p = dot + 1;
    }
    return get_value(parts, nparts);
}

void SYMBOL_TABLE::dump() const {
    dump_level(0);
}

// Lists every kind of symbol, with one ".. " for each level of nesting.
void SYMBOL_TABLE::dump_level(int level) const {
    std::string indent;
    for (int i = 0; i < level; ++i)
        indent += ".. ";
    const char *in = indent.c_str();
    for (int i = 0; i < count; ++i) {
        SYMBOL *s = items[i];
        if (s->get_symbol_type() != SYMBOL::VARIABLE_SYM) {
            report("%s'%s'\n", in, s->get_name());
            continue;
        }
        VARIABLE *var = static_cast<VARIABLE *>(s);
        const VALUE *v = var->get_value();
        SYMBOL_TABLE *members = var->get_own_symbol_table();
        switch (v->get_value_type()) {
        case VALUE::INT_VALUE:
            report("%s'%s' = %d\n", in, s->get_name(), v->get_int());
            break;
        case VALUE::FLOAT_VALUE:
            report("%s'%s' = %g\n", in, s->get_name(), v->get_float());
            break;
        case VALUE::STR_VALUE:
            report("%s'%s' = \"%s\"\n", in, s->get_name(), v->get_str());
            break;
        default:
            // A variable with neither value nor members is left out. Such entries are common,
            // since the lexer creates a variable for each new name it reads.
            if (members)
                report("%s'%s'\n", in, s->get_name());
            break;
        }
        if (members)
            members->dump_level(level + 1);
    }
}

void SYMBOL_TABLE::save() const {
    save_level(0);
}

// Writes variables in the syntax process_file reads: net with the member port = 80 comes out as
// {net, then a tabbed port = 80, then }. The lexer skips the tabs.
void SYMBOL_TABLE::save_level(int level) const {
    std::string indent(level, '\t');
    const char *in = indent.c_str();
    for (int i = 0; i < count; ++i) {
        SYMBOL *s = items[i];
        if (s->get_symbol_type() != SYMBOL::VARIABLE_SYM)
            continue;
        VARIABLE *var = static_cast<VARIABLE *>(s);
        const VALUE *v = var->get_value();
        switch (v->get_value_type()) {
        case VALUE::INT_VALUE:
            report("%s%s = %d\n", in, s->get_name(), v->get_int());
            break;
        case VALUE::FLOAT_VALUE:
            report("%s%s = %g\n", in, s->get_name(), v->get_float());
            break;
        case VALUE::STR_VALUE:
            report("%s%s = \"%s\"\n", in, s->get_name(), v->get_str());
            break;
        default:
            break;
        }
        // Checked apart from the value, since a variable can have both; its own value is then
        // written before the block.
        if (SYMBOL_TABLE *members = var->get_own_symbol_table()) {
            report("%s{%s\n", in, s->get_name());
            members->save_level(level + 1);
            report("%s}\n", in);
        }
    }
}

// ---- the top-level table and its predefined symbols, made before main

SYMBOL_TABLE PARSER::symbol_table;

namespace {

// The table must be constructed before the first of these calls, and static objects in one file
// are built in order of definition, so its definition has to stay above the tokens. The table owns
// the symbol; the token just points to it.
PARSER::TOKEN make_internal(const char *name) {
    SYMBOL *s = new PARSER::INTERNAL(name);
    PARSER::symbol_table.append(s);
    return PARSER::TOKEN(s);
}

PARSER::TOKEN make_operator(const char *name, int prio, int operands, PARSER::HANDLER h) {
    SYMBOL *s = new OPERATOR(name, prio, operands, h);
    PARSER::symbol_table.append(s);
    return PARSER::TOKEN(s);
}

PARSER::TOKEN make_keyword(const char *name) {
    SYMBOL *s = new PARSER::KEYWORD(name);
    PARSER::symbol_table.append(s);
    return PARSER::TOKEN(s);
}

} // namespace

// A name in the settings text starts with a letter, so these spellings cannot be typed as names
// and clash with nothing.
PARSER::TOKEN tok_eol = make_internal("<<EOL>>");
PARSER::TOKEN tok_eof = make_internal("<<EOF>>");
// Default-constructed tokens copy this one, so it has to exist before any of them is made. The
// tokens above it are built from a symbol and do not depend on it.
PARSER::TOKEN tok_invalid = make_internal("<<INVALID>>");
PARSER::TOKEN tok_error = make_internal("<<ERROR>>");

// A higher priority binds tighter. The end marker and the symbols that trap in expressions have 0,
// below everything they might meet on the operator stack.
PARSER::TOKEN tok_eoe = make_operator("<<EOE>>", 0, 0, &EVAL::do_eoe);
PARSER::TOKEN tok_hash = make_operator("#", 0, 0, &EVAL::do_trap);
PARSER::TOKEN tok_lbrace = make_operator("{", 0, 0, &EVAL::do_trap);
PARSER::TOKEN tok_rbrace = make_operator("}", 0, 0, &EVAL::do_trap);
PARSER::TOKEN tok_lparen = make_operator("(", 1, 0, &EVAL::do_lparen);
PARSER::TOKEN tok_rparen = make_operator(")", 2, 0, &EVAL::do_rparen);
PARSER::TOKEN tok_dump = make_operator("dump", 3, 0, &EVAL::do_dump);
PARSER::TOKEN tok_save = make_operator("save", 3, 0, &EVAL::do_save);
// Counted as taking no operands, yet do_show pops one: in show "net.port" the word waits on the
// operator stack until the string has gone out.
PARSER::TOKEN tok_show = make_operator("show", 3, 0, &EVAL::do_show);
// Below the assignments, so ? a = 5 assigns first and then prints 5.
PARSER::TOKEN tok_print = make_operator("?", 3, 1, &EVAL::do_print);
PARSER::TOKEN tok_assign = make_operator("=", 5, 2, &EVAL::do_assign);
PARSER::TOKEN tok_add_assign = make_operator("+=", 5, 2, &EVAL::do_add_assign);
PARSER::TOKEN tok_sub_assign = make_operator("-=", 5, 2, &EVAL::do_sub_assign);
PARSER::TOKEN tok_mult_assign = make_operator("*=", 5, 2, &EVAL::do_mult_assign);
PARSER::TOKEN tok_div_assign = make_operator("/=", 5, 2, &EVAL::do_div_assign);
PARSER::TOKEN tok_mod_assign = make_operator("%=", 5, 2, &EVAL::do_mod_assign);
PARSER::TOKEN tok_and_assign = make_operator("&=", 5, 2, &EVAL::do_and_assign);
PARSER::TOKEN tok_or_assign = make_operator("|=", 5, 2, &EVAL::do_or_assign);
PARSER::TOKEN tok_xor_assign = make_operator("^=", 5, 2, &EVAL::do_xor_assign);
PARSER::TOKEN tok_lshift_assign = make_operator("<<=", 5, 2, &EVAL::do_lshift_assign);
PARSER::TOKEN tok_rshift_assign = make_operator(">>=", 5, 2, &EVAL::do_rshift_assign);
// From here up the binary operators rank much as in C: a || b && c groups as a || (b && c), and a
// & b == c as a & (b == c).
PARSER::TOKEN tok_lor = make_operator("||", 6, 2, &EVAL::do_lor);
PARSER::TOKEN tok_land = make_operator("&&", 7, 2, &EVAL::do_land);
PARSER::TOKEN tok_or = make_operator("|", 8, 2, &EVAL::do_or);
PARSER::TOKEN tok_xor = make_operator("^", 9, 2, &EVAL::do_xor);
PARSER::TOKEN tok_and = make_operator("&", 10, 2, &EVAL::do_and);
PARSER::TOKEN tok_eq = make_operator("==", 11, 2, &EVAL::do_eq);
PARSER::TOKEN tok_ne = make_operator("!=", 11, 2, &EVAL::do_ne);
PARSER::TOKEN tok_gt = make_operator(">", 12, 2, &EVAL::do_gt);
PARSER::TOKEN tok_ge = make_operator(">=", 12, 2, &EVAL::do_ge);
PARSER::TOKEN tok_lt = make_operator("<", 12, 2, &EVAL::do_lt);
PARSER::TOKEN tok_le = make_operator("<=", 12, 2, &EVAL::do_le);
PARSER::TOKEN tok_lshift = make_operator("<<", 13, 2, &EVAL::do_lshift);
PARSER::TOKEN tok_rshift = make_operator(">>", 13, 2, &EVAL::do_rshift);
PARSER::TOKEN tok_add = make_operator("+", 14, 2, &EVAL::do_add);
PARSER::TOKEN tok_sub = make_operator("-", 14, 2, &EVAL::do_sub);
PARSER::TOKEN tok_mult = make_operator("*", 15, 2, &EVAL::do_mult);
PARSER::TOKEN tok_div = make_operator("/", 15, 2, &EVAL::do_div);
PARSER::TOKEN tok_mod = make_operator("%", 15, 2, &EVAL::do_mod);
// Comes only from process_unary_minus, as its spelling cannot be typed. At 16 it binds before '*',
// so -a * b is (-a) * b.
PARSER::TOKEN tok_neg = make_operator("<<neg>>", 16, 1, &EVAL::do_neg);
PARSER::TOKEN tok_not = make_operator("~", 16, 1, &EVAL::do_not);
PARSER::TOKEN tok_lnot = make_operator("!", 16, 1, &EVAL::do_lnot);
PARSER::TOKEN tok_getenv = make_operator("getenv", 17, 1, &EVAL::do_getenv);
PARSER::TOKEN tok_getarg = make_operator("getarg", 17, 1, &EVAL::do_getarg);
PARSER::TOKEN tok_str = make_operator("$", 17, 1, &EVAL::do_str);
PARSER::TOKEN tok_int = make_operator("int", 17, 1, &EVAL::do_int);
PARSER::TOKEN tok_float = make_operator("float", 17, 1, &EVAL::do_float);
// Binds tighter than an assignment, so discarding the result of one takes parentheses, as in void
// (a = 5).
PARSER::TOKEN tok_void = make_operator("void", 18, 1, &EVAL::do_void);
// The highest priority, so a path is resolved before a prefix operator applies: -a.b negates the
// member b.
PARSER::TOKEN tok_dot = make_operator(".", 20, 2, &EVAL::do_dot);

// process_file tests for these words right after a leading '#'. They have no handler or priority.
PARSER::TOKEN tok_if = make_keyword("if");
PARSER::TOKEN tok_else = make_keyword("else");
PARSER::TOKEN tok_endif = make_keyword("endif");
PARSER::TOKEN tok_include = make_keyword("include");
