// brisel_operator.cpp: table tbl_operator of the hatch test database.
#include "db/brisel_operator.h"

#include "db/brisel_rows.h"
#include "db/timestamp.h"

#include <cstdio>

namespace {

// Keeps the operators of the hatch test database: it looks them up, lists them by name, and adds,
// changes and deletes them. Full rows are decoded by BriselOperator_LoadOperatorFromRow, which the
// shared helpers receive as a callback. Names and certificate numbers are bound as parameters,
// while numbers and timestamps are formatted into the SQL. Deleting does not look at the surveys
// that refer to an operator; BriselOperator_CheckSurveyExist supplies that count separately.
int operator_verbose = 0;

}  // namespace

// Relies on the table's column order, so the count is tested before any position is read. The
// first refused column ends the chain with -1, and the item may by then be partly filled.
int BriselOperator_LoadOperatorFromRow(sqlite3_stmt* s, BriselOperatorItem* item)
{
    const char* who = __func__;
    int cols = sqlite3_column_count(s);
    if (cols != 8) {
        printf("%s: Number of columns in operator record should be 8 and not %d! Cannot parse correctly.\n", who, cols);
        return -1;
    }
    if (!db_col_int(s, 0, &item->id, who, "1st") ||
        !db_col_text(s, 1, item->name, BRISEL_OPERATOR_TEXT_SIZE - 1, who,
                     "%s: 2nd column type isn't SQLITE_TEXT! Cannot parse correctly.\n") ||
        !db_col_text(s, 2, item->certificateNr, BRISEL_OPERATOR_TEXT_SIZE - 1, who,
                     "%s: 3rd column type isn't SQLITE_TEXT! Cannot parse correctly.\n") ||
        !db_col_time(s, 3, &item->expireDate, who, "4th", false) || !db_col_int(s, 4, &item->spare1, who, "5th") ||
        !db_col_int(s, 5, &item->spare2, who, "6th") || !db_col_time(s, 6, &item->datetime, who, "7th", false) ||
        !db_col_int(s, 7, &item->active, who, "8th"))
        return -1;
    return 0;
}

// Prepares its own statement because the certificate number has to be bound. Returns the number of
// matching operators, or -1 on failure, so a caller must not take every nonzero result as a match.
int CheckcertificateExist(const char* certificate, const char* path)
{
    DbConnection c(path);
    if (!c.db)
        return -1;
    DbStatement st;
    int rc = st.prepare(c.db, "select COUNT(*) from tbl_operator where certificateNr=?1;");
    if (rc != SQLITE_OK) {
        db_print_prepare_failure(__func__, c.db, rc);
        return -1;
    }
    // Parameter numbers start at 1, and a length of -1 means up to the terminator.
    // SQLITE_TRANSIENT makes SQLite take its own copy of the text. A null certificate would be
    // bound as SQL NULL, which equals nothing, and the count would be 0.
    sqlite3_bind_text(st.stmt, 1, certificate, -1, SQLITE_TRANSIENT);
    // A COUNT query always yields one row, so anything but SQLITE_ROW here is an error, not an
    // absence. The step must come first, since column values exist only once a row is ready.
    if (sqlite3_step(st.stmt) != SQLITE_ROW || sqlite3_column_type(st.stmt, 0) != SQLITE_INTEGER) {
        printf("%s: 1st column type isn't INTEGER! Cannot parse correctly.\n", __func__);
        return -1;
    }
    return sqlite3_column_int(st.stmt, 0);
}

// Needs "select *" because the loader accepts only rows of 8 columns.
int BriselOperator_getLastID(const char* path)
{
    return brisel_first_id(path, __func__, "select * from tbl_operator ORDER BY id DESC;", operator_verbose,
                           BriselOperator_LoadOperatorFromRow);
}

int BriselOperator_getItem(int32_t id, const char* path, BriselOperatorItem* item)
{
    char sql[80];
    snprintf(sql, sizeof sql, "select * from tbl_operator where id='%d';", id);
    return brisel_one_row(path, __func__, sql, operator_verbose, item, BriselOperator_LoadOperatorFromRow);
}

// Fills the list from entry 1 and leaves entry 0 untouched. The result is the number of ids
// stored, which the capacity can hold below the number of operators in the table.
int BriselOperator_GetTotal(const char* path, int32_t* ids, int capacity)
{
    DbConnection c(path);
    if (!c.db)
        return -1;
    int n = 0;
    bool refused = false;
    db_each_row(c.db, __func__, "select id from tbl_operator ORDER BY name ;", operator_verbose, [&](sqlite3_stmt* s) {
        if (sqlite3_column_type(s, 0) != SQLITE_INTEGER) {
            // The name is written out because __func__ inside the lambda would name the lambda's
            // call operator.
            printf("%s: 1st column type isn't INTEGER! Cannot parse correctly.\n", "BriselOperator_GetTotal");
            refused = true;
            return false;
        }
        // Stops before the next index would reach the capacity: with 10 entries, ids go into 1 to
        // 9. A capacity of 0 or 1 stores nothing.
        if (n + 1 >= capacity)
            return false;
        ids[++n] = sqlite3_column_int(s, 0);
        return true;
    });
    // A refused id turns the whole result into -1, even though earlier ids are already in the
    // array.
    return refused ? -1 : n;
}

