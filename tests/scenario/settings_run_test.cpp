// The settings and system information screens through the whole program on
// the simulated board: reached by keys from the main menu (text menus, the
// factory style), the contrast, the network and the language changed, and
// all of them there again after a restart ended by SIGINT.
#include "support/golden.h"
#include "support/instrument_run.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

// Key strokes half a second apart from t on.
std::string keys(double* t, std::initializer_list<const char*> names)
{
    std::string out;
    for (const char* k : names) {
        out += key_stroke(*t, k);
        *t += 0.5;
    }
    return out;
}

std::array<uint8_t, 1024> last_picture(const std::string& mirror)
{
    std::vector<std::array<uint8_t, 1024>> pictures = mirror_pictures(mirror);
    if (pictures.size() < 2)
        return {};
    return pictures[pictures.size() - 2];  // the one before the farewell
}

InstrumentRun run_keys(const std::string& root, const std::string& key_records, double until_s)
{
    InstrumentRun run;
    run.root = root;
    run.scenario = "lcd_mirror_file " + root + "/mirror.bin\nsignal 1 dbuv 40 39000\n" + key_records;
    run.until_s = until_s;
    run_instrument(run);
    return run;
}

// From the ultrasound screen: the main menu, its settings line, the
// settings menu on its first line.
std::string to_settings(double* t) { return keys(t, {"ENTER", "DOWN", "ENTER"}); }

TEST(SettingsRun, ContrastNetworkAndLanguageSurviveARestart)
{
    const std::string root = test_root("settings-run");
    double t = 1.0;
    std::string k = to_settings(&t);
    // The LCD screen: contrast 50 + 3.
    k += keys(&t, {"DOWN", "DOWN", "DOWN", "ENTER", "UP", "UP", "UP", "ENTER"});
    // The network screen: the address's first byte + 1, LAN on.
    k += keys(&t,
              {"DOWN", "DOWN", "ENTER", "UP", "RIGHT", "RIGHT", "RIGHT", "RIGHT", "RIGHT", "RIGHT", "RIGHT", "RIGHT",
               "UP", "ENTER"});
    // The language screen: Deutsch.
    k += keys(&t, {"UP", "UP", "UP", "UP", "ENTER", "DOWN", "DOWN", "DOWN", "ENTER"});
    const double changed = t;
    InstrumentRun first = run_keys(root, k, t + 1.0);
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_TRUE(journal_has(first, "lcd contrast 53"));
    // Sent at once, while the screen was on show, not at the end.
    bool at_once = false;
    for (const std::string& line : first.journal)
        if (has(line, "lcd contrast 53") && atof(line.c_str()) < changed)
            at_once = true;
    EXPECT_TRUE(at_once);
    // The settings menu over the ultrasound screen, in German.
    EXPECT_EQ(golden_compare("settings_text_menu_de", last_picture(root + "/mirror.bin")), "");

    // The next start: the contrast, the network set-up and the language.
    double t2 = 1.0;
    InstrumentRun second = run_keys(root, keys(&t2, {"ENTER"}), t2 + 0.5);
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_TRUE(journal_has(second, "lcd contrast 53"));
    EXPECT_TRUE(journal_has(second, "command recorded: ifconfig eth0 193.168.1.107 up -> 0"));
    EXPECT_TRUE(journal_has(second, "command recorded: route add default gateway 192.168.1.3 -> 0"));
    EXPECT_FALSE(journal_has(second, "ifconfig eth0 down"));
    EXPECT_EQ(golden_compare("main_text_menu_de", last_picture(root + "/mirror.bin")), "");
}

