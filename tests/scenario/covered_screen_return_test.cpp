// The settings editors and the system information screens come back as
// they were after the low-battery picture or the power-down warning covered
// them: the same picture (cursor field, list line, values) and their keys
// acting on it again.  The whole program on the simulated board, without a
// route database (it starts on the ultrasound screen), text menus.
#include "support/golden.h"
#include "support/instrument_run.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Picture = std::array<uint8_t, 1024>;

// The pack a little low (4.70 V, below the low level 4.72): the 21st low
// reading in a row, at about 63 s, shows the low-battery picture for 2 s.
constexpr double LOW_PICTURE_GONE_S = 66;
// A recording or the tank test's interval test holds the battery guard's
// tick while it runs: the low-battery picture comes a few seconds later.
constexpr double RECORDING_HOLDS_GUARD_S = 6;
// The factory power-down time.
constexpr int POWERDOWN_MINUTES = 10;

struct CoveredScreen {
    const char* name;
    std::vector<const char*> reach;  // from the ultrasound screen, half a second apart
    int powerdown_minutes;  // the power-down time the keys leave
    std::vector<const char*> after;  // once the screen is back
    const char* out_after;  // what the program prints for them (after the picture)
    const char* journal_after;  // what the board records for them ("" for nothing)
    bool demo = false;  // on the demo route database (the logon list first)
    const char* demo_sql = "";  // run on the demo database before the run
    double reach_at = 0;  // when the reach keys start (0: as the first screen takes keys)
    bool powerdown = true;  // the power-down warning can come over it
    const char* scenario = "";  // more scenario lines (a sensor, a variant)
    const char* wake = "SAVE";  // the key that ends the power-down warning, which acts on the screen too
    double picture_late_s = 0;  // the low-battery picture comes so much later
};

// The main menu, its settings line, the settings menu on its first line.
#define SETTINGS "ENTER", "DOWN", "ENTER"
// The main menu's System Info line: Calibration Info.
#define SYSTEM_INFO "ENTER", "DOWN", "DOWN", "ENTER"

