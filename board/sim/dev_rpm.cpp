// dev_rpm.cpp: the internal speed sensor: its driver behind "/dev/rpm"
// (request 4 passes the 16-byte record; word 1 switches the sensor on) and
// the FPGA's period counter (0x0F0 configuration, bit 0 run; 0x0FC value:
// bits 27-31 a counter of new periods, bits 0-26 the last period in 100 ns).
//
// While the sensor is on and the counter runs, a shaft turning at the
// scenario's speed ("rpm <rev/min>") completes a period every 60 / rpm
// seconds of board time; each completed period advances the counter.
#include "board/sim/sim.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

struct RpmState {
    uint32_t words[4];
    uint32_t cfg;
    double rpm;
    uint64_t last_us;  // board time of the last completed period
    uint32_t counter;
    uint32_t period;
    unsigned transfers;
};
RpmState st;

bool counting() { return st.words[1] == 1 && (st.cfg & 1) && st.rpm > 0; }

void advance()
{
    uint64_t now = sim_now_us();
    if (!counting()) {
        st.last_us = now;
        return;
    }
    double period_us = 60e6 / st.rpm;
    while (now - st.last_us >= period_us) {
        st.last_us += static_cast<uint64_t>(period_us);
        st.counter = (st.counter + 1) & 0x1F;
        st.period = static_cast<uint32_t>(std::lround(period_us * 10)) & 0x07FFFFFF;
    }
}

int ioctl_dev(SimFile*, long request, void* arg)
{
    if (request != 4 || !arg)
        return -EINVAL;
    advance();
    memcpy(st.words, arg, sizeof st.words);
    ++st.transfers;
    return 0;
}

void reset() { st = RpmState{}; }

// The speeds the model can turn: 0 (standing still), or a period that the
// counter's 27 bits of 100 ns hold and that is at least the 1 us step of
// the model's clock.  Anything else (a negative speed, not a number, a
// period rounding to nothing) is refused as the scenario line's error.
constexpr double SLOWEST_RPM = 60e7 / 0x07FFFFFF;
constexpr double FASTEST_RPM = 60e6 / 1.0;

bool parse_rpm(const std::string& value, double* rpm)
{
    if (value.empty())
        return false;
    char* end = nullptr;
    const double v = strtod(value.c_str(), &end);
    if (*end != '\0')
        return false;
    if (!(v == 0 || (v >= SLOWEST_RPM && v < FASTEST_RPM)))
        return false;
    *rpm = v;
    return true;
}

bool scenario(const std::string& key, const std::string& value)
{
    if (key != "rpm")
        return false;
    double rpm = 0;
    if (!parse_rpm(value, &rpm))
        return false;
    advance();
    st.rpm = rpm;
    return true;
}

uint32_t core_read(uint32_t offset)
{
    advance();
    if (offset == 0x0F0)
        return st.cfg;
    return (st.counter << 27) | st.period;
}

void core_write(uint32_t offset, uint32_t value)
{
    if (offset != 0x0F0)
        return;
    advance();
    st.cfg = value;
}

}  // namespace

bool sim_rpm_sensor_on() { return st.words[1] == 1; }
uint32_t sim_rpm_cfg() { return st.cfg; }

extern const SimDevice sim_dev_rpm = {
    /* path = */ "/dev/rpm",
    /* open = */ nullptr,
    /* close = */ nullptr,
    /* read = */ nullptr,
    /* write = */ nullptr,
    /* ioctl = */ ioctl_dev,
    /* reset = */ reset,
    /* scenario = */ scenario,
};

// The configuration and the value register; 0x0F4 between them is the bus master's.
extern const SimCore sim_core_rpm_cfg = {"rpm", 0x0F0, 0x0F3, core_read, core_write, nullptr, nullptr};
extern const SimCore sim_core_rpm_value = {"rpm value", 0x0FC, 0x0FF, core_read, core_write, nullptr, nullptr};
