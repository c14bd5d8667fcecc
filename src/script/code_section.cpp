// Code sections and the shared section-table body: its array, look-ups,
// runs, and the combined text that joins all sections and splits them again.
#include "script/code_section.h"

#include <cstring>
#include <new>
#include <string>

#include "script/library.h"
#include "script/qel_ini.h"
#include "settings/err_log.h"

namespace {

// Keeps ordered arrays of named text sections, each with optional compiled code, and converts
// between such an array and one combined text. Look-ups by name go through a linear search whose
// index feeds the indexed getters. There -1 means no section, so a failed search comes out as
// none, while another index outside the array is fatal. The table owns its sections and deletes
// them when it is reset. A run works on a copy of the section's text and does not use the compiled
// code stored with it.
char *copy_or_none(const char *s) { return s ? QEL::strdup(s) : nullptr; }

// Two null texts are equal, but null and "" differ, so compare() tells a section without text from
// one whose text is empty.
bool same_text(const char *a, const char *b) {
    if (!a || !b)
        return a == b;
    return std::strcmp(a, b) == 0;
}

// A line that starts a section: "section" and a blank or a tab.
bool is_section_line(const char *p) { return std::strncmp(p, "section", 7) == 0 && (p[7] == ' ' || p[7] == '\t'); }

}   // namespace

// ---------------------------------------------------------------- CODE_SECTION

CODE_SECTION::CODE_SECTION(char const *n, char const *c) : name(copy_or_none(n)), code(copy_or_none(c)) {}

// The copy gets buffers of its own because each destructor frees name and code. Its hold count
// starts at 0 and its retired list empty.
CODE_SECTION::CODE_SECTION(const CODE_SECTION &o) : name(copy_or_none(o.name)), code(copy_or_none(o.code)) {}

// The hold count is not consulted here, so a section has to outlive the runs that hold its
// compiled code.
CODE_SECTION::~CODE_SECTION() {
    delete[] name;
    delete[] code;
    delete compiled_code;
    for (int i = 0; i < retired_cnt; i++)
        delete retired[i];
    delete[] retired;
}

// With two holds, the first release only lowers the count to 1; the second frees the retired
// statements. The current compiled code stays in place.
void CODE_SECTION::release_compiled_code() {
    if (--holds > 0)
        return;
    // A release without a matching hold takes the count to -1. Setting it to 0 lets the next hold
    // count from 1 again.
    holds = 0;
    for (int i = 0; i < retired_cnt; i++)
        delete retired[i];
    delete[] retired;
    retired = nullptr;
    retired_cnt = 0;
}

// The copy is made before the old text is freed, so text may be the section's own get_code().
void CODE_SECTION::set_code(char const *text) {
    char *c = copy_or_none(text);
    delete[] code;
    code = c;
}

void CODE_SECTION::set_compiled_code(QEL::STATEMENT *s) {
    // Without this test, setting the same statement again would delete it and then store the dead
    // pointer.
    if (s == compiled_code)
        return;
    // The held statement moves to an array one slot longer. Two replacements under one hold leave
    // retired_cnt at 2, and the last release frees both. A null s, as from
    // invalidate_compiled_code(), retires the old statement in the same way.
    if (holds > 0 && compiled_code) {
        QEL::STATEMENT **r = new QEL::STATEMENT *[retired_cnt + 1];
        for (int i = 0; i < retired_cnt; i++)
            r[i] = retired[i];
        r[retired_cnt++] = compiled_code;
        delete[] retired;
        retired = r;
    } else {
        delete compiled_code;
    }
    compiled_code = s;
}

// ---------------------------------------------------------------- the body

X_CODE_SECTION_TABLE::X_CODE_SECTION_TABLE(char *combined_text) { extract_all_sections(combined_text); }

X_CODE_SECTION_TABLE::X_CODE_SECTION_TABLE(const X_CODE_SECTION_TABLE &o) {
    // Reserving all slots first lets the appends below fill one allocation instead of growing the
    // array in steps.
    if (o.count > 0)
        extend(o.count);
    for (int i = 0; i < o.count; i++)
        append(new CODE_SECTION(*o.sections[i]));
}

// Returns 1 when no other body on the list has this id. The body skips itself, so it may already
// be on the list.
int X_CODE_SECTION_TABLE::check_uniq(X_CODE_SECTION_TABLE *head) const {
    for (X_CODE_SECTION_TABLE *b = head; b; b = b->next)
        if (b != this && b->id == id)
            return 0;
    return 1;
}

