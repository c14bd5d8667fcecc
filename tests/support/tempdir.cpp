/*
 * Makes a uniquely named directory under TMPDIR, or /tmp when that is unset or empty, and deletes
 * it on destruction.
 */
#include "support/tempdir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

TempDir::TempDir() {
    const char *base = getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/velm-test-XXXXXX";
    // mkdtemp fills in the X's in place; on failure path_ stays empty and nothing is removed
    // later.
    char *p = mkdtemp(tmpl.data());
    if (p)
        path_ = p;
}

TempDir::~TempDir() {
    if (!path_.empty()) {
        // With an error code, a failed removal doesn't throw.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
}

void TempDir::write(const std::string &name, const std::string &text) const {
    std::ofstream out(file(name), std::ios::binary);
    out << text;
}

std::string TempDir::read(const std::string &name) const {
    std::ifstream in(file(name), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
