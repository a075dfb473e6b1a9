// Connection choice, statement runners and schema helpers on real files.
#include "db/database.h"

#include "db/node.h"
#include "db/table_rows.h"
#include "db_fixture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <sys/stat.h>

using dbtest::DbTest;
using dbtest::exec_sql;
using dbtest::query_int;
using dbtest::query_text;

namespace {

bool host_file_exists(const char* path)
{
    struct stat st {};
    return stat(board_path(path).c_str(), &st) == 0;
}

TEST_F(DbTest, WhileTheInstrumentOwnsTheStorageEveryOperationSharesOneConnection)
{
    sqlite3* a = OpenDb(db, 0);
    sqlite3* b = OpenDb("/home/elsewhere.db", 0);
    EXPECT_EQ(a, sharedDbHandle);
    EXPECT_EQ(b, sharedDbHandle);
    EXPECT_EQ(CloseDb(a, 1), 0);
    EXPECT_EQ(CloseDb(b, 1), 0);
    // Still open: a statement runs on it.
    EXPECT_EQ(run_query_database(db, "insert into tbl_mast_grease values (7, 'x');"), 0);
    EXPECT_FALSE(host_file_exists("/home/elsewhere.db"));
}

TEST_F(DbTest, ABoundReadIsCompiledOnceOnTheSharedConnectionAndClosesWithIt)
{
    exec_sql(db,
             "insert into tbl_mast_nodes (node_id, node_name, node_parentid, node_key) values "
             "(1, 'Site', null, 0), (2, 'Pump', 1, 1), (3, 'Bearing', 2, 3);");
    const int before = db_kept_count();
    struct Case {
        int64_t id;
        int rc;
        const char* name;
    };
    const Case cases[] = {{3, 0, "Bearing"}, {2, 0, "Pump"}, {1, 0, "Site"}, {4, -1, ""}, {3, 0, "Bearing"}};
    for (const Case& c : cases) {
        NodeRecord node{};
        EXPECT_EQ(getNode(c.id, db, &node), c.rc) << c.id;
        EXPECT_STREQ(node.node_name, c.name) << c.id;
    }
    // One statement for every point read, kept; each read left it reset, so
    // a writer on a connection of its own is not held back by it.
    EXPECT_EQ(db_kept_count(), before + 1);
    exec_sql(db, "update tbl_mast_nodes set node_name='Motor' where node_id=2;");
    NodeRecord node{};
    EXPECT_EQ(getNode(2, db, &node), 0);
    EXPECT_STREQ(node.node_name, "Motor");
    // Closing finalizes it: the close succeeds and nothing stays kept.
    ASSERT_EQ(db_close_shared(), SQLITE_OK);
    EXPECT_EQ(db_kept_count(), 0);
    ASSERT_EQ(db_open_shared("test"), 0);
    EXPECT_EQ(getNode(3, db, &node), 0);
    EXPECT_STREQ(node.node_name, "Bearing");
}

TEST_F(DbTest, TheSameBoundReadInsideItselfGetsAStatementOfItsOwn)
{
    exec_sql(db, "insert into tbl_mast_grease values (1, 'a'), (2, 'b'), (3, 'c');");
    const char* sql = "select grease_type from tbl_mast_grease where grease_id>=?1 order by grease_id;";
    std::string seen;
    const DbValue from_one[] = {db_int(1)};
    EXPECT_TRUE(db_each_bound_row(sharedDbHandle, "test", sql, from_one, 0, [&](sqlite3_stmt* outer) {
        seen += reinterpret_cast<const char*>(sqlite3_column_text(outer, 0));
        const DbValue from_two[] = {db_int(2)};
        (void)db_each_bound_row(sharedDbHandle, "test", sql, from_two, 0, [&](sqlite3_stmt* inner) {
            seen += reinterpret_cast<const char*>(sqlite3_column_text(inner, 0));
            return true;
        });
        seen += '|';
        return true;
    }));
    EXPECT_EQ(seen, "abc|bbc|cbc|");
}

TEST_F(DbTest, WhileLentABoundReadKeepsNothing)
{
    exec_sql(db,
             "insert into tbl_mast_nodes (node_id, node_name, node_parentid, node_key) values (1, 'Site', null, 0);");
    lend_storage();
    const int before = db_kept_count();
    NodeRecord node{};
    EXPECT_EQ(getNode(1, db, &node), 0);
    EXPECT_STREQ(node.node_name, "Site");
    EXPECT_EQ(db_kept_count(), before);
}

TEST_F(DbTest, WhileLentAMissingFileIsCreatedByOpenDbButNotByRunQuery)
{
    lend_storage();
    EXPECT_EQ(run_query_database("/home/missing.db", "create table t (x);"), -100);
    EXPECT_FALSE(host_file_exists("/home/missing.db"));
    sqlite3* c = OpenDb("/home/created.db", 0);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, sharedDbHandle);
    EXPECT_EQ(CloseDb(c, 1), SQLITE_OK);
    EXPECT_TRUE(host_file_exists("/home/created.db"));
}