// Returns nothing, so a failure shows only through brisel_write_failed. An id that matches no row
// is not an error to SQLite.
void Brisel_delete_operator(int32_t id, const char* path)
{
    char sql[80];
    snprintf(sql, sizeof sql, "delete from tbl_operator where id='%d';", id);
    printf("%s: entering (qry=%s).\n", __func__, sql);
    if (operator_verbose > 0)
        printf("IN: %s(operatorIdValue: %d, database: %s)\n", __func__, id, path);
    if (run_query_database(path, sql) != 0)
        (void)brisel_write_failed("update query %s failed.\n", sql);
    if (operator_verbose > 0)
        printf("OUT: %s return void []\n", __func__);
}

// Counts the surveys that name this operator; 0 means none do, and -1 is a failure.
int BriselOperator_CheckSurveyExist(int32_t id, const char* path)
{
    char sql[100];
    snprintf(sql, sizeof sql, "select COUNT(*) from tbl_survey where operatorId='%d';", id);
    return brisel_count(path, __func__, sql, operator_verbose);
}

// Stamps the row with the current time; the datetime and id in the item are ignored. A -1 means
// the expiry date has no text and nothing was written.
int BriselOperator_createOperator(BriselOperatorItem item, const char* path)
{
    char now[TIMESTAMP_TEXT_SIZE + 8];
    db_time_stamp_text(now, sizeof now);
    if (operator_verbose > 1)
        printf("%s: Current time %s\n", __func__, now);
    char expire[TIMESTAMP_TEXT_SIZE];
    int rc = convertTimestampToString(item.expireDate, expire);
    if (rc != 0) {
        printf("%s: could insert measurement due str_datetime time string %s parse error (rc=%d)\n", __func__, expire,
               rc);
        return -1;
    }
    char sql[300];
    bool fits = db_format(sql, sizeof sql,
                          "insert into tbl_operator (name, certificateNr, expireDate, spare1, spare2, datetime, "
                          "active) values ( ?1, ?2, '%s', %d, %d, '%s', %d);",
                          expire, item.spare1, item.spare2, now, item.active);
    const DbValue values[] = {db_text(item.name), db_text(item.certificateNr)};
    // A statement that did not fit is not run; the 1 stands in as a nonzero code so that it takes
    // the same failure path as a database error.
    rc = fits ? run_bound_query_database(path, sql, values) : 1;
    if (rc != 0) {
        printf("insert query %s failed : %d.\n", sql, rc);
        db_log_error(sql);
        return -2;
    }
    if (operator_verbose > 0)
        printf("inserted measurement with qry %s\n", sql);
    return 0;
}

// Changes only the expiry date and the certificate number; the name, spares, active flag and
// stored datetime stay as they are. The item's datetime is not written, but one that cannot be
// converted still ends the call with -1.
int BriselOperator_updateOperator(BriselOperatorItem item, const char* path)
{
    char when[TIMESTAMP_TEXT_SIZE], expire[TIMESTAMP_TEXT_SIZE];
    int rc = convertTimestampToString(item.datetime, when);
    if (rc == 0)
        rc = convertTimestampToString(item.expireDate, expire);
    if (rc != 0) {
        printf("%s: could insert measurement due str_datetime time string %s parse error (rc=%d)\n", __func__, when,
               rc);
        return -1;
    }
    char sql[200];
    snprintf(sql, sizeof sql, "update tbl_operator set expireDate='%s', certificateNr=?1 where id='%d';", expire,
             item.id);
    // The single entry binds to ?1, so a quote in the certificate number stays part of the value.
    const DbValue values[] = {db_text(item.certificateNr)};
    if (run_bound_query_database(path, sql, values) != 0)
        return brisel_write_failed("insert query %s failed.\n", sql);
    return 0;
}

// Shows the item as held in memory without reading the database; the active flag is not printed.
void BriselOperator_PrintOperator(BriselOperatorItem item)
{
    char expire[TIMESTAMP_TEXT_SIZE], when[TIMESTAMP_TEXT_SIZE];
    (void)convertTimestampToString(item.expireDate, expire);
    (void)convertTimestampToString(item.datetime, when);
    printf("id %d ", item.id);
    printf("name %s ", item.name);
    printf("certificateNr %s ", item.certificateNr);
    printf("spare1 %d ", item.spare1);
    printf("spare2 %d ", item.spare2);
    printf("certificateExpireDate %s ", expire);
    printf("datetime %s ", when);
    printf("\n");
}
