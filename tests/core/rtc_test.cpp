// Real-time clock client on the simulated DS1306.
#include "core/rtc.h"

#include "board/board.h"
#include "support/board_fixture.h"

#include <algorithm>

namespace {

// The C library counts years from 1900 and months from 0, so March 2024 goes in as tm_year 124 and
// tm_mon 2. timegm reads the fields as UTC, which keeps the zone of the test machine out of the
// result.
time_t utc(int y, int mo, int d, int h, int mi, int s)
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

// Each test starts with the clock device open and set to 2024-03-05 07:08:09, the values the
// expected texts below build on.
class RtcTest : public BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        ASSERT_EQ(rtc_open(), 0);
        sim_rtc_set(utc(2024, 3, 5, 7, 8, 9));
    }
    bool journal_has(const std::string& line)
    {
        for (const std::string& l : sim_journal_lines())
            if (l.find(line) != std::string::npos)
                return true;
        return false;
    }
};

TEST_F(RtcTest, ClockRunsOnTheBoardClock)
{
    int32_t h, m, s, d, mo, y;
    ASSERT_EQ(get_time(&h, &m, &s), 0);
    // The three fields are packed into one number: 07:08:09 gives 70000 + 800 + 9 = 70809.
    EXPECT_EQ(h * 10000 + m * 100 + s, 70809);
    // 61 seconds carry the seconds into the minutes: 07:08:09 becomes 07:09:10.
    board_sleep_us(61000000);
    ASSERT_EQ(get_time(&h, &m, &s), 0);
    EXPECT_EQ(h * 10000 + m * 100 + s, 70910);
    ASSERT_EQ(get_date(&d, &mo, &y), 0);
    EXPECT_EQ(d, 5);
    EXPECT_EQ(mo, 3);
    EXPECT_EQ(y, 2024);
}

TEST_F(RtcTest, FieldsOutOfRangeAreLimitedOnRead)
{
    ASSERT_TRUE(sim_setting("rtc_field", "hours 24"));
    ASSERT_TRUE(sim_setting("rtc_field", "minutes 60"));
    ASSERT_TRUE(sim_setting("rtc_field", "seconds 61"));
    int32_t h, m, s;
    ASSERT_EQ(get_time(&h, &m, &s), 0);
    EXPECT_EQ(h, 23);
    EXPECT_EQ(m, 59);
    EXPECT_EQ(s, 59);
}

TEST_F(RtcTest, SetTimeKeepsSecondsAndDateAndLimitsItsFields)
{
    // Hour 25 becomes 23 and minute 61 becomes 59; the 09 seconds and the date come from the
    // running clock.
    ASSERT_EQ(set_time(25, 61), 0);
    EXPECT_TRUE(journal_has("rtc set 2024-03-05 23:59:09"));
    ASSERT_EQ(set_time(-3, -1), 0);  // nothing below zero reaches the clock
    EXPECT_TRUE(journal_has("rtc set 2024-03-05 00:00:09"));
    EXPECT_EQ(sim_rtc_writes(), 2u);
}

TEST_F(RtcTest, SetDateKeepsTheTimeAndLeavesTheMonthLengthToTheCaller)
{
    // Day and month are limited separately, to 1 to 31 and 1 to 12, so 31 February reaches the
    // clock unchanged.
    ASSERT_EQ(set_date(31, 2, 2024), 0);
    EXPECT_TRUE(journal_has("rtc set 2024-02-31 07:08:09"));
    ASSERT_EQ(set_date(40, 13, 2025), 0);
    EXPECT_TRUE(journal_has("rtc set 2025-12-31 07:08:09"));
    ASSERT_EQ(set_date(0, 0, 2025), 0);
    EXPECT_TRUE(journal_has("rtc set 2025-01-01 07:08:09"));
}

TEST_F(RtcTest, FailedRequestsReturnTheirResultAndLeaveTheOutputs)
{
    sim_fault_ioctl("/dev/zelm_ds1306", -100, 5);
    // No clock field can be 99, so finding it again shows that the failed read wrote no output.
    int32_t h = 99, m = 99, s = 99;
    EXPECT_EQ(get_time(&h, &m, &s), -1);
    EXPECT_EQ(h, 99);
    EXPECT_EQ(set_time(1, 2), -1);
    EXPECT_EQ(sim_rtc_writes(), 0u);

    // A last argument of 0 ends the fault, so the failures below come from the closed device
    // alone.
    sim_fault_ioctl("/dev/zelm_ds1306", -100, 0);
    (void)rtc_close();
    EXPECT_EQ(get_time(&h, &m, &s), -1);  // closed: nothing reaches the device
    EXPECT_EQ(set_date(1, 1, 2030), -1);
}

TEST_F(RtcTest, PropertiesDumpPrintsTheDriverVersionAndStatus)
{
    ASSERT_TRUE(sim_setting("rtc_status", "-202"));
    testing::internal::CaptureStdout();
    ASSERT_EQ(rtc_print_properties(), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("driver version\t= 1.04\n"), std::string::npos) << out;
    EXPECT_NE(out.find("status\t\t= sensor not present.\n"), std::string::npos) << out;
    EXPECT_NE(out.find("time\t\t= 07:08:09 05/03/2024 tuesday"), std::string::npos) << out;
}

}  // namespace
