// Power loss during the measurement store: a child process stores one
// measurement after another on a route database whose SQLite file system
// is the power-loss model, and the power is cut at a chosen write or sync.
// On what the disk kept the database is whole, every store the child had
// acknowledged (the store returned, its "Stored" picture on show) is
// there, and the instrument stores again.  QORDA_POWERLOSS_CUTS sets the
// number of cuts per store kind (20 by default).
#include "core/event.h"
#include "core/kbled.h"
#include "db/node.h"
#include "display/structure.h"
#include "measure/measurement.h"
#include "route/store.h"
#include "route/surveystate.h"
#include "support/powerloss_vfs.h"
#include "tools/sql_tables.h"

#include "db/db_fixture.h"
#include "gui/frame_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <set>

namespace {

using dbtest::exec_sql;
using dbtest::query_int;
using dbtest::query_text;

constexpr int32_t POINT = 10002;  // ultrasound (0x020A)
constexpr int32_t TEMP_POINT = 10003;  // temperature (0x0901)
// Stores are numbered 0 to 5 in each child run.
constexpr int STORES = 6;

enum class Kind { Basic, Temperature, Event };

// What the parent learns of one child. operations stays 0 unless the child got through all its
// stores, since the count is sent only at the end.
struct ChildRun {
    int exit_code = -1;
    std::set<int> acknowledged;
    uint64_t operations = 0;
};

// The parent never installs the power-loss model: only the forked children do, so the checks after
// a cut run on the ordinary file system.
class PowerLoss : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        setenv("TZ", "Europe/Amsterdam", 1);
        tzset();
        dbAccessMode = 0;
        db_set_active_path(ROUTE_DB_PATH);
        // No shared connection is opened here. Each child opens its own, because an SQLite
        // connection must not be carried across a fork.
        exec_sql(ROUTE_DB_PATH, SQL_ROUTE_TABLES);
        exec_sql(ROUTE_DB_PATH,
                 "insert into tbl_mast_nodes values (10000, 'Plant', NULL, 1, 1);"
                 "insert into tbl_mast_nodes values (10001, 'Pump 1', 10000, 1, 1);"
                 "insert into tbl_mast_nodes values (10002, 'US', 10001, 2, 1);"
                 "insert into tbl_mast_nodes values (10003, 'Temp', 10001, 2, 2);"
                 "insert into tbl_mast_categorydetail (node_id, soft_id) values (10002, '0x020A');"
                 "insert into tbl_mast_categorydetail (node_id, soft_id) values (10003, '0x0901');");
        ASSERT_EQ(kbled_fpgamap(), 0);
        survey_active = 0;
        tallowin_survey_active = 0;
        nav.fcalling_menu = -1;
        nav.menu = NodeTreeMenu;
    }
    void TearDown() override { (void)kbled_fpgaunmap(); }

    // Store i of a kind: its value carries i, so that the rows tell which
    // stores are there.
    static int32_t store(Kind kind, int i)
    {
        // Store 3 writes 103 as its reading or nar_id, which stored() turns back into 3. The
        // measurement goes in through the globals, so they are filled before the call.
        MeasureNode point{};
        switch (kind) {
        case Kind::Basic:
            point.node_id = POINT;
            point.soft_id = 0x020A;
            current_meas = UltraBasicMeasurement{};
            current_meas.mes_softid = 0x020A;
            current_meas.mes_rms = static_cast<float>(100 + i);
            current_meas.mes_datetime = 1766150000 + i;
            CurrentMeasurementType = USBasic;
            return NodeTree_StoreMeasurementToNode(point);
        case Kind::Temperature:
            point.node_id = TEMP_POINT;
            point.soft_id = 0x0901;
            current_temp_meas = TempMeasurement{};
            current_temp_meas.mes_softid = 0x0901;
            current_temp_meas.mes_rms = static_cast<float>(100 + i);
            current_temp_meas.mes_datetime = 1766150000 + i;
            CurrentMeasurementType = InternalTemp;
            return NodeTree_StoreMeasurementToNode(point);
        case Kind::Event:
            current_event = EventLogRecord{};
            current_event.nar_id = 100 + i;
            snprintf(current_event.event_desc, sizeof current_event.event_desc, "event %d", i);
            current_event.event_date = 1766150000 + i;
            CurrentMeasurementType = Event;
            return NodeTree_StoreEventToNode(POINT);
        }
        return -1;
    }

    // The stores in a child on the power-loss model, cut at cut_at (0: never).
    static ChildRun run_child(Kind kind, uint64_t cut_at, uint32_t seed)
    {
        // Bytes already in the pipe outlive the child, so acknowledgements written before the cut
        // can still be read after it.
        int acks[2];
        EXPECT_EQ(pipe(acks), 0);
        // Text still buffered at the fork would exist in both processes and could be printed
        // twice.
        fflush(stdout);
        const pid_t pid = fork();
        if (pid == 0) {
            close(acks[0]);
            (void)!freopen("/dev/null", "w", stdout);
            // The model has to be in place before the open, as SQLite binds a connection to its
            // file system when it is opened.
            powerloss_install(cut_at, seed);
            if (db_open_shared("powerloss") != 0)
                _exit(2);
            for (int i = 0; i < STORES; ++i) {
                // The index is sent only after the store returned 0. The child leaves through
                // _exit everywhere, so it never runs on into the parent's test code or exit
                // handlers.
                if (store(kind, i) != 0)
                    _exit(3);
                (void)!write(acks[1], &i, sizeof i);
            }
            // Store numbers are never negative, so -1 tells the parent that the operation count
            // follows.
            uint64_t ops = powerloss_operations();
            int marker = -1;
            (void)!write(acks[1], &marker, sizeof marker);
            (void)!write(acks[1], &ops, sizeof ops);
            _exit(0);
        }
        // With its own copy of the write end open, the parent would never see end of file after a
        // cut and would block in read.
        close(acks[1]);
        ChildRun r;
        int i;
        while (read(acks[0], &i, sizeof i) == sizeof i) {
            if (i < 0) {
                (void)!read(acks[0], &r.operations, sizeof r.operations);
                break;
            }
            r.acknowledged.insert(i);
        }
        close(acks[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        // A child ended by a signal gives 128 plus the signal number, such as 137 for signal 9,
        // which keeps it apart from the child's own codes 2 and 3.
        r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return r;
    }

    // Reads back the store numbers found in the file. A failed open or prepare gives an empty set,
    // which then shows up as lost stores.
    static std::set<int> stored(Kind kind)
    {
        const char* sql = kind == Kind::Basic ? "select mes_rms from tbl_tran_measur_ultrabasic"
            : kind == Kind::Temperature       ? "select mes_rms from tbl_tran_measur_tempbasic"
                                              : "select nar_id from tbl_mast_events";
        std::set<int> out;
        sqlite3* db = nullptr;
        if (sqlite3_open(board_path(ROUTE_DB_PATH).c_str(), &db) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK)
                while (sqlite3_step(st) == SQLITE_ROW)
                    out.insert(static_cast<int>(sqlite3_column_double(st, 0)) - 100);
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return out;
    }

    // One uncut run counts the operations, then n runs are cut at points spread evenly over that
    // count, each starting from the same copy of the database.
    void cuts(Kind kind)
    {
        const std::string copy = board_path("/home/clean.db");
        ASSERT_EQ(system(("cp " + board_path(ROUTE_DB_PATH) + " " + copy).c_str()), 0);
        const ChildRun whole = run_child(kind, 0, 0);
        ASSERT_EQ(whole.exit_code, 0);
        ASSERT_EQ(whole.acknowledged.size(), static_cast<size_t>(STORES));
        ASSERT_GT(whole.operations, 0u);
        const char* env = getenv("QORDA_POWERLOSS_CUTS");
        const int n = env ? atoi(env) : 20;
        for (int c = 0; c < n; ++c) {
            // A journal left by the previous cut belongs to the old file. SQLite could roll it
            // back into the fresh copy, so it is removed too.
            ASSERT_EQ(system(("cp " + copy + " " + board_path(ROUTE_DB_PATH)).c_str()), 0);
            (void)unlink((board_path(ROUTE_DB_PATH) + "-journal").c_str());
            // With 200 operations and 20 cuts this gives 1, 11, 21 up to 191. The result stays
            // between 1 and the total, so it is never 0, which would mean no cut.
            const uint64_t cut_at = 1 + (whole.operations * static_cast<uint64_t>(c)) / static_cast<uint64_t>(n);
            const ChildRun r = run_child(kind, cut_at, static_cast<uint32_t>(c + 1));
            SCOPED_TRACE("cut at " + std::to_string(cut_at) + " of " + std::to_string(whole.operations));
            // Exit code 0 here would mean that the child finished without reaching its cut.
            ASSERT_EQ(r.exit_code, POWERLOSS_EXIT_CODE);
            // A restart on what is left: the database is whole and holds
            // every acknowledged store.
            EXPECT_EQ(query_text(ROUTE_DB_PATH, "pragma integrity_check"), "ok");
            // Only the acknowledged stores are looked for. A row without an acknowledgement is no
            // failure, since the cut may fall after the data was kept but before the store
            // returned.
            const std::set<int> rows = stored(kind);
            for (int i : r.acknowledged)
                EXPECT_TRUE(rows.count(i)) << "store " << i << " was acknowledged and is lost";
            // ... and stores again.
            ASSERT_EQ(db_open_shared("after"), 0);
            // 50 lies outside the child's 0 to 5, so its row can only come from this store.
            EXPECT_EQ(store(kind, 50), 0);
            // Closed before the next round overwrites the file and forks again.
            EXPECT_EQ(db_close_shared(), SQLITE_OK);
            EXPECT_TRUE(stored(kind).count(50));
        }
    }
};

TEST_F(PowerLoss, BasicStoresSurviveACut) { cuts(Kind::Basic); }
TEST_F(PowerLoss, TemperatureStoresSurviveACut) { cuts(Kind::Temperature); }
TEST_F(PowerLoss, EventStoresSurviveACut) { cuts(Kind::Event); }

}  // namespace
