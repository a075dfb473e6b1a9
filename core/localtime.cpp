// localtime.cpp: timestamps, date and time texts, time zone conversion.
#include "core/localtime.h"

#include "core/rtc.h"
#include "core/timeparse.h"
#include "core/userparams.h"

#include <cstdio>
#include <cstring>

// The one editing state, shared by the functions below. timedate_prepare_editor fills it from the
// clock and shifts it to local time, time_editor_step changes one field of it, and
// LocalTimeToRtcAndSave writes it back shifted the other way. Until that save the clock is
// untouched.
TimeEditor time_editor{0, 0, 1, 1, 2009, 0, 0, " ", "GMT", 0, 0};

namespace {

int time_debug = 0;

struct FormatTexts {
    const char* date_time;
    const char* date;
    bool twelve_hour;
};
// Indexed by the format number. Entries 3 to 5 repeat the date orders of 0 to 2 with a twelve-hour
// clock, and date_order relies on that pattern through f % 3.
constexpr FormatTexts formats[] = {
    {"%d/%m/%y %H:%M", "%d/%m/%y", false},   {"%m/%d/%y %H:%M", "%m/%d/%y", false},
    {"%y/%m/%d %H:%M", "%y/%m/%d", false},   {"%d/%m/%y %I:%M %p", "%d/%m/%y", true},
    {"%m/%d/%y %I:%M %p", "%m/%d/%y", true}, {"%y/%m/%d %I:%M %p", "%y/%m/%d", true},
};

const FormatTexts& format_of(int32_t f) { return formats[f >= 0 && f <= 5 ? f : 0]; }

// Date order of a format: 0 day/month/year, 1 month/day/year, 2 year/month/day.
int date_order(int32_t f) { return f >= 0 && f <= 5 ? f % 3 : 0; }

// Uses the process's time zone through localtime_r, not the editor's zone. The result is always 0,
// even when the text is cut to size.
int strftime_local(time_t seconds, const char* fmt, char* buffer, size_t size)
{
    tm parts{};
    localtime_r(&seconds, &parts);
    char area[50];
    // strftime returns 0 when the text does not fit and then leaves the array's contents
    // unspecified, so it is emptied before the copy.
    if (strftime(area, sizeof area, fmt, &parts) == 0)
        area[0] = '\0';
    snprintf(buffer, size, "%s", area);
    return 0;
}

void debug_line(const char* what, int hour, int minute, int day, int month, int year, int zone)
{
    if (time_debug >= 2)
        printf("%s %d:%d %d/%d/%d timezone %d\n", what, hour, minute, day, month, year, zone);
}

// Moves a date one day forward or back.
void next_day(int* day, int* month, int* year)
{
    // The carry runs from day to month to year: 31/12/2023 becomes 1/1/2024.
    if (++*day > DaysInMonth(*year, *month)) {
        *day = 1;
        if (++*month > 12) {
            *month = 1;
            ++*year;
        }
    }
}

// The new day is looked up after month and year have moved, since its value is the length of the
// month arrived at: 1/3/2024 becomes 29/2/2024.
void previous_day(int* day, int* month, int* year)
{
    if (--*day < 1) {
        if (--*month < 1) {
            *month = 12;
            --*year;
        }
        *day = DaysInMonth(*year, *month);
    }
}

// The date field of cursor field 2..4 in the order of the format: 0 day,
// 1 month, 2 year.
int date_part_of_field(int field, int32_t format)
{
    // Rows are date orders, columns the fields 2 to 4. In format 4 (order 1) field 2 is the month.
    // Another field number would index outside the table, so callers must check it first.
    static const int parts[3][3] = {{0, 1, 2}, {1, 0, 2}, {2, 1, 0}};
    return parts[date_order(format)][field - 2];
}

// Needed after each change of month or year: 31 March stepped to April becomes the 30th, and
// 29/2/2024 stepped to 2025 becomes the 28th.
void lower_day_to_month()
{
    TimeEditor& e = time_editor;
    int days = DaysInMonth(e.year, e.month);
    if (e.day > days)
        e.day = static_cast<int8_t>(days);
}

}  // namespace

