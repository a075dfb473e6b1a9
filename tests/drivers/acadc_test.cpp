// The AC converter client against its driver model: the sample-rate rule,
// the setters and what reaches the driver's record.
#include "drivers/acadc.h"
#include "core/process.h"
#include "drivers/sim_fixture.h"

#include <cerrno>
#include <cstring>

namespace {

// Runs the AC converter client against the driver model and compares two views of the same
// settings: the client's own copy, acadc_properties, and the record the driver holds, which is
// read back here. Setup puts the board flags and the sample rate back to known values before it
// maps the converter, because both outlive a single test. The tests then call setters, recording
// starts and the offset calibration, and check return code, printed text and record together.
// Faults, signals and elapsed time come from the model, which makes time-outs and sample counts
// exact.
acadc_properties_t driver_record()
{
    uint8_t raw[SIM_ACADC_RECORD_SIZE];
    sim_acadc_record(raw);
    acadc_properties_t p;
    // The model fills plain bytes, and copying them avoids reading the struct through a pointer of
    // another type. SIM_ACADC_RECORD_SIZE must not be below sizeof p, or the copy would read past
    // raw.
    memcpy(&p, raw, sizeof p);
    return p;
}

class AcadcTest : public SimBoardTest {
protected:
    void SetUp() override
    {
        SimBoardTest::SetUp();
        board_variant = {false, false, false};
        acadc_set_samplerate(8000);
        // The ASSERT ends only the lambda, not SetUp. It still counts as a fatal failure, so gtest
        // skips the test body when the mapping fails.
        std::string out = stdout_of([] { ASSERT_EQ(acadc_fpgamap(), 0); });
        EXPECT_EQ(out, "properties fetched ok.\n");
    }
};

// The recording start turns the sample-rate setting into the divider: an
// invalid rate is refused with its message and the previous divider stays.
TEST_F(AcadcTest, SampleRateGivesTheDividerField)
{
    // The rows depend on their order, since a refused rate has to leave the field of the row
    // before. 32000 gives 256000 / 32000 - 1 = 7; then 3000 (256000 / 3000 = 85) and 0 are refused
    // and the 7 stays.
    struct Case {
        int rate;
        int16_t field;  // afterwards
        const char* message;
    } cases[] = {
        {8000, 31, ""},
        {32000, 7, ""},
        {3000, 7, "No valid sample rate divider 85!\n"},
        {0, 7, "No valid sample rate 0!\n"},
        {256000, 0, ""},
        {16000, 15, ""},
    };
    for (const Case& c : cases) {
        acadc_set_samplerate(c.rate);
        // A refused rate does not stop the recording: the start still answers 0 and the new sample
        // count reaches the driver.
        std::string out = stdout_of([] { EXPECT_EQ(start_recording(1000), 0); });
        EXPECT_EQ(out, c.message) << c.rate;
        EXPECT_EQ(driver_record().samplerate_divider, c.field) << c.rate;
        EXPECT_EQ(driver_record().nrtorecord, 1000u);
    }
}

TEST_F(AcadcTest, LongestRecordingFitsTheBuffer)
{
    // Both answers agree with one buffer size: 327 x 8000 = 2616000 samples and 81 x 32000 =
    // 2592000, while one step more at either rate, 328 or 82, would come to 2624000.
    EXPECT_EQ(acadc_get_max_record_time(8000), 327);
    EXPECT_EQ(acadc_get_max_record_time(32000), 81);
    std::string out = stdout_of([] { EXPECT_EQ(acadc_get_max_record_time(0), -1); });
    EXPECT_EQ(out, "No valid sample rate 0!\n");
    EXPECT_EQ(acadc_get_minimum_samplerate(), 8000);
}

TEST_F(AcadcTest, InvalidDividerLeavesTheRecordUnchanged)
{
    ASSERT_EQ(set_samplerate_devider(4), 0);
    sim_window_clear_writes();
    std::string out = stdout_of([] { EXPECT_EQ(set_samplerate_devider(3), -1); });
    EXPECT_EQ(out, "No valid sample rate divider 3!\n");
    // The field holds the divider less one, so the accepted 4 is stored as 3. Had the refused 3
    // been taken, both the copy and the driver's record would read 2.
    EXPECT_EQ(acadc_properties.samplerate_divider, 3);
    EXPECT_EQ(driver_record().samplerate_divider, 3);
}

TEST_F(AcadcTest, SelectedChannelIsTheMeasuringChannelWithFourAsTwo)
{
    const struct {
        uint32_t selected;
        int32_t measuring;
    } cases[] = {{3, 3}, {4, 2}, {1, 1}, {2, 2}};
    for (const auto& c : cases) {
        ASSERT_EQ(acadc_select_channel(c.selected), 0);
        // The driver's record keeps the 4 as it was asked for; the folding to 2 happens only in
        // the client's measuring channel.
        EXPECT_EQ(driver_record().selected_channel, static_cast<int16_t>(c.selected));
        EXPECT_EQ(acadc_measuring_channel, c.measuring) << c.selected;
    }
}

TEST_F(AcadcTest, SettersWriteTheirFieldOrRefuse)
{
    // The operations build up one record that is checked after the loop, so a refused row must
    // leave no trace in it. Termination of sensor 1 is the odd one: it prints its refusal but
    // answers 0.
    struct Case {
        int (*op)();
        int rc;
        const char* message;
    } cases[] = {
        {[] { return acadc_select_channel(4); }, 0, ""},
        {[] { return acadc_set_mixer(4, 1); }, 0, ""},
        {[] { return acadc_set_mixer(5, 1); }, -1, "No valid mixer value sensor 5!\n"},
        {[] { return acadc_set_amplification(3, 3121); }, 0, ""},
        {[] { return acadc_set_amplification(5, 40); }, -1, "Unknown channel 5!\n"},
        {[] { return acadc_set_termination(3, 1); }, 0, ""},
        {[] { return acadc_set_termination(1, 1); }, 0, "No valid termination sensor 1!\n"},
        {[] { return acadc_set_attenuation(2, 1); }, 0, ""},
        {[] { return acadc_set_attenuation(4, 1); }, -1, "No valid attenuation sensor 4!\n"},
        {[] { return acadc_set_mux(2); }, 0, ""},
        {[] { return acadc_set_rms_period(777); }, 0, ""},
        {[] { return acadc_set_trigger_source(2); }, 0, "trigger source in hardware\n"},
        {[] { return acadc_set_mixer_devider(213); }, 0, ""},
        {[] { return acadc_set_refresh_mode(); }, 0, "going into refresh mode.\n"},
    };
    // Set before the first setter runs, so that a write-back in the loop can carry the 7 into the
    // driver's record.
    pcb_issue = 7;
    for (const Case& c : cases) {
        // Starts at a value that no row expects, so the result must come from the operation
        // itself.
        int rc = 1;
        std::string out = stdout_of([&] { rc = c.op(); });
        EXPECT_EQ(rc, c.rc) << out;
        EXPECT_EQ(out, c.message);
    }
    acadc_properties_t d = driver_record();
    EXPECT_EQ(d.selected_channel, 4);
    EXPECT_EQ(d.mixer[1], 1);  // sensor 4 shares sensor 2's field
    EXPECT_EQ(d.mixer[0], 0);
    // The indexes differ by field. Amplification counts from sensor 1, so sensor 3 is at 2;
    // termination and attenuation count from sensor 2, so sensor 3 is at 1 and sensor 2 at 0.
    EXPECT_EQ(d.amplification[2], 3121);
    EXPECT_EQ(d.pcbissue, 7u);
    EXPECT_EQ(d.termination[1], 1);
    EXPECT_EQ(d.attenuation[0], 1);
    EXPECT_EQ(d.attenuation[1], 0);
    EXPECT_EQ(d.mux, 2);
    EXPECT_EQ(d.rms_period, 777u);
    EXPECT_EQ(d.trigger, 2);
    EXPECT_EQ(d.mixer_divider, 213);
    EXPECT_EQ(d.mode, 0);
}

// A write-back that fails is reported; the termination is the one setter
// that still answers 0.
TEST_F(AcadcTest, FailedWriteBackIsReported)
{
    // The fault stays in force, so the three setters below all meet it.
    sim_fault_ioctl("/dev/acadc", -101, EIO);
    testing::internal::CaptureStderr();
    EXPECT_EQ(acadc_set_mux(1), -1);
    EXPECT_EQ(acadc_select_channel(2), -1);
    EXPECT_EQ(acadc_set_termination(2, 1), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(has(err, "Unable to set acadc properties information.\n")) << err;
    EXPECT_EQ(acadc_properties.mux, 1);  // the copy keeps the new value
    EXPECT_EQ(driver_record().mux, 0);
}

TEST_F(AcadcTest, StartCarriesTheReferenceFlag)
{
    board_variant.referenceIs4096 = true;
    ASSERT_EQ(start_recording(2000), 0);
    EXPECT_EQ(driver_record().reference_flag, 1);
    // There is no new mapping in between: the flag is taken from board_variant at the start
    // itself, by the plain and the triggered start alike.
    board_variant.referenceIs4096 = false;
    ASSERT_EQ(acadc_start_triggered(2000), 0);
    EXPECT_EQ(driver_record().reference_flag, 0);
    sim_fault_ioctl("/dev/acadc", -102, EIO);
    std::string out = stdout_of([] { EXPECT_EQ(start_recording(10), -1); });
    EXPECT_TRUE(has(out, "Unable to give start recording command.\n"));
}

TEST_F(AcadcTest, RecordingCountGrowsOnTheBoardClock)
{
    acadc_set_samplerate(8000);
    ASSERT_EQ(start_recording(8000), 0);
    board_sleep_us(500000);
    uint32_t count = 0;
    ASSERT_EQ(acadc_poll_fifo(8000, &count), 0);
    EXPECT_EQ(count, 4000u);
    // Half a second at 8000 Hz gave 4000 samples. Two seconds more would add 16000, but the count
    // stops at the 8000 that were requested.
    board_sleep_us(2000000);
    ASSERT_EQ(acadc_poll_fifo(8000, &count), 0);
    EXPECT_EQ(count, 8000u);
}

TEST_F(AcadcTest, DriverStatusFailsTheOpen)
{
    struct Case {
        int16_t status;
        const char* text;
    } cases[] = {
        {-200, "locked.\n"},
        {-212, "acadc fpga core not found.\n"},
        {-99, "unknown error (code = -99).\n"},
    };
    for (const Case& c : cases) {
        sim_acadc_status(c.status);
        int rc = 0;
        // The properties are fetched before the status is judged, which is why the success line
        // comes first even when the mapping then fails.
        std::string out = stdout_of([&] { rc = acadc_fpgamap(); });
        EXPECT_EQ(rc, -1);
        EXPECT_EQ(out, std::string("properties fetched ok.\n") + c.text);
    }
}

// The mean of 15000 samples becomes the converter's offset correction,
// which then takes the offset out of the signal.
TEST_F(AcadcTest, DcOffsetCalibration)
{
    ASSERT_EQ(sim_scenario_text("signal 1 dc 0.01\n"), 0);
    acadc_properties.selected_channel = 1;
    acadc_set_samplerate(32000);
    std::string out = stdout_of([] { EXPECT_EQ(acadc_calibrate_dc_offset(), 0); });
    // 0.01 V at 5 V / 65535 per LSB: 131 LSB.
    EXPECT_TRUE(has(out, "offset: 131 - 0x83 9.994659 mV\n")) << out;
    // The low bits hold the offset, 131 = 0x83, and the top bit is set along with it.
    EXPECT_EQ(sim_window_ram_read(0x328), 0x80000083u);
    double ac = 0, dc = 0;
    sim_signal_at_converter(0, &ac, &dc);
    EXPECT_NEAR(dc, 0.07, 0.01);
}

TEST_F(AcadcTest, DcOffsetCalibrationThatNeverGetsItsSamples)
{
    acadc_set_samplerate(32000);
    // A driver that never counts: the start is taken but no sample arrives.
    ASSERT_EQ(sim_scenario_text("acadc_stall on\n"), 0);
    std::string out = stdout_of([] { EXPECT_EQ(acadc_calibrate_dc_offset(), -1); });
    EXPECT_TRUE(has(out, "timeout waiting for 15000 offset calibration samples (0 recorded).\n")) << out;
    // A calibration that runs out of time must not write a correction, so the register stays at 0
    // instead of the 0x80000083 of a completed one.
    EXPECT_EQ(sim_window_ram_read(0x328), 0u);
}

TEST_F(AcadcTest, FifoProbe)
{
    std::string out = stdout_of([] { EXPECT_EQ(acadc_fifo_probe(), 0); });
    EXPECT_EQ(out, "read 0x0 from fifo.\n");
}

TEST_F(AcadcTest, PropertiesPrint)
{
    std::string out = stdout_of([] { (void)acadc_print_properties(); });
    EXPECT_TRUE(has(out, "\nACADC Properties\ndriver version\t\t= 1.10\nfpga version\t\t= 1.48\n")) << out;
    EXPECT_TRUE(has(out, "sensor1 mixer\t= yes\n"));
    EXPECT_TRUE(has(out, "mode = refresh\n"));
    EXPECT_TRUE(has(out, "status\t\t\t= acadc core present.\n"));
}

}  // namespace
