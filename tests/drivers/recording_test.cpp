// The recording loop on the simulated converter: samples of a known signal
// recorded, read, mean-corrected, filtered and handed on.
#include "drivers/recording.h"

#include "board/board.h"
#include "board/sim/sim.h"
#include "core/boardvariant.h"
#include "core/event.h"
#include "drivers/acadc.h"
#include "drivers/accel.h"
#include "drivers/analogcontrol.h"
#include "drivers/wave.h"
#include "support/instrument_run.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// The hooks' lambdas capture nothing and report through these variables. The set-up resets them
// all except the two counts, which mean something only after a recording in the same test. A
// bar_context of -1 stands for no bar shown.
int bar_context = -1;
int finished_us = 0, finished_accel = 0, spectrum_n = 0, slot0_ticks = 0;
float post_acc = -1, post_vel = -1;
uint32_t counts_recorded = 0, counts_requested = 0;
int trigger_source = TRIGGER_FREE_RUN;

// Each test records from a simulated converter on virtual time. The signal goes from the scenario
// through the converter into the recording loop, which calls the hooks and writes below the test's
// own root. At 8000 samples a second, 16000 samples take two virtual seconds. The hooks are
// globals that outlive a test, so they are renewed before it and taken out after it.
class Recording : public ::testing::Test {
protected:
    std::string root;
    void SetUp() override
    {
        sim_reset();
        sim_set_virtual_time(true);
        root = test_root("recording");
        sim_set_root(root);
        // An ordinary board (5.0 V reference), as the program takes it
        // until the board identity decides.
        sim_set_reference_volts(5.0);
        ASSERT_EQ(open_event_device(), 0);
        ASSERT_EQ(analogcontrol_fpgamap(), 0);
        ASSERT_EQ(acadc_fpgamap(), 0);
        ASSERT_EQ(acadc_select_channel(1), 0);
        acadc_set_samplerate(8000);
        bar_context = -1;
        finished_us = finished_accel = spectrum_n = slot0_ticks = 0;
        post_acc = post_vel = -1;
        trigger_source = TRIGGER_FREE_RUN;
        // Starting from default hooks keeps a setting such as the accelerometer flag of one test
        // out of the next.
        recording_hooks = RecordingHooks{};
        recording_hooks.trigger_source = [] { return trigger_source; };
        recording_hooks.show_bar = [](int c) { bar_context = c; };
        recording_hooks.finished = [] { ++finished_us; };
        recording_hooks.menu = 31;
        recording_hooks.counts = [](uint32_t r, uint32_t q) {
            counts_recorded = r;
            counts_requested = q;
        };
        recording_hooks.spectrum = [](const int16_t*, uint32_t n) { spectrum_n = static_cast<int>(n); };
        accel_post_calc_hook = [](float a, float v) {
            post_acc = a;
            post_vel = v;
        };
        // Every test starts with this 0.5 V RMS sine at 1 kHz. Tests that need another signal
        // replace it with their own scenario text.
        ASSERT_EQ(sim_scenario_text("signal 1 sine 0.5 1000\n"), 0);
        (void)start_event(EVENT_STATUS_LINE, 100, 0, [] { ++slot0_ticks; });
    }
    void TearDown() override
    {
        accel_post_calc_hook = nullptr;
        recording_hooks = RecordingHooks{};
        // The progress callback is set back to the no-op function, since some tests install
        // lambdas that cancel the recording.
        acadc_progress_callback = acadc_progress_noop;
        (void)acadc_close();
        (void)analogcontrol_fpgaunmap();
    }
    std::string sox(const std::string& args) { return command_output("sox " + args); }
    // Finds the named row of the sox statistics and reads the number after its next colon; stod
    // skips the blanks in between. A missing row gives -1, which none of the expected values comes
    // near.
    static double stat_value(const std::string& stat, const std::string& name)
    {
        size_t at = stat.find(name);
        return at == std::string::npos ? -1 : std::stod(stat.substr(stat.find(':', at) + 1));
    }
};

