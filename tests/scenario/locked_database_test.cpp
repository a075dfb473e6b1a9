// The route database lent to a PC that is writing it: while the PC holds
// its write transaction open, a store fails with its lines, its message
// box and one error-log line, and nothing is damaged; once the PC lets go
// the next store works.  The program runs on real time, so that this test
// (the PC) can take and give back its lock while the program waits.
#include "support/instrument_run.h"
#include "support/text.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

TEST(LockedDatabase, AStoreMeetingThePcsWriteLockFailsAndTheNextOneWorks)
{
    InstrumentRun run;
    run.root = test_root("locked-db");
    run.demo = true;
    run.real_time = true;
    // Lent at 1 s; the road to "Motor DE bearing" stores at 6.5 s; Enter
    // closes the box; the next measurement goes through the tree (built
    // afresh while lent) and is stored at 12 s.
    run.scenario = "signal 1 dbuv 36 39000\n1.0 signal USR2\n" + key_stroke(2.0, "ENTER") + key_stroke(3.0, "MEASURE") +
        key_stroke(3.5, "SAVE") + key_stroke(4.5, "RIGHT") + key_stroke(5.0, "DOWN") + key_stroke(5.5, "RIGHT") +
        key_stroke(6.0, "DOWN") + key_stroke(6.5, "ENTER") + key_stroke(8.0, "ENTER") + key_stroke(8.5, "MEASURE") +
        key_stroke(9.0, "SAVE") + key_stroke(10.0, "RIGHT") + key_stroke(10.5, "DOWN") + key_stroke(11.0, "RIGHT") +
        key_stroke(11.5, "DOWN") + key_stroke(12.0, "ENTER");
    run.until_s = 14;
    const std::string db_file = run.root + "/home/dodezazo_qorda_mk2.db";
    bool locked = false, failed_while_locked = false;
    run.while_running = [&](const std::string& out_path) {
        if (!wait_for(out_path, "", "USB ON\n", 10))
            return;
        // The PC writes: an open transaction holding the write lock.
        sqlite3* pc = nullptr;
        if (sqlite3_open(db_file.c_str(), &pc) != SQLITE_OK)
            return;
        locked = sqlite3_exec(pc, "begin immediate; update tbl_mast_unit set unit_text = unit_text;", nullptr, nullptr,
                              nullptr) == SQLITE_OK;
        failed_while_locked =
            wait_for(out_path, "insert measurement connected to NodeID 101", "insert query failed.\n", 12);
        (void)sqlite3_exec(pc, "rollback;", nullptr, nullptr, nullptr);
        sqlite3_close(pc);
    };
    run_instrument(run);
    ASSERT_EQ(run.status, 0) << run.out;
    ASSERT_TRUE(locked);
    EXPECT_TRUE(failed_while_locked) << run.out;
    EXPECT_TRUE(has(run.out, "USB ON\n"));

    // One log line, the failed statement of the point.
    const std::string log = read_file(run.root + "/home/error.log");
    EXPECT_EQ(count_of(log, "\r\n"), 1u) << log;
    EXPECT_TRUE(has(log, ": insert into tbl_tran_measur_ultrabasic (node_id,")) << log;
    EXPECT_TRUE(has(run.out, "Back to menu/smenu : 22,2.")) << run.out;  // the box closed

    // The second store went in after the lock was gone; nothing damaged.
    const size_t first = run.out.find("insert measurement connected to NodeID 101");
    ASSERT_NE(first, std::string::npos);
    EXPECT_TRUE(has(run.out.substr(first + 1), "insert measurement connected to NodeID 101")) << run.out;
    EXPECT_EQ(run_db_text(run, "pragma integrity_check"), "ok");
    EXPECT_EQ(run_db_text(run, "select count(*) from tbl_tran_measur_ultrabasic where node_id = 101"), "4");
}

// The storage given back while the PC is still in the middle of a commit
// (its exclusive lock held).  A short commit is waited for and the
// program's connection opens; one that outlasts the wait leaves the
// program without its connection only until the next operation, which
// opens it again.  Either way the first store after the lock is gone goes
// in as always.
TEST(LockedDatabase, TheStorageGivenBackUnderThePcsCommitIsStillUsedOnceTheLockIsGone)
{
    struct Case {
        const char* name;
        int hold_ms;  // the lock held after the return
        bool open_failed;
    } cases[] = {{"locked-db-return-short", 300, false}, {"locked-db-return-long", 3000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentRun run;
        run.root = test_root(c.name);
        run.demo = true;
        run.real_time = true;
        // Lent at 1 s, given back at 2 s under the PC's lock; the logon and
        // the road to "Motor DE bearing" after the lock is gone, with time
        // to spare for the program's return (on real time, on a loaded
        // machine) and for a level before Save.
        run.scenario = "signal 1 dbuv 36 39000\n1.0 signal USR2\n2.0 signal USR1\n" + key_stroke(8.5, "ENTER") +
            key_stroke(9.5, "MEASURE") + key_stroke(10.5, "SAVE") + key_stroke(12.0, "RIGHT") +
            key_stroke(12.5, "DOWN") + key_stroke(13.0, "RIGHT") + key_stroke(13.5, "DOWN") + key_stroke(14.0, "ENTER");
        run.until_s = 16.0;
        const std::string db_file = run.root + "/home/dodezazo_qorda_mk2.db";
        bool locked = false, returned_while_locked = false;
        run.while_running = [&](const std::string& out_path) {
            if (!wait_for(out_path, "", "USB ON\n", 10))
                return;
            sqlite3* pc = nullptr;
            if (sqlite3_open(db_file.c_str(), &pc) != SQLITE_OK)
                return;
            // The PC commits: its exclusive lock keeps every reader out.
            locked = sqlite3_exec(pc, "begin exclusive; update tbl_mast_unit set unit_text = unit_text;", nullptr,
                                  nullptr, nullptr) == SQLITE_OK;
            returned_while_locked = wait_for(out_path, "USB ON\n", "USB OFF\n", 5);
            std::this_thread::sleep_for(std::chrono::milliseconds(c.hold_ms));
            (void)sqlite3_exec(pc, "commit;", nullptr, nullptr, nullptr);
            sqlite3_close(pc);
        };
        run_instrument(run);
        ASSERT_EQ(run.status, 0) << run.out;
        ASSERT_TRUE(locked);
        EXPECT_TRUE(returned_while_locked) << run.out;
        EXPECT_EQ(has(run.out, "usb_check_statut: Can't open database: /home/dodezazo_qorda_mk2.db\n"), c.open_failed)
            << run.out;
        EXPECT_FALSE(has(run.out, "error getting root node!")) << run.out;
        EXPECT_TRUE(has(run.out, "insert measurement connected to NodeID 101")) << run.out;
        EXPECT_FALSE(has(run.out, "insert query failed.")) << run.out;
        EXPECT_EQ(run_db_text(run, "pragma integrity_check"), "ok");
        EXPECT_EQ(run_db_text(run, "select count(*) from tbl_tran_measur_ultrabasic where node_id = 101"), "4");
        // The connection opened again is durable, as the first one was.
        EXPECT_TRUE(has(run.out, "database close OK!!!\n")) << run.out;
    }
}

}  // namespace
