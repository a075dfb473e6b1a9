// internaltemp.cpp: temperature units and the emissivity correction.
#include "store/internaltemp.h"

#include "core/sensorparams.h"
#include "gui_vars.h"

#include <cstdio>

namespace {

// Turns tenths of a degree Celsius into the unit on screen and corrects readings for surface
// emissivity. The conversions look up the unit setting at each call, so a new unit takes effect
// with the next value. The factor lives in GuiVar_EmissivityFactor, and the button handlers
// rewrite it together with the material name derived from it. What the GUI variables and settings
// do not hold, namely the row, the custom mark and the unit flag, is kept in one file-local state.
struct Material {
    int32_t factor;
    const char* name;
};

// Left and Right walk this order and stop at either end. The saved row is a bare index, so
// reordering changes what an index means.
constexpr Material materials[] = {
    {100, "Black"},
    {80, "Dull"},
    {5, "Shiny"},
};
constexpr int32_t MATERIAL_COUNT = static_cast<int32_t>(sizeof materials / sizeof materials[0]);
constexpr const char* CUSTOM = "custom";

constexpr int32_t FACTOR_MIN = 1;
constexpr int32_t FACTOR_MAX = 100;

// Unit setting values and their texts.
enum TemperatureUnit : int32_t { UnitCelsius = 0, UnitKelvin = 1, UnitFahrenheit = 2, UnitRankine = 3 };
constexpr int32_t UNIT_COUNT = 4;
// The letter stands in its own literal because a hex escape swallows every hex digit after it: C
// and F would otherwise become part of the escape.
constexpr const char* unit_texts[UNIT_COUNT] = {"\xB0"
                                                "C",
                                                "\xB0"
                                                "K",
                                                "\xB0"
                                                "F",
                                                "\xB0"
                                                "R"};  // Windows-1252

struct UnitsState {
    int32_t unit_flag = 0;
    int32_t material_index = 0;
    // Set by Up and Down whatever the factor's name: stepping down from 81 to 80 shows "Dull" and
    // still leaves this 1, so the next Right goes to "Black".
    int32_t custom = 0;
};
UnitsState units;

int32_t factor() { return static_cast<int32_t>(GuiVar_EmissivityFactor); }
void set_factor(int32_t f) { GuiVar_EmissivityFactor = static_cast<decltype(GuiVar_EmissivityFactor)>(f); }

void take_material_row()
{
    // The factor goes first, since the material name is worked out from it.
    set_factor(materials[units.material_index].factor);
    units.custom = 0;
    InternalTemp_SetEmmisivityMaterial();
}

}  // namespace

// Multiplying before dividing keeps the tenths: 250 (25.0 °C) gives 450 + 320 = 770, or 77.0 °F.
int32_t InternalTemp_ConvertCelciusToFahrenheit(int32_t t) { return t * 9 / 5 + 320; }
int32_t InternalTemp_ConvertCelciusToKelvin(int32_t t) { return t + 2730; }
int32_t InternalTemp_ConvertCelciusToRankine(int32_t t) { return t * 9 / 5 + 4916; }

int32_t InternalTemp_ConvertCelciusToCorrectScreenFormat(int32_t t)
{
    switch (sensor_settings.temperature_unit) {
    case UnitKelvin: return InternalTemp_ConvertCelciusToKelvin(t);
    case UnitFahrenheit: return InternalTemp_ConvertCelciusToFahrenheit(t);
    case UnitRankine: return InternalTemp_ConvertCelciusToRankine(t);
    default: return t;
    }
}

int32_t InternalTemp_ConvertCelciusToCorrectFormat(int32_t t)
{
    // The order matters. With Fahrenheit and factor 80, 250 becomes 770 and then 962; correcting
    // first would give 312 and then 881.
    return InternalTemp_ApplyEmissivity(InternalTemp_ConvertCelciusToCorrectScreenFormat(t));
}

int32_t InternalTemp_EmissivityDivisor()
{
    const int32_t f = factor();
    return f < FACTOR_MIN ? FACTOR_MIN : f > FACTOR_MAX ? FACTOR_MAX : f;
}

