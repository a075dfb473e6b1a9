// node.cpp: the route tree table.
#include "db/node.h"

#include "core/checkedcast.h"
#include "core/softid.h"
#include "db/db_seam.h"
#include "db/table_rows.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

// Reads, writes and prints a tree of nodes held in one SQLite table, where a row names its parent
// by id. A query opens a DbConnection on the given path, runs its SQL through each_row,
// each_bound_row or a kept statement, and hands rows that it wants whole to loadNodeFromRow. The
// recursive operations, PrintNodeTree and UpdateAllEPLevelsOnTree, share node_walk_children, which
// lists the children of one node and calls back for each. They share the depth below, which the
// walk raises before it visits children and lowers afterwards, so it must be balanced on every way
// out. The verdict in count_plan outlives single calls and is dropped by node_reset.
int node_print_depth = 0;

namespace {

int node_verbose = 0;  // queries and the loader
int node_write_verbose = 0;  // inserts and prints

constexpr int NODE_NAME_CUT = 29;  // bytes of UTF-8 taken from the row

// UTF-8 to Windows-1252: the first 29 bytes, up to the first character
// that Windows-1252 lacks or that the byte limit cuts.
void convert_name(const char* utf8, char* out) { db_utf8_to_cp1252(utf8, NODE_NAME_CUT, out, NODE_NAME_SIZE); }

// The reader skeleton of table_rows.h at this module's verbosity: every
// row of sql to on_row (which returns false to stop); false when the
// statement could not be prepared (after the prepare line).
template <typename F>
bool each_row(sqlite3* db, const char* who, const char* sql, F on_row)
{
    return db_each_row(db, who, sql, node_verbose, on_row);
}

// The same with values bound to ?1, ?2, ... on a kept statement.
template <typename F>
bool each_bound_row(sqlite3* db, const char* who, const char* sql, std::span<const DbValue> values, F on_row)
{
    return db_each_bound_row(db, who, sql, values, node_verbose, on_row);
}

// Takes the first column of the first row and stops. The value in initial comes back when the
// statement cannot be prepared or gives no row, so the caller chooses what a failed count looks
// like: CountChildNodeTree passes 1, scanForChildTreeNodes 0.
int count_query(const char* path, const char* who, const char* sql, int initial)
{
    DbConnection c(path);
    if (!c.db)
        return -100;
    int result = initial;
    each_row(c.db, who, sql, [&](sqlite3_stmt* s) {
        result = sqlite3_column_int(s, 0);
        return false;
    });
    return result;
}

// Goes through all rows even when ids is full, so that *total is the true number: with max 10 and
// 25 matching rows, *total becomes 25 and 10 is returned. When the statement cannot be prepared,
// initial is returned and *total stays as it was.
int collect_by_key(int* total, int max, int64_t* ids, const char* path, const char* who, int key, int initial)
{
    DbConnection c(path);
    if (!c.db)
        return -100;
    char sql[200];
    snprintf(sql, sizeof sql, "select * from tbl_mast_nodes where node_key=%d order by node_order;", key);
    int found = 0, stored = 0;
    NodeRecord node{};
    bool ran = each_row(c.db, who, sql, [&](sqlite3_stmt* s) {
        (void)loadNodeFromRow(s, &node);
        ++found;
        if (stored < max)
            ids[stored++] = node.node_id;
        return true;
    });
    if (!ran)
        return initial;
    if (total)
        *total = found;
    return stored;
}

// Of the rows sql gives with values bound (kept compiled), the one of the
// lowest settings rowid, its last column.
int measurement_point_query(int64_t* node_id, const char* sql, std::span<const DbValue> values, const char* path,
                            const char* who)
{
    DbConnection c(path);
    if (!c.db)
        return -100;
    int rows = 0;
    int64_t first_setting = 0;
    each_bound_row(c.db, who, sql, values, [&](sqlite3_stmt* s) {
        // The point queries select five node columns and then the settings rowid, so this is
        // column 5 of 6. The loader accepts up to 7 columns and ignores the extra one.
        const int64_t setting = sqlite3_column_int64(s, sqlite3_column_count(s) - 1);
        // The test on rows lets the first row in whatever its rowid, as the starting 0 of
        // first_setting is no real candidate. Rowids 8, 3, 5 take 8, then 3, and keep 3; the
        // result is 3 rows.
        if (rows == 0 || setting < first_setting) {
            NodeRecord node{};
            (void)loadNodeFromRow(s, &node);
            *node_id = node.node_id;
            first_setting = setting;
        }
        ++rows;
        return true;
    });
    // Without a match *node_id is not written and keeps the caller's value.
    return rows > 0 ? rows : -1;
}

// Whether the children's counts are searched in the parent column's index
// (every loop of the searched form's plan a search), kept while the shared
// connection and its schema stay the same (a plan is made anew only when
// the schema changes).
DbPlanVerdict count_plan;

// Runs the EXPLAIN QUERY PLAN form of the statement and reads its lines. One full scan is enough
// to refuse the searched form, and so is a failed prepare, which leaves getChildNodesOfNode with
// the grouped count.
bool plan_only_searches(sqlite3* db)
{
    DbKeptStatement st;
    if (st.prepare(db, NODE_SQL_CHILD_COUNTS_SEARCHED_PLAN) != SQLITE_OK)
        return false;
    // Stays false until a search is seen, so a plan without any table loop is not taken as
    // searched.
    bool loops = false;
    while (sqlite3_step(st.stmt) == SQLITE_ROW) {
        // Column 3 of a plan row is the readable detail text. Lines that begin with neither SCAN
        // nor SEARCH, such as those that announce a subquery, do not affect the verdict.
        const char* detail = reinterpret_cast<const char*>(sqlite3_column_text(st.stmt, 3));
        if (detail == nullptr || strncmp(detail, "SCAN ", 5) == 0)
            return false;
        loops = loops || strncmp(detail, "SEARCH ", 7) == 0;
    }
    return loops;
}

bool counts_searched(sqlite3* db) { return db_plan_verdict(db, &count_plan, plan_only_searches); }

// A level's node and the number of its own children.
struct ChildCount {
    int64_t id;
    int children;
};
// Room taken at once for a level's rows: the common levels fit it.
constexpr int LEVEL_ROWS_RESERVED = 64;

// Each text ends in a space because NODE_LINE_FORMAT puts "name" directly after it. Keys 5 and 6
// have no text of their own and print as "Unknown type ".
const char* key_text(uint8_t key)
{
    switch (key) {
    case RootNode: return "RootNode ";
    case TreeNode: return "TreeNode ";
    case EndPointNode: return "EndPointNode ";
    default: return "Unknown type ";
    }
}

// printNode's line (its id, parent id, key text and name).
#define NODE_LINE_FORMAT "treenode ID %" PRId64 ", parentID %" PRId64 ", type %sname %s"

// "getRootNodes: found root node N ID: " and the printNode line of the
// root, in one print.
void print_root_line(int index, const NodeRecord& node)
{
    printf("getRootNodes: found root node %d ID: " NODE_LINE_FORMAT "\n", index, node.node_id, node.node_parentid,
           key_text(node.node_key), node.node_name);
}

void print_tabs()
{
    for (int i = 0; i < node_print_depth; ++i)
        printf("\t");
}

}  // namespace

