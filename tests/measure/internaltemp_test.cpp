// Temperature units and the emissivity correction: the conversions, the
// factor's bounds and its clamp in every division, the material names and
// the editing keys.
#include "core/sensorparams.h"
#include "gui_vars.h"
#include "store/internaltemp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs the conversions and key handlers against the globals they share:
// sensor_settings.temperature_unit and GuiVar_EmissivityFactor. A test writes a global, calls a
// function and checks the result or what the call left behind. The Up, Down, Left and Right
// handlers change the factor and the material text together, so both are read back. Each test
// starts from unit 0 and factor 100, and the reset call keeps a material row chosen by one test
// from reaching the next.
class InternalTempUnits : public ::testing::Test {
protected:
    void SetUp() override
    {
        InternalTemp_ResetUnits();
        sensor_settings.temperature_unit = 0;
        GuiVar_EmissivityFactor = 100;
    }
    void TearDown() override
    {
        sensor_settings.temperature_unit = 0;
        GuiVar_EmissivityFactor = 100;
    }
    static std::string material() { return GuiVar_EmissivityMaterial; }
};

TEST_F(InternalTempUnits, TenthsOfCelsiusInEveryUnit)
{
    // All values are tenths of a degree. For -10.0 °C, Kelvin is -100 + 2730 = 2630, an offset of
    // 273.0 and not 273.15. Fahrenheit is -180 + 320 = 140 and Rankine is -180 + 4916 = 4736.
    // Units outside 0..3, here 7 and -1, return the Celsius value unchanged.
    struct Case {
        int32_t unit, celsius, shown;
    } cases[] = {
        {0, -100, -100}, {1, -100, 2630}, {2, -100, 140}, {3, -100, 4736},
        {2, 215, 707},   {3, 215, 5303},  {7, 215, 215},  {-1, 215, 215},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        sensor_settings.temperature_unit = c.unit;
        EXPECT_EQ(InternalTemp_ConvertCelciusToCorrectScreenFormat(c.celsius), c.shown);
    }
    // The loop leaves the unit at -1, so these calls also show that the direct converters ignore
    // the selected unit.
    EXPECT_EQ(InternalTemp_ConvertCelciusToFahrenheit(-100), 140);
    EXPECT_EQ(InternalTemp_ConvertCelciusToKelvin(-100), 2630);
    EXPECT_EQ(InternalTemp_ConvertCelciusToRankine(-100), 4736);
}

TEST_F(InternalTempUnits, EmissivityIsAppliedAndUndoneInIntegers)
{
    GuiVar_EmissivityFactor = 80;
    // 250 * 100 / 80 = 312.5 is cut to 312. The way back gives 312 * 80 / 100 = 249.6, cut to 249,
    // so a round trip can lose a tenth.
    EXPECT_EQ(InternalTemp_ConvertCelciusToCorrectFormat(250), 312);
    EXPECT_EQ(InternalTemp_UndoEmissivity(312), 249);
    GuiVar_EmissivityFactor = 95;
    EXPECT_EQ(InternalTemp_ApplyEmissivity(250), 263);
}

// A factor of 0 (an erased setting) or a wrapped byte never divides: the
// divisions take it within 1..100.
TEST_F(InternalTempUnits, TheDivisionsClampTheFactor)
{
    // Factor 0 counts as 1: 250 * 100 / 1 = 25000, and undone 250 * 1 / 100 = 2.5, cut to 2.
    // Factors 200 and 255 count as 100, which leaves 250 as it is.
    struct Case {
        int factor;
        int32_t applied, undone;
    } cases[] = {{0, 25000, 2}, {1, 25000, 2}, {100, 250, 250}, {200, 250, 250}, {255, 250, 250}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        GuiVar_EmissivityFactor = static_cast<decltype(GuiVar_EmissivityFactor)>(c.factor);
        EXPECT_EQ(InternalTemp_ApplyEmissivity(250), c.applied);
        EXPECT_EQ(InternalTemp_UndoEmissivity(250), c.undone);
    }
}

