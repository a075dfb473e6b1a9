// DC converter, tachometer and WAV playback against their board models.
#include "drivers/analogcontrol.h"
#include "drivers/dcadc.h"
#include "drivers/headphone.h"
#include "drivers/playback.h"
#include "drivers/rpm.h"
#include "drivers/wave.h"

#include "board/board.h"
#include "board/sim/sim.h"
#include "core/event.h"
#include "support/instrument_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>

namespace {

// Runs the DC converter, the tachometer and the WAV playback through their drivers while the board
// model supplies inputs, faults and a virtual clock. That clock moves with board calls instead of
// real time, so conversion times, periods and the end of a playback can be checked exactly. The
// converter tests need the analog register mapped as well, since measuring a socket also operates
// a switch there. Playback ends through timer events, so its tests have to sleep and poll in turns
// before they look at the result.
class Chain : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim_reset();
        sim_set_virtual_time(true);
        sim_set_root(test_root("chain"));
        ASSERT_EQ(analogcontrol_fpgamap(), 0);
        ASSERT_EQ(dcadc_fpgamap(), 0);
    }
    void TearDown() override
    {
        (void)dcadc_fpgaunmap();
        (void)analogcontrol_fpgaunmap();
    }
};

TEST_F(Chain, SocketResistorsThroughTheDivider)
{
    // An open socket reads as 5e8 ohms less the fixed 99.8. Floats of that size lie 32 apart, so
    // the value is 499999904 and a tolerance of 1 allows no other.
    struct Case {
        const char* setting;
        int socket;
        float ohms;
        float tolerance;
    } cases[] = {
        {"sensor2_resistor 10000", 2, 10000, 20},
        {"sensor3_resistor 1000", 3, 1000, 5},
        {"sensor2_resistor open", 2, 5e8f - 99.8f, 1},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(sim_scenario_text(c.setting), 0);
        float r = 0;
        ASSERT_EQ(dcadc_measure_sensor_resistor(c.socket, &r), 0) << c.setting;
        EXPECT_NEAR(r, c.ohms, c.tolerance) << c.setting;
    }
    // The socket's clock pull-down is switched on and stays on.
    EXPECT_TRUE(analogcontrol_shadow() & (1u << ANALOG_BIT_SENSOR2_SCK_PULLDOWN));
    EXPECT_TRUE(analogcontrol_shadow() & (1u << ANALOG_BIT_SENSOR3_SCK_PULLDOWN));
}

TEST_F(Chain, RawZeroGivesMinusTheOffset)
{
    ASSERT_EQ(sim_scenario_text("dc_input 0x02 0\n"), 0);
    float r = 1;
    ASSERT_EQ(dcadc_measure_sensor_resistor(2, &r), 0);
    // A reading of zero leaves just the subtraction of 99.8 ohms; the result is not raised to 0.
    EXPECT_NEAR(r, -99.8f, 1e-3);
    testing::internal::CaptureStdout();
    EXPECT_EQ(dcadc_measure_sensor_resistor(4, &r), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "unknown sensor \n");
}

TEST_F(Chain, StuckConverterTimesOut)
{
    ASSERT_EQ(sim_scenario_text("dcadc_busy_stuck on\n"), 0);
    float r = 0;
    testing::internal::CaptureStdout();
    // The busy time-out is -3 inside dcadc_manual_readdata, but the resistor measurement turns it
    // into -1 and adds a line of its own, so both texts appear.
    EXPECT_EQ(dcadc_measure_sensor_resistor(2, &r), -1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("dcadc_manual_readdata: timeout waiting for busy bit to go low.\n"), std::string::npos);
    EXPECT_NE(
        out.find("dcadc_measure_sensor_resistor: measuring sda sensor 2 (timeout or device not calibrated yet?)\n"),
        std::string::npos);
    testing::internal::CaptureStdout();
    EXPECT_EQ(dcadc_selfcalibration(), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "performing self calibration.\ntimeout waiting for state machine cycle to complete clock data.\n");
}

