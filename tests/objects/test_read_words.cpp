// The reader's words: whole numbers come out as the C library reads them,
// palettes read in one pass hold the colours the text gives however the
// text is laid out, glyph pixels read in one pass are those read_long
// gives, and a fault after a palette or in a glyph names the same line in
// both forms of a document.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>
#include <vector>
#include <zlib.h>

#include "doc_util.h"
#include "objects/keywords.h"
#include "objects/object_list.h"
#include "objects/raster_records.h"
#include "objects/read_object_list.h"
#include "objects/write_object_list.h"
#include "raster/palette.h"
#include "settings/err_log.h"

namespace {

std::string native(const std::string &body) {
    std::vector<unsigned char> z(compressBound(body.size()));
    uLongf n = z.size();
    compress(z.data(), &n, reinterpret_cast<const Bytef *>(body.data()), body.size());
    return "!VELM 2.4 native\n" + std::string(reinterpret_cast<char *>(z.data()), n);
}

// A body written with "@name" for each record keyword, in either form.
std::string in_form(const std::string &body, bool compressed) {
    std::string out;
    for (size_t i = 0; i < body.size(); i++) {
        if (body[i] != '@') {
            out += body[i];
            continue;
        }
        size_t end = body.find_first_of(" \t\n]", i);
        std::string name = body.substr(i + 1, end - i - 1);
        if (compressed) {
            char hex[8];
            snprintf(hex, sizeof hex, "%02X", find_keyword(name.c_str()));
            out += hex;
        } else {
            out += name;
        }
        i = end - 1;
    }
    return compressed ? native(out) : "!VELM 2.4 export\n" + out;
}

struct TAKEN {
    std::vector<long> longs;
    std::vector<std::string> words;
    bool failed = false;
    SCREEN_PALETTE *palette = nullptr;
} taken;

// "dwin_param" takes its words as whole numbers, "proc_table" its one
// palette.
void *take_longs(READ_OBJECT_LIST *r) {
    int n = r->get_param_cnt();
    for (int i = 0; i < n; i++) {
        long v = r->get_param_long(i);
        if (r->param_error()) return nullptr;
        taken.longs.push_back(v);
    }
    for (int i = 0; i < n; i++) r->pop_param_str();
    return nullptr;
}

// Each value read is the wanted one to the bit (the first few that are not
// are named by their word's place).
static void expect_same_bits(const std::vector<double> &want, const std::vector<double> &got, bool compressed) {
    int wrong = 0;
    for (size_t i = 0; i < want.size() && i < got.size(); i++)
        if (memcmp(&want[i], &got[i], sizeof want[i]) != 0 && wrong++ < 5)
            ADD_FAILURE() << "word " << i << ": " << std::hexfloat << got[i] << " against " << want[i];
    EXPECT_EQ(wrong, 0) << compressed;
}

// "code_section_table_list" takes its words, and a record among them as
// "<keyword>".
// "custom_menu" takes its words as floating point numbers.
std::vector<double> taken_floats;
void *take_floats(READ_OBJECT_LIST *r) {
    int n = r->get_param_cnt();
    for (int i = 0; i < n; i++) taken_floats.push_back(r->get_param_float(i));
    for (int i = 0; i < n; i++) r->pop_param_str();
    return nullptr;
}

void *take_words(READ_OBJECT_LIST *r) {
    int n = r->get_param_cnt();
    for (int i = 0; i < n; i++) {
        std::string type = r->get_param_type(i) ? r->get_param_type(i) : "?";
        if (type != "str")
            taken.words.push_back("<" + type + ">");
        else
            taken.words.push_back(r->get_param_str(i) ? r->get_param_str(i) : "<none>");
    }
    for (int i = 0; i < n; i++) {
        if (std::string(r->get_param_type()) == "str")
            r->pop_param_str();
        else
            r->pop_param(r->get_param_type());
    }
    return nullptr;
}

void *take_palette(READ_OBJECT_LIST *r) {
    delete taken.palette;
    taken.palette = static_cast<SCREEN_PALETTE *>(r->pop_param("user_palette"));
    return nullptr;
}

class ReadWords : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        install_raster_record_loaders();
        install_record_loader("dwin_param", nullptr, take_longs);
        install_record_loader("proc_table", nullptr, take_palette);
        install_record_loader("code_section_table_list", nullptr, take_words);
        install_record_loader("custom_menu", nullptr, take_floats);
    }
    void SetUp() override { taken = TAKEN(); }
    void TearDown() override {
        delete taken.palette;
        taken.palette = nullptr;
    }
    // Reads the document as "w.vlm"; the reports go to *log.
    static bool read(const std::string &doc, std::string *log = nullptr) {
        LogCapture cap;
        OBJECT_LIST *l = READ_OBJECT_LIST::read_object_list(reinterpret_cast<const unsigned char *>(doc.data()),
                                                            doc.size(), "w.vlm", nullptr);
        delete READ_OBJECT_LIST::get_comment();
        if (log) *log = cap.text();
        bool ok = l != nullptr;
        delete l;
        return ok;
    }
};

TEST_F(ReadWords, WholeNumbersAreReadAsStrtolReadsThem) {
    // Decimal, octal and hexadecimal forms, signs, the 32-bit limits either
    // side, digits strtol stops before, and words that are no number.
    const char *words[] = {"0",          "-0",          "+7",         "7",          "-12",        "010",
                           "08",         "0x1F",        "0X1f",       "-0x10",      "2147483647", "-2147483648",
                           "-2147483649", "4294967295", "4294967296", "99999999999", "123456789012", "00",
                           "12abc",      "1e5",         "3.75",       "0.5",        "-",          "+",
                           "x12",        "999999999999999999999"};
    int lines = 0;  // reports that repeat the last one are dropped: each names another line
    for (const char *w : words) {
        for (bool compressed : {false, true}) {
            taken = TAKEN();
            std::string log;
            lines++;
            bool ok = read(in_form(std::string(lines, '\n') + "[@dwin_param " + w + "]\n", compressed), &log);
            // The reference: strtol with base 0, some digits taken, no
            // overflow, and in the range of 32 bits signed or unsigned.
            char *end;
            errno = 0;
            long v = strtol(w, &end, 0);
            bool number = end != w && errno != ERANGE && v >= (long)INT32_MIN && v <= (long)UINT32_MAX;
            EXPECT_EQ(ok, number) << w << " compressed " << compressed << "\n" << log;
            if (number && ok) {
                ASSERT_EQ(taken.longs.size(), 1u) << w;
                EXPECT_EQ(taken.longs[0], v) << w;
            } else if (!number) {
                std::string report = "integer value expected for parameter 0 of 'dwin_param' at line " +
                                     std::to_string(lines + 2) + " of file w.vlm";
                EXPECT_NE(log.find(report), std::string::npos)
                    << w << "\n" << log;
            }
        }
    }
}

