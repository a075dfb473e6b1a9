// The indexes the instrument adds to the route database, through the whole
// program: a start-up on the PC's file leaves it as the PC wrote it (every
// row of every table, the tables' definitions) but for the indexes and the
// device information row it rewrites; the tank test and hatch test
// databases get none.
#include "support/instrument_run.h"
#include "support/text.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

namespace {

// Every table's definition and rows in rowid order, a line each, and the
// names of the indexes apart; the device information left out.
struct Contents {
    std::string rows;
    std::string indexes;
};

Contents contents(const std::string& file)
{
    Contents c;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK) << file;
    sqlite3_stmt* tables = nullptr;
    sqlite3_prepare_v2(db, "select type, name, sql from sqlite_master order by type, name", -1, &tables, nullptr);
    while (sqlite3_step(tables) == SQLITE_ROW) {
        const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(tables, 0));
        const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(tables, 1));
        if (type == "index") {
            c.indexes += name + "\n";
            continue;
        }
        const unsigned char* sql = sqlite3_column_text(tables, 2);
        c.rows += name + ": " + (sql ? reinterpret_cast<const char*>(sql) : "") + "\n";
        if (type != "table" || name == "tbl_device_information")
            continue;
        sqlite3_stmt* rows = nullptr;
        const std::string select = "select * from \"" + name + "\" order by rowid";
        if (sqlite3_prepare_v2(db, select.c_str(), -1, &rows, nullptr) != SQLITE_OK)
            continue;
        while (sqlite3_step(rows) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(rows); ++i) {
                const unsigned char* v = sqlite3_column_text(rows, i);
                c.rows += std::to_string(sqlite3_column_type(rows, i)) + ":" +
                    (v ? reinterpret_cast<const char*>(v) : "-") + "|";
            }
            c.rows += "\n";
        }
        sqlite3_finalize(rows);
    }
    sqlite3_finalize(tables);
    sqlite3_close(db);
    return c;
}

TEST(RouteIndexesRun, AStartUpAddsTheIndexesToTheRouteDatabaseAloneAndLeavesItsRowsAsThePcWroteThem)
{
    InstrumentRun run;
    run.root = test_root("route-indexes");
    ASSERT_EQ(prepare_demo_db_with(run, ""), "");
    const std::string route = run.root + "/home/dodezazo_qorda_mk2.db";
    const Contents before = contents(route);
    ASSERT_EQ(before.indexes, "");

    // Up to the operator list: nothing stored.
    run.demo = true;
    run.until_s = 2;
    run_instrument(run);
    ASSERT_EQ(run.status, 0) << run.out;
    const Contents after = contents(route);
    EXPECT_EQ(after.rows, before.rows);
    EXPECT_EQ(after.indexes,
              "qorda_tbl_mast_categorydetail_node_id_soft_id\n"
              "qorda_tbl_mast_nodes_node_parentid\n"
              "qorda_tbl_tran_measur_accelerobasic_node_id\n"
              "qorda_tbl_tran_measur_acceleroextended_node_id\n"
              "qorda_tbl_tran_measur_acousticextended_node_id\n"
              "qorda_tbl_tran_measur_humiditybasic_node_id\n"
              "qorda_tbl_tran_measur_massflowbasic_node_id\n"
              "qorda_tbl_tran_measur_rpmbasic_node_id\n"
              "qorda_tbl_tran_measur_tempbasic_node_id\n"
              "qorda_tbl_tran_measur_ultrabasic_point_rows\n"
              "qorda_tbl_tran_measur_ultraextended_node_id\n"
              "qorda_tbl_trans_wavefiles_node_id\n");
    EXPECT_EQ(run_db_text(run, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(contents(run.root + "/home/tanktest.db").indexes, "");
    EXPECT_EQ(contents(run.root + "/home/brisel.db").indexes, "");
    EXPECT_FALSE(has(run.out, "qorda_tbl")) << run.out;
}

}  // namespace
