// The survey header form by keys on the simulated board's keypad (the main
// loop on virtual time), with a real hatch test database: the text, number,
// date and revision fields, the operator rows it writes, the hold and hatch
// entry's ranges and refusals, the functional test and the comment step.
#include "hatch_fixture.h"

#include "core/event.h"
#include "core/localtime.h"
#include "design_ids.h"
#include "display/structure.h"
#include "gui/FunctionMenu.h"
#include "gui/gui.h"
#include "hatch/briselnav.h"
#include "hatch/briselselection.h"
#include "hatch/briselsurvey.h"
#include "hatch/briseluserentry.h"
#include "measure/readout.h"
#include "measure/sensorus.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

class HatchForm : public HatchKeyTest {
protected:
    static std::vector<std::string> times(int n, const std::string& key) { return std::vector<std::string>(n, key); }
    static std::vector<std::string> then(std::vector<std::string> a, const std::vector<std::string>& b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
    // An operator row with its certificate and expiry date, current for the
    // form.
    void operator_row(int id, const std::string& certificate, const std::string& expiry = "2027-06-15 12:00:00")
    {
        hsql("insert into tbl_operator values (" + std::to_string(id) + ", 'SURVEYOR', '" + certificate + "', '" +
             expiry + "', 0, 0, '2025-01-01 12:00:00', 1);");
        ASSERT_EQ(BriselOperator_getItem(id, hdb, &current_brisel_operator), 0);
    }
    std::string operator_text(const std::string& column, int id = 1)
    {
        return htext("select " + column + " from tbl_operator where id = " + std::to_string(id) + ";");
    }
    static int mode() { return BriselUserEntry_GetCurrentMode(); }
    // The function keys' glyphs on show.
    static std::string fkeys()
    {
        return glyphs(IconFunctionDisplay[0], IconFunctionDisplay[1], IconFunctionDisplay[2]);
    }
    static std::string glyphs(int a, int b, int c)
    {
        return std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c);
    }
};

TEST_F(HatchForm, TextCellsRunFromDigitsToCapitals)
{
    struct Case {
        std::vector<std::string> keys;
        const char* typed;
    } cases[] = {
        {{"UP"}, "A"},
        {{"DOWN"}, "@"},
        {then(then({"DOWN"}, times(16, "DOWN")), {"UP", "DOWN"}), "0"},  // '@' down to '0', which stays
        {times(30, "UP"), "Z"},
        {{"UP", "RIGHT", "DOWN", "F2", "F2"}, " "},  // backspace to a blank first cell
    };
    for (const Case& c : cases) {
        briseluserentry_vesselname[0] = '\0';
        BriselUserEntry_CreateMenu(BRISEL_ENTRY_VESSEL_NAME);
        press(then(c.keys, {"ENTER"}));
        EXPECT_STREQ(briseluserentry_vesselname, c.typed) << c.keys.size();
        EXPECT_EQ(mode(), BRISEL_ENTRY_PORT);
        EXPECT_STREQ(briseluserentry_portname, " ");
    }
}

TEST_F(HatchForm, FieldsStopAtTheirLastCell)
{
    // A text field holds 31 cells: Right stops at cell 30.
    briseluserentry_vesselname[0] = '\0';
    BriselUserEntry_CreateMenu(BRISEL_ENTRY_VESSEL_NAME);
    press(then(then({"UP"}, times(35, "RIGHT")), {"UP", "ENTER"}));
    EXPECT_EQ(std::string(briseluserentry_vesselname), "A" + std::string(29, ' ') + "A");

    // The IMO number's seven digits: Right stops at 6, Up at '9'.
    snprintf(briseluserentry_immo, sizeof briseluserentry_immo, "%s", "0000000");
    BriselUserEntry_CreateMenu(BRISEL_ENTRY_IMMO);
    press(then(then(times(9, "RIGHT"), times(12, "UP")), {"LEFT", "UP", "ENTER"}));
    EXPECT_STREQ(briseluserentry_immo, "0000019");
    EXPECT_EQ(mode(), BRISEL_ENTRY_VESSEL_NAME);
}

