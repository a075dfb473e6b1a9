// Survey mode: the point on show with its description, position and marks,
// stepping to the end and back, resuming a list, the due points of a
// conditional survey, a survey without points, the point table of Enter
// with the sensor settings it writes and their reload, and the lists F2
// and F3 open.
#include "route/survey_fixture.h"

#include "core/softid.h"
#include "display/structure.h"
#include "design_ids.h"
#include "gui/FunctionMenu.h"
#include "gui/IconMenu.h"
#include "gui/gui.h"
#include "gui/volume.h"
#include "drivers/dcadc.h"
#include "drivers/headphone.h"
#include "drivers/i2c.h"
#include "drivers/iir.h"
#include "core/kbled.h"
#include "store/amplification.h"
#include "measure/extdetect.h"
#include "measure/extredirect.h"
#include "state/measurement.h"
#include "measure/sensorus.h"
#include "route/alarmlist.h"
#include "route/narrative.h"
#include "store/store.h"
#include "route/surveylist.h"

#include <string>

namespace {

class Survey : public SurveyFixture {};

TEST_F(Survey, ShowsThePointWithItsPathPositionAndMarks)
{
    point(101, "Sonvek50(ST-Ht)", "0x020A");
    point(102, "Tachvo6", "0x0802");
    list(1, "Weekly round", 1);
    line(1, 1, 101, 1);
    line(2, 1, 102, 2);
    measured(101, 3);
    measured(101, 2);
    start(1, 0);
    EXPECT_EQ(nav.menu, SurveyMenu);
    EXPECT_EQ(survey_active, 1);
    EXPECT_EQ(survey_state.survey_count, 2);
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_SurveyItem);
    EXPECT_EQ(survey_state.survey_description_lines, 4);
    EXPECT_EQ(description_line(0), "Plant");
    EXPECT_EQ(description_line(3), "   Sonvek50(ST-Ht)");
    EXPECT_EQ(description_line(4), "No lists");
    EXPECT_EQ(current_measure_node.soft_id, 0x020Au);
    EXPECT_EQ(Survey_GetNrMeasForSurveyItem(101, db), 2);
    EXPECT_EQ(Survey_GetNrMeasForSurveyItem(102, db), 0);
    EXPECT_EQ(Survey_GetNrMeasForSurveyItem(999, db), -1);
    // '.', ':' and '9' on the bar; the point marker, "1/2" and "##".
    EXPECT_EQ(IconFunctionDisplay[0], FKEY_BACK);
    EXPECT_EQ(IconFunctionDisplay[1], FKEY_ALARMS);
    EXPECT_EQ(IconFunctionDisplay[2], FKEY_NARRATIVES);
    EXPECT_EQ(compare_golden("survey_point"), "");
    EXPECT_GT(dark_pixels(2, 37, 13, 45), 8);
    quiet(Survey_HandleBtnRight);
    EXPECT_EQ(survey_state.survey_current_item, 1);
    EXPECT_EQ(dark_pixels(2, 37, 13, 45), 0);  // nothing measured there
}

TEST_F(Survey, OnePointListShowsTheEndAtOnceAndLeftBringsThePointBack)
{
    point(101, "Sonvek50(ST-Ht)", "0x020A",
          {.recordtime = 4, .mixer = 0, .filter = 218, .sensivity = 47, .volume = 40});
    list(1, "One point", 1);
    line(1, 1, 101, 1);
    start(1, 0);
    quiet(Survey_HandleBtnRight);
    EXPECT_EQ(survey_state.survey_end_reached, 1);
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_SurveyEnd);
    EXPECT_EQ(compare_golden("survey_end"), "");
    // F2 and F3 do nothing on the end screen.
    quiet(Survey_HandleBtnFunction2);
    quiet(Survey_HandleBtnFunction3);
    EXPECT_EQ(nav.menu, SurveyMenu);
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_SurveyEnd);
    quiet(Survey_HandleBtnLeft);
    EXPECT_EQ(survey_state.survey_end_reached, 0);
    EXPECT_EQ(survey_state.survey_current_item, 0);
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_SurveyItem);
    quiet(Survey_HandleBtnLeft);  // on the first point: nothing
    EXPECT_EQ(survey_state.survey_current_item, 0);
    // Enter measures the point with its own settings, in memory only.
    quiet(Survey_HandleBtnEnter);
    EXPECT_EQ(nav.menu, SensorUSMenu);
    EXPECT_EQ(current_measure_node.ready, 1);
    EXPECT_EQ(sensor_settings.static_record_time, 4);
    EXPECT_EQ(sensor_settings.static_mixer, 0);
    EXPECT_EQ(sensor_settings.static_filter, 218);
    EXPECT_EQ(SensorUS_GetAmplification(), 47);
    EXPECT_EQ(GetVolume(), 40);
    // Back on the survey (nothing stored): the same point; F1 there ends
    // the survey with the settings of the EEPROM again.
    quiet(backToSurvey);
    EXPECT_EQ(nav.menu, SurveyMenu);
    EXPECT_EQ(survey_state.survey_current_item, 0);
    quiet(Survey_HandleBtnRight);
    quiet(Survey_HandleBtnEnter);  // Enter on the end screen leaves as F1
    EXPECT_EQ(survey_active, 0);
    EXPECT_EQ(nav.menu, SurveyListMenu);
    SensorSettings eeprom = sensor_settings;
    ASSERT_EQ(load_sensor_parameters(), 0);
    EXPECT_EQ(eeprom.static_record_time, sensor_settings.static_record_time);
    EXPECT_NE(sensor_settings.static_record_time, 4);
}

