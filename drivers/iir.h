// iir.h: the FPGA's IIR filter bank.
//
// The FPGA filters the signal with three second-order sections, each with
// its own gain, and an output gain, all Q14 (16384 = 1.0).  The system
// holds thirteen fixed filters, 211 to 223, and loads one into the FPGA's
// coefficient memory through a write-and-verify port: every coefficient is
// written, read back and written again until it matches, at most 10 times.
//
// Coefficient addresses: section s at 8s (gain), 8s + 1 to 8s + 3 (b0 to
// b2), 8s + 4 and 8s + 5 (a1, a2); address 7 the output gain.
//
// State: the current filter id (0 until start-up loads 219, and 0 again
// while a load is under way).  A filter becomes current only once its load
// has been verified, so a failed load is never taken for a loaded one and
// the next load writes again.  The open also opens the AC converter client for the rest of the
// system; the close closes that client too (which closes it once).
//
// Errors: 0, or -1 (unknown or refused id, a coefficient that never read
// back).  An AC converter that does not open ends the process with its
// result as exit code; a failed mapping ends it with code 1.
#pragma once

#include <array>
#include <cstdint>

using iir_filter_id = int;

// The fixed description of one filter: NUM then DEN, seven rows of three,
// as a filter-design tool exports a cascade of three sections.
struct IirFilterRecord {
    std::array<std::array<int16_t, 3>, 7> num;
    std::array<std::array<int16_t, 3>, 7> den;
};
static_assert(sizeof(IirFilterRecord) == 42 * sizeof(int16_t));

constexpr int IIR_WRITE_ATTEMPTS = 10;
constexpr iir_filter_id IIR_FIRST_FILTER = 211;
constexpr iir_filter_id IIR_LAST_FILTER = 223;
constexpr iir_filter_id IIR_DEFAULT_ACCELERO_FILTER = 214;

[[nodiscard]] int iir_open();
[[nodiscard]] int iir_close();
[[nodiscard]] int iir_fpgamap();
[[nodiscard]] int iir_fpgaunmap();

[[nodiscard]] int iir_load_filter(iir_filter_id id);
[[nodiscard]] int iir_load_coefficients(iir_filter_id id);
[[nodiscard]] int iir_write_coefficient(uint8_t address, int16_t value);
const IirFilterRecord* iir_get_filter_record(iir_filter_id id);
void iir_get_filter_band_text(iir_filter_id id, char* buffer);
int iir_filter_exists(iir_filter_id id);
int iir_is_accelero_filter(iir_filter_id id);
iir_filter_id iir_get_accelero_filter();
iir_filter_id iir_get_current_filter();
iir_filter_id iir_get_default_accelero_filter();
[[nodiscard]] int changeAcceleroFilter(uint8_t ignored);

// The 19 addresses in the order a load writes them.
constexpr std::array<uint8_t, 19> iir_load_order = {0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, 16, 17, 18, 19, 20, 21, 7};

// The filter bank's client as at power-on: unmapped, no filter loaded.
void Iir_Reset();
