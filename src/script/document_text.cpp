// Document text: its time budget and its break key.
#include "script/document_text.h"

#include <ctime>
#include <string>

#include "script/qel.h"
#include "settings/db.h"
#include "settings/err_log.h"
#include "toolkit/event.h"

namespace QEL {

// Gives document text its time budget and its break key. The outermost scope records what runs and
// when it began; the countdown in document_text_step brings control here now and then, and
// document_text_check restarts it and looks in turn at a pending abort, the break key and the
// elapsed time. A break or a spent budget ends the text through end_text, which reports and throws
// SCRIPT_ABORT. All this state is global, so nested scopes share the clock and names of the
// outermost one.
int document_text_depth = 0;
int document_text_countdown = DOCUMENT_TEXT_CHECK_STEPS;

namespace {

long coarse_now_ms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
    return (long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}
long (*now_ms)() = coarse_now_ms;
int (*break_poll)() = take_break_key;

// The outermost scope: what runs, since when, and whether its end was
// reported.
std::string running_kind, running_name, running_document;
long started_ms = 0;
long last_poll_ms = 0;
bool end_reported = false;
// A break holds for the rest of the pump's turn it was seen in.
bool break_seen = false, break_reported = false;
long break_turn = 0;

long limit_ms = -1;
int limit_generation = -1;

std::string what_runs() {
    std::string w = running_kind.empty() ? std::string("document text") : running_kind + " '" + running_name + "'";
    if (!running_document.empty())
        w += " of document '" + running_document + "'";
    return w;
}

// end_reported is set even when report is false, so a later end under the same outermost scope
// stays silent until begin_document_text clears it.
[[noreturn]] void end_text(const std::string &why, bool report = true) {
    if (report && !end_reported)
        X_REPORT("%s %s\n", what_runs().c_str(), why.c_str());
    end_reported = true;
    throw SCRIPT_ABORT();
}

}   // namespace

void DOCUMENT_TEXT_SCOPE::begin_document_text(const char *kind, const char *name, const char *document) {
    running_kind = kind ? kind : "";
    running_name = name ? name : "";
    running_document = document ? document : "";
    started_ms = last_poll_ms = now_ms();
    end_reported = false;
    document_text_countdown = DOCUMENT_TEXT_CHECK_STEPS;
}

const char *running_document_name() { return document_text_depth > 0 ? running_document.c_str() : ""; }

long document_time_limit_ms() {
    if (limit_generation != settings_generation()) {
        limit_generation = settings_generation();
        double seconds = 5;
        if (x_exist_db_val("qel.document_time_limit"))
            get_db_val("qel.document_time_limit", seconds);
        limit_ms = seconds > 0 ? (long)(seconds * 1000 + 0.5) : 0;
        // A tiny positive limit must not round to 0, which means no limit: 0.0004 s gives
        // (long)(0.4 + 0.5) = 0 and is raised to 1 ms.
        if (seconds > 0 && limit_ms == 0)
            limit_ms = 1;
    }
    return limit_ms;
}

void document_text_check() {
    document_text_countdown = DOCUMENT_TEXT_CHECK_STEPS;
    if (script_guard_depth <= 0)
        return;
    // A loop that calls no built-in still learns of an abort that a script
    // called from C++ left for it.
    if (eval.abort_pending)
        throw SCRIPT_ABORT();
    if (document_text_depth <= 0)
        return;
    long now = now_ms();
    if (break_seen && break_turn != get_pump_turn())
        break_seen = false;
    // While a break holds, the key is not polled again. Advancing last_poll_ms before the poll
    // spaces polls by DOCUMENT_TEXT_POLL_MS even when no key was pressed.
    if (!break_seen && now - last_poll_ms >= DOCUMENT_TEXT_POLL_MS) {
        last_poll_ms = now;
        if (break_poll && break_poll()) {
            break_seen = true;
            break_reported = false;
            break_turn = get_pump_turn();
        }
    }
    if (break_seen) {
        // One report for everything the break ends.
        bool first = !break_reported;
        // Marked before end_text throws, since nothing after that call runs; other texts ended by
        // the same break then pass false for the report.
        break_reported = true;
        end_text("stopped by Ctrl-C", first);
    }
    long limit = document_time_limit_ms();
    if (limit > 0 && now - started_ms >= limit) {
        char b[64];
        snprintf(b, sizeof b, "%g", limit / 1000.0);
        end_text(std::string("stopped: it ran longer than the time limit of ") + b + " s (qel.document_time_limit)");
    }
}

void end_document_text(const char *what) { end_text(what); }

void set_document_text_clock(long (*clock)()) { now_ms = clock ? clock : coarse_now_ms; }
void set_document_text_break_poll(int (*poll)()) { break_poll = poll ? poll : take_break_key; }

}   // namespace QEL
