// PNG pictures made in memory for the import tests, the PNG fuzz seeds and
// the import benchmark: with libpng for well-formed files of any profile,
// and chunk by chunk (with valid or broken CRCs) for files libpng would not
// write.
#ifndef VELM_TESTS_OBJECTS_PNG_FIXTURES_H
#define VELM_TESTS_OBJECTS_PNG_FIXTURES_H

#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

struct PngSpec {
    int width = 4;
    int height = 3;
    int bit_depth = 8;
    int colour_type = PNG_COLOR_TYPE_PALETTE;
    int interlace = PNG_INTERLACE_NONE;
    int palette_entries = 256;  // PLTE entries of a palette picture
    bool transparency = false;  // a tRNS chunk
    bool chromaticity = false;  // a cHRM chunk
    // Sample c of pixel (x, y); a palette picture has one, its index.
    std::function<int(int x, int y, int c)> sample = [](int x, int y, int) { return (x + 2 * y) & 0xff; };
};

// Colour j of the fixtures' palettes.
inline void fixture_palette_colour(int j, int &r, int &g, int &b) {
    r = (j * 7 + 3) & 0xff;
    g = (j * 13 + 100) & 0xff;
    b = (255 - j) & 0xff;
}

namespace png_fixture_detail {
inline void write_to_string(png_structp p, png_bytep data, png_size_t n) {
    static_cast<std::string *>(png_get_io_ptr(p))->append(reinterpret_cast<const char *>(data), n);
}
inline void flush_nothing(png_structp) {}
// A fixture libpng refuses to write is a broken test.
inline void fixture_error(png_structp, png_const_charp msg) {
    fprintf(stderr, "png fixture: %s\n", msg);
    abort();
}
}  // namespace png_fixture_detail

inline std::string make_png(const PngSpec &s) {
    using namespace png_fixture_detail;
    std::string out;
    png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, fixture_error, nullptr);
    png_infop info = png_create_info_struct(p);
    png_set_write_fn(p, &out, write_to_string, flush_nothing);
    png_set_IHDR(p, info, (png_uint_32)s.width, (png_uint_32)s.height, s.bit_depth, s.colour_type, s.interlace,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> plte((size_t)(s.palette_entries > 0 ? s.palette_entries : 1));
    if (s.colour_type == PNG_COLOR_TYPE_PALETTE) {
        for (int j = 0; j < s.palette_entries; j++) {
            int r, g, b;
            fixture_palette_colour(j, r, g, b);
            plte[(size_t)j] = {(png_byte)r, (png_byte)g, (png_byte)b};
        }
        png_set_PLTE(p, info, plte.data(), s.palette_entries);
    }
    png_byte alpha[1] = {0};
    if (s.transparency) png_set_tRNS(p, info, alpha, 1, nullptr);
    if (s.chromaticity) png_set_cHRM(p, info, 0.3127, 0.329, 0.64, 0.33, 0.3, 0.6, 0.15, 0.06);
    png_write_info(p, info);
    int channels = s.colour_type == PNG_COLOR_TYPE_RGB ? 3 : s.colour_type == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                   : s.colour_type == PNG_COLOR_TYPE_GRAY_ALPHA                                    ? 2
                                                                                                   : 1;
    // Rows packed as the file holds them: 16-bit samples big-endian,
    // samples below 8 bits packed from the high bit.
    size_t row_bytes = ((size_t)s.width * channels * s.bit_depth + 7) / 8;
    std::vector<png_byte> rows((size_t)s.height * row_bytes);
    for (int y = 0; y < s.height; y++) {
        png_bytep row = rows.data() + (size_t)y * row_bytes;
        for (int x = 0; x < s.width; x++)
            for (int c = 0; c < channels; c++) {
                int v = s.sample(x, y, c);
                size_t bit = ((size_t)x * channels + c) * s.bit_depth;
                if (s.bit_depth == 16) {
                    row[bit / 8] = (png_byte)(v >> 8);
                    row[bit / 8 + 1] = (png_byte)v;
                } else if (s.bit_depth == 8) {
                    row[bit / 8] = (png_byte)v;
                } else {
                    int shift = 8 - s.bit_depth - (int)(bit % 8);
                    row[bit / 8] |= (png_byte)((v & ((1 << s.bit_depth) - 1)) << shift);
                }
            }
    }
    std::vector<png_bytep> pointers((size_t)s.height);
    for (int y = 0; y < s.height; y++) pointers[(size_t)y] = rows.data() + (size_t)y * row_bytes;
    png_write_image(p, pointers.data());
    png_write_end(p, nullptr);
    png_destroy_write_struct(&p, &info);
    return out;
}

inline void put_be32(std::string &s, uint32_t v) {
    s += (char)(v >> 24);
    s += (char)(v >> 16);
    s += (char)(v >> 8);
    s += (char)v;
}

// One chunk with its length and CRC.
inline std::string png_chunk(const char *type, const std::string &data) {
    std::string c;
    put_be32(c, (uint32_t)data.size());
    std::string body = std::string(type, 4) + data;
    c += body;
    put_be32(c, (uint32_t)crc32(0, reinterpret_cast<const Bytef *>(body.data()), (uInt)body.size()));
    return c;
}

inline std::string png_signature() { return std::string("\x89PNG\r\n\x1a\n", 8); }

// A palette picture claiming w x h pixels whose image data is one short
// row: enough for the header to be read, never for the picture.
inline std::string png_claiming_size(uint32_t w, uint32_t h) {
    std::string ihdr;
    put_be32(ihdr, w);
    put_be32(ihdr, h);
    ihdr += std::string("\x08\x03\x00\x00\x00", 5);
    std::string plte;
    for (int j = 0; j < 4; j++) plte += std::string(3, (char)(j * 60));
    unsigned char raw[2] = {0, 0};
    unsigned char z[64];
    uLongf zn = sizeof z;
    compress(z, &zn, raw, sizeof raw);
    return png_signature() + png_chunk("IHDR", ihdr) + png_chunk("PLTE", plte) +
           png_chunk("IDAT", std::string(reinterpret_cast<char *>(z), zn)) + png_chunk("IEND", "");
}

// The offset of a chunk's length field, npos when the file has none.
inline size_t png_chunk_offset(const std::string &png, const char *type) {
    size_t at = 8;
    while (at + 8 <= png.size()) {
        uint32_t n = (uint32_t)(unsigned char)png[at] << 24 | (uint32_t)(unsigned char)png[at + 1] << 16 |
                     (uint32_t)(unsigned char)png[at + 2] << 8 | (unsigned char)png[at + 3];
        if (png.compare(at + 4, 4, type) == 0) return at;
        at += 12 + (size_t)n;
    }
    return std::string::npos;
}

#endif
