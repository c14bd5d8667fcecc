// The document reader and writer: layout, round trips in both forms,
// damaged and hostile input, and saves that fail.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <algorithm>
#include <limits>
#include <random>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

#include "doc_util.h"
#include "objects/object_list.h"
#include "raster/palette.h"
#include "support/tempdir.h"
#include "test_kinds.h"

namespace {

// Documents are written with WRITE_OBJECT_LIST into a temporary directory, or spelled out as text,
// and read back with READ_OBJECT_LIST; labels, parameters or bytes are then compared. The reader
// calls a loader installed for the record's name, which pops its parameters from a stack, last one
// first. Test loaders leave what they saw in globals that the test checks after the read. A
// document's comment is fetched separately with get_comment() and deleted by the caller. Tests
// that save under tight conditions run in child processes, and the number tests compare the
// formatters with the C library.
struct Item {
    float x1, y1, x2, y2;
    std::string label;
    bool has_note;
    std::string note;
};

// Values a test loader saw.
std::vector<long> seen_longs;
std::vector<std::string> seen_types;

// The last parameter comes off the stack first, so the vector is filled from its end to keep file
// order. Returning null adds no object to the document's list.
void *capture_longs(READ_OBJECT_LIST *r) {
    int n = r->get_param_cnt();
    std::vector<long> v(n);
    for (int i = n - 1; i >= 0; i--) v[i] = r->pop_param_long();
    seen_longs = v;
    return nullptr;
}

void *capture_types(READ_OBJECT_LIST *r) {
    // The types are read by index first, which consumes nothing. The parameters must then be
    // popped as well, because a record whose loader leaves some behind fails the read.
    seen_types.clear();
    for (int i = 0; i < r->get_param_cnt(); i++) seen_types.push_back(r->get_param_type(i));
    // The param_error() test ends the loop when a pop fails, where the count alone might not reach
    // zero.
    while (r->get_param_cnt() && !r->param_error()) {
        if (!strcmp(r->get_param_type(), "str"))
            r->pop_param_str();
        else {
            const char *type = r->get_param_type();
            // A value that is not a string belongs to the loader once popped; its keyword index
            // tells discard_record_value() what kind it has to release.
            int kw = find_keyword(type);
            discard_record_value(kw, r->pop_param(type));
        }
    }
    return nullptr;
}

// Leaves its parameters on the stack.
void *lazy_loader(READ_OBJECT_LIST *) { return nullptr; }

// A group-like record: its objects from parameter 1 on, after a name.
std::vector<std::string> group_members;
void *group_loader(READ_OBJECT_LIST *r) {
    // The objects lie above the name on the stack, so they are taken first, from parameter 1 to
    // the top, and the name after them. Errors are checked once both are off.
    OBJECT_LIST *members = r->load_object_list(1);
    char *name = r->pop_param_str();
    if (r->param_error()) {
        delete members;
        return nullptr;
    }
    group_members = {name};
    // The labels are copied into strings before the list is deleted, as its objects go with it.
    for (int i = 0; i < members->get_len(); i++)
        group_members.push_back(static_cast<TEST_OBJECT *>(members->get(i))->label);
    delete members;
    return nullptr;
}

// Asks for the type of a parameter the record does not have.
void *overreaching_loader(READ_OBJECT_LIST *r) {
    // Indices start at 0, so the count itself is one past the last: for a record with two
    // parameters this asks for parameter 2.
    r->get_param_type(r->get_param_cnt());
    return nullptr;
}

class Document : public ::testing::Test {
  protected:
    // The loaders are installed under keywords the reader knows and stay for the whole suite.
    // Tests that need custom_menu install and remove a loader of their own.
    static void SetUpTestSuite() {
        TEST_OBJECT::install();
        install_record_loader("glue_point_id", nullptr, capture_longs);
        install_record_loader("code_section", nullptr, capture_types);
        install_record_loader("proc_table", nullptr, lazy_loader);
        install_record_loader("group", nullptr, group_loader);
        install_record_loader("dwin_param", nullptr, overreaching_loader);
    }

    std::string save(const std::vector<Item> &items, DATA_FILE_TYPE type, COMMENT *comment = nullptr,
                     const std::string &name = "doc.vlm") {
        std::string p = dir.file(name);
        // An object is written out by save_object() at once, so one on the stack per item is
        // enough. The file counts as saved when finish() returns 0; file_error() covers opening
        // it.
        WRITE_OBJECT_LIST w(p.c_str(), type, comment);
        EXPECT_FALSE(w.file_error());
        write_header(&w);
        for (auto &it : items) {
            TEST_OBJECT o(&ddev, nullptr, it.x1, it.y1, it.x2, it.y2, it.label);
            o.has_note = it.has_note;
            o.note = it.note;
            o.save_object(&w);
        }
        EXPECT_EQ(w.finish(), 0);
        return p;
    }

    // Reads a document; the labels of its objects, or "FAILED".
    static std::vector<std::string> read_labels(const std::string &data) {
        // The name "t" is what messages show as the file. The comment is fetched and deleted
        // whether or not the read succeeded, so none is left for the next read. An empty result
        // means a valid document without objects, unlike "FAILED".
        OBJECT_LIST *l = READ_OBJECT_LIST::read_object_list((const unsigned char *)data.data(), data.size(), "t", nullptr);
        delete READ_OBJECT_LIST::get_comment();
        if (!l) return {"FAILED"};
        std::vector<std::string> v;
        for (int i = 0; i < l->get_len(); i++) v.push_back(static_cast<TEST_OBJECT *>(l->get(i))->label);
        delete l;
        return v;
    }

