// CUSTOM_MENU: a list of option texts that scripts add at run time, turned
// into the leaves of a "Custom" submenu each time it is opened, and the
// dispatchers that hand a chosen option's text to its callback.
#ifndef VELM_TOOLKIT_CUSTOM_MENU_H
#define VELM_TOOLKIT_CUSTOM_MENU_H

#include <memory>

#include "toolkit/menu.h"
#include "toolkit/task.h"

class READ_OBJECT_LIST;
class WRITE_OBJECT_LIST;
class CUSTOM_MENU_RING;

class CUSTOM_MENU {
  public:
    static const int MAX_OPTIONS = 30;
    // The longest option text: the menu is as wide as its longest text, and
    // a menu keeps the screen under it in a block of at most 65535 pixels.
    static const int MAX_OPTION_TEXT = 255;

    CUSTOM_MENU();
    CUSTOM_MENU(const CUSTOM_MENU &from);
    // A copy of the other's options in place of these (a document's menu
    // taking over the shared one).
    CUSTOM_MENU &operator=(const CUSTOM_MENU &from);
    ~CUSTOM_MENU();

    // Appends a copy of the text unless an equal one is held; the 31st
    // distinct text and a text longer than MAX_OPTION_TEXT are dropped with a
    // warning.
    void add_option(const char *text);
    int get_len() const { return count; }
    const char *get_option(int i) const { return i >= 0 && i < count ? options[i] : nullptr; }

    // The leaves of one build, in a table of 30 shared by every call (the
    // entries past the count are null).  Each leaf, chosen, calls cb on
    // receiver with its text.  The dispatchers of one build live as long
    // as any of its leaves, the table's or the copies an open menu made of
    // them, so a pinned menu can be chosen from again; the texts are the
    // dispatchers' own, so the list may go right after the build.
    MENU_OPT **build_custom_menu(TASK_FUNC<char *> cb, TASK *receiver);

    // The "custom_menu" record, defined with the document format
    // (objects/custom_menu_record.cpp).
    void save(WRITE_OBJECT_LIST *w);
    static void *load(READ_OBJECT_LIST *r);

  private:
    int count;
    char **options;
};

// The target of one leaf of a built custom menu.  The dispatchers of one
// build form a ring through their links.
class CUSTOM_MENU_OPT_DISPATCHER : public TASK {
  public:
    CUSTOM_MENU_OPT_DISPATCHER(const char *text, TASK_FUNC<char *> cb, TASK *receiver,
                               CUSTOM_MENU_OPT_DISPATCHER *link);
    ~CUSTOM_MENU_OPT_DISPATCHER();
    CUSTOM_MENU_OPT_DISPATCHER(const CUSTOM_MENU_OPT_DISPATCHER &) = delete;
    CUSTOM_MENU_OPT_DISPATCHER &operator=(const CUSTOM_MENU_OPT_DISPATCHER &) = delete;

    void set_lnk(CUSTOM_MENU_OPT_DISPATCHER *l) { link = l; }
    CUSTOM_MENU_OPT_DISPATCHER *get_lnk() const { return link; }
    const char *get_text() const { return text; }
    // Calls the callback with the text.
    void exec_custom_menu_opt();

    // The number of dispatchers alive in the process.
    static int get_live_cnt();

  private:
    char *text;
    TASK_FUNC<char *> cb;
    TASK *receiver;
    CUSTOM_MENU_OPT_DISPATCHER *link;
};

// A leaf of a built custom menu: an EXEC_FUNC that shares the ownership of
// its build's dispatchers with the other leaves and their copies.
class CUSTOM_MENU_EXEC_FUNC : public EXEC_FUNC {
  public:
    CUSTOM_MENU_EXEC_FUNC(CUSTOM_MENU_OPT_DISPATCHER *d, std::shared_ptr<CUSTOM_MENU_RING> ring);
    CUSTOM_MENU_EXEC_FUNC(const CUSTOM_MENU_EXEC_FUNC &from) = default;
    MENU_OPT *build_executable_option(MENU *m) override;
    void *get_derived_object() override { return this; }
    CUSTOM_MENU_OPT_DISPATCHER *get_dispatcher() const { return dispatcher; }

  protected:
    // The call holds the ring too: an unpinned menu that owns its
    // description deletes it, and every leaf, before the callee runs.
    MENU_CALL capture(MOUSE *current) override;

  private:
    CUSTOM_MENU_OPT_DISPATCHER *dispatcher;
    std::shared_ptr<CUSTOM_MENU_RING> ring;
};

#endif
