// database.h: the connection of the route database and the helpers every
// table module runs its statements through.
//
// The database in use is named by activeDbPath.  While the instrument alone
// owns the storage (dbAccessMode 0) every operation works on the one shared
// connection sharedDbHandle, which start-up opens and shutdown closes; while
// the PC holds the storage over USB (dbAccessMode 2) every operation opens a
// connection of its own and closes it again before it returns.  OpenDb and
// CloseDb make that choice; a table module takes its connection from OpenDb
// and hands it back to CloseDb on every path (DbConnection does both).
//
// Paths are the instrument's own ("/home/dodezazo_qorda_mk2.db"); the
// board maps them to its file system when a connection is opened.
//
// Statements are prepared, stepped and finalized inside one operation, or
// kept on the shared connection until it closes (DbKeptStatement); a step
// loop ends on any result that is not a row.  Texts that come from an
// operator, a database row or a file are never formatted into a statement:
// they are bound (run_bound_query_database, DbSession).  Numbers and the
// program's own texts (softid and timestamp texts) are formatted in.
//
// Results: 0 success, small negative or 1 failure, -100 no connection.
#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <span>

// ---- State owned here, set by the start-up and the USB check -----------------
constexpr int DB_PATH_SIZE = 100;  // at most 99 characters
extern char activeDbPath[DB_PATH_SIZE];
extern sqlite3* sharedDbHandle;  // none: nullptr
extern int32_t dbAccessMode;  // 0 instrument owns the storage, 2 lent to the PC

constexpr const char* ROUTE_DB_PATH = "/home/dodezazo_qorda_mk2.db";
constexpr const char* TANKTEST_DB_PATH = "/home/tanktest.db";
constexpr const char* BRISEL_DB_PATH = "/home/brisel.db";

// Sets activeDbPath (cut to 99 characters).
void db_set_active_path(const char* path);
// Opens sharedDbHandle on activeDbPath with sqlite3_open (the file is created
// when missing); the connection's set-up waits a second at most for a lock
// another process holds.  0, or -1 after "%s: Can't open database: %s\n"
// with the caller's name; the handle then holds no connection, and the next
// operation that wants it tries this open again (as "OpenDb").
[[nodiscard]] int db_open_shared(const char* caller);
// Closes sharedDbHandle: the close result (0 when none was open).  A closed
// connection is not opened again by the operations.
[[nodiscard]] int db_close_shared();

// A number that changes whenever the database in use may have changed
// under the program: the shared connection opened or closed (the storage
// lent to the PC and given back) or another database chosen.  What a
// module keeps of the database across operations holds only while this
// number stays the same and dbAccessMode is 0 (while the PC holds the
// storage it may write at any time).
uint32_t db_generation();

// Where a verdict drawn from a connection's query plans holds: the shared
// connection in the program's own use, under one generation and schema
// version.  For any other connection, or while the PC holds the storage,
// schema is -1 and nothing may be kept.
struct DbPlanKey {
    // Widest first, db_generation's number widened: no padding between the
    // fields, so that a copy carries no stray bytes.
    int64_t schema = -1;
    uint64_t generation = 0;
    sqlite3* db = nullptr;
    bool keeps() const { return schema >= 0; }
    bool operator==(const DbPlanKey&) const = default;
};

// A yes-or-no verdict on a connection's query plans and where it holds.
struct DbPlanVerdict {
    DbPlanKey key;
    bool value = false;
};
// The verdict kept in *verdict while its key still holds for db, else judge's
// anew, kept where its key holds (and *verdict emptied where not).
bool db_plan_verdict(sqlite3* db, DbPlanVerdict* verdict, bool (*judge)(sqlite3*));

// The primary SQLite result of the last statement the runners here
// (run_query_database, the runners beside it and the sessions) could not
// prepare or run to its end since db_failure_reset: SQLITE_FULL when the
// disk had no room for what it wrote; SQLITE_OK when none failed.  A
// statement that runs later does not clear it, so a caller resets it
// before the writes it wants to judge.
[[nodiscard]] int db_last_failure();
void db_failure_reset();
// The route database active, the access mode 0, no opening list and no
// time marks, as at power-on (the shared connection closed first).  The
// generation runs on: what was read under an earlier one is read again.
void db_state_reset();

// ---- Choosing the connection ---------------------------------------------------
// While dbAccessMode is not above sharedUpTo: sharedDbHandle (opened again
// first when the last db_open_shared failed).  Otherwise a
// new connection on path (created when missing), or nullptr after
// "OpenDb: Can't open database: <path>".
sqlite3* OpenDb(const char* path, int sharedUpTo);
// Closes the connection only while dbAccessMode is above sharedUpTo; the
// close result, or 0 when nothing was closed.
[[nodiscard]] int CloseDb(sqlite3* db, int sharedUpTo);

