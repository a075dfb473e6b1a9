// sensoraccel.cpp: the velocity unit of the accelerometer read-outs.
#include "measure/sensoraccel.h"

#include "core/sensorparams.h"

float SensorAccel_ConvertToCorrectFormat(float velocity)
{
    switch (AcceleroVelocityUnit) {
    case 0: return static_cast<float>(static_cast<double>(velocity) * 10.0 / 254.0);
    case 1: return velocity;
    default: return 0.0f;
    }
}
