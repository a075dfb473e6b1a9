// The lubrication assistant at a survey point on the simulated board: the
// guided course through the measurement screen, the recordings, the store,
// the churning waits on the virtual clock and the verdict; the free mode;
// the log.  The levels come from the test input (its marker present), so
// each step's level is exact.
#include "measure/sensorus_fixture.h"
#include "measure/readout.h"
#include "drivers/dcadc.h"
#include "drivers/headphone.h"
#include "drivers/i2c.h"
#include "measure/extdetect.h"
#include "measure/extsensor_id.h"

#include "db/db_fixture.h"
#include "route/alarm_fixture.h"
#include "route/alarm_tables.h"
#include "core/process.h"
#include "db/measnode.h"
#include "design_ids.h"
#include "display/language.h"
#include "gui/popup.h"
#include "route/lubelog.h"
#include "route/tallowin.h"
#include "route/tallowin_free.h"
#include "route/tallowin_process.h"

#include <fstream>
#include <sstream>

namespace {

using alarmtest::add_absolute;
using alarmtest::add_header;

constexpr int64_t POINT = 30;
constexpr int64_t PLENTY = 1000000000000;

class Tallowin : public SensorUsTest {
protected:
    void SetUp() override
    {
        SensorUsTest::SetUp();
        db_set_active_path(ROUTE_DB_PATH);
        dbtest::make_db(ROUTE_DB_PATH, SQL_ROUTE_TABLES);
        dbtest::exec_sql(ROUTE_DB_PATH,
                         "insert into tbl_mast_nodes values (1,'Plant',NULL,0,0);"
                         "insert into tbl_mast_nodes values (20,'Pump',1,1,1);"
                         "insert into tbl_mast_nodes values (30,'Bearing DE',20,2,1);"
                         "insert into tbl_mast_grease (grease_id, grease_type) values (1, 'Lithium EP2');"
                         "insert into tbl_mast_greasegun (greasegun_id, greasegun_name, amount_of_grease_half_stroke) "
                         "values (1, 'GG-01', 2.0);"
                         "insert into tbl_mast_categorydetail (node_id, soft_id, filter, mixer, recordtime, "
                         "samplerate, sensivity, volume, grease_id, greasegun_id, bearing_id, max_grease_qty, "
                         "max_grease_shot, nb_shot_step1, nb_shot_step2, nb_shot_other_step, churning_time) values "
                         "(30, '0x0222', 219, 2, 1, 8, 40, 30, 1, 1, 6205, 10, 20, 2, 2, 1, 3);");
        dbAccessMode = 0;
        db_neighbours.survey_active = [] { return survey_active; };
        ASSERT_EQ(db_open_shared("test"), 0);
        sim_set_home_free_bytes(PLENTY);
        ASSERT_EQ(headphone_fpgamap(), 0);
        ASSERT_EQ(i2c_fpgamap(), 0);
        ASSERT_EQ(dcadc_fpgamap(), 0);
        extsensor_id_reset();
        extdetect_reset();
        ASSERT_TRUE(sim_setting("plug", "2 unctor5"));
        for (int i = 0; i < 3; ++i) {
            board_sleep_us(EXTDETECT_PERIOD_MS * 1000);
            ExternalDetection_MeasureSockets();
        }
        ASSERT_EQ(sensor2_active, 1u);
        ASSERT_EQ(resistor_sensor2.type, SENSOR_TYPE_UNCTOR5);
        survey_active = 1;
        ASSERT_EQ(MeasNode_GetMeasureNode(POINT, &current_measure_node, ROUTE_DB_PATH), 0);
        sensor_settings.static_record_time = 1;
        SimSignal s;
        s.sine_v_rms = 0.005;
        s.sine_hz = 38000;
        sim_signal_set(2, s);
    }
    void TearDown() override
    {
        TallowinMenu_Reset();
        dcadc_fpgaunmap();
        i2c_fpgaunmap();
        survey_active = 0;
        tallowin_survey_active = 0;
        dbAccessMode = 0;
        db_neighbours.survey_active = nullptr;
        EXPECT_EQ(db_close_shared(), SQLITE_OK);
    }
    // The test input and its marker.
    void levels(const std::string& lines)
    {
        std::ofstream(board_path(LUBE_TEST_MARKER_FILE)) << "";
        std::ofstream(board_path(LUBE_TEST_INPUT_FILE)) << lines;
    }
    static std::string log_text()
    {
        std::ifstream in(board_path(LUBE_LOG_FILE), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Runs the timers (pop-ups close) for some virtual seconds.
    static void run_timers(int ms)
    {
        for (int t = 0; t < ms; t += 10) {
            board_sleep_us(10000);
            poll_events();
        }
    }
    static std::string dump()
    {
        std::string out;
        for (int i = 1; i < 10; ++i)
            out += dbtest::query_text(ROUTE_DB_PATH,
                                      "select node_id || ' ' || mes_softid || ' ' || mes_rms || ' ' || "
                                      "ifnull(mes_nb_grease_shot, 'null') || ' ' || "
                                      "ifnull(mes_lube_alarm_status, 'null') from "
                                      "tbl_tran_measur_ultrabasic where rowid = " +
                                          std::to_string(i)) +
                "\n";
        return out;
    }
    static long rows(const std::string& where)
    {
        return dbtest::query_int(ROUTE_DB_PATH, "select count(*) from tbl_tran_measur_ultrabasic where " + where);
    }
    TallowinProcess& p = tallowin_process;

    // The initial reading: Enter opens the measurement screen for the
    // assistant, Enter there records, Enter on the results stores M0 with
    // status 5 and comes back to the alarm step.
    void initial_reading()
    {
        ASSERT_EQ(nav.menu, TallowinMenu);
        Gui_HandleBtnEnterDown();  // 0 -> 3: the measurement screen
        ASSERT_EQ(nav.menu, SensorUSMenu);
        ASSERT_EQ(nav.fcalling_menu, static_cast<int32_t>(TallowinMenu));
        ticks(5);  // the read-out finds the level in range
        ASSERT_EQ(sensorus_indicator_state, 2);
        Gui_HandleBtnEnterDown();  // back -> 1: the recording, then its results
        ASSERT_EQ(nav.menu, SensorPeakCresMenu);
        Gui_HandleBtnEnterDown();  // back -> 2: the store
    }
};

TEST_F(Tallowin, GuidedCourseFromTheInitialReadingToTheVerdict)
{
    // M0 40; steps 1 to 3 (38, 36, 34.5) success; steps 4 and 5 (34.6,
    // 34.5) no change twice with TAQ at or above CQ: the end, with TAQ 14 g
    // exactly 1.4 x CQ.
    levels("40.0\n39.0,38.0\n36.0\n34.5\n34.6\n34.5\n");
    ASSERT_EQ(TallowinMenu_CreateMenu(2, POINT, StatiqueSMenu), 0);
    EXPECT_STREQ(GuiVar_Tallowin_GreaseType, "Lithium EP2");
    EXPECT_STREQ(GuiVar_Tallowin_AlarmLine, "NO ALARM ASSIGNED");
    initial_reading();
    EXPECT_EQ(rows("node_id = 30 and mes_lube_alarm_status = 5 and mes_rms = 40.0"), 1) << dump();
    run_timers(3000);  // the pop-up closes: back to the assistant
    EXPECT_EQ(nav.menu, TallowinMenu);
    EXPECT_EQ(p.action, TallowinAlarmNotAssigned);
    Gui_HandleBtnFuction2Down();  // guided: Add grease
    EXPECT_EQ(p.action, TallowinAddGrease);
    EXPECT_STREQ(GuiVar_Tallowin_AddGrease, "ADD 2 SHOTS (4.0 g)");
    for (int step = 1; step <= 5 && !p.finished; ++step)
        Gui_HandleBtnEnterDown();  // wait, record, decide, next
    EXPECT_TRUE(p.finished);
    EXPECT_EQ(p.step, 5);
    EXPECT_EQ(p.total_shots, 2 + 2 + 1 + 1 + 1);
    EXPECT_EQ(p.status, LubeSuccessOverQuantity);
    run_timers(3000);
    EXPECT_EQ(p.action, TallowinEnd);
    EXPECT_EQ(rows("node_id = 30 and mes_nb_grease_shot = 7 and mes_lube_alarm_status = 4"), 1) << dump();
    const std::string log = log_text();
    EXPECT_TRUE(has(log, "325: ------------- Node ID: 30 ------------\r\n"));
    EXPECT_TRUE(has(log, "685: Step1(*): M1: 38.0. M1min: 39.0."));
    EXPECT_TRUE(has(log, "1152: Last measurement: TAQ: 14.0 g. nb shot: 7. status: ! Unknown status !\r\n"));
    Gui_HandleBtnEnterDown();  // End -> Stop: back to the survey
    EXPECT_EQ(tallowin_survey_active, 0);
    EXPECT_TRUE(has(log_text(), "433: close log file\r\n\r\n"));
}

// The free mode with the test input: M0 40, Mmin 1.5 and M1 38 from the
// second line; the operator counts the shots with Up and Down.
TEST_F(Tallowin, FreeModeCountsTheOperatorsShots)
{
    levels("40.0\n1.5,38.0\n39.0\n");
    ASSERT_EQ(TallowinMenu_CreateMenu(2, POINT, StatiqueSMenu), 0);
    initial_reading();
    run_timers(3000);
    ASSERT_EQ(p.action, TallowinAlarmNotAssigned);
    Gui_HandleBtnFuction3Down();
    Gui_HandleBtnFuction3Up();  // the free mode
    EXPECT_EQ(p.action, TallowinFreeMode);
    EXPECT_EQ(p.free_mode, 1);
    // Step 0: Up and Down do nothing; Enter goes to Add grease without a row.
    Gui_HandleBtnArrowUpDown();
    Gui_HandleBtnArrowDownDown();
    EXPECT_EQ(p.total_shots, 0);
    const long before = rows("mes_lube_alarm_status = 13");
    Gui_HandleBtnEnterDown();  // add grease, wait, record M1: back to the bar graph
    EXPECT_EQ(rows("mes_lube_alarm_status = 13"), before);
    EXPECT_EQ(p.action, TallowinFreeMode);
    EXPECT_FLOAT_EQ(p.m0, 40.0f);
    EXPECT_FLOAT_EQ(p.mmin, 1.5f);
    EXPECT_FLOAT_EQ(p.m1, 38.0f);
    EXPECT_FLOAT_EQ(p.d1, 2.0f);
    // Right after a recorded step Enter is refused until Up adds a shot;
    // Down at 0 step shots does nothing.
    Gui_HandleBtnArrowDownDown();
    EXPECT_EQ(p.total_shots, 0);
    Gui_HandleBtnEnterDown();
    EXPECT_EQ(p.step, 1);
    Gui_HandleBtnArrowUpDown();
    Gui_HandleBtnArrowUpDown();
    Gui_HandleBtnArrowDownDown();
    EXPECT_EQ(p.step_shots, 1);
    EXPECT_STREQ(GuiVar_TallowinCurrentQty, "2.0 g");
    Gui_HandleBtnEnterDown();  // the shot's row at once, then the wait and M2 39
    EXPECT_EQ(rows("mes_lube_alarm_status = 13 and mes_nb_grease_shot = 1"), 1) << dump();
    EXPECT_EQ(p.step, 2);
    EXPECT_FLOAT_EQ(p.last_level, 39.0f);
    Gui_HandleBtnSaveDown();  // refused: a level was recorded since the last shot
    EXPECT_EQ(p.action, TallowinFreeMode);
    Gui_HandleBtnArrowUpDown();
    Gui_HandleBtnSaveDown();  // the end: M0 40 - 39 = 1.0 dB is a failure
    EXPECT_EQ(p.status, LubeFreeFailure);
    EXPECT_EQ(p.action, TallowinEnd);
    Gui_HandleBtnEnterDown();  // stored with the verdict and the total shots
    EXPECT_EQ(rows("mes_lube_alarm_status = 8 and mes_nb_grease_shot = 2"), 1) << dump();
    const std::string log = log_text();
    EXPECT_TRUE(has(log, "664: Initial measure(*): 40\r\n"));
    EXPECT_TRUE(has(log, "685: Step1(*): M1: 38.0. M1min: 1.5."));
    EXPECT_TRUE(has(log, "2005: Save Last Value: TAQ: 4.0 g. nb shot: 2. Step: 2. Status: lubrication failure F"));
}

TEST_F(Tallowin, FreeModeVerdictsByTheFallOfTheLevel)
{
    struct Case {
        float last;
        int32_t status;
    } cases[] = {
        {39.0f, LubeFreeFailure}, {41.0f, LubeFreeOverLubrication}, {38.0f, LubeFreeSuccess}, {38.5f, LubeFreeFailure}};
    for (const Case& c : cases) {
        p.m0 = 40.0f;
        p.last_level = c.last;
        EXPECT_EQ(GetFreeModeResult(), c.status) << c.last;
    }
}

// F1 during Add grease aborts; Measure opens the narrative list, whose
// narrative leads on through the operator's stop to the last measurement,
// stored as aborted, and the survey steps on.
TEST_F(Tallowin, AnAbortedProcessStoresItsLastMeasurementAsAborted)
{
    dbtest::exec_sql(ROUTE_DB_PATH, "insert into tbl_mast_event_narratives values (1, 'Grease gun empty', 1);");
    levels("40.0\n39.0,38.0\n");
    ASSERT_EQ(TallowinMenu_CreateMenu(2, POINT, StatiqueSMenu), 0);
    initial_reading();
    run_timers(3000);
    Gui_HandleBtnFuction2Down();
    ASSERT_EQ(p.action, TallowinAddGrease);
    Gui_HandleBtnFuction1Down();
    EXPECT_EQ(p.action, TallowinProcessAborted);
    EXPECT_EQ(p.aborted, 1);
    Gui_HandleBtnEnterDown();  // Enter is not enabled here
    EXPECT_EQ(p.action, TallowinProcessAborted);
    Gui_HandleBtnMeasureDown();
    EXPECT_EQ(nav.menu, NarrativeListMenu);
    EXPECT_EQ(p.action, TallowinUserStop);
    survey_item_increment_request = 0;
    Gui_HandleBtnFuction1Down();  // F1 does nothing while the assistant runs
    EXPECT_EQ(nav.menu, NarrativeListMenu);
    Gui_HandleBtnEnterDown();  // the narrative, stored as the point's event
    run_timers(3000);  // back: the operator's stop, the last measurement
    run_timers(3000);  // back again: the survey
    EXPECT_EQ(rows("mes_lube_alarm_status = 9"), 1) << dump();
    EXPECT_EQ(tallowin_survey_active, 0);
    EXPECT_EQ(survey_item_increment_request, 1);
}

// A sensor pulled from socket 2: the next key returns to the survey and
// stores nothing.
TEST_F(Tallowin, UnpluggedSensorLeavesAtTheNextKey)
{
    levels("40.0\n");
    ASSERT_EQ(TallowinMenu_CreateMenu(2, POINT, StatiqueSMenu), 0);
    sensor2_active = 0;
    const long before = rows("1");
    Gui_HandleBtnEnterDown();
    EXPECT_NE(nav.menu, TallowinMenu);
    EXPECT_EQ(tallowin_survey_active, 0);
    EXPECT_EQ(rows("1"), before);
    EXPECT_TRUE(has(log_text(), "433: close log file\r\n\r\n"));
}

// Only an Alert threshold is an alarm for the greasing; without the marker
// the test input is not read.
TEST_F(Tallowin, AlarmLineAndTheTestInputMarker)
{
    add_header(ROUTE_DB_PATH, 1, "Lube", AlarmQuantityRms, "0x0222", static_cast<int>(POINT));
    add_absolute(ROUTE_DB_PATH, 1, AlarmLevelIdWarning, "50");
    add_absolute(ROUTE_DB_PATH, 1, AlarmLevelIdDanger, "60");
    std::ofstream(board_path(LUBE_TEST_INPUT_FILE)) << "40.0\n";
    ASSERT_EQ(TallowinMenu_CreateMenu(2, POINT, StatiqueSMenu), 0);
    EXPECT_EQ(p.alarm_assigned, 0);
    EXPECT_STREQ(GuiVar_Tallowin_AlarmLine, "NO ALARM ASSIGNED");
    EXPECT_FALSE(lube_test_input_open());
    TallowinMenu_Reset();
    add_absolute(ROUTE_DB_PATH, 1, AlarmLevelIdAlert, "45.5");
    ASSERT_EQ(TallowinMenu_CreateMenu(2, POINT, StatiqueSMenu), 0);
    EXPECT_EQ(p.alarm_assigned, 1);
    EXPECT_STREQ(GuiVar_Tallowin_AlarmLine, "ALARM AT 45.5 db\xB5V");  // the display's code page
}

// Bench files with lines that give no level, or one beyond the screen's
// values: a line that gives no finite number keeps the last level (and at
// step 1 Mmin); the screen shows a level it cannot hold at its end.
TEST_F(Tallowin, TestInputLinesWithoutAUsableLevel)
{
    struct Case {
        const char* line;
        int32_t step;
        float level, mmin;
        int16_t shown;
    } cases[] = {
        {"36.5", 2, 36.5f, 999.0f, 365},
        {"nan", 2, 37.0f, 999.0f, 370},
        {"inf", 3, 37.0f, 999.0f, 370},
        {"1e99", 2, 37.0f, 999.0f, 370},
        {"-inf", 2, 37.0f, 999.0f, 370},
        {"levels", 2, 37.0f, 999.0f, 370},
        {"1e30", 2, 1e30f, 999.0f, INT16_MAX},
        {"3276.8", 2, 3276.8f, 999.0f, INT16_MAX},
        {"-4000", 4, -4000.0f, 999.0f, INT16_MIN},
        {"-3276.75", 2, -3276.75f, 999.0f, -32767},
        {"39.0,38.0", 1, 38.0f, 39.0f, 380},
        {"nan,38.0", 1, 37.0f, 999.0f, 370},
        {"39.0,inf", 1, 37.0f, 999.0f, 370},
        {"38.0", 1, 37.0f, 999.0f, 370},
    };
    for (const Case& c : cases) {
        levels(std::string("40.0\n") + c.line + "\n");
        ResetProcess();
        LubeLog_Open();
        ASSERT_TRUE(lube_test_input_open());
        p.step = 0;
        RecordStepMeasure(0);
        ASSERT_FLOAT_EQ(p.m0, 40.0f) << c.line;
        p.last_level = 37.0f;  // the level of the step before
        p.step = c.step;
        RecordStepMeasure(2);
        EXPECT_FLOAT_EQ(current_meas.mes_rms, c.level) << c.line;
        EXPECT_FLOAT_EQ(p.last_level, c.level) << c.line;
        EXPECT_FLOAT_EQ(p.mmin, c.mmin) << c.line;
        EXPECT_EQ(GuiVar_SensorUS_Level, c.shown) << c.line;
        EXPECT_EQ(GuiVar_SensorUS_RealPeak, c.shown) << c.line;
        LubeLog_Close();
    }
}

// On the lubrication instrument the back glyph on the measurement screen
// the assistant opened is the assistant's F1: it leaves to the survey
// before the initial reading.
TEST_F(Tallowin, BackGlyphOnTheMeasurementScreenLeavesTheAssistant)
{
    ASSERT_TRUE(sim_setting("device_variant", "lubrication"));
    load_device_variant();
    levels("40.0\n");
    ASSERT_EQ(TallowinMenu_CreateMenu(2, POINT, StatiqueSMenu), 0);
    Gui_HandleBtnEnterDown();
    ASSERT_EQ(nav.menu, SensorUSMenu);
    const std::string out = printed([] { Gui_HandleBtnFuction1Down(); });
    EXPECT_TRUE(has(out, "menu = SensorUSMenu && tallowin_survey_active \n")) << out;
    EXPECT_EQ(tallowin_survey_active, 0);
    EXPECT_EQ(rows("1"), 0);
    ASSERT_TRUE(sim_setting("device_variant", ""));
    load_device_variant();
}

// The bar graph: no bars for a highest level of -12 or less, tops clamped.
TEST(TallowinBars, TopsStayOnTheGraph)
{
    EXPECT_EQ(tallowin_bar_top(40.0f, 40.0f), 0);
    EXPECT_EQ(tallowin_bar_top(-12.0f, 40.0f), 44);
    EXPECT_EQ(tallowin_bar_top(-50.0f, 40.0f), 44);
    EXPECT_EQ(tallowin_bar_top(80.0f, 40.0f), 0);
    EXPECT_EQ(tallowin_bar_top(14.0f, 40.0f), 22);
}

}  // namespace
