// Directory lists on a built directory tree, and the path tests.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "settings/err_log.h"
#include "settings/settings_test_util.h"
#include "support/tempdir.h"
#include "support/unprivileged.h"
#include "toolkit/dir_list.h"

namespace {

// Walks the next links and copies each name into a string, so the result stays usable after the
// list is deleted. A null list gives an empty vector.
std::vector<std::string> names(const dir_item_struct *l) {
    std::vector<std::string> v;
    for (; l; l = l->next)
        v.push_back(l->name);
    return v;
}

struct Listing {
    int valid;
    std::vector<std::string> files, dirs;
};

// Copies the names out before both lists are deleted, and on the way checks dir_list_len against
// the number of items walked. Tests therefore compare plain vectors and have nothing to free.
Listing list(const std::string &path) {
    dir_contents_struct c = create_dir_list(path.c_str());
    Listing l{c.valid, names(c.files), names(c.dirs)};
    EXPECT_EQ(dir_list_len(c.files), (int)l.files.size());
    delete_dir_list(c.files);
    delete_dir_list(c.dirs);
    return l;
}

void touch(const std::string &p) {
    std::ofstream(p) << "x";
}

// 255 bytes is the longest name common Linux file systems accept, and also the length at which
// create_dir_item cuts, so this name must come through whole.
const std::string LONG_NAME(255, 'q');

// The tree every listing test reads; world-readable so that an
// unprivileged child can use it too.
class DirListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        d = tmp.path();
        chmod(d.c_str(), 0755);
        // The names probe the sort and the matcher: upper case against lower case, a leading dot,
        // a newline inside a name, and bytes above 0x7f, which sort last only when compared as
        // unsigned.
        for (const char *f : {"b.png", "a.png", "A.txt", ".hidden", "x\ny", "z.vlm", "\x80\xff"})
            touch(d + "/" + f);
        touch(d + "/" + LONG_NAME);
        for (const char *s : {"sub", ".dotdir", "Zdir"})
            mkdir((d + "/" + s).c_str(), 0755);
        // Links are sorted by what they point to: link_dir is expected among the directories and
        // lnk.png among the files. The dangling link and the two links to themselves cannot be
        // resolved by stat and appear in neither list.
        symlink("sub", (d + "/link_dir").c_str());
        symlink("a.png", (d + "/lnk.png").c_str());
        symlink("nowhere", (d + "/dangling").c_str());
        symlink("loop", (d + "/loop").c_str());
        symlink("loop2", (d + "/loop2").c_str());
        // Neither a regular file nor a directory; the listing is expected to count it as a file.
        mkfifo((d + "/fifo").c_str(), 0644);
    }
    TempDir tmp;
    std::string d;
};

const std::vector<std::string> ALL_FILES = {".hidden", "A.txt", "a.png", "b.png", "fifo", "lnk.png",
                                            LONG_NAME, "x\ny", "z.vlm", "\x80\xff"};
// The entry for the parent sorts first because its second byte '.' is lower than the 'd' of
// ".dotdir". The entry "." is not listed.
const std::vector<std::string> ALL_DIRS = {"..", ".dotdir", "Zdir", "link_dir", "sub"};

TEST_F(DirListTest, ListsFilesAndDirectoriesInByteOrder) {
    CapturedLog log;
    Listing l = list(d);
    EXPECT_EQ(l.valid, 1);
    EXPECT_EQ(l.files, ALL_FILES);
    EXPECT_EQ(l.dirs, ALL_DIRS);
    // A path ending in "/" lists every file as well.
    Listing slash = list(d + "/");
    EXPECT_EQ(slash.files, ALL_FILES);
    EXPECT_EQ(slash.dirs, ALL_DIRS);
}

TEST_F(DirListTest, PatternChoosesFilesButNeverDirectories) {
    CapturedLog log;
    Listing l = list(d + "/*.png");
    EXPECT_EQ(l.files, (std::vector<std::string>{"a.png", "b.png", "lnk.png"}));
    EXPECT_EQ(l.dirs, ALL_DIRS);
    Listing none = list(d + "/*.gif");
    EXPECT_TRUE(none.files.empty());
    EXPECT_EQ(none.dirs, ALL_DIRS);
    // A pattern the matcher refuses lists no file, every directory.
    Listing bad = list(d + "/(*.png");
    // The directory itself could be read, so the result stays valid although the pattern is
    // refused.
    EXPECT_EQ(bad.valid, 1);
    EXPECT_TRUE(bad.files.empty());
    EXPECT_EQ(bad.dirs, ALL_DIRS);
    EXPECT_NE(log.text().find("syntax error"), std::string::npos);
}

