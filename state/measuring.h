// measuring.h: the measuring channel on hand, which the measurement
// screens, the amplification, the survey, the lubrication assistant and
// the hatch test read.
//
// The channel itself is the AC converter's (1 the internal sensor, 2 and 3
// the sockets); the amplification is the user parameters' standard
// amplification, which the keys change and the shutdown stores.  The rest
// is one record (MeasuringChannel): the sensor type on hand, the
// amplification limits of that sensor, the mixer mode, the read-out's
// peak reset count and the signal indicator.  The names the readers use
// are references to its fields.
#pragma once

#include <cstdint>

struct MeasuringChannel {
    int32_t current_type = 0;  // type of the measuring channel's sensor; 0 internal
    int32_t maximum_amp = 90;  // limits of the sensor on hand, dB
    int32_t minimum_amp = 0;
    int32_t mixer = 0;  // 0 digital mixer, 2 none, 3 accelerometer bypass
    int32_t peak_reset_count = 5;  // read-out ticks in which the maximum follows the level
    int32_t indicator_state = 2;  // the signal indicator on show
};
extern MeasuringChannel measuring_channel;

extern int32_t& sensorus_current_channel;  // 1 internal, 2 socket 2, 3 socket 3 (the converter's
    // acadc_measuring_channel, set with the selection)
extern int32_t& sensorus_standard_amp;  // amplification, dB (the user parameter)
extern int32_t& sensorus_current_type;
extern int32_t& sensorus_maximum_amp;
extern int32_t& sensorus_minimum_amp;
extern int32_t& sensorus_mixer;
extern int32_t& sensorus_peak_reset_count;
extern int32_t& sensorus_indicator_state;

// The sensor type group of a type: an accelerometer.
bool SensorUS_IsAccelerometerType(int32_t type);
// The measuring channel's sensor is shown 30 dB up: the plus-30 group on
// socket 2, a tank probe on either socket as a smart sensor.
bool SensorUS_IsPlus30Sensor();

// The record back to power-on (the channel and the amplification are
// their owners').
void MeasuringChannel_Reset();
