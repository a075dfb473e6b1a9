/*
 * Finds which filter a run's output reports as loaded and computes that filter's gain in decibels
 * on the simulated board.
 */
#include "support/filter_response.h"

#include "board/sim/sim.h"
#include "drivers/iir.h"

#include <cmath>
#include <cstdlib>

int loaded_filter(const std::string& out, const std::string& before)
{
    const std::string mark = "load iir Filter  Number(";
    size_t at = out.rfind(mark, out.find(before));
    return at == std::string::npos ? 0 : atoi(out.c_str() + at + mark.size());
}

double filter_response_db(int id, double hz)
{
    sim_reset();
    sim_set_virtual_time(true);
    // Stays 0 when opening or loading fails, which makes the result minus infinity.
    double gain = 0;
    if (iir_open() == 0 && iir_load_coefficients(id) == 0)
        gain = sim_iir_gain_at(hz);
    (void)iir_close();
    sim_reset();
    return 20.0 * std::log10(gain);
}
