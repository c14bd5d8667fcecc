// Helpers of the record tests: one record written alone (export text, or
// a whole document in either form) and one record read back through a
// wrapper "line" record whose loader takes the record's value.
#ifndef VELM_TESTS_OBJECTS_RECORD_UTIL_H
#define VELM_TESTS_OBJECTS_RECORD_UTIL_H

#include <cstring>
#include <functional>
#include <string>

#include "doc_util.h"
#include "objects/keywords.h"
#include "objects/object_list.h"
#include "objects/property.h"
#include "objects/read_object_list.h"
#include "objects/write_object_list.h"
#include "support/tempdir.h"

namespace record_util {

inline void *&captured() {
    static void *v = nullptr;
    return v;
}
inline std::string &captured_type() {
    static std::string t;
    return t;
}

// The wrapper's loader: takes the one parameter it holds, whatever it is.
inline void *capture_loader(READ_OBJECT_LIST *r) {
    if (r->get_param_cnt() != 1) {
        r->set_param_error();
        return nullptr;
    }
    const char *t = r->get_param_type();
    captured_type() = t ? t : "";
    void *v = r->pop_param(t);
    // A shape's property is read as a shared one; the caller owns what it
    // gets, so it takes a property of its own.
    const std::string &k = captured_type();
    const std::string tail = "_property";
    if (v && k.size() > tail.size() && k.compare(k.size() - tail.size(), tail.size(), tail) == 0)
        v = PROPERTY::own(static_cast<PROPERTY *>(v));
    // A line end is read as the shared end, kept for the whole run: the
    // caller gets a copy.
    if (v && k == "line_end") v = static_cast<LINE_END_OBJECT *>(v)->clone_object();
    captured() = v;
    return nullptr;
}

// The body of an export document holding what fn writes (header cut off).
inline std::string export_text(const std::function<void(WRITE_OBJECT_LIST *)> &fn) {
    TempDir dir;
    std::string p = dir.file("r.vlm");
    {
        WRITE_OBJECT_LIST w(p.c_str(), DATA_FILE_EXPORT, nullptr);
        fn(&w);
        if (w.finish()) return "<write failed>";
    }
    std::string s = slurp(p);
    const std::string head = "!VELM 2.4 export\n";
    return s.compare(0, head.size(), head) == 0 ? s.substr(head.size()) : s;
}

// Reads a document and returns the value of the record inside the wrapper
// (null when the read failed; *ok tells which).  The caller owns it.
inline void *read_document(const std::string &doc, bool *ok = nullptr, std::string *log = nullptr) {
    install_record_loader("line", nullptr, capture_loader);
    captured() = nullptr;
    captured_type().clear();
    LogCapture cap;
    OBJECT_LIST *l = READ_OBJECT_LIST::read_object_list(reinterpret_cast<const unsigned char *>(doc.data()),
                                                        doc.size(), "t", nullptr);
    if (ok) *ok = l != nullptr;
    if (log) *log = cap.text();
    delete l;
    delete READ_OBJECT_LIST::get_comment();
    void *v = captured();
    captured() = nullptr;
    if (!l && v) {
        discard_record_value(find_keyword(captured_type().c_str()), v);
        v = nullptr;
    }
    return v;
}

inline void *read_record(const std::string &record, bool *ok = nullptr, std::string *log = nullptr) {
    return read_document("!VELM 2.4 export\n[line " + record + "\n]\n", ok, log);
}

// Writes what fn writes inside the wrapper in the given form and reads it
// back.
inline void *round_trip(DATA_FILE_TYPE form, const std::function<void(WRITE_OBJECT_LIST *)> &fn) {
    TempDir dir;
    std::string p = dir.file("r.vlm");
    {
        WRITE_OBJECT_LIST w(p.c_str(), form, nullptr);
        w.write_func_start("line");
        fn(&w);
        w.write_func_end(0);
        if (w.finish()) return nullptr;
    }
    return read_document(slurp(p));
}

}  // namespace record_util

#endif
