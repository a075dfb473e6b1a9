// The battery guard and the status line's tick through the whole program on
// the simulated board: whatever screen follows a sensor screen that stopped
// the tick runs it again, so an empty battery still powers the instrument
// off; the raw battery screen judges the pack, not the cell it measures,
// and gives the gauge its input back; the low-battery picture gives back
// the screen it covered.
#include "support/golden.h"
#include "support/instrument_run.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Picture = std::array<uint8_t, 1024>;

constexpr const char* EMPTY_BATTERY_LINE = "Battery voltage too low 4.590000, shuting down system.\n";
constexpr const char* POWER_OFF_LINE = "qordaapp: poweroff 3 command (rc=0) before exiting.\n";
// The status line's tick, and with it the guard's reading.
constexpr double STATUS_TICK_S = 3.0;
// A tick's own work and the farewell's before the keypad closes.
constexpr double TICK_SLACK_S = 0.5;

// The board time at which the program closed its keypad: the end of its
// main loop; -1 when it did not.
double keypad_closed_at(const InstrumentRun& run)
{
    for (const std::string& l : run.journal)
        if (has(l, "close /dev/keyboard"))
            return atof(l.c_str());
    return -1;
}

// Expects the guard's power-off for an empty battery set at empty_at, on
// the guard's next reading.
void expect_powered_off_after(const InstrumentRun& run, double empty_at, double within_s)
{
    EXPECT_TRUE(has(run.out, EMPTY_BATTERY_LINE)) << run.out;
    EXPECT_TRUE(has(run.out, POWER_OFF_LINE));
    const double closed = keypad_closed_at(run);
    EXPECT_GT(closed, empty_at);
    EXPECT_LE(closed, empty_at + within_s + TICK_SLACK_S);
}

// A way out of a sensor screen that stops the status line's tick.
struct LeaveCase {
    const char* name;
    const char* sensor;  // plugged into socket 2 at 3 s
    const char* leave;  // key at 5 s, or a scenario line at 5 s
    const char* shown;  // a line that the way out leaves
};

void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

class StatusLineAfterSensorScreen : public ::testing::TestWithParam<LeaveCase> {};

// The demo route database, the first operator logged on, the sensor
// plugged in; the screen left at 5 s, the battery empty at 6 s: the screen
// on show then (the ultrasound screen, the route tree) reads the battery
// on the status line's next tick and powers the instrument off.
TEST_P(StatusLineAfterSensorScreen, TheNextScreenStillPowersOffOnAnEmptyBattery)
{
    const LeaveCase& c = GetParam();
    InstrumentRun run;
    run.root = test_root(std::string("guard-after-") + c.name);
    run.demo = true;
    const std::string leave = has(c.leave, "plug") ? std::string("5.0 ") + c.leave + "\n" : key_stroke(5.0, c.leave);
    run.scenario = std::string("signal 1 dbuv 40 39000\nbattery_current 0\n") + key_stroke(1.0, "ENTER") +
        "3.0 set plug 2 " + c.sensor + "\n" + leave + "6.0 set battery_voltage 4.59\n";
    run.until_s = 14;
    run_instrument(run);
    // The ultrasound screen left for the sensor's screen.
    EXPECT_TRUE(has(run.out, "ExternalDetection_ExitExternalMenu: SensorUS_ExitMenu.\n")) << run.out;
    EXPECT_TRUE(has(run.out, c.shown)) << run.out;
    expect_powered_off_after(run, 6.0, STATUS_TICK_S);
}

