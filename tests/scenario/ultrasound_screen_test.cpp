// The whole program on the simulated board starts on the ultrasound
// screen of the internal sensor and shows the level of the scenario's
// signal as it changes.
#include "board/sim/sim_lcd.h"
#include "support/golden.h"
#include "support/instrument_run.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::vector<std::array<uint8_t, 1024>> pictures(const std::string& mirror_path)
{
    std::string bytes = read_file(mirror_path);
    std::vector<uint16_t> words;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        words.push_back(static_cast<uint16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8)));
    std::vector<std::array<uint8_t, 1024>> frames;
    sim_mirror_replay(words, [&](const std::array<uint8_t, 1024>& frame) { frames.push_back(frame); });
    return frames;
}

// Dark pixels of a frame in a box (page layout: byte x + 128 * (y / 8)).
int dark(const std::array<uint8_t, 1024>& f, int x1, int y1, int x2, int y2)
{
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            n += (f[static_cast<size_t>(x + 128 * (y / 8))] >> (y % 8)) & 1;
    return n;
}

TEST(UltrasoundScreen, StartsOnTheInternalSensorAndFollowsTheSignal)
{
    InstrumentRun run;
    run.root = test_root("ultrasound-screen");
    const std::string mirror = run.root + "/mirror.bin";
    // 40 dBuV at the internal sensor, 60 dBuV from 2 s on, in the pass band
    // of the screen's filter; the amplification is the factory 40 dB.
    run.scenario = "lcd_mirror_file " + mirror + "\nsignal 1 dbuv 40 39000\n2.0 set signal 1 dbuv 60 39000\n";
    run.until_s = 4.0;
    run_instrument(run);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(has(run.out, "SensorUS_SetMux: muxer set to 1.\n"));
    EXPECT_TRUE(has(run.out, "qordaapp: exiting\n"));

    std::vector<std::array<uint8_t, 1024>> frames = pictures(mirror);
    ASSERT_GE(frames.size(), 3u);
    // The last picture is the farewell; the one before it the screen at
    // 60 dBuV ("58.3": the filter's loss at 39 kHz), status line above and
    // function keys below.
    const std::array<uint8_t, 1024>& screen = frames[frames.size() - 2];
    EXPECT_EQ(golden_compare("ultrasound_screen_60dbuv", screen), "");
    // Earlier the level read less: the digits changed with the signal.
    bool changed = false;
    for (size_t i = 0; i + 2 < frames.size(); ++i)
        if (dark(frames[i], 64, 18, 108, 38) > 0 && dark(frames[i], 64, 18, 108, 38) != dark(screen, 64, 18, 108, 38))
            changed = true;
    EXPECT_TRUE(changed);
}

}  // namespace
