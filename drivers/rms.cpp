// rms.cpp: the RMS accumulator core.
#include "drivers/rms.h"

#include "board/board.h"
#include "core/boardvariant.h"
#include "drivers/fpga.h"

#include <cmath>
#include <cstdio>

namespace {

FpgaMapping map;
constexpr FpgaClient RMS_CLIENT = {-1, -100, -1, -2, "FPGA version must be at least 1.10 (ID = 0x%X).\n", false};
// Volts per converter step. With the 5.0 V reference this is 5.0 / 65535, about 76.3 microvolts.
float rms_scale = 5.0f / 65535.0f;
// Counts up to WAIT_SETTLE and is then parked at WAIT_SETTLED, so the settling branch in
// rms_read_acceleration_hardware runs once per reset of this counter.
int waitCounter = 0;
// Root behind the latest velocity result, before rms_scale is applied.
float last_acceleration_root = 0.0f;

constexpr int WAIT_SETTLE = 1600000;
// Must stay above WAIT_SETTLE: a parked counter then fails both the counting loop's condition and
// the equality test after it.
constexpr int WAIT_SETTLED = 9999999;

uint32_t control() { return board_reg_read(map.window, FPGA_REG_RMS_CONTROL); }
void set_bits(uint32_t bits) { board_reg_write(map.window, FPGA_REG_RMS_CONTROL, control() | bits); }
void clear_bits(uint32_t bits) { board_reg_write(map.window, FPGA_REG_RMS_CONTROL, control() & ~bits); }
// Replaces the window field in bits 16-31 and keeps the command bits below it. n has to fit in 16
// bits, because the shift drops anything higher.
void write_subsamples(uint32_t n)
{
    board_reg_write(map.window, FPGA_REG_RMS_CONTROL, (control() & 0xFFFFu) | (n << 16));
}
// The field holds W - 1, so 999 means windows of 1000 samples. The result is at least 1, which
// lets callers divide by it without a check.
int64_t window_length() { return static_cast<int64_t>(control() >> 16) + 1; }

// Joins two register reads, so the halves can belong to different moments. latched_read guards
// against that by checking the latch around the reads. The shift is done unsigned and only the
// finished value is taken as signed.
int64_t read64(uint32_t hi, uint32_t lo)
{
    uint64_t h = board_reg_read(map.window, hi);
    uint64_t l = board_reg_read(map.window, lo);
    return static_cast<int64_t>(h << 32 | l);
}

// latched_read zeroes the whole record first, so sums that were not selected read as 0.
struct Sums {
    int64_t peak, current, total;
    int32_t dc;
    // Forms one signed 96-bit number with aux_top: aux_top x 2^64 + aux_low, the low part taken as
    // unsigned.
    int64_t aux_low;  // auxiliary sum, low 64 bits (unsigned in the core)
    int32_t aux_top;
    int64_t aux_integral;
};

// Bit flags, to be combined with |. Selecting only what a caller needs keeps the time between the
// two latch checks short.
enum SumSet { PEAK_CURRENT = 1, TOTAL = 2, DC = 4, AUX = 8 };

// Reads the sums while the latch is idle and checks that it stayed idle;
// after the attempts run out the values of the last read stand.
int latched_read(Sums* s, int which)
{
    *s = Sums{};
    for (int attempt = 0; attempt < RMS_LATCH_ATTEMPTS; ++attempt) {
        if (control() & RMS_LATCH)
            continue;
        if (which & PEAK_CURRENT) {
            s->peak = read64(FPGA_REG_RMS_PEAK_HI, FPGA_REG_RMS_PEAK_LO);
            s->current = read64(FPGA_REG_RMS_CURRENT_HI, FPGA_REG_RMS_CURRENT_LO);
        }
        if (which & TOTAL)
            s->total = read64(FPGA_REG_RMS_TOTAL_HI, FPGA_REG_RMS_TOTAL_LO);
        if (which & DC)
            s->dc = static_cast<int32_t>(board_reg_read(map.window, FPGA_REG_RMS_DC_SUM));
        if (which & AUX) {
            s->aux_low = read64(FPGA_REG_RMS_AUX_LO_HI, FPGA_REG_RMS_AUX_LO_LO);
            s->aux_top = static_cast<int32_t>(board_reg_read(map.window, FPGA_REG_RMS_AUX_TOP));
            s->aux_integral = read64(FPGA_REG_RMS_AUX_INT_HI, FPGA_REG_RMS_AUX_INT_LO);
        }
        // A latch that is set again by now means the sums may have changed between the reads, so
        // the whole set is read anew instead of being mixed with older words.
        if (!(control() & RMS_LATCH))
            return 0;
    }
    printf("Error Reading RMS Value, RMS LATCH not release !!!!!");
    fflush(stdout);
    return -1;
}

// A consistent copy of the sums, asked for by pulsing the latch bit.
void request_latch()
{
    set_bits(RMS_LATCH);
    clear_bits(RMS_LATCH);
}

// scale x sqrt(sum / divisor), the division truncating in 64 bits.  A sum
// that the compensation drove below zero counts as zero: no square root
// of a negative number.
float volts(int64_t sum, int64_t divisor)
{
    // Example: sum 4000000 over 1000 samples gives 4000, root 63.2, which at 76.3 microvolts per
    // step is about 4.83 mV.
    int64_t q = sum / divisor;
    if (q < 0)
        q = 0;
    return static_cast<float>(std::sqrt(static_cast<double>(q))) * rms_scale;
}

// Compensation uses sum(x^2) - (sum x)^2 / W, which is W times the variance. Samples 3, 5, 3, 5
// have squares summing to 68 and a sum of 16: 68 - 64 = 4, over W = 4 gives 1, so the RMS is one
// step and the DC value four steps. The same DC sum corrects both the largest and the current
// window. Without compensation dc is not touched and may be null.
void max_and_current(const Sums& s, int64_t w, bool compensated, float* max, float* current, float* dc)
{
    if (!compensated) {
        *max = volts(s.peak, w);
        *current = volts(s.current, w);
        return;
    }
    // Widened before squaring: a 32-bit product would overflow from a DC sum of 46341 upwards.
    int64_t d = s.dc;
    int64_t q = d * d / w;
    *max = volts(s.peak - q, w);
    *current = volts(s.current - q, w);
    *dc = static_cast<float>(static_cast<double>(d) / static_cast<double>(w) * static_cast<double>(rms_scale));
}

// Total RMS over the completed windows; with no window counted the
// caller's total stands.
void total_of(int64_t total_sum, int64_t w, float* total)
{
    uint32_t count = board_reg_read(map.window, FPGA_REG_RMS_COUNT);
    // Returning here also keeps the divisor below from being zero. Callers have to initialise
    // their total, since it is left as it was.
    if (count == 0) {
        printf("No samples for total RMS (probably measuring in refresh mode).\n");
        return;
    }
    // The product in 64 bits: W x count overflows 32 bits on long runs.
    *total = volts(total_sum, w * static_cast<int64_t>(count));
}

// True means refused. Callers test it before their first register write, so a refused call leaves
// the core as it was.
bool refuse_zero(uint32_t n)
{
    if (n != 0)
        return false;
    printf("Number of subsamples cannot be zero! Setup a correct value first (--subsample= option)\n");
    return true;
}

// Clears the run bit before reading the sums and sets RMS_DONE only after they have been fetched.
// The compensation applies to max and current; the total is computed from the raw sum in both
// variants.
int stop(float* max, float* current, float* total, float* dc, bool compensated)
{
    if (!map.window)
        return -1;
    clear_bits(RMS_RUN);
    int64_t w = window_length();
    Sums s;
    int rc = latched_read(&s, PEAK_CURRENT | TOTAL | DC);
    max_and_current(s, w, compensated, max, current, dc);
    if (!compensated)
        printf("\ntotal rms data bare = %lld (0x%llx)\n", static_cast<long long>(s.total),
               static_cast<unsigned long long>(s.total));
    total_of(s.total, w, total);
    set_bits(RMS_DONE);
    return rc;
}

}  // namespace

