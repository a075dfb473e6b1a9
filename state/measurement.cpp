// measurement.cpp: the records of the measurement on hand.
#include "state/measurement.h"

#include "core/localtime.h"
#include "db/timestamp.h"

// Holds the one record of the measurement on hand; the names beneath it are references bound to
// its fields, so writing through either reaches the same storage.
MeasurementOnHand measurement_on_hand;
MeasurementType& CurrentMeasurementType = measurement_on_hand.type;
UltraBasicMeasurement& current_meas = measurement_on_hand.meas;
UltraExtendedMeasurement& current_ext_meas = measurement_on_hand.ext_meas;
WaveFileRecord& current_wave = measurement_on_hand.wave;
TempMeasurement& current_temp_meas = measurement_on_hand.temp_meas;
RpmMeasurement& current_rpm_meas = measurement_on_hand.rpm_meas;
MassflowMeasurement& current_massflow_meas = measurement_on_hand.massflow_meas;
int& timed_measurement_done = measurement_on_hand.timed_done;

// Assigns into the existing object rather than replacing it, so the references above stay bound to
// its fields.
void Measurement_Reset() { measurement_on_hand = MeasurementOnHand{}; }

time_t Measurement_Now()
{
    char text[32];
    (void)GetTimeStampString(text, sizeof text);
    time_t t = 0;
    (void)convertStringToTimestamp(&t, text);
    return t;
}
