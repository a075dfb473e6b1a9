// measurement.cpp: the records of the measurement on hand.
#include "measure/measurement.h"

MeasurementType CurrentMeasurementType = USBasic;
UltraBasicMeasurement current_meas{};
UltraExtendedMeasurement current_ext_meas{};
WaveFileRecord current_wave{};
TempMeasurement current_temp_meas{};
RpmMeasurement current_rpm_meas{};
MassflowMeasurement current_massflow_meas{};
int timed_measurement_done = 0;
