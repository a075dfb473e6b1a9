// core_rms.cpp: model of the RMS accumulator core (0x090-0x0D0) and of
// the digital gain of the signal path (0x114).
//
// The core takes the converter's samples at 256 kHz in windows of W
// samples (W = control bits 16-31 + 1) while it runs (bit 3) or runs free
// (bit 6).  For each completed window it keeps the window's sum of squares
// and sum (current), the largest window since the last clear (peak), and,
// while bit 3 runs, the total of the windows and their count.  The
// registers show a snapshot: taken when the run bit falls and when the
// latch bit rises; the latch bit then reads busy for a number of reads
// (0 by default; the scenario can arm it or make it stick).  Setting the
// clear bit zeroes every sum, so that the current window's low word reads
// 0, unless the scenario makes the clear never complete.  The window sums
// come from the signal chain (sim_signal_at_rms) at each window's
// time; a test can also script the sums outright.  A pulse of the test
// strobe (bit 1) takes the test input (0x094) as one sample of the window
// under way; the scenario can make the core never take it (bit 27 stays
// busy).  The windows see the signal through the IIR filter
// (sim_signal_at_rms).
#include "board/sim/sim.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

struct RmsConfig {
    uint32_t first, last;
    double sample_rate_hz;
    uint64_t max_windows_per_step;  // longer stretches are evaluated at a stride
    uint32_t gain_offset;
    uint32_t gain_unity;
};
constexpr RmsConfig config = {
    /* first = */ 0x090,
    /* last = */ 0x0D0,
    /* sample_rate_hz = */ 256000.0,
    /* max_windows_per_step = */ 20000,
    /* gain_offset = */ 0x114,
    /* gain_unity = */ 0x10000,
};

constexpr uint32_t STROBE = 1u << 1, CLEAR = 1u << 2, RUN = 1u << 3, LATCH = 1u << 4, FREE = 1u << 6;
constexpr uint32_t TEST_BUSY = 1u << 27;

struct Sums {
    int64_t total, current, peak;
    uint32_t count;
    int32_t dc;
};

struct RmsState {
    uint32_t control;
    Sums live, shown;
    uint64_t last_us;
    double pending_samples;
    int latch_reads;
    int latch_arm;  // busy reads after each latch request
    bool latch_stuck;
    bool clear_stuck;
    bool scripted;
    uint32_t test_input;
    bool test_stuck;  // a test input is never taken
    int64_t test_sum2;  // the test window under way
    int64_t test_sum;
    uint32_t test_n;
    uint32_t gain;
};
RmsState st;

void reset()
{
    st = RmsState{};
    st.gain = config.gain_unity;
}

// Completes the windows that ended since the last step.
void advance()
{
    uint64_t now = sim_now_us();
    uint64_t elapsed = now > st.last_us ? now - st.last_us : 0;
    st.last_us = now;
    if (st.scripted || !(st.control & (RUN | FREE)))
        return;
    double w = static_cast<double>((st.control >> 16) + 1);
    double samples = st.pending_samples + static_cast<double>(elapsed) * config.sample_rate_hz / 1e6;
    uint64_t windows = static_cast<uint64_t>(samples / w);
    st.pending_samples = samples - static_cast<double>(windows) * w;
    if (windows == 0)
        return;
    uint64_t stride = std::max<uint64_t>(1, windows / config.max_windows_per_step);
    double window_s = w / config.sample_rate_hz;
    double end_s = static_cast<double>(now) / 1e6;
    for (uint64_t done = 0; done < windows; done += stride) {
        uint64_t n = std::min(stride, windows - done);
        // Middle of the last window of this stretch.
        double t = end_s - (static_cast<double>(windows - done - n) + 0.5) * window_s;
        double ac = 0, dc = 0;
        sim_signal_at_rms(t, &ac, &dc);
        int64_t sum2 = std::llround(w * (ac * ac + dc * dc));
        st.live.current = sum2;
        st.live.dc = static_cast<int32_t>(std::llround(w * dc));
        st.live.peak = std::max(st.live.peak, sum2);
        if (st.control & RUN) {
            st.live.total += sum2 * static_cast<int64_t>(n);
            st.live.count += static_cast<uint32_t>(n);
        }
    }
}

