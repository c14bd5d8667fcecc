// The file-name template matcher: the documented cases, masks, syntax
// errors, agreement with fnmatch(3) on random words, and random templates.
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <fnmatch.h>
#include <random>
#include <string>
#include <unistd.h>

#include "settings/err_log.h"
#include "settings/settings_test_util.h"
#include "toolkit/fuzzy_compare.h"

namespace {

// Standard output goes to a file for the life of the object (the matcher
// lists its token table there on some syntax errors).
class CapturedStdout {
  public:
    // Works on descriptor 1, not on the stdio stream, so whatever reaches the descriptor is
    // caught. The order counts: text already waiting in stdout's buffer is flushed first, or it
    // would land in the temporary file, and the real output is saved with dup before dup2 replaces
    // it.
    CapturedStdout() {
        fflush(stdout);
        saved_ = dup(1);
        fp_ = tmpfile();
        dup2(fileno(fp_), 1);
    }
    // Flushes while descriptor 1 still names the temporary file, so late captured text does not
    // spill into the real output. Only then is the saved descriptor put back. The temporary file
    // vanishes when it is closed.
    ~CapturedStdout() {
        fflush(stdout);
        dup2(saved_, 1);
        close(saved_);
        fclose(fp_);
    }
    // May be called more than once. Descriptor 1 and fp_ share one file offset, so the rewind also
    // moves the place where the next output would go; reading on to the end of the file puts it
    // back, and later output is appended.
    std::string text() {
        fflush(stdout);
        std::string s;
        rewind(fp_);
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, fp_)) > 0)
            s.append(buf, n);
        return s;
    }

  private:
    int saved_;
    FILE *fp_;
};

// Builds a new matcher for each call and returns the raw mask, so callers can check which tests
// matched and not only whether one did. Both captures keep reports of bad templates out of the
// test's own output.
int match(const char *tmpl, const char *name) {
    CapturedLog log;
    CapturedStdout out;
    FUZZY_COMPARE fc(tmpl, 0);
    return fc.compare(name);
}

// The mask of a template of n tests whose test k (from 1) matched alone.
int mask(int k, int n) {
    // Test k owns bit k - 1. The arithmetic is unsigned because the mask can reach bit 31.
    unsigned r = 1u << (k - 1);
    // When the last test matches, the 16 bits above its own are set as well. mask(1, 1) is
    // 0x1FFFF, mask(2, 2) is 2 | 0x3FFFC = 0x3FFFE, while mask(1, 2) stays 1. With n = 16 the
    // extension ends exactly at bit 31.
    if (k == n)
        r |= 0xFFFFu << n;
    return int(r);
}

// The expected value is the whole mask, extension bits included, so a row fails when the right
// name matches through the wrong test.
struct Row {
    const char *tmpl;
    const char *name;
    int expected;
};

TEST(FuzzyCompare, DocumentedCasesGiveTheirMasks) {
    // The answer of a template with a single test, 0x1FFFF. Rows that expect a plain 1 have a
    // further test after the one that matched, so nothing is extended.
    const int ONE = mask(1, 1);
    const Row rows[] = {
        {"*", "anything", ONE},
        {"*", ".profile", ONE},
        {"*", "", ONE},
        {"*.c", "a.c", ONE},
        {"*.c", ".c", ONE},
        {"*.c", "a.cc", 0},
        {"a*b*c", "abc", ONE},
        {"a*b*c", "aXbYc", ONE},
        {"a*b*c", "aXbYcd", 0},
        {"?", "", 0},
        {"?", "x", ONE},
        {"??", "ab", ONE},
        {"??", "a", 0},
        {"??", "abc", 0},
        {"[a-c,x]*", "apple", ONE},
        {"[a-c,x]*", "b", ONE},
        {"[a-c,x]*", "cat", ONE},
        {"[a-c,x]*", "xylo", ONE},
        {"[a-c,x]*", "dog", 0},
        {"[a-c,x]*", ",x", 0},
        {"[]", "", 0},
        {"[]", "a", 0},
        {"[]", "[]", 0},
        {"a[]*", "ab", 0},
        {"[\\]]", "]", ONE},
        {"[\\]]", "\\", 0},
        {"#*.GIF", "x.gif", ONE},
        {"#*.GIF", "X.GIF", ONE},
        {"*.GIF", "X.GIF", ONE},
        {"*.GIF", "x.gif", 0},
        {"*.c,*.h", "a.c", 1},
        {"*.c,*.h", "a.h", 0x3FFFE},
        {"*.c,*.h", "a.o", 0},
        {"a,b,c", "c", mask(3, 3)},
        {"a,b,c", "b", mask(2, 3)},
        {"!*.o", "a.o", 0},
        {"!*.o", "a.c", ONE},
        {"*.c&!test*", "a.c", ONE},
        {"*.c&!test*", "test.c", 0},
        {"(*.c|*.h)&a*", "a.h", ONE},
        {"(*.c|*.h)&a*", "b.h", 0},
        {"*.c|*.h&a*", "b.c", 0},
        {"*.c|*.h&a*", "a.c", ONE},
        {"'my file*'", "my file.txt", ONE},
        {"'my file*'", "myfile.txt", 0},
        {"\"a,b\"", "a,b", ONE},
        {"a\\*,b", "a*", 1},
        {"a\\*,b", "ab", 0},
        {"a\\*,b", "b", mask(2, 2)},
        {"#(A*|B*)&!*.O", "a.c", ONE},
        // "#" reaches only the primary after it.
        {"#(A*|B*)&!*.O", "b.o", ONE},
        {"#(A*|B*)&!*.O", "b.O", 0},
        {"  *.c  ,\t*.h ", "x.h", mask(2, 2)},
    };
    // Rows are checked with EXPECT, so one wrong row does not hide the ones after it; the message
    // tells which it was.
    for (const Row &r : rows)
        EXPECT_EQ(match(r.tmpl, r.name), r.expected) << "template {" << r.tmpl << "} name {" << r.name << "}";
}

