// The statement parser: compiles a whole script input, line by line, into
// one compound QEL::STATEMENT.
//
// Statements, one per line:
//     if <condition> then / ... / [else if <condition> then / ...] / [else / ...] / endif
//     while <condition> do / ... / done
//     for [<initial>] while <condition> step <step> do / ... / done
//     break, continue
//     proc <name> / ... / endproc           (top level only; defines at compile time)
//     include <expression>                  (top level only; compiles the named file here)
//     library "<shared library>"            (top level only; loads it at compile time)
//     <expression>
//
// Statement syntax errors, a failing include and a library that cannot be
// loaded report and fail the compilation (QEL_FAIL: a SCRIPT_ERROR under a
// SCRIPT_GUARD, the end of the program without one); expression syntax
// errors only report, and their line compiles to a statement that does
// nothing.
#ifndef VELM_SCRIPT_STATEMENT_H
#define VELM_SCRIPT_STATEMENT_H

#include "script/qel.h"

namespace QEL {

// Branch: [else-part] then-part condition <<ifelse>> (or <<if>> without
// an else-part).  The parts become owned by the statement tokens.
class IF_STATEMENT : public STATEMENT {
  public:
    IF_STATEMENT(STATEMENT *condition, STATEMENT *then_part, STATEMENT *else_part);
};

// Loop: body condition <<while>>.
class WHILE_STATEMENT : public STATEMENT {
  public:
    WHILE_STATEMENT(STATEMENT *condition, STATEMENT *body);
};

// Loop: body step condition initial-part <<for>>.
class FOR_STATEMENT : public STATEMENT {
  public:
    FOR_STATEMENT(STATEMENT *initial_part, STATEMENT *condition, STATEMENT *step, STATEMENT *body);
};

// Compiles the whole input (an empty statement for an empty one); the
// caller owns the result.  The input is current while it is read.
STATEMENT *process_file(IFILE *input);
// Compiles one line that is not include, proc or library, reading further
// lines of the current input for blocks.
STATEMENT *process_statement(int count, TOKEN *line);
STATEMENT *process_if_statement(int count, TOKEN *line);
STATEMENT *process_while_statement(int count, TOKEN *line);
STATEMENT *process_for_statement(int count, TOKEN *line);
PROC *process_proc_statement(int count, TOKEN *line);

}   // namespace QEL

#endif
