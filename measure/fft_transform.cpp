// fft_transform.cpp: the tables and the plain path of the transform.
#include "measure/fft_transform.h"

#include <cmath>

// Transforms a block of samples in place and turns the lower half of its bins into microvolts, on
// the path the caller asks for or, where that cannot run, a fallback. fft_transform_tables must
// fill the tables for n first; the stages then read the twiddles, bin order and swap list without
// changing them. The plain path works from the widest span down to span 1, either stage by stage
// with fft_reorder at the end, or in fused passes that write the microvolts straight to their
// bins.
constexpr float FFT_MICROVOLT = 1e-6f;

// Built by the vector paths' files: true where the file has its path.
extern const bool fft_avx2_built;
extern const bool fft_avx512_built;

// Takes the lowest bit off index and pushes it into r from the right, bits times; higher bits of
// index are dropped. For index 6 (110) and 3 bits, r goes 0, 1, 3 (011).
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
    // The tables depend on n alone, so a repeated call with the same n costs nothing.
    if (t->n == n)
        return;
    int m = 0;
    while ((1 << m) < n)
        ++m;
    t->n = n;
    t->m = m;
    t->cos.assign(static_cast<size_t>(n / 2), 0.0);
    t->sin.assign(static_cast<size_t>(n / 2), 0.0);
    // One table serves all stages, since block j uses entry j whatever the span. 2j has a zero
    // lowest bit, so p stays below n / 2 and the angle below pi: for n = 8, j = 1 gives p = 2 and
    // theta = pi / 2.
    for (int j = 0; j < n / 2; ++j) {
        int p = Fft_BitReverse(2 * j, m);
        double theta = 2.0 * M_PI * p / n;
        t->cos[static_cast<size_t>(j)] = std::cos(theta);
        t->sin[static_cast<size_t>(j)] = std::sin(theta);
    }
    // For n = 8 the bins are 0, 2, 1, 3: pair 1 ends up holding bin 2.
    t->bins.assign(static_cast<size_t>(n / 2), 0);
    for (int j = 0; j < n / 2; ++j)
        t->bins[static_cast<size_t>(j)] = static_cast<uint32_t>(Fft_BitReverse(2 * j, m));
    t->last_bins.clear();
    t->last_twiddles.clear();
    // Below n = 32 there are fewer than four blocks of span 4, not enough for one group, and both
    // tables stay empty.
    if (m >= 5) {
        const int e = n / 8;
        t->last_bins.assign(static_cast<size_t>(e / 4), 0);
        t->last_twiddles.assign(static_cast<size_t>(14 * e), 0.0);
        for (int p = 0; p < e; ++p) {
            const int g = p / 4, lane = p % 4;
            // g is below 2^(m - 5), so its reverse over m - 3 bits ends in two zero bits and
            // adding lane never carries. For n = 64, g = 1 and lane = 1, k is 4 + 1 = 5 and b is
            // 5, which is g + e/2.
            const int k = Fft_BitReverse(g, m - 3) + lane;
            const int b = Fft_BitReverse(k, m - 3);
            if (lane == 0)
                t->last_bins[static_cast<size_t>(g)] = static_cast<uint32_t>(k);
            // Run r holds the twiddle of block index[r].
            const int index[7] = {b, 2 * b, 2 * b + 1, 4 * b, 4 * b + 1, 4 * b + 2, 4 * b + 3};
            // In a run of eight, lane picks the cosine and the sine stands four further on: in
            // group 0, run 2 of lane 1 fills values 17 and 21.
            double* at = t->last_twiddles.data() + 56 * g + lane;
            for (int r = 0; r < 7; ++r) {
                at[8 * r] = t->cos[static_cast<size_t>(index[r])];
                at[8 * r + 4] = t->sin[static_cast<size_t>(index[r])];
            }
        }
    }
    t->swaps.clear();
    for (int i = 0; i < n; ++i) {
        int r = Fft_BitReverse(i, m);
        // Taking a pair only from its smaller index lists it once; listed twice, the second swap
        // would undo the first. For n = 8 the pairs are (1, 4) and (3, 6).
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
        // AVX2 is required as well because the AVX-512 path hands stages too narrow for its
        // vectors to the AVX2 code.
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
    // An AVX-512 request that cannot run goes to the plain path, not to AVX2; fft_best_path is
    // what picks the next best.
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
    // The AVX-512 path has no routine of its own here, so both vector paths share the AVX2 one.
    if (path != FFT_PATH_PLAIN && fft_path_available(FFT_PATH_AVX2))
        fft_microvolts_avx2(re, im, n, volts_per_step, gain, u);
    else
        fft_microvolts_plain(re, im, n, volts_per_step, gain, u, 0);
}