// The rows where the template language is not fnmatch(3): the matcher's
// own answers.
TEST(FuzzyCompare, OwnRulesWhereFnmatchDiffers) {
    const int ONE = mask(1, 1);
    // Exactly as long as the part of a word that takes part in matching; the check at the end of
    // this test adds one character to it.
    std::string a64(64, 'a');
    const Row rows[] = {
        // "!" is no negation inside a set; it is an ordinary member.
        {"[!a]", "!", ONE},
        {"[!a]", "a", ONE},
        {"[!a]", "b", 0},
        // An open "[" runs to the end of the word.
        {"a[bc", "ab", ONE},
        {"a[bc", "ac", ONE},
        {"a[bc", "a[bc", 0},
        // "," separates items of a set; it is no member.
        {"[a,b]", "b", ONE},
        {"[a,b]", ",", 0},
        // A set's "," is not the end of a test.
        {"[a,b],c", "c", mask(2, 2)},
        // a-c-f is the range a to f.
        {"[a-c-f]", "e", ONE},
        {"[a-c-f]", "-", 0},
        // A reversed range adds nothing more.
        {"[z-a]", "z", ONE},
        {"[z-a]", "m", 0},
        // A "-" with no start holds "-" and the character after it.
        {"[-a]", "-", ONE},
        {"[-a]", "a", ONE},
        {"[b,-x]", "x", ONE},
        {"[b,-x]", "-", ONE},
        {"[b,-x]", "c", 0},
        // Escaped members.
        {"[\\-\\,]", "-", ONE},
        {"[\\-\\,]", ",", ONE},
        // A backslash that ends a quoted word matches nothing.
        {"'a\\'", "a\\", 0},
        {"'a\\'", "a", 0},
        // A backslash at the end of the template is dropped.
        {"a\\", "a", ONE},
        // Unquoted "\\" is one backslash dropped before the second, which
        // then escapes "b".
        {"a\\\\b", "ab", ONE},
        {"a\\\\b", "a\\b", 0},
        // Bytes above 0x7F in sets and ranges are unsigned.
        {"[\x80-\xFF]", "\xC3", ONE},
        {"[\x80-\xFF]", "z", 0},
    };
    for (const Row &r : rows)
        EXPECT_EQ(match(r.tmpl, r.name), r.expected) << "template {" << r.tmpl << "} name {" << r.name << "}";

    // Only the first 64 characters of a word take part.
    std::string w = a64 + "b";
    // The word is 64 times "a" and then "b". The "b" is dropped, so the 64 letters alone match,
    // and the word does not match its own text because the 65th character is left over.
    EXPECT_EQ(match(w.c_str(), a64.c_str()), ONE);
    EXPECT_EQ(match(w.c_str(), w.c_str()), 0);
}

// The report is searched for inside the log, so other text may stand around it, but its own
// wording must agree to the letter, line end included.
struct ErrorRow {
    const char *tmpl;
    const char *report;
    bool listed;  // the token table goes to standard output
};

