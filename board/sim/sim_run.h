// sim_run.h: starting the instrument on the simulated board.
//
// The board options come first on the command line; everything else is
// the instrument's own command line ("-server").
//   --root DIR        folder that holds the instrument's file system
//                     (default ./qorda-root)
//   --scenario FILE   scenario: settings and timed events (repeatable)
//   --keys FILE       timed key records, same format (repeatable)
//   --virtual         virtual time: sleeps take no real time
//   --real            real time (the default)
//   --until SECONDS   end the run with SIGINT at this board time
//   --journal FILE    write the board's journal there
//   --no-demo         no demo route database on a root that has none
#pragma once

#include <string>
#include <vector>

struct SimRunOptions {
    std::string root = "qorda-root";
    std::vector<std::string> scenarios;
    bool virtual_time = false;
    double until_s = 0;
    std::string journal;
    std::vector<std::string> instrument_args;  // argv[0] first
    bool help = false;
    bool demo = true;  // make the demo database when none exists
};

// Parses the board options; -1 with a message on stderr for a bad one.
[[nodiscard]] int sim_parse_options(int argc, char** argv, SimRunOptions* opts);
// Resets the board and sets it up from the options; -1 when a scenario fails.
[[nodiscard]] int sim_prepare(const SimRunOptions& opts);
extern const char* const sim_usage;
