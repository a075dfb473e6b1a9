// The lubrication assistant's free-running sibling of a timed point, through
// the whole program, where two free-running lubrication points (0x0222)
// stand under the timed point's position: the sibling whose alarm the
// assistant takes is the point whose settings row comes first in its table,
// with the instrument's indexes on the route database as before them.  The
// demo's position 7 gets a second point, 116, with the settings of 103 but
// no alarm; the timed point 115 (whose sibling 103 has an Alert at 35.0
// dBuV) gets its initial reading of 37.5 stored.
#include "support/instrument_run.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The sensor's reading is the scenario level less 30 dB plus its
// calibration of 2.5 dB: 65 dBuV reads 37.5.
constexpr const char* M0_SIGNAL = "signal 2 dbuv 65 39000";

// The point 116, and its settings row (a copy of 103's) with the id given:
// 0 before every other row, 1000 after them.
std::string second_sibling(int settings_id)
{
    return "insert into tbl_mast_nodes values (116, 'Unctor5(ST-Ht) 2', 7, 2, 16);"
           "insert into tbl_mast_categorydetail select " +
        std::to_string(settings_id) +
        ", 116, cat_intervel, intervel_type, soft_id, emissivity, filter, mixer, recordtime, samplerate, sensivity, "
        "volume, grease_id, greasegun_id, bearing_id, max_grease_qty, max_grease_shot, bearing_rotating_speed, "
        "replenishment, nb_shot_step1, nb_shot_step2, nb_shot_other_step, churning_time from "
        "tbl_mast_categorydetail where node_id = 103;";
}

// Each key a stroke followed by a pause.
struct Script {
    double t = 3.0;
    std::string text;
    void key(const char* name, double pause)
    {
        text += key_stroke(t, name);
        t += 0.1 + pause;
    }
};

struct Case {
    const char* name;
    int settings_id;
    bool alarm;  // the sibling found is 103, with its Alert
};

TEST(LubeSiblingOrderRun, TheSiblingWhoseSettingsRowComesFirstGivesTheAlarm)
{
    // The survey "Greasing round" on its second point, the timed 115: the
    // assistant, its measurement screen, the recording, the store.
    Script s;
    s.key("ENTER", 1.0);
    s.key("F1", 0.2);
    s.key("ENTER", 0.2);
    for (int i = 0; i < 4; ++i)
        s.key("DOWN", i == 3 ? 0.9 : 0.2);
    s.key("ENTER", 0.5);
    s.key("DOWN", 0.3);
    s.key("ENTER", 1.5);
    s.key("RIGHT", 1);
    s.key("ENTER", 2);
    s.key("ENTER", 2);
    s.key("ENTER", 5);
    s.key("ENTER", 4);

    const Case cases[] = {
        {"116's settings row first", 0, false},
        {"116's settings row last", 1000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentRun run;
        run.root = test_root(std::string("lube-sibling-order-") + std::to_string(c.settings_id));
        ASSERT_EQ(prepare_demo_db_with(run, second_sibling(c.settings_id)), "");
        run.demo = true;
        run.scenario = std::string(M0_SIGNAL) + "\nplug 2 unctor5\n" + s.text;
        run.until_s = s.t + 1;
        run_instrument(run);
        ASSERT_EQ(run.status, 0) << run.err;

        EXPECT_EQ(run_db_text(run, "select count(*) from sqlite_master where name = "
                                   "'qorda_tbl_mast_categorydetail_node_id_soft_id'"),
                  "1");
        EXPECT_EQ(run_db_text(run,
                              "select group_concat(mes_rms, ';') from tbl_tran_measur_ultraextended where "
                              "node_id = 115 and mes_datetime >= '2026-01-01';"),
                  "37.5");
        EXPECT_EQ(has(run.out, "SetAlarmStatus ALARM TRIGGERED. 37.5  > 35.0"), c.alarm) << run.out;
        EXPECT_EQ(has(run.out, "Create automatic message: Lubrication Needed"), c.alarm) << run.out;
    }
}

}  // namespace
