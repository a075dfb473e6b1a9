// timeparse.cpp: a local date-time text read back as seconds.
#include "core/timeparse.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// The zone offset (seconds east of UTC) that the last conversion of local
// fields found; the next conversion starts its search from it.
struct TimeParseState {
    int64_t offset_east;
};
TimeParseState state{0};

// Days from 1 January 1970 to the given day of the Gregorian calendar;
// a day of month past the month's end runs on into the next months.
int64_t days_from_civil(int64_t year, int64_t month0, int64_t mday)
{
    year += month0 / 12;
    month0 %= 12;
    if (month0 < 0) {
        month0 += 12;
        --year;
    }
    const int64_t y = month0 < 2 ? year - 1 : year;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t mp = (month0 + 10) % 12;  // March is 0
    const int64_t doy = (153 * mp + 2) / 5;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468 + (mday - 1);
}

// The calendar fields read as if they were UTC, in seconds since 1970.
int64_t fields_seconds(const struct tm& f, int sec)
{
    const int64_t days = days_from_civil(int64_t{f.tm_year} + 1900, f.tm_mon, f.tm_mday);
    return ((days * 24 + f.tm_hour) * 60 + f.tm_min) * 60 + sec;
}

// Local calendar fields to seconds, as mktime does with tm_isdst -1, but
// without mktime's fresh look at the zone rules on every call: with TZ
// unset that reads the zone file again each time, which a list of
// thousands of rows cannot afford.  localtime_r keeps the rules it has
// loaded.  The search is mktime's own: start from the offset the last
// conversion found, step by the difference of the fields until they match;
// a time inside the skipped hour of spring, where the steps swing between
// two answers, is moved past the gap by its length, and a time of the
// repeated hour of autumn is the occurrence that the offset of the last
// conversion reaches first.
bool local_fields_to_seconds(const struct tm& f, time_t* out)
{
    const int sec_asked = f.tm_sec;
    const int sec = sec_asked < 0 ? 0 : sec_asked > 59 ? 59 : sec_asked;  // a minute of 60 s
    const int64_t wanted = fields_seconds(f, sec);
    time_t t = static_cast<time_t>(wanted - state.offset_east);
    time_t two_back = t, one_back = t;  // the probes before this one
    bool dst_before = false;
    struct tm got {};
    for (int probes = 6;; --probes) {
        if (!localtime_r(&t, &got))
            return false;
        const int64_t diff = wanted - fields_seconds(got, got.tm_sec);
        if (diff == 0)
            break;
        if (t == two_back && t != one_back && (got.tm_isdst < 0 || dst_before)) {
            // Swinging across a skipped hour: the time the step leads to,
            // the one of daylight saving time, past the gap.
            t = static_cast<time_t>(t + diff);
            break;
        }
        if (probes == 1)
            return false;
        two_back = one_back;
        one_back = t;
        t = static_cast<time_t>(t + diff);
        dst_before = got.tm_isdst != 0;
    }
    state.offset_east = wanted - static_cast<int64_t>(t);
    if (sec_asked != got.tm_sec)
        t = static_cast<time_t>(t + (sec_asked - sec));
    *out = t;
    return true;
}
}  // namespace

void timeparse_reset() { state = TimeParseState{0}; }

int timeparse_read(time_t* t, const char* text)
{
    struct tm tm {};
    if (!text || !strptime(text, TIMESTAMP_TEXT_FORMAT, &tm)) {
        printf("%s: could not parse date string %s\n", "convertStringToTimestamp", text ? text : "");
        return -1;
    }
    time_t value = 0;
    if (!local_fields_to_seconds(tm, &value))
        return -1;
    *t = value;
    return 0;
}
