// fft_bench.cpp: the spectrum's transform against FFTW and KissFFT.
//
// Side by side in one process, on the same eight blocks (a sine and noise,
// cycled), at every block length of the spectrum screen (256 to 8192),
// three rows for each transform:
//   full:      window, transform, the bins' microvolts and the
//              instrument's own level step (Fft_Levels: 20 log10, the
//              compensation, the clipping, and the average of eight as
//              amplitudes every eighth block);
//   magnitude: window, transform and the bins' microvolts, without the
//              level step (which weighs the same for every transform);
//   transform: window and transform alone, to the bins as complex values.
// Like is compared with like: the level step is the same function for
// every transform; the libraries' microvolts come from one vector loop
// over their output whose results equal the instrument's arithmetic (their
// best case), and the project's from its own transform's last stage.  The
// project's transform runs on each of its paths that this machine runs;
// FFTW is its real-input transform (r2c, FFTW_MEASURE, one plan per N),
// KissFFT the header kissfft.hh in double with transform_real.  The
// libraries are used here only.
//
// The measurement: the cases are timed in rounds, one sample of each case
// per round, the N in a new random order and the cases of each N in a new
// random order, a sample being as many times the eight blocks as fill
// about SAMPLE_MS milliseconds of the thread's processor time (a share of
// the processor lost to another process does not count).  A ratio is
// taken within each round, between the two samples of that round, so that
// a drift of the clock or of the machine's load falls on both alike; the
// tables give the median over the rounds, and its spread, the half width
// of the middle half of the rounds' ratios.  The process holds one
// processor (the one it was started on, or the one taskset gave it).
// Not a test: nothing is asserted.
//
//   fft_bench [--rounds R] [--sample-ms MS] [--sizes N,N,...]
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
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int BLOCKS = 8;
constexpr float GAIN = 3.1622777f;  // 10 dB
constexpr float COMPENSATION = 1.25f;
constexpr int WARM_UP_ROUNDS = 5;

struct Options {
    int rounds = 301;
    double sample_ms = 2.0;
    std::vector<int> sizes = {256, 512, 1024, 2048, 4096, 8192};
    std::string wisdom;
};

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
// eight bins at a time; equal to the scalar steps (sqrt is exact, n / 2 a
// power of two).
__attribute__((target("avx2"))) void microvolts_interleaved(int n, const double* bins, float* u)
{
    const __m256d inverse_half = _mm256_set1_pd(1.0 / (n / 2));
    const __m256 volts = _mm256_set1_ps(FFT_VOLTS_PER_STEP), g = _mm256_set1_ps(GAIN), micro = _mm256_set1_ps(1e-6f);
    for (int k = 0; k < n / 2; k += 8) {
        const double* x = bins + 2 * k;
        const __m256d x0 = _mm256_loadu_pd(x), x1 = _mm256_loadu_pd(x + 4);
        const __m256d x2 = _mm256_loadu_pd(x + 8), x3 = _mm256_loadu_pd(x + 12);
        // (re0^2 + im0^2, re2^2 + im2^2, re1^2 + im1^2, re3^2 + im3^2) back to bin order
        const __m256d low = _mm256_permute4x64_pd(_mm256_hadd_pd(_mm256_mul_pd(x0, x0), _mm256_mul_pd(x1, x1)), 0xD8);
        const __m256d high = _mm256_permute4x64_pd(_mm256_hadd_pd(_mm256_mul_pd(x2, x2), _mm256_mul_pd(x3, x3)), 0xD8);
        const __m128 a0 = _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_sqrt_pd(low), inverse_half));
        const __m128 a1 = _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_sqrt_pd(high), inverse_half));
        const __m256 v = _mm256_div_ps(_mm256_mul_ps(_mm256_set_m128(a1, a0), volts), g);
        _mm256_storeu_ps(u + k, _mm256_div_ps(v, micro));
    }
}

// A block of doubles aligned to a cache line, as the instrument's are.
struct Aligned {
    double* data;
    explicit Aligned(size_t count)
        : data(static_cast<double*>(std::aligned_alloc(64, (count * sizeof(double) + 63) / 64 * 64)))
    {
        std::fill(data, data + count, 0.0);
    }
    Aligned(const Aligned&) = delete;
    Aligned& operator=(const Aligned&) = delete;
    ~Aligned() { std::free(data); }
};

enum Row : int { ROW_FULL, ROW_MAGNITUDE, ROW_TRANSFORM, ROW_COUNT };
const char* const ROW_NAMES[ROW_COUNT] = {"full", "window + transform + magnitudes", "transform"};