TEST_F(DbTest, WhileLentEveryOperationWorksOnTheFileOfItsPath)
{
    lend_storage();
    EXPECT_EQ(run_query_database(db, "insert into tbl_mast_grease values (3, 'Lithium');"), 0);
    EXPECT_EQ(check_if_table_exists(db, "tbl_mast_grease"), 0);
    EXPECT_EQ(get_column_pos(db, "tbl_mast_grease", "grease_type"), 1);
    double v = 0;
    EXPECT_EQ(run_scalar_query_database_double(db, "select max(grease_id) from tbl_mast_grease;", &v), 0);
    EXPECT_EQ(v, 3.0);
    EXPECT_EQ(query_int("/home/other.db", "select count(*) from sqlite_master where name='tbl_mast_grease';"), 0);
}

TEST_F(DbTest, RunQueryRunsOnlyTheFirstStatementAndReportsAnUnfinishedOne)
{
    EXPECT_EQ(run_query_database(db,
                                 "insert into tbl_mast_grease values (1, 'a'); insert into tbl_mast_grease values "
                                 "(2, 'b');"),
              0);
    EXPECT_EQ(query_int(db, "select count(*) from tbl_mast_grease;"), 1);
    EXPECT_EQ(run_query_database(db, "insert into tbl_mast_grease values (1, 'again');"), 1);  // primary key
    EXPECT_EQ(run_query_database(db, "insert into no_such_table values (1);"), 1);
    EXPECT_EQ(run_query_database(db, ""), 1);
}

TEST_F(DbTest, BoundTextsAreStoredAsTheyStandAndNonFiniteRealsAsNull)
{
    const char* name = "O'Brien'); drop table tbl_mast_grease; --";
    int64_t id = 0;
    const DbValue values[] = {db_text(name), db_real(NAN), db_real(INFINITY), db_real(2.5)};
    ASSERT_EQ(run_bound_query_database(db,
                                       "insert into tbl_mast_greasegun (greasegun_name, amount_of_grease_half_stroke) "
                                       "values (?1, ?2), ('second', ?3), ('third', ?4);",
                                       values, &id),
              0);
    EXPECT_EQ(id, 3);
    EXPECT_EQ(query_text(db, "select greasegun_name from tbl_mast_greasegun where greasegun_id=1;"), name);
    EXPECT_EQ(query_text(db, "select amount_of_grease_half_stroke from tbl_mast_greasegun where greasegun_id=1;"),
              "NULL");
    EXPECT_EQ(query_text(db, "select amount_of_grease_half_stroke from tbl_mast_greasegun where greasegun_id=2;"),
              "NULL");
    EXPECT_EQ(query_text(db, "select amount_of_grease_half_stroke from tbl_mast_greasegun where greasegun_id=3;"),
              "2.5");
    EXPECT_EQ(check_if_table_exists(db, "tbl_mast_grease"), 0);
}

