// The emitter's functional test through the whole program on the simulated
// board, at the edges of its window: the survey's header typed by keys on
// the demo hatch database, the eight channels read at the scenario's level
// and confirmed by Enter.  A level of 95.0 dBuV and more passes and the
// eighth Enter creates the survey with its test passed; 94.9 and a signal
// below the converter's floor (level 0) are refused, the survey is not
// created by the Enters, and F2 then creates it without the test, with the
// levels read.
#include "hatch_keys.h"

#include "support/instrument_run.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HatchFunctionalTestRun, TheWindowOpensAt95dBuV)
{
    struct Case {
        double dbuv;
        bool passes;
        const char* levels;  // the eight levels stored, in tenths of dBuV
    } cases[] = {
        {94.9, false, "949,949,949,949,949,949,949,949"},
        {95.0, true, "950,950,950,950,950,950,950,950"},
        // Near the top of what the converter carries at the test's 0 dB
        // (123.2 dBuV at full scale on the 4.096 V reference).
        {123.0, true, "1230,1230,1230,1230,1230,1230,1230,1230"},
        {20.0, false, "0,0,0,0,0,0,0,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dbuv << " dBuV");
        // F2 at 23 s skips a refused test; after a passed one the form
        // already asks for the hold and hatch, and no F2 is pressed.
        const std::string keys = hatch_survey_header + (c.passes ? "" : key_stroke(23.0, "F2"));
        char name[48];
        snprintf(name, sizeof name, "hatch-functional-test-%.0f", c.dbuv * 10);
        const InstrumentRun run = hatch_run(name, keys, 24.5, c.dbuv);
        ASSERT_EQ(run.status, 0) << run.err;
        // The demo's two surveys and one new one: created by the eighth
        // Enter with the test passed, or by F2 with it failed.
        EXPECT_EQ(run_db_text_in(run, "/home/brisel.db", "select count(*) from tbl_survey;"), "3");
        EXPECT_EQ(
            run_db_text_in(run, "/home/brisel.db",
                           "select functionalTestBegin || ',' || functionalTestEnd from tbl_survey where id = 3;"),
            c.passes ? "1,0" : "0,0");
        EXPECT_EQ(run_db_text_in(run, "/home/brisel.db",
                                 "select sensor1Octavon || ',' || sensor2Octavon || ',' || sensor3Octavon || ',' || "
                                 "sensor4Octavon || ',' || sensor5Octavon || ',' || sensor6Octavon || ',' || "
                                 "sensor7Octavon || ',' || sensor8Octavon from tbl_survey where id = 3;"),
                  c.levels);
    }
}

}  // namespace
