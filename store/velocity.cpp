// velocity.cpp: the velocity unit (see velocity.h).
#include "store/velocity.h"

#include "core/sensorparams.h"

float SensorAccel_ConvertToCorrectFormat(float velocity)
{
    switch (AcceleroVelocityUnit) {
    case 0: return static_cast<float>(static_cast<double>(velocity) * 10.0 / 254.0);
    case 1: return velocity;
    default: return 0.0f;
    }
}

void SensorAccel_SetVelocityUnit(int32_t selector) { AcceleroVelocityUnit = selector != 0 ? 1 : 0; }