// The next call of getChildNodesOfNode has to look at the plan again. The print depth and the
// verbosity levels are not touched.
void node_reset() { count_plan = DbPlanVerdict{}; }

// ---- Loader ----------------------------------------------------------------------------

int loadNodeFromRow(sqlite3_stmt* stmt, NodeRecord* node)
{
    // Columns are read by position, not by name. That is why "select *" works only while the table
    // keeps this column order, and why a query with a join must list the node columns first and in
    // the same order.
    int cols = sqlite3_column_count(stmt);
    // Four columns is a table without node_order; the point queries arrive here with six.
    if (cols < 4 || cols > 7) {
        printf("%s: Number of columns in node record should be 4 to 7 and not %d! Cannot parse correctly.\n", __func__,
               cols);
        return -1;
    }
    // A refusal up to this point leaves the record untouched; later ones leave the fields already
    // read in it.
    if (sqlite3_column_type(stmt, 0) != SQLITE_INTEGER) {
        printf("First column type isn't INTEGER! Cannot parse correctly.\n");
        return -1;
    }
    node->node_id = sqlite3_column_int64(stmt, 0);

    // The key is read before the parent because the parent check below depends on it: a NULL
    // parent is accepted for a root alone.
    switch (sqlite3_column_type(stmt, 3)) {
    // The cast keeps the low 8 bits, so a stored 258 would load as 2, an end point.
    case SQLITE_INTEGER: node->node_key = static_cast<uint8_t>(sqlite3_column_int(stmt, 3)); break;
    // A NULL key is reported but does not refuse the row. node_key keeps what the record held
    // before, which is 0 (RootNode) in a zeroed record, and a NULL parent is then accepted too.
    case SQLITE_NULL: printf("Fourth column type is NULL! Cannot parse correctly.\n"); break;
    default: printf("Fourth column type isn't INTEGER/NULL! Cannot parse correctly.\n"); return -1;
    }

    if (sqlite3_column_type(stmt, 1) != SQLITE_TEXT) {
        printf("Second column type isn't TEXT! Cannot parse correctly.\n");
        return -1;
    }
    // The text pointer belongs to SQLite and is valid only until the statement moves on, so the
    // name is converted into the record at once.
    convert_name(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)), node->node_name);

    switch (sqlite3_column_type(stmt, 2)) {
    case SQLITE_INTEGER: node->node_parentid = sqlite3_column_int64(stmt, 2); break;
    case SQLITE_NULL:
        if (node->node_key != RootNode) {
            printf("Third column type is NULL! Not allowed for non root node!\n");
            return -2;
        }
        // A root row with id 1 and a NULL parent loads with node_parentid 10000.
        // GetParentIDFromNodeID does not go through this loader and gives 0 for the same row.
        node->node_parentid = ROOT_PARENT_ID;
        break;
    default: printf("Third column type isn't INTEGER/NULL! Cannot parse correctly.\n"); return -1;
    }

    // Only the type of node_order is checked. Its value is not kept in the record, as the sorting
    // is done in the SQL.
    if (cols >= 5) {
        int type = sqlite3_column_type(stmt, 4);
        if (type != SQLITE_INTEGER && type != SQLITE_NULL) {
            printf("%s: Fifth column (node_order) type isn't INTEGER/NULL but type %d! Cannot parse correctly.\n",
                   __func__, type);
            return -1;
        }
    }
    if (node_verbose >= 1) {
        printf("%s: loaded id %" PRId64 " parent %" PRId64 " type %c name %s\n", __func__, node->node_id,
               node->node_parentid, node->node_key, node->node_name);
        printf("%s: exiting.\n", __func__);
    }
    return 0;
}

