// fft_transform_avx2.cpp: the 256-bit vector path of the transform, built
// with AVX2 on x86-64 and chosen at run time.  Four butterflies of a block
// at a time, each lane with the plain path's operations in its order;
// stages run in pairs, one memory pass for two (for the microvolts of a
// real input, the first two or three stages in one pass, then the passes
// of a table by block length, pairs and a stage alone, chunk by chunk of
// 1024 values, and the last three in one pass, four blocks at a time, one
// a lane, the groups of four in memory order, each group's bins finished
// by the next three groups' butterflies); in the complex transform's last
// two stages, whose blocks hold fewer butterflies than a vector has lanes,
// the halves of neighbouring blocks are gathered into lanes.
// The key poll of every stage stays, those of a pass back to back before
// it.
#include "measure/fft_transform.h"

#if defined(__AVX2__)

#include <array>
#include <cstddef>
#include <immintrin.h>
#include <iterator>
#include <utility>

extern const bool fft_avx2_built = true;

namespace {

// The butterflies of four lanes: a the upper, b the lower positions.
inline void butterflies(__m256d& ar, __m256d& ai, __m256d& br, __m256d& bi, __m256d c, __m256d sn)
{
    const __m256d tr = _mm256_add_pd(_mm256_mul_pd(br, c), _mm256_mul_pd(bi, sn));
    const __m256d ti = _mm256_sub_pd(_mm256_mul_pd(bi, c), _mm256_mul_pd(br, sn));
    br = _mm256_sub_pd(ar, tr);
    bi = _mm256_sub_pd(ai, ti);
    ar = _mm256_add_pd(ar, tr);
    ai = _mm256_add_pd(ai, ti);
}

// The stage of span 2: two blocks of four values per pass, their halves
// gathered into lanes.
void stage_span2(const FftTables& t, double* re, double* im)
{
    for (int j = 0; j < t.n / 4; j += 2) {
        double* r = re + 4 * j;
        double* m = im + 4 * j;
        const __m256d r0 = _mm256_loadu_pd(r), r1 = _mm256_loadu_pd(r + 4);
        const __m256d m0 = _mm256_loadu_pd(m), m1 = _mm256_loadu_pd(m + 4);
        __m256d ar = _mm256_permute2f128_pd(r0, r1, 0x20), br = _mm256_permute2f128_pd(r0, r1, 0x31);
        __m256d ai = _mm256_permute2f128_pd(m0, m1, 0x20), bi = _mm256_permute2f128_pd(m0, m1, 0x31);
        const double* c = t.cos.data() + j;
        const double* sn = t.sin.data() + j;
        butterflies(ar, ai, br, bi, _mm256_setr_pd(c[0], c[0], c[1], c[1]), _mm256_setr_pd(sn[0], sn[0], sn[1], sn[1]));
        _mm256_storeu_pd(r, _mm256_permute2f128_pd(ar, br, 0x20));
        _mm256_storeu_pd(r + 4, _mm256_permute2f128_pd(ar, br, 0x31));
        _mm256_storeu_pd(m, _mm256_permute2f128_pd(ai, bi, 0x20));
        _mm256_storeu_pd(m + 4, _mm256_permute2f128_pd(ai, bi, 0x31));
    }
}

// The last stage, span 1: four pairs per pass, the even and odd values
// gathered into lanes (pairs 0, 2, 1, 3 in lane order).
void stage_span1(const FftTables& t, double* re, double* im)
{
    for (int j = 0; j < t.n / 2; j += 4) {
        double* r = re + 2 * j;
        double* m = im + 2 * j;
        const __m256d r0 = _mm256_loadu_pd(r), r1 = _mm256_loadu_pd(r + 4);
        const __m256d m0 = _mm256_loadu_pd(m), m1 = _mm256_loadu_pd(m + 4);
        __m256d ar = _mm256_unpacklo_pd(r0, r1), br = _mm256_unpackhi_pd(r0, r1);
        __m256d ai = _mm256_unpacklo_pd(m0, m1), bi = _mm256_unpackhi_pd(m0, m1);
        const __m256d c = _mm256_permute4x64_pd(_mm256_loadu_pd(t.cos.data() + j), 0xD8);
        const __m256d sn = _mm256_permute4x64_pd(_mm256_loadu_pd(t.sin.data() + j), 0xD8);
        butterflies(ar, ai, br, bi, c, sn);
        _mm256_storeu_pd(r, _mm256_unpacklo_pd(ar, br));
        _mm256_storeu_pd(r + 4, _mm256_unpackhi_pd(ar, br));
        _mm256_storeu_pd(m, _mm256_unpacklo_pd(ai, bi));
        _mm256_storeu_pd(m + 4, _mm256_unpackhi_pd(ai, bi));
    }
}

// Stages l and l + 1 in one pass: for each block j of stage l (those from
// first_block to before end_block, all by default), four values a quarter
// block apart take stage l's two butterflies (twiddle j) and then stage
// l + 1's (twiddles 2j and 2j + 1), in registers.
void stages_fused(const FftTables& t, int l, double* re, double* im, int first_block = 0, int end_block = -1)
{
    const int s = t.n >> l, q = s / 2;
    const int blocks = end_block < 0 ? 1 << (l - 1) : end_block;
    for (int j = first_block; j < blocks; ++j) {
        const __m256d c = _mm256_set1_pd(t.cos[static_cast<size_t>(j)]);
        const __m256d sn = _mm256_set1_pd(t.sin[static_cast<size_t>(j)]);
        const __m256d c0 = _mm256_set1_pd(t.cos[static_cast<size_t>(2 * j)]);
        const __m256d s0 = _mm256_set1_pd(t.sin[static_cast<size_t>(2 * j)]);
        const __m256d c1 = _mm256_set1_pd(t.cos[static_cast<size_t>(2 * j + 1)]);
        const __m256d s1 = _mm256_set1_pd(t.sin[static_cast<size_t>(2 * j + 1)]);
        double* r = re + 2 * s * j;
        double* m = im + 2 * s * j;
        for (int i = 0; i < q; i += 4) {
            __m256d r0 = _mm256_loadu_pd(r + i), r1 = _mm256_loadu_pd(r + q + i);
            __m256d r2 = _mm256_loadu_pd(r + s + i), r3 = _mm256_loadu_pd(r + s + q + i);
            __m256d m0 = _mm256_loadu_pd(m + i), m1 = _mm256_loadu_pd(m + q + i);
            __m256d m2 = _mm256_loadu_pd(m + s + i), m3 = _mm256_loadu_pd(m + s + q + i);
            butterflies(r0, m0, r2, m2, c, sn);
            butterflies(r1, m1, r3, m3, c, sn);
            butterflies(r0, m0, r1, m1, c0, s0);
            butterflies(r2, m2, r3, m3, c1, s1);
            _mm256_storeu_pd(r + i, r0);
            _mm256_storeu_pd(r + q + i, r1);
            _mm256_storeu_pd(r + s + i, r2);
            _mm256_storeu_pd(r + s + q + i, r3);
            _mm256_storeu_pd(m + i, m0);
            _mm256_storeu_pd(m + q + i, m1);
            _mm256_storeu_pd(m + s + i, m2);
            _mm256_storeu_pd(m + s + q + i, m3);
        }
    }
}

// Stage l alone where its span is 8 (blocks of sixteen values): each
// block's two butterflies of four lanes in one step, its values loaded
// once and its twiddle's pointers kept in registers, as the short inner
// loop of the general case leaves neither to the compiler.
void stage_blocks_span8(const FftTables& t, double* re, double* im, int first_block, int end_block)
{
    const double* cs = t.cos.data();
    const double* sn = t.sin.data();
    for (int j = first_block; j < end_block; ++j) {
        const __m256d c = _mm256_broadcast_sd(cs + j);
        const __m256d w = _mm256_broadcast_sd(sn + j);
        double* ra = re + 16 * j;
        double* ia = im + 16 * j;
        __m256d a0r = _mm256_loadu_pd(ra), a1r = _mm256_loadu_pd(ra + 4);
        __m256d b0r = _mm256_loadu_pd(ra + 8), b1r = _mm256_loadu_pd(ra + 12);
        __m256d a0i = _mm256_loadu_pd(ia), a1i = _mm256_loadu_pd(ia + 4);
        __m256d b0i = _mm256_loadu_pd(ia + 8), b1i = _mm256_loadu_pd(ia + 12);
        butterflies(a0r, a0i, b0r, b0i, c, w);
        butterflies(a1r, a1i, b1r, b1i, c, w);
        _mm256_storeu_pd(ra, a0r);
        _mm256_storeu_pd(ra + 4, a1r);
        _mm256_storeu_pd(ra + 8, b0r);
        _mm256_storeu_pd(ra + 12, b1r);
        _mm256_storeu_pd(ia, a0i);
        _mm256_storeu_pd(ia + 4, a1i);
        _mm256_storeu_pd(ia + 8, b0i);
        _mm256_storeu_pd(ia + 12, b1i);
    }
}

// Stage l alone for the blocks from first_block to before end_block (s at
// least four).
void stage_blocks(const FftTables& t, int l, double* re, double* im, int first_block, int end_block)
{
    const int s = t.n >> l;
    if (s == 8) {
        stage_blocks_span8(t, re, im, first_block, end_block);
        return;
    }
    for (int j = first_block; j < end_block; ++j) {
        const __m256d c = _mm256_set1_pd(t.cos[static_cast<size_t>(j)]);
        const __m256d sn = _mm256_set1_pd(t.sin[static_cast<size_t>(j)]);
        double* ra = re + 2 * s * j;
        double* ia = im + 2 * s * j;
        double* rb = ra + s;
        double* ib = ia + s;
        for (int i = 0; i < s; i += 4) {
            __m256d br = _mm256_loadu_pd(rb + i), bi = _mm256_loadu_pd(ib + i);
            __m256d ar = _mm256_loadu_pd(ra + i), ai = _mm256_loadu_pd(ia + i);
            butterflies(ar, ai, br, bi, c, sn);
            _mm256_storeu_pd(rb + i, br);
            _mm256_storeu_pd(ib + i, bi);
            _mm256_storeu_pd(ra + i, ar);
            _mm256_storeu_pd(ia + i, ai);
        }
    }
}

// Blocks 0 and 1 of stages l and l + 1 in one pass where the stages before
// l ran on a real input from stage 1 on, so that these blocks' imaginary
// parts are zero: block 0 of stage l and of stage l + 1 (twiddle exactly
// (1, 0)) only add and subtract, block 1 of each (its inputs real,
// twiddle 1) multiplies the real parts alone, and blocks 2 and 3 of stage
// l + 1 are full butterflies.  The results are those of the full
// butterflies but for the sign of an exact zero.  It reads only the real
// parts of these blocks and writes their imaginary parts.  The other
// blocks are stages_fused's from block 2 on.
void stages_fused_real_blocks(const FftTables& t, int l, double* re, double* im)
{
    const int s = t.n >> l, q = s / 2;
    const __m256d c1 = _mm256_set1_pd(t.cos[1]), s1 = _mm256_set1_pd(t.sin[1]);
    const __m256d c2 = _mm256_set1_pd(t.cos[2]), s2 = _mm256_set1_pd(t.sin[2]);
    const __m256d c3 = _mm256_set1_pd(t.cos[3]), s3 = _mm256_set1_pd(t.sin[3]);
    const __m256d zero = _mm256_setzero_pd();
    for (int i = 0; i < q; i += 4) {
        // Block 0: values r[i], r[q + i], r[s + i], r[s + q + i].
        double* r = re + i;
        double* m = im + i;
        const __m256d x0 = _mm256_loadu_pd(r), x1 = _mm256_loadu_pd(r + q), x2 = _mm256_loadu_pd(r + s),
                      x3 = _mm256_loadu_pd(r + s + q);
        const __m256d y0 = _mm256_add_pd(x0, x2), y2 = _mm256_sub_pd(x0, x2), y1 = _mm256_add_pd(x1, x3),
                      y3 = _mm256_sub_pd(x1, x3);
        // ti below is the product br s', the butterfly's ti its negative.
        const __m256d tr3 = _mm256_mul_pd(y3, c1), ti3 = _mm256_mul_pd(y3, s1);
        _mm256_storeu_pd(r, _mm256_add_pd(y0, y1));
        _mm256_storeu_pd(r + q, _mm256_sub_pd(y0, y1));
        _mm256_storeu_pd(r + s, _mm256_add_pd(y2, tr3));
        _mm256_storeu_pd(r + s + q, _mm256_sub_pd(y2, tr3));
        _mm256_storeu_pd(m, zero);
        _mm256_storeu_pd(m + q, zero);
        _mm256_storeu_pd(m + s, _mm256_sub_pd(zero, ti3));
        _mm256_storeu_pd(m + s + q, ti3);
        // Block 1, 2s further on.
        r += 2 * s;
        m += 2 * s;
        const __m256d u0 = _mm256_loadu_pd(r), u1 = _mm256_loadu_pd(r + q), u2 = _mm256_loadu_pd(r + s),
                      u3 = _mm256_loadu_pd(r + s + q);
        const __m256d tr2 = _mm256_mul_pd(u2, c1), ti2 = _mm256_mul_pd(u2, s1), tr3b = _mm256_mul_pd(u3, c1),
                      ti3b = _mm256_mul_pd(u3, s1);
        __m256d v0r = _mm256_add_pd(u0, tr2), v0i = _mm256_sub_pd(zero, ti2), v2r = _mm256_sub_pd(u0, tr2), v2i = ti2;
        __m256d v1r = _mm256_add_pd(u1, tr3b), v1i = _mm256_sub_pd(zero, ti3b), v3r = _mm256_sub_pd(u1, tr3b),
                v3i = ti3b;
        butterflies(v0r, v0i, v1r, v1i, c2, s2);
        butterflies(v2r, v2i, v3r, v3i, c3, s3);
        _mm256_storeu_pd(r, v0r);
        _mm256_storeu_pd(r + q, v1r);
        _mm256_storeu_pd(r + s, v2r);
        _mm256_storeu_pd(r + s + q, v3r);
        _mm256_storeu_pd(m, v0i);
        _mm256_storeu_pd(m + q, v1i);
        _mm256_storeu_pd(m + s, v2i);
        _mm256_storeu_pd(m + s + q, v3i);
    }
}

// Stages 1 and 2 of a real input in one pass (a quarter of n at least
// four): the imaginary parts are zero, so stage 1 (twiddle exactly
// (1, 0)) and block 0 of stage 2 (the same twiddle) only add and
// subtract, and block 1 of stage 2 multiplies the real parts alone.  The
// results are those of the full butterflies but for the sign of an exact
// zero (a product with a zero left out), which no magnitude shows.  The
// zero imaginary parts of the first two quarters are stored only with
// zeros set: a next pass that takes those blocks as real writes them
// itself.
void first_stages_real(const FftTables& t, double* re, double* im, bool zeros)
{
    const int q = t.n / 4;
    const __m256d c1 = _mm256_set1_pd(t.cos[1]), s1 = _mm256_set1_pd(t.sin[1]);
    const __m256d zero = _mm256_setzero_pd();
    for (int i = 0; i < q; i += 4) {
        const __m256d x0 = _mm256_loadu_pd(re + i), x1 = _mm256_loadu_pd(re + q + i);
        const __m256d x2 = _mm256_loadu_pd(re + 2 * q + i), x3 = _mm256_loadu_pd(re + 3 * q + i);
        const __m256d y0 = _mm256_add_pd(x0, x2), y2 = _mm256_sub_pd(x0, x2);
        const __m256d y1 = _mm256_add_pd(x1, x3), y3 = _mm256_sub_pd(x1, x3);
        const __m256d tr = _mm256_mul_pd(y3, c1), ti = _mm256_mul_pd(y3, s1);
        _mm256_storeu_pd(re + i, _mm256_add_pd(y0, y1));
        _mm256_storeu_pd(re + q + i, _mm256_sub_pd(y0, y1));
        _mm256_storeu_pd(re + 2 * q + i, _mm256_add_pd(y2, tr));
        _mm256_storeu_pd(re + 3 * q + i, _mm256_sub_pd(y2, tr));
        if (zeros) {
            _mm256_storeu_pd(im + i, zero);
            _mm256_storeu_pd(im + q + i, zero);
        }
        _mm256_storeu_pd(im + 2 * q + i, _mm256_sub_pd(zero, ti));
        _mm256_storeu_pd(im + 3 * q + i, ti);
    }
}

// Stages 1 to 3 of a real input in one pass (an eighth of n at least
// four), eight values an eighth of n apart: stage 1 and block 0 of stages 2
// and 3 (twiddle exactly (1, 0)) only add and subtract, block 1 of stages
// 2 and 3 (its inputs real, twiddle 1) multiplies the real parts alone,
// and blocks 2 and 3 of stage 3 are full butterflies.  The results are
// those of the full butterflies but for the sign of an exact zero.  The
// zero imaginary parts of the first two eighths are stored only with
// zeros set, as in first_stages_real.
void first_three_stages_real(const FftTables& t, double* re, double* im, bool zeros)
{
    const int e = t.n / 8;
    const __m256d c1 = _mm256_set1_pd(t.cos[1]), s1 = _mm256_set1_pd(t.sin[1]);
    const __m256d c2 = _mm256_set1_pd(t.cos[2]), s2 = _mm256_set1_pd(t.sin[2]);
    const __m256d c3 = _mm256_set1_pd(t.cos[3]), s3 = _mm256_set1_pd(t.sin[3]);
    const __m256d zero = _mm256_setzero_pd();
    for (int i = 0; i < e; i += 4) {
        double* r = re + i;
        double* m = im + i;
        const __m256d x0 = _mm256_loadu_pd(r), x1 = _mm256_loadu_pd(r + e), x2 = _mm256_loadu_pd(r + 2 * e),
                      x3 = _mm256_loadu_pd(r + 3 * e);
        const __m256d x4 = _mm256_loadu_pd(r + 4 * e), x5 = _mm256_loadu_pd(r + 5 * e), x6 = _mm256_loadu_pd(r + 6 * e),
                      x7 = _mm256_loadu_pd(r + 7 * e);
        // Stage 1.
        const __m256d y0 = _mm256_add_pd(x0, x4), y4 = _mm256_sub_pd(x0, x4), y1 = _mm256_add_pd(x1, x5),
                      y5 = _mm256_sub_pd(x1, x5);
        const __m256d y2 = _mm256_add_pd(x2, x6), y6 = _mm256_sub_pd(x2, x6), y3 = _mm256_add_pd(x3, x7),
                      y7 = _mm256_sub_pd(x3, x7);
        // Stage 2, block 0.
        const __m256d z0 = _mm256_add_pd(y0, y2), z2 = _mm256_sub_pd(y0, y2), z1 = _mm256_add_pd(y1, y3),
                      z3 = _mm256_sub_pd(y1, y3);
        // Stage 2, block 1: ti below is the product br s', the butterfly's ti
        // its negative.
        const __m256d tr6 = _mm256_mul_pd(y6, c1), ti6 = _mm256_mul_pd(y6, s1), tr7 = _mm256_mul_pd(y7, c1),
                      ti7 = _mm256_mul_pd(y7, s1);
        __m256d z4r = _mm256_add_pd(y4, tr6), z4i = _mm256_sub_pd(zero, ti6), z6r = _mm256_sub_pd(y4, tr6), z6i = ti6;
        __m256d z5r = _mm256_add_pd(y5, tr7), z5i = _mm256_sub_pd(zero, ti7), z7r = _mm256_sub_pd(y5, tr7), z7i = ti7;
        // Stage 3, block 0.
        _mm256_storeu_pd(r, _mm256_add_pd(z0, z1));
        _mm256_storeu_pd(r + e, _mm256_sub_pd(z0, z1));
        if (zeros) {
            _mm256_storeu_pd(m, zero);
            _mm256_storeu_pd(m + e, zero);
        }
        // Stage 3, block 1.
        const __m256d tr3 = _mm256_mul_pd(z3, c1), ti3 = _mm256_mul_pd(z3, s1);
        _mm256_storeu_pd(r + 2 * e, _mm256_add_pd(z2, tr3));
        _mm256_storeu_pd(r + 3 * e, _mm256_sub_pd(z2, tr3));
        _mm256_storeu_pd(m + 2 * e, _mm256_sub_pd(zero, ti3));
        _mm256_storeu_pd(m + 3 * e, ti3);
        // Stage 3, blocks 2 and 3.
        butterflies(z4r, z4i, z5r, z5i, c2, s2);
        butterflies(z6r, z6i, z7r, z7i, c3, s3);
        _mm256_storeu_pd(r + 4 * e, z4r);
        _mm256_storeu_pd(r + 5 * e, z5r);
        _mm256_storeu_pd(r + 6 * e, z6r);
        _mm256_storeu_pd(r + 7 * e, z7r);
        _mm256_storeu_pd(m + 4 * e, z4i);
        _mm256_storeu_pd(m + 5 * e, z5i);
        _mm256_storeu_pd(m + 6 * e, z6i);
        _mm256_storeu_pd(m + 7 * e, z7i);
    }
}

}  // namespace

