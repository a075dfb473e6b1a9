// The trace lines of the route database reads name their function, seen
// in the whole program's output: a measurement stored under a point whose
// node id a PC application's table holds twice.
#include "support/instrument_run.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RouteTrace, TheDuplicateNodeLineNamesGetNode)
{
    InstrumentRun run;
    run.root = test_root("route-trace");
    // The node table without a unique id, and point 101 a second time
    // under a parent that does not exist.
    ASSERT_EQ(prepare_demo_db_with(run, "create table nodes_copy as select * from tbl_mast_nodes;"
                                        "drop table tbl_mast_nodes;"
                                        "alter table nodes_copy rename to tbl_mast_nodes;"
                                        "insert into tbl_mast_nodes values (101, 'Ghost', 9999, 2, 1);"),
              "");

    // Log on, freeze, save, and store under point 101 (Motor DE bearing).
    run.demo = true;
    run.until_s = 16;
    run.scenario = "signal 1 dbuv 36.0 39000\n"
                   "3.0 ENTER\n3.1 ENTER_UP\n6.0 MEASURE\n6.1 MEASURE_UP\n7.0 SAVE\n7.1 SAVE_UP\n"
                   "9.0 RIGHT\n9.1 RIGHT_UP\n10.0 DOWN\n10.1 DOWN_UP\n11.0 RIGHT\n11.1 RIGHT_UP\n12.0 DOWN\n"
                   "12.1 DOWN_UP\n13.0 ENTER\n13.1 ENTER_UP\n";
    run_instrument(run);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("insert measurement connected to NodeID 101 "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("getNode: ERROR more then one row found with ID 101, not unique!\n."), std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("operator()"), std::string::npos);
}

}  // namespace
