// Battery gauge client on the simulated DS2438.
#include "core/battery.h"

#include "core/crc8.h"
#include "support/board_fixture.h"

#include <cstring>

namespace {

// Runs the battery gauge client against a simulated pack, whose pages and driver statuses can be
// set and inspected. A test first loads values or a failure with sim_setting, then calls the
// client, then compares battery_gauge or the raw page bytes. battery_gauge is one global shared by
// the calls, so a read after a write shows what really reached the pack. The device has to be open
// before a request, which SetUp does.
class BatteryTest : public BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        ASSERT_EQ(ds2438_open(), 0);
    }
};

TEST_F(BatteryTest, MeasurementsAndBatteryData)
{
    // Voltage is held in hundredths of a volt: 6.85 V becomes 685, printed raw as 0x2ad.
    ASSERT_TRUE(sim_setting("battery_voltage", "6.85"));
    ASSERT_TRUE(sim_setting("battery_temperature", "21.5"));
    ASSERT_TRUE(sim_setting("battery_id", "250000001"));
    ASSERT_TRUE(sim_setting("battery_capacity", "2200"));
    testing::internal::CaptureStdout();
    EXPECT_EQ(ds2438_read_measurements(1), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(battery_gauge.voltage, 685u);
    EXPECT_NE(out.find("voltage = 6.85 (0x2ad)\n"), std::string::npos) << out;
    EXPECT_NE(out.find("temperature = 21.500\n"), std::string::npos) << out;

    EXPECT_EQ(ds2438_read_battery_data(), 0);
    EXPECT_EQ(battery_gauge.battery_id, 250000001u);
    EXPECT_EQ(battery_gauge.battery_capacity, 2200u);
}

TEST_F(BatteryTest, RequestFailureAndStatusError)
{
    // A failed request gives 1, while a status reported by the driver, here -202, comes back
    // unchanged.
    sim_fault_ioctl("/dev/ds2438", 5, 5);
    EXPECT_EQ(ds2438_read_measurements(0), 1);
    ASSERT_TRUE(sim_setting("battery_status", "-202"));
    EXPECT_EQ(ds2438_read_battery_data(), -202);
    // 99 is a marker: a failed read must not touch the caller's variable.
    int count = 99;
    EXPECT_EQ(ds2438_read_cycle_counter(&count), -202);
    EXPECT_EQ(count, 99);
}

TEST_F(BatteryTest, CycleCounterIsTheOrOfItsTwoBytes)
{
    // The two bytes are merged bit by bit, 0x03 | 0x04 = 7, not joined into a 16-bit word, which
    // would give 772 or 1027.
    ASSERT_TRUE(sim_setting("battery_page", "6 0x03 0x04 0 0 0 0 0 0"));
    int count = 0;
    ASSERT_EQ(ds2438_read_cycle_counter(&count), 0);
    EXPECT_EQ(count, 7);
}

TEST_F(BatteryTest, ChargerRecordKeepsItsModeAndIsClosedByItsCrc)
{
    // Byte 0 is the charger mode, which the write must carry over: 0x55 here, 0xFF in the second
    // round.
    ASSERT_TRUE(sim_setting("battery_page", "4 0x55 0 0 0 0 0 0 0"));
    ASSERT_EQ(ds2438_write_charger_parameters(), 0);
    const uint8_t want4[7] = {0x55, 0xAE, 0x09, 0x38, 0x0F, 0x78, 0x05};
    EXPECT_EQ(0, memcmp(sim_gauge_page(4), want4, 7));
    // The CRC covers the mode byte too, so the same parameters close with another CRC when the
    // mode differs.
    EXPECT_EQ(sim_gauge_page(4)[7], crc8_dallas(want4, 7));
    const uint8_t want5[8] = {84, 70, 40, 0x58, 0x02, 28, 14, 3};
    EXPECT_EQ(0, memcmp(sim_gauge_page(5), want5, 8));

    ASSERT_TRUE(sim_setting("battery_page", "4 0xFF 0 0 0 0 0 0 0"));
    ASSERT_EQ(ds2438_write_charger_parameters(), 0);
    EXPECT_EQ(sim_gauge_page(4)[7], 0x4E);
}

// The status of a refused write passes through unchanged, so a caller can tell the causes apart.
TEST_F(BatteryTest, FailedChargerWriteIsReported)
{
    ASSERT_TRUE(sim_setting("battery_write_status", "-203"));
    EXPECT_EQ(ds2438_write_charger_parameters(), -203);
}

TEST_F(BatteryTest, SwitchCellSetsOrClearsBitThree)
{
    // Bit three is the mask 0x08: 0x07 | 0x08 = 0x0F. A cell number of 1 sets it; 0 and 2 both
    // clear it, and the other bits stay.
    struct Case {
        int n;
        uint8_t before, after;
    } cases[] = {{1, 0x07, 0x0F}, {0, 0x0F, 0x07}, {2, 0x0F, 0x07}, {1, 0x0F, 0x0F}};
    for (const Case& c : cases) {
        sim_gauge_page(0)[0] = c.before;
        EXPECT_EQ(ds2438_switch_cell(c.n), 0);
        EXPECT_EQ(sim_gauge_page(0)[0], c.after) << c.n;
    }
    // With the bit set, the next measurement takes the second voltage: 3.60 V reads as 360.
    ASSERT_TRUE(sim_setting("battery_voltage2", "3.60"));
    ASSERT_EQ(ds2438_switch_cell(1), 0);
    ASSERT_EQ(ds2438_read_measurements(0), 0);
    EXPECT_EQ(battery_gauge.voltage, 360u);
}

TEST_F(BatteryTest, SwitchCellThatThePackRefusesIsAFailure)
{
    ASSERT_TRUE(sim_setting("battery_write_status", "-203"));
    EXPECT_EQ(ds2438_switch_cell(1), -203);
    // After a refused write the pack still has its old selection, so the return value has to be
    // checked before a measurement is taken as the other cell's.
    EXPECT_EQ(sim_gauge_page(0)[0] & 0x08, 0);
}

TEST_F(BatteryTest, ShutdownPageOperationAndClosedDevice)
{
    EXPECT_EQ(ds2438_write_page3(), 0);
    EXPECT_EQ(sim_gauge_requests().back(), 16);
    EXPECT_EQ(battery_gauge.page, 3);
    // Counted before the close, so that an equal count afterwards proves the calls stopped before
    // the driver.
    size_t requests = sim_gauge_requests().size();
    (void)ds2438_close();
    EXPECT_NE(ds2438_write_page3(), 0);
    EXPECT_EQ(ds2438_read_measurements(0), 1);
    EXPECT_EQ(sim_gauge_requests().size(), requests);  // nothing reached the closed device
}

}  // namespace

