// The ":" format operator: checking a script's format text and formatting
// one value with it, without a fixed-size buffer.
#ifndef VELM_SCRIPT_FORMAT_H
#define VELM_SCRIPT_FORMAT_H

#include <string>

namespace QEL {

class VALUE;

// What a format's one conversion wants.
enum FORMAT_KIND {
    FORMAT_FLOAT = 1,    // E e f g
    FORMAT_INT = 2,      // X c d o u x
    FORMAT_STRING = 3,   // s
    // Failures:
    FORMAT_MULTIPLE = -1,   // a second specifier
    FORMAT_INVALID = -2,    // a conversion character outside the list
    FORMAT_MISSING = -3,    // no specifier at all
    FORMAT_TOO_WIDE = -4    // a field width or precision beyond MAX_FORMAT_FIELD
};

// Largest field width or precision accepted, so one format cannot ask for
// an arbitrarily large result.
constexpr int MAX_FORMAT_FIELD = 4096;

// Scans a format: "%%" is literal; every other "%" starts a specifier made
// of an optional blank or "-", digits, an optional ".", digits and the
// conversion character.  Returns the kind of the one specifier, or a
// failure; *bad receives the offending conversion character for
// FORMAT_INVALID (0 when the format ends inside a specifier).
int check_format(const char *format, char *bad);

// Formats one value with a checked format (check_format gave kind).
std::string format_checked(const char *format, int kind, const VALUE &value);

// The whole ":" operation: checks the format and formats the value; a bad
// format reports its message and the format text and fails the script.
std::string format_value(const char *format, const VALUE &value);

}   // namespace QEL

#endif
