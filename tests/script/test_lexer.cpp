// The line lexer: tokens, literals, names, operators, comments, lines and
// the faults a script text can have.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qelcore_helpers.h"
#include "script/qel.h"

using namespace QEL;

namespace {

// The tokens of a text, each written as the listing writes it.
std::vector<std::string> lex(const char *text) {
    init();
    IFILE in(text);
    IFILE_SCOPE scope(&in);
    std::vector<std::string> out;
    for (;;) {
        // Ends at the end-of-input token, which is left out of the list. A newline in the text
        // does show up, as "<<EOL>>", so a text holding only a comment gives an empty list.
        TOKEN t = read_tok();
        if (t.is_symbol(tok_eof.symb))
            break;
        // The prefix keeps the integer 5 ("i:5") apart from the string '5' ("s:5"). Tokens that
        // are not values are known by the name of their symbol.
        if (t.tok_type == VALUE_TOKEN) {
            const char *kind = t.value.type == INT_VALUE ? "i:" : t.value.type == FLOAT_VALUE ? "f:" : "s:";
            out.push_back(kind + std::string(t.value.get_str()));
        } else {
            out.push_back(t.symb->get_name());
        }
    }
    return out;
}

typedef std::vector<std::string> WORDS;

}   // namespace

TEST(Lexer, TokensOfTexts) {
    // Operators take the longest match from the left: "!=!==&&&||" splits as != != = && & ||. A
    // number ends at the first character that cannot continue it, so "12ab" is two tokens, and '$'
    // belongs to a name only after its first character.
    struct {
        const char *text;
        WORDS words;
    } cases[] = {
        {"a = b + 12", {"a", "=", "b", "+", "i:12"}},
        {"x>=1>>2<<=3>>=4", {"x", ">=", "i:1", ">>", "i:2", "<<=", "i:3", ">>=", "i:4"}},
        {"a+=b-=c*=d/=e%=f&=g|=h^=i", {"a", "+=", "b", "-=", "c", "*=", "d", "/=", "e", "%=", "f", "&=", "g", "|=", "h", "^=", "i"}},
        {"!=!==&&&||", {"!=", "!=", "=", "&&", "&", "||"}},
        {"3.", {"f:3"}},
        {"3.25", {"f:3.25"}},
        {".5", {".", "i:5"}},
        {"12ab", {"i:12", "ab"}},
        {"a$b $a", {"a$b", "$", "a"}},
        {"a_1 b2", {"a_1", "b2"}},
        {"'it\"s' \"a'b\" ''", {"s:it\"s", "s:a'b", "s:"}},
        {"'two\nlines'", {"s:two\nlines"}},
        {"x // comment ; \\ here\ny", {"x", "<<EOL>>", "y"}},
        {"// only a comment", {}},
        {"\t a\t\t", {"a"}},
        {"4294967297", {"i:1"}},   // wraps at 32 bits
        {"@0 ?x #{}[],:~", {"@", "i:0", "?", "x", "#", "{", "}", "[", "]", ",", ":", "~"}},
        {"'unterminated", {"s:unterminated"}},
    };
    for (auto &c : cases)
        EXPECT_EQ(lex(c.text), c.words) << c.text;
}

TEST(Lexer, LongFractionsStayFinite) {
    // These 3002 characters are far past the 1023 allowed for a name or string, a limit that does
    // not hold for numbers. The digits also outrun the range of a double if gathered as one whole
    // number, hence the check on the leading digits: infinity or NaN would not start with 1.5.
    std::string text = "1." + std::string(3000, '5');
    WORDS w = lex(text.c_str());
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].substr(0, 5), "f:1.5");
}

TEST(Lexer, NamesBecomeGlobalVariablesAndAreCaseSensitive) {
    lex("Fresh_Name_X");
    SYMBOL *s = find_symbol("Fresh_Name_X");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->get_symbol_type(), VARIABLE_SYMBOL);
    EXPECT_EQ(find_symbol("fresh_name_x"), nullptr);
    // Counted after the first lex() made the symbol, so the two further uses, and the init()
    // inside lex(), must add nothing to the table.
    int before = symbol_table.get_len();
    lex("Fresh_Name_X Fresh_Name_X");
    EXPECT_EQ(symbol_table.get_len(), before);   // one shared symbol
    lex("if");
    EXPECT_EQ(find_symbol("if")->get_symbol_type(), KEYWORD_SYMBOL);
}

