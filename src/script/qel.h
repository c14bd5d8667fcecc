// QEL, the script language of velm: values, symbols, tokens, statements,
// the line lexer, the expression compiler and the evaluation machine.
//
// How the pieces fit
// ------------------
// * Script text is read one line at a time (read_tok / read_line from
//   QEL::ifile), checked and turned into reverse Polish by rev_pol, wrapped
//   into STATEMENTs by the statement parser (process_file, in its own
//   header) and run by QEL::eval.exec_rev_pol.
// * Every name lives in the one global SYMBOL_TABLE QEL::symbol_table.
//   Tokens refer to symbols by pointer; symbols are never deleted while the
//   program runs.
//
// Script errors
// -------------
// Faults a script can cause (syntax errors, type errors, bad indices, bad
// formats, deep recursion ...) never end the program.  Raise them with
//     QEL_FAIL("file '%s' line %d: ...\n", QEL::ifile_name(), QEL::ifile_line());
// which reports through x_report_error and then throws QEL::SCRIPT_ERROR
// while a SCRIPT_GUARD is alive, or stops the program (xabort(1)) when no
// guard is (a fault outside any script run is a program fault).
// exec_rev_pol converts a SCRIPT_ERROR raised inside a handler into a failed
// handler (result 0), so such a failure behaves like any other failing
// operator.  Compilers and other entry points that may raise SCRIPT_ERROR
// outside exec_rev_pol (process_file, compile_code, execute_section ...)
// hold a SCRIPT_GUARD and catch SCRIPT_ERROR themselves; IFILE_SCOPE puts
// back QEL::ifile and drops the lexer's lookahead when the stack unwinds.
//
// Running out of a run-time resource (the evaluation stack, the procedure
// frames, the run depth, the C stack) is different: a procedure call that
// swallowed it would let its caller go on to the next call, which runs out
// again, so a recursion with two calls would fail 2^depth times.  Such a
// fault raises SCRIPT_ABORT (with QEL_ABORT_AT_LINE), which no procedure
// call and no nested run (exec, obey) stops: it ends the whole running
// script text with its one report, up to the entry point that started the
// text (the outermost exec_rev_pol, execute_section, execute_code, the
// start-up script, invoke_qel_func/proc called from outside a script).
// Those put the stack and the procedure frames back as they found them.
// SCRIPT_ABORT is a SCRIPT_ERROR, so any other catcher still stops it.
//
// Built-ins from other files
// --------------------------
// The global table is filled on first use by QEL::init() (every lexer and
// look-up entry point calls it).  Its order is fixed: internal markers,
// operators, then the built-in functions in registration stages, then the
// keywords, then the document built-ins.  A file that registers built-ins
// declares a static registrar:
//
//     static void register_mine() {
//         QEL::tok_int = QEL::register_builtin("int", &QEL::EVAL::do_int, 1);
//         QEL::tok_cprintf = QEL::register_builtin("cprintf", &extern_func_printf, -1);
//         QEL::install_operator_handler(QEL::tok_print, &QEL::EVAL::do_print);
//     }
//     static QEL::BUILTIN_REGISTRAR reg(QEL::STAGE_LANGUAGE, register_mine);
//
// Stages run in order STAGE_LANGUAGE, STAGE_FORM, STAGE_DRAWING, STAGE_FONT,
// (keywords), STAGE_DOCUMENT; within a stage in the order the registrars
// were constructed.  A registrar constructed after init() runs at once.
// The built-in operators "?", "dump", "save", "show", "getenv", "getarg",
// "$" and ":" are created with EVAL::do_trap; the file that implements
// them installs their handlers with install_operator_handler.
// Note: a static library member is linked only when something refers to
// it, so keep a registrar in a file the program uses anyway (the one that
// defines process_file, for instance) or refer to it from there.
//
// Ownership
// ---------
// * VALUE bodies (strings, arrays, structures) are shared by link count;
//   a VARIABLE that receives a value takes a private copy (ensure_unique).
// * A STATEMENT given to TOKEN(STATEMENT *) belongs from then on to the
//   statement tokens that refer to it (link counted) and is deleted with the
//   last of them: never delete it yourself.  A statement no token refers to
//   (a compiled text, a procedure body) is deleted by its owner with delete.
// * Symbol tokens of array elements and structure members keep the body
//   that holds the element alive, so an element reference on the stack
//   never dangles when its array is replaced meanwhile.
#ifndef VELM_SCRIPT_QEL_H
#define VELM_SCRIPT_QEL_H

#include <cstdint>
#include <cstdio>
#include <string>

#include "settings/err_log.h"

class XBUFF;

