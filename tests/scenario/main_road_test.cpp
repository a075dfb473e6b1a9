// The main road of the instrument, the whole program on the simulated
// board with the demo route database: power on, log on, measure on the
// ultrasound screen, save, pick the measurement point in the route tree and
// store.  The demo's internal-sensor points raise an alert above 40 dBuV, a
// warning above 50 and a danger above 60.
#include "support/instrument_run.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <string>

namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The keys of the road, from the logon on, each a press and its release.
// The route tree opens on its first level: Boiler house, Cooling water;
// Right expands, Down moves, Enter on "Motor DE bearing" stores under its
// ultrasound point (node 101).
const char* const road_keys =
    "3.0 ENTER\n3.1 ENTER_UP\n"                        // the first operator of the list
    "6.0 MEASURE\n6.1 MEASURE_UP\n"                   // freeze the read-out
    "7.0 SAVE\n7.1 SAVE_UP\n"                         // save: the route tree opens
    "9.0 RIGHT\n9.1 RIGHT_UP\n10.0 DOWN\n10.1 DOWN_UP\n"
    "11.0 RIGHT\n11.1 RIGHT_UP\n12.0 DOWN\n12.1 DOWN_UP\n"
    "13.0 ENTER\n13.1 ENTER_UP\n";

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

InstrumentRun road(const std::string& name, double dbuv, const std::string& more_keys)
{
    InstrumentRun run;
    run.root = test_root(name);
    run.demo = true;
    run.scenario = "signal 1 dbuv " + std::to_string(dbuv) + " 39000\n" + road_keys + more_keys;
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
    EXPECT_GT(r.rms, 30.0);   // 36 dBuV less the filter's loss at 39 kHz
    EXPECT_LT(r.rms, 40.0);
    EXPECT_EQ(r.sensitivity, 40.0);

    // No alarm: the LED stays off, "Stored" for a second, then the
    // ultrasound screen again.
    EXPECT_FALSE(journal_has(run, "led red"));
    EXPECT_FALSE(journal_has(run, "led orange"));
    EXPECT_FALSE(journal_has(run, "led blue"));
    EXPECT_TRUE(has(run.out, "Back to menu/smenu : 31,2."));
    EXPECT_TRUE(has(run.out, "BackToOldMenu: back to sensor US menu on channel 1, smenu 2\n"));
}

TEST(MainRoad, ALevelAboveTheDangerThresholdAsksWithTheLedRed)
{
    // The question waits for an answer; Enter answers no.
    InstrumentRun run = road("main-road-above", 66.0, "15.0 ENTER\n15.1 ENTER_UP\n");
    ASSERT_EQ(run.status, 0) << run.out;
    Row r = stored_row(run.root);
    EXPECT_EQ(r.node_id, 101);
    EXPECT_GT(r.rms, 60.0);
    EXPECT_LT(r.rms, 66.0);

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
    EXPECT_LT(enter, off);   // still red until the answer came
    // The answer no, then the ultrasound screen again.
    EXPECT_TRUE(has(run.out, "Back to menu/smenu : 31,2."));
}

}  // namespace