void InternalTemp_TakePointEmissivity(float emissivity)
{
    // In single precision, as the point holds it: 0.95 is 95 per cent.
    const float percent = emissivity * 100.0f;
    // Checked before the cast, which is undefined for a float outside the integer's range.
    // Not-a-number fails both comparisons and so falls through to the setting.
    if (percent >= static_cast<float>(FACTOR_MIN) && percent < static_cast<float>(FACTOR_MAX + 1)) {
        set_factor(static_cast<int32_t>(percent));
        return;
    }
    printf("%s: point emissivity %g is none, the setting's %d%% taken.\n", __func__, static_cast<double>(emissivity),
           static_cast<int>(sensor_settings.emissivity));
    set_factor(sensor_settings.emissivity);
}

int32_t InternalTemp_ApplyEmissivity(int32_t v)
{
    // The double product cannot overflow, whereas v * 100 in 32 bits could.
    return static_cast<int32_t>(static_cast<double>(v) * 100.0 / InternalTemp_EmissivityDivisor());
}

// Not an exact inverse, as both directions truncate: with factor 80, 770 is shown as 962 and comes
// back as 769.
int32_t InternalTemp_UndoEmissivity(int32_t v) { return v * InternalTemp_EmissivityDivisor() / 100; }

const char* InternalTemp_MaterialOf(int32_t f)
{
    for (const Material& m : materials)
        if (m.factor == f)
            return m.name;
    return CUSTOM;
}

void InternalTemp_SetEmmisivityMaterial()
{
    snprintf(GuiVar_EmissivityMaterial, sizeof GuiVar_EmissivityMaterial, "%s", InternalTemp_MaterialOf(factor()));
}

void InternalTemp_HandleBtnUpDown()
{
    int32_t f = factor() + 1;
    if (f > FACTOR_MAX - 1)
        f = FACTOR_MAX;
    set_factor(f);
    units.custom = 1;
    InternalTemp_SetEmmisivityMaterial();
}

void InternalTemp_HandleBtnDownDown()
{
    int32_t f = factor() - 1;
    if (f < FACTOR_MIN + 1)
        f = FACTOR_MIN;
    set_factor(f);
    units.custom = 1;
    InternalTemp_SetEmmisivityMaterial();
}

void InternalTemp_HandleBtnLeftDown()
{
    if (units.custom)
        units.material_index = 0;
    else if (units.material_index > 0)
        units.material_index--;
    take_material_row();
}

void InternalTemp_HandleBtnRightDown()
{
    if (units.custom)
        units.material_index = 0;
    else if (units.material_index < MATERIAL_COUNT - 1)
        units.material_index++;
    take_material_row();
}

void InternalTemp_UnitUp()
{
    const int32_t u = sensor_settings.temperature_unit;
    // Besides wrapping from 3 to 0, this brings a setting outside 0..3 back to 0; UnitDown brings
    // one to 3.
    sensor_settings.temperature_unit = u >= UNIT_COUNT - 1 || u < 0 ? 0 : u + 1;
    InternalTemp_SetUnitFlag(sensor_settings.temperature_unit);
}

void InternalTemp_UnitDown()
{
    const int32_t u = sensor_settings.temperature_unit;
    sensor_settings.temperature_unit = u <= 0 || u >= UNIT_COUNT ? UNIT_COUNT - 1 : u - 1;
    InternalTemp_SetUnitFlag(sensor_settings.temperature_unit);
}

int32_t internaltemp_material_index() { return units.material_index; }
void internaltemp_set_material_index(int32_t index)
{
    // take_material_row indexes the table without a check of its own, so the range is enforced
    // here. The factor and the name stay as they are.
    units.material_index = index < 0 || index >= MATERIAL_COUNT ? 0 : index;
}

void InternalTemp_SetUnitFlag(int32_t unit) { units.unit_flag = unit != 0 ? 1 : 0; }

int32_t internaltemp_unit_flag() { return units.unit_flag; }

const char* InternalTemp_UnitText()
{
    const int32_t u = sensor_settings.temperature_unit;
    return u >= 0 && u < UNIT_COUNT ? unit_texts[u] : "";
}

// The unit setting and the emissivity factor lie outside this state and keep their values.
void InternalTemp_ResetUnits() { units = UnitsState{}; }
