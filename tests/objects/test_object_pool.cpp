// The pools of the objects' small allocations: chunks of every size class
// are distinct, aligned and kept intact while others come and go; what is
// freed is used again, by any class once a slab is empty, so that making
// and freeing drawings over and over does not grow the program.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "objects/object_pool.h"

namespace {

struct CHUNK {
    unsigned char *p;
    size_t n;
    unsigned char mark;
};

void fill(const CHUNK &x) { memset(x.p, x.mark, x.n); }

bool intact(const CHUNK &x) {
    for (size_t i = 0; i < x.n; i++)
        if (x.p[i] != x.mark) return false;
    return true;
}

CHUNK take(size_t n, unsigned char mark) {
    CHUNK x{static_cast<unsigned char *>(object_pool::allocate(n)), n, mark};
    fill(x);
    return x;
}

// A base with a small layout and a derived kind with a larger one, as the
// objects are: the delete through the base hands back the derived size.
struct SMALL_KIND {
    VELM_POOLED_ALLOCATION
    virtual ~SMALL_KIND() = default;
    char a[8] = {};
};

struct LARGE_KIND : SMALL_KIND {
    char b[300] = {};
};

}  // namespace

TEST(ObjectPool, ChunksOfEverySizeStayDistinctAlignedAndIntact) {
    long before = object_pool::chunks_in_use();
    size_t bytes_before = object_pool::bytes_in_use();
    // Sizes at and around each edge: the grain, a class boundary, the
    // largest pooled size and the first one left to operator new.
    const size_t sizes[] = {1, 8, 15, 16, 17, 31, 32, 33, 200, 496, 511, 512, 513, 4000};
    std::vector<CHUNK> live;
    unsigned char mark = 1;
    for (int round = 0; round < 300; round++)
        for (size_t n : sizes) live.push_back(take(n, mark++));
    std::set<uintptr_t> starts;
    for (const CHUNK &x : live) {
        EXPECT_EQ(uintptr_t(x.p) % 16, 0u) << x.n;
        starts.insert(uintptr_t(x.p));
    }
    EXPECT_EQ(starts.size(), live.size());
    // Each pooled chunk counts with its size rounded up to the grain.
    size_t pooled = 0;
    for (const CHUNK &x : live)
        if (x.n <= object_pool::largest_chunk) pooled += (x.n + 15) / 16 * 16;
    EXPECT_EQ(object_pool::bytes_in_use() - bytes_before, object_pool::active() ? pooled : 0);
    // Free every other chunk and take new ones of other sizes in their
    // place: the chunks kept must not be touched.
    std::vector<CHUNK> kept;
    for (size_t i = 0; i < live.size(); i++) {
        if (i % 2)
            object_pool::release(live[i].p, live[i].n);
        else
            kept.push_back(live[i]);
    }
    for (int round = 0; round < 150; round++)
        for (size_t n : sizes) kept.push_back(take(n + 7 > 4000 ? n : n + 7, mark++));
    for (const CHUNK &x : kept) EXPECT_TRUE(intact(x)) << x.n;
    for (const CHUNK &x : kept) object_pool::release(x.p, x.n);
    EXPECT_EQ(object_pool::chunks_in_use(), before);
    EXPECT_EQ(object_pool::bytes_in_use(), bytes_before);
}

TEST(ObjectPool, MakingAndFreeingOverAndOverTakesNoNewSlabs) {
    if (!object_pool::active()) GTEST_SKIP() << "every chunk comes from operator new in this build";
    // Far more than a slab of each, in the mix of sizes of a drawing.
    const size_t sizes[] = {48, 64, 96, 160, 200};
    std::vector<CHUNK> live;
    auto make = [&] {
        for (int i = 0; i < 20000; i++) live.push_back(take(sizes[i % 5], (unsigned char)i));
    };
    auto free_all = [&] {
        for (const CHUNK &x : live) object_pool::release(x.p, x.n);
        live.clear();
    };
    make();
    free_all();
    make();
    size_t after_one = object_pool::slab_total();
    for (int round = 0; round < 5; round++) {
        free_all();
        make();
        EXPECT_EQ(object_pool::slab_total(), after_one) << round;
    }
    // Half of them freed, every other one, so that no slab empties: the
    // chunks made next go in their places.
    std::vector<CHUNK> half;
    for (size_t i = 0; i < live.size(); i++) {
        if (i % 2)
            object_pool::release(live[i].p, live[i].n);
        else
            half.push_back(live[i]);
    }
    live.swap(half);
    for (int i = 1; i < 20000; i += 2) live.push_back(take(sizes[i % 5], (unsigned char)i));
    EXPECT_EQ(object_pool::slab_total(), after_one);
    // Freed in the order made, and in the reverse order.
    for (size_t i = live.size(); i-- > 0;) object_pool::release(live[i].p, live[i].n);
    live.clear();
    make();
    EXPECT_EQ(object_pool::slab_total(), after_one);
    free_all();
}

