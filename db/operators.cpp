// operators.cpp: operators, logbook and the table check.
#include "db/operators.h"

#include "db/measnode.h"
#include "db/node.h"
#include "db/table_rows.h"
#include "db/timestamp.h"
#include "db/ultrabasic.h"
#include "db/ultraextended.h"
#include "db/wavefile.h"

#include <cstdio>

namespace {

// Reads and writes the operator list and the logon logbook, and creates route tables that are
// absent. The reads open a DbConnection for the call and hand db_each_row or db_each_bound_row a
// callback, which returns true to go on to the next row and false to stop. Callbacks that fill a
// record pass the row to a UserList_Load function, which checks the column count and classes
// first. The logbook insert and the CREATE statements take the path instead and go through the
// query runners.
int operators_verbose = 0;

// who is the public caller's name, passed in because __func__ here would name dump in the printed
// lines. Rows are numbered from 0, and an empty table gives 0, distinct from the -1 of a failed
// connection.
int dump(const char* path, const char* who, const char* sql)
{
    DbConnection c(path);
    if (!c.db)
        return -1;
    int n = 0;
    db_each_row(c.db, who, sql, operators_verbose, [&](sqlite3_stmt* s) {
        printf("%s: found list %d: ", who, n++);
        print_row_columns(s);
        printf("\n");
        return true;
    });
    return n;
}

}  // namespace

int UserList_GetCount(const char* path)
{
    DbConnection c(path);
    return db_count_value(c.db, __func__, "select COUNT(*) from tbl_mast_operators;", operators_verbose);
}

int UserList_LoadOperatorFromRow(sqlite3_stmt* s, OperatorRecord* op)
{
    const char* who = __func__;
    if (!db_col_count(s, who, 2))
        return -1;
    // The checks run left to right and stop at the first refusal, so a row refused for its name
    // can already have changed op->op_id.
    if (!db_col_int(s, 0, &op->op_id, who, "1st") ||
        !db_col_text(s, 1, op->op_name, sizeof op->op_name, who,
                     "%s: 2nd column type isn't SQLITE_TEXT! Cannot parse correctly.\n"))
        return -1;
    return 0;
}

int UserList_getItem(int n, const char* path, OperatorRecord* op)
{
    DbConnection c(path);
    if (!c.db)
        return -100;
    int count = 0, result = -1;
    db_each_row(c.db, __func__, "select * from tbl_mast_operators;", operators_verbose, [&](sqlite3_stmt* s) {
        // Rows are counted from 1, so an n of 0 or below, or past the last row, matches none and
        // result stays -1.
        if (++count != n)
            return true;
        result = UserList_LoadOperatorFromRow(s, op) == 0 ? 0 : -1;
        return false;
    });
    return result;
}

int UserList_LoadLogBookItemFromRow(sqlite3_stmt* s, LogBookItem* item)
{
    const char* who = __func__;
    if (!db_col_count(s, who, 2))
        return -1;
    // The session text itself is not parsed here; its class alone is checked, so a NULL session is
    // refused.
    if (sqlite3_column_type(s, 0) != SQLITE_TEXT) {
        printf("%s: 1st column type isn't SQLITE_TEXT! Cannot parse correctly.\n", who);
        return -1;
    }
    return db_col_int(s, 1, &item->op_id, who, "2nd") ? 0 : -1;
}

int UserList_getLatestLogBookOperatorID(int32_t* op_id, const char* path)
{
    DbConnection c(path);
    if (!c.db)
        return -100;
    int result = -1;
    // The texts sort in time order; NULL sessions come last, so one is
    // loaded (and refused) only when no row has a time.
    db_each_bound_row(c.db, __func__, OPERATORS_SQL_LATEST_SESSION, {}, operators_verbose, [&](sqlite3_stmt* s) {
        // Loading into a local item leaves *op_id untouched when the row is refused.
        LogBookItem item{};
        if (UserList_LoadLogBookItemFromRow(s, &item) == 0) {
            *op_id = item.op_id;
            result = 0;
        }
        // Stops after the first row whether or not it was accepted: a refused newest row gives -1
        // and no older one is tried.
        return false;
    });
    return result;
}

