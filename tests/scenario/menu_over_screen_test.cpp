// Menus opened over the ultrasound screen, the whole program on the
// simulated board: neither the status line (every 3 s) nor the read-out
// (every 200 ms) of the screen underneath draws over a menu, also after
// Enter on a line that opens nothing.
#include "support/golden.h"
#include "support/instrument_run.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

// The panel as the run left it before the farewell screen.
std::array<uint8_t, 1024> panel_before_farewell(const std::string& name, const std::string& keys, double until_s)
{
    InstrumentRun run;
    run.root = test_root(name);
    run.demo = true;
    run.until_s = until_s;
    const std::string mirror = run.root + "/mirror.bin";
    run.scenario = "lcd_mirror_file " + mirror + "\n" + keys;
    run_instrument(run);
    std::vector<std::array<uint8_t, 1024>> pictures = mirror_pictures(mirror);
    if (pictures.size() < 2)
        return {};
    return pictures[pictures.size() - 2];
}

TEST(MenuOverScreen, NeitherStatusLineNorReadOutDrawsOverTheMenu)
{
    struct Case {
        const char* name;  // also the golden image of the menu
        const char* open;  // from the logon to the menu, the cursor on a line
        const char* enter;  // Enter on that line, when it opens nothing yet
    } cases[] = {
        // Enter on the ultrasound screen: the main menu; Planned Survey.
        {"menu_over_screen_main",
         "1.0 ENTER\n1.1 ENTER_UP\n3.0 ENTER\n3.1 ENTER_UP\n3.4 DOWN\n3.5 DOWN_UP\n3.6 DOWN\n3.7 DOWN_UP\n"
         "4.0 DOWN\n4.1 DOWN_UP\n4.2 DOWN\n4.3 DOWN_UP\n",
         ""},
        // F2 on the ultrasound screen: the signal menu over the running
        // read-out; Variable Mixer (every line of it opens a mode).
        {"menu_over_screen_signal", "1.0 ENTER\n1.1 ENTER_UP\n3.0 F2\n3.1 F2_UP\n4.0 DOWN\n4.1 DOWN_UP\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::array<uint8_t, 1024> menu = panel_before_farewell(std::string(c.name) + "-open", c.open, 4.4);
        // Enter on the line, then two status ticks and twenty read-out
        // ticks later a key that redraws and flushes the panel.
        const std::array<uint8_t, 1024> later =
            panel_before_farewell(std::string(c.name) + "-later", std::string(c.open) + c.enter + "10.0 LIGHT\n", 10.5);
        EXPECT_EQ(golden_compare(c.name, menu), "");
        EXPECT_TRUE(later == menu) << "the menu was drawn over";
    }
}

}  // namespace
