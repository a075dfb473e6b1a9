// fft.h: the spectrum's transform of the recorded blocks.
//
// The recording loop hands every block of the spectrum screen to
// Fft_ProcessSamples: the block is windowed (Hann, Fft_MakeWindow), put
// through the radix-2 transform in double precision (measure/fft_transform,
// the keys served before every stage), and its magnitudes become levels in
// dBuV at the sensor input, one row of fft_spectra per block:
//   a = sqrt(re^2 + im^2) / (n / 2)
//   v = float(a) x 7.62939453125e-05 / fft_gain,  u = v / 1e-6   (single precision)
//   L = 20 log10(u) + sensorus_amp_compensation   (double), a negative L is 0.
// Every K = 8 blocks the rows are averaged as amplitudes,
//   fft_average = 20 log10((sum of 10^(L / 20) over the rows, in row order) / K),
// and the average is drawn (Fft_DrawSpectrum).  fft_gain is 10^(A / 20) of
// the block's amplification A (single precision), so the levels of an
// unclipped signal do not depend on the amplification.
//
// The arrays hold the largest block, 8192 points; n is a power of two from
// 256 to 8192 (the spectrum screen refuses other values).
#pragma once

#include "measure/fft_transform.h"

#include <cstdint>

constexpr int FFT_MAX_POINTS = 8192;
constexpr int FFT_AVERAGE_COUNT = 8;  // K, the spectra per average
constexpr float FFT_VOLTS_PER_STEP = 7.62939453125e-05f;  // 5 V over 65536 converter steps

extern float fft_window[FFT_MAX_POINTS];
extern double fft_input[FFT_MAX_POINTS];
extern double fft_spectra[FFT_AVERAGE_COUNT][FFT_MAX_POINTS];
extern double fft_average[FFT_MAX_POINTS];
extern int32_t fft_count;
extern float fft_gain;
// The path the transform takes: the fastest this machine runs, unless a
// test chooses another.
extern FftPath fft_path;
// Served before every stage of the transform; the spectrum screen sets its
// key poll, null serves nothing.
extern FftStagePoll fft_stage_poll;

void Fft_MakeWindow(int n);
// samples: n values with their mean removed, as the recording loop hands them.
void Fft_ProcessSamples(const int16_t* samples, uint32_t n);
// The transform of fft_input into the next row of fft_spectra, and the
// average when K rows are full; both arguments are the block length.
void Fft_Compute(int n, int n2);
// Its level step: the bins' microvolts (bins 0 .. n/2 - 1, natural order)
// into the next row of fft_spectra, and the average when K rows are full.
void Fft_Levels(int n, const float* microvolts);
// The transform's state back to power-on: no spectra kept, the arrays
// zero, the fastest path, no poll.
void Fft_Reset();
