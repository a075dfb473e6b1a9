// The screen tour: every screen the whole program reaches by keys and
// scenario lines on the simulated board, each drawn in every language its
// device variant offers and put to the layout check.  A row names its keys
// (half a second apart from 1 s on, from 3 s on the demo databases, where
// the first Enter logs the operator on), its scenario lines, its variant
// and the structure its picture shows; the language and the icon menu
// style are set before, each in a run of its own, by the settings menu's
// keys.  Every row must reach its structure; its findings are listed in
// the test's output, and with QORDA_SCREEN_TOUR_FAILS each one fails the
// row.  With QORDA_SCREEN_TOUR_PICTURES=DIR the pictures are kept for the
// contact sheets (the build target screen_tour_sheet).  With QORDA_KEY_COST=DIR
// each row measures what a key stroke costs on its screen instead
// (support/key_cost.h, bench/key_cost.sh).
#include "support/golden.h"
#include "support/instrument_run.h"
#include "support/key_cost.h"
#include "support/layout_run.h"
#include "scenario/hatch_keys.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "design_ids.h"

namespace {

using Keys = std::vector<std::string>;

struct TourRow {
    std::string name;
    Keys keys;
    uint16_t structure;  // on show in the picture reached
    std::string scenario = "";  // more scenario lines (a sensor plugged, a value)
    double settle_s = 0.5;  // after the last key, until the picture taken
    bool icons = false;  // the menus in icons (the LCD menu's menu style)
    int variant = 0;  // in variants[]
    // Only the first language: the picture comes before the parameter
    // memory, and with it the language, is read.
    bool first_language_only = false;
    std::string sql = "";  // run on the demo route database before the start
    std::string hatch_sql = "";  // run on the demo hatch test database before the start
    // The keys the screen goes on by on its road, for the key-cost
    // benchmark (support/key_cost.h); none: the one of its structure.
    Keys way_on = {};
};

// The row with the keys its screen goes on by.
TourRow going_on_by(TourRow row, const Keys& way_on)
{
    row.way_on = way_on;
    return row;
}

// A device variant the tour visits: its scenario line, whether it starts on
// the demo databases (and then with the operator logon's Enter, keys from
// 3 s on), the keys from its first screen to the settings menu's first
// line, and the languages it offers.
struct Variant {
    const char* scenario;
    bool demo;
    Keys to_settings;
    int languages;  // en, nl, fr, de, it, es, then ru
};

enum { STANDARD, STANDARD_DEMO, LUBRICATION, HATCH_TEST, TANK_TEST, NO_INTERNAL_SENSOR, TANK_TEST_DEMO };

const Variant variants[] = {
    {"", false, {"ENTER", "DOWN", "ENTER"}, 6},
    {"", true, {"ENTER", "ENTER", "DOWN", "ENTER"}, 6},
    {"device_variant lubrication\n", true, {"ENTER", "F1", "DOWN", "DOWN", "DOWN", "ENTER"}, 7},
    {"device_variant hatch_test\n", true, {"ENTER", "ENTER", "ENTER"}, 6},
    {"device_variant tank_test\nplug 2 dweln73\nsignal 2 dbuv 80 39000\neeprom_byte 405 1\n",
     false,
     {"ENTER", "DOWN", "ENTER"},
     6},
    {"device_variant no_internal_sensor\n", false, {"ENTER", "DOWN", "ENTER"}, 6},
    {"device_variant tank_test\nplug 2 dweln73\nsignal 2 dbuv 80 39000\neeprom_byte 405 1\n",
     true,
     {"ENTER", "DOWN", "ENTER"},
     6},
};

// In a row's keys: half a second without a key (a sensor's detection).
const char* const PAUSE = "";

// Key strokes half a second apart from t on.
std::string keys(double* t, const Keys& names)
{
    std::string out;
    for (const std::string& k : names) {
        if (k != PAUSE)
            out += key_stroke(*t, k);
        *t += 0.5;
    }
    return out;
}

// The settings menu's language screen, its line language on, kept in the
// parameter memory of the root for the next start.
void set_language(const std::string& root, int language, const Variant& v)
{
    double t = v.demo ? 3.0 : 1.0;
    Keys k = v.to_settings;
    k.insert(k.end(), {"DOWN", "ENTER"});
    for (int i = 0; i < language; ++i)
        k.push_back("DOWN");
    k.push_back("ENTER");
    InstrumentRun run;
    run.root = root;
    run.scenario = v.scenario + std::string("signal 1 dbuv 40 39000\n") + keys(&t, k);
    run.until_s = t + 0.5;
    run_instrument(run);
    ASSERT_EQ(run.status, 0) << run.err;
}

// The LCD menu's menu style set to icons, kept for the next start.
void set_icon_menus(const std::string& root, const Variant& v)
{
    double t = v.demo ? 3.0 : 1.0;
    Keys k = v.to_settings;
    k.insert(k.end(), {"DOWN", "DOWN", "DOWN", "ENTER", "RIGHT", "RIGHT", "UP", "ENTER"});
    InstrumentRun run;
    run.root = root;
    run.scenario = v.scenario + std::string("signal 1 dbuv 40 39000\n") + keys(&t, k);
    run.until_s = t + 0.5;
    run_instrument(run);
    ASSERT_EQ(run.status, 0) << run.err;
}

// With QORDA_SCREEN_TOUR_PICTURES=DIR each picture of the tour is kept as
// DIR/<language>/<NNN>_<row>_<findings>.pic, the 1024 bytes of the panel,
// for the contact sheets (tools/tour_sheet_main.cpp).
void keep_picture(int index, const std::string& row, int language, const ScreenLayout& screen)
{
    const char* dir = std::getenv("QORDA_SCREEN_TOUR_PICTURES");
    if (dir == nullptr || *dir == '\0')
        return;
    const std::string folder = std::string(dir) + "/" + std::to_string(language);
    ::mkdir(dir, 0755);
    ::mkdir(folder.c_str(), 0755);
    char name[160];
    std::snprintf(name, sizeof name, "/%03d_%s_%zu.pic", index, row.c_str(), screen.findings.size());
    write_file(folder + name, std::string(reinterpret_cast<const char*>(screen.picture.data()), screen.picture.size()));
}

// The keys k, then key n times.
Keys then(Keys k, const std::string& key, int n = 1)
{
    for (int i = 0; i < n; ++i)
        k.push_back(key);
    return k;
}

// The keys k, then more.
Keys and_then(Keys k, const Keys& more)
{
    k.insert(k.end(), more.begin(), more.end());
    return k;
}

// From the ultrasound screen: the main menu, the settings line, the
// settings menu on its first line, then n lines down and Enter.
Keys settings_line(int n) { return then(then({"ENTER", "DOWN", "ENTER"}, "DOWN", n), "ENTER"); }

// The sensors the simulated board plugs by name (board/sim/sim_plug.cpp),
// each with the screen its plug opens on socket 2 and on socket 3 (the
// not-on-this-socket picture where the socket does not take it).
struct Plug {
    const char* sensor;
    uint16_t socket2;
    uint16_t socket3;
};

const Plug plugs[] = {
    {"sonvek54", GuiStruct_SensorUsScreen, GuiStruct_SensorNotOnSocket3},
    {"sonvek53", GuiStruct_SensorUsScreen, GuiStruct_SensorNotOnSocket3},
    {"sonvek55", GuiStruct_SensorUsScreen, GuiStruct_SensorNotOnSocket3},
    {"sonvek56", GuiStruct_SensorUsScreen, GuiStruct_SensorNotOnSocket3},
    {"sonvek52", GuiStruct_SensorUsScreen, GuiStruct_SensorNotOnSocket3},
    {"sonar", GuiStruct_SonarScreen, GuiStruct_SensorNotOnSocket3},
    {"sonvek57", GuiStruct_SensorUsScreen, GuiStruct_SensorUsScreen},
    {"zintar5", GuiStruct_SensorNotOnSocket2, GuiStruct_TriggerScreen},
    {"dweln53", GuiStruct_SensorUsScreen, GuiStruct_SensorNotOnSocket3},
    {"dweln58", GuiStruct_SensorNotOnSocket2, GuiStruct_SensorUsScreen},
    {"accelerometer", GuiStruct_SensorNotOnSocket2, GuiStruct_SensorAccelScreen},
    {"flenvo5qal3", GuiStruct_MassFlowScreen, GuiStruct_SensorNotOnSocket3},
    {"flenvo5qir4", GuiStruct_MassFlowScreen, GuiStruct_SensorNotOnSocket3},
    {"flenvo5qir6", GuiStruct_MassFlowScreen, GuiStruct_SensorNotOnSocket3},
    {"flenvo5qal5", GuiStruct_MassFlowScreen, GuiStruct_SensorNotOnSocket3},
    {"flenvo5", GuiStruct_MassFlowScreen, GuiStruct_SensorNotOnSocket3},
    {"thermocouple", GuiStruct_UnknownSensor, GuiStruct_SensorNotOnSocket3},
    {"dba", GuiStruct_UnknownSensor, GuiStruct_SensorNotOnSocket3},
    {"gorvel4", GuiStruct_SensorNotOnSocket2, GuiStruct_SensorUsScreen},
    {"tivmar5k20", GuiStruct_SensorUsScreen, GuiStruct_SensorNotOnSocket3},
    {"tivmar5w", GuiStruct_SensorUsScreen, GuiStruct_SensorNotOnSocket3},
    {"tivmar5k40", GuiStruct_SensorUsScreen, GuiStruct_SensorNotOnSocket3},
    {"tivmar5k60", GuiStruct_SensorUsScreen, GuiStruct_SensorNotOnSocket3},
    {"tivmar5kx", GuiStruct_SensorUsScreen, GuiStruct_SensorNotOnSocket3},
    {"humidity", GuiStruct_HumidityScreen, GuiStruct_HumidityScreen},
    {"kembli5", GuiStruct_SensorUsScreen, GuiStruct_SensorNotOnSocket3},
    {"smart34", GuiStruct_SensorUsScreen, GuiStruct_SensorNotOnSocket3},
    {"orvask5", GuiStruct_SensorUsScreen, GuiStruct_SensorNotOnSocket3},
    {"orvask7", GuiStruct_SensorUsScreen, GuiStruct_SensorNotOnSocket3},
    {"kembli7", GuiStruct_SensorUsScreen, GuiStruct_SensorNotOnSocket3},
    {"tivmar7k20", GuiStruct_SensorUsScreen, GuiStruct_SensorNotOnSocket3},
    {"tivmar7w", GuiStruct_SensorUsScreen, GuiStruct_SensorNotOnSocket3},
    {"tivmar7k40", GuiStruct_SensorUsScreen, GuiStruct_SensorNotOnSocket3},
    {"tivmar7k60", GuiStruct_SensorUsScreen, GuiStruct_SensorNotOnSocket3},
    {"tivmar7kx", GuiStruct_SensorUsScreen, GuiStruct_SensorNotOnSocket3},
    {"unctor5", GuiStruct_SensorUsScreen, GuiStruct_SensorNotOnSocket3},
    {"prevna7", GuiStruct_SensorUsScreen, GuiStruct_SensorNotOnSocket3},
    {"dweln73", GuiStruct_SensorUsScreen, GuiStruct_SensorNotOnSocket3},
    {"dweln78", GuiStruct_SensorNotOnSocket2, GuiStruct_SensorUsScreen},
    {"unknown", GuiStruct_SensorNotOnSocket2, GuiStruct_SensorNotOnSocket3},
};

// On the hatch test instrument's demo databases: the logon, ON, the hatch
// entry, Down three times to the overview of surveys and Enter on the open
// one; the leak step's Save opens the leak menu, "Spot Leak" the drawing of
// the position, where Down three times and Right move the dot.
const std::string hatch_overview = key_stroke(1.0, "ENTER") + key_stroke(2.0, "ON") + key_stroke(3.0, "DOWN") +
    key_stroke(4.0, "ENTER") + strokes(5.0, 0.5, {"DOWN", "DOWN", "DOWN"}) + key_stroke(7.0, "ENTER");
const std::string hatch_drawing = hatch_overview + strokes(8.0, 2.0, {"F2", "SAVE"}) +
    strokes(11.0, 0.3, {"DOWN", "DOWN", "DOWN"}) + key_stroke(12.0, "ENTER") +
    strokes(13.0, 0.5, {"DOWN", "DOWN", "DOWN", "RIGHT"});

// On the demo route database with the lubrication sensor on socket 2: the
// logon, the main menu's planned survey, the greasing round on its first
// point, then Enter the lubrication assistant, Enter its initial reading's
// screen, Enter records, Enter stores it, F2 the guided mode's Add grease.
// Each key with the pause after it.
std::string lube_keys(size_t count)
{
    static const std::pair<const char*, double> script[] = {
        {"ENTER", 1.1}, {"F1", 0.3},    {"ENTER", 0.3}, {"DOWN", 0.3},  {"DOWN", 0.3},
        {"DOWN", 0.3},  {"DOWN", 1.0},  {"ENTER", 0.6}, {"DOWN", 0.4},  {"ENTER", 1.6},
        {"ENTER", 2.1}, {"ENTER", 2.1}, {"ENTER", 3.1}, {"ENTER", 4.1}, {"F2", 1.1},
    };
    std::string out = "signal 2 dbuv 65 39000\nplug 2 unctor5\n";
    double t = 3.0;
    for (size_t i = 0; i < count && i < std::size(script); ++i) {
        out += key_stroke(t, script[i].first);
        t += script[i].second;
    }
    return out;
}

// A timed script of keys and settings from the demo variants' first key
// (3 s): each key a stroke, each setting a scenario line, then a pause.
// A row takes its picture just before the script's next step would come.
struct Timeline {
    std::string text;
    double t = 3.0;
    Timeline& key(const char* name, double pause)
    {
        text += key_stroke(t, name);
        t += pause;
        return *this;
    }
    Timeline& set(const std::string& setting, double pause)
    {
        text += std::to_string(t) + " set " + setting + "\n";
        t += pause;
        return *this;
    }
    // A row on the variant v whose picture is the one on show at the end.
    TourRow row(const std::string& name, uint16_t structure, int v) const
    {
        return {name, {}, structure, text, t - 3.0 - 0.1, false, v};
    }
};

// On the lubrication instrument's demo databases with the lubrication
// sensor on socket 2 at level dbuv, the first count steps of: the logon
// (the sensor's screen), F1 the temperature screen, Enter the main menu,
// Enter its work orders, Down to the greasing round, Enter its first point,
// Enter the assistant, Enter its measurement screen, Enter records the
// initial reading, Enter stores it: the alarm's verdict on it.
Timeline lube_instrument(const char* dbuv, size_t count = 10)
{
    static const std::pair<const char*, double> script[] = {
        {"ENTER", 1.1}, {"F1", 0.3},    {"ENTER", 0.6}, {"ENTER", 0.6}, {"DOWN", 0.4},
        {"ENTER", 1.6}, {"ENTER", 2.1}, {"ENTER", 2.1}, {"ENTER", 3.1}, {"ENTER", 4.1},
    };
    Timeline s;
    s.text = std::string("signal 2 dbuv ") + dbuv + " 39000\nplug 2 unctor5\n";
    for (size_t i = 0; i < count && i < std::size(script); ++i)
        s.key(script[i].first, script[i].second);
    return s;
}

// The guided mode (F2) from the verdict, three steps of Add grease, each
// step's level set half a second into its wait: the end screen's verdict.
Timeline lube_instrument_guided(const char* m0, const char* const (&steps)[3])
{
    Timeline s = lube_instrument(m0).key("F2", 1.1);
    for (int k = 0; k < 3; ++k)
        s.key("ENTER", 0.5).set(std::string("signal 2 dbuv ") + steps[k] + " 39000", k == 2 ? 9.5 : 7.5);
    return s;
}

// The free mode (F3) from the verdict, three steps, the operator's Up
// counting each step's shots (none, two, one) before its Enter: the bar
// graph of the four levels.
Timeline lube_instrument_free(const char* m0, const char* const (&steps)[3])
{
    Timeline s = lube_instrument(m0).key("F3", 1.1);
    const int shots[3] = {0, 2, 1};
    for (int k = 0; k < 3; ++k) {
        for (int i = 0; i < shots[k]; ++i)
            s.key("UP", 0.5);
        s.key("ENTER", 0.5).set(std::string("signal 2 dbuv ") + steps[k] + " 39000", 7.6);
    }
    return s;
}

// A row on the hatch test instrument whose keys and settings run at their
// own times from the logon at 1 s, its picture the one on show at at_s;
// the emitters heard at 110 dBuV, within the functional test's window.
TourRow hatch_row(const std::string& name, uint16_t structure, const std::string& script, double at_s)
{
    return {name, {}, structure, "signal 1 dbuv 110 39000\n" + script, at_s - 3.0, false, HATCH_TEST};
}

// The same on the demo hatch test database changed by sql first.
TourRow hatch_row_on(const std::string& name, uint16_t structure, const std::string& sql, const std::string& script,
                     double at_s)
{
    TourRow r = hatch_row(name, structure, script, at_s);
    r.hatch_sql = sql;
    return r;
}

// Every row of the tour, the most used screens first.
std::vector<TourRow> tour_rows()
{
    std::vector<TourRow> rows = {
        going_on_by({"UltrasoundScreen", {}, GuiStruct_SensorUsScreen}, {"MEASURE"}),
        {"UltrasoundScreenLoud", {}, GuiStruct_SensorUsScreen, "signal 1 dbuv 120 39000\n", 1.0},
        {"MainMenu", {"ENTER"}, GuiStruct_MainTextMenu},
    };
    // Each line of the main menu and of the settings menu active, in text
    // and in icons.
    static const char* const main_lines[] = {"Return",        "Settings",          "SystemInfo", "NodeTree",
                                             "PlannedSurvey", "ConditionalSurvey", "Messaging"};
    for (int i = 1; i < 7; ++i)
        rows.push_back(
            {std::string("MainMenuLine") + main_lines[i], then({"ENTER"}, "DOWN", i), GuiStruct_MainTextMenu});
    for (int i = 0; i < 7; ++i)
        rows.push_back({std::string("MainIconMenu") + main_lines[i], then({"ENTER"}, "RIGHT", i),
                        GuiStruct_IconMenuBackground, "", 0.5, true});
    static const char* const settings_lines[] = {"Return",    "Language", "TimeDate",      "Lcd",
                                                 "PowerDown", "Network",  "FactoryRestore"};
    rows.push_back({"SettingsMenu", {"ENTER", "DOWN", "ENTER"}, GuiStruct_SettingsTextMenu});
    for (int i = 1; i < 7; ++i)
        rows.push_back({std::string("SettingsMenuLine") + settings_lines[i],
                        then({"ENTER", "DOWN", "ENTER"}, "DOWN", i), GuiStruct_SettingsTextMenu});
    for (int i = 0; i < 7; ++i)
        rows.push_back({std::string("SettingsIconMenu") + settings_lines[i],
                        then({"ENTER", "RIGHT", "ENTER"}, "RIGHT", i), GuiStruct_IconMenuBackground, "", 0.5, true});
    // The settings pages.
    const TourRow pages[] = {
        {"LanguageMenu", settings_line(1), GuiStruct_LanguageMenu},
        {"TimeDate", settings_line(2), GuiStruct_TimeDate},
        {"LcdMenu", settings_line(3), GuiStruct_LcdMenu},
        {"PowerDownMenu", settings_line(4), GuiStruct_PowerDownMenu},
        {"NetworkMenu", settings_line(5), GuiStruct_NetworkMenu},
        {"FactorySettings", settings_line(6), GuiStruct_FactorySettings},
        {"LcdMenuStyleField", then(settings_line(3), "RIGHT", 2), GuiStruct_LcdMenu},
        {"PowerDownMenuEdited", then(settings_line(4), "UP", 1), GuiStruct_PowerDownMenu},
        {"TimeDateEdited", then(settings_line(2), "RIGHT", 1), GuiStruct_TimeDate},
        {"NetworkMenuSecondField", then(settings_line(5), "DOWN", 1), GuiStruct_NetworkMenu},
    };
    rows.insert(rows.end(), std::begin(pages), std::end(pages));
    // The system information's pages.
    const TourRow info[] = {
        {"SystemInfo", {"ENTER", "DOWN", "DOWN", "ENTER"}, GuiStruct_CalibrationInfo},
        {"SystemInfoBattery", {"ENTER", "DOWN", "DOWN", "ENTER", "DOWN"}, GuiStruct_BatteryInfo},
        {"SystemInfoHardware", then({"ENTER", "DOWN", "DOWN", "ENTER"}, "DOWN", 2), GuiStruct_HardwareInfo},
        {"SystemInfoSoftware", then({"ENTER", "DOWN", "DOWN", "ENTER"}, "DOWN", 3), GuiStruct_SoftwareInfo},
        {"SystemInfoDatabase", then({"ENTER", "DOWN", "DOWN", "ENTER"}, "DOWN", 4), GuiStruct_DatabaseInfo},
        {"SystemInfoSensors", then({"ENTER", "DOWN", "DOWN", "ENTER"}, "DOWN", 5), GuiStruct_ExtSensorInfoTwo},
    };
    rows.insert(rows.end(), std::begin(info), std::end(info));
    // The route tree, the surveys and the messages, on the demo database.
    const Keys menu = {"ENTER", "ENTER"};  // the logon, then the main menu
    // The route tree, then down its branches to the first point with measurements.
    const Keys to_point =
        and_then(then(then(menu, "DOWN", 3), "ENTER"), {"RIGHT", "DOWN", "RIGHT", "DOWN", "RIGHT", "DOWN"});
    const TourRow route[] = {
        {"Logon", {}, GuiStruct_ListScreen, "", 1.0, false, STANDARD_DEMO},
        {"NodeTree", then(then(menu, "DOWN", 3), "ENTER"), GuiStruct_RouteTree, "", 1.0, false, STANDARD_DEMO},
        {"NodeTreeOpened", then(then(menu, "DOWN", 3), "ENTER", 2), GuiStruct_RouteTree, "", 1.0, false, STANDARD_DEMO},
        {"NodeTreeDown", then(then(then(menu, "DOWN", 3), "ENTER", 2), "DOWN", 2), GuiStruct_RouteTree, "", 1.0, false,
         STANDARD_DEMO},
        {"PlannedSurveyLists", then(then(menu, "DOWN", 4), "ENTER"), GuiStruct_SurveyListChooser, "", 1.0, false,
         STANDARD_DEMO},
        {"PlannedSurvey", then(then(menu, "DOWN", 4), "ENTER", 2), GuiStruct_SurveyItem, "", 1.0, false, STANDARD_DEMO},
        {"SurveyAlarmList", then(then(then(menu, "DOWN", 4), "ENTER", 2), "F2"), GuiStruct_ListScreen, "", 1.0, false,
         STANDARD_DEMO},
        {"SurveyNarrativeList", then(then(then(menu, "DOWN", 4), "ENTER", 2), "F3"), GuiStruct_ListScreen, "", 1.0,
         false, STANDARD_DEMO},
        {"NodeTreePlant", then(then(then(menu, "DOWN", 3), "ENTER"), "RIGHT"), GuiStruct_RouteTree, "", 1.0, false,
         STANDARD_DEMO},
        {"RouteMeasList", then(to_point, "RIGHT"), GuiStruct_RouteMeasList, "", 1.0, false, STANDARD_DEMO},
        {"RouteMeasListSecondLine", and_then(to_point, {"RIGHT", "DOWN"}), GuiStruct_RouteMeasList, "", 1.0, false,
         STANDARD_DEMO},
        {"MeasurementDetail", and_then(to_point, {"RIGHT", "ENTER"}), GuiStruct_DetailUltrasound, "", 1.0, false,
         STANDARD_DEMO},
        {"ConditionalSurveyLists", then(then(menu, "DOWN", 5), "ENTER"), GuiStruct_SurveyListChooser, "", 1.0, false,
         STANDARD_DEMO},
        {"Messaging", then(then(menu, "DOWN", 6), "ENTER"), GuiStruct_ListScreen, "", 1.0, false, STANDARD_DEMO},
        {"NodeTreeNoRoute", {"ENTER", "DOWN", "DOWN", "DOWN", "ENTER"}, GuiStruct_PopupNoRoute},
        {"PlannedSurveyNoRoute", then(then({"ENTER"}, "DOWN", 4), "ENTER"), GuiStruct_PopupNoRoute},
    };
    rows.insert(rows.end(), std::begin(route), std::end(route));
    // The ultrasound screen's menus, settings and questions.
    const TourRow us[] = {
        {"SignalMenu", {"F2"}, GuiStruct_SignalTextMenu},
        {"SignalMenuVariableMixerLine", {"F2", "DOWN"}, GuiStruct_SignalTextMenu},
        {"SignalMenuDynamicLine", {"F2", "DOWN", "DOWN"}, GuiStruct_SignalTextMenu},
        {"StaticMode", {"F2", "ENTER"}, GuiStruct_SensorUsScreen},
        {"VariableMixer", {"F2", "DOWN", "ENTER"}, GuiStruct_SensorUsVarMixer},
        {"Dynamic", {"F2", "DOWN", "DOWN", "ENTER"}, GuiStruct_SensorUsTimedScreen},
        {"DynamicLoud",
         {"F2", "DOWN", "DOWN", "ENTER"},
         GuiStruct_SensorUsTimedScreen,
         "signal 1 dbuv 120 39000\n",
         1.0},
        {"UltrasoundSettings", {"F3"}, GuiStruct_SensorSettingsFreeRMS},
        {"UltrasoundSettingsSaved", {"F3", "F1"}, GuiStruct_PopupSettingsSaved, "", 0.2},
        {"ConfirmShutdown", {"ON"}, GuiStruct_PopupConfirmShutdown},
    };
    rows.insert(rows.end(), std::begin(us), std::end(us));
    // The other measurement screens of the instrument itself.
    const TourRow own[] = {
        {"InternalTemperature", {"F1"}, GuiStruct_InternalTempScreen, "ir_temperature 25.0\n"},
        {"InternalTemperatureHot", {"F1"}, GuiStruct_InternalTempScreen, "ir_temperature 999.9\n"},
        {"InternalTemperatureSettings", {"F1", "F3"}, GuiStruct_SensorSettingsIntTemp, "ir_temperature 25.0\n"},
        {"SpeedScreen", {"F1", "F1", "F2"}, GuiStruct_SpeedScreen, "rpm 6000\n", 3.0},
        {"SpeedScreenFast", {"F1", "F1", "F2"}, GuiStruct_SpeedScreen, "rpm 99999\n", 3.0},
        {"SpeedScreen20000", {"F1", "F1", "F2"}, GuiStruct_SpeedScreen, "rpm 20000\n", 3.0},
        {"SpeedScreen150000", {"F1", "F1", "F2"}, GuiStruct_SpeedScreen, "rpm 150000\n", 3.0},
    };
    rows.insert(rows.end(), std::begin(own), std::end(own));
    // Each device variant's own screens.
    const TourRow own_screens[] = {
        {"LubeLogon", {}, GuiStruct_ListScreen, "", 1.0, false, LUBRICATION},
        {"LubeMainMenu", {"ENTER", "F1"}, GuiStruct_MainTextMenu, "", 0.5, false, LUBRICATION},
        {"LubeMainMenuUnfinishedOrders", {"ENTER", "F1", "DOWN"}, GuiStruct_MainTextMenu, "", 0.5, false, LUBRICATION},
        {"LubeMainMenuFunctionalTest",
         {"ENTER", "F1", "DOWN", "DOWN"},
         GuiStruct_MainTextMenu,
         "",
         0.5,
         false,
         LUBRICATION},
        {"LubeMainMenuSettings",
         {"ENTER", "F1", "DOWN", "DOWN", "DOWN"},
         GuiStruct_MainTextMenu,
         "",
         0.5,
         false,
         LUBRICATION},
        {"LubeMainMenuSystemInfo",
         {"ENTER", "F1", "DOWN", "DOWN", "DOWN", "DOWN"},
         GuiStruct_MainTextMenu,
         "",
         0.5,
         false,
         LUBRICATION},
        {"LubeWorkOrders", {"ENTER", "F1", "ENTER"}, GuiStruct_SurveyListChooser, "", 1.0, false, LUBRICATION},
        {"LubeFunctionalTest",
         {"ENTER", "F1", "DOWN", "DOWN", "ENTER"},
         GuiStruct_SensorUsScreen,
         "",
         1.0,
         false,
         LUBRICATION},
        {"LubeSettingsMenu",
         {"ENTER", "F1", "DOWN", "DOWN", "DOWN", "ENTER"},
         GuiStruct_SettingsTextMenu,
         "",
         0.5,
         false,
         LUBRICATION},
        {"LubeLanguageMenu",
         {"ENTER", "F1", "DOWN", "DOWN", "DOWN", "ENTER", "DOWN", "ENTER"},
         GuiStruct_LanguageMenu,
         "",
         0.5,
         false,
         LUBRICATION},
        {"HatchLogon", {}, GuiStruct_ListScreen, "", 1.0, false, HATCH_TEST},
        {"HatchOnKeyMenu", {"ENTER"}, GuiStruct_OnKeyTextMenu, "", 0.5, false, HATCH_TEST},
        {"HatchMainMenu", {"ENTER", "ENTER"}, GuiStruct_HatchMainTextMenu, "", 0.5, false, HATCH_TEST},
        {"HatchMainMenuSystemInfo",
         {"ENTER", "ENTER", "DOWN"},
         GuiStruct_HatchMainTextMenu,
         "",
         0.5,
         false,
         HATCH_TEST},
        {"HatchMainMenuNewSurvey",
         {"ENTER", "ENTER", "DOWN", "DOWN"},
         GuiStruct_HatchMainTextMenu,
         "",
         0.5,
         false,
         HATCH_TEST},
        {"HatchMainMenuBrowse",
         {"ENTER", "ENTER", "DOWN", "DOWN", "DOWN"},
         GuiStruct_HatchMainTextMenu,
         "",
         0.5,
         false,
         HATCH_TEST},
        {"HatchSettingsMenu", {"ENTER", "ENTER", "ENTER"}, GuiStruct_SettingsTextMenu, "", 0.5, false, HATCH_TEST},
        {"HatchNewSurveyShips",
         {"ENTER", "ENTER", "DOWN", "DOWN", "ENTER"},
         GuiStruct_ListScreen,
         "",
         1.0,
         false,
         HATCH_TEST},
        // A hatch survey's steps, keys at their own pace from the logon at 1 s
        // (the picture taken at 3 s + the settling time).
        {"HatchOverview", {}, GuiStruct_SurveyListScreen, hatch_overview, 5.0, false, HATCH_TEST},
        {"HatchLeakStep",
         {},
         GuiStruct_SensorUsHatchScreen,
         hatch_overview + key_stroke(8.0, "F2"),
         6.5,
         false,
         HATCH_TEST},
        {"HatchLeakMenu",
         {},
         GuiStruct_LeakTextMenu,
         hatch_overview + strokes(8.0, 2.0, {"F2", "SAVE"}),
         7.8,
         false,
         HATCH_TEST},
        {"HatchLeakMenuSpotLeak",
         {},
         GuiStruct_LeakTextMenu,
         hatch_overview + strokes(8.0, 2.0, {"F2", "SAVE"}) + strokes(11.0, 0.3, {"DOWN", "DOWN", "DOWN"}),
         8.9,
         false,
         HATCH_TEST},
        {"HatchDrawing", {}, GuiStruct_BriselNavigationScreen, hatch_drawing, 11.8, false, HATCH_TEST},
        {"HatchComment",
         {},
         GuiStruct_BriselComment,
         hatch_drawing + key_stroke(15.0, "ENTER"),
         12.8,
         false,
         HATCH_TEST},
        // The lubrication assistant on the standard instrument's greasing
        // round, the picture just before the next key.
        {"LubeSurvey", {}, GuiStruct_SurveyItem, lube_keys(10), 6.1, false, STANDARD_DEMO},
        {"LubeAssistant", {}, GuiStruct_LubeMain, lube_keys(11), 8.2, false, STANDARD_DEMO},
        {"LubeInitialReading", {}, GuiStruct_SensorUsScreen, lube_keys(12), 10.3, false, STANDARD_DEMO},
        {"LubeInitialResults", {}, GuiStruct_SensorUsLubeResults, lube_keys(13), 13.4, false, STANDARD_DEMO},
        {"LubeAlarmTriggered", {}, GuiStruct_LubeAlarmTriggered, lube_keys(14), 17.5, false, STANDARD_DEMO},
        {"LubeAddGrease", {}, GuiStruct_LubeAddGrease, lube_keys(15), 18.5, false, STANDARD_DEMO},
        {"TankReference", {}, GuiStruct_SensorUsScreen, "", 1.0, false, TANK_TEST},
        {"TankModeMenu", {"F2"}, GuiStruct_TankModeTextMenu, "", 0.5, false, TANK_TEST},
        {"TankModeMenuTest", {"F2", "DOWN"}, GuiStruct_TankModeTextMenu, "", 0.5, false, TANK_TEST},
        {"TankModeMenuWave", {"F2", "DOWN", "DOWN"}, GuiStruct_TankModeTextMenu, "", 0.5, false, TANK_TEST},
        {"TankTest", {"F2", "DOWN", "ENTER"}, GuiStruct_SensorUsPseudoScreen, "", 1.0, false, TANK_TEST},
        {"TankTestSettings",
         {"F2", "DOWN", "ENTER", "F3"},
         GuiStruct_SensorSettingsTankTest,
         "",
         1.0,
         false,
         TANK_TEST},
        {"TankTestRunning",
         {"F2", "DOWN", "ENTER", "MEASURE"},
         GuiStruct_SensorUsPseudoScreen,
         "",
         3.0,
         false,
         TANK_TEST},
        {"TankTestReport",
         {"F2", "DOWN", "ENTER", "MEASURE"},
         GuiStruct_SensorUsIntervalReport,
         "",
         62.0,
         false,
         TANK_TEST},
        {"TankWave", {"F2", "DOWN", "DOWN", "ENTER"}, GuiStruct_SensorUsTimedScreen, "", 1.0, false, TANK_TEST},
        {"NoInternalSensor", {}, GuiStruct_InternalTempScreen, "", 1.0, false, NO_INTERNAL_SENSOR},
        {"NoInternalSensorMainMenu", {"ENTER"}, GuiStruct_MainTextMenu, "", 0.5, false, NO_INTERNAL_SENSOR},
    };
    rows.insert(rows.end(), std::begin(own_screens), std::end(own_screens));
    // The plugged sensors' own menus and settings, keys after the detection.
    const Keys detected = {PAUSE, PAUSE, PAUSE, PAUSE, PAUSE};
    const TourRow sensor_pages[] = {
        {"HumiditySettings", and_then(detected, {"F3"}), GuiStruct_SensorSettingsHumidity, "1.0 set plug 2 humidity\n",
         1.0},
        {"AccelerometerSignalMenu", and_then(detected, {"F2"}), GuiStruct_AccelSignalTextMenu,
         "1.0 set plug 3 accelerometer\n", 1.0},
        {"AccelerometerSettings", and_then(detected, {"F3"}), GuiStruct_SensorSettingsAccelFreeRMS,
         "1.0 set plug 3 accelerometer\n", 1.0},
        {"AccelerometerTimed", and_then(detected, {"F2", "DOWN", "ENTER"}), GuiStruct_SensorAccelTimedScreen,
         "1.0 set plug 3 accelerometer\n", 1.0},
        {"ContactProbeSettings", and_then(detected, {"F3"}), GuiStruct_SensorSettingsContactProbe,
         "1.0 set plug 3 gorvel4\n", 1.0},
        {"TriggerTest", and_then(detected, {"F3"}), GuiStruct_TriggerScreen,
         "1.0 set plug 3 zintar5\n1.5 set dc_input 0x04 1.0\n", 1.0},
    };
    rows.insert(rows.end(), std::begin(sensor_pages), std::end(sensor_pages));
    // The other menus in icons.
    const TourRow icon_menus[] = {
        {"SignalIconMenu", {"F2"}, GuiStruct_IconMenuBackground, "", 0.5, true},
        {"SignalIconMenuDynamic", {"F2", "RIGHT"}, GuiStruct_IconMenuBackground, "", 0.5, true},
        {"SignalIconMenuVariableMixer", {"F2", "RIGHT", "RIGHT"}, GuiStruct_IconMenuBackground, "", 0.5, true},
        {"AccelerometerSignalIconMenu", and_then(detected, {"F2"}), GuiStruct_IconMenuBackground,
         "1.0 set plug 3 accelerometer\n", 1.0, true},
        {"TankModeIconMenu", {"F2"}, GuiStruct_IconMenuBackground, "", 0.5, true, TANK_TEST},
        {"TankModeIconMenuTest", {"F2", "RIGHT"}, GuiStruct_IconMenuBackground, "", 0.5, true, TANK_TEST},
        {"TankModeIconMenuWave", {"F2", "RIGHT", "RIGHT"}, GuiStruct_IconMenuBackground, "", 0.5, true, TANK_TEST},
        {"LubeMainIconMenu", {"ENTER", "F1"}, GuiStruct_IconMenuBackground, "", 0.5, true, LUBRICATION},
        {"LubeMainIconMenuFourthIcon",
         {"ENTER", "F1", "RIGHT", "RIGHT", "RIGHT"},
         GuiStruct_IconMenuBackground,
         "",
         0.5,
         true,
         LUBRICATION},
        {"HatchOnKeyIconMenu", {"ENTER"}, GuiStruct_IconMenuBackground, "", 0.5, true, HATCH_TEST},
    };
    rows.insert(rows.end(), std::begin(icon_menus), std::end(icon_menus));
    // The standard instrument's service pages, its results, the boxes after
    // a store and the farewells.
    const Keys system_info = {"ENTER", "DOWN", "DOWN", "ENTER"};
    const Keys survey = then(then(menu, "DOWN", 4), "ENTER", 2);
    // A reading held and saved into the route tree, the tree opened down to
    // the demo's first point.
    const Keys saved = {"ENTER", "MEASURE", "SAVE", "RIGHT", "DOWN", "RIGHT", "DOWN"};
    // The battery gauge's widest readings: ten bits of voltage, ten bits and
    // a sign of current (2.27 A), its lowest temperature.
    const char* const widest_battery = "battery_voltage 10.23\nbattery_current -2.27\nbattery_temperature -55\n";
    // An accelerometer of 100 mV per g shaken at 40 g and 1 kHz, its
    // supply on.
    const char* const strong_shaking = "signal 3 sine 4.0 1000\ndc_input 0x04 2.18\n3.0 set plug 3 accelerometer\n";
    const TourRow standard_screens[] = {
        // The device block's batch number, month and year at their widest.
        {"ProductionInfo", and_then(then(system_info, "DOWN", 2), {"RIGHT"}), GuiStruct_ProductionInfo,
         "eeprom_byte 19 255\neeprom_byte 20 255\neeprom_byte 21 255\n"},
        {"RawBattery", and_then(system_info, {"DOWN", "RIGHT"}), GuiStruct_RawBattery, widest_battery, 3.0},
        {"Volume", then(to_point, "RIGHT", 2), GuiStruct_VolumeScreen, "", 0.3, false, STANDARD_DEMO},
        {"VolumeLoudest", then(to_point, "RIGHT", 6), GuiStruct_VolumeScreen, "", 0.3, false, STANDARD_DEMO},
        {"SurveyEnd", then(survey, "RIGHT", 12), GuiStruct_SurveyEnd, "", 1.0, false, STANDARD_DEMO},
        // The results of a loud recording, the amplification down to read
        // it whole: three digits before the point.
        {"TimedResults", and_then(then({"ENTER"}, "DOWN", 5), {"F2", "DOWN", "DOWN", "ENTER", "MEASURE"}),
         GuiStruct_SensorUsTimedResults, "signal 1 dbuv 120 39000\n", 5.0, false, STANDARD_DEMO},
        {"AccelerometerTimedResults",
         {"ENTER", PAUSE, PAUSE, PAUSE, PAUSE, "F2", "DOWN", "ENTER", "MEASURE"},
         GuiStruct_SensorAccelResults,
         strong_shaking,
         5.0,
         false,
         STANDARD_DEMO},
        // The main road's keys: the reading held (Save), the route tree
        // opened to store (Enter stores, F1 goes back), with the alarm
        // question to come; the second's reading of the first point of
        // the survey "Full round" (Save stores it).
        going_on_by({"HeldReading", {"ENTER", "MEASURE"}, GuiStruct_SensorUsScreen, "", 0.5, false, STANDARD_DEMO},
                    {"SAVE"}),
        going_on_by({"StorePosition", saved, GuiStruct_RouteTree, "", 1.0, false, STANDARD_DEMO}, {"ENTER", "F1"}),
        going_on_by(
            {"StorePositionAlarm", saved, GuiStruct_RouteTree, "signal 1 dbuv 100 39000\n", 1.0, false, STANDARD_DEMO},
            {"ENTER"}),
        going_on_by({"SurveyHeldReading",
                     and_then(then(then(menu, "DOWN", 4), "ENTER"), {"DOWN", "DOWN", "ENTER", "ENTER", "MEASURE"}),
                     GuiStruct_SensorUsTimedResults, "", 2.0, false, STANDARD_DEMO},
                    {"SAVE"}),
        {"Stored", then(saved, "ENTER"), GuiStruct_PopupStored, "", 0.3, false, STANDARD_DEMO},
        // A reading over the point's danger threshold: the question, then
        // each answer.
        going_on_by({"StoredWithAlarm", then(saved, "ENTER"), GuiStruct_Question, "signal 1 dbuv 100 39000\n", 0.5,
                     false, STANDARD_DEMO},
                    {"ENTER", "F2"}),
        {"StoredWithAlarmAnsweredNo", and_then(saved, {"ENTER", "ENTER"}), GuiStruct_PopupAnswerNo,
         "signal 1 dbuv 100 39000\n", 0.3, false, STANDARD_DEMO},
        {"StoredWithAlarmAnsweredYes", and_then(saved, {"ENTER", "F2"}), GuiStruct_ListScreen,
         "signal 1 dbuv 100 39000\n", 0.5, false, STANDARD_DEMO},
        // The recording of the timed measurement, and the settings of the
        // accelerometer's timed one.
        {"TimedRecording", and_then(then({"ENTER"}, "DOWN", 5), {"F2", "DOWN", "DOWN", "ENTER", "MEASURE"}),
         GuiStruct_SensorUsRecordingProgress, "signal 1 dbuv 120 39000\n", 1.5, false, STANDARD_DEMO},
        {"AccelerometerTimedSettings", and_then(detected, {"F2", "DOWN", "ENTER", "F3"}),
         GuiStruct_SensorSettingsAccelTimedRMS, "1.0 set plug 3 accelerometer\n", 1.0},
        // The connection report: three of the five connections on.
        {"ConnectionStatus", {}, GuiStruct_ConnectionStatus, "1.0 PLUG1\n1.0 PLUG3\n1.0 PLUG5\n", 0.5},
        // The battery's low notice after a minute of low readings; the
        // automatic power-down's warning ten minutes after the last key.
        {"BatteryLow", {}, GuiStruct_PopupBatteryLow, "battery_voltage 4.65\n", 63.0},
        {"AutoPowerDownWarning", {}, GuiStruct_PowerDown, "", 602.0},
        // The detail of each kind of measurement the demo's points hold.
        {"DetailAccelerometer", and_then(to_point, {"DOWN", "DOWN", "DOWN", "RIGHT", "ENTER"}),
         GuiStruct_DetailAccelerometer, "", 1.0, false, STANDARD_DEMO},
        {"DetailAccelerometerTimed", and_then(to_point, {"DOWN", "DOWN", "DOWN", "DOWN", "RIGHT", "ENTER"}),
         GuiStruct_DetailAccelerometer, "", 1.0, false, STANDARD_DEMO},
        {"DetailTemperature", and_then(then(to_point, "DOWN", 6), {"RIGHT", "DOWN", "DOWN", "RIGHT", "ENTER"}),
         GuiStruct_DetailTemperature, "", 1.0, false, STANDARD_DEMO},
        {"DetailSpeed", and_then(then(to_point, "DOWN", 6), {"RIGHT", "DOWN", "DOWN", "DOWN", "RIGHT", "ENTER"}),
         GuiStruct_DetailSpeed, "", 1.0, false, STANDARD_DEMO},
        {"DetailHumidity",
         and_then(then(to_point, "DOWN", 7), {"RIGHT", "DOWN", "RIGHT", "DOWN", "DOWN", "RIGHT", "ENTER"}),
         GuiStruct_DetailHumidity, "", 1.0, false, STANDARD_DEMO},
        {"DetailMassFlow",
         and_then(then(to_point, "DOWN", 8),
                  {"RIGHT", "DOWN", "RIGHT", "DOWN", "RIGHT", "DOWN", "DOWN", "RIGHT", "ENTER"}),
         GuiStruct_DetailMassFlow, "", 1.0, false, STANDARD_DEMO},
        // A survey with no lists, a list with no points.
        {"NoSurveyLists", then(then(menu, "DOWN", 4), "ENTER"), GuiStruct_NoSurveyLists, "", 1.0, false, STANDARD_DEMO,
         false, "delete from tbl_mast_listnodes; delete from tbl_mast_lists;"},
        {"SurveyWithoutPoints", survey, GuiStruct_SurveyScreen, "", 1.0, false, STANDARD_DEMO, false,
         "delete from tbl_mast_listnodes where lst_id = 1;"},
        // An alarm whose name is longer than its line: the question.
        {"StoredWithAlarmLongTexts", then(saved, "ENTER"), GuiStruct_Question, "signal 1 dbuv 100 39000\n", 0.5, false,
         STANDARD_DEMO, false,
         "update tbl_mast_alarmheader set ah_name = 'Bearing RMS of the motor DE side' where ah_id = 1;"},
        // A narrative written for a tree node with tree nodes under it.
        {"NarrativeOnTreeNode", and_then(then(menu, "DOWN", 6), {"ENTER", "ENTER", "ENTER"}),
         GuiStruct_PopupMultiChildNode, "", 0.3, false, STANDARD_DEMO},
        // The refusals: a tree node with tree nodes under it, a point of
        // another kind (the timed one beside it), a database that cannot
        // take the row.
        {"StoreOnTreeNode", {"ENTER", "MEASURE", "SAVE", "ENTER"}, GuiStruct_MessageBox, "", 0.3, false, STANDARD_DEMO},
        {"StoreOnPointOfAnotherKind", and_then(saved, {"RIGHT", "DOWN", "DOWN", "ENTER"}),
         GuiStruct_PopupWrongEndpointType, "", 0.3, false, STANDARD_DEMO},
        {"StoreFailed", then(saved, "ENTER"), GuiStruct_MessageBox, "db_space 0\n", 0.5, false, STANDARD_DEMO},
        // The ON-key menu over the measuring mode of an instrument with the
        // hatch test mode.
        {"OnKeyMenuMeasuring", {"ENTER", "UP", "ENTER", "ON"}, GuiStruct_OnKeyTextMenu, "", 0.5, false, HATCH_TEST},
        {"OnKeyMenuMeasuringPowerDownLine",
         {"ENTER", "UP", "ENTER", "ON", "DOWN", "DOWN"},
         GuiStruct_OnKeyTextMenu,
         "",
         0.5,
         false,
         HATCH_TEST},
        {"OnKeyIconMenuMeasuring",
         {"ENTER", "LEFT", "ENTER", "ON"},
         GuiStruct_IconMenuBackground,
         "",
         0.5,
         true,
         HATCH_TEST},
        // The farewells; a power-off darkens the panel a second after its
        // picture.
        {"FarewellOperator", {"ON", "ENTER"}, GuiStruct_FarewellOperator, "", 0.3},
        {"FarewellProgramEnd", {}, GuiStruct_FarewellProgramEnd, "time_limit 1.5\n", 1.0},
        // The battery's own farewell draws the same picture as the notice
        // before it, in the same pass: the record keeps one.
        {"BatteryEmpty", {}, GuiStruct_PopupBatteryEmpty, "battery_voltage 4.3\n", 2.8},
        {"FarewellDeviceFailure",
         {},
         GuiStruct_FarewellDeviceFailure,
         "fail_open /dev/rpm\n",
         8.5,
         false,
         STANDARD,
         true},
    };
    rows.insert(rows.end(), std::begin(standard_screens), std::end(standard_screens));
    // Every sensor plugged on each socket.
    for (const Plug& p : plugs)
        for (int socket = 2; socket <= 3; ++socket)
            rows.push_back({std::string("Plug_") + p.sensor + "_Socket" + std::to_string(socket),
                            {},
                            socket == 2 ? p.socket2 : p.socket3,
                            "1.0 set plug " + std::to_string(socket) + " " + p.sensor + "\n",
                            3.0});
    // A sensor pulled from its measurement screen, and one swapped for
    // another on the same socket: the screen after it.
    struct Change {
        const char* sensor;
        int socket;
        const char* then;  // "off": pulled
        uint16_t after;
    };
    const Change changes[] = {
        {"accelerometer", 3, "off", GuiStruct_SensorUsScreen},
        {"humidity", 2, "off", GuiStruct_SensorUsScreen},
        {"flenvo5", 2, "off", GuiStruct_SensorUsScreen},
        {"sonar", 2, "off", GuiStruct_SensorUsScreen},
        {"sonvek54", 2, "off", GuiStruct_SensorUsScreen},
        {"dweln58", 3, "off", GuiStruct_SensorUsScreen},
        {"accelerometer", 3, "dweln58", GuiStruct_SensorUsScreen},
        {"sonvek54", 2, "humidity", GuiStruct_HumidityScreen},
        {"sonar", 2, "sonvek54", GuiStruct_SensorUsScreen},
    };
    for (const Change& c : changes) {
        const std::string socket = std::to_string(c.socket);
        const std::string name = std::string(c.then) == "off"
            ? std::string("Pull_") + c.sensor + "_Socket" + socket
            : std::string("Swap_") + c.sensor + "_" + c.then + "_Socket" + socket;
        rows.push_back({name,
                        {},
                        c.after,
                        "1.0 set plug " + socket + " " + c.sensor + "\n4.0 set plug " + socket + " " + c.then + "\n",
                        6.0});
    }
    // A sensor swapped for another whose class the socket's resistor does
    // not tell from the first one's (a smart sensor for a smart one), or for
    // an accelerometer or a trigger sensor, or in the wait of a sensor the
    // socket does not take: the new sensor's screen after it.
    {
        struct SensorSwap {
            const char* first;
            int socket;
            const char* then;
            uint16_t after;
        };
        const SensorSwap swaps[] = {
            {"humidity", 2, "flenvo5qal3", GuiStruct_MassFlowScreen},
            {"flenvo5qal3", 2, "humidity", GuiStruct_HumidityScreen},
            {"orvask7", 2, "kembli7", GuiStruct_SensorUsScreen},
            {"flenvo5qal3", 2, "dweln78", GuiStruct_SensorNotOnSocket2},
            {"dweln78", 2, "orvask7", GuiStruct_SensorUsScreen},
            {"sonar", 2, "zintar5", GuiStruct_SensorNotOnSocket2},
            {"dweln58", 3, "accelerometer", GuiStruct_SensorAccelScreen},
            {"accelerometer", 3, "zintar5", GuiStruct_TriggerScreen},
            {"zintar5", 3, "accelerometer", GuiStruct_SensorAccelScreen},
            {"humidity", 3, "gorvel4", GuiStruct_SensorUsScreen},
            {"humidity", 3, "accelerometer", GuiStruct_SensorAccelScreen},
        };
        for (const SensorSwap& w : swaps) {
            const std::string socket = std::to_string(w.socket);
            rows.push_back({std::string("Swap_") + w.first + "_" + w.then + "_Socket" + socket,
                            {},
                            w.after,
                            "1.0 set plug " + socket + " " + w.first + "\n4.0 set plug " + socket + " " + w.then + "\n",
                            6.0});
        }
    }
    // The lubrication instrument's greasing, in each of its languages: the
    // assistant's steps from the work order to the verdict, the guided
    // steps' wait and end, the abort, the free mode and the alarm's
    // other verdicts.  The reading is the level less 27.5 dB: 65 dBuV reads
    // 37.5, above the point's alarm at 35.0; 60 reads 32.5, below it.
    {
        const char* const ABOVE = "65";
        const char* const BELOW = "60";
        const char* const STEPS[3] = {"63", "61", "62.5"};
        const char* const ONE_DB_APART[3] = {"64", "63", "62"};
        const std::string NO_ALARM = "delete from tbl_mast_alarminnode where node_id = 103;";
        const TourRow lube[] = {
            lube_instrument(ABOVE, 7).row("LubeInstrumentAssistant", GuiStruct_LubeMain, LUBRICATION),
            // A route database without the greasing columns: the assistant
            // refuses to open.
            [&] {
                TourRow r =
                    lube_instrument(ABOVE, 7).row("LubeInstrumentInvalidDatabase", GuiStruct_MessageBox, LUBRICATION);
                r.sql = "alter table tbl_mast_categorydetail drop column max_grease_qty;";
                return r;
            }(),
            lube_instrument(ABOVE, 8).row("LubeInstrumentInitialReading", GuiStruct_SensorUsScreen, LUBRICATION),
            lube_instrument(ABOVE, 9).row("LubeInstrumentInitialResults", GuiStruct_SensorUsLubeResults, LUBRICATION),
            lube_instrument(ABOVE).row("LubeInstrumentAlarmTriggered", GuiStruct_LubeAlarmTriggered, LUBRICATION),
            lube_instrument(BELOW).row("LubeInstrumentAlarmNotTriggered", GuiStruct_LubeAlarmNotTriggered, LUBRICATION),
            // A point with no alarm linked to it: its verdict asks for the
            // mode to grease in; Measure and a narrative ask again.
            [&] {
                TourRow r = lube_instrument(ABOVE).row("LubeInstrumentAlarmNotAssigned", GuiStruct_LubeAlarmNotAssigned,
                                                       LUBRICATION);
                r.sql = NO_ALARM;
                return r;
            }(),
            [&] {
                TourRow r =
                    lube_instrument(ABOVE)
                        .key("MEASURE", 2.0)
                        .key("ENTER", 2.0)
                        .row("LubeInstrumentAlarmNotAssignedAgain", GuiStruct_LubeAlarmNotAssigned, LUBRICATION);
                r.sql = NO_ALARM;
                return r;
            }(),
            // Measure at a verdict: the narrative list; Enter stores its first
            // narrative, and the assistant asks again.
            lube_instrument(ABOVE)
                .key("MEASURE", 2.0)
                .row("LubeInstrumentNarratives", GuiStruct_ListScreen, LUBRICATION),
            lube_instrument(ABOVE)
                .key("MEASURE", 2.0)
                .key("ENTER", 2.0)
                .row("LubeInstrumentAlarmTriggeredExit", GuiStruct_LubeAlarmTriggeredExit, LUBRICATION),
            lube_instrument(BELOW)
                .key("MEASURE", 2.0)
                .key("ENTER", 2.0)
                .row("LubeInstrumentAlarmNotTriggered2", GuiStruct_LubeAlarmNotTriggered2, LUBRICATION),
            // F2 the guided mode's Add grease, F1 there aborts.
            lube_instrument(ABOVE).key("F2", 1.1).row("LubeInstrumentAddGrease", GuiStruct_LubeAddGrease, LUBRICATION),
            lube_instrument(ABOVE).key("F2", 1.1).key("F1", 1.0).row("LubeInstrumentProcessAborted",
                                                                     GuiStruct_LubeProcessAbortedScreen, LUBRICATION),
            // Enter on Add grease: the wait of the point's churning time.
            lube_instrument(ABOVE)
                .key("F2", 1.1)
                .key("ENTER", 1.5)
                .row("LubeInstrumentWait", GuiStruct_LubeWait, LUBRICATION),
            // The end screen's verdict; the free mode, its bar graph after three
            // steps.
            lube_instrument_guided(ABOVE, STEPS).row("LubeInstrumentEnd", GuiStruct_LubeEnd, LUBRICATION),
            lube_instrument(ABOVE).key("F3", 1.1).row("LubeInstrumentFreeMode", GuiStruct_LubeFreeMode, LUBRICATION),
            lube_instrument_free(ABOVE, STEPS)
                .row("LubeInstrumentFreeModeBarGraph", GuiStruct_LubeFreeMode, LUBRICATION),
            // Levels 1 dB apart: each bar and its label apart.
            lube_instrument_free(ABOVE, ONE_DB_APART)
                .row("LubeInstrumentFreeModeBarsOneDbApart", GuiStruct_LubeFreeMode, LUBRICATION),
            // Up and Save after the bar graph: the verdict saved.
            lube_instrument_free(ABOVE, STEPS)
                .key("UP", 0.5)
                .key("SAVE", 2.0)
                .row("LubeInstrumentFreeModeSaved", GuiStruct_LubeSaved, LUBRICATION),
        };
        rows.insert(rows.end(), std::begin(lube), std::end(lube));
    }
    // The hatch test's form for a new survey (hatch_keys.h), each page and
    // field before the key that leaves it: the operator list, the new
    // operator's name and certificate with its expiry date, the certificate
    // and the clock on view, the ship's IMO number and name, the port, the
    // emitter's functional test on its first and last channel, then the
    // hold and hatch, the bow side, the emitter's placement, the open hatch
    // step, its place on the custom grid and the notice of its storing.
    {
        const std::string& form = hatch_survey_header;
        const std::string position = form + hatch_survey_position + strokes(29.0, 0.5, {"MEASURE", "SAVE", "ENTER"});
        // The whole survey: the leaks and the open hatch out stored, the
        // survey menu, its end.
        const std::string measured = form + hatch_survey_position + hatch_survey_measurements;
        const std::string whole_survey = measured + hatch_survey_end;
        // The new operator's certificate on view, Enter: the clock's view.
        const std::string to_clock = strokes(1.0, 1.0, {"ENTER", "ON", "DOWN", "ENTER"}) +
            strokes(5.0, 0.5, {"DOWN", "DOWN", "ENTER", "ENTER"}) +
            strokes(8.0, 0.4,
                    {"UP", "ENTER", "RIGHT", "RIGHT", "RIGHT", "RIGHT", "RIGHT", "RIGHT", "RIGHT", "UP", "ENTER",
                     "ENTER", "ENTER"});
        // The operator list's first operator.
        const std::string operator_view = strokes(1.0, 1.0, {"ENTER", "ON", "DOWN", "ENTER"}) +
            strokes(5.0, 0.5, {"DOWN", "DOWN", "ENTER", "DOWN", "ENTER"});
        // A text of 15 cells typed from t0, '@' in each (Down on a blank cell),
        // the widest of the form's letters, one past the field's 14 cells on
        // view (the cells drawn again at each key fill the layout record).
        auto long_text = [](double t0) {
            std::vector<std::string> k;
            for (int i = 0; i < 15; ++i)
                k.insert(k.end(), {"DOWN", "RIGHT"});
            k.push_back("DOWN");
            return strokes(t0, 0.3, k);
        };
        const double LONG_TEXT_S = 31 * 0.3;
        // The IMO number typed: Enter, the vessel's page.
        const std::string to_vessel = strokes(1.0, 1.0, {"ENTER", "ON", "DOWN", "ENTER"}) +
            strokes(5.0, 0.5, {"DOWN", "DOWN", "ENTER", "ENTER"}) +
            strokes(8.0, 0.4,
                    {"UP", "ENTER", "RIGHT", "RIGHT", "RIGHT", "RIGHT", "RIGHT", "RIGHT", "RIGHT", "UP", "ENTER",
                     "ENTER", "ENTER", "ENTER", "UP", "ENTER"});
        const TourRow hatch[] = {
            hatch_row("HatchFormOperatorNameLong", GuiStruct_BriselOperatorName,
                      strokes(1.0, 1.0, {"ENTER", "ON", "DOWN", "ENTER"}) +
                          strokes(5.0, 0.5, {"DOWN", "DOWN", "ENTER", "ENTER"}) + long_text(7.0),
                      7.0 + LONG_TEXT_S + 0.2),
            hatch_row("HatchFormVesselLong", GuiStruct_BriselShip, to_vessel + long_text(14.4),
                      14.4 + LONG_TEXT_S + 0.2),
            hatch_row("HatchFormPortLong", GuiStruct_BriselPortName,
                      to_vessel + strokes(14.4, 0.4, {"UP", "ENTER"}) + long_text(15.2), 15.2 + LONG_TEXT_S + 0.2),
            hatch_row("HatchFormOperators", GuiStruct_ListScreen, form, 6.4),
            hatch_row("HatchFormOperatorName", GuiStruct_BriselOperatorName, form, 7.9),
            hatch_row("HatchFormOperatorNameTyped", GuiStruct_BriselOperatorName, form, 8.3),
            hatch_row("HatchFormCertificate", GuiStruct_BriselCertificate, form, 8.7),
            hatch_row("HatchFormCertificateLastDigit", GuiStruct_BriselCertificate, form, 11.9),
            hatch_row("HatchFormCertificateDate", GuiStruct_BriselCertificate, form, 12.3),
            hatch_row("HatchFormCertificateView", GuiStruct_BriselCertificate, form, 12.7),
            hatch_row("HatchFormClockView", GuiStruct_BriselTimeDate, form, 13.1),
            hatch_row("HatchFormClockEdit", GuiStruct_BriselTimeDate, to_clock + key_stroke(13.2, "F2"), 13.5),
            hatch_row("HatchFormClockEditDate", GuiStruct_BriselTimeDate,
                      to_clock + key_stroke(13.2, "F2") + strokes(13.6, 0.4, {"RIGHT", "RIGHT"}), 14.3),
            hatch_row("HatchFormImo", GuiStruct_BriselShip, form, 13.5),
            hatch_row("HatchFormImoTyped", GuiStruct_BriselShip, form, 13.9),
            hatch_row("HatchFormVessel", GuiStruct_BriselShip, form, 14.3),
            hatch_row("HatchFormVesselTyped", GuiStruct_BriselShip, form, 14.7),
            hatch_row("HatchFormPort", GuiStruct_BriselPortName, form, 15.1),
            hatch_row("HatchFormPortTyped", GuiStruct_BriselPortName, form, 15.9),
            hatch_row("HatchFunctionalTest", GuiStruct_BriselFunctionalTest, form, 17.3),
            hatch_row("HatchFunctionalTestLastChannel", GuiStruct_BriselFunctionalTest, form, 21.5),
            hatch_row("HatchHoldHatch", GuiStruct_BriselHoldHatch, form, 22.5),
            hatch_row("HatchHoldHatchPanels", GuiStruct_BriselHoldHatch, position, 24.5),
            hatch_row("HatchHoldHatchBowSide", GuiStruct_BriselHoldHatch, position, 25.7),
            hatch_row("HatchEmitterQuestion", GuiStruct_QuestionWait, position, 26.4),
            hatch_row("HatchEmitterPlacement", GuiStruct_BriselEmitterScreen, position, 27.4),
            // An existing operator: his certificate on view, F2 its revision
            // digit, Enter its expiry date.
            hatch_row("HatchFormOperatorView", GuiStruct_BriselCertificate, operator_view, 7.4),
            hatch_row("HatchFormRevision", GuiStruct_BriselCertificate, operator_view + key_stroke(7.5, "F2"), 7.9),
            hatch_row("HatchFormRevisionDate", GuiStruct_BriselCertificate,
                      operator_view + key_stroke(7.5, "F2") + key_stroke(8.0, "ENTER"), 8.4),
            hatch_row("HatchOpenHatchStep", GuiStruct_SensorUsHatchScreen, position, 28.9),
            hatch_row("HatchOpenHatchGrid", GuiStruct_BriselCustomScreen, position, 29.9),
            hatch_row("HatchOpenHatchStored", GuiStruct_PopupStoredOpenHatchIn, position, 30.3),
            hatch_row("HatchSpotLeakComment", GuiStruct_BriselComment, whole_survey, 37.9),
            hatch_row("HatchSpotLeakStored", GuiStruct_PopupStoredSpotLeak, whole_survey, 38.3),
            hatch_row("HatchLinearLeakFirstEnd", GuiStruct_BriselNavigationScreen, whole_survey, 44.2),
            hatch_row("HatchLinearLeakSecondEnd", GuiStruct_BriselNavigationScreen, whole_survey, 45.0),
            hatch_row("HatchLinearLeakStored", GuiStruct_PopupStoredLinearLeak, whole_survey, 46.5),
            hatch_row("HatchOpenHatchOutPlace", GuiStruct_BriselCustomScreen, whole_survey, 51.0),
            hatch_row("HatchOpenHatchOutStored", GuiStruct_PopupStoredOpenHatchOut, whole_survey, 51.4),
            hatch_row("HatchSurveyMenu", GuiStruct_HatchSurveyTextMenu, whole_survey, 53.9),
            hatch_row("HatchSurveyMenuEnd", GuiStruct_HatchSurveyTextMenu, whole_survey, 55.1),
            hatch_row("HatchSurveyEnded", GuiStruct_HatchMainTextMenu, whole_survey, 56.4),
            hatch_row("HatchOverviewEnded", GuiStruct_SurveyListScreen, whole_survey, 57.4),
            // The survey menu's other lines; the ended survey's drawing from
            // the overview (F3).
            hatch_row("HatchSurveyGoToHoldHatch", GuiStruct_BriselHoldHatch,
                      measured + strokes(54.0, 0.4, {"DOWN", "ENTER"}), 55.3),
            hatch_row("HatchSurveyViewData", GuiStruct_BriselNavigationScreen,
                      measured + strokes(54.0, 0.4, {"DOWN", "DOWN", "ENTER"}), 55.7),
            hatch_row("HatchOverviewEndedDrawing", GuiStruct_BriselNavigationScreen,
                      measured + strokes(54.0, 0.4, {"DOWN", "DOWN", "DOWN", "ENTER"}) +
                          strokes(56.5, 1.0, {"ENTER", "F3"}),
                      58.4),
        };
        rows.insert(rows.end(), std::begin(hatch), std::end(hatch));
        // The refusals.  The end of the survey in a leak step before the
        // open hatch out (the open survey resumed, F1 its survey menu).  A
        // new operator with the certificate number of one on file.  On the
        // open survey resumed with its last position closed: that position
        // asked for again, and hatch 1, whose panels are on file.
        const std::string resume = strokes(1.0, 1.0, {"ENTER", "ON", "DOWN", "ENTER"}) +
            strokes(5.0, 0.5, {"DOWN", "DOWN", "DOWN"}) + strokes(7.0, 1.0, {"ENTER", "F2"});
        const std::string close_last_position =
            "insert into tbl_measurement (surveyId, x_coordinate, y_coordinate, hold, hatch, subhatch, maxrms, rms, "
            "amplification, filter, mixer, sensorNr, spare1, spare2, type, comment, datetime, active, x2_coordinate, "
            "y2_coordinate) values (2, 0, 0, 1, 2, 0, 102.5, 98.0, 10, 0, 0, 1, 0, 0, 5, ' ', '2025-12-16 10:30:00', "
            "1, -1, -1);";
        const TourRow refusals[] = {
            hatch_row("HatchTakeOhvFirst", GuiStruct_PopupTakeOhvFirst,
                      resume + strokes(10.0, 0.5, {"F1", "DOWN", "DOWN", "DOWN", "ENTER"}), 12.3),
            hatch_row_on("HatchOperatorExists", GuiStruct_PopupOperatorExists,
                         "insert into tbl_operator (id, name, certificateNr, expireDate, spare1, spare2, datetime, "
                         "active) values (4, 'DE BOER', 'CRT00000001', '2027-06-30 12:00:00', 0, 0, "
                         "'2025-01-10 09:00:00', 1);",
                         form, 12.5),
            hatch_row_on("HatchSamePanel", GuiStruct_PopupSamePanel, close_last_position,
                         resume + strokes(9.0, 0.4, {"DOWN", "ENTER", "ENTER", "ENTER", "ENTER", "ENTER"}), 11.8),
            hatch_row_on("HatchPanelExists", GuiStruct_PopupPanelExists, close_last_position,
                         resume + strokes(9.0, 0.4, {"DOWN", "RIGHT", "DOWN", "ENTER", "ENTER", "ENTER", "ENTER"}),
                         12.3),
        };
        rows.insert(rows.end(), std::begin(refusals), std::end(refusals));
    }
    // The tank test's other screens: the reference mode's recording and
    // settings, the Wave mode recording and its results, the red probe
    // measuring on socket 3, and on the demo tank database the interval
    // test stored through the route tree.
    {
        const std::string red = "plug 3 dweln78\nsignal 3 dbuv 80 39000\n";
        const Keys wave = {"F2", "DOWN", "DOWN", "ENTER"};
        const Keys test = {"F2", "DOWN", "ENTER"};
        // The report after the minute's test, Save: the route tree.
        const Timeline tree =
            Timeline().key("F2", 0.5).key("DOWN", 0.5).key("ENTER", 1.0).key("MEASURE", 62.0).key("SAVE", 1.0);
        const TourRow tank[] = {
            {"TankReferenceRecording", {"MEASURE"}, GuiStruct_SensorUsStaticRecording, "", 0.5, false, TANK_TEST_DEMO},
            {"TankReferenceRecorded", {"MEASURE"}, GuiStruct_SensorUsTimedResults, "", 7.0, false, TANK_TEST_DEMO},
            {"TankReferenceSettings", {"F3"}, GuiStruct_SensorSettingsTankTest, "", 1.0, false, TANK_TEST},
            {"TankWaveSettings", then(wave, "F3"), GuiStruct_SensorSettingsTankTest, "", 1.0, false, TANK_TEST},
            {"TankWaveRecording", then(wave, "MEASURE"), GuiStruct_SensorUsTimedScreen, "", 1.0, false, TANK_TEST_DEMO},
            {"TankWaveResults", then(wave, "MEASURE"), GuiStruct_SensorUsTimedResults, "", 7.0, false, TANK_TEST_DEMO},
            {"TankTestReportStored", then(test, "MEASURE"), GuiStruct_SensorUsIntervalReport, "", 62.0, false,
             TANK_TEST_DEMO},
            {"TankRedProbe", {}, GuiStruct_SensorUsScreen, red, 1.0, false, TANK_TEST},
            {"TankRedProbeTest", test, GuiStruct_SensorUsPseudoScreen, red, 1.0, false, TANK_TEST},
            {"TankRedProbeTestRunning", then(test, "MEASURE"), GuiStruct_SensorUsIntervalScreen, red, 3.0, false,
             TANK_TEST},
            {"TankRedProbeWave", wave, GuiStruct_SensorUsTimedScreen, red, 1.0, false, TANK_TEST},
            Timeline(tree).row("TankTestStoreTree", GuiStruct_RouteTree, TANK_TEST_DEMO),
            Timeline(tree)
                .key("RIGHT", 1.0)
                .key("DOWN", 1.0)
                .key("RIGHT", 1.0)
                .key("DOWN", 1.0)
                .key("DOWN", 1.0)
                .row("TankTestStoreTreeOpened", GuiStruct_RouteTree, TANK_TEST_DEMO),
            Timeline(tree)
                .key("RIGHT", 1.0)
                .key("DOWN", 1.0)
                .key("RIGHT", 1.0)
                .key("DOWN", 1.0)
                .key("DOWN", 1.0)
                .key("ENTER", 0.5)
                .row("TankTestStored", GuiStruct_PopupStored, TANK_TEST_DEMO),
        };
        rows.insert(rows.end(), std::begin(tank), std::end(tank));
    }
    // Names from the database as long as their columns hold (29 characters
    // and the terminator): the operators, the nodes, the survey lists and
    // the narratives.
    {
        const std::string long_names =
            "update tbl_mast_operators set op_name = substr(op_name || ' van Westerbroek-Mulder', 1, 29);"
            "update tbl_mast_nodes set node_name = substr(node_name || ' with a very long name', 1, 29);"
            "update tbl_mast_lists set lst_name = substr(lst_name || ' of the whole plant', 1, 29);"
            "update tbl_mast_event_narratives set text = substr(text || ' and a long remark', 1, 29);";
        TourRow names[] = {
            {"LogonLongNames", {}, GuiStruct_ListScreen, "", 1.0, false, STANDARD_DEMO},
            {"NodeTreeLongNames", then(then(then(menu, "DOWN", 3), "ENTER", 2), "DOWN", 2), GuiStruct_RouteTree, "",
             1.0, false, STANDARD_DEMO},
            {"RouteMeasListLongNames",
             then(and_then(then(then(menu, "DOWN", 3), "ENTER"), {"RIGHT", "DOWN", "RIGHT", "DOWN", "RIGHT", "DOWN"}),
                  "RIGHT"),
             GuiStruct_RouteMeasList, "", 1.0, false, STANDARD_DEMO},
            {"PlannedSurveyListsLongNames", then(then(menu, "DOWN", 4), "ENTER"), GuiStruct_SurveyListChooser, "", 1.0,
             false, STANDARD_DEMO},
            {"PlannedSurveyLongNames", survey, GuiStruct_SurveyItem, "", 1.0, false, STANDARD_DEMO},
            {"SurveyNarrativeListLongNames", then(survey, "F3"), GuiStruct_ListScreen, "", 1.0, false, STANDARD_DEMO},
        };
        for (TourRow& r : names)
            r.sql = long_names;
        rows.insert(rows.end(), std::begin(names), std::end(names));
    }
    // A store, a timed measurement, a tank test and a survey with the
    // databases' disk full (db_space 0), the program's own files' disk full
    // (file_space 0) and without any database: each box and screen they
    // show.
    {
        // The disk of the files fills once the program has started (its lock
        // file written).
        const std::string FULL_DB = "db_space 0\n", FULL_DISK = "0.5 set file_space 0\n";
        // From the logon: the reading held, Save, the route tree down to
        // "Motor DE bearing", Enter stores it under point 101.
        const Timeline store = Timeline()
                                   .key("ENTER", 1.0)
                                   .key("MEASURE", 0.5)
                                   .key("SAVE", 1.0)
                                   .key("RIGHT", 0.5)
                                   .key("DOWN", 0.5)
                                   .key("RIGHT", 0.5)
                                   .key("DOWN", 0.5)
                                   .key("ENTER", 0.6);
        // From the logon: F2, "Dynamic", Measure records (its results), Save,
        // the tree down to "Motor DE bearing", Enter stores it under 102.
        const Timeline timed_results = Timeline()
                                           .key("ENTER", 2.0)
                                           .key("F2", 1.0)
                                           .key("DOWN", 0.5)
                                           .key("DOWN", 0.5)
                                           .key("ENTER", 2.0)
                                           .key("MEASURE", 6.0);
        const Timeline timed_store = Timeline(timed_results)
                                         .key("SAVE", 2.0)
                                         .key("RIGHT", 0.5)
                                         .key("DOWN", 0.5)
                                         .key("RIGHT", 0.5)
                                         .key("DOWN", 0.5)
                                         .key("ENTER", 0.6);
        // The planned survey's first point (111): Enter its screen, the
        // reading held, Save stores it.
        const Timeline survey_store = Timeline()
                                          .key("ENTER", 1.0)
                                          .key("ENTER", 0.5)
                                          .key("DOWN", 0.5)
                                          .key("DOWN", 0.5)
                                          .key("DOWN", 0.5)
                                          .key("DOWN", 0.5)
                                          .key("ENTER", 1.0)
                                          .key("ENTER", 1.5)
                                          .key("ENTER", 2.0)
                                          .key("MEASURE", 1.0)
                                          .key("SAVE", 0.6);
        auto on = [](TourRow r, const std::string& setting) {
            r.scenario = setting + r.scenario;
            return r;
        };
        const Keys tank_test = {"F2", "DOWN", "ENTER", "MEASURE"};
        const Keys tank_wave = {"F2", "DOWN", "DOWN", "ENTER", "MEASURE"};
        const Keys no_db_timed = {"F2", "DOWN", "DOWN", "ENTER", PAUSE, PAUSE, PAUSE, "MEASURE"};
        const TourRow full[] = {
            // The databases' disk full.
            on(timed_store.row("FullDatabaseTimedStore", GuiStruct_MessageBox, STANDARD_DEMO), FULL_DB),
            on(survey_store.row("FullDatabaseSurveyStore", GuiStruct_MessageBox, STANDARD_DEMO), FULL_DB),
            on(Timeline(survey_store)
                   .key("ENTER", 1.0)
                   .row("FullDatabaseSurveyAfterTheBox", GuiStruct_SurveyItem, STANDARD_DEMO),
               FULL_DB),
            {"FullDatabaseTankTestReport", tank_test, GuiStruct_SensorUsIntervalReport, FULL_DB, 62.0, false,
             TANK_TEST_DEMO},
            {"FullDatabaseTankWave", tank_wave, GuiStruct_SensorUsTimedResults, FULL_DB, 7.0, false, TANK_TEST_DEMO},
            // The program's own files' disk full.
            on(store.row("FullDiskStore", GuiStruct_PopupStored, STANDARD_DEMO), FULL_DISK),
            // The timed screen on a disk with no space left, and a recording
            // whose file does not fit: its box.
            on(Timeline(timed_results).row("FullDiskTimed", GuiStruct_SensorUsTimedScreen, STANDARD_DEMO),
               "home_free_bytes 0\n" + FULL_DISK),
            on(timed_results.row("FullDiskTimedRecording", GuiStruct_MessageBox, STANDARD_DEMO), FULL_DISK),
            // Enter on the box: the timed screen ready for the next recording.
            on(Timeline(timed_results)
                   .key("ENTER", 1.0)
                   .row("FullDiskTimedAfterTheBox", GuiStruct_SensorUsTimedScreen, STANDARD_DEMO),
               FULL_DISK),
            on(survey_store.row("FullDiskSurveyStore", GuiStruct_PopupStored, STANDARD_DEMO), FULL_DISK),
            {"FullDiskTankTestReport", tank_test, GuiStruct_SensorUsIntervalReport, FULL_DISK, 62.0, false,
             TANK_TEST_DEMO},
            {"FullDiskTankWave", tank_wave, GuiStruct_MessageBox, FULL_DISK, 7.0, false, TANK_TEST_DEMO},
            // No database at all: Save finds no route; a timed measurement
            // has no number for its recording.
            {"NoDatabaseStore", {"MEASURE", "SAVE"}, GuiStruct_PopupNoRoute, "", 0.3},
            {"NoDatabaseTimed", no_db_timed, GuiStruct_SensorUsTimedScreen, "", 6.0},
            {"NoDatabaseTankWave", tank_wave, GuiStruct_SensorUsTimedScreen, "", 7.0, false, TANK_TEST},
        };
        rows.insert(rows.end(), std::begin(full), std::end(full));
    }
    // The alarm question of a reading stored on a point of each kind, its
    // alarm watching the kind's longest quantity name with a threshold of
    // the longest level name ("Warning"), the header's name as long as its
    // column holds (19 characters).  Each reading held, Save, the route
    // tree walked to the point's tree node, Enter stores it.
    {
        // A header of its own for the point, linked to it, its one
        // threshold a warning.
        auto alarm_on = [](int id, int point, const char* name, int quantity, const char* softid,
                           const char* threshold) {
            const std::string n = std::to_string(id);
            return "insert into tbl_mast_alarmheader (ah_id, ah_name, triggerOn, soft_id, ah_description, ah_spare1, "
                   "ah_spare2) values (" +
                n + ", '" + name + "', " + std::to_string(quantity) + ", '" + softid + "', '', 0, 0);" +
                "insert into tbl_mast_absolutealarm (det_id, ah_id, al_id, threshold, valid_on) values (" + n + ", " +
                n + ", 4, " + threshold + ", 1);" + "insert into tbl_mast_alarminnode (ID, ah_id, node_id) values (" +
                std::to_string(id + 3) + ", " + n + ", " + std::to_string(point) + ");";
        };
        // From the logon: the screen's keys, Measure holds the reading (the
        // pause after it its wait), Save the route tree, walked, Enter.
        using Steps = std::vector<std::pair<const char*, double>>;
        auto stored = [](const std::string& scenario, const Steps& to_screen, double hold, const Steps& walk) {
            Timeline s;
            s.text = scenario;
            s.key("ENTER", 2.0);
            for (const auto& [key, pause] : to_screen)
                if (key[0] == '\0')  // a pause: the sensor's detection
                    s.t += pause;
                else
                    s.key(key, pause);
            s.key("MEASURE", hold).key("SAVE", 2.0);
            for (const auto& [key, pause] : walk)
                s.key(key, pause);
            return s.key("ENTER", 1.0);
        };
        const Steps motor_de = {{"RIGHT", 0.5}, {"DOWN", 0.5}, {"RIGHT", 0.5}, {"DOWN", 0.5}};  // node 7
        const Steps pump_nde = {{"RIGHT", 0.5}, {"DOWN", 0.5}, {"RIGHT", 0.5}, {"DOWN", 0.5}, {"DOWN", 0.5}};
        const Steps entree = {{"RIGHT", 0.5}, {"DOWN", 0.5}, {"DOWN", 0.5}, {"RIGHT", 0.5}, {"DOWN", 0.5}};
        const Steps discharge = {{"DOWN", 0.5}, {"RIGHT", 0.5}, {"DOWN", 0.5}, {"RIGHT", 0.5}, {"DOWN", 0.5}};
        struct Question {
            const char* kind;
            std::string scenario;
            Steps to_screen;
            double hold;
            Steps walk;
            std::string sql;
        };
        const Question questions[] = {
            {"Ultrasound",
             "signal 1 dbuv 100 39000\n",
             {},
             1.0,
             motor_de,
             "update tbl_mast_alarmheader set ah_name = 'Bearing Max RMS DE1', triggerOn = 1 where ah_id = 1;"
             "update tbl_mast_absolutealarm set al_id = 4 where ah_id = 1;"},
            {"Temperature",
             "ir_temperature 47\n",
             {{"F1", 1.0}},
             1.0,
             pump_nde,
             alarm_on(6, 107, "Bearing temperature", 11, "0x0903", "40.0")},
            {"Speed",
             "rpm 1500\n",
             {{"F1", 0.5}, {"F1", 0.5}, {"F2", 2.0}},
             1.0,
             pump_nde,
             alarm_on(6, 108, "Feed pump shaft RPM", 12, "0x0802", "1000.0")},
            {"Humidity",
             "sensor2_humidity 50 20\n4.0 set plug 2 humidity\n",
             {{PAUSE, 1.0}},
             1.5,
             entree,
             alarm_on(6, 110, "Relative humidity 1", 6, "0x0B01", "40.0")},
            {"MassFlow",
             "dc_input 0x01 1.0\n4.0 set plug 2 flenvo5qir4\n",
             {{PAUSE, 1.0}},
             1.5,
             discharge,
             alarm_on(6, 112, "Discharge line flow", 13, "0x0A04", "100.0")},
            {"Accelerometer",
             "signal 3 sine 4.0 1000\ndc_input 0x04 2.18\n4.0 set plug 3 accelerometer\n",
             {{PAUSE, 1.0}},
             4.0,
             motor_de,
             alarm_on(6, 104, "Motor DE vibrations", 10, "0x0C01", "4.5")},
        };
        for (const Question& q : questions) {
            Timeline s = stored(q.scenario, q.to_screen, q.hold, q.walk);
            TourRow r = s.row(std::string("AlarmQuestion") + q.kind, GuiStruct_Question, STANDARD_DEMO);
            r.sql = q.sql;
            rows.push_back(r);
        }
    }
    // Every measurement detail with its values at their widest: the demo's
    // detail rows again on readings of five digits with sign and point, and
    // the counts and times at their largest.
    {
        const std::string widest =
            "update tbl_tran_measur_ultrabasic set mes_rms = -9999.9, mes_peak = -9999.9, mes_realpeak = -9999.9, "
            "mes_resonant = 2147483647, mes_mixer = -2147483647, mes_recordtime = 2147483647, "
            "mes_samplerate = -2147483647;"
            "update tbl_tran_measur_tempbasic set mes_rms = -9999.9, mes_emissivity = 9.99;"
            "update tbl_tran_measur_rpmbasic set mes_rms = -9999.9;"
            "update tbl_tran_measur_massflowbasic set mes_rms = -9999.9;"
            "update tbl_tran_measur_humiditybasic set mes_dry = -9999.9, mes_relativehumidity = -9999.9;"
            "update tbl_tran_measur_accelerobasic set mes_rms = -9999.9, mes_realpeak = -9999.9, "
            "mes_speed = -9999.9, mes_recordtime = 2147483647, mes_samplerate = -2147483647;"
            "update tbl_tran_measur_acceleroextended set mes_rms = -9999.9, mes_realpeak = -9999.9, "
            "mes_speed = -9999.9, mes_recordtime = 2147483647;";
        const size_t count = rows.size();
        for (size_t k = 0; k < count; ++k)
            if (rows[k].name.rfind("Detail", 0) == 0 || rows[k].name == "MeasurementDetail") {
                TourRow r = rows[k];
                r.name += "Widest";
                r.sql = widest;
                rows.push_back(r);
            }
    }
    // The alarm overview of a survey point for every kind of alarm
    // definition, on the longest quantity name and the widest values, and
    // the grease and grease gun names as long as the catalogue holds them,
    // in the shopping lists and the lubrication assistants.
    {
        const Keys alarm_list = then(then(then(menu, "DOWN", 4), "ENTER", 2), "F2");
        const std::string every_point =
            "delete from tbl_mast_alarminnode;"
            "insert into tbl_mast_alarmheader (ah_id, ah_name, triggerOn, soft_id, ah_description, ah_spare1, "
            "ah_spare2) values (6, 'Speed limits', 10, '0x020A', 'Every kind', 0, 0);"
            "insert into tbl_mast_alarminnode (ID, ah_id, node_id) select 100 + node_id, 6, node_id from "
            "(select distinct node_id from tbl_mast_listnodes);";
        const std::pair<const char*, std::string> kinds[] = {
            {"Absolute",
             "insert into tbl_mast_absolutealarm (det_id, ah_id, al_id, threshold, valid_on) values "
             "(10, 6, 3, -9999.9, 1), (11, 6, 4, -9999.9, 1), (12, 6, 5, -9999.9, 1);"},
            {"SafeZone",
             "insert into tbl_mast_safealarm (ID, ah_id, lowerLimit, upperLimit, has_lowerLimit, has_upperLimit) "
             "values (10, 6, -9999.9, -9999.9, 1, 1);"},
            {"SafeZoneLower",
             "insert into tbl_mast_safealarm (ID, ah_id, lowerLimit, upperLimit, has_lowerLimit, has_upperLimit) "
             "values (10, 6, -9999.9, NULL, 1, 0);"},
            {"SafeZoneUpper",
             "insert into tbl_mast_safealarm (ID, ah_id, lowerLimit, upperLimit, has_lowerLimit, has_upperLimit) "
             "values (10, 6, NULL, -9999.9, 0, 1);"},
            {"Relative",
             "insert into tbl_mast_relativealarm (det_id, ah_id, is_refvalue, refval_id) values (10, 6, 0, NULL);"
             "insert into tbl_mast_relativelevels (det_id, rl_type, warning_value, danger_value) values "
             "(10, 1, -9999.9, -9999.9);"},
        };
        for (const auto& [kind, sql] : kinds)
            for (int down = 0; down <= 1; ++down) {
                TourRow r{std::string("AlarmOverview") + kind + (down ? "SecondLine" : ""),
                          then(alarm_list, "DOWN", down),
                          GuiStruct_ListScreen,
                          "",
                          1.0,
                          false,
                          STANDARD_DEMO};
                r.sql = every_point + sql;
                rows.push_back(r);
            }
        const std::string long_greases =
            "update tbl_mast_greasegun set greasegun_name = 'Lincoln gun ' || greasegun_name || ' of the plant';"
            "update tbl_mast_grease set grease_type = grease_type || ' complex high temperature';";
        const std::string fitting_greases = "update tbl_mast_greasegun set greasegun_name = 'GUN-LONG';"
                                            "update tbl_mast_grease set grease_type = 'Lithium comp2';";
        const TourRow greases[] = {
            {"ShoppingListLongGreaseNames", and_then(then(then(menu, "DOWN", 4), "ENTER"), {"DOWN", "RIGHT"}),
             GuiStruct_ShoppingList, "", 1.0, false, STANDARD_DEMO, false, long_greases},
            {"LubeShoppingListLongGreaseNames",
             {"ENTER", "F1", "ENTER", "DOWN", "RIGHT"},
             GuiStruct_ShoppingList,
             "",
             1.0,
             false,
             LUBRICATION,
             false,
             long_greases},
            {"LubeAssistantLongGreaseNames",
             {},
             GuiStruct_LubeMain,
             lube_keys(11),
             8.2,
             false,
             STANDARD_DEMO,
             false,
             long_greases},
            {"LubeAssistantFittingGreaseNames",
             {},
             GuiStruct_LubeMain,
             lube_keys(11),
             8.2,
             false,
             STANDARD_DEMO,
             false,
             fitting_greases},
        };
        rows.insert(rows.end(), std::begin(greases), std::end(greases));
        // The temperature settings with the cursor on each field.
        for (int down = 1; down <= 2; ++down)
            rows.push_back({std::string("InternalTemperatureSettingsField") + std::to_string(down + 1),
                            then({"F1", "F3"}, "RIGHT", down), GuiStruct_SensorSettingsIntTemp,
                            "ir_temperature 25.0\n"});
        TourRow lube =
            lube_instrument("65", 7).row("LubeInstrumentAssistantLongGreaseNames", GuiStruct_LubeMain, LUBRICATION);
        lube.sql = long_greases;
        rows.push_back(lube);
    }
    return rows;
}

const std::vector<TourRow> rows = tour_rows();

// The structures on show in a picture, for a row that missed its screen.
std::string shown_list(const ScreenLayout& screen)
{
    std::string out;
    for (uint16_t s : screen.shown)
        out += std::to_string(s) + " ";
    return out;
}

// Reaches the row's screen in every language and checks its picture.
void tour(const TourRow& row, int index)
{
    const Variant& v = variants[row.variant];
    int findings = 0;
    const int languages = row.first_language_only ? 1 : v.languages;
    for (int language = 0; language < languages; ++language) {
        SCOPED_TRACE("language " + std::to_string(language));
        const std::string root = test_root(std::string("tour-") + row.name + "-" + std::to_string(language));
        if (v.demo) {
            InstrumentRun first;
            first.root = root;
            first.demo = true;
            first.scenario = v.scenario;
            first.until_s = 1;
            if (!row.sql.empty()) {
                ASSERT_EQ(prepare_demo_db_with(first, row.sql), "");
            }
            if (!row.hatch_sql.empty()) {
                ASSERT_EQ(prepare_demo_hatch_db_with(first, row.hatch_sql), "");
            }
            run_instrument(first);
            ASSERT_EQ(first.status, 0) << first.err;
        }
        if (language > 0)
            set_language(root, language, v);
        if (row.icons)
            set_icon_menus(root, v);
        double t = v.demo ? 3.0 : 1.0;
        InstrumentRun run;
        run.root = root;
        run.scenario = v.scenario + std::string("signal 1 dbuv 40 39000\n") + row.scenario + keys(&t, row.keys);
        const double at = t + row.settle_s;
        run.until_s = at + 0.5;
        if (key_cost_asked())
            return key_cost_measure(index, row.name, run, at, row.structure, row.way_on);
        const ScreenLayout screen = run_to_screen(run, at);
        ASSERT_EQ(run.status, 0) << run.err;
        ASSERT_TRUE(screen.found);
        EXPECT_EQ(screen.language, language);
        EXPECT_EQ(screen.dropped, 0);
        EXPECT_TRUE(screen.shown.count(row.structure))
            << "structure " << row.structure << " not on show, but " << shown_list(screen);
        keep_picture(index, row.name, language, screen);
        findings += static_cast<int>(screen.findings.size());
        if (!screen.findings.empty())
            std::printf("%s, language %d:\n%s", row.name.c_str(), language, screen.report.c_str());
        if (!screen.known.empty())
            std::printf("%s, language %d, known:\n%s", row.name.c_str(), language, layout_report(screen.known).c_str());
#ifdef QORDA_SCREEN_TOUR_FAILS
        EXPECT_TRUE(screen.findings.empty()) << screen.report;
#endif
    }
    ::testing::Test::RecordProperty("findings", findings);
}

class ScreenTour : public ::testing::Test {
public:
    ScreenTour(const TourRow& r, int i) : row(r), index(i) {}
    void TestBody() override { tour(row, index); }

private:
    const TourRow& row;
    int index;
};

// One test a row: ScreenTour.<row>.
const bool registered = [] {
    int index = 0;
    for (const TourRow& row : rows) {
        ::testing::RegisterTest("ScreenTour", row.name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                                [&row, index]() -> ::testing::Test* { return new ScreenTour(row, index); });
        ++index;
    }
    return true;
}();

}  // namespace

