// Script libraries: shared libraries loaded by the "library" statement,
// whose exported functions scripts call by name.
//
// A library function has the signature of the program's C built-ins
// (QEL::EXTERN_FUNC): it takes the argument count and the argument tokens in
// source order and returns a token (QEL::tok_void for none, QEL::tok_error
// to fail the call).  It is exported under its plain script name, so C++
// libraries declare it extern "C".
#ifndef VELM_SCRIPT_LIBRARY_H
#define VELM_SCRIPT_LIBRARY_H

#include <string>

#include "script/document_text.h"
#include "script/qel.h"

namespace QEL {

// Text that came with a document (script/document_text.h) may only load
// libraries from the document library directories, the ":"-separated list
// of the setting "qel.document_library_path" (relative to the launch
// directory; "qel_lib" there when the setting is absent).

class LIBRARY {
  public:
    LIBRARY *next;   // the next library in load order
    char *name;      // own copy of the name given to "library"
    void *handle;    // the dynamic loader's handle; none after a failed reopen
    int document;    // loaded for document text: kept to the document library directories

    // Opens the library (lazy binding, global symbols) and appends it to the
    // list.  A library the loader cannot open reports the loader's message
    // and fails the running script text (QEL_FAIL); nothing is appended.
    // In document text the name must resolve (after following every link)
    // to a file lying directly in a document library directory, which is
    // opened by that resolved path; else "library '%s' is not in a document
    // library directory" fails the text.  A name without "/" is looked for
    // in those directories in order, one with "/" is a path.
    explicit LIBRARY(const char *name);
    LIBRARY(const LIBRARY &) = delete;
    LIBRARY &operator=(const LIBRARY &) = delete;

    static LIBRARY *root;

    // 1 when a library of exactly that name is loaded.
    static int find(const char *name);
    // The function of that name from the first library, in load order, that
    // defines it in its own object (not in a library it depends on, so
    // that no library lends scripts the C library's functions); none when
    // no library does.
    static EXTERN_FUNC find_func(const char *name);
    // Reopens every library ("Reload DLLs") and raises global_dll_edition so
    // that function addresses are looked up again; a document's library is
    // found again by the rules it was loaded by.  A library that cannot be
    // reopened is reported and left without a handle (its functions are not
    // found until a later reload succeeds); returns 1 when all reopened.
    static int refresh();
    // Number of libraries loaded.
    static int count();
    // The real path of the document library a name means; empty when it
    // is not in a document library directory.
    static std::string resolve_document_library(const char *name);
};

// The mode libraries are opened with: lazy binding plus global symbols.
constexpr int LIBRARY_OPEN_MODE = 257;

}   // namespace QEL

#endif
