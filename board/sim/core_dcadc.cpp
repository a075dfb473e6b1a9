// core_dcadc.cpp: the DC converter's state machine in the FPGA window
// (0x020 mode, 0x024 command and status, 0x028 result, 0x02C input code).
//
// A command keeps the busy bit (31) set for its time on the board clock
// (a conversion 100 us, a calibration step or a reset 50 us; a status read
// takes 1 us of it, as a bus access of the instrument does); a conversion
// then leaves the voltage of the selected input in the result register, as
// raw = volts / 2 / 76.29627 uV.  The data-ready bit (30)
// reads 0 unless the scenario holds it.  Inputs are set by multiplexer
// code; the identification resistor of a socket gives the voltage of its
// divider: V = 4.0985 x (R + 99.8) / (R + 99.8 + 2200).
#include "board/sim/sim.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

namespace {

struct DcadcConfig {
    uint64_t conversion_us;
    uint64_t command_us;  // calibration steps and reset
    uint64_t status_read_us;
    double volts_per_lsb;
    double reference;
    uint32_t code_socket2, code_socket3;
};
constexpr DcadcConfig config = {
    /* conversion_us = */ 100,
    /* command_us = */ 50,
    /* status_read_us = */ 1,
    /* volts_per_lsb = */ 7.629627e-5,
    /* reference = */ 4.0985,
    /* code_socket2 = */ 0x02,
    /* code_socket3 = */ 0x06,
};

struct DcadcState {
    uint32_t mode, mux;
    int32_t result;
    uint64_t busy_until;  // board time the command ends
    uint64_t conversion_us;  // the scenario may lengthen a conversion
    bool busy_stuck, not_ready;
    std::map<uint32_t, double> volts;  // by multiplexer code
    unsigned conversions, calibrations;
    bool socket_fails[2];  // a socket's measurement never finishes
};
DcadcState st;

void reset()
{
    st = DcadcState{};
    st.conversion_us = config.conversion_us;
    // Open sockets: nothing pulls the divider down.
    st.volts[config.code_socket2] = 4.2;
    st.volts[config.code_socket3] = 4.2;
}

// The time a status read takes passes on the board clock.
void bus_access()
{
    if (sim_virtual_time()) {
        sim_advance_us(config.status_read_us);
        return;
    }
    const uint64_t until = sim_now_us() + config.status_read_us;
    while (sim_now_us() < until) {}
}

uint32_t core_read(uint32_t offset)
{
    // A socket whose measurement never finishes: busy while it is selected.
    if (offset == 0x024 &&
        ((st.mux == config.code_socket2 && st.socket_fails[0]) ||
         (st.mux == config.code_socket3 && st.socket_fails[1])))
        return 1u << 31;
    switch (offset) {
    case 0x020: return st.mode;
    case 0x024: {
        uint32_t s = 0;
        if (st.busy_stuck || sim_now_us() < st.busy_until)
            s |= 1u << 31;
        if (st.not_ready)
            s |= 1u << 30;
        bus_access();
        return s;
    }
    case 0x028: return static_cast<uint32_t>(st.result);
    case 0x02C: return st.mux;
    default: return 0;
    }
}

void core_write(uint32_t offset, uint32_t value)
{
    switch (offset) {
    case 0x020: st.mode = value; break;
    case 0x02C: st.mux = value; break;
    case 0x024:
        st.busy_until = sim_now_us() + (value == 0x38 || value == 0x39 ? st.conversion_us : config.command_us);
        if (value == 0x38 || value == 0x39) {
            auto v = st.volts.find(st.mux);
            double volts = v == st.volts.end() ? 0.0 : v->second;
            long raw = std::lround(volts / 2 / config.volts_per_lsb);
            st.result = static_cast<int32_t>(raw > 32767 ? 32767 : raw < -32768 ? -32768 : raw);
            ++st.conversions;
        } else if (value == 0xC20 || value == 0x4410) {
            ++st.calibrations;
        }
        break;
    default: break;
    }
}

double divider_volts(double ohms) { return config.reference * (ohms + 99.8) / (ohms + 99.8 + 2200.0); }

// Scenario keys: sensor2_resistor <ohms|open>, sensor3_resistor <ohms|open>,
// dc_input <code> <volts>, dcadc_busy_stuck on|off, dcadc_not_ready on|off,
// dcadc_conversion_us <microseconds>.
bool scenario(const std::string& key, const std::string& value)
{
    if (key == "sensor2_resistor" || key == "sensor3_resistor") {
        uint32_t code = key[6] == '2' ? config.code_socket2 : config.code_socket3;
        st.volts[code] = value == "open" ? 4.2 : divider_volts(strtod(value.c_str(), nullptr));
        return true;
    }
    // sensor2_resistor_fail on|off, sensor3_resistor_fail on|off.
    if (key == "sensor2_resistor_fail" || key == "sensor3_resistor_fail") {
        st.socket_fails[key[6] == '2' ? 0 : 1] = value != "off";
        return true;
    }
    if (key == "dc_input") {
        std::istringstream in(value);
        std::string code;
        double v;
        in >> code >> v;
        if (in.fail())
            return false;
        st.volts[static_cast<uint32_t>(strtoul(code.c_str(), nullptr, 0))] = v;
        return true;
    }
    if (key == "dcadc_busy_stuck") {
        st.busy_stuck = value != "off";
        return true;
    }
    if (key == "dcadc_conversion_us") {
        char* end = nullptr;
        unsigned long us = strtoul(value.c_str(), &end, 10);
        if (end == value.c_str())
            return false;
        st.conversion_us = us;
        return true;
    }
    if (key == "dcadc_not_ready") {
        st.not_ready = value != "off";
        return true;
    }
    return false;
}

}  // namespace

double sim_dcadc_input_volts(uint32_t code)
{
    auto v = st.volts.find(code);
    return v == st.volts.end() ? 0.0 : v->second;
}
unsigned sim_dcadc_conversions() { return st.conversions; }
unsigned sim_dcadc_calibrations() { return st.calibrations; }
uint32_t sim_dcadc_mux() { return st.mux; }

extern const SimCore sim_core_dcadc = {
    /* name = */ "dcadc",
    /* first = */ 0x020,
    /* last = */ 0x05F,
    /* read = */ core_read,
    /* write = */ core_write,
    /* reset = */ reset,
    /* scenario = */ scenario,
};
