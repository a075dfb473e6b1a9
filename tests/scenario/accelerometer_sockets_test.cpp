// The accelerometer screen and the sockets, through the whole program on
// the simulated board: a sensor plugged into socket 2 while the
// accelerometer on socket 3 is measured opens socket 2's screen within a
// detection cycle, as it does from the internal sensor's screen; pulling
// the accelerometer brings the internal sensor back at 50 dB, as pulling
// any other sensor does.
#include "support/golden.h"
#include "support/instrument_run.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

// 40 dBuV at the internal sensor; 57.5 dBuV at socket 2 (an Orvask7 there
// reads 30.0 at 50 dB); 1 g at the accelerometer with its supply.
const std::string SIGNALS = "signal 1 dbuv 40 39000\nsignal 2 dbuv 57.5 39000\n"
                            "signal 3 sine 0.1 160\ndc_input 0x04 2.18\n";
// The logon at 3 s; the accelerometer at 5 s opens its screen.
const std::string ACCELEROMETER = key_stroke(3.0, "ENTER") + "5.0 set plug 3 accelerometer\n";
// A detection cycle (200 ms) and the smart sensor's identification over
// the two-wire bus.
constexpr double WITHIN_A_CYCLE = 0.2 + 0.25;

InstrumentRun mirrored_run(const std::string& name, const std::string& scenario, double until_s,
                           std::vector<std::array<uint8_t, 1024>>* frames)
{
    InstrumentRun run;
    run.root = test_root(name);
    run.demo = true;
    const std::string mirror = run.root + "/mirror.bin";
    run.scenario = "lcd_mirror_file " + mirror + "\n" + SIGNALS + ACCELEROMETER + scenario;
    run.until_s = until_s;
    run_instrument(run);
    *frames = mirror_pictures(mirror);
    return run;
}

// The board time of the first journal line after from that holds what.
double journal_time_after(const InstrumentRun& run, double from, const std::string& what)
{
    for (const std::string& l : run.journal) {
        const double t = std::stod(l);
        if (t > from && has(l, what))
            return t;
    }
    return -1;
}

TEST(AccelerometerSockets, ASensorPluggedIntoSocket2LeavesTheAccelerometerScreenForItsOwn)
{
    std::vector<std::array<uint8_t, 1024>> frames;
    InstrumentRun run = mirrored_run("accel-socket2-plugged", "10.0 set plug 2 orvask7\n", 12.0, &frames);
    ASSERT_EQ(run.status, 0) << run.out;
    ASSERT_TRUE(has(run.out, "SensorAccel_SetupFreeRMS: Changing channel 1 to 3\n")) << run.out;
    // The accelerometer's mixer-off chain gives way to socket 2's digital
    // mixer within a cycle of the plug.
    const double mixer_on = journal_time_after(run, 10.0, "mixer select 0");
    EXPECT_GT(mixer_on, 10.0) << run.out;
    EXPECT_LE(mixer_on, 10.0 + WITHIN_A_CYCLE);
    // The accelerometer's read-out is ended as the screen is left.
    EXPECT_TRUE(has(run.out.substr(run.out.find("Sensor2 (0x26) active")), "SensorUS_SetMux: muxer set to 1.\n"));
    ASSERT_GE(frames.size(), 3u);
    // Socket 2's screen as it opens from the internal sensor's: "Orvask7"
    // boxed in the channel bar, "A= 50", 30.0 dBuV; beside socket 2's
    // mark the accelerometer's on socket 3.
    EXPECT_EQ(golden_compare("accelerometer_sockets_socket2_orvask7", frames[frames.size() - 2]), "");
}

TEST(AccelerometerSockets, PullingTheAccelerometerBringsTheInternalSensorBackAt50dB)
{
    std::vector<std::array<uint8_t, 1024>> frames;
    InstrumentRun run = mirrored_run("accel-pulled", "10.0 set plug 3 off\n", 12.0, &frames);
    ASSERT_EQ(run.status, 0) << run.out;
    ASSERT_TRUE(has(run.out, "SensorAccel_SetupFreeRMS: Changing channel 1 to 3\n")) << run.out;
    ASSERT_GE(frames.size(), 3u);
    // "A= 50", the internal sensor named and boxed, 40.0 dBuV: the same
    // screen as after a socket 2 sensor is pulled.
    EXPECT_EQ(golden_compare("external_sensor_internal_back_50db", frames[frames.size() - 2]), "");
}

}  // namespace
