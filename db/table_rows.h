// table_rows.h: the reader skeleton and the column checks every table module
// shares.
//
// A table module builds its statement text in a fixed buffer, takes its
// connection (DbConnection), and hands each result row to its own loader.
// The loaders check the column count and then each column's storage class
// in order; the first column of a class the table does not accept refuses
// the row with one line that names the loader and the column.  The lines
// are the modules' own: the checks here take the loader's name and the
// column's ordinal text ("5th", "11rd", ...) and print them in the family's
// fixed forms.
#pragma once

#include "db/database.h"
#include "db/db_seam.h"

#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <span>

// ---- Statement texts -------------------------------------------------------------
// snprintf into a fixed buffer: true when the whole text fits (a text that
// would be cut is never run).
[[gnu::format(printf, 3, 4)]] bool db_format(char* buffer, size_t size, const char* format, ...);

// ---- Reader skeleton -------------------------------------------------------------
// Steps a prepared statement and hands each row to on_row until it returns
// false or the step gives anything but a row; the row and exit lines of the
// readers below.
template <typename F>
void db_step_rows(sqlite3_stmt* stmt, const char* who, int verbose, F& on_row, const char* row_label)
{
    int row = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        if (verbose > 2) {
            printf("%s: %s %d: ", who, row_label, row);
            print_row_columns(stmt);
            printf("\n");
        }
        ++row;
        if (!on_row(stmt))
            break;
    }
    if (verbose > 1)
        printf("%s: exiting.\n", who);
}

// Prepares sql on db and hands each row to on_row until it returns false or
// the step gives anything but a row.  False when the statement could not be
// prepared (after the prepare line).  verbose above 1 prints entry and exit
// lines, above 2 every row after "<row_label> %d: ".
template <typename F>
bool db_each_row(sqlite3* db, const char* who, const char* sql, int verbose, F on_row,
                 const char* row_label = "found measurement")
{
    if (verbose > 1)
        printf("%s: entering (qry=%s).\n", who, sql);
    DbStatement st;
    int rc = st.prepare(db, sql);
    if (rc != SQLITE_OK) {
        db_print_prepare_failure(who, db, rc);
        return false;
    }
    db_step_rows(st.stmt, who, verbose, on_row, row_label);
    return true;
}

// The same with values bound to ?1, ?2, ... of sql, on a statement kept
// on the shared connection (DbKeptStatement).  False too when a value
// cannot be bound.
template <typename F>
bool db_each_bound_row(sqlite3* db, const char* who, const char* sql, std::span<const DbValue> values, int verbose,
                       F on_row, const char* row_label = "found measurement")
{
    if (verbose > 1)
        printf("%s: entering (qry=%s).\n", who, sql);
    DbKeptStatement st;
    int rc = st.prepare(db, sql);
    if (rc != SQLITE_OK) {
        db_print_prepare_failure(who, db, rc);
        return false;
    }
    if (db_bind_values(st.stmt, values) != SQLITE_OK) {
        printf("%s: sqlite3_bind => %s\n", who, sqlite3_errmsg(db));
        return false;
    }
    db_step_rows(st.stmt, who, verbose, on_row, row_label);
    return true;
}

// The rows sql returns on the operation's connection: the count (0 when it
// did not prepare); -1 no connection.
[[nodiscard]] int db_count_rows(const char* path, const char* who, const char* sql, int verbose);
// The same with values bound (db_each_bound_row).
[[nodiscard]] int db_count_bound_rows(const char* path, const char* who, const char* sql,
                                      std::span<const DbValue> values, int verbose);
// The same on a connection of the call's own, whatever the access mode:
// -1 after "%s: Can't open database: %s\n" when the file does not open.
[[nodiscard]] int db_count_rows_own(const char* path, const char* who, const char* sql, int verbose);
// "select COUNT(*) ...": the integer of the first column; -1 when it is not
// INTEGER (after "%s: 1st column type isn't INTEGER! Cannot parse
// correctly.\n"), when there is no row, no statement or no connection.
[[nodiscard]] int db_count_value(sqlite3* db, const char* who, const char* sql, int verbose);
// The same with values bound (db_each_bound_row).
[[nodiscard]] int db_count_bound_value(sqlite3* db, const char* who, const char* sql, std::span<const DbValue> values,
                                       int verbose);
// Every row printed after "%s: found meas %d: " (from 1): the rows plus one.
[[nodiscard]] int db_dump_rows(sqlite3* db, const char* who, const char* sql, int verbose);
// A delete by id: prints "%s: entering (qry=%s).\n", steps once.  The step
// result (101 when it ran); 1 not prepared.
[[nodiscard]] int db_step_once(sqlite3* db, const char* who, const char* sql);