    TempDir dir;
    DDEV ddev;
};

// The labels try the quoting: a blank, one kind of quote, both kinds, a lone bracket and an empty
// string. The notes try a missing last newline, several lines, and an empty note, which must stay
// distinct from no note.
const std::vector<Item> sample = {
    {1, 2, 3, 4, "plain", false, ""},
    {-1.5f, 0.25f, 1e6f, -0.125f, "with blank", false, ""},
    {0, 0, 0, 0, "it's", true, "note without newline"},
    {0, 0, 0, 0, "say \"hi\"", true, "two\nlines\n"},
    {0, 0, 0, 0, "both ' and \"", true, ""},
    {0, 0, 0, 0, "]", false, ""},
    {0, 0, 0, 0, "[", false, ""},
    {0, 0, 0, 0, "", true, "] [ ' \" \t tabs and brackets"},
};

TEST_F(Document, ExportLayout) {
    std::string p = save({{1, 2, 3, 4, "a", false, ""}, {0, 0, 0, 0, "b", true, "x"}}, DATA_FILE_EXPORT);
    // A record inside another starts on its own line, one tab deep. The note "x" gains a newline
    // and is closed by four form feeds. A record ends with " ]" on the same line, or with "]" on a
    // new line after a nested record.
    EXPECT_EQ(slurp(p),
              "!VELM 2.4 export\n"
              "\n[line 1.000000 2.000000 3.000000 4.000000 'a' ]"
              "\n[line 0.000000 0.000000 0.000000 0.000000 'b'"
              "\n\t[!3\nx\n\f\f\f\f\n]"
              "\n]");
}

TEST_F(Document, ImageBlocksInExportFiles) {
    // A pixel is two hexadecimal digits and a line holds 32 of them, so 33 pixels give 64 digits
    // and then 2 on the next line. One more newline follows the data, which is all that an empty
    // image has.
    struct {
        int w, h;
        std::string body;
    } cases[] = {
        {32, 1, std::string(64, '0') + "\n\n"},
        {33, 1, std::string(64, '0') + "\n00\n\n"},
        {0, 0, "\n"},
    };
    for (auto &c : cases) {
        std::string p = dir.file("img.vlm");
        {
            WRITE_OBJECT_LIST w(p.c_str(), DATA_FILE_EXPORT, nullptr);
            SCRN_BLK *b = make_record_block(c.w, c.h);
            memset(record_block_pixels(b), 0, c.w * c.h);
            // Writing does not take the block over; the test frees it itself.
            w.write(b);
            free(b);
            EXPECT_EQ(w.finish(), 0);
        }
        EXPECT_EQ(slurp(p), "!VELM 2.4 export\n\n[!1 " + std::to_string(c.w) + " " + std::to_string(c.h) + "\n" +
                                c.body + "]")
            << c.w;
    }
}

TEST_F(Document, CommentsInBothForms) {
    for (DATA_FILE_TYPE t : {DATA_FILE_EXPORT, DATA_FILE_NATIVE}) {
        // Zero lines matters: a comment without lines must still come back as a comment and not as
        // null. A line that lacks its newline gets one, and a newline inside a line stays.
        for (int lines : {0, 1, 3}) {
            COMMENT c;
            for (int i = 0; i < lines; i++) c.append(i == 1 ? "second\nwith newline\n" : "line");
            std::string p = save({{1, 2, 3, 4, "after comment", false, ""}}, t, &c);
            OBJECT_LIST *l = READ_OBJECT_LIST::read_object_list(p.c_str(), nullptr);
            COMMENT *got = READ_OBJECT_LIST::get_comment();
            ASSERT_NE(l, nullptr) << t << " " << lines;
            ASSERT_NE(got, nullptr) << t << " " << lines;
            EXPECT_EQ(l->get_len(), 1);
            EXPECT_EQ(static_cast<TEST_OBJECT *>(l->get(0))->label, "after comment");
            ASSERT_EQ(got->get_len(), lines);
            for (int i = 0; i < lines; i++)
                EXPECT_EQ(got->get(i), std::string(i == 1 ? "second\nwith newline\n" : "line\n"));
            delete got;
            delete l;
        }
    }
    // Written without a comment, the document must yield a null one. This read must also not hand
    // back the comment of an earlier document.
    std::string p = save({}, DATA_FILE_NATIVE, nullptr);
    delete READ_OBJECT_LIST::read_object_list(p.c_str(), nullptr);
    EXPECT_EQ(READ_OBJECT_LIST::get_comment(), nullptr);
}

TEST_F(Document, RoundTripsInBothForms) {
    for (DATA_FILE_TYPE t : {DATA_FILE_EXPORT, DATA_FILE_NATIVE}) {
        std::string p = save(sample, t);
        OBJECT_LIST *l = READ_OBJECT_LIST::read_object_list(p.c_str(), nullptr);
        ASSERT_NE(l, nullptr) << t;
        ASSERT_EQ(l->get_len(), (int)sample.size());
        for (size_t i = 0; i < sample.size(); i++) {
            auto *o = static_cast<TEST_OBJECT *>(l->get(i));
            // Reading gives an object no id; -1 marks one that has not been numbered.
            EXPECT_EQ(o->get_id(), -1);
            EXPECT_EQ(o->label, sample[i].label) << t << " item " << i;
            EXPECT_FLOAT_EQ(o->x1, sample[i].x1);
            EXPECT_FLOAT_EQ(o->y2, sample[i].y2);
            EXPECT_EQ(o->has_note, sample[i].has_note);
            std::string want = sample[i].note;
            // The empty() test comes first because back() needs at least one character; an empty
            // note gains no newline.
            if (!want.empty() && want.back() != '\n') want += '\n';  // a verbatim text ends with a newline
            EXPECT_EQ(o->note, want) << t << " item " << i;
        }
        delete l;
    }
}

// Image blocks, counted texts and fonts taken by a record in the tests.
std::vector<std::string> raw_values;
void *raw_loader(READ_OBJECT_LIST *r) {
    // Cleared at the start and assigned at the end, so a read that breaks off leaves no values
    // from an earlier document.
    raw_values.clear();
    std::vector<std::string> v;
    // Values come off last first and are inserted at the front, which restores the file order. The
    // type is copied into a string before the pop takes the parameter away.
    while (r->get_param_cnt() && !r->param_error()) {
        std::string type = r->get_param_type();
        if (type == "!1") {
            SCRN_BLK *b = static_cast<SCRN_BLK *>(r->pop_param("!1"));
            // An image becomes its size and its raw bytes, such as "3x11:" and 33 bytes. The
            // explicit length keeps zero bytes in the string.
            v.insert(v.begin(), std::to_string(record_block_width(b)) + "x" + std::to_string(record_block_height(b)) +
                                    ":" + std::string((char *)record_block_pixels(b),
                                                      record_block_width(b) * record_block_height(b)));
            free(b);
        } else if (type == "!2") {
            char *t = static_cast<char *>(r->pop_param("!2"));
            v.insert(v.begin(), t);
            // A counted text is an array from new and needs delete[], while an image block is
            // released with free().
            delete[] t;
        } else {
            v.insert(v.begin(), r->pop_param_str());
        }
    }
    raw_values = v;
    return nullptr;
}

struct FontSeen {
    std::string name;
    int width = 0, height = 0;
    std::vector<std::string> glyphs;
};
std::vector<FontSeen> fonts_seen;
// The sink owns what it is given: the 256 blocks are released with free(), the array that holds
// them and the name with delete[]. Everything worth checking is copied first.
void font_sink(char *name, int width, int height, SCRN_BLK **glyphs) {
    FontSeen f{name, width, height, {}};
    for (int i = 0; i < 256; i++) {
        f.glyphs.push_back(std::to_string(record_block_width(glyphs[i])) + ":" +
                           std::string((char *)record_block_pixels(glyphs[i]),
                                       record_block_width(glyphs[i]) * record_block_height(glyphs[i])));
        free(glyphs[i]);
    }
    fonts_seen.push_back(f);
    delete[] glyphs;
    delete[] name;
}

TEST_F(Document, RawDataRecordsRoundTrip) {
    install_record_loader("custom_menu", nullptr, raw_loader);
    // A 16 x 16 block has 256 pixels, so each byte value passes once through both forms, including
    // those that mean something in text, such as a newline or a bracket.
    std::string all_bytes;
    for (int i = 0; i < 256; i++) all_bytes += (char)i;
    // Four form feeds would end a verbatim text, and the brackets and quotes would upset word
    // reading. A counted text has to carry them through by its length.
    std::string text = "counted ] [ text\n\nwith ' and \" and \f\f\f\f form feeds";
    for (DATA_FILE_TYPE t : {DATA_FILE_EXPORT, DATA_FILE_NATIVE}) {
        std::string p = dir.file("raw.vlm");
        {
            WRITE_OBJECT_LIST w(p.c_str(), t, nullptr);
            w.write_func_start("custom_menu");
            SCRN_BLK *b = make_record_block(16, 16);
            memcpy(record_block_pixels(b), all_bytes.data(), 256);
            w.write(b);
            free(b);
            // 3 x 11 makes 33 pixels, one more than an output line holds, so the line break does
            // not fall at the end of an image row.
            SCRN_BLK *odd = make_record_block(3, 11);
            memset(record_block_pixels(odd), '\n', 33);
            w.write(odd);
            free(odd);
            w.write((int)text.size(), text.c_str());
            // A counted text of length zero has to come back as an empty string and still count as
            // a parameter.
            w.write(0, "");
            w.write("after");
            w.write_func_end(0);
            // A font: one glyph with any palette values, the rest blank.
            w.write_func_start("font");
            w.write("test font");
            w.write_nl();
            w.write(1);
            w.write(2);
            w.write(0);
            w.write_nl();
            // Glyph 65 is 3 wide and the font 2 high, so six values follow. 300 is 0x12C and keeps
            // its low byte 0x2C.
            w.write(65);
            w.write(3);
            for (int v : {0, 15, 7, 255, 1, 300}) w.write(v);
            w.write_func_end(0);
            ASSERT_EQ(w.finish(), 0);
        }
        fonts_seen.clear();
        // The sink is a global, set for this read alone and taken out again right after it.
        font_record_sink = font_sink;
        std::vector<std::string> got = read_labels(slurp(p));
        font_record_sink = nullptr;
        EXPECT_TRUE(got.empty()) << t;
        ASSERT_EQ(raw_values.size(), 5u) << t;
        EXPECT_EQ(raw_values[0], "16x16:" + all_bytes) << t;
        EXPECT_EQ(raw_values[1], "3x11:" + std::string(33, '\n')) << t;
        EXPECT_EQ(raw_values[2], text) << t;
        EXPECT_EQ(raw_values[3], "") << t;
        EXPECT_EQ(raw_values[4], "after") << t;
        ASSERT_EQ(fonts_seen.size(), 1u);
        EXPECT_EQ(fonts_seen[0].name, "test font");
        EXPECT_EQ(fonts_seen[0].width, 3) << "the width of the last glyph";
        EXPECT_EQ(fonts_seen[0].height, 2);
        EXPECT_EQ(fonts_seen[0].glyphs[65], std::string("3:") + std::string("\0\x0f\x07\xff\x01\x2c", 6))
            << "the low 8 bits of each value";
        EXPECT_EQ(fonts_seen[0].glyphs[66], "3:" + std::string(6, '\0')) << "a glyph not listed is blank";
    }
    // Loaders stay installed beyond a test, so this one is removed before other tests read
    // documents.
    install_record_loader("custom_menu", nullptr, nullptr);
}

TEST_F(Document, NativeFilesCompressTheBody) {
    COMMENT c;
    c.append("plain");
    std::string data = slurp(save({{1, 2, 3, 4, "a", false, ""}}, DATA_FILE_NATIVE, &c));
    // The header and the comment stay readable in a native file; compressed data starts right
    // behind them, which is why the rest can be given to uncompress() as it is.
    std::string head = "!VELM 2.4 native\n[comment\n\t[!3\nplain\n\f\f\f\f\n]\n]\n";
    ASSERT_EQ(data.substr(0, head.size()), head);
    std::string z = data.substr(head.size());
    std::vector<unsigned char> out(1000);
    uLongf n = out.size();
    ASSERT_EQ(uncompress(out.data(), &n, (const Bytef *)z.data(), z.size()), Z_OK);
    // In the native body the record's name is replaced by its keyword index as two hexadecimal
    // digits, here 05 for line. The rest reads as in an export file.
    EXPECT_EQ(std::string((char *)out.data(), n), "\n[05 1.000000 2.000000 3.000000 4.000000 'a' ]");

    // A body larger than the stream buffers.
    std::vector<Item> many(2000, Item{1, 2, 3, 4, "many", false, ""});
    std::string big = save(many, DATA_FILE_NATIVE);
    // One such record takes 49 bytes, so the body is about 98000 bytes before compression.
    EXPECT_EQ(read_labels(slurp(big)).size(), 2000u);
}

TEST_F(Document, Headers) {
    struct {
        // The version has to be two whole numbers joined by a point, and 2.0 and 2.4 are accepted
        // while 1.9 and 2.5 are not. Blanks may follow the qualifier, but the newline must be
        // there. A quoted '!VELM' is a string and not the file type.
        const char *text;
        bool ok;
        const char *message;
    } cases[] = {
        {"!VELM 2.0 export\n", true, ""},
        {"!VELM 2.4 export\n", true, ""},
        {"!VELM 2.4 export  \t \n", true, ""},
        {"!VELM 2.5 export\n", false, "invalid VELM data file format version number"},
        {"!VELM 1.9 export\n", false, "invalid VELM data file format version number"},
        {"!VELM 3.0 export\n", false, "invalid VELM data file format version number"},
        {"!VELM 2 export\n", false, "invalid VELM data file format version number"},
        {"!VELM 2.x export\n", false, "invalid VELM data file format version number"},
        {"!VELM 2. export\n", false, "invalid VELM data file format version number"},
        {"!VELM 99999999999999999999.1 export\n", false, "invalid VELM data file format version number"},
        {"!VELM 2.4 plain\n", false, "format qualifier 'native' or 'export' expected"},
        {"!VELM 2.4 export x\n", false, "invalid char at end of line 1 of file t"},
        {"!VELM 2.4 export", false, "invalid char at end of line"},
        {"!VELMX 2.4 export\n", false, "invalid VELM data file type"},
        {"", false, "invalid VELM data file type"},
        {"'!VELM' 2.4 export\n", false, "invalid VELM data file type"},
        {"!VELM", false, "invalid VELM data file format version number"},
    };
    for (auto &c : cases) {
        // A capture for each case keeps the messages of earlier cases out of the search.
        LogCapture log;
        std::vector<std::string> got = read_labels(c.text);
        if (c.ok) {
            EXPECT_TRUE(got.empty()) << c.text;
        } else {
            EXPECT_EQ(got, std::vector<std::string>{"FAILED"}) << c.text;
            EXPECT_NE(log.text().find(c.message), std::string::npos) << c.text << "\n" << log.text();
        }
    }
}

TEST_F(Document, WordsAndParameters) {
    const std::string h = "!VELM 2.4 export\n";
    // An export file whose first record is not a comment keeps it as an object.
    EXPECT_EQ(read_labels(h + "[line 1 2 3 4 'first'][line 1 2 3 4 second]"),
              (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(read_labels(h + "[line 1 2 3 4 'with a blank']"), std::vector<std::string>{"with a blank"});
    EXPECT_EQ(read_labels(h + "[line 1 2 3 4 ']']"), std::vector<std::string>{"]"});
    EXPECT_EQ(read_labels(h + "[line 1 2 3 4 \"it's\"]"), std::vector<std::string>{"it's"});
    EXPECT_EQ(read_labels(h + "[line 1 2 3 4 x\r]"), std::vector<std::string>{"x\r"}) << "a carriage return is text";
    // The newline after the 7 ends the length line and is not part of the text. The seven
    // characters are a bracket, a newline, "ab", a newline and "cd"; the next bracket closes the
    // text and the last one the line record.
    EXPECT_EQ(read_labels(h + "[line 1 2 3 4 [!2 7\n]\nab\ncd]]"), std::vector<std::string>{"]\nab\ncd"})
        << "a counted text takes exactly its characters and stands for a string";
    EXPECT_EQ(read_labels(h + "[line 1 2 3 4[!0 'in !0']]"), std::vector<std::string>{"in !0"})
        << "the parameters of !0 belong to the enclosing record";
    EXPECT_EQ(read_labels(h + "[line 1 2 3 4 'x' [!3\nnote\n\f\f\f\f\n]]"), std::vector<std::string>{"x"});

    EXPECT_EQ(read_labels(h + "[glue_point_id 010 0x10 -7 12abc 4294967295]"), std::vector<std::string>{});
    // Numbers follow the C rules for their base: 010 is octal 8 and 0x10 is 16. A tail such as
    // "abc" is dropped. 4294967295 is past the range of a 32-bit int and must still arrive whole.
    EXPECT_EQ(seen_longs, (std::vector<long>{8, 16, -7, 12, 4294967295L}));

    EXPECT_EQ(read_labels(h + "[code_section a [!2 1\nb] [!3\nc\f\f\f\f] [!1 1 1\nFF]]"), std::vector<std::string>{});
    // A nested data record counts as one parameter, and its type is its own name.
    EXPECT_EQ(seen_types, (std::vector<std::string>{"str", "!2", "!3", "!1"}));
}

std::vector<double> seen_doubles;
// Popped from the last to the first like the integers, and kept as double so that the test can
// compare them bit for bit.
void *capture_doubles(READ_OBJECT_LIST *r) {
    int n = r->get_param_cnt();
    std::vector<double> v(n);
    for (int i = n - 1; i >= 0; i--) v[i] = r->pop_param_float();
    seen_doubles = v;
    return nullptr;
}

TEST_F(Document, DecimalsReadAsTheCLibraryReadsThem) {
    // Short plain decimals, ones too long or with an exponent or a base,
    // and words with a tail: each must give libc's value to the last bit.
    const char *texts[] = {"0", "-0", "1", "0.1", "-12.375", "+2.5", ".5", "5.", "123456789012345",
                           "1234567890123456", "0.000000000000001", "3.141592653589793", "999999999999999.9",
                           "0.30000000000000004", "00000000000000000000001.25", "1e3", "-2.5E-3", "0x1p4", "12abc",
                           "1.5.2", "7,5", "576.123456"};
    // The texts become the parameters of one record, which keeps them in the order of the table
    // for the comparison by index.
    std::string doc = "!VELM 2.4 export\n[custom_menu";
    for (const char *t : texts) doc += std::string(" ") + t;
    doc += "]";
    install_record_loader("custom_menu", nullptr, capture_doubles);
    EXPECT_EQ(read_labels(doc), std::vector<std::string>{});
    install_record_loader("custom_menu", nullptr, nullptr);
    ASSERT_EQ(seen_doubles.size(), sizeof texts / sizeof texts[0]);
    for (size_t i = 0; i < seen_doubles.size(); i++) {
        double want = strtod(texts[i], nullptr);
        // Comparing bytes also tells -0 from 0, which == would call equal. The reference is
        // strtod() on the same text, so "7,5" has to give 7 in the C locale.
        EXPECT_EQ(memcmp(&seen_doubles[i], &want, sizeof want), 0)
            << texts[i] << ": " << std::hexfloat << seen_doubles[i] << " against " << want;
    }
}

TEST_F(Document, NestedObjectsGoToTheirRecord) {
    // The line records inside the group become its parameters and do not reach the document's
    // list; "top" stands outside the brackets and does.
    EXPECT_EQ(read_labels("!VELM 2.4 export\n[group 'g' [line 1 2 3 4 'a'] [line 1 2 3 4 'b']][line 1 2 3 4 'top']"),
              std::vector<std::string>{"top"});
    EXPECT_EQ(group_members, (std::vector<std::string>{"g", "a", "b"}));
}

TEST_F(Document, HeaderRecordsComeFirstInTheirOrder) {
    // Each of these writes an empty record, which is enough to show the order in which save()
    // calls them.
    document_header_writers.save_system_palette = [](WRITE_OBJECT_LIST *w) {
        w->write_func_start("system_palette");
        w->write_func_end(1);
    };
    document_header_writers.save_default_user_palette = [](WRITE_OBJECT_LIST *w) {
        w->write_func_start("default_user_palette");
        w->write_func_end(1);
    };
    document_header_writers.save_all_catagories = [](WRITE_OBJECT_LIST *w) {
        w->write_func_start("cat");
        w->write_func_end(1);
    };
    document_header_writers.save_global_code_sections = [](WRITE_OBJECT_LIST *w) {
        w->write_func_start("code_section_table_list");
        w->write_func_end(1);
    };
    std::string p = save({{1, 2, 3, 4, "a", false, ""}}, DATA_FILE_EXPORT);
    // The table is global, so it goes back to its default as soon as the file is written. With the
    // default, a document starts with its objects, as the export layout test expects.
    document_header_writers = DOCUMENT_HEADER_WRITERS();
    EXPECT_EQ(slurp(p),
              "!VELM 2.4 export\n\n[system_palette ]\n[default_user_palette ]\n[cat ]\n[code_section_table_list ]"
              "\n[line 1.000000 2.000000 3.000000 4.000000 'a' ]");
}

TEST_F(Document, OnlyObjectsLandInTheList) {
    const std::string h = "!VELM 2.4 export\n";
    // Data records at the top level have no record to belong to. They are dropped without failing
    // the read, and the one real object remains.
    EXPECT_EQ(read_labels(h + "[!2 3\nabc][line 1 2 3 4 'obj'][!0 stray words][!3\nx\f\f\f\f][!1 2 1\n0102]"),
              std::vector<std::string>{"obj"});
}

// Words after what a record's own reading takes, and words of a "!0" that
// no record takes, are no part of the document: the reader says so once per
// record, naming it and its line, and reads on as before.
TEST_F(Document, LeftOverWordsAreReportedOncePerRecord) {
    const std::string h = "!VELM 2.4 export\n";
    struct {
        std::string body;
        std::vector<std::string> labels;
        std::vector<std::string> reports;   // none: nothing reported
    } cases[] = {
        {"[line 1 2 3 4 'a'][!0 stray words]\n[line 1 2 3 4 'b']", {"a", "b"},
         {"words left over in '!0' opened at line 2, the first at line 2: 'stray'"}},
        {"[line 1 2 3 4 'a']\n[!0 [!0\nlost]]", {"a"},
         {"words left over in '!0.!0' opened at line 3, the first at line 4: 'lost'"}},
        // A glyph count one short: the second glyph's words are left over.
        {"[font 'f' 1 2 0\n65 1\n15\n0\n\n66 1\n15\n0\n]\n[line 1 2 3 4 'after']", {"after"},
         {"words left over in 'font' opened at line 2, the first at line 7: '66'"}},
        {"\n[!2 3\nabc extra more\nand more]", {},
         {"words left over in '!2' opened at line 3, the first at line 4: 'extra'"}},
        {"[!1 1 1\nFF 00]", {}, {"words left over in '!1' opened at line 2, the first at line 3: '00'"}},
        {"[!0 one]\n[!0 two]", {},
         {"words left over in '!0' opened at line 2, the first at line 2: 'one'",
          "words left over in '!0' opened at line 3, the first at line 3: 'two'"}},
        // What records take is no left-over.
        {"[line 1 2 3 4[!0 'in !0']]", {"in !0"}, {}},
        {"[line 1 2 3 4 [!2 2\nab]]", {"ab"}, {}},
        {"[font 'f' 1 2 0\n65 1\n15\n0\n]", {}, {}},
    };
    for (auto &c : cases) {
        LogCapture log;
        EXPECT_EQ(read_labels(h + c.body), c.labels) << c.body;
        std::string text = log.text();
        // Reports are counted as well as searched for, so an unexpected extra one fails the case,
        // and an empty list demands silence.
        size_t reported = 0;
        for (size_t at = text.find("words left over"); at != std::string::npos;
             at = text.find("words left over", at + 1))
            reported++;
        EXPECT_EQ(reported, c.reports.size()) << c.body << "\n" << text;
        for (auto &r : c.reports) EXPECT_NE(text.find("file t: " + r), std::string::npos) << c.body << "\n" << text;
    }
    // The same in a compressed body (the writer opens a record on a new
    // line, the document's third).
    std::string p = dir.file("left.vlm");
    {
        WRITE_OBJECT_LIST w(p.c_str(), DATA_FILE_NATIVE, nullptr);
        w.write_func_start("!0");
        w.write("x");
        w.write_func_end(1);
        ASSERT_EQ(w.finish(), 0);
    }
    LogCapture log;
    OBJECT_LIST *l = READ_OBJECT_LIST::read_object_list(p.c_str(), nullptr);
    // Words left over are reported, but they must not make the read fail.
    ASSERT_NE(l, nullptr);
    delete l;
    EXPECT_NE(log.text().find("words left over in '!0' opened at line 3, the first at line 3: 'x'"), std::string::npos)
        << log.text();
}

TEST_F(Document, DamagedRecordsFailTheRead) {
    const std::string h = "!VELM 2.4 export\n";
    struct {
        std::string body;
        // A part of the expected message. Several bodies are one step short: a 2 x 2 image needs
        // eight digits and has seven, a verbatim text ends after three form feeds of four, and a 2
        // x 2 glyph has three values.
        const char *message;
    } cases[] = {
        {"line 1 2 3 4 'x']", "'[' expected, 'line' found"},
        {"[lion 1 2 3 4 'x']", "unknown symbol 'lion'"},
        {"['line' 1 2 3 4 'x']", "unknown symbol 'line'"},
        {"[line 1 2 3 4 'x'", "unexpected end of file"},
        {"[line 1 2 3 4 'x]", "unterminated string"},
        {"[line 1 2 3 'x']", "floating point value expected for parameter -1 of 'line'"},
        {"[line 1 2 3 four 'x']", "floating point value expected for parameter 3 of 'line'"},
        {"[line 1 2 3 nan 'x']", "floating point value expected"},
        {"[line 1 2 3 4 [!3\nx\f\f\f\f]]", "string value expected for parameter 4 of 'line'"},
        {"[line 1 2 3 4 'x' 'y']", "!3 value expected for parameter 5 of 'line', invalid type str found"},
        {"[proc_table 1]", "'proc_table' has left unconsumed params on stack"},
        {"[circle 1 2 3]", "no loader installed for record 'circle'"},
        {"[dwin_param 1 2]", "'dwin_param' trying to get type of unprovieded param 2"},
        {"[group 'g' [line 1 2 3 4 'a'] 7]", "object expected for parameter 2 of 'group'"},
        {"[group 'g' [line 1 2 3 4 [!3\nx\f\f\f\f]]]", "string value expected for parameter 4 of 'group.line'"},
        {"[system_palette 1 000000]", "no loader installed for record 'system_palette'"},
        {"[glue_point_id 99999999999999999999]", "integer value expected for parameter 0 of 'glue_point_id'"},
        {"[glue_point_id 0x1ffffffff]", "integer value expected"},
        {"[!2 10\nabc]", "error 0 detected while trying to fill buffer"},
        {"[!2 -1\n]", "invalid text length -1"},
        {"[!2 999999999999\n]", "integer value expected"},
        {"[!2 3 junk\nabc]", "invalid char at end of line"},
        {"[!3\nnever ends\f\f\f]", "trying to fill buffer"},
        {"[!1 2 2\n0102030]", "invalid HEX byte"},
        {"[!1 65536 1\n]", "invalid image size 65536 x 1"},
        {"[!1 -1 1\n]", "invalid image size"},
        {"[!1 60000 60000\n]", "invalid image size"},
        {"[font 'f' 300 8 0]", "invalid font 'f': 300 glyphs"},
        {"[font 'f' 1 8 0 256 1]", "invalid glyph 256"},
        {"[font 'f' 1 2 0 65 2 0 15 15]", "integer value expected"},
    };
    for (auto &c : cases) {
        LogCapture log;
        // One bad record fails the whole document; no list with the records before it is returned.
        EXPECT_EQ(read_labels(h + c.body), std::vector<std::string>{"FAILED"}) << c.body;
        EXPECT_NE(log.text().find(c.message), std::string::npos) << c.body << "\n" << log.text();
    }
}

TEST_F(Document, NestingIsLimited) {
    const std::string h = "!VELM 2.4 export\n";
    // Builds n records, one inside the other, followed by their n closing brackets.
    auto nest = [](int n) {
        std::string s;
        for (int i = 0; i < n; i++) s += "[!0 ";
        return s + std::string(n, ']');
    };
    // 99 levels are the deepest that reads and 100 the first that fails. The capture starts after
    // the good read, so the overflow message can come from the failing one alone.
    EXPECT_EQ(read_labels(h + nest(99)), std::vector<std::string>{});
    LogCapture log;
    EXPECT_EQ(read_labels(h + nest(100)), std::vector<std::string>{"FAILED"});
    EXPECT_NE(log.text().find("func_id_stk overflow"), std::string::npos);
    EXPECT_EQ(read_labels(h + nest(100000)), std::vector<std::string>{"FAILED"}) << "no stack overflow";
}

// Compresses a body as a native file.
std::string native(const std::string &body) {
    // compressBound() gives the largest size the result can take. compress() receives that
    // capacity in n and replaces it with the length used, which then cuts the string.
    std::vector<unsigned char> z(compressBound(body.size()));
    uLongf n = z.size();
    compress(z.data(), &n, (const Bytef *)body.data(), body.size());
    return "!VELM 2.4 native\n" + std::string((char *)z.data(), n);
}

TEST_F(Document, NativeKeywordIndexes) {
    EXPECT_EQ(read_labels(native("\n[05 1 2 3 4 'a']")), std::vector<std::string>{"a"});
    EXPECT_EQ(read_labels(native("\n[ \n 05 1 2 3 4 'b']")), std::vector<std::string>{"b"})
        << "blanks between '[' and the digits";
    struct {
        // An index is exactly two hexadecimal digits: a lone 5 fails at the blank behind it, and a
        // record's name fails at its first letter that is not such a digit. 34 and FF are well
        // formed but belong to no keyword.
        const char *body, *message;
    } bad[] = {
        {"\n[5 1 2 3 4 'a']", "invalid HEX byte"},
        {"\n[1 ]", "invalid HEX byte"},
        {"\n[0G]", "invalid HEX byte"},
        {"\n[34]", "unknown symbol '0x34'"},
        {"\n[FF]", "unknown symbol '0xFF'"},
        {"\n[line 1 2 3 4 'a']", "invalid HEX byte"},
    };
    for (auto &c : bad) {
        LogCapture log;
        EXPECT_EQ(read_labels(native(c.body)), std::vector<std::string>{"FAILED"}) << c.body;
        EXPECT_NE(log.text().find(c.message), std::string::npos) << c.body << "\n" << log.text();
    }
}

TEST_F(Document, TruncatedFilesFail) {
    COMMENT c;
    c.append("a comment");
    for (DATA_FILE_TYPE t : {DATA_FILE_NATIVE, DATA_FILE_EXPORT}) {
        std::string data = slurp(save(sample, t, &c));
        ASSERT_EQ(read_labels(data).size(), sample.size());
        LogCapture log;  // keep the expected reports out of the test output
        // Tries every proper beginning of the file, from nothing at all to one byte less than the
        // whole.
        for (size_t k = 0; k < data.size(); k++) {
            std::string cut = data.substr(0, k);
            std::vector<std::string> got = read_labels(cut);
            if (t == DATA_FILE_NATIVE) {
                EXPECT_EQ(got, std::vector<std::string>{"FAILED"}) << "native cut at " << k;
            } else if (got != std::vector<std::string>{"FAILED"}) {
                // An export file has no end mark: only a cut between records reads.
                size_t e = cut.find_last_not_of(" \t\n");
                // Guards the index below: a cut that reads must contain something besides blanks,
                // at least its header.
                ASSERT_NE(e, std::string::npos);
                if (cut == "!VELM 2.4 export\n") continue;  // an empty document
                EXPECT_EQ(cut[e], ']') << "export cut at " << k << ": " << cut;
                // A cut that still reads lies between two records, so at least the last object is
                // missing.
                EXPECT_LT(got.size(), sample.size());
            }
        }
    }
}

TEST_F(Document, FlippedCompressedBytesFail) {
    std::string data = slurp(save(sample, DATA_FILE_NATIVE));
    std::vector<std::string> good = read_labels(data);
    // Saved without a comment, the file has its compressed data right after this line, so the
    // flips start there and leave the header alone.
    size_t start = std::string("!VELM 2.4 native\n").size();
    LogCapture log;
    for (size_t k = start; k < data.size(); k++) {
        // The lowest and the highest bit of each byte. Where a flip still decompresses to
        // something else, the checksum that zlib stores with the data gives it away.
        for (int bit : {0x01, 0x80}) {
            std::string bad = data;
            bad[k] ^= bit;
            std::vector<std::string> got = read_labels(bad);
            // Padding bits of the last block are ignored by zlib: such a
            // flip reads the same document.
            EXPECT_TRUE(got == std::vector<std::string>{"FAILED"} || got == good) << "flip at " << k;
        }
    }
}

TEST_F(Document, ReadingAMissingFile) {
    LogCapture log;
    EXPECT_EQ(READ_OBJECT_LIST::read_object_list(dir.file("none.vlm").c_str(), nullptr), nullptr);
    // Error 2 is ENOENT, the system's code for a file that does not exist.
    EXPECT_NE(log.text().find("error 2 detected while trying to open file"), std::string::npos);
}

// Runs fn in a child process and returns its exit status.
template <class F> int in_child(F fn) {
    // Buffered output is flushed before the fork, or the child's copy of it could be written a
    // second time.
    fflush(nullptr);
    pid_t pid = fork();
    // _exit() leaves without running exit handlers or destructors, so the child does not remove
    // the parent's temporary directories or print test results.
    if (pid == 0) _exit(fn());
    int st = 0;
    waitpid(pid, &st, 0);
    // A child killed by a signal gives 100, which differs from the codes 0 to 3 that the tests
    // here return.
    return WIFEXITED(st) ? WEXITSTATUS(st) : 100;
}

TEST_F(Document, SaveReplacesTheFileOnlyWhenComplete) {
    std::string p = save({{1, 2, 3, 4, "old", false, ""}}, DATA_FILE_NATIVE);
    // A mode unlike the usual default, so that the check at the end can tell whether a later save
    // took it over.
    chmod(p.c_str(), 0640);
    std::string old = slurp(p);
    std::vector<Item> big(20000, Item{1, 2, 3, 4, "a rather long label to fill the disk", true, "and a note"});

    // A disk that fills up: a tiny file size limit.
    for (DATA_FILE_TYPE t : {DATA_FILE_NATIVE, DATA_FILE_EXPORT}) {
        int st = in_child([&] {
            // With the signal ignored, a write past the limit returns an error, as on a full disk,
            // instead of killing the child. The limit stays with the process that sets it, which
            // is one reason for the child.
            signal(SIGXFSZ, SIG_IGN);
            struct rlimit rl = {4096, 4096};
            setrlimit(RLIMIT_FSIZE, &rl);
            FILE *quiet = fopen("/dev/null", "w");
            // Reports expected from the failing save go to the null device and not into the test
            // output.
            err_log = quiet;
            WRITE_OBJECT_LIST w(p.c_str(), t, nullptr);
            for (auto &it : big) {
                TEST_OBJECT o(&ddev, nullptr, it.x1, it.y1, it.x2, it.y2, it.label);
                o.has_note = true;
                o.note = it.note;
                o.save_object(&w);
            }
            // Status 1 means that finish() reported the failure; 0 would be a save that claims to
            // have worked.
            return w.finish() ? 1 : 0;
        });
        EXPECT_EQ(st, 1) << "the failed save is reported, type " << t;
        EXPECT_EQ(slurp(p), old) << "the old file is untouched, type " << t;
    }

    // A directory that cannot be written (as a user without rights there).
    TempDir ro;
    std::string rp = ro.file("doc.vlm");
    spill(rp, old);
    // Without write permission on the directory, no temporary file can be created next to the
    // document, although the document itself is writable.
    chmod(ro.path().c_str(), 0555);
    chmod(rp.c_str(), 0644);
    int st = in_child([&] {
        // Permission bits do not hold root back, so a test run as root changes to another user id
        // first. Status 2 says that this failed, and 3 that the writer reported no error on
        // opening; neither passes.
        if (geteuid() == 0 && setuid(65534) != 0) return 2;
        FILE *quiet = fopen("/dev/null", "w");
        err_log = quiet;
        WRITE_OBJECT_LIST w(rp.c_str(), DATA_FILE_NATIVE, nullptr);
        if (!w.file_error()) return 3;
        return w.finish() ? 1 : 0;
    });
    // The directory becomes writable again before the checks, so that it can be cleared away even
    // if one of them fails.
    chmod(ro.path().c_str(), 0755);
    EXPECT_EQ(st, 1);
    EXPECT_EQ(slurp(rp), old);

    // A read-only file in a directory the user may write.
    chmod(ro.path().c_str(), 0777);
    // The directory's rights alone would let a new file replace this one. The save has to look at
    // the file's own mode and refuse.
    chmod(rp.c_str(), 0444);
    st = in_child([&] {
        if (geteuid() == 0 && setuid(65534) != 0) return 2;
        FILE *quiet = fopen("/dev/null", "w");
        err_log = quiet;
        WRITE_OBJECT_LIST w(rp.c_str(), DATA_FILE_EXPORT, nullptr);
        return w.finish() ? 1 : 0;
    });
    chmod(ro.path().c_str(), 0755);
    EXPECT_EQ(st, 1);
    EXPECT_EQ(slurp(rp), old);

    // No temporary file is left behind, and a good save keeps the mode.
    save({{1, 2, 3, 4, "new", false, ""}}, DATA_FILE_NATIVE);
    EXPECT_EQ(read_labels(slurp(p)), std::vector<std::string>{"new"});
    struct stat sb;
    ASSERT_EQ(stat(p.c_str(), &sb), 0);
    // The new file must have the mode the replaced one had, although it was created afresh.
    EXPECT_EQ(sb.st_mode & 0777, 0640u);
    std::string ls;
    for (auto &f : {std::string(".doc.vlm.tmp")})
        if (system(("ls -a " + dir.path() + " | grep -q " + f).c_str()) == 0) ls = f;
    EXPECT_EQ(ls, "");
}

// A save killed before it finished leaves its temporary file; the next
// good save of that name removes the ones older than a minute, and nothing
// else.
TEST_F(Document, AGoodSaveRemovesOldLeftoversOfItsName) {
    struct LEFTOVER {
        const char *name;
        // Age in milliseconds at the time the test sets the file's times, not when the save looks
        // at them. 59000 leaves a second for the save to run before that file would count as old.
        int64_t age_ms;
        bool removed;
    };
    // A leftover's name is a dot, the document's name, ".tmp" and exactly six characters. "AbC12"
    // has five and "AbC1234" seven, so those two stay, as do names without the dot or with another
    // ending.
    const LEFTOVER files[] = {
        {".doc.vlm.tmpAbC123", 3600000, true},   // an old one of this name
        {".doc.vlm.tmpxYz789", 60001, true},     // just past a minute
        {".doc.vlm.tmpnearly", 59000, false},    // not quite a minute
        {".doc.vlm.tmpfresh1", 10000, false},    // perhaps a save in progress
        {".other.vlm.tmpAbC123", 3600000, false}, // another name's
        {".doc.vlm.tmpAbC12", 3600000, false},   // not a temporary name
        {".doc.vlm.tmpAbC1234", 3600000, false},
        {"doc.vlm.tmpAbC123", 3600000, false},
        {".doc.vlm.XXAbC123", 3600000, false},
    };
    for (const LEFTOVER &f : files) {
        std::string p = dir.file(f.name);
        spill(p, "leftover");
        struct timespec t[2];
        clock_gettime(CLOCK_REALTIME, &t[0]);
        // Worked out in nanoseconds so that an age such as 60001 ms keeps its last millisecond;
        // whole seconds would round it away. The result is split into seconds and nanoseconds
        // again for utimensat().
        int64_t at = (int64_t)t[0].tv_sec * 1000000000 + t[0].tv_nsec - f.age_ms * 1000000;
        t[0].tv_sec = (time_t)(at / 1000000000);
        t[0].tv_nsec = (long)(at % 1000000000);
        // Access and modification time are set alike.
        t[1] = t[0];
        ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), t, 0), 0);
    }
    save({{1, 2, 3, 4, "new", false, ""}}, DATA_FILE_NATIVE);
    for (const LEFTOVER &f : files)
        EXPECT_EQ(access(dir.file(f.name).c_str(), F_OK) != 0, f.removed) << f.name;
    EXPECT_EQ(read_labels(slurp(dir.file("doc.vlm"))), std::vector<std::string>{"new"});
}

