// Start-up script and section execution.
#include "script/qel_ini.h"

#include <cerrno>
#include <memory>
#include <string>

#include "script/document_text.h"
#include "script/statement.h"
#include "settings/db.h"

namespace QEL {

namespace {

// Runs a statement so that a failure leaves the machine as it found it:
// the stack back at its level, the procedure frames closed (a text ended
// by running out of a resource ends inside its calls), the control-flow
// flags cleared (a stray "break" at the top of a text must not end the next
// text's first line).  A section run from inside another script ends here,
// and the script that ran it goes on.
int run_clean(STATEMENT *s) {
    SCRIPT_GUARD guard;
    int base = eval.stack_level();
    int frame = eval.proc_stk_frame_stk_ptr;
    int ok;
    try {
        document_text_step();
        ok = s->execute();
    } catch (const SCRIPT_ERROR &) {
        ok = 0;
    }
    if (eval.stack_level() > base)
        eval.cut_to(base);
    eval.proc_stk_frame_stk_ptr = frame;
    return_flag = break_flag = continue_flag = 0;
    flush_repeated_reports();
    return ok;
}

}   // namespace

STATEMENT *compile_code(const char *text) {
    SCRIPT_GUARD guard;
    IFILE input(text ? text : "");
    try {
        return process_file(&input);
    } catch (const SCRIPT_ERROR &) {
        return nullptr;
    }
}

int execute_code(STATEMENT *statement) {
    if (!statement)
        return 0;
    return run_clean(statement);
}

int execute_section(const char *text) {
    std::unique_ptr<STATEMENT> s(compile_code(text));
    if (!s)
        return 0;
    return run_clean(s.get());
}

VALUE get_value(const char *name) {
    init();
    SCRIPT_GUARD guard;
    try {
        return symbol_table.get_value(name);
    } catch (const SCRIPT_ERROR &) {
        return VALUE();
    }
}

void set_args(int argc, char **argv, char **envp) {
    symbol_table.set_arg(argc, argv);
    symbol_table.set_envp(envp);
}

void process_qel_ini() {
    execute_section("? \"data_section defined\"");
    if (!launch_dir)
        X_FATAL("could not determin launch directory\n");
    std::string path = std::string(launch_dir) + "/qel.ini";
    FILE *fp = std::fopen(path.c_str(), "r");
    if (!fp)
        X_FATAL("error %d returned while trying to open file '%s' for reading\n", errno, path.c_str());
    std::unique_ptr<STATEMENT> s;
    {
        SCRIPT_GUARD guard;
        IFILE input(fp, path.c_str());
        try {
            s.reset(process_file(&input));
        } catch (const SCRIPT_ERROR &) {
            // The start-up script sets up what every later script relies on.
            std::fclose(fp);
            xabort(1);
        }
    }
    run_clean(s.get());
    s.reset();
    if (std::fclose(fp) != 0)
        X_FATAL("error %d returned while trying to close file '%s'\n", errno, path.c_str());
}

}   // namespace QEL
