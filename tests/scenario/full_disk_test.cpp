// A full disk under the whole program: the databases' disk (db_space) and
// the program's own files (file_space) fill while the instrument works.  A
// store then fails with its message box ("Memory full"), its "insert query failed." and
// one error-log line; a recording fails with its messages and leaves no
// file a row could name; nothing already stored is damaged, and once space
// is free again the next store and recording work.
#include "support/golden.h"
#include "support/instrument_run.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

constexpr const char* INTEGRITY = "pragma integrity_check";
const std::string POINT_ROWS = "select count(*) from tbl_tran_measur_ultrabasic where node_id = 101";

// The main road to the demo's "Motor DE bearing" point (node 101), stored
// at 13 s; the box of a failed store is closed at 15 s, and a second
// measurement is saved at 17 s into the tree, which opens on the same
// point, and stored at 19 s.
std::string two_stores(const std::string& settings)
{
    return "signal 1 dbuv 36 39000\n" + settings + key_stroke(3.0, "ENTER") + key_stroke(6.0, "MEASURE") +
        key_stroke(7.0, "SAVE") + key_stroke(9.0, "RIGHT") + key_stroke(10.0, "DOWN") + key_stroke(11.0, "RIGHT") +
        key_stroke(12.0, "DOWN") + key_stroke(13.0, "ENTER") + key_stroke(15.0, "ENTER") + key_stroke(16.0, "MEASURE") +
        key_stroke(17.0, "SAVE") + key_stroke(19.0, "ENTER");
}