// SIGINT, SIGTERM and SIGHUP during a save remove its temporary file, and
// the signal still ends the program; the old file stays as it was.
TEST_F(Document, ASignalDuringASaveRemovesItsTemporaryFile) {
    std::string p = save({{1, 2, 3, 4, "old", false, ""}}, DATA_FILE_NATIVE);
    std::string old = slurp(p);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        // in_child() would not do here: it turns any death by signal into 100, while this test has
        // to know which signal it was.
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            FILE *quiet = fopen("/dev/null", "w");
            err_log = quiet;
            WRITE_OBJECT_LIST w(p.c_str(), DATA_FILE_NATIVE, nullptr);
            TEST_OBJECT o(&ddev, nullptr, 1, 2, 3, 4, "half written");
            // One object is written and finish() is not called, so the signal arrives in the
            // middle of a save.
            o.save_object(&w);
            raise(sig);
            _exit(0);   // not reached
        }
        int st = 0;
        waitpid(pid, &st, 0);
        // The parent must see a death by that very signal. A handler that cleaned up and then
        // exited with a status, or returned, would fail here.
        EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == sig) << "signal " << sig << " status " << st;
        EXPECT_EQ(system(("ls -a " + dir.path() + " | grep -q '^.doc.vlm.tmp'").c_str()) == 0, false)
            << "a temporary file is left after signal " << sig;
        EXPECT_EQ(slurp(p), old);
    }
    // Once a save is over, the signals are the program's own again.
    struct sigaction a;
    // With a null new action, sigaction() only reports the current one. The save at the start of
    // the test ran in this process, so handlers it had left behind would show.
    sigaction(SIGTERM, nullptr, &a);
    EXPECT_EQ(a.sa_handler, SIG_DFL);
}

