// The output channel of a printed sheet: destinations, numbered files and
// the buffered write loop.
#include "printing/prt_channel.h"

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Carries the bytes of a printed sheet to a file, a command, the spooler or a series of numbered
// files. open_destination chooses among them; with no name given, print_dest_flag selects lpr when
// nonzero and numbered files when zero. The own_write methods gather bytes in a buffer that goes
// to the descriptor when full or flushed, and close_destination finishes the job. A named file is
// written under a temporary name and renamed on success. The first failure sets failed, after
// which writes are refused and closing returns -1.
int print_dest_flag = 1;
// The stdio stream over the open descriptor. The channel writes to the descriptor directly and
// uses the stream here only to close it. Being global, it stands for one open destination at a
// time.
FILE *lpr = nullptr;
// Recognised by its address, not its text: a copy of the string would be taken for a file name.
const char *const no_print_destination = "<<no destination>>";

namespace {

// Bytes gathered before a write call; a burst ends earlier.
constexpr int CHANNEL_BUFF = 65536;

std::string numbered_dir;

// The private directory of this run's numbered files, made on first use.
const char *make_numbered_dir() {
    // A failed attempt leaves numbered_dir empty, so the next call tries again.
    if (!numbered_dir.empty()) return numbered_dir.c_str();
    const char *tmp = getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/velm-prt-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    // The iterator range leaves out the string's end, and mkdtemp needs a terminated, writable
    // buffer to fill in the X characters.
    buf.push_back(0);
    if (!mkdtemp(buf.data())) return nullptr;
    numbered_dir = buf.data();
    report("printer output goes to numbered files in '%s'\n", numbered_dir.c_str());
    return numbered_dir.c_str();
}

// The pipe and child of a command: the child's standard input reads the
// pipe, SIGPIPE back at its default (the parent ignores it while
// printing, and an ignored signal would be inherited).
pid_t start_child(const char *shell_command, int &write_fd) {
    int fds[2];
    // Close-on-exec matters for the write end: if the command kept a copy of it, it would never
    // see the end of its input. The copy that dup2 makes as descriptor 0 does not have the flag
    // and so stays open.
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    pid_t pid = fork();
    if (pid < 0) {
        // Saved because close may change errno, which the caller reports.
        int e = errno;
        close(fds[0]);
        close(fds[1]);
        errno = e;
        return -1;
    }
    if (pid == 0) {
        signal(SIGPIPE, SIG_DFL);
        if (dup2(fds[0], 0) < 0) _exit(127);
        if (shell_command)
            execl("/bin/sh", "sh", "-c", shell_command, (char *)nullptr);
        else
            execlp("lpr", "lpr", (char *)nullptr);
        // Reached only if exec failed. _exit leaves the stdio buffers copied from the parent
        // unflushed, which would otherwise be written twice. The parent sees status 127 in
        // close_destination.
        _exit(127);
    }
    // With a reader left open in the parent, writing to a command that has ended would block on a
    // full pipe instead of failing.
    close(fds[0]);
    write_fd = fds[1];
    return pid;
}

// True where a rename may put the result in place. Devices and pipes give false, as does a path
// that cannot be examined, and are opened directly.
bool regular_or_missing(const char *path) {
    struct stat st;
    if (stat(path, &st) != 0) return errno == ENOENT;
    return S_ISREG(st.st_mode);
}

}  // namespace

// ---- PRINT_FILE ----

PRINT_FILE::~PRINT_FILE() { discard(nullptr); }

