// The whole program with sensors plugged into the sockets: the detection
// on the internal ultrasound screen opens the screen of a sensor plugged
// into socket 2 and brings the internal sensor back when it is pulled; a
// sensor not measured on socket 3 holds its picture until it is removed.
#include "support/golden.h"
#include "support/instrument_run.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

// The board time of the first journal line at or after from that holds what.
double journal_time_after(const InstrumentRun& run, double from, const std::string& what)
{
    for (const std::string& l : run.journal) {
        const double t = std::stod(l);
        if (t >= from && has(l, what))
            return t;
    }
    return -1;
}

bool stream_shows(const std::vector<std::array<uint8_t, 1024>>& frames, const std::string& golden)
{
    std::array<uint8_t, 1024> image{};
    if (!golden_image(golden, &image))
        return false;
    return std::find(frames.begin(), frames.end(), image) != frames.end();
}

// 40 dBuV at the internal sensor; 57.5 dBuV at socket 2, where the
// Orvask7 (calibrated +2.5 dB, of the group measured 30 dB above its
// amplifier setting) reads 57.5 - 30 + 2.5 = 30.0.
const char* const SIGNALS = "signal 1 dbuv 40 39000\nsignal 2 dbuv 57.5 39000\n";

// The detection runs every 200 ms; a cycle that sees a change acts in the
// same pass of the main loop, so the screen changes within 200 ms plus the
// cycle's own resistor measurements.
constexpr double WITHIN_A_CYCLE = 0.2 + 0.05;

// A run of the instrument with its mirror stream saved; the pictures in
// frames.
InstrumentRun mirrored_run(const std::string& name, const std::string& scenario, double until_s,
                           std::vector<std::array<uint8_t, 1024>>* frames)
{
    InstrumentRun run;
    run.root = test_root(name);
    const std::string mirror = run.root + "/mirror.bin";
    run.scenario = "lcd_mirror_file " + mirror + "\n" + scenario;
    run.until_s = until_s;
    run_instrument(run);
    *frames = mirror_pictures(mirror);
    return run;
}

// The first journal line after from that holds what comes within a cycle.
void expect_within_a_cycle(const InstrumentRun& run, double from, const std::string& what)
{
    const double t = journal_time_after(run, from, what);
    EXPECT_GT(t, from) << what;
    EXPECT_LE(t, from + WITHIN_A_CYCLE) << what;
}

// After the timer device opens and before the network, the start-up
// prepares socket 2's input: the headphones muted (0x0200) and back in
// mode 0x0221 around the socket's termination and amplifier.
TEST(ExternalSensor, StartUpPreparesSocket2AfterTheTimerDevice)
{
    InstrumentRun run;
    run.root = test_root("external-startup");
    run.until_s = 0.5;
    run_instrument(run);
    EXPECT_EQ(run.status, 0);
    const std::vector<std::string> events = journal_events(run);
    const std::vector<std::string> expected = {"open /dev/qordaevent", "headphone word 0x0200", "headphone word 0x0221",
                                               "command recorded: ifconfig usb0"};
    size_t next = 0;
    for (const std::string& e : events)
        if (next < expected.size() && has(e, expected[next]))
            ++next;
    EXPECT_EQ(next, expected.size());
    EXPECT_EQ(count_of(run.out, "ExternalDetection"), 0u);
}

TEST(ExternalSensor, SocketScreenIsNamedAfterTheSmartSensor)
{
    std::vector<std::array<uint8_t, 1024>> frames;
    InstrumentRun run =
        mirrored_run("external-socket2", std::string(SIGNALS) + "2.0 set plug 2 orvask7\n", 3.0, &frames);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(has(run.out, "read_sensor_id calibrated sensor id:0x26 US compensation: 2.5\n"));
    EXPECT_TRUE(has(run.out, "ExternalDetection_MeasureChannels: Sensor2 (0x26) active..... \n"));
    // The internal screen is left first, then socket 2's opens.
    EXPECT_EQ(count_of(run.out, "ExternalDetection_ExitExternalMenu: SensorUS_ExitMenu.\n"), 1u);

    // The socket's compensation reaches the digital gain (+2.5 dB) in the
    // cycle after the plug.
    expect_within_a_cycle(run, 2.0, "digital gain 0x15561");

    ASSERT_GE(frames.size(), 3u);
    // The last picture before the farewell: the sensor's name and its
    // socket's icon, boxed as the measured channel, over the read-out.
    const std::array<uint8_t, 1024>& screen = frames[frames.size() - 2];
    EXPECT_EQ(golden_compare("external_sensor_socket2_orvask7", screen), "");
    EXPECT_GT(picture_dark_pixels(screen, 0, 18, 4, 25), 20);
    // The internal sensor's box is no longer inverted.
    EXPECT_LT(picture_dark_pixels(screen, 0, 10, 4, 17), 20);
}