TEST(FuzzyCompare, SyntaxErrorsReportAndMatchNothing) {
    const ErrorRow rows[] = {
        {"(*.c", "void FUZZY_COMPARE::TMPL_DESC::pre_proc_nest(int (level = 1)) : syntax error {<<NULL>>}\n", false},
        {"((a)", "void FUZZY_COMPARE::TMPL_DESC::pre_proc_nest(int (level = 1)) : syntax error {<<NULL>>}\n", false},
        {"(a b)", "void FUZZY_COMPARE::TMPL_DESC::pre_proc_nest(int (level = 1)) : syntax error {b}\n", false},
        {"*.{c,h}",
         "FUZZY_COMPARE::TMPL_DESC::TMPL_DESC(FUZZY_COMPARE *fuzzy_compare, int disp_cond_flag) : syntax error {{}\n",
         true},
        {"a b",
         "FUZZY_COMPARE::TMPL_DESC::TMPL_DESC(FUZZY_COMPARE *fuzzy_compare, int disp_cond_flag) : syntax error {b}\n",
         true},
        {"", "void FUZZY_COMPARE::TMPL_DESC::pre_proc_next(int (level = 0)) : syntax error {<<NULL>>}\n", false},
        {"a,", "void FUZZY_COMPARE::TMPL_DESC::pre_proc_next(int (level = 0)) : syntax error {<<NULL>>}\n", false},
        {"()", "void FUZZY_COMPARE::TMPL_DESC::pre_proc_next(int (level = 1)) : syntax error {)}\n", false},
        {"((&", "void FUZZY_COMPARE::TMPL_DESC::pre_proc_next(int (level = 2)) : syntax error {&}\n", false},
        {"#}", "void FUZZY_COMPARE::TMPL_DESC::pre_proc_next(int (level = 0)) : syntax error {}}\n", false},
    };
    for (const ErrorRow &r : rows) {
        CapturedLog log;
        CapturedStdout out;
        FUZZY_COMPARE fc(r.tmpl, 0);
        // A template that fails keeps no tokens at all, not even those before the error: "a b"
        // does not match "a".
        EXPECT_EQ(fc.get_tmpl_desc().get_size(), 0) << r.tmpl;
        EXPECT_EQ(fc.compare("a"), 0) << r.tmpl;
        EXPECT_EQ(fc.compare(""), 0) << r.tmpl;
        EXPECT_EQ(fc.compare("a.c"), 0) << r.tmpl;
        std::string text = log.text();
        EXPECT_NE(text.find(r.report), std::string::npos) << r.tmpl << " reported: " << text;
        std::string listing = out.text();
        if (r.listed) {
            // Searching backwards from position 0 can succeed only at 0, so this asks whether the
            // listing starts with the first table entry.
            EXPECT_EQ(listing.rfind("  0: '<<NULL>>'\n", 0), 0u) << listing;
        } else {
            EXPECT_EQ(listing, "") << r.tmpl;
        }
    }
}

TEST(FuzzyCompare, ListingNamesEveryTokenText) {
    CapturedLog log;
    CapturedStdout out;
    // Two words with no operator between them are a syntax error that prints the table. The fixed
    // texts fill entries 0 to 9, so the template's words follow from 10 in the order they were
    // read.
    FUZZY_COMPARE fc("x y", 0);
    EXPECT_EQ(out.text(), "  0: '<<NULL>>'\n  1: '('\n  2: ')'\n  3: '{'\n  4: '}'\n  5: '&'\n  6: '|'\n  7: '!'\n"
                          "  8: '#'\n  9: ','\n 10: 'x'\n 11: 'y'\n");
}

TEST(FuzzyCompare, ReportedTokenIsCutTo64Characters) {
    std::string longword(100, 'q');
    std::string tmpl = "a " + longword;
    CapturedLog log;
    CapturedStdout out;
    FUZZY_COMPARE fc(tmpl.c_str(), 0);
    std::string text = log.text();
    // The braces on both sides make the count exact: with one "q" more or less than 64 the text
    // would not be found.
    EXPECT_NE(text.find("syntax error {" + std::string(64, 'q') + "}\n"), std::string::npos) << text;
}

