// The timed measurement through the whole program on the simulated board
// with the demo route database: log on, F2 and the Dynamic line of the
// Signal Menu, Measure records the timed seconds into a numbered wave
// file, the results screen shows the levels, Save opens the route tree and
// Enter on a position stores the measurement with its recording.
#include "support/filter_response.h"
#include "support/golden.h"
#include "support/instrument_run.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The logon, the Signal Menu on its Static line, Down twice to Dynamic,
// Enter: the timed screen waits.
const std::string to_the_timed_screen = key_stroke(3.0, "ENTER") + key_stroke(5.0, "F2") + key_stroke(6.0, "DOWN") +
    key_stroke(6.5, "DOWN") + key_stroke(7.0, "ENTER");
// Measure at 9 s: the 3 s of the timed setting are recorded; Save at 15 s.
const std::string to_the_results = to_the_timed_screen + key_stroke(9.0, "MEASURE");
// Save, then the route tree: Right expands, Down moves, Enter stores.
const std::string to_the_point = to_the_results + key_stroke(15.0, "SAVE") + key_stroke(17.0, "RIGHT") +
    key_stroke(18.0, "DOWN") + key_stroke(19.0, "RIGHT") + key_stroke(20.0, "DOWN") + key_stroke(21.0, "ENTER");

constexpr double LEVEL_DBUV = 60.0;
constexpr double SIGNAL_HZ = 39000.0;
constexpr double VOLTS_PER_STEP = 4.096 / 65535.0;  // the provisioned board's 4.096 V reference

InstrumentRun timed_run(const std::string& name, const std::string& keys, double until_s)
{
    InstrumentRun run;
    run.root = test_root(name);
    run.demo = true;
    run.scenario = "lcd_mirror_file " + run.root + "/mirror.bin\nsignal 1 dbuv " + std::to_string(LEVEL_DBUV) + " " +
        std::to_string(SIGNAL_HZ) + "\n" + keys;
    run.until_s = until_s;
    run_instrument(run);
    return run;
}

std::array<uint8_t, 1024> picture_before_farewell(const InstrumentRun& run)
{
    std::vector<std::array<uint8_t, 1024>> pictures = mirror_pictures(run.root + "/mirror.bin");
    return pictures.size() >= 2 ? pictures[pictures.size() - 2] : std::array<uint8_t, 1024>{};
}

// A value of sox's statistics of a file ("RMS     amplitude" ...).
double sox_stat(const std::string& file, const std::string& what)
{
    std::string out;
    FILE* p = popen(("sox '" + file + "' -n stat 2>&1").c_str(), "r");
    char line[256];
    while (p && fgets(line, sizeof line, p))
        out += line;
    if (p)
        pclose(p);
    size_t at = out.find(what + ":");
    return at == std::string::npos ? NAN : atof(out.c_str() + at + what.size() + 1);
}

