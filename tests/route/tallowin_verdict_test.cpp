// The lubrication assistant's verdicts and ways out, through its keys on the
// simulated board: the last measurement's status, LED, result line and log
// line; the alarm of the point; the free mode's rows and bar graph; the
// abort of a timed point; the menu it restores; the full histories; a
// recording that cannot be renamed.
#include "route/tallowin_fixture.h"

#include "core/errorlog.h"
#include "route/tallowin_decide.h"
#include "support/golden.h"

#include <cstdlib>

namespace {

using alarmtest::add_absolute;
using alarmtest::add_header;
using alarmtest::add_relative;
using alarmtest::latest;
using alarmtest::set_latest;

constexpr int64_t TIMED_POINT = 31;
constexpr int64_t LONE_TIMED_POINT = 32;  // under "Fan" 21, with no free-running sibling

// The key LED words (active-low channels, bit 8 always set).
constexpr uint32_t LED_GREEN_40 = 0xFFFFAF00u;
constexpr uint32_t LED_RED_40 = 0xAFFFFF00u;
constexpr uint32_t LED_ORANGE = 0xC8FFF500u;
constexpr uint32_t LED_OFF = 0xFFFFFF00u;

class TallowinVerdict : public Tallowin {
protected:
    void SetUp() override
    {
        Tallowin::SetUp();
        // The timed reading of the same bearing beside point 30, and a
        // timed point alone under another machine.
        dbtest::exec_sql(ROUTE_DB_PATH,
                         "insert into tbl_mast_nodes values (31,'Bearing DE timed',20,2,2);"
                         "insert into tbl_mast_nodes values (21,'Fan',1,1,2);"
                         "insert into tbl_mast_nodes values (32,'Fan bearing timed',21,2,1);"
                         "insert into tbl_mast_categorydetail (node_id, soft_id, filter, mixer, recordtime, "
                         "samplerate, sensivity, volume, grease_id, greasegun_id, bearing_id, max_grease_qty, "
                         "max_grease_shot, nb_shot_step1, nb_shot_step2, nb_shot_other_step, churning_time) "
                         "select 31, '0x0322', filter, mixer, recordtime, samplerate, sensivity, volume, grease_id, "
                         "greasegun_id, bearing_id, max_grease_qty, max_grease_shot, nb_shot_step1, nb_shot_step2, "
                         "nb_shot_other_step, churning_time from tbl_mast_categorydetail where node_id = 30;"
                         "insert into tbl_mast_categorydetail (node_id, soft_id, filter, mixer, recordtime, "
                         "samplerate, sensivity, volume, grease_id, greasegun_id, bearing_id, max_grease_qty, "
                         "max_grease_shot, nb_shot_step1, nb_shot_step2, nb_shot_other_step, churning_time) "
                         "select 32, '0x0322', filter, mixer, recordtime, samplerate, sensivity, volume, grease_id, "
                         "greasegun_id, bearing_id, max_grease_qty, max_grease_shot, nb_shot_step1, nb_shot_step2, "
                         "nb_shot_other_step, churning_time from tbl_mast_categorydetail where node_id = 30;");
    }

