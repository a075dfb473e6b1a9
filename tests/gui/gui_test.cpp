// The main loop and key input, in this process, on the simulated board's
// keypad and timer on virtual time.  Each run ends with a SIGINT from the
// scenario, as from Ctrl-C.
#include "gui/gui.h"
#include "support/text.h"

#include "board/board.h"
#include "board/sim/sim.h"
#include "core/event.h"
#include "app/qordaapp.h"
#include "gui/navigation.h"
#include "support/instrument_run.h"

#include <gtest/gtest.h>

namespace {

class MainLoop : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim_reset();
        sim_set_virtual_time(true);
        sim_set_root(test_root("mainloop"));
        install_signal_handlers();
        ASSERT_EQ(open_event_device(), 0);
        exit_flag = 0;
        exit_reason = 0;
        exit_confirm = 0;
        key_lock = 0;
        connection_bits = 0;
        device_failure_count = 0;
        nav = NavigationState{};
        gui_first_screen = nullptr;  // the frame starts from a clear screen
    }

    // Runs open_gui on the scenario; returns what it printed.
    std::string run(const std::string& scenario, uint32_t* code = nullptr)
    {
        EXPECT_EQ(sim_scenario_text(scenario), 0);
        testing::internal::CaptureStdout();
        uint32_t c = open_gui();
        if (code)
            *code = c;
        return testing::internal::GetCapturedStdout();
    }

    double key_time(uint32_t code)
    {
        char want[32];
        snprintf(want, sizeof want, " key 0x%x after ", code);
        for (const std::string& l : sim_journal_lines())
            if (l.find(want) != std::string::npos)
                return std::stod(l);
        return -1;
    }
};

TEST_F(MainLoop, UnhandledCodeIsPrintedAndTheNextReadFollowsAtOnce)
{
    std::string out = run("1.0 0x20\n1.0 0x81\n1.5 signal INT\n");
    EXPECT_TRUE(has(out, "open_gui: UNHANDLED keyboard code 0x20\n"));
    EXPECT_TRUE(has(out, "open_gui: UNHANDLED keyboard code 0x81\n"));  // a release outside 0x83..0x85
    EXPECT_DOUBLE_EQ(key_time(0x20), 1.0);
    EXPECT_DOUBLE_EQ(key_time(0x81), 1.0);  // no 10 ms sleep in between
}

// In real time, a burst of 10,000 unknown codes (each skips the pass's
// sleep) still leaves the timers served: every callback of slots 0 and 14
// due meanwhile runs.
int status_line_runs = 0;
int usb_check_runs = 0;

TEST_F(MainLoop, ABurstOfUnknownCodesLeavesTheTimersServed)
{
    sim_set_virtual_time(false);
    status_line_runs = usb_check_runs = 0;
    gui_first_screen = [] {
        (void)start_event(EVENT_STATUS_LINE, 100, 0, [] { ++status_line_runs; });
        (void)start_event(EVENT_USB_CHECK, 200, 0, [] { ++usb_check_runs; });
    };
    const uint64_t start = board_monotonic_us();
    for (int i = 0; i < 10000; ++i)
        sim_keypad_push(start + 200000, 0x20);
    const std::string out = run("1.5 signal INT\n");
    gui_first_screen = nullptr;
    const double seconds = static_cast<double>(board_monotonic_us() - start) / 1e6;
    EXPECT_EQ(count_of(out, "open_gui: UNHANDLED keyboard code 0x20\n"), 10000u);
    // Every period that ran out was served (one may be due at the end).
    EXPECT_GE(status_line_runs, static_cast<int>(seconds / 0.1) - 1) << seconds;
    EXPECT_GE(usb_check_runs, static_cast<int>(seconds / 0.2) - 1) << seconds;
}

TEST_F(MainLoop, ReleaseCodesThatAreDispatchedAreNotUnhandled)
{
    std::string out = run("1.0 F3_UP\n1.1 SAVE_UP\n1.2 MEASURE_UP\n1.5 signal INT\n");
    EXPECT_FALSE(has(out, "UNHANDLED"));
}