void fft_stages_avx2(const FftTables& t, int first, int last, double* re, double* im, FftStagePoll poll)
{
    const int n = t.n;
    for (int l = first; l <= last; ++l) {
        if (poll != nullptr)
            poll();
        const int s = n >> l;
        if (l < last && s >= 8) {
            // The next stage's poll comes at once: both run in this pass.
            if (poll != nullptr)
                poll();
            stages_fused(t, l, re, im);
            ++l;
            continue;
        }
        const int blocks = 1 << (l - 1);
        if (s == 2 && n >= 8) {
            stage_span2(t, re, im);
            continue;
        }
        if (s == 1 && n >= 8) {
            stage_span1(t, re, im);
            continue;
        }
        if (s < 4) {
            fft_stage_plain(t, l, re, im);
            continue;
        }
        stage_blocks(t, l, re, im, 0, blocks);
    }
}

void fft_transform_avx2(const FftTables& t, double* re, double* im, FftStagePoll poll)
{
    fft_stages_avx2(t, 1, t.m, re, im, poll);
    fft_reorder(t, re, im);
}

// Four pairs per pass as in the last stage's own loop (pairs 0, 2, 1, 3 in
// lane order); only the upper outputs are formed.  The division by n / 2
// is a multiplication by its inverse, equal to it because n / 2 is a power
// of two.
void fft_last_stage_microvolts_avx2(const FftTables& t, const double* re, const double* im, float volts_per_step,
                                    float gain, float* u)
{
    const int pairs = t.n / 2;
    const __m256d inverse_half = _mm256_set1_pd(1.0 / static_cast<double>(pairs));
    const __m128 volts = _mm_set1_ps(volts_per_step), g = _mm_set1_ps(gain), micro = _mm_set1_ps(1e-6f);
    const uint32_t* bins = t.bins.data();
    int j = 0;
    for (; j + 4 <= pairs && t.n >= 8; j += 4) {
        const __m256d r0 = _mm256_loadu_pd(re + 2 * j), r1 = _mm256_loadu_pd(re + 2 * j + 4);
        const __m256d m0 = _mm256_loadu_pd(im + 2 * j), m1 = _mm256_loadu_pd(im + 2 * j + 4);
        const __m256d ar = _mm256_unpacklo_pd(r0, r1), br = _mm256_unpackhi_pd(r0, r1);
        const __m256d ai = _mm256_unpacklo_pd(m0, m1), bi = _mm256_unpackhi_pd(m0, m1);
        const __m256d c = _mm256_permute4x64_pd(_mm256_loadu_pd(t.cos.data() + j), 0xD8);
        const __m256d sn = _mm256_permute4x64_pd(_mm256_loadu_pd(t.sin.data() + j), 0xD8);
        const __m256d tr = _mm256_add_pd(_mm256_mul_pd(br, c), _mm256_mul_pd(bi, sn));
        const __m256d ti = _mm256_sub_pd(_mm256_mul_pd(bi, c), _mm256_mul_pd(br, sn));
        const __m256d r = _mm256_add_pd(ar, tr), m = _mm256_add_pd(ai, ti);
        const __m256d a =
            _mm256_mul_pd(_mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(r, r), _mm256_mul_pd(m, m))), inverse_half);
        const __m128 v = _mm_div_ps(_mm_mul_ps(_mm256_cvtpd_ps(a), volts), g);
        alignas(16) float out[4];
        _mm_store_ps(out, _mm_div_ps(v, micro));
        u[bins[j]] = out[0];
        u[bins[j + 2]] = out[1];
        u[bins[j + 1]] = out[2];
        u[bins[j + 3]] = out[3];
    }
    fft_last_stage_microvolts_plain(t, re, im, volts_per_step, gain, u, j);
}

