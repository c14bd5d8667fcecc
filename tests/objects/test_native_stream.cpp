// A native document's compressed body reads as zlib reads such a stream:
// a good one reads whatever follows it, and a damaged header, checksum or
// end fails the read with the report zlib's answer gives, at the line the
// records had reached, wherever the input's pieces fall on the stream.
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <zlib.h>

#include "doc_util.h"
#include "objects/object_list.h"
#include "objects/read_object_list.h"
#include "support/tempdir.h"
#include "test_kinds.h"

namespace {

const std::string head = "!VELM 2.4 native\n";

std::string zlib_stream(const std::string &body, int level = Z_DEFAULT_COMPRESSION) {
    std::vector<unsigned char> z(compressBound(body.size()));
    uLongf n = z.size();
    compress2(z.data(), &n, reinterpret_cast<const Bytef *>(body.data()), body.size(), level);
    return std::string(reinterpret_cast<char *>(z.data()), n);
}

// What the reader must say of a stream: zlib's own answer, inflating it
// whole, and the report that goes with it ("" for a good stream).
struct EXPECTED {
    std::string report;
    int line;  // that the report names: the line of the last character inflated
};

EXPECTED zlib_answer(const std::string &stream) {
    z_stream zs{};
    EXPECT_EQ(inflateInit(&zs), Z_OK);
    zs.next_in = (Bytef *)stream.data();
    zs.avail_in = (uInt)stream.size();
    std::string out;
    std::vector<char> buf(65536);
    int rc;
    do {
        zs.next_out = (Bytef *)buf.data();
        zs.avail_out = (uInt)buf.size();
        rc = inflate(&zs, Z_NO_FLUSH);
        out.append(buf.data(), buf.size() - zs.avail_out);
    } while (rc == Z_OK);
    inflateEnd(&zs);
    std::string text = head + out;
    int line = 1;
    for (char c : text) line += c == '\n';
    line -= text.back() == '\n';
    if (rc == Z_STREAM_END) return {"", line};
    if (rc == Z_BUF_ERROR) return {"compressed data is truncated", line};
    return {"zlib inflate() returned error " + std::to_string(rc), line};
}

struct READ {
    int objects;  // -1 for a failed read
    std::string log;
};

class NativeStream : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { TEST_OBJECT::install(); }

    READ read(const std::string &data, bool from_file) {
        flush_repeated_reports();  // so that a report equal to the last is written again
        LogCapture log;
        OBJECT_LIST *l;
        if (from_file) {
            spill(dir.file("bad.vlm"), data);
            l = READ_OBJECT_LIST::read_object_list(dir.file("bad.vlm").c_str(), nullptr);
        } else {
            l = READ_OBJECT_LIST::read_object_list(reinterpret_cast<const unsigned char *>(data.data()), data.size(),
                                                   "bad.vlm", nullptr);
        }
        delete READ_OBJECT_LIST::get_comment();
        READ r{l ? l->get_len() : -1, log.text()};
        delete l;
        return r;
    }

    // The stream read as a document must give zlib's answer; objects is
    // what a good one holds.
    void expect_zlibs_answer(const std::string &stream, int objects, bool from_file, const std::string &what) {
        EXPECTED e = zlib_answer(stream);
        READ r = read(head + stream, from_file);
        if (e.report.empty()) {
            EXPECT_EQ(r.objects, objects) << what << "\n" << r.log;
            EXPECT_EQ(r.log, "") << what;
            return;
        }
        std::string name = from_file ? dir.file("bad.vlm") : "bad.vlm";
        std::string report = " : " + e.report + " at line " + std::to_string(e.line) + " of file " + name + "\n";
        EXPECT_EQ(r.objects, -1) << what;
        EXPECT_NE(r.log.find(report), std::string::npos) << what << ": wants" << report << r.log;
    }

    TempDir dir;
};

std::string records(int n, const std::string &label) {
    std::string body = "\n";
    for (int i = 0; i < n; i++) body += "[05 1 2 3 4 '" + label + "']\n";
    return body;
}