namespace QEL {

class SYMBOL;
class KEYWORD;
class OPERATOR;
class VARIABLE;
class PROC;
class INTERNAL;
class SYMBOL_TABLE;
class STATEMENT;
class TOKEN;
class EVAL;
class VALUE;
class IFILE;
struct CODE;

// A built-in run by the evaluation machine: takes its operands from the
// stack itself, pushes its result, returns nonzero on success.
typedef int (EVAL::*HANDLER)();
// A C built-in or a script library function: argument count and the
// argument tokens in source order; returns the result token (tok_void for
// none, tok_error to fail the call).
typedef TOKEN (*EXTERN_FUNC)(int count, TOKEN *args);

enum VALUE_TYPE { INVALID_VALUE = 0, INT_VALUE = 1, FLOAT_VALUE = 2, STRING_VALUE = 3, ARRAY_VALUE = 4, STRUCT_VALUE = 5 };

// get_symbol_type() of symbols; 5 is what a value or statement token answers.
enum SYMBOL_KIND {
    KEYWORD_SYMBOL = 1,
    BASE_SYMBOL = 2,
    OPERATOR_SYMBOL = 3,
    VALUE_SYMBOL = 5,
    VARIABLE_SYMBOL = 6,
    PROC_SYMBOL = 7,
    INTERNAL_SYMBOL = 9,
    // The kind of the one symbol that element tokens point to: the element
    // itself is (array body, index), held in the token's value.
    ELEMENT_SYMBOL = 10
};

enum TOKEN_TYPE { SYMBOL_TOKEN = 1, VALUE_TOKEN = 2, STATEMENT_TOKEN = 3 };

// Operators the evaluation machine runs inline in their common case.
enum OPCODE {
    OPCODE_NONE = 0,
    OPCODE_VOID,
    OPCODE_ADD,
    OPCODE_SUB,
    OPCODE_MULT,
    OPCODE_LT,
    OPCODE_LE,
    OPCODE_GT,
    OPCODE_GE,
    OPCODE_EQ,
    OPCODE_NE,
    OPCODE_ASSIGN,
    OPCODE_ADD_ASSIGN,
    OPCODE_SUB_ASSIGN,
    OPCODE_DIV,
    OPCODE_MOD,
    OPCODE_DOT,
    OPCODE_ARRAY,
    OPCODE_IF,
    OPCODE_IFELSE,
    OPCODE_WHILE,
    OPCODE_FOR,
    OPCODE_ARG,
    OPCODE_RETURN
};

// ---------------------------------------------------------------- errors

struct SCRIPT_ERROR {};
struct SCRIPT_ABORT : SCRIPT_ERROR {};

extern int script_guard_depth;

class SCRIPT_GUARD {
  public:
    SCRIPT_GUARD() { ++script_guard_depth; }
    ~SCRIPT_GUARD() { --script_guard_depth; }
    SCRIPT_GUARD(const SCRIPT_GUARD &) = delete;
    SCRIPT_GUARD &operator=(const SCRIPT_GUARD &) = delete;
};

[[noreturn]] void script_fail_at(const char *function, int line, const char *file, const char *format, ...)
    VELM_PRINTF(4, 5);
#define QEL_FAIL(...) QEL::script_fail_at(__PRETTY_FUNCTION__, __LINE__, __FILE__, __VA_ARGS__)
// Reports and raises SCRIPT_ABORT (the end of the program without a guard).
[[noreturn]] void script_abort_at(const char *function, int line, const char *file, const char *format, ...)
    VELM_PRINTF(4, 5);

// Name and line counter of QEL::ifile, for "file '%s' line %d: " messages.
const char *ifile_name();
int ifile_line();
// A warning that begins with the script position.
#define QEL_REPORT(fmt, ...) X_REPORT("file '%s' line %d: " fmt, QEL::ifile_name(), QEL::ifile_line(), ##__VA_ARGS__)
#define QEL_FAIL_AT_LINE(fmt, ...) QEL_FAIL("file '%s' line %d: " fmt, QEL::ifile_name(), QEL::ifile_line(), ##__VA_ARGS__)
#define QEL_ABORT_AT_LINE(fmt, ...)                                                                                    \
    QEL::script_abort_at(__PRETTY_FUNCTION__, __LINE__, __FILE__, "file '%s' line %d: " fmt, QEL::ifile_name(),       \
                         QEL::ifile_line(), ##__VA_ARGS__)

// Copies of texts on the heap (delete[]); none for none.
char *strdup(const char *text);
char *strndup(const char *text, int n);

// ---------------------------------------------------------------- values

struct XSTRING {
    int link_cnt;
    char *text;   // owned, or none
    int len;      // characters without the terminating zero
    int cap;      // bytes allocated for text
};

class STRING {
  public:
    XSTRING *body = nullptr;

    STRING() = default;
    STRING(const char *text);
    STRING(const char *text, int len);
    STRING(const STRING &o) : body(o.body) {
        if (body)
            ++body->link_cnt;
    }
    STRING(STRING &&o) noexcept : body(o.body) { o.body = nullptr; }
    ~STRING() { reset(); }
    STRING &operator=(const char *text);
    STRING &operator=(const STRING &o);
    STRING &operator=(STRING &&o) noexcept;
    STRING &operator=(XSTRING *b);

    bool has_text() const { return body && body->text; }
    const char *get_str() const { return has_text() ? body->text : ""; }
    int get_int() const;
    double get_float() const;
    int get_len() const { return has_text() ? body->len : 0; }
    void reset() {
        if (body) {
            if (--body->link_cnt == 0)
                destroy_body(body);
            body = nullptr;
        }
    }
    void ensure_unique();
    // Appends in place when this handle holds the only link, else copies.
    void append(const char *text, int n);

    int op_eq(const STRING &o) const;
    int op_ne(const STRING &o) const;
    int op_gt(const STRING &o) const;
    int op_lt(const STRING &o) const;
    int op_le(const STRING &o) const;
    int op_ge(const STRING &o) const;

    static void destroy_body(XSTRING *b);
};

struct XARRAY {
    int link_cnt;
    int dim_cnt;
    int element_cnt;
    int dims[8];
    VALUE *elements;   // element_cnt values, invalid until set
};

class ARRAY {
  public:
    XARRAY *body = nullptr;

    ARRAY() = default;
    ARRAY(int dimensions, const int *sizes);
    ARRAY(const ARRAY &o) : body(o.body) {
        if (body)
            ++body->link_cnt;
    }
    ARRAY(ARRAY &&o) noexcept : body(o.body) { o.body = nullptr; }
    ~ARRAY() { reset(); }
    ARRAY &operator=(const ARRAY &o);
    ARRAY &operator=(ARRAY &&o) noexcept;
    void reset() {
        if (body) {
            if (--body->link_cnt == 0)
                destroy_body(body);
            body = nullptr;
        }
    }
    void ensure_unique();

    int get_dim_cnt() const;
    int get_dim(int i) const;
    int get_element_cnt() const;
    VALUE *get_element(int count, const int *indices) const;
    VALUE *get_element(int i) const;
    VALUE *get_element(int i, int j) const;
    void print_array() const;
    // ("export" is a reserved word of C++.)
    void export_to(XBUFF *buffer, const char *name) const;
    char *pack() const;                         // new[] text
    static ARRAY unpack(const char *text, bool *ok);

    static void destroy_body(XARRAY *b);
};

// ---------------------------------------------------------------- symbols

class SYMBOL {
  public:
    char *name;   // owned copy, or none
    int kind;     // same as get_symbol_type(), kept for the fast paths

    SYMBOL();
    explicit SYMBOL(const char *name);
    SYMBOL(const SYMBOL &o);
    SYMBOL &operator=(const SYMBOL &) = delete;
    virtual ~SYMBOL();
    virtual int get_symbol_type() const { return BASE_SYMBOL; }
    virtual SYMBOL *get_derived() = 0;

    const char *get_name() const { return name ? name : "<<NULL SYMBOL NAME>>"; }
    bool is_name_defined() const { return name != nullptr; }
    bool operator==(const SYMBOL &o) const;
    bool operator!=(const SYMBOL &o) const { return !(*this == o); }
};

class SYMBOL_TABLE {
  public:
    int argc = 0;
    char **argv = nullptr;
    char **envp = nullptr;
    int count = 0;
    int cap = 0;
    SYMBOL **symbols = nullptr;   // owned
    void *index = nullptr;        // name index, built for large tables

    SYMBOL_TABLE() = default;
    SYMBOL_TABLE(const SYMBOL_TABLE &o);
    SYMBOL_TABLE &operator=(const SYMBOL_TABLE &o);
    ~SYMBOL_TABLE();

    void extend(int n);
    int get_len() const { return count; }
    SYMBOL *get(int i) const;
    SYMBOL *find(const SYMBOL *key) const;
    SYMBOL *find_name(const char *name) const;
    void append(SYMBOL *s);
    void override(SYMBOL *replaced, SYMBOL *replacement);
    int get_argc() const;
    char **get_argv() const;
    char **get_envp() const;
    void set_arg(int argc, char **argv);
    void set_envp(char **envp);
    void export_to(XBUFF *buffer, const char *prefix) const;
    void dump() const;
    void save() const;
    VALUE get_value(const char *dotted_name) const;
    VALUE get_value(char **parts, int count) const;

  private:
    void clear();
    void index_add(SYMBOL *s, int pos);
    void index_drop();
};

struct XSTRUCTURE {
    int link_cnt;
    SYMBOL_TABLE members;   // VARIABLEs named by the members, in creation order
};

class STRUCTURE {
  public:
    XSTRUCTURE *body = nullptr;

    STRUCTURE() = default;
    STRUCTURE(const STRUCTURE &o) : body(o.body) {
        if (body)
            ++body->link_cnt;
    }
    STRUCTURE(STRUCTURE &&o) noexcept : body(o.body) { o.body = nullptr; }
    ~STRUCTURE() { reset(); }
    STRUCTURE &operator=(const STRUCTURE &o);
    STRUCTURE &operator=(STRUCTURE &&o) noexcept;
    void reset() {
        if (body) {
            if (--body->link_cnt == 0)
                destroy_body(body);
            body = nullptr;
        }
    }
    void ensure_unique();

    int get_len() const { return body ? body->members.get_len() : 0; }
    VARIABLE *get_member(int i) const;
    VARIABLE *get_member(const SYMBOL *name);
    VARIABLE *get_member(const char *name);
    VARIABLE *get_existing_member(const SYMBOL *name) const;
    VARIABLE *get_existing_member(const char *name) const;
    int is_member_defined(const SYMBOL *name) const { return get_existing_member(name) != nullptr; }
    void export_to(XBUFF *buffer, const char *name) const;
    void dump() const;
    void save() const;
    VALUE get_value(char **parts, int count) const;
    char *pack() const;
    static STRUCTURE unpack(const char *text, bool *ok);

    static void destroy_body(XSTRUCTURE *b);
};

[[noreturn]] void fatal_copy_type();

// A script value in two words: the type and the integer, then one word
// that is the float of a float value or the body handle of a string, array
// or structure value.  Only the member the type names is meaningful; a value
// holds a body exactly when its type is above FLOAT_VALUE.
class VALUE {
  public:
    int type = INVALID_VALUE;
    int32_t ival = 0;
    union {
        double fval = 0.0;
        uint64_t bits;   // the word as it is, for moves
        STRING sval;
        ARRAY aval;
        STRUCTURE stval;
    };

    VALUE() {}
    VALUE(long v) : type(INT_VALUE), ival(static_cast<int32_t>(v)) {}
    VALUE(int v) : type(INT_VALUE), ival(v) {}
    VALUE(double v) : type(FLOAT_VALUE), fval(v) {}
    VALUE(const STRING &s) : type(STRING_VALUE), sval(s) {}
    VALUE(STRING &&s) : type(STRING_VALUE), sval(static_cast<STRING &&>(s)) {}
    VALUE(const ARRAY &a) : type(ARRAY_VALUE), aval(a) {}
    VALUE(const STRUCTURE &s) : type(STRUCT_VALUE), stval(s) {}
    VALUE(const VALUE &o) : type(o.type), ival(o.ival) {
        if (type > FLOAT_VALUE)
            copy_body(o);
        else
            bits = o.bits;
    }
    VALUE(VALUE &&o) noexcept : type(o.type), ival(o.ival), bits(o.bits) {
        o.type = INVALID_VALUE;
        o.bits = 0;
    }
    ~VALUE() {
        if (type > FLOAT_VALUE)
            release();
    }
    VALUE &operator=(const VALUE &o);
    VALUE &operator=(VALUE &&o) noexcept;
    VALUE &operator=(long v) { return set_int(static_cast<int32_t>(v)); }
    VALUE &operator=(double v);
    VALUE &operator=(const STRING &s);
    VALUE &operator=(const ARRAY &a);
    VALUE &operator=(const STRUCTURE &s);

    VALUE &set_int(int32_t v) {
        if (type > FLOAT_VALUE)
            release();
        type = INT_VALUE;
        ival = v;
        return *this;
    }
    void release();   // back to invalid
    void ensure_unique();
    // What a variable or an element does when it receives a value: it keeps
    // a private copy (made unique before it is stored, so that an element
    // can receive the array that holds it, a[0] = a, without a cycle).
    void store(const VALUE &v);
    void store(VALUE &&v);

    int get_value_type() const { return type; }
    int get_int() const;
    double get_float() const;
    const char *get_str() const;   // static buffer for numbers
    ARRAY &get_array();
    const ARRAY &get_array() const;
    STRUCTURE &get_struct();
    const STRUCTURE &get_struct() const;
    void prepare_struct();

    VALUE op_add(const VALUE &r) const;
    VALUE op_sub(const VALUE &r) const;
    VALUE op_mult(const VALUE &r) const;
    VALUE op_div(const VALUE &r) const;
    VALUE op_mod(const VALUE &r) const;
    VALUE concat(const VALUE &r) const;
    VALUE extract(const VALUE &r) const;
    bool op_eq_bool(const VALUE &r) const;
    bool op_gt_bool(const VALUE &r) const;
    bool op_lt_bool(const VALUE &r) const;
    VALUE op_eq(const VALUE &r) const;
    VALUE op_ne(const VALUE &r) const;
    VALUE op_gt(const VALUE &r) const;
    VALUE op_ge(const VALUE &r) const;
    VALUE op_lt(const VALUE &r) const;
    VALUE op_le(const VALUE &r) const;
    VALUE op_and(const VALUE &r) const;
    VALUE op_or(const VALUE &r) const;
    VALUE op_xor(const VALUE &r) const;
    VALUE op_lshift(const VALUE &r) const;
    VALUE op_rshift(const VALUE &r) const;
    VALUE op_land(const VALUE &r) const;
    VALUE op_lor(const VALUE &r) const;
    VALUE op_not() const;
    VALUE op_lnot() const;
    VALUE op_neg() const;

  private:
    void copy_body(const VALUE &o);
};
static_assert(sizeof(VALUE) == 16, "a value is two words");

// Text form of values (document context of code objects, "$", unpack()).
char *pack(const VALUE &v);   // new[] text, or none for an invalid value
VALUE unpack(const char *text);

// ---------------------------------------------------------------- symbol kinds

class KEYWORD : public SYMBOL {
  public:
    explicit KEYWORD(const char *name) : SYMBOL(name) { kind = KEYWORD_SYMBOL; }
    int get_symbol_type() const override { return KEYWORD_SYMBOL; }
    SYMBOL *get_derived() override { return this; }
};

class INTERNAL : public SYMBOL {
  public:
    explicit INTERNAL(const char *name) : SYMBOL(name) { kind = INTERNAL_SYMBOL; }
    int get_symbol_type() const override { return INTERNAL_SYMBOL; }
    SYMBOL *get_derived() override { return this; }
};

class OPERATOR : public SYMBOL {
  public:
    int priority;
    int operands;
    HANDLER func;
    int opcode = 0;   // the machine's inline fast path, 0 for none

    OPERATOR(int priority, const char *name, HANDLER handler, int operands);
    explicit OPERATOR(const char *name);   // look-up key
    int get_symbol_type() const override { return OPERATOR_SYMBOL; }
    SYMBOL *get_derived() override { return this; }
    int get_priority() const;
    int get_operands() const { return operands; }
    HANDLER get_func() const { return func; }
    void set_func(HANDLER h) {
        func = h;
        opcode = 0;
    }
};

class VARIABLE : public SYMBOL {
  public:
    VALUE value;
    int operands;
    HANDLER func;
    EXTERN_FUNC cfunc;
    int edition;

    VARIABLE();
    explicit VARIABLE(const char *name);
    VARIABLE(const char *name, EXTERN_FUNC function, int operands);
    VARIABLE(const char *name, HANDLER handler, int operands);
    VARIABLE(const VARIABLE &o);
    int get_symbol_type() const override { return VARIABLE_SYMBOL; }
    SYMBOL *get_derived() override { return this; }

    VALUE &get_xvalue() { return value; }
    const VALUE &get_xvalue() const { return value; }
    int get_value_type() const { return value.type; }
    int get_int() const { return value.get_int(); }
    double get_float() const { return value.get_float(); }
    const char *get_str() const { return value.get_str(); }
    ARRAY &get_array() { return value.get_array(); }
    STRUCTURE &get_struct() { return value.get_struct(); }
    VARIABLE &operator=(const VALUE &v);
    VARIABLE &operator=(VALUE &&v);
    VARIABLE &operator=(const VARIABLE &o);
    int get_operands() const { return operands; }
    HANDLER get_func() const { return func; }
    EXTERN_FUNC get_extern_func();
    bool has_builtin_handler() const;
    void invalidate_func();
    void import_param(VARIABLE *other);
    int get_dim_cnt() const { return value.get_array().get_dim_cnt(); }
    VALUE *get_array_element(int i) const { return value.get_array().get_element(i); }
    VALUE *get_array_element(int i, int j) const { return value.get_array().get_element(i, j); }
    void export_to(XBUFF *buffer, const char *prefix) const;
};

class PROC : public SYMBOL {
  public:
    STATEMENT *statement = nullptr;
    // The body came from document text: a call runs it as document text
    // whoever calls, so that it loads libraries only where documents may.
    int document = 0;
    // The file of that document text (empty when not known).
    std::string document_name;

    explicit PROC(const char *name) : SYMBOL(name) { kind = PROC_SYMBOL; }
    PROC(const PROC &o) : SYMBOL(o), statement(o.statement), document(o.document), document_name(o.document_name) {
        kind = PROC_SYMBOL;
    }
    ~PROC() override;
    int get_symbol_type() const override { return PROC_SYMBOL; }
    SYMBOL *get_derived() override { return this; }
    STATEMENT *get_statement() const { return statement; }
    void set_statement(STATEMENT *s);
    int get_operands() const { return -1; }
};

// ---------------------------------------------------------------- tokens

class TOKEN {
  public:
    int tok_type;
    VALUE value;
    SYMBOL *symb;
    STATEMENT *stmt;

    TOKEN();
    TOKEN(long v) : tok_type(VALUE_TOKEN), value(v), symb(nullptr), stmt(nullptr) {}
    TOKEN(int v) : tok_type(VALUE_TOKEN), value(v), symb(nullptr), stmt(nullptr) {}
    TOKEN(double v) : tok_type(VALUE_TOKEN), value(v), symb(nullptr), stmt(nullptr) {}
    TOKEN(const char *text);
    TOKEN(const ARRAY &a) : tok_type(VALUE_TOKEN), value(a), symb(nullptr), stmt(nullptr) {}
    TOKEN(const STRUCTURE &s) : tok_type(VALUE_TOKEN), value(s), symb(nullptr), stmt(nullptr) {}
    TOKEN(const VALUE &v) : tok_type(VALUE_TOKEN), value(v), symb(nullptr), stmt(nullptr) {}
    TOKEN(VALUE &&v) : tok_type(VALUE_TOKEN), value(static_cast<VALUE &&>(v)), symb(nullptr), stmt(nullptr) {}
    TOKEN(STATEMENT *s);
    TOKEN(VARIABLE *v, int, int) : tok_type(SYMBOL_TOKEN), symb(v), stmt(nullptr) {}
    explicit TOKEN(SYMBOL *s) : tok_type(SYMBOL_TOKEN), symb(s), stmt(nullptr) {}
    TOKEN(const TOKEN &o) : tok_type(o.tok_type), value(o.value), symb(o.symb), stmt(o.stmt) {
        if (stmt)
            link_stmt();
    }
    TOKEN(TOKEN &&o) noexcept
        : tok_type(o.tok_type), value(static_cast<VALUE &&>(o.value)), symb(o.symb), stmt(o.stmt) {
        o.stmt = nullptr;
    }
    TOKEN &operator=(const TOKEN &o);
    TOKEN &operator=(TOKEN &&o) noexcept;
    ~TOKEN() {
        if (stmt)
            unlink_stmt();
    }

    int get_tok_type() const { return tok_type; }
    int get_symbol_type() const { return tok_type == SYMBOL_TOKEN ? symb->kind : VALUE_SYMBOL; }
    SYMBOL *get_symb() const { return symb; }
    STATEMENT *get_statement() const { return stmt; }
    bool is_symbol(const SYMBOL *s) const { return tok_type == SYMBOL_TOKEN && symb == s; }
    bool is_operator() const { return tok_type == SYMBOL_TOKEN && symb->kind == OPERATOR_SYMBOL; }
    bool is_variable() const { return tok_type == SYMBOL_TOKEN && symb->kind == VARIABLE_SYMBOL; }
    // An array element: the token's value holds the array, its ival the
    // position in the element vector.
    bool is_element() const { return tok_type == SYMBOL_TOKEN && symb->kind == ELEMENT_SYMBOL; }
    VALUE &element_value() const { return value.aval.body->elements[value.ival]; }
    bool is_error() const;

    VALUE &get_xvalue();
    const VALUE &get_xvalue() const;
    VARIABLE *get_variable() const;
    int get_value_type() const { return get_xvalue().get_value_type(); }
    int get_int() const { return get_xvalue().get_int(); }
    double get_float() const { return get_xvalue().get_float(); }
    const char *get_str() const { return get_xvalue().get_str(); }
    ARRAY &get_array() { return get_xvalue().get_array(); }
    STRUCTURE &get_struct() { return get_xvalue().get_struct(); }

    bool operator==(const TOKEN &o) const;
    bool operator!=(const TOKEN &o) const { return !(*this == o); }
    void invalidate_func();

  private:
    void link_stmt();
    void unlink_stmt();
};

TOKEN convert_symbol_to_token(SYMBOL *symbol, SYMBOL_TABLE *table = nullptr);
// The symbol token of element pos of an array body; the token keeps the
// body alive.
TOKEN element_of(const VALUE &array, long pos);
// Appends the export text of a value under a label (export of arrays and
// variables); a value of none gives no line.
void export_value(XBUFF *buffer, const char *label, const VALUE &v);

// ---------------------------------------------------------------- statements

class STATEMENT {
  public:
    int cnt = 0;
    int cap = 0;
    TOKEN *tokens = nullptr;
    int link_cnt = 0;   // statement tokens referring to this statement
    // The compiled form, made when the statement first runs (code.cpp);
    // dropped whenever the tokens change.
    CODE *code = nullptr;

    STATEMENT() = default;
    STATEMENT(TOKEN *tokens, int n);
    STATEMENT(const STATEMENT &) = delete;
    STATEMENT &operator=(const STATEMENT &) = delete;
    virtual ~STATEMENT();

    int get_cnt() const { return cnt; }
    TOKEN *get_line() const { return tokens; }
    void append(const TOKEN &t);
    void append(const STATEMENT *other);
    void extend(int n);
    void prune();
    void drop_code();
    int trim_last_void();
    int execute();
    void print(int depth) const;
};

// ---------------------------------------------------------------- globals

extern SYMBOL_TABLE symbol_table;
extern INTERNAL invalid_symbol;   // "<<INVALID>>", outside the table
extern SYMBOL &element_symbol;     // what element tokens point to, outside the table
extern int global_dll_edition;   // raised by the library reload
// Looks a name up in the loaded script libraries (none: no libraries).
extern EXTERN_FUNC (*library_find_func)(const char *name);

// Fills the global table (idempotent; cheap after the first call).
void init();

enum BUILTIN_STAGE { STAGE_LANGUAGE = 1, STAGE_FORM = 2, STAGE_DRAWING = 3, STAGE_FONT = 4, STAGE_DOCUMENT = 6 };
class BUILTIN_REGISTRAR {
  public:
    BUILTIN_REGISTRAR(int stage, void (*fn)());
};
// Registers a built-in variable and returns its ready-made token.
TOKEN register_builtin(const char *name, HANDLER handler, int operands);
TOKEN register_builtin(const char *name, EXTERN_FUNC function, int operands);
void install_operator_handler(const TOKEN &op, HANDLER handler);

SYMBOL *find_symbol(const char *name);
VARIABLE *get_variable(const char *name);
VARIABLE *get_variable(SYMBOL *s);
OPERATOR *get_operator(SYMBOL *s);
PROC *get_proc(SYMBOL *s);
void set_variable(const char *name, long v);
void set_variable(const char *name, float v);
void set_variable(const char *name, const char *text);
// Defines (text given) or declares (no text) a procedure; null when the
// name belongs to another kind of symbol or the text does not compile.
PROC *build_proc(const char *name, const char *text);
// Compiles a text (defined beside process_file).
STATEMENT *compile_code(const char *text);

// ---------------------------------------------------------------- input and lexer

class IFILE {
  public:
    char *name;
    FILE *fp;       // not owned
    char *text;     // owned copy of an in-memory text
    int pos;
    int line;

    IFILE(FILE *fp, const char *path);
    explicit IFILE(const char *text);
    IFILE(const char *text, int max_len);
    IFILE(const IFILE &) = delete;
    IFILE &operator=(const IFILE &) = delete;
    ~IFILE();
    int get() {
        if (fp)
            return getc(fp);
        unsigned char c = static_cast<unsigned char>(text[pos]);
        if (!c)
            return -1;
        ++pos;
        return c;
    }
};

extern IFILE *ifile;          // the input being read now
extern IFILE default_ifile;   // "<<string>>", current between compilations
extern int lookahead;         // -1: none held

// Makes an input current for its lifetime; on unwinding (a SCRIPT_ERROR)
// also drops the lookahead so the next input starts clean.
class IFILE_SCOPE {
  public:
    explicit IFILE_SCOPE(IFILE *input);
    ~IFILE_SCOPE();
    IFILE_SCOPE(const IFILE_SCOPE &) = delete;
    IFILE_SCOPE &operator=(const IFILE_SCOPE &) = delete;

  private:
    IFILE *saved;
    int uncaught;
};

constexpr int MAX_LINE_TOKENS = 256;   // slots of a token line, terminator included
constexpr int MAX_TOKEN_TEXT = 1024;   // bytes of a name, string or operator text

TOKEN read_tok();
int read_line(TOKEN *line);   // line: MAX_LINE_TOKENS slots
int check_syntax(int count, TOKEN *tokens);
int valid_righthand_operand(const TOKEN &t);
int valid_lefthand_operand(const TOKEN &t);
void process_unary_minus(int count, TOKEN *tokens);
// out: MAX_LINE_TOKENS slots; in: count tokens and one spare slot.
int rev_pol(TOKEN *out, int count, TOKEN *in);
void print_list(int count, const TOKEN *tokens, int depth);

extern int print_list_flag;
extern int print_tokenised_program_flag;

// ---------------------------------------------------------------- evaluation

extern int return_flag;
extern int break_flag;
extern int continue_flag;

constexpr int STACK_SLOTS = 1000;   // slot 0 unused
constexpr int FRAME_SLOTS = 1000;   // frame 0 means no procedure

struct PROC_FRAME {
    int argc;    // argument count
    int first;   // slot of the first argument
    int base;    // level at entry (slot of the last argument)
};

class EVAL {
  public:
    int level = 0;
    TOKEN stack[STACK_SLOTS];
    PROC_FRAME proc_stk_frame_stk[FRAME_SLOTS] = {};
    int proc_stk_frame_stk_ptr = 0;
    int run_depth = 0;   // nesting of exec_rev_pol
    // A script called from C++ code that a running script called (a
    // picture's draw procedure, say) ran out of a resource: it ended there,
    // so that the C++ code finishes its work, and the running text ends as
    // soon as that code returns to it.
    int abort_pending = 0;

    // Stack access.
    int push_value(const TOKEN &t);
    int push_value(TOKEN &&t);
    TOKEN pop_lvalue();
    TOKEN pop_lvalue2();
    TOKEN pop_value();
    STATEMENT *pop_statement();
    PROC *pop_proc();
    TOKEN peek_value(int k = 0);
    int peek_value_type(int k = 0);
    void swap_arg(int i, int j);
    void drop_arg(int n);
    int stack_level() const { return level; }
    // Drops entries down to the given level (releasing them).
    void cut_to(int new_level);
    // The value an entry stands for (a variable's value or the token's own),
    // or none for other entries; k places below the top.
    VALUE *slot_value(int k);

    int exec_rev_pol(int count, TOKEN *tokens);
    // Runs a statement: on the compiled machine, or on the token machine
    // (exec_rev_pol) while plain_machine is set.  Same meaning, same
    // reports.
    int run(STATEMENT *s);
    TOKEN invoke_qel_func(SYMBOL *function, int count, TOKEN *arguments);
    TOKEN invoke_qel_proc(SYMBOL *function, int count, TOKEN *arguments);

    // Handlers of the operator table.
    int do_eoe();
    int do_trap();
    int do_lparen();
    int do_rparen();
    int do_break();
    int do_continue();
    int do_return();
    int do_assign();
    int do_add_assign();
    int do_sub_assign();
    int do_mult_assign();
    int do_div_assign();
    int do_mod_assign();
    int do_and_assign();
    int do_or_assign();
    int do_xor_assign();
    int do_lshift_assign();
    int do_rshift_assign();
    int do_lor();
    int do_land();
    int do_or();
    int do_xor();
    int do_and();
    int do_eq();
    int do_ne();
    int do_gt();
    int do_ge();
    int do_lt();
    int do_le();
    int do_lshift();
    int do_rshift();
    int do_add();
    int do_sub();
    int do_mult();
    int do_div();
    int do_mod();
    int do_neg();
    int do_not();
    int do_lnot();
    int do_arg();
    int do_exec();
    int do_exec_extern();
    int do_exec_proc();
    int do_exec_void();
    int do_exec_if();
    int do_exec_ifelse();
    int do_exec_while();
    int do_exec_for();
    int do_exec_array();
    int do_dot();
    int do_argcnt();

    // Built-in operators and functions implemented with the language
    // built-ins (declared here because handlers are members).
    int do_dump();
    int do_save();
    int do_show();
    int do_print();
    int do_format();
    int do_getenv();
    int do_getarg();
    int do_str();
    int do_int();
    int do_float();
    int do_void();
    int do_is_valid();
    int do_invalidate();
    int do_printf();
    int do_open();
    int do_close();
    int do_read();
    int do_write();
    int do_exec_str();
    int do_obey();
    int do_array();
    int do_extend_array();
    int do_struct();
    int do_array_length();
    int do_dim_cnt();
    int do_lookup();
    int do_export();
    int do_unpack();

  private:
    typedef VALUE (VALUE::*BINARY_OP)(const VALUE &) const;
    int stack_full();
    int binary_slow(BINARY_OP op);
    int compound_assign(BINARY_OP op);
    int run_part(STATEMENT *s, int *truth);
    bool pure_int_value(const TOKEN *k, int n, int32_t *value);
    bool pure_int_condition(const TOKEN *k, int n, int *truth);
    int if_parts(STATEMENT *cond, STATEMENT *then_part, STATEMENT *else_part);
    int while_parts(STATEMENT *cond, STATEMENT *body);
    int for_parts(STATEMENT *init_part, STATEMENT *cond, STATEMENT *step, STATEMENT *body);
    int run_discard(STATEMENT *s);
    bool call_proc(PROC *p, int argc, VALUE *result);
    int call_proc_push(PROC *p, int argc);
    int push_call(PROC *p, int argc);
    int push_result(int ok, int base, int to, int32_t quick);
    int enter_proc(PROC *p, int argc, int32_t *quick);
    int run_code(STATEMENT *s, CODE *c);
    void end_outer_run(int result, int entry_level, int entry_frame);
    // The guard of a run on either machine, around `run` (which gives the
    // run's result): an abort goes on up from a nested run and ends an
    // outermost one; an error ends the run; an outermost run is tidied.
    template <class RUN> int guarded_run(bool outer, int entry_level, int entry_frame, RUN &&run) {
        int result;
        try {
            result = run();
        } catch (SCRIPT_ABORT &) {
            if (!outer) {
                --run_depth;
                throw;
            }
            result = 0;
        } catch (SCRIPT_ERROR &) {
            result = 0;
        }
        --run_depth;
        if (outer)
            end_outer_run(result, entry_level, entry_frame);
        return result;
    }
    int exec_code(CODE *c);
    friend struct CODE;
};

extern EVAL eval;
// Nonzero: statements run on the token machine (the reference the compiled
// machine is checked against); set from the environment variable
// VELM_QEL_PLAIN at start.
extern int plain_machine;

// ---------------------------------------------------------------- token globals

extern TOKEN tok_eoe, tok_hash, tok_lbrace, tok_rbrace, tok_lparen, tok_exec_break, tok_exec_continue, tok_rparen,
    tok_lbracket, tok_rbracket, tok_dump, tok_save, tok_show, tok_print, tok_return, tok_comma, tok_assign,
    tok_add_assign, tok_sub_assign, tok_mult_assign, tok_div_assign, tok_mod_assign, tok_and_assign, tok_or_assign,
    tok_xor_assign, tok_lshift_assign, tok_rshift_assign, tok_lor, tok_land, tok_or, tok_xor, tok_and, tok_eq, tok_ne,
    tok_gt, tok_ge, tok_lt, tok_le, tok_lshift, tok_rshift, tok_add, tok_sub, tok_mult, tok_div, tok_mod, tok_colon,
    tok_neg, tok_not, tok_lnot, tok_getenv, tok_getarg, tok_str, tok_arg, tok_exec, tok_exec_extern, tok_exec_proc,
    tok_exec_void, tok_exec_if, tok_exec_ifelse, tok_exec_while, tok_exec_for, tok_exec_array, tok_dot;
extern TOKEN tok_break, tok_continue, tok_if, tok_then, tok_else, tok_endif, tok_while, tok_do, tok_done, tok_for,
    tok_step, tok_include, tok_proc, tok_endproc, tok_library;
extern TOKEN tok_eol, tok_eof, tok_error;
// Built-ins the machine itself relies on: argcnt is registered here; void
// is registered (and this token set) with the language built-ins.
extern TOKEN tok_argcnt, tok_void;

}   // namespace QEL

#endif
