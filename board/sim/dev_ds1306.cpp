// dev_ds1306.cpp: model of the real-time clock driver (DS1306) behind
// "/dev/zelm_ds1306".
//
// The clock runs on the board clock.  Set in this run (request -101 or the
// scenario) it holds its own time, whatever the board's wall clock is set
// to afterwards; otherwise it keeps an offset from the wall clock, the one
// it had when the last run ended.  Being battery-backed it keeps its
// setting over a restart: the offset from the wall clock lives in
// "<root>/.board/zelm_ds1306.offset".  Request -100 fills the
// time record (nine 32-bit integers: seconds, minutes, hours, day, month
// 1..12, four-digit year, three of the driver's own), -102 the 84-byte
// properties record (counters, version, status, broken-down time, alarms).
//
// Scenario settings:
//   rtc_time <YYYY-MM-DD HH:MM:SS>        the clock's time now
//   rtc_field <name> <value>|off          a field the clock reports whatever
//                                         its time (hours 24, minutes 60)
//   rtc_status <code>                     the driver status of -102
#include "board/board.h"
#include "board/sim/sim.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <sys/stat.h>

namespace {

struct RtcConfig {
    size_t record_size;
    size_t properties_size;
    int16_t version;
};
constexpr RtcConfig config = {
    /* record_size = */ 36,
    /* properties_size = */ 84,
    /* version = */ 104,
};

constexpr const char* field_names[6] = {"seconds", "minutes", "hours", "day", "month", "year"};

struct RtcState {
    bool loaded;  // offset read from its file
    time_t offset;  // clock time minus the board's wall clock
    bool set;  // set in this run: at_zero holds the time
    time_t at_zero;  // the clock's time at board time 0
    time_t stored;  // the offset in the file
    int32_t driver[3];  // the record's last three integers
    bool forced[6];
    int32_t forced_value[6];
    int16_t status;
    unsigned transfers;
    unsigned writes;
};
RtcState st;

void reset() { st = RtcState{}; }

std::string offset_path() { return sim_root().empty() ? "" : sim_root() + "/.board/zelm_ds1306.offset"; }

void ensure_loaded()
{
    if (st.loaded)
        return;
    st.loaded = true;
    std::string path = offset_path();
    FILE* fp = path.empty() ? nullptr : fopen(path.c_str(), "r");
    if (!fp)
        return;
    long long off = 0;
    if (fscanf(fp, "%lld", &off) == 1)
        st.offset = static_cast<time_t>(off);
    st.stored = st.offset;
    fclose(fp);
}

// The board's wall clock at board time 0.
time_t wall_at_zero() { return board_time() - static_cast<time_t>(sim_now_us() / 1000000u); }

void store_offset()
{
    st.stored = st.offset;
    std::string path = offset_path();
    if (path.empty())
        return;
    mkdir((sim_root() + "/.board").c_str(), 0755);
    FILE* fp = fopen(path.c_str(), "w");
    if (!fp)
        return;
    fprintf(fp, "%lld\n", static_cast<long long>(st.offset));
    fclose(fp);
}

int ioctl_dev(SimFile*, long request, void* arg)
{
    if (!arg)
        return -EFAULT;
    ++st.transfers;
    time_t now = sim_rtc_now();
    tm t{};
    gmtime_r(&now, &t);
    if (request == -100) {
        int32_t rec[9] = {t.tm_sec,         t.tm_min,     t.tm_hour,    t.tm_mday,   t.tm_mon + 1,
                          t.tm_year + 1900, st.driver[0], st.driver[1], st.driver[2]};
        for (int i = 0; i < 6; ++i)
            if (st.forced[i])
                rec[i] = st.forced_value[i];
        memcpy(arg, rec, config.record_size);
        return 0;
    }
    if (request == -101) {
        int32_t rec[9];
        memcpy(rec, arg, config.record_size);
        tm w{};
        w.tm_sec = rec[0];
        w.tm_min = rec[1];
        w.tm_hour = rec[2];
        w.tm_mday = rec[3];
        w.tm_mon = rec[4] - 1;
        w.tm_year = rec[5] - 1900;
        sim_rtc_set(timegm(&w));
        memcpy(st.driver, rec + 6, sizeof st.driver);
        ++st.writes;
        sim_journal("rtc set %04d-%02d-%02d %02d:%02d:%02d", rec[5], rec[4], rec[3], rec[2], rec[1], rec[0]);
        return 0;
    }
    if (request == -102) {
        uint8_t p[84] = {};
        uint32_t counts[2] = {st.transfers, 0};
        memcpy(p, counts, sizeof counts);
        memcpy(p + 8, &config.version, 2);
        memcpy(p + 10, &st.status, 2);
        int32_t broken[9] = {
            t.tm_sec, t.tm_min, t.tm_hour, t.tm_mday, t.tm_mon, t.tm_year, t.tm_wday == 0 ? 7 : t.tm_wday, 0, 0};
        memcpy(p + 12, broken, sizeof broken);
        memcpy(arg, p, config.properties_size);
        return 0;
    }
    return -EINVAL;
}

bool scenario(const std::string& key, const std::string& value)
{
    if (key == "rtc_time") {
        tm t{};
        const char* end = strptime(value.c_str(), "%Y-%m-%d %H:%M:%S", &t);
        if (!end || *end)
            return false;
        sim_rtc_set(timegm(&t));
        return true;
    }
    if (key == "rtc_field") {
        std::istringstream in(value);
        std::string name, v;
        in >> name >> v;
        for (int i = 0; i < 6; ++i) {
            if (name == field_names[i]) {
                st.forced[i] = v != "off";
                st.forced_value[i] = static_cast<int32_t>(strtol(v.c_str(), nullptr, 0));
                return true;
            }
        }
        return false;
    }
    if (key == "rtc_status") {
        st.status = static_cast<int16_t>(strtol(value.c_str(), nullptr, 0));
        return true;
    }
    return false;
}

}  // namespace

void sim_rtc_set(time_t t)
{
    st.loaded = true;
    st.set = true;
    st.at_zero = t - static_cast<time_t>(sim_now_us() / 1000000u);
    st.offset = st.at_zero - wall_at_zero();
    store_offset();
}

time_t sim_rtc_now()
{
    ensure_loaded();
    if (!st.set)
        return board_time() + st.offset;
    // A wall clock set after the clock leaves its time alone; the file
    // keeps the offset from the wall clock as it is now.
    st.offset = st.at_zero - wall_at_zero();
    if (st.offset != st.stored)
        store_offset();
    return st.at_zero + static_cast<time_t>(sim_now_us() / 1000000u);
}
unsigned sim_rtc_writes() { return st.writes; }

extern const SimDevice sim_dev_zelm_ds1306 = {
    /* path = */ "/dev/zelm_ds1306",
    /* open = */ nullptr,
    /* close = */ nullptr,
    /* read = */ nullptr,
    /* write = */ nullptr,
    /* ioctl = */ ioctl_dev,
    /* reset = */ reset,
    /* scenario = */ scenario,
};