void fft_microvolts_plain(const double* re, const double* im, int n, float volts_per_step, float gain, float* u,
                          int first)
{
    // A sine of amplitude A centred on a bin has magnitude A n / 2 there, so dividing by n / 2
    // gives back A in converter steps.
    const double half = static_cast<double>(n / 2);
    for (int k = first; k < n / 2; ++k) {
        const double a = std::sqrt(re[k] * re[k] + im[k] * im[k]) / half;
        // The narrowing to float comes before the scaling, and the order of operations must match
        // the other paths to keep the results equal bit for bit. With a = 100, 0.001 volts per
        // step and gain 10, v is 0.01 and u about 10000.
        const float v = static_cast<float>(a) * volts_per_step / gain;
        u[k] = v / FFT_MICROVOLT;
    }
}

void fft_stage_plain(const FftTables& t, int l, double* re, double* im)
{
    // The span halves as the block count doubles: for n = 256, stage 1 is one block with s = 128
    // and stage 8 is 128 blocks with s = 1.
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
            // The lower position is written first because it needs the old upper value; tr and ti
            // already hold what is needed of the old lower one.
            rb[i] = ra[i] - tr;
            ib[i] = ia[i] - ti;
            ra[i] = ra[i] + tr;
            ia[i] = ia[i] + ti;
        }
    }
}

