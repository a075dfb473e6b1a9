// measurement.cpp: the records of the measurement on hand.
#include "state/measurement.h"

#include "core/localtime.h"
#include "db/timestamp.h"

MeasurementType CurrentMeasurementType = USBasic;
UltraBasicMeasurement current_meas{};
UltraExtendedMeasurement current_ext_meas{};
WaveFileRecord current_wave{};
TempMeasurement current_temp_meas{};
RpmMeasurement current_rpm_meas{};
MassflowMeasurement current_massflow_meas{};
int timed_measurement_done = 0;

time_t Measurement_Now()
{
    char text[32];
    (void)GetTimeStampString(text, sizeof text);
    time_t t = 0;
    (void)convertStringToTimestamp(&t, text);
    return t;
}
