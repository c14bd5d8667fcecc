// The file-name template matcher: tokenizer, parser, evaluator and the
// wildcard fitting of one word.
#include "toolkit/fuzzy_compare.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "settings/err_log.h"

// Parses a template in one pass into a flat token list, kept in written order, and walks that list
// by recursive descent for each name. Tokens are told apart by type and string index, so the
// operator texts have to be entered before the parser runs. The evaluator does no bounds checks:
// it relies on the parser emptying the list when the syntax is wrong. Words are compiled on first
// use and kept by string index. compare() changes this state, so calls on one object must not
// overlap.
static const char NULL_TEXT[] = "<<NULL>>";

// strchr also finds the terminating zero of its list, so without the test of c the end of the
// template would pass for an operator.
static bool is_operator_char(char c) {
    return c && strchr("!#&(),{|}", c) != nullptr;
}

static bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

char *convert_string_to_lower_case(const char *s) {
    size_t n = strlen(s) + 1;
    char *out = new (std::nothrow) char[n];
    if (!out)
        X_FATAL("could not allocate %d bytes for string\n", (int)n);
    for (size_t i = 0; i < n; i++)
        out[i] = (s[i] >= 'A' && s[i] <= 'Z') ? char(s[i] - 'A' + 'a') : s[i];
    return out;
}

static bool known_type(int type) {
    return type == FUZZY_COMPARE::TOKEN_WORD || type == FUZZY_COMPARE::TOKEN_OPERATOR;
}

// Both fields count, because enter() gives equal text the same index whatever its type: the
// operator & is {TOKEN_OPERATOR, 5} and a quoted '&' is {TOKEN_WORD, 5}, so a quoted operator
// stays a word.
int operator==(const FUZZY_COMPARE::TOKEN &tok1, const FUZZY_COMPARE::TOKEN &tok2) {
    if (!known_type(tok1.type) || !known_type(tok2.type))
        X_FATAL("int operator==(FUZZY_COMPARE::TOKEN &tok1, FUZZY_COMPARE::TOKEN &tok2) : unknown type\n");
    return tok1.type == tok2.type && tok1.value == tok2.value;
}

int operator!=(const FUZZY_COMPARE::TOKEN &tok1, const FUZZY_COMPARE::TOKEN &tok2) {
    if (!known_type(tok1.type) || !known_type(tok2.type))
        X_FATAL("int operator!=(FUZZY_COMPARE::TOKEN &tok1, FUZZY_COMPARE::TOKEN &tok2) : unknown type\n");
    return tok1.type != tok2.type || tok1.value != tok2.value;
}

// ---------------------------------------------------------------- tokenizer

FUZZY_COMPARE::TOKEN_TBL::TOKEN_TBL(const char *text) : cursor(text), word_len(0), str_cnt(0) {
    word[0] = 0;
    end_token = enter(NULL_TEXT, TOKEN_WORD);
}

FUZZY_COMPARE::TOKEN_TBL::~TOKEN_TBL() {
    for (int i = 0; i < str_cnt; i++)
        delete[] strings[i];
}

// Searches linearly and adds the text, as a copy the table owns, when it is missing. The type is
// not stored, so equal texts share one index and one compiled pattern.
FUZZY_COMPARE::TOKEN FUZZY_COMPARE::TOKEN_TBL::enter(const char *text, int type) {
    for (int i = 0; i < str_cnt; i++)
        if (strcmp(strings[i], text) == 0)
            return TOKEN{type, i};
    // A template has at most 32 tokens, a tenth of the table's room, so
    // the table cannot fill; the check keeps it so should that change.
    if (str_cnt == MAX_STRINGS)
        X_FATAL("too many template string\n");
    size_t n = strlen(text) + 1;
    strings[str_cnt] = new char[n];
    memcpy(strings[str_cnt], text, n);
    return TOKEN{type, str_cnt++};
}

void FUZZY_COMPARE::TOKEN_TBL::list() const {
    for (int i = 0; i < str_cnt; i++)
        printf("%3d: '%s'\n", i, strings[i]);
    fflush(stdout);
}

// Keeps the last place for the terminating zero. Characters past 1023 are dropped while the cursor
// still moves on, so the rest of an overlong word does not come back as a second token.
void FUZZY_COMPARE::TOKEN_TBL::put(char c) {
    if (word_len < WORD_BUFFER_SIZE - 1)
        word[word_len++] = c;
}

