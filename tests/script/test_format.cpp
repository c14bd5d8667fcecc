// The format checker that guards every ":" before the C library sees it.
#include <gtest/gtest.h>

#include <string>

#include "script/format.h"
#include "script/qel.h"

namespace {

TEST(CheckFormat, KindsAndFailures) {
    struct {
        // The rows also fix the limits: a width of 4096 is accepted and 4097 is too wide. In "%s
        // and %q" the second specifier already makes it FORMAT_MULTIPLE, although %q alone would
        // not be valid.
        const char *format;
        int kind;
        // The character at which an invalid format was refused, or 0 when the text ended before a
        // specifier, as in "%5".
        char bad;
    } table[] = {
        {"%d", QEL::FORMAT_INT, 0},
        {"x=%-05d;", QEL::FORMAT_INT, 0},
        {"% 3c", QEL::FORMAT_INT, 0},
        {"%o %% %%", QEL::FORMAT_INT, 0},
        {"%%%u", QEL::FORMAT_INT, 0},
        {"%x", QEL::FORMAT_INT, 0},
        {"%X", QEL::FORMAT_INT, 0},
        {"%10.4f", QEL::FORMAT_FLOAT, 0},
        {"%.e", QEL::FORMAT_FLOAT, 0},
        {"%E", QEL::FORMAT_FLOAT, 0},
        {"%g", QEL::FORMAT_FLOAT, 0},
        {"[%.3s]", QEL::FORMAT_STRING, 0},
        {"%d%d", QEL::FORMAT_MULTIPLE, 0},
        {"%s and %q", QEL::FORMAT_MULTIPLE, 0},
        {"", QEL::FORMAT_MISSING, 0},
        {"%%", QEL::FORMAT_MISSING, 0},
        {"plain", QEL::FORMAT_MISSING, 0},
        // Everything C would read as a flag, length, position or star.
        {"%+d", QEL::FORMAT_INVALID, '+'},
        {"%#x", QEL::FORMAT_INVALID, '#'},
        {"%*d", QEL::FORMAT_INVALID, '*'},
        {"%1$d", QEL::FORMAT_INVALID, '$'},
        {"%ld", QEL::FORMAT_INVALID, 'l'},
        {"%hhd", QEL::FORMAT_INVALID, 'h'},
        {"% -d", QEL::FORMAT_INVALID, '-'},
        {"%n", QEL::FORMAT_INVALID, 'n'},
        {"%p", QEL::FORMAT_INVALID, 'p'},
        {"%a", QEL::FORMAT_INVALID, 'a'},
        {"%5", QEL::FORMAT_INVALID, 0},
        {"%", QEL::FORMAT_INVALID, 0},
        {"%4096d", QEL::FORMAT_INT, 0},
        {"%4097d", QEL::FORMAT_TOO_WIDE, 0},
        {"%.99999999999999999999f", QEL::FORMAT_TOO_WIDE, 0},
    };
    for (auto &t : table) {
        // Starts as a character that no row expects, so a check_format that forgot to set it would
        // be noticed even where 0 is expected.
        char bad = 'Z';
        EXPECT_EQ(QEL::check_format(t.format, &bad), t.kind) << t.format;
        if (t.kind == QEL::FORMAT_INVALID) {
            EXPECT_EQ(bad, t.bad) << t.format;
        }
    }
}

TEST(FormatChecked, ConvertsTheValueToTheSpecifiersKind) {
    // The value follows the specifier, not the other way round: 2.9 loses its fraction for %d, 3
    // becomes 3.0 for %.1f, and 17 becomes text for %s.
    EXPECT_EQ(QEL::format_checked("%d", QEL::FORMAT_INT, QEL::VALUE(2.9)), "2");
    EXPECT_EQ(QEL::format_checked("%.1f", QEL::FORMAT_FLOAT, QEL::VALUE(3)), "3.0");
    EXPECT_EQ(QEL::format_checked("<%s>", QEL::FORMAT_STRING, QEL::VALUE(17)), "<17>");
    EXPECT_EQ(QEL::format_checked("%x", QEL::FORMAT_INT, QEL::VALUE(-1)), "ffffffff");
    // The widest accepted field is formatted whole.
    std::string wide = QEL::format_checked("%4096d", QEL::FORMAT_INT, QEL::VALUE(1));
    EXPECT_EQ(wide.size(), 4096u);
    EXPECT_EQ(wide.back(), '1');
    // Longer than the widest field, but the limit of 4096 concerns the width written in the
    // format. The string itself must come out uncut.
    std::string text(5000, 'q');
    EXPECT_EQ(QEL::format_checked("%s!", QEL::FORMAT_STRING, QEL::VALUE(QEL::STRING(text.c_str()))), text + "!");
}

}   // namespace
