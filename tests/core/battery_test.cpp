// Battery gauge client on the simulated DS2438.
#include "core/battery.h"

#include "core/crc8.h"
#include "support/board_fixture.h"

#include <cstring>

namespace {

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
    sim_fault_ioctl("/dev/ds2438", 5, 5);
    EXPECT_EQ(ds2438_read_measurements(0), 1);
    ASSERT_TRUE(sim_setting("battery_status", "-202"));
    EXPECT_EQ(ds2438_read_battery_data(), -202);
    int count = 99;
    EXPECT_EQ(ds2438_read_cycle_counter(&count), -202);
    EXPECT_EQ(count, 99);
}

TEST_F(BatteryTest, CycleCounterIsTheOrOfItsTwoBytes)
{
    ASSERT_TRUE(sim_setting("battery_page", "6 0x03 0x04 0 0 0 0 0 0"));
    int count = 0;
    ASSERT_EQ(ds2438_read_cycle_counter(&count), 0);
    EXPECT_EQ(count, 7);
}

TEST_F(BatteryTest, ChargerRecordKeepsItsModeAndIsClosedByItsCrc)
{
    ASSERT_TRUE(sim_setting("battery_page", "4 0x55 0 0 0 0 0 0 0"));
    ASSERT_EQ(ds2438_write_charger_parameters(), 0);
    const uint8_t want4[7] = {0x55, 0xAE, 0x09, 0x38, 0x0F, 0x78, 0x05};
    EXPECT_EQ(0, memcmp(sim_gauge_page(4), want4, 7));
    EXPECT_EQ(sim_gauge_page(4)[7], crc8_dallas(want4, 7));
    const uint8_t want5[8] = {84, 70, 40, 0x58, 0x02, 28, 14, 3};
    EXPECT_EQ(0, memcmp(sim_gauge_page(5), want5, 8));

    ASSERT_TRUE(sim_setting("battery_page", "4 0xFF 0 0 0 0 0 0 0"));
    ASSERT_EQ(ds2438_write_charger_parameters(), 0);
    EXPECT_EQ(sim_gauge_page(4)[7], 0x4E);
}

TEST_F(BatteryTest, FailedChargerWriteIsReported)
{
    ASSERT_TRUE(sim_setting("battery_write_status", "-203"));
    EXPECT_EQ(ds2438_write_charger_parameters(), -203);
}

TEST_F(BatteryTest, SwitchCellSetsOrClearsBitThree)
{
    struct Case {
        int n;
        uint8_t before, after;
    } cases[] = {{1, 0x07, 0x0F}, {0, 0x0F, 0x07}, {2, 0x0F, 0x07}, {1, 0x0F, 0x0F}};
    for (const Case& c : cases) {
        sim_gauge_page(0)[0] = c.before;
        EXPECT_EQ(ds2438_switch_cell(c.n), 0);
        EXPECT_EQ(sim_gauge_page(0)[0], c.after) << c.n;
    }
    ASSERT_TRUE(sim_setting("battery_voltage2", "3.60"));
    ASSERT_EQ(ds2438_switch_cell(1), 0);
    ASSERT_EQ(ds2438_read_measurements(0), 0);
    EXPECT_EQ(battery_gauge.voltage, 360u);
}

TEST_F(BatteryTest, SwitchCellThatThePackRefusesIsAFailure)
{
    ASSERT_TRUE(sim_setting("battery_write_status", "-203"));
    EXPECT_EQ(ds2438_switch_cell(1), -203);
    EXPECT_EQ(sim_gauge_page(0)[0] & 0x08, 0);
}

TEST_F(BatteryTest, ShutdownPageOperationAndClosedDevice)
{
    EXPECT_EQ(ds2438_write_page3(), 0);
    EXPECT_EQ(sim_gauge_requests().back(), 16);
    EXPECT_EQ(battery_gauge.page, 3);
    size_t requests = sim_gauge_requests().size();
    (void)ds2438_close();
    EXPECT_NE(ds2438_write_page3(), 0);
    EXPECT_EQ(ds2438_read_measurements(0), 1);
    EXPECT_EQ(sim_gauge_requests().size(), requests);   // nothing reached the closed device
}

}  // namespace
