// The route tree table on real database files.
#include "db/node.h"

#include "db_fixture.h"

#include <string>

using dbtest::DbTest;
using dbtest::exec_sql;
using dbtest::query_text;

namespace {

// Fixture for the node table tests. Rows go in through exec_sql, and the tests then compare what
// the node functions return, store and print. The two helpers shorten the common reads: load feeds
// one literal row to loadNodeFromRow, and level turns one level of the tree into a comparable
// string.
class NodeTest : public DbTest {
protected:
    // Loads the one row of a statement with the loader.
    int load(const char* select, NodeRecord* node)
    {
        // The statement has to stay alive and on its row until loadNodeFromRow returns, as the
        // loader reads the columns from it. The checks are EXPECT and not ASSERT because
        // googletest's fatal checks only compile in functions returning void.
        DbStatement st;
        EXPECT_EQ(st.prepare(sharedDbHandle, select), SQLITE_OK);
        EXPECT_EQ(sqlite3_step(st.stmt), SQLITE_ROW);
        return loadNodeFromRow(st.stmt, node);
    }
    // The children of node 1 as the tree lists them: "name:children " each.
    std::string level() const
    {
        // The returned count is dropped here, so the text alone stands for the result. Each child
        // ends with a space, and expected strings therefore end with one too.
        std::string out;
        (void)getChildNodesOfNode(1, 1999, db, [&](const NodeRecord& child, int children) {
            out += std::string(child.node_name) + ":" + std::to_string(children) + " ";
        });
        return out;
    }
};

// The table fixes both the result codes and how far the record is filled before a failure. The
// order of the checks shows in it: 'tree' fails on its parent with the key already stored as 1,
// while 'textkey' fails on its key with the parent still at 77.
TEST_F(NodeTest, LoaderRulesForParentAndKey)
{
    // The parent and key columns hold either the loaded value or the start values 77 and 9, which
    // mean the loader did not get that far. A failed load can leave a partly new record: 'order'
    // returns -1 with parent 5 and key 1 already in place. A null key is only reported, with
    // result 0 and the old key kept.
    struct Case {
        const char* select;  // node_id, node_name, node_parentid, node_key, node_order
        int result;
        int32_t parent;
        int key;
        const char* line;  // printed, or "" for none
    } cases[] = {
        {"select 1, 'root', null, 0, 1", 0, 10000, 0, ""},
        {"select 2, 'tree', null, 1, 1", -2, 77, 1, "Third column type is NULL! Not allowed for non root node!"},
        {"select 3, 'keyless', 5, null, 1", 0, 5, 9, "Fourth column type is NULL! Cannot parse correctly."},
        {"select 4, 'textkey', 5, 'M', 1", -1, 77, 9, "Fourth column type isn't INTEGER/NULL! Cannot parse correctly."},
        {"select '5', 'textid', 5, 1, 1", -1, 77, 9, "First column type isn't INTEGER! Cannot parse correctly."},
        {"select 6, 66, 5, 1, 1", -1, 77, 1, "Second column type isn't TEXT! Cannot parse correctly."},
        {"select 7, 'name', 'p', 1, 1", -1, 77, 1, "Third column type isn't INTEGER/NULL! Cannot parse correctly."},
        {"select 8, 'order', 5, 1, 'first'", -1, 5, 1, "node_order"},
        {"select 9, 'four columns', 5, 2", 0, 5, 2, ""},
        {"select 10, 'three', 5", -1, 77, 9, "not 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.select);
        // A fresh record with start values that no row supplies, so a field the loader left alone
        // can be told from one it wrote.
        NodeRecord node{};
        node.node_parentid = 77;
        node.node_key = 9;
        // The capture closes before the field checks, so their failure messages still reach the
        // real output.
        testing::internal::CaptureStdout();
        EXPECT_EQ(load(c.select, &node), c.result);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(node.node_parentid, c.parent);
        EXPECT_EQ(node.node_key, c.key);
        // Silence needs an exact comparison, because searching for an empty string succeeds in any
        // text.
        if (c.line[0])
            EXPECT_NE(out.find(c.line), std::string::npos) << out;
        else
            EXPECT_EQ(out, "");
    }
}

// The cut is made on the UTF-8 bytes, before the conversion. The 28 digits followed by e-acute
// take 30 bytes; cutting at 29 leaves half of the accent, which is dropped, so 28 characters
// remain although the accent would have fitted as the 29th CP1252 byte.
TEST_F(NodeTest, NamesComeBackInWindows1252CutTo29Bytes)
{
    // The u-umlaut literals are split in two because a hex escape takes in all hex digits that
    // follow, and the f of "fstand" is one. At a character CP1252 lacks the name ends: "Pump " is
    // kept and the rest, " side" included, is lost.
    struct Case {
        const char* utf8;
        std::string cp1252;
    } cases[] = {
        {"Ventilateur aspir\xC3\xA9", "Ventilateur aspir\xE9"},
        {"Pr\xC3\xBC"
         "fstand \xE2\x82\xAC",
         "Pr\xFC"
         "fstand \x80"},  // u-umlaut, euro sign
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012"},
        {"Pump \xC4\x80 side", "Pump "},  // A-macron: not in CP1252
        {"1234567890123456789012345678\xC3\xA9", "1234567890123456789012345678"},  // sequence cut at byte 29
        {"Ventilateur aspir\xC3\xA9", "Ventilateur aspir\xE9"},  // whole again after the stops above
    };
    for (const Case& c : cases) {
        // Every case reuses id 1, so the row before it has to go for getNode to find exactly one.
        exec_sql(db, "delete from tbl_mast_nodes;");
        // The name is bound as a parameter, so its bytes need no quoting on their way into the
        // table.
        const DbValue values[] = {db_text(c.utf8)};
        ASSERT_EQ(run_bound_query_database(db, "insert into tbl_mast_nodes values (1, ?1, null, 0, 1);", values), 0);
        NodeRecord node{};
        ASSERT_EQ(getNode(1, db, &node), 0);
        EXPECT_EQ(std::string(node.node_name), c.cp1252);
    }
}

TEST_F(NodeTest, ChildrenAreListedInNodeOrderFromPositionOneWithinTheArray)
{
    // The rows go in as order 3, 1, 2, so neither insertion order nor id order gives the expected
    // list 11, 12, 10. Node 13 has node 1 as its parent but key 0, which keeps it out of the
    // children.
    exec_sql(db,
             "insert into tbl_mast_nodes values (1, 'root', null, 0, 1);"
             "insert into tbl_mast_nodes values (10, 'c', 1, 1, 3);"
             "insert into tbl_mast_nodes values (11, 'a', 1, 2, 1);"
             "insert into tbl_mast_nodes values (12, 'b', 1, 1, 2);"
             "insert into tbl_mast_nodes values (13, 'other root', 1, 0, 4);");
    // Position 0 is left untouched and the first child goes to position 1, so an array of size n
    // takes n - 1 ids. Size 4 is just enough for the three children.
    int64_t ids[5] = {-1, -1, -1, -1, -7};
    EXPECT_EQ(scanChildNodeTree(1, db, ids, 4), 3);
    EXPECT_EQ(ids[0], -1);
    EXPECT_EQ(ids[1], 11);
    EXPECT_EQ(ids[2], 12);
    EXPECT_EQ(ids[3], 10);
    // A smaller array is not filled past its size; the count stays true.
    int64_t two[3] = {-1, -1, -1};
    // With size 2 only position 1 may be written. The array really has three elements, so a write
    // to position 2 would show up as a changed -1.
    int32_t guard = -7;
    // The result counts the children found, not the ids stored: 3 here with one id written. A
    // caller looping over the result must limit it to the array's size.
    EXPECT_EQ(scanChildNodeTree(1, db, two, 2), 3);
    EXPECT_EQ(two[1], 11);
    EXPECT_EQ(two[2], -1);
    EXPECT_EQ(guard, -7);
    EXPECT_EQ(CountChildNodeTree(1, db), 3);
    // Only children with key 1 are counted here, nodes 10 and 12; node 11 has key 2.
    EXPECT_EQ(scanForChildTreeNodes(1, db), 2);

    NodeRecord node{};
    EXPECT_EQ(getChildNodeTree(1, 12, db, &node), 1);
    EXPECT_STREQ(node.node_name, "b");
    EXPECT_EQ(getChildNodeTree(1, 13, db, &node), 0);  // a root is not a child
    EXPECT_EQ(GetParentIDFromNodeID(12, db), 1);
    // An id without a row gives 0, not a negative error code.
    EXPECT_EQ(GetParentIDFromNodeID(99, db), 0);
    EXPECT_EQ(getNodeKey(11, db), 2);
}

// A level as the route tree reads it: the children scanChildNodeTree lists,
// in its order (ties in node_order and NULLs included), each with its own
// child count, at most max of them.
TEST_F(NodeTest, ALevelComesInTheScansOrderWithItsChildCounts)
{
    // The ids, the insertion order and node_order all disagree on purpose. NULL orders come first
    // and ties go by ascending id: 5 and 10 (NULL), 40 (order 1), then 20 and 30 (both order 2).
    exec_sql(db,
             "insert into tbl_mast_nodes values (1, 'root', null, 0, 1);"
             "insert into tbl_mast_nodes values (30, 'a', 1, 1, 2);"
             "insert into tbl_mast_nodes values (10, 'b', 1, 2, null);"
             "insert into tbl_mast_nodes values (20, 'c', 1, 1, 2);"
             "insert into tbl_mast_nodes values (5, 'd', 1, 5, null);"
             "insert into tbl_mast_nodes values (40, 'e', 1, 1, 1);"
             "insert into tbl_mast_nodes values (41, 'other root', 1, 0, 0);"
             "insert into tbl_mast_nodes values (50, 'a1', 30, 2, 1);"
             "insert into tbl_mast_nodes values (51, 'a2', 30, 1, 2);"
             "insert into tbl_mast_nodes values (52, 'a3', 30, 0, 3);"
             "insert into tbl_mast_nodes values (53, 'd1', 5, 2, 1);"
             "insert into tbl_mast_nodes values (54, 'a2x', 51, 2, 1);");
    int64_t ids[8] = {};
    ASSERT_EQ(scanChildNodeTree(1, db, ids, 8), 5);
    std::string scanned;
    for (int i = 1; i <= 5; ++i)
        scanned += std::to_string(ids[i]) + " ";
    EXPECT_EQ(scanned, "5 10 40 20 30 ");

    // This local level hides the fixture's helper of the same name. It adds the returned count in
    // front and the node ids, so the limit, the order and the child counts are checked in one
    // string.
    auto level = [&](int64_t parent, int max) {
        std::string out;
        const int n = getChildNodesOfNode(parent, max, db, [&](const NodeRecord& child, int children) {
            out += std::to_string(child.node_id) + ":" + child.node_name + ":" + std::to_string(children) + " ";
        });
        return std::to_string(n) + " " + out;
    };
    struct Case {
        int64_t parent;
        int max;
        const char* listed;
    };
    // The count returned is the number of children listed, so max 2 gives 2 and not 5, unlike
    // scanChildNodeTree. Node 30 counts 2: a1 and a2, without a3 (key 0) and without a2x, which is
    // a grandchild. A node with no children and an id with no row both give 0.
    const Case cases[] = {
        {1, 1999, "5 5:d:1 10:b:0 40:e:0 20:c:0 30:a:2 "},
        {1, 2, "2 5:d:1 10:b:0 "},
        {1, 0, "0 "},
        {30, 1999, "2 50:a1:0 51:a2:1 "},
        {10, 1999, "0 "},
        {99, 1999, "0 "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(level(c.parent, c.max), c.listed) << c.parent << " max " << c.max;
}

// A row without a parent is no node's child, not even of a node with id 0;
// roots (node_key 0) are counted for none either.
TEST_F(NodeTest, ALevelsChildCountsLeaveOutRowsWithoutAParent)
{
    // Node 0 is the trap: SQLite hands out a NULL column as 0 when it is read as an integer, so
    // 'loose' would turn up under 'zero' if NULL were not kept apart. 'pump' counts 1, the
    // bearing, as 'root below' has key 0.
    exec_sql(db,
             "insert into tbl_mast_nodes values (1, 'root', null, 0, 1);"
             "insert into tbl_mast_nodes values (0, 'zero', 1, 1, 1);"
             "insert into tbl_mast_nodes values (2, 'pump', 1, 1, 2);"
             "insert into tbl_mast_nodes values (3, 'loose', null, 2, 1);"
             "insert into tbl_mast_nodes values (4, 'root below', 2, 0, 1);"
             "insert into tbl_mast_nodes values (5, 'bearing', 2, 2, 2);");
    std::string out;
    EXPECT_EQ(getChildNodesOfNode(1, 1999, db,
                                  [&](const NodeRecord& child, int children) {
                                      out += std::string(child.node_name) + ":" + std::to_string(children) + " ";
                                  }),
              2);
    EXPECT_EQ(out, "zero:0 pump:1 ");
}

// The level's two statements are compiled once on the shared connection and
// read the file as it is at each call; on a connection of its own (storage
// lent) nothing is kept and the rows are the same.
TEST_F(NodeTest, ALevelReadAgainCompilesNothingAndSeesTheFileAsItIs)
{
    exec_sql(db,
             "insert into tbl_mast_nodes values (1, 'root', null, 0, 1);"
             "insert into tbl_mast_nodes values (2, 'pump', 1, 1, 1);"
             "insert into tbl_mast_nodes values (3, 'fan', 1, 1, 2);");
    // The number of kept statements is compared around the calls: it must grow on the first read
    // and stay the same on the second.
    const int before = db_kept_count();
    EXPECT_EQ(level(), "pump:0 fan:0 ");
    const int kept = db_kept_count();
    EXPECT_GT(kept, before);
    // Both parts of the result change here, a child count and a name, so rows remembered from the
    // first call would be noticed.
    exec_sql(db,
             "insert into tbl_mast_nodes values (4, 'bearing', 2, 2, 1);"
             "update tbl_mast_nodes set node_name='blower' where node_id=3;");
    EXPECT_EQ(level(), "pump:1 blower:0 ");
    EXPECT_EQ(db_kept_count(), kept);
    // No read transaction is left open behind it: a writer of its own gets
    // the file at once.
    EXPECT_NE(sqlite3_get_autocommit(sharedDbHandle), 0);
    // The bearing stays in the table with a parent that is gone. It does not move up into the
    // level of node 1.
    exec_sql(db, "delete from tbl_mast_nodes where node_id=2;");
    EXPECT_EQ(level(), "blower:0 ");

    lend_storage();
    // Taken after the lending, so that the comparison covers the read alone and not what the
    // lending does to the count.
    const int lent = db_kept_count();
    EXPECT_EQ(level(), "blower:0 ");
    EXPECT_EQ(db_kept_count(), lent);
}

// A level's child counts take every key but 0 and NULL, whatever its class,
// the same whether the parent column has an index to search (the
// instrument's, or one of the PC's own) or none and the table is read in
// one pass; with an index no count reads the table.
TEST_F(NodeTest, ALevelsChildCountsAreTheSameWithAnIndexOfTheParentAndWithout)
{
    // The index is dropped first so that the first case really runs without one. Node 6 has key 0
    // and is not listed, though it has a child of its own.
    exec_sql(db,
             "drop index if exists qorda_tbl_mast_nodes_node_parentid;"
             "insert into tbl_mast_nodes values (1, 'root', null, 0, 1);"
             "insert into tbl_mast_nodes values (2, 'keys', 1, 1, 1);"
             "insert into tbl_mast_nodes values (3, 'none', 1, 1, 2);"
             "insert into tbl_mast_nodes values (4, 'roots only', 1, 1, 3);"
             "insert into tbl_mast_nodes values (5, 'point', 1, 2, 4);"
             "insert into tbl_mast_nodes values (6, 'a root here', 1, 0, 5);"
             // Under 2: NULL, 0, 0.0 and '0' (stored as 0) are left out;
             // negative, real, text and blob keys are counted.
             "insert into tbl_mast_nodes values (20, 'null', 2, null, 1);"
             "insert into tbl_mast_nodes values (21, 'zero', 2, 0, 2);"
             "insert into tbl_mast_nodes values (22, 'zero real', 2, 0.0, 3);"
             "insert into tbl_mast_nodes values (23, 'zero text', 2, '0', 4);"
             "insert into tbl_mast_nodes values (24, 'minus', 2, -3, 5);"
             "insert into tbl_mast_nodes values (25, 'half', 2, 0.5, 6);"
             "insert into tbl_mast_nodes values (26, 'text', 2, 'M', 7);"
             "insert into tbl_mast_nodes values (27, 'blob', 2, x'00', 8);"
             "insert into tbl_mast_nodes values (28, 'tree', 2, 1, 9);"
             "insert into tbl_mast_nodes values (29, 'tank', 2, 6, 10);"
             "insert into tbl_mast_nodes values (40, 'root below', 4, 0, 1);"
             "insert into tbl_mast_nodes values (41, 'second root', 4, 0, 2);"
             "insert into tbl_mast_nodes values (50, 'under 6', 6, 2, 1);");
    // The six under 'keys' are nodes 24 to 29: minus, half, text, blob, tree and tank.
    const std::string counted = "keys:6 none:0 roots only:0 point:0 ";
    // The cases build on one another and must stay in this order: the third drops the index that
    // the second created.
    struct Case {
        const char* index;  // made before the level is read; "" none
        bool searched;  // the counts' plan searches the index
    } cases[] = {
        {"", false},
        {"create index pc_parents on tbl_mast_nodes (node_parentid);", true},
        {"drop index pc_parents; create index qorda_tbl_mast_nodes_node_parentid on tbl_mast_nodes (node_parentid, "
         "node_key);",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        if (c.index[0] != '\0')
            exec_sql(db, c.index);
        EXPECT_EQ(level(), counted);
        std::string plan;
        // Declared inside the loop so that the plan is prepared anew against the indexes of the
        // current case.
        DbStatement st;
        // The fourth column of a query plan row is its description, in which SQLite writes SCAN
        // for a pass over a whole table or index and SEARCH for a look-up.
        ASSERT_EQ(st.prepare(sharedDbHandle, NODE_SQL_CHILD_COUNTS_SEARCHED_PLAN), SQLITE_OK);
        while (sqlite3_step(st.stmt) == SQLITE_ROW)
            plan += std::string(reinterpret_cast<const char*>(sqlite3_column_text(st.stmt, 3))) + "; ";
        // The comparison works both ways: with an index no SCAN may appear, and without one it has
        // to.
        EXPECT_EQ(plan.find("SCAN") == std::string::npos, c.searched) << plan;
    }
}

TEST_F(NodeTest, RootsEndPointsAndTheLatestId)
{
    // On an empty table the latest id is 0 while the root read fails with -1. The capture only
    // keeps the lines printed by getRootNodes out of the test log.
    EXPECT_EQ(getLatestNodeId(db), 0);
    NodeRecord node{};
    testing::internal::CaptureStdout();
    EXPECT_EQ(getRootNodes(&node, db), -1);
    exec_sql(db,
             "insert into tbl_mast_nodes values (1, 'root', null, 0, 1);"
             "insert into tbl_mast_nodes values (5, 'p1', 1, 2, 2);"
             "insert into tbl_mast_nodes values (3, 'p2', 1, 2, 1);"
             "insert into tbl_mast_nodes values (4, 'p3', 1, 2, 3);");
    EXPECT_EQ(getRootNodes(&node, db), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(node.node_id, 1);
    // The latest id is the highest one, 5, and not that of the row inserted last, 4.
    EXPECT_EQ(getLatestNodeId(db), 5);
    int total = 0;
    int64_t ids[2] = {};
    // The result is the number of ids stored and total the number found, 2 and 3 here. The ids
    // follow node_order (3, 5, then 4, which no longer fits) and start at position 0, unlike those
    // of scanChildNodeTree.
    EXPECT_EQ(getAllEPNodes(&total, 2, ids, db), 2);
    EXPECT_EQ(total, 3);
    EXPECT_EQ(ids[0], 3);
    EXPECT_EQ(ids[1], 5);
}

TEST_F(NodeTest, MeasurementPointOfASensorUnderAPosition)
{
    // The soft ids are stored as hexadecimal text but asked for as numbers, so the look-up has to
    // bring the two forms together.
    exec_sql(db,
             "insert into tbl_mast_nodes values (1, 'root', null, 0, 1);"
             "insert into tbl_mast_nodes values (2, 'pos', 1, 1, 1);"
             "insert into tbl_mast_nodes values (20, 'a', 2, 2, 1);"
             "insert into tbl_mast_nodes values (21, 'b', 2, 2, 2);"
             "insert into tbl_mast_nodes values (22, 'c', 2, 2, 3);"
             "insert into tbl_mast_categorydetail (node_id, soft_id) values (20, '0x020A');"
             "insert into tbl_mast_categorydetail (node_id, soft_id) values (21, '0x020A');"
             "insert into tbl_mast_categorydetail (node_id, soft_id) values (22, '0x0903');");
    int64_t id = 0;
    // Two children carry the sensor: the result is their count and id gets the first, node 20. A
    // sensor that none of them has gives -1, not 0.
    EXPECT_EQ(getMeasurementNodeIdForNode(&id, 2, 0x020A, EndPointNode, db), 2);
    EXPECT_EQ(id, 20);
    EXPECT_EQ(getMeasurementNodeIdForNode(&id, 2, 0x0B01, EndPointNode, db), -1);
    EXPECT_EQ(getMeasurementNodeIdForNodeByKey(&id, 2, 0x0903, EndPointNode, TreeNode, db), 1);
    EXPECT_EQ(id, 22);
    // Only the last key differs from the call before, which found one node, so that key takes part
    // in the selection as well.
    EXPECT_EQ(getMeasurementNodeIdForNodeByKey(&id, 2, 0x0903, EndPointNode, RootNode + 5, db), -1);
}

TEST_F(NodeTest, SonIdNeedsExactlyOneChildOfTheKey)
{
    // Node 1 has one child with key 5 and two with key 6, one case for success and one for
    // failure.
    exec_sql(db,
             "insert into tbl_mast_nodes values (1, 'pos', 0, 1, 1);"
             "insert into tbl_mast_nodes values (2, 'ref', 1, 5, 1);"
             "insert into tbl_mast_nodes values (3, 'int1', 1, 6, 2);"
             "insert into tbl_mast_nodes values (4, 'int2', 1, 6, 3);");
    int64_t son = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(getSonId(1, QvkBasicNode, db, &son), 0);
    EXPECT_EQ(son, 2);
    EXPECT_EQ(getSonId(1, QvkIntervalNode, db, &son), -1);
    std::string out = testing::internal::GetCapturedStdout();
    // The output is written even when the call fails: son now holds 4, one of the two candidates.
    // Callers must look at the result before they use the id.
    EXPECT_EQ(son, 4);
    EXPECT_NE(out.find("getSonId: err\n"), std::string::npos);
}

// The trace lines of the reads name the read itself.
TEST_F(NodeTest, TraceLinesNameTheirFunction)
{
    // A table of a PC application without a unique node id.
    exec_sql(db,
             "drop table tbl_mast_nodes;"
             "create table tbl_mast_nodes (node_id INTEGER, node_name TEXT, node_parentid INTEGER, "
             "node_key INTEGER, node_order INTEGER);"
             "insert into tbl_mast_nodes values (1, 'pos', 0, 1, 1);"
             "insert into tbl_mast_nodes values (2, 'ref', 1, 5, 1);"
             "insert into tbl_mast_nodes values (2, 'ref again', 1, 1, 2);");
    // Node id 2 occurs twice, which getNode reports as an error. getSonId still succeeds, because
    // only one of the two rows has the key it asks for.
    NodeRecord node{};
    int64_t son = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(getNode(2, db, &node), -1);
    EXPECT_EQ(getSonId(1, QvkBasicNode, db, &son), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("getNode: ERROR more then one row found with ID 2, not unique!\n."), std::string::npos) << out;
    EXPECT_NE(out.find("getSonId: oki 0"), std::string::npos) << out;
    // Inside a lambda __func__ reads operator(), so a trace line written there must be given the
    // name of the enclosing function.
    EXPECT_EQ(out.find("operator()"), std::string::npos) << out;
}

TEST_F(NodeTest, WritesKeepKeysNumbersAndNamesAsGiven)
{
    // The quotes and the semicolon would break or extend a statement that had the name pasted into
    // its text. The name is 35 bytes long, so it is read back with query_text below; getNode would
    // cut it to 29.
    const char* name = "Pump 'A'; drop table tbl_mast_nodes";
    int64_t id = 0;
    // On the empty table the ids handed out are 1 and then 2, and the next insert relies on that
    // by using 1 as its parent.
    ASSERT_EQ(insertNode(0, "root", RootNode, 1, db, &id), 0);
    EXPECT_EQ(id, 1);
    ASSERT_EQ(insertNode(1, name, TreeNode, 2, db, &id), 0);
    EXPECT_EQ(id, 2);
    ASSERT_EQ(insertNodeWithId(10000, 2, "leaf", TreeNode, 0, db), 0);
    EXPECT_EQ(query_text(db, "select node_name from tbl_mast_nodes where node_id=2;"), name);

    NodeRecord node{};
    ASSERT_EQ(getNode(10000, db, &node), 0);
    node.node_key = EndPointNode;
    ASSERT_EQ(updateNodeKey(node, db), 0);
    // typeof is part of the comparison because SQLite can hold a number as text in a column; the
    // key must arrive as an integer.
    EXPECT_EQ(query_text(db, "select typeof(node_key) || node_key from tbl_mast_nodes where node_id=10000;"),
              "integer2");
    ASSERT_EQ(getNode(10000, db, &node), 0);
    EXPECT_EQ(node.node_key, EndPointNode);
}

TEST_F(NodeTest, TheMaintenanceWalkMarksLeavesAsEndPoints)
{
    // Nodes 3 and 4 have no children and start with key 1. Node 2 has a child and must keep key 1,
    // and the root must keep key 0.
    exec_sql(db,
             "insert into tbl_mast_nodes values (1, 'root', 0, 0, 1);"
             "insert into tbl_mast_nodes values (2, 'machine', 1, 1, 1);"
             "insert into tbl_mast_nodes values (3, 'leaf a', 2, 1, 1);"
             "insert into tbl_mast_nodes values (4, 'leaf b', 1, 1, 2);");
    testing::internal::CaptureStdout();
    EXPECT_EQ(UpdateAllEPLevelsOnTree(1, db), 0);
    // Printed after the update, so the type shown for leaf a proves that the walk wrote the new
    // key to the table.
    EXPECT_EQ(PrintNodeTree(1, db), 0);
    std::string out = testing::internal::GetCapturedStdout();
    // The inner select sorts the rows by id so that group_concat joins them in a fixed order.
    EXPECT_EQ(query_text(db,
                         "select group_concat(node_id || ':' || typeof(node_key) || node_key, ' ') from "
                         "(select * from tbl_mast_nodes order by node_id);"),
              "1:integer0 2:integer1 3:integer2 4:integer2");
    EXPECT_NE(out.find("EndPointNode name leaf a"), std::string::npos);
}

TEST_F(NodeTest, TheInstrumentsOwnTableDefinitionServesTheChildQueries)
{
    // The fixture's table makes way for the one createNodeTable defines. The test expects the root
    // to get id 1 there and the child id 2.
    exec_sql(db, "drop table tbl_mast_nodes;");
    ASSERT_EQ(createNodeTable(db), 0);
    ASSERT_EQ(insertRootNode(0, "root", db), 0);
    ASSERT_EQ(insertTreeNode(1, "child", db), 0);
    int64_t ids[4] = {};
    EXPECT_EQ(scanChildNodeTree(1, db, ids, 4), 1);
    EXPECT_EQ(ids[1], 2);
}

}  // namespace

// Every root found is printed on a line of its own, in node_order, with
// its printNode text (the key by name, Unknown for any other); the read
// answers 0 only for exactly one root.
TEST_F(NodeTest, EachRootFoundIsPrintedInNodeOrder)
{
    // The printed column is compared whole, so it also fixes the numbering from 0 and the order.
    // In the second case b is inserted first but has order 2, and prints after a. A null parent
    // prints as 10000, a real one as it is, and 9000000000 needs an id wider than 32 bits.
    struct Case {
        const char* rows;
        int result;
        const char* printed;
    };
    const Case cases[] = {
        {"insert into tbl_mast_nodes values (7, 'Plant \xc3\xa9 North', null, 0, 1);"
         "insert into tbl_mast_nodes values (8, 'pump', 7, 1, 1);",
         0, "getRootNodes: found root node 0 ID: treenode ID 7, parentID 10000, type RootNode name Plant \xe9 North\n"},
        {"insert into tbl_mast_nodes values (9000000000, 'b', 4, 0, 2);"
         "insert into tbl_mast_nodes values (-3, 'a', null, 0, 1);",
         -1,
         "getRootNodes: found root node 0 ID: treenode ID -3, parentID 10000, type RootNode name a\n"
         "getRootNodes: found root node 1 ID: treenode ID 9000000000, parentID 4, type RootNode name b\n"},
        {"insert into tbl_mast_nodes values (2, 'pump', 1, 1, 1);", -1, ""},
    };
    for (const Case& c : cases) {
        exec_sql(db, "delete from tbl_mast_nodes;");
        exec_sql(db, c.rows);
        NodeRecord node{};
        // Starts as false, so the call itself has to set it, even where it returns -1 or finds no
        // root at all.
        bool in_main = false;
        testing::internal::CaptureStdout();
        EXPECT_EQ(getRootNodes(&node, db, &in_main), c.result) << c.rows;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << c.rows;
        EXPECT_TRUE(in_main) << c.rows;
    }
    struct Key {
        uint8_t key;
        const char* printed;
    };
    // QvkBasicNode is a valid key elsewhere in these tests, but printNode has no name for it and
    // falls back to "Unknown type".
    const Key keys[] = {{RootNode, "RootNode"}, {TreeNode, "TreeNode"}, {EndPointNode, "EndPointNode"},
                        {QvkBasicNode, "Unknown type"}};
    for (const Key& k : keys) {
        // The percent sign in the name must be printed as it is, which would fail if the name were
        // used as a printf format. printNode ends without a line break; the root lines above have
        // one.
        NodeRecord node{12, 3, k.key, "bearing 100%"};
        testing::internal::CaptureStdout();
        EXPECT_EQ(printNode(node), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  std::string("treenode ID 12, parentID 3, type ") + k.printed + " name bearing 100%");
    }
}

// The root read tells where its rows came from: the file's own node table
// (which the schema look-up finds) or anything else of that name.
TEST_F(NodeTest, TheRootReadTellsWhetherTheFilesOwnTableWasRead)
{
    exec_sql(db, "insert into tbl_mast_nodes values (1, 'root', null, 0, 1);");
    struct Case {
        const char* what;
        const char* sql;  // on the shared connection
        bool in_main;
        // Zero means that the table exists, so in these cases true for in_main goes together with
        // 0 and false with 1.
        int exists;  // check_if_table_exists
    };
    // Each case works on what the one before left behind, so their order matters. The temporary
    // copy is made before the file's table is dropped, or the row would be lost. SQLite ignores
    // letter case in table names, so the read still finds TBL_Mast_Nodes, while
    // check_if_table_exists does not match it.
    const Case cases[] = {
        {"the file's table", "", true, 0},
        {"a temporary copy over the dropped table",
         "create temp table tbl_mast_nodes as select * from main.tbl_mast_nodes; drop table main.tbl_mast_nodes;",
         false, 1},
        {"a table named in other letters",
         "drop table temp.tbl_mast_nodes; create table TBL_Mast_Nodes (node_id INTEGER PRIMARY KEY, node_name TEXT, "
         "node_parentid INTEGER, node_key INTEGER, node_order INTEGER);"
         "insert into TBL_Mast_Nodes values (1, 'root', null, 0, 1);",
         false, 1},
    };
    for (const Case& c : cases) {
        // This has to run on the shared connection, as a temporary table is visible only to the
        // connection that created it.
        ASSERT_EQ(sqlite3_exec(sharedDbHandle, c.sql, nullptr, nullptr, nullptr), SQLITE_OK) << c.what;
        NodeRecord node{};
        // Starts as the opposite of the expected value, so a call that leaves it alone fails in
        // all three cases.
        bool in_main = !c.in_main;
        testing::internal::CaptureStdout();
        EXPECT_EQ(getRootNodes(&node, db, &in_main), 0) << c.what;
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(in_main, c.in_main) << c.what;
        EXPECT_EQ(check_if_table_exists(db, "tbl_mast_nodes"), c.exists) << c.what;
    }
}
