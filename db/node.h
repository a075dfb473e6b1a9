// node.h: the route tree, table tbl_mast_nodes.
//
// The PC application builds the tree: roots (node_key 0), tree nodes
// (plants, machines, positions; 1), measurement points (end points; 2), and
// the tank test children of a position (5 and 6).  The instrument reads it
// to show and walk the tree and to find the measurement point of a sensor,
// and adds end points of its own (ids from 10000) when a measurement is
// stored for a sensor type that a position has no point for.
//
// Columns, in the order the loader reads them (must match the PC
// application's layout; a row has 4 to 7 columns, those after node_order
// are not read):
//   0 node_id        INTEGER                     node id
//   1 node_name      TEXT (UTF-8)                display name
//   2 node_parentid  INTEGER, NULL for a root    parent node
//   3 node_key       INTEGER or NULL             NodeKey
//   4 node_order     INTEGER or NULL             position among the siblings
//
// The loader converts the name to Windows-1252 (the display's character
// set), cut to 29 bytes and before the first character Windows-1252 lacks.
// A refused row leaves the record partly filled; the queries go on with it.
// Every operation takes the database path last; results as database.h.
#pragma once

#include "db/database.h"

#include <cstdint>
#include <functional>

enum NodeKey : uint8_t {
    RootNode = 0,
    TreeNode = 1,
    EndPointNode = 2,
    QvkBasicNode = 5,
    QvkIntervalNode = 6,
};

// The fixed texts of the reads kept on the shared connection: a node by
// its id, the children of a parent (both bound to ?1), the number of
// children of each of a parent's children (the parent bound to ?1), and the
// roots.  The children's counts come in two forms: one search of the
// parent column's index for each child, each child with its row (a key
// other than 0 is above or below it: two ranges of the index, nothing read
// from a row), and, where those searches would be scans of the table, one
// pass over the table, grouped (a child without children has no row).  The
// plan of the first tells which.
inline constexpr const char* NODE_SQL_BY_ID = "select * from tbl_mast_nodes where node_id=?1;";
inline constexpr const char* NODE_SQL_ROOTS = "select * from tbl_mast_nodes where node_key=0 order by node_order;";
inline constexpr const char* NODE_SQL_CHILDREN =
    "select * from tbl_mast_nodes where node_parentid=?1 and node_key!=0 order by node_order;";
inline constexpr const char* NODE_SQL_CHILD_COUNTS =
    "select node_parentid, count(*) from tbl_mast_nodes where node_key!=0 and node_parentid in "
    "(select node_id from tbl_mast_nodes where node_parentid=?1 and node_key!=0) group by node_parentid;";
#define NODE_CHILD_COUNTS_SEARCHED                                                                                     \
    "select p.node_id, (select count(*) from tbl_mast_nodes c where c.node_parentid=p.node_id and c.node_key>0) + "    \
    "(select count(*) from tbl_mast_nodes c where c.node_parentid=p.node_id and c.node_key<0) from tbl_mast_nodes p "  \
    "where p.node_parentid=?1 and p.node_key!=0;"
inline constexpr const char* NODE_SQL_CHILD_COUNTS_SEARCHED = NODE_CHILD_COUNTS_SEARCHED;
inline constexpr const char* NODE_SQL_CHILD_COUNTS_SEARCHED_PLAN = "EXPLAIN QUERY PLAN " NODE_CHILD_COUNTS_SEARCHED;
#undef NODE_CHILD_COUNTS_SEARCHED
// The measurement points of a kind (?1) under a parent (?2) for a sensor
// type text (?3), and the same where the parent is of a kind (?4), each
// with the rowid of its settings row last: the point found is the one of
// the first settings row, whichever table SQLite reads first (taken from
// the rows as they come, which spares a sort on every store).
inline constexpr const char* NODE_SQL_POINT_OF_PARENT =
    "select tbl_mast_nodes.node_id, tbl_mast_nodes.node_name, tbl_mast_nodes.node_parentid, "
    "tbl_mast_nodes.node_key, tbl_mast_nodes.node_order, tbl_mast_categorydetail.rowid from tbl_mast_nodes inner join "
    "tbl_mast_categorydetail ON tbl_mast_nodes.node_id = tbl_mast_categorydetail.node_id where node_key=?1 "
    "and tbl_mast_nodes.node_parentid=?2 and tbl_mast_categorydetail.soft_id=?3;";
inline constexpr const char* NODE_SQL_POINT_OF_PARENT_BY_KEY =
    "select meas.node_id, meas.node_name, meas.node_parentid, meas.node_key, meas.node_order, cat.rowid from "
    "tbl_mast_nodes meas inner join tbl_mast_categorydetail cat ON meas.node_id = cat.node_id inner join "
    "tbl_mast_nodes parent ON parent.node_id = meas.node_parentid where meas.node_key=?1 and "
    "parent.node_key=?4 and meas.node_parentid=?2 and cat.soft_id=?3;";

constexpr int NODE_NAME_SIZE = 30;  // 29 Windows-1252 bytes and the terminator
constexpr int32_t ROOT_PARENT_ID = 10000;  // parent id a root's NULL parent loads as
constexpr int32_t FIRST_INSTRUMENT_NODE_ID = 10000;

struct NodeRecord {
    int64_t node_id;
    int64_t node_parentid;
    uint8_t node_key;
    char node_name[NODE_NAME_SIZE];
};

// Back to the power-on state: no plan of the children's counts kept.
void node_reset();

// ---- Row loader ----------------------------------------------------------------
// 0 loaded; -1 refused; -2 a non-root row without a parent.
[[nodiscard]] int loadNodeFromRow(sqlite3_stmt* stmt, NodeRecord* node);