TEST_F(HatchForm, ANewOperatorIsCreatedWithCertificateAndExpiryDate)
{
    // Name "AB"; the certificate's last digit (Right stops at cell 10) to
    // 1; the date of today (2026-01-01) with month 3 and year 2028.
    BriselUserEntry_CreateMenu(BRISEL_ENTRY_OPERATOR);
    press({"UP", "RIGHT", "UP", "UP", "ENTER"});
    ASSERT_EQ(mode(), BRISEL_ENTRY_CERTIFICATE_NR);
    press(then(times(12, "RIGHT"), {"UP", "ENTER"}));
    ASSERT_EQ(mode(), BRISEL_ENTRY_CERTIFICATE_DATE);
    time_t now = 0;
    ASSERT_EQ(GetTimeStamp(&now), 0);
    int day = 0, month = 0, year = 0;
    ASSERT_EQ(Date_convertTimestampToDatestring(now, &day, &month, &year), 0);
    press({"RIGHT", "UP", "UP", "RIGHT", "UP", "UP", "ENTER"});
    EXPECT_EQ(hint("select count(*) from tbl_operator;"), 1);
    EXPECT_EQ(operator_text("name"), "AB");
    EXPECT_EQ(operator_text("certificateNr"), "CRT00000001");
    char expected[40];
    // Month and year two up each (the month wraps past 12 alone).
    const int to_month = (month + 1) % 12 + 1;
    snprintf(expected, sizeof expected, "%04d-%02d-%02d 12:00:00", year + 2, to_month,
             std::min(day, DaysInMonth(year + 2, to_month)));
    EXPECT_EQ(operator_text("expireDate"), expected);
    // The new operator is the surveyor, his certificate on view.
    EXPECT_EQ(current_brisel_operator.id, 1);
    EXPECT_EQ(mode(), BRISEL_ENTRY_CERTIFICATE_VIEW);
    EXPECT_EQ(nav.menu, BriselUserEntryMenu);
    EXPECT_EQ(fkeys(), glyphs(FKEY_BACK, FKEY_INDICATOR_3, FKEY_NONE));

    // The same certificate number again is refused with its picture, and
    // the form comes back to the number.
    BriselUserEntry_CreateMenu(BRISEL_ENTRY_CERTIFICATE_NR);
    press(then(times(12, "RIGHT"), {"UP", "ENTER"}));
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_PopupOperatorExists);
    keys("2.5 signal INT\n");
    EXPECT_EQ(mode(), BRISEL_ENTRY_CERTIFICATE_NR);
    EXPECT_EQ(hint("select count(*) from tbl_operator;"), 1);
}

TEST_F(HatchForm, ARefusedOperatorRowKeepsTheFormOnTheDate)
{
    operator_row(7, "CRT00000009");
    refuse("insert", "tbl_operator");
    BriselUserEntry_CreateMenu(BRISEL_ENTRY_OPERATOR);
    press({"UP", "ENTER", "ENTER", "ENTER"});
    EXPECT_STREQ(GuiVar_InfoScreenLine3, "Operator not stored");
    press({"ENTER"});
    EXPECT_EQ(mode(), BRISEL_ENTRY_CERTIFICATE_DATE);
    EXPECT_EQ(nav.menu, BriselUserEntryMenu);
    // No other operator became the surveyor.
    EXPECT_EQ(current_brisel_operator.id, 7);
    EXPECT_EQ(hint("select count(*) from tbl_operator;"), 1);
}

TEST_F(HatchForm, DateFieldsWrapAndStopAndADayTheMonthLacksIsItsLast)
{
    struct Case {
        const char* expiry;
        std::vector<std::string> keys;
        const char* stored;
    } cases[] = {
        {"2027-12-15 12:00:00", {"RIGHT", "UP"}, "2027-01-15 12:00:00"},
        {"2027-01-15 12:00:00", {"RIGHT", "DOWN"}, "2027-12-15 12:00:00"},
        {"2027-03-31 12:00:00", {"UP"}, "2027-03-01 12:00:00"},
        {"2027-03-01 12:00:00", {"DOWN"}, "2027-03-31 12:00:00"},
        {"2027-02-28 12:00:00", {"UP", "UP", "UP", "UP"}, "2027-02-01 12:00:00"},  // 31 Up gives 1
        {"2050-06-10 12:00:00", {"RIGHT", "RIGHT", "RIGHT", "UP"}, "2050-06-10 12:00:00"},
        {"2010-06-10 12:00:00", {"RIGHT", "RIGHT", "DOWN"}, "2010-06-10 12:00:00"},
        {"2024-03-31 12:00:00", {"RIGHT", "DOWN"}, "2024-02-29 12:00:00"},
        {"2027-05-31 12:00:00", {"LEFT", "RIGHT", "DOWN", "LEFT"}, "2027-04-30 12:00:00"},
    };
    int id = 1;
    for (const Case& c : cases) {
        operator_row(id, "CRT0000000" + std::to_string(id % 10), c.expiry);
        BriselUserEntry_CreateMenu(BRISEL_ENTRY_CERTIFICATE_VIEW);
        BriselUserEntry_CreateMenu(BRISEL_ENTRY_CERTIFICATE_DATE_EDIT);
        press(then(c.keys, {"ENTER"}));
        EXPECT_EQ(operator_text("expireDate", id), c.stored) << c.expiry;
        EXPECT_EQ(nav.menu, BriselOperatorSelectionMenu);
        ++id;
    }
}

