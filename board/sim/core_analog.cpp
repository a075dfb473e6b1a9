// core_analog.cpp: model of the analog configuration register (0x01C).
//
// Bits 0-17 take what is written and drive the front end (the signal
// chain reads the first-stage bits).  Bit 29 reads busy while the FPGA
// shifts a value out: the scenario arms a number of busy reads or makes it
// stick.  Bits 30 and 31 read 1 ("no overcurrent") unless one is injected.
// An injected flip inverts bits as they read back, as a register that
// took a value other than the one written.
#include "board/sim/sim.h"
#include "board/sim/sim_internal.h"

#include <cstdlib>

namespace {

struct AnalogConfig {
    uint32_t offset;
    uint32_t writable;
    uint32_t busy;
    uint32_t overcurrent_ok;  // bits 30, 31: 1 = no overcurrent
};
constexpr AnalogConfig config = {
    /* offset = */ 0x01C,
    /* writable = */ 0x3FFFF,
    /* busy = */ 1u << 29,
    /* overcurrent_ok = */ 3u << 30,
};

struct AnalogState {
    uint32_t value;
    int busy_reads;
    bool busy_stuck;
    uint32_t flip;
    uint32_t overcurrent;  // bits 30, 31 that read 0
    unsigned writes;
};
AnalogState st;

void reset() { st = AnalogState{}; }

uint32_t read_reg(uint32_t)
{
    uint32_t v = (st.value ^ st.flip) | (config.overcurrent_ok & ~st.overcurrent);
    if (st.busy_stuck || st.busy_reads > 0) {
        v |= config.busy;
        if (st.busy_reads > 0)
            --st.busy_reads;
    }
    return v;
}

void write_reg(uint32_t, uint32_t value)
{
    st.value = value & config.writable;
    ++st.writes;
}

// "analog_busy <reads>|stuck|off", "analog_flip <mask>",
// "analog_overcurrent <2|3> [off]".
bool scenario(const std::string& key, const std::string& value)
{
    if (key == "analog_busy") {
        st.busy_stuck = value == "stuck";
        st.busy_reads = value == "stuck" || value == "off" ? 0 : atoi(value.c_str());
        return true;
    }
    if (key == "analog_flip") {
        st.flip = static_cast<uint32_t>(strtoul(value.c_str(), nullptr, 0)) & 0xFFFFu;
        return true;
    }
    if (key == "analog_overcurrent") {
        uint32_t bit = value[0] == '3' ? 1u << 31 : 1u << 30;
        if (value.find("off") != std::string::npos)
            st.overcurrent &= ~bit;
        else
            st.overcurrent |= bit;
        return true;
    }
    return false;
}

}  // namespace

void sim_analog_busy_reads(int n) { st.busy_reads = n; }
void sim_analog_busy_stuck(bool on) { st.busy_stuck = on; }
void sim_analog_readback_flip(uint32_t mask) { st.flip = mask; }
uint32_t sim_analog_value() { return st.value; }
unsigned sim_analog_writes() { return st.writes; }
uint32_t sim_analog_register() { return st.value; }

extern const SimCore sim_core_analog = {
    /* name = */ "analogcfg",
    /* first = */ config.offset,
    /* last = */ config.offset,
    /* read = */ read_reg,
    /* write = */ write_reg,
    /* reset = */ reset,
    /* scenario = */ scenario,
};