// ---- Queries ------------------------------------------------------------------------
// 0 exactly one row loaded; -1 none or several; -100 no connection.
[[nodiscard]] int getNode(int64_t node_id, const char* path, NodeRecord* node);
// The node's parent id; 0 without such a row or for NULL; -100 no connection.
[[nodiscard]] int64_t GetParentIDFromNodeID(int64_t node_id, const char* path);
// The node's key; -2 on failure (after "select query failed.").
[[nodiscard]] int getNodeKey(int64_t node_id, const char* path);
// The ids of the children (node_key not 0) in node_order at positions 1 to
// n of ids, at most capacity - 1 of them; returns the number of children
// (which may exceed what was stored); -100 no connection.
[[nodiscard]] int scanChildNodeTree(int64_t parent_id, const char* path, int64_t* ids, int capacity);
// The children that scanChildNodeTree lists (at most max, in the same
// order), each loaded as getChildNodeTree loads it and handed to take with
// the number of its own children as CountChildNodeTree counts them (1 when
// that count cannot run): two statements for the whole list, kept on the
// shared connection and run in one read transaction (DbReadScope).
// The children taken; -100 no connection.
[[nodiscard]] int getChildNodesOfNode(int64_t parent_id, int max, const char* path,
                                      const std::function<void(const NodeRecord& child, int children)>& take);
// Number of children (node_key not 0); 1 when the count cannot run; -100.
[[nodiscard]] int CountChildNodeTree(int64_t parent_id, const char* path);
// Number of children with node_key 1, 5 or 6; -100 no connection.
[[nodiscard]] int scanForChildTreeNodes(int64_t parent_id, const char* path);
// 1 the child was loaded; 0 no such child; -100 no connection.
[[nodiscard]] int getChildNodeTree(int64_t parent_id, int64_t child_id, const char* path, NodeRecord* node);
// 0 exactly one root (the last root found stays in node); -1 otherwise.
// in_main_table, when given, tells whether the rows were read from the
// main schema's own table named exactly "tbl_mast_nodes" (so that the
// schema look-up check_if_table_exists finds it).
[[nodiscard]] int getRootNodes(NodeRecord* node, const char* path, bool* in_main_table = nullptr);
// End points (node_key 2) in node_order: at most max ids stored from
// position 0, the total found in *total; returns the number stored.
[[nodiscard]] int getAllEPNodes(int* total, int max, int64_t* ids, const char* path);
// As getAllEPNodes for the tree nodes (node_key 1); -1 statement not prepared.
[[nodiscard]] int getAllNodes(int* total, int max, int64_t* ids, const char* path);
// The highest node id; 0 for an empty table; -1 not prepared; -100.
[[nodiscard]] int64_t getLatestNodeId(const char* path);
// The measurement point of a sensor under a parent: the number of matching
// children (the first one's id in *node_id); -1 none; -100 no connection.
[[nodiscard]] int getMeasurementNodeIdForNode(int64_t* node_id, int64_t parent_id, uint32_t softid, int node_key,
                                              const char* path);
// As above, also requiring the parent's node_key when parent_key is not 0.
[[nodiscard]] int getMeasurementNodeIdForNodeByKey(int64_t* node_id, int64_t parent_id, uint32_t softid, int node_key,
                                                   int parent_key, const char* path);
// 0 exactly one child of that key (its id in *son_id); -1 otherwise.
[[nodiscard]] int getSonId(int64_t parent_id, int node_key, const char* path, int64_t* son_id);

// ---- Writes ---------------------------------------------------------------------------
// The database assigns the id; the name is bound.  Results of
// run_bound_query_database (0 done); *new_id receives the id the row got.
[[nodiscard]] int insertNode(int64_t parent_id, const char* name, uint8_t node_key, uint8_t node_order,
                             const char* path, int64_t* new_id = nullptr);
[[nodiscard]] int insertNodeWithId(int64_t node_id, int64_t parent_id, const char* name, uint8_t node_key,
                                   uint8_t node_order, const char* path);
// The same inside a running session (node_id < 0: the database assigns it).
[[nodiscard]] int insertNodeInSession(DbSession* s, int64_t node_id, int64_t parent_id, const char* name,
                                      uint8_t node_key, uint8_t node_order, int64_t* new_id);
// Tree node (key 1) and root (key 0) with node_order 0: 0 or -1.
[[nodiscard]] int insertTreeNode(int64_t parent_id, const char* name, const char* path);
[[nodiscard]] int insertRootNode(int64_t parent_id, const char* name, const char* path);
// Writes the record's node_key (as a number) for its node_id: 0 or -1.
[[nodiscard]] int updateNodeKey(NodeRecord node, const char* path);
// The instrument's own definition of the table: 0 or -1.
[[nodiscard]] int createNodeTable(const char* path);
// Marks every leaf below parent_id as an end point; -1 the table is missing.
[[nodiscard]] int UpdateAllEPLevelsOnTree(int64_t parent_id, const char* path);

// ---- Prints ------------------------------------------------------------------------------
[[nodiscard]] int printNode(NodeRecord node);
[[nodiscard]] int PrintNodeTree(int64_t parent_id, const char* path);
// Indentation depth of the tree prints (shared with the measurement tree print).
extern int node_print_depth;
// The walk of the tree prints: -1 after "table did not exist." when the
// node table is missing.  Otherwise count sees the number of children of
// parent_id (scanChildNodeTree) and may end the walk there (false); then
// each child read back with getChildNodeTree (at most 99, in the scan's
// order) goes to visit after one tab per depth step, one step deeper
// than parent_id.  0.
[[nodiscard]] int node_walk_children(int64_t parent_id, const char* path, const std::function<bool(int)>& count,
                                     const std::function<void(const NodeRecord&)>& visit);