// Fields wrap on their own without carrying into the next one, so stepping the minute from 59 to 0
// leaves the hour alone. The result is true only when the cursor is on the format field.
bool time_editor_step(int delta)
{
    TimeEditor& e = time_editor;
    if (time_debug >= 1)
        printf("%s() entering\n", delta > 0 ? "IncrementTimeDate" : "DecrementTimeDate");
    bool format_changed = false;
    switch (e.cursor_field) {
    case 0:
        // The added 24 keeps the operand of % from going negative: hour 0 with delta -1 gives 23,
        // not -1.
        e.hour = (e.hour + delta + 24) % 24;
        TimeDate_UpdateHourFormat();
        break;
    case 1: e.minute = static_cast<int8_t>((e.minute + delta + 60) % 60); break;
    case 2:
    case 3:
    case 4:
        switch (date_part_of_field(e.cursor_field, e.format)) {
        case 0: {
            int days = DaysInMonth(e.year, e.month);
            int d = e.day + delta;
            e.day = static_cast<int8_t>(d > days ? 1 : d < 1 ? days : d);
            break;
        }
        case 1: {
            int m = e.month + delta;
            e.month = static_cast<int8_t>(m > 12 ? 1 : m < 1 ? 12 : m);
            lower_day_to_month();
            break;
        }
        default: {
            int y = e.year + delta;
            e.year = static_cast<uint16_t>(y > 2080 ? 2008 : y < 2008 ? 2080 : y);
            lower_day_to_month();
            break;
        }
        }
        break;
    case 5:
        if (delta > 0)
            e.format = e.format >= 5 ? 0 : e.format + 1;
        else if (e.format > 0)
            e.format = e.format - 1;
        // The new format takes effect for the whole program at once, without waiting for
        // LocalTimeToRtcAndSave.
        TimeFormat = e.format;
        format_changed = true;
        break;
    case 6: {
        // A step past either limit is ignored. The edited hour does not move with the zone; the
        // new offset counts at the save, so 10:00 is stored as 09:00 with zone 1 and as 08:00 with
        // zone 2.
        int z = e.zone + delta;
        if (z >= TIME_ZONE_MIN && z <= TIME_ZONE_MAX)
            e.zone = static_cast<int8_t>(z);
        CreateTimeZoneStr();
        break;
    }
    default: break;
    }
    if (time_debug >= 1)
        printf("%s() exiting, sel %d\n", delta > 0 ? "IncrementTimeDate" : "DecrementTimeDate", e.format);
    return format_changed;
}

// Century years are leap only when divisible by 400: 2000 is, 2100 is not.
bool IsLeapYear(int year) { return year % 4 == 0 && (year % 400 == 0 || year % 100 != 0); }

