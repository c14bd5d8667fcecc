// Saving and loading a document of 100,000 records in both forms, against
// zlib alone deflating and inflating the same bytes and a plain parse.
//
// Targets: the native save within 1.5x of BM_ZlibDeflate (the same
// payload), the native load within 2x of BM_ZlibInflate + BM_ParseExport.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>
#include <zlib.h>

#include "objects/object_list.h"
#include "objects/read_object_list.h"
#include "objects/write_object_list.h"
#include "settings/err_log.h"
#include "objects/doc_util.h"
#include "objects/test_kinds.h"  // the small object kind of the tests

namespace {

const int kRecords = 100000;

// The process id keeps two runs at once apart, and each caller passes its own name so that their
// files do not collide.
std::string tmp_path(const char *name) {
    const char *t = getenv("TMPDIR");
    return std::string(t ? t : "/tmp") + "/velm_bench_" + std::to_string(getpid()) + "_" + name;
}

std::vector<TEST_OBJECT *> &objects() {
    static DDEV ddev;
    static std::vector<TEST_OBJECT *> v = [] {
        std::vector<TEST_OBJECT *> o;
        for (int i = 0; i < kRecords; i++)
            o.push_back(new TEST_OBJECT(&ddev, nullptr, i * 0.5f, i * 0.25f, i + 10.0f, i - 3.0f,
                                        "object " + std::to_string(i)));
        return o;
    }();
    return v;
}

void save(const std::string &p, DATA_FILE_TYPE t) {
    WRITE_OBJECT_LIST w(p.c_str(), t, nullptr);
    for (TEST_OBJECT *o : objects()) o->save_object(&w);
    if (w.finish()) abort();
}

// The uncompressed body of the native file: the export text with keyword
// indexes, exactly what the writer hands to deflate.
const std::string &payload() {
    static std::string s = [] {
        std::string p = tmp_path("payload.vlm");
        save(p, DATA_FILE_NATIVE);
        std::string file = slurp(p);
        unlink(p.c_str());
        // A native file opens with one plain line; the compressed body starts after its newline.
        // Without a newline npos + 1 wraps to 0 and the whole file would be handed on.
        std::string z = file.substr(file.find('\n') + 1);
        return inflate_records(z.data(), z.size());
    }();
    return s;
}

void setup() {
    static bool done = [] {
        err_log = fopen("/dev/null", "w");
        TEST_OBJECT::install();
        return true;
    }();
    (void)done;
}

void BM_SaveNative(benchmark::State &st) {
    setup();
    std::string p = tmp_path("native.vlm");
    // Builds the records before timing starts; otherwise the first timed save would pay for them.
    objects();
    for (auto _ : st) save(p, DATA_FILE_NATIVE);
    // payload() comes after the loop, so the save and inflate behind its first call are not timed.
    // Both save benchmarks count these bytes, which makes their rates comparable whatever the size
    // of the file written.
    st.SetBytesProcessed(st.iterations() * payload().size());
    unlink(p.c_str());
}

void BM_SaveExport(benchmark::State &st) {
    setup();
    std::string p = tmp_path("export.vlm");
    objects();
    for (auto _ : st) save(p, DATA_FILE_EXPORT);
    st.SetBytesProcessed(st.iterations() * payload().size());
    unlink(p.c_str());
}

// zlib alone: deflate the same payload into a file, as the writer does.
void BM_ZlibDeflate(benchmark::State &st) {
    const std::string &in = payload();
    std::string p = tmp_path("zlib.z");
    std::vector<unsigned char> out(4096);
    for (auto _ : st) {
        FILE *f = fopen(p.c_str(), "wb");
        // Zeroing the stream sets zalloc, zfree and opaque to null, which selects zlib's own
        // allocator; deflateInit reads them.
        z_stream zs = {};
        deflateInit(&zs, Z_DEFAULT_COMPRESSION);
        zs.next_in = (Bytef *)in.data();
        // All the input is offered at once, so Z_FINISH is right from the first call. deflate
        // returns Z_OK while the 4096-byte buffer is too small for the rest, and Z_STREAM_END
        // after the last piece, which ends the loop.
        zs.avail_in = in.size();
        int rc;
        do {
            zs.next_out = out.data();
            zs.avail_out = out.size();
            rc = deflate(&zs, Z_FINISH);
            // Only the filled part is written: with 1000 bytes of avail_out left, 3096 go to the
            // file.
            fwrite(out.data(), 1, out.size() - zs.avail_out, f);
        } while (rc == Z_OK);
        deflateEnd(&zs);
        fclose(f);
    }
    st.SetBytesProcessed(st.iterations() * in.size());
    unlink(p.c_str());
}

void BM_ZlibInflate(benchmark::State &st) {
    const std::string &in = payload();
    // compressBound gives the worst-case size. compress then sets zn to the length really used,
    // and only those bytes are fed to inflate below.
    std::vector<unsigned char> z(compressBound(in.size()));
    uLongf zn = z.size();
    compress(z.data(), &zn, (const Bytef *)in.data(), in.size());
    std::vector<unsigned char> out(4096);
    for (auto _ : st) {
        z_stream zs = {};
        inflateInit(&zs);
        zs.next_in = z.data();
        zs.avail_in = zn;
        int rc;
        do {
            // Each piece overwrites the one before, so the cost of holding the whole output is
            // left out; DoNotOptimize keeps the buffer's contents counted as used.
            zs.next_out = out.data();
            zs.avail_out = out.size();
            rc = inflate(&zs, Z_NO_FLUSH);
            benchmark::DoNotOptimize(out.data());
        } while (rc == Z_OK);
        inflateEnd(&zs);
    }
    st.SetBytesProcessed(st.iterations() * in.size());
}

void load(benchmark::State &st, DATA_FILE_TYPE t) {
    setup();
    std::string p = tmp_path(t == DATA_FILE_NATIVE ? "load.vlm" : "load_export.vlm");
    // The file is written once, untimed; the loop then opens and reads it by path, and deletes the
    // list.
    save(p, t);
    for (auto _ : st) {
        OBJECT_LIST *l = READ_OBJECT_LIST::read_object_list(p.c_str(), nullptr);
        if (!l || l->get_len() != kRecords) abort();
        delete l;
    }
    st.SetBytesProcessed(st.iterations() * payload().size());
    unlink(p.c_str());
}

void BM_LoadNative(benchmark::State &st) { load(st, DATA_FILE_NATIVE); }
void BM_LoadExport(benchmark::State &st) { load(st, DATA_FILE_EXPORT); }

// The plain parse: the same records as export text read from memory.
void BM_ParseExport(benchmark::State &st) {
    setup();
    std::string p = tmp_path("parse.vlm");
    save(p, DATA_FILE_EXPORT);
    // The text is held in memory and the file removed before timing, so the loop has neither file
    // access nor inflation in it.
    std::string text = slurp(p);
    unlink(p.c_str());
    for (auto _ : st) {
        OBJECT_LIST *l =
            READ_OBJECT_LIST::read_object_list((const unsigned char *)text.data(), text.size(), "mem", nullptr);
        if (!l || l->get_len() != kRecords) abort();
        delete l;
    }
    st.SetBytesProcessed(st.iterations() * payload().size());
}

BENCHMARK(BM_SaveNative)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibDeflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveExport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadNative)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseExport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadExport)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
