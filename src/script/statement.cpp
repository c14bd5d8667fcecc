// The statement parser.
#include "script/statement.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "script/builtins.h"
#include "script/library.h"
#include "script/qel_frame.h"

namespace QEL {

// The language built-ins are registered from here: every program that
// compiles scripts links this file, and with it the built-ins.
static BUILTIN_REGISTRAR language_builtins(STAGE_LANGUAGE, &register_language_builtins);
static BUILTIN_REGISTRAR form_builtins(STAGE_FORM, &register_form_builtins);
static BUILTIN_REGISTRAR drawing_builtins(STAGE_DRAWING, &register_drawing_builtins);

namespace {

typedef std::unique_ptr<STATEMENT> STMT_PTR;

// A token line of one parser level.  Lines live on the heap: blocks and
// included files nest the parser, and a line is 16 KiB.
struct LINE {
    TOKEN t[MAX_LINE_TOKENS];
};
typedef std::unique_ptr<LINE> LINE_PTR;
LINE_PTR new_line() { return LINE_PTR(new LINE); }

// Limits of nesting, so that a text cannot exhaust the C stack: included
// files (a file that includes itself) and blocks within blocks.
constexpr int MAX_INCLUDE_DEPTH = 32;
constexpr int MAX_BLOCK_DEPTH = 200;
int include_depth = 0;
int block_depth = 0;

struct DEPTH {
    int &d;
    DEPTH(int &counter, int limit, const char *what) : d(counter) {
        if (d >= limit)
            QEL_FAIL_AT_LINE("syntax error: %s nested deeper than %d levels\n", what, limit);
        ++d;
    }
    ~DEPTH() { --d; }
};

bool is(const TOKEN &t, const TOKEN &keyword) { return t.is_symbol(keyword.symb); }

// Compiles count infix tokens (in has one spare slot after them) into an
// expression without the closing <<void>>; empty after a syntax error that
// rev_pol reported.
STATEMENT *compile_expression(int count, TOKEN *in) {
    if (count <= 0)
        return new STATEMENT;
    LINE_PTR out = new_line();
    int n = rev_pol(out->t, count, in);
    return n > 0 ? new STATEMENT(out->t, n) : new STATEMENT;
}

// Appends a sub-statement's tokens and deletes it.
void append_and_delete(STATEMENT *to, STATEMENT *s) {
    STMT_PTR hold(s);
    to->append(s);
}

// Reads the lines of a loop body up to a lone "done".
STATEMENT *read_loop_body(const char *kind) {
    STMT_PTR body(new STATEMENT);
    LINE_PTR line = new_line();
    for (;;) {
        int n = read_line(line->t);
        if (n == 0)
            QEL_FAIL_AT_LINE("syntax error: done missing from %s statement\n", kind);
        if (is(line->t[0], tok_done)) {
            if (n != 1)
                QEL_FAIL_AT_LINE("syntax error: done\n");
            return body.release();
        }
        append_and_delete(body.get(), process_statement(n, line->t));
    }
}

// include <expression>: runs the expression now and compiles the file it
// names in place of the line.
void process_include(STATEMENT *to, int count, TOKEN *line) {
    DEPTH depth(include_depth, MAX_INCLUDE_DEPTH, "include files");
    LINE_PTR out = new_line();
    int n = count > 1 ? rev_pol(out->t, count - 1, line + 1) : 0;
    int base = eval.stack_level();
    if (!eval.exec_rev_pol(n, out->t)) {
        eval.cut_to(base);
        QEL_FAIL("filename expected for include\n");
    }
    if (eval.stack_level() <= base)
        QEL_FAIL("cannot deliver value\n");
    TOKEN v = eval.pop_value();
    eval.cut_to(base);
    if (v.is_error())
        QEL_FAIL("cannot deliver value\n");
    std::string name = v.get_str();

    FILE *fp = std::fopen(name.c_str(), "r");
    if (!fp)
        QEL_FAIL("error %d detected while trying to open file '%s' for reading\n", errno, name.c_str());
    struct CLOSER {
        FILE *fp;
        ~CLOSER() {
            if (fp)
                std::fclose(fp);
        }
    } closer{fp};
    STMT_PTR s;
    {
        IFILE input(fp, name.c_str());
        s.reset(process_file(&input));
    }
    closer.fp = nullptr;
    if (std::fclose(fp) != 0)
        QEL_FAIL("error %d detected while trying to close file '%s'\n", errno, name.c_str());
    to->append(s.get());
}

// library "<name>": loads the library now unless it is loaded already.
void process_library(int count, TOKEN *line) {
    if (count < 2 || line[1].get_tok_type() != VALUE_TOKEN || line[1].value.type != STRING_VALUE)
        QEL_FAIL_AT_LINE("syntax error: library name expected after 'library'\n");
    const char *name = line[1].value.get_str();
    if (!LIBRARY::find(name))
        new LIBRARY(name);   // joins the list of libraries for good
}

}   // namespace

IF_STATEMENT::IF_STATEMENT(STATEMENT *condition, STATEMENT *then_part, STATEMENT *else_part) {
    if (else_part)
        append(TOKEN(else_part));
    append(TOKEN(then_part));
    append(TOKEN(condition));
    append(else_part ? tok_exec_ifelse : tok_exec_if);
}

WHILE_STATEMENT::WHILE_STATEMENT(STATEMENT *condition, STATEMENT *body) {
    append(TOKEN(body));
    append(TOKEN(condition));
    append(tok_exec_while);
}

FOR_STATEMENT::FOR_STATEMENT(STATEMENT *initial_part, STATEMENT *condition, STATEMENT *step, STATEMENT *body) {
    append(TOKEN(body));
    append(TOKEN(step));
    append(TOKEN(condition));
    append(TOKEN(initial_part));
    append(tok_exec_for);
}

STATEMENT *process_file(IFILE *input) {
    init();
    IFILE_SCOPE scope(input);
    STMT_PTR result(new STATEMENT);
    LINE_PTR line = new_line();
    int n;
    while ((n = read_line(line->t)) > 0) {
        const TOKEN &first = line->t[0];
        if (is(first, tok_include))
            process_include(result.get(), n, line->t);
        else if (is(first, tok_proc))
            process_proc_statement(n, line->t);
        else if (is(first, tok_library))
            process_library(n, line->t);
        else
            append_and_delete(result.get(), process_statement(n, line->t));
    }
    // Compiled texts are kept (code objects, procedures): no spare room.
    result->prune();
    return result.release();
}

STATEMENT *process_statement(int count, TOKEN *line) {
    const TOKEN &first = line[0];
    if (is(first, tok_if))
        return process_if_statement(count, line);
    if (is(first, tok_while))
        return process_while_statement(count, line);
    if (is(first, tok_for))
        return process_for_statement(count, line);
    if (is(first, tok_break) || is(first, tok_continue)) {
        bool brk = is(first, tok_break);
        if (count != 1) {
            if (brk)
                QEL_FAIL_AT_LINE("syntax error: break\n");
            QEL_FAIL_AT_LINE("syntax error: continue\n");
        }
        STATEMENT *s = new STATEMENT;
        s->append(brk ? tok_exec_break : tok_exec_continue);
        return s;
    }
    LINE_PTR out = new_line();
    int n = rev_pol(out->t, count, line);
    STATEMENT *s = n > 0 ? new STATEMENT(out->t, n) : new STATEMENT;
    s->append(tok_exec_void);
    return s;
}

STATEMENT *process_if_statement(int count, TOKEN *line) {
    if (count < 3 || !is(line[0], tok_if) || !is(line[count - 1], tok_then))
        QEL_FAIL_AT_LINE("syntax error in if statement\n");
    DEPTH depth(block_depth, MAX_BLOCK_DEPTH, "blocks");
    STMT_PTR condition(compile_expression(count - 2, line + 1));
    STMT_PTR then_part(new STATEMENT);
    STMT_PTR else_part;
    STATEMENT *current = then_part.get();
    LINE_PTR lp = new_line();
    TOKEN *l = lp->t;
    for (;;) {
        int n = read_line(l);
        if (n == 0)
            QEL_FAIL_AT_LINE("syntax error: endif missing from if statement\n");
        if (is(l[0], tok_else)) {
            if (n >= 2 && is(l[1], tok_if)) {
                // else if ...: the nested block reads up to the endif that
                // closes both.  After a plain else it would silently drop
                // the lines collected there, so that is refused.
                if (else_part)
                    QEL_FAIL_AT_LINE("syntax error: if statement has too many elses\n");
                else_part.reset(process_if_statement(n - 1, l + 1));
                break;
            }
            if (n != 1)
                QEL_FAIL_AT_LINE("syntax error: else\n");
            if (else_part)
                QEL_FAIL_AT_LINE("syntax error: if statement has too many elses\n");
            else_part.reset(new STATEMENT);
            current = else_part.get();
            continue;
        }
        if (is(l[0], tok_endif)) {
            if (n != 1)
                QEL_FAIL_AT_LINE("syntax error: endif\n");
            break;
        }
        append_and_delete(current, process_statement(n, l));
    }
    return new IF_STATEMENT(condition.release(), then_part.release(), else_part.release());
}

STATEMENT *process_while_statement(int count, TOKEN *line) {
    if (count < 3 || !is(line[0], tok_while) || !is(line[count - 1], tok_do))
        QEL_FAIL_AT_LINE("syntax error in while statement\n");
    DEPTH depth(block_depth, MAX_BLOCK_DEPTH, "blocks");
    STMT_PTR condition(compile_expression(count - 2, line + 1));
    STMT_PTR body(read_loop_body("while"));
    return new WHILE_STATEMENT(condition.release(), body.release());
}

STATEMENT *process_for_statement(int count, TOKEN *line) {
    if (count < 3 || !is(line[0], tok_for) || !is(line[count - 1], tok_do))
        QEL_FAIL_AT_LINE("syntax error in for statement\n");
    DEPTH depth(block_depth, MAX_BLOCK_DEPTH, "blocks");
    int w = 1;
    while (w < count - 1 && !is(line[w], tok_while))
        ++w;
    if (w >= count - 1)
        QEL_FAIL_AT_LINE("syntax error in for statement, while expected\n");
    int s = w + 1;
    while (s < count - 1 && !is(line[s], tok_step))
        ++s;
    if (s >= count - 1)
        QEL_FAIL_AT_LINE("syntax error in for statement, step expected\n");
    // Each part is compiled in place; rev_pol overwrites the separator that
    // follows it with its end marker, which has been found already.
    STMT_PTR initial(compile_expression(w - 1, line + 1));
    STMT_PTR condition(compile_expression(s - w - 1, line + w + 1));
    STMT_PTR step(compile_expression(count - 2 - s, line + s + 1));
    STMT_PTR body(read_loop_body("for"));
    return new FOR_STATEMENT(initial.release(), condition.release(), step.release(), body.release());
}

PROC *process_proc_statement(int count, TOKEN *line) {
    if (count != 2 || line[1].get_tok_type() != SYMBOL_TOKEN ||
        (line[1].symb->kind != VARIABLE_SYMBOL && line[1].symb->kind != PROC_SYMBOL))
        QEL_FAIL_AT_LINE("syntax error: proc name expected after 'proc'\n");
    SYMBOL *named = line[1].symb;
    PROC *proc;
    if (named->kind == PROC_SYMBOL) {
        // A repeated definition replaces the body once the new one has
        // compiled, so a section that is compiled again keeps working.
        proc = static_cast<PROC *>(named);
    } else {
        proc = new PROC(named->get_name());
        symbol_table.override(named, proc);
    }
    STMT_PTR body(new STATEMENT);
    LINE_PTR lp = new_line();
    TOKEN *l = lp->t;
    for (;;) {
        int n = read_line(l);
        if (n == 0)
            QEL_FAIL_AT_LINE("syntax error: endproc missing from proc statement\n");
        if (is(l[0], tok_endproc)) {
            if (n != 1)
                QEL_FAIL_AT_LINE("syntax error: endproc\n");
            break;
        }
        append_and_delete(body.get(), process_statement(n, l));
    }
    body->prune();
    if (proc->get_statement())
        proc->set_statement(nullptr);
    proc->set_statement(body.release());
    proc->document = in_document_text() ? 1 : 0;
    proc->document_name = running_document_name();
    if (print_tokenised_program_flag)
        proc->get_statement()->print(0);
    return proc;
}

}   // namespace QEL
