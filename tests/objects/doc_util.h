// Helpers of the document tests: writing and reading documents in a
// temporary directory and capturing the error log.
#ifndef VELM_TESTS_OBJECTS_DOC_UTIL_H
#define VELM_TESTS_OBJECTS_DOC_UTIL_H

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <zlib.h>

#include "settings/err_log.h"

// The whole file; empty when it cannot be read.  Plain reads of large
// pieces: the load benchmark's anchor reads files through it.
inline std::string slurp(const std::string &path) {
    std::string s;
    if (FILE *f = fopen(path.c_str(), "rb")) {
        char buf[65536];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0)
            s.append(buf, n);
        fclose(f);
    }
    return s;
}

// The inflated bytes of a compressed stream (the records of a native
// document after its first line); a stream that stops short or is damaged
// ends with "<<damaged stream>>".
inline std::string inflate_records(const char *data, size_t n) {
    std::string out;
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return "inflateInit failed";
    zs.next_in = (Bytef *)data;
    zs.avail_in = (uInt)n;
    char buf[65536];
    int rc;
    do {
        zs.next_out = (Bytef *)buf;
        zs.avail_out = sizeof buf;
        rc = inflate(&zs, Z_NO_FLUSH);
        out.append(buf, sizeof buf - zs.avail_out);
    } while (rc == Z_OK);
    inflateEnd(&zs);
    return rc == Z_STREAM_END ? out : out + "<<damaged stream>>";
}

inline void spill(const std::string &path, const std::string &data) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << data;
}

// Sends the reports of a scope to a temporary log and gives them back.
class LogCapture {
  public:
    LogCapture() : saved(err_log), fp(tmpfile()) { err_log = fp; }
    ~LogCapture() {
        err_log = saved;
        fclose(fp);
    }
    std::string text() {
        fflush(fp);
        long n = ftell(fp);
        std::string s(n > 0 ? n : 0, '\0');
        rewind(fp);
        if (n > 0 && fread(&s[0], 1, n, fp) != (size_t)n) s.clear();
        fseek(fp, 0, SEEK_END);
        return s;
    }

  private:
    FILE *saved;
    FILE *fp;
};

#endif
