// The settings store through the real file path: a temporary launch
// directory holding a velm.ini, typed look-ups, missing keys, first-use
// loading, "reload setup" and the launch directory itself.
#include "settings/db.h"

#include <filesystem>
#include <gtest/gtest.h>

#include "settings_test_util.h"
#include "support/tempdir.h"

namespace {

// Checks the settings look-ups against a real velm.ini in a temporary launch directory. The first
// look-up loads the file into the parser's symbol table, later ones read only that table, and
// reload_setup processes the file again. The fixture's tests share one directory and one table, so
// those that rewrite the file put kSettings back. Errors that stop the program are provoked in a
// child process, which leaves the state of the test program as it was.
const char *const kSettings = "screen_xlen = 1024\n"
                              "screen_ylen = 768\n"
                              "{ file_sel\n"
                              "width = 400\n"
                              "height = width - 100\n"
                              "}\n"
                              "db_int = 42\n"
                              "db_real = 2.9\n"
                              "db_neg_real = -2.9\n"
                              "db_quarter = 0.25\n"
                              "db_text_num = '300'\n"
                              "db_text_hex = '0x10'\n"
                              "db_text_oct = '010'\n"
                              "db_text_abc = 'abc'\n"
                              "db_text_real = '2.5e3'\n"
                              "db_removed = 1\n"
                              "db_changed = 1\n";

// The directory is static because the settings are loaded once per process: a new directory for
// each test would not be read.
class SettingsDb : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir = new TempDir;
        dir->write("velm.ini", kSettings);
        // The file is written and launch_dir set before the first look-up, which is what triggers
        // loading. launch_dir gets its own copy of the path.
        launch_dir = strdup(dir->path().c_str());
    }
    // Each test may run alone: make sure the file was processed once.
    void SetUp() override { x_exist_db_val("screen_xlen"); }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }
    static TempDir *dir;
};

TempDir *SettingsDb::dir = nullptr;

// Runs fn in a child; it must stop with status 1 and the log must hold message.
void expect_fatal(const std::function<void()> &fn, const std::string &message) {
    // A function that returns lets the child end with status 0, so status 1 shows that it was
    // stopped on the way.
    ChildResult r = run_in_child(fn);
    EXPECT_EQ(r.status, 1) << message << "\n" << r.log;
    EXPECT_NE(r.log.find(message), std::string::npos) << "log: " << r.log;
}

} // namespace

TEST_F(SettingsDb, LoadsOnFirstUseFromTheLaunchDirectory) {
    int x = 0;
    get_db_val("screen_xlen", x);
    EXPECT_EQ(x, 1024);
    EXPECT_EQ(std::string(full_path_buff), dir->file("velm.ini"));
    // processed once: a later change of the file is not seen by look-ups
    dir->write("velm.ini", std::string(kSettings) + "db_late = 1\n");
    // SetUp has already caused the load, so the line added to the file stays unknown.
    EXPECT_EQ(x_exist_db_val("db_late"), 0);
    dir->write("velm.ini", kSettings);
}

// Integer and float reading of one text can differ. '010' is octal as an integer, 8, but decimal
// as a float, 10; '2.5e3' stops at the point as an integer, 2, but gives 2500 as a float.
// file_sel.height is worked out while loading, 400 - 100, with width found in the same scope.
TEST_F(SettingsDb, ConversionsThroughEachLookUpType) {
    static const struct {
        const char *key;
        int as_int;
        double as_double;
        const char *as_text;
    } cases[] = {
        {"db_int", 42, 42.0, "42"},
        {"db_real", 2, 2.9, "2.9"},
        {"db_neg_real", -2, -2.0, "-2"},   // a negated literal is already an integer
        {"db_quarter", 0, 0.25, "0.25"},
        {"db_text_num", 300, 300.0, "300"},
        {"db_text_hex", 16, 16.0, "0x10"},
        {"db_text_oct", 8, 10.0, "010"},
        {"db_text_abc", 0, 0.0, "abc"},
        {"db_text_real", 2, 2500.0, "2.5e3"},
        {"file_sel.width", 400, 400.0, "400"},
        {"file_sel.height", 300, 300.0, "300"},
    };
    for (const auto &c : cases) {
        // No case expects -1, so a look-up that leaves its output alone is noticed.
        int i = -1;
        long l = -1;
        double d = -1;
        char *t = nullptr;
        get_db_val(c.key, i);
        get_db_val(c.key, l);
        get_db_val(c.key, d);
        get_db_val(c.key, t);
        EXPECT_EQ(i, c.as_int) << c.key;
        EXPECT_EQ(l, c.as_int) << c.key;
        EXPECT_DOUBLE_EQ(d, c.as_double) << c.key;
        ASSERT_NE(t, nullptr);
        EXPECT_STREQ(t, c.as_text) << c.key;
        // The caller owns the text and frees it with delete[].
        delete[] t;
        EXPECT_EQ(x_exist_db_val(c.key), 1) << c.key;
    }
    // each text look-up hands out a copy of its own
    char *a = nullptr, *b = nullptr;
    get_db_val("db_text_abc", a);
    get_db_val("db_text_abc", b);
    EXPECT_NE(a, b);
    delete[] a;
    delete[] b;
}

