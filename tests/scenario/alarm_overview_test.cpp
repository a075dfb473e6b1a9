// The alarm overview of a survey point through the whole program with the
// demo route database: the safe zone of the infrared temperature point
// 107 in "Full round" states the limits the zone has, and no limit it
// does not have, whatever value the row holds in its place.
#include "support/golden.h"
#include "support/instrument_run.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// From the logon: the main menu's "Planned Survey", "Full round", Right to
// its temperature point and Enter; then F3, the alarm overview.
std::string to_the_overview(double* t)
{
    std::string keys;
    for (const char* k : {"ENTER", "F1", "ENTER", "DOWN", "DOWN", "DOWN", "DOWN", "ENTER", "DOWN", "DOWN", "ENTER",
                          "RIGHT", "RIGHT", "RIGHT", "ENTER", "F3"}) {
        keys += key_stroke(*t, k);
        *t += 1.2;
    }
    return keys;
}

TEST(AlarmOverview, ASafeZoneOpenOnOneSideStatesOnlyTheLimitItHas)
{
    struct Case {
        const char* name;
        const char* sql;  // on the demo's zone of at most 80.0 degrees C, open below
        const char* golden;
    } cases[] = {
        {"open-below", "", "alarm_overview_safe_zone_open_below"},
        // A value where the zone has no limit is no limit either.
        {"open-below-with-value", "update tbl_mast_safealarm set lowerLimit = 5.0 where ah_id = 2;",
         "alarm_overview_safe_zone_open_below"},
        {"open-above",
         "update tbl_mast_safealarm set lowerLimit = 20.0, has_lowerLimit = 1, upperLimit = 90.0, "
         "has_upperLimit = 0 where ah_id = 2;",
         "alarm_overview_safe_zone_open_above"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentRun run;
        run.root = test_root(std::string("alarm-overview-") + c.name);
        ASSERT_EQ(prepare_demo_db_with(run, c.sql), "");
        double t = 3.0;
        const std::string keys = to_the_overview(&t);
        const std::string mirror = run.root + "/mirror.bin";
        run.scenario = "lcd_mirror_file " + mirror + "\nsignal 1 dbuv 45 39000\nir_temperature 47\n" + keys;
        run.until_s = t + 1;
        run_instrument(run);
        ASSERT_EQ(run.status, 0) << run.err;
        ASSERT_TRUE(has(run.out, "AlarmList_CreateMenu: alarmlist_count 1.\n")) << run.out;
        EXPECT_EQ(golden_compare(c.golden, mirror_picture_before_farewell(mirror)), "");
    }
}

}  // namespace
