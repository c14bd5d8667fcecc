// qelrun: compiles a QEL script file and runs it once, headless.
//
//   qelrun [-l log] [-t] file
//
// Everything the script prints (and every report) goes to standard output,
// or to the log file given with -l.  -t lists the compiled program first.
// The exit status is 0 when the script compiled and ran, 1 when it failed,
// 2 for a usage or file error.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

#include "script/qel.h"
#include "script/qel_ini.h"
#include "script/statement.h"
#include "settings/err_log.h"

namespace {

int usage() {
    fprintf(stderr, "usage: qelrun [-l log] [-t] file\n");
    return 2;
}

QEL::STATEMENT *compile(FILE *fp, const char *path) {
    QEL::IFILE in(fp, path);
    QEL::SCRIPT_GUARD guard;
    try {
        return QEL::process_file(&in);
    } catch (QEL::SCRIPT_ERROR &) {
        return nullptr;
    }
}

}   // namespace

int main(int argc, char **argv) {
    const char *log = nullptr;
    bool list = false;
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; ++i) {
        if (!std::strcmp(argv[i], "-l") && i + 1 < argc)
            log = argv[++i];
        else if (!std::strcmp(argv[i], "-t"))
            list = true;
        else
            return usage();
    }
    if (i + 1 != argc)
        return usage();
    const char *path = argv[i];
    // getarg and getenv see the runner's command line and environment.
    QEL::set_args(argc, argv, environ);

    setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
    if (log) {
        err_log = fopen(log, "w");
        if (!err_log) {
            fprintf(stderr, "error %d detected while trying to open file '%s' for writing\n", errno, log);
            return 2;
        }
    } else {
        err_log = stdout;
    }

    FILE *fp = fopen(path, "r");
    if (!fp) {
        fprintf(stderr, "error %d detected while trying to open file '%s' for reading\n", errno, path);
        return 2;
    }
    QEL::STATEMENT *prog = compile(fp, path);
    fclose(fp);
    int ok = 0;
    if (prog) {
        if (list)
            prog->print(0);
        ok = prog->execute();
        delete prog;
    }
    fflush(err_log);
    if (log)
        fclose(err_log);
    err_log = nullptr;
    fflush(stdout);
    return ok ? 0 : 1;
}
