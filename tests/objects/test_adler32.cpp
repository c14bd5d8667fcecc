// The checksum of the compressed records is zlib's Adler-32 to the bit,
// by the vector path and by the plain loop, for every length short of a
// reduction run and past several, at every alignment, from the start sum
// and from sums zlib gives part-way through a stream.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>
#include <zlib.h>

#include "objects/adler32.h"

namespace {

uint32_t zlib_sum(uint32_t adler, const unsigned char *p, size_t n) {
    return (uint32_t)adler32_z(adler, p, n);
}

struct SUM {
    const char *name;
    uint32_t (*sum)(uint32_t, const unsigned char *, size_t);
};
const SUM sums[] = {{"vector", adler32_update}, {"plain", adler32_update_plain}};

std::vector<unsigned char> random_bytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<unsigned char> v(n);
    for (auto &c : v) c = (unsigned char)rng();
    return v;
}

TEST(Adler32, IsZlibsSumForEveryLengthUpToFiveThousand) {
    std::vector<unsigned char> data = random_bytes(5001 + 64, 1);
    for (const SUM &s : sums)
        for (size_t n = 0; n <= 5000; n++) {
            // The start sum, and one from part-way through a stream.
            ASSERT_EQ(s.sum(adler32_start, data.data(), n), zlib_sum(1, data.data(), n)) << s.name << " " << n;
            uint32_t mid = zlib_sum(1, data.data() + 5001, 64);
            ASSERT_EQ(s.sum(mid, data.data() + (n & 15), n), zlib_sum(mid, data.data() + (n & 15), n))
                << s.name << " " << n;
        }
}

// Bytes of 0xFF make the sums as large as they can be within a run, and the
// long lengths cross the runs' boundaries (5552 bytes) at every offset of a
// block.
TEST(Adler32, IsZlibsSumForLargeLengthsAtEveryAlignment) {
    const size_t run = 5552;
    std::vector<unsigned char> noise = random_bytes(4 * run + 200, 2), ones(4 * run + 200, 0xFF);
    std::vector<size_t> lengths = {run - 1, run, run + 1, 2 * run - 31, 2 * run + 32, 3 * run + 17, 4 * run + 100};
    uint32_t starts[] = {adler32_start, 0, 65520u << 16 | 65520u, zlib_sum(1, ones.data(), 777)};
    for (const SUM &s : sums)
        for (auto *data : {&noise, &ones})
            for (size_t n : lengths)
                for (size_t align = 0; align < 64; align++)
                    for (uint32_t start : starts) {
                        const unsigned char *p = data->data() + align;
                        ASSERT_EQ(s.sum(start, p, n), zlib_sum(start, p, n))
                            << s.name << (data == &ones ? " 0xFF" : " random") << " n " << n << " at " << align
                            << " from " << start;
                    }
    // A document's worth in one call, and the same bytes in pieces of
    // every size up to a few blocks, as the reader's window takes them.
    std::vector<unsigned char> big = random_bytes(3 << 20, 3);
    uint32_t whole = zlib_sum(1, big.data(), big.size());
    for (const SUM &s : sums) {
        EXPECT_EQ(s.sum(adler32_start, big.data(), big.size()), whole) << s.name;
        uint32_t a = adler32_start;
        size_t at = 0;
        for (size_t piece = 1; at < big.size(); piece = piece % 97 + 1) {
            size_t k = piece * 37 < big.size() - at ? piece * 37 : big.size() - at;
            a = s.sum(a, big.data() + at, k);
            at += k;
        }
        EXPECT_EQ(a, whole) << s.name;
    }
}

}  // namespace
