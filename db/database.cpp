// database.cpp: connection choice, statement runners and the helpers of
// the table modules.
#include "db/database.h"

#include "board/board.h"
#include "db/db_seam.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <string>
#include <strings.h>
#include <sys/time.h>
#include <unistd.h>

char activeDbPath[DB_PATH_SIZE] = "/home/dodezazo_qorda_mk2.db";  // ROUTE_DB_PATH
sqlite3* sharedDbHandle = nullptr;
int32_t dbAccessMode = 0;

namespace {

int db_verbose = 0;  // entry, exit and per-call lines
uint32_t generation = 0;  // db_generation
bool shared_open_failed = false;  // the last db_open_shared found the file locked or unreadable
int print_verbose = 0;  // print_column_value
int blob_file_counter = 0;  // "outdata.%d.png"
constexpr int ADDMEM_FIRST_STEP = 16384;
int addmem_step = ADDMEM_FIRST_STEP;
int addmem_last = 0;

// The statements kept on the shared connection (DbKeptStatement).
struct KeptSlot {
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    std::string sql;
    bool busy = false;  // handed out to a scope
};
// Where a text was found last, by its address: most texts are the same
// constant every time, so the search looks there first (the slot's text
// is compared as always).
constexpr size_t KEPT_HINTS = 128;
struct KeptStatements {
    KeptSlot slot[DB_KEPT_STATEMENTS_MAX];
    int32_t used = 0;
    int64_t compiles = 0;  // db_kept_compiles
    int16_t hint[KEPT_HINTS] = {};  // a slot index plus one, 0 none
};
size_t kept_hint_of(const char* sql) { return (reinterpret_cast<uintptr_t>(sql) >> 3) % KEPT_HINTS; }
KeptStatements kept;

// What the shared connection prepares as it opens on the database of
// path (db_set_opening_list).
struct Opening {
    char path[DB_PATH_SIZE] = "";
    std::span<const DbOpeningItem> items;
};
Opening opening;
void prepare_opening_list();

// The last statement the runners could not run to its end
// (db_last_failure).
struct LastFailure {
    int code = SQLITE_OK;
};
LastFailure last_failure;

// The read scope whose transaction runs on the shared connection now, or
// none: a write on the shared connection ends it first (db_read_scope_end).
struct ReadScopes {
    DbReadScope* open = nullptr;
};
ReadScopes read_scopes;
void end_open_read_scope()
{
    if (read_scopes.open != nullptr)
        db_read_scope_end(read_scopes.open);
}

struct TimeMark {
    long sec;
    int ms;
};
TimeMark time_start{0, 0}, time_stop{0, 0};

TimeMark take_mark()
{
    struct timeval tv {};
    gettimeofday(&tv, nullptr);
    return {static_cast<long>(tv.tv_sec), static_cast<int>(tv.tv_usec / 1000)};
}

// Every connection the program opens makes its commits durable before they
// return: with the rollback journal, a commit is the journal's deletion,
// and only a synchronous level of EXTRA syncs the folder after it, so that
// a power cut right after an acknowledged store cannot bring the journal
// back and roll the store back.
//
// Setting it reads the schema, which a PC in the middle of a commit keeps
// locked for a moment: the set-up waits for that lock, on the board's
// clock, up to SETUP_WAIT_TRIES x SETUP_WAIT_US.  A set-up that still
// fails makes the open fail (SQLite reports the pragma's error): no
// connection ever stores without durable commits.  The statements of the
// connection then wait for no lock, as before.
constexpr int SETUP_WAIT_TRIES = 100;
constexpr uint64_t SETUP_WAIT_US = 10000;

int wait_for_lock(void*, int tries)
{
    if (tries >= SETUP_WAIT_TRIES)
        return 0;
    board_sleep_us(SETUP_WAIT_US);
    return 1;
}

int durable_commits(sqlite3* db, const char**, const sqlite3_api_routines*)
{
    (void)sqlite3_busy_handler(db, wait_for_lock, nullptr);
    (void)sqlite3_exec(db, "PRAGMA synchronous=EXTRA", nullptr, nullptr, nullptr);
    (void)sqlite3_busy_handler(db, nullptr, nullptr);
    return SQLITE_OK;
}
// Set up before SQLite's first use (the extension's registration is that
// use).  No memory statistics: nothing here reads them, and keeping them
// takes a lock and a counter update on every allocation, a fifth of the
// cost of compiling a statement.  No mutexes either: the program is one
// thread, and every call took and gave back a lock or two.
struct DurableCommits {
    DurableCommits()
    {
        (void)sqlite3_config(SQLITE_CONFIG_SINGLETHREAD);
        (void)sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        (void)sqlite3_auto_extension(reinterpret_cast<void (*)()>(durable_commits));
    }
};
const DurableCommits durable_commits_on_every_connection;

// Flags 18: read-write and exclusive, never create.
constexpr int LENT_OPEN_FLAGS = SQLITE_OPEN_READWRITE | SQLITE_OPEN_EXCLUSIVE;

// The connection of run_query_database and of a session: the shared one
// while the instrument owns the storage, else one of its own.
// The shared connection while the instrument owns the storage.  One that
// could not be opened (the file locked by the PC's commit when the
// storage came back) is opened again here, so that the first operation
// after the lock is gone finds the database; one that was closed stays
// closed.
sqlite3* shared_connection()
{
    if (sharedDbHandle == nullptr && shared_open_failed)
        (void)db_open_shared("OpenDb");
    return sharedDbHandle;
}

sqlite3* open_for_write(const char* path, const char* who, bool* own)
{
    *own = false;
    if (dbAccessMode < 1) {
        // The write is committed as it always was, not with the reads of a
        // scope that runs now.
        end_open_read_scope();
        return shared_connection();
    }
    sqlite3_enable_shared_cache(1);
    sqlite3* db = nullptr;
    std::string file = board_path(path);
    if (sqlite3_open_v2(file.c_str(), &db, LENT_OPEN_FLAGS, nullptr) != SQLITE_OK) {
        printf("%s: Can't open database: %s\n", who, path);
        sqlite3_close(db);
        return nullptr;
    }
    *own = true;
    return db;
}

// The shared connection reads the route database through a memory map of
// up to SHARED_MMAP_BYTES of it: a read of a list whose rows lie one to a
// page through the file (a point's measurements among a round's) then
// touches mapped pages instead of asking the system for each page by a
// read of its own.  Only the reads: SQLite writes the file as before (its
// pages are never written through the map), and a commit is as durable.
// The shared connection is open only while the instrument owns the
// storage (it is closed before the PC is given the disk), so that no
// other writer shortens the file under the map; a connection of an
// operation's own, open while the PC holds the storage, reads as before.
// A file system or an SQLite build without maps reads as before too.
constexpr int64_t SHARED_MMAP_BYTES = int64_t{256} * 1024 * 1024;

void map_for_reading(sqlite3* db)
{
    char sql[64];
    snprintf(sql, sizeof sql, "PRAGMA mmap_size=%" PRId64 ";", SHARED_MMAP_BYTES);
    (void)sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

}  // namespace

int db_bind_values(sqlite3_stmt* stmt, std::span<const DbValue> values)
{
    int i = 1;
    for (const DbValue& v : values) {
        int rc = SQLITE_OK;
        switch (v.kind) {
        case DbValue::Kind::Null: rc = sqlite3_bind_null(stmt, i); break;
        case DbValue::Kind::Integer: rc = sqlite3_bind_int64(stmt, i, v.integer); break;
        case DbValue::Kind::Real:
            rc = std::isfinite(v.real) ? sqlite3_bind_double(stmt, i, v.real) : sqlite3_bind_null(stmt, i);
            break;
        case DbValue::Kind::Text:
            // Not copied: the caller's text lives while the statement runs.
            rc = v.text ? sqlite3_bind_text(stmt, i, v.text, -1, SQLITE_STATIC) : sqlite3_bind_null(stmt, i);
            break;
        }
        if (rc != SQLITE_OK)
            return rc;
        ++i;
    }
    return SQLITE_OK;
}

namespace {

// Prepare, bind, step once on a connection: 0 done, 1 otherwise.
template <typename Statement = DbStatement>
int run_on(sqlite3* db, const char* who, const char* sql, std::span<const DbValue> values, int64_t* new_id)
{
    Statement st;
    int rc = st.prepare(db, sql);
    if (rc != SQLITE_OK) {
        db_print_prepare_failure(who, db, rc);
        last_failure.code = rc & 0xff;
        return 1;
    }
    rc = db_bind_values(st.stmt, values);
    if (rc != SQLITE_OK) {
        printf("%s: sqlite3_bind => %s\n", who, sqlite3_errmsg(db));
        last_failure.code = rc & 0xff;
        return 1;
    }
    rc = sqlite3_step(st.stmt);
    if (db_verbose >= 2)
        printf("%s: sqlite3_step => %s(%d) => %s\n", who, get_result_code_text(rc), rc, sqlite3_errmsg(db));
    if (rc != SQLITE_DONE) {
        last_failure.code = rc & 0xff;
        return 1;
    }
    if (new_id)
        *new_id = sqlite3_last_insert_rowid(db);
    return 0;
}

}  // namespace

// ---- State ----------------------------------------------------------------------

void db_set_active_path(const char* path)
{
    snprintf(activeDbPath, sizeof activeDbPath, "%s", path ? path : "");
    ++generation;
}

uint32_t db_generation() { return generation; }

int db_last_failure() { return last_failure.code; }
void db_failure_reset() { last_failure = LastFailure{}; }

void db_state_reset()
{
    db_set_active_path(ROUTE_DB_PATH);
    dbAccessMode = 0;
    opening = Opening{};
    time_start = time_stop = TimeMark{0, 0};
    blob_file_counter = 0;
    addmem_step = ADDMEM_FIRST_STEP;
    addmem_last = 0;
}

int db_open_shared(const char* caller)
{
    ++generation;
    std::string file = board_path(activeDbPath);
    if (sqlite3_open(file.c_str(), &sharedDbHandle) != SQLITE_OK) {
        printf("%s: Can't open database: %s\n", caller, activeDbPath);
        sqlite3_close(sharedDbHandle);
        sharedDbHandle = nullptr;
        shared_open_failed = true;
        return -1;
    }
    shared_open_failed = false;
    map_for_reading(sharedDbHandle);
    prepare_opening_list();
    return 0;
}

int db_close_shared()
{
    ++generation;
    end_open_read_scope();
    db_kept_reset();
    int rc = sqlite3_close(sharedDbHandle);
    if (rc == SQLITE_OK)
        sharedDbHandle = nullptr;
    shared_open_failed = false;
    return rc;
}

// ---- Connections ------------------------------------------------------------------

sqlite3* OpenDb(const char* path, int sharedUpTo)
{
    if (dbAccessMode <= sharedUpTo)
        return dbAccessMode < 1 ? shared_connection() : sharedDbHandle;
    sqlite3* db = nullptr;
    std::string file = board_path(path);
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
        printf("%s: Can't open database: %s\n", "OpenDb", path);
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

int CloseDb(sqlite3* db, int sharedUpTo)
{
    if (dbAccessMode <= sharedUpTo || !db)
        return 0;
    int rc = sqlite3_close(db);
    if (db_verbose >= 2)
        printf("%s: sqlite3_close => %s\n", "CloseDb", get_result_code_text(rc));
    return rc;
}

void db_kept_reset()
{
    for (int32_t i = 0; i < kept.used; ++i) {
        sqlite3_finalize(kept.slot[i].stmt);
        kept.slot[i] = KeptSlot{};
    }
    kept.used = 0;
    std::fill(std::begin(kept.hint), std::end(kept.hint), int16_t{0});
}

int db_kept_count() { return kept.used; }

int64_t db_kept_compiles() { return kept.compiles; }

int DbKeptStatement::prepare(sqlite3* db, const char* sql)
{
    release();
    if (!db)
        return SQLITE_MISUSE;
    const bool keep = db == sharedDbHandle;
    if (keep) {
        // The texts mostly differ only after a long common start ("select *
        // from tbl_"), so the search compares the lengths first.
        const size_t length = strlen(sql);
        const auto matches = [&](const KeptSlot& k) {
            return k.sql.size() == length && k.db == db && !k.busy && memcmp(k.sql.data(), sql, length) == 0;
        };
        int16_t& hint = kept.hint[kept_hint_of(sql)];
        int32_t found = hint > 0 && hint <= kept.used && matches(kept.slot[hint - 1]) ? hint - 1 : -1;
        for (int32_t i = 0; found < 0 && i < kept.used; ++i)
            if (matches(kept.slot[i]))
                found = i;
        if (found >= 0) {
            KeptSlot& k = kept.slot[found];
            k.busy = true;
            slot = found;
            stmt = k.stmt;
            hint = static_cast<int16_t>(found + 1);
            return SQLITE_OK;
        }
    }
    if (keep)
        ++kept.compiles;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK && !stmt)
        rc = SQLITE_ERROR;
    if (rc == SQLITE_OK && keep && kept.used < DB_KEPT_STATEMENTS_MAX) {
        slot = kept.used++;
        kept.slot[slot] = KeptSlot{db, stmt, sql, true};
        kept.hint[kept_hint_of(sql)] = static_cast<int16_t>(slot + 1);
    }
    return rc;
}

void DbKeptStatement::release()
{
    if (slot < 0) {
        sqlite3_finalize(stmt);
    } else {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        kept.slot[slot].busy = false;
    }
    stmt = nullptr;
    slot = -1;
}

DbKeptStatement::~DbKeptStatement() { release(); }

int DbStatement::prepare(sqlite3* db, const char* sql)
{
    sqlite3_finalize(stmt);
    stmt = nullptr;
    if (!db)
        return SQLITE_MISUSE;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK && !stmt)
        rc = SQLITE_ERROR;
    return rc;
}

