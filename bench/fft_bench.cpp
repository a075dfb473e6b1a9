// fft_bench.cpp: the spectrum's transform against FFTW and KissFFT.
//
// Side by side in one process, on the same eight blocks (a sine and noise,
// cycled), at every block length of the spectrum screen (256 to 8192), two
// rows for each transform:
//   full:      window, transform, the bins' microvolts and the
//              instrument's own level step (Fft_Levels: 20 log10, the
//              compensation, the clipping, and the average of eight as
//              amplitudes every eighth block);
//   transform: window and transform alone, to the bins as complex values.
// Like is compared with like: the level step is the same function for
// every transform; the libraries' microvolts come from one vector loop
// over their output whose results equal the instrument's arithmetic (their
// best case), and the project's from its own transform's last stage.  The
// project's transform runs on the path the instrument picks on this
// machine; FFTW is its real-input transform (r2c, FFTW_MEASURE, one plan
// per N), KissFFT the header kissfft.hh in double with transform_real.
// The libraries are used here only.
//
// Each case warms up, then runs REPETITIONS times for at least MIN_TIME_S
// each, the repetitions of all cases interleaved in random order so that a
// drift of the clock falls on all of them alike; the tables give the least
// of each case's repetitions in the process's processor time (a share of
// the processor lost to another process does not count), and the ratios
// to FFTW and to KissFFT are taken between those.  The process holds one processor.  Not a test:
// nothing is asserted.
#include "store/amplification.h"
#include "measure/fft.h"
#include "measure/fft_transform.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>
#include <immintrin.h>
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
constexpr int REPETITIONS = 9;
constexpr double MIN_TIME_S = 0.05;
constexpr double WARM_UP_S = 0.05;
const int SIZES[] = {256, 512, 1024, 2048, 4096, 8192};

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

// The bins' microvolts from interleaved complex bins (re, im, re, im ...):
//   u = float(sqrt(re^2 + im^2) / (n / 2)) x volts / gain / 1e-6,
// four bins at a time; equal to the scalar steps (sqrt is exact, n / 2 a
// power of two).
__attribute__((target("avx2"))) void microvolts_interleaved(int n, const double* bins, float* u)
{
    const __m256d inverse_half = _mm256_set1_pd(1.0 / (n / 2));
    const __m128 volts = _mm_set1_ps(FFT_VOLTS_PER_STEP), g = _mm_set1_ps(GAIN), micro = _mm_set1_ps(1e-6f);
    for (int k = 0; k < n / 2; k += 4) {
        const __m256d x0 = _mm256_loadu_pd(bins + 2 * k), x1 = _mm256_loadu_pd(bins + 2 * k + 4);
        const __m256d sq0 = _mm256_mul_pd(x0, x0), sq1 = _mm256_mul_pd(x1, x1);
        // (re0^2 + im0^2, re2^2 + im2^2, re1^2 + im1^2, re3^2 + im3^2) back to bin order
        const __m256d sums = _mm256_permute4x64_pd(_mm256_hadd_pd(sq0, sq1), 0xD8);
        const __m256d a = _mm256_mul_pd(_mm256_sqrt_pd(sums), inverse_half);
        const __m128 v = _mm_div_ps(_mm_mul_ps(_mm256_cvtpd_ps(a), volts), g);
        _mm_storeu_ps(u + k, _mm_div_ps(v, micro));
    }
}

enum class Row { Full, Transform };

void level_setup()
{
    Fft_Reset();
    fft_gain = GAIN;
    sensorus_amp_compensation = COMPENSATION;
}

void levels(int n, const float* u)
{
    Fft_Levels(n, u);
    if (fft_count == FFT_AVERAGE_COUNT)
        fft_count = 0;
    benchmark::DoNotOptimize(fft_spectra[0][1]);
}

// ---- the project's transform ----

void project_on(benchmark::State& state, Row row, FftPath path)
{
    const int n = static_cast<int>(state.range(0));
    const Blocks& b = blocks(n);
    FftTables tables;
    fft_transform_tables(&tables, n);
    // As the instrument keeps them: apart in memory, so that their
    // power-of-two strides do not meet in the same cache sets.
    std::vector<double> re(static_cast<size_t>(n) + 64), im(static_cast<size_t>(n) + 64);
    std::vector<float> u(static_cast<size_t>(n / 2));
    level_setup();
    int k = 0;
    for (auto _ : state) {
        windowed(b, k, re.data());
        if (row == Row::Full) {
            fft_transform_microvolts(path, tables, re.data(), im.data() + 40, FFT_VOLTS_PER_STEP, GAIN, u.data(),
                                     nullptr);
            levels(n, u.data());
        } else {
            std::fill(im.begin() + 40, im.begin() + 40 + n, 0.0);
            fft_transform(path, tables, re.data(), im.data() + 40, nullptr);
            benchmark::DoNotOptimize(re.data());
        }
        k = (k + 1) % BLOCKS;
    }
}