// No reader takes "inf" or "nan": values that overflowed in an object's
// float arithmetic are written as the nearest float (a NaN as 0), which
// reads back.
TEST_F(Document, ValuesPastTheFloatRangeAreWrittenAsTheNearestFloat) {
    std::string p = dir.file("f.vlm");
    {
        WRITE_OBJECT_LIST w(p.c_str(), DATA_FILE_EXPORT, nullptr);
        // Infinities go to the largest float of their sign, and NaN becomes 0.000000 whatever its
        // sign bit.
        TEST_OBJECT o(&ddev, nullptr, INFINITY, -INFINITY, NAN, -NAN, "x");
        o.save_object(&w);
        ASSERT_EQ(w.finish(), 0);
    }
    // FLT_MAX has 39 digits before the point when written with %f, well within this buffer.
    char big[400];
    snprintf(big, sizeof big, "%f", (double)FLT_MAX);
    std::string text = slurp(p);
    EXPECT_NE(text.find(std::string("[line ") + big + " -" + big + " 0.000000 0.000000 'x'"), std::string::npos)
        << text;
    OBJECT_LIST *l = READ_OBJECT_LIST::read_object_list(p.c_str(), nullptr);
    ASSERT_NE(l, nullptr);
    TEST_OBJECT *o = static_cast<TEST_OBJECT *>(l->get(0));
    // Exact equality is right here: %f writes the whole value of FLT_MAX, so reading loses
    // nothing.
    EXPECT_EQ(o->x1, FLT_MAX);
    EXPECT_EQ(o->y1, -FLT_MAX);
    EXPECT_EQ(o->x2, 0.0f);
    delete l;
}

