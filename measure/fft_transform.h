// fft_transform.h: the radix-2 transform of the spectrum, in place on the
// real and imaginary parts of a block.
//
// Stages l = 1..M (n = 2^M): the blocks of 2s values (s = n / 2^l) each
// take one twiddle (c, s') = (cos, sin)(2 pi p / n), p the bit reverse of
// 2j over M bits for block j; a butterfly of positions a and b = a + s is
//   tr = re[b] c + im[b] s',  ti = im[b] c - re[b] s',
//   re[b] = re[a] - tr, im[b] = im[a] - ti, re[a] = re[a] + tr, im[a] = im[a] + ti,
// then the bit-reverse reorder leaves the forward transform in natural
// order.  Every path performs each butterfly's operations on the same
// operands in the same order, so their results are equal bit for bit; the
// files are built without floating-point contraction.  The poll runs before
// each stage.
//
// The tables depend on n only: fft_transform_tables builds them once per
// n (a power of two from 2 to 8192).
#pragma once

#include <cstdint>
#include <vector>

struct FftTables {
    int n = 0, m = 0;
    std::vector<double> cos, sin;  // by block j, j < n / 2
    std::vector<uint32_t> swaps;  // pairs (i, r) of the reorder, r > i
    // The bin that position 2j holds after the last stage, bit reverse of
    // 2j: the last stage's upper outputs are exactly bins 0 .. n/2 - 1.
    std::vector<uint32_t> bins;  // by pair j, j < n / 2
    // The last three stages, the blocks of span 4 four at a time (n at
    // least 32, e = n / 8): group g holds the four blocks whose first bins
    // are k to k + 3, k the bit reverse of g over m - 3 bits, which are the
    // blocks g, g + e/2, g + e/4 and g + 3e/4, so that the groups in turn
    // walk the data in memory order.  Each group's twiddles are 56 values
    // in a row: for each of seven runs the cosines of its four blocks, then
    // their sines; run r holds the twiddle of block b's index[r] (b, 2b,
    // 2b + 1, 4b to 4b + 3: span 4, span 2, span 1).
    std::vector<uint32_t> last_bins;  // by group g, g < e / 4: k
    std::vector<double> last_twiddles;  // by group g, 56 values each
};

// The paths of the transform: the plain one every compiler builds, the
// 256-bit vector one of x86-64 processors with AVX2, and the 512-bit one
// of those with AVX-512 (which have AVX2 too).
enum FftPath : int {
    FFT_PATH_PLAIN = 0,
    FFT_PATH_AVX2 = 1,
    FFT_PATH_AVX512 = 2,
    FFT_PATH_COUNT,
};

using FftStagePoll = void (*)();

// index with its lowest bits bits in reverse order.
int Fft_BitReverse(int index, int bits);

void fft_transform_tables(FftTables* t, int n);
// The path can run on this machine (the plain one always).
bool fft_path_available(FftPath path);
// The fastest path this machine runs.
FftPath fft_best_path();
// Runs the transform on n = t.n values by the path (the plain one when
// the path cannot run here).
void fft_transform(FftPath path, const FftTables& t, double* re, double* im, FftStagePoll poll);

// The bins' microvolts at the sensor input, bins 0 to n/2 - 1 of a
// transform in natural order, each step in single precision as written:
//   u = float(sqrt(re^2 + im^2) / (n / 2)) x volts_per_step / gain / 1e-6.
void fft_microvolts(FftPath path, const double* re, const double* im, int n, float volts_per_step, float gain,
                    float* u);
// The transform of a real input and the microvolts of its bins in one:
// equal bit for bit to fft_transform (im zero) and then fft_microvolts.
// The input is re alone, im is the work space of the imaginary parts (its
// content on entry does not matter); the first stages leave out the
// products with those zeros (only the sign of an exact zero can differ,
// which no magnitude shows), and the last stage forms only the upper
// outputs of its butterflies, the bins 0 .. n/2 - 1, writing each bin's
// microvolts straight to its place in natural order, so that no reorder
// pass is needed.  re and im are left in the last stage's input.
void fft_transform_microvolts(FftPath path, const FftTables& t, double* re, double* im, float volts_per_step,
                              float gain, float* u, FftStagePoll poll);

// The paths themselves (the vector ones only where the build has them;
// elsewhere they run the plain one).
void fft_transform_plain(const FftTables& t, double* re, double* im, FftStagePoll poll);
void fft_transform_avx2(const FftTables& t, double* re, double* im, FftStagePoll poll);
void fft_transform_avx512(const FftTables& t, double* re, double* im, FftStagePoll poll);
void fft_transform_microvolts_plain(const FftTables& t, double* re, double* im, float volts_per_step, float gain,
                                    float* u, FftStagePoll poll);
void fft_transform_microvolts_avx2(const FftTables& t, double* re, double* im, float volts_per_step, float gain,
                                   float* u, FftStagePoll poll);
void fft_transform_microvolts_avx512(const FftTables& t, double* re, double* im, float volts_per_step, float gain,
                                     float* u, FftStagePoll poll);
// From bin first on (the vector path's last bins).
void fft_microvolts_plain(const double* re, const double* im, int n, float volts_per_step, float gain, float* u,
                          int first);
void fft_microvolts_avx2(const double* re, const double* im, int n, float volts_per_step, float gain, float* u);

// One stage of the plain path, the reorder, and the last stage's bins
// from pair first on: the vector paths use them where a block has fewer
// butterflies than a vector has lanes.
void fft_stage_plain(const FftTables& t, int l, double* re, double* im);
void fft_reorder(const FftTables& t, double* re, double* im);
void fft_last_stage_microvolts_plain(const FftTables& t, const double* re, const double* im, float volts_per_step,
                                     float gain, float* u, int first);
// The AVX2 path's stages first .. last (their key polls included), and
// its last stage with the bins' microvolts; the AVX-512 path runs them
// where its vectors are too wide.
void fft_stages_avx2(const FftTables& t, int first, int last, double* re, double* im, FftStagePoll poll);
void fft_last_stage_microvolts_avx2(const FftTables& t, const double* re, const double* im, float volts_per_step,
                                    float gain, float* u);