void db_print_prepare_failure(const char* who, sqlite3* db, int rc)
{
    printf("%s: sqlite3_prepare => %s(%d) => %s\n", who, get_result_code_text(rc), rc,
           db ? sqlite3_errmsg(db) : "no connection");
}

// ---- Statements without rows ----------------------------------------------------------

int run_query_database(const char* path, const char* sql) { return run_bound_query_database(path, sql, {}, nullptr); }

DbValue db_null() { return DbValue{}; }
DbValue db_int(int64_t value)
{
    DbValue v;
    v.kind = DbValue::Kind::Integer;
    v.integer = value;
    return v;
}
DbValue db_real(double value)
{
    DbValue v;
    v.kind = std::isfinite(value) ? DbValue::Kind::Real : DbValue::Kind::Null;
    v.real = value;
    return v;
}
DbValue db_text(const char* text)
{
    DbValue v;
    v.kind = text ? DbValue::Kind::Text : DbValue::Kind::Null;
    v.text = text;
    return v;
}

namespace {

template <typename Statement>
int run_query(const char* path, const char* sql, std::span<const DbValue> values, int64_t* new_id)
{
    if (db_verbose >= 1)
        printf("%s: entering (qry=%s).\n", "run_query_database", sql);
    bool own = false;
    sqlite3* db = open_for_write(path, "run_query_database", &own);
    if (!db)
        return -100;
    int result = run_on<Statement>(db, "run_query_database", sql, values, new_id);
    if (own)
        sqlite3_close(db);
    if (db_verbose >= 1)
        printf("%s: exiting.\n", "run_query_database");
    return result;
}

}  // namespace