// The end of a bracketed set that starts at p (just after its "["): the
// closing "]" with backslash pairs skipped, null when the template has none.
static const char *set_end(const char *p) {
    if (*p == ']')
        return p;
    while (*p && *p != ']') {
        // The test of p[1] keeps a backslash at the very end from carrying p past the terminating
        // zero.
        if (*p == '\\' && p[1])
            p++;
        p++;
    }
    return *p ? p : nullptr;
}

void FUZZY_COMPARE::TOKEN_TBL::read_plain_word() {
    while (*cursor && !is_blank(*cursor) && !is_operator_char(*cursor)) {
        char c = *cursor++;
        // A backslash takes the next character literally. It stays in the word only before *, ?, [
        // or ], where compile() needs it: a\,b\* becomes the single word a,b\*.
        if (c == '\\') {
            char e = *cursor;
            if (!e)
                break;
            cursor++;
            if (e == '*' || e == '?' || e == '[' || e == ']')
                put('\\');
            put(e);
        } else if (c == '[' && set_end(cursor)) {
            // A set is one word up to its "]", so "," and blanks inside it
            // are members rather than the end of the word.  Backslashes
            // stay for the set's own reading.
            const char *end = set_end(cursor);
            put('[');
            while (cursor < end)
                put(*cursor++);
            put(*cursor++);
        } else {
            put(c);
        }
    }
}

FUZZY_COMPARE::TOKEN FUZZY_COMPARE::TOKEN_TBL::get_next_token() {
    while (is_blank(*cursor))
        cursor++;
    word_len = 0;
    if (!*cursor) {
        word[0] = 0;
        return end_token;
    }
    char c = *cursor;
    if (is_operator_char(c)) {
        cursor++;
        char op[2] = {c, 0};
        return enter(op, TOKEN_OPERATOR);
    }
    // A quote counts only at the start of a word. Blanks and operators inside are taken as they
    // stand, but compile() still reads wildcards there; without a closing quote the word runs to
    // the end of the template.
    if (c == '\'' || c == '"') {
        cursor++;
        while (*cursor && *cursor != c)
            put(*cursor++);
        if (*cursor)
            cursor++;
    } else {
        read_plain_word();
    }
    word[word_len] = 0;
    return enter(word, TOKEN_WORD);
}

// ---------------------------------------------------------------- parser

FUZZY_COMPARE::TMPL_DESC::TMPL_DESC(FUZZY_COMPARE *fuzzy_compare, int flag)
    : owner(fuzzy_compare), disp_cond_flag(flag), case_flag(0), test_bit(1), position(0), size(0), test_cnt(1),
      extend_test_mask(0), failed(false), name(nullptr), name_len(0), lower_name(nullptr) {
    if (pre_proc_next(0)) {
        for (;;) {
            TOKEN tok = owner->tbl->get_next_token();
            if (tok == owner->tok_end)
                break;
            if (tok != owner->tok_comma && tok != owner->tok_and && tok != owner->tok_or) {
                owner->tbl->list();
                X_REPORT("FUZZY_COMPARE::TMPL_DESC::TMPL_DESC(FUZZY_COMPARE *fuzzy_compare, int disp_cond_flag) : "
                         "syntax error {%.64s}\n",
                         owner->tbl->get_str(tok.value));
                failed = true;
                break;
            }
            if (!pre_proc_tok(tok))
                break;
            if (tok == owner->tok_comma)
                test_cnt++;
            if (!pre_proc_next(0))
                break;
        }
    }
    if (failed) {
        size = 0;
        return;
    }
    // 16 + 16 bits at most: 32 tokens hold at most 16 tests.
    extend_test_mask = test_cnt >= 32 ? 0 : uint32_t(0xFFFF) << test_cnt;
}

// Appends a token to the list; a 33rd token makes the template a syntax
// error rather than ending the program.
bool FUZZY_COMPARE::TMPL_DESC::pre_proc_tok(TOKEN &tok) {
    if (size == MAX_TOKENS) {
        X_REPORT("too many template string\n");
        failed = true;
        return false;
    }
    token_list[size++] = tok;
    return true;
}

