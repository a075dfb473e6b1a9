// The tank test measurements on the simulated board with a real tank test
// database: the probes' set-ups, the pseudo-dynamic interval test and its
// pending rows, the report, and the static Measure key.
#include "measure/sensorus_fixture.h"

#include "core/process.h"
#include "core/rtc.h"
#include "db/database.h"
#include "db/db_fixture.h"
#include "db/tanktest.h"
#include "design_ids.h"
#include "display/structure.h"
#include "core/userparams.h"
#include "gui/FunctionMenu.h"
#include "gui/IconMenu.h"
#include "state/briselstate.h"
#include "measure/sensorus_screen.h"
#include "measure/sensorus_timed.h"
#include "measure/tanktest.h"
#include "state/surveystate.h"
#include "tools/sql_tables.h"

#include <filesystem>
#include <fstream>

namespace {

constexpr int64_t PLENTY = 1000000000000;

class TankTest : public SensorUsTest {
protected:
    void SetUp() override
    {
        SensorUsTest::SetUp();
        set_tank_variant(true);
        ASSERT_EQ(rtc_open(), 0);  // the rows' times
        std::filesystem::create_directories(board_path("/home"));
        remove(board_path(TANKTEST_DB_PATH).c_str());
        dbtest::make_db(TANKTEST_DB_PATH, SQL_TANKTEST_TABLES);
        db_set_active_path(TANKTEST_DB_PATH);
        dbAccessMode = 0;
        ASSERT_EQ(db_open_shared("test"), 0);
        sim_set_home_free_bytes(PLENTY);
        load_factory_sensor_parameters();
        sensor_settings.tank_pseudo_dynamic_time = 1;
        sensorus_standard_amp = 0;
        SensorUS_CreateMenu(1, 0);
    }
    void TearDown() override
    {
        set_tank_variant(false);
        EXPECT_EQ(db_close_shared(), SQLITE_OK);
    }
    static void set_tank_variant(bool on)
    {
        const std::string dir = test_root("sensorus") + "/uboot";
        std::filesystem::create_directories(dir);
        const std::string file = dir + "/qordavariant";
        if (on)
            std::ofstream(file) << "tank_test\n";
        else
            std::filesystem::remove(file);
        load_device_variant();
    }
    // A smart tank probe on its socket, with a signal.
    static void probe(int socket)
    {
        ResistorSensor& s = socket == 2 ? resistor_sensor2 : resistor_sensor3;
        s.type = socket == 2 ? 145 : 146;
        s.sensor_class = 'f';
        s.softid = socket == 2 ? 0x0212 : 0x0213;
        s.serial = socket == 2 ? 7302 : 7803;
        (socket == 2 ? sensor2_active : sensor3_active) = 1;
        SimSignal sig;
        sig.sine_v_rms = 0.01;
        // In the pass band of the free-running filter both probes use.
        sig.sine_hz = 39000;
        sim_signal_set(socket, sig);
    }
    static long pending(const std::string& where = "")
    {
        return dbtest::query_int(
            TANKTEST_DB_PATH, "select count(*) from tbl_tran_measur_qvktestbasic where node_id = -1000" + where + ";");
    }
};

// One minute of pseudo-dynamic test with the black or the red probe: 60 pending rows,
// each of 1 s at 32 kHz with no real peak, coded as the probe's
// pseudo-dynamic code; then the report with their largest peak, time span
// and count.
TEST_F(TankTest, APseudoDynamicMinuteStoresSixtyPendingRows)
{
    struct Case {
        int socket;
        const char* code;
    };
    for (const Case& c : {Case{2, "0x0512"}, Case{3, "0x0513"}}) {
        SCOPED_TRACE(c.code);
        TearDown();
        SetUp();
        probe(c.socket);
        SensorUS_CreateMenu(c.socket, 0);
        SensorUS_SetupTimedPseudoRMS(c.socket);
        ASSERT_EQ(nav.smenu, QvkPseudoDynamiqueSMenu);
        ASSERT_EQ(MeasurementMode, 3);
        (void)printed(SensorUS_PseudoDynamicQvk_HandleBtnMeasureDown);
        EXPECT_EQ(IconFunctionDisplay[0], FKEY_ESCAPE);
        (void)printed([] { ticks(300); });

        EXPECT_EQ(pending(), 60);
        EXPECT_EQ(pending(std::string(" and mes_softid = '") + c.code + "'"), 60);
        EXPECT_EQ(pending(" and mes_recordtime = 1 and mes_samplerate = 32000 and mes_realpeak = 0"), 60);
        EXPECT_EQ(nav.menu, StaticIntervalReportMenu);
        EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_SensorUsIntervalReport);
        const long max_peak_tenths = static_cast<long>(
            std::stod(dbtest::query_text(TANKTEST_DB_PATH,
                                         "select max(mes_peak) * 10 from tbl_tran_measur_qvktestbasic "
                                         "where node_id = -1000;")));
        EXPECT_EQ(GuiVar_SensorUS_MaxLevel, max_peak_tenths);
        EXPECT_GT(GuiVar_SensorUS_MaxLevel, 0);
        EXPECT_EQ(GuiVar_SensorUS_IntervalCount, 60);
        EXPECT_NEAR(GuiVar_SensorUS_IntervalSpan, 60, 1);
    }
}