TEST_F(Chain, ConversionTakesItsTimeOnTheBoardClock)
{
    // Opens a window of its own on the registers, so the busy bit can be watched without the
    // driver's polling in between.
    int mem = board_open("/dev/mem", O_RDWR | O_SYNC);
    ASSERT_GE(mem, 0);
    BoardWindow* w = board_map_window(mem, 0x10000000, 4096);
    ASSERT_NE(w, nullptr);
    board_reg_write(w, DCADC_REG_COMMAND, DCADC_CMD_CONVERT_AN2);
    // A register read takes 1 us on the virtual clock. The first read after this sleep therefore
    // still falls inside the 100 us conversion and the second meets its end.
    board_sleep_us(99);
    EXPECT_NE(board_reg_read(w, DCADC_REG_COMMAND) & DCADC_BUSY, 0u);  // at 99 us
    EXPECT_EQ(board_reg_read(w, DCADC_REG_COMMAND) & DCADC_BUSY, 0u);  // a read later: 100 us
    board_unmap_window(w);
    (void)board_close(mem);

    // Through the driver: the data-ready read, the command, then the polls
    // until the 100 us have passed.
    int32_t raw = 0;
    uint64_t t0 = board_monotonic_us();
    ASSERT_EQ(dcadc_manual_readdata(&raw), 0);
    // An exact figure, because the clock moves with the driver's own board calls: one register
    // read more or less would change it.
    EXPECT_EQ(board_monotonic_us() - t0, 102u);

    // A conversion longer than the driver's 1001 polls is a busy time-out.
    ASSERT_EQ(sim_scenario_text("dcadc_conversion_us 2000\n"), 0);
    testing::internal::CaptureStdout();
    // At 1 us a poll, 1001 polls end long before the 2000 us are over. The -3 keeps this case
    // apart from the -1 of an unmapped converter.
    EXPECT_EQ(dcadc_manual_readdata(&raw), -3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "dcadc_manual_readdata: timeout waiting for busy bit to go low.\n");
}