void FUZZY_COMPARE::TMPL_DESC::syntax_error(bool nest, int level, const TOKEN &tok) {
    const char *text = owner->tbl->get_str(tok.value);
    if (nest)
        X_REPORT("void FUZZY_COMPARE::TMPL_DESC::pre_proc_nest(int (level = %d)) : syntax error {%.64s}\n", level, text);
    else
        X_REPORT("void FUZZY_COMPARE::TMPL_DESC::pre_proc_next(int (level = %d)) : syntax error {%.64s}\n", level, text);
    failed = true;
}

// Reads one primary: a word, a group, or "!" or "#" before another primary. A prefix takes just
// the next primary, so "!a&b" means "(!a)&b". Each recursive call follows a stored token, so
// MAX_TOKENS also bounds the depth.
bool FUZZY_COMPARE::TMPL_DESC::pre_proc_next(int level) {
    TOKEN tok = owner->tbl->get_next_token();
    if (tok.type == TOKEN_WORD && tok != owner->tok_end) {
        if (case_flag) {
            // Under "#" the word itself is lowered, sets included, to meet the lower-case name in
            // proc_quote(). The "#" stays in the list to tell the evaluator which form of the name
            // to use.
            char *low = convert_string_to_lower_case(owner->tbl->get_str(tok.value));
            tok = owner->tbl->enter(low, TOKEN_WORD);
            delete[] low;
        }
        return pre_proc_tok(tok);
    }
    if (tok == owner->tok_case) {
        if (!pre_proc_tok(tok))
            return false;
        // Restored afterwards, so in "#a&B" the B is still matched by exact case.
        int saved = case_flag;
        case_flag = 1;
        bool ok = pre_proc_next(level);
        case_flag = saved;
        return ok;
    }
    if (tok == owner->tok_not)
        return pre_proc_tok(tok) && pre_proc_next(level);
    if (tok == owner->tok_open)
        return pre_proc_tok(tok) && pre_proc_next(level + 1) && pre_proc_nest(level + 1);
    // Braces end up here, as tokens with no place in the grammar, and so does the end token: an
    // empty template or a trailing comma is an error.
    syntax_error(false, level, tok);
    return false;
}

// Continues after the first primary of a group until its ")". The end token is no connective, so
// an unclosed group is an error, and so is a comma inside one.
bool FUZZY_COMPARE::TMPL_DESC::pre_proc_nest(int level) {
    for (;;) {
        TOKEN tok = owner->tbl->get_next_token();
        if (tok == owner->tok_close)
            return pre_proc_tok(tok);
        if (tok != owner->tok_and && tok != owner->tok_or) {
            syntax_error(true, level, tok);
            return false;
        }
        if (!pre_proc_tok(tok) || !pre_proc_next(level))
            return false;
    }
}

// ---------------------------------------------------------------- evaluator

uint32_t FUZZY_COMPARE::TMPL_DESC::proc_start(const unsigned char *n, size_t len, const unsigned char *low) {
    if (size == 0)
        return 0;
    name = n;
    name_len = len;
    lower_name = low;
    test_bit = 1;
    case_flag = 0;
    position = 0;
    uint32_t r = proc_next();
    // Connectives apply strictly left to right, with no precedence between "&" and "|": "a|b&c" is
    // "(a|b)&c", so a name that fits only a gives 1, then 1, then 0.
    while (position < size) {
        const TOKEN &tok = token_list[position++];
        if (tok == owner->tok_comma) {
            test_bit <<= 1;
            r |= proc_next();
        } else if (tok == owner->tok_and) {
            // The operand is evaluated even when it cannot change the result, because that is what
            // moves position past it.
            if (!(proc_next() & test_bit))
                r &= ~test_bit;
        } else {
            if (proc_next() & test_bit)
                r |= test_bit;
        }
    }
    // test_bit now belongs to the last test. For "a,b,c" and a name that fits a and c, r is 1 | 4
    // = 5 and becomes 0x7FFFD.
    if (r & test_bit)
        r |= extend_test_mask;
    return r;
}

uint32_t FUZZY_COMPARE::TMPL_DESC::proc_quote(int value) {
    const WORD_PATTERN &p = owner->pattern_of(value);
    // Only a "#" token sets case_flag, and compare() makes the lower-case copy whenever the list
    // has one, so lower_name is not null when it is used.
    const unsigned char *n = case_flag ? lower_name : name;
    return owner->x_compare(n, name_len, p) ? test_bit : 0;
}

