// The whole program on the simulated board starts on the ultrasound
// screen of the internal sensor and shows the level of the scenario's
// signal as it changes.
#include "support/filter_response.h"
#include "support/golden.h"
#include "support/instrument_run.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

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

    std::vector<std::array<uint8_t, 1024>> frames = mirror_pictures(mirror);
    ASSERT_GE(frames.size(), 3u);
    // The last picture is the farewell; the one before it the screen at
    // 60 dBuV, status line above and function keys below.  Its read-out is
    // the scenario's level through the filter the screen loaded, to the
    // tenth: "60.0".
    int filter = loaded_filter(run.out, "qordaapp: exiting");
    ASSERT_NE(filter, 0) << run.out;
    EXPECT_EQ(std::lround(10.0 * (60.0 + filter_response_db(filter, 39000))), 600);
    const std::array<uint8_t, 1024>& screen = frames[frames.size() - 2];
    EXPECT_EQ(golden_compare("ultrasound_screen_60dbuv", screen), "");
    // Earlier the level read less: the digits changed with the signal.
    auto digits = [](const std::array<uint8_t, 1024>& f) { return picture_dark_pixels(f, 64, 18, 108, 38); };
    bool changed = false;
    for (size_t i = 0; i + 2 < frames.size(); ++i)
        if (digits(frames[i]) > 0 && digits(frames[i]) != digits(screen))
            changed = true;
    EXPECT_TRUE(changed);
}

}  // namespace
