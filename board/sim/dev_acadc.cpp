// dev_acadc.cpp: model of the AC converter driver behind "/dev/acadc".
//
// The driver keeps one 96-byte properties record (the layout below must
// match the program's acadc_properties).  Request -100 copies it out; -101
// takes only the fields the system owns (the driver's own versions,
// status, counters, overflow and sample sum stay the driver's); -102 and
// -105 start a recording of nrtorecord samples at 256000 / (divider field
// + 1) Hz, whose session count grows with the board clock and stops at
// nrtorecord, and whose sample sum is the count times the selected
// input's DC part; the scenario can stall the count at a number of samples
// or hold a triggered start without its trigger, pause it at a count
// for a time after which it grows again, and make the next recordings come
// short (their count stops at half of what they asked for).  A triggered
// start in trigger mode 2 (the level trigger) counts from the moment the
// trigger socket's line (the DC converter's input 0x00 on socket 2, 0x04 on
// socket 3; the selected channel 3 is socket 3, any other socket 2) rises
// above the threshold of the trigger level field: (255 - field) steps of
// 3.3 V / 255 on socket 2, of 36.3 V / 255 on socket 3; until then it
// stands at 0, and a cancelled wait ends with nothing recorded.  -104 is
// counted and does
// nothing else.  A read returns the recorded samples not yet read (s16,
// little-endian), as many as fit, or none.  Several descriptors may be open
// at once.  The scenario sets the driver's status, a count that never
// grows, and, through the signal chain, what each input carries.
#include "board/sim/sim.h"
#include "board/sim/sim_internal.h"

#include <algorithm>
#include <vector>
#include <cmath>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// The record as the driver defines it (little-endian).
struct Record {
    int16_t fpga_version, driver_version, reserved_04, selected_channel;
    uint16_t trigger, trigger_level, mux;
    int16_t samplerate_divider;
    uint32_t rms_period, nrtorecord, nrrecorded;
    uint16_t reserved_1c;
    uint16_t amplification[4], mixer[3], termination[2], attenuation[2];
    int32_t nr_irqs;
    uint16_t fifo_overflow;
    int16_t status;
    uint32_t reserved_3c, session_samples;
    int32_t session_irqs;
    uint16_t mode;
    int16_t mixer_divider;
    uint32_t reserved_4c, pcbissue;
    int32_t accel_peak, sample_sum;
    uint16_t reference_flag, reserved_5e;
};
static_assert(sizeof(Record) == SIM_ACADC_RECORD_SIZE);

struct AcadcConfig {
    int16_t fpga_version;
    int16_t driver_version;
    double base_rate_hz;
    uint16_t level_trigger_mode;  // the trigger field of the level trigger
    uint16_t threshold_top;  // the threshold field of 0 V
    double trigger_volts_per_step_socket2, trigger_volts_per_step_socket3;
    uint32_t trigger_line_socket2, trigger_line_socket3;  // DC converter multiplexer codes
};
constexpr AcadcConfig config = {
    /* fpga_version = */ 0x0130,
    /* driver_version = */ 110,
    /* base_rate_hz = */ 256000.0,
    /* level_trigger_mode = */ 2,
    /* threshold_top = */ 255,
    /* trigger_volts_per_step_socket2 = */ 3.3 / 255,
    /* trigger_volts_per_step_socket3 = */ 36.3 / 255,
    /* trigger_line_socket2 = */ 0x00,
    /* trigger_line_socket3 = */ 0x04,
};

struct AcadcState {
    Record rec;
    unsigned opens;
    bool recording;
    bool stalled;  // the count never grows
    uint64_t start_us;
    uint32_t read_pos;  // samples of the recording already read
    uint32_t stall_at;  // 0: the count grows to nrtorecord
    bool overflow;
    bool hold_trigger;  // a triggered start never sees its trigger
    bool triggered_start;
    unsigned short_left;  // recordings still to come short
    bool short_now;  // this recording comes short
    bool awaiting_level;  // a level-triggered start whose level has not come
    unsigned nudges;
    // Pauses of the count: at samples it stands still for seconds, then it
    // grows again at the rate; in the order of their counts.
    struct Pause {
        uint32_t at;
        double seconds;
    };
    std::vector<Pause> pauses;
};
AcadcState st;