// ---- Queries ------------------------------------------------------------------------------

int getNode(int64_t node_id, const char* path, NodeRecord* node)
{
    DbConnection c(path);
    if (!c.db)
        return -100;
    const DbValue values[] = {db_int(node_id)};
    // Taken here because __func__ inside the lambda would name the lambda's own call operator.
    const char* who = __func__;
    int rows = 0;
    each_bound_row(c.db, who, NODE_SQL_BY_ID, values, [&](sqlite3_stmt* s) {
        // The second row ends the reading before it is loaded, so node keeps the first row while
        // rows is 2 and the result is -1.
        if (++rows > 1) {
            printf("%s: ERROR more then one row found with ID %" PRId64 ", not unique!\n.", who, node_id);
            return false;
        }
        (void)loadNodeFromRow(s, node);
        return true;
    });
    // Counts matching rows only: a single row that the loader refused still gives 0, with the
    // record partly filled.
    return rows == 1 ? 0 : -1;
}

int64_t GetParentIDFromNodeID(int64_t node_id, const char* path)
{
    DbConnection c(path);
    if (!c.db)
        return -100;
    char sql[150];
    snprintf(sql, sizeof sql, "select node_parentid from tbl_mast_nodes tbl_mast_nodes where node_id='%" PRId64 "';",
             node_id);
    int64_t parent = 0;
    each_row(c.db, __func__, sql, [&](sqlite3_stmt* s) {
        parent = sqlite3_column_int64(s, 0);
        return true;
    });
    return parent;
}

