// Software filtering of accelerometer signals on recorded sine signals.
#include "drivers/accel.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Feeds computed sines to the accelerometer's biquad filters and to its RMS read-out, and compares
// the results with the closed formulas for a sine. The filter tests load a coefficient set first
// and filter afterwards, because loading also clears the filter state. The read-out tests work on
// a history that outlives a call, so they either reset it or repeat the read-out until the older
// entries are gone. A new signal is built for every read-out, as the call may change its buffer.
std::vector<double> sine(double amplitude, double hz, double rate, int n)
{
    std::vector<double> x(n);
    for (int i = 0; i < n; ++i)
        x[i] = amplitude * std::sin(2 * M_PI * hz * i / rate);
    return x;
}

// RMS of the second half, after the filter has settled.
double settled_rms(const std::vector<double>& y)
{
    double s = 0;
    for (size_t i = y.size() / 2; i < y.size(); ++i)
        s += y[i] * y[i];
    return std::sqrt(s / static_cast<double>(y.size() - y.size() / 2));
}

double gain(void (*load)(), double hz, double rate)
{
    // 32000 samples are one second at 32 kHz. Even at 1 Hz the settled half is then half a period,
    // whose mean square is 1/2 like that of full periods, so a filter that changes nothing gives a
    // gain of 1.0.
    auto x = sine(1.0, hz, rate, 32000);
    std::vector<double> y(x.size());
    load();
    accel_biquad_filter_double(x.data(), y.data(), static_cast<int>(x.size()));
    return settled_rms(y) / (1.0 / std::sqrt(2.0));
}

TEST(AccelBiquad, SetsPassTheirBandAndStopTheRest)
{
    // The rate in a row must be the one its set is made for. The 1 Hz row shows that the 1 kHz set
    // has a lower edge as well.
    struct Case {
        void (*load)();
        double rate, hz;
        bool passes;
    } cases[] = {
        {accel_biquad_set_1k_32khz, 32000, 160, true},     {accel_biquad_set_1k_32khz, 32000, 5000, false},
        {accel_biquad_set_1k_32khz, 32000, 1, false},      {accel_biquad_set_10k_32khz, 32000, 5000, true},
        {accel_biquad_set_10k_32khz, 32000, 15000, false}, {accel_biquad_set_1k_8khz, 8000, 160, true},
        {accel_biquad_set_1k_8khz, 8000, 3500, false},
    };
    for (const Case& c : cases) {
        double g = gain(c.load, c.hz, c.rate);
        if (c.passes)
            EXPECT_NEAR(g, 1.0, 0.3) << c.hz << " Hz at " << c.rate;
        else
            EXPECT_LT(g, 0.3) << c.hz << " Hz at " << c.rate;
    }
}

TEST(AccelBiquad, LoadingASetResetsTheState)
{
    auto x = sine(1.0, 300, 32000, 1000);
    std::vector<double> a(x.size()), b(x.size());
    accel_biquad_set_1k_32khz();
    accel_biquad_filter_double(x.data(), a.data(), 1000);
    accel_biquad_set_1k_32khz();
    accel_biquad_filter_double(x.data(), b.data(), 1000);
    // Exact equality is meant: any state left over from the first run would change the start of
    // the second.
    EXPECT_EQ(a, b);
    // The float variant computes in double inside.
    std::vector<float> xf(x.begin(), x.end()), yf(x.size());
    accel_biquad_set_1k_32khz();
    accel_biquad_filter_float(xf.data(), yf.data(), 1000);
    EXPECT_NEAR(yf[999], a[999], 1e-5);
}

TEST(AccelRms, AccelerationVelocityAndPeakOfASine)
{
    accel_reset_history();
    float acc = 0, peak = 0, vel[3] = {};
    for (float& v : vel) {
        auto y = sine(0.5, 160, 32000, ACCEL_READOUT_SAMPLES);
        ASSERT_EQ(accel_compute_rms_values(y.data(), ACCEL_READOUT_SAMPLES, &acc, &peak, &v, ACCEL_FILTER_1K), 0);
    }
    EXPECT_NEAR(acc, 10 * 0.5 / std::sqrt(2.0), 0.01);
    EXPECT_NEAR(peak, 5.0, 0.01);
    // The first read-out averages its mean square with two empty entries.
    EXPECT_NEAR(vel[0] / vel[2], std::sqrt(1.0 / 3.0), 0.01);
    // The history averages three mean squares. With m for each, the read-outs see m/3, 2m/3 and m,
    // and the roots of these give the ratios to the third.
    EXPECT_NEAR(vel[1] / vel[2], std::sqrt(2.0 / 3.0), 0.01);
    // Velocity of a sine is its amplitude over 2 pi f, here scaled by
    // 10 x 9.81 x 1000 (g to mm/s).
    double want = 0.5 / (2 * M_PI * 160) / std::sqrt(2.0) * 10 * 9.81 * 1000;
    // The formula gives about 34.5 mm/s; the ten percent leave room for the filter's gain at 160
    // Hz.
    EXPECT_NEAR(vel[2], want, want * 0.1);
}

TEST(AccelRms, FilterIdChoosesTheVelocitySet)
{
    float acc, peak, v214 = 0, v215 = 0;
    for (int i = 0; i < 3; ++i) {
        auto y = sine(0.5, 4000, 32000, ACCEL_READOUT_SAMPLES);
        (void)accel_compute_rms_values(y.data(), ACCEL_READOUT_SAMPLES, &acc, &peak, &v214, 214);
    }
    // Three read-outs push the entries made with filter 214 out of the history, so v215 holds its
    // own filter's result alone.
    for (int i = 0; i < 3; ++i) {
        auto y = sine(0.5, 4000, 32000, ACCEL_READOUT_SAMPLES);
        (void)accel_compute_rms_values(y.data(), ACCEL_READOUT_SAMPLES, &acc, &peak, &v215, 215);
    }
    EXPECT_GT(v215, 3 * v214);  // 4 kHz lies outside the 1 kHz set only
}

TEST(AccelRms, SmallAccelerationReadsZeroButKeepsThePeak)
{
    auto y = sine(0.004, 160, 32000, ACCEL_READOUT_SAMPLES);
    // The acceleration would be 10 x 0.004 / sqrt(2) = 0.028, which is read as 0 and takes the
    // velocity with it. Both start at 1, so the zeros must be written by the call.
    float acc = 1, peak = 0, vel = 1;
    (void)accel_compute_rms_values(y.data(), ACCEL_READOUT_SAMPLES, &acc, &peak, &vel, 214);
    EXPECT_EQ(acc, 0.0f);
    EXPECT_EQ(vel, 0.0f);
    EXPECT_NEAR(peak, 0.04, 0.001);
    EXPECT_EQ(y[1000], 0.0);
}

}  // namespace