namespace {

TEST_F(BatteryTest, ContinuousModeRewritesPageFourWithItsCrc)
{
    // The limits are checked when the voltage is set, before any mode change: 1398 and 1750 are
    // refused, 1749 is the highest accepted.
    EXPECT_EQ(ds2438_set_continuous_voltage(1398), -1);
    EXPECT_EQ(ds2438_set_continuous_voltage(1750), -1);
    ASSERT_EQ(ds2438_set_continuous_voltage(1749), 0);
    ASSERT_EQ(ds2438_set_continuous_mode(1), 0);
    // Points into the live simulated page, so the checks after the second mode change see the new
    // bytes through the same pointer.
    const uint8_t* p = sim_gauge_page(4);
    EXPECT_EQ(p[0], 0x55);
    // The voltage is stored low byte first: 1749 is 0x06D5, so p[1] is 0xD5 and p[2] is 0x06.
    EXPECT_EQ(p[1] | p[2] << 8, 1749);
    EXPECT_EQ(p[7], crc8_dallas(p, 7));
    EXPECT_EQ(p[3], 0x38);  // the rest of the record kept

    // Switching off brings back the standard voltage bytes 0xAE 0x09 along with mode 0xFF, hence
    // the CRC 0x4E of the ordinary record.
    ASSERT_EQ(ds2438_set_continuous_mode(0), 0);
    EXPECT_EQ(p[0], 0xFF);
    EXPECT_EQ(p[1], 0xAE);
    EXPECT_EQ(p[2], 0x09);
    EXPECT_EQ(p[7], 0x4E);
}

TEST_F(BatteryTest, IdentityPageSettersKeepTheOtherFields)
{
    ASSERT_EQ(ds2438_set_battery_id(290000123), 0);
    ASSERT_EQ(ds2438_set_battery_capacity(2600), 0);
    ASSERT_EQ(ds2438_set_battery_version(4), 0);
    // Read back after all three setters: one that rewrote the page without keeping its other
    // fields would have wiped an earlier value.
    ASSERT_EQ(ds2438_read_battery_data(), 0);
    EXPECT_EQ(battery_gauge.battery_id, 290000123u);
    EXPECT_EQ(battery_gauge.battery_capacity, 2600u);
    EXPECT_EQ(battery_gauge.battery_version, 4u);
}

TEST_F(BatteryTest, PageThreeTestAndTimestamps)
{
    EXPECT_EQ(ds2438_test_page3(), 0);
    ASSERT_EQ(ds2438_set_disconnect_time(1700000000), 0);
    // Cleared so that the time checked below can come only from the pack.
    battery_gauge.disconnect_time = 0;
    testing::internal::CaptureStdout();
    ASSERT_EQ(ds2438_read_timestamps(), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(battery_gauge.disconnect_time, 1700000000u);
    EXPECT_NE(out.find("disconnect time = 14-11-2023 22:13:20\n"), std::string::npos) << out;
    ASSERT_EQ(ds2438_set_coulomb_counter(0x1234), 0);
    ASSERT_EQ(ds2438_read_coulomb_counter(), 0);
    EXPECT_EQ(battery_gauge.coulomb_counter, 0x34);  // the low byte only
}

}  // namespace