TEST_F(ReadWords, DecimalsOfEveryLengthGiveTheCLibrarysValueToTheLastBit) {
    // Plain decimals with 1 to 18 digits split every way around the point,
    // with and without a sign, and the "%f" texts the writer makes of
    // values of every size: each must read as strtod reads it.
    std::vector<std::string> texts;
    unsigned seed = 12345;
    auto next = [&seed]() { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xffff; };
    for (int whole = 0; whole <= 18; whole++)
        for (int fraction = 0; whole + fraction <= 18; fraction++) {
            if (whole + fraction == 0) continue;
            for (int k = 0; k < 6; k++) {
                std::string t = k % 3 == 0 ? "-" : k % 3 == 1 ? "" : "+";
                for (int i = 0; i < whole; i++) t += char('0' + (k == 5 ? 9 : next() % 10));
                if (fraction || k == 4) t += ".";
                for (int i = 0; i < fraction; i++) t += char('0' + (k == 5 ? 9 : next() % 10));
                texts.push_back(t);
            }
        }
    for (int i = 0; i < 3000; i++) {
        double v = ((double)next() * 65536 + next()) / (double)(1u << (next() % 32)) * (next() % 2 ? 1 : -1);
        char buf[64];
        snprintf(buf, sizeof buf, "%f", v);
        texts.push_back(buf);
    }
    std::string body;
    for (size_t i = 0; i < texts.size(); i++) body += (i % 50 ? " " : "\n[@custom_menu ") + texts[i] + (i % 50 == 49 ? "]" : "");
    if (texts.size() % 50) body += "]";
    body += "\n";
    for (bool compressed : {false, true}) {
        taken_floats.clear();
        std::string log;
        ASSERT_TRUE(read(in_form(body, compressed), &log)) << log;
        ASSERT_EQ(taken_floats.size(), texts.size());
        int wrong = 0;
        for (size_t i = 0; i < texts.size(); i++) {
            double want = strtod(texts[i].c_str(), nullptr);
            if (memcmp(&want, &taken_floats[i], sizeof want) != 0 && wrong++ < 5)
                ADD_FAILURE() << texts[i] << ": " << std::hexfloat << taken_floats[i] << " against " << want;
        }
        EXPECT_EQ(wrong, 0) << compressed;
    }
}

// What the reader must make of a word as a floating point number: what
// strtod reads from its start, or a failure when that is nothing or not
// finite.
bool c_library_float(const std::string &w, double &v) {
    char *end;
    v = strtod(w.c_str(), &end);
    return end != w.c_str() && std::isfinite(v);
}

TEST_F(ReadWords, DecimalsEndWhereTheirDigitsEndWhateverByteFollows) {
    // Runs of 0-20 digits on both sides of the point, each followed by a
    // byte next to the digits in value, one that carries when 6 is added
    // to it as a digit would be, or one that strtod reads on through.
    // All in one record, so that the texts lie at every offset of the
    // text chunks, up to their ends, as the chunks roll over.
    const std::vector<std::string> after = {"",  "/",  ":",    "\xca", "\xcf", "\xb5", "\x80", "\xff", "e", "E",
                                            "e5", ".", ".5.",  "x",    "p",    "-",    "a",    "0",    "00", "1e+"};
    unsigned seed = 777;
    auto digits = [&seed](int n) {
        std::string t;
        for (int i = 0; i < n; i++) t += char('0' + ((seed = seed * 1103515245u + 12345u) >> 16) % 10);
        return t;
    };
    std::vector<std::string> good, bad;
    for (int whole = 0; whole <= 20; whole++)
        for (int fraction = -1; fraction <= 20; fraction++)  // -1: no point
            for (size_t a = 0; a < after.size(); a++) {
                std::string w = (a % 3 == 1 ? "-" : "") + digits(whole) + (fraction >= 0 ? "." + digits(fraction) : "") +
                                after[a];
                double v;
                if (!w.empty()) (c_library_float(w, v) ? good : bad).push_back(w);
            }
    for (const char *w : {"/5", ":", "\xca" "1", ".", "-.", "+", "-e5", "nan", "inf", "1e999", "x1.5"}) bad.push_back(w);
    std::string body = "\n[@custom_menu";
    for (size_t i = 0; i < good.size(); i++) body += (i % 7 ? " " : "\n") + good[i];
    body += "]\n";
    for (bool compressed : {false, true}) {
        taken_floats.clear();
        std::string log;
        ASSERT_TRUE(read(in_form(body, compressed), &log)) << log;
        ASSERT_EQ(taken_floats.size(), good.size());
        int wrong = 0;
        for (size_t i = 0; i < good.size(); i++) {
            double want;
            c_library_float(good[i], want);
            if (memcmp(&want, &taken_floats[i], sizeof want) != 0 && wrong++ < 5)
                ADD_FAILURE() << good[i] << ": " << std::hexfloat << taken_floats[i] << " against " << want;
        }
        EXPECT_EQ(wrong, 0) << compressed;
    }
    // The words that are no number fail the read, each in a record of its
    // own after a good one, on a line of its own so that each report is
    // a text of its own.
    ASSERT_GT(bad.size(), 40u);
    int gap = 0;
    for (size_t i = 0; i < bad.size(); i++) {
        for (bool compressed : {false, true}) {
            gap++;
            std::string log;
            std::string doc = "\n[@custom_menu 1.5]\n" + std::string(gap, '\n') + "[@custom_menu 2 " + bad[i] + "]\n";
            EXPECT_FALSE(read(in_form(doc, compressed), &log)) << bad[i];
            // The line is the one after the record: its end has been read.
            std::string report = "floating point value expected for parameter 1 of 'custom_menu' at line " +
                                 std::to_string(4 + gap) + " of file w.vlm";
            EXPECT_NE(log.find(report), std::string::npos) << bad[i] << "\n" << log;
        }
    }
}

TEST_F(ReadWords, EveryByteAfterTheDigitsOfADecimalEndsItAsStrtodEndsIt) {
    // Fractions of 1 to 17 digits (so that the byte after them falls at
    // every place of an eight-byte step and past it), each followed by
    // every byte that can go on a word, and values at the ends of the
    // float and double ranges: each as strtod reads it from the word.
    std::vector<std::string> words = {"3.4028235e38",  "3.4028236e38", "1.17549435e-38", "1.4e-45",
                                      "1.7976931348623157e308", "4.9e-324", "0.000000000000001",
                                      "0.0000000000000001", "999999999999999.0", "9999999999999999",
                                      "-0.000000", "+0.5", "00000000000000001.5"};
    for (int n = 1; n <= 17; n++)
        for (int b = 1; b < 256; b++) {
            if (b == ' ' || b == '\t' || b == '\n' || b == '[' || b == ']' || b == '@') continue;  // '@' marks a keyword here
            std::string w = (n % 2 ? "-" : "") + std::to_string(n % 4) + ".";
            for (int i = 0; i < n; i++) w += char('0' + (n * 7 + i * 3 + b) % 10);
            words.push_back(w + char(b));
        }
    std::string body;
    size_t kept = 0;
    std::vector<double> want;
    for (size_t i = 0; i < words.size(); i++) {
        double v;
        if (!c_library_float(words[i], v)) continue;
        body += (kept % 40 ? " " : kept ? "]\n[@custom_menu " : "\n[@custom_menu ") + words[i];
        want.push_back(v);
        kept++;
    }
    body += "]\n";
    ASSERT_GT(kept, 17u * 240);
    for (bool compressed : {false, true}) {
        taken_floats.clear();
        std::string log;
        ASSERT_TRUE(read(in_form(body, compressed), &log)) << log;
        ASSERT_EQ(taken_floats.size(), want.size());
        expect_same_bits(want, taken_floats, compressed);
    }
}

TEST_F(ReadWords, ABadDigitAnywhereInAColourLineNamesItsLine) {
    // Colour lines as the writer lays them out, one of them with a digit
    // that is no hex digit at each of its six places.  The bad line moves
    // from case to case, so that each report is a text of its own.
    int bad_line = 10;
    for (const char *wrong : {"g", "G", "/", ":", "`", "\x7f", "\xc0"}) {
        for (int place = 0; place < 6; place++) {
            std::string bad = "a1b2c3";
            bad[place] = wrong[0];
            for (bool compressed : {false, true}) {
                bad_line++;
                std::string lines;
                // Indented one to three tabs, as records nested that deep.
                for (int i = 0; i < 120; i++)
                    lines += "\n" + std::string(1 + i % 3, '\t') + (i == bad_line ? bad : i % 2 ? "abcdef" : "012345");
                std::string log;
                EXPECT_FALSE(read(in_form("\n[@user_palette 120" + lines + "\n]\n", compressed), &log));
                // The header, an empty line and the count come first.
                std::string report = "invalid HEX byte at line " + std::to_string(bad_line + 4) + " of file w.vlm";
                EXPECT_NE(log.find(report), std::string::npos) << wrong << " at " << place << "\n" << log;
            }
        }
    }
}

