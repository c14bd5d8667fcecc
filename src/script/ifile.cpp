// Script inputs: files and in-memory texts, and the input being read now.
#include <cstring>
#include <exception>

#include "script/qel.h"

namespace QEL {

IFILE default_ifile("");
IFILE *ifile = &default_ifile;
// The one character read past the last token; -1 means none is held.
int lookahead = -1;

IFILE::IFILE(FILE *f, const char *path) : name(QEL::strdup(path ? path : "")), fp(f), text(nullptr), pos(0), line(0) {}

IFILE::IFILE(const char *t) : name(QEL::strdup("<<string>>")), fp(nullptr), text(QEL::strdup(t ? t : "")), pos(0), line(0) {}

IFILE::IFILE(const char *t, int max_len)
    : name(QEL::strdup("<<string>>")), fp(nullptr), text(QEL::strndup(t ? t : "", max_len < 0 ? 0 : max_len)), pos(0),
      line(0) {}

IFILE::~IFILE() {
    delete[] text;
    delete[] name;
}

// Remembers the number of exceptions in flight, so the destructor can tell unwinding from a normal
// exit even when the scope was opened during another unwinding.
IFILE_SCOPE::IFILE_SCOPE(IFILE *input) : saved(ifile), uncaught(std::uncaught_exceptions()) { ifile = input; }

IFILE_SCOPE::~IFILE_SCOPE() {
    ifile = saved;
    // An abandoned input may leave a character behind, which the restored input must not see.
    if (std::uncaught_exceptions() > uncaught)
        lookahead = -1;
}

const char *ifile_name() { return ifile && ifile->name ? ifile->name : "<<string>>"; }
int ifile_line() { return ifile ? ifile->line : 0; }

}   // namespace QEL
