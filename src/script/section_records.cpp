// The document records of code sections and section tables, and the
// translation of the table ids a document defines into the tables of this
// run.
//
// Ids are only unique within one run, and every run hands out the same
// ones, so a document's ids can be taken by tables of this run already.
// Each read keeps its own map from the ids its header defines to the
// tables its references mean.  The same document read again shares the
// tables of the first read: the one holding the id, or the one the first
// read gave a fresh id, when it is equal.  Else a free id is kept, and a
// taken one gives the document's table a fresh id (with a warning).  A reference that a native
// document does not define fails the read; an export document defines no
// tables, and its references mean none.
#include <climits>
#include <map>
#include <vector>

#include "objects/keywords.h"
#include "objects/read_object_list.h"
#include "objects/write_object_list.h"
#include "script/code_section.h"
#include "script/library.h"
#include "settings/err_log.h"

namespace {

struct READ_STATE {
    READ_OBJECT_LIST *reader;
    std::map<long, X_CODE_SECTION_TABLE *> ids;   // the document's id -> the table it means
    std::vector<CODE_SECTION_TABLE *> registered;   // tables this read put on the list
    std::vector<PROC_TABLE *> pending_procs;        // defined once the read succeeded
};

std::vector<READ_STATE> reads;
// The handles that keep the tables of finished reads on the list, for the
// rest of the run (never torn down).
std::vector<CODE_SECTION_TABLE *> &loaded_tables = *new std::vector<CODE_SECTION_TABLE *>;
// The tables a read had to give fresh ids, with the ids their document
// gave them, so that the same document read again finds them.
std::map<const X_CODE_SECTION_TABLE *, long> &renumbered_from = *new std::map<const X_CODE_SECTION_TABLE *, long>;

X_CODE_SECTION_TABLE *renumbered_equal(long file_id, const X_CODE_SECTION_TABLE *b) {
    for (X_CODE_SECTION_TABLE *l = CODE_SECTION_TABLE::root; l; l = l->get_next()) {
        auto it = renumbered_from.find(l);
        if (it != renumbered_from.end() && it->second == file_id && l->compare(b))
            return l;
    }
    return nullptr;
}

READ_STATE *state_of(READ_OBJECT_LIST *r) {
    for (size_t i = reads.size(); i-- > 0;)
        if (reads[i].reader == r)
            return &reads[i];
    return nullptr;
}

bool native(READ_OBJECT_LIST *r) { return r->get_data_file_type() == DATA_FILE_NATIVE; }

void begin_read(READ_OBJECT_LIST *r) { reads.push_back(READ_STATE{r, {}, {}, {}}); }

void end_read(READ_OBJECT_LIST *r, int failed) {
    READ_STATE *s = state_of(r);
    if (!s)
        return;
    READ_STATE st = *s;
    reads.erase(reads.begin() + (s - reads.data()));
    if (failed) {
        // Nothing of a failed read stays: its tables leave the list once
        // the references it made are discarded too.
        for (CODE_SECTION_TABLE *h : st.registered) {
            renumbered_from.erase(h->ref());
            delete h;
        }
        for (PROC_TABLE *p : st.pending_procs)
            delete p;
        return;
    }
    loaded_tables.insert(loaded_tables.end(), st.registered.begin(), st.registered.end());
    for (PROC_TABLE *p : st.pending_procs) {
        PROC_TABLE::define_procs(p->ref(), r->get_path());
        delete p;
    }
}

void discard_section(void *p) { delete static_cast<CODE_SECTION *>(p); }
void discard_table_handle(void *p) { delete static_cast<CODE_SECTION_TABLE *>(p); }
void discard_table_body(void *p) { delete static_cast<X_CODE_SECTION_TABLE *>(p); }
void discard_proc_table(void *p) { delete static_cast<PROC_TABLE *>(p); }

void *load_define_record(READ_OBJECT_LIST *r) { return X_CODE_SECTION_TABLE::load_actual(r); }

}   // namespace

// ---------------------------------------------------------------- code_section

void *CODE_SECTION::load(READ_OBJECT_LIST *r) {
    char *text = static_cast<char *>(r->pop_param("!3"));
    char *name = r->pop_param_str();
    CODE_SECTION *s = nullptr;
    if (!r->param_error())
        s = new CODE_SECTION(name, text);
    delete[] text;
    return s;
}