TEST_F(Chain, UnmappedConverterRefusesEveryOperation)
{
    (void)dcadc_fpgaunmap();
    sim_window_clear_writes();
    // Noted after the unmapping, so that its own board calls do not count as calls of the
    // operations below.
    const size_t journalled = sim_journal_lines().size();
    float value = 7;
    int32_t raw = 7;
    testing::internal::CaptureStdout();
    EXPECT_EQ(dcadc_select_channel(3), -1);
    EXPECT_EQ(dcadc_manual_readdata(&raw), -1);
    EXPECT_EQ(dcadc_manual_readdata_repeat(5, &raw), -1);
    EXPECT_EQ(dcadc_measure_sensor_resistor(2, &value), -1);
    EXPECT_EQ(dcadc_measure_channel_voltage(5, &value), -1);
    EXPECT_EQ(dcadc_selfcalibration(), -1);
    EXPECT_EQ(dcadc_reset(), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // The outputs still hold the 7 they started with: a refused operation must leave the caller's
    // value alone.
    EXPECT_EQ(raw, 7);
    EXPECT_EQ(value, 7);
    EXPECT_TRUE(sim_window_writes().empty());
    EXPECT_EQ(sim_journal_lines().size(), journalled);  // no register call at all
    EXPECT_EQ(sim_dcadc_conversions(), 0u);
}

TEST_F(Chain, UnknownInputSetsAn2AndWritesNothing)
{
    ASSERT_EQ(dcadc_select_channel(8), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(dcadc_select_channel(12), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unknown channel 12!\n");
    EXPECT_EQ(sim_dcadc_mux(), 0x06u);
    float v = 0;
    ASSERT_EQ(sim_scenario_text("dc_input 0x05 1.5\n"), 0);
    // The measurement selects its input itself. Nothing is selected here after the refused 12, and
    // still the 1.5 V set on input 0x05 is read.
    ASSERT_EQ(dcadc_measure_channel_voltage(5, &v), 0);
    EXPECT_NEAR(v, 1.5, 0.001);
}

TEST_F(Chain, TachometerCountsPeriodsWhileSwitchedOnAndRunning)
{
    ASSERT_EQ(rpm_fpgamap(), 0);
    ASSERT_EQ(sim_scenario_text("rpm 60\n"), 0);
    uint32_t before = rpm_read_value();
    board_sleep_us(3000000);
    // Three turns have passed at 60 rpm, yet the value stands still. Counting needs both the
    // sensor switched on and the counter started.
    EXPECT_EQ(rpm_read_value(), before);  // sensor off, counter stopped
    ASSERT_EQ(rpm_switch_on(), 0);
    EXPECT_EQ(rpm_sensor_off, 0);
    rpm_set_cfg_field(RPM_FIELD_SPEED_SCREEN);
    rpm_start();
    // The high byte is the field, 0x32 for the speed screen and 0x3F for idle; the low byte is 1
    // while the counter runs and 0 after the stop.
    EXPECT_EQ(sim_rpm_cfg(), 0x3201u);
    EXPECT_FALSE(analogcontrol_shadow() & (1u << ANALOG_BIT_RPM_OPTO));
    board_sleep_us(2500000);
    uint32_t v = rpm_read_value();
    // The value packs two numbers. The top five bits count completed periods, 2 after 2.5 s at one
    // turn a second, and the low 27 bits hold the length of a period.
    EXPECT_EQ(v >> 27, 2u);
    EXPECT_EQ(v & 0x07FFFFFF, 10000000u);  // one second in 100 ns
    EXPECT_DOUBLE_EQ(rpm_from_period(10000000), 60.0);
    rpm_stop();
    rpm_set_cfg_field(RPM_FIELD_IDLE);
    EXPECT_EQ(sim_rpm_cfg(), 0x3F00u);
    EXPECT_EQ(rpm_switch_off(), 0);
    EXPECT_EQ(rpm_sensor_off, 1);
    EXPECT_FALSE(sim_rpm_sensor_on());
    (void)rpm_fpgaunmap();
}

TEST_F(Chain, FailedTransferPrintsTheDriverError)
{
    ASSERT_EQ(rpm_fpgamap(), 0);
    sim_fault_ioctl("/dev/rpm", 4, EIO);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_LT(rpm_switch_on(), 0);
    std::string out = testing::internal::GetCapturedStdout();
    // Fetched just to end the capture; what was printed there is not checked.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "rpm error -> unknown error (code = -1).\n");
    EXPECT_EQ(rpm_sensor_off, 0);  // the flag has been changed already
    (void)rpm_fpgaunmap();
}

// Opens the event device ahead of the playback, since starting, suspending and finishing all work
// on event timers.
class Playback : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim_reset();
        sim_set_virtual_time(true);
        sim_set_root(test_root("playback"));
        ASSERT_EQ(open_event_device(), 0);
        ASSERT_EQ(headphone_fpgamap(), 0);
        ASSERT_EQ(playback_open(), 0);
    }
    void TearDown() override
    {
        (void)playback_close();
        (void)headphone_fpgaunmap();
    }
    static void run_ms(int ms)
    {
        // Sleeps in steps of 10 ms and polls after each, so that timer handlers run close to their
        // due time. A length that is no multiple of 10 is rounded up.
        for (int t = 0; t < ms; t += 10) {
            board_sleep_us(10000);
            poll_events();
        }
    }
};

int status_ticks = 0;
// Handler for a status-line timer, which serves as the running timer that playback has to suspend
// and start again.
void status_tick() { ++status_ticks; }

TEST_F(Playback, PlaysAtTheRecordingsRateAndRestoresTheTimers)
{
    std::vector<int16_t> samples(8000, 100);
    ASSERT_EQ(wave_write_mono_file("/home/recording3.wav", 8000, 8000, samples.data()), 0);
    EXPECT_EQ(playback_is_done(), 1);
    (void)start_event(EVENT_STATUS_LINE, 3000, 0, status_tick);
    testing::internal::CaptureStdout();
    ASSERT_EQ(play_mono_wav_file("/home/recording3.wav"), 0);
    EXPECT_EQ(playback_is_done(), 0);
    EXPECT_FALSE(sim_event_slot_running(EVENT_STATUS_LINE));  // suspended
    EXPECT_EQ(sim_headphone_divider(), 3u);  // 32000 / 8000 - 1
    EXPECT_EQ(sim_playback_samples().size(), 8000u);
    // The 8000 samples last one second at 8000 Hz; the other 300 ms give the timer time to notice
    // the end and restore the rate and the timers.
    run_ms(1300);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("playback samplerate: 32 \n"), std::string::npos);
    EXPECT_NE(out.find("start playback 8000\n"), std::string::npos);
    EXPECT_NE(out.find("playback_totalsample_count : 16000restored!\n"), std::string::npos);
    EXPECT_EQ(playback_is_done(), 1);
    EXPECT_EQ(sim_headphone_divider(), 0u);  // back at 32000 Hz
    EXPECT_TRUE(sim_event_slot_running(EVENT_STATUS_LINE));
    EXPECT_FALSE(sim_event_slot_running(EVENT_PLAYBACK));
}