int rms_fpgamap() { return fpga_open_client(&map, RMS_CLIENT); }

int rms_fpgaunmap()
{
    fpga_release(&map, true);
    return 0;
}

// 4.096 V gives about 62.5 microvolts per step. Results computed earlier are not rescaled, so the
// reference has to be set before the first read-out.
void rms_set_reference_voltage(float volts_ref) { rms_scale = volts_ref / 65535.0f; }

void rms_setup_reference() { rms_set_reference_voltage(board_variant.referenceIs4096 ? 4.096f : 5.0f); }
float rms_get_scale() { return rms_scale; }

// Returns 0 even when no window is mapped and nothing was written.
int rms_set_digital_gain(uint32_t gain)
{
    if (map.window)
        board_reg_write(map.window, FPGA_REG_DIGITAL_GAIN, gain);
    return 0;
}

int rms_clear_accumulators()
{
    if (!map.window)
        return -1;
    set_bits(RMS_CLEAR);
    bool cleared = false;
    // The clear bit is held until the low word of the current sum reads 0 or the polls run out. It
    // is released in both cases, so a failed clear does not leave the core held in clear.
    for (int polls = 0; polls < RMS_CLEAR_POLLS && !cleared; ++polls)
        cleared = board_reg_read(map.window, FPGA_REG_RMS_CURRENT_LO) == 0;
    if (!cleared) {
        printf("RMS CLEAR PROBLEM ");
        fflush(stdout);
    }
    clear_bits(RMS_CLEAR);
    return cleared ? 0 : -1;
}