TEST_F(Survey, AStoredMeasurementStepsToTheNextPointWhenTheScreenComesBack)
{
    point(101, "First", "0x020A");
    point(102, "Second", "0x0802");
    list(1, "Two", 1);
    line(1, 1, 101, 1);
    line(2, 1, 102, 2);
    start(1, 0);
    survey_item_increment_request = 1;
    quiet(Survey_ReturnToMenu);
    EXPECT_EQ(survey_item_increment_request, 0);
    EXPECT_EQ(survey_state.survey_current_item, 1);
    survey_item_increment_request = 1;
    quiet(Survey_ReturnToMenu);
    EXPECT_EQ(survey_state.survey_end_reached, 1);
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_SurveyEnd);
}

// Where a survey starts: the first point of a new list, the index a list
// was left at, the first point of a list that became shorter, and the index
// a conditional survey reached for the planned one after it.
TEST_F(Survey, ResumesWhereTheListWasLeft)
{
    for (int i = 0; i < 6; ++i) {
        const char name[3] = {'A', static_cast<char>('0' + i), '\0'};
        point(101 + i, name, "0x0802", {.interval = 0, .interval_type = 0});
    }
    point(201, "B0", "0x0802");
    point(202, "B1", "0x0802");
    list(1, "A", 1);
    list(2, "B", 2);
    for (int i = 0; i < 6; ++i)
        line(1 + i, 1, 101 + i, i + 1);
    line(11, 2, 201, 1);
    line(12, 2, 202, 2);
    start(1, 0);
    for (int i = 0; i < 4; ++i)
        quiet(Survey_HandleBtnRight);
    EXPECT_EQ(survey_state.survey_current_item, 4);  // point 5
    quiet(Survey_HandleBtnFunction1);
    start(2, 0);
    EXPECT_EQ(survey_state.survey_current_item, 0);
    quiet(Survey_HandleBtnFunction1);
    start(1, 0);
    EXPECT_EQ(survey_state.survey_current_item, 0);  // B came between
    for (int i = 0; i < 4; ++i)
        quiet(Survey_HandleBtnRight);
    quiet(Survey_HandleBtnFunction1);
    start(1, 0);
    EXPECT_EQ(survey_state.survey_current_item, 4);
    EXPECT_EQ(survey_state.survey_item.node_id, 105);
    quiet(Survey_HandleBtnFunction1);
    // The list shortened to three lines: its first point.
    sql("delete from tbl_mast_listnodes where ln_id > 3 and lst_id = 1;");
    start(1, 0);
    EXPECT_EQ(survey_state.survey_count, 3);
    EXPECT_EQ(survey_state.survey_current_item, 0);
    EXPECT_EQ(survey_state.survey_item.node_id, 101);
    quiet(Survey_HandleBtnFunction1);
    // A conditional survey always starts at 0; the planned one after it
    // resumes at the index it reached.
    start(1, 1);
    EXPECT_EQ(survey_state.survey_current_item, 0);
    quiet(Survey_HandleBtnRight);
    quiet(Survey_HandleBtnRight);
    quiet(Survey_HandleBtnFunction1);
    EXPECT_EQ(nav.menu, SurveyListMenu);
    start(1, 0);
    EXPECT_EQ(survey_state.survey_current_item, 2);
}

