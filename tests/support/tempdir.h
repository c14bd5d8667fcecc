// A temporary directory removed with everything in it at the end of a test.
#ifndef VELM_TESTS_TEMPDIR_H
#define VELM_TESTS_TEMPDIR_H

#include <string>

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::string &path() const { return path_; }
    std::string file(const std::string &name) const { return path_ + "/" + name; }
    void write(const std::string &name, const std::string &text) const;
    std::string read(const std::string &name) const;

  private:
    std::string path_;
};

#endif