int run_bound_query_database(const char* path, const char* sql, std::span<const DbValue> values, int64_t* new_id)
{
    return run_query<DbStatement>(path, sql, values, new_id);
}

int run_kept_query_database(const char* path, const char* sql, std::span<const DbValue> values, int64_t* new_id)
{
    return run_query<DbKeptStatement>(path, sql, values, new_id);
}

// ---- Sessions -----------------------------------------------------------------------------

DbSession::~DbSession() { db_session_rollback(this); }

namespace {

// A kept statement without values run to its end: true when it did.
bool run_kept(sqlite3* db, const char* sql)
{
    DbKeptStatement st;
    return st.prepare(db, sql) == SQLITE_OK && sqlite3_step(st.stmt) == SQLITE_DONE;
}

}  // namespace

DbReadScope::DbReadScope()
{
    if (dbAccessMode != 0 || sharedDbHandle == nullptr || sqlite3_get_autocommit(sharedDbHandle) == 0)
        return;
    if (run_kept(sharedDbHandle, DB_BEGIN_READ_SQL)) {
        db = sharedDbHandle;
        read_scopes.open = this;
    }
}

DbReadScope::~DbReadScope() { db_read_scope_end(this); }

void db_read_scope_end(DbReadScope* scope)
{
    if (read_scopes.open == scope)
        read_scopes.open = nullptr;
    sqlite3* db = scope->db;
    scope->db = nullptr;
    if (db == nullptr || sqlite3_get_autocommit(db) != 0)
        return;
    if (!run_kept(db, DB_COMMIT_SQL))
        (void)run_kept(db, DB_ROLLBACK_SQL);
}

bool db_read_scope_open(sqlite3* db)
{
    return read_scopes.open != nullptr && read_scopes.open->db == db && db != nullptr &&
        sqlite3_txn_state(db, "main") != SQLITE_TXN_WRITE;
}