TEST_F(Playback, RateOutsideTheDividerIsRefusedWithAMessage)
{
    // The divider is 256000 / rate and has to fit 16 bits without being 0. 4 Hz gives 64000, 3 Hz
    // would give 85333, and 256001 Hz divides to 0.
    const struct {
        uint32_t rate;
        bool plays;
        uint16_t divider;
    } cases[] = {{3, false, 0}, {4, true, 64000}, {256000, true, 1}, {256001, false, 0}, {1000000, false, 0}};
    std::vector<int16_t> samples(16, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        ASSERT_EQ(wave_write_mono_file("/home/rate.wav", 16, c.rate, samples.data()), 0);
        (void)start_event(EVENT_STATUS_LINE, 3000, 0, status_tick);
        // Compared after a refusal to show that no start reached the playback device.
        const unsigned starts = sim_playback_starts();
        testing::internal::CaptureStdout();
        int rc = play_mono_wav_file("/home/rate.wav");
        std::string out = testing::internal::GetCapturedStdout();
        if (c.plays) {
            EXPECT_EQ(rc, 0);
            EXPECT_NE(out.find("playback samplerate: " + std::to_string(c.divider) + " \n"), std::string::npos);
            // Captured a second time to keep the messages printed while the timers run out of the
            // test output.
            testing::internal::CaptureStdout();
            run_ms(600);
            testing::internal::GetCapturedStdout();
        } else {
            EXPECT_EQ(rc, -1);
            EXPECT_NE(
                out.find("playback_play: sample rate " + std::to_string(c.rate) + " Hz refused (4 to 256000 Hz)\n"),
                std::string::npos);
            EXPECT_EQ(out.find("playback samplerate:"), std::string::npos);
            EXPECT_EQ(sim_playback_starts(), starts);
            EXPECT_EQ(playback_is_done(), 1);
            EXPECT_TRUE(sim_event_slot_running(EVENT_STATUS_LINE));  // the timers run again
        }
        (void)stop_event(EVENT_STATUS_LINE);
    }
}

TEST_F(Playback, StopEndsItWithinOneTimerPeriod)
{
    std::vector<int16_t> samples(32000, 1);
    ASSERT_EQ(wave_write_mono_file("/home/recording4.wav", 32000, 32000, samples.data()), 0);
    testing::internal::CaptureStdout();
    ASSERT_EQ(play_mono_wav_file("/home/recording4.wav"), 0);
    run_ms(100);
    (void)playback_stop();
    // The file lasts a full second, but just 360 ms have passed by the end of this call, so the
    // playback can be done only because it was stopped.
    run_ms(260);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(playback_is_done(), 1);
}

TEST_F(Playback, PlaybackThatDoesNotStartIsAFailure)
{
    std::vector<int16_t> samples(100, 1);
    ASSERT_EQ(wave_write_mono_file("/home/recording5.wav", 100, 8000, samples.data()), 0);
    (void)start_event(EVENT_STATUS_LINE, 3000, 0, status_tick);
    // Makes the start command itself fail, after the timers have been suspended and the file has
    // been read. The checks below therefore cover the way back: done again, timers running,
    // divider at 0 for 32000 Hz.
    sim_fault_ioctl("/dev/playbackwav", -101, EIO);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_LT(play_mono_wav_file("/home/recording5.wav"), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Unable to give start playback command.\n"),
              std::string::npos);
    EXPECT_EQ(playback_is_done(), 1);
    EXPECT_TRUE(sim_event_slot_running(EVENT_STATUS_LINE));  // the timers run again
    EXPECT_EQ(sim_headphone_divider(), 0u);
    testing::internal::CaptureStdout();
    // A missing file is refused with -1 and a message on the standard output, unlike the failed
    // start, which reports on the error output.
    EXPECT_EQ(play_mono_wav_file("/home/none.wav"), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "could open [/home/none.wav] wave file\n");
}

}  // namespace
