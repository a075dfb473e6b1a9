// fft_transform_avx512.cpp: the 512-bit vector path of the transform, built
// with AVX-512 on x86-64 and chosen at run time.  Eight butterflies of a
// block at a time, each lane with the plain path's operations in its
// order; stages run in pairs, one memory pass for two, while a quarter
// block holds eight values; the stages after them, whose blocks are
// narrower, run on the AVX2 path's code (every processor with AVX-512 has
// AVX2).  For the microvolts of a real input stages 1 to 3 may share one
// pass, and the last three run in one pass of their own, two blocks of
// span 4 side by side.  The key poll of every stage stays, those of a pass
// back to back before it.
#include "measure/fft_transform.h"

#if defined(__AVX512F__)

#include <immintrin.h>

extern const bool fft_avx512_built = true;

namespace {

// The butterflies of eight lanes: a the upper, b the lower positions.
inline void butterflies(__m512d& ar, __m512d& ai, __m512d& br, __m512d& bi, __m512d c, __m512d sn)
{
    const __m512d tr = _mm512_add_pd(_mm512_mul_pd(br, c), _mm512_mul_pd(bi, sn));
    const __m512d ti = _mm512_sub_pd(_mm512_mul_pd(bi, c), _mm512_mul_pd(br, sn));
    br = _mm512_sub_pd(ar, tr);
    bi = _mm512_sub_pd(ai, ti);
    ar = _mm512_add_pd(ar, tr);
    ai = _mm512_add_pd(ai, ti);
}

// Stages l and l + 1 in one pass (a quarter block of at least eight
// values): for each block j of stage l (from first_block on), four values a quarter block apart
// take stage l's two butterflies (twiddle j) and then stage l + 1's
// (twiddles 2j and 2j + 1), in registers.
void stages_fused(const FftTables& t, int l, double* re, double* im, int first_block = 0)
{
    const int s = t.n >> l, q = s / 2;
    const int blocks = 1 << (l - 1);
    for (int j = first_block; j < blocks; ++j) {
        const __m512d c = _mm512_set1_pd(t.cos[static_cast<size_t>(j)]);
        const __m512d sn = _mm512_set1_pd(t.sin[static_cast<size_t>(j)]);
        const __m512d c0 = _mm512_set1_pd(t.cos[static_cast<size_t>(2 * j)]);
        const __m512d s0 = _mm512_set1_pd(t.sin[static_cast<size_t>(2 * j)]);
        const __m512d c1 = _mm512_set1_pd(t.cos[static_cast<size_t>(2 * j + 1)]);
        const __m512d s1 = _mm512_set1_pd(t.sin[static_cast<size_t>(2 * j + 1)]);
        double* r = re + 2 * s * j;
        double* m = im + 2 * s * j;
        for (int i = 0; i < q; i += 8) {
            __m512d r0 = _mm512_loadu_pd(r + i), r1 = _mm512_loadu_pd(r + q + i);
            __m512d r2 = _mm512_loadu_pd(r + s + i), r3 = _mm512_loadu_pd(r + s + q + i);
            __m512d m0 = _mm512_loadu_pd(m + i), m1 = _mm512_loadu_pd(m + q + i);
            __m512d m2 = _mm512_loadu_pd(m + s + i), m3 = _mm512_loadu_pd(m + s + q + i);
            butterflies(r0, m0, r2, m2, c, sn);
            butterflies(r1, m1, r3, m3, c, sn);
            butterflies(r0, m0, r1, m1, c0, s0);
            butterflies(r2, m2, r3, m3, c1, s1);
            _mm512_storeu_pd(r + i, r0);
            _mm512_storeu_pd(r + q + i, r1);
            _mm512_storeu_pd(r + s + i, r2);
            _mm512_storeu_pd(r + s + q + i, r3);
            _mm512_storeu_pd(m + i, m0);
            _mm512_storeu_pd(m + q + i, m1);
            _mm512_storeu_pd(m + s + i, m2);
            _mm512_storeu_pd(m + s + q + i, m3);
        }
    }
}

// Blocks 0 and 1 of stages l and l + 1 in one pass where the stages before
// l ran on a real input from stage 1 on, so that these blocks' imaginary
// parts are zero: block 0 of stage l and of stage l + 1 (twiddle exactly
// (1, 0)) only add and subtract, block 1 of each (its inputs real,
// twiddle 1) multiplies the real parts alone, and blocks 2 and 3 of stage
// l + 1 are full butterflies.  The results are those of the full
// butterflies but for the sign of an exact zero.  The other blocks are
// stages_fused's from block 2 on.
void stages_fused_real_head(const FftTables& t, int l, double* re, double* im)
{
    const int s = t.n >> l, q = s / 2;
    const __m512d c1 = _mm512_set1_pd(t.cos[1]), s1 = _mm512_set1_pd(t.sin[1]);
    const __m512d c2 = _mm512_set1_pd(t.cos[2]), s2 = _mm512_set1_pd(t.sin[2]);
    const __m512d c3 = _mm512_set1_pd(t.cos[3]), s3 = _mm512_set1_pd(t.sin[3]);
    const __m512d zero = _mm512_setzero_pd();
    for (int i = 0; i < q; i += 8) {
        // Block 0: values r[i], r[q + i], r[s + i], r[s + q + i].
        double* r = re + i;
        double* m = im + i;
        const __m512d x0 = _mm512_loadu_pd(r), x1 = _mm512_loadu_pd(r + q), x2 = _mm512_loadu_pd(r + s),
                      x3 = _mm512_loadu_pd(r + s + q);
        const __m512d y0 = _mm512_add_pd(x0, x2), y2 = _mm512_sub_pd(x0, x2), y1 = _mm512_add_pd(x1, x3),
                      y3 = _mm512_sub_pd(x1, x3);
        // ti below is the product br s', the butterfly's ti its negative.
        const __m512d tr3 = _mm512_mul_pd(y3, c1), ti3 = _mm512_mul_pd(y3, s1);
        _mm512_storeu_pd(r, _mm512_add_pd(y0, y1));
        _mm512_storeu_pd(r + q, _mm512_sub_pd(y0, y1));
        _mm512_storeu_pd(r + s, _mm512_add_pd(y2, tr3));
        _mm512_storeu_pd(r + s + q, _mm512_sub_pd(y2, tr3));
        _mm512_storeu_pd(m, zero);
        _mm512_storeu_pd(m + q, zero);
        _mm512_storeu_pd(m + s, _mm512_sub_pd(zero, ti3));
        _mm512_storeu_pd(m + s + q, ti3);
        // Block 1, 2s further on.
        r += 2 * s;
        m += 2 * s;
        const __m512d u0 = _mm512_loadu_pd(r), u1 = _mm512_loadu_pd(r + q), u2 = _mm512_loadu_pd(r + s),
                      u3 = _mm512_loadu_pd(r + s + q);
        const __m512d tr2 = _mm512_mul_pd(u2, c1), ti2 = _mm512_mul_pd(u2, s1), tr3b = _mm512_mul_pd(u3, c1),
                      ti3b = _mm512_mul_pd(u3, s1);
        __m512d v0r = _mm512_add_pd(u0, tr2), v0i = _mm512_sub_pd(zero, ti2), v2r = _mm512_sub_pd(u0, tr2), v2i = ti2;
        __m512d v1r = _mm512_add_pd(u1, tr3b), v1i = _mm512_sub_pd(zero, ti3b), v3r = _mm512_sub_pd(u1, tr3b),
                v3i = ti3b;
        butterflies(v0r, v0i, v1r, v1i, c2, s2);
        butterflies(v2r, v2i, v3r, v3i, c3, s3);
        _mm512_storeu_pd(r, v0r);
        _mm512_storeu_pd(r + q, v1r);
        _mm512_storeu_pd(r + s, v2r);
        _mm512_storeu_pd(r + s + q, v3r);
        _mm512_storeu_pd(m, v0i);
        _mm512_storeu_pd(m + q, v1i);
        _mm512_storeu_pd(m + s, v2i);
        _mm512_storeu_pd(m + s + q, v3i);
    }
    stages_fused(t, l, re, im, 2);
}

// One stage l whose blocks hold at least eight butterflies.
void stage_single(const FftTables& t, int l, double* re, double* im)
{
    const int s = t.n >> l;
    const int blocks = 1 << (l - 1);
    for (int j = 0; j < blocks; ++j) {
        const __m512d c = _mm512_set1_pd(t.cos[static_cast<size_t>(j)]);
        const __m512d sn = _mm512_set1_pd(t.sin[static_cast<size_t>(j)]);
        double* ra = re + 2 * s * j;
        double* ia = im + 2 * s * j;
        double* rb = ra + s;
        double* ib = ia + s;
        for (int i = 0; i < s; i += 8) {
            __m512d br = _mm512_loadu_pd(rb + i), bi = _mm512_loadu_pd(ib + i);
            __m512d ar = _mm512_loadu_pd(ra + i), ai = _mm512_loadu_pd(ia + i);
            butterflies(ar, ai, br, bi, c, sn);
            _mm512_storeu_pd(rb + i, br);
            _mm512_storeu_pd(ib + i, bi);
            _mm512_storeu_pd(ra + i, ar);
            _mm512_storeu_pd(ia + i, ai);
        }
    }
}

// Stages 1 .. last: the wide ones here, the rest on the AVX2 path.
void stages(const FftTables& t, int first, int last, double* re, double* im, FftStagePoll poll)
{
    int l = first;
    while (l <= last) {
        const int s = t.n >> l;
        if (l < last && s >= 16) {
            if (poll != nullptr) {
                poll();
                poll();
            }
            stages_fused(t, l, re, im);
            l += 2;
        } else if (s >= 8) {
            if (poll != nullptr)
                poll();
            stage_single(t, l, re, im);
            ++l;
        } else {
            break;
        }
    }
    fft_stages_avx2(t, l, last, re, im, poll);
}

// Stages 1 and 2 of a real input in one pass (a quarter of n at least
// eight): the imaginary parts are zero, so stage 1 (twiddle exactly
// (1, 0)) and block 0 of stage 2 (the same twiddle) only add and
// subtract, and block 1 of stage 2 multiplies the real parts alone.  The
// results are those of the full butterflies but for the sign of an exact
// zero (a product with a zero left out), which no magnitude shows.
void first_stages_real(const FftTables& t, double* re, double* im)
{
    const int q = t.n / 4;
    const __m512d c1 = _mm512_set1_pd(t.cos[1]), s1 = _mm512_set1_pd(t.sin[1]);
    const __m512d zero = _mm512_setzero_pd();
    for (int i = 0; i < q; i += 8) {
        const __m512d x0 = _mm512_loadu_pd(re + i), x1 = _mm512_loadu_pd(re + q + i);
        const __m512d x2 = _mm512_loadu_pd(re + 2 * q + i), x3 = _mm512_loadu_pd(re + 3 * q + i);
        const __m512d y0 = _mm512_add_pd(x0, x2), y2 = _mm512_sub_pd(x0, x2);
        const __m512d y1 = _mm512_add_pd(x1, x3), y3 = _mm512_sub_pd(x1, x3);
        const __m512d tr = _mm512_mul_pd(y3, c1), ti = _mm512_mul_pd(y3, s1);
        _mm512_storeu_pd(re + i, _mm512_add_pd(y0, y1));
        _mm512_storeu_pd(re + q + i, _mm512_sub_pd(y0, y1));
        _mm512_storeu_pd(re + 2 * q + i, _mm512_add_pd(y2, tr));
        _mm512_storeu_pd(re + 3 * q + i, _mm512_sub_pd(y2, tr));
        _mm512_storeu_pd(im + i, zero);
        _mm512_storeu_pd(im + q + i, zero);
        _mm512_storeu_pd(im + 2 * q + i, _mm512_sub_pd(zero, ti));
        _mm512_storeu_pd(im + 3 * q + i, ti);
    }
}

// Stages 1 to 3 of a real input in one pass (an eighth of n at least
// eight), eight values an eighth of n apart: stage 1 and block 0 of stages 2
// and 3 (twiddle exactly (1, 0)) only add and subtract, block 1 of stages
// 2 and 3 (its inputs real, twiddle 1) multiplies the real parts alone,
// and blocks 2 and 3 of stage 3 are full butterflies.  The results are
// those of the full butterflies but for the sign of an exact zero.
void first_three_stages_real(const FftTables& t, double* re, double* im)
{
    const int e = t.n / 8;
    const __m512d c1 = _mm512_set1_pd(t.cos[1]), s1 = _mm512_set1_pd(t.sin[1]);
    const __m512d c2 = _mm512_set1_pd(t.cos[2]), s2 = _mm512_set1_pd(t.sin[2]);
    const __m512d c3 = _mm512_set1_pd(t.cos[3]), s3 = _mm512_set1_pd(t.sin[3]);
    const __m512d zero = _mm512_setzero_pd();
    for (int i = 0; i < e; i += 8) {
        double* r = re + i;
        double* m = im + i;
        const __m512d x0 = _mm512_loadu_pd(r), x1 = _mm512_loadu_pd(r + e), x2 = _mm512_loadu_pd(r + 2 * e),
                      x3 = _mm512_loadu_pd(r + 3 * e);
        const __m512d x4 = _mm512_loadu_pd(r + 4 * e), x5 = _mm512_loadu_pd(r + 5 * e), x6 = _mm512_loadu_pd(r + 6 * e),
                      x7 = _mm512_loadu_pd(r + 7 * e);
        // Stage 1.
        const __m512d y0 = _mm512_add_pd(x0, x4), y4 = _mm512_sub_pd(x0, x4), y1 = _mm512_add_pd(x1, x5),
                      y5 = _mm512_sub_pd(x1, x5);
        const __m512d y2 = _mm512_add_pd(x2, x6), y6 = _mm512_sub_pd(x2, x6), y3 = _mm512_add_pd(x3, x7),
                      y7 = _mm512_sub_pd(x3, x7);
        // Stage 2, block 0.
        const __m512d z0 = _mm512_add_pd(y0, y2), z2 = _mm512_sub_pd(y0, y2), z1 = _mm512_add_pd(y1, y3),
                      z3 = _mm512_sub_pd(y1, y3);
        // Stage 2, block 1: ti below is the product br s', the butterfly's ti
        // its negative.
        const __m512d tr6 = _mm512_mul_pd(y6, c1), ti6 = _mm512_mul_pd(y6, s1), tr7 = _mm512_mul_pd(y7, c1),
                      ti7 = _mm512_mul_pd(y7, s1);
        __m512d z4r = _mm512_add_pd(y4, tr6), z4i = _mm512_sub_pd(zero, ti6), z6r = _mm512_sub_pd(y4, tr6), z6i = ti6;
        __m512d z5r = _mm512_add_pd(y5, tr7), z5i = _mm512_sub_pd(zero, ti7), z7r = _mm512_sub_pd(y5, tr7), z7i = ti7;
        // Stage 3, block 0.
        _mm512_storeu_pd(r, _mm512_add_pd(z0, z1));
        _mm512_storeu_pd(r + e, _mm512_sub_pd(z0, z1));
        _mm512_storeu_pd(m, zero);
        _mm512_storeu_pd(m + e, zero);
        // Stage 3, block 1.
        const __m512d tr3 = _mm512_mul_pd(z3, c1), ti3 = _mm512_mul_pd(z3, s1);
        _mm512_storeu_pd(r + 2 * e, _mm512_add_pd(z2, tr3));
        _mm512_storeu_pd(r + 3 * e, _mm512_sub_pd(z2, tr3));
        _mm512_storeu_pd(m + 2 * e, _mm512_sub_pd(zero, ti3));
        _mm512_storeu_pd(m + 3 * e, ti3);
        // Stage 3, blocks 2 and 3.
        butterflies(z4r, z4i, z5r, z5i, c2, s2);
        butterflies(z6r, z6i, z7r, z7i, c3, s3);
        _mm512_storeu_pd(r + 4 * e, z4r);
        _mm512_storeu_pd(r + 5 * e, z5r);
        _mm512_storeu_pd(r + 6 * e, z6r);
        _mm512_storeu_pd(r + 7 * e, z7r);
        _mm512_storeu_pd(m + 4 * e, z4i);
        _mm512_storeu_pd(m + 5 * e, z5i);
        _mm512_storeu_pd(m + 6 * e, z6i);
        _mm512_storeu_pd(m + 7 * e, z7i);
    }
}

// GCC 12's AVX-512 headers leave the unused lanes' source of the unmasked
// shuffles, square roots and conversions undefined on purpose, which its
// optimiser then reports as maybe uninitialized (a warning clang does not
// have).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// The last three stages in one pass, sixteen values at a time, blocks b
// and b + 1 of the stage of span 4 side by side in the lanes: their
// butterflies (twiddles b and b + 1), then the four blocks of span 2
// (twiddles 2b to 2b + 3) with the halves of the values gathered into
// lanes, then the eight pairs of the last stage (twiddles 4b to 4b + 7)
// with the even and odd values gathered, forming only their upper
// outputs, the bins, and their microvolts.
void last_stages_microvolts(const FftTables& t, const double* re, const double* im, float volts_per_step, float gain,
                            float* u)
{
    const __m512d inverse_half = _mm512_set1_pd(1.0 / static_cast<double>(t.n / 2));
    const __m256 volts = _mm256_set1_ps(volts_per_step), g = _mm256_set1_ps(gain), micro = _mm256_set1_ps(1e-6f);
    // Lanes from the two sources (0 to 7 the first, 8 to 15 the second).
    const __m512i first_halves = _mm512_setr_epi64(0, 1, 2, 3, 8, 9, 10, 11);
    const __m512i second_halves = _mm512_setr_epi64(4, 5, 6, 7, 12, 13, 14, 15);
    const __m512i upper_pairs = _mm512_setr_epi64(0, 1, 8, 9, 4, 5, 12, 13);
    const __m512i lower_pairs = _mm512_setr_epi64(2, 3, 10, 11, 6, 7, 14, 15);
    const __m512i doubled = _mm512_setr_epi64(0, 0, 1, 1, 2, 2, 3, 3);
    const uint32_t* bins = t.bins.data();
    const double* cosines = t.cos.data();
    const double* sines = t.sin.data();
    for (int b = 0; b < t.n / 8; b += 2) {
        const double* r = re + 8 * b;
        const double* m = im + 8 * b;
        const __m512d r0 = _mm512_loadu_pd(r), r1 = _mm512_loadu_pd(r + 8);
        const __m512d m0 = _mm512_loadu_pd(m), m1 = _mm512_loadu_pd(m + 8);
        // Span 4: values 0 to 3 of each block against 4 to 7.
        __m512d ar = _mm512_permutex2var_pd(r0, first_halves, r1), br = _mm512_permutex2var_pd(r0, second_halves, r1);
        __m512d ai = _mm512_permutex2var_pd(m0, first_halves, m1), bi = _mm512_permutex2var_pd(m0, second_halves, m1);
        const __m512d c4 = _mm512_insertf64x4(_mm512_set1_pd(cosines[b]), _mm256_set1_pd(cosines[b + 1]), 1);
        const __m512d s4 = _mm512_insertf64x4(_mm512_set1_pd(sines[b]), _mm256_set1_pd(sines[b + 1]), 1);
        butterflies(ar, ai, br, bi, c4, s4);
        // Span 2: values 0, 1, 4, 5 of each block against 2, 3, 6, 7.
        __m512d xr = _mm512_permutex2var_pd(ar, upper_pairs, br), yr = _mm512_permutex2var_pd(ar, lower_pairs, br);
        __m512d xi = _mm512_permutex2var_pd(ai, upper_pairs, bi), yi = _mm512_permutex2var_pd(ai, lower_pairs, bi);
        const __m512d c2 = _mm512_permutexvar_pd(doubled, _mm512_castpd256_pd512(_mm256_loadu_pd(cosines + 2 * b)));
        const __m512d s2 = _mm512_permutexvar_pd(doubled, _mm512_castpd256_pd512(_mm256_loadu_pd(sines + 2 * b)));
        butterflies(xr, xi, yr, yi, c2, s2);
        // Span 1: the even values against the odd ones, pairs 4b to 4b + 7
        // in lane order.
        const __m512d er = _mm512_unpacklo_pd(xr, yr), orr = _mm512_unpackhi_pd(xr, yr);
        const __m512d ei = _mm512_unpacklo_pd(xi, yi), oi = _mm512_unpackhi_pd(xi, yi);
        const __m512d c = _mm512_loadu_pd(cosines + 4 * b);
        const __m512d sn = _mm512_loadu_pd(sines + 4 * b);
        const __m512d tr = _mm512_add_pd(_mm512_mul_pd(orr, c), _mm512_mul_pd(oi, sn));
        const __m512d ti = _mm512_sub_pd(_mm512_mul_pd(oi, c), _mm512_mul_pd(orr, sn));
        const __m512d fr = _mm512_add_pd(er, tr), fi = _mm512_add_pd(ei, ti);
        const __m512d a =
            _mm512_mul_pd(_mm512_sqrt_pd(_mm512_add_pd(_mm512_mul_pd(fr, fr), _mm512_mul_pd(fi, fi))), inverse_half);
        const __m256 v = _mm256_div_ps(_mm256_mul_ps(_mm512_cvtpd_ps(a), volts), g);
        alignas(32) float out[8];
        _mm256_store_ps(out, _mm256_div_ps(v, micro));
        const uint32_t* at = bins + 4 * b;
        u[at[0]] = out[0];
        u[at[1]] = out[1];
        u[at[2]] = out[2];
        u[at[3]] = out[3];
        u[at[4]] = out[4];
        u[at[5]] = out[5];
        u[at[6]] = out[6];
        u[at[7]] = out[7];
    }
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // namespace

void fft_transform_avx512(const FftTables& t, double* re, double* im, FftStagePoll poll)
{
    stages(t, 1, t.m, re, im, poll);
    fft_reorder(t, re, im);
}

void fft_transform_microvolts_avx512(const FftTables& t, double* re, double* im, float volts_per_step, float gain,
                                     float* u, FftStagePoll poll)
{
    if (t.m < 5) {
        fft_transform_microvolts_avx2(t, re, im, volts_per_step, gain, u, poll);
        return;
    }
    // The first stages' polls come at once too.
    int next = 0;
    if (t.m % 2 == 0) {
        // Then stages 4 to m - 3 in pairs.
        for (int l = 1; l <= 3 && poll != nullptr; ++l)
            poll();
        first_three_stages_real(t, re, im);
        next = 4;
    } else {
        if (poll != nullptr) {
            poll();
            poll();
        }
        first_stages_real(t, re, im);
        next = 3;
    }
    // The first pair after them with its real blocks, where it is not one
    // of the last three stages and its quarter blocks fill a vector.
    if (next + 1 <= t.m - 3 && (t.n >> next) >= 16) {
        if (poll != nullptr) {
            poll();
            poll();
        }
        stages_fused_real_head(t, next, re, im);
        next += 2;
    }
    stages(t, next, t.m - 3, re, im, poll);
    // The last three stages' polls come at once: they run in one pass.
    for (int l = t.m - 2; l <= t.m && poll != nullptr; ++l)
        poll();
    last_stages_microvolts(t, re, im, volts_per_step, gain, u);
}

#else

extern const bool fft_avx512_built = false;

void fft_transform_avx512(const FftTables& t, double* re, double* im, FftStagePoll poll)
{
    fft_transform_plain(t, re, im, poll);
}

void fft_transform_microvolts_avx512(const FftTables& t, double* re, double* im, float volts_per_step, float gain,
                                     float* u, FftStagePoll poll)
{
    fft_transform_microvolts_plain(t, re, im, volts_per_step, gain, u, poll);
}

#endif
