// The main road of the instrument, the whole program on the simulated
// board with the demo route database: power on, log on, measure on the
// ultrasound screen, save, pick the measurement point in the route tree and
// store.  The demo's internal-sensor points raise an alert above 40 dBuV, a
// warning above 50 and a danger above 60.
#include "support/filter_response.h"
#include "support/golden.h"
#include "support/instrument_run.h"
#include "support/text.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The keys of the road, from the logon on, each a press and its release.
// The route tree opens on its first level: Boiler house, Cooling water;
// Right expands, Down moves, Enter on "Motor DE bearing" stores under its
// ultrasound point (node 101).
const std::string road_to_the_position = "3.0 ENTER\n3.1 ENTER_UP\n"  // the first operator of the list
                                         "6.0 MEASURE\n6.1 MEASURE_UP\n"  // freeze the read-out
                                         "7.0 SAVE\n7.1 SAVE_UP\n"  // save: the route tree opens
                                         "9.0 RIGHT\n9.1 RIGHT_UP\n10.0 DOWN\n10.1 DOWN_UP\n"
                                         "11.0 RIGHT\n11.1 RIGHT_UP\n12.0 DOWN\n12.1 DOWN_UP\n";
const std::string road_keys = road_to_the_position + "13.0 ENTER\n13.1 ENTER_UP\n";

struct Row {
    int node_id = 0;
    std::string softid;
    double rms = 0, sensitivity = 0;
};

