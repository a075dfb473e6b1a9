// A level that no read-out produced is never stored, the whole program on
// the simulated board with the demo route database: without a timer, with
// timer reads that fail, or with the RMS core's latch stuck, Save on the
// frozen ultrasound screen refuses with its message box and the route
// database gains no row.
#include "support/golden.h"
#include "support/instrument_run.h"
#include "support/text.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <string>
#include <vector>

namespace {

int ultrasound_rows(const std::string& root)
{
    sqlite3* db = nullptr;
    int n = -1;
    const std::string file = root + "/home/dodezazo_qorda_mk2.db";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "select count(*) from tbl_tran_measur_ultrabasic", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return n;
}

// Logon, the ultrasound screen, freeze, and (with save) Save.
InstrumentRun measure(const std::string& name, const std::string& board, bool save)
{
    InstrumentRun run;
    run.root = test_root(name);
    run.demo = true;
    run.until_s = 6.0;
    run.scenario = "lcd_mirror_file " + run.root + "/mirror.bin\nsignal 1 dbuv 50 39000\n" + board +
        "1.0 ENTER\n1.1 ENTER_UP\n3.0 MEASURE\n3.1 MEASURE_UP\n" + (save ? "4.0 SAVE\n4.1 SAVE_UP\n" : "");
    run_instrument(run);
    return run;
}

TEST(UnmeasuredLevel, SaveRefusesALevelThatNoReadOutProduced)
{
    const int demo_rows = ultrasound_rows(measure("unmeasured-demo", "", false).root);
    ASSERT_GT(demo_rows, 0);
    struct Case {
        const char* name;
        const char* board;
    } cases[] = {
        {"no-timer", "fail_open /dev/qordaevent\n"},
        {"timer-reads-fail", "fail_ioctl /dev/qordaevent 3\n"},
        {"latch-stuck", "rms_latch stuck\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentRun run = measure(std::string("unmeasured-") + c.name, c.board, true);
        ASSERT_EQ(run.status, 0) << run.out;
        EXPECT_TRUE(has(run.out, "SaveMeasurement: no level measured, nothing stored.\n")) << run.out;
        EXPECT_FALSE(has(run.out, "insert measurement connected to NodeID"));
        EXPECT_EQ(ultrasound_rows(run.root), demo_rows);
        std::vector<std::array<uint8_t, 1024>> pictures = mirror_pictures(run.root + "/mirror.bin");
        ASSERT_GE(pictures.size(), 2u);
        EXPECT_EQ(golden_compare("save_refused_no_level", pictures[pictures.size() - 2]), "");
    }
}

// A read-out whose RMS read fails shows no level.
TEST(UnmeasuredLevel, AFailedReadShowsNoLevel)
{
    struct Case {
        const char* name;
        const char* board;
        bool level;
    } cases[] = {
        {"level-read", "", true},
        {"level-latch-stuck", "rms_latch stuck\n", false},
        // Reads that come back show the level again.
        {"level-latch-released", "rms_latch stuck\n2.0 set rms_latch off\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentRun run = measure(std::string("unmeasured-") + c.name, c.board, false);
        std::vector<std::array<uint8_t, 1024>> pictures = mirror_pictures(run.root + "/mirror.bin");
        ASSERT_GE(pictures.size(), 2u);
        // The level's digits, right-aligned at x 108 above the baseline 38.
        EXPECT_EQ(picture_dark_pixels(pictures[pictures.size() - 2], 52, 22, 107, 38) > 0, c.level);
    }
}

}  // namespace
