// The first start of a hatch test instrument on a fresh root: the demo
// hatch test database is made beside the route database, which stays the
// one in use until the mode is chosen.
#include "support/instrument_run.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>

namespace {

std::string first_text(const std::string& file, const char* sql)
{
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW &&
            sqlite3_column_text(st, 0))
            out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

TEST(HatchDemo, TheFirstStartMakesTheHatchTestDatabase)
{
    InstrumentRun run;
    run.root = test_root("hatch-demo");
    run.demo = true;
    run.scenario = "device_variant hatch_test\n";
    run.until_s = 2;
    run_instrument(run);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(has(run.err, "demo hatch test database created")) << run.err;
    EXPECT_TRUE(has(run.out, "Database name: /home/dodezazo_qorda_mk2.db\n")) << run.out;
    const std::string file = run.root + "/home/brisel.db";
    EXPECT_EQ(first_text(file, "select count(*) from tbl_survey;"), "2");
    EXPECT_EQ(first_text(file, "select group_concat(functionalTestEnd) from tbl_survey;"), "1,0");
    EXPECT_EQ(first_text(file, "select count(*) from tbl_operator;"), "3");
}

}  // namespace
