// The hatch test mode through the whole program on the simulated board: a
// hatch-test instrument with the demo databases, the operator's logon, the
// ON-key menu's hatch entry, the mode's main menu, the survey overview, the
// resumed open survey's leak step on the ultrasound screen, Save and the
// type menu, the survey menu with its refused end, and the way back to
// measuring on the route database.
#include "hatch_keys.h"

#include "support/golden.h"
#include "support/instrument_run.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// The operator's logon (Enter on the first user), ON, Down to the hatch
// entry and Enter: the mode's main menu.
const std::string into_the_mode =
    key_stroke(1.0, "ENTER") + key_stroke(2.0, "ON") + key_stroke(3.0, "DOWN") + key_stroke(4.0, "ENTER");

// Down three times to "browse survey / resume", Enter: the overview; F2
// resumes the open survey; Save in its leak step opens the type menu, F1
// there goes back to the ultrasound screen, F1 ('3') opens the survey menu,
// Down three times to its end and Enter; ON, Up to "Measure Mode", Enter.
const std::string the_journey = into_the_mode + key_stroke(5.0, "DOWN") + key_stroke(5.5, "DOWN") +
    key_stroke(6.0, "DOWN") + key_stroke(7.0, "ENTER") + key_stroke(8.0, "F2") + key_stroke(10.0, "SAVE") +
    key_stroke(11.0, "F1") + key_stroke(12.0, "F1") + key_stroke(13.0, "DOWN") + key_stroke(13.5, "DOWN") +
    key_stroke(14.0, "DOWN") + key_stroke(14.5, "ENTER") + key_stroke(15.5, "ON") + key_stroke(16.0, "UP") +
    key_stroke(16.5, "ENTER");

std::string hatch_db_text(const InstrumentRun& run, const char* sql)
{
    return run_db_text_in(run, "/home/brisel.db", sql);
}

// The board time of the first journal line with text at or after from, -1
// for none.
double journal_time_after(const InstrumentRun& run, const std::string& text, double from)
{
    for (const std::string& line : run.journal) {
        const double t = atof(line.c_str());
        if (t >= from && line.find(text) != std::string::npos)
            return t;
    }
    return -1;
}

class HatchRun : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        journey = new InstrumentRun;
        journey->root = test_root("hatch-run");
        journey->demo = true;
        journey->scenario = "device_variant hatch_test\nlcd_mirror_file " + journey->root +
            "/mirror.bin\nsignal 1 dbuv 40 39000\n" + the_journey;
        journey->until_s = 18;
        run_instrument(*journey);
    }
    static void TearDownTestSuite()
    {
        delete journey;
        journey = nullptr;
    }
    static InstrumentRun* journey;
};
InstrumentRun* HatchRun::journey = nullptr;

TEST_F(HatchRun, TheOnKeyMenuOpensTheModesMainMenuOnTheHatchDatabase)
{
    const InstrumentRun& run = *journey;
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string& out = run.out;
    // The ON-key menu over the ultrasound screen, then the mode's main menu.
    size_t at = text_after(out, "IN: IconMenu_CreateMenu(Menu_type: 8, Menu_cursor: 84", 0);
    at = text_after(out, "IN: IconMenu_CreateMenu(Menu_type: 1, Menu_cursor: 60", at);
    EXPECT_NE(at, std::string::npos) << out;
    // Entering wrote the hatch variant of the device row at the entry's time.
    EXPECT_EQ(hatch_db_text(run, "select count(*) from tbl_device_information;"), "1");
    EXPECT_EQ(hatch_db_text(run, "select count(*) from pragma_table_info('tbl_device_information');"), "10");
    EXPECT_EQ(hatch_db_text(run,
                            "select count(*) from pragma_table_info('tbl_survey') where name in "
                            "('datetimeEnd', 'uid');"),
              "2");
    // The survey table's columns are asked for before they are added: no
    // query fails on the way in.
    EXPECT_FALSE(has(out, "no such column")) << out;
    EXPECT_FALSE(has(out, "run_query_database")) << out;
}

TEST_F(HatchRun, TheOverviewResumesTheOpenSurveysLeakStepAtItsVolume)
{
    const InstrumentRun& run = *journey;
    const std::string& out = run.out;
    size_t at = text_after(out, "found 2 surveys.\n", 0);
    at = text_after(out, "Posibility 2: OHV, but no EndOHV\n", at);
    EXPECT_NE(at, std::string::npos) << out;
    // The stored volume 40 of the position: headphone word 575 - 40.
    EXPECT_NEAR(journal_time_after(run, "headphone word 0x0217", 7.5), 8.05, 0.011);
}

TEST_F(HatchRun, SaveAsksTheTypeAndF1GoesBackToTheUltrasoundScreen)
{
    const std::string& out = journey->out;
    size_t at = text_after(out, "Posibility 2: OHV, but no EndOHV\n", 0);
    at = text_after(out, "IN: IconMenu_CreateMenu(Menu_type: 6, Menu_cursor: 74", at);
    at = text_after(out, "BackToOldMenu: back to sensor US menu on channel 1, smenu 2\n", at);
    EXPECT_NE(at, std::string::npos) << out;
    // The leak step goes on: the volume of the position again.
    EXPECT_NEAR(journal_time_after(*journey, "headphone word 0x0217", 10.5), 11.05, 0.011);
}

