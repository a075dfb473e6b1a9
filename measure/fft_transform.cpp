// fft_transform.cpp: the tables and the plain path of the transform.
#include "measure/fft_transform.h"

#include <cmath>

constexpr float FFT_MICROVOLT = 1e-6f;

// Built by the vector paths' files: true where the file has its path.
extern const bool fft_avx2_built;
extern const bool fft_avx512_built;

int Fft_BitReverse(int index, int bits)
{
    int r = 0;
    for (int i = 0; i < bits; ++i) {
        r = 2 * r + index % 2;
        index /= 2;
    }
    return r;
}

void fft_transform_tables(FftTables* t, int n)
{
    if (t->n == n)
        return;
    int m = 0;
    while ((1 << m) < n)
        ++m;
    t->n = n;
    t->m = m;
    t->cos.assign(static_cast<size_t>(n / 2), 0.0);
    t->sin.assign(static_cast<size_t>(n / 2), 0.0);
    for (int j = 0; j < n / 2; ++j) {
        int p = Fft_BitReverse(2 * j, m);
        double theta = 2.0 * M_PI * p / n;
        t->cos[static_cast<size_t>(j)] = std::cos(theta);
        t->sin[static_cast<size_t>(j)] = std::sin(theta);
    }
    t->bins.assign(static_cast<size_t>(n / 2), 0);
    for (int j = 0; j < n / 2; ++j)
        t->bins[static_cast<size_t>(j)] = static_cast<uint32_t>(Fft_BitReverse(2 * j, m));
    t->swaps.clear();
    for (int i = 0; i < n; ++i) {
        int r = Fft_BitReverse(i, m);
        if (r > i) {
            t->swaps.push_back(static_cast<uint32_t>(i));
            t->swaps.push_back(static_cast<uint32_t>(r));
        }
    }
}

bool fft_path_available(FftPath path)
{
    switch (path) {
    case FFT_PATH_PLAIN: return true;
    case FFT_PATH_AVX2:
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
        // The path is chosen while globals are made, maybe before the
        // processor's features are read on their own.
        __builtin_cpu_init();
        return fft_avx2_built && __builtin_cpu_supports("avx2");
#else
        return false;
#endif
    case FFT_PATH_AVX512:
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
        __builtin_cpu_init();
        return fft_avx512_built && fft_path_available(FFT_PATH_AVX2) && __builtin_cpu_supports("avx512f");
#else
        return false;
#endif
    default: return false;
    }
}

FftPath fft_best_path()
{
    if (fft_path_available(FFT_PATH_AVX512))
        return FFT_PATH_AVX512;
    return fft_path_available(FFT_PATH_AVX2) ? FFT_PATH_AVX2 : FFT_PATH_PLAIN;
}

void fft_transform(FftPath path, const FftTables& t, double* re, double* im, FftStagePoll poll)
{
    if (path == FFT_PATH_AVX512 && fft_path_available(FFT_PATH_AVX512))
        fft_transform_avx512(t, re, im, poll);
    else if (path == FFT_PATH_AVX2 && fft_path_available(FFT_PATH_AVX2))
        fft_transform_avx2(t, re, im, poll);
    else
        fft_transform_plain(t, re, im, poll);
}

void fft_transform_microvolts(FftPath path, const FftTables& t, double* re, double* im, float volts_per_step,
                              float gain, float* u, FftStagePoll poll)
{
    if (path == FFT_PATH_AVX512 && fft_path_available(FFT_PATH_AVX512))
        fft_transform_microvolts_avx512(t, re, im, volts_per_step, gain, u, poll);
    else if (path == FFT_PATH_AVX2 && fft_path_available(FFT_PATH_AVX2))
        fft_transform_microvolts_avx2(t, re, im, volts_per_step, gain, u, poll);
    else
        fft_transform_microvolts_plain(t, re, im, volts_per_step, gain, u, poll);
}

void fft_microvolts(FftPath path, const double* re, const double* im, int n, float volts_per_step, float gain, float* u)
{
    if (path != FFT_PATH_PLAIN && fft_path_available(FFT_PATH_AVX2))
        fft_microvolts_avx2(re, im, n, volts_per_step, gain, u);
    else
        fft_microvolts_plain(re, im, n, volts_per_step, gain, u, 0);
}

void fft_microvolts_plain(const double* re, const double* im, int n, float volts_per_step, float gain, float* u,
                          int first)
{
    const double half = static_cast<double>(n / 2);
    for (int k = first; k < n / 2; ++k) {
        const double a = std::sqrt(re[k] * re[k] + im[k] * im[k]) / half;
        const float v = static_cast<float>(a) * volts_per_step / gain;
        u[k] = v / FFT_MICROVOLT;
    }
}

void fft_stage_plain(const FftTables& t, int l, double* re, double* im)
{
    const int s = t.n >> l;
    const int blocks = 1 << (l - 1);
    for (int j = 0; j < blocks; ++j) {
        const double c = t.cos[static_cast<size_t>(j)], sn = t.sin[static_cast<size_t>(j)];
        double* ra = re + 2 * s * j;
        double* ia = im + 2 * s * j;
        double* rb = ra + s;
        double* ib = ia + s;
        for (int i = 0; i < s; ++i) {
            const double tr = rb[i] * c + ib[i] * sn;
            const double ti = ib[i] * c - rb[i] * sn;
            rb[i] = ra[i] - tr;
            ib[i] = ia[i] - ti;
            ra[i] = ra[i] + tr;
            ia[i] = ia[i] + ti;
        }
    }
}

void fft_reorder(const FftTables& t, double* re, double* im)
{
    for (size_t i = 0; i + 1 < t.swaps.size(); i += 2) {
        const uint32_t a = t.swaps[i], b = t.swaps[i + 1];
        const double r = re[a], m = im[a];
        re[a] = re[b];
        im[a] = im[b];
        re[b] = r;
        im[b] = m;
    }
}

void fft_transform_plain(const FftTables& t, double* re, double* im, FftStagePoll poll)
{
    for (int l = 1; l <= t.m; ++l) {
        if (poll != nullptr)
            poll();
        fft_stage_plain(t, l, re, im);
    }
    fft_reorder(t, re, im);
}

void fft_last_stage_microvolts_plain(const FftTables& t, const double* re, const double* im, float volts_per_step,
                                     float gain, float* u, int first)
{
    const double half = static_cast<double>(t.n / 2);
    for (int j = first; j < t.n / 2; ++j) {
        const double c = t.cos[static_cast<size_t>(j)], sn = t.sin[static_cast<size_t>(j)];
        const double br = re[2 * j + 1], bi = im[2 * j + 1];
        const double tr = br * c + bi * sn;
        const double ti = bi * c - br * sn;
        const double r = re[2 * j] + tr, m = im[2 * j] + ti;
        const double a = std::sqrt(r * r + m * m) / half;
        const float v = static_cast<float>(a) * volts_per_step / gain;
        u[t.bins[static_cast<size_t>(j)]] = v / FFT_MICROVOLT;
    }
}

void fft_transform_microvolts_plain(const FftTables& t, double* re, double* im, float volts_per_step, float gain,
                                    float* u, FftStagePoll poll)
{
    for (int i = 0; i < t.n; ++i)
        im[i] = 0.0;
    for (int l = 1; l < t.m; ++l) {
        if (poll != nullptr)
            poll();
        fft_stage_plain(t, l, re, im);
    }
    if (poll != nullptr)
        poll();
    fft_last_stage_microvolts_plain(t, re, im, volts_per_step, gain, u, 0);
}