const CoveredScreen covered_screens[] = {
    {"language", {SETTINGS, "DOWN", "ENTER", "DOWN", "DOWN"}, POWERDOWN_MINUTES, {"ENTER"}, "Menu_cursor: 95", ""},
    {"time-date",
     {SETTINGS, "DOWN", "DOWN", "ENTER", "RIGHT", "UP"},
     POWERDOWN_MINUTES,
     {"ENTER"},
     "Menu_cursor: 87",
     ""},
    // The backlight field, 20 + 2; one more on it after the picture.
    {"lcd",
     {SETTINGS, "DOWN", "DOWN", "DOWN", "ENTER", "RIGHT", "UP", "UP"},
     POWERDOWN_MINUTES,
     {"UP", "ENTER"},
     "Menu_cursor: 89",
     "lcd backlight timeout 23 mode 0"},
    // Left: 0 minutes, Up twice: 2.
    {"power-down",
     {SETTINGS, "DOWN", "DOWN", "DOWN", "DOWN", "ENTER", "LEFT", "UP", "UP"},
     2,
     {"ENTER"},
     "Menu_cursor: 85",
     ""},
    // The LAN enabled field, turned on; back off after the picture.
    {"network",
     {SETTINGS, "DOWN", "DOWN", "DOWN", "DOWN", "DOWN", "ENTER", "RIGHT", "RIGHT", "RIGHT", "RIGHT", "RIGHT", "RIGHT",
      "RIGHT", "RIGHT", "UP"},
     POWERDOWN_MINUTES,
     {"ENTER"},
     "Menu_cursor: 48",
     ""},
    // "YES" selected: Enter restores the factory settings.
    {"factory",
     {SETTINGS, "DOWN", "DOWN", "DOWN", "DOWN", "DOWN", "DOWN", "ENTER", "RIGHT"},
     POWERDOWN_MINUTES,
     {"ENTER"},
     "load_factory_user_parameters",
     ""},
    {"calibration-info", {SYSTEM_INFO}, POWERDOWN_MINUTES, {"ENTER"}, "Menu_cursor: 59", ""},
    {"battery-info", {SYSTEM_INFO, "DOWN"}, POWERDOWN_MINUTES, {"ENTER"}, "Menu_cursor: 59", ""},
    {"hardware-info", {SYSTEM_INFO, "DOWN", "DOWN"}, POWERDOWN_MINUTES, {"ENTER"}, "Menu_cursor: 59", ""},
    {"software-info", {SYSTEM_INFO, "DOWN", "DOWN", "DOWN"}, POWERDOWN_MINUTES, {"ENTER"}, "Menu_cursor: 59", ""},
    {"database-info",
     {SYSTEM_INFO, "DOWN", "DOWN", "DOWN", "DOWN"},
     POWERDOWN_MINUTES,
     {"ENTER"},
     "Menu_cursor: 59",
     ""},
    // Only Up and Left act there: Left to Hardware Info, Enter.
    {"production-info",
     {SYSTEM_INFO, "DOWN", "DOWN", "RIGHT"},
     POWERDOWN_MINUTES,
     {"LEFT", "ENTER"},
     "Menu_cursor: 59",
     ""},
    // The demo's planned surveys, the third list ("Full round") selected;
    // F1 back to the main menu.
    {"survey-lists",
     {"ENTER", "ENTER", "DOWN", "DOWN", "DOWN", "DOWN", "", "ENTER", "", "DOWN", "DOWN"},
     POWERDOWN_MINUTES,
     {"F1"},
     "exit surveylist go to",
     "",
     true},
    // The alarms of the planned survey's first point; Enter back to the
    // point, which loads its measurement again.
    {"alarm-list",
     {"ENTER", "ENTER", "DOWN", "DOWN", "DOWN", "DOWN", "", "ENTER", "", "ENTER", "", "", "F2"},
     POWERDOWN_MINUTES,
     {"ENTER"},
     "MeasNode_LoadMeasureNodeFromRow",
     "",
     true},
    // The messages of that point, the second selected; Enter stores it.
    {"messages",
     {"ENTER", "ENTER", "DOWN", "DOWN", "DOWN", "DOWN", "", "ENTER", "", "ENTER", "", "", "F3", "", "DOWN"},
     POWERDOWN_MINUTES,
     {"ENTER"},
     "createEventLog: event stored for NodeID",
     "",
     true},
    // The report of an accessory plugged just before the picture; it gives
    // way to the ultrasound screen after its second.  The warning comes
    // minutes after the last key, the report lasts a second.
    {"connection-report",
     {"PLUG2"},
     POWERDOWN_MINUTES,
     {},
     "SensorUS_SetMux: muxer set to 1.",
     "",
     false,
     "",
     62.8,
     false},
    // The message box over the survey, whose first point has no alarm:
    // a key closes it (Save after the warning), back to the survey it came
    // from.
    {"message-box",
     {"ENTER", "ENTER", "DOWN", "DOWN", "DOWN", "DOWN", "", "ENTER", "", "ENTER", "", "", "F2"},
     POWERDOWN_MINUTES,
     {"ENTER"},
     "Back to menu/smenu : 28,",
     "",
     true,
     "delete from tbl_mast_alarminnode;"},
    // The route tree opened by Save on a frozen reading, on a database
    // whose node table the loader cannot find by its name (written in
    // capitals): the exception screen; Down goes to the main menu.
    {"node-exception",
     {"ENTER", "", "", "", "", "", "MEASURE", "", "SAVE"},
     POWERDOWN_MINUTES,
     {"DOWN"},
     "IconMenu_CreateMenu(Menu_type: 1, Menu_cursor: 93",
     "",
     true,
     "alter table tbl_mast_nodes rename to nodes_renamed; alter table nodes_renamed rename to TBL_MAST_NODES;"},
    // A sonar on socket 2, its distance live (Left does nothing there, and
    // the warning comes clear of a status line tick drawn but not yet
    // shown); F1 to the internal sensor.
    {.name = "sonar",
     .reach = {"", "", "", "", "", "", "", "LEFT"},
     .powerdown_minutes = POWERDOWN_MINUTES,
     .after = {"F1"},
     .out_after = "SensorUS_SetMux: muxer set to 1.",
     .journal_after = "",
     .scenario = "2.0 set plug 2 sonar\ndc_input 0x01 0.5\n"},
    // A trigger sensor on socket 3: the level up twice (2.7 V), one test
    // triggered; Up once more after the picture.
    {.name = "trigger",
     .reach = {"", "", "", "", "UP", "UP", "F3"},
     .powerdown_minutes = POWERDOWN_MINUTES,
     .after = {"UP"},
     .out_after = "Trigger Value : 236 ",
     .journal_after = "",
     .scenario = "2.0 set plug 3 zintar5\n2.5 set dc_input 0x04 1.0\n4.5 set dc_input 0x04 3.0\n"},
    // The results of a timed measurement (logon, the Signal Menu's Dynamic
    // line, Measure: 3 s; Left does nothing there); F1 back to the timed
    // screen they came from.
    {.name = "timed-results",
     .reach = {"ENTER", "",        "", "", "F2", "", "DOWN", "DOWN", "ENTER", "",    "",
               "",      "MEASURE", "", "", "",   "", "",     "",     "",      "LEFT"},
     .powerdown_minutes = POWERDOWN_MINUTES,
     .after = {"F1"},
     .out_after = "BackToOldMenu: back to sensor US menu on channel 1, smenu 1",
     .journal_after = "",
     .demo = true,
     .scenario = "signal 1 dbuv 60 39000\n",
     .wake = "LEFT",
     .picture_late_s = RECORDING_HOLDS_GUARD_S},
    // The report of a tank test's interval test (a time of 0: complete at
    // its first window), from the Test line of the tank test's mode menu;
    // Save asks where to store it.
    {.name = "interval-report",
     .reach = {"F2", "", "DOWN", "", "ENTER", "", "", "", "MEASURE", "", "", "", "", "LEFT"},
     .powerdown_minutes = POWERDOWN_MINUTES,
     .after = {"SAVE"},
     .out_after = "pass here 8 ",
     .journal_after = "",
     .demo = true,
     .scenario = "device_variant tank_test\nplug 2 dweln73\nsignal 2 dbuv 80 39000\neeprom_byte 405 0\n",
     .wake = "LEFT",
     .picture_late_s = RECORDING_HOLDS_GUARD_S},
    // The hatch test's leak types over the read-out, asked by Save on the
    // resumed survey's leak step, the second line selected; F1 closes the
    // menu.
    {.name = "hatch-leak-types",
     .reach = {"ENTER", "", "ON", "", "DOWN", "", "ENTER", "", "DOWN", "DOWN", "DOWN", "",
               "ENTER", "", "",   "", "F2",   "", "",      "", "SAVE", "",     "DOWN"},
     .powerdown_minutes = POWERDOWN_MINUTES,
     .after = {"F1"},
     .out_after = "ExternalTriggerMenu, submenu=5",
     .journal_after = "",
     .demo = true,
     .scenario = "device_variant hatch_test\nsignal 1 dbuv 40 39000\n"},
};

