// sensoraccel.h: the velocity unit of the accelerometer read-outs.
//
// Velocities are measured in millimetres per second; the operator may
// have them shown in inches per second (AcceleroVelocityUnit, a sensor
// setting: 0 inch/s, 1 mm/s).  Wherever a velocity is shown or compared
// with an alarm threshold it goes through this conversion first.
#pragma once

// The velocity (mm/s) in the unit of AcceleroVelocityUnit: unit 0 × 10 /
// 254 (computed in double precision), unit 1 unchanged, any other unit 0.
float SensorAccel_ConvertToCorrectFormat(float velocity);