TEST(FuzzyCompare, ThirtyTwoTokensAcceptedTheThirtyThirdIsASyntaxError) {
    // "!a" and fifteen "|a": 32 tokens.
    std::string t32 = "!a";
    for (int i = 0; i < 15; i++)
        t32 += "|a";
    {
        CapturedLog log;
        FUZZY_COMPARE fc(t32.c_str(), 0);
        EXPECT_EQ(fc.get_tmpl_desc().get_size(), 32);
        // Both names match, by different branches: "a" through the "|a" parts and "b" through
        // "!a". This holds only if "!" reaches no further than the first "a".
        EXPECT_EQ(fc.compare("a"), mask(1, 1));
        EXPECT_EQ(fc.compare("b"), mask(1, 1));
        EXPECT_EQ(log.text(), "");
    }
    // One more "!" would be valid syntax, so only the token limit can reject this template.
    std::string t33 = "!" + t32;
    {
        CapturedLog log;
        FUZZY_COMPARE fc(t33.c_str(), 0);
        EXPECT_EQ(fc.get_tmpl_desc().get_size(), 0);
        EXPECT_EQ(fc.compare("a"), 0);
        EXPECT_NE(log.text().find(" : too many template string\n"), std::string::npos) << log.text();
    }
    // Sixteen tests, the most 32 tokens hold: the extend mask fills the
    // upper half.
    std::string t16 = "a";
    for (int i = 0; i < 15; i++)
        t16 += ",b";
    CapturedLog log;
    FUZZY_COMPARE fc(t16.c_str(), 0);
    EXPECT_EQ(fc.get_tmpl_desc().get_test_cnt(), 16);
    // "b" matches tests 2 to 16, which are bits 1 to 15. The last test is among them, so bits 16
    // to 31 are filled too and only bit 0 stays clear. For "a" the last test fails and nothing is
    // extended.
    EXPECT_EQ(unsigned(fc.compare("b")), 0xFFFFFFFEu);
    EXPECT_EQ(fc.compare("a"), 1);
}

TEST(FuzzyCompare, LowerCaseCopy) {
    // "@" and "[" lie just outside A to Z and "`" just before "a", so a range wrong by one would
    // change them. The byte above 0x7F must also come through unchanged.
    char *s = convert_string_to_lower_case("AbZ-\xC4@[`");
    EXPECT_STREQ(s, "abz-\xC4@[`");
    // The copy belongs to the caller and comes from new[].
    delete[] s;
}

