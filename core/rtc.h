// rtc.h: client of the battery-backed real-time clock (DS1306) behind
// "/dev/zelm_ds1306".
//
// The clock keeps the system's reference time.  Its time record is read by
// request -100 and written back whole by -101, so every change is a
// read-modify-write; the seconds are never set.  Request -102 reads the
// driver's properties (a debug dump only).
//
// Values that reach the clock are kept within its fields: hours 0..23,
// minutes 0..59, days 1..31, months 1..12 (too large a value is lowered,
// a negative one raised).  Once closed, the client refuses every request.
//
// Results: 0, or the negative request result (-1 for a closed or missing
// device) after the system error text.
#pragma once

#include <cstdint>

// Time record of requests -100 and -101 (must match the driver).
struct RtcTimeRecord {
    int32_t seconds, minutes, hours;  // hours 0..23
    int32_t day, month, year;  // 1..31, 1..12, four digits
    int32_t driver[3];  // the driver's own, written back as read
};
static_assert(sizeof(RtcTimeRecord) == 36);

// Properties record of request -102 (must match the driver).
struct RtcProperties {
    uint32_t transfers;
    uint32_t busy_access;
    int16_t version;  // version / 100 "." version % 100
    int16_t status;
    int32_t tm_sec, tm_min, tm_hour, tm_mday, tm_mon, tm_year, tm_wday, tm_extra[2];
    int32_t alarm0[4];  // seconds, minutes, hours, weekday
    int32_t reserved;
    int32_t alarm1[4];
};
static_assert(sizeof(RtcProperties) == 84);

constexpr long RTC_READ_TIME = -100;
constexpr long RTC_WRITE_TIME = -101;
constexpr long RTC_GET_PROPERTIES = -102;

[[nodiscard]] int rtc_open();
[[nodiscard]] int rtc_close();
[[nodiscard]] int get_time(int32_t* hours, int32_t* minutes, int32_t* seconds);
[[nodiscard]] int set_time(int32_t hours, int32_t minutes);
[[nodiscard]] int get_date(int32_t* day, int32_t* month, int32_t* year);
[[nodiscard]] int set_date(int32_t day, int32_t month, int32_t year);
void rtc_print_status(int status);
void rtc_print_day(int day);
[[nodiscard]] int rtc_print_properties();
[[nodiscard]] int rtc_print_time();