TEST_F(HatchForm, TheRevisionDigitIsTheNumbersSuffix)
{
    struct Case {
        const char* number;
        std::vector<std::string> keys;
        const char* stored;
    } cases[] = {
        {"CRT00000001", {"DOWN"}, "CRT00000001"},  // "-1" offered, "0" drops it
        {"CRT00000001", {}, "CRT00000001-1"},
        {"CRT00000001", {"UP", "UP"}, "CRT00000001-3"},
        {"CRT00000001-3", {"UP"}, "CRT00000001-4"},  // no second suffix
        {"CRT00000001-9", {"UP"}, "CRT00000001-9"},
        {"CRT00000001-1", {"DOWN"}, "CRT00000001"},
        {"ABCD", {"UP"}, "ABCD-2"},
        {"ABC123456789012", {}, "ABC123456789012-1"},
    };
    int id = 1;
    for (const Case& c : cases) {
        operator_row(id, c.number);
        BriselUserEntry_CreateMenu(BRISEL_ENTRY_CERTIFICATE_VIEW);
        press({"F2"});
        ASSERT_EQ(mode(), BRISEL_ENTRY_CERTIFICATE_NUMBER_EDIT);
        press(then(then(c.keys, {"LEFT", "RIGHT"}), {"ENTER", "ENTER"}));
        EXPECT_EQ(operator_text("certificateNr", id), c.stored) << c.number;
        ++id;
    }
    // Nineteen characters without a suffix leave no room for "-1": F2 does
    // nothing.
    operator_row(id, "CRT0000000000000001");
    BriselUserEntry_CreateMenu(BRISEL_ENTRY_CERTIFICATE_VIEW);
    press({"F2"});
    EXPECT_EQ(mode(), BRISEL_ENTRY_CERTIFICATE_VIEW);
}

TEST_F(HatchForm, TheRevisionShowsTheSuffixWithTheCursorOnItsDigit)
{
    operator_row(1, "CRT00000001");
    BriselUserEntry_CreateMenu(BRISEL_ENTRY_CERTIFICATE_VIEW);
    press({"F2"});
    EXPECT_EQ(golden_compare("hatch_form_revision", image()), "");
}

TEST_F(HatchForm, AnOperatorIsDeletedOnlyWithoutSurveys)
{
    operator_row(1, "CRT00000001");
    operator_row(2, "CRT00000002");
    survey_row("1234567", 1);  // operator 1's
    BriselUserEntry_CreateMenu(BRISEL_ENTRY_CERTIFICATE_VIEW);
    EXPECT_EQ(fkeys(), glyphs(FKEY_BACK, FKEY_INDICATOR_3, FKEY_NONE));
    press({"F3"});
    EXPECT_EQ(hint("select count(*) from tbl_operator where id = 2;"), 0);
    EXPECT_EQ(nav.menu, BriselOperatorSelectionMenu);

    ASSERT_EQ(BriselOperator_getItem(1, hdb, &current_brisel_operator), 0);
    BriselUserEntry_CreateMenu(BRISEL_ENTRY_CERTIFICATE_VIEW);
    EXPECT_EQ(fkeys(), glyphs(FKEY_BACK, FKEY_INDICATOR_3, FKEY_BLANK));
    press({"F3"});
    EXPECT_EQ(hint("select count(*) from tbl_operator where id = 1;"), 1);
    EXPECT_EQ(mode(), BRISEL_ENTRY_CERTIFICATE_VIEW);
    EXPECT_EQ(nav.menu, BriselUserEntryMenu);
}

TEST_F(HatchForm, ATextFieldScrollsWithItsCursor)
{
    BriselUserEntry_CreateMenu(BRISEL_ENTRY_OPERATOR);
    std::vector<std::string> k;
    for (int i = 0; i < 17; ++i) {
        k.insert(k.end(), i % 3 + 1, "UP");
        k.push_back("RIGHT");
    }
    press(k);
    EXPECT_EQ(golden_compare("hatch_form_scrolled_name", image()), "");
    press(times(17, "LEFT"));
    EXPECT_EQ(golden_compare("hatch_form_name_start", image()), "");
}

// ---- Hold and hatch ----

class HatchFormPosition : public HatchForm {
protected:
    // Survey 1 at hold 2, hatch 3 with 4 panels, in the leak step.
    void SetUp() override
    {
        HatchForm::SetUp();
        survey_row("1234567", 0);
        current_brisel_survey.id = 1;
        brisel_hold_nr = 2;
        brisel_hatch_nr = 3;
        brisel_subhatch_nr = 0;
        brisel_panel_nr = 4;
        briselsurvey = 2;
    }
};