#undef SETTINGS
#undef SYSTEM_INFO

std::string keys_from(double* t, const std::vector<const char*>& names)
{
    std::string out;
    for (const char* k : names) {
        // An accessory plug is one code, without a release.
        if (strstr(k, "PLUG") != nullptr)
            out += std::to_string(*t) + " " + k + "\n";
        else if (*k != '\0')  // "" waits half a second
            out += key_stroke(*t, k);
        *t += 0.5;
    }
    return out;
}

struct CoveredRun {
    InstrumentRun run;
    std::vector<Picture> pictures;
    std::string out_after_picture;
};

// The picture before the covering one is the one on show after it.
void expect_screen_back(const CoveredRun& r, const std::string& covering)
{
    Picture cover{};
    ASSERT_TRUE(golden_image(covering, &cover));
    size_t at = 0;
    while (at < r.pictures.size() && r.pictures[at] != cover)
        ++at;
    ASSERT_GT(at, 0u) << "no " << covering << " picture";
    size_t back = at;
    while (back < r.pictures.size() && r.pictures[back] == cover)
        ++back;
    ASSERT_LT(back, r.pictures.size());
    // A screen may come in two refreshes, as when it opens (the power-down
    // screen's bar is drawn on the panel after its structure).
    const bool same = r.pictures[at - 1] == r.pictures[back] ||
        (back + 1 < r.pictures.size() && r.pictures[at - 1] == r.pictures[back + 1]);
    EXPECT_TRUE(same) << "pictures " << back << " and " << back + 1 << " differ from " << at - 1;
    EXPECT_FALSE(has(r.run.out, "unknown return menu"));
}