int db_session_begin(DbSession* s, const char* path)
{
    db_session_rollback(s);
    s->db = open_for_write(path, "db_session_begin", &s->own);
    if (!s->db)
        return -100;
    // IMMEDIATE: the write lock is taken now, so a PC holding the file makes
    // the session fail here, before anything is written.
    if (run_on<DbKeptStatement>(s->db, "db_session_begin", DB_BEGIN_WRITE_SQL, {}, nullptr) != 0) {
        db_session_rollback(s);
        return 1;
    }
    s->open = true;
    return 0;
}

int db_session_run(DbSession* s, const char* sql, std::span<const DbValue> values, int64_t* new_id)
{
    if (!s->open)
        return 1;
    return run_on(s->db, "db_session_run", sql, values, new_id);
}

int db_session_run_kept(DbSession* s, const char* sql, std::span<const DbValue> values, int64_t* new_id)
{
    if (!s->open)
        return 1;
    return run_on<DbKeptStatement>(s->db, "db_session_run", sql, values, new_id);
}

int db_session_read_int(DbSession* s, const char* sql, std::span<const DbValue> values, int64_t* value)
{
    if (!s->open)
        return -1;
    DbStatement st;
    int rc = st.prepare(s->db, sql);
    if (rc != SQLITE_OK) {
        db_print_prepare_failure("db_session_read_int", s->db, rc);
        return -1;
    }
    if (db_bind_values(st.stmt, values) != SQLITE_OK)
        return -1;
    rc = sqlite3_step(st.stmt);
    if (rc == SQLITE_DONE)
        return 1;
    if (rc != SQLITE_ROW)
        return -1;
    if (sqlite3_column_type(st.stmt, 0) == SQLITE_NULL)
        return 1;
    *value = sqlite3_column_int64(st.stmt, 0);
    return 0;
}

int db_session_commit(DbSession* s)
{
    if (!s->open)
        return 1;
    int rc = run_on<DbKeptStatement>(s->db, "db_session_commit", DB_COMMIT_SQL, {}, nullptr);
    if (rc == 0)
        s->open = false;
    db_session_rollback(s);
    return rc;
}

void db_session_rollback(DbSession* s)
{
    // The rollback after a failure is not that failure: a commit SQLite has
    // rolled back already makes it fail, and the cause stays the commit's.
    const LastFailure failure = last_failure;
    if (s->open && s->db)
        (void)run_on<DbKeptStatement>(s->db, "db_session_rollback", DB_ROLLBACK_SQL, {}, nullptr);
    last_failure = failure;
    s->open = false;
    if (s->own && s->db)
        sqlite3_close(s->db);
    s->db = nullptr;
    s->own = false;
}

// ---- Schema look-ups ------------------------------------------------------------------------

int check_if_table_exists(const char* path, const char* table)
{
    if (db_verbose >= 1)
        printf("%s: entering (table=%s).\n", __func__, table);
    DbConnection c(path);
    if (!c.db)
        return -1;
    int result = 0;
    DbKeptStatement st;
    if (st.prepare(c.db, DB_TABLE_EXISTS_SQL) != SQLITE_OK)
        return result;
    sqlite3_bind_text(st.stmt, 1, table, -1, SQLITE_TRANSIENT);
    int rc = sqlite3_step(st.stmt);
    int cols = sqlite3_column_count(st.stmt);
    if (cols != 1)
        printf("normally only one and not %d column(s) should be found:\n\n", cols);
    if (rc == SQLITE_ROW) {
        if (sqlite3_column_type(st.stmt, 0) == SQLITE_INTEGER)
            result = sqlite3_column_int(st.stmt, 0) != 0 ? 0 : 1;
        else
            printf("no integer column found looking up table %s.\n", table);
    }
    if (db_verbose >= 1)
        printf("%s: exiting.\n", __func__);
    return result;
}

namespace {

// The column lists of tables read on the shared connection, in the order
// of the table_info pragma (a column's position is its place in the list).
// They hold while the same connection stays open (db_generation) and its
// schema is the same (SQLite's schema version, which every change of a
// table's columns raises); either change drops them all.  None is kept
// inside a transaction that writes (one rolled back takes its schema
// changes with it); a read transaction changes no schema.
constexpr int KEPT_TABLES_MAX = 12;
constexpr int KEPT_COLUMNS_MAX = 320;
constexpr size_t KEPT_NAME_SIZE = 48;
struct KeptTable {
    char name[KEPT_NAME_SIZE];
    int32_t first;  // its columns: column[first .. first + count - 1]
    int32_t count;  // 0: no such table (the pragma gave no row)
};
struct KeptColumns {
    uint32_t generation = 0;
    int64_t schema = -1;
    int32_t tables = 0;
    int32_t columns = 0;
    KeptTable table[KEPT_TABLES_MAX];
    char column[KEPT_COLUMNS_MAX][KEPT_NAME_SIZE];
    DbAffinity affinity[KEPT_COLUMNS_MAX];
};
KeptColumns kept_columns;

// The schema version of db, or -1 when it cannot be read.
int64_t schema_version(sqlite3* db)
{
    DbKeptStatement st;
    if (st.prepare(db, DB_SCHEMA_VERSION_SQL) != SQLITE_OK || sqlite3_step(st.stmt) != SQLITE_ROW)
        return -1;
    return sqlite3_column_int64(st.stmt, 0);
}

// Where a verdict on db's plans holds now (nowhere: schema -1).
DbPlanKey db_plan_key(sqlite3* db)
{
    if (db == nullptr || db != sharedDbHandle || dbAccessMode != 0)
        return {};
    const int64_t schema = schema_version(db);
    return schema >= 0 ? DbPlanKey{schema, generation, db} : DbPlanKey{};
}

}  // namespace

bool db_plan_verdict(sqlite3* db, DbPlanVerdict* verdict, bool (*judge)(sqlite3*))
{
    const DbPlanKey key = db_plan_key(db);
    if (key.keeps() && verdict->key == key)
        return verdict->value;
    const bool value = judge(db);
    *verdict = key.keeps() ? DbPlanVerdict{key, value} : DbPlanVerdict{};
    return value;
}

