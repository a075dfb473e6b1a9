// The accelerometer screen on socket 3 on the simulated board: its set-up,
// the free-running read-out every 600 ms, the supply check, the timed
// measurement and the static record with their post-calculation, the
// velocity unit, the saves, the ways back and the pick lists.
#include "measure/sensorus_fixture.h"

#include "app/qordaapp.h"
#include "core/boardvariant.h"
#include "db/db_fixture.h"
#include "core/userparams.h"
#include "design_ids.h"
#include "display/structure.h"
#include "drivers/accel.h"
#include "drivers/dcadc.h"
#include "drivers/recording.h"
#include "gui/IconMenu.h"
#include "measure/accelero_list.h"
#include "measure/sensoraccel.h"
#include "measure/sensoraccel_timed.h"
#include "measure/sensorus_timed.h"
#include "route/measlist.h"
#include "state/surveystate.h"
#include "support/covered_screen.h"

#include <cmath>

namespace {

constexpr double VOLTS_PER_G = 0.1;
constexpr double SCALE = 1.02;  // the read-out's and the recording loop's factor
constexpr double SIGNAL_HZ = 160;

class SensorAccel : public SensorUsTest {
protected:
    void SetUp() override
    {
        SensorUsTest::SetUp();
        board_variant.referenceIs4096 = false;
        ASSERT_EQ(dcadc_fpgamap(), 0);
        resistor_sensor3 = ResistorSensor{};
        resistor_sensor3.type = 128;
        resistor_sensor3.sensor_class = 'l';
        resistor_sensor3.softid = 0x0C01;
        sensor3_active = 1;
        sensor_settings.accel_filter = 214;
        sensor_settings.accel_record_time = 2;
        sensor_settings.accel_sensitivity = 2;
        sensor_settings.accel_dynamic_filter = 214;
        sensor_settings.accel_dynamic_record_time = 1;
        AcceleroVelocityUnit = 1;
        accelero_filter_choice = 0;
        sensor_g(1.0);
    }
    void TearDown() override { (void)dcadc_fpgaunmap(); }

    // A sine of g RMS at the accelerometer (0.1 V per g).
    static void sensor_g(double g)
    {
        SimSignal s;
        s.sine_v_rms = g * VOLTS_PER_G;
        s.sine_hz = SIGNAL_HZ;
        sim_signal_set(3, s);
    }

    // The screen opened for socket 3, the detection stopped (the sockets
    // are preset here, not measured).
    std::string open_screen()
    {
        std::string out = printed([] { SensorUS_CreateMenu(3, 0); });
        (void)stop_event(EVENT_DETECTION);
        return out;
    }

    // Read-out ticks of 600 ms.
    std::string readout_ticks(int n)
    {
        return printed([n] {
            for (int i = 0; i < n; ++i) {
                board_sleep_us(600000);
                poll_events();
            }
        });
    }

    static bool journal_says(const std::string& what)
    {
        for (const std::string& line : sim_journal_lines())
            if (has(line, what))
                return true;
        return false;
    }
};

TEST_F(SensorAccel, OpensOnSocket3AndReadsTheSensorEvery600ms)
{
    std::string out = open_screen();
    EXPECT_TRUE(has(out, "SensorAccel_SetupFreeRMS: Changing channel 3 to 3\n"));
    EXPECT_EQ(nav.menu, SensorAccelMenu);
    EXPECT_EQ(nav.smenu, StatiqueSMenu);
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_SensorAccelScreen);
    EXPECT_TRUE(sim_event_slot_running(EVENT_READOUT));
    EXPECT_EQ(sim_event_slot_period_us(EVENT_READOUT), 600000u);
    EXPECT_EQ(acadc_get_samplerate(), 8000);
    EXPECT_EQ(iir_get_accelero_filter(), 214);
    EXPECT_EQ(SensorUS_GetMixer(), 2);
    EXPECT_EQ(sensorus_maximum_amp, 0);
    EXPECT_STREQ(GuiVar_SensorAcc_AccelUnit, "g");
    EXPECT_STREQ(GuiVar_SensorAcc_VelocityUnit, "mm/s");
    EXPECT_STREQ(sensorsettings_sensitivity_text, "100 mV / g - Max 20g peak");