void expect_keys_act(const CoveredRun& r, const CoveredScreen& s)
{
    EXPECT_EQ(r.run.status, 0) << r.run.err;
    EXPECT_TRUE(has(r.out_after_picture, s.out_after)) << r.out_after_picture;
    if (*s.journal_after != '\0') {
        EXPECT_TRUE(journal_has(r.run, s.journal_after));
    }
}

std::string after(const std::string& out, const std::string& mark)
{
    const size_t at = out.find(mark);
    return at == std::string::npos ? "" : out.substr(at);
}

// The demo database of the row, changed by its statements.
void prepare(InstrumentRun* run, const CoveredScreen& s)
{
    run->demo = s.demo;
    if (*s.demo_sql != '\0') {
        ASSERT_EQ(prepare_demo_db_with(*run, s.demo_sql), "");
    }
}

double reach_start(const CoveredScreen& s) { return s.reach_at > 0 ? s.reach_at : s.demo ? 3.0 : 1.0; }

void PrintTo(const CoveredScreen& s, std::ostream* os) { *os << s.name; }

class CoveredScreenReturn : public testing::TestWithParam<CoveredScreen> {};

TEST_P(CoveredScreenReturn, AfterTheLowBatteryPicture)
{
    const CoveredScreen& s = GetParam();
    CoveredRun r;
    r.run.root = test_root(std::string("low-battery-") + s.name);
    prepare(&r.run, s);
    const std::string mirror = r.run.root + "/mirror.bin";
    double t = reach_start(s);
    std::string k = keys_from(&t, s.reach);
    double t_after = LOW_PICTURE_GONE_S + s.picture_late_s + 1;
    k += keys_from(&t_after, s.after);
    r.run.scenario = "lcd_mirror_file " + mirror +
        "\nsignal 1 dbuv 36 39000\nbattery_current 0\nbattery_voltage 4.70\n" + s.scenario + k;
    r.run.until_s = t_after + 1;
    run_instrument(r.run);
    r.pictures = mirror_pictures(mirror);
    r.out_after_picture = after(r.run.out, "Created low battery menu.\n");
    EXPECT_EQ(count_of(r.run.out, "Created low battery menu.\n"), 1u) << r.run.out;
    expect_screen_back(r, "low_battery_81");
    expect_keys_act(r, s);
}

TEST_P(CoveredScreenReturn, AfterThePowerDownWarning)
{
    // The key that ends the warning acts on the screen as well: Save only
    // ends it, except on the message box, which it closes as it would
    // without the warning; a screen whose Save acts has a key of its own.
    const CoveredScreen& s = GetParam();
    if (!s.powerdown)
        GTEST_SKIP() << "the warning never comes while " << s.name << " is on show";
    CoveredRun r;
    r.run.root = test_root(std::string("powerdown-") + s.name);
    prepare(&r.run, s);
    const std::string mirror = r.run.root + "/mirror.bin";
    double t = reach_start(s);
    std::string k = keys_from(&t, s.reach);
    const double warning = t - 0.5 + 60.0 * s.powerdown_minutes;
    double t_after = warning + 4;
    k += key_stroke(warning + 2, s.wake) + keys_from(&t_after, s.after);
    r.run.scenario = "lcd_mirror_file " + mirror + "\nsignal 1 dbuv 36 39000\n" + s.scenario + k;
    r.run.until_s = t_after + 1;
    run_instrument(r.run);
    r.pictures = mirror_pictures(mirror);
    r.out_after_picture = after(r.run.out, " AutoPowerDown Menu/smenu : ");
    EXPECT_EQ(count_of(r.run.out, " AutoPowerDown Menu/smenu : "), 1u) << r.run.out;
    expect_screen_back(r, "powerdown_warning");
    expect_keys_act(r, s);
}

INSTANTIATE_TEST_SUITE_P(Screens, CoveredScreenReturn, testing::ValuesIn(covered_screens),
                         [](const testing::TestParamInfo<CoveredScreen>& row) {
                             std::string n;
                             for (const char* c = row.param.name; *c != '\0'; ++c)
                                 if (*c != '-')
                                     n += *c;
                             return n;
                         });

}  // namespace
