// The import filter table, import commands run as pipelines without a
// shell, and the PNG import's input macro.
#include "objects/import_filter.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include "objects/input_macro.h"
#include "objects/keywords.h"
#include "objects/png_read.h"
#include "objects/read_object_list.h"
#include "raster/palette.h"
#include "settings/db.h"
#include "settings/err_log.h"

// Turns a picture file into something the document reader can read, by one of two paths. The
// extension picks a table row: a command row is split into argument vectors whose programs are
// spawned directly and joined by pipes, and any other path is opened as a plain file. Running
// commands are kept in one list shared by the functions that open and close, so a command's stream
// must end in close_filter, which also collects the exit statuses; a bare fclose would leave the
// children unwaited. PNG pictures are read into an object wrapped as an input macro. The installer
// at the end connects both paths to the reader's hooks.
extern char **environ;

// The first match wins and the row number is the filter id. A placeholder is replaced only when it
// stands alone between blanks, and a stage without "%s" reads the output of the stage before it.
// Extensions are compared whole, so "a.tif" matches no row and is opened as it is.
const IMPORT_FILTER filter_list[filter_count] = {
    {".vec", nullptr},
    {".pbm", "pbmtovlm -height %h %s"},
    {".pgm", "ppmtovlm -height %h %s"},
    {".ppm", "ppmtovlm -height %h %s"},
    {".gif", "giftopnm %s | ppmtovlm -height %h"},
    {".tiff", "tifftopnm %s | ppmquant 256 | ppmtovlm -height %h"},
    {".tga", "tgatoppm %s | ppmquant 256 | ppmtovlm -height %h"},
    {".pcx", "pcxtoppm %s | ppmtovlm -height %h"},
    {".ps", "pstopnm -stdout %s | ppmtovlm -height %h"},
    {".bmp", "bmptoppm %s | ppmtovlm -height %h"},
    {".png", nullptr},
};