TEST(NumberFormat, FixedPointMatchesPrintf) {
    // The chosen values lie around the places where a formatter may slip: halves of the sixth
    // decimal, values that round up to a longer whole part, negatives that round to -0.000000, and
    // numbers on both sides of 2^40.
    std::vector<double> v = {0.0, -0.0, 0.5, 1.0, -1.0, 2.5e-7, 1.5e-6, 5e-7, 4.9999999e-7, -1e-9, 1e-300, -1e-300,
                             0.1, 0.125, 1234567.1234565, 999999.9999995, 9.9999995, 1099511627775.999,
                             1099511627776.0, 2199023255552.5, 1e12, -1e15, 1e300, 3.4e38, 16777217.0,
                             std::numeric_limits<double>::denorm_min(), NAN, INFINITY, -INFINITY};
    // A fixed seed gives the same values on each run, so a failure can be repeated.
    std::mt19937_64 rng(7);
    for (int i = 0; i < 200000; i++) {
        // Random bits taken as a double spread over the whole range of exponents and include
        // infinities and NaNs.
        uint64_t bits = rng();
        double d;
        memcpy(&d, &bits, sizeof d);
        int e;
        frexp(d, &e);
        // Every other value keeps its digits and gets a new exponent from -40 to 39, which for
        // finite nonzero values puts it between 2^-41 and 2^39.
        if (i % 2) d = ldexp(frexp(d, &e), (int)(rng() % 80) - 40);  // the range documents use
        v.push_back(d);
        v.push_back((float)d);
    }
    for (double d : v) {
        char mine[400], libc[400];
        int n = format_fixed6(mine, sizeof mine, d);
        // The blank in front is part of the format and is compared too. 400 characters hold even
        // the largest double, which has 309 digits before the point.
        snprintf(libc, sizeof libc, " %f", d);
        ASSERT_EQ(std::string(mine, n), std::string(libc)) << std::hexfloat << d;
    }
}