// The connection of one operation: OpenDb(path, 0) now, CloseDb(db, 1) at
// the end of the scope.
struct DbConnection {
    sqlite3* db;
    explicit DbConnection(const char* path) : db(OpenDb(path, 0)) {}
    ~DbConnection() { (void)CloseDb(db, 1); }
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;
};

// One prepared statement, finalized at the end of the scope.
struct DbStatement {
    sqlite3_stmt* stmt = nullptr;
    DbStatement() = default;
    ~DbStatement() { sqlite3_finalize(stmt); }
    DbStatement(const DbStatement&) = delete;
    DbStatement& operator=(const DbStatement&) = delete;
    // sqlite3_prepare_v2 of the first statement of sql; the SQLite result,
    // SQLITE_ERROR too when the text holds no statement.
    [[nodiscard]] int prepare(sqlite3* db, const char* sql);
};

// A statement prepared once and kept on the shared connection: the first
// prepare of a text compiles it, later ones take it back reset and with its
// parameters cleared, so a statement run again and again with values bound
// to ?1, ?2, ... is compiled once.  The scope's end resets it and hands it
// back.  On any other connection, when the text is already in use further
// out, or when every place is taken, it is prepared for the scope alone and
// finalized at its end, as DbStatement.  Closing the shared connection
// finalizes every kept statement first (db_kept_reset).
struct DbKeptStatement {
    sqlite3_stmt* stmt = nullptr;
    int32_t slot = -1;  // the kept place, or -1: finalized at the end
    DbKeptStatement() = default;
    ~DbKeptStatement();
    DbKeptStatement(const DbKeptStatement&) = delete;
    DbKeptStatement& operator=(const DbKeptStatement&) = delete;
    // As DbStatement::prepare.
    [[nodiscard]] int prepare(sqlite3* db, const char* sql);
    // Hands the statement back now (as the scope's end does).
    void release();
};
// The places hold the statements the shared connection prepares as it
// opens (about fifty) and those kept on their first use (the alarm
// check's reads, a few more), with room to spare: a statement that finds
// every place taken is compiled again on every use.
constexpr int DB_KEPT_STATEMENTS_MAX = 96;
// Finalizes every kept statement (none may be in use).
void db_kept_reset();
// Statements kept now (for the tests).
[[nodiscard]] int db_kept_count();
// The compiles on the shared connection of what is kept there, statements
// and the column lists of get_column_pos and exist_columns, since the
// program started (for the tests).
[[nodiscard]] int64_t db_kept_compiles();

// ---- Statements prepared as the shared connection opens ---------------------
// A statement that runs again and again with only its values bound is
// compiled as the shared connection opens, not inside the first key that
// runs it: its fixed text, or the builder of a text made from a table's
// name; or a table whose column list get_column_pos and exist_columns
// keep.  The operation that runs the statement takes its text from the
// same constant or builder.
//
// An index item comes before them: an index the instrument adds to the
// database where the PC's schema has none that starts with its leading
// columns (the PC reads, replaces and writes the file as before; SQLite
// keeps the index with every write of either side).  It is made as the
// connection opens (once: a reopen finds it there), so that the reads of
// a point's rows and of a tree level look up their rows rather than read
// every row of the table.  An index that holds every column a read takes
// (a covering index) gives the read its rows from its own pages, in the
// index's order, without a look-up of each row in the table.
struct DbOpeningIndex {
    const char* name;  // the index's name
    const char* table;
    const char* columns;  // its columns, the first the column it looks up
    // The columns an index of the table starts with, apart by commas, for
    // it to serve as this one: any such index, of the PC's or of the
    // instrument's, and this one is not made.
    const char* leading;
    // An index of the instrument's own that this one serves for, dropped
    // when this one is made (a file an earlier program left); null: none.
    const char* replaces = nullptr;
};
struct DbOpeningItem {
    const char* text = nullptr;
    bool (*build)(char* out, size_t size) = nullptr;  // true when the text fits
    const char* columns_of = nullptr;
    const DbOpeningIndex* index = nullptr;
};
constexpr DbOpeningItem db_opening_text(const char* text) { return {text, nullptr, nullptr, nullptr}; }
constexpr DbOpeningItem db_opening_built(bool (*build)(char*, size_t)) { return {nullptr, build, nullptr, nullptr}; }
constexpr DbOpeningItem db_opening_columns(const char* table) { return {nullptr, nullptr, table, nullptr}; }
constexpr DbOpeningItem db_opening_index(const DbOpeningIndex* index) { return {nullptr, nullptr, nullptr, index}; }
// The index made where the database's table has none starting with its
// leading columns: true when one is there afterwards (made now or before,
// the instrument's or the PC's), false when the table or one of the
// columns is missing or the index could not be made (the file locked or
// full: the next open tries again).  The index it replaces goes once it
// is made.  No line either way.
[[nodiscard]] bool db_add_index(sqlite3* db, const DbOpeningIndex& index);
constexpr size_t DB_OPENING_TEXT_SIZE = 600;  // the longest built text and its end
// The list db_open_shared prepares each time it opens the shared
// connection on the database path names (the items stay the caller's; an
// empty list prepares nothing); prepared at once when the connection is
// open on it now.  A statement the database cannot compile (a table it
// lacks) is left out without a line: the operation that runs it compiles
// it and reports as it always does.
void db_set_opening_list(const char* path, std::span<const DbOpeningItem> items);

