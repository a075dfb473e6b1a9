// humidity.h: the humidity screen (menu 38) of the external humidity
// sensor (smart type 31, code 0x0B01) on socket 2 or 3.
//
// Every 2 s (slot EVENT_SENSOR_READOUT) it reads relative humidity and
// temperature from the sensor's SHT11, compensates the humidity for the
// temperature, computes the dew point (Magnus, the constants over ice
// first, over water when that gives 0 °C or more) and shows the three
// values, the temperatures in the unit of the settings.  A failed read
// keeps the last good values and shows the read marker "!"; until the
// first good read of an opening no values are shown and Save stores
// nothing.  Measure holds the values; Save stores them (the temperature in
// °C as the row's rms, the humidity in whole per cent as its peak) under
// the survey's point or a point the operator picks on the route tree.
#pragma once

#include "gui/screen.h"

#include <cstdint>

extern const ScreenRecord humidity_screen;

extern uint32_t humidity_current_channel;  // the socket on show (2 or 3)
extern uint32_t humidity_hold;  // 1 while the values are held

// Opens the screen; channel 9 keeps the socket on show.
void HumidityMenu_CreateMenu(int32_t channel);
void HumidityMenu_ExitMenu();
void HumidityMenu_ReadOut();
void HumidityMenu_HandleBtnMeasureDown();
void HumidityMenu_HandleBtnEnter();
void HumidityMenu_HandleBtnMemSave();
void HumidityMenu_HandleBtnFunction1();
void HumidityMenu_HandleBtnFunction3();
// The shown temperature and dew point to 0 (the unit changed).
void HumidityMenu_ResetReadings();

// The computations of a read-out.  The compensated humidity: (T − 25) ×
// (0.01 + 0.00008 × raw) + linear, in double precision, clamped to
// 0.01..100.  The dew point in °C of a humidity (per cent) and temperature
// (°C).
float humidity_compensated(float linear, uint32_t raw, float temperature);
float humidity_dew_point(float rh, float temperature);

// The screen's state back to power-on.
void HumidityMenu_Reset();
