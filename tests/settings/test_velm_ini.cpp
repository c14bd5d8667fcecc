// The shipped data/velm.ini, loaded through the real file path from a
// temporary launch directory, defines every key listed in
// velm_ini_keys.txt and processes without a single report.
#include "settings/db.h"

#include <fstream>
#include <gtest/gtest.h>
#include <vector>

#include "settings_test_util.h"
#include "support/tempdir.h"

namespace {

// Binary mode copies the bytes unchanged. A file that cannot be opened gives an empty string, not
// an error.
std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// One key per line, with blanks trimmed at both ends; blank lines and lines starting with '#' are
// skipped. A missing list file gives an empty vector.
std::vector<std::string> listed_keys() {
    std::vector<std::string> keys;
    std::ifstream in(VELM_SOURCE_DIR "/tests/settings/velm_ini_keys.txt");
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
            line.pop_back();
        size_t start = line.find_first_not_of(" \t");
        // The npos test must come first, as it guards the index into the line.
        if (start == std::string::npos || line[start] == '#')
            continue;
        keys.push_back(line.substr(start));
    }
    return keys;
}

} // namespace

TEST(ShippedSettings, EveryListedKeyIsDefined) {
    static char prog[] = "velm";
    static char *argv[] = {prog, nullptr};
    PARSER::SYMBOL_TABLE::set_arg(1, argv);
    PARSER::SYMBOL_TABLE::set_envp(environ);

    TempDir dir;
    dir.write("velm.ini", read_file(VELM_SOURCE_DIR "/data/velm.ini"));
    launch_dir = strdup(dir.path().c_str());

    std::vector<std::string> keys = listed_keys();
    // With an empty key list the loops below would pass without checking anything.
    ASSERT_GE(keys.size(), 2u);
    // Opened before the first lookup, so that reports made while the settings are read are caught
    // as well.
    CapturedLog log;
    // Missing keys are gathered first, so one failure names them all.
    std::string missing;
    for (const std::string &key : keys)
        if (!x_exist_db_val(key.c_str()))
            missing += " " + key;
    EXPECT_EQ(missing, "") << "keys listed in velm_ini_keys.txt but not defined in data/velm.ini";
    EXPECT_EQ(log.text(), "") << "data/velm.ini reports problems";

    // the text keys read as texts, every other key as an integer
    for (const std::string &key : keys) {
        // An undefined key has already failed above; skipping it avoids a second, misleading
        // failure about its type.
        if (!x_exist_db_val(key.c_str()))
            continue;
        PARSER::VALUE v = PARSER::symbol_table.get_value(key.c_str());
        // A new text key in the list must be named here too, or it is expected to be an integer.
        bool text_key = key == "colour_override.str" || key == "default_font.name";
        EXPECT_EQ(v.get_value_type(), text_key ? PARSER::VALUE::STR_VALUE : PARSER::VALUE::INT_VALUE) << key;
    }
}
