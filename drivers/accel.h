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

void accel_biquad_set_1k_8khz();  // 10 Hz to 1 kHz at 8000 Hz
void accel_biquad_set_1k_32khz();  // 10 Hz to 1 kHz at 32000 Hz
void accel_biquad_set_10k_32khz();  // 10 Hz to about 9 kHz at 32000 Hz
double accel_biquad_section(int s, double x);
void accel_biquad_filter_double(const double* in, double* out, int n);
void accel_biquad_filter_float(const float* in, float* out, int n);

// The accelerometer filter ids of the IIR bank that choose the velocity
// pass's set: 214 the 1 kHz set, any other the 10 kHz set.
constexpr int ACCEL_FILTER_1K = 214;
constexpr int ACCEL_READOUT_SAMPLES = 16000;

// Capture of n samples at 32 kHz with the mean removed: 0 when all n
// arrived; -1 when fewer did; a negative driver code.
[[nodiscard]] int acadc_record_block(uint32_t n, int16_t* buffer);
// The accelerometer screen's software read-out: 16000 samples captured,
// filtered and integrated.  0 done; 1 when the capture failed, and then
// nothing is computed (the velocity history keeps what it had).
[[nodiscard]] int acadc_read_software_acceleration(float* velocity, float* acceleration, float* peak, int filter_id);
// Post-processing of a timed accelerometer recording: acceleration and
// velocity RMS of the whole recording, block by block, handed to the
// screen's finished hook (acceleration x 100, velocity).
void postProccessDataAccel(const int16_t* samples, int n, int samplerate);
using accel_post_calc_fn = void (*)(float acceleration, float velocity);
extern accel_post_calc_fn accel_post_calc_hook;  // set by the accelerometer screen

[[nodiscard]] int accel_compute_rms_values(double* y, uint32_t n, float* acceleration, float* peak, float* velocity,
                                           int filter_id);

// Back to the state of a fresh start (the velocity history empty).
void accel_reset_history();

// The software filters as at power-on: no cascade loaded, no history,
// no hook after the calculation.
void Accel_Reset();