void level_setup()
{
    Fft_Reset();
    fft_gain = GAIN;
    sensorus_amp_compensation = COMPENSATION;
}

// The level step of a case whose own count of rows is rows: each case
// averages every eighth of its own blocks, whatever ran between them.
void levels(int n, const float* u, int* rows)
{
    fft_count = *rows;
    Fft_Levels(n, u);
    if (fft_count == FFT_AVERAGE_COUNT)
        fft_count = 0;
    *rows = fft_count;
    benchmark::DoNotOptimize(fft_spectra[0][1]);
}

// A case: runs `count` blocks of its row, cycling through the eight.
using Runner = std::function<void(int count)>;

// ---- the project's transform ----

struct ProjectCase {
    int n;
    Row row;
    FftPath path;
    FftTables tables;
    // As the instrument keeps them: aligned, and apart in memory so that
    // their power-of-two strides do not meet in the same cache sets.
    Aligned re_block, im_block;
    double* re;
    double* im;
    std::vector<float> u;
    int k = 0, rows = 0;

    ProjectCase(int size, Row r, FftPath p)
        : n(size), row(r), path(p), re_block(static_cast<size_t>(size) + 64), im_block(static_cast<size_t>(size) + 64),
          re(re_block.data), im(im_block.data + 40), u(static_cast<size_t>(size / 2))
    {
        fft_transform_tables(&tables, n);
    }
    void run(int count)
    {
        const Blocks& b = blocks(n);
        for (int c = 0; c < count; ++c) {
            windowed(b, k, re);
            if (row == ROW_TRANSFORM) {
                std::fill(im, im + n, 0.0);
                fft_transform(path, tables, re, im, nullptr);
                benchmark::DoNotOptimize(re);
                benchmark::DoNotOptimize(im);
            } else {
                fft_transform_microvolts(path, tables, re, im, FFT_VOLTS_PER_STEP, GAIN, u.data(), nullptr);
                if (row == ROW_FULL)
                    levels(n, u.data(), &rows);
                else
                    benchmark::DoNotOptimize(u.data());
            }
            benchmark::ClobberMemory();
            k = (k + 1) % BLOCKS;
        }
    }
};

// ---- FFTW, real input ----

struct FftwCase {
    int n;
    Row row;
    double* in;
    fftw_complex* out;
    fftw_plan plan;
    std::vector<float> u;
    int k = 0, rows = 0;

    FftwCase(int size, Row r)
        : n(size), row(r), in(fftw_alloc_real(static_cast<size_t>(size))),
          out(fftw_alloc_complex(static_cast<size_t>(size / 2 + 1))),
          plan(fftw_plan_dft_r2c_1d(size, in, out, FFTW_MEASURE)), u(static_cast<size_t>(size / 2))
    {}
    FftwCase(const FftwCase&) = delete;
    FftwCase& operator=(const FftwCase&) = delete;
    ~FftwCase()
    {
        fftw_destroy_plan(plan);
        fftw_free(out);
        fftw_free(in);
    }
    void run(int count)
    {
        const Blocks& b = blocks(n);
        for (int c = 0; c < count; ++c) {
            windowed(b, k, in);
            fftw_execute(plan);
            if (row != ROW_TRANSFORM) {
                microvolts_interleaved(n, &out[0][0], u.data());
                if (row == ROW_FULL)
                    levels(n, u.data(), &rows);
                else
                    benchmark::DoNotOptimize(u.data());
            } else {
                benchmark::DoNotOptimize(out);
            }
            benchmark::ClobberMemory();
            k = (k + 1) % BLOCKS;
        }
    }
};

// ---- KissFFT in double, real input (N/2 complex points) ----

struct KissCase {
    int n;
    Row row;
    kissfft<double> fft;
    std::vector<double> in;
    std::vector<std::complex<double>> out;
    std::vector<float> u;
    int k = 0, rows = 0;

    KissCase(int size, Row r)
        : n(size), row(r), fft(static_cast<size_t>(size / 2), false), in(static_cast<size_t>(size)),
          out(static_cast<size_t>(size / 2)), u(static_cast<size_t>(size / 2))
    {}
    void run(int count)
    {
        const Blocks& b = blocks(n);
        for (int c = 0; c < count; ++c) {
            windowed(b, k, in.data());
            fft.transform_real(in.data(), out.data());
            out[0] = {out[0].real(), 0.0};  // DC alone; the packed Nyquist bin is not shown
            if (row != ROW_TRANSFORM) {
                microvolts_interleaved(n, reinterpret_cast<const double*>(out.data()), u.data());
                if (row == ROW_FULL)
                    levels(n, u.data(), &rows);
                else
                    benchmark::DoNotOptimize(u.data());
            } else {
                benchmark::DoNotOptimize(out.data());
            }
            benchmark::ClobberMemory();
            k = (k + 1) % BLOCKS;
        }
    }
};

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

