// The point a look-up finds where two points of one sensor type stand under
// one node: the one whose settings row comes first in its table, with the
// instrument's indexes on the route database and without them, whichever
// order the node rows stand in.
#include "app/dbopening.h"
#include "db/node.h"

#include "db/db_fixture.h"

#include <string>

using dbtest::DbTest;
using dbtest::exec_sql;
using dbtest::query_int;

namespace {

class PointOrderTest : public DbTest {
protected:
    void TearDown() override
    {
        db_set_opening_list("", {});
        DbTest::TearDown();
    }
    // The shared connection opened again, with the instrument's indexes
    // made as it opens or with none (those of an opening before dropped).
    void reopen(bool indexes)
    {
        ASSERT_EQ(db_close_shared(), SQLITE_OK);
        if (indexes) {
            dbopening_set(db);
        } else {
            db_set_opening_list("", {});
            for (const DbOpeningIndex& index : dbopening_route_indexes())
                exec_sql(db, std::string("drop index if exists ") + index.name + ";");
        }
        ASSERT_EQ(db_open_shared("test"), 0);
        // All of them but the plain index of the basic ultrasound table,
        // whose covering index serves for it.
        ASSERT_EQ(query_int(db, "select count(*) from sqlite_master where name like 'qorda_%'"),
                  indexes ? static_cast<long>(dbopening_route_indexes().size()) - 1 : 0);
    }
};

struct Case {
    const char* name;
    const char* settings;  // the settings rows, in the order the PC wrote them
    int64_t found;
};

TEST_F(PointOrderTest, TheFirstSettingsRowGivesThePointWithAndWithoutTheIndexes)
{
    // Two ultrasound points (0x020A) and a temperature point under the
    // position 2 of the machine 3, itself under the plant 1; the nodes 20
    // and 21 in their own order.
    exec_sql(db,
             "insert into tbl_mast_nodes values (1, 'plant', null, 0, 1);"
             "insert into tbl_mast_nodes values (3, 'machine', 1, 1, 1);"
             "insert into tbl_mast_nodes values (2, 'pos', 3, 1, 1);"
             "insert into tbl_mast_nodes values (20, 'a', 2, 2, 1);"
             "insert into tbl_mast_nodes values (21, 'b', 2, 2, 2);"
             "insert into tbl_mast_nodes values (22, 'c', 2, 2, 3);");
    const Case cases[] = {
        {"settings in the nodes' order",
         "insert into tbl_mast_categorydetail (node_id, soft_id) values (20, '0x020A');"
         "insert into tbl_mast_categorydetail (node_id, soft_id) values (22, '0x0903');"
         "insert into tbl_mast_categorydetail (node_id, soft_id) values (21, '0x020A');",
         20},
        {"the later node's settings first",
         "insert into tbl_mast_categorydetail (node_id, soft_id) values (22, '0x0903');"
         "insert into tbl_mast_categorydetail (node_id, soft_id) values (21, '0x020A');"
         "insert into tbl_mast_categorydetail (node_id, soft_id) values (20, '0x020A');",
         21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec_sql(db, std::string("delete from tbl_mast_categorydetail;") + c.settings);
        for (bool indexes : {false, true}) {
            SCOPED_TRACE(indexes ? "with the indexes" : "without them");
            reopen(indexes);
            int64_t id = 0;
            EXPECT_EQ(getMeasurementNodeIdForNode(&id, 2, 0x020A, EndPointNode, db), 2);
            EXPECT_EQ(id, c.found);
            id = 0;
            EXPECT_EQ(getMeasurementNodeIdForNodeByKey(&id, 2, 0x020A, EndPointNode, TreeNode, db), 2);
            EXPECT_EQ(id, c.found);
            id = 0;
            EXPECT_EQ(getMeasurementNodeIdForNodeByKey(&id, 2, 0x0903, EndPointNode, TreeNode, db), 1);
            EXPECT_EQ(id, 22);
        }
    }
}

}  // namespace
