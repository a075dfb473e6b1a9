// The board's clock through the whole program: on real time it starts at
// the host's time, so what the instrument dates is dated now.
#include "support/instrument_run.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// The newest time of a table's rows, in seconds since 1970 (UTC text).
time_t newest(const std::string& file, const char* table)
{
    time_t at = 0;
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    std::string sql = std::string("select max(mes_datetime) from ") + table;
    if (sqlite3_open(file.c_str(), &db) == SQLITE_OK &&
        sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW &&
        sqlite3_column_text(st, 0)) {
        tm t{};
        if (strptime(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "%Y-%m-%d %H:%M:%S", &t))
            at = timegm(&t);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return at;
}

// The demo database dates two of its measurements at the board's time of
// making, which on real time is the host's.
TEST(Clock, OnRealTimeTheBoardStartsAtTheHostsTime)
{
    setenv("TZ", "UTC", 1);
    tzset();
    InstrumentRun run;
    run.root = test_root("clock-real-time");
    run.demo = true;
    run.args = {"--real"};
    run.until_s = 0.5;
    time_t before = time(nullptr);
    run_instrument(run);
    time_t after = time(nullptr);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    time_t made = newest(run.root + "/home/dodezazo_qorda_mk2.db", "tbl_tran_measur_tempbasic");
    EXPECT_GE(made, before);
    EXPECT_LE(made, after);
}

}  // namespace
