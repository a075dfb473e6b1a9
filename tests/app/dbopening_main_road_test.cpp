// The reads and writes of the main road's keys (the logon's logbook, the
// point of a sensor under a position, the alarm links with the plans of
// their joins, the narrative list) find their statements compiled as the
// shared connection opened: no use of them compiles anything, on the PC's
// tables and on a file with an index on a definition table.
#include "app/dbopening.h"

#include "db/events.h"
#include "db/node.h"
#include "db/operators.h"
#include "store/alarm_tables.h"

#include "db/db_fixture.h"

#include <functional>
#include <string>

using dbtest::DbTest;
using dbtest::exec_sql;

namespace {

// Every step of compiling a statement on the shared connection asks the
// authorizer; running a compiled one does not.
int count_compile_step(void* steps, int, const char*, const char*, const char*, const char*)
{
    ++*static_cast<int*>(steps);
    return SQLITE_OK;
}

class DbOpeningMainRoad : public DbTest {
protected:
    void TearDown() override
    {
        db_set_opening_list("", {});
        DbTest::TearDown();
    }
};

TEST_F(DbOpeningMainRoad, TheFirstUseOfEachKeyStatementCompilesNothing)
{
    exec_sql(db,
             "insert into tbl_mast_nodes (node_id, node_name, node_parentid, node_key, node_order) values "
             "(1, 'Site', null, 0, 1), (2, 'Pump', 1, 1, 1), (3, 'Bearing', 2, 2, 1);"
             "insert into tbl_mast_categorydetail (node_id, soft_id) values (3, '0x020A');"
             "insert into tbl_mast_operators values (1, 'Jansen');"
             "insert into tbl_mast_logbook values ('2026-01-15 08:00:00', 1);"
             "insert into tbl_mast_event_narratives values (7, 'Lubrication Needed', 1);"
             "insert into tbl_mast_alarmheader values (4, 'Bearing', 0, '0x020A', '', 0, 0);"
             "insert into tbl_mast_absolutealarm (ah_id, al_id, threshold, valid_on) values (4, 3, 40.0, 1);"
             "insert into tbl_mast_alarminnode (ah_id, node_id) values (4, 3);");
    struct Case {
        const char* what;
        std::function<int()> run;
        int result;
    };
    const Case cases[] = {
        {"the last operator",
         [] {
             int32_t op = 0;
             return UserList_getLatestLogBookOperatorID(&op, ROUTE_DB_PATH) == 0 ? op : -1;
         },
         1},
        {"a logbook row", [] { return UserList_CreateLogBookItem(1, 1766150000, ROUTE_DB_PATH); }, 0},
        {"the point under its position",
         [] {
             int64_t id = 0;
             return getMeasurementNodeIdForNode(&id, 2, 0x020A, EndPointNode, ROUTE_DB_PATH) == 1 ? int(id) : -1;
         },
         3},
        {"the point under a position of its kind",
         [] {
             int64_t id = 0;
             return getMeasurementNodeIdForNodeByKey(&id, 2, 0x020A, EndPointNode, TreeNode, ROUTE_DB_PATH) == 1
                 ? int(id)
                 : -1;
         },
         3},
        {"the alarm links",
         [] {
             int32_t links = 0, n = 0, ids[20] = {};
             const int rows = AlarmLinkNode_GetLinksForNodeID(3, &links, &n, 20, ids, ROUTE_DB_PATH);
             return rows == 1 && n == 1 ? ids[0] : -1;
         },
         4},
        {"the narratives",
         [] {
             int32_t ids[4] = {};
             return scanForNarratives(ROUTE_DB_PATH, ids, 4) == 1 ? ids[0] : -1;
         },
         7},
    };
    // On the PC's tables, then with an index on a definition table's
    // header id (the links' joins then run as SQLite plans them).
    for (const char* schema : {"", "create index absolute_by_header on tbl_mast_absolutealarm (ah_id);"}) {
        SCOPED_TRACE(schema);
        exec_sql(db, schema);
        dbopening_set(db);
        ASSERT_EQ(db_close_shared(), SQLITE_OK);
        ASSERT_EQ(db_open_shared("test"), 0);
        // The first use finds its statements kept.
        for (const Case& c : cases) {
            const int64_t compiles = db_kept_compiles();
            const int kept = db_kept_count();
            EXPECT_EQ(c.run(), c.result) << c.what;
            EXPECT_EQ(db_kept_compiles(), compiles) << c.what;
            EXPECT_EQ(db_kept_count(), kept) << c.what;
        }
        // Any later use compiles nothing at all (the authorizer, once set,
        // has every statement compiled again at its next use: the first
        // round below).
        int steps = 0;
        ASSERT_EQ(sqlite3_set_authorizer(sharedDbHandle, count_compile_step, &steps), SQLITE_OK);
        for (const Case& c : cases)
            EXPECT_EQ(c.run(), c.result) << c.what;
        for (const Case& c : cases) {
            steps = 0;
            EXPECT_EQ(c.run(), c.result) << c.what;
            EXPECT_EQ(steps, 0) << c.what << " compiled a statement";
        }
        ASSERT_EQ(sqlite3_set_authorizer(sharedDbHandle, nullptr, nullptr), SQLITE_OK);
    }
}

}  // namespace
