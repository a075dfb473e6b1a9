// sim_run.cpp: the board options and the set-up of a run.
#include "board/sim/sim_run.h"

#include "board/sim/sim.h"
#include "board/sim/sim_internal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

// Turns the command line into a SimRunOptions and then brings the simulated board into the state
// those options ask for. Parsing only fills the struct and touches no board state, so a bad option
// ends the run before anything is set up. Preparing starts from a reset board, fixes time mode and
// root, then applies the scenario files, and stops at the first step that fails.
const char* const sim_usage = "usage: qordaapp [board options] [instrument options]\n"
                              "board options:\n"
                              "  --root DIR        instrument file system root (default ./qorda-root)\n"
                              "  --scenario FILE   scenario settings and timed events (repeatable)\n"
                              "  --keys FILE       timed key records (repeatable)\n"
                              "  --virtual         virtual time: sleeps take no real time\n"
                              "  --real            real time (default)\n"
                              "  --until SECONDS   stop the run with SIGINT at that board time\n"
                              "  --journal FILE    write what the board saw to FILE\n"
                              "  --no-demo         no demo route database on a root that has none\n"
                              "instrument options:\n"
                              "  -server           start the TCP command server\n";

int sim_parse_options(int argc, char** argv, SimRunOptions* opts)
{
    opts->instrument_args.clear();
    opts->instrument_args.push_back(argc > 0 ? argv[0] : "qordaapp");
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument whatever it looks like and moves i past it, so "--root
        // --virtual" names a folder "--virtual" and leaves the time mode alone.
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                fprintf(stderr, "qordaapp: %s needs a value\n", name);
                return nullptr;
            }
            return argv[++i];
        };
        if (a == "--root" || a == "--scenario" || a == "--keys" || a == "--until" || a == "--journal") {
            const char* v = value(a.c_str());
            if (!v)
                return -1;
            if (a == "--root")
                opts->root = v;
            else if (a == "--scenario" || a == "--keys")
                opts->scenarios.push_back(v);
            else if (a == "--journal")
                opts->journal = v;
            else {
                char* end = nullptr;
                opts->until_s = strtod(v, &end);
                // Board times are microseconds in 64 bits: a bound beyond a
                // century is no bound of a run.
                constexpr double LATEST_S = 100.0 * 365 * 24 * 3600;
                // Written as a negated range so that NaN, which fails every comparison, is refused
                // too. An empty value converts to 0 and is refused with it.
                if (*end || !(opts->until_s > 0 && opts->until_s <= LATEST_S)) {
                    fprintf(stderr, "qordaapp: --until needs seconds above 0\n");
                    return -1;
                }
            }
        } else if (a == "--no-demo") {
            opts->demo = false;
        } else if (a == "--virtual") {
            opts->virtual_time = true;
        } else if (a == "--real") {
            opts->virtual_time = false;
        } else if (a == "--help" || a == "-h") {
            opts->help = true;
        } else {
            // An unknown option is no error here: it goes on to the instrument in its original
            // order.
            opts->instrument_args.push_back(a);
        }
    }
    return 0;
}

int sim_prepare(const SimRunOptions& opts)
{
    sim_reset();
    sim_set_virtual_time(opts.virtual_time);
    sim_set_root(opts.root);
    // Comes after sim_set_root, because the database belongs under that root.
    if (sim_provide_instrument_files() != 0) {
        fprintf(stderr, "qordaapp: could not make the static database in %s/home\n", opts.root.c_str());
        return -1;
    }
    sim_set_journal_file(opts.journal);
    sim_set_time_limit_s(opts.until_s);
    // Under virtual time the terminal stays off even when stdin is one.
    sim_set_terminal(!opts.virtual_time && isatty(STDIN_FILENO));
    // Files run in command-line order, with --scenario and --keys in one list. A "time_limit" line
    // calls the same setter as --until, but later.
    for (const std::string& s : opts.scenarios)
        if (sim_scenario_file(s) != 0)
            return -1;
    sim_terminal_start();
    return 0;
}