std::string soxi(const std::string& option, const std::string& file)
{
    std::string out;
    FILE* p = popen(("soxi " + option + " '" + file + "' 2>&1").c_str(), "r");
    char line[256];
    while (p && fgets(line, sizeof line, p))
        out += line;
    if (p)
        pclose(p);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

TEST(TimedMeasurement, TheWaitingScreenAndTheResults)
{
    InstrumentRun waiting = timed_run("timed-waiting", to_the_timed_screen, 8.5);
    ASSERT_EQ(waiting.status, 0) << waiting.out;
    EXPECT_EQ(golden_compare("timed_screen_waiting", picture_before_farewell(waiting)), "");

    InstrumentRun results = timed_run("timed-results", to_the_results, 14.0);
    ASSERT_EQ(results.status, 0) << results.out;
    EXPECT_TRUE(has(results.out, "USStartRecording: start record \n"));
    EXPECT_TRUE(has(results.out, "acadc_record_log sessionsamples: 24000 reqsamples: 24000. (100%)\n"));
    EXPECT_EQ(golden_compare("timed_results_60dbuv", picture_before_farewell(results)), "");
}

// While the recording runs, the percent done is cleared and drawn beside
// the level; the function keys under it stay whole: no picture of the run
// shows the right edge of the F1 key's box without its left edge.
TEST(TimedMeasurement, TheRecordingsProgressLeavesTheFunctionKeysWhole)
{
    InstrumentRun run = timed_run("timed-progress", to_the_results, 14.0);
    ASSERT_EQ(run.status, 0) << run.out;
    const std::vector<std::array<uint8_t, 1024>> pictures = mirror_pictures(run.root + "/mirror.bin");
    int with_box = 0;
    for (size_t i = 0; i < pictures.size(); ++i) {
        const int left = picture_dark_pixels(pictures[i], 9, 50, 9, 62);
        const int right = picture_dark_pixels(pictures[i], 38, 50, 38, 62);
        if (right == 13)
            ++with_box;
        EXPECT_FALSE(right == 13 && left < 13) << "picture " << i << ": the F1 key's box cut at its left";
    }
    EXPECT_GT(with_box, 0);
}

// No free space for a second of recording: the recording time is 0, the
// hint line says the space is full for as long as the screen waits, and
// Measure records nothing.
TEST(TimedMeasurement, WithNoSpaceLeftTheHintSaysSoAndMeasureRecordsNothing)
{
    InstrumentRun run = timed_run("timed-space-full", "home_free_bytes 0\n" + to_the_results, 10.5);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_FALSE(has(run.out, "USStartRecording: start record")) << run.out;
    EXPECT_EQ(golden_compare("timed_screen_space_full", picture_before_farewell(run)), "");
}

TEST(TimedMeasurement, IsStoredWithItsWaveFileUnderThePoint)
{
    ASSERT_EQ(host_tool_missing("sox", "sox"), "");
    ASSERT_EQ(host_tool_missing("soxi", "sox"), "");
    InstrumentRun run = timed_run("timed-stored", to_the_point, 25.0);
    ASSERT_EQ(run.status, 0) << run.out;
    ASSERT_TRUE(has(run.out, "insert measurement connected to NodeID 102")) << run.out;

    // The timed row of the point, its recording row and the file.
    const std::string row = "(select mes_id from tbl_tran_measur_ultraextended where node_id = 102 "
                            "order by mes_id desc limit 1)";
    EXPECT_EQ(run_db_text(run, "select mes_softid from tbl_tran_measur_ultraextended where mes_id = " + row), "0x030A");
    const double rms =
        atof(run_db_text(run, "select mes_rms from tbl_tran_measur_ultraextended where mes_id = " + row).c_str());
    const double real_peak =
        atof(run_db_text(run, "select mes_realpeak from tbl_tran_measur_ultraextended where mes_id = " + row).c_str());
    const double amplification =
        atof(run_db_text(run, "select mes_sensivity from tbl_tran_measur_ultraextended where mes_id = " + row).c_str());
    const std::string wave =
        run_db_text(run, "select wave_name from tbl_trans_wavefiles where mes_id = " + row + " and node_id = 102");
    EXPECT_EQ(run_db_text(run, "select noof_samples from tbl_trans_wavefiles where mes_id = " + row), "24000");
    EXPECT_EQ(run_db_text(run, "select sample_rate from tbl_trans_wavefiles where mes_id = " + row), "8000");
    // The demo holds three recordings: this one is the fourth.
    ASSERT_EQ(wave, "/home/recording4.wav");
    const std::string file = run.root + wave;
    ASSERT_TRUE(file_exists(file));

    // The level: the scenario's through the filter the screen loaded.
    const int filter = loaded_filter(run.out, "insert measurement connected to NodeID");
    ASSERT_NE(filter, 0) << run.out;
    EXPECT_NEAR(rms, LEVEL_DBUV + filter_response_db(filter, SIGNAL_HZ), 0.1);

    // The file: the rate and length recorded, its RMS and peak in dBuV at
    // the sensor those of the row (the compensation is 0).
    EXPECT_EQ(soxi("-r", file), "8000");
    EXPECT_EQ(soxi("-s", file), "24000");
    const double gain = std::pow(10.0, amplification / 20.0);
    auto dbuv = [&](double amplitude) { return 20.0 * std::log10(amplitude * 32768.0 * VOLTS_PER_STEP / gain / 1e-6); };
    EXPECT_NEAR(dbuv(sox_stat(file, "RMS     amplitude")), rms, 0.2);
    EXPECT_NEAR(dbuv(sox_stat(file, "Maximum amplitude")), real_peak, 0.2);
}

}  // namespace
