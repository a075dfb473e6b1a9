// The route work of the whole program on a route database of 10,000 nodes
// and 100,000 measurements (the demo made larger by qorda-demo-db's size
// options): save a measurement, walk the tree to a machine of 1,999
// positions, open the list of a point holding 10,003 measurements and
// delete its first entry.  The run's CPU time is bounded well below what
// reading every list row by row would cost (over a minute for the list
// alone).
#include "support/instrument_run.h"
#include "support/text.h"
#include "tools/demo_db.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/resource.h>

#include <cstdlib>
#include <string>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr double BUDGET_FACTOR = 4.0;  // the program's own code under AddressSanitizer
#else
constexpr double BUDGET_FACTOR = 1.0;
#endif
// Start-up, logon, the keys and the shutdown of a 20 s run.
constexpr double RUN_BUDGET_S = 2.0 * BUDGET_FACTOR;

// An integer of the run's route database; -1 for none.
long query_int(const InstrumentRun& run, const std::string& sql)
{
    const std::string text = run_db_text(run, sql);
    return text.empty() ? -1 : std::stol(text);
}

double children_cpu_s()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
        static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// A root with its folders made, for a route database of the test's own;
// the next run starts the program on it.
InstrumentRun prepared(const std::string& name)
{
    InstrumentRun run;
    run.root = test_root(name);
    run.prepare_only = true;
    run_instrument(run);
    run.prepare_only = false;
    return run;
}

std::string route_database(const InstrumentRun& run) { return run.root + "/home/dodezazo_qorda_mk2.db"; }

// From the logon: the first operator, freeze, save; the tree's first level
// is Boiler house, Cooling water, Load test.  Down twice and Right opens
// Load test, Down and Right its machine (1,999 positions), Down and Right
// the first position, Down and Right the list of its first point.  F2 twice
// within a second deletes the cursor entry, the first; F1 goes back.
const char* const keys = "3.0 ENTER\n3.1 ENTER_UP\n"
                         "6.0 MEASURE\n6.1 MEASURE_UP\n"
                         "7.0 SAVE\n7.1 SAVE_UP\n"
                         "9.0 DOWN\n9.1 DOWN_UP\n9.2 DOWN\n9.3 DOWN_UP\n9.4 RIGHT\n9.5 RIGHT_UP\n"
                         "10.0 DOWN\n10.1 DOWN_UP\n10.2 RIGHT\n10.3 RIGHT_UP\n"
                         "11.0 DOWN\n11.1 DOWN_UP\n11.2 RIGHT\n11.3 RIGHT_UP\n"
                         "12.0 DOWN\n12.1 DOWN_UP\n12.2 RIGHT\n12.3 RIGHT_UP\n"
                         "13.0 F2\n13.1 F2_UP\n13.3 F2\n13.4 F2_UP\n"
                         "14.0 F1_UP\n14.2 F1\n14.3 F1_UP\n";

// The program as the README starts it (TZ unset: the system's zone) and
// with TZ set: a list's rows read their times the same way in both.
class RouteScaleZone : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        const char* tz = getenv("TZ");
        had_tz = tz != nullptr;
        saved_tz = tz ? tz : "";
        if (GetParam())
            setenv("TZ", GetParam(), 1);
        else
            unsetenv("TZ");
    }
    void TearDown() override
    {
        if (had_tz)
            setenv("TZ", saved_tz.c_str(), 1);
        else
            unsetenv("TZ");
    }
    bool had_tz = false;
    std::string saved_tz;
};

TEST_P(RouteScaleZone, AListOfTenThousandOpensAndDeletesItsFirstEntry)
{
    InstrumentRun run = prepared(GetParam() ? "route-scale-utc" : "route-scale-unset");
    const std::string file = route_database(run);
    ASSERT_EQ(demo_db_create_sized(file.c_str(), 10000, 100000), 0);
    const long first = query_int(run, "select min(mes_id) from tbl_tran_measur_ultrabasic where node_id = 3001");
    ASSERT_EQ(query_int(run, "select count(*) from tbl_tran_measur_ultrabasic where node_id = 3001"), 10003);

    run.demo = true;
    run.until_s = 20;
    run.scenario = std::string("signal 1 dbuv 36.0 39000\n") + keys;
    const double before = children_cpu_s();
    run_instrument(run);
    const double spent = children_cpu_s() - before;
    ASSERT_EQ(run.status, 0) << run.out;

    EXPECT_LT(spent, RUN_BUDGET_S);
    EXPECT_TRUE(has(run.out, "NodeTree_CreateListBoxFromNodeTree: nr_nodes : 3 \n")) << run.out;
    EXPECT_TRUE(has(run.out, "candidante for delete ID " + std::to_string(first) + " for node Id 3001.\n")) << run.out;
    EXPECT_TRUE(has(run.out, "remove from us basic tree with rc = 101\n"));
    EXPECT_EQ(query_int(run, "select count(*) from tbl_tran_measur_ultrabasic where node_id = 3001"), 10002);
    EXPECT_EQ(query_int(run, "select count(*) from tbl_tran_measur_ultrabasic where mes_id = " + std::to_string(first)),
              0);
}

INSTANTIATE_TEST_SUITE_P(Zones, RouteScaleZone, ::testing::Values(nullptr, "UTC"),
                         [](const ::testing::TestParamInfo<const char*>& zone) {
                             return std::string(zone.param ? "TzUtc" : "TzUnset");
                         });

// The demo database with a position whose id lies beyond 32 bits (third on
// the tree's first level) and a speed point under it.  Saving a level on
// the position creates its ultrasound point there, with the next id, and
// stores under it.
TEST(RouteScale, APointCreatedBeyond32BitIdsGetsItsRowsUnderItsOwnId)
{
    InstrumentRun run = prepared("route-big-ids");
    const std::string file = route_database(run);
    ASSERT_EQ(demo_db_create(file.c_str()), 0);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "insert into tbl_mast_nodes values (3000000000, 'Far position', 1, 1, 3);"
                           "insert into tbl_mast_nodes values (3000000005, 'Tacho', 3000000000, 2, 1);"
                           "insert into tbl_mast_categorydetail (node_id, soft_id) values (3000000005, '0x0802');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    run.demo = true;
    run.until_s = 15;
    run.scenario = "signal 1 dbuv 36.0 39000\n"
                   "3.0 ENTER\n3.1 ENTER_UP\n6.0 MEASURE\n6.1 MEASURE_UP\n7.0 SAVE\n7.1 SAVE_UP\n"
                   "9.0 DOWN\n9.1 DOWN_UP\n9.2 DOWN\n9.3 DOWN_UP\n9.4 ENTER\n9.5 ENTER_UP\n";
    run_instrument(run);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(has(run.out, "insert measurement connected to NodeID 3000000006 ")) << run.out;
    EXPECT_EQ(query_int(run, "select node_parentid from tbl_mast_nodes where node_id = 3000000006"), 3000000000);
    EXPECT_EQ(query_int(run,
                        "select count(*) from tbl_mast_categorydetail where node_id = 3000000006 and "
                        "soft_id = '0x020A'"),
              1);
    EXPECT_EQ(query_int(run, "select count(*) from tbl_mast_categorydetail where node_id < 0"), 0);
    EXPECT_EQ(query_int(run, "select count(*) from tbl_tran_measur_ultrabasic where node_id = 3000000006"), 1);
}

}  // namespace