void reset()
{
    st = AcadcState{};
    st.rec.fpga_version = config.fpga_version;
    st.rec.driver_version = config.driver_version;
    st.rec.selected_channel = 1;
    sim_signal_reset();
}

// The trigger socket's line above the threshold of the trigger level field.
bool trigger_level_reached()
{
    const bool socket3 = st.rec.selected_channel == 3;
    const double volts = sim_dcadc_input_volts(socket3 ? config.trigger_line_socket3 : config.trigger_line_socket2);
    const double step = socket3 ? config.trigger_volts_per_step_socket3 : config.trigger_volts_per_step_socket2;
    const int steps = static_cast<int>(config.threshold_top) - static_cast<int>(st.rec.trigger_level);
    return volts > steps * step;
}

void update_counts()
{
    if (!st.recording || st.stalled)
        return;
    if (st.awaiting_level) {
        if (!trigger_level_reached())
            return;
        st.awaiting_level = false;
        st.start_us = sim_now_us();
        sim_journal("acadc level trigger");
    }
    double rate = config.base_rate_hz / (st.rec.samplerate_divider + 1);
    double elapsed = static_cast<double>(sim_now_us() - st.start_us) / 1e6;
    double paused = 0;  // the time of the pauses passed so far
    for (const AcadcState::Pause& p : st.pauses) {
        double reached = p.at / rate + paused;  // when the count reaches the pause
        if (elapsed <= reached)
            break;
        paused += std::min(p.seconds, elapsed - reached);
    }
    double n = (elapsed - paused) * rate;
    uint32_t count = static_cast<uint32_t>(std::min<double>(n, st.rec.nrtorecord));
    if (st.hold_trigger && st.triggered_start)
        count = 0;
    if (st.stall_at && count > st.stall_at)
        count = st.stall_at;
    if (st.short_now && count > st.rec.nrtorecord / 2)
        count = st.rec.nrtorecord / 2;
    if (st.overflow && count > 0)
        st.rec.fifo_overflow = 1;
    st.rec.session_samples = count;
    st.rec.nrrecorded = count;
    double ac = 0, dc = 0;
    sim_signal_at_converter(static_cast<double>(sim_now_us()) / 1e6, &ac, &dc);
    st.rec.sample_sum = static_cast<int32_t>(std::llround(std::clamp(dc * count, -2147483647.0, 2147483647.0)));
    if (count >= st.rec.nrtorecord)
        st.recording = false;
}

// The fields the system writes; everything else is the driver's.
void take_system_fields(const Record& r)
{
    Record& d = st.rec;
    d.selected_channel = r.selected_channel;
    d.trigger = r.trigger;
    d.trigger_level = r.trigger_level;
    d.mux = r.mux;
    d.samplerate_divider = r.samplerate_divider;
    d.rms_period = r.rms_period;
    d.nrtorecord = r.nrtorecord;
    memcpy(d.amplification, r.amplification, sizeof d.amplification);
    memcpy(d.mixer, r.mixer, sizeof d.mixer);
    memcpy(d.termination, r.termination, sizeof d.termination);
    memcpy(d.attenuation, r.attenuation, sizeof d.attenuation);
    d.mode = r.mode;
    d.mixer_divider = r.mixer_divider;
    d.pcbissue = r.pcbissue;
    d.reference_flag = r.reference_flag;
}

int open_dev(SimFile*)
{
    ++st.opens;
    return 0;
}

void close_dev(SimFile*)
{
    if (st.opens > 0)
        --st.opens;
}

ssize_t read_dev(SimFile*, void* buf, size_t count)
{
    update_counts();
    uint32_t available = st.rec.session_samples - std::min(st.read_pos, st.rec.session_samples);
    uint32_t n = static_cast<uint32_t>(std::min<size_t>(count / 2, available));
    double rate = config.base_rate_hz / (st.rec.samplerate_divider + 1);
    double t0 = static_cast<double>(st.start_us) / 1e6;
    auto* out = static_cast<uint8_t*>(buf);
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t k = st.read_pos + i;
        int16_t v = sim_signal_sample(t0 + k / rate, k);
        memcpy(out + 2 * i, &v, 2);
    }
    st.read_pos += n;
    return static_cast<ssize_t>(2 * n);
}

