// The "custom_menu" record of a document: the options of its custom menu,
// read and written with the document format.
#include "objects/custom_menu_record.h"

#include "objects/keywords.h"
#include "objects/read_object_list.h"
#include "objects/write_object_list.h"
#include "toolkit/custom_menu.h"

void CUSTOM_MENU::save(WRITE_OBJECT_LIST *w) {
    w->write_func_start("custom_menu");
    for (int i = 0; i < count; i++) {
        w->write_nl();
        w->write(options[i]);
    }
    w->write_func_end(0);
}

void *CUSTOM_MENU::load(READ_OBJECT_LIST *r) {
    CUSTOM_MENU *m = new CUSTOM_MENU();
    int n = r->get_param_cnt();
    for (int i = 0; i < n; i++) {
        // A parameter that is no string fails the read (the reader says
        // so); what was added before it stays.
        const char *s = r->get_param_str(i);
        if (!s)
            return m;
        m->add_option(s);
    }
    for (int i = 0; i < n; i++)
        r->pop_param_str();
    return m;
}

static void discard_custom_menu(void *value) {
    delete static_cast<CUSTOM_MENU *>(value);
}

void install_custom_menu_record_loader() {
    install_record_loader("custom_menu", nullptr, CUSTOM_MENU::load, discard_custom_menu);
}
