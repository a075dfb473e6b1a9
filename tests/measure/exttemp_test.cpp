// The external temperature screen: the thermocouple fits, the unit
// families and the emissivity, the out-of-range voltages and the save, on
// the simulated thermocouple interface.
#include "measure/sensor_screen_fixture.h"

#include "measure/exttemp.h"
#include "support/covered_screen.h"

#include <cmath>

namespace {

TEST(Thermocouple, SegmentsOfTheFits)
{
    struct Case {
        int32_t microvolts;
        uint8_t type;
        int result;
        float celsius;
    } cases[] = {
        {0, 0, 1, -0.1606f},  // J, segment 3
        {4096, 1, 1, 0.135f * 4.096f * 4.096f + 23.112f * 4.096f + 3.0427f},  // K, segment 4
        {60000, 0, 1, 0.0509f * 3600.0f + 10.83f * 60.0f + 201.55f},  // J, the last segment
        {-6000, 1, -1, 0.0f},  // K, no segment
        {-9000, 0, -1, 0.0f},  // J, below the first
        {1000, 2, -1, 0.0f},  // no such type
        // Between J's segments 3 (to 6.36) and 4 (from 6.361): the segment below.
        {6360, 0, 1, -0.1543f * 6.3605f * 6.3605f + 19.827f * 6.3605f - 0.1606f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.microvolts << " uV type " << int(c.type));
        float t = 12345.0f;
        EXPECT_EQ(ExternalTemp_ThermocoupleToCelsius(c.microvolts, c.type, &t), c.result);
        if (c.result == 1)
            EXPECT_NEAR(t, c.celsius, 0.02f);
        else
            EXPECT_EQ(t, 12345.0f);
    }
    float t = 0.0f;
    ASSERT_EQ(ExternalTemp_ThermocoupleToCelsius(6360, 0, &t), 1);  // 6.36 itself, segment 3
    EXPECT_NEAR(t, -0.1543f * 6.36f * 6.36f + 19.827f * 6.36f - 0.1606f, 0.001f);
}

class ExtTempScreen : public SensorScreenTest {
protected:
    void SetUp() override
    {
        SensorScreenTest::SetUp();
        SetUpPoint("0x0901");
        sensor_settings.temperature_family = 0;
        current_temp_meas = TempMeasurement{};
        plug(2, "thermocouple");
        cycle();
    }
    void TearDown() override
    {
        sensor_settings.temperature_family = 0;
        SensorScreenTest::TearDown();
    }
    // The interface's type (memory byte 5) and its input.
    void interface(int type, const std::string& input)
    {
        char mem[64];
        snprintf(mem, sizeof mem, "sensor2_memory 13 00 12 D6 87 %02X 00 01\n", type);
        scenario(mem);
        scenario("sensor2_thermocouple " + input + "\n");
    }
    static void open()
    {
        (void)printed([] { ExternalTemp_CreateMenu(2); });
    }
    static void tick()
    {
        (void)printed([] { ExternalTemp_ReadOut(); });
    }
};

TEST(ExtTempUnits, FamiliesAndEmissivity)
{
    GuiVar_EmissivityFactor = 100;
    struct Case {
        int32_t family;
        uint32_t imperial;
        int32_t shown;
    } cases[] = {{0, 0, 215}, {0, 1, 707}, {1, 0, 2945}, {1, 1, 5303}, {2, 0, 0}};
    for (const Case& c : cases) {
        sensor_settings.temperature_family = c.family;
        exttemp_imperial = c.imperial;
        EXPECT_EQ(ExternalTemp_ConvertCelciusToCorrectFormat(215), c.shown) << c.family << c.imperial;
    }
    sensor_settings.temperature_family = 0;
    exttemp_imperial = 0;
    GuiVar_EmissivityFactor = 95;
    EXPECT_EQ(ExternalTemp_ApplyEmissivity(250), 263);
    GuiVar_EmissivityFactor = 0;  // never divides by 0
    EXPECT_EQ(ExternalTemp_ApplyEmissivity(250), 25000);
    GuiVar_EmissivityFactor = 100;
}

TEST_F(ExtTempScreen, TypeJAtZeroMicrovoltsShowsTheBoardTemperature)
{
    interface(0, "0 25.5");
    open();
    EXPECT_EQ(nav.menu, static_cast<MenuId>(ExtTempMenu));
    EXPECT_EQ(sim_event_slot_period_us(EVENT_TEMPERATURE), 1000000u);
    tick();
    EXPECT_EQ(exttemp_temperature, 248);
    EXPECT_EQ(GuiVar_ExtTemp_Shown, 248);
    (void)printed([] { ExternalTemp_HandleBtnFunction2Down(); });  // imperial
    EXPECT_EQ(exttemp_imperial, 1u);
    EXPECT_EQ(GuiVar_ExtTemp_Shown, 248 * 9 / 5 + 320);
    (void)printed([] { ExternalTemp_HandleBtnFunction2Down(); });
    EXPECT_EQ(exttemp_imperial, 0u);
}

// 80000 uV: the value and the out-of-range text only every third tick; a
// voltage in no segment keeps the last temperature.
TEST_F(ExtTempScreen, OutOfRangeVoltagesShowEveryThirdTick)
{
    interface(0, "0 25.5");
    open();
    tick();
    scenario("sensor2_thermocouple 80000 25.5\n");
    tick();
    tick();
    EXPECT_EQ(GuiVar_ExtTemp_Shown, 248);
    tick();
    EXPECT_GT(GuiVar_ExtTemp_Shown, 248);
    interface(1, "-6000 25");
    open();
    const int32_t before = exttemp_temperature;
    tick();
    EXPECT_EQ(exttemp_temperature, before);
}

TEST_F(ExtTempScreen, SaveStoresTheInterfacesCodeWithoutTheEmissivity)
{
    interface(0, "0 25.5");
    GuiVar_EmissivityFactor = 80;
    open();
    tick();
    in_survey_at_point();
    (void)printed([] { ExternalTemp_HandleBtnMemSave(); });
    EXPECT_EQ(rows("tbl_tran_measur_tempbasic"), 1);
    EXPECT_EQ(column("tbl_tran_measur_tempbasic", "mes_softid"), "0x0901");
    EXPECT_NEAR(std::stod(column("tbl_tran_measur_tempbasic", "mes_rms")), 24.8, 1e-4);
    EXPECT_FALSE(sim_event_slot_running(EVENT_TEMPERATURE));
}

}  // namespace

