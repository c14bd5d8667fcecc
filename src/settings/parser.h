// The settings language: values, tokens, the symbol table, the lexer, the
// line and directive processor and the reverse-Polish evaluator that read
// velm.ini into the settings symbol table.
#ifndef VELM_SETTINGS_PARSER_H
#define VELM_SETTINGS_PARSER_H

#include <cstdio>

class PARSER {
  public:
    class EVAL;
    class SYMBOL_TABLE;

    // A value: void, 32-bit integer, double or text (owned).
    class VALUE {
      public:
        enum { VOID_VALUE = 0, INT_VALUE = 1, FLOAT_VALUE = 2, STR_VALUE = 3 };
        VALUE();
        VALUE(const VALUE &v);
        VALUE(int v);
        VALUE(long v);
        VALUE(double v);
        VALUE(const char *v);
        ~VALUE();
        VALUE &operator=(const VALUE &v);
        VALUE &operator=(int v);
        VALUE &operator=(long v);
        VALUE &operator=(double v);
        VALUE &operator=(const char *v);

        int get_value_type() const { return type; }
        int get_int() const;
        double get_float() const;
        // A text stays in the value; a number is formatted into one shared
        // scratch area that the next such conversion overwrites.
        const char *get_str() const;

        VALUE op_add(const VALUE &r) const;
        VALUE op_sub(const VALUE &r) const;
        VALUE op_mult(const VALUE &r) const;
        VALUE op_div(const VALUE &r) const;
        VALUE op_mod(const VALUE &r) const;
        VALUE op_neg() const;
        VALUE op_eq(const VALUE &r) const;
        VALUE op_ne(const VALUE &r) const;
        VALUE op_gt(const VALUE &r) const;
        VALUE op_ge(const VALUE &r) const;
        VALUE op_lt(const VALUE &r) const;
        VALUE op_le(const VALUE &r) const;
        VALUE op_and(const VALUE &r) const;
        VALUE op_or(const VALUE &r) const;
        VALUE op_xor(const VALUE &r) const;
        VALUE op_not() const;
        VALUE op_land(const VALUE &r) const;
        VALUE op_lor(const VALUE &r) const;
        VALUE op_lnot() const;
        VALUE op_lshift(const VALUE &r) const;
        VALUE op_rshift(const VALUE &r) const;
        VALUE concat(const VALUE &r) const;   // two texts joined
        VALUE extract(const VALUE &r) const;  // left text without the right text at its start

        // Heap copy of a text (array new); fatal when out of memory.
        static char *strdup(const char *s);

      private:
        void clear();
        int type;
        int ival;
        double fval;
        char *sval;
    };

    // Symbols: keywords, operators, variables and internal markers.
    class SYMBOL {
      public:
        enum { KEYWORD_SYM = 1, SYMBOL_SYM = 2, OPERATOR_SYM = 3, VARIABLE_SYM = 6, INTERNAL_SYM = 7 };
        explicit SYMBOL(const char *name);
        virtual ~SYMBOL();
        virtual int get_symbol_type() const { return SYMBOL_SYM; }
        virtual SYMBOL *get_derived();
        const char *get_name() const { return name; }
        bool operator==(const SYMBOL &s) const;
        SYMBOL(const SYMBOL &) = delete;
        SYMBOL &operator=(const SYMBOL &) = delete;

      private:
        char *name;
    };

    class KEYWORD : public SYMBOL {
      public:
        explicit KEYWORD(const char *name) : SYMBOL(name) {}
        int get_symbol_type() const override { return KEYWORD_SYM; }
        SYMBOL *get_derived() override { return this; }
    };

    class INTERNAL : public SYMBOL {
      public:
        explicit INTERNAL(const char *name) : SYMBOL(name) {}
        int get_symbol_type() const override { return INTERNAL_SYM; }
        SYMBOL *get_derived() override { return this; }
    };

    typedef int (EVAL::*HANDLER)();

    class OPERATOR : public SYMBOL {
      public:
        // A search key: no priority (asking for it is fatal), no operands.
        explicit OPERATOR(const char *name);
        OPERATOR(const char *name, int priority, int operand_cnt, HANDLER handler);
        int get_symbol_type() const override { return OPERATOR_SYM; }
        SYMBOL *get_derived() override { return this; }
        int get_priority() const;
        int get_operand_cnt() const { return operand_cnt; }
        HANDLER get_handler() const { return handler; }

      private:
        int priority;
        int operand_cnt;
        HANDLER handler;
    };

    class VARIABLE : public SYMBOL {
      public:
        explicit VARIABLE(const char *name);
        ~VARIABLE() override;
        int get_symbol_type() const override { return VARIABLE_SYM; }
        SYMBOL *get_derived() override { return this; }
        VALUE *get_value() { return &value; }
        VARIABLE &operator=(const VALUE &v);
        void init_own_symbol_table();
        SYMBOL_TABLE *get_own_symbol_table() const { return members; }

      private:
        VALUE value;
        SYMBOL_TABLE *members;
    };

    static VARIABLE *get_variable(SYMBOL *s);
    static OPERATOR *get_operator(SYMBOL *s);

    // An owning, growable table of symbols kept in the order they were added.
    class SYMBOL_TABLE {
      public:
        SYMBOL_TABLE();
        ~SYMBOL_TABLE();
        SYMBOL_TABLE(const SYMBOL_TABLE &) = delete;
        SYMBOL_TABLE &operator=(const SYMBOL_TABLE &) = delete;

        SYMBOL *find(const SYMBOL *s) const;
        SYMBOL *find(const char *name) const;
        void append(SYMBOL *s);   // the table takes the symbol over
        int get_count() const { return count; }
        SYMBOL *get_item(int i) const { return items[i]; }

