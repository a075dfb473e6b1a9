// accel.h: software filtering of accelerometer signals.
//
// A cascade of four biquad sections in double precision, with three fixed
// coefficient sets (two high-pass and two low-pass sections each), shared
// by the accelerometer read-out and the recording loop; every use loads a
// set first, which resets the cascade's state.  accel_compute_rms_values
// turns a filtered acceleration signal at 32 kHz into acceleration RMS,
// velocity RMS (averaged over the last three read-outs) and peak.
#pragma once

#include <cstdint>

void accel_biquad_set_1k_8khz();     // 10 Hz to 1 kHz at 8000 Hz
void accel_biquad_set_1k_32khz();    // 10 Hz to 1 kHz at 32000 Hz
void accel_biquad_set_10k_32khz();   // 10 Hz to about 9 kHz at 32000 Hz
double accel_biquad_section(int s, double x);
void accel_biquad_filter_double(const double* in, double* out, int n);
void accel_biquad_filter_float(const float* in, float* out, int n);

// The accelerometer filter ids of the IIR bank that choose the velocity
// pass's set: 214 the 1 kHz set, any other the 10 kHz set.
constexpr int ACCEL_FILTER_1K = 214;
constexpr int ACCEL_READOUT_SAMPLES = 16000;

int accel_compute_rms_values(double* y, uint32_t n, float* acceleration, float* peak, float* velocity, int filter_id);

// Back to the state of a fresh start (the velocity history empty).
void accel_reset_history();
