// The operator logon as the first screen of the whole program on the
// simulated board, on the demo route database (three operators, the latest
// logbook row for operator 2).
#include "support/instrument_run.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>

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

}  // namespace
