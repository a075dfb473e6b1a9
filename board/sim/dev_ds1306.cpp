// dev_ds1306.cpp: model of the real-time clock driver (DS1306) behind
// "/dev/zelm_ds1306".
//
// The clock runs on the board clock: it keeps an offset from the board's
// wall clock, which a write (request -101) moves.  Being battery-backed it
// keeps its setting over a restart: the offset lives in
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
    bool loaded;            // offset read from its file
    time_t offset;          // clock time minus the board's wall clock
    int32_t driver[3];      // the record's last three integers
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
    fclose(fp);
}

void store_offset()
{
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
        int32_t rec[9] = {t.tm_sec, t.tm_min, t.tm_hour, t.tm_mday, t.tm_mon + 1, t.tm_year + 1900,
                          st.driver[0], st.driver[1], st.driver[2]};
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
        int32_t broken[9] = {t.tm_sec, t.tm_min, t.tm_hour, t.tm_mday, t.tm_mon,
                             t.tm_year, t.tm_wday == 0 ? 7 : t.tm_wday, 0, 0};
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
    st.offset = t - board_time();
    store_offset();
}

time_t sim_rtc_now()
{
    ensure_loaded();
    return board_time() + st.offset;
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