    // Three ticks fill the velocity history; the acceleration is the
    // sensor's RMS, the velocity its integral.
    (void)readout_ticks(3);
    const double g = 1.0 * SCALE;
    EXPECT_NEAR(GuiVar_SensorAcc_Acceleration, g, g * 0.01);
    const double mm_s = g * 9.81 / (2 * M_PI * SIGNAL_HZ) * 1000;
    EXPECT_NEAR(GuiVar_SensorAcc_Velocity, mm_s, mm_s * 0.02);
    EXPECT_EQ(sensorus_indicator_state, 1);
}

TEST_F(SensorAccel, ATinySignalReadsZeroWithTheLowIndicator)
{
    sensor_g(0.0005);
    (void)open_screen();
    (void)readout_ticks(3);
    EXPECT_EQ(GuiVar_SensorAcc_Acceleration, 0.0f);
    EXPECT_EQ(GuiVar_SensorAcc_Velocity, 0.0f);
    EXPECT_EQ(sensorus_underrange, 1);
    EXPECT_EQ(sensorus_indicator_state, 0);
}

// What a capture's values show: the acceleration limited to 99.0, the
// velocity converted to the unit but 999.0 from 999 mm/s whatever the unit,
// and the indicator by the acceleration.
TEST_F(SensorAccel, ShownValuesOfACapture)
{
    struct Case {
        float velocity, acceleration;
        int32_t unit;
        float shown_acceleration, shown_velocity;
        int32_t indicator, underrange;
    } const cases[] = {
        {1200, 150, 1, 99.0f, 999.0f, 1, 0}, {1200, 150, 0, 99.0f, 999.0f, 1, 0}, {254, 1, 0, 1, 10.0f, 1, 0},
        {25.4f, 0.5f, 1, 0.5f, 25.4f, 1, 0}, {25.4f, 0.1f, 0, 0.1f, 1.0f, 2, 0},  {3, 0.0015f, 1, 0.0015f, 3, 0, 0},
        {3, 0.0005f, 1, 0, 0, 0, 1},
    };
    (void)open_screen();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.velocity << " mm/s, " << c.acceleration << " g, unit " << c.unit);
        AcceleroVelocityUnit = c.unit;
        sensorus_underrange = 0;
        SensorAccel_ShowCapture(c.velocity, c.acceleration);
        EXPECT_FLOAT_EQ(GuiVar_SensorAcc_Acceleration, c.shown_acceleration);
        EXPECT_NEAR(GuiVar_SensorAcc_Velocity, c.shown_velocity, 1e-4);
        EXPECT_EQ(sensorus_indicator_state, c.indicator);
        EXPECT_EQ(sensorus_underrange, c.underrange);
    }
}

TEST_F(SensorAccel, AFailedCaptureShowsThePreviousValues)
{
    (void)open_screen();
    (void)readout_ticks(3);
    const float acceleration = GuiVar_SensorAcc_Acceleration, velocity = GuiVar_SensorAcc_Velocity;
    sensor_g(3.0);
    ASSERT_EQ(sim_scenario_text("acadc_short 1\n"), 0);
    std::string out = readout_ticks(1);
    EXPECT_TRUE(has(out, " Error Read vibration measure \n"));
    EXPECT_FLOAT_EQ(GuiVar_SensorAcc_Acceleration, acceleration);
    EXPECT_FLOAT_EQ(GuiVar_SensorAcc_Velocity, velocity);
    // The next capture is whole again.
    (void)readout_ticks(1);
    EXPECT_NEAR(GuiVar_SensorAcc_Acceleration, 3.0 * SCALE, 0.03);
}