// In the pseudo-dynamic mode a row's code is the probe's raised by 0x300,
// outside it the probe's own; an unknown channel is stored with serial -1.
TEST_F(TankTest, TheCodeIsRaisedOnlyInThePseudoDynamicMode)
{
    probe(2);
    probe(3);
    MeasurementMode = 3;
    (void)printed([] {
        SensorUS_SaveQVKMeasurement(2);
        SensorUS_SaveQVKMeasurement(3);
    });
    EXPECT_EQ(pending(" and mes_softid = '0x0512'"), 1);
    EXPECT_EQ(pending(" and mes_softid = '0x0513'"), 1);
    MeasurementMode = 0;
    std::string out = printed([] {
        SensorUS_SaveQVKMeasurement(5);
        SensorUS_SaveQVKMeasurement(2);
        SensorUS_SaveQVKMeasurement(3);
    });
    EXPECT_TRUE(has(out, "SensorUS_SaveQVKMeasurement: Don't modify softid.\n"));
    EXPECT_TRUE(has(out, "SensorUS_SaveQVKMeasurement: Sensor US on unknown channel 5!\n"));
    EXPECT_EQ(pending(" and mes_softid = '0x0212'"), 1);
    EXPECT_EQ(pending(" and mes_softid = '0x0213'"), 1);
    EXPECT_EQ(pending(" and mes_senserial = -1"), 1);
    EXPECT_EQ(pending(" and mes_senserial = 7302"), 2);
}

// A new test deletes the rows an earlier one left unsaved; escape (the only
// key that works meanwhile) ends a test after its window with the report,
// whose F1 drops the rows and goes back to the test.
TEST_F(TankTest, ANewTestDeletesTheUnsavedRowsAndEscapeEndsIt)
{
    probe(2);
    SensorUS_SetupTimedPseudoRMS(2);
    (void)printed(SensorUS_PseudoDynamicQvk_HandleBtnMeasureDown);
    (void)printed([] { ticks(25); });
    EXPECT_EQ(pending(), 5);

    SensorUS_SetupTimedPseudoRMS(2);
    (void)printed(SensorUS_PseudoDynamicQvk_HandleBtnMeasureDown);
    EXPECT_EQ(pending(), 0);
    (void)printed([] { ticks(10); });
    Gui_HandleBtnSaveDown();  // refused while the test runs
    EXPECT_EQ(nav.menu, SensorUSMenu);
    Gui_HandleBtnFuction1Down();
    EXPECT_EQ(escape_request, 1);
    (void)printed([] { ticks(5); });
    EXPECT_EQ(nav.menu, StaticIntervalReportMenu);
    EXPECT_EQ(pending(), 3);
    EXPECT_EQ(GuiVar_SensorUS_IntervalCount, 3);

    Gui_HandleBtnFuction1Down();
    EXPECT_EQ(pending(), 0);
    EXPECT_EQ(nav.menu, SensorUSMenu);
    EXPECT_EQ(nav.smenu, QvkPseudoDynamiqueSMenu);
}

// The probes' set-ups: the black one on socket 2 measures raw through the
// mixer at 8 kHz, the red one on socket 3 without the mixer.
TEST_F(TankTest, TheProbesSetUpTheirChannels)
{
    probe(2);
    SensorUS_SetupFreeRMS(2);
    EXPECT_EQ(nav.smenu, QvkStatiqueSMenu);
    EXPECT_EQ(SensorUS_GetMux(), 2);
    EXPECT_EQ(SensorUS_GetMixerFrequency(), 8000);
    EXPECT_EQ(sensorus_peak_reset_count, 2);
    EXPECT_TRUE(sim_event_slot_running(EVENT_DETECTION));

    probe(3);
    SensorUS_SetupFreeRMS(3);
    EXPECT_EQ(sensorus_current_channel, 3);
    EXPECT_EQ(SensorUS_GetMixer(), 2);
    EXPECT_EQ(sensorus_peak_reset_count, 2);
}

