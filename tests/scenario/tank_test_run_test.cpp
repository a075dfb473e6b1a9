// The tank test through the whole program on the simulated board: a tank
// test instrument with the black probe on socket 2 and a pseudo-dynamic
// time of one minute in its parameter memory.  F2 on the reference mode
// opens the tank test's mode menu, "Test" the pseudo-dynamic mode, Measure
// runs the interval test, whose report follows after 60 s; Save opens the
// route tree, where the test's point takes the pending rows.
#include "support/golden.h"
#include "support/instrument_run.h"
#include "support/layout_run.h"
#include "support/text.h"
#include "tools/sql_tables.h"

#include "design_ids.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A tank farm with one interval node and its point, which takes the black
// probe's pseudo-dynamic code raised by 100 (0x0512 becomes 0x0576).
std::string tank_nodes(const char* point_code)
{
    return std::string("insert into tbl_mast_nodes values (1,'Plant',NULL,0,0);"
                       "insert into tbl_mast_nodes values (10,'Tank farm',1,1,1);"
                       "insert into tbl_mast_nodes values (41,'Test',10,6,1);"
                       "insert into tbl_mast_nodes values (43,'TestPoint',41,2,1);"
                       "insert into tbl_mast_categorydetail (node_id, soft_id) values (43,'") +
        point_code + "');";
}
const char* const BLACK_POINT = "0x0576";

const char* const SCENARIO = "device_variant tank_test\n"
                             "plug 2 dweln73\n"
                             "signal 2 dbuv 80 39000\n"
                             "eeprom_byte 405 1\n";

// F2 on the reference mode: the mode menu; Down to "Test", Enter: the
// pseudo-dynamic mode; F3: its settings page; F1 saves it (the picture for
// 1 s, then the mode again); Measure starts the test, whose report comes
// after 60 s; Save opens the route tree: Right opens the plant, Down to the
// tank farm, Enter stores the test on its point.
const std::string JOURNEY = key_stroke(2.0, "F2") + key_stroke(3.0, "DOWN") + key_stroke(4.0, "ENTER") +
    key_stroke(5.0, "F3") + key_stroke(6.0, "F1") + key_stroke(8.0, "MEASURE") + key_stroke(70.0, "SAVE") +
    key_stroke(71.0, "RIGHT") + key_stroke(72.0, "DOWN") + key_stroke(73.0, "ENTER");

// A run of the journey up to until_s on a fresh tank test instrument; the
// panel's last picture before the farewell in last.
InstrumentRun journey(const std::string& name, double until_s, std::array<uint8_t, 1024>* last,
                      const std::string& scenario = SCENARIO, const char* point_code = BLACK_POINT,
                      const std::string& more_nodes = "",
                      const std::string& tables = std::string(SQL_ROUTE_TABLES) + SQL_TANKTEST_TABLES)
{
    InstrumentRun run;
    run.root = test_root(name);
    run.prepare_only = true;
    run_instrument(run);
    run.prepare_only = false;
    const std::string file = run.root + "/home/tanktest.db";
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    const std::string sql = tables + tank_nodes(point_code) + more_nodes;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    const std::string mirror = run.root + "/mirror.bin";
    run.until_s = until_s;
    run.scenario = "lcd_mirror_file " + mirror + "\n" + scenario + JOURNEY;
    run_instrument(run);
    std::vector<std::array<uint8_t, 1024>> frames = mirror_pictures(mirror);
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    if (frames.size() >= 2)
        *last = frames[frames.size() - 2];
    return run;
}

std::string tank_db_text(const InstrumentRun& run, const std::string& sql)
{
    return run_db_text_in(run, "/home/tanktest.db", sql);
}