// A body can sit on one list at a time, since the links are stored in the body itself.
void X_CODE_SECTION_TABLE::prepend_to_list(X_CODE_SECTION_TABLE **head) {
    if (next || prev || list)
        X_FATAL("cannot cope with linked item\n");
    next = *head;
    if (next)
        next->prev = this;
    *head = this;
    // This is the address of the head pointer, not the first body, so it stays right when other
    // bodies are put in front.
    list = head;
}

// A body without prev is either the head or on no list; the comparison with *head keeps an
// unlisted body from overwriting the head. Clearing the links and list lets prepend_to_list()
// accept it again.
void X_CODE_SECTION_TABLE::isolate_from_list(X_CODE_SECTION_TABLE **head) {
    if (prev)
        prev->next = next;
    else if (head && *head == this)
        *head = next;
    if (next)
        next->prev = prev;
    next = prev = nullptr;
    list = nullptr;
}

// Leaves the id, link count and list place alone, so the emptied table can be filled again under
// the same handles.
void X_CODE_SECTION_TABLE::reset() {
    for (int i = 0; i < count; i++)
        delete sections[i];
    delete[] sections;
    sections = nullptr;
    count = capacity = 0;
}

// Adds n slots to the capacity; n is not the new total.
void X_CODE_SECTION_TABLE::extend(int n) {
    if (n <= 0)
        return;
    // Subtracting on the right keeps the test itself from overflowing.
    if (capacity > 0x3fffffff - n)
        X_FATAL("could not allocate %d bytes for symbol table\n", -1);
    int cap = capacity + n;
    CODE_SECTION **a = new (std::nothrow) CODE_SECTION *[cap];
    // The nothrow form returns null on failure, which brings the failure here instead of throwing.
    if (!a)
        X_FATAL("could not allocate %d bytes for symbol table\n", (int)(cap * sizeof(CODE_SECTION *)));
    for (int i = 0; i < count; i++)
        a[i] = sections[i];
    delete[] sections;
    sections = a;
    capacity = cap;
}

CODE_SECTION *X_CODE_SECTION_TABLE::get_section(int i) const {
    if (i < 0 || i >= count)
        X_FATAL("invalid indx = %d\n", i);
    return sections[i];
}

CODE_SECTION *X_CODE_SECTION_TABLE::checked(int i) const {
    if (i < 0 || i >= count)
        X_FATAL("invalid code section id = %d\n", i);
    return sections[i];
}

// Takes ownership of s and returns its index. Names are not checked for duplicates.
int X_CODE_SECTION_TABLE::append(CODE_SECTION *s) {
    // An empty table gets 32 slots at the first append, and the 33rd append raises that to 64.
    if (count >= capacity)
        extend(32);
    sections[count] = s;
    return count++;
}

int X_CODE_SECTION_TABLE::append(char const *n, char const *c) { return append(new CODE_SECTION(n, c)); }

// Among sections of the same name the first wins; later ones can be reached only by index. A
// section without a name never matches.
int X_CODE_SECTION_TABLE::find(char const *n) const {
    if (!n)
        return -1;
    for (int i = 0; i < count; i++)
        if (sections[i]->get_name() && std::strcmp(sections[i]->get_name(), n) == 0)
            return i;
    return -1;
}

char *X_CODE_SECTION_TABLE::get_name(int i) const {
    return i == -1 ? nullptr : checked(i)->get_name();
}

char *X_CODE_SECTION_TABLE::get_code(int i) const {
    return i == -1 ? nullptr : checked(i)->get_code();
}

QEL::STATEMENT *X_CODE_SECTION_TABLE::get_compiled_code(int i) const {
    return i == -1 ? nullptr : checked(i)->get_compiled_code();
}

char *X_CODE_SECTION_TABLE::get_code(char const *n) const { return get_code(find(n)); }

QEL::STATEMENT *X_CODE_SECTION_TABLE::get_compiled_code(char const *n) const { return get_compiled_code(find(n)); }

// Only the text of an existing section changes. Its compiled code stays until it is invalidated or
// replaced.
int X_CODE_SECTION_TABLE::set_code(char const *n, char const *c) {
    int i = find(n);
    if (i < 0)
        return append(n, c);
    sections[i]->set_code(c);
    return i;
}

