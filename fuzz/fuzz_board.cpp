// fuzz_board.cpp: the simulated board of the harnesses that need one.
#include "fuzz/fuzz_input.h"

#include "board/sim/sim.h"

#include <cstdlib>
#include <ctime>

// Sets the time zone, then the simulator's clock and root folder; the path returned points into a
// static buffer that mkdtemp fills in, so it outlives the call.
const char* fuzz_board_start()
{
    setenv("TZ", "Europe/Amsterdam", 1);
    tzset();
    static char shm_dir[] = "/dev/shm/qorda-fuzz-XXXXXX";
    static char tmp_dir[] = "/tmp/qorda-fuzz-XXXXXX";
    const char* root = mkdtemp(shm_dir);
    if (!root)
        root = mkdtemp(tmp_dir);
    sim_reset();
    sim_set_virtual_time(true);
    sim_set_root(root ? root : "/tmp/qorda-fuzz");
    return root;
}