TEST_F(InternalTempUnits, UpAndDownStayWithinTheFactorsBounds)
{
    GuiVar_EmissivityFactor = 100;
    InternalTemp_HandleBtnUpDown();
    EXPECT_EQ(GuiVar_EmissivityFactor, 100);
    EXPECT_EQ(material(), "Black");
    GuiVar_EmissivityFactor = 1;
    // The factor is already at its lower bound and does not move, yet the handler still renews the
    // text from "Black" to "custom".
    InternalTemp_HandleBtnDownDown();
    EXPECT_EQ(GuiVar_EmissivityFactor, 1);
    EXPECT_EQ(material(), "custom");
    GuiVar_EmissivityFactor = 80;
    InternalTemp_HandleBtnUpDown();
    EXPECT_EQ(GuiVar_EmissivityFactor, 81);
    EXPECT_EQ(material(), "custom");
    InternalTemp_HandleBtnDownDown();
    EXPECT_EQ(material(), "Dull");
}

TEST_F(InternalTempUnits, LeftAndRightStepTheMaterialRows)
{
    InternalTemp_HandleBtnRightDown();
    EXPECT_EQ(GuiVar_EmissivityFactor, 80);
    EXPECT_EQ(material(), "Dull");
    InternalTemp_HandleBtnRightDown();
    InternalTemp_HandleBtnRightDown();  // the last row stays
    EXPECT_EQ(GuiVar_EmissivityFactor, 5);
    EXPECT_EQ(material(), "Shiny");
    InternalTemp_HandleBtnLeftDown();
    EXPECT_EQ(material(), "Dull");
    // After Up or Down the first Left or Right selects row 0.
    InternalTemp_HandleBtnUpDown();
    // The factor was 81, one above "Dull"; Right lands on row 0 instead of moving on to "Shiny".
    InternalTemp_HandleBtnRightDown();
    EXPECT_EQ(GuiVar_EmissivityFactor, 100);
    EXPECT_EQ(material(), "Black");
    InternalTemp_HandleBtnDownDown();
    InternalTemp_HandleBtnLeftDown();
    EXPECT_EQ(material(), "Black");
    InternalTemp_HandleBtnLeftDown();  // the first row stays
    EXPECT_EQ(internaltemp_material_index(), 0);
}

TEST_F(InternalTempUnits, AMaterialIndexOutsideTheTableBecomesRowZero)
{
    // The table has rows 0 to 2, so 3 is the first index past its end.
    for (int32_t index : {-1, 3, 4}) {
        internaltemp_set_material_index(index);
        EXPECT_EQ(internaltemp_material_index(), 0) << index;
    }
    internaltemp_set_material_index(2);
    EXPECT_EQ(internaltemp_material_index(), 2);
}

TEST_F(InternalTempUnits, TheUnitStepsRoundAndSetsTheFlag)
{
    int32_t up[5], down[5];
    for (int32_t& u : up) {
        // Read before the step, so the list starts with 0; the Down loop reads after the step and
        // starts with 3.
        u = sensor_settings.temperature_unit;
        InternalTemp_UnitUp();
    }
    EXPECT_EQ(std::vector<int32_t>(up, up + 5), (std::vector<int32_t>{0, 1, 2, 3, 0}));
    EXPECT_EQ(internaltemp_unit_flag(), 1);
    sensor_settings.temperature_unit = 0;
    for (int32_t& u : down) {
        InternalTemp_UnitDown();
        u = sensor_settings.temperature_unit;
    }
    EXPECT_EQ(std::vector<int32_t>(down, down + 5), (std::vector<int32_t>{3, 2, 1, 0, 3}));
    sensor_settings.temperature_unit = 0;
    InternalTemp_UnitDown();
    InternalTemp_UnitUp();
    EXPECT_EQ(internaltemp_unit_flag(), 0);
    // The literal is split because a hex escape takes every hex digit that follows: "\xB0C" would
    // be read as one escape, not as the degree sign and a C.
    EXPECT_STREQ(InternalTemp_UnitText(),
                 "\xB0"
                 "C");
}

}  // namespace
