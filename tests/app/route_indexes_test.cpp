// The indexes the instrument adds to the route database, on real files:
// made as the shared connection opens, kept out of a file while the PC
// holds the storage, made in the file the PC leaves when it gives the
// storage back, none where the PC's schema has its own.
#include "app/dbopening.h"
#include "app/usbcheck.h"
#include "core/usbshare.h"
#include "db/node.h"

#include "db/db_fixture.h"

#include <string>

using dbtest::DbTest;
using dbtest::exec_sql;
using dbtest::make_db;
using dbtest::query_int;
using dbtest::query_text;

namespace {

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
    dbopening_set(db);
    ASSERT_EQ(db_close_shared(), SQLITE_OK);
    ASSERT_EQ(db_open_shared("test"), 0);
    const long all = static_cast<long>(dbopening_route_indexes().size());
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
             "create index pc_points on tbl_tran_measur_ultrabasic (node_id, mes_datetime);"
             "create index pc_dates on tbl_tran_measur_tempbasic (mes_datetime, node_id);");
    dbopening_set(db);
    ASSERT_EQ(db_close_shared(), SQLITE_OK);
    ASSERT_EQ(db_open_shared("test"), 0);
    EXPECT_EQ(instrument_indexes(), static_cast<long>(dbopening_route_indexes().size()) - 1);
    EXPECT_EQ(
        query_int(db, "select count(*) from sqlite_master where name = 'qorda_tbl_tran_measur_ultrabasic_node_id'"), 0);
    // An index that starts with another column is no index of the point.
    EXPECT_EQ(
        query_int(db, "select count(*) from sqlite_master where name = 'qorda_tbl_tran_measur_tempbasic_node_id'"), 1);
}

}  // namespace
