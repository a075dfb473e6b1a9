// internaltemp_screen.h: the internal temperature screen (menu 7) of the
// instrument's infrared thermometer, and the options menu (menu 17) that
// no screen opens.
//
// Every 200 ms (slot EVENT_TEMPERATURE) it reads the thermometer; the last
// temperature (tenths of °C, 37.0 °C at power-on) is kept while the
// read-out is held or the thermometer does not answer, and is shown in the
// unit of the settings corrected for the emissivity (a signed value, so
// temperatures below 0 °C show as such).  Save stores the temperature in
// °C corrected for the emissivity, and the emissivity as a fraction, under
// the survey's point or a point the operator picks on the route tree.
#pragma once

#include "gui/screen.h"

#include <cstdint>

extern const ScreenRecord temp_screen;
extern const ScreenRecord int_temp_options_screen;

void InternalTemp_CreateMenu();
void InternalTemp_ExitMenu();
void InternalTemp_ReadOut();
void InternalTemp_HandleBtnEnter();
void InternalTemp_HandleBtnMemSave();
void InternalTemp_HandleBtnMeasureDown();
void InternalTemp_HandleBtnMeasureUp();
void InternalTemp_HandleBtnFunction1Down();
// The lubrication instrument's supply switch; no key reaches it.
void InternalTemp_HandleBtnFunction3Down();

// The options menu: its creation only sets the menu; Up and Down toggle
// its byte; Enter opens the settings menu.
void CreateSensor_IntTemp_OptionsMenu();
void HandleUp_IntTemp_OptionsMenu();
void HandleDown_IntTemp_OptionsMenu();
void HandleEnter_IntTemp_OptionsMenu();
extern uint8_t inttemp_options_byte;

// The last temperature, tenths of °C.
int32_t internaltemp_last_temperature();
extern int32_t internaltemp_hold;

void InternalTemp_Reset();
