// A script library that uses the program's functions for libraries: it
// recolours an object by handle and triggers a code object's section.
#include "script/document_functions.h"
#include "script/qel.h"

#ifdef __clang__
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif

extern "C" {

// recolour(handle, colour): the colour read back after setting it.
QEL::TOKEN doclib_recolour(int count, QEL::TOKEN *args) {
    if (count < 2)
        return QEL::tok_error;
    set_colour(args[0].get_int(), args[1].get_int());
    extern_erase(args[0].get_int());
    extern_draw(args[0].get_int());
    return QEL::TOKEN((long)get_colour(args[0].get_int()));
}

// fire(handle, section name).
QEL::TOKEN doclib_fire(int count, QEL::TOKEN *args) {
    if (count < 2)
        return QEL::tok_error;
    trigger(args[0].get_int(), const_cast<char *>(args[1].get_str()));
    return QEL::tok_void;
}
}