TEST_F(MainLoop, KeyLockDropsKeysUntilAReleaseCode)
{
    // A screen shows itself with the key lock on: a plug code neither
    // clears it nor is dispatched, ON is dropped, a release clears it.
    (void)start_event(EVENT_SENSOR_READOUT, 500, 1, [] { key_lock = 1; });
    std::string out = run("1.0 ON\n1.1 PLUG2\n1.2 0x8a\n1.3 ON\n2.0 signal INT\n");
    EXPECT_EQ(connection_bits, 0u);
    EXPECT_EQ(key_lock, 0u);
    EXPECT_FALSE(has(out, "UNHANDLED"));  // the release only cleared the lock
    size_t on = out.find("KB ON!!!!! ");
    ASSERT_NE(on, std::string::npos);
    EXPECT_EQ(out.find("KB ON!!!!! ", on + 1), std::string::npos);  // only the second ON
    EXPECT_EQ(exit_confirm, 1);  // the second ON armed the request
}

TEST_F(MainLoop, MaskedKeyIsDropped)
{
    (void)start_event(EVENT_SENSOR_READOUT, 500, 1, [] { Gui_SetEnabledKeys(KEYMASK_ALL & ~KEYMASK_ON); });
    std::string out = run("1.0 ON\n1.5 signal INT\n");
    EXPECT_FALSE(has(out, "KB ON"));
    EXPECT_FALSE(has(out, "UNHANDLED"));
    EXPECT_EQ(exit_confirm, 0);
}

TEST_F(MainLoop, PlugAndUnplugCodesKeepTheConnectionBits)
{
    run("1.0 PLUG1\n1.1 PLUG5\n1.2 PLUG3\n1.3 UNPLUG1\n2.0 signal INT\n");
    EXPECT_EQ(connection_bits, 4u | 16u);
}

TEST_F(MainLoop, MaskHelpers)
{
    init_gui();
    EXPECT_EQ(key_enable_mask, 0u);
    Gui_EnableAllKeys();
    EXPECT_EQ(key_enable_mask, 0xFFFu);
    Gui_SetEnabledKeys(KEYMASK_F1 | KEYMASK_ENTER);
    EXPECT_EQ(Gui_IsKeyEnabled(KEYMASK_F1), 1);
    EXPECT_EQ(Gui_IsKeyEnabled(KEYMASK_F1 | KEYMASK_ENTER), 1);
    EXPECT_EQ(Gui_IsKeyEnabled(KEYMASK_F1 | KEYMASK_F2), 0);  // every bit must be set
    Gui_DisableAllKeys();
    EXPECT_EQ(key_enable_mask, 0u);
}

TEST_F(MainLoop, OnThenEnterEndsTheLoopWithCodeOne)
{
    uint32_t code = 99;
    std::string out = run("1.0 ON\n2.9 ENTER\n5.0 signal INT\n", &code);
    EXPECT_EQ(code, 1u);
    EXPECT_EQ(key_lock, 1u);
    EXPECT_TRUE(has(out, "KB ON!!!!! exit application qordax : 0 \n"));
    EXPECT_TRUE(has(out, "Gui_HandleBtnPowerOnDown: unhandled menu case 0 for KBDOWN_ON => user wants to exit.\n"));
    EXPECT_TRUE(has(out, "je quitte le variable mixer 2\nConfirm !!!!! exit application qordax : 1 \n"));
    EXPECT_NEAR(sim_now_us() / 1e6, 2.91, 0.001);
}

TEST_F(MainLoop, OnThenF1CancelsAndRestoresTheTimers)
{
    int ticks = 0;
    static int* counter;
    counter = &ticks;
    (void)start_event(EVENT_STATUS_LINE, 100, 0, [] { ++*counter; });
    nav.menu = 31;
    nav.smenu = 2;
    uint32_t code = 99;
    std::string out = run("1.0 ON\n1.5 F1\n2.0 signal INT\n", &code);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(exit_confirm, 0);
    EXPECT_EQ(nav.old_menu, 31);  // the confirmation recorded its return screen
    EXPECT_EQ(nav.old_smenu, 2);
    EXPECT_TRUE(sim_event_slot_running(EVENT_STATUS_LINE));
    EXPECT_FALSE(sim_event_slot_running(EVENT_POPUP));
    // Slot 0 stood still during the confirmation: about 10 + 5 of 20 ticks.
    EXPECT_GE(ticks, 14);
    EXPECT_LE(ticks, 16);
}

