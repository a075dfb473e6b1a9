// core_iir.cpp: model of the IIR coefficient port (0x300-0x310).
//
// A coefficient memory of 32 signed 16-bit words.  Every write of 1 to the
// strobe register (0x30C) stores the low 16 bits of the write data
// (0x304) at the write address (0x310), not only a rising edge: a retry
// keeps the strobe at 1.  Register 0x300 reads the word at the read
// address (0x308), sign-extended.  The memory is the filter the signal
// chain applies in front of the RMS core, at 256 kHz; all zeros (the
// power-on state) pass nothing.  The scenario can make an address read
// back wrong, as a memory cell that does not hold its value.  A store of
// the output gain (address 7, the last word a filter load writes) puts
// the sections' words and the gain on the journal, so that a run shows
// each filter as it reached the memory.
#include "board/sim/sim.h"

#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>

namespace {

struct IirConfig {
    uint32_t first, last;
    uint32_t read_data, write_data, read_addr, strobe, write_addr;
    unsigned words;
};
constexpr IirConfig config = {
    /* first = */ 0x300,     /* last = */ 0x310,
    /* read_data = */ 0x300, /* write_data = */ 0x304, /* read_addr = */ 0x308,
    /* strobe = */ 0x30C,    /* write_addr = */ 0x310,
    /* words = */ 32,
};
constexpr uint8_t OUTPUT_GAIN_ADDRESS = 7;
constexpr unsigned JOURNALED_WORDS = 24;  // three sections of eight

struct IirState {
    std::array<int16_t, 32> ram;
    uint32_t write_data, read_addr, strobe, write_addr;
    uint32_t corrupt;  // addresses that read back wrong, one bit each
    std::vector<SimIirStore> stores;
    // noise_gain is that of the memory noise_of: a filter loaded again
    // (every measurement screen loads its own) keeps its noise gain.
    bool noise_known;
    std::array<int16_t, 32> noise_of;
    double noise_gain;
    unsigned noise_reckonings;
};
IirState st;

void reset() { st = IirState{}; }

void journal_memory()
{
    // Four lower-case hex digits a word, a space between.
    constexpr char HEX[] = "0123456789abcdef";
    char line[JOURNALED_WORDS * 5];
    size_t n = 0;
    for (unsigned a = 0; a < JOURNALED_WORDS; ++a) {
        const auto w = static_cast<uint16_t>(st.ram[a]);
        if (a != 0)
            line[n++] = ' ';
        for (int shift = 12; shift >= 0; shift -= 4)
            line[n++] = HEX[(w >> shift) & 0xF];
    }
    line[n] = '\0';
    sim_journal("iir memory %s", line);
}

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
            if (a == OUTPUT_GAIN_ADDRESS)
                journal_memory();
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

constexpr double FILTER_RATE_HZ = 256000.0;
constexpr double Q14 = 16384.0;

// The cascade of the memory's three sections and its output gain.
double response(double hz)
{
    std::complex<double> z1 = std::polar(1.0, -2.0 * M_PI * hz / FILTER_RATE_HZ);  // z^-1
    std::complex<double> h = st.ram[7] / Q14;
    for (unsigned s = 0; s < 3; ++s) {
        double c[6];
        for (unsigned k = 0; k < 6; ++k)
            c[k] = st.ram[8 * s + k];
        std::complex<double> num = (c[1] + c[2] * z1 + c[3] * z1 * z1) / Q14;
        std::complex<double> den = 1.0 + (c[4] * z1 + c[5] * z1 * z1) / Q14;
        h *= c[0] / Q14 * num / den;
    }
    return std::abs(h);
}

}  // namespace

double sim_iir_gain_at(double hz) { return response(hz); }

double sim_iir_noise_gain()
{
    if (!st.noise_known || st.noise_of != st.ram) {
        // Mean power gain over the band 0 .. half the rate.
        constexpr int POINTS = 4096;
        double sum = 0;
        for (int i = 0; i < POINTS; ++i) {
            double g = response((i + 0.5) * FILTER_RATE_HZ / 2 / POINTS);
            sum += g * g;
        }
        st.noise_gain = std::sqrt(sum / POINTS);
        st.noise_of = st.ram;
        ++st.noise_reckonings;
        st.noise_known = true;
    }
    return st.noise_gain;
}

unsigned sim_iir_noise_reckonings() { return st.noise_reckonings; }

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
