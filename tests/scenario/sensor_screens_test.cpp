// The whole program on the simulated board: from the internal ultrasound
// screen F1 opens the internal temperature screen, which reads the
// infrared thermometer, and F1 there the speed screen, whose supply key
// switches the speed sensor on; a humidity sensor plugged into socket 2
// opens the humidity screen within a detection cycle.
#include "support/golden.h"
#include "support/instrument_run.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

// The first page of the panel: the status line's rows 0 to 7.
constexpr size_t STATUS_LINE_BYTES = 128;

// The run's panel pictures, one per refresh.
std::vector<std::array<uint8_t, 1024>> pictures_of(const std::string& name, const std::string& scenario, double until_s,
                                                   InstrumentRun& run)
{
    run.root = test_root(name);
    const std::string mirror = run.root + "/mirror.bin";
    run.scenario = "lcd_mirror_file " + mirror + "\n" + scenario;
    run.until_s = until_s;
    run_instrument(run);
    EXPECT_EQ(run.status, 0);
    return mirror_pictures(mirror);
}

TEST(SensorScreens, F1FromUltrasoundShowsTheInfraredTemperature)
{
    InstrumentRun run;
    auto frames = pictures_of("internal-temperature-screen", "ir_temperature 25.0\n" + key_stroke(1.0, "F1"), 2.5, run);
    ASSERT_GE(frames.size(), 3u);
    // The last picture is the farewell; the one before it the temperature
    // screen, 25.0 °C with the emissivity of the factory settings.
    EXPECT_EQ(golden_compare("internal_temperature_run", frames[frames.size() - 2]), "");
}

TEST(SensorScreens, TheSpeedScreenShowsTheShaftOnceItsSupplyIsOn)
{
    InstrumentRun run;
    auto frames = pictures_of(
        "speed-screen", "rpm 6000\n" + key_stroke(1.0, "F1") + key_stroke(1.5, "F1") + key_stroke(2.0, "F2"), 5.5, run);
    ASSERT_GE(frames.size(), 3u);
    EXPECT_EQ(golden_compare("speed_run_6000rpm", frames[frames.size() - 2]), "");
}

}  // namespace

namespace {

// Two plugs within the second: the report shows both, then the ultrasound
// screen of the internal sensor follows.
TEST(ConnectionReport, ASecondPlugWithinTheSecondShowsBothLoggedOn)
{
    InstrumentRun run;
    auto frames = pictures_of("connection-report", std::string("1.0 PLUG1\n1.5 PLUG2\n"), 2.3, run);
    ASSERT_GE(frames.size(), 3u);
    EXPECT_EQ(golden_compare("connection_report_two", frames[frames.size() - 2]), "");
}

// A report over the temperature screen leaves it; a second later the
// ultrasound screen follows, not the temperature screen.
TEST(ConnectionReport, OverTheTemperatureScreenItReturnsToUltrasound)
{
    InstrumentRun run;
    auto frames = pictures_of("connection-report-temp", "ir_temperature 25.0\n" + key_stroke(1.0, "F1") + "1.5 PLUG1\n",
                              3.5, run);
    ASSERT_GE(frames.size(), 3u);
    EXPECT_TRUE(has(run.out, "SensorUS_SetMux: muxer set to 1.\n"));
    // The screen before the farewell is the ultrasound read-out: no
    // thermometer bulb at its left, the level's unit "dBuV" below the level.
    const std::array<uint8_t, 1024>& last = frames[frames.size() - 2];
    std::array<uint8_t, 1024> temperature{};
    ASSERT_TRUE(golden_image("internal_temperature_run", &temperature));
    EXPECT_NE(last, temperature);
    EXPECT_EQ(picture_dark_pixels(last, 14, 36, 22, 42), 0);
    EXPECT_GT(picture_dark_pixels(last, 90, 40, 108, 46), 0);
}

// The detection's redirect opens the screen that fits the sensor: the
// humidity screen of socket 2, named in its title, with the reading of the
// simulated sensor.
TEST(SensorScreens, AHumiditySensorPluggedIntoSocket2OpensTheHumidityScreen)
{
    InstrumentRun run;
    auto frames = pictures_of("humidity-plugged", "2.0 set plug 2 humidity\n", 5.0, run);
    ASSERT_GE(frames.size(), 3u);
    EXPECT_TRUE(has(run.out, "Sensor2 (0x1F) active")) << run.out;
    EXPECT_EQ(golden_compare("humidity_plugged_socket2", frames[frames.size() - 2]), "");
}

}  // namespace

