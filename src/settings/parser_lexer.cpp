// The settings language's tokens, lexer, line reader, syntax check,
// reverse-Polish conversion and the file processor with its directives.
#include <cstdint>
#include <cerrno>
#include <cstring>
#include <string>

#include "settings/err_log.h"
#include "settings/parser.h"

// Turns settings text into executed statements. process_file reads a line of tokens through
// read_line and read_tok, handles directives and '{' '}' scopes itself, and passes the remaining
// lines through rev_pol to exec_rev_pol. Reading state, such as the file name, line count, one
// character of look-ahead and the current member scope, is static and shared by nested files, so
// guards restore part of it after an include. Names are resolved while they are read, which means
// the scope in force at that moment decides which variable a token refers to.
typedef PARSER::TOKEN TOKEN;
typedef PARSER::SYMBOL SYMBOL;
typedef PARSER::SYMBOL_TABLE SYMBOL_TABLE;
typedef PARSER::VARIABLE VARIABLE;
typedef PARSER::OPERATOR OPERATOR;
typedef PARSER::VALUE VALUE;

const char *PARSER::fname = "<<stdin>>";
int PARSER::line_cnt = 0;
// -2 means that no character is held. It has to differ from every value getc can return, and EOF
// is -1 in the usual C libraries.
int PARSER::lookahead = -2;
SYMBOL_TABLE *PARSER::symbol_table_variable = nullptr;
SYMBOL_TABLE *PARSER::symbol_table_stk[PARSER::MAX_SCOPES + 1] = {};
int PARSER::symbol_table_stk_ptr = 0;
int PARSER::include_depth = 0;
bool PARSER::last_op_dot = false;
int PARSER::recoverable_depth = 0;

// While recoverable_depth is above zero the error travels as an exception, which lets process_file
// close its file and the guards restore their state; otherwise the program ends.
void PARSER::stop() {
    if (recoverable_depth > 0)
        throw ABORT();
    xabort(1);
}

// ---- tokens

TOKEN::TOKEN() : tok_type(tok_invalid.tok_type), value(nullptr), symbol(tok_invalid.symbol) {}

// For a variable, value points at the variable's own storage, so the token shows whatever the
// variable holds when it is read.
TOKEN::TOKEN(SYMBOL *s) : tok_type(SYMBOL_TOK), value(nullptr), symbol(s) {
    if (s && s->get_symbol_type() == SYMBOL::VARIABLE_SYM)
        value = static_cast<VARIABLE *>(s)->get_value();
}

TOKEN::TOKEN(long v) : tok_type(VALUE_TOK), own_value(v), value(&own_value), symbol(nullptr) {}
TOKEN::TOKEN(double v) : tok_type(VALUE_TOK), own_value(v), value(&own_value), symbol(nullptr) {}
TOKEN::TOKEN(const char *v) : tok_type(VALUE_TOK), own_value(v), value(&own_value), symbol(nullptr) {}
TOKEN::TOKEN(const VALUE &v) : tok_type(VALUE_TOK), own_value(v), value(&own_value), symbol(nullptr) {}

// A value token has to point at its own copy; taking over t.value would leave it pointing into t,
// which may be gone first. Symbol tokens share the pointer on purpose.
TOKEN::TOKEN(const TOKEN &t) : tok_type(t.tok_type), value(t.value), symbol(t.symbol) {
    if (tok_type == VALUE_TOK) {
        own_value = *t.value;
        value = &own_value;
    }
}

TOKEN &TOKEN::operator=(const TOKEN &t) {
    if (this == &t)
        return *this;
    if (t.tok_type == VALUE_TOK) {
        VALUE copy = *t.value;
        own_value = copy;
        value = &own_value;
        symbol = nullptr;
    } else {
        value = t.value;
        symbol = t.symbol;
    }
    tok_type = t.tok_type;
    return *this;
}

// A value token has no symbol, so a fixed number is returned rather than following a null pointer.
int TOKEN::get_symbol_type() const {
    if (tok_type == VALUE_TOK)
        return 5;
    return symbol->get_symbol_type();
}

