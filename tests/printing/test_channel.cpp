// The output channel: commands, files, the spooler, numbered files, and
// every failure reported while the process goes on.
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "print_test_util.h"
#include "printing/hp500c.h"
#include "printing/lq570.h"
#include "printing/postscript.h"
#include "support/run_program.h"
#include "support/tempdir.h"

namespace {

// One PCL sheet of a 1 x 1 inch paper at 60 dpi, tiled when N > 0.
int print_pcl(const char *path, OBJECT_LIST *list, int N = 0, int page = 0) {
    // The same rasteriser goes to the driver and to print_sheet, which is where the sheet is
    // printed; the result is 0 for success and -1 for a failed print. Callers here do not delete
    // the driver or the rasteriser afterwards.
    RASTER_GREY *r = new RASTER_GREY(2, 1.0f, 1.0f);
    return print_sheet(new HP500C_DRIVER(r, N, page, 0.8f, 1.25f, 0.5f, 0.5f, 60, 0, 0, 1.0f, 1.0f, 1, path), r,
                       list);
}

// The search resumes one byte after the start of a match, so overlapping matches count too: "aa"
// is found twice in "aaa".
int count_of(const std::string &s, const std::string &what) {
    int n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) n++;
    return n;
}

// The tests count this string to learn how many sheets a stream holds, and compare it with a
// file's first bytes to see that a sheet replaced what was there.
const std::string pcl_opening = "\33\33\33&l0O";

// The names in a directory, one a line, sorted.
std::string run_program_listing(const std::string &dir) {
    // With -A names starting with a dot are listed too, so a hidden temporary file left behind
    // would show up in the comparison.
    return run_program({find_tool("ls"), "-A", dir}).out;
}

std::unique_ptr<OBJECT_LIST> small_drawing() { return std::unique_ptr<OBJECT_LIST>(make_drawing({op_line(0, 0, 1, 1)})); }

TEST(Channel, ACommandRunsOncePerSheetAndReadsItsData) {
    TempDir dir;
    auto list = small_drawing();
    // Both redirections append, so a second run adds to the files. With a plain > the first run's
    // line would be lost and one run could not be told from two.
    std::string cmd = "!echo run >>" + dir.file("runs") + "; cat >>" + dir.file("out");
    // Each page is a print of its own with a new driver, so the command is started anew for page 0
    // and page 1 of the tiled sheet.
    for (int page = 0; page < 2; page++) EXPECT_EQ(print_pcl(cmd.c_str(), list.get(), 1, page), 0);
    EXPECT_EQ(read_file(dir.file("runs")), "run\nrun\n");
    std::string out = read_file(dir.file("out"));
    EXPECT_EQ(count_of(out, pcl_opening), 2);
    EXPECT_EQ(count_of(out, "\33*r1A"), 2);
    // The global lpr is null again once the channel is closed; the failure test checks the same
    // after its errors.
    EXPECT_EQ(lpr, nullptr);
}

TEST(Channel, NoPathGoesToTheSpoolerFoundOnThePath) {
    TempDir dir;
    dir.write("lpr", "#!/bin/sh\ncat >\"$STUB_LPR_OUT\"\n");
    // A PATH search passes over files without execute permission, so the stub needs this to be
    // found.
    chmod(dir.file("lpr").c_str(), 0755);
    std::string old_path = getenv("PATH") ? getenv("PATH") : "";
    // The directory goes in front of the old PATH so that the stub is found before a real lpr of
    // the system.
    setenv("PATH", (dir.path() + ":" + old_path).c_str(), 1);
    // The stub inherits this variable from the test process and writes its standard input to the
    // file named there.
    setenv("STUB_LPR_OUT", dir.file("spooled").c_str(), 1);
    auto list = small_drawing();
    RASTER_GREY *r = new RASTER_GREY(2, 1.0f, 1.0f);
    HP500C_DRIVER *d = new HP500C_DRIVER(r, 0, 0, 0.8f, 1.25f, 0.5f, 0.5f, 60, 0, 0, 1.0f, 1.0f, 1, nullptr);
    // A null path is replaced by this marker, which stands for the spooler.
    EXPECT_STREQ(d->get_path(), "<<stdprn>>");
    EXPECT_EQ(print_sheet(d, r, list.get()), 0);
    // Later tests look up their commands through PATH, so it is put back before the results are
    // read.
    setenv("PATH", old_path.c_str(), 1);
    unsetenv("STUB_LPR_OUT");
    std::string out = read_file(dir.file("spooled"));
    EXPECT_EQ(out.substr(0, pcl_opening.size()), pcl_opening);
    EXPECT_EQ(count_of(out, "\33*rbC"), 2);
}