void project(benchmark::State& state, Row row) { project_on(state, row, fft_best_path()); }

// ---- FFTW, real input ----

void fftw(benchmark::State& state, Row row)
{
    const int n = static_cast<int>(state.range(0));
    const Blocks& b = blocks(n);
    double* in = fftw_alloc_real(static_cast<size_t>(n));
    fftw_complex* out = fftw_alloc_complex(static_cast<size_t>(n / 2 + 1));
    fftw_plan plan = fftw_plan_dft_r2c_1d(n, in, out, FFTW_MEASURE);
    std::vector<float> u(static_cast<size_t>(n / 2));
    level_setup();
    int k = 0;
    for (auto _ : state) {
        windowed(b, k, in);
        fftw_execute(plan);
        if (row == Row::Full) {
            microvolts_interleaved(n, &out[0][0], u.data());
            levels(n, u.data());
        } else {
            benchmark::DoNotOptimize(out);
        }
        k = (k + 1) % BLOCKS;
    }
    fftw_destroy_plan(plan);
    fftw_free(out);
    fftw_free(in);
}

// ---- KissFFT in double, real input (N/2 complex points) ----

void kiss(benchmark::State& state, Row row)
{
    const int n = static_cast<int>(state.range(0));
    const Blocks& b = blocks(n);
    kissfft<double> fft(static_cast<size_t>(n / 2), false);
    std::vector<double> in(static_cast<size_t>(n));
    std::vector<std::complex<double>> out(static_cast<size_t>(n / 2));
    std::vector<float> u(static_cast<size_t>(n / 2));
    level_setup();
    int k = 0;
    for (auto _ : state) {
        windowed(b, k, in.data());
        fft.transform_real(in.data(), out.data());
        out[0] = {out[0].real(), 0.0};  // DC alone; the packed Nyquist bin is not shown
        if (row == Row::Full) {
            microvolts_interleaved(n, reinterpret_cast<const double*>(out.data()), u.data());
            levels(n, u.data());
        } else {
            benchmark::DoNotOptimize(out.data());
        }
        k = (k + 1) % BLOCKS;
    }
}

// The full row's levels of the first block by the project and by FFTW:
// the largest difference in dB over the bins within 200 dB of the peak.
double agreement(int n)
{
    const Blocks& b = blocks(n);
    FftTables tables;
    fft_transform_tables(&tables, n);
    std::vector<double> re(static_cast<size_t>(n)), im(static_cast<size_t>(n), 0.0);
    std::vector<float> u(static_cast<size_t>(n / 2));
    level_setup();
    windowed(b, 0, re.data());
    fft_transform_microvolts(fft_best_path(), tables, re.data(), im.data(), FFT_VOLTS_PER_STEP, GAIN, u.data(),
                             nullptr);
    Fft_Levels(n, u.data());
    const std::vector<double> ours(fft_spectra[0], fft_spectra[0] + n / 2);
    double* in = fftw_alloc_real(static_cast<size_t>(n));
    fftw_complex* out = fftw_alloc_complex(static_cast<size_t>(n / 2 + 1));
    fftw_plan plan = fftw_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE);
    windowed(b, 0, in);
    fftw_execute(plan);
    microvolts_interleaved(n, &out[0][0], u.data());
    level_setup();
    Fft_Levels(n, u.data());
    fftw_destroy_plan(plan);
    fftw_free(out);
    fftw_free(in);
    const double peak = *std::max_element(ours.begin(), ours.end());
    double largest = 0;
    for (size_t k = 0; k < ours.size(); ++k)
        if (ours[k] > peak - 200)
            largest = std::max(largest, std::fabs(ours[k] - fft_spectra[0][k]));
    return largest;
}

// The least of a case's repetitions: what another process's load on the
// machine (its caches, its share of the clock) adds comes and goes; the
// least time is the one that repeats.
double least(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end()); }