namespace {

// Values j and j + 1 of four blocks, one a lane: v[0] lane i = value j of
// block i, v[1] lane i = value j + 1.  Each block's pair is one 128-bit
// load; blocks 0 and 1 go to the low half, 2 and 3 to the high half, so
// that one in-lane unpack a vector puts them in order.
__attribute__((always_inline)) inline void gather_pairs(const double* b0, const double* b1, const double* b2,
                                                        const double* b3, __m256d* v)
{
    const __m256d x02 = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(b0)), _mm_loadu_pd(b2), 1);
    const __m256d x13 = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(b1)), _mm_loadu_pd(b3), 1);
    v[0] = _mm256_unpacklo_pd(x02, x13);
    v[1] = _mm256_unpackhi_pd(x02, x13);
}

// The bins' microvolts of a group in three steps, each a group after the
// one before, so that none waits on the divider for a result: the square
// roots of its squared magnitudes (pair q of the last stage in sums[q]),
// then their scaling, single precision and division by the gain, then the
// division by a microvolt and the stores.  Pairs 0 and 1 give bins k and
// k + 2e, pairs 2 and 3 bins k + e and k + 3e (at = u + k).
struct GroupScale {
    __m256d inverse_half;
    __m256 volts, gain, micro;
    int e;
};

// A group's values between the steps.
struct GroupBins {
    __m256d sums[4];  // squared magnitudes, then square roots
    __m256 scaled[2];  // by gain, halves as above
    float* at;
};
constexpr int LAST_RING = 4;  // groups in flight, a power of two
constexpr int LAST_STEPS_BEHIND = 3;  // from a group's butterflies to its last step

