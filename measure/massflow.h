// massflow.h: the mass-flow screen (menu 60) of an external mass-flow
// sensor (smart type 17) on socket 2.
//
// The sensor's memory gives its range type, calibration offset (tenths of
// a flow unit), calibrated flag and flow range; every 200 ms (slot
// EVENT_SENSOR_READOUT) the DC converter reads the sensor's voltage, which
// the range type's table turns into a flow by linear interpolation (types
// 2 and 3 read the inverted converter value 32752 − value); the offset is
// added.  A value at or below a table's first entry gives that entry's
// flow, one above its last entry the last flow, a range type without table
// 0.  While the calibration cannot be read the screen shows a message in
// place of the flow, each tick reads it again, and Save stores nothing.
// Measure holds the flow; Save stores it, truncated to a whole number,
// under the survey's point or a point the operator picks on the route tree.
#pragma once

#include "gui/screen.h"

#include <cstdint>

extern const ScreenRecord massflow_screen;

void ExternalMassFlow_CreateMenu(int32_t channel);
void ExternalMassFlow_ExitMenu();
void ExternalMassFlow_Measure();
float ExternalMassFlow_AdcToFlow(uint32_t range_type, int32_t value);
void ExternalMassFlow_HandleBtnFunction1();
void ExternalMassFlow_HandleBtnFunction2();
void ExternalMassFlow_HandleBtnEnter();
void ExternalMassFlow_HandleBtnMeasureDown();
void ExternalMassFlow_HandleBtnMemSave();

// The sensor type code a save stores for a range type.
uint32_t massflow_softid(uint32_t range_type);
extern uint32_t massflow_hold;

void ExternalMassFlow_Reset();
