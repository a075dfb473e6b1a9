// Timestamps, the six date and time formats and the time zone conversion
// of the date and time editor, on the simulated clock.
#include "core/localtime.h"

#include "core/rtc.h"
#include "core/userparams.h"
#include "display/structure.h"
#include "gui/timedate.h"
#include "support/board_fixture.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Sets the simulated clock to known instants and checks the texts, calendar arithmetic and editor
// fields that come out. Instants are built with timegm and read back with gmtime_r, so these two
// helpers do not depend on the TZ setting that some tests change. TimeFormat and time_editor are
// globals shared by the formatting functions and the editor; the fixture resets the format and the
// zone around each of its tests. In the editor tests, timedate_prepare_editor loads the clock into
// the fields before keys or direct assignments change them, and LocalTimeToRtcAndSave writes them
// back.
time_t utc(int y, int mo, int d, int h, int mi, int s = 0)
{
    tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    return timegm(&t);
}

// The text stops at the minute, so comparisons made with it ignore seconds.
std::string fields(time_t t)
{
    tm p{};
    gmtime_r(&t, &p);
    char buf[32];
    strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &p);
    return buf;
}

// Opens the clock before each test and puts format and zone back to 0 on both sides, because both
// are process-wide and would otherwise carry over into the next test.
class LocalTimeTest : public BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        ASSERT_EQ(rtc_open(), 0);
        TimeFormat = 0;
        time_editor.zone = 0;
    }
    void TearDown() override
    {
        TimeFormat = 0;
        time_editor.zone = 0;
        BoardTest::TearDown();
    }
    // Uses the 24-hour field hour, not shown_hour, so the text is the same in the 12-hour formats.
    std::string editor()
    {
        char buf[32];
        snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d", time_editor.year, time_editor.month, time_editor.day,
                 time_editor.hour, time_editor.minute);
        return buf;
    }
};

TEST_F(LocalTimeTest, TimestampTextAndItsSubstitutes)
{
    sim_rtc_set(utc(2024, 3, 5, 7, 8, 9));
    char buf[40];
    EXPECT_EQ(GetTimeStampString(buf, sizeof buf), 19);
    EXPECT_STREQ(buf, "2024-03-05 07:08:09");

    // Eleven bytes hold ten characters and the terminator, so the text is cut exactly after the
    // date.
    char small[11];
    (void)GetTimeStampString(small, sizeof small);  // bounded
    EXPECT_STREQ(small, "2024-03-05");

    (void)rtc_close();
    (void)GetTimeStampString(buf, sizeof buf);
    // With the clock closed, buf still holds the earlier text, so each call has to overwrite it
    // with its own fixed substitute. The substitute time carries PM even though format 0 is a
    // 24-hour format.
    EXPECT_STREQ(buf, "2008-01-01 00:00:00");
    (void)GetTimeString(buf, sizeof buf);
    EXPECT_STREQ(buf, "00:00 PM");
    (void)GetDateString(buf, sizeof buf);
    EXPECT_STREQ(buf, "09/01/01");
}

TEST_F(LocalTimeTest, TimeStampInSecondsIsTheClockInLocalTime)
{
    // TZ belongs to the whole process, and tzset makes the C library take up the new value; the
    // same pair at the end drops it again.
    setenv("TZ", "Europe/Amsterdam", 1);
    tzset();
    sim_rtc_set(utc(2024, 7, 1, 12, 0, 30));
    time_t t = 0;
    ASSERT_EQ(GetTimeStamp(&t), 0);
    // The clock's fields are read as local time: 12:00:30 in summer is 10:00:30 UTC.
    EXPECT_EQ(t, utc(2024, 7, 1, 10, 0, 30));
    unsetenv("TZ");
    tzset();
}

