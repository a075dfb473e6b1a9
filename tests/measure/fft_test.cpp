// The spectrum's transform: every path against a direct evaluation of the
// algorithm as the instrument defines it (a cosine and a sine for every
// butterfly, bit reversal by its bit loop, the swap pass), byte for byte;
// the window; the levels of a sine on a bin, of zeros and of identical
// blocks; and, through the simulated board, levels that do not move with
// the amplification.
#include "measure/sensorus_fixture.h"

#include "display/guilib.h"
#include "drivers/recording.h"
#include "store/amplification.h"
#include "measure/fft.h"
#include "measure/fft_screen.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// ---- the direct evaluation --------------------------------------------------

int reverse_bits(int index, int bits)
{
    int r = 0;
    for (int b = 0; b < bits; ++b) {
        r = 2 * r + index % 2;
        index = index / 2;
    }
    return r;
}

std::vector<float> direct_window(int n)
{
    std::vector<float> w(static_cast<size_t>(n));
    const float d = 1.0f / static_cast<float>(n - 1);
    for (int i = 0; i < n; ++i)
        w[static_cast<size_t>(i)] = 0.5f * (1.0f - static_cast<float>(std::cos(2.0 * M_PI * i * d)));
    return w;
}

// One block's transform, each step as written: re and im in natural order.
void direct_transform(const std::vector<double>& input, std::vector<double>& re, std::vector<double>& im)
{
    const int n = static_cast<int>(input.size());
    re = input;
    im.assign(static_cast<size_t>(n), 0.0);
    const int m = static_cast<int>(std::trunc(std::log(n) / std::log(2)));
    for (int l = 1; l <= m; ++l) {
        const int s = n / (1 << l), t = m - l;
        for (int k = 0; k < n; k += 2 * s) {
            for (int kk = k; kk < k + s; ++kk) {
                const int p = reverse_bits(kk >> t, m);
                const double theta = 2.0 * M_PI * p / n;
                const double c = std::cos(theta), sn = std::sin(theta);
                const size_t a = static_cast<size_t>(kk), b = static_cast<size_t>(kk + s);
                const double tr = re[b] * c + im[b] * sn;
                const double ti = im[b] * c - re[b] * sn;
                re[b] = re[a] - tr;
                im[b] = im[a] - ti;
                re[a] = re[a] + tr;
                im[a] = im[a] + ti;
            }
        }
    }
    for (int i = 0; i < n; ++i) {
        const int r = reverse_bits(i, m);
        if (r > i) {
            std::swap(re[static_cast<size_t>(i)], re[static_cast<size_t>(r)]);
            std::swap(im[static_cast<size_t>(i)], im[static_cast<size_t>(r)]);
        }
    }
}

// One block's levels, each step as written.
std::vector<double> direct_levels(const std::vector<double>& input, float gain, float compensation)
{
    const int n = static_cast<int>(input.size());
    std::vector<double> re, im;
    direct_transform(input, re, im);
    std::vector<double> levels(static_cast<size_t>(n / 2));
    for (int k = 0; k < n / 2; ++k) {
        const size_t i = static_cast<size_t>(k);
        double a = std::sqrt(re[i] * re[i] + im[i] * im[i]) / (n / 2);
        float v = static_cast<float>(a) * 7.62939453125e-05f / gain;
        float u = v / 1e-6f;
        double level = 20 * std::log10(static_cast<double>(u)) + static_cast<double>(compensation);
        levels[i] = level < 0 ? 0.0 : level;
    }
    return levels;
}

std::vector<double> direct_average(const std::vector<std::vector<double>>& rows)
{
    std::vector<double> average(rows[0].size());
    for (size_t k = 0; k < average.size(); ++k) {
        double sum = 0;
        for (const auto& row : rows)
            sum += std::pow(10.0, row[k] / 20.0);
        average[k] = 20 * std::log10(sum / 8);
    }
    return average;
}

// ---- the blocks ----------------------------------------------------------------

enum class Signal { Noise, Sines, Zeros };