void fft_reorder(const FftTables& t, double* re, double* im)
{
    // Adding to i rather than subtracting from the unsigned size keeps the loop from running on an
    // empty list, as n = 2 gives.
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
    // The span is 1 here, so pair j sits at 2j and 2j + 1. first counts pairs, not bins, as the
    // results scatter through t.bins.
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

namespace {

// One butterfly: a the upper, b the lower position.
inline void butterfly(double& ar, double& ai, double& br, double& bi, double c, double sn)
{
    const double tr = br * c + bi * sn;
    const double ti = bi * c - br * sn;
    br = ar - tr;
    bi = ai - ti;
    ar = ar + tr;
    ai = ai + ti;
}

// Stages 1 and 2 of a real input in one pass: the imaginary parts are
// zero, so stage 1 (twiddle exactly (1, 0)) and block 0 of stage 2 (the
// same twiddle) only add and subtract, and block 1 of stage 2 multiplies
// the real parts alone.  The results are those of the full butterflies
// but for the sign of an exact zero (a product with a zero left out),
// which no magnitude shows.
void first_stages_real(const FftTables& t, double* re, double* im)
{
    const int q = t.n / 4;
    // Block 1 has the angle pi / 2, but the cosine of the rounded angle is about 6e-17 and not
    // zero, so its product is kept to match the full butterfly.
    const double c1 = t.cos[1], s1 = t.sin[1];
    for (int i = 0; i < q; ++i) {
        const double x0 = re[i], x1 = re[q + i], x2 = re[2 * q + i], x3 = re[3 * q + i];
        const double y0 = x0 + x2, y2 = x0 - x2, y1 = x1 + x3, y3 = x1 - x3;
        // ti has the opposite sign to the ti of the full butterfly, hence the subtraction for the
        // upper output and the plain value for the lower.
        const double tr = y3 * c1, ti = y3 * s1;
        re[i] = y0 + y1;
        re[q + i] = y0 - y1;
        re[2 * q + i] = y2 + tr;
        re[3 * q + i] = y2 - tr;
        // im is written without being read, which is why its content on entry does not matter.
        im[i] = 0.0;
        im[q + i] = 0.0;
        im[2 * q + i] = 0.0 - ti;
        im[3 * q + i] = ti;
    }
}

// Stages l and l + 1 in one pass: for each block j of stage l, four values
// a quarter block apart take stage l's two butterflies (twiddle j) and then
// stage l + 1's (twiddles 2j and 2j + 1).
void stages_fused(const FftTables& t, int l, double* re, double* im)
{
    // Stage l + 1 must exist, so l is at most m - 1 and s at least 2.
    const int s = t.n >> l, q = s / 2;
    const int blocks = 1 << (l - 1);
    for (int j = 0; j < blocks; ++j) {
        const double c = t.cos[static_cast<size_t>(j)], sn = t.sin[static_cast<size_t>(j)];
        const double c0 = t.cos[static_cast<size_t>(2 * j)], s0 = t.sin[static_cast<size_t>(2 * j)];
        const double c1 = t.cos[static_cast<size_t>(2 * j + 1)], s1 = t.sin[static_cast<size_t>(2 * j + 1)];
        double* r = re + 2 * s * j;
        double* m = im + 2 * s * j;
        for (int i = 0; i < q; ++i) {
            double r0 = r[i], r1 = r[q + i], r2 = r[s + i], r3 = r[s + q + i];
            double m0 = m[i], m1 = m[q + i], m2 = m[s + i], m3 = m[s + q + i];
            butterfly(r0, m0, r2, m2, c, sn);
            butterfly(r1, m1, r3, m3, c, sn);
            // These two read what the first two butterflies left, so the pairs of calls cannot
            // trade places.
            butterfly(r0, m0, r1, m1, c0, s0);
            butterfly(r2, m2, r3, m3, c1, s1);
            r[i] = r0;
            r[q + i] = r1;
            r[s + i] = r2;
            r[s + q + i] = r3;
            m[i] = m0;
            m[q + i] = m1;
            m[s + i] = m2;
            m[s + q + i] = m3;
        }
    }
}

// The last three stages in one pass, eight values at a time (a block of
// the stage of span 4, twiddle b): then the two blocks of span 2
// (twiddles 2b and 2b + 1), then the four pairs of the last stage
// (twiddles 4b to 4b + 3), forming only their upper outputs, the bins.
void last_stages_microvolts(const FftTables& t, const double* re, const double* im, float volts_per_step, float gain,
                            float* u)
{
    const double half = static_cast<double>(t.n / 2);
    const uint32_t* bins = t.bins.data();
    for (int b = 0; b < t.n / 8; ++b) {
        // The work is done on local copies, so re and im keep the values from before these three
        // stages.
        double r[8], m[8];
        for (int i = 0; i < 8; ++i) {
            r[i] = re[8 * b + i];
            m[i] = im[8 * b + i];
        }
        const double c = t.cos[static_cast<size_t>(b)], sn = t.sin[static_cast<size_t>(b)];
        for (int i = 0; i < 4; ++i)
            butterfly(r[i], m[i], r[i + 4], m[i + 4], c, sn);
        // h = 0 pairs values 0, 1 with 2, 3 and h = 1 pairs 4, 5 with 6, 7.
        for (int h = 0; h < 2; ++h) {
            const double c2 = t.cos[static_cast<size_t>(2 * b + h)], s2 = t.sin[static_cast<size_t>(2 * b + h)];
            for (int i = 4 * h; i < 4 * h + 2; ++i)
                butterfly(r[i], m[i], r[i + 2], m[i + 2], c2, s2);
        }
        for (int k = 0; k < 4; ++k) {
            const size_t j = static_cast<size_t>(4 * b + k);
            const double c1 = t.cos[j], s1 = t.sin[j];
            const double br = r[2 * k + 1], bi = m[2 * k + 1];
            const double tr = br * c1 + bi * s1;
            const double ti = bi * c1 - br * s1;
            const double fr = r[2 * k] + tr, fi = m[2 * k] + ti;
            const double a = std::sqrt(fr * fr + fi * fi) / half;
            const float v = static_cast<float>(a) * volts_per_step / gain;
            u[bins[j]] = v / FFT_MICROVOLT;
        }
    }
}

}  // namespace

void fft_transform_microvolts_plain(const FftTables& t, double* re, double* im, float volts_per_step, float gain,
                                    float* u, FftStagePoll poll)
{
    // The fused route takes two stages at the start and three at the end, so it needs m of at
    // least 5; smaller blocks go stage by stage.
    if (t.m < 5) {
        for (int i = 0; i < t.n; ++i)
            im[i] = 0.0;
        // Stops before stage m, which the microvolt routine below performs itself.
        for (int l = 1; l < t.m; ++l) {
            if (poll != nullptr)
                poll();
            fft_stage_plain(t, l, re, im);
        }
        if (poll != nullptr)
            poll();
        fft_last_stage_microvolts_plain(t, re, im, volts_per_step, gain, u, 0);
        return;
    }
    // Stages in pairs, one memory pass for two, their polls back to back.
    if (poll != nullptr) {
        poll();
        poll();
    }
    first_stages_real(t, re, im);
    int l = 3;
    // Stages 3 to m - 3 go in pairs, with a single one left over when their number is odd: for n =
    // 256 stages 3 and 4 are fused and 5 runs alone, for n = 32 there are none.
    while (l <= t.m - 3) {
        if (poll != nullptr)
            poll();
        if (l < t.m - 3) {
            if (poll != nullptr)
                poll();
            stages_fused(t, l, re, im);
            l += 2;
        } else {
            fft_stage_plain(t, l, re, im);
            ++l;
        }
    }
    // The three polls of the closing pass bring the total to m, one per stage as in
    // fft_transform_plain.
    for (int k = t.m - 2; k <= t.m && poll != nullptr; ++k)
        poll();
    last_stages_microvolts(t, re, im, volts_per_step, gain, u);
}
