// Key records on the main loop reach the dispatcher of their key and its
// case for the screen on show; the start-up notices as first screens.
#include "gui/notices.h"
#include "core/event.h"
#include "gui/frame_fixture.h"

namespace {

using Dispatch = FrameTest;

// The fixture leaves nav.menu at 99, a number none of these dispatchers has a case for, so each
// key ends in its dispatcher's fallback line. All ten keys go through one run of the main loop and
// the lines are looked up afterwards.
TEST_F(Dispatch, UnlistedMenusPrintEachDispatchersLine)
{
    struct Case {
        const char* key;
        const char* line;
    } cases[] = {
        {"ENTER", "ERROR: Gui_HandleBtnEnterDown: Unknown menu 99\n"},
        {"SAVE", "Gui_HandleBtnSaveDown: unhandled menu Save D case 99 for KBDOWN_MEMSAVE\n"},
        {"SAVE_UP", "Gui_HandleBtnSaveUp: unhandled menu Save case 99 for KBUP_MEMSAVE\n"},
        {"MEASURE", "Gui_HandleBtnMeasureDown: unhandled menu Hold case 99 for KBDOWN_MEMPLUS"},
        {"MEASURE_UP", "Gui_HandleBtnMeasureUp: unhandled menu case 99 for KBUP_MEMPLUS\n"},
        {"LEFT", "Gui_HandleBtnArrowLeftDown: unhandled menu LF case 99 for KBDOWN_LEFT\n"},
        {"RIGHT", "Gui_HandleBtnArrowRightDown: unhandled menu AR case 99 for KBDOWN_RIGHT\n"},
        {"F1", "Gui_HandleBtnFuction1Down: unhandled menu F1 case 99 for KBDOWN_FUNCTION1\n"},
        {"F2", "Gui_HandleBtnFuction2Down: unhandled menu F2 case 99 for KBDOWN_FUNCTION2\n"},
        {"F3", "Gui_HandleBtnFuction3Down: unhandled menu F3 case 99 for KBDOWN_FUNCTION3\n"},
    };
    std::string scenario;
    // The keys fall at 1.0, 1.1 and so on up to 1.9, well before the SIGINT at 3.0 that ends the
    // run. A new row shifts only the keys after it, but the last must stay below 3.0.
    double t = 1.0;
    for (const Case& c : cases) {
        char line[40];
        snprintf(line, sizeof line, "%.1f %s\n", t, c.key);
        scenario += line;
        t += 0.1;
    }
    std::string out = run(scenario + "3.0 signal INT\n");
    for (const Case& c : cases)
        EXPECT_TRUE(has(out, c.line)) << c.key;
    // The main loop prints UNHANDLED in capitals for a code that has no dispatcher. The
    // dispatchers' own lines use lower case, so this shows that all ten codes were routed.
    EXPECT_FALSE(has(out, "UNHANDLED"));
}

// The whole output is compared, not searched, so one extra line from any of the three keys fails
// the test.
TEST_F(Dispatch, UpDownAndF3ReleaseOnAnUnlistedMenuPrintNothing)
{
    std::string out = run("1.0 UP\n1.1 DOWN\n1.2 F3_UP\n2.0 signal INT\n");
    EXPECT_EQ(out, "qordaapp: signal_int_handler: got signal SIGINT (2)\n");
}

TEST_F(Dispatch, EnterSetsNoAndF2SetsYesWhateverTheScreen)
{
    // Static, because the timer callback is a lambda without captures and cannot reach a local of
    // the test.
    static uint32_t seen[4];
    (void)start_event(EVENT_SENSOR_READOUT, 1050, 1, [] {
        // The callback runs at 1.05 s, between ENTER at 1.0 and F2 at 1.5, and so records what
        // ENTER alone left: No set, Yes clear. F2's effect is read after the run.
        seen[0] = questionNo;
        seen[1] = questionYes;
    });
    run("1.0 ENTER\n1.5 F2\n2.0 signal INT\n");
    EXPECT_EQ(seen[0], 1u);
    EXPECT_EQ(seen[1], 0u);
    EXPECT_EQ(questionYes, 1u);
}

TEST_F(Dispatch, KeyPressCheckReachesTheDispatchersAndBothReleases)
{
    (void)start_event(EVENT_SENSOR_READOUT, 500, 1, [] {
        // While this callback loops, the main loop reads no keys, so all three go through
        // key_press_check. Each sleep moves virtual time on towards the next key, and the 2 s
        // bound ends the loop if a key is never taken.
        while (sim_keypad_pending() > 0 && sim_now_us() < 2000000) {
            key_press_check();
            board_sleep_us(10000);
        }
    });
    std::string out = run("0.6 LEFT\n0.7 SAVE_UP\n0.8 MEASURE_UP\n3.0 signal INT\n");
    EXPECT_TRUE(has(out, "Gui_HandleBtnArrowLeftDown: unhandled menu LF case 99 for KBDOWN_LEFT\n"));
    EXPECT_TRUE(has(out, "Gui_HandleBtnSaveUp: unhandled menu Save case 99 for KBUP_MEMSAVE\n"));
    EXPECT_TRUE(has(out, "Gui_HandleBtnMeasureUp: unhandled menu case 99 for KBUP_MEMPLUS\n"));
}

// All six presses must land on the return menu. On the main menu F1 and F3 print the unhandled
// line and still go back, while F2 goes back without it.
TEST_F(Dispatch, FunctionKeysOnTheMainAndLowBatteryScreensGoBack)
{
    struct Case {
        MenuId menu;
        const char* key;
        bool unhandled_line;
    } cases[] = {
        {MainMenu, "F1", true},        {MainMenu, "F2", false},       {MainMenu, "F3", true},
        {LowBatteryMenu, "F1", false}, {LowBatteryMenu, "F2", false}, {LowBatteryMenu, "F3", false},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh board and clock, or its key at 1.0 would lie in the past. The
        // call also puts nav.menu at 99, so the case's own menu is set after it.
        SetUp();
        nav.menu = c.menu;
        // InvalidPCB is neither of the two screens under test, so finding it in nav.menu proves
        // that the return menu was followed.
        set_return_menu(InvalidPCB, 0);
        std::string out = run(std::string("1.0 ") + c.key + "\n2.0 signal INT\n");
        EXPECT_EQ(nav.menu, InvalidPCB) << c.menu << c.key;
        EXPECT_EQ(has(out, "unhandled menu"), c.unhandled_line) << c.menu << c.key;
    }
}

TEST_F(Dispatch, InvalidBoardNoticeIsTheFirstScreenAndEnterLeavesIt)
{
    PcbNr = INVALID_PCB_NUMBER;
    std::string out = run("1.0 ENTER\n2.0 signal INT\n");
    EXPECT_EQ(nav.old_menu, InvalidPCB);
    EXPECT_TRUE(has(out, "InvalidPcb_HandleBtnEnter: Entering.\nExiting InvalidPCB."));
    EXPECT_EQ(compare_golden("frame_invalid_pcb_main_menu"), "");
}

TEST_F(Dispatch, InvalidDatabaseNoticeSwitchesOffWithEnter)
{
    invalid_database = 1;
    PcbNr = INVALID_PCB_NUMBER;  // the database notice comes first
    // 99 is a value the run is not expected to return, so the 1 below must come from open_gui. A
    // loop ended by the SIGINT alone would give 0.
    uint32_t code = 99;
    run("1.0 ENTER\n2.0 signal INT\n", &code);
    EXPECT_EQ(code, 1u);  // the armed request confirmed
    EXPECT_EQ(nav.menu, InvalidDatabaseMenu);
    EXPECT_EQ(nav.smenu, 2);
    EXPECT_EQ(nav.preview_menu, InvalidDatabaseMenu);
    EXPECT_EQ(compare_golden("frame_invalid_database"), "");
}

TEST_F(Dispatch, InvalidDatabaseOwnEnterEndsWithCodeTwo)
{
    // F1 disarms the request; the notice has no return case, so the
    // measurement screen of the internal sensor follows.
    invalid_database = 1;
    run("1.0 F1\n2.0 signal INT\n");
    EXPECT_EQ(nav.menu, SensorUSMenu);
    EXPECT_EQ(nav.smenu, StatiqueSMenu);
    // On the notice itself Enter reaches its own handler.
    nav.menu = InvalidDatabaseMenu;
    // With the request still armed, Enter would count as its confirmation and give reason 1.
    // Clearing both values lets reason 2 and the flag come from the notice's own handler.
    exit_confirm = 0;
    exit_flag = 0;
    std::string out = printed(Gui_HandleBtnEnterDown);
    EXPECT_EQ(exit_reason, 2u);
    EXPECT_EQ(exit_flag, 1u);
    EXPECT_TRUE(has(out, "ExitCurrentMenu: unhandled menu case 71\n"));
}

TEST_F(Dispatch, OnOnTheMessageBoxClosesItUnlessTheRequestIsArmed)
{
    nav.menu = InfoMenu;
    set_return_menu(InvalidPCB, 0);
    // The same key is pressed twice on the same box. Armed, it leaves the box open; disarmed, it
    // closes the box to the return menu and does not arm a new request, as the last check shows.
    exit_confirm = 1;
    std::string out = printed(Gui_HandleBtnPowerOnDown);
    EXPECT_EQ(nav.menu, InfoMenu);
    exit_confirm = 0;
    out = printed(Gui_HandleBtnPowerOnDown);
    EXPECT_EQ(nav.menu, InvalidPCB);
    EXPECT_EQ(exit_confirm, 0);
}

}  // namespace
