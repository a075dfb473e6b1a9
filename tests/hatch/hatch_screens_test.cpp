// The hatch test's main menu, operator list, survey overview, resume,
// storing and end of a survey on the navigation frame with a real hatch
// test database; the database's refusals come from triggers on its tables.
#include "hatch_fixture.h"

#include "design_ids.h"
#include "display/font.h"
#include "display/structure.h"
#include "gui/FunctionMenu.h"
#include "gui/statusbar.h"
#include "gui/volume.h"
#include "hatch/briselmain.h"
#include "hatch/briselselection.h"
#include "hatch/briselsurvey.h"
#include "hatch/briselview.h"
#include "measure/sensorus.h"
#include "route/survey.h"
#include "state/surveystate.h"

#include <cmath>

namespace {

// Calls the menu builders and key handlers directly, without the main loop, and checks what they
// leave in the navigation frame, the globals, the picture and the test database. A test usually
// writes its rows first, takes a position with set_position and then sets briselsurvey, the
// running step: 0 for none, 1 for the open hatch value, 2 for the leaks. The screen functions run
// inside printed, which hands back their output for the checks on messages. The handlers act on
// the screen and cursor line left by the call before, so the order of the calls within a test
// matters.
class HatchScreens : public HatchScreenTest {
protected:
    // The text of a message box line.
    static std::string box_line(int n)
    {
        // Built anew at each call, so the result is the text at that moment; n runs from 1 to 6
        // and is not checked.
        char* lines[] = {GuiVar_InfoScreenLine1, GuiVar_InfoScreenLine2, GuiVar_InfoScreenLine3,
                         GuiVar_InfoScreenLine4, GuiVar_InfoScreenLine5, GuiVar_InfoScreenLine6};
        // Box lines count from 1, the array from 0: box_line(3) reads lines[2], which is
        // GuiVar_InfoScreenLine3.
        return lines[n - 1];
    }
};

TEST_F(HatchScreens, TheMainMenuOffersTheSurveysAndAbandonsAStep)
{
    // A step left running, so that the 0 checked below must come from opening the main menu.
    briselsurvey = 2;
    hsql("insert into tbl_pc_information values (1, 2, 1, 2, 0, 0, '2025-12-15 08:00:00');");
    // 1798761600 seconds after 1970 is 2027-01-01 00:00:00 UTC, the text expected in the device
    // row below.
    db_neighbours.calibration_due_date = [] { return static_cast<time_t>(1798761600); };
    printed([] { BriselMain_CreateMenu(); });
    // Taken out again before the first check, so that a test ended early by an ASSERT does not
    // leave the hook set.
    db_neighbours.calibration_due_date = nullptr;
    EXPECT_EQ(briselsurvey, 0);
    EXPECT_EQ(iconmenu_type, MENU_TYPE_MAIN);
    EXPECT_EQ(nav.smenu, IconSMenu);
    EXPECT_EQ(IconMenu_SelectedEntry(), Icon_Menu_Start_Brisel_survey);
    // The hatch variant of the device row, with its calibration due date.
    EXPECT_EQ(htext("select dev_calibTillDate from tbl_device_information;"), "2027-01-01 00:00:00");
    // An empty string means that the picture matches the stored one. It is taken before the cursor
    // moves, since the selected icon is part of it.
    EXPECT_EQ(golden_compare("hatch_main_menu", image()), "");
    // Enter on the survey overview's icon, then F1 back with the cursor on it.
    IconMenu_HandleBtnRight();
    // Enter acts on the selected icon, so with another one selected the rest of the test would
    // check the wrong screen.
    ASSERT_EQ(IconMenu_SelectedEntry(), Icon_Menu_View_Brisel_survey);
    printed([] { IconMenu_HandleBtnEnter(); });
    EXPECT_EQ(nav.menu, BriselViewSurveyMenu);
    printed([] { BriselViewSurvey_HandleBtnFucntion1(); });
    EXPECT_EQ(IconMenu_SelectedEntry(), Icon_Menu_View_Brisel_survey);
}

TEST_F(HatchScreens, TheOperatorListShowsNewOperatorAndTheFirst49ByName)
{
    printed([] {
        IconMenu_HandleBtnEnter();
        BriselOperatorSelection_CreateMenu();
    });
    EXPECT_EQ(nav.menu, BriselOperatorSelectionMenu);
    // "New operator?" counts as a row, the "No operators" line below it does not. The list
    // therefore shows two lines with a count of 1.
    EXPECT_EQ(brisel_operator_list.count, 1);
    EXPECT_STREQ(GuiVar_ListTitle, "Select operator");
    // The list's line callback puts the text for an index into GuiVar_ListLine, so a line can be
    // checked without reading the screen.
    ScrollBriselOperatorSelectionTreeLineStrings(0);
    EXPECT_STREQ(GuiVar_ListLine, "New operator?");
    ScrollBriselOperatorSelectionTreeLineStrings(1);
    EXPECT_STREQ(GuiVar_ListLine, "No operators");
    // The direct callback calls changed GuiVar_ListLine, so the list is created afresh before its
    // picture is compared.
    printed([] { BriselOperatorSelection_CreateMenu(); });
    EXPECT_EQ(golden_compare("hatch_operator_list_empty", image()), "");

    // Sixty operators written in reverse name order, with a gap in the ids.
    hsql("insert into tbl_operator values (500, 'ZZ GAP', 'QRD1', '2027-01-01 12:00:00', 0, 0, "
         "'2025-01-01 12:00:00', 1);");
    // Counts down to 2, not 1: 59 names and "ZZ GAP" make sixty, and the first by name is OPERATOR
    // 02.
    for (int i = 60; i >= 2; --i) {
        char name[20];
        // The two digits make the order by name equal the order by number; without the zero,
        // "OPERATOR 10" would sort before "OPERATOR 2".
        snprintf(name, sizeof name, "OPERATOR %02d", i);
        hsql(std::string("insert into tbl_operator (name, certificateNr, expireDate, spare1, spare2, datetime, "
                         "active) values ('") +
             name + "', '0000123', '2027-01-01 12:00:00', 0, 0, '2025-01-01 12:00:00', 1);");
    }
    printed([] { BriselOperatorSelection_CreateMenu(); });
    // Fifty rows are "New operator?" in row 0 and 49 operators. An ASSERT, because rows[49] is
    // read next.
    ASSERT_EQ(brisel_operator_list.count, 50);
    EXPECT_STREQ(brisel_operator_list.rows[1].name, "OPERATOR 02");
    // Row n holds operator n + 1, as the names start at 02. The ten names from 51 to 60 and "ZZ
    // GAP" no longer fit.
    EXPECT_STREQ(brisel_operator_list.rows[49].name, "OPERATOR 50");
    EXPECT_EQ(golden_compare("hatch_operator_list", image()), "");
    // Enter on an operator takes it for the survey; F1 goes back to the
    // main menu, which writes the device row again.
    (void)GuiLib_ScrollToLine(2);
    printed([] { BriselOperatorSelection_HandleBtnEnter(); });
    EXPECT_STREQ(current_brisel_operator.name, "OPERATOR 03");
    // Emptied first, so that the count of 1 below can only come from the main menu writing the row
    // again.
    hsql("delete from tbl_device_information;");
    printed([] { BriselOperatorSelection_HandleBtnFunction1(); });
    EXPECT_EQ(hint("select count(*) from tbl_device_information;"), 1);
    EXPECT_EQ(iconmenu_type, MENU_TYPE_MAIN);
    EXPECT_EQ(IconMenu_SelectedEntry(), Icon_Menu_Start_Brisel_survey);
}

TEST_F(HatchScreens, TheOverviewListsTheLast21SurveysNewestFirst)
{
    // The second argument marks the odd numbers as ended: survey 30 stays open and is shown with
    // "*", survey 29 is ended and shown with "$".
    for (int i = 1; i <= 30; ++i)
        survey_row(std::to_string(9000000 + i), i % 2);
    printed([] { BriselViewSurvey_CreateMenu(0); });
    EXPECT_EQ(nav.menu, BriselViewSurveyMenu);
    // Ids 30 down to 10 are 21 rows; the nine oldest are left out.
    ASSERT_EQ(brisel_survey_list.count, 21);
    EXPECT_EQ(brisel_survey_list.rows[0].id, 30);
    EXPECT_EQ(brisel_survey_list.rows[20].id, 10);
    EXPECT_STREQ(GuiVar_ListTitle, "Select Survey");
    const std::string lines = shown_lines(2);
    EXPECT_EQ(lines, "9000030 10/12/25 09:30 *\n9000029 10/12/25 09:30 $\n") << lines;
    printed([] { BriselViewSurvey_CreateMenu(0); });
    EXPECT_EQ(golden_compare("hatch_survey_overview", image()), "");
    // F2 on an ended survey does nothing.
    (void)GuiLib_ScrollToLine(1);
    printed([] { BriselViewSurvey_Resume(); });
    EXPECT_EQ(current_brisel_survey.id, 0);
    EXPECT_EQ(nav.menu, BriselViewSurveyMenu);
}

TEST_F(HatchScreens, AnEmptyOverviewTakesNoKeyAndASurveyThatFailsToLoadIsLeftOut)
{
    printed([] { BriselViewSurvey_CreateMenu(0); });
    // Unlike the operator list, the overview does not count its placeholder line, so an empty list
    // really has 0 rows.
    EXPECT_EQ(brisel_survey_list.count, 0);
    ScrollBriselViewSurveyTreeLineStrings(0);
    EXPECT_STREQ(GuiVar_ListLine, "No surveys");
    // With a count of 0 there is no row under the cursor, so neither key may take a survey, leave
    // the screen or write a position.
    printed([] {
        BriselViewSurvey_Resume();
        BriselViewSurvey_HandleBtnFucntion3();
    });
    EXPECT_EQ(nav.menu, BriselViewSurveyMenu);
    EXPECT_EQ(current_brisel_survey.id, 0);
    EXPECT_EQ(hint("select count(*) from tbl_panelinfo;"), 0);

    survey_row("1111111", 0);
    survey_row("2222222", 0);
    // Survey 2 is the newer one and would be row 0. Once it fails to load, survey 1 moves up to
    // row 0 without a gap.
    hsql("update tbl_survey set immo = NULL where id = 2;");
    printed([] { BriselViewSurvey_CreateMenu(0); });
    ASSERT_EQ(brisel_survey_list.count, 1);
    EXPECT_EQ(brisel_survey_list.rows[0].id, 1);
    // A position that fails to load is not shown either; the last index
    // never goes below 0.
    panel_row(1, 1, 1, 4, 30, "2025-12-10 10:00:00");
    panel_row(1, 1, 2, 4, 30, "2025-12-10 11:00:00");
    // SQLite stores the text "soon" in the date column without complaint; it is the loading that
    // refuses the row.
    hsql("update tbl_panelinfo set datetime = 'soon' where id = 2;");
    // The refused row must be reported, so the output may not be empty; the rows that did load are
    // in brisel_panelinfo_list.
    EXPECT_EQ(printed([] { (void)BriselViewSurvey_LoadPanelInfos(1, BRISEL_DB_PATH); }).empty(), false);
    EXPECT_EQ(brisel_panelinfo_list.count, 1);
    (void)BriselViewSurvey_LoadPanelInfos(7, BRISEL_DB_PATH);
    // Survey 7 has no positions, and a count of 0 less one would be index -1. A result of 0
    // therefore does not prove that there is a row; that takes the count.
    EXPECT_EQ(BriselViewSurvey_LastPanelIndex(), 0);
}

TEST_F(HatchScreens, ResumingASurveyGoesOnWhereItStopped)
{
    // The three flags and volume say what is written to the database before the resume; step, hold
    // and volume_after are what it must lead to.
    struct Case {
        const char* name;
        bool panel;
        bool ohv;
        bool ohv_out;
        int volume;
        int step;
        int hold;
        // Checked only when the survey resumes in the leak step; the other cases carry -1.
        int volume_after;
    } cases[] = {
        {"no position: the hold number", false, false, false, 0, 0, 1, -1},
        {"no open hatch value: its step", true, false, false, 40, 1, 2, -1},
        {"open hatch value only: the leak step at its volume", true, true, false, 40, 2, 2, 40},
        {"a stored volume out of range gives the default", true, true, false, 70, 2, 2, 30},
        // The closed hold stays current; the form proposes the next one.
        {"both: the next hold", true, true, true, 40, 1, 2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hsql("delete from tbl_survey; delete from tbl_panelinfo; delete from tbl_measurement;");
        BriselState_Reset();
        Brisel_mode_var = 1;
        // Differs from both expected volumes, 30 and 40, so a resume that leaves the volume alone
        // is noticed.
        setVolume(20);
        survey_row("9505821", 0);
        // Read back instead of assumed to be 1, since deleting the rows of the case before need
        // not restart the ids.
        const int id = static_cast<int>(hint("select max(id) from tbl_survey;"));
        if (c.panel) {
            panel_row(id, 1, 3, 5, 0, "2025-12-10 09:00:00");
            // The later of two positions, at hold 2 against hold 1, so that the hold number shows
            // which of them the resume took.
            panel_row(id, 2, 3, 4, c.volume, "2025-12-10 10:00:00");
        }
        if (c.ohv)
            measurement_row(id, 2, 3, BRISEL_OPEN_HATCH_IN, 87.6);
        if (c.ohv_out)
            measurement_row(id, 2, 3, BRISEL_OPEN_HATCH_OUT, 88.0);
        printed([] {
            BriselViewSurvey_CreateMenu(0);
            BriselViewSurvey_Resume();
        });
        EXPECT_EQ(current_brisel_survey.id, id);
        EXPECT_EQ(briselsurvey, c.step);
        EXPECT_EQ(brisel_hold_nr, c.hold);
        // Without a stored position the numbers are the starting ones: hold 1, hatch 1, subhatch 0
        // and panel 2.
        if (!c.panel) {
            EXPECT_EQ(brisel_hatch_nr, 1);
            EXPECT_EQ(brisel_subhatch_nr, 0);
            EXPECT_EQ(brisel_panel_nr, 2);
        } else {
            EXPECT_EQ(brisel_hatch_nr, 3);
            EXPECT_EQ(current_brisel_panelinfo.nrOfHold, 2);
        }
        if (c.step == 2) {
            EXPECT_EQ(nav.menu, SensorUSMenu);
            EXPECT_FLOAT_EQ(brisel_ohv_value, 87.6f);  // as measured, not cut
            // A stored 40 comes back as 40, a stored 70 as 30. The headphone volume and the one
            // kept for the hatch test must agree.
            EXPECT_EQ(GetVolume(), c.volume_after);
            EXPECT_EQ(GetBriselVolume(1), c.volume_after);
        }
    }
}

TEST_F(HatchScreens, AnUnreadableOpenHatchValueResumesAtZero)
{
    survey_row("9505821", 0);
    panel_row(1, 2, 3, 4, 40, "2025-12-10 10:00:00");
    measurement_row(1, 2, 3, BRISEL_OPEN_HATCH_IN, 87.6);
    hsql("update tbl_measurement set comment = x'41';");  // not a text: the row is refused
    // Any value but 0, so that the 0 below must have been written by the resume.
    brisel_ohv_value = 55.0f;
    const std::string out = printed([] {
        BriselViewSurvey_CreateMenu(0);
        BriselViewSurvey_Resume();
    });
    // The leak step is chosen although the value could not be read, so the step does not depend on
    // reading that row.
    EXPECT_EQ(briselsurvey, 2);
    EXPECT_EQ(brisel_ohv_value, 0.0f);
    EXPECT_TRUE(has(out, "open hatch value of hold 2 hatch 3 not read.")) << out;
}

TEST_F(HatchScreens, TheOpenHatchValueIsStoredWithTheVolumeOfItsPosition)
{
    survey_row("9505821", 0);
    // Two rows for hold 2, hatch 3 and one for hatch 4, to show which rows the volume is written
    // to.
    panel_row(1, 2, 3, 4, 0, "2025-12-10 09:00:00");
    panel_row(1, 2, 3, 4, 0, "2025-12-10 09:30:00");
    panel_row(1, 2, 4, 4, 0, "2025-12-10 10:00:00");
    set_position();
    briselsurvey = 1;
    setVolume(40);
    printed([&] { BriselSurvey_PrepareMeasurement(reading(104.6f)); });
    // No type menu in the open-hatch step: type 1, placed at the start.
    EXPECT_EQ(current_brisel_measurement.type, BRISEL_OPEN_HATCH_IN);
    EXPECT_EQ(brisel_placement.x, 8);
    EXPECT_EQ(brisel_placement.y, 5);
    // The channel is noted when the measurement is prepared; BriselSurvey_ChannelChanged compares
    // the current one with it.
    EXPECT_EQ(brisel_survey_channel, sensorus_current_channel);
    EXPECT_NE(iconmenu_type, MENU_TYPE_HATCH_LEAK);
    printed([] { BriselSurvey_StoreMeasurement("123456789012345678901234567890"); });
    EXPECT_EQ(briselsurvey, 2);
    // Both rows of hold 2, hatch 3 get the 40, not just the latest; hatch 4 keeps its 0.
    EXPECT_EQ(htext("select group_concat(spare2) from tbl_panelinfo;"), "40,40,0");
    EXPECT_EQ(htext("select comment from tbl_measurement;"), "12345678901234567890");
    // Compared with a tolerance, because 104.6 has no exact float value and comes back slightly
    // off.
    EXPECT_NEAR(std::stod(htext("select maxrms from tbl_measurement;")), 104.6, 1e-4);
    EXPECT_EQ(nav.old_menu, BriselSurveyMenu);
    EXPECT_EQ(nav.menu, BriselPictureMenu);
    // The leak step's volume goes no quieter than the open hatch's.
    SetBriselVolume(1, 40);
    // With 40 as the limit, ChangeVolume(1) leaves 40 standing, while ChangeVolume(0) still moves
    // by 10 to 30.
    ChangeVolume(1);
    EXPECT_EQ(GetVolume(), 40);
    ChangeVolume(0);
    EXPECT_EQ(GetVolume(), 30);
}

TEST_F(HatchScreens, ALeakSaveAsksItsTypeAndAfterOpenHatchOutTheWayBackIsTheSurveyMenu)
{
    survey_row("9505821", 0);
    set_position();
    briselsurvey = 2;
    printed([&] { BriselSurvey_PrepareMeasurement(reading(70.0f)); });
    EXPECT_EQ(iconmenu_type, MENU_TYPE_HATCH_LEAK);
    EXPECT_EQ(IconMenu_SelectedEntry(), Icon_Menu_Brisel_Back);
    EXPECT_EQ(golden_compare("hatch_type_menu", image()), "");
    struct Case {
        int32_t icon;
        int type;
        MenuId placement_x8y5;
    } cases[] = {{Icon_Menu_Brisel_OpenHatch_out, BRISEL_OPEN_HATCH_OUT, BriselHatchNavigationCUSTMenu},
                 {Icon_Menu_Brisel_SpotLeak, BRISEL_SPOT_LEAK, BriselHatchNavigationMenu}};
    for (const Case& c : cases) {
        // True tells the caller that the icon chose a type; the back icon below gives false.
        EXPECT_TRUE(BriselMeasTypeSelectionICON_HandleBtnEnter(c.icon));
        EXPECT_EQ(current_brisel_measurement.type, c.type);
    }
    // Read after the loop, so it belongs to the spot leak, the last case.
    EXPECT_EQ(brisel_placement.x, 999);
    EXPECT_FALSE(BriselMeasTypeSelectionICON_HandleBtnEnter(Icon_Menu_Brisel_Back));
    // The list form of the type menu: line 0 is type 1 on the drawing.
    GuiLib_ScrollSetup(ScrollBriselOperatorSelectionTreeLineStrings, 8, 0);
    // Takes the type from the list's cursor line, which the setup above put on 0; the line texts
    // play no part.
    BriselMeasTypeSelection_HandleBtnEnter();
    EXPECT_EQ(current_brisel_measurement.type, BRISEL_OPEN_HATCH_IN);
    EXPECT_EQ(brisel_placement.x, 0);

    current_brisel_measurement.type = BRISEL_OPEN_HATCH_OUT;
    printed([] { BriselSurvey_StoreMeasurement(" "); });
    // The way back follows the type of the current measurement: the open hatch out leads to the
    // survey menu. Changing only the type to a spot leak, further down, leads to the ultrasound
    // screen.
    printed([] { BriselSurvey_ReturnToMenu(); });
    EXPECT_EQ(iconmenu_type, MENU_TYPE_HATCH_SURVEY);
    EXPECT_EQ(IconMenu_SelectedEntry(), Icon_Menu_Survey_Back);
    EXPECT_EQ(golden_compare("hatch_survey_menu", image()), "");
    current_brisel_measurement.type = BRISEL_SPOT_LEAK;
    printed([] { BriselSurvey_ReturnToMenu(); });
    EXPECT_EQ(nav.menu, SensorUSMenu);
}

TEST_F(HatchScreens, AMeasurementTheDatabaseRefusesIsNotStoredAndKept)
{
    survey_row("9505821", 0);
    panel_row(1, 2, 3, 4, 0, "2025-12-10 09:00:00");
    set_position();
    // The trigger's name is made of the operation and the table, refuse_insert_tbl_measurement,
    // and is dropped by that name below.
    refuse("insert", "tbl_measurement");
    // A leak: "Not stored" until a key, back to its comment, where Enter
    // stores it once the database takes it.
    briselsurvey = 2;
    // Filled by hand, since BriselSurvey_PrepareMeasurement would open the type menu in this step;
    // survey and type must then be set here too.
    current_brisel_measurement = reading(71.3f);
    current_brisel_measurement.surveyId = 1;
    current_brisel_measurement.type = BRISEL_SPOT_LEAK;
    printed([] { BriselSurvey_StoreMeasurement("CORNER"); });
    EXPECT_EQ(nav.menu, InfoMenu);
    EXPECT_EQ(box_line(3), "Not stored");
    EXPECT_EQ(nav.old_menu, BriselUserEntryMenu);
    // The submenu carries the form's mode, so the way back opens the comment and not another entry
    // of the same form.
    EXPECT_EQ(nav.old_smenu, BRISEL_ENTRY_COMMENT);
    EXPECT_EQ(current_brisel_measurement.type, BRISEL_SPOT_LEAK);
    EXPECT_STREQ(current_brisel_measurement.comment, "CORNER");
    // Exactly one logged error also shows that the insert was tried once.
    EXPECT_EQ(dbtest::logged_errors.size(), 1u);
    hsql("drop trigger refuse_insert_tbl_measurement;");
    // The argument is the comment of the very measurement being stored, so the function must cope
    // with its source and its target being the same text.
    printed([] { BriselSurvey_StoreMeasurement(current_brisel_measurement.comment); });
    EXPECT_EQ(hint("select count(*) from tbl_measurement where type = 2 and comment = 'CORNER';"), 1);
    EXPECT_EQ(nav.menu, BriselPictureMenu);

    // The open hatch value: back to the custom grid, the step unchanged,
    // no second try by itself.
    refuse("insert", "tbl_measurement");
    briselsurvey = 1;
    setVolume(40);
    printed([&] { BriselSurvey_PrepareMeasurement(reading(104.6f)); });
    printed([] { BriselSurvey_StoreMeasurement(" "); });
    EXPECT_EQ(box_line(3), "Not stored");
    EXPECT_EQ(nav.old_menu, BriselHatchNavigationCUSTMenu);
    EXPECT_EQ(briselsurvey, 1);
    // The volume is 40 but the position keeps 0: it is written only once the value itself is
    // stored.
    EXPECT_EQ(hint("select spare2 from tbl_panelinfo;"), 0);
    // The one row is the "CORNER" leak from above.
    EXPECT_EQ(hint("select count(*) from tbl_measurement;"), 1);
    EXPECT_EQ(golden_compare("hatch_not_stored", image()), "");
}

TEST_F(HatchScreens, ASurveyIsCreatedFromNothingButItsFunctionalTest)
{
    current_brisel_operator.id = 3;
    current_brisel_survey.id = 7;
    // Left standing, this flag would make the new survey count as ended from the start.
    current_brisel_survey.functionalTestEnd = 1;  // an ended survey before it
    current_brisel_survey.functionalTestBegin = 1;
    // A number kept as text, so its leading zeros must reach the database.
    snprintf(briseluserentry_immo, sizeof briseluserentry_immo, "%s", "0012345");
    // Of these 27 characters the first 19 are stored, "ROTTERDAM EUROPOORT", without the blank
    // after them.
    snprintf(briseluserentry_portname, sizeof briseluserentry_portname, "%s", "ROTTERDAM EUROPOORT HARBOUR");
    snprintf(briseluserentry_vesselname, sizeof briseluserentry_vesselname, "%s", "NORDIC STAR");
    printed([] { BriselSurvey_CreateSurvey(); });
    // Joined into one text, so a single check covers all columns; in SQLite a NULL in any of them
    // would make the whole result NULL.
    EXPECT_EQ(htext("select immo || '|' || portname || '|' || vesselName || '|' || operatorId || '|' || "
                    "functionalTestBegin || '|' || functionalTestEnd from tbl_survey;"),
              "0012345|ROTTERDAM EUROPOORT|NORDIC STAR|3|1|0");
    // The new row's id replaces the old 7.
    EXPECT_EQ(current_brisel_survey.id, 1);
    EXPECT_EQ(current_brisel_survey.functionalTestEnd, 0);

    // Refused: nothing under the old id, back to the port name.
    refuse("insert", "tbl_survey");
    printed([] { BriselSurvey_CreateSurvey(); });
    EXPECT_EQ(hint("select count(*) from tbl_survey;"), 1);
    EXPECT_EQ(nav.menu, InfoMenu);
    EXPECT_EQ(box_line(3), "Survey not created");
    EXPECT_EQ(nav.old_menu, BriselUserEntryMenu);
    EXPECT_EQ(nav.old_smenu, BRISEL_ENTRY_PORT);
}

TEST_F(HatchScreens, EndingASurveyNeedsTheOpenHatchOutAndAWrittenEnd)
{
    survey_row("9505821", 0);
    set_position();
    briselsurvey = 2;
    const std::string out = printed([] { (void)BriselSurvey_MenuEntry(Icon_Menu_Brisel_SurveyEnd); });
    EXPECT_TRUE(has(out, "Take a OHV first\n"));
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_PopupTakeOhvFirst);
    EXPECT_EQ(hint("select functionalTestEnd from tbl_survey;"), 0);

    // With the open hatch out stored, the refused update is the only thing left that can stop the
    // end.
    measurement_row(1, 2, 3, BRISEL_OPEN_HATCH_OUT, 88.0);
    refuse("update", "tbl_survey");
    printed([] { BriselSurvey_EndSurvey(); });
    EXPECT_EQ(box_line(3), "Survey not ended");
    EXPECT_EQ(nav.old_menu, SensorUSMenu);
    // With this submenu the way back to the ultrasound screen opens the survey menu over it, from
    // where the end can be tried again.
    EXPECT_EQ(nav.old_smenu, BriselSurveySMenu);
    // The step is given up only after the end is written; otherwise the survey would be open in
    // the database with no step running.
    EXPECT_EQ(briselsurvey, 2);
    EXPECT_EQ(hint("select functionalTestEnd from tbl_survey;"), 0);

    hsql("drop trigger refuse_update_tbl_survey;");
    printed([] { BriselSurvey_EndSurvey(); });
    EXPECT_EQ(hint("select functionalTestEnd from tbl_survey;"), 1);
    EXPECT_EQ(briselsurvey, 0);
    EXPECT_EQ(iconmenu_type, MENU_TYPE_MAIN);
    EXPECT_EQ(IconMenu_SelectedEntry(), Icon_Menu_View_Brisel_survey);
    // During the open-hatch step the survey ends at once.
    hsql("update tbl_survey set functionalTestEnd = 0; delete from tbl_measurement;");
    // Set again because the end above put it to 0. The measurements were deleted, so this end
    // succeeds without an open hatch out.
    briselsurvey = 1;
    printed([] { BriselSurvey_EndSurvey(); });
    EXPECT_EQ(hint("select functionalTestEnd from tbl_survey;"), 1);
}

TEST_F(HatchScreens, TheContinueEntryCountsOnlyStoredMeasurements)
{
    survey_row("9505821", 0);
    set_position();
    briselsurvey = 2;
    nav.preview_menu = SensorUSMenu;
    // No measurement (and a count that fails reads the same): the form.
    std::string out = printed([] { (void)BriselSurvey_MenuEntry(Icon_Menu_Survey_Back); });
    EXPECT_TRUE(has(out, "current survey 1 \n"));
    // This row is all that changes between the two calls, so it alone decides which way the same
    // icon goes.
    measurement_row(1, 2, 3, BRISEL_OPEN_HATCH_IN, 88.0);
    out = printed([] { (void)BriselSurvey_MenuEntry(Icon_Menu_Survey_Back); });
    EXPECT_TRUE(has(out, "exit current survey "));
    EXPECT_EQ(nav.old_menu, SensorUSMenu);
}

TEST_F(HatchScreens, TheStatusLineAlternatesThePositionAndTheSensor)
{
    survey_row("9505821", 0);
    set_position();
    briselsurvey = 2;
    printed([] { SensorUS_CreateMenu(1, 0); });
    ASSERT_EQ(nav.menu, SensorUSMenu);
    // Taken from the design's text instead of written out here, so the test follows a changed
    // sensor name.
    const std::string name = GuiLib_StructureText(GuiText_SensorUsInternalSensorName);
    StatusBar_UpdateEvent();
    // Which of the two texts comes first is left open; the test only asks that the second update
    // shows the other one and the third the first again.
    const bool first_is_position = band_shows("Hold 2 Hatch 3");
    EXPECT_TRUE(first_is_position || band_shows(name));
    StatusBar_UpdateEvent();
    EXPECT_TRUE(first_is_position ? band_shows(name) : band_shows("Hold 2 Hatch 3"));
    StatusBar_UpdateEvent();
    EXPECT_TRUE(first_is_position ? band_shows("Hold 2 Hatch 3") : band_shows(name));
}

TEST_F(HatchScreens, TheChannelCheckComparesTheOpenHatchChannel)
{
    brisel_survey_channel = sensorus_current_channel;
    // The line is printed even when the channel is unchanged; find giving 0 means that the output
    // starts with it.
    EXPECT_EQ(printed([] { EXPECT_EQ(BriselSurvey_ChannelChanged(), 0); }).find("sensor before"), 0u);
    // It only has to differ from the current channel; it need not be one that exists.
    brisel_survey_channel = sensorus_current_channel + 1;
    printed([] { EXPECT_EQ(BriselSurvey_ChannelChanged(), 1); });
}

}  // namespace

