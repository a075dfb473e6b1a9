// Resuming a hatch survey whose last position is closed (it has its open
// hatch out), through the whole program on the simulated board: the demo
// hatch database with an open hatch out added to the open survey's last
// position (hold 1, hatch 2, open hatch volume 40).  The form proposes the
// next hold; Enter takes it, and the position becomes current only when
// its emitter position is confirmed.  Nothing is stored into the closed
// position, also when the operator asks for it again.
#include "hatch_keys.h"

#include "support/golden.h"
#include "support/instrument_run.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

// The open hatch out of the open survey's last position.
constexpr const char* CLOSE_LAST_POSITION =
    "insert into tbl_measurement (surveyId, x_coordinate, y_coordinate, hold, hatch, subhatch, maxrms, rms, "
    "amplification, filter, mixer, sensorNr, spare1, spare2, type, comment, datetime, active, x2_coordinate, "
    "y2_coordinate) values (2, 0, 0, 1, 2, 0, 102.5, 98.0, 10, 0, 0, 1, 0, 0, 5, ' ', '2025-12-16 10:30:00', 1, -1, "
    "-1);";

// The logon, ON, the hatch entry, Down three times to "browse survey /
// resume", Enter: the overview, the open survey first; F2 resumes it.
const std::string the_resume = strokes(1.0, 1.0, {"ENTER", "ON", "DOWN", "ENTER"}) +
    strokes(5.0, 0.5, {"DOWN", "DOWN", "DOWN"}) + strokes(7.0, 1.0, {"ENTER", "F2"});

// Enter on the five fields of the hold and hatch entry.
std::string confirm_fields(double t0) { return strokes(t0, 0.4, {"ENTER", "ENTER", "ENTER", "ENTER", "ENTER"}); }

InstrumentRun resume_run(const std::string& name, const std::string& keys, double until)
{
    InstrumentRun run;
    run.root = test_root(name);
    run.demo = true;
    const std::string failed = prepare_demo_hatch_db_with(run, CLOSE_LAST_POSITION);
    EXPECT_EQ(failed, "");
    run.scenario =
        "device_variant hatch_test\nlcd_mirror_file " + run.root + "/mirror.bin\nsignal 1 dbuv 110 39000\n" + keys;
    run.until_s = until;
    run_instrument(run);
    return run;
}

std::string hatch_db_text(const InstrumentRun& run, const char* sql)
{
    return run_db_text_in(run, "/home/brisel.db", sql);
}

std::string positions(const InstrumentRun& run)
{
    return hatch_db_text(run,
                         "select group_concat(nrOfHold || ',' || nrOfHatch || ',' || nrOfSubHatch || ',' || "
                         "nrOfPanels || ',' || spare2, ';') from (select * from tbl_panelinfo where surveyId = 2 "
                         "order by id);");
}

std::string measurements_at(const InstrumentRun& run, int hold)
{
    const std::string sql = "select group_concat(type || ',' || maxrms, ';') from (select * from tbl_measurement "
                            "where surveyId = 2 and hold = " +
        std::to_string(hold) + " and hatch = 2 order by id);";
    return hatch_db_text(run, sql.c_str());
}

// The form proposes hold 2, hatch 2 of four panels; Enter on its fields
// takes it: the emitter's picture (F2 answers it), the emitter placed at
// its start and confirmed makes hold 2 current, and the open hatch step
// follows: Measure, Save and Enter on the custom grid store the open hatch
// value under hold 2.  Hold 1 keeps its rows and its volume of 40.
TEST(HatchResumeRun, TheProposedNextHoldIsTaken)
{
    const std::string keys = the_resume + confirm_fields(9.0) + strokes(11.5, 1.0, {"F2", "ENTER"}) +
        strokes(15.0, 0.5, {"MEASURE", "SAVE", "ENTER"});
    const InstrumentRun run = resume_run("hatch-resume-closed", keys, 18);
    ASSERT_EQ(run.status, 0) << run.err;
    size_t at = text_after(run.out, "Posibility 3: new HOLD/HATCH\n", 0);
    at = text_after(run.out, "Hatch, subhatch, hold,panel : 2-0,2,4,", at);
    EXPECT_NE(at, std::string::npos) << run.out;
    EXPECT_EQ(positions(run), "1,1,0,3,42;1,2,0,4,40;2,2,0,4,30");
    EXPECT_EQ(measurements_at(run, 1), "1,103.4;7,66.6;5,102.5");
    EXPECT_EQ(measurements_at(run, 2), "1,110.0");

    // The form as the resume shows it: hold 2, hatch 2.0, four panels.
    const InstrumentRun form = resume_run("hatch-resume-closed-form", the_resume, 8.8);
    ASSERT_EQ(form.status, 0) << form.err;
    EXPECT_EQ(golden_compare("hatch_resume_next_hold", mirror_picture_before_farewell(form.root + "/mirror.bin")), "");
}

// Down on the hold asks for the closed hold 1 again: "Same panel", whose
// way back is the survey menu, not the read-out of a step.  Its "Return"
// goes back to the ultrasound screen, where Measure and Save store
// nothing into the closed position: the survey menu again.
TEST(HatchResumeRun, TheClosedPositionIsRefusedAndGetsNoMeasurement)
{
    const std::string keys = the_resume + strokes(9.0, 0.4, {"DOWN"}) + confirm_fields(9.5) +
        strokes(14.0, 1.0, {"ENTER", "MEASURE", "SAVE", "ENTER"});
    const InstrumentRun run = resume_run("hatch-resume-closed-again", keys, 19);
    ASSERT_EQ(run.status, 0) << run.err;
    size_t at = text_after(run.out, "Posibility 3: new HOLD/HATCH\n", 0);
    at = text_after(run.out, "IN: IconMenu_CreateMenu(Menu_type: 7, Menu_cursor: 78", at);
    at = text_after(run.out, "exit current survey ", at);
    at = text_after(run.out, "position 2-0,1 is closed\n", at);
    at = text_after(run.out, "IN: IconMenu_CreateMenu(Menu_type: 7, Menu_cursor: 78", at);
    EXPECT_NE(at, std::string::npos) << run.out;
    EXPECT_EQ(positions(run), "1,1,0,3,42;1,2,0,4,40");
    EXPECT_EQ(measurements_at(run, 1), "1,103.4;7,66.6;5,102.5");
    EXPECT_EQ(hatch_db_text(run, "select count(*) from tbl_measurement where surveyId = 2;"), "7");
}

// The survey menu's "Return" after the refusal of the closed hold: the
// read-out of the resumed survey, not open since the start, shows the
// amplification it measures with: "A= 40", the user parameter's.
TEST(HatchResumeRun, TheReturnedReadOutShowsItsAmplification)
{
    const std::string keys =
        the_resume + strokes(9.0, 0.4, {"DOWN"}) + confirm_fields(9.5) + strokes(14.0, 1.0, {"ENTER"});
    const InstrumentRun run = resume_run("hatch-resume-return-amplification", keys, 15.5);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::array<uint8_t, 1024> shown = mirror_picture_before_farewell(run.root + "/mirror.bin");
    EXPECT_EQ(golden_compare("hatch_resume_return_readout", shown), "");
}

}  // namespace