double thread_seconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

const char* path_name(FftPath p)
{
    switch (p) {
    case FFT_PATH_AVX512: return "AVX-512";
    case FFT_PATH_AVX2: return "AVX2";
    default: return "plain";
    }
}

// The transforms of the tables' columns: each path this machine runs,
// then FFTW and KissFFT.
struct Column {
    std::string name;
    bool project;
    FftPath path;
};

std::vector<Column> columns()
{
    std::vector<Column> c;
    for (int p = 0; p < FFT_PATH_COUNT; ++p)
        if (fft_path_available(static_cast<FftPath>(p)))
            c.push_back({path_name(static_cast<FftPath>(p)), true, static_cast<FftPath>(p)});
    c.push_back({"FFTW", false, FFT_PATH_PLAIN});
    c.push_back({"KissFFT", false, FFT_PATH_PLAIN});
    return c;
}

struct Case {
    Row row;
    size_t column;
    Runner run;
    int count = 1;  // blocks per sample
    std::vector<double> seconds;  // per block, one a round
};

double quantile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    const double at = q * static_cast<double>(v.size() - 1);
    const size_t lo = static_cast<size_t>(at);
    const size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (at - static_cast<double>(lo)) * (v[hi] - v[lo]);
}

// Median and spread of the rounds' ratios of case a to case b.
struct Ratio {
    double median, spread;
};

Ratio ratio(const Case& a, const Case& b)
{
    std::vector<double> r;
    for (size_t i = 0; i < a.seconds.size() && i < b.seconds.size(); ++i)
        r.push_back(a.seconds[i] / b.seconds[i]);
    return {quantile(r, 0.5), (quantile(r, 0.75) - quantile(r, 0.25)) / 2};
}

Options parse(int argc, char** argv)
{
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        const char* value = argv[i + 1];
        if (key == "--rounds")
            o.rounds = std::max(1, atoi(value));
        else if (key == "--sample-ms")
            o.sample_ms = std::max(0.1, atof(value));
        else if (key == "--wisdom")
            o.wisdom = value;
        else if (key == "--sizes") {
            o.sizes.clear();
            for (const char* p = value; *p != '\0';) {
                const int n = atoi(p);
                if (n >= 256 && n <= FFT_MAX_POINTS && (n & (n - 1)) == 0)
                    o.sizes.push_back(n);
                const char* comma = strchr(p, ',');
                p = comma == nullptr ? p + strlen(p) : comma + 1;
            }
        } else {
            fprintf(stderr, "usage: %s [--rounds R] [--sample-ms MS] [--sizes N,N,...] [--wisdom FILE]\n", argv[0]);
            exit(2);
        }
    }
    return o;
}

}  // namespace