// Returns test_bit or 0 and leaves position just after the primary, in step with the order in
// which pre_proc_next() stored it.
uint32_t FUZZY_COMPARE::TMPL_DESC::proc_next() {
    const TOKEN &tok = token_list[position++];
    if (tok.type == TOKEN_WORD)
        return proc_quote(tok.value);
    if (tok == owner->tok_case) {
        int saved = case_flag;
        case_flag = 1;
        uint32_t v = proc_next();
        case_flag = saved;
        return v;
    }
    if (tok == owner->tok_not)
        return (proc_next() & test_bit) ? 0 : test_bit;
    return proc_nest();  // "("
}

uint32_t FUZZY_COMPARE::TMPL_DESC::proc_nest() {
    uint32_t r = proc_next();
    for (;;) {
        const TOKEN &tok = token_list[position++];
        if (tok == owner->tok_close)
            return r;
        if (tok == owner->tok_and) {
            if (!(proc_next() & test_bit))
                r &= ~test_bit;
        } else {
            if (proc_next() & test_bit)
                r |= test_bit;
        }
    }
}

// ---------------------------------------------------------------- matcher

FUZZY_COMPARE::FUZZY_COMPARE(const char *tmpl, int flag) {
    size_t n = strlen(tmpl) + 1;
    tmpl_str = new (std::nothrow) char[n];
    if (!tmpl_str)
        X_FATAL("could not allocate %d bytes for tmpl_str\n", (int)n);
    memcpy(tmpl_str, tmpl, n);
    tbl = new TOKEN_TBL(tmpl_str);
    tok_end = tbl->get_end_token();
    tok_open = tbl->enter("(", TOKEN_OPERATOR);
    tok_close = tbl->enter(")", TOKEN_OPERATOR);
    tok_brace_open = tbl->enter("{", TOKEN_OPERATOR);
    tok_brace_close = tbl->enter("}", TOKEN_OPERATOR);
    tok_and = tbl->enter("&", TOKEN_OPERATOR);
    tok_or = tbl->enter("|", TOKEN_OPERATOR);
    tok_not = tbl->enter("!", TOKEN_OPERATOR);
    tok_case = tbl->enter("#", TOKEN_OPERATOR);
    tok_comma = tbl->enter(",", TOKEN_OPERATOR);
    // Has to come last: the parser runs in this constructor and uses tbl and the tok_ members.
    desc = new TMPL_DESC(this, flag);
}

FUZZY_COMPARE::~FUZZY_COMPARE() {
    delete desc;
    delete tbl;
    delete[] tmpl_str;
}

int FUZZY_COMPARE::compare(const char *name) {
    if (desc->get_size() == 0)
        return 0;
    size_t len = strlen(name);
    const unsigned char *low = nullptr;
    for (int i = 0; i < desc->get_size(); i++)
        if (desc->get_token(i) == tok_case) {
            lower.assign(name, len);
            for (char &c : lower)
                if (c >= 'A' && c <= 'Z')
                    c = char(c - 'A' + 'a');
            low = reinterpret_cast<const unsigned char *>(lower.data());
            break;
        }
    // With 16 tests the extend mask reaches bit 31, so the result can be negative; compare it with
    // 0 rather than testing for a positive value.
    return int(desc->proc_start(reinterpret_cast<const unsigned char *>(name), len, low));
}

const FUZZY_COMPARE::WORD_PATTERN &FUZZY_COMPARE::pattern_of(int value) {
    // Growing the vector may move the patterns, so the reference returned is good only until the
    // next call.
    if (size_t(value) >= patterns.size())
        patterns.resize(value + 1);
    WORD_PATTERN &p = patterns[value];
    if (!p.compiled)
        compile(tbl->get_str(value), p);
    return p;
}

