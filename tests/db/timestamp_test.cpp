// Timestamp text both ways, in a pinned local time zone.
#include "db/timestamp.h"

#include <gtest/gtest.h>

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

TEST_F(TimestampTest, TextsCompareInTheOrderOfTheirTimes)
{
    char a[TIMESTAMP_TEXT_SIZE], b[TIMESTAMP_TEXT_SIZE];
    ASSERT_EQ(convertTimestampToString(local(2019, 9, 30, 23, 0, 0), a), 0);
    ASSERT_EQ(convertTimestampToString(local(2019, 10, 1, 1, 0, 0), b), 0);
    EXPECT_LT(std::string(a), std::string(b));
}

}  // namespace
