// Code sections and section tables: named pieces of script text, the shared
// table body that orders them, and the two handle kinds that refer to it.
//
// A body is shared by link count.  CODE_SECTION_TABLE bodies carry an id and
// sit on CODE_SECTION_TABLE::root, which every native document writes into
// its header; PROC_TABLE bodies hold the procedures of the drawing windows
// and sit on PROC_TABLE::root.  A body is on the list of the handle kind that
// first took it exactly while its link count is above 0; it remembers that
// list, so whichever handle lets go last takes it off the right one.
#ifndef VELM_SCRIPT_CODE_SECTION_H
#define VELM_SCRIPT_CODE_SECTION_H

#include "script/qel.h"

class READ_OBJECT_LIST;
class WRITE_OBJECT_LIST;

class CODE_SECTION {
  public:
    CODE_SECTION(char const *name, char const *code);
    CODE_SECTION(const CODE_SECTION &o);   // name and text; no compiled code
    CODE_SECTION &operator=(const CODE_SECTION &) = delete;
    ~CODE_SECTION();

    char *get_name() const { return name; }
    char *get_code() const { return code; }
    QEL::STATEMENT *get_compiled_code() const { return compiled_code; }
    void set_code(char const *text);
    void set_compiled_code(QEL::STATEMENT *s);
    void invalidate_compiled_code() { set_compiled_code(nullptr); }
    // While a run holds the compiled code, replacing or discarding it keeps
    // the old statement alive until the last hold is released.
    void hold_compiled_code() { ++holds; }
    void release_compiled_code();

    // The "code_section" record.
    static void *load(READ_OBJECT_LIST *r);
    void save(WRITE_OBJECT_LIST *w);

  private:
    char *name = nullptr;
    char *code = nullptr;
    QEL::STATEMENT *compiled_code = nullptr;
    int holds = 0;
    QEL::STATEMENT **retired = nullptr;   // statements replaced while held
    int retired_cnt = 0;
};

class X_CODE_SECTION_TABLE {
  public:
    X_CODE_SECTION_TABLE() = default;
    explicit X_CODE_SECTION_TABLE(char *combined_text);
    X_CODE_SECTION_TABLE(const X_CODE_SECTION_TABLE &o);   // copies of the sections, no id, on no list
    X_CODE_SECTION_TABLE &operator=(const X_CODE_SECTION_TABLE &) = delete;
    ~X_CODE_SECTION_TABLE() { reset(); }

    void set_id(long i) { id = (int)i; }
    int get_id() const { return id; }
    X_CODE_SECTION_TABLE *get_next() const { return next; }
    int inc_lnk_cnt() { return ++lnk_cnt; }
    int dec_lnk_cnt() { return --lnk_cnt; }
    int get_lnk_cnt() const { return lnk_cnt; }
    // The head of the list the body sits on; none while on no list.
    X_CODE_SECTION_TABLE **get_list() const { return list; }

    int check_uniq(X_CODE_SECTION_TABLE *head) const;
    void prepend_to_list(X_CODE_SECTION_TABLE **head);
    void isolate_from_list(X_CODE_SECTION_TABLE **head);

    void reset();
    void extend(int n);
    int get_len() const { return count; }
    CODE_SECTION *get_section(int i) const;
    int append(CODE_SECTION *s);
    int append(char const *name, char const *code);
    int find(char const *name) const;
    char *get_name(int i) const;
    char *get_code(int i) const;
    QEL::STATEMENT *get_compiled_code(int i) const;
    char *get_code(char const *name) const;
    QEL::STATEMENT *get_compiled_code(char const *name) const;
    int set_code(char const *name, char const *code);
    void set_compiled_code(int i, QEL::STATEMENT *s);
    void set_compiled_code(char const *name, QEL::STATEMENT *s);
    void invalidate_compiled_code();
    // Runs a section's text (compiled, run and discarded); -1 for an
    // unknown name or index -1, else the run's result.
    int execute_section(char const *name);
    int execute_section(int i);

    // The combined text: every section in one text, split again at its
    // "section <name>" lines.
    void extract_section(char const *piece, int len);
    void extract_all_sections(char const *text);
    char *build_combined_section_str() const;   // new[]; the caller owns it

    int compare(const X_CODE_SECTION_TABLE *o) const;

    // "define_code_section_table": a body with link count 0 on no list,
    // none after a parameter error.
    static X_CODE_SECTION_TABLE *load_actual(READ_OBJECT_LIST *r);
    void save_actual(WRITE_OBJECT_LIST *w);
    // "code_section_table": a reference by id.
    void save(WRITE_OBJECT_LIST *w);

  private:
    int id = 0;
    int lnk_cnt = 0;
    X_CODE_SECTION_TABLE *next = nullptr;
    X_CODE_SECTION_TABLE *prev = nullptr;
    int count = 0;
    int capacity = 0;
    CODE_SECTION **sections = nullptr;
    X_CODE_SECTION_TABLE **list = nullptr;
    CODE_SECTION *checked(int i) const;
};

class CODE_SECTION_TABLE {
  public:
    CODE_SECTION_TABLE();
    CODE_SECTION_TABLE(const CODE_SECTION_TABLE &o);
    CODE_SECTION_TABLE(const X_CODE_SECTION_TABLE &body);   // attach
    explicit CODE_SECTION_TABLE(char *combined_text);
    ~CODE_SECTION_TABLE();
    CODE_SECTION_TABLE &operator=(const CODE_SECTION_TABLE &o);

    X_CODE_SECTION_TABLE *ref() const { return body; }

    static X_CODE_SECTION_TABLE *root;
    static int uniq_id;

    void save(WRITE_OBJECT_LIST *w);
    static void save_global(WRITE_OBJECT_LIST *w);
    // "code_section_table": a new heap handle on the table the document
    // defined under that id; none in an export document.
    static void *load(READ_OBJECT_LIST *r);
    // "code_section_table_list": registers the tables of the header.
    static void *load_global(READ_OBJECT_LIST *r);
    // "define_code_section_table" read into a new attached handle.
    static CODE_SECTION_TABLE *load_actual(READ_OBJECT_LIST *r);
    static X_CODE_SECTION_TABLE *find_common(X_CODE_SECTION_TABLE *body);

    // The next id no body on the list has.
    static int next_id();

  private:
    X_CODE_SECTION_TABLE *body;
};

class PROC_TABLE {
  public:
    PROC_TABLE();
    PROC_TABLE(const PROC_TABLE &o);
    PROC_TABLE(const X_CODE_SECTION_TABLE &body);
    explicit PROC_TABLE(char *combined_text);
    ~PROC_TABLE();
    PROC_TABLE &operator=(const PROC_TABLE &o);

    X_CODE_SECTION_TABLE *ref() const { return body; }

    static X_CODE_SECTION_TABLE *root;

    // "proc_table": a new heap handle; its procedures are defined once the
    // document has been read without error.
    static void *load(READ_OBJECT_LIST *r);
    void save(WRITE_OBJECT_LIST *w);
    // Declares every procedure of the body, then defines each, so that
    // they may call each other whatever their order; document names the
    // file they came from (none: not known).
    static void define_procs(X_CODE_SECTION_TABLE *body, const char *document = nullptr);

  private:
    X_CODE_SECTION_TABLE *body;
};

// The document header's writer of the global tables.
void save_global_code_sections(WRITE_OBJECT_LIST *w);
// Installs the loaders of the five records and the header writer.
void install_code_section_record_loaders();
// Releases the tables that reads registered for the run (between fuzz
// inputs, so that memory stays bounded).
void release_loaded_code_section_tables();

#endif
