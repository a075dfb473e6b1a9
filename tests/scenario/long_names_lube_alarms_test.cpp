// Through the whole program on the demo route database: a grease gun and a
// grease whose catalogue names are longer than their lines show their start
// and "..", whole where they fit, in the shopping list and the lubrication
// assistant, the grease's quantity whole after it; and the alarm overview's
// highlight covers every line of a definition broken over several, Up and
// Down moving it from definition to definition.  Values and the texts
// beside them keep a clear gap.
#include "support/golden.h"
#include "support/instrument_run.h"
#include "support/layout_run.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "design_ids.h"

namespace {

// Key strokes from the demo's first key (3 s), each with the pause after it.
std::string timed_keys(double* t, const std::vector<std::pair<const char*, double>>& script)
{
    std::string out;
    for (const auto& [key, pause] : script) {
        out += key_stroke(*t, key);
        *t += pause;
    }
    return out;
}

// The logon, the main menu, its "Planned Survey" line and Enter: the
// survey-list chooser.
const std::vector<std::pair<const char*, double>> to_chooser = {
    {"ENTER", 0.5}, {"ENTER", 0.5}, {"DOWN", 0.5}, {"DOWN", 0.5}, {"DOWN", 0.5}, {"DOWN", 0.5}, {"ENTER", 0.5},
};

std::vector<std::pair<const char*, double>> and_then(std::vector<std::pair<const char*, double>> k,
                                                     const std::vector<std::pair<const char*, double>>& more)
{
    k.insert(k.end(), more.begin(), more.end());
    return k;
}

struct PictureCase {
    const char* name;
    std::string sql;  // on the demo route database
    std::string scenario;  // before the keys
    std::vector<std::pair<const char*, double>> keys;
    double settle_s;  // after the last key's pause
    uint16_t structure;
    const char* golden;
};

void expect_picture(const PictureCase& c)
{
    SCOPED_TRACE(c.name);
    InstrumentRun run;
    run.root = test_root(std::string("long-names-lube-alarms-") + c.name);
    ASSERT_EQ(prepare_demo_db_with(run, c.sql), "");
    double t = 3.0;
    run.scenario = "signal 1 dbuv 40 39000\n" + c.scenario + timed_keys(&t, c.keys);
    const double at = t + c.settle_s;
    run.until_s = at + 0.5;
    const ScreenLayout screen = run_to_screen(run, at);
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(screen.found);
    EXPECT_TRUE(screen.shown.count(c.structure)) << "structure " << c.structure << " not on show";
    EXPECT_TRUE(screen.findings.empty()) << screen.report;
    EXPECT_EQ(golden_compare(c.golden, screen.picture), "");
}

const std::string long_greases =
    "update tbl_mast_greasegun set greasegun_name = 'Lincoln gun ' || greasegun_name || ' of the plant';"
    "update tbl_mast_grease set grease_type = grease_type || ' complex high temperature';";

// The greasing round's first point, the lubrication assistant opened on
// it (the lubrication sensor on socket 2).
const std::vector<std::pair<const char*, double>> to_assistant = {
    {"ENTER", 1.1}, {"F1", 0.3},    {"ENTER", 0.3}, {"DOWN", 0.3},  {"DOWN", 0.3},  {"DOWN", 0.3},
    {"DOWN", 1.0},  {"ENTER", 0.6}, {"DOWN", 0.4},  {"ENTER", 1.6}, {"ENTER", 2.1},
};

TEST(LongGreaseNames, ShowTheirStartAndTheSignThatTheyGoOn)
{
    const PictureCase cases[] = {
        // The greasing round's shopping list: both guns told apart, the
        // grease's quantity whole.
        {"shopping-list", long_greases, "", and_then(to_chooser, {{"DOWN", 0.5}, {"RIGHT", 0.5}}), 0.5,
         GuiStruct_ShoppingList, "shopping_list_long_grease_names"},
        {"assistant", long_greases, "signal 2 dbuv 65 39000\nplug 2 unctor5\n", to_assistant, 0.0, GuiStruct_LubeMain,
         "lube_main_long_grease_names"},
        // Names that fit the line stay whole, the gun's longer than five
        // characters.
        {"assistant-fitting",
         "update tbl_mast_greasegun set greasegun_name = 'GUN-LONG'; "
         "update tbl_mast_grease set grease_type = 'Lithium comp2';",
         "signal 2 dbuv 65 39000\nplug 2 unctor5\n", to_assistant, 0.0, GuiStruct_LubeMain,
         "lube_main_fitting_grease_names"},
    };
    for (const PictureCase& c : cases)
        expect_picture(c);
}

// Every point of the demo's lists watches the longest quantity's relative
// rise, warning and danger: two definitions of three lines each.
const std::string relative_alarm =
    "delete from tbl_mast_alarminnode;"
    "insert into tbl_mast_alarmheader (ah_id, ah_name, triggerOn, soft_id, ah_description, ah_spare1, ah_spare2) "
    "values (6, 'Speed limits', 10, '0x020A', 'Relative', 0, 0);"
    "insert into tbl_mast_alarminnode (ID, ah_id, node_id) select 100 + node_id, 6, node_id from "
    "(select distinct node_id from tbl_mast_listnodes);"
    "insert into tbl_mast_relativealarm (det_id, ah_id, is_refvalue, refval_id) values (10, 6, 0, NULL);"
    "insert into tbl_mast_relativelevels (det_id, rl_type, warning_value, danger_value) values "
    "(10, 1, -9999.9, -9999.9);";

TEST(AlarmOverviewHighlight, CoversEveryLineOfTheDefinition)
{
    const auto overview = and_then(to_chooser, {{"ENTER", 0.5}, {"F2", 0.5}});
    const PictureCase cases[] = {
        {"first", relative_alarm, "", overview, 0.5, GuiStruct_ListScreen, "alarm_overview_relative_first"},
        {"down", relative_alarm, "", and_then(overview, {{"DOWN", 0.5}}), 0.5, GuiStruct_ListScreen,
         "alarm_overview_relative_second"},
        // Down at the last definition stays; Up goes back to the first.
        {"down-down", relative_alarm, "", and_then(overview, {{"DOWN", 0.5}, {"DOWN", 0.5}}), 0.5, GuiStruct_ListScreen,
         "alarm_overview_relative_second"},
        {"down-up", relative_alarm, "", and_then(overview, {{"DOWN", 0.5}, {"UP", 0.5}}), 0.5, GuiStruct_ListScreen,
         "alarm_overview_relative_first"},
    };
    for (const PictureCase& c : cases)
        expect_picture(c);
}

// A value and the text beside it read apart: columns clear between them.
TEST(ValueGaps, AValueAndTheTextBesideItKeepAClearGap)
{
    const struct {
        const char* name;
        bool demo;
        std::string scenario;
        std::vector<std::pair<const char*, double>> keys;
        uint16_t structure;
        int x1, y1, x2, y2;  // clear
    } cases[] = {
        // The measurement detail's left values (ending at x 62) and the
        // right column's labels ("21.4" and "Mixer").
        {"detail",
         true,
         "",
         {{"ENTER", 0.5},
          {"ENTER", 0.5},
          {"DOWN", 0.5},
          {"DOWN", 0.5},
          {"DOWN", 0.5},
          {"ENTER", 0.5},
          {"RIGHT", 0.5},
          {"DOWN", 0.5},
          {"RIGHT", 0.5},
          {"DOWN", 0.5},
          {"RIGHT", 0.5},
          {"DOWN", 0.5},
          {"RIGHT", 0.5},
          {"ENTER", 0.5}},
         GuiStruct_DetailUltrasound,
         63,
         0,
         65,
         33},
        // The temperature settings: the emissivity's cursor box (to x 119)
        // and its "%"; the box and the material on the line below.
        {"emissivity-unit",
         false,
         "ir_temperature 25.0\n",
         {{"F1", 0.5}, {"F3", 0.5}},
         GuiStruct_SensorSettingsIntTemp,
         120,
         8,
         121,
         16},
        {"emissivity-material",
         false,
         "ir_temperature 25.0\n",
         {{"F1", 0.5}, {"F3", 0.5}},
         GuiStruct_SensorSettingsIntTemp,
         90,
         17,
         127,
         17},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentRun run;
        run.root = test_root(std::string("value-gaps-") + c.name);
        double t = 1.0;
        if (c.demo) {
            ASSERT_EQ(prepare_demo_db_with(run, ""), "");
            t = 3.0;
        }
        run.scenario = "signal 1 dbuv 40 39000\n" + c.scenario + timed_keys(&t, c.keys);
        run.until_s = t + 1.0;
        const ScreenLayout screen = run_to_screen(run, t + 0.5);
        ASSERT_EQ(run.status, 0) << run.err;
        ASSERT_TRUE(screen.found);
        EXPECT_TRUE(screen.shown.count(c.structure)) << "structure " << c.structure << " not on show";
        EXPECT_EQ(picture_dark_pixels(screen.picture, c.x1, c.y1, c.x2, c.y2), 0);
    }
}

}  // namespace