        // The command line and environment, kept without copying for getarg
        // and getenv; the vectors must live for the whole run.
        static void set_arg(int argc, char **argv);
        static void set_envp(char **envp);
        static int get_argc();
        static char **get_argv();
        static char **get_envp();

        // Dotted look-up ("file_sel.width"); void when nothing answers.
        VALUE get_value(const char *dotted_name) const;
        VALUE get_value(char **parts, int nparts) const;
        // Same, yielding the variable itself (null when absent).
        VARIABLE *find_variable(char **parts, int nparts) const;

        void dump() const;   // listing through report()
        void save() const;   // settings text through report()

      private:
        void dump_level(int level) const;
        void save_level(int level) const;
        static int argc;
        static char **argv;
        static char **envp;
        int count;
        int size;
        SYMBOL **items;
    };

    // The unit of lines, compiled lists and the evaluation stack.
    class TOKEN {
      public:
        enum { SYMBOL_TOK = 1, VALUE_TOK = 2 };
        TOKEN();   // a copy of tok_invalid
        explicit TOKEN(SYMBOL *s);
        explicit TOKEN(long v);
        explicit TOKEN(double v);
        explicit TOKEN(const char *v);
        explicit TOKEN(const VALUE &v);
        TOKEN(const TOKEN &t);
        TOKEN &operator=(const TOKEN &t);
        int get_tok_type() const { return tok_type; }
        int get_symbol_type() const;   // 5 for a value token
        VALUE *get_value() const { return value; }
        SYMBOL *get_symb() const { return symbol; }
        bool operator==(const TOKEN &t) const;
        bool operator!=(const TOKEN &t) const { return !(*this == t); }
        bool is_operator() const;
        bool is_operand() const;

      private:
        int tok_type;
        VALUE own_value;
        VALUE *value;
        SYMBOL *symbol;
    };

    // The stack machine that runs one compiled statement.
    class EVAL {
      public:
        enum { STACK_SLOTS = 10 };
        EVAL() : level(0) {}
        bool push_value(const TOKEN &t);
        bool pop_value(TOKEN &t);
        bool pop_lvalue(TOKEN &t);
        int stack_level() const { return level; }

        int do_eoe();
        int do_trap();
        int do_lparen();
        int do_rparen();
        int do_dump();
        int do_save();
        int do_show();
        int do_print();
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
        int do_getenv();
        int do_getarg();
        int do_str();
        int do_int();
        int do_float();
        int do_void();
        int do_dot();

      private:
        typedef VALUE (VALUE::*BINARY)(const VALUE &) const;
        typedef VALUE (VALUE::*UNARY)() const;
        int binary(BINARY op);
        int unary(UNARY op);
        int compound_assign(BINARY op);
        int level;
        TOKEN stk[STACK_SLOTS];
    };

    enum {
        MAX_LINE_TOKENS = 255,   // tokens of one line before its end marker
        MAX_TOKEN_CHARS = 1023,  // characters of one text or name
        MAX_COND_LEVELS = 9,     // nested #if levels
        MAX_SCOPES = 9,          // open member scopes
        MAX_INCLUDE_DEPTH = 16,  // nested #include files
        MAX_NAME_CHARS = 254,    // dotted names looked up
        MAX_NAME_PARTS = 10,
    };

    static void process_file(const char *name);
    static void process_file(FILE *fp, const char *name);
    static TOKEN read_tok(FILE *fp);
    static int read_line(FILE *fp, TOKEN *tokens);
    static int check_syntax(int n, TOKEN *tokens);
    static void process_unary_minus(int n, TOKEN *tokens);
    static int rev_pol(TOKEN *out, int n, TOKEN *tokens);
    static VALUE exec_rev_pol(int n, TOKEN *list);

    // Ends a failing operation of the settings language: the program stops
    // with status 1, unless a reload is running (recoverable_depth > 0), in
    // which case processing of the file is abandoned with ABORT.
    struct ABORT {};
    [[noreturn]] static void stop();
    static int recoverable_depth;

    static const char *fname;
    static int line_cnt;
    static int lookahead;   // -2 when no character is held
    static SYMBOL_TABLE *symbol_table_variable;
    static SYMBOL_TABLE *symbol_table_stk[MAX_SCOPES + 1];
    static int symbol_table_stk_ptr;
    static int include_depth;
    static bool last_op_dot;

    static SYMBOL_TABLE symbol_table;
};

// The predefined tokens of the symbol table, in the order they were made.
extern PARSER::TOKEN tok_eol, tok_eof, tok_invalid, tok_error;
extern PARSER::TOKEN tok_eoe, tok_hash, tok_lbrace, tok_rbrace, tok_lparen, tok_rparen, tok_dump, tok_save, tok_show,
    tok_print, tok_assign, tok_add_assign, tok_sub_assign, tok_mult_assign, tok_div_assign, tok_mod_assign,
    tok_and_assign, tok_or_assign, tok_xor_assign, tok_lshift_assign, tok_rshift_assign, tok_lor, tok_land, tok_or,
    tok_xor, tok_and, tok_eq, tok_ne, tok_gt, tok_ge, tok_lt, tok_le, tok_lshift, tok_rshift, tok_add, tok_sub, tok_mult,
    tok_div, tok_mod, tok_neg, tok_not, tok_lnot, tok_getenv, tok_getarg, tok_str, tok_int, tok_float, tok_void,
    tok_dot;
extern PARSER::TOKEN tok_if, tok_else, tok_endif, tok_include;

// A fatal failure of the settings language (see PARSER::stop).
#define PARSER_FATAL(...)                                                                                              \
    do {                                                                                                               \
        x_report_error(__PRETTY_FUNCTION__, __LINE__, __FILE__, __VA_ARGS__);                                          \
        PARSER::stop();                                                                                                \
    } while (0)

#endif