// Symbols compare by address, which works because a look-up yields the same object for the same
// name in a table. Values compare through op_eq, and a void answer counts as unequal. A quoted
// "else" is a value and so never equals tok_else.
bool TOKEN::operator==(const TOKEN &t) const {
    if (tok_type != t.tok_type)
        return false;
    if (tok_type == SYMBOL_TOK)
        return symbol == t.symbol;
    VALUE eq = value->op_eq(*t.value);
    return eq.get_value_type() != VALUE::VOID_VALUE && eq.get_int() != 0;
}

bool TOKEN::is_operator() const {
    return tok_type == SYMBOL_TOK && symbol->get_symbol_type() == SYMBOL::OPERATOR_SYM;
}

bool TOKEN::is_operand() const {
    return tok_type == VALUE_TOK || symbol->get_symbol_type() == SYMBOL::VARIABLE_SYM;
}

// ---- the lexer

namespace {

// Peeks: repeated calls return the same character until consume drops it.
int next_char(FILE *fp) {
    if (PARSER::lookahead == -2)
        PARSER::lookahead = getc(fp);
    return PARSER::lookahead;
}

void consume() {
    PARSER::lookahead = -2;
}

bool is_digit(int c) {
    return c >= '0' && c <= '9';
}

bool is_letter(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_operator_char(int c) {
    // Zero is excluded because strchr would find the string's terminator.
    return c != 0 && strchr("=?+-*/%><&|^~!$.#(){}", c) != nullptr;
}

[[noreturn]] void token_too_long(const char *what) {
    PARSER_FATAL("file '%s' line %d: %s longer than %d characters\n", PARSER::fname, PARSER::line_cnt, what,
                 (int)PARSER::MAX_TOKEN_CHARS);
}

// A name becomes the symbol of that name; a variable name inside a member
// scope is the member of the scope (created there when absent).
TOKEN name_token(const char *name) {
    // Operator words and keywords are found by this first look-up and stay reserved inside scopes
    // too. Inside {net, a new name port is added both at top level, without a value, and to net;
    // the token refers to the one in net.
    SYMBOL *s = PARSER::symbol_table.find(name);
    if (!s) {
        s = new PARSER::VARIABLE(name);
        PARSER::symbol_table.append(s);
    }
    if (PARSER::symbol_table_variable && s->get_symbol_type() == SYMBOL::VARIABLE_SYM) {
        SYMBOL *m = PARSER::symbol_table_variable->find(name);
        if (!m) {
            m = new PARSER::VARIABLE(name);
            PARSER::symbol_table_variable->append(m);
        }
        s = m;
    }
    return TOKEN(s);
}

} // namespace

// Reads one token and leaves the character after it in lookahead when it had to be peeked at. A
// minus sign is not part of a number; process_unary_minus deals with it later.
TOKEN PARSER::read_tok(FILE *fp) {
    int c = next_char(fp);
    while (c == ' ' || c == '\t') {
        consume();
        c = next_char(fp);
    }
    if (c == '\n') {
        consume();
        ++line_cnt;
        return tok_eol;
    }
    if (c == EOF) {
        consume();
        return tok_eof;
    }
    if (c == '\'' || c == '"') {
        int quote = c;
        consume();
        std::string text;
        for (;;) {
            // Reads past the look-ahead, which is possible because consume has just emptied it.
            // Backslashes are kept as ordinary characters.
            c = getc(fp);
            if (c == EOF || c == quote)
                break;
            if (text.size() == MAX_TOKEN_CHARS)
                token_too_long("text");
            text += (char)c;
        }
        return TOKEN(text.c_str());
    }
    if (is_digit(c)) {
        uint32_t ipart = 0;
        int digits = 0;
        while (is_digit(c)) {
            if (++digits > MAX_TOKEN_CHARS)
                token_too_long("number");
            // Unsigned arithmetic wraps instead of overflowing; read back as 32-bit signed,
            // 4294967295 becomes -1.
            ipart = ipart * 10u + (uint32_t)(c - '0');
            consume();
            c = next_char(fp);
        }
        if (c != '.')
            return TOKEN((long)(int32_t)ipart);
        consume();
        c = next_char(fp);
        long double v = (int32_t)ipart;
        long double scale = 1;
        while (is_digit(c)) {
            if (++digits > MAX_TOKEN_CHARS)
                token_too_long("number");
            // The fraction is gathered as a whole number and divided once at the end: 3.25 gives v
            // = 325 and scale = 100. The digit limit covers both sides of the point.
            v = v * 10 + (c - '0');
            scale *= 10;
            consume();
            c = next_char(fp);
        }
        return TOKEN((double)(v / scale));
    }
    if (is_letter(c)) {
        std::string name;
        while (is_letter(c) || is_digit(c) || c == '_' || c == '$') {
            if (name.size() == MAX_TOKEN_CHARS)
                token_too_long("name");
            name += (char)c;
            consume();
            c = next_char(fp);
        }
        return name_token(name.c_str());
    }
    if (is_operator_char(c)) {
        char op[4] = {(char)c, 0, 0, 0};
        consume();
        int d = next_char(fp);
        // A comment ends the line like a newline does, so tokens before it still form a statement.
        if (c == '/' && d == '/') {
            consume();
            do {
                d = getc(fp);
            } while (d != '\n' && d != EOF);
            if (d == EOF)
                return tok_eof;
            ++line_cnt;
            return tok_eol;
        }
        static const char *const pairs[] = {">=", ">>", "<=", "<<", "==", "!=", "&&", "||", "+=",
                                            "-=", "*=", "/=", "%=", "&=", "|=", "^="};
        for (const char *p : pairs) {
            if (p[0] == c && p[1] == d) {
                op[1] = (char)d;
                consume();
                // Only a doubled '<' or '>' can take a third character. If the next one is not
                // '=', it stays in lookahead for the following token.
                if ((c == '<' || c == '>') && d == c && next_char(fp) == '=') {
                    op[2] = '=';
                    consume();
                }
                break;
            }
        }
        SYMBOL *s = symbol_table.find(op);
        if (!s || s->get_symbol_type() != SYMBOL::OPERATOR_SYM)
            PARSER_FATAL("file '%s' line %d: invalid char '%c' found\n", fname, line_cnt, c);
        return TOKEN(s);
    }
    PARSER_FATAL("file '%s' line %d: invalid char '%c' found\n", fname, line_cnt, c);
}

// Stores the end token at tokens[n], so the array needs MAX_LINE_TOKENS + 1 places. Blank lines
// are skipped, which leaves 0 to mean end of file; a last line without a newline is returned
// first.
int PARSER::read_line(FILE *fp, TOKEN *tokens) {
    for (;;) {
        int n = 0;
        for (;;) {
            TOKEN t = read_tok(fp);
            if (t == tok_eol || t == tok_eof) {
                tokens[n] = t;
                if (n == 0 && t == tok_eol)
                    break;   // an empty line: read the next one
                return n;
            }
            // The newline of this line is not yet counted, hence the + 1.
            if (n == MAX_LINE_TOKENS)
                PARSER_FATAL("file '%s' line %d: more than %d tokens in one line\n", fname, line_cnt + 1,
                             (int)MAX_LINE_TOKENS);
            tokens[n++] = t;
        }
    }
}

// ---- syntax check and reverse-Polish order

void PARSER::process_unary_minus(int n, TOKEN *tokens) {
    for (int i = 0; i < n; ++i) {
        if (tokens[i] != tok_sub)
            continue;
        if (i == 0 || (tokens[i - 1].is_operator() && tokens[i - 1] != tok_rparen))
            tokens[i] = tok_neg;
    }
}

namespace {

bool is_prefix(const TOKEN &t) {
    return t.is_operator() && PARSER::get_operator(t.get_symb())->get_operand_cnt() == 1;
}

bool is_right_operand(const TOKEN &t) {
    return t.is_operand() || t == tok_lparen || is_prefix(t);
}

} // namespace

// Returns 0 for misplaced operands or operators. Parentheses and other symbols with an operand
// count of 0 pass unchecked; their balance is settled by rev_pol and do_lparen.
int PARSER::check_syntax(int n, TOKEN *tokens) {
    // The next loop passes every non-operand to get_operator, which is fatal for anything but an
    // operator.
    for (int i = 0; i < n; ++i) {
        const TOKEN &t = tokens[i];
        if (!t.is_operator() && !t.is_operand())
            PARSER_FATAL("file '%s' line %d: invalid token type\n", fname, line_cnt);
    }
    for (int i = 0; i < n; ++i) {
        const TOKEN &t = tokens[i];
        if (t.is_operand()) {
            if (i > 0 && tokens[i - 1].is_operand())
                return 0;
            continue;
        }
        int operands = get_operator(t.get_symb())->get_operand_cnt();
        if (operands == 1) {
            if (i == n - 1 || !is_right_operand(tokens[i + 1]))
                return 0;
            if (i > 0 && !tokens[i - 1].is_operator())
                return 0;
        } else if (operands == 2) {
            if (i == 0 || i == n - 1)
                return 0;
            if (!tokens[i - 1].is_operand() && tokens[i - 1] != tok_rparen)
                return 0;
            if (!is_right_operand(tokens[i + 1]))
                return 0;
        }
    }
    return 1;
}

// Orders tokens with an operator stack: 2 + 3 * 4 becomes 2 3 4 * +. Both arrays come from the
// caller; tokens is altered and needs a writable place at index n.
int PARSER::rev_pol(TOKEN *out, int n, TOKEN *tokens) {
    process_unary_minus(n, tokens);
    if (!check_syntax(n, tokens)) {
        X_REPORT("file '%s' line %d: syntax error\n", fname, line_cnt);
        return 0;
    }
    // The end marker has priority 0, so it drives every waiting operator to the output.
    tokens[n] = tok_eoe;
    TOKEN stack[MAX_LINE_TOKENS + 1];
    int sp = 0;
    int m = 0;
    for (int i = 0; i <= n; ++i) {
        const TOKEN &t = tokens[i];
        if (t.is_operand()) {
            out[m++] = t;
            continue;
        }
        OPERATOR *op = get_operator(t.get_symb());
        // A prefix operator has no operand yet, so it must not pop anything: in ! ~a, equal
        // priorities would otherwise send '!' out before its operand.
        if (op->get_operand_cnt() == 1 || t == tok_lparen) {
            stack[sp++] = t;
            continue;
        }
        int prio = op->get_priority();
        // Equal priority pops too, which groups from the left: 8 - 3 - 2 gives 3.
        while (sp > 0 && get_operator(stack[sp - 1].get_symb())->get_priority() >= prio)
            out[m++] = stack[--sp];
        if (t == tok_rparen) {
            // '(' has priority 1 and ')' has 2, so popping stops at the '(' that is then dropped
            // here.
            if (sp == 0 || stack[sp - 1] != tok_lparen)
                PARSER_FATAL("file '%s' line %d: ')' found without matching '('\n", fname, line_cnt);
            --sp;
            continue;
        }
        stack[sp++] = t;
    }
    return m;
}

// ---- the file processor

namespace {

// Keeps the processor's file name and line count across a nested file,
// also when the nested file's processing is abandoned.
struct FILE_STATE_GUARD {
    const char *fname = PARSER::fname;
    int line_cnt = PARSER::line_cnt;
    ~FILE_STATE_GUARD() {
        PARSER::fname = fname;
        PARSER::line_cnt = line_cnt;
    }
};

struct INCLUDE_DEPTH_GUARD {
    INCLUDE_DEPTH_GUARD() { ++PARSER::include_depth; }
    ~INCLUDE_DEPTH_GUARD() { --PARSER::include_depth; }
};

// The value of the tokens after a directive word.
VALUE directive_value(int n, TOKEN *tokens, TOKEN *list) {
    int m = PARSER::rev_pol(list, n, tokens);
    return PARSER::exec_rev_pol(m, list);
}

} // namespace

void PARSER::process_file(const char *name) {
    FILE *fp = fopen(name, "r");
    if (!fp)
        PARSER_FATAL("error %d detected while trying to open file '%s' for reading\n", errno, name);
    try {
        process_file(fp, name);
    } catch (...) {
        fclose(fp);
        throw;
    }
    // The lexer sees a read error as a plain end of file, so it is checked for here, after the
    // lines read so far have run. It is picked up before fclose, which ends the stream and may
    // change errno.
    bool read_failed = ferror(fp) != 0;
    int read_errno = errno;
    if (fclose(fp) != 0)
        PARSER_FATAL("error %d detected while trying to close file '%s'\n", errno, name);
    if (read_failed)
        PARSER_FATAL("error %d detected while trying to read file '%s'\n", read_errno, name);
}

void PARSER::process_file(FILE *fp, const char *name) {
    FILE_STATE_GUARD saved;
    fname = name;
    line_cnt = 0;
    // Nothing is lost for an including file: its line was read through the end, which leaves the
    // look-ahead empty.
    lookahead = -2;

    // Conditionals belong to one file; level 0 stands for the file itself and is active.
    bool active[MAX_COND_LEVELS + 1];
    bool else_seen[MAX_COND_LEVELS + 1];
    int level = 0;
    active[0] = true;
    else_seen[0] = false;

    TOKEN tokens[MAX_LINE_TOKENS + 2];
    TOKEN list[MAX_LINE_TOKENS + 1];
    for (;;) {
        int n = read_line(fp, tokens);
        if (n == 0)
            break;
        bool hash = tokens[0] == tok_hash && n >= 2;
        if (hash && tokens[1] == tok_if) {
            if (level == MAX_COND_LEVELS)
                PARSER_FATAL("file '%s' line %d: conditional stack overflow (#if nested too deeply)\n", fname,
                             line_cnt);
            ++level;
            else_seen[level] = false;
            active[level] = false;
            // Inside a skipped block the condition is not evaluated, so it has no side effects and
            // the level stays off.
            if (active[level - 1])
                active[level] = directive_value(n - 2, tokens + 2, list).get_int() != 0;
            continue;
        }
        if (hash && tokens[1] == tok_endif) {
            if (level == 0)
                PARSER_FATAL("file '%s' line %d: unmatched #endif\n", fname, line_cnt);
            --level;
            continue;
        }
        if (hash && tokens[1] == tok_else) {
            if (level == 0)
                PARSER_FATAL("file '%s' line %d: #else found outside #if..#endif block\n", fname, line_cnt);
            if (else_seen[level])
                PARSER_FATAL("file '%s' line %d: #else found inside #else..#endif block\n", fname, line_cnt);
            else_seen[level] = true;
            // In a skipped outer block the inner level must stay off; flipping it would switch its
            // #else part on.
            if (active[level - 1])
                active[level] = !active[level];
            continue;
        }
        // Skipped lines have already been through the lexer, so their names exist and an invalid
        // character in them is still fatal.
        if (!active[level])
            continue;
        if (hash && tokens[1] == tok_include) {
            VALUE v = directive_value(n - 2, tokens + 2, list);
            // Owns the name while the nested call has fname pointing at it; the guard there
            // restores fname before this string goes away.
            std::string include_name = v.get_str();
            if (include_depth >= MAX_INCLUDE_DEPTH)
                PARSER_FATAL("file '%s' line %d: #include nested too deeply (more than %d files)\n", fname, line_cnt,
                             (int)MAX_INCLUDE_DEPTH);
            INCLUDE_DEPTH_GUARD depth;
            process_file(include_name.c_str());
            continue;
        }
        if (tokens[0] == tok_lbrace) {
            if (n < 2 || tokens[1].get_tok_type() != TOKEN::SYMBOL_TOK ||
                tokens[1].get_symbol_type() != SYMBOL::VARIABLE_SYM)
                PARSER_FATAL("file '%s' line %d: syntax error: variable name expected after '{'\n", fname, line_cnt);
            if (symbol_table_stk_ptr == MAX_SCOPES)
                PARSER_FATAL("file '%s' line %d: member scope stack overflow ('{' nested more than %d deep)\n", fname,
                             line_cnt, (int)MAX_SCOPES);
            // Saves the enclosing scope, null at top level, for the matching '}'. The variable was
            // resolved in that enclosing scope when the line was read, so scopes nest.
            symbol_table_stk[++symbol_table_stk_ptr] = symbol_table_variable;
            VARIABLE *var = get_variable(tokens[1].get_symb());
            var->init_own_symbol_table();
            symbol_table_variable = var->get_own_symbol_table();
            continue;
        }
        if (tokens[0] == tok_rbrace) {
            if (symbol_table_stk_ptr == 0)
                PARSER_FATAL("file '%s' line %d: unmatched '}' found\n", fname, line_cnt);
            symbol_table_variable = symbol_table_stk[symbol_table_stk_ptr--];
            continue;
        }
        // The result is dropped; after a reported error in a statement, reading goes on with the
        // next line.
        int m = rev_pol(list, n, tokens);
        exec_rev_pol(m, list);
    }
}
