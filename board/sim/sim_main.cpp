// sim_main.cpp: the process entry on the simulated board.
#include "board/sim/sim.h"
#include "board/sim/sim_run.h"
#include "app/qordaapp.h"
#include "tools/demo_db.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The demo board's internal sensor hears a machine whose ultrasound rises
// and falls: 20 to 60 dBuV at 39 kHz in steps of 5 dB every two seconds,
// for an hour, so that a person sees the level follow it.
std::string demo_signal()
{
    static constexpr int levels[] = {20, 25, 30, 35, 40, 45, 50, 55, 60, 55, 50, 45, 40, 35, 30, 25};
    std::string text = "signal 1 dbuv 20 39000\n";
    char line[64];
    for (int step = 1; step < 1800; ++step) {
        snprintf(line, sizeof line, "%d set signal 1 dbuv %d 39000\n", 2 * step, levels[step % 16]);
        text += line;
    }
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    SimRunOptions opts;
    if (sim_parse_options(argc, argv, &opts) != 0 || opts.help) {
        fputs(sim_usage, opts.help ? stdout : stderr);
        return opts.help ? 0 : 2;
    }
    if (sim_prepare(opts) != 0)
        return 2;
    // Unless a scenario sets a signal, the demo board carries a changing one.
    if (opts.demo && !sim_scenario_sets_signal() && sim_scenario_text(demo_signal()) != 0)
        return 2;
    // A person starting the instrument on a fresh root gets a route to walk.
    if (opts.demo &&
        (demo_db_ensure_route_database() != 0 || demo_db_ensure_tank_test_database() != 0 ||
         demo_db_ensure_hatch_test_database() != 0))
        return 2;
    // The databases' disk from here on is the board's: the demo above is
    // on it already, the program's own writes count against db_space.
    sim_db_space_install();
    std::vector<char*> args;
    for (std::string& a : opts.instrument_args)
        args.push_back(a.data());
    args.push_back(nullptr);
    setvbuf(stdout, nullptr, _IOLBF, 0);
    return qordaapp_main(static_cast<int>(args.size() - 1), args.data());
}