int main(int argc, char** argv)
{
    const Options options = parse(argc, argv);
    // One processor for the whole run: the one taskset gave, else the one
    // the scheduler started the process on, most likely an idle one.
    cpu_set_t mask;
    CPU_ZERO(&mask);
    (void)sched_getaffinity(0, sizeof mask, &mask);
    if (CPU_COUNT(&mask) != 1) {
        CPU_ZERO(&mask);
        CPU_SET(std::max(sched_getcpu(), 0), &mask);
        (void)sched_setaffinity(0, sizeof mask, &mask);
    }
    int cpu = 0;
    while (cpu < CPU_SETSIZE && !CPU_ISSET(cpu, &mask))
        ++cpu;

    // FFTW's plans: those of the wisdom file where it has them (so that
    // runs compare the same plan), measured and kept there otherwise.
    if (!options.wisdom.empty())
        (void)fftw_import_wisdom_from_filename(options.wisdom.c_str());
    const std::vector<Column> cols = columns();
    const size_t fftw_column = cols.size() - 2, kiss_column = cols.size() - 1;
    std::mt19937 shuffle(2024u);
    // results[n] holds the cases of that N.
    std::map<int, std::vector<Case>> results;
    std::vector<std::unique_ptr<ProjectCase>> projects;
    std::vector<std::unique_ptr<FftwCase>> fftws;
    std::vector<std::unique_ptr<KissCase>> kisses;
    for (int n : options.sizes) {
        std::vector<Case>& cases = results[n];
        for (int r = 0; r < ROW_COUNT; ++r) {
            const Row row = static_cast<Row>(r);
            for (size_t c = 0; c < cols.size(); ++c) {
                Runner run;
                if (cols[c].project) {
                    projects.push_back(std::make_unique<ProjectCase>(n, row, cols[c].path));
                    ProjectCase* p = projects.back().get();
                    run = [p](int count) { p->run(count); };
                } else if (c == fftw_column) {
                    fftws.push_back(std::make_unique<FftwCase>(n, row));
                    FftwCase* f = fftws.back().get();
                    run = [f](int count) { f->run(count); };
                } else {
                    kisses.push_back(std::make_unique<KissCase>(n, row));
                    KissCase* k = kisses.back().get();
                    run = [k](int count) { k->run(count); };
                }
                cases.push_back({row, c, run, 1, {}});
            }
        }
        if (!options.wisdom.empty())
            (void)fftw_export_wisdom_to_filename(options.wisdom.c_str());
        level_setup();
        // Blocks per sample: enough to fill the sample's time.
        for (Case& c : cases) {
            c.run(BLOCKS);
            double t = 0;
            int count = 1;
            for (; count < (1 << 20); count *= 2) {
                const double start = thread_seconds();
                c.run(count);
                t = thread_seconds() - start;
                if (t > options.sample_ms * 1e-3 / 4)
                    break;
            }
            // A whole number of the eight blocks, so that every sample of
            // the full row holds as many averages.
            const int blocks_in_time = static_cast<int>(count * options.sample_ms * 1e-3 / std::max(t, 1e-9));
            c.count = BLOCKS * std::max(1, (blocks_in_time + BLOCKS / 2) / BLOCKS);
        }
    }
    // The rounds: every N in a new random order, and within it every case
    // in a new random order, so that a spell of load on the machine falls
    // on all N alike.
    std::vector<int> sizes = options.sizes;
    for (int round = -WARM_UP_ROUNDS; round < options.rounds; ++round) {
        std::shuffle(sizes.begin(), sizes.end(), shuffle);
        for (int n : sizes) {
            std::vector<Case>& cases = results[n];
            std::vector<size_t> order(cases.size());
            for (size_t i = 0; i < order.size(); ++i)
                order[i] = i;
            std::shuffle(order.begin(), order.end(), shuffle);
            for (size_t i : order) {
                Case& c = cases[i];
                const double start = thread_seconds();
                c.run(c.count);
                const double t = thread_seconds() - start;
                if (round >= 0)
                    c.seconds.push_back(t / c.count);
            }
        }
    }

    auto find = [&](int n, Row row, size_t column) -> const Case& {
        for (const Case& c : results[n])
            if (c.row == row && c.column == column)
                return c;
        return results[n].front();
    };
    printf("The spectrum's transform, microseconds per block (median of %d rounds of %.1f ms samples, CPU %d);\n"
           "ratios are the median of the rounds' ratios, +- the half width of their middle half.\n"
           "The instrument's path here: %s.\n",
           options.rounds, options.sample_ms, cpu, path_name(fft_best_path()));
    for (int r = 0; r < ROW_COUNT; ++r) {
        const Row row = static_cast<Row>(r);
        printf("\n%s\n%-6s", ROW_NAMES[r], "N");
        for (const Column& c : cols)
            printf(" %9s", c.name.c_str());
        for (size_t c = 0; c < cols.size(); ++c)
            if (cols[c].project)
                printf(" %17s", (cols[c].name + "/FFTW").c_str());
        for (size_t c = 0; c < cols.size(); ++c)
            if (cols[c].project)
                printf(" %17s", (cols[c].name + "/Kiss").c_str());
        printf(" %17s\n", "Kiss/FFTW");
        for (int n : options.sizes) {
            printf("%-6d", n);
            for (size_t c = 0; c < cols.size(); ++c)
                printf(" %9.2f", 1e6 * quantile(find(n, row, c).seconds, 0.5));
            for (size_t against : {fftw_column, kiss_column})
                for (size_t c = 0; c < cols.size(); ++c)
                    if (cols[c].project) {
                        const Ratio q = ratio(find(n, row, c), find(n, row, against));
                        printf("       %5.3f+-%.3f", q.median, q.spread);
                    }
            const Ratio q = ratio(find(n, row, kiss_column), find(n, row, fftw_column));
            printf("       %5.3f+-%.3f\n", q.median, q.spread);
        }
    }
    printf("\n");
    for (int n : options.sizes)
        printf("N = %d: the project's levels and FFTW's differ by at most %.3g dB\n", n, agreement(n));
    return 0;
}