TEST_F(HatchRun, EndingASurveyWithoutItsOpenHatchOutIsRefused)
{
    const InstrumentRun& run = *journey;
    const std::string& out = run.out;
    size_t at = text_after(out, "IN: IconMenu_CreateMenu(Menu_type: 7, Menu_cursor: 78", 0);
    at = text_after(out, "Take a OHV first\n", at);
    EXPECT_NE(at, std::string::npos) << out;
    // The demo's open survey stays open, with its measurements as they were.
    EXPECT_EQ(hatch_db_text(run, "select group_concat(functionalTestEnd) from tbl_survey order by id;"), "1,0");
    EXPECT_EQ(hatch_db_text(run, "select count(*) from tbl_measurement where surveyId = 2;"), "6");
}

// The ON-key menu opened over the refusal's picture keeps its keys when the
// picture's time is up: Up to "Measure Mode" and Enter leave the mode, the
// route database gets its device row at the leave's time and socket 2 is
// measured again.
TEST_F(HatchRun, MeasureModeLeavesTheModeForTheRouteDatabase)
{
    const InstrumentRun& run = *journey;
    const std::string& out = run.out;
    size_t at = text_after(out, "Take a OHV first\n", 0);
    at = text_after(out, "IN: IconMenu_CreateMenu(Menu_type: 8, Menu_cursor: 60", at);
    ASSERT_NE(at, std::string::npos) << out;
    // The picture's close does not take the menu away.
    EXPECT_EQ(text_after(out, "Back to menu/smenu", at), std::string::npos) << out;
    EXPECT_NE(text_after(out, "SensorUS_SetMux: muxer set to 1.", at), std::string::npos) << out;
    EXPECT_EQ(text_after(out, "IN: IconMenu_CreateMenu(Menu_type: 1, Menu_cursor: 60", at), std::string::npos);
    EXPECT_EQ(run_db_text(run, "select count(*) from tbl_device_information;"), "1");
    EXPECT_EQ(run_db_text(run, "select dev_creationDate from tbl_device_information;"), "2026-01-01 00:00:16");
    EXPECT_EQ(hatch_db_text(run, "select dev_creationDate from tbl_device_information;"), "2026-01-01 00:00:04");
    EXPECT_EQ(run.status, 0) << run.err;
}

// The leak step shows the open hatch value beside the amplification; the
// ultrasound screen after the leave shows it no more.
TEST_F(HatchRun, TheOpenHatchValueLeavesTheScreenWithTheMode)
{
    std::vector<std::array<uint8_t, 1024>> pictures = mirror_pictures(journey->root + "/mirror.bin");
    ASSERT_GE(pictures.size(), 3u);
    // Right of "A= 40", where "OHV : 103.4 dBuV" stands during the step.
    auto ohv_ink = [](const std::array<uint8_t, 1024>& p) { return picture_dark_pixels(p, 46, 9, 120, 17); };
    int with_ohv = 0;
    for (const auto& p : pictures)
        with_ohv += ohv_ink(p) > 40 ? 1 : 0;
    EXPECT_GT(with_ohv, 0);
    // The last picture is the farewell; the one before it the screen left.
    EXPECT_EQ(ohv_ink(pictures[pictures.size() - 2]), 0);
}

// The mode's main menu as the panel shows it after the hatch entry.
TEST(HatchRunPicture, TheModesMainMenu)
{
    InstrumentRun run;
    run.root = test_root("hatch-run-picture");
    run.demo = true;
    const std::string mirror = run.root + "/mirror.bin";
    run.scenario =
        "device_variant hatch_test\nlcd_mirror_file " + mirror + "\nsignal 1 dbuv 40 39000\n" + into_the_mode;
    run.until_s = 4.5;
    run_instrument(run);
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::array<uint8_t, 1024>> pictures = mirror_pictures(mirror);
    ASSERT_GE(pictures.size(), 3u);
    EXPECT_EQ(golden_compare("hatch_run_main_menu", pictures[pictures.size() - 2]), "");
}

// The ON key after the logon: the ON-key menu, titled "PowerDown Menu" as
// the ON key's menu is, over its three lines, the first active.
TEST(HatchRunPicture, TheOnKeyMenu)
{
    InstrumentRun run;
    run.root = test_root("hatch-run-on-key-menu");
    run.demo = true;
    const std::string mirror = run.root + "/mirror.bin";
    run.scenario = "device_variant hatch_test\nlcd_mirror_file " + mirror + "\nsignal 1 dbuv 40 39000\n" +
        key_stroke(1.0, "ENTER") + key_stroke(2.0, "ON");
    run.until_s = 3.0;
    run_instrument(run);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(has(run.out, "IN: IconMenu_CreateMenu(Menu_type: 8, Menu_cursor: 84, Menu_style: 0)")) << run.out;
    EXPECT_EQ(golden_compare("hatch_run_on_key_menu", mirror_picture_before_farewell(mirror)), "");
}

}  // namespace
