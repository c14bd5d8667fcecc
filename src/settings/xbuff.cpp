/*
 * Grows a heap text buffer on demand: append measures the formatted text, has extend enlarge the
 * block when it does not fit, then prints after the present end.
 */
#include "settings/xbuff.h"

#include <cstdarg>
#include <cstring>
#include <new>

XBUFF::XBUFF() : len(0), size(0), data(nullptr) {}

XBUFF::~XBUFF() {
    delete[] data;
}

void XBUFF::extend(int nbytes) {
    if (nbytes <= 0)
        return;
    // Written as a subtraction so that the check itself cannot overflow.
    if (nbytes > 0x7fffffff - size)
        X_FATAL("could not allocate %d more bytes for XBUFF of %d bytes\n", nbytes, size);
    int new_size = size + nbytes;
    char *p = new (std::nothrow) char[new_size];
    if (!p)
        X_FATAL("could not allocate %d bytes for XBUFF\n", new_size);
    if (data) {
        memcpy(p, data, len);
        p[len] = 0;
        delete[] data;
    } else {
        p[0] = 0;
    }
    data = p;
    size = new_size;
}

int XBUFF::append(const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    va_list again;
    // The measuring pass uses up ap, so the real print needs a copy.
    va_copy(again, ap);
    int n = vsnprintf(nullptr, 0, format, ap);
    va_end(ap);
    if (n < 0) {
        va_end(again);
        X_REPORT("could not format text for XBUFF\n");
        return len;
    }
    if ((long)len + n + 1 > size) {
        long need = (long)len + n + 1 - size;
        // Rounded up to 256: with len 250, size 256 and n 10, need is 5 and the block grows to
        // 512.
        need = (need + 255) / 256 * 256;
        if (need > 0x7fffffff - (long)size) {
            va_end(again);
            X_FATAL("could not allocate %ld more bytes for XBUFF of %d bytes\n", need, size);
        }
        extend((int)need);
    }
    vsnprintf(data + len, size - len, format, again);
    va_end(again);
    len += n;
    return len;
}
