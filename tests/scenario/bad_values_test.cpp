// Numbers from outside that no integer of the program holds, met by the
// whole program: a calibration deviation in the parameter memory, REAL
// values a PC wrote into the route database, an absurd shaft speed in the
// scenario.  Each is refused with its message or shown clipped; the run
// goes on and ends normally.  In the Sanitize build these runs are also
// the proof that no conversion of such a value is undefined.
#include "support/golden.h"
#include "support/instrument_run.h"
#include "support/text.h"
#include "tools/demo_db.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>

#include <chrono>
#include <initializer_list>
#include <set>
#include <string>
#include <thread>

namespace {

// The digital gains the run wrote, as the journal shows them.
std::set<std::string> digital_gains(const InstrumentRun& run)
{
    std::set<std::string> gains;
    for (const std::string& e : journal_events(run))
        if (e.rfind("digital gain ", 0) == 0)
            gains.insert(e.substr(13));
    return gains;
}

// Stage 3's deviation at its 0 dB setting is byte 41 of the first
// calibration block (offset 48), stage 2's at byte 25: floats, little-endian.
// The ultrasound screen after the logon uses both at its 30 dB standard.
TEST(BadValues, ACalibrationDeviationNoStageCanHaveIsRefusedAndTheGainStaysInRange)
{
    struct Case {
        const char* name;
        const char* memory;  // scenario lines writing the deviations
        const char* refusal;  // "" none
        std::set<std::string> gains;  // of the amplifications the run sets, and unity at the shutdown
    } cases[] = {
        {"cal-100db",
         "eeprom_byte 89 0 0 0xc8 0x42\n",
         "stage 3 deviation 100.000000 dB refused, 0 dB used.\n",
         {"0x10000"}},
        {"cal-inf", "eeprom_byte 89 0 0 0x80 0x7f\n", "stage 3 deviation inf dB refused, 0 dB used.\n", {"0x10000"}},
        {"cal-minus-inf",
         "eeprom_byte 89 0 0 0x80 0xff\n",
         "stage 3 deviation -inf dB refused, 0 dB used.\n",
         {"0x10000"}},
        {"cal-nan", "eeprom_byte 89 0 0 0xc0 0x7f\n", "stage 3 deviation nan dB refused, 0 dB used.\n", {"0x10000"}},
        {"cal-channel",
         "eeprom_byte 49 0 0 0xc8 0xc2\n",
         "stage 1 channel 1 deviation -100.000000 dB refused",
         {"0x10000"}},
        // A real deviation is applied: 6 dB.
        {"cal-6db", "eeprom_byte 89 0 0 0xc0 0x40\n", "", {"0x1fec9", "0x10000"}},
        // Two deviations of 89.5 dB, each below the limit: the set-up after
        // the logon passes an amplification that adds both, beyond the
        // register, so the largest gain it holds; the screen's own adds
        // stage 3's alone.
        {"cal-sum",
         "eeprom_byte 89 0 0 0xb3 0x42\neeprom_byte 73 0 0 0xb3 0x42\n",
         "",
         {"0x749dd381", "0xffffffff", "0x10000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentRun run;
        run.root = test_root(c.name);
        run.scenario = std::string(c.memory) + "signal 1 dbuv 40 39000\n" + key_stroke(3.0, "ENTER");
        run.until_s = 5;
        run_instrument(run);
        EXPECT_EQ(run.status, 0) << run.out;
        if (c.refusal[0])
            EXPECT_TRUE(has(run.out, std::string("qordaapp(calibparameters): ") + c.refusal)) << run.out;
        else
            EXPECT_FALSE(has(run.out, "refused, 0 dB used")) << run.out;
        EXPECT_EQ(digital_gains(run), c.gains);
        EXPECT_EQ(has(run.out, "beyond the digital gain, clipped.\n"), c.gains.count("0xffffffff") == 1) << run.out;
    }
}

// The keys to the detail of the first stored measurement of "Motor DE
// bearing"'s first point (node 101): log on, the route tree from the main
// menu, down the tree, its list, Enter.
std::string to_first_detail()
{
    return key_stroke(2.9, "ENTER") + key_stroke(5.0, "ENTER") + key_stroke(6.0, "DOWN") + key_stroke(6.2, "DOWN") +
        key_stroke(6.4, "DOWN") + key_stroke(7.0, "ENTER") + key_stroke(9.0, "RIGHT") + key_stroke(10.0, "DOWN") +
        key_stroke(11.0, "RIGHT") + key_stroke(12.0, "DOWN") + key_stroke(13.0, "RIGHT") + key_stroke(14.0, "DOWN") +
        key_stroke(15.0, "RIGHT") + key_stroke(16.0, "ENTER");
}

// Levels and amplifications beyond any integer of the detail, as REALs a
// PC wrote (9e999 is SQLite's infinity): each level shows at the end of
// its field (five digits), a crest that is not a number as 0, one beyond
// its field at the end of it.
TEST(BadValues, RealsNoIntegerHoldsShowClippedInTheMeasurementDetail)
{
    struct Case {
        const char* name;
        const char* sql;
    } cases[] = {
        {"detail_huge_reals",
         "update tbl_tran_measur_ultrabasic set mes_rms = 1e10, mes_peak = -1e10, mes_realpeak = 9e999, "
         "mes_sensivity = 1e10 where node_id = 101;"},
        {"detail_infinite_reals",
         "update tbl_tran_measur_ultrabasic set mes_rms = -9e999, mes_peak = 9e999, "
         "mes_realpeak = -1e10, mes_sensivity = -9e999 where node_id = 101;"},
        {"detail_huge_crest",
         "update tbl_tran_measur_ultrabasic set mes_rms = 0, mes_peak = 0, mes_realpeak = 1e10 "
         "where node_id = 101;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentRun run;
        run.root = test_root(c.name);
        ASSERT_EQ(prepare_demo_db_with(run, c.sql), "");
        const std::string mirror = run.root + "/mirror.bin";
        run.scenario = "lcd_mirror_file " + mirror + "\nsignal 1 dbuv 36 39000\n" + to_first_detail();
        run.until_s = 18;
        run_instrument(run);
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_TRUE(has(run.out, "NodeTreeMenuList_HandleBtnEnter: softid = 0x20a")) << run.out;
        EXPECT_EQ(golden_compare(c.name, mirror_picture_before_farewell(mirror)), "");
    }
}

// Whether the run's process has ended (it waits to be reaped).
bool run_ended(const InstrumentRun& run)
{
    const std::string stat = read_file("/proc/" + std::to_string(run.pid) + "/stat");
    const size_t at = stat.rfind(") ");
    return at == std::string::npos || stat[at + 2] == 'Z';
}

// Ends a run that has not ended within the seconds given: a run whose
// board clock stands still, or that has no bound, would never end.
void end_if_stuck(const InstrumentRun& run, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (run_ended(run))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(run.pid, SIGKILL);
}

// A shaft speed the tachometer model cannot turn is refused as the line's
// error, at the start and during a run; the speed screen then keeps the
// speed it had, and the board's clock runs to the run's end.
TEST(BadValues, AShaftSpeedBeyondTheModelIsRefusedAtParse)
{
    for (const char* speed : {"6e7", "1e9", "-1", "nan", "inf", "2", "3000x", ""}) {
        SCOPED_TRACE(speed);
        InstrumentRun run;
        run.root = test_root("rpm-refused");
        run.scenario = std::string("rpm ") + speed + "\n";
        run.until_s = 2;
        run_instrument(run);
        EXPECT_NE(run.status, 0);
        EXPECT_TRUE(has(run.err, std::string("unknown setting: rpm ") + speed)) << run.err;
    }

    // The speed screen with 6000 rev/min (its supply on at 2 s), then a
    // speed beyond the model.
    const std::string screen_keys = key_stroke(1.0, "F1") + key_stroke(1.5, "F1") + key_stroke(2.0, "F2");
    for (const char* speed : {"6e7", "1e12"}) {
        SCOPED_TRACE(speed);
        InstrumentRun run;
        run.root = test_root("rpm-refused-running");
        const std::string mirror = run.root + "/mirror.bin";
        run.scenario = "lcd_mirror_file " + mirror + "\nrpm 6000\n" + screen_keys + "3.0 set rpm " + speed + "\n";
        run.until_s = 5.5;
        run.while_running = [&](const std::string&) { end_if_stuck(run, 60); };
        run_instrument(run);
        EXPECT_EQ(run.status, 0);
        EXPECT_TRUE(journal_has(run, "unknown setting rpm"));
        EXPECT_TRUE(journal_has(run, "time limit, SIGINT"));
        EXPECT_EQ(golden_compare("speed_run_6000rpm", mirror_picture_before_farewell(mirror)), "");
    }

    // The fastest speed the model turns still runs.
    InstrumentRun run;
    run.root = test_root("rpm-fastest");
    run.scenario = "rpm 6000\n" + screen_keys + "3.0 set rpm 5.9e7\n";
    run.until_s = 5.5;
    run.while_running = [&](const std::string&) { end_if_stuck(run, 60); };
    run_instrument(run);
    EXPECT_EQ(run.status, 0);
    EXPECT_FALSE(journal_has(run, "unknown setting rpm"));
    EXPECT_TRUE(journal_has(run, "time limit, SIGINT"));
}

// The other numbers of a scenario that the board cannot model are refused
// with their line in the same way: a level no volt holds, a pause or a run
// bound beyond a century or not a number, a battery reading no gauge holds.
TEST(BadValues, AbsurdScenarioNumbersAreRefusedWithTheirLine)
{
    for (const char* line :
         {"signal 1 dbuv 1e10 39000", "signal 2 sine 1e400 1000", "acadc_pause 100 nan", "acadc_pause 100 1e300",
          "battery_voltage inf", "battery_current nan", "battery_temperature 1e30"}) {
        SCOPED_TRACE(line);
        InstrumentRun run;
        run.root = test_root("absurd-scenario");
        run.scenario = std::string(line) + "\n";
        run.until_s = 2;
        run_instrument(run);
        EXPECT_NE(run.status, 0);
        EXPECT_TRUE(has(run.err, std::string("unknown setting: ") + line)) << run.err;
    }
    for (const char* until : {"1e30", "inf", "nan"}) {
        SCOPED_TRACE(until);
        InstrumentRun run;
        run.root = test_root("absurd-until");
        run.until_s = 0;
        run.args = {"--until", until};
        run.while_running = [&](const std::string&) { end_if_stuck(run, 20); };
        run_instrument(run);
        EXPECT_NE(run.status, 0);
        EXPECT_TRUE(has(run.err, "qordaapp: --until needs seconds above 0")) << run.err;
    }
}

// The hatch test database left with levels no 16-bit tenths hold: the
// ended survey's drawing (the overview's second line, F3) shows its first
// position's level at the end of the range.
TEST(BadValues, AHatchLevelNoIntegerHoldsShowsClippedOnTheDrawing)
{
    InstrumentRun run;
    run.root = test_root("hatch-huge-level");
    run.prepare_only = true;
    run_instrument(run);
    const std::string file = run.root + "/home/brisel.db";
    ASSERT_EQ(demo_db_create_hatch_test(file.c_str()), 0);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "update tbl_measurement set maxrms = 1e10, rms = 1e10;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    run.prepare_only = false;
    run.demo = true;
    const std::string mirror = run.root + "/mirror.bin";
    run.scenario = "device_variant hatch_test\nlcd_mirror_file " + mirror + "\nsignal 1 dbuv 40 39000\n" +
        key_stroke(1.0, "ENTER") + key_stroke(2.0, "ON") + key_stroke(3.0, "DOWN") + key_stroke(4.0, "ENTER") +
        key_stroke(5.0, "DOWN") + key_stroke(5.5, "DOWN") + key_stroke(6.0, "DOWN") + key_stroke(7.0, "ENTER") +
        key_stroke(8.0, "DOWN") + key_stroke(9.0, "F3");
    run.until_s = 9.8;
    run_instrument(run);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(golden_compare("hatch_visualisation_huge_level", mirror_picture_before_farewell(mirror)), "");
}

// The keys of the logon, F1 and Enter the main menu, "Planned Survey",
// the chooser, "Full round": its points 111, 102 and 113 passed over,
// Enter on the temperature point 107, then the keys given; *t the time
// after them.
std::string to_the_survey_temperature(double* t, std::initializer_list<const char*> then)
{
    std::string keys;
    for (const char* k : {"ENTER", "F1", "ENTER", "DOWN", "DOWN", "DOWN", "DOWN", "ENTER", "DOWN", "DOWN", "ENTER",
                          "RIGHT", "RIGHT", "RIGHT", "ENTER"}) {
        keys += key_stroke(*t, k);
        *t += 1.2;
    }
    for (const char* k : then) {
        keys += key_stroke(*t, k);
        *t += 1.2;
    }
    return keys;
}

// A survey point's emissivity that is none, as a PC left it (or NULL, read
// as 0): the temperature screen of "Full round"'s point 107 refuses it and
// shows the reading with the instrument's own factor (the factory's 100
// per cent: 47.0 °C), never a reading a hundred times too large.
TEST(BadValues, ASurveyPointsEmissivityThatIsNoneIsRefused)
{
    struct Case {
        const char* name;
        const char* emissivity;
    } cases[] = {{"survey-huge-emissivity", "1e10"},      {"survey-infinite-emissivity", "9e999"},
                 {"survey-negative-emissivity", "-1e10"}, {"survey-slightly-negative-emissivity", "-0.5"},
                 {"survey-null-emissivity", "null"},      {"survey-emissivity-above-one", "1.5"}};
    double t = 3.0;
    const std::string keys = to_the_survey_temperature(&t, {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentRun run;
        run.root = test_root(c.name);
        ASSERT_EQ(prepare_demo_db_with(run,
                                       std::string("update tbl_mast_categorydetail set emissivity = ") + c.emissivity +
                                           " where node_id = 107;"),
                  "");
        const std::string mirror = run.root + "/mirror.bin";
        run.scenario = "lcd_mirror_file " + mirror + "\nsignal 1 dbuv 45 39000\nir_temperature 47\n" + keys;
        run.until_s = t + 2;
        run_instrument(run);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(has(run.out, "is none, the setting's 100% taken.")) << run.out;
        EXPECT_EQ(golden_compare("survey_temperature_refused_emissivity", mirror_picture_before_farewell(mirror)), "");
    }
}

// A small factor of the instrument's own (5 per cent, "Shiny", from the
// parameter memory) makes a hot surface's reading larger than the screen's
// variable holds: 200 °C shows at its end, 3276.7, not a wrapped negative.
TEST(BadValues, AReadingBeyondTheTemperatureVariableShowsAtItsEnd)
{
    InstrumentRun run;
    run.root = test_root("temperature-beyond-variable");
    const std::string mirror = run.root + "/mirror.bin";
    run.scenario = "lcd_mirror_file " + mirror + "\neeprom_byte 390 5\nir_temperature 200\n" + key_stroke(1.0, "F1");
    run.until_s = 2.5;
    run_instrument(run);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(golden_compare("temperature_beyond_variable", mirror_picture_before_farewell(mirror)), "");
}

// Alarm limits no integer of tenths holds, shown in degrees Fahrenheit
// (the unit byte of the sensor settings 2): F3 on the survey's
// temperature point lists its safe zone from the lower limit clipped at
// ten million degrees Celsius below zero, converted ("-17999968.0", cut
// by the line's width).
TEST(BadValues, AnAlarmLimitNoIntegerHoldsIsListedClipped)
{
    InstrumentRun run;
    run.root = test_root("alarm-huge-limit");
    ASSERT_EQ(
        prepare_demo_db_with(run,
                             "update tbl_mast_safealarm set lowerLimit = -1e10, has_lowerLimit = 1, upperLimit = 1e10 "
                             "where ah_id = 2;"),
        "");
    double t = 3.0;
    const std::string keys = to_the_survey_temperature(&t, {"F3"});
    const std::string mirror = run.root + "/mirror.bin";
    run.scenario =
        "lcd_mirror_file " + mirror + "\neeprom_byte 391 2\nsignal 1 dbuv 45 39000\nir_temperature 47\n" + keys;
    run.until_s = t + 1;
    run_instrument(run);
    EXPECT_EQ(run.status, 0) << run.err;
    // The definition shows whole, over three lines of the list.
    EXPECT_TRUE(has(run.out, "AlarmList_CreateMenu: alarmlist_count 3.\n")) << run.out;
    EXPECT_EQ(golden_compare("alarm_list_huge_limit", mirror_picture_before_farewell(mirror)), "");
}

}  // namespace