TEST_F(LocalTimeTest, SixFormats)
{
    // Formats 0 to 2 order the date as day, month, year; month, day, year; and year, month, day.
    // Formats 3 to 5 repeat those orders with a 12-hour clock. The row with 9 shows that an
    // unknown format falls back to format 0.
    struct Case {
        int format;
        const char* date_time;
        const char* date;
        const char* clock;  // the clock at 13:05
        const char* day;
    } cases[] = {
        {0, "29/02/24 13:05", "29/02/24", "13:05", "29/02/24"},
        {1, "02/29/24 13:05", "02/29/24", "13:05", "02/29/24"},
        {2, "24/02/29 13:05", "24/02/29", "13:05", "24/02/29"},
        {3, "29/02/24 01:05 PM", "29/02/24", "01:05 PM", "29/02/24"},
        {4, "02/29/24 01:05 PM", "02/29/24", "01:05 PM", "02/29/24"},
        {5, "24/02/29 01:05 PM", "24/02/29", "01:05 PM", "24/02/29"},
        {9, "29/02/24 13:05", "29/02/24", "13:05", "29/02/24"},
    };
    time_t t = utc(2024, 2, 29, 13, 5, 42);
    // Two of the functions format the timestamp they are given and two read the clock, so both
    // sources are set to the same instant. Its 42 seconds must appear in none of the texts.
    sim_rtc_set(t);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        TimeFormat = c.format;
        char buf[64];
        (void)TimeDate_convertTimestampToFormattedStringNoSec(t, buf, sizeof buf);
        EXPECT_STREQ(buf, c.date_time);
        (void)Date_convertTimestampToFormattedStringNoSec(t, buf, sizeof buf);
        EXPECT_STREQ(buf, c.date);
        (void)GetTimeString(buf, sizeof buf);
        EXPECT_STREQ(buf, c.clock);
        (void)GetDateString(buf, sizeof buf);
        EXPECT_STREQ(buf, c.day);
    }
}

TEST_F(LocalTimeTest, TwelveHourClockAroundMidnightAndNoon)
{
    // Hours 0 and 12 are both shown as 12 and differ only in AM or PM; from 13 on, 12 is
    // subtracted, so 23 becomes 11.
    struct Case {
        int hour;
        const char* text;
        int shown;
        const char* am_pm;
    } cases[] = {{0, "12:30 AM", 12, "AM"},
                 {11, "11:30 AM", 11, "AM"},
                 {12, "12:30 PM", 12, "PM"},
                 {13, "01:30 PM", 1, "PM"},
                 {23, "11:30 PM", 11, "PM"}};
    TimeFormat = 3;
    for (const Case& c : cases) {
        sim_rtc_set(utc(2024, 1, 1, c.hour, 30));
        char buf[16];
        (void)GetTimeString(buf, sizeof buf);
        EXPECT_STREQ(buf, c.text);
        // The editor works out its own shown hour and AM or PM text, so it is checked beside the
        // formatted string.
        timedate_prepare_editor();
        EXPECT_EQ(time_editor.shown_hour, c.shown);
        EXPECT_STREQ(time_editor.am_pm, c.am_pm);
    }
}

TEST_F(LocalTimeTest, LocalDateFollowsTheTimeZone)
{
    // In a POSIX zone string the sign counts westwards, so CET-1 is one hour ahead of UTC. Summer
    // time runs from the last Sunday of March to the last Sunday of October.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    int d, m, y;
    (void)Date_convertTimestampToDatestring(utc(2024, 12, 31, 23, 30), &d, &m, &y);
    // One number checks all three results: 23:30 UTC is 00:30 on 1 January 2025, which gives
    // 1000000 + 10000 + 2025.
    EXPECT_EQ(d * 1000000 + m * 10000 + y, 1012025);
    char buf[64];
    (void)TimeDate_convertTimestampToFormattedStringNoSec(utc(2024, 7, 1, 22, 15), buf, sizeof buf);
    // 22:15 UTC plus the two hours of summer time passes midnight into 2 July.
    EXPECT_STREQ(buf, "02/07/24 00:15");
}

