// The token table.
#include "objects/token.h"

#include <cstring>

#include "settings/err_log.h"

// Interns a text and type pair as an index into one growing array. Constructing a token searches
// through get_id and appends on a miss, so a pair already there yields its old index; get_token
// searches without appending. get_str and get_type follow the index back to the entry.
static char *copy_text(const char *s) {
    size_t n = strlen(s);
    char *c = new char[n + 1];
    memcpy(c, s, n + 1);
    return c;
}

TOKEN::TOKEN_LIST::TOKEN_LIST() {
    // The order fixes indices 0, 1 and 2, which invalid_tok, undefined_tok and null_tok hard-code.
    append("<<INVALID TOKEN>>", 1);
    append("<<UNDEFINED TOKEN>>", 1);
    append("<<NULL>>", 1);
}

TOKEN::TOKEN_LIST::~TOKEN_LIST() {
    for (int i = 0; i < len; i++) {
        delete[] descs[i]->text;
        delete descs[i];
    }
    delete[] descs;
}

TOKEN::TOKEN_DESC *TOKEN::TOKEN_LIST::get_token_desc(int indx) {
    if (indx < 0 || indx >= len)
        X_FATAL("TOKEN_DESC * TOKEN::TOKEN_LIST::get_token_desc(int indx) : invalid indx = %d\n", indx);
    return descs[indx];
}

// The type is part of the key: one text under two types has two indices.
int TOKEN::TOKEN_LIST::get_id(const char *text, TOKEN_TYPE type) const {
    if (!text) return -1;
    for (int i = 0; i < len; i++)
        if (descs[i]->type == type && strcmp(descs[i]->text, text) == 0) return i;
    return -1;
}

void TOKEN::TOKEN_LIST::extend(int n) {
    TOKEN_DESC **d = new TOKEN_DESC *[capacity + n];
    // Only the pointers move, so a TOKEN_DESC pointer handed out earlier survives growth.
    for (int i = 0; i < len; i++) d[i] = descs[i];
    delete[] descs;
    descs = d;
    capacity += n;
}

// Adds without looking for a duplicate; the TOKEN constructor calls get_id first.
int TOKEN::TOKEN_LIST::append(const char *text, TOKEN_TYPE type) {
    if (len >= capacity) extend(16);
    descs[len] = new TOKEN_DESC{copy_text(text ? text : ""), type};
    return len++;
}

void TOKEN::TOKEN_LIST::reset() {
    for (int i = 3; i < len; i++) {
        delete[] descs[i]->text;
        delete descs[i];
    }
    // Capacity stays, and the next append gets index 3 again.
    if (len > 3) len = 3;
}

TOKEN::TOKEN_LIST &TOKEN::token_list() {
    static TOKEN_LIST list;
    return list;
}

TOKEN::TOKEN() : indx(invalid_tok.indx) {}

TOKEN::TOKEN(const char *text, TOKEN_TYPE type) {
    TOKEN_LIST &l = token_list();
    int i = l.get_id(text, type);
    indx = i >= 0 ? i : l.append(text, type);
}

const char *TOKEN::get_str() const { return token_list().get_token_desc(indx)->text; }
TOKEN_TYPE TOKEN::get_type() const { return token_list().get_token_desc(indx)->type; }

TOKEN TOKEN::get_token(const char *text, TOKEN_TYPE type) {
    int i = token_list().get_id(text, type);
    return i >= 0 ? TOKEN(i, 0) : undefined_tok;
}