TEST_F(HatchFormPosition, TheFieldsKeepTheirRanges)
{
    BriselUserEntry_CreateMenu(BRISEL_ENTRY_HOLD_NR);
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_BriselHoldHatch);
    EXPECT_EQ(fkeys(), glyphs(FKEY_BACK, FKEY_BLANK, FKEY_BLANK));
    EXPECT_EQ(GuiVar_Brisel_HoldNr, 2);
    EXPECT_EQ(GuiVar_Brisel_PanelCount, 4);
    // Hold down to 1 and no further; the panel count of the hatch under
    // test does not change.
    press({"DOWN", "DOWN", "DOWN", "ENTER", "ENTER", "ENTER", "DOWN"});
    EXPECT_EQ(GuiVar_Brisel_HoldNr, 1);
    EXPECT_EQ(GuiVar_Brisel_PanelCount, 3);  // another hold: it changes
    BriselUserEntry_CreateMenu(BRISEL_ENTRY_HOLD_NR);
    press({"RIGHT", "RIGHT", "RIGHT", "UP", "DOWN"});
    EXPECT_EQ(GuiVar_Brisel_PanelCount, 4);
    // Sub-hatch 0 stays; 99 is the last hatch; the bow side runs 0 to 3.
    press({"LEFT", "DOWN", "LEFT"});
    EXPECT_EQ(GuiVar_Brisel_SubHatchNr, 0);
    press(times(100, "UP"));
    EXPECT_EQ(GuiVar_Brisel_HatchNr, 99);
    press(then({"RIGHT", "RIGHT", "RIGHT"}, times(5, "UP")));
    EXPECT_EQ(GuiVar_Brisel_BowSide, 3);
    EXPECT_STREQ(GuiVar_Brisel_BowText, "Down");
    press({"DOWN"});
    EXPECT_STREQ(GuiVar_Brisel_BowText, "Up");
}

TEST_F(HatchFormPosition, EnterOnTheBowSideRefusesWhatCannotBeTestedNext)
{
    // The same position: picture 106, no placement.
    BriselUserEntry_CreateMenu(BRISEL_ENTRY_HOLD_NR);
    press(times(5, "ENTER"));
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_PopupSamePanel);
    EXPECT_EQ(nav.old_menu, BriselSurveyMenu);

    // Another hatch before the open hatch out of this one: picture 95.
    BriselUserEntry_CreateMenu(BRISEL_ENTRY_HOLD_NR);
    press({"RIGHT", "UP", "ENTER", "ENTER", "ENTER", "ENTER"});
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_PopupTakeOhvFirst);
    EXPECT_EQ(hint("select count(*) from tbl_panelinfo;"), 0);

    // With it, a hatch that has its panel info already: picture 98, and the
    // form comes back in its mode.
    measurement_row(1, 2, 3, BRISEL_OPEN_HATCH_OUT, 80.0);
    panel_row(1, 2, 4, 4, 30, "2025-12-10 10:00:00");
    BriselUserEntry_CreateMenu(BRISEL_ENTRY_HOLD_NR);
    press({"RIGHT", "UP", "ENTER", "ENTER", "ENTER", "ENTER"});
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_PopupPanelExists);
    keys("2.5 signal INT\n");
    EXPECT_EQ(nav.menu, BriselUserEntryMenu);
    EXPECT_EQ(mode(), BRISEL_ENTRY_HOLD_NR);
    EXPECT_EQ(current_brisel_measurement.hatch, 4);
    EXPECT_EQ(briseluserentry_panelinfo.nrOfHatch, 4);
    EXPECT_EQ(brisel_hatch_nr, 3);  // not current until the emitter is placed
}

TEST_F(HatchFormPosition, TheConfirmedEmitterMakesThePositionCurrent)
{
    current_brisel_measurement = {};
    current_brisel_measurement.hold = 5;
    current_brisel_measurement.hatch = 6;
    current_brisel_measurement.subhatch = 1;
    briseluserentry_panelinfo = {0, 1, 1, 6, 5, 8, 2, 0, 0, 1};
    GuiVar_Brisel_PanelCount = 8;
    const std::string out = printed([] { BriselUserEntry_CreatePanelInfo(); });
    EXPECT_TRUE(has(out, "Hatch, subhatch, hold,panel : 6-1,5,8,2")) << out;
    EXPECT_EQ(brisel_hold_nr, 5);
    EXPECT_EQ(brisel_hatch_nr, 6);
    EXPECT_EQ(brisel_subhatch_nr, 1);
    EXPECT_EQ(brisel_panel_nr, 8);
    EXPECT_EQ(htext("select group_concat(surveyId || ',' || nrOfHold || ',' || nrOfHatch || ',' || nrOfSubHatch || "
                    "',' || nrOfPanels || ',' || spare1) from tbl_panelinfo;"),
              "1,5,6,1,8,2");
}

// A new hatch, with the open hatch out of the one under test taken: Enter
// on the bow side asks for the emitter (F2 answers) and opens its placement
// with the panel count and the cross at (64, 32); Enter there makes the
// position current with the panel info and the emitter row the form filled.
TEST_F(HatchFormPosition, ANewHatchOpensTheEmitterPlacementWithItsPanelCount)
{
    measurement_row(1, 2, 3, BRISEL_OPEN_HATCH_OUT, 80.0);
    GuiVar_Brisel_BowSide = 0;
    BriselUserEntry_CreateMenu(BRISEL_ENTRY_HOLD_NR);
    press({"RIGHT", "UP", "RIGHT", "RIGHT", "UP", "UP", "RIGHT", "UP", "UP", "ENTER", "F2"});
    EXPECT_EQ(nav.menu, BriselHatchNavigationOctavonMenu);
    EXPECT_EQ(std::make_pair(brisel_nav.octavon.x, brisel_nav.octavon.y), std::make_pair(64, 32));
    EXPECT_EQ(brisel_nav.octavon.panels, 6);
    EXPECT_EQ(brisel_nav.octavon.side, 2);
    EXPECT_EQ(GuiVar_BriselNav_Hatch, 4);
    EXPECT_EQ(brisel_hatch_nr, 3);  // not current yet
    EXPECT_EQ(hint("select count(*) from tbl_panelinfo;"), 0);

    press({"LEFT", "ENTER"});
    EXPECT_EQ(brisel_hatch_nr, 4);
    EXPECT_EQ(brisel_panel_nr, 6);
    EXPECT_EQ(briselsurvey, 1);
    EXPECT_EQ(nav.menu, SensorUSMenu);
    EXPECT_EQ(htext("select surveyId || ',' || nrOfHold || ',' || nrOfHatch || ',' || nrOfSubHatch || ',' || "
                    "nrOfPanels || ',' || spare1 from tbl_panelinfo;"),
              "1,2,4,0,6,2");
    EXPECT_EQ(htext("select surveyId || ',' || x_coordinate || ',' || y_coordinate || ',' || hold || ',' || hatch "
                    "from tbl_emmitter_coord;"),
              "1,53,28,2,4");
}

