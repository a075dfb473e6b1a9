// sim_signal.cpp: the signal at the sensor inputs and the analog chain in
// front of the converter.
//
// The chain of the selected channel, as the board wires it: the sensor's
// volts, times the gain of the channel's amplification field (a value
// ending in 0 is dB; one ending in 1 is a stage code whose thousands,
// hundreds and tens digits are the three stages in tens of dB), muted
// while the channel's first-stage amplifier is switched off, times the
// FPGA's digital gain (16.16), quantised with the board's reference
// (Vref / 65535 per LSB: 4.096 V on the boards whose PCB number, as their
// parameter memory holds it, is of a reference group, else 5.0 V; a
// scenario's `reference` overrides it), less the converter's offset correction
// (register 0x328), and clipped at full scale: what the converter's
// samples hold.  The RMS core sees it through the FPGA's IIR filter, which
// runs at 256 kHz (the rate at which the filters' band edges fall): the
// sine by the filter's gain at its frequency, the noise by the filter's
// gain for white noise, the DC part by its gain at 0 Hz.  The mixer comes
// after the filter and feeds the headphones only.
//
// Levels are exact: the RMS core sees each window's sum of squares as
// W x (ac^2 + dc^2) and its sum as W x dc, so a scripted level reads back
// without sampling noise.
#include "board/sim/sim.h"
#include "board/sim/sim_internal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

struct SignalConfig {
    double reference_v;  // an ordinary board
    double reference_board_v;  // a board of a reference group
    uint32_t reference_groups[3];  // PCB number / 1000000
    size_t pcb_number_offset;  // big-endian in the device block
    double full_scale_lsb;
};
constexpr SignalConfig config = {
    /* reference_v = */ 5.0,
    /* reference_board_v = */ 4.096,
    /* reference_groups = */ {272, 501, 507},
    /* pcb_number_offset = */ 2,
    /* full_scale_lsb = */ 32767.0,
};

struct SignalState {
    std::array<SimSignal, 4> channel;  // 1 to 3 used
    double reference_v;  // 0: the board's own
};
SignalState st;

// The reference the board is built with, by the PCB number its
// parameter memory holds.
double board_reference_v()
{
    const uint8_t* p = sim_eeprom_image() + config.pcb_number_offset;
    uint32_t pcb =
        static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
    for (uint32_t group : config.reference_groups)
        if (pcb / 1000000u == group)
            return config.reference_board_v;
    return config.reference_v;
}

double reference_v() { return st.reference_v > 0 ? st.reference_v : board_reference_v(); }

double amplification_db(uint16_t field)
{
    if (field % 10 == 1)
        return 10.0 * (field / 1000 % 10 + field / 100 % 10 + field / 10 % 10);
    return field;
}

}  // namespace

void sim_signal_reset()
{
    st.channel.fill(SimSignal{});
    st.reference_v = 0;
}

void sim_signal_set(int channel, const SimSignal& s)
{
    if (channel == 4)
        channel = 2;
    if (channel >= 1 && channel <= 3)
        st.channel[static_cast<size_t>(channel)] = s;
}

void sim_set_reference_volts(double volts) { st.reference_v = volts; }
double sim_reference_volts() { return reference_v(); }

namespace {

// The input behind the selected channel and the chain's gain from the
// sensor to the converter in LSB per volt; false when the input is muted
// or no input is selected.
bool chain_of_selected(const SimSignal** s, double* lsb_per_volt)
{
    int sel = sim_acadc_selected_channel();
    int input = sel == 4 ? 2 : sel;
    if (input < 1 || input > 3)
        return false;
    // First-stage amplifier of sensors 1 to 3: bits 3 to 5, 1 = off.
    if ((sim_analog_register() >> (2 + input)) & 1u)
        return false;
    *s = &st.channel[static_cast<size_t>(input)];
    double gain = std::pow(10.0, amplification_db(sim_acadc_amplification(sel)) / 20.0) *
        static_cast<double>(sim_digital_gain()) / 65536.0;
    *lsb_per_volt = gain / (reference_v() / 65535.0);
    return true;
}

bool burst_on(const SimSignal& s, double t_s)
{
    return s.burst_period_s <= 0 || std::fmod(t_s, s.burst_period_s) < s.burst_on_s;
}

// The converter's offset correction: bit 31 set, the s16 low bits subtracted.
double offset_correction()
{
    uint32_t correction = sim_window_ram_read(0x328);
    return (correction & 0x80000000u) ? static_cast<int16_t>(correction & 0xFFFFu) : 0.0;
}

// A noise value of unit RMS for a sample index: the sum of four uniform
// values from a hash of the index, so that a recording is the same on
// every run.
double noise_at(uint64_t index)
{
    double sum = 0;
    for (uint64_t k = 0; k < 4; ++k) {
        uint64_t x = (index * 4 + k + 1) * 0x9E3779B97F4A7C15ull;
        x ^= x >> 31;
        x *= 0xBF58476D1CE4E5B9ull;
        x ^= x >> 29;
        sum += static_cast<double>(x >> 11) / 9007199254740992.0 - 0.5;
    }
    return sum * std::sqrt(3.0);  // four uniforms of variance 1/12
}

}  // namespace

