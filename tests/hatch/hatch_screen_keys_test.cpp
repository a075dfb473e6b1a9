// The hatch test's screens by keys on the simulated board's keypad (the
// main loop on virtual time) with a real hatch test database: the survey
// overview and its resume, the operator list, the measurements the
// database refuses and their ways back, and the survey menu over the
// ultrasound screen with its refused end.
#include "hatch_fixture.h"

#include "design_ids.h"
#include "display/structure.h"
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

void no_first_screen() {}

class HatchKeys : public HatchScreenTest {
protected:
    void SetUp() override
    {
        HatchScreenTest::SetUp();
        gui_first_screen = no_first_screen;
    }
    void TearDown() override
    {
        gui_first_screen = nullptr;
        HatchScreenTest::TearDown();
    }
    // The keys one after another, 0.2 s apart, through the main loop.
    std::string press(const std::vector<std::string>& names)
    {
        std::string s;
        double t = 0.1;
        for (const std::string& k : names) {
            s += key_stroke(t, k);
            t += 0.2;
        }
        s += std::to_string(t + 0.2) + " signal INT\n";
        return keys(s);
    }
    // Survey 1 at hold 2, hatch 3 with 4 panels, its panel info stored.
    void position()
    {
        survey_row("9505821", 0);
        panel_row(1, 2, 3, 4, 0, "2025-12-10 09:00:00");
        current_brisel_survey.id = 1;
        current_brisel_panelinfo = BriselPanelInfoItem{};
        current_brisel_panelinfo.surveyId = 1;
        current_brisel_panelinfo.nrOfHold = brisel_hold_nr = 2;
        current_brisel_panelinfo.nrOfHatch = brisel_hatch_nr = 3;
        current_brisel_panelinfo.nrOfSubHatch = brisel_subhatch_nr = 0;
        current_brisel_panelinfo.nrOfPanels = brisel_panel_nr = 4;
    }
    BriselMeasurementItem reading(float maxrms)
    {
        BriselMeasurementItem m{};
        m.maxrms = maxrms;
        m.rms = maxrms - 2.0f;
        m.amplification = 10;
        m.datetime = clock_at_start;
        return m;
    }
    std::string shown_lines(int n)
    {
        std::string all;
        for (int i = 0; i < n; ++i) {
            ScrollBriselViewSurveyTreeLineStrings(static_cast<int16_t>(i));
            all += std::string(GuiVar_ListLine) + "\n";
        }
        return all;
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

TEST_F(HatchKeys, AnEmptyOverviewTakesNeitherF2NorF3)
{
    overview_by_keys();
    ASSERT_EQ(nav.menu, BriselViewSurveyMenu);
    EXPECT_EQ(brisel_survey_list.count, 0);
    press({"F2", "F3", "DOWN", "F2"});
    EXPECT_EQ(nav.menu, BriselViewSurveyMenu);
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_SurveyListScreen);
    EXPECT_EQ(current_brisel_survey.id, 0);
    EXPECT_EQ(hint("select count(*) from tbl_panelinfo;"), 0);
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
        {"both: the next hold's number", true, true, 1, 3, BriselUserEntryMenu},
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
        }
        if (c.step == 2) {
            EXPECT_FLOAT_EQ(brisel_ohv_value, 87.6f);
            EXPECT_EQ(GetVolume(), 40);
        }
    }
}

}  // namespace
