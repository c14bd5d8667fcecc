// The size-class pools of the objects' small allocations.
//
// Each 64 KB slab serves one size class and is aligned to its size, so the
// slab of a chunk is its address with the low bits cleared.  A slab hands
// out chunks from its own free list first, then from the untouched rest
// (so a fresh document is laid out in the order it is read); a slab whose
// last chunk is freed is emptied and kept for any class, so that the next
// document read after one is closed is laid out afresh in the same
// memory.  Emptied slabs are kept up to empty_slabs_kept: a slab given
// back to the C library is soon trimmed back to the kernel, and every page
// of it then faults and is cleared afresh when the next document touches
// it, which cost a load of 10,000 objects about a fifth of its time.
#include "objects/object_pool.h"

#include <cstdint>
#include <cstdlib>

#include "settings/err_log.h"

#if defined(__SANITIZE_ADDRESS__)
#define VELM_POOL_BYPASS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELM_POOL_BYPASS 1
#endif
#endif

namespace object_pool {

#ifdef VELM_POOL_BYPASS

void *allocate(size_t n) { return ::operator new(n); }
void release(void *p, size_t) { ::operator delete(p); }
bool active() { return false; }
size_t slab_total() { return 0; }
long chunks_in_use() { return 0; }
size_t bytes_in_use() { return 0; }

#else

namespace {

const size_t grain = 16;  // every chunk keeps the alignment of operator new
const int class_count = int(largest_chunk / grain);
const int empty_slabs_kept = 512;  // 32 MB

struct FREE_CHUNK {
    FREE_CHUNK *next;
};

struct SLAB {
    SLAB *prev, *next;  // the class's list of slabs with room
    FREE_CHUNK *free;
    char *rest;         // the untouched rest, up to the slab's end
    int size_class;
    int live;
    bool listed;
};

const size_t header = (sizeof(SLAB) + grain - 1) / grain * grain;

// Objects are made and freed on the editor's thread only.
struct POOLS {
    SLAB *room[class_count];  // slabs of the class with a free chunk
    SLAB *empty;              // emptied slabs, linked through next
    int empty_count;
    size_t slab_total;
    long in_use;
    size_t bytes_in_use;
} pools;

int class_of(size_t n) { return n == 0 ? 0 : int((n - 1) / grain); }
size_t chunk_bytes(int c) { return size_t(c + 1) * grain; }
char *slab_end(SLAB *s) { return reinterpret_cast<char *>(s) + slab_bytes; }
SLAB *slab_of(void *p) { return reinterpret_cast<SLAB *>(uintptr_t(p) & ~uintptr_t(slab_bytes - 1)); }

void list_slab(SLAB *s) {
    SLAB *&head = pools.room[s->size_class];
    s->prev = nullptr;
    s->next = head;
    if (head) head->prev = s;
    head = s;
    s->listed = true;
}

void unlist_slab(SLAB *s) {
    if (s->prev)
        s->prev->next = s->next;
    else
        pools.room[s->size_class] = s->next;
    if (s->next) s->next->prev = s->prev;
    s->prev = s->next = nullptr;
    s->listed = false;
}

SLAB *new_slab(int c) {
    SLAB *s = pools.empty;
    if (s) {
        pools.empty = s->next;
        pools.empty_count--;
    } else {
        void *m = aligned_alloc(slab_bytes, slab_bytes);
        if (!m) X_FATAL("could not allocate %ld bytes for object slab\n", long(slab_bytes));
        s = static_cast<SLAB *>(m);
        pools.slab_total += slab_bytes;
    }
    s->free = nullptr;
    s->rest = reinterpret_cast<char *>(s) + header;
    s->size_class = c;
    s->live = 0;
    list_slab(s);
    return s;
}

}  // namespace

void *allocate(size_t n) {
    if (n > largest_chunk) return ::operator new(n);
    int c = class_of(n);
    SLAB *s = pools.room[c];
    if (!s) s = new_slab(c);
    void *p;
    if (FREE_CHUNK *f = s->free) {
        s->free = f->next;
        p = f;
    } else {
        p = s->rest;
        s->rest += chunk_bytes(c);
    }
    s->live++;
    pools.in_use++;
    pools.bytes_in_use += chunk_bytes(c);
    if (!s->free && size_t(slab_end(s) - s->rest) < chunk_bytes(c)) unlist_slab(s);
    return p;
}

void release(void *p, size_t n) {
    if (!p) return;
    if (n > largest_chunk) {
        ::operator delete(p);
        return;
    }
    SLAB *s = slab_of(p);
    pools.in_use--;
    pools.bytes_in_use -= chunk_bytes(s->size_class);
    if (--s->live == 0) {
        // Emptied: laid out afresh when it is next used, by any class.
        if (s->listed) unlist_slab(s);
        if (pools.empty_count >= empty_slabs_kept) {
            pools.slab_total -= slab_bytes;
            free(s);
            return;
        }
        s->next = pools.empty;
        pools.empty = s;
        pools.empty_count++;
        return;
    }
    FREE_CHUNK *f = static_cast<FREE_CHUNK *>(p);
    f->next = s->free;
    s->free = f;
    if (!s->listed) list_slab(s);
}

bool active() { return true; }
size_t slab_total() { return pools.slab_total; }
long chunks_in_use() { return pools.in_use; }
size_t bytes_in_use() { return pools.bytes_in_use; }

#endif

}  // namespace object_pool