namespace {

// The affinity of a declared type, by SQLite's rules in their order.
DbAffinity affinity_of(const char* declared)
{
    if (declared == nullptr || *declared == '\0')
        return DbAffinity::Blob;
    const size_t length = strlen(declared);
    const auto has = [declared, length](const char* part) {
        const size_t n = strlen(part);
        for (size_t i = 0; i + n <= length; ++i)
            if (strncasecmp(declared + i, part, n) == 0)
                return true;
        return false;
    };
    if (has("INT"))
        return DbAffinity::Integer;
    if (has("CHAR") || has("CLOB") || has("TEXT"))
        return DbAffinity::Text;
    if (has("BLOB"))
        return DbAffinity::Blob;
    if (has("REAL") || has("FLOA") || has("DOUB"))
        return DbAffinity::Real;
    return DbAffinity::Numeric;
}

// "PRAGMA table_info('<table>')" prepared on db: the pragma itself costs
// less than the table-valued pragma_table_info, which runs it inside a
// virtual table.  The rows' second column is the column's name, the third
// its declared type.
int prepare_table_info(DbStatement* st, sqlite3* db, const char* table)
{
    char sql[200];
    sqlite3_snprintf(sizeof sql, sql, "PRAGMA table_info('%q')", table);
    return st->prepare(db, sql);
}

// The column list of table on db: the kept one, read once and kept when
// db is the shared connection and nothing prevents it; nullptr when it is
// not kept (the caller reads the pragma itself).
const KeptTable* kept_table(sqlite3* db, const char* table)
{
    KeptColumns& k = kept_columns;
    if (db != sharedDbHandle || sqlite3_txn_state(db, "main") == SQLITE_TXN_WRITE || strlen(table) >= KEPT_NAME_SIZE)
        return nullptr;
    const int64_t schema = schema_version(db);
    if (schema < 0)
        return nullptr;
    if (k.generation != generation || k.schema != schema) {
        k.tables = 0;
        k.columns = 0;
        k.generation = generation;
        k.schema = schema;
    }
    for (int32_t i = 0; i < k.tables; ++i)
        if (strcmp(k.table[i].name, table) == 0)
            return &k.table[i];
    if (k.tables >= KEPT_TABLES_MAX)
        return nullptr;
    DbStatement st;
    ++kept.compiles;
    if (prepare_table_info(&st, db, table) != SQLITE_OK)
        return nullptr;
    KeptTable& t = k.table[k.tables];
    t.first = k.columns;
    t.count = 0;
    while (sqlite3_step(st.stmt) == SQLITE_ROW) {
        const char* name = reinterpret_cast<const char*>(sqlite3_column_text(st.stmt, 1));
        if (!name || strlen(name) >= KEPT_NAME_SIZE || t.first + t.count >= KEPT_COLUMNS_MAX)
            return nullptr;  // not kept: the caller reads it again itself
        snprintf(k.column[t.first + t.count], KEPT_NAME_SIZE, "%s", name);
        k.affinity[t.first + t.count] = affinity_of(reinterpret_cast<const char*>(sqlite3_column_text(st.stmt, 2)));
        ++t.count;
    }
    snprintf(t.name, sizeof t.name, "%s", table);
    k.columns += t.count;
    ++k.tables;
    return &t;
}

int read_column_pos(sqlite3* db, const char* table, const char* column)
{
    DbStatement st;
    if (prepare_table_info(&st, db, table) != SQLITE_OK)
        return -1;
    for (int row = 0; sqlite3_step(st.stmt) == SQLITE_ROW; ++row) {
        const char* name = reinterpret_cast<const char*>(sqlite3_column_text(st.stmt, 1));
        if (name && strcasecmp(name, column) == 0)
            return row;
    }
    return -1;
}

// Compiles every item of the opening list on the shared connection and
// keeps it, without a line for one that does not compile.
void prepare_opening_list()
{
    sqlite3* db = sharedDbHandle;
    if (db == nullptr || strcmp(opening.path, activeDbPath) != 0)
        return;
    for (const DbOpeningItem& item : opening.items) {
        if (item.index != nullptr) {
            (void)db_add_index(db, *item.index);
            continue;
        }
        if (item.columns_of != nullptr) {
            (void)kept_table(db, item.columns_of);
            continue;
        }
        char built[DB_OPENING_TEXT_SIZE];
        const char* sql = item.text;
        if (item.build != nullptr)
            sql = item.build(built, sizeof built) ? built : nullptr;
        if (sql == nullptr)
            continue;
        // Found kept or compiled and kept; handed back unrun at the end
        // of the scope.
        DbKeptStatement st;
        (void)st.prepare(db, sql);
    }
}

bool column_in_list(const char* name, const char* const* names, int n)
{
    for (int i = 0; i < n; ++i)
        if (strcasecmp(name, names[i]) == 0) {
            printf("column %s found \n", name);
            return true;
        }
    return false;
}

// True when the columns of the index named start with those of leading
// (names apart by commas, blanks around them ignored, in any case).
bool index_leads_with(sqlite3* db, const char* index, const char* leading)
{
    DbStatement st;
    if (st.prepare(db, "select name from pragma_index_info(?1) order by seqno;") != SQLITE_OK)
        return false;
    const DbValue values[] = {db_text(index)};
    if (db_bind_values(st.stmt, values) != SQLITE_OK)
        return false;
    const char* p = leading;
    while (*p != '\0') {
        while (*p == ' ' || *p == ',')
            ++p;
        size_t n = 0;
        while (p[n] != '\0' && p[n] != ',' && p[n] != ' ')
            ++n;
        if (n == 0)
            break;
        if (sqlite3_step(st.stmt) != SQLITE_ROW)
            return false;
        // A column of an expression has no name.
        const char* name = reinterpret_cast<const char*>(sqlite3_column_text(st.stmt, 0));
        if (name == nullptr || strlen(name) != n || strncasecmp(name, p, n) != 0)
            return false;
        p += n;
    }
    return true;
}

// True when an index of table starts with the columns of leading.
bool has_leading_index(sqlite3* db, const char* table, const char* leading)
{
    DbStatement st;
    if (st.prepare(db, "select name from pragma_index_list(?1);") != SQLITE_OK)
        return false;
    const DbValue values[] = {db_text(table)};
    if (db_bind_values(st.stmt, values) != SQLITE_OK)
        return false;
    while (sqlite3_step(st.stmt) == SQLITE_ROW) {
        const char* name = reinterpret_cast<const char*>(sqlite3_column_text(st.stmt, 0));
        if (name != nullptr && index_leads_with(db, name, leading))
            return true;
    }
    return false;
}

// Runs one statement of text to its end: true when it ran.
bool run_once(sqlite3* db, const char* sql)
{
    DbStatement st;
    return st.prepare(db, sql) == SQLITE_OK && sqlite3_step(st.stmt) == SQLITE_DONE;
}

}  // namespace