// Measure on the static mode records the tank test's static time.
TEST_F(TankTest, TheStaticMeasureRecordsTheTankTestsStaticTime)
{
    probe(2);
    sensor_settings.static_record_time = 7;
    sensor_settings.tank_static_time = 2;
    SensorUS_SetupFreeRMS(2);
    ASSERT_EQ(nav.smenu, QvkStatiqueSMenu);
    sensorus_result_too_low = 1;
    const std::string out = printed(Gui_HandleBtnMeasureDown);
    EXPECT_TRUE(has(out, "StatiqueStartRecord:time_statique: 2\n")) << out;
    EXPECT_EQ(sensorus_result_too_low, 0);
}

}  // namespace

namespace {

// The end of a timed tank-test recording, which nothing calls, stores its
// result as a pending row under the probe's own code outside the
// pseudo-dynamic mode.
TEST_F(TankTest, TheTimedEndStoresAPendingRowUnderTheProbesCode)
{
    probe(2);
    SensorUS_CreateMenu(2, 0);
    SensorUS_SetupTimedRMS(2);
    ASSERT_EQ(MeasurementMode, 2);
    (void)rms_start_measurement_hardware(65535);
    ticks(5);
    (void)printed(SensorUS_TimedQVKFinished);
    EXPECT_EQ(pending(" and mes_softid = '0x0212' and mes_recordtime = 1 and mes_realpeak = 0"), 1);
    EXPECT_EQ(pending(), 1);
}

}  // namespace

namespace {

// The static start, which nothing calls: the reference mode with the
// interval read-out armed, which reads nothing outside the test mode.
TEST_F(TankTest, TheStaticStartShowsTheReferenceModeWithTheIntervalReadOut)
{
    probe(2);
    (void)acadc_select_channel(2);
    SensorUS_StartStaticQvk();
    EXPECT_EQ(nav.smenu, QvkStatiqueSMenu);
    EXPECT_EQ(MeasurementMode, 1);
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_SensorUsScreen);
    EXPECT_EQ(SensorUS_GetMixerFrequency(), 8000);
    EXPECT_EQ(event_callback(EVENT_READOUT), SensorUS_ReadOutInterval);
    (void)printed([] { ticks(10); });
    EXPECT_EQ(pending(), 0);
}

}  // namespace