TEST_F(ReadWords, LongAndShortWordsInTurnComeBackWhole) {
    // Long words between short ones, quoted and plain, some longer than
    // the decompressed window: each buffer handed on keeps its own text.
    std::vector<std::string> words;
    for (int i = 0; i < 12; i++) {
        size_t n = i % 3 == 0 ? 1 : i % 3 == 1 ? (size_t)READ_OBJECT_LIST::window_size * 5 / 2 + 997 * i : 70 + i;
        std::string w;
        for (size_t k = 0; k < n; k++) w += char('a' + (k * 7 + i) % 26);
        words.push_back(w);
    }
    std::string body = "\n[@code_section_table_list";
    for (size_t i = 0; i < words.size(); i++) body += (i % 2 ? " '" + words[i] + "'" : "\n" + words[i]);
    body += "]\n[@code_section_table_list x yy]\n";
    for (bool compressed : {false, true}) {
        taken = TAKEN();
        std::string log;
        ASSERT_TRUE(read(in_form(body, compressed), &log)) << log;
        ASSERT_EQ(taken.words.size(), words.size() + 2) << compressed;
        for (size_t i = 0; i < words.size(); i++)
            EXPECT_TRUE(taken.words[i] == words[i]) << compressed << " word " << i << " of " << words[i].size();
        EXPECT_EQ(taken.words[words.size()], "x");
        EXPECT_EQ(taken.words[words.size() + 1], "yy");
    }
}

TEST_F(ReadWords, WordsEndAtTheirFirstBlankOrBracketWhereverItFalls) {
    // Words of 1 to 19 characters made of characters next to the ends in
    // value (0x1F, '!', 0x0B, 'Z', '\\', '^', and with the top bit set),
    // each ended by a space, a tab, a line break or the record's bracket,
    // at every offset from the start of the text and across the windows
    // the decompressed text is read in.
    const std::string near = std::string("!Z\\^\x0b\x1f\xa0\xdb\xdd\x89\x8a") + "x1.5";
    const char ends[] = {' ', '\t', '\n'};
    std::vector<std::string> words;
    std::string body;
    size_t record_words = 0;
    for (int i = 0; body.size() < (size_t)READ_OBJECT_LIST::window_size * 4; i++) {
        if (record_words == 0) body += "\n[@code_section_table_list ";
        std::string w;
        for (int k = 0; k < 1 + i % 19; k++) w += near[(size_t)(i * 5 + k * 3) % near.size()];
        words.push_back(w);
        body += w;
        if (++record_words == 1 + (size_t)i % 7) {
            body += "]";  // the bracket right after the word
            record_words = 0;
        } else {
            body += ends[i % 3];
            if (i % 11 == 0) body += " \t\n";
        }
    }
    if (record_words) body += "]";
    for (bool compressed : {false, true}) {
        taken = TAKEN();
        std::string log;
        ASSERT_TRUE(read(in_form(body, compressed), &log)) << log;
        ASSERT_EQ(taken.words.size(), words.size()) << compressed;
        int wrong = 0;
        for (size_t i = 0; i < words.size() && wrong < 5; i++)
            if (taken.words[i] != words[i]) {
                ADD_FAILURE() << compressed << " word " << i << ": '" << taken.words[i] << "' for '" << words[i] << "'";
                wrong++;
            }
    }
}

TEST_F(ReadWords, AStackGrownManyTimesKeepsEveryWordAndRecord) {
    // One record of 5,000 words (the stack grows while it holds their
    // texts), then 3,000 records at the top level (it grows while it holds
    // their values), then the long record again on the grown stack.
    std::string body = "\n[@code_section_table_list";
    for (int i = 0; i < 5000; i++) body += " w" + std::to_string(i * 7);
    body += "]";
    for (int i = 0; i < 3000; i++) body += "\n[@dwin_param " + std::to_string(i) + "]";
    body += body.substr(0, body.find("]") + 1);
    for (bool compressed : {false, true}) {
        taken = TAKEN();
        std::string log;
        ASSERT_TRUE(read(in_form(body, compressed), &log)) << log;
        ASSERT_EQ(taken.words.size(), 10000u) << compressed;
        ASSERT_EQ(taken.longs.size(), 3000u) << compressed;
        int wrong = 0;
        for (int i = 0; i < 10000; i++)
            if (taken.words[i] != "w" + std::to_string(i % 5000 * 7)) wrong++;
        for (int i = 0; i < 3000; i++)
            if (taken.longs[i] != i) wrong++;
        EXPECT_EQ(wrong, 0) << compressed;
    }
}

TEST_F(ReadWords, ARecordsWordsOutliveTheRecordsReadAmongThem) {
    // A record's words before and after records nested in it, long ones
    // among them, and words a "!0" gives the record: the nested records'
    // words, taken and let go before the outer record ends, must leave the
    // outer record's words as they were.
    auto word = [](int i, size_t n) {
        std::string w;
        for (size_t k = 0; k < n; k++) w += char('a' + (k * 3 + i) % 26);
        return w;
    };
    std::vector<std::string> outer, inner;
    std::string body = "\n[@code_section_table_list";
    for (int part = 0; part < 4; part++) {
        for (int i = 0; i < 3; i++) {
            outer.push_back(word(part * 3 + i, i == 1 ? 30000 + 5000 * part : 3 + part));
            body += " " + outer.back();
        }
        if (part == 1) {
            body += " [@!0 p" + std::to_string(part) + " q]";
            outer.push_back("p1");
            outer.push_back("q");
        }
        body += " [@code_section_table_list";
        for (int i = 0; i < 2000; i++) {
            inner.push_back(word(i, 1 + i % 40));
            body += " " + inner.back();
        }
        body += "]";
        outer.push_back("<code_section_table_list>");
    }
    body += "]\n";
    for (bool compressed : {false, true}) {
        taken = TAKEN();
        std::string log;
        ASSERT_TRUE(read(in_form(body, compressed), &log)) << log;
        ASSERT_EQ(taken.words.size(), inner.size() + outer.size()) << compressed;
        for (size_t i = 0; i < inner.size(); i++)
            ASSERT_EQ(taken.words[i], inner[i]) << compressed << " inner word " << i;
        for (size_t i = 0; i < outer.size(); i++)
            EXPECT_TRUE(taken.words[inner.size() + i] == outer[i])
                << compressed << " outer word " << i << " of " << outer[i].size();
    }
}