TEST_F(LocalTimeTest, ZoneTurnsTheClockIntoLocalTimeAndBack)
{
    struct Case {
        int zone;
        time_t clock;
        const char* local;
    } cases[] = {
        {2, utc(2023, 2, 28, 23, 30), "2023-03-01 01:30"}, {2, utc(2024, 2, 28, 23, 30), "2024-02-29 01:30"},
        {-1, utc(2024, 3, 1, 0, 30), "2024-02-29 23:30"},  {1, utc(2023, 12, 31, 23, 10), "2024-01-01 00:10"},
        {-3, utc(2024, 1, 1, 1, 0), "2023-12-31 22:00"},   {14, utc(2024, 6, 30, 12, 0), "2024-07-01 02:00"},
        {0, utc(2024, 6, 30, 12, 0), "2024-06-30 12:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.local);
        sim_rtc_set(c.clock);
        // The zone has to be set before the editor is prepared, since preparing adds it to the
        // clock. With zone 2, 23:30 on 28 February 2023 becomes 01:30 on 1 March.
        time_editor.zone = static_cast<int8_t>(c.zone);
        timedate_prepare_editor();
        EXPECT_EQ(editor(), c.local);
        ASSERT_EQ(LocalTimeToRtcAndSave(), 0);  // saved without changes
        // Saving subtracts the same offset, so an untouched editor must give back the clock it was
        // loaded from, also across a month, a year or a leap day.
        EXPECT_EQ(fields(sim_rtc_now()), fields(c.clock));
    }
}

TEST_F(LocalTimeTest, LocalTimeSavedIntoTheClockAcrossAMonth)
{
    struct Case {
        const char* local;  // year, month, day, hour as edited
        int y, mo, d, h;
        const char* clock;
    } cases[] = {
        {"31 Jan 20:00", 2024, 1, 31, 20, "2024-02-01 01:00"},
        {"30 Jan 20:00", 2024, 1, 30, 20, "2024-01-31 01:00"},
        {"31 Dec 22:00", 2023, 12, 31, 22, "2024-01-01 03:00"},
    };
    sim_rtc_set(utc(2024, 1, 1, 0, 0));
    // Zone -5 means that saving adds five hours: 20:00 on 31 January is stored as 01:00 on 1
    // February.
    time_editor.zone = -5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.local);
        timedate_prepare_editor();
        // Every date and time field that the save is checked on is overwritten, so what the
        // previous case left in the clock does not matter.
        time_editor.year = static_cast<uint16_t>(c.y);
        time_editor.month = static_cast<int8_t>(c.mo);
        time_editor.day = static_cast<int8_t>(c.d);
        time_editor.hour = c.h;
        time_editor.minute = 0;
        ASSERT_EQ(LocalTimeToRtcAndSave(), 0);
        EXPECT_EQ(fields(sim_rtc_now()), c.clock);
    }
}

TEST_F(LocalTimeTest, EditorKeysWrapAndKeepTheDayWithinItsMonth)
{
    // At 23:59 on the 31st a single step wraps the hour and the minute. Neither wrap carries over,
    // so the date is still 31 March when the month is changed.
    sim_rtc_set(utc(2024, 3, 31, 23, 59));
    timedate_prepare_editor();  // format 0: fields 2 day, 3 month, 4 year
    TimeEditor& e = time_editor;

    e.cursor_field = 0;
    IncrementTimeDate();
    EXPECT_EQ(e.hour, 0);
    e.cursor_field = 1;
    IncrementTimeDate();
    EXPECT_EQ(e.minute, 0);
    e.cursor_field = 3;
    DecrementTimeDate();  // 31 March, month - 1: 29 February 2024
    EXPECT_EQ(editor(), "2024-02-29 00:00");
    e.cursor_field = 4;
    IncrementTimeDate();  // 29 February in a common year becomes the 28th
    EXPECT_EQ(editor(), "2025-02-28 00:00");
    e.cursor_field = 2;
    IncrementTimeDate();
    EXPECT_EQ(e.day, 1);
    DecrementTimeDate();
    EXPECT_EQ(e.day, 28);

    // The first step lands on the day and leaves the year at its upper end, 2080. Only the step on
    // field 4 wraps it to 2008, the lower end.
    e.year = 2080;
    IncrementTimeDate();  // cursor 2 is the day; the year on field 4
    e.cursor_field = 4;
    IncrementTimeDate();
    EXPECT_EQ(e.year, 2008);
    DecrementTimeDate();
    EXPECT_EQ(e.year, 2080);
}

