// INPUT_MACRO: a small record text that stands in for a file, with "!!"
// records whose values its supplier fills in (the record text of a PNG
// import).
#ifndef VELM_OBJECTS_INPUT_MACRO_H
#define VELM_OBJECTS_INPUT_MACRO_H

#include <type_traits>

#include "toolkit/task.h"

class READ_OBJECT_LIST;

// The supplier's callbacks, member functions of its TASK: the type name of
// parameter n ("str" or a keyword of the document format) and its value (an
// atom's text, or the value a record of that keyword yields).
typedef const char *(TASK::*MACRO_PARAM_TYPE_FUNC)(int);
typedef void *(TASK::*MACRO_PARAM_FUNC)(int);

template <class T> inline MACRO_PARAM_TYPE_FUNC macro_param_type_func(const char *(T::*f)(int)) {
    static_assert(std::is_base_of<TASK, T>::value, "macro receiver must derive from TASK");
    return static_cast<MACRO_PARAM_TYPE_FUNC>(f);
}

template <class T> inline MACRO_PARAM_FUNC macro_param_func(void *(T::*f)(int)) {
    static_assert(std::is_base_of<TASK, T>::value, "macro receiver must derive from TASK");
    return static_cast<MACRO_PARAM_FUNC>(f);
}

class INPUT_MACRO {
  public:
    // The text is not copied: the supplier keeps it for the macro's life.
    INPUT_MACRO(const char *text, MACRO_PARAM_TYPE_FUNC param_type, MACRO_PARAM_FUNC param, TASK *receiver);
    virtual ~INPUT_MACRO() = default;
    INPUT_MACRO(const INPUT_MACRO &) = delete;
    INPUT_MACRO &operator=(const INPUT_MACRO &) = delete;

    // The next character of the text; -1 at its end.
    int get_ch();
    int get_error_code() const { return error_code; }

    const char *get_param_type(int n);
    void *get_param(int n);

    // Pre-loader of "!!": reads the parameter number and pushes the
    // supplier's value in place of the record; the record itself yields
    // nothing.  Outside an input macro the record fails the read.
    static void *get_input_macro_param(READ_OBJECT_LIST *r);

  private:
    const char *text;
    MACRO_PARAM_TYPE_FUNC param_type_fn;
    MACRO_PARAM_FUNC param_fn;
    TASK *receiver;
    int error_code = 0;
    long len = 0;
    long pos = 0;
};

#endif
