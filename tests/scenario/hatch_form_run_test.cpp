// A survey's header typed on the form through the whole program on the
// simulated board, on the demo hatch database: the mode's operator list, a
// new operator with his certificate number and expiry date, the clock's
// view, the ship's IMO number and name, the port, the emitter's functional
// test read on the scenario's level, and the survey it creates; the form
// then asks for the hold and hatch.
#include "hatch_keys.h"

#include "support/golden.h"
#include "support/instrument_run.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class HatchFormRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() { run = new InstrumentRun(hatch_run("hatch-form-run", hatch_survey_header, 23, 110)); }
    static void TearDownTestSuite()
    {
        delete run;
        run = nullptr;
    }
    static std::string hatch_db_text(const char* sql) { return run_db_text_in(*run, "/home/brisel.db", sql); }
    static InstrumentRun* run;
};
InstrumentRun* HatchFormRun::run = nullptr;

TEST_F(HatchFormRun, TheNewOperatorIsWrittenWithHisCertificate)
{
    EXPECT_EQ(run->status, 0) << run->err;
    EXPECT_TRUE(has(run->out, "found 3 operators.\n")) << run->out;
    EXPECT_EQ(hatch_db_text("select count(*) from tbl_operator;"), "4");
    EXPECT_EQ(hatch_db_text("select name || ',' || certificateNr || ',' || expireDate from tbl_operator where id = 4;"),
              "A,CRT00000001,2026-01-01 12:00:00");
}

TEST_F(HatchFormRun, ThePassedTestCreatesTheSurveyWithItsLevels)
{
    // Eight channels read at 110 dBuV pass: the survey of the new operator
    // with the header's texts and the eight levels, open.
    EXPECT_EQ(hatch_db_text("select count(*) from tbl_survey;"), "3");
    EXPECT_EQ(hatch_db_text("select operatorId || ',' || immo || ',' || vesselName || ',' || portname || ',' || "
                            "functionalTestBegin || ',' || functionalTestEnd from tbl_survey where id = 3;"),
              "4,1000000,A,B,1,0");
    EXPECT_EQ(hatch_db_text("select min(v) || ',' || max(v) from (select sensor1Octavon v from tbl_survey where id = 3 "
                            "union all select sensor2Octavon from tbl_survey where id = 3 union all select "
                            "sensor5Octavon from tbl_survey where id = 3 union all select sensor8Octavon from "
                            "tbl_survey where id = 3);"),
              "1100,1100");
}

TEST_F(HatchFormRun, TheFormThenAsksForTheHoldAndHatch)
{
    std::vector<std::array<uint8_t, 1024>> pictures = mirror_pictures(run->root + "/mirror.bin");
    ASSERT_GE(pictures.size(), 3u);
    // The last picture is the farewell; the one before it the form.
    EXPECT_EQ(golden_compare("hatch_form_run_hold_hatch", pictures[pictures.size() - 2]), "");
}

// The IMO number holds digits only: F2 on its first digit leaves a "0",
// which Up raises to "1"; the survey is stored with IMO "1000000".
TEST(HatchFormImoRun, BackspaceOnTheFirstDigitLeavesADigit)
{
    const std::string keys = hatch_survey_header_with_imo({"F2", "UP"});
    const InstrumentRun run = hatch_run("hatch-form-imo", keys, 23, 110);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run_db_text_in(run, "/home/brisel.db", "select immo from tbl_survey where id = 3;"), "1000000");
    // The field after F2 (pressed at 13.65 s): "0000000", the first cell
    // under the cursor.
    const InstrumentRun field = hatch_run("hatch-form-imo-field", keys, 13.9, 110);
    ASSERT_EQ(field.status, 0) << field.err;
    EXPECT_EQ(golden_compare("hatch_form_imo_backspace", mirror_picture_before_farewell(field.root + "/mirror.bin")),
              "");
}

}  // namespace