namespace {

// On the demo route: a humidity sensor plugged into socket 2 while the
// ultrasound screen runs opens the humidity screen; Measure holds its
// values, a change of the air after it does not reach them, Save opens the
// route tree and Enter on the node "Entrée palier" stores the held values
// under its humidity point, 110; the humidity is the screen's whole
// percent, cut from the sensor's converted count.
TEST(SensorScreens, AHeldHumidityReadingIsStoredUnderTheRoutePoint)
{
    InstrumentRun run;
    run.root = test_root("humidity-stored");
    run.demo = true;
    run.until_s = 21;
    run.scenario = "lcd_mirror_file " + run.root + "/mirror.bin\n" +
        std::string("3.0 ENTER\n3.1 ENTER_UP\n4.0 set plug 2 humidity\n4.5 set sensor2_humidity 50 20\n") +
        key_stroke(8.0, "MEASURE") + "9.5 set sensor2_humidity 80 -10\n" + key_stroke(11.0, "SAVE") +
        // Boiler house open, down to "Ventilateur aspiré", open,
        // down to "Entrée palier".
        key_stroke(13.0, "RIGHT") + key_stroke(14.0, "DOWN") + key_stroke(15.0, "DOWN") + key_stroke(16.0, "RIGHT") +
        key_stroke(17.0, "DOWN") + key_stroke(18.0, "ENTER");
    run_instrument(run);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(has(run.out, "Sensor2 (0x1F) active")) << run.out;
    EXPECT_TRUE(has(run.out, "insert measurement connected to NodeID 110 ")) << run.out;
    EXPECT_EQ(run_db_text(run, "select count(*) from tbl_tran_measur_humiditybasic where node_id = 110;"), "2");
    EXPECT_EQ(run_db_text(run,
                          "select mes_softid || ' ' || mes_dry || ' ' || mes_relativehumidity from "
                          "tbl_tran_measur_humiditybasic order by mes_id desc limit 1;"),
              "0x0B01 20.0 49.0");
    // The stored notice gives back the humidity screen through the return
    // logic: titled "Humidity", socket 2 named and boxed, as on opening.
    EXPECT_EQ(golden_compare("humidity_back_after_store", mirror_picture_before_farewell(run.root + "/mirror.bin")),
              "");
}

}  // namespace

namespace {

// A trigger sensor plugged into socket 3 opens the trigger screen; F3
// starts the test at the level of the factory settings (2.5 V), and the
// socket's line rising to 3.0 V triggers it.
TEST(SensorScreens, ATriggerSensorOnSocket3TriggersOnItsLine)
{
    InstrumentRun run;
    auto frames = pictures_of("trigger-socket3",
                              "2.0 set plug 3 zintar5\n2.5 set dc_input 0x04 1.0\n" + key_stroke(3.0, "F3") +
                                  "4.0 set dc_input 0x04 3.0\n",
                              5.0, run);
    ASSERT_GE(frames.size(), 3u);
    EXPECT_TRUE(has(run.out, "Trigger Value : 238 \n")) << run.out;
    EXPECT_TRUE(has(run.out, "Start Trigger test function.\n")) << run.out;
    double triggered = -1;
    for (const std::string& l : run.journal)
        if (triggered < 0 && has(l, "acadc level trigger"))
            triggered = std::stod(l);
    EXPECT_GE(triggered, 4.0);
    EXPECT_LT(triggered, 4.01);
    EXPECT_EQ(golden_compare("trigger_triggered_socket3", frames[frames.size() - 2]), "");
}

}  // namespace