namespace {

// The selected input at the converter in LSB, its sine, noise and DC
// parts apart, clipped at full scale (the peaks of the AC part stay
// inside); false when the input is muted or none is selected.
bool converter_parts(double t_s, double* sine, double* noise, double* dc)
{
    const SimSignal* s = nullptr;
    double k = 0;
    *sine = *noise = 0;
    *dc = -offset_correction();
    if (!chain_of_selected(&s, &k))
        return false;
    if (burst_on(*s, t_s)) {
        *sine = s->sine_v_rms * k;
        *noise = s->noise_v_rms * k;
    }
    double fs = config.full_scale_lsb;
    *dc = std::clamp(s->dc_v * k - offset_correction(), -fs, fs);
    double ac = std::sqrt(*sine * *sine + *noise * *noise);
    double ac_max = (fs - std::fabs(*dc)) / std::sqrt(2.0);
    if (ac > ac_max) {
        *sine *= ac_max / ac;
        *noise *= ac_max / ac;
    }
    return true;
}

}  // namespace

void sim_signal_at_converter(double t_s, double* ac_rms_lsb, double* dc_lsb)
{
    double sine, noise;
    converter_parts(t_s, &sine, &noise, dc_lsb);
    *ac_rms_lsb = std::sqrt(sine * sine + noise * noise);
}

void sim_signal_at_rms(double t_s, double* ac_rms_lsb, double* dc_lsb)
{
    double sine, noise, dc;
    bool on = converter_parts(t_s, &sine, &noise, &dc);
    double hz = 0;
    if (on) {
        int sel = sim_acadc_selected_channel();
        hz = st.channel[static_cast<size_t>(sel == 4 ? 2 : sel)].sine_hz;
    }
    sine *= sim_iir_gain_at(hz);
    noise *= sim_iir_noise_gain();
    *dc_lsb = dc * sim_iir_gain_at(0);
    *ac_rms_lsb = std::sqrt(sine * sine + noise * noise);
}

int16_t sim_signal_sample(double t_s, uint64_t index)
{
    const SimSignal* s = nullptr;
    double k = 0;
    double v = 0;
    if (chain_of_selected(&s, &k)) {
        double volts = s->dc_v;
        if (burst_on(*s, t_s))
            volts += std::sqrt(2.0) * s->sine_v_rms * std::sin(2.0 * M_PI * s->sine_hz * t_s) +
                s->noise_v_rms * noise_at(index);
        v = volts * k;
    }
    v -= offset_correction();
    return static_cast<int16_t>(std::lround(std::clamp(v, -config.full_scale_lsb, config.full_scale_lsb)));
}

// "signal <channel> sine <V rms> <Hz>", "signal <channel> dbuv <level> <Hz>",
// "signal <channel> dc <V>", "signal <channel> noise <V rms>",
// "signal <channel> burst <on s> <period s>", "signal <channel> off",
// "reference <volts>".
bool sim_signal_scenario(const std::string& key, const std::string& value)
{
    std::istringstream in(value);
    if (key == "reference") {
        double v = 0;
        if (!(in >> v) || v <= 0)
            return false;
        st.reference_v = v;
        return true;
    }
    if (key != "signal")
        return false;
    int ch = 0;
    std::string what;
    if (!(in >> ch >> what) || ch < 1 || ch > 4)
        return false;
    size_t idx = static_cast<size_t>(ch == 4 ? 2 : ch);
    SimSignal& channel = st.channel[idx];
    double a = 0, b = 0;
    if (what == "off") {
        channel = SimSignal{};
        return true;
    }
    SimSignal s = channel;
    if (!(in >> a))
        return false;
    in >> b;
    if (what == "sine") {
        s.sine_v_rms = a;
        s.sine_hz = b;
    } else if (what == "dbuv") {
        s.sine_v_rms = 1e-6 * std::pow(10.0, a / 20.0);
        s.sine_hz = b;
    } else if (what == "dc") {
        s.dc_v = a;
    } else if (what == "noise") {
        s.noise_v_rms = a;
    } else if (what == "burst") {
        s.burst_on_s = a;
        s.burst_period_s = b;
    } else {
        return false;
    }
    // A level no volt holds (1e10 dBuV) is refused with the line; the
    // channel keeps its signal.
    if (!std::isfinite(s.sine_v_rms) || !std::isfinite(s.sine_hz) || !std::isfinite(s.dc_v) ||
        !std::isfinite(s.noise_v_rms) || !std::isfinite(s.burst_on_s) || !std::isfinite(s.burst_period_s))
        return false;
    channel = s;
    return true;
}