INSTANTIATE_TEST_SUITE_P(
    WaysOut, StatusLineAfterSensorScreen,
    ::testing::Values(
        // F1: the internal sensor's ultrasound screen.
        LeaveCase{"massflow-f1", "flenvo5", "F1", "SensorUS_SetMux: muxer set to 1.\n"},
        // Save: the route tree, to choose the point.
        LeaveCase{"massflow-save", "flenvo5", "SAVE", "NodeTree_CreateListBoxFromNodeTree: nr_nodes : 2 \n"},
        // Pulled: the detection brings the internal sensor back.
        LeaveCase{"massflow-pulled", "flenvo5", "set plug 2 off", "SensorUS_SetMux: muxer set to 1.\n"},
        LeaveCase{"sonar-f1", "sonar", "F1", "SensorUS_SetMux: muxer set to 1.\n"},
        LeaveCase{"sonar-pulled", "sonar", "set plug 2 off", "SensorUS_SetMux: muxer set to 1.\n"}));

TEST(StatusLineAfterSensorScreenNames, ACaseIsListedByItsName)
{
    EXPECT_EQ(::testing::PrintToString(LeaveCase{"sonar-f1", "", "", ""}), "sonar-f1");
}

// Key strokes half a second apart from t on.
std::string keys(double* t, std::initializer_list<const char*> names)
{
    std::string out;
    for (const char* k : names) {
        out += key_stroke(*t, k);
        *t += 0.5;
    }
    return out;
}

// From the ultrasound screen: the main menu, System Info (Calibration
// Info), Battery Info, and Right: the raw battery screen, opened at the
// last key's time.
std::string to_raw_battery(double* t) { return keys(t, {"ENTER", "DOWN", "DOWN", "ENTER", "DOWN", "RIGHT"}); }

// The gauge's two inputs as the simulated pack has them: the pack's 7.20 V
// (the input the guard reads on every other screen) and the other cell's
// 3.60 V, which the raw battery screen measures on every other pair of
// ticks.
TEST(RawBatteryGuard, AHealthyPackStaysOnOnTheScreenAndAfterIt)
{
    InstrumentRun run;
    run.root = test_root("raw-battery-healthy");
    double t = 1.0;
    std::string k = to_raw_battery(&t);
    const double opened = t - 0.5;
    // Twenty ticks on the screen, seven guard readings; Left on the 21st
    // second, while the screen measures the other cell (it switches to it
    // on every fourth tick and back two ticks later), to Battery Info,
    // whose status line tick reads the battery three more times.
    t = opened + 21;
    k += keys(&t, {"LEFT"});
    run.scenario = "signal 1 dbuv 40 39000\n" + k;
    run.until_s = t + 3 * STATUS_TICK_S + 1;
    run_instrument(run);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_GE(count_of(run.out, "Switch cell OK\n"), 8) << run.out;
    EXPECT_TRUE(has(run.out, "start battery test ")) << run.out;
    EXPECT_FALSE(has(run.out, "Battery voltage too low")) << run.out;
    EXPECT_FALSE(has(run.out, "poweroff 3"));
    // The run ended by its SIGINT, not by the guard.
    EXPECT_NEAR(keypad_closed_at(run), run.until_s, 0.1);
}

// An empty pack on the raw battery screen: its guard, every third second,
// still powers the instrument off.
TEST(RawBatteryGuard, AnEmptyPackPowersOffFromTheScreen)
{
    InstrumentRun run;
    run.root = test_root("raw-battery-empty");
    double t = 1.0;
    const std::string k = to_raw_battery(&t);
    const double empty_at = t + 6;
    run.scenario =
        "signal 1 dbuv 40 39000\nbattery_current 0\n" + k + std::to_string(empty_at) + " set battery_voltage 4.59\n";
    run.until_s = empty_at + 10;
    run_instrument(run);
    EXPECT_TRUE(has(run.out, "Switch cell OK\n")) << run.out;
    expect_powered_off_after(run, empty_at, STATUS_TICK_S);
}