// A session's writes happen together or not at all, in both access modes,
// and reads inside it see its own writes.
TEST_F(DbTest, ASessionCommitsAllOrNothingInBothAccessModes)
{
    for (int mode : {0, 2}) {
        SCOPED_TRACE(mode);
        if (mode == 2)
            lend_storage();
        exec_sql(db, "delete from tbl_mast_grease;");
        {
            DbSession s;
            ASSERT_EQ(db_session_begin(&s, db), 0);
            ASSERT_EQ(db_session_run(&s, "insert into tbl_mast_grease values (1, 'a');", {}), 0);
            int64_t n = 0;
            ASSERT_EQ(db_session_read_int(&s, "select count(*) from tbl_mast_grease;", {}, &n), 0);
            EXPECT_EQ(n, 1);
            EXPECT_EQ(db_session_run(&s, "insert into tbl_mast_grease values (1, 'duplicate');", {}), 1);
            // Ends without a commit.
        }
        EXPECT_EQ(query_int(db, "select count(*) from tbl_mast_grease;"), 0);
        {
            DbSession s;
            ASSERT_EQ(db_session_begin(&s, db), 0);
            ASSERT_EQ(db_session_run(&s, "insert into tbl_mast_grease values (1, 'a');", {}), 0);
            ASSERT_EQ(db_session_run(&s, "insert into tbl_mast_grease values (2, 'b');", {}), 0);
            EXPECT_EQ(db_session_commit(&s), 0);
        }
        EXPECT_EQ(query_int(db, "select count(*) from tbl_mast_grease;"), 2);
        // The shared connection is still usable after the sessions.
        EXPECT_EQ(run_query_database(db, "delete from tbl_mast_grease where grease_id=2;"), 0);
    }
}

// Reads in a read scope run in one transaction on the shared connection,
// ended with the scope; each scope sees what was written before it began.
// While lent, or inside a running session, the scope leaves things as they are.
TEST_F(DbTest, AReadScopeHoldsOneReadTransactionOnlyOnTheSharedConnection)
{
    exec_sql(db, "delete from tbl_mast_grease;");
    for (int name : {1, 2}) {
        SCOPED_TRACE(name);
        exec_sql(db, "insert into tbl_mast_grease values (" + std::to_string(name) + ", 'g');");
        {
            const DbReadScope reads;
            EXPECT_EQ(reads.db, sharedDbHandle);
            EXPECT_EQ(sqlite3_get_autocommit(sharedDbHandle), 0);
            double n = 0;
            ASSERT_EQ(run_scalar_query_database_double(db, "select count(*) from tbl_mast_grease;", &n), 0);
            EXPECT_EQ(n, name);
        }
        EXPECT_NE(sqlite3_get_autocommit(sharedDbHandle), 0);
    }
    {
        DbSession s;
        ASSERT_EQ(db_session_begin(&s, db), 0);
        ASSERT_EQ(db_session_run(&s, "insert into tbl_mast_grease values (3, 'g');", {}), 0);
        {
            const DbReadScope reads;
            EXPECT_EQ(reads.db, nullptr);
        }
        EXPECT_EQ(sqlite3_get_autocommit(sharedDbHandle), 0);
        EXPECT_EQ(db_session_commit(&s), 0);
    }
    EXPECT_EQ(query_int(db, "select count(*) from tbl_mast_grease;"), 3);
    lend_storage();
    const DbReadScope reads;
    EXPECT_EQ(reads.db, nullptr);
}

// Whether the host file of path is memory-mapped into this process.
bool host_file_mapped(const char* path)
{
    char* real = realpath(board_path(path).c_str(), nullptr);
    if (!real)
        return false;
    const std::string name = std::string(" ") + real + "\n";
    free(real);
    FILE* maps = fopen("/proc/self/maps", "r");
    if (!maps)
        return false;
    bool found = false;
    char line[4096];
    while (!found && fgets(line, sizeof line, maps))
        found = std::string(line).ends_with(name);
    fclose(maps);
    return found;
}

std::string host_file_bytes(const char* path)
{
    std::string bytes;
    FILE* fp = fopen(board_path(path).c_str(), "rb");
    if (!fp)
        return bytes;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, fp)) > 0)
        bytes.append(buffer, n);
    fclose(fp);
    return bytes;
}

std::string node_name(int64_t id, const char* path)
{
    NodeRecord node{};
    return getNode(id, path, &node) == 0 ? node.node_name : "";
}