__attribute__((always_inline)) inline void roots_step(GroupBins& g, int first, int count)
{
    for (int q = first; q < first + count; ++q)
        g.sums[q] = _mm256_sqrt_pd(g.sums[q]);
}

__attribute__((always_inline)) inline void gain_step(const GroupScale& scale, GroupBins& g)
{
    for (int h = 0; h < 2; ++h) {
        const __m256d a0 = _mm256_mul_pd(g.sums[2 * h], scale.inverse_half);
        const __m256d a1 = _mm256_mul_pd(g.sums[2 * h + 1], scale.inverse_half);
        const __m256 f = _mm256_set_m128(_mm256_cvtpd_ps(a1), _mm256_cvtpd_ps(a0));
        g.scaled[h] = _mm256_div_ps(_mm256_mul_ps(f, scale.volts), scale.gain);
    }
}

__attribute__((always_inline)) inline void micro_step(const GroupScale& scale, const GroupBins& g)
{
    for (int h = 0; h < 2; ++h) {
        const __m256 w = _mm256_div_ps(g.scaled[h], scale.micro);
        _mm_storeu_ps(g.at + h * scale.e, _mm256_castps256_ps128(w));
        _mm_storeu_ps(g.at + (2 + h) * scale.e, _mm256_extractf128_ps(w, 1));
    }
}

