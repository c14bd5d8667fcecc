// Every report of a failed document read names the file and the line it
// was read to: the reader's own faults and those the object layer's
// record loaders find.
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <zlib.h>

#include "doc_util.h"
#include "objects/glue_point_list.h"
#include "objects/import_filter.h"
#include "objects/object_list.h"
#include "objects/property.h"
#include "objects/raster_records.h"
#include "objects/read_object_list.h"
#include "raster/palette.h"
#include "test_kinds.h"

namespace {

// Leaves its parameters on the stack.
void *lazy_loader(READ_OBJECT_LIST *) { return nullptr; }
// Asks for a parameter past the last.
void *overreaching_loader(READ_OBJECT_LIST *r) {
    // Parameter indexes start at 0, so the count is itself the first index out of range: for
    // "[dwin_param 1\n2]" the count is 2 and the report names param 2.
    r->get_param_type(r->get_param_cnt());
    return nullptr;
}

// Loaders are registered once for the whole suite; each test then passes document texts to
// failed_read and searches the log text it returns.
class ReadReports : public ::testing::Test {
  protected:
    // What is left out matters too: one case expects 'circle' to have no loader, so registering
    // one here would change its report.
    static void SetUpTestSuite() {
        install_property_loaders();
        install_glue_loaders();
        install_raster_record_loaders();
        install_import_record_loaders();
        DEFAULT_PROPERTY::default_property = DEFAULT_PROPERTY::init_default_property();
        TEST_OBJECT::install();
        // Both stub loaders sit on existing keywords, because the reader rejects a name it does
        // not know as an unknown symbol before any loader runs.
        install_record_loader("proc_table", nullptr, lazy_loader);
        install_record_loader("dwin_param", nullptr, overreaching_loader);
    }
    // The reports of a read of the data as the file "bad.vlm", which must fail.
    static std::string failed_read(const std::string &data) {
        // The capture has to exist before the read starts, and its text is taken while it is still
        // alive.
        LogCapture log;
        OBJECT_LIST *l = READ_OBJECT_LIST::read_object_list(reinterpret_cast<const unsigned char *>(data.data()),
                                                            data.size(), "bad.vlm", nullptr);
        // The comment is held statically and outlives the read, so it is freed after each one;
        // deleting null does nothing.
        delete READ_OBJECT_LIST::get_comment();
        // An ASSERT cannot be used in a function that returns a value. The list is null when the
        // read fails as expected, and the delete below matters only if it succeeded.
        EXPECT_EQ(l, nullptr) << data;
        delete l;
        return log.text();
    }
};

// Gives n open records closed on the same line, so nested(2) is "[!0 [!0 ]]" and the line number
// stays fixed however deep the nesting goes.
std::string nested(int n) {
    std::string s;
    for (int i = 0; i < n; i++) s += "[!0 ";
    return s + std::string(n, ']');
}

// Only the body is compressed; the header line stays plain text. On entry n is the room in the
// buffer and compress() replaces it with the length written. That length is passed to the string
// because the compressed bytes may contain zeros.
std::string native(const std::string &body) {
    std::vector<unsigned char> z(compressBound(body.size()));
    uLongf n = z.size();
    compress(z.data(), &n, reinterpret_cast<const Bytef *>(body.data()), body.size());
    return "!VELM 2.4 native\n" + std::string(reinterpret_cast<char *>(z.data()), n);
}

TEST_F(ReadReports, EachNamesTheFileAndTheLine) {
    const std::string h = "!VELM 2.4 export\n";
    struct {
        std::string document;
        std::string report;  // the text after the reporter's "func ..., file '...' : "
    } cases[] = {
        // The header.
        {"!VELMX 2.4 export\n", "invalid VELM data file type at line 1 of file bad.vlm"},
        {"!VELM 2.9 export\n", "invalid VELM data file format version number at line 1 of file bad.vlm"},
        {"!VELM 2.4 plain\n", "format qualifier 'native' or 'export' expected at line 1 of file bad.vlm"},
        // Records: the line is the one the reader reached, for a record's
        // own loader the line of its closing bracket.
        {h + "\n[proc_table 1]\n", "'proc_table' has left unconsumed params on stack at line 3 of file bad.vlm"},
        {h + "\n\n" + nested(100), "func_id_stk overflow at line 4 of file bad.vlm"},
        {h + "[circle 1 2 3]", "no loader installed for record 'circle' at line 2 of file bad.vlm"},
        {h + "[dwin_param 1\n2]", "'dwin_param' trying to get type of unprovieded param 2 at line 3 of file bad.vlm"},
        {h + "[line 1 2 3\n four\n 'x']\n",
         "floating point value expected for parameter 3 of 'line' at line 4 of file bad.vlm"},
        {h + "[line 1 2 3 4 [!3\nx\f\f\f\f]]",
         "string value expected for parameter 4 of 'line' at line 3 of file bad.vlm"},
        {h + "[line 1 2 3 4 'x' 'y']",
         "!3 value expected for parameter 5 of 'line', invalid type str found at line 2 of file bad.vlm"},
        {h + "[glue_point_id 99999999999999999999]",
         "integer value expected for parameter 0 of 'glue_point_id' at line 2 of file bad.vlm"},
        {h + "[!2 x\n]", "integer value expected at line 2 of file bad.vlm"},
        {h + "[font 'f' 300 8 0]", "invalid font 'f': 300 glyphs of height 8 at line 2 of file bad.vlm"},
        {h + "[font 'f' 1 8 0\n256 1]", "invalid glyph 256 of width 1 in font 'f' at line 3 of file bad.vlm"},
        // The object layer's loaders.
        {h + "[line_property 9 2 0]", "LINE_END_PROPERTY expected at line 2 of file bad.vlm"},
        {h + "[circle_property 9 2 0\n[line_end 0]\n[line_end 0]\n]",
         "LINE_END_PROPERTY not expected at line 5 of file bad.vlm"},
        {h + "[rectangle_property]", "'rectangle_property' has no parameters at line 2 of file bad.vlm"},
        {h + "[line_end 0x80000000]", "invalid line end type 2147483648 in 'line_end' at line 2 of file bad.vlm"},
        {h + "[cat 'a' 1]", "'cat' needs a name, a mask and a cat_property, 2 parameters found at line 2 of file bad.vlm"},
        {h + "[glue 1e39 0\n[glue_point_id 3]\n[glue_property 5 1 0]]",
         "'glue' value is not a finite number at line 4 of file bad.vlm"},
        {h + "\n[system_palette -1 ]", "invalid palette length -1 at line 3 of file bad.vlm"},
        {h + "[!!]", "'!!' outside an input macro at line 2 of file 'bad.vlm'"},
    };
    for (auto &c : cases) {
        std::string log = failed_read(c.document);
        // The leading " : " and the closing line break tie the match to the whole message, so
        // extra words at either end fail the case.
        EXPECT_NE(log.find(" : " + c.report + "\n"), std::string::npos) << c.document << "\n" << log;
    }
}

// Faults of the compressed body are found where the decompressed text has
// got to; the report says how far that was.
TEST_F(ReadReports, CompressedBodiesNameTheFileAndTheLine) {
    // The records are well formed, so the cut made below is the only fault in that document. A
    // zlib stream ends in a four-byte checksum, and dropping eight bytes therefore reaches into
    // the compressed data as well.
    std::string body = "\n";
    for (int i = 0; i < 40; i++) body += "[05 1 2 3 4 'abc']\n";
    std::string good = native(body);
    struct {
        std::string document;
        const char *report;
    } cases[] = {
        {good.substr(0, good.size() - 8), "compressed data is truncated"},
        {"!VELM 2.4 native\nnot compressed at all", "zlib inflate() returned error -3"},
        {native("\n[05 1 2 3 4 'a']\n[lion]\n"), "invalid HEX byte"},
    };
    for (auto &c : cases) {
        std::string log = failed_read(c.document);
        // The line number is left open here, since it depends on how much text had been
        // decompressed when the fault was met.
        std::string start = " : " + std::string(c.report) + " at line ";
        size_t at = log.find(start);
        // The position is used for the offsets below, so the test has to stop if the report is
        // absent.
        ASSERT_NE(at, std::string::npos) << c.report << "\n" << log;
        size_t digits = at + start.size(), end = log.find_first_not_of("0123456789", digits);
        EXPECT_GT(end, digits) << log;
        // Comparing through to the end of the log also requires this report to be the last thing
        // written.
        EXPECT_EQ(log.compare(end, std::string::npos, " of file bad.vlm\n"), 0) << log;
    }
}

}  // namespace