TEST_F(LocalTimeTest, FormatAndZoneFields)
{
    sim_rtc_set(utc(2024, 5, 6, 13, 0));
    timedate_prepare_editor();
    TimeEditor& e = time_editor;
    e.cursor_field = 5;
    DecrementTimeDate();
    // The format stops at 0 going down but wraps from 5 to 0 going up.
    EXPECT_EQ(e.format, 0);  // stays at 0
    for (int i = 0; i < 3; ++i)
        IncrementTimeDate();
    // A format step also updates the global TimeFormat and refreshes the shown hour: 13:00 turns
    // into 1 PM.
    EXPECT_EQ(TimeFormat, 3);
    EXPECT_EQ(e.shown_hour, 1);
    EXPECT_STREQ(e.am_pm, "PM");
    e.format = 5;
    IncrementTimeDate();
    EXPECT_EQ(e.format, 0);

    // The format step laid the editor screen out again; the cursor keys
    // move its active field to the zone.
    e.cursor_field = 6;
    GuiLib_ActiveCursorFieldNo = 6;
    IncrementTimeDate();
    IncrementTimeDate();
    EXPECT_STREQ(e.zone_text, "GMT+2");
    for (int i = 0; i < 7; ++i)
        DecrementTimeDate();
    EXPECT_STREQ(e.zone_text, "GMT-5");
    // The zone stops at both ends instead of wrapping, so surplus steps in either direction leave
    // it on the limit.
    for (int i = 0; i < 30; ++i)
        DecrementTimeDate();
    EXPECT_EQ(e.zone, TIME_ZONE_MIN);
    for (int i = 0; i < 40; ++i)
        IncrementTimeDate();
    EXPECT_EQ(e.zone, TIME_ZONE_MAX);

    // In format 2 the date fields run year, month, day.
    e.format = 2;
    e.cursor_field = 2;
    GuiLib_ActiveCursorFieldNo = 2;
    // Field 2 was the day in format 0; the same key now has to change the year.
    uint16_t year = e.year;
    IncrementTimeDate();
    EXPECT_EQ(e.year, year + 1);
}

TEST(CalendarTest, LeapYearsAndMonthLengths)
{
    // A century year is a leap year only if 400 divides it: 2000 is one, 1900 and 2100 are not.
    EXPECT_TRUE(IsLeapYear(2024));
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_FALSE(IsLeapYear(2023));
    EXPECT_EQ(DaysInMonth(2024, 2), 29);
    EXPECT_EQ(DaysInMonth(2100, 2), 28);
    EXPECT_EQ(DaysInMonth(2023, 4), 30);
    EXPECT_EQ(DaysInMonth(2023, 0), 31);  // a faulty month never reads outside the table
    EXPECT_EQ(DaysInMonth(2023, 13), 31);
}

}  // namespace

namespace {

// The stored rows' timestamp text, field by field as printf gives it:
// every width, sign and end the fields can bring, and every room the
// caller can give it.
TEST(TimeStampText, IsPrintfsTextOfItsFields)
{
    struct Case {
        int32_t y, mo, d, h, m, s;
    } cases[] = {
        {2026, 12, 25, 7, 5, 9},   {2008, 1, 1, 0, 0, 0},       {999, 10, 31, 23, 59, 59},
        {12345, 99, 100, 123, 7, 60}, {-1, -5, -12, -100, 0, -3}, {INT32_MIN, INT32_MIN, 0, INT32_MAX, 1, 2},
        {0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        char expected[96];
        // snprintf returns the full length without the terminator, even when the text is cut;
        // format_timestamp has to return the same n.
        const int n = snprintf(expected, sizeof expected, "%d-%02d-%02d %02d:%02d:%02d", c.y, c.mo, c.d, c.h, c.m,
                               c.s);
        // The sizes give ample room, an exact fit, one byte too few, a cut inside the text, and
        // room for the terminator alone.
        for (size_t size : {size_t{96}, static_cast<size_t>(n) + 1, static_cast<size_t>(n), size_t{5}, size_t{1}}) {
            char got[96];
            // Both buffers are filled with x and compared over their whole length, so a write past
            // the terminator or past size would show.
            memset(got, 'x', sizeof got);
            char want[96];
            memset(want, 'x', sizeof want);
            (void)snprintf(want, size, "%d-%02d-%02d %02d:%02d:%02d", c.y, c.mo, c.d, c.h, c.m, c.s);
            EXPECT_EQ(format_timestamp(got, size, c.y, c.mo, c.d, c.h, c.m, c.s), n) << expected;
            EXPECT_EQ(memcmp(got, want, sizeof got), 0) << expected << " in " << size;
        }
        char untouched = 'x';
        // With size 0 not even a terminator may be written, yet the full length is still returned.
        EXPECT_EQ(format_timestamp(&untouched, 0, c.y, c.mo, c.d, c.h, c.m, c.s), n);
        EXPECT_EQ(untouched, 'x');
    }
}

}  // namespace