// The texts of the statements the runners here keep (the read scope's and
// the session's begin and end, the schema look-ups).
inline constexpr const char* DB_BEGIN_READ_SQL = "begin;";
inline constexpr const char* DB_BEGIN_WRITE_SQL = "begin immediate;";
inline constexpr const char* DB_COMMIT_SQL = "commit;";
inline constexpr const char* DB_ROLLBACK_SQL = "rollback;";
// The schema table has no index: the look-up stops at the first row of
// that name rather than reading every row to count them.
inline constexpr const char* DB_TABLE_EXISTS_SQL = "select exists(select 1 from sqlite_master where name=?1)";
inline constexpr const char* DB_SCHEMA_VERSION_SQL = "PRAGMA schema_version;";

// Prints "%s: sqlite3_prepare => %s(%d) => %s\n" for a failed prepare.
void db_print_prepare_failure(const char* who, sqlite3* db, int rc);

// ---- Statements without result rows -------------------------------------------
// Runs the first statement of sql.  0 it ran to its end; 1 it could not be
// prepared or did not finish; -100 the file could not be opened (while the
// storage is lent a missing file is not created).
[[nodiscard]] int run_query_database(const char* path, const char* sql);

// A value bound to a statement parameter.  A real that is not finite is
// bound as NULL: "nan" or "inf" never reaches a statement.
struct DbValue {
    enum class Kind : uint8_t { Null, Integer, Real, Text };
    Kind kind = Kind::Null;
    int64_t integer = 0;
    double real = 0;
    const char* text = nullptr;  // nullptr binds NULL
};
DbValue db_null();
DbValue db_int(int64_t value);
DbValue db_real(double value);
DbValue db_text(const char* text);

// Binds values to ?1, ?2, ... in order (a real that is not finite as NULL):
// the first SQLite result that is not SQLITE_OK, else SQLITE_OK.  Texts
// are bound without a copy: each must stay as it is until the statement
// is reset, its bindings cleared or it is finalized (the runners here do
// all of that before they return).
[[nodiscard]] int db_bind_values(sqlite3_stmt* stmt, std::span<const DbValue> values);

// run_query_database with values bound to ?1, ?2, ... in order, on the same
// connection and access-mode rules and with the same results.  *new_id, when
// given, receives the row id an insert got (sqlite3_last_insert_rowid).
[[nodiscard]] int run_bound_query_database(const char* path, const char* sql, std::span<const DbValue> values,
                                           int64_t* new_id = nullptr);

// run_bound_query_database on a statement kept on the shared connection
// (DbKeptStatement): for a text that runs again and again with only its
// values changing, never one with values formatted in.
[[nodiscard]] int run_kept_query_database(const char* path, const char* sql, std::span<const DbValue> values,
                                          int64_t* new_id = nullptr);

// Several statements on one connection, as one transaction: begin, any
// number of writes and reads, then commit.  A session that ends without a
// commit is rolled back, so its writes happen together or not at all.  The
// connection follows run_query_database: the shared one while the instrument
// owns the storage, else one of its own (a missing file is not created).
struct DbSession {
    sqlite3* db = nullptr;
    bool own = false;  // opened for this session
    bool open = false;  // a transaction is running
    DbSession() = default;
    ~DbSession();
    DbSession(const DbSession&) = delete;
    DbSession& operator=(const DbSession&) = delete;
};
// 0 the transaction runs; 1 it could not begin; -100 no connection.
[[nodiscard]] int db_session_begin(DbSession* s, const char* path);
// One statement with bound values: 0 done, 1 failed (the transaction stays
// open for the caller to end).  *new_id as run_bound_query_database.
[[nodiscard]] int db_session_run(DbSession* s, const char* sql, std::span<const DbValue> values,
                                 int64_t* new_id = nullptr);
// The same on a statement kept on the shared connection (DbKeptStatement):
// for a text that runs again and again with only its values changing.
[[nodiscard]] int db_session_run_kept(DbSession* s, const char* sql, std::span<const DbValue> values,
                                      int64_t* new_id = nullptr);