// A connection of the call's own to path, whatever the access mode; closed
// at the end of the scope.  db is nullptr after "%s: Can't open database:
// %s\n" when the file did not open.
struct DbOwnConnection {
    sqlite3* db = nullptr;
    DbOwnConnection(const char* path, const char* who);
    ~DbOwnConnection();
    DbOwnConnection(const DbOwnConnection&) = delete;
    DbOwnConnection& operator=(const DbOwnConnection&) = delete;
};

// The connection of a read that works the same whatever the access mode,
// as one of its own would: the shared connection while it reads exactly
// what a connection of the read's own would read (the instrument owns the
// storage, path names the shared connection's file and no transaction runs
// on it but a read scope's, so that it sees the file as committed and
// nothing else), else a
// connection of its own as DbOwnConnection, with the same refusal line.
// The shared connection saves the open, the schema read and the close of a
// new one on every call.
struct DbReadConnection {
    sqlite3* db = nullptr;
    bool own = false;  // opened for this read, closed at the end of the scope
    DbReadConnection(const char* path, const char* who);
    ~DbReadConnection();
    DbReadConnection(const DbReadConnection&) = delete;
    DbReadConnection& operator=(const DbReadConnection&) = delete;
};

// ---- Column checks ------------------------------------------------------------------
// Each returns true and fills *out, or prints the refusal line and returns
// false.  who is the loader's name, ordinal the column's ordinal text.

// The row's column count: exactly expected, or at least expected; else
// "%s: Number of columns in node record should be [>= ]%d and not %d!
// Cannot parse correctly.\n".
[[nodiscard]] bool db_col_count(sqlite3_stmt* s, const char* who, int expected, bool at_least = false);

// INTEGER only: "%s: %s column type isn't INTEGER! Cannot parse correctly.\n".
[[nodiscard]] bool db_col_int(sqlite3_stmt* s, int col, int32_t* out, const char* who, const char* ordinal);
// The same for a 64-bit id, kept whole.
[[nodiscard]] bool db_col_int(sqlite3_stmt* s, int col, int64_t* out, const char* who, const char* ordinal);
// INTEGER only, and one a 32-bit int holds (an id): a larger one refuses the
// row with "%s: %s column value %lld is no 32-bit number! Cannot parse
// correctly.\n".
[[nodiscard]] bool db_col_int32(sqlite3_stmt* s, int col, int32_t* out, const char* who, const char* ordinal);
// INTEGER only (or, nullable, NULL read as 0 after the NULL line naming
// what), held within lo to hi: a value beyond them is taken at the nearer
// end after "%s: %s %lld beyond %d to %d, %d taken.\n".
[[nodiscard]] bool db_col_int_within(sqlite3_stmt* s, int col, int32_t* out, const char* who, const char* ordinal,
                                     const char* what, int32_t lo, int32_t hi, bool nullable = false);
// INTEGER only, a negative value read as 0.
[[nodiscard]] bool db_col_int_not_negative(sqlite3_stmt* s, int col, int32_t* out, const char* who,
                                           const char* ordinal);
// INTEGER, or NULL read as 0 after "%s: NULL value for %s.\n" (what names
// the column); else the INTEGER line.
[[nodiscard]] bool db_col_int_or_null(sqlite3_stmt* s, int col, int32_t* out, const char* who, const char* ordinal,
                                      const char* what);
// FLOAT only: "%s: %s column type isn't FLOAT! Cannot parse correctly.\n".
[[nodiscard]] bool db_col_float_strict(sqlite3_stmt* s, int col, float* out, const char* who, const char* ordinal);
// FLOAT, INTEGER converted, NULL read as 0 after "%s: NULL value for %s.\n"
// (what names the column); else "%s: %s column type isn't
// FLOAT/NULL/INTEGER! Cannot parse correctly.\n".
[[nodiscard]] bool db_col_float_lenient(sqlite3_stmt* s, int col, float* out, const char* who, const char* ordinal,
                                        const char* what);
// A serial number: FLOAT cut toward zero (negative read as 0), INTEGER
// unchanged, NULL read as 0 (with the NULL line); else the FLOAT/NULL/INTEGER
// line.
[[nodiscard]] bool db_col_serial(sqlite3_stmt* s, int col, int32_t* out, const char* who, const char* ordinal,
                                 const char* what);
