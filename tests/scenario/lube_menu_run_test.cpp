// The lubrication instrument's main menu through the whole program on the
// simulated board, with the demo route database: the text menu "WORK
// ORDERS", "UNFINISHED ORDERS", "FUNCTIONAL TEST", "SETTINGS", "SYSTEM
// INFO".  F1 in a survey-list chooser comes back to the line it was opened
// from; "FUNCTIONAL TEST" opens the factory read-out of socket 2.
#include "support/golden.h"
#include "support/instrument_run.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Keys from 3 s, 0.6 s apart.
std::string keys(const std::vector<std::string>& names)
{
    std::string text;
    double t = 3.0;
    for (const std::string& k : names) {
        text += key_stroke(t, k);
        t += 0.6;
    }
    return text;
}

InstrumentRun lube_instrument(const std::string& name, const std::string& scenario, const std::vector<std::string>& k)
{
    InstrumentRun run;
    run.root = test_root(name);
    run.demo = true;
    run.scenario = "device_variant lubrication\nlcd_mirror_file " + run.root + "/mirror.bin\n" + scenario + keys(k);
    run.until_s = 3.0 + 0.6 * static_cast<double>(k.size()) + 2.0;
    run_instrument(run);
    return run;
}

std::array<uint8_t, 1024> last_picture(const InstrumentRun& run)
{
    return mirror_picture_before_farewell(run.root + "/mirror.bin");
}

// The logon's first operator opens the ultrasound screen, F1 the main menu
// on its first line.  A chooser opened from its line and left with F1
// gives the menu back with that line active: the same picture as the menu
// before the chooser opened; Enter there opens the same chooser again.
TEST(LubeMainMenuRun, TheChoosersF1ComesBackToTheLineItWasOpenedFrom)
{
    struct Case {
        const char* name;
        std::vector<std::string> to_line;  // from the logon to the line
    } cases[] = {
        {"lube-menu-work-orders", {"ENTER", "F1"}},
        {"lube-menu-unfinished-orders", {"ENTER", "F1", "DOWN"}},
    };
    std::vector<std::array<uint8_t, 1024>> lines;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const InstrumentRun before = lube_instrument(std::string(c.name) + "-before", "", c.to_line);
        ASSERT_EQ(before.status, 0) << before.err;
        std::vector<std::string> chooser = c.to_line;
        chooser.insert(chooser.end(), {"ENTER", "F1"});
        const InstrumentRun back = lube_instrument(c.name, "", chooser);
        ASSERT_EQ(back.status, 0) << back.err;
        EXPECT_TRUE(has(back.out, "exit surveylist go to")) << back.out;
        EXPECT_EQ(last_picture(back), last_picture(before));
        lines.push_back(last_picture(before));

        // Enter on the line it came back to: the chooser of the same kind,
        // which F1 leaves the same way.
        chooser.insert(chooser.end(), {"ENTER", "F1"});
        const InstrumentRun again = lube_instrument(std::string(c.name) + "-again", "", chooser);
        ASSERT_EQ(again.status, 0) << again.err;
        EXPECT_EQ(count_of(again.out, "exit surveylist go to"), 2u) << again.out;
        EXPECT_EQ(last_picture(again), last_picture(before));
    }
    // The two lines are told apart.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0], lines[1]);
    EXPECT_EQ(golden_compare("lube_main_menu_unfinished_orders", lines[1]), "");
}

// With the lubrication sensor on socket 2 the logon opens its screen, F1
// the internal temperature screen and Enter there the main menu; Down
// twice and Enter: the functional test, socket 2's free-running read-out
// at the standard amplification less 30 dB (A= 30).  The sensor hears
// 90 dBuV: 60 dB through its own pre-amplifier, plus its calibration of
// 2.5 dB, reads 62.5.
TEST(LubeMainMenuRun, FunctionalTestOpensTheReadOutOfSocketTwo)
{
    const InstrumentRun run = lube_instrument("lube-functional-test", "plug 2 unctor5\nsignal 2 dbuv 90 39000\n",
                                              {"ENTER", "F1", "ENTER", "DOWN", "DOWN", "ENTER"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(golden_compare("lube_functional_test", last_picture(run)), "");
    // The read-out follows the signal: 10 dB less reads 52.5.
    const InstrumentRun lower = lube_instrument(
        "lube-functional-test-lower", "plug 2 unctor5\nsignal 2 dbuv 90 39000\n6.8 set signal 2 dbuv 80 39000\n",
        {"ENTER", "F1", "ENTER", "DOWN", "DOWN", "ENTER"});
    ASSERT_EQ(lower.status, 0) << lower.err;
    EXPECT_EQ(golden_compare("lube_functional_test_lower", last_picture(lower)), "");
}

// In icons the lubrication instrument's main menu is every instrument's:
// back, settings, system information, route tree, planned and conditional
// survey lists, messages, the first selected, each icon doing what it does
// on every instrument; only its text menu has lines of its own.
TEST(LubeMainMenuRun, TheIconMenuIsEveryInstrumentsMainMenu)
{
    // The user settings' menu style (EEPROM block 120, byte 16): icons.
    const std::string icons = "eeprom_byte 136 1\n";
    const InstrumentRun menu = lube_instrument("lube-icon-menu", icons, {"ENTER", "F1"});
    ASSERT_EQ(menu.status, 0) << menu.err;
    EXPECT_TRUE(has(menu.out, "IN: IconMenu_CreateMenu(Menu_type: 1, Menu_cursor: 31, Menu_style: 1)")) << menu.out;
    // The standard instrument's main menu over its ultrasound screen.
    InstrumentRun standard;
    standard.root = test_root("lube-icon-menu-standard");
    standard.demo = true;
    standard.scenario = "lcd_mirror_file " + standard.root + "/mirror.bin\n" + icons + keys({"ENTER", "ENTER"});
    standard.until_s = 3.0 + 0.6 * 2 + 2.0;
    run_instrument(standard);
    ASSERT_EQ(standard.status, 0) << standard.err;
    ASSERT_TRUE(has(standard.out, "IN: IconMenu_CreateMenu(Menu_type: 1")) << standard.out;
    EXPECT_EQ(last_picture(menu), last_picture(standard));

    struct Case {
        const char* name;
        std::vector<std::string> keys;  // on the main menu
        const char* shown;  // what the entry's screen prints
    } cases[] = {
        {"back", {"ENTER"}, "BackToOldMenu: back to sensor US menu on channel 1, smenu 2"},
        {"settings", {"RIGHT", "ENTER"}, "IN: IconMenu_CreateMenu(Menu_type: 2, Menu_cursor: 47, Menu_style: 1)"},
        {"route-tree", {"RIGHT", "RIGHT", "RIGHT", "ENTER"}, "NodeTree_CreateListBoxFromNodeTree: nr_nodes"},
        {"planned-surveys", {"RIGHT", "RIGHT", "RIGHT", "RIGHT", "ENTER"}, "found 3 survey lists."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> k = {"ENTER", "F1"};
        k.insert(k.end(), c.keys.begin(), c.keys.end());
        const InstrumentRun run = lube_instrument(std::string("lube-icon-menu-") + c.name, icons, k);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(has(run.out, c.shown)) << run.out;
    }
}

}  // namespace
