// measurement.cpp: the records of the measurement on hand.
#include "state/measurement.h"

#include "core/localtime.h"
#include "db/timestamp.h"
#include "route/nodetree.h"
#include "store/store.h"
#include "state/surveystate.h"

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

void Measurement_StoreOrPickPoint()
{
    if (survey_active == 1)
        (void)NodeTree_StoreMeasurementToNode(current_measure_node);
    else
        (void)NodeTree_CreateMenu(0);
}