TEST_F(Recording, OddCountIsRaisedByOneAndTheFileOpensInSox)
{
    ASSERT_EQ(host_tool_missing("sox", "sox"), "");
    testing::internal::CaptureStdout();
    // Both counts reported to the hook are the raised one, so the caller sees 16002 as requested,
    // not its own 16001.
    ASSERT_EQ(acadc_record_log(16001, "/home/recording1.wav", RECORD_WAVE), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("acadc_record_log: End of mesurement\n"), std::string::npos);
    EXPECT_EQ(finished_us, 1);
    EXPECT_EQ(counts_recorded, 16002u);
    EXPECT_EQ(counts_requested, 16002u);
    std::string file = root + "/home/recording1.wav";
    // A 44-byte WAV header and two bytes a sample: 32048 bytes. At 8000 Hz that is 16002 / 8000 =
    // 2.00025 s, checked below.
    EXPECT_EQ(read_file(file).size(), 44u + 2 * 16002);
    std::string stat = sox(file + " -n stat");
    EXPECT_DOUBLE_EQ(stat_value(stat, "Samples read"), 16002);
    EXPECT_NEAR(stat_value(stat, "Length (seconds)"), 2.00025, 1e-4);
    // 0.5 V RMS at 5 V over 65535 steps: 6553 LSB of 32768 full scale.
    EXPECT_NEAR(stat_value(stat, "RMS     amplitude"), 6553.0 / 32768, 0.005);
    EXPECT_NEAR(stat_value(stat, "Rough   frequency"), 1000, 50);
    EXPECT_NE(sox("--i -r " + file).find("8000"), std::string::npos);
}