// The shared connection reads the route database through a map, on the
// simulated board's disk as on the instrument's: the reads leave the file
// as it was, a write goes to the file (and the disk's count) as before,
// and the next read on the map sees it, as does a connection of its own.
// While the storage is lent an operation's own connection maps nothing.
TEST_F(DbTest, TheSharedConnectionReadsTheRouteDatabaseThroughAMap)
{
    sim_db_space_install();
    ASSERT_EQ(db_close_shared(), SQLITE_OK);
    exec_sql(db,
             "insert into tbl_mast_nodes (node_id, node_name, node_parentid, node_key) values "
             "(1, 'Site', null, 0), (2, 'Pump', 1, 1);");
    ASSERT_EQ(db_open_shared("test"), 0);
    EXPECT_GT(query_int(db, "pragma page_count;"), 1);
    EXPECT_FALSE(host_file_mapped(db));

    const std::string before = host_file_bytes(db);
    EXPECT_EQ(node_name(2, db), "Pump");
    EXPECT_TRUE(host_file_mapped(db));
    EXPECT_EQ(host_file_bytes(db), before);

    sim_set_db_space(0);
    EXPECT_NE(run_query_database(db, "insert into tbl_mast_grease values (8, 'full disk');"), 0);
    EXPECT_EQ(host_file_bytes(db), before);
    sim_set_db_space(-1);
    ASSERT_EQ(run_query_database(db, "update tbl_mast_nodes set node_name='Motor' where node_id=2;"), 0);
    EXPECT_EQ(node_name(2, db), "Motor");
    EXPECT_EQ(query_text(db, "select node_name from tbl_mast_nodes where node_id=2;"), "Motor");
    EXPECT_EQ(query_text(db, "pragma integrity_check;"), "ok");

    lend_storage();
    sqlite3* own = OpenDb(db, 0);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(own, sharedDbHandle);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(own, "pragma mmap_size;", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int64(st, 0), 0);
    sqlite3_finalize(st);
    EXPECT_EQ(CloseDb(own, 0), SQLITE_OK);
    sim_db_space_reset();
}

TEST_F(DbTest, WithoutAConnectionEveryHelperAnswersAtOnce)
{
    ASSERT_EQ(db_close_shared(), SQLITE_OK);
    EXPECT_EQ(run_query_database(db, "select 1;"), -100);
    EXPECT_EQ(check_if_table_exists(db, "tbl_mast_nodes"), -1);
    EXPECT_EQ(get_column_pos(db, "tbl_mast_nodes", "node_id"), -1);
    EXPECT_EQ(exist_columns(db, "tbl_mast_nodes", nullptr, 0), -1);
    DbSession s;
    EXPECT_EQ(db_session_begin(&s, db), -100);
    ASSERT_EQ(db_open_shared("test"), 0);
}

// A column list read inside a read transaction holds after it; one read
// where a transaction has changed the schema is the transaction's, and the
// rollback takes it back.
TEST_F(DbTest, AColumnListReadInATransactionHoldsOnlyWhatTheFileHolds)
{
    {
        const DbReadScope reads;
        ASSERT_TRUE(db_read_scope_open(sharedDbHandle));
        EXPECT_EQ(get_column_pos(db, "tbl_mast_grease", "grease_type"), 1);
        EXPECT_EQ(get_column_pos(db, "tbl_mast_grease", "grease_note"), -1);
    }
    EXPECT_EQ(get_column_pos(db, "tbl_mast_grease", "grease_type"), 1);
    {
        DbSession s;
        ASSERT_EQ(db_session_begin(&s, db), 0);
        ASSERT_EQ(db_session_run(&s, "alter table tbl_mast_grease add column grease_note TEXT;", {}, nullptr), 0);
        EXPECT_EQ(get_column_pos(db, "tbl_mast_grease", "grease_note"), 2);
        db_session_rollback(&s);
    }
    // Another change, with no look-up since the rollback, brings the schema
    // to the version the rolled-back one had: the list is the file's.
    ASSERT_EQ(run_query_database(db, "alter table tbl_mast_grease add column grease_colour TEXT;"), 0);
    const DbReadScope reads;
    EXPECT_EQ(get_column_pos(db, "tbl_mast_grease", "grease_note"), -1);
    EXPECT_EQ(get_column_pos(db, "tbl_mast_grease", "grease_colour"), 2);
}