void CODE_SECTION::save(WRITE_OBJECT_LIST *w) {
    w->write_func_start("code_section");
    w->write(name ? name : "");
    w->write_vtext(code);
    w->write_func_end(0);
}

// ---------------------------------------------------------------- define_code_section_table

X_CODE_SECTION_TABLE *X_CODE_SECTION_TABLE::load_actual(READ_OBJECT_LIST *r) {
    int n = r->get_param_cnt();
    std::vector<CODE_SECTION *> got(n > 1 ? n - 1 : 0, nullptr);
    for (int i = n - 1; i >= 1 && !r->param_error(); i--)
        got[i - 1] = static_cast<CODE_SECTION *>(r->pop_param("code_section"));
    long id = r->pop_param_long();
    if (!r->param_error() && (id < 0 || id > INT_MAX)) {
        r->set_param_error("invalid code_section_table ID=%ld\n", id);
    }
    if (r->param_error()) {
        for (CODE_SECTION *s : got)
            delete s;
        return nullptr;
    }
    X_CODE_SECTION_TABLE *b = new X_CODE_SECTION_TABLE();
    if (!got.empty())
        b->extend((int)got.size());
    for (CODE_SECTION *s : got)
        if (s)
            b->append(s);
    b->set_id(id);
    return b;
}

void X_CODE_SECTION_TABLE::save_actual(WRITE_OBJECT_LIST *w) {
    w->write_func_start("define_code_section_table");
    w->write(id);
    for (int i = 0; i < count; i++)
        sections[i]->save(w);
    w->write_func_end(count == 0);
}

void X_CODE_SECTION_TABLE::save(WRITE_OBJECT_LIST *w) {
    w->write_func_start("code_section_table");
    w->write(id);
    w->write_func_end(1);
}

CODE_SECTION_TABLE *CODE_SECTION_TABLE::load_actual(READ_OBJECT_LIST *r) {
    X_CODE_SECTION_TABLE *b = X_CODE_SECTION_TABLE::load_actual(r);
    return b ? new CODE_SECTION_TABLE(*b) : nullptr;
}

// ---------------------------------------------------------------- code_section_table_list

void CODE_SECTION_TABLE::save(WRITE_OBJECT_LIST *w) { body->save(w); }

void CODE_SECTION_TABLE::save_global(WRITE_OBJECT_LIST *w) {
    if (w->get_data_file_type() != DATA_FILE_NATIVE)
        return;
    w->write_func_start("code_section_table_list");
    for (X_CODE_SECTION_TABLE *b = root; b; b = b->get_next())
        b->save_actual(w);
    w->write_func_end(0);
}

void save_global_code_sections(WRITE_OBJECT_LIST *w) { CODE_SECTION_TABLE::save_global(w); }

void *CODE_SECTION_TABLE::load_global(READ_OBJECT_LIST *r) {
    // From the last to the first, as the tables were always registered.
    std::vector<X_CODE_SECTION_TABLE *> tables;
    while (r->get_param_cnt() > 0 && !r->param_error()) {
        X_CODE_SECTION_TABLE *b = static_cast<X_CODE_SECTION_TABLE *>(r->pop_param("define_code_section_table"));
        if (b)
            tables.push_back(b);
    }
    if (r->param_error() || !native(r)) {
        // An export document defines no tables.
        for (X_CODE_SECTION_TABLE *b : tables)
            delete b;
        return nullptr;
    }
    READ_STATE *st = state_of(r);
    long top = (long)uniq_id - 1;
    for (X_CODE_SECTION_TABLE *b = root; b; b = b->get_next())
        if (b->get_id() > top)
            top = b->get_id();
    for (X_CODE_SECTION_TABLE *b : tables)
        if (b->get_id() > top)
            top = b->get_id();
    std::map<long, X_CODE_SECTION_TABLE *> local;
    std::map<long, X_CODE_SECTION_TABLE *> &ids = st ? st->ids : local;
    for (X_CODE_SECTION_TABLE *b : tables) {
        long file_id = b->get_id();
        if (ids.count(file_id)) {
            X_REPORT("code_section_table ID=%d already defined, discarding version read from file\n", (int)file_id);
            delete b;
            continue;
        }
        X_CODE_SECTION_TABLE *holder = nullptr;
        for (X_CODE_SECTION_TABLE *l = root; l && file_id != 0; l = l->get_next())
            if (l->get_id() == file_id)
                holder = l;
        X_CODE_SECTION_TABLE *same = holder && holder->compare(b) ? holder : renumbered_equal(file_id, b);
        if (same) {
            ids[file_id] = same;
            delete b;
            continue;
        }
        if (holder) {
            if (top >= INT_MAX) {
                r->set_param_error("no code_section_table ID left for the table ID=%d\n", (int)file_id);
                delete b;
                continue;
            }
            b->set_id(++top);
            X_REPORT("code_section_table ID=%d already defined, the version read from file '%s' becomes ID=%d\n",
                     (int)file_id, r->get_path(), b->get_id());
            renumbered_from[b] = file_id;
        }
        CODE_SECTION_TABLE *keep = new CODE_SECTION_TABLE(*b);
        ids[file_id] = b;
        if (st)
            st->registered.push_back(keep);
        else
            loaded_tables.push_back(keep);
    }
    long highest = 0;
    for (X_CODE_SECTION_TABLE *b = root; b; b = b->get_next())
        if (b->get_id() > highest)
            highest = b->get_id();
    if (highest < INT_MAX && uniq_id <= highest)
        uniq_id = (int)highest + 1;
    return nullptr;
}

