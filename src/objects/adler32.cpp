// The Adler-32 checksum of a document's compressed records.
#include "objects/adler32.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

const uint32_t adler_base = 65521;
// The most bytes whose sums fit 32 bits before they are reduced, whatever
// the sums were (below adler_base) when they started.
const size_t adler_run = 5552;

}  // namespace

uint32_t adler32_update_plain(uint32_t adler, const unsigned char *p, size_t n) {
    uint32_t a = adler & 0xffff, b = adler >> 16;
    while (n > 0) {
        size_t k = n < adler_run ? n : adler_run;
        n -= k;
        // Eight bytes at a time, so that a and b do not wait on each
        // other byte by byte; the sums after each eight are the same.
        for (; k >= 8; k -= 8, p += 8) {
            b += 8 * a + 8u * p[0] + 7u * p[1] + 6u * p[2] + 5u * p[3] + 4u * p[4] + 3u * p[5] + 2u * p[6] + p[7];
            a += (uint32_t)p[0] + p[1] + p[2] + p[3] + p[4] + p[5] + p[6] + p[7];
        }
        while (k--) {
            a += *p++;
            b += a;
        }
        a %= adler_base;
        b %= adler_base;
    }
    return b << 16 | a;
}

#if defined(__SSE2__)

static inline uint64_t lane_sum(__m128i v) {
    alignas(16) uint32_t l[4];
    _mm_store_si128(reinterpret_cast<__m128i *>(l), v);
    return (uint64_t)l[0] + l[1] + l[2] + l[3];
}

// Over a run of 64-byte blocks, a gains the sum of the bytes and b gains a
// (as it was) once per byte, plus each byte times its distance from the
// run's end.  That distance is split in two: 64 per block that follows
// the byte's block, which the sum of the blocks' byte sums taken before
// each block (s1_before) counts, and 64 less the byte's place in its
// block, for which the bytes at each place are summed in 16 bits (at most
// 86 blocks of 255) and weighed once at the end of the run.
uint32_t adler32_update(uint32_t adler, const unsigned char *p, size_t n) {
    uint32_t a = adler & 0xffff, b = adler >> 16;
    const __m128i zero = _mm_setzero_si128();
    while (n >= 64) {
        size_t k = (n < adler_run ? n : adler_run) & ~(size_t)63;
        n -= k;
        uint64_t b_run = (uint64_t)b + (uint64_t)a * k;
        __m128i s1 = zero, s1_before = zero;
        __m128i c0 = zero, c1 = zero, c2 = zero, c3 = zero, c4 = zero, c5 = zero, c6 = zero, c7 = zero;
        for (const unsigned char *end = p + k; p < end; p += 64) {
            __m128i d0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            __m128i d1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16));
            __m128i d2 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 32));
            __m128i d3 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 48));
            s1_before = _mm_add_epi32(s1_before, s1);
            s1 = _mm_add_epi32(s1, _mm_add_epi32(_mm_add_epi32(_mm_sad_epu8(d0, zero), _mm_sad_epu8(d1, zero)),
                                                 _mm_add_epi32(_mm_sad_epu8(d2, zero), _mm_sad_epu8(d3, zero))));
            c0 = _mm_add_epi16(c0, _mm_unpacklo_epi8(d0, zero));
            c1 = _mm_add_epi16(c1, _mm_unpackhi_epi8(d0, zero));
            c2 = _mm_add_epi16(c2, _mm_unpacklo_epi8(d1, zero));
            c3 = _mm_add_epi16(c3, _mm_unpackhi_epi8(d1, zero));
            c4 = _mm_add_epi16(c4, _mm_unpacklo_epi8(d2, zero));
            c5 = _mm_add_epi16(c5, _mm_unpackhi_epi8(d2, zero));
            c6 = _mm_add_epi16(c6, _mm_unpacklo_epi8(d3, zero));
            c7 = _mm_add_epi16(c7, _mm_unpackhi_epi8(d3, zero));
        }
        // The place sums are below 2^15, so pmaddwd's signed words hold them.
        __m128i s2 = _mm_add_epi32(
            _mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(c0, _mm_setr_epi16(64, 63, 62, 61, 60, 59, 58, 57)),
                                        _mm_madd_epi16(c1, _mm_setr_epi16(56, 55, 54, 53, 52, 51, 50, 49))),
                          _mm_add_epi32(_mm_madd_epi16(c2, _mm_setr_epi16(48, 47, 46, 45, 44, 43, 42, 41)),
                                        _mm_madd_epi16(c3, _mm_setr_epi16(40, 39, 38, 37, 36, 35, 34, 33)))),
            _mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(c4, _mm_setr_epi16(32, 31, 30, 29, 28, 27, 26, 25)),
                                        _mm_madd_epi16(c5, _mm_setr_epi16(24, 23, 22, 21, 20, 19, 18, 17))),
                          _mm_add_epi32(_mm_madd_epi16(c6, _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9)),
                                        _mm_madd_epi16(c7, _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1)))));
        a = (uint32_t)((a + lane_sum(s1)) % adler_base);
        b = (uint32_t)((b_run + 64 * lane_sum(s1_before) + lane_sum(s2)) % adler_base);
    }
    return adler32_update_plain(b << 16 | a, p, n);
}

#else

uint32_t adler32_update(uint32_t adler, const unsigned char *p, size_t n) {
    return adler32_update_plain(adler, p, n);
}

#endif
