// Runs a program in a child process and collects what it wrote.
#ifndef VELM_TESTS_RUN_PROGRAM_H
#define VELM_TESTS_RUN_PROGRAM_H

#include <string>
#include <vector>

struct ProgramResult {
    int status = -1;          // exit status, or -1 when killed or not started
    bool timed_out = false;
    std::string out;
    std::string err;
};

struct ProgramOptions {
    std::string cwd;                         // empty: the current directory
    std::vector<std::string> env;            // "NAME=value" added or replaced
    std::vector<std::string> unset_env;      // names removed
    int timeout_ms = 20000;
};

ProgramResult run_program(const std::vector<std::string> &argv, const ProgramOptions &opt = {});

// Starts a program in the background; stdout and stderr go to files.
struct BackgroundProgram {
    int pid = -1;
    std::string out_file, err_file;
    // Waits at most timeout_ms for the exit; kills it after that.
    ProgramResult wait(int timeout_ms);
    ~BackgroundProgram();
};
bool start_program(BackgroundProgram &bp, const std::vector<std::string> &argv, const ProgramOptions &opt,
                   const std::string &out_file, const std::string &err_file);

#endif