// 0 is a real key (a root), so a failure needs a negative value. The query helper delivers a
// double, which clip_int turns back into an integer.
int getNodeKey(int64_t node_id, const char* path)
{
    char sql[200];
    snprintf(sql, sizeof sql, "select node_key from tbl_mast_nodes where node_id='%" PRId64 "';", node_id);
    double key = 0;
    if (run_scalar_query_database_double(path, sql, &key) != 0) {
        printf("select query failed.\n");
        db_log_error(sql);
        return -2;
    }
    return clip_int<int>(key);
}

// Slot 0 of ids is never written. With capacity 4 and five children, ids[1] to ids[3] are filled
// and 5 is returned, so a caller must bound its loop by both the result and its capacity.
int scanChildNodeTree(int64_t parent_id, const char* path, int64_t* ids, int capacity)
{
    DbConnection c(path);
    if (!c.db)
        return -100;
    char sql[200];
    snprintf(sql, sizeof sql,
             "select node_id from tbl_mast_nodes where node_parentid='%" PRId64
             "' and node_key!=0 order by node_order;",
             parent_id);
    int n = 0;
    each_row(c.db, __func__, sql, [&](sqlite3_stmt* s) {
        ++n;
        if (n < capacity)
            ids[n] = sqlite3_column_int64(s, 0);
        return true;
    });
    return n;
}

// Works in three steps: read the children, count their own children, then call take. As take runs
// after both statements have been gone through, it sees complete data. A child that itself has no
// children gets 0.
int getChildNodesOfNode(int64_t parent_id, int max, const char* path,
                        const std::function<void(const NodeRecord& child, int children)>& take)
{
    // A negative max would become a huge number in the size_t casts below.
    if (max < 0)
        max = 0;
    // Both reads see the same state of the file.
    const DbReadScope reads;
    DbConnection c(path);
    if (!c.db)
        return -100;
    const DbValue values[] = {db_int(parent_id)};
    const char* who = __func__;
    // The children as scanChildNodeTree lists them (its filter and order),
    // read whole in the same pass.
    std::vector<NodeRecord> rows;
    // Reserves for at most 64 rows, so a caller may pass a very large max without that much memory
    // being taken up front.
    rows.reserve(static_cast<size_t>(std::min(max, LEVEL_ROWS_RESERVED)));
    each_bound_row(c.db, who, NODE_SQL_CHILDREN, values, [&](sqlite3_stmt* s) {
        // Tested before the row is loaded, so a max of 0 takes nothing.
        if (rows.size() >= static_cast<size_t>(max))
            return false;
        NodeRecord node{};
        (void)loadNodeFromRow(s, &node);
        rows.push_back(node);
        return true;
    });
    // Their own children, counted from the index on the parent column
    // that the instrument adds to the route database, a search for each
    // (without it, in one pass over the table).  The level's ids, sorted
    // and each once, with the count of each.
    std::vector<ChildCount> counts;
    counts.reserve(rows.size());
    for (const NodeRecord& row : rows)
        counts.push_back({row.node_id, 0});
    std::sort(counts.begin(), counts.end(), [](const ChildCount& a, const ChildCount& b) { return a.id < b.id; });
    // std::unique removes only neighbours that are equal, so it relies on the sort just before it.
    // Rows that share an id then share one count.
    counts.erase(std::unique(counts.begin(), counts.end(),
                             [](const ChildCount& a, const ChildCount& b) { return a.id == b.id; }),
                 counts.end());
    // Binary search, valid because counts is sorted by id and no longer changes in size. The null
    // result is needed: the count statement covers all children of the parent, also those left out
    // by max.
    auto count_of = [&](int64_t id) -> ChildCount* {
        auto n =
            std::lower_bound(counts.begin(), counts.end(), id, [](const ChildCount& a, int64_t v) { return a.id < v; });
        return n != counts.end() && n->id == id ? &*n : nullptr;
    };
    // Both forms give the child's id in column 0 and its count in column 1, so the code below need
    // not know which one ran.
    const char* counts_sql = counts_searched(c.db) ? NODE_SQL_CHILD_COUNTS_SEARCHED : NODE_SQL_CHILD_COUNTS;
    bool counted = each_bound_row(c.db, who, counts_sql, values, [&](sqlite3_stmt* s) {
        if (ChildCount* n = count_of(sqlite3_column_int64(s, 0)))
            n->children = sqlite3_column_int(s, 1);
        return true;
    });
    for (const NodeRecord& row : rows) {
        const ChildCount* n = count_of(row.node_id);
        // For children 7, 9 and 12 where only 9 has children, three of them, the grouped form
        // gives the single row (9, 3), and take receives 0, 3 and 0. If the count statement cannot
        // be prepared, each child is reported with 1, the same fallback as in CountChildNodeTree.
        take(row, !counted ? 1 : n == nullptr ? 0 : n->children);
    }
    return static_cast<int>(rows.size());
}