TEST(TankTestRun, AnIntervalTestIsStoredOnItsPoint)
{
    std::array<uint8_t, 1024> last{};
    InstrumentRun run = journey("tank-test-run", 76, &last);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(has(run.out, "Database name: /home/tanktest.db\n"));
    EXPECT_TRUE(has(run.out, "SAVE ADDR_QVKPSEUDODYNAMIQUETIME 1 \n\r")) << run.out;
    EXPECT_TRUE(has(run.out, "SensorUS_PseudoDynamicQvk_HandleBtnMeasureDown: Entering. \n"));
    // The sixty pending rows of the minute went to the point with the
    // summary of the test.
    EXPECT_EQ(tank_db_text(run, "select count(*) from tbl_tran_measur_qvktestbasic where node_id = 43"), "60");
    EXPECT_EQ(tank_db_text(run, "select count(*) from tbl_tran_measur_qvktestbasic where node_id = -1000"), "0");
    EXPECT_EQ(tank_db_text(run,
                           "select count(distinct mes_softid) || ' ' || min(mes_softid) || ' ' || "
                           "min(mes_recordtime) || ' ' || max(mes_recordtime) || ' ' || min(mes_samplerate) || "
                           "' ' || max(mes_realpeak) from tbl_tran_measur_qvktestbasic"),
              "1 0x0512 1 1 32000 0.0");
    EXPECT_EQ(tank_db_text(run, "select mes_softid from tbl_tran_measur_qvktestsummary where node_id = 43"), "0x0576");
    // The interval rows are a second apart, within the minute.
    EXPECT_EQ(tank_db_text(run,
                           "select strftime('%s', max(mes_datetime)) - strftime('%s', min(mes_datetime)) "
                           "from tbl_tran_measur_qvktestbasic"),
              "59");
}

TEST(TankTestRun, TheSettingsPageAndTheReport)
{
    std::array<uint8_t, 1024> page{}, report{};
    InstrumentRun on_page = journey("tank-test-page", 5.5, &page);
    ASSERT_EQ(on_page.status, 0) << on_page.out;
    EXPECT_EQ(golden_compare("tank_test_settings_page", page), "");
    InstrumentRun on_report = journey("tank-test-report", 69.5, &report);
    ASSERT_EQ(on_report.status, 0) << on_report.out;
    EXPECT_EQ(golden_compare("tank_test_interval_report", report), "");
}

// On a tank test database without the test's tables no reading can be
// stored ("insert query failed." each second) and none read back: the
// report shows the readings as measured and that they are not stored.
TEST(TankTestRun, TheReportOfATestWithNoStoredReadingSaysSo)
{
    std::array<uint8_t, 1024> report{};
    InstrumentRun run =
        journey("tank-test-report-no-tables", 69.5, &report, SCENARIO, BLACK_POINT, "", SQL_ROUTE_TABLES);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_GE(count_of(run.out, "insert query failed."), 59u);
    EXPECT_EQ(golden_compare("tank_test_report_not_stored", report), "");
}

// The interval test waits on its own screen: the count of its 60 windows
// and the hint to press Measure (which starts it whatever the recording
// time); running, the interval screen takes the row's place without a
// trace of the waiting screen.
TEST(TankTestRun, TheIntervalTestWaitsOnItsScreenAndRunsOverIt)
{
    std::array<uint8_t, 1024> waiting{}, running{};
    InstrumentRun on_waiting = journey("tank-test-waiting", 7.8, &waiting);
    ASSERT_EQ(on_waiting.status, 0) << on_waiting.out;
    EXPECT_EQ(golden_compare("tank_test_waiting", waiting), "");
    InstrumentRun on_running = journey("tank-test-running", 11.1, &running);
    ASSERT_EQ(on_running.status, 0) << on_running.out;
    EXPECT_EQ(golden_compare("tank_test_running", running), "");
}

// The README's tank test example: the indented lines after its
// "device_variant tank_test".
std::string readme_tank_scenario()
{
    std::istringstream in(read_file(std::string(QORDA_SOURCE_DIR) + "/README.md"));
    std::string line, scenario;
    bool in_block = false;
    while (std::getline(in, line)) {
        if (line == "    device_variant tank_test")
            in_block = true;
        if (in_block && line.rfind("    ", 0) != 0)
            break;
        if (in_block)
            scenario += line.substr(4) + "\n";
    }
    return scenario;
}