void *CODE_SECTION_TABLE::load(READ_OBJECT_LIST *r) {
    long id = r->pop_param_long();
    if (r->param_error() || !native(r))
        return nullptr;
    READ_STATE *st = state_of(r);
    X_CODE_SECTION_TABLE *b = nullptr;
    if (st) {
        auto it = st->ids.find(id);
        if (it != st->ids.end())
            b = it->second;
    } else {
        for (X_CODE_SECTION_TABLE *l = root; l && !b; l = l->get_next())
            if (l->get_id() == id)
                b = l;
    }
    if (!b) {
        r->set_param_error("could not find referenced X_CODE_SECTION_TABLE ID=%d in global list\n", (int)id);
        return nullptr;
    }
    return new CODE_SECTION_TABLE(*b);
}

// ---------------------------------------------------------------- proc_table

void PROC_TABLE::save(WRITE_OBJECT_LIST *w) {
    w->write_func_start("proc_table");
    for (int i = 0; i < body->get_len(); i++)
        body->get_section(i)->save(w);
    w->write_func_end(0);
}

void *PROC_TABLE::load(READ_OBJECT_LIST *r) {
    X_CODE_SECTION_TABLE *b = new X_CODE_SECTION_TABLE();
    while (r->get_param_cnt() > 0 && !r->param_error()) {
        CODE_SECTION *s = static_cast<CODE_SECTION *>(r->pop_param("code_section"));
        if (s)
            b->append(s);
    }
    if (r->param_error()) {
        delete b;
        return nullptr;
    }
    PROC_TABLE *t = new PROC_TABLE(*b);
    READ_STATE *st = state_of(r);
    if (st) {
        st->pending_procs.push_back(new PROC_TABLE(*t));
    } else {
        define_procs(b, r->get_path());
    }
    return t;
}

void PROC_TABLE::define_procs(X_CODE_SECTION_TABLE *b, const char *document) {
    QEL::DOCUMENT_TEXT_SCOPE document_text("procedure table", "", document);
    for (int i = 0; i < b->get_len(); i++)
        QEL::build_proc(b->get_name(i), nullptr);
    for (int i = 0; i < b->get_len(); i++)
        QEL::build_proc(b->get_name(i), b->get_code(i));
}

// ---------------------------------------------------------------- installation

void install_code_section_record_loaders() {
    install_record_loader("code_section", nullptr, CODE_SECTION::load, discard_section);
    install_record_loader("code_section_table", nullptr, CODE_SECTION_TABLE::load, discard_table_handle);
    install_record_loader("define_code_section_table", nullptr, load_define_record, discard_table_body);
    install_record_loader("code_section_table_list", nullptr, CODE_SECTION_TABLE::load_global);
    install_record_loader("proc_table", nullptr, PROC_TABLE::load, discard_proc_table);
    read_scope_hooks.begin_read = begin_read;
    read_scope_hooks.end_read = end_read;
    document_header_writers.save_global_code_sections = save_global_code_sections;
}

void release_loaded_code_section_tables() {
    std::vector<CODE_SECTION_TABLE *> l;
    l.swap(loaded_tables);
    for (CODE_SECTION_TABLE *h : l)
        delete h;
    renumbered_from.clear();
}