// Uses the filter of scanChildNodeTree, so the two agree on what a child is. count(*) gives a row
// even for a leaf, which therefore yields 0 and not the fallback.
int CountChildNodeTree(int64_t parent_id, const char* path)
{
    char sql[200];
    snprintf(sql, sizeof sql,
             "select count(*) from tbl_mast_nodes where node_parentid='%" PRId64
             "' and node_key!=0 order by node_order;",
             parent_id);
    return count_query(path, __func__, sql, 1);
}

// End points are left out: a parent with two children of key 1, three of key 2 and one of key 5
// gives 3.
int scanForChildTreeNodes(int64_t parent_id, const char* path)
{
    char sql[200];
    snprintf(sql, sizeof sql,
             "select count(*) from tbl_mast_nodes where node_parentid='%" PRId64
             "' and node_key in(1,5,6) order by node_order;",
             parent_id);
    return count_query(path, __func__, sql, 0);
}

// Parent and id must both match, so an existing node that hangs under another parent gives 0, and
// so does a root.
int getChildNodeTree(int64_t parent_id, int64_t child_id, const char* path, NodeRecord* node)
{
    DbConnection c(path);
    if (!c.db)
        return -100;
    char sql[200];
    snprintf(sql, sizeof sql,
             "select * from tbl_mast_nodes where node_parentid='%" PRId64 "' and node_key!=0 and node_id='%" PRId64
             "' LIMIT 1;",
             parent_id, child_id);
    int found = 0;
    each_row(c.db, __func__, sql, [&](sqlite3_stmt* s) {
        (void)loadNodeFromRow(s, node);
        found = 1;
        return false;
    });
    return found;
}

int getRootNodes(NodeRecord* node, const char* path, bool* in_main_table)
{
    // Cleared first, so that each early return below leaves it false.
    if (in_main_table)
        *in_main_table = false;
    DbConnection c(path);
    if (!c.db)
        return -100;
    // Read on every open of the tree: kept, compiled once.
    DbKeptStatement st;
    int rc = st.prepare(c.db, NODE_SQL_ROOTS);
    if (rc != SQLITE_OK) {
        db_print_prepare_failure(__func__, c.db, rc);
        return -1;
    }
    int roots = 0;
    for (;;) {
        // Each root overwrites the one before in node. All are read and printed, with indexes from
        // 0, before several roots are answered with -1.
        rc = sqlite3_step(st.stmt);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            return -1;
        (void)loadNodeFromRow(st.stmt, node);
        print_root_line(roots, *node);
        ++roots;
    }
    if (in_main_table) {
        // Asked once the statement has run: a statement kept from before a
        // change of the schema is compiled again by its first step.
        const char* schema = sqlite3_column_database_name(st.stmt, 0);
        // strcmp distinguishes upper and lower case while SQL table names do not, so the query may
        // well read a table whose name differs in case and this still reports false.
        const char* table = sqlite3_column_table_name(st.stmt, 0);
        *in_main_table = schema && table && strcmp(schema, "main") == 0 && strcmp(table, "tbl_mast_nodes") == 0;
    }
    return roots == 1 ? 0 : -1;
}