namespace {

// The mode menu of the tank test (F2 on a tank test mode): its first line
// is the reference mode (submenu 18), its last the wave mode (submenu 19),
// in either menu style; the test mode (its middle line) is the scenario
// run's.
TEST_F(TankTest, TheModeMenuOpensTheReferenceAndTheWaveModes)
{
    struct Case {
        const char* what;
        uint8_t style;
        bool up;  // Up to the first line, Down to the last
        SMenuId smenu;
        int32_t mode;
        uint16_t structure;  // the screen's values over it last
    };
    const Case cases[] = {
        {"text, first line", 0, true, QvkStatiqueSMenu, 1, GuiStruct_SensorUsValues},
        {"text, last line", 0, false, QvkDynamiqueSMenu, 2, GuiStruct_SensorUsTimedScreen},
        {"icons, first", 1, true, QvkStatiqueSMenu, 1, GuiStruct_SensorUsValues},
        {"icons, last", 1, false, QvkDynamiqueSMenu, 2, GuiStruct_SensorUsTimedScreen},
    };
    const uint8_t style = user_menu_style;
    probe(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        user_menu_style = c.style;
        (void)printed([] { SensorUS_SetupTimedPseudoRMS(2); });
        ASSERT_EQ(nav.smenu, QvkPseudoDynamiqueSMenu);
        (void)printed(Gui_HandleBtnFuction2Down);
        ASSERT_EQ(nav.smenu, IconSMenu);
        ASSERT_EQ(iconmenu_type, MENU_TYPE_TANK_MODE);
        // The menu opens on the mode on show, the middle line.
        (void)printed(c.up ? Gui_HandleBtnArrowUpDown : Gui_HandleBtnArrowDownDown);
        (void)printed(Gui_HandleBtnEnterDown);
        EXPECT_EQ(nav.menu, SensorUSMenu);
        EXPECT_EQ(nav.smenu, c.smenu);
        EXPECT_EQ(MeasurementMode, c.mode);
        EXPECT_EQ(GuiLib_CurrentStructure, c.structure);
        EXPECT_TRUE(sim_event_slot_running(EVENT_READOUT));
    }
    user_menu_style = style;
}

// The interval report's keys: outside a survey Enter, Save and F3 open the
// route tree; in a survey, on the test mode, they do nothing; during a
// hatch-test step Enter goes back to the test's mode and runs its Measure
// key (here the hold).
TEST_F(TankTest, TheReportsKeysByTheSurveyAndTheHatchStep)
{
    dbtest::exec_sql(TANKTEST_DB_PATH, SQL_ROUTE_TABLES);
    dbtest::exec_sql(TANKTEST_DB_PATH, "insert into tbl_mast_nodes values (1,'Plant',NULL,0,0);");
    struct Case {
        const char* what;
        void (*key)();
        int survey;
        MenuId menu;
    };
    const Case cases[] = {
        {"Enter", Gui_HandleBtnEnterDown, 0, NodeTreeMenu},
        {"Save", Gui_HandleBtnSaveDown, 0, NodeTreeMenu},
        {"F3", Gui_HandleBtnFuction3Down, 0, NodeTreeMenu},
        {"Enter in a survey", Gui_HandleBtnEnterDown, 1, StaticIntervalReportMenu},
        {"F3 in a survey", Gui_HandleBtnFuction3Down, 1, StaticIntervalReportMenu},
    };
    probe(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        (void)printed([] { SensorUS_SetupTimedPseudoRMS(2); });
        SensorUS_ShowIntervalReport(1);
        ASSERT_EQ(nav.menu, StaticIntervalReportMenu);
        survey_active = c.survey;
        const std::string out = printed(c.key);
        survey_active = 0;
        EXPECT_EQ(nav.menu, c.menu);
        if (c.key == Gui_HandleBtnSaveDown) {
            EXPECT_TRUE(has(out, "pass here 8 "));
        }
    }

    sensor_settings.tank_static_time = 0;  // Measure holds, records nothing
    for (int step : {1, 2}) {
        SCOPED_TRACE(step);
        (void)printed([] { SensorUS_SetupTimedPseudoRMS(2); });
        sensorus_hold = 0;
        SensorUS_ShowIntervalReport(1);
        sensorus_measure_ready = 1;
        briselsurvey = step;
        (void)printed(Gui_HandleBtnEnterDown);
        briselsurvey = 0;
        EXPECT_EQ(sensorus_measure_ready, 0);
        EXPECT_EQ(nav.menu, SensorUSMenu);
        EXPECT_EQ(nav.smenu, QvkPseudoDynamiqueSMenu);
        EXPECT_EQ(sensorus_hold, 1);
    }
}

}  // namespace

namespace {

// The static start sets up the tank probe of the measured socket, the
// black one on socket 2 and the red one on socket 3; a probe on the other
// socket, or the internal sensor, takes the static mixer and filter.
TEST_F(TankTest, TheStaticStartSetsUpTheProbeOfTheMeasuredSocketOnly)
{
    const struct {
        int channel;
        int socket;  // where the probe is plugged
        int32_t type;
        const char* setup;  // the set-up traced, "" none
    } cases[] = {
        {2, 2, 145, "SensorUS_SetupQVKBlackSensor: Setup Black Sensor.\n"},
        {3, 3, 146, "SensorUS_SetupQVKRedSensor: Setup Red Sensor.\n"},
        {2, 2, 146, ""},
        {3, 3, 145, ""},
        {1, 2, 145, ""},
    };
    const int debug_level = tanktest_debug_level;
    tanktest_debug_level = 1;
    for (const auto& c : cases) {
        SocketChannels_Reset();
        SocketChannel* socket = socket_channel(c.socket);
        socket->sensor.type = c.type;
        socket->sensor.sensor_class = 'f';
        socket->active = 1;
        (void)acadc_select_channel(static_cast<uint32_t>(c.channel));
        const std::string out = printed(SensorUS_StartStaticQvk);
        EXPECT_EQ(has(out, "Setup Black Sensor"), has(c.setup, "Black")) << c.channel << "/" << c.type << out;
        EXPECT_EQ(has(out, "Setup Red Sensor"), has(c.setup, "Red")) << c.channel << "/" << c.type << out;
        if (*c.setup) {
            EXPECT_TRUE(has(out, c.setup)) << out;
        }
        EXPECT_EQ(nav.smenu, QvkStatiqueSMenu);
        EXPECT_EQ(MeasurementMode, 1);
    }
    tanktest_debug_level = debug_level;
}

}  // namespace