TEST_F(SensorAccel, EveryTenthTickMeasuresTheSupply)
{
    // 2.0 V at the converter's input 6 (code 0x04) is a 22 V supply.
    ASSERT_EQ(sim_scenario_text("dc_input 0x04 2.0\n"), 0);
    (void)open_screen();
    (void)readout_ticks(9);
    EXPECT_EQ(SensorAccel_SupplyVolts(), 0.0f);
    (void)readout_ticks(1);
    EXPECT_NEAR(SensorAccel_SupplyVolts(), 22.0, 0.01);

    // A measurement that fails only prints its line.
    ASSERT_EQ(sim_scenario_text("dcadc_busy_stuck on\n"), 0);
    const float acceleration = GuiVar_SensorAcc_Acceleration;
    std::string out = readout_ticks(10);
    EXPECT_EQ(count_of(out, "SensorUS_CheckICP: measuring voltage on 6 (timeout or device not calibrated yet?)\n"), 1);
    EXPECT_NEAR(GuiVar_SensorAcc_Acceleration, acceleration, 0.01);
}

// The free-running filter setting against the filter loaded: a setting
// that is no accelerometer filter becomes 214; 215 reached from 219 loads
// 214 first and then 215, and reads at 32000 Hz.
TEST_F(SensorAccel, TheFilterSettingIsReachedInTwoSwitches)
{
    struct Case {
        iir_filter_id loaded, setting;
        std::vector<std::string> loads;
        iir_filter_id kept;
        int rate;
    } const cases[] = {
        {219, 215, {"Number(214)", "Number(215)"}, 215, 32000},
        {214, 215, {"Number(215)"}, 215, 32000},
        {215, 214, {"Number(214)"}, 214, 8000},
        {219, 219, {"Number(214)"}, 214, 8000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.loaded << " loaded, setting " << c.setting);
        (void)printed([&] { (void)iir_load_filter(c.loaded); });
        sensor_settings.accel_filter = c.setting;
        std::string out = printed(SensorAccel_SetupFreeRMS);
        size_t at = 0;
        for (const std::string& load : c.loads) {
            at = out.find(load, at);
            EXPECT_NE(at, std::string::npos) << load << "\n" << out;
        }
        EXPECT_EQ(sensor_settings.accel_filter, c.kept);
        EXPECT_EQ(iir_get_accelero_filter(), c.kept);
        EXPECT_EQ(acadc_get_samplerate(), c.rate);
        if (c.setting == 219) {
            EXPECT_TRUE(has(out, "Not a acc filter, set by default to "));
        }
    }
}

TEST_F(SensorAccel, TheVelocityUnitKeysToggle)
{
    struct Case {
        void (*key)();
        uint8_t from, to;
    } const cases[] = {
        {SensorAccel_VelocityUnitDown, 0, 1},
        {SensorAccel_VelocityUnitDown, 1, 0},
        {SensorAccel_VelocityUnitUp, 0, 1},
        {SensorAccel_VelocityUnitUp, 1, 0},
    };
    for (const Case& c : cases) {
        GuiVar_SensorAcc_VelocityUnitSel = c.from;
        c.key();
        EXPECT_EQ(GuiVar_SensorAcc_VelocityUnitSel, c.to);
        EXPECT_EQ(AcceleroVelocityUnit, c.to);
    }
    SensorAccel_SetVelocityUnit(7);
    EXPECT_EQ(AcceleroVelocityUnit, 1);
}

// The end of a recording has no peak of its own: what an earlier
// measurement left is cleared until the post-calculation gives it.
TEST_F(SensorAccel, TheEndOperationLeavesNoEarlierPeak)
{
    (void)open_screen();
    GuiVar_SensorUS_RealPeak = 777;
    GuiVar_SensorUS_MaxLevel = 777;
    GuiVar_SensorUS_Crest = 77;
    sensorus_max_db = 50;
    timed_measurement_done = 0;
    (void)rms_start_measurement_hardware(65535);
    (void)readout_ticks(1);
    std::string out = printed(SensorAccel_TimedRMSFinished);
    EXPECT_TRUE(has(out, "record finished \n"));
    EXPECT_EQ(GuiVar_SensorUS_RealPeak, 0);
    EXPECT_EQ(GuiVar_SensorUS_MaxLevel, 0);
    EXPECT_EQ(GuiVar_SensorUS_Crest, 0);
    EXPECT_EQ(sensorus_max_db, 0.0f);
    EXPECT_EQ(timed_measurement_done, 1);
}