namespace {

int missing_picture_height(DWIN *) {
    X_REPORT("no drawing window service gives the height of a picture area\n");
    return 0;
}

// The converters of this program, beside it in the launch directory.
bool is_own_converter(const std::string &name) { return name == "pbmtovlm" || name == "ppmtovlm"; }

// One running import command.
struct PIPELINE {
    FILE *fp = nullptr;
    std::string command;             // as shown in messages
    std::vector<pid_t> pids;         // one per stage, in order
    std::vector<std::string> names;  // the program of each stage
};

// Owns the commands that are still open. An entry is added once every stage has started and its
// stream exists, and is taken out by close_filter, which finds it by its stream pointer.
std::vector<PIPELINE *> pipelines;

// A path as one word of a message, quoted as a shell would need it.
std::string shown_word(const std::string &w) {
    // An empty word fails this test as well and comes out as '' so that it stays visible in the
    // message. As an example, it's becomes 'it'\''s'. The text is only shown; the programs get
    // their arguments from the vectors.
    if (!w.empty() && w.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_./=%+,:@") ==
                          std::string::npos)
        return w;
    std::string s = "'";
    for (char c : w) s += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return s + "'";
}

std::string shown_command(const std::vector<std::vector<std::string>> &stages) {
    std::string s;
    for (size_t i = 0; i < stages.size(); i++) {
        if (i) s += " | ";
        for (size_t k = 0; k < stages[i].size(); k++) s += (k ? " " : "") + shown_word(stages[i][k]);
    }
    return s;
}

// A descriptor above the standard ones, close-on-exec.
int high_fd(int fd) {
    // The child's input and output are put on 0 and 1 by dup2, so a pipe end that already sat on
    // one of these numbers could be overwritten before it was used. The low descriptor is closed
    // after copying, and a failed copy gives -1.
    if (fd > 2) return fd;
    int n = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    close(fd);
    return n;
}

// Waits for a child; its raw status.
int wait_child(pid_t pid) {
    int st = 0;
    // A signal handler can interrupt the wait while the child still runs; giving up then would
    // leave the child uncollected and its status unknown.
    while (waitpid(pid, &st, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return st;
}

// Reports a failed stage; 0 when it succeeded.
int check_stage(const PIPELINE &p, size_t i, int st) {
    // -1 marks a failed wait and is no real status, so it is sorted out before the status macros
    // are applied to it.
    if (st != -1 && WIFEXITED(st) && WEXITSTATUS(st) == 0) return 0;
    if (st == -1)
        X_REPORT("import command '%s': could not wait for '%s'\n", p.command.c_str(), p.names[i].c_str());
    else if (WIFSIGNALED(st))
        X_REPORT("import command '%s' failed: '%s' was killed by signal %d\n", p.command.c_str(), p.names[i].c_str(),
                 WTERMSIG(st));
    else
        X_REPORT("import command '%s' failed: '%s' exited with status %d\n", p.command.c_str(), p.names[i].c_str(),
                 WEXITSTATUS(st));
    return -1;
}

// Starts the stages joined by pipes, the first reading nothing, the
// converters' messages going to the error log; the last one's output is
// returned.  Null when a stage could not start (reported).
FILE *start_pipeline(const std::vector<std::vector<std::string>> &stages, const std::string &command) {
    PIPELINE *p = new PIPELINE();
    p->command = command;
    // From here on this variable holds the read end the next stage takes as its input: first the
    // null device, so that a converter reading its standard input meets the end at once, and after
    // the last stage the output of the whole command.
    int in = high_fd(open("/dev/null", O_RDONLY | O_CLOEXEC));
    // The converters write to the same descriptor without going through this stream's buffer, so
    // text still buffered here would appear after their messages.
    if (err_log) fflush(err_log);
    int err_fd = err_log ? fileno(err_log) : -1;
    int failed = 0;
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Converters see a broken pipe as any shell started them would.
    sigset_t defaults;
    // An ignored signal stays ignored across exec. Without this reset, a converter whose reader
    // has gone would only get write errors and might keep running.
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    for (size_t i = 0; i < stages.size() && !failed; i++) {
        int fds[2];
        if (in < 0 || pipe2(fds, O_CLOEXEC) != 0) {
            X_REPORT("could not make a pipe for import command '%s': error %d\n", command.c_str(), errno);
            failed = 1;
            break;
        }
        int rd = high_fd(fds[0]), wr = high_fd(fds[1]);
        std::string prog = stages[i][0];
        // The slash in the joined path makes posix_spawnp use it directly; a bare name is searched
        // in PATH, which also happens to these two when no launch directory is known.
        if (is_own_converter(prog) && launch_dir) prog = std::string(launch_dir) + "/" + prog;
        std::vector<char *> argv;
        // The vector only points into the stage's strings and prog, which must both stay unchanged
        // until the spawn call returns.
        for (const std::string &a : stages[i]) argv.push_back(const_cast<char *>(a.c_str()));
        argv[0] = const_cast<char *>(prog.c_str());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        // The actions run in the child in this order. The copies on 0, 1 and 2 must be made before
        // everything from 3 up is closed, since their sources lie there; dup2 also leaves the
        // copies without close-on-exec, so they survive into the converter.
        posix_spawn_file_actions_adddup2(&fa, in, 0);
        posix_spawn_file_actions_adddup2(&fa, wr, 1);
        if (err_fd > 2) posix_spawn_file_actions_adddup2(&fa, err_fd, 2);
        posix_spawn_file_actions_addclosefrom_np(&fa, 3);
        pid_t pid = -1;
        int rc = posix_spawnp(&pid, prog.c_str(), &fa, &attr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        // The parent must give up its write end, or the next reader would never see the end of the
        // data. The old input now belongs to the child alone.
        close(wr);
        close(in);
        in = rd;
        if (rc != 0) {
            X_REPORT("could not run '%s' of import command '%s': error %d (%s)\n", prog.c_str(), command.c_str(), rc,
                     strerror(rc));
            // posix_spawnp hands back its error as the return value, so it is copied for callers
            // that look at errno.
            errno = rc;
            failed = 1;
            break;
        }
        // Both lists grow together and only for stages that really started, because check_stage
        // uses one index for the two.
        p->pids.push_back(pid);
        p->names.push_back(stages[i][0]);
    }
    posix_spawnattr_destroy(&attr);
    if (!failed) {
        // On success the stream owns the descriptor and fclose releases it; on failure it is still
        // ours and is closed below.
        p->fp = fdopen(in, "rb");
        if (!p->fp) failed = 1;
    }
    if (failed) {
        // This has to come before the waiting: a stage blocked on a full pipe would otherwise
        // never end, and neither would the wait.
        if (in >= 0) close(in);
        // The stages that started see their pipe close and end.
        for (pid_t pid : p->pids) wait_child(pid);
        delete p;
        return nullptr;
    }
    pipelines.push_back(p);
    return p->fp;
}

// The record text of a PNG import, with the picture it describes.
class PNG_INPUT_MACRO : public INPUT_MACRO {
  public:
    // The base class only borrows the picture as the receiver of its callbacks, while this class
    // owns it. Deleting through an INPUT_MACRO pointer frees the picture too, as the base
    // destructor is virtual.
    explicit PNG_INPUT_MACRO(PNG_READ *p)
        : INPUT_MACRO(PNG_READ::get_macro_def(), macro_param_type_func(&PNG_READ::get_param_type),
                      macro_param_func(&PNG_READ::get_param), p),
          png(p) {}
    ~PNG_INPUT_MACRO() override { delete png; }

  private:
    PNG_READ *png;
};

// Takes over the file and closes it whether or not the picture could be read, so the picture must
// not need it after construction. A failed close is reported but does not reject the picture.
INPUT_MACRO *png_macro_from_file(const char *path, FILE *f, DWIN *window) {
    PNG_READ *png = new PNG_READ(path, f, window);
    if (fclose(f)) X_REPORT("error %d detected while trying to close file '%s'\n", errno, path);
    if (png->get_error_code()) {
        delete png;
        return nullptr;
    }
    return new PNG_INPUT_MACRO(png);
}

// A null result with *handled 1 means the import was tried and failed; with *handled 0 the path
// has no command and nothing was opened.
FILE *import_open(const char *path, DWIN *window, int *is_pipe, int *handled) {
    int id = get_filter_id(path);
    *is_pipe = 0;
    *handled = 0;
    if (id < 0 || !filter_list[id].command) return nullptr;
    *handled = 1;
    return open_filter(path, window, is_pipe);
}

// Passing 1 merely allows the search of the running commands; a stream not found there is closed
// as a plain file.
int import_close(FILE *fp) { return close_filter(fp, 1); }

int macro_next_char(INPUT_MACRO *m) { return m->get_ch(); }
void discard_palette_value(void *p) { delete static_cast<SCREEN_PALETTE *>(p); }
void macro_destroy(INPUT_MACRO *m) { delete m; }

}  // namespace

int (*dwin_picture_height)(DWIN *) = missing_picture_height;

int get_filter_id(const char *path) {
    // Only the text from the last dot counts: "a.b.GIF" gives ".GIF" and row 4, while
    // "dir.gif/pic" gives ".gif/pic" and no row.
    const char *dot = path ? strrchr(path, '.') : nullptr;
    if (!dot) return -1;
    for (int i = 0; i < filter_count; i++)
        if (strcasecmp(dot, filter_list[i].extension) == 0) return i;
    return -1;
}

// Splits the command first and fills in the values afterwards, so blanks or quotes in a path
// cannot create further arguments. Row 4 with "-a b.gif" and height 300 gives {giftopnm, ./-a
// b.gif} and {ppmtovlm, -height, 300}. A row without a command, or an id out of range, gives no
// stages.
std::vector<std::vector<std::string>> filter_stages(int id, const char *path, int height) {
    std::vector<std::vector<std::string>> stages;
    if (id < 0 || id >= filter_count || !filter_list[id].command) return stages;
    // A path beginning with "-" would read as an option.
    std::string file = path ? path : "";
    if (!file.empty() && file[0] == '-') file = "./" + file;
    std::vector<std::string> stage;
    const char *c = filter_list[id].command;
    while (*c) {
        while (*c == ' ') c++;
        if (!*c) break;
        const char *e = c;
        while (*e && *e != ' ') e++;
        std::string word(c, e);
        c = e;
        if (word == "|") {
            stages.push_back(stage);
            stage.clear();
        } else if (word == "%s") {
            stage.push_back(file);
        } else if (word == "%h") {
            stage.push_back(std::to_string(height));
        } else {
            stage.push_back(word);
        }
    }
    // No "|" follows the last stage, so it is added here.
    if (!stage.empty()) stages.push_back(stage);
    return stages;
}

FILE *open_filter(const char *path, DWIN *window, int *is_pipe) {
    *is_pipe = 0;
    int id = get_filter_id(path);
    // Rows such as ".png" and ".vec" leave here, so only a real command needs a window and a
    // positive height.
    if (id < 0 || !filter_list[id].command) return fopen(path, "rb");
    // The converters size the picture by the picture area's height.
    int height = window && dwin_picture_height ? dwin_picture_height(window) : 0;
    if (!window) {
        X_REPORT("cannot import '%s' without a drawing window\n", path);
        errno = EINVAL;
        return nullptr;
    }
    if (height <= 0) {
        X_REPORT("cannot import '%s' into a picture area %d pixels high\n", path, height);
        errno = EINVAL;
        return nullptr;
    }
    std::vector<std::vector<std::string>> stages = filter_stages(id, path, height);
    std::string command = shown_command(stages);
    debug("cmd \"%s\"\n", command.c_str());
    FILE *fp = start_pipeline(stages, command);
    if (fp) *is_pipe = 1;
    return fp;
}

int close_filter(FILE *fp, int is_pipe) {
    if (!fp) return 0;
    PIPELINE *p = nullptr;
    size_t at = 0;
    // With is_pipe 0 the loop ends before its first step and the stream counts as a plain file.
    // Otherwise the index found is kept for the removal below.
    for (; is_pipe && at < pipelines.size(); at++)
        if (pipelines[at]->fp == fp) {
            p = pipelines[at];
            break;
        }
    if (!p) {
        if (fclose(fp) == 0) return 0;
        X_REPORT("error %d detected while trying to close file\n", errno);
        return -1;
    }
    // Taken out before the stream is closed, because a later fopen may reuse the same address and
    // would then match a stale entry.
    pipelines.erase(pipelines.begin() + (long)at);
    // Closing first lets a stage still writing see the pipe end.
    fclose(fp);
    int result = 0;
    // Waits for each stage even after one has failed, so that no child stays uncollected and every
    // failure gets its own message. A stage killed by the closing of the pipe also counts as
    // failed.
    for (size_t i = 0; i < p->pids.size(); i++)
        if (check_stage(*p, i, wait_child(p->pids[i]))) result = -1;
    delete p;
    return result;
}

INPUT_MACRO *open_png_macro(const char *path, DWIN *window) {
    FILE *f = fopen(path, "rb");
    if (!f) {
        X_REPORT("error %d detected while trying to open file '%s' for reading\n", errno, path);
        return nullptr;
    }
    return png_macro_from_file(path, f, window);
}

INPUT_MACRO *open_png_macro_memory(const unsigned char *data, size_t n, const char *name, DWIN *window) {
    // The cast is harmless because the stream is opened for reading only. The bytes are needed
    // just for this call, as the stream is closed before it returns.
    FILE *f = n ? fmemopen(const_cast<unsigned char *>(data), n, "rb") : nullptr;
    if (!f) {
        X_REPORT("could not open '%s' in memory: error %d\n", name, errno);
        return nullptr;
    }
    return png_macro_from_file(name, f, window);
}

void install_import_record_loaders() {
    // Only a pre-loader is given, so "!!" acts as soon as its record begins; the discard function
    // of its row is left as it was.
    install_record_loader("!!", INPUT_MACRO::get_input_macro_param, nullptr);
    // "!!" hands the palette of a picture over as a "user_palette" value;
    // one that no record takes is freed as that row says.
    if (!load_desc_tbl[KW_USER_PALETTE].discard) load_desc_tbl[KW_USER_PALETTE].discard = discard_palette_value;
    import_open_hook = import_open;
    import_close_hook = import_close;
    input_macro_hooks.open_png = open_png_macro;
    input_macro_hooks.open_png_memory = open_png_macro_memory;
    input_macro_hooks.next_char = macro_next_char;
    input_macro_hooks.destroy = macro_destroy;
}