// The databases' disk full from the start (the logon's logbook row fails
// too) or from just before the first store; given space back at 14 s.
TEST(FullDisk, AStoreOnAFullDatabaseDiskFailsAndTheNextOneWorks)
{
    struct Case {
        const char* name;
        const char* settings;
    } cases[] = {
        {"full-db-from-start", "db_space 0\n14 set db_space off\n"},
        {"full-db-before-store", "12.9 set db_space 0\n14 set db_space off\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentRun run;
        run.root = test_root(c.name);
        run.demo = true;
        const std::string mirror = run.root + "/mirror.bin";
        run.scenario = "lcd_mirror_file " + mirror + "\n" + two_stores(c.settings);
        run.until_s = 22;
        run_instrument(run);
        ASSERT_EQ(run.status, 0) << run.out;
        EXPECT_TRUE(has(run.out, "qordaapp: exiting"));

        // The first store failed: its lines, its box, one log line naming
        // the statement at the store's time.
        const size_t first = run.out.find("insert measurement connected to NodeID 101 with time 2026-01-01 00:00:07");
        ASSERT_NE(first, std::string::npos) << run.out;
        EXPECT_TRUE(has(run.out.substr(first), "insert query failed.\n"));
        const std::string log = read_file(run.root + "/home/error.log");
        EXPECT_EQ(count_of(log, "\r\n"), 1u) << log;
        EXPECT_EQ(log.rfind("2026-01-01 00:00:13: insert into tbl_tran_measur_ultrabasic (node_id,", 0), 0u) << log;
        EXPECT_TRUE(has(log, "'2026-01-01 00:00:07'")) << log;
        std::vector<std::array<uint8_t, 1024>> shown = mirror_pictures(mirror);
        shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
        bool box_shown = false;
        std::array<uint8_t, 1024> box{};
        ASSERT_TRUE(golden_image("route_store_memory_full", &box));
        for (const auto& picture : shown)
            box_shown = box_shown || picture == box;
        EXPECT_TRUE(box_shown);

        // Nothing damaged; the demo's three rows of the point and the
        // second store, made once the disk had room again.
        EXPECT_EQ(run_db_text(run, INTEGRITY), "ok");
        EXPECT_EQ(run_db_text(run, POINT_ROWS), "4");
        EXPECT_EQ(run_db_text(run, "select max(mes_datetime) from tbl_tran_measur_ultrabasic where node_id = 101"),
                  "2026-01-01 00:00:17");
        EXPECT_TRUE(has(run.out, "insert measurement connected to NodeID 101 with time 2026-01-01 00:00:17"));
    }
}

// The failure box itself, as the operator sees it: the memory is full.
TEST(FullDisk, TheFailedStoreSaysTheMemoryIsFullAndMeasurementStoreFailed)
{
    InstrumentRun run;
    run.root = test_root("full-db-box");
    run.demo = true;
    const std::string mirror = run.root + "/mirror.bin";
    run.scenario = "lcd_mirror_file " + mirror + "\n12.9 set db_space 0\n" + two_stores("");
    run.until_s = 14.5;  // the box on show up to the farewell
    run_instrument(run);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(golden_compare("route_store_memory_full", mirror_picture_before_farewell(mirror)), "");
    EXPECT_EQ(run_db_text(run, INTEGRITY), "ok");
    EXPECT_EQ(run_db_text(run, POINT_ROWS), "3");
}

// The program's own files fill while a timed measurement records: the
// WAV file does not fit and the recording fails (the recording layer
// leaves no part of such a file, its own test shows); its box is closed at
// 13.5 s and with space again the next recording is stored, its row naming
// the whole file.
TEST(FullDisk, ARecordingOnAFullDiskFailsAndTheNextOneIsStoredWhole)
{
    InstrumentRun run;
    run.root = test_root("full-files");
    run.demo = true;
    run.scenario = "signal 1 dbuv 50 39000\n8 set file_space 1000\n13 set file_space off\n" + key_stroke(3.0, "ENTER") +
        key_stroke(5.0, "F2") + key_stroke(6.0, "DOWN") + key_stroke(6.5, "DOWN") + key_stroke(7.0, "ENTER") +
        key_stroke(9.0, "MEASURE") + key_stroke(13.5, "ENTER") + key_stroke(14.0, "MEASURE") +
        key_stroke(20.0, "SAVE") + key_stroke(22.0, "RIGHT") + key_stroke(23.0, "DOWN") + key_stroke(24.0, "RIGHT") +
        key_stroke(25.0, "DOWN") + key_stroke(26.0, "ENTER");
    run.until_s = 30;
    run_instrument(run);
    ASSERT_EQ(run.status, 0) << run.out;
    const size_t failed = run.out.find("error dumping raw data!\n");
    ASSERT_NE(failed, std::string::npos) << run.out;
    EXPECT_TRUE(has(run.out.substr(failed), "record RC =1 /n"));
    EXPECT_EQ(count_of(run.out, "acadctest: creating wave file /home/recording4.wav (48000 data bytes).\n"), 2u);

    // The second recording is stored, its row naming the whole file.
    ASSERT_TRUE(has(run.out.substr(failed), "insert measurement connected to NodeID 102")) << run.out;
    const std::string row = "(select mes_id from tbl_tran_measur_ultraextended where node_id = 102 "
                            "order by mes_id desc limit 1)";
    EXPECT_EQ(run_db_text(run, "select wave_name from tbl_trans_wavefiles where mes_id = " + row),
              "/home/recording4.wav");
    EXPECT_EQ(read_file(run.root + "/home/recording4.wav").size(), 44u + 2 * 24000);
    EXPECT_FALSE(file_exists(run.root + "/home/recording5.wav"));
    EXPECT_EQ(run_db_text(run, INTEGRITY), "ok");
}

// A timed measurement stored when the disk fills: with no room at all the
// measurement's row fails; with room for its row but not for its
// recording's the two fail together.  Either way neither row is there, one
// log line names the measurement's statement, and the file is whole.
TEST(FullDisk, ATimedStoreOnAFullDiskLeavesNeitherItsRowNorItsWaveRow)
{
    const char* const rows = "select count(*) from tbl_tran_measur_ultraextended where node_id = 102";
    const char* const waves = "select count(*) from tbl_trans_wavefiles where node_id = 102";
    for (const char* space : {"0", "9000"}) {
        SCOPED_TRACE(space);
        InstrumentRun run;
        run.root = test_root(std::string("full-db-timed-") + space);
        run.demo = true;
        run.scenario = "signal 1 dbuv 50 39000\n20.9 set db_space " + std::string(space) + "\n" +
            key_stroke(3.0, "ENTER") + key_stroke(5.0, "F2") + key_stroke(6.0, "DOWN") + key_stroke(6.5, "DOWN") +
            key_stroke(7.0, "ENTER") + key_stroke(9.0, "MEASURE") + key_stroke(15.0, "SAVE") +
            key_stroke(17.0, "RIGHT") + key_stroke(18.0, "DOWN") + key_stroke(19.0, "RIGHT") +
            key_stroke(20.0, "DOWN") + key_stroke(21.0, "ENTER");
        run.until_s = 25;
        run_instrument(run);
        ASSERT_EQ(run.status, 0) << run.out;
        ASSERT_TRUE(has(run.out, "insert measurement connected to NodeID 102")) << run.out;
        EXPECT_TRUE(has(run.out, "insert ultraextented query failed.\n")) << run.out;
        const std::string log = read_file(run.root + "/home/error.log");
        EXPECT_EQ(count_of(log, "\r\n"), 1u) << log;
        EXPECT_TRUE(has(log, ": insert into tbl_tran_measur_ultraextended (node_id,")) << log;
        EXPECT_EQ(run_db_text(run, rows), "2");  // the demo's own
        EXPECT_EQ(run_db_text(run, waves), "2");
        EXPECT_EQ(run_db_text(run,
                              "select count(*) from tbl_trans_wavefiles w where not exists (select 1 from "
                              "tbl_tran_measur_ultraextended e where e.mes_id = w.mes_id)"),
                  "0");
        EXPECT_EQ(run_db_text(run, INTEGRITY), "ok");
        EXPECT_EQ(read_file(run.root + "/home/recording4.wav").size(), 44u + 2 * 24000);
    }
}

}  // namespace
