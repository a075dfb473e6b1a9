// A full memory under the whole program: the databases' disk full
// (db_space) while the operator stores, writes an event, has a point made,
// writes a hatch test's row or runs a tank test.  Each write that fails
// says that the memory is full; a write that fails for another reason
// keeps its own words; a tank test whose readings could not be stored
// shows them as measured and says so.
#include "hatch_keys.h"

#include "support/golden.h"
#include "support/instrument_run.h"
#include "support/text.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>

namespace {

constexpr const char* INTEGRITY = "pragma integrity_check";

// From the logon: Measure and Save on the internal sensor's screen open the
// route tree on the demo plant; Right opens it on its first house.
std::string to_the_tree()
{
    return "signal 1 dbuv 36 39000\n" + key_stroke(3.0, "ENTER") + key_stroke(6.0, "MEASURE") +
        key_stroke(7.0, "SAVE") + key_stroke(9.0, "RIGHT");
}

// The first operator; F1 and Enter the main menu, six lines down its
// messages line, Enter the narrative list, Enter its first narrative: the
// route tree to choose the node; Right, Down and Right open Feed pump
// P-101, Down to Motor DE bearing, Enter writes the event at 7.8 s.
const std::string EVENT_KEYS = key_stroke(3.0, "ENTER") + key_stroke(4.0, "F1") + key_stroke(4.2, "ENTER") +
    key_stroke(4.4, "DOWN") + key_stroke(4.5, "DOWN") + key_stroke(4.6, "DOWN") + key_stroke(4.7, "DOWN") +
    key_stroke(4.8, "DOWN") + key_stroke(4.9, "DOWN") + key_stroke(5.0, "ENTER") + key_stroke(6.0, "ENTER") +
    key_stroke(7.0, "RIGHT") + key_stroke(7.2, "DOWN") + key_stroke(7.4, "RIGHT") + key_stroke(7.6, "DOWN") +
    key_stroke(7.8, "ENTER");

// Each failed write's box, as the operator sees it when it stays on show
// (a measurement's row on a full memory: full_disk_test.cpp): the event's
// row and the new point's rows on a full memory, and a measurement's row
// whose table is gone (not a full memory: the box keeps "Query error").
TEST(FullMemory, EachFailedWriteSaysWhetherTheMemoryIsFull)
{
    struct Case {
        const char* name;
        const char* fixture;  // SQL run on the demo database first
        std::string scenario;
        double until_s;
        const char* golden;
        const char* unchanged;  // a count the failed write leaves as it was
    } cases[] = {
        {"event", "", "7.5 set db_space 0\n" + EVENT_KEYS, 9, "route_event_memory_full",
         "select count(*) from tbl_mast_events"},
        // A tree node of its own under the plant, without a point: Enter on
        // it makes the point for the internal sensor, whose rows do not fit.
        {"point", "insert into tbl_mast_nodes values (11, 'Spare', 1, 1, 3);",
         "12.9 set db_space 0\n" + to_the_tree() + key_stroke(10.0, "DOWN") + key_stroke(11.0, "DOWN") +
             key_stroke(12.0, "DOWN") + key_stroke(12.5, "DOWN") + key_stroke(13.0, "ENTER"),
         14.5, "route_point_memory_full", "select count(*) from tbl_mast_nodes"},
        {"missing-table", "drop table tbl_tran_measur_ultrabasic;",
         to_the_tree() + key_stroke(10.0, "DOWN") + key_stroke(11.0, "RIGHT") + key_stroke(12.0, "DOWN") +
             key_stroke(13.0, "ENTER"),
         14.5, "route_store_query_error", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentRun run;
        run.root = test_root(std::string("full-memory-") + c.name);
        ASSERT_EQ(prepare_demo_db_with(run, c.fixture), "");
        const std::string before = c.unchanged[0] ? run_db_text(run, c.unchanged) : "";
        run.demo = true;
        const std::string mirror = run.root + "/mirror.bin";
        run.scenario = "lcd_mirror_file " + mirror + "\n" + c.scenario;
        run.until_s = c.until_s;
        run_instrument(run);
        ASSERT_EQ(run.status, 0) << run.out;
        EXPECT_EQ(golden_compare(c.golden, mirror_picture_before_farewell(mirror)), "");
        if (c.unchanged[0]) {
            EXPECT_EQ(run_db_text(run, c.unchanged), before);
        }
        EXPECT_EQ(run_db_text(run, INTEGRITY), "ok");
    }
}

// The hatch test's first write of a new survey, its new operator "A", on a
// full memory: "Operator not stored" and "Memory full" until a key.
TEST(FullMemory, AHatchTestWriteOnAFullMemorySaysSo)
{
    InstrumentRun run = hatch_run("full-memory-hatch-operator", "db_space 0\n" + hatch_survey_header, 12.6, 110);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(has(run.out, "insert query insert into tbl_operator")) << run.out;
    EXPECT_EQ(golden_compare("hatch_operator_memory_full", mirror_picture_before_farewell(run.root + "/mirror.bin")),
              "");
    EXPECT_EQ(run_db_text_in(run, "/home/brisel.db", "select count(*) from tbl_operator where name = 'A'"), "0");
}

// The tank test: the black probe on socket 2 at 80 dBuV and a
// pseudo-dynamic time of one minute; F2 the mode menu, Down and Enter the
// pseudo-dynamic mode, Measure at 5 s runs the test, whose report comes a
// minute later.
const char* const TANK_SCENARIO = "device_variant tank_test\n"
                                  "plug 2 dweln73\n"
                                  "signal 2 dbuv 80 39000\n"
                                  "eeprom_byte 405 1\n";
const std::string TANK_KEYS =
    key_stroke(2.0, "F2") + key_stroke(3.0, "DOWN") + key_stroke(4.0, "ENTER") + key_stroke(5.0, "MEASURE");

std::string tank_db_text(const InstrumentRun& run, const std::string& sql)
{
    return run_db_text_in(run, "/home/tanktest.db", sql);
}

// The report of a test none or only part of whose readings could be stored
// shows the sixty readings as measured (the same peak, time and count as a
// test stored whole) and the line that says they are not stored: "Memory
// full: not stored" when the memory filled (from before the test, or in its
// middle and given room again), "Readings not stored" when the tank test
// database lacks the test's tables or there is none.
TEST(FullMemory, ATankTestWhoseReadingsCouldNotBeStoredShowsThemAsMeasuredAndSaysSo)
{
    struct Case {
        const char* name;
        const char* settings;
        const char* drop;  // SQL run on the demo tank test database first
        const char* golden;
        const char* pending;  // the pending rows left in the database
        bool demo = true;  // false: no database at all on the root
    } cases[] = {
        {"full", "3.0 set db_space 0\n", "", "tank_test_report_memory_full", "0"},
        {"full-then-room", "3.0 set db_space 0\n35.5 set db_space off\n", "", "tank_test_report_memory_full", "30"},
        {"no-tables", "", "drop table tbl_tran_measur_qvktestbasic; drop table tbl_tran_measur_qvktestsummary;",
         "tank_test_report_not_stored", ""},
        {"no-database", "", "", "tank_test_report_not_stored", "", false},
        {"stored", "", "", "tank_test_report_stored", "60"},
    };
    std::map<std::string, std::array<uint8_t, 1024>> report;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentRun run;
        run.root = test_root(std::string("full-memory-tank-") + c.name);
        run.demo = c.demo;
        if (c.drop[0]) {
            // A first short run makes the demo databases.
            run.until_s = 0.5;
            run_instrument(run);
            ASSERT_EQ(run.status, 0) << run.out;
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open((run.root + "/home/tanktest.db").c_str(), &db), SQLITE_OK);
            EXPECT_EQ(sqlite3_exec(db, c.drop, nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }
        const std::string mirror = run.root + "/mirror.bin";
        run.scenario = "lcd_mirror_file " + mirror + "\n" + TANK_SCENARIO + c.settings + TANK_KEYS;
        run.until_s = 67.5;
        run_instrument(run);
        ASSERT_EQ(run.status, 0) << run.out;
        report[c.name] = mirror_picture_before_farewell(mirror);
        EXPECT_EQ(golden_compare(c.golden, report[c.name]), "");
        if (c.pending[0]) {
            EXPECT_EQ(tank_db_text(run, "select count(*) from tbl_tran_measur_qvktestbasic where node_id = -1000"),
                      c.pending);
        }
        if (c.settings[0]) {
            EXPECT_TRUE(has(run.out, "insert query failed.\n"));
        }
    }
    // Peak, time and count read as those of the test stored whole.
    for (const char* name : {"full", "full-then-room", "no-tables", "no-database"}) {
        SCOPED_TRACE(name);
        int differ = 0;
        for (int y = 0; y < 36; ++y)
            for (int x = 0; x < 128; ++x)
                differ += panel_pixel(report[name], x, y) != panel_pixel(report["stored"], x, y);
        EXPECT_EQ(differ, 0);
    }
}

// Save on the report of a test none of whose readings is in the database:
// nothing of the test can be stored, so the store is refused with a box
// that says so (the report's line and "Measurement store failed!"), a key
// gives the report back, and F1 there leaves it as before; no "Stored" for
// a store that wrote nothing.  A test stored in part still opens the tree
// to store what it has.
TEST(FullMemory, SaveOnATankTestNoneOfWhoseReadingsIsStoredIsRefusedWithItsBox)
{
    struct Case {
        const char* name;
        const char* settings;
        bool refused;
    } cases[] = {
        {"full", "3.0 set db_space 0\n", true},
        {"full-then-room", "3.0 set db_space 0\n35.5 set db_space off\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentRun run;
        run.root = test_root(std::string("full-memory-tank-save-") + c.name);
        run.demo = true;
        const std::string mirror = run.root + "/mirror.bin";
        run.scenario = "lcd_mirror_file " + mirror + "\n" + TANK_SCENARIO + c.settings + TANK_KEYS +
            key_stroke(67.0, "SAVE") + key_stroke(69.0, "ENTER") + key_stroke(71.0, "F1");
        run.until_s = 73.0;
        run_instrument(run);
        ASSERT_EQ(run.status, 0) << run.out;
        EXPECT_EQ(has(run.out, "SensorUS_IntervalReportRefusesSave: none of the test's readings is stored"), c.refused)
            << run.out;
        if (!c.refused)
            continue;
        std::array<uint8_t, 1024> box{}, report{};
        ASSERT_TRUE(golden_image("tank_test_report_save_refused", &box));
        ASSERT_TRUE(golden_image("tank_test_report_memory_full", &report));
        std::vector<std::array<uint8_t, 1024>> shown = mirror_pictures(mirror);
        shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
        const auto at_box = std::find(shown.begin(), shown.end(), box);
        ASSERT_NE(at_box, shown.end());
        // After the box the report again, then F1 takes it away.
        ASSERT_NE(at_box + 1, shown.end());
        EXPECT_EQ(golden_compare("tank_test_report_memory_full", *(at_box + 1)), "");
        EXPECT_NE(shown.back(), report);
        EXPECT_FALSE(has(run.out, "unknown return menu")) << run.out;
        EXPECT_EQ(tank_db_text(run, "select count(*) from tbl_tran_measur_qvktestsummary where node_id = 43"), "0");
    }
}

}  // namespace