    // The greasing settings of every point ("column = value, ...").
    static void greasing(const std::string& set)
    {
        dbtest::exec_sql(ROUTE_DB_PATH, "update tbl_mast_categorydetail set " + set + ";");
    }
    static std::string last_row(int64_t node)
    {
        return dbtest::query_text(ROUTE_DB_PATH,
                                  "select mes_lube_alarm_status || ' ' || ifnull(mes_nb_grease_shot, 'null') from "
                                  "tbl_tran_measur_ultrabasic where node_id = " +
                                      std::to_string(node) + " order by rowid desc limit 1");
    }
    static long count(const std::string& sql) { return dbtest::query_int(ROUTE_DB_PATH, "select count(*) from " + sql); }
    static std::string error_log()
    {
        std::ifstream in(board_path(ERROR_LOG_FILE), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    // The timed point's initial reading: the timed screen, its recording
    // into a numbered file and its results, the store.
    void timed_initial_reading()
    {
        ASSERT_EQ(nav.menu, TallowinMenu);
        Gui_HandleBtnEnterDown();  // 0 -> 3: the timed screen
        ASSERT_EQ(nav.menu, SensorUSMenu);
        ASSERT_EQ(nav.smenu, DynamiqueSMenu);
        ticks(5);
        Gui_HandleBtnEnterDown();  // back -> 1: the recording, then its results
        ASSERT_EQ(nav.menu, SensorPeakCresMenu);
        Gui_HandleBtnEnterDown();  // back -> 2: the store
    }

    // Guided from the alarm step: F2, then Enter until the process has
    // finished (at most steps), and the store's pop-up closed: End.
    void guided_to_the_end(int steps)
    {
        ASSERT_EQ(nav.menu, TallowinMenu);
        Gui_HandleBtnFuction2Down();
        ASSERT_EQ(p.action, TallowinAddGrease);
        for (int i = 0; i < steps && !p.finished; ++i)
            Gui_HandleBtnEnterDown();
        ASSERT_TRUE(p.finished);
        run_timers(3000);
        ASSERT_EQ(p.action, TallowinEnd);
    }
};

// The verdict of the last measurement by the course of the levels: what is
// stored, the LED, the result line and the log line.
struct VerdictCase {
    const char* name;
    const char* settings;  // greasing settings of the point
    const char* levels;  // the test input
    const char* add_grease;  // the first Add grease line
    int32_t stored;  // the stored status
    const char* shots;  // the stored number of shots
    uint32_t led;
    const char* result;
    const char* log_line;
};

const VerdictCase verdict_cases[] = {
    // CQ 10, 2 + 2 + 1 + 1 + 1 shots of 2.0 g: TAQ 14.0 g, exactly 1.4 x CQ.
    {"SuccessAtOnePointFourCqIsItsOwnStatus", "max_grease_qty = 10", "40.0\n39.0,38.0\n36.0\n34.5\n34.6\n34.5\n",
     "ADD 2 SHOTS (4.0 g)", LubeSuccessOverQuantity, "7", LED_GREEN_40, "LUBRICATION SUCCESS <",
     "1152: Last measurement: TAQ: 14.0 g. nb shot: 7. status: ! Unknown status !\r\n"},
    // The same with CQ 11: 14.0 is below 15.4.
    {"SuccessBelowOnePointFourCqStaysSuccess", "max_grease_qty = 11", "40.0\n39.0,38.0\n36.0\n34.5\n34.6\n34.5\n",
     "ADD 2 SHOTS (4.0 g)", LubeSuccess, "7", LED_GREEN_40, "LUBRICATION SUCCESS <",
     "1152: Last measurement: TAQ: 14.0 g. nb shot: 7. status: lubrication success\r\n"},
    // D1 2.0 success; the level back at M0 ends it with success, newest
    // delta 0.0: stored as a failure.
    {"SuccessWithANewestDeltaOfZeroIsAFailure", "max_grease_qty = 10", "40.0\n39.0,38.0\n40.0\n",
     "ADD 2 SHOTS (4.0 g)", LubeFailure, "4", LED_ORANGE, "LUBRICATION FAILURE !",
     "1152: Last measurement: TAQ: 8.0 g. nb shot: 4. status: lubrication failure\r\n"},
    // No shots allowed: no quantity, though the shots are counted.
    {"NoShotsAllowedAddsNoQuantity", "max_grease_shot = 0", "40.0\n39.0,38.0\n39.5\n", "ADD 2 SHOTS (0.0 g)",
     LubeSuccess, "4", LED_GREEN_40, "LUBRICATION SUCCESS <",
     "1152: Last measurement: TAQ: 0.0 g. nb shot: 4. status: lubrication success\r\n"},
    // Mmin 35 more than 3 dB below M0 and M1: a bearing failure suspected,
    // then the level rises above M0.
    {"SuspectedBearingFailureIsRed", "max_grease_qty = 10", "40.0\n35.0,38.5\n40.5\n", "ADD 2 SHOTS (4.0 g)",
     LubeBearingFailure, "4", LED_RED_40, "Suspected Bearing FAILURE !",
     "1152: Last measurement: TAQ: 8.0 g. nb shot: 4. status: suspected bearing failure\r\n"},
    {"RiseAtStepOneIsOverLubrication", "max_grease_qty = 10", "40.0\n39.0,41.5\n", "ADD 2 SHOTS (4.0 g)",
     LubeOverLubrication, "2", LED_ORANGE, "OVER LUBRICATION !",
     "1152: Last measurement: TAQ: 4.0 g. nb shot: 2. status: over lubrication\r\n"},
};

class GuidedVerdicts : public TallowinVerdict, public ::testing::WithParamInterface<VerdictCase> {};

TEST_P(GuidedVerdicts, TheLastMeasurementCarriesTheVerdict)
{
    const VerdictCase& c = GetParam();
    greasing(c.settings);
    levels(c.levels);
    ASSERT_EQ(TallowinMenu_CreateMenu(2, POINT, StatiqueSMenu), 0);
    initial_reading();
    run_timers(3000);
    Gui_HandleBtnFuction2Down();
    EXPECT_STREQ(GuiVar_Tallowin_AddGrease, c.add_grease);
    for (int i = 0; i < 10 && !p.finished; ++i)
        Gui_HandleBtnEnterDown();
    ASSERT_TRUE(p.finished);
    run_timers(3000);  // the store's pop-up: back to End
    ASSERT_EQ(p.action, TallowinEnd);
    EXPECT_EQ(last_row(POINT), std::to_string(c.stored) + " " + c.shots) << dump();
    EXPECT_EQ(sim_kbled_register(), c.led) << sim_kbled_colour();
    EXPECT_STREQ(GuiVar_Tallowin_Result, c.result);
    EXPECT_TRUE(has(log_text(), c.log_line)) << log_text();
    Gui_HandleBtnEnterDown();  // Stop: the survey, its next point
    EXPECT_EQ(tallowin_survey_active, 0);
    EXPECT_EQ(survey_item_increment_request, 1);
}

INSTANTIATE_TEST_SUITE_P(Lubrication, GuidedVerdicts, ::testing::ValuesIn(verdict_cases),
                         [](const ::testing::TestParamInfo<VerdictCase>& param) { return std::string(param.param.name); });

}  // namespace
