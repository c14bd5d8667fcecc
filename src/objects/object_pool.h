// Size-class pools for the small chunks a drawing is made of (objects,
// their properties and glue-point lists).  A drawing of 100,000 objects
// makes and frees hundreds of thousands of these at once; the pools hand
// them out of 64 KB slabs without a header per chunk, and a chunk freed
// goes on its class's free list for the next chunk of that size, so that
// freeing a whole document is one list push per chunk and a long editing
// session reuses what it freed instead of growing.
//
// A class takes its chunks from the pools with VELM_POOLED_ALLOCATION in
// its declaration; derived classes inherit it (the size of a delete is the
// dynamic type's, as a virtual destructor gives).  Emptied slabs are kept
// (up to 32 MB) for the next document.  Chunks larger than largest_chunk,
// and every chunk in an address-sanitizer build (so that it still sees each
// use after free), come from the global operator new.
#ifndef VELM_OBJECTS_OBJECT_POOL_H
#define VELM_OBJECTS_OBJECT_POOL_H

#include <cstddef>

namespace object_pool {

const size_t largest_chunk = 512;
const size_t slab_bytes = 64 * 1024;  // also their alignment

void *allocate(size_t n);
void release(void *p, size_t n);

// Whether chunks come from the pools (false in an address-sanitizer build).
bool active();

// Figures for tests and benchmarks: the bytes of the slabs taken so far,
// and the chunks handed out and not yet released (both 0 in a sanitizer
// build, where nothing goes through the pools).
size_t slab_total();
long chunks_in_use();
// The bytes of the chunks handed out and not yet released, rounded up to
// their size classes (0 in a sanitizer build).
size_t bytes_in_use();

}  // namespace object_pool

#define VELM_POOLED_ALLOCATION                                                    \
    static void *operator new(size_t n) { return object_pool::allocate(n); }      \
    static void operator delete(void *p, size_t n) { object_pool::release(p, n); }

#endif
