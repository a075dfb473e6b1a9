// table_rows.cpp: the reader skeleton and the column checks of the table modules.
#include "db/table_rows.h"

#include "board/board.h"
#include "core/checkedcast.h"
#include "core/softid.h"
#include "db/db_seam.h"
#include "db/node.h"
#include "db/numtext.h"
#include "db/timestamp.h"
#include "db/ultrabasic.h"

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cmath>
#include <cstdarg>
#include <iconv.h>
#include <cstring>
#include <string>

// True only when the whole text and its terminator fitted: with a size of 100, 99 characters pass
// and 100 do not. Callers must not run a text that was refused, since a statement cut in its where
// clause could reach other rows than intended.
bool db_format(char* buffer, size_t size, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    int n = vsnprintf(buffer, size, format, ap);
    va_end(ap);
    return n >= 0 && static_cast<size_t>(n) < size;
}

namespace {

// A connection of the call's own to path: nullptr after "%s: Can't open
// database: %s\n" when the file does not open.
sqlite3* open_own(const char* path, const char* who)
{
    sqlite3* db = nullptr;
    // The file opened is the one board_path gives, while the message names the path as the caller
    // passed it.
    std::string file = board_path(path);
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
        printf("%s: Can't open database: %s\n", who, path);
        // SQLite can hand out a handle even when opening fails, and that handle must still be
        // closed.
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

// The rows sql returns on db: the count (0 when it did not prepare); -1
// no connection.
int rows_on(sqlite3* db, const char* who, const char* sql, int verbose)
{
    if (!db)
        return -1;
    // Every row is stepped over and counted, so sql is the plain select whose rows are wanted, not
    // a COUNT(*), which would give 1.
    int n = 0;
    db_each_row(db, who, sql, verbose, [&](sqlite3_stmt*) {
        ++n;
        return true;
    });
    return n;
}

}  // namespace

// A failed open leaves db null, which the user of the object has to test; closing a null handle
// does nothing.
DbOwnConnection::DbOwnConnection(const char* path, const char* who) : db(open_own(path, who)) {}

DbOwnConnection::~DbOwnConnection() { sqlite3_close(db); }

// Borrows the shared handle only when it is in mode 0, open on the same path, and either outside a
// transaction or in a read scope. In any other transaction the shared handle would also show its
// own uncommitted rows, so a separate connection is opened, which sees the file as committed.
DbReadConnection::DbReadConnection(const char* path, const char* who)
{
    // A read scope's transaction reads the file as committed too: it writes
    // nothing (a write ends it first).
    if (dbAccessMode == 0 && sharedDbHandle != nullptr && strcmp(path, activeDbPath) == 0 &&
        (sqlite3_get_autocommit(sharedDbHandle) != 0 || db_read_scope_open(sharedDbHandle))) {
        db = sharedDbHandle;
        return;
    }
    db = open_own(path, who);
    own = true;
}

// A borrowed handle stays open, because the shared connection is still in use elsewhere.
DbReadConnection::~DbReadConnection()
{
    if (own)
        sqlite3_close(db);
}

int db_count_rows(const char* path, const char* who, const char* sql, int verbose)
{
    DbConnection c(path);
    return rows_on(c.db, who, sql, verbose);
}

// The counterpart of db_count_rows for a statement with parameters; values are bound in their
// order. It gives -1 without a connection, otherwise the number of rows stepped over.
int db_count_bound_rows(const char* path, const char* who, const char* sql, std::span<const DbValue> values,
                        int verbose)
{
    DbConnection c(path);
    if (!c.db)
        return -1;
    int n = 0;
    db_each_bound_row(c.db, who, sql, values, verbose, [&](sqlite3_stmt*) {
        ++n;
        return true;
    });
    return n;
}

// Counts on a connection opened for this call alone and closed at its end, whatever state the
// shared one is in.
int db_count_rows_own(const char* path, const char* who, const char* sql, int verbose)
{
    DbOwnConnection c(path, who);
    return rows_on(c.db, who, sql, verbose);
}

namespace {

// The first column of a count's row into result (left -1 when it is not
// INTEGER); no further row is read.
bool take_count(const char* who, sqlite3_stmt* s, int* result)
{
    // The class is tested first because sqlite3_column_int would turn a text or NULL into a number
    // without complaint.
    if (sqlite3_column_type(s, 0) != SQLITE_INTEGER)
        printf("%s: 1st column type isn't INTEGER! Cannot parse correctly.\n", who);
    else
        *result = sqlite3_column_int(s, 0);
    return false;
}

}  // namespace

// The value of a COUNT(*) statement. Since result starts at -1, a null connection, a statement
// that gives no row and a count that is not INTEGER all come out as -1, apart from a true count of
// 0.
int db_count_value(sqlite3* db, const char* who, const char* sql, int verbose)
{
    if (!db)
        return -1;
    int result = -1;
    db_each_row(db, who, sql, verbose, [&](sqlite3_stmt* s) { return take_count(who, s, &result); });
    return result;
}

// As db_count_value, with values bound to the statement's parameters.
int db_count_bound_value(sqlite3* db, const char* who, const char* sql, std::span<const DbValue> values, int verbose)
{
    if (!db)
        return -1;
    int result = -1;
    db_each_bound_row(db, who, sql, values, verbose, [&](sqlite3_stmt* s) { return take_count(who, s, &result); });
    return result;
}

// Rows are numbered from 1, and the result is the number after the last one printed: 1 when there
// are no rows, 4 after three. Without a connection it is -1.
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

// Gives SQLite's own step code, so a delete that ran gives SQLITE_DONE (101), not 0. A statement
// that does not compile is reported and gives 1.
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

// Checks the shape of the row before any column is read. With at_least, further columns at the end
// are accepted; without it the count must match exactly.
bool db_col_count(sqlite3_stmt* s, const char* who, int expected, bool at_least)
{
    int cols = sqlite3_column_count(s);
    if (at_least ? cols >= expected : cols == expected)
        return true;
    printf("%s: Number of columns in node record should be %s%d and not %d! Cannot parse correctly.\n", who,
           at_least ? ">= " : "", expected, cols);
    return false;
}

// Converting NaN or an infinity to an integer is undefined in C++, so these give 0; finite values
// go through clip_int.
int64_t db_to_int64(double d) { return std::isfinite(d) ? clip_int<int64_t>(d) : 0; }

namespace {

// A column's class and number from one look-up of the column: the
// statement's value of it (sqlite3_column_value) is one call where the
// class and then the number were two, each taking the statement's lock
// and checking for a failed allocation.  A number read from the value of
// its own class converts nothing and allocates nothing; the value is read
// at once, before the next step, in the one thread that runs SQLite.  A
// text is still read by sqlite3_column_text, whose terminator may need
// an allocation.
sqlite3_value* column(sqlite3_stmt* s, int col) { return sqlite3_column_value(s, col); }
// This is the class of the stored value, not the declared type of the column: SQLite can keep a
// text in an integer column. It has to be asked before the value is converted, as the class is
// undefined afterwards.
int class_of(sqlite3_value* v) { return sqlite3_value_type(v); }

}  // namespace

// Keeps the low 32 bits of a larger number: 4294967301 reads as 5. Where such a value has to be
// refused, db_col_int32 does so. *out is written only on success.
bool db_col_int(sqlite3_stmt* s, int col, int32_t* out, const char* who, const char* ordinal)
{
    sqlite3_value* v = column(s, col);
    if (class_of(v) != SQLITE_INTEGER) {
        printf("%s: %s column type isn't INTEGER! Cannot parse correctly.\n", who, ordinal);
        return false;
    }
    *out = static_cast<int32_t>(sqlite3_value_int64(v));
    return true;
}

bool db_col_int(sqlite3_stmt* s, int col, int64_t* out, const char* who, const char* ordinal)
{
    sqlite3_value* v = column(s, col);
    if (class_of(v) != SQLITE_INTEGER) {
        printf("%s: %s column type isn't INTEGER! Cannot parse correctly.\n", who, ordinal);
        return false;
    }
    *out = sqlite3_value_int64(v);
    return true;
}

// Reads the number in 64 bits first, so that the range is tested before anything is cut off. A
// value outside is refused and *out stays as it was.
bool db_col_int32(sqlite3_stmt* s, int col, int32_t* out, const char* who, const char* ordinal)
{
    int64_t v = 0;
    if (!db_col_int(s, col, &v, who, ordinal))
        return false;
    if (v < INT32_MIN || v > INT32_MAX) {
        printf("%s: %s column value %lld is no 32-bit number! Cannot parse correctly.\n", who, ordinal,
               static_cast<long long>(v));
        return false;
    }
    *out = static_cast<int32_t>(v);
    return true;
}

// A number outside lo to hi is reported and pulled to the nearer limit, and the read still
// succeeds: with 0 to 100, 250 gives 100. A NULL, where allowed, gives 0 without regard to the
// limits. Only a wrong class fails.
bool db_col_int_within(sqlite3_stmt* s, int col, int32_t* out, const char* who, const char* ordinal, const char* what,
                       int32_t lo, int32_t hi, bool nullable)
{
    if (nullable && class_of(column(s, col)) == SQLITE_NULL) {
        printf("%s: NULL value for %s.\n", who, what);
        *out = 0;
        return true;
    }
    int64_t v = 0;
    if (!db_col_int(s, col, &v, who, ordinal))
        return false;
    // The limits are compared in 64 bits, so a value such as 5000000000 is held at hi before it is
    // narrowed. lo must not be above hi.
    const int64_t held = std::clamp<int64_t>(v, lo, hi);
    if (held != v)
        printf("%s: %s %lld beyond %d to %d, %d taken.\n", who, what, static_cast<long long>(v), static_cast<int>(lo),
               static_cast<int>(hi), static_cast<int>(held));
    *out = static_cast<int32_t>(held);
    return true;
}

// Negative numbers become 0. Larger ones keep their unsigned 32-bit pattern: 3000000000 is stored
// as -1294967296 and is 3000000000 again when taken as uint32_t.
bool db_col_int_not_negative(sqlite3_stmt* s, int col, int32_t* out, const char* who, const char* ordinal)
{
    sqlite3_value* c = column(s, col);
    if (class_of(c) != SQLITE_INTEGER) {
        printf("%s: %s column type isn't INTEGER! Cannot parse correctly.\n", who, ordinal);
        return false;
    }
    int64_t v = sqlite3_value_int64(c);
    *out = static_cast<int32_t>(static_cast<uint32_t>(v < 0 ? 0 : v));
    return true;
}

// Refuses a whole number stored as INTEGER as well as a NULL; db_col_float_lenient accepts both.
bool db_col_float_strict(sqlite3_stmt* s, int col, float* out, const char* who, const char* ordinal)
{
    sqlite3_value* v = column(s, col);
    if (class_of(v) != SQLITE_FLOAT) {
        printf("%s: %s column type isn't FLOAT! Cannot parse correctly.\n", who, ordinal);
        return false;
    }
    *out = static_cast<float>(sqlite3_value_double(v));
    return true;
}

// SQLite may hold a whole number as INTEGER in a column that is meant for fractions, so both
// classes are taken. A NULL is reported and read as 0; texts and blobs are refused.
bool db_col_float_lenient(sqlite3_stmt* s, int col, float* out, const char* who, const char* ordinal, const char* what)
{
    sqlite3_value* v = column(s, col);
    switch (class_of(v)) {
    case SQLITE_FLOAT: *out = static_cast<float>(sqlite3_value_double(v)); return true;
    case SQLITE_INTEGER: *out = static_cast<float>(sqlite3_value_int64(v)); return true;
    case SQLITE_NULL:
        printf("%s: NULL value for %s.\n", who, what);
        *out = 0.0f;
        return true;
    default:
        printf("%s: %s column type isn't FLOAT/NULL/INTEGER! Cannot parse correctly.\n", who, ordinal);
        return false;
    }
}

// Accepts a serial number stored as FLOAT or INTEGER, and reads a NULL as 0 with a line naming
// what. A FLOAT of 3000000000 keeps its unsigned 32-bit pattern in *out.
bool db_col_serial(sqlite3_stmt* s, int col, int32_t* out, const char* who, const char* ordinal, const char* what)
{
    sqlite3_value* c = column(s, col);
    switch (class_of(c)) {
    case SQLITE_FLOAT: {
        // Serial numbers are unsigned on the PC side; a negative value reads as 0.
        int64_t v = db_to_int64(sqlite3_value_double(c));
        *out = static_cast<int32_t>(static_cast<uint32_t>(v < 0 ? 0 : v));
        return true;
    }
    // Takes the low 32 bits as they stand; the turn of negative values to 0 belongs to the FLOAT
    // case.
    case SQLITE_INTEGER: *out = sqlite3_value_int(c); return true;
    case SQLITE_NULL:
        printf("%s: NULL value for %s.\n", who, what);
        *out = 0;
        return true;
    default:
        printf("%s: %s column type isn't FLOAT/NULL/INTEGER! Cannot parse correctly.\n", who, ordinal);
        return false;
    }
}

// Only the NULL is handled here, as 0 with a message; everything else goes to db_col_int with its
// refusal and its narrowing.
bool db_col_int_or_null(sqlite3_stmt* s, int col, int32_t* out, const char* who, const char* ordinal, const char* what)
{
    if (class_of(column(s, col)) == SQLITE_NULL) {
        printf("%s: NULL value for %s.\n", who, what);
        *out = 0;
        return true;
    }
    return db_col_int(s, col, out, who, ordinal);
}

// refuse_line is a whole printf format with one %s, which receives who. The text is cut to size -
// 1 characters and terminated; on a refusal the buffer is not touched.
bool db_col_text(sqlite3_stmt* s, int col, char* buffer, size_t size, const char* who, const char* refuse_line)
{
    if (class_of(column(s, col)) != SQLITE_TEXT) {
        printf(refuse_line, who);
        return false;
    }
    snprintf(buffer, size, "%s", reinterpret_cast<const char*>(sqlite3_column_text(s, col)));
    return true;
}

// Only a TEXT is converted; kind is the type name the refusal prints. *out is unchanged after a
// refusal.
bool db_col_softid(sqlite3_stmt* s, int col, uint32_t* out, const char* who, const char* kind)
{
    if (class_of(column(s, col)) != SQLITE_TEXT) {
        printf("%s: 4th column type isn't %s! Cannot parse correctly.\n", who, kind);
        return false;
    }
    *out = convertStringToSoftId(reinterpret_cast<const char*>(sqlite3_column_text(s, col)));
    return true;
}

// A NULL that is allowed succeeds without writing *out, so the caller has to set a default first.
// parse_line, when given, replaces the message for a text that does not parse; as a format it gets
// who and then the text.
bool db_col_time(sqlite3_stmt* s, int col, time_t* out, const char* who, const char* ordinal, bool nullable,
                 const char* parse_line)
{
    int type = class_of(column(s, col));
    if (nullable && type == SQLITE_NULL)
        return true;
    if (type != SQLITE_TEXT) {
        printf("%s: %s column type isn't STRING but type %d! Cannot parse correctly.\n", who, ordinal, type);
        return false;
    }
    // The text belongs to the statement and lasts only until its next step, so it is parsed and
    // printed at once.
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
    if (convertStringToTimestamp(out, text) != 0) {
        printf(parse_line ? parse_line : "%s: could not parse date string %s\n", who, text);
        return false;
    }
    return true;
}

// ---- Reads of the measurement tables by point --------------------------------------

MeasConnection::MeasConnection(const MeasTable& t, const char* path, const char* who) : own(t.own_connection)
{
    // The flag from the table decides who opens the file, and the destructor has to follow it: a
    // handle from OpenDb goes back through CloseDb, one from open_own is closed directly.
    db = own ? open_own(path, who) : OpenDb(path, 0);
}

MeasConnection::~MeasConnection()
{
    if (own)
        sqlite3_close(db);
    else
        (void)CloseDb(db, 1);  // nothing is left to do about a failed close
}

namespace {

// The count a "select count(*) ..." gives (SQLite counts the rows without
// handing each one out); 0 when it does not run.
int count_on(const MeasTable& t, const char* who, const char* sql, std::span<const DbValue> values, const char* path)
{
    // -1 means no connection, while a statement that does not run leaves the count at 0, so a
    // caller cannot tell that case from a point without measurements.
    MeasConnection c(t, path, who);
    if (!c.db)
        return -1;
    int64_t n = 0;
    db_each_bound_row(c.db, who, sql, values, *t.verbose, [&](sqlite3_stmt* s) {
        n = sqlite3_column_int64(s, 0);
        return false;
    });
    // Held at the largest int, since a plain cast of a bigger count could turn negative and look
    // like an error.
    return n > INT32_MAX ? INT32_MAX : static_cast<int>(n);
}

}  // namespace

namespace {

// The first n result columns of "select *" from the table on db, each
// named in double quotes, apart by commas: true when the table has as
// many and the list fits.  The names are those of the compiled "select
// *" (stepped once, so that a change of the schema compiles it again
// first), so that the list is that read in the same order.
bool first_columns_of(sqlite3* db, const char* table, int n, char* out, size_t size)
{
    // The limit of 0 gives the column names without reading a row, so the one step is expected to
    // end in SQLITE_DONE at once.
    char probe[120];
    if (!db_format(probe, sizeof probe, "select * from %s limit 0;", table))
        return false;
    DbKeptStatement st;
    if (st.prepare(db, probe) != SQLITE_OK || sqlite3_step(st.stmt) != SQLITE_DONE ||
        sqlite3_column_count(st.stmt) < n)
        return false;
    // The offset at which the next name goes. For columns a and b the first piece is "a" with its
    // quotes, 3 characters, and the second adds 5 with its comma and blank, which makes 8.
    size_t used = 0;
    for (int i = 0; i < n; ++i) {
        const char* name = sqlite3_column_name(st.stmt, i);
        if (name == nullptr)
            return false;
        // The name quoted, a quote in it doubled.
        char* quoted = sqlite3_mprintf("%s\"%w\"", i > 0 ? ", " : "", name);
        // sqlite3_mprintf gives null when memory runs out; that counts as not fitting.
        const bool fits = quoted != nullptr && db_format(out + used, size - used, "%s", quoted);
        if (quoted)
            used += strlen(quoted);
        // Freed before the result is tested, so that both ways out of the loop release it.
        sqlite3_free(quoted);
        if (!fits)
            return false;
    }
    return true;
}

}  // namespace

// Builds the select for a point's rows, with ?1 for the node id. When the table states how many
// columns are read, only those are named, in table order, so a column index means the same in both
// forms. If the names can't be had or the list is too long, it falls back to "select *". False
// only when that does not fit either.
bool meas_point_rows_text(const MeasTable& t, sqlite3* db, char* out, size_t size)
{
    char columns[MEAS_COLUMN_LIST_SIZE];
    if (t.columns_read > 0 && db != nullptr && first_columns_of(db, t.table, t.columns_read, columns, sizeof columns) &&
        db_format(out, size, "select %s from %s where node_id=?1%s;", columns, t.table, t.point_rows))
        return true;
    return db_format(out, size, "select * from %s where node_id=?1%s;", t.table, t.point_rows);
}

// Uses the same condition and the same point_rows ending as meas_point_rows_text, so the count
// speaks of the same rows.
bool meas_scan_text(const MeasTable& t, char* out, size_t size)
{
    return db_format(out, size, "select count(*) from %s where node_id=?1%s;", t.table, t.point_rows);
}

// The number of the point's measurements; -1 without a connection, 0 when the statement does not
// fit or does not run.
int meas_scan(const MeasTable& t, const char* who, int64_t node_id, const char* path)
{
    char sql[100];
    if (!meas_scan_text(t, sql, sizeof sql))
        return 0;
    const DbValue values[] = {db_int(node_id)};
    return count_on(t, who, sql, values, path);
}

// Counts the measurements after when; one taken exactly at that time is left out. The limit is
// bound as text and compared with mes_datetime, which relies on both having the same form and on
// that form sorting in time order. Unlike meas_scan, the table's point_rows ending is not added.
int meas_scan_younger(const MeasTable& t, const char* who, int64_t node_id, time_t when, const char* path)
{
    char text[TIMESTAMP_TEXT_SIZE];
    (void)convertTimestampToString(when, text);
    char sql[300];
    if (!db_format(sql, sizeof sql, "select count(*) from %s where node_id=?1 and mes_datetime>?2;", t.table))
        return 0;
    const DbValue values[] = {db_int(node_id), db_text(text)};
    return count_on(t, who, sql, values, path);
}

// Counts the whole table, whatever the point. No connection, a text that does not fit and a failed
// count all give -1.
int meas_total(const MeasTable& t, const char* who, const char* path)
{
    MeasConnection c(t, path, who);
    char sql[100];
    if (!c.db || !db_format(sql, sizeof sql, "select COUNT(*) from %s;", t.table))
        return -1;
    return db_count_value(c.db, who, sql, *t.verbose);
}

// The result is not a plain 0 for success: SQLITE_DONE (101) when the delete ran, even if no row
// had that id, 1 when the statement did not fit or compile, and -100 without a connection.
int meas_remove(const MeasTable& t, const char* who, int64_t mes_id, const char* path)
{
    char sql[100];
    if (!db_format(sql, sizeof sql, "delete from %s where mes_id='%" PRId64 "';", t.table, mes_id))
        return 1;
    printf("%s: entering (qry=%s).\n", who, sql);
    if (*t.verbose > 1)
        printf("%s: entering (qry=%s).\n", who, sql);
    MeasConnection c(t, path, who);
    if (!c.db)
        return -100;
    return db_step_once(c.db, who, sql);
}

// Prints every row of the table and passes on the result of db_dump_rows, so it is one more than
// the rows printed; -1 without a connection.
int meas_dump(const MeasTable& t, const char* who, const char* path)
{
    MeasConnection c(t, path, who);
    char sql[100];
    if (!c.db || !db_format(sql, sizeof sql, "select * from %s;", t.table))
        return -1;
    return db_dump_rows(c.db, who, sql, *t.verbose);
}

int meas_print_quiet(const MeasTable& t, const char* who)
{
    if (*t.verbose >= 2) {
        printf("%s: entering.\n", who);
        printf("%s: exiting.\n", who);
    }
    return 0;
}

// Fills ids with at most room endpoint nodes and gives how many. More nodes than room is only
// reported. An empty set is an error, so a result above 0 can go straight to meas_fake_node as its
// n.
int meas_fake_nodes(const char* who, const char* path, int64_t* ids, int room)
{
    int total = 0;
    int fetched = getAllEPNodes(&total, room, ids, path);
    if (fetched < 0) {
        printf("%s: error getting all EP nodes (rc = %d)!\n", who, fetched);
        return -1;
    }
    if (total > fetched)
        printf("%s: found %d EP nodeIDs but retrieved %d: ", who, total, fetched);
    if (fetched == 0) {
        printf("Cannot generate measurements because there are no endpoint nodes.\n");
        return -1;
    }
    return fetched;
}

// Makes up a time in 2006 or 2007 (5 plus 1 or 2) by writing it as text and parsing that. The
// draws stand in declarations of their own because the order in which function arguments are
// evaluated is not fixed; this way the same random sequence gives the same time.
time_t meas_fake_time()
{
    char when[40];
    int year = 5 + random_int_1_to_n(2);
    int month = random_int_1_to_n(12), day = random_int_1_to_n(30), hour = random_int_1_to_n(23);
    int minute = random_int_1_to_n(59), second = random_int_1_to_n(59);
    snprintf(when, sizeof when, "200%d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    time_t t = 0;
    (void)convertStringToTimestamp(&t, when);
    return t;
}

// check_if_table_exists answers 0 for a table that is there. Then nothing is created, and the
// result is 0 just as after a successful create.
int meas_fake_table(const char* table, const char* path, int (*create)(const char*))
{
    if (check_if_table_exists(path, table) == 0) {
        printf("table %s exists.\n", table);
        return 0;
    }
    printf("table did not exist.\n");
    return create(path) == 0 ? 0 : -1;
}

// Runs the caller's CREATE statement; table serves only for the messages and must name the same
// table. If sql lacks IF NOT EXISTS, a table already there makes it fail with -1.
int meas_create_table(const char* table, const char* path, const char* sql)
{
    if (run_query_database(path, sql) != 0) {
        printf("table %s not created.\n", table);
        return -1;
    }
    printf("table %s created.\n", table);
    return 0;
}

// The name is tested first, so a statement that was cut is not run. It gives 0 when the table was
// dropped, otherwise -1.
int meas_drop_table(const char* table, const char* path)
{
    char sql[100];
    if (!db_format(sql, sizeof sql, "DROP TABLE %s;", table) || run_query_database(path, sql) != 0) {
        printf("table %s not deleted.\n", table);
        return -1;
    }
    printf("table %s deleted.\n", table);
    return 0;
}

// Gives text to be placed in an SQL statement: 3.5 becomes 3.500000, and a value that is no finite
// number becomes the word null, since "nan" or "inf" would not be a number in SQL.
const char* db_real_text(char* out, size_t size, double v)
{
    if (!std::isfinite(v))
        snprintf(out, size, "null");
    else
        snprintf(out, size, "%f", v);
    return out;
}

// For a bound parameter: the number as text with the given decimals, or a NULL for NaN and
// infinities, in which case out is not written.
DbValue db_level_decimals(char* out, size_t size, double v, int decimals)
{
    if (!std::isfinite(v))
        return db_null();
    (void)numtext_fixed(out, size, v, decimals);
    return db_text(out);
}

// The same with the decimals fixed at 6.
DbValue db_level(char* out, size_t size, double v)
{
    if (!std::isfinite(v))
        return db_null();
    (void)numtext_fixed(out, size, v, 6);
    return db_text(out);
}

// fits is whether the caller's statement was built whole; if not, nothing is run and the insert
// counts as failed. Without values sql runs as it stands, otherwise they are bound. Any failure
// logs the statement and gives -2.
int meas_run_insert(const char* path, const char* sql, bool fits, std::span<const DbValue> values)
{
    if (!fits || (values.empty() ? run_query_database(path, sql) : run_bound_query_database(path, sql, values)) != 0) {
        printf("insert query failed.\n");
        db_log_error(sql);
        return -2;
    }
    return 0;
}

namespace {

// The converter to Windows-1252, opened once a thread at its first use
// (opening one costs more than most conversions) and closed with it.
struct Cp1252Converter {
    // iconv_open takes the target first, then the source. On failure it gives -1 cast to iconv_t,
    // which the destructor must not close and the conversion below checks for.
    iconv_t cd = iconv_open("CP1252", "UTF-8");
    Cp1252Converter() = default;
    // A copy would close the same descriptor a second time, so copying is ruled out.
    Cp1252Converter(const Cp1252Converter&) = delete;
    Cp1252Converter& operator=(const Cp1252Converter&) = delete;
    ~Cp1252Converter()
    {
        if (cd != reinterpret_cast<iconv_t>(-1))
            (void)iconv_close(cd);
    }
};
// A descriptor carries the state of a conversion and can't serve two threads at once, hence one
// for each thread.
thread_local Cp1252Converter cp1252_converter;

}  // namespace

// Reads at most in_limit bytes, and no more than 255, and writes a zero-terminated text of at most
// out_size - 1 bytes. Plain ASCII is copied; other text goes through the thread's converter, where
// a two-byte letter such as é becomes the single byte 0xE9.
void db_utf8_to_cp1252(const char* utf8, size_t in_limit, char* out, size_t out_size)
{
    char in[256];
    size_t n = strnlen(utf8, in_limit < sizeof in - 1 ? in_limit : sizeof in - 1);
    memcpy(in, utf8, n);
    in[n] = '\0';
    // iconv writes no terminator, so the zeros set here end the text wherever the conversion
    // stops.
    memset(out, 0, out_size);
    // With a size of 0 the out_size - 1 below would wrap round to a huge length.
    if (out_size == 0)
        return;
    // Plain ASCII is the same in both: no conversion to run.
    bool ascii = true;
    for (size_t i = 0; i < n && ascii; ++i)
        ascii = static_cast<unsigned char>(in[i]) < 0x80;
    // Only a text that needs the converter opens it (at the first such
    // text): plain ASCII names never do.
    const iconv_t cd = ascii ? reinterpret_cast<iconv_t>(-1) : cp1252_converter.cd;
    // Also taken when the converter could not be opened: the bytes are then copied unchanged, cut
    // to the room.
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        memcpy(out, in, n < out_size - 1 ? n : out_size - 1);
        return;
    }
    (void)iconv(cd, nullptr, nullptr, nullptr, nullptr);  // the initial state
    // iconv moves these pointers and counts as it goes. If it stops early, at an invalid sequence
    // or a full buffer, the part converted so far stays as the result. One byte of out is held
    // back for the terminator.
    char* src = in;
    size_t src_left = n;
    char* dst = out;
    size_t dst_left = out_size - 1;
    (void)iconv(cd, &src, &src_left, &dst, &dst_left);
}

// The draw runs from 1 to n, so 1 is taken off to give an index from 0 to n - 1; n must be at
// least 1.
int64_t meas_fake_node(const int64_t* ids, int n) { return ids[random_int_1_to_n(n) - 1]; }
