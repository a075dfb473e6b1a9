// A leak placed on the hatch drawing through the whole program on the
// simulated board: a hatch-test instrument with the demo databases resumes
// the open survey's leak step, Save asks the type, the spot leak's icon
// opens the drawing of the position (4 panels, bow up) with the dot at the
// panel area's corner, the arrow keys move it along the outline's lines
// and Enter places it and opens the form's comment step, which stores the
// row.  The survey overview's F3 then shows the ended survey on the
// drawing.
#include "hatch_keys.h"

#include "support/golden.h"
#include "support/instrument_run.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The logon, ON, the hatch entry, the overview (Down three times, Enter),
// F2 resumes the open survey's leak step; Save opens the type menu (a
// text menu in the demo's menu style), Down three times to "Spot Leak" and
// Enter: the drawing.  Down three times (onto the band's
// top line and one step below it), Right to the first divider.
const std::string the_drawing = key_stroke(1.0, "ENTER") + key_stroke(2.0, "ON") + key_stroke(3.0, "DOWN") +
    key_stroke(4.0, "ENTER") + key_stroke(5.0, "DOWN") + key_stroke(5.5, "DOWN") + key_stroke(6.0, "DOWN") +
    key_stroke(7.0, "ENTER") + key_stroke(8.0, "F2") + key_stroke(10.0, "SAVE") + key_stroke(11.0, "DOWN") +
    key_stroke(11.3, "DOWN") + key_stroke(11.6, "DOWN") + key_stroke(12.0, "ENTER") + key_stroke(13.0, "DOWN") +
    key_stroke(13.5, "DOWN") + key_stroke(14.0, "DOWN") + key_stroke(14.5, "RIGHT");

// Enter places the dot and opens the comment step, whose F3 stores the
// leak without a comment.
const std::string the_storing = the_drawing + key_stroke(15.0, "ENTER") + key_stroke(16.0, "F3");

InstrumentRun placement_run(const std::string& name, const std::string& keys, double until)
{
    return hatch_run(name, keys, until, 40);
}

TEST(HatchPlacementRun, TheSpotLeakIsPlacedOnTheDrawingOfItsPosition)
{
    const InstrumentRun run = placement_run("hatch-placement-run", the_drawing, 14.8);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string& out = run.out;
    size_t at = out.find("Posibility 2: OHV, but no EndOHV\n");
    at = out.find("IN: IconMenu_CreateMenu(Menu_type: 6, Menu_cursor: 74, Menu_style: 0", at);
    EXPECT_NE(at, std::string::npos) << out;
    const std::vector<std::array<uint8_t, 1024>> pictures = mirror_pictures(run.root + "/mirror.bin");
    ASSERT_GE(pictures.size(), 2u);
    // The dot on the first divider (38) one step below the band's top line
    // (12), the outline of 4 panels and the bow up (the last picture is the
    // farewell).
    const std::array<uint8_t, 1024>& last = pictures[pictures.size() - 2];
    EXPECT_EQ(golden_compare("hatch_run_placement", last), "");
    EXPECT_EQ(picture_dark_pixels(last, 37, 11, 39, 13), 9);
    EXPECT_EQ(panel_pixel(last, 63, 0), 1);
}

// The overview's ended survey (its second line) on the drawing: F3 shows
// its first position (hold 1, hatch 1: the open hatch values, a spot leak
// and a linear leak), Down the next one with its drain.
TEST(HatchPlacementRun, TheOverviewShowsAnEndedSurveyOnTheDrawing)
{
    const std::string keys = key_stroke(1.0, "ENTER") + key_stroke(2.0, "ON") + key_stroke(3.0, "DOWN") +
        key_stroke(4.0, "ENTER") + key_stroke(5.0, "DOWN") + key_stroke(5.5, "DOWN") + key_stroke(6.0, "DOWN") +
        key_stroke(7.0, "ENTER") + key_stroke(8.0, "DOWN") + key_stroke(9.0, "F3");
    InstrumentRun first = placement_run("hatch-visualisation-run", keys, 9.8);
    EXPECT_EQ(first.status, 0) << first.err;
    std::vector<std::array<uint8_t, 1024>> pictures = mirror_pictures(first.root + "/mirror.bin");
    ASSERT_GE(pictures.size(), 2u);
    EXPECT_EQ(golden_compare("hatch_run_visualisation", pictures[pictures.size() - 2]), "");
    InstrumentRun next = placement_run("hatch-visualisation-run-next", keys + key_stroke(10.0, "DOWN"), 10.8);
    pictures = mirror_pictures(next.root + "/mirror.bin");
    ASSERT_GE(pictures.size(), 2u);
    EXPECT_EQ(golden_compare("hatch_run_visualisation_next", pictures[pictures.size() - 2]), "");
}

TEST(HatchPlacementRun, ThePlacedLeakIsStoredUnderItsPosition)
{
    const InstrumentRun run = placement_run("hatch-placement-store", the_storing, 18);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run_db_text_in(run, "/home/brisel.db",
                             "select x_coordinate || ',' || y_coordinate || ',' || hold || ',' || hatch from "
                             "tbl_measurement where surveyId = 2 and type = 2 order by id desc limit 1;"),
              "30,8,1,2");
    EXPECT_EQ(run_db_text_in(run, "/home/brisel.db", "select count(*) from tbl_measurement where surveyId = 2;"), "7");
}

// A new survey has no position: after the header, F1 opens the survey
// menu on "Go To Hold Hatch", Down and Enter its drawing ("View Survey
// Data"), which shows no position and no values; F1 there the overview
// (on its third line, as the menu's line was), Up twice to the new survey
// and F2 resume it at hold 1, hatch 1 of two panels; Enter on the
// form's five fields, F2 answers the emitter's picture: the emitter
// screen's bottom row shows that position (H1 1.0) and nothing of the
// empty drawing.
TEST(HatchPlacementRun, ThePlacementAfterAnEmptyDrawingShowsItsOwnPosition)
{
    const std::string keys = hatch_survey_header + strokes(23.0, 1.0, {"F1", "DOWN", "ENTER", "F1", "UP", "UP", "F2"}) +
        strokes(30.0, 0.4, {"ENTER", "ENTER", "ENTER", "ENTER", "ENTER"}) + strokes(32.5, 1.0, {"F2"});
    const InstrumentRun run = hatch_run("hatch-placement-after-empty-drawing", keys, 34, 110);
    ASSERT_EQ(run.status, 0) << run.err;
    // The drawing of survey 3 with its count of no panel infos.
    size_t at = text_after(run.out, "choosen survey 3.", 0);
    at = text_after(run.out, "nr of panelInfo for survey 0.", at);
    at = text_after(run.out, "found 3 surveys.", at);
    EXPECT_NE(at, std::string::npos) << run.out;
    EXPECT_EQ(
        golden_compare("hatch_placement_after_empty_drawing", mirror_picture_before_farewell(run.root + "/mirror.bin")),
        "");
}

}  // namespace
