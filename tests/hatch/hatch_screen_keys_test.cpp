// The hatch test's screens by keys on the simulated board's keypad (the
// main loop on virtual time) with a real hatch test database: the survey
// overview and its resume, the operator list, the measurements the
// database refuses and their ways back, and the survey menu over the
// ultrasound screen with its refused end.
#include "hatch_fixture.h"

#include "design_ids.h"
#include "display/font.h"
#include "display/structure.h"
#include "core/event.h"
#include "gui/FunctionMenu.h"
#include "gui/statusbar.h"
#include "gui/volume.h"
#include "hatch/briselmain.h"
#include "hatch/briselnav.h"
#include "hatch/briselselection.h"
#include "hatch/briselsurvey.h"
#include "hatch/briseluserentry.h"
#include "hatch/briselview.h"
#include "measure/sensorus.h"
#include "route/survey.h"

#include <string>
#include <vector>

namespace {

class HatchKeys : public HatchKeyTest {
protected:
    // Survey 1 at hold 2, hatch 3 with 4 panels, its panel info stored.
    void position()
    {
        survey_row("9505821", 0);
        panel_row(1, 2, 3, 4, 0, "2025-12-10 09:00:00");
        set_position(1);
    }
    // The mode's main menu over the ultrasound screen, as the ON key's
    // menu leaves it; Right to the overview's icon and Enter.
    std::string overview_by_keys()
    {
        printed([] {
            SensorUS_CreateMenu(1, 0);
            BriselMain_CreateMenu();
        });
        return press({"RIGHT", "ENTER"});
    }
};

TEST_F(HatchKeys, TheOverviewListsTheLast21Of30AndF2ResumesOnlyAnOpenSurvey)
{
    for (int i = 1; i <= 30; ++i)
        survey_row(std::to_string(9000000 + i), i % 2);
    const std::string out = overview_by_keys();
    ASSERT_EQ(nav.menu, BriselViewSurveyMenu) << out;
    ASSERT_EQ(brisel_survey_list.count, 21);
    EXPECT_EQ(brisel_survey_list.rows[0].id, 30);
    EXPECT_EQ(brisel_survey_list.rows[20].id, 10);
    EXPECT_EQ(shown_lines(2), "9000030 10/12/25 09:30 *\n9000029 10/12/25 09:30 $\n");
    // Down to the ended survey 29: F2 does nothing.
    press({"DOWN", "F2"});
    EXPECT_EQ(nav.menu, BriselViewSurveyMenu);
    EXPECT_EQ(current_brisel_survey.id, 0);
    // Up to the open survey 30, without a position: F2 asks for the hold.
    press({"UP", "F2"});
    EXPECT_EQ(current_brisel_survey.id, 30);
    EXPECT_EQ(nav.menu, BriselUserEntryMenu);
    EXPECT_EQ(BriselUserEntry_GetCurrentMode(), BRISEL_ENTRY_HOLD_NR);
    EXPECT_EQ(briselsurvey, 0);
}

TEST_F(HatchKeys, AnEmptyOverviewTakesNeitherF2NorF3AndF1GoesBack)
{
    overview_by_keys();
    ASSERT_EQ(nav.menu, BriselViewSurveyMenu);
    EXPECT_EQ(brisel_survey_list.count, 0);
    press({"F2", "F3", "DOWN", "F2"});
    EXPECT_EQ(nav.menu, BriselViewSurveyMenu);
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_SurveyListScreen);
    EXPECT_EQ(current_brisel_survey.id, 0);
    EXPECT_EQ(hint("select count(*) from tbl_panelinfo;"), 0);
    // F1 goes back to the main menu with the cursor on the overview.
    press({"F1"});
    EXPECT_EQ(iconmenu_type, MENU_TYPE_MAIN);
    EXPECT_EQ(IconMenu_SelectedEntry(), Icon_Menu_View_Brisel_survey);
}

