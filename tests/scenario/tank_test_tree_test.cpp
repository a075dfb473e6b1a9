// The tank test's route tree through the whole program on the demo tank
// test database: an interval test stored on its point is listed there,
// its detail the test's peak and time; a point whose measurements the
// instrument cannot list gives its notice in a box of its own, clear of
// the tree's lines, and the next key gives the tree back whole.
#include "support/golden.h"
#include "support/instrument_run.h"
#include "support/text.h"
#include "tools/demo_db.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <string>
#include <vector>

namespace {

// The README's tank test instrument: both probes, a one-minute test.
const char* const PROBES = "device_variant tank_test\n"
                           "plug 2 dweln73\n"
                           "signal 2 dbuv 80 39000\n"
                           "plug 3 dweln78\n"
                           "signal 3 dbuv 70 39000\n"
                           "eeprom_byte 405 1\n";

struct Stroke {
    double t;
    const char* key;
};

std::string strokes(std::initializer_list<Stroke> list)
{
    std::string keys;
    for (const Stroke& s : list)
        keys += key_stroke(s.t, s.key);
    return keys;
}

// F2, "Test", Measure: the red probe's interval test; after its report Save
// opens the route tree: Right opens "Tank T-1", Down to "Hatch A", Right
// opens it, Down twice to its "Interval test", Enter stores the test under
// the red probe's point (36, "Dweln78").  Enter on the screen that comes
// back leaves to the main menu; Down three times and Enter, "Node Tree":
// the tree on "Interval test" again, whose points Right shows (35 Dweln73,
// 36 Dweln78 and the fixture's 37); Down twice to 36.
const std::string TO_THE_STORED_POINT = strokes({{2, "F2"},
                                                 {3, "DOWN"},
                                                 {4, "ENTER"},
                                                 {8, "MEASURE"},
                                                 {70, "SAVE"},
                                                 {71, "RIGHT"},
                                                 {72, "DOWN"},
                                                 {73, "RIGHT"},
                                                 {74, "DOWN"},
                                                 {75, "DOWN"},
                                                 {76, "ENTER"},
                                                 {80, "ENTER"},
                                                 {81, "DOWN"},
                                                 {81.5, "DOWN"},
                                                 {82, "DOWN"},
                                                 {83, "ENTER"},
                                                 {85, "RIGHT"},
                                                 {86, "DOWN"},
                                                 {87, "DOWN"}});

// A run on the demo tank test database with a point of a kind no list
// shows (37, "Sonar", code 0x0D01: the sonar's) beside the probes' points of Hatch
// A's interval test; the pictures of its mirror stream in frames.
InstrumentRun tree_run(const std::string& name, const std::string& keys, double until_s,
                       std::vector<std::array<uint8_t, 1024>>* frames)
{
    InstrumentRun run;
    run.root = test_root(name);
    run.prepare_only = true;
    run_instrument(run);
    run.prepare_only = false;
    const std::string file = run.root + "/home/tanktest.db";
    EXPECT_EQ(demo_db_create_tank_test(file.c_str()), 0);
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db,
                           "insert into tbl_mast_nodes (node_id, node_name, node_parentid, node_key, node_order) "
                           "values (37, 'Sonar', 32, 2, 3);"
                           "insert into tbl_mast_categorydetail (node_id, soft_id) values (37, '0x0D01');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    const std::string mirror = run.root + "/mirror.bin";
    run.scenario = "lcd_mirror_file " + mirror + "\n" + PROBES + keys;
    run.until_s = until_s;
    run_instrument(run);
    *frames = mirror_pictures(mirror);
    return run;
}

TEST(TankTestTree, AStoredIntervalTestIsListedOnItsPointWithItsPeakAndTime)
{
    std::vector<std::array<uint8_t, 1024>> frames;
    InstrumentRun run =
        tree_run("tank-tree-stored-test", TO_THE_STORED_POINT + strokes({{88, "RIGHT"}, {90, "ENTER"}}), 91, &frames);
    ASSERT_EQ(run.status, 0) << run.out;
    ASSERT_TRUE(has(run.out, "NodeTree_StoreMeasurementToNode: measurement stored under NodeID 36 ")) << run.out;
    EXPECT_FALSE(has(run.out, "could not create measurements listbox")) << run.out;
    ASSERT_GE(frames.size(), 3u);
    // Right on the point: its one test, dated, under the point's path.
    EXPECT_EQ(golden_compare("tank_test_tree_interval_list", frames[frames.size() - 3]), "");
    // Enter: the test's detail, its peak and its time (60 s).
    EXPECT_TRUE(has(run.out, "NodeTreeMenuList_HandleBtnEnter: softid = 0x577 \n")) << run.out;
    EXPECT_EQ(golden_compare("tank_test_tree_interval_detail", frames[frames.size() - 2]), "");
}

TEST(TankTestTree, APointWithoutAListGivesItsNoticeClearOfTheTree)
{
    std::vector<std::array<uint8_t, 1024>> frames;
    InstrumentRun run =
        tree_run("tank-tree-no-type", TO_THE_STORED_POINT + strokes({{88, "DOWN"}, {89, "RIGHT"}}), 90, &frames);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(has(run.out, "NodeTreeMenuList_CreateMenu: could not create measurements listbox for node 37.\n"))
        << run.out;
    ASSERT_GE(frames.size(), 2u);
    // "No type found" in its frame over the tree, no tree line through it.
    EXPECT_EQ(golden_compare("tank_test_tree_no_type_found", frames[frames.size() - 2]), "");

    // Up: the tree whole again, the cursor on 36.
    InstrumentRun up = tree_run("tank-tree-no-type-up",
                                TO_THE_STORED_POINT + strokes({{88, "DOWN"}, {89, "RIGHT"}, {90, "UP"}}), 91, &frames);
    ASSERT_EQ(up.status, 0) << up.out;
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(golden_compare("tank_test_tree_after_no_type_found", frames[frames.size() - 2]), "");
}

}  // namespace
