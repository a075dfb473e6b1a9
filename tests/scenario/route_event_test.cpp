// An event chosen from the narrative list and stored from the route tree,
// the whole program on the simulated board with the demo route database:
// when its row cannot be written the operator sees the failure, not
// "Stored".
#include "support/golden.h"
#include "support/instrument_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

// From the logon: the first operator; F1 and Enter open the main menu,
// six lines down its messages line, Enter the narrative list, Enter its
// first narrative: the route tree to choose the node.  Right opens Boiler
// house, Down and Right Feed pump P-101, Down to Motor DE bearing (points
// only), Enter writes the event for it.
const char* const keys =
    "3.0 ENTER\n3.1 ENTER_UP\n"
    "4.0 F1\n4.1 F1_UP\n4.2 ENTER\n4.3 ENTER_UP\n"
    "4.40 DOWN\n4.45 DOWN_UP\n4.50 DOWN\n4.55 DOWN_UP\n4.60 DOWN\n4.65 DOWN_UP\n"
    "4.70 DOWN\n4.75 DOWN_UP\n4.80 DOWN\n4.85 DOWN_UP\n4.90 DOWN\n4.95 DOWN_UP\n"
    "5.0 ENTER\n5.1 ENTER_UP\n6.0 ENTER\n6.1 ENTER_UP\n"
    "7.0 RIGHT\n7.1 RIGHT_UP\n7.2 DOWN\n7.3 DOWN_UP\n7.4 RIGHT\n7.5 RIGHT_UP\n7.6 DOWN\n7.7 DOWN_UP\n"
    "7.8 ENTER\n7.9 ENTER_UP\n";

TEST(RouteEvent, AnEventThatCannotBeWrittenShowsTheFailure)
{
    InstrumentRun run;
    run.root = test_root("route-event-failed");
    ASSERT_EQ(prepare_demo_db_with(run, "drop table tbl_mast_events;"), "");

    run.demo = true;
    run.until_s = 9;
    const std::string mirror = run.root + "/mirror.bin";
    run.scenario = "lcd_mirror_file " + mirror + "\n" + keys;
    run_instrument(run);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("found 6 narrative lists.\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("event for node 7 not stored.\n"), std::string::npos) << run.out;
    // The message box stays on show until a key, up to the farewell.
    std::vector<std::array<uint8_t, 1024>> shown = mirror_pictures(mirror);
    shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(golden_compare("route_event_query_error", shown[shown.size() - 2]), "");
}

}  // namespace