TEST_F(Survey, AConditionalSurveyWalksTheDuePointsOnly)
{
    // Interval length 0: due only when never measured; unit 3 (30 days)
    // and length 2: due when the last measurement is more than 60 days old.
    point(101, "Never", "0x020A", {.interval = 0, .interval_type = 0});
    point(102, "Once", "0x020A", {.interval = 0, .interval_type = 0});
    point(103, "Recent", "0x020A", {.interval = 2, .interval_type = 3});
    point(104, "Old", "0x020A", {.interval = 2, .interval_type = 3});
    list(1, "Round", 1);
    for (int i = 0; i < 4; ++i)
        line(1 + i, 1, 101 + i, i + 1);
    measured(102, 400);
    measured(103, 59);
    measured(104, 61);
    start(1, 1);
    EXPECT_EQ(survey_state.survey_count, 2);
    EXPECT_EQ(survey_state.survey_lines[0], 1);
    EXPECT_EQ(survey_state.survey_lines[1], 4);
    EXPECT_EQ(survey_state.survey_item.node_id, 101);
    EXPECT_EQ(description_line(3), "   Never");
    quiet(Survey_HandleBtnRight);
    EXPECT_EQ(survey_state.survey_item.node_id, 104);
    EXPECT_EQ(description_line(3), "   Old");
    EXPECT_EQ(survey_state.survey_current_item, 1);
}

TEST_F(Survey, WithoutPointsOnlyF1LeavesForTheChooser)
{
    point(101, "Elsewhere", "0x020A");
    list(1, "Full", 1);
    list(2, "Empty", 2);
    line(1, 1, 101, 1);
    start(1, 0);
    quiet(Survey_HandleBtnFunction1);
    start(2, 0);
    EXPECT_EQ(survey_active, 0);
    EXPECT_EQ(survey_state.survey_count, 0);
    EXPECT_STREQ(GuiVar_SurveyLine3, "No survey points");
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_SurveyScreen);
    EXPECT_EQ(IconFunctionDisplay[0], FKEY_BACK);
    EXPECT_EQ(IconFunctionDisplay[1], FKEY_BLANK);
    EXPECT_EQ(IconFunctionDisplay[2], FKEY_BLANK);
    EXPECT_EQ(compare_golden("survey_no_points"), "");
    for (auto key :
         {Gui_HandleBtnArrowRightDown, Gui_HandleBtnArrowLeftDown, Gui_HandleBtnArrowUpDown, Gui_HandleBtnArrowDownDown,
          Gui_HandleBtnEnterDown, Gui_HandleBtnFuction2Down, Gui_HandleBtnFuction3Down}) {
        key_lock = 0;
        quiet(key);
        EXPECT_EQ(nav.menu, SurveyMenu);
        EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_SurveyScreen);
        EXPECT_EQ(survey_state.survey_current_item, 0);
    }
    key_lock = 0;
    quiet(Gui_HandleBtnFuction1Down);
    EXPECT_EQ(nav.menu, SurveyListMenu);
}

// A point that no sensor on hand measures: the box names the point's
// sensor and the point is not ready.
TEST_F(Survey, APointWithoutItsSensorGetsTheBoxWithTheSensorsName)
{
    point(101, "Timed", "0x030A");
    point(102, "Socket", "0x0202");
    list(1, "Round", 1);
    line(1, 1, 101, 1);
    line(2, 1, 102, 2);
    struct Case {
        const char* variant;
        int index;
        uint32_t softid;
    } cases[] = {
        {"lubrication\n", 0, 0x030A},  // the timed internal kind is refused there
        {"", 1, 0x0202},  // a Sonvek52 (type 10) on socket 2 has 0x0201, not 0x0202
    };
    for (const Case& c : cases) {
        variant(c.variant);
        resistor_sensor2.valid = 1;
        resistor_sensor2.type = 10;
        sensor2_active = 1;
        survey_state.survey_last_list_id = 1;
        survey_state.survey_current_item = c.index;
        start(1, 0);
        quiet(Survey_HandleBtnEnter);
        EXPECT_EQ(current_measure_node.ready, 0) << c.softid;
        EXPECT_EQ(nav.menu, InfoMenu) << c.softid;
        EXPECT_STREQ(GuiVar_InfoScreenLine3, "No correct sensor connected");
        EXPECT_STREQ(GuiVar_InfoScreenLine4, getSensorTypeLongName(c.softid));
        EXPECT_NE(GuiVar_InfoScreenLine4[0], '\0');
        // A key closes the box: the survey screen on the same point.
        key_lock = 0;
        quiet(Gui_HandleBtnEnterDown);
        EXPECT_EQ(nav.menu, SurveyMenu) << c.softid;
        EXPECT_EQ(survey_state.survey_current_item, c.index);
        quiet(Survey_HandleBtnFunction1);
    }
}

