// The internal temperature and speed screens on the simulated board: the
// infrared thermometer and the tachometer read every 200 ms, the hold, the
// saves into a real route database, and the way from one to the other.
#include "measure/sensor_screen_fixture.h"

#include "board/sim/sim.h"
#include "gui/connection.h"
#include "store/internaltemp.h"
#include "measure/internaltemp_screen.h"
#include "measure/rpm_screen.h"

#include <cmath>

namespace {

class InternalTempScreen : public SensorScreenTest {
protected:
    void SetUp() override
    {
        SensorScreenTest::SetUp();
        SetUpPoint("0x0903");
        scenario("ir_temperature 25.0\n");
        current_temp_meas = TempMeasurement{};
    }
    static void open()
    {
        (void)printed([] { InternalTemp_CreateMenu(); });
    }
    static void read_out()
    {
        (void)printed([] { InternalTemp_ReadOut(); });
    }
};

TEST_F(InternalTempScreen, ShowsTheThermometerInTheUnitWithTheEmissivity)
{
    open();
    EXPECT_EQ(nav.menu, static_cast<MenuId>(TempMenu));
    EXPECT_EQ(nav.preview_menu, static_cast<MenuId>(TempMenu));
    EXPECT_EQ(nav.smenu, StatiqueSMenu);
    EXPECT_EQ(GuiVar_IntTemp_Shown, 370);  // the last temperature before the first read
    EXPECT_TRUE(sim_event_slot_running(EVENT_TEMPERATURE));
    EXPECT_EQ(sim_event_slot_period_us(EVENT_TEMPERATURE), 200000u);
    read_out();
    EXPECT_EQ(GuiVar_IntTemp_Shown, 250);
    EXPECT_EQ(compare_golden("internal_temperature_screen"), "");

    GuiVar_EmissivityFactor = 80;
    read_out();
    EXPECT_EQ(GuiVar_IntTemp_Shown, 312);
    GuiVar_EmissivityFactor = 100;
    sensor_settings.temperature_unit = 2;
    read_out();
    EXPECT_EQ(GuiVar_IntTemp_Shown, 770);
}

// The shown value is signed: below 0 °C it does not wrap.
TEST_F(InternalTempScreen, TemperaturesBelowZeroShowNegative)
{
    scenario("ir_temperature -12.5\n");
    open();
    read_out();
    EXPECT_EQ(GuiVar_IntTemp_Shown, -125);
    EXPECT_EQ(internaltemp_last_temperature(), -125);
}

TEST_F(InternalTempScreen, HoldAndASilentThermometerKeepTheLastTemperature)
{
    open();
    read_out();
    InternalTemp_HandleBtnMeasureDown();
    scenario("ir_temperature 40\n");
    read_out();
    EXPECT_EQ(GuiVar_IntTemp_Shown, 250);
    InternalTemp_HandleBtnMeasureDown();
    scenario("i2c_stuck on\n");
    read_out();
    EXPECT_EQ(GuiVar_IntTemp_Shown, 250);
    scenario("i2c_stuck off\n");
    read_out();
    EXPECT_EQ(GuiVar_IntTemp_Shown, 400);
}

TEST_F(InternalTempScreen, SaveStoresTheCorrectedCelsiusAndTheEmissivity)
{
    sensor_settings.temperature_unit = 2;  // the row is in °C whatever is shown
    GuiVar_EmissivityFactor = 80;
    open();
    read_out();
    in_survey_at_point();
    std::string out = printed([] { InternalTemp_HandleBtnEnter(); });  // Enter in a survey saves
    EXPECT_TRUE(has(out, "InternalTemp_HandleBtnMemSave: current int temp softid 0x0903")) << out;
    EXPECT_EQ(rows("tbl_tran_measur_tempbasic"), 1) << out;
    EXPECT_EQ(column("tbl_tran_measur_tempbasic", "mes_softid"), "0x0903");
    EXPECT_NEAR(std::stod(column("tbl_tran_measur_tempbasic", "mes_rms")), 31.25, 1e-4);
    EXPECT_NEAR(std::stod(column("tbl_tran_measur_tempbasic", "mes_emissivity")), 0.8, 1e-6);
    EXPECT_FALSE(sim_event_slot_running(EVENT_TEMPERATURE));
    EXPECT_FALSE(sim_rpm_sensor_on());
}

TEST_F(InternalTempScreen, F1GoesToTheSpeedScreenAndItsF1BackToUltrasound)
{
    open();
    (void)printed([] { InternalTemp_HandleBtnFunction1Down(); });
    EXPECT_EQ(nav.menu, static_cast<MenuId>(RpmMenu));
    EXPECT_FALSE(sim_event_slot_running(EVENT_TEMPERATURE));
    EXPECT_TRUE(sim_event_slot_running(EVENT_SENSOR_READOUT));
    EXPECT_EQ(sim_rpm_cfg() >> 8 & 0xFF, RPM_FIELD_SPEED_SCREEN);
    (void)printed([] { RpmMenu_HandleBtnFunction1(); });
    EXPECT_EQ(nav.menu, static_cast<MenuId>(SensorUSMenu));
    EXPECT_EQ(sim_rpm_cfg() >> 8 & 0xFF, RPM_FIELD_IDLE);
}

TEST_F(InternalTempScreen, TheOptionsMenuTogglesItsByteAndEnterOpensTheSettings)
{
    EXPECT_TRUE(Screen_Open(IntTempOptionsMenu, 0));
    EXPECT_EQ(nav.menu, static_cast<MenuId>(IntTempOptionsMenu));
    HandleUp_IntTemp_OptionsMenu();
    EXPECT_EQ(inttemp_options_byte, 1);
    HandleDown_IntTemp_OptionsMenu();
    EXPECT_EQ(inttemp_options_byte, 0);
    (void)printed([] { HandleEnter_IntTemp_OptionsMenu(); });
    EXPECT_EQ(nav.smenu, IconSMenu);
}

TEST_F(InternalTempScreen, TheLubricationSupplyKeySwitchesTheSensor)
{
    const int before = rpm_sensor_off;
    (void)printed([] { InternalTemp_HandleBtnFunction3Down(); });
    EXPECT_NE(rpm_sensor_off, before);
    (void)printed([] { InternalTemp_HandleBtnFunction3Down(); });
    EXPECT_EQ(rpm_sensor_off, before);
}

TEST_F(InternalTempScreen, AConnectionReportStopsTheReadOutAndReturnsToUltrasound)
{
    open();
    connection_bits = 1;
    (void)printed([] { ReportConnectionChange(); });
    EXPECT_EQ(nav.menu, static_cast<MenuId>(ConnectionStatusMenu));
    EXPECT_FALSE(sim_event_slot_running(EVENT_TEMPERATURE));
    EXPECT_TRUE(sim_event_slot_running(EVENT_CONNECTION_RETURN));
    EXPECT_EQ(sim_event_slot_period_us(EVENT_CONNECTION_RETURN), 1000000u);
    EXPECT_STREQ(GuiVar_ConnectionState0, "Logged on");
    EXPECT_STREQ(GuiVar_ConnectionState1, "Not connected");
    (void)printed([] { ReturnConnectionEvent(); });
    EXPECT_EQ(nav.menu, static_cast<MenuId>(SensorUSMenu));
    EXPECT_FALSE(sim_event_slot_running(EVENT_TEMPERATURE));
}

class SpeedScreen : public SensorScreenTest {
protected:
    void SetUp() override
    {
        SensorScreenTest::SetUp();
        SetUpPoint("0x0802");
        current_rpm_meas = RpmMeasurement{};
    }
    // Opens the screen and switches the sensor on (its supply key).
    static void open()
    {
        (void)printed([] { RpmMenu_CreateMenu(); });
        (void)rpm_switch_on();
    }
    // One read-out 200 ms after the last.
    static void tick()
    {
        board_sleep_us(200000);
        (void)printed([] { RpmMenu_ReadOut(); });
    }
};

TEST(SpeedMath, SpeedOfAMeanPeriod)
{
    EXPECT_EQ(rpm_speed_of_mean(100000), 6000u);
    EXPECT_EQ(rpm_speed_of_mean(100000 / 12), 72002u);
    EXPECT_EQ(rpm_speed_of_mean(0), 0u);
}

TEST_F(SpeedScreen, TheRingFillsToTheSteadySpeedAndFallsToZeroWithoutSamples)
{
    scenario("rpm 6000\n");
    open();
    EXPECT_EQ(nav.menu, static_cast<MenuId>(RpmMenu));
    EXPECT_EQ(sim_event_slot_period_us(EVENT_SENSOR_READOUT), 200000u);
    tick();
    EXPECT_EQ(GuiVar_Rpm_Speed, 72002u);  // one period in the ring: twelve times the speed
    for (int i = 0; i < 11; ++i)
        tick();
    EXPECT_EQ(GuiVar_Rpm_Speed, 6000u);
    EXPECT_EQ(compare_golden("speed_screen"), "");

    scenario("rpm 0\n");
    int ticks = 0;
    while (GuiVar_Rpm_Speed != 0 && ticks < 40) {
        tick();
        ++ticks;
    }
    EXPECT_EQ(ticks, 22);  // 4.4 s without a new sample
}

TEST_F(SpeedScreen, TheRingIsKeptBetweenOpenings)
{
    scenario("rpm 6000\n");
    open();
    for (int i = 0; i < 12; ++i)
        tick();
    (void)printed([] { RpmMenu_ExitMenu(); });
    open();
    EXPECT_EQ(GuiVar_Rpm_Speed, 0u);
    tick();
    EXPECT_EQ(GuiVar_Rpm_Speed, 6000u);
}

TEST_F(SpeedScreen, HoldFreezesTheSpeedAndSaveStoresIt)
{
    scenario("rpm 6000\n");
    open();
    for (int i = 0; i < 12; ++i)
        tick();
    RpmMenu_HandleBtnMeasureDown();
    scenario("rpm 3000\n");
    tick();
    tick();
    EXPECT_EQ(GuiVar_Rpm_Speed, 6000u);
    in_survey_at_point();
    std::string out = printed([] { RpmMenu_HandleBtnEnter(); });
    EXPECT_TRUE(has(out, "RpmMenu_HandleBtnMemSave: current rpm 6000")) << out;
    EXPECT_EQ(rows("tbl_tran_measur_rpmbasic"), 1) << out;
    EXPECT_EQ(column("tbl_tran_measur_rpmbasic", "mes_softid"), "0x0802");
    EXPECT_EQ(std::stod(column("tbl_tran_measur_rpmbasic", "mes_rms")), 6000.0);
    EXPECT_FALSE(sim_event_slot_running(EVENT_SENSOR_READOUT));
}

TEST_F(SpeedScreen, SaveOutsideASurveyOpensTheRouteTree)
{
    open();
    (void)printed([] { RpmMenu_HandleBtnMemSave(); });
    EXPECT_EQ(nav.menu, static_cast<MenuId>(NodeTreeMenu));
    EXPECT_EQ(CurrentMeasurementType, InternalRpm);
    EXPECT_EQ(current_rpm_meas.mes_softid, 0x0802u);
}

}  // namespace
