// dev_ds2438.cpp: model of the battery monitor driver (DS2438 on a 1-Wire
// bus) behind "/dev/ds2438".
//
// Every request passes the 84-byte properties record.  The pack's memory
// is eight pages of eight bytes; the battery id, version and capacity that
// request 14 reports are those of page 3, and page 0 byte 0 bit 3 selects
// which of the two voltage inputs request 5 converts.  A non-zero status
// fails every request with that status in the record, pages unchanged.
//
// Record offsets (must match the program's gauge record):
//   16 u32 x 2 identity code   24 s32 temperature (1/256 degC)
//   28 u32 voltage (10 mV)     32/36/40 u32 battery id, capacity, version
//   44 s16 current (A x 450.56)  46 s16 coulomb counter  48/50 s16 charge
//   and discharge counters  52/56/60 u32 timestamps  66 u8 configuration
//   67 u8 x 8 page data  76 u8 page number  78 s16 version  80 s16 status
//
// Scenario settings:
//   battery_voltage <V>, battery_voltage2 <V>, battery_current <A>,
//   battery_temperature <degC>      what the monitor measures
//   battery_id <n>, battery_capacity <n>, battery_version <n>   page 3
//   battery_page <page> <byte> x 8  a page's contents
//   battery_status <code>           status of every request (0 working)
//   battery_write_status <code>     status of the page writes alone
#include "board/sim/sim.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

struct GaugeConfig {
    size_t record_size;
    int16_t version;
    uint64_t id_code;
};
constexpr GaugeConfig config = {
    /* record_size = */ 84,
    /* version = */ 102,
    /* id_code = */ 0x6C00000A1B2C3D26ull,  // family 0x26
};

struct GaugeState {
    int32_t temperature;  // 1/256 degC
    uint32_t voltage, voltage2;  // 10 mV
    int16_t current;
    int16_t coulomb;
    int16_t charge, discharge;
    uint32_t timestamps[3];
    uint8_t pages[8][8];
    int16_t status;
    int16_t write_status;  // status of page writes alone
    uint32_t reads, writes;
    std::vector<long> requests;
};
GaugeState st;

template <typename T>
void put(uint8_t* rec, size_t off, T v)
{
    memcpy(rec + off, &v, sizeof v);
}
template <typename T>
T get(const uint8_t* rec, size_t off)
{
    T v;
    memcpy(&v, rec + off, sizeof v);
    return v;
}

void set_page3_u32(uint32_t id) { memcpy(st.pages[3], &id, 4); }

void reset()
{
    st = GaugeState{};
    st.temperature = 24 * 256;
    st.voltage = 720;  // 7.20 V
    st.voltage2 = 360;
    st.current = -45;  // about -0.1 A, discharging
    st.pages[0][0] = 0x07;
    set_page3_u32(295000042);  // an explosion-protected pack
    st.pages[3][4] = 2;  // version
    st.pages[3][5] = 0x10;  // capacity 2320
    st.pages[3][6] = 0x09;
    static const uint8_t page4[8] = {0xFF, 0xAE, 0x09, 0x38, 0x0F, 0x78, 0x05, 0x4E};
    memcpy(st.pages[4], page4, 8);
    st.pages[6][0] = 0x03;
    st.pages[6][1] = 0x04;
}

