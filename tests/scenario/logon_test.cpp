// The operator logon as the first screen of the whole program on the
// simulated board, on the demo route database (three operators, the latest
// logbook row for operator 2).
#include "support/instrument_run.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LogonScenario, TheOperatorChosenFromTheListIsInTheLogbook)
{
    InstrumentRun run;
    run.root = test_root("logon-list");
    run.demo = true;
    run.until_s = 4;
    // The first press on the list is taken: two steps down to the third.
    run.scenario = "2.0 DOWN\n2.1 DOWN_UP\n2.2 DOWN\n2.3 DOWN_UP\n2.6 ENTER\n2.7 ENTER_UP\n";
    run_instrument(run);
    EXPECT_EQ(run.status, 0);
    // The list first; after Enter the ultrasound screen of the internal sensor.
    const size_t list = run.out.find("found 3 users.\n");
    ASSERT_NE(list, std::string::npos) << run.out;
    EXPECT_NE(run.out.find("SensorUS_SetMux: muxer set to 1.\n", list), std::string::npos);
    EXPECT_EQ(run_db_text(run, "select count(*) from tbl_mast_logbook;"), "3");
    EXPECT_EQ(run_db_text(run, "select op_id from tbl_mast_logbook order by rowid desc limit 1;"), "3");
}

}  // namespace