// The backlight timeout, the menu style and the power-down time set by
// keys, and the next start using all three: the backlight timeout the
// first key sends to the panel, the main menu in icons, and the power-down
// warning two minutes after the last key (not the factory ten), after
// which the program switches off.
TEST(SettingsRun, BacklightMenuStyleAndPowerDownSurviveARestart)
{
    const std::string root = test_root("settings-run-lcd");
    double t = 1.0;
    std::string k = to_settings(&t);
    // The power-down screen: Left gives 0, Up twice 2 minutes.
    k += keys(&t, {"DOWN", "DOWN", "DOWN", "DOWN", "ENTER", "LEFT", "UP", "UP", "ENTER"});
    // The LCD screen: the backlight 20 + 3, the style to icons.
    k += keys(&t, {"UP", "ENTER", "RIGHT", "UP", "UP", "UP", "RIGHT", "UP", "ENTER"});
    InstrumentRun first = run_keys(root, k, t + 1.0);
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_TRUE(journal_has(first, "lcd backlight timeout 23 mode 0"));

    // The next start: one key at 2 s (the main menu), then none.
    InstrumentRun second = run_keys(root, key_stroke(2.0, "ENTER"), 300);
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_TRUE(journal_has(second, "lcd backlight timeout 23 mode 0"));
    EXPECT_TRUE(has(second.out, "IN: IconMenu_CreateMenu(Menu_type: 1, Menu_cursor: 50, Menu_style: 1)"));
    EXPECT_EQ(count_of(second.out, " AutoPowerDown Menu/smenu : "), 1);
    // The warning two minutes after the key, the switch-off five seconds
    // later: the program ended by itself, long before the run's end.
    double ended = -1;
    for (const std::string& l : second.journal)
        if (has(l, "close /dev/keyboard"))
            ended = atof(l.c_str());
    EXPECT_NEAR(ended, 2.1 + 120 + 5, 0.1);
}

TEST(SettingsRun, TheSettingsMenuInEnglish)
{
    const std::string root = test_root("settings-run-en");
    double t = 1.0;
    const std::string k = to_settings(&t);
    InstrumentRun run = run_keys(root, k, t + 0.5);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(golden_compare("settings_text_menu_en", last_picture(root + "/mirror.bin")), "");
}

// Each settings screen opened by its line and left by Enter back to its
// line: the power-down screen's 0 shows its text, the time and date editor
// writes the clock.
TEST(SettingsRun, EachSettingsScreenByItsLine)
{
    const std::string root = test_root("settings-run-each");
    double t = 1.0;
    std::string k = to_settings(&t);
    k += keys(&t, {"DOWN", "ENTER", "ENTER"});  // language, back on its line
    k += keys(&t, {"DOWN", "ENTER", "ENTER"});  // time and date
    k += keys(&t, {"DOWN", "ENTER", "ENTER"});  // LCD
    k += keys(&t, {"DOWN", "ENTER", "LEFT"});  // power-down, Left: 0 and its text
    InstrumentRun run = run_keys(root, k, t + 0.5);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(golden_compare("powerdown_run_off", last_picture(root + "/mirror.bin")), "");
}

// The system information chain by its keys from the main menu, the raw
// battery screen beside it, and back to the main menu on System Info.
TEST(SystemInfoRun, TheChainByItsKeys)
{
    const std::string root = test_root("system-info-run");
    double t = 1.0;
    std::string k = keys(&t, {"ENTER", "DOWN", "DOWN", "ENTER"});  // Calibration Info
    k += keys(&t, {"UP", "DOWN", "RIGHT"});  // again, Battery Info, the raw battery screen
    t += 2.5;  // its one-second tick
    k += keys(&t, {"LEFT", "DOWN", "RIGHT", "LEFT", "DOWN", "DOWN", "DOWN", "DOWN"});
    InstrumentRun run = run_keys(root, "home_total_bytes 1048576000\nhome_free_bytes 262144000\n" + k, t + 0.5);
    ASSERT_EQ(run.status, 0) << run.err;
    // The raw battery screen switched cells once a second and gave the
    // status line its slot back on Left.
    EXPECT_GE(count_of(run.out, "Switch cell OK\n"), 1) << run.out;
    EXPECT_TRUE(has(run.out, "start battery test ")) << run.out;
    // Ext. Sensor Info, Down there stays.
    EXPECT_EQ(golden_compare("system_info_run_sensors", last_picture(root + "/mirror.bin")), "");

    const std::string db_root = test_root("system-info-run-db");
    double t2 = 1.0;
    std::string k2 = keys(&t2, {"ENTER", "DOWN", "DOWN", "ENTER", "DOWN", "DOWN", "DOWN", "DOWN"});  // Database Info
    InstrumentRun db = run_keys(db_root, "home_total_bytes 1048576000\nhome_free_bytes 262144000\n" + k2, t2 + 0.5);
    ASSERT_EQ(db.status, 0) << db.err;
    EXPECT_EQ(golden_compare("system_info_run_database", last_picture(db_root + "/mirror.bin")), "");

    const std::string back_root = test_root("system-info-run-back");
    double t3 = 1.0;
    std::string k3 = keys(&t3, {"ENTER", "DOWN", "DOWN", "ENTER", "DOWN", "F2"});
    InstrumentRun back = run_keys(back_root, k3, t3 + 0.5);
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(golden_compare("system_info_run_back", last_picture(back_root + "/mirror.bin")), "");
}

}  // namespace

