// Keys while a timed picture hides the screen under it, through the whole
// program: the "stored" picture after a store on the route tree lasts one
// second, and the route tree under it takes no key press meanwhile (its
// Enter would store the reading a second time, its arrows move a tree the
// operator cannot see); once the picture has gone by itself, the screen it
// led back to takes keys again.  ON still asks for the shutdown.
#include "support/instrument_run.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string POINT_ROWS = "select count(*) from tbl_tran_measur_ultrabasic where node_id = 101";

// The main road to the demo's "Motor DE bearing" point (node 101), a
// measurement saved at 7 s and stored at 13 s; the picture is on show from
// 13 s to 14 s.
std::string store_then(const std::vector<std::pair<double, std::string>>& keys)
{
    std::string s = "signal 1 dbuv 36 39000\n" + key_stroke(3.0, "ENTER") + key_stroke(6.0, "MEASURE") +
        key_stroke(7.0, "SAVE") + key_stroke(9.0, "RIGHT") + key_stroke(10.0, "DOWN") + key_stroke(11.0, "RIGHT") +
        key_stroke(12.0, "DOWN") + key_stroke(13.0, "ENTER");
    for (const auto& [t, key] : keys)
        s += key_stroke(t, key);
    return s;
}

TEST(TimedPictureKeys, TheRouteTreeUnderTheStoredPictureTakesNoKey)
{
    struct Case {
        const char* name;
        std::vector<std::pair<double, std::string>> keys;
        const char* rows;  // the demo's three rows of the point and the stores
        bool second_save;  // a save after the picture reached the tree again
    } cases[] = {
        {"nothing", {}, "4", false},
        {"enter", {{13.4, "ENTER"}}, "4", false},
        {"enter-twice", {{13.2, "ENTER"}, {13.6, "ENTER"}}, "4", false},
        {"arrows-then-enter", {{13.2, "LEFT"}, {13.4, "UP"}, {13.6, "ENTER"}}, "4", false},
        // After the picture: the ultrasound screen is back, its hold and
        // Save open the tree on the same point, whose Enter stores once
        // more.
        {"save-after", {{13.5, "ENTER"}, {15.0, "MEASURE"}, {16.0, "SAVE"}, {18.0, "ENTER"}}, "5", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentRun run;
        run.root = test_root(std::string("picture-keys-") + c.name);
        run.demo = true;
        run.scenario = store_then(c.keys);
        run.until_s = 20;
        run_instrument(run);
        ASSERT_EQ(run.status, 0) << run.out;
        EXPECT_EQ(run_db_text(run, POINT_ROWS), c.rows) << run.out;
        EXPECT_EQ(count_of(run.out, "measurement stored under NodeID 101"), c.second_save ? 2u : 1u) << run.out;
        // The picture went back to the ultrasound screen by itself.
        EXPECT_TRUE(has(run.out, "BackToOldMenu: back to sensor US menu on channel 1")) << run.out;
    }
}

TEST(TimedPictureKeys, OnUnderTheStoredPictureStillAsksForTheShutdown)
{
    InstrumentRun run;
    run.root = test_root("picture-keys-on");
    run.demo = true;
    run.scenario = store_then({{13.4, "ON"}});
    run.until_s = 16;
    run_instrument(run);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(has(run.out, "exit application qordax : 0")) << run.out;
    EXPECT_EQ(run_db_text(run, POINT_ROWS), "4");
}

}  // namespace
