// Procedures defined from code texts (procedure tables, code sections).
#include "script/library.h"
#include "script/qel.h"

namespace QEL {

PROC *build_proc(const char *name, const char *text) {
    init();
    SCRIPT_GUARD guard;
    try {
        if (!name || !*name)
            QEL_FAIL("cannot define symbol '%s' as proc, already defined as type %d\n", "", 0);
        SYMBOL *s = symbol_table.find_name(name);
        PROC *p;
        if (!s) {
            p = new PROC(name);
            symbol_table.append(p);
        } else if (s->kind == PROC_SYMBOL) {
            p = static_cast<PROC *>(s);
        } else if (s->kind == VARIABLE_SYMBOL) {
            p = new PROC(name);
            symbol_table.override(s, p);
        } else {
            QEL_FAIL("cannot define symbol '%s' as proc, already defined as type %d\n", name, s->kind);
        }
        p->set_statement(nullptr);
        if (text) {
            STATEMENT *st = compile_code(text);
            if (!st)
                return nullptr;
            // A text that defines a procedure of its own name has given p a
            // body already; the text itself is the body.
            if (p->get_statement())
                p->set_statement(nullptr);
            p->set_statement(st);
        }
        p->document = in_document_text() ? 1 : 0;
        p->document_name = running_document_name();
        return p;
    } catch (SCRIPT_ERROR &) {
        return nullptr;
    }
}

}   // namespace QEL
