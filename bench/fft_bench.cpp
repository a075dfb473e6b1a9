// fft_bench.cpp: the spectrum's transform against FFTW and KissFFT.
//
// Side by side in one process, on the same eight blocks (a sine and noise,
// cycled), at N = 1024 and 8192, two full paths for each transform:
//   plain: window, transform, a = sqrt(re^2 + im^2) / (N / 2),
//          level = 20 log10(max(a, 1e-30));
//   levels: window, transform and the instrument's own level step (float
//          conversion, gain, microvolts, 20 log10, compensation, clipping)
//          with the average of eight as amplitudes every eighth block.
// The project's transform runs as the instrument runs it (Fft_Compute for
// the levels path) on the fastest path this machine has; FFTW is its
// real-input transform (r2c, FFTW_MEASURE, one plan per N), KissFFT the
// header kissfft.hh in double with transform_real.  The libraries are used
// here only.  Prints microseconds per block and the ratios to FFTW and to
// KissFFT; runs vary by 10 to 15 %, so nothing is asserted.
#include "measure/amplification.h"
#include "measure/fft.h"
#include "measure/fft_transform.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>
#include <kissfft/kissfft.hh>
#include <sched.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int BLOCKS = 8;
constexpr float GAIN = 3.1622777f;  // 10 dB
constexpr float COMPENSATION = 1.25f;

// The eight blocks of each N, and the Hann window of the instrument.
struct Blocks {
    int n = 0;
    std::vector<std::vector<int16_t>> samples;
    std::vector<float> window;
};

const Blocks& blocks(int n)
{
    static std::map<int, Blocks> all;
    Blocks& b = all[n];
    if (b.n == n)
        return b;
    b.n = n;
    std::mt19937 random(12345u + static_cast<unsigned>(n));
    std::normal_distribution<double> noise(0.0, 300.0);
    for (int k = 0; k < BLOCKS; ++k) {
        std::vector<int16_t> s(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            s[static_cast<size_t>(i)] =
                static_cast<int16_t>(std::lround(8000.0 * std::sin(2 * M_PI * (n / 9.3) * i / n + k) + noise(random)));
        b.samples.push_back(std::move(s));
    }
    Fft_MakeWindow(n);
    b.window.assign(fft_window, fft_window + n);
    return b;
}

void windowed(const Blocks& b, int k, double* out)
{
    const std::vector<int16_t>& s = b.samples[static_cast<size_t>(k)];
    for (int i = 0; i < b.n; ++i)
        out[i] = static_cast<double>(static_cast<float>(s[static_cast<size_t>(i)]) * b.window[static_cast<size_t>(i)]);
}

// The plain path's end: magnitudes and levels of bins 0 .. N/2 - 1.
void plain_levels(int n, const double* re, const double* im, size_t stride, double* level)
{
    const double half = n / 2;
    for (int k = 0; k < n / 2; ++k) {
        const double r = re[k * stride], m = im[k * stride];
        const double a = std::sqrt(r * r + m * m) / half;
        level[k] = 20.0 * std::log10(std::max(a, 1e-30));
    }
}

// The instrument's level step and the average of eight, for the libraries.
struct LevelRows {
    std::vector<double> rows[BLOCKS];
    std::vector<double> average;
    int count = 0;

    void add(int n, const double* re, const double* im, size_t stride)
    {
        std::vector<double>& row = rows[count];
        row.resize(static_cast<size_t>(n / 2));
        const double half = n / 2;
        for (int k = 0; k < n / 2; ++k) {
            const double r = re[k * stride], m = im[k * stride];
            const double a = std::sqrt(r * r + m * m) / half;
            const float v = static_cast<float>(a) * FFT_VOLTS_PER_STEP / GAIN;
            const float u = v / 1e-6f;
            double level = 20.0 * std::log10(static_cast<double>(u)) + static_cast<double>(COMPENSATION);
            row[static_cast<size_t>(k)] = level >= 0.0 ? level : 0.0;
        }
        if (++count < BLOCKS)
            return;
        average.resize(static_cast<size_t>(n / 2));
        for (int k = 0; k < n / 2; ++k) {
            double sum = 0.0;
            for (const std::vector<double>& x : rows)
                sum += std::pow(10.0, x[static_cast<size_t>(k)] / 20.0);
            average[static_cast<size_t>(k)] = 20.0 * std::log10(sum / BLOCKS);
        }
        count = 0;
    }
};

enum class Path { Plain, Levels };

// ---- the project's transform ----

void project(benchmark::State& state, Path path)
{
    const int n = static_cast<int>(state.range(0));
    const Blocks& b = blocks(n);
    FftTables tables;
    fft_transform_tables(&tables, n);
    std::vector<double> re(static_cast<size_t>(n) + 64), im(static_cast<size_t>(n) + 64), level(static_cast<size_t>(n));
    Fft_Reset();
    fft_gain = GAIN;
    sensorus_amp_compensation = COMPENSATION;
    std::copy(b.window.begin(), b.window.end(), fft_window);
    int k = 0;
    for (auto _ : state) {
        if (path == Path::Levels) {
            windowed(b, k, fft_input);
            Fft_Compute(n, n);
            if (fft_count == FFT_AVERAGE_COUNT)
                fft_count = 0;
            benchmark::DoNotOptimize(fft_spectra[0][1]);
        } else {
            windowed(b, k, re.data());
            std::fill(im.begin() + 24, im.begin() + 24 + n, 0.0);
            fft_transform(fft_path, tables, re.data(), im.data() + 24, nullptr);
            plain_levels(n, re.data(), im.data() + 24, 1, level.data());
            benchmark::DoNotOptimize(level.data());
        }
        k = (k + 1) % BLOCKS;
    }
}

// ---- FFTW, real input ----

void fftw(benchmark::State& state, Path path)
{
    const int n = static_cast<int>(state.range(0));
    const Blocks& b = blocks(n);
    double* in = fftw_alloc_real(static_cast<size_t>(n));
    fftw_complex* out = fftw_alloc_complex(static_cast<size_t>(n / 2 + 1));
    fftw_plan plan = fftw_plan_dft_r2c_1d(n, in, out, FFTW_MEASURE);
    std::vector<double> level(static_cast<size_t>(n));
    LevelRows rows;
    int k = 0;
    for (auto _ : state) {
        windowed(b, k, in);
        fftw_execute(plan);
        if (path == Path::Levels)
            rows.add(n, &out[0][0], &out[0][1], 2);
        else
            plain_levels(n, &out[0][0], &out[0][1], 2, level.data());
        benchmark::DoNotOptimize(level.data());
        k = (k + 1) % BLOCKS;
    }
    fftw_destroy_plan(plan);
    fftw_free(out);
    fftw_free(in);
}

// ---- KissFFT in double, real input (N/2 complex points) ----

void kiss(benchmark::State& state, Path path)
{
    const int n = static_cast<int>(state.range(0));
    const Blocks& b = blocks(n);
    kissfft<double> fft(static_cast<size_t>(n / 2), false);
    std::vector<double> in(static_cast<size_t>(n)), level(static_cast<size_t>(n));
    std::vector<std::complex<double>> out(static_cast<size_t>(n / 2));
    LevelRows rows;
    int k = 0;
    for (auto _ : state) {
        windowed(b, k, in.data());
        fft.transform_real(in.data(), out.data());
        out[0] = {out[0].real(), 0.0};  // DC alone; the packed Nyquist bin is not shown
        const double* re = reinterpret_cast<const double*>(out.data());
        if (path == Path::Levels)
            rows.add(n, re, re + 1, 2);
        else
            plain_levels(n, re, re + 1, 2, level.data());
        benchmark::DoNotOptimize(level.data());
        k = (k + 1) % BLOCKS;
    }
}

// The plain path's levels of the first block by the project and by FFTW:
// the largest difference in dB over the bins within 200 dB of the peak.
double agreement(int n)
{
    const Blocks& b = blocks(n);
    FftTables tables;
    fft_transform_tables(&tables, n);
    std::vector<double> re(static_cast<size_t>(n)), im(static_cast<size_t>(n), 0.0), ours(static_cast<size_t>(n / 2)),
        theirs(static_cast<size_t>(n / 2));
    windowed(b, 0, re.data());
    fft_transform(fft_best_path(), tables, re.data(), im.data(), nullptr);
    plain_levels(n, re.data(), im.data(), 1, ours.data());
    double* in = fftw_alloc_real(static_cast<size_t>(n));
    fftw_complex* out = fftw_alloc_complex(static_cast<size_t>(n / 2 + 1));
    fftw_plan plan = fftw_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE);
    windowed(b, 0, in);
    fftw_execute(plan);
    plain_levels(n, &out[0][0], &out[0][1], 2, theirs.data());
    fftw_destroy_plan(plan);
    fftw_free(out);
    fftw_free(in);
    const double peak = *std::max_element(ours.begin(), ours.end());
    double largest = 0;
    for (size_t k = 0; k < ours.size(); ++k)
        if (ours[k] > peak - 200)
            largest = std::max(largest, std::fabs(ours[k] - theirs[k]));
    return largest;
}