bool db_add_index(sqlite3* db, const DbOpeningIndex& index)
{
    if (db == nullptr)
        return false;
    if (has_leading_index(db, index.table, index.leading))
        return true;
    // A missing table or column does not compile.
    char sql[DB_OPENING_TEXT_SIZE];
    if (snprintf(sql, sizeof sql, "CREATE INDEX IF NOT EXISTS %s ON %s (%s);", index.name, index.table,
                 index.columns) >= static_cast<int>(sizeof sql) ||
        !run_once(db, sql))
        return false;
    if (index.replaces != nullptr &&
        snprintf(sql, sizeof sql, "DROP INDEX IF EXISTS %s;", index.replaces) < static_cast<int>(sizeof sql))
        (void)run_once(db, sql);  // a drop that fails leaves an index that still serves
    return true;
}

void db_set_opening_list(const char* path, std::span<const DbOpeningItem> items)
{
    snprintf(opening.path, sizeof opening.path, "%s", path ? path : "");
    opening.items = items;
    prepare_opening_list();
}

int get_column_pos(const char* path, const char* table, const char* column)
{
    DbConnection c(path);
    if (!c.db)
        return -1;
    // A column's position does not change while the schema stays the same.
    const KeptTable* t = kept_table(c.db, table);
    if (!t)
        return read_column_pos(c.db, table, column);
    for (int32_t i = 0; i < t->count; ++i)
        if (strcasecmp(kept_columns.column[t->first + i], column) == 0)
            return i;
    return -1;
}

DbAffinity get_column_affinity(const char* path, const char* table, const char* column)
{
    DbConnection c(path);
    if (!c.db)
        return DbAffinity::None;
    if (const KeptTable* t = kept_table(c.db, table)) {
        for (int32_t i = 0; i < t->count; ++i)
            if (strcasecmp(kept_columns.column[t->first + i], column) == 0)
                return kept_columns.affinity[t->first + i];
        return DbAffinity::None;
    }
    DbStatement st;
    if (prepare_table_info(&st, c.db, table) != SQLITE_OK)
        return DbAffinity::None;
    while (sqlite3_step(st.stmt) == SQLITE_ROW) {
        const char* name = reinterpret_cast<const char*>(sqlite3_column_text(st.stmt, 1));
        if (name && strcasecmp(name, column) == 0)
            return affinity_of(reinterpret_cast<const char*>(sqlite3_column_text(st.stmt, 2)));
    }
    return DbAffinity::None;
}

int exist_columns(const char* path, const char* table, const char* const* names, int n)
{
    DbConnection c(path);
    if (!c.db)
        return -1;
    int hits = 0;
    bool any = false;
    if (const KeptTable* t = kept_table(c.db, table)) {
        for (int32_t i = 0; i < t->count; ++i) {
            any = true;
            if (column_in_list(kept_columns.column[t->first + i], names, n))
                ++hits;
        }
    } else {
        DbStatement st;
        if (prepare_table_info(&st, c.db, table) != SQLITE_OK)
            return 0;
        while (sqlite3_step(st.stmt) == SQLITE_ROW) {
            any = true;
            const char* name = reinterpret_cast<const char*>(sqlite3_column_text(st.stmt, 1));
            if (name && column_in_list(name, names, n))
                ++hits;
        }
    }
    // A table that does not exist has no columns, and so none of the names.
    if (!any)
        return 0;
    return hits == n ? 1 : 0;
}

// ---- Columns by name ----------------------------------------------------------------------------

namespace {
int column_index(sqlite3_stmt* stmt, const char* name)
{
    int n = sqlite3_column_count(stmt);
    for (int i = 0; i < n; ++i) {
        const char* c = sqlite3_column_name(stmt, i);
        // The first letters first: strcasecmp is the costly part of a row.
        if (c && (c[0] | 0x20) == (name[0] | 0x20) && strcasecmp(c, name) == 0)
            return sqlite3_column_type(stmt, i) == SQLITE_NULL ? -1 : i;
    }
    return -1;
}
}  // namespace

const char* column_text_by_name(sqlite3_stmt* stmt, const char* name, const char* def)
{
    int i = column_index(stmt, name);
    return i < 0 ? def : reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
}

int32_t column_int_by_name(sqlite3_stmt* stmt, const char* name, int32_t def)
{
    int i = column_index(stmt, name);
    return i < 0 ? def : sqlite3_column_int(stmt, i);
}

float column_float_by_name(sqlite3_stmt* stmt, const char* name, float def)
{
    int i = column_index(stmt, name);
    return i < 0 ? def : static_cast<float>(sqlite3_column_double(stmt, i));
}

// ---- Single values --------------------------------------------------------------------------------

