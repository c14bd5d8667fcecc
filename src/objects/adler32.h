// The Adler-32 checksum of a document's compressed records, as zlib
// computes it, in one pass of SSE2 on x86-64.
#ifndef VELM_OBJECTS_ADLER32_H
#define VELM_OBJECTS_ADLER32_H

#include <cstddef>
#include <cstdint>

// The sum that starts every stream (zlib's adler32(0, NULL, 0)).
static const uint32_t adler32_start = 1;

// adler continued over the n bytes at p; equal to zlib's
// adler32(adler, p, n) for every adler zlib can give.
uint32_t adler32_update(uint32_t adler, const unsigned char *p, size_t n);

// The same sum by the plain byte loop: what adler32_update is on machines
// without SSE2, and what its vector path is checked against.
uint32_t adler32_update_plain(uint32_t adler, const unsigned char *p, size_t n);

#endif
