// Export of variables, arrays, structures and symbol tables as
// "name = value" lines into a text buffer.
#include <cstdint>
#include <string>

#include "script/qel.h"
#include "settings/xbuff.h"

namespace QEL {

// Renders script data as text lines, descending from containers to scalars. A symbol table hands
// its variables to VARIABLE::export_to, which joins prefix and name into a label for export_value.
// That prints scalars itself and passes arrays and structures back to their own export_to, so
// nesting recurses and the label grows into a path such as s.a[1,2].x. The methods append to the
// caller's buffer and leave the values unchanged.
void export_value(XBUFF *b, const char *label, const VALUE &v) {
    const char *l = label ? label : "";
    switch (v.type) {
    case INT_VALUE:
        b->append("%s = %d\n", l, v.ival);
        return;
    case FLOAT_VALUE:
        b->append("%s = %g\n", l, v.fval);
        return;
    case STRING_VALUE:
        b->append("%s = \"%s\"\n", l, v.sval.get_str());
        return;
    case ARRAY_VALUE:
        v.aval.export_to(b, l);
        return;
    case STRUCT_VALUE:
        v.stval.export_to(b, l);
        return;
    case INVALID_VALUE:
        return;
    default:
        b->append("%s\n", l);
    }
}

void VARIABLE::export_to(XBUFF *b, const char *prefix) const {
    const char *p = prefix ? prefix : "";
    const char *n = name ? name : "";
    if (value.type != INVALID_VALUE) {
        export_value(b, (std::string(p) + n).c_str(), value);
        return;
    }
    // An invalid value still gets a line if the variable has a name, telling a C function, a
    // builtin handler and no value apart.
    if (!name)
        return;
    if (cfunc)
        b->append("%s%s = Xfunc <<0x%08lX>>\n", p, n, static_cast<unsigned long>(reinterpret_cast<uintptr_t>(cfunc)));
    else if (!has_builtin_handler())
        b->append("%s%s = <<invalid value>>\n", p, n);
    else
        b->append("%s%s = Ifunc\n", p, n);
}

void ARRAY::export_to(XBUFF *b, const char *name) const {
    if (!body)
        QEL_FAIL("array not initialised\n");
    const char *n = name ? name : "";
    b->append("%s = array(", n);
    for (int d = 0; d < body->dim_cnt; ++d)
        b->append(d ? ", %d" : "%d", body->dims[d]);
    b->append(")\n");
    int idx[8] = {0};
    for (int e = 0; e < body->element_cnt; ++e) {
        // The indices of element e, last index fastest.
        int rem = e;
        // Peels indices off from the last dimension: with dims 2,3 element 4 gives 4 % 3 = 1, then
        // 4 / 3 = 1, hence [1,1].
        for (int d = body->dim_cnt - 1; d >= 0; --d) {
            idx[d] = body->dims[d] ? rem % body->dims[d] : 0;
            rem = body->dims[d] ? rem / body->dims[d] : 0;
        }
        std::string en = n;
        en += '[';
        for (int d = 0; d < body->dim_cnt; ++d) {
            if (d)
                en += ',';
            en += std::to_string(idx[d]);
        }
        en += ']';
        export_value(b, en.c_str(), body->elements[e]);
    }
}

void STRUCTURE::export_to(XBUFF *b, const char *name) const {
    if (body)
        body->members.export_to(b, name);
}

void SYMBOL_TABLE::export_to(XBUFF *b, const char *prefix) const {
    std::string p = prefix ? prefix : "";
    // The cut comes before the dot is added, so a long prefix still ends in its separator, at 254
    // characters at most.
    if (p.size() > 253)
        p.resize(253);
    if (!p.empty())
        p += '.';
    for (int i = 0; i < count; ++i) {
        SYMBOL *s = symbols[i];
        if (s->kind == VARIABLE_SYMBOL)
            static_cast<VARIABLE *>(s)->export_to(b, p.c_str());
        else
            b->append("%s%s\n", p.c_str(), s->get_name());
    }
}

}   // namespace QEL