Row stored_row(const std::string& root)
{
    Row r;
    sqlite3* db = nullptr;
    std::string file = root + "/home/dodezazo_qorda_mk2.db";
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK)
        return r;
    sqlite3_stmt* st = nullptr;
    // The newest row of the ultrasound table.
    if (sqlite3_prepare_v2(db,
                           "select node_id, mes_softid, mes_rms, mes_sensivity from tbl_tran_measur_ultrabasic "
                           "order by mes_id desc limit 1",
                           -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
        r.node_id = sqlite3_column_int(st, 0);
        r.softid = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        r.rms = sqlite3_column_double(st, 2);
        r.sensitivity = sqlite3_column_double(st, 3);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return r;
}

// The road at a level; `more` adds scenario lines (keys or settings).
// The first column of the first row of a query, as text ("" for none).
std::string query(const std::string& file, const char* sql)
{
    std::string value;
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_open(file.c_str(), &db) == SQLITE_OK && sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
        value = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return value;
}

InstrumentRun road(const std::string& name, double dbuv, const std::string& more)
{
    InstrumentRun run;
    run.root = test_root(name);
    run.demo = true;
    run.scenario = "signal 1 dbuv " + std::to_string(dbuv) + " 39000\n" + road_keys + more;
    run.until_s = 20.0;
    run_instrument(run);
    return run;
}

TEST(MainRoad, ALevelBelowTheThresholdIsStoredWithoutAnAlarm)
{
    InstrumentRun run = road("main-road-below", 36.0, "");
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(has(run.out, "found 3 users.\n"));
    EXPECT_TRUE(has(run.out, "insert measurement connected to NodeID 101"));

    Row r = stored_row(run.root);
    EXPECT_EQ(r.node_id, 101);
    EXPECT_EQ(r.softid, "0x020A");
    // The scenario's level through the filter the screen loaded.
    int filter = loaded_filter(run.out, "insert measurement connected to NodeID");
    ASSERT_NE(filter, 0) << run.out;
    EXPECT_NEAR(r.rms, 36.0 + filter_response_db(filter, 39000), 0.1);
    EXPECT_EQ(r.sensitivity, 40.0);

    // No alarm: the LED stays off, "Stored" for a second, then the
    // ultrasound screen again.
    EXPECT_FALSE(journal_has(run, "led red"));
    EXPECT_FALSE(journal_has(run, "led orange"));
    EXPECT_FALSE(journal_has(run, "led blue"));
    EXPECT_TRUE(has(run.out, "Back to menu/smenu : 31,2."));
    EXPECT_TRUE(has(run.out, "BackToOldMenu: back to sensor US menu on channel 1, smenu 2\n"));
}

// The read-out that the operator freezes and saves shows the same level
// as the stored row: the scenario's level through the loaded filter, to
// the tenth ("36.0").
TEST(MainRoad, TheFrozenReadOutShowsTheScenarioLevel)
{
    InstrumentRun run;
    run.root = test_root("main-road-read-out");
    run.demo = true;
    const std::string mirror = run.root + "/mirror.bin";
    run.scenario = "lcd_mirror_file " + mirror +
        "\nsignal 1 dbuv 36 39000\n3.0 ENTER\n3.1 ENTER_UP\n6.0 MEASURE\n6.1 MEASURE_UP\n";
    run.until_s = 6.5;
    run_instrument(run);
    ASSERT_EQ(run.status, 0) << run.out;
    int filter = loaded_filter(run.out, "qordaapp: exiting");
    ASSERT_NE(filter, 0) << run.out;
    EXPECT_EQ(std::lround(10.0 * (36.0 + filter_response_db(filter, 39000))), 360);
    // The last picture is the farewell; the one before it the frozen screen.
    std::vector<std::array<uint8_t, 1024>> frames = mirror_pictures(mirror);
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(golden_compare("main_road_frozen_36dbuv", frames[frames.size() - 2]), "");
}

// The demo's rows are older than any run on virtual time: the logon is
// the latest session of the logbook and the stored measurement the newest
// of its point.
TEST(MainRoad, TheLogonAndTheStoredMeasurementAreTheNewestRows)
{
    InstrumentRun run = road("main-road-newest", 36.0, "");
    ASSERT_EQ(run.status, 0) << run.out;
    std::string db = run.root + "/home/dodezazo_qorda_mk2.db";
    EXPECT_EQ(query(db, "select op_id from tbl_mast_logbook order by session desc limit 1"), "1");
    EXPECT_EQ(query(db,
                    "select mes_rms > 30 from tbl_tran_measur_ultrabasic where node_id = 101 "
                    "order by mes_datetime desc limit 1"),
              "1");
    EXPECT_EQ(query(db,
                    "select count(*) from tbl_tran_measur_ultrabasic where mes_datetime > "
                    "(select mes_datetime from tbl_tran_measur_ultrabasic order by mes_id desc limit 1)"),
              "0");
}

// The clock's own time set before the wall clock is the time of the run.
TEST(MainRoad, TheClockSetBeforeTheWallClockDatesTheMeasurement)
{
    InstrumentRun run = road("main-road-clock", 36.0, "rtc_time 2026-03-04 10:00:00\nwall_clock 2026-03-04 10:00:00\n");
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(has(run.out, "insert measurement connected to NodeID 101 with time 2026-03-04 10:00:07")) << run.out;
}

// Keys files and settings that are not a signal leave the demo signal on:
// the frozen level is one of its steps (20 to 60 dBuV in steps of 5).
TEST(MainRoad, TheDemoSignalPlaysUnderAKeysFileAndSettingsThatSetNoSignal)
{
    InstrumentRun run;
    run.root = test_root("main-road-demo-signal");
    run.demo = true;
    std::string keys = run.root + "/keys.txt";
    write_file(keys, road_keys);
    run.args = {"--keys", keys};
    run.scenario = "wall_clock 2026-01-01 00:00:00\nlcd_mirror_file " + run.root + "/mirror.bin\n";
    run.until_s = 20.0;
    run_instrument(run);
    ASSERT_EQ(run.status, 0) << run.out;
    Row r = stored_row(run.root);
    ASSERT_EQ(r.node_id, 101) << run.out;
    double response = filter_response_db(loaded_filter(run.out, "insert measurement connected to NodeID"), 39000);
    double step = (r.rms - response) / 5.0;
    EXPECT_NEAR(step, std::round(step), 0.02) << r.rms;
    EXPECT_GE(r.rms, 20.0 + response - 0.1);
    EXPECT_LE(r.rms, 60.0 + response + 0.1);
}

// The demo's recordings are there to be played: on the route tree, Right
// on the timed ultrasound point (102, under "Motor DE bearing") opens its
// measurements and F3 plays the newest one's recording.
TEST(MainRoad, ADemoRecordingPlaysFromTheMeasurementList)
{
    InstrumentRun run;
    run.root = test_root("main-road-playback");
    run.demo = true;
    run.scenario = road_to_the_position +
        "13.0 RIGHT\n13.1 RIGHT_UP\n14.0 DOWN\n14.1 DOWN_UP\n15.0 DOWN\n15.1 DOWN_UP\n"
        "16.0 RIGHT\n16.1 RIGHT_UP\n17.0 F3\n17.1 F3_UP\n";
    run.until_s = 30.0;
    run_instrument(run);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(journal_has(run, "playback started: 80000 samples at 8000 Hz")) << run.out;
    EXPECT_TRUE(journal_has(run, "playback ended"));
}

TEST(MainRoad, ALevelAboveTheDangerThresholdAsksWithTheLedRed)
{
    // The question waits for an answer; Enter answers no.
    InstrumentRun run = road("main-road-above", 66.0, "15.0 ENTER\n15.1 ENTER_UP\n");
    ASSERT_EQ(run.status, 0) << run.out;
    Row r = stored_row(run.root);
    EXPECT_EQ(r.node_id, 101);
    int filter = loaded_filter(run.out, "insert measurement connected to NodeID");
    ASSERT_NE(filter, 0) << run.out;
    EXPECT_NEAR(r.rms, 66.0 + filter_response_db(filter, 39000), 0.1);

    // The LED is red while the question waits and off once it is answered.
    std::vector<std::string> events = journal_events(run);
    size_t red = events.size(), off = events.size(), enter = events.size();
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i] == "led red" && red == events.size())
            red = i;
        if (red != events.size() && events[i] == "led off" && off == events.size())
            off = i;
        if (has(events[i], "key 0x") && i > red && enter == events.size())
            enter = i;
    }
    ASSERT_LT(red, events.size()) << "no red LED";
    ASSERT_LT(off, events.size()) << "the LED stayed on";
    EXPECT_LT(enter, off);  // still red until the answer came
    // The answer no, then the ultrasound screen again.
    EXPECT_TRUE(has(run.out, "Back to menu/smenu : 31,2."));
}

}  // namespace
