// Every measurement point of the demo route database takes a measurement
// of a sensor the simulated board offers, through the whole program: the
// measurement screen of the point's kind, Save, and Enter on the point's
// tree node in the route tree, which finds the node's one point for the
// measurement's code; the lubrication points in the greasing round's
// survey, where the lubrication sensor is measured.
#include "support/golden.h"
#include "support/instrument_run.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

namespace {

// Key strokes one after another, each with the wait after it.
struct Keys {
    double t = 3.0;
    std::string text;
    Keys& operator()(std::initializer_list<std::pair<const char*, double>> strokes)
    {
        for (const auto& [key, wait] : strokes) {
            text += key_stroke(t, key);
            t += 0.1 + wait;
        }
        return *this;
    }
    Keys& at(double when, const std::string& line)
    {
        text += std::to_string(when) + " " + line + "\n";
        return *this;
    }
};

// The route tree opens on its first level (Boiler house, Cooling water);
// Right opens the row, Down moves, Enter on a tree node stores under its
// point for the measurement's code.
Keys& to_motor_de_bearing(Keys& k)  // node 7: points 101 to 105 and 115
{
    return k({{"RIGHT", 0.9}, {"DOWN", 0.9}, {"RIGHT", 0.9}, {"DOWN", 0.9}, {"ENTER", 3}});
}
Keys& to_pump_nde_bearing(Keys& k)  // node 8: 106 to 108
{
    return k({{"RIGHT", 0.9}, {"DOWN", 0.9}, {"RIGHT", 0.9}, {"DOWN", 0.9}, {"DOWN", 0.9}, {"ENTER", 3}});
}
Keys& to_entree_palier(Keys& k)  // node 9: 109 and 110
{
    return k({{"RIGHT", 0.9}, {"DOWN", 0.9}, {"DOWN", 0.9}, {"RIGHT", 0.9}, {"DOWN", 0.9}, {"ENTER", 3}});
}
Keys& to_discharge_line(Keys& k)  // node 10: 111 to 114
{
    return k({{"DOWN", 0.9}, {"RIGHT", 0.9}, {"DOWN", 0.9}, {"RIGHT", 0.9}, {"DOWN", 0.9}, {"ENTER", 3}});
}
using TreeWalk = Keys& (*)(Keys&);

// The logon, then the internal sensor's read-out frozen and saved.
Keys internal_static()
{
    Keys k;
    k({{"ENTER", 2}, {"MEASURE", 1}, {"SAVE", 2}});
    return k;
}
// The internal sensor's timed measurement (F2, "Dynamic"), recorded and
// saved.
Keys internal_timed()
{
    Keys k;
    k({{"ENTER", 2}, {"F2", 0.9}, {"DOWN", 0.4}, {"DOWN", 0.4}, {"ENTER", 2}, {"MEASURE", 6}, {"SAVE", 2}});
    return k;
}
// A Sonvek57 on socket 3, its timed measurement (the raw kind) recorded
// and saved.
Keys socket3_timed()
{
    Keys k;
    k.at(4.0, "set plug 3 sonvek57");
    k({{"ENTER", 3}, {"F2", 0.9}, {"DOWN", 0.4}, {"DOWN", 0.4}, {"ENTER", 2}, {"MEASURE", 6}, {"SAVE", 2}});
    return k;
}
// A sensor plugged into a socket after the logon opens its screen; its
// reading held and saved.
Keys socket_sensor(const std::string& plug)
{
    Keys k;
    k.at(4.0, "set plug " + plug);
    k({{"ENTER", 3}, {"MEASURE", 1.5}, {"SAVE", 2}});
    return k;
}
// The accelerometer on socket 3: its read-out's static recording, saved
// from the results; its timed measurement (F2, "Dynamic"), saved.
Keys accelerometer_static()
{
    Keys k;
    k.at(4.0, "set plug 3 accelerometer");
    k({{"ENTER", 3}, {"MEASURE", 4}, {"SAVE", 2}});
    return k;
}
Keys accelerometer_timed()
{
    Keys k;
    k.at(4.0, "set plug 3 accelerometer");
    k({{"ENTER", 3}, {"F2", 0.4}, {"DOWN", 0.4}, {"ENTER", 2}, {"MEASURE", 5}, {"SAVE", 2}});
    return k;
}
// F1 from the internal sensor: the infrared temperature; F1 again: the
// speed, F2 its sensor's supply; the reading held and saved.
Keys temperature()
{
    Keys k;
    k({{"ENTER", 2}, {"F1", 1}, {"MEASURE", 1}, {"SAVE", 2}});
    return k;
}
Keys speed()
{
    Keys k;
    k({{"ENTER", 2}, {"F1", 0.5}, {"F1", 0.5}, {"F2", 2}, {"MEASURE", 1}, {"SAVE", 2}});
    return k;
}

// The lubrication sensor on socket 2 is measured in survey mode only: the
// main menu's "Planned Survey", "Greasing round", its first point 103
// (Right passes over it to 115); Enter opens the lubrication assistant,
// Enter its measurement screen, Enter records, Enter stores the level.
Keys greasing_round(bool second_point)
{
    Keys k;
    k({{"ENTER", 1},
       {"F1", 0.2},
       {"ENTER", 0.2},
       {"DOWN", 0.2},
       {"DOWN", 0.2},
       {"DOWN", 0.2},
       {"DOWN", 0.9},
       {"ENTER", 0.5},
       {"DOWN", 0.3},
       {"ENTER", 1.5}});
    if (second_point)
        k({{"RIGHT", 1}});
    k({{"ENTER", 3}, {"ENTER", 3}, {"ENTER", 8}, {"ENTER", 5}});
    return k;
}
// The survey stores under its point: no route tree.
Keys& in_the_survey(Keys& k) { return k; }

struct Case {
    int point;
    const char* table;
    std::string scenario;  // the sensors and signals
    Keys keys;  // to the route tree
    TreeWalk walk;
};

TEST(DemoPoints, EveryPointTakesAMeasurementOfASensorTheBoardOffers)
{
    const std::string INTERNAL = "signal 1 dbuv 45 39000\n";
    const std::string SOCKET2 = "signal 2 dbuv 45 39000\n";
    const std::string LUBRICATION = "plug 2 unctor5\nsignal 2 dbuv 65 39000\n";
    const std::string ACCELEROMETER = "signal 3 sine 0.1 160\ndc_input 0x04 2.18\n";
    const Case cases[] = {
        {101, "tbl_tran_measur_ultrabasic", INTERNAL, internal_static(), to_motor_de_bearing},
        {102, "tbl_tran_measur_ultraextended", INTERNAL, internal_timed(), to_motor_de_bearing},
        {104, "tbl_tran_measur_accelerobasic", ACCELEROMETER, accelerometer_static(), to_motor_de_bearing},
        {105, "tbl_tran_measur_acceleroextended", ACCELEROMETER, accelerometer_timed(), to_motor_de_bearing},
        {106, "tbl_tran_measur_ultrabasic", INTERNAL, internal_static(), to_pump_nde_bearing},
        {107, "tbl_tran_measur_tempbasic", "ir_temperature 47\n", temperature(), to_pump_nde_bearing},
        {108, "tbl_tran_measur_rpmbasic", "rpm 1500\n", speed(), to_pump_nde_bearing},
        {109, "tbl_tran_measur_ultrabasic", SOCKET2, socket_sensor("2 sonvek52"), to_entree_palier},
        {110, "tbl_tran_measur_humiditybasic", "sensor2_humidity 50 20\n", socket_sensor("2 humidity"),
         to_entree_palier},
        {111, "tbl_tran_measur_ultrabasic", INTERNAL, internal_static(), to_discharge_line},
        {112, "tbl_tran_measur_massflowbasic", "", socket_sensor("2 flenvo5qir4"), to_discharge_line},
        {113, "tbl_tran_measur_ultraextended", "signal 3 dbuv 45 39000\n", socket3_timed(), to_discharge_line},
        {114, "tbl_tran_measur_massflowbasic", "", socket_sensor("2 flenvo5qal3"), to_discharge_line},
        {103, "tbl_tran_measur_ultrabasic", LUBRICATION, greasing_round(false), in_the_survey},
        {115, "tbl_tran_measur_ultraextended", LUBRICATION, greasing_round(true), in_the_survey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("point " + std::to_string(c.point));
        Keys keys = c.keys;
        c.walk(keys);
        InstrumentRun run;
        run.root = test_root("demo-point-" + std::to_string(c.point));
        run.demo = true;
        run.scenario = c.scenario + keys.text;
        run.until_s = keys.t + 1;
        run_instrument(run);
        ASSERT_EQ(run.status, 0) << run.out;
        EXPECT_TRUE(has(run.out, "measurement stored under NodeID " + std::to_string(c.point) + " with time "))
            << run.out;
        // The table's newest row is the point's.
        EXPECT_EQ(run_db_text(run, std::string("select node_id from ") + c.table + " order by mes_id desc limit 1"),
                  std::to_string(c.point));
    }
}

// A mass flow of one range on the point of another is refused with the
// store's box for its kind, "Wrong measurement node" and "Measurement store
// failed!", and nothing is written: the Flenvo5Qir6 (0x0A05) on the
// Flenvo5Qir4's point 112, chosen on its own line of the route tree.
TEST(DemoPoints, AMassFlowOnAPointOfAnotherRangeIsRefusedWithTheStoresBox)
{
    Keys keys = socket_sensor("2 flenvo5qir6");
    keys({{"DOWN", 0.9},
          {"RIGHT", 0.9},
          {"DOWN", 0.9},
          {"RIGHT", 0.9},
          {"DOWN", 0.9},
          {"RIGHT", 0.9},
          {"DOWN", 0.9},
          {"DOWN", 0.9},
          {"ENTER", 2}});
    InstrumentRun run;
    run.root = test_root("demo-point-refused");
    run.demo = true;
    const std::string mirror = run.root + "/mirror.bin";
    run.scenario = "lcd_mirror_file " + mirror + "\n" + keys.text;
    run.until_s = keys.t;
    run_instrument(run);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(has(run.out, "NodeTree_StoreMeasurementToNode: EndPoint is not correct softid!\n")) << run.out;
    EXPECT_EQ(run_db_text(run, "select count(*) from tbl_tran_measur_massflowbasic where node_id = 112"), "1");
    EXPECT_EQ(golden_compare("mass_flow_wrong_measurement_node", mirror_picture_before_farewell(mirror)), "");
}

}  // namespace
