// What pbmtovlm and ppmtovlm share: their command line and the document
// they write, the "import_image" record that the import of a PNG picture
// with the same pixels gives.
#ifndef VELM_TOOLS_VLMCONV_VLM_RECORD_H
#define VELM_TOOLS_VLMCONV_VLM_RECORD_H

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

struct VLM_COLOUR {
    unsigned char r, g, b;
};

struct VLM_OPTIONS {
    long picture_height = 0;  // pixels of the picture area the image is sized for
    const char *file = nullptr;  // null: standard input
};

// "-height N [file]"; anything else is a usage error.
inline bool parse_vlm_options(int argc, char **argv, VLM_OPTIONS &o) {
    int i = 1;
    for (; i < argc; i++) {
        if (strcmp(argv[i], "-height") == 0 && i + 1 < argc) {
            char *end;
            o.picture_height = strtol(argv[++i], &end, 10);
            if (*end || o.picture_height <= 0) return false;
        } else if (strcmp(argv[i], "--") == 0) {
            i++;
            break;
        } else if (argv[i][0] == '-' && argv[i][1]) {
            return false;
        } else {
            break;
        }
    }
    if (i < argc) o.file = argv[i++];
    return i == argc && o.picture_height > 0;
}

// Writes the document: its sizes as fractions of the picture area's
// height, the pixels as palette indexes, 32 a line, and the palette.
inline int write_vlm_image(FILE *out, int w, int h, const unsigned char *index, const std::vector<VLM_COLOUR> &pal,
                           long picture_height) {
    fprintf(out, "!VELM 2.4 export\n");
    fprintf(out, "[import_image 0.0 0.0 %f %f\n\t[image_property 0 0 0]\n\t[!1 %d %d\n", (double)w / picture_height,
            (double)h / picture_height, w, h);
    long n = (long)w * h;
    static const char hex[] = "0123456789ABCDEF";
    char line[65];
    int k = 0;
    for (long i = 0; i < n; i++) {
        line[k++] = hex[index[i] >> 4];
        line[k++] = hex[index[i] & 15];
        if (k == 64 || i == n - 1) {
            line[k] = 0;
            fprintf(out, "%s\n", line);
            k = 0;
        }
    }
    fprintf(out, "\t]\n\t[user_palette %d", (int)pal.size());
    for (const VLM_COLOUR &c : pal) fprintf(out, "\n\t%02X%02X%02X", c.r, c.g, c.b);
    fprintf(out, "]\n]\n");
    if (fflush(out) || ferror(out)) return -1;
    return 0;
}

#endif