// Returns the descriptor, or -1 with errno set. In the usual case the bytes go to a temporary file
// in the target's directory, so that the rename in commit stays within one file system and the old
// file remains whole until then.
int PRINT_FILE::open(const char *path) {
    target = path;
    // A link is written through: the file it names is replaced, the link
    // stays.  A link to nothing is opened in place and so creates its file.
    struct stat st;
    if (lstat(path, &st) == 0 && S_ISLNK(st.st_mode)) {
        char *real = realpath(path, nullptr);
        if (real) {
            target = real;
            free(real);
        } else {
            // Tells commit and discard that there is no temporary file to rename or remove.
            in_place = true;
            fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
            return fd;
        }
    }
    // Renaming over a device or a pipe would replace it with an ordinary file.
    if (!regular_or_missing(target.c_str())) {
        in_place = true;
        fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        return fd;
    }
    in_place = false;
    std::string dir = ".", base = target;
    size_t slash = target.rfind('/');
    if (slash != std::string::npos) {
        // For "out/a.prn" the directory is "out" and the base "a.prn", giving the template
        // "out/.a.prn.XXXXXX"; for "/a.prn" the directory must stay "/" and not become empty.
        dir = slash == 0 ? "/" : target.substr(0, slash);
        base = target.substr(slash + 1);
    }
    if (base.empty()) {
        errno = EISDIR;
        return -1;
    }
    std::string tmpl = dir + "/." + base + ".XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    fd = mkstemp(buf.data());
    if (fd < 0) return -1;
    temp = buf.data();
    // The permissions a plain creation would give.
    mode_t mask = umask(0);
    // The mask can only be read by setting it, so it is put back at once. mkstemp creates the file
    // for its owner alone; a mask of 022 widens that to 0644.
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    return fd;
}

// Puts the finished file in place. Returns 0 at once when nothing is open, so a repeated call is
// harmless.
int PRINT_FILE::commit(FILE *stream) {
    if (fd < 0) return 0;
    // fclose also closes the descriptor beneath the stream, so just one of the two may run.
    int rc = stream ? fclose(stream) : close(fd);
    fd = -1;
    int e = errno;
    // Closing can be the first place where a write error shows. The temporary file is then removed
    // and the old target left as it was.
    if (rc != 0) {
        if (!in_place) unlink(temp.c_str());
        temp.clear();
        errno = e;
        return -1;
    }
    if (!in_place && rename(temp.c_str(), target.c_str()) != 0) {
        e = errno;
        unlink(temp.c_str());
        temp.clear();
        errno = e;
        return -1;
    }
    temp.clear();
    return 0;
}

// Drops the temporary file and leaves the target unchanged. A destination opened in place keeps
// what was already written. After commit there is nothing left to do, so the destructor may call
// it.
void PRINT_FILE::discard(FILE *stream) {
    if (fd >= 0) {
        if (stream)
            fclose(stream);
        else
            close(fd);
    }
    fd = -1;
    if (!in_place && !temp.empty()) unlink(temp.c_str());
    temp.clear();
}

// ---- PRINTER_CHANNEL ----

PRINTER_CHANNEL::PRINTER_CHANNEL() {}

PRINTER_CHANNEL::~PRINTER_CHANNEL() {
    // Still open here means the sheet was not finished, so it is abandoned and buffered bytes are
    // lost. A good sheet needs close_destination(0) before destruction.
    if (lpr || child > 0 || channel_opened) close_destination(1);
    free(buff);
}

const std::string &PRINTER_CHANNEL::numbered_file_dir() { return numbered_dir; }

// With the signal ignored, writing to a command that has ended returns an error that write_loop
// reports, instead of ending the program. The flag keeps a second call from saving SIG_IGN as the
// old handler.
void PRINTER_CHANNEL::ignore_sigpipe() {
    if (sigpipe_saved) return;
    old_sigpipe = signal(SIGPIPE, SIG_IGN);
    sigpipe_saved = 1;
}

void PRINTER_CHANNEL::restore_sigpipe() {
    if (!sigpipe_saved) return;
    signal(SIGPIPE, old_sigpipe);
    sigpipe_saved = 0;
}

