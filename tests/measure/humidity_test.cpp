// The humidity screen on the simulated board: a humidity sensor on socket
// 2, its SHT11 read every read-out, the dew point, the hold, the failed
// read and the save into a real route database.
#include "measure/sensor_screen_fixture.h"

#include "measure/humidity.h"

#include <cmath>

namespace {

constexpr const char* TABLE = "tbl_tran_measur_humiditybasic";

class HumidityScreen : public SensorScreenTest {
protected:
    void SetUp() override
    {
        SensorScreenTest::SetUp();
        SetUpPoint("0x0B01");
        current_meas = UltraBasicMeasurement{};
        plug(2, "humidity");
        scenario("sensor2_humidity 50.5 25\n");
        cycle();
        ASSERT_EQ(sensor2_active, 1u);
    }
    static void open_on_socket2()
    {
        (void)printed([] { HumidityMenu_CreateMenu(2); });
    }
    static void read_out()
    {
        (void)printed([] { HumidityMenu_ReadOut(); });
    }
    static long rows() { return SensorScreenTest::rows(TABLE); }
};

TEST(HumidityMath, DewPointByTheIceConstantsFirst)
{
    struct Case {
        float rh, t, dew;
    } cases[] = {
        {50.0f, 20.0f, 9.255f},  // water constants
        {50.0f, 25.0f, 13.852f}, {80.0f, -10.0f, -12.490f},  // ice constants, below 0 and shown
        {47.0f, 10.0f, 0.0f},  // ice gives 0 or more, water below 0: 0
        {100.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rh << " % " << c.t << " C");
        EXPECT_NEAR(humidity_dew_point(c.rh, c.t), c.dew, 0.005f);
    }
}

// The compensation, and the clamp before the logarithm and the u8.
TEST(HumidityMath, CompensatedHumidityStaysWithinItsRange)
{
    EXPECT_NEAR(humidity_compensated(50.0f, 1500, 25.0f), 50.0f, 1e-5f);
    EXPECT_NEAR(humidity_compensated(50.0f, 1500, 35.0f), 50.0f + 10.0f * (0.01f + 0.12f), 1e-4f);
    EXPECT_FLOAT_EQ(humidity_compensated(104.0f, 3500, 25.0f), 100.0f);
    EXPECT_FLOAT_EQ(humidity_compensated(-3.0f, 0, 25.0f), 0.01f);
    EXPECT_FLOAT_EQ(humidity_compensated(1.0f, 100, -40.0f), 0.01f);
    EXPECT_TRUE(std::isfinite(humidity_dew_point(humidity_compensated(-3.0f, 0, 25.0f), 25.0f)));
}

// The screen reads the sensor as it opens: the values from the start.
TEST_F(HumidityScreen, OpensOnItsSocketWithItsFirstReadingAndReadsEveryTwoSeconds)
{
    open_on_socket2();
    EXPECT_EQ(nav.menu, static_cast<MenuId>(HumidityMenu));
    EXPECT_EQ(nav.preview_menu, static_cast<MenuId>(HumidityMenu));
    EXPECT_EQ(nav.smenu, StatiqueSMenu);
    EXPECT_EQ(humidity_current_channel, 2u);
    EXPECT_EQ(event_callback(EVENT_SENSOR_READOUT), HumidityMenu_ReadOut);
    EXPECT_TRUE(sim_event_slot_running(EVENT_SENSOR_READOUT));
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_HumidityScreen);
    EXPECT_EQ(GuiVar_Humidity_RH, 50);
    EXPECT_EQ(GuiVar_Humidity_Temperature, 250);
    EXPECT_NEAR(GuiVar_Humidity_DewPoint, 140, 1);
    EXPECT_STREQ(GuiVar_Humidity_ReadMarker, "");
    EXPECT_STREQ(GuiVar_TemperatureUnitText,
                 "\xB0"
                 "C");
    EXPECT_EQ(compare_golden("humidity_screen"), "");
    scenario("sensor2_humidity 80.5 25\n");
    read_out();
    EXPECT_EQ(GuiVar_Humidity_RH, 80);