int rms_start_measurement_hardware(uint32_t subsamples)
{
    if (!map.window)
        return -1;
    if (refuse_zero(subsamples))
        return -1;
    // A clear that does not complete is reported; the measurement starts.
    (void)rms_clear_accumulators();
    // rms_selftest leaves this bit set, so a measurement after a self-test has to clear it.
    clear_bits(RMS_BIT5);
    write_subsamples(subsamples);
    // Set last, so the first window already has the new length.
    set_bits(RMS_RUN);
    return 0;
}

// Unlike the timed start, this neither clears the accumulators nor touches RMS_RUN. It selects
// free run and then sets the window length.
int rms_setup_free_measurement_hardware(uint32_t subsamples)
{
    if (!map.window)
        return -1;
    if (refuse_zero(subsamples))
        return -1;
    set_bits(RMS_DONE);
    set_bits(RMS_FREE_RUN);
    clear_bits(RMS_BIT5);
    write_subsamples(subsamples);
    return 0;
}

int rms_stop_measurement_hardware(float* peak, float* max, float* current, float* total)
{
    (void)peak;  // shown in traces only, never written
    // Satisfies stop's signature; the uncompensated path never writes it.
    float dc = 0;
    return stop(max, current, total, &dc, false);
}

int rms_stop_measurement_hardware_compensated(float* peak, float* max, float* current, float* total, float* dc)
{
    (void)peak;
    return stop(max, current, total, dc, true);
}

int rms_read_measurement_hardware(float* max, float* current)
{
    if (!map.window)
        return -1;
    request_latch();
    int64_t w = window_length();
    Sums s;
    int rc = latched_read(&s, PEAK_CURRENT);
    max_and_current(s, w, false, max, current, nullptr);
    return rc;
}

int rms_read_measurement_hardware_compensated(float* max, float* current, float* dc)
{
    if (!map.window)
        return -1;
    request_latch();
    int64_t w = window_length();
    Sums s;
    int rc = latched_read(&s, PEAK_CURRENT | DC);
    max_and_current(s, w, true, max, current, dc);
    return rc;
}