int PRINTER_CHANNEL::open_destination(const char *dest) {
    descriptor = -1;
    channel_opened = 0;
    path[0] = 0;
    if (dest == no_print_destination) {
        no_destination = 1;
        return 0;
    }
    if (dest && *dest) {
        if (strlen(dest) > 127) {
            X_REPORT("specifed filename to long\n");
            failed = 1;
            return -1;
        }
        // A listed file whose name starts with "!" is still a file.
        struct stat st;
        // So "!cat" runs cat, unless a file of that very name exists. lstat also counts a link
        // that leads nowhere as a file.
        bool run = dest[0] == '!' && lstat(dest, &st) != 0;
        if (run) {
            ignore_sigpipe();
            int fd = -1;
            child = start_child(dest + 1, fd);
            if (child < 0) {
                X_REPORT("error %d detected while trying to popen lpr\n", errno);
                failed = 1;
                restore_sigpipe();
                return -1;
            }
            command = dest + 1;
            descriptor = fd;
            lpr = fdopen(fd, "w");
        } else {
            int fd = file.open(dest);
            if (fd < 0) {
                X_REPORT("error %d detected while trying to open file '%s' for writing\n", errno, dest);
                failed = 1;
                return -1;
            }
            descriptor = fd;
            lpr = fdopen(fd, "w");
        }
        file_counter = -1;
        snprintf(path, sizeof path, "%s", dest);
        return 0;
    }
    if (print_dest_flag) {
        ignore_sigpipe();
        int fd = -1;
        child = start_child(nullptr, fd);
        if (child < 0) {
            X_REPORT("error %d detected while trying to popen lpr\n", errno);
            failed = 1;
            restore_sigpipe();
            return -1;
        }
        command = "lpr";
        descriptor = fd;
        lpr = fdopen(fd, "w");
        file_counter = -1;
        snprintf(path, sizeof path, "%s", "<<stdprn>>");
        return 0;
    }
    // Nothing is opened yet: descriptor stays -1, which tells open_printer_channel to create a
    // numbered file.
    file_counter = 0;
    return 0;
}

int PRINTER_CHANNEL::open_printer_channel() {
    channel_opened = 0;
    // A named file or a command already has its descriptor, so successive bursts go on into the
    // same destination.
    if (no_destination || failed || descriptor != -1) return failed ? -1 : 0;
    const char *dir = make_numbered_dir();
    if (!dir) {
        X_REPORT("error %d detected while trying to open '%s' for writing\n", errno, "velm-prt-XXXXXX");
        failed = 1;
        return -1;
    }
    char name[64];
    // The counter gives prt000.dbg, prt001.dbg and so on; it rises only after a successful open.
    snprintf(name, sizeof name, "prt%03d%s", file_counter, ".dbg");
    std::string full = std::string(dir) + "/" + name;
    if (full.size() > 127) {
        X_REPORT("specifed filename to long\n");
        failed = 1;
        return -1;
    }
    snprintf(path, sizeof path, "%s", full.c_str());
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        X_REPORT("error %d detected while trying to open '%s' for writing\n", errno, path);
        failed = 1;
        return -1;
    }
    channel_opened = 1;
    descriptor = fd;
    file_counter++;
    return 0;
}

// Ends a burst. The buffer is flushed for each kind of destination, but only a numbered file is
// closed here.
int PRINTER_CHANNEL::close_printer_channel() {
    int rc = flush_buffer();
    if (!channel_opened) return rc;
    channel_opened = 0;
    // close runs in either case; the test of failed only avoids a second report, since rc is then
    // already -1 from the flush.
    if (close(descriptor) != 0 && !failed) {
        X_REPORT("error %d detected while trying to close '%s'\n", errno, path);
        failed = 1;
        rc = -1;
    }
    descriptor = -1;
    return rc;
}

// write may take fewer bytes than offered, so the loop advances: after 4096 of 65536 bytes, 61440
// remain. An interrupted call is repeated, and a result of 0 counts as failure so that the loop
// cannot spin.
int PRINTER_CHANNEL::write_loop(const unsigned char *data, long len) {
    while (len > 0) {
        ssize_t n = write(descriptor, data, size_t(len));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            X_REPORT("error %d detected while trying to write to '%s'\n", n < 0 ? errno : 0, path);
            failed = 1;
            return -1;
        }
        data += n;
        len -= n;
    }
    return 0;
}

int PRINTER_CHANNEL::flush_buffer() {
    int n = buff_len;
    // Cleared before writing, so bytes of a failed flush are not sent again.
    buff_len = 0;
    if (n == 0 || failed) return failed ? -1 : 0;
    if (descriptor < 0) return 0;
    return write_loop(buff, n);
}

