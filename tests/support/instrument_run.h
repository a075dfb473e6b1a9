// instrument_run.h: runs the whole instrument (the qordaapp program) on the
// simulated board in a child process, on virtual time, so that every run
// starts from power-on, and collects what it left.  Tests that drive single
// modules in this process use the board directly (board/sim/sim.h).
#pragma once

#include <functional>
#include <string>
#include <vector>

struct InstrumentRun {
    std::string root;  // the instrument's file system
    std::string scenario;  // scenario text
    std::vector<std::string> args;  // instrument command line after argv[0]
    std::vector<std::string> wrapper;  // a program the instrument runs under and its options (valgrind)
    double until_s = 30;  // SIGINT at this board time
    bool prepare_only = false;  // only make the root's folders
    bool demo = false;  // the demo route database when none exists
    bool real_time = false;  // the board clock on real time (a client talks to it)
    // Called while the program runs, with the path its standard output
    // goes to (line-buffered); the run then goes on to its end.
    std::function<void(const std::string& out_path)> while_running;

    // Results.
    int status = -1;  // process exit code, or 128 + signal
    int pid = 0;  // the child's process id
    std::string out;  // standard output
    std::string err;  // standard error
    std::vector<std::string> journal;  // the board's journal
};

// A fresh, empty folder under the test's temporary directory.
std::string test_root(const std::string& name);
// A folder under the same directory that no test has used before: the
// board's root that every test starts with.
std::string unused_root();
// Makes run.root's folders and the demo route database in them, then runs
// sql on that database: "" when done, else what failed.
std::string prepare_demo_db_with(InstrumentRun& run, const std::string& sql);
// The same with the demo hatch test database ("/home/brisel.db").
std::string prepare_demo_hatch_db_with(InstrumentRun& run, const std::string& sql);
// Runs the instrument; the results are filled into run.
void run_instrument(InstrumentRun& run);
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& text);
bool file_exists(const std::string& path);
// Waits until the text after `after` in the file (a running program's
// output, while_running's path) holds `what`; false after the seconds given.
bool wait_for(const std::string& path, const std::string& after, const std::string& what, double seconds);
// What a shell command printed on its standard output and error.
std::string command_output(const std::string& command);
// "" when the host has the command tool on its PATH, else a message naming the
// Debian package that brings it (tools/install-deps installs them all).
std::string host_tool_missing(const std::string& tool, const std::string& package);
// Journal lines without their time stamps.
std::vector<std::string> journal_events(const InstrumentRun& run);
bool journal_has(const InstrumentRun& run, const std::string& event);

// The key records the program read ("key 0x.. after N passes" in the
// journal) and the most passes of its loop one of them waited.
struct KeyPace {
    unsigned keys = 0;
    unsigned slowest = 0;
};
KeyPace key_pace(const InstrumentRun& run);

// The key records of one key at t seconds: a release, the press 50 ms later
// and its release, so that a screen's key lock never drops the press.
std::string key_stroke(double t, const std::string& key);

// The first column of the first row of sql in the run's route database, as
// text ("" for none); read-only, on a connection of its own.
std::string run_db_text(const InstrumentRun& run, const std::string& sql);
// The same in another database of the run's root (its path on the
// instrument, "/home/brisel.db").
std::string run_db_text_in(const InstrumentRun& run, const std::string& db_path, const std::string& sql);
