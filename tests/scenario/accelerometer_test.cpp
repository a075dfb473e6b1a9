// The accelerometer through the whole program on the simulated board with
// the demo route database: an accelerometer plugged into socket 3 while
// the ultrasound screen runs opens its own screen with the sensor's
// acceleration and velocity; F2 and the Dynamic line of its Signal Menu
// set the timed measurement up, Measure records it, the results screen
// shows acceleration, peak, velocity and crest factor, and Save with the
// route tree stores the row with its recording under the accelerometer
// point.
#include "support/golden.h"
#include "support/instrument_run.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// 1 g RMS at 160 Hz from an accelerometer of 100 mV per g, its supply 24 V
// (2.18 V at the converter's input 6 through its divider of 11).
const std::string SENSOR = "signal 3 sine 0.1 160\ndc_input 0x04 2.18\n5.0 set plug 3 accelerometer\n";
constexpr double SIGNAL_G = 1.0, SIGNAL_HZ = 160;
constexpr double READOUT_SCALE = 1.02;  // the read-out's and the recording's factor

// The logon at 3 s; the accelerometer at 5 s; the read-out settles in
// three ticks of 600 ms.
const std::string to_the_readout = key_stroke(3.0, "ENTER");
// F2, Down to "Dynamic", Enter: the timed screen; Measure records the
// timed setting's 2 s at 8000 Hz.
const std::string to_the_results = to_the_readout + key_stroke(9.0, "F2") + key_stroke(9.5, "DOWN") +
    key_stroke(10.0, "ENTER") + key_stroke(12.0, "MEASURE");
// Save opens the route tree on the point of the measurement's kind; Right
// expands, Down moves, Enter stores.
const std::string to_the_point = to_the_results + key_stroke(17.0, "SAVE") + key_stroke(19.0, "RIGHT") +
    key_stroke(20.0, "DOWN") + key_stroke(21.0, "RIGHT") + key_stroke(22.0, "DOWN") + key_stroke(23.0, "ENTER");

InstrumentRun accel_run(const std::string& name, const std::string& keys, double until_s)
{
    InstrumentRun run;
    run.root = test_root(name);
    run.demo = true;
    run.scenario = "lcd_mirror_file " + run.root + "/mirror.bin\n" + SENSOR + keys;
    run.until_s = until_s;
    run_instrument(run);
    return run;
}

std::array<uint8_t, 1024> picture_before_farewell(const InstrumentRun& run)
{
    return mirror_picture_before_farewell(run.root + "/mirror.bin");
}

double row_value(const InstrumentRun& run, const std::string& column, const std::string& table)
{
    return atof(run_db_text(run, "select " + column + " from " + table + " order by mes_id desc limit 1").c_str());
}

TEST(Accelerometer, PluggedIntoSocket3ItsScreenShowsTheSensor)
{
    InstrumentRun run = accel_run("accel-readout", to_the_readout, 8.5);
    ASSERT_EQ(run.status, 0) << run.out;
    // The ultrasound screen is left for the accelerometer's.
    EXPECT_TRUE(has(run.out, "ExternalDetection_ExitExternalMenu: SensorUS_ExitMenu.\n"));
    EXPECT_TRUE(has(run.out, "SensorAccel_SetupFreeRMS: Changing channel 1 to 3\n")) << run.out;
    EXPECT_FALSE(has(run.out, "Error Read vibration measure"));
    // Structure 119 under the sensor's name: "A= 0", the acceleration
    // "1.02" g (1 g through the factor of 1.02), the velocity "0.4" ips
    // (9.9 mm/s in the unit of the demo's parameters), the indicator high.
    EXPECT_EQ(golden_compare("accelerometer_readout_1g", picture_before_farewell(run)), "");
}

TEST(Accelerometer, TheTimedScreenWaitsForMeasure)
{
    InstrumentRun run =
        accel_run("accel-timed", to_the_results.substr(0, to_the_results.rfind(key_stroke(12.0, "MEASURE"))), 11.5);
    ASSERT_EQ(run.status, 0) << run.out;
    // Structure 146: the timed setting's 2 s at 8 kHz, the acceleration
    // the read-out keeps alive and the hint.
    EXPECT_EQ(golden_compare("accelerometer_timed_waiting", picture_before_farewell(run)), "");
}