namespace {

TEST_F(HatchScreens, BackToTheUltrasoundScreenWithTheSurveySubmenuShowsTheSurveyMenu)
{
    printed([] { SensorUS_CreateMenu(1, 0); });
    // The same pair of menu and submenu that a refused end of a survey leaves for the way back.
    set_return_menu(SensorUSMenu, BriselSurveySMenu);
    printed([] { BackToOldMenu(); });
    EXPECT_EQ(iconmenu_type, MENU_TYPE_HATCH_SURVEY);
    EXPECT_EQ(IconMenu_SelectedEntry(), Icon_Menu_Survey_Back);
}

TEST_F(HatchScreens, FOneOnTheUltrasoundScreenDuringAStepOpensTheSurveyMenu)
{
    survey_row("9505821", 0);
    set_position();
    briselsurvey = 2;
    printed([] { SensorUS_CreateMenu(1, 0); });
    // Slot 0 is the function shown for F1, checked first so that the key press below is known to
    // mean the survey.
    ASSERT_EQ(IconFunctionDisplay[0], FKEY_BACK_TO_SURVEY);
    printed([] { FunctionMenu_HandleBtnFunction1(); });
    EXPECT_EQ(iconmenu_type, MENU_TYPE_HATCH_SURVEY);
}

}  // namespace

