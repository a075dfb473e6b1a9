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

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>

// ---- Statement texts -------------------------------------------------------------
// snprintf into a fixed buffer: true when the whole text fits (a text that
// would be cut is never run).
[[gnu::format(printf, 3, 4)]] bool db_format(char* buffer, size_t size, const char* format, ...);

// ---- Reader skeleton -------------------------------------------------------------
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
    int row = 0;
    while ((rc = sqlite3_step(st.stmt)) == SQLITE_ROW) {
        if (verbose > 2) {
            printf("%s: %s %d: ", who, row_label, row);
            print_row_columns(st.stmt);
            printf("\n");
        }
        ++row;
        if (!on_row(st.stmt))
            break;
    }
    if (verbose > 1)
        printf("%s: exiting.\n", who);
    return true;
}

// The rows sql returns on the operation's connection: the count (0 when it
// did not prepare); -1 no connection.
int db_count_rows(const char* path, const char* who, const char* sql, int verbose);
// The same on a connection of the call's own, whatever the access mode:
// -1 after "%s: Can't open database: %s\n" when the file does not open.
int db_count_rows_own(const char* path, const char* who, const char* sql, int verbose);
// "select COUNT(*) ...": the integer of the first column; -1 when it is not
// INTEGER (after "%s: 1st column type isn't INTEGER! Cannot parse
// correctly.\n"), when there is no row, no statement or no connection.
int db_count_value(sqlite3* db, const char* who, const char* sql, int verbose);
// Every row printed after "%s: found meas %d: " (from 1): the rows plus one.
int db_dump_rows(sqlite3* db, const char* who, const char* sql, int verbose);
// A delete by id: prints "%s: entering (qry=%s).\n", steps once.  The step
// result (101 when it ran); 1 not prepared.
int db_step_once(sqlite3* db, const char* who, const char* sql);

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

// ---- Column checks ------------------------------------------------------------------
// Each returns true and fills *out, or prints the refusal line and returns
// false.  who is the loader's name, ordinal the column's ordinal text.

// INTEGER only: "%s: %s column type isn't INTEGER! Cannot parse correctly.\n".
bool db_col_int(sqlite3_stmt* s, int col, int32_t* out, const char* who, const char* ordinal);
// INTEGER only, a negative value read as 0.
bool db_col_int_not_negative(sqlite3_stmt* s, int col, int32_t* out, const char* who, const char* ordinal);
// FLOAT only: "%s: %s column type isn't FLOAT! Cannot parse correctly.\n".
bool db_col_float_strict(sqlite3_stmt* s, int col, float* out, const char* who, const char* ordinal);
// FLOAT, INTEGER converted, NULL read as 0 after "%s: NULL value for %s.\n"
// (what names the column); else "%s: %s column type isn't
// FLOAT/NULL/INTEGER! Cannot parse correctly.\n".
bool db_col_float_lenient(sqlite3_stmt* s, int col, float* out, const char* who, const char* ordinal, const char* what);
// A serial number: FLOAT cut toward zero (negative read as 0), INTEGER
// unchanged, NULL read as 0 (with the NULL line); else the FLOAT/NULL/INTEGER
// line.
bool db_col_serial(sqlite3_stmt* s, int col, int32_t* out, const char* who, const char* ordinal, const char* what);
// TEXT copied into buffer (cut to its size); else the line refuse_line
// (a printf form taking who).
bool db_col_text(sqlite3_stmt* s, int col, char* buffer, size_t size, const char* who, const char* refuse_line);
// The softid text of a TEXT column; else "%s: 4th column type isn't <kind>!
// Cannot parse correctly.\n" where kind is "TEXT" or "SQLITE_TEXT".
bool db_col_softid(sqlite3_stmt* s, int col, uint32_t* out, const char* who, const char* kind);
// A timestamp column.  Not TEXT: "%s: %s column type isn't STRING but type
// %d! Cannot parse correctly.\n" (unless nullable and NULL: *out keeps its
// value).  A text that does not parse: parse_line (a printf form taking who
// and the text; by default "%s: could not parse date string %s\n").
bool db_col_time(sqlite3_stmt* s, int col, time_t* out, const char* who, const char* ordinal, bool nullable,
                 const char* parse_line = nullptr);

// A double of a row converted without undefined behaviour.
int64_t db_to_int64(double d);
