// The RMS core through its board model: read-outs in volts of a scripted
// signal, the handshakes, the refusals and the DC compensation.
#include "drivers/acadc.h"
#include "drivers/analogcontrol.h"
#include "drivers/iir.h"
#include "drivers/rms.h"
#include "drivers/sim_fixture.h"

#include <cmath>

namespace {

class RmsTest : public SimBoardTest {
protected:
    void SetUp() override
    {
        SimBoardTest::SetUp();
        rms_set_reference_voltage(5.0f);
        ASSERT_EQ(rms_fpgamap(), 0);
        ASSERT_EQ(iir_open(), 0);  // opens the converter client too
        ASSERT_EQ(iir_load_coefficients(219), 0);
        ASSERT_EQ(analogcontrol_fpgamap(), 0);
        ASSERT_EQ(acadc_select_channel(1), 0);
        ASSERT_EQ(analogcontrol_select_sensor1_amplifier(), 0);
    }
    static void signal(int channel, double v_rms, double dc = 0, double burst_on = 0, double period = 0)
    {
        SimSignal s;
        s.sine_v_rms = v_rms;
        s.sine_hz = 39000;  // the pass band of filter 219
        s.dc_v = dc;
        s.burst_on_s = burst_on;
        s.burst_period_s = period;
        sim_signal_set(channel, s);
    }
};

double dbuv(float volts, double amplification_db)
{
    return 20.0 * std::log10(volts / std::pow(10.0, amplification_db / 20.0) / 1e-6);
}

// A level in dBuV at the sensor reads back through the free-running
// read-out within 0.1 dB, on both references and with a stage code.
TEST_F(RmsTest, KnownLevelReadsBackInDbuv)
{
    struct Case {
        double level_dbuv;
        uint16_t amplification;  // field value: dB, or a stage code ending in 1
        double amplification_db;
        float reference;
    } cases[] = {
        {41.8, 40, 40, 5.0f}, {60.0, 40, 40, 5.0f},   {20.0, 70, 70, 5.0f},
        {95.0, 0, 0, 5.0f},   {35.0, 3121, 60, 5.0f}, {50.0, 50, 50, 4.096f},
    };
    for (const Case& c : cases) {
        rms_set_reference_voltage(c.reference);
        sim_set_reference_volts(c.reference);
        ASSERT_EQ(acadc_set_amplification(1, c.amplification), 0);
        signal(1, 1e-6 * std::pow(10.0, c.level_dbuv / 20.0));
        ASSERT_EQ(rms_clear_accumulators(), 0);
        ASSERT_EQ(rms_setup_free_measurement_hardware(255), 0);
        board_sleep_us(200000);
        float max = 0, current = 0;
        EXPECT_EQ(rms_read_measurement_hardware(&max, &current), 0);
        EXPECT_NEAR(dbuv(current, c.amplification_db), c.level_dbuv, 0.1) << c.level_dbuv;
        EXPECT_NEAR(dbuv(max, c.amplification_db), c.level_dbuv, 0.1) << c.level_dbuv;
        EXPECT_EQ(rms_end_free_measurement_hardware(&max, &current), 0);
    }
}

// The IIR filter in front of the core sets the measured band: filter 218
// is 3 dB down at its band edges 36.1 and 40.7 kHz, a tone far outside the
// band does not reach the core, and without a loaded filter nothing does.
TEST_F(RmsTest, FilterSetsTheMeasuredBand)
{
    struct Case {
        int filter;
        double hz;
        double db;  // reading relative to the level at the sensor
    } cases[] = {
        {218, 36100, -3.0}, {218, 38000, 0.0}, {218, 40700, -3.0}, {219, 39000, 0.0}, {219, 41000, -12.3},
    };
    ASSERT_EQ(acadc_set_amplification(1, 40), 0);
    for (const Case& c : cases) {
        ASSERT_EQ(iir_load_coefficients(c.filter), 0);
        SimSignal s;
        s.sine_v_rms = 0.001;
        s.sine_hz = c.hz;
        sim_signal_set(1, s);
        ASSERT_EQ(rms_clear_accumulators(), 0);
        ASSERT_EQ(rms_setup_free_measurement_hardware(255), 0);
        board_sleep_us(100000);
        float max = 0, current = 0;
        (void)rms_read_measurement_hardware(&max, &current);
        EXPECT_NEAR(dbuv(current, 40), 60.0 + c.db, 0.1) << c.filter << " " << c.hz;
    }
    for (unsigned a = 0; a < 24; ++a)
        ASSERT_EQ(iir_write_coefficient(static_cast<uint8_t>(a), 0), 0);
    board_sleep_us(100000);
    float max = 0, current = 0;
    (void)rms_read_measurement_hardware(&max, &current);
    EXPECT_EQ(current, 0.0f);
}

// A burst of 0.1 s in every second, measured for 0.5 s from its start:
// the largest window holds the burst, the current one the quiet after it,
// the total the burst's share of the time.
TEST_F(RmsTest, TimedMeasurementOfABurst)
{
    ASSERT_EQ(acadc_set_amplification(1, 0), 0);
    signal(1, 0.5, 0, 0.1, 1.0);
    ASSERT_EQ(rms_start_measurement_hardware(255), 0);
    board_sleep_us(500000);
    float peak = -1, max = 0, current = -1, total = 0;
    std::string out = stdout_of([&] { EXPECT_EQ(rms_stop_measurement_hardware(&peak, &max, &current, &total), 0); });
    EXPECT_NEAR(max, 0.5, 0.001);
    EXPECT_NEAR(current, 0.0, 0.0001);
    EXPECT_NEAR(total, 0.5 * std::sqrt(0.2), 0.002);
    EXPECT_EQ(peak, -1);  // never written
    EXPECT_TRUE(has(out, "\ntotal rms data bare = "));
    EXPECT_EQ(sim_rms_control() & RMS_DONE, RMS_DONE);
    EXPECT_EQ(sim_rms_control() & RMS_RUN, 0u);
}

TEST_F(RmsTest, MutedChannelAndDigitalGain)
{
    ASSERT_EQ(acadc_set_amplification(1, 20), 0);
    signal(1, 0.01);
    ASSERT_EQ(rms_set_digital_gain(0x20000), 0);  // x 2
    ASSERT_EQ(rms_setup_free_measurement_hardware(99), 0);
    board_sleep_us(100000);
    float max = 0, current = 0;
    (void)rms_read_measurement_hardware(&max, &current);
    EXPECT_NEAR(current, 0.2, 0.001);
    (void)analogcontrol_first_stage_amplifiers_off();
    board_sleep_us(100000);
    (void)rms_read_measurement_hardware(&max, &current);
    EXPECT_NEAR(current, 0.0, 1e-6);
    EXPECT_NEAR(max, 0.2, 0.001);  // the largest window since the clear
}

TEST_F(RmsTest, ZeroSubsamplesIsRefusedWithoutAWrite)
{
    for (int (*op)(uint32_t) : {rms_start_measurement_hardware, rms_setup_free_measurement_hardware}) {
        sim_window_clear_writes();
        int rc = 0;
        std::string out = stdout_of([&] { rc = op(0); });
        EXPECT_EQ(rc, -1);
        EXPECT_TRUE(has(out, "Number of subsamples cannot be zero! Setup a correct value first (--subsample= option)"));
        EXPECT_TRUE(sim_window_writes().empty());
    }
}

TEST_F(RmsTest, NoCompletedWindowLeavesTheTotalAlone)
{
    signal(1, 0.1);
    ASSERT_EQ(rms_setup_free_measurement_hardware(255), 0);  // free run: no total kept
    board_sleep_us(100000);
    float max = 0, current = 0, total = 123.0f, dc = 0;
    std::string out =
        stdout_of([&] { (void)rms_read_total_measurement_hardware_compensated(&max, &current, &total, &dc); });
    EXPECT_TRUE(has(out, "No samples for total RMS (probably measuring in refresh mode).\n")) << out;
    EXPECT_EQ(total, 123.0f);
    EXPECT_GT(current, 0.0f);
}

TEST_F(RmsTest, WindowLengthIsTheFieldPlusOne)
{
    struct Case {
        uint32_t field;
        int64_t w;
    } cases[] = {{1, 2}, {99, 100}, {0xFFFF, 65536}};
    for (const Case& c : cases) {
        // current = 4 x W: sqrt(4) LSB whatever the window.
        sim_rms_script(SimRmsSums{0, 4 * c.w, 4 * c.w, 0, 0});
        ASSERT_EQ(rms_setup_free_measurement_hardware(c.field), 0);
        float max = 0, current = 0;
        (void)rms_read_measurement_hardware(&max, &current);
        EXPECT_FLOAT_EQ(current, 2.0f * rms_get_scale()) << c.field;
    }
}

// DC sum -300 over W = 100: Q = 900, dc = -3 LSB.  A largest window below
// the current window's DC part compensates to 0, never to a NaN.
TEST_F(RmsTest, CompensatedReadRemovesTheDcPart)
{
    sim_rms_script(SimRmsSums{0, 100 * 25 + 900, 500, 0, -300});
    ASSERT_EQ(rms_setup_free_measurement_hardware(99), 0);
    float max = -1, current = 0, dc = 0;
    EXPECT_EQ(rms_read_measurement_hardware_compensated(&max, &current, &dc), 0);
    EXPECT_FLOAT_EQ(dc, -3.0f * rms_get_scale());
    EXPECT_FLOAT_EQ(current, 5.0f * rms_get_scale());
    EXPECT_FALSE(std::isnan(max));
    EXPECT_EQ(max, 0.0f);
}

TEST_F(RmsTest, LatchThatReleasesLateAndOneThatNeverDoes)
{
    sim_rms_script(SimRmsSums{0, 100 * 16, 100 * 16, 0, 0});
    ASSERT_EQ(rms_setup_free_measurement_hardware(99), 0);
    float max = 0, current = 0;
    sim_rms_latch_reads(999);
    EXPECT_EQ(stdout_of([&] { EXPECT_EQ(rms_read_measurement_hardware(&max, &current), 0); }), "");
    EXPECT_FLOAT_EQ(current, 4.0f * rms_get_scale());

    sim_rms_latch_stuck(true);
    max = current = 7;
    std::string out = stdout_of([&] { EXPECT_EQ(rms_read_measurement_hardware(&max, &current), -1); });
    EXPECT_EQ(out, "Error Reading RMS Value, RMS LATCH not release !!!!!");
    EXPECT_EQ(current, 0.0f);  // nothing was read
}

TEST_F(RmsTest, ClearThatNeverCompletesStillStarts)
{
    sim_rms_clear_stuck(true);
    std::string out = stdout_of([] { EXPECT_EQ(rms_start_measurement_hardware(255), 0); });
    EXPECT_EQ(out, "RMS CLEAR PROBLEM ");
    EXPECT_EQ(sim_rms_control() & (RMS_RUN | RMS_CLEAR), RMS_RUN);
    EXPECT_EQ(sim_rms_control() >> 16, 255u);
    EXPECT_EQ(stdout_of([] { EXPECT_EQ(rms_clear_accumulators(), -1); }), "RMS CLEAR PROBLEM ");
}

// The twelve test inputs in windows of 4: the sums the core then holds.
TEST_F(RmsTest, SelfTestFeedsTheTestInputs)
{
    ASSERT_EQ(rms_selftest(3), 0);
    EXPECT_EQ(sim_rms_control() & (RMS_DONE | RMS_RUN), RMS_DONE);
    float max = 0, current = 0, total = 0, dc = 0;
    EXPECT_EQ(rms_read_total_measurement_hardware_compensated(&max, &current, &total, &dc), 0);
    float s = rms_get_scale();
    // Last window 82, 4, 118, 8: squares 20728, sum 212, Q = 11236.
    EXPECT_FLOAT_EQ(current, static_cast<float>(std::sqrt(2373.0)) * s);
    EXPECT_FLOAT_EQ(dc, 53.0f * s);
    // Total 24824 + 49144 + 20728 over 3 windows of 4 (not compensated).
    EXPECT_FLOAT_EQ(total, static_cast<float>(std::sqrt(7891.0)) * s);
    // Largest window 82, 100, 118, 136 (compensated with the last DC).
    EXPECT_FLOAT_EQ(max, static_cast<float>(std::sqrt(9477.0)) * s);
}

TEST_F(RmsTest, SelfTestInputNeverTaken)
{
    sim_rms_test_stuck(true);
    int rc = 0;
    std::string out = stdout_of([&] { rc = rms_selftest(3); });
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(out, "TIMEOUT!\n");
    EXPECT_EQ(sim_rms_control() & RMS_DONE, 0u);
    EXPECT_EQ(stdout_of([] { EXPECT_EQ(rms_selftest(0), -1); }),
              "Number of subsamples cannot be zero! Setup a correct value first (--subsample= option)\n");
}

// The first acceleration read after a reset settles the core once (clear,
// bit 5 cleared); later reads do not clear again.
TEST_F(RmsTest, AccelerationReadSettlesOnce)
{
    ASSERT_EQ(rms_setup_free_measurement_hardware(99), 0);
    ASSERT_EQ(acadc_set_amplification(1, 0), 0);
    signal(1, 0.0, 0.5);  // DC only: no acceleration
    rms_reset_wait_counter();
    sim_window_clear_writes();
    float acceleration = -1, velocity = -1;
    EXPECT_EQ(rms_read_acceleration_hardware(&acceleration, &velocity), 0);
    bool cleared = false;
    for (const SimRegWrite& w : sim_window_writes())
        cleared |= w.offset == 0x090 && (w.value & RMS_CLEAR);
    EXPECT_TRUE(cleared);
    board_sleep_us(100000);
    sim_window_clear_writes();
    EXPECT_EQ(rms_read_acceleration_hardware(&acceleration, &velocity), 0);
    EXPECT_TRUE(sim_window_writes().empty());
    EXPECT_NEAR(acceleration, 0.0f, 2e-4f);  // the DC part is removed
    EXPECT_EQ(velocity, 0.0f);
}

TEST_F(RmsTest, ReferenceSetsTheScale)
{
    rms_set_reference_voltage(4.096f);
    EXPECT_FLOAT_EQ(rms_get_scale(), 4.096f / 65535.0f);
    rms_set_reference_voltage(5.0f);
    EXPECT_FLOAT_EQ(rms_get_scale(), 7.62951e-5f);
}

}  // namespace
