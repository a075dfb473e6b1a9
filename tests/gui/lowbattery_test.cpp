// The battery guard on the simulated gauge: percent, voltage and the low
// and empty batteries, through the status line's tick.
#include "core/battery.h"
#include "core/event.h"
#include "core/exitflag.h"
#include "gui/lowbattery.h"
#include "gui/statusbar.h"
#include "gui/frame_fixture.h"

#include <cmath>

namespace {

// Feeds voltages, currents and temperatures to a simulated battery gauge and checks the percent,
// the printed warnings, the low-battery screen and the exit flag that follow. The readings are
// taken by calling check_battery_condition() directly or through the status line's tick, and one
// test runs the main loop to see the picture close. The fixture opens the gauge for each test and
// clears exit_flag and exit_reason before and after it, as a reading below the shutdown level sets
// both. Low readings are counted from one check to the next, so their order and number matter.
class BatteryGuard : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        ASSERT_EQ(ds2438_open(), 0);
        exit_flag = 0;
        exit_reason = 0;
    }
    void TearDown() override
    {
        (void)ds2438_close();
        exit_flag = 0;
        exit_reason = 0;
    }
    void gauge(const char* volts, const char* amps)
    {
        // A failed ASSERT in this helper returns from the helper only; the calling test goes on.
        ASSERT_TRUE(sim_setting("battery_voltage", volts));
        ASSERT_TRUE(sim_setting("battery_current", amps));
    }
};

struct Reading {
    const char* volts;
    const char* amps;
    int32_t percent;
};

TEST_F(BatteryGuard, PercentByTheWorkingLimitsOfTheCurrentsSign)
{
    // One percent is (5.65 - 5.22) / 100 = 0.0043 V, so 5.60 V gives 0.38 / 0.0043 = 88.4, cut to
    // 88. While discharging the range lies lower: 5.20 V is already 100 there, though with no
    // current it would be under 5.22 and give 0.
    const Reading cases[] = {
        {"5.60", "0", 88},  // (5.60 - 5.22) / 0.0043, truncated
        {"5.70", "0", 100},  // at or above 5.65
        {"5.10", "0", 0},  // at or below 5.22 while charging
        {"4.70", "-0.00222", 0},  // discharging: the low limit is 4.70
        {"5.20", "-0.00222", 100},
    };
    for (const Reading& c : cases) {
        gauge(c.volts, c.amps);
        // The limits follow the current the gauge gave last: read once to
        // take the case's current.
        (void)ds2438_read_measurements(0);
        float t = 0, v = 0;
        int32_t p = -1;
        std::string out = printed([&] { EXPECT_EQ(check_battery_condition(&t, &v, &p), 0); });
        EXPECT_EQ(p, c.percent) << c.volts << " " << c.amps;
        // The voltage handed back is corrected by the gauge's raw current divided by 4096. A
        // discharge current is negative and so raises it.
        EXPECT_NEAR(v, std::stof(c.volts) - battery_gauge.current / 4096.0f, 1e-4) << c.volts;
    }
}

TEST_F(BatteryGuard, ImplausibleReadingGivesTheLastGoodValues)
{
    gauge("6.85", "0");
    float t = 0, v = 0;
    int32_t p = 0;
    ASSERT_EQ(check_battery_condition(&t, &v, &p), 0);
    ASSERT_EQ(p, 100);
    gauge("0.8", "0");
    // Overwritten so that the 100 below can only come from the second call.
    p = -1;
    ASSERT_EQ(check_battery_condition(&t, &v, &p), 0);
    EXPECT_EQ(p, 100);
    EXPECT_EQ(v, 6.0f);
    // 0.8 V is far below the level that ends the program, yet an implausible reading must not
    // switch the instrument off.
    EXPECT_EQ(exit_flag, 0u);
}

TEST_F(BatteryGuard, UnreadableGaugeLeavesTheOutputs)
{
    sim_fault_ioctl("/dev/ds2438", 5, 5);
    // Three different start values, so any output written in spite of the failure would show.
    float t = 1, v = 2;
    int32_t p = 3;
    std::string out = printed([&] { EXPECT_EQ(check_battery_condition(&t, &v, &p), -1); });
    EXPECT_EQ(t, 1.0f);
    EXPECT_EQ(v, 2.0f);
    EXPECT_EQ(p, 3);
}