TEST_F(Survey, TheSocketSensorsTakeThePointsOfTheirCodes)
{
    // A Sonvek52 (type 10) on socket 2: its static kind 0x0201 free-running
    // on channel 2 with the point's settings.
    point(101, "Sonvek52", "0x0201", {.recordtime = 5, .mixer = 0, .filter = 3, .sensivity = 52, .volume = 33});
    list(1, "Round", 1);
    line(1, 1, 101, 1);
    resistor_sensor2.valid = 1;
    resistor_sensor2.type = 10;
    sensor2_active = 1;
    start(1, 0);
    quiet(Survey_HandleBtnEnter);
    EXPECT_EQ(current_measure_node.ready, 1);
    EXPECT_EQ(nav.menu, SensorUSMenu);
    EXPECT_EQ(key_lock, 1u);
    EXPECT_EQ(sensor_settings.static_record_time, 5);
    EXPECT_EQ(sensor_settings.static_mixer, 0);
    EXPECT_EQ(SensorUS_GetAmplification(), 52);
    EXPECT_EQ(GetVolume(), 33);
}

// The socket's sensor pulled while its point is measured: the detection
// goes back to the survey screen on the same point.
TEST_F(Survey, ThePulledSocketSensorLeadsBackToTheSurveyPoint)
{
    point(101, "Sonvek52", "0x0201");
    point(102, "Next", "0x0802");
    list(1, "Round", 1);
    line(1, 1, 101, 1);
    line(2, 1, 102, 2);
    resistor_sensor2.valid = 1;
    resistor_sensor2.type = 10;
    sensor2_active = 1;
    start(1, 0);
    quiet(Survey_HandleBtnEnter);
    ASSERT_EQ(nav.menu, SensorUSMenu);
    sensor2_active = 0;
    resistor_sensor2 = ResistorSensor{};
    const ExternalPlan p = ExternalDetection_RedirectPlan(2);
    EXPECT_EQ(p.screen, ExternalScreen::SurveyScreen);
    quiet([&] { ExternalDetection_CarryOut(p); });
    EXPECT_EQ(nav.menu, SurveyMenu);
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_SurveyItem);
    EXPECT_EQ(survey_state.survey_current_item, 0);
}

// The bar of a measurement screen in a survey: '3' back to the survey
// (drawn as '.'), ':' the point's alarm list.
TEST_F(Survey, TheMeasurementScreensBarLeadsBackToTheSurvey)
{
    point(101, "Sonvek50(ST-Ht)", "0x020A");
    point(102, "Next", "0x0802");
    list(1, "Round", 1);
    line(1, 1, 101, 1);
    line(2, 1, 102, 2);
    sql("insert into tbl_mast_alarmheader values (1,'Bearing RMS',0,'0x020A','',0,0);"
        "insert into tbl_mast_safealarm values (1,1,10.0,40.0,1,1);"
        "insert into tbl_mast_alarminnode values (1,1,101);");
    start(1, 0);
    quiet(Survey_HandleBtnEnter);
    ASSERT_EQ(nav.menu, SensorUSMenu);
    EXPECT_EQ(IconFunctionDisplay[0], FKEY_BACK_TO_SURVEY);
    EXPECT_EQ(IconFunctionDisplay[1], FKEY_ALARMS);
    key_lock = 0;
    quiet(Gui_HandleBtnFuction2Down);
    EXPECT_EQ(nav.menu, AlarmListMenu);
    EXPECT_STREQ(AlarmList_Line(0), "Safe RMS 10.0 <> 40.0");
    key_lock = 0;
    quiet(Gui_HandleBtnEnterDown);
    EXPECT_EQ(nav.menu, SurveyMenu);
    quiet(Survey_HandleBtnEnter);
    ASSERT_EQ(nav.menu, SensorUSMenu);
    key_lock = 0;
    quiet(Gui_HandleBtnFuction1Down);
    EXPECT_EQ(nav.menu, SurveyMenu);
    EXPECT_EQ(survey_state.survey_current_item, 0);
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_SurveyItem);
}