// ---- Functional test ----

class HatchFormTest : public HatchForm {
protected:
    void SetUp() override
    {
        HatchForm::SetUp();
        operator_row(1, "CRT00000001");
        snprintf(briseluserentry_immo, sizeof briseluserentry_immo, "%s", "9074729");
        snprintf(briseluserentry_vesselname, sizeof briseluserentry_vesselname, "%s", "NORDIC STAR");
        snprintf(briseluserentry_portname, sizeof briseluserentry_portname, "%s", "ROTTERDAM");
        // The survey row takes the levels of the test, as the program
        // connects them.
        brisel_emitter_levels = [] { return static_cast<const int16_t*>(GuiVar_Brisel_EmitterLevel); };
        BriselUserEntry_CreateMenu(BRISEL_ENTRY_FUNCTIONAL_TEST_BEGIN);
    }
    void TearDown() override
    {
        brisel_emitter_levels = nullptr;
        HatchForm::TearDown();
    }
    // The read-out's results in place of the emitter's: each channel's
    // level and pass flag.
    static void results(int16_t level, bool pass)
    {
        (void)stop_event(EVENT_READOUT);
        for (int i = 0; i < BRISEL_EMITTER_CHANNELS; ++i) {
            GuiVar_Brisel_EmitterLevel[i] = static_cast<int16_t>(level + i);
            briseluserentry_sensorpassed[i] = pass ? 1 : 0;
        }
    }
};

TEST_F(HatchFormTest, TheTestRunsTheReadOutOnItsScreen)
{
    EXPECT_EQ(nav.menu, BriselUserEntryMenu);
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_BriselFunctionalTest);
    EXPECT_EQ(fkeys(), glyphs(FKEY_BACK, FKEY_INDICATOR_2, FKEY_BLANK));
    EXPECT_EQ(event_callback(EVENT_READOUT), SensorUS_ReadOutEmitterTest);
    EXPECT_EQ(event_repeat_mark(EVENT_READOUT), true);
    EXPECT_EQ(briseluserentry_testsensor, 1);
    EXPECT_EQ(brisel_panel_nr, 1);
    // Up and Down pick the channel under test, 1 to 8.
    press(times(10, "DOWN"));
    EXPECT_EQ(briseluserentry_testsensor, 8);
    press({"UP", "UP"});
    EXPECT_EQ(briseluserentry_testsensor, 6);
    // F1 back to the port name stops the read-out.
    press({"F1"});
    EXPECT_EQ(mode(), BRISEL_ENTRY_PORT);
    EXPECT_FALSE(event_repeat_mark(EVENT_READOUT));
}

TEST_F(HatchFormTest, EnterOnAConfirmedChannelUnconfirmsItUnlessAllPassed)
{
    results(1000, true);
    briseluserentry_sensorpassed[3] = 0;
    press({"ENTER", "ENTER"});
    EXPECT_EQ(briseluserentry_sensortested[0], 1);
    EXPECT_EQ(briseluserentry_sensortested[1], 1);
    EXPECT_EQ(briseluserentry_testsensor, 3);
    press({"UP", "ENTER"});  // channel 2 again
    EXPECT_EQ(briseluserentry_sensortested[1], 0);
    EXPECT_EQ(briseluserentry_testsensor, 2);
    // Channels 2 to 8 confirmed, then Enter on the confirmed channel 8
    // takes it back, channel 4 having failed: no survey.
    press(times(8, "ENTER"));
    EXPECT_EQ(briseluserentry_testsensor, 8);
    EXPECT_EQ(briseluserentry_sensortested[7], 0);
    EXPECT_EQ(hint("select count(*) from tbl_survey;"), 0);
    EXPECT_EQ(mode(), BRISEL_ENTRY_FUNCTIONAL_TEST_BEGIN);
    // With channel 4 passed, confirming channel 8 completes the test: the
    // survey is created with the eight levels and the form goes on with the
    // hold number, the read-out stopped.
    briseluserentry_sensorpassed[3] = 1;
    press({"ENTER"});
    EXPECT_EQ(hint("select count(*) from tbl_survey;"), 1);
    EXPECT_EQ(htext("select functionalTestBegin || ',' || functionalTestEnd || ',' || immo || ',' || vesselName || "
                    "',' || portname || ',' || operatorId from tbl_survey;"),
              "1,0,9074729,NORDIC STAR,ROTTERDAM,1");
    EXPECT_EQ(htext("select sensor1Octavon || ',' || sensor4Octavon || ',' || sensor8Octavon from tbl_survey;"),
              "1000,1003,1007");
    EXPECT_EQ(mode(), BRISEL_ENTRY_HOLD_NR);
    EXPECT_FALSE(event_repeat_mark(EVENT_READOUT));
}