// A plug's connection report opens over the raw battery screen without
// leaving it; the ultrasound screen follows a second later.  There the
// status line's guard reads the pack again and powers off when it is empty.
TEST(RawBatteryGuard, AfterAConnectionReportOverTheScreenTheGuardReadsThePack)
{
    InstrumentRun run;
    run.root = test_root("raw-battery-report");
    double t = 1.0;
    const std::string k = to_raw_battery(&t);
    // The plug on the screen's fifth second, while it measures the other
    // cell; the pack empty four seconds later, on the ultrasound screen.
    const double plug_at = t + 4.5;
    const double empty_at = plug_at + 4;
    run.scenario = "signal 1 dbuv 40 39000\nbattery_current 0\n" + k + std::to_string(plug_at) + " PLUG1\n" +
        std::to_string(empty_at) + " set battery_voltage 4.59\n";
    run.until_s = empty_at + 10;
    run_instrument(run);
    EXPECT_TRUE(has(run.out, "start battery test ")) << run.out;
    expect_powered_off_after(run, empty_at, STATUS_TICK_S);
}

}  // namespace

namespace {

// The pack a little low (4.70 V, below the low level 4.72): the 21st low
// reading in a row, at about 63 s, shows the low-battery picture for 2 s.
constexpr double LOW_PICTURE_AFTER_S = 66;

struct LowBatteryRun {
    InstrumentRun run;
    std::vector<Picture> pictures;
};

LowBatteryRun run_under_low_battery(const std::string& name, const std::string& keys_before, const std::string& after)
{
    LowBatteryRun r;
    r.run.root = test_root(name);
    r.run.demo = true;
    const std::string mirror = r.run.root + "/mirror.bin";
    r.run.scenario = "lcd_mirror_file " + mirror +
        "\nsignal 1 dbuv 36 39000\nbattery_current 0\nbattery_voltage 4.70\n" + keys_before + after;
    r.run.until_s = LOW_PICTURE_AFTER_S + 4;
    run_instrument(r.run);
    r.pictures = mirror_pictures(mirror);
    return r;
}

// The picture before the low-battery picture equals the first one after it.
void expect_screen_back(const LowBatteryRun& r)
{
    Picture low{};
    ASSERT_TRUE(golden_image("low_battery_81", &low));
    size_t at = 0;
    while (at < r.pictures.size() && r.pictures[at] != low)
        ++at;
    ASSERT_GT(at, 0u) << "no low-battery picture";
    ASSERT_LT(at + 1, r.pictures.size());
    EXPECT_TRUE(r.pictures[at - 1] == r.pictures[at + 1]) << "picture " << at + 1 << " differs from " << at - 1;
}

TEST(LowBatteryReturn, TheLogonListComesBackAndTheOperatorLogsOn)
{
    // Two lines down on the logon list: the third operator; after the
    // picture Enter logs them on.
    LowBatteryRun r = run_under_low_battery("low-battery-logon", key_stroke(2.0, "DOWN") + key_stroke(2.5, "DOWN"),
                                            key_stroke(LOW_PICTURE_AFTER_S + 1, "ENTER"));
    EXPECT_EQ(r.run.status, 0);
    EXPECT_EQ(count_of(r.run.out, "Created low battery menu.\n"), 1) << r.run.out;
    EXPECT_FALSE(has(r.run.out, "BackToOldMenu: unknown return menu"));
    expect_screen_back(r);
    EXPECT_EQ(run_db_text(r.run, "select count(*) from tbl_mast_logbook;"), "3");
    EXPECT_EQ(run_db_text(r.run, "select op_id from tbl_mast_logbook order by rowid desc limit 1;"), "3");
}

TEST(LowBatteryReturn, TheSignalMenuComesBackWithItsActiveLine)
{
    // Logged on, F2: the signal menu over the ultrasound screen, Down makes
    // its second line active: the picture gives the menu back with that
    // line active.
    LowBatteryRun r = run_under_low_battery(
        "low-battery-signal-menu", key_stroke(2.0, "ENTER") + key_stroke(4.0, "F2") + key_stroke(5.0, "DOWN"), "");
    EXPECT_EQ(r.run.status, 0);
    EXPECT_EQ(count_of(r.run.out, "Created low battery menu.\n"), 1) << r.run.out;
    expect_screen_back(r);
}

}  // namespace