int ioctl_dev(SimFile*, long request, void* arg)
{
    if (!arg)
        return -EFAULT;
    uint8_t* rec = static_cast<uint8_t*>(arg);
    st.requests.push_back(request);
    put<int16_t>(rec, 78, config.version);
    put<int16_t>(rec, 80, st.status);
    if (st.status != 0)
        return 0;
    uint8_t page = rec[76] & 7;
    ++st.reads;
    switch (request) {
    case 1:
    case 2:
        put<uint64_t>(rec, 16, config.id_code);
        if (request == 2) {
            put<uint32_t>(rec, 0, st.reads);
            put<uint32_t>(rec, 4, st.writes);
            put<uint32_t>(rec, 8, 0);
        }
        return 0;
    case 3: memcpy(rec + 67, st.pages[page], 8); return 0;
    case 4:
        if (st.write_status != 0) {
            put<int16_t>(rec, 80, st.write_status);
            return 0;
        }
        memcpy(st.pages[page], rec + 67, 8);
        ++st.writes;
        sim_journal("battery page %d written", page);
        return 0;
    case 5:
        put<int32_t>(rec, 24, st.temperature);
        put<uint32_t>(rec, 28, (st.pages[0][0] & 0x08) ? st.voltage2 : st.voltage);
        put<int16_t>(rec, 44, st.current);
        rec[66] = st.pages[0][0];
        return 0;
    case 6:
        put<uint32_t>(rec, 52, st.timestamps[0]);
        put<int16_t>(rec, 46, st.coulomb);
        return 0;
    case 7:
    case 8:
    case 9: st.timestamps[request - 7] = get<uint32_t>(rec, 52 + 4 * static_cast<size_t>(request - 7)); return 0;
    case 10:
        for (int i = 0; i < 3; ++i)
            put<uint32_t>(rec, 52 + 4 * static_cast<size_t>(i), st.timestamps[i]);
        return 0;
    case 11:
        put<int16_t>(rec, 48, st.charge);
        put<int16_t>(rec, 50, st.discharge);
        return 0;
    case 12: put<int16_t>(rec, 46, st.coulomb); return 0;
    case 13: st.coulomb = static_cast<int16_t>(rec[46]); return 0;
    case 14: {
        uint32_t id;
        memcpy(&id, st.pages[3], 4);
        put<uint32_t>(rec, 32, id);
        put<uint32_t>(rec, 36, static_cast<uint32_t>(st.pages[3][5] | st.pages[3][6] << 8));
        put<uint32_t>(rec, 40, st.pages[3][4]);
        return 0;
    }
    case 16:
        // The driver's page operation at shutdown; the pack keeps its pages.
        sim_journal("battery page %d shutdown operation", page);
        return 0;
    default: return -EINVAL;
    }
}

bool scenario(const std::string& key, const std::string& value)
{
    double v = strtod(value.c_str(), nullptr);
    long n = strtol(value.c_str(), nullptr, 0);
    // The gauge's registers hold 16 bits of hundredths of a volt, of
    // current steps and of 1/256 degree: a value beyond a thousand of its
    // unit, or not a number, is no reading of the pack.
    const bool reading = key == "battery_voltage" || key == "battery_voltage2" || key == "battery_current" ||
        key == "battery_temperature";
    if (reading && !(std::fabs(v) <= 1000.0))
        return false;
    if (key == "battery_voltage") {
        st.voltage = static_cast<uint32_t>(lround(v * 100));
        return true;
    }
    if (key == "battery_voltage2") {
        st.voltage2 = static_cast<uint32_t>(lround(v * 100));
        return true;
    }
    if (key == "battery_current") {
        st.current = static_cast<int16_t>(lround(v * 450.56));
        return true;
    }
    if (key == "battery_temperature") {
        st.temperature = static_cast<int32_t>(lround(v * 256));
        return true;
    }
    if (key == "battery_id") {
        set_page3_u32(static_cast<uint32_t>(n));
        return true;
    }
    if (key == "battery_version") {
        st.pages[3][4] = static_cast<uint8_t>(n);
        return true;
    }
    if (key == "battery_capacity") {
        st.pages[3][5] = static_cast<uint8_t>(n);
        st.pages[3][6] = static_cast<uint8_t>(n >> 8);
        return true;
    }
    if (key == "battery_status") {
        st.status = static_cast<int16_t>(n);
        return true;
    }
    if (key == "battery_write_status") {
        st.write_status = static_cast<int16_t>(n);
        return true;
    }
    if (key == "battery_page") {
        std::istringstream in(value);
        int page;
        if (!(in >> page) || page < 0 || page > 7)
            return false;
        std::string b;
        for (int i = 0; i < 8 && in >> b; ++i)
            st.pages[page][i] = static_cast<uint8_t>(strtoul(b.c_str(), nullptr, 0));
        return true;
    }
    return false;
}

}  // namespace

uint8_t* sim_gauge_page(int page) { return st.pages[page & 7]; }
const std::vector<long>& sim_gauge_requests() { return st.requests; }

extern const SimDevice sim_dev_ds2438 = {
    /* path = */ "/dev/ds2438",
    /* open = */ nullptr,
    /* close = */ nullptr,
    /* read = */ nullptr,
    /* write = */ nullptr,
    /* ioctl = */ ioctl_dev,
    /* reset = */ reset,
    /* scenario = */ scenario,
};
