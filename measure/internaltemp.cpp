// internaltemp.cpp: temperature units.
#include "measure/internaltemp.h"

namespace {

// Converts tenths of °C to tenths of °F (370 gives 986) and keeps a Celsius-or-not flag for
// callers.
int32_t unit_flag = 0;

}  // namespace

int32_t InternalTemp_ConvertCelciusToFahrenheit(int32_t t) { return t * 9 / 5 + 320; }

void InternalTemp_SetUnitFlag(int32_t unit) { unit_flag = unit != 0 ? 1 : 0; }

int32_t internaltemp_unit_flag() { return unit_flag; }