// The post-calculation's results: no signal at 0.002 g or less; the real
// peak from the recording's largest filtered sample, the crest factor in
// tenths, the velocity in the unit.
TEST_F(SensorAccel, PostCalculationResults)
{
    (void)open_screen();
    // 1966 steps of 5 / 65535 V at 0 dB are 1.49996 g.
    acadc_properties.accel_peak = 1966;
    struct Case {
        float level, velocity;
        int32_t unit;
        int16_t shown_level, real_peak, crest;
        float shown_velocity;
        int32_t too_low;
    } const cases[] = {
        {500, 25.4f, 0, 500, 1500, 30, 1.0f, 0},
        {500, 25.4f, 1, 500, 1500, 30, 25.4f, 0},
        {2.0f, 25.4f, 1, 0, 0, 0, 0, 1},
        {2.1f, 25.4f, 1, 2, 1500, 7502, 25.4f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " unit " << c.unit);
        AcceleroVelocityUnit = c.unit;
        (void)printed([&] { SensorAccel_TimedRMSPostCalcFinished(c.level, c.velocity); });
        EXPECT_EQ(sensorus_result_too_low, c.too_low);
        EXPECT_EQ(GuiVar_SensorUS_Level, c.shown_level);
        EXPECT_EQ(GuiVar_SensorUS_RealPeak, c.real_peak);
        EXPECT_EQ(GuiVar_SensorUS_Crest, c.crest);
        EXPECT_NEAR(GuiVar_SensorAcc_Velocity, c.shown_velocity, 1e-4);
        EXPECT_FLOAT_EQ(sensoracc_timed_velocity, c.velocity);
    }

    // The results screen of the accelerometer alone.
    SensorUS_ShowAccelResults();
    EXPECT_EQ(nav.menu, SensorPeakCresMenu);
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_SensorAccelResults);
}

// With the route database, whose wave table names the recordings.
class SensorAccelTimed : public SensorAccel {
protected:
    void SetUp() override
    {
        SensorAccel::SetUp();
        db_set_active_path(ROUTE_DB_PATH);
        dbtest::make_db(ROUTE_DB_PATH, SQL_ROUTE_TABLES);
        dbAccessMode = 0;
        ASSERT_EQ(db_open_shared("test"), 0);
        sim_set_home_free_bytes(1000000000000);
        GuiVar_SensorUSOptionsUnitSel = 0;
    }
    void TearDown() override
    {
        recording_hooks = RecordingHooks{};
        dbAccessMode = 0;
        EXPECT_EQ(db_close_shared(), SQLITE_OK);
        SensorAccel::TearDown();
    }
};

TEST_F(SensorAccelTimed, TimedMeasurementAt32kHzWithItsResultsAndSave)
{
    (void)open_screen();
    sensor_settings.accel_dynamic_filter = 215;
    sensor_settings.accel_dynamic_sample_rate = 8000;
    (void)printed([] { SensorUS_SetupTimedAccelRMS(9); });
    EXPECT_EQ(nav.menu, SensorAccelMenu);
    EXPECT_EQ(nav.smenu, DynamiqueSMenu);
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_SensorAccelTimedScreen);
    EXPECT_EQ(acadc_get_samplerate(), 32000);
    EXPECT_EQ(sensor_settings.accel_dynamic_sample_rate, 32000);
    EXPECT_EQ(sim_event_slot_period_us(EVENT_READOUT), 600000u);
    EXPECT_EQ(GuiVar_SensorUS_RecordTime, 1);

    std::string out = printed(DynamicUS_HandleBtnMeasureDown);
    EXPECT_TRUE(journal_says("acadc start 32000 samples")) << out;
    EXPECT_TRUE(has(out, "record finished \n"));
    EXPECT_EQ(nav.menu, SensorPeakCresMenu);
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_SensorAccelResults);
    EXPECT_EQ(timed_measurement_done, 1);
    // The recording's acceleration in thousandths of g, its peak a sine's.
    EXPECT_NEAR(GuiVar_SensorUS_Level, 1000 * SCALE, 1000 * SCALE * 0.01);
    EXPECT_NEAR(GuiVar_SensorUS_Crest, 14, 1);
    EXPECT_GT(sensoracc_timed_velocity, 0);

    // Save: the timed row of the 10 kHz band with the velocity.
    out = printed(SensorUS_HandleBtnEnter);
    EXPECT_EQ(CurrentMeasurementType, AcceleroExtended);
    EXPECT_EQ(current_ext_meas.mes_softid, 0x0E02u);
    EXPECT_EQ(current_meas.mes_softid, 0x0C02u);
    EXPECT_FLOAT_EQ(current_ext_meas.mes_speed, sensoracc_timed_velocity);
    EXPECT_FLOAT_EQ(current_meas.mes_speed, sensoracc_timed_velocity);
    EXPECT_EQ(current_ext_meas.mes_samplerate, 32000);
    EXPECT_EQ(current_ext_meas.mes_mixer, 2);
}

