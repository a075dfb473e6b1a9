// filter_response.h: what the loaded IIR filter does to a scenario's
// level, for tests that check a level read back through the whole program.
// The response is computed by the simulated board from the coefficients
// the driver loads, in this process, so a test states no number of its
// own for it.
#pragma once

#include <string>

// The filter a run's output says it loaded last before the text `before`
// (the whole output when `before` is not in it); 0 when none.
int loaded_filter(const std::string& out, const std::string& before);
// The filter's response in dB at a frequency (the board at power-on
// afterwards).
double filter_response_db(int id, double hz);