TEST_F(ReadWords, PalettesHoldTheColoursOfTheTextHoweverItIsLaidOut) {
    struct {
        const char *name;
        std::string colours;  // the text after the count
        int count;
        std::vector<int> rgb;  // the first colours, as written
    } cases[] = {
        {"a line each", "\n\t000000\n\tFFFFFF\n\t0a1B2c\n", 3, {0, 0, 0, 255, 255, 255, 10, 27, 44}},
        {"lines of a nested record", "\n\t\t102030\n\t\t\tA0B0C0\n\t\t0a1B2c\n\t\t", 3, {16, 32, 48, 160, 176, 192, 10, 27, 44}},
        {"tabs then blanks", "\n\t\t 102030\n\t\t\n\tA0B0C0 0a 1B\t2c", 3, {16, 32, 48, 160, 176, 192, 10, 27, 44}},
        {"all on one line", " 102030 405060", 2, {16, 32, 48, 64, 80, 96}},
        {"bytes apart", " 10 20\t30\n\n40  50\n\t \t60 ", 2, {16, 32, 48, 64, 80, 96}},
        {"no colours", "", 0, {}},
    };
    for (auto &c : cases) {
        for (bool compressed : {false, true}) {
            std::string log;
            std::string body = "\n[@proc_table [@user_palette " + std::to_string(c.count) + c.colours + "]]\n";
            ASSERT_TRUE(read(in_form(body, compressed), &log)) << c.name << "\n" << log;
            ASSERT_NE(taken.palette, nullptr) << c.name;
            EXPECT_EQ(taken.palette->get_count(), c.count) << c.name;
            for (size_t i = 0; i < c.rgb.size() / 3; i++) {
                EXPECT_EQ(taken.palette->get_red(int(i)), c.rgb[3 * i]) << c.name << " " << i;
                EXPECT_EQ(taken.palette->get_green(int(i)), c.rgb[3 * i + 1]) << c.name << " " << i;
                EXPECT_EQ(taken.palette->get_blue(int(i)), c.rgb[3 * i + 2]) << c.name << " " << i;
            }
        }
    }
    // Past 256 colours the rest is read and dropped; every colour differs,
    // so a shifted or repeated run shows.
    std::string many;
    for (int i = 0; i < 300; i++) {
        char hex[16];
        snprintf(hex, sizeof hex, "\n\t%02x%02x%02x", i & 255, (i * 7) & 255, i / 256);
        many += hex;
    }
    for (bool compressed : {false, true}) {
        taken.longs.clear();
        std::string log;
        ASSERT_TRUE(read(in_form("\n[@proc_table [@user_palette 300" + many + "\n]]\n[@dwin_param 5]\n", compressed), &log))
            << log;
        ASSERT_NE(taken.palette, nullptr);
        EXPECT_EQ(taken.palette->get_count(), 256);
        for (int i = 0; i < 256; i++) {
            EXPECT_EQ(taken.palette->get_red(i), i & 255) << i;
            EXPECT_EQ(taken.palette->get_green(i), (i * 7) & 255) << i;
            EXPECT_EQ(taken.palette->get_blue(i), i / 256) << i;
        }
        ASSERT_EQ(taken.longs.size(), 1u);
        EXPECT_EQ(taken.longs[0], 5);
        EXPECT_NE(log.find("Some palette entries are being truncated"), std::string::npos) << log;
    }
}