TEST_F(Survey, UpAndDownScrollOnlyADescriptionOfMoreThanFiveLines)
{
    sql("insert into tbl_mast_nodes values (12,'Motor',11,1,1);"
        "insert into tbl_mast_nodes values (13,'Drive end',12,1,1);"
        "insert into tbl_mast_nodes values (14,'Bearing',13,1,1);");
    point(101, "Short", "0x020A");
    sql("insert into tbl_mast_nodes values (102,'Deep',14,2,1);"
        "insert into tbl_mast_categorydetail (node_id, soft_id) values (102,'0x020A');");
    list(1, "Round", 1);
    line(1, 1, 101, 1);
    line(2, 1, 102, 2);
    start(1, 0);
    EXPECT_EQ(survey_state.survey_description_lines, 4);
    const int16_t top = GuiLib_ScrollTopLine;
    quiet(Survey_HandleBtnUp);
    EXPECT_EQ(GuiLib_ScrollTopLine, top);
    EXPECT_EQ(GuiLib_ScrollActiveLine, -1);
    quiet(Survey_HandleBtnRight);
    EXPECT_EQ(survey_state.survey_description_lines, 7);
    EXPECT_EQ(GuiLib_ScrollVisibleLines, 5);
    EXPECT_EQ(GuiLib_ScrollTopLine, 2);  // the point itself on show, last
    quiet(Survey_HandleBtnUp);
    quiet(Survey_HandleBtnUp);
    quiet(Survey_HandleBtnUp);
    EXPECT_LT(GuiLib_ScrollTopLine, 2);
}

TEST_F(Survey, ALubricationPointWithMeasurementsShowsItsMarks)
{
    point(101, "Unctor5(ST-Ht)", "0x0222");
    list(1, "Grease", 1);
    line(1, 1, 101, 1);
    struct Case {
        int measurements;
        bool greased;
        int hashes;
    } cases[] = {{0, false, 0}, {1, true, 1}, {2, true, 2}};
    for (const Case& c : cases) {
        if (c.measurements > 0)
            measured(101, c.measurements);
        start(1, 0);
        EXPECT_EQ(tallowin_survey_active, 1);
        EXPECT_EQ(dark_pixels(95, 40, 105, 47) > 0, c.greased) << c.measurements;
        EXPECT_EQ(dark_pixels(2, 37, 7, 45) > 0, c.hashes >= 1) << c.measurements;
        EXPECT_EQ(dark_pixels(8, 37, 13, 45) > 0, c.hashes >= 2) << c.measurements;
        quiet(Survey_HandleBtnFunction1);
    }
}

TEST_F(Survey, F2AndF3OpenTheListsOfThePointAndComeBackToIt)
{
    point(101, "First", "0x0802");
    point(102, "Second", "0x020A");
    list(1, "Round", 1);
    line(1, 1, 101, 1);
    line(2, 1, 102, 2);
    sql("insert into tbl_mast_alarmheader values (1,'Bearing RMS',0,'0x020A','',0,0);"
        "insert into tbl_mast_absolutealarm values (1,1,3,40.0,1);"
        "insert into tbl_mast_alarminnode values (1,1,102);"
        "insert into tbl_mast_event_narratives values (1,'Bearing noisy',1);");
    start(1, 0);
    quiet(Survey_HandleBtnRight);
    key_lock = 0;
    quiet(Gui_HandleBtnFuction2Down);  // ':' on the bar
    EXPECT_EQ(nav.menu, AlarmListMenu);
    EXPECT_EQ(AlarmList_Count(), 1);
    key_lock = 0;
    quiet(Gui_HandleBtnFuction1Down);
    EXPECT_EQ(nav.menu, SurveyMenu);
    EXPECT_EQ(survey_state.survey_current_item, 1);
    key_lock = 0;
    quiet(Gui_HandleBtnFuction3Down);
    EXPECT_EQ(nav.menu, NarrativeListMenu);
    key_lock = 0;
    quiet(Gui_HandleBtnFuction1Down);
    EXPECT_EQ(nav.menu, SurveyMenu);
    EXPECT_EQ(survey_state.survey_current_item, 1);
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_SurveyItem);
    // The first point has no alarms: the box, closed back to the survey.
    quiet(Survey_HandleBtnLeft);
    quiet(Survey_HandleBtnFunction2);
    EXPECT_EQ(nav.menu, InfoMenu);
    EXPECT_STREQ(GuiVar_InfoScreenLine2, "No alarms defined");
    key_lock = 0;
    quiet(Gui_HandleBtnEnterDown);
    EXPECT_EQ(nav.menu, SurveyMenu);
    EXPECT_EQ(survey_state.survey_current_item, 0);
}