TEST_F(HatchFormTest, F2SkipsTheTestAndCreatesTheSurveyWithoutIt)
{
    results(0, false);
    press({"F2"});
    EXPECT_EQ(htext("select functionalTestBegin || ',' || functionalTestEnd from tbl_survey;"), "0,0");
    EXPECT_EQ(mode(), BRISEL_ENTRY_HOLD_NR);
    EXPECT_FALSE(event_repeat_mark(EVENT_READOUT));
}

TEST_F(HatchFormTest, ARefusedSurveyGoesBackToThePortName)
{
    refuse("insert", "tbl_survey");
    results(0, false);
    press({"F2"});
    EXPECT_STREQ(GuiVar_InfoScreenLine3, "Survey not created");
    press({"ENTER"});
    EXPECT_EQ(mode(), BRISEL_ENTRY_PORT);
    EXPECT_EQ(nav.menu, BriselUserEntryMenu);
    EXPECT_FALSE(event_repeat_mark(EVENT_READOUT));
}

// ---- Comment ----

TEST_F(HatchFormPosition, OpenHatchTypesAreStoredWithoutTheCommentScreen)
{
    for (int32_t type : {BRISEL_OPEN_HATCH_IN, BRISEL_OPEN_HATCH_OUT}) {
        current_brisel_measurement = {};
        current_brisel_measurement.surveyId = 1;
        current_brisel_measurement.type = type;
        current_brisel_measurement.maxrms = 87.6f;
        printed([] { BriselUserEntry_CreateMenu(BRISEL_ENTRY_COMMENT); });
        EXPECT_NE(GuiLib_CurrentStructure, GuiStruct_BriselComment);
        EXPECT_NE(nav.menu, BriselUserEntryMenu);
    }
    EXPECT_EQ(htext("select group_concat(type || ':' || quote(comment)) from tbl_measurement;"), "1:' ',5:' '");
}

TEST_F(HatchFormPosition, ALeakIsStoredWithItsComment)
{
    current_brisel_measurement = {};
    current_brisel_measurement.surveyId = 1;
    current_brisel_measurement.type = BRISEL_SPOT_LEAK;
    current_brisel_measurement.maxrms = 87.6f;
    BriselUserEntry_CreateMenu(BRISEL_ENTRY_COMMENT);
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_BriselComment);
    EXPECT_EQ(GuiVar_Brisel_CommentValue, 876);
    EXPECT_EQ(golden_compare("hatch_form_comment", image()), "");
    press({"UP", "RIGHT", "DOWN", "ENTER"});
    EXPECT_EQ(htext("select type || ':' || comment from tbl_measurement;"), "2:A@");

    // F3 stores the next one without a comment.
    current_brisel_measurement.type = BRISEL_DRAIN;
    BriselUserEntry_CreateMenu(BRISEL_ENTRY_COMMENT);
    press({"UP", "F3"});
    EXPECT_EQ(htext("select quote(comment) from tbl_measurement where type = 4;"), "''");
}

TEST_F(HatchFormPosition, ARefusedLeakComesBackWithItsComment)
{
    refuse("insert", "tbl_measurement");
    current_brisel_measurement = {};
    current_brisel_measurement.surveyId = 1;
    current_brisel_measurement.type = BRISEL_LINEAR_LEAK;
    BriselUserEntry_CreateMenu(BRISEL_ENTRY_COMMENT);
    press({"UP", "UP", "ENTER"});
    EXPECT_STREQ(GuiVar_InfoScreenLine3, "Not stored");
    press({"ENTER"});
    EXPECT_EQ(mode(), BRISEL_ENTRY_COMMENT);
    hsql("drop trigger refuse_insert_tbl_measurement;");
    press({"ENTER"});
    EXPECT_EQ(htext("select type || ':' || comment from tbl_measurement;"), "3:B");
}

}  // namespace