// What reading a palette's bytes one pair at a time makes of a text: a
// byte is the two hex digits after any blanks (space, tab, line break),
// and a pair that is not two hex digits fails at the line of its second
// character.  text begins with the character after the count, and at is
// the line of the character before it.
struct PAIR_READ {
    std::vector<int> bytes;
    int bad_line = 0;  // 0: read whole
};
PAIR_READ read_pairs(const std::string &text, int n, int at) {
    PAIR_READ r;
    auto hex = [](int c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    auto ch = [&](size_t i) { return i < text.size() ? (unsigned char)text[i] : -1; };
    size_t i = 0;
    for (int k = 0; k < n; k++) {
        while (ch(i) == ' ' || ch(i) == '\t' || ch(i) == '\n') i++;
        int a = hex(ch(i)), b = hex(ch(i + 1));
        if (a < 0 || b < 0) {
            size_t last = std::min(i + 1, text.size() - 1);
            r.bad_line = at + int(std::count(text.begin(), text.begin() + long(last) + 1, '\n'));
            return r;
        }
        r.bytes.push_back(16 * a + b);
        i += 2;
    }
    return r;
}

TEST_F(ReadWords, ColourLinesReadAsTheirBytesSayWhereverTheWindowEnds) {
    // Colour lines of 0 to 10 tabs and lines a little off the writer's
    // layout, in a palette that crosses the end of the first window of
    // decompressed text (READ_OBJECT_LIST::window_size bytes) at each place
    // of a line.  Each read must give the colours, or fail at the line, that
    // reading pair after pair gives, and leave the lines counted for the
    // record after it.
    auto colour = [](int i) {
        char hex[8];
        snprintf(hex, sizeof hex, i % 3 ? "%02X%02X%02X" : "%02x%02x%02x", i & 255, (i * 37 + 5) & 255, (i * 101) & 255);
        return std::string(hex);
    };
    struct LAYOUT {
        const char *name;
        std::string (*line)(int i, const std::string &rgb, bool odd);  // after its line break; odd: the line at the window's end
        const char *end;                                      // after the last line
    };
    static const LAYOUT layouts[] = {
        {"1 tab", [](int, const std::string &c, bool) { return "\t" + c; }, "\n"},
        {"2 tabs", [](int, const std::string &c, bool) { return "\t\t" + c; }, "\n\t"},
        {"3 tabs", [](int, const std::string &c, bool) { return "\t\t\t" + c; }, "\n\t\t"},
        {"5 tabs", [](int, const std::string &c, bool) { return std::string(5, '\t') + c; }, "\n"},
        {"8 tabs", [](int, const std::string &c, bool) { return std::string(8, '\t') + c; }, "\n"},
        {"9 tabs", [](int, const std::string &c, bool) { return std::string(9, '\t') + c; }, "\n"},
        {"10 tabs", [](int, const std::string &c, bool) { return std::string(10, '\t') + c; }, "\n"},
        {"no tabs", [](int, const std::string &c, bool) { return c; }, "\n"},
        {"1 to 3 tabs", [](int i, const std::string &c, bool) { return std::string(1 + i % 3, '\t') + c; }, "\n"},
        {"a deeper line now and then", [](int i, const std::string &c, bool) { return std::string(i % 7 ? 2 : 3, '\t') + c; }, ""},
        {"a blank between bytes", [](int i, const std::string &c, bool) { return "\t\t" + (i % 5 ? c : c.substr(0, 4) + " " + c.substr(4)); }, ""},
        {"tabs then a blank", [](int i, const std::string &c, bool) { return std::string("\t\t") + (i % 4 ? "" : " ") + c; }, ""},
        {"two colours a line", [](int i, const std::string &c, bool) { return i % 2 ? " " + c : "\t\t" + c; }, "\n"},
        {"an empty line between", [](int i, const std::string &c, bool) { return std::string(i % 6 ? "" : "\n") + "\t\t" + c; }, ""},
        {"colours run on", [](int i, const std::string &c, bool) { return (i % 3 ? "" : "\t\t") + c; }, ""},
        {"line ends CR LF", [](int, const std::string &c, bool) { return "\t\t" + c + "\r"; }, ""},
        {"a blank in a pair", [](int, const std::string &c, bool odd) { return "\t\t" + (odd ? c.substr(0, 3) + " " + c.substr(3) : c); }, ""},
        {"a short last line", [](int i, const std::string &c, bool) { return "\t\t" + (i == 255 ? c.substr(0, 4) : c); }, ""},
        {"a long line", [](int, const std::string &c, bool odd) { return "\t\t" + c + (odd ? "7" : ""); }, ""},
        {"a tab short, a digit more", [](int i, const std::string &c, bool) { return (i == 40 ? "\ta" : "\t\t") + c; }, ""},
        {"a bad digit", [](int, const std::string &c, bool odd) { return "\t\t" + (odd ? c.substr(0, 5) + "g" : c); }, ""},
    };
    const int n = 256;
    int reads = 0;  // a report that repeats the last one is dropped: each read starts on a line of its own
    for (const LAYOUT &layout : layouts) {
        for (int shift = 0; shift < 18; shift++) {
            for (bool compressed : {false, true}) {
                // The lines start 1200 bytes and the shift before the end
                // of the window (the compressed form writes each keyword
                // as two digits); the odd line is the one it ends in.
                const size_t start = READ_OBJECT_LIST::window_size - 1200 - shift;
                int odd = -1;
                std::string colours;
                for (int i = 0; i < n; i++) {
                    const size_t line_end = start + colours.size() + 1 + layout.line(i, colour(i), false).size();
                    if (odd < 0 && line_end >= (size_t)READ_OBJECT_LIST::window_size) odd = i;
                    colours += "\n" + layout.line(i, colour(i), i == odd);
                }
                colours += layout.end;
                reads++;
                std::string head = std::string(reads, '\n') + "[@dwin_param 1]";
                std::string palette = "[@proc_table [@user_palette " + std::to_string(n);
                size_t shorter = compressed ? strlen("@dwin_param@proc_table@user_palette") - 3 * 2 : 0;
                size_t lead = start - (head.size() + palette.size() - shorter);
                std::string body = head + std::string(lead, ' ') + palette + colours + "]]\n[@dwin_param 7 x]\n";
                int count_line = 2 + int(std::count(body.begin(), body.begin() + long(body.find(colours)), '\n'));
                PAIR_READ want = read_pairs(colours + "]]", 3 * n, count_line);
                delete taken.palette;
                taken = TAKEN();
                std::string log;
                EXPECT_FALSE(read(in_form(body, compressed), &log));
                std::string where = std::string(layout.name) + ", shift " + std::to_string(shift) +
                                    (compressed ? ", compressed" : ", export") + "\n" + log;
                if (want.bad_line) {
                    EXPECT_EQ(taken.palette, nullptr) << where;
                    std::string report = "invalid HEX byte at line " + std::to_string(want.bad_line) + " of file w.vlm";
                    EXPECT_NE(log.find(report), std::string::npos) << report << "\n" << where;
                    continue;
                }
                ASSERT_NE(taken.palette, nullptr) << where;
                ASSERT_EQ(taken.palette->get_count(), n) << where;
                int wrong = 0;
                for (int i = 0; i < n && wrong < 3; i++) {
                    int got[3] = {taken.palette->get_red(i), taken.palette->get_green(i), taken.palette->get_blue(i)};
                    for (int j = 0; j < 3; j++) {
                        if (got[j] == want.bytes[3 * i + j]) continue;
                        ADD_FAILURE() << "colour " << i << " byte " << j << ": " << got[j] << " for "
                                      << want.bytes[3 * i + j] << ", " << where;
                        wrong++;
                    }
                }
                int x_line = 2 + int(std::count(body.begin(), body.begin() + long(body.rfind(" x]")), '\n'));
                std::string report = "integer value expected for parameter 1 of 'dwin_param' at line " +
                                     std::to_string(x_line) + " of file w.vlm";
                EXPECT_NE(log.find(report), std::string::npos) << report << "\n" << where;
            }
        }
    }
}

TEST_F(ReadWords, AFaultAfterAPaletteNamesTheSameLineInBothForms) {
    std::string lines300;
    for (int i = 0; i < 300; i++) lines300 += "\n\t" + std::string(i % 2 ? "abcdef" : "012345");
    struct {
        std::string body;
        const char *report;  // the text after the reporter's "func ..., file '...' : "
    } cases[] = {
        {"\n[@user_palette 3\n\t000000\n\tffffff\n\t10zz30\n]\n", "invalid HEX byte at line 6 of file w.vlm"},
        {"\n[@user_palette 2\n\t000000\n\tffffff\n]\n[@dwin_param x]\n",
         "integer value expected for parameter 0 of 'dwin_param' at line 7 of file w.vlm"},
        {"\n[@user_palette 2 00 00\n00\nff\tff ff]\n\n[@dwin_param\n\ny]\n",
         "integer value expected for parameter 0 of 'dwin_param' at line 9 of file w.vlm"},
        {"\n[@user_palette 300" + lines300 + "\n]\n[@dwin_param 1 2\nq]\n",
         "integer value expected for parameter 2 of 'dwin_param' at line 306 of file w.vlm"},
        {"\n[\n@dwin_param 1 z]\n", "integer value expected for parameter 1 of 'dwin_param' at line 4 of file w.vlm"},
    };
    for (auto &c : cases) {
        for (bool compressed : {false, true}) {
            std::string log;
            EXPECT_FALSE(read(in_form(c.body, compressed), &log)) << c.body;
            EXPECT_NE(log.find(" : " + std::string(c.report) + "\n"), std::string::npos)
                << "compressed " << compressed << "\n" << c.body << "\n" << log;
        }
    }
}

// The fonts a read hands over: each glyph's pixels, by index.
struct FONT_TAKEN {
    int fonts = 0;
    int width = 0, height = 0;
    std::vector<std::vector<unsigned char>> glyphs;
} font_taken;

void take_font(char *name, int width, int height, SCRN_BLK **glyphs) {
    font_taken.fonts++;
    font_taken.width = width;
    font_taken.height = height;
    font_taken.glyphs.assign(256, {});
    for (int i = 0; i < 256; i++) {
        const unsigned char *p = record_block_pixels(glyphs[i]);
        font_taken.glyphs[i].assign(p, p + record_block_width(glyphs[i]) * record_block_height(glyphs[i]));
        free(glyphs[i]);
    }
    delete[] glyphs;
    delete[] name;
}

// What read_long and the glyph loader make of one pixel word: strtol with
// base 0, its low 8 bits; -1 for a word that is no whole number.
int pixel_of(const std::string &w) {
    char *end;
    errno = 0;
    long v = strtol(w.c_str(), &end, 0);
    if (end == w.c_str() || errno == ERANGE || v < (long)INT32_MIN || v > (long)UINT32_MAX) return -1;
    return (int)(v & 0xff);
}

TEST_F(ReadWords, GlyphPixelsAreTheWholeNumbersOfTheTextWhereverTheyFall) {
    // Words the one-pass reading takes itself, and words it must leave to
    // read_long (leading 0, sign, hexadecimal, ten digits and more, trailing
    // text), laid out with every blank, in glyphs large enough that words
    // cross the decompressed window's edges at many offsets.
    const char *words[] = {"0",          "1",   "9",     "255",       "256",        "4095", "999999999",
                           "1234567890", "00",  "010",   "0x1F",      "-1",         "+3",   "12abc",
                           "4294967295", "15",  "65535", "100000000", "2147483647", "08"};
    const char *blanks[] = {" ", "\t", "\n", "  ", "\n\t\t", " \n "};
    FONT_RECORD_SINK saved = font_record_sink;
    font_record_sink = take_font;
    const int width = 200, height = 120;
    for (int shift = 0; shift < 6; shift++) {
        std::string body = "[@font 'f' 2 " + std::to_string(height) + " 0\n";
        std::vector<std::vector<int>> want(2);
        for (int g = 0; g < 2; g++) {
            body += std::to_string(g == 0 ? 65 : 200) + " " + std::to_string(width) + "\n";
            for (int i = 0; i < width * height; i++) {
                // From the fourth round on, mostly one-digit pixels one
                // space apart, with another word among them now and then.
                int pick = shift < 3 ? (i * 7 + g + shift) % 20 : (i * 13 + shift) % 29 == 0 ? (i / 29) % 20 : (i % 3 ? 1 : 0);
                std::string w = words[pick];
                want[g].push_back(pixel_of(w));
                body += w;
                body += shift < 3 || (i * 11 + shift) % 37 == 0 ? blanks[(i + shift) % 6] : " ";
            }
        }
        body += "]\n";
        for (bool compressed : {false, true}) {
            font_taken = FONT_TAKEN();
            std::string log;
            ASSERT_TRUE(read(in_form(body, compressed), &log)) << log;
            ASSERT_EQ(font_taken.fonts, 1);
            EXPECT_EQ(font_taken.height, height);
            int wrong = 0;
            for (int g = 0; g < 2; g++) {
                const std::vector<unsigned char> &got = font_taken.glyphs[g == 0 ? 65 : 200];
                ASSERT_EQ(got.size(), (size_t)(width * height));
                for (int i = 0; i < width * height; i++)
                    if (got[i] != want[g][i] && wrong++ < 5)
                        ADD_FAILURE() << "glyph " << g << " pixel " << i << " round " << shift << " wants "
                                      << want[g][i] << ", read " << int(got[i]) << " compressed " << compressed;
            }
            EXPECT_EQ(wrong, 0);
        }
    }
    // A word that is no number fails the read at its own line, in both
    // forms, wherever the glyph's text lies.
    for (int rows : {4, 64, 256}) {
        std::string body = "[@font 'f' 1 " + std::to_string(rows) + " 0\n65 256\n";
        // The bad word among one-digit pixels of the last row.
        for (int i = 0; i < 256 * rows; i++) body += i == 256 * rows - 6 ? "x " : i % 256 == 255 ? "1\n" : "0 ";
        body += "]\n";
        // The header, the record's line and the glyph's line, then the rows.
        std::string report = "integer value expected at line " + std::to_string(3 + rows) + " of file w.vlm";
        for (bool compressed : {false, true}) {
            font_taken = FONT_TAKEN();
            std::string log;
            EXPECT_FALSE(read(in_form(body, compressed), &log));
            EXPECT_EQ(font_taken.fonts, 0);
            EXPECT_NE(log.find(report), std::string::npos) << rows << " compressed " << compressed << "\n" << log;
        }
    }
    font_record_sink = saved;
}

// "inst_code" takes the pixels of its one "!1" block.
std::vector<std::vector<unsigned char>> taken_blocks;
void *take_block(READ_OBJECT_LIST *r) {
    SCRN_BLK *b = static_cast<SCRN_BLK *>(r->pop_param("!1"));
    if (!b) return nullptr;
    const unsigned char *p = record_block_pixels(b);
    taken_blocks.emplace_back(p, p + record_block_width(b) * record_block_height(b));
    free(b);
    return nullptr;
}

TEST_F(ReadWords, RawPixelsOfACompressedDocumentComeBackWholeWhereverTheWindowEnds) {
    // Blocks of every size up to more than a decompressed window, one
    // after another so that the window's ends fall at many places in
    // them, their pixels taking every value (line breaks and brackets
    // among them).  A fault after them names the line its text is on,
    // pixel bytes that are line breaks counted.
    install_record_loader("inst_code", nullptr, take_block);
    const int sizes[][2] = {{1, 1},   {3, 7},   {0, 0},     {64, 64}, {130, 130}, {1, 5000},
                            {200, 90}, {17, 3}, {255, 255}, {3, READ_OBJECT_LIST::window_size / 3 + 100}};
    std::vector<std::vector<unsigned char>> blocks;
    char hex[8];
    snprintf(hex, sizeof hex, "%02X", find_keyword("inst_code"));
    const std::string inst_code = hex;
    std::string body;
    for (int round = 0; round < 3; round++) {
        for (size_t i = 0; i < sizeof sizes / sizeof sizes[0]; i++) {
            int w = sizes[i][0], h = sizes[i][1];
            std::vector<unsigned char> px((size_t)w * h);
            for (size_t k = 0; k < px.size(); k++) px[k] = (unsigned char)(k * 37 + i * 11 + round);
            blocks.push_back(px);
            body += "\n[" + inst_code + "\n\t[01 " + std::to_string(w) + " " + std::to_string(h) + "\n" +
                    std::string(px.begin(), px.end()) + "\n\t]\n]";
        }
        body += std::string(round * 7 + 1, '\n');
    }
    body += "[2E 1\n2\t";
    int line = 2 + (int)std::count(body.begin(), body.end(), '\n');
    body += "q]\n";
    snprintf(hex, sizeof hex, "%02X", find_keyword("dwin_param"));
    ASSERT_EQ(std::string(hex), "2E");
    taken_blocks.clear();
    std::string log;
    EXPECT_FALSE(read(native(body), &log));
    EXPECT_NE(log.find(" : integer value expected for parameter 2 of 'dwin_param' at line " + std::to_string(line) +
                       " of file w.vlm\n"),
              std::string::npos)
        << log;
    ASSERT_EQ(taken_blocks.size(), blocks.size());
    for (size_t i = 0; i < blocks.size(); i++) EXPECT_TRUE(taken_blocks[i] == blocks[i]) << "block " << i;
}

}  // namespace