// A store the point refuses (a temperature for an ultrasound point) and a
// store that fails: the box closes with a key, back on the same point of
// the survey with every key enabled.
TEST_F(Survey, ARefusalOrFailureBoxInASurveyClosesBackToThePoint)
{
    point(101, "First", "0x020A");
    point(102, "Second", "0x020A");
    list(1, "Round", 1);
    line(1, 1, 101, 1);
    line(2, 1, 102, 2);
    for (bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "failure" : "refusal");
        survey_state.survey_last_list_id = 1;
        survey_state.survey_current_item = 1;
        start(1, 0);
        if (fails)
            sql("drop table if exists tbl_tran_measur_ultrabasic;");
        CurrentMeasurementType = fails ? USBasic : InternalTemp;
        current_meas.mes_softid = 0x020A;
        quiet([] { (void)NodeTree_StoreMeasurementToNode(current_measure_node); });
        EXPECT_EQ(nav.old_menu, static_cast<int32_t>(SurveyMenu));
        EXPECT_EQ(key_enable_mask, KEYMASK_ALL);
        keys("0.5 ENTER\n1.5 signal INT\n");
        EXPECT_EQ(nav.menu, SurveyMenu);
        EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_SurveyItem);
        EXPECT_EQ(survey_state.survey_current_item, 1);
        EXPECT_EQ(key_enable_mask, KEYMASK_ALL);
        quiet(Survey_HandleBtnFunction1);
    }
}

// The points of the lubrication sensor on socket 2 and of the accelerometer
// on socket 3: Enter opens the lubrication assistant, the accelerometer's
// free-running screen or its timed one, with the point's settings in memory.
TEST_F(Survey, TheLubricationAndAccelerometerPointsOpenTheirScreens)
{
    ASSERT_EQ(headphone_fpgamap(), 0);
    ASSERT_EQ(i2c_fpgamap(), 0);
    ASSERT_EQ(dcadc_fpgamap(), 0);
    ASSERT_EQ(kbled_fpgamap(), 0);
    ASSERT_EQ(iir_open(), 0);
    sql("insert into tbl_mast_grease (grease_id, grease_type) values (1, 'Lithium EP2');"
        "insert into tbl_mast_greasegun (greasegun_id, greasegun_name, amount_of_grease_half_stroke) "
        "values (1, 'GG-01', 2.0);"
        "insert into tbl_mast_nodes values (101,'Bearing DE',11,2,101);"
        "insert into tbl_mast_categorydetail (node_id, cat_intervel, intervel_type, soft_id, filter, mixer, "
        "recordtime, samplerate, sensivity, volume, grease_id, greasegun_id, bearing_id, max_grease_qty, "
        "max_grease_shot, nb_shot_step1, nb_shot_step2, nb_shot_other_step, churning_time) values "
        "(101, 1, 2, '0x0222', 219, 2, 4, 8, 40, 30, 1, 1, 6205, 10, 20, 2, 2, 1, 3);");
    point(102, "Motor NDE", "0x0C02", {.recordtime = 6, .volume = 37});
    point(103, "Motor DE", "0x0E01", {.recordtime = 7, .volume = 38});
    list(1, "Round", 1);
    line(1, 1, 101, 1);
    line(2, 1, 102, 2);
    line(3, 1, 103, 3);
    resistor_sensor2.valid = 1;
    resistor_sensor2.type = SENSOR_TYPE_UNCTOR5;
    sensor2_active = 1;
    resistor_sensor3.valid = 1;
    resistor_sensor3.type = 128;
    resistor_sensor3.sensor_class = 'l';
    sensor3_active = 1;
    start(1, 0);
    EXPECT_EQ(tallowin_survey_active, 1);
    quiet(Survey_HandleBtnEnter);
    EXPECT_EQ(nav.menu, TallowinMenu);
    EXPECT_EQ(nav.smenu, StatiqueSMenu);
    EXPECT_EQ(sensor_settings.static_record_time, 4);
    EXPECT_EQ(sensor_settings.static_mixer, 2);
    EXPECT_EQ(sensor_settings.static_filter, 219);
    quiet(backToSurvey);
    ASSERT_EQ(nav.menu, SurveyMenu);
    quiet(Survey_HandleBtnRight);
    EXPECT_EQ(tallowin_survey_active, 0);
    // 0x0C02: free-running, 10 Hz to 10 kHz.
    quiet(Survey_HandleBtnEnter);
    EXPECT_EQ(nav.menu, SensorAccelMenu);
    EXPECT_EQ(nav.smenu, StatiqueSMenu);
    EXPECT_EQ(sensor_settings.accel_record_time, 6);
    EXPECT_EQ(sensor_settings.accel_filter, 215);
    EXPECT_EQ(iir_get_accelero_filter(), 215);
    EXPECT_EQ(GetVolume(), 37);
    quiet(backToSurvey);
    ASSERT_EQ(nav.menu, SurveyMenu);
    quiet(Survey_HandleBtnRight);
    // 0x0E01: timed, 10 Hz to 1 kHz.
    quiet(Survey_HandleBtnEnter);
    EXPECT_EQ(nav.menu, SensorAccelMenu);
    EXPECT_EQ(nav.smenu, DynamiqueSMenu);
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_SensorAccelTimedScreen);
    EXPECT_EQ(sensor_settings.accel_dynamic_record_time, 7);
    EXPECT_EQ(sensor_settings.accel_dynamic_filter, 214);
    EXPECT_EQ(iir_get_accelero_filter(), 214);
    EXPECT_EQ(GetVolume(), 38);
    quiet(backToSurvey);
    quiet(Survey_HandleBtnFunction1);
    (void)iir_close();
    (void)kbled_fpgaunmap();
    (void)dcadc_fpgaunmap();
    (void)i2c_fpgaunmap();
    (void)headphone_fpgaunmap();
}