TEST_F(DirListTest, EntriesThatCannotBeExaminedAreReportedOnceThenCounted) {
    CapturedLog log;
    Listing l = list(d);
    EXPECT_EQ(l.valid, 1);
    std::string text = log.text();
    // Two link loops: one full report, one counted; the dangling link says
    // nothing.
    char first[64];
    // The text stops after "loop", so it matches whether loop or loop2 is met first; the order in
    // which a directory is read is not fixed.
    snprintf(first, sizeof first, " : Error %d: In call to stat\n          Trying to stat loop", ELOOP);
    EXPECT_NE(text.find(first), std::string::npos) << text;
    // The match starts with " : ", so five characters on is already inside its word "Error" and
    // the search can find only a second report.
    EXPECT_EQ(text.find("Error", text.find(first) + 5), std::string::npos) << text;
    EXPECT_NE(text.find(" : 1 more entries of '" + d + "' could not be examined\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("dangling"), std::string::npos) << text;
}

TEST(DirList, RootHasNoParentEntryAMountRootHasOne) {
    CapturedLog log;
    Listing root = list("/");
    EXPECT_EQ(root.valid, 1);
    for (const std::string &n : root.dirs)
        EXPECT_NE(n, "..");

    // A mounted file system's root has a parent; find one that is a
    // directory of its own device.
    std::ifstream mi("/proc/self/mountinfo");
    // The mount point is the fifth field of a mountinfo line, so four steps past a space reach it.
    // In "25 1 8:1 / /boot rw" the offset goes 3, 5, 9, 11 and the field read is "/boot".
    std::string line, found;
    while (found.empty() && std::getline(mi, line)) {
        std::string mp;
        size_t a = 0;
        for (int field = 0; field < 4; field++)
            a = line.find(' ', a) + 1;
        mp = line.substr(a, line.find(' ', a) - a);
        // mountinfo writes spaces and similar characters in a path as octal escapes with a
        // backslash; such a path could not be used undecoded, so it is passed over.
        if (mp == "/" || mp.find('\\') != std::string::npos)
            continue;
        struct stat st, up;
        // A differing device number shows that ".." leaves the file system. The access check drops
        // mount points that the user running the test could not list.
        if (stat(mp.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && stat((mp + "/..").c_str(), &up) == 0 &&
            up.st_dev != st.st_dev && access(mp.c_str(), R_OK | X_OK) == 0)
            found = mp;
    }
    if (found.empty())
        GTEST_SKIP() << "no mount point besides /";
    Listing m = list(found + "/");
    EXPECT_EQ(m.valid, 1);
    ASSERT_FALSE(m.dirs.empty()) << found;
    EXPECT_EQ(m.dirs.front(), "..") << found;
}

TEST(DirList, MissingDirectoryIsInvalid) {
    Listing l = list("/nonexistent-velm-dir/sub/*");
    EXPECT_EQ(l.valid, 0);
    EXPECT_TRUE(l.files.empty() && l.dirs.empty());
}

// The statement runs in a child process, so neither the cleared err_log nor the exit touches this
// one. The message is matched against what the child writes to stderr.
TEST(DirList, PathWithoutSlashStopsTheProgram) {
    EXPECT_EXIT(
        {
            err_log = nullptr;
            create_dir_list("no-such-name-velm*");
        },
        ::testing::ExitedWithCode(1), "invalid use of func. path not present");
}

TEST(DirList, LongNamesAreCutTo255Characters) {
    std::string n(300, 'r');
    dir_item_struct *item = create_dir_item(n.c_str());
    EXPECT_EQ(std::string(item->name), n.substr(0, 255));
    EXPECT_EQ(item->next, nullptr);
    delete_dir_list(item);
    EXPECT_EQ(dir_list_len(nullptr), 0);
}

// A separator or a wildcard makes a name impure, and the backslash counts as a separator, also at
// the start of an absolute path. "c:name" is both pure and absolute, and absolute paths need not
// exist.
TEST_F(DirListTest, PathTests) {
    struct Row {
        std::string text;
        int pure, is_dir, absolute;
    };
    mkdir((d + "/st*r").c_str(), 0755);
    const Row rows[] = {
        {"a.png", 1, 0, 0},
        {"", 1, 0, 0},
        {"*.png", 0, 0, 0},
        {"a?", 0, 0, 0},
        {"sub/a", 0, 0, 0},
        {"a\\b", 0, 0, 0},
        {d, 0, 1, 1},
        {d + "/sub", 0, 1, 1},
        {d + "/link_dir", 0, 1, 1},
        {d + "/a.png", 0, 0, 1},
        {d + "/st*r", 0, 0, 1},  // exists, but holds "*"
        {"\\dos", 0, 0, 1},
        {"c:name", 1, 0, 1},
        {"/", 0, 1, 1},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(pure_filename(r.text.c_str()), r.pure) << r.text;
        EXPECT_EQ(path_is_dir(r.text.c_str()), r.is_dir) << r.text;
        EXPECT_EQ(path_is_absolute(r.text.c_str()), r.absolute) << r.text;
    }
}

// Runs fn in the working directory dir and restores the old one.
std::string in_dir(const std::string &dir, const std::function<std::string(void)> &fn) {
    // The old directory is held as an open descriptor, so the way back does not depend on its
    // path.
    int here = open(".", O_RDONLY | O_DIRECTORY);
    EXPECT_EQ(chdir(dir.c_str()), 0);
    std::string r = fn();
    EXPECT_EQ(fchdir(here), 0);
    close(here);
    return r;
}

std::string cwd() {
    char buf[4096];
    return getcwd(buf, sizeof buf) ? buf : "?";
}

// Components are entered as long as they exist: of "sub/x/c" only sub does, so "x/c" is left over.
// With no usable directory in front, the path and the working directory stay as they were.
TEST_F(DirListTest, BreakDownTakesTheLongestLeadingDirectory) {
    mkdir((d + "/sub/deeper").c_str(), 0755);
    struct Row {
        std::string path, rest, dir;  // dir relative to the tree, "" for the tree
    };
    const Row rows[] = {
        {"sub/deeper/c", "c", "/sub/deeper"},
        {"sub/x/c", "x/c", "/sub"},
        {"sub\\c", "c", "/sub"},
        {"plain", "plain", ""},
        {"/plain", "/plain", ""},
        {"nodir/c", "nodir/c", ""},
    };
    for (const Row &r : rows) {
        std::string got = in_dir(d, [&] {
            // break_down_filename shortens the path in place, so it gets a writable copy with its
            // own terminating zero.
            std::vector<char> buf(r.path.begin(), r.path.end());
            buf.push_back(0);
            EXPECT_EQ(break_down_filename(buf.data()), 0) << r.path;
            return std::string(buf.data()) + "|" + cwd();
        });
        char real[4096];
        // getcwd reports a path without symbolic links, so the expected directory has to be
        // resolved the same way before the two are compared.
        ASSERT_TRUE(realpath((d + r.dir).c_str(), real));
        EXPECT_EQ(got, r.rest + "|" + real) << r.path;
    }
}


TEST_F(DirListTest, UnreadableDirectoryListsOnlyTheWayUp) {
    touch(d + "/sub/hidden.png");
    // Mode 0311 lets others enter the directory but not read it. The listing runs unprivileged
    // because root is not held back by permission bits.
    chmod((d + "/sub").c_str(), 0311);
    std::string got = run_unprivileged([&] {
        CapturedLog log;
        Listing l = list(d + "/sub/*");
        std::string r = std::to_string(l.valid) + ":";
        for (const std::string &n : l.files)
            r += "f " + n + ";";
        for (const std::string &n : l.dirs)
            r += "d " + n + ";";
        return r;
    });
    chmod((d + "/sub").c_str(), 0755);
    EXPECT_EQ(got, "1:d ..;");
}

TEST_F(DirListTest, BreakDownKeepsThePathWhenTheDirectoryCannotBeEntered) {
    // Without the execute bit the directory can be seen but not entered, so the change into it
    // fails with EACCES and the path must come back unshortened.
    mkdir((d + "/locked").c_str(), 0644);
    touch(d + "/a.vlm");
    std::string got = run_unprivileged([&] {
        return in_dir(d, [&] {
            char path[] = "locked/a.vlm";
            int err = break_down_filename(path);
            return std::to_string(err) + "|" + path + "|" + cwd();
        });
    });
    chmod((d + "/locked").c_str(), 0755);
    char real[4096];
    ASSERT_TRUE(realpath(d.c_str(), real));
    EXPECT_EQ(got, std::to_string(EACCES) + "|locked/a.vlm|" + real);
}

}  // namespace