namespace {

// Cursor fields reached through the whole program: the highlight of the
// active field covers its value with a column to spare on both sides (an
// inverted digit's side stroke on the box's edge melts into the panel), and
// the column beside the value is dark.
struct CursorBoxCase {
    const char* name;
    Keys keys;  // from the ultrasound screen (the standard instrument)
    double hatch_at_s;  // 0: the standard instrument; else the hatch form's picture flushed by then
    uint16_t structure;
    int dark_x, dark_y;  // the spare column beside the active value
};

}  // namespace

TEST(CursorBox, TheActiveFieldsHighlightCoversItsValue)
{
    const CursorBoxCase cases[] = {
        {"LcdContrast", settings_line(3), 0, GuiStruct_LcdMenu, 95, 21},
        {"LcdBacklight", and_then(settings_line(3), {"RIGHT"}), 0, GuiStruct_LcdMenu, 95, 35},
        {"NetworkAddress1", settings_line(5), 0, GuiStruct_NetworkMenu, 65, 21},
        {"NetworkAddress2", and_then(settings_line(5), {"RIGHT"}), 0, GuiStruct_NetworkMenu, 85, 21},
        {"NetworkGateway4", and_then(settings_line(5), {"RIGHT", "RIGHT", "RIGHT", "RIGHT", "RIGHT", "RIGHT", "RIGHT"}),
         0, GuiStruct_NetworkMenu, 125, 33},
        {"ClockHour", settings_line(2), 0, GuiStruct_TimeDate, 39, 18},
        {"ClockMinute", and_then(settings_line(2), {"RIGHT"}), 0, GuiStruct_TimeDate, 57, 18},
        {"ClockDateFirstPart", and_then(settings_line(2), {"RIGHT", "RIGHT"}), 0, GuiStruct_TimeDate, 39, 30},
        {"UltrasoundSupply", {"F3"}, 0, GuiStruct_SensorSettingsFreeRMS, 127, 4},
        // The hatch form: the emitter test on its first channel, then the hold.
        {"HatchEmitter1", {}, 17.3, GuiStruct_BriselFunctionalTest, 0, 15},
        {"HatchHold", {}, 22.9, GuiStruct_BriselHoldHatch, 83, 5},
    };
    for (const CursorBoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentRun run;
        run.root = test_root(std::string("cursor-box-") + c.name);
        double at = c.hatch_at_s;
        if (at > 0) {
            run.demo = true;
            run.scenario = "device_variant hatch_test\nsignal 1 dbuv 110 39000\n" + hatch_survey_header;
        } else {
            double t = 1.0;
            run.scenario = "signal 1 dbuv 40 39000\n" + keys(&t, c.keys);
            at = t + 0.5;
        }
        run.until_s = at + 0.5;
        const ScreenLayout screen = run_to_screen(run, at);
        ASSERT_EQ(run.status, 0) << run.err;
        ASSERT_TRUE(screen.found);
        EXPECT_TRUE(screen.shown.count(c.structure)) << "structure " << c.structure << " not on show";
        for (const LayoutFinding& f : screen.findings)
            EXPECT_NE(f.kind, LayoutFinding_HIGHLIGHT) << f.line;
        EXPECT_EQ(panel_pixel(screen.picture, c.dark_x, c.dark_y), 1) << screen.report;
    }
}
