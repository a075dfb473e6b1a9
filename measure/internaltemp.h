// internaltemp.h: temperature units.
//
// Temperatures travel through the system as integers in tenths of a
// degree Celsius; the operator chooses the unit they are shown in (0 °C,
// 1 K, 2 °F, 3 °R, a sensor setting).  The unit flag tells the alarm
// evaluation whether that unit is Celsius; the temperature screen sets it
// from the setting when it opens.  Until then it is 0 (Celsius).
#pragma once

#include <cstdint>

// Tenths of a degree Celsius to tenths of a degree Fahrenheit: t × 9 / 5
// + 320, the division truncating toward zero.
int32_t InternalTemp_ConvertCelciusToFahrenheit(int32_t t);
// The unit flag: 1 when the unit setting is not Celsius (0), else 0.
void InternalTemp_SetUnitFlag(int32_t unit);
int32_t internaltemp_unit_flag();