TEST_F(BatteryGuard, HotBatteryIsOnlyPrinted)
{
    gauge("6.85", "0");
    ASSERT_TRUE(sim_setting("battery_temperature", "46"));
    float t = 0, v = 0;
    int32_t p = 0;
    std::string out = printed([&] { (void)check_battery_condition(&t, &v, &p); });
    EXPECT_TRUE(has(out, "Battery temperature too high 46.000000.\n")) << out;
    EXPECT_EQ(exit_flag, 0u);
}

// Twenty low readings show nothing; the 21st shows the low-battery picture
// over the low-battery screen, and 2 s later the screen it covered is back.
TEST_F(BatteryGuard, TwentyFirstLowReadingShowsTheLowBatteryPicture)
{
    // 4.70 V counts as low but lies above the shutdown level, so the picture appears without the
    // exit flag.
    gauge("4.70", "0");
    nav.menu = TempMenu;
    nav.smenu = 2;
    float t = 0, v = 0;
    int32_t p = 0;
    for (int i = 0; i < 20; ++i) {
        std::string out = printed([&] { (void)check_battery_condition(&t, &v, &p); });
        ASSERT_FALSE(has(out, "Created low battery menu.")) << i;
    }
    EXPECT_EQ(nav.menu, TempMenu);
    std::string out = printed([&] { (void)check_battery_condition(&t, &v, &p); });
    EXPECT_TRUE(has(out, "Created low battery menu.\n")) << out;
    EXPECT_EQ(nav.menu, LowBatteryMenu);
    EXPECT_EQ(nav.old_menu, TempMenu);
    EXPECT_EQ(compare_golden("low_battery_81"), "");
    EXPECT_EQ(exit_flag, 0u);
    // The count starts again.
    for (int i = 0; i < 20; ++i) {
        out = printed([&] { (void)check_battery_condition(&t, &v, &p); });
        ASSERT_FALSE(has(out, "Created low battery menu.")) << i;
    }
}

TEST_F(BatteryGuard, LowPictureGoesBackToTheCoveredScreenAfterTwoSeconds)
{
    gauge("4.70", "0");
    // A real screen is opened here rather than only named in nav, because the close has to build
    // it again.
    Screen_ShowStartScreen();
    const MenuId start = nav.menu;
    float t = 0, v = 0;
    int32_t p = 0;
    for (int i = 0; i < 20; ++i)
        (void)printed([&] { (void)check_battery_condition(&t, &v, &p); });
    (void)printed([&] { (void)check_battery_condition(&t, &v, &p); });
    ASSERT_EQ(nav.menu, LowBatteryMenu);
    // The battery is made good again so that readings taken during the run do not count as low.
    gauge("6.85", "0");
    // The picture closes after 2 s, so the end at 2.5 s finds the screen it covered.
    std::string out = run("1.9 set battery_voltage 6.85\n2.5 signal INT\n");
    EXPECT_EQ(nav.menu, start) << out;
}

TEST_F(BatteryGuard, ReadingBelowTheShutdownLevelEndsWithReasonThree)
{
    gauge("4.59", "0");
    nav.menu = TempMenu;
    nav.smenu = 2;
    // One tick is enough: below the shutdown level no count of readings is awaited.
    std::string out = printed(StatusBar_UpdateEvent);
    EXPECT_TRUE(has(out, "Battery voltage too low 4.590000, shuting down system.\n")) << out;
    EXPECT_EQ(exit_flag, 1u);
    EXPECT_EQ(exit_reason, static_cast<uint32_t>(EXIT_BATTERY_EMPTY));
    EXPECT_EQ(nav.menu, LowBatteryMenu);
    EXPECT_EQ(compare_golden("low_battery_80"), "");
    // The picture's slot 8 only repeats the exit flag.
    EXPECT_EQ(event_callback(EVENT_BATTERY_EMPTY), shutdown_system);
}

TEST_F(BatteryGuard, FunctionKeysOnTheLowBatteryScreenGoBack)
{
    nav.menu = TempMenu;
    nav.smenu = 2;
    (void)printed(LowBattery_CreateMenu);
    ASSERT_EQ(nav.menu, LowBatteryMenu);
    (void)printed(LowBattery_HandleBtnFunction);
    EXPECT_NE(nav.menu, LowBatteryMenu);
}

}  // namespace
