// The automatic power-down on the main loop: the long period, the warning
// picture and exit code 2, and a key that cancels the warning.
#include "core/userparams.h"
#include "core/event.h"
#include "gui/notices.h"
#include "gui/powerdown.h"
#include "gui/frame_fixture.h"

namespace {

// Plays key scripts against simulated time and reads the exit code and the clock when the loop
// ends. Each test sets AutoPowerDown before it calls trigger_auto_power_down, because the period
// is taken from it. The code starts at 99, so a run that reports none is noticed; 2 means powered
// down and 0 means ended by the script's signal. The user's minutes are saved and restored around
// each test.
class PowerDown : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        saved_minutes = AutoPowerDown;
    }
    void TearDown() override { AutoPowerDown = saved_minutes; }
    int32_t saved_minutes = 0;
};

TEST_F(PowerDown, WarnsAfterItsMinutesAndEndsWithCodeTwoFiveSecondsLater)
{
    AutoPowerDown = 1;
    // Static, because the callback is a lambda without captures. The value -1 would mean that the
    // probe at 60.5 s never ran.
    static double warned_at;
    warned_at = -1;
    static MenuId menu_at_warning;
    trigger_auto_power_down();
    (void)start_event(EVENT_PLAYBACK, 60500, 1, [] {
        warned_at = AutoPowerDown_WarningShown() ? 1 : 0;
        menu_at_warning = nav.menu;
    });
    uint32_t code = 99;
    std::string out = run("100.0 signal INT\n", &code);
    EXPECT_EQ(code, 2u);
    // One minute to the warning and five seconds more: 60 + 5 = 65, well before the signal at 100
    // s.
    EXPECT_NEAR(sim_now_us() / 1e6, 65.0, 0.02);
    EXPECT_EQ(warned_at, 1);
    EXPECT_EQ(menu_at_warning, 99u);  // the menu is not changed
    EXPECT_TRUE(has(out, " AutoPowerDown Menu/smenu : 99,0 \nAutoPowerDownEvent!!!!\n"));
    EXPECT_EQ(nav.old_menu, 99);
    EXPECT_EQ(compare_golden("frame_power_down"), "");
}

TEST_F(PowerDown, EveryKeyRearmsTheLongPeriod)
{
    AutoPowerDown = 1;
    trigger_auto_power_down();
    uint32_t code = 99;
    run("50.0 UP\n200.0 signal INT\n", &code);
    EXPECT_EQ(code, 2u);
    // The key at 50 s starts the minute again: 50 + 60 + 5 = 115.
    EXPECT_NEAR(sim_now_us() / 1e6, 115.0, 0.03);
}

TEST_F(PowerDown, AKeyDuringTheWarningBringsBackTheTimersAndTheScreen)
{
    AutoPowerDown = 1;
    static int ticks;
    ticks = 0;
    (void)start_event(EVENT_STATUS_LINE, 3000, 0, [] { ++ticks; });  // as the status line
    (void)start_event(EVENT_SENSOR_READOUT, 500, 1, [] { InvalidPcb_CreateMenu(); });
    trigger_auto_power_down();
    uint32_t code = 99;
    std::string out = run("62.0 F1\n100.0 signal INT\n", &code);
    EXPECT_EQ(code, 0u);
    EXPECT_FALSE(AutoPowerDown_WarningShown());
    EXPECT_TRUE(sim_event_slot_running(EVENT_STATUS_LINE));
    // Ticks at 3 to 60 s make 20. The key at 62 s restarts the period, so the next come at 65 to
    // 98 s, which makes 12.
    EXPECT_EQ(ticks, 20 + 12);  // no ticks from 60.5 to 62
    EXPECT_EQ(nav.menu, InvalidPCB);  // the notice is shown again
    EXPECT_EQ(count_of(out, "BackToOldMenu: back to invalid PCB menu.\n"), 1u);
    // The key acted on the notice that came back.
    EXPECT_TRUE(has(out, "Gui_HandleBtnFuction1Down: unhandled menu F1 case 33 for KBDOWN_FUNCTION1\n"));
    EXPECT_TRUE(sim_event_slot_running(EVENT_POWER_DOWN));
    // The slot waits for the next warning again, not for the final power-down.
    EXPECT_EQ(event_callback(4), WarningAutoPowerDownEvent);
}

TEST_F(PowerDown, TimeZeroNeverPowersDown)
{
    AutoPowerDown = 0;
    powerdown_debug_level = 2;
    std::string armed = printed(trigger_auto_power_down);
    powerdown_debug_level = 0;
    EXPECT_EQ(armed, "trigger_auto_power_down() entering.\nAuto down disabled.");
    uint32_t code = 99;
    run("30.0 UP\n700.0 signal INT\n", &code);
    EXPECT_EQ(code, 0u);
    EXPECT_FALSE(sim_event_slot_running(EVENT_POWER_DOWN));
}

TEST_F(PowerDown, ATimeBelowOneCountsAsOneMinute)
{
    AutoPowerDown = -5;
    trigger_auto_power_down();
    uint32_t code = 99;
    run("100.0 signal INT\n", &code);
    EXPECT_EQ(code, 2u);
    // Raised to one minute, so the end is again at 60 + 5 s; only zero itself switches the
    // function off.
    EXPECT_NEAR(sim_now_us() / 1e6, 65.0, 0.02);
}

}  // namespace