namespace {

// The factory restore from line 6 of the settings menu (Right: "YES",
// Enter) after the contrast went to 53 on the LCD screen: the factory
// contrast, 50, reaches the panel at once.
TEST(SettingsRun, TheFactoryRestoreSendsItsContrastToThePanelAtOnce)
{
    const std::string root = test_root("settings-run-factory");
    double t = 1.0;
    std::string k = to_settings(&t);
    k += keys(&t, {"DOWN", "DOWN", "DOWN", "ENTER", "UP", "UP", "UP", "ENTER"});  // LCD: 53, back on its line
    k += keys(&t, {"DOWN", "DOWN", "DOWN", "ENTER", "RIGHT"});  // the factory screen, "YES"
    const double restored = t;
    k += keys(&t, {"ENTER"});
    InstrumentRun run = run_keys(root, k, t + 1.0);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(has(run.out, "load_factory_user_parameters")) << run.out;
    EXPECT_TRUE(journal_has(run, "lcd contrast 53"));
    double at = -1;
    for (const std::string& line : run.journal)
        if (has(line, "lcd contrast 50") && atof(line.c_str()) > restored)
            at = atof(line.c_str());
    EXPECT_GT(at, restored);
    EXPECT_LT(at, restored + 0.5);  // with the key, not at the end of the run
}

// Left on the power-down screen gives 0 minutes and its "No auto power
// down"; Down at 0 keeps both.
TEST(SettingsRun, DownAtZeroMinutesKeepsTheNoPowerDownText)
{
    const std::string root = test_root("settings-run-powerdown-zero");
    double t = 1.0;
    std::string k = to_settings(&t);
    k += keys(&t, {"DOWN", "DOWN", "DOWN", "DOWN", "ENTER", "LEFT", "DOWN"});
    InstrumentRun run = run_keys(root, k, t + 0.5);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(golden_compare("powerdown_run_off", last_picture(root + "/mirror.bin")), "");
}

}  // namespace

namespace {

// The network screen in each language: "LAN enabled" and its switch kept
// apart, and the status of a LAN that is not enabled ("off"); then, after a
// start with the LAN enabled, "running".
TEST(SettingsRun, TheNetworkScreenInEveryLanguage)
{
    // The six languages the standard instrument's list offers.
    const char* const languages[] = {"en", "nl", "fr", "de", "it", "es"};
    for (int n = 0; n < 6; ++n) {
        SCOPED_TRACE(languages[n]);
        const std::string root = test_root(std::string("settings-run-network-") + languages[n]);
        double t = 1.0;
        std::string k = to_settings(&t);
        k += keys(&t, {"DOWN", "ENTER"});  // the language list
        for (int i = 0; i < n; ++i)
            k += keys(&t, {"DOWN"});
        k += keys(&t, {"ENTER", "DOWN", "DOWN", "DOWN", "DOWN", "ENTER"});  // the network screen
        InstrumentRun run = run_keys(root, k, t + 0.5);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(golden_compare(std::string("network_menu_off_") + languages[n], last_picture(root + "/mirror.bin")),
                  "");
    }

    const std::string root = test_root("settings-run-network-on");
    double t = 1.0;
    std::string k = to_settings(&t);
    k += keys(&t, {"DOWN", "DOWN", "DOWN", "DOWN", "DOWN", "ENTER"});
    for (int i = 0; i < 8; ++i)
        k += keys(&t, {"RIGHT"});
    k += keys(&t, {"UP", "ENTER"});
    InstrumentRun first = run_keys(root, k, t + 0.5);
    ASSERT_EQ(first.status, 0) << first.err;
    double t2 = 1.0;
    std::string k2 = to_settings(&t2);
    k2 += keys(&t2, {"DOWN", "DOWN", "DOWN", "DOWN", "DOWN", "ENTER"});
    InstrumentRun second = run_keys(root, k2, t2 + 0.5);
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_TRUE(journal_has(second, "command recorded: ifconfig eth0 193.168.1.107 up -> 0") ||
                journal_has(second, "command recorded: ifconfig eth0 192.168.1.107 up -> 0"));
    EXPECT_EQ(golden_compare("network_menu_running_en", last_picture(root + "/mirror.bin")), "");
}

}  // namespace