TEST(Channel, NumberedFilesGoToAPrivateDirectory) {
    TempDir tmp;
    std::string saved_tmpdir = getenv("TMPDIR") ? getenv("TMPDIR") : "";
    setenv("TMPDIR", tmp.path().c_str(), 1);
    // With this flag at 0 and a null path the output goes to numbered files instead of the
    // spooler. The flag is global and goes back to 1 at the end.
    print_dest_flag = 0;
    auto list = small_drawing();
    LogCapture log;
    // The LQ 570: an opening, one burst per band, a form feed.  3.5 inches
    // at 60 dpi are 210 rows: 2 bands.
    RASTER_GREY *r = new RASTER_GREY(2, 1.0f, 1.0f);
    EXPECT_EQ(print_sheet(new LQ570_DRIVER(r, 0, 0, 0.8f, 1.25f, 0.5f, 0.5f, 60, 0, 1.0f, 3.5f, 1, nullptr), r,
                          list.get()),
              0);
    std::string dir = PRINTER_CHANNEL::numbered_file_dir();
    // The prefix "/velm-prt-" has 10 characters, hence the + 10. A wrong directory stops the test
    // here, since the later steps unlink and link files inside it.
    ASSERT_EQ(dir.compare(0, tmp.path().size() + 10, tmp.path() + "/velm-prt-"), 0) << dir;
    EXPECT_TRUE(log.has(dir));
    struct stat st;
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    std::string f0 = read_file(dir + "/prt000.dbg");
    EXPECT_EQ(f0.substr(0, 4), "\33@\33(");
    // File 000 holds the opening, 001 and 002 the two bands and 003 the form feed, so a file 004
    // would mean an extra burst.
    EXPECT_EQ(read_file(dir + "/prt003.dbg"), "\f");
    ASSERT_EQ(stat((dir + "/prt001.dbg").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(file_exists(dir + "/prt004.dbg"));
    // A planted link is not followed.
    TempDir other;
    other.write("victim", "keep");
    // symlink fails on a name that exists, so the first print's file must go before the link can
    // take its place.
    unlink((dir + "/prt000.dbg").c_str());
    ASSERT_EQ(symlink(other.file("victim").c_str(), (dir + "/prt000.dbg").c_str()), 0);
    RASTER_GREY *r2 = new RASTER_GREY(2, 1.0f, 1.0f);
    // A new driver counts from 000 again, so its first burst meets the planted link and the whole
    // print fails.
    EXPECT_EQ(print_sheet(new LQ570_DRIVER(r2, 0, 0, 0.8f, 1.25f, 0.5f, 0.5f, 60, 0, 1.0f, 3.5f, 1, nullptr), r2,
                          list.get()),
              -1);
    EXPECT_EQ(read_file(other.file("victim")), "keep");
    EXPECT_TRUE(log.has("detected while trying to open '" + dir + "/prt000.dbg' for writing"));
    // With a path the numbered files are not used.
    unlink((dir + "/prt001.dbg").c_str());
    EXPECT_EQ(print_pcl(tmp.file("given.pcl").c_str(), list.get()), 0);
    EXPECT_FALSE(file_exists(dir + "/prt001.dbg"));
    EXPECT_TRUE(file_exists(tmp.file("given.pcl")));
    print_dest_flag = 1;
    if (saved_tmpdir.empty())
        unsetenv("TMPDIR");
    else
        setenv("TMPDIR", saved_tmpdir.c_str(), 1);
}

TEST(Channel, FailuresAreReportedAndThePrintFailsWhileTheProcessGoesOn) {
    TempDir dir;
    dir.write("plain", "x");
    auto list = small_drawing();
    // The numbers are errno values: 2 is a directory that does not exist, 20 a plain file used as
    // a directory. The last path has 128 characters, a slash and 127 letters, one more than is
    // accepted.
    struct {
        std::string path;
        std::string message;
    } cases[] = {
        {dir.file("missing/out.pcl"), "error 2 detected while trying to open file '" + dir.file("missing/out.pcl")},
        {dir.file("plain/out.pcl"), "error 20 detected while trying to open file '" + dir.file("plain/out.pcl")},
        {"/proc/velm-out.pcl", "detected while trying to open file '/proc/velm-out.pcl' for writing"},
        {"!cat >/dev/null; exit 3", "command 'cat >/dev/null; exit 3' exited with status 3"},
        {"!kill -TERM $$", "was ended by signal 15"},
        {"/" + std::string(127, 'a'), "specifed filename to long\n"},
    };
    for (const auto &c : cases) {
        // A fresh capture for each case keeps a message of an earlier case from satisfying this
        // one.
        LogCapture log;
        EXPECT_EQ(print_pcl(c.path.c_str(), list.get()), -1) << c.path;
        EXPECT_TRUE(log.has(c.message)) << c.path << "\n" << log.text();
        EXPECT_EQ(lpr, nullptr);
    }
    // 127 characters are accepted.
    std::string longest = dir.path() + "/" + std::string(126 - dir.path().size(), 'b');
    // The directory, one slash and 126 minus the directory's length in letters make 127, the
    // longest name that passes.
    ASSERT_EQ(longest.size(), 127u);
    EXPECT_EQ(print_pcl(longest.c_str(), list.get()), 0);
    EXPECT_TRUE(file_exists(longest));
}

TEST(Channel, ACommandThatStopsReadingFailsTheSheetWithoutSigpipe) {
    struct sigaction before;
    // A null new action makes sigaction report the current handler without changing it.
    sigaction(SIGPIPE, nullptr, &before);
    // A picture of 300 x 300 pixels: far more PostScript than a pipe holds.
    SCRN_BLK *img = (SCRN_BLK *)malloc(SCRN_BLK_HEADER + 90000);
    // The buffer has room for the header and 300 * 300 = 90000 pixels of one byte, so both sizes
    // must agree with the allocation.
    img->xlen = 300;
    img->ylen = 300;
    memset(blk_pixels(img), 1, 90000);
    std::unique_ptr<OBJECT_LIST> list(make_drawing({op_image(0, 0, 1, 1, img, nullptr)}));
    LogCapture log;
    RASTER_C8 *r = new RASTER_C8();
    // The shell closes its own standard input and with it the pipe's reading end. Further writes
    // then fail with EPIPE, error 32, provided that SIGPIPE does not end the process first.
    EXPECT_EQ(print_sheet(new POSTSCRIPT_DRIVER(r, 0, 0, 0.8f, 1.25f, 0.5f, 0.5f, 100, 0, 2.0f, 2.0f, 1,
                                                "!exec 0<&-; sleep 0"),
                          r, list.get()),
              -1);
    EXPECT_TRUE(log.has("error 32 detected while trying to write to '!exec 0<&-; sleep 0'")) << log.text();
    // One report, not one per write.
    EXPECT_EQ(count_of(log.text(), "detected while trying to write"), 1);
    struct sigaction after;
    sigaction(SIGPIPE, nullptr, &after);
    // The handler must be the one from before the print, so ignoring SIGPIPE may not outlast the
    // channel.
    EXPECT_EQ(after.sa_handler, before.sa_handler);
    free(img);
}

TEST(Channel, FilesAreReplacedWholeOrNotAtAll) {
    TempDir dir;
    std::string f = dir.file("sheet.pcl");
    dir.write("sheet.pcl", "old sheet");
    // The colour index 300 lies outside the 256 colours of the palette and makes the print fail
    // after the destination has been named.
    std::unique_ptr<OBJECT_LIST> bad(make_drawing({op_line(0, 0, 1, 1, 300, 1)}));
    LogCapture log;
    EXPECT_EQ(print_pcl(f.c_str(), bad.get()), -1);
    EXPECT_EQ(read_file(f), "old sheet");
    auto good = small_drawing();
    EXPECT_EQ(print_pcl(f.c_str(), good.get()), 0);
    EXPECT_EQ(read_file(f).substr(0, pcl_opening.size()), pcl_opening);
    // The sheet is the sole entry, so neither the failed print nor the good one left a temporary
    // file.
    EXPECT_EQ(run_program_listing(dir.path()), "sheet.pcl\n");
    // A link is written through and stays a link.
    TempDir other;
    ASSERT_EQ(symlink(f.c_str(), other.file("link.pcl").c_str()), 0);
    EXPECT_EQ(print_pcl(other.file("link.pcl").c_str(), good.get()), 0);
    struct stat lst;
    // lstat looks at the link itself, where stat would follow it and report the regular file
    // behind it.
    ASSERT_EQ(lstat(other.file("link.pcl").c_str(), &lst), 0);
    EXPECT_TRUE(S_ISLNK(lst.st_mode));
    EXPECT_EQ(run_program_listing(dir.path()), "sheet.pcl\n");
    // A device is written in place, not replaced.
    EXPECT_EQ(print_pcl("/dev/null", good.get()), 0);
    struct stat st;
    ASSERT_EQ(stat("/dev/null", &st), 0);
    // Had the sheet been moved over the name, a regular file would now stand in the device's
    // place.
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST(Channel, AListedFileWhoseNameStartsWithABangIsAFile) {
    TempDir dir;
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    // The path "!touch ran" is relative, so the file of that name is found just when its directory
    // is the current one.
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    dir.write("!touch ran", "");
    auto list = small_drawing();
    EXPECT_EQ(print_pcl("!touch ran", list.get()), 0);
    // Run as a command, the string would have created "ran"; its absence shows that the existing
    // file took precedence over the bang.
    EXPECT_FALSE(file_exists(dir.file("ran")));
    EXPECT_EQ(read_file(dir.file("!touch ran")).substr(0, pcl_opening.size()), pcl_opening);
    // Without such a file it is a command.
    EXPECT_EQ(print_pcl("!cat >/dev/null; touch ran", list.get()), 0);
    EXPECT_TRUE(file_exists(dir.file("ran")));
    ASSERT_EQ(chdir(cwd), 0);
}

}  // namespace