// The last three stages in one pass, the blocks of span 4 four at a time,
// one a lane, group g of four (t.last_bins) holding blocks g, g + e/2,
// g + e/4 and g + 3e/4, so that the groups walk the data in memory order:
// value p of the four blocks in vector p, each stage's butterflies lane by
// lane with each block's twiddle (t.last_twiddles), and pair p of the last
// stage giving bins k + (0, 2, 1, 3)[p] n / 8 of the four blocks, four bins
// side by side (n = 2^M, M at least 5).  The pass is made once for each
// block length, so that the strides between a group's four blocks are
// constants: each gather then reaches its values through a displacement
// of one pointer, where with the strides known only at run time the
// sixteen addresses of a group's gathers outnumber the registers and come
// from the stack.
template <int M>
void last_stages_microvolts(const FftTables& t, const double* re, const double* im, float volts_per_step, float gain,
                            float* u)
{
    constexpr int e = (1 << M) / 8;
    const GroupScale scale = {_mm256_set1_pd(1.0 / static_cast<double>(e * 4)), _mm256_set1_ps(volts_per_step),
                              _mm256_set1_ps(gain), _mm256_set1_ps(1e-6f), e};
    const std::ptrdiff_t to_im = im - re;
    // Group g's butterflies carry the steps of the groups before it: the
    // microvolt step of group g - 3 before its gathers, the square roots of
    // group g - 1 (half after the stage of span 4, half after that of span
    // 2) and the gain step of group g - 2 after them, all on values long
    // since ready, so that the divider works beside the adds and products
    // all through the pass and nothing waits on it.  Rounds without
    // butterflies finish the last groups.
    GroupBins ring[LAST_RING];
    const int groups = e / 4;
    for (int group = 0; group < groups + LAST_STEPS_BEHIND; ++group) {
        GroupBins& g1 = ring[(group - 1) & (LAST_RING - 1)];
        GroupBins& g2 = ring[(group - 2) & (LAST_RING - 1)];
        const GroupBins& g3 = ring[(group - LAST_STEPS_BEHIND) & (LAST_RING - 1)];
        if (group >= groups) {
            if (group - 1 < groups)
                roots_step(g1, 0, 4);
            if (group - 2 < groups && group >= 2)
                gain_step(scale, g2);
            if (group >= LAST_STEPS_BEHIND)
                micro_step(scale, g3);
            continue;
        }
        const double* tw = t.last_twiddles.data() + 56 * group;
        if (group >= LAST_STEPS_BEHIND)
            micro_step(scale, g3);
        __m256d vr[8], vi[8];
        const double* r0 = re + 8 * group;
        for (int v = 0; v < 8; v += 2) {
            gather_pairs(r0 + v, r0 + 4 * e + v, r0 + 2 * e + v, r0 + 6 * e + v, vr + v);
            gather_pairs(r0 + to_im + v, r0 + to_im + 4 * e + v, r0 + to_im + 2 * e + v, r0 + to_im + 6 * e + v,
                         vi + v);
        }
        // Span 4: value v against v + 4.
        const __m256d c4 = _mm256_loadu_pd(tw), s4 = _mm256_loadu_pd(tw + 4);
        for (int v = 0; v < 4; ++v)
            butterflies(vr[v], vi[v], vr[v + 4], vi[v + 4], c4, s4);
        if (group >= 1)
            roots_step(g1, 0, 2);
        // Span 2: values 0, 1 against 2, 3 (twiddle 2b), 4, 5 against 6, 7
        // (twiddle 2b + 1).
        for (int h = 0; h < 2; ++h) {
            const __m256d c2 = _mm256_loadu_pd(tw + 8 * (1 + h)), s2 = _mm256_loadu_pd(tw + 8 * (1 + h) + 4);
            butterflies(vr[4 * h], vi[4 * h], vr[4 * h + 2], vi[4 * h + 2], c2, s2);
            butterflies(vr[4 * h + 1], vi[4 * h + 1], vr[4 * h + 3], vi[4 * h + 3], c2, s2);
        }
        if (group >= 1)
            roots_step(g1, 2, 2);
        if (group >= 2)
            gain_step(scale, g2);
        // Span 1: pair q of values 2q and 2q + 1 (twiddle 4b + q), its
        // upper outputs' squared magnitudes.
        GroupBins& g0 = ring[group & (LAST_RING - 1)];
        for (int q = 0; q < 4; ++q) {
            const __m256d c = _mm256_loadu_pd(tw + 8 * (3 + q)), sn = _mm256_loadu_pd(tw + 8 * (3 + q) + 4);
            const __m256d br = vr[2 * q + 1], bi = vi[2 * q + 1];
            const __m256d tr = _mm256_add_pd(_mm256_mul_pd(br, c), _mm256_mul_pd(bi, sn));
            const __m256d ti = _mm256_sub_pd(_mm256_mul_pd(bi, c), _mm256_mul_pd(br, sn));
            const __m256d fr = _mm256_add_pd(vr[2 * q], tr), fi = _mm256_add_pd(vi[2 * q], ti);
            g0.sums[q] = _mm256_add_pd(_mm256_mul_pd(fr, fr), _mm256_mul_pd(fi, fi));
        }
        g0.at = u + t.last_bins[static_cast<size_t>(group)];
    }
}