// A float is written with six decimals when those read back as the same
// float, else with the fewest more (up to 17) that do, as long as the
// decimal scaled to an integer stays below 2^53; past that " %f".  The
// reference is the C library's "%.*f" read back with strtod.
std::string reference_float(float v) {
    char buf[400];
    if (std::isfinite(v))
        for (int d = 6; d <= 17; d++) {
            // The product is taken in long double so that its own rounding does not decide the
            // comparison. 1e10 times 10^6 is already above 2^53, so that float goes straight to
            // the plain form.
            if (fabsl((long double)v) * powl(10.0L, d) >= 9007199254740992.0L) break;
            snprintf(buf, sizeof buf, " %.*f", d, (double)v);
            // For 0.1 six decimals read back and " 0.100000" is the answer. One third needs eight:
            // 0.333333 and 0.3333333 give other floats, and 0.33333334 gives the same one.
            if ((float)strtod(buf, nullptr) == v) return buf;
        }
    snprintf(buf, sizeof buf, " %f", (double)v);
    return buf;
}

TEST(NumberFormat, FloatsTakeSixDecimalsOrTheFewestThatReadBack) {
    std::vector<float> v = {0.0f, -0.0f, 0.5f, 1.0f, -1.0f, 0.1f, 1.0f / 3, -2.0f / 3, 0.0020833334f, 1e-7f, -1e-7f,
                            5e-7f, 1.5e-6f, 1e-10f, 1e-20f, FLT_MIN, -FLT_MIN, FLT_TRUE_MIN, 16777215.0f, 16777216.0f,
                            8589934592.0f, 8589934080.0f, 9007199254.0f, 1e10f, 1e12f, -3e15f, FLT_MAX, -FLT_MAX,
                            INFINITY, -INFINITY, 123.456789f, 0.999999f, 0.9999999f, 999999.94f, 2.5e-6f, 0.4375f};
    std::mt19937 rng(11);
    for (int i = 0; i < 300000; i++) {
        uint32_t bits = rng();
        float f;
        memcpy(&f, &bits, sizeof f);
        if (std::isnan(f)) continue;
        int e;
        // One third of the values keep their random bits, one third get an exponent from -30 to
        // 29, and one third are a whole number up to a million either way, divided by a power of
        // two up to 2^11.
        if (i % 3 == 1) f = std::ldexp(std::frexp(f, &e), (int)(rng() % 60) - 30);
        if (i % 3 == 2) f = (float)((int)(rng() % 2000001) - 1000000) / (float)(1 << (rng() % 12));
        v.push_back(f);
    }
    for (float f : v) {
        char mine[400];
        int n = format_float(mine, sizeof mine, f);
        ASSERT_EQ(std::string(mine, n), reference_float(f)) << std::hexfloat << f;
    }
}