// The README's example, both probes plugged with their signals: both are
// identified, and the screen measures with the red probe on socket 3, the
// socket taken last, whose rows carry its code (0x0513) to a point that
// takes it (0x0577).
TEST(TankTestRun, TheReadmeExampleWithBothProbes)
{
    const std::string scenario = readme_tank_scenario();
    ASSERT_TRUE(has(scenario, "plug 2 dweln73\n")) << scenario;
    ASSERT_TRUE(has(scenario, "plug 3 dweln78\n")) << scenario;
    ASSERT_TRUE(has(scenario, "signal 2 ")) << scenario;
    ASSERT_TRUE(has(scenario, "signal 3 ")) << scenario;
    std::array<uint8_t, 1024> last{};
    InstrumentRun run = journey("tank-test-readme", 76, &last, scenario, "0x0577");
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(has(run.out, "ExternalDetection_MeasureChannels: Sensor2 (0x91) active..... \n"));
    EXPECT_TRUE(has(run.out, "read_sensor_id calibrated sensor id:0x92"));
    EXPECT_EQ(tank_db_text(run,
                           "select count(*) || ' ' || min(mes_softid) || ' ' || max(mes_softid) || ' ' || "
                           "(max(mes_peak) > 0) from tbl_tran_measur_qvktestbasic where node_id = 43"),
              "60 0x0513 0x0513 1");
    EXPECT_EQ(tank_db_text(run, "select mes_softid from tbl_tran_measur_qvktestsummary where node_id = 43"), "0x0577");
}

// The README's walk on the demo tank test database the instrument makes
// on its first start: after the report, Save opens the route tree, Right
// opens "Tank T-1", Down to "Hatch A", Right opens it, Down twice to its
// "Interval test", Enter stores the sixty rows under that node's point for
// the red probe, which measures (0x0513, raised to 0x0577).
TEST(TankTestRun, TheReadmeWalkStoresOnTheDemoDatabase)
{
    InstrumentRun run;
    run.root = test_root("tank-test-demo");
    run.demo = true;
    run.scenario = readme_tank_scenario() + key_stroke(2.0, "F2") + key_stroke(3.0, "DOWN") + key_stroke(4.0, "ENTER") +
        key_stroke(8.0, "MEASURE") + key_stroke(70.0, "SAVE") + key_stroke(71.0, "RIGHT") + key_stroke(72.0, "DOWN") +
        key_stroke(73.0, "RIGHT") + key_stroke(74.0, "DOWN") + key_stroke(75.0, "DOWN") + key_stroke(76.0, "ENTER");
    run.until_s = 79;
    run_instrument(run);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(has(run.out, "Database name: /home/tanktest.db\n"));
    const std::string point = "(select node_id from tbl_mast_categorydetail where soft_id = '0x0577' and node_id in "
                              "(select node_id from tbl_mast_nodes where node_parentid = 32))";
    EXPECT_EQ(tank_db_text(run, "select count(*) from tbl_tran_measur_qvktestbasic where node_id = " + point), "60");
    EXPECT_EQ(tank_db_text(run, "select count(*) from tbl_tran_measur_qvktestbasic where node_id = -1000"), "0");
    EXPECT_EQ(tank_db_text(run, "select mes_softid from tbl_tran_measur_qvktestsummary where node_id = " + point),
              "0x0577");
}