// Collects the least time per block of every case.
class Collector : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> us;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "least")
                us[r.run_name.function_name + "/" + r.run_name.args] = r.GetAdjustedCPUTime();  // microseconds
        ConsoleReporter::ReportRuns(runs);
    }
};

const char* path_name(FftPath p)
{
    switch (p) {
    case FFT_PATH_AVX512: return "AVX-512";
    case FFT_PATH_AVX2: return "AVX2";
    default: return "plain";
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // The processor the scheduler started the process on, most likely an
    // idle one, for the whole run.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(std::max(sched_getcpu(), 0), &one);
    (void)sched_setaffinity(0, sizeof one, &one);

    for (const char* row : {"full", "transform"}) {
        const Row r = std::string(row) == "full" ? Row::Full : Row::Transform;
        for (int n : SIZES) {
            using Case = void (*)(benchmark::State&, Row);
            const std::pair<const char*, Case> cases[] = {{"project", project}, {"fftw", fftw}, {"kiss", kiss}};
            for (const auto& [name, f] : cases)
                benchmark::RegisterBenchmark((std::string(name) + "_" + row).c_str(), f, r)
                    ->Arg(n)
                    ->MinWarmUpTime(WARM_UP_S)
                    ->MinTime(MIN_TIME_S)
                    ->Repetitions(REPETITIONS)
                    ->ComputeStatistics("least", least)
                    ->ReportAggregatesOnly(true)
                    ->Unit(benchmark::kMicrosecond);
        }
    }
    // The full row on each path this machine runs.
    for (int p = 0; p < FFT_PATH_COUNT; ++p) {
        const auto path = static_cast<FftPath>(p);
        if (!fft_path_available(path))
            continue;
        for (int n : SIZES)
            benchmark::RegisterBenchmark((std::string("path_") + path_name(path)).c_str(), project_on, Row::Full, path)
                ->Arg(n)
                ->MinWarmUpTime(WARM_UP_S)
                ->MinTime(MIN_TIME_S)
                ->Repetitions(REPETITIONS)
                ->ComputeStatistics("least", least)
                ->ReportAggregatesOnly(true)
                ->Unit(benchmark::kMicrosecond);
    }
    // The repetitions of all cases in random order, unless asked otherwise.
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);

    printf("\nMicroseconds per block, the least of %d (the project's transform on its %s path)\n", REPETITIONS,
           path_name(fft_best_path()));
    printf("%-10s %6s %10s %10s %10s %9s %9s %9s\n", "row", "N", "project", "FFTW r2c", "KissFFT", "proj/FFTW",
           "proj/Kiss", "Kiss/FFTW");
    for (const char* row : {"full", "transform"}) {
        for (int n : SIZES) {
            auto time = [&](const char* impl) {
                auto it = collector.us.find(std::string(impl) + "_" + row + "/" + std::to_string(n));
                return it == collector.us.end() ? 0.0 : it->second;
            };
            const double p = time("project"), f = time("fftw"), k = time("kiss");
            printf("%-10s %6d %10.2f %10.2f %10.2f %9.2f %9.2f %9.2f\n", row, n, p, f, k, f > 0 ? p / f : 0.0,
                   k > 0 ? p / k : 0.0, f > 0 ? k / f : 0.0);
        }
    }
    printf("\nThe full row on each path of the project's transform: microseconds per block and ratio to FFTW\n");
    printf("%-8s", "N");
    for (int p = 0; p < FFT_PATH_COUNT; ++p)
        if (fft_path_available(static_cast<FftPath>(p)))
            printf(" %10s %6s", path_name(static_cast<FftPath>(p)), "/FFTW");
    printf("\n");
    for (int n : SIZES) {
        printf("%-8d", n);
        const auto fftw_time = collector.us.find("fftw_full/" + std::to_string(n));
        for (int p = 0; p < FFT_PATH_COUNT; ++p) {
            const auto path = static_cast<FftPath>(p);
            if (!fft_path_available(path))
                continue;
            const auto it = collector.us.find(std::string("path_") + path_name(path) + "/" + std::to_string(n));
            const double t = it == collector.us.end() ? 0.0 : it->second;
            const double f = fftw_time == collector.us.end() ? 0.0 : fftw_time->second;
            printf(" %10.2f %6.2f", t, f > 0 ? t / f : 0.0);
        }
        printf("\n");
    }
    for (int n : SIZES)
        printf("N = %d: the project's levels and FFTW's differ by at most %.3g dB\n", n, agreement(n));
    benchmark::Shutdown();
    return 0;
}
