// Documents that carry section tables, for the section table tests: a
// stand-in for the window's record binds a name to a table reference, the
// way the window and the code objects refer to their tables.
//     [dwin_param 'name' [code_section_table <id> ]]
#ifndef VELM_TESTS_SCRIPT_SECTION_DOC_UTIL_H
#define VELM_TESTS_SCRIPT_SECTION_DOC_UTIL_H

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "objects/keywords.h"
#include "objects/object_list.h"
#include "objects/read_object_list.h"
#include "objects/write_object_list.h"
#include "script/code_section.h"

// What the last read bound, in file order; a null handle for a reference
// that meant no table.
inline std::vector<std::pair<std::string, CODE_SECTION_TABLE *>> &bound_tables() {
    static std::vector<std::pair<std::string, CODE_SECTION_TABLE *>> b;
    return b;
}

inline std::vector<std::pair<std::string, PROC_TABLE *>> &bound_procs();

inline void forget_bound_tables() {
    for (auto &p : bound_tables())
        delete p.second;
    bound_tables().clear();
    for (auto &p : bound_procs())
        delete p.second;
    bound_procs().clear();
}

// Procedure tables bound the same way: [dwin_param 'name' [proc_table ...]].
inline std::vector<std::pair<std::string, PROC_TABLE *>> &bound_procs() {
    static std::vector<std::pair<std::string, PROC_TABLE *>> b;
    return b;
}

inline void *load_test_binding(READ_OBJECT_LIST *r) {
    const char *type = r->get_param_type();
    if (type && std::string(type) == "proc_table") {
        PROC_TABLE *p = static_cast<PROC_TABLE *>(r->pop_param("proc_table"));
        const char *name = r->pop_param_str();
        if (r->param_error()) {
            delete p;
            return nullptr;
        }
        bound_procs().emplace_back(name, p);
        return nullptr;
    }
    CODE_SECTION_TABLE *t = static_cast<CODE_SECTION_TABLE *>(r->pop_param("code_section_table"));
    const char *name = r->pop_param_str();
    if (r->param_error()) {
        delete t;
        return nullptr;
    }
    bound_tables().emplace_back(name, t);
    return nullptr;
}

inline void install_section_test_loaders() {
    install_code_section_record_loaders();
    install_record_loader("dwin_param", nullptr, load_test_binding);
}

// Writes a document of the bindings (header, then one record each).
inline int save_bindings(const std::string &path, DATA_FILE_TYPE type,
                         const std::vector<std::pair<std::string, CODE_SECTION_TABLE *>> &b) {
    WRITE_OBJECT_LIST w(path.c_str(), type, nullptr);
    if (!w.file_error()) {
        write_header(&w);
        for (const auto &p : b) {
            w.write_func_start("dwin_param");
            w.write(p.first.c_str());
            p.second->save(&w);
            w.write_func_end(0);
        }
    }
    return w.finish();
}

// Reads a document; 1 when it read, the bindings in bound_tables().
inline int read_bindings(const std::string &path) {
    forget_bound_tables();
    OBJECT_LIST *l = READ_OBJECT_LIST::read_object_list(path.c_str(), nullptr);
    delete READ_OBJECT_LIST::get_comment();
    if (!l) {
        forget_bound_tables();
        return 0;
    }
    delete l;
    return 1;
}

inline std::string combined(const X_CODE_SECTION_TABLE *b) {
    if (!b)
        return "<none>";
    char *s = b->build_combined_section_str();
    std::string r = s;
    delete[] s;
    return r;
}

inline int listed_tables() {
    int n = 0;
    for (X_CODE_SECTION_TABLE *b = CODE_SECTION_TABLE::root; b; b = b->get_next())
        n++;
    return n;
}

#endif