std::vector<int16_t> block(Signal kind, int n, uint32_t seed)
{
    std::vector<int16_t> s(static_cast<size_t>(n), 0);
    uint32_t x = seed * 2654435761u + 1;
    for (int i = 0; i < n; ++i) {
        double v = 0;
        if (kind == Signal::Noise) {
            x = x * 1664525u + 1013904223u;
            v = static_cast<double>(static_cast<int32_t>(x >> 16) - 32768) * 0.9;
        } else if (kind == Signal::Sines) {
            v = 9000 * std::sin(2 * M_PI * 37.3 * i / n + seed) + 3000 * std::sin(2 * M_PI * 301.0 * i / n) +
                40 * std::sin(2 * M_PI * (n / 2 - 3.5) * i / n);
        }
        s[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(v));
    }
    return s;
}

std::vector<double> windowed(const std::vector<int16_t>& s)
{
    std::vector<double> in(s.size());
    for (size_t i = 0; i < s.size(); ++i)
        in[i] = static_cast<double>(static_cast<float>(s[i]) * fft_window[i]);
    return in;
}

class FftTransform : public ::testing::Test {
protected:
    void SetUp() override
    {
        Fft_Reset();
        keep_compensation = sensorus_amp_compensation;
    }
    void TearDown() override
    {
        sensorus_amp_compensation = keep_compensation;
        Fft_Reset();
    }
    float keep_compensation = 0;

    // Runs one block through Fft_Compute into row fft_count.
    static void compute(const std::vector<double>& in)
    {
        memcpy(fft_input, in.data(), in.size() * sizeof(double));
        Fft_Compute(static_cast<int>(in.size()), static_cast<int>(in.size()));
    }
};

TEST_F(FftTransform, BitReverseAndWindowAreTheDirectOnes)
{
    EXPECT_EQ(Fft_BitReverse(1, 3), 4);
    EXPECT_EQ(Fft_BitReverse(6, 3), 3);
    EXPECT_EQ(Fft_BitReverse(0x1234, 13), reverse_bits(0x1234, 13));
    EXPECT_EQ(Fft_BitReverse(5, 0), 0);
    for (int n : {256, 1024, 8192}) {
        Fft_MakeWindow(n);
        std::vector<float> w = direct_window(n);
        EXPECT_EQ(memcmp(fft_window, w.data(), w.size() * sizeof(float)), 0) << n;
        EXPECT_EQ(fft_window[0], 0.0f);
        EXPECT_NEAR(fft_window[n - 1], 0.0f, 1e-6f);
    }
}

// Every path, every size: each row and the average equal the direct
// evaluation byte for byte, with a compensation and a gain that change
// the last bits of the level step.
TEST_F(FftTransform, EveryPathGivesTheDirectLevelsBitForBit)
{
    sensorus_amp_compensation = 1.37f;
    const float gain = std::pow(10.0f, 30.0f / 20.0f);
    int paths_run = 0;
    for (int p = 0; p < FFT_PATH_COUNT; ++p) {
        const auto path = static_cast<FftPath>(p);
        if (!fft_path_available(path))
            continue;
        ++paths_run;
        for (int n = 2; n <= 8192; n *= 2) {
            for (Signal kind : {Signal::Noise, Signal::Sines, Signal::Zeros}) {
                Fft_Reset();
                fft_path = path;
                fft_gain = gain;
                Fft_MakeWindow(n);
                std::vector<std::vector<double>> rows;
                for (int b = 0; b < FFT_AVERAGE_COUNT; ++b) {
                    std::vector<double> in = windowed(block(kind, n, static_cast<uint32_t>(b + n)));
                    const int row = fft_count;
                    compute(in);
                    rows.push_back(direct_levels(in, gain, sensorus_amp_compensation));
                    ASSERT_EQ(memcmp(fft_spectra[row], rows.back().data(), sizeof(double) * static_cast<size_t>(n / 2)),
                              0)
                        << "path " << p << " n " << n << " signal " << static_cast<int>(kind) << " row " << row;
                }
                EXPECT_EQ(fft_count, FFT_AVERAGE_COUNT);
                std::vector<double> average = direct_average(rows);
                ASSERT_EQ(memcmp(fft_average, average.data(), sizeof(double) * average.size()), 0)
                    << "path " << p << " n " << n << " signal " << static_cast<int>(kind);
            }
        }
    }
    EXPECT_GE(paths_run, 1);
}