// Unlike the getters, this treats -1 as fatal too.
void X_CODE_SECTION_TABLE::set_compiled_code(int i, QEL::STATEMENT *s) {
    checked(i)->set_compiled_code(s);
}

// An unknown name gets a new section with empty text to carry the statement.
void X_CODE_SECTION_TABLE::set_compiled_code(char const *n, QEL::STATEMENT *s) {
    int i = find(n);
    if (i < 0)
        i = append(n, "");
    set_compiled_code(i, s);
}

void X_CODE_SECTION_TABLE::invalidate_compiled_code() {
    for (int i = 0; i < count; i++)
        sections[i]->invalidate_compiled_code();
}

int X_CODE_SECTION_TABLE::execute_section(char const *n) {
    int i = find(n);
    return i < 0 ? -1 : execute_section(i);
}

int X_CODE_SECTION_TABLE::execute_section(int i) {
    if (i == -1)
        return -1;
    // The text may be freed by what it runs (an edit of its own table):
    // it runs from a copy.
    std::string text = checked(i)->get_code() ? sections[i]->get_code() : "";
    std::string name = sections[i]->get_name() ? sections[i]->get_name() : "";
    // name and text are declared before the scope, so they are destroyed after it and its name
    // pointer stays valid throughout the run.
    QEL::DOCUMENT_TEXT_SCOPE document_text("section", name.c_str(), nullptr);
    return QEL::execute_section(text.c_str());
}

// ---------------------------------------------------------------- combined text

void X_CODE_SECTION_TABLE::extract_section(char const *piece, int len) {
    if (len < 0)
        X_FATAL("len=%d\n", len);
    // For "section draw\nline();\n" the name runs from 8 to 12 and gives "draw"; the newline at 12
    // is skipped and the text starts at 13. Anything after the name on the section line is
    // dropped, and a name is cut at 255 characters.
    if (len >= 7 && std::strncmp(piece, "section", 7) == 0) {
        int p = 7;
        while (p < len && (piece[p] == ' ' || piece[p] == '\t'))
            p++;
        int start = p;
        while (p < len && piece[p] != ' ' && piece[p] != '\t' && piece[p] != '\n')
            p++;
        int name_len = p - start < 255 ? p - start : 255;
        std::string name(piece + start, name_len);
        while (p < len && piece[p] != '\n')
            p++;
        if (p < len)
            p++;   // the newline of the section line
        std::string text(piece + p, len - p);
        append(name.c_str(), text.c_str());
        return;
    }
    // Text ahead of the first section line becomes a "data" section.
    std::string text(piece, len);
    append("data", text.c_str());
}

// Appends to whatever the table already holds. Null is read as empty text, which still yields one
// empty "data" section.
void X_CODE_SECTION_TABLE::extract_all_sections(char const *text) {
    if (!text)
        text = "";
    int start = 0;
    int len = (int)std::strlen(text);
    // Starts at 1 because the test looks back one character; a section line at 0 belongs to the
    // first piece anyway.
    for (int p = 1; p < len; p++) {
        if (text[p - 1] == '\n' && is_section_line(text + p)) {
            extract_section(text + start, p - start);
            start = p;
        }
    }
    // No later section line closes the last piece, so it is taken here.
    extract_section(text + start, len - start);
}

char *X_CODE_SECTION_TABLE::build_combined_section_str() const {
    std::string s;
    // Data goes first and without a section line, since splitting reads leading text as "data".
    // Several data sections therefore come back as one.
    for (int i = 0; i < count; i++)
        if (sections[i]->get_name() && std::strcmp(sections[i]->get_name(), "data") == 0 && sections[i]->get_code())
            s += sections[i]->get_code();
    for (int i = 0; i < count; i++) {
        const char *n = sections[i]->get_name();
        if (n && std::strcmp(n, "data") == 0)
            continue;
        s += "section ";
        if (n)
            s += n;
        s += '\n';
        if (sections[i]->get_code())
            s += sections[i]->get_code();
    }
    return QEL::strdup(s.c_str());
}

// Order counts: the same sections in another order are unequal. Ids and compiled code are not
// compared.
int X_CODE_SECTION_TABLE::compare(const X_CODE_SECTION_TABLE *o) const {
    if (!o || o->count != count)
        return 0;
    for (int i = 0; i < count; i++)
        if (!same_text(sections[i]->get_name(), o->sections[i]->get_name()) ||
            !same_text(sections[i]->get_code(), o->sections[i]->get_code()))
            return 0;
    return 1;
}