TEST(FuzzyCompare, TokensOfUnknownTypeStopTheProgram) {
    FUZZY_COMPARE::TOKEN good{FUZZY_COMPARE::TOKEN_WORD, 1}, bad{7, 1};
    EXPECT_TRUE(good == good);
    EXPECT_FALSE(good != good);
    // EXPECT_EXIT runs the comparison in a child process, so the exit does not end the test run.
    // The unknown type stands once on the right and once on the left, through both operators.
    EXPECT_EXIT((void)(good == bad), ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT((void)(bad != good), ::testing::ExitedWithCode(1), "");
}

// ------------------------------------------------- agreement with fnmatch

std::string random_word(std::mt19937 &rng, bool casefold) {
    // Only pieces that mean the same in both languages: each "[" is closed or escaped, no set
    // holds "!" or ",", and no backslash stands alone.
    static const char *const pieces[] = {"a", "b", "c", ".", "?", "*", "**", "\\*", "\\?", "\\[", "\\a",
                                         "[abc]", "[a-c]", "[b.]", "[c]", "x"};
    static const char *const upper[] = {"A", "B", "C"};
    std::string w;
    // At most seven pieces of up to five characters give 35, which stays below the 64 characters
    // of a word that take part. Zero pieces give an empty word, which the caller must replace.
    int n = std::uniform_int_distribution<int>(0, 7)(rng);
    for (int i = 0; i < n; i++) {
        if (casefold && rng() % 4 == 0)
            w += upper[rng() % 3];
        else
            w += pieces[rng() % (sizeof pieces / sizeof pieces[0])];
    }
    return w;
}

std::string random_name(std::mt19937 &rng, bool casefold) {
    // Both alphabets have eight characters, which the "% 8" below relies on. This one puts
    // wildcard characters into names, where they must count as ordinary text.
    static const char plain[] = "abc.*?[x";
    static const char mixed[] = "abcABC.x";
    const char *alpha = casefold ? mixed : plain;
    std::string s;
    int n = std::uniform_int_distribution<int>(0, 9)(rng);
    for (int i = 0; i < n; i++)
        s += alpha[rng() % 8];
    return s;
}

TEST(FuzzyCompare, RandomWordsAnswerLikeFnmatch) {
    // A fixed seed lets a failing case come up again on the next run.
    std::mt19937 rng(20261219);
    CapturedLog log;
    int matched = 0, total = 0;
    for (int t = 0; t < 3000; t++) {
        bool casefold = t % 3 == 0;
        std::string word = random_word(rng, casefold);
        if (word.empty())
            word = "*";
        // The matcher gets the case rule as a "#" in the template, fnmatch as a flag, so the bare
        // word is kept for fnmatch. An empty word was replaced above because an empty template is
        // a syntax error.
        std::string tmpl = casefold ? "#" + word : word;
        FUZZY_COMPARE fc(tmpl.c_str(), 0);
        for (int k = 0; k < 20; k++) {
            std::string name = random_name(rng, casefold);
            // Half of the names are made to fit more often: the word with
            // its wildcards filled in.
            if (k % 2) {
                name.clear();
                for (size_t i = 0; i < word.size(); i++) {
                    char c = word[i];
                    // An escaped character goes into the name as itself. Taking it here also means
                    // that a "[" seen further down does open a set.
                    if (c == '\\' && i + 1 < word.size())
                        name += word[++i];
                    else if (c == '*')
                        name += random_name(rng, casefold).substr(0, rng() % 3);
                    else if (c == '?')
                        name += "abc"[rng() % 3];
                    else if (c == '[') {
                        // The first member stands for the set: "[a-c]" gives "a". The index then
                        // moves to the closing bracket and the loop steps past it.
                        name += word[i + 1];
                        i = word.find(']', i);
                    } else
                        name += c;
                }
            }
            // fnmatch returns 0 for a match and compare returns 0 for none, so the two are brought
            // to the same sense first.
            bool expect = fnmatch(word.c_str(), name.c_str(), casefold ? FNM_CASEFOLD : 0) == 0;
            bool got = fc.compare(name.c_str()) != 0;
            EXPECT_EQ(got, expect) << "template {" << tmpl << "} name {" << name << "}";
            matched += got;
            total++;
        }
    }
    // Both answers occur often enough for the comparison to mean something.
    EXPECT_GT(matched, total / 10);
    EXPECT_LT(matched, total * 9 / 10);
    // An empty log shows that no generated word was refused as a syntax error, which would
    // otherwise pass for a plain mismatch.
    EXPECT_EQ(log.text(), "");
}

TEST(FuzzyCompare, PathologicalWordsAnswerLikeFnmatch) {
    struct Case {
        std::string word, name;
    };
    // Six stars with an "a" after each can be spread over 2000 letters in more than 10^16 ways, so
    // a matcher that tried every split would not finish. The short names test the edge: five
    // letters before the "b" are too few, six are enough.
    std::string as(2000, 'a');
    std::vector<Case> cases = {
        {"*a*a*a*a*a*a*b", as},
        {"*a*a*a*a*a*a*b", as + "b"},
        {"*a*a*a*a*a*a*b", "b" + as},
        {"*a*a*a*a*a*a*b", as.substr(0, 1000) + "b" + as.substr(0, 1000)},
        {"*a*a*a*a*a*a*b", "aaaaab"},
        {"*a*a*a*a*a*a*b", "aaaaaab"},
        {"*?*?*?*?*?*?*?b", as},
        {"*[ab]*[ab]*[ab]*[ab]*c", as + "c"},
        {"*[ab]*[ab]*[ab]*[ab]*c", as},
        {"a*a*a*a*a*a*", as},
    };
    CapturedLog log;
    for (const Case &c : cases) {
        FUZZY_COMPARE fc(c.word.c_str(), 0);
        bool expect = fnmatch(c.word.c_str(), c.name.c_str(), 0) == 0;
        EXPECT_EQ(fc.compare(c.name.c_str()) != 0, expect) << c.word << " on " << c.name.size() << " characters";
    }
}

TEST(FuzzyCompare, RandomTemplatesNeverCrash) {
    std::mt19937 rng(77);
    // Rich in the characters that carry syntax, so that many templates get past the first token
    // before they fail.
    static const char alpha[] = "ab*?[]\\-,!#&|(){}'\" \tc";
    CapturedLog log;
    CapturedStdout out;
    for (int t = 0; t < 3000; t++) {
        std::string tmpl;
        int n = std::uniform_int_distribution<int>(0, 40)(rng);
        for (int i = 0; i < n; i++) {
            // One character in ten is an arbitrary byte, but not zero, which would end the
            // template early.
            if (rng() % 10 == 0)
                tmpl += char(1 + rng() % 255);
            else
                tmpl += alpha[rng() % (sizeof alpha - 1)];
        }
        FUZZY_COMPARE fc(tmpl.c_str(), 0);
        int size = fc.get_tmpl_desc().get_size();
        // Up to 40 characters can hold more than 32 tokens, so the limit can be reached here too.
        EXPECT_LE(size, 32);
        for (const char *name : {"", "a", "ab*?", "]\\-,", "\xFF\x80", "cccccccccccccccccccccc"}) {
            int r = fc.compare(name);
            // Size 0 marks a refused template, which must match no name, not even the empty one.
            if (size == 0) {
                EXPECT_EQ(r, 0);
            }
        }
    }
}

}  // namespace