namespace {

// The first column of every row of sql, each handed to take, whose result
// for the last row is the query's; -1 no connection, not prepared or no row.
template <typename F>
int scalar_rows(const char* who, const char* path, const char* sql, F take)
{
    if (db_verbose >= 2)
        printf("%s: entering (qry=%s).\n", who, sql);
    DbConnection c(path);
    if (!c.db)
        return -1;
    DbStatement st;
    int rc = st.prepare(c.db, sql);
    if (rc != SQLITE_OK) {
        db_print_prepare_failure(who, c.db, rc);
        return -1;
    }
    int result = -1;
    while (sqlite3_step(st.stmt) == SQLITE_ROW)
        result = take(st.stmt, sqlite3_column_type(st.stmt, 0));
    return result;
}

}  // namespace

int run_scalar_query_database_double(const char* path, const char* sql, double* value)
{
    const char* who = __func__;
    return scalar_rows(who, path, sql, [&](sqlite3_stmt* s, int type) {
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
            *value = sqlite3_column_double(s, 0);
            return 0;
        }
        printf("%s: 1st column type isn't INTEGER or FLOAT! Cannot parse correctly.\n", who);
        *value = 0;
        return -1;
    });
}

int run_scalar_query_database_char(const char* path, const char* sql, char* buffer, size_t size)
{
    const char* who = __func__;
    return scalar_rows(who, path, sql, [&](sqlite3_stmt* s, int type) {
        if (type == SQLITE_TEXT) {
            snprintf(buffer, size, "%s", reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
            return 0;
        }
        if (size)
            buffer[0] = 0;
        if (type == SQLITE_NULL)
            return 0;
        printf("%s: 1st column type isn't TEXT! Cannot parse correctly.\n", who);
        return -1;
    });
}

// ---- Diagnostics ------------------------------------------------------------------------------------

const char* get_result_code_text(int code)
{
    static constexpr const char* texts[] = {
        "OK -- Successful result",
        "ERROR -- SQL error or missing database",
        "INTERNAL -- An internal logic error in SQLite",
        "PERM -- Access permission denied",
        "ABORT -- Callback routine requested an abort",
        "BUSY -- The database file is locked",
        "LOCKED -- A table in the database is locked",
        "NOMEM -- A malloc() failed",
        "READONLY -- Attempt to write a readonly database",
        "INTERRUPT -- Operation terminated by sqlite_interrupt()",
        "IOERR -- Some kind of disk I/O error occurred",
        "CORRUPT -- The database disk image is malformed",
        "NOTFOUND -- (Internal Only) Table or record not found",
        "FULL -- Insertion failed because database is full",
        "CANTOPEN -- Unable to open the database file",
        "PROTOCOL -- Database lock protocol error",
        "EMPTY -- (Internal Only) Database table is empty",
        "SCHEMA -- The database schema changed",
        "TOOBIG -- Too much data for one row of a table",
        "CONSTRAINT -- Abort due to contraint violation",
        "MISMATCH -- Data type mismatch",
        "MISUSE -- Library used incorrectly",
        "NOLFS -- Uses OS features not supported on host",
        "AUTH -- Authorization denied",
        "SQLITE_FORMAT -- Auxiliary database format error",
        "SQLITE_RANGE -- 2nd parameter to sqlite3_bind out of range",
        "SQLITE_NOTADB -- File opened that is not a database file",
    };
    if (code == SQLITE_ROW)
        return "SQLITE_ROW -- sqlite3_step() has another row ready";
    if (code == SQLITE_DONE)
        return "SQLITE_DONE -- sqlite3_step() has finished executing";
    // An extended code carries its primary code in the low byte.
    int primary = code & 0xFF;
    if (code >= 0 && primary < static_cast<int>(sizeof texts / sizeof texts[0]))
        return texts[primary];
    return "UNKNOWN -- Result code not known";
}

int print_row_columns(sqlite3_stmt* stmt)
{
    int n = sqlite3_column_count(stmt);
    printf("nrcols %d =>", n);
    for (int i = 0; i < n; ++i)
        (void)print_column_value(stmt, i);
    return n;
}

int print_column_value(sqlite3_stmt* stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER: printf(print_verbose ? "int %d int \n" : "%d int ", sqlite3_column_int(stmt, column)); break;
    case SQLITE_FLOAT:
        printf(print_verbose ? "float %f float\n" : "%f float", sqlite3_column_double(stmt, column));
        break;
    case SQLITE_TEXT:
        printf(print_verbose ? "text %s text\n" : "%s text",
               reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)));
        break;
    case SQLITE_NULL: printf("Null "); break;
    case SQLITE_BLOB: {
        char name[32];
        snprintf(name, sizeof name, "outdata.%d.png", blob_file_counter++);
        int fd = open(name, O_RDWR | O_CREAT, 0600);
        if (fd < 0) {
            fprintf(stderr, "Can't open data: %s\n", strerror(errno));
            return 1;
        }
        const void* data = sqlite3_column_blob(stmt, column);
        int size = sqlite3_column_bytes(stmt, column);
        if (size > 0 && write(fd, data, static_cast<size_t>(size)) != size)
            fprintf(stderr, "Can't write data: %s\n", strerror(errno));
        close(fd);
        if (print_verbose)
            printf("blob \n");
        break;
    }
    default: printf(" *Cannot determine SQLITE TYPE* col=%d ", column); break;
    }
    return 0;
}

// ---- Debugging operations ----------------------------------------------------------------------------