// A result of 0 may mean merely that the bytes are buffered; a write error can surface at a later
// write, flush or close.
int PRINTER_CHANNEL::own_write_via_OS(const void *data, int len) {
    if (failed) return -1;
    if (no_destination || len <= 0) return 0;
    if (descriptor < 0) {
        // Nothing opened a channel for this burst: the bytes have nowhere
        // to go.
        return 0;
    }
    if (!buff) {
        buff = static_cast<unsigned char *>(malloc(CHANNEL_BUFF));
        // Without memory for the buffer the bytes go out directly; nothing is waiting then, so the
        // order is kept.
        if (!buff) return write_loop(static_cast<const unsigned char *>(data), len);
    }
    const unsigned char *p = static_cast<const unsigned char *>(data);
    // Older bytes leave first to keep the order. With 65000 buffered, 1000 more make 66000, so the
    // buffer is flushed and the 1000 start it afresh; a block of 70000 is written directly after
    // the flush.
    if (buff_len + len > CHANNEL_BUFF) {
        if (flush_buffer() != 0) return -1;
        if (len > CHANNEL_BUFF) return write_loop(p, len);
    }
    memcpy(buff + buff_len, p, size_t(len));
    buff_len += len;
    return 0;
}

int PRINTER_CHANNEL::own_write_direct(const void *data, int len) { return own_write_via_OS(data, len); }

int PRINTER_CHANNEL::own_write(const void *data, int len) { return own_write_via_OS(data, len); }

int PRINTER_CHANNEL::own_write_str(const char *format, ...) {
    char text[1024];
    va_list ap;
    va_start(ap, format);
    int n = vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    if (n < 0) return -1;
    // n leaves out the terminator: 1023 characters fit, 1024 need the larger buffer. The argument
    // list is used up by the first pass and must be started again.
    if (n >= int(sizeof text)) {
        std::vector<char> big(size_t(n) + 1);
        va_start(ap, format);
        vsnprintf(big.data(), big.size(), format, ap);
        va_end(ap);
        return own_write(big.data(), n);
    }
    return own_write(text, n);
}

// Ends the destination, dropping unflushed bytes if abandon is nonzero or a failure came before.
// Returns -1 if anything failed since the channel was set up, not just during the close.
int PRINTER_CHANNEL::close_destination(int abandon) {
    int rc = 0;
    if (!failed && !abandon) rc = flush_buffer();
    buff_len = 0;
    if (channel_opened) {
        channel_opened = 0;
        close(descriptor);
        descriptor = -1;
    }
    if (lpr || child > 0) {
        debug("PRT_PARAM::~PRT_PARAM(void)\n");
        if (child > 0) {
            // The write end must be closed before waiting: a command that reads to the end of its
            // input would otherwise never finish. An abandoned command is waited for as well.
            if (lpr)
                fclose(lpr);
            else if (descriptor >= 0)
                close(descriptor);
            int status = 0;
            pid_t w;
            do w = waitpid(child, &status, 0);
            while (w < 0 && errno == EINTR);
            if (w < 0) {
                X_REPORT("error %d detected while trying to pclose lpr\n", errno);
                rc = -1;
            } else if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
                X_REPORT("command '%s' exited with status %d\n", command.c_str(), WEXITSTATUS(status));
                rc = -1;
            } else if (WIFSIGNALED(status)) {
                X_REPORT("command '%s' was ended by signal %d\n", command.c_str(), WTERMSIG(status));
                rc = -1;
            }
            child = -1;
            restore_sigpipe();
        } else if (failed || abandon) {
            // After a failure or an abandoned sheet no half-written file replaces the old one.
            file.discard(lpr);
        } else if (file.commit(lpr) != 0) {
            X_REPORT("error %d detected while trying to close file '%s'\n", errno, path);
            rc = -1;
        }
    }
    descriptor = -1;
    lpr = nullptr;
    restore_sigpipe();
    if (rc != 0) failed = 1;
    return failed ? -1 : 0;
}
