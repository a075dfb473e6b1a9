// The cause of the last write the database runners could not finish, on a
// real route database on the simulated board's disk: a full disk leaves
// SQLITE_FULL (also where the transaction's commit found it and its
// rollback failed after it), another failure its own code, and a reset or
// nothing failing leaves SQLITE_OK.
#include "db/database.h"

#include "db_fixture.h"
#include "support/scoped_tz.h"

#include <optional>

using dbtest::DbTest;
using dbtest::query_int;

namespace {

class LastFailureTest : public DbTest {
protected:
    // The fixture's zone for this test alone: the whole-program runs after
    // it in the same process inherit none.
    std::optional<ScopedTz> zone;
    void SetUp() override
    {
        zone.emplace("Europe/Amsterdam");
        DbTest::SetUp();
        // The shared connection again, on the board's disk.
        ASSERT_EQ(db_close_shared(), SQLITE_OK);
        sim_db_space_install();
        ASSERT_EQ(db_open_shared("test"), 0);
        db_failure_reset();
    }
    void TearDown() override
    {
        DbTest::TearDown();
        sim_db_space_reset();
        db_failure_reset();
        zone.reset();
    }
};

TEST_F(LastFailureTest, AFullDiskIsTheCauseAndOtherFailuresKeepTheirOwn)
{
    const char* const insert = "insert into tbl_mast_grease values (1, 'a');";
    // Nothing failed.
    ASSERT_EQ(run_query_database(db, insert), 0);
    EXPECT_EQ(db_last_failure(), SQLITE_OK);
    // A statement on a full disk.
    sim_set_db_space(0);
    EXPECT_EQ(run_query_database(db, "insert into tbl_mast_grease values (2, 'b');"), 1);
    EXPECT_EQ(db_last_failure(), SQLITE_FULL);
    // A later statement that runs does not clear it; a reset does.
    sim_set_db_space(-1);
    EXPECT_EQ(run_query_database(db, "delete from tbl_mast_grease where grease_id = 1;"), 0);
    EXPECT_EQ(db_last_failure(), SQLITE_FULL);
    db_failure_reset();
    EXPECT_EQ(db_last_failure(), SQLITE_OK);
    // A session whose commit finds the disk full: the rollback after it
    // leaves the commit's cause, and nothing is written.
    {
        DbSession s;
        ASSERT_EQ(db_session_begin(&s, db), 0);
        ASSERT_EQ(db_session_run(&s, insert, {}), 0);
        sim_set_db_space(0);
        EXPECT_EQ(db_session_commit(&s), 1);
    }
    EXPECT_EQ(db_last_failure(), SQLITE_FULL);
    sim_set_db_space(-1);
    EXPECT_EQ(query_int(db, "select count(*) from tbl_mast_grease;"), 0);
    // Not a full disk: a missing table, a constraint.
    struct Case {
        const char* sql;
        int code;
    } cases[] = {
        {"insert into no_such_table values (1);", SQLITE_ERROR},
        {"insert into tbl_mast_grease values (1, 'a');", SQLITE_OK},
        {"insert into tbl_mast_grease values (1, 'again');", SQLITE_CONSTRAINT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        db_failure_reset();
        (void)run_query_database(db, c.sql);
        EXPECT_EQ(db_last_failure(), c.code);
    }
}

}  // namespace
