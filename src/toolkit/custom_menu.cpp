// Custom menus: the option list and the dispatchers of its built leaves.
#include "toolkit/custom_menu.h"

#include <cstring>
#include <utility>

#include "settings/err_log.h"
#include "toolkit/button.h"

namespace {
// Only the dispatcher's constructor and destructor change this count, and dispatchers can't be
// copied, so it goes back to zero once every ring is freed.
int live_dispatchers = 0;
}

// The dispatchers of one build, freed together along their ring when the
// last leaf that can reach them is gone.
class CUSTOM_MENU_RING {
  public:
    explicit CUSTOM_MENU_RING(CUSTOM_MENU_OPT_DISPATCHER *f) : first(f) {}
    ~CUSTOM_MENU_RING() {
        if (!first)
            return;
        // The last dispatcher is read before the first one's link is cleared, which opens the ring
        // into a chain ending at the first. With three, the walk deletes 2, 1, 0 and stops at the
        // null; a single dispatcher linked to itself is deleted once.
        CUSTOM_MENU_OPT_DISPATCHER *d = first->get_lnk();
        first->set_lnk(nullptr);
        while (d) {
            CUSTOM_MENU_OPT_DISPATCHER *next = d->get_lnk();
            delete d;
            d = next;
        }
    }
    CUSTOM_MENU_RING(const CUSTOM_MENU_RING &) = delete;
    CUSTOM_MENU_RING &operator=(const CUSTOM_MENU_RING &) = delete;

  private:
    CUSTOM_MENU_OPT_DISPATCHER *first;
};

CUSTOM_MENU::CUSTOM_MENU() : count(0), options(nullptr) {}

CUSTOM_MENU::CUSTOM_MENU(const CUSTOM_MENU &from) : count(from.count), options(nullptr) {
    if (!from.options)
        return;
    options = new char *[MAX_OPTIONS]();
    for (int i = 0; i < count; i++)
        options[i] = widget_strdup(from.options[i]);
}

CUSTOM_MENU &CUSTOM_MENU::operator=(const CUSTOM_MENU &from) {
    if (&from == this)
        return *this;
    // The swap hands the old texts to the local copy, whose destructor frees them on return.
    CUSTOM_MENU copy(from);
    std::swap(count, copy.count);
    std::swap(options, copy.options);
    return *this;
}

CUSTOM_MENU::~CUSTOM_MENU() {
    for (int i = 0; i < count; i++)
        delete[] options[i];
    delete[] options;
}

void CUSTOM_MENU::add_option(const char *text) {
    if (!text)
        return;
    // Duplicates are looked for before the limit is tested, so repeating a held text in a full
    // list gives no warning.
    for (int i = 0; i < count; i++)
        if (strcmp(options[i], text) == 0)
            return;
    if (count == MAX_OPTIONS) {
        X_REPORT("too many custom menu options, '%s' ignored\n", text);
        return;
    }
    size_t n = strlen(text);
    if (n > (size_t)MAX_OPTION_TEXT) {
        X_REPORT("custom menu option '%.32s...' has %zu characters, more than %d, so it is ignored\n", text, n,
                 MAX_OPTION_TEXT);
        return;
    }
    if (!options)
        options = new char *[MAX_OPTIONS]();
    options[count++] = widget_strdup(text);
}

MENU_OPT **CUSTOM_MENU::build_custom_menu(TASK_FUNC<char *> cb, TASK *receiver) {
    // Each call overwrites the entries of the one before without deleting those leaves, so the
    // caller must have taken them over by then.
    static MENU_OPT *table[MAX_OPTIONS];
    for (MENU_OPT *&e : table)
        e = nullptr;
    if (count == 0)
        return table;
    CUSTOM_MENU_OPT_DISPATCHER *d[MAX_OPTIONS];
    for (int i = 0; i < count; i++)
        d[i] = new CUSTOM_MENU_OPT_DISPATCHER(options[i], cb, receiver, i ? d[i - 1] : nullptr);
    // Each dispatcher links to the one before it, and the first, built with a null link, now gets
    // the last. For three options the links run 0 to 2, 2 to 1, 1 to 0.
    d[0]->set_lnk(d[count - 1]);
    // All leaves must copy this one pointer; a second ring object over the same dispatchers would
    // delete them twice.
    std::shared_ptr<CUSTOM_MENU_RING> ring = std::make_shared<CUSTOM_MENU_RING>(d[0]);
    for (int i = 0; i < count; i++)
        table[i] = new CUSTOM_MENU_EXEC_FUNC(d[i], ring);
    return table;
}

CUSTOM_MENU_OPT_DISPATCHER::CUSTOM_MENU_OPT_DISPATCHER(const char *t, TASK_FUNC<char *> c, TASK *r,
                                                       CUSTOM_MENU_OPT_DISPATCHER *l)
    : text(widget_strdup(t)), cb(c), receiver(r), link(l) {
    live_dispatchers++;
}

CUSTOM_MENU_OPT_DISPATCHER::~CUSTOM_MENU_OPT_DISPATCHER() {
    delete[] text;
    live_dispatchers--;
}

int CUSTOM_MENU_OPT_DISPATCHER::get_live_cnt() {
    return live_dispatchers;
}

void CUSTOM_MENU_OPT_DISPATCHER::exec_custom_menu_opt() {
    // The callback gets the dispatcher's own buffer, which goes with the ring, so a callback that
    // keeps the text must copy it.
    call_task<char *>(receiver, cb, text);
}

CUSTOM_MENU_EXEC_FUNC::CUSTOM_MENU_EXEC_FUNC(CUSTOM_MENU_OPT_DISPATCHER *d, std::shared_ptr<CUSTOM_MENU_RING> r)
    : EXEC_FUNC(d->get_text(), task_func(&CUSTOM_MENU_OPT_DISPATCHER::exec_custom_menu_opt), d), dispatcher(d),
      ring(std::move(r)) {}

MENU_OPT *CUSTOM_MENU_EXEC_FUNC::build_executable_option(MENU *m) {
    // The copy shares the ring, so it still reaches its dispatcher after the table's leaf is
    // deleted.
    CUSTOM_MENU_EXEC_FUNC *c = new CUSTOM_MENU_EXEC_FUNC(*this);
    c->make_option_executable(m);
    return c;
}

MENU_CALL CUSTOM_MENU_EXEC_FUNC::capture(MOUSE *current) {
    MENU_CALL c = EXEC_FUNC::capture(current);
    c.keep = ring;
    return c;
}
