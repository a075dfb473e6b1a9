// The trigger screen: the converter's threshold of a level on each socket,
// the level's limits, the screen as it opens, and the trigger test run by
// F3 from the main loop: triggered once the socket's line rises above the
// threshold, stopped by F3 while it waits (no other key acts then), ended
// by the stop flag.
#include "measure/sensor_screen_fixture.h"

#include "drivers/recording.h"
#include "gui/FunctionMenu.h"
#include "measure/trigger.h"

#include <cstring>

namespace {

bool journal_lines_have(const std::string& what)
{
    for (const std::string& l : sim_journal_lines())
        if (has(l, what))
            return true;
    return false;
}

TEST(TriggerThreshold, OfALevelOnEachSocket)
{
    struct Case {
        int32_t level, channel;
        uint16_t threshold;
    } cases[] = {
        {10, 3, 248},  // 255 - 7
        {10, 2, 178},  // 255 - 77
        {1, 2, 248},  // 255 - 7
        {33, 2, 0},  // 255 - 255: the top of socket 2
        {99, 3, 186},  // 255 - 69
        {1, 3, 255},  // less than one step
    };
    for (const Case& c : cases)
        EXPECT_EQ(Trigger_Threshold(c.level, c.channel), c.threshold) << c.level << " on " << c.channel;
}

class TriggerScreen : public SensorScreenTest {
protected:
    void SetUp() override
    {
        SensorScreenTest::SetUp();
        SetUpPoint("0x0D01");
        GuiVar_TriggerLevel = 25;
    }
    void TearDown() override
    {
        gui_first_screen = nullptr;
        recording_hooks = RecordingHooks{};
        SensorScreenTest::TearDown();
    }
    static void open(int32_t channel)
    {
        (void)printed([channel] { EXPECT_TRUE(Screen_Open(TriggerMenu, channel)); });
    }
    // The driver's record as the simulated converter holds it.
    static uint16_t driver_trigger_mode() { return driver_field(0x08); }
    static uint16_t driver_threshold() { return driver_field(0x0A); }
    static uint16_t driver_field(size_t offset)
    {
        uint8_t r[SIM_ACADC_RECORD_SIZE];
        sim_acadc_record(r);
        uint16_t v = 0;
        memcpy(&v, r + offset, sizeof v);
        return v;
    }
    // The main loop on the trigger screen of socket 3 until the scenario's
    // SIGINT; what it printed.
    static std::string run_loop(const std::string& scenario_text)
    {
        install_signal_handlers();
        exit_reason = 0;
        exit_confirm = 0;
        exit_flag = 0;
        gui_first_screen = [] { Trigger_CreateMenu(3); };
        recording_hooks.poll_keys = key_press_check;  // as a timed set-up leaves it
        EXPECT_EQ(sim_scenario_text(scenario_text), 0);
        return printed([] { (void)open_gui(); });
    }
};

TEST_F(TriggerScreen, OpensReadyInTriggerModeWithTheDetectionRunning)
{
    open(3);
    EXPECT_EQ(nav.menu, static_cast<MenuId>(TriggerMenu));
    EXPECT_EQ(nav.preview_menu, static_cast<MenuId>(TriggerMenu));
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_TriggerScreen);
    EXPECT_STREQ(GuiVar_TriggerStatus, "Stopped");
    EXPECT_EQ(IconFunctionDisplay[0], FKEY_SWITCH_SENSOR);
    EXPECT_EQ(IconFunctionDisplay[1], FKEY_BLANK);
    EXPECT_EQ(IconFunctionDisplay[2], FKEY_RECORD);
    EXPECT_EQ(sim_acadc_selected_channel(), 3);
    EXPECT_EQ(driver_trigger_mode(), TRIGGER_LEVEL);
    EXPECT_TRUE(sim_event_slot_running(EVENT_DETECTION));
    EXPECT_EQ(rows("tbl_tran_measur_ultrabasic"), 0);
}

// Up and Down step the level within the socket's range; each step writes
// its threshold into the converter.
TEST_F(TriggerScreen, UpAndDownKeepTheLevelWithinTheSocketsRange)
{
    struct Case {
        int32_t channel;
        int16_t level;
        ScreenHandler key;
        int16_t after;
    } cases[] = {
        {2, 33, Trigger_IncrementLevel, 33}, {2, 40, Trigger_IncrementLevel, 33}, {3, 33, Trigger_IncrementLevel, 34},
        {3, 99, Trigger_IncrementLevel, 99}, {2, 1, Trigger_DecrementLevel, 1},   {3, 1, Trigger_DecrementLevel, 1},
        {3, 11, Trigger_DecrementLevel, 10},
    };
    for (const Case& c : cases) {
        open(c.channel);
        GuiVar_TriggerLevel = c.level;
        std::string out = printed(c.key);
        EXPECT_EQ(GuiVar_TriggerLevel, c.after) << c.level << " on " << c.channel;
        EXPECT_EQ(driver_threshold(), Trigger_Threshold(c.after, c.channel));
        EXPECT_TRUE(has(out, "Trigger Value : " + std::to_string(Trigger_Threshold(c.after, c.channel)) + " \n"))
            << out;
    }
}

// F3 starts the test on the level's threshold; the socket's line rising
// above it (level 2.5 V: 2.42 V on socket 3) triggers it, and the
// converter runs free again.
TEST_F(TriggerScreen, F3WaitsUntilTheSocketsLineRisesAboveTheLevel)
{
    std::string out =
        run_loop("dc_input 0x04 2.3\n" + key_stroke(1.0, "F3") + "2.0 set dc_input 0x04 2.6\n" + "3.0 signal INT\n");
    EXPECT_TRUE(has(out, "Start Trigger test function.\n")) << out;
    EXPECT_TRUE(has(out, "Trigger Value : 238 \n")) << out;
    EXPECT_STREQ(GuiVar_TriggerStatus, "Triggered");
    EXPECT_EQ(IconFunctionDisplay[2], FKEY_RECORD);
    EXPECT_EQ(driver_trigger_mode(), TRIGGER_FREE_RUN);
    EXPECT_TRUE(sim_event_slot_running(EVENT_DETECTION));
    EXPECT_TRUE(journal_lines_have("acadc level trigger"));
}

// While the test waits only F3 acts: Up is read and dropped, the second F3
// stops the wait.
TEST_F(TriggerScreen, WhileItWaitsOnlyF3ActsAndStopsIt)
{
    std::string out =
        run_loop(key_stroke(1.0, "F3") + key_stroke(1.5, "UP") + key_stroke(2.0, "F3") + "3.0 signal INT\n");
    EXPECT_TRUE(has(out, "Start Trigger test function.\n")) << out;
    EXPECT_STREQ(GuiVar_TriggerStatus, "Stopped");
    EXPECT_EQ(GuiVar_TriggerLevel, 25);
    EXPECT_EQ(IconFunctionDisplay[2], FKEY_RECORD);
    EXPECT_FALSE(journal_lines_have("acadc level trigger"));
}

// The stop flag ends the wait, long before the line would have triggered.
TEST_F(TriggerScreen, TheStopFlagEndsTheWait)
{
    std::string out = run_loop(key_stroke(1.0, "F3") + "2.0 signal INT\n" + "30.0 set dc_input 0x04 30\n");
    EXPECT_TRUE(has(out, "Start Trigger test function.\n")) << out;
    EXPECT_LT(board_monotonic_us(), 5000000u);
    EXPECT_FALSE(journal_lines_have("acadc level trigger"));
}

}  // namespace