TEST_F(ReadWords, DecimalsAsTheWriterPrintsThemAndPastTwoStepsOfDigitsGiveStrtodsValue) {
    // Whole parts of 0 to 9 digits with fractions of 0 to 24 digits, so
    // that the fraction ends inside, at and past its second eight-digit
    // step and the whole count falls on both sides of fifteen; then
    // values as the writer prints them ("%f"), large, small and negative.
    std::vector<std::string> words;
    for (const char *whole : {"", "0", "7", "-42", "+123", "99999", "12345678", "-987654321"})
        for (int n = 0; n <= 24; n++) {
            if (!*whole && n == 0) continue;
            for (char fill : {'0', '9', '5'}) {
                std::string w = std::string(whole) + ".";
                for (int i = 0; i < n; i++) w += fill == '5' ? char('0' + (i * 7 + n) % 10) : fill;
                words.push_back(w);
            }
        }
    for (double x = -70000.0; x <= 70000.0; x += 1234.56789)
        for (double scale : {1.0, 1e-3, 1e-7, 3e5}) {
            char text[64];
            snprintf(text, sizeof text, "%f", x * scale);
            words.push_back(text);
        }
    std::string body;
    std::vector<double> want;
    for (const std::string &w : words) {
        double v;
        if (!c_library_float(w, v)) continue;
        body += (want.size() % 40 ? " " : want.size() ? "]\n[@custom_menu " : "\n[@custom_menu ") + w;
        want.push_back(v);
    }
    body += "]\n";
    ASSERT_GT(want.size(), 500u);
    for (bool compressed : {false, true}) {
        taken_floats.clear();
        std::string log;
        ASSERT_TRUE(read(in_form(body, compressed), &log)) << log;
        ASSERT_EQ(taken_floats.size(), want.size());
        expect_same_bits(want, taken_floats, compressed);
    }
}