namespace {

// The trigger test on socket 3 with the line below the level: "Waiting"
// stays on show with the waiting bar until the trigger comes or a key of
// that bar ends it: F3 cancels ("Stopped", the ready bar again), F1 ends
// the wait and goes on as on the ready bar, to the internal sensor's
// screen.  The other keys do nothing meanwhile.
TEST(SensorScreens, TheTriggerTestWaitsWithTheKeysOfItsBar)
{
    const std::string sensor = "2.0 set plug 3 zintar5\n2.5 set dc_input 0x04 1.0\n" + key_stroke(3.0, "F3");
    const std::string wait_ended = "number of session samples warning 0 vs requested samples 100";
    struct Case {
        const char* name;
        std::string keys;  // during the wait
        const char* golden;  // the picture before the farewell; null: see below
        bool stopped;  // the ready bar with "Stopped" was on show
    } cases[] = {
        {"waiting", key_stroke(4.0, "ENTER") + key_stroke(4.3, "F2") + key_stroke(4.6, "UP"), "trigger_waiting_socket3",
         false},
        {"cancelled", key_stroke(4.0, "F3"), "trigger_stopped_socket3", true},
        {"channel-key", key_stroke(4.0, "F1"), nullptr, true},
    };
    for (const Case& c : cases) {
        InstrumentRun run;
        auto frames = pictures_of(std::string("trigger-wait-") + c.name, sensor + c.keys, 5.5, run);
        ASSERT_GE(frames.size(), 3u) << c.name;
        ASSERT_TRUE(has(run.out, "Start Trigger test function.\n")) << c.name << run.out;
        const size_t ended = run.out.find(wait_ended);
        if (c.golden != nullptr) {
            EXPECT_EQ(golden_compare(c.golden, frames[frames.size() - 2]), "") << c.name;
        }
        // Up did not touch the threshold of the test.
        EXPECT_EQ(count_of(run.out, "Trigger Value : "), 1u) << c.name << run.out;
        if (!c.stopped)
            continue;
        std::array<uint8_t, 1024> stopped{};
        ASSERT_TRUE(golden_image("trigger_stopped_socket3", &stopped));
        EXPECT_NE(std::find(frames.begin(), frames.end(), stopped), frames.end()) << c.name;
        ASSERT_NE(ended, std::string::npos) << c.name;
        if (c.golden == nullptr) {
            // The channel key after the wait: the internal sensor's screen.
            EXPECT_NE(run.out.find("SensorUS_SetMux: muxer set to 1.\n", ended), std::string::npos) << run.out;
            EXPECT_NE(frames[frames.size() - 2], stopped);
        }
    }
}

}  // namespace

namespace {

// F1 on the screen of a sensor on socket 2 goes to the sensor on socket 3
// (an ultrasound contact probe, plugged first, whose screen then took the
// second plug): the same read-out of socket 3 after each, the status line
// (date, battery or time by the moment) aside.
TEST(SensorScreens, F1OnSocket2sScreenGoesToTheSensorOnSocket3)
{
    struct Case {
        const char* socket2;
        const char* active;  // the detection's line for a smart sensor on socket 2
    } cases[] = {
        {"humidity", "Sensor2 (0x1F) active"},
        {"flenvo5qal3", "Sensor2 (0x11) active"},
        {"sonar", nullptr},
    };
    std::array<uint8_t, 1024> expected{};
    ASSERT_TRUE(golden_image("f1_to_socket3_contact_probe", &expected));
    for (const Case& c : cases) {
        InstrumentRun run;
        auto frames = pictures_of(std::string("f1-to-socket3-") + c.socket2,
                                  std::string("1.0 set plug 3 gorvel4\n2.0 set plug 2 ") + c.socket2 + "\n" +
                                      key_stroke(3.0, "F1"),
                                  4.0, run);
        ASSERT_GE(frames.size(), 3u) << c.socket2;
        if (c.active != nullptr) {
            EXPECT_TRUE(has(run.out, c.active)) << c.socket2 << run.out;
        }
        std::array<uint8_t, 1024> shown = frames[frames.size() - 2];
        std::copy(expected.begin(), expected.begin() + STATUS_LINE_BYTES, shown.begin());
        EXPECT_EQ(golden_compare("f1_to_socket3_contact_probe", shown), "") << c.socket2;
    }
}

// Back from the humidity screen's settings page (F3, then Enter): the
// screen of socket 2 again as the redirect opened it, named "Humidity" in
// its channel bar with the socket boxed, and its values within 1.5 s.  The
// date, battery or time at the right of the status line by the moment.
TEST(SensorScreens, TheHumidityScreenComesBackFromItsSettingsPageWithItsValues)
{
    constexpr size_t STATUS_FIELD_FIRST_BYTE = 80;  // the right of page 0
    constexpr double ENTER_AT = 6.0, ENTER_PRESSED = ENTER_AT + 0.05;
    InstrumentRun run;
    auto frames = pictures_of("humidity-settings-back",
                              "2.0 set plug 2 humidity\n" + key_stroke(5.0, "F3") + key_stroke(ENTER_AT, "ENTER"),
                              ENTER_PRESSED + 1.5, run);
    ASSERT_GE(frames.size(), 3u);
    EXPECT_TRUE(has(run.out, "Sensor2 (0x1F) active")) << run.out;
    std::array<uint8_t, 1024> expected{};
    ASSERT_TRUE(golden_image("humidity_plugged_socket2", &expected));
    std::array<uint8_t, 1024> shown = frames[frames.size() - 2];
    std::copy(expected.begin() + STATUS_FIELD_FIRST_BYTE, expected.begin() + STATUS_LINE_BYTES,
              shown.begin() + STATUS_FIELD_FIRST_BYTE);
    EXPECT_EQ(golden_compare("humidity_plugged_socket2", shown), "");
}

}  // namespace
