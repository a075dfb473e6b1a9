// core_iir.cpp: model of the IIR coefficient port (0x300-0x310).
//
// A coefficient memory of 32 signed 16-bit words.  Every write of 1 to the
// strobe register (0x30C) stores the low 16 bits of the write data
// (0x304) at the write address (0x310), not only a rising edge: a retry
// keeps the strobe at 1.  Register 0x300 reads the word at the read
// address (0x308), sign-extended.  The scenario can make an address read
// back wrong, as a memory cell that does not hold its value.
#include "board/sim/sim.h"

#include <array>
#include <cstdlib>

namespace {

struct IirConfig {
    uint32_t first, last;
    uint32_t read_data, write_data, read_addr, strobe, write_addr;
    unsigned words;
};
constexpr IirConfig config = {
    /* first = */ 0x300, /* last = */ 0x310,
    /* read_data = */ 0x300, /* write_data = */ 0x304, /* read_addr = */ 0x308,
    /* strobe = */ 0x30C, /* write_addr = */ 0x310,
    /* words = */ 32,
};

struct IirState {
    std::array<int16_t, 32> ram;
    uint32_t write_data, read_addr, strobe, write_addr;
    uint32_t corrupt;     // addresses that read back wrong, one bit each
    std::vector<SimIirStore> stores;
};
IirState st;

void reset() { st = IirState{}; }

uint32_t read_reg(uint32_t offset)
{
    if (offset == config.read_data) {
        unsigned a = st.read_addr % config.words;
        int16_t v = st.ram[a];
        if ((st.corrupt >> a) & 1u)
            v = static_cast<int16_t>(v ^ 0x0100);
        return static_cast<uint32_t>(static_cast<int32_t>(v));
    }
    if (offset == config.write_data)
        return st.write_data;
    if (offset == config.read_addr)
        return st.read_addr;
    if (offset == config.strobe)
        return st.strobe;
    if (offset == config.write_addr)
        return st.write_addr;
    return 0;
}

void write_reg(uint32_t offset, uint32_t value)
{
    if (offset == config.write_data)
        st.write_data = value;
    else if (offset == config.read_addr)
        st.read_addr = value;
    else if (offset == config.write_addr)
        st.write_addr = value;
    else if (offset == config.strobe) {
        st.strobe = value;
        if (value == 1) {
            uint8_t a = static_cast<uint8_t>(st.write_addr % config.words);
            st.ram[a] = static_cast<int16_t>(st.write_data & 0xFFFFu);
            st.stores.push_back(SimIirStore{a, st.ram[a]});
        }
    }
}

// "iir_corrupt <address> [off]"
bool scenario(const std::string& key, const std::string& value)
{
    if (key != "iir_corrupt")
        return false;
    unsigned a = static_cast<unsigned>(atoi(value.c_str()));
    sim_iir_corrupt(a, value.find("off") == std::string::npos);
    return true;
}

}  // namespace

const std::vector<SimIirStore>& sim_iir_stores() { return st.stores; }
int16_t sim_iir_coefficient(unsigned address) { return st.ram[address % config.words]; }
void sim_iir_corrupt(unsigned address, bool on)
{
    uint32_t bit = 1u << (address % config.words);
    st.corrupt = on ? (st.corrupt | bit) : (st.corrupt & ~bit);
}

extern const SimCore sim_core_iir = {
    /* name = */ "iir",
    /* first = */ config.first,
    /* last = */ config.last,
    /* read = */ read_reg,
    /* write = */ write_reg,
    /* reset = */ reset,
    /* scenario = */ scenario,
};
