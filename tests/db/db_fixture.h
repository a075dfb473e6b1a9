// db_fixture.h: real route database files for the database tests.
//
// Each test gets a fresh instrument root, a route database under
// "/home/dodezazo_qorda_mk2.db" built from the project's table definitions
// (tools/sql/route_tables.sql), and the shared connection open on it, as
// after start-up.  Helpers run SQL and read single values on a connection
// of their own, so that what a test checks is what is in the file.
#pragma once

#include "board/board.h"
#include "board/sim/sim.h"
#include "db/database.h"
#include "db/db_seam.h"
#include "support/instrument_run.h"
#include "tools/sql_tables.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace dbtest {

inline std::vector<std::string> logged_errors;
inline int survey_flag = 0;
inline int log_error_capture(const char* message)
{
    logged_errors.push_back(message);
    return 0;
}
inline int survey_flag_source() { return survey_flag; }
inline time_t calibration_value = 0;
inline time_t calibration_source() { return calibration_value; }

// Runs SQL on a connection of its own; fails the test when it fails.
inline void exec_sql(const char* path, const std::string& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(board_path(path).c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    std::string msg = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << msg << "\n" << sql;
}

// The first column of the first row as text ("NULL" for NULL, "" for none).
inline std::string query_text(const char* path, const std::string& sql)
{
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open(board_path(path).c_str(), &db) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            out = sqlite3_column_type(st, 0) == SQLITE_NULL ? "NULL"
                                                            : reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

inline long query_int(const char* path, const std::string& sql) { return atol(query_text(path, sql).c_str()); }

// Every column of the first row sql gives on the shared connection, as
// "<storage class>:<value>" apart by blanks: a real with 17 digits, NULL as
// "-"; "" when there is no row.  Pins what a store wrote, class and value.
inline std::string row_classes(const std::string& sql)
{
    sqlite3_stmt* st = nullptr;
    std::string got;
    if (sqlite3_prepare_v2(sharedDbHandle, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            const int type = sqlite3_column_type(st, i);
            char value[64] = "-";
            if (type == SQLITE_FLOAT)
                snprintf(value, sizeof value, "%.17g", sqlite3_column_double(st, i));
            else if (type != SQLITE_NULL)
                snprintf(value, sizeof value, "%s", reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
            char column[80];
            snprintf(column, sizeof column, "%s%d:%s", i ? " " : "", type, value);
            got += column;
        }
    }
    sqlite3_finalize(st);
    return got;
}

// Makes a database file from SQL.
inline void make_db(const char* path, const std::string& sql) { exec_sql(path, sql); }

class DbTest : public ::testing::Test {
protected:
    const char* db = ROUTE_DB_PATH;
    std::string root;

    void SetUp() override
    {
        setenv("TZ", "Europe/Amsterdam", 1);
        tzset();
        sim_reset();
        root = test_root(std::string("db-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        sim_set_root(root);
        logged_errors.clear();
        survey_flag = 0;
        calibration_value = 0;
        db_neighbours.log_error = log_error_capture;
        db_neighbours.survey_active = survey_flag_source;
        db_neighbours.calibration_date = calibration_source;
        dbAccessMode = 0;
        db_set_active_path(ROUTE_DB_PATH);
        make_db(db, SQL_ROUTE_TABLES);
        ASSERT_EQ(db_open_shared("test"), 0);
    }
    void TearDown() override
    {
        dbAccessMode = 0;
        EXPECT_EQ(db_close_shared(), SQLITE_OK);
        db_neighbours.log_error = nullptr;
        db_neighbours.survey_active = nullptr;
        db_neighbours.calibration_date = nullptr;
    }
    // A fresh route database in place of the test's one.
    void rebuild_database()
    {
        ASSERT_EQ(db_close_shared(), SQLITE_OK);
        ASSERT_EQ(remove(board_path(db).c_str()), 0);
        make_db(db, SQL_ROUTE_TABLES);
        ASSERT_EQ(db_open_shared("test"), 0);
    }
    // Leaves the shared connection to a file the test must not touch and
    // lends the storage: every operation then needs a connection of its own.
    void lend_storage()
    {
        ASSERT_EQ(db_close_shared(), SQLITE_OK);
        db_set_active_path("/home/other.db");
        make_db("/home/other.db", "create table if not exists untouched (x integer);");
        ASSERT_EQ(db_open_shared("test"), 0);
        db_set_active_path(ROUTE_DB_PATH);
        dbAccessMode = 2;
    }
};

}  // namespace dbtest