int getAllEPNodes(int* total, int max, int64_t* ids, const char* path)
{
    // With 0 as the fallback, a statement that cannot be prepared gives the same result as a table
    // without end points; getAllNodes tells the two apart with -1.
    return collect_by_key(total, max, ids, path, __func__, EndPointNode, 0);
}

int getAllNodes(int* total, int max, int64_t* ids, const char* path)
{
    return collect_by_key(total, max, ids, path, __func__, TreeNode, -1);
}

int64_t getLatestNodeId(const char* path)
{
    DbConnection c(path);
    if (!c.db)
        return -100;
    int64_t result = 0;
    NodeRecord node{};
    // The descending order puts the highest id in the first row, and the callback stops there.
    // Without a row, result stays 0.
    bool ran = each_row(c.db, __func__, "select * from tbl_mast_nodes order by node_id desc;", [&](sqlite3_stmt* s) {
        (void)loadNodeFromRow(s, &node);
        result = node.node_id;
        return false;
    });
    return ran ? result : -1;
}

int getMeasurementNodeIdForNode(int64_t* node_id, int64_t parent_id, uint32_t softid, int node_key, const char* path)
{
    char text[8];
    // At most 6 characters and the terminator, which fits the 8 bytes. The query compares this
    // text with soft_id, not the number.
    snprintf(text, sizeof text, "%.6s", convertSoftIdToString(softid));
    // The order follows ?1, ?2 and ?3 of the SQL (key, parent, sensor text), not that of the
    // parameters.
    const DbValue values[] = {db_int(node_key), db_int(parent_id), db_text(text)};
    int rows = measurement_point_query(node_id, NODE_SQL_POINT_OF_PARENT, values, path, __func__);
    if (node_verbose >= 1)
        printf(" nodeid %" PRId64 " , softid \"%s\" \n \r", *node_id, text);
    return rows;
}

int getMeasurementNodeIdForNodeByKey(int64_t* node_id, int64_t parent_id, uint32_t softid, int node_key, int parent_key,
                                     const char* path)
{
    // 0 means that the parent's kind does not matter, so this function cannot be used to demand a
    // parent that is a root.
    if (parent_key == 0)
        return getMeasurementNodeIdForNode(node_id, parent_id, softid, node_key, path);
    char text[8];
    snprintf(text, sizeof text, "%.6s", convertSoftIdToString(softid));
    const DbValue values[] = {db_int(node_key), db_int(parent_id), db_text(text), db_int(parent_key)};
    int rows = measurement_point_query(node_id, NODE_SQL_POINT_OF_PARENT_BY_KEY, values, path, __func__);
    if (node_verbose >= 1)
        printf("%s:  nodeid %" PRId64 " , softid \"%s\" \n \r", __func__, *node_id, text);
    return rows;
}

// Unlike most queries here, a failed connection gives -1 and not -100, so it looks the same as no
// child or several.
int getSonId(int64_t parent_id, int node_key, const char* path, int64_t* son_id)
{
    DbConnection c(path);
    if (!c.db)
        return -1;
    char sql[500];
    snprintf(sql, sizeof sql, "select node_id from tbl_mast_nodes where node_parentid = %" PRId64 " and node_key = %d",
             parent_id, node_key);
    const char* who = __func__;
    // All rows are read, so with several matches *son_id ends up with the last one even though the
    // result is -1.
    int rows = 0;
    bool ran = each_row(c.db, who, sql, [&](sqlite3_stmt* s) {
        printf("%s: oki %d", who, rows);
        *son_id = sqlite3_column_int64(s, 0);
        printf("sonNode_id= %" PRId64 "\n", *son_id);
        ++rows;
        return true;
    });
    if (!ran)
        return -1;
    printf("row_cmt %d", rows);
    int result = rows == 1 ? 0 : -1;
    if (result != 0)
        printf("%s: err\n", __func__);
    printf("OUT: return %d %s[sonNode_id: %" PRId64 "]\n", result, __func__, *son_id);
    return result;
}