namespace {

// The out-of-range text ("Hold", structure 158 text 2, centred at (64,
// 48)): drawn with the value on every third tick of a voltage of 72001 uV
// or more, and of a voltage in no segment, whose temperature stays the
// last; erased by the next reading in range.
TEST_F(ExtTempScreen, TheOutOfRangeTextComesAndGoes)
{
    const auto text_pixels = [] { return dark_pixels(44, 40, 84, 50); };
    struct Case {
        const char* what;
        int type;
        const char* in_range;
        const char* out_of_range;
    } const cases[] = {
        {"type J, 80000 uV", 0, "0 25.5", "80000 25.5"},
        {"type K, -6000 uV: no segment", 1, "0 25", "-6000 25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        interface(c.type, c.in_range);
        open();
        tick();
        const int erased = text_pixels();
        const int32_t last = exttemp_temperature;
        scenario(std::string("sensor2_thermocouple ") + c.out_of_range + "\n");
        tick();
        tick();
        EXPECT_EQ(text_pixels(), erased);
        tick();
        EXPECT_GT(text_pixels(), erased + 10);
        if (c.type == 1) {
            EXPECT_EQ(exttemp_temperature, last);
        }
        scenario(std::string("sensor2_thermocouple ") + c.in_range + "\n");
        tick();
        EXPECT_EQ(text_pixels(), erased);
    }
}

}  // namespace

namespace {

// The low-battery picture gives the screen back as it was: the imperial
// unit with the hold, or the out-of-range text, on the same picture, its
// two timers running again and F2 acting on it.
TEST_F(ExtTempScreen, TheLowBatteryPictureGivesTheScreenBackAsItWas)
{
    struct Case {
        const char* what;
        const char* input;  // after the first reading of 0 uV
        bool hold_imperial;
    } const cases[] = {
        {"held, imperial", "0 25.5", true},
        {"out of range", "80000 25.5", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        interface(0, "0 25.5");
        open();
        tick();
        scenario(std::string("sensor2_thermocouple ") + c.input + "\n");
        tick();
        tick();
        tick();
        if (c.hold_imperial) {
            (void)printed([] { ExternalTemp_HandleBtnFunction2Down(); });
            (void)printed([] { ExternalTemp_HandleBtnMeasureDown(); });
        }
        const CoveredPanels p = cover_with_low_battery_picture();
        EXPECT_NE(p.covered, p.before);
        EXPECT_EQ(p.after, p.before);
        EXPECT_EQ(nav.menu, static_cast<MenuId>(ExtTempMenu));
        EXPECT_TRUE(sim_event_slot_running(EVENT_TEMPERATURE));
        EXPECT_TRUE(sim_event_slot_running(EVENT_STATUS_LINE));
        const uint32_t imperial = exttemp_imperial;
        (void)printed([] { ExternalTemp_HandleBtnFunction2Down(); });
        EXPECT_NE(exttemp_imperial, imperial);
        exttemp_imperial = 0;
    }
}

}  // namespace