// A kept statement is the one of the text it is asked for, also where one
// buffer holds one text and then another, and where two texts are alike.
TEST_F(DbTest, AKeptStatementIsTheOneOfItsText)
{
    const auto kept_text = [](const char* sql) {
        DbKeptStatement st;
        if (st.prepare(sharedDbHandle, sql) != SQLITE_OK)
            return std::string("not prepared");
        return std::string(sqlite3_sql(st.stmt));
    };
    char buffer[64];
    const char* texts[] = {"select 1;", "select 2;", "select 1;", "select 22;", "select 2;"};
    for (int round = 0; round < 2; ++round)
        for (const char* text : texts) {
            SCOPED_TRACE(text);
            snprintf(buffer, sizeof buffer, "%s", text);
            EXPECT_EQ(kept_text(buffer), text);
            EXPECT_EQ(kept_text(text), text);
        }
    // Two of one text in use at once: the second is a statement of its own.
    DbKeptStatement a, b;
    ASSERT_EQ(a.prepare(sharedDbHandle, "select 3;"), SQLITE_OK);
    ASSERT_EQ(b.prepare(sharedDbHandle, "select 3;"), SQLITE_OK);
    EXPECT_NE(a.stmt, b.stmt);
}

TEST_F(DbTest, SchemaLookUps)
{
    exec_sql(db, "create index idx_grease on tbl_mast_grease (grease_type);");
    EXPECT_EQ(check_if_table_exists(db, "tbl_mast_nodes"), 0);
    EXPECT_EQ(check_if_table_exists(db, "idx_grease"), 0);
    EXPECT_EQ(check_if_table_exists(db, "no_such_table"), 1);
    EXPECT_EQ(get_column_pos(db, "tbl_tran_measur_ultrabasic", "MES_GREASE_ID"), 18);
    EXPECT_EQ(get_column_pos(db, "tbl_tran_measur_ultrabasic", "no_column"), -1);
    EXPECT_EQ(get_column_pos(db, "no_such_table", "node_id"), -1);
    const char* some[] = {"GREASE_ID", "volume"};
    const char* missing[] = {"grease_id", "no_column"};
    EXPECT_EQ(exist_columns(db, "tbl_mast_categorydetail", some, 2), 1);
    EXPECT_EQ(exist_columns(db, "tbl_mast_categorydetail", missing, 2), 0);
    EXPECT_EQ(exist_columns(db, "tbl_mast_categorydetail", nullptr, 0), 1);
}

// A table's column list kept on the shared connection follows every change
// of the schema: a column added, the table dropped, made again with another
// order; both look-ups answer from it.
TEST_F(DbTest, AKeptColumnListFollowsTheSchema)
{
    struct Step {
        const char* sql;  // run on the shared connection first, or nullptr
        const char* column;
        int pos;
        int exists;  // exist_columns of the column alone
    };
    const Step steps[] = {
        {nullptr, "grease_note", -1, 0},
        {nullptr, "GREASE_TYPE", 1, 1},
        {"alter table tbl_mast_grease add column grease_note TEXT;", "grease_note", 2, 1},
        {nullptr, "grease_type", 1, 1},
        {"drop table tbl_mast_grease;", "grease_type", -1, 0},
        {"create table tbl_mast_grease (grease_note TEXT, grease_type TEXT, grease_id INTEGER);", "grease_type", 1, 1},
        {nullptr, "grease_note", 0, 1},
        {nullptr, "grease_id", 2, 1},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.sql ? st.sql : st.column);
        if (st.sql) {
            ASSERT_EQ(run_query_database(db, st.sql), 0);
        }
        for (int again = 0; again < 2; ++again) {
            EXPECT_EQ(get_column_pos(db, "tbl_mast_grease", st.column), st.pos);
            EXPECT_EQ(exist_columns(db, "tbl_mast_grease", &st.column, 1), st.exists);
        }
    }
    const char* both[] = {"grease_id", "GREASE_NOTE"};
    EXPECT_EQ(exist_columns(db, "tbl_mast_grease", both, 2), 1);
    // The connection closed and opened again on a new file keeps nothing.
    rebuild_database();
    EXPECT_EQ(get_column_pos(db, "tbl_mast_grease", "grease_note"), -1);
    EXPECT_EQ(get_column_pos(db, "tbl_mast_grease", "grease_type"), 1);
    EXPECT_EQ(exist_columns(db, "tbl_mast_grease", both, 2), 0);
}

