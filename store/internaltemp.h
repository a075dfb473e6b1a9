// internaltemp.h: temperature units and the emissivity correction.
//
// Temperatures travel through the system as integers in tenths of a
// degree Celsius; the operator chooses the unit they are shown in (0 °C,
// 1 K, 2 °F, 3 °R, the sensor setting sensor_settings.temperature_unit).
// The unit flag tells the alarm evaluation whether that unit is Celsius;
// the temperature screen sets it from the setting when it opens.  Until
// then it is 0 (Celsius).
//
// The emissivity factor (GuiVar_EmissivityFactor, per cent) corrects an
// infrared reading for the surface: shown = value × 100 / factor.  Every
// division uses the factor clamped to 1..100, so a factor of 0 or a wrapped
// byte never divides; the factor itself is edited only within 1..100.  The
// material table names three factors ("Black" 100, "Dull" 80, "Shiny" 5);
// GuiVar_EmissivityMaterial names the row of the current factor, or
// "custom".  All divisions truncate toward zero.
#pragma once

#include <cstdint>

// Tenths of a degree Celsius to tenths of the other units.
int32_t InternalTemp_ConvertCelciusToFahrenheit(int32_t t);  // t × 9 / 5 + 320
int32_t InternalTemp_ConvertCelciusToKelvin(int32_t t);  // t + 2730
int32_t InternalTemp_ConvertCelciusToRankine(int32_t t);  // t × 9 / 5 + 4916
// t in the unit setting (unit 0 and any unknown unit: t unchanged).
int32_t InternalTemp_ConvertCelciusToCorrectScreenFormat(int32_t t);
// The same, then the emissivity correction.
int32_t InternalTemp_ConvertCelciusToCorrectFormat(int32_t t);
// Truncation of v × 100 / factor, in double precision.
int32_t InternalTemp_ApplyEmissivity(int32_t v);
// v × factor / 100 in integers.
int32_t InternalTemp_UndoEmissivity(int32_t v);
// The factor used by the divisions: GuiVar_EmissivityFactor clamped to 1..100.
int32_t InternalTemp_EmissivityDivisor();
// The factor of a route point's emissivity (a fraction the PC wrote, 0.01
// to 1.00, cut to whole per cent).  A value that is no such emissivity
// (NULL read as 0, negative, above 1, not a number) is refused with a line:
// the factor of the instrument's own setting is taken instead.
void InternalTemp_TakePointEmissivity(float emissivity);

// The material name of the current factor.
void InternalTemp_SetEmmisivityMaterial();
// The material name of a factor: its row's, or "custom".
const char* InternalTemp_MaterialOf(int32_t factor);
// Emissivity editing: Up and Down step the factor within 1..100 and mark
// it custom; Left and Right step the material row (from a custom factor
// both go to row 0) and take its factor.
void InternalTemp_HandleBtnUpDown();
void InternalTemp_HandleBtnDownDown();
void InternalTemp_HandleBtnLeftDown();
void InternalTemp_HandleBtnRightDown();
// Unit editing: Up 0, 1, 2, 3, 0; Down 3, 2, 1, 0, 3.
void InternalTemp_UnitUp();
void InternalTemp_UnitDown();
// The material row last chosen (0..2); an index outside becomes 0.
int32_t internaltemp_material_index();
void internaltemp_set_material_index(int32_t index);

// The unit flag: 1 when the unit setting is not Celsius (0), else 0.
void InternalTemp_SetUnitFlag(int32_t unit);
int32_t internaltemp_unit_flag();
// The short text of the unit setting ("°C", "°K", "°F", "°R"; "" for an
// unknown unit).
const char* InternalTemp_UnitText();

// The units' state back to power-on: row 0, not custom, unit flag 0.
void InternalTemp_ResetUnits();