// The passes before the last three stages, by kind: a pair of stages with
// the real blocks of a real input, a pair, a stage alone.
enum MiddleKind : int { MIDDLE_REAL_PAIR, MIDDLE_PAIR, MIDDLE_SINGLE };
constexpr int MIDDLE_PASSES_MAX = 4;
// The values (real and imaginary parts) that the stages before the last
// three take through all their passes at a time: 16 KiB, half the first
// level of cache.
constexpr int MIDDLE_CHUNK_VALUES = 1024;

// How the stages of a block of 2^m values (m from 5 to 13) fall into
// passes: the first pass takes stages 1 to first of the real input, the
// middle passes follow in turn (stages first + 1 to m - 3), the last pass
// takes the last three.  Chosen by timing each arrangement on its own
// block length: the fewer passes, the fewer loads and stores, but a middle
// pass of three stages holds more values than the vector registers and a
// single stage's pass is the cheapest way to an even count.  The first
// pass starts from real values alone, half as many, so that it takes
// three stages at most lengths; at 128 and 512 two timed faster, leaving
// the middle passes pairs (and 32 has but two before the last three).
struct MicrovoltsPlan {
    int first;
    int count;
    MiddleKind kinds[MIDDLE_PASSES_MAX];
};
constexpr int PLAN_FIRST_M = 5;
constexpr int PLAN_LAST_M = 13;

