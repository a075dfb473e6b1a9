// sim_main.cpp: the process entry on the simulated board.
#include "board/sim/sim_run.h"
#include "core/qordaapp.h"
#include "tools/demo_db.h"

#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    SimRunOptions opts;
    if (sim_parse_options(argc, argv, &opts) != 0 || opts.help) {
        fputs(sim_usage, opts.help ? stdout : stderr);
        return opts.help ? 0 : 2;
    }
    if (sim_prepare(opts) != 0)
        return 2;
    // A person starting the instrument on a fresh root gets a route to walk.
    if (opts.demo && (demo_db_ensure_route_database() != 0 || demo_db_ensure_tank_test_database() != 0))
        return 2;
    std::vector<char*> args;
    for (std::string& a : opts.instrument_args)
        args.push_back(a.data());
    args.push_back(nullptr);
    setvbuf(stdout, nullptr, _IOLBF, 0);
    return qordaapp_main(static_cast<int>(args.size() - 1), args.data());
}
