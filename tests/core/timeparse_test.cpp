// The local date-time text read back as seconds, against the C library's
// own reading: strptime for the text, mktime (daylight saving unknown) for
// the seconds, text by text from the same history of texts.
#include "core/timeparse.h"

#include "support/scoped_tz.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <random>
#include <string>

namespace {

// The C library's reading of a text: false where strptime refuses it.
bool c_library(const char* text, time_t* t)
{
    struct tm tm {};
    if (strptime(text, TIMESTAMP_TEXT_FORMAT, &tm) == nullptr)
        return false;
    tm.tm_isdst = -1;
    *t = mktime(&tm);
    return true;
}

// Texts at the edges of what strptime takes: white space before each
// number and in place of the blank (or none), fields shorter than their
// width, a digit more than a field takes, values at and past the ends of
// their fields, a sign, and text after the seconds.
TEST(TimeParse, TakesAndRefusesTheTextsStrptimeTakesAndRefuses)
{
    ScopedTz zone("UTC");
    timeparse_reset();
    const char* const texts[] = {
        "2019-03-04 10:11:12",
        "2019-03-04T10:11:12",
        "2019-03-0410:11:12",
        "2019-03-04\t\n10:11:12",
        " 2019-03-04 10:11:12",
        "2019- 3- 4  1: 2: 3",
        "2019-3-4 1:2:3",
        "2019-03-04 10:11:12x",
        "20190-03-04 10:11:12",
        "0-01-01 00:00:00",
        "9999-12-31 23:59:59",
        "999-1-1 0:0:0",
        "2019-13-04 10:11:12",
        "2019-00-04 10:11:12",
        "2019-03-32 10:11:12",
        "2019-03-00 10:11:12",
        "2019-03-04 24:00:00",
        "2019-03-04 23:60:00",
        "2019-03-04 23:59:60",
        "2019-03-04 23:59:61",
        "2019-03-04 23:59:62",
        "2019-03-04 23:59:6",
        "2019-03-04 23:59:",
        "2019-03-04 23:59",
        "+2019-03-04 10:11:12",
        "-2019-03-04 10:11:12",
        "2019-+3-04 10:11:12",
        "2019-03-04 010:11:12",
        "2019-003-04 10:11:12",
        "2019-02-30 10:11:12",
        "2019-03-04 10:11:1 2",
        "",
        "2019-03-04 10:11:12\x80",
        ("\x80"
         "2019-03-04 10:11:12"),
        "2019-03-04\v10:11:12",
        "2019-03-04 10 :11:12",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(std::string("\"") + text + "\"");
        time_t expected = 0;
        const bool takes = c_library(text, &expected);
        time_t t = 4711;
        testing::internal::CaptureStdout();
        const int rc = timeparse_read(&t, text);
        const std::string out = testing::internal::GetCapturedStdout();
        if (takes) {
            EXPECT_EQ(rc, 0);
            EXPECT_EQ(t, expected);
            EXPECT_EQ(out, "");
        } else {
            EXPECT_EQ(rc, -1);
            EXPECT_EQ(t, 4711);
            EXPECT_EQ(out, std::string("convertStringToTimestamp: could not parse date string ") + text + "\n");
        }
    }
}

class TimeParseZone : public ::testing::TestWithParam<const char*> {};

// Texts of random minutes of ten years read in random order, half of them
// in the hours around the changes of daylight saving time (skipped and
// repeated), each after a text of the other season now and then: what the
// reading keeps of the zone between texts never changes an answer.
TEST_P(TimeParseZone, ReadsTextsInRandomOrderAsTheCLibraryDoes)
{
    ScopedTz zone(GetParam());
    timeparse_reset();
    std::mt19937 random(46);
    // Around the last Sunday of March and October and the first and second
    // Sundays of the other hemisphere's and America's changes: every day
    // from the 1st to the 31st of those months, hours 0 to 3.
    const int change_months[] = {3, 4, 9, 10, 11};
    int differ = 0;
    for (int i = 0; i < 20000; ++i) {
        int year = 2020 + static_cast<int>(random() % 10), month = 0, day = 0, hour = 0;
        if (i % 2 == 0) {
            month = change_months[random() % 5];
            day = 1 + static_cast<int>(random() % 31);
            hour = static_cast<int>(random() % 4);
        } else {
            month = 1 + static_cast<int>(random() % 12);
            day = 1 + static_cast<int>(random() % 28);
            hour = static_cast<int>(random() % 24);
        }
        char text[40];
        snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour,
                 static_cast<int>(random() % 60), static_cast<int>(random() % 60));
        time_t expected = 0;
        ASSERT_TRUE(c_library(text, &expected)) << text;
        time_t t = 0;
        ASSERT_EQ(timeparse_read(&t, text), 0) << text;
        if (t != expected && ++differ < 5)
            ADD_FAILURE() << text << ": " << t << " against " << expected;
    }
    EXPECT_EQ(differ, 0);
}

// The same texts read again and again, as a list reads the same
// calibration date on every row between the rows' own times: the hours
// around the changes of daylight saving time (the repeated hour read
// after texts of either season), each text twice in a row, then after
// the calibration date of a summer and that of a winter.
TEST_P(TimeParseZone, ReadsATextAgainAsTheCLibraryDoes)
{
    ScopedTz zone(GetParam());
    timeparse_reset();
    std::mt19937 random(20);
    const char* const calibrated[] = {"2025-06-01 00:00:00", "2025-01-15 00:00:00"};
    int differ = 0;
    const auto read = [&](const char* text) {
        time_t expected = 0;
        ASSERT_TRUE(c_library(text, &expected)) << text;
        time_t t = 0;
        ASSERT_EQ(timeparse_read(&t, text), 0) << text;
        if (t != expected && ++differ < 5)
            ADD_FAILURE() << text << ": " << t << " against " << expected;
    };
    const int change_months[] = {3, 4, 9, 10, 11};
    for (int i = 0; i < 4000; ++i) {
        char text[40];
        snprintf(text, sizeof text, "2025-%02d-%02d %02d:%02d:00", change_months[random() % 5],
                 1 + static_cast<int>(random() % 31), static_cast<int>(random() % 4),
                 static_cast<int>(random() % 60));
        read(text);
        read(text);
        read(calibrated[i % 2]);
        read(text);
        read(calibrated[(i + 1) % 2]);
        read(text);
    }
    EXPECT_EQ(differ, 0);
}

// A change of TZ (and its tzset) between two texts: the second is read in
// the new zone, not from what the reading kept of the old one.
TEST_P(TimeParseZone, ReadsInTheZoneSetSinceTheTextBefore)
{
    ScopedTz first("Asia/Kolkata");
    timeparse_reset();
    time_t t = 0;
    ASSERT_EQ(timeparse_read(&t, "2026-07-01 12:00:00"), 0);
    ASSERT_EQ(timeparse_read(&t, "2026-07-01 13:00:00"), 0);
    ScopedTz zone(GetParam());
    for (const char* text : {"2026-07-01 12:00:00", "2026-07-01 12:30:00", "2026-01-01 12:30:00"}) {
        time_t expected = 0;
        ASSERT_TRUE(c_library(text, &expected));
        ASSERT_EQ(timeparse_read(&t, text), 0);
        EXPECT_EQ(t, expected) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Zones, TimeParseZone,
                         ::testing::Values("Europe/Amsterdam", "America/New_York", "Australia/Lord_Howe",
                                           "America/St_Johns", "CET-1CEST,M3.5.0,M10.5.0/3", "UTC"),
                         [](const ::testing::TestParamInfo<const char*>& zone) {
                             std::string name = zone.param;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

}  // namespace
