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

INSTANTIATE_TEST_SUITE_P(
    ExitCodes, FarewellScreen,
    ::testing::Values(
        Farewell{"farewell_0", "", 2.0, "qordaapp: exiting\n"},
        Farewell{"farewell_1", "1.0 ON\n2.0 ENTER\n", 30, "qordaapp: close pgm 1 command (rc=0) before exiting.\n"},
        // The factory power-down time: ten minutes, then the five seconds
        // of the warning.
        Farewell{"farewell_2", "", 700, "qordaapp: poweroff 2 command (rc=0) before exiting.\n"}));

TEST(FarewellScreenNames, ACaseIsListedByItsName)
{
    EXPECT_EQ(::testing::PrintToString(Farewell{"farewell_1", "", 0, ""}), "farewell_1");
}

TEST(FarewellPicture, BatteryEmptyAndDeviceFailure)
{
    // No run reaches code 3 yet (the battery guard) and a failed device
    // leaves the panel dark: their pictures as the engine draws them.
    engine_start();
    GuiLib_PresentStructure(103, -1, 1);
    EXPECT_EQ(compare_golden("farewell_3"), "");
    engine_start();
    GuiLib_PresentStructure(104, -1, 1);
    EXPECT_EQ(compare_golden("farewell_4"), "");
}

}  // namespace