    // Channel 9 keeps the socket.
    (void)printed([] { HumidityMenu_CreateMenu(9); });
    EXPECT_EQ(humidity_current_channel, 2u);
}

// A sensor that does not answer as the screen opens: no values until the
// first good reading.
TEST_F(HumidityScreen, AFailedFirstReadingLeavesTheValuesOut)
{
    scenario("sensor2_humidity_bad_crc on\n");
    open_on_socket2();
    EXPECT_NE(GuiLib_CurrentStructure, GuiStruct_HumidityScreen);
    scenario("sensor2_humidity_bad_crc off\n");
    read_out();
    EXPECT_EQ(GuiLib_CurrentStructure, GuiStruct_HumidityScreen);
    EXPECT_EQ(GuiVar_Humidity_RH, 50);
}

TEST_F(HumidityScreen, TemperaturesAreShownInTheUnitOfTheSettings)
{
    sensor_settings.temperature_unit = 2;  // °F
    open_on_socket2();
    read_out();
    EXPECT_EQ(GuiVar_Humidity_Temperature, 770);
    EXPECT_NEAR(GuiVar_Humidity_DewPoint, 572, 2);
    EXPECT_STREQ(GuiVar_TemperatureUnitText,
                 "\xB0"
                 "F");
    HumidityMenu_ResetReadings();
    EXPECT_EQ(GuiVar_Humidity_Temperature, 0);
    EXPECT_EQ(GuiVar_Humidity_DewPoint, 0);
}

TEST_F(HumidityScreen, AFailedReadKeepsTheLastValuesAndShowsTheMarker)
{
    open_on_socket2();
    read_out();
    scenario("sensor2_humidity 80.5 25\nsensor2_humidity_bad_crc on\n");
    std::string out = printed([] { HumidityMenu_ReadOut(); });
    EXPECT_EQ(GuiVar_Humidity_RH, 50);
    EXPECT_EQ(GuiVar_Humidity_Temperature, 250);
    EXPECT_STREQ(GuiVar_Humidity_ReadMarker, "!");
    EXPECT_TRUE(has(out, "HumidityMenu_ReadOut: reading the sensor on channel 2 failed")) << out;
    scenario("sensor2_humidity_bad_crc off\n");
    read_out();
    EXPECT_EQ(GuiVar_Humidity_RH, 80);
    EXPECT_STREQ(GuiVar_Humidity_ReadMarker, "");
}

TEST_F(HumidityScreen, BeforeTheFirstGoodReadSaveStoresNothing)
{
    scenario("sensor2_humidity_bad_crc on\n");
    open_on_socket2();
    read_out();
    EXPECT_STREQ(GuiVar_Humidity_ReadMarker, "!");
    EXPECT_NE(GuiLib_CurrentStructure, GuiStruct_HumidityScreen);
    in_survey_at_point();
    (void)printed([] { HumidityMenu_HandleBtnMemSave(); });
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(nav.menu, static_cast<MenuId>(HumidityMenu));
}

TEST_F(HumidityScreen, HoldFreezesTheValuesAndSaveStoresThemUnderThePoint)
{
    open_on_socket2();
    read_out();
    HumidityMenu_HandleBtnMeasureDown();
    EXPECT_EQ(humidity_hold, 1u);
    scenario("sensor2_humidity 80 30\n");
    read_out();
    EXPECT_EQ(GuiVar_Humidity_RH, 50);
    EXPECT_EQ(GuiVar_Humidity_Temperature, 250);
    EXPECT_NEAR(GuiVar_Humidity_DewPoint, 140, 1);

    in_survey_at_point();
    std::string out = printed([] { HumidityMenu_HandleBtnEnter(); });  // Enter while holding saves
    EXPECT_TRUE(has(out, "HumidityMenu_HandleBtnMemSave: current int humitidy softid 0x0b01")) << out;
    EXPECT_EQ(rows(), 1) << out;
    EXPECT_EQ(column(TABLE, "mes_softid"), "0x0B01");
    EXPECT_NEAR(std::stod(column(TABLE, "mes_dry")), 25.0, 0.01);
    EXPECT_EQ(column(TABLE, "mes_relativehumidity"), "50.0");
    EXPECT_EQ(std::stod(column(TABLE, "mes_instserial")), 4711.0);
    EXPECT_FALSE(sim_event_slot_running(EVENT_SENSOR_READOUT));  // the read-out was stopped
}

