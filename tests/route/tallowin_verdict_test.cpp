// The lubrication assistant's verdicts and ways out, through its keys on the
// simulated board: the last measurement's status, LED, result line and log
// line; the alarm of the point; the free mode's rows and bar graph; the
// abort of a timed point; the menu it restores; the full histories; a
// recording that cannot be renamed.
#include "route/tallowin_fixture.h"

#include "core/errorlog.h"
#include "display/guilib.h"
#include "route/survey.h"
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
        // A database of the version that copies the greasing settings into
        // a point the store creates.
        dbtest::exec_sql(ROUTE_DB_PATH,
                         "insert into tbl_pc_information values (1, 3, 2, 17, 0, 0, '2026-01-15 08:00:00');");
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
    static long count(const std::string& sql)
    {
        return dbtest::query_int(ROUTE_DB_PATH, "select count(*) from " + sql);
    }
    static std::string error_log()
    {
        std::ifstream in(board_path(ERROR_LOG_FILE), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    // Opens the assistant at a point as the survey's Enter does.
    void open_at(int64_t point, int32_t submenu)
    {
        ASSERT_EQ(MeasNode_GetMeasureNode(point, &current_measure_node, ROUTE_DB_PATH), 0);
        if (submenu == DynamiqueSMenu) {
            Survey_SetDynamicParameters(current_measure_node.recordtime, 0, current_measure_node.filter,
                                        current_measure_node.samplerate);
            sensor_settings.static_record_time = current_measure_node.recordtime;
        }
        ASSERT_EQ(TallowinMenu_CreateMenu(2, point, submenu), 0);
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

    // An Alert threshold of 25 dB on point 30, below every M0 here: the
    // alarm is triggered.  Beside it a relative header on the maximum level
    // (the assistant's alarm reads RMS headers only) whose latest value only
    // the store's alarm check writes.
    static void alert_and_relative()
    {
        add_header(ROUTE_DB_PATH, 1, "Lube", AlarmQuantityRms, "0x0222", static_cast<int>(POINT));
        add_absolute(ROUTE_DB_PATH, 1, AlarmLevelIdAlert, "25.0");
        add_header(ROUTE_DB_PATH, 2, "Rel", AlarmQuantityMaxRms, "0x0222", static_cast<int>(POINT));
        (void)add_relative(ROUTE_DB_PATH, 2, RelativeIncreasing, "50", "60", PreviousValue);
        set_latest(ROUTE_DB_PATH, static_cast<int>(POINT), 2, "0.0");
    }

    // From the triggered alarm step to the free mode, step 0.
    void to_free_mode()
    {
        ASSERT_EQ(p.action, TallowinAlarmTriggered);
        Gui_HandleBtnFuction3Down();
        Gui_HandleBtnFuction3Up();
        ASSERT_EQ(p.action, TallowinFreeMode);
        ASSERT_EQ(p.free_mode, 1);
    }

    // One free step: shots with Up, then Enter (the row of the shots, the
    // wait, the new level).
    void free_step(int shots)
    {
        for (int i = 0; i < shots; ++i)
            Gui_HandleBtnArrowUpDown();
        Gui_HandleBtnEnterDown();
        ASSERT_EQ(p.action, TallowinFreeMode);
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
    // Steps 1 to 3 success (step 3 within 1 dB of step 2, yet 1.5 dB past
    // step 1), steps 4 and 5 no change twice.
    {"SuccessAtOnePointFourCqIsItsOwnStatus", "max_grease_qty = 10", "40.0\n39.0,38.0\n37.0\n36.4\n36.3\n36.2\n",
     "ADD 2 SHOTS (4.0 g)", LubeSuccessOverQuantity, "7", LED_GREEN_40, "LUBRICATION SUCCESS <",
     "1152: Last measurement: TAQ: 14.0 g. nb shot: 7. status: ! Unknown status !\r\n"},
    // The same with CQ 11: 14.0 is below 15.4.
    {"SuccessBelowOnePointFourCqStaysSuccess", "max_grease_qty = 11", "40.0\n39.0,38.0\n37.0\n36.4\n36.3\n36.2\n",
     "ADD 2 SHOTS (4.0 g)", LubeSuccess, "7", LED_GREEN_40, "LUBRICATION SUCCESS <",
     "1152: Last measurement: TAQ: 14.0 g. nb shot: 7. status: lubrication success\r\n"},
    // D1 2.0 success; the level back at M0 ends it with success, newest
    // delta 0.0: stored as a failure.
    {"SuccessWithANewestDeltaOfZeroIsAFailure", "max_grease_qty = 10", "40.0\n39.0,38.0\n40.0\n", "ADD 2 SHOTS (4.0 g)",
     LubeFailure, "4", LED_ORANGE, "LUBRICATION FAILURE !",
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

// A case is named by its name in test lists and messages.
void PrintTo(const VerdictCase& c, std::ostream* os) { *os << c.name; }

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
                         [](const ::testing::TestParamInfo<VerdictCase>& param) {
                             return std::string(param.param.name);
                         });

// The point's alarm: only an Alert threshold counts, on the point itself
// (free-running reading) or on its 0x0222 sibling (timed reading).  M0 is
// stored with status 5; a threshold brings its automatic message.
enum class Alarms { AlertAbove, AlertBelow, WarningAndDanger, SiblingAlert, OwnAlertNoSibling };

struct AlarmCase {
    const char* name;
    int64_t point;
    int32_t submenu;
    Alarms alarms;
    const char* alarm_line;
    int32_t action;  // after the initial reading
    const char* icon;
    int message;  // the automatic message stored (0 none)
    int64_t m0_node;  // where M0 is stored with status 5
};

const AlarmCase alarm_cases[] = {
    {"AlertAboveM0IsNotTriggered", POINT, StatiqueSMenu, Alarms::AlertAbove, "ALARM AT 45.5 db\xB5V",
     TallowinAlarmNotTriggered, "D", 2, POINT},
    {"AlertBelowM0IsTriggered", POINT, StatiqueSMenu, Alarms::AlertBelow, "ALARM AT 35.0 db\xB5V",
     TallowinAlarmTriggered, "C", 1, POINT},
    {"WarningAndDangerAreNoAlarm", POINT, StatiqueSMenu, Alarms::WarningAndDanger, "NO ALARM ASSIGNED",
     TallowinAlarmNotAssigned, "E", 0, POINT},
    {"TimedPointTakesItsSiblingsAlert", TIMED_POINT, DynamiqueSMenu, Alarms::SiblingAlert, "ALARM AT 45.5 db\xB5V",
     TallowinAlarmNotTriggered, "D", 2, POINT},
    {"TimedPointWithoutSiblingHasNoAlarm", LONE_TIMED_POINT, DynamiqueSMenu, Alarms::OwnAlertNoSibling,
     "NO ALARM ASSIGNED", TallowinAlarmNotAssigned, "E", 0, -1},
};

// A case is named by its name in test lists and messages.
void PrintTo(const AlarmCase& c, std::ostream* os) { *os << c.name; }

class PointAlarms : public TallowinVerdict, public ::testing::WithParamInterface<AlarmCase> {};

TEST_P(PointAlarms, InitialReadingMeetsTheAlertThreshold)
{
    const AlarmCase& c = GetParam();
    switch (c.alarms) {
    case Alarms::AlertAbove:
    case Alarms::SiblingAlert:
        add_header(ROUTE_DB_PATH, 1, "Lube", AlarmQuantityRms, "0x0222", static_cast<int>(POINT));
        add_absolute(ROUTE_DB_PATH, 1, AlarmLevelIdAlert, "45.5");
        break;
    case Alarms::AlertBelow:
        add_header(ROUTE_DB_PATH, 1, "Lube", AlarmQuantityRms, "0x0222", static_cast<int>(POINT));
        add_absolute(ROUTE_DB_PATH, 1, AlarmLevelIdAlert, "35.0");
        break;
    case Alarms::WarningAndDanger:
        add_header(ROUTE_DB_PATH, 1, "Lube", AlarmQuantityRms, "0x0222", static_cast<int>(POINT));
        add_absolute(ROUTE_DB_PATH, 1, AlarmLevelIdWarning, "30");
        add_absolute(ROUTE_DB_PATH, 1, AlarmLevelIdDanger, "35");
        break;
    case Alarms::OwnAlertNoSibling:
        add_header(ROUTE_DB_PATH, 1, "Lone", AlarmQuantityRms, "0x0322", static_cast<int>(LONE_TIMED_POINT));
        add_absolute(ROUTE_DB_PATH, 1, AlarmLevelIdAlert, "35.0");
        break;
    }
    levels("40.0\n");
    open_at(c.point, c.submenu);
    EXPECT_STREQ(GuiVar_Tallowin_AlarmLine, c.alarm_line);
    if (c.submenu == StatiqueSMenu)
        initial_reading();
    else
        timed_initial_reading();
    run_timers(3000);
    EXPECT_EQ(nav.menu, TallowinMenu);
    EXPECT_EQ(p.action, c.action);
    EXPECT_STREQ(GuiVar_Tallowin_AlarmIcon, c.icon);
    const std::string m0_at = c.m0_node > 0 ? "node_id = " + std::to_string(c.m0_node) + " and " : "";
    EXPECT_EQ(rows(m0_at + "mes_lube_alarm_status = 5 and mes_rms = 40.0"), 1) << dump();
    EXPECT_EQ(count("tbl_mast_events"), c.message ? 1 : 0);
    const std::string log = log_text();
    if (c.message) {
        EXPECT_EQ(count("tbl_mast_events where nar_id = " + std::to_string(c.message)), 1);
        EXPECT_TRUE(has(log,
                        std::string("1598: Create automatic message: ") +
                            (c.message == 1 ? "Lubrication Needed" : "Lubrication NOT Needed") + "\n\r\n"))
            << log;
    } else {
        EXPECT_FALSE(has(log, "1598:")) << log;
    }
}

INSTANTIATE_TEST_SUITE_P(Lubrication, PointAlarms, ::testing::ValuesIn(alarm_cases),
                         [](const ::testing::TestParamInfo<AlarmCase>& param) {
                             return std::string(param.param.name);
                         });

// F1 during Add grease on a timed point, after a step recorded into
// "/home/recording.wav": the narrative list leads on to the last
// measurement, saved with keep 0: no timed row and no recording, only the
// basic copy with status 9 under the 0x0222 sibling; the survey steps on.
TEST_F(TallowinVerdict, AnAbortOnATimedPointStoresOnlyTheBasicCopy)
{
    dbtest::exec_sql(ROUTE_DB_PATH, "insert into tbl_mast_event_narratives values (1, 'Grease gun empty', 1);");
    levels("40.0\n39.0,38.0\n");
    open_at(TIMED_POINT, DynamiqueSMenu);
    timed_initial_reading();
    run_timers(3000);
    ASSERT_EQ(p.action, TallowinAlarmNotAssigned);
    EXPECT_EQ(count("tbl_tran_measur_ultraextended where node_id = 31"), 1);
    EXPECT_EQ(count("tbl_trans_wavefiles"), 1);
    EXPECT_EQ(rows("node_id = 30 and mes_lube_alarm_status = 5"), 1) << dump();
    Gui_HandleBtnFuction2Down();
    Gui_HandleBtnEnterDown();  // step 1: wait, record, success, Add grease again
    ASSERT_EQ(p.action, TallowinAddGrease);
    ASSERT_EQ(p.step, 2);
    Gui_HandleBtnFuction1Down();
    ASSERT_EQ(p.action, TallowinProcessAborted);
    Gui_HandleBtnMeasureDown();
    ASSERT_EQ(nav.menu, NarrativeListMenu);
    survey_item_increment_request = 0;
    const std::string out = printed([] {
        Gui_HandleBtnEnterDown();  // the narrative
        run_timers(3000);  // the operator's stop, the last measurement
        run_timers(3000);  // the survey
    });
    EXPECT_TRUE(has(out, "Survey node 31: DONT SAVE DYNAMIC BECAUSE PROCESS ABORTED")) << out;
    EXPECT_EQ(count("tbl_tran_measur_ultraextended"), 1);
    EXPECT_EQ(count("tbl_trans_wavefiles"), 1);
    EXPECT_EQ(rows("node_id = 30 and mes_lube_alarm_status = 9"), 1) << dump();
    EXPECT_EQ(rows("node_id = 31"), 0) << dump();
    EXPECT_TRUE(has(log_text(), "1152: Last measurement: TAQ: 4.0 g. nb shot: 2. status: process aborted\r\n"))
        << log_text();
    EXPECT_EQ(tallowin_survey_active, 0);
    EXPECT_EQ(survey_item_increment_request, 1);
}

// The free mode's rows: each step's shots go in at once with status 13,
// before its wait and without the store's alarm check (no pop-up, the
// relative latest value left); Save ends it with the verdict of M0 - the
// last level and the total shots, through the store.
struct FreeCase {
    const char* name;
    const char* last;  // the level of step 3
    int32_t status;
};

const FreeCase free_cases[] = {
    {"OneDecibelFallIsAFailure", "39.0", LubeFreeFailure},
    {"RiseIsOverLubrication", "41.0", LubeFreeOverLubrication},
    {"TwoDecibelFallIsASuccess", "38.0", LubeFreeSuccess},
};

// A case is named by its name in test lists and messages.
void PrintTo(const FreeCase& c, std::ostream* os) { *os << c.name; }

class FreeModeRows : public TallowinVerdict, public ::testing::WithParamInterface<FreeCase> {};

TEST_P(FreeModeRows, StepsGoInAtOnceAndTheEndCarriesTheVerdict)
{
    const FreeCase& c = GetParam();
    alert_and_relative();
    levels(std::string("40.0\n39.5,39.5\n39.2\n") + c.last + "\n");
    ASSERT_EQ(TallowinMenu_CreateMenu(2, POINT, StatiqueSMenu), 0);
    initial_reading();
    run_timers(3000);
    EXPECT_EQ(latest(ROUTE_DB_PATH, static_cast<int>(POINT), 2), "40.0");
    to_free_mode();
    free_step(0);  // step 0 -> 1: no row
    EXPECT_EQ(rows("mes_lube_alarm_status = 13"), 0);
    for (int shots = 1; shots <= 2; ++shots) {
        const std::string out = printed([&] { free_step(shots); });
        EXPECT_EQ(rows("mes_lube_alarm_status = 13 and mes_nb_grease_shot = " + std::to_string(shots)), 1) << dump();
        EXPECT_FALSE(has(out, "NodeTree_StoreMeasurementToNode")) << out;
        EXPECT_EQ(nav.menu, TallowinMenu);
        EXPECT_EQ(latest(ROUTE_DB_PATH, static_cast<int>(POINT), 2), "40.0");
    }
    EXPECT_EQ(p.step, 3);
    EXPECT_EQ(rows("mes_lube_alarm_status = 13"), 2);
    Gui_HandleBtnArrowUpDown();
    Gui_HandleBtnArrowUpDown();
    Gui_HandleBtnArrowUpDown();
    Gui_HandleBtnSaveDown();  // the end: the verdict
    ASSERT_EQ(p.action, TallowinEnd);
    EXPECT_EQ(p.status, c.status);
    EXPECT_EQ(sim_kbled_register(), LED_OFF);
    Gui_HandleBtnEnterDown();  // Stop: stored through the store, the survey steps on
    EXPECT_EQ(last_row(POINT), std::to_string(c.status) + " 6") << dump();
    EXPECT_EQ(latest(ROUTE_DB_PATH, static_cast<int>(POINT), 2), std::string(c.last));
    EXPECT_EQ(rows("node_id = 30"), 4) << dump();  // M0, two steps, the end
    EXPECT_EQ(tallowin_survey_active, 0);
    EXPECT_EQ(survey_item_increment_request, 1);
}

INSTANTIATE_TEST_SUITE_P(Lubrication, FreeModeRows, ::testing::ValuesIn(free_cases),
                         [](const ::testing::TestParamInfo<FreeCase>& param) { return std::string(param.param.name); });

// The bar graph after three free steps: M0 and the three levels, the
// Alert threshold as a dashed line.
TEST_F(TallowinVerdict, FreeModeBarGraphWithItsAlarmLine)
{
    alert_and_relative();
    levels("40.0\n35.0,30.0\n20.0\n10.0\n");
    ASSERT_EQ(TallowinMenu_CreateMenu(2, POINT, StatiqueSMenu), 0);
    initial_reading();
    run_timers(3000);
    to_free_mode();
    free_step(0);
    free_step(1);
    free_step(2);
    ASSERT_EQ(p.step, 3);
    EXPECT_EQ(compare_golden("lube_free_bar_graph"), "");
}

// The store of the initial reading comes back to the assistant: the
// measurement screen's return cleared fcalling_menu, but the save sets it
// to its calling menu 41 before the store picks its return screen.
TEST_F(TallowinVerdict, TheStoreReturnsToTheAssistant)
{
    levels("40.0\n");
    ASSERT_EQ(TallowinMenu_CreateMenu(2, POINT, StatiqueSMenu), 0);
    initial_reading();
    EXPECT_EQ(p.action, TallowinSaveInitial);
    EXPECT_EQ(nav.fcalling_menu, static_cast<int32_t>(TallowinMenu));
    EXPECT_EQ(nav.old_menu, static_cast<int32_t>(TallowinMenu));
    EXPECT_EQ(rows("mes_lube_alarm_status = 5"), 1);
    run_timers(3000);
    EXPECT_EQ(nav.menu, TallowinMenu);
    EXPECT_EQ(p.action, TallowinAlarmNotAssigned);
    EXPECT_EQ(tallowin_survey_active, 1);
}

// The measurement screens set menu and submenu of their own and the
// narrative list writes preview_menu; the assistant's close still restores
// the screen it was opened over.
TEST_F(TallowinVerdict, CloseRestoresTheScreenItWasOpenedOver)
{
    dbtest::exec_sql(ROUTE_DB_PATH, "insert into tbl_mast_event_narratives values (1, 'Grease gun empty', 1);");
    levels("40.0\n");
    nav.menu = SurveyMenu;
    nav.smenu = 7;
    nav.preview_menu = MainMenu;
    ASSERT_EQ(TallowinMenu_CreateMenu(2, POINT, StatiqueSMenu), 0);
    initial_reading();
    run_timers(3000);
    ASSERT_EQ(p.action, TallowinAlarmNotAssigned);
    Gui_HandleBtnMeasureDown();
    ASSERT_EQ(nav.menu, NarrativeListMenu);
    EXPECT_EQ(nav.preview_menu, TallowinMenu);
    Gui_HandleBtnEnterDown();  // the narrative, stored; back to the alarm step
    run_timers(3000);
    ASSERT_EQ(nav.menu, TallowinMenu);
    ASSERT_EQ(p.action, TallowinAlarmNotAssigned);
    CloseLubeFiles();  // the screen's leave routine
    EXPECT_EQ(nav.menu, SurveyMenu);
    EXPECT_EQ(nav.smenu, 7);
    EXPECT_EQ(tallowin_survey_active, 0);
    EXPECT_TRUE(has(log_text(), "433: close log file\r\n\r\n"));
}

// A course that no rule ends: M0 100, D1 2.0, then the level falls by 1.2,
// 0.1 and 0.1 dB in turn (a success, two no changes, ...): each step is
// within 2 dB of the delta three back and 1.5 dB of the one two back, so
// every step records one entry.
std::string endless_levels()
{
    std::string text = "100.0\n99.0,98.0\n";
    int tenths = 980;
    for (int step = 2; step <= 80; ++step) {
        tenths -= step % 3 == 2 ? 12 : 1;
        char line[32];
        snprintf(line, sizeof line, "%d.%d\n", tenths / 10, tenths % 10);
        text += line;
    }
    return text;
}

// The histories hold 64 entries (M0 and 63 levels): the guided process
// finishes there with its last real status, as a success of 65 shots.
TEST_F(TallowinVerdict, AFullHistoryFinishesTheGuidedProcess)
{
    greasing("max_grease_qty = 1000");
    levels(endless_levels());
    ASSERT_EQ(TallowinMenu_CreateMenu(2, POINT, StatiqueSMenu), 0);
    initial_reading();
    run_timers(3000);
    guided_to_the_end(100);
    EXPECT_EQ(p.step, TALLOWIN_HISTORY - 1);
    EXPECT_EQ(p.level_count, TALLOWIN_HISTORY);
    EXPECT_LE(p.status_count, TALLOWIN_HISTORY);
    EXPECT_EQ(last_row(POINT), "0 65") << dump();
    EXPECT_TRUE(has(log_text(), "1152: Last measurement: TAQ: 130.0 g. nb shot: 65. status: lubrication success\r\n"));
}

// In the free mode a full history refuses another step; Save still ends
// the process with every shot counted.
TEST_F(TallowinVerdict, AFullHistoryRefusesAnotherFreeStep)
{
    alert_and_relative();
    greasing("max_grease_qty = 1000");
    levels(endless_levels());
    ASSERT_EQ(TallowinMenu_CreateMenu(2, POINT, StatiqueSMenu), 0);
    initial_reading();
    run_timers(3000);
    to_free_mode();
    free_step(0);
    while (p.step < TALLOWIN_HISTORY - 1)
        free_step(1);
    EXPECT_EQ(p.level_count, TALLOWIN_HISTORY);
    EXPECT_EQ(rows("mes_lube_alarm_status = 13"), TALLOWIN_HISTORY - 2);
    Gui_HandleBtnArrowUpDown();
    const std::string out = printed([] { Gui_HandleBtnEnterDown(); });
    EXPECT_TRUE(has(out, "ENTER button not ENABLED for current Action: Free mode")) << out;
    EXPECT_EQ(p.step, TALLOWIN_HISTORY - 1);
    EXPECT_EQ(p.action, TallowinFreeMode);
    EXPECT_EQ(rows("mes_lube_alarm_status = 13"), TALLOWIN_HISTORY - 2);
    Gui_HandleBtnSaveDown();
    ASSERT_EQ(p.action, TallowinEnd);
    Gui_HandleBtnEnterDown();
    EXPECT_EQ(last_row(POINT), std::to_string(LubeFreeSuccess) + " " + std::to_string(TALLOWIN_HISTORY - 1)) << dump();
}

// The bar graph's edges: past its width the newest levels that fit, one
// pixel wide; no bars for a highest level of -12 or less; the alarm line
// kept on the graph.
TEST_F(TallowinVerdict, BarGraphBeyondItsWidthShowsTheNewestLevels)
{
    ResetProcess();
    p.step = 50;  // 51 levels; bars of 1 pixel, 45 fit
    for (int i = 0; i <= p.step; ++i)
        addValue(40.0f - 0.5f * static_cast<float>(i));
    GuiLib_ClearDisplay();
    DrawFreeModeBarGraph();
    // The first bar is the level of step 6 (37.0, top 3), the last the
    // newest (15.0, top 22).
    EXPECT_EQ(pixel(1, 2), 0);
    EXPECT_EQ(pixel(1, 3), 1);
    EXPECT_EQ(pixel(2, 44), 0);
    EXPECT_EQ(pixel(89, 21), 0);
    EXPECT_EQ(pixel(89, 22), 1);
    EXPECT_EQ(
        dark_pixels(1, 0, 89, 44), 45 * 45 - [] {
            int above = 0;  // the rows above each bar's top
            for (int i = 6; i <= 50; ++i)
                above += tallowin_bar_top(40.0f - 0.5f * static_cast<float>(i), 40.0f);
            return above;
        }());
    EXPECT_EQ(dark_pixels(90, 0, 127, 63), 0);
}

TEST_F(TallowinVerdict, BarGraphEdgesStayOnTheGraph)
{
    struct Case {
        float highest;
        float alarm;  // -999: none assigned
        int alarm_row;  // -1: no line
        bool bars;
    } cases[] = {
        {-12.0f, 20.0f, -1, false},  // nothing to scale by: no bars, no line
        {-30.0f, -999.0f, -1, false},
        {40.0f, 60.0f, 0, true},  // a threshold above every level: the top row
        {40.0f, -30.0f, 44, true},  // below the scale: the bottom row
    };
    for (const Case& c : cases) {
        ResetProcess();
        p.step = 1;
        addValue(c.highest);
        addValue(c.highest - 10.0f);
        p.alarm_assigned = c.alarm > -999.0f ? 1 : 0;
        p.alarm_level = c.alarm;
        GuiLib_ClearDisplay();
        DrawFreeModeBarGraph();
        EXPECT_EQ(dark_pixels(1, 0, 60, 43) > 0, c.bars) << c.highest;
        if (c.alarm_row >= 0) {
            EXPECT_EQ(pixel(65, c.alarm_row), 1) << c.alarm;  // beyond the bars: the dashes alone
            EXPECT_EQ(pixel(64, c.alarm_row), 0) << c.alarm;
            EXPECT_EQ(pixel(90, c.alarm_row), 1) << c.alarm;
        }
        if (!c.bars) {
            EXPECT_EQ(dark_pixels(0, 0, 127, 63), 0) << c.highest;
        }
    }
}

// The last recording of a timed point is renamed to its numbered file; a
// rename that fails is printed and written to the error log, and the timed
// row names no recording.
TEST_F(TallowinVerdict, TheLastRecordingIsRenamedOrNamedNowhere)
{
    struct Case {
        bool fails;
        const char* wave;  // the last recording row's file
    } cases[] = {{false, "/home/recording2.wav"}, {true, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fails ? "rename fails" : "rename works");
        TallowinMenu_Reset();
        dbtest::exec_sql(ROUTE_DB_PATH,
                         "delete from tbl_trans_wavefiles; delete from tbl_tran_measur_ultraextended; "
                         "delete from sqlite_sequence;");
        std::remove(board_path(ERROR_LOG_FILE).c_str());
        std::remove(board_path("/home/recording2.wav").c_str());
        ASSERT_TRUE(sim_setting("fail_rename", c.fails ? "/home/recording.wav" : "/home/recording.wav off"));
        levels("40.0\n39.0,41.5\n");  // over lubrication at step 1
        open_at(TIMED_POINT, DynamiqueSMenu);
        timed_initial_reading();
        run_timers(3000);
        Gui_HandleBtnFuction2Down();
        const std::string out = printed([] {
            Gui_HandleBtnEnterDown();  // the step, its recording, the verdict, the last measurement
            run_timers(3000);
        });
        ASSERT_EQ(p.action, TallowinEnd);
        EXPECT_EQ(count("tbl_tran_measur_ultraextended where node_id = 31"), 2);
        EXPECT_EQ(dbtest::query_text(ROUTE_DB_PATH,
                                     "select wave_name from tbl_trans_wavefiles order by wave_id desc limit 1"),
                  c.wave);
        const std::string failure = "rename /home/recording.wav to /home/recording2.wav failed: Input/output error";
        EXPECT_EQ(has(out, "PrepareLastWave: " + failure), c.fails) << out;
        EXPECT_EQ(has(error_log(), failure + "\r\n"), c.fails) << error_log();
        std::ifstream renamed(board_path("/home/recording2.wav"));
        EXPECT_EQ(renamed.good(), !c.fails);
        Gui_HandleBtnEnterDown();  // Stop
    }
}

// The timed row of a timed point and its basic copy carry the same levels,
// live or from the test input.
TEST_F(TallowinVerdict, TheTimedRowCarriesTheLevelsOfItsBasicCopy)
{
    for (const bool test_input : {false, true}) {
        SCOPED_TRACE(test_input ? "test input" : "live");
        TallowinMenu_Reset();
        dbtest::exec_sql(ROUTE_DB_PATH,
                         "delete from tbl_tran_measur_ultraextended; delete from tbl_tran_measur_ultrabasic;");
        std::remove(board_path(LUBE_TEST_MARKER_FILE).c_str());
        if (test_input)
            levels("40.0\n");
        open_at(TIMED_POINT, DynamiqueSMenu);
        timed_initial_reading();
        run_timers(3000);
        const std::string levels_of = "mes_rms || ' ' || mes_peak || ' ' || mes_realpeak";
        const std::string timed =
            dbtest::query_text(ROUTE_DB_PATH, "select " + levels_of + " from tbl_tran_measur_ultraextended");
        const std::string basic = dbtest::query_text(
            ROUTE_DB_PATH, "select " + levels_of + " from tbl_tran_measur_ultrabasic where node_id = 30");
        EXPECT_EQ(timed, basic);
        if (test_input) {
            EXPECT_EQ(basic, "40.0 40.0 40.0");
        }
        Gui_HandleBtnFuction1Down();
    }
}

// The free mode on a timed point: its step rows are basic rows, so they go
// under the 0x0222 sibling with the basic copies; the end stores the timed
// row with the last recording and its basic copy.
TEST_F(TallowinVerdict, FreeModeOnATimedPointKeepsItsBasicRowsOnTheSibling)
{
    levels("40.0\n39.5,39.5\n39.0\n37.0\n");
    open_at(TIMED_POINT, DynamiqueSMenu);
    timed_initial_reading();
    run_timers(3000);
    ASSERT_EQ(p.action, TallowinAlarmNotAssigned);
    Gui_HandleBtnFuction3Down();
    Gui_HandleBtnFuction3Up();
    ASSERT_EQ(p.action, TallowinFreeMode);
    free_step(0);
    free_step(1);
    free_step(2);
    Gui_HandleBtnArrowUpDown();
    Gui_HandleBtnSaveDown();
    ASSERT_EQ(p.action, TallowinEnd);
    Gui_HandleBtnEnterDown();
    EXPECT_EQ(rows("node_id = 31"), 0) << dump();
    EXPECT_EQ(rows("node_id = 30 and mes_lube_alarm_status = 13"), 2) << dump();
    EXPECT_EQ(last_row(POINT), std::to_string(LubeFreeSuccess) + " 4") << dump();
    EXPECT_EQ(count("tbl_tran_measur_ultraextended where node_id = 31"), 2);
    EXPECT_EQ(
        dbtest::query_text(ROUTE_DB_PATH, "select wave_name from tbl_trans_wavefiles order by wave_id desc limit 1"),
        "/home/recording2.wav");
}

}  // namespace