TEST_F(HatchKeys, F2ResumesAnOpenSurveyWhereItStopped)
{
    struct Case {
        const char* name;
        bool ohv;
        bool ohv_out;
        int step;
        int hold;
        MenuId menu;
    } cases[] = {
        {"no open hatch value: its step", false, false, 1, 2, SensorUSMenu},
        {"open hatch value only: the leak step at its volume", true, false, 2, 2, SensorUSMenu},
        // The closed hold stays current; the form proposes the next one.
        {"both: the next hold's number", true, true, 1, 2, BriselUserEntryMenu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hsql("delete from tbl_survey; delete from tbl_panelinfo; delete from tbl_measurement;");
        BriselState_Reset();
        Brisel_mode_var = 1;
        setVolume(20);
        survey_row("9505821", 0);
        const int id = static_cast<int>(hint("select max(id) from tbl_survey;"));
        panel_row(id, 1, 3, 5, 0, "2025-12-10 09:00:00");
        panel_row(id, 2, 3, 4, 40, "2025-12-10 10:00:00");
        if (c.ohv)
            measurement_row(id, 2, 3, BRISEL_OPEN_HATCH_IN, 87.6);
        if (c.ohv_out)
            measurement_row(id, 2, 3, BRISEL_OPEN_HATCH_OUT, 88.0);
        overview_by_keys();
        ASSERT_EQ(nav.menu, BriselViewSurveyMenu);
        press({"F2"});
        EXPECT_EQ(current_brisel_survey.id, id);
        EXPECT_EQ(briselsurvey, c.step);
        EXPECT_EQ(brisel_hold_nr, c.hold);
        EXPECT_EQ(brisel_hatch_nr, 3);
        EXPECT_EQ(nav.menu, c.menu);
        if (c.menu == BriselUserEntryMenu) {
            EXPECT_EQ(BriselUserEntry_GetCurrentMode(), BRISEL_ENTRY_HOLD_NR);
            EXPECT_EQ(GuiVar_Brisel_HoldNr, 3);
            EXPECT_EQ(GuiVar_Brisel_HatchNr, 3);
        }
        if (c.step == 2) {
            EXPECT_FLOAT_EQ(brisel_ohv_value, 87.6f);
            EXPECT_EQ(GetVolume(), 40);
        }
    }
}

TEST_F(HatchKeys, TheOperatorListTakesANewOrAListedOperatorByKeys)
{
    // No operators: "New operator?" and "No operators"; Enter on the first
    // line asks for the name; F1 goes back to the main menu.
    auto list_by_keys = [this] {
        printed([] {
            SensorUS_CreateMenu(1, 0);
            BriselMain_CreateMenu();
        });
        return press({"ENTER"});
    };
    list_by_keys();
    ASSERT_EQ(nav.menu, BriselOperatorSelectionMenu);
    EXPECT_EQ(brisel_operator_list.count, 1);
    press({"F1"});
    EXPECT_EQ(iconmenu_type, MENU_TYPE_MAIN);
    EXPECT_EQ(IconMenu_SelectedEntry(), Icon_Menu_Start_Brisel_survey);
    list_by_keys();
    press({"DOWN", "ENTER"});  // no line below "New operator?"
    EXPECT_EQ(nav.menu, BriselUserEntryMenu);
    EXPECT_EQ(BriselUserEntry_GetCurrentMode(), BRISEL_ENTRY_OPERATOR);

    // Sixty operators in reverse name order: the first 49 by name; Down
    // twice and Enter takes the second of them and shows his certificate.
    for (int i = 60; i >= 1; --i) {
        char name[20];
        snprintf(name, sizeof name, "OPERATOR %02d", i);
        hsql(std::string("insert into tbl_operator (name, certificateNr, expireDate, spare1, spare2, datetime, "
                         "active) values ('") +
             name + "', 'CRT00000123', '2027-01-01 12:00:00', 0, 0, '2025-01-01 12:00:00', 1);");
    }
    list_by_keys();
    ASSERT_EQ(brisel_operator_list.count, 50);
    EXPECT_STREQ(brisel_operator_list.rows[49].name, "OPERATOR 49");
    press({"DOWN", "DOWN", "ENTER"});
    EXPECT_STREQ(current_brisel_operator.name, "OPERATOR 02");
    EXPECT_EQ(nav.menu, BriselUserEntryMenu);
    EXPECT_EQ(BriselUserEntry_GetCurrentMode(), BRISEL_ENTRY_CERTIFICATE_VIEW);
}

// A measurement the database refuses shows "Not stored" until a key, which
// goes back to where Enter stores it: the comment (mode 10, as typed) for
// a leak, the custom grid for the open hatch value and the open hatch out;
// nothing is tried again by itself.  Once stored, its picture goes back
// after two seconds to the ultrasound screen, after the open hatch out to
// the survey menu.
TEST_F(HatchKeys, ARefusedMeasurementGoesBackWhereEnterStoresIt)
{
    struct Case {
        const char* name;
        int32_t type;
        int32_t step;
        void (*open)();  // up to the screen where Enter stores
        std::vector<std::string> typed;
        MenuId back;
        const char* row;
        bool survey_menu_after;
    } cases[] = {
        {"a spot leak",
         BRISEL_SPOT_LEAK,
         2,
         [] { BriselUserEntry_CreateMenu(BRISEL_ENTRY_COMMENT); },
         {"UP"},
         BriselUserEntryMenu,
         "2,-1,-1,A",
         false},
        {"the open hatch out",
         BRISEL_OPEN_HATCH_OUT,
         2,
         [] { (void)BriselMeasTypeSelectionICON_HandleBtnEnter(Icon_Menu_Brisel_OpenHatch_out); },
         {},
         BriselHatchNavigationCUSTMenu,
         "5,0,1, ",
         true},
        {"the open hatch value", BRISEL_OPEN_HATCH_IN, 1, [] {}, {}, BriselHatchNavigationCUSTMenu, "1,0,1, ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hsql("delete from tbl_survey; delete from tbl_panelinfo; delete from tbl_measurement;");
        position();
        briselsurvey = c.step;
        printed([] { SensorUS_CreateMenu(1, 0); });
        BriselMeasurementItem m = reading(88.5f);
        printed([&] { BriselSurvey_PrepareMeasurement(m); });
        current_brisel_measurement.type = c.type;
        printed(c.open);
        refuse("insert", "tbl_measurement");
        press(c.typed);
        press({"ENTER"});
        EXPECT_EQ(nav.menu, InfoMenu);
        EXPECT_STREQ(GuiVar_InfoScreenLine3, "Not stored");
        press({"ENTER"});
        EXPECT_EQ(nav.menu, c.back);
        if (c.back == BriselUserEntryMenu) {
            EXPECT_EQ(BriselUserEntry_GetCurrentMode(), BRISEL_ENTRY_COMMENT);
        }
        press({});
        EXPECT_EQ(hint("select count(*) from tbl_measurement;"), 0);
        EXPECT_EQ(briselsurvey, c.step);
        EXPECT_EQ(hint("select spare2 from tbl_panelinfo;"), 0);
        hsql("drop trigger refuse_insert_tbl_measurement;");
        press({"ENTER"});
        EXPECT_EQ(htext("select group_concat(type || ',' || x_coordinate || ',' || y_coordinate || ',' || comment) "
                        "from tbl_measurement;"),
                  c.row);
        EXPECT_EQ(nav.menu, BriselPictureMenu);
        // The open hatch value keeps the headphone volume with its position.
        EXPECT_EQ(hint("select spare2 from tbl_panelinfo;"), c.type == BRISEL_OPEN_HATCH_IN ? GetVolume() : 0);
        (void)keys("2.2 signal INT\n");  // the picture's two seconds
        if (c.survey_menu_after) {
            EXPECT_EQ(iconmenu_type, MENU_TYPE_HATCH_SURVEY);
            EXPECT_EQ(IconMenu_SelectedEntry(), Icon_Menu_Survey_Back);
        } else {
            EXPECT_EQ(nav.menu, SensorUSMenu);
            EXPECT_EQ(briselsurvey, 2);
        }
    }
}

// F1 ('3') on the ultrasound screen during a step goes back to the survey:
// the hatch survey menu, since no route survey runs.  Its end icon in the
// leak step without the open hatch out is refused with "Take a OHV first",
// and the picture goes back to the ultrasound screen after two seconds.
TEST_F(HatchKeys, TheSurveyMenuOverTheStepRefusesTheEndWithoutTheOpenHatchOut)
{
    position();
    briselsurvey = 2;
    measurement_row(1, 2, 3, BRISEL_OPEN_HATCH_IN, 88.0);
    printed([] { SensorUS_CreateMenu(1, 0); });
    ASSERT_EQ(IconFunctionDisplay[0], FKEY_BACK_TO_SURVEY);
    press({"F1"});
    EXPECT_EQ(iconmenu_type, MENU_TYPE_HATCH_SURVEY);
    EXPECT_EQ(IconMenu_SelectedEntry(), Icon_Menu_Survey_Back);
    const std::string out = press({"RIGHT", "RIGHT", "RIGHT", "ENTER"});
    EXPECT_TRUE(has(out, "Take a OHV first\n")) << out;
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_PopupTakeOhvFirst);
    EXPECT_EQ(hint("select functionalTestEnd from tbl_survey;"), 0);
    EXPECT_EQ(briselsurvey, 2);
    (void)keys("2.2 signal INT\n");
    EXPECT_EQ(nav.menu, SensorUSMenu);
    // The first icon goes on with the step: back to the ultrasound screen.
    press({"F1", "ENTER"});
    EXPECT_EQ(nav.menu, SensorUSMenu);
    EXPECT_EQ(IconFunctionDisplay[0], FKEY_BACK_TO_SURVEY);
}

// The way back to the survey from a measurement: the hatch survey menu only
// while a hatch step runs.
TEST_F(HatchKeys, BackToSurveyOpensTheHatchSurveyMenuOnlyDuringAStep)
{
    position();
    for (int32_t step : {0, 1, 2}) {
        SCOPED_TRACE(step);
        printed([] { SensorUS_CreateMenu(1, 0); });
        iconmenu_type = MENU_TYPE_MAIN;
        briselsurvey = step;
        printed(backToSurvey);
        EXPECT_EQ(iconmenu_type, step > 0 ? MENU_TYPE_HATCH_SURVEY : MENU_TYPE_MAIN);
        EXPECT_EQ(nav.menu, SensorUSMenu);  // the icon menu is over it
    }
}

// A comment of 25 characters typed on the form is stored as its first 20.
TEST_F(HatchKeys, ALeaksCommentIsStoredAsItsFirst20Characters)
{
    position();
    briselsurvey = 2;
    current_brisel_measurement = reading(71.0f);
    current_brisel_measurement.surveyId = 1;
    current_brisel_measurement.type = BRISEL_DRAIN;
    BriselUserEntry_CreateMenu(BRISEL_ENTRY_COMMENT);
    std::vector<std::string> typed;
    for (int i = 0; i < 25; ++i) {
        typed.push_back("UP");
        typed.push_back("RIGHT");
    }
    typed.push_back("ENTER");
    press(typed);
    EXPECT_EQ(htext("select type || ':' || comment from tbl_measurement;"), "4:" + std::string(20, 'A'));
}

// With hold 2 and hatch 3 the status line's left band alternates the
// position and the sensor's name on its period (the slot the program
// starts), in the main loop.
TEST_F(HatchKeys, TheStatusLineAlternatesThePositionAndTheSensorInTheMainLoop)
{
    position();
    briselsurvey = 2;
    printed([] { SensorUS_CreateMenu(1, 0); });
    (void)start_event(EVENT_STATUS_LINE, STATUSBAR_PERIOD_MS, 0, StatusBar_UpdateEvent);
    ASSERT_EQ(nav.menu, SensorUSMenu);
    const std::string name = GuiLib_StructureText(GuiText_SensorUsInternalSensorName);
    // Looked at halfway between two changes: 1.5 s after the start, then
    // every period.
    std::string shown[4];
    const char* wait = "1.5 signal INT\n";
    for (std::string& s : shown) {
        (void)keys(wait);
        wait = "3.0 signal INT\n";
        s = band_shows("Hold 2 Hatch 3") ? "position" : band_shows(name) ? "sensor" : "other";
    }
    EXPECT_NE(shown[0], "other");
    EXPECT_NE(shown[0], shown[1]);
    EXPECT_EQ(shown[0], shown[2]);
    EXPECT_EQ(shown[1], shown[3]);
}

}  // namespace