// The red probe measures on socket 3, its channel mark boxed left of the
// small level: waiting, the hint whole within the panel; running, the
// "Recording.." line stays under the interval screen's values.
TEST(TankTestRun, TheRedProbesScreensKeepTheirMarkLevelAndLines)
{
    std::array<uint8_t, 1024> waiting{}, running{};
    const std::string scenario = readme_tank_scenario();
    InstrumentRun on_waiting = journey("tank-test-red-waiting", 7.8, &waiting, scenario, "0x0577");
    ASSERT_EQ(on_waiting.status, 0) << on_waiting.out;
    EXPECT_EQ(golden_compare("tank_test_red_waiting", waiting), "");
    // The hint's first and last columns stay clear: it is not cut.
    EXPECT_EQ(picture_dark_pixels(waiting, 0, 40, 0, 47) + picture_dark_pixels(waiting, 127, 40, 127, 47), 0);
    EXPECT_GT(picture_dark_pixels(waiting, 1, 40, 126, 47), 0);
    InstrumentRun on_running = journey("tank-test-red-running", 11.1, &running, scenario, "0x0577");
    ASSERT_EQ(on_running.status, 0) << on_running.out;
    EXPECT_EQ(golden_compare("tank_test_red_running", running), "");
}

// The tank test's Wave mode (F2, Down twice, Enter) waits for Measure with
// "T=" whole beside the recording time and the hint whole.
TEST(TankTestRun, TheWaveModeWaitsWithItsTimeAndHintWhole)
{
    InstrumentRun run;
    run.root = test_root("tank-test-wave");
    run.demo = true;
    const std::string mirror = run.root + "/mirror.bin";
    run.scenario = "lcd_mirror_file " + mirror + "\n" + readme_tank_scenario() + key_stroke(2.0, "F2") +
        key_stroke(3.0, "DOWN") + key_stroke(3.5, "DOWN") + key_stroke(4.0, "ENTER");
    run.until_s = 6.5;
    run_instrument(run);
    ASSERT_EQ(run.status, 0) << run.out;
    const std::array<uint8_t, 1024> wave = mirror_picture_before_farewell(mirror);
    EXPECT_EQ(golden_compare("tank_test_wave_waiting", wave), "");
    EXPECT_EQ(picture_dark_pixels(wave, 0, 40, 0, 47) + picture_dark_pixels(wave, 127, 40, 127, 47), 0);
}

// The Wave mode waits with its hint whole under the level, and Measure
// records: the progress in its corner left of the level, the keys and the
// "Recording.." line below it whole; in every language, nothing of either
// picture drawn over or erased.
TEST(TankTestRun, TheWaveModeWaitsAndRecordsWithItsKeysAndLinesWhole)
{
    for (int language = 0; language < 6; ++language) {
        SCOPED_TRACE("language " + std::to_string(language));
        InstrumentRun run;
        run.root = test_root("tank-test-wave-recording-" + std::to_string(language));
        run.demo = true;
        run.scenario = readme_tank_scenario() + "eeprom_byte 121 " + std::to_string(language) + "\n" +
            key_stroke(2.0, "F2") + key_stroke(3.0, "DOWN") + key_stroke(3.5, "DOWN") + key_stroke(4.0, "ENTER") +
            key_stroke(5.0, "MEASURE");
        run.until_s = 7.0;
        const ScreenLayout screen = run_to_screen(run, 6.5);
        ASSERT_EQ(run.status, 0) << run.out;
        ASSERT_TRUE(screen.found);
        EXPECT_TRUE(screen.shown.count(GuiStruct_SensorUsRecordingProgress));
        EXPECT_EQ(screen.report, "");
        EXPECT_EQ(layout_at(run.root + "/layout-frames.bin", 4.9).report, "");
    }
}

// The interval node of the tank farm holds a tree node of its own and no
// point for the black probe: Enter on the farm refuses the store with a box
// whose lines read whole, each too wide for the panel broken onto the next
// line.
TEST(TankTestRun, TheStoreRefusalReadsWhole)
{
    std::array<uint8_t, 1024> refusal{};
    InstrumentRun run = journey("tank-test-refusal", 74, &refusal, SCENARIO, "0x0999",
                                "insert into tbl_mast_nodes values (44,'Sub',41,1,2);");
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(tank_db_text(run, "select count(*) from tbl_tran_measur_qvktestbasic where node_id = 43"), "0");
    EXPECT_EQ(golden_compare("tank_test_store_refusal", refusal), "");
}

}  // namespace
