// brisel_rows.h: the reads and the failed-write line the hatch test
// database's table modules share.  Each read takes its connection and gives
// it back before it returns.
#pragma once

#include "db/db_seam.h"
#include "db/table_rows.h"

#include <cstdio>

// The id of the first row sql returns, loaded by load; 1 none; -1 refused;
// -100 no connection.
template <typename R>
[[nodiscard]] int brisel_first_id(const char* path, const char* who, const char* sql, int verbose,
                                  int (*load)(sqlite3_stmt*, R*))
{
    DbConnection c(path);
    if (!c.db)
        return -100;
    int result = 1;
    db_each_row(c.db, who, sql, verbose, [&](sqlite3_stmt* s) {
        R item{};
        result = load(s, &item) == 0 ? item.id : -1;
        return false;
    });
    return result;
}

// Exactly one row loaded into *item: 0; -1 none, more than one or refused;
// -100.
template <typename R>
[[nodiscard]] int brisel_one_row(const char* path, const char* who, const char* sql, int verbose, R* item,
                                 int (*load)(sqlite3_stmt*, R*))
{
    DbConnection c(path);
    if (!c.db)
        return -100;
    int rows = 0;
    bool refused = false;
    db_each_row(c.db, who, sql, verbose, [&](sqlite3_stmt* s) {
        ++rows;
        refused = load(s, item) != 0;
        return !refused && rows < 2;
    });
    return rows == 1 && !refused ? 0 : -1;
}

// The first row sql returns (the row of an id), with the "Could not load"
// line on a refusal: 0; 1 none; -1; -100.
template <typename R>
[[nodiscard]] int brisel_row_by_id(const char* path, const char* who, const char* sql, int verbose, R* item,
                                   int (*load)(sqlite3_stmt*, R*))
{
    DbConnection c(path);
    if (!c.db)
        return -100;
    int result = 1;
    db_each_row(c.db, who, sql, verbose, [&](sqlite3_stmt* s) {
        int rc = load(s, item);
        if (rc != 0)
            printf("%s: Could not load measurement from this row (rc=%d).\n", who, rc);
        result = rc == 0 ? 0 : -1;
        return false;
    });
    return result;
}

// Column 0 of each row into ids, at most capacity (an id no 32-bit number
// holds left out, with a line): the number stored; -1 no connection.
[[nodiscard]] int brisel_scan_ids(const char* path, const char* who, const char* sql, int verbose, int32_t* ids,
                                  int capacity);

// "select COUNT(*) ...": the count; -1.
[[nodiscard]] int brisel_count(const char* path, const char* who, const char* sql, int verbose);

// A failed write: line (taking the statement), the statement to the error
// log; -2.
[[nodiscard]] int brisel_write_failed(const char* line, const char* sql);