int ioctl_dev(SimFile*, long request, void* arg)
{
    if (!arg)
        return -EFAULT;
    switch (request) {
    case -100:
        update_counts();
        memcpy(arg, &st.rec, sizeof st.rec);
        return 0;
    case -101: {
        Record r;
        memcpy(&r, arg, sizeof r);
        take_system_fields(r);
        return 0;
    }
    case -102:
    case -105: {
        Record r;
        memcpy(&r, arg, sizeof r);
        take_system_fields(r);
        st.rec.session_samples = 0;
        st.rec.nrrecorded = 0;
        st.rec.session_irqs = 0;
        st.rec.fifo_overflow = 0;
        st.rec.sample_sum = 0;
        st.rec.mode = 1;
        st.recording = true;
        st.start_us = sim_now_us();
        st.read_pos = 0;
        st.triggered_start = request == -105;
        st.short_now = st.short_left > 0;
        if (st.short_now)
            --st.short_left;
        st.awaiting_level = st.triggered_start && st.rec.trigger == config.level_trigger_mode;
        sim_journal("acadc start %u samples (request %ld)%s", r.nrtorecord, request, st.short_now ? " short" : "");
        return 0;
    }
    case -104: ++st.nudges; return 0;
    default: return -EINVAL;
    }
}

// "acadc_status <status>", "acadc_stall [off]", "acadc_stall_at <samples>",
// "acadc_pause <samples> <seconds>" (repeatable; "acadc_pause off" clears),
// "acadc_overflow on", "acadc_hold_trigger on", "acadc_short <recordings>"
// (the next ones come short; 0 none); the signal settings of
// sim_signal.cpp.
bool scenario(const std::string& key, const std::string& value)
{
    if (key == "acadc_stall") {
        st.stalled = value != "off";
        return true;
    }
    if (key == "acadc_status") {
        st.rec.status = static_cast<int16_t>(atoi(value.c_str()));
        return true;
    }
    if (key == "acadc_stall_at") {
        st.stall_at = static_cast<uint32_t>(strtoul(value.c_str(), nullptr, 0));
        return true;
    }
    if (key == "acadc_pause") {
        if (value == "off") {
            st.pauses.clear();
            return true;
        }
        char* end = nullptr;
        unsigned long at = strtoul(value.c_str(), &end, 0);
        double seconds = strtod(end, nullptr);
        constexpr double LATEST_S = 100.0 * 365 * 24 * 3600;
        if (end == value.c_str() || !(seconds > 0 && seconds <= LATEST_S))
            return false;
        st.pauses.push_back({static_cast<uint32_t>(at), seconds});
        std::sort(st.pauses.begin(), st.pauses.end(),
                  [](const AcadcState::Pause& a, const AcadcState::Pause& b) { return a.at < b.at; });
        return true;
    }
    if (key == "acadc_hold_trigger") {
        st.hold_trigger = value != "off";
        return true;
    }
    if (key == "acadc_short") {
        char* end = nullptr;
        unsigned long n = strtoul(value.c_str(), &end, 10);
        if (end == value.c_str())
            return false;
        st.short_left = static_cast<unsigned>(n);
        return true;
    }
    if (key == "acadc_overflow") {
        st.overflow = value != "off";
        return true;
    }
    return sim_signal_scenario(key, value);
}

}  // namespace

void sim_acadc_record(uint8_t out[SIM_ACADC_RECORD_SIZE])
{
    update_counts();
    memcpy(out, &st.rec, sizeof st.rec);
}
void sim_acadc_status(int16_t status) { st.rec.status = status; }
unsigned sim_acadc_opens() { return st.opens; }
unsigned sim_acadc_nudges() { return st.nudges; }
int sim_acadc_selected_channel() { return st.rec.selected_channel; }
uint16_t sim_acadc_amplification(int channel)
{
    return channel >= 1 && channel <= 4 ? st.rec.amplification[channel - 1] : 0;
}

extern const SimDevice sim_dev_acadc = {
    /* path = */ "/dev/acadc",
    /* open = */ open_dev,
    /* close = */ close_dev,
    /* read = */ read_dev,
    /* write = */ nullptr,
    /* ioctl = */ ioctl_dev,
    /* reset = */ reset,
    /* scenario = */ scenario,
};
