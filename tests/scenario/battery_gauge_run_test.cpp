// The status line's battery gauge through the whole program: on the
// ultrasound screen, three seconds after start, the gauge phase draws the
// pack's level at the right end of the top line.  Its outline (the body
// (107, 0)-(127, 6) and the terminal (105, 1)-(107, 5)) stays whole at every
// level, a blank ring separates it from the fill, and the fill inside grows
// from the right with the level.
#include "support/golden.h"
#include "support/instrument_run.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using Picture = std::array<uint8_t, 1024>;

struct GaugeLevel {
    const char* voltage;  // discharging at 0.1 A
    int percent;  // what the guard makes of it
};

// The fill's 17 columns (108 .. 126 less the ring) at a level.
int fill_columns(int percent) { return (percent * 17 + 50) / 100; }

// The first picture with the gauge's body drawn.
bool gauge_picture(const std::vector<Picture>& pictures, Picture* out)
{
    for (const Picture& p : pictures)
        if (picture_dark_pixels(p, 107, 0, 127, 0) == 21 && picture_dark_pixels(p, 105, 1, 105, 5) == 5) {
            *out = p;
            return true;
        }
    return false;
}

TEST(BatteryGaugeRun, TheGaugeShowsItsLevelInsideAWholeOutline)
{
    const GaugeLevel levels[] = {{"4.68", 0}, {"4.75", 13}, {"4.95", 57}, {"5.20", 100}};
    for (const GaugeLevel& l : levels) {
        SCOPED_TRACE(l.voltage);
        InstrumentRun run;
        run.root = test_root(std::string("battery-gauge-") + l.voltage);
        const std::string mirror = run.root + "/mirror.bin";
        run.scenario = "lcd_mirror_file " + mirror +
            "\nsignal 1 dbuv 40 39000\nbattery_current -0.1\nbattery_voltage " + l.voltage + "\n";
        run.until_s = 8;
        run_instrument(run);
        ASSERT_EQ(run.status, 0) << run.err;
        Picture p{};
        ASSERT_TRUE(gauge_picture(mirror_pictures(mirror), &p)) << "no gauge drawn";
        // The outline: the body's four sides and the terminal.
        EXPECT_EQ(picture_dark_pixels(p, 107, 6, 127, 6), 21);
        EXPECT_EQ(picture_dark_pixels(p, 107, 0, 107, 6), 7);
        EXPECT_EQ(picture_dark_pixels(p, 127, 0, 127, 6), 7);
        EXPECT_EQ(picture_dark_pixels(p, 105, 1, 107, 1), 3);
        EXPECT_EQ(picture_dark_pixels(p, 105, 5, 107, 5), 3);
        EXPECT_EQ(picture_dark_pixels(p, 106, 2, 106, 4), 0);
        // The blank ring inside the outline.
        EXPECT_EQ(picture_dark_pixels(p, 108, 1, 126, 1), 0);
        EXPECT_EQ(picture_dark_pixels(p, 108, 5, 126, 5), 0);
        EXPECT_EQ(picture_dark_pixels(p, 108, 2, 108, 4), 0);
        EXPECT_EQ(picture_dark_pixels(p, 126, 2, 126, 4), 0);
        // The fill: its columns from the right, three rows high.
        const int n = fill_columns(l.percent);
        EXPECT_EQ(picture_dark_pixels(p, 109, 2, 125, 4), 3 * n);
        if (n > 0) {
            EXPECT_EQ(picture_dark_pixels(p, 126 - n, 2, 125, 4), 3 * n);
        }
    }
}

}  // namespace