// A record nested in a compressed document is read with its keyword in one
// step with its bracket while the window holds them, else a step at a time:
// either way the reports name the lines the text gives, and the records'
// words come back in order.  Each case is read with the window's end at
// place of its first 100 bytes (the record before it is padded on one
// line), and in the plain form once.
TEST_F(ReadWords, NestedRecordsAreReadAndReportedAtTheirLinesWhereverTheWindowEnds) {
    const std::string csl = "@code_section_table_list";
    std::string deep_99, deep_100;
    for (int i = 0; i < 100; i++) (i < 99 ? deep_99 : deep_100) += "[" + csl + " ";
    deep_100 = "\n" + deep_99 + deep_100 + std::string(100, ']');
    deep_99 = "\n" + deep_99 + std::string(99, ']');
    const std::string in = "<code_section_table_list>";
    struct {
        const char *name;
        std::string body;  // its first line is the document's third
        bool ok;
        std::string native_report, plain_report;  // in the log; empty: no report
        std::vector<std::string> words;           // taken, when ok
    } cases[] = {
        {"words around records", "\n[" + csl + " a\n\t[" + csl + " b c\n\t\t[" + csl + "\nd]]\n\te]", true, "", "",
         {"d", "b", "c", in, "a", in, "e"}},
        {"keywords before a line break, a bracket, a blank",
         "\n[" + csl + "\n\t[@!0\n\t]\n\t[@!0]\n\t[" + csl + "\n\t\t[@dwin_param 1\n\t\t\t2 z]]]", false,
         "integer value expected for parameter 2 of 'code_section_table_list.code_section_table_list.dwin_param' at "
         "line 9 of file w.vlm",
         "integer value expected for parameter 2 of 'code_section_table_list.code_section_table_list.dwin_param' at "
         "line 9 of file w.vlm",
         {}},
        {"an unknown keyword", "\n[" + csl + " a\n\t[" + csl + " b\n\t\t[34 c]]]", false,
         "error in file w.vlm at line 5, unknown symbol '0x34'", "error in file w.vlm at line 5, unknown symbol '34'",
         {}},
        {"a keyword past the table", "\n[" + csl + " a\n\t[" + csl + "\n\n\t\t[FF]]]", false,
         "error in file w.vlm at line 6, unknown symbol '0xFF'", "error in file w.vlm at line 6, unknown symbol 'FF'",
         {}},
        // The word is left to the enclosing record, which takes no word.
        {"a word left over in a palette opened on a line of its own",
         "\n[@proc_table\n\t[@user_palette\n1\n\t\t000000\n\t\textra]]", false,
         "words left over in 'proc_table.user_palette' opened at line 4, the first at line 7: 'extra'",
         "words left over in 'proc_table.user_palette' opened at line 4, the first at line 7: 'extra'", {}},
        {"99 records deep", deep_99, true, "", "", {}},
        {"100 records deep", deep_100, false, "func_id_stk overflow at line 3 of file w.vlm",
         "func_id_stk overflow at line 3 of file w.vlm", {}},
    };
    cases[5].words.assign(98, in);
    // The record before a case: one line of whole numbers, pad bytes long.
    auto padded = [](size_t pad) {
        std::string s = "[@dwin_param";
        while (s.size() < pad + 12) s += s.size() + 3 == pad + 12 ? " 11" : " 1";
        return s + "]";
    };
    for (auto &c : cases) {
        const size_t window = (size_t)READ_OBJECT_LIST::window_size;
        // The case begins at byte pad + 4 of the compressed body, where its
        // keywords are two digits each.
        size_t native_size = c.body.size();
        for (size_t at = c.body.find('@'); at != std::string::npos; at = c.body.find('@', at + 1))
            native_size -= c.body.find_first_of(" \t\n]", at) - at - 2;
        size_t first = window - 4 - std::min<size_t>(native_size, 100) - 2, last = window - 2;
        for (size_t pad = first; pad <= last + 1; pad++) {
            bool compressed = pad <= last;
            taken = TAKEN();
            std::string log;
            flush_repeated_reports();  // the same report is written for every place
            bool ok = read(in_form(padded(compressed ? pad : 4) + c.body, compressed), &log);
            std::string where =
                std::string(c.name) + (compressed ? " window end at " + std::to_string((long)window - (long)pad - 4) : " plain");
            ASSERT_EQ(ok, c.ok) << where << "\n" << log;
            const std::string &report = compressed ? c.native_report : c.plain_report;
            if (report.empty()) {
                EXPECT_EQ(log.find("line"), std::string::npos) << where << "\n" << log;
            } else {
                EXPECT_NE(log.find(report), std::string::npos) << where << "\n" << log;
            }
            if (c.ok) {
                EXPECT_EQ(taken.words, c.words) << where;
            }
        }
    }
}

// A compressed document cut off right after a word, in a window that
// holds less than the one before it: the bytes past the input's end are
// what the window held before (here the same record whole, its bracket
// right after the word), and they must not end the word or the record.
TEST_F(ReadWords, ADocumentCutOffAfterAWordFailsWhateverTheWindowHeldBefore) {
    const size_t window = (size_t)READ_OBJECT_LIST::window_size;
    for (size_t m = 1; m <= 17; m++) {
        std::string word(m, 'y');
        std::string cut = "\n[@code_section_table_list " + word;
        // The first window: that record whole, then a record of whole
        // numbers on one line to the window's end (compressed, a keyword
        // is its two digits).
        std::string first = cut + "]\n[@dwin_param";
        for (size_t n = cut.size() - 22 + 2 + 3; n < window - 1;) {
            bool odd = window - 1 - n == 3;
            first += odd ? " 11" : " 1";
            n += odd ? 3 : 2;
        }
        first += "]";
        for (bool compressed : {false, true}) {
            taken = TAKEN();
            std::string log;
            flush_repeated_reports();
            EXPECT_FALSE(read(in_form(first + cut, compressed), &log)) << m << " " << compressed;
            EXPECT_NE(log.find("unexpected end of file in 'code_section_table_list'"), std::string::npos)
                << m << " " << compressed << "\n" << log;
            EXPECT_EQ(taken.words, std::vector<std::string>{word}) << m << " " << compressed;
        }
    }
}

