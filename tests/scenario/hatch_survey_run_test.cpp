// A whole hatch survey through the whole program on the simulated board,
// on the demo hatch database: a new operator with his certificate and its
// expiry date, the ship's IMO number, vessel and port, the emitter's
// functional test passed, hold 1 hatch 1 of four panels, the emitter
// placed, the open hatch value placed on the custom grid, a spot leak and a
// linear leak placed with their comments, the open hatch out, and the end
// of the survey from the survey menu; the overview then lists the survey
// as ended, and "Measure Mode" leaves the mode for the route database.
#include "hatch_keys.h"

#include "support/golden.h"
#include "support/instrument_run.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class HatchSurveyRun : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        run = new InstrumentRun(hatch_run(
            "hatch-survey-run",
            hatch_survey_header + hatch_survey_position + hatch_survey_measurements + hatch_survey_end, 61, 110));
    }
    static void TearDownTestSuite()
    {
        delete run;
        run = nullptr;
    }
    static std::string hatch_db_text(const char* sql) { return run_db_text_in(*run, "/home/brisel.db", sql); }
    static InstrumentRun* run;
};
InstrumentRun* HatchSurveyRun::run = nullptr;

TEST_F(HatchSurveyRun, TheOperatorAndTheSurveyAreWrittenAndTheSurveyEnded)
{
    EXPECT_EQ(run->status, 0) << run->err;
    EXPECT_EQ(hatch_db_text("select count(*) from tbl_operator;"), "4");
    EXPECT_EQ(hatch_db_text("select name || ',' || certificateNr || ',' || expireDate from tbl_operator where id = 4;"),
              "A,CRT00000001,2026-01-01 12:00:00");
    // The new survey of the new operator with the header's texts, its
    // functional test passed at the begin, ended at the survey menu's
    // Enter; the demo's two surveys as they were.
    EXPECT_EQ(hatch_db_text("select group_concat(id || ',' || functionalTestEnd) from tbl_survey;"), "1,1,2,0,3,1");
    EXPECT_EQ(hatch_db_text("select operatorId || ',' || immo || ',' || vesselName || ',' || portname || ',' || "
                            "functionalTestBegin || ',' || datetimeEnd from tbl_survey where id = 3;"),
              "4,1000000,A,B,1,2026-01-01 00:00:55");
    EXPECT_EQ(hatch_db_text("select sensor1Octavon || ',' || sensor2Octavon || ',' || sensor3Octavon || ',' || "
                            "sensor4Octavon || ',' || sensor5Octavon || ',' || sensor6Octavon || ',' || "
                            "sensor7Octavon || ',' || sensor8Octavon from tbl_survey where id = 3;"),
              "1100,1100,1100,1100,1100,1100,1100,1100");
}

TEST_F(HatchSurveyRun, ThePositionItsEmitterAndItsMeasurementsAreStored)
{
    // Hold 1 hatch 1 of four panels, bow right, with the headphone volume
    // of its open hatch value (the functional test's 43).
    EXPECT_EQ(
        hatch_db_text("select group_concat(nrOfHold || ',' || nrOfHatch || ',' || nrOfSubHatch || ',' || "
                      "nrOfPanels || ',' || spare1 || ',' || spare2, ';') from tbl_panelinfo where surveyId = 3;"),
        "1,1,0,4,0,43");
    // The emitter one step left of (64, 32).
    EXPECT_EQ(hatch_db_text("select group_concat(x_coordinate || ',' || y_coordinate || ',' || hold || ',' || hatch "
                            "|| ',' || subhatch, ';') from tbl_emmitter_coord where surveyId = 3;"),
              "53,28,1,1,0");
    // The open hatch value at (8, 5) on the custom grid; the spot leak two
    // steps down the band's left column and right onto the panel area's
    // edge; the linear leak from there two steps down that edge; the open
    // hatch out at (8, 5).  Open hatch values at amplification 10 and 110
    // dBuV without a comment, the leaks at 70 dBuV with theirs.
    EXPECT_EQ(hatch_db_text("select group_concat(type || ',' || x_coordinate || ',' || y_coordinate || ',' || "
                            "x2_coordinate || ',' || y2_coordinate || ',' || hold || ',' || hatch || ',' || subhatch "
                            "|| ',' || maxrms || ',' || comment, ';') from (select * from tbl_measurement where "
                            "surveyId = 3 order by id);"),
              "1,0,1,-1,-1,1,1,0,110.0, ;2,5,7,-1,-1,1,1,0,70.0,A;3,5,7,5,13,1,1,0,70.0,B;5,0,1,-1,-1,1,1,0,110.0, ");
    EXPECT_EQ(hatch_db_text("select amplification from tbl_measurement where surveyId = 3 and type = 1;"), "10");
}

// The end of the survey leaves the main menu on the overview's line; the
// overview lists the new survey first, ended ("$").
TEST_F(HatchSurveyRun, TheOverviewListsTheSurveyEnded)
{
    const std::string& out = run->out;
    size_t at = text_after(out, "IN: IconMenu_CreateMenu(Menu_type: 7, Menu_cursor: 78", 0);
    at = text_after(out, "IN: IconMenu_CreateMenu(Menu_type: 1, Menu_cursor: 80", at);
    at = text_after(out, "found 3 surveys.\n", at);
    EXPECT_NE(at, std::string::npos) << out;
    EXPECT_FALSE(has(out, "Take a OHV first")) << out;
    const InstrumentRun overview =
        hatch_run("hatch-survey-run-overview",
                  hatch_survey_header + hatch_survey_position + hatch_survey_measurements +
                      hatch_survey_end.substr(0, hatch_survey_end.find(key_stroke(57.5, "ON"))),
                  57.3, 110);
    EXPECT_EQ(overview.status, 0) << overview.err;
    EXPECT_EQ(
        golden_compare("hatch_survey_run_overview", mirror_picture_before_farewell(overview.root + "/mirror.bin")), "");
}

// ON and "Measure Mode" leave the mode: the route database gets its device
// row at the leave's time, the hatch database keeps the one of the entry,
// and the ultrasound screen measures again.
TEST_F(HatchSurveyRun, LeavingTheModeRestoresTheRouteDatabase)
{
    const std::string& out = run->out;
    size_t at = text_after(out, "found 3 surveys.\n", 0);
    at = text_after(out, "IN: IconMenu_CreateMenu(Menu_type: 8, Menu_cursor: 60", at);
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_NE(text_after(out, "SensorUS_SetMux: muxer set to 1.", at), std::string::npos) << out;
    EXPECT_EQ(run_db_text(*run, "select dev_creationDate from tbl_device_information;"), "2026-01-01 00:00:59");
    EXPECT_EQ(hatch_db_text("select dev_creationDate from tbl_device_information;"), "2026-01-01 00:00:04");
}

}  // namespace