// The floats where the short path's digit writing could go wrong, beside
// random ones: every exponent, the neighbours of the powers of ten, values
// whose decimals round up into the whole part (0.9999999 with six
// decimals is " 1.000000"), whole parts of 1 to 10 digits, halfway cases
// (k / 2^j rounded to fewer decimals than it has), subnormals and the
// signed zeros.
std::vector<float> floats_to_format() {
    std::vector<float> v = {0.0f, -0.0f, INFINITY, -INFINITY, NAN, FLT_TRUE_MIN, -FLT_TRUE_MIN, FLT_MIN, FLT_MAX};
    std::mt19937 rng(23);
    // Adds the value and its negative, so the sign is tried with the same digits.
    auto both = [&](float f) {
        v.push_back(f);
        v.push_back(-f);
    };
    // Goes through the exponent field from 0, the subnormals, to 254, the largest finite floats;
    // 255 stands for infinity and NaN, which are listed above. The fractions are the smallest and
    // largest few, the middle one and two random ones.
    for (uint32_t biased = 0; biased < 255; biased++)
        for (uint32_t m : {0u, 1u, 2u, 0x400000u, 0x7ffffeu, 0x7fffffu, (uint32_t)rng() & 0x7fffff, (uint32_t)rng() & 0x7fffff}) {
            uint32_t bits = biased << 23 | m;
            float f;
            memcpy(&f, &bits, sizeof f);
            both(f);
        }
    for (int k = -12; k <= 12; k++) {
        float f = (float)pow(10.0, k);
        // Takes the power of ten and the next three floats above it; the loop after it takes the
        // four below.
        for (int i = 0; i < 4; i++) {
            both(f);
            f = std::nextafter(f, INFINITY);
        }
        float g = (float)pow(10.0, k);
        for (int i = 0; i < 4; i++) both(g = std::nextafter(g, 0.0f));
    }
    for (double whole : {1.0, 10.0, 100.0, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 8589934592.0}) {
        float f = (float)whole;
        // The eight floats just below a power of ten have the most nines, and rounding may carry
        // them into one more digit before the point.
        for (int i = 0; i < 8; i++) both(f = std::nextafter(f, 0.0f));
        for (float frac : {0.9999995f, 0.99999994f, 0.5f, 0.0000005f, 0.25f})
            both((float)(whole - 1 + frac));
    }
    // Odd k alone are used, since an even k divided by 2^j is a fraction already covered with a
    // smaller j.
    for (int j = 1; j <= 40; j++)
        for (int k = 1; k < 200; k += 2) both(std::ldexp((float)k, -j));
    for (int i = 0; i < 2000; i++) {
        // With the exponent field zero, the remaining 23 bits make a subnormal, or zero.
        uint32_t bits = rng() & 0x7fffff;  // subnormal
        float f;
        memcpy(&f, &bits, sizeof f);
        both(f);
        both((float)(rng() % 100000000) + 0.5f);
        both((float)(rng() % 1000) + (float)(rng() % 1000000) / 1e6f);
    }
    // These have to come last and number exactly 200000: the test below finds the chosen values by
    // leaving that many off the end.
    for (int i = 0; i < 200000; i++) {
        uint32_t bits = rng();
        float f;
        memcpy(&f, &bits, sizeof f);
        v.push_back(f);
    }
    return v;
}

TEST(NumberFormat, ShortFloatPathWritesWhatThePlainPathWrites) {
    std::vector<float> v = floats_to_format();
    for (size_t i = 0; i < v.size(); i++) {
        float f = v[i];
        char fast[400], plain[400];
        // The two functions must agree for infinities and NaN as well; the comparison with the C
        // library leaves NaN out.
        int n = format_float(fast, sizeof fast, f);
        int p = format_float_general(plain, sizeof plain, f);
        ASSERT_EQ(std::string(fast, n), std::string(plain, p)) << std::hexfloat << f;
        // Against the C library for the chosen cases (the random ones are
        // left to the test above, which checks as many).
        if (i < v.size() - 200000 && !std::isnan(f)) {
            ASSERT_EQ(std::string(fast, n), reference_float(f)) << std::hexfloat << f;
        }
    }
}