namespace {

// ---- The ways into the form ----

TEST_F(HatchForm, TheOperatorListOpensTheFormForANewOrAChosenOperator)
{
    hsql("insert into tbl_operator values (3, 'SURVEYOR', 'CRT00000003', '2027-06-15 12:00:00', 0, 0, "
         "'2025-01-01 12:00:00', 1);");
    printed([] { BriselOperatorSelection_CreateMenu(); });
    press({"ENTER"});
    EXPECT_EQ(nav.menu, BriselUserEntryMenu);
    EXPECT_EQ(mode(), BRISEL_ENTRY_OPERATOR);
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_BriselOperatorName);
    // F1 goes back to the list; the operator's line opens his certificate.
    press({"F1", "DOWN", "ENTER"});
    EXPECT_EQ(mode(), BRISEL_ENTRY_CERTIFICATE_VIEW);
    EXPECT_EQ(current_brisel_operator.id, 3);
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_BriselCertificate);
    // Enter: the clock's view; Enter again begins the ship's header.
    press({"ENTER"});
    EXPECT_EQ(mode(), BRISEL_ENTRY_TIME_DATE_VIEW);
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_BriselTimeDate);
    press({"ENTER"});
    EXPECT_EQ(mode(), BRISEL_ENTRY_IMMO);
    EXPECT_STREQ(briseluserentry_immo, "0000000");
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_BriselShip);
}

TEST_F(HatchForm, TheSurveyMenusIconsAndLineOpenTheHoldNumber)
{
    struct Case {
        uint8_t style;
        std::vector<std::string> keys;
    } cases[] = {
        {1, {"ENTER"}},  // icon 78 on a survey without measurements
        {1, {"RIGHT", "ENTER"}},  // icon 77
        {0, {"DOWN", "ENTER"}},  // line 1
    };
    for (const Case& c : cases) {
        user_menu_style = c.style;
        // The survey menu over the ultrasound screen, as a step leaves it.
        BriselUserEntry_CreateMenu(BRISEL_ENTRY_CERTIFICATE_VIEW);
        printed([] { SensorUS_CreateMenu(1, 0); });
        nav.preview_menu = SensorUSMenu;
        BriselSurvey_CreateMenu();
        press(c.keys);
        EXPECT_EQ(nav.menu, BriselUserEntryMenu) << c.keys.size();
        EXPECT_EQ(mode(), BRISEL_ENTRY_HOLD_NR);
        EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_BriselHoldHatch);
        // F1 there is the survey menu again, on icon 77.
        press({"F1"});
        EXPECT_EQ(iconmenu_type, MENU_TYPE_HATCH_SURVEY);
    }
}

TEST_F(HatchForm, TheHatchAndPanelNumbersStartTheOpenHatchMeasurement)
{
    survey_row("1234567", 0);
    current_brisel_survey.id = 1;
    current_brisel_measurement = {};
    current_brisel_measurement.surveyId = 1;
    current_brisel_measurement.hold = brisel_hold_nr = 2;
    brisel_hatch_nr = 1;
    // No panel info of the hatch: its panel number, then its row.
    BriselUserEntry_CreateMenu(BRISEL_ENTRY_HATCH_NR);
    EXPECT_STREQ(GuiVar_Brisel_NumberTitle, "Enter Hatch Nr");
    printed([] { BriselUserEntry_HandleBtnEnter(); });
    EXPECT_EQ(mode(), BRISEL_ENTRY_PANEL_NR);
    EXPECT_STREQ(GuiVar_Brisel_NumberTitle, "Enter Panel Nr");
    printed([] { BriselUserEntry_HandleBtnEnter(); });
    EXPECT_EQ(hint("select count(*) from tbl_panelinfo where surveyId = 1 and nrOfHold = 2 and nrOfPanels = 1;"), 1);
    EXPECT_EQ(briselsurvey, 1);
    EXPECT_EQ(nav.menu, SensorUSMenu);
    // With it, the hatch number goes straight on with its panel count.
    briselsurvey = 0;
    BriselUserEntry_CreateMenu(BRISEL_ENTRY_HATCH_NR);
    printed([] { BriselUserEntry_HandleBtnEnter(); });
    EXPECT_EQ(briselsurvey, 1);
    EXPECT_EQ(current_brisel_panelinfo.nrOfPanels, 1);
    EXPECT_EQ(hint("select count(*) from tbl_panelinfo;"), 1);
}

TEST_F(HatchFormTest, TheOnKeyMenuOverTheTestStopsItsReadOut)
{
    press({"ON"});
    EXPECT_EQ(iconmenu_type, MENU_TYPE_ON_KEY);
    EXPECT_FALSE(event_repeat_mark(EVENT_READOUT));
    EXPECT_EQ(nav.old_menu, BriselUserEntryMenu);
}

TEST_F(HatchFormTest, TheTestScreen)
{
    (void)stop_event(EVENT_READOUT);
    EXPECT_EQ(golden_compare("hatch_form_functional_test", image()), "");
}

}  // namespace