// TEXT copied into buffer (cut to its size); else the line refuse_line
// (a printf form taking who).
[[nodiscard]] bool db_col_text(sqlite3_stmt* s, int col, char* buffer, size_t size, const char* who,
                               const char* refuse_line);
// The softid text of a TEXT column; else "%s: 4th column type isn't <kind>!
// Cannot parse correctly.\n" where kind is "TEXT" or "SQLITE_TEXT".
[[nodiscard]] bool db_col_softid(sqlite3_stmt* s, int col, uint32_t* out, const char* who, const char* kind);
// A timestamp column.  Not TEXT: "%s: %s column type isn't STRING but type
// %d! Cannot parse correctly.\n" (unless nullable and NULL: *out keeps its
// value).  A text that does not parse: parse_line (a printf form taking who
// and the text; by default "%s: could not parse date string %s\n").
[[nodiscard]] bool db_col_time(sqlite3_stmt* s, int col, time_t* out, const char* who, const char* ordinal,
                               bool nullable, const char* parse_line = nullptr);

// A double of a row converted without undefined behaviour.
int64_t db_to_int64(double d);

// Columns 0 to 2 that every measurement row starts with, each INTEGER only:
// mes_id, node_id and mes_flag (its low 8 bits).  The fields read before
// a refused column keep their new values.
template <typename R>
[[nodiscard]] bool meas_col_keys(sqlite3_stmt* s, R* m, const char* who)
{
    int32_t flag = 0;
    if (!db_col_int(s, 0, &m->mes_id, who, "1st") || !db_col_int(s, 1, &m->node_id, who, "2nd") ||
        !db_col_int(s, 2, &flag, who, "3rd"))
        return false;
    m->mes_flag = static_cast<uint8_t>(flag);
    return true;
}

// ---- Reads of the measurement tables by point --------------------------------------
// The measurement tables of one family differ in their table, in their
// loader, in the connection they take (the operation's, OpenDb, or one of
// the call's own in every access mode) and in the rows a read by point
// takes: point_rows is what follows the point's node_id in the scan, the n-th
// and the list of a point (" and mes_flag<>3" for a table whose rows of
// flag 3 are left out; empty for all of them).
//
// columns_read, where the table's loader reads only its first columns, is
// their number: a read by point names them and leaves the later ones in
// the row (0: "select *").
struct MeasTable {
    const char* table;
    bool own_connection;
    const int* verbose;
    const char* point_rows = "";
    int columns_read = 0;
};

// The connection a MeasTable operation works on, given back at the end of
// the scope.
struct MeasConnection {
    sqlite3* db = nullptr;
    bool own = false;
    MeasConnection(const MeasTable& t, const char* path, const char* who);
    ~MeasConnection();
    MeasConnection(const MeasConnection&) = delete;
    MeasConnection& operator=(const MeasConnection&) = delete;
};

// The text of the rows of a point on db, the point bound to ?1 as an
// integer: true when it fits.  With t.columns_read the first that many
// columns of the table's "select *", by name, in the same order; a table
// with fewer (or whose list does not fit) is read by "select *", so that
// its loader sees and refuses what it always did.
constexpr size_t MEAS_COLUMN_LIST_SIZE = 640;
constexpr size_t MEAS_POINT_ROWS_SIZE = MEAS_COLUMN_LIST_SIZE + 160;
[[nodiscard]] bool meas_point_rows_text(const MeasTable& t, sqlite3* db, char* out, size_t size);
// Rows of the point: the count; 0 not prepared; -1 no connection.
[[nodiscard]] int meas_scan(const MeasTable& t, const char* who, int64_t node_id, const char* path);
// The text of that count, the point bound to ?1: true when it fits.  The
// table modules hand it to the opening list as the builder of their scan.
[[nodiscard]] bool meas_scan_text(const MeasTable& t, char* out, size_t size);
// Rows of the point later than when (compared as timestamp texts).
[[nodiscard]] int meas_scan_younger(const MeasTable& t, const char* who, int64_t node_id, time_t when,
                                    const char* path);
// The rows of the table; -1 otherwise.
[[nodiscard]] int meas_total(const MeasTable& t, const char* who, const char* path);
// "delete ... where mes_id='%d';": the step result; 1 not prepared; -100.
[[nodiscard]] int meas_remove(const MeasTable& t, const char* who, int64_t mes_id, const char* path);
// Every row: the rows plus one; -1.
[[nodiscard]] int meas_dump(const MeasTable& t, const char* who, const char* path);
// The print of a row whose field lines stand behind a detail switch that
// is off: the entry and exit lines above verbosity 1 only.  0.
[[nodiscard]] int meas_print_quiet(const MeasTable& t, const char* who);

