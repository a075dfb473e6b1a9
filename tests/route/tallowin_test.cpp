// The lubrication assistant at a survey point on the simulated board: the
// guided course through the measurement screen, the recordings, the store,
// the churning waits on the virtual clock and the verdict; the free mode;
// the log.  The levels come from the test input (its marker present), so
// each step's level is exact.
#include "route/tallowin_fixture.h"

namespace {

using alarmtest::add_absolute;
using alarmtest::add_header;

TEST_F(Tallowin, GuidedCourseFromTheInitialReadingToTheVerdict)
{
    // M0 40; steps 1 to 3 (38, 37, 36.4) success, step 3 after a no change
    // (within 1 dB of step 2, yet 1.5 dB past step 1); steps 4 and 5 (36.3,
    // 36.2) no change twice with TAQ at or above CQ: the end, with TAQ 14 g
    // exactly 1.4 x CQ.
    levels("40.0\n39.0,38.0\n37.0\n36.4\n36.3\n36.2\n");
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
    // The end screen's quantity: every shot given, the last step's too.
    EXPECT_STREQ(GuiVar_TallowinCurrentQty, "14.0 g");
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
    EXPECT_STREQ(GuiVar_TallowinCurrentQty, "2.0 g");  // the bar graph's total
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