namespace {

TEST_F(HatchForm, TheClocksEditorWritesTheClockAndItsViewDoesNot)
{
    time_t before = 0, after = 0;
    ASSERT_EQ(GetTimeStamp(&before), 0);
    BriselUserEntry_CreateMenu(BRISEL_ENTRY_TIME_DATE_VIEW);
    press({"UP", "F2"});
    ASSERT_EQ(mode(), BRISEL_ENTRY_TIME_DATE_EDIT);
    EXPECT_EQ(fkeys(), glyphs(FKEY_BACK, FKEY_BLANK, FKEY_BLANK));
    // F2 does nothing there; the hour one up and Enter write the clock.
    press({"F2", "UP", "ENTER"});
    EXPECT_EQ(mode(), BRISEL_ENTRY_TIME_DATE_VIEW);
    ASSERT_EQ(GetTimeStamp(&after), 0);
    EXPECT_GE(after - before, 3600 - 60);
    EXPECT_LE(after - before, 3600 + 10);
    // The view's Enter goes on to the ship without writing it.
    press({"ENTER"});
    EXPECT_EQ(mode(), BRISEL_ENTRY_IMMO);
    time_t later = 0;
    ASSERT_EQ(GetTimeStamp(&later), 0);
    EXPECT_LE(later - after, 5);
}

}  // namespace

namespace {

TEST_F(HatchFormPosition, TheEndOfTheSurveyEndsItThroughTheForm)
{
    // In the leak step without the open hatch out it is refused.
    printed([] { BriselUserEntry_CreateMenu(BRISEL_ENTRY_FUNCTIONAL_TEST_END); });
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_PopupTakeOhvFirst);
    EXPECT_EQ(hint("select functionalTestEnd from tbl_survey where id = 1;"), 0);
    briselsurvey = 0;
    printed([] { BriselUserEntry_CreateMenu(BRISEL_ENTRY_FUNCTIONAL_TEST_END); });
    EXPECT_EQ(hint("select functionalTestEnd from tbl_survey where id = 1;"), 1);
    EXPECT_EQ(current_brisel_survey.functionalTestEnd, 1);
    EXPECT_EQ(iconmenu_type, MENU_TYPE_MAIN);
}

}  // namespace

namespace {

// Enter on the survey menu shown as a list (menu 44 the current screen),
// by the key: line 0 asks for the hold and hatch, line 1 shows the survey,
// line 2 ends it through the form's mode 9, refused in the leak step.
TEST_F(HatchFormPosition, EnterOnTheSurveyListOpensItsLine)
{
    struct Case {
        int16_t line;
        int32_t step;
        MenuId menu;
        uint16_t structure;
        int ended;
    } cases[] = {
        {0, 2, BriselUserEntryMenu, GuiStruct_BriselHoldHatch, 0},
        {1, 2, BriselHatchVisualisationMenu, GuiStruct_BriselNavigationScreen, 0},
        {2, 2, BriselSurveyMenu, GuiStruct_PopupTakeOhvFirst, 0},  // over the survey menu
        {2, 0, BriselUserEntryMenu, GuiStruct_PopupTakeOhvFirst, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << " step " << c.step);
        hsql("update tbl_survey set functionalTestEnd = 0;");
        current_brisel_survey.functionalTestEnd = 0;
        briselsurvey = c.step;
        // The list on show: the last case's picture gone.
        (void)stop_event(EVENT_POPUP);
        nav.menu = BriselSurveyMenu;
        GuiLib_ScrollActiveLine = c.line;
        const std::string out = press({"ENTER"});
        EXPECT_EQ(hint("select functionalTestEnd from tbl_survey where id = 1;"), c.ended) << out;
        if (c.ended) {
            EXPECT_EQ(mode(), BRISEL_ENTRY_FUNCTIONAL_TEST_END);
            EXPECT_EQ(iconmenu_type, MENU_TYPE_MAIN);
            continue;
        }
        EXPECT_EQ(nav.menu, c.menu);
        EXPECT_EQ(GuiLib_CurrentStructure, c.structure);
    }
}

// The way back to the form: the mode recorded with the return, else (none
// recorded, or no mode) the mode on show.
TEST_F(HatchForm, BackToTheFormReturnsToTheRecordedModeElseTheModeOnShow)
{
    snprintf(briseluserentry_portname, sizeof briseluserentry_portname, "%s", "ROTTERDAM");
    struct Case {
        int32_t recorded;
        int expected;
        uint16_t structure;
    } cases[] = {
        {BRISEL_ENTRY_PORT, BRISEL_ENTRY_PORT, GuiStruct_BriselPortName},
        {-1, BRISEL_ENTRY_IMMO, GuiStruct_BriselShip},
        {BRISEL_ENTRY_MODES, BRISEL_ENTRY_IMMO, GuiStruct_BriselShip},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "recorded " << c.recorded);
        BriselUserEntry_CreateMenu(BRISEL_ENTRY_IMMO);
        GuiLib_PresentStructure(GuiStruct_PopupTakeOhvFirst, -1, 1);
        nav.menu = BriselSurveyMenu;
        nav.old_menu = BriselUserEntryMenu;
        nav.old_smenu = c.recorded;
        printed([] { BackToOldMenu(); });
        EXPECT_EQ(mode(), c.expected);
        EXPECT_EQ(nav.menu, BriselUserEntryMenu);
        EXPECT_EQ(GuiLib_CurrentStructure, c.structure);
    }
}

}  // namespace
