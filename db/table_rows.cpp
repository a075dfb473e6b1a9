// table_rows.cpp: the reader skeleton and the column checks of the table modules.
#include "db/table_rows.h"

#include "board/board.h"
#include "db/timestamp.h"
#include "measure/softid.h"

#include <cmath>
#include <cstdarg>
#include <cstring>
#include <string>

bool db_format(char* buffer, size_t size, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    int n = vsnprintf(buffer, size, format, ap);
    va_end(ap);
    return n >= 0 && static_cast<size_t>(n) < size;
}

DbOwnConnection::DbOwnConnection(const char* path, const char* who)
{
    std::string file = board_path(path);
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
        printf("%s: Can't open database: %s\n", who, path);
        sqlite3_close(db);
        db = nullptr;
    }
}

DbOwnConnection::~DbOwnConnection() { sqlite3_close(db); }

int db_count_rows(const char* path, const char* who, const char* sql, int verbose)
{
    DbConnection c(path);
    if (!c.db)
        return -1;
    int n = 0;
    db_each_row(c.db, who, sql, verbose, [&](sqlite3_stmt*) {
        ++n;
        return true;
    });
    return n;
}

int db_count_rows_own(const char* path, const char* who, const char* sql, int verbose)
{
    DbOwnConnection c(path, who);
    if (!c.db)
        return -1;
    int n = 0;
    db_each_row(c.db, who, sql, verbose, [&](sqlite3_stmt*) {
        ++n;
        return true;
    });
    return n;
}

int db_count_value(sqlite3* db, const char* who, const char* sql, int verbose)
{
    if (!db)
        return -1;
    int result = -1;
    db_each_row(db, who, sql, verbose, [&](sqlite3_stmt* s) {
        if (sqlite3_column_type(s, 0) != SQLITE_INTEGER)
            printf("%s: 1st column type isn't INTEGER! Cannot parse correctly.\n", who);
        else
            result = sqlite3_column_int(s, 0);
        return false;
    });
    return result;
}

int db_dump_rows(sqlite3* db, const char* who, const char* sql, int verbose)
{
    if (!db)
        return -1;
    int n = 1;
    db_each_row(db, who, sql, verbose, [&](sqlite3_stmt* s) {
        printf("%s: found meas %d: ", who, n++);
        print_row_columns(s);
        printf("\n");
        return true;
    });
    return n;
}

int db_step_once(sqlite3* db, const char* who, const char* sql)
{
    DbStatement st;
    int rc = st.prepare(db, sql);
    if (rc != SQLITE_OK) {
        db_print_prepare_failure(who, db, rc);
        return 1;
    }
    return sqlite3_step(st.stmt);
}

int64_t db_to_int64(double d)
{
    if (!std::isfinite(d))
        return 0;
    if (d >= 9.2e18)
        return INT64_MAX;
    if (d <= -9.2e18)
        return INT64_MIN;
    return static_cast<int64_t>(d);
}

bool db_col_int(sqlite3_stmt* s, int col, int32_t* out, const char* who, const char* ordinal)
{
    if (sqlite3_column_type(s, col) != SQLITE_INTEGER) {
        printf("%s: %s column type isn't INTEGER! Cannot parse correctly.\n", who, ordinal);
        return false;
    }
    *out = static_cast<int32_t>(sqlite3_column_int64(s, col));
    return true;
}

bool db_col_int_not_negative(sqlite3_stmt* s, int col, int32_t* out, const char* who, const char* ordinal)
{
    if (sqlite3_column_type(s, col) != SQLITE_INTEGER) {
        printf("%s: %s column type isn't INTEGER! Cannot parse correctly.\n", who, ordinal);
        return false;
    }
    int64_t v = sqlite3_column_int64(s, col);
    *out = static_cast<int32_t>(static_cast<uint32_t>(v < 0 ? 0 : v));
    return true;
}

bool db_col_float_strict(sqlite3_stmt* s, int col, float* out, const char* who, const char* ordinal)
{
    if (sqlite3_column_type(s, col) != SQLITE_FLOAT) {
        printf("%s: %s column type isn't FLOAT! Cannot parse correctly.\n", who, ordinal);
        return false;
    }
    *out = static_cast<float>(sqlite3_column_double(s, col));
    return true;
}

bool db_col_float_lenient(sqlite3_stmt* s, int col, float* out, const char* who, const char* ordinal, const char* what)
{
    switch (sqlite3_column_type(s, col)) {
    case SQLITE_FLOAT:
        *out = static_cast<float>(sqlite3_column_double(s, col));
        return true;
    case SQLITE_INTEGER:
        *out = static_cast<float>(sqlite3_column_int64(s, col));
        return true;
    case SQLITE_NULL:
        printf("%s: NULL value for %s.\n", who, what);
        *out = 0.0f;
        return true;
    default:
        printf("%s: %s column type isn't FLOAT/NULL/INTEGER! Cannot parse correctly.\n", who, ordinal);
        return false;
    }
}

bool db_col_serial(sqlite3_stmt* s, int col, int32_t* out, const char* who, const char* ordinal, const char* what)
{
    switch (sqlite3_column_type(s, col)) {
    case SQLITE_FLOAT: {
        // Serial numbers are unsigned on the PC side; a negative value reads as 0.
        int64_t v = db_to_int64(sqlite3_column_double(s, col));
        *out = static_cast<int32_t>(static_cast<uint32_t>(v < 0 ? 0 : v));
        return true;
    }
    case SQLITE_INTEGER:
        *out = sqlite3_column_int(s, col);
        return true;
    case SQLITE_NULL:
        printf("%s: NULL value for %s.\n", who, what);
        *out = 0;
        return true;
    default:
        printf("%s: %s column type isn't FLOAT/NULL/INTEGER! Cannot parse correctly.\n", who, ordinal);
        return false;
    }
}

bool db_col_text(sqlite3_stmt* s, int col, char* buffer, size_t size, const char* who, const char* refuse_line)
{
    if (sqlite3_column_type(s, col) != SQLITE_TEXT) {
        printf(refuse_line, who);
        return false;
    }
    snprintf(buffer, size, "%s", reinterpret_cast<const char*>(sqlite3_column_text(s, col)));
    return true;
}

bool db_col_softid(sqlite3_stmt* s, int col, uint32_t* out, const char* who, const char* kind)
{
    if (sqlite3_column_type(s, col) != SQLITE_TEXT) {
        printf("%s: 4th column type isn't %s! Cannot parse correctly.\n", who, kind);
        return false;
    }
    *out = convertStringToSoftId(reinterpret_cast<const char*>(sqlite3_column_text(s, col)));
    return true;
}

bool db_col_time(sqlite3_stmt* s, int col, time_t* out, const char* who, const char* ordinal, bool nullable,
                 const char* parse_line)
{
    int type = sqlite3_column_type(s, col);
    if (nullable && type == SQLITE_NULL)
        return true;
    if (type != SQLITE_TEXT) {
        printf("%s: %s column type isn't STRING but type %d! Cannot parse correctly.\n", who, ordinal, type);
        return false;
    }
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
    if (convertStringToTimestamp(out, text) != 0) {
        printf(parse_line ? parse_line : "%s: could not parse date string %s\n", who, text);
        return false;
    }
    return true;
}