// ON on the survey screen: on a lubrication point it is the assistant's
// (the armed shutdown request is disarmed, the program goes on); on any
// other point it is the shutdown request's.
TEST_F(Survey, OnOnALubricationPointIsTheAssistantsElseTheShutdownRequests)
{
    point(101, "Bearing DE", "0x0222");
    point(102, "Bearing NDE", "0x020A");
    list(1, "Round", 1);
    line(1, 1, 101, 1);
    line(2, 1, 102, 2);
    start(1, 0);
    ASSERT_EQ(tallowin_survey_active, 1);
    exit_confirm = 1;
    exit_flag = 0;
    key_lock = 0;
    quiet(Gui_HandleBtnPowerOnDown);
    EXPECT_EQ(exit_confirm, 0);
    EXPECT_EQ(exit_flag, 0);
    EXPECT_EQ(nav.menu, SurveyMenu);
    quiet(Survey_HandleBtnRight);
    ASSERT_EQ(tallowin_survey_active, 0);
    key_lock = 0;
    quiet(Gui_HandleBtnPowerOnDown);
    EXPECT_EQ(exit_confirm, 1);
    EXPECT_EQ(nav.old_menu, static_cast<int32_t>(SurveyMenu));
    exit_confirm = 0;
}

// The leave-and-re-create pair does not leave the survey screen: it prints
// its unhandled line, and the survey stays on its point.
TEST_F(Survey, TheInfoScreenPairLeavesTheSurveyScreenAlone)
{
    point(101, "First", "0x020A");
    list(1, "Round", 1);
    line(1, 1, 101, 1);
    start(1, 0);
    InfoScreen_Reset();
    EXPECT_TRUE(has(printed(InfoScreen_ExitPreviousMenu), "InfoScreen_ExitPreviousMenu: unhandled menu case 28\n"));
    EXPECT_EQ(nav.menu, SurveyMenu);
    EXPECT_EQ(survey_active, 1);
    EXPECT_TRUE(has(printed(InfoScreen_BackToOldMenu), "InfoScreen_BackToOldMenu: unhandled menu case -1\n"));
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_SurveyItem);
}

}  // namespace
