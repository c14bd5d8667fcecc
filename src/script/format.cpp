// The ":" format operator.
#include "script/format.h"

#include <cstdio>
#include <vector>

#include "script/qel.h"

namespace QEL {

// One pass over the text; kind stays 0 until a specifier has been accepted, which serves both to
// detect a second one and to report that there was none.
int check_format(const char *format, char *bad) {
    *bad = 0;
    int kind = 0;
    for (const char *p = format; *p; ++p) {
        if (*p != '%')
            continue;
        if (p[1] == '%') {
            ++p;
            continue;
        }
        // Tested before the second specifier is parsed, so "%d %q" is FORMAT_MULTIPLE and not
        // FORMAT_INVALID.
        if (kind)
            return FORMAT_MULTIPLE;
        ++p;
        // At most one flag is taken: "%-5d" passes, but in "%--5d" the second "-" lands in the
        // switch and is invalid. A "*" ends there too, which matters because snprintf would read
        // an argument that is not passed.
        if (*p == ' ' || *p == '-')
            ++p;
        long width = 0;
        // Accumulation stops once the limit is passed, so the value peaks at 4096 * 10 + 9 = 40969
        // and cannot overflow, while the remaining digits are still skipped.
        while (*p >= '0' && *p <= '9') {
            if (width <= MAX_FORMAT_FIELD)
                width = width * 10 + (*p - '0');
            ++p;
        }
        long precision = 0;
        if (*p == '.') {
            ++p;
            while (*p >= '0' && *p <= '9') {
                if (precision <= MAX_FORMAT_FIELD)
                    precision = precision * 10 + (*p - '0');
                ++p;
            }
        }
        switch (*p) {
        case 'E':
        case 'e':
        case 'f':
        case 'g':
            kind = FORMAT_FLOAT;
            break;
        case 'X':
        case 'c':
        case 'd':
        case 'o':
        case 'u':
        case 'x':
            kind = FORMAT_INT;
            break;
        case 's':
            kind = FORMAT_STRING;
            break;
        // Also reached at the terminator, as in "50%"; returning here keeps the loop's ++p from
        // stepping past the end.
        default:
            *bad = *p;
            return FORMAT_INVALID;
        }
        if (width > MAX_FORMAT_FIELD || precision > MAX_FORMAT_FIELD)
            return FORMAT_TOO_WIDE;
    }
    return kind ? kind : FORMAT_MISSING;
}

namespace {

// snprintf into a buffer of the size the result needs.
template <typename T> std::string format_one(const char *format, T arg) {
    char small[256];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // snprintf returns the full length even when it truncates. A result of 256 characters does not
    // fit beside its terminator, so it is formatted again into 257 bytes.
    int n = std::snprintf(small, sizeof small, format, arg);
    if (n < 0)
        return std::string();
    // Built from the length, not up to the first NUL, so "%c" with the value 0 keeps its
    // character.
    if (static_cast<size_t>(n) < sizeof small)
        return std::string(small, n);
    std::vector<char> big(static_cast<size_t>(n) + 1);
    std::snprintf(big.data(), big.size(), format, arg);
#pragma GCC diagnostic pop
    return std::string(big.data(), n);
}

}   // namespace

std::string format_checked(const char *format, int kind, const VALUE &value) {
    switch (kind) {
    case FORMAT_FLOAT:
        return format_one(format, value.get_float());
    case FORMAT_INT: {
        // The conversion decides whether the bits are read as signed (d, c)
        // or unsigned (o, u, x, X); both are int-sized.
        int i = value.get_int();
        return format_one(format, i);
    }
    case FORMAT_STRING: {
        // get_str may hand out a shared static buffer for numbers: copy it.
        std::string s = value.get_str();
        return format_one(format, s.c_str());
    }
    default:
        return std::string();
    }
}

std::string format_value(const char *format, const VALUE &value) {
    char bad = 0;
    int kind = check_format(format, &bad);
    // The failure cases have no break: they rely on QEL_FAIL not returning. Only the positive
    // kinds get to the default case.
    switch (kind) {
    case FORMAT_MULTIPLE:
        X_REPORT("invalid format string (contains multiple format specifiers)\n");
        QEL_FAIL("'%s'\n", format);
    case FORMAT_INVALID:
        X_REPORT("invalid format string (contains invalid format specifier '%c')\n", bad ? bad : ' ');
        QEL_FAIL("'%s'\n", format);
    case FORMAT_MISSING:
        X_REPORT("invalid format string (format specifier missing)\n");
        QEL_FAIL("'%s'\n", format);
    case FORMAT_TOO_WIDE:
        X_REPORT("invalid format string (field width or precision above %d)\n", MAX_FORMAT_FIELD);
        QEL_FAIL("'%s'\n", format);
    default:
        return format_checked(format, kind, value);
    }
}

}   // namespace QEL
