// The file selector on a memory screen, in a built directory tree: what a
// new dialog lists, typing names, patterns and directories, choosing from
// the lists and the types, directories that cannot be entered, a working
// directory that went away, and names that must reach the caller unchanged.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "settings/db.h"
#include "settings/settings_test_util.h"
#include "support/tempdir.h"
#include "support/unprivileged.h"
#include "toolkit/combobox.h"
#include "toolkit/file_selector.h"
#include "toolkit/listbox.h"
#include "toolkit/message_field.h"
#include "toolkit/text_field.h"
#include "toolkit/wdemo/widget_test_util.h"

namespace {

using namespace wtest;

// Drives one FILE_SELECTOR in process and compares what it shows and hands back with a small
// directory tree. SetUp builds the tree and makes it the working directory, because entering a
// directory in the dialog changes the working directory of the whole process. open_dialog creates
// and draws the dialog with a CALLER behind its callbacks: completed records the name field as it
// stands during the call, aborted counts. Tests then type into the field or call the selection
// functions, and check lists, message, working directory and recorded names. TearDown deletes the
// dialog before it returns to the starting directory.
class CALLER : public TASK {
  public:
    void completed(FILE_SELECTOR *s) { names.push_back(s->get_filename()); }
    void aborted(FILE_SELECTOR *) { aborts++; }
    std::vector<std::string> names;
    int aborts = 0;
};

// Symbolic links are resolved so that the text can be compared with what getcwd reports. A path
// that cannot be resolved gives "?", which equals no absolute path.
std::string real(const std::string &p) {
    char buf[4096];
    return realpath(p.c_str(), buf) ? buf : "?";
}

// An empty result means that getcwd failed. The buffer leaves ample room for the path of about
// 4,000 characters that one test builds.
std::string cwd() {
    char buf[8192];
    return getcwd(buf, sizeof buf) ? buf : "";
}

// The unnamed stream is closed at the end of the statement, so the file and its one byte are there
// for the next line.
void touch(const std::string &p) {
    std::ofstream(p) << "x";
}

// Copies the entries, so a result stays comparable after the dialog rebuilds its lists. A
// std::string is built from each pointer, so get must not return null for an index below n.
std::vector<std::string> names_of(int n, const std::function<char *(int)> &get) {
    std::vector<std::string> v;
    for (int i = 0; i < n; i++)
        v.push_back(get(i));
    return v;
}

class FileSelectorTest : public WidgetTest {
  protected:
    static void SetUpTestSuite() {
        free(launch_dir);
        // The string has to come from malloc, as strdup provides, because launch_dir is released
        // with free.
        launch_dir = strdup(VELM_SOURCE_DIR "/data");
    }
    void SetUp() override {
        WidgetTest::SetUp();
        // A descriptor remembers the starting directory, so fchdir can return there even if the
        // test's own working directory has been removed.
        home = open(".", O_RDONLY | O_DIRECTORY);
        root = real(tmp.path());
        // Users other than the owner must be able to list and enter the root for the test that
        // runs unprivileged.
        chmod(root.c_str(), 0755);
        for (const char *f : {"b.vlm", "a.png", "c.png", ".hidden"})
            touch(root + "/" + f);
        mkdir((root + "/sub").c_str(), 0755);
        touch(root + "/sub/inner.vlm");
        touch(root + "/sub/pic.png");
        mkdir((root + "/sub/deeper").c_str(), 0755);
        ASSERT_EQ(chdir(root.c_str()), 0);
    }
    void TearDown() override {
        // Deleting null does nothing, so a test that left s unset needs no special case. The
        // dialog goes before the base fixture is taken down.
        delete s;
        s = nullptr;
        WidgetTest::TearDown();
        // The process leaves the tree here, before the fixture's members, tmp among them, are
        // destroyed.
        EXPECT_EQ(fchdir(home), 0);
        close(home);
    }
    // The fixture owns the dialog through s, so a test calls this once; a second call would lose
    // the first pointer.
    FILE_SELECTOR *open_dialog(const char *initial = "given.vlm") {
        s = new FILE_SELECTOR("file_selector", 10, 10, "Load", initial, task_func(&CALLER::completed),
                              task_func(&CALLER::aborted), &caller);
        s->draw();
        return s;
    }
    std::vector<std::string> files() {
        return names_of(s->get_filename_opt_cnt(), [&](int i) { return s->get_filename_opt(i); });
    }
    std::vector<std::string> dirs() {
        return names_of(s->get_dir_opt_cnt(), [&](int i) { return s->get_dir_opt(i); });
    }
    // Types a text into the name field and presses Return.
    void type(const std::string &text) {
        // The field is emptied first, since typed characters are added to what it holds. The text
        // goes through "%s" because write takes a printf format.
        s->get_name_field()->write("%s", "");
        // The unsigned type keeps bytes above 0x7F positive: where char is signed, 0xFF would
        // otherwise arrive as -1.
        for (unsigned char c : text)
            s->get_name_field()->write_char_to_text_field(c);
        // 10 is the line feed code, which the field takes as Return.
        s->get_name_field()->write_char_to_text_field(10);
    }
    std::string msg() {
        const char *t = s->get_message_field()->get_control_text();
        return t ? t : "";
    }
    TempDir tmp;
    std::string root;
    int home = -1;
    // The dialog holds this object's address, so the caller must outlive it; TearDown deletes the
    // dialog while the members still exist.
    CALLER caller;
    FILE_SELECTOR *s = nullptr;
};

TEST_F(FileSelectorTest, NewDialogShowsStarAndListsEverything) {
    open_dialog();
    EXPECT_STREQ(s->get_filename(), "*") << "the type's pattern, not the initial name";
    // The names come sorted by byte value, so the dot file leads, and it is listed like the
    // others.
    EXPECT_EQ(files(), (std::vector<std::string>{".hidden", "a.png", "b.vlm", "c.png"}));
    EXPECT_EQ(dirs(), (std::vector<std::string>{"..", "sub"}));
    EXPECT_STREQ(s->get_cwd_field()->get_control_text(), root.c_str());
    EXPECT_EQ(s->get_combobox()->get_selected(), 0);
    EXPECT_EQ(s->get_control_frame_type(), CT_FILE_SELECTOR);
    EXPECT_EQ(s->get_min_width(), 400);
    EXPECT_EQ(s->get_min_height(), 300);
    // Children in the order of the layout table.
    const char *order[] = {"title", "fname_textfield", "cwd_field", "message", "combobox", "filenames_listbox",
                           "directorynames_listbox", "ok_button", "cancel_button"};
    // The count is asserted, not just expected, so that the loop asks for no child that is
    // missing.
    ASSERT_EQ(s->get_child_count(), 9);
    for (int i = 0; i < 9; i++)
        EXPECT_STREQ(s->get_child(i)->get_name(), order[i]);
}

TEST_F(FileSelectorTest, FileTypesTable) {
    open_dialog();
    const char *labels[] = {"all", "native", "BMP", "GIF", "VLM", "PBM", "PCX",
                            "PGM", "PNG", "PPM", "PS",     "TGA", "TIFF", "VEC"};
    // Index i ties a label to its pattern. "native" and "VLM" share "*.vlm", so a pattern alone
    // does not tell which type was chosen.
    const char *patterns[] = {"*",     "*.vlm", "*.bmp", "*.gif", "*.vlm", "*.pbm", "*.pcx",
                              "*.pgm", "*.png", "*.ppm", "*.ps",  "*.tga", "*.tiff", "*.vec"};
    ASSERT_EQ(s->get_combobox_opt_cnt_func(), 14);
    for (int i = 0; i < 14; i++) {
        EXPECT_STREQ(s->get_combobox_opt_func(i), labels[i]);
        EXPECT_STREQ(FILE_SELECTOR::get_file_type_pattern(i), patterns[i]);
    }
    // The valid indices are 0 to 13; one step beyond either end gives null.
    EXPECT_EQ(s->get_combobox_opt_func(14), nullptr);
    EXPECT_EQ(s->get_combobox_opt_func(-1), nullptr);
}

TEST_F(FileSelectorTest, TypingADirectoryEntersItWithoutCallingBack) {
    open_dialog();
    type("sub");
    EXPECT_EQ(cwd(), root + "/sub");
    EXPECT_EQ(msg(), "dir '" + root + "/sub'");
    // Entering a directory puts the type's pattern back in place of the typed "sub", so the new
    // lists are not filtered by the directory's name.
    EXPECT_STREQ(s->get_filename(), "*");
    EXPECT_EQ(files(), (std::vector<std::string>{"inner.vlm", "pic.png"}));
    EXPECT_EQ(dirs(), (std::vector<std::string>{"..", "deeper"}));
    EXPECT_STREQ(s->get_cwd_field()->get_control_text(), (root + "/sub").c_str());
    EXPECT_TRUE(caller.names.empty());
    // An absolute directory as well.
    type(root);
    EXPECT_EQ(cwd(), root);
    EXPECT_TRUE(caller.names.empty());
}

TEST_F(FileSelectorTest, TypingADirectoryAndANameEntersItAndCallsBack) {
    open_dialog();
    // The part before the last slash is entered and the rest stays in the field. CALLER reads the
    // field during the callback, so "new.vlm" in its list shows that the field was cut down before
    // the call.
    type("sub/new.vlm");
    EXPECT_EQ(cwd(), root + "/sub");
    EXPECT_STREQ(s->get_filename(), "new.vlm");
    EXPECT_EQ(caller.names, std::vector<std::string>{"new.vlm"});
    // A plain name of the working directory is handed over as it is.
    type("other.vlm");
    EXPECT_EQ(cwd(), root + "/sub");
    EXPECT_EQ(caller.names, (std::vector<std::string>{"new.vlm", "other.vlm"}));
}

TEST_F(FileSelectorTest, PatternsChooseTheFilesAndCallNothing) {
    open_dialog();
    type("*.png");
    EXPECT_EQ(files(), (std::vector<std::string>{"a.png", "c.png"}));
    EXPECT_EQ(dirs(), (std::vector<std::string>{"..", "sub"})) << "directories whatever the pattern";
    EXPECT_STREQ(s->get_filename(), "*.png");
    EXPECT_TRUE(caller.names.empty());

    // The type PNG through the combo box.
    s->get_combobox()->item_selected(0, 0);
    // Type 0 has the pattern "*", which brings back all four files and gives the next choice
    // something to narrow.
    EXPECT_EQ(files().size(), 4u);
    s->get_combobox()->item_selected(8, 0);
    EXPECT_STREQ(s->get_filename(), "*.png");
    EXPECT_EQ(msg(), "type 8 '*.png'");
    EXPECT_EQ(files(), (std::vector<std::string>{"a.png", "c.png"}));
    // 14 is one past the last type, so the call must leave even the message of the earlier choice
    // alone.
    s->combobox_log_func(14);
    EXPECT_EQ(msg(), "type 8 '*.png'") << "nothing outside the types";
    EXPECT_TRUE(caller.names.empty());
}

TEST_F(FileSelectorTest, ChoosingFromTheLists) {
    open_dialog();
    // The sorted list is .hidden, a.png, b.vlm, c.png, so index 1 is a.png and index 2 below is
    // b.vlm. Selecting only fills the field; the accepting variant also calls back.
    s->file_item_selected(1, 0);
    EXPECT_EQ(msg(), "file 1 'a.png'");
    EXPECT_STREQ(s->get_filename(), "a.png");
    // An index outside the list is reported with a placeholder in place of the name, and does not
    // reach the caller.
    s->file_item_selected(99, 0);
    EXPECT_EQ(msg(), "file 99 '<<NULL>>'");
    EXPECT_TRUE(caller.names.empty());
    s->file_item_selected_and_accepted(2, 0);
    EXPECT_EQ(caller.names, std::vector<std::string>{"b.vlm"});

    // A directory while the field holds a plain name: everything there is
    // listed and the name stays.
    s->get_name_field()->write("%s", "keep.vlm");
    // Index 0 is "..", so 1 is "sub".
    s->dir_item_selected(1, 0);
    EXPECT_EQ(cwd(), root + "/sub");
    EXPECT_EQ(msg(), "dir 1 'sub'");
    EXPECT_STREQ(s->get_filename(), "keep.vlm");
    EXPECT_EQ(files(), (std::vector<std::string>{"inner.vlm", "pic.png"}));
    // With a pattern in the field, the pattern lists.
    s->get_name_field()->write("%s", "*.vlm");
    s->dir_item_selected(1, 0);  // "deeper"
    EXPECT_EQ(cwd(), root + "/sub/deeper");
    s->dir_item_selected(0, 0);  // ".."
    EXPECT_EQ(cwd(), root + "/sub");
    // pic.png is in this directory too, but the pattern kept in the field filters it out.
    EXPECT_EQ(files(), std::vector<std::string>{"inner.vlm"});
    s->dir_item_selected(5, 0);
    EXPECT_EQ(cwd(), root + "/sub") << "nothing outside the list";
    EXPECT_EQ(caller.names.size(), 1u);
}

TEST_F(FileSelectorTest, CancelAndEscapeAbort) {
    open_dialog();
    CONTROL *b = s->find_control("cancel_button");
    EVENTS ev;
    // The middle of the button is computed from its coordinates, so the test holds wherever the
    // layout puts it. The press alone triggers the action.
    ev.press((b->get_x1() + b->get_x2()) / 2, (b->get_y1() + b->get_y2()) / 2);
    EXPECT_EQ(caller.aborts, 1);
    // 27 is the Escape code; it takes the same path to the caller as the cancel button.
    s->get_name_field()->write_char_to_text_field(27);
    EXPECT_EQ(caller.aborts, 2);
    EXPECT_TRUE(caller.names.empty());
    // OK accepts what the field holds.
    s->get_name_field()->write("%s", "from_ok.vlm");
    b = s->find_control("ok_button");
    ev.press((b->get_x1() + b->get_x2()) / 2, (b->get_y1() + b->get_y2()) / 2);
    EXPECT_EQ(caller.names, std::vector<std::string>{"from_ok.vlm"});
}

// Names that printf would read as directives, and bytes above 0x7F.
TEST_F(FileSelectorTest, OddNamesReachTheCallerByteForByte) {
    const std::string odd = "%s%n %d 'q' \"x\" \xff\x80.vlm";
    touch(root + "/" + odd);
    open_dialog();
    // The index is searched for instead of assumed, so the test does not depend on where this name
    // sorts.
    std::vector<std::string> f = files();
    int at = -1;
    for (size_t i = 0; i < f.size(); i++)
        if (f[i] == odd)
            at = int(i);
    ASSERT_GE(at, 0);
    s->file_item_selected_and_accepted(at, 0);
    EXPECT_EQ(msg(), "file " + std::to_string(at) + " '" + odd + "'");
    ASSERT_EQ(caller.names.size(), 1u);
    EXPECT_EQ(caller.names[0], odd);
    // The typed route is checked separately from the list, since each byte passes through the text
    // field here.
    type(odd);
    ASSERT_EQ(caller.names.size(), 2u);
    EXPECT_EQ(caller.names[1], odd);
}

TEST_F(FileSelectorTest, OverLongPathIsRefusedNotCut) {
    // A working directory of about 4,000 characters: the typed name (at
    // most 255) can make the full path too long.
    std::string part(200, 'd');
    // Twenty levels of 200 characters and a slash add 4,020 to the root's path. Each step uses a
    // relative name, so no single call has to pass the long path.
    for (int i = 0; i < 20; i++) {
        ASSERT_EQ(mkdir(part.c_str(), 0755), 0);
        ASSERT_EQ(chdir(part.c_str()), 0);
    }
    std::string deep = cwd();
    ASSERT_GT(deep.size(), 3900u);
    open_dialog();
    EXPECT_EQ(std::string(s->get_cwd_field()->get_control_text()), deep) << "shown whole";
    // Names whose full path is far over, one over, exactly at and one under
    // the longest accepted.
    const int at_limit = FILE_SELECTOR::MAX_PATH_LEN - int(deep.size()) - 1;
    // The shortest case is at_limit - 1, which must still be a name of at least one character.
    ASSERT_GT(at_limit, 1);
    struct Case {
        int length;
        bool accepted;
    } cases[] = {{250, false}, {at_limit + 1, false}, {at_limit, true}, {at_limit - 1, true}};
    for (const Case &c : cases) {
        caller.names.clear();
        std::string name(size_t(c.length), 'n');
        type(name);
        if (c.accepted) {
            EXPECT_EQ(caller.names, std::vector<std::string>{name}) << c.length;
        } else {
            EXPECT_TRUE(caller.names.empty()) << c.length;
            // The message counts the full path, slash included, not just the typed name.
            EXPECT_EQ(msg(), "path of " + std::to_string(deep.size() + 1 + size_t(c.length)) +
                                 " characters too long (at most 4095)");
        }
        EXPECT_EQ(cwd(), deep);
    }
    // A short name still fits.
    caller.names.clear();
    type("ok.vlm");
    EXPECT_EQ(caller.names, std::vector<std::string>{"ok.vlm"});
}

TEST_F(FileSelectorTest, VanishedWorkingDirectoryIsReportedAndTheListsStay) {
    mkdir((root + "/gone").c_str(), 0755);
    ASSERT_EQ(chdir((root + "/gone").c_str()), 0);
    open_dialog();
    // The file is made after the dialog was drawn, so it appears only through the refresh that
    // follows.
    touch(root + "/gone/x.vlm");
    s->refresh_file_selector();
    EXPECT_EQ(files(), std::vector<std::string>{"x.vlm"});
    // rmdir removes only an empty directory, so the file has to go first.
    unlink((root + "/gone/x.vlm").c_str());
    ASSERT_EQ(rmdir((root + "/gone").c_str()), 0);
    s->refresh_file_selector();
    // getcwd fails with ENOENT once the working directory has been removed.
    EXPECT_EQ(msg(), "error " + std::to_string(ENOENT) + " detected while trying to get current working directory");
    EXPECT_EQ(files(), std::vector<std::string>{"x.vlm"}) << "the old lists stay";
    // The user can still go where a path leads.
    type(root + "/sub");
    EXPECT_EQ(cwd(), root + "/sub");
}


TEST_F(FileSelectorTest, DirectoryThatCannotBeEnteredKeepsEverything) {
    // Mode 0644 lacks the execute bit, without which a directory cannot be entered. Root is exempt
    // from that check, hence the unprivileged run below.
    mkdir((root + "/locked").c_str(), 0644);
    // A decoy: if the dialog dropped "locked/" after failing to enter it, this file of the same
    // name would be handed over instead.
    touch(root + "/a.vlm");
    std::string got = run_unprivileged([&] {
        open_dialog();
        std::string r;
        // From the list.
        std::vector<std::string> d = dirs();
        int at = -1;
        for (size_t i = 0; i < d.size(); i++)
            if (d[i] == "locked")
                at = int(i);
        s->dir_item_selected(at, 0);
        r += msg() + "|" + cwd() + "|";
        // Typed, alone and with a name: the name must not be taken for a
        // file of the working directory.
        type("locked");
        r += msg() + "|" + cwd() + "|";
        type("locked/a.vlm");
        r += msg() + "|" + cwd() + "|" + s->get_filename() + "|" + std::to_string(caller.names.size());
        return r;
    });
    chmod((root + "/locked").c_str(), 0755);
    std::string e = "ERROR " + std::to_string(EACCES) + ": 'NO READ ACESS'";
    // All three attempts give the same error and leave the directory as it was. The field keeps
    // the full typed text and no name was handed over.
    EXPECT_EQ(got, e + "|" + root + "|" + e + "|" + root + "|" + e + "|" + root + "|locked/a.vlm|0");
}

TEST_F(FileSelectorTest, MessageFieldAndCheckingCasts) {
    open_dialog();
    EXPECT_EQ(s->get_message_field(), s->find_control("message"));
    s->get_message_field()->write("error reading from file '%s'", "x.vlm");
    EXPECT_EQ(msg(), "error reading from file 'x.vlm'");
    EXPECT_EQ(get_file_selector_control(static_cast<CONTROL *>(s)), s);
    CONTROL *list = s->get_file_listbox();
    // EXPECT_EXIT runs the statement in a child process, so the exit does not end the test
    // program. A list box is a valid CONTROL but no FILE_SELECTOR; the null pointer below already
    // fails as a CONTROL.
    EXPECT_EXIT(get_file_selector_control(list), ::testing::ExitedWithCode(1), "invalid FILE_SELECTOR");
    EXPECT_EXIT(get_file_selector_control(static_cast<void *>(nullptr)), ::testing::ExitedWithCode(1),
                "invalid CONTROL");
}

}  // namespace
