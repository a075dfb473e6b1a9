// The statements the shared connection prepares as it opens, on real route
// databases: the whole list, again at every reopen, none on another
// database, and a database that lacks tables.
#include "app/dbopening.h"
#include "support/captured.h"

#include "db/events.h"
#include "db/measnode.h"
#include "db/node.h"
#include "db/survey.h"
#include "db/tempbasic.h"
#include "db/ultrabasic.h"
#include "store/alarm_tables.h"

#include "db/db_fixture.h"

#include <functional>
#include <string>

using dbtest::DbTest;
using dbtest::exec_sql;
using dbtest::make_db;

namespace {

// The statements of the list (its other items are column lists).
int listed_statements()
{
    int n = 0;
    for (const DbOpeningItem& item : dbopening_list())
        if (item.columns_of == nullptr)
            ++n;
    return n;
}

class DbOpeningTest : public DbTest {
protected:
    void TearDown() override
    {
        db_set_opening_list("", {});
        DbTest::TearDown();
    }
    // The shared connection closed and opened again on the database in use.
    void reopen()
    {
        ASSERT_EQ(db_close_shared(), SQLITE_OK);
        ASSERT_EQ(db_open_shared("test"), 0);
    }
};

TEST_F(DbOpeningTest, EveryOpeningOnTheRouteDatabaseCompilesTheWholeListAndLeavesRoomForMore)
{
    // Every statement compiles on the route tables.
    dbopening_set(db);
    const int listed = listed_statements();
    EXPECT_EQ(db_kept_count(), listed);
    // What the operations keep on their first use (the alarm check's
    // reference reads of each kind of point, ...) finds a place too.
    EXPECT_LE(listed + DB_KEPT_STATEMENTS_MAX / 3, DB_KEPT_STATEMENTS_MAX);

    // A reopen (the storage given back by the PC) compiles it all again,
    // the column lists too.
    const int64_t compiles = db_kept_compiles();
    reopen();
    EXPECT_EQ(db_kept_count(), listed);
    EXPECT_EQ(db_kept_compiles() - compiles, static_cast<int64_t>(dbopening_list().size()));

    // Another database (the hatch test's) opens without the list; back on
    // the route database it is there again.
    ASSERT_EQ(db_close_shared(), SQLITE_OK);
    make_db("/home/other.db", "create table if not exists untouched (x integer);");
    db_set_active_path("/home/other.db");
    ASSERT_EQ(db_open_shared("test"), 0);
    EXPECT_EQ(db_kept_count(), 0);
    ASSERT_EQ(db_close_shared(), SQLITE_OK);
    db_set_active_path(db);
    ASSERT_EQ(db_open_shared("test"), 0);
    EXPECT_EQ(db_kept_count(), listed);
}

TEST_F(DbOpeningTest, AfterTheOpeningTheFirstUseOfAKeptStatementCompilesNothing)
{
    exec_sql(db,
             "insert into tbl_mast_nodes (node_id, node_name, node_parentid, node_key, node_order) values "
             "(1, 'Site', null, 0, 1), (2, 'Pump', 1, 1, 1), (3, 'Bearing', 2, 2, 1);"
             "insert into tbl_mast_categorydetail (node_id, soft_id) values (3, '0x020A');"
             "insert into tbl_mast_lists (lst_id, lst_name, df_id, lst_order) values (1, 'Round', 0, 1);"
             "insert into tbl_mast_listnodes (ln_id, lst_id, node_id, ln_order) values (1, 1, 3, 1);"
             "insert into tbl_mast_event_narratives values (7, 'Lubrication Needed', 1);");
    dbopening_set(db);
    reopen();
    struct Case {
        const char* what;
        std::function<int()> run;
        int result;
    };
    const Case cases[] = {
        {"the roots",
         [] {
             NodeRecord n{};
             return getRootNodes(&n, ROUTE_DB_PATH);
         },
         0},
        {"a node",
         [] {
             NodeRecord n{};
             return getNode(3, ROUTE_DB_PATH, &n);
         },
         0},
        {"the children", [] { return getChildNodesOfNode(1, 10, ROUTE_DB_PATH, [](const NodeRecord&, int) {}); }, 1},
        {"the lists", [] { return MeasSurveyList_GetCount(ROUTE_DB_PATH); }, 1},
        {"a line",
         [] {
             SurveyItem i{};
             return MeasSurvey_getSurveyItem(1, 0, &i, ROUTE_DB_PATH);
         },
         0},
        {"a point's settings",
         [] {
             MeasureNode m{};
             return MeasNode_GetMeasureNode(3, &m, ROUTE_DB_PATH);
         },
         0},
        {"its amplification", [] { return MeasNode_UpdateVolumeSensivity(3, 30, 40.0f, ROUTE_DB_PATH); }, 0},
        {"a column", [] { return get_column_pos(ROUTE_DB_PATH, ULTRABASIC_TABLE, "mes_grease_id") > 0; }, 1},
        {"a point's rows", [] { return scanUltraBasicMeasTree(3, ROUTE_DB_PATH); }, 0},
        {"an ultrasound row",
         [] {
             UltraBasicMeasurement m{};
             m.node_id = 3;
             m.mes_softid = 0x020A;
             m.mes_datetime = 1766150000;
             return createUltraBasicMeasurement(m, ROUTE_DB_PATH);
         },
         0},
        {"a point's temperatures", [] { return scanTempMeasTree(3, ROUTE_DB_PATH); }, 0},
        {"a temperature row",
         [] {
             TempMeasurement m{};
             m.node_id = 3;
             m.mes_softid = 0x0901;
             m.mes_rms = 21.5f;
             m.mes_datetime = 1766150000;
             return createTempMeasurement(m, ROUTE_DB_PATH);
         },
         0},
        {"a narrative",
         [] {
             NarrativeRecord r{};
             return getNarrativeFromTable(7, ROUTE_DB_PATH, &r);
         },
         1},
        {"an event",
         [] {
             EventLogRecord e{};
             e.node_id = 2;
             e.event_date = 1766150000;
             return createEventLog(e, ROUTE_DB_PATH, 0);
         },
         0},
        {"the alarm links",
         [] {
             int32_t n = 0;
             return AlarmLinkNode_GetCountForNodeID(3, &n, ROUTE_DB_PATH);
         },
         0},
    };
    for (const Case& c : cases) {
        const int64_t compiles = db_kept_compiles();
        const int kept = db_kept_count();
        EXPECT_EQ(c.run(), c.result) << c.what;
        EXPECT_EQ(db_kept_compiles(), compiles) << c.what;
        EXPECT_EQ(db_kept_count(), kept) << c.what;
    }
}

TEST_F(DbOpeningTest, ADatabaseWithoutSomeTablesOpensQuietlyAndItsOperationsReportAsAlways)
{
    // An older database: the route tree and nothing else.
    ASSERT_EQ(db_close_shared(), SQLITE_OK);
    ASSERT_EQ(remove(board_path(db).c_str()), 0);
    make_db(db,
            "create table tbl_mast_nodes (node_id INTEGER PRIMARY KEY, node_name TEXT, node_parentid INTEGER, "
            "node_key INTEGER, node_order INTEGER);"
            "insert into tbl_mast_nodes values (1, 'Site', null, 0, 1);");
    // What the operations print and give without the list, on a fresh
    // connection, and then with it.
    auto operations = [&] {
        int32_t links = 0;
        NodeRecord node{};
        return std::to_string(MeasSurveyList_GetCount(db)) + " " +
            std::to_string(AlarmLinkNode_GetCountForNodeID(1, &links, db)) + " " +
            std::to_string(get_column_pos(db, MEASNODE_TABLE, "volume")) + " " + std::to_string(getNode(1, db, &node)) +
            " " + node.node_name;
    };
    ASSERT_EQ(db_open_shared("test"), 0);
    std::string without_result;
    const std::string without = printed([&] { without_result = operations(); });
    ASSERT_EQ(db_close_shared(), SQLITE_OK);

    dbopening_set(db);
    int opened = -1;
    EXPECT_EQ(printed([&] { opened = db_open_shared("test"); }), "");
    ASSERT_EQ(opened, 0);
    // What compiles is kept: the runners' own statements and the tree's.
    EXPECT_GT(db_kept_count(), 0);
    EXPECT_LT(db_kept_count(), listed_statements());
    std::string with_result;
    const std::string with = printed([&] { with_result = operations(); });
    EXPECT_EQ(with_result, without_result);
    EXPECT_EQ(with_result, "-1 -1 -1 0 Site");
    EXPECT_EQ(with, without);
    EXPECT_NE(with.find("no such table: tbl_mast_lists"), std::string::npos) << with;
}

}  // namespace