// The complex transform of every path and size equals the direct one
// byte for byte in both parts, for every bin.
TEST_F(FftTransform, EveryPathGivesTheDirectTransformBitForBit)
{
    int paths_run = 0;
    for (int p = 0; p < FFT_PATH_COUNT; ++p) {
        const auto path = static_cast<FftPath>(p);
        if (!fft_path_available(path))
            continue;
        ++paths_run;
        for (int n = 2; n <= 8192; n *= 2) {
            Fft_MakeWindow(n);
            FftTables tables;
            fft_transform_tables(&tables, n);
            for (Signal kind : {Signal::Noise, Signal::Sines}) {
                const std::vector<double> in = windowed(block(kind, n, static_cast<uint32_t>(n)));
                std::vector<double> want_re, want_im;
                direct_transform(in, want_re, want_im);
                std::vector<double> re = in, im(in.size(), 0.0);
                fft_transform(path, tables, re.data(), im.data(), nullptr);
                EXPECT_EQ(memcmp(re.data(), want_re.data(), sizeof(double) * in.size()), 0)
                    << "path " << p << " n " << n;
                EXPECT_EQ(memcmp(im.data(), want_im.data(), sizeof(double) * in.size()), 0)
                    << "path " << p << " n " << n;
            }
        }
    }
    EXPECT_GE(paths_run, 1);
}

// The bins' microvolts of a real input do not depend on what the work
// space of the imaginary parts held before: filled with NaN, every path
// and size gives the plain path's microvolts from a zeroed one, bit for bit.
TEST_F(FftTransform, TheImaginaryWorkSpaceOnEntryDoesNotMatter)
{
    const float gain = std::pow(10.0f, 20.0f / 20.0f);
    for (int p = 0; p < FFT_PATH_COUNT; ++p) {
        const auto path = static_cast<FftPath>(p);
        if (!fft_path_available(path))
            continue;
        for (int n = 2; n <= 8192; n *= 2) {
            Fft_MakeWindow(n);
            FftTables tables;
            fft_transform_tables(&tables, n);
            const std::vector<double> in = windowed(block(Signal::Sines, n, static_cast<uint32_t>(n + 3)));
            std::vector<double> re = in, im(in.size(), 0.0);
            std::vector<float> want(static_cast<size_t>(n / 2)), got(static_cast<size_t>(n / 2));
            fft_transform_microvolts(FFT_PATH_PLAIN, tables, re.data(), im.data(), FFT_VOLTS_PER_STEP, gain,
                                     want.data(), nullptr);
            re = in;
            std::fill(im.begin(), im.end(), std::nan(""));
            fft_transform_microvolts(path, tables, re.data(), im.data(), FFT_VOLTS_PER_STEP, gain, got.data(), nullptr);
            EXPECT_EQ(memcmp(got.data(), want.data(), sizeof(float) * got.size()), 0) << "path " << p << " n " << n;
        }
    }
}

// The keys are served before every stage on every path: M polls for 2^M
// points, however the path groups its stages.
int polls = 0;
TEST_F(FftTransform, EveryPathPollsOncePerStage)
{
    fft_stage_poll = [] { ++polls; };
    for (int p = 0; p < FFT_PATH_COUNT; ++p) {
        if (!fft_path_available(static_cast<FftPath>(p)))
            continue;
        fft_path = static_cast<FftPath>(p);
        for (int m = 8; m <= 13; ++m) {
            polls = 0;
            fft_count = 0;
            compute(std::vector<double>(static_cast<size_t>(1) << m, 1.0));
            EXPECT_EQ(polls, m) << "path " << p << " n " << (1 << m);
        }
    }
}