// ---- Writes --------------------------------------------------------------------------------

int insertNode(int64_t parent_id, const char* name, uint8_t node_key, uint8_t node_order, const char* path,
               int64_t* new_id)
{
    // The name is bound as a value, so quotes in it need no escaping. The order must match the
    // column list of the statement, in which the key comes before the name.
    const DbValue values[] = {db_int(parent_id), db_int(node_key), db_text(name), db_int(node_order)};
    return run_bound_query_database(
        path, "insert into tbl_mast_nodes (node_parentid, node_key, node_name, node_order) values (?1, ?2, ?3, ?4);",
        values, new_id);
}

// For a row whose id is already decided. The id is the table's primary key in createNodeTable, so
// one that is in use makes the insert fail.
int insertNodeWithId(int64_t node_id, int64_t parent_id, const char* name, uint8_t node_key, uint8_t node_order,
                     const char* path)
{
    const DbValue values[] = {db_int(node_id), db_int(parent_id), db_int(node_key), db_text(name), db_int(node_order)};
    return run_bound_query_database(path,
                                    "insert into tbl_mast_nodes (node_id, node_parentid, node_key, node_name, "
                                    "node_order) values (?1, ?2, ?3, ?4, ?5);",
                                    values);
}

int insertNodeInSession(DbSession* s, int64_t node_id, int64_t parent_id, const char* name, uint8_t node_key,
                        uint8_t node_order, int64_t* new_id)
{
    // SQLite assigns an id itself when NULL is given for an INTEGER PRIMARY KEY, so one statement
    // serves both cases: -1 gets a new id, 10000 is stored as 10000.
    const DbValue values[] = {node_id < 0 ? db_null() : db_int(node_id), db_int(parent_id), db_int(node_key),
                              db_text(name), db_int(node_order)};
    return db_session_run(s,
                          "insert into tbl_mast_nodes (node_id, node_parentid, node_key, node_name, node_order) "
                          "values (?1, ?2, ?3, ?4, ?5);",
                          values, new_id);
}

namespace {
// Turns any failure of insertNode into -1. The new row's id is not passed on.
int insert_simple(int64_t parent_id, const char* name, uint8_t key, const char* path)
{
    if (insertNode(parent_id, name, key, 0, path) != 0) {
        printf("insert query failed.\n");
        return -1;
    }
    if (node_write_verbose >= 1)
        printf("insert ok.\n");
    return 0;
}
}  // namespace

int insertTreeNode(int64_t parent_id, const char* name, const char* path)
{
    return insert_simple(parent_id, name, TreeNode, path);
}

// The parent id is stored as given, not as NULL, so the loader returns that number for this root
// and not ROOT_PARENT_ID.
int insertRootNode(int64_t parent_id, const char* name, const char* path)
{
    return insert_simple(parent_id, name, RootNode, path);
}

int updateNodeKey(NodeRecord node, const char* path)
{
    char sql[100];
    // Only the id and the key of the record are used. The text is at most 76 characters, with a
    // three-digit key and a 20-character id, and so fits the buffer.
    snprintf(sql, sizeof sql, "update tbl_mast_nodes set node_key=%d WHERE node_id='%" PRId64 "';", node.node_key,
             node.node_id);
    if (run_query_database(path, sql) != 0) {
        printf("update query failed.\n");
        return -1;
    }
    if (node_write_verbose >= 1)
        printf("update ok.\n");
    return 0;
}