TEST_F(SensorAccel, StaticRecordAndItsSave)
{
    (void)open_screen();
    std::string out = printed(SensorUS_HandleBtnMeasureDown);
    // The read-out's 2 s at 8000 Hz.
    EXPECT_TRUE(journal_says("acadc start 16000 samples")) << out;
    EXPECT_TRUE(has(out, "Static - Accelero Post Calculation"));
    EXPECT_EQ(nav.menu, SensorPeakCresMenu);
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_SensorAccelResults);
    EXPECT_NEAR(GuiVar_SensorUS_Level, 1000 * SCALE, 1000 * SCALE * 0.01);

    out = printed(SensorUS_HandleBtnEnter);
    EXPECT_EQ(CurrentMeasurementType, Accelero);
    EXPECT_EQ(current_meas.mes_softid, 0x0C01u);
    EXPECT_EQ(resistor_sensor3.type, 128);
    EXPECT_EQ(current_meas.mes_sensivity, 0.0f);
    EXPECT_EQ(current_meas.mes_mixer, 2);
    EXPECT_EQ(current_meas.mes_resonant, 0);
    EXPECT_FLOAT_EQ(current_meas.mes_speed, sensoracc_timed_velocity);
    EXPECT_GT(current_meas.mes_speed, 0);
    EXPECT_NEAR(current_meas.mes_rms, SCALE, SCALE * 0.01);
}

// The static row names the band of the read-out's filter in the socket-3
// record it rewrites.
TEST_F(SensorAccel, StaticSaveCodesByBand)
{
    struct Case {
        iir_filter_id filter;
        uint32_t softid;
    } const cases[] = {{214, 0x0C01}, {215, 0x0C02}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        sensor_settings.accel_filter = c.filter;
        resistor_sensor3.type = 50;
        (void)open_screen();
        (void)printed(SensorUS_HandleBtnMeasureDown);
        ASSERT_EQ(nav.menu, SensorPeakCresMenu);
        (void)printed(SensorUS_HandleBtnEnter);
        EXPECT_EQ(resistor_sensor3.type, 128);
        EXPECT_EQ(resistor_sensor3.softid, c.softid);
        EXPECT_EQ(current_meas.mes_softid, c.softid);
        EXPECT_EQ(current_meas.mes_filter, c.filter);
    }
}

// With a read-out time of 0 the Measure key freezes the read-out, and
// releases it with the values drawn again (structure 120).
TEST_F(SensorAccel, MeasureFreezesWithoutAReadOutTime)
{
    (void)open_screen();
    (void)readout_ticks(3);
    sensor_settings.accel_record_time = 0;
    (void)printed(SensorUS_HandleBtnMeasureDown);
    EXPECT_EQ(sensorus_hold, 1);
    const float frozen = GuiVar_SensorAcc_Acceleration;
    sensor_g(2.0);
    (void)readout_ticks(2);
    EXPECT_FLOAT_EQ(GuiVar_SensorAcc_Acceleration, frozen);
    (void)printed(SensorUS_HandleBtnMeasureDown);
    EXPECT_EQ(sensorus_hold, 0);
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_SensorAccelValues);
    (void)readout_ticks(1);
    EXPECT_NEAR(GuiVar_SensorAcc_Acceleration, 2.0 * SCALE, 0.02);
}