// The same key gives a quiet 0 from x_exist_db_val but stops the program in get_db_val, so
// optional settings have to be asked for with the former first.
TEST_F(SettingsDb, MissingKeysAreFatalForLookUpsOnly) {
    static const char *const missing[] = {
        "file_sel",          // names a member scope only
        "nosuch",            //
        "nosuch.width",      //
        "file_sel.nosuch",   //
        "db_int.sub",        // a value without members
        "file_sel..width",   // empty parts never match
        "file_sel.width.",   //
        "width",             // made at the top level by the lexer, without a value
    };
    for (const char *key : missing) {
        EXPECT_EQ(x_exist_db_val(key), 0) << key;
        expect_fatal(
            [key] {
                int v;
                get_db_val(key, v);
            },
            std::string(" : could not find symbol '") + key + "' in velm.ini\n");
    }
    // The look-up for texts is an overload of its own and has to stop in the same way.
    expect_fatal(
        [] {
            char *t;
            get_db_val("nosuch", t);
        },
        "could not find symbol 'nosuch' in velm.ini\n");
}

// The longest name accepted has 254 characters, and the most parts are ten. Beyond either limit
// even x_exist_db_val stops the program instead of answering 0.
TEST_F(SettingsDb, KeyLengthAndPartLimits) {
    std::string key254(254, 'k');
    EXPECT_EQ(x_exist_db_val(key254.c_str()), 0);
    EXPECT_EQ(x_exist_db_val("a.b.c.d.e.f.g.h.i.j"), 0);   // ten parts
    std::string key255(255, 'k');
    expect_fatal([&key255] { x_exist_db_val(key255.c_str()); }, " : name too long\n");
    std::string key300(300, 'k');
    expect_fatal([&key300] { x_exist_db_val(key300.c_str()); }, " : name too long\n");
    expect_fatal([] { x_exist_db_val("a.b.c.d.e.f.g.h.i.j.k"); }, " : too many parts in name\n");
}

TEST_F(SettingsDb, ReloadAssignsOverAndRemovesNothing) {
    int v = 0;
    get_db_val("db_changed", v);
    // The 1 must come from the first load, or the 2 found after the reload would prove nothing.
    ASSERT_EQ(v, 1);
    dir->write("velm.ini", "db_changed = 2\n{ file_sel\nwidth = 500\n}\n");
    CapturedLog log;
    EXPECT_EQ(reload_setup(), 1);
    get_db_val("db_changed", v);
    EXPECT_EQ(v, 2);
    get_db_val("db_removed", v);
    EXPECT_EQ(v, 1);   // deleted from the file, still known
    get_db_val("file_sel.width", v);
    EXPECT_EQ(v, 500);
    // A reload that succeeds writes no report.
    EXPECT_EQ(log.text(), "");
    dir->write("velm.ini", kSettings);
    // Putting the file back is not enough, since look-ups read the table; loading it again
    // restores the values for the tests that follow.
    load_setup(nullptr);
    get_db_val("file_sel.width", v);
    EXPECT_EQ(v, 400);
}