// Collects the median time per block of every run.
class Collector : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> us;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median")
                continue;
            std::string name = r.run_name.function_name + "/" + r.run_name.args;
            us[name] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(3, &one);
    (void)sched_setaffinity(0, sizeof one, &one);

    const char* project_path = fft_path == FFT_PATH_AVX2 ? "AVX2" : "plain";
    for (int n : {1024, 8192}) {
        benchmark::RegisterBenchmark("project_plain", project, Path::Plain)->Arg(n);
        benchmark::RegisterBenchmark("fftw_plain", fftw, Path::Plain)->Arg(n);
        benchmark::RegisterBenchmark("kiss_plain", kiss, Path::Plain)->Arg(n);
        benchmark::RegisterBenchmark("project_levels", project, Path::Levels)->Arg(n);
        benchmark::RegisterBenchmark("fftw_levels", fftw, Path::Levels)->Arg(n);
        benchmark::RegisterBenchmark("kiss_levels", kiss, Path::Levels)->Arg(n);
    }
    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);

    printf("\nMicroseconds per block (the project's transform on its %s path)\n", project_path);
    printf("%-8s %-8s %12s %12s %12s %10s %10s\n", "N", "path", "project", "FFTW r2c", "KissFFT", "/FFTW", "/Kiss");
    for (int n : {1024, 8192}) {
        for (const char* path : {"plain", "levels"}) {
            auto time = [&](const char* impl) {
                auto it = collector.us.find(std::string(impl) + "_" + path + "/" + std::to_string(n));
                return it == collector.us.end() ? 0.0 : it->second / 1000.0;
            };
            const double p = time("project"), f = time("fftw"), k = time("kiss");
            printf("%-8d %-8s %12.2f %12.2f %12.2f %10.2f %10.2f\n", n, path, p, f, k, f > 0 ? p / f : 0.0,
                   k > 0 ? p / k : 0.0);
        }
    }
    for (int n : {1024, 8192})
        printf("N = %d: the project's levels and FFTW's differ by at most %.3g dB\n", n, agreement(n));
    benchmark::Shutdown();
    return 0;
}
