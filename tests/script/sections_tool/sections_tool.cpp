// One run of the program's section tables, for the tests that need fresh
// runs: commands are done in order, and what they find is printed.
//   new NAME TEXT         a new table (the first one of a run is the
//                         window's, which takes the first id) bound to NAME
//   edit NAME TEXT        replaces the sections of NAME's table
//   read FILE             reads a document; prints "NAME ID TEXT" per
//                         binding ("NAME none" for a reference to nothing),
//                         or "read failed"; bindings replace those of a name
//   save FILE native|export
//   proc NAME TEXT        adds a procedure to the run's procedure table,
//                         which saves write after the tables
//   count                 prints the number of listed tables
// Texts are printed with "\n" for each line break.
#include <cstdio>
#include <cstring>
#include <string>

#include "section_doc_util.h"
#include "settings/err_log.h"

namespace {

std::vector<std::pair<std::string, CODE_SECTION_TABLE *>> names;
PROC_TABLE *procs = nullptr;

int save(const std::string &path, DATA_FILE_TYPE type) {
    if (!procs)
        return save_bindings(path, type, names);
    WRITE_OBJECT_LIST w(path.c_str(), type, nullptr);
    if (!w.file_error()) {
        write_header(&w);
        for (const auto &p : names) {
            w.write_func_start("dwin_param");
            w.write(p.first.c_str());
            p.second->save(&w);
            w.write_func_end(0);
        }
        w.write_func_start("dwin_param");
        w.write("procs");
        procs->save(&w);
        w.write_func_end(0);
    }
    return w.finish();
}

void bind(const std::string &name, CODE_SECTION_TABLE *t) {
    for (auto &p : names)
        if (p.first == name) {
            delete p.second;
            p.second = t;
            return;
        }
    names.emplace_back(name, t);
}

std::string escaped(const std::string &s) {
    std::string r;
    for (char c : s)
        r += c == '\n' ? std::string("\\n") : std::string(1, c);
    return r;
}

}   // namespace

int main(int argc, char **argv) {
    err_log = stderr;
    install_section_test_loaders();
    for (int i = 1; i < argc; i++) {
        std::string cmd = argv[i];
        if (cmd == "new" && i + 2 < argc) {
            std::string text = argv[i + 2];
            CODE_SECTION_TABLE *t = new CODE_SECTION_TABLE(&text[0]);
            bind(argv[i + 1], t);
            std::printf("%s %d\n", argv[i + 1], t->ref()->get_id());
            i += 2;
        } else if (cmd == "edit" && i + 2 < argc) {
            for (auto &p : names)
                if (p.first == argv[i + 1] && p.second) {
                    p.second->ref()->reset();
                    p.second->ref()->extract_all_sections(argv[i + 2]);
                }
            i += 2;
        } else if (cmd == "read" && i + 1 < argc) {
            if (!read_bindings(argv[++i])) {
                std::printf("read failed\n");
                continue;
            }
            for (auto &p : bound_tables()) {
                if (p.second)
                    std::printf("%s %d %s\n", p.first.c_str(), p.second->ref()->get_id(),
                                escaped(combined(p.second->ref())).c_str());
                else
                    std::printf("%s none\n", p.first.c_str());
                if (p.second)
                    bind(p.first, p.second);
            }
            for (auto &p : bound_tables())
                p.second = nullptr;
            bound_tables().clear();
        } else if (cmd == "save" && i + 2 < argc) {
            DATA_FILE_TYPE type = std::strcmp(argv[i + 2], "native") == 0 ? DATA_FILE_NATIVE : DATA_FILE_EXPORT;
            if (save(argv[i + 1], type))
                std::printf("save failed\n");
            i += 2;
        } else if (cmd == "proc" && i + 2 < argc) {
            if (!procs)
                procs = new PROC_TABLE();
            procs->ref()->append(argv[i + 1], argv[i + 2]);
            i += 2;
        } else if (cmd == "count") {
            std::printf("count %d\n", listed_tables());
        } else {
            std::fprintf(stderr, "bad command '%s'\n", argv[i]);
            return 2;
        }
    }
    std::fflush(stdout);
    for (auto &p : names)
        delete p.second;
    delete procs;
    return 0;
}
