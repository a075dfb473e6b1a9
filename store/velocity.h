// velocity.h: the unit the accelerometer's vibration velocity is shown and
// checked in (AcceleroVelocityUnit of the sensor settings: 0 inch/s,
// 1 mm/s), for the accelerometer screen, the alarm check and the lists
// that show stored velocities.
#pragma once

#include <cstdint>

// The velocity (mm/s) in the unit of AcceleroVelocityUnit: unit 0 × 10 /
// 254 (computed in double precision), unit 1 unchanged, any other unit 0.
float SensorAccel_ConvertToCorrectFormat(float velocity);
// AcceleroVelocityUnit := 1 for a selector other than 0, else 0.
void SensorAccel_SetVelocityUnit(int32_t selector);
