// A recording whose result is too low to mean anything is never stored,
// through the whole program on the simulated board with the demo route
// database: the timed ultrasound measurement without a signal (a total
// below 1 mV) and the timed accelerometer measurement of 0.001 g (0.002 g
// or less is no signal) read 0 on their results screens; Save or Enter
// there refuses with a message box and stores nothing, and the box closes
// to the timed screen.
#include "support/golden.h"
#include "support/instrument_run.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

// Log on; F2, the Dynamic line of the Signal Menu and Enter: the timed
// screen; Measure records the timed setting's seconds (3 s ultrasound,
// 2 s accelerometer); the results screen is on show at 14 s.
const std::string TO_THE_ULTRASOUND_RESULTS = key_stroke(3.0, "ENTER") + key_stroke(5.0, "F2") +
    key_stroke(6.0, "DOWN") + key_stroke(6.5, "DOWN") + key_stroke(7.0, "ENTER") + key_stroke(9.0, "MEASURE");
// The accelerometer plugged at 5 s opens its own screen, whose Signal
// Menu has the Dynamic line second.
const std::string TO_THE_ACCELEROMETER_RESULTS = key_stroke(3.0, "ENTER") + key_stroke(9.0, "F2") +
    key_stroke(9.5, "DOWN") + key_stroke(10.0, "ENTER") + key_stroke(12.0, "MEASURE");
// The key on the results screen at 15 s; then what stores a measurement
// when the route tree is on show (Right, Down, Right, Down, Enter).
std::string after_results(const std::string& key)
{
    return key_stroke(15.0, key) + key_stroke(17.0, "RIGHT") + key_stroke(18.0, "DOWN") + key_stroke(19.0, "RIGHT") +
        key_stroke(20.0, "DOWN") + key_stroke(21.0, "ENTER");
}

const char* const MEASUREMENT_ROWS =
    "select (select count(*) from tbl_tran_measur_ultrabasic) + (select count(*) from "
    "tbl_tran_measur_ultraextended) + (select count(*) from tbl_tran_measur_accelerobasic) + (select count(*) from "
    "tbl_tran_measur_acceleroextended)";

TEST(TooLowResult, IsRefusedOnTheResultsScreenAndNothingIsStored)
{
    struct Case {
        const char* name;
        const char* board;
        std::string keys;
        const char* timed_screen;  // the set-up the box closes to
    } cases[] = {
        {"too-low-ultrasound-save", "signal 1 off\n", TO_THE_ULTRASOUND_RESULTS + after_results("SAVE"),
         "Back to menu/smenu : 31,1."},
        {"too-low-ultrasound-enter", "signal 1 off\n", TO_THE_ULTRASOUND_RESULTS + after_results("ENTER"),
         "Back to menu/smenu : 31,1."},
        {"too-low-accelerometer-save", "signal 3 sine 0.0001 160\ndc_input 0x04 2.18\n5.0 set plug 3 accelerometer\n",
         TO_THE_ACCELEROMETER_RESULTS + after_results("SAVE"), "Back to menu/smenu : 58,1."},
    };
    InstrumentRun demo;
    demo.root = test_root("too-low-demo");
    demo.demo = true;
    demo.until_s = 1;
    run_instrument(demo);
    const std::string demo_rows = run_db_text(demo, MEASUREMENT_ROWS);
    ASSERT_NE(demo_rows, "");

    auto run_until = [](const Case& c, const std::string& name, double until_s) {
        InstrumentRun run;
        run.root = test_root(name);
        run.demo = true;
        run.scenario = "lcd_mirror_file " + run.root + "/mirror.bin\n" + c.board + c.keys;
        run.until_s = until_s;
        run_instrument(run);
        return run;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentRun run = run_until(c, c.name, 16.0);
        ASSERT_EQ(run.status, 0) << run.out;
        EXPECT_TRUE(has(run.out, "USStartRecording: start record \n"));
        EXPECT_TRUE(has(run.out, "SaveMeasurement: result too low, nothing stored.\n")) << run.out;
        // "Signal too low" / "Nothing stored" until a key.
        EXPECT_EQ(golden_compare("save_refused_too_low", mirror_picture_before_farewell(run.root + "/mirror.bin")), "");

        // The next key closes the box to the timed screen; the keys that
        // would store on the route tree store nothing.
        InstrumentRun on = run_until(c, std::string(c.name) + "-on", 24.0);
        ASSERT_EQ(on.status, 0) << on.out;
        EXPECT_TRUE(has(on.out, c.timed_screen)) << on.out;
        EXPECT_FALSE(has(on.out, "insert measurement connected to NodeID")) << on.out;
        EXPECT_EQ(run_db_text(on, MEASUREMENT_ROWS), demo_rows);
    }
}

}  // namespace