TEST_F(MainLoop, OtherKeysAreDroppedWhileTheShutdownRequestIsArmed)
{
    uint32_t code = 99;
    std::string out = run("1.0 ON\n1.5 UP\n1.6 0x20\n1.7 PLUG1\n2.0 signal INT\n", &code);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(exit_confirm, 1);  // still armed: 3 s have not passed
    EXPECT_FALSE(has(out, "UNHANDLED"));
    EXPECT_EQ(connection_bits, 0u);
}

TEST_F(MainLoop, ConfirmationRunsOutAfterThreeSeconds)
{
    uint32_t code = 99;
    run("1.0 ON\n4.1 ENTER\n5.0 signal INT\n", &code);
    EXPECT_EQ(code, 0u);  // Enter came after the close
    EXPECT_EQ(exit_confirm, 0);
}

TEST_F(MainLoop, DeviceFailureEndsTheLoopAfterEightHundredPasses)
{
    device_failure_count = 1;
    uint32_t code = 99;
    run("20.0 signal INT\n", &code);
    EXPECT_EQ(code, 4u);
    EXPECT_NEAR(sim_now_us() / 1e6, 8.0, 0.011);
}

TEST_F(MainLoop, SigintLineIsPrintedBeforeTheLoopReturns)
{
    std::string out = run("0.5 signal INT\n");
    EXPECT_EQ(out, "qordaapp: signal_int_handler: got signal SIGINT (2)\n");
}

// key_press_check reads through the main loop's descriptor; the loop opens
// it, so these run a timer callback inside a running loop.

TEST_F(MainLoop, KeyPressCheckIgnoresTheMaskAndLetsOnPassTheLock)
{
    static int step;
    step = 0;
    (void)start_event(EVENT_SENSOR_READOUT, 500, 1, [] {
        Gui_DisableAllKeys();
        key_lock = 1;
        // ON passes a set key lock and the mask: it arms the shutdown request.
        while (key_press_check() == 0 && exit_confirm == 0 && step++ < 1000)
            board_sleep_us(10000);
    });
    std::string out = run("0.6 ON\n3.0 signal INT\n");
    EXPECT_TRUE(has(out, "KB ON!!!!! exit application qordax : 0 \n"));
}

TEST_F(MainLoop, KeyPressCheckDisarmsOnAnyKeyButEnter)
{
    static int results[3];
    (void)start_event(EVENT_SENSOR_READOUT, 500, 1, [] {
        exit_confirm = 1;
        while (exit_confirm == 1 && sim_now_us() < 2000000) {
            key_press_check();
            board_sleep_us(10000);
        }
        results[0] = exit_confirm;
        results[1] = static_cast<int>(exit_flag.load());
    });
    run("0.7 LEFT\n3.0 signal INT\n");
    EXPECT_EQ(results[0], 0);
    EXPECT_EQ(results[1], 0);
}

TEST_F(MainLoop, KeyPressCheckConfirmsOnEnterAndPrintsItsOwnUnhandledLine)
{
    static std::string printed;
    (void)start_event(EVENT_SENSOR_READOUT, 500, 1, [] {
        while (sim_keypad_pending() > 0 && sim_now_us() < 2000000) {
            key_press_check();
            board_sleep_us(10000);
        }
    });
    uint32_t code = 99;
    std::string out = run("0.6 F3_UP\n0.7 0x55\n0.8 ON\n0.9 ENTER\n3.0 signal INT\n", &code);
    EXPECT_TRUE(has(out, "key_press_check: UNHANDLED keyboard code 0x83\n"));
    EXPECT_TRUE(has(out, "key_press_check: UNHANDLED keyboard code 0x55\n"));
    EXPECT_EQ(code, 1u);
}

TEST_F(MainLoop, KeyPressCheckKeyWaitsForOneCode)
{
    static int got[2];
    (void)start_event(EVENT_SENSOR_READOUT, 500, 1, [] {
        key_lock = 1;
        got[0] = key_press_check_key(KEY_ENTER);  // nothing has arrived
        board_sleep_us(200000);
        got[1] = key_press_check_key(KEY_ENTER);  // the F1 of 0.6
        board_sleep_us(200000);
        got[0] += 10 * key_press_check_key(KEY_ENTER);
    });
    run("0.6 F1\n0.8 ENTER\n2.0 signal INT\n");
    EXPECT_EQ(got[0], 10);
    EXPECT_EQ(got[1], 0);
    EXPECT_EQ(key_lock, 0u);  // cleared after its read
}

}  // namespace
