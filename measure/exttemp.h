// exttemp.h: the external temperature screen (menu 39) of the thermocouple
// interface, which only ExternalTemp_CreateMenu opens.
//
// Once a second (slot EVENT_TEMPERATURE) it reads the interface's board
// temperature and input voltage, turns the voltage of a type J (0) or
// type K (1) thermocouple into a temperature difference by the segments'
// quadratic fits and adds the board temperature.  A voltage in no segment
// keeps the last temperature and shows the out-of-range text; an E between
// two segments' bounds takes the segment below it.  The value is shown in
// the unit family of the settings, metric or imperial (F2), with the
// emissivity applied, and as a bar graph.  Save stores the interface's
// code 0x0901 and the temperature in °C without the emissivity.
#pragma once

#include "gui/screen.h"

#include <cstdint>

extern const ScreenRecord ext_temp_screen;

void ExternalTemp_CreateMenu(int32_t channel);
void ExternalTemp_ExitMenu();
void ExternalTemp_ReadOut();
// 1 and the temperature difference (°C) when a segment applies, else -1
// and temperature unwritten.
[[nodiscard]] int ExternalTemp_ThermocoupleToCelsius(int32_t microvolts, uint8_t type, float* temperature);
// Tenths of °C to tenths of the display unit with the emissivity applied.
[[nodiscard]] int32_t ExternalTemp_ConvertCelciusToCorrectFormat(int32_t tenths);
[[nodiscard]] int32_t ExternalTemp_ConvertCelciusToFahrenheit(int32_t tenths);
[[nodiscard]] int32_t ExternalTemp_ConvertCelciusToKelvin(int32_t tenths);
[[nodiscard]] int32_t ExternalTemp_ConvertCelciusToRankine(int32_t tenths);
[[nodiscard]] int32_t ExternalTemp_ApplyEmissivity(int32_t value);
void ExternalTemp_HandleBtnFunction1Down();
void ExternalTemp_HandleBtnFunction2Down();
void ExternalTemp_HandleBtnFunction3Down();
void ExternalTemp_HandleBtnEnter();
void ExternalTemp_HandleBtnMeasureDown();
void ExternalTemp_HandleBtnMeasureUp();
void ExternalTemp_HandleBtnMemSave();

extern uint32_t exttemp_imperial;  // 0 metric, 1 imperial
extern int32_t exttemp_temperature;  // tenths of °C

void ExternalTemp_Reset();
