// Device and statistics blocks, and the recording time estimate.
#include "core/deviceblock.h"

#include "support/board_fixture.h"

#include <cstring>

namespace {

// Checks the device and statistics blocks byte by byte in the simulated parameter memory, and the
// estimate of recording time. The tests place bytes in the image, call a load or store, and
// compare globals or the image. The run's minutes and measurements are globals added to the stored
// totals, so SetUp zeroes them.
class DeviceBlockTest : public BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        ASSERT_EQ(open_eeprom(), 0);
        statistics_uptime_minutes = 0;
        statistics_measurements = 0;
    }
    uint8_t* m() { return sim_eeprom_image(); }
};

TEST_F(DeviceBlockTest, LoadsBigEndianNumbersAndTheLowHalfOfTheSerial)
{
    // The serial is eight bytes, high byte first, 0x0000000100000005; the low 32 bits are kept,
    // which gives 5.
    const uint8_t serial[8] = {0, 0, 0, 1, 0, 0, 0, 5};
    memcpy(m() + 10, serial, 8);
    ASSERT_EQ(load_device_parameters(), 0);
    EXPECT_EQ(serialNr, 5u);
    EXPECT_EQ(PcbNr, 272100042);
    EXPECT_EQ(EqNr, 270100042);
    EXPECT_EQ(PcbIssue, 3);

    int32_t pcb = 0, eq = 0;
    ASSERT_EQ(load_device_id_parameters(&pcb, &eq), 0);
    EXPECT_EQ(pcb, 272100042);
    EXPECT_EQ(eq, 270100042);
}

TEST_F(DeviceBlockTest, IdentityNumbersSaveIntoTheFirstTenBytes)
{
    ASSERT_EQ(save_device_id_parameters(508000001, 270000002), 0);
    // The numbers follow two leading bytes, high byte first: 508000001 is 0x1E477701 and 270000002
    // is 0x1017DF82.
    const uint8_t want[10] = {0x52, 1, 0x1E, 0x47, 0x77, 0x01, 0x10, 0x17, 0xDF, 0x82};
    EXPECT_EQ(0, memcmp(m(), want, 10));
    EXPECT_EQ(m()[18], 3);  // the rest of the block untouched
}

TEST_F(DeviceBlockTest, BootCountGrowsAndWrapsAfterTwentyFourBits)
{
    ASSERT_EQ(increment_bootup_parameter(), 0);
    EXPECT_EQ(m()[32], 16);
    EXPECT_EQ(m()[33], 1);

    // The count is three bytes, now 16777215. One more prints as 16777216, but its low 24 bits,
    // all that is stored, are 0.
    m()[33] = m()[34] = m()[35] = 0xFF;
    testing::internal::CaptureStdout();
    ASSERT_EQ(increment_bootup_parameter(), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("bootup 16777216"), std::string::npos);
    EXPECT_EQ(m()[33], 0);
    EXPECT_EQ(m()[34], 0);
    EXPECT_EQ(m()[35], 0);
}

TEST_F(DeviceBlockTest, StatisticsAddTheRunOnlyWhenThereIsSomethingToAdd)
{
    // Unlike the identity numbers, totals are low byte first: FF 01 00 is 511, and one more gives
    // 00 02 00.
    const uint8_t totals[6] = {10, 0, 0, 0xFF, 1, 0};  // 10 minutes, 511 measurements
    memcpy(m() + 36, totals, 6);

    ASSERT_EQ(store_statistics_parameters(), 0);  // under a minute, no measurement
    EXPECT_TRUE(sim_eeprom_writes().empty());

    statistics_measurements = 1;
    ASSERT_EQ(store_statistics_parameters(), 0);
    const uint8_t want[6] = {10, 0, 0, 0, 2, 0};
    EXPECT_EQ(0, memcmp(m() + 36, want, 6));

    statistics_minute_tick();
    // Cleared so that the minute is the one thing left to add.
    statistics_measurements = 0;
    ASSERT_EQ(store_statistics_parameters(), 0);
    EXPECT_EQ(m()[36], 11);
}

TEST_F(DeviceBlockTest, StatisticsWithoutMemoryReportAFailure)
{
    (void)close_eeprom();
    statistics_measurements = 3;
    EXPECT_EQ(store_statistics_parameters(), -1);
    EXPECT_EQ(increment_bootup_parameter(), -1);
}

// 1 MiB is held back before dividing by the rate: 3 MiB at 1048576 bytes a second gives 2 seconds,
// and exactly 1 MiB gives 0. Results too large for an int stop at 2147483647, and a rate of 0
// gives 0 instead of a division by zero.
TEST(RecordingTimeTest, FreeSpaceArithmeticIsSixtyFourBit)
{
    struct Case {
        uint64_t free_bytes;
        int rate;
        int seconds;
    } cases[] = {
        {1048575, 1000, 0},          {1048576, 1000, 0},
        {3 * 1048576, 1048576, 2},   {8ull << 30, 256000, static_cast<int>(((8ull << 30) - 1048576) * 2 / 256000 / 2)},
        {1ull << 40, 1, 2147483647}, {1ull << 30, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(recording_time_for_free_space(c.free_bytes, c.rate), c.seconds) << c.free_bytes << " " << c.rate;
}

}  // namespace
