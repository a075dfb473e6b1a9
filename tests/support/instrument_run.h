// instrument_run.h: runs the whole instrument on the simulated board, the
// qordaapp program started afresh in a child process of its own (so that
// every run starts from the program's power-on state, whatever the tests
// of this binary did to the modules' state), and collects what it left.
#pragma once

#include <string>
#include <vector>

struct InstrumentRun {
    std::string root;                       // the instrument's file system
    std::string scenario;                   // scenario text
    std::vector<std::string> args;          // instrument command line after argv[0]
    double until_s = 30;                    // SIGINT at this board time
    bool prepare_only = false;

    // Results.
    int status = -1;                        // process exit code, or 128 + signal
    std::string out;                        // standard output
    std::string err;                        // standard error
    std::vector<std::string> journal;       // the board's journal
};

// A fresh, empty folder under the test's temporary directory.
std::string test_root(const std::string& name);
// Runs the instrument; the results are filled into run.
void run_instrument(InstrumentRun& run);
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& text);
bool file_exists(const std::string& path);
// Journal lines without their time stamps.
std::vector<std::string> journal_events(const InstrumentRun& run);
bool journal_has(const InstrumentRun& run, const std::string& event);