// The last pass of each block length, by m from PLAN_FIRST_M on.
using LastPass = void (*)(const FftTables&, const double*, const double*, float, float, float*);
template <int... Shifts>
constexpr std::array<LastPass, sizeof...(Shifts)> last_passes(std::integer_sequence<int, Shifts...>)
{
    return {&last_stages_microvolts<PLAN_FIRST_M + Shifts>...};
}
constexpr std::array<LastPass, PLAN_LAST_M - PLAN_FIRST_M + 1> LAST_PASSES =
    last_passes(std::make_integer_sequence<int, PLAN_LAST_M - PLAN_FIRST_M + 1>{});
constexpr MicrovoltsPlan MICROVOLTS_PLANS[] = {
    {2, 0, {}},  // 32
    {3, 0, {}},  // 64
    {2, 1, {MIDDLE_REAL_PAIR}},  // 128
    {3, 1, {MIDDLE_REAL_PAIR}},  // 256
    {2, 2, {MIDDLE_REAL_PAIR, MIDDLE_PAIR}},  // 512
    {3, 2, {MIDDLE_REAL_PAIR, MIDDLE_PAIR}},  // 1024
    {3, 3, {MIDDLE_REAL_PAIR, MIDDLE_PAIR, MIDDLE_SINGLE}},  // 2048
    {3, 3, {MIDDLE_REAL_PAIR, MIDDLE_PAIR, MIDDLE_PAIR}},  // 4096
    {3, 4, {MIDDLE_REAL_PAIR, MIDDLE_PAIR, MIDDLE_SINGLE, MIDDLE_PAIR}},  // 8192
};

