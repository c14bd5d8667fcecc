// The bytes the writer puts in a document, native and export, for every
// document of the reader's corpus read into a window and for the large
// generated drawings, against the table in document_bytes.txt: a faster
// reader or writer must save what the earlier ones saved, byte for byte.
//
// The table holds a 64-bit FNV-1a sum of each text: the first line of the
// native file (its header and comment), its records inflated, and the
// whole export file.  Records are compared inflated, so that only the
// writer is checked and not the zlib build; the stream's settings are
// checked by the native files reading back.
//
// VELM_DOCUMENT_BYTES_RECORD=1 writes the table afresh from this build
// (only ever from a build whose output is known good).
#include <gtest/gtest.h>
#include <zlib.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "editor/background_draw.h"
#include "editor/dwin.h"
#include "editor/mixed_document.h"
#include "objects/glue_point_list.h"
#include "objects/property.h"
#include "objects/read_object_list.h"
#include "objects/write_object_list.h"
#include "raster/clip.h"
#include "raster/palette.h"
#include "raster/screen.h"
#include "settings/db.h"
#include "shapes/kinds.h"
#include "toolkit/control_frame.h"
#include "toolkit/custom_menu.h"
#include "toolkit/zone.h"

#include "objects/doc_util.h"

namespace {

const char kTable[] = VELM_SOURCE_DIR "/tests/editor/document_bytes.txt";
const char kCorpus[] = VELM_SOURCE_DIR "/tests/objects/corpus";

uint64_t fnv1a(const std::string &s) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}


std::string deflate_whole(const std::string &records) {
    std::string out(compressBound(records.size()), '\0');
    uLongf n = out.size();
    if (compress2((Bytef *)&out[0], &n, (const Bytef *)records.data(), records.size(), Z_DEFAULT_COMPRESSION) != Z_OK)
        return "compress2 failed";
    out.resize(n);
    return out;
}

class DocumentBytes : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        mixed_document::init_program();
    }

    void SetUp() override {
        char t[] = "/tmp/velm-docbytes-XXXXXX";
        ASSERT_NE(mkdtemp(t), nullptr);
        dir = t;
    }
    void TearDown() override {
        for (const char *f : {"/n.vlm", "/e.vlm"})
            unlink((dir + f).c_str());
        rmdir(dir.c_str());
    }

    DWIN *new_window() {
        DWIN *w = new DWIN(nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr);
        w->draw();
        while (BACKGROUND_DRAW::root)
            BACKGROUND_DRAW::dispatch_root();
        return w;
    }
    void close_window(DWIN *w) {
        delete w;
        while (CONTROL_FRAME::get_count() > 0)
            delete CONTROL_FRAME::get_control_frame(CONTROL_FRAME::get_count() - 1);
        ZONE::purge_destroyed_zones();
    }

    // The three sums of what the window saves, "-" for a save that failed.
    std::string sums_of(DWIN *w) {
        std::string n = dir + "/n.vlm", e = dir + "/e.vlm";
        if (w->write_document(n.c_str(), DATA_FILE_NATIVE) != 0 || w->write_document(e.c_str(), DATA_FILE_EXPORT) != 0)
            return "-";
        std::string native = slurp(n), exported = slurp(e);
        size_t nl = native.find('\n');
        if (nl == std::string::npos)
            return "no header";
        // The stream is the one zlib makes of the records in one piece
        // at the default level: how the writer hands them over in pieces
        // changes nothing in the file.
        std::string records = inflate_records(native.data() + nl + 1, native.size() - nl - 1);
        EXPECT_EQ(native.substr(nl + 1), deflate_whole(records)) << "the compressed stream of " << n;
        char buf[64];
        std::string r;
        snprintf(buf, sizeof buf, "%016llx ", (unsigned long long)fnv1a(native.substr(0, nl + 1)));
        r += buf;
        snprintf(buf, sizeof buf, "%016llx ", (unsigned long long)fnv1a(records));
        r += buf;
        snprintf(buf, sizeof buf, "%016llx", (unsigned long long)fnv1a(exported));
        r += buf;
        return r;
    }

    std::string dir;
};

std::vector<std::string> corpus_names() {
    std::vector<std::string> v;
    if (DIR *d = opendir(kCorpus)) {
        while (dirent *e = readdir(d))
            if (e->d_name[0] != '.')
                v.push_back(e->d_name);
        closedir(d);
    }
    std::sort(v.begin(), v.end());
    return v;
}

TEST_F(DocumentBytes, EveryDocumentIsSavedAsTheTableSays) {
    std::map<std::string, std::string> got;
    // Each corpus document read into a fresh window and saved both ways.
    for (const std::string &name : corpus_names()) {
        DWIN *w = new_window();
        std::string path = std::string(kCorpus) + "/" + name;
        got[name] = w->load_document(path.c_str()) == 0 ? sums_of(w) : "unread";
        close_window(w);
    }
    // The generated drawings as made, and as read back from their native
    // save and saved again.
    struct Gen {
        const char *name;
        void (*fill)(DWIN *, int);
    } gens[] = {{"generated every kind", mixed_document::fill_every_kind},
                {"generated five kinds", mixed_document::fill_five_kinds}};
    for (const Gen &g : gens) {
        DWIN *w = new_window();
        g.fill(w, 1500);
        got[g.name] = sums_of(w);
        std::string n = dir + "/n.vlm";
        close_window(w);
        DWIN *back = new_window();
        got[std::string(g.name) + " read back"] = back->load_document(n.c_str()) == 0 ? sums_of(back) : "unread";
        close_window(back);
    }

    if (getenv("VELM_DOCUMENT_BYTES_RECORD")) {
        FILE *f = fopen(kTable, "w");
        ASSERT_NE(f, nullptr);
        for (auto &kv : got)
            fprintf(f, "%s\t%s\n", kv.first.c_str(), kv.second.c_str());
        fclose(f);
        GTEST_SKIP() << "table written";
    }

    std::map<std::string, std::string> want;
    std::string table = slurp(kTable);
    ASSERT_FALSE(table.empty()) << kTable;
    for (size_t at = 0; at < table.size();) {
        size_t nl = table.find('\n', at), tab = table.find('\t', at);
        if (nl == std::string::npos)
            nl = table.size();
        if (tab < nl)
            want[table.substr(at, tab - at)] = table.substr(tab + 1, nl - tab - 1);
        at = nl + 1;
    }
    EXPECT_EQ(want.size(), got.size());
    for (auto &kv : want) {
        auto it = got.find(kv.first);
        ASSERT_NE(it, got.end()) << kv.first << " is no longer saved";
        EXPECT_EQ(it->second, kv.second) << kv.first << " (header, records, export)";
    }
}

}  // namespace