// Turns a word (its first 64 characters) into elements; a set becomes a
// 256-bit table built on unsigned byte values.
void FUZZY_COMPARE::compile(const char *word, WORD_PATTERN &p) {
    // The cut can fall inside an escape or a set, so both check for the end below.
    size_t len = strnlen(word, WORD_MATCH_LEN);
    const unsigned char *w = reinterpret_cast<const unsigned char *>(word);
    size_t i = 0;
    while (i < len) {
        unsigned char c = w[i++];
        if (c == '*') {
            if (p.elems.empty() || p.elems.back().kind != ELEMENT::STAR)
                p.elems.push_back({ELEMENT::STAR, 0, -1});
        } else if (c == '?') {
            p.elems.push_back({ELEMENT::ANY, 0, -1});
        } else if (c == '\\') {
            // Nothing is left to escape: an element that fits no character makes the whole word
            // fit no name.
            if (i == len)
                p.elems.push_back({ELEMENT::NEVER, 0, -1});
            else
                p.elems.push_back({ELEMENT::LITERAL, w[i++], -1});
        } else if (c == '[') {
            CHAR_SET s{};
            // last is the member a following "-" would start from, or -1 for none. A comma only
            // separates and clears it; to be a member it needs a backslash.
            int last = -1;
            while (i < len && w[i] != ']') {
                unsigned char m = w[i++];
                if (m == ',') {
                    last = -1;
                } else if (m == '-') {
                    if (i == len || w[i] == ']')
                        break;
                    unsigned char to = w[i++];
                    if (to == '\\' && i < len)
                        to = w[i++];
                    if (last < 0) {
                        // No start: the "-" and the character are members.
                        s.add('-');
                        s.add(to);
                        last = to;
                    } else if (to > last) {
                        // The start is already in the set, so "c-e" adds d and e here, while a
                        // reversed range adds nothing. k is an int because an unsigned char would
                        // wrap at 255 and never end the loop.
                        for (int k = last + 1; k <= to; k++)
                            s.add((unsigned char)k);
                        last = to;
                    }
                } else {
                    if (m == '\\') {
                        if (i == len)
                            break;
                        m = w[i++];
                    }
                    s.add(m);
                    last = m;
                }
            }
            if (i < len)
                i++;  // the "]"
            sets.push_back(s);
            // The element holds an index, since growing sets may move its contents.
            p.elems.push_back({ELEMENT::SET, 0, int(sets.size() - 1)});
        } else {
            p.elems.push_back({ELEMENT::LITERAL, c, -1});
        }
    }
    p.compiled = true;
}

// Whether the whole name fits the whole word.  A "*" is tried at every
// later position by moving back only to the most recent "*": every other
// element takes exactly one character, so an earlier "*" could not make a
// fit that the latest one misses.  That keeps the work within name length
// times word length.
bool FUZZY_COMPARE::x_compare(const unsigned char *name, size_t len, const WORD_PATTERN &p) const {
    const ELEMENT *e = p.elems.data();
    size_t ne = p.elems.size();
    size_t pi = 0, ei = 0;
    // star_e is the element after the latest "*" and star_p the name position where it is being
    // tried; SIZE_MAX means no "*" so far.
    size_t star_e = SIZE_MAX, star_p = 0;
    while (pi < len) {
        // Elements may run out with name left over; that too goes back to the "*". "*a" on "aba"
        // fits the first a, tries again from position 1 and ends on the last a.
        if (ei < ne) {
            const ELEMENT &el = e[ei];
            if (el.kind == ELEMENT::STAR) {
                if (++ei == ne)
                    return true;
                star_e = ei;
                star_p = pi;
                continue;
            }
            bool fits;
            switch (el.kind) {
            case ELEMENT::ANY:
                fits = true;
                break;
            case ELEMENT::LITERAL:
                fits = name[pi] == el.c;
                break;
            case ELEMENT::SET:
                fits = sets[el.set].has(name[pi]);
                break;
            default:
                fits = false;
            }
            if (fits) {
                ei++;
                pi++;
                continue;
            }
        }
        if (star_e == SIZE_MAX)
            return false;
        // The next try of the latest "*": it takes one more character.  A
        // literal next can only fit at an occurrence of it.
        pi = ++star_p;
        ei = star_e;
        if (e[ei].kind == ELEMENT::LITERAL) {
            // The search covers each remaining start, so a miss means no fit at all. With pi at
            // len it looks at zero bytes and misses.
            const void *hit = memchr(name + pi, e[ei].c, len - pi);
            if (!hit)
                return false;
            pi = star_p = size_t(static_cast<const unsigned char *>(hit) - name);
        }
    }
    // The name is used up, so only a "*" can still fit, by taking nothing.
    while (ei < ne && e[ei].kind == ELEMENT::STAR)
        ei++;
    return ei == ne;
}
