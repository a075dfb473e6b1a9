// measurement.h: the measurement on hand.
//
// Every measurement the operator keeps passes through one of these records
// before the route database gets it: the save of the screen it was taken on
// fills the record of its kind and sets CurrentMeasurementType, and the
// measurement store writes the record that type names.  The records are
// zero at start and overwritten field by field by each save, never cleared
// as a whole while the program runs: a field a save path does not write
// keeps the value of an earlier save.
#pragma once

#include "db/massflowbasic.h"
#include "db/rpmbasic.h"
#include "db/tempbasic.h"
#include "db/ultrabasic.h"
#include "db/ultraextended.h"
#include "db/wavefile.h"

#include <cstdint>
#include <ctime>

enum MeasurementType : int32_t {
    USBasic = 0,  // current_meas
    USExtended = 1,  // current_ext_meas and current_wave
    InternalTemp = 2,  // current_temp_meas
    InternalRpm = 3,  // current_rpm_meas
    Externalmassflow = 4,  // current_massflow_meas
    Event = 5,  // current_event of the measurement store
    ExtHumidity = 6,  // current_meas (dry temperature in mes_rms, humidity in mes_peak)
    Accelero = 7,  // current_meas
    AcceleroExtended = 8,  // current_ext_meas and current_wave
    QvkBasic = 9,  // current_meas
    QvkTest = 10,  // current_meas (tank-test interval rows)
};

// The measurement on hand: its kind and the record of each kind.  The
// names the saves and the store use are references to its fields.
struct MeasurementOnHand {
    MeasurementType type = USBasic;
    UltraBasicMeasurement meas{};
    UltraExtendedMeasurement ext_meas{};
    WaveFileRecord wave{};
    TempMeasurement temp_meas{};
    RpmMeasurement rpm_meas{};
    MassflowMeasurement massflow_meas{};
    // 1 once a timed measurement has finished and its wave file is
    // written; the timed set-ups clear it.
    int timed_done = 0;
};
extern MeasurementOnHand measurement_on_hand;

extern MeasurementType& CurrentMeasurementType;
extern UltraBasicMeasurement& current_meas;
extern UltraExtendedMeasurement& current_ext_meas;
extern WaveFileRecord& current_wave;
extern TempMeasurement& current_temp_meas;
extern RpmMeasurement& current_rpm_meas;
extern MassflowMeasurement& current_massflow_meas;
extern int& timed_measurement_done;

// Back to the start: no measurement on hand, every record zero.
void Measurement_Reset();

// The time of now as the measurement rows keep it: the clock's text read
// back into a timestamp.
time_t Measurement_Now();