namespace {

// Steps the select sql on db, values bound to ?1, ?2, ..., and hands every
// column of every row to take (statement, column, storage class).  A step
// that fails counts as an error and the statement is stepped again, which
// starts it over; the sixth error ends it with "TOO much errors..
// exiting." and -1.  0 at its end (the statement left reset) or when sql
// does not compile (after the line that says why).
template <typename F>
int select_columns(sqlite3* db, const char* sql, std::span<const DbValue> values, F take)
{
    DbStatement st;
    int rc = st.prepare(db, sql);
    if (rc != SQLITE_OK) {
        printf("sqlite3_prepare => %s(%d) => %s\n", get_result_code_text(rc), rc, sqlite3_errmsg(db));
        return 0;
    }
    (void)db_bind_values(st.stmt, values);
    int errors = 0;
    for (;;) {
        rc = sqlite3_step(st.stmt);
        if (rc == SQLITE_ROW) {
            int n = sqlite3_column_count(st.stmt);
            for (int i = 0; i < n; ++i)
                take(st.stmt, i, sqlite3_column_type(st.stmt, i));
        } else if (rc == SQLITE_DONE) {
            sqlite3_reset(st.stmt);
            return 0;
        } else if (++errors >= 6) {
            printf("TOO much errors.. exiting.");
            return -1;
        }
    }
}

}  // namespace

int store_wavefile_database(const char* path, const char* table, const void* data, int length)
{
    time_start = take_mark();
    int result = 0;
    {
        DbConnection c(path);
        if (!c.db)
            return -100;
        char sql[200];
        snprintf(sql, sizeof sql, "insert into %s (des,b) values ('myfile: record.wav',?);", table);
        DbStatement st;
        if (st.prepare(c.db, sql) != SQLITE_OK) {
            fprintf(stderr, "%s: sqlite3_prepare => %d, %s\n", __func__, sqlite3_errcode(c.db), sqlite3_errmsg(c.db));
        } else {
            sqlite3_bind_blob(st.stmt, 1, data, length, SQLITE_STATIC);
            int rc = sqlite3_step(st.stmt);
            if (rc != SQLITE_DONE) {
                if (db_verbose >= 1)
                    fprintf(stderr, "%s: error code %d, %s\n", __func__, rc, sqlite3_errmsg(c.db));
                result = -1;
            }
        }
    }
    time_stop = take_mark();
    printf("%s ", __func__);
    print_elapsed_time();
    return result;
}

int load_wavefile_database(const char* path, const char* table, void* buffer, int size)
{
    time_start = take_mark();
    int result = 0;
    {
        DbConnection c(path);
        if (!c.db)
            return -100;
        char sql[200];
        snprintf(sql, sizeof sql, "select * from %s;\n", table);
        result = select_columns(c.db, sql, {}, [&](sqlite3_stmt* s, int i, int type) {
            if (type == SQLITE_BLOB) {
                int bytes = sqlite3_column_bytes(s, i);
                if (bytes > size)
                    bytes = size;
                if (bytes > 0)
                    memcpy(buffer, sqlite3_column_blob(s, i), static_cast<size_t>(bytes));
            } else if (type == SQLITE_TEXT && db_verbose >= 1) {
                printf("%s\n", reinterpret_cast<const char*>(sqlite3_column_text(s, i)));
            }
        });
    }
    time_stop = take_mark();
    printf("%s ", __func__);
    print_elapsed_time();
    return result;
}

namespace {
int file_transfer(const char* file, const void* out, void* in, int length, const char* who)
{
    time_start = take_mark();
    char name[100];
    snprintf(name, sizeof name, "%s", file);
    int fd = open(name, O_RDWR | O_CREAT, 0600);
    if (fd < 0) {
        fprintf(stderr, "Can't open data: %s\n", strerror(errno));
        return -1;
    }
    ssize_t n = out ? write(fd, out, static_cast<size_t>(length)) : read(fd, in, static_cast<size_t>(length));
    (void)n;
    close(fd);
    time_stop = take_mark();
    printf("%s ", who);
    print_elapsed_time();
    return 0;
}
}  // namespace

int store_wavefile_filesystem(const char* file, const char*, const void* data, int length)
{
    return file_transfer(file, data, nullptr, length, __func__);
}

int load_wavefile_filesystem(const char* file, const char*, void* buffer, int length)
{
    return file_transfer(file, nullptr, buffer, length, __func__);
}

int get_integer_line(const char* path, const char* table, const char* description)
{
    int result = 0;
    {
        DbConnection c(path);
        if (!c.db)
            return -100;
        char sql[200];
        snprintf(sql, sizeof sql, "select * from %s where des=?1;", table);
        const DbValue values[] = {db_text(description)};
        result = select_columns(c.db, sql, values, [](sqlite3_stmt* s, int i, int type) {
            switch (type) {
            case SQLITE_INTEGER:
                if (db_verbose >= 1)
                    printf("column type integer: %d\n", sqlite3_column_int(s, i));
                break;
            case SQLITE_TEXT:
                if (db_verbose >= 1)
                    printf("column type text: %s\n", reinterpret_cast<const char*>(sqlite3_column_text(s, i)));
                break;
            case SQLITE_BLOB:
                if (db_verbose >= 1)
                    printf("column type blob.\n");
                break;
            default: printf("unknown column type!\n"); break;
            }
        });
    }
    printf("%s: sqlite3_close => %s\n", __func__, get_result_code_text(SQLITE_OK));
    return result;
}

void print_elapsed_time()
{
    long sec = time_stop.sec - time_start.sec;
    long ms = time_stop.ms - time_start.ms;
    if (time_stop.ms < time_start.ms) {
        --sec;
        ms += 1000;
    }
    printf("time start = %ld.%03d", time_start.sec, time_start.ms);
    printf("\tstop = %ld.%03d", time_stop.sec, time_stop.ms);
    printf("\telapsed = %ld.%03ld\n", sec, ms);
}

int addmem(char** buffer, int size)
{
    int new_size = size >= 1 ? addmem_step + size : 1024;
    addmem_step *= 2;
    void* p = realloc(*buffer, static_cast<size_t>(new_size));
    if (!p) {
        fprintf(stderr, "Can't allocate memory in addmem\n");
        return size;
    }
    *buffer = static_cast<char*>(p);
    addmem_last = new_size;
    return new_size;
}
