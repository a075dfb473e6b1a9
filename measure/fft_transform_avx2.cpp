// fft_transform_avx2.cpp: the 256-bit vector path of the transform, built
// with AVX2 on x86-64 and chosen at run time.  Four butterflies of a block
// at a time, each lane with the plain path's operations in its order; the
// blocks of fewer than four butterflies (the last two stages) as the plain
// path does them.
#include "measure/fft_transform.h"

#if defined(__AVX2__)

#include <immintrin.h>

extern const bool fft_avx2_built = true;

void fft_transform_avx2(const FftTables& t, double* re, double* im, FftStagePoll poll)
{
    const int n = t.n;
    for (int l = 1; l <= t.m; ++l) {
        if (poll != nullptr)
            poll();
        const int s = n >> l;
        const int blocks = 1 << (l - 1);
        if (s < 4) {
            fft_stage_plain(t, l, re, im);
            continue;
        }
        for (int j = 0; j < blocks; ++j) {
            const __m256d c = _mm256_set1_pd(t.cos[static_cast<size_t>(j)]);
            const __m256d sn = _mm256_set1_pd(t.sin[static_cast<size_t>(j)]);
            double* ra = re + 2 * s * j;
            double* ia = im + 2 * s * j;
            double* rb = ra + s;
            double* ib = ia + s;
            for (int i = 0; i < s; i += 4) {
                const __m256d xr = _mm256_loadu_pd(rb + i), xi = _mm256_loadu_pd(ib + i);
                const __m256d yr = _mm256_loadu_pd(ra + i), yi = _mm256_loadu_pd(ia + i);
                const __m256d tr = _mm256_add_pd(_mm256_mul_pd(xr, c), _mm256_mul_pd(xi, sn));
                const __m256d ti = _mm256_sub_pd(_mm256_mul_pd(xi, c), _mm256_mul_pd(xr, sn));
                _mm256_storeu_pd(rb + i, _mm256_sub_pd(yr, tr));
                _mm256_storeu_pd(ib + i, _mm256_sub_pd(yi, ti));
                _mm256_storeu_pd(ra + i, _mm256_add_pd(yr, tr));
                _mm256_storeu_pd(ia + i, _mm256_add_pd(yi, ti));
            }
        }
    }
    fft_reorder(t, re, im);
}

void fft_microvolts_avx2(const double* re, const double* im, int n, float volts_per_step, float gain, float* u)
{
    const int bins = n / 2;
    const __m256d half = _mm256_set1_pd(static_cast<double>(bins));
    const __m128 volts = _mm_set1_ps(volts_per_step), g = _mm_set1_ps(gain), micro = _mm_set1_ps(1e-6f);
    int k = 0;
    for (; k + 4 <= bins; k += 4) {
        const __m256d r = _mm256_loadu_pd(re + k), m = _mm256_loadu_pd(im + k);
        const __m256d a = _mm256_div_pd(_mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(r, r), _mm256_mul_pd(m, m))), half);
        const __m128 v = _mm_div_ps(_mm_mul_ps(_mm256_cvtpd_ps(a), volts), g);
        _mm_storeu_ps(u + k, _mm_div_ps(v, micro));
    }
    fft_microvolts_plain(re, im, n, volts_per_step, gain, u, k);
}

#else

extern const bool fft_avx2_built = false;

void fft_transform_avx2(const FftTables& t, double* re, double* im, FftStagePoll poll)
{
    fft_transform_plain(t, re, im, poll);
}

void fft_microvolts_avx2(const double* re, const double* im, int n, float volts_per_step, float gain, float* u)
{
    fft_microvolts_plain(re, im, n, volts_per_step, gain, u, 0);
}

#endif
