// Document text: the sections, procedures and handlers that came with a
// document, and whatever they compile or run (exec, include).
//
// Whoever compiles or runs such text holds a DOCUMENT_TEXT_SCOPE for the
// time it does; they nest, and the outermost one names what runs.  While
// one is held:
// * the text loads libraries only from the document library directories
//   (script/library.h);
// * the text runs with a time budget, the setting "qel.document_time_limit"
//   in seconds (5 when the setting is absent, 0 for none), counted from the
//   outermost scope;
// * Ctrl-C pressed in the program's window breaks it.
// Past the budget, or broken, the running text ends (SCRIPT_ABORT) with one
// report naming the document and the section or procedure, and every text
// of the document that the same turn of the event pump would still start
// ends as well once it runs a step.  Text of the start-up script and of
// qel.ini holds no scope and runs without a limit.
//
// The evaluation machine calls document_text_step() for every turn of a
// loop, every procedure call and every text run from outside (a section, a
// handler); only one call in
// DOCUMENT_TEXT_CHECK_STEPS looks at the clock, and one look in
// DOCUMENT_TEXT_POLL_MS at the X connection.
#ifndef VELM_SCRIPT_DOCUMENT_TEXT_H
#define VELM_SCRIPT_DOCUMENT_TEXT_H

namespace QEL {

extern int document_text_depth;

class DOCUMENT_TEXT_SCOPE {
  public:
    DOCUMENT_TEXT_SCOPE() : held_(true) { enter(nullptr, nullptr, nullptr); }
    // Held only when `held` (a procedure whose body is document text).
    explicit DOCUMENT_TEXT_SCOPE(bool held) : held_(held) {
        if (held_)
            enter(nullptr, nullptr, nullptr);
    }
    // kind: "section", "procedure" ...; document: the file, or none.
    DOCUMENT_TEXT_SCOPE(const char *kind, const char *name, const char *document, bool held = true) : held_(held) {
        if (held_)
            enter(kind, name, document);
    }
    // Takes hold of a scope made unheld, naming what runs; the names are
    // worked out only by whoever holds one.
    void hold(const char *kind, const char *name, const char *document) {
        if (!held_) {
            held_ = true;
            enter(kind, name, document);
        }
    }
    ~DOCUMENT_TEXT_SCOPE() {
        if (held_)
            --document_text_depth;
    }
    DOCUMENT_TEXT_SCOPE(const DOCUMENT_TEXT_SCOPE &) = delete;
    DOCUMENT_TEXT_SCOPE &operator=(const DOCUMENT_TEXT_SCOPE &) = delete;

  private:
    static void enter(const char *kind, const char *name, const char *document) {
        if (document_text_depth++ == 0)
            begin_document_text(kind, name, document);
    }
    static void begin_document_text(const char *kind, const char *name, const char *document);
    bool held_;
};

inline bool in_document_text() { return document_text_depth > 0; }

// The name of the document whose text runs (empty when none is known).
const char *running_document_name();

constexpr int DOCUMENT_TEXT_CHECK_STEPS = 4096;
constexpr int DOCUMENT_TEXT_POLL_MS = 40;
extern int document_text_countdown;
void document_text_check();
inline void document_text_step() {
    if (--document_text_countdown <= 0)
        document_text_check();
}

// The budget in milliseconds (0: none), from the setting, read again after
// "reload setup".
long document_time_limit_ms();

// Ends the running document text as a break would (abort() in document
// text): one report of `what`, then SCRIPT_ABORT.
[[noreturn]] void end_document_text(const char *what);

// For tests: the clock (milliseconds, monotonic) and the break-key poll
// (1 when Ctrl-C was pressed since the last poll); null puts back the
// program's own.
void set_document_text_clock(long (*now_ms)());
void set_document_text_break_poll(int (*poll)());

}   // namespace QEL

#endif