int rms_end_free_measurement_hardware(float* max, float* current)
{
    if (!map.window)
        return -1;
    request_latch();
    int64_t w = window_length();
    Sums s;
    int rc = latched_read(&s, PEAK_CURRENT);
    max_and_current(s, w, false, max, current, nullptr);
    // The sums are fetched before this, while the core is still in free-run mode.
    set_bits(RMS_DONE);
    clear_bits(RMS_FREE_RUN);
    return rc;
}

int rms_read_total_measurement_hardware_compensated(float* max, float* current, float* total, float* dc)
{
    if (!map.window)
        return -1;
    request_latch();
    int64_t w = window_length();
    Sums s;
    int rc = latched_read(&s, PEAK_CURRENT | TOTAL | DC);
    max_and_current(s, w, true, max, current, dc);
    total_of(s.total, w, total);
    return rc;
}

void rms_reset_wait_counter() { waitCounter = 0; }

int rms_read_acceleration_hardware(float* acceleration, float* velocity)
{
    if (!map.window)
        return -1;
    // The first call after a reset lets the core settle once.
    while (waitCounter <= WAIT_SETTLE - 1)
        ++waitCounter;
    // Reached with equality only in the first call after a reset. rms_reset_wait_counter arms it
    // again.
    if (waitCounter == WAIT_SETTLE) {
        (void)rms_clear_accumulators();
        clear_bits(RMS_BIT5);
        waitCounter = WAIT_SETTLED;
    }
    double w = static_cast<double>(window_length());
    Sums s;
    int rc = latched_read(&s, PEAK_CURRENT | DC | AUX);
    double d = s.dc;
    // The same mean removal as in max_and_current, but in doubles, so the quotients are not
    // truncated to whole steps squared.
    double a2 = (static_cast<double>(s.current) - d * d / w) / w;
    *acceleration = rms_scale * static_cast<float>(std::sqrt(a2 > 0 ? a2 : 0.0));
    // The cast to unsigned matters: a low half with its top bit set would otherwise count as
    // negative and shift the sum by 2^64.
    double aux =
        static_cast<double>(s.aux_top) * 18446744073709551616.0 + static_cast<double>(static_cast<uint64_t>(s.aux_low));
    double in = static_cast<double>(s.aux_integral);
    // The mean is removed with W, but the outer divisor is the fixed 65535 whatever the window
    // length.
    double v2 = (aux - in * in / w) / 65535.0;
    last_acceleration_root = static_cast<float>(std::sqrt(v2 > 0 ? v2 : 0.0));
    *velocity = rms_scale * last_acceleration_root;
    return rc;
}

// With subsamples 3 the twelve inputs fill three windows of four. The function does not compare
// the sums with expected values; after a 0 they stay in the core for the caller to read.
int rms_selftest(uint32_t subsamples)
{
    if (!map.window)
        return -1;
    static constexpr uint32_t inputs[12] = {18, 52, 86, 120, 82, 100, 118, 136, 82, 4, 118, 8};
    if (refuse_zero(subsamples))
        return -1;
    set_bits(RMS_DONE);
    set_bits(RMS_BIT5);
    (void)rms_clear_accumulators();
    write_subsamples(subsamples);
    set_bits(RMS_RUN);
    for (uint32_t x : inputs) {
        board_reg_write(map.window, FPGA_REG_RMS_TEST_INPUT, x);
        // The sample is in the register before the strobe pulse, and the next one is written only
        // once the busy bit has dropped.
        set_bits(RMS_TEST_STROBE);
        clear_bits(RMS_TEST_STROBE);
        bool taken = false;
        for (int polls = 0; polls < RMS_TEST_POLLS && !taken; ++polls)
            taken = !(control() & RMS_TEST_BUSY);
        if (!taken) {
            printf("TIMEOUT!\n");
            clear_bits(RMS_DONE);
            return -1;
        }
    }
    clear_bits(RMS_RUN);
    set_bits(RMS_DONE);
    return 0;
}

void Rms_Reset()
{
    (void)rms_fpgaunmap();
    rms_scale = 5.0f / 65535.0f;
    waitCounter = 0;
    last_acceleration_root = 0.0f;
}