int UserList_CreateLogBookItem(int32_t op_id, time_t when, const char* path)
{
    char text[TIMESTAMP_TEXT_SIZE];
    int rc = convertTimestampToString(when, text);
    if (rc != 0) {
        printf("%s: could insert measurement due time string %s parse error (rc=%d)\n", __func__, text, rc);
        return -1;
    }
    // The order must match the placeholders of OPERATORS_SQL_LOGBOOK_INSERT: the session text is
    // ?1, the operator ?2.
    const DbValue values[] = {db_text(text), db_int(op_id)};
    if (run_kept_query_database(path, OPERATORS_SQL_LOGBOOK_INSERT, values) != 0) {
        printf("insert query failed.\n");
        return -2;
    }
    if (operators_verbose > 0)
        printf("inserted measurement with operatorID %d time '%s'.\n", op_id, text);
    return 0;
}

int UserList_PrintOperator(OperatorRecord op)
{
    printf("ID %d ", op.op_id);
    printf("name %s\n", op.op_name);
    return 0;
}

int UserList_DumpTree(const char* path) { return dump(path, __func__, "select * from tbl_mast_operators;"); }

int UserList_DumpLogBook(const char* path) { return dump(path, __func__, "select * from tbl_mast_logbook;"); }

// The statement has no IF NOT EXISTS, so it fails on a table that is already there;
// check_database_table_integrity looks first. SQLite does not enforce the 30 of VARCHAR(30); the
// loader limits the name by passing the size of op_name.
int createOperatorsTable(const char* path)
{
    if (run_query_database(path,
                           "CREATE TABLE tbl_mast_operators ( op_id INTEGER PRIMARY KEY, op_name VARCHAR(30));") != 0) {
        printf("table tbl_mast_operators not created.\n");
        return -1;
    }
    printf("table tbl_mast_operators created.\n");
    return 0;
}

// A DATETIME column has numeric affinity in SQLite, but a text such as "2024-01-02 03:04:05" does
// not read as a number and stays TEXT, the class the logbook loader demands. Without a key, equal
// rows can repeat.
int createLogBookTable(const char* path)
{
    if (run_query_database(path, "CREATE TABLE tbl_mast_logbook ( session DATETIME, op_id INTEGER);") != 0) {
        printf("table tbl_mast_logbook not created.\n");
        return -1;
    }
    printf("table tbl_mast_logbook created.\n");
    return 0;
}

int check_database_table_integrity(const char* path)
{
    const char* who = __func__;
    printf("%s: entering.\n", who);
    // Each table is looked up by its own name; the measurement-point
    // settings live in tbl_mast_categorydetail.
    struct Check {
        const char* table;
        int (*create)(const char*);
    } checks[] = {
        {"tbl_mast_nodes", createNodeTable},
        {"tbl_tran_measur_ultrabasic", createUltraBasicMeasTable},
        {"tbl_tran_measur_ultraextended", MeasUltraExtended_CreateTable},
        {"tbl_trans_wavefiles", MeasWave_CreateTable},
        {"tbl_mast_categorydetail", createCategoryDetailTable},
        {"tbl_mast_operators", createOperatorsTable},
        {"tbl_mast_logbook", createLogBookTable},
    };
    for (const Check& c : checks) {
        // The creator's address picks out the one table whose lines carry other wording; it
        // changes nothing but the printed text.
        bool ultrabasic = c.create == createUltraBasicMeasTable;
        if (check_if_table_exists(path, c.table) == 0) {
            if (ultrabasic)
                printf("table %s exists.\n", c.table);
            else
                printf("%s: table exists.\n", who);
            continue;
        }
        if (ultrabasic)
            printf("table did not exist.\n");
        else
            printf("%s: table did not exist.\n", who);
        // The first failure ends the run and leaves later tables unchecked. Tables created before
        // it remain, and the next run finds them and passes over them.
        if (c.create(path) != 0)
            return -1;
    }
    return 0;
}