// There is no "if not exists", so calling this on a database that already has the table gives -1.
// The columns stand in the order that loadNodeFromRow reads. AUTOINCREMENT keeps the ids of
// deleted rows from being given out again.
int createNodeTable(const char* path)
{
    // node_order is part of the table: the lists of children are sorted by it.
    if (run_query_database(path,
                           "CREATE TABLE tbl_mast_nodes (node_id INTEGER PRIMARY KEY AUTOINCREMENT, node_name "
                           "varchar(50), node_parentid int, node_key int, node_order int)") != 0) {
        printf("table nodes not created.\n");
        return -1;
    }
    if (node_write_verbose >= 1)
        printf("table nodes created.\n");
    return 0;
}

// Descends through the children and marks a node when it has none. With node 1 over 2 and 3, and 3
// over 4, a call for 1 marks 2 and 4. A start node without children is marked itself. Results of
// the deeper calls are dropped, so the return value speaks for the first level alone.
int UpdateAllEPLevelsOnTree(int64_t parent_id, const char* path)
{
    const char* who = __func__;
    return node_walk_children(
        parent_id, path,
        [&](int n) {
            printf("%s: nr_nodes : %d \n", who, n);
            // True lets the walk go on to the children; a leaf is handled right here and ends its
            // walk with false.
            if (n > 0)
                return true;
            NodeRecord node{};
            if (getNode(parent_id, path, &node) == 0) {
                // Replaces whatever key the leaf had, 5 and 6 included.
                node.node_key = EndPointNode;
                if (node_write_verbose >= 1) {
                    printf("marking as endpoint: ");
                    (void)printNode(node);
                }
                (void)updateNodeKey(node, path);
            }
            return false;
        },
        [&](const NodeRecord& child) {
            if (node_write_verbose >= 1) {
                printf("%s: found in parent %" PRId64 ": ", who, parent_id);
                (void)printNode(child);
            }
            (void)UpdateAllEPLevelsOnTree(child.node_id, path);
        });
}

// ---- Prints ----------------------------------------------------------------------------------

int printNode(NodeRecord node)
{
    // Prints no newline, so the caller decides how the line ends.
    printf(NODE_LINE_FORMAT, node.node_id, node.node_parentid, key_text(node.node_key), node.node_name);
    return 0;
}

// Prints depth first: a child's line is followed by its whole subtree before the next sibling. The
// recursion ends because each branch reaches a node without children, so the parent links must not
// form a loop.
int PrintNodeTree(int64_t parent_id, const char* path)
{
    const char* who = __func__;
    return node_walk_children(
        parent_id, path,
        [&](int n) {
            printf("%s: nr_nodes : %d \n", who, n);
            return true;
        },
        [&](const NodeRecord& child) {
            printf("%s: found in parent %" PRId64 ": ", who, parent_id);
            (void)printNode(child);
            printf("\n");
            (void)PrintNodeTree(child.node_id, path);
        });
}

int node_walk_children(int64_t parent_id, const char* path, const std::function<bool(int)>& count,
                       const std::function<void(const NodeRecord&)>& visit)
{
    if (check_if_table_exists(path, "tbl_mast_nodes") != 0) {
        printf("table did not exist.\n");
        return -1;
    }
    // Slot 0 stays unused, which leaves room for 99 children. The array takes 800 bytes of stack
    // for each level of the tree while the recursion is running.
    constexpr int ROOM = 100;
    int64_t ids[ROOM];
    int n = scanChildNodeTree(parent_id, path, ids, ROOM);
    // Comes before the depth is raised, so ending the walk here leaves the indentation as it was.
    if (!count(n))
        return 0;
    if (n > 0)
        ++node_print_depth;
    // Both limits are needed: with 150 children n is 150 but only ids[1] to ids[99] are filled. A
    // negative n from a failed connection skips the loop.
    for (int i = 1; i <= n && i < ROOM; ++i) {
        NodeRecord child{};
        // The scan has finished by now and each child is read afresh, so visit may change rows of
        // the table. A child that can no longer be found under this parent is passed over.
        if (getChildNodeTree(parent_id, ids[i], path, &child) != 1)
            continue;
        print_tabs();
        visit(child);
    }
    // Must use the same condition as the increment above, or the indentation would drift for later
    // prints, including those of the measurement tree.
    if (n > 0)
        --node_print_depth;
    return 0;
}
