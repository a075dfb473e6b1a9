// The keys of a menu over a screen stay with the menu: the whole program on
// the simulated board, the main menu over the ultrasound screen.
#include "support/golden.h"
#include "support/instrument_run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

TEST(MenuLine, UpAndDownMoveTheMenusLineOverTheScreen)
{
    InstrumentRun run;
    run.root = test_root("menu-line");
    const std::string mirror = run.root + "/mirror.bin";
    // Enter opens the main menu on its first line, Down four times makes
    // the planned survey's line active, then Up three times.
    run.scenario = "lcd_mirror_file " + mirror + "\nsignal 1 dbuv 40 39000\n" + key_stroke(1.0, "ENTER") +
        key_stroke(1.5, "DOWN") + key_stroke(2.0, "DOWN") + key_stroke(2.5, "DOWN") + key_stroke(3.0, "DOWN") +
        key_stroke(4.0, "UP") + key_stroke(4.5, "UP") + key_stroke(5.0, "UP");
    run.until_s = 6.0;
    run_instrument(run);
    EXPECT_EQ(run.status, 0);
    // Up moved the menu's active line: the amplification of the ultrasound
    // screen under it stayed as it was (no gain written before the
    // shutdown's).
    for (const std::string& line : run.journal) {
        const double t = atof(line.c_str());
        if (t > 3.5 && t < 6.0) {
            EXPECT_EQ(line.find("digital gain"), std::string::npos) << line;
        }
    }
    // The last picture before the farewell is the menu with its settings
    // line active.
    std::vector<std::array<uint8_t, 1024>> pictures = mirror_pictures(mirror);
    ASSERT_GE(pictures.size(), 4u);
    EXPECT_EQ(golden_compare("main_menu_settings_line", pictures[pictures.size() - 2]), "");
}

}  // namespace