TEST_F(DbTest, ColumnsByNameGiveTheDefaultForNullOrAbsentColumns)
{
    DbStatement st;
    ASSERT_EQ(st.prepare(sharedDbHandle, "select 7 as Seven, null as blank, 2.5 as half, 'txt' as word;"), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st.stmt), SQLITE_ROW);
    EXPECT_EQ(column_int_by_name(st.stmt, "seven", -1), 7);
    EXPECT_EQ(column_int_by_name(st.stmt, "blank", -1), -1);
    EXPECT_EQ(column_int_by_name(st.stmt, "absent", -1), -1);
    EXPECT_FLOAT_EQ(column_float_by_name(st.stmt, "HALF", 0), 2.5f);
    EXPECT_STREQ(column_text_by_name(st.stmt, "word", "d"), "txt");
    EXPECT_STREQ(column_text_by_name(st.stmt, "blank", "d"), "d");
}

TEST_F(DbTest, ScalarQueries)
{
    double v = 5;
    testing::internal::CaptureStdout();
    EXPECT_EQ(run_scalar_query_database_double(db, "select max(node_id) from tbl_mast_nodes;", &v), -1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(v, 0.0);
    EXPECT_NE(out.find("1st column type isn't INTEGER or FLOAT! Cannot parse correctly."), std::string::npos);
    EXPECT_EQ(run_scalar_query_database_double(db, "select 1.5;", &v), 0);
    EXPECT_EQ(v, 1.5);
    EXPECT_EQ(run_scalar_query_database_double(db, "select 1 where 0;", &v), -1);

    char small[4];
    EXPECT_EQ(run_scalar_query_database_char(db, "select 'longer text';", small, sizeof small), 0);
    EXPECT_STREQ(small, "lon");
    EXPECT_EQ(run_scalar_query_database_char(db, "select null;", small, sizeof small), 0);
    EXPECT_STREQ(small, "");
    EXPECT_EQ(run_scalar_query_database_char(db, "select 12;", small, sizeof small), -1);
}

TEST_F(DbTest, ResultCodeTexts)
{
    EXPECT_STREQ(get_result_code_text(0), "OK -- Successful result");
    EXPECT_STREQ(get_result_code_text(19), "CONSTRAINT -- Abort due to contraint violation");
    EXPECT_STRNE(get_result_code_text(23), get_result_code_text(24));
    EXPECT_STREQ(get_result_code_text(100), "SQLITE_ROW -- sqlite3_step() has another row ready");
    EXPECT_STREQ(get_result_code_text(101), "SQLITE_DONE -- sqlite3_step() has finished executing");
    EXPECT_STREQ(get_result_code_text(SQLITE_CONSTRAINT_UNIQUE), get_result_code_text(SQLITE_CONSTRAINT));
    EXPECT_STREQ(get_result_code_text(99), "UNKNOWN -- Result code not known");
}

TEST_F(DbTest, PrintRowColumnsPrintsEachColumnByItsClass)
{
    DbStatement st;
    ASSERT_EQ(st.prepare(sharedDbHandle, "select 3, 1.5, 'abc', null;"), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st.stmt), SQLITE_ROW);
    testing::internal::CaptureStdout();
    EXPECT_EQ(print_row_columns(st.stmt), 4);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "nrcols 4 =>3 int 1.500000 floatabc textNull ");
}

TEST_F(DbTest, ElapsedTimeBorrowsASecondOnlyWhenTheMillisecondsRequireIt)
{
    // Two stores in a row take almost no time: seconds and milliseconds
    // come out well formed either way.
    char data[4] = {1, 2, 3, 4};
    std::string file = board_path("/tmp/wave.bin");
    testing::internal::CaptureStdout();
    EXPECT_EQ(store_wavefile_filesystem(file.c_str(), "", data, 4), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("store_wavefile_filesystem time start = "), std::string::npos);
    EXPECT_NE(out.find("\telapsed = 0.0"), std::string::npos);
    char back[4] = {};
    EXPECT_EQ(load_wavefile_filesystem(file.c_str(), "", back, 4), 0);
    EXPECT_EQ(memcmp(data, back, 4), 0);
}