TEST_F(SettingsDb, ReloadWithAnErrorKeepsTheProgramAndTheValuesRead) {
    std::string self = dir->file("self.ini");
    // A file that includes itself runs into the nesting limit, which the last case needs.
    dir->write("self.ini", "#include '" + self + "'\n");
    static const struct {
        const char *text;
        const char *message;
    } cases[] = {
        {"rl_a = 2\n}\nrl_b = 2\n", "file '%s' line 2: unmatched '}' found\n"},
        {"rl_a = 2\n{ rl_scope\nrl_c = 1\n#endif\nrl_b = 2\n", "file '%s' line 4: unmatched #endif\n"},
        {"rl_a = 2\nrl_b = ,\n", "file '%s' line 1: invalid char ',' found\n"},
        {"rl_a = 2\nrl_b = rl_never & 1\n", " : invalid value type\n"},
        {"rl_a = 2\n#if 1\n#include 'SELF'\n#endif\n", "#include nested too deeply"},
    };
    for (const auto &c : cases) {
        // Each case starts with rl_a at 1, so the 2 found later must come from the reload that
        // failed.
        run_settings("rl_a = 1\n");
        std::string text = c.text;
        // SELF stands for the path of self.ini, which is known only at run time; %s in the
        // messages is filled in the same way.
        size_t at = text.find("SELF");
        if (at != std::string::npos)
            text.replace(at, 4, self);
        dir->write("velm.ini", text);
        CapturedLog log;
        EXPECT_EQ(reload_setup(), 0) << c.text;
        std::string message = c.message;
        if ((at = message.find("%s")) != std::string::npos)
            message.replace(at, 2, full_path_buff);
        EXPECT_TRUE(log.has(message)) << c.text << "\nlog: " << log.text();
        // A second report follows the error itself and tells that the reload was cut short.
        EXPECT_TRUE(log.has("reload of settings file '" + std::string(full_path_buff) +
                            "' stopped at the error above; the values read so far are kept\n"))
            << log.text();
        int v = 0;
        get_db_val("rl_a", v);
        EXPECT_EQ(v, 2) << c.text;   // read before the error
        // rl_b is missing either because reading stopped before its line or because its own
        // assignment failed.
        EXPECT_EQ(x_exist_db_val("rl_b"), 0) << c.text;
        // the parser is back at the top level and ready for the next file
        EXPECT_EQ(PARSER::symbol_table_variable, nullptr);
        // The second case stops inside rl_scope and the last one inside nested includes. If these
        // were not unwound, names in the next file would land in the wrong scope.
        EXPECT_EQ(PARSER::symbol_table_stk_ptr, 0);
        EXPECT_EQ(PARSER::include_depth, 0);
        EXPECT_STREQ(PARSER::fname, "<<stdin>>");
    }
    // a file that cannot be opened is reported as well
    std::filesystem::remove(dir->file("velm.ini"));
    CapturedLog log;
    EXPECT_EQ(reload_setup(), 0);
    EXPECT_TRUE(log.has("error 2 detected while trying to open file '" + dir->file("velm.ini") + "' for reading\n"))
        << log.text();
    dir->write("velm.ini", kSettings);
    // A failed reload does not block later ones.
    EXPECT_EQ(reload_setup(), 1);
    EXPECT_EQ(x_exist_db_val("rl_b"), 0);
}

TEST(SettingsDbStartUp, ErrorsInTheFileAtStartUpAreFatal) {
    TempDir dir;
    dir.write("velm.ini", "su_a = 1\n}\n");
    // The child works on its own copy of launch_dir and full_path_buff, so changing them here does
    // not affect the other tests. The stray brace that a reload survives stops the program on the
    // first load.
    ChildResult r = run_in_child([&dir] {
        launch_dir = strdup(dir.path().c_str());
        full_path_buff = nullptr;   // as at start-up: nothing processed yet
        x_exist_db_val("su_a");
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.log.find("file '" + dir.file("velm.ini") + "' line 2: unmatched '}' found\n"), std::string::npos)
        << r.log;

    TempDir empty;
    // The directory has no velm.ini at all, and at start-up that is fatal as well.
    r = run_in_child([&empty] {
        launch_dir = strdup(empty.path().c_str());
        full_path_buff = nullptr;
        int v;
        get_db_val("screen_xlen", v);
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.log.find("error 2 detected while trying to open file '" + empty.file("velm.ini") + "' for reading\n"),
              std::string::npos)
        << r.log;
}

TEST(SettingsLaunchDir, IsTheProgramDirectoryNotTheWorkingDirectory) {
    // On Linux this link leads to the running program file, which gives the expected directory
    // without relying on argv.
    std::string exe_dir = std::filesystem::canonical("/proc/self/exe").parent_path().string();
    TempDir elsewhere;
    std::string saved = std::filesystem::current_path().string();
    // Moving away first makes the two directories differ, so an answer taken from the working
    // directory would fail the test.
    std::filesystem::current_path(elsewhere.path());
    set_launch_dir("velm");   // started through PATH: argv[0] has no directory
    // Restored before the checks, because a failed ASSERT leaves the test at once, and before the
    // temporary directory goes away.
    std::filesystem::current_path(saved);
    ASSERT_NE(launch_dir, nullptr);
    EXPECT_EQ(std::string(launch_dir), exe_dir);
    EXPECT_NE(std::string(launch_dir).back(), '/');
}