namespace {

TEST_F(HatchScreens, TheModesEntryShowsItsMainMenuAndItsTextLinesOpenTheSurveys)
{
    // The mode is left first, so that the 1 checked below must come from entering it.
    BriselMode_Leave();
    EXPECT_EQ(Brisel_mode_var, 0);
    // A step left over, which entering the mode must drop.
    briselsurvey = 1;
    printed([] { BriselMode_Enter(); });
    EXPECT_EQ(Brisel_mode_var, 1);
    EXPECT_EQ(briselsurvey, 0);
    EXPECT_EQ(IconMenu_SelectedEntry(), Icon_Menu_Start_Brisel_survey);
    // In text style: "Settings", "System Info", "Start new survey",
    // "browse survey / resume", on the line of the cursor.
    user_menu_style = 0;
    printed([] { BriselMain_CreateMenu(); });
    EXPECT_EQ(GuiLib_ScrollActiveLine, 2);
    printed([] { IconMenu_HandleBtnEnter(); });
    EXPECT_EQ(nav.menu, BriselOperatorSelectionMenu);
    // Back to the main menu before the cursor is moved, since the scroll call acts on the list
    // being shown.
    printed([] { BriselOperatorSelection_HandleBtnFunction1(); });
    (void)GuiLib_ScrollToLine(3);
    printed([] { IconMenu_HandleBtnEnter(); });
    EXPECT_EQ(nav.menu, BriselViewSurveyMenu);
}

// The way back to a survey from a measurement screen, without a route
// survey: during a hatch test survey the hatch survey menu with every key
// enabled; without either, the screen stays.
TEST_F(HatchScreens, BackToSurveyDuringAHatchSurveyOpensItsMenu)
{
    survey_active = 0;
    printed([] { SensorUS_CreateMenu(1, 0); });
    briselsurvey = 0;
    // With all keys off beforehand, the full mask below must come from backToSurvey, even where
    // the screen stays.
    Gui_DisableAllKeys();
    printed(backToSurvey);
    EXPECT_EQ(nav.menu, SensorUSMenu);
    EXPECT_EQ(key_enable_mask, KEYMASK_ALL);
    briselsurvey = 1;
    // Switched off again, because the first call has just enabled them.
    Gui_DisableAllKeys();
    printed(backToSurvey);
    EXPECT_EQ(iconmenu_type, MENU_TYPE_HATCH_SURVEY);
    EXPECT_EQ(IconMenu_SelectedEntry(), Icon_Menu_Survey_Back);
    EXPECT_STREQ(GuiVar_ListTitle, "Brisel");
    EXPECT_EQ(key_enable_mask, KEYMASK_ALL);
}

}  // namespace
