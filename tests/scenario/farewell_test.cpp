// The farewell screens of the exit codes, as the panel's mirror stream
// carries them out of the whole program.
#include "display/display_test_support.h"
#include "display/structure.h"
#include "support/golden.h"
#include "support/instrument_run.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <vector>

namespace {

// The last picture with a dark pixel that the mirror stream left.
std::array<uint8_t, 1024> last_picture(const std::string& mirror_path)
{
    std::array<uint8_t, 1024> last{};
    for (const std::array<uint8_t, 1024>& frame : mirror_pictures(mirror_path))
        for (uint8_t b : frame)
            if (b) {
                last = frame;
                break;
            }
    return last;
}

struct Farewell {
    const char* name;
    const char* scenario;
    double until_s;
    const char* line;
};

// A case prints as its name, so the test names stay the same from build
// to build.
void PrintTo(const Farewell& f, std::ostream* os) { *os << f.name; }

class FarewellScreen : public ::testing::TestWithParam<Farewell> {};

TEST_P(FarewellScreen, IsTheLastPictureOfTheRun)
{
    const Farewell& f = GetParam();
    InstrumentRun run;
    run.root = test_root(f.name);
    std::string mirror = run.root + "/mirror.bin";
    run.scenario = "lcd_mirror_file " + mirror + "\n" + f.scenario;
    run.until_s = f.until_s;
    run_instrument(run);
    EXPECT_TRUE(has(run.out, f.line)) << run.out;
    EXPECT_EQ(golden_compare(f.name, last_picture(mirror)), "");
}

INSTANTIATE_TEST_SUITE_P(ExitCodes, FarewellScreen,
                         ::testing::Values(Farewell{"farewell_0", "", 2.0, "qordaapp: exiting\n"},
                                           Farewell{"farewell_1", "1.0 ON\n2.0 ENTER\n", 30,
                                                    "qordaapp: close pgm 1 command (rc=0) before exiting.\n"},
                                           // The factory power-down time: ten minutes, then the five seconds
                                           // of the warning.
                                           Farewell{"farewell_2", "", 700,
                                                    "qordaapp: poweroff 2 command (rc=0) before exiting.\n"},
                                           // The battery guard's first tick, 3 s after start-up, finds it
                                           // below the shutdown level.
                                           Farewell{"farewell_3", "battery_current 0\nbattery_voltage 4.59\n", 30,
                                                    "qordaapp: poweroff 3 command (rc=0) before exiting.\n"}));

TEST(FarewellScreenNames, ACaseIsListedByItsName)
{
    EXPECT_EQ(::testing::PrintToString(Farewell{"farewell_1", "", 0, ""}), "farewell_1");
}

TEST(FarewellPicture, BatteryEmptyAndDeviceFailure)
{
    // A failed device leaves the panel dark: its picture as the engine
    // draws it, and the battery's beside it.
    engine_start();
    GuiLib_PresentStructure(103, -1, 1);
    EXPECT_EQ(compare_golden("farewell_3"), "");
    engine_start();
    GuiLib_PresentStructure(104, -1, 1);
    EXPECT_EQ(compare_golden("farewell_4"), "");
}

}  // namespace

namespace {

// Twenty low readings of the status line's tick show nothing; the 21st
// (63 s) the low-battery picture, and 2 s later the screen it covered.
TEST(LowBatteryRun, TwentyFirstLowReadingShowsThePictureThenTheScreen)
{
    InstrumentRun run;
    run.root = test_root("low_battery_run");
    std::string mirror = run.root + "/mirror.bin";
    run.scenario = "lcd_mirror_file " + mirror + "\nbattery_current 0\nbattery_voltage 4.70\n";
    run.until_s = 62.5;
    run_instrument(run);
    EXPECT_EQ(count_of(run.out, "Created low battery menu."), 0) << run.out;

    run.root = test_root("low_battery_run2");
    mirror = run.root + "/mirror.bin";
    run.scenario = "lcd_mirror_file " + mirror + "\nbattery_current 0\nbattery_voltage 4.70\n";
    run.until_s = 66;
    run_instrument(run);
    EXPECT_EQ(count_of(run.out, "Created low battery menu.\n"), 1) << run.out;
    std::array<uint8_t, 1024> low{};
    ASSERT_TRUE(golden_image("low_battery_81", &low));
    std::vector<std::array<uint8_t, 1024>> pictures = mirror_pictures(mirror);
    size_t at = pictures.size();
    for (size_t i = 0; i < pictures.size(); ++i)
        if (pictures[i] == low)
            at = i;
    ASSERT_LT(at, pictures.size()) << "no low-battery picture";
    ASSERT_LT(at + 1, pictures.size());
    EXPECT_NE(pictures.back(), low);
    EXPECT_TRUE(has(run.out, "qordaapp: exiting\n"));
}

}  // namespace