// A sine on bin 10 of a 1024-point block peaks there; the Hann window's
// main lobe puts bins 9 and 11 about 6 dB lower.
TEST_F(FftTransform, SineOnABinPeaksThereWithItsNeighboursSixDecibelsLower)
{
    const int n = 1024;
    Fft_MakeWindow(n);
    std::vector<int16_t> s(n);
    for (int i = 0; i < n; ++i)
        s[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(10000 * std::sin(2 * M_PI * 10 * i / n)));
    compute(windowed(s));
    const double* row = fft_spectra[0];
    int peak = 0;
    for (int k = 1; k < n / 2; ++k)
        if (row[k] > row[peak])
            peak = k;
    EXPECT_EQ(peak, 10);
    EXPECT_NEAR(row[10] - row[9], 6.0, 0.1);
    EXPECT_NEAR(row[10] - row[11], 6.0, 0.1);
    // 10000 steps at the peak: a = 5000 steps after the window's half.
    EXPECT_NEAR(row[10], 20 * std::log10(5000 * 7.62939453125e-05 / 1e-6), 0.05);
}

// Zeros give 0 dB in every bin: the levels below 0 are clipped.
TEST_F(FftTransform, ZerosGiveZeroDecibelsEverywhere)
{
    sensorus_amp_compensation = 2.5f;
    const int n = 512;
    Fft_MakeWindow(n);
    std::vector<double> zeros(n, 0.0);
    for (int b = 0; b < FFT_AVERAGE_COUNT; ++b)
        compute(zeros);
    for (int k = 0; k < n / 2; ++k) {
        ASSERT_EQ(fft_spectra[3][k], 0.0) << k;
        ASSERT_EQ(fft_average[k], 0.0) << k;
    }
}

// The picture changes only after every eighth block, and the average of
// eight identical spectra equals each of them.
TEST_F(FftTransform, TheDisplayChangesOnlyEveryEighthBlock)
{
    engine_start();
    Fft_ResetScreen();
    fft_size = 1024;
    fft_nyquist_hz = 32000;
    Fft_MakeWindow(1024);
    std::vector<int16_t> s = block(Signal::Sines, 1024, 3);
    std::vector<int16_t> louder(s.size());
    for (size_t i = 0; i < s.size(); ++i)
        louder[i] = static_cast<int16_t>(s[i] * 3);
    std::vector<uint8_t> before(GuiDisplayBuffer, GuiDisplayBuffer + sizeof GuiDisplayBuffer);
    testing::internal::CaptureStdout();
    for (int b = 1; b <= 16; ++b) {
        Fft_ProcessSamples(b <= 8 ? s.data() : louder.data(), 1024);
        const bool changed = memcmp(before.data(), GuiDisplayBuffer, before.size()) != 0;
        EXPECT_EQ(changed, b == 8 || b == 16) << "block " << b;
        before.assign(GuiDisplayBuffer, GuiDisplayBuffer + sizeof GuiDisplayBuffer);
        if (b == 8) {
            for (int k = 0; k < 512; ++k)
                ASSERT_NEAR(fft_average[k], fft_spectra[0][k], 1e-9) << k;
        }
    }
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(has(out, " FFT Sample 1024"));
    EXPECT_EQ(fft_count, 0);
}

// Through the simulated board: 10 dB more amplification leave the levels
// of an unclipped signal where they were.
using FftBoard = SensorUsTest;

TEST_F(FftBoard, RaisingTheAmplificationLeavesTheLevels)
{
    SensorUS_CreateMenu(1, 0);
    SensorUS_SetMixer(2);
    acadc_set_samplerate(128000);
    (void)acadc_set_mux(0);
    internal_signal(0.0005);
    recording_hooks.spectrum = Fft_ProcessSamples;
    auto peak_level = [](int32_t amplification) {
        SensorUS_SetAmplification(amplification);
        Fft_MakeWindow(1024);
        fft_count = 0;
        for (int b = 0; b < FFT_AVERAGE_COUNT; ++b)
            EXPECT_EQ(acadc_record_log(1024, nullptr, RECORD_SPECTRUM), 0);
        int peak = 0;
        for (int k = 1; k < 512; ++k)
            if (fft_average[k] > fft_average[peak])
                peak = k;
        EXPECT_EQ(peak, 312) << amplification;  // 39 kHz at 125 Hz per bin
        return fft_average[peak];
    };
    double at_30 = 0, at_40 = 0;
    std::string out = printed([&] {
        at_30 = peak_level(30);
        at_40 = peak_level(40);
    });
    EXPECT_GT(at_30, 40.0);
    EXPECT_NEAR(at_40, at_30, 0.1);
    recording_hooks = RecordingHooks{};
}

}  // namespace