namespace {

// Loaders that take their parameters as the shapes do, from the last one
// back: "inst_code" pops whole numbers, "define_code_section_table"
// floating point numbers.  What they took is in file order; they stop at
// the first failure.
std::vector<long> popped_longs;
std::vector<double> popped_floats;

void *pop_longs(READ_OBJECT_LIST *r) {
    std::vector<long> got;
    while (r->get_param_cnt() > 0 && !r->param_error()) got.insert(got.begin(), r->pop_param_long());
    if (!r->param_error()) popped_longs.insert(popped_longs.end(), got.begin(), got.end());
    return nullptr;
}

void *pop_floats(READ_OBJECT_LIST *r) {
    std::vector<double> got;
    while (r->get_param_cnt() > 0 && !r->param_error()) got.insert(got.begin(), r->pop_param_float());
    if (!r->param_error()) popped_floats.insert(popped_floats.end(), got.begin(), got.end());
    return nullptr;
}

// The reader's decimals as it has always read them, kept here as the
// reference of every faster step: up to 15 digits and no exponent, the
// digits as one whole number divided by the power of ten of the fraction
// (both exact, so one rounding); anything else as strtod reads it in the
// "C" locale, refused when nothing is read or the value is not finite.
bool reference_decimal(const char *s, double &v) {
    static const double tens[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char *p = s + (*s == '-' || *s == '+');
    uint64_t m = 0;
    int digits = 0, fraction = 0;
    for (; *p >= '0' && *p <= '9'; p++, digits++) m = m * 10 + (*p - '0');
    if (*p == '.')
        for (p++; *p >= '0' && *p <= '9'; p++, digits++, fraction++) m = m * 10 + (*p - '0');
    if (digits > 0 && digits <= 15 && !(*p && strchr("eExXpP.", *p))) {
        double x = (double)m / tens[fraction];
        v = *s == '-' ? -x : x;
        return true;
    }
    static locale_t c_locale = newlocale(LC_ALL_MASK, "C", (locale_t)0);
    char *end;
    v = strtod_l(s, &end, c_locale);
    return end != s && std::isfinite(v);
}

// "code_section" takes its parameters from the last one back by their
// types: words as texts, records by their keyword, given in turn as the
// table's own text and as a copy of it elsewhere; a word "glue" asks for
// a glue record instead.
std::vector<std::string> popped_types;

void *pop_by_type(READ_OBJECT_LIST *r) {
    while (r->get_param_cnt() > 0 && !r->param_error()) {
        const char *t = r->get_param_type();
        if (!t) return nullptr;
        std::string type = t;
        popped_types.insert(popped_types.begin(), type);
        if (type == "str") {
            if (std::string(r->pop_param_str()) == "glue") r->pop_param("glue");
        } else if (popped_types.size() % 2) {
            r->pop_param(t);
        } else {
            r->pop_param(type.c_str());
        }
    }
    return nullptr;
}

class PopWords : public ReadWords {
  protected:
    static void SetUpTestSuite() {
        ReadWords::SetUpTestSuite();
        install_record_loader("inst_code", nullptr, pop_longs);
        install_record_loader("define_code_section_table", nullptr, pop_floats);
        install_record_loader("code_section", nullptr, pop_by_type);
    }
    void SetUp() override {
        ReadWords::SetUp();
        popped_longs.clear();
        popped_floats.clear();
        popped_types.clear();
    }
};

}  // namespace

TEST_F(PopWords, PoppedWholeNumbersAreThoseStrtolReads) {
    // Every lone digit, the bytes next to the digits in value alone and
    // after one or two digits, high bytes, signs, the other bases, two
    // digits from 00 to 99 and the 32-bit limits; a nested record where a
    // number belongs.
    std::vector<std::string> words = {"/", ":", "\xb0", "\xb9", "-", "+", "5/", "5:", "7\xb0", "3x", "3.5", "0x",
                                      "0x1F", "00", "07", "08", "09", "-0", "+0", "-5", "+9", "10", "99", "1/",
                                      "9:", "10/", "99:", "1\xb0", "-12", "2147483647",
                                      "-2147483648", "-2147483649", "4294967295", "4294967296", "12345678901",
                                      "\"7\"", "'0'"};
    for (char d = '0'; d <= '9'; d++) words.push_back(std::string(1, d));
    for (char d = '0'; d <= '9'; d++)
        for (char e = '0'; e <= '9'; e++) words.push_back(std::string{d, e});
    int lines = 0;
    for (const std::string &w : words) {
        char *end;
        errno = 0;
        std::string text = w[0] == '"' || w[0] == '\'' ? w.substr(1, w.size() - 2) : w;
        long want = strtol(text.c_str(), &end, 0);
        bool number = end != text.c_str() && errno != ERANGE && want >= (long)INT32_MIN && want <= (long)UINT32_MAX;
        for (bool compressed : {false, true}) {
            // The word last, after a lone digit and a longer number, so that
            // both pops run before and after it.
            lines++;
            popped_longs.clear();
            std::string log;
            bool ok = read(in_form(std::string(lines, '\n') + "[@inst_code 4 123 " + w + "]\n", compressed), &log);
            EXPECT_EQ(ok, number) << w << " compressed " << compressed << "\n" << log;
            if (ok) {
                EXPECT_EQ(popped_longs, (std::vector<long>{4, 123, want})) << w;
            } else {
                std::string report = "integer value expected for parameter 2 of 'inst_code' at line " +
                                     std::to_string(lines + 2) + " of file w.vlm";
                EXPECT_NE(log.find(report), std::string::npos) << w << "\n" << log;
            }
        }
    }
    // A record is no number, whatever its value.
    for (bool compressed : {false, true}) {
        std::string log;
        EXPECT_FALSE(read(in_form("\n[@inst_code 1 [@dwin_param 2]]\n", compressed), &log));
        EXPECT_NE(log.find("integer value expected for parameter 1 of 'inst_code' at line 3"), std::string::npos) << log;
    }
}

TEST_F(PopWords, PoppedDecimalsAreTheReadersValuesToTheLastBit) {
    // Signs, 0 to 20 digits on either side of the point (or no point),
    // every byte that can follow the digits in a word, exponents, values
    // next to the float and double limits and past them: what a pop
    // gives must be what the reader has always made of the word, bit for
    // bit, and a word it refused must fail the read naming its place.
    std::vector<std::string> words = {"3.4028235e38", "3.4028236e38", "340282346638528859811704183484516925440.0",
                                      "1.17549435e-38", "1.4e-45", "1.7976931348623157e308", "1.8e308",
                                      "4.9e-324", "2.4e-324", "0.000000000000001", "0.0000000000000001",
                                      "999999999999999.0", "9999999999999999", "-0.000000", "+0.5", ".5", "-.5",
                                      "5.", "-5.", ".", "-.", "+", "1e5", "1.5E-3", "0x1.8p1", "nan", "inf",
                                      "-infinity", "1e999", "1.5.", "1..5", "0.083333336", "-1.570796",
                                      "1234567.1234567", "12345678.1234567", "1234567.12345678",
                                      "0.1234567890123456", "0.123456789012345", "\"2.5\""};
    unsigned seed = 4242;
    auto digits = [&seed](int n) {
        std::string t;
        for (int i = 0; i < n; i++) t += char('0' + ((seed = seed * 1103515245u + 12345u) >> 16) % 10);
        return t;
    };
    for (int whole = 0; whole <= 20; whole++)
        for (int fraction = -1; fraction <= 20; fraction++) {
            std::string w = ((whole + fraction) % 3 == 0 ? "-" : (whole + fraction) % 3 == 1 ? "" : "+") +
                            digits(whole) + (fraction >= 0 ? "." + digits(fraction) : "");
            for (int b : std::vector<int>{0, '/', ':', '.', 'e', 'E', 'x', 'p', '0' + 0x80, 0xff})
                words.push_back(b ? w + char(b) : w);
        }
    for (int n = 0; n <= 16; n++)
        for (int b = 1; b < 256; b++) {
            if (b == ' ' || b == '\t' || b == '\n' || b == '[' || b == ']' || b == '@') continue;  // '@' marks a keyword here
            words.push_back(std::to_string(n % 10) + "." + digits(n) + char(b));
        }
    // The good words in records of 30 (each record read as a whole), the
    // others each in a record of its own after a good one.
    std::string body;
    std::vector<double> want;
    std::vector<std::string> bad;
    for (const std::string &w : words) {
        std::string text = w[0] == '"' ? w.substr(1, w.size() - 2) : w;
        double v;
        if (!reference_decimal(text.c_str(), v)) {
            bad.push_back(w);
            continue;
        }
        body += (want.size() % 30 ? " " : want.size() ? "]\n[@define_code_section_table " : "\n[@define_code_section_table ") + w;
        want.push_back(v);
    }
    body += "]\n";
    ASSERT_GT(want.size(), 4000u);
    ASSERT_GT(bad.size(), 20u);
    for (bool compressed : {false, true}) {
        popped_floats.clear();
        std::string log;
        ASSERT_TRUE(read(in_form(body, compressed), &log)) << log;
        ASSERT_EQ(popped_floats.size(), want.size());
        expect_same_bits(want, popped_floats, compressed);
    }
    int gap = 0;
    for (const std::string &w : bad)
        for (bool compressed : {false, true}) {
            gap++;
            std::string log;
            std::string doc = "\n[@define_code_section_table 1.5]\n" + std::string(gap, '\n') +
                              "[@define_code_section_table " + w + " 2.5]\n";
            EXPECT_FALSE(read(in_form(doc, compressed), &log)) << w;
            std::string report = "floating point value expected for parameter 0 of 'define_code_section_table' at line " +
                                 std::to_string(4 + gap) + " of file w.vlm";
            EXPECT_NE(log.find(report), std::string::npos) << w << "\n" << log;
        }
}

TEST_F(PopWords, RecordsArePoppedByTheirKeywordWhereverItsTextLies) {
    struct CASE {
        const char *body;
        std::vector<std::string> types;  // what was popped, in file order
        const char *report;              // null: the read succeeds
    } cases[] = {
        {"[@code_section a [@dwin_param 1] b [@dwin_param 2] [@inst_code 3]]",
         {"str", "dwin_param", "str", "dwin_param", "inst_code"}, nullptr},
        {"[@code_section [@dwin_param 1] [@dwin_param 2] [@dwin_param 3] [@dwin_param 4]]",
         {"dwin_param", "dwin_param", "dwin_param", "dwin_param"}, nullptr},
        {"[@code_section [@dwin_param 1] glue]", {"str"},
         "glue value expected for parameter 0 of 'code_section', invalid type dwin_param found at line 3"},
        {"[@code_section glue]", {"str"}, "glue value expected for parameter -1 of 'code_section', invalid type none found"},
    };
    for (const CASE &c : cases)
        for (bool compressed : {false, true}) {
            popped_types.clear();
            std::string log;
            bool ok = read(in_form(std::string("\n") + c.body + "\n", compressed), &log);
            EXPECT_EQ(ok, !c.report) << c.body << "\n" << log;
            EXPECT_EQ(popped_types, c.types) << c.body;
            if (c.report) {
                EXPECT_NE(log.find(c.report), std::string::npos) << c.body << "\n" << log;
            }
        }
}
