// The hatch test's and the lubrication assistant's screens as the operator
// sees them, through the whole program in every language: the layout check
// on the pictures of a hatch survey's steps and of a lubrication process,
// and the English pictures against their golden images.
#include "hatch_keys.h"

#include "support/golden.h"
#include "support/layout_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// en, nl, fr, de, it, es, and Russian, which the design data fills for the
// lubrication assistant.
constexpr int HATCH_LANGUAGES = 6;
constexpr int LUBE_LANGUAGES = 7;
// The parameter memory's byte of the language.
const std::string LANGUAGE_BYTE = "eeprom_byte 121 ";

struct Picture {
    const char* name;  // the golden image of its English picture (none: only checked)
    double at_s;  // the last picture flushed by then
};

// The findings of a picture but the status line's battery gauge, which is
// the status line's own (drawn on every screen).
std::string findings_of(const ScreenLayout& screen)
{
    std::string out;
    for (const LayoutFinding& f : screen.findings) {
        const bool gauge = f.structure == GuiLayout_NONE && f.box.y2 <= 7 && f.box.x1 >= 100;
        if (!gauge)
            out += f.line + "\n";
    }
    return out;
}

void check_pictures(const std::string& frames, int language, const std::vector<Picture>& pictures)
{
    for (const Picture& p : pictures) {
        SCOPED_TRACE(std::to_string(p.at_s) + " s, language " + std::to_string(language));
        const ScreenLayout screen = layout_at(frames, p.at_s);
        ASSERT_TRUE(screen.found);
        EXPECT_EQ(screen.language, language);
        EXPECT_EQ(findings_of(screen), "");
        if (language == 0 && p.name != nullptr) {
            EXPECT_EQ(golden_compare(p.name, screen.picture), "");
        }
    }
}

InstrumentRun recorded_run(const std::string& name, const std::string& scenario, double until_s)
{
    InstrumentRun run;
    run.root = test_root(name);
    run.demo = true;
    run.scenario = "layout_record_file " + run.root + "/frames.bin\n" + scenario;
    run.until_s = until_s;
    run_instrument(run);
    return run;
}

// A new survey (hatch_survey_run_test.cpp): the header at 110 dBuV, hold 1
// hatch 1 of four panels with the bow field active, the emitter, the open
// hatch value measured and placed on the custom grid, stored; at 70 dBuV the
// leak step's read-out with the open hatch value, and the spot leak's
// drawing.
const std::string new_survey = hatch_survey_header +
    strokes(23.0, 0.4, {"RIGHT", "RIGHT", "RIGHT", "UP", "UP", "UP", "RIGHT", "ENTER"}) +
    strokes(26.5, 0.5, {"F2", "LEFT", "ENTER"}) + strokes(29.0, 0.5, {"MEASURE", "SAVE", "ENTER"}) +
    "31.0 set signal 1 dbuv 70 39000\n" + strokes(33.5, 0.5, {"MEASURE"}) +
    strokes(34.0, 0.4, {"SAVE", "DOWN", "DOWN", "DOWN", "ENTER"});

// Each field's highlight covers its text with a column to spare, the bow
// field's stops there; "A=" and the
// amplification stand clear of "OHV : 110.0 dBuV", in every picture of the
// leak step (the value and the amplification redraw in turn); the drawing's
// bottom row ends a column in from the edge.
TEST(HatchPictures, TheSurveysStepsReadWholeInEveryLanguage)
{
    for (int language = 0; language < HATCH_LANGUAGES; ++language) {
        const InstrumentRun run = recorded_run("hatch-pictures-" + std::to_string(language),
                                               "device_variant hatch_test\nsignal 1 dbuv 110 39000\n" + LANGUAGE_BYTE +
                                                   std::to_string(language) + "\n" + new_survey,
                                               36.0);
        ASSERT_EQ(run.status, 0) << run.err;
        check_pictures(run.root + "/frames.bin", language,
                       {{nullptr, 13.1},  // the clock's view above the form's keys
                        {nullptr, 22.5},  // the hold field active, then the hatch, sub-hatch, panels
                        {nullptr, 23.2},
                        {nullptr, 23.6},
                        {nullptr, 24.0},
                        {"hatch_pictures_bow_field", 25.7},
                        {"hatch_pictures_custom_grid", 29.8},
                        {"hatch_pictures_leak_step_returned", 32.3},
                        {"hatch_pictures_leak_step", 32.5},
                        {"hatch_pictures_leak_step_later", 33.0},
                        {"hatch_pictures_spot_leak_drawing", 35.8}});
    }
}

