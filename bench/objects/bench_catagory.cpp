// Categories at load and refresh time.
//
// Targets: loading 100,000 objects whose properties name two categories of
// a three-level hierarchy within 2x of BM_LoadPlainProperties (the same
// document with plain properties); refreshing 10,000 objects from their
// categories within 5x of BM_CloneCopyDeleteProperties (10,000 of each).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "objects/object_list.h"
#include "objects/property.h"
#include "objects/read_object_list.h"
#include "objects/write_object_list.h"
#include "objects/test_kinds.h"  // the small object kind of the tests

namespace {

const int kObjects = 100000;
const int kRefresh = 10000;
DDEV ddev;

// A "line" record with the object's property as its last parameter.
class PROPERTY_OBJECT : public TEST_OBJECT {
  public:
    // The one value goes into all four coordinates. The caller keeps ownership of p: load()
    // deletes it after construction, and document() passes a local.
    PROPERTY_OBJECT(PROPERTY *p, float a) : TEST_OBJECT(&ddev, p, a, a, a, a) {}
    void save_object(WRITE_OBJECT_LIST *w) override {
        w->write_func_start("line");
        w->write(x1);
        w->write(y1);
        w->write(x2);
        w->write(y2);
        get_property()->save(w);
        w->write_func_end(0);
    }
    static void *load(READ_OBJECT_LIST *r) {
        // Parameters come off in the reverse of the order save_object wrote them: property, y2,
        // x2, y1, x1. Initialisers in one declaration run left to right, so the order of the
        // declarators below is part of the format.
        PROPERTY *p = static_cast<PROPERTY *>(r->pop_param("line_property"));
        double y2 = r->pop_param_float(), x2 = r->pop_param_float(), y1 = r->pop_param_float(),
               x1 = r->pop_param_float();
        (void)y2, (void)x2, (void)y1;
        // The error test waits until all five pops are done; on that path p is released here,
        // which is harmless when it is null.
        if (r->param_error()) {
            delete p;
            return nullptr;
        }
        PROPERTY_OBJECT *o = new PROPERTY_OBJECT(p, (float)x1);
        delete p;
        return o;
    }
};

// A null parent makes a root category: p then gets no category list. Both p and l are locals that
// end with this call.
void define(const char *name, int colour, int thickness, ACTIVE_PROPERTY_MASK mask, const char *parent) {
    CAT_PROPERTY p;
    p.set_colour(colour);
    p.set_line_thickness(thickness);
    if (parent) {
        CATAGORY_LIST l;
        l.append(parent, nullptr, 0);
        p.change_catagory_list(&l);
    }
    CATAGORY_LIST::all_catagories().modify(name, &p, mask);
}

void setup() {
    // The initialiser of a function static runs once, so document() and refresh_objects() can both
    // call setup() without defining the categories twice.
    static bool done = [] {
        install_property_loaders();
        install_record_loader("line", nullptr, PROPERTY_OBJECT::load);
        DEFAULT_PROPERTY::default_property = DEFAULT_PROPERTY::init_default_property();
        // top <- mid1, mid2 <- leaf a, leaf b
        define("top", 2, 3, 0x3fff, nullptr);
        // Parents are defined before the categories that name them, so keep this order when adding
        // a level.
        define("mid1", 0, 4, 1, "top");
        define("mid2", 5, -1, 1, "top");
        define("a", 6, -1, 1, "mid1");
        define("b", 0, 7, 1, "mid2");
        return true;
    }();
    (void)done;
}

std::string document(bool with_categories) {
    setup();
    std::string p = "/tmp/velm_bench_cat_" + std::to_string(getpid()) + (with_categories ? "_c" : "_p");
    {
        // The inner block ends the writer's life before the file is opened for reading.
        WRITE_OBJECT_LIST w(p.c_str(), DATA_FILE_NATIVE, nullptr);
        write_header(&w);
        CATAGORY_LIST ab;
        ab.append("a", nullptr, 0);
        ab.append("b", nullptr, 0);
        for (int i = 0; i < kObjects; i++) {
            LINE_PROPERTY lp;
            // Colours cycle through 0 to 255: record 7 gets 7, record 300 gets 44. load() relies
            // on record 7.
            lp.set_colour(i & 255);
            lp.set_line_thickness(1);
            if (with_categories) lp.change_catagory_list(&ab);
            PROPERTY_OBJECT o(&lp, (float)i);
            o.save_object(&w);
        }
        if (w.finish()) abort();
    }
    std::string s;
    FILE *f = fopen(p.c_str(), "rb");
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    fclose(f);
    unlink(p.c_str());
    return s;
}

// Times parsing a document already in memory plus deleting the result. A negative want_colour
// turns the colour check off.
void load(benchmark::State &state, const std::string &doc, int want_colour) {
    for (auto _ : state) {
        OBJECT_LIST *l = READ_OBJECT_LIST::read_object_list(reinterpret_cast<const unsigned char *>(doc.data()),
                                                            doc.size(), "bench", nullptr);
        if (!l || l->get_len() != kObjects) abort();
        // Record 7 was saved with colour 7 in both documents, so finding 6 in the categorised one
        // shows that category a was applied.
        if (want_colour >= 0 && l->get(7)->get_colour() != want_colour) abort();
        delete l;
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_LoadPlainProperties(benchmark::State &state) {
    // Static, because the library may call this function several times while it settles the
    // iteration count; the document is built on the first call only.
    static const std::string doc = document(false);
    load(state, doc, 7);
}
BENCHMARK(BM_LoadPlainProperties)->Unit(benchmark::kMillisecond);

void BM_LoadCategorisedProperties(benchmark::State &state) {
    static const std::string doc = document(true);
    load(state, doc, 6);  // a's own colour over mid1's and top's
}
BENCHMARK(BM_LoadCategorisedProperties)->Unit(benchmark::kMillisecond);

std::vector<std::unique_ptr<GRAPHIC_OBJECT_CORE>> &refresh_objects() {
    // Both refresh benchmarks work on these same objects, which are built once and changed in
    // place.
    static std::vector<std::unique_ptr<GRAPHIC_OBJECT_CORE>> v = [] {
        setup();
        std::vector<std::unique_ptr<GRAPHIC_OBJECT_CORE>> o;
        CATAGORY_LIST ab;
        ab.append("a", nullptr, 0);
        ab.append("b", nullptr, 0);
        LINE_PROPERTY lp;
        lp.change_catagory_list(&ab);
        for (int i = 0; i < kRefresh; i++) o.emplace_back(new PROPERTY_OBJECT(&lp, (float)i));
        return o;
    }();
    return v;
}

void BM_RefreshObjects(benchmark::State &state) {
    auto &objs = refresh_objects();
    for (auto _ : state)
        for (auto &o : objs) o->refresh_catagory_list();
    // The shared lp sets no colour; 6 is the value defined for category a.
    if (objs[3]->get_colour() != 6) abort();
    state.SetItemsProcessed(state.iterations() * kRefresh);
}
BENCHMARK(BM_RefreshObjects)->Unit(benchmark::kMillisecond);

void BM_CloneCopyDeleteProperties(benchmark::State &state) {
    auto &objs = refresh_objects();
    for (auto _ : state)
        for (auto &o : objs) {
            PROPERTY *c = o->get_property()->clone_object();
            o->get_property()->copy(c);
            delete c;
        }
    state.SetItemsProcessed(state.iterations() * kRefresh);
}
BENCHMARK(BM_CloneCopyDeleteProperties)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