TEST(Lexer, LineCounterAndLookahead) {
    init();
    IFILE in("a\n\n'x\ny'\nb");
    IFILE_SCOPE scope(&in);
    TOKEN line[MAX_LINE_TOKENS];
    // The count leaves out the token that ends the line; that one is stored just after the counted
    // ones, which is why line[1] is checked below when the count is 1.
    EXPECT_EQ(read_line(line), 1);
    EXPECT_EQ(in.line, 1);
    EXPECT_EQ(read_line(line), 1);   // the blank line is skipped
    EXPECT_EQ(in.line, 4);           // the newline inside the string counts
    EXPECT_EQ(lookahead, -1);
    EXPECT_EQ(read_line(line), 1);   // last line without a newline
    EXPECT_TRUE(line[1].is_symbol(tok_eof.symb));
    EXPECT_EQ(read_line(line), 0);
    EXPECT_EQ(read_line(line), 0);   // and it stays at the end
}

TEST(Lexer, FileInput) {
    FILE *fp = tmpfile();
    fputs("q1 = 5\nq1 + 1", fp);
    // Without this, reading would start where the writing stopped and find no text.
    rewind(fp);
    init();
    IFILE in(fp, "some/path.qel");
    IFILE_SCOPE scope(&in);
    TOKEN line[MAX_LINE_TOKENS];
    EXPECT_EQ(read_line(line), 3);
    EXPECT_STREQ(ifile_name(), "some/path.qel");
    EXPECT_EQ(read_line(line), 3);
    EXPECT_EQ(read_line(line), 0);
    fclose(fp);
}

TEST(Lexer, InMemoryInputWithLimit) {
    // The limit cuts the text before its end: 'd' is never delivered, and get() goes on answering
    // -1 once the three characters are used up.
    IFILE in("abcdef", 3);
    EXPECT_EQ(in.get(), 'a');
    EXPECT_EQ(in.get(), 'b');
    EXPECT_EQ(in.get(), 'c');
    EXPECT_EQ(in.get(), -1);
    EXPECT_EQ(in.get(), -1);
    EXPECT_STREQ(in.name, "<<string>>");
}

TEST(Lexer, FaultsFailTheCompilationNotTheProgram) {
    struct {
        std::string text;
        const char *message;
    } cases[] = {
        {"x = 1;", "file '<<string>>' line 0: invalid char ';' found\n"},
        {"a\n_a", "file '<<string>>' line 1: invalid char '_' found\n"},
        {"x\r\n", "invalid char '\r' found\n"},
        {"x = `y`", "invalid char '`' found\n"},
        {"n = " + std::string(1100, 'n'), "name or string longer than 1023 characters\n"},
        {"'" + std::string(1024, 's') + "'", "name or string longer than 1023 characters\n"},
    };
    for (auto &c : cases) {
        LOG_CAPTURE log;
        EXPECT_EQ(compile_lines(c.text.c_str()), nullptr);
        EXPECT_TRUE(log.has(c.message)) << log.text();
        // A failed compilation must leave no character held back and no input selected, or the
        // next text would begin with remains of this one.
        EXPECT_EQ(lookahead, -1);
        EXPECT_EQ(ifile, &default_ifile);
    }
    // A string of exactly 1023 characters is fine.
    std::string ok = "'" + std::string(1023, 's') + "'";
    RUN_RESULT r = run_lines(ok.c_str());
    EXPECT_EQ(r.value.sval.get_len(), 1023);
}

TEST(Lexer, TooManyTokensOnALine) {
    std::string text = "1";
    for (int i = 0; i < 127; ++i)
        text += " + 1";   // 255 tokens: the most a line holds
    // 128 ones joined by 127 plus signs make 255 tokens and the sum 128; one more " + 1" brings
    // the line to 257.
    RUN_RESULT r = run_lines(text.c_str());
    EXPECT_EQ(r.value.get_int(), 128);
    LOG_CAPTURE log;
    text += " + 1";
    EXPECT_EQ(compile_lines(text.c_str()), nullptr);
    EXPECT_TRUE(log.has("syntax error, more than 255 tokens in line\n"));
}

TEST(Lexer, UnguardedFaultStopsTheProgram) {
    // read_tok() is called directly here, not through compile_lines(), so the fault ends the
    // process with code 1. EXPECT_EXIT runs the block in a child process, which keeps the other
    // tests going.
    EXPECT_EXIT(
        {
            IFILE in("x;");
            IFILE_SCOPE scope(&in);
            read_tok();
            read_tok();
        },
        ::testing::ExitedWithCode(1), "invalid char ';' found");
}