// The order-th row of the point (from 1): 0 loaded; 1 none; -1 refused
// (after "%s: Could not load measurement from this row (rc=%d).\n"); -100.
template <typename R>
[[nodiscard]] int meas_get_nth(const MeasTable& t, const char* who, int64_t node_id, int order, const char* path,
                               R* rec, int (*load)(sqlite3_stmt*, R*))
{
    MeasConnection c(t, path, who);
    if (!c.db)
        return -100;
    char sql[MEAS_POINT_ROWS_SIZE];
    if (!meas_point_rows_text(t, c.db, sql, sizeof sql))
        return 1;
    const DbValue values[] = {db_int(node_id)};
    int result = 1, count = 0;
    db_each_bound_row(c.db, who, sql, values, *t.verbose, [&](sqlite3_stmt* s) {
        if (*t.verbose > 0)
            printf("%s: found node %d: \n", who, count + 1);
        if (++count != order)
            return true;
        if (*t.verbose > 0)
            printf("%s: Found right measurement!\n", who);
        int rc = load(s, rec);
        if (rc != 0)
            printf("%s: Could not load measurement from this row (rc=%d).\n", who, rc);
        result = rc == 0 ? 0 : -1;
        return false;
    });
    return result;
}

// Every row of sql in one pass, in the order the steps give them: each
// row the loader takes goes to take, which returns false to stop; a
// refused row is left out after "%s: Could not load measurement from this
// row (rc=%d).\n".  The rows taken; -1 not prepared.
template <typename R, typename F>
[[nodiscard]] int db_each_loaded(sqlite3* db, const char* who, const char* sql, int verbose,
                                 int (*load)(sqlite3_stmt*, R*), F take)
{
    int taken = 0;
    bool ran = db_each_row(db, who, sql, verbose, [&](sqlite3_stmt* s) {
        R rec{};
        int rc = load(s, &rec);
        if (rc != 0) {
            printf("%s: Could not load measurement from this row (rc=%d).\n", who, rc);
            return true;
        }
        ++taken;
        return static_cast<bool>(take(rec));
    });
    return ran ? taken : -1;
}

// The same with values bound (db_each_bound_row).
template <typename R, typename F>
[[nodiscard]] int db_each_loaded_bound(sqlite3* db, const char* who, const char* sql, std::span<const DbValue> values,
                                       int verbose, int (*load)(sqlite3_stmt*, R*), F take)
{
    int taken = 0;
    bool ran = db_each_bound_row(db, who, sql, values, verbose, [&](sqlite3_stmt* s) {
        R rec{};
        int rc = load(s, &rec);
        if (rc != 0) {
            printf("%s: Could not load measurement from this row (rc=%d).\n", who, rc);
            return true;
        }
        ++taken;
        return static_cast<bool>(take(rec));
    });
    return ran ? taken : -1;
}

// The rows meas_get_nth counts, all of them in one pass and in the same
// order (db_each_loaded); -100 no connection.
template <typename R, typename F>
[[nodiscard]] int meas_each_of_node(const MeasTable& t, const char* who, int64_t node_id, const char* path,
                                    int (*load)(sqlite3_stmt*, R*), F take)
{
    MeasConnection c(t, path, who);
    if (!c.db)
        return -100;
    char sql[MEAS_POINT_ROWS_SIZE];
    if (!meas_point_rows_text(t, c.db, sql, sizeof sql))
        return -1;
    const DbValue values[] = {db_int(node_id)};
    return db_each_loaded_bound(c.db, who, sql, values, *t.verbose, load, take);
}

// The one row selected by key_column = id: 0; -1 none, more than one
// ("%s: ERROR more then one row found with ID %d, not unique!\n.") or
// refused; -100.
template <typename R>
[[nodiscard]] int meas_get_single(const MeasTable& t, const char* who, const char* key_column, int64_t id,
                                  const char* path, R* rec, int (*load)(sqlite3_stmt*, R*))
{
    MeasConnection c(t, path, who);
    if (!c.db)
        return -100;
    char sql[100];
    if (!db_format(sql, sizeof sql, "select * from %s where %s='%" PRId64 "';", t.table, key_column, id))
        return -1;
    int rows = 0;
    bool refused = false;
    db_each_row(c.db, who, sql, *t.verbose, [&](sqlite3_stmt* s) {
        if (++rows > 1) {
            printf("%s: ERROR more then one row found with ID %" PRId64 ", not unique!\n.", who, id);
            return false;
        }
        refused = load(s, rec) != 0;
        return !refused;
    });
    return rows == 1 && !refused ? 0 : -1;
}