// The whole survey (hatch_survey_run_test.cpp): the open hatch out's place
// on the custom grid, opened from the leak menu, reads as a picture of its
// own, the menu gone.
TEST(HatchPictures, TheOpenHatchOutsGridFollowsTheLeakMenuWhole)
{
    for (int language = 0; language < HATCH_LANGUAGES; ++language) {
        const InstrumentRun run = recorded_run("hatch-pictures-ohv-end-" + std::to_string(language),
                                               "device_variant hatch_test\nsignal 1 dbuv 110 39000\n" + LANGUAGE_BYTE +
                                                   std::to_string(language) + "\n" + hatch_survey_header +
                                                   hatch_survey_position + hatch_survey_measurements,
                                               51.5);
        ASSERT_EQ(run.status, 0) << run.err;
        check_pictures(run.root + "/frames.bin", language, {{nullptr, 51.0}});
    }
}

// The demo's open survey resumed (hatch_placement_run_test.cpp): its leak
// step at amplification 40 beside "OHV : 103.4 dBuV", from the first picture
// of the read-out on.
TEST(HatchPictures, TheResumedLeakStepShowsTheOpenHatchValueClear)
{
    const std::string keys = strokes(1.0, 1.0, {"ENTER", "ON", "DOWN", "ENTER"}) +
        strokes(5.0, 0.5, {"DOWN", "DOWN", "DOWN"}) + strokes(7.0, 1.0, {"ENTER", "F2"});
    for (int language = 0; language < HATCH_LANGUAGES; ++language) {
        const InstrumentRun run = recorded_run("hatch-pictures-resumed-" + std::to_string(language),
                                               "device_variant hatch_test\nsignal 1 dbuv 40 39000\n" + LANGUAGE_BYTE +
                                                   std::to_string(language) + "\n" + keys,
                                               9.5);
        ASSERT_EQ(run.status, 0) << run.err;
        std::vector<Picture> pictures = {{"hatch_pictures_resumed_leak_step", 8.3}};
        for (double t = 8.1; t < 9.4; t += 0.2)
            pictures.push_back({nullptr, t});
        check_pictures(run.root + "/frames.bin", language, pictures);
    }
}

// A lubrication run (lube_run_test.cpp) to the free mode's first step: the
// measurement screen's "Take Initial Reading" whole, "LUBE NEEDED!" with the
// alarm's bell and no stray letter, the free mode's levels clear of the bars
// and a column in from the edge.
TEST(LubePictures, TheAssistantsScreensReadWholeInEveryLanguage)
{
    std::string keys;
    double t = 3.0;
    auto key = [&](const char* name, double pause) {
        keys += key_stroke(t, name);
        t += 0.1 + pause;
    };
    key("ENTER", 1.0);
    key("F1", 0.2);
    key("ENTER", 0.2);
    for (int i = 0; i < 3; ++i)
        key("DOWN", 0.2);
    key("DOWN", 0.9);
    key("ENTER", 0.5);
    key("DOWN", 0.3);
    key("ENTER", 1.5);
    key("ENTER", 2);  // the assistant
    key("ENTER", 2);  // the measurement screen
    key("ENTER", 3);  // recorded: the results
    key("ENTER", 4);  // stored: "LUBE NEEDED!"
    key("F3", 1);  // the free mode
    key("ENTER", 0.4);  // its first step
    keys += std::to_string(t) + " set signal 2 dbuv 63 39000\n";
    for (int language = 0; language < LUBE_LANGUAGES; ++language) {
        const InstrumentRun run = recorded_run(
            "lube-pictures-" + std::to_string(language),
            "signal 2 dbuv 65 39000\nplug 2 unctor5\n" + LANGUAGE_BYTE + std::to_string(language) + "\n" + keys, t + 8);
        ASSERT_EQ(run.status, 0) << run.err;
        check_pictures(run.root + "/frames.bin", language,
                       {{"lube_pictures_take_initial_reading", 12.8},
                        {"lube_pictures_lube_needed", 19.5},
                        {"lube_pictures_free_mode", 21.0},
                        {"lube_pictures_free_mode_first_step", 27.5}});
    }
}

}  // namespace

// The hatch test's way back to measuring (Enter on the line of the ON-key
// menu over its measuring mode, the redirect to socket 2's screen and the
// set-up of its read-out after it): one picture, the ultrasound screen
// whole and with no finding, then the read-out's own.
TEST(HatchPictures, TheWayBackToMeasuringSendsTheUltrasoundScreenOnce)
{
    const std::string keys = strokes(3.0, 0.5, {"ENTER", "UP", "ENTER", "ON", "ENTER"});
    const InstrumentRun run =
        recorded_run("hatch-pictures-measuring", "device_variant hatch_test\nsignal 1 dbuv 40 39000\n" + keys, 5.5);
    ASSERT_EQ(run.status, 0) << run.err;
    int pictures = 0;
    for (const LayoutFrame& f : layout_frames(run.root + "/frames.bin"))
        if (f.time_s > 5.0 && f.time_s < 5.15)
            ++pictures;
    EXPECT_EQ(pictures, 1);
    check_pictures(run.root + "/frames.bin", 0, {{"hatch_pictures_way_back_to_measuring", 5.15}});
}