// The test input as one sample of the running window.
void take_test_sample()
{
    int64_t x = static_cast<int32_t>(st.test_input);
    st.test_sum2 += x * x;
    st.test_sum += x;
    if (++st.test_n < (st.control >> 16) + 1)
        return;
    st.live.current = st.test_sum2;
    st.live.dc = static_cast<int32_t>(st.test_sum);
    st.live.peak = std::max(st.live.peak, st.test_sum2);
    if (st.control & RUN) {
        st.live.total += st.test_sum2;
        ++st.live.count;
    }
    st.test_sum2 = st.test_sum = 0;
    st.test_n = 0;
}

uint32_t hi(int64_t v) { return static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32); }
uint32_t lo(int64_t v) { return static_cast<uint32_t>(static_cast<uint64_t>(v)); }

uint32_t read_reg(uint32_t offset)
{
    const Sums& s = st.shown;
    switch (offset) {
    case 0x090: {
        bool busy = st.latch_stuck || st.latch_reads > 0;
        if (st.latch_reads > 0)
            --st.latch_reads;
        uint32_t v = (st.control & ~LATCH) | (busy ? LATCH : 0u);
        return st.test_stuck ? v | TEST_BUSY : v;
    }
    case 0x094: return st.test_input;
    case 0x098: return hi(s.total);
    case 0x09C: return lo(s.total);
    case 0x0A0: return s.count;
    case 0x0A4: return hi(s.current);
    case 0x0A8: return static_cast<uint32_t>(s.dc);
    case 0x0C0:
        if (st.clear_stuck && (st.control & CLEAR))
            return lo(s.current) | 1u;
        return lo(s.current);
    case 0x0C4: return hi(s.peak);
    case 0x0C8: return lo(s.peak);
    default: return 0;  // auxiliary accumulators: no acceleration input here
    }
}

void write_reg(uint32_t offset, uint32_t value)
{
    if (offset == 0x094) {
        st.test_input = value;
        return;
    }
    if (offset != 0x090)
        return;
    advance();
    uint32_t old = st.control;
    st.control = value;
    if ((value & CLEAR) && !st.clear_stuck && !st.scripted) {
        st.live = Sums{};
        st.shown = Sums{};
        st.test_sum2 = st.test_sum = 0;
        st.test_n = 0;
    }
    bool starts = !(old & (RUN | FREE)) && (value & (RUN | FREE));
    if (starts)
        st.pending_samples = 0;
    if (!(old & STROBE) && (value & STROBE) && !st.test_stuck)
        take_test_sample();
    if (((old & RUN) && !(value & RUN)) || (!(old & LATCH) && (value & LATCH))) {
        st.shown = st.live;
        if (!(old & LATCH) && (value & LATCH))
            st.latch_reads = st.latch_arm;
    }
}

uint32_t read_gain(uint32_t) { return st.gain; }
void write_gain(uint32_t, uint32_t value)
{
    st.gain = value;
    sim_journal("digital gain 0x%x", value);
}

// "rms_latch <reads>|stuck|off", "rms_clear stuck|off", "rms_test stuck|off"
bool scenario(const std::string& key, const std::string& value)
{
    if (key == "rms_test") {
        st.test_stuck = value == "stuck";
        return true;
    }
    if (key == "rms_latch") {
        st.latch_stuck = value == "stuck";
        st.latch_arm = value == "stuck" || value == "off" ? 0 : atoi(value.c_str());
        return true;
    }
    if (key == "rms_clear") {
        st.clear_stuck = value == "stuck";
        return true;
    }
    return false;
}

}  // namespace

void sim_rms_script(const SimRmsSums& sums)
{
    st.scripted = true;
    st.live = Sums{sums.total, sums.current, sums.peak, sums.count, sums.dc};
    st.shown = st.live;
}
void sim_rms_latch_reads(int n) { st.latch_arm = n; }
void sim_rms_latch_stuck(bool on) { st.latch_stuck = on; }
void sim_rms_clear_stuck(bool on) { st.clear_stuck = on; }
void sim_rms_test_stuck(bool on) { st.test_stuck = on; }
uint32_t sim_rms_control() { return st.control; }
uint32_t sim_digital_gain() { return st.gain; }

extern const SimCore sim_core_rms = {
    /* name = */ "rms",
    /* first = */ config.first,
    /* last = */ config.last,
    /* read = */ read_reg,
    /* write = */ write_reg,
    /* reset = */ reset,
    /* scenario = */ scenario,
};

extern const SimCore sim_core_digital_gain = {
    /* name = */ "digital gain",
    /* first = */ config.gain_offset,
    /* last = */ config.gain_offset,
    /* read = */ read_gain,
    /* write = */ write_gain,
    /* reset = */ nullptr,  // the RMS core's reset sets unity
    /* scenario = */ nullptr,
};