TEST_F(SensorAccel, StaticRecordLengths)
{
    // A read-out time of 0 records one second at the set rate.
    (void)open_screen();
    sensor_settings.accel_record_time = 0;
    (void)printed(SensorUS_StartStaticRecord);
    EXPECT_TRUE(journal_says("acadc start 8000 samples"));

    // 255 s at 32 kHz are more than the buffer holds: what it holds is
    // recorded (81.9 s) and the results are those of the recording.
    sensor_settings.accel_filter = 215;
    (void)printed([] { SensorAccel_SetupFreeRMS(); });
    ASSERT_EQ(acadc_get_samplerate(), 32000);
    sensor_settings.accel_record_time = 255;
    std::string out = printed(SensorUS_HandleBtnMeasureDown);
    EXPECT_TRUE(journal_says("acadc start 2621440 samples")) << out;
    EXPECT_TRUE(has(out, "acadc_record_log sessionsamples: 2621440 reqsamples: 2621440. (100%)\n"));
    EXPECT_EQ(nav.menu, SensorPeakCresMenu);
    EXPECT_NEAR(GuiVar_SensorUS_Level, 1000 * SCALE, 1000 * SCALE * 0.01);
}

TEST_F(SensorAccel, AFailedStaticRecordReturnsToTheReadOut)
{
    (void)open_screen();
    ASSERT_EQ(sim_scenario_text("acadc_short 1\n"), 0);
    std::string out = printed(SensorUS_HandleBtnMeasureDown);
    EXPECT_TRUE(has(out, "record RC =1 /n"));
    EXPECT_EQ(sensorus_measure_ready, 0);
    EXPECT_EQ(nav.menu, SensorAccelMenu);
    EXPECT_EQ(nav.smenu, StatiqueSMenu);
    EXPECT_TRUE(sim_event_slot_running(EVENT_READOUT));
}

// The ways back to the screen by its submenu, the volume keys' pause and
// the leave.
TEST_F(SensorAccel, WaysBackAndTheLeave)
{
    (void)open_screen();
    struct Case {
        int32_t smenu;
        uint16_t structure;
    } const cases[] = {{DynamiqueSMenu, GuiStruct_SensorAccelTimedScreen},
                       {StatiqueSMenu, GuiStruct_SensorAccelScreen}};
    for (const Case& c : cases) {
        nav.menu = InfoMenu;
        set_return_menu(SensorAccelMenu, c.smenu);
        std::string out = printed(BackToOldMenu);
        EXPECT_TRUE(has(out, "BackToOldMenu: back to Accelerometers channnel 3\n"));
        EXPECT_EQ(nav.menu, SensorAccelMenu);
        EXPECT_EQ(nav.smenu, c.smenu);
        EXPECT_EQ(GuiLib_CurrentStructure, c.structure);
        EXPECT_EQ(sim_event_slot_period_us(EVENT_READOUT), 600000u);
    }

    // A volume key pauses the read-out for a second and brings it back.
    (void)printed(SensorUS_HandleBtnLeft);
    EXPECT_FALSE(sim_event_slot_running(EVENT_READOUT));
    (void)readout_ticks(2);
    EXPECT_EQ(nav.menu, SensorAccelMenu);
    EXPECT_TRUE(sim_event_slot_running(EVENT_READOUT));
    EXPECT_EQ(sim_event_slot_period_us(EVENT_READOUT), 600000u);

    (void)printed(ExitCurrentMenu);
    EXPECT_FALSE(sim_event_slot_running(EVENT_READOUT));
}

TEST_F(SensorAccel, TheSignalMenuOpensTheModesInTextStyle)
{
    (void)open_screen();
    const uint8_t style = user_menu_style;
    user_menu_style = 0;
    struct Case {
        int down;
        SMenuId smenu;
    } const cases[] = {{1, DynamiqueSMenu}, {0, StatiqueSMenu}};
    for (const Case& c : cases) {
        (void)printed([] { IconMenu_CreateMenu(MENU_TYPE_ACCEL_SIGNAL, Icon_Menu_Static, user_menu_style); });
        for (int i = 0; i < c.down; ++i)
            (void)printed(Gui_HandleBtnArrowDownDown);
        (void)printed(Gui_HandleBtnEnterDown);
        EXPECT_EQ(nav.menu, SensorAccelMenu);
        EXPECT_EQ(nav.smenu, c.smenu);
    }
    user_menu_style = style;
}

