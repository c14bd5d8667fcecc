// A script library for the library tests, built twice: as library A and,
// with TESTLIB_B, as library B.  Its functions use the program's own QEL
// classes, which the test program exports.
#include <string>

#include "script/qel.h"

#ifdef TESTLIB_B
#define WHICH "B"
#else
#define WHICH "A"
#endif

// The functions are called from C++ only; C linkage just keeps their names
// plain for the loader's look-up.
#ifdef __clang__
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif

extern "C" {

// "hello from A|B" and the argument count.
QEL::TOKEN lib_hello(int count, QEL::TOKEN *) {
    std::string s = std::string("hello from " WHICH " ") + std::to_string(count);
    return QEL::TOKEN(s.c_str());
}

#ifdef TESTLIB_B
QEL::TOKEN lib_only_b(int, QEL::TOKEN *) { return QEL::TOKEN(2L); }
#else
// Sum of the arguments' integers; arguments arrive in source order.
QEL::TOKEN lib_sum(int count, QEL::TOKEN *args) {
    long s = 0;
    for (int i = 0; i < count; ++i)
        s = s * 10 + args[i].get_int();
    return QEL::TOKEN(s);
}

// Assigns 99 to the variable passed as first argument.
QEL::TOKEN lib_set(int count, QEL::TOKEN *args) {
    if (count < 1 || !args[0].is_variable())
        return QEL::tok_error;
    *args[0].get_variable() = QEL::VALUE(99);
    return QEL::tok_void;
}

// Fails the call without a message.
QEL::TOKEN lib_fail(int, QEL::TOKEN *) { return QEL::tok_error; }
#endif
}