// A read inside the transaction: the first column of the first row as an
// integer.  0 read; 1 no row or NULL; -1 failed.
[[nodiscard]] int db_session_read_int(DbSession* s, const char* sql, std::span<const DbValue> values, int64_t* value);
// 0 committed; 1 the commit failed and everything was rolled back.
[[nodiscard]] int db_session_commit(DbSession* s);
void db_session_rollback(DbSession* s);

// Several reads on the shared connection as one read transaction: they see
// the same state of the file, and the locking and the change check every
// statement would do alone are done once.  Only while the instrument owns
// the storage and no transaction is running; otherwise (and when the begin
// fails) the reads run on their own as always.  The scope's end commits.
// A write on the shared connection (run_query_database and the runners
// beside it, a session's begin) ends the scope first, so that it commits
// on its own as always; the reads after it run on their own.
struct DbReadScope {
    sqlite3* db = nullptr;  // the connection with the read transaction, or none
    DbReadScope();
    ~DbReadScope();
    DbReadScope(const DbReadScope&) = delete;
    DbReadScope& operator=(const DbReadScope&) = delete;
};
// Ends the scope's read transaction now (the scope's end then does nothing).
void db_read_scope_end(DbReadScope* scope);
// True while a read scope's transaction runs on db and has written nothing.
[[nodiscard]] bool db_read_scope_open(sqlite3* db);

// ---- Schema look-ups ----------------------------------------------------------------
// 0 a schema object of that name (table, index, ...) exists; 1 it does not;
// -1 no connection.  A look-up that cannot run or gives no integer count
// answers 0.
[[nodiscard]] int check_if_table_exists(const char* path, const char* table);
// 0-based position of the column (compared without regard to case), or -1.
// On the shared connection a table's column list is read once and kept for
// both look-ups while the connection and its schema stay the same.
[[nodiscard]] int get_column_pos(const char* path, const char* table, const char* column);
// The affinity SQLite gives a column by its declared type (its rules: INT,
// then CHAR, CLOB or TEXT, then BLOB or no type, then REAL, FLOA or DOUB,
// else NUMERIC), read from the same column list; DbAffinityNone when the
// column is not there or the list cannot be read.
enum class DbAffinity { None, Integer, Text, Blob, Real, Numeric };
[[nodiscard]] DbAffinity get_column_affinity(const char* path, const char* table, const char* column);
// 1 every name is a column of the table; 0 otherwise; -1 no connection.
[[nodiscard]] int exist_columns(const char* path, const char* table, const char* const* names, int n);

// ---- Columns of a result row by name -------------------------------------------------
// The first result column of that name (without regard to case); the
// default when there is none or it holds NULL.  The text lives until the
// statement steps again or is finalized.
const char* column_text_by_name(sqlite3_stmt* stmt, const char* name, const char* def);
[[nodiscard]] int32_t column_int_by_name(sqlite3_stmt* stmt, const char* name, int32_t def);
float column_float_by_name(sqlite3_stmt* stmt, const char* name, float def);

// ---- Single values --------------------------------------------------------------------
// The first column of the last row as a double: 0 a number was read; -1
// otherwise (a non-number stores 0).
[[nodiscard]] int run_scalar_query_database_double(const char* path, const char* sql, double* value);
// The first column of the last row as text, cut to the buffer's size: 0 a
// text or NULL (empty) was read; -1 otherwise (the buffer is emptied).
[[nodiscard]] int run_scalar_query_database_char(const char* path, const char* sql, char* buffer, size_t size);

// ---- Diagnostics ------------------------------------------------------------------------
// The text of a primary result code (the extended part is dropped).
const char* get_result_code_text(int code);
// Prints "nrcols %d =>" and each column; returns the number of columns.
int print_row_columns(sqlite3_stmt* stmt);
// Prints one column by its storage class; a BLOB goes to "outdata.%d.png".
// 0; 1 when that file could not be opened.
[[nodiscard]] int print_column_value(sqlite3_stmt* stmt, int column);

// ---- Debugging operations (no caller in the system) ------------------------------------------
[[nodiscard]] int store_wavefile_database(const char* path, const char* table, const void* data, int length);
[[nodiscard]] int load_wavefile_database(const char* path, const char* table, void* buffer, int size);
[[nodiscard]] int store_wavefile_filesystem(const char* file, const char* table, const void* data, int length);
[[nodiscard]] int load_wavefile_filesystem(const char* file, const char* table, void* buffer, int length);
[[nodiscard]] int get_integer_line(const char* path, const char* table, const char* description);
void print_elapsed_time();
// Grows *buffer: the new size (growth step + size, or 1024 for a size
// below 1); the size given when the buffer could not grow.
[[nodiscard]] int addmem(char** buffer, int size);

// Storage class names are printed as SQLite's numbers: 1 INTEGER, 2 FLOAT,
// 3 TEXT, 4 BLOB, 5 NULL.
