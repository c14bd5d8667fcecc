// The line lexer of QEL.
#include <cstring>

#include "script/qel.h"

namespace QEL {

namespace {

bool is_letter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_name_char(int c) { return is_letter(c) || is_digit(c) || c == '_' || c == '$'; }

const char OPERATOR_CHARS[] = "=?+-*/%><&|^~!$@.,:#()[]{}";

// The held character is dropped before failing, because nothing after the failure macro runs. The
// limit is one below the buffer size to leave room for the terminator.
[[noreturn]] void text_too_long() {
    lookahead = -1;
    QEL_FAIL_AT_LINE("syntax error, name or string longer than %d characters\n", MAX_TOKEN_TEXT - 1);
}

// An unknown name becomes a variable at once, so a later use of the same name finds the same
// symbol.
TOKEN name_token(const char *buf) {
    SYMBOL *s = symbol_table.find_name(buf);
    if (!s) {
        s = new VARIABLE(buf);
        symbol_table.append(s);
    }
    return TOKEN(s);
}

}   // namespace

// Starts with the character the previous call left in lookahead and must leave it right on each
// way out: the character read past this token, or -1 when nothing was read ahead.
TOKEN read_tok() {
    init();
    IFILE *in = ifile;
    int c = lookahead;
    if (c == -1)
        c = in->get();
    while (c == ' ' || c == '\t')
        c = in->get();
    if (c == '\n') {
        lookahead = -1;
        ++in->line;
        return tok_eol;
    }
    if (c == -1) {
        lookahead = -1;
        return tok_eof;
    }
    char buf[MAX_TOKEN_TEXT];
    int n = 0;

    // There are no escapes: the text runs to the same quote character, so the other kind may
    // appear inside. End of input closes the string as well, and line breaks inside it still count
    // as lines.
    if (c == '"' || c == '\'') {
        int quote = c;
        for (;;) {
            c = in->get();
            if (c == quote || c == -1)
                break;
            if (c == '\n')
                ++in->line;
            if (n >= MAX_TOKEN_TEXT - 1)
                text_too_long();
            buf[n++] = static_cast<char>(c);
        }
        lookahead = -1;
        return TOKEN(VALUE(STRING(buf, n)));
    }

    if (is_digit(c)) {
        // Unsigned arithmetic makes large numbers wrap instead of overflowing a signed int:
        // 4294967297 gives 1.
        uint32_t iv = 0;
        while (is_digit(c)) {
            iv = iv * 10u + static_cast<uint32_t>(c - '0');
            c = in->get();
        }
        if (c != '.') {
            lookahead = c;
            return TOKEN(static_cast<int>(static_cast<int32_t>(iv)));
        }
        // Digits after the point extend acc while div tracks the scale: for "2.75" acc goes 2, 27,
        // 275 and div ends at 100. "5." without further digits is still a double.
        long double acc = static_cast<int32_t>(iv), div = 1.0L;
        c = in->get();
        while (is_digit(c)) {
            // Digits beyond what a double can hold change nothing; stop
            // before the divisor overflows.
            if (div < 1e40L) {
                acc = acc * 10 + (c - '0');
                div *= 10;
            }
            c = in->get();
        }
        lookahead = c;
        return TOKEN(static_cast<double>(acc / div));
    }

    if (is_letter(c)) {
        while (is_name_char(c)) {
            if (n >= MAX_TOKEN_TEXT - 1)
                text_too_long();
            buf[n++] = static_cast<char>(c);
            c = in->get();
        }
        buf[n] = 0;
        lookahead = c;
        return name_token(buf);
    }

    // c > 0 is needed because strchr also matches the terminator when asked for 0.
    if (c > 0 && std::strchr(OPERATOR_CHARS, c)) {
        int c2 = in->get();
        // A comment swallows its newline and yields the end-of-line token itself, so the code
        // before it on the line ends normally.
        if (c == '/' && c2 == '/') {
            do
                c2 = in->get();
            while (c2 != '\n' && c2 != -1);
            lookahead = -1;
            if (c2 == '\n') {
                ++in->line;
                return tok_eol;
            }
            return tok_eof;
        }
        buf[n++] = static_cast<char>(c);
        bool two = (c == '>' && (c2 == '=' || c2 == '>')) || (c == '<' && (c2 == '=' || c2 == '<')) ||
                   (c == '=' && c2 == '=') || (c == '!' && c2 == '=') || (c == '&' && c2 == '&') ||
                   (c == '|' && c2 == '|') || (c2 == '=' && c && std::strchr("+-*/%&|^", c));
        if (two) {
            buf[n++] = static_cast<char>(c2);
            lookahead = -1;
            // Only the shifts can grow to three characters: ">>=" is one operator, while in "x>>1"
            // the "1" goes back to lookahead.
            if ((c == '>' && c2 == '>') || (c == '<' && c2 == '<')) {
                int c3 = in->get();
                if (c3 == '=')
                    buf[n++] = '=';
                else
                    lookahead = c3;
            }
        } else {
            lookahead = c2;
        }
        buf[n] = 0;
        SYMBOL *s = symbol_table.find_name(buf);
        // A combination not registered as an operator falls through to the error below.
        if (s && s->kind == OPERATOR_SYMBOL)
            return TOKEN(s);
    }

    lookahead = -1;
    QEL_FAIL_AT_LINE("invalid char '%c' found\n", c);
}

// Fills line with the tokens of the next non-blank line and stores the end token at line[n], which
// n does not count. A return of 0 means that the input ended; line[0] is then the end-of-file
// token.
int read_line(TOKEN *line) {
    for (;;) {
        int n = 0;
        for (;;) {
            TOKEN t = read_tok();
            if (t.is_symbol(tok_eol.symb) || t.is_symbol(tok_eof.symb)) {
                line[n] = static_cast<TOKEN &&>(t);
                break;
            }
            // Tested after the end token, so a line of exactly MAX_LINE_TOKENS - 1 tokens is
            // accepted and the last slot stays free for the end token.
            if (n >= MAX_LINE_TOKENS - 1) {
                // Skip the rest of the line so that the next read starts clean.
                int c = lookahead == -1 ? ifile->get() : lookahead;
                while (c != '\n' && c != -1)
                    c = ifile->get();
                if (c == '\n')
                    ++ifile->line;
                lookahead = -1;
                QEL_FAIL_AT_LINE("syntax error, more than %d tokens in line\n", MAX_LINE_TOKENS - 1);
            }
            line[n++] = static_cast<TOKEN &&>(t);
        }
        // Lines that are empty or hold only a comment are skipped here; end of input is not, or
        // the loop would never finish.
        if (n == 0 && line[0].is_symbol(tok_eol.symb))
            continue;
        if (print_list_flag && n > 0)
            print_list(n, line, 0);
        return n;
    }
}

}   // namespace QEL