// A whole drawing freed keeps its slabs: the next one is laid out in the
// same pages, which are mapped already, instead of pages the C library
// took back from the kernel and must fault in again.
TEST(ObjectPool, AFreedDrawingsSlabsServeTheNextOne) {
    if (!object_pool::active()) GTEST_SKIP() << "every chunk comes from operator new in this build";
    // Over 100 slabs: lines, rectangles, glue ids and lists of a drawing.
    const size_t sizes[] = {160, 144, 16, 48};
    std::vector<CHUNK> live;
    auto make = [&] {
        for (int i = 0; i < 80000; i++) live.push_back(take(sizes[i % 4], (unsigned char)i));
    };
    auto slabs_of_live = [&] {
        std::set<uintptr_t> s;
        for (const CHUNK &x : live) s.insert(uintptr_t(x.p) & ~uintptr_t(object_pool::slab_bytes - 1));
        return s;
    };
    make();
    std::set<uintptr_t> first = slabs_of_live();
    ASSERT_GT(first.size(), 100u);
    size_t with_drawing = object_pool::slab_total();
    for (const CHUNK &x : live) object_pool::release(x.p, x.n);
    live.clear();
    EXPECT_EQ(object_pool::slab_total(), with_drawing) << "slabs were given back";
    make();
    EXPECT_EQ(object_pool::slab_total(), with_drawing);
    std::set<uintptr_t> second = slabs_of_live();
    size_t reused = 0;
    for (uintptr_t s : second) reused += first.count(s);
    EXPECT_EQ(reused, second.size());
    for (const CHUNK &x : live) EXPECT_TRUE(intact(x));
    for (const CHUNK &x : live) object_pool::release(x.p, x.n);
}

TEST(ObjectPool, AnEmptiedSlabServesAnotherSize) {
    if (!object_pool::active()) GTEST_SKIP() << "every chunk comes from operator new in this build";
    std::vector<CHUNK> live;
    for (int i = 0; i < 8000; i++) live.push_back(take(32, 7));  // about four slabs
    size_t with_small = object_pool::slab_total();
    for (const CHUNK &x : live) object_pool::release(x.p, x.n);
    live.clear();
    // The same bytes in chunks of another class fit in the slabs freed.
    for (int i = 0; i < 1000; i++) live.push_back(take(256, 9));
    EXPECT_EQ(object_pool::slab_total(), with_small);
    for (const CHUNK &x : live) EXPECT_TRUE(intact(x));
    for (const CHUNK &x : live) object_pool::release(x.p, x.n);
}

TEST(ObjectPool, AClassDeletedThroughItsBaseGivesBackItsOwnChunk) {
    long before = object_pool::chunks_in_use();
    std::vector<SMALL_KIND *> objects;
    for (int i = 0; i < 3000; i++) objects.push_back(i % 3 ? new SMALL_KIND : new LARGE_KIND);
    for (SMALL_KIND *o : objects) {
        memset(o->a, 0x5a, sizeof o->a);
        if (LARGE_KIND *l = dynamic_cast<LARGE_KIND *>(o)) memset(l->b, 0xa5, sizeof l->b);
    }
    for (SMALL_KIND *o : objects) {
        for (char c : o->a) ASSERT_EQ(c, 0x5a);
        if (LARGE_KIND *l = dynamic_cast<LARGE_KIND *>(o)) {
            for (char c : l->b) ASSERT_EQ((unsigned char)c, 0xa5);
        }
    }
    EXPECT_EQ(object_pool::chunks_in_use(), before + (object_pool::active() ? 3000 : 0));
    for (SMALL_KIND *o : objects) delete o;
    EXPECT_EQ(object_pool::chunks_in_use(), before);
}
