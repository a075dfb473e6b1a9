// Operators, logbook and the table check on real database files.
#include "db/operators.h"
#include "support/stamp.h"

#include "db/timestamp.h"
#include "db_fixture.h"

#include <cstring>
#include <string>

using dbtest::DbTest;
using dbtest::exec_sql;
using dbtest::query_int;
using dbtest::query_text;

namespace {}  // namespace

// Runs the operator list, the logbook and the table check against a real SQLite database, changing
// tables by direct SQL and then looking at what the calls return. The list and logbook tests
// repeat their steps in access modes 0 and 2, rebuilding the database for each so that no rows
// carry over. Failures are told by negative results, and the tests also check that a failed read
// leaves the caller's variable alone.
class OperatorsTest : public DbTest {};

TEST_F(OperatorsTest, CountsAndReadsOperatorsInEitherAccessMode)
{
    for (int mode : {0, 2}) {
        SCOPED_TRACE(mode);
        rebuild_database();
        if (mode == 2)
            lend_storage();
        OperatorRecord op{};
        EXPECT_EQ(UserList_GetCount(db), 0);
        EXPECT_EQ(UserList_getItem(1, db, &op), -1);
        exec_sql(db,
                 "insert into tbl_mast_operators values (7, 'Anna de Vries'), "
                 "(3, 'Bartholomeus van der Heijden-Oosterhout');");
        EXPECT_EQ(UserList_GetCount(db), 2);
        ASSERT_EQ(UserList_getItem(1, db, &op), 0);
        EXPECT_EQ(op.op_id, 3);  // stored order: by op_id
        // The stored name has 39 characters and the record keeps the first 29, ending at the
        // hyphen of "Heijden-".
        EXPECT_EQ(strlen(op.op_name), 29u);
        EXPECT_EQ(std::string(op.op_name), std::string("Bartholomeus van der Heijden-Oosterhout").substr(0, 29));
        ASSERT_EQ(UserList_getItem(2, db, &op), 0);
        EXPECT_STREQ(op.op_name, "Anna de Vries");
        // Items count from 1, so with two rows both 3 and 0 are out of range.
        EXPECT_EQ(UserList_getItem(3, db, &op), -1);
        EXPECT_EQ(UserList_getItem(0, db, &op), -1);
    }
}

TEST_F(OperatorsTest, RefusesRowsOfAnotherShape)
{
    struct Case {
        const char* name;
        // A column declared without a type has no affinity, so SQLite keeps 42 as an integer;
        // declared TEXT, it would store the text '42' and the case would no longer test a wrong
        // class.
        const char* table;
        const char* row;
    } cases[] = {
        {"name not text", "create table tbl_mast_operators (op_id INTEGER, op_name)", "(1, 42)"},
        {"id not integer", "create table tbl_mast_operators (op_id, op_name)", "('one', 'Anna')"},
        {"three columns", "create table tbl_mast_operators (op_id INTEGER, op_name TEXT, spare)", "(1, 'Anna', 0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec_sql(db,
                 std::string("drop table tbl_mast_operators; ") + c.table + "; insert into tbl_mast_operators values " +
                     c.row + ";");
        OperatorRecord op{};
        EXPECT_EQ(UserList_getItem(1, db, &op), -1);
        // Counting does not look at the shape of the row, so the refused row is still counted.
        EXPECT_EQ(UserList_GetCount(db), 1);
    }
}

TEST_F(OperatorsTest, LastOperatorIsTheLatestLogon)
{
    for (int mode : {0, 2}) {
        SCOPED_TRACE(mode);
        rebuild_database();
        if (mode == 2)
            lend_storage();
        // 55 is no operator used here; finding it again after a failed call shows that the output
        // was not written.
        int32_t op = 55;
        EXPECT_EQ(UserList_getLatestLogBookOperatorID(&op, db), -1);
        EXPECT_EQ(op, 55);
        // The later logon written first.
        ASSERT_EQ(UserList_CreateLogBookItem(2, at("2026-03-04 09:30:00"), db), 0);
        ASSERT_EQ(UserList_CreateLogBookItem(1, at("2026-03-04 08:00:00"), db), 0);
        EXPECT_EQ(query_text(db, "select session from tbl_mast_logbook where op_id=2;"), "2026-03-04 09:30:00");
        ASSERT_EQ(UserList_getLatestLogBookOperatorID(&op, db), 0);
        EXPECT_EQ(op, 2);
        ASSERT_EQ(UserList_CreateLogBookItem(1, at("2026-03-05 07:00:00"), db), 0);
        ASSERT_EQ(UserList_getLatestLogBookOperatorID(&op, db), 0);
        EXPECT_EQ(op, 1);
        // This many seconds lies in a year too large for the int that struct tm holds, so no
        // session text can be made from it.
        EXPECT_EQ(UserList_CreateLogBookItem(1, static_cast<time_t>(INT64_MAX), db), -1);
    }
    // The only row left has no session time, and that counts as no latest logon although an
    // operator id is present.
    exec_sql(db, "delete from tbl_mast_logbook; insert into tbl_mast_logbook values (NULL, 4);");
    int32_t op = 55;
    EXPECT_EQ(UserList_getLatestLogBookOperatorID(&op, db), -1);
    EXPECT_EQ(op, 55);
    exec_sql(db, "drop table tbl_mast_logbook;");
    // A missing table gives -2, unlike the -1 for a time that cannot be written, and neither
    // reaches the error log.
    EXPECT_EQ(UserList_CreateLogBookItem(1, at("2026-03-05 07:00:00"), db), -2);
    EXPECT_TRUE(dbtest::logged_errors.empty());
}

TEST_F(OperatorsTest, TableCheckCreatesWhatIsMissing)
{
    exec_sql(db, "drop table tbl_mast_logbook; drop table tbl_mast_categorydetail; drop table tbl_trans_wavefiles;");
    ASSERT_EQ(check_database_table_integrity(db), 0);
    for (const char* t : {"tbl_mast_logbook", "tbl_mast_categorydetail", "tbl_trans_wavefiles", "tbl_mast_nodes"})
        EXPECT_EQ(query_int(db, std::string("select count(*) from sqlite_master where name='") + t + "';"), 1) << t;
    // A table that stays in place keeps its rows.
    exec_sql(db, "insert into tbl_mast_operators values (1, 'Anna');");
    ASSERT_EQ(check_database_table_integrity(db), 0);
    EXPECT_EQ(UserList_GetCount(db), 1);
    // A read-only file: the first creation fails and ends the check.
    exec_sql(db, "drop table tbl_mast_operators;");
    dbAccessMode = 2;
    ASSERT_EQ(db_close_shared(), SQLITE_OK);
    std::string file = board_path(db);
    sqlite3* ro = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &ro, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sharedDbHandle = ro;
    dbAccessMode = 0;
    EXPECT_EQ(check_database_table_integrity(db), -1);
}