constexpr int middle_stages(MiddleKind kind) { return kind == MIDDLE_SINGLE ? 1 : 2; }

// Every plan takes each stage once, and a real pair, if any, comes first.
constexpr bool plans_cover_their_stages()
{
    int m = PLAN_FIRST_M;
    for (const MicrovoltsPlan& plan : MICROVOLTS_PLANS) {
        int stage = plan.first + 1;
        for (int p = 0; p < plan.count; ++p) {
            if (plan.kinds[p] == MIDDLE_REAL_PAIR && p != 0)
                return false;
            stage += middle_stages(plan.kinds[p]);
        }
        if (stage != m - 2 || (plan.first != 2 && plan.first != 3))
            return false;
        ++m;
    }
    return m == PLAN_LAST_M + 1 && std::size(MICROVOLTS_PLANS) == LAST_PASSES.size();
}
static_assert(plans_cover_their_stages());

}  // namespace

void fft_transform_microvolts_avx2(const FftTables& t, double* re, double* im, float volts_per_step, float gain,
                                   float* u, FftStagePoll poll)
{
    if (t.m < PLAN_FIRST_M) {
        for (int i = 0; i < t.n; ++i)
            im[i] = 0.0;
        fft_stages_avx2(t, 1, t.m - 1, re, im, poll);
        if (poll != nullptr)
            poll();
        fft_last_stage_microvolts_avx2(t, re, im, volts_per_step, gain, u);
        return;
    }
    const MicrovoltsPlan& plan = MICROVOLTS_PLANS[t.m - PLAN_FIRST_M];
    // The first stages' polls come at once too.  A real pair next writes
    // the zero imaginary parts of its blocks itself.
    for (int l = 1; l <= plan.first && poll != nullptr; ++l)
        poll();
    const bool zeros = plan.count == 0 || plan.kinds[0] != MIDDLE_REAL_PAIR;
    if (plan.first == 3)
        first_three_stages_real(t, re, im, zeros);
    else
        first_stages_real(t, re, im, zeros);
    // The stages before the last three run block by block of stage
    // first_middle, each block through all of them while it is in the
    // first level of cache (no butterfly of a block needs another block's
    // values), blocks 0 and 1 together for their real pass.
    const int first_middle = plan.first + 1;
    for (int l = first_middle; l <= t.m - 3 && poll != nullptr; ++l)
        poll();
    if (plan.count > 0) {
        const int blocks = 1 << (first_middle - 1);
        const int size = t.n / blocks;  // of a block of stage first_middle
        const int step = size >= MIDDLE_CHUNK_VALUES ? 1 : MIDDLE_CHUNK_VALUES / size;
        // Blocks 0 and 1 in one chunk at least: their real pass takes both.
        for (int c = 0, end = 0; c < blocks; c = end) {
            end = c + step < 2 ? 2 : c + step < blocks ? c + step : blocks;
            for (int p = 0, l = first_middle; p < plan.count; l += middle_stages(plan.kinds[p]), ++p) {
                const int shift = l - first_middle;
                switch (plan.kinds[p]) {
                case MIDDLE_REAL_PAIR:
                    if (c == 0)
                        stages_fused_real_blocks(t, l, re, im);
                    stages_fused(t, l, re, im, c == 0 ? 2 : c, end);
                    break;
                case MIDDLE_PAIR: stages_fused(t, l, re, im, c << shift, end << shift); break;
                case MIDDLE_SINGLE: stage_blocks(t, l, re, im, c << shift, end << shift); break;
                }
            }
        }
    }
    // The last three stages' polls come at once: they run in one pass.
    for (int l = t.m - 2; l <= t.m && poll != nullptr; ++l)
        poll();
    LAST_PASSES[static_cast<size_t>(t.m - PLAN_FIRST_M)](t, re, im, volts_per_step, gain, u);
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

void fft_stages_avx2(const FftTables& t, int first, int last, double* re, double* im, FftStagePoll poll)
{
    for (int l = first; l <= last; ++l) {
        if (poll != nullptr)
            poll();
        fft_stage_plain(t, l, re, im);
    }
}

void fft_last_stage_microvolts_avx2(const FftTables& t, const double* re, const double* im, float volts_per_step,
                                    float gain, float* u)
{
    fft_last_stage_microvolts_plain(t, re, im, volts_per_step, gain, u, 0);
}

void fft_transform_microvolts_avx2(const FftTables& t, double* re, double* im, float volts_per_step, float gain,
                                   float* u, FftStagePoll poll)
{
    fft_transform_microvolts_plain(t, re, im, volts_per_step, gain, u, poll);
}

void fft_transform_avx2(const FftTables& t, double* re, double* im, FftStagePoll poll)
{
    fft_transform_plain(t, re, im, poll);
}

void fft_microvolts_avx2(const double* re, const double* im, int n, float volts_per_step, float gain, float* u)
{
    fft_microvolts_plain(re, im, n, volts_per_step, gain, u, 0);
}

#endif
