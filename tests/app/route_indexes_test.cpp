// The indexes the instrument adds to the route database, on real files:
// made as the shared connection opens, kept out of a file while the PC
// holds the storage, made in the file the PC leaves when it gives the
// storage back, none where the PC's schema has its own; the basic
// ultrasound table's covering index, what it stands in for and the reads
// of a point's rows it serves.
#include "app/dbopening.h"
#include "app/usbcheck.h"
#include "core/usbshare.h"
#include "db/node.h"
#include "db/ultrabasic.h"

#include "db/db_fixture.h"

#include <span>
#include <string>

using dbtest::DbTest;
using dbtest::exec_sql;
using dbtest::make_db;
using dbtest::query_int;
using dbtest::query_text;

namespace {

struct IndexCase {
    const char* name;
    const char* before;  // what the file holds besides the PC's schema
    const char* made;  // the instrument's indexes of the table afterwards
};

class RouteIndexesTest : public DbTest {
protected:
    void TearDown() override
    {
        db_set_opening_list("", {});
        usb_alone_flag = 1;
        usb_mode = 0;
        DbTest::TearDown();
    }
    long instrument_indexes() { return query_int(db, "select count(*) from sqlite_master where name like 'qorda_%'"); }
    // Every index the file gets: all of the list but the plain index of the
    // basic ultrasound table, for which its covering index serves.
    static long all_made() { return static_cast<long>(dbopening_route_indexes().size()) - 1; }
    // The shared connection opened again with the indexes made.
    void reopen()
    {
        dbopening_set(db);
        ASSERT_EQ(db_close_shared(), SQLITE_OK);
        ASSERT_EQ(db_open_shared("test"), 0);
    }
    // The instrument's indexes of a table, by name.
    std::string instrument_indexes_of(const std::string& table)
    {
        return query_text(db,
                          "select ifnull(group_concat(name, ' '), '') from (select name from sqlite_master where "
                          "type='index' and tbl_name='" +
                              table + "' and name like 'qorda_%' order by name)");
    }
    std::string ultrasound_indexes() { return instrument_indexes_of("tbl_tran_measur_ultrabasic"); }
    // Each case on a new file: the instrument's indexes of table after an
    // opening, the file whole, and the same after a second opening.
    void expect_made(const std::string& table, std::span<const IndexCase> cases)
    {
        for (const IndexCase& c : cases) {
            SCOPED_TRACE(c.name);
            db_set_opening_list("", {});
            rebuild_database();
            exec_sql(db, c.before);
            reopen();
            EXPECT_EQ(instrument_indexes_of(table), c.made);
            EXPECT_EQ(query_text(db, "PRAGMA integrity_check"), "ok");
            reopen();
            EXPECT_EQ(instrument_indexes_of(table), c.made);
        }
    }
    // The check as its timer runs it, with the storage taken (0) or given
    // back (1).
    static void storage(uint8_t alone)
    {
        usb_alone_flag = alone;
        testing::internal::CaptureStdout();
        usb_check_statut();
        (void)testing::internal::GetCapturedStdout();
    }
};

TEST_F(RouteIndexesTest, TheFileThePcLeavesGetsTheIndexesWhenTheStorageComesBackAndNoneBefore)
{
    reopen();
    const long all = all_made();
    EXPECT_EQ(instrument_indexes(), all);

    // The PC takes the storage and writes a new file in place of the old
    // one, without the indexes; the instrument reads it meanwhile.
    storage(0);
    ASSERT_EQ(dbAccessMode, 2);
    ASSERT_EQ(remove(board_path(db).c_str()), 0);
    make_db(db,
            std::string(SQL_ROUTE_TABLES) +
                "insert into tbl_mast_nodes values (1,'Plant',NULL,0,0);"
                "insert into tbl_mast_nodes values (2,'Hall',1,1,1);");
    int children = -1;
    ASSERT_EQ(getChildNodesOfNode(1, 10, db, [&](const NodeRecord&, int n) { children = n; }), 1);
    EXPECT_EQ(children, 0);
    EXPECT_EQ(instrument_indexes(), 0);

    // Given back: the indexes are in the new file, its rows as the PC
    // wrote them.
    storage(1);
    ASSERT_EQ(dbAccessMode, 0);
    EXPECT_EQ(instrument_indexes(), all);
    EXPECT_EQ(query_text(db, "select group_concat(node_id || node_name, ',') from tbl_mast_nodes"), "1Plant,2Hall");
    EXPECT_EQ(query_text(db, "PRAGMA integrity_check"), "ok");
}

TEST_F(RouteIndexesTest, ATableWithAnIndexOfThePcsOwnOnTheColumnGetsNoSecond)
{
    exec_sql(db,
             "create index pc_points on tbl_tran_measur_accelerobasic (node_id, mes_datetime);"
             "create index pc_dates on tbl_tran_measur_tempbasic (mes_datetime, node_id);"
             "create index pc_ultrasound on tbl_tran_measur_ultrabasic (node_id);");
    reopen();
    EXPECT_EQ(instrument_indexes(), all_made() - 1);
    EXPECT_EQ(
        query_int(db, "select count(*) from sqlite_master where name = 'qorda_tbl_tran_measur_accelerobasic_node_id'"), 0);
    // The PC's index of the point holds none of the columns read: the
    // covering index is made all the same.
    EXPECT_EQ(ultrasound_indexes(), "qorda_tbl_tran_measur_ultrabasic_point_rows");
    // An index that starts with another column is no index of the point.
    EXPECT_EQ(
        query_int(db, "select count(*) from sqlite_master where name = 'qorda_tbl_tran_measur_tempbasic_node_id'"), 1);
}

// The query plan of sql on the shared connection, its steps apart by "; ".
std::string plan_of(const std::string& sql)
{
    sqlite3_stmt* st = nullptr;
    std::string plan;
    if (sqlite3_prepare_v2(sharedDbHandle, ("explain query plan " + sql).c_str(), -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            plan += (plan.empty() ? "" : "; ") + std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
    sqlite3_finalize(st);
    return plan;
}

TEST_F(RouteIndexesTest, TheBasicUltrasoundTableGetsItsCoveringIndexOrThePlainOneWhereItCannotBeMade)
{
    // The table as an older PC program made it: without the last of the
    // columns a read by point takes.
    const std::string older_table =
        "drop table tbl_tran_measur_ultrabasic; create table tbl_tran_measur_ultrabasic (mes_id INTEGER PRIMARY "
        "KEY, node_id int, mes_flag int, mes_softid text, mes_rms float, mes_peak float, mes_sensivity float, "
        "mes_filter int, mes_resonant int, mes_mixer int, mes_datetime datetime, mes_senserial float, "
        "mes_instserial float, mes_senlcdate datetime, mes_inslcdate datetime, mes_realpeak float, mes_recordtime "
        "int, mes_rate int);";
    const IndexCase cases[] = {
        {"the PC's schema", "", "qorda_tbl_tran_measur_ultrabasic_point_rows"},
        {"the plain index an earlier program made",
         "create index qorda_tbl_tran_measur_ultrabasic_node_id on tbl_tran_measur_ultrabasic (node_id);",
         "qorda_tbl_tran_measur_ultrabasic_point_rows"},
        {"a covering index of the PC's own",
         "create index pc_rows on tbl_tran_measur_ultrabasic (" ULTRABASIC_POINT_ROWS_COLUMNS ", mes_grease_id);", ""},
        {"a table without a column of the covering index", older_table.c_str(),
         "qorda_tbl_tran_measur_ultrabasic_node_id"},
    };
    expect_made("tbl_tran_measur_ultrabasic", cases);
}

// The points' settings get an index of the point and its sensor type, so
// that the look-up of a point of a sensor type under a node reads the type
// beside the point, not in the settings row.
TEST_F(RouteIndexesTest, ThePointsSettingsGetAnIndexOfThePointAndItsSensorType)
{
    const IndexCase cases[] = {
        {"the PC's schema", "", "qorda_tbl_mast_categorydetail_node_id_soft_id"},
        {"the plain index an earlier program made",
         "create index qorda_tbl_mast_categorydetail_node_id on tbl_mast_categorydetail (node_id);",
         "qorda_tbl_mast_categorydetail_node_id_soft_id"},
        {"an index of the point alone of the PC's own",
         "create index pc_points on tbl_mast_categorydetail (node_id);",
         "qorda_tbl_mast_categorydetail_node_id_soft_id"},
        {"an index of the point and type of the PC's own",
         "create index pc_types on tbl_mast_categorydetail (node_id, soft_id, filter);", ""},
    };
    expect_made("tbl_mast_categorydetail", cases);
    // The look-up's plan: the type from the index, no search of the table.
    db_set_opening_list("", {});
    rebuild_database();
    reopen();
    EXPECT_NE(plan_of("select tbl_mast_nodes.node_id, tbl_mast_categorydetail.rowid from tbl_mast_nodes inner join "
                      "tbl_mast_categorydetail ON tbl_mast_nodes.node_id = tbl_mast_categorydetail.node_id where "
                      "node_key=2 and tbl_mast_nodes.node_parentid=1 and tbl_mast_categorydetail.soft_id='0x020A'")
                  .find("SEARCH tbl_mast_categorydetail USING COVERING INDEX qorda_tbl_mast_categorydetail_node_id_soft_id"),
              std::string::npos);
}

TEST_F(RouteIndexesTest, APointsRowsAreReadFromTheCoveringIndexInTheOrderOfTheTable)
{
    // The point 5's rows among those of the point 6, one of flag 3 (left
    // out) and one stored with a lower id than the rows before it.
    const char* row = "insert into tbl_tran_measur_ultrabasic (mes_id, node_id, mes_flag, mes_softid, mes_rms, mes_peak, "
                      "mes_sensivity, mes_filter, mes_resonant, mes_mixer, mes_datetime, mes_senserial, "
                      "mes_instserial, mes_senlcdate, mes_inslcdate, mes_realpeak, mes_recordtime, mes_samplerate) "
                      "values ";
    std::string sql;
    for (const char* values : {"(10, 5, 0, '0x020A', 1.5", "(11, 6, 0, '0x020A', 9.5", "(14, 5, 3, '0x020A', 2.5",
                               "(15, 5, 0, '0x020A', 3.5", "(16, 6, 0, '0x020A', 9.5", "(12, 5, 1, '0x020A', 4.5"})
        sql += std::string(row) + values +
            ", 2.0, 40.0, 3, 38400, 1, '2025-12-05 09:12:40', 7, 8, null, '2025-06-01 00:00:00', 2.5, 0, 0);";
    exec_sql(db, sql);
    reopen();
    std::string read;
    const int taken = getUltraBasicMeasListOfNode(5, db, [&](const UltraBasicMeasurement& m) {
        read += std::to_string(m.mes_id) + ":" + std::to_string(static_cast<int>(m.mes_rms * 10)) + " ";
        return true;
    });
    EXPECT_EQ(taken, 3);
    EXPECT_EQ(read, "10:15 12:45 15:35 ");
    EXPECT_EQ(scanUltraBasicMeasTree(5, db), 3);

    // The statements the reads left kept on the shared connection, each
    // planned on the covering index alone.
    int planned = 0;
    for (sqlite3_stmt* st = sqlite3_next_stmt(sharedDbHandle, nullptr); st; st = sqlite3_next_stmt(sharedDbHandle, st)) {
        const std::string text = sqlite3_sql(st);
        if (text.find("from tbl_tran_measur_ultrabasic where node_id=?1") == std::string::npos)
            continue;
        ++planned;
        EXPECT_EQ(plan_of(text),
                  "SEARCH tbl_tran_measur_ultrabasic USING COVERING INDEX qorda_tbl_tran_measur_ultrabasic_point_rows "
                  "(node_id=?)")
            << text;
    }
    EXPECT_EQ(planned, 2);
}

}  // namespace
