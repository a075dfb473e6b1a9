// sensoraccel.h: the accelerometer measurement screen (menu 58) on socket
// 3, its free-running read-out and the velocity unit.
//
// The free-running mode (submenu 2) captures a block of samples every
// 600 ms on timer slot 1 and lets the software filters compute the
// acceleration (g, at 100 mV per g) and the vibration velocity (mm/s); the
// screen shows the acceleration limited to 99.0 g and the velocity in the
// unit chosen (AcceleroVelocityUnit: 0 inch/s, 1 mm/s), 999.0 from 999 mm/s
// on whatever the unit.  A failed capture shows the values of the last good
// one again.  Every tenth tick the sensor supply on DC input 6 is measured
// (only traced).  The timed mode (submenu 1) is measure/sensoraccel_timed.
#pragma once

#include "store/velocity.h"

#include <cstdint>

// Values of the last good capture (velocity mm/s, acceleration g), and
// their copies put back after a failed one.
extern float sensoracc_velocity, sensoracc_acceleration;
extern float sensoracc_last_velocity, sensoracc_last_acceleration;
extern int32_t sensoracc_tick_count;  // read-out ticks; every tenth measures the supply

// The Down and Up keys on the velocity unit: both toggle the selector
// (GuiVar_SensorAcc_VelocityUnitSel) between 0 and 1 and set the unit.
void SensorAccel_VelocityUnitDown();
void SensorAccel_VelocityUnitUp();

// Sets the accelerometer screen up on socket 3 (submenu 2): the filter of
// the read-out setting (214 or 215; any other becomes 214), 8000 or
// 32000 Hz by it, the sensor's chain and supply, structure 119, the
// read-out every 600 ms.
void SensorAccel_SetupFreeRMS();
// Timer slot 1: one capture and the values shown, on menu 58 in submenu 1
// or 2 while the read-out is not frozen.
void SensorUS_ReadOutAcceleration();
// The values of one capture on the screen: the signal indicator, the
// acceleration and the velocity as the read-out shows them.
void SensorAccel_ShowCapture(float velocity, float acceleration);
// The accelerometer supply on DC input 6 (raw × 2.5 / 32767 × 2 × 11 V);
// a failed measurement prints its line.
void SensorUS_CheckICP();
// The supply of the last good measurement, volts.
float SensorAccel_SupplyVolts();

// The sensitivity text of the accelerometer's settings page by index (0
// 10 mV/g, 1 50 mV/g, 2 100 mV/g, 3 500 mV/g; any other leaves it); it
// also takes the measuring sensor type from socket 3.
void SensorSettings_SetSensitivityText(int32_t index);
extern char sensorsettings_sensitivity_text[26];

// Back to power-on: no capture yet, the units set on the first tick.
void SensorAccel_ResetScreen();
