// Input macros and the "!!" record that reads their parameters.
#include "objects/input_macro.h"

#include <climits>
#include <cstring>

#include "objects/keywords.h"
#include "objects/read_object_list.h"
#include "settings/err_log.h"

// Hands the reader a fixed record text one character at a time and answers the "!!" records in it.
// The number in such a record is put to the supplier twice, first for a type name and then for the
// value, which is pushed onto the reader in place of the record. The supplier is only borrowed and
// must live as long as the macro is used.
INPUT_MACRO::INPUT_MACRO(const char *t, MACRO_PARAM_TYPE_FUNC type_fn, MACRO_PARAM_FUNC value_fn, TASK *r)
    : text(t), param_type_fn(type_fn), param_fn(value_fn), receiver(r), len(t ? (long)strlen(t) : 0) {}

int INPUT_MACRO::get_ch() {
    if (!text || pos >= len) return -1;
    // The cast keeps a byte of 255 from being taken for the -1 that marks the end.
    return (unsigned char)text[pos++];
}

const char *INPUT_MACRO::get_param_type(int n) {
    if (!receiver || !param_type_fn) return nullptr;
    return (receiver->*param_type_fn)(n);
}

void *INPUT_MACRO::get_param(int n) {
    if (!receiver || !param_fn) return nullptr;
    return (receiver->*param_fn)(n);
}

void *INPUT_MACRO::get_input_macro_param(READ_OBJECT_LIST *r) {
    INPUT_MACRO *m = r->get_input_macro();
    if (r->param_error()) return LOADER_NO_VALUE;
    // A plain document has no supplier: the record is damaged input.
    if (!m || r->get_data_file_type() != DATA_FILE_MACRO) {
        X_REPORT("'!!' outside an input macro at line %d of file '%s'\n", r->get_line(), r->get_path());
        r->set_param_error();
        return LOADER_NO_VALUE;
    }
    long v = r->read_long();
    if (r->param_error()) return LOADER_NO_VALUE;
    // Clamped because a plain cast could turn 4294967297 into parameter 1.
    int n = v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : (int)v;
    const char *type = m->get_param_type(n);
    int kw = type && strcmp(type, "str") != 0 ? find_keyword(type) : -1;
    bool is_atom = type && strcmp(type, "str") == 0;
    // "!0" and "!!" carry no value of their own.
    if (!is_atom && (kw < 0 || kw == KW_PARAMS || kw == KW_MACRO_PARAM)) {
        X_REPORT("macro '!! %d' returned invalid param type '%s'\n", n, type ? type : "<<NULL>>");
        return LOADER_NO_VALUE;
    }
    debug("INPUT_MACRO pushing type %d in place of '!! %d'\n", is_atom ? -1 : kw, n);
    // Asked for only once the type is accepted, since a value of unknown type would have no row
    // saying how to free it.
    void *value = m->get_param(n);
    if (!value) {
        r->set_param_error("macro '!! %d' supplied no value\n", n);
        return LOADER_NO_VALUE;
    }
    if (is_atom)
        r->push_macro_atom(static_cast<const char *>(value));
    else
        r->push_macro_value(kw, value);
    return LOADER_NO_VALUE;
}
