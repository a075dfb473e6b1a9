// The databases' disk of the simulated board: its VFS refuses a write that
// needs more space than is left, as a full disk does, and counts the space
// journals give back when they go.
#include "board/sim/sim.h"
#include "support/instrument_run.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/stat.h>

#include <string>

namespace {

int64_t file_size(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

int exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

std::string scalar(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW &&
        sqlite3_column_text(st, 0))
        out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    return out;
}

class SimDbSpace : public testing::Test {
protected:
    void SetUp() override
    {
        sim_reset();
        sim_db_space_install();
        file = test_root("sim-dbspace") + "/route.db";
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(exec(db, "create table t (id integer primary key, b blob);"), SQLITE_OK);
    }
    void TearDown() override
    {
        sqlite3_close(db);
        sim_db_space_reset();
    }
    std::string file;
    sqlite3* db = nullptr;
};

TEST_F(SimDbSpace, AWriteBeyondTheSpaceLeftIsRefusedAndNothingIsDamaged)
{
    ASSERT_EQ(exec(db, "insert into t (b) values (zeroblob(100));"), SQLITE_OK);
    const int64_t before = file_size(file);
    sim_set_db_space(0);
    EXPECT_EQ(exec(db, "insert into t (b) values (zeroblob(20000));"), SQLITE_FULL);
    EXPECT_GT(sim_db_space_refusals(), 0u);
    EXPECT_EQ(file_size(file), before);
    EXPECT_EQ(scalar(db, "pragma integrity_check"), "ok");
    EXPECT_EQ(scalar(db, "select count(*) from t"), "1");

    // Room again: the same insert goes in.
    sim_set_db_space(-1);
    EXPECT_EQ(exec(db, "insert into t (b) values (zeroblob(20000));"), SQLITE_OK);
    EXPECT_EQ(scalar(db, "select count(*) from t"), "2");
}

// A committed transaction uses up what the database grew by: the journal
// it wrote on the way is deleted at the commit and gives its space back.
TEST_F(SimDbSpace, ACommitUsesUpWhatTheFileGrewBy)
{
    constexpr int64_t SPACE = 1000000;
    const int64_t before = file_size(file);
    sim_set_db_space(SPACE);
    ASSERT_EQ(exec(db, "insert into t (b) values (zeroblob(50000));"), SQLITE_OK);
    const int64_t grown = file_size(file) - before;
    EXPECT_GE(grown, 12 * 4096);  // the blob's overflow pages
    EXPECT_EQ(sim_db_space(), SPACE - grown);

    // Less than a new page left: a small row fits in a page that has
    // room, a large one is refused.
    sim_set_db_space(100);
    EXPECT_EQ(exec(db, "insert into t (b) values (zeroblob(10));"), SQLITE_FULL);  // its journal needs a page
    sim_set_db_space(3 * 4096 + 1024);
    EXPECT_EQ(exec(db, "insert into t (b) values (zeroblob(10));"), SQLITE_OK);
    EXPECT_EQ(exec(db, "insert into t (b) values (zeroblob(60000));"), SQLITE_FULL);
    EXPECT_EQ(scalar(db, "pragma integrity_check"), "ok");
    EXPECT_EQ(scalar(db, "select count(*) from t"), "2");
}

}  // namespace
