// Timestamp text both ways, in a pinned local time zone.
#include "db/timestamp.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

class TimestampTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("TZ", "Europe/Amsterdam", 1);
        tzset();
    }
};

time_t local(int y, int mo, int d, int h, int mi, int s)
{
    struct tm tm {};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    return mktime(&tm);
}

TEST_F(TimestampTest, FormatsLocalTimeWithLeadingZeros)
{
    char text[TIMESTAMP_TEXT_SIZE];
    ASSERT_EQ(convertTimestampToString(local(2019, 3, 4, 10, 11, 12), text), 0);
    EXPECT_STREQ(text, "2019-03-04 10:11:12");
    // 1 March 2019 09:00:00 UTC is 10:00 in Amsterdam (winter time).
    ASSERT_EQ(convertTimestampToString(1551430800, text), 0);
    EXPECT_STREQ(text, "2019-03-01 10:00:00");
}

TEST_F(TimestampTest, RoundTripsAcrossTheYearAndBothDaylightSavingChanges)
{
    const time_t cases[] = {
        local(2008, 1, 1, 0, 0, 0),      local(2019, 3, 31, 1, 59, 59),  // just before summer time
        local(2019, 3, 31, 3, 0, 0),  // just after
        local(2019, 7, 15, 12, 30, 0),   local(2019, 10, 27, 1, 59, 59),  // before the repeated hour
        local(2019, 10, 27, 3, 0, 0),  // after it
        local(2037, 12, 31, 23, 59, 59),
    };
    for (time_t t : cases) {
        char text[TIMESTAMP_TEXT_SIZE];
        ASSERT_EQ(convertTimestampToString(t, text), 0);
        time_t back = 0;
        ASSERT_EQ(convertStringToTimestamp(&back, text), 0) << text;
        EXPECT_EQ(back, t) << text;
    }
}

TEST_F(TimestampTest, ParsesShortFieldsAndIgnoresTrailingText)
{
    time_t t = 0;
    ASSERT_EQ(convertStringToTimestamp(&t, "2008-01-01 0:0:2"), 0);
    EXPECT_EQ(t, local(2008, 1, 1, 0, 0, 2));
    ASSERT_EQ(convertStringToTimestamp(&t, "2019-03-04 10:11:12.345 extra"), 0);
    EXPECT_EQ(t, local(2019, 3, 4, 10, 11, 12));
    ASSERT_EQ(convertStringToTimestamp(&t, "2019-03-04    10:11:12"), 0);
    EXPECT_EQ(t, local(2019, 3, 4, 10, 11, 12));
}

TEST_F(TimestampTest, RefusesTextsThatDoNotParseAndKeepsThePlace)
{
    const char* bad[] = {"2019-03-04", "", "2O19-03-04 10:11:12", "2019/03/04 10:11:12", "2019-03-04 10:11"};
    for (const char* text : bad) {
        time_t t = 12345;
        testing::internal::CaptureStdout();
        EXPECT_EQ(convertStringToTimestamp(&t, text), -1) << text;
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(t, 12345);
        EXPECT_EQ(out, std::string("convertStringToTimestamp: could not parse date string ") + text + "\n");
    }
}

// The fields of a text read with mktime, tm_isdst -1.
time_t c_library(const char* text)
{
    struct tm tm {};
    EXPECT_NE(strptime(text, "%Y-%m-%d %H:%M:%S", &tm), nullptr) << text;
    tm.tm_isdst = -1;
    return mktime(&tm);
}

// Zones given by TZ: by zone file and by rule, east and west, both
// hemispheres, a half-hour offset and a half-hour change of daylight
// saving time; unset (the system's zone).
const char* const zones[] = {
    "Europe/Amsterdam",
    "America/New_York",
    "Australia/Sydney",
    "Australia/Lord_Howe",
    "Asia/Kolkata",
    "America/St_Johns",
    "CET-1CEST,M3.5.0,M10.5.0/3",
    "EST5EDT,M3.2.0,M11.1.0",
    "UTC",
    nullptr,
};

class TimestampZoneTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        if (GetParam())
            setenv("TZ", GetParam(), 1);
        else
            unsetenv("TZ");
        tzset();
        timestamp_reset();
    }
    void TearDown() override
    {
        setenv("TZ", "Europe/Amsterdam", 1);
        tzset();
    }
};

// Every quarter of an hour of two years, which in each of these zones with
// daylight saving time runs through both of its changes twice: the hour
// that repeats and the one that is skipped read as the C library reads
// them, text by text, from the same history of texts.
TEST_P(TimestampZoneTest, ReadsEveryQuarterHourOfTwoYearsAsTheCLibraryDoes)
{
    int differ = 0;
    for (int day = 0; day < 2 * 366; ++day)
        for (int quarter = 0; quarter < 96; ++quarter) {
            struct tm f {};
            f.tm_year = 2025 - 1900;
            f.tm_mday = 1 + day;
            f.tm_hour = quarter / 4;
            f.tm_min = quarter % 4 * 15;
            f.tm_sec = quarter % 7;
            time_t day_start = timegm(&f);
            struct tm d {};
            gmtime_r(&day_start, &d);
            char text[40];
            snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", d.tm_year + 1900, d.tm_mon + 1, d.tm_mday,
                     d.tm_hour, d.tm_min, d.tm_sec);
            const time_t expected = c_library(text);
            time_t t = 0;
            ASSERT_EQ(convertStringToTimestamp(&t, text), 0) << text;
            if (t != expected && ++differ < 5)
                ADD_FAILURE() << text << ": " << t << " against " << expected;
        }
    EXPECT_EQ(differ, 0);
}

// The repeated and the skipped hour of 2026 each read after a text of
// summer time and after one of winter time (the repeated hour's two
// occurrences), the last second of a day and a 60th second.
TEST_P(TimestampZoneTest, ReadsTheChangesOfDaylightSavingTimeAfterSummerAndWinterAsTheCLibraryDoes)
{
    const char* const before[] = {"2026-07-01 12:00:00", "2026-01-15 12:00:00", "2026-12-31 23:59:59"};
    const char* const texts[] = {
        "2026-03-29 02:30:00", "2026-10-25 02:30:00", "2026-03-08 02:30:00", "2026-11-01 01:30:00",
        "2026-04-05 02:30:00", "2026-10-04 02:15:00", "2026-04-05 01:45:00", "2026-10-04 02:00:00",
        "2026-03-08 02:00:00", "2026-11-01 01:00:00", "2026-12-31 23:59:60", "2026-02-31 10:00:00",
        "1970-01-01 00:59:59", "1969-12-31 23:59:59",
    };
    for (const char* first : before)
        for (const char* text : texts) {
            SCOPED_TRACE(std::string(first) + " then " + text);
            const time_t first_expected = c_library(first);
            time_t t = 0;
            ASSERT_EQ(convertStringToTimestamp(&t, first), 0);
            EXPECT_EQ(t, first_expected);
            const time_t expected = c_library(text);
            ASSERT_EQ(convertStringToTimestamp(&t, text), 0);
            EXPECT_EQ(t, expected);
        }
}

INSTANTIATE_TEST_SUITE_P(Zones, TimestampZoneTest, ::testing::ValuesIn(zones),
                         [](const ::testing::TestParamInfo<const char*>& zone) {
                             std::string name = zone.param ? zone.param : "unset";
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

TEST_F(TimestampTest, TextsCompareInTheOrderOfTheirTimes)
{
    char a[TIMESTAMP_TEXT_SIZE], b[TIMESTAMP_TEXT_SIZE];
    ASSERT_EQ(convertTimestampToString(local(2019, 9, 30, 23, 0, 0), a), 0);
    ASSERT_EQ(convertTimestampToString(local(2019, 10, 1, 1, 0, 0), b), 0);
    EXPECT_LT(std::string(a), std::string(b));
}

}  // namespace
