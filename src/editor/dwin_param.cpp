// The tables the drawing windows share (code sections, procedures, the
// custom menu) and their "dwin_param" records.
#include <memory>
#include <string>
#include <vector>

#include "editor/dwin.h"
#include "objects/keywords.h"
#include "objects/read_object_list.h"
#include "objects/write_object_list.h"
#include "settings/err_log.h"

CODE_SECTION_TABLE DWIN::code_section_table;
PROC_TABLE DWIN::proc_table;
CUSTOM_MENU DWIN::custom_menu;

namespace {

// What one read found, taken over only when the whole document was read:
// a document that fails part-way leaves the shared tables as they were.
struct PENDING_TABLES {
    READ_OBJECT_LIST *reader;
    std::unique_ptr<CODE_SECTION_TABLE> sections;
    std::unique_ptr<PROC_TABLE> procs;
    std::unique_ptr<CUSTOM_MENU> menu;
};

std::vector<PENDING_TABLES> &pending() {
    static std::vector<PENDING_TABLES> *p = new std::vector<PENDING_TABLES>;
    return *p;
}

PENDING_TABLES *pending_of(READ_OBJECT_LIST *r) {
    std::vector<PENDING_TABLES> &p = pending();
    for (size_t i = p.size(); i-- > 0;)
        if (p[i].reader == r)
            return &p[i];
    return nullptr;
}

// The read hooks that were installed before ours, called first.
READ_SCOPE_HOOKS passed_on;

void begin_read(READ_OBJECT_LIST *r) {
    if (passed_on.begin_read)
        passed_on.begin_read(r);
    pending().push_back(PENDING_TABLES{r, nullptr, nullptr, nullptr});
}

void end_read(READ_OBJECT_LIST *r, int failed) {
    if (passed_on.end_read)
        passed_on.end_read(r, failed);
    PENDING_TABLES *p = pending_of(r);
    if (!p)
        return;
    PENDING_TABLES got = std::move(*p);
    pending().erase(pending().begin() + (p - pending().data()));
    if (failed)
        return;
    if (got.sections)
        DWIN::code_section_table = *got.sections;
    if (got.procs)
        DWIN::proc_table = *got.procs;
    if (got.menu)
        DWIN::custom_menu = *got.menu;
}

// A table read: held until the read ends, or taken at once by a read
// outside the hooks.  A later record of the same kind wins.
template <class T> void keep(std::unique_ptr<T> *slot, T *value, T &shared) {
    if (!value)
        return;
    if (slot) {
        slot->reset(value);
        return;
    }
    shared = *value;
    delete value;
}

} // namespace

void DWIN::save_dwin_code_section_table(WRITE_OBJECT_LIST *w) {
    if (code_section_table.ref()->get_len() > 0) {
        w->write_func_start("dwin_param");
        code_section_table.save(w);
        w->write_func_end(0);
    }
    if (proc_table.ref()->get_len() > 0) {
        w->write_func_start("dwin_param");
        proc_table.save(w);
        w->write_func_end(0);
    }
    if (custom_menu.get_len() > 0) {
        w->write_func_start("dwin_param");
        custom_menu.save(w);
        w->write_func_end(0);
    }
}

void *DWIN::load_dwin_param(READ_OBJECT_LIST *r) {
    const char *type = r->get_param_cnt() == 1 ? r->get_param_type() : nullptr;
    if (!type) {
        r->set_param_error("dwin_param holds %d records instead of one\n", r->get_param_cnt());
        return nullptr;
    }
    std::string kind = type;
    PENDING_TABLES *p = pending_of(r);
    if (kind == "code_section_table") {
        keep(p ? &p->sections : nullptr, static_cast<CODE_SECTION_TABLE *>(r->pop_param("code_section_table")),
             code_section_table);
    } else if (kind == "proc_table") {
        keep(p ? &p->procs : nullptr, static_cast<PROC_TABLE *>(r->pop_param("proc_table")), proc_table);
    } else if (kind == "custom_menu") {
        keep(p ? &p->menu : nullptr, static_cast<CUSTOM_MENU *>(r->pop_param("custom_menu")), custom_menu);
    } else {
        // A kind this program does not know fails the read, not the program.
        r->set_param_error("dwin_param type '%s' not known\n", type);
    }
    return nullptr;
}

void install_dwin_param_record_loader() {
    install_record_loader("dwin_param", nullptr, DWIN::load_dwin_param);
    if (read_scope_hooks.begin_read != begin_read) {
        passed_on = read_scope_hooks;
        read_scope_hooks.begin_read = begin_read;
        read_scope_hooks.end_read = end_read;
    }
}