// The id of the table's newest row, read with its loader from sql
// ("select * from TABLE ORDER BY mes_id DESC;"), with the lines "Latest
// KIND record id was %d." and "No KIND records found.": the id; 1 no row;
// -1 not prepared or refused; -100 no connection.
template <typename R>
[[nodiscard]] int64_t meas_last_id(const char* who, const char* sql, const char* kind, const char* path,
                                   int (*load)(sqlite3_stmt*, R*))
{
    DbConnection c(path);
    if (!c.db)
        return -100;
    DbStatement st;
    int rc = st.prepare(c.db, sql);
    if (rc != SQLITE_OK) {
        db_print_prepare_failure(who, c.db, rc);
        return -1;
    }
    rc = sqlite3_step(st.stmt);
    R m{};
    if (rc == SQLITE_ROW && load(st.stmt, &m) == 0) {
        printf("Latest %s record id was %" PRId64 ".\n", kind, m.mes_id);
        return m.mes_id;
    }
    printf("No %s records found.\n", kind);
    return rc == SQLITE_DONE ? 1 : -1;
}

// Up to 50 end-point ids for demo rows: their number, or -1 after the
// family's lines (node query failed, no end points).
[[nodiscard]] int meas_fake_nodes(const char* who, const char* path, int64_t* ids, int room);
// A random demo time: "200%d-%02d-%02d %02d:%02d:%02d" of 2006 or 2007.
time_t meas_fake_time();
// One of the n end points, chosen at random.
int64_t meas_fake_node(const int64_t* ids, int n);
// Nineteen demo rows, each written by write(node_id) for a random end
// point of the database: 0; -1 no end points; the first write's result
// other than 0.
template <typename Write>
[[nodiscard]] int meas_fake_rows(const char* who, const char* path, Write write)
{
    int64_t ids[50];
    int n = meas_fake_nodes(who, path, ids, 50);
    if (n < 0)
        return -1;
    for (int i = 0; i < 19; ++i)
        if (int rc = write(meas_fake_node(ids, n)); rc != 0)
            return rc;
    return 0;
}
// Fake rows' table check: "table <t> exists." or "table did not exist." and
// the module's create.  0; -1 the table could not be created.
[[nodiscard]] int meas_fake_table(const char* table, const char* path, int (*create)(const char*));
// The module's CREATE text with its "created."/"not created." lines.
[[nodiscard]] int meas_create_table(const char* table, const char* path, const char* sql);
// "DROP TABLE <t>;" with the lines "table <t> deleted." or "table <t> not
// deleted.": 0; -1.
[[nodiscard]] int meas_drop_table(const char* table, const char* path);

// A real value of a statement: "%f", or null for a value that is not a
// finite number (which "%f" would turn into a column name).  For tables
// whose loaders read NULL as 0.
const char* db_real_text(char* out, size_t size, double v);
// Runs a measurement insert built by the caller, with values bound to ?1,
// ?2, ... when given: 0; -2 after "insert query failed." with the statement
// handed to the error log (also when the text did not fit its buffer).
[[nodiscard]] int meas_run_insert(const char* path, const char* sql, bool fits, std::span<const DbValue> values = {});
// A measurement insert with all its values bound, on a statement kept on
// the shared connection (run_kept_query_database): 0; -2 after "insert
// query failed." with logged(), the statement with its values written in,
// handed to the error log.
template <typename Logged>
[[nodiscard]] int meas_run_kept_insert(const char* path, const char* sql, std::span<const DbValue> values,
                                       Logged logged)
{
    if (run_kept_query_database(path, sql, values) == 0)
        return 0;
    printf("insert query failed.\n");
    db_log_error(logged());
    return -2;
}
// A level as the insert texts of the measurement tables always wrote it,
// for a parameter read as "CAST(?n AS REAL)": its "%f" text, which the cast
// turns into the same real the number in the text gave; NULL for a value
// that is not a finite number.
DbValue db_level(char* out, size_t size, double v);
// The same with that many decimals ("%.*f").
DbValue db_level_decimals(char* out, size_t size, double v, int decimals);

// ---- Texts for the display -------------------------------------------------------------
// The first in_limit bytes of utf8 converted to Windows-1252 into out
// (out_size bytes, cleared first; at most out_size - 1 written).  The
// conversion stops at a character Windows-1252 lacks or one cut by the
// byte limit; what was converted stays.  Without a converter the bytes are
// copied unconverted.
void db_utf8_to_cp1252(const char* utf8, size_t in_limit, char* out, size_t out_size);