// Every pair of first bytes: wrong check bits, another method, a window
// past 32 KB and a preset dictionary each fail as zlib fails them, and the
// levels and window sizes zlib allows read.  A first byte that is a blank
// or a bracket is left out: the reader looks there for a comment.
TEST_F(NativeStream, EveryHeaderIsTakenAsZlibTakesIt) {
    const std::string body = records(40, "abc");
    const std::string good = zlib_stream(body);
    int good_headers = 0;
    for (int cmf = 0; cmf < 256; cmf++) {
        if (cmf == ' ' || cmf == '\t' || cmf == '\n' || cmf == '[') continue;
        for (int flg = 0; flg < 256; flg++) {
            std::string s = good;
            s[0] = (char)cmf;
            s[1] = (char)flg;
            if ((cmf << 8 | flg) % 31 == 0 && (cmf & 15) == 8 && cmf >> 4 <= 7 && !(flg & 0x20)) good_headers++;
            expect_zlibs_answer(s, 40, false, "header " + std::to_string(cmf) + " " + std::to_string(flg));
            if (HasFailure()) return;
        }
    }
    EXPECT_GE(good_headers, 8 * 4);  // each window size, each level
}

// A preset dictionary's id that the stream ends inside is a truncation,
// a whole one a dictionary the document cannot have.
TEST_F(NativeStream, APresetDictionaryFailsOnceItsIdIsWhole) {
    const std::string body = records(3, "abc");
    std::string s = zlib_stream(body);
    s[1] = (char)(s[1] | 0x20);
    s[1] = (char)(s[1] - ((unsigned char)s[0] << 8 | (unsigned char)s[1]) % 31);
    ASSERT_TRUE(s[1] & 0x20);
    for (size_t cut = 0; cut <= 8; cut++)
        for (bool from_file : {false, true})
            expect_zlibs_answer(s.substr(0, cut), 3, from_file, "dictionary, cut at " + std::to_string(cut));
}

// Each bit of the checksum flipped, the stream cut anywhere in its last
// bytes (the checksum and the data before it), and bytes after the end:
// zlib leaves those unread, so the document reads.
TEST_F(NativeStream, TheChecksumAndTheEndAreTakenAsZlibTakesThem) {
    for (int level : {Z_NO_COMPRESSION, Z_DEFAULT_COMPRESSION})
        for (bool from_file : {false, true}) {
            const std::string body = records(40, level ? "abc" : "a b c");
            const std::string good = zlib_stream(body, level);
            std::string form = std::string(level ? "compressed" : "stored") + (from_file ? ", file" : ", memory");
            for (size_t k = good.size() - 4; k < good.size(); k++)
                for (int bit = 0; bit < 8; bit++) {
                    std::string s = good;
                    s[k] = (char)(s[k] ^ 1 << bit);
                    expect_zlibs_answer(s, 40, from_file, form + ", checksum byte " + std::to_string(k) + " bit " +
                                                              std::to_string(bit));
                }
            for (size_t cut = 1; cut <= 12; cut++)
                expect_zlibs_answer(good.substr(0, good.size() - cut), 40, from_file,
                                    form + ", " + std::to_string(cut) + " bytes short");
            const std::string after[] = {std::string(1, '\0'), "x", "garbage after the stream\n", good,
                                         good.substr(good.size() - 4), std::string(70000, ']')};
            for (const std::string &a : after)
                expect_zlibs_answer(good + a, 40, from_file, form + ", " + std::to_string(a.size()) + " bytes after");
        }
}

// The compressed input is taken in pieces of 64 KB: stored records put the
// header, the end of the data and each byte of the checksum at a piece's
// end in turn, read from memory and from a file.
TEST_F(NativeStream, PiecesOfTheInputMaySplitTheChecksum) {
    for (size_t len = 65500; len < 65560; len++) {
        // One stored block of len bytes: a record of one long label.
        std::string label(len - 17, 'q');
        for (size_t i = 0; i < label.size(); i += 7) label[i] = (char)('a' + i % 26);
        const std::string body = "\n[05 1 2 3 4 '" + label + "']\n";
        const std::string good = zlib_stream(body, Z_NO_COMPRESSION);
        ASSERT_EQ(body.size(), len);
        for (bool from_file : {false, true}) {
            std::string form = std::to_string(len) + (from_file ? " bytes, file" : " bytes, memory");
            expect_zlibs_answer(good, 1, from_file, form);
            std::string bad = good;
            bad[bad.size() - 1 - len % 4] ^= 0x10;
            expect_zlibs_answer(bad, 1, from_file, form + ", bad checksum");
            expect_zlibs_answer(good.substr(0, good.size() - 1 - len % 3), 1, from_file, form + ", short");
            expect_zlibs_answer(good + "after", 1, from_file, form + ", bytes after");
        }
    }
}

}  // namespace