// A table whose second row fails to be read: abs() of the smallest integer
// overflows when the row is stepped to, not when the select is compiled.
void failing_second_row(const char* db)
{
    exec_sql(db,
             "create table nums (x);"
             "insert into nums values (1.5), (-9223372036854775807 - 1);"
             "create view failing as select 'a' as des, abs(x) as b from nums;");
}

size_t occurrences(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

TEST_F(DbTest, TheStoredWaveIsReadBackIntoTheCallersBufferAtMostItsSize)
{
    exec_sql(db, "create table waves (des text, b blob);");
    char buffer[4] = {'-', '-', '-', '-'};
    testing::internal::CaptureStdout();
    // No row: the buffer stays as it was.
    EXPECT_EQ(load_wavefile_database(db, "waves", buffer, sizeof buffer), 0);
    EXPECT_EQ(std::string(buffer, 4), "----");
    const char first[] = "abcdef";
    const char second[] = "XY";
    EXPECT_EQ(store_wavefile_database(db, "waves", first, 6), 0);
    EXPECT_EQ(load_wavefile_database(db, "waves", buffer, sizeof buffer), 0);
    EXPECT_EQ(std::string(buffer, 4), "abcd");
    // A later row's blob goes over an earlier one's, as far as it reaches.
    EXPECT_EQ(store_wavefile_database(db, "waves", second, 2), 0);
    EXPECT_EQ(load_wavefile_database(db, "waves", buffer, sizeof buffer), 0);
    EXPECT_EQ(std::string(buffer, 4), "XYcd");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(occurrences(out, "load_wavefile_database time start = "), 3u) << out;
    EXPECT_EQ(out.find("TOO much errors"), std::string::npos) << out;
}

TEST_F(DbTest, TheDebuggingSelectsGiveUpAtTheSixthFailedStep)
{
    failing_second_row(db);
    exec_sql(db,
             "create table lines (des text, n int, r real, t text, b blob, z);"
             "insert into lines values ('a', 7, 2.5, 'x', x'01', null), ('b', 8, 3.5, 'y', x'02', null);");
    char buffer[4] = {};
    struct Case {
        const char* name;
        std::function<int()> call;
        int result;
        size_t unknown;  // lines "unknown column type!"
    };
    const Case cases[] = {
        // A table that is not there: the prepare fails, the read gives 0.
        {"no table, wave", [&] { return load_wavefile_database(db, "absent", buffer, sizeof buffer); }, 0, 0},
        {"no table, line", [&] { return get_integer_line(db, "absent", "a"); }, 0, 0},
        // The real and the null of the one matching row.
        {"one line", [&] { return get_integer_line(db, "lines", "a"); }, 0, 2},
        {"no line", [&] { return get_integer_line(db, "lines", "c"); }, 0, 0},
        // Each step after a failure starts the select again, so that the
        // row before the failing one comes once per try.
        {"failing, wave", [&] { return load_wavefile_database(db, "failing", buffer, sizeof buffer); }, -1, 0},
        {"failing, line", [&] { return get_integer_line(db, "failing", "a"); }, -1, 6},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(c.call(), c.result) << c.name;
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(occurrences(out, "TOO much errors.. exiting."), c.result == -1 ? 1u : 0u) << c.name << "\n" << out;
        EXPECT_EQ(occurrences(out, "unknown column type!\n"), c.unknown) << c.name << "\n" << out;
        EXPECT_EQ(occurrences(out, "sqlite3_prepare => "), strncmp(c.name, "no table", 8) == 0 ? 1u : 0u)
            << c.name << "\n"
            << out;
    }
}

TEST_F(DbTest, TheDebuggingSelectsNeedAConnection)
{
    ASSERT_EQ(db_close_shared(), SQLITE_OK);
    char buffer[4] = {};
    EXPECT_EQ(load_wavefile_database(db, "waves", buffer, sizeof buffer), -100);
    EXPECT_EQ(get_integer_line(db, "waves", "a"), -100);
    ASSERT_EQ(db_open_shared("test"), 0);
}

}  // namespace
