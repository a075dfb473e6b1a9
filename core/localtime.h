// localtime.h: timestamps from the real-time clock, the date and time
// texts of the operator's format, and the time zone conversion of the date
// and time editor.
//
// The clock keeps the reference time (zone "GMT").  The editor shows it
// shifted by a zone of whole hours east of the clock, lets the operator
// change it and writes it back shifted into the clock's zone.  The zone is
// not stored: it is 0 at every start and keeps its last edited value until
// the process ends.  It is held within -12..+14, so that both conversions,
// which carry over at most one day, always give hours 0..23.
//
// TimeFormat (the user setting) selects one of six formats; any other value
// counts as 0:
//   0 day/month/year 24 h   1 month/day/year 24 h   2 year/month/day 24 h
//   3..5 the same orders with a 12-hour clock.
//
// Clock read failures give fixed substitutes: timestamps "2008-01-01" and
// "00:00:00", the time text 00:00 PM, the date text 09/01/01 and, in the
// editor, 00:00 on 1 January 2009.
//
// Text functions return what snprintf returns.  The editor's screens
// (their structures, cursor fields and presentation) belong to the display
// engine; the editor fields live in time_editor, whose cursor_field stands
// for the active cursor field of the screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

struct TimeEditor {
    int32_t hour;  // 0..23, always 24-hour
    int8_t minute, day, month;
    uint16_t year;
    int8_t zone;  // whole hours east of the clock, -12..+14
    int8_t shown_hour;  // by the format: 0..23, or 1..12 with am_pm
    char am_pm[3];  // " " in the 24-hour formats, "AM" or "PM"
    char zone_text[8];  // "GMT", "GMT+2", "GMT-5"
    int32_t format;  // the format being edited
    int32_t cursor_field;  // 0 hour, 1 minute, 2..4 date parts in format order, 5 format, 6 zone
};
extern TimeEditor time_editor;

constexpr int8_t TIME_ZONE_MIN = -12;
constexpr int8_t TIME_ZONE_MAX = 14;

[[nodiscard]] bool IsLeapYear(int year);
// Days of month 1..12 of the Gregorian calendar; 31 for a month out of range.
[[nodiscard]] int DaysInMonth(int year, int month);

[[nodiscard]] int GetTimeStampString(char* buffer, size_t size);  // "YYYY-MM-DD HH:MM:SS"
// The same text of the given fields, as snprintf(buffer, size,
// "%d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, m, s) writes it (its length).
[[nodiscard]] int format_timestamp(char* buffer, size_t size, int32_t y, int32_t mo, int32_t d, int32_t h, int32_t m,
                                   int32_t s);
// The clock's time stamp in seconds; the result of its conversion, 0 or -1.
[[nodiscard]] int GetTimeStamp(time_t* seconds);
[[nodiscard]] int GetTimeString(char* buffer, size_t size);
[[nodiscard]] int GetDateString(char* buffer, size_t size);
[[nodiscard]] int GetTimeStampStringFormatted(char* buffer, size_t size);
[[nodiscard]] int TimeDate_convertTimestampToFormattedStringNoSec(time_t seconds, char* buffer, size_t size);
[[nodiscard]] int Date_convertTimestampToFormattedStringNoSec(time_t seconds, char* buffer, size_t size);
[[nodiscard]] int Date_convertTimestampToDatestring(time_t seconds, int* day, int* month, int* year);
int GetTimeInt();

// The editor.
void timedate_prepare_editor();  // fields from the clock, in local time
void RtcToLocalTime();
[[nodiscard]] int LocalTimeToRtcAndSave();
void CreateTimeZoneStr();
void TimeDate_UpdateHourFormat();
// Steps the field of time_editor.cursor_field by delta (+1 or -1); true
// when the step changed the format (TimeFormat follows it), so that the
// editor's screen lays itself out again.
bool time_editor_step(int delta);

// The time editor's fields as at power-on.
void LocalTime_Reset();
