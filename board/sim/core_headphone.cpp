// core_headphone.cpp: model of the headphone core (0x084).
//
// Bits 0-7 and 16-31 take what is written; bit 8 reads ready (1 idle).
// A write that raises the send strobe while the core is enabled and idle
// makes it busy (ready 0) until the strobe is written 0 again; then the
// command word of bits 16-31 reaches the amplifier and is logged.  The
// scenario can keep the core from ever being ready, or from ever taking a
// word.
#include "board/sim/sim.h"

namespace {

struct HeadphoneConfig {
    uint32_t offset;
};
constexpr HeadphoneConfig config = {/* offset = */ 0x084};

constexpr uint32_t ENABLE = 1u << 0, SEND = 1u << 1, READY = 1u << 8;

struct HeadphoneState {
    uint32_t value;
    bool sending;
    bool never_ready, never_busy;
    std::vector<uint16_t> words;
};
HeadphoneState st;

void reset() { st = HeadphoneState{}; }

uint32_t read_reg(uint32_t)
{
    bool ready = !st.never_ready && !st.sending;
    return (st.value & ~READY) | (ready ? READY : 0u);
}

void write_reg(uint32_t, uint32_t value)
{
    uint32_t old = st.value;
    st.value = value & ~READY;
    bool rising = !(old & SEND) && (value & SEND);
    if (rising && (value & ENABLE) && !st.never_ready && !st.never_busy)
        st.sending = true;
    if (st.sending && !(value & SEND)) {
        st.sending = false;
        st.words.push_back(static_cast<uint16_t>(value >> 16));
        sim_journal("headphone word 0x%04x", value >> 16);
    }
}

bool scenario(const std::string& key, const std::string& value)
{
    if (key == "headphone_never_ready") {
        st.never_ready = value != "off";
        return true;
    }
    if (key == "headphone_never_busy") {
        st.never_busy = value != "off";
        return true;
    }
    return false;
}

}  // namespace

void sim_headphone_never_ready(bool on) { st.never_ready = on; }
void sim_headphone_never_busy(bool on) { st.never_busy = on; }
const std::vector<uint16_t>& sim_headphone_words() { return st.words; }
unsigned sim_headphone_divider() { return (st.value >> 4) & 0xFu; }

extern const SimCore sim_core_headphone = {
    /* name = */ "headphone",
    /* first = */ config.offset,
    /* last = */ config.offset,
    /* read = */ read_reg,
    /* write = */ write_reg,
    /* reset = */ reset,
    /* scenario = */ scenario,
};
