// The handles on section-table bodies: CODE_SECTION_TABLE, whose bodies
// carry ids, and PROC_TABLE, the procedures of the drawing windows.
#include <climits>

#include "script/code_section.h"
#include "settings/err_log.h"

X_CODE_SECTION_TABLE *CODE_SECTION_TABLE::root = nullptr;
int CODE_SECTION_TABLE::uniq_id = 4095;
X_CODE_SECTION_TABLE *PROC_TABLE::root = nullptr;

namespace {

bool id_listed(int id) {
    for (X_CODE_SECTION_TABLE *b = CODE_SECTION_TABLE::root; b; b = b->get_next())
        if (b->get_id() == id)
            return true;
    return false;
}

// Takes a body: one link more, and onto the given list when it had none.
X_CODE_SECTION_TABLE *take(X_CODE_SECTION_TABLE *b, X_CODE_SECTION_TABLE **list) {
    if (b->get_lnk_cnt() == 0 && !b->get_list())
        b->prepend_to_list(list);
    b->inc_lnk_cnt();
    return b;
}

// Lets go of a body; the last handle takes it off its own list.
void release(X_CODE_SECTION_TABLE *b) {
    if (!b)
        return;
    int n = b->dec_lnk_cnt();
    if (n < 0)
        X_FATAL("invalid link count = %d\n", n);
    if (n == 0) {
        b->isolate_from_list(b->get_list());
        delete b;
    }
}

}   // namespace

// Ids only grow within a run; should they ever run out, any id that no
// listed body has is as good, since ids name tables only within a document.
int CODE_SECTION_TABLE::next_id() {
    while (uniq_id < INT_MAX) {
        int id = uniq_id++;
        if (!id_listed(id))
            return id;
    }
    for (int id = 1; id < INT_MAX; id++)
        if (!id_listed(id))
            return id;
    X_FATAL("no code_section_table ID left\n");
}

CODE_SECTION_TABLE::CODE_SECTION_TABLE() : body(new X_CODE_SECTION_TABLE()) {
    body->set_id(next_id());
    take(body, &root);
}

CODE_SECTION_TABLE::CODE_SECTION_TABLE(const CODE_SECTION_TABLE &o) : body(o.body) { body->inc_lnk_cnt(); }

CODE_SECTION_TABLE::CODE_SECTION_TABLE(const X_CODE_SECTION_TABLE &b) : body(const_cast<X_CODE_SECTION_TABLE *>(&b)) {
    if (body->get_lnk_cnt() == 0 && body->get_id() == 0)
        body->set_id(next_id());
    take(body, &root);
}

CODE_SECTION_TABLE::CODE_SECTION_TABLE(char *combined_text) : body(new X_CODE_SECTION_TABLE(combined_text)) {
    body->set_id(next_id());
    take(body, &root);
}

CODE_SECTION_TABLE::~CODE_SECTION_TABLE() { release(body); }

CODE_SECTION_TABLE &CODE_SECTION_TABLE::operator=(const CODE_SECTION_TABLE &o) {
    if (o.body == body)
        return *this;
    o.body->inc_lnk_cnt();
    release(body);
    body = o.body;
    return *this;
}

X_CODE_SECTION_TABLE *CODE_SECTION_TABLE::find_common(X_CODE_SECTION_TABLE *b) {
    for (X_CODE_SECTION_TABLE *l = root; l; l = l->get_next())
        if (l != b && l->compare(b))
            return l;
    return nullptr;
}

PROC_TABLE::PROC_TABLE() : body(new X_CODE_SECTION_TABLE()) { take(body, &root); }

PROC_TABLE::PROC_TABLE(const PROC_TABLE &o) : body(o.body) { body->inc_lnk_cnt(); }

PROC_TABLE::PROC_TABLE(const X_CODE_SECTION_TABLE &b) : body(const_cast<X_CODE_SECTION_TABLE *>(&b)) {
    take(body, &root);
}

PROC_TABLE::PROC_TABLE(char *combined_text) : body(new X_CODE_SECTION_TABLE(combined_text)) { take(body, &root); }

PROC_TABLE::~PROC_TABLE() { release(body); }

PROC_TABLE &PROC_TABLE::operator=(const PROC_TABLE &o) {
    if (o.body == body)
        return *this;
    o.body->inc_lnk_cnt();
    release(body);
    body = o.body;
    return *this;
}