TEST_F(SensorAccel, ThePickListsOpenTheScreenWithTheBandChosen)
{
    (void)printed(AcceleroList_CreateMenu);
    EXPECT_EQ(nav.menu, AcceleroListMenu);
    EXPECT_EQ(GuiLib_ScrollActiveLine, 2);
    EXPECT_STREQ(AcceleroList_LineText(GuiLib_ScrollActiveLine), " 100 mV / g - Max 20g peak");
    EXPECT_STREQ(AcceleroList_LineText(4), "Unknown");

    key_lock = 0;
    std::string out = printed(Gui_HandleBtnEnterDown);
    EXPECT_EQ(nav.menu, AcceleroFilterMenu);
    EXPECT_EQ(GuiLib_ScrollActiveLine, 0);
    EXPECT_STREQ(AcceleroFilter_LineText(0), "10Hz - 1khz");
    EXPECT_STREQ(AcceleroFilter_LineText(2), "Unknown");
    EXPECT_EQ(accelero_filter_choice, 0);

    (void)printed(Gui_HandleBtnArrowDownDown);
    EXPECT_EQ(GuiLib_ScrollActiveLine, 1);
    (void)printed(Gui_HandleBtnEnterDown);
    EXPECT_EQ(accelero_filter_choice, 2);
    EXPECT_EQ(nav.menu, SensorAccelMenu);
    EXPECT_EQ(nav.smenu, StatiqueSMenu);
    EXPECT_TRUE(sim_event_slot_running(EVENT_READOUT));
}

// Each list comes back on its line after the low-battery picture, and
// Enter on it acts: the filter list, then the band chosen.
TEST_F(SensorAccel, ThePickListsComeBackOnTheirLineAfterTheLowBatteryPicture)
{
    (void)printed(AcceleroList_CreateMenu);
    key_lock = 0;
    (void)printed(Gui_HandleBtnArrowDownDown);
    CoveredPanels p = cover_with_low_battery_picture();
    EXPECT_NE(p.covered, p.before);
    EXPECT_EQ(p.after, p.before);
    EXPECT_EQ(nav.menu, AcceleroListMenu);
    EXPECT_EQ(GuiLib_ScrollActiveLine, 3);
    EXPECT_EQ(key_lock, 0);
    (void)printed(Gui_HandleBtnEnterDown);
    EXPECT_EQ(nav.menu, AcceleroFilterMenu);

    key_lock = 0;
    (void)printed(Gui_HandleBtnArrowDownDown);
    p = cover_with_low_battery_picture();
    EXPECT_NE(p.covered, p.before);
    EXPECT_EQ(p.after, p.before);
    EXPECT_EQ(nav.menu, AcceleroFilterMenu);
    (void)printed(Gui_HandleBtnEnterDown);
    EXPECT_EQ(accelero_filter_choice, 2);
}

}  // namespace

namespace {

// A strong low-frequency vibration through the board's capture: 12 g at
// 16 Hz is a velocity of about 1200 mm/s, shown as 999.0 in mm/s and in
// inch/s alike.  Half of it, 6 g, reads its velocity in range (the
// filters take a few percent off at 16 Hz), so the 12 g capture's own
// velocity was well above 999.  (The largest capture the converter can
// return, full scale at 5 V / 65535 per step, is about 25 g: 150 g comes
// from no capture.)
TEST_F(SensorAccel, AVelocityOf1200mmPerSecondFromTheCaptureShows999)
{
    constexpr double HZ = 16;  // eight whole periods in a capture
    struct Case {
        double g;
        int32_t unit;
        double shown;
        double tolerance;
    } const cases[] = {
        {12.0, 1, 999.0, 0.0},
        {12.0, 0, 999.0, 0.0},
        {6.0, 1, 6.0 * SCALE * 9.81 / (2 * M_PI * HZ) * 1000, 0.06},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.g << " g, unit " << c.unit);
        AcceleroVelocityUnit = c.unit;
        SimSignal s;
        s.sine_v_rms = c.g * VOLTS_PER_G;
        s.sine_hz = HZ;
        sim_signal_set(3, s);
        (void)open_screen();
        (void)readout_ticks(3);
        // The filters' start within a capture takes up to 4 % off.
        EXPECT_NEAR(GuiVar_SensorAcc_Acceleration, c.g * SCALE, c.g * SCALE * 0.04);
        EXPECT_NEAR(GuiVar_SensorAcc_Velocity, c.shown, c.shown * c.tolerance + 1e-3);
    }
}

}  // namespace

