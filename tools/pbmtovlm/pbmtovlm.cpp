// pbmtovlm: writes a PBM picture as a document holding one "import_image"
// record, white as colour 0 and black as colour 1.
//   pbmtovlm -height <picture area height> [pbmfile]
#include <pbm.h>

#include <cstdio>
#include <vector>

#include "vlmconv/vlm_record.h"

int main(int argc, char **argv) {
    pm_init(argv[0], 0);
    VLM_OPTIONS o;
    if (!parse_vlm_options(argc, argv, o)) pm_error("usage: pbmtovlm -height <pixels> [pbmfile]");
    FILE *in = o.file ? pm_openr(o.file) : stdin;
    int cols = 0, rows = 0;
    bit **bits = pbm_readpbm(in, &cols, &rows);
    if (o.file) pm_close(in);
    if (cols > 65535 || rows > 65535 || (long)cols * rows > 64L * 1024 * 1024)
        pm_error("picture of %d x %d pixels is too large", cols, rows);
    std::vector<unsigned char> index((size_t)cols * rows);
    for (int y = 0; y < rows; y++)
        for (int x = 0; x < cols; x++) index[(size_t)y * cols + x] = bits[y][x] == PBM_BLACK ? 1 : 0;
    pbm_freearray(bits, rows);
    std::vector<VLM_COLOUR> pal = {{255, 255, 255}, {0, 0, 0}};
    if (write_vlm_image(stdout, cols, rows, index.data(), pal, o.picture_height)) pm_error("write error");
    return 0;
}