// A full disk: the recording whose file did not fit fails and leaves no
// part of the file behind, so no row can name it.
TEST_F(Recording, AFullDiskFailsTheRecordingAndLeavesNoFile)
{
    // The file would need 44 + 32000 bytes, so the space runs out part of the way through.
    sim_set_file_space(10000);
    testing::internal::CaptureStdout();
    EXPECT_NE(acadc_record_log(16000, "/home/recording1.wav", RECORD_WAVE), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(file_exists(root + "/home/recording1.wav"));
    // -1 lifts the limit. The second recording to the same path shows that the failure left
    // nothing behind that would block it.
    sim_set_file_space(-1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(acadc_record_log(16000, "/home/recording1.wav", RECORD_WAVE), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(read_file(root + "/home/recording1.wav").size(), 44u + 2 * 16000);
}

TEST_F(Recording, TimersAreSuspendedDuringTheRecordingAndBackOnceAfter)
{
    // Turns false at the first callback that finds the slot stopped. It starts as true, so a
    // callback that is never called fails the test as well.
    static bool running_during = true;
    acadc_progress_callback = [](int) { running_during = running_during && sim_event_slot_running(EVENT_STATUS_LINE); };
    testing::internal::CaptureStdout();
    ASSERT_EQ(acadc_record_log(800, nullptr, RECORD_WAVE), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(running_during);
    EXPECT_TRUE(sim_event_slot_running(EVENT_STATUS_LINE));
    EXPECT_EQ(slot0_ticks, 0);
    // Ten steps of 10 ms make up one period of the slot. Exactly one tick shows that the time
    // spent recording is not made up for and that the slot was not started twice.
    for (int i = 0; i < 10; ++i) {
        board_sleep_us(10000);
        poll_events();
    }
    EXPECT_EQ(slot0_ticks, 1);
}

TEST_F(Recording, StalledDriverEndsTheRecordingIncomplete)
{
    ASSERT_EQ(sim_scenario_text("acadc_stall_at 15000\n"), 0);
    testing::internal::CaptureStdout();
    // The count stops at 15000 of 16000. The loop nudges the driver once, gives up and returns 1;
    // the incomplete file does not stay and the end handler is not called.
    EXPECT_EQ(acadc_record_log(16000, "/home/recording2.wav", RECORD_WAVE), 1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Stable FIFO END\n"), std::string::npos);
    EXPECT_NE(out.find("number of session samples warning 15000 vs requested samples 16000"), std::string::npos);
    EXPECT_EQ(sim_acadc_nudges(), 1u);
    EXPECT_FALSE(file_exists(root + "/home/recording2.wav"));
    EXPECT_EQ(finished_us, 0);
    EXPECT_TRUE(sim_event_slot_running(EVENT_STATUS_LINE));
}

TEST_F(Recording, CountThatStandsStillEndsAsAStallWithinThePollBound)
{
    // A guard in place of a hang: a loop still polling after 5 s is cancelled.
    static uint64_t t0;
    acadc_progress_callback = [](int) {
        if (board_monotonic_us() - t0 > 5000000)
            acadc_cancel_recording();
    };
    const struct {
        const char* setting;  // the converter's fault
        uint32_t recorded;
        uint64_t stalled_at_us;  // when the count stood still
    } cases[] = {
        {"acadc_stall on\n", 0, 0},  // a start that never counts a sample
        {"acadc_pause 6000 2.0\n", 6000, 750000},  // a pause past the stall end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        // Both faults are switched off first, so the second case does not inherit the stall of the
        // first.
        ASSERT_EQ(sim_scenario_text(std::string("acadc_stall off\nacadc_pause off\n") + c.setting), 0);
        // The nudge counter runs on through both cases, so the difference is checked.
        const unsigned nudges = sim_acadc_nudges();
        bar_context = -1;
        t0 = board_monotonic_us();
        testing::internal::CaptureStdout();
        EXPECT_EQ(acadc_record_log(16000, "/home/recording7.wav", RECORD_WAVE), 1);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("Stable FIFO END\n"), std::string::npos);
        EXPECT_NE(
            out.find("number of session samples warning " + std::to_string(c.recorded) + " vs requested samples 16000"),
            std::string::npos);
        EXPECT_EQ(sim_acadc_nudges(), nudges + 1);
        // A cancel also returns 1, so the untouched bar context is what tells a stall from the
        // guard above.
        EXPECT_EQ(bar_context, -1);  // not cancelled
        // The count stands from the poll at that time on: 23 stalled polls
        // after the first two, 24 sleeps of 50 ms.
        EXPECT_EQ(board_monotonic_us() - t0, c.stalled_at_us + 24u * 50000u);
        EXPECT_FALSE(file_exists(root + "/home/recording7.wav"));
        EXPECT_EQ(finished_us, 0);
        EXPECT_TRUE(sim_event_slot_running(EVENT_STATUS_LINE));
    }
}

TEST_F(Recording, StallCounterStartsAgainWhenSamplesComeAgain)
{
    // Two pauses of 0.8 s (16 polls each, the nudge after the sixth): each
    // below the stall end, together above it.
    ASSERT_EQ(sim_scenario_text("acadc_pause 4000 0.8\nacadc_pause 10000 0.8\n"), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(acadc_record_log(16000, "/home/recording8.wav", RECORD_WAVE), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("Stable FIFO END"), std::string::npos);
    EXPECT_EQ(sim_acadc_nudges(), 2u);  // one per pause
    EXPECT_EQ(finished_us, 1);
    // The pauses delay the samples but lose none: the file has its full length.
    EXPECT_EQ(read_file(root + "/home/recording8.wav").size(), 44u + 2 * 16000);
}

TEST_F(Recording, CancelReturnsOneAndShowsTheBar)
{
    acadc_progress_callback = [](int p) {
        // The cancel comes from inside the recording loop, through its own progress callback.
        if (p > 40)
            acadc_cancel_recording();
    };
    testing::internal::CaptureStdout();
    EXPECT_EQ(acadc_record_log(16000, "/home/recording3.wav", RECORD_WAVE), 1);
    testing::internal::GetCapturedStdout();
    // The return value 1 is shared with a stall; the bar is what marks the cancel.
    EXPECT_EQ(bar_context, RECORDING_BAR_CANCELLED);
    EXPECT_FALSE(file_exists(root + "/home/recording3.wav"));
    EXPECT_TRUE(sim_event_slot_running(EVENT_STATUS_LINE));
}

TEST_F(Recording, TriggerThatNeverComesIsGivenUp)
{
    ASSERT_EQ(sim_scenario_text("acadc_hold_trigger on\n"), 0);
    // The hook reads this variable when it is called, so setting it here is enough to change the
    // trigger.
    trigger_source = TRIGGER_HARDWARE;
    uint64_t t0 = board_monotonic_us();
    testing::internal::CaptureStdout();
    EXPECT_EQ(acadc_record_log(8000, "/home/recording4.wav", RECORD_WAVE), 1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(bar_context, RECORDING_BAR_CANCELLED);
    // The loop gives up after 61 to 62 s of virtual time, so the test itself does not wait that
    // long.
    EXPECT_GE(board_monotonic_us() - t0, 61000000u);
    EXPECT_LT(board_monotonic_us() - t0, 62000000u);
    EXPECT_FALSE(file_exists(root + "/home/recording4.wav"));

    testing::internal::CaptureStdout();
    // The triggered recording reports a trigger that never comes with the same 1, and leaves no
    // file either.
    EXPECT_EQ(acadc_record_triggered(8000, "/home/recording5.wav"), 1);
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(file_exists(root + "/home/recording5.wav"));
}

TEST_F(Recording, TriggeredRecordingAndTriggerTest)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(acadc_record_triggered(4000, "/home/recording6.wav"), 0);
    // The trigger test answers 1 where the recording above answers 0, with the same signal and the
    // same count.
    EXPECT_EQ(acadc_trigger_test(4000), 1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Start Trigger function.\n"), std::string::npos);
    EXPECT_NE(out.find("Start Trigger test function.\n"), std::string::npos);
    EXPECT_EQ(read_file(root + "/home/recording6.wav").size(), 44u + 8000);
}

TEST_F(Recording, SpectrumGetsTheSamplesWithoutAnEndHandler)
{
    testing::internal::CaptureStdout();
    // Without a path no file is asked for; the samples go to the spectrum hook instead, and the
    // end handler stays silent.
    EXPECT_EQ(acadc_record_log(2048, nullptr, RECORD_SPECTRUM), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(spectrum_n, 2048);
    EXPECT_EQ(finished_us, 0);
}

TEST_F(Recording, AccelerometerRecordingIsFilteredAndPostCalculated)
{
    // The end handler now counts in its own variable, so it is clear that the handler set for this
    // recording ran.
    recording_hooks.finished = [] { ++finished_accel; };
    recording_hooks.accelerometer = true;
    recording_hooks.menu = 58;
    acadc_set_samplerate(32000);
    // The DC part tests the mean correction: left in, it would raise the RMS from 0.5 V to about
    // 1.12 V, far outside the 10 % allowed.
    ASSERT_EQ(sim_scenario_text("signal 1 sine 0.5 160\nsignal 1 dc 1.0\n"), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(acadc_record_log(64000, nullptr, RECORD_ACCEL_ONLY), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("==========>  sample record divider = 8 \n"), std::string::npos);
    EXPECT_NE(out.find("acadc_record_log : Static - Accelero Post Calculation\n"), std::string::npos);
    EXPECT_EQ(finished_accel, 1);
    // The block RMS of the sine: 6553 LSB at 5 V / 65535 per LSB, times 100
    // (in hundredths), passed through the 10 kHz set at 32 kHz.
    double want = 6553.0 * 1.02 * 5.0 / 65535 * 100 * 100;
    EXPECT_NEAR(post_acc, want, want * 0.1);
    EXPECT_GT(post_vel, 0);
}

TEST_F(Recording, PostCalculationOfAShortRecordingIsZero)
{
    std::vector<int16_t> half_second(4000, 100);
    testing::internal::CaptureStdout();
    // 4000 samples at 8000 Hz are half a second. The hook is still called, with zeros; the -1 from
    // the set-up would remain if it were not.
    postProccessDataAccel(half_second.data(), 4000, 8000);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(post_acc, 0.0f);
    EXPECT_EQ(post_vel, 0.0f);
}

TEST_F(Recording, CaptureBlockRemovesTheMeanAndFailsWhenShort)
{
    // The sine of the set-up has to be switched off first, because a DC line adds to it instead of
    // replacing it.
    ASSERT_EQ(sim_scenario_text("signal 1 off\nsignal 1 dc 1.0\n"), 0);
    std::vector<int16_t> block(16000);
    ASSERT_EQ(acadc_record_block(16000, block.data()), 0);
    EXPECT_NEAR(block[100], 0, 1);  // 13107 LSB of DC removed
    EXPECT_NEAR(block[15999], 0, 1);
    ASSERT_EQ(sim_scenario_text("acadc_stall_at 8000\n"), 0);
    testing::internal::CaptureStdout();
    // A short block is -1 here, not the 1 that acadc_record_log returns.
    EXPECT_EQ(acadc_record_block(16000, block.data()), -1);
    testing::internal::GetCapturedStdout();
}

TEST_F(Recording, SoftwareReadOutOfAnAccelerometerSignal)
{
    ASSERT_EQ(sim_scenario_text("signal 1 sine 0.5 160\n"), 0);
    // The velocity history outlives a single call and a single test, so it is emptied before the
    // first block.
    accel_reset_history();
    float velocity = 0, acceleration = 0, peak = 0;
    // Three read-outs fill the velocity history, which spans three blocks.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(acadc_read_software_acceleration(&velocity, &acceleration, &peak, 214), 0);
    // 0.5 V RMS scaled by 5 / 65535 per LSB and 1.02, times 10.
    double volts = 6553.0 * 5.0 / 65535 * 1.02;
    // About 0.51 V times 10 gives 5.1; the peak is larger by the square root of two, about 7.2.
    EXPECT_NEAR(acceleration, volts * 10, volts * 10 * 0.05);
    EXPECT_NEAR(peak, volts * std::sqrt(2.0) * 10, volts * 10 * 0.1);
    EXPECT_GT(velocity, 0);
}

}  // namespace

namespace {

// The read-out on either reference of the board: the sine's RMS at the
// sensor, 0.1 V per g, whatever the converter's volts per step.
TEST_F(Recording, SoftwareReadOutReadsTheSensorOnBothReferences)
{
    struct Case {
        double reference;
        bool is4096;
    };
    for (const Case c : {Case{5.0, false}, Case{4.096, true}}) {
        SCOPED_TRACE(c.reference);
        sim_set_reference_volts(c.reference);
        // The simulated reference and the program's flag have to change together. With only one of
        // them changed, the reading would be off by 5 / 4.096, about 22 %.
        board_variant.referenceIs4096 = c.is4096;
        ASSERT_EQ(sim_scenario_text("signal 1 sine 0.5 160\n"), 0);
        accel_reset_history();
        float velocity = 0, acceleration = 0, peak = 0;
        ASSERT_EQ(acadc_read_software_acceleration(&velocity, &acceleration, &peak, 214), 0);
        // The same 5.1 is expected on both references, since the signal at the sensor is the same.
        EXPECT_NEAR(acceleration, 0.5 * 1.02 * 10, 0.05);
    }
    // The flag is global and the set-up does not reset it, so it is put back for the tests that
    // follow.
    board_variant.referenceIs4096 = false;
}

// A capture that comes short is a failure: nothing is computed and the
// velocity history keeps only the whole blocks.
TEST_F(Recording, ShortCaptureIsAFailureThatFeedsNoVelocity)
{
    ASSERT_EQ(sim_scenario_text("signal 1 sine 0.5 160\n"), 0);
    accel_reset_history();
    float velocity = 0, acceleration = 0, peak = 0;
    ASSERT_EQ(acadc_read_software_acceleration(&velocity, &acceleration, &peak, 214), 0);
    const float first = velocity;
    ASSERT_GT(first, 0);

    ASSERT_EQ(sim_scenario_text("acadc_stall_at 8000\n"), 0);
    // -1 cannot come from a valid read-out of this signal, so it shows whether the failed call
    // wrote a result.
    float v = -1, a = -1, p = -1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(acadc_read_software_acceleration(&v, &a, &p, 214), 1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(v, -1);
    EXPECT_EQ(a, -1);

    // A stall position of 0 lifts the fault, so the next capture is whole again.
    ASSERT_EQ(sim_scenario_text("acadc_stall_at 0\n"), 0);
    ASSERT_EQ(acadc_read_software_acceleration(&velocity, &acceleration, &peak, 214), 0);
    // Two whole blocks of three: the mean square doubled.
    EXPECT_NEAR(velocity, first * std::sqrt(2.0), first * 0.01);
}

}  // namespace