TEST(Accelerometer, TimedMeasurementResultsAndTheStoredRow)
{
    InstrumentRun results = accel_run("accel-results", to_the_results, 16.0);
    ASSERT_EQ(results.status, 0) << results.out;
    EXPECT_TRUE(has(results.out, "acadc_record_log sessionsamples: 16000 reqsamples: 16000. (100%)\n"));
    EXPECT_TRUE(has(results.out, "record finished \n"));
    // Structure 121: 1.019 g, its peak, the velocity in ips and the crest
    // factor of a sine, 1.4 (1.5 where the filter's start lands on top of
    // its peak: it depends on the point of the sine's period where the
    // recording begins).
    EXPECT_EQ(golden_compare("accelerometer_results_1g", picture_before_farewell(results)), "");

    InstrumentRun run = accel_run("accel-stored", to_the_point, 26.0);
    ASSERT_EQ(run.status, 0) << run.out;
    ASSERT_TRUE(has(run.out, "insert measurement connected to NodeID 105")) << run.out;
    const std::string table = "tbl_tran_measur_acceleroextended";
    EXPECT_EQ(run_db_text(run, "select mes_softid from " + table + " order by mes_id desc limit 1"), "0x0E01");
    EXPECT_EQ(run_db_text(run, "select node_id from " + table + " order by mes_id desc limit 1"), "105");
    const double g = SIGNAL_G * READOUT_SCALE;
    EXPECT_NEAR(row_value(run, "mes_rms", table), g, g * 0.005);
    // The real peak is the recording's largest filtered sample: the sine's
    // peak, or the filter's start above it, which depends on the point of
    // the sine's period where the recording begins (up to about 9 %).
    const double peak = g * std::sqrt(2.0);
    EXPECT_GE(row_value(run, "mes_realpeak", table), peak * 0.99);
    EXPECT_LE(row_value(run, "mes_realpeak", table), peak * 1.10);
    // The velocity of a sine, a / (2 pi f), in mm/s.
    const double mm_s = g * 9.81 / (2 * M_PI * SIGNAL_HZ) * 1000;
    EXPECT_NEAR(row_value(run, "mes_speed", table), mm_s, mm_s * 0.01);
    EXPECT_EQ(run_db_text(run, "select mes_mixer from " + table + " order by mes_id desc limit 1"), "2");
    EXPECT_EQ(run_db_text(run, "select mes_recordtime from " + table + " order by mes_id desc limit 1"), "2");
    // Its recording, the demo's three before it.
    EXPECT_EQ(run_db_text(run, "select wave_name from tbl_trans_wavefiles order by wave_id desc limit 1"),
              "/home/recording4.wav");
    EXPECT_EQ(run_db_text(run, "select noof_samples from tbl_trans_wavefiles order by wave_id desc limit 1"), "16000");
    EXPECT_TRUE(file_exists(run.root + "/home/recording4.wav"));
    // The store brings the accelerometer screen back.
    EXPECT_TRUE(has(run.out, "BackToOldMenu: back to Accelerometers channnel 3\n"));
}

// The read-out's settings page (F3 on the accelerometer screen, the
// cursor on the time): Down on the time is capped by the free space of
// "/home", none giving 0 s, while ample space leaves the step as it is;
// F1 stores the page, so the parameter memory holds the time.
TEST(Accelerometer, TheReadOutPageCapsTheTimeByTheFreeSpaceOnDown)
{
    constexpr size_t ACCEL_READOUT_TIME_BYTE = 372 + 22;  // of the sensor block
    struct Case {
        const char* name;
        const char* free_bytes;
        std::vector<std::string> keys;  // after the page opens
        int time;
    } cases[] = {
        {"none", "0", {"DOWN"}, 0},
        {"none-after-up", "0", {"UP", "DOWN"}, 0},
        {"ample", "262144000", {"UP", "DOWN"}, 1},  // from the factory's 1 s
    };
    for (const Case& c : cases) {
        std::string keys = to_the_readout + key_stroke(9.0, "F3");
        double t = 10.0;
        for (const std::string& k : c.keys) {
            keys += key_stroke(t, k);
            t += 0.5;
        }
        keys += key_stroke(t, "F1");
        InstrumentRun run = accel_run(std::string("accel-page-time-") + c.name,
                                      std::string("home_free_bytes ") + c.free_bytes + "\n" + keys, t + 1.5);
        ASSERT_EQ(run.status, 0) << c.name << run.out;
        ASSERT_TRUE(has(run.out, "save_sensorAcceleroSTATIC_parameters")) << c.name << run.out;
        const std::string image = read_file(run.root + "/.board/zelm_at25.bin");
        ASSERT_GT(image.size(), ACCEL_READOUT_TIME_BYTE) << c.name;
        EXPECT_EQ(static_cast<uint8_t>(image[ACCEL_READOUT_TIME_BYTE]), c.time) << c.name;
    }
}

}  // namespace