int DaysInMonth(int year, int month)
{
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Keeps a bad month from indexing outside the table.
    if (month < 1 || month > 12)
        return 31;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

int GetTimeStampString(char* buffer, size_t size)
{
    if (time_debug >= 1)
        printf("IN: %s(%s, %d)\n", __func__, "buffer", static_cast<int>(size));
    int32_t h = 0, m = 0, s = 0, d = 1, mo = 1, y = 2008;
    // Time and date fall back separately, each as a whole, so a clock that cannot be read still
    // yields a well-formed stamp such as "2008-01-01 00:00:00".
    if (get_time(&h, &m, &s) != 0)
        h = m = s = 0;
    if (get_date(&d, &mo, &y) != 0) {
        d = mo = 1;
        y = 2008;
    }
    return format_timestamp(buffer, size, y, mo, d, h, m, s);
}

namespace {

// v as "%0*d" writes it with the width (the sign counted in it) at at.
char* put_padded(char* at, int32_t v, int width)
{
    char digits[12];
    int n = 0;
    // Negating in unsigned arithmetic keeps the lowest int32_t, whose magnitude of 2147483648 has
    // no signed counterpart, from overflowing.
    uint32_t magnitude = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
    do {
        // Digits come out lowest first, so the last loop copies them backwards.
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (v < 0) {
        *at++ = '-';
        --width;
    }
    for (int pad = width - n; pad > 0; --pad)
        *at++ = '0';
    while (n > 0)
        *at++ = digits[--n];
    return at;
}

}  // namespace

int format_timestamp(char* buffer, size_t size, int32_t y, int32_t mo, int32_t d, int32_t h, int32_t m, int32_t s)
{
    // As snprintf(buffer, size, "%d-%02d-%02d %02d:%02d:%02d", ...), the
    // key of every stored row, at a fraction of its cost.
    char text[6 * 12];
    // The text cannot overflow: six numbers of at most 11 characters and five marks take 71 of its
    // 72 bytes.
    char* at = put_padded(text, y, 1);
    const int32_t rest[5] = {mo, d, h, m, s};
    const char marks[5] = {'-', '-', ' ', ':', ':'};
    for (int i = 0; i < 5; ++i) {
        *at++ = marks[i];
        at = put_padded(at, rest[i], 2);
    }
    const auto length = static_cast<size_t>(at - text);
    // A size of 0 writes nothing. Otherwise the text is cut and terminated, yet the full length is
    // returned: with size 10, "2024-03-15 08:00:00" is kept as "2024-03-1" and the result is 19,
    // so a result of size or more means it was cut.
    if (size > 0) {
        const size_t kept = length < size - 1 ? length : size - 1;
        memcpy(buffer, text, kept);
        buffer[kept] = '\0';
    }
    return static_cast<int>(length);
}

int GetTimeString(char* buffer, size_t size)
{
    int32_t h, m, s;
    if (get_time(&h, &m, &s) != 0)
        return snprintf(buffer, size, "%02d:%02d PM", 0, 0);
    if (h > 23)
        h = 23;
    if (m > 59)
        m = 59;
    if (!format_of(TimeFormat).twelve_hour)
        return snprintf(buffer, size, "%02d:%02d", h, m);
    // Hours 0 and 12 both show as 12, told apart by AM and PM; 13 shows as 01 PM.
    int shown = h == 0 ? 12 : h > 12 ? h - 12 : h;
    return snprintf(buffer, size, h < 12 ? "%02d:%02d AM" : "%02d:%02d PM", shown, m);
}

int GetDateString(char* buffer, size_t size)
{
    int32_t d, mo, y;
    if (get_date(&d, &mo, &y) != 0)
        return snprintf(buffer, size, "%02d/%02d/%02d", 9, 1, 1);
    int yy = y % 100;
    switch (date_order(TimeFormat)) {
    case 1: return snprintf(buffer, size, "%02d/%02d/%02d", mo, d, yy);
    case 2: return snprintf(buffer, size, "%02d/%02d/%02d", yy, mo, d);
    default: return snprintf(buffer, size, "%02d/%02d/%02d", d, mo, yy);
    }
}

// An unreadable clock is not reported as such: GetTimeStampString substitutes its fallback values
// and those are converted.
int GetTimeStamp(time_t* seconds)
{
    char text[40];
    (void)GetTimeStampString(text, sizeof text);  // a clipped text fails its conversion below
    return timeparse_read(seconds, text);
}

int GetTimeStampStringFormatted(char* buffer, size_t size)
{
    char date[16], clock[16];
    (void)GetDateString(date, sizeof date);  // the buffers hold either text whole
    (void)GetTimeString(clock, sizeof clock);
    int rc = snprintf(buffer, size, "%s %s", date, clock);
    printf("%s(): timestring %s entering\n", __func__, buffer);
    return rc;
}

int TimeDate_convertTimestampToFormattedStringNoSec(time_t seconds, char* buffer, size_t size)
{
    return strftime_local(seconds, format_of(TimeFormat).date_time, buffer, size);
}

int Date_convertTimestampToFormattedStringNoSec(time_t seconds, char* buffer, size_t size)
{
    return strftime_local(seconds, format_of(TimeFormat).date, buffer, size);
}

int Date_convertTimestampToDatestring(time_t seconds, int* day, int* month, int* year)
{
    tm parts{};
    localtime_r(&seconds, &parts);
    *day = parts.tm_mday;
    *month = parts.tm_mon + 1;
    *year = parts.tm_year + 1900;
    return 0;
}

// Minute and second packed as decimal digits, without the hour: 12:34:56 gives 3456. Differences
// are not seconds, as 1059 is followed by 1100, and 0 means either a full hour or an unreadable
// clock.
int GetTimeInt()
{
    int32_t h, m, s;
    if (get_time(&h, &m, &s) != 0)
        return 0;
    printf("%s: %02d:%02d\n", __func__, m, s);
    return m * 100 + s;
}

void CreateTimeZoneStr()
{
    TimeEditor& e = time_editor;
    if (e.zone >= 1)  // positive: as a byte, so that its text is known to fit
        snprintf(e.zone_text, sizeof e.zone_text, "GMT+%d", static_cast<uint8_t>(e.zone));
    else if (e.zone < 0)
        snprintf(e.zone_text, sizeof e.zone_text, "GMT%d", e.zone);
    else
        snprintf(e.zone_text, sizeof e.zone_text, "GMT");
}

// e.hour always stays on the 24-hour scale; shown_hour and am_pm are derived from it, so this must
// run after every change of the hour.
void TimeDate_UpdateHourFormat()
{
    TimeEditor& e = time_editor;
    if (!format_of(e.format).twelve_hour) {
        e.shown_hour = static_cast<int8_t>(e.hour);
        snprintf(e.am_pm, sizeof e.am_pm, " ");
        return;
    }
    e.shown_hour = static_cast<int8_t>(e.hour == 0 ? 12 : e.hour > 12 ? e.hour - 12 : e.hour);
    snprintf(e.am_pm, sizeof e.am_pm, e.hour < 12 ? "AM" : "PM");
}

void timedate_prepare_editor()
{
    TimeEditor& e = time_editor;
    // Set first because TimeDate_UpdateHourFormat below reads it.
    e.format = TimeFormat;
    int32_t h, m, s, d, mo, y;
    if (get_time(&h, &m, &s) == 0) {
        e.hour = h;
        e.minute = static_cast<int8_t>(m);
    } else {
        e.hour = 0;
        e.minute = 0;
    }
    TimeDate_UpdateHourFormat();
    if (get_date(&d, &mo, &y) == 0) {
        e.day = static_cast<int8_t>(d);
        e.month = static_cast<int8_t>(mo);
        e.year = static_cast<uint16_t>(y);
    } else {
        e.day = 1;
        e.month = 1;
        e.year = 2009;
    }
    // Hour and date must both be loaded by now, as the shift may carry into the date. The zone is
    // not loaded here: whatever e.zone holds is applied, so it has to be set before this function
    // is called.
    RtcToLocalTime();
    CreateTimeZoneStr();
    e.cursor_field = 0;
}

// Changes the editor in place, so a second call would shift it again. With zone 2, 23:30 on
// 31/12/2023 becomes hour 25, then 01:30 on 1/1/2024. A single correction by 24 suffices while the
// zone stays within 23 hours either way.
void RtcToLocalTime()
{
    TimeEditor& e = time_editor;
    int hour = e.hour, day = e.day, month = e.month, year = e.year;
    debug_line("RTCtoLOCAL start data", hour, e.minute, day, month, year, e.zone);
    if (e.zone != 0) {
        hour += e.zone;
        if (hour > 23) {
            hour -= 24;
            next_day(&day, &month, &year);
        } else if (hour < 0) {
            hour += 24;
            previous_day(&day, &month, &year);
        }
        debug_line("RTCtoLOCAL", hour, e.minute, day, month, year, e.zone);
    }
    e.hour = hour;
    e.day = static_cast<int8_t>(day);
    e.month = static_cast<int8_t>(month);
    e.year = static_cast<uint16_t>(year);
    TimeDate_UpdateHourFormat();
}

int LocalTimeToRtcAndSave()
{
    const TimeEditor& e = time_editor;
    if (time_debug >= 1)
        printf("%s() entering\n", __func__);
    // The reverse shift works on copies, so the editor keeps showing local time after the save.
    // With zone 2, 01:30 on 1/1/2024 gives hour -1 and is stored as 23:30 on 31/12/2023.
    int hour = e.hour, day = e.day, month = e.month, year = e.year;
    debug_line("LOCALtoRTC start data", hour, e.minute, day, month, year, e.zone);
    if (e.zone != 0) {
        hour -= e.zone;
        if (hour < 0) {
            hour += 24;
            previous_day(&day, &month, &year);
        } else if (hour > 23) {
            hour -= 24;
            next_day(&day, &month, &year);
        }
        debug_line("LOCALtoRTC", hour, e.minute, day, month, year, e.zone);
    }
    (void)set_time(hour, e.minute);
    return set_date(day, month, year);
}

// These values repeat the initialiser of time_editor and must change together with it.
void LocalTime_Reset() { time_editor = TimeEditor{0, 0, 1, 1, 2009, 0, 0, " ", "GMT", 0, 0}; }
