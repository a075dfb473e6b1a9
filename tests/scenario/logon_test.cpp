// The operator logon as the first screen of the whole program on the
// simulated board, on the demo route database (three operators, the latest
// logbook row for operator 2).
#include "board/sim/sim_lcd.h"
#include "support/golden.h"
#include "support/instrument_run.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <array>
#include <string>
#include <vector>

namespace {

// The first column of the first row, as text ("" for none).
std::string query(const std::string& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW &&
            sqlite3_column_text(st, 0))
            out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

TEST(LogonScenario, TheOperatorChosenFromTheListIsInTheLogbook)
{
    InstrumentRun run;
    run.root = test_root("logon-list");
    run.demo = true;
    run.until_s = 4;
    // The first press on the list is taken: two steps down to the third.
    run.scenario = "2.0 DOWN\n2.1 DOWN_UP\n2.2 DOWN\n2.3 DOWN_UP\n2.6 ENTER\n2.7 ENTER_UP\n";
    run_instrument(run);
    EXPECT_EQ(run.status, 0);
    // The list first; after Enter the ultrasound screen of the internal sensor.
    const size_t list = run.out.find("found 3 users.\n");
    ASSERT_NE(list, std::string::npos) << run.out;
    EXPECT_NE(run.out.find("SensorUS_SetMux: muxer set to 1.\n", list), std::string::npos);
    const std::string db = run.root + "/home/dodezazo_qorda_mk2.db";
    EXPECT_EQ(query(db, "select count(*) from tbl_mast_logbook;"), "3");
    EXPECT_EQ(query(db, "select op_id from tbl_mast_logbook order by rowid desc limit 1;"), "3");
}

// The demo's operators as the list shows them: "Jean Dupré" with the
// accented letter of the list font, not the two bytes of its UTF-8 form.
TEST(LogonScenario, TheListShowsTheOperatorsNamesWithTheirAccents)
{
    InstrumentRun run;
    run.root = test_root("logon-names");
    run.demo = true;
    run.until_s = 3;
    const std::string mirror = run.root + "/mirror.bin";
    run.scenario = "lcd_mirror_file " + mirror + "\n";
    run_instrument(run);
    ASSERT_EQ(run.status, 0) << run.out;
    ASSERT_NE(run.out.find("found 3 users.\n"), std::string::npos) << run.out;
    const std::string bytes = read_file(mirror);
    std::vector<uint16_t> words;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        words.push_back(
            static_cast<uint16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8)));
    // The list is the picture on show before the farewell screens.
    std::vector<std::array<uint8_t, 1024>> pictures;
    sim_mirror_replay(words, [&](const std::array<uint8_t, 1024>& frame) {
        if (pictures.empty() || pictures.back() != frame)
            pictures.push_back(frame);
    });
    ASSERT_GE(pictures.size(), 2u);
    EXPECT_EQ(golden_compare("logon_list_demo_operators", pictures[pictures.size() - 2]), "");
}

}  // namespace