TEST(ExternalSensor, PluggedAndPulledOnTheInternalScreen)
{
    std::vector<std::array<uint8_t, 1024>> frames;
    InstrumentRun run = mirrored_run(
        "external-plug-pull", std::string(SIGNALS) + "2.0 set plug 2 orvask7\n4.0 set plug 2 off\n", 6.0, &frames);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(count_of(run.out, "ExternalDetection_MeasureChannels: Sensor2 (0x26) active..... \n"), 1u);
    // Left twice: the internal screen for the socket, the socket's screen
    // for the internal sensor.
    EXPECT_EQ(count_of(run.out, "ExternalDetection_ExitExternalMenu: SensorUS_ExitMenu.\n"), 2u);

    expect_within_a_cycle(run, 2.0, "digital gain 0x15561");
    // After the pull the internal sensor's chain without the compensation.
    expect_within_a_cycle(run, 4.0, "digital gain 0x10000");

    ASSERT_GE(frames.size(), 3u);
    EXPECT_TRUE(stream_shows(frames, "external_sensor_socket2_orvask7"));
    // The internal screen again, at 50 dB: "A= 50", the internal sensor
    // named and boxed, 40.0 dBuV.
    EXPECT_EQ(golden_compare("external_sensor_internal_back_50db", frames[frames.size() - 2]), "");
}

// The socket's screen reaches the panel whole, its function keys and its
// channel bar in one picture: from the internal screen on, every picture
// has the box of the internal sensor or of socket 2 inverted in the bar.
TEST(ExternalSensor, TheSocketsScreenGoesToThePanelInOnePicture)
{
    std::vector<std::array<uint8_t, 1024>> frames;
    InstrumentRun run =
        mirrored_run("external-one-picture", std::string(SIGNALS) + "2.0 set plug 2 orvask7\n", 3.0, &frames);
    EXPECT_EQ(run.status, 0);
    auto boxed = [](const std::array<uint8_t, 1024>& f, int y1) {
        return picture_dark_pixels(f, 0, y1, 4, y1 + 7) > 20;
    };
    const auto internal = std::find_if(frames.begin(), frames.end(), [&](const auto& f) { return boxed(f, 10); });
    ASSERT_NE(internal, frames.end());
    int on_socket2 = 0;
    for (auto f = internal; f != frames.end() - 1; ++f) {
        EXPECT_TRUE(boxed(*f, 10) || boxed(*f, 18)) << "picture " << (f - frames.begin()) << ": no sensor boxed";
        on_socket2 += boxed(*f, 18) ? 1 : 0;
    }
    EXPECT_GT(on_socket2, 0);
}

TEST(ExternalSensor, MassFlowOnSocket3HoldsItsPictureUntilRemoved)
{
    std::vector<std::array<uint8_t, 1024>> frames;
    InstrumentRun run =
        mirrored_run("external-socket3-massflow",
                     "signal 1 dbuv 40 39000\n2.0 set plug 3 flenvo5\n3.0 set plug 3 off\n", 4.0, &frames);
    EXPECT_EQ(run.status, 0);

    ASSERT_GE(frames.size(), 3u);
    // The picture of a sensor not measured on socket 3 is shown, and the
    // wait behind it ends within a cycle of the removal: the internal
    // ultrasound screen opens again.
    // The picture: the crossed-out socket's corners, nothing in the
    // function-key band.
    auto picture = [](const std::array<uint8_t, 1024>& f) {
        return panel_pixel(f, 36, 8) == 1 && panel_pixel(f, 92, 8) == 1 && picture_dark_pixels(f, 0, 60, 127, 63) == 0;
    };
    auto shown = std::find_if(frames.begin(), frames.end(), picture);
    ASSERT_NE(shown, frames.end());
    EXPECT_EQ(golden_compare("external_sensor_not_on_socket3", *shown), "");
    expect_within_a_cycle(run, 3.0, "mixer select 0");
    const double ended = journal_time_after(run, 3.0, "mixer select 0");
    // Nothing but the picture between the sensor's arrival and its removal:
    // the wait drops keys and changes no screen.
    const double arrived = journal_time_after(run, 2.0, "mixer select 0");
    EXPECT_LE(arrived, 2.0 + WITHIN_A_CYCLE);
    EXPECT_EQ(journal_time_after(run, arrived + 0.01, "mixer select 0"), ended);
    EXPECT_EQ(golden_compare("ultrasound_screen_internal_50db_after_socket3", frames[frames.size() - 2]), "");
}

// A sensor not measured on its socket keeps its picture to the end of the
// run: the stop flag ends the wait behind the picture, and no screen of
// the refused sensor opens on the way out (mass flow works on socket 2
// only, the contact probe on socket 3 only).
TEST(ExternalSensor, ARefusedSensorKeepsItsPictureUntilTheProgramStops)
{
    struct Case {
        const char* plug;
        const char* golden;
    } cases[] = {
        {"3 flenvo5qal3", "external_sensor_not_on_socket3"},
        {"3 flenvo5", "external_sensor_not_on_socket3"},
        {"2 gorvel4", "external_sensor_not_on_socket2"},
    };
    for (const Case& c : cases) {
        std::vector<std::array<uint8_t, 1024>> frames;
        InstrumentRun run =
            mirrored_run(std::string("external-refused-") + c.plug,
                         std::string("signal 1 dbuv 40 39000\n2.0 set plug ") + c.plug + "\n", 3.0, &frames);
        EXPECT_EQ(run.status, 0) << c.plug;
        ASSERT_GE(frames.size(), 3u) << c.plug;
        EXPECT_EQ(golden_compare(c.golden, frames[frames.size() - 2]), "") << c.plug;
        // Nothing after the picture: no screen of the sensor, no read-out.
        std::array<uint8_t, 1024> picture{};
        ASSERT_TRUE(golden_image(c.golden, &picture)) << c.golden;
        const auto shown = std::find(frames.begin(), frames.end(), picture);
        ASSERT_NE(shown, frames.end()) << c.plug;
        EXPECT_EQ(frames.end() - shown, 2) << c.plug;
    }
}

}  // namespace