namespace {

// The accelerometer's opening by the filter choice of the pick list: 1 and
// 2 print a line, 0 none; each ends on the accelerometer screen at the
// rate of its filter setting.
TEST_F(SensorAccel, TheFilterChoiceOfTheListOnTheOpening)
{
    for (int32_t choice : {0, 1, 2}) {
        SCOPED_TRACE(choice);
        accelero_filter_choice = choice;
        const std::string out = open_screen();
        const std::string line = "CreateMenu: accelerometer filter choice " + std::to_string(choice) + ".\n";
        EXPECT_EQ(has(out, line), choice != 0) << out;
        EXPECT_EQ(nav.menu, SensorAccelMenu);
        EXPECT_EQ(nav.smenu, StatiqueSMenu);
        EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_SensorAccelScreen);
        EXPECT_EQ(acadc_get_samplerate(), 8000);
    }
}

}  // namespace

namespace {

// A static row saved from the screen at a survey's point, then its detail
// in the point's measurement list: with unit 0 the velocity stored in mm/s
// is shown in inch/s, with unit 1 as stored.
TEST_F(SensorAccelTimed, AStoredRowsDetailShowsTheVelocityInTheUnit)
{
    dbtest::exec_sql(ROUTE_DB_PATH,
                     "insert into tbl_mast_nodes values (1,'Plant',NULL,0,0);"
                     "insert into tbl_mast_nodes values (11,'Pump',1,1,1);"
                     "insert into tbl_mast_nodes values (31,'Acc',11,2,1);"
                     "insert into tbl_mast_categorydetail (node_id, soft_id) values (31,'0x0C01');");
    survey_active = 1;
    current_measure_node = MeasureNode{};
    current_measure_node.node_id = 31;
    current_measure_node.soft_id = 0x0C01;
    AcceleroVelocityUnit = 0;
    (void)open_screen();
    (void)printed(SensorUS_HandleBtnMeasureDown);
    ASSERT_EQ(nav.menu, SensorPeakCresMenu);
    (void)printed(Gui_HandleBtnSaveDown);
    survey_active = 0;
    const std::string stored = dbtest::query_text(ROUTE_DB_PATH, "select mes_speed from tbl_tran_measur_accelerobasic "
                                                                 "where node_id = 31 and mes_softid = '0x0C01'");
    ASSERT_NE(stored, "");
    const double mm_s = std::stod(stored);
    EXPECT_NEAR(mm_s, sensoracc_timed_velocity, 1e-3);
    EXPECT_GT(mm_s, 1.0);

    PositionTreeNode row{};
    row.id = 31;
    row.parentId = 11;
    row.type = 2;
    snprintf(row.name, sizeof row.name, "%s", "Acc");
    for (int32_t unit : {0, 1}) {
        SCOPED_TRACE(unit);
        AcceleroVelocityUnit = unit;
        (void)printed([&row] { (void)NodeTreeMenuList_CreateMenu(row); });
        (void)printed(NodeTreeMenuList_HandleBtnEnter);  // the row's detail
        EXPECT_NEAR(GuiVar_DetailVelocity, unit == 0 ? mm_s / 25.4 : mm_s, 1e-3);
        (void)printed(NodeTreeMenuList_HandleBtnEnter);
    }
}

}  // namespace