// Palettes one after the other, as the images of a drawing write them:
// the same colours again, at another depth, with one colour changed, fewer
// of them, deeper than one store of tabs reaches.  Each is its colours as
// six hexadecimal digits (the low byte of each component), a line break
// and the record's depth in tabs.
TEST_F(Document, ColourLinesFollowTheirColoursAndDepth) {
    std::vector<PALETTE_ENTRY> a(256);
    // The three components differ from one another in almost every entry, so swapped components
    // would change the text.
    for (int i = 0; i < 256; i++) a[i] = {i, (i * 7) & 0xff, 255 - i};
    std::vector<PALETTE_ENTRY> last = a, middle = a, wide = a;
    last[255].blue = 0x42;
    middle[100].green = 0x11;
    // 0x1a5 does not fit into two digits, and its low byte A5 is what the line must show.
    wide[3].red = 0x1a5;
    struct Case {
        const std::vector<PALETTE_ENTRY> *colours;
        int count;
        int depth;
    };
    // The cases run through one writer in this order, and neighbours differ in few respects: one
    // colour, the count or the depth. Anything wrongly carried over from the palette before shows
    // in the text. A count of 0 writes no colour line at all.
    const Case cases[] = {{&a, 256, 1},      {&a, 256, 1},     {&last, 256, 1}, {&middle, 256, 1}, {&a, 256, 1},
                          {&a, 256, 3},      {&a, 5, 3},       {&a, 5, 1},      {&a, 256, 17},     {&a, 256, 17},
                          {&wide, 192, 2},   {&a, 0, 2},       {&a, 256, 1}};
    std::string p = dir.file("colours.vlm");
    std::string want = "!VELM 2.4 export\n";
    auto hex = [](int v) {
        const char *d = "0123456789ABCDEF";
        return std::string{d[(v >> 4) & 15], d[v & 15]};
    };
    {
        WRITE_OBJECT_LIST w(p.c_str(), DATA_FILE_EXPORT, nullptr);
        ASSERT_FALSE(w.file_error());
        for (const Case &c : cases) {
            // Opens depth - 1 groups so that the palette is a record at exactly that depth. A
            // record starts on a new line with one tab fewer than its own depth.
            for (int g = 1; g < c.depth; g++) {
                w.write_func_start("group");
                want += "\n" + std::string(g - 1, '\t') + "[group";
            }
            w.write_func_start("user_palette");
            w.write_colour_lines(c.colours->data(), c.count);
            w.write_func_end(1);
            want += "\n" + std::string(c.depth - 1, '\t') + "[user_palette";
            for (int i = 0; i < c.count; i++) {
                const PALETTE_ENTRY &e = (*c.colours)[i];
                want += hex(e.red) + hex(e.green) + hex(e.blue) + "\n" + std::string(c.depth, '\t');
            }
            want += " ]";
            // The groups are closed from the inside out, each with a blank and a bracket on the
            // line where the palette ended.
            for (int g = c.depth - 1; g >= 1; g--) {
                w.write_func_end(1);
                want += " ]";
            }
        }
        ASSERT_EQ(w.finish(), 0);
    }
    std::string got = slurp(p);
    // Equal sizes are required first, since the search for the first difference below walks both
    // strings over the same length. A comparison as bool also keeps a failure from printing both
    // texts whole.
    ASSERT_EQ(got.size(), want.size());
    EXPECT_TRUE(got == want) << "first difference at byte " << std::mismatch(got.begin(), got.end(), want.begin()).first - got.begin();
}

// Whole numbers as " %ld" writes them, at each change in the number of
// digits and at the ends of the range; and a record's closing bracket,
// after a blank or on a line of its own at the record's depth.
TEST_F(Document, IntegersAndBracketsAsPrintfAndTheDepthWriteThem) {
    std::vector<long> values = {0, 1, 9, 10, 11, 99, 100, 101, 999, 1000, 65535, 2147483647L, 2147483648L,
                                std::numeric_limits<long>::max(), -1, -9, -10, -99, -100,
                                std::numeric_limits<long>::min(), std::numeric_limits<long>::min() + 1};
    // Adds 9, 10 and -9, then 99, 100 and -99, and so on. The bound is the largest long divided by
    // 10, so p * 10 in the body cannot overflow.
    for (long p = 1; p > 0 && p <= std::numeric_limits<long>::max() / 10; p *= 10) {
        values.push_back(p * 10 - 1);
        values.push_back(p * 10);
        values.push_back(-p * 10 + 1);
    }
    std::string p = dir.file("integers.vlm");
    std::string want = "!VELM 2.4 export\n";
    {
        WRITE_OBJECT_LIST w(p.c_str(), DATA_FILE_EXPORT, nullptr);
        ASSERT_FALSE(w.file_error());
        // Eleven nested records make the closing brackets below appear at many depths.
        for (int depth = 1; depth <= 11; depth++) {
            w.write_func_start("group");
            want += "\n" + std::string(depth - 1, '\t') + "[group";
        }
        for (long v : values) {
            w.write(v);
            // The same value cut to int is written through the other overload and compared with
            // printf's %d of the same cast.
            w.write((int)v);
            char buf[64];
            snprintf(buf, sizeof buf, " %ld %d", v, (int)v);
            want += buf;
        }
        for (int depth = 11; depth >= 1; depth--) {
            // Odd depths close with a blank and a bracket on the same line, even ones with a
            // bracket on a new line, indented by depth - 1 tabs like the record's opening.
            w.write_func_end(depth % 2);
            want += depth % 2 ? " ]" : "\n" + std::string(depth - 1, '\t') + "]";
        }
        ASSERT_EQ(w.finish(), 0);
    }
    EXPECT_EQ(slurp(p), want);
}

TEST_F(Document, NumbersIgnoreTheUserLocale) {
    // A locale whose decimal separator is a comma; compiled here when the
    // system has the locale sources but not the locale.
    TempDir locales;
    bool ok = setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    // localedef puts the compiled locale into the temporary directory, and LOCPATH tells the C
    // library to look there on the next setlocale().
    if (!ok && system(("localedef -i de_DE -f UTF-8 " + locales.file("de_DE.UTF-8") + " >/dev/null 2>&1").c_str()) == 0) {
        setenv("LOCPATH", locales.path().c_str(), 1);
        ok = setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    if (!ok) GTEST_SKIP() << "no locale with a decimal comma";
    char probe[16];
    // Makes sure that printf really writes a comma now; otherwise the checks below would pass
    // without showing anything.
    snprintf(probe, sizeof probe, "%.1f", 1.5);
    EXPECT_STREQ(probe, "1,5") << "the locale is active";
    std::string p = save({{1.5f, 2, 3, 4, "x", false, ""}}, DATA_FILE_EXPORT);
    std::string text = slurp(p);
    std::string doc = "!VELM 2.4 export\n[line 0.25 1e1 0x10 4 'y']";
    // Both reads have to happen while the comma locale is active, since a reader that followed it
    // would stop at the point and take 0.25 as 0.
    OBJECT_LIST *l = READ_OBJECT_LIST::read_object_list(p.c_str(), nullptr);
    OBJECT_LIST *l2 = READ_OBJECT_LIST::read_object_list((const unsigned char *)doc.data(), doc.size(), "t", nullptr);
    // The locale goes back to "C" before the assertions that can leave the test early, so that
    // later tests do not run with a decimal comma.
    setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
    EXPECT_NE(text.find("[line 1.500000 2.000000"), std::string::npos) << text;
    ASSERT_NE(l, nullptr);
    EXPECT_FLOAT_EQ(static_cast<TEST_OBJECT *>(l->get(0))->x1, 1.5f);
    ASSERT_NE(l2, nullptr);
    EXPECT_FLOAT_EQ(static_cast<TEST_OBJECT *>(l2->get(0))->x1, 0.25f);
    EXPECT_FLOAT_EQ(static_cast<TEST_OBJECT *>(l2->get(0))->y1, 10.0f);
    delete l;
    delete l2;
    delete READ_OBJECT_LIST::get_comment();
}

}  // namespace
