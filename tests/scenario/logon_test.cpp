// The operator logon as the first screen of the whole program on the
// simulated board, on the demo route database (three operators, the latest
// logbook row for operator 2).
#include "support/golden.h"
#include "support/instrument_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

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

// The demo's operators as the list shows them: "Jean Dupré" with the
// accented letter of the list font, not the two bytes of its UTF-8 form.
TEST(LogonScenario, TheListShowsTheOperatorsNamesWithTheirAccents)
{
    InstrumentRun run;
    run.root = test_root("logon-names");
    run.demo = true;
    run.until_s = 3;
    const std::string mirror = run.root + "/mirror.bin";
    run.scenario = "lcd_mirror_file " + mirror + "\n";
    run_instrument(run);
    ASSERT_EQ(run.status, 0) << run.out;
    ASSERT_NE(run.out.find("found 3 users.\n"), std::string::npos) << run.out;
    // The list is the picture on show before the farewell screens.
    std::vector<std::array<uint8_t, 1024>> pictures = mirror_pictures(mirror);
    pictures.erase(std::unique(pictures.begin(), pictures.end()), pictures.end());
    ASSERT_GE(pictures.size(), 2u);
    EXPECT_EQ(golden_compare("logon_list_demo_operators", pictures[pictures.size() - 2]), "");
}

}  // namespace