TEST_F(HumidityScreen, AnOldDatabaseOnlyRecordsTheReturnScreen)
{
    open_on_socket2();
    read_out();
    in_survey_at_point();
    pcInformation.sqlite = 4;
    nav.old_menu = -1;
    (void)printed([] { HumidityMenu_HandleBtnMemSave(); });
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(nav.old_menu, static_cast<int32_t>(HumidityMenu));
    EXPECT_EQ(event_callback(EVENT_SENSOR_READOUT), HumidityMenu_ReadOut);
    EXPECT_TRUE(sim_event_slot_running(EVENT_SENSOR_READOUT));
}

TEST_F(HumidityScreen, SaveOutsideASurveyOpensTheRouteTree)
{
    open_on_socket2();
    read_out();
    std::string out = printed([] { HumidityMenu_HandleBtnMemSave(); });
    EXPECT_EQ(nav.menu, static_cast<MenuId>(NodeTreeMenu)) << out;
    EXPECT_EQ(CurrentMeasurementType, ExtHumidity);
    EXPECT_EQ(current_meas.mes_softid, 0x0B01u);
    EXPECT_FLOAT_EQ(current_meas.mes_peak, 50.0f);
    EXPECT_EQ(current_meas.mes_senserial, static_cast<int32_t>(resistor_sensor2.serial));
}

TEST_F(HumidityScreen, EnterOutsideASurveyOpensTheMainMenu)
{
    open_on_socket2();
    std::string out = printed([] { HumidityMenu_HandleBtnEnter(); });
    EXPECT_EQ(nav.smenu, IconSMenu) << out;
    EXPECT_FALSE(sim_event_slot_running(EVENT_SENSOR_READOUT));
}

TEST_F(HumidityScreen, OpensFromTheScreenTableWithItsChannel)
{
    (void)printed([] { EXPECT_TRUE(Screen_Open(HumidityMenu, 2)); });
    EXPECT_EQ(nav.menu, static_cast<MenuId>(HumidityMenu));
    EXPECT_EQ(humidity_current_channel, 2u);
}

}  // namespace

namespace {

// The dew point through the sensor and the screen, in tenths: 50 % at
// 20 °C by the water constants, -10 °C and 80 % by the ice constants and
// shown below 0, 47 % at 10 °C (ice 0 or more, water below 0) shown as 0.
TEST_F(HumidityScreen, TheDewPointOfTheSensorsReadings)
{
    struct Case {
        const char* scenario;
        int16_t dew_tenths;
    } const cases[] = {
        {"sensor2_humidity 50 20\n", 92},
        {"sensor2_humidity 80 -10\n", -124},
        {"sensor2_humidity 47 10\n", 0},
    };
    open_on_socket2();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        scenario(c.scenario);
        read_out();
        EXPECT_EQ(GuiVar_Humidity_DewPoint, c.dew_tenths);
    }
}

// F3 is no key of this screen: its routine only says so and changes
// nothing.
TEST_F(HumidityScreen, TheF3RoutineOnlyPrints)
{
    open_on_socket2();
    read_out();
    const int16_t dew = GuiVar_Humidity_DewPoint;
    const std::string out = printed([] { HumidityMenu_HandleBtnFunction3(); });
    EXPECT_EQ(out, "HumidityMenu_HandleBtnFunction3() entering\nHumidityMenu_HandleBtnFunction3: unknown function 3\n");
    EXPECT_EQ(nav.menu, static_cast<MenuId>(HumidityMenu));
    EXPECT_EQ(GuiVar_Humidity_DewPoint, dew);
    EXPECT_TRUE(sim_event_slot_running(EVENT_SENSOR_READOUT));
}

}  // namespace
