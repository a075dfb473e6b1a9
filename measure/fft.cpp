// fft.cpp: the spectrum's transform of the recorded blocks.
#include "measure/fft.h"

#include "store/amplification.h"
#include "measure/fft_screen.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// Turns each recorded block into a row of levels and every eighth block into an averaged spectrum.
// Fft_ProcessSamples windows the block into fft_input, Fft_Compute transforms a copy, and
// Fft_Levels fills the row that fft_count selects. fft_window must already be made for the same
// block length.
float fft_window[FFT_MAX_POINTS];
double fft_input[FFT_MAX_POINTS];
double fft_spectra[FFT_AVERAGE_COUNT][FFT_MAX_POINTS];
double fft_average[FFT_MAX_POINTS];
int32_t fft_count = 0;
float fft_gain = 1.0f;
FftPath fft_path = fft_best_path();
FftStagePoll fft_stage_poll = nullptr;

namespace {

FftTables tables;
// The transform's two arrays, apart in memory so that their power-of-two
// strides do not meet in the same cache sets.
alignas(64) double work_re[FFT_MAX_POINTS + 64];
alignas(64) double work_im[FFT_MAX_POINTS + 64];
double* const real_part = work_re;
// The 40 doubles of offset fit in the 64 spare ones at the end of work_im.
double* const imaginary_part = work_im + 40;
float microvolts[FFT_MAX_POINTS / 2];

bool valid_size(int n) { return n >= 2 && n <= FFT_MAX_POINTS && (n & (n - 1)) == 0; }

}  // namespace

void Fft_MakeWindow(int n)
{
    if (n < 2 || n > FFT_MAX_POINTS)
        return;
    // The division needs n of at least 2. The window is 0 at both ends.
    const float d = 1.0f / static_cast<float>(n - 1);
    for (int i = 0; i < n; ++i)
        fft_window[i] = 0.5f * (1.0f - static_cast<float>(std::cos(2.0 * M_PI * i * static_cast<double>(d))));
}

void Fft_ProcessSamples(const int16_t* samples, uint32_t n)
{
    printf(" FFT Sample %d", static_cast<int>(n));
    if (!valid_size(static_cast<int>(n)))
        return;
    // 20 dB gives a gain of 10, which the transform divides out again.
    fft_gain = std::pow(10.0f, static_cast<float>(SensorUS_GetAmplification()) / 20.0f);
    for (uint32_t i = 0; i < n; ++i)
        fft_input[i] = static_cast<double>(static_cast<float>(samples[i]) * fft_window[i]);
    Fft_Compute(static_cast<int>(n), static_cast<int>(n));
    // Fft_Levels leaves the count at 8, one past the last row, so it must return to 0 before the
    // next block.
    if (fft_count == FFT_AVERAGE_COUNT) {
        Fft_DrawSpectrum(FFT_BAR_SCALE);
        fft_count = 0;
    }
}

void Fft_Compute(int n, int n2)
{
    (void)n2;
    if (!valid_size(n))
        return;
    fft_transform_tables(&tables, n);
    memcpy(real_part, fft_input, sizeof(double) * static_cast<size_t>(n));
    fft_transform_microvolts(fft_path, tables, real_part, imaginary_part, FFT_VOLTS_PER_STEP, fft_gain, microvolts,
                             fft_stage_poll);
    Fft_Levels(n, microvolts);
}

void Fft_Levels(int n, const float* bin_microvolts)
{
    const double compensation = static_cast<double>(sensorus_amp_compensation);
    double* row = fft_spectra[fft_count];
    for (int k = 0; k < n / 2; ++k) {
        double level = 20.0 * std::log10(static_cast<double>(bin_microvolts[k])) + compensation;
        // Written as a negation so that NaN, too, becomes 0, like the minus infinity of an empty
        // bin.
        if (!(level >= 0.0))
            level = 0.0;
        row[k] = level;
    }

    if (fft_count + 1 < FFT_AVERAGE_COUNT) {
        ++fft_count;
        return;
    }
    // Amplitudes are averaged, not decibels: one row at 20 dB and seven at 0 dB give 17 / 8 =
    // 2.125, or 6.5 dB.
    for (int k = 0; k < n / 2; ++k) {
        double sum = 0.0;
        for (int r = 0; r < FFT_AVERAGE_COUNT; ++r)
            sum += std::pow(10.0, fft_spectra[r][k] / 20.0);
        fft_average[k] = 20.0 * std::log10(sum / FFT_AVERAGE_COUNT);
    }
    fft_count = FFT_AVERAGE_COUNT;
}

void Fft_Reset()
{
    memset(fft_window, 0, sizeof fft_window);
    memset(fft_input, 0, sizeof fft_input);
    memset(fft_spectra, 0, sizeof fft_spectra);
    memset(fft_average, 0, sizeof fft_average);
    memset(work_re, 0, sizeof work_re);
    memset(work_im, 0, sizeof work_im);
    memset(microvolts, 0, sizeof microvolts);
    fft_count = 0;
    fft_gain = 1.0f;
    fft_path = fft_best_path();
    fft_stage_poll = nullptr;
}
